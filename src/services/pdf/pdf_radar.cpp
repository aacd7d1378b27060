/*
 * Draws a section's radar chart and its key as PDF blocks. pdfRadar stacks one CustomBlock that
 * calls paintRadar for rings, spokes and polygons, then one label per axis and one per ring value,
 * at positions from axisLabelPosition and valueLabelPosition. paintRadar centres RadarGeometry in
 * the area it is given, while the label functions build it in a square of `side` at the origin.
 * The pens are shared with radarLegend, so the key's lines match the chart's.
 */
#include "services/pdf/pdf_radar.h"

#include "models/radar_geometry.h"
#include "services/pdf/basic_blocks.h"
#include "services/pdf/flex_blocks.h"
#include "services/pdf/report_palette.h"

#include <QPainterPath>

namespace velmora::pdf {

namespace {

// The geometry of the square, which places the labels.
RadarGeometry squareGeometry(qsizetype axes, double side)
{
    // For side 190 this is centre (95, 95) and radius 190 × 0.34 = 64.6.
    return RadarGeometry(QPointF(side / 2, side / 2), side * radar::radiusShare, axes);
}

// A closed path through `corners` (points), in device units.
QPainterPath closedPath(const QList<QPointF> &corners)
{
    QPainterPath path;
    for (qsizetype k = 0; k < corners.size(); ++k) {
        // Each corner is converted to device units before it enters the path, the same units as
        // the widths Canvas::pen sets.
        const QPointF device = Canvas::toDevice(corners[k]);
        if (k == 0)
            path.moveTo(device);
        else
            path.lineTo(device);
    }
    path.closeSubpath();
    return path;
}

QPen scorePen()
{
    return Canvas::pen(1.6, radar::scoreGreen);
}

QPen earlierPen()
{
    QPen pen = Canvas::pen(1.1, radar::earlierGrey);
    // In pen widths: 3 pt dashes, 2 pt gaps, whatever the resolution.
    pen.setDashPattern({ 3 / 1.1, 2 / 1.1 });
    return pen;
}

} // namespace

void paintRadar(const Canvas &canvas, const QRectF &area, const QList<int> &scores, const QList<int> &earlier)
{
    const qsizetype n = scores.size();
    // With no scores nothing is painted, rings and spokes included, so the block stays blank.
    if (n == 0)
        return;
    QPainter &painter = canvas.painter();
    painter.setBrush(Qt::NoBrush);
    const RadarGeometry geometry = RadarGeometry::centredIn(area, radar::radiusShare, n);

    painter.setPen(Canvas::pen(0.5, radar::ringColour));
    // Rings and spokes are drawn before the polygons, so the score lines lie on top of them.
    for (int ring = 1; ring <= RadarGeometry::rings; ++ring)
        painter.drawPath(closedPath(geometry.ring(ring)));

    painter.setPen(Canvas::pen(0.5, radar::spokeColour));
    for (qsizetype k = 0; k < n; ++k) {
        QPainterPath spoke(Canvas::toDevice(geometry.centre()));
        spoke.lineTo(Canvas::toDevice(geometry.point(k, 1)));
        painter.drawPath(spoke);
    }

    // The earlier polygon is drawn only when it has one score per axis; an empty or mismatched
    // list is skipped. It is drawn before the current polygon, which covers it where they meet.
    if (earlier.size() == n) {
        painter.setPen(earlierPen());
        painter.drawPath(closedPath(geometry.scorePolygon(earlier, RadarGeometry::rings)));
    }

    painter.setPen(scorePen());
    painter.drawPath(closedPath(geometry.scorePolygon(scores, RadarGeometry::rings)));
}

QPointF axisLabelPosition(int k, int n, double side)
{
    // Subtracting half of the 10 pt label box turns the point beyond the outer ring into the box's
    // top-left corner, so the number sits centred on that point.
    return squareGeometry(n, side).beyondOuterRing(k, radar::labelMargin) - QPointF(5, 5);
}

QPointF valueLabelPosition(int i, double side)
{
    // Axis 0 of any count is the upward one.
    return squareGeometry(1, side).point(0, i / double(RadarGeometry::rings)) + QPointF(3, -3);
}

BlockPtr pdfRadar(const TextTheme &theme, const QList<int> &scores, const QList<int> &earlier, double side)
{
    std::vector<StackBlock::Layer> layers;
    layers.push_back({ QPointF(0, 0),
        std::make_shared<CustomBlock>(QSizeF(side, side),
            [scores, earlier](const Canvas &canvas, const QRectF &area) { paintRadar(canvas, area, scores, earlier); }),
        std::nullopt });
    // Each axis number gets the 10 pt width that axisLabelPosition centres on; the value labels
    // take their natural width.
    const int n = int(scores.size());
    for (int k = 0; k < n; ++k) {
        layers.push_back({ axisLabelPosition(k, n, side),
            text(theme, QString::number(k + 1), { .size = 7, .bold = true, .align = Qt::AlignHCenter }), 10.0 });
    }
    // The value labels are always numbered 1 to 5, whatever the axis count.
    for (int i = 1; i <= 5; ++i) {
        layers.push_back({ valueLabelPosition(i, side),
            text(theme, QString::number(i), { .size = 6, .colour = palette::grey }), std::nullopt });
    }
    return std::make_shared<StackBlock>(QSizeF(side, side), std::move(layers));
}

BlockPtr radarLegend(const TextTheme &theme, const QString &currentDate, const QString &earlierDate, double textSize)
{
    constexpr double sampleWidth = 22;
    constexpr double sampleHeight = 8;
    // A sample is a 22 × 8 pt block with a line drawn across its vertical middle, using the pen of
    // the chart line it stands for.
    const auto sample = [&](const QPen &pen) {
        return std::make_shared<CustomBlock>(
            QSizeF(sampleWidth, sampleHeight), [pen](const Canvas &canvas, const QRectF &area) {
                const double middle = area.center().y();
                canvas.painter().setPen(pen);
                canvas.painter().drawLine(QLineF(
                    Canvas::toDevice(QPointF(area.left(), middle)), Canvas::toDevice(QPointF(area.right(), middle))));
            });
    };
    const TextStyle dateStyle { .size = textSize, .colour = palette::grey };
    // Current sample and date, a 16 pt gap, then the earlier sample and date, all centred
    // vertically.
    return std::make_shared<RowBlock>(
        std::vector<RowBlock::Item> {
            { sample(scorePen()) },
            { box({ .width = 4 }) },
            { text(theme, currentDate, dateStyle) },
            { box({ .width = 16 }) },
            { sample(earlierPen()) },
            { box({ .width = 4 }) },
            { text(theme, earlierDate, dateStyle) },
        },
        Qt::AlignVCenter);
}

} // namespace velmora::pdf
