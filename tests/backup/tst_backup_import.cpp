/*
 * Tests importing and restoring sealed backup files through the test support helpers. Each test
 * opens a fresh TestDatabase, builds a document as Json or reads a file, seals it and passes the
 * bytes to the import or restore path. It then checks the repository and the raw tables. Failure
 * tests record the database files and rows before the call and require both to match afterwards,
 * so a refused or half-done import must leave no trace. The data-driven tests take their rows from
 * the shared bad-backup cases and from Json edits applied to a three-sheet document.
 */
#include "backup/backup_test_support.h"
#include "backup/vlm_backup_codec.h"
#include "database/app_database.h"
#include "models/clock.h"
#include "repositories/athlete_repository.h"
#include "services/backup/backup_service.h"
#include "support/sheet_fixture.h"
#include "support/test_database.h"

#include <QFile>
#include <QTest>

#include <SQLiteCpp/SQLiteCpp.h>

using namespace velmora;
using namespace Qt::StringLiterals;
using testing::Json;

using DocumentEdit = std::function<void(Json &)>;
// Registered as a metatype so that an edit function can be carried in a QTest data column, as the
// rollback test's breakThirdSheet column is.
Q_DECLARE_METATYPE(DocumentEdit)

namespace {

// Serialises the document to text and seals it, which gives the bytes that an import reads.
QByteArray sealDocument(const Json &document)
{
    return testing::seal(testing::text(document));
}

// One new sheet "s1" the local database does not hold.
Json oneNewSheet()
{
    Json document = testing::emptyDocument();
    testing::addSheet(document, "s1", "Rossi", "Mario", "2025-01-07");
    return document;
}

// The failure of an import, and whether it left the database files byte for byte as they were.
QString importFailure(const QByteArray &file, bool *unchanged)
{
    // Compares both the bytes of the database files and a snapshot of their rows, so a failed
    // import must leave neither of them changed.
    const QString database = AppDatabase::instance().path();
    const QByteArray before = testing::databaseFilesHash(database);
    const QByteArray rows = testing::databaseSnapshot();
    // failureOf runs the import and returns the message it failed with; the unchanged check runs
    // only after it returns.
    const QString failure = testing::failureOf([&] { testing::importBytes(file); });
    *unchanged = testing::databaseFilesHash(database) == before && testing::databaseSnapshot() == rows;
    return failure;
}

// Sets the id to a fixed value and clears the imported flag, the two parts that an import changes,
// so a sheet read back can be compared with its original on everything else.
AthleteSheet withoutIdentity(AthleteSheet sheet)
{
    testing::edit(sheet, [](AthleteSheet::Init &parts) {
        parts.id = u"x"_s;
        parts.isImported = false;
    });
    return sheet;
}

} // namespace

