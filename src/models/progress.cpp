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
    return da != db ? da > db : a.createdAt > b.createdAt;
}

} // namespace

QString changeText(int before, int now)
{
    if (before <= 0 || now <= 0)
        return {};
    const int change = now - before;
    if (change == 0)
        return u"="_s;
    return change > 0 ? u"+%1"_s.arg(change) : u"\u2212%1"_s.arg(-change);
}

namespace {

template<typename ScoreOf> std::optional<double> averageOf(const AssessedSection &section, ScoreOf scoreOf)
{
    int sum = 0;
    int scored = 0;
    for (const AssessmentDefinition &item : *section.items) {
        const int score = scoreOf(item.id);
        if (score >= 1 && score <= 5) {
            sum += score;
            ++scored;
        }
    }
    if (scored == 0)
        return std::nullopt;
    return double(sum) / scored;
}

} // namespace

std::optional<double> sectionAverage(const AthleteSheet &sheet, const AssessedSection &section)
{
    return averageOf(section, [&](const QString &id) { return sheet.entry(id).score; });
}

std::optional<double> sectionAverage(const QHash<QString, int> &scores, const AssessedSection &section)
{
    return averageOf(section, [&](const QString &id) { return scores.value(id, 0); });
}

QString averageText(std::optional<double> average)
{
    return average ? QLocale(QLocale::Italian).toString(*average, 'f', 1) : u"–"_s;
}

QString averageChangeText(std::optional<double> before, std::optional<double> now)
{
    return u"%1 → %2"_s.arg(averageText(before), averageText(now));
}

QList<SheetSummary> otherSheets(const QList<SheetSummary> &all, const SheetSummary &sheet)
{
    QList<SheetSummary> others = athletes::sheetsOfAthlete(all, sheet.id);
    others.removeIf([&](const SheetSummary &candidate) { return candidate.id == sheet.id; });
    std::stable_sort(others.begin(), others.end(), newer);
    return others;
}

std::optional<SheetSummary> latestEarlier(const QList<SheetSummary> &others, const SheetSummary &sheet)
{
    for (const SheetSummary &candidate : others) {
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
