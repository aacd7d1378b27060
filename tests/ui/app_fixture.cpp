/*
 * Fixtures for widget tests. sheetOf makes small sheets at fixed times. App owns a fresh database,
 * a fake platform and a fake clock, and builds the window over the platform and clock. The
 * database and window exist before the constructor body stores the sheets, so the window reads
 * them only once start runs. clickCard and clickBin click on the view at the rectangles it reports
 * for a sheet's row.
 */
#include "ui/app_fixture.h"

#include "data/assessment_definitions.h"
#include "database/app_database.h"
#include "repositories/athlete_repository.h"
#include "repositories/technician_repository.h"

#include <QApplication>
#include <QTest>

#include <SQLiteCpp/SQLiteCpp.h>

namespace velmora::testing {

using namespace Qt::StringLiterals;

AthleteSheet sheetOf(const QString &id, const QString &surname, const QString &name, const QString &date, int minute)
{
    // Each minute adds 60'000'000 µs. For example, minute 5 is 300'000'000 µs after the base time.
    const Timestamp at = Timestamp::fromMicrosecondsSinceEpoch(1'700'000'000'000'000LL + minute * 60'000'000LL);
    FieldMap fields { { keys::cognome, surname }, { keys::nome, name } };
    // An empty date leaves the date field absent, not stored as empty.
    if (!date.isEmpty())
        fields.insert(keys::dataScheda, date);
    return AthleteSheet({ .id = id,
        .createdAt = at,
        .updatedAt = at,
        .fields = std::move(fields),
        .authorFirstName = u"Anna"_s,
        .authorLastName = u"Bianchi"_s });
}

void exec(const std::string &sql)
{
    AppDatabase::instance().connection().exec(sql);
}

App::App(const QList<AthleteSheet> &sheets, bool withTechnician)
{
    for (const AthleteSheet &sheet : sheets)
        AthleteRepository().save(sheet);
    if (withTechnician)
        TechnicianRepository().save(anna);
}

void App::start()
{
    window.resize(1200, 800);
    window.show();
    QApplication::setActiveWindow(&window);
    window.start();
    // Waits by polling until the home screen reports ready, and fails the test if the wait times
    // out.
    QTRY_VERIFY(window.home().isReady());
}

void App::clickCard(const QString &sheetId) const
{
    // The row comes from the model's position of the sheet id, and the click lands at the centre
    // of that card.
    const QModelIndex index = model().index(rowOf(sheetId));
    QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, view().cardRect(index).center());
}

void App::clickBin(const QString &sheetId) const
{
    const QModelIndex index = model().index(rowOf(sheetId));
    QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, view().binRect(index).center());
}

} // namespace velmora::testing
