#pragma once

#include "velmora_export.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QHBoxLayout;
class QSpacerItem;

namespace velmora {

// A modal dialog with a headline, a body and its actions at the bottom right.
class VELMORA_EXPORT Dialog : public QDialog {
    Q_OBJECT
public:
    Dialog(const QString &title, QWidget *parent = nullptr);

    QVBoxLayout &body() const { return *m_body; }
    // Adds a text button that rejects the dialog.
    QPushButton *addCancelButton(const QString &text);
    // Adds a text button that does nothing by itself.
    QPushButton *addTextButton(const QString &text);
    // Adds the filled button of the main action; it does not close the dialog by itself.
    QPushButton *addMainButton(const QString &text);
    // The width of the content, at least.
    void setContentWidth(int width);

private:
    void applyColors();

    QVBoxLayout *m_body;
    QHBoxLayout *m_actions;
    QSpacerItem *m_width;
};

// Asks a yes-or-no question. Closing it any other way than with the main button (the
// cancel button, Escape, the window's close button) is no.
VELMORA_EXPORT bool confirm(
    QWidget *parent, const QString &title, const QString &text, const QString &cancel, const QString &accept);

// The same for an answer that destroys data: the cancel button is the default and has the
// focus, so Return alone never deletes or discards anything.
VELMORA_EXPORT bool confirmDestructive(
    QWidget *parent, const QString &title, const QString &text, const QString &cancel, const QString &accept);

} // namespace velmora