// Each slot creates its own database. The slots cover a round trip between two databases, a golden
// file, refused input for import and restore, rollback of a partly applied file, unread or missing
// members, and long strings.
class TestBackupImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Exports three sheets from one database and imports them into another that has a different
    // local technician. The second sheet's notes mix typographic quotes, accents, an emoji, CRLF
    // and a tab, so text must survive unchanged.
    void roundTrip_betweenTwoDatabases()
    {
        QList<AthleteSheet> originals { testing::fullSheet(1, 100 * 1024), testing::fullSheet(2),
            testing::fullSheet(5, 3) };
        testing::putField(
            originals[1], u"notePreliminari"_s, u"«Citazione» “doppia” ‘singola’ – à è ì ò ù ç 🎯\r\n\tfine"_s);
        QByteArray backup;
        QList<QByteArray> sourceValues;
        {
            testing::TestDatabase source;
            testing::storeLocalTechnician(u"Laura"_s, u"Bianchi"_s);
            for (const auto &sheet : originals)
                AthleteRepository().save(sheet);
            backup = testing::exportBytes();
            // Field values are read as raw blobs sorted by value, so the final comparison is byte
            // for byte and does not depend on insertion order.
            SQLite::Statement values(
                AppDatabase::instance().connection(), "SELECT value FROM athlete_fields ORDER BY value");
            while (values.executeStep())
                sourceValues << QByteArray(
                    static_cast<const char *>(values.getColumn(0).getBlob()), values.getColumn(0).getBytes());
        }

        testing::TestDatabase target;
        testing::storeLocalTechnician(u"Marco"_s, u"Verdi"_s);
        // All three sheets are new to the target, so added equals their count and none is reported
        // present.
        const MergeResult result = testing::importBytes(backup);
        QCOMPARE(result.added, originals.size());
        QCOMPARE(result.present, 0);

        const QList<AthleteSheet> imported = AthleteRepository().findAll();
        QCOMPARE(imported.size(), originals.size());
        for (const AthleteSheet &sheet : imported) {
            // Imported sheets get fresh ids that begin with import_ and carry the imported flag.
            QVERIFY(sheet.id().startsWith(u"import_"_s));
            QVERIFY(sheet.isImported());
            // Each imported sheet is paired with its original by surname; withoutIdentity then
            // masks only the id and the imported flag before the full comparison.
            const auto original = std::find_if(originals.begin(), originals.end(),
                [&](const AthleteSheet &o) { return o.field(u"cognome"_s) == sheet.field(u"cognome"_s); });
            QVERIFY(original != originals.end());
            QCOMPARE(withoutIdentity(sheet), withoutIdentity(*original));
            // Update times are compared as strings, so the precision written in the file must
            // survive the import.
            QCOMPARE(sheet.updatedAt().toString(), original->updatedAt().toString());
        }
        QList<QByteArray> targetValues;
        SQLite::Statement values(
            AppDatabase::instance().connection(), "SELECT value FROM athlete_fields ORDER BY value");
        while (values.executeStep())
            targetValues << QByteArray(
                static_cast<const char *>(values.getColumn(0).getBlob()), values.getColumn(0).getBytes());
        QCOMPARE(targetValues, sourceValues);
    }

    // Imports a stored file sealed with the default key labels and checks each kind of value it
    // holds: accented names, typographic punctuation, a microsecond timestamp, photo bytes,
    // checks, one assessment and the author.
    void golden_importsIntoAnEmptyDatabase()
    {
#if !VELMORA_BACKUP_DEFAULT_LABELS
        QSKIP("built with an organization's own key labels: the golden file was sealed with the default ones");
#endif
        testing::TestDatabase file;
        QFile golden(QStringLiteral(VELMORA_TEST_DATA "/backup/golden.vlm"));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        QCOMPARE(testing::importBytes(golden.readAll()).added, 1);

        const QList<AthleteSheet> sheets = AthleteRepository().findAll();
        QCOMPARE(sheets.size(), 1);
        const AthleteSheet &sheet = sheets.first();
        QCOMPARE(sheet.displayName(), u"Rossì Niccolò"_s);
        QCOMPARE(sheet.field(u"notePreliminari"_s), u"“Arco” l’atleta – già\nseconda riga"_s);
        QCOMPARE(sheet.updatedAt().toString(), u"2025-01-07T10:05:00.000123"_s);
        QByteArray photo;
        // The expected photo is the bytes 0, 7, 14 and so on up to 252: 37 bytes that step by 7
        // while staying below 256.
        for (int b = 0; b < 256; b += 7)
            photo += char(b);
        QCOMPARE(sheet.photoBytes(), std::optional<QByteArray>(photo));
        QCOMPARE(sheet.checks(), (CheckMap { { u"manoDx"_s, true }, { u"occhioSx"_s, false } }));
        QCOMPARE(sheet.assessments().value(u"sec2_01"_s), (AssessmentEntry { 4, u"A"_s, u"Postura ok"_s }));
        // The author name is read with the last name first.
        QCOMPARE(sheet.authorName(), u"Bianchi Laura"_s);
        QVERIFY(sheet.isImported());
    }

    void import_rejectsBadInput_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("exact");
        // Each shared bad-backup case becomes one row; exact chooses between an equality check and
        // a substring check on the message.
        for (const testing::BadBackup &bad : testing::badBackups())
            QTest::newRow(bad.name.constData()) << bad.file << bad.expected << bad.exact;
    }
    void import_rejectsBadInput()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, expected);
        QFETCH(bool, exact);
        testing::TestDatabase database;
        testing::storeLocalTechnician(u"Laura"_s, u"Bianchi"_s);
        // A local technician and one sheet are stored first, so a refused file must leave a
        // database that is not empty exactly as it was.
        AthleteRepository().save(testing::fullSheet(1, 500));
        bool unchanged = false;
        const QString failure = importFailure(file, &unchanged);
        if (exact)
            QCOMPARE(failure, expected);
        else
            QVERIFY2(failure.contains(expected), qPrintable(failure));
        QVERIFY(unchanged);
    }

    // A restore keeps the sheets' ids, so it also refuses one that is not a plain word.
    void restore_rejectsBadInput_data()
    {
        // Starts with every import row, because a restore must refuse all of them too. It then
        // adds ids that are not plain words: an empty one, one with a space, one with slashes and
        // dots, and one with quotes and semicolons.
        import_rejectsBadInput_data();
        for (const std::string id : { "", "a b", "../altro", "x'; DROP TABLE settings; --" }) {
            Json document = oneNewSheet();
            // The bad id is written into every field row and into the first check, assessment and
            // sheet row. The rows therefore still point at one sheet, and only the id itself is
            // wrong.
            for (Json &row : document["athlete_fields"])
                row["athlete_id"] = id;
            document["athlete_checks"][0]["athlete_id"] = id;
            document["assessments"][0]["athlete_id"] = id;
            document["athlete_sheets"][0]["id"] = id;
            QTest::newRow(("restore id «" + id + "»").c_str())
                << sealDocument(document)
                << u"Dati non validi: identificativo non ammesso della scheda di Rossi Mario del 07/01/2025"_s << true;
        }
    }
    // Calls restore directly on an OpenedBackup over a file that holds the bytes, with no local
    // technician stored. A refusal must leave the file hash unchanged and the single sheet in
    // place.
    void restore_rejectsBadInput()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, expected);
        QFETCH(bool, exact);
        testing::TestDatabase database;
        AthleteRepository().save(testing::fullSheet(1, 500));
        const QByteArray before = testing::databaseFilesHash(database.path());
        const QString failure = testing::failureOf([&] {
            OpenedBackup backup(testing::fileHolding(file));
            testing::backupService().restore(backup);
        });
        if (exact)
            QCOMPARE(failure, expected);
        else
            QVERIFY2(failure.contains(expected), qPrintable(failure));
        QCOMPARE(testing::databaseFilesHash(database.path()), before);
        QCOMPARE(AthleteRepository().findAll().size(), 1);
    }

    // Each row breaks only the third sheet of the file: an unknown column on the third assessment
    // row, a repeated copy of the third check row, or a third sheet with no id.
    void import_rollsBackWhenALaterSheetFails_data()
    {
        QTest::addColumn<QString>("expected");
        QTest::addColumn<DocumentEdit>("breakThirdSheet");
        QTest::newRow("unknown column") << u"«umore»"_s
                                        << DocumentEdit([](Json &d) { d["assessments"][2]["umore"] = "ottimo"; });
        QTest::newRow("duplicate key") << u"valore già presente"_s << DocumentEdit([](Json &d) {
            d["athlete_checks"].push_back(d["athlete_checks"][2]);
        });
        QTest::newRow("sheet without id")
            << u"Scheda non valida"_s << DocumentEdit([](Json &d) { d["athlete_sheets"][2].erase("id"); });
    }
    // The first two sheets would be inserted before the third one fails, so the import must undo
    // them. The database must be left as it was, with only its one local sheet.
    void import_rollsBackWhenALaterSheetFails()
    {
        QFETCH(QString, expected);
        QFETCH(DocumentEdit, breakThirdSheet);
        testing::TestDatabase database;
        AthleteRepository().save(testing::fullSheet(3, 64));
        Json document = testing::emptyDocument();
        testing::addSheet(document, "a", "Neri", "Ada", "2025-02-01");
        testing::addSheet(document, "b", "Gialli", "Bruno", "2025-02-02");
        testing::addSheet(document, "c", "Blu", "Carla", "2025-02-03");
        breakThirdSheet(document);
        bool unchanged = false;
        const QString failure = importFailure(sealDocument(document), &unchanged);
        QVERIFY2(failure.contains(expected), qPrintable(failure));
        QVERIFY(unchanged);
        QCOMPARE(AthleteRepository().findAll().size(), 1);
    }

    // After one sheet has been imported, the same file comes back with athlete_checks removed and
    // assessments set to a number. The sheet is already present, so nothing is inserted and the
    // broken child tables cause no failure.
    void import_missingChildTablesPassWhenNothingIsInserted()
    {
        testing::TestDatabase database;
        Json document = testing::emptyDocument();
        testing::addSheet(document, "a", "Neri", "Ada", "2025-02-01");
        QCOMPARE(testing::importBytes(sealDocument(document)).added, 1);

        const QByteArray before = testing::databaseSnapshot();
        document.erase("athlete_checks");
        document["assessments"] = 5;
        const MergeResult again = testing::importBytes(sealDocument(document));
        QCOMPARE(again.added, 0);
        QCOMPARE(again.present, 1);
        // A minimal document with format 1, no sheets and no checks or assessments members also
        // adds nothing.
        QCOMPARE(testing::importBytes(testing::seal(R"({"format":1,"athlete_sheets":[],"athlete_fields":[],)"
                                                    R"("settings":[]})"))
                     .added,
            0);
        QCOMPARE(testing::databaseSnapshot(), before);
    }

    // Members that the import does not read, a nested array and a 32 MiB string, are skipped
    // without causing a failure.
    void import_skipsMembersItDoesNotRead()
    {
        testing::TestDatabase database;
        Json document = oneNewSheet();
        document["note"] = { { "deep", Json::array({ Json::array({ 1, 2, "x" }) }) } };
        document["allegato"] = std::string(32 * 1024 * 1024, 'a');
        const QByteArray file = sealDocument(document);
        // Empties the Json so that its copy of the 32 MiB string is freed before the import runs.
        document = Json();
        QCOMPARE(testing::importBytes(file).added, 1);
        QCOMPARE(AthleteRepository().findAll().size(), 1);
    }

    // Strings thousands of bytes long, with multibyte characters and escapes, must come back
    // exactly as written, even when an unread 5000-byte member comes before them.
    void import_readsLongStringsAsWritten()
    {
        testing::TestDatabase database;
        // An unread member first: the strings after it must still land in their own places.
        Json document = Json::object();
        document["format"] = 1;
        document["allegato"] = std::string(5000, 'z');
        // format is written first, then the long unread member, then every table, so all the
        // tables come after the skipped string.
        const Json tables = testing::emptyDocument();
        for (const auto &[name, table] : tables.items()) {
            if (name != "format")
                document[name] = table;
        }
        const std::string surname(3000, 'R');
        const std::string accented = std::string(2000, 'c') + "àè🎯" + std::string(2000, 'd');
        const std::string escaped = std::string(2000, 'a') + "\"virgolette\"\\\n" + std::string(2000, 'b');
        // 2048 characters, with a bar after the 1023rd.
        const std::string notes = std::string(1023, 'x') + "|" + std::string(1024, 'y');
        testing::addSheet(document, "s1", surname, accented, "2025-01-07");
        document["athlete_fields"].push_back(
            { { "athlete_id", "s1" }, { "field_key", "notePreliminari" }, { "value", escaped } });
        document["assessments"][0]["notes"] = notes;
        QByteArray photo;
        // 3000 bytes of i*7 truncated to char, stored as base64 under photo.bytes.
        for (int i = 0; i < 3000; ++i)
            photo += char(i * 7);
        document["athlete_sheets"][0]["photo"] = { { "bytes", photo.toBase64().toStdString() } };

        QCOMPARE(testing::importBytes(sealDocument(document)).added, 1);
        const QList<AthleteSheet> sheets = AthleteRepository().findAll();
        QCOMPARE(sheets.size(), 1);
        const AthleteSheet &sheet = sheets.first();
        QCOMPARE(sheet.field(u"cognome"_s), QString::fromStdString(surname));
        QCOMPARE(sheet.field(u"nome"_s), QString::fromStdString(accented));
        QCOMPARE(sheet.field(u"notePreliminari"_s), QString::fromStdString(escaped));
        QCOMPARE(sheet.assessments().value(u"sec2_01"_s).notes, QString::fromStdString(notes));
        QCOMPARE(sheet.photoBytes(), std::optional<QByteArray>(photo));
    }

    // A file that starts as valid JSON and then runs into 300 MiB of x characters must be refused
    // as invalid JSON. The message must stay under 1000 characters, so it never repeats the bulk
    // of the input, and the database must stay unchanged.
    void import_rejectsHugeFileThatIsNotJson()
    {
        testing::TestDatabase database;
        AthleteRepository().save(testing::fullSheet(1));
        QByteArray plaintext(300 * 1024 * 1024, 'x');
        // The prefix is exactly 30 bytes long and overwrites the first 30 x characters.
        plaintext.replace(0, 30, "{\"format\":1,\"athlete_sheets\":[");
        bool unchanged = false;
        const QString failure = importFailure(testing::seal(plaintext), &unchanged);
        QVERIFY2(failure.startsWith(u"Il backup non è un JSON valido"_s), qPrintable(failure));
        QVERIFY(failure.size() < 1000);
        QVERIFY(unchanged);
    }
};

QTEST_GUILESS_MAIN(TestBackupImport)
#include "tst_backup_import.moc"
