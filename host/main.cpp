#include "main_window.h"
#include "qt_platform.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    velmora::QtPlatform platform;
    velmora::MainWindow window(platform);
    window.show();
    return QApplication::exec();
}
