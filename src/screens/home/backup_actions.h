#pragma once

#include "services/backup/backup_folder.h"
#include "velmora_export.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QWidget;

namespace velmora {

class BackgroundWork;
class Clock;
class Platform;

// The automatic backups as the window runs them: a copy at most once a day while it runs and
// one as it closes, each on a worker and only after the open sheet's edits are stored; and the
// "Backup automatici…" dialog, which lists the copies, merges or restores one, and shows or
// changes the folder. A failed copy says so once a run, or at the next start when it failed as
// the window closed.
class VELMORA_EXPORT HomeBackups final : public QObject {
    Q_OBJECT
public:
    // Stores the edits still pending; false when some could not be stored.
    using Flush = std::function<bool()>;

    HomeBackups(Platform &platform, const Clock &clock, Flush flush, QObject *parent = nullptr);
    // Waits for a copy under way: the process ends only after it.
    ~HomeBackups() override;

    // Removes what a copy killed half way left, tells a copy that failed as the window last
    // closed, and checks every hour whether today's copy is due.
    void start();
    // Today's copy, unless the sheets are as the last one holds them. As the window closes, a
    // failure is left for the next start to tell.
    enum class When { Running, Closing };
    void backUp(When when = When::Running);
    void waitForAll();
    bool isBusy() const;

    void showDialog(QWidget *parent);

Q_SIGNALS:
    void message(const QString &text);
    void busyChanged(bool busy);
    // The database was replaced by a copy: everything shown must be read again.
    void restored();
    // "Unisci": the import of the copy at `path`, as the window's import does it.
    void mergeRequested(const QString &path);

private:
    void restore(const BackupFile &file);
    void tellFailure(const QString &cause, When when);

    Platform &m_platform;
    const Clock &m_clock;
    Flush m_flush;
    BackgroundWork *m_work;
    BackgroundWork *m_listing;
    QTimer m_daily;
    QDate m_lastDay;
    bool m_failureShown = false;
    // Where a question of the dialog's restore goes once the dialog has closed.
    QPointer<QWidget> m_dialogParent;
};

} // namespace velmora
