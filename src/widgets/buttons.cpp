/*
 * Builds the application's buttons. Every button gets a pointing cursor, keyboard-only focus and a
 * "variant" property that the theme's style sheet selects on. Text buttons come from make(), which
 * adds an optional tinted glyph. Icon-only buttons take their shared look from styleAsIcon(),
 * which tool buttons built elsewhere also use.
 */
#include "widgets/buttons.h"

#include "widgets/icons.h"

namespace velmora::buttons {

using namespace Qt::StringLiterals;

namespace {

QPushButton *make(const QString &variant, const QString &text, const QString &glyph, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    // The style sheet chooses each button's look by this property, so the strings here must match
    // its selectors.
    button->setProperty("variant", variant);
    button->setCursor(Qt::PointingHandCursor);
    // Focus comes from the keyboard only, so a click leaves no focus ring behind.
    button->setFocusPolicy(Qt::TabFocus);
    // An empty glyph leaves the button with text only.
    if (!glyph.isEmpty()) {
        // On a filled button the glyph takes the text's colour.
        button->setIcon(icons::icon(glyph, variant == u"filled"_s ? icons::Tint::OnPrimary : icons::Tint::Primary));
        // Glyphs beside text are 18 px; icon-only buttons use 22 px.
        button->setIconSize(QSize(18, 18));
    }
    return button;
}

} // namespace

QPushButton *filled(const QString &text, const QString &glyph, QWidget *parent)
{
    return make(u"filled"_s, text, glyph, parent);
}

QPushButton *outlined(const QString &text, const QString &glyph, QWidget *parent)
{
    return make(u"outlined"_s, text, glyph, parent);
}

QPushButton *text(const QString &text, const QString &glyph, QWidget *parent)
{
    return make(u"text"_s, text, glyph, parent);
}

QToolButton *icon(const QString &glyph, const QString &tooltip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    styleAsIcon(*button);
    button->setIcon(icons::icon(glyph));
    button->setToolTip(tooltip);
    // An icon-only button has no text, so the tooltip is the only name a screen reader can
    // announce.
    button->setAccessibleName(tooltip);
    return button;
}

// Any change here also reaches tool buttons made elsewhere, not only those from icon().
void styleAsIcon(QToolButton &button)
{
    button.setIconSize(QSize(22, 22));
    // Auto-raise draws no frame until the pointer is over the button.
    button.setAutoRaise(true);
    button.setCursor(Qt::PointingHandCursor);
    button.setFocusPolicy(Qt::TabFocus);
    button.setProperty("variant", u"icon"_s);
}

} // namespace velmora::buttons
