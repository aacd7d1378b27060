#pragma once

#include "velmora_export.h"

class QApplication;
class QCoreApplication;

namespace velmora {

class AppWindow;
class Clock;
class Platform;
class SingleInstance;

// The application's whole run once the QApplication exists: one window per database (a
// second start hands over to the first and ends), the window with its stored theme and
// geometry, and SIGTERM, SIGHUP and SIGINT quitting as Ctrl+Q does. A backup file on the
// command line (answerCommandLine() has refused any other) shows its import preview in the
// window that has the database, this one or the one already running. The process's exit code.
VELMORA_EXPORT int runApplication(QApplication &application, Platform &platform, const Clock &clock);

// What a later start asks of the window holding `instance`: to come to the front, and to show
// the import preview of the backup file it was given.
VELMORA_EXPORT void serveLaterStarts(SingleInstance &instance, AppWindow &window);

// Qt's own texts (the buttons and labels of the file, print and message dialogs) in Italian,
// from the system's Qt translations. False when they are not installed: Qt then speaks English.
VELMORA_EXPORT bool installQtTranslations(QCoreApplication &application);

} // namespace velmora
