#pragma once

#include "widgets/outlined_field.h"

#include <QStringList>
#include <QVariant>

class QAbstractButton;

namespace velmora {

// A drop-down list in an outlined box, its label always on the frame. It offers only its
// entries: while no entry is chosen it shows nothing, and once one is chosen it can be changed
// but not cleared. A value cut short shows whole in a tooltip anywhere over the field. The
// mouse wheel scrolls the page around it unless the list has the keyboard focus, so that
// scrolling never changes a value. With the focus, Up and Down step through the entries,
// typing an entry's first character picks it, and Space, Return or Alt+Down open the list.
//
// It is not a QComboBox: under the application's style sheet each combo box builds its
// popup list up front, seven widgets and a millisecond apiece, and the editor shows eighty.
// The list here is a menu made when it opens.
class VELMORA_EXPORT ChoiceField final : public OutlinedField {
    Q_OBJECT
public:
    explicit ChoiceField(const QString &label, QWidget *parent = nullptr);

    void addEntry(const QString &text, const QVariant &value);
    void clearEntries();
    // Shows the entry whose value is `value`; none when no entry has it.
    void setValue(const QVariant &value);
    QVariant value() const;
    // The text of the entry shown; empty while none is.
    QString text() const;
    QStringList entries() const;
    // The part that takes the focus and the keys.
    QAbstractButton *selector() const;

Q_SIGNALS:
    // The user chose an entry.
    void chosen(const QVariant &value);

protected:
    bool event(QEvent *event) override;

private:
    class Selector;
    Selector *m_selector;
};

} // namespace velmora
