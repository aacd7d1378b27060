/*
 * Turns an axis index and a ratio of the radius into a point on screen. point, beyondOuterRing and
 * polygon all go through the private at(), which gets its angle from m_step, the constructor's
 * one-time division of the full turn by the axis count. ring and scorePolygon only build a list of
 * ratios and hand it to polygon.
 */
#include "models/radar_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmora {

// With zero or fewer axes the step is 0, so nothing divides by zero and every axis falls on axis
// 0.
RadarGeometry::RadarGeometry(QPointF centre, double radius, qsizetype axes) :
    m_centre(centre), m_radius(radius), m_axes(axes), m_step(axes > 0 ? 2 * std::numbers::pi / double(axes) : 0)
{
}

RadarGeometry RadarGeometry::centredIn(const QRectF &area, double share, qsizetype axes)
{
    return RadarGeometry(area.center(), share * std::min(area.width(), area.height()), axes);
}

QPointF RadarGeometry::at(qsizetype axis, double distance) const
{
    // Measured counter-clockwise from the rightward direction, as on paper; y then flips.
    const double angle = std::numbers::pi / 2 - double(axis) * m_step;
    // With 4 axes m_step is pi/2: axis 1 gives angle 0, a point to the right of the centre, and
    // axis 0 gives pi/2, where subtracting the sine moves it up.
    return { m_centre.x() + distance * std::cos(angle), m_centre.y() - distance * std::sin(angle) };
}

QPointF RadarGeometry::point(qsizetype axis, double ratio) const
{
    return at(axis, m_radius * ratio);
}

QPointF RadarGeometry::beyondOuterRing(qsizetype axis, double margin) const
{
    return at(axis, m_radius + margin);
}

QList<QPointF> RadarGeometry::polygon(const QList<double> &ratios) const
{
    QList<QPointF> corners;
    corners.reserve(ratios.size());
    // Corner k goes on axis k, so ratios beyond the axis count wrap round: axis m_axes lands on
    // axis 0.
    for (qsizetype k = 0; k < ratios.size(); ++k)
        corners << point(k, ratios[k]);
    return corners;
}

QList<QPointF> RadarGeometry::ring(int ring) const
{
    // Ring 2 on six axes is six corners at ratio 0.4; the list has m_axes entries, one per axis.
    return polygon(QList<double>(m_axes, ring / double(rings)));
}

QList<QPointF> RadarGeometry::scorePolygon(const QList<int> &scores, int maximum) const
{
    QList<double> ratios;
    ratios.reserve(scores.size());
    for (int score : scores)
        ratios << (maximum > 0 ? std::clamp(score, 0, maximum) / double(maximum) : 0.0);
    return polygon(ratios);
}

} // namespace velmora
