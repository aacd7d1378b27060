#pragma once

#include "velmora_export.h"

#include <QTimer>
#include <QWidget>

class QLabel;

namespace velmora {

// A one-line notice at the bottom of its parent that goes away by itself. A new message
// replaces the one shown. Clicking it dismisses it at once.
class VELMORA_EXPORT TransientMessage final : public QWidget {
    Q_OBJECT
public:
    explicit TransientMessage(QWidget *parent);

    void showMessage(const QString &text);
    QString text() const;
    // How long a message stays: longer ones stay longer, so they can be read.
    static int durationFor(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void place();
    void followTheme();

    QLabel *m_label;
    QTimer m_timer;
};

} // namespace velmora
