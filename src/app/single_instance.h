#pragma once

#include "database/database_lock.h"
#include "velmora_export.h"

#include <QObject>

#include <chrono>

class QLocalServer;

namespace velmora {

// One window per database file. The first start holds the database's lock and listens on a
// local socket named after the file; a later start finds the lock taken, asks the running
// window to come to the front (and to open the backup file it was started with), and ends.
// Two windows would each save over the other's edits.
class VELMORA_EXPORT SingleInstance final : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        // This process has the database.
        Owned,
        // The window that has it was asked to come forward, and took the file if there was one.
        HandedOver,
        // A process that does not answer holds it (an import from the command line, a window
        // that hangs) and did not let go within the patience given.
        Busy,
        // The window that has it was closed and writes its last automatic copy: the database is
        // free once it has.
        Finishing,
        // The lock can be neither taken nor checked (unavailableCause()): the database is not
        // opened for writing.
        Unavailable,
    };

    explicit SingleInstance(const QString &databasePath, QObject *parent = nullptr);
    ~SingleInstance() override;

    // `backupFile`, absolute, goes to the window that has the database when it is not ours.
    Claim claim(std::chrono::milliseconds patience = std::chrono::seconds(5), const QString &backupFile = {});

    // The local socket's name for a database file, the same for every spelling of it.
    static QString serverNameFor(const QString &databasePath);
    QString unavailableCause() const { return m_lock.unavailableCause(); }

    // The window is gone and the process only ends its work: later starts are told to wait
    // rather than handed a window that no longer shows.
    void setFinishing(bool finishing) { m_finishing = finishing; }

Q_SIGNALS:
    // A later start asked for the window.
    void activationRequested();
    // A later start was given this backup file (absolute) to open; activationRequested() comes first.
    void backupFileReceived(const QString &path);

private:
    enum class Answer { None, Done, Finishing };

    void listen();
    Answer handOver(const QString &backupFile) const;
    void answer();

    QString m_serverName;
    DatabaseLock m_lock;
    QLocalServer *m_server = nullptr;
    bool m_finishing = false;
};

} // namespace velmora
