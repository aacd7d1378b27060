#pragma once

#include "repositories/settings_repository.h"

namespace velmora {

enum class ThemeMode { Light, Dark };

// The light/dark choice under `theme_mode`.
class VELMORA_EXPORT ThemeStore {
public:
    explicit ThemeStore(SettingsRepository settings = {}) : m_settings(settings) { }

    // Dark exactly when "dark" is stored; light otherwise.
    ThemeMode load() const;
    void save(ThemeMode mode) const;

private:
    SettingsRepository m_settings;
};

} // namespace velmora
