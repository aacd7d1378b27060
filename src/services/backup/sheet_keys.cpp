#include "services/backup/sheet_keys.h"

#include "data/assessment_definitions.h"
#include "database/raw_query.h"
#include "models/error.h"

#include <QHash>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace velmora::backup {

using namespace Qt::StringLiterals;

namespace {

QString fold(const QString &text)
{
    return text.trimmed().toLower();
}

QString columnText(const RawQuery &query, int column)
{
    if (query.type(column) == SQLITE_NULL)
        return QString();
    return QString::fromUtf8(query.text(column));
}

struct Identity {
    QString surname;
    QString name;
    QString date;
};

} // namespace

QString sheetKey(const QString &surname, const QString &name, const QString &date, const QString &authorLastName,
    const QString &authorFirstName)
{
    return QStringList { fold(surname), fold(name), fold(date), fold(authorLastName), fold(authorFirstName) }.join(
        u'|');
}

bool sameName(const QString &a, const QString &b)
{
    return fold(a) == fold(b);
}

QSet<QString> existingKeys(SQLite::Database &db)
{
    // The primary key allows one row per sheet and field key, so reading only the three
    // identity fields finds the same values as scanning every field row.
    QHash<QString, Identity> identities;
    RawQuery fields(db,
        "SELECT athlete_id, field_key, value FROM athlete_fields "
        "WHERE field_key IN ('cognome', 'nome', 'dataScheda')");
    while (fields.next()) {
        Identity &identity = identities[columnText(fields, 0)];
        const QString key = columnText(fields, 1);
        QString &slot = key == keys::cognome ? identity.surname : key == keys::nome ? identity.name : identity.date;
        slot = columnText(fields, 2);
    }

    QSet<QString> result;
    RawQuery sheets(db, "SELECT id, author_first_name, author_last_name FROM athlete_sheets");
    while (sheets.next()) {
        const Identity identity = identities.value(columnText(sheets, 0));
        result.insert(
            sheetKey(identity.surname, identity.name, identity.date, columnText(sheets, 2), columnText(sheets, 1)));
    }
    return result;
}

QString settingValue(const std::vector<Row> &rows, std::string_view key)
{
    for (const Row &row : rows) {
        const Cell *settingKey = findMember(row, "setting_key");
        if (!settingKey || !settingKey->isText() || settingKey->value->get_ref<const std::string &>() != key)
            continue;
        const Cell *value = findMember(row, "value");
        if (!value || value->isNull())
            return QString();
        if (!value->isText())
            throw FormatError(
                u"Dati non validi: l’impostazione %1 del backup non è un testo"_s.arg(QLatin1StringView(key)));
        return value->text();
    }
    return QString();
}

QString localSetting(SQLite::Database &db, const char *key)
{
    SQLite::Statement query(db, "SELECT value FROM settings WHERE setting_key = ?");
    query.bind(1, key);
    return query.executeStep() ? QString::fromUtf8(query.getColumn(0).getText()) : QString();
}

} // namespace velmora::backup
