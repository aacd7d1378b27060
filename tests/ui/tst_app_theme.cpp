/*
 * Checks the application's theme. Qt's own dialog buttons must come out in Italian once Qt's
 * translations are installed, and each scheme's pairs of text and background must reach a 4.5:1
 * contrast ratio. The light page grey, the accent's hue and what apply() leaves in the palette,
 * the current scheme and the style sheet are checked too. The two helpers compute relative
 * luminance and contrast ratio with the WCAG formulas, working from the sRGB channels QColor gives
 * as 0 to 1.
 */
#include "app/app_theme.h"
#include "app/application.h"
#include "widgets/color_scheme.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

#include <cmath>

using namespace velmora;

namespace {

// Each channel is linearised first: values at or below 0.03928 are divided by 12.92, and larger
// ones are raised to 2.4 after the offset. The weighted sum then runs from 0 for black to 1 for
// white.
double luminance(const QColor &color)
{
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

class TestAppTheme : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt's own dialogs (open, save, print, "already exists") speak the application's language.
    void qtDialogs_speakItalian()
    {
        // Installing has to succeed before the texts can be compared. The three texts then come
        // from Qt's own Italian catalogue, not from the application's strings.
        QVERIFY(installQtTranslations(*qApp));
        const QDialogButtonBox box(QDialogButtonBox::Open | QDialogButtonBox::Save | QDialogButtonBox::Cancel);
        QCOMPARE(box.button(QDialogButtonBox::Open)->text(), QStringLiteral("Apri"));
        QCOMPARE(box.button(QDialogButtonBox::Save)->text(), QStringLiteral("Salva"));
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Annulla"));
    }

    // Text must stay readable on what it stands on, in both themes, whatever the tones.
    void schemes_keepTextReadable_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void schemes_keepTextReadable()
    {
        QFETCH(bool, dark);
        const ColorScheme s = appTheme::schemeFor(dark ? ThemeMode::Dark : ThemeMode::Light);
        QCOMPARE(s.dark, dark);
        // Each pair is written as text first and then the ground it stands on. The same onSurface
        // is checked against four different grounds.
        const std::pair<QColor, QColor> pairs[] = {
            { s.onPrimary, s.primary },
            { s.onPrimaryContainer, s.primaryContainer },
            { s.onTertiaryContainer, s.tertiaryContainer },
            { s.onError, s.error },
            { s.onSurface, s.surface },
            { s.onSurface, s.background },
            { s.onSurface, s.surfaceContainerLowest },
            { s.onSurface, s.surfaceContainerHighest },
            { s.onSurfaceVariant, s.surfaceContainerLow },
            { s.primary, s.background },
            { s.onInverseSurface, s.inverseSurface },
        };
        for (const auto &[text, ground] : pairs)
            QVERIFY2(contrast(text, ground) >= 4.5, qPrintable(text.name() + u" on "_qs + ground.name()));
        // Surfaces step apart, in the direction of the theme.
        const double step = dark ? 1 : -1;
        QVERIFY(step * (luminance(s.surfaceContainerHighest) - luminance(s.surfaceContainerLowest)) > 0);
    }

    void lightPage_isTheApplicationsGrey()
    {
        QCOMPARE(appTheme::schemeFor(ThemeMode::Light).background, QColor(0xF4, 0xF6, 0xF8));
        // In the dark theme the page and the surface are the same colour.
        QCOMPARE(appTheme::schemeFor(ThemeMode::Dark).background, appTheme::schemeFor(ThemeMode::Dark).surface);
    }

    // The accent keeps the seed's hue: the navy reads as navy, not as another blue.
    void primary_keepsTheSeedsHue()
    {
        const QColor seed = ColorScheme::seed();
        for (const ThemeMode mode : { ThemeMode::Light, ThemeMode::Dark }) {
            const QColor primary = appTheme::schemeFor(mode).primary;
            // hslHueF runs from 0 to 1, so 0.04 allows about 14 degrees of hue between the seed
            // and either theme's primary.
            QVERIFY(std::abs(primary.hslHueF() - seed.hslHueF()) < 0.04);
        }
    }

    void apply_setsPaletteAndCurrentScheme()
    {
        const ColorScheme dark = appTheme::schemeFor(ThemeMode::Dark);
        // apply() has to update three places from one scheme: the current scheme, the palette
        // (Window from the background, Highlight from the primary) and the style sheet, which must
        // contain the primary's #rrggbb name.
        appTheme::apply(*qApp, dark);
        QCOMPARE(ColorScheme::current(), dark);
        QCOMPARE(QApplication::palette().color(QPalette::Window), dark.background);
        QCOMPARE(QApplication::palette().color(QPalette::Highlight), dark.primary);
        QVERIFY(qApp->styleSheet().contains(dark.primary.name()));
    }
};

// Builds the QApplication that the first test installs translations into.
QTEST_MAIN(TestAppTheme)
#include "tst_app_theme.moc"
