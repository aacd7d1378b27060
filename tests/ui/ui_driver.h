#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace velmora::testing {

// The widget called `name` under `root`; fails the test when there is none.
template<typename T = QWidget> T *widget(const QObject *root, const QString &name)
{
    T *found = root->findChild<T *>(name);
    if (!found)
        qFatal("no widget named %s", qPrintable(name));
    return found;
}

// Runs `action` on the next dialog that opens, from inside its event loop: a test can then
// answer a dialog that a flow opens and waits for. A check that fails in `action` closes the
// dialog, so the test fails at once instead of hanging.
void onNextDialog(std::function<void(QDialog *)> action);

// Answers the question an export asks after its file is chosen: without a password, or with
// `password` typed twice.
void answerExportPassword(const QString &password = {});

// Clicks a widget in its middle, as the mouse would.
void click(QWidget *widget);

// Types text into the focused widget, accented letters included.
void type(QWidget *widget, const QString &text);

// Lets queued work run: posted events, timers due now.
void settle(int milliseconds = 20);

// The longest the event loop went without a turn while this lives: how long the window stood
// still.
class EventLoopStalls final : public QObject {
public:
    EventLoopStalls();
    qint64 longest() const { return m_longest; }

private:
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

} // namespace velmora::testing
