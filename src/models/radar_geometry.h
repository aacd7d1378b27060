#pragma once

#include "velmora_export.h"

#include <QList>
#include <QPointF>
#include <QRectF>

namespace velmora {

// Where the axes of a radar chart run, y growing downwards: axis 0 points straight up from
// the centre and the others follow clockwise, equally spaced. A distance along an axis is a
// ratio of the radius: 0 is the centre, 1 the outer ring. The window and the report draw
// their own looks over this one geometry.
class VELMORA_EXPORT RadarGeometry final {
public:
    // The rings stand for the scores 1 to 5: ring i at ratio i / rings.
    static constexpr int rings = 5;

    RadarGeometry(QPointF centre, double radius, qsizetype axes);
    // Centred in `area`, the radius `share` of its smaller side.
    static RadarGeometry centredIn(const QRectF &area, double share, qsizetype axes);

    QPointF centre() const { return m_centre; }
    double radius() const { return m_radius; }
    qsizetype axes() const { return m_axes; }

    QPointF point(qsizetype axis, double ratio) const;
    // On `axis`, `margin` beyond the outer ring: where its label goes.
    QPointF beyondOuterRing(qsizetype axis, double margin) const;
    // One corner per axis, `ratios[k]` on axis k; drawn closed.
    QList<QPointF> polygon(const QList<double> &ratios) const;
    // Ring `ring` (1 to rings) on every axis.
    QList<QPointF> ring(int ring) const;
    // The corners of `scores` (one per axis), each clamped to 0..`maximum`.
    QList<QPointF> scorePolygon(const QList<int> &scores, int maximum) const;

private:
    QPointF at(qsizetype axis, double distance) const;

    QPointF m_centre;
    double m_radius;
    qsizetype m_axes;
    double m_step;
};

} // namespace velmora
