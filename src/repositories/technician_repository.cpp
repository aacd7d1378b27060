#include "repositories/technician_repository.h"

#include "database/app_database.h"
#include "database/database_error.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {
const QString firstNameKey = u"technician_first_name"_s;
const QString lastNameKey = u"technician_last_name"_s;
} // namespace

std::optional<Technician> TechnicianRepository::read() const
{
    Technician technician { m_settings.read(firstNameKey).value_or(QString()),
        m_settings.read(lastNameKey).value_or(QString()) };
    if (!technician.isComplete())
        return std::nullopt;
    attributeLegacySheets(technician);
    return technician;
}

void TechnicianRepository::save(const Technician &technician) const
{
    m_settings.write(firstNameKey, technician.firstName.trimmed());
    m_settings.write(lastNameKey, technician.lastName.trimmed());
    attributeLegacySheets(technician);
}

void TechnicianRepository::attributeLegacySheets(const Technician &technician) const
{
    withDatabaseContext(u"Impossibile attribuire le schede al tecnico"_s, [&] {
        SQLite::Statement update(AppDatabase::instance().connection(),
            "UPDATE athlete_sheets SET author_first_name = ?, author_last_name = ? "
            "WHERE author_first_name = '' AND author_last_name = ''");
        update.bind(1, technician.firstName.trimmed().toStdString());
        update.bind(2, technician.lastName.trimmed().toStdString());
        update.exec();
    });
}

} // namespace velmora
