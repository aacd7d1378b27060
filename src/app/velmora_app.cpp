#include "app/velmora_app.h"

#include "models/error.h"

namespace velmora {

VelmoraApp::VelmoraApp(QObject *parent) : QObject(parent) { }

void VelmoraApp::load()
{
    try {
        const ThemeMode mode = m_themeStore.load();
        if (mode != m_themeMode) {
            m_themeMode = mode;
            Q_EMIT themeModeChanged(mode);
        }
    } catch (const std::exception &) {
        // The light theme stays; the next start tries again.
    }
    try {
        BrandingSettings branding = m_brandingStore.load();
        if (!(branding == m_branding)) {
            m_branding = std::move(branding);
            Q_EMIT brandingChanged(m_branding);
        }
    } catch (const std::exception &) {
        // The default branding stays.
    }
}

void VelmoraApp::changeTheme(ThemeMode mode)
{
    if (mode != m_themeMode) {
        m_themeMode = mode;
        Q_EMIT themeModeChanged(mode);
    }
    try {
        m_themeStore.save(mode);
    } catch (const std::exception &error) {
        Q_EMIT failed(errorMessage(error));
    }
}

void VelmoraApp::changeOrganization(const QString &organization)
{
    m_branding = BrandingSettings(organization.trimmed(), m_branding.logoBytes(), m_branding.isLogoDamaged());
    Q_EMIT brandingChanged(m_branding);
    try {
        m_brandingStore.saveOrganization(organization);
    } catch (const std::exception &error) {
        Q_EMIT failed(errorMessage(error));
    }
}

void VelmoraApp::changeLogo(const std::optional<QByteArray> &logo)
{
    m_branding = BrandingSettings(m_branding.organization(), logo);
    Q_EMIT brandingChanged(m_branding);
    try {
        m_brandingStore.saveLogo(logo);
    } catch (const std::exception &error) {
        Q_EMIT failed(errorMessage(error));
    }
}

} // namespace velmora
