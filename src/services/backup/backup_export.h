#pragma once

#include <QStringList>

#include <optional>

namespace SQLite {
class Database;
}

namespace velmora::backup {

class DocumentWriter;

// Writes the backup document of the database on `db` to `writer`, read in one snapshot: every
// row of the five tables in the order SQLite returns them, the columns of each in the order the
// tables describe them. With `sheetIds`, only those sheets, their rows in the other tables and
// the technician's names (a reader takes them for the author of a sheet without one). Returns
// the number of sheets written. Throws DatabaseError, or Error for a text that is not UTF-8.
qsizetype writeDocument(SQLite::Database &db, DocumentWriter &writer, const std::optional<QStringList> &sheetIds = {});

} // namespace velmora::backup
