/*
 * Supplies the helpers that backup tests share: building backup JSON by hand, sealing it with the
 * VLM codec, writing bytes to temporary files, and running import, preview and export through a
 * BackupService bound to the path of the current AppDatabase. databaseSnapshot and
 * databaseFilesHash let a test check whether an operation changed the database. badBackups lists
 * malformed files, each paired with the error text an import of it should raise. The helpers that
 * touch the database go through AppDatabase::instance(), so a test must point it at its database
 * before calling them.
 */
#include "backup/backup_test_support.h"

#include "backup/vlm_backup_codec.h"
#include "models/clock.h"
#include "support/test_files.h"

#include "database/app_database.h"
#include "repositories/settings_repository.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>

namespace velmora::testing {

using namespace Qt::StringLiterals;

// Dumps five tables into one byte array, so two snapshots are equal only when every row, in rowid
// order, has the same column types and raw bytes.
QByteArray databaseSnapshot()
{
    SQLite::Database &db = AppDatabase::instance().connection();
    QByteArray snapshot;
    // The table names are spliced into the SQL text, which works only because they come from this
    // fixed list.
    for (const char *table : { "athlete_sheets", "athlete_fields", "athlete_checks", "assessments", "settings" }) {
        snapshot += table;
        SQLite::Statement query(db, std::string("SELECT * FROM ") + table + " ORDER BY rowid");
        while (query.executeStep()) {
            // A newline before each row and another after each table keep row and table boundaries
            // apart, so an empty table still leaves its name followed by a newline.
            snapshot += '\n';
            for (int i = 0; i < query.getColumnCount(); ++i) {
                const SQLite::Column column = query.getColumn(i);
                // Each cell becomes its SQLite type code, a colon, the hex of its bytes and a
                // semicolon; SQLite reads an integer 4 as its text "4", so the cell is written as
                // "1:34;".
                snapshot += QByteArray::number(column.getType()) + ':';
                snapshot += QByteArray(static_cast<const char *>(column.getBlob()), column.getBytes()).toHex() + ';';
            }
        }
        snapshot += '\n';
    }
    return snapshot;
}

// Returns a fill function for tests that need repeatable random bytes: each call writes seed,
// seed+1 and so on, wrapping at 256, so seed 250 and size 8 give 250…255, 0, 1, and every call
// starts again from the seed.
std::function<void(unsigned char *, std::size_t)> countingRandom(unsigned char seed)
{
    return [seed](unsigned char *buffer, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i)
            buffer[i] = static_cast<unsigned char>(seed + i);
    };
}

// A format-1 document with all five tables present and empty, which the other builders extend.
Json emptyDocument()
{
    return Json::parse(R"({"format":1,"athlete_sheets":[],"athlete_fields":[],"athlete_checks":[],)"
                       R"("assessments":[],"settings":[]})");
}

// Appends one sheet together with three fields, one check and one assessment, all tied to id. The
// timestamps are fixed and the photo is null, so only the arguments change from one call to the
// next.
void addSheet(Json &document, const std::string &id, const std::string &surname, const std::string &name,
    const std::string &date, const std::string &authorFirst, const std::string &authorLast)
{
    Json sheet = { { "id", id }, { "created_at", "2025-01-07T10:00:00.000" },
        { "updated_at", "2025-01-08T11:30:00.250" }, { "photo", nullptr } };
    // The author columns and is_imported are added only when at least one author name is
    // non-empty, so a sheet without an author has none of these three keys.
    if (!authorFirst.empty() || !authorLast.empty()) {
        sheet["author_first_name"] = authorFirst;
        sheet["author_last_name"] = authorLast;
        sheet["is_imported"] = 0;
    }
    document["athlete_sheets"].push_back(sheet);
    // Deducing the pair type from the first element turns the list into pairs of const char * and
    // std::string, so the remaining braced entries take the same type.
    for (const auto &[key, value] : { std::pair { "cognome", surname }, { "nome", name }, { "dataScheda", date } })
        document["athlete_fields"].push_back({ { "athlete_id", id }, { "field_key", key }, { "value", value } });
    document["athlete_checks"].push_back({ { "athlete_id", id }, { "check_key", "divOlimpico" }, { "value", 1 } });
    document["assessments"].push_back({ { "athlete_id", id }, { "assessment_id", "sec2_01" }, { "score", 4 },
        { "priority", "A" }, { "notes", "ok" } });
}

