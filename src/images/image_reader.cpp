#include "images/image_reader.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QLocale>

#include <functional>

namespace velmora::images {

namespace {

// A JPEG's picture ends with its end-of-image marker after the last scan: a file cut short
// (a copy that stopped, a download that broke) lacks it, and libjpeg would paint the missing
// part grey without a word. Scan data never holds these two markers.
bool isCutShortJpeg(const QByteArray &bytes)
{
    if (!bytes.startsWith("\xFF\xD8"))
        return false;
    const qsizetype lastScan = bytes.lastIndexOf("\xFF\xDA");
    return lastScan < 0 || bytes.indexOf("\xFF\xD9", lastScan) < 0;
}

// A reader that turns the picture upright; none for bytes that hold no whole picture.
class UprightReader {
public:
    explicit UprightReader(const QByteArray &bytes) : m_usable(!bytes.isEmpty() && !isCutShortJpeg(bytes))
    {
        m_buffer.setData(bytes);
        m_reader.setDevice(&m_buffer);
        m_reader.setAutoTransform(true);
    }
    QImageReader *get() { return m_usable ? &m_reader : nullptr; }

private:
    QBuffer m_buffer;
    QImageReader m_reader;
    bool m_usable;
};

// Reads at most `fit` scaled from the stored size (which is before the turn: a turn by a
// quarter swaps the sides, so the scale is the same).
QImage decode(const QByteArray &bytes, const std::function<QSize(QSize)> &fit)
{
    UprightReader source(bytes);
    QImageReader *reader = source.get();
    if (!reader)
        return {};
    const QSize stored = reader->size();
    if (stored.isValid() && !stored.isEmpty()) {
        const QSize wanted = fit(stored);
        // Scaled while decoding: a JPEG then decodes at a fraction of its size.
        if (wanted.isValid() && wanted.width() < stored.width())
            reader->setScaledSize(wanted);
    }
    return reader->read();
}

} // namespace

QImage read(const QByteArray &bytes, int maxSide)
{
    return decode(bytes, [maxSide](QSize stored) { return stored.scaled(maxSide, maxSide, Qt::KeepAspectRatio); });
}

QSize size(const QByteArray &bytes)
{
    UprightReader source(bytes);
    QImageReader *reader = source.get();
    QSize stored = reader ? reader->size() : QSize();
    if (stored.isValid() && (reader->transformation() & QImageIOHandler::TransformationRotate90))
        stored.transpose();
    return stored;
}

bool isReadable(const QByteArray &bytes, int maxSide)
{
    return !read(bytes, maxSide).isNull();
}

QImage coverSquare(const QByteArray &bytes, int side)
{
    QImage image
        = decode(bytes, [side](QSize stored) { return stored.scaled(side, side, Qt::KeepAspectRatioByExpanding); });
    if (image.isNull())
        return {};
    image = image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
}

Kept keep(const QByteArray &bytes, qsizetype maxBytes, int maxSide, int scaledSide, const char *opaqueFormat)
{
    Kept result;
    result.chosen = size(bytes);
    if (!result.chosen.isValid())
        return result;
    // Decoding refuses what would take more memory than the reader allows (a decompression bomb
    // among them): such a file is a picture all the same, only one that cannot be used.
    const auto refused = [&] {
        const qint64 pixels = qint64(result.chosen.width()) * result.chosen.height();
        result.tooLarge = pixels * 4 > qint64(QImageReader::allocationLimit()) * 1024 * 1024;
        return result;
    };
    if (bytes.size() <= maxBytes && std::max(result.chosen.width(), result.chosen.height()) <= maxSide) {
        if (isReadable(bytes)) {
            result.bytes = bytes;
            result.kept = result.chosen;
            result.asChosen = true;
        }
        return result;
    }
    // Decoded at the kept size: a picture of 100 million pixels needs no more memory than that.
    const QImage image = read(bytes, scaledSide);
    if (image.isNull())
        return refused();
    QBuffer out(&result.bytes);
    out.open(QIODevice::WriteOnly);
    // Written upright: the copy has no EXIF orientation of its own.
    QImageWriter writer(&out, image.hasAlphaChannel() ? "png" : opaqueFormat);
    writer.setQuality(90);
    if (!writer.write(image)) {
        result.bytes.clear();
        result.failure = writer.errorString();
        return result;
    }
    result.kept = image.size();
    return result;
}

QString megabytes(qsizetype bytes)
{
    return QLocale(QLocale::Italian).toString(double(bytes) / (1024 * 1024), 'f', 1);
}

QStringList fileExtensions()
{
    return { QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("jpeg"), QStringLiteral("jpg"),
        QStringLiteral("png"), QStringLiteral("webp") };
}

} // namespace velmora::images
