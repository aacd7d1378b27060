/*
 * Lays rows and columns of blocks out into fragments. A block reports its natural and minimum
 * widths; layout at a chosen width gives a fragment of fixed size that paints at a top-left point
 * and can be split at a page's end. RowFragment does not override split. ColumnFragment splits
 * between its children and inside the child that straddles the end. KeepTogetherFragment moves its
 * child whole to the next page when it fits on one page.
 */
#include "services/pdf/flex_blocks.h"

#include <algorithm>

namespace velmora::pdf {

namespace {

// Child positions are relative to the row's top-left, as computed in RowBlock::layout.
class RowFragment final : public Fragment {
public:
    struct Child {
        QPointF position;
        FragmentPtr fragment;
    };
    RowFragment(double width, double height, std::vector<Child> children) :
        Fragment(width, height), m_children(std::move(children))
    {
    }
    void paint(const Canvas &canvas, QPointF topLeft) const override
    {
        for (const auto &child : m_children)
            child.fragment->paint(canvas, topLeft + child.position);
    }

private:
    std::vector<Child> m_children;
};

class ColumnFragment final : public Fragment {
public:
    ColumnFragment(double width, std::vector<FragmentPtr> children) :
        Fragment(width, totalHeight(children)), m_children(std::move(children))
    {
    }

    void paint(const Canvas &canvas, QPointF topLeft) const override
    {
        double y = 0;
        for (const auto &child : m_children) {
            child->paint(canvas, topLeft + QPointF(0, y));
            y += child->height();
        }
    }

    // The first child that does not fit is split with the room left. For example, with room 100
    // and children of 40, 40 and 50, the third child is split with room 20.
    Split split(const Space &space) const override
    {
        double y = 0;
        for (size_t i = 0; i < m_children.size(); ++i) {
            const FragmentPtr &child = m_children[i];
            if (y + child->height() <= space.room + tolerance) {
                y += child->height();
                continue;
            }
            // The straddling child counts as being at the top of the page only if the column is,
            // and every child before it is blank.
            const bool onlyBlankBefore
                = std::all_of(m_children.begin(), m_children.begin() + i, [](const auto &c) { return c->isBlank(); });
            const Split parts = child->split({ space.room - y, space.pageRoom, space.atTop && onlyBlankBefore });
            std::vector<FragmentPtr> head(m_children.begin(), m_children.begin() + i);
            if (parts.head)
                head.push_back(parts.head);
            std::vector<FragmentPtr> tail;
            if (parts.tail)
                tail.push_back(parts.tail);
            tail.insert(tail.end(), m_children.begin() + i + 1, m_children.end());
            const auto content = std::count_if(head.begin(), head.end(), [](const auto &c) { return !c->isBlank(); });
            // A label or heading is not left alone at the end of a page, away from what it introduces.
            const bool orphan = !parts.head && content == 1 && !m_children.front()->isBlank() && !space.atTop;
            if (orphan)
                return { nullptr, self() };
            // With no content in the head, the blank children before the split are dropped, and
            // the column continues on the next page.
            if (content == 0)
                return { nullptr, tail.empty() ? nullptr : std::make_shared<ColumnFragment>(width(), std::move(tail)) };
            if (tail.empty())
                return { std::make_shared<ColumnFragment>(width(), std::move(head)), nullptr };
            return { std::make_shared<ColumnFragment>(width(), std::move(head)),
                std::make_shared<ColumnFragment>(width(), std::move(tail)) };
        }
        // Every child fits, so the column stays whole on this page.
        return { self(), nullptr };
    }

private:
    static double totalHeight(const std::vector<FragmentPtr> &children)
    {
        double height = 0;
        for (const auto &child : children)
            height += child->height();
        return height;
    }

    std::vector<FragmentPtr> m_children;
};

class KeepTogetherFragment final : public Fragment {
public:
    explicit KeepTogetherFragment(FragmentPtr child) :
        Fragment(child->width(), child->height()), m_child(std::move(child))
    {
    }
    void paint(const Canvas &canvas, QPointF topLeft) const override { m_child->paint(canvas, topLeft); }
    Split split(const Space &space) const override
    {
        // It moves whole only when it is below other content and fits in a whole page. At the top,
        // or when taller than a page, the child's own split decides.
        if (!space.atTop && height() <= space.pageRoom + tolerance)
            return { nullptr, self() };
        return m_child->split(space);
    }

private:
    FragmentPtr m_child;
};

} // namespace

FragmentPtr KeepTogetherBlock::layout(double width) const
{
    return std::make_shared<KeepTogetherFragment>(m_child->layout(width));
}

// One flex item makes the row take all the width it is offered. Otherwise the row takes the sum of
// its items' natural widths, capped at maxWidth.
double RowBlock::naturalWidth(double maxWidth) const
{
    double total = 0;
    for (const auto &item : m_items) {
        if (item.flex > 0)
            return maxWidth;
        total += item.block->naturalWidth(maxWidth);
    }
    return std::min(total, maxWidth);
}

double RowBlock::minimumWidth() const
{
    double total = 0;
    for (const auto &item : m_items)
        total += item.block->minimumWidth();
    return total;
}

// Fixed items take their natural widths first, left to right, each offered what is left. Flex
// items then share the rest in proportion to their factors. For example, at width 300 with fixed
// items of 50 and 70 and flex factors 1 and 2, the rest is 180, giving 60 and 120.
FragmentPtr RowBlock::layout(double width) const
{
    std::vector<double> widths(m_items.size());
    double used = 0;
    int flexTotal = 0;
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].flex > 0) {
            flexTotal += m_items[i].flex;
            continue;
        }
        widths[i] = m_items[i].block->naturalWidth(std::max(0.0, width - used));
        used += widths[i];
    }
    const double rest = std::max(0.0, width - used);
    std::vector<FragmentPtr> fragments(m_items.size());
    double height = 0;
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].flex > 0)
            widths[i] = rest * m_items[i].flex / flexTotal;
        fragments[i] = m_items[i].block->layout(widths[i]);
        height = std::max(height, fragments[i]->height());
    }
    std::vector<RowFragment::Child> children;
    double x = 0;
    for (size_t i = 0; i < m_items.size(); ++i) {
        // Without VCenter or Bottom, every item is aligned to the row's top.
        double y = 0;
        if (m_crossAlign & Qt::AlignVCenter)
            y = (height - fragments[i]->height()) / 2;
        else if (m_crossAlign & Qt::AlignBottom)
            y = height - fragments[i]->height();
        children.push_back({ QPointF(x, y), fragments[i] });
        x += widths[i];
    }
    return std::make_shared<RowFragment>(width, height, std::move(children));
}

double ColumnBlock::naturalWidth(double maxWidth) const
{
    if (m_expand)
        return maxWidth;
    double widest = 0;
    for (const auto &child : m_children)
        widest = std::max(widest, child->naturalWidth(maxWidth));
    return widest;
}

double ColumnBlock::minimumWidth() const
{
    double widest = 0;
    for (const auto &child : m_children)
        widest = std::max(widest, child->minimumWidth());
    return widest;
}

FragmentPtr ColumnBlock::layout(double width) const
{
    std::vector<FragmentPtr> children;
    children.reserve(m_children.size());
    for (const auto &child : m_children)
        children.push_back(child->layout(m_stretch ? width : child->naturalWidth(width)));
    return std::make_shared<ColumnFragment>(width, std::move(children));
}

BlockPtr column(BlockList children, bool stretch, bool expand)
{
    return std::make_shared<ColumnBlock>(std::move(children), stretch, expand);
}

} // namespace velmora::pdf
