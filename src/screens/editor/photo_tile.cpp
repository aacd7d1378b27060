/*
 * Implements the photo tile and the preparation of chosen files. pickPhoto opens a file through
 * Platform, runs photos::prepare on the tile's BackgroundWork, and stores any accepted bytes in
 * the SheetSession; the session's photoChanged then drives showPhoto, which decodes the stored
 * bytes into a square image on the worker. m_reading and m_decoding together make isBusy, and
 * showBusy turns their changes into the ring's visibility and busyChanged. Every callback holds a
 * QPointer and returns early when the tile is gone.
 */
#include "screens/editor/photo_tile.h"

#include "images/image_reader.h"
#include "models/error.h"
#include "platform/platform.h"
#include "services/background_work.h"
#include "services/sheet_session.h"
#include "widgets/busy_indicator.h"
#include "widgets/color_scheme.h"
#include "widgets/icons.h"

#include <QBuffer>
#include <QEvent>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace velmora {

using namespace Qt::StringLiterals;

namespace photos {

// Checks in order: a failure from images::keep, a picture too large to read, an empty result; then
// the bytes are kept either as chosen, with no message, or altered, with a message saying how.
Choice prepare(const QString &fileName, const QByteArray &fileBytes)
{
    const images::Kept kept = images::keep(fileBytes, maxStoredBytes, maxStoredSide, scaledSide);
    if (!kept.failure.isEmpty())
        return { std::nullopt, u"Impossibile ridurre la foto %1: %2"_s.arg(fileName, kept.failure) };
    if (kept.tooLarge)
        return { std::nullopt,
            u"La foto %1 è troppo grande per essere letta (%2 × %3 pixel)."_s.arg(fileName)
                .arg(kept.chosen.width())
                .arg(kept.chosen.height()) };
    if (kept.bytes.isEmpty())
        return { std::nullopt, u"Il file %1 non è un’immagine leggibile."_s.arg(fileName) };
    if (kept.asChosen)
        return { kept.bytes, {} };
    const QString before
        = u"La foto %1 era molto grande (%2 MB, %3 × %4 pixel)"_s.arg(fileName, images::megabytes(fileBytes.size()))
              .arg(kept.chosen.width())
              .arg(kept.chosen.height());
    // When the kept size equals the chosen size the picture was only recompressed; otherwise it
    // was scaled, and the message gives the new size.
    const QString after = kept.kept == kept.chosen
        ? u"ne è stata salvata una copia compressa (%1 MB)."_s.arg(images::megabytes(kept.bytes.size()))
        : u"è stata ridotta a %1 × %2 pixel."_s.arg(kept.kept.width()).arg(kept.kept.height());
    return { kept.bytes, before + u": "_s + after };
}

} // namespace photos

namespace {

constexpr int radius = 8;
// Diameter of the remove circle; the button is 4 larger so the shadow and focus ring fit inside
// it.
constexpr int removeSide = 30;

// The small raised round button at the tile's corner.
class RemoveButton final : public QAbstractButton {
public:
    explicit RemoveButton(QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(u"photo-remove"_s);
        setToolTip(u"Rimuovi foto"_s);
        setAccessibleName(u"Rimuovi foto"_s);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setFixedSize(removeSide + 4, removeSide + 4);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme &scheme = ColorScheme::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Inset 2 from the left and 1 from the top, leaving room below for the shadow drawn 1.5
        // lower.
        const QRectF circle(2, 1, removeSide, removeSide);
        QColor shadow = scheme.shadow;
        shadow.setAlphaF(0.25f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shadow);
        painter.drawEllipse(circle.translated(0, 1.5));
        painter.setBrush(scheme.surface);
        painter.drawEllipse(circle);
        // Hover tints the circle with the error colour, pressing tints it more strongly.
        if (underMouse() || isDown()) {
            QColor layer = scheme.error;
            layer.setAlphaF(isDown() ? 0.16f : 0.08f);
            painter.setBrush(layer);
            painter.drawEllipse(circle);
        }
        if (hasFocus()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(scheme.primary, 2));
            painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
        }
        icons::icon(u"delete"_s, icons::Tint::Error).paint(&painter, circle.toRect().adjusted(6, 6, -6, -6));
    }
};

} // namespace

