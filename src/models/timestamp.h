#pragma once

#include "velmora_export.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <compare>
#include <optional>

namespace velmora {

// A local wall-clock time with microsecond precision. QDateTime keeps milliseconds only,
// while stored timestamps (and sheet ids) carry microseconds; keeping them here means a
// sheet loaded and saved again keeps its timestamps byte for byte.
class VELMORA_EXPORT Timestamp {
public:
    Timestamp() = default;
    // `subMillisecond` is the microsecond part below the millisecond, 0 to 999.
    explicit Timestamp(const QDateTime &local, int subMillisecond = 0);

    static Timestamp now();
    static Timestamp fromMicrosecondsSinceEpoch(qint64 microseconds);

    // ISO-8601 date or date-time ("2024-03-05", "2024-03-05T10:20:30.123456", a "Z" or an
    // offset converts to local time). Nothing when the text is not such a value.
    static std::optional<Timestamp> parse(QStringView text);

    // "YYYY-MM-DDTHH:MM:SS.mmm", plus three more digits when the microseconds are not zero.
    QString toString() const;

    bool isValid() const { return m_dateTime.isValid(); }
    QDateTime dateTime() const { return m_dateTime; }
    QDate date() const { return m_dateTime.date(); }
    int subMillisecond() const { return m_subMillisecond; }
    qint64 microsecondsSinceEpoch() const;

    friend bool operator==(const Timestamp &a, const Timestamp &b)
    {
        return a.m_dateTime == b.m_dateTime && a.m_subMillisecond == b.m_subMillisecond;
    }
    friend std::strong_ordering operator<=>(const Timestamp &a, const Timestamp &b)
    {
        return a.microsecondsSinceEpoch() <=> b.microsecondsSinceEpoch();
    }

private:
    QDateTime m_dateTime;
    int m_subMillisecond = 0;
};

// The sheet-date form of a calendar date: year, "-", two-digit month, "-", two-digit day.
VELMORA_EXPORT QString sheetDateText(const QDate &date);

} // namespace velmora
