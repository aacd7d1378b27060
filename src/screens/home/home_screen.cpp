/*
 * The home screen: a top bar with theme, logo and organization actions over a body stack that
 * shows loading, a failure with retry, or the athlete grid. Start-up runs in order. start
 * schedules initialize, which loads the technician or asks for one, then load reads the sheet
 * library. isReady needs both a technician and one successful load. Athlete pickers and sheet
 * editors are pushed on the shared PageStack, and editors are flushed to the library when they
 * leave and before reports and quitting; HomeBackups also gets flushEdits as a callback. Backup
 * work goes through HomeDatabaseActions and HomeBackups, logo decoding through m_pictures, and
 * user feedback leaves mostly as transientMessage.
 */
#include "screens/home/home_screen.h"

#include "images/image_reader.h"
#include "models/error.h"
#include "models/progress.h"
#include "platform/platform.h"
#include "screens/editor/athlete_form_page.h"
#include "screens/editor/report_jobs.h"
#include "screens/home/athlete_grid.h"
#include "screens/home/athlete_model.h"
#include "screens/home/backup_actions.h"
#include "screens/home/branding_actions.h"
#include "screens/home/database_actions.h"
#include "screens/home/report_batch_dialog.h"
#include "screens/home/sheet_picker.h"
#include "screens/home/technician_dialog.h"
#include "screens/home/thumbnail_cache.h"
#include "services/background_work.h"
#include "services/sheet_library.h"
#include "services/sheet_session.h"
#include "services/technician_store.h"
#include "widgets/busy_indicator.h"
#include "widgets/buttons.h"
#include "widgets/dialogs.h"
#include "widgets/page_stack.h"
#include "widgets/search_field.h"
#include "widgets/theme_toggle.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

// Logical height of the application logo in the top bar.
constexpr int logoHeight = 38;
const QString logoTip = QStringLiteral("Il logo dell’organizzazione, stampato nei report: vedilo, cambialo o toglilo");
const QString organizationTip = QStringLiteral("Nome dell’organizzazione, nel titolo della finestra");
// Cards show photos 48 px across; twice that keeps them sharp on high-density screens.
constexpr int thumbnailSide = 96;

} // namespace

