// The application's own messages name things as the coach sees them (the theme, "la scheda di
// Rossi Anna del 12/03/2025"), never a settings key or a sheet's 16-digit id, and their counts
// agree in number.
#include "data/assessment_definitions.h"
#include "database/app_database.h"
#include "models/error.h"
#include "models/wording.h"
#include "repositories/athlete_repository.h"
#include "services/branding_store.h"
#include "services/theme_store.h"
#include "support/sheet_fixture.h"
#include "support/test_database.h"

#include <QTest>

#include <SQLiteCpp/SQLiteCpp.h>

#include <functional>

using namespace velmora;
using namespace Qt::StringLiterals;

namespace {

// One sheet with a fixed id and surname, name and sheet date, so every message below can expect
// the same description.
AthleteSheet rossi()
{
    AthleteSheet sheet = testing::emptySheet(u"1741776000000000"_s);
    testing::putField(sheet, keys::cognome, u"Rossi"_s);
    testing::putField(sheet, keys::nome, u"Anna"_s);
    // The sheet date is stored as year-month-day, and the messages show it as day/month/year.
    testing::putField(sheet, keys::dataScheda, u"2025-03-12"_s);
    return sheet;
}

// Runs raw SQL on the connection the repository and stores use, so triggers and damage reach them.
void exec(const char *sql)
{
    AppDatabase::instance().connection().exec(sql);
}

} // namespace

// Q_DECLARE_METATYPE lets std::function<void()> be a QTest data column.
Q_DECLARE_METATYPE(std::function<void()>)

