/*
 * Holds the theme and branding state and opens the database on a worker. open() runs the opening
 * with the patience and a shared cancel flag, and the main-thread callback then calls load().
 * load() reads both stores and unlocks the change methods. Each change method applies and emits
 * the new value first, then saves it; a save that throws becomes failed().
 */
#include "app/velmora_app.h"

#include "database/app_database.h"
#include "database/database_error.h"
#include "models/error.h"
#include "screens/home/branding_actions.h"
#include "services/background_work.h"

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

// Why the database did not open, as the window says it.
QString openingFailure(const DatabaseError &error)
{
    // A busy database gets its own text asking to retry; any other error keeps its text without
    // paths.
    if (error.isBusy())
        return u"Impossibile aprire il database: un altro programma lo sta usando. Attendi che finisca, oppure "
               u"chiudilo, e premi Riprova."_s;
    return error.withoutPaths();
}

} // namespace

VelmoraApp::VelmoraApp(QObject *parent) : QObject(parent), m_work(new BackgroundWork(this, 1)) { }

VelmoraApp::~VelmoraApp()
{
    // The worker is waited for as this object goes: an opening still waiting stops now.
    m_cancelled->store(true);
}

void VelmoraApp::open()
{
    // Keeps a second opening from being queued while the first still waits on the database.
    if (m_opening)
        return;
    m_opening = true;
    m_work->run<QString>(
        [patience = m_patience, cancelled = m_cancelled]() -> QString {
            try {
                AppDatabase::instance().open(patience, cancelled.get());
                // An empty string means success: the failure text and success share one QString.
                return QString();
            } catch (const DatabaseError &error) {
                return openingFailure(error);
            }
        },
        [this](const QString &failure) {
            m_opening = false;
            if (!failure.isEmpty()) {
                Q_EMIT openFailed(failure);
                return;
            }
            load();
            Q_EMIT opened();
        },
        [this](const QString &failure) {
            // The worker's own failure path is reported as a failed opening too.
            m_opening = false;
            Q_EMIT openFailed(failure);
        });
}

void VelmoraApp::load()
{
    try {
        const ThemeMode mode = m_themeStore.load();
        // Set before comparing, so a stored value equal to the default still unlocks
        // changeTheme().
        m_themeRead = true;
        if (mode != m_themeMode) {
            m_themeMode = mode;
            Q_EMIT themeModeChanged(mode);
        }
    } catch (const std::exception &) {
        // The light theme stays; the next start tries again.
    }
    try {
        BrandingSettings branding = m_brandingStore.load();
        m_brandingRead = true;
        if (!(branding == m_branding)) {
            m_branding = std::move(branding);
            Q_EMIT brandingChanged(m_branding);
        }
    } catch (const std::exception &) {
        // The default branding stays.
    }
    // Emitted even when both reads threw, so listeners re-check isThemeRead() and
    // isBrandingRead().
    Q_EMIT readChanged();
    shrinkStoredLogo();
}

void VelmoraApp::shrinkStoredLogo()
{
    const std::optional<QByteArray> stored = m_branding.logoBytes();
    // A logo chosen before logos were kept at the size they are used at: every editor and every
    // report would decode it whole.
    if (!stored || !brandingActions::isOversizedLogo(*stored))
        return;
    m_work->run<brandingActions::LogoChoice>(
        [logo = *stored] { return brandingActions::prepareLogo(u"salvato"_s, logo); },
        [this, stored](const brandingActions::LogoChoice &choice) {
            // Another logo may have been chosen while the worker scaled this one; the scaled copy
            // is then dropped.
            if (m_branding.logoBytes() != stored)
                return;
            if (choice.bytes)
                changeLogo(choice.bytes);
            if (!choice.message.isEmpty())
                Q_EMIT message(choice.message);
        },
        [](const QString &) {});
}

void VelmoraApp::changeTheme(ThemeMode mode)
{
    // Before the stored theme is read, a change would overwrite it with the default on show.
    if (!m_themeRead)
        return;
    if (mode != m_themeMode) {
        m_themeMode = mode;
        Q_EMIT themeModeChanged(mode);
    }
    // The new theme stays in use even if saving throws; failed() then reports it.
    try {
        m_themeStore.save(mode);
    } catch (const std::exception &error) {
        Q_EMIT failed(windowMessage(error));
    }
}

void VelmoraApp::changeOrganization(const QString &organization)
{
    if (!m_brandingRead)
        return;
    // Keeps the logo and its damaged flag; only the organization changes.
    m_branding = BrandingSettings(organization.trimmed(), m_branding.logoBytes(), m_branding.isLogoDamaged());
    Q_EMIT brandingChanged(m_branding);
    try {
        m_brandingStore.saveOrganization(organization);
    } catch (const std::exception &error) {
        Q_EMIT failed(windowMessage(error));
    }
}

void VelmoraApp::changeLogo(const std::optional<QByteArray> &logo)
{
    if (!m_brandingRead)
        return;
    // The damaged flag is not passed on here, unlike in changeOrganization().
    m_branding = BrandingSettings(m_branding.organization(), logo);
    Q_EMIT brandingChanged(m_branding);
    try {
        m_brandingStore.saveLogo(logo);
    } catch (const std::exception &error) {
        Q_EMIT failed(windowMessage(error));
    }
}

} // namespace velmora
