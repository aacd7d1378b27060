#pragma once

#include "models/branding_settings.h"
#include "velmora_export.h"

#include <optional>

namespace velmora {

// The organization name and logo in the settings (the logo as Base64 text).
class VELMORA_EXPORT BrandingStore {
public:
    // A stored logo that is not valid Base64 loads as no logo; database errors are thrown.
    BrandingSettings load() const;
    // Both keys.
    void save(const BrandingSettings &branding) const;
    // One key each: a change writes only what the coach changed, never the other value as it
    // happens to be in memory (a default, when it could not be read).
    void saveOrganization(const QString &organization) const;
    void saveLogo(const std::optional<QByteArray> &logo) const;
};

} // namespace velmora
