#include "services/theme_store.h"

namespace velmora {

using namespace Qt::StringLiterals;

namespace {
const QString themeKey = u"theme_mode"_s;
}

ThemeMode ThemeStore::load() const
{
    return m_settings.read(themeKey) == u"dark"_s ? ThemeMode::Dark : ThemeMode::Light;
}

void ThemeStore::save(ThemeMode mode) const
{
    m_settings.write(themeKey, mode == ThemeMode::Dark ? u"dark"_s : u"light"_s);
}

} // namespace velmora
