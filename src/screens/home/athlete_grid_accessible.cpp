/*
 * Presents the athlete grid to screen readers as a list whose children are cards, one per model
 * row, each with its name, screen bounds, state and actions. The list makes cards on demand in
 * child(), registers each in Qt's accessibility cache and keeps its id by row in m_cards, deleting
 * them all when the list goes. A card holds a guarded pointer to the view and a persistent index,
 * so it turns invalid once the view dies, the row is removed or the model changes, and the list
 * then makes a fresh card for that row. Card actions run later on the view's event loop.
 * athleteGridAccessible hands the list out only for an AthleteGridView.
 */
#include "screens/home/athlete_grid_accessible.h"

#include "screens/home/athlete_grid.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QItemSelectionModel>
#include <QPointer>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

// Not one of Qt's standard action names, so the same string serves as name and label:
// localizedActionName returns it unchanged.
const QString deleteAction = u"Elimina"_s;

} // namespace

// A card: no object of its own, it is a row of the grid's model.
class AthleteCardAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // A persistent index follows its row when rows move, and becomes invalid when the row is
    // removed or the model is reset.
    AthleteCardAccessible(AthleteGridView *view, const QModelIndex &index) : m_view(view), m_index(index) { }

    int row() const { return m_index.row(); }

    // All three checks are needed: a card made before a setModel points at the old model even
    // while its index is still valid.
    bool isValid() const override { return m_view && m_index.isValid() && m_index.model() == m_view->model(); }
    // No QObject backs a card, so Qt can reach it only through the id the list registers for it.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return parent() ? parent()->window() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_view.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        // Only the name is offered, taken from the model's AccessibleTextRole.
        if (t == QAccessible::Name)
            return m_index.data(Qt::AccessibleTextRole).toString();
        return {};
    }
    void setText(QAccessible::Text, const QString &) override { }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect card = m_view->cardRect(m_index);
        // cardRect is in viewport coordinates, but readers expect screen coordinates, so only the
        // top-left is mapped and the size is kept.
        return QRect(m_view->viewport()->mapToGlobal(card.topLeft()), card.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.focusable = true;
        state.selectable = true;
        // The view may have no selection model before a model is set, which would read as not
        // selected.
        state.selected = m_view->selectionModel() && m_view->selectionModel()->isSelected(m_index);
        // A current card counts as focused only while the view itself has the keyboard.
        state.focused = m_view->hasFocus() && m_view->currentIndex() == QModelIndex(m_index);
        // A hidden view, such as a page that is not in front, makes every card invisible;
        // offscreen applies only to a shown view whose card is scrolled out of the viewport.
        if (!m_view->isVisible()) {
            state.invisible = true;
        } else if (!m_view->viewport()->rect().intersects(m_view->cardRect(m_index))) {
            state.offscreen = true;
        }
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    // Press, delete and show-menu, in that order.
    QStringList actionNames() const override { return { pressAction(), deleteAction, showMenuAction() }; }
    QString localizedActionName(const QString &name) const override
    {
        if (name == pressAction())
            return u"Apri"_s;
        if (name == showMenuAction())
            return u"Altre azioni"_s;
        return name;
    }
    QString localizedActionDescription(const QString &name) const override { return localizedActionName(name); }
    // The bindings name the Enter and Delete keys in Italian; the menu action has none.
    QStringList keyBindingsForAction(const QString &name) const override
    {
        if (name == pressAction())
            return { u"Invio"_s };
        if (name == deleteAction)
            return { u"Canc"_s };
        return {};
    }

    void doAction(const QString &name) override
    {
        if (!isValid())
            return;
        // Later, not inside the reader's call: opening and deleting may ask a question.
        const QPersistentModelIndex index = m_index;
        // Copies the lambda can test later: the QPointer turns null if the view dies first, and
        // the persistent index turns invalid if the row goes.
        QPointer<AthleteGridView> view = m_view;
        // Queued with the view as context, so the lambda runs after the reader's call returns, and
        // not at all if the view is destroyed first.
        QMetaObject::invokeMethod(
            m_view.data(),
            [view, index, name] {
                if (!view || !index.isValid())
                    return;
                // Making the card current first means the open or delete handler, and any later
                // focus report, land on this card.
                view->setCurrentIndex(index);
                if (name == QAccessibleActionInterface::pressAction())
                    Q_EMIT view->openRequested(index);
                else if (name == deleteAction)
                    Q_EMIT view->deleteRequested(index);
                else if (name == QAccessibleActionInterface::showMenuAction())
                    view->showCardMenu(index, view->viewport()->mapToGlobal(view->moreRect(index).bottomLeft()));
            },
            Qt::QueuedConnection);
    }

private:
    QPointer<AthleteGridView> m_view;
    QPersistentModelIndex m_index;
};

namespace {

class AthleteGridAccessible final : public QAccessibleWidget {
public:
    explicit AthleteGridAccessible(AthleteGridView *view) : QAccessibleWidget(view, QAccessible::List) { }
    ~AthleteGridAccessible() override
    {
        // Each card child() registered is removed from Qt's cache with the list.
        for (const QAccessible::Id id : std::as_const(m_cards))
            QAccessible::deleteAccessibleInterface(id);
    }

    AthleteGridView *view() const { return static_cast<AthleteGridView *>(widget()); }

    // Without a model there are no children.
    int childCount() const override { return view()->model() ? view()->model()->rowCount() : 0; }

    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Rows move on every search: a card follows its athlete, and one that no longer sits
        // at `index` is made again.
        if (AthleteCardAccessible *card = cardAt(index))
            return card;
        // The stale id left at this row, for a card that went invalid or moved to another row, is
        // deleted before a new card takes its place, so the cache does not keep every card ever
        // made.
        if (const QAccessible::Id stale = m_cards.take(index))
            QAccessible::deleteAccessibleInterface(stale);
        // Column 0: the grid reads a single-column list model.
        auto *card = new AthleteCardAccessible(view(), view()->model()->index(index, 0));
        m_cards.insert(index, QAccessible::registerAccessibleInterface(card));
        return card;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it) {
            // A card found in the map that no longer sits at its key's row reports -1, not an
            // outdated position.
            if (QAccessible::accessibleInterface(it.value()) == child)
                return cardAt(it.key()) ? it.key() : -1;
        }
        return -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        // indexAt takes viewport coordinates, while readers ask in screen coordinates.
        const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }

    QAccessibleInterface *focusChild() const override
    {
        const QModelIndex current = view()->currentIndex();
        // Matches the cards' focused state: there is a focus child only while the view has the
        // keyboard.
        return view()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
    }

private:
    // The card made for `index`, while it still stands for the row there.
    AthleteCardAccessible *cardAt(int index) const
    {
        // A row with no entry, or whose card went invalid or moved, yields null, and child() then
        // replaces it.
        auto *card = static_cast<AthleteCardAccessible *>(QAccessible::accessibleInterface(m_cards.value(index)));
        return card && card->isValid() && card->row() == index ? card : nullptr;
    }

    // Mutable because Qt's const child() has to create and register cards.
    mutable QHash<int, QAccessible::Id> m_cards;
};

} // namespace

// The class name is not used; any other object yields null.
QAccessibleInterface *athleteGridAccessible(const QString &, QObject *object)
{
    if (auto *view = qobject_cast<AthleteGridView *>(object))
        return new AthleteGridAccessible(view);
    return nullptr;
}

} // namespace velmora
