#pragma once

#include "velmora_export.h"

#include <QByteArray>
#include <QString>

namespace velmora {

// Writes `bytes` to a temporary file beside `path` and renames it into place, so an
// interrupted or failed write never destroys the file that was there. Links are followed:
// the file at their end is replaced, and keeps its permissions. Refuses the database in use
// and its companions, a folder and anything else that is not a regular file.
// Throws Error "Impossibile scrivere il file <path>: <causa>", the cause in Italian.
VELMORA_EXPORT void writeFileAtomically(const QString &path, const QByteArray &bytes);

// The checks of writeFileAtomically that need no writing: throws the same Error when `path`
// is the database in use or one of its companions, a folder or not a regular file.
VELMORA_EXPORT void checkWriteTarget(const QString &path);

} // namespace velmora
