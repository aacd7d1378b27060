#pragma once

#include "velmora_export.h"

#include <QColor>
#include <QPainter>
#include <QRectF>

namespace velmora::pdf {

// The report is laid out in points and drawn at this resolution, so fractional font sizes and
// line positions survive (at 72 dpi Qt rounds them to whole points).
inline constexpr double deviceDpi = 1200.0;
inline constexpr double unitsPerPoint = deviceDpi / 72.0;

// The paint device every text is measured on: a 1×1 image at deviceDpi.
VELMORA_EXPORT QPaintDevice *referenceDevice();

// A painter whose coordinates are device units at deviceDpi, addressed in points.
// Painting on another device goes through a painter scaled to it beforehand: texts carry
// fonts already resolved for the reference device, so they scale with the geometry.
class VELMORA_EXPORT Canvas {
public:
    explicit Canvas(QPainter &painter) : m_painter(painter) { }

    QPainter &painter() const { return m_painter; }

    static double toDevice(double points) { return points * unitsPerPoint; }
    static QPointF toDevice(QPointF p) { return p * unitsPerPoint; }
    static QRectF toDevice(const QRectF &r) { return { toDevice(r.topLeft()), r.size() * unitsPerPoint }; }

    void fillRect(const QRectF &rect, const QColor &colour) const;
    // A line `width` points wide, flat ends, centred on the segment.
    void strokeLine(QPointF from, QPointF to, double width, const QColor &colour) const;
    // A rectangle outline `width` points wide, centred on the rectangle's edges, mitred corners.
    void strokeRect(const QRectF &rect, double width, const QColor &colour) const;
    // `image` scaled to fit inside `box` with its proportions kept, centred.
    void drawImageContained(const QRectF &box, const QImage &image) const;

    // A pen `width` points wide for tables and charts.
    static QPen pen(double width, const QColor &colour);

private:
    QPainter &m_painter;
};

} // namespace velmora::pdf
