#pragma once

#include "models/sheet_summary.h"
#include "services/pdf/report_kind.h"
#include "velmora_export.h"

#include <QList>
#include <QString>
#include <QStringList>

// Which reports a batch makes of the athletes the coach chose, and under which names.
namespace velmora::reports {

struct BatchOptions {
    // The latest sheet of each athlete, or all their sheets.
    enum class Sheets { Latest, All };
    Sheets sheets = Sheets::Latest;
    // Each sheet compared with the athlete's sheet before it, when there is one.
    bool compare = false;
    // One PDF holding every report instead of one file per sheet.
    bool combined = false;
    ReportKind kind = ReportKind::Full;
};

// One report of a batch.
struct VELMORA_EXPORT PlannedReport {
    QString sheetId;
    // The sheet it is compared with; empty: none.
    QString earlierId;
    // "Rossi Mario" and "12/03/2025": how the coach knows the sheet in messages.
    QString athlete;
    QString date;
    // Its file's name in the folder, unique among every sheet of the database the way
    // `report --all` names them (a card's ends in "_sintesi.pdf").
    QString fileName;

    friend bool operator==(const PlannedReport &, const PlannedReport &) = default;
};

// Every athlete among `sheets`, as athletes::group tells them apart: the sheets of each, in
// list order.
VELMORA_EXPORT QList<QList<SheetSummary>> athletesAmong(const QList<SheetSummary> &sheets);
// The athletes whose sheets are the ids of each entry of `athleteSheetIds` (as the grid and
// the group view hand them over); ids not among `sheets` are left out, and so is an athlete
// left with none.
VELMORA_EXPORT QList<QList<SheetSummary>> athletesWithSheets(
    const QList<SheetSummary> &sheets, const QList<QStringList> &athleteSheetIds);
// The athletes called `name` ("Cognome Nome"; case and blanks aside), as their cards name them:
// namesakes each on their own.
VELMORA_EXPORT QList<QList<SheetSummary>> athletesNamed(const QList<SheetSummary> &sheets, const QString &name);
// The athletes whose latest sheet names the club `club` (case, accents and blanks aside).
VELMORA_EXPORT QList<QList<SheetSummary>> athletesOfClub(const QList<SheetSummary> &sheets, const QString &club);

// The reports of `athletes`, athlete after athlete in the order given: the latest sheet of
// each (by sheet date, then creation), or all of them from the oldest; each compared with the
// athlete's latest sheet dated before it when asked. Names are chosen among `all`, every sheet
// of the database.
VELMORA_EXPORT QList<PlannedReport> planReports(
    const QList<QList<SheetSummary>> &athletes, const QList<SheetSummary> &all, const BatchOptions &options);

} // namespace velmora::reports
