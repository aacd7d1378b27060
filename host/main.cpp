// The velmora executable: the application object, the desktop's dialogs and printing, and
// the library's window.
#include "app/app_theme.h"
#include "app/app_window.h"
#include "models/clock.h"
#include "qt_platform.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("velmora"));
    velmora::appTheme::useBundledFonts(app);
    velmora::QtPlatform platform;
    const velmora::SystemClock clock;
    velmora::AppWindow window(platform, clock);
    // The stored theme and geometry apply before the window first shows.
    window.start();
    window.show();
    return QApplication::exec();
}
