/*
 * Builds the main window around a page stack whose bottom page is the home screen, and wires the
 * home screen, the VelmoraApp root and the transient message bar together through signals. start
 * paints at once in the theme last shown on this machine, then asks the root to open the database.
 * The root's opened signal applies the stored theme and starts the home screen. Menu actions call
 * home-screen slots. updateActions recomputes whether they are enabled or checked whenever the
 * front page, readiness, backup activity, undo state or theme changes. Closing asks the home
 * screen first, then saves the geometry, starts a closing backup and hides leftover dialogs.
 */
#include "app/app_window.h"

#include "app/app_theme.h"
#include "app/velmora_app.h"
#include "platform/machine_settings.h"
#include "screens/home/backup_actions.h"
#include "screens/home/home_screen.h"
#include "services/sheet_library.h"
#include "widgets/dialogs.h"
#include "widgets/icons.h"
#include "widgets/page_stack.h"
#include "widgets/shortcuts.h"
#include "widgets/transient_message.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QStandardPaths>
#include <QVariantAnimation>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

// The undo action's label when nothing can be undone; updateActions restores it then.
const QString undoDeleteText = QStringLiteral("&Annulla eliminazione");
// The machine-settings key holding "dark" or "light". Any other stored value, or none, reads as
// light.
const QString lastThemeSetting = QStringLiteral("window/theme");

// The old look laid over the new one, fading away: the theme change animates.
class FadeOverlay final : public QWidget {
public:
    // Covers the parent's current rect and lets mouse events through. It fades the snapshot from
    // opacity 1 to 0 over 200 ms, repainting at each animation step, and deletes itself when the
    // animation finishes, so the caller keeps no pointer to it.
    FadeOverlay(QWidget *parent, QPixmap before) : QWidget(parent), m_before(std::move(before))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(parent->rect());
        m_animation.setStartValue(1.0);
        m_animation.setEndValue(0.0);
        m_animation.setDuration(200);
        m_animation.setEasingCurve(QEasingCurve::InOutQuad);
        connect(&m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
        connect(&m_animation, &QVariantAnimation::finished, this, &QObject::deleteLater);
        show();
        raise();
        m_animation.start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // At the end value of 0, nothing of the old look is drawn.
        painter.setOpacity(m_animation.currentValue().toDouble());
        painter.drawPixmap(0, 0, m_before);
    }

private:
    QPixmap m_before;
    QVariantAnimation m_animation;
};

} // namespace

