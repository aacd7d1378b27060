#pragma once

#include "velmora_export.h"

#include <QString>

#include <optional>

namespace velmora {

// Single keys of the settings table, over the shared connection.
class VELMORA_EXPORT SettingsRepository {
public:
    // The stored text, nothing when the key was never written.
    std::optional<QString> read(const QString &key) const;
    // Stores the text under the key, replacing any previous value.
    void write(const QString &key, const QString &value) const;
};

} // namespace velmora
