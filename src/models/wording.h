#pragma once

#include "velmora_export.h"

#include <QString>

// Counts in the application's own messages, agreeing in number.
namespace velmora::wording {

// "1 scheda", "3 schede".
VELMORA_EXPORT QString sheetCount(qsizetype count);

// What an import did: "1 scheda nuova, 2 già presenti".
VELMORA_EXPORT QString importCounts(qsizetype added, qsizetype present);

// An import that would add nothing: "Nessuna scheda nuova: tutte le 75 schede sono già
// presenti".
VELMORA_EXPORT QString nothingNew(qsizetype present);

} // namespace velmora::wording
