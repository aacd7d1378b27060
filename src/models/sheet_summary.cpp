/*
 * Gives a summary the same name, grouping key, date and description a full sheet gets, by passing
 * its stored fields to the identity functions. field() reads the map and asserts, in debug builds,
 * that the key is one a summary carries.
 */
#include "models/sheet_summary.h"

#include "data/assessment_definitions.h"
#include "models/sheet_identity.h"

namespace velmora {

const QStringList &SheetSummary::summaryFieldKeys()
{
    // In the order the map keeps them, so that filling it appends.
    static const QStringList keys { keys::cognome, keys::dataNascita, keys::dataScheda, keys::idAtleta, keys::nome,
        keys::societa, keys::stagione };
    return keys;
}

QString SheetSummary::field(const QString &key) const
{
    // In release builds any other key reads as "", since the map holds only these keys.
    Q_ASSERT(summaryFieldKeys().contains(key));
    return fields.value(key);
}

QString SheetSummary::displayName() const
{
    return identity::displayName(field(keys::cognome), field(keys::nome));
}

QString SheetSummary::athleteKey() const
{
    // The summary's own id is the last fallback of the grouping key.
    return identity::athleteKey(field(keys::cognome), field(keys::nome), field(keys::idAtleta), id);
}

QDateTime SheetSummary::sheetDate() const
{
    return identity::sheetDate(field(keys::dataScheda), createdAt);
}

QString SheetSummary::description() const
{
    return identity::sheetDescription(field(keys::cognome), field(keys::nome), field(keys::dataScheda), createdAt);
}

QString SheetSummary::authorName() const
{
    return identity::authorName(authorFirstName, authorLastName);
}

} // namespace velmora
