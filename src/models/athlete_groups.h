#pragma once

#include "models/sheet_summary.h"
#include "models/timestamp.h"
#include "velmora_export.h"

#include <QDate>
#include <QList>
#include <QString>

// Which sheets are one athlete's. Every list of athletes answers through here: the grid's
// cards, the sheet picker with its trend and "Continua dall’ultima scheda", the sheets offered
// for comparison, the command line's choice of an athlete.
//
// Sheets are first grouped by athlete key (the folded surname and name, else the card number,
// else the sheet on its own). Within one key, two sheets are namesakes, two different people,
// when both carry a birth date and the dates differ, or both carry a card number and the
// numbers differ. Within each key:
// 1. The sheets that carry a birth date or a card number are taken most recently updated first
//    (the earlier in the list on a tie). Each joins the first athlete formed so far that it
//    does not contradict, and the athlete takes on the date or number it brings; a sheet that
//    contradicts every one starts an athlete of its own.
// 2. A sheet that carries neither a birth date nor a card number joins the athlete whose sheet
//    was updated last: the one the coach has been working with, as a new sheet typed by name
//    only belongs to. Without any such athlete, the key's sheets are one athlete.
// So where no two sheets of a key disagree, the key is one athlete, exactly as by key alone.
// Athletes stand in the order of their first sheet in the list, each with its sheets in list
// order.
namespace velmora::athletes {

// What a sheet says of who its athlete is.
struct VELMORA_EXPORT Marks {
    QString key;
    // An ISO date (see birthDate), or the folded text when it reads as no date; empty when not
    // given.
    QString birthDate;
    // Folded; empty when not given.
    QString cardNumber;
    Timestamp updatedAt;

    // The marks of a sheet from its athlete key and its fields as stored.
    static Marks of(QString key, const QString &birthDate, const QString &cardNumber, const Timestamp &updatedAt);
    static Marks of(const SheetSummary &sheet);

    bool isMarked() const { return !birthDate.isEmpty() || !cardNumber.isEmpty(); }
};

// A birth date as stored: ISO ("1984-03-05") or as typed ("5/3/1984", "05.03.1984"); an
// invalid date when it reads as neither.
VELMORA_EXPORT QDate birthDate(const QString &stored);

// The athletes among `sheets`: each one the positions of its sheets in `sheets`.
VELMORA_EXPORT QList<QList<qsizetype>> group(const QList<Marks> &sheets);
VELMORA_EXPORT QList<QList<qsizetype>> group(const QList<SheetSummary> &sheets);

// The sheets of the athlete of sheet `sheetId` among `sheets`, itself included, in list
// order; empty when it is not among them.
VELMORA_EXPORT QList<SheetSummary> sheetsOfAthlete(const QList<SheetSummary> &sheets, const QString &sheetId);

} // namespace velmora::athletes
