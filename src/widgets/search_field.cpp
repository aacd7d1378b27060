/*
 * Styles a QLineEdit as a rounded search box from the current colour scheme. The style is restyled
 * on each palette change, and Escape clears the text.
 */
#include "widgets/search_field.h"

#include "widgets/color_scheme.h"
#include "widgets/icons.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>

namespace velmora {

using namespace Qt::StringLiterals;

SearchField::SearchField(const QString &hint, QWidget *parent) : QLineEdit(parent)
{
    setPlaceholderText(hint);
    setAccessibleName(hint);
    setClearButtonEnabled(true);
    // The line edit draws both as buttons: without a text they are read as unnamed buttons.
    addAction(icons::icon(u"search"_s), QLineEdit::LeadingPosition)->setText(u"Cerca"_s);
    // Qt's built-in clear action is found by its object name. If it is absent, it simply keeps no
    // text.
    if (auto *clear = findChild<QAction *>(u"_q_qlineeditclearaction"_s)) {
        clear->setText(u"Cancella la ricerca"_s);
        clear->setToolTip(u"Cancella la ricerca"_s);
    }
    setMinimumHeight(44);
    applyStyle();
}

void SearchField::applyStyle()
{
    const ColorScheme &scheme = ColorScheme::current();
    const QString sheet
        = u"QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 22px;"
          u" padding: 0 14px 0 6px; }"
          u"QLineEdit:focus { border: 2px solid %4; padding: 0 13px 0 5px; }"_s.arg(scheme.surfaceContainerHigh.name(),
              scheme.onSurface.name(), scheme.outlineVariant.name(), scheme.primary.name());
    // Setting a style sheet changes the palette again: only when it differs.
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
}

void SearchField::keyPressEvent(QKeyEvent *event)
{
    // clear() emits only textChanged, so textEdited is emitted by hand for listeners that react to
    // user edits. Escape on an empty field passes to QLineEdit and may reach the parent.
    if (event->key() == Qt::Key_Escape && !text().isEmpty()) {
        clear();
        Q_EMIT textEdited(QString());
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void SearchField::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        applyStyle();
    QLineEdit::changeEvent(event);
}

} // namespace velmora
