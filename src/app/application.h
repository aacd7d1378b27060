#pragma once

#include "velmora_export.h"

class QApplication;
class QCoreApplication;

namespace velmora {

class Clock;
class Platform;

// The application's whole run once the QApplication exists: one window per database (a
// second start hands over to the first and ends), the window with its stored theme and
// geometry, and SIGTERM, SIGHUP and SIGINT quitting as Ctrl+Q does. The process's exit code.
VELMORA_EXPORT int runApplication(QApplication &application, Platform &platform, const Clock &clock);

// Qt's own texts (the buttons and labels of the file, print and message dialogs) in Italian,
// from the system's Qt translations. False when they are not installed: Qt then speaks English.
VELMORA_EXPORT bool installQtTranslations(QCoreApplication &application);

} // namespace velmora
