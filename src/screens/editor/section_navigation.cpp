/*
 * Builds the editor's section switcher from a list of destinations. Each destination becomes a
 * painted, checkable NavigationItem in an exclusive QButtonGroup whose ids are the list positions,
 * laid out in a column for the rail or a row for the bar. A user click emits chosen through
 * idClicked. Every toggle, whether from a click or from setCurrent, runs followSelection, which
 * makes the checked item the only Tab stop and tells screen readers. Arrow keys on an item click
 * its neighbour, wrapping round. An accessibility factory, installed once, presents the items as
 * page tabs and the widget as a tab list.
 */
#include "screens/editor/section_navigation.h"

#include "widgets/color_scheme.h"
#include "widgets/icons.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

// Marks the destinations for the accessibility factory: they have no meta-object of their own.
constexpr char itemProperty[] = "velmoraSectionTab";

constexpr int railWidth = 96;
constexpr int barHeight = 72;
constexpr int pillWidth = 56;
constexpr int pillHeight = 32;
constexpr int glyphSize = 24;

class NavigationItem final : public QAbstractButton {
public:
    NavigationItem(const SectionNavigation::Destination &destination, QWidget *parent = nullptr) :
        QAbstractButton(parent), m_glyph(destination.glyph)
    {
        // First: setting the name below may already ask for the accessible interface.
        setProperty(itemProperty, true);
        setText(destination.label);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        // Only the selected destination is a Tab stop; the arrows move between them.
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
        setAccessibleName(destination.label);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // With the 12-pixel label the height is 32 + 4 + 12 + 12 = 60, which is what the bar's 72
    // pixels leave after its 6-pixel top and bottom margins.
    QSize sizeHint() const override { return QSize(railWidth - 8, pillHeight + 4 + labelFont().pixelSize() + 12); }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Right and Down step forward, Left and Up step back; any other key, or an item not placed
        // in a SectionNavigation, goes to the button's own handling.
        const int step = event->key() == Qt::Key_Right || event->key() == Qt::Key_Down ? 1
            : event->key() == Qt::Key_Left || event->key() == Qt::Key_Up               ? -1
                                                                                       : 0;
        auto *navigation = qobject_cast<SectionNavigation *>(parentWidget());
        if (step == 0 || !navigation) {
            QAbstractButton::keyPressEvent(event);
            return;
        }
        const QList<QAbstractButton *> items = navigation->items();
        // Adding the size before the modulo keeps the index from going negative: with five items,
        // Left on the first gives (0 - 1 + 5) % 5 = 4, the last.
        const qsizetype next = (items.indexOf(this) + step + items.size()) % items.size();
        // Clicking checks the neighbour and emits chosen as a mouse click would, and its toggle
        // makes it the Tab stop before focus moves to it.
        items[next]->click();
        items[next]->setFocus(Qt::TabFocusReason);
    }

    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme &scheme = ColorScheme::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFontMetrics metrics(labelFont());
        const int contentHeight = pillHeight + 4 + metrics.height();
        // The pill and the label below it are centred as one block in the item's height.
        const int top = (height() - contentHeight) / 2;
        const QRectF pill((width() - pillWidth) / 2.0, top, pillWidth, pillHeight);
        QPainterPath shape;
        shape.addRoundedRect(pill, pillHeight / 2.0, pillHeight / 2.0);
        if (isChecked())
            painter.fillPath(shape, scheme.secondaryContainer);
        // The hover and press layers go over any selected fill, at 8 and 12 percent of onSurface.
        if (underMouse() || isDown()) {
            QColor layer = scheme.onSurface;
            layer.setAlphaF(isDown() ? 0.12f : 0.08f);
            painter.fillPath(shape, layer);
        }
        if (hasFocus()) {
            painter.setPen(QPen(scheme.primary, 2));
            painter.drawPath(shape);
        }
        // The chosen destination filled, the others outlined.
        const QRectF glyph(pill.center() - QPointF(glyphSize / 2.0, glyphSize / 2.0), QSizeF(glyphSize, glyphSize));
        icons::paint(painter, glyph, m_glyph, isChecked() ? scheme.onSecondaryContainer : scheme.onSurfaceVariant,
            isChecked() ? icons::Style::Filled : icons::Style::Outlined);
        QFont label = labelFont();
        label.setWeight(isChecked() ? QFont::Bold : QFont::Medium);
        painter.setFont(label);
        painter.setPen(isChecked() ? scheme.onSurface : scheme.onSurfaceVariant);
        painter.drawText(QRect(0, int(pill.bottom()) + 4, width(), metrics.height()), Qt::AlignHCenter | Qt::AlignTop,
            metrics.elidedText(text(), Qt::ElideRight, width() - 4));
    }

private:
    QFont labelFont() const
    {
        QFont font = this->font();
        font.setPixelSize(12);
        return font;
    }

    QString m_glyph;
};

