#include "services/pdf/pdf_radar.h"

#include "services/pdf/basic_blocks.h"
#include "services/pdf/report_palette.h"

#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace velmora::pdf {

namespace {

constexpr double chartCentre = radar::side / 2;

QPainterPath polygon(QPointF centre, double radius, const QList<double> &ratios)
{
    const double step = 2 * std::numbers::pi / double(ratios.size());
    QPainterPath path;
    for (qsizetype k = 0; k < ratios.size(); ++k) {
        const double angle = std::numbers::pi / 2 - double(k) * step;
        // The chart is defined with y upwards; the page has y downwards.
        const QPointF vertex(
            centre.x() + radius * ratios[k] * std::cos(angle), centre.y() - radius * ratios[k] * std::sin(angle));
        const QPointF device = Canvas::toDevice(vertex);
        if (k == 0)
            path.moveTo(device);
        else
            path.lineTo(device);
    }
    path.closeSubpath();
    return path;
}

} // namespace

void paintRadar(const Canvas &canvas, const QRectF &area, const QList<int> &scores)
{
    const qsizetype n = scores.size();
    if (n == 0)
        return;
    QPainter &painter = canvas.painter();
    painter.setBrush(Qt::NoBrush);
    const QPointF centre = area.center();
    const double radius = 0.34 * std::min(area.width(), area.height());

    painter.setPen(Canvas::pen(0.5, radar::ringColour));
    for (int ring = 1; ring <= 5; ++ring)
        painter.drawPath(polygon(centre, radius, QList<double>(n, ring / 5.0)));

    painter.setPen(Canvas::pen(0.5, radar::spokeColour));
    const double step = 2 * std::numbers::pi / double(n);
    for (qsizetype k = 0; k < n; ++k) {
        const double angle = std::numbers::pi / 2 - double(k) * step;
        QPainterPath spoke(Canvas::toDevice(centre));
        spoke.lineTo(Canvas::toDevice(centre + QPointF(radius * std::cos(angle), -radius * std::sin(angle))));
        painter.drawPath(spoke);
    }

    QList<double> ratios;
    ratios.reserve(n);
    for (int score : scores)
        ratios.append(std::clamp(score, 0, 5) / 5.0);
    painter.setPen(Canvas::pen(1.6, radar::scoreGreen));
    painter.drawPath(polygon(centre, radius, ratios));
}

QPointF axisLabelPosition(int k, int n)
{
    const double angle = double(k) * 2 * std::numbers::pi / double(n) - std::numbers::pi / 2;
    return { chartCentre + radar::labelRadius * std::cos(angle) - 5,
        chartCentre + radar::labelRadius * std::sin(angle) - 5 };
}

QPointF valueLabelPosition(int i)
{
    return { chartCentre + 3, chartCentre - i * radar::radius / 5 - 3 };
}

BlockPtr pdfRadar(const TextTheme &theme, const QList<int> &scores)
{
    std::vector<StackBlock::Layer> layers;
    layers.push_back({ QPointF(0, 0),
        std::make_shared<CustomBlock>(QSizeF(radar::side, radar::side),
            [scores](const Canvas &canvas, const QRectF &area) { paintRadar(canvas, area, scores); }),
        std::nullopt });
    const int n = int(scores.size());
    for (int k = 0; k < n; ++k) {
        layers.push_back({ axisLabelPosition(k, n),
            text(theme, QString::number(k + 1), { .size = 7, .bold = true, .align = Qt::AlignHCenter }), 10.0 });
    }
    for (int i = 1; i <= 5; ++i) {
        layers.push_back({ valueLabelPosition(i),
            text(theme, QString::number(i), { .size = 6, .colour = palette::grey }), std::nullopt });
    }
    return std::make_shared<StackBlock>(QSizeF(radar::side, radar::side), std::move(layers));
}

} // namespace velmora::pdf
