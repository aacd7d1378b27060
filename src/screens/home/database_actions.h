#pragma once

#include "models/sheet_summary.h"
#include "velmora_export.h"

#include <QObject>

#include <optional>

namespace velmora {

class BackgroundWork;
class Clock;
class Platform;

// The home screen's backup actions. The sealing and the merging run on a worker thread with
// its own connection, so the window keeps painting; the file dialogs stay on the window's
// thread. Each run ends with one message.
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
    // The same for a backup file's bytes already read (a copy among the automatic backups).
    void importFile(const QByteArray &bytes);
    // A backup of only these sheets, proposed under the athlete's name and today's date.
    void exportSheets(const QList<SheetSummary> &sheets);

Q_SIGNALS:
    // Work started: `activity` says which; finished() when it has ended either way.
    void started(const QString &activity);
    void finished();
    void message(const QString &text);
    // An import added its sheets: the list must be read again.
    void imported();

private:
    // The database file, opened if it was not yet; nothing, with the message said, on failure.
    std::optional<QString> databasePath();
    void workFailed(const QString &cause);
    void import(const QString &path, const QByteArray &bytes);

    Platform &m_platform;
    const Clock &m_clock;
    BackgroundWork *m_work;
};

} // namespace velmora
