#pragma once

#include "velmora_export.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <compare>
#include <optional>

namespace velmora {

// A local wall-clock time with microsecond precision, as stored: date, time and the
// microseconds below the millisecond. QDateTime keeps milliseconds only, while stored
// timestamps (and sheet ids) carry microseconds; keeping them here means a sheet loaded
// and saved again keeps its timestamps byte for byte. Wall-clock values compare as their
// stored texts sort, and loading needs no time-zone lookup.
class VELMORA_EXPORT Timestamp {
public:
    Timestamp() = default;
    // `subMillisecond` is the microsecond part below the millisecond, 0 to 999.
    explicit Timestamp(const QDateTime &dateTime, int subMillisecond = 0);
    Timestamp(QDate date, QTime time, int subMillisecond = 0) :
        m_date(date), m_time(time), m_subMillisecond(subMillisecond)
    {
    }

    static Timestamp fromMicrosecondsSinceEpoch(qint64 microseconds);

    // ISO-8601 date or date-time ("2024-03-05", "2024-03-05T10:20:30.123456", a "Z" or an
    // offset converts to local time). Nothing when the text is not such a value.
    static std::optional<Timestamp> parse(QStringView text);

    // "YYYY-MM-DDTHH:MM:SS.mmm", plus three more digits when the microseconds are not zero.
    QString toString() const;

    bool isValid() const { return m_date.isValid() && m_time.isValid(); }
    // The local QDateTime (milliseconds).
    QDateTime dateTime() const { return QDateTime(m_date, m_time, Qt::LocalTime); }
    QDate date() const { return m_date; }
    QTime time() const { return m_time; }
    int subMillisecond() const { return m_subMillisecond; }
    qint64 microsecondsSinceEpoch() const;

    friend bool operator==(const Timestamp &a, const Timestamp &b)
    {
        return a.m_date == b.m_date && a.m_time == b.m_time && a.m_subMillisecond == b.m_subMillisecond;
    }
    friend std::strong_ordering operator<=>(const Timestamp &a, const Timestamp &b)
    {
        if (a.m_date != b.m_date)
            return a.m_date.toJulianDay() <=> b.m_date.toJulianDay();
        if (a.m_time != b.m_time)
            return a.m_time.msecsSinceStartOfDay() <=> b.m_time.msecsSinceStartOfDay();
        return a.m_subMillisecond <=> b.m_subMillisecond;
    }

private:
    QDate m_date;
    QTime m_time;
    int m_subMillisecond = 0;
};

// The sheet-date form of a calendar date: year, "-", two-digit month, "-", two-digit day.
VELMORA_EXPORT QString sheetDateText(const QDate &date);
// The form a coach reads: two-digit day, "/", two-digit month, "/", year (07/01/2025).
VELMORA_EXPORT QString dayMonthYearText(const QDate &date);

} // namespace velmora