// Read as what it is, a tab list with one selected page tab, rather than five check boxes.
class SectionTabAccessible final : public QAccessibleWidget {
public:
    explicit SectionTabAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::PageTab) { }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        const auto *button = static_cast<const QAbstractButton *>(widget());
        state.selectable = true;
        // Selection stands in for checked, so the tab reads as selected rather than as a ticked
        // box.
        state.selected = button->isChecked();
        state.checkable = false;
        state.checked = false;
        state.focusable = true;
        return state;
    }

    QStringList actionNames() const override { return { pressAction() }; }
    void doAction(const QString &name) override
    {
        // The press action is a plain click, so it selects the tab and emits chosen like a mouse
        // click.
        if (name == pressAction())
            static_cast<QAbstractButton *>(widget())->click();
    }
};

// Returning nullptr lets Qt's other factories build the interface for every other object.
QAccessibleInterface *sectionTabs(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (widget && widget->property(itemProperty).toBool())
        return new SectionTabAccessible(widget);
    if (qobject_cast<SectionNavigation *>(object))
        return new QAccessibleWidget(widget, QAccessible::PageTabList, u"Sezioni della scheda"_s);
    return nullptr;
}

} // namespace

SectionNavigation::SectionNavigation(Kind kind, const QList<Destination> &destinations, QWidget *parent) :
    QWidget(parent), m_kind(kind), m_group(new QButtonGroup(this))
{
    // The static initialiser runs only on the first construction, so the factory is installed once
    // per process however many navigations exist.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(sectionTabs);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    const bool rail = kind == Kind::Rail;
    setObjectName(rail ? u"navigation-rail"_s : u"navigation-bar"_s);
    setAccessibleName(u"Sezioni della scheda"_s);
    auto *layout = new QBoxLayout(rail ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
    layout->setContentsMargins(rail ? QMargins(4, 12, 4, 12) : QMargins(0, 6, 0, 6));
    layout->setSpacing(rail ? 12 : 0);
    m_group->setExclusive(true);
    int index = 0;
    for (const Destination &destination : destinations) {
        auto *item = new NavigationItem(destination);
        item->setObjectName((rail ? u"rail-"_s : u"bar-"_s) + QString::number(index));
        item->setToolTip(u"%1 (Ctrl+%2)"_s.arg(destination.label).arg(index + 1));
        m_group->addButton(item, index++);
        // In the bar every item gets stretch 1, so they share the width equally; in the rail they
        // keep their hinted height, and the stretch added below pushes them to the top.
        layout->addWidget(item, rail ? 0 : 1);
    }
    if (rail) {
        layout->addStretch(1);
        setFixedWidth(railWidth);
    } else {
        setFixedHeight(barHeight);
    }
    // idClicked fires only on a user click or click(), not on setChecked, so setCurrent moves the
    // selection without emitting chosen.
    connect(m_group, &QButtonGroup::idClicked, this, &SectionNavigation::chosen);
    connect(m_group, &QButtonGroup::idToggled, this, [this] { followSelection(); });
}

int SectionNavigation::current() const
{
    // QButtonGroup returns -1 while no item is checked.
    return m_group->checkedId();
}

void SectionNavigation::setCurrent(int index)
{
    // An index with no button leaves the selection as it was; the focus policies are brought in
    // line anyway.
    if (QAbstractButton *button = m_group->button(index))
        button->setChecked(true);
    followSelection();
}

void SectionNavigation::followSelection()
{
    // The Tab stop stays on the section shown, however it was chosen (a click, Ctrl+1…5).
    for (QAbstractButton *button : m_group->buttons()) {
        const bool selected = button->isChecked();
        // Only items whose Tab stop no longer matches their checked state are touched, so
        // unchanged ones raise no accessibility event.
        if (selected != (button->focusPolicy() == Qt::TabFocus)) {
            button->setFocusPolicy(selected ? Qt::TabFocus : Qt::NoFocus);
            // The state passed marks which flag changed, here selected, rather than its new value.
            QAccessibleStateChangeEvent change(button, [] {
                QAccessible::State state;
                state.selected = true;
                return state;
            }());
            QAccessible::updateAccessibility(&change);
        }
    }
}

QList<QAbstractButton *> SectionNavigation::items() const
{
    return m_group->buttons();
}

void SectionNavigation::paintEvent(QPaintEvent *)
{
    const ColorScheme &scheme = ColorScheme::current();
    QPainter painter(this);
    painter.fillRect(rect(), m_kind == Kind::Rail ? scheme.surface : scheme.surfaceContainer);
    // A one-pixel outline divides the navigation from the content: along the rail's right edge or
    // the bar's top edge.
    if (m_kind == Kind::Rail)
        painter.fillRect(QRect(width() - 1, 0, 1, height()), scheme.outlineVariant);
    else
        painter.fillRect(QRect(0, 0, width(), 1), scheme.outlineVariant);
}

} // namespace velmora
