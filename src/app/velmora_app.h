#pragma once

#include "models/branding_settings.h"
#include "services/branding_store.h"
#include "services/theme_store.h"
#include "velmora_export.h"

#include <QObject>

#include <atomic>
#include <chrono>
#include <memory>

namespace velmora {

class BackgroundWork;

// The application's root state: the theme mode and the branding. The database is opened
// first, off the window's thread, waiting a while for another program that holds it; then both
// are loaded from the settings (and again when the coach retries a failed start), applied at
// once when they change, then stored; a value that cannot be stored stays in use for this run,
// and failed() says so. Each change stores only the value changed, and a value is changed only
// once it has been read: a default is never written over what is stored. A stored logo larger
// than it is ever shown is scaled once, on a worker, and stored so.
class VELMORA_EXPORT VelmoraApp final : public QObject {
    Q_OBJECT
public:
    // How long the opening waits for another program that holds the database.
    static constexpr std::chrono::milliseconds openingPatience { 10'000 };

    explicit VelmoraApp(QObject *parent = nullptr);
    // Tells an opening still waiting to give up.
    ~VelmoraApp() override;

    // Opens the database on a worker, then loads the theme and the branding: opened(), or
    // openFailed() with why. Nothing while an opening runs.
    void open();
    bool isOpening() const { return m_opening; }
    void setOpeningPatience(std::chrono::milliseconds patience) { m_patience = patience; }

    // Reads the stored theme and branding, once the database is open. What cannot be read
    // keeps its default (light, no organization, no logo) and cannot be changed until it is
    // read; nothing is written back.
    void load();
    bool isThemeRead() const { return m_themeRead; }
    bool isBrandingRead() const { return m_brandingRead; }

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
    // The database is open and the theme and branding were read (as far as they could be).
    void opened();
    // Why the database could not be opened, without the paths of its files.
    void openFailed(const QString &message);
    // What has been read changed: isThemeRead(), isBrandingRead().
    void readChanged();
    // Something the coach should know that went right (a stored logo made smaller).
    void message(const QString &text);

private:
    ThemeStore m_themeStore;
    BrandingStore m_brandingStore;
    ThemeMode m_themeMode = ThemeMode::Light;
    BrandingSettings m_branding;
    BackgroundWork *m_work;
    std::shared_ptr<std::atomic<bool>> m_cancelled = std::make_shared<std::atomic<bool>>(false);
    std::chrono::milliseconds m_patience = openingPatience;
    bool m_opening = false;
    bool m_themeRead = false;
    bool m_brandingRead = false;

    void shrinkStoredLogo();
};

} // namespace velmora