// Initializers run in member order: the library comes before the model, the thumbnail cache and
// the grid that read it. HomeBackups gets flushEdits as a callback.
HomeScreen::HomeScreen(Platform &platform, const Clock &clock, PageStack &pages, QWidget *parent) :
    QWidget(parent),
    m_platform(platform),
    m_clock(clock),
    m_pages(pages),
    m_library(new SheetLibrary(clock, this)),
    m_reports(new ReportJobs(platform, this)),
    m_athletes(new AthleteModel(*m_library, this)),
    m_thumbnails(new ThumbnailCache([this](const QString &id) { return m_library->photo(id); }, thumbnailSide, this)),
    m_database(new HomeDatabaseActions(platform, clock, this)),
    m_backups(new HomeBackups(
        platform, clock, [this] { return flushEdits(); }, this)),
    m_bar(new TopBar),
    m_title(nullptr),
    m_themeToggle(new ThemeToggle(ThemeMode::Light)),
    m_body(new QStackedWidget),
    m_loading(new QWidget),
    m_loadingText(new QLabel),
    m_failure(new QWidget),
    m_failureText(new QLabel),
    m_retry(buttons::filled(u"Riprova"_s, u"refresh"_s)),
    m_grid(new HomeAthleteGrid(*m_athletes, *m_thumbnails)),
    m_pictures(new BackgroundWork(this, 1)),
    m_logoBusy(new BusyIndicator(20))
{
    setObjectName(u"home-screen"_s);

    // Title bar: the application's logo, the title, then the actions.
    auto *logo = new QLabel;
    logo->setObjectName(u"home-logo"_s);
    // Without the resource the label stays empty, but it keeps its accessible name.
    const QPixmap mark(u":/assets/logo.png"_s);
    if (!mark.isNull()) {
        // The height is multiplied by the label's device pixel ratio, for example 76 pixels at
        // ratio 2.
        logo->setPixmap(mark.scaledToHeight(logoHeight * logo->devicePixelRatio(), Qt::SmoothTransformation));
        logo->setFixedHeight(logoHeight);
    }
    logo->setAccessibleName(u"Velmora"_s);
    m_bar->setLeading(logo);
    m_title = m_bar->titleLabel();
    m_logoButton = buttons::text(u"Logo"_s, u"image"_s);
    m_logoButton->setObjectName(u"logo-button"_s);
    m_logoButton->setToolTip(logoTip);
    m_logoButton->setAccessibleName(u"Logo"_s);
    m_organizationButton = buttons::text(u"Organizzazione"_s, u"business"_s);
    m_organizationButton->setObjectName(u"organization-button"_s);
    m_organizationButton->setToolTip(organizationTip);
    m_organizationButton->setAccessibleName(u"Organizzazione"_s);
    m_logoBusy->setObjectName(u"logo-busy"_s);
    m_logoBusy->setAccessibleName(u"Lettura del logo"_s);
    m_logoBusy->setToolTip(u"Lettura del logo…"_s);
    // Shown only while a logo is decoded. setBrandingAvailable reads its visibility to disable the
    // logo button.
    m_logoBusy->hide();
    m_bar->addAction(m_themeToggle);
    m_bar->addAction(m_logoBusy);
    m_bar->addAction(m_logoButton);
    m_bar->addAction(m_organizationButton);
    connect(m_themeToggle, &ThemeToggle::changeRequested, this, &HomeScreen::themeChangeRequested);
    connect(m_logoButton, &QPushButton::clicked, this, &HomeScreen::pickLogo);
    connect(m_organizationButton, &QPushButton::clicked, this, &HomeScreen::editOrganization);

    // Body: the loading ring, a failure with a way to try again, or the grid.
    auto *loadingLayout = new QVBoxLayout(m_loading);
    auto *ring = new BusyIndicator(48);
    ring->setObjectName(u"loading-indicator"_s);
    m_loadingText->setObjectName(u"loading-text"_s);
    m_loadingText->setAlignment(Qt::AlignCenter);
    ring->setAccessibleName(u"Caricamento"_s);
    loadingLayout->addStretch();
    loadingLayout->addWidget(ring, 0, Qt::AlignCenter);
    loadingLayout->addSpacing(12);
    loadingLayout->addWidget(m_loadingText, 0, Qt::AlignCenter);
    loadingLayout->addStretch();
    auto *failureLayout = new QVBoxLayout(m_failure);
    m_failureText->setObjectName(u"home-failure"_s);
    m_failureText->setWordWrap(true);
    m_failureText->setAlignment(Qt::AlignCenter);
    m_failureText->setMaximumWidth(560);
    m_retry->setObjectName(u"retry-button"_s);
    failureLayout->setContentsMargins(24, 24, 24, 24);
    failureLayout->addStretch();
    // No alignment: an aligned label gets the height of one width and is drawn at another, and
    // a long cause (read-only, not a database, disk full) was cut after a line and a half.
    auto *failureRow = new QHBoxLayout;
    failureRow->addStretch(1);
    failureRow->addWidget(m_failureText, 100);
    failureRow->addStretch(1);
    failureLayout->addLayout(failureRow);
    failureLayout->addSpacing(12);
    failureLayout->addWidget(m_retry, 0, Qt::AlignHCenter);
    failureLayout->addStretch();
    // A null retry action comes from showOpeningFailure. With an action set, reloadRequested goes
    // out before the action runs; the action is initialize or load.
    connect(m_retry, &QPushButton::clicked, this, [this] {
        // The database never opened: it is asked for again, and the rest follows once it is.
        if (!m_retryAction) {
            showOpening();
            Q_EMIT reopenRequested();
            return;
        }
        Q_EMIT reloadRequested();
        (this->*m_retryAction)();
    });
    // Pages are chosen with setCurrentWidget, so the order they are added in does not matter.
    m_body->addWidget(m_loading);
    m_body->addWidget(m_failure);
    m_body->addWidget(m_grid);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_body, 1);

    connect(m_grid, &HomeAthleteGrid::newSheetRequested, this, &HomeScreen::newSheet);
    connect(m_grid, &HomeAthleteGrid::openAthleteRequested, this, &HomeScreen::openAthlete);
    connect(m_grid, &HomeAthleteGrid::deleteRequested, this,
        [this](int row) { deleteSheets(m_athletes->index(row).data(AthleteModel::SheetIdsRole).toStringList()); });
    connect(m_grid, &HomeAthleteGrid::importRequested, this, &HomeScreen::importDatabase);
    connect(m_grid, &HomeAthleteGrid::exportAthleteRequested, this,
        [this](int row) { m_database->exportSheets(m_athletes->sheetsOf(row)); });
    connect(m_grid, &HomeAthleteGrid::exportRequested, this, &HomeScreen::exportDatabase);
    connect(m_grid, &HomeAthleteGrid::reportsRequested, this, &HomeScreen::reportGridAthletes);
    connect(m_library, &SheetLibrary::failed, this, &HomeScreen::fail);
    connect(m_reports, &ReportJobs::failed, this, &HomeScreen::transientMessage);
    connect(m_reports, &ReportJobs::message, this, &HomeScreen::transientMessage);
    connect(m_library, &SheetLibrary::removed, this, &HomeScreen::refreshPickers);
    connect(m_library, &SheetLibrary::changed, this, &HomeScreen::refreshPickers);
    connect(m_database, &HomeDatabaseActions::started, m_grid, &HomeAthleteGrid::setBusy);
    connect(m_database, &HomeDatabaseActions::finished, m_grid, &HomeAthleteGrid::setIdle);
    connect(m_database, &HomeDatabaseActions::message, this, &HomeScreen::transientMessage);
    // Photos may differ after the merge, so cached thumbnails are dropped before the reload.
    connect(m_database, &HomeDatabaseActions::imported, this, [this] {
        // What was deleted before may have come back with the import.
        forgetDeleted();
        m_thumbnails->clear();
        load();
    });
    connect(m_backups, &HomeBackups::message, this, &HomeScreen::transientMessage);
    connect(m_backups, &HomeBackups::mergeRequested, m_database, &HomeDatabaseActions::importFile);
    // Both sources emit the combined state, so a listener sees busy while either one works.
    connect(m_database, &HomeDatabaseActions::busyChanged, this, [this] { Q_EMIT backupBusyChanged(isBackupBusy()); });
    connect(m_backups, &HomeBackups::busyChanged, this, [this] { Q_EMIT backupBusyChanged(isBackupBusy()); });
    connect(m_backups, &HomeBackups::restored, this, [this] {
        // What was deleted before may be in the restored sheets already.
        forgetDeleted();
        m_thumbnails->clear();
        load();
    });
    connect(&m_pages, &PageStack::leaving, this, &HomeScreen::editorLeaving);
    // A backup file asked for before the screen is ready waits in m_waitingBackupFile.
    // std::exchange empties it, so it is opened once.
    connect(this, &HomeScreen::readyChanged, this, [this] {
        if (isReady() && !m_waitingBackupFile.isEmpty())
            openBackupFile(std::exchange(m_waitingBackupFile, QString()));
    });
    // Active while the home screen shows; the search field lets it through (eventFilter).
    m_grid->searchField().installEventFilter(this);
    m_body->setCurrentWidget(m_loading);
    // Both stay disabled until the owner enables them through these setters.
    setBrandingAvailable(false);
    setThemeAvailable(false);
}

