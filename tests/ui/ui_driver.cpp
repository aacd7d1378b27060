#include "ui/ui_driver.h"

#include "widgets/text_fields.h"

#include <QPushButton>
#include <QTimer>

namespace velmora::testing {

namespace {

QList<QDialog *> visibleDialogs()
{
    QList<QDialog *> dialogs;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QDialog *>(window); dialog && dialog->isVisible())
            dialogs.append(dialog);
    }
    return dialogs;
}

} // namespace

void onNextDialog(std::function<void(QDialog *)> action)
{
    // Polls until a dialog shows that did not before, modal or not, then acts once.
    auto *timer = new QTimer;
    QList<QPointer<QDialog>> before;
    for (QDialog *dialog : visibleDialogs())
        before.append(dialog);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action, before] {
        QDialog *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog || before.contains(dialog)) {
            dialog = nullptr;
            for (QDialog *shown : visibleDialogs()) {
                if (!before.contains(shown))
                    dialog = shown;
            }
        }
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        QPointer<QDialog> asked(dialog);
        action(dialog);
        // A check that failed in there returned early, leaving the dialog open: the flow that
        // waits for it would wait until the test program is killed. Close it, whatever it
        // refuses, so the failure is reported at once.
        if (QTest::currentTestFailed() && asked && asked->isVisible())
            asked->done(QDialog::Rejected);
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

EventLoopStalls::EventLoopStalls()
{
    m_clock.start();
    connect(&m_tick, &QTimer::timeout, this, [this] { m_longest = std::max(m_longest, m_clock.restart()); });
    m_tick.start(5);
}

} // namespace velmora::testing

namespace velmora::testing {

using namespace Qt::StringLiterals;

void answerExportPassword(const QString &password)
{
    onNextDialog([password](QDialog *dialog) {
        if (password.isEmpty()) {
            click(widget<QPushButton>(dialog, u"export-without-password"_s));
            return;
        }
        for (const QString &name : { u"export-password"_s, u"export-password-confirmation"_s })
            widget<TextField>(dialog, name)->lineEdit()->setText(password);
        click(widget<QPushButton>(dialog, u"dialog-accept"_s));
    });
}

} // namespace velmora::testing
