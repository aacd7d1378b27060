#pragma once

#include "models/technician.h"
#include "repositories/settings_repository.h"

#include <optional>

namespace velmora {

// The technician's name in the settings, and its stamp on sheets that have no author.
class VELMORA_EXPORT TechnicianRepository {
public:
    explicit TechnicianRepository(SettingsRepository settings = {}) : m_settings(settings) { }

    // The stored technician when complete; reads only.
    std::optional<Technician> read() const;
    // Stores both names trimmed, then attributes the sheets without author to them.
    void save(const Technician &technician) const;
    // Stamps the technician's trimmed names on every sheet whose author names are both
    // empty; the sheets' update times stay.
    void attributeUnattributedSheets(const Technician &technician) const;

private:
    SettingsRepository m_settings;
};

} // namespace velmora
