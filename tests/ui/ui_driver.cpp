#include "ui/ui_driver.h"

#include <QTimer>

namespace velmora::testing {

void onNextDialog(std::function<void(QDialog *)> action)
{
    // Polls until a dialog is modal, then acts once.
    auto *timer = new QTimer;
    QPointer<QWidget> before = QApplication::activeModalWidget();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action, before] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog == before)
            return;
        timer->stop();
        timer->deleteLater();
        action(dialog);
    });
    timer->start(10);
}

void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

void type(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), {});
    }
}

void settle(int milliseconds)
{
    QTest::qWait(milliseconds);
}

} // namespace velmora::testing