HomeScreen::~HomeScreen() = default;

// Filtering the ShortcutOverride keeps the field from claiming Ctrl+Z, so the key reaches the undo
// shortcut instead of the field's own undo.
bool HomeScreen::eventFilter(QObject *watched, QEvent *event)
{
    // While a delete can be undone, Ctrl+Z in the search undoes it rather than the typing:
    // the search keeps the keyboard on this screen, and the message offers just that.
    if (watched == &m_grid->searchField() && event->type() == QEvent::ShortcutOverride && m_library->hasRemoved()
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Undo))
        return true;
    return QWidget::eventFilter(watched, event);
}

void HomeScreen::resizeEvent(QResizeEvent *event)
{
    // On a narrow window the branding buttons keep their icons and give the title room.
    const bool narrow = width() < 640;
    m_logoButton->setText(narrow ? QString() : u"Logo"_s);
    m_organizationButton->setText(narrow ? QString() : u"Organizzazione"_s);
    QWidget::resizeEvent(event);
}

void HomeScreen::showOpening()
{
    m_loadingText->setText(u"Apertura del database…"_s);
    m_body->setCurrentWidget(m_loading);
}

void HomeScreen::showOpeningFailure(const QString &text)
{
    showFailure(text, nullptr);
}

// Called by the owner. The loading page is set first, and the zero-delay timer lets it paint
// before initialize does its reads.
void HomeScreen::start()
{
    m_loadingText->setText(u"Lettura delle schede…"_s);
    m_body->setCurrentWidget(m_loading);
    // After the window has painted what it shows now.
    QTimer::singleShot(0, this, &HomeScreen::initialize);
}

