#include "database/app_database.h"

#include "database/database_error.h"
#include "database/schema.h"
#include "platform/database_files.h"
#include "platform/file_access.h"
#include "platform/private_files.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QUrl>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <cerrno>

#include <unistd.h>

namespace velmora {

using namespace Qt::StringLiterals;

namespace detail {

// What failed, with and without the file's path.
struct OpeningContext {
    QString what;
    QString withoutPaths;

    DatabaseError failure(const QString &cause) const
    {
        return DatabaseError(what + u": "_s + cause, withoutPaths + u": "_s + cause);
    }
    [[noreturn]] void rethrow() const { rethrowWithContext(what, withoutPaths); }
};

// Waits for a program that holds the database until the deadline, or until told to give up.
struct OpeningWait {
    QDeadlineTimer deadline;
    const std::atomic<bool> *cancelled = nullptr;

    static int onBusy(void *self, int)
    {
        const auto *waiting = static_cast<const OpeningWait *>(self);
        if (waiting->deadline.hasExpired() || (waiting->cancelled && waiting->cancelled->load()))
            return 0;
        QThread::msleep(20);
        return 1;
    }
};

} // namespace detail

namespace {

using Context = detail::OpeningContext;
using Waiting = detail::OpeningWait;

constexpr int busyTimeoutMs = 2000;
constexpr int workerBusyTimeoutMs = 10000;
// Each connection is used by one thread only, so SQLite's per-call locking is waste.
const int connectionFlags = SQLite::OPEN_NOMUTEX;
// Reading through a memory map saves a copy of every page on large loads.
const char *const mmapPragma = "PRAGMA mmap_size = 1073741824";

std::string nativePath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

// What makes `path` unusable as a database before SQLite gets to say it less clearly.
std::optional<QString> fileProblem(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return u"è una cartella"_s;
    if (info.exists() && !info.isFile())
        return u"non è un file normale"_s;
    if (!info.exists() && !QFileInfo(info.absolutePath()).isDir())
        return u"la cartella %1 non esiste"_s.arg(QDir::toNativeSeparators(info.absolutePath()));
    if (info.exists() && ::access(QFile::encodeName(path).constData(), R_OK) != 0)
        return fileErrorCause(errno);
    return std::nullopt;
}

Context openingContext(const QString &path)
{
    return { u"Impossibile aprire il database %1"_s.arg(QDir::toNativeSeparators(path)),
        u"Impossibile aprire il database"_s };
}

// Why the database cannot be written: the file itself, or its folder, where SQLite keeps the
// write-ahead log beside it. Nothing when both can be.
std::optional<QString> writeProblem(const QString &path)
{
    const auto cause = [](const QString &where) {
        return errno == EROFS ? u"il database è di sola lettura: si trova su un disco di sola lettura"_s
                              : u"il database è di sola lettura: %1 non consente di scrivere"_s.arg(where);
    };
    if (QFileInfo::exists(path) && ::access(QFile::encodeName(path).constData(), W_OK) != 0)
        return cause(u"il file"_s);
    if (::access(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), W_OK) != 0)
        return cause(u"la sua cartella"_s);
    return std::nullopt;
}

// The schema version of `db`; throws when a later release wrote it, whose tables this one
// can neither keep intact nor read with certainty.
int refuseNewerVersion(SQLite::Database &db, const Context &context)
{
    const int version = db.execAndGet("PRAGMA user_version").getInt();
    if (version > schema::version)
        throw context.failure(u"Il database è stato creato da una versione più recente di Velmora. Per aprirlo "
                              u"installa la versione di Velmora che l’ha creato, o una più recente."_s);
    return version;
}

// The database and its companions, narrowed to their owner: what an earlier version made as the
// umask said. Its folder is the one the application made (database location) or the coach's own.
void narrowDatabaseFiles(const QString &path)
{
    privateFiles::narrow(path);
    for (const QString &suffix : databaseCompanionSuffixes())
        privateFiles::narrow(path + suffix);
}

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
    return open(std::chrono::milliseconds(busyTimeoutMs));
}

SQLite::Database &AppDatabase::open(std::chrono::milliseconds patience, const std::atomic<bool> *cancelled)
{
    if (m_connection)
        return *m_connection;
    QString path;
    try {
        path = location();
    } catch (const DatabaseError &) {
        throw;
    } catch (const std::exception &error) {
        throw DatabaseError(errorMessage(error));
    }
    m_connection = open(path, Waiting { QDeadlineTimer(patience), cancelled });
    m_path = path;
    protectDatabaseFile(path);
    return *m_connection;
}

QString AppDatabase::path()
{
    connection();
    return m_path;
}

QString AppDatabase::location() const
{
    if (m_connection)
        return m_path;
    return m_fileOverride ? *m_fileOverride
        : m_readingOnly   ? existingDatabasePath(m_factory)
                          : resolveDatabasePath(m_factory);
}

std::unique_ptr<SQLite::Database> AppDatabase::openWorkerConnection(const QString &path)
{
    try {
        // A worker may queue behind a save of the shared connection.
        auto db = std::make_unique<SQLite::Database>(
            nativePath(path), SQLite::OPEN_READWRITE | connectionFlags, workerBusyTimeoutMs);
        db->exec("PRAGMA foreign_keys = ON");
        // As the shared connection: a crash never tears a commit, the checkpoint makes it durable.
        db->exec("PRAGMA synchronous = NORMAL");
        return db;
    } catch (...) {
        openingContext(path).rethrow();
    }
}

