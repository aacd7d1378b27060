#pragma once

#include "velmora_export.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QStringList>

// Pictures the coach chooses (athletes' photos, the organization's logo), read the same way
// wherever they show: upright by their EXIF orientation, decoded at no more than the size they
// are shown at, so that a photo of any size a phone takes fits in memory, and refused when
// the file ends before its picture does. Safe on any thread.
namespace velmora::images {

// The picture, its longer side at most `maxSide` (never enlarged). A null image when the bytes
// are no picture, the picture is cut short, or it is too large to decode even scaled.
VELMORA_EXPORT QImage read(const QByteArray &bytes, int maxSide);

// The picture's size, upright; an invalid size when the bytes are no readable picture.
VELMORA_EXPORT QSize size(const QByteArray &bytes);

// Whether the bytes hold a complete picture that decodes (checked at `maxSide`).
VELMORA_EXPORT bool isReadable(const QByteArray &bytes, int maxSide = 256);

// The picture scaled to cover a square of `side` and cropped to it, centred. A null image
// when `read` gives none.
VELMORA_EXPORT QImage coverSquare(const QByteArray &bytes, int side);

// The picture files the open dialogs offer for photos and logos.
VELMORA_EXPORT QStringList fileExtensions();

} // namespace velmora::images
