#pragma once

#include "velmora_export.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

namespace velmora::icons {

// The scheme colour an icon takes when it is painted, so that it follows theme changes.
enum class Tint { OnSurfaceVariant, OnSurface, Primary, OnPrimary, OnPrimaryContainer, Error };

// An icon of the Material Icons font, named by its ligature ("delete", "light_mode"), in a
// colour of the current scheme (primary when selected; faded when disabled).
VELMORA_EXPORT QIcon icon(const QString &name, Tint tint = Tint::OnSurfaceVariant);

// The icon font, at a pixel size, for widgets that draw glyphs themselves.
VELMORA_EXPORT QFont font(int pixelSize);

} // namespace velmora::icons