// Pushes rows without checking for earlier ones, so calling it twice leaves duplicate setting keys
// in the document.
void setBackupTechnician(Json &document, const std::string &first, const std::string &last)
{
    document["settings"].push_back({ { "setting_key", "technician_first_name" }, { "value", first } });
    document["settings"].push_back({ { "setting_key", "technician_last_name" }, { "value", last } });
}

// Writes to the local database open in AppDatabase, not to a backup document.
void storeLocalTechnician(const QString &first, const QString &last)
{
    SettingsRepository settings;
    settings.write(u"technician_first_name"_s, first);
    settings.write(u"technician_last_name"_s, last);
}

namespace {

// One new sheet "s1" of Rossi Mario of 7 January 2025, that the local database does not hold.
Json oneNewSheet()
{
    // Every change in badBackups starts from a new copy of this document, so no edit carries over
    // into another row.
    Json document = emptyDocument();
    addSheet(document, "s1", "Rossi", "Mario", "2025-01-07");
    return document;
}

QByteArray nested(int depth)
{
    // Opens depth arrays and then closes them all inside "x": nested(3) gives
    // {"format":1,"x":[[[]]]}.
    return R"({"format":1,"x":)" + QByteArray(depth, '[') + QByteArray(depth, ']') + "}";
}

} // namespace

