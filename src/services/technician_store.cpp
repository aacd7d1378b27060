/*
 * Each call builds a fresh TechnicianRepository and hands the work to it, so the store keeps no
 * state of its own.
 */
#include "services/technician_store.h"

#include "repositories/technician_repository.h"

namespace velmora {

std::optional<Technician> TechnicianStore::load() const
{
    return TechnicianRepository().read();
}

void TechnicianStore::save(const Technician &technician) const
{
    TechnicianRepository().save(technician);
}

void TechnicianStore::attributeUnattributedSheets(const Technician &technician) const
{
    TechnicianRepository().attributeUnattributedSheets(technician);
}

} // namespace velmora
