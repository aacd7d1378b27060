/*
 * Places items in lines that wrap when the next item would pass the available width. All the work
 * is in arrange(). heightForWidth calls it without moving anything to learn the height a width
 * needs, and setGeometry calls it again to place every item. Both walk the items in order and skip
 * empty ones. A width rule, when set, gives every item the same width, and centring shifts each
 * line by half its free space.
 */
#include "widgets/flow_layout.h"

#include <QWidget>

namespace velmora {

FlowLayout::FlowLayout(QWidget *parent, int horizontalSpacing, int verticalSpacing) :
    QLayout(parent), m_horizontalSpacing(horizontalSpacing), m_verticalSpacing(verticalSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items. takeAt shrinks the list, so index 0 is taken until it returns
    // null.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::setItemWidthRule(WidthRule rule)
{
    m_rule = std::move(rule);
    // Invalidating makes the next layout pass arrange the items again with the new rule.
    invalidate();
}

void FlowLayout::setCentered(bool centered)
{
    m_centered = centered;
    invalidate();
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            size = size.expandedTo(m_rule ? QSize(0, item->minimumSize().height()) : item->minimumSize());
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        // The hint puts every item on one line: the widths plus one spacing between each pair,
        // with the height of the tallest.
        width += item->sizeHint().width() + (width > 0 ? m_horizontalSpacing : 0);
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins margins = contentsMargins();
    return QSize(width + margins.left() + margins.right(), height + margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    // Kept at least 1 so that the clamp below always has a valid range, even for a zero-width
    // rect.
    const int available = std::max(area.width(), 1);
    // The rule's answer is clamped to fit: with 500 px available, a rule that returns 600 gives
    // 500, and one that returns 0 gives 1.
    const int ruled = m_rule ? std::clamp(m_rule(available), 1, available) : 0;

    struct Placed {
        QLayoutItem *item;
        QSize size;
    };
    QList<Placed> line;
    int y = area.y();
    int lineWidth = 0;
    int lineHeight = 0;
    const auto flush = [&] {
        int x = area.x() + (m_centered ? (available - lineWidth) / 2 : 0);
        for (const Placed &placed : std::as_const(line)) {
            if (apply) {
                // Each item is centred vertically within the height of the tallest item on its
                // line.
                const int top = y + (lineHeight - placed.size.height()) / 2;
                placed.item->setGeometry(QRect(QPoint(x, top), placed.size));
            }
            x += placed.size.width() + m_horizontalSpacing;
        }
        y += lineHeight;
        line.clear();
        lineWidth = 0;
        lineHeight = 0;
    };

    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        int width = ruled ? ruled : std::min(item->sizeHint().width(), available);
        // The width is raised to the item's minimum width, but never beyond the available width.
        width = std::max(width, std::min(item->minimumSize().width(), available));
        const int height = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
        // An item that would overflow starts a new line, and the first item of a line is always
        // kept. With 500 available and spacing 10, two items 240 wide fill 490, and a third would
        // need 740, so it wraps.
        if (!line.isEmpty() && lineWidth + m_horizontalSpacing + width > available) {
            flush();
            // Vertical spacing is added only between lines, never after the last one.
            y += m_verticalSpacing;
        }
        lineWidth += (line.isEmpty() ? 0 : m_horizontalSpacing) + width;
        lineHeight = std::max(lineHeight, height);
        line.append({ item, QSize(width, height) });
    }
    if (!line.isEmpty())
        flush();
    // The result is the used content height plus the top and bottom margins. With no visible items
    // it is the margins alone.
    return y - area.y() + contentsMargins().top() + contentsMargins().bottom();
}

} // namespace velmora
