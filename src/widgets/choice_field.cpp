#include "widgets/choice_field.h"

#include "widgets/color_scheme.h"
#include "widgets/elision.h"
#include "widgets/icons.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QActionGroup>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QWheelEvent>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

constexpr int arrowSize = 20;

// Marks the selectors for the accessibility factory: they have no meta-object of their own.
constexpr char selectorProperty[] = "velmoraChoiceSelector";
constexpr char valueProperty[] = "velmoraChoiceValue";

// Before the first selector exists, so that none is read as a plain button.
void installSelectorFactory();

} // namespace

// Draws only its value and an arrow, as the box around it is the field.
class ChoiceField::Selector final : public QAbstractButton {
public:
    struct Entry {
        QString text;
        QVariant value;
    };

    explicit Selector(ChoiceField &field) : m_field(field)
    {
        // First: the names set on it later may already ask for its accessible interface.
        installSelectorFactory();
        setProperty(selectorProperty, true);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::clicked, this, &Selector::openList);
    }

    QList<Entry> entries;
    int current = -1;

    void show(int index)
    {
        current = index;
        setAccessibleDescription(index >= 0 ? entries[index].text : QString());
        setProperty(valueProperty, valueText());
        QAccessibleValueChangeEvent change(this, valueText());
        QAccessible::updateAccessibility(&change);
        update();
        m_field.contentChanged();
    }

    QString valueText() const { return current >= 0 ? entries[current].text : QString(); }
    // The room the value is written in.
    int valueWidth() const { return width() - arrowSize - 2; }

    QSize sizeHint() const override
    {
        int widest = 0;
        for (const Entry &entry : entries)
            widest = std::max(widest, fontMetrics().horizontalAdvance(entry.text));
        return QSize(widest + arrowSize + 4, fontMetrics().height() + 4);
    }
    QSize minimumSizeHint() const override { return QSize(arrowSize + 8, fontMetrics().height() + 4); }

protected:
    bool event(QEvent *event) override
    {
        if (current >= 0 && showWholeWhenElided(*this, event, entries[current].text, font(), valueWidth()))
            return true;
        return QAbstractButton::event(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRect arrow(width() - arrowSize, (height() - arrowSize) / 2, arrowSize, arrowSize);
        const QRect text = rect().adjusted(0, 0, -arrowSize - 2, 0);
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
        if (current >= 0) {
            const QString value = fontMetrics().elidedText(entries[current].text, Qt::ElideRight, text.width());
            painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, value);
        }
        icons::icon(u"arrow_drop_down"_s)
            .paint(&painter, arrow, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        const int last = int(entries.size()) - 1;
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (event->modifiers() & Qt::AltModifier) {
                openList();
                return;
            }
            choose(event->key() == Qt::Key_Down ? std::min(current + 1, last) : std::max(current - 1, 0));
            return;
        case Qt::Key_Home:
            choose(0);
            return;
        case Qt::Key_End:
            choose(last);
            return;
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F4:
            openList();
            return;
        default:
            break;
        }
        // A digit picks that score, a letter that priority.
        const QString typed = event->text().trimmed();
        if (!typed.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            for (int step = 1; step <= last + 1; ++step) {
                const int index = (current + step) % (last + 1);
                if (entries[index].text.startsWith(typed, Qt::CaseInsensitive)) {
                    choose(index);
                    return;
                }
            }
        }
        QAbstractButton::keyPressEvent(event);
    }

    void wheelEvent(QWheelEvent *event) override
    {
        // A closed list never takes the wheel, focused or not: the page around it scrolls, and
        // a score can only change by a deliberate choice.
        event->ignore();
    }

