/*
 * Shows a widget's whole text as a tooltip, but only for a ToolTip event with non-empty text that,
 * measured in the given font, is wider than the given width.
 */
#include "widgets/elision.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

namespace velmora {

bool showWholeWhenElided(QWidget &widget, QEvent *event, const QString &text, const QFont &font, int width)
{
    if (event->type() != QEvent::ToolTip || text.isEmpty() || QFontMetrics(font).horizontalAdvance(text) <= width)
        return false;
    QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text, &widget);
    return true;
}

} // namespace velmora
