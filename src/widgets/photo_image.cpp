/*
 * Decodes photo bytes into a centred square crop of a given side, and lists the file extensions
 * offered for pictures.
 */
#include "widgets/photo_image.h"

#include <QBuffer>
#include <QImageReader>

namespace velmora {

QImage coverSquare(const QByteArray &bytes, int side)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && !size.isEmpty()) {
        // The square covered, the turn of the photo makes no difference to the scale.
        const QSize covering = size.scaled(side, side, Qt::KeepAspectRatioByExpanding);
        // Decoding is scaled down only when that shrinks the image. For example, 4000×3000 at side
        // 200 gives a covering size of 266×200.
        if (covering.width() < size.width())
            reader.setScaledSize(covering);
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    image = image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // After scaling to cover, the excess is cut evenly: (266 − 200) / 2 = 33 pixels from each
    // side.
    return image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
}

QStringList imageFileExtensions()
{
    return { QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("jpeg"), QStringLiteral("jpg"),
        QStringLiteral("png"), QStringLiteral("webp") };
}

} // namespace velmora
