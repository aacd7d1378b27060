/*
 * Reads and writes single settings keys as text rows of the settings table, each through a
 * statement built from the schema names. The member read hands the shared connection to the static
 * read, so a worker holding its own connection runs the same query, while write always uses the
 * shared connection. Each operation runs inside withDatabaseContext with a message that names the
 * setting in the coach's words, chosen by nameOf from the key.
 */
#include "repositories/settings_repository.h"

#include "database/app_database.h"
#include "database/database_error.h"
#include "database/schema.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace velmora {

using namespace Qt::StringLiterals;
namespace settings = schema::settings;

std::optional<QString> SettingsRepository::read(const QString &key) const
{
    return read(AppDatabase::instance().connection(), key);
}

namespace {

// What a setting is to the coach; its key means nothing to them.
QString nameOf(const QString &key)
{
    if (key == settingKeys::themeMode)
        return u"il tema"_s;
    if (key == settingKeys::brandingOrganization)
        return u"il nome dell’organizzazione"_s;
    if (key == settingKeys::brandingLogo)
        return u"il logo"_s;
    // Both technician keys share one wording, since the coach edits them together.
    if (key == settingKeys::technicianFirstName || key == settingKeys::technicianLastName)
        return u"i dati del tecnico"_s;
    // Any key not listed above, an unknown one included, gets the general wording.
    return u"le impostazioni"_s;
}

} // namespace

std::optional<QString> SettingsRepository::read(SQLite::Database &db, const QString &key)
{
    return withDatabaseContext(u"Impossibile leggere "_s + nameOf(key), [&]() -> std::optional<QString> {
        SQLite::Statement query(db,
            schema::sql({ "SELECT ", settings::value, " FROM ", settings::table, " WHERE ", settings::key, " = ?" }));
        query.bind(1, key.toStdString());
        // No row means the key was never written, which callers get as nullopt rather than as an
        // empty string.
        if (!query.executeStep())
            return std::nullopt;
        return QString::fromUtf8(query.getColumn(0).getText());
    });
}

void SettingsRepository::write(const QString &key, const QString &value) const
{
    withDatabaseContext(u"Impossibile salvare "_s + nameOf(key), [&] {
        SQLite::Statement insert(AppDatabase::instance().connection(),
            schema::sql({ "INSERT OR REPLACE INTO ", settings::table, " (",
                schema::columnList({ settings::key, settings::value }), ") VALUES (?, ?)" }));
        // The key binds first and the value second, matching the order of the column list.
        insert.bind(1, key.toStdString());
        insert.bind(2, value.toStdString());
        insert.exec();
    });
}

} // namespace velmora
