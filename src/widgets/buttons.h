#pragma once

#include "velmora_export.h"

#include <QPushButton>
#include <QToolButton>

namespace velmora::buttons {

// The application's buttons. Their look comes from the theme's style sheet, by variant:
// filled (the main action of a place), outlined, text, and round icon buttons.
VELMORA_EXPORT QPushButton *filled(const QString &text, const QString &glyph = {}, QWidget *parent = nullptr);
VELMORA_EXPORT QPushButton *outlined(const QString &text, const QString &glyph = {}, QWidget *parent = nullptr);
VELMORA_EXPORT QPushButton *text(const QString &text, const QString &glyph = {}, QWidget *parent = nullptr);
// An icon-only button: the tooltip is also its accessible name.
VELMORA_EXPORT QToolButton *icon(const QString &glyph, const QString &tooltip, QWidget *parent = nullptr);
// The look and behaviour of an icon button, for tool buttons made elsewhere.
VELMORA_EXPORT void styleAsIcon(QToolButton &button);

} // namespace velmora::buttons
