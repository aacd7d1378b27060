#pragma once

namespace velmora {

// The application's look: light or dark. The system's own setting is never followed.
enum class ThemeMode { Light, Dark };

} // namespace velmora
