#pragma once

#include "velmora_export.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace velmora {

// A one-line notice at the bottom of its parent that goes away by itself. A new message
// replaces the one shown. Clicking it dismisses it at once. It may carry one action (a text
// button, "Annulla"); it then stays while the pointer rests on it.
class VELMORA_EXPORT TransientMessage final : public QWidget {
    Q_OBJECT
public:
    struct Action {
        QString label;
        std::function<void()> run;
        // Called once the message is gone, however it went (after `run` when that was chosen).
        std::function<void()> gone;
    };

    explicit TransientMessage(QWidget *parent);
    ~TransientMessage() override;

    void showMessage(const QString &text);
    void showMessage(const QString &text, Action action, int milliseconds);
    QString text() const;
    // Runs the action of the message shown, if it has one; false when there is none.
    bool runAction();
    // How long a message stays: longer ones stay longer, so they can be read.
    static int durationFor(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void present(const QString &text, std::optional<Action> action, int milliseconds);
    void place();
    void followTheme();
    void dismiss();
    // Ends the action of the message that was shown: its `gone` runs.
    void endAction();

    QLabel *m_label;
    QPushButton *m_action;
    QTimer m_timer;
    std::optional<Action> m_current;
};

} // namespace velmora
