/*
 * Returns the platform's quit key bindings, with Ctrl+Q added when missing.
 */
#include "widgets/shortcuts.h"

namespace velmora::shortcuts {

QList<QKeySequence> quit()
{
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Quit);
    if (!keys.contains(QKeySequence(Qt::CTRL | Qt::Key_Q)))
        keys.append(QKeySequence(Qt::CTRL | Qt::Key_Q));
    return keys;
}

} // namespace velmora::shortcuts
