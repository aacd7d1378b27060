/*
 * Answers three questions about files with POSIX calls: what file a path really names, whether two
 * paths name the same one, and what a whole regular file holds. resolvedFilePath follows links and
 * makes the folder canonical. locate stats that result and its folder, and isSameFile compares
 * what locate found for each path. readWholeFile opens first and checks afterwards, so its checks
 * and its reading concern one opened file, held by FileDescriptor until it returns or throws.
 * fileErrorCause and fileKindCause turn an errno or a mode into the Italian cause that ends each
 * message.
 */
#include "platform/file_access.h"

#include "models/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

// Where a file is, or would be: its folder's identity and its name, plus its own identity when
// it exists. A folder is one whatever the links that lead to it.
struct FileLocation {
    // False when the folder cannot be stat'ed, for example because it does not exist. Its identity
    // then stays zero, and isSameFile refuses to match a location whose folder was not found.
    bool folderFound = false;
    dev_t folderDevice = 0;
    ino_t folderInode = 0;
    QByteArray name;
    // Set only when the resolved path itself can be stat'ed; device and inode mean nothing
    // otherwise.
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
};

FileLocation locate(const QString &path)
{
    const QString resolved = resolvedFilePath(path);
    FileLocation location;
    struct stat info { };
    // stat follows links, so the folder's identity is the same whatever link or spelling reached
    // it.
    if (::stat(QFile::encodeName(QFileInfo(resolved).absolutePath()).constData(), &info) == 0) {
        location.folderFound = true;
        location.folderDevice = info.st_dev;
        location.folderInode = info.st_ino;
    }
    location.name = QFile::encodeName(QFileInfo(resolved).fileName());
    if (::stat(QFile::encodeName(resolved).constData(), &info) == 0) {
        location.exists = true;
        location.device = info.st_dev;
        location.inode = info.st_ino;
    }
    return location;
}

// Used only when a file is missing, to compare names that the file system has no inode for yet.
bool sameName(const QByteArray &a, const QByteArray &b)
{
#if defined(Q_OS_DARWIN)
    // The usual file systems there ignore case.
    return QString::fromUtf8(a).compare(QString::fromUtf8(b), Qt::CaseInsensitive) == 0;
#else
    return a == b;
#endif
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) { }
    // Closes once, on every way out of readWholeFile, throws included. Copying and moving are
    // disabled so that no second owner closes the same descriptor.
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Q_DISABLE_COPY_MOVE(FileDescriptor)
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

// A number not listed here still gives a cause that carries the number itself: 9999 gives "errore
// di sistema numero 9999".
QString fileErrorCause(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC:
        return u"il disco è pieno"_s;
#ifdef EDQUOT
    case EDQUOT:
        return u"lo spazio disponibile per l’utente è esaurito"_s;
#endif
    case EACCES:
    case EPERM:
        return u"permesso negato"_s;
    case EROFS:
        return u"il disco è di sola lettura"_s;
    case EISDIR:
        return u"è una cartella"_s;
    case ENOENT:
        return u"il file o la cartella non esiste"_s;
    case ENOTDIR:
        return u"una parte del percorso non è una cartella"_s;
    case ENAMETOOLONG:
        return u"il nome è troppo lungo"_s;
    case ELOOP:
        return u"troppi collegamenti simbolici in sequenza"_s;
    case EBUSY:
    case ETXTBSY:
    case EWOULDBLOCK:
        return u"il file è bloccato da un altro programma"_s;
    case EFBIG:
        return u"il file è troppo grande"_s;
    case EIO:
        return u"errore di lettura o scrittura sul dispositivo"_s;
    case ENOMEM:
        return u"memoria insufficiente"_s;
    case EMFILE:
    case ENFILE:
        return u"troppi file aperti"_s;
    case ENXIO:
    case ENODEV:
        return u"il dispositivo non è disponibile"_s;
    default:
        return u"errore di sistema numero %1"_s.arg(errorNumber);
    }
}

// The kinds are checked in this order; any other kind, such as a socket, gets the generic cause.
QString fileKindCause(quint32 mode)
{
    if (S_ISDIR(mode))
        return u"è una cartella"_s;
    if (S_ISFIFO(mode))
        return u"è una pipe, non un file"_s;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return u"è un dispositivo, non un file"_s;
    return u"non è un file normale"_s;
}

QString resolvedFilePath(const QString &path)
{
    // The path is made absolute first, so a relative path resolves against the process's current
    // folder now.
    QFileInfo info(QFileInfo(path).absoluteFilePath());
    // As many links as the system itself follows; a longer chain fails when it is used.
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    // canonicalFilePath is empty when the folder does not exist; the plain absolute folder is used
    // then, and cleanPath still removes . and .. parts. For /a/link pointing to /b/file.txt, with
    // /b a link to /c, the result is /c/file.txt.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return QDir::cleanPath((folder.isEmpty() ? info.absolutePath() : folder) + u'/' + info.fileName());
}

bool isSameFile(const QString &a, const QString &b)
{
    const FileLocation first = locate(a);
    const FileLocation second = locate(b);
    // Two existing files are compared by device and inode, so hard links count as one file.
    // Otherwise, including when only one of them exists, the folders' identities and the names
    // decide.
    if (first.exists && second.exists)
        return first.device == second.device && first.inode == second.inode;
    return first.folderFound && second.folderFound && first.folderDevice == second.folderDevice
        && first.folderInode == second.folderInode && sameName(first.name, second.name);
}

OpenedFile readWholeFile(const QString &path, const QString &what)
{
    const auto readFailure = [&](const QString &cause) {
        return u"Impossibile leggere %1 %2: %3"_s.arg(what, QDir::toNativeSeparators(path), cause);
    };
    // Not blocking: opening a pipe would otherwise wait for a writer.
    const FileDescriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        throw Error(readFailure(fileErrorCause(errno)));
    struct stat info { };
    // fstat works on the opened descriptor rather than the path, so the kind and size checked
    // belong to the file actually being read.
    if (::fstat(fd.get(), &info) != 0)
        throw Error(readFailure(fileErrorCause(errno)));
    if (!S_ISREG(info.st_mode))
        throw Error(readFailure(fileKindCause(info.st_mode)));
    // The limit is 4 << 30 bytes, so the message says 4 GB.
    if (info.st_size > maxReadableFileSize) {
        throw Error(readFailure(
            u"è troppo grande (oltre %1 GB) per essere un file dell’applicazione"_s.arg(maxReadableFileSize >> 30)));
    }
    // The buffer is sized from fstat. A file that grows meanwhile is read only up to this size,
    // and an empty file skips the loop and yields no bytes.
    QByteArray bytes(qsizetype(info.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + done, size_t(bytes.size() - done));
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw Error(readFailure(fileErrorCause(errno)));
        if (n == 0)
            break; // shrunk meanwhile
        done += n;
    }
    // Keeps only the bytes read when the loop stopped early.
    bytes.truncate(done);
    return OpenedFile { QFileInfo(path).fileName(), std::move(bytes) };
}

} // namespace velmora