AppWindow::AppWindow(Platform &platform, const Clock &clock, QWidget *parent) :
    QMainWindow(parent),
    m_root(new VelmoraApp(this)),
    m_pages(new PageStack),
    m_home(new HomeScreen(platform, clock, *m_pages)),
    m_messages(nullptr)
{
    setObjectName(u"main-window"_s);
    setWindowIcon(QIcon(u":/ui/icons/velmora.svg"_s));
    setCentralWidget(m_pages);
    m_messages = new TransientMessage(m_pages);
    // The home screen is the stack's bottom page, and updateActions compares the top page against
    // it.
    m_pages->push(m_home);
    resize(1200, 800);
    setMinimumSize(360, 480);

    // These are the root's values before the database opens. The opened handler sets the theme
    // again once the stored one has been read.
    m_home->setThemeMode(m_root->themeMode());
    m_home->setBranding(m_root->branding());
    setWindowTitle(m_root->branding().title());

    connect(m_home, &HomeScreen::themeChangeRequested, m_root, &VelmoraApp::changeTheme);
    connect(m_home, &HomeScreen::organizationChangeRequested, m_root, &VelmoraApp::changeOrganization);
    connect(m_home, &HomeScreen::logoChangeRequested, m_root, &VelmoraApp::changeLogo);
    connect(m_home, &HomeScreen::reloadRequested, m_root, &VelmoraApp::load);
    connect(m_home, &HomeScreen::quitRequested, this, &QWidget::close);
    connect(
        m_home, &HomeScreen::transientMessage, m_messages, qOverload<const QString &>(&TransientMessage::showMessage));
    connect(m_home, &HomeScreen::deletedMessage, this, [this](const QString &text) {
        // A guarded pointer, because the message's button may be pressed after the home screen has
        // been destroyed; the action then does nothing.
        QPointer<HomeScreen> home(m_home);
        // The message goes after a while; the delete can still be undone from the menu or with
        // Ctrl+Z until the next one.
        m_messages->showMessage(text,
            { .label = u"Annulla"_s,
                .run =
                    [home] {
                        if (home)
                            home->undoDelete();
                    } },
            10'000);
    });
    connect(m_root, &VelmoraApp::failed, m_messages, qOverload<const QString &>(&TransientMessage::showMessage));
    connect(m_root, &VelmoraApp::message, m_messages, qOverload<const QString &>(&TransientMessage::showMessage));
    connect(m_root, &VelmoraApp::opened, this, [this] {
        // The stored theme, whichever the first frame had.
        m_home->setThemeMode(m_root->themeMode());
        // Animates only when the window is visible. Because start already applied the last-shown
        // theme, a stored theme that matches it causes no restyle.
        applyTheme(isVisible());
        // The home screen starts only once the database is open and the theme is settled.
        m_home->start();
    });
    connect(m_root, &VelmoraApp::openFailed, m_home, &HomeScreen::showOpeningFailure);
    connect(m_root, &VelmoraApp::readChanged, this, [this] {
        // While branding or theme cannot be read, the home screen is told so, and updateActions
        // disables the dark-theme action too.
        m_home->setBrandingAvailable(m_root->isBrandingRead());
        m_home->setThemeAvailable(m_root->isThemeRead());
        updateActions();
    });
    connect(m_home, &HomeScreen::reopenRequested, m_root, &VelmoraApp::open);
    connect(m_root, &VelmoraApp::themeModeChanged, this, [this](ThemeMode mode) {
        m_home->setThemeMode(mode);
        applyTheme(isVisible());
    });
    connect(m_root, &VelmoraApp::brandingChanged, this, [this](const BrandingSettings &branding) {
        m_home->setBranding(branding);
        setWindowTitle(branding.title());
    });
    connect(m_pages, &PageStack::topChanged, this, [this] { updateActions(); });
    connect(m_home, &HomeScreen::readyChanged, this, [this] { updateActions(); });
    connect(m_home, &HomeScreen::backupBusyChanged, this, [this](bool busy) {
        // workFinished is emitted each time backup work ends, which is the signal a wait on
        // isFinishingWork listens for.
        updateActions();
        if (!busy)
            Q_EMIT workFinished();
    });
    connect(m_home, &HomeScreen::undoChanged, this, [this] { updateActions(); });

    // Ending the desktop session may end the process without closing this window, and a
    // quit may come from elsewhere than the window: the open sheet is stored first.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { flushEdits(); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { flushEdits(); });

    // Alt+Left asks the page stack to pop its top page.
    auto *back = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this);
    connect(back, &QShortcut::activated, m_pages, &PageStack::pop);

    buildMenus();
}

AppWindow::~AppWindow() = default;

void AppWindow::start()
{
    // The window paints at once, in the theme this machine showed last, while the database
    // opens on a worker; the stored theme and branding follow as soon as it is open.
    m_appliedTheme = lastShownTheme();
    // The theme is applied directly rather than through applyTheme, with m_appliedTheme set first,
    // so that applyTheme's later comparison finds it already in place.
    appTheme::apply(*qApp, appTheme::schemeFor(*m_appliedTheme));
    m_home->setThemeMode(*m_appliedTheme);
    // Geometry is restored before the window is first shown, so it appears at its final place.
    restoreGeometryFromLastRun();
    m_home->showOpening();
    m_root->open();
}

ThemeMode AppWindow::lastShownTheme()
{
    return machineSettings().value(lastThemeSetting).toString() == u"dark"_s ? ThemeMode::Dark : ThemeMode::Light;
}

