#pragma once

#include "velmora_export.h"

class QApplication;

namespace velmora {

class Clock;
class Platform;

// The application's whole run once the QApplication exists: one window per database (a
// second start hands over to the first and ends), the window with its stored theme and
// geometry, and SIGTERM, SIGHUP and SIGINT quitting as Ctrl+Q does. The process's exit code.
VELMORA_EXPORT int runApplication(QApplication &application, Platform &platform, const Clock &clock);

} // namespace velmora