// Each row holds a name, the file bytes, the expected message text and the exact flag, which
// defaults to false.
QList<BadBackup> badBackups()
{
    QList<BadBackup> rows;
    // A sealed valid backup, used as the base for the rows that damage the encrypted bytes rather
    // than the JSON.
    const QByteArray valid = seal(text(oneNewSheet()));
    const auto row = [&](const char *name, const QByteArray &file, const QString &expected, bool exact = false) {
        rows.append({ name, file, expected, exact });
    };
    // Applies the edit to the JSON before sealing, so these files pass authentication and fail
    // only in the later checks.
    const auto change
        = [&](const char *name, const std::function<void(Json &)> &edit, const QString &expected, bool exact = false) {
              Json document = oneNewSheet();
              edit(document);
              row(name, seal(text(document)), expected, exact);
          };
    const QString incomplete = u"Backup incompleto"_s;
    const QString invalidData = u"Dati non validi"_s;
    const QString badFormat = u"Formato del backup non valido"_s;
    const QString ofTheSheet = u" della scheda di Rossi Mario del 07/01/2025"_s;
    const QString firstItem = u"«Posizionamento piedi e orientamento rispetto alla linea di tiro»"_s;

    row("empty file", QByteArray(), u"File VLM non valido"_s, true);
    row("text file", "ciao, non sono un backup", u"File VLM non valido"_s, true);
    // valid is const and QByteArray::replace changes its object in place, so the byte at index 3
    // is replaced in a copy.
    row("version 3", QByteArray(valid).replace(3, 1, "\x03"), u"File VLM non valido"_s, true);
    // Dropping the last byte keeps the header intact but shortens the sealed data.
    row("truncated", valid.chopped(1), u"File VLM danneggiato o non autentico"_s, true);
    // XOR with 0x10 flips one bit of the byte at index 30, again in a copy.
    row("flipped bit", QByteArray(valid).replace(30, 1, QByteArray(1, char(valid[30] ^ 0x10))),
        u"File VLM danneggiato o non autentico"_s, true);
    // The invalid bytes are sealed, so they reach the text decoding stage, both inside and outside
    // JSON strings.
    row("not UTF-8 in a string", seal("{\"format\":1,\"x\":\"" + QByteArray("\xff\xfe") + "\"}"), u"UTF-8"_s);
    row("not UTF-8 outside strings", seal("\xc3{\"format\":1}"), u"UTF-8"_s);
    row("overlong UTF-8", seal("{\"format\":1,\"x\":\"" + QByteArray("\xc0\xaf") + "\"}"), u"UTF-8"_s);
    row("not UTF-8 after a fault of the JSON", seal("{\"format\":1,]\"\xff\"}"), u"UTF-8"_s);
    const QString utf16 = u"{\"format\":1}"_s;
    // Passes the raw UTF-16 code units, two bytes per character in native byte order, as the
    // plaintext.
    row("UTF-16", seal(QByteArray(reinterpret_cast<const char *>(utf16.utf16()), utf16.size() * 2)), u"JSON"_s);
    row("not JSON", seal("{format: 1}"), u"JSON"_s);
    // A valid document followed by one extra character.
    row("trailing text", seal(text(oneNewSheet()) + "x"), u"JSON"_s);
    row("empty plaintext", seal(QByteArray()), u"JSON"_s);
    row("lone surrogate", seal(R"({"format":1,"x":"\ud800"})"), u"JSON"_s);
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
    // Removes the closing brace and appends a second athlete_sheets member, so the object holds
    // the same key twice.
    row("a table twice", seal(text(oneNewSheet()).chopped(1) + R"(,"athlete_sheets":[]})"), badFormat);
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
    change(
        "long photo not Base64",
        [](Json &d) {
            // 4000 characters, none of them in the Base64 alphabet.
            d["athlete_sheets"][0]["photo"] = { { "bytes", std::string(4000, '*') } };
        },
        u"Base64"_s);
    change(
        "long photo Base64 cut short",
        [](Json &d) {
            // 4001 characters of a valid Base64 letter, one more than a multiple of four, so the
            // length alone is wrong.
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
    // Copies the third field entry, so the same athlete id and field key appear twice.
    change(
        "duplicate child key", [](Json &d) { d["athlete_fields"].push_back(d["athlete_fields"][2]); },
        u"valore già presente (athlete_fields.athlete_id, athlete_fields.field_key)"_s);
    change(
        "check value 2", [](Json &d) { d["athlete_checks"][0]["value"] = 2; },
        u"Dati non validi: valore non ammesso nella colonna «value» della tabella athlete_checks (2)"_s + ofTheSheet,
        true);
    change(
        "author name not text", [](Json &d) { d["athlete_sheets"][0]["author_first_name"] = 7; },
        u"«author_first_name» della tabella athlete_sheets (non è un testo)"_s);
    change(
        "surname not text", [](Json &d) { d["athlete_fields"][0]["value"] = Json::array(); },
        u"«value» della tabella athlete_fields (non è un testo)"_s);
    change(
        "score text", [](Json &d) { d["assessments"][0]["score"] = "alto"; },
        u"valore non ammesso nella colonna «score» della tabella assessments"_s);
    change(
        "score fraction", [](Json &d) { d["assessments"][0]["score"] = 4.5; }, u"«score»"_s);
    // The largest 64-bit unsigned value, which does not fit a signed 64-bit integer.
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
        "long photo as text", [](Json &d) { d["athlete_sheets"][0]["photo"] = std::string(4000, 'A'); }, u"«photo»"_s);
    change(
        "creation time not a time", [](Json &d) { d["athlete_sheets"][0]["created_at"] = "ieri"; },
        u"created_at non è una data e ora («ieri»)"_s);
    change(
        "backup technician not text",
        [](Json &d) {
            d["settings"].push_back({ { "setting_key", "technician_last_name" }, { "value", 3 } });
        },
        u"impostazione technician_last_name"_s);
    // What a sheet holds, as the editor and the report can show it.
    for (const int score : { 6, 99, -7 }) {
        // One row per value, named after the score, e.g. "score 99".
        change(
            QByteArray("score " + QByteArray::number(score)).constData(),
            [score](Json &d) { d["assessments"][0]["score"] = score; },
            u"Dati non validi: punteggio %1 in "_s.arg(score) + firstItem + ofTheSheet, true);
    }
    change(
        "priority Z", [](Json &d) { d["assessments"][0]["priority"] = "Z"; },
        u"Dati non validi: priorità «Z» in "_s + firstItem + ofTheSheet, true);
    change(
        "priority lower case", [](Json &d) { d["assessments"][0]["priority"] = "a"; }, u"priorità «a»"_s);
    change(
        "imported 7", [](Json &d) { d["athlete_sheets"][0]["is_imported"] = 7; },
        u"Dati non validi: valore non ammesso nella colonna «is_imported» della tabella athlete_sheets (7)"_s
            + ofTheSheet,
        true);
    change(
        "item outside the catalogue", [](Json &d) { d["assessments"][0]["assessment_id"] = "sec9_99"; },
        u"Dati non validi: voce di valutazione sconosciuta «sec9_99»"_s + ofTheSheet, true);
    change(
        "field key with a space",
        [](Json &d) {
            d["athlete_fields"].push_back({ { "athlete_id", "s1" }, { "field_key", "note extra" }, { "value", "x" } });
        },
        u"Dati non validi: nome di campo non ammesso «note extra»"_s + ofTheSheet, true);
    change(
        "empty field key",
        [](Json &d) {
            d["athlete_fields"].push_back({ { "athlete_id", "s1" }, { "field_key", "" }, { "value", "x" } });
        },
        u"nome di campo non ammesso «»"_s);
    change(
        "check key of punctuation", [](Json &d) { d["athlete_checks"][0]["check_key"] = "mano;Dx"; },
        u"Dati non validi: nome di opzione non ammesso «mano;Dx»"_s + ofTheSheet, true);
    return rows;
}

// SHA-256 over the main file and then its -wal file, returned as hex, so equal hashes mean neither
// file changed.
QByteArray databaseFilesHash(const QString &databasePath)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &path : { databasePath, databasePath + u"-wal"_s })
        hash.addData(readFile(path));
    return hash.result().toHex();
}

