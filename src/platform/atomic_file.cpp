#include "platform/atomic_file.h"

#include "models/error.h"
#include "platform/database_files.h"
#include "platform/file_access.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

// Loaded with the process: every temporary file of ours older than this was left by a process
// that ended before it could rename or remove it (killed, or the machine went down).
const QDateTime processStart = QDateTime::currentDateTimeUtc();

const QString temporaryPrefix = u".velmora-"_s;
const QString temporarySuffix = u".tmp"_s;

QString temporaryName()
{
    return temporaryPrefix + QString::number(QRandomGenerator::global()->generate64(), 16) + temporarySuffix;
}

// Leftovers can be tens of megabytes each (a whole backup) and hidden, so nobody would ever
// find them. Removes only files of exactly our form, which this user owns, from before this
// process; each folder once per process.
void removeStaleTemporaries(const QString &folder)
{
    static QMutex mutex;
    static QSet<QString> cleaned;
    {
        const QMutexLocker lock(&mutex);
        if (cleaned.contains(folder))
            return;
        cleaned.insert(folder);
    }
    static const QRegularExpression ours(QRegularExpression::anchoredPattern(QRegularExpression::escape(temporaryPrefix)
        + u"[0-9a-f]{1,16}"_s + QRegularExpression::escape(temporarySuffix)));
    const QDir dir(folder);
    const QStringList candidates = dir.entryList(
        { temporaryPrefix + u'*' + temporarySuffix }, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString &name : candidates) {
        if (!ours.match(name).hasMatch())
            continue;
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        struct stat info { };
        if (::lstat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
            continue;
        if (QFileInfo(dir.filePath(name)).lastModified() < processStart)
            ::unlink(path.constData());
    }
}

// A file of our own beside the target, created exclusively so that nothing else is reused.
int createTemporaryBeside(const QByteArray &folder, QByteArray &temporary, mode_t mode)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder + '/' + QFile::encodeName(temporaryName());
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

Error writeFailure(const QString &path, const QString &cause)
{
    return Error(u"Impossibile scrivere il file %1: %2"_s.arg(QDir::toNativeSeparators(path), cause));
}

// Throws when the file `target` resolves to may not be replaced; what it is, if it exists.
std::optional<struct stat> checkResolvedTarget(const QString &path, const QString &target)
{
    if (const auto cause = databaseInUseCause(target))
        throw writeFailure(path, *cause);
    struct stat existing { };
    if (::stat(QFile::encodeName(target).constData(), &existing) != 0)
        return std::nullopt;
    if (!S_ISREG(existing.st_mode))
        throw writeFailure(path, fileKindCause(existing.st_mode));
    return existing;
}

} // namespace

void removeLeftoverTemporaries(const QString &folder)
{
    removeStaleTemporaries(folder);
}

void checkWriteTarget(const QString &path)
{
    checkResolvedTarget(path, resolvedFilePath(path));
}

AtomicFile::AtomicFile(const QString &path, Access access) : m_path(path)
{
    const auto failure = [&](const QString &cause) {
        return writeFailure(path, cause);
    };
    // What is checked is what gets replaced: the file at the end of any links.
    m_target = resolvedFilePath(path);
    const std::optional<struct stat> existing = checkResolvedTarget(path, m_target);

    const QString folder = QFileInfo(m_target).absolutePath();
    const QByteArray folderName = QFile::encodeName(folder);
    struct stat folderInfo { };
    if (::stat(folderName.constData(), &folderInfo) != 0) {
        throw failure(errno == ENOENT ? u"la cartella %1 non esiste"_s.arg(QDir::toNativeSeparators(folder))
                                      : fileErrorCause(errno));
    }
    if (!S_ISDIR(folderInfo.st_mode))
        throw failure(fileErrorCause(ENOTDIR));
    // Said before the file is written rather than by the final rename.
    const long nameMax = ::pathconf(folderName.constData(), _PC_NAME_MAX);
    if (nameMax > 0 && QFile::encodeName(QFileInfo(m_target).fileName()).size() > nameMax)
        throw failure(fileErrorCause(ENAMETOOLONG));

    removeStaleTemporaries(folder);
    QByteArray temporary;
    m_fd = createTemporaryBeside(folderName, temporary, access == Access::OwnerOnly ? 0600 : 0666);
    if (m_fd < 0)
        throw failure(fileErrorCause(errno));
    m_temporary = QFile::decodeName(temporary);
    // A replaced file keeps who may read it, unless it is its owner's alone now.
    const bool ownerOnly = access == Access::OwnerOnly;
    if ((ownerOnly || existing) && ::fchmod(m_fd, ownerOnly ? 0600 : existing->st_mode & 07777) != 0)
        fail(errno);
}

AtomicFile::~AtomicFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_committed)
        ::unlink(QFile::encodeName(m_temporary).constData());
}

void AtomicFile::fail(int error)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    ::unlink(QFile::encodeName(m_temporary).constData());
    m_committed = true; // nothing left to remove
    throw writeFailure(m_path, fileErrorCause(error));
}

void AtomicFile::write(QByteArrayView bytes)
{
    Q_ASSERT(m_fd >= 0);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(errno);
        done += n;
    }
}

void AtomicFile::close()
{
    if (m_fd < 0)
        return;
    if (::fsync(m_fd) != 0)
        fail(errno);
    const int closed = ::close(m_fd);
    m_fd = -1;
    if (closed != 0)
        fail(errno);
}

void AtomicFile::commit()
{
    close();
    if (::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_target).constData()) != 0)
        fail(errno);
    m_committed = true;
}

void writeFileAtomically(const QString &path, const QByteArray &bytes, AtomicFile::Access access)
{
    AtomicFile file(path, access);
    file.write(bytes);
    file.commit();
}

} // namespace velmora
