#pragma once

#include "models/theme_mode.h"
#include "velmora_export.h"
#include "widgets/color_scheme.h"

class QApplication;

namespace velmora::appTheme {

// The scheme of a theme mode, from the application's seed colour.
VELMORA_EXPORT ColorScheme schemeFor(ThemeMode mode);

// Makes `scheme` the application's: Fusion style, the palette, the style sheet of the
// buttons, tooltips and dialogs, and the current scheme the self-painted widgets read.
VELMORA_EXPORT void apply(QApplication &application, const ColorScheme &scheme);

// Registers the bundled fonts and makes Noto Sans the application's font, so the window
// looks the same on every system.
VELMORA_EXPORT void useBundledFonts(QApplication &application);

} // namespace velmora::appTheme