void AppWindow::buildMenus()
{
    QMenu *file = menuBar()->addMenu(u"&File"_s);
    // The actions are kept in members so updateActions can enable them. Quit and About stay local
    // and are always enabled.
    m_newSheet = file->addAction(
        icons::icon(u"person_add"_s), u"&Nuova scheda"_s, QKeySequence::New, m_home, &HomeScreen::newSheet);
    file->addSeparator();
    m_import
        = file->addAction(icons::icon(u"download"_s), u"&Importa database…"_s, m_home, &HomeScreen::importDatabase);
    m_export = file->addAction(icons::icon(u"upload"_s), u"&Esporta database…"_s, m_home, &HomeScreen::exportDatabase);
    m_backups = file->addAction(icons::icon(u"history"_s), u"&Backup automatici…"_s, m_home, &HomeScreen::showBackups);
    file->addSeparator();
    m_batchReports
        = file->addAction(icons::icon(u"picture_as_pdf"_s), u"&Report PDF…"_s, m_home, &HomeScreen::reportGridAthletes);
    m_batchReports->setObjectName(u"batch-report-action"_s);
    file->addSeparator();
    m_technician = file->addAction(icons::icon(u"person"_s), u"&Tecnico…"_s, m_home, &HomeScreen::changeTechnician);
    file->addSeparator();
    QAction *quit = file->addAction(u"&Esci"_s, this, &QWidget::close);
    quit->setShortcuts(shortcuts::quit());
    // The quit and about roles let platforms that have an application menu, such as macOS, move
    // these actions into it.
    quit->setMenuRole(QAction::QuitRole);

    QMenu *edit = menuBar()->addMenu(u"&Modifica"_s);
    m_undoDelete
        = edit->addAction(icons::icon(u"undo"_s), undoDeleteText, QKeySequence::Undo, m_home, &HomeScreen::undoDelete);
    m_undoDelete->setObjectName(u"undo-delete-action"_s);
    edit->addSeparator();
    m_search = edit->addAction(
        icons::icon(u"search"_s), u"&Cerca atleta"_s, QKeySequence::Find, m_home, &HomeScreen::focusSearch);

    QMenu *view = menuBar()->addMenu(u"&Visualizza"_s);
    m_darkTheme = view->addAction(u"Tema &scuro"_s);
    m_darkTheme->setCheckable(true);
    m_darkTheme->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
    // triggered passes the new checked state. The change goes to the root, whose themeModeChanged
    // signal applies the theme and rechecks the action through updateActions.
    connect(m_darkTheme, &QAction::triggered, this,
        [this](bool dark) { m_root->changeTheme(dark ? ThemeMode::Dark : ThemeMode::Light); });

    QMenu *help = menuBar()->addMenu(u"&Aiuto"_s);
    QAction *about = help->addAction(u"&Informazioni su Velmora"_s, this, &AppWindow::showAbout);
    about->setMenuRole(QAction::AboutRole);
    // Run once here so the actions start in a consistent state before any signal arrives.
    updateActions();
}

void AppWindow::updateActions()
{
    // Home-screen actions act on the home screen only while it is in front.
    const bool homeInFront = m_pages->top() == m_home;
    // Ready requires the home page in front and the home screen reporting ready, so any page
    // pushed over it disables these actions.
    const bool ready = homeInFront && m_home->isReady();
    // The member actions stay null until buildMenus creates them, hence the checks.
    for (QAction *action : { m_newSheet, m_search, m_technician, m_batchReports }) {
        if (action)
            action->setEnabled(ready);
    }
    // One backup operation at a time.
    for (QAction *action : { m_import, m_export, m_backups }) {
        if (action)
            action->setEnabled(ready && !m_home->isBackupBusy());
    }
    if (m_undoDelete) {
        // An empty undo text means nothing can be undone: the default label shows and the action
        // is disabled. Otherwise the home screen's text becomes the label, with a text like "A&B"
        // shown as "A&&B".
        const QString undo = m_home->undoText();
        // A name's "&" is no mnemonic.
        m_undoDelete->setText(undo.isEmpty() ? undoDeleteText : QString(undo).replace(u'&', u"&&"_s));
        m_undoDelete->setEnabled(ready && !undo.isEmpty());
    }
    if (m_darkTheme) {
        m_darkTheme->setChecked(m_root->themeMode() == ThemeMode::Dark);
        m_darkTheme->setEnabled(m_root->isThemeRead());
    }
}

void AppWindow::applyTheme(bool animated)
{
    // Most starts find the theme the first frame had: nothing to restyle then.
    if (m_appliedTheme == m_root->themeMode()) {
        updateActions();
        return;
    }
    m_appliedTheme = m_root->themeMode();
    QPixmap before;
    // The snapshot is taken before the new scheme is applied, so the overlay shows the old look
    // fading away. With no animation or no central widget, the theme switches without a fade.
    if (animated && centralWidget())
        before = centralWidget()->grab();
    appTheme::apply(*qApp, appTheme::schemeFor(m_root->themeMode()));
    // The next start paints its first frame in it, before the stored theme can be read.
    machineSettings().setValue(lastThemeSetting, m_root->themeMode() == ThemeMode::Dark ? u"dark"_s : u"light"_s);
    updateActions();
    if (!before.isNull())
        fadeFrom(before);
}

