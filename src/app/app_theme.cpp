/*
 * Turns a colour scheme into the application's look: a Qt palette that maps colour roles to scheme
 * colours, and a style sheet for the button variants, tooltips and menu bar. Hover and pressed
 * states come from the scheme as 8% and 12% state layers. Filled buttons get them blended into an
 * opaque colour; the other buttons get them as translucent tints. Disabled content uses onSurface
 * at 38% alpha, and disabled fills use it at 12%. apply installs the style, the current scheme,
 * the palette and the style sheet in that order. useBundledFonts makes the report's regular face
 * the application font.
 */
#include "app/app_theme.h"

#include "services/pdf/report_fonts.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace velmora::appTheme {

using namespace Qt::StringLiterals;

namespace {

// Writes a colour for the style sheet: #rrggbb when opaque, otherwise rgba with the alpha as an
// integer from 0 to 255. For example, onSurface at 0.08 gives an alpha of 20.
QString css(const QColor &color)
{
    return color.alpha() == 255
        ? color.name()
        : u"rgba(%1, %2, %3, %4)"_s.arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

// `color` with `overlay` laid over it at `opacity`: Material's state layers.
QColor layered(const QColor &color, const QColor &overlay, double opacity)
{
    // Mixes each channel linearly and sets no alpha, so the result is opaque. For example, a
    // primary red of 0.4 under an onPrimary red of 1.0 at 0.08 gives 0.4·0.92 + 0.08 = 0.448.
    return QColor::fromRgbF(float(color.redF() * (1 - opacity) + overlay.redF() * opacity),
        float(color.greenF() * (1 - opacity) + overlay.greenF() * opacity),
        float(color.blueF() * (1 - opacity) + overlay.blueF() * opacity));
}

QColor withAlpha(QColor color, double alpha)
{
    // Replaces the alpha rather than scaling it, so a colour that is already translucent ends up
    // at exactly `alpha`.
    color.setAlphaF(float(alpha));
    return color;
}

QPalette paletteOf(const ColorScheme &s)
{
    QPalette palette;
    palette.setColor(QPalette::Window, s.background);
    palette.setColor(QPalette::WindowText, s.onSurface);
    palette.setColor(QPalette::Base, s.surfaceContainerLowest);
    palette.setColor(QPalette::AlternateBase, s.surfaceContainerLow);
    palette.setColor(QPalette::Text, s.onSurface);
    palette.setColor(QPalette::PlaceholderText, s.onSurfaceVariant);
    palette.setColor(QPalette::Button, s.surfaceContainer);
    palette.setColor(QPalette::ButtonText, s.onSurface);
    palette.setColor(QPalette::BrightText, s.error);
    palette.setColor(QPalette::Highlight, s.primary);
    palette.setColor(QPalette::HighlightedText, s.onPrimary);
    palette.setColor(QPalette::Link, s.primary);
    palette.setColor(QPalette::LinkVisited, s.tertiary);
    // Tooltips take the scheme's notice colours, the same ones the QToolTip rule of the style
    // sheet uses.
    palette.setColor(QPalette::ToolTipBase, s.notice().fill);
    palette.setColor(QPalette::ToolTipText, s.notice().text);
    palette.setColor(QPalette::Light, s.surfaceContainerLowest);
    palette.setColor(QPalette::Midlight, s.outlineVariant);
    palette.setColor(QPalette::Mid, s.outline);
    palette.setColor(QPalette::Dark, s.onSurfaceVariant);
    palette.setColor(QPalette::Shadow, s.shadow);
    // Disabled text in the window, field and button roles uses onSurface at 38% alpha, the same
    // value the style sheet gives disabled buttons.
    for (const auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText }) {
        palette.setColor(QPalette::Disabled, role, withAlpha(s.onSurface, 0.38));
    }
    palette.setColor(QPalette::Disabled, QPalette::Base, s.surfaceContainerLow);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, s.outline);
    return palette;
}

