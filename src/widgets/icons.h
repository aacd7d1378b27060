#pragma once

#include "velmora_export.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QRectF>
#include <QString>

class QPainter;

namespace velmora::icons {

// The scheme colour an icon takes when it is painted, so that it follows theme changes.
enum class Tint { OnSurfaceVariant, OnSurface, Primary, OnPrimary, OnPrimaryContainer, Error };

// Filled, or drawn as an outline: a state that is not chosen (a navigation destination, the
// theme switch) shows its glyph outlined.
enum class Style { Filled, Outlined };

// An icon of the Material Icons font, named by its ligature ("delete", "light_mode"), in a
// colour of the current scheme (primary when selected; faded when disabled).
VELMORA_EXPORT QIcon icon(const QString &name, Tint tint = Tint::OnSurfaceVariant, Style style = Style::Filled);

// Paints the glyph `name` centred in `rect`, as large as it fits.
VELMORA_EXPORT void paint(
    QPainter &painter, const QRectF &rect, const QString &name, const QColor &colour, Style style = Style::Filled);

// The icon font, at a pixel size, for widgets that draw glyphs themselves.
VELMORA_EXPORT QFont font(int pixelSize);

} // namespace velmora::icons