PhotoTile::PhotoTile(SheetSession &session, Platform &platform, QWidget *parent) :
    QAbstractButton(parent),
    m_session(session),
    m_platform(platform),
    m_remove(new RemoveButton(this)),
    m_ring(new BusyIndicator(40, this)),
    m_work(new BackgroundWork(this, 1))
{
    m_ring->setObjectName(u"photo-busy"_s);
    m_ring->setAccessibleName(u"Lettura della foto"_s);
    // Starts hidden, matching the not-busy state showBusy compares against.
    m_ring->hide();
    setObjectName(u"photo-tile"_s);
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setToolTip(u"Scegli la foto dell’atleta"_s);
    setAccessibleName(u"Foto atleta"_s);
    connect(this, &QAbstractButton::clicked, this, &PhotoTile::pickPhoto);
    connect(m_remove, &QAbstractButton::clicked, this, &PhotoTile::removePhoto);
    connect(&session, &SheetSession::photoChanged, this, &PhotoTile::showPhoto);
    // Shows the sheet's current photo at once; the connection above handles every later change.
    showPhoto();
}

PhotoTile::~PhotoTile()
{
    // A picture still being decoded is let go rather than waited for.
    m_work->release();
}

void PhotoTile::pickPhoto()
{
    // One chosen file at a time: a click while one is being prepared is ignored.
    if (m_reading)
        return;
    std::optional<OpenedFile> file;
    try {
        file = m_platform.openFile(images::fileExtensions());
    } catch (const std::exception &error) {
        // A failing dialog becomes a message, and no reading starts.
        Q_EMIT message(describeFailure(u"Impossibile aprire la foto"_s, windowMessage(error)));
        return;
    }
    // A cancelled dialog or an empty file does nothing and says nothing.
    if (!file || file->bytes.isEmpty())
        return;
    m_reading = true;
    showBusy();
    // The callbacks may run after the tile is destroyed, since the destructor releases the work
    // rather than waiting.
    QPointer<PhotoTile> self(this);
    m_work->run<photos::Choice>([file = std::move(*file)] { return photos::prepare(file.name, file.bytes); },
        [self](const photos::Choice &choice) {
            if (!self)
                return;
            self->m_reading = false;
            self->showBusy();
            // Only accepted bytes are stored; setPhoto leads through photoChanged to showPhoto,
            // which decodes them.
            if (choice.bytes)
                self->m_session.setPhoto(choice.bytes);
            if (!choice.message.isEmpty())
                Q_EMIT self->message(choice.message);
        },
        [self](const QString &cause) {
            if (!self)
                return;
            self->m_reading = false;
            self->showBusy();
            Q_EMIT self->message(describeFailure(u"Impossibile leggere la foto"_s, cause));
        });
}

void PhotoTile::removePhoto()
{
    m_session.setPhoto(std::nullopt);
}

