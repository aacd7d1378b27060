#include "database/worker_connection.h"

#include "database/database_error.h"

#include <QFile>

#include <SQLiteCpp/Database.h>

namespace velmora {

using namespace Qt::StringLiterals;

std::unique_ptr<SQLite::Database> openWorkerConnection(const QString &path)
{
    return withDatabaseContext(u"Impossibile aprire il database %1"_s.arg(path), [&] {
        // Longer than the shared connection's wait: a worker may queue behind a save.
        auto db = std::make_unique<SQLite::Database>(
            QFile::encodeName(path).toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_NOMUTEX, 10000);
        db->exec("PRAGMA foreign_keys = ON");
        return db;
    });
}

} // namespace velmora
