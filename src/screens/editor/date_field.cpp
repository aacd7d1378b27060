/*
 * Shows and edits one date in the sheet, stored under a key in a SheetSession. DateField reads the
 * session's text under its key, parses it with dates::parseStored and shows it as day/month/year
 * on a flat button. A click opens DatePickerDialog, which starts at dates::pickerStart and is
 * bounded by dates::pickerRange, both taken from the Clock's current date. A chosen day is written
 * back through the session. The field redraws only when the session reports a change under its own
 * key.
 */
#include "screens/editor/date_field.h"

#include "models/clock.h"
#include "models/timestamp.h"
#include "services/sheet_session.h"

#include <QCalendarWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace velmora {

using namespace Qt::StringLiterals;

namespace dates {

std::optional<QDate> parseStored(const QString &text)
{
    // The date as written, even when a zone would move it to another local day.
    static const QRegularExpression datePart(u"^([+-]?\\d{4,6})-?(\\d\\d)-?(\\d\\d)"_s);
    // Only text that Timestamp accepts goes on. The pattern then takes the year, month and day
    // exactly as written, so "2024-03-05" and "20240305" both give 5 March 2024.
    if (!Timestamp::parse(text))
        return std::nullopt;
    const QRegularExpressionMatch match = datePart.match(text);
    const QDate date(match.capturedView(1).toInt(), match.capturedView(2).toInt(), match.capturedView(3).toInt());
    // Digits that form no real day, such as month 13, give nothing instead of an invalid QDate.
    return date.isValid() ? std::optional(date) : std::nullopt;
}

Range pickerRange(QDate today)
{
    // For example, with today on 10 June 2025 the range runs from 1 January 1900 to 31 December
    // 2045.
    return { QDate(1900, 1, 1), QDate(today.year() + 20, 12, 31) };
}

QDate pickerStart(std::optional<QDate> stored, QDate today)
{
    // For example, a stored 1 April 1850 opens the picker at 1 January 1900, and no stored date
    // opens it at today.
    const Range range = pickerRange(today);
    // A date from old or imported data may lie outside; the picker opens at its nearest end.
    return std::clamp(stored.value_or(today), range.first, range.last);
}

} // namespace dates

DatePickerDialog::DatePickerDialog(QDate start, const dates::Range &range, QWidget *parent) :
    Dialog(u"Data scheda"_s, parent), m_calendar(new QCalendarWidget)
{
    setObjectName(u"date-picker"_s);
    m_calendar->setObjectName(u"date-picker-calendar"_s);
    m_calendar->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setDateRange(range.first, range.last);
    m_calendar->setSelectedDate(start);
    body().addWidget(m_calendar);
    addCancelButton(u"Annulla"_s);
    QPushButton *choose = addMainButton(u"Scegli"_s);
    choose->setObjectName(u"date-picker-choose"_s);
    connect(choose, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);
    m_calendar->setFocus();
}

QDate DatePickerDialog::date() const
{
    return m_calendar->selectedDate();
}

DateField::DateField(SheetSession &session, const QString &key, const Clock &clock, QWidget *parent) :
    OutlinedField(u"Data scheda"_s, parent), m_session(session), m_key(key), m_clock(clock), m_button(new QPushButton)
{
    setObjectName(u"field-"_s + key);
    setCursor(Qt::PointingHandCursor);
    setTrailingGlyph(u"calendar_today"_s);
    m_button->setObjectName(u"date-button"_s);
    m_button->setFlat(true);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setStyleSheet(u"QPushButton { border: none; background: transparent; padding: 0; text-align: left; }"_s);
    m_button->setAutoDefault(false);
    m_button->setToolTip(u"Scegli la data della scheda"_s);
    setEditor(m_button, [] { return false; });
    connect(m_button, &QPushButton::clicked, this, &DateField::pick);
    connect(&session, &SheetSession::fieldChanged, this, [this](const QString &changed) {
        // Changes under other keys are ignored, so the button text is only rebuilt for this
        // field's own value.
        if (changed == m_key)
            showStored();
    });
    showStored();
}

QString DateField::text() const
{
    return m_button->text();
}

void DateField::showStored()
{
    // Stored text that is empty or cannot be parsed shows "Seleziona data".
    const std::optional<QDate> date = dates::parseStored(m_session.sheet().field(m_key));
    m_button->setText(date ? dayMonthYearText(*date) : u"Seleziona data"_s);
    // A button's name is what a screen reader says: the field's label alone would hide the date.
    m_button->setAccessibleName(u"Data scheda, "_s + m_button->text());
}

void DateField::pick()
{
    const QDate today = m_clock.now().date();
    DatePickerDialog dialog(dates::pickerStart(dates::parseStored(m_session.sheet().field(m_key)), today),
        dates::pickerRange(today), window());
    // Cancelling or closing the dialog leaves the stored value as it was.
    if (dialog.exec() != QDialog::Accepted || !dialog.date().isValid())
        return;
    m_session.setField(m_key, sheetDateText(dialog.date()));
}

void DateField::mousePressEvent(QMouseEvent *event)
{
    // Only the left button opens the picker; other buttons get the frame's own handling.
    if (event->button() == Qt::LeftButton) {
        m_button->setFocus(Qt::MouseFocusReason);
        pick();
        return;
    }
    OutlinedField::mousePressEvent(event);
}

} // namespace velmora