void PhotoTile::showPhoto()
{
    const std::optional<QByteArray> &bytes = m_session.sheet().photoBytes();
    m_remove->setVisible(bytes.has_value());
    // Each call takes a new request number, and only the decoding whose number is still m_shown is
    // applied. Two quick changes give requests 1 and 2: whichever finishes first, only request 2's
    // image is kept, while request 1 just lowers m_decoding.
    const int request = ++m_shown;
    // No photo: the tile clears at once; decodings still pending are then stale and only lower the
    // count.
    if (!bytes) {
        m_image = QImage();
        m_unreadable = false;
        update();
        return;
    }
    // Decoded on the worker; meanwhile the tile shows what it showed, busy.
    const qreal ratio = devicePixelRatioF();
    ++m_decoding;
    showBusy();
    QPointer<PhotoTile> self(this);
    m_work->run<QImage>([photo = *bytes, pixels = int(side * ratio)] { return images::coverSquare(photo, pixels); },
        [self, request, ratio](QImage image) {
            if (!self)
                return;
            --self->m_decoding;
            if (request == self->m_shown) {
                image.setDevicePixelRatio(ratio);
                self->m_image = std::move(image);
                // A null image from the decoder marks the photo unreadable, so the placeholder
                // shows the broken-image heading.
                self->m_unreadable = self->m_image.isNull();
            }
            self->showBusy();
            self->update();
        },
        [self](const QString &) {
            if (!self)
                return;
            --self->m_decoding;
            self->showBusy();
        });
}

void PhotoTile::showBusy()
{
    const bool busy = isBusy();
    // Acts only on a change, so busyChanged fires once per transition.
    if (busy == m_ring->isVisibleTo(this))
        return;
    m_ring->setVisible(busy);
    setAccessibleDescription(busy ? u"Lettura della foto…"_s : QString());
    update();
    Q_EMIT busyChanged(busy);
}

void PhotoTile::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // Places the circle 6 pixels in from the top-right corner, allowing for its 2 and 1 pixel
    // inset inside the button: at width 218 the button goes to x 180, the circle spans 182 to 212.
    m_remove->move(width() - 6 - removeSide - 2, 6 - 1);
    m_ring->move((width() - m_ring->width()) / 2, (height() - m_ring->height()) / 2);
}

void PhotoTile::paintEvent(QPaintEvent *)
{
    const ColorScheme &scheme = ColorScheme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A half-pixel inset puts the 1-pixel outline on pixel centres, so it stays sharp.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    painter.fillPath(shape, scheme.surfaceContainerHigh);

    if (!m_image.isNull()) {
        painter.save();
        painter.setClipPath(shape);
        // The image covers the whole tile, clipped to the rounded shape.
        painter.drawImage(QRectF(rect()), m_image);
        painter.restore();
    } else if (isBusy()) {
        // The ring in the middle says the picture is on its way.
    } else {
        QFont title = font();
        title.setBold(true);
        QFont hint = font();
        hint.setPixelSize(11);
        const QString heading = m_unreadable ? u"FOTO NON LEGGIBILE"_s : u"FOTO ATLETA"_s;
        const int glyph = 38;
        const int titleHeight = QFontMetrics(title).height();
        const int hintHeight = QFontMetrics(hint).height();
        // Centres the block of glyph, 8-pixel gap, title and hint vertically.
        int y = (height() - (glyph + 8 + titleHeight + hintHeight)) / 2;
        icons::icon(m_unreadable ? u"broken_image"_s : u"add_a_photo"_s)
            .paint(&painter, QRect((width() - glyph) / 2, y, glyph, glyph));
        y += glyph + 8;
        painter.setPen(scheme.onSurfaceVariant);
        painter.setFont(title);
        painter.drawText(QRect(0, y, width(), titleHeight), Qt::AlignCenter, heading);
        y += titleHeight;
        painter.setFont(hint);
        painter.drawText(QRect(0, y, width(), hintHeight), Qt::AlignCenter, u"clicca per scegliere"_s);
    }

    // The hover or press layer goes over the image or placeholder, under the outline.
    if (underMouse() || isDown()) {
        QColor layer = scheme.onSurface;
        layer.setAlphaF(isDown() ? 0.12f : 0.06f);
        painter.fillPath(shape, layer);
    }
    // Focus gives a 2-pixel primary outline instead of the plain 1-pixel one.
    painter.setPen(hasFocus() ? QPen(scheme.primary, 2) : QPen(scheme.outline, 1));
    painter.drawPath(shape);
}

} // namespace velmora
