#include "database/app_database.h"

#include "database/database_error.h"
#include "database/schema.h"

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

void AppDatabase::releaseMappedPages()
{
    if (!m_connection)
        return;
    try {
        m_connection->exec("PRAGMA mmap_size = 0");
        m_connection->exec(mmapPragma);
    } catch (const std::exception &) {
        // Memory is only released later, by the system.
    }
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
        else if (version < schema::version)
            upgradeSchema(*db, version, schema::version);
        if (version != schema::version)
            db->exec("PRAGMA user_version = " + std::to_string(schema::version));
        transaction.commit();
        return db;
    });
}

void AppDatabase::createSchema(SQLite::Database &db)
{
    for (const auto &statement : schema::createStatements())
        db.exec(statement);
}

void AppDatabase::upgradeSchema(SQLite::Database &db, int oldVersion, int newVersion)
{
    Q_UNUSED(newVersion);
    if (oldVersion >= 2)
        return;
    for (const auto &statement : schema::upgradeFromVersion1Statements())
        db.exec(statement);
}

} // namespace velmora
