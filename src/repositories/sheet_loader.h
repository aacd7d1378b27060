#pragma once

#include "models/athlete_sheet.h"

#include <QList>

namespace velmora {

// Every sheet of the open database, most recently updated first, with its children packed
// (see PackedSheets). The sheet rows are read on the main connection; the three child
// tables are cut into rowid ranges that this thread and the database's readers share out.
// A row the sheet cannot hold fails the whole load with DatabaseError.
QList<AthleteSheet> loadAllSheets();

} // namespace velmora
