#pragma once

#include "velmora_export.h"

#include <QString>

#include <memory>

namespace SQLite {
class Database;
}

namespace velmora {

// A connection of its own to the database at `path`, for work on another thread (an
// import, an export) while the window goes on reading through the shared one. Configured
// as the shared one is (foreign keys on, the same wait for a lock). Throws DatabaseError.
VELMORA_EXPORT std::unique_ptr<SQLite::Database> openWorkerConnection(const QString &path);

} // namespace velmora