// The flag is kept so setLogoBusy can reapply it. While the busy ring shows, the logo button stays
// disabled even when branding is available, and its tooltip says the logo is being read.
// isVisibleTo(this) follows the ring's own hidden state, even while the screen is not shown.
void HomeScreen::setBrandingAvailable(bool available)
{
    m_brandingAvailable = available;
    const QString unavailable
        = u"Disponibile quando il database è aperto e i dati dell’organizzazione sono stati letti"_s;
    const bool reading = m_logoBusy->isVisibleTo(this);
    m_logoButton->setEnabled(available && !reading);
    m_logoButton->setToolTip(reading ? u"Lettura del logo…"_s : available ? logoTip : unavailable);
    m_organizationButton->setEnabled(available);
    m_organizationButton->setToolTip(available ? organizationTip : unavailable);
}

void HomeScreen::setThemeAvailable(bool available)
{
    m_themeToggle->setEnabled(available);
}

// Creating sheets, making reports and opening backup files all wait for this.
bool HomeScreen::isReady() const
{
    return m_technician.has_value() && m_loaded;
}

void HomeScreen::setThemeMode(ThemeMode mode)
{
    m_themeToggle->setMode(mode);
}

void HomeScreen::setBranding(const BrandingSettings &branding)
{
    m_branding = branding;
    m_bar->setTitle(branding.title());
}

// A null retry makes the retry button ask for the database to be reopened instead.
void HomeScreen::showFailure(const QString &text, void (HomeScreen::*retry)())
{
    m_failureText->setText(text);
    m_retryAction = retry;
    m_body->setCurrentWidget(m_failure);
}

void HomeScreen::fail(const QString &cause)
{
    Q_EMIT transientMessage(operationFailed(cause));
}

// On a read failure the retry button calls initialize again. With no stored technician the dialog
// asks for one.
void HomeScreen::initialize()
{
    m_body->setCurrentWidget(m_loading);
    std::optional<Technician> technician;
    try {
        technician = TechnicianStore().load();
    } catch (const std::exception &error) {
        showFailure(describeFailure(u"Impossibile leggere i dati del tecnico"_s, windowMessage(error)),
            &HomeScreen::initialize);
        return;
    }
    if (technician)
        technicianKnown(*technician);
    else
        askTechnician();
}

namespace {

// Returns an empty string on success and the error's text on failure. It is passed to
// TechnicianDialog as its store function.
QString storeTechnician(const Technician &technician)
{
    try {
        TechnicianStore().save(technician);
        return QString();
    } catch (const std::exception &error) {
        return windowMessage(error);
    }
}

} // namespace

