#pragma once

#include "velmora_export.h"

#include <QByteArray>

namespace velmora {

// A copy of the database passes through buffers of hundreds of megabytes that are written
// once. Touched page by page, the memory costs more to map than the work done in it, so these
// ask the system for large pages where it offers them; elsewhere they are ordinary buffers.

// `size` bytes, none written yet.
VELMORA_EXPORT QByteArray uninitializedLargeBuffer(qsizetype size);

// Room for `capacity` bytes in the empty `bytes`.
VELMORA_EXPORT void reserveLarge(QByteArray &bytes, qsizetype capacity);

} // namespace velmora
