#include "screens/editor/photo_tile.h"

#include "images/image_reader.h"
#include "models/error.h"
#include "platform/platform.h"
#include "services/sheet_session.h"
#include "widgets/color_scheme.h"
#include "widgets/icons.h"

#include <QBuffer>
#include <QEvent>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>

namespace velmora {

using namespace Qt::StringLiterals;

namespace photos {

namespace {

QString megabytes(qsizetype bytes)
{
    return QLocale(QLocale::Italian).toString(double(bytes) / (1024 * 1024), 'f', 1);
}

} // namespace

Choice prepare(const QString &fileName, const QByteArray &fileBytes)
{
    Choice unreadable { std::nullopt, u"Il file %1 non è un’immagine leggibile."_s.arg(fileName) };
    const QSize size = images::size(fileBytes);
    if (!size.isValid())
        return unreadable;
    if (fileBytes.size() <= maxStoredBytes && std::max(size.width(), size.height()) <= maxStoredSide)
        return images::isReadable(fileBytes) ? Choice { fileBytes, {} } : unreadable;

    // Decoded at the stored size: a photo of 100 million pixels needs no more memory than that.
    const QImage image = images::read(fileBytes, scaledSide);
    if (image.isNull())
        return unreadable;
    QByteArray scaled;
    QBuffer out(&scaled);
    out.open(QIODevice::WriteOnly);
    // Written upright: the copy has no EXIF orientation of its own.
    QImageWriter writer(&out, image.hasAlphaChannel() ? "png" : "jpeg");
    writer.setQuality(90);
    if (!writer.write(image))
        return { std::nullopt, u"Impossibile ridurre la foto %1: %2"_s.arg(fileName, writer.errorString()) };
    const QString before
        = u"La foto %1 era molto grande (%2 MB, %3 × %4 pixel)"_s.arg(fileName, megabytes(fileBytes.size()))
              .arg(size.width())
              .arg(size.height());
    const QString after = image.size() == size
        ? u"ne è stata salvata una copia compressa (%1 MB)."_s.arg(megabytes(scaled.size()))
        : u"è stata ridotta a %1 × %2 pixel."_s.arg(image.width()).arg(image.height());
    return { scaled, before + u": "_s + after };
}

} // namespace photos

namespace {

constexpr int radius = 8;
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
        const QRectF circle(2, 1, removeSide, removeSide);
        QColor shadow = scheme.shadow;
        shadow.setAlphaF(0.25f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shadow);
        painter.drawEllipse(circle.translated(0, 1.5));
        painter.setBrush(scheme.surface);
        painter.drawEllipse(circle);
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
    QAbstractButton(parent), m_session(session), m_platform(platform), m_remove(new RemoveButton(this))
{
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
    showPhoto();
}

void PhotoTile::pickPhoto()
{
    std::optional<OpenedFile> file;
    try {
        file = m_platform.openFile(images::fileExtensions());
    } catch (const std::exception &error) {
        Q_EMIT message(u"Impossibile aprire la foto: "_s + errorMessage(error));
        return;
    }
    if (!file || file->bytes.isEmpty())
        return;
    const photos::Choice choice = photos::prepare(file->name, file->bytes);
    if (choice.bytes)
        m_session.setPhoto(choice.bytes);
    if (!choice.message.isEmpty())
        Q_EMIT message(choice.message);
}

void PhotoTile::removePhoto()
{
    m_session.setPhoto(std::nullopt);
}

void PhotoTile::showPhoto()
{
    const std::optional<QByteArray> &bytes = m_session.sheet().photoBytes();
    const qreal ratio = devicePixelRatioF();
    m_image = bytes ? images::coverSquare(*bytes, int(side * ratio)) : QImage();
    m_image.setDevicePixelRatio(ratio);
    m_unreadable = bytes && m_image.isNull();
    m_remove->setVisible(bytes.has_value());
    update();
}

void PhotoTile::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    m_remove->move(width() - 6 - removeSide - 2, 6 - 1);
}

void PhotoTile::paintEvent(QPaintEvent *)
{
    const ColorScheme &scheme = ColorScheme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    painter.fillPath(shape, scheme.surfaceContainerHigh);

    if (!m_image.isNull()) {
        painter.save();
        painter.setClipPath(shape);
        painter.drawImage(QRectF(rect()), m_image);
        painter.restore();
    } else {
        QFont title = font();
        title.setBold(true);
        QFont hint = font();
        hint.setPixelSize(11);
        const QString heading = m_unreadable ? u"FOTO NON LEGGIBILE"_s : u"FOTO ATLETA"_s;
        const int glyph = 38;
        const int titleHeight = QFontMetrics(title).height();
        const int hintHeight = QFontMetrics(hint).height();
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

    if (underMouse() || isDown()) {
        QColor layer = scheme.onSurface;
        layer.setAlphaF(isDown() ? 0.12f : 0.06f);
        painter.fillPath(shape, layer);
    }
    painter.setPen(hasFocus() ? QPen(scheme.primary, 2) : QPen(scheme.outline, 1));
    painter.drawPath(shape);
}

} // namespace velmora
