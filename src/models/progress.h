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
// average with what it covers, in the words the editor, the trend and the report show.
namespace velmora::progress {

// "+2", "−1" (a true minus sign), "=", or nothing when either score is missing (0).
VELMORA_EXPORT QString changeText(int before, int now);

// A section's average on one sheet and how many of its items it covers.
struct VELMORA_EXPORT SectionScore {
    // The mean of the items scored (1 to 5); nothing when none is.
    std::optional<double> average;
    int scored = 0;
    int items = 0;

    bool isComplete() const { return scored == items; }
    // Fewer than half of the items scored: an average to take with care.
    bool isSparse() const { return scored * 2 < items; }

    friend bool operator==(const SectionScore &, const SectionScore &) = default;
};

// Over the items of `section` scored on `sheet`.
VELMORA_EXPORT SectionScore sectionScore(const AthleteSheet &sheet, const AssessedSection &section);
// The same over scores by item id (a missing item is not scored).
VELMORA_EXPORT SectionScore sectionScore(const QHash<QString, int> &scores, const AssessedSection &section);

// "3,4" (one decimal, comma); "–" without an average.
VELMORA_EXPORT QString averageText(std::optional<double> average);
// "1 di 12": how many items are scored.
VELMORA_EXPORT QString coverageText(const SectionScore &score);
// "3,0 · 1 di 12", or "3,0" when every item is scored; "–" when none is.
VELMORA_EXPORT QString scoreText(const SectionScore &score);
// "2,8 → 3,0", each side with its coverage as scoreText gives it.
VELMORA_EXPORT QString scoreChangeText(const SectionScore &before, const SectionScore &now);

// The other sheets of the athlete of `sheet` (athletes::sheetsOfAthlete), newest first by
// sheet date, the creation time breaking ties.
VELMORA_EXPORT QList<SheetSummary> otherSheets(const QList<SheetSummary> &all, const SheetSummary &sheet);
// Among `others` (as otherSheets gives them), the latest dated before `sheet`; nothing when
// there is none.
VELMORA_EXPORT std::optional<SheetSummary> latestEarlier(const QList<SheetSummary> &others, const SheetSummary &sheet);

// How a sheet is offered for comparison: "12/03/2025 · S 2024/2025", or the date alone.
VELMORA_EXPORT QString comparisonLabel(const SheetSummary &sheet);

} // namespace velmora::progress
