/*
 * Implements the drawing helpers over a QPainter whose units are device units at deviceDpi. Every
 * helper converts the points it is given to those units, and pen widths are converted the same
 * way. The reference device used to measure text is one small image per thread, built on first
 * use.
 */
#include "services/pdf/canvas.h"

#include <QImage>

namespace velmora::pdf {

QPaintDevice *referenceDevice()
{
    thread_local QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        // Resolution is stored per metre, so the dpi is divided by 0.0254 metres per inch: 1200
        // gives about 47244.
        const int dotsPerMeter = qRound(deviceDpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

QPen Canvas::pen(double width, const QColor &colour)
{
    // The width is converted to device units, so 0.5 pt becomes about 8.33 units at 1200 dpi.
    QPen pen(colour, toDevice(width), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    return pen;
}

void Canvas::fillRect(const QRectF &rect, const QColor &colour) const
{
    m_painter.fillRect(toDevice(rect), colour);
}

void Canvas::strokeLine(QPointF from, QPointF to, double width, const QColor &colour) const
{
    m_painter.setPen(pen(width, colour));
    m_painter.drawLine(QLineF(toDevice(from), toDevice(to)));
}

void Canvas::strokeRect(const QRectF &rect, double width, const QColor &colour) const
{
    m_painter.setPen(pen(width, colour));
    // Clearing the brush makes drawRect outline the rectangle only, whatever brush an earlier call
    // left on the painter.
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(toDevice(rect));
}

void Canvas::drawImageContained(const QRectF &box, const QImage &image) const
{
    // A null image or an empty box draws nothing.
    if (image.isNull() || box.isEmpty())
        return;
    QSizeF size = image.size();
    // A 400×200 image in a 100×100 box scales to 100×50 and is centred, leaving 25 pt above and
    // below.
    size.scale(box.size(), Qt::KeepAspectRatio);
    const QRectF target(box.center() - QPointF(size.width(), size.height()) / 2, size);
    m_painter.drawImage(toDevice(target), image);
}

} // namespace velmora::pdf
