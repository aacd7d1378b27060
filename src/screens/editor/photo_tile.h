#pragma once

#include "velmora_export.h"
#include <QAbstractButton>
#include <QByteArray>
#include <QImage>

#include <optional>

namespace velmora {

class BackgroundWork;
class BusyIndicator;
class Platform;
class SheetSession;

namespace photos {

// A photo up to this size is stored byte for byte as chosen.
constexpr qsizetype maxStoredBytes = 4 * 1024 * 1024;
constexpr int maxStoredSide = 4096;
// A larger one is stored scaled to this long side.
constexpr int scaledSide = 2048;

// What a chosen file becomes: the bytes to store and, when they are not the file's own, the
// message that says why; or only a message when the file cannot be used.
struct Choice {
    std::optional<QByteArray> bytes;
    QString message;
};
VELMORA_EXPORT Choice prepare(const QString &fileName, const QByteArray &fileBytes);

} // namespace photos

// The athlete's photo, 218 × 218: a click (or Space) chooses one in the open dialog; the
// round button at its corner ("Rimuovi foto") removes it. It shows the sheet's photo
// whenever that changes. Pictures are read off the window's thread, the tile busy meanwhile: a
// chosen file of any size never stops the window.
class VELMORA_EXPORT PhotoTile final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int side = 218;

    PhotoTile(SheetSession &session, Platform &platform, QWidget *parent = nullptr);
    ~PhotoTile() override;

    // Asks for a file and stores what it becomes; a message when it is changed or refused.
    void pickPhoto();
    void removePhoto();
    bool showsPhoto() const { return !m_image.isNull(); }
    // A chosen file or the sheet's photo is being read.
    bool isBusy() const { return m_reading || m_decoding > 0; }

    QSize sizeHint() const override { return QSize(side, side); }

Q_SIGNALS:
    void message(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

Q_SIGNALS:
    void busyChanged(bool busy);

private:
    void showPhoto();
    void showBusy();

    SheetSession &m_session;
    Platform &m_platform;
    QAbstractButton *m_remove;
    BusyIndicator *m_ring;
    BackgroundWork *m_work;
    QImage m_image;
    bool m_unreadable = false;
    // A chosen file being prepared.
    bool m_reading = false;
    // Decodings of the sheet's photo under way; only the latest is shown.
    int m_decoding = 0;
    int m_shown = 0;
};

} // namespace velmora
