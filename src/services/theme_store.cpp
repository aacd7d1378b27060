#include "services/theme_store.h"

namespace velmora {

using namespace Qt::StringLiterals;

ThemeMode ThemeStore::load() const
{
    return m_settings.read(settingKeys::themeMode) == u"dark"_s ? ThemeMode::Dark : ThemeMode::Light;
}

void ThemeStore::save(ThemeMode mode) const
{
    m_settings.write(settingKeys::themeMode, mode == ThemeMode::Dark ? u"dark"_s : u"light"_s);
}

} // namespace velmora
