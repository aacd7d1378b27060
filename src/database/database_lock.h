#pragma once

#include "velmora_export.h"

#include <QLockFile>
#include <QString>

namespace velmora {

// The lock beside a database file that one writer at a time holds: the window for as long as
// it runs, the command-line tool while it imports or restores. It is the lock of the file, not
// of its spelling: a symbolic link, ".." or another spelling of the folder meet the same lock.
// A lock left by a process that has died is taken over.
class VELMORA_EXPORT DatabaseLock final {
public:
    enum class Result {
        Locked,
        // A running process holds it.
        Held,
        // It can neither be taken nor checked (unavailableCause() says why): not ours, so the
        // database is not written.
        Unavailable,
        // Its folder takes no file from this user (read-only media, a colleague's folder): this
        // user can write nothing there, the database included, and opening it says why.
        ReadOnly,
    };

    explicit DatabaseLock(const QString &databasePath);

    // Takes the lock now, without waiting.
    Result tryLock();
    bool isLocked() const { return m_file.isLocked(); }
    QString unavailableCause() const { return m_cause; }

    // The file a database path names: at the end of any links, its folder made canonical.
    static QString databaseFileFor(const QString &databasePath);
    static QString lockPathFor(const QString &databasePath);

    // What the command-line tool says when the window holds the database.
    static QString heldByWindowMessage();
    // What is said when the lock is unavailable for `cause`.
    static QString unavailableMessage(const QString &cause);

private:
    QString m_database;
    QLockFile m_file;
    QString m_cause;
};

} // namespace velmora
