#pragma once

#include "models/technician.h"
#include "repositories/settings_repository.h"

#include <optional>

namespace velmora {

// The technician's name in the settings; stamps it on sheets that have no author.
class VELMORA_EXPORT TechnicianRepository {
public:
    explicit TechnicianRepository(SettingsRepository settings = {}) : m_settings(settings) { }

    // The stored technician when complete (and then stamped on sheets without author).
    std::optional<Technician> read() const;
    // Stores both names trimmed and stamps them on sheets without author.
    void save(const Technician &technician) const;

private:
    void attributeLegacySheets(const Technician &technician) const;

    SettingsRepository m_settings;
};

} // namespace velmora
