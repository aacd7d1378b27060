#pragma once

#include "velmora_export.h"

#include <QByteArray>
#include <QImage>
#include <QStringList>

namespace velmora {

// An athlete's photo scaled to cover a square of `side` and cropped to it, centred; phone
// photos turned upright by their EXIF orientation. Large photos decode at a fraction of
// their size where the format allows it. A null image when the bytes are no picture. Safe
// on any thread.
VELMORA_EXPORT QImage coverSquare(const QByteArray &bytes, int side);

// The picture files the open dialogs offer for photos and logos.
VELMORA_EXPORT QStringList imageFileExtensions();

} // namespace velmora
