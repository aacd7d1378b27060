#pragma once

#include "velmora_export.h"

#include <QWidget>

namespace velmora {

class SheetSession;

// The further fields of the three assessed sections, between their rows and their radar.
namespace extras {

// Section 2: the two three-line summaries, strengths and recurring errors.
VELMORA_EXPORT QWidget *fundamentals(SheetSession &session);
// Section 3: one card per objective indicator (initial value, target, date of the check),
// then the priority technical actions.
VELMORA_EXPORT QWidget *performance(SheetSession &session);
// Section 4: the mental profile in competition, six answers of two or three lines.
VELMORA_EXPORT QWidget *mental(SheetSession &session);

} // namespace extras

} // namespace velmora
