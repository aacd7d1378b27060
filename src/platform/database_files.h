#pragma once

#include "velmora_export.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

// The suffixes that SQLite appends to a database's file name for the files it keeps beside it.
VELMORA_EXPORT const QStringList &databaseCompanionSuffixes();

// The database in use and its companions: SQLite holds them open, and a file written over any
// of them destroys the database. The connection holder registers its file here while its
// connection is open; every write of the application refuses them.
VELMORA_EXPORT void protectDatabaseFile(const QString &path);
VELMORA_EXPORT void releaseDatabaseFile(const QString &path);

// Why `path` must not be written, in Italian ("è il database in uso"); nothing when it may.
VELMORA_EXPORT std::optional<QString> databaseInUseCause(const QString &path);

} // namespace velmora
