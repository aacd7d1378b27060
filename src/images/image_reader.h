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

// A chosen picture as it is kept: the file's own bytes when they are within `maxBytes` and
// `maxSide`, else a copy whose longer side is at most `scaledSide`, written upright (PNG where
// it has transparency or `opaqueFormat` asks for it, else JPEG). Decoding a large picture
// takes long: not on the window's thread.
struct VELMORA_EXPORT Kept {
    // Empty when the bytes are no readable picture or the copy could not be written.
    QByteArray bytes;
    // The picture's size, upright, as chosen and as kept.
    QSize chosen;
    QSize kept;
    // Whether `bytes` are the file's own.
    bool asChosen = false;
    // Why the copy could not be written; empty otherwise.
    QString failure;
    // A picture, but too large to decode at all (more memory than any picture may take).
    bool tooLarge = false;
};
VELMORA_EXPORT Kept keep(
    const QByteArray &bytes, qsizetype maxBytes, int maxSide, int scaledSide, const char *opaqueFormat = "jpeg");

// "3,4" megabytes, as the messages about a reduced picture say them.
VELMORA_EXPORT QString megabytes(qsizetype bytes);

// The picture files the open dialogs offer for photos and logos.
VELMORA_EXPORT QStringList fileExtensions();

} // namespace velmora::images
