#include "database/database_lock.h"

namespace velmora {

using namespace Qt::StringLiterals;

DatabaseLock::DatabaseLock(const QString &databasePath) : m_file(lockPathFor(databasePath))
{
    // The window holds the lock for hours: only a dead holder makes it stale, never its age.
    m_file.setStaleLockTime(0);
}

bool DatabaseLock::tryLock()
{
    if (m_file.tryLock(0))
        return true;
    return m_file.error() != QLockFile::LockFailedError;
}

QString DatabaseLock::lockPathFor(const QString &databasePath)
{
    return databasePath + u".lock"_s;
}

QString DatabaseLock::heldByWindowMessage()
{
    return u"Il database è aperto in Velmora: chiudi l’applicazione e riprova"_s;
}

} // namespace velmora
