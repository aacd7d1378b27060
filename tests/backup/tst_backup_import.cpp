#include "backup/backup_test_support.h"
#include "database/app_database.h"
#include "models/clock.h"
#include "repositories/athlete_repository.h"
#include "services/backup/backup_merger.h"
#include "services/backup/database_backup_service.h"
#include "support/fake_platform.h"
#include "support/sheet_fixture.h"
#include "support/test_database.h"

#include <QFile>
#include <QTest>

#include <SQLiteCpp/SQLiteCpp.h>

using namespace velmora;
using namespace Qt::StringLiterals;
using testing::Json;

using DocumentEdit = std::function<void(Json &)>;
Q_DECLARE_METATYPE(DocumentEdit)

namespace {

QByteArray seal(const QByteArray &plaintext)
{
    return VlmBackupCodec().encrypt(plaintext);
}

QByteArray sealDocument(const Json &document)
{
    return seal(testing::text(document));
}

// One new sheet "s1" the local database does not hold.
Json oneNewSheet()
{
    Json document = testing::emptyDocument();
    testing::addSheet(document, "s1", "Rossi", "Mario", "2025-01-07");
    return document;
}

Json mutated(const std::function<void(Json &)> &change)
{
    Json document = oneNewSheet();
    change(document);
    return document;
}

QByteArray nested(int depth)
{
    return R"({"format":1,"x":)" + QByteArray(depth, '[') + QByteArray(depth, ']') + "}";
}

// The failure of an import, and whether it left the database as it was.
QString importFailure(const QByteArray &file, bool *unchanged)
{
    testing::FakePlatform platform;
    platform.fileToOpen = OpenedFile { u"backup.vlm"_s, file };
    const QByteArray before = testing::databaseSnapshot();
    const QString failure = testing::failureOf([&] { testing::backupService(platform).importDatabase(); });
    *unchanged = testing::databaseSnapshot() == before;
    return failure;
}

AthleteSheet withoutIdentity(AthleteSheet sheet)
{
    testing::edit(sheet, [](AthleteSheet::Init &parts) {
        parts.id = u"x"_s;
        parts.isImported = false;
    });
    return sheet;
}

} // namespace

class TestBackupImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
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
            testing::FakePlatform platform;
            platform.savePath = source.dir() + u"/velmora_backup.vlm"_s;
            QVERIFY(testing::backupService(platform).exportDatabase());
            QFile file(*platform.savePath);
            QVERIFY(file.open(QIODevice::ReadOnly));
            backup = file.readAll();
            SQLite::Statement values(
                AppDatabase::instance().connection(), "SELECT value FROM athlete_fields ORDER BY value");
            while (values.executeStep())
                sourceValues << QByteArray(
                    static_cast<const char *>(values.getColumn(0).getBlob()), values.getColumn(0).getBytes());
        }

        testing::TestDatabase target;
        testing::storeLocalTechnician(u"Marco"_s, u"Verdi"_s);
        testing::FakePlatform platform;
        platform.fileToOpen = OpenedFile { u"velmora_backup.vlm"_s, backup };
        const std::optional<MergeResult> result = testing::backupService(platform).importDatabase();
        QVERIFY(result);
        QCOMPARE(result->inserted.size(), originals.size());
        QVERIFY(result->skipped.isEmpty());
        QCOMPARE(platform.openCalls, QList<QStringList> { QStringList { u"vlm"_s } });

        const QList<AthleteSheet> imported = AthleteRepository().findAll();
        QCOMPARE(imported.size(), originals.size());
        for (const AthleteSheet &sheet : imported) {
            QVERIFY(sheet.id().startsWith(u"import_"_s));
            QVERIFY(sheet.isImported());
            const auto original = std::find_if(originals.begin(), originals.end(),
                [&](const AthleteSheet &o) { return o.field(u"cognome"_s) == sheet.field(u"cognome"_s); });
            QVERIFY(original != originals.end());
            QCOMPARE(withoutIdentity(sheet), withoutIdentity(*original));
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

    void golden_importsIntoAnEmptyDatabase()
    {
#if !VELMORA_BACKUP_DEFAULT_LABELS
        QSKIP("built with an organization's own key labels: the golden file was sealed with the default ones");
#endif
        testing::TestDatabase file;
        QFile golden(QStringLiteral(VELMORA_TEST_DATA "/backup/golden.vlm"));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        testing::FakePlatform platform;
        platform.fileToOpen = OpenedFile { u"golden.vlm"_s, golden.readAll() };
        QVERIFY(testing::backupService(platform).importDatabase());

        const QList<AthleteSheet> sheets = AthleteRepository().findAll();
        QCOMPARE(sheets.size(), 1);
        const AthleteSheet &sheet = sheets.first();
        QCOMPARE(sheet.displayName(), u"Rossì Niccolò"_s);
        QCOMPARE(sheet.field(u"notePreliminari"_s), u"“Arco” l’atleta – già\nseconda riga"_s);
        QCOMPARE(sheet.updatedAt().toString(), u"2025-01-07T10:05:00.000123"_s);
        QByteArray photo;
        for (int b = 0; b < 256; b += 7)
            photo += char(b);
        QCOMPARE(sheet.photoBytes(), std::optional<QByteArray>(photo));
        QCOMPARE(sheet.checks(), (CheckMap { { u"manoDx"_s, true }, { u"occhioSx"_s, false } }));
        QCOMPARE(sheet.assessments().value(u"sec2_01"_s), (AssessmentEntry { 4, u"A"_s, u"Postura ok"_s }));
        QCOMPARE(sheet.authorName(), u"Bianchi Laura"_s);
        QVERIFY(sheet.isImported());
    }

    void import_cancelledChangesNothing()
    {
        testing::TestDatabase file;
        AthleteRepository().save(testing::fullSheet(1));
        const QByteArray before = testing::databaseSnapshot();
        testing::FakePlatform platform;
        QVERIFY(!testing::backupService(platform).importDatabase());
        QCOMPARE(platform.openCalls.size(), 1);
        QCOMPARE(testing::databaseSnapshot(), before);
    }

    void import_rejectsBadInput_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("exact");
        const QByteArray valid = sealDocument(oneNewSheet());
        auto row = [](const char *name, const QByteArray &file, const QString &expected, bool exact = false) {
            QTest::newRow(name) << file << expected << exact;
        };
        auto change = [&](const char *name, const std::function<void(Json &)> &edit, const QString &expected,
                          bool exact = false) {
            row(name, sealDocument(mutated(edit)), expected, exact);
        };
        const QString incomplete = u"Backup incompleto"_s;
        const QString invalidData = u"Dati non validi"_s;
        const QString badFormat = u"Formato del backup non valido"_s;

        row("empty file", QByteArray(), u"File VLM non valido"_s, true);
        row("text file", "ciao, non sono un backup", u"File VLM non valido"_s, true);
        row("version 2", QByteArray(valid).replace(3, 1, "\x02"), u"File VLM non valido"_s, true);
        row("truncated", valid.chopped(1), u"File VLM danneggiato o non autentico"_s, true);
        row("flipped bit", QByteArray(valid).replace(30, 1, QByteArray(1, char(valid[30] ^ 0x10))),
            u"File VLM danneggiato o non autentico"_s, true);
        row("not UTF-8 in a string", seal("{\"format\":1,\"x\":\"" + QByteArray("\xff\xfe") + "\"}"), u"UTF-8"_s);
        row("not UTF-8 outside strings", seal("\xc3{\"format\":1}"), u"UTF-8"_s);
        row("overlong UTF-8", seal("{\"format\":1,\"x\":\"" + QByteArray("\xc0\xaf") + "\"}"), u"UTF-8"_s);
        const QString utf16 = u"{\"format\":1}"_s;
        row("UTF-16", seal(QByteArray(reinterpret_cast<const char *>(utf16.utf16()), utf16.size() * 2)), u"JSON"_s);
        row("not JSON", seal("{format: 1}"), u"JSON"_s);
        row("trailing text", seal(testing::text(oneNewSheet()) + "x"), u"JSON"_s);
        row("empty plaintext", seal(QByteArray()), u"JSON"_s);
        row("array", seal("[1]"), badFormat, true);
        row("string", seal("\"format\""), badFormat, true);
        row("format missing", seal("{}"), badFormat, true);
        change(
            "format 2", [](Json &d) { d["format"] = 2; }, badFormat, true);
        change(
            "format text", [](Json &d) { d["format"] = "1"; }, badFormat, true);
        change(
            "format true", [](Json &d) { d["format"] = true; }, badFormat, true);
        row("deep nesting", seal(nested(100000)), badFormat);
        change(
            "sheets missing", [](Json &d) { d.erase("athlete_sheets"); }, incomplete, true);
        change(
            "sheets not an array", [](Json &d) { d["athlete_sheets"] = Json::object(); }, incomplete, true);
        change(
            "fields missing", [](Json &d) { d.erase("athlete_fields"); }, incomplete, true);
        change(
            "settings null", [](Json &d) { d["settings"] = nullptr; }, incomplete, true);
        change(
            "sheet not an object", [](Json &d) { d["athlete_sheets"].push_back(5); }, invalidData, true);
        change(
            "field not an object", [](Json &d) { d["athlete_fields"].push_back("x"); }, invalidData, true);
        change(
            "setting not an object", [](Json &d) { d["settings"].push_back(Json::array()); }, invalidData, true);
        change(
            "photo not Base64",
            [](Json &d) {
                d["athlete_sheets"][0]["photo"] = { { "bytes", "***" } };
            },
            u"Base64"_s);
        change(
            "photo Base64 unpadded",
            [](Json &d) {
                d["athlete_sheets"][0]["photo"] = { { "bytes", "QQ" } };
            },
            u"Base64"_s);
        // Long ones are read where they stand in the text, not copied: checked all the same.
        change(
            "long photo not Base64",
            [](Json &d) {
                d["athlete_sheets"][0]["photo"] = { { "bytes", std::string(4000, '*') } };
            },
            u"Base64"_s);
        change(
            "long photo Base64 cut short",
            [](Json &d) {
                d["athlete_sheets"][0]["photo"] = { { "bytes", std::string(4001, 'A') } };
            },
            u"Base64"_s);
        change(
            "sheet without id", [](Json &d) { d["athlete_sheets"][0].erase("id"); }, u"Scheda non valida"_s, true);
        change(
            "sheet id null", [](Json &d) { d["athlete_sheets"][0]["id"] = nullptr; }, u"Scheda non valida"_s, true);
        change(
            "sheet id number", [](Json &d) { d["athlete_sheets"][0]["id"] = 7; }, u"identificativo"_s);
        change(
            "checks missing", [](Json &d) { d.erase("athlete_checks"); }, incomplete, true);
        change(
            "assessments not an array", [](Json &d) { d["assessments"] = "x"; }, incomplete, true);
        change(
            "check not an object", [](Json &d) { d["athlete_checks"].push_back(nullptr); }, invalidData, true);
        change(
            "unknown sheet column", [](Json &d) { d["athlete_sheets"][0]["colore"] = "blu"; },
            u"la colonna «colore» non esiste nella tabella athlete_sheets"_s);
        change(
            "long unknown column", [](Json &d) { d["athlete_sheets"][0][std::string(1500, 'k')] = "blu"; },
            u"la colonna «%1» non esiste nella tabella athlete_sheets"_s.arg(QString(1500, u'k')));
        change(
            "SQL in a member name",
            [](Json &d) { d["athlete_fields"][0]["value) VALUES ('x'); DELETE FROM settings; --"] = "x"; },
            u"non esiste nella tabella athlete_fields"_s);
        change(
            "quote in a member name", [](Json &d) { d["assessments"][0]["no\"tes"] = "x"; },
            u"la colonna «no\"tes» non esiste nella tabella assessments"_s);
        change(
            "NOT NULL value null", [](Json &d) { d["athlete_fields"][1]["value"] = nullptr; },
            u"manca un valore obbligatorio (athlete_fields.value)"_s);
        change(
            "NOT NULL column missing", [](Json &d) { d["athlete_sheets"][0].erase("created_at"); },
            u"manca un valore obbligatorio (athlete_sheets.created_at)"_s);
        change(
            "duplicate child key", [](Json &d) { d["athlete_fields"].push_back(d["athlete_fields"][2]); },
            u"valore già presente (athlete_fields.athlete_id, athlete_fields.field_key)"_s);
        change(
            "check value 2", [](Json &d) { d["athlete_checks"][0]["value"] = 2; }, u"valore non ammesso"_s);
        change(
            "author name not text", [](Json &d) { d["athlete_sheets"][0]["author_first_name"] = 7; },
            u"author_first_name non è un testo"_s);
        change(
            "surname not text", [](Json &d) { d["athlete_fields"][0]["value"] = Json::array(); },
            u"il campo cognome non è un testo"_s);
        change(
            "score text", [](Json &d) { d["assessments"][0]["score"] = "alto"; },
            u"valore non ammesso nella colonna «score» della tabella assessments"_s);
        change(
            "score fraction", [](Json &d) { d["assessments"][0]["score"] = 4.5; }, u"«score»"_s);
        change(
            "score too large", [](Json &d) { d["assessments"][0]["score"] = 18446744073709551615ULL; }, u"«score»"_s);
        change(
            "notes object",
            [](Json &d) {
                d["assessments"][0]["notes"] = { { "a", 1 } };
            },
            u"«notes»"_s);
        change(
            "check value true", [](Json &d) { d["athlete_checks"][0]["value"] = true; }, u"«value»"_s);
        change(
            "photo as text", [](Json &d) { d["athlete_sheets"][0]["photo"] = "AAAA"; }, u"«photo»"_s);
        change(
            "bytes in a text column",
            [](Json &d) {
                d["assessments"][0]["notes"] = { { "bytes", "AAAA" } };
            },
            u"«notes»"_s);
        change(
            "long bytes in a text column",
            [](Json &d) {
                d["assessments"][0]["notes"] = { { "bytes", std::string(4000, 'A') } };
            },
            u"«notes»"_s);
        change(
            "long photo as text", [](Json &d) { d["athlete_sheets"][0]["photo"] = std::string(4000, 'A'); },
            u"«photo»"_s);
        change(
            "creation time not a time", [](Json &d) { d["athlete_sheets"][0]["created_at"] = "ieri"; },
            u"created_at non è una data e ora"_s);
        change(
            "backup technician not text",
            [](Json &d) {
                d["settings"].push_back({ { "setting_key", "technician_last_name" }, { "value", 3 } });
            },
            u"impostazione technician_last_name"_s);
    }
    void import_rejectsBadInput()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, expected);
        QFETCH(bool, exact);
        testing::TestDatabase database;
        testing::storeLocalTechnician(u"Laura"_s, u"Bianchi"_s);
        AthleteRepository().save(testing::fullSheet(1, 500));
        bool unchanged = false;
        const QString failure = importFailure(file, &unchanged);
        if (exact)
            QCOMPARE(failure, expected);
        else
            QVERIFY2(failure.contains(expected), qPrintable(failure));
        QVERIFY(unchanged);
    }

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

    void import_missingChildTablesPassWhenNothingIsInserted()
    {
        testing::TestDatabase database;
        Json document = testing::emptyDocument();
        testing::addSheet(document, "a", "Neri", "Ada", "2025-02-01");
        const SystemClock clock;
        const BackupMerger merger(AppDatabase::instance().connection(), clock);
        QCOMPARE(merger.merge(document).inserted.size(), 1);

        const QByteArray before = testing::databaseSnapshot();
        document.erase("athlete_checks");
        document["assessments"] = 5;
        QCOMPARE(merger.merge(document).skipped, QStringList { u"a"_s });
        QVERIFY(
            merger.merge(Json::parse(R"({"athlete_sheets":[],"athlete_fields":[],"settings":[]})")).inserted.isEmpty());
        QCOMPARE(testing::databaseSnapshot(), before);
    }

    void import_skipsMembersItDoesNotRead()
    {
        testing::TestDatabase database;
        Json document = oneNewSheet();
        document["note"] = { { "deep", Json::array({ Json::array({ 1, 2, "x" }) }) } };
        document["allegato"] = std::string(32 * 1024 * 1024, 'a');
        testing::FakePlatform platform;
        platform.fileToOpen = OpenedFile { u"grande.vlm"_s, sealDocument(document) };
        document = Json();
        QVERIFY(testing::backupService(platform).importDatabase());
        QCOMPARE(AthleteRepository().findAll().size(), 1);
    }

    void import_readsLongStringsAsWritten()
    {
        testing::TestDatabase database;
        // An unread member first: the strings after it must still land in their own places.
        Json document = Json::object();
        document["format"] = 1;
        document["allegato"] = std::string(5000, 'z');
        const Json tables = testing::emptyDocument();
        for (const auto &[name, table] : tables.items()) {
            if (name != "format")
                document[name] = table;
        }
        const std::string surname(3000, 'R');
        const std::string accented = std::string(2000, 'c') + "àè🎯" + std::string(2000, 'd');
        const std::string escaped = std::string(2000, 'a') + "\"virgolette\"\\\n" + std::string(2000, 'b');
        const std::string notes = std::string(1023, 'x') + "|" + std::string(1024, 'y');
        testing::addSheet(document, "s1", surname, accented, "2025-01-07");
        document["athlete_fields"].push_back(
            { { "athlete_id", "s1" }, { "field_key", "notePreliminari" }, { "value", escaped } });
        document["assessments"][0]["notes"] = notes;
        QByteArray photo;
        for (int i = 0; i < 3000; ++i)
            photo += char(i * 7);
        document["athlete_sheets"][0]["photo"] = { { "bytes", photo.toBase64().toStdString() } };

        testing::FakePlatform platform;
        platform.fileToOpen = OpenedFile { u"lunghe.vlm"_s, sealDocument(document) };
        QVERIFY(testing::backupService(platform).importDatabase());
        const QList<AthleteSheet> sheets = AthleteRepository().findAll();
        QCOMPARE(sheets.size(), 1);
        const AthleteSheet &sheet = sheets.first();
        QCOMPARE(sheet.field(u"cognome"_s), QString::fromStdString(surname));
        QCOMPARE(sheet.field(u"nome"_s), QString::fromStdString(accented));
        QCOMPARE(sheet.field(u"notePreliminari"_s), QString::fromStdString(escaped));
        QCOMPARE(sheet.assessments().value(u"sec2_01"_s).notes, QString::fromStdString(notes));
        QCOMPARE(sheet.photoBytes(), std::optional<QByteArray>(photo));
    }

    void import_rejectsHugeFileThatIsNotJson()
    {
        testing::TestDatabase database;
        AthleteRepository().save(testing::fullSheet(1));
        QByteArray plaintext(300 * 1024 * 1024, 'x');
        plaintext.replace(0, 30, "{\"format\":1,\"athlete_sheets\":[");
        bool unchanged = false;
        const QString failure = importFailure(seal(plaintext), &unchanged);
        QVERIFY2(failure.startsWith(u"Il backup non è un JSON valido"_s), qPrintable(failure));
        QVERIFY(failure.size() < 1000);
        QVERIFY(unchanged);
    }
};

QTEST_GUILESS_MAIN(TestBackupImport)
#include "tst_backup_import.moc"
