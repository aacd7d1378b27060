/*
 * Serves square thumbnails keyed by sheet id plus version, decoding the photo bytes on
 * BackgroundWork's threads and emitting ready() when one arrives. A lookup tries the cost-bounded
 * cache, then the failed and pending sets, so a key is decoded at most once until clear(). The
 * photo source runs on the caller's thread, and only the bytes go to the worker. decoded() runs
 * back on this object's thread and moves each key out of pending, into the cache or into failed.
 */
#include "screens/home/thumbnail_cache.h"

#include "images/image_reader.h"
#include "services/background_work.h"

namespace velmora {

ThumbnailCache::ThumbnailCache(PhotoSource source, int side, QObject *parent) :
    QObject(parent),
    m_source(std::move(source)),
    m_side(side),
    // One core stays with the window.
    m_work(new BackgroundWork(this, QThread::idealThreadCount() - 1))
{
    // Enough for several screens of cards, well below what one full photo takes.
    m_images.setMaxCost(16 * 1024 * 1024);
}

ThumbnailCache::~ThumbnailCache()
{
    // Cards that are gone need no pictures.
    m_work->dropQueued();
}

QImage ThumbnailCache::thumbnail(const QString &sheetId, const QString &version)
{
    // The version is part of the key, so a changed photo misses and decodes again; entries for
    // older versions are left for the cache's cost limit to evict.
    const QString key = sheetId + u'@' + version;
    if (const QImage *image = m_images.object(key))
        return *image;
    if (m_failed.contains(key) || m_pending.contains(key))
        return {};
    const std::optional<QByteArray> bytes = m_source(sheetId);
    if (!bytes) {
        m_failed.insert(key);
        return {};
    }
    m_pending.insert(key);
    // The job captures copies of the bytes and the side, so the worker reads no member of this
    // object.
    m_work->run<QImage>([bytes = *bytes, side = m_side] { return images::coverSquare(bytes, side); },
        [this, key, sheetId](const QImage &image) { decoded(key, sheetId, image); },
        [this, key, sheetId](const QString &) { decoded(key, sheetId, QImage()); });
    return {};
}

void ThumbnailCache::decoded(const QString &key, const QString &sheetId, const QImage &image)
{
    // clear() empties m_pending, so a result of a decode started before it is dropped here.
    if (!m_pending.remove(key))
        return; // cleared meanwhile
    if (image.isNull()) {
        m_failed.insert(key);
        return;
    }
    // The cost is the image's byte size, so the 16 MiB limit counts pixel memory.
    m_images.insert(key, new QImage(image), int(image.sizeInBytes()));
    Q_EMIT ready(sheetId);
}

void ThumbnailCache::clear()
{
    m_images.clear();
    m_failed.clear();
    m_pending.clear();
}

void ThumbnailCache::waitForDecoding()
{
    m_work->waitForAll();
}

} // namespace velmora
