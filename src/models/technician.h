#pragma once

#include "velmora_export.h"

#include <QString>

namespace velmora {

// The coach who uses this installation; stamped on every sheet they create.
struct Technician {
    QString firstName;
    QString lastName;

    // Both names non-blank.
    bool isComplete() const { return !firstName.trimmed().isEmpty() && !lastName.trimmed().isEmpty(); }
    friend bool operator==(const Technician &, const Technician &) = default;
};

} // namespace velmora
