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

// A PNG of `size` white pixels of one bit each: a picture of a billion pixels in a few hundred
// kilobytes, as a decompression bomb is, made in a moment.
inline QByteArray decompressionBomb(QSize size)
{
    const auto crc = [](const QByteArray &bytes) {
        quint32 c = 0xFFFFFFFFu;
        for (const char byte : bytes) {
            c ^= quint8(byte);
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        return c ^ 0xFFFFFFFFu;
    };
    const auto bigEndian = [](quint32 value) {
        QByteArray bytes(4, '\0');
        for (int i = 0; i < 4; ++i)
            bytes[i] = char((value >> (24 - 8 * i)) & 0xFF);
        return bytes;
    };
    const auto chunk = [&](const QByteArray &kind, const QByteArray &data) {
        return bigEndian(quint32(data.size())) + kind + data + bigEndian(crc(kind + data));
    };
    const qsizetype rowBytes = 1 + (size.width() + 7) / 8;
    QByteArray row(rowBytes, char(0xFF));
    row[0] = 0; // no filter
    QByteArray pixels;
    pixels.reserve(rowBytes * size.height());
    for (int y = 0; y < size.height(); ++y)
        pixels += row;
    // qCompress puts the length before the zlib stream that IDAT holds.
    const QByteArray stream = qCompress(pixels, 1).mid(4);
    QByteArray header = bigEndian(quint32(size.width())) + bigEndian(quint32(size.height()));
    header += QByteArray("\x01\x00\x00\x00\x00", 5); // 1 bit, grey, deflate, no filter, no interlace
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", stream)
        + chunk("IEND", QByteArray());
}

} // namespace velmora::testing
