#pragma once

#include <QMainWindow>

namespace velmora {

class Platform;

// The one window of the application; the library's screens live inside it.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(Platform &platform, QWidget *parent = nullptr);

private:
    // The native dialogs and printing, handed on to the library's screens.
    Platform &m_platform;
};

} // namespace velmora
