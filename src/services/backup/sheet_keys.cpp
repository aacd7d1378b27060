/*
 * Builds the merge's identity key for each sheet in the local database. Surname, name and sheet
 * date are stored as field rows, while the author names are columns of the sheets table.
 * existingKeys reads the three fields into a map keyed by sheet, then walks every sheet and joins
 * the two sources through sheetKey.
 */
#include "services/backup/sheet_keys.h"

#include "data/assessment_definitions.h"
#include "database/raw_query.h"
#include "database/schema.h"
#include "models/error.h"
#include "models/sheet_identity.h"

#include <QHash>

namespace velmora::backup {

using namespace Qt::StringLiterals;
using identity::foldName;

namespace {

// A NULL column gives a null QString and is not an error.
QString columnText(const RawQuery &query, int column)
{
    if (query.isNull(column))
        return QString();
    return QString::fromUtf8(query.text(column));
}

struct Identity {
    QString surname;
    QString name;
    QString date;
};

} // namespace

// The five parts go in the fixed order surname, name, date, author last name, author first name.
// Folded parts a, b, c, d and e give `a|b|c|d|e`.
QString sheetKey(const QString &surname, const QString &name, const QString &date, const QString &authorLastName,
    const QString &authorFirstName)
{
    return QStringList { foldName(surname), foldName(name), foldName(date), foldName(authorLastName),
        foldName(authorFirstName) }
        .join(u'|');
}

// Fields are matched to sheets through fields::athleteId, compared with sheets::id. A sheet with
// none of the three fields gets an empty Identity from value(). Two sheets with the same identity
// give one key, since the result is a set.
QSet<QString> existingKeys(SQLite::Database &db)
{
    namespace fields = schema::fields;
    namespace sheets = schema::sheets;
    // The primary key allows one row per sheet and field key, so reading only the three
    // identity fields finds the same values as scanning every field row.
    QHash<QString, Identity> identities;
    RawQuery fieldRows(db,
        schema::sql({ "SELECT ", schema::columnList({ fields::athleteId, fields::key, fields::value }), " FROM ",
            fields::table, " WHERE ", fields::key, " IN (?1, ?2, ?3)" }));
    fieldRows.bindText(1, keys::cognome.toUtf8());
    fieldRows.bindText(2, keys::nome.toUtf8());
    fieldRows.bindText(3, keys::dataScheda.toUtf8());
    while (fieldRows.next()) {
        Identity &identity = identities[columnText(fieldRows, 0)];
        const QString key = columnText(fieldRows, 1);
        // The query selects only the three keys, so anything other than surname or name is the
        // sheet date.
        QString &slot = key == keys::cognome ? identity.surname : key == keys::nome ? identity.name : identity.date;
        slot = columnText(fieldRows, 2);
    }

    QSet<QString> result;
    RawQuery sheetRows(db,
        schema::sql({ "SELECT ", schema::columnList({ sheets::id, sheets::authorFirstName, sheets::authorLastName }),
            " FROM ", sheets::table }));
    while (sheetRows.next()) {
        const Identity identity = identities.value(columnText(sheetRows, 0));
        // Column 2 is the author's last name and column 1 the first name, matching sheetKey's
        // parameter order.
        result.insert(sheetKey(
            identity.surname, identity.name, identity.date, columnText(sheetRows, 2), columnText(sheetRows, 1)));
    }
    return result;
}

} // namespace velmora::backup
