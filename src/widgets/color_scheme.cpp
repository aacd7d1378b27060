/*
 * Derives a whole colour scheme from one seed colour. The seed is converted to CIE Lab to get its
 * hue angle and chroma. Tonal palettes are built at that hue, with a tertiary turned 60 degrees
 * and a fixed red. Each role then takes a fixed tone for the light or the dark theme. A tone the
 * screen cannot show keeps its lightness and loses chroma, found by bisection. One scheme, held in
 * a function-local static, is current for the whole process, and setCurrent() overwrites it.
 */
#include "widgets/color_scheme.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velmora {

namespace {

// ---- CIE L*a*b* under D65, from and to sRGB

struct Lab {
    // l is lightness from 0 (black) to 100 (white); a and b place the colour around grey, and
    // their distance from zero is its chroma.
    double l, a, b;
};

double toLinear(double channel)
{
    // Undoes the sRGB curve: a straight segment below 0.04045, a 2.4 power above it.
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double fromLinear(double channel)
{
    // The inverse of toLinear, switching at the linear value that 0.04045 decodes to.
    return channel <= 0.0031308 ? channel * 12.92 : 1.055 * std::pow(channel, 1 / 2.4) - 0.055;
}

// The D65 white point in XYZ; dividing by it maps sRGB white to l 100 with a and b zero.
constexpr double whiteX = 0.95047;
constexpr double whiteY = 1.0;
constexpr double whiteZ = 1.08883;

double labF(double t)
{
    constexpr double delta = 6.0 / 29.0;
    // Above (6/29)^3 this is a cube root; below it a straight line avoids the cube root's steep
    // slope near black.
    return t > delta * delta * delta ? std::cbrt(t) : t / (3 * delta * delta) + 4.0 / 29.0;
}

double labFInverse(double t)
{
    constexpr double delta = 6.0 / 29.0;
    // Inverts labF, switching at 6/29, which is labF of the threshold used there.
    return t > delta ? t * t * t : 3 * delta * delta * (t - 4.0 / 29.0);
}

Lab toLab(const QColor &color)
{
    const double r = toLinear(color.redF());
    const double g = toLinear(color.greenF());
    const double b = toLinear(color.blueF());
    // Linear sRGB to XYZ.
    const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
    const double fx = labF(x / whiteX);
    const double fy = labF(y / whiteY);
    const double fz = labF(z / whiteZ);
    // Lightness depends only on Y: for white fy is 1, giving l 100 and a and b zero.
    return { 116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz) };
}

// The sRGB channels of a Lab colour, possibly outside 0..1.
void toRgb(const Lab &lab, double &r, double &g, double &b)
{
    const double fy = (lab.l + 16) / 116;
    const double x = whiteX * labFInverse(fy + lab.a / 500);
    const double y = whiteY * labFInverse(fy);
    const double z = whiteZ * labFInverse(fy - lab.b / 200);
    // XYZ back to linear sRGB, then encoded; out-of-range results are left for the caller to test.
    r = fromLinear(3.2404542 * x - 1.5371385 * y - 0.4985314 * z);
    g = fromLinear(-0.9692660 * x + 1.8760108 * y + 0.0415560 * z);
    b = fromLinear(0.0556434 * x - 0.2040259 * y + 1.0572252 * z);
}

bool inGamut(double r, double g, double b)
{
    // The tolerance lets rounding errors pass, so a colour like pure white is not rejected as out
    // of gamut.
    constexpr double slack = 1e-4;
    return r >= -slack && r <= 1 + slack && g >= -slack && g <= 1 + slack && b >= -slack && b <= 1 + slack;
}

// A tonal palette: one hue and chroma, any tone. A colour the screen cannot show loses
// chroma until it can, never tone.
class TonalPalette {
public:
    // The hue is kept in radians for the cos and sin in at().
    TonalPalette(double hueDegrees, double chroma) : m_hue(hueDegrees * std::numbers::pi / 180), m_chroma(chroma) { }

