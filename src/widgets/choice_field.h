#pragma once

#include "widgets/outlined_field.h"

#include <QComboBox>
#include <QVariant>

namespace velmora {

// A drop-down list in an outlined box. It offers only its entries: while no entry is
// chosen it shows nothing, and once one is chosen it can be changed but not cleared. The
// mouse wheel scrolls the page around it unless the list has the keyboard focus, so that
// scrolling never changes a value.
class VELMORA_EXPORT ChoiceField final : public OutlinedField {
    Q_OBJECT
public:
    explicit ChoiceField(const QString &label, QWidget *parent = nullptr);

    void addEntry(const QString &text, const QVariant &value);
    // Shows the entry whose value is `value`; none when no entry has it.
    void setValue(const QVariant &value);
    QVariant value() const;
    QComboBox *comboBox() const { return m_combo; }

Q_SIGNALS:
    // The user chose an entry.
    void chosen(const QVariant &value);

private:
    QComboBox *m_combo;
};

} // namespace velmora
