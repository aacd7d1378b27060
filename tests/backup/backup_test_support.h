#pragma once

#include "services/backup/database_backup_service.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace velmora::testing {

using Json = nlohmann::ordered_json;

// The compact JSON text of a value.
inline QByteArray text(const Json &value)
{
    return QByteArray::fromStdString(value.dump());
}

// Every row of the five tables with the type and bytes of each value, in storage order:
// equal snapshots mean the database was not changed at all.
QByteArray databaseSnapshot();

// A random source that hands out `seed`, seed + 1, ... so the nonce is known.
std::function<void(unsigned char *, std::size_t)> countingRandom(unsigned char seed = 0);

// {"format": 1} and the five tables, all empty.
Json emptyDocument();

// A sheet row as the export writes it (no photo), with its three identity fields, one check
// and one assessment. Authors are left out when empty.
void addSheet(Json &document, const std::string &id, const std::string &surname, const std::string &name,
    const std::string &date, const std::string &authorFirst = "Laura", const std::string &authorLast = "Bianchi");

// Sets the two technician settings of a document.
void setBackupTechnician(Json &document, const std::string &first, const std::string &last);

// Stores the local technician's names as the settings repository does.
void storeLocalTechnician(const QString &first, const QString &last);

// A backup service over `platform` and the system clock, as the application makes it.
DatabaseBackupService backupService(Platform &platform);

// The shared connection.
SQLite::Database &sharedConnection();

// The message of what `call` throws; "(nessun errore)" when it succeeds.
QString failureOf(const std::function<void()> &call);

} // namespace velmora::testing
