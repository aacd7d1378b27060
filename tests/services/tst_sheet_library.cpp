/*
 * Tests SheetLibrary, the in-memory list of sheet summaries that sits over AthleteRepository. Each
 * test gets a fresh database in init, stores sheets directly through the repository, then builds a
 * library on a FakeClock and calls reload before using it. Creating, removing, opening, updating
 * and reloading are each checked twice: once for what ends up stored, and once for what the list
 * and its reset, inserted, removed, changed and failed signals report. Failures are forced with
 * SQLite triggers or malformed rows added through the shared connection, so the library's error
 * paths run against a real file.
 */
#include "data/assessment_definitions.h"
#include "database/app_database.h"
#include "repositories/athlete_repository.h"
#include "services/sheet_library.h"
#include "support/fake_clock.h"
#include "support/sheet_fixture.h"
#include "support/test_database.h"

#include <QSignalSpy>
#include <QTest>

#include <SQLiteCpp/SQLiteCpp.h>

using namespace velmora;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Author for every create; the stored author name comes out last name first, as "Bianchi Laura".
const Technician laura { u"Laura"_s, u"Bianchi"_s };

// Runs raw SQL on the same connection that the library and the repository use, so triggers and
// rows added here affect them directly; an SQL error throws instead of returning a code.
void exec(const char *sql)
{
    AppDatabase::instance().connection().exec(sql);
}

// Keeps the list's order, so comparisons check ordering as well as membership.
QStringList ids(const QList<SheetSummary> &sheets)
{
    QStringList out;
    for (const auto &sheet : sheets)
        out << sheet.id;
    return out;
}

// Ids in the order the repository's summaries() gives them, which a freshly reloaded library must
// reproduce exactly.
QStringList storedIds()
{
    return ids(AthleteRepository().summaries());
}

} // namespace

