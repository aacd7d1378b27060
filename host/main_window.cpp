/*
 * Builds the titled, sized main window, keeping the platform reference it was given.
 */
#include "main_window.h"

namespace velmora {

MainWindow::MainWindow(Platform &platform, QWidget *parent) : QMainWindow(parent), m_platform(platform)
{
    setWindowTitle(QStringLiteral("Velmora"));
    resize(1200, 800);
}

} // namespace velmora
