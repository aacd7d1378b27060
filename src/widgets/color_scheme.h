#pragma once

#include "velmora_export.h"

#include <QColor>

namespace velmora {

// The colours of one theme, by role. Widgets that paint themselves take their colours
// from the current scheme; everything else reads the application palette, which the theme
// fills from the same scheme.
struct VELMORA_EXPORT ColorScheme {
    bool dark = false;
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondaryContainer, onSecondaryContainer;
    QColor tertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError;
    QColor background; // the page behind everything
    QColor surface, onSurface, onSurfaceVariant;
    QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh, surfaceContainerHighest;
    QColor outline, outlineVariant;
    QColor inverseSurface, onInverseSurface;
    QColor shadow;

    // Every role derived from one seed colour through tonal palettes: each palette keeps a
    // hue and a chroma and varies only the lightness (CIE L*, "tone"), so that text and
    // surfaces chosen by tone keep their contrast whatever the seed.
    static ColorScheme fromSeed(const QColor &seed, bool dark);
    // The application's seed: the navy of its mark.
    static QColor seed() { return QColor(0x17, 0x36, 0x5D); }

    // Tooltips and transient messages: dark on a light page, and in the dark theme a raised
    // dark surface rather than a light patch in the dark.
    struct Notice {
        QColor fill, text, edge;
    };
    Notice notice() const;

    // The rule under a sub-heading; the same in both themes.
    static QColor amber() { return QColor(0xF0, 0xA0, 0x00); }

    // The scheme in use: the light scheme of the application's seed until the application
    // applies another.
    static const ColorScheme &current();
    static void setCurrent(const ColorScheme &scheme);

    friend bool operator==(const ColorScheme &, const ColorScheme &) = default;
};

} // namespace velmora
