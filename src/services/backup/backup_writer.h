#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>

namespace SQLite {
class Database;
}

namespace velmora::backup {

// The backup document of the whole database as its compact UTF-8 JSON text: `format` 1,
// then every row of the five tables in the order SQLite returns them, one member per column
// in column order, a BLOB as an object whose `bytes` is its Base64. Written straight from
// the rows into one buffer, with room reserved for the codec to seal it in place.
// Throws Error when a text of the database is not valid UTF-8.
struct DocumentText {
    QByteArray bytes;
    qsizetype sheetCount = 0;
};
// With `sheetIds`, only those sheets, their rows in the other tables and the technician's
// names, which a reader takes for the author of a sheet without one.
DocumentText writeDocument(SQLite::Database &db, const std::optional<QStringList> &sheetIds = std::nullopt);

} // namespace velmora::backup
