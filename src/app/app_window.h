#pragma once

#include "models/theme_mode.h"
#include "velmora_export.h"

#include <QMainWindow>
#include <QPointer>

#include <optional>

class QAction;

namespace velmora {

class Clock;
class HomeScreen;
class PageStack;
class Platform;
class TransientMessage;
class VelmoraApp;

// The application's one window: the pages (home screen, sheet picker, editor) stacked with
// a back arrow, the menu bar, the transient messages and the theme. Closing it stores what
// the editor holds before it lets the application end; its size and place are kept for the
// next start.
class VELMORA_EXPORT AppWindow final : public QMainWindow {
    Q_OBJECT
public:
    AppWindow(Platform &platform, const Clock &clock, QWidget *parent = nullptr);
    ~AppWindow() override;

    // Restores the window's geometry and opens the database off the window's thread, the window
    // showing "Apertura del database…"; once it is open, applies the stored theme and branding
    // and starts the home screen (the technician check, then the list of sheets).
    void start();

    // Stores every pending edit. False when something could not be stored.
    bool flushEdits();

    // A copy or an import still under way (the copy written as the window closes).
    bool isFinishingWork() const;

Q_SIGNALS:
    // What isFinishingWork() waited for has ended.
    void workFinished();

public Q_SLOTS:
    // Another start of the application asked for this window: it comes to the front, with the
    // question it may be asking.
    void bringToFront();
    // A backup file to import (the command line, a double click, a later start): the window
    // comes forward with the home screen and the file's import preview. A question open in
    // the window is answered first.
    void openBackupFile(const QString &path);

public:
    VelmoraApp &root() const { return *m_root; }
    HomeScreen &home() const { return *m_home; }
    PageStack &pages() const { return *m_pages; }
    TransientMessage &messages() const { return *m_messages; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void applyTheme(bool animated);
    static ThemeMode lastShownTheme();
    void fadeFrom(const QPixmap &before);
    void updateActions();
    void showAbout();
    void restoreGeometryFromLastRun();
    void saveGeometryForNextRun() const;

    VelmoraApp *m_root;
    PageStack *m_pages;
    HomeScreen *m_home;
    TransientMessage *m_messages;
    QAction *m_newSheet = nullptr;
    QAction *m_search = nullptr;
    QAction *m_undoDelete = nullptr;
    QAction *m_import = nullptr;
    QAction *m_export = nullptr;
    QAction *m_batchReports = nullptr;
    QAction *m_technician = nullptr;
    QAction *m_backups = nullptr;
    QAction *m_darkTheme = nullptr;
    bool m_closing = false;
    // The theme the application's palette is in; none before the first is applied.
    std::optional<ThemeMode> m_appliedTheme;
};

} // namespace velmora
