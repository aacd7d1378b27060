#pragma once

#include "velmora_export.h"

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>

#include <functional>
#include <optional>

namespace velmora {

class BackgroundWork;

// Small round-cropped pictures of sheets' photos for the cards, decoded only when a card
// first shows and kept for the next paints. Decoding runs on a worker thread; ready() says
// when a picture has arrived. A photo that does not decode stays without a picture.
class VELMORA_EXPORT ThumbnailCache final : public QObject {
    Q_OBJECT
public:
    using PhotoSource = std::function<std::optional<QByteArray>(const QString &sheetId)>;

    // `side` is the thumbnail's side in device pixels.
    ThumbnailCache(PhotoSource source, int side, QObject *parent = nullptr);
    ~ThumbnailCache() override;

    // The thumbnail of the photo of `sheetId` as it was at `version`; a null image while it
    // is being decoded (or when it cannot be).
    QImage thumbnail(const QString &sheetId, const QString &version);
    // Forgets everything, as after an import.
    void clear();
    // Waits for the decoding under way (tests, and a clean exit).
    void waitForDecoding();

Q_SIGNALS:
    void ready(const QString &sheetId);

private:
    void decoded(const QString &key, const QString &sheetId, const QImage &image);

    PhotoSource m_source;
    int m_side;
    QCache<QString, QImage> m_images;
    QSet<QString> m_failed;
    QSet<QString> m_pending;
    BackgroundWork *m_work;
};

} // namespace velmora
