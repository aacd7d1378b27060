// The velmora executable: the application object, the desktop's dialogs and printing, and
// the library's run.
#include "app/app_theme.h"
#include "app/application.h"
#include "app/command_line.h"
#include "models/clock.h"
#include "qt_platform.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // --version and a wrong command line are answered on the terminal, with or without a display.
    if (const std::optional<int> exitCode = velmora::answerCommandLine(argc, argv))
        return *exitCode;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("velmora"));
    velmora::appTheme::useBundledFonts(app);
    velmora::QtPlatform platform;
    const velmora::SystemClock clock;
    return velmora::runApplication(app, platform, clock);
}
