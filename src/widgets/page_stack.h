#pragma once

#include "velmora_export.h"

#include <QStackedWidget>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace velmora {

// The bar at the top of a page: the back arrow when the page has one, a title (one line,
// or a title with a subtitle below), and actions at the right.
class VELMORA_EXPORT TopBar final : public QWidget {
    Q_OBJECT
public:
    explicit TopBar(QWidget *parent = nullptr);

    // Shows the back arrow, which emits backRequested().
    void setBackVisible(bool visible);
    // Something at the left of the title (the application's logo).
    void setLeading(QWidget *widget);
    void setTitle(const QString &title);
    void setSubtitle(const QString &subtitle);
    QString title() const;
    QString subtitle() const;
    QLabel *titleLabel() const { return m_title; }
    void addAction(QWidget *widget);

Q_SIGNALS:
    void backRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout *m_layout;
    QToolButton *m_back;
    QLabel *m_title;
    QLabel *m_subtitle;
    int m_actionsAt;
};

// A page that may refuse to close: an editor whose edits could not be stored asks first.
class VELMORA_EXPORT ClosablePage {
public:
    virtual ~ClosablePage();
    // Whether the page may go now; it may ask the user.
    virtual bool mayClose() = 0;
};

// Pages pushed over each other: the top one is shown; popping it deletes it. A page may
// veto leaving (see ClosablePage).
class VELMORA_EXPORT PageStack final : public QStackedWidget {
    Q_OBJECT
public:
    explicit PageStack(QWidget *parent = nullptr);

    void push(QWidget *page);
    // Closes the top page unless it is the first or it refuses. False when none was closed.
    bool pop();
    QWidget *top() const;
    int depth() const { return count(); }

Q_SIGNALS:
    // A page is about to go, still alive; it is deleted afterwards.
    void leaving(QWidget *page);
    void topChanged(QWidget *page);
};

} // namespace velmora
