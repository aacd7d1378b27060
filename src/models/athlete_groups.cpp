/*
 * Decides which sheets belong to one athlete, working only with positions in the caller's list.
 * The Marks overload of group buckets positions by key, in the order each key first appears. It
 * hands each key with more than one sheet to split, which forms Athlete records as the header
 * describes. The SheetSummary overload reads birth dates and card numbers only for repeated keys
 * before calling it. sheetsOfAthlete narrows the list to one key, groups that key's sheets, and
 * returns the group that holds the requested sheet.
 */
#include "models/athlete_groups.h"

#include "data/assessment_definitions.h"
#include "models/sheet_identity.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace velmora::athletes {

using namespace Qt::StringLiterals;

namespace {

struct Athlete {
    QString birthDate;
    QString cardNumber;
    QList<qsizetype> sheets;

    // An empty mark on either side agrees with anything: an athlete with only a birth date admits
    // a sheet with only a card number.
    bool admits(const Marks &marks) const
    {
        const auto agree = [](const QString &mine, const QString &theirs) {
            return mine.isEmpty() || theirs.isEmpty() || mine == theirs;
        };
        return agree(birthDate, marks.birthDate) && agree(cardNumber, marks.cardNumber);
    }
    // Only empty marks are filled, so the values brought by the most recently updated sheet stay.
    // For example, after taking card "12" the athlete refuses a later sheet with card "7".
    void take(qsizetype position, const Marks &marks)
    {
        sheets.append(position);
        if (birthDate.isEmpty())
            birthDate = marks.birthDate;
        if (cardNumber.isEmpty())
            cardNumber = marks.cardNumber;
    }
};

// The athletes of the sheets of one key (`positions`, in list order).
QList<QList<qsizetype>> split(const QList<Marks> &all, const QList<qsizetype> &positions)
{
    QList<qsizetype> marked;
    for (const qsizetype position : positions) {
        if (all[position].isMarked())
            marked.append(position);
    }
    // With fewer than two marked sheets nothing can disagree, so the key stays one athlete with
    // its sheets in list order.
    if (marked.size() < 2)
        return { positions };
    // The sort is stable and marked is in list order, so sheets with equal updatedAt keep their
    // list order.
    std::stable_sort(
        marked.begin(), marked.end(), [&](qsizetype a, qsizetype b) { return all[a].updatedAt > all[b].updatedAt; });
    QList<Athlete> athletes;
    for (const qsizetype position : std::as_const(marked)) {
        const auto it = std::find_if(
            athletes.begin(), athletes.end(), [&](const Athlete &athlete) { return athlete.admits(all[position]); });
        if (it != athletes.end()) {
            it->take(position, all[position]);
        } else {
            athletes.append(Athlete {});
            athletes.last().take(position, all[position]);
        }
    }
    // One athlete means no namesakes: the unmarked sheets belong to it too, and positions already
    // holds them.
    if (athletes.size() == 1)
        return { positions };
    // The first athlete holds the sheet updated last.
    for (const qsizetype position : positions) {
        if (!all[position].isMarked())
            athletes.first().sheets.append(position);
    }
    QList<QList<qsizetype>> groups;
    groups.reserve(athletes.size());
    for (Athlete &athlete : athletes) {
        // Sheets were taken newest first, with unmarked ones appended after, so sorting the
        // positions restores list order.
        std::sort(athlete.sheets.begin(), athlete.sheets.end());
        groups.append(std::move(athlete.sheets));
    }
    return groups;
}

QString foldedBirthDate(const QString &stored)
{
    const QDate date = birthDate(stored);
    // A readable date becomes ISO, so "5/3/1984" and "1984-03-05" compare equal. Text that reads
    // as no date is folded instead, so it still compares equal to the same text on another sheet.
    return date.isValid() ? date.toString(Qt::ISODate) : identity::foldName(stored);
}

} // namespace

