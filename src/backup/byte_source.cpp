/*
 * Provides byte sources that are read by position. FileSource opens a path once, refuses anything
 * but a regular file, and reads with pread at explicit offsets, so its reads share no file
 * position. MemorySource copies out of an array it holds, after a bounds check. Both report
 * failures as Error with an Italian message that names the path or the cause.
 */
#include "backup/byte_source.h"

#include "models/error.h"
#include "platform/file_access.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::backup {

using namespace Qt::StringLiterals;

namespace {

Error readFailure(const QString &path, const QString &cause)
{
    return Error(u"Impossibile leggere il file %1: %2"_s.arg(QDir::toNativeSeparators(path), cause));
}

} // namespace

ByteSource::~ByteSource() = default;

FileSource::FileSource(const QString &path) : m_path(path)
{
    // Not blocking: opening a pipe would otherwise wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // errno from the failed open is turned into the message's cause.
    if (fd < 0)
        throw readFailure(path, fileErrorCause(errno));
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const QString cause = S_ISREG(info.st_mode) ? fileErrorCause(errno) : fileKindCause(info.st_mode);
        ::close(fd);
        throw readFailure(path, cause);
    }
    m_fd = fd;
    // The size is taken once, at open. A file that shrinks afterwards is found by read, when pread
    // returns 0.
    m_size = info.st_size;
}

FileSource::~FileSource()
{
    ::close(m_fd);
}

void FileSource::read(qint64 offset, char *out, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        // pread may deliver fewer bytes than asked for, so the loop continues from where it
        // stopped. A call interrupted by a signal (EINTR) is retried.
        const ssize_t n = ::pread(m_fd, out + done, std::size_t(size - done), offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw readFailure(m_path, fileErrorCause(errno));
        // Zero bytes before `size` were read means the file ended early.
        if (n == 0)
            throw readFailure(m_path, u"il file si è accorciato mentre veniva letto"_s);
        done += n;
    }
}

void MemorySource::read(qint64 offset, char *out, qint64 size)
{
    // Negative arguments and a range past the end are refused before memcpy touches memory.
    if (offset < 0 || size < 0 || offset + size > m_bytes.size())
        throw Error(u"Impossibile leggere il backup: fuori dai suoi limiti"_s);
    std::memcpy(out, m_bytes.constData() + offset, std::size_t(size));
}

} // namespace velmora::backup
