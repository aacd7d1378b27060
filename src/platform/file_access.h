#pragma once

#include "platform/platform.h"
#include "velmora_export.h"

#include <QString>

namespace velmora {

// The largest file the application reads whole (a logo, a photo; backups are read in pieces).
// Anything beyond this could not be decoded on an ordinary computer anyway.
inline constexpr qint64 maxReadableFileSize = qint64(4) << 30;

// Why a file operation failed, in Italian, from the system's error number: "il disco è pieno".
VELMORA_EXPORT QString fileErrorCause(int errorNumber);

// What a file of this kind (the type bits of a POSIX mode) is, when it is not a regular file:
// "è una cartella".
QString fileKindCause(quint32 mode);

// The file that a write to `path` replaces: symbolic links followed, also to a file that does
// not exist yet, and the folder made canonical. Absolute and clean.
VELMORA_EXPORT QString resolvedFilePath(const QString &path);

// Whether two paths name the same file, however they are spelt: through links, another
// spelling of the folder or a hard link. Two missing files are the same when they would be
// the same entry of the same folder.
VELMORA_EXPORT bool isSameFile(const QString &a, const QString &b);

// Reads the whole file at `path`. Refuses at once, without reading, a folder, a pipe, a device
// or anything else that is not a regular file, and a file larger than maxReadableFileSize.
// Throws Error "Impossibile leggere <what> <path>: <causa>", `what` being e.g. "il logo".
VELMORA_EXPORT OpenedFile readWholeFile(const QString &path, const QString &what = QStringLiteral("il file"));

} // namespace velmora
