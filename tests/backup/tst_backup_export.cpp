#include "backup/backup_test_support.h"
#include "database/app_database.h"
#include "repositories/athlete_repository.h"
#include "repositories/technician_repository.h"
#include "services/backup/database_backup_service.h"
#include "support/fake_platform.h"
#include "support/sheet_fixture.h"
#include "support/test_database.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <SQLiteCpp/SQLiteCpp.h>

using namespace velmora;
using namespace Qt::StringLiterals;
using testing::Json;
using testing::text;

namespace {

std::vector<std::string> memberNames(const Json &object)
{
    std::vector<std::string> names;
    for (auto it = object.begin(); it != object.end(); ++it)
        names.push_back(it.key());
    return names;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestBackupExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void export_emptyDatabaseHasFiveEmptyTables()
    {
        testing::TestDatabase source;
        testing::FakePlatform platform;
        platform.savePath = source.dir() + u"/copia.vlm"_s;
        const DatabaseBackupService service = testing::backupService(platform);
        QVERIFY(service.exportDatabase());

        const QByteArray plaintext = VlmBackupCodec().decrypt(readFile(*platform.savePath));
        QCOMPARE(plaintext,
            QByteArray(R"({"format":1,"athlete_sheets":[],"athlete_fields":[],"athlete_checks":[],)"
                       R"("assessments":[],"settings":[]})"));

        testing::TestDatabase target;
        platform.fileToOpen = OpenedFile { u"copia.vlm"_s, readFile(*platform.savePath) };
        QVERIFY(service.importDatabase());
        QCOMPARE(AthleteRepository().findAll().size(), 0);
    }

    void export_documentMirrorsTheTables()
    {
        testing::TestDatabase file;
        AthleteRepository().save(testing::fullSheet(1, 300));
        AthleteRepository().save(testing::emptySheet());
        TechnicianRepository().save({ u"Laura"_s, u"Bianchi"_s });
        testing::FakePlatform platform;
        const Json document
            = Json::parse(VlmBackupCodec()
                              .decrypt(testing::backupService(platform).sealBackup(testing::sharedConnection()).file)
                              .toStdString());

        QCOMPARE(memberNames(document),
            (std::vector<std::string> {
                "format", "athlete_sheets", "athlete_fields", "athlete_checks", "assessments", "settings" }));
        QCOMPARE(text(document["format"]), "1");
        const Json &sheets = document["athlete_sheets"];
        QCOMPARE(sheets.size(), std::size_t(2));
        for (const Json &sheet : sheets) {
            QCOMPARE(memberNames(sheet),
                (std::vector<std::string> { "id", "created_at", "updated_at", "photo", "author_first_name",
                    "author_last_name", "is_imported" }));
        }
        const auto withPhoto
            = std::find_if(sheets.begin(), sheets.end(), [](const Json &s) { return s["photo"].is_object(); });
        QVERIFY(withPhoto != sheets.end());
        QCOMPARE(memberNames((*withPhoto)["photo"]), std::vector<std::string> { "bytes" });
        const std::string base64 = (*withPhoto)["photo"]["bytes"];
        QCOMPARE(QByteArray::fromBase64(QByteArray::fromStdString(base64)), *testing::fullSheet(1, 300).photoBytes());
        QCOMPARE(base64.find('\n'), std::string::npos);
        QVERIFY(std::any_of(sheets.begin(), sheets.end(), [](const Json &s) { return s["photo"].is_null(); }));
        QCOMPARE(text((*withPhoto)["is_imported"]), "0");

        QCOMPARE(memberNames(document["athlete_fields"][0]),
            (std::vector<std::string> { "athlete_id", "field_key", "value" }));
        QCOMPARE(memberNames(document["athlete_checks"][0]),
            (std::vector<std::string> { "athlete_id", "check_key", "value" }));
        QVERIFY(document["athlete_checks"][0]["value"].is_number_integer());
        QCOMPARE(memberNames(document["assessments"][0]),
            (std::vector<std::string> { "athlete_id", "assessment_id", "score", "priority", "notes" }));
        QCOMPARE(text(document["settings"]),
            R"([{"setting_key":"technician_first_name","value":"Laura"},)"
            R"({"setting_key":"technician_last_name","value":"Bianchi"}])");
    }

    void export_writesCompactUnescapedUtf8()
    {
        testing::TestDatabase file;
        AthleteRepository().save(testing::fullSheet(4));
        AthleteSheet odd = testing::fullSheet(6);
        testing::putField(
            odd, u"sec2Errori"_s, u"controlli \x01\x1f\t, virgolette \" e barra \\ /, DEL \x7f, 🎯 \u2028"_s);
        AthleteRepository().save(odd);
        AppDatabase::instance().connection().exec("UPDATE assessments SET score = 2.5 WHERE rowid = 1");
        testing::FakePlatform platform;
        platform.savePath = file.dir() + u"/b.vlm"_s;
        QVERIFY(testing::backupService(platform).exportDatabase());

        const QByteArray plaintext = VlmBackupCodec().decrypt(readFile(*platform.savePath));
        QVERIFY(plaintext.startsWith("{\"format\":1,\"athlete_sheets\":[{\"id\":\""));
        QVERIFY(plaintext.contains(u"“àèìòù” l’atleta"_s.toUtf8()));
        QVERIFY(!plaintext.contains("\\u20") && !plaintext.contains("\\u00e"));
        QVERIFY(plaintext.contains("controlli \\u0001\\u001f\\t, virgolette \\\" e barra \\\\ /"));
        QVERIFY(plaintext.contains(R"(Prima riga\nSeconda riga)"));
        QCOMPARE(text(Json::parse(plaintext)), plaintext);
    }

    void export_cancelledWritesNothing()
    {
        testing::TestDatabase file;
        AthleteRepository().save(testing::fullSheet(2));
        testing::FakePlatform platform;
        QVERIFY(!testing::backupService(platform).exportDatabase());
        QCOMPARE(platform.saveCalls.size(), 1);
        const auto &call = platform.saveCalls.first();
        QCOMPARE(call.title, u"Esporta database"_s);
        QCOMPARE(call.proposedName, u"velmora_backup.vlm"_s);
        QCOMPARE(call.extensions, QStringList { u"vlm"_s });
        // Sealed before the dialog opened.
        QVERIFY(VlmBackupCodec().decrypt(call.bytes).contains("\"athlete_sheets\":[{"));
        // Only the database and its write-ahead log files are there.
        QCOMPARE(QDir(file.dir()).entryList(QDir::Files).filter(u".vlm"_s), QStringList());
        QCOMPARE(QDir(file.dir()).entryList(QDir::Files, QDir::Name),
            (QStringList { u"velmora.sqlite"_s, u"velmora.sqlite-shm"_s, u"velmora.sqlite-wal"_s }));
    }

    void export_replacesAnExistingFile()
    {
        testing::TestDatabase file;
        AthleteRepository().save(testing::fullSheet(3));
        const QString path = file.dir() + u"/velmora_backup.vlm"_s;
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(5000, 'x'));
        old.close();
        testing::FakePlatform platform;
        platform.savePath = path;
        const std::optional<ExportResult> result = testing::backupService(platform).exportDatabase();
        QVERIFY(result);
        QCOMPARE(result->path, path);
        QCOMPARE(result->sheetCount, 1);
        QVERIFY(VlmBackupCodec().decrypt(readFile(path)).contains("Mario3"));
    }

