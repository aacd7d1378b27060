#pragma once

#include "models/athlete_sheet.h"
#include "models/sheet_summary.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace SQLite {
class Database;
}

namespace velmora {

// Reading sheets back from their four tables. Each throws DatabaseError naming the sheet
// when a row cannot be read as a sheet (a missing id or time, a field that is not text).

// Every sheet's id, most recently updated first.
QStringList loadSheetIds(SQLite::Database &db);

// One sheet, nothing when there is none with that id.
std::optional<AthleteSheet> loadSheet(SQLite::Database &db, const QString &id);

// Every sheet's summary, in the order of loadSheetIds.
QList<SheetSummary> loadSummaries(SQLite::Database &db);

} // namespace velmora
