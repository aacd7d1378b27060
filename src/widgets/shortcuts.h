#pragma once

#include "velmora_export.h"

#include <QKeySequence>
#include <QList>

namespace velmora::shortcuts {

// The platform's quit keys, and Ctrl+Q where it has none (Windows).
VELMORA_EXPORT QList<QKeySequence> quit();

} // namespace velmora::shortcuts
