// A backup document, sealed into a file, through the whole import into a temporary
// database: opening, UTF-8 and JSON checks, validation and merge. Aborts when an import
// fails with anything but a library error, when a failed import changed the database, or
// when a successful one added other than the sheets it reports; and when the same file with
// a bit flipped is refused with anything but the damaged file's message.
#include "backup/vlm_backup_codec.h"
#include "database/app_database.h"
#include "database/database_error.h"
#include "models/clock.h"
#include "models/error.h"
#include "services/backup/backup_service.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace velmora;

namespace {

// The digest of every row of the five tables, with the type of each value.
QByteArray databaseDigest(SQLite::Database &db)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const char *table : { "athlete_sheets", "athlete_fields", "athlete_checks", "assessments", "settings" }) {
        SQLite::Statement query(db, std::string("SELECT * FROM ") + table + " ORDER BY rowid");
        while (query.executeStep()) {
            for (int i = 0; i < query.getColumnCount(); ++i) {
                const SQLite::Column column = query.getColumn(i);
                hash.addData(QByteArray::number(column.getType()));
                hash.addData(QByteArrayView(static_cast<const char *>(column.getBlob()), column.getBytes()));
                hash.addData("|");
            }
        }
        hash.addData(table);
    }
    return hash.result();
}

int sheetCount(SQLite::Database &db)
{
    return db.execAndGet("SELECT count(*) FROM athlete_sheets").getInt();
}

// One local sheet and a technician, so that inputs can meet duplicates and own sheets.
void resetDatabase(SQLite::Database &db)
{
    db.exec("DELETE FROM athlete_sheets; DELETE FROM settings;"
            "INSERT INTO athlete_sheets VALUES ('1736240400000000', '2025-01-07T10:00:00.000', "
            "'2025-01-07T10:05:00.000', x'00ff', 'Laura', 'Bianchi', 0);"
            "INSERT INTO athlete_fields VALUES ('1736240400000000', 'cognome', 'Rossi'), "
            "('1736240400000000', 'nome', 'Mario'), ('1736240400000000', 'dataScheda', '2025-01-07');"
            "INSERT INTO athlete_checks VALUES ('1736240400000000', 'manoDx', 1);"
            "INSERT INTO assessments VALUES ('1736240400000000', 'sec2_01', 3, 'A', 'ok');"
            "INSERT INTO settings VALUES ('technician_first_name', 'Laura'), "
            "('technician_last_name', 'Bianchi'), ('theme_mode', 'dark');");
}

struct Fixture {
    QTemporaryDir dir;
    SystemClock clock;
    // A fixed nonce keeps every run of an input the same.
    VlmBackupCodec sealer { [](unsigned char *buffer, std::size_t size) {
        std::fill(buffer, buffer + size, 0x42);
    } };
    QByteArray baseline;
    int baselineSheets = 0;

    Fixture()
    {
        AppDatabase::instance().useFile(dir.filePath(QStringLiteral("fuzz.sqlite")));
        SQLite::Database &db = AppDatabase::instance().connection();
        db.exec("PRAGMA synchronous = OFF");
        resetDatabase(db);
        baseline = databaseDigest(db);
        baselineSheets = sheetCount(db);
    }

    BackupService service() const { return BackupService(AppDatabase::instance().path(), clock); }
};

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "fuzz_backup_import: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static Fixture fixture;
    SQLite::Database &db = AppDatabase::instance().connection();
    const QByteArray plaintext(reinterpret_cast<const char *>(data), qsizetype(size));
    // The same document with one bit of it flipped in the file: it is read before its tag
    // fails, and whatever fault the flip made of it, it is refused as a damaged file.
    if (size > 0) {
        QByteArray damaged = fixture.sealer.encrypt(plaintext);
        const qsizetype bit = qsizetype(data[size - 1]) * 131 % (qsizetype(size) * 8);
        damaged[20 + bit / 8] = char(damaged[20 + bit / 8] ^ (1 << (bit % 8)));
        try {
            const OpenedBackup opened(damaged);
            fail("a file with a flipped bit opened");
        } catch (const FormatError &error) {
            if (error.message() != QStringLiteral("File VLM danneggiato o non autentico"))
                fail("a flipped bit was refused with another message");
        }
    }
    int inserted = -1;
    try {
        OpenedBackup backup(fixture.sealer.encrypt(plaintext));
        inserted = int(fixture.service().import(backup).added);
    } catch (const Error &error) {
        // The merge turns whatever escapes it into a database error; only SQLite's own
        // refusals belong there, not the standard library's.
        const std::string_view message = error.what();
        if (dynamic_cast<const DatabaseError *>(&error) && message.find("std::") != std::string_view::npos) {
            std::fprintf(stderr, "%s\n", error.what());
            fail("an error of the JSON or standard library escaped the validation");
        }
        if (databaseDigest(db) != fixture.baseline)
            fail("a failed import changed the database");
        return 0;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        fail("an import failed with an error that is not the library's");
    }
    if (sheetCount(db) != fixture.baselineSheets + inserted)
        fail("the import added other than the sheets it reported");
    if (inserted > 0)
        resetDatabase(db);
    else if (databaseDigest(db) != fixture.baseline)
        fail("an import that added nothing changed the database");
    return 0;
}
