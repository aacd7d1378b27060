/*
 * Draws a faint full circle with a 100-degree arc over it. A looping animation turns the arc's
 * start from 0 to 360 degrees and repaints on every value. The animation runs only between show
 * and hide events.
 */
#include "widgets/busy_indicator.h"

#include "widgets/color_scheme.h"

#include <QPainter>

namespace velmora {

BusyIndicator::BusyIndicator(int diameter, QWidget *parent) : QWidget(parent), m_diameter(diameter)
{
    setFixedSize(diameter, diameter);
    setAccessibleName(QStringLiteral("Caricamento in corso"));
    m_spin.setStartValue(0.0);
    m_spin.setEndValue(360.0);
    // One full turn every 1100 ms; a loop count of -1 repeats it without end.
    m_spin.setDuration(1100);
    m_spin.setLoopCount(-1);
    connect(&m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void BusyIndicator::showEvent(QShowEvent *event)
{
    m_spin.start();
    QWidget::showEvent(event);
}

void BusyIndicator::hideEvent(QHideEvent *event)
{
    m_spin.stop();
    QWidget::hideEvent(event);
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Never thinner than 3 px; a 40 px ring gets a 4 px stroke.
    const qreal stroke = std::max(3.0, m_diameter / 10.0);
    // Inset by half the stroke, so the pen's outer edge stays inside the widget.
    const QRectF ring = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    QColor track = ColorScheme::current().primary;
    track.setAlphaF(0.15f);
    painter.setPen(QPen(track, stroke));
    painter.drawEllipse(ring);
    painter.setPen(QPen(ColorScheme::current().primary, stroke, Qt::SolidLine, Qt::RoundCap));
    // Qt angles are sixteenths of a degree and positive means counter-clockwise, so the negated
    // value turns the arc clockwise.
    const int start = int(-m_spin.currentValue().toDouble() * 16);
    painter.drawArc(ring, start, 100 * 16);
}

} // namespace velmora
