#pragma once

#include "models/athlete_sheet.h"
#include "velmora_export.h"

namespace velmora {

// "Cognome_Nome_S<stagione>.pdf" from the sheet's fields, each part made safe for a file name.
VELMORA_EXPORT QString pdfExportFileName(const AthleteSheet &sheet);

// `text` trimmed, every run of characters unsafe in a file name (\ / : * ? " < > | and white
// space) turned into one "_", underscores at both ends removed; `fallback` when nothing is left.
VELMORA_EXPORT QString safeFilePart(const QString &text, const QString &fallback);

} // namespace velmora
