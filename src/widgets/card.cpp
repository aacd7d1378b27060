/*
 * Draws the card surface once for every use. A Card widget paints itself with paintSurface() and
 * its own fill(), and widgets that draw cards by hand call paintSurface() with a CardState to show
 * hover, press and focus.
 */
#include "widgets/card.h"

#include "widgets/color_scheme.h"

#include <QPainter>
#include <QPainterPath>

namespace velmora {

Card::Card(QWidget *parent, int margin) : QFrame(parent)
{
    setContentsMargins(margin, margin, margin, margin);
    setFrameShape(QFrame::NoFrame);
}

QColor Card::fill()
{
    const ColorScheme &scheme = ColorScheme::current();
    // The light theme takes the lowest container, so cards stand out lighter than the grey page.
    return scheme.dark ? scheme.surfaceContainerLow : scheme.surfaceContainerLowest;
}

void Card::paintSurface(QPainter &painter, const QRect &rect, const QColor &fill, CardState state)
{
    const ColorScheme &scheme = ColorScheme::current();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset puts a 1 px outline on pixel centres, so it stays sharp and is not cut
    // off at the edge.
    shape.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(shape, fill);
    if (state.hovered || state.pressed) {
        QColor layer = scheme.primary;
        // A primary tint over the fill: 10% while pressed, which outranks hover at 5%.
        layer.setAlphaF(state.pressed ? 0.1f : 0.05f);
        painter.fillPath(shape, layer);
    }
    painter.setPen(
        state.focused ? QPen(scheme.primary, 2) : QPen(state.hovered ? scheme.outline : scheme.outlineVariant, 1));
    painter.drawPath(shape);
}

void Card::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintSurface(painter, rect(), fill());
}

} // namespace velmora
