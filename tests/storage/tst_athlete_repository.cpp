/*
 * Tests AthleteRepository against a fresh database in each case: every case opens a
 * testing::TestDatabase, writes sheets through save or raw SQL, and then checks the tables or what
 * findAll, find, photo and summaries return. Rows written directly through
 * AppDatabase::instance().connection() are what the repository reads back, so the tests can plant
 * rows that save would never write. loadOneByOne is a plain reference reader, and the data-driven
 * cases fill the tables through fillFromRow and require findAll and summaries to agree with it
 * sheet by sheet. The failure cases use triggers or malformed rows and expect a DatabaseError
 * whose message names the offending key or sheet and the database file.
 */
#include "data/assessment_definitions.h"
#include "database/app_database.h"
#include "database/database_error.h"
#include "models/clock.h"
#include "repositories/athlete_repository.h"
#include "support/sheet_fixture.h"
#include "support/test_database.h"

#include <QFile>
#include <QTest>

#include <SQLiteCpp/SQLiteCpp.h>

using namespace velmora;
using namespace Qt::StringLiterals;

namespace {

// Counts the rows in table that belong to id. athlete_sheets keys its rows by id and every child
// table by athlete_id, so the column is chosen from the table name. Only the id is bound; the
// table name is pasted into the SQL text.
int countRows(const char *table, const QString &id)
{
    // The name comparison goes through std::string because comparing two const char* would compare
    // pointers, not text.
    SQLite::Statement q(AppDatabase::instance().connection(),
        std::string("SELECT count(*) FROM ") + table + " WHERE "
            + (std::string(table) == "athlete_sheets" ? "id" : "athlete_id") + " = ?");
    q.bind(1, id.toStdString());
    q.executeStep();
    return q.getColumn(0).getInt();
}

void exec(const char *sql)
{
    AppDatabase::instance().connection().exec(sql);
}

// Builds the QString from the byte pointer and the getBytes length rather than from a
// NUL-terminated string, so a text that holds zero bytes keeps its full length.
QString columnText(const SQLite::Statement &q, int column)
{
    const SQLite::Column value = q.getColumn(column);
    return QString::fromUtf8(static_cast<const char *>(value.getBlob()), value.getBytes());
}

// The sheets as the plainest reading gives them: one query per sheet and child table,
// every row inserted into the maps in turn. The loader must match it exactly.
QList<AthleteSheet> loadOneByOne()
{
    // The reader never joins and never batches, which makes it a simple standard for the loader's
    // output.
    SQLite::Database &db = AppDatabase::instance().connection();
    QList<AthleteSheet> sheets;
    // updated_at DESC gives the newest sheet first, the order every findAll comparison expects.
    SQLite::Statement rows(db,
        "SELECT id, created_at, updated_at, photo, author_first_name, author_last_name, is_imported "
        "FROM athlete_sheets ORDER BY updated_at DESC");
    while (rows.executeStep()) {
        AthleteSheet::Init sheet;
        sheet.id = columnText(rows, 0);
        // The parse result is dereferenced without a check, so this reader is only fed tables
        // whose times the parser accepts.
        sheet.createdAt = *Timestamp::parse(columnText(rows, 1));
        sheet.updatedAt = *Timestamp::parse(columnText(rows, 2));
        // A NULL photo leaves photoBytes unset, while a zero-length BLOB gives a present but empty
        // array; the "empty texts and photos" row depends on that difference.
        if (!rows.getColumn(3).isNull())
            sheet.photoBytes
                = QByteArray(static_cast<const char *>(rows.getColumn(3).getBlob()), rows.getColumn(3).getBytes());
        sheet.authorFirstName = columnText(rows, 4);
        sheet.authorLastName = columnText(rows, 5);
        // Only the integer 1 counts as imported, so NULL, 0 or any other number reads as false.
        sheet.isImported = rows.getColumn(6).getInt64() == 1;
        // The raw id bytes are bound to each child query, so the child rows must match the sheet's
        // id exactly.
        const std::string id = rows.getColumn(0).getString();
        SQLite::Statement fields(db, "SELECT field_key, value FROM athlete_fields WHERE athlete_id = ?");
        fields.bind(1, id);
        while (fields.executeStep())
            sheet.fields.insert(columnText(fields, 0), columnText(fields, 1));
        SQLite::Statement checks(db, "SELECT check_key, value FROM athlete_checks WHERE athlete_id = ?");
        checks.bind(1, id);
        while (checks.executeStep())
            sheet.checks.insert(columnText(checks, 0), checks.getColumn(1).getInt64() == 1);
        SQLite::Statement entries(
            db, "SELECT assessment_id, score, priority, notes FROM assessments WHERE athlete_id = ?");
        entries.bind(1, id);
        while (entries.executeStep()) {
            // AssessmentEntry takes score, priority and notes in that order, matching the SELECT
            // columns 1, 2 and 3.
            sheet.assessments.insert(columnText(entries, 0),
                AssessmentEntry { entries.getColumn(1).getInt(), columnText(entries, 2), columnText(entries, 3) });
        }
        sheets.append(AthleteSheet(std::move(sheet)));
    }
    return sheets;
}

// The table of the current test row: `sheets` full sheets, then the rows `sql` writes.
void fillFromRow()
{
    // QFETCH needs the current test's data row, so this helper only works inside a data-driven
    // case whose rows have the columns sheets and sql.
    QFETCH(int, sheets);
    QFETCH(QString, sql);
    for (int i = 0; i < sheets; ++i)
        AthleteRepository().save(testing::fullSheet(i, i % 3 == 0 ? 3000 : 0));
    // exec runs the whole string, so one row can hold several statements separated by semicolons;
    // an empty string runs nothing.
    AppDatabase::instance().connection().exec(sql.toStdString());
}

} // namespace

