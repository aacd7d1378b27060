#include "services/branding_store.h"

#include "repositories/settings_repository.h"

namespace velmora {

using namespace Qt::StringLiterals;

BrandingSettings BrandingStore::load() const
{
    const QString logoText = SettingsRepository().read(settingKeys::brandingLogo).value_or(QString());
    const QString organization = SettingsRepository().read(settingKeys::brandingOrganization).value_or(QString());
    // A damaged logo must not take the organization's name with it: it reads as no logo,
    // and what is stored stays as it is until a new logo is chosen.
    std::optional<QByteArray> logo;
    if (!logoText.isEmpty() && logoText.size() % 4 == 0) {
        auto decoded = QByteArray::fromBase64Encoding(logoText.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            logo = std::move(*decoded);
    }
    const bool damaged = !logoText.isEmpty() && !logo;
    return BrandingSettings(organization, std::move(logo), damaged);
}

void BrandingStore::save(const BrandingSettings &branding) const
{
    saveOrganization(branding.organization());
    saveLogo(branding.logoBytes());
}

void BrandingStore::saveOrganization(const QString &organization) const
{
    SettingsRepository().write(settingKeys::brandingOrganization, organization.trimmed());
}

void BrandingStore::saveLogo(const std::optional<QByteArray> &logo) const
{
    SettingsRepository().write(settingKeys::brandingLogo, logo ? QString::fromLatin1(logo->toBase64()) : QString());
}

} // namespace velmora
