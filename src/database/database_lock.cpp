#include "database/database_lock.h"

#include "platform/file_access.h"
#include "platform/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QSysInfo>

#include <cerrno>
#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

using namespace Qt::StringLiterals;

DatabaseLock::DatabaseLock(const QString &databasePath) :
    m_database(databaseFileFor(databasePath)), m_file(m_database + u".lock"_s)
{
    // The window holds the lock for hours: only a dead holder makes it stale, never its age.
    m_file.setStaleLockTime(0);
}

DatabaseLock::Result DatabaseLock::tryLock()
{
    // SQLite keeps a database's log and shared memory by its name: a file with two names
    // written through both is damaged, whatever the lock of either name says.
    struct stat info { };
    if (::stat(QFile::encodeName(m_database).constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink > 1) {
        m_cause = u"il file del database ha più di un nome sul disco (collegamenti fisici): scriverci da due nomi lo "
                  u"danneggerebbe"_s;
        return Result::Unavailable;
    }
    if (m_file.tryLock(0)) {
        privateFiles::narrow(m_file.fileName());
        return Result::Locked;
    }
    const QString lockPath = QDir::toNativeSeparators(m_file.fileName());
    if (QFileInfo(m_file.fileName()).isDir()) {
        m_cause = u"al posto del file di blocco %1 c’è una cartella"_s.arg(lockPath);
        return Result::Unavailable;
    }
    if (m_file.error() == QLockFile::LockFailedError) {
        // Left by a program that ended, yet it stays: another user's, which this one cannot take
        // over. Whether that user still writes cannot be told.
        qint64 pid = 0;
        QString host;
        QString application;
        if (m_file.getLockInfo(&pid, &host, &application) && host == QSysInfo::machineHostName() && pid > 0
            && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH) {
            m_cause = u"il file di blocco %1 è rimasto da un programma terminato e non si può togliere"_s.arg(lockPath);
            return Result::Unavailable;
        }
        return Result::Held;
    }
    const QString folder = QFileInfo(m_database).absolutePath();
    if (!QFileInfo(m_file.fileName()).exists() && ::access(QFile::encodeName(folder).constData(), W_OK) != 0)
        return Result::ReadOnly;
    switch (m_file.error()) {
    case QLockFile::PermissionError:
        m_cause = u"non si può creare il file di blocco %1: %2"_s.arg(lockPath, fileErrorCause(EACCES));
        break;
    default:
        m_cause = QFileInfo(m_file.fileName()).isDir()
            ? u"al posto del file di blocco %1 c’è una cartella"_s.arg(lockPath)
            : u"non si può creare né leggere il file di blocco %1"_s.arg(lockPath);
        break;
    }
    return Result::Unavailable;
}

QString DatabaseLock::databaseFileFor(const QString &databasePath)
{
    return resolvedFilePath(databasePath);
}

QString DatabaseLock::lockPathFor(const QString &databasePath)
{
    return databaseFileFor(databasePath) + u".lock"_s;
}

QString DatabaseLock::heldByWindowMessage()
{
    return u"Il database è aperto in Velmora: chiudi l’applicazione e riprova"_s;
}

QString DatabaseLock::unavailableMessage(const QString &cause)
{
    return u"Velmora non scrive nel database perché non può assicurarsi di essere l’unico a farlo: %1"_s.arg(cause);
}

} // namespace velmora
