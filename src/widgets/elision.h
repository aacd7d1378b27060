#pragma once

#include "velmora_export.h"

#include <QString>

class QEvent;
class QFont;
class QWidget;

namespace velmora {

// A text cut with an ellipsis can still be read: on a tooltip request (`event`) over `widget`,
// shows `text` whole when it does not fit in `width` with `font`. True when it did.
VELMORA_EXPORT bool showWholeWhenElided(
    QWidget &widget, QEvent *event, const QString &text, const QFont &font, int width);

} // namespace velmora