class TestMessages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failures_nameWhatTheCoachKnows_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<std::function<void()>>("operation");
        QTest::addColumn<QString>("expected");
        // Each trigger aborts with its own text, and the expected message puts that text after the
        // colon, after the description of what failed.
        QTest::newRow("saving a sheet")
            << u"CREATE TRIGGER no BEFORE INSERT ON athlete_sheets BEGIN SELECT RAISE(ABORT, 'pieno'); END"_s
            << std::function<void()>([] { AthleteRepository().save(rossi()); })
            << u"Impossibile salvare la scheda di Rossi Anna del 12/03/2025: pieno"_s;
        QTest::newRow("deleting a sheet")
            << u"CREATE TRIGGER no BEFORE DELETE ON athlete_sheets BEGIN SELECT RAISE(ABORT, 'bloccata'); END"_s
            << std::function<void()>([] { AthleteRepository().remove(rossi().id()); })
            << u"Impossibile eliminare la scheda di Rossi Anna del 12/03/2025: bloccata"_s;
        // The theme and the logo are both written to the settings table, so one trigger on it
        // blocks either.
        QTest::newRow("saving the theme")
            << u"CREATE TRIGGER no BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'bloccato'); END"_s
            << std::function<void()>([] { ThemeStore().save(ThemeMode::Dark); })
            << u"Impossibile salvare il tema: bloccato"_s;
        QTest::newRow("saving the logo")
            << u"CREATE TRIGGER no BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'bloccato'); END"_s
            << std::function<void()>([] { BrandingStore().saveLogo(QByteArray("png")); })
            << u"Impossibile salvare il logo: bloccato"_s;
    }
    void failures_nameWhatTheCoachKnows()
    {
        QFETCH(QString, trigger);
        QFETCH(std::function<void()>, operation);
        QFETCH(QString, expected);
        testing::TestDatabase database;
        // The sheet is saved before the trigger exists, so the delete case has a row to delete and
        // the save case must fail on a second save.
        AthleteRepository().save(rossi());
        exec(trigger.toUtf8().constData());
        QString message;
        try {
            operation();
        } catch (const std::exception &error) {
            // If nothing throws, message stays empty and the comparison fails.
            message = errorMessage(error);
        }
        QCOMPARE(message, expected);
    }

    // A sheet the database holds damaged is named in the window as the coach knows it: never by
    // its id nor by the database's path.
    void damagedSheet_isNamedByItsAthlete_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("expected");
        QTest::newRow("update time")
            << u"UPDATE athlete_sheets SET updated_at = 'ieri'"_s
            << u"La scheda di Rossi Anna del 12/03/2025 non è valida: data di modifica non valida (ieri)"_s;
        // x'41' stores the value as a BLOB, which the loader rejects as not a text.
        QTest::newRow("a field")
            << u"UPDATE athlete_fields SET value = x'41' WHERE field_key = 'societa'"_s
            << u"La scheda di Rossi Anna del 12/03/2025 non è valida: il campo societa non è un testo"_s;
        // With both the sheet date and the creation time unreadable, the description has no date
        // at all.
        QTest::newRow("creation time and sheet date")
            << u"UPDATE athlete_sheets SET created_at = 'mai'; UPDATE athlete_fields SET value = '' WHERE "
               "field_key = 'dataScheda'"_s
            << u"La scheda di Rossi Anna non è valida: data di creazione non valida (mai)"_s;
    }
    void damagedSheet_isNamedByItsAthlete()
    {
        QFETCH(QString, damage);
        QFETCH(QString, expected);
        testing::TestDatabase database;
        AthleteSheet sheet = rossi();
        // Adds the societa field so the "a field" row has a value to damage.
        testing::putField(sheet, keys::societa, u"Arcieri"_s);
        AthleteRepository().save(sheet);
        exec(damage.toUtf8().constData());
        QString message;
        QString full;
        try {
            AthleteRepository().find(sheet.id());
        } catch (const std::exception &error) {
            // windowMessage gives the coach's text without id or path, while errorMessage gives
            // the full one with both.
            message = windowMessage(error);
            full = errorMessage(error);
        }
        QCOMPARE(message, expected);
        QVERIFY(!message.contains(sheet.id()) && !message.contains(database.path()));
        // The command line says which row of which file, for whoever mends it.
        QVERIFY(full.contains(sheet.id()) && full.contains(database.path()));
    }

    void sheetDescription_data()
    {
        QTest::addColumn<QString>("surname");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("expected");
        QTest::newRow("named") << u"Rossi"_s << u"Anna"_s << u"2025-03-12"_s
                               << u"la scheda di Rossi Anna del 12/03/2025"_s;
        // The surname is trimmed of surrounding spaces and keeps its typographic apostrophe.
        QTest::newRow("surname only") << u" D’Angelo "_s << QString() << u"2024-11-02"_s
                                      << u"la scheda di D’Angelo del 02/11/2024"_s;
        // A name of spaces only counts as none, so the description has only the date.
        QTest::newRow("no name yet") << QString() << u"  "_s << u"2025-01-07"_s << u"la scheda del 07/01/2025"_s;
        // Without a readable sheet date, the day it was made.
        QTest::newRow("no date") << u"Neri"_s << u"Ugo"_s << u"ieri"_s << u"la scheda di Neri Ugo del 14/11/2023"_s;
    }
    void sheetDescription()
    {
        QFETCH(QString, surname);
        QFETCH(QString, name);
        QFETCH(QString, date);
        QFETCH(QString, expected);
        AthleteSheet sheet = testing::emptySheet();
        testing::putField(sheet, keys::cognome, surname);
        testing::putField(sheet, keys::nome, name);
        testing::putField(sheet, keys::dataScheda, date);
        QCOMPARE(sheet.description(), expected);
        // The summary must give the same description as the sheet it was made from.
        QCOMPARE(sheet.summary().description(), expected);
    }

    void counts_agreeInNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Zero takes the plural form, like any count other than one.
        QTest::newRow("no sheet") << wording::sheetCount(0) << u"0 schede"_s;
        QTest::newRow("one sheet") << wording::sheetCount(1) << u"1 scheda"_s;
        QTest::newRow("sheets") << wording::sheetCount(75) << u"75 schede"_s;
        // Each count in importCounts takes its own number, independent of the other.
        QTest::newRow("one new") << wording::importCounts(1, 2) << u"1 scheda nuova, 2 già presenti"_s;
        QTest::newRow("one present") << wording::importCounts(2, 1) << u"2 schede nuove, 1 già presente"_s;
        QTest::newRow("nothing") << wording::importCounts(0, 0) << u"0 schede nuove, 0 già presenti"_s;
    }
    void counts_agreeInNumber()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }
};

// Runs the message cases without a GUI application; the moc include serves the Q_OBJECT class
// above.
QTEST_GUILESS_MAIN(TestMessages)
#include "tst_messages.moc"