// Each private slot is a Qt Test case; a slot ending in _data supplies the rows for the slot of
// the same name without that suffix.
class TestAthleteRepository : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void save_writesEveryEntry()
    {
        // The TestDatabase object must stay alive for the whole case, because every repository
        // call below runs against the file it sets up.
        testing::TestDatabase file;
        const AthleteSheet sheet = testing::fullSheet(1, 2048);
        AthleteRepository().save(sheet);
        QCOMPARE(countRows("athlete_sheets", sheet.id()), 1);
        QCOMPARE(countRows("athlete_fields", sheet.id()), int(sheet.fields().size()));
        // The fixture's full sheet has 17 checks and 40 assessments, and each becomes one row.
        QCOMPARE(countRows("athlete_checks", sheet.id()), 17);
        QCOMPARE(countRows("assessments", sheet.id()), 40);

        const AthleteSheet empty = testing::emptySheet();
        AthleteRepository().save(empty);
        // Even the empty fixture sheet stores one field row and 40 assessment rows but no check
        // rows, so the assessment count does not depend on how much the sheet holds.
        QCOMPARE(countRows("athlete_fields", empty.id()), 1);
        QCOMPARE(countRows("athlete_checks", empty.id()), 0);
        QCOMPARE(countRows("assessments", empty.id()), 40);
    }

    void roundTrip_keepsEverythingExactly()
    {
        testing::TestDatabase file;
        // A 50 KiB photo makes the round trip carry a large BLOB as well as the text values.
        AthleteSheet full = testing::fullSheet(7, 50 * 1024);
        // Mixed CR LF and LF line ends, typographic quotes, an emoji and right-to-left text must
        // come back byte for byte after UTF-8 storage.
        testing::putField(full, u"sec2Errori"_s, u"Linea 1\nLinea 2\r\n“Emoji” 🎯 עברית — fine"_s);
        testing::edit(full, [&](AthleteSheet::Init &parts) {
            // A false check must still be stored and read back as present; the contains check
            // below tells it apart from a missing key.
            parts.checks.insert(u"manoSx"_s, false);
            // An assessment id with no matching definition must be kept as it is, along with its
            // notes.
            parts.assessments.insert(u"sec9_99"_s, AssessmentEntry { 3, u"A"_s, u"fuori catalogo"_s });
        });
        AthleteRepository().save(full);
        const QList<AthleteSheet> loaded = AthleteRepository().findAll();
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(loaded.first(), full);
        // The textual form of updatedAt is compared as well, so the stored text must give back
        // exactly the same rendering and not only an equal value.
        QCOMPARE(loaded.first().updatedAt().toString(), full.updatedAt().toString());
        QVERIFY(loaded.first().checks().contains(u"manoSx"_s));
        // The fixture carries this field key, and it must come back unchanged after the round
        // trip.
        QCOMPARE(loaded.first().field(u"chiaveSconosciuta"_s), u"conservata"_s);
        QCOMPARE(loaded.first().assessments().value(u"sec9_99"_s).notes, u"fuori catalogo"_s);
    }

    void saveAgain_replacesChildren()
    {
        testing::TestDatabase file;
        AthleteSheet sheet = testing::fullSheet(2, 10);
        AthleteRepository().save(sheet);
        // The second save must drop the child row that no longer exists, not just upsert the
        // remaining ones.
        testing::edit(sheet, [&](AthleteSheet::Init &parts) { parts.fields.remove(keys::email); });
        sheet.setPhotoBytes(std::nullopt);
        AthleteRepository().save(sheet);
        const AthleteSheet loaded = AthleteRepository().findAll().first();
        QVERIFY(!loaded.fields().contains(keys::email));
        QVERIFY(!loaded.photoBytes().has_value());
        QCOMPARE(
            AppDatabase::instance().connection().execAndGet("SELECT photo IS NULL FROM athlete_sheets").getInt(), 1);
        QCOMPARE(loaded, sheet);
    }

    void findAll_ordersByUpdateTime()
    {
        testing::TestDatabase file;
        AthleteSheet a = testing::fullSheet(1);
        AthleteSheet b = testing::fullSheet(2);
        AthleteSheet c = testing::fullSheet(3);
        a.setUpdatedAt(*Timestamp::parse(u"2024-01-02T00:00:00.000"_s));
        b.setUpdatedAt(*Timestamp::parse(u"2024-03-01T00:00:00.000"_s));
        c.setUpdatedAt(*Timestamp::parse(u"2023-12-31T00:00:00.000"_s));
        // They are saved in the order a, b, c, which differs from the expected newest-first order
        // b, a, c, so an unordered read in rowid order cannot pass.
        for (const auto *s : { &a, &b, &c })
            AthleteRepository().save(*s);
        QStringList order;
        for (const auto &s : AthleteRepository().findAll())
            order << s.id();
        QCOMPARE(order, (QStringList { b.id(), a.id(), c.id() }));
        // touch must give c an update time later than the fixed ones, and after saving it again c
        // must head the list.
        c.touch(SystemClock());
        AthleteRepository().save(c);
        QCOMPARE(AthleteRepository().findAll().first().id(), c.id());
    }

    void remove_leavesNoRows()
    {
        testing::TestDatabase file;
        const AthleteSheet sheet = testing::fullSheet(4);
        AthleteRepository().save(sheet);
        AthleteRepository().remove(sheet.id());
        // Every child table is checked as well, so a remove that left orphan rows would fail.
        for (const char *table : { "athlete_sheets", "athlete_fields", "athlete_checks", "assessments" })
            QCOMPARE(countRows(table, sheet.id()), 0);
        // Removing an id that does not exist must not throw; an uncaught exception would fail the
        // case.
        AthleteRepository().remove(u"missing"_s);
    }

    void failedSave_keepsPreviousVersion()
    {
        testing::TestDatabase file;
        AthleteSheet sheet = testing::fullSheet(5, 100);
        AthleteRepository().save(sheet);
        // The stored copy is taken before the trigger exists, so it is the version the failed save
        // must leave intact.
        const AthleteSheet stored = AthleteRepository().findAll().first();
        // a trigger makes the last child insert fail, as a full disk would
        exec("CREATE TRIGGER fail_on_notes BEFORE INSERT ON assessments WHEN NEW.notes = 'boom' "
             "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        // The field change and the cleared checks are written before the failing insert, so they
        // must be undone with it; the final comparison against the stored copy proves the whole
        // save rolled back.
        testing::putField(sheet, keys::nome, u"Cambiato"_s);
        testing::edit(sheet, [](AthleteSheet::Init &parts) { parts.checks.clear(); });
        testing::edit(sheet, [&](AthleteSheet::Init &parts) { parts.assessments[u"sec4_16"_s].notes = u"boom"_s; });
        QVERIFY_THROWS_EXCEPTION(DatabaseError, AthleteRepository().save(sheet));
        QCOMPARE(AthleteRepository().findAll().first(), stored);
    }

    void findAll_readsRowsOfOtherSoftware()
    {
        testing::TestDatabase file;
        AppDatabase::instance().connection();
        // Columns the insert omits, such as photo, take the schema's defaults, and is_imported is
        // stored as 1.
        exec("INSERT INTO athlete_sheets (id, created_at, updated_at, author_first_name, author_last_name, is_imported)"
             " VALUES ('x', '2024-01-01T00:00:00.000', '2024-01-01T00:00:00.000', 'A', 'B', 1)");
        // An extra table copied from athlete_sheets must not disturb the loader.
        exec("CREATE TABLE t AS SELECT * FROM athlete_sheets");
        // The positional values are athlete_id, check_key and value; a stored 0 must still appear
        // as a present but unchecked box.
        exec("INSERT INTO athlete_checks VALUES ('x', 'manoDx', 0)");
        const AthleteSheet sheet = AthleteRepository().findAll().first();
        QVERIFY(sheet.isImported());
        QVERIFY(sheet.checks().contains(u"manoDx"_s));
        QCOMPARE(sheet.isChecked(u"manoDx"_s), false);
        // No assessment rows exist for 'x', yet 40 entries are expected, so findAll supplies the
        // entries that are not stored.
        QCOMPARE(sheet.assessments().size(), 40);
    }

    void findAll_nullAuthorsReadAsEmpty()
    {
        // a table without NOT NULL on the author columns, as other software may create
        testing::TestDatabase file;
        AppDatabase::instance().connection();
        // Foreign keys are switched off so athlete_sheets can be dropped while the child tables
        // still refer to it.
        exec("PRAGMA foreign_keys = OFF");
        exec("DROP TABLE athlete_sheets");
        exec("CREATE TABLE athlete_sheets (id TEXT PRIMARY KEY, created_at TEXT NOT NULL, updated_at TEXT NOT NULL, "
             "photo BLOB, author_first_name TEXT, author_last_name TEXT, is_imported INTEGER)");
        // Every nullable column is NULL, including is_imported, which must read as false.
        exec("INSERT INTO athlete_sheets VALUES ('n', '2024-01-01T00:00:00.000', '2024-01-01T00:00:00.000', NULL, "
             "NULL, NULL, NULL)");
        const AthleteSheet sheet = AthleteRepository().findAll().first();
        QCOMPARE(sheet.authorFirstName(), QString());
        QCOMPARE(sheet.authorLastName(), QString());
        QVERIFY(!sheet.isImported());
    }

    // How rows lie in the tables decides how the loader gathers them; the content must not
    // depend on it.
    void findAll_matchesOneByOneReading_data()
    {
        QTest::addColumn<int>("sheets");
        QTest::addColumn<QString>("sql");
        // An empty sql runs nothing, so this row tests only 40 sheets written by save.
        QTest::newRow("many sheets") << 40 << QString();
        // The rows of 'a' and 'b' are inserted alternately in every child table, so a loader that
        // reads a table in one pass must still sort each row to its own sheet.
        QTest::newRow("rows of two sheets interleaved")
            << 0
            << u"INSERT INTO athlete_sheets (id, created_at, updated_at) VALUES ('a', '2024-01-01', '2024-01-02'),"
               " ('b', '2024-01-01', '2024-01-03');"
               "INSERT INTO athlete_fields VALUES ('a', 'nome', 'Anna'), ('b', 'nome', 'Bruno'), ('a', 'cognome', "
               "'Alti'),"
               " ('b', 'cognome', 'Bassi'), ('a', 'email', 'a@x.it');"
               "INSERT INTO assessments VALUES ('b', 'sec2_01', 3, 'A', 'b1'), ('a', 'sec2_01', 1, '', 'a1'),"
               " ('b', 'sec2_02', 4, 'M', 'b2');"
               "INSERT INTO athlete_checks VALUES ('a', 'manoDx', 1), ('b', 'manoDx', 0), ('a', 'manoSx', 0)"_s;
        // Keys are inserted in descending order, with keys that differ only in case and an empty
        // key, so the maps must hold them exactly as the reference reader does.
        QTest::newRow("keys in reverse order")
            << 0
            << u"INSERT INTO athlete_sheets (id, created_at, updated_at) VALUES ('r', '2024-01-01', '2024-01-01');"
               "INSERT INTO athlete_fields VALUES ('r', 'zeta', 'z'), ('r', 'nome', 'n'), ('r', 'email', 'e'),"
               " ('r', 'Zeta', 'Z'), ('r', '', 'vuota');"
               "INSERT INTO assessments VALUES ('r', 'sec4_16', 5, 'B', ''), ('r', 'sec2_01', 2, 'altro', 'x')"_s;
        // The explicit rowids lie far apart at both ends of the range, so a loader must not assume
        // rowids are dense or small.
        QTest::newRow("rowids far apart")
            << 3
            << u"INSERT INTO athlete_sheets (id, created_at, updated_at) VALUES ('f', '2024-01-01', '2024-01-01');"
               "INSERT INTO athlete_fields (rowid, athlete_id, field_key, value) VALUES"
               " (-9223372036854775807, 'f', 'nome', 'primo'), (9223372036854775807, 'f', 'cognome', 'ultimo');"
               "INSERT INTO athlete_checks (rowid, athlete_id, check_key, value) VALUES (4611686018427387904, 'f', 'manoDx', 1)"_s;
        // With foreign keys off, the rows for 'orfano' belong to no sheet; the reference reader
        // never queries them, so findAll must ignore them too.
        QTest::newRow("rows of no sheet") << 2
                                          << u"PRAGMA foreign_keys = OFF;"
                                             "INSERT INTO athlete_fields VALUES ('orfano', 'nome', 'x');"
                                             "INSERT INTO assessments VALUES ('orfano', 'sec2_01', 1, '', '')"_s;
        // Two keys are given as raw bytes cast to TEXT, and the row's name says they decode alike;
        // whatever the loader keeps for them must match the reference reader's inserts into the
        // map.
        QTest::newRow("keys that decode alike")
            << 0
            << u"INSERT INTO athlete_sheets (id, created_at, updated_at) VALUES ('u', '2024-01-01', '2024-01-01');"
               "INSERT INTO athlete_fields VALUES ('u', CAST(X'6bff' AS TEXT), 'primo'), ('u', 'nome', 'n'),"
               " ('u', CAST(X'6bfe' AS TEXT), 'secondo')"_s;
        // Covers a zero-length photo, a NULL photo and a sheet whose id is the empty string,
        // together with the field rows that belong to it.
        QTest::newRow("sheets without children, empty texts and photos")
            << 0
            << u"INSERT INTO athlete_sheets (id, created_at, updated_at, photo) VALUES ('e1', '2024-01-01', "
               u"'2024-01-01', X''),"
               " ('e2', '2024-01-01', '2024-01-01', NULL), ('', '2024-01-01', '2024-01-01', X'ff00');"
               "INSERT INTO athlete_fields VALUES ('', 'nome', ''), ('e1', 'nome', '')"_s;
    }
    void findAll_matchesOneByOneReading()
    {
        testing::TestDatabase file;
        fillFromRow();
        const QList<AthleteSheet> expected = loadOneByOne();
        const QList<AthleteSheet> loaded = AthleteRepository().findAll();
        QCOMPARE(loaded.size(), expected.size());
        for (qsizetype i = 0; i < loaded.size(); ++i) {
            // The three maps are compared before the whole sheet, so a failure shows which part
            // differs.
            QCOMPARE(loaded[i].fields(), expected[i].fields());
            QCOMPARE(loaded[i].checks(), expected[i].checks());
            QCOMPARE(loaded[i].assessments(), expected[i].assessments());
            QCOMPARE(loaded[i], expected[i]);
        }
    }

    // A loaded sheet is a value of its own: changing it changes no copy, and it outlives
    // the list it came in.
    void loadedSheets_areIndependentValues()
    {
        testing::TestDatabase file;
        const AthleteSheet original = testing::fullSheet(3, 4096);
        AthleteRepository().save(original);
        // The temporary list is destroyed at the end of this statement, so kept must hold its own
        // data.
        AthleteSheet kept = AthleteRepository().findAll().first(); // the list is gone
        const AthleteSheet copy = kept;
        testing::putField(kept, keys::nome, u"Cambiato"_s);
        testing::edit(kept, [&](AthleteSheet::Init &parts) { parts.assessments[u"sec2_01"_s].score = 5; });
        kept.setPhotoBytes(QByteArray("nuova"));
        // Changing the field, a score and the photo of kept must leave copy equal to what was
        // saved, so copies share no mutable state.
        QCOMPARE(copy, original);
        QCOMPARE(kept.field(keys::nome), u"Cambiato"_s);
        QCOMPARE(*kept.photoBytes(), QByteArray("nuova"));
    }

    void find_readsOneSheetWhole()
    {
        testing::TestDatabase file;
        for (int i = 0; i < 3; ++i)
            AthleteRepository().save(testing::fullSheet(i, i == 1 ? 100 * 1024 : 0));
        const QList<AthleteSheet> all = AthleteRepository().findAll();
        for (const AthleteSheet &sheet : all) {
            QCOMPARE(AthleteRepository().find(sheet.id()), sheet);
            // photo must return exactly what findAll put in photoBytes, including having no value
            // for a sheet without a photo.
            QCOMPARE(AthleteRepository().photo(sheet.id()), sheet.photoBytes());
        }
        QCOMPARE(AthleteRepository().photo(testing::fullSheet(1).id())->size(), 100 * 1024);
    }

    void find_missingIdGivesNothing_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("unknown") << u"1600000000000000"_s;
        QTest::newRow("empty") << QString();
        // The quote is passed as data; a lookup that pasted it into the SQL would match a row and
        // fail the case.
        QTest::newRow("quote") << u"x' OR '1'='1"_s;
    }
    void find_missingIdGivesNothing()
    {
        QFETCH(QString, id);
        testing::TestDatabase file;
        AthleteRepository().save(testing::fullSheet(1, 10));
        AthleteRepository().save(testing::emptySheet());
        // Two stored sheets exist, so the empty result comes from the id not matching, not from an
        // empty table.
        QVERIFY(!AthleteRepository().find(id));
        QVERIFY(!AthleteRepository().photo(id));
        // a sheet without photo reads as none, like a missing one
        QVERIFY(!AthleteRepository().photo(testing::emptySheet().id()));
    }

    // The home screen lists summaries where the editor reads whole sheets: both must agree,
    // in the same order, on every row the loader accepts.
    void summaries_agreeWithFullSheets_data()
    {
        // Reuses every row of the one-by-one comparison and then adds one more row for this case
        // only.
        findAll_matchesOneByOneReading_data();
        // Three sheets share one update time and are inserted as t3, t1, t2, so summaries and
        // findAll must break the tie the same way; the fields with padding, an empty value and
        // dates feed displayName, athleteKey and sheetDate.
        QTest::newRow("equal update times")
            << 0
            << u"INSERT INTO athlete_sheets (id, created_at, updated_at, author_first_name, is_imported) VALUES"
               " ('t3', '2024-01-01', '2024-01-05', 'Anna', 1), ('t1', '2024-01-01', '2024-01-05', '', 0),"
               " ('t2', '2024-01-01', '2024-01-05', '', 1);"
               "INSERT INTO athlete_fields VALUES ('t1', 'cognome', ' Rossi '), ('t2', 'idAtleta', 'AB12'),"
               " ('t3', 'dataScheda', '05/03/2024'), ('t3', 'stagione', ''), ('t3', 'societa', 'Club')"_s;
    }
    void summaries_agreeWithFullSheets()
    {
        testing::TestDatabase file;
        fillFromRow();
        const QList<AthleteSheet> full = AthleteRepository().findAll();
        const QList<SheetSummary> summaries = AthleteRepository().summaries();
        QCOMPARE(summaries.size(), full.size());
        for (qsizetype i = 0; i < full.size(); ++i) {
            // Besides equality with summary(), each derived text is compared on its own, so a
            // mismatch names the part that differs.
            QCOMPARE(summaries[i], full[i].summary());
            QCOMPARE(summaries[i].displayName(), full[i].displayName());
            QCOMPARE(summaries[i].athleteKey(), full[i].athleteKey());
            QCOMPARE(summaries[i].sheetDate(), full[i].sheetDate());
        }
    }

    void findAll_rejectsInvalidRows_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("mentions");
        // Each row adds one bad row, and mentions is the text the error message must contain: the
        // sheet id, the key of the bad value, or a fixed word for a NULL id.
        QTest::newRow("bad created_at")
            << u"INSERT INTO athlete_sheets (id, created_at, updated_at) VALUES ('s1', 'ieri', '2024-01-01T00:00:00.000')"_s
            << u"s1"_s;
        QTest::newRow("bad updated_at")
            << u"INSERT INTO athlete_sheets (id, created_at, updated_at) VALUES ('s2', '2024-01-01T00:00:00.000', '')"_s
            << u"s2"_s;
        QTest::newRow("blob field value")
            << u"INSERT INTO athlete_sheets (id, created_at, updated_at) VALUES ('s3', '2024-01-01', '2024-01-01');"
               "INSERT INTO athlete_fields VALUES ('s3', 'nome', X'00ff')"_s
            << u"nome"_s;
        QTest::newRow("text score")
            << u"INSERT INTO athlete_sheets (id, created_at, updated_at) VALUES ('s4', '2024-01-01', '2024-01-01');"
               "INSERT INTO assessments VALUES ('s4', 'sec2_01', 'alto', '', '')"_s
            << u"sec2_01"_s;
        // A score of 4.5 is reported by its sheet id, while a text score is reported by its
        // assessment id.
        QTest::newRow("real score")
            << u"INSERT INTO athlete_sheets (id, created_at, updated_at) VALUES ('s5', '2024-01-01', '2024-01-01');"
               "INSERT INTO assessments VALUES ('s5', 'sec2_01', 4.5, '', '')"_s
            << u"s5"_s;
        QTest::newRow("null id")
            << u"INSERT INTO athlete_sheets (id, created_at, updated_at) VALUES (NULL, '2024-01-01', '2024-01-01')"_s
            << u"identificativo"_s;
    }
    void findAll_rejectsInvalidRows()
    {
        QFETCH(QString, sql);
        QFETCH(QString, mentions);
        testing::TestDatabase file;
        // A valid sheet is saved first, so one bad row must fail the whole findAll even when other
        // rows are fine.
        AthleteRepository().save(testing::fullSheet(1));
        AppDatabase::instance().connection().exec(sql.toStdString());
        try {
            AthleteRepository().findAll();
            QFAIL("an invalid row loaded");
        } catch (const DatabaseError &e) {
            QVERIFY2(e.message().contains(mentions), e.what());
            // The message must also carry the database file's path, so the bad row can be found on
            // disk.
            QVERIFY2(e.message().contains(file.path()), e.what());
        }
    }
};

// QTEST_GUILESS_MAIN runs the cases without creating a GUI application, and the moc include is
// needed because the Q_OBJECT class is declared in this file.
QTEST_GUILESS_MAIN(TestAthleteRepository)
#include "tst_athlete_repository.moc"
