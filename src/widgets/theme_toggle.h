#pragma once

#include "models/theme_mode.h"
#include "velmora_export.h"

#include <QToolButton>

namespace velmora {

// The top bar's theme switch: a sun in the dark theme ("Usa tema chiaro"), a moon in the
// light one ("Usa tema scuro"). It keeps no state: it shows the mode it is given and asks
// for the other.
class VELMORA_EXPORT ThemeToggle final : public QToolButton {
    Q_OBJECT
public:
    explicit ThemeToggle(ThemeMode mode, QWidget *parent = nullptr);
    void setMode(ThemeMode mode);
    ThemeMode mode() const { return m_mode; }

Q_SIGNALS:
    void changeRequested(ThemeMode mode);

private:
    ThemeMode m_mode;
};

} // namespace velmora
