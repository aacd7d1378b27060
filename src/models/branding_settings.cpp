/*
 * Derives the window title and makes altered copies of the branding, keeping every value the
 * caller does not supply.
 */
#include "models/branding_settings.h"

namespace velmora {

QString BrandingSettings::title() const
{
    const QString name = m_organization.trimmed();
    return name.isEmpty() ? QStringLiteral("Velmora") : QStringLiteral("Velmora - ") + name;
}

BrandingSettings BrandingSettings::copyWith(
    std::optional<QString> organization, std::optional<QByteArray> logoBytes) const
{
    BrandingSettings copy = *this;
    if (organization)
        copy.m_organization = std::move(*organization);
    if (logoBytes) {
        copy.m_logoBytes = std::move(logoBytes);
        // New bytes replace the unreadable logo, so the copy is no longer marked damaged.
        copy.m_logoDamaged = false;
    }
    return copy;
}

} // namespace velmora
