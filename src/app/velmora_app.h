#pragma once

#include "models/branding_settings.h"
#include "services/branding_store.h"
#include "services/theme_store.h"
#include "velmora_export.h"

#include <QObject>

namespace velmora {

// The application's root state: the theme mode and the branding. Both are loaded from the
// settings when it starts (and again when the coach retries a failed start), applied at once
// when they change, then stored; a value that cannot be stored stays in use for this run, and
// failed() says so. Each change stores only the value changed.
class VELMORA_EXPORT VelmoraApp final : public QObject {
    Q_OBJECT
public:
    explicit VelmoraApp(QObject *parent = nullptr);

    // Reads the stored theme and branding. What cannot be read keeps its default (light,
    // no organization, no logo); nothing is written back.
    void load();

    ThemeMode themeMode() const { return m_themeMode; }
    const BrandingSettings &branding() const { return m_branding; }

    void changeTheme(ThemeMode mode);
    void changeOrganization(const QString &organization);
    // Nothing removes the logo.
    void changeLogo(const std::optional<QByteArray> &logo);

Q_SIGNALS:
    void themeModeChanged(ThemeMode mode);
    void brandingChanged(const BrandingSettings &branding);
    void failed(const QString &message);

private:
    ThemeStore m_themeStore;
    BrandingStore m_brandingStore;
    ThemeMode m_themeMode = ThemeMode::Light;
    BrandingSettings m_branding;
};

} // namespace velmora
