/*
 * Creates folders and files and narrows their permissions to their owner, using plain POSIX calls.
 * makeFolder and narrowFolder both end in narrow, which changes only what the current user owns.
 */
#include "platform/private_files.h"

#include "models/error.h"
#include "platform/file_access.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::privateFiles {

using namespace Qt::StringLiterals;

void makeFolder(const QString &path)
{
    std::error_code error;
    // A folder that already exists is no error here, so it is narrowed below all the same.
    std::filesystem::create_directories(QFile::encodeName(path).toStdString(), error);
    if (error) {
        const QFileInfo existing(path);
        // A file in the way gets its own cause instead of the raw error's.
        const QString cause = existing.exists() && !existing.isDir() ? u"esiste già un file con quel nome"_s
                                                                     : fileErrorCause(error.value());
        throw Error(u"impossibile creare la cartella %1: %2"_s.arg(QDir::toNativeSeparators(path), cause));
    }
    narrow(path);
}

void narrow(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info { };
    // Not through a link: what it points to may be anyone's.
    if (::lstat(name.constData(), &info) != 0 || info.st_uid != ::geteuid())
        return;
    // Other kinds keep their current bits, so the comparison below finds nothing to change. A
    // failed chmod is ignored.
    const mode_t wanted = S_ISDIR(info.st_mode) ? folderMode : S_ISREG(info.st_mode) ? fileMode : info.st_mode & 07777;
    if ((info.st_mode & 07777) != wanted)
        ::chmod(name.constData(), wanted);
}

void narrowFolder(const QString &path, bool itself)
{
    if (itself)
        narrow(path);
    const QDir dir(path);
    // Symlinks and subfolders are left out; hidden files are included.
    for (const QString &entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks))
        narrow(dir.filePath(entry));
}

void createIfMissing(const QString &path)
{
    // O_EXCL fails when anything, a link included, is already there. The umask can only narrow the
    // mode further.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, fileMode);
    if (fd >= 0)
        ::close(fd);
}

} // namespace velmora::privateFiles
