/*
 * Keeps a process-wide list of database paths under one mutex. protectDatabaseFile adds a path and
 * releaseDatabaseFile removes one. databaseInUseCause checks a path against each registered file
 * and its companions.
 */
#include "platform/database_files.h"

#include "platform/file_access.h"

#include <QMutex>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

// Reports are written from several threads at once.
QMutex &registryMutex()
{
    static QMutex mutex;
    return mutex;
}

QStringList &registry()
{
    // A list, not a set: a path registered twice needs two releases, since removeOne drops only
    // the first match.
    static QStringList paths;
    return paths;
}

} // namespace

const QStringList &databaseCompanionSuffixes()
{
    static const QStringList suffixes { u"-wal"_s, u"-shm"_s, u"-journal"_s };
    return suffixes;
}

void protectDatabaseFile(const QString &path)
{
    const QMutexLocker lock(&registryMutex());
    registry().append(path);
}

void releaseDatabaseFile(const QString &path)
{
    const QMutexLocker lock(&registryMutex());
    registry().removeOne(path);
}

std::optional<QString> databaseInUseCause(const QString &path)
{
    const QMutexLocker lock(&registryMutex());
    // The main file is checked before its companions, so a match on it gives the first message.
    for (const QString &database : std::as_const(registry())) {
        if (isSameFile(path, database))
            return u"è il database in uso"_s;
        for (const QString &suffix : databaseCompanionSuffixes()) {
            if (isSameFile(path, database + suffix))
                return u"è un file di lavoro del database in uso"_s;
        }
    }
    // With nothing registered, every path may be written.
    return std::nullopt;
}

} // namespace velmora