QString styleSheetOf(const ColorScheme &s)
{
    // Filled buttons blend onPrimary into primary and stay opaque. Outlined and text buttons use
    // translucent primary tints, and icon buttons use translucent onSurface.
    const QString primaryHover = css(layered(s.primary, s.onPrimary, 0.08));
    const QString primaryPressed = css(layered(s.primary, s.onPrimary, 0.12));
    const QString tintHover = css(withAlpha(s.primary, 0.08));
    const QString tintPressed = css(withAlpha(s.primary, 0.12));
    const QString neutralHover = css(withAlpha(s.onSurface, 0.08));
    const QString neutralPressed = css(withAlpha(s.onSurface, 0.12));
    const QString disabledFill = css(withAlpha(s.onSurface, 0.12));
    const QString disabledText = css(withAlpha(s.onSurface, 0.38));
    // The two arg calls below fill the markers in numbering order: the first fills %1 to %9, the
    // second the remaining %10 to %16, so the argument order must match the numbers. Each focus
    // rule shrinks the padding by the extra border width so the button keeps its size. For
    // example, a filled button at 9px 22px with no border becomes 7px 20px with a 2px border.
    return uR"(
QPushButton[variant="filled"] {
    background: %1; color: %2; border: none; border-radius: 20px;
    padding: 9px 22px; font-weight: 600; min-height: 22px;
}
QPushButton[variant="filled"]:hover { background: %3; }
QPushButton[variant="filled"]:pressed { background: %4; }
QPushButton[variant="filled"]:focus { border: 2px solid %5; padding: 7px 20px; }
QPushButton[variant="filled"]:disabled { background: %6; color: %7; }
QPushButton[variant="outlined"] {
    background: transparent; color: %1; border: 1px solid %8; border-radius: 20px;
    padding: 8px 21px; font-weight: 600; min-height: 22px;
}
QPushButton[variant="outlined"]:hover { background: %9; }
QPushButton[variant="outlined"]:pressed { background: %10; }
QPushButton[variant="outlined"]:focus { border: 2px solid %1; padding: 7px 20px; }
QPushButton[variant="outlined"]:disabled { color: %7; border-color: %6; }
QPushButton[variant="outlined"]:checked { background: %10; border-color: %1; }
QPushButton[variant="text"] {
    background: transparent; color: %1; border: none; border-radius: 20px;
    padding: 9px 14px; font-weight: 600; min-height: 22px;
}
QPushButton[variant="text"]:hover { background: %9; }
QPushButton[variant="text"]:pressed { background: %10; }
QPushButton[variant="text"]:focus { border: 2px solid %1; padding: 7px 12px; }
QPushButton[variant="text"]:disabled { color: %7; }
QToolButton[variant="icon"] { background: transparent; border: none; border-radius: 20px; padding: 8px; }
QToolButton[variant="icon"]:hover { background: %11; }
QToolButton[variant="icon"]:pressed { background: %12; }
QToolButton[variant="icon"]:focus { border: 2px solid %1; padding: 6px; }
QToolTip { color: %13; background: %14; border: 1px solid %16; padding: 4px 8px; }
QMenuBar { background: %15; }
)"_s.arg(css(s.primary), css(s.onPrimary), primaryHover, primaryPressed, css(s.onPrimaryContainer), disabledFill,
        disabledText, css(s.outline), tintHover)
        .arg(tintPressed, neutralHover, neutralPressed, css(s.notice().text), css(s.notice().fill), css(s.surface),
            css(s.notice().edge));
}

} // namespace

ColorScheme schemeFor(ThemeMode mode)
{
    // Both modes derive from the same seed; only the dark flag differs.
    return ColorScheme::fromSeed(ColorScheme::seed(), mode == ThemeMode::Dark);
}

void apply(QApplication &application, const ColorScheme &scheme)
{
    // Switches to Fusion unless the current style is already named "fusion", so a later theme
    // change keeps the existing style object.
    if (QApplication::style()->name() != u"fusion"_s)
        QApplication::setStyle(QStyleFactory::create(u"Fusion"_s));
    // The current scheme is stored first, before the palette and style sheet changes that make
    // widgets repaint.
    ColorScheme::setCurrent(scheme);
    QApplication::setPalette(paletteOf(scheme));
    // The style sheet is set on the application instance and replaces the previous one as a whole.
    application.setStyleSheet(styleSheetOf(scheme));
}

void useBundledFonts(QApplication &application)
{
    // The report's faces: registered once for the window and the reports alike.
    const pdf::ReportFaces &faces = pdf::reportFaces();
    // If the bundled regular face did not load, the system font stays in place.
    if (!faces.regularLoaded)
        return;
    QFont font(faces.regular.family());
    // The size is given in pixels rather than points.
    font.setPixelSize(14);
    application.setFont(font);
}

} // namespace velmora::appTheme
