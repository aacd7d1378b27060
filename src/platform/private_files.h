#pragma once

#include "velmora_export.h"

#include <QString>

// What Velmora writes about athletes (the database and its companions, the lock, the backups,
// their index) is readable by its owner only, whatever the umask: a home others may traverse
// must not give them the athletes. PDF reports are not among them: they are meant to be shared.
namespace velmora::privateFiles {

inline constexpr unsigned fileMode = 0600;
inline constexpr unsigned folderMode = 0700;

// Makes the folder `path`, its parents included, and narrows it (not its parents) to its owner.
// Throws Error "impossibile creare la cartella …: causa".
VELMORA_EXPORT void makeFolder(const QString &path);

// Narrows what exists at `path` and belongs to this user: a file to 0600, a folder to 0700.
// Anything else, or a failure, is left as it is: it is no reason to stop.
VELMORA_EXPORT void narrow(const QString &path);

// Narrows the files directly in the folder `path`, and with `itself` the folder too.
VELMORA_EXPORT void narrowFolder(const QString &path, bool itself = true);

// Creates an empty file at `path`, readable by its owner only, unless something is there already.
VELMORA_EXPORT void createIfMissing(const QString &path);

} // namespace velmora::privateFiles