std::unique_ptr<SQLite::Database> AppDatabase::openReadingConnection(const QString &path)
{
    // Read once from end to end, not mapped: every page read would stay resident until it closes.
    return openForReading(path, openingContext(path), workerBusyTimeoutMs, false);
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

void AppDatabase::setReadingOnly(bool readingOnly)
{
    m_readingOnly = readingOnly;
    close();
}

void AppDatabase::close()
{
    m_connection.reset();
    if (!m_path.isEmpty())
        releaseDatabaseFile(m_path);
    m_path.clear();
}

std::unique_ptr<SQLite::Database> AppDatabase::open(const QString &path, const Waiting &waiting)
{
    if (m_readingOnly && !QFileInfo::exists(path))
        throw DatabaseError(
            u"Il database %1 non esiste"_s.arg(QDir::toNativeSeparators(path)), u"Il database non esiste"_s);
    const Context context = openingContext(path);
    if (const auto problem = fileProblem(path))
        throw context.failure(*problem);
    try {
        return openForWriting(path, context, waiting);
    } catch (const DatabaseError &) {
        if (!m_readingOnly || !writeProblem(path))
            throw;
    }
    return openForReading(path, context, busyTimeoutMs, true);
}

std::unique_ptr<SQLite::Database> AppDatabase::openForWriting(
    const QString &path, const Context &context, const Waiting &waiting)
{
    try {
        const int create = m_readingOnly ? 0 : SQLite::OPEN_CREATE;
        // Made by us, not by SQLite as the umask says: its log and shared memory take its mode.
        if (create)
            privateFiles::createIfMissing(path);
        narrowDatabaseFiles(path);
        auto db = std::make_unique<SQLite::Database>(
            nativePath(path), SQLite::OPEN_READWRITE | create | connectionFlags, busyTimeoutMs);
        // Until the schema is ready, another program that holds the file is waited for as
        // long as the caller can wait, and no longer than it wants.
        sqlite3_busy_handler(db->getHandle(), &detail::OpeningWait::onBusy, const_cast<Waiting *>(&waiting));
        // SQLite quietly falls back to reading only when the file is write-protected;
        // every save would then fail later, so say it now.
        if (sqlite3_db_readonly(db->getHandle(), "main") == 1)
            throw context.failure(writeProblem(path).value_or(sqliteFailureCause(SQLITE_READONLY)));
        // Before anything that writes: switching the journal mode alone rewrites the header.
        refuseNewerVersion(*db, context);
        db->exec("PRAGMA foreign_keys = ON");
        db->exec(mmapPragma);
        // With a write-ahead log a save costs no disk flush of its own, only the periodic
        // checkpoint does; a crash still never leaves a half-written sheet.
        db->exec("PRAGMA journal_mode = WAL");
        db->exec("PRAGMA synchronous = NORMAL");

        SQLite::Transaction transaction(*db, SQLite::TransactionBehavior::EXCLUSIVE);
        const int version = refuseNewerVersion(*db, context);
        if (version == 0)
            createSchema(*db);
        else if (version < schema::version)
            upgradeSchema(*db, version);
        if (version != schema::version)
            db->exec("PRAGMA user_version = " + std::to_string(schema::version));
        transaction.commit();
        db->setBusyTimeout(busyTimeoutMs);
        return db;
    } catch (const SQLite::Exception &) {
        // A folder that takes no write-ahead log fails as "cannot open"; name the real cause.
        if (const auto problem = writeProblem(path))
            throw context.failure(*problem);
        context.rethrow();
    }
}

std::unique_ptr<SQLite::Database> AppDatabase::openForReading(
    const QString &path, const Context &context, int busyTimeout, bool mapped)
{
    return withDatabaseContext(context.what, [&] {
        auto db = std::make_unique<SQLite::Database>(
            nativePath(path), SQLite::OPEN_READONLY | connectionFlags, busyTimeout);
        int version = 0;
        try {
            version = refuseNewerVersion(*db, context);
        } catch (const SQLite::Exception &e) {
            // A database in write-ahead-log mode cannot be read where its shared-memory file
            // cannot be made unless it is declared unchangeable, which skips the log: only
            // right when the log holds nothing. Read-only media say "cannot open", a folder
            // the user may not write says "read-only".
            const int code = e.getErrorCode() & 0xff;
            if (code != SQLITE_CANTOPEN && code != SQLITE_READONLY)
                throw;
            if (QFileInfo(path + u"-wal"_s).size() > 0)
                throw context.failure(
                    u"il database è di sola lettura e le sue ultime modifiche, nel file -wal, non si possono "
                    "leggere senza scrivere"_s);
            const QByteArray uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded() + "?immutable=1";
            db = std::make_unique<SQLite::Database>(
                uri.toStdString(), SQLite::OPEN_READONLY | SQLite::OPEN_URI | connectionFlags, busyTimeout);
            version = refuseNewerVersion(*db, context);
        }
        if (version == 0)
            throw context.failure(u"il database è di sola lettura e non è un database di Velmora"_s);
        if (version < schema::version)
            throw context.failure(
                u"il database è di una versione precedente e, essendo di sola lettura, non si può aggiornare"_s);
        db->exec("PRAGMA foreign_keys = ON");
        if (mapped)
            db->exec(mmapPragma);
        return db;
    });
}

void AppDatabase::createSchema(SQLite::Database &db)
{
    for (const auto &statement : schema::createStatements())
        db.exec(statement);
}

void AppDatabase::upgradeSchema(SQLite::Database &db, int oldVersion)
{
    if (oldVersion >= 2)
        return;
    for (const auto &statement : schema::upgradeFromVersion1Statements())
        db.exec(statement);
}

} // namespace velmora