    QColor tone(double tone) const
    {
        // Bisection bounds: low is a chroma known to fit, high one that may not; grey (chroma 0)
        // fits at any tone.
        double low = 0;
        double high = m_chroma;
        double r = 0, g = 0, b = 0;
        // At full chroma in gamut there is no search.
        toRgb(at(tone, high), r, g, b);
        if (!inGamut(r, g, b)) {
            // 24 halvings shrink the gap to chroma/2^24; for chroma 40 that is about two
            // millionths.
            for (int i = 0; i < 24; ++i) {
                const double mid = (low + high) / 2;
                toRgb(at(tone, mid), r, g, b);
                if (inGamut(r, g, b))
                    low = mid;
                else
                    high = mid;
            }
            // Uses low, the largest chroma found that fits.
            toRgb(at(tone, low), r, g, b);
        }
        // Clamping drops the slack that inGamut allowed.
        return QColor::fromRgbF(
            float(std::clamp(r, 0.0, 1.0)), float(std::clamp(g, 0.0, 1.0)), float(std::clamp(b, 0.0, 1.0)));
    }

private:
    Lab at(double tone, double chroma) const { return { tone, chroma * std::cos(m_hue), chroma * std::sin(m_hue) }; }

    double m_hue;
    double m_chroma;
};

} // namespace

ColorScheme ColorScheme::fromSeed(const QColor &seed, bool dark)
{
    const Lab lab = toLab(seed);
    // The Lab hue angle in degrees, measured from the +a axis.
    const double hue = std::atan2(lab.b, lab.a) * 180 / std::numbers::pi;
    const double chroma = std::hypot(lab.a, lab.b);
    // A dark, muted seed still gives an accent that reads as colour.
    const TonalPalette primary(hue, std::max(chroma, 40.0));
    const TonalPalette secondary(hue, std::max(chroma / 3, 14.0));
    const TonalPalette tertiary(hue + 60, std::max(chroma / 2, 26.0));
    // Neutrals carry only a trace of the seed's hue: chroma 4, and 9 for the variant.
    const TonalPalette neutral(hue, 4);
    const TonalPalette neutralVariant(hue, 9);
    // The error palette ignores the seed, so errors look the same for any seed.
    const TonalPalette red(35, 62);

    // The tone of a role in the light scheme, then in the dark one.
    const auto pick = [dark](const TonalPalette &palette, double light, double darkTone) {
        return palette.tone(dark ? darkTone : light);
    };

    ColorScheme s;
    s.dark = dark;
    // Light schemes put dark tones on light surfaces and dark schemes the reverse: primary is tone
    // 40 in light, 80 in dark.
    s.primary = pick(primary, 40, 80);
    s.onPrimary = pick(primary, 100, 20);
    s.primaryContainer = pick(primary, 90, 30);
    s.onPrimaryContainer = pick(primary, 10, 90);
    s.secondaryContainer = pick(secondary, 90, 30);
    s.onSecondaryContainer = pick(secondary, 10, 90);
    s.tertiary = pick(tertiary, 40, 80);
    s.tertiaryContainer = pick(tertiary, 90, 30);
    s.onTertiaryContainer = pick(tertiary, 10, 90);
    s.error = pick(red, 40, 80);
    s.onError = pick(red, 100, 20);
    s.surface = pick(neutral, 98, 6);
    s.onSurface = pick(neutral, 10, 90);
    s.onSurfaceVariant = pick(neutralVariant, 30, 80);
    s.surfaceContainerLowest = pick(neutral, 100, 4);
    s.surfaceContainerLow = pick(neutral, 96, 10);
    s.surfaceContainer = pick(neutral, 94, 12);
    s.surfaceContainerHigh = pick(neutral, 92, 17);
    s.surfaceContainerHighest = pick(neutral, 90, 22);
    s.outline = pick(neutralVariant, 50, 60);
    s.outlineVariant = pick(neutralVariant, 80, 30);
    s.inverseSurface = pick(neutral, 20, 90);
    s.onInverseSurface = pick(neutral, 95, 20);
    s.shadow = QColor(0, 0, 0);
    // The light page is the application's own grey; the dark one is the scheme's surface.
    s.background = dark ? s.surface : QColor(0xF4, 0xF6, 0xF8);
    return s;
}

namespace {

ColorScheme &currentScheme()
{
    // Built on first use as the light scheme from seed(); setCurrent() replaces it later.
    static ColorScheme scheme = ColorScheme::fromSeed(ColorScheme::seed(), false);
    return scheme;
}

} // namespace

const ColorScheme &ColorScheme::current()
{
    return currentScheme();
}

void ColorScheme::setCurrent(const ColorScheme &scheme)
{
    // Assigns into the same object, so references from current() stay valid and see the new
    // colours.
    currentScheme() = scheme;
}

ColorScheme::Notice ColorScheme::notice() const
{
    // In the dark theme a notice takes the highest surface container with the outline; in the
    // light theme it takes the inverse surface, which also serves as its third colour.
    if (dark)
        return { surfaceContainerHighest, onSurface, outline };
    return { inverseSurface, onInverseSurface, inverseSurface };
}

} // namespace velmora
