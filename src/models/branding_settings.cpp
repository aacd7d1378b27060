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
    return BrandingSettings(
        organization ? std::move(*organization) : m_organization, logoBytes ? std::move(logoBytes) : m_logoBytes);
}

} // namespace velmora
