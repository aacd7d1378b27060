#pragma once

#include "services/pdf/block.h"
#include "services/pdf/text_block.h"

#include <QList>

namespace velmora::pdf {

namespace radar {
inline const QColor ringColour { 0xB7, 0xC3, 0xD0 };
inline const QColor spokeColour { 0xD5, 0xDC, 0xE4 };
inline const QColor scoreGreen { 0x0A, 0x8E, 0x45 };
inline const QColor earlierGrey { 0x7C, 0x8A, 0x99 };
inline constexpr double side = 190;
inline constexpr double radiusShare = 0.34; // of the smaller side of the painted area
inline constexpr double radius = side * radiusShare;
inline constexpr double labelMargin = 15;
inline constexpr double labelRadius = radius + labelMargin;
} // namespace radar

// The radar chart of one section: a 190 pt square with one axis per score, five rings and the
// score polygon, the axis numbers outside the outer ring and the ring values beside the upward axis.
// `earlier` scores, one per axis, are drawn dashed under the polygon; none: not drawn. Another
// `side` scales the chart, its labels keeping their size and distance from the rings.
VELMORA_EXPORT BlockPtr pdfRadar(
    const TextTheme &theme, const QList<int> &scores, const QList<int> &earlier = {}, double side = radar::side);

// Rings, spokes and score polygon in `area` (points, y downwards): axis 0 points up, the others
// follow clockwise; scores are clamped to 0..5.
VELMORA_EXPORT void paintRadar(
    const Canvas &canvas, const QRectF &area, const QList<int> &scores, const QList<int> &earlier = {});

// The key of a compared radar: the current polygon's line and date, then the earlier one's.
VELMORA_EXPORT BlockPtr radarLegend(
    const TextTheme &theme, const QString &currentDate, const QString &earlierDate, double textSize = 7);

// Top-left corner, in the square, of the 10 pt box holding the number of axis `k` of `n`.
VELMORA_EXPORT QPointF axisLabelPosition(int k, int n, double side = radar::side);
// Top-left corner, in the square, of the value label of ring `i` (1 to 5).
VELMORA_EXPORT QPointF valueLabelPosition(int i, double side = radar::side);

} // namespace velmora::pdf