void HomeScreen::askTechnician()
{
    // Only one technician dialog at a time.
    if (m_technicianDialog)
        return;
    auto *dialog = new TechnicianDialog(storeTechnician, window());
    m_technicianDialog = dialog;
    // Nothing here works without the technician; the window's menu and close button still do.
    setEnabled(false);
    // Accepting re-enables the screen, keeps the technician and starts the first load.
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        setEnabled(true);
        m_technician = dialog->technician();
        dialog->deleteLater();
        Q_EMIT readyChanged();
        load();
    });
    connect(dialog, &TechnicianDialog::quitRequested, this, &HomeScreen::quitRequested);
    dialog->show();
}

void HomeScreen::changeTechnician()
{
    // Needs a known technician. The dialog deletes itself on close; accepting only replaces the
    // technician and reports it.
    if (!m_technician || m_technicianDialog)
        return;
    auto *dialog = new TechnicianDialog(storeTechnician, *m_technician, window());
    m_technicianDialog = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        m_technician = dialog->technician();
        Q_EMIT transientMessage(u"Tecnico aggiornato: %1 %2"_s.arg(m_technician->lastName, m_technician->firstName));
    });
    dialog->open();
}

// A failed attribution is reported, but loading still goes on.
void HomeScreen::technicianKnown(const Technician &technician)
{
    m_technician = technician;
    // Sheets of an older database get their author at every start.
    try {
        TechnicianStore().attributeUnattributedSheets(technician);
    } catch (const std::exception &error) {
        fail(windowMessage(error));
    }
    Q_EMIT readyChanged();
    load();
}

// A failure after the first success leaves the grid showing; only the library's failed signal
// reports it. A failure before any success shows the failure page, whose retry calls load again.
// The first success also focuses the search field and starts the automatic backups, each only
// once.
void HomeScreen::load()
{
    if (m_library->reload()) {
        // Typing a name is what a coach does first: the search has the keyboard from the start
        // (otherwise the first button in the window takes it, and wears a ring).
        if (!m_loaded) {
            m_grid->searchField().setFocus(Qt::OtherFocusReason);
            m_backups->start();
        }
        m_loaded = true;
        m_body->setCurrentWidget(m_grid);
        refreshPickers();
        Q_EMIT readyChanged();
    } else if (!m_loaded) {
        // The failure's text came as a message too; here it stays, with a way out.
        showFailure(u"Impossibile leggere le schede. Controlla il database e riprova."_s, &HomeScreen::load);
    }
}

// The creators return nullopt when the library creates nothing, and then no editor opens.
void HomeScreen::newSheet()
{
    if (!isReady())
        return;
    if (const std::optional<QString> id = m_library->createSheet(*m_technician))
        openSheet(*id);
}

void HomeScreen::newSheetFor(const QString &sourceId)
{
    if (!isReady())
        return;
    if (const std::optional<QString> id = m_library->createSheetFor(sourceId, *m_technician))
        openSheet(*id);
}

void HomeScreen::continueSheetFrom(const QString &latestId)
{
    if (!isReady())
        return;
    if (const std::optional<QString> id = m_library->createSheetContinuing(latestId, *m_technician))
        openSheet(*id);
}

// A row without sheets does nothing. The new-sheet request uses the first sheet's id, captured
// now. Both the new-sheet and continue requests pop the picker first, so the editor takes its
// place on the stack.
void HomeScreen::openAthlete(int row)
{
    const QList<SheetSummary> sheets = m_athletes->sheetsOf(row);
    if (sheets.isEmpty())
        return;
    auto *picker = new AthleteSheetPicker(sheets);
    connect(picker, &AthleteSheetPicker::backRequested, &m_pages, &PageStack::pop);
    connect(picker, &AthleteSheetPicker::openRequested, this, &HomeScreen::openSheet);
    connect(picker, &AthleteSheetPicker::deleteRequested, this, [this](const QString &id) { deleteSheets({ id }); });
    connect(picker, &AthleteSheetPicker::exportRequested, m_database, &HomeDatabaseActions::exportSheets);
    connect(picker, &AthleteSheetPicker::newSheetRequested, this, [this, first = sheets.first().id] {
        m_pages.pop();
        newSheetFor(first);
    });
    connect(picker, &AthleteSheetPicker::continueRequested, this, [this](const QString &latestId) {
        m_pages.pop();
        continueSheetFrom(latestId);
    });
    picker->setDistinction(m_athletes->index(row).data(AthleteModel::DistinctionRole).toString());
    picker->setScores(m_library->sectionScores(picker->sheetIds()));
    m_pages.push(picker);
    // Left to the stack, focus would land on the back button and ring it; the page holds it
    // instead, and Tab walks on from there.
    picker->setFocus(Qt::OtherFocusReason);
}

