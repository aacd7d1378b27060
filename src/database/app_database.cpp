#include "database/app_database.h"

#include "database/database_error.h"

#include <QFileInfo>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

constexpr int busyTimeoutMs = 2000;
// Each connection is used by one thread only, so SQLite's per-call locking is waste.
const int connectionFlags = SQLite::OPEN_NOMUTEX;
// Reading through a memory map saves a copy of every page on large loads.
const char *const mmapPragma = "PRAGMA mmap_size = 1073741824";

const char *const createStatements[] = {
    "CREATE TABLE athlete_sheets ("
    "id TEXT PRIMARY KEY, "
    "created_at TEXT NOT NULL, "
    "updated_at TEXT NOT NULL, "
    "photo BLOB, "
    "author_first_name TEXT NOT NULL DEFAULT '', "
    "author_last_name TEXT NOT NULL DEFAULT '', "
    "is_imported INTEGER NOT NULL DEFAULT 0)",

    "CREATE TABLE athlete_fields ("
    "athlete_id TEXT NOT NULL REFERENCES athlete_sheets(id) ON DELETE CASCADE, "
    "field_key TEXT NOT NULL, "
    "value TEXT NOT NULL, "
    "PRIMARY KEY (athlete_id, field_key))",

    "CREATE TABLE athlete_checks ("
    "athlete_id TEXT NOT NULL REFERENCES athlete_sheets(id) ON DELETE CASCADE, "
    "check_key TEXT NOT NULL, "
    "value INTEGER NOT NULL CHECK (value IN (0, 1)), "
    "PRIMARY KEY (athlete_id, check_key))",

    "CREATE TABLE assessments ("
    "athlete_id TEXT NOT NULL REFERENCES athlete_sheets(id) ON DELETE CASCADE, "
    "assessment_id TEXT NOT NULL, "
    "score INTEGER NOT NULL, "
    "priority TEXT NOT NULL, "
    "notes TEXT NOT NULL, "
    "PRIMARY KEY (athlete_id, assessment_id))",

    "CREATE TABLE settings ("
    "setting_key TEXT PRIMARY KEY, "
    "value TEXT NOT NULL)",

    "CREATE INDEX athlete_sheets_updated ON athlete_sheets(updated_at DESC)",
};

const char *const upgradeStatements[] = {
    "ALTER TABLE athlete_sheets ADD COLUMN author_first_name TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE athlete_sheets ADD COLUMN author_last_name TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE athlete_sheets ADD COLUMN is_imported INTEGER NOT NULL DEFAULT 0",
};

} // namespace

AppDatabase &AppDatabase::instance()
{
    static AppDatabase database;
    return database;
}

AppDatabase::AppDatabase() : m_factory(createDatabaseFactory()) { }

AppDatabase::~AppDatabase() = default;

SQLite::Database &AppDatabase::connection()
{
    if (m_connection)
        return *m_connection;
    const QString path = m_fileOverride ? *m_fileOverride : resolveDatabasePath(m_factory);
    m_connection = open(path);
    m_path = path;
    return *m_connection;
}

QString AppDatabase::path() const
{
    return m_path;
}

SQLite::Database &AppDatabase::reader(qsizetype index)
{
    Q_ASSERT(m_connection && index >= 0);
    if (qsizetype(m_readers.size()) <= index)
        m_readers.resize(size_t(index) + 1);
    auto &reader = m_readers[size_t(index)];
    if (!reader) {
        reader = withDatabaseContext(u"Impossibile aprire il database %1"_s.arg(m_path), [&] {
            auto db = std::make_unique<SQLite::Database>(
                QFile::encodeName(m_path).toStdString(), SQLite::OPEN_READONLY | connectionFlags, busyTimeoutMs);
            db->exec(mmapPragma);
            return db;
        });
    }
    return *reader;
}

void AppDatabase::setFactory(DatabaseFactory factory)
{
    m_factory = std::move(factory);
    close();
}

void AppDatabase::useFile(std::optional<QString> path)
{
    m_fileOverride = std::move(path);
    close();
}

void AppDatabase::close()
{
    m_readers.clear();
    m_connection.reset();
    m_path.clear();
}

std::unique_ptr<SQLite::Database> AppDatabase::open(const QString &path)
{
    const QString context = u"Impossibile aprire il database %1"_s.arg(path);
    return withDatabaseContext(context, [&] {
        auto db = std::make_unique<SQLite::Database>(QFile::encodeName(path).toStdString(),
            SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | connectionFlags, busyTimeoutMs);
        // SQLite quietly falls back to reading only when the file is write-protected;
        // every save would then fail later, so say it now.
        if (sqlite3_db_readonly(db->getHandle(), "main") == 1)
            throw DatabaseError(context + u": il file è di sola lettura"_s);
        db->exec("PRAGMA foreign_keys = ON");
        db->exec(mmapPragma);
        // With a write-ahead log a save costs no disk flush of its own, only the periodic
        // checkpoint does; a crash still never leaves a half-written sheet.
        db->exec("PRAGMA journal_mode = WAL");
        db->exec("PRAGMA synchronous = NORMAL");

        SQLite::Transaction transaction(*db, SQLite::TransactionBehavior::EXCLUSIVE);
        const int version = db->execAndGet("PRAGMA user_version").getInt();
        if (version == 0)
            createSchema(*db);
        else if (version < schemaVersion)
            upgradeSchema(*db, version, schemaVersion);
        if (version != schemaVersion)
            db->exec("PRAGMA user_version = " + std::to_string(schemaVersion));
        transaction.commit();
        return db;
    });
}

void AppDatabase::createSchema(SQLite::Database &db)
{
    for (const char *statement : createStatements)
        db.exec(statement);
}

void AppDatabase::upgradeSchema(SQLite::Database &db, int oldVersion, int newVersion)
{
    Q_UNUSED(newVersion);
    if (oldVersion >= 2)
        return;
    for (const char *statement : upgradeStatements)
        db.exec(statement);
}

} // namespace velmora
