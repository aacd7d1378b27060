#pragma once

#include "velmora_export.h"

#include <QByteArray>
#include <QString>

namespace velmora {

// Writes `bytes` to a temporary file beside `path` and renames it into place, so an
// interrupted or failed write never destroys the file that was there.
// Throws Error with an Italian message naming the path on failure.
VELMORA_EXPORT void writeFileAtomically(const QString &path, const QByteArray &bytes);

} // namespace velmora
