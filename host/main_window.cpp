#include "main_window.h"

namespace velmora {

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Velmora"));
    resize(1200, 800);
}

} // namespace velmora
