#include "backup/backup_test_support.h"

#include "models/clock.h"

#include "database/app_database.h"
#include "repositories/settings_repository.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace velmora::testing {

using namespace Qt::StringLiterals;

QByteArray databaseSnapshot()
{
    SQLite::Database &db = AppDatabase::instance().connection();
    QByteArray snapshot;
    for (const char *table : { "athlete_sheets", "athlete_fields", "athlete_checks", "assessments", "settings" }) {
        snapshot += table;
        SQLite::Statement query(db, std::string("SELECT * FROM ") + table + " ORDER BY rowid");
        while (query.executeStep()) {
            snapshot += '\n';
            for (int i = 0; i < query.getColumnCount(); ++i) {
                const SQLite::Column column = query.getColumn(i);
                snapshot += QByteArray::number(column.getType()) + ':';
                snapshot += QByteArray(static_cast<const char *>(column.getBlob()), column.getBytes()).toHex() + ';';
            }
        }
        snapshot += '\n';
    }
    return snapshot;
}

std::function<void(unsigned char *, std::size_t)> countingRandom(unsigned char seed)
{
    return [seed](unsigned char *buffer, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i)
            buffer[i] = static_cast<unsigned char>(seed + i);
    };
}

Json emptyDocument()
{
    return Json::parse(R"({"format":1,"athlete_sheets":[],"athlete_fields":[],"athlete_checks":[],)"
                       R"("assessments":[],"settings":[]})");
}

void addSheet(Json &document, const std::string &id, const std::string &surname, const std::string &name,
    const std::string &date, const std::string &authorFirst, const std::string &authorLast)
{
    Json sheet = { { "id", id }, { "created_at", "2025-01-07T10:00:00.000" },
        { "updated_at", "2025-01-08T11:30:00.250" }, { "photo", nullptr } };
    if (!authorFirst.empty() || !authorLast.empty()) {
        sheet["author_first_name"] = authorFirst;
        sheet["author_last_name"] = authorLast;
        sheet["is_imported"] = 0;
    }
    document["athlete_sheets"].push_back(sheet);
    for (const auto &[key, value] : { std::pair { "cognome", surname }, { "nome", name }, { "dataScheda", date } })
        document["athlete_fields"].push_back({ { "athlete_id", id }, { "field_key", key }, { "value", value } });
    document["athlete_checks"].push_back({ { "athlete_id", id }, { "check_key", "divOlimpico" }, { "value", 1 } });
    document["assessments"].push_back({ { "athlete_id", id }, { "assessment_id", "sec2_01" }, { "score", 4 },
        { "priority", "A" }, { "notes", "ok" } });
}

void setBackupTechnician(Json &document, const std::string &first, const std::string &last)
{
    document["settings"].push_back({ { "setting_key", "technician_first_name" }, { "value", first } });
    document["settings"].push_back({ { "setting_key", "technician_last_name" }, { "value", last } });
}

void storeLocalTechnician(const QString &first, const QString &last)
{
    SettingsRepository settings;
    settings.write(u"technician_first_name"_s, first);
    settings.write(u"technician_last_name"_s, last);
}

QString failureOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return u"(nessun errore)"_s;
}

DatabaseBackupService backupService(Platform &platform)
{
    static const SystemClock clock;
    return DatabaseBackupService(VlmBackupCodec(), platform, clock);
}

SQLite::Database &sharedConnection()
{
    return AppDatabase::instance().connection();
}

} // namespace velmora::testing
