#include "widgets/radar_chart.h"

#include "models/radar_geometry.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace velmora {

namespace {

constexpr int maximumValue = 5;

QColor withOpacity(QColor color, float opacity)
{
    color.setAlphaF(opacity);
    return color;
}

} // namespace

void paintRadar(QPainter &painter, const QRectF &area, const QList<int> &values, int maximum, const ColorScheme &scheme)
{
    const qsizetype n = values.size();
    if (n < 3 || maximum <= 0)
        return;
    const RadarGeometry geometry = RadarGeometry::centredIn(area, 0.36, n);
    const QPointF centre = geometry.centre();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);

    QPen grid(scheme.outlineVariant, 1);
    grid.setJoinStyle(Qt::MiterJoin);
    painter.setPen(grid);
    for (int ring = 1; ring <= RadarGeometry::rings; ++ring)
        painter.drawPolygon(QPolygonF(geometry.ring(ring)));

    QFont numberFont = painter.font();
    numberFont.setPixelSize(11);
    numberFont.setWeight(QFont::DemiBold);
    const QFontMetricsF numberMetrics(numberFont);
    painter.setFont(numberFont);
    for (qsizetype k = 0; k < n; ++k) {
        painter.setPen(QPen(withOpacity(scheme.outlineVariant, 0.6f), 1));
        painter.drawLine(centre, geometry.point(k, 1));
        const QString number = QString::number(k + 1);
        const QSizeF box(numberMetrics.horizontalAdvance(number), numberMetrics.height());
        const QPointF at = geometry.beyondOuterRing(k, 22);
        painter.setPen(scheme.onSurface);
        painter.drawText(QRectF(at - QPointF(box.width() / 2, box.height() / 2), box), Qt::AlignCenter, number);
    }

    const QPolygonF scores(geometry.scorePolygon(values, maximum));
    QPainterPath scoreArea;
    scoreArea.addPolygon(scores);
    scoreArea.closeSubpath();
    painter.fillPath(scoreArea, withOpacity(scheme.tertiary, 0.18f));
    QPen outline(scheme.tertiary, 2.4);
    outline.setJoinStyle(Qt::MiterJoin);
    painter.strokePath(scoreArea, outline);

    painter.setPen(Qt::NoPen);
    painter.setBrush(scheme.tertiary);
    for (const QPointF &corner : scores)
        painter.drawEllipse(corner, 3.4, 3.4);

    QFont ringFont = painter.font();
    ringFont.setPixelSize(9);
    ringFont.setWeight(QFont::Normal);
    const QFontMetricsF ringMetrics(ringFont);
    painter.setFont(ringFont);
    painter.setPen(scheme.onSurfaceVariant);
    for (int ring = 1; ring <= RadarGeometry::rings; ++ring) {
        const QString number = QString::number(ring);
        // Just right of the upward axis, level with the ring's top corner.
        const QPointF topLeft = geometry.point(0, ring / double(RadarGeometry::rings)) + QPointF(4, 0);
        painter.drawText(QRectF(topLeft, QSizeF(ringMetrics.horizontalAdvance(number), ringMetrics.height())),
            Qt::AlignLeft | Qt::AlignTop, number);
    }
    painter.restore();
}

RadarChart::RadarChart(QWidget *parent) : QWidget(parent)
{
    setFixedSize(side, side);
}

void RadarChart::setValues(const QList<int> &values)
{
    if (values == m_values)
        return;
    m_values = values;
    update();
}

void RadarChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int length = std::min(width(), height());
    const QRectF square((width() - length) / 2.0, (height() - length) / 2.0, length, length);
    paintRadar(painter, square, m_values, maximumValue, ColorScheme::current());
}

void RadarChart::changeEvent(QEvent *event)
{
    // The theme arrives as a new application palette: repaint in its colours.
    if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace velmora
