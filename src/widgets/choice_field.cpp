#include "widgets/choice_field.h"

#include <QWheelEvent>

namespace velmora {

namespace {

// An ignored wheel event travels on to the parent, which scrolls.
class QuietComboBox final : public QComboBox {
protected:
    void wheelEvent(QWheelEvent *event) override
    {
        if (hasFocus())
            QComboBox::wheelEvent(event);
        else
            event->ignore();
    }
};

} // namespace

ChoiceField::ChoiceField(const QString &label, QWidget *parent) :
    OutlinedField(label, parent), m_combo(new QuietComboBox)
{
    m_combo->setFrame(false);
    m_combo->setFocusPolicy(Qt::StrongFocus);
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo->setMinimumContentsLength(1);
    m_combo->setStyleSheet(QStringLiteral("QComboBox { border: none; background: transparent; padding: 0; }"));
    setEditor(m_combo, [this] { return m_combo->currentIndex() < 0; });
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        contentChanged();
        Q_EMIT chosen(m_combo->itemData(index));
    });
}

void ChoiceField::addEntry(const QString &text, const QVariant &value)
{
    m_combo->addItem(text, value);
    m_combo->setCurrentIndex(-1);
}

void ChoiceField::setValue(const QVariant &value)
{
    m_combo->setCurrentIndex(m_combo->findData(value));
    contentChanged();
}

QVariant ChoiceField::value() const
{
    return m_combo->currentData();
}

} // namespace velmora