// Nothing opens when the library cannot open the sheet. Comparisons are offered only for a sheet
// the library lists. The loader's QPointer makes it return nullopt once the library is gone.
void HomeScreen::openSheet(const QString &sheetId)
{
    std::optional<AthleteSheet> sheet = m_library->open(sheetId);
    if (!sheet)
        return;
    auto *editor = new AthleteFormPage(std::move(*sheet), m_branding, m_platform, *m_reports, m_clock);
    connect(editor, &AthleteFormPage::backRequested, &m_pages, &PageStack::pop);
    connect(editor, &AthleteFormPage::transientMessage, this, &HomeScreen::transientMessage);
    if (const SheetSummary *listed = m_library->find(sheetId)) {
        editor->offerComparisons(progress::otherSheets(m_library->sheets(), *listed),
            [library = QPointer<SheetLibrary>(m_library)](const QString &id) -> std::optional<AthleteSheet> {
                return library ? library->open(id) : std::nullopt;
            });
    }
    m_pages.push(editor);
}

// Called for every page that leaves; only editors are handled.
void HomeScreen::editorLeaving(QWidget *page)
{
    auto *editor = qobject_cast<AthleteFormPage *>(page);
    if (!editor)
        return;
    const AthleteSheet &sheet = editor->session().sheet();
    // The coach chose to lose what could not be stored: the card shows what is stored.
    if (editor->abandonedEdits()) {
        m_library->refresh(sheet.id());
        return;
    }
    // The cards show the edits whether or not they could be stored, as the sheet is.
    if (!editor->flush())
        fail(u"le modifiche della scheda non sono state salvate"_s);
    m_library->update(sheet.summary());
}

// Flushes every editor on the stack, not only the top one. flush() is called before && is tested,
// so one failure does not skip the rest. Returns false if any flush failed.
bool HomeScreen::flushEdits()
{
    bool stored = true;
    for (int i = 0; i < m_pages.count(); ++i) {
        if (auto *editor = qobject_cast<AthleteFormPage *>(m_pages.widget(i))) {
            stored = editor->flush() && stored;
            m_library->update(editor->session().sheet().summary());
        }
    }
    return stored;
}

// Runs in order: the report batch, the single PDF, waiting for workers, flushing. Only when
// flushing fails is the user asked to lose the edits, and each editor's session then abandons
// them. Any refusal returns false before the later steps.
bool HomeScreen::mayQuit()
{
    if (m_batchDialog && m_batchDialog->isRunning()) {
        if (!confirmDestructive(window(), u"Report in preparazione"_s,
                u"I report non sono ancora tutti pronti. Uscire comunque? Restano quelli già creati."_s, u"Annulla"_s,
                u"Esci"_s))
            return false;
        delete m_batchDialog;
    }
    if (m_reports->isBusy()
        && !confirmDestructive(window(), u"PDF in preparazione"_s, u"Un PDF è in preparazione. Uscire comunque?"_s,
            u"Annulla"_s, u"Esci"_s))
        return false;
    waitForBackgroundWork();
    if (flushEdits())
        return true;
    if (!AthleteFormPage::confirmLosingEdits(window()))
        return false;
    for (int i = 0; i < m_pages.count(); ++i) {
        if (auto *editor = qobject_cast<AthleteFormPage *>(m_pages.widget(i)))
            editor->session().abandonEdits();
    }
    return true;
}

