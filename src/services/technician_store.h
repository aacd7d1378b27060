#pragma once

#include "models/technician.h"
#include "velmora_export.h"

#include <optional>

namespace velmora {

// The technician whose name is stamped on every new sheet, in the settings.
class VELMORA_EXPORT TechnicianStore {
public:
    // The stored technician when complete; reads only.
    std::optional<Technician> load() const;
    // Stores both names trimmed; sheets without an author get them.
    void save(const Technician &technician) const;
    // Sheets of an older database, without an author, get the technician's names; their update
    // times stay.
    void attributeUnattributedSheets(const Technician &technician) const;
};

} // namespace velmora
