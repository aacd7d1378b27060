#include "screens/home/thumbnail_cache.h"

#include "images/image_reader.h"

#include <QPointer>

namespace velmora {

ThumbnailCache::ThumbnailCache(PhotoSource source, int side, QObject *parent) :
    QObject(parent), m_source(std::move(source)), m_side(side)
{
    // Enough for several screens of cards, well below what one full photo takes.
    m_images.setMaxCost(16 * 1024 * 1024);
    m_pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
}

ThumbnailCache::~ThumbnailCache()
{
    m_pool.clear();
    m_pool.waitForDone();
}

QImage ThumbnailCache::thumbnail(const QString &sheetId, const QString &version)
{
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
    QPointer<ThumbnailCache> self(this);
    const int side = m_side;
    m_pool.start([self, key, sheetId, bytes = *bytes, side] {
        const QImage image = images::coverSquare(bytes, side);
        QMetaObject::invokeMethod(
            self.data(),
            [self, key, sheetId, image] {
                if (self)
                    self->decoded(key, sheetId, image);
            },
            Qt::QueuedConnection);
    });
    return {};
}

void ThumbnailCache::decoded(const QString &key, const QString &sheetId, const QImage &image)
{
    if (!m_pending.remove(key))
        return; // cleared meanwhile
    if (image.isNull()) {
        m_failed.insert(key);
        return;
    }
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
    m_pool.waitForDone();
}

} // namespace velmora
