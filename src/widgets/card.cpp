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
    return scheme.dark ? scheme.surfaceContainerLow : scheme.surfaceContainerLowest;
}

void Card::setTint(const QColor &tint)
{
    m_tint = tint;
    update();
}

void Card::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(path, m_tint.isValid() ? m_tint : fill());
    painter.setPen(QPen(ColorScheme::current().outlineVariant, 1));
    painter.drawPath(path);
}

} // namespace velmora
