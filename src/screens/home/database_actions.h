#pragma once

#include "models/sheet_summary.h"
#include "velmora_export.h"

#include <QObject>

#include <optional>

namespace velmora {

class BackgroundWork;
class BackupService;
class Clock;
class Platform;

// The home screen's backup actions. The file dialogs and the questions stay on the window's
// thread; reading, sealing and merging run on a worker through the backup service. Each run
// ends with one message.
class VELMORA_EXPORT HomeDatabaseActions final : public QObject {
    Q_OBJECT
public:
    HomeDatabaseActions(Platform &platform, const Clock &clock, QObject *parent = nullptr);

    bool isBusy() const;
    void waitForAll();

public Q_SLOTS:
    void exportDatabase();
    // Shows what the chosen file would add before anything is written.
    void importDatabase();
    // The same for the backup file at `path` (a copy among the automatic backups).
    void importFile(const QString &path);
    // A backup of only these sheets, proposed under the athlete's name and today's date.
    void exportSheets(const QList<SheetSummary> &sheets);

Q_SIGNALS:
    // Work started: `activity` says which; finished() when it has ended either way.
    void started(const QString &activity);
    void finished();
    void busyChanged(bool busy);
    void message(const QString &text);
    // An import added its sheets: the list must be read again.
    void imported();

private:
    // The service over the application's database, opened if it was not yet; nothing, with
    // the message said, on failure.
    std::optional<std::shared_ptr<const BackupService>> service();
    void workFailed(const QString &cause);
    void exportTo(const QString &title, const QString &proposedName, const std::optional<QStringList> &sheetIds,
        const QString &done);

    Platform &m_platform;
    const Clock &m_clock;
    BackgroundWork *m_work;
};

} // namespace velmora
