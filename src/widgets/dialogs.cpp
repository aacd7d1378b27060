/*
 * Builds the modal dialog used across the application: a word-wrapped headline, a body layout that
 * callers fill, a row of action buttons pushed to the right, and a zero-height spacer that holds a
 * least width, all over a surface-container-high fill. The confirm helpers build one such dialog
 * on the stack with a wrapped message, a cancel button and a main button. They run it with exec()
 * and turn the result into a bool. The destructive form moves the default from the main button to
 * the cancel button.
 */
#include "widgets/dialogs.h"

#include "widgets/buttons.h"
#include "widgets/color_scheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace velmora {

using namespace Qt::StringLiterals;

Dialog::Dialog(const QString &title, QWidget *parent) :
    QDialog(parent), m_body(new QVBoxLayout), m_actions(new QHBoxLayout)
{
    setWindowTitle(title);
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    // Grows with what it shows (a message under a field) instead of squeezing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(16);
    auto *headline = new QLabel(title);
    headline->setObjectName(u"dialog-title"_s);
    QFont font = headline->font();
    font.setPixelSize(22);
    headline->setFont(font);
    headline->setWordWrap(true);
    layout->addWidget(headline);
    m_body->setSpacing(12);
    layout->addLayout(m_body);
    m_actions->setSpacing(8);
    // Added before any button, this stretch pushes every button added later to the right end of
    // the row.
    m_actions->addStretch(1);
    layout->addSpacing(4);
    layout->addLayout(m_actions);
    // Zero high and fixed, this spacer only sets a width. Under SetFixedSize the dialog is at
    // least 360 px wide until setContentWidth changes it.
    m_width = new QSpacerItem(360, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout->addSpacerItem(m_width);
    applyColors();
}

void Dialog::setContentWidth(int width)
{
    m_width->changeSize(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Without invalidating, the fixed-size layout would keep its cached size and the dialog would
    // not take the new width.
    layout()->invalidate();
}

void Dialog::applyColors()
{
    // A dialog stands apart from the page behind it.
    QPalette palette = this->palette();
    // Only the Window role changes, and setAutoFillBackground makes the dialog paint that colour
    // behind its children.
    palette.setColor(QPalette::Window, ColorScheme::current().surfaceContainerHigh);
    setPalette(palette);
    setAutoFillBackground(true);
}

QPushButton *Dialog::addCancelButton(const QString &text)
{
    QPushButton *button = addTextButton(text);
    button->setObjectName(u"dialog-cancel"_s);
    // reject() ends exec() with Rejected, the same result as Escape or the window's close button.
    connect(button, &QPushButton::clicked, this, &QDialog::reject);
    return button;
}

QPushButton *Dialog::addTextButton(const QString &text)
{
    QPushButton *button = buttons::text(text);
    // With auto-default off, focusing this button does not make Return press it instead of the
    // default button.
    button->setAutoDefault(false);
    m_actions->addWidget(button);
    return button;
}

QPushButton *Dialog::addMainButton(const QString &text)
{
    QPushButton *button = buttons::filled(text);
    button->setObjectName(u"dialog-accept"_s);
    // Return presses this button, but the caller must connect clicked to accept or another action
    // for the dialog to close.
    button->setDefault(true);
    m_actions->addWidget(button);
    return button;
}

namespace {

bool ask(QWidget *parent, const QString &title, const QString &text, const QString &cancel, const QString &accept,
    bool destructive)
{
    // The dialog lives on the stack, and exec() runs its own event loop until it closes, so it is
    // destroyed when ask returns.
    Dialog dialog(title, parent);
    dialog.setObjectName(u"confirm-dialog"_s);
    auto *content = new QLabel(text);
    content->setObjectName(u"dialog-text"_s);
    content->setWordWrap(true);
    dialog.body().addWidget(content);
    QPushButton *no = dialog.addCancelButton(cancel);
    QPushButton *yes = dialog.addMainButton(accept);
    QObject::connect(yes, &QPushButton::clicked, &dialog, &QDialog::accept);
    // Both flags are cleared on the main button so that neither default nor auto-default lets
    // Return reach it. The cancel button becomes the default and takes the focus.
    if (destructive) {
        yes->setDefault(false);
        yes->setAutoDefault(false);
        no->setDefault(true);
        no->setFocus(Qt::OtherFocusReason);
    }
    // Only the main button's accept gives true; every other way of closing gives false.
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

bool confirm(QWidget *parent, const QString &title, const QString &text, const QString &cancel, const QString &accept)
{
    return ask(parent, title, text, cancel, accept, false);
}

bool confirmDestructive(
    QWidget *parent, const QString &title, const QString &text, const QString &cancel, const QString &accept)
{
    return ask(parent, title, text, cancel, accept, true);
}

} // namespace velmora
