#pragma once

#include "models/theme_mode.h"
#include "velmora_export.h"

namespace velmora {

// The light/dark choice under `theme_mode`.
class VELMORA_EXPORT ThemeStore {
public:
    // Dark exactly when "dark" is stored; light otherwise.
    ThemeMode load() const;
    void save(ThemeMode mode) const;
};

} // namespace velmora
