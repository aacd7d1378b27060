/*
 * Chooses athletes among sheet summaries (all of them, by handed-over ids, by name or by club),
 * each athlete a list of their sheets, then plans a batch from them. planReports decides which
 * sheets get a report, which earlier sheet each is compared with, and each file's name. It takes
 * the names from every sheet of the database so they stay unique.
 */
#include "services/reports/report_plan.h"

#include "data/assessment_definitions.h"
#include "models/athlete_groups.h"
#include "models/sheet_identity.h"
#include "models/timestamp.h"
#include "services/pdf/pdf_file_name.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>

namespace velmora::reports {

namespace {

// The order of an athlete's history, as the sheet picker and the comparisons have it.
bool newer(const SheetSummary &a, const SheetSummary &b)
{
    const QDateTime da = a.sheetDate();
    const QDateTime db = b.sheetDate();
    // Later sheet date first, and on equal dates the later creation first. This is a strict
    // ordering, used both for sorting and for min_element.
    return da != db ? da > db : a.createdAt > b.createdAt;
}

QList<QList<SheetSummary>> athletesWhere(
    const QList<SheetSummary> &sheets, const std::function<bool(const QList<SheetSummary> &)> &keep)
{
    QList<QList<SheetSummary>> result;
    // Loops over a temporary list, so each kept athlete can be moved out of it.
    for (QList<SheetSummary> &athlete : athletesAmong(sheets)) {
        if (keep(athlete))
            result.append(std::move(athlete));
    }
    return result;
}

} // namespace

QList<QList<SheetSummary>> athletesAmong(const QList<SheetSummary> &sheets)
{
    QList<QList<SheetSummary>> result;
    // athletes::group hands back positions in `sheets`, and these are turned into the summaries
    // themselves.
    for (const QList<qsizetype> &positions : athletes::group(sheets)) {
        QList<SheetSummary> athlete;
        athlete.reserve(positions.size());
        for (const qsizetype position : positions)
            athlete.append(sheets[position]);
        result.append(std::move(athlete));
    }
    return result;
}

QList<QList<SheetSummary>> athletesWithSheets(
    const QList<SheetSummary> &sheets, const QList<QStringList> &athleteSheetIds)
{
    QHash<QString, qsizetype> positions;
    // With a duplicate id, the later position replaces the earlier one.
    for (qsizetype i = 0; i < sheets.size(); ++i)
        positions.insert(sheets[i].id, i);
    QList<QList<SheetSummary>> result;
    for (const QStringList &ids : athleteSheetIds) {
        QList<SheetSummary> athlete;
        for (const QString &id : ids) {
            if (const auto it = positions.constFind(id); it != positions.cend())
                athlete.append(sheets[*it]);
        }
        if (!athlete.isEmpty())
            result.append(std::move(athlete));
    }
    return result;
}

QList<QList<SheetSummary>> athletesNamed(const QList<SheetSummary> &sheets, const QString &name)
{
    // As `export --athlete` reads a name: one blank between the words however many were typed,
    // case aside, the athlete named as the card shows them.
    const QString wanted = identity::foldName(name.simplified());
    return athletesWhere(sheets, [&](const QList<SheetSummary> &athlete) {
        return identity::foldName(athlete.first().displayName().simplified()) == wanted;
    });
}

QList<QList<SheetSummary>> athletesOfClub(const QList<SheetSummary> &sheets, const QString &club)
{
    const QString wanted = identity::foldForSearch(club.simplified());
    return athletesWhere(sheets, [&](const QList<SheetSummary> &athlete) {
        // With `newer` as the ordering, the smallest element is the newest sheet, the same one the
        // history list puts first.
        const SheetSummary &latest = *std::min_element(athlete.cbegin(), athlete.cend(), newer);
        // An empty club, once simplified, matches no athlete rather than every athlete without a
        // club.
        return !wanted.isEmpty() && identity::foldForSearch(latest.field(keys::societa).simplified()) == wanted;
    });
}

QList<PlannedReport> planReports(
    const QList<QList<SheetSummary>> &athletes, const QList<SheetSummary> &all, const BatchOptions &options)
{
    // names[i] belongs to all[i]: the names are chosen over the whole database, then looked up by
    // id.
    const QStringList names = pdfExportFileNames(all, options.kind);
    QHash<QString, QString> nameOf;
    for (qsizetype i = 0; i < all.size(); ++i)
        nameOf.insert(all[i].id, names[i]);

    QList<PlannedReport> reports;
    QSet<QString> planned;
    for (const QList<SheetSummary> &athlete : athletes) {
        QList<SheetSummary> history = athlete;
        std::stable_sort(history.begin(), history.end(), newer); // newest first
        QList<SheetSummary> chosen;
        if (options.sheets == BatchOptions::Sheets::Latest) {
            if (!history.isEmpty())
                chosen.append(history.first());
        } else {
            chosen = history;
            // History is newest first, so reversing it gives every sheet from the oldest.
            std::reverse(chosen.begin(), chosen.end());
        }
        for (const SheetSummary &sheet : std::as_const(chosen)) {
            // An athlete handed over twice still gets each report once.
            if (planned.contains(sheet.id))
                continue;
            planned.insert(sheet.id);
            PlannedReport report { .sheetId = sheet.id,
                .athlete = sheet.displayName(),
                .date = dayMonthYearText(sheet.sheetDate().date()),
                .fileName = nameOf.value(sheet.id) };
            if (options.compare) {
                // Because history is newest first, the first candidate older than the sheet is the
                // latest earlier one. Example: history March, February, January and sheet
                // February: March is skipped and January is chosen. The oldest sheet gets no
                // earlier sheet.
                for (const SheetSummary &candidate : std::as_const(history)) {
                    if (newer(sheet, candidate)) {
                        report.earlierId = candidate.id;
                        break;
                    }
                }
            }
            // A sheet the database does not list (the window's list changed meanwhile) is named
            // as a single report would be.
            if (report.fileName.isEmpty())
                report.fileName = pdfExportFileNames({ sheet }, options.kind).value(0);
            reports.append(std::move(report));
        }
    }
    return reports;
}

} // namespace velmora::reports
