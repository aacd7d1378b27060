#include "widgets/radar_chart.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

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
    const QPointF centre = area.center();
    const double radius = 0.36 * std::min(area.width(), area.height());
    const auto point = [&](qsizetype k, double r) {
        const double angle = double(k) * 2 * std::numbers::pi / double(n) - std::numbers::pi / 2;
        return centre + QPointF(r * std::cos(angle), r * std::sin(angle));
    };
    const auto valueRadius = [&](int value) {
        return std::clamp(value, 0, maximum) * radius / maximum;
    };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);

    QPen grid(scheme.outlineVariant, 1);
    grid.setJoinStyle(Qt::MiterJoin);
    painter.setPen(grid);
    for (int ring = 1; ring <= maximumValue; ++ring) {
        QPolygonF polygon;
        for (qsizetype k = 0; k < n; ++k)
            polygon << point(k, ring * radius / maximumValue);
        painter.drawPolygon(polygon);
    }

    QFont numberFont = painter.font();
    numberFont.setPixelSize(11);
    numberFont.setWeight(QFont::DemiBold);
    const QFontMetricsF numberMetrics(numberFont);
    painter.setFont(numberFont);
    for (qsizetype k = 0; k < n; ++k) {
        painter.setPen(QPen(withOpacity(scheme.outlineVariant, 0.6f), 1));
        painter.drawLine(centre, point(k, radius));
        const QString number = QString::number(k + 1);
        const QSizeF box(numberMetrics.horizontalAdvance(number), numberMetrics.height());
        const QPointF at = point(k, radius + 22);
        painter.setPen(scheme.onSurface);
        painter.drawText(QRectF(at - QPointF(box.width() / 2, box.height() / 2), box), Qt::AlignCenter, number);
    }

    QPainterPath scoreArea;
    for (qsizetype k = 0; k < n; ++k) {
        const QPointF p = point(k, valueRadius(values[k]));
        if (k == 0)
            scoreArea.moveTo(p);
        else
            scoreArea.lineTo(p);
    }
    scoreArea.closeSubpath();
    painter.fillPath(scoreArea, withOpacity(scheme.tertiary, 0.18f));
    QPen outline(scheme.tertiary, 2.4);
    outline.setJoinStyle(Qt::MiterJoin);
    painter.strokePath(scoreArea, outline);

    painter.setPen(Qt::NoPen);
    painter.setBrush(scheme.tertiary);
    for (qsizetype k = 0; k < n; ++k)
        painter.drawEllipse(point(k, valueRadius(values[k])), 3.4, 3.4);

    QFont ringFont = painter.font();
    ringFont.setPixelSize(9);
    ringFont.setWeight(QFont::Normal);
    const QFontMetricsF ringMetrics(ringFont);
    painter.setFont(ringFont);
    painter.setPen(scheme.onSurfaceVariant);
    for (int ring = 1; ring <= maximumValue; ++ring) {
        const QString number = QString::number(ring);
        const QPointF topLeft(centre.x() + 4, centre.y() - ring * radius / maximumValue);
        painter.drawText(QRectF(topLeft, QSizeF(ringMetrics.horizontalAdvance(number), ringMetrics.height())),
            Qt::AlignLeft | Qt::AlignTop, number);
    }
    painter.restore();
}

RadarChart::RadarChart(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMaximumSize(side, side);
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
