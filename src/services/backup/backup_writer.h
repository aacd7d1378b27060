#pragma once

#include <QByteArray>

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
DocumentText writeDocument(SQLite::Database &db);

} // namespace velmora::backup