// One id is treated as a single sheet, more as a whole athlete. The name and description are read
// before removal, while the library still lists the sheet.
void HomeScreen::deleteSheets(const QStringList &sheetIds)
{
    if (sheetIds.isEmpty())
        return;
    const bool one = sheetIds.size() == 1;
    if (!confirmDestructive(window(), one ? u"Eliminare la scheda?"_s : u"Eliminare l’atleta?"_s,
            u"%1 schede verranno eliminate definitivamente."_s.arg(sheetIds.size()), u"Annulla"_s, u"Elimina"_s))
        return;
    const SheetSummary *first = m_library->find(sheetIds.first());
    const QString athlete = first ? first->displayName() : QString();
    const QString sheet = first ? first->description() : u"la scheda"_s;
    const QStringList deleted = m_library->remove(sheetIds);
    // Deleting one sheet from the picker closes the picker.
    if (deleted.size() == 1 && one && m_pages.top() != this)
        m_pages.pop();
    // With nothing to undo, the undo text is cleared and no message is sent.
    if (!m_library->hasRemoved()) {
        setUndoText(QString());
        return;
    }
    // True only when the single deleted id is the one asked for. For example, three sheets of one
    // athlete give "Eliminate 3 schede di" followed by the name.
    const bool oneSheet = deleted.size() == 1 && deleted.first() == sheetIds.first();
    // "del" and "la scheda di …": "della scheda di …".
    setUndoText(oneSheet ? u"Annulla eliminazione del"_s + sheet : u"Annulla eliminazione di "_s + athlete);
    Q_EMIT deletedMessage(
        oneSheet ? u"Eliminata "_s + sheet : u"Eliminate %1 schede di %2"_s.arg(deleted.size()).arg(athlete));
}

// undoChanged is emitted only on a real change.
void HomeScreen::setUndoText(const QString &text)
{
    if (text == m_undoText)
        return;
    m_undoText = text;
    Q_EMIT undoChanged();
}

// With nothing restored nothing changes. The message names the first restored sheet, found after
// the restore.
void HomeScreen::undoDelete()
{
    const QStringList restored = m_library->restoreRemoved();
    if (restored.isEmpty())
        return;
    setUndoText(QString());
    refreshPickers();
    const SheetSummary *first = m_library->find(restored.first());
    if (!first)
        return;
    Q_EMIT transientMessage(restored.size() == 1
            ? u"Ripristinata "_s + first->description()
            : u"Ripristinate %1 schede di %2"_s.arg(restored.size()).arg(first->displayName()));
}

void HomeScreen::forgetDeleted()
{
    m_library->forgetRemoved();
    setUndoText(QString());
}

// Each picker keeps its own ids. Sheets the library no longer finds drop out of its list, and
// scores are recomputed from the same ids.
void HomeScreen::refreshPickers()
{
    for (int i = 0; i < m_pages.count(); ++i) {
        auto *picker = qobject_cast<AthleteSheetPicker *>(m_pages.widget(i));
        if (!picker)
            continue;
        QList<SheetSummary> sheets;
        for (const QString &id : picker->sheetIds()) {
            if (const SheetSummary *sheet = m_library->find(id))
                sheets.append(*sheet);
        }
        picker->setSheets(sheets);
        picker->setScores(m_library->sectionScores(picker->sheetIds()));
    }
}

bool HomeScreen::isBackupBusy() const
{
    return m_database->isBusy() || m_backups->isBusy();
}

void HomeScreen::importDatabase()
{
    m_database->importDatabase();
}

// Before the screen is ready, a later path replaces an earlier one and waits for the readyChanged
// handler.
void HomeScreen::openBackupFile(const QString &path)
{
    if (!isReady()) {
        m_waitingBackupFile = path;
        return;
    }
    if (isBackupBusy()) {
        Q_EMIT transientMessage(u"Attendi la fine dell’operazione in corso, poi apri di nuovo il file"_s);
        return;
    }
    // Read, checked and previewed on a worker, as the window's own import does it.
    m_database->importFile(path);
}

void HomeScreen::exportDatabase()
{
    m_database->exportDatabase();
}

void HomeScreen::focusSearch()
{
    m_grid->searchField().setFocus(Qt::ShortcutFocusReason);
    m_grid->searchField().selectAll();
}