private:
    void choose(int index)
    {
        if (index < 0 || index >= entries.size() || index == current)
            return;
        show(index);
        Q_EMIT m_field.chosen(entries[index].value);
    }

    void openList()
    {
        if (entries.isEmpty())
            return;
        QMenu menu(this);
        menu.setObjectName(u"choice-list"_s);
        menu.setAccessibleName(m_field.label());
        menu.setMinimumWidth(m_field.width());
        auto *group = new QActionGroup(&menu);
        QAction *active = nullptr;
        for (int i = 0; i < entries.size(); ++i) {
            QAction *action = menu.addAction(entries[i].text);
            action->setCheckable(true);
            action->setChecked(i == current);
            action->setData(i);
            group->addAction(action);
            if (i == current)
                active = action;
        }
        if (active)
            menu.setActiveAction(active);
        const QPoint below = m_field.mapToGlobal(QPoint(0, m_field.height()));
        if (const QAction *picked = menu.exec(below, active))
            choose(picked->data().toInt());
    }

    ChoiceField &m_field;
};

namespace {

// A closed list that shows one choice: read as a combo box whose value is the choice's text
// ("3 – adeguato", "A – alta"), not as a button named after its field.
class SelectorAccessible final : public QAccessibleWidget {
public:
    explicit SelectorAccessible(QWidget *selector) : QAccessibleWidget(selector, QAccessible::ComboBox) { }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return widget()->property(valueProperty).toString();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return { showMenuAction(), pressAction() }; }
    void doAction(const QString &name) override
    {
        if (name == showMenuAction() || name == pressAction())
            static_cast<QAbstractButton *>(widget())->click();
    }

    // The open list is the combo box's child, as a combo box's popup is: a popup window is
    // not among the application's windows a reader walks.
    int childCount() const override { return openList() ? 1 : 0; }
    QAccessibleInterface *child(int index) const override
    {
        QMenu *list = openList();
        return index == 0 && list ? QAccessible::queryAccessibleInterface(list) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        QMenu *list = openList();
        return list && child && child->object() == list ? 0 : -1;
    }

private:
    QMenu *openList() const
    {
        auto *list = widget()->findChild<QMenu *>(u"choice-list"_s, Qt::FindDirectChildrenOnly);
        return list && list->isVisible() ? list : nullptr;
    }
};

QAccessibleInterface *selectors(const QString &, QObject *object);

void installSelectorFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(selectors);
        return true;
    }();
    Q_UNUSED(installed);
}

QAccessibleInterface *selectors(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (widget && widget->property(selectorProperty).toBool())
        return new SelectorAccessible(widget);
    return nullptr;
}

} // namespace

ChoiceField::ChoiceField(const QString &label, QWidget *parent) :
    OutlinedField(label, parent), m_selector(new Selector(*this))
{
    // The label stays on the frame: resting inside, it would run into the arrow.
    setEditor(m_selector, [] { return false; });
}

bool ChoiceField::event(QEvent *event)
{
    // Anywhere over the field, a value cut short shows whole (a long "Confronta con" choice).
    if (event->type() == QEvent::ToolTip && m_selector->current >= 0
        && showWholeWhenElided(*this, event, m_selector->valueText(), m_selector->font(), m_selector->valueWidth()))
        return true;
    return OutlinedField::event(event);
}

void ChoiceField::addEntry(const QString &text, const QVariant &value)
{
    m_selector->entries.append({ text, value });
    m_selector->updateGeometry();
}

void ChoiceField::clearEntries()
{
    m_selector->entries.clear();
    m_selector->show(-1);
    m_selector->updateGeometry();
}

void ChoiceField::setValue(const QVariant &value)
{
    int index = -1;
    for (int i = 0; i < m_selector->entries.size(); ++i) {
        if (m_selector->entries[i].value == value) {
            index = i;
            break;
        }
    }
    m_selector->show(index);
}

QVariant ChoiceField::value() const
{
    return m_selector->current >= 0 ? m_selector->entries[m_selector->current].value : QVariant();
}

QString ChoiceField::text() const
{
    return m_selector->current >= 0 ? m_selector->entries[m_selector->current].text : QString();
}

QStringList ChoiceField::entries() const
{
    QStringList texts;
    for (const Selector::Entry &entry : std::as_const(m_selector->entries))
        texts << entry.text;
    return texts;
}

QAbstractButton *ChoiceField::selector() const
{
    return m_selector;
}

} // namespace velmora
