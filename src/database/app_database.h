#pragma once

#include "database/database_location.h"
#include "velmora_export.h"

#include <QString>

#include <atomic>
#include <chrono>

#include <memory>
#include <optional>

namespace SQLite {
class Database;
}

namespace velmora {

namespace detail {
struct OpeningContext;
struct OpeningWait;
} // namespace detail

// Holds the one SQLite connection of the process. It is opened on first use (located,
// migrated, schema created or upgraded) and stays open; a failed opening caches nothing.
class VELMORA_EXPORT AppDatabase final {
public:
    static AppDatabase &instance();

    // The open connection; opens it on the first call. Throws DatabaseError.
    SQLite::Database &connection();
    // The same, waiting at most `patience` for another program that holds the database, or
    // until `cancelled` turns true. Safe on a worker thread while nothing else uses this
    // object; the connection is then the calling threads' one after the other, never at once.
    SQLite::Database &open(std::chrono::milliseconds patience, const std::atomic<bool> *cancelled = nullptr);

    // The file of the connection; opens it on the first call. Throws DatabaseError.
    QString path();
    // The file the connection opens, or has opened: located (and a legacy database copied
    // there) without opening it. Throws DatabaseError.
    QString location() const;

    // A connection of its own to the database file at `path()`, for work on another thread
    // (an import, an export) while the window goes on reading through the shared one.
    // Configured as the shared one is, with a longer wait for a lock. Throws DatabaseError.
    static std::unique_ptr<SQLite::Database> openWorkerConnection(const QString &path);
    // The same for work that only reads (an export, a copy): one that cannot be written, on
    // read-only media, will do. Throws DatabaseError.
    static std::unique_ptr<SQLite::Database> openReadingConnection(const QString &path);

    // Lists are read through a memory map, which leaves every page they touched resident.
    // This drops them; later reads map the file again as they go.
    void releaseMappedPages();

    // Where to look for the database: the platform's directories unless told otherwise.
    void setFactory(DatabaseFactory factory);
    // Work on this file instead of the located one (command line `--db`, tests). Closes an
    // open connection, so the next request opens the new file.
    void useFile(std::optional<QString> path);
    // For those who only read the database (the command line's list, export and report); off
    // by default. A database that cannot be written (read-only media, a file or folder without
    // write permission) is then opened for reading only instead of failing, and one that does
    // not exist is never created: the opening fails instead. Closes an open connection.
    void setReadingOnly(bool readingOnly);

    static void createSchema(SQLite::Database &db);
    // Brings a schema of `oldVersion` to the current one.
    static void upgradeSchema(SQLite::Database &db, int oldVersion);

private:
    AppDatabase();
    ~AppDatabase();
    Q_DISABLE_COPY_MOVE(AppDatabase)

    using Context = detail::OpeningContext;
    using Waiting = detail::OpeningWait;
    std::unique_ptr<SQLite::Database> open(const QString &path, const Waiting &waiting);
    std::unique_ptr<SQLite::Database> openForWriting(
        const QString &path, const Context &context, const Waiting &waiting);
    static std::unique_ptr<SQLite::Database> openForReading(
        const QString &path, const Context &context, int busyTimeout, bool mapped);
    void close();

    DatabaseFactory m_factory;
    std::optional<QString> m_fileOverride;
    std::unique_ptr<SQLite::Database> m_connection;
    QString m_path;
    bool m_readingOnly = false;
};

} // namespace velmora