    void export_emptyBlobStaysAnEmptyBlob()
    {
        testing::TestDatabase source;
        AppDatabase::instance().connection().exec(
            "INSERT INTO athlete_sheets (id, created_at, updated_at, photo, author_first_name, author_last_name) "
            "VALUES ('1', '2025-01-07T10:00:00.000', '2025-01-07T10:00:00.000', x'', 'Ada', 'Neri')");
        testing::FakePlatform platform;
        const DatabaseBackupService service = testing::backupService(platform);
        const QByteArray backup = service.sealBackup(testing::sharedConnection()).file;
        QVERIFY(VlmBackupCodec().decrypt(backup).contains(R"("photo":{"bytes":""})"));

        testing::TestDatabase target;
        QCOMPARE(service.importBackupFile(testing::sharedConnection(), backup).inserted.size(), 1);
        const auto photo = AppDatabase::instance().connection().execAndGet(
            "SELECT typeof(photo) || ':' || length(photo) FROM athlete_sheets");
        QCOMPARE(photo.getString(), std::string("blob:0"));
    }

    // Every padding case, every byte value, and several photos in one document, each in its
    // own place: the text holds exactly standard Base64.
    void export_photosAreStandardBase64()
    {
        testing::TestDatabase source;
        QMap<QString, QByteArray> photos;
        for (const int size : { 1, 2, 3, 4, 5, 6, 256, 3001 }) {
            QByteArray bytes(size, Qt::Uninitialized);
            for (int i = 0; i < size; ++i)
                bytes[i] = char((i * 7 + size) & 0xff);
            const QString id = QString::number(size);
            photos.insert(id, bytes);
            SQLite::Statement insert(AppDatabase::instance().connection(),
                "INSERT INTO athlete_sheets (id, created_at, updated_at, photo, author_first_name, author_last_name) "
                "VALUES (?, '2025-01-07T10:00:00.000', '2025-01-07T10:00:00.000', ?, 'Ada', 'Neri')");
            insert.bind(1, id.toStdString());
            insert.bind(2, bytes.constData(), int(bytes.size()));
            insert.exec();
        }
        testing::FakePlatform platform;
        const Json document
            = Json::parse(VlmBackupCodec()
                              .decrypt(testing::backupService(platform).sealBackup(testing::sharedConnection()).file)
                              .toStdString());
        QCOMPARE(document["athlete_sheets"].size(), std::size_t(photos.size()));
        for (const Json &sheet : document["athlete_sheets"]) {
            const QString id = QString::fromStdString(sheet["id"].get<std::string>());
            QCOMPARE(
                QByteArray::fromStdString(sheet["photo"]["bytes"].get<std::string>()), photos.value(id).toBase64());
        }
    }

    void export_rejectsTextThatIsNotUtf8()
    {
        testing::TestDatabase file;
        AthleteRepository().save(testing::emptySheet());
        AppDatabase::instance().connection().exec("UPDATE athlete_fields SET value = CAST(x'c3' AS TEXT)");
        testing::FakePlatform platform;
        platform.savePath = file.dir() + u"/b.vlm"_s;
        const QString failure = testing::failureOf([&] { testing::backupService(platform).exportDatabase(); });
        QVERIFY2(failure.contains(u"UTF-8"_s), qPrintable(failure));
        QVERIFY(!QFile::exists(*platform.savePath));
    }
};

QTEST_GUILESS_MAIN(TestBackupExport)
#include "tst_backup_export.moc"
