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
    };

    explicit SingleInstance(const QString &databasePath, QObject *parent = nullptr);
    ~SingleInstance() override;

    // `backupFile`, absolute, goes to the window that has the database when it is not ours.
    Claim claim(std::chrono::milliseconds patience = std::chrono::seconds(5), const QString &backupFile = {});

    // The local socket's name for a database file.
    static QString serverNameFor(const QString &databasePath);

Q_SIGNALS:
    // A later start asked for the window.
    void activationRequested();
    // A later start was given this backup file (absolute) to open; activationRequested() comes first.
    void backupFileReceived(const QString &path);

private:
    void listen();
    bool handOver(const QString &backupFile) const;
    void answer();

    QString m_serverName;
    DatabaseLock m_lock;
    QLocalServer *m_server = nullptr;
};

} // namespace velmora
