#pragma once

#include "velmora_export.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace velmora {

// A file written in pieces under a temporary name beside its place, and put there whole by
// commit(): an interrupted or failed write never destroys the file that was there. The checks
// and the failures are those of writeFileAtomically. Without commit() the temporary file goes.
class VELMORA_EXPORT AtomicFile final {
public:
    // Who may read the file written: who could read the one it replaces (as a new file the umask
    // says), or its owner only (privateFiles), whatever it replaces.
    enum class Access { AsBefore, OwnerOnly };

    explicit AtomicFile(const QString &path, Access access = Access::AsBefore);
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    void write(QByteArrayView bytes);
    // Flushes the bytes to the disk and closes the file, which can then be read back.
    void close();
    const QString &temporaryPath() const { return m_temporary; }
    // Closes, then puts the file in its place.
    void commit();

private:
    [[noreturn]] void fail(int error);

    QString m_path;
    QString m_target;
    QString m_temporary;
    int m_fd = -1;
    bool m_committed = false;
};

// Writes `bytes` to a temporary file beside `path` and renames it into place, so an
// interrupted or failed write never destroys the file that was there. Links are followed:
// the file at their end is replaced, and keeps its permissions. Refuses the database in use
// and its companions, a folder and anything else that is not a regular file.
// Throws Error "Impossibile scrivere il file <path>: <causa>", the cause in Italian.
VELMORA_EXPORT void writeFileAtomically(
    const QString &path, const QByteArray &bytes, AtomicFile::Access access = AtomicFile::Access::AsBefore);

// Removes the temporary files of our own that writes into `folder` left when they were cut
// short (a kill, a power cut): those from before this process started.
VELMORA_EXPORT void removeLeftoverTemporaries(const QString &folder);

// The checks of writeFileAtomically that need no writing: throws the same Error when `path`
// is the database in use or one of its companions, a folder or not a regular file.
VELMORA_EXPORT void checkWriteTarget(const QString &path);

} // namespace velmora
