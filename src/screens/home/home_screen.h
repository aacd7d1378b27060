#pragma once

#include "models/branding_settings.h"
#include "models/technician.h"
#include "models/theme_mode.h"
#include "velmora_export.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace velmora {

class AthleteModel;
class BackgroundWork;
class BusyIndicator;
class AthleteSheetPicker;
class Clock;
class HomeAthleteGrid;
class HomeDatabaseActions;
class PageStack;
class Platform;
class ReportBatchDialog;
class ReportJobs;
class SheetLibrary;
class HomeBackups;
class TechnicianDialog;
class ThemeToggle;
class ThumbnailCache;
class TopBar;

// The first page: the title bar (logo, title, theme switch, logo and organization buttons)
// over the grid of athletes. It owns the list of sheets and every flow that starts here:
// the technician check at start, opening an athlete's sheets, creating, opening and
// deleting sheets, the branding and the backup actions. Pages it opens go on `pages`.
class VELMORA_EXPORT HomeScreen final : public QWidget {
    Q_OBJECT
public:
    HomeScreen(Platform &platform, const Clock &clock, PageStack &pages, QWidget *parent = nullptr);
    ~HomeScreen() override;

    // While the database opens: "Apertura del database…" and the busy ring.
    void showOpening();
    // The database did not open: why, and "Riprova", which asks for it again (reopenRequested).
    void showOpeningFailure(const QString &text);
    // The technician check, then the first load.
    void start();
    // "Logo" and "Organizzazione" are offered once the branding has been read, the theme switch
    // once the theme has: never a default written over a stored value.
    void setBrandingAvailable(bool available);
    void setThemeAvailable(bool available);
    // Whether the technician is known and the list was loaded: sheets may be created.
    bool isReady() const;
    // An export, import, restore or automatic copy is under way.
    bool isBackupBusy() const;
    // "Annulla eliminazione di Rossi Mario": what undoDelete() brings back; empty when nothing.
    QString undoText() const { return m_undoText; }

    void setThemeMode(ThemeMode mode);
    void setBranding(const BrandingSettings &branding);

    SheetLibrary &library() const { return *m_library; }
    HomeBackups &backups() const { return *m_backups; }
    AthleteModel &athletes() const { return *m_athletes; }
    HomeAthleteGrid &grid() const { return *m_grid; }
    TopBar &topBar() const { return *m_bar; }
    const std::optional<Technician> &technician() const { return m_technician; }

    ReportJobs &reports() const { return *m_reports; }

    // Stores the edits of every open editor. False when one could not be stored.
    bool flushEdits();
    // Whether the application may end now: asks when a report is still being made and when
    // edits could not be stored; lets a running import or export finish.
    bool mayQuit();
    // Lets a running import or export finish.
    void waitForBackgroundWork();

public Q_SLOTS:
    void newSheet();
    // Corrects the technician's names: sheets created from then on carry the new ones.
    void changeTechnician();
    // The automatic backups: list, merge, restore, folder.
    void showBackups();
    void importDatabase();
    // The import preview of the backup file at `path` (given on the command line, or to a
    // running window); before the technician check and the first load have ended, once they have.
    void openBackupFile(const QString &path);
    void exportDatabase();
    void focusSearch();
    // "Report PDF…" of the athletes chosen in the grid, or of those it shows when none is.
    void reportGridAthletes();
    // "Report PDF…" of athletes chosen elsewhere: the sheet ids of each; `chosen` says how they
    // were chosen, as the dialog tells it ("selezionati", "mostrati").
    void reportAthletes(const QList<QStringList> &athleteSheetIds, const QString &chosen);
    // Opens the sheets of the athlete shown in `row` of the grid.
    void openAthlete(int row);
    void openSheet(const QString &sheetId);
    void newSheetFor(const QString &sourceId);
    // A new sheet of the athlete carrying on from their latest sheet `latestId`.
    void continueSheetFrom(const QString &latestId);
    // Asks, then deletes; what was deleted last can come back until the next delete, an
    // import or a restore, or until the window closes (it is held in memory only).
    void deleteSheets(const QStringList &sheetIds);
    void undoDelete();
    void forgetDeleted();
    // Reads the list again.
    void load();

Q_SIGNALS:
    void themeChangeRequested(ThemeMode mode);
    void organizationChangeRequested(const QString &organization);
    void logoChangeRequested(const std::optional<QByteArray> &logo);
    void transientMessage(const QString &text);
    // A message whose "Annulla" calls undoDelete().
    void deletedMessage(const QString &text);
    // What undoDelete() would bring back changed (undoText()).
    void undoChanged();
    void readyChanged();
    void backupBusyChanged(bool busy);
    // "Riprova" after a failed start: what the start loaded before the home screen (the theme,
    // the branding) must be read again first.
    void reloadRequested();
    // "Riprova" after the database did not open.
    void reopenRequested();
    // The first-start question was asked to end the application.
    void quitRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void initialize();
    void askTechnician();
    void technicianKnown(const Technician &technician);
    void showFailure(const QString &text, void (HomeScreen::*retry)());
    void fail(const QString &cause);
    void editorLeaving(QWidget *page);
    void refreshPickers();
    void setUndoText(const QString &text);
    void pickLogo();
    void setLogoBusy(bool busy);
    void editOrganization();

    Platform &m_platform;
    const Clock &m_clock;
    PageStack &m_pages;
    SheetLibrary *m_library;
    ReportJobs *m_reports;
    AthleteModel *m_athletes;
    ThumbnailCache *m_thumbnails;
    HomeDatabaseActions *m_database;
    HomeBackups *m_backups;
    TopBar *m_bar;
    QLabel *m_title;
    QPushButton *m_logoButton;
    QPushButton *m_organizationButton;
    ThemeToggle *m_themeToggle;
    QStackedWidget *m_body;
    QWidget *m_loading;
    QLabel *m_loadingText;
    QWidget *m_failure;
    QLabel *m_failureText;
    QPushButton *m_retry;
    HomeAthleteGrid *m_grid;
    // Pictures the coach chose, decoded off the window's thread.
    BackgroundWork *m_pictures;
    BusyIndicator *m_logoBusy;
    BrandingSettings m_branding;
    std::optional<Technician> m_technician;
    QPointer<TechnicianDialog> m_technicianDialog;
    QPointer<ReportBatchDialog> m_batchDialog;
    bool m_loaded = false;
    QString m_waitingBackupFile;
    bool m_brandingAvailable = false;
    QString m_undoText;
    void (HomeScreen::*m_retryAction)() = nullptr;
};

} // namespace velmora
