#pragma once

#include "velmora_export.h"

#include <QByteArray>

#include <string>
#include <utility>
#include <vector>

namespace SQLite {
class Database;
}

namespace velmora::backup {

// A sheet's identifier and update time, as stored.
using SheetStamp = std::pair<std::string, std::string>;

// SHA-256 (hex) of the stamps in identifier order: equal while no sheet was added, deleted or
// saved. Any order in.
QByteArray fingerprintOf(std::vector<SheetStamp> stamps);

// The fingerprint of the sheets of the database on `db`.
VELMORA_EXPORT QByteArray sheetsFingerprint(SQLite::Database &db);

} // namespace velmora::backup
