/*
 * Stores the theme choice as the text "dark" or "light" through a new SettingsRepository on each
 * call.
 */
#include "services/theme_store.h"

#include "repositories/settings_repository.h"

namespace velmora {

using namespace Qt::StringLiterals;

ThemeMode ThemeStore::load() const
{
    // Any stored text other than "dark" gives Light.
    return SettingsRepository().read(settingKeys::themeMode) == u"dark"_s ? ThemeMode::Dark : ThemeMode::Light;
}

void ThemeStore::save(ThemeMode mode) const
{
    SettingsRepository().write(settingKeys::themeMode, mode == ThemeMode::Dark ? u"dark"_s : u"light"_s);
}

} // namespace velmora
