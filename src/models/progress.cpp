/*
 * Computes section averages and score changes between sheets, formats them in Italian, and picks
 * from an athlete's other sheets the one to compare against. otherSheets sorts them newest first,
 * and latestEarlier relies on that order, returning the first one older than the given sheet.
 */
#include "models/progress.h"

#include "models/athlete_groups.h"

#include <QLocale>

#include <algorithm>

namespace velmora::progress {

using namespace Qt::StringLiterals;

namespace {

// Newest first: by sheet date, then by creation.
bool newer(const SheetSummary &a, const SheetSummary &b)
{
    const QDateTime da = a.sheetDate();
    const QDateTime db = b.sheetDate();
    // Equal sheet dates fall back to creation time, so two sheets of the same day still have an
    // order; the one created later counts as newer.
    return da != db ? da > db : a.createdAt > b.createdAt;
}

} // namespace

QString changeText(int before, int now)
{
    // Zero means not scored; 3 then 5 gives "+2", and 4 then 2 gives "−2" with U+2212.
    if (before <= 0 || now <= 0)
        return {};
    const int change = now - before;
    if (change == 0)
        return u"="_s;
    return change > 0 ? u"+%1"_s.arg(change) : u"\u2212%1"_s.arg(-change);
}

namespace {

template<typename ScoreOf> SectionScore scoreOf(const AssessedSection &section, ScoreOf scoreOf)
{
    int sum = 0;
    SectionScore result;
    for (const AssessmentDefinition &item : *section.items) {
        ++result.items;
        const int score = scoreOf(item.id);
        // Scores outside 1 to 5 count as items but not as scored: scores 4, 0, 2 give scored 2,
        // items 3, average 3.0.
        if (score >= 1 && score <= 5) {
            sum += score;
            ++result.scored;
        }
    }
    if (result.scored > 0)
        result.average = double(sum) / result.scored;
    return result;
}

} // namespace

SectionScore sectionScore(const AthleteSheet &sheet, const AssessedSection &section)
{
    return scoreOf(section, [&](const QString &id) { return sheet.entry(id).score; });
}

SectionScore sectionScore(const QHash<QString, int> &scores, const AssessedSection &section)
{
    return scoreOf(section, [&](const QString &id) { return scores.value(id, 0); });
}

QString averageText(std::optional<double> average)
{
    return average ? QLocale(QLocale::Italian).toString(*average, 'f', 1) : u"–"_s;
}

QString coverageText(const SectionScore &score)
{
    return u"%1 di %2"_s.arg(score.scored).arg(score.items);
}

QString scoreText(const SectionScore &score)
{
    // Without an average only "–" shows; a complete section drops its coverage, giving "3,0"
    // rather than "3,0 · 12 di 12".
    if (!score.average || score.isComplete())
        return averageText(score.average);
    return u"%1 · %2"_s.arg(averageText(score.average), coverageText(score));
}

QString scoreChangeText(const SectionScore &before, const SectionScore &now)
{
    return u"%1 → %2"_s.arg(scoreText(before), scoreText(now));
}

QList<SheetSummary> otherSheets(const QList<SheetSummary> &all, const SheetSummary &sheet)
{
    QList<SheetSummary> others = athletes::sheetsOfAthlete(all, sheet.id);
    // Any entry with the same id as `sheet` is dropped, so a sheet never compares against itself.
    others.removeIf([&](const SheetSummary &candidate) { return candidate.id == sheet.id; });
    std::stable_sort(others.begin(), others.end(), newer);
    return others;
}

std::optional<SheetSummary> latestEarlier(const QList<SheetSummary> &others, const SheetSummary &sheet)
{
    for (const SheetSummary &candidate : others) {
        // True when the candidate is dated earlier, or on the same date was created earlier; in
        // newest-first order the first such is the latest.
        if (newer(sheet, candidate))
            return candidate;
    }
    return std::nullopt;
}

QString comparisonLabel(const SheetSummary &sheet)
{
    const QString date = dayMonthYearText(sheet.sheetDate().date());
    const QString season = sheet.field(keys::stagione).trimmed();
    return season.isEmpty() ? date : u"%1 · %2"_s.arg(date, season);
}

} // namespace velmora::progress
