#pragma once

#include "velmora_export.h"

#include <QString>

#include <optional>

namespace SQLite {
class Database;
}

namespace velmora {

// Every key of the settings table.
namespace settingKeys {
inline const QString themeMode = QStringLiteral("theme_mode");
inline const QString brandingOrganization = QStringLiteral("branding_organization");
inline const QString brandingLogo = QStringLiteral("branding_logo");
inline const QString technicianFirstName = QStringLiteral("technician_first_name");
inline const QString technicianLastName = QStringLiteral("technician_last_name");
} // namespace settingKeys

// Single keys of the settings table, over the shared connection.
class VELMORA_EXPORT SettingsRepository {
public:
    // The stored text, nothing when the key was never written.
    std::optional<QString> read(const QString &key) const;
    // Stores the text under the key, replacing any previous value.
    void write(const QString &key, const QString &value) const;

    // read() on a connection of one's own (a worker's).
    static std::optional<QString> read(SQLite::Database &db, const QString &key);
};

} // namespace velmora
