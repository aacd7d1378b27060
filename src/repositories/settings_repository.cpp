#include "repositories/settings_repository.h"

#include "database/app_database.h"
#include "database/database_error.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace velmora {

using namespace Qt::StringLiterals;

std::optional<QString> SettingsRepository::read(const QString &key) const
{
    return withDatabaseContext(u"Impossibile leggere l’impostazione %1"_s.arg(key), [&]() -> std::optional<QString> {
        SQLite::Statement query(
            AppDatabase::instance().connection(), "SELECT value FROM settings WHERE setting_key = ?");
        query.bind(1, key.toStdString());
        if (!query.executeStep())
            return std::nullopt;
        return QString::fromUtf8(query.getColumn(0).getText());
    });
}

void SettingsRepository::write(const QString &key, const QString &value) const
{
    withDatabaseContext(u"Impossibile salvare l’impostazione %1"_s.arg(key), [&] {
        SQLite::Statement insert(
            AppDatabase::instance().connection(), "INSERT OR REPLACE INTO settings (setting_key, value) VALUES (?, ?)");
        insert.bind(1, key.toStdString());
        insert.bind(2, value.toStdString());
        insert.exec();
    });
}

} // namespace velmora