class TestSheetLibrary : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A new database for each test function, so rows and triggers from one test do not carry into
    // the next.
    void init() { m_file = std::make_unique<testing::TestDatabase>(); }
    void cleanup() { m_file.reset(); }

    void reload_listsMostRecentFirst()
    {
        for (int i = 1; i <= 3; ++i)
            AthleteRepository().save(testing::fullSheet(i));
        testing::FakeClock clock;
        SheetLibrary library(clock);
        QSignalSpy resets(&library, &SheetLibrary::reset);
        // A successful reload returns true and emits reset exactly once.
        QVERIFY(library.reload());
        QCOMPARE(resets.size(), 1);
        QCOMPARE(ids(library.sheets()), storedIds());
        // find yields something testable for null, empty for an unknown id as the next check
        // shows.
        QCOMPARE(library.find(testing::fullSheet(2).id())->displayName(), u"Rossì2 Mario2"_s);
        QVERIFY(!library.find(u"nessuna"_s));
    }

    // New sheets go to the end of the list until the next load, stored before they are listed.
    void create_storesThenAppends()
    {
        AthleteSheet source = testing::fullSheet(1, 64);
        AthleteRepository().save(source);
        // The first create's id is this clock value written as a decimal string, and the sheet's
        // date field is derived from the same instant.
        testing::FakeClock clock(1'736'245'800'000'000LL);
        SheetLibrary library(clock);
        library.reload();
        QSignalSpy inserted(&library, &SheetLibrary::inserted);

        // With no source the new sheet holds exactly one stored field, checked at the end of the
        // test.
        const std::optional<QString> empty = library.createSheet(laura);
        QVERIFY(empty);
        QCOMPARE(*empty, u"1736245800000000"_s);
        // Moving the clock gives the second create an instant, and so an id, different from the
        // first.
        clock.advance(1s);
        // Copies the source's fields and photo into a new sheet that gets the new author.
        const std::optional<QString> next = library.createSheetFor(source.id(), laura);
        QVERIFY(next);
        // New sheets are appended to the end instead of being sorted in among the loaded ones.
        QCOMPARE(ids(library.sheets()), (QStringList { source.id(), *empty, *next }));
        QCOMPARE(inserted.size(), 2);
        // inserted carries the new row's index: the loaded source is at 0, then the two creates
        // land at 1 and 2.
        QCOMPARE(inserted.last().first().toLongLong(), 2);

        const AthleteSheet stored = *AthleteRepository().find(*next);
        QCOMPARE(stored.field(keys::cognome), source.field(keys::cognome));
        QCOMPARE(stored.photoBytes(), source.photoBytes());
        QCOMPARE(stored.authorName(), u"Bianchi Laura"_s);
        QCOMPARE(stored.field(keys::dataScheda), u"2025-01-07"_s);
        QCOMPARE(AthleteRepository().find(*empty)->fields().size(), 1);
    }

    // A clock that stands still (or was set back) gives the same instant twice: the second
    // sheet takes the next free id instead of replacing the first.
    void createAtARepeatedInstant_neverReplacesASheet()
    {
        // This clock is never advanced, so every create sees the same instant.
        testing::FakeClock clock(1'736'245'800'000'000LL);
        SheetLibrary library(clock);
        library.reload();
        const std::optional<QString> first = library.createSheet(laura);
        QVERIFY(first);
        AthleteSheet written = *AthleteRepository().find(*first);
        // Gives the first sheet content, so that if a later create overwrote its row the surname
        // would be lost.
        written.setField(keys::cognome, u"Rossi"_s, clock);
        AthleteRepository().save(written);

        const std::optional<QString> second = library.createSheet(laura);
        const std::optional<QString> third = library.createSheet(laura);
        QVERIFY(second && third);
        // The id steps up by one for each collision: ...000 is taken, so the next is ...001, then
        // ...002.
        QCOMPARE(*second, u"1736245800000001"_s);
        QCOMPARE(*third, u"1736245800000002"_s);
        QCOMPARE(testing::storedField(*first, keys::cognome), u"Rossi"_s);
        QCOMPARE(storedIds().size(), 3);
        QCOMPARE(ids(library.sheets()), (QStringList { *first, *second, *third }));
    }

    void failedCreate_listsNothing()
    {
        testing::FakeClock clock;
        SheetLibrary library(clock);
        library.reload();
        // Aborts every insert with this message; the library must pass the SQLite message on
        // through failed and list nothing.
        exec("CREATE TRIGGER fail BEFORE INSERT ON athlete_sheets BEGIN SELECT RAISE(ABORT, 'disco pieno'); END");
        QSignalSpy failures(&library, &SheetLibrary::failed);
        QVERIFY(!library.createSheet(laura));
        QCOMPARE(failures.size(), 1);
        QVERIFY(failures.first().first().toString().contains(u"disco pieno"_s));
        QVERIFY(library.sheets().isEmpty());
        // The trigger is still in place, so this create also returns nothing, emits a second
        // failed and leaves the list empty.
        QVERIFY(!library.createSheetFor(u"assente"_s, laura));
        QCOMPARE(failures.size(), 2);
        QVERIFY(library.sheets().isEmpty());
    }

    void remove_keepsListedWhatWasNotDeleted()
    {
        for (int i = 1; i <= 3; ++i)
            AthleteRepository().save(testing::fullSheet(i));
        testing::FakeClock clock;
        SheetLibrary library(clock);
        library.reload();
        const QString kept = testing::fullSheet(2).id();
        // Blocks only the deletion of the middle sheet, so a batch remove partly succeeds.
        exec(("CREATE TRIGGER keep BEFORE DELETE ON athlete_sheets WHEN OLD.id = '" + kept.toStdString()
            + "' BEGIN SELECT RAISE(ABORT, 'bloccata'); END")
                 .c_str());
        QSignalSpy failures(&library, &SheetLibrary::failed);
        QSignalSpy removed(&library, &SheetLibrary::removed);

        const QStringList all = ids(library.sheets());
        // remove returns only the ids actually deleted; the one blocked id emits failed once, and
        // removed fires once for the whole batch.
        const QStringList deleted = library.remove(all);
        QCOMPARE(deleted.size(), 2);
        QVERIFY(!deleted.contains(kept));
        QCOMPARE(ids(library.sheets()), QStringList { kept });
        QCOMPARE(storedIds(), QStringList { kept });
        QCOMPARE(failures.size(), 1);
        QCOMPARE(removed.size(), 1);
    }

    void open_readsTheWholeSheetOrSaysWhy()
    {
        const AthleteSheet full = testing::fullSheet(4, 1000);
        AthleteRepository().save(full);
        testing::FakeClock clock;
        SheetLibrary library(clock);
        library.reload();
        // open returns the whole sheet, equal to what was saved; photo returns only the bytes.
        QCOMPARE(library.open(full.id()), full);
        QCOMPARE(library.photo(full.id()), full.photoBytes());

        QSignalSpy failures(&library, &SheetLibrary::failed);
        // Deleted behind the library's back while its summary stays listed, so open must fail and
        // report why.
        AthleteRepository().remove(full.id());
        QVERIFY(!library.open(full.id()));
        QCOMPARE(failures.size(), 1);
        // A missing photo returns nothing but, unlike open, emits no failed signal.
        QVERIFY(!library.photo(full.id()));
        QCOMPARE(failures.size(), 1);
    }

    void update_replacesTheListedSummary()
    {
        AthleteSheet sheet = testing::fullSheet(5);
        AthleteRepository().save(sheet);
        testing::FakeClock clock;
        SheetLibrary library(clock);
        library.reload();
        QSignalSpy changes(&library, &SheetLibrary::changed);
        // An update whose summary matches the listed one emits no changed.
        library.update(sheet.summary());
        QCOMPARE(changes.size(), 0);
        sheet.setField(keys::cognome, u"Verdi"_s, clock);
        library.update(sheet.summary());
        QCOMPARE(changes.size(), 1);
        QCOMPARE(library.find(sheet.id())->displayName(), u"Verdi Mario5"_s);
        AthleteSheet unlisted = testing::fullSheet(6);
        // An id that is not listed is ignored: it is not inserted and no signal is emitted.
        library.update(unlisted.summary());
        QCOMPARE(changes.size(), 1);
        QVERIFY(!library.find(unlisted.id()));
    }

    void failedReload_keepsTheList()
    {
        AthleteRepository().save(testing::fullSheet(1));
        testing::FakeClock clock;
        SheetLibrary library(clock);
        QVERIFY(library.reload());
        // A row whose dates cannot be parsed makes the whole reload fail.
        exec("INSERT INTO athlete_sheets (id, created_at, updated_at) VALUES ('rotta', 'ieri', 'oggi')");
        QSignalSpy failures(&library, &SheetLibrary::failed);
        QVERIFY(!library.reload());
        QCOMPARE(failures.size(), 1);
        // Named as the coach could know it, neither by its id nor by the database's path.
        QCOMPARE(failures.first().first().toString(),
            u"Una scheda del database non è valida: data di creazione non valida (ieri)"_s);
        // After a failed reload the previous list stays instead of being cleared.
        QCOMPARE(library.sheets().size(), 1);
    }

private:
    // Holds the per-test database between init and cleanup.
    std::unique_ptr<testing::TestDatabase> m_file;
};

QTEST_GUILESS_MAIN(TestSheetLibrary)
#include "tst_sheet_library.moc"
