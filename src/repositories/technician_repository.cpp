/*
 * Keeps the technician's first and last name as two settings, and copies them onto sheets that
 * have no author. read returns a technician only when Technician::isComplete accepts the two
 * stored names. save writes the trimmed names first and only then stamps the sheets, so the
 * settings are already written if the stamping throws.
 */
#include "repositories/technician_repository.h"

#include "database/app_database.h"
#include "database/database_error.h"
#include "database/schema.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace velmora {

using namespace Qt::StringLiterals;
namespace sheets = schema::sheets;

std::optional<Technician> TechnicianRepository::read() const
{
    Technician technician { m_settings.read(settingKeys::technicianFirstName).value_or(QString()),
        m_settings.read(settingKeys::technicianLastName).value_or(QString()) };
    if (!technician.isComplete())
        return std::nullopt;
    return technician;
}

void TechnicianRepository::save(const Technician &technician) const
{
    m_settings.write(settingKeys::technicianFirstName, technician.firstName.trimmed());
    m_settings.write(settingKeys::technicianLastName, technician.lastName.trimmed());
    attributeUnattributedSheets(technician);
}

void TechnicianRepository::attributeUnattributedSheets(const Technician &technician) const
{
    withDatabaseContext(u"Impossibile attribuire le schede al tecnico"_s, [&] {
        SQLite::Statement update(AppDatabase::instance().connection(),
            schema::sql({ "UPDATE ", sheets::table, " SET ", sheets::authorFirstName, " = ?, ", sheets::authorLastName,
                " = ? WHERE ", sheets::authorFirstName, " = '' AND ", sheets::authorLastName, " = ''" }));
        update.bind(1, technician.firstName.trimmed().toStdString());
        update.bind(2, technician.lastName.trimmed().toStdString());
        update.exec();
    });
}

} // namespace velmora
