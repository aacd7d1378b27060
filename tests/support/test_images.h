#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>

namespace velmora::testing {

// A picture of one colour.
inline QImage filledImage(QSize size, const QColor &colour, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(size, format);
    image.fill(colour);
    return image;
}

// `image` as a file of `format` ("png", "jpeg", "bmp"), with `transformation` recorded in it
// where the format can (the EXIF orientation of a phone photo).
inline QByteArray encodedImage(const QImage &image, const char *format,
    QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setTransformation(transformation);
    writer.write(image);
    return bytes;
}

} // namespace velmora::testing
