#pragma once

#include <QColor>

// Every colour of the report, fully opaque.
namespace velmora::pdf::palette {

inline const QColor navy { 0x17, 0x36, 0x5D };
inline const QColor amber { 0xF0, 0xA0, 0x00 };
inline const QColor grey { 0x61, 0x61, 0x61 };
inline const QColor rule { 0xD0, 0xD8, 0xE0 };
inline const QColor white { 0xFF, 0xFF, 0xFF };
inline const QColor black { 0x00, 0x00, 0x00 };

} // namespace velmora::pdf::palette
