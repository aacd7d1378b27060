#pragma once

#include "velmora_export.h"

#include <QString>

#include <functional>

namespace velmora {

// Where the SQLite layer keeps databases. Each function throws when the platform cannot
// tell; tests hand in their own temporary directories.
struct DatabaseFactory {
    std::function<QString()> applicationSupportDirectory;
    // The directory where earlier versions kept "velmora.sqlite".
    std::function<QString()> defaultDatabaseDirectory;
};

// The platform's directories: the per-user application data directory and Documents.
VELMORA_EXPORT DatabaseFactory createDatabaseFactory();

// The absolute path of "velmora.sqlite" after its directory exists and any legacy
// database has been copied there.
VELMORA_EXPORT QString resolveDatabasePath(const DatabaseFactory &factory);

// The same for one who only reads: a legacy database is still copied in, but where there is
// none either, nothing is made and it throws DatabaseError "Nessun database in <cartella>".
VELMORA_EXPORT QString existingDatabasePath(const DatabaseFactory &factory);

} // namespace velmora
