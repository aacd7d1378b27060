#pragma once

#include "velmora_export.h"
#include "widgets/dialogs.h"
#include "widgets/outlined_field.h"

#include <QDate>

#include <optional>

class QCalendarWidget;
class QPushButton;

namespace velmora {

class Clock;
class SheetSession;

namespace dates {

// The date part of a stored ISO 8601 date or date-time, as written ("2024-03-05",
// "2024-03-05T10:20:30.000", "20240305"); nothing for anything else.
VELMORA_EXPORT std::optional<QDate> parseStored(const QString &text);

// What the picker offers: 1 January 1900 to 31 December twenty years after `today`.
struct Range {
    QDate first;
    QDate last;
};
VELMORA_EXPORT Range pickerRange(QDate today);
// Where the picker opens: the stored date, or today; always inside the range.
VELMORA_EXPORT QDate pickerStart(std::optional<QDate> stored, QDate today);

} // namespace dates

// The picker: a month calendar bounded by dates::pickerRange, "Annulla" and "Scegli".
// A double click or Return on a day chooses it.
class VELMORA_EXPORT DatePickerDialog final : public Dialog {
    Q_OBJECT
public:
    DatePickerDialog(QDate start, const dates::Range &range, QWidget *parent = nullptr);
    QCalendarWidget &calendar() const { return *m_calendar; }
    QDate date() const;

private:
    QCalendarWidget *m_calendar;
};

// The sheet date: a field framed like the others ("Data scheda") showing the stored date
// as day/month/year, or "Seleziona data"; a click, Space or Return opens the picker, and a
// chosen date is stored as year-month-day.
class VELMORA_EXPORT DateField final : public OutlinedField {
    Q_OBJECT
public:
    DateField(SheetSession &session, const QString &key, const Clock &clock, QWidget *parent = nullptr);

    QString text() const;
    // Opens the picker and stores what is chosen.
    void pick();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void showStored();

    SheetSession &m_session;
    const QString m_key;
    const Clock &m_clock;
    QPushButton *m_button;
};

} // namespace velmora
