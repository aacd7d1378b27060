#pragma once

#include "data/assessment_definitions.h"
#include "models/athlete_sheet.h"
#include "models/sheet_summary.h"
#include "velmora_export.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// How an athlete moved between two sheets: the change of each score and of each section's
// average, in the words the editor and the report show.
namespace velmora::progress {

// "+2", "−1" (a true minus sign), "=", or nothing when either score is missing (0).
VELMORA_EXPORT QString changeText(int before, int now);

// The mean of the items of `section` scored on `sheet` (1 to 5); nothing when none is.
VELMORA_EXPORT std::optional<double> sectionAverage(const AthleteSheet &sheet, const AssessedSection &section);
// The same over scores by item id (a missing item is not scored).
VELMORA_EXPORT std::optional<double> sectionAverage(const QHash<QString, int> &scores, const AssessedSection &section);

// "3,4" (one decimal, comma); "–" without an average.
VELMORA_EXPORT QString averageText(std::optional<double> average);
// "3,4 → 3,9".
VELMORA_EXPORT QString averageChangeText(std::optional<double> before, std::optional<double> now);

// The other sheets of the athlete of `sheet` (athletes::sheetsOfAthlete), newest first by
// sheet date, the creation time breaking ties.
VELMORA_EXPORT QList<SheetSummary> otherSheets(const QList<SheetSummary> &all, const SheetSummary &sheet);
// Among `others` (as otherSheets gives them), the latest dated before `sheet`; nothing when
// there is none.
VELMORA_EXPORT std::optional<SheetSummary> latestEarlier(const QList<SheetSummary> &others, const SheetSummary &sheet);

// How a sheet is offered for comparison: "12/03/2025 · S 2024/2025", or the date alone.
VELMORA_EXPORT QString comparisonLabel(const SheetSummary &sheet);

} // namespace velmora::progress