void AppWindow::fadeFrom(const QPixmap &before)
{
    // The central widget becomes the overlay's parent, and the overlay deletes itself when its
    // fade ends.
    new FadeOverlay(centralWidget(), before);
}

void AppWindow::showAbout()
{
    QMessageBox about(this);
    about.setWindowTitle(u"Informazioni su Velmora"_s);
    about.setIconPixmap(QIcon(u":/ui/icons/velmora.svg"_s).pixmap(64, 64));
    // Shows whatever version the application object was given.
    about.setText(u"<b>Velmora %1</b>"_s.arg(QApplication::applicationVersion()));
    about.setInformativeText(u"Schede di valutazione degli atleti di tiro con l’arco: anagrafica, profilo "
                             u"sportivo, attrezzatura, 40 elementi valutati, piano di sviluppo e report PDF."_s);
    about.addButton(u"Chiudi"_s, QMessageBox::AcceptRole);
    about.exec();
}

bool AppWindow::isFinishingWork() const
{
    // Finishing work here means the home screen's backup-busy state only.
    return m_home->isBackupBusy();
}

bool AppWindow::flushEdits()
{
    return m_home->flushEdits();
}

void AppWindow::closeEvent(QCloseEvent *event)
{
    // A second request (a signal, the quit keys again) while the first one asks gets its answer.
    if (m_closing) {
        event->ignore();
        return;
    }
    // The flag stays set while mayQuit runs, since a question it asks can let further close
    // requests arrive. The rollback clears the flag on every return path.
    const QScopedValueRollback closing(m_closing, true);
    // When the home screen refuses, the close is ignored and nothing, geometry included, is saved.
    if (!m_home->mayQuit()) {
        event->ignore();
        return;
    }
    // Geometry is saved only for a close that gets past mayQuit.
    saveGeometryForNextRun();
    // Written on a worker while the window goes; the process ends only once it is done. A
    // database without sheets holds nothing worth a copy.
    if (m_home->isReady() && !m_home->library().sheets().isEmpty())
        m_home->backups().backUp(HomeBackups::When::Closing);
    // A question still open, the first-start one, goes with the window.
    for (QDialog *dialog : findChildren<QDialog *>(Qt::FindDirectChildrenOnly))
        dialog->hide();
    event->accept();
}

void AppWindow::bringToFront()
{
    // Clears only the minimised flag, so a maximised or full-screen state is kept.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    // The application's active modal widget takes precedence. Otherwise the first visible
    // direct-child dialog is raised above the window.
    QWidget *question = QApplication::activeModalWidget();
    for (QDialog *dialog : findChildren<QDialog *>(Qt::FindDirectChildrenOnly)) {
        if (!question && dialog->isVisible())
            question = dialog;
    }
    if (question) {
        question->raise();
        question->activateWindow();
    }
}

void AppWindow::openBackupFile(const QString &path)
{
    bringToFront();
    // bringToFront has already raised any open question. While a modal widget is still active, the
    // file is not opened and the coach is asked to close it first.
    if (QApplication::activeModalWidget()) {
        m_messages->showMessage(u"Chiudi prima la finestra aperta in Velmora, poi apri di nuovo il file"_s);
        return;
    }
    // The preview belongs to the home screen; an open sheet closes first, storing its edits,
    // unless the coach keeps it when asked.
    while (m_pages->top() != m_home) {
        const QWidget *page = m_pages->top();
        if (!m_pages->pop() && m_pages->top() == page)
            return;
    }
    m_home->openBackupFile(path);
}

void AppWindow::restoreGeometryFromLastRun()
{
    const QByteArray geometry = machineSettings().value(u"geometry"_s).toByteArray();
    // Falls back when nothing was stored or the stored bytes are rejected: 90% of the primary
    // screen's available area, capped at 1280×860 and centred. For example, a 1366×728 area gives
    // a 1229×655 window.
    if (geometry.isEmpty() || !restoreGeometry(geometry)) {
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect available = screen->availableGeometry();
            resize(std::min(1280, available.width() * 9 / 10), std::min(860, available.height() * 9 / 10));
            move(available.center() - rect().center());
        }
    }
}

void AppWindow::saveGeometryForNextRun() const
{
    QSettings settings = machineSettings();
    // Stored under "geometry", the key restoreGeometryFromLastRun reads on the next start.
    settings.setValue(u"geometry"_s, saveGeometry());
}

} // namespace velmora
