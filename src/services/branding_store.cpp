#include "services/branding_store.h"

#include "models/error.h"

namespace velmora {

using namespace Qt::StringLiterals;

namespace {
const QString organizationKey = u"branding_organization"_s;
const QString logoKey = u"branding_logo"_s;
} // namespace

BrandingSettings BrandingStore::load() const
{
    const QString logoText = m_settings.read(logoKey).value_or(QString());
    const QString organization = m_settings.read(organizationKey).value_or(QString());
    std::optional<QByteArray> logo;
    if (!logoText.isEmpty()) {
        auto decoded = QByteArray::fromBase64Encoding(logoText.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || logoText.size() % 4 != 0)
            throw FormatError(u"Logo memorizzato non valido"_s);
        logo = std::move(*decoded);
    }
    return BrandingSettings(organization, std::move(logo));
}

void BrandingStore::save(const BrandingSettings &branding) const
{
    m_settings.write(organizationKey, branding.organization().trimmed());
    m_settings.write(logoKey, branding.logoBytes() ? QString::fromLatin1(branding.logoBytes()->toBase64()) : QString());
}

} // namespace velmora
