#pragma once

#include "models/athlete_sheet.h"
#include "models/sheet_summary.h"
#include "services/pdf/report_kind.h"
#include "velmora_export.h"

#include <QList>
#include <QStringList>

namespace velmora {

// The longest file name, in UTF-8 bytes, that every usual file system takes.
inline constexpr qsizetype maxFileNameBytes = 255;

// "Cognome_Nome_S<stagione>.pdf" from the sheet's fields, each part made safe for a file name;
// a card's ends in "_sintesi.pdf". It never starts with a dot (a hidden file), and is cut to
// maxFileNameBytes.
VELMORA_EXPORT QString pdfExportFileName(const AthleteSheet &sheet, ReportKind kind = ReportKind::Full);

// The names of the reports of `sheets` in one folder, in the same order. Each sheet has its own
// name unless another sheet of the set has the same one, letter case aside; then each of them
// adds its sheet date, and those that still share a name their id as well:
// "Rossi_Anna_S2025_2025-01-07.pdf". A name never depends on the order of the sheets, and given
// every sheet of a database, a sheet's name is the same in any report of that database.
VELMORA_EXPORT QStringList pdfExportFileNames(const QList<SheetSummary> &sheets, ReportKind kind = ReportKind::Full);

// "Cognome_Nome" and `ending` ("_2025-03-01.vlm"), the name parts made safe as a report's
// are; cut to maxFileNameBytes.
VELMORA_EXPORT QString athleteFileName(const QString &surname, const QString &name, const QString &ending);

// `text` trimmed, every run of characters unsafe in a file name (\ / : * ? " < > | and white
// space) turned into one "_", underscores at both ends removed; `fallback` when nothing is left.
VELMORA_EXPORT QString safeFilePart(const QString &text, const QString &fallback);

} // namespace velmora
