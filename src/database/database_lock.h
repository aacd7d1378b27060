#pragma once

#include "velmora_export.h"

#include <QLockFile>
#include <QString>

namespace velmora {

// The lock beside a database file that one writer at a time holds: the window for as long
// as it runs, the command-line tool while it imports. A lock left by a process that has
// died is taken over.
class VELMORA_EXPORT DatabaseLock final {
public:
    explicit DatabaseLock(const QString &databasePath);

    // Takes the lock now, without waiting. False when a running process holds it; true also
    // when the folder takes no lock file at all, since then nothing can write there anyway
    // and opening the database says why.
    bool tryLock();
    bool isLocked() const { return m_file.isLocked(); }

    static QString lockPathFor(const QString &databasePath);

    // What the command-line tool says when the window holds the database.
    static QString heldByWindowMessage();

private:
    QLockFile m_file;
};

} // namespace velmora
