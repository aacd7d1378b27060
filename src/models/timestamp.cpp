/*
 * Converts timestamps between QDateTime, microseconds since the epoch and text. parse tries the
 * fixed canonical form with a hand-written scan first, then falls back to a general ISO-8601
 * regular expression. toString writes the canonical form, so texts written here take the fast path
 * when read back. Every path carries the part below the millisecond beside the QTime, because
 * QTime holds milliseconds only.
 */
#include "models/timestamp.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace velmora {

Timestamp::Timestamp(const QDateTime &dateTime, int subMillisecond)
{
    // A UTC or offset QDateTime is stored as the local wall-clock time it denotes.
    const QDateTime local = dateTime.toLocalTime();
    m_date = local.date();
    m_time = local.time();
    m_subMillisecond = subMillisecond;
}

Timestamp Timestamp::fromMicrosecondsSinceEpoch(qint64 microseconds)
{
    qint64 millis = microseconds / 1000;
    qint64 rest = microseconds % 1000;
    // Division truncates toward zero, so -1500 µs gives -1 ms and -500; borrowing a millisecond
    // makes it -2 ms and 500, keeping rest in 0..999.
    if (rest < 0) {
        rest += 1000;
        --millis;
    }
    return Timestamp(QDateTime::fromMSecsSinceEpoch(millis), int(rest));
}

qint64 Timestamp::microsecondsSinceEpoch() const
{
    // Goes through local time, so the result follows the local zone's rules for that date.
    return dateTime().toMSecsSinceEpoch() * 1000 + m_subMillisecond;
}

namespace {

// The form this application writes, parsed without a regular expression: loading
// thousands of sheets parses two of these per sheet.
std::optional<Timestamp> parseCanonical(QStringView text)
{
    const qsizetype n = text.size();
    // 23 characters is YYYY-MM-DDTHH:MM:SS.mmm; 26 adds three microsecond digits.
    if (n != 23 && n != 26)
        return std::nullopt;
    // Reads `count` ASCII digits from `from` into `out`; any other character rejects the whole
    // text.
    auto digits = [&](qsizetype from, qsizetype count, int &out) {
        int value = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + (c - u'0');
        }
        out = value;
        return true;
    };
    // The separators sit at fixed places, so any other layout is rejected before a digit is read.
    if (text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' || text[16] != u':'
        || text[19] != u'.')
        return std::nullopt;
    // micros starts at 0 for the 23-character form, which has no microsecond field.
    int year, month, day, hour, minute, second, millis, micros = 0;
    if (!digits(0, 4, year) || !digits(5, 2, month) || !digits(8, 2, day) || !digits(11, 2, hour)
        || !digits(14, 2, minute) || !digits(17, 2, second) || !digits(20, 3, millis)
        || (n == 26 && !digits(23, 3, micros)))
        return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, millis);
    // Digits alone let through 2024-02-30 or 25:00, which QDate and QTime reject.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return Timestamp(date, time, micros);
}

} // namespace

std::optional<Timestamp> Timestamp::parse(QStringView text)
{
    if (auto canonical = parseCanonical(text))
        return canonical;
    // Date, then optionally a time with seconds' fraction and a zone, as ISO-8601 allows.
    static const QRegularExpression pattern(
        QStringLiteral("^([+-]?\\d{4,6})-?(\\d\\d)-?(\\d\\d)"
                       "(?:[ T](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,](\\d+))?)?)?"
                       "( ?[zZ]| ?([-+])(\\d\\d)(?::?(\\d\\d))?)?)?$"));
    // Groups 1 to 3 hold the date, 4 to 7 hour, minute, second and fraction, 8 the whole zone, 9
    // its sign, 10 and 11 its hours and minutes.
    const auto match = pattern.match(text.toString());
    if (!match.hasMatch())
        return std::nullopt;

    const QDate date(match.capturedView(1).toInt(), match.capturedView(2).toInt(), match.capturedView(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    // Missing groups read as 0, so a bare date gives midnight.
    const int hour = match.capturedView(4).toInt();
    const int minute = match.capturedView(5).toInt();
    const int second = match.capturedView(6).toInt();
    // Only the first six fraction digits matter: milliseconds and microseconds.
    const QString fraction = match.captured(7).left(6).leftJustified(6, QLatin1Char('0'));
    const int micros = fraction.toInt();
    const QTime time(hour, minute, second, micros / 1000);
    // Of the invalid times, only 24:00:00 with no fraction gets through.
    if (!time.isValid() && !(hour == 24 && minute == 0 && second == 0 && micros == 0))
        return std::nullopt;

    // 24:00:00 is the end of the day, the next day's midnight.
    const QTime validTime = time.isValid() ? time : QTime(0, 0);
    const QDate validDate = time.isValid() ? date : date.addDays(1);
    // Without a zone the time is taken as local wall-clock time as it stands.
    if (match.capturedLength(8) == 0)
        return Timestamp(validDate, validTime, micros % 1000);

    int offsetSeconds = 0;
    if (match.capturedLength(9) > 0) {
        // "+05:30" gives 19800 seconds; a "Z" leaves group 9 empty and the offset 0.
        offsetSeconds = match.capturedView(10).toInt() * 3600 + match.capturedView(11).toInt() * 60;
        if (match.capturedView(9) == u"-")
            offsetSeconds = -offsetSeconds;
    }
    const QDateTime dateTime(validDate, validTime, QTimeZone(offsetSeconds));
    if (!dateTime.isValid())
        return std::nullopt;
    // The QDateTime constructor turns this fixed-offset time into local time; the microseconds
    // below the millisecond travel apart.
    return Timestamp(dateTime, micros % 1000);
}

QString Timestamp::toString() const
{
    const QDate d = m_date;
    const QTime t = m_time;
    QString text = QStringLiteral("%1-%2-%3T%4:%5:%6.%7")
                       .arg(d.year(), 4, 10, QLatin1Char('0'))
                       .arg(d.month(), 2, 10, QLatin1Char('0'))
                       .arg(d.day(), 2, 10, QLatin1Char('0'))
                       .arg(t.hour(), 2, 10, QLatin1Char('0'))
                       .arg(t.minute(), 2, 10, QLatin1Char('0'))
                       .arg(t.second(), 2, 10, QLatin1Char('0'))
                       .arg(t.msec(), 3, 10, QLatin1Char('0'));
    // A sub-millisecond part of 7 appends "007", giving the 26-character form parseCanonical
    // reads.
    if (m_subMillisecond != 0)
        text += QStringLiteral("%1").arg(m_subMillisecond, 3, 10, QLatin1Char('0'));
    return text;
}

QString sheetDateText(const QDate &date)
{
    // Unlike toString, the year is not padded: year 987 gives "987-01-05".
    return QStringLiteral("%1-%2-%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString dayMonthYearText(const QDate &date)
{
    // 7 January 2025 gives "07/01/2025"; the year is not padded.
    return QStringLiteral("%1/%2/%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year());
}

} // namespace velmora
