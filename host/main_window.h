#pragma once

#include <QMainWindow>

namespace velmora {

// The one window of the application; the library's screens live inside it.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
};

} // namespace velmora
