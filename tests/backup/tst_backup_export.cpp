/*
 * Tests the export of the database into an encrypted backup file. Each test builds a temporary
 * database through the repositories or raw SQL, exports it, and decrypts the file with
 * `VlmBackupCodec` to inspect the JSON text. The checks cover the member order and types of each
 * table, how photos are encoded as Base64, how characters are escaped, what happens when the
 * target file already exists, and the refusal of non-UTF-8 text. Some tests then import the export
 * into a second, empty `TestDatabase` and check the rows that come back.
 */
#include "backup/backup_test_support.h"
#include "backup/vlm_backup_codec.h"
#include "data/assessment_definitions.h"
#include "database/app_database.h"
#include "repositories/athlete_repository.h"
#include "repositories/technician_repository.h"
#include "services/backup/backup_service.h"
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

// `Json` is `ordered_json`, so keys come out in the order they appear in the text, which lets the
// tests check the export's member order.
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
    // An unreadable file gives empty bytes rather than a failure.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Json exportedDocument()
{
    // Exports the current test database, decrypts it and parses the plaintext.
    return Json::parse(VlmBackupCodec().decrypt(testing::exportBytes()).toStdString());
}

} // namespace

class TestBackupExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void export_emptyDatabaseHasFiveEmptyTables()
    {
        // Checks that an empty database exports as exactly six members with empty tables, and that
        // importing that file adds nothing.
        testing::TestDatabase source;
        const QString path = source.dir() + u"/copia.vlm"_s;
        const ExportResult result = testing::backupService().exportTo(path);
        QCOMPARE(result.path, path);
        QCOMPARE(result.sheetCount, 0);

        const QByteArray plaintext = VlmBackupCodec().decrypt(readFile(path));
        QCOMPARE(plaintext,
            QByteArray(R"({"format":1,"athlete_sheets":[],"athlete_fields":[],"athlete_checks":[],)"
                       R"("assessments":[],"settings":[]})"));

        // A second, empty database takes the import of the file just written.
        testing::TestDatabase target;
        QCOMPARE(testing::backupService().importFile(path).added, 0);
        QCOMPARE(AthleteRepository().findAll().size(), 0);
    }

    void export_documentMirrorsTheTables()
    {
        testing::TestDatabase file;
        AthleteSheet full = testing::fullSheet(1, 300);
        // Adds one assessment whose id `sec9_99` is not among the catalogue's definitions.
        testing::edit(full, [](AthleteSheet::Init &parts) {
            parts.assessments.insert(u"sec9_99"_s, AssessmentEntry { 3, u"A"_s, u"fuori catalogo"_s });
        });
        AthleteRepository().save(full);
        AthleteRepository().save(testing::emptySheet());
        // Gives the `settings` table its two rows.
        TechnicianRepository().save({ u"Laura"_s, u"Bianchi"_s });
        const Json document = exportedDocument();

        QCOMPARE(memberNames(document),
            (std::vector<std::string> {
                "format", "athlete_sheets", "athlete_fields", "athlete_checks", "assessments", "settings" }));
        QCOMPARE(text(document["format"]), "1");
        const Json &sheets = document["athlete_sheets"];
        // The full sheet and the empty one.
        QCOMPARE(sheets.size(), std::size_t(2));
        for (const Json &sheet : sheets) {
            QCOMPARE(memberNames(sheet),
                (std::vector<std::string> { "id", "created_at", "updated_at", "photo", "author_first_name",
                    "author_last_name", "is_imported" }));
        }
        // Only the full sheet was saved with a photo; the empty sheet's `photo` must be null, not
        // absent.
        const auto withPhoto
            = std::find_if(sheets.begin(), sheets.end(), [](const Json &s) { return s["photo"].is_object(); });
        QVERIFY(withPhoto != sheets.end());
        QCOMPARE(memberNames((*withPhoto)["photo"]), std::vector<std::string> { "bytes" });
        const std::string base64 = (*withPhoto)["photo"]["bytes"];
        QCOMPARE(QByteArray::fromBase64(QByteArray::fromStdString(base64)), *testing::fullSheet(1, 300).photoBytes());
        // The Base64 is one unbroken line.
        QCOMPARE(base64.find('\n'), std::string::npos);
        QVERIFY(std::any_of(sheets.begin(), sheets.end(), [](const Json &s) { return s["photo"].is_null(); }));
        // A sheet saved locally is exported with `is_imported` as 0.
        QCOMPARE(text((*withPhoto)["is_imported"]), "0");

        QCOMPARE(memberNames(document["athlete_fields"][0]),
            (std::vector<std::string> { "athlete_id", "field_key", "value" }));
        QCOMPARE(memberNames(document["athlete_checks"][0]),
            (std::vector<std::string> { "athlete_id", "check_key", "value" }));
        // Check values are written as JSON integers.
        QVERIFY(document["athlete_checks"][0]["value"].is_number_integer());
        QCOMPARE(memberNames(document["assessments"][0]),
            (std::vector<std::string> { "athlete_id", "assessment_id", "score", "priority", "notes" }));
        // An item outside the catalogue stays in the database, shown nowhere, and no import
        // would take it: it does not travel.
        QCOMPARE(document["assessments"].size(), std::size_t(2 * allDefinitions().size()));
        // The out-of-catalogue item appears nowhere in the assessments text.
        QVERIFY(!text(document["assessments"]).contains("sec9_99"));
        // The settings rows in key order, with first name before last name.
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
        // A fractional score on one row, which the document must carry through unchanged.
        AppDatabase::instance().connection().exec("UPDATE assessments SET score = 2.5 WHERE rowid = 1");
        const QByteArray plaintext = VlmBackupCodec().decrypt(testing::exportBytes());
        // No whitespace between members, and the first sheet's id written as a string.
        QVERIFY(plaintext.startsWith("{\"format\":1,\"athlete_sheets\":[{\"id\":\""));
        // Accented letters and typographic quotes from the fixture appear as raw UTF-8.
        QVERIFY(plaintext.contains(u"“àèìòù” l’atleta"_s.toUtf8()));
        QVERIFY(!plaintext.contains("\\u20") && !plaintext.contains("\\u00e"));
        // Only control characters are escaped, tab as `\t`, along with the quote and the
        // backslash. The slash is left as it is.
        QVERIFY(plaintext.contains("controlli \\u0001\\u001f\\t, virgolette \\\" e barra \\\\ /"));
        QVERIFY(plaintext.contains(R"(Prima riga\nSeconda riga)"));
        // Parsing and dumping again gives the same bytes, so the export already has the compact
        // form `dump()` produces.
        QCOMPARE(text(Json::parse(plaintext)), plaintext);
    }

    void export_replacesAnExistingFile()
    {
        testing::TestDatabase file;
        AthleteRepository().save(testing::fullSheet(3));
        const QString path = file.dir() + u"/velmora_backup.vlm"_s;
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // An unrelated 5000-byte file stands at the target path.
        old.write(QByteArray(5000, 'x'));
        old.close();
        const ExportResult result = testing::backupService().exportTo(path);
        QCOMPARE(result.path, path);
        QCOMPARE(result.sheetCount, 1);
        // `Mario3` is text from the seed-3 fixture, so the old content was replaced.
        QVERIFY(VlmBackupCodec().decrypt(readFile(path)).contains("Mario3"));
        // Written beside it and renamed: nothing else is left in the folder.
        QCOMPARE(QDir(file.dir()).entryList({ u"*.vlm"_s, u".*"_s }, QDir::Files | QDir::Hidden),
            QStringList { u"velmora_backup.vlm"_s });
    }

    void export_emptyBlobStaysAnEmptyBlob()
    {
        testing::TestDatabase source;
        // `x''` stores a zero-length blob, which is different from NULL.
        AppDatabase::instance().connection().exec(
            "INSERT INTO athlete_sheets (id, created_at, updated_at, photo, author_first_name, author_last_name) "
            "VALUES ('1', '2025-01-07T10:00:00.000', '2025-01-07T10:00:00.000', x'', 'Ada', 'Neri')");
        const QByteArray backup = testing::exportBytes();
        // An empty blob becomes a photo object with empty bytes, not null.
        QVERIFY(VlmBackupCodec().decrypt(backup).contains(R"("photo":{"bytes":""})"));

        testing::TestDatabase target;
        QCOMPARE(testing::importBytes(backup).added, 1);
        // After the import the column holds a blob of length 0, not NULL.
        const auto photo = AppDatabase::instance().connection().execAndGet(
            "SELECT typeof(photo) || ':' || length(photo) FROM athlete_sheets");
        QCOMPARE(photo.getString(), std::string("blob:0"));
    }

    // Every padding case, every byte value, and several photos in one document, each in its
    // own place: the text holds exactly standard Base64.
    void export_photosAreStandardBase64()
    {
        // Inserts photos straight into the table, then checks each sheet's text against Qt's
        // standard Base64 of the same bytes.
        testing::TestDatabase source;
        QMap<QString, QByteArray> photos;
        // Sizes 1 to 6 cover every remainder modulo 3, so Base64 endings with "==", with "=" and
        // with no padding all occur. 256 and 3001 are longer runs.
        for (const int size : { 1, 2, 3, 4, 5, 6, 256, 3001 }) {
            QByteArray bytes(size, Qt::Uninitialized);
            for (int i = 0; i < size; ++i)
                bytes[i] = char((i * 7 + size) & 0xff);
            // The sheet id is the size written as text, which is how each photo is found again in
            // the document.
            const QString id = QString::number(size);
            photos.insert(id, bytes);
            SQLite::Statement insert(AppDatabase::instance().connection(),
                "INSERT INTO athlete_sheets (id, created_at, updated_at, photo, author_first_name, author_last_name) "
                "VALUES (?, '2025-01-07T10:00:00.000', '2025-01-07T10:00:00.000', ?, 'Ada', 'Neri')");
            insert.bind(1, id.toStdString());
            insert.bind(2, bytes.constData(), int(bytes.size()));
            insert.exec();
        }
        const Json document = exportedDocument();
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
        // `x'c3'` is a UTF-8 lead byte with no continuation byte, so the field holds text that is
        // not valid UTF-8.
        AppDatabase::instance().connection().exec("UPDATE athlete_fields SET value = CAST(x'c3' AS TEXT)");
        const QString path = file.dir() + u"/b.vlm"_s;
        const QString failure = testing::failureOf([&] { testing::backupService().exportTo(path); });
        QVERIFY2(failure.contains(u"UTF-8"_s), qPrintable(failure));
        // The failed export leaves neither the target file nor any `.velmora-` temporary file.
        QVERIFY(!QFile::exists(path));
        QCOMPARE(QDir(file.dir()).entryList({ u".velmora-*"_s }, QDir::Files | QDir::Hidden), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestBackupExport)
#include "tst_backup_export.moc"