// Returns the what() text of a thrown std::exception, or "(nessun errore)" when the call returns
// normally; exceptions of other types go on to the caller.
QString failureOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return u"(nessun errore)"_s;
}

BackupService backupService(const Clock *clock)
{
    // A function-local static, so the reference passed to BackupService stays valid after this
    // call returns when no clock is given.
    static const SystemClock system;
    return BackupService(AppDatabase::instance().path(), clock ? *clock : system);
}

QByteArray seal(const QByteArray &plaintext)
{
    return VlmBackupCodec().encrypt(plaintext);
}

QString fileHolding(const QByteArray &bytes, const QString &name)
{
    // The static folder lasts until the program ends; writing a second file under the same name
    // replaces the first.
    static QTemporaryDir folder;
    const QString path = folder.filePath(name);
    writeFile(path, bytes);
    return path;
}

MergeResult importBytes(const QByteArray &file, const Clock *clock)
{
    return backupService(clock).importFile(fileHolding(file));
}

ImportPreview previewBytes(const QByteArray &file)
{
    // Builds an OpenedBackup from the bytes in memory, so preview needs no file on disk.
    return backupService().preview(OpenedBackup(file));
}

QByteArray exportBytes(const std::optional<QStringList> &sheetIds)
{
    static QTemporaryDir folder;
    // Each call exports to the same path, so the file read back holds only this call's export.
    const QString path = folder.filePath(u"esportato.vlm"_s);
    backupService().exportTo(path, sheetIds);
    return readFile(path);
}

} // namespace velmora::testing
