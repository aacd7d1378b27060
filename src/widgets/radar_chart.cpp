/*
 * Paints radar charts of integer scores and wraps them in a fixed-size widget and a legend.
 * paintRadar draws everything with the painter state saved and restored: grid rings, numbered
 * spokes, an optional earlier polygon, the filled current polygon with dots, and ring numbers. Its
 * placement comes from RadarGeometry. RadarChart stores the current and earlier scores and
 * repaints on a change or a palette change, always against a maximum of 5. RadarLegend pairs the
 * same two pens with their dates, centred in its width.
 */
#include "widgets/radar_chart.h"

#include "models/radar_geometry.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

// Top score of the on-screen chart, passed to paintRadar as `maximum`.
constexpr int maximumValue = 5;

QColor withOpacity(QColor color, float opacity)
{
    color.setAlphaF(opacity);
    return color;
}

} // namespace

QPen currentScoresPen(const ColorScheme &scheme)
{
    QPen pen(scheme.tertiary, 2.4);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

QPen earlierScoresPen(const ColorScheme &scheme)
{
    QPen pen(scheme.onSurfaceVariant, 1.8, Qt::DashLine);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void paintRadar(QPainter &painter, const QRectF &area, const QList<int> &values, int maximum, const ColorScheme &scheme,
    const QList<int> &earlier)
{
    const qsizetype n = values.size();
    // Fewer than three spokes make no polygon, and a zero maximum would leave scores with no
    // scale.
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
    // Each spoke runs from the centre to the outer ring and carries its 1-based number just beyond
    // that ring.
    for (qsizetype k = 0; k < n; ++k) {
        painter.setPen(QPen(withOpacity(scheme.outlineVariant, 0.6f), 1));
        painter.drawLine(centre, geometry.point(k, 1));
        const QString number = QString::number(k + 1);
        const QSizeF box(numberMetrics.horizontalAdvance(number), numberMetrics.height());
        const QPointF at = geometry.beyondOuterRing(k, 22);
        painter.setPen(scheme.onSurface);
        painter.drawText(QRectF(at - QPointF(box.width() / 2, box.height() / 2), box), Qt::AlignCenter, number);
    }

    // Earlier scores are drawn only when their count matches the current ones; otherwise they are
    // ignored. They are drawn before the current polygon, so they lie under it.
    if (earlier.size() == n) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(earlierScoresPen(scheme));
        painter.drawPolygon(QPolygonF(geometry.scorePolygon(earlier, maximum)));
    }

    // The closed path is filled with translucent tertiary and stroked with the same pen the legend
    // shows.
    const QPolygonF scores(geometry.scorePolygon(values, maximum));
    QPainterPath scoreArea;
    scoreArea.addPolygon(scores);
    scoreArea.closeSubpath();
    painter.fillPath(scoreArea, withOpacity(scheme.tertiary, 0.18f));
    painter.strokePath(scoreArea, currentScoresPen(scheme));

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
    // Restoring leaves the caller's pen, brush, font and hints as they were.
    painter.restore();
}

RadarChart::RadarChart(QWidget *parent) : QWidget(parent)
{
    setFixedSize(side, side);
}

void RadarChart::setValues(const QList<int> &values)
{
    // Equal values skip the repaint.
    if (values == m_values)
        return;
    m_values = values;
    update();
}

void RadarChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The chart is drawn in the largest centred square, which for the fixed 360×360 widget is the
    // whole widget.
    const int length = std::min(width(), height());
    const QRectF square((width() - length) / 2.0, (height() - length) / 2.0, length, length);
    paintRadar(painter, square, m_values, maximumValue, ColorScheme::current(), m_earlier);
}

void RadarChart::setEarlierValues(const QList<int> &values)
{
    if (values == m_earlier)
        return;
    m_earlier = values;
    update();
}

void RadarChart::changeEvent(QEvent *event)
{
    // The theme arrives as a new application palette: repaint in its colours.
    if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

namespace {

constexpr int legendLine = 28;
constexpr int legendGap = 8;

} // namespace

RadarLegend::RadarLegend(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void RadarLegend::setDates(const QString &current, const QString &earlier)
{
    m_current = current;
    m_earlier = earlier;
    setAccessibleName(u"Legenda: linea piena %1, tratteggiata %2"_s.arg(current, earlier));
    updateGeometry();
    update();
}

QSize RadarLegend::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Two line samples each followed by a gap, both texts, and three gaps between the entries. For
    // texts 70 px wide: 72 + 140 + 24 = 236.
    const int width = 2 * (legendLine + legendGap) + metrics.horizontalAdvance(m_current)
        + metrics.horizontalAdvance(m_earlier) + 3 * legendGap;
    return QSize(width, metrics.height() + 4);
}

void RadarLegend::paintEvent(QPaintEvent *)
{
    const ColorScheme &scheme = ColorScheme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics metrics(font());
    const int middle = height() / 2;
    // Centres the entries and starts at 0 when the widget is narrower than its hint. The final x
    // increment after the second text is never drawn, so the painted width equals the hint.
    int x = std::max(0, (width() - sizeHint().width()) / 2);
    for (const auto &[pen, text] :
        { std::pair { currentScoresPen(scheme), m_current }, std::pair { earlierScoresPen(scheme), m_earlier } }) {
        painter.setPen(pen);
        painter.drawLine(QPointF(x, middle), QPointF(x + legendLine, middle));
        x += legendLine + legendGap;
        painter.setPen(scheme.onSurface);
        painter.drawText(
            QRect(x, 0, metrics.horizontalAdvance(text) + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, text);
        x += metrics.horizontalAdvance(text) + 3 * legendGap;
    }
}

} // namespace velmora
