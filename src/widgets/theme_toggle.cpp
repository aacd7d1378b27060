/*
 * Builds the top bar's theme switch. setMode sets the icon, tooltip and accessible name from the
 * mode it is given. A click only emits changeRequested with the opposite mode, and m_mode stays as
 * it is until setMode is called again.
 */
#include "widgets/theme_toggle.h"

#include "widgets/buttons.h"
#include "widgets/icons.h"

namespace velmora {

using namespace Qt::StringLiterals;

ThemeToggle::ThemeToggle(ThemeMode mode, QWidget *parent) : QToolButton(parent), m_mode(mode)
{
    setObjectName(u"theme-toggle"_s);
    buttons::styleAsIcon(*this);
    setMode(mode);
    connect(this, &QToolButton::clicked, this,
        [this] { Q_EMIT changeRequested(m_mode == ThemeMode::Dark ? ThemeMode::Light : ThemeMode::Dark); });
}

void ThemeToggle::setMode(ThemeMode mode)
{
    m_mode = mode;
    const bool dark = mode == ThemeMode::Dark;
    setIcon(
        icons::icon(dark ? u"light_mode"_s : u"dark_mode"_s, icons::Tint::OnSurfaceVariant, icons::Style::Outlined));
    setToolTip(dark ? u"Usa tema chiaro"_s : u"Usa tema scuro"_s);
    setAccessibleName(toolTip());
}

} // namespace velmora
