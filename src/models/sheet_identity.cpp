/*
 * Turns a sheet's raw fields into the texts used to compare, group, search and name it. A summary
 * and a full sheet both call these, so each rule lives once. athleteKey builds on foldName, and
 * sheetDescription on sheetDate.
 */
#include "models/sheet_identity.h"

namespace velmora::identity {

using namespace Qt::StringLiterals;

QString foldName(const QString &name)
{
    return name.trimmed().toLower();
}

QString foldForSearch(const QString &text)
{
    // Compatibility decomposition splits ò into o and a combining grave, so dropping non-spacing
    // marks leaves the bare letter.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        folded.append(c == u'\u2019' || c == u'\u2018' ? u'\'' : c);
    }
    // Case folding runs after the marks are gone, on the decomposed text.
    return folded.toCaseFolded();
}

QString displayName(const QString &surname, const QString &name)
{
    // The outer trim drops the joining space when one part is blank: "Rossi" and "" give "Rossi".
    const QString joined = (surname.trimmed() + u' ' + name.trimmed()).trimmed();
    return joined.isEmpty() ? u"Nuovo atleta"_s : joined;
}

QString athleteKey(const QString &surname, const QString &name, const QString &athleteCode, const QString &sheetId)
{
    const QString foldedSurname = foldName(surname);
    const QString foldedName = foldName(name);
    // Either name alone is enough: surname "Rossi" with a blank name gives "rossi|".
    if (!foldedSurname.isEmpty() || !foldedName.isEmpty())
        return foldedSurname + u'|' + foldedName;
    const QString code = foldName(athleteCode);
    if (!code.isEmpty())
        return u"id:"_s + code;
    // With no name and no code the sheet is keyed by its own id.
    return u"sheet:"_s + sheetId;
}

QDateTime sheetDate(const QString &storedDate, const Timestamp &createdAt)
{
    if (const auto parsed = Timestamp::parse(storedDate))
        return parsed->dateTime();
    // An empty or unparseable stored date falls back to the creation time.
    return createdAt.dateTime();
}

QString sheetDescription(
    const QString &surname, const QString &name, const QString &storedDate, const Timestamp &createdAt)
{
    const QString date = dayMonthYearText(sheetDate(storedDate, createdAt).date());
    const QString who = (surname.trimmed() + u' ' + name.trimmed()).trimmed();
    return who.isEmpty() ? u"la scheda del %1"_s.arg(date) : u"la scheda di %1 del %2"_s.arg(who, date);
}

QString authorName(const QString &firstName, const QString &lastName)
{
    // Unlike displayName, there is no placeholder: two blank names give an empty string.
    return (lastName + u' ' + firstName).trimmed();
}

} // namespace velmora::identity