QDate birthDate(const QString &stored)
{
    const QString text = stored.trimmed();
    if (const QDate iso = QDate::fromString(text, Qt::ISODate); iso.isValid())
        return iso;
    // As typed: day, month and a four-digit year, apart by a slash, a dot or a hyphen.
    static const QRegularExpression typed(uR"(^(\d{1,2})[/.\-](\d{1,2})[/.\-](\d{4})$)"_s);
    const QRegularExpressionMatch match = typed.match(text);
    if (!match.hasMatch())
        return {};
    // Captures are day, month and year in that order, so "5/3/1984" is the 5th of March. An
    // impossible day such as 31/2/1984 gives an invalid QDate.
    return QDate(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
}

Marks Marks::of(QString key, const QString &birthDate, const QString &cardNumber, const Timestamp &updatedAt)
{
    return { std::move(key), foldedBirthDate(birthDate), identity::foldName(cardNumber), updatedAt };
}

Marks Marks::of(const SheetSummary &sheet)
{
    return of(sheet.athleteKey(), sheet.field(keys::dataNascita), sheet.field(keys::idAtleta), sheet.updatedAt);
}

QList<QList<qsizetype>> group(const QList<Marks> &sheets)
{
    QHash<QString, qsizetype> keyIndex;
    QList<QList<qsizetype>> byKey;
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        const auto it = keyIndex.constFind(sheets[i].key);
        if (it == keyIndex.cend()) {
            // keyIndex maps each key to its bucket in byKey, whose buckets stand in the order of
            // each key's first sheet.
            keyIndex.insert(sheets[i].key, byKey.size());
            byKey.append(QList<qsizetype> { i });
        } else {
            byKey[*it].append(i);
        }
    }
    QList<QList<qsizetype>> groups;
    groups.reserve(byKey.size());
    bool anySplit = false;
    for (const QList<qsizetype> &positions : std::as_const(byKey)) {
        if (positions.size() == 1) {
            groups.append(positions);
            continue;
        }
        const QList<QList<qsizetype>> athletes = split(sheets, positions);
        anySplit = anySplit || athletes.size() > 1;
        groups.append(athletes);
    }
    // A key's namesakes after it, each by its first sheet.
    if (anySplit) {
        // Without a split the buckets are already ordered by first sheet, but with one, a key's
        // athletes sit together. For example, key A at 0 and 3 splits into {0} and {3}, and key B
        // at 1 gives [{0},{3},{1}], which sorts to [{0},{1},{3}].
        std::stable_sort(groups.begin(), groups.end(),
            [](const QList<qsizetype> &a, const QList<qsizetype> &b) { return a.first() < b.first(); });
    }
    return groups;
}

QList<QList<qsizetype>> group(const QList<SheetSummary> &sheets)
{
    // Birth dates and card numbers matter only where a key has more than one sheet: most keys
    // have one, and are not read for them.
    QList<Marks> marks;
    marks.reserve(sheets.size());
    QHash<QString, int> perKey;
    for (const SheetSummary &sheet : sheets) {
        // Every sheet starts with empty marks while keys are counted; only keys seen more than
        // once get their fields read below.
        marks.append({ sheet.athleteKey(), {}, {}, sheet.updatedAt });
        ++perKey[marks.last().key];
    }
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        if (perKey.value(marks[i].key) > 1)
            marks[i] = Marks::of(
                marks[i].key, sheets[i].field(keys::dataNascita), sheets[i].field(keys::idAtleta), sheets[i].updatedAt);
    }
    return group(marks);
}

QList<SheetSummary> sheetsOfAthlete(const QList<SheetSummary> &sheets, const QString &sheetId)
{
    const auto it
        = std::find_if(sheets.cbegin(), sheets.cend(), [&](const SheetSummary &sheet) { return sheet.id == sheetId; });
    if (it == sheets.cend())
        return {};
    // Only the sheets of its key can be its athlete's.
    const QString key = it->athleteKey();
    QList<SheetSummary> sameKey;
    // own is the sheet's index within sameKey, the list whose positions group returns.
    qsizetype own = -1;
    for (const SheetSummary &sheet : sheets) {
        if (sheet.athleteKey() == key) {
            if (sheet.id == sheetId)
                own = sameKey.size();
            sameKey.append(sheet);
        }
    }
    for (const QList<qsizetype> &athlete : group(sameKey)) {
        if (athlete.contains(own)) {
            QList<SheetSummary> result;
            result.reserve(athlete.size());
            for (const qsizetype position : athlete)
                result.append(sameKey[position]);
            return result;
        }
    }
    return {};
}

} // namespace velmora::athletes