// Reports the selected rows, or every row the model shows when none are selected. The word passed
// on tells the dialog which case applies.
void HomeScreen::reportGridAthletes()
{
    QList<int> rows = m_grid->view().selectedRows();
    const bool chosen = !rows.isEmpty();
    if (!chosen) {
        for (int row = 0; row < m_athletes->rowCount(); ++row)
            rows.append(row);
    }
    QList<QStringList> athletes;
    for (const int row : std::as_const(rows))
        athletes.append(m_athletes->index(row).data(AthleteModel::SheetIdsRole).toStringList());
    reportAthletes(athletes, chosen ? u"scelti"_s : u"mostrati"_s);
}

// Refused before ready or while a batch dialog exists. A failed flush is reported, but the reports
// still run on what the database holds.
void HomeScreen::reportAthletes(const QList<QStringList> &athleteSheetIds, const QString &chosen)
{
    if (!isReady() || m_batchDialog)
        return;
    if (athleteSheetIds.isEmpty()) {
        Q_EMIT transientMessage(u"Nessun atleta per i report"_s);
        return;
    }
    // The reports are read from the database: what the editors hold goes there first.
    if (!flushEdits())
        fail(u"le modifiche della scheda non sono state salvate: i report mostrano l’ultima versione salvata"_s);
    auto *dialog = new ReportBatchDialog(m_platform, reports::athletesWithSheets(m_library->sheets(), athleteSheetIds),
        m_library->sheets(), m_branding.logoBytes(), chosen, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_batchDialog = dialog;
    dialog->open();
}

void HomeScreen::showBackups()
{
    m_backups->showDialog(window());
}

// Waits for every worker the screen uses. mayQuit calls it before flushing.
void HomeScreen::waitForBackgroundWork()
{
    m_database->waitForAll();
    m_backups->waitForAll();
    m_thumbnails->waitForDecoding();
    // A logo being read is still applied.
    m_pictures->waitForAll();
}

// The enabled check also refuses calls that do not come from a click, while branding is
// unavailable or a logo is being read.
void HomeScreen::pickLogo()
{
    if (!m_logoButton->isEnabled())
        return;
    switch (brandingActions::chooseLogoAction(window(), m_branding)) {
    case brandingActions::LogoAction::Keep:
        return;
    case brandingActions::LogoAction::Remove:
        Q_EMIT logoChangeRequested(std::nullopt);
        Q_EMIT transientMessage(u"Logo rimosso"_s);
        return;
    case brandingActions::LogoAction::Pick:
        break;
    }
    std::optional<OpenedFile> file;
    try {
        file = m_platform.openFile(images::fileExtensions());
    } catch (const std::exception &error) {
        fail(windowMessage(error));
        return;
    }
    // A cancelled or empty file does nothing.
    if (!file || file->bytes.isEmpty())
        return;
    // Decoded on a worker: a picture of a billion pixels takes seconds, the window none.
    setLogoBusy(true);
    // The file is moved into the worker lambda. A choice may carry bytes and a message together
    // when the logo was reduced, or only a message when it was refused.
    m_pictures->run<brandingActions::LogoChoice>(
        [file = std::move(*file)] { return brandingActions::prepareLogo(file.name, file.bytes); },
        [this](const brandingActions::LogoChoice &choice) {
            setLogoBusy(false);
            if (choice.bytes)
                Q_EMIT logoChangeRequested(*choice.bytes);
            if (!choice.message.isEmpty())
                Q_EMIT transientMessage(choice.message);
        },
        [this](const QString &cause) {
            setLogoBusy(false);
            fail(cause);
        });
}

// Reapplies the stored availability, so the logo button's state and tooltip follow the ring.
void HomeScreen::setLogoBusy(bool busy)
{
    m_logoBusy->setVisible(busy);
    setBrandingAvailable(m_brandingAvailable);
}

void HomeScreen::editOrganization()
{
    if (!m_organizationButton->isEnabled())
        return;
    if (const std::optional<QString> organization = brandingActions::editOrganization(window(), m_branding))
        Q_EMIT organizationChangeRequested(*organization);
}

} // namespace velmora
