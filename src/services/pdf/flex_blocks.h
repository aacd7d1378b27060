#pragma once

#include "services/pdf/block.h"

namespace velmora::pdf {

// A horizontal row. Items with a flex factor share the width the others leave; the others take
// their natural width. Rows are kept whole on one page.
class VELMORA_EXPORT RowBlock final : public Block {
public:
    struct Item {
        BlockPtr block;
        int flex = 0;
    };
    RowBlock(std::vector<Item> items, Qt::Alignment crossAlign) :
        m_items(std::move(items)), m_crossAlign(crossAlign) { }
    double naturalWidth(double maxWidth) const override;
    double minimumWidth() const override;
    FragmentPtr layout(double width) const override;

private:
    std::vector<Item> m_items;
    Qt::Alignment m_crossAlign;
};

// A vertical group, left-aligned. With `stretch` every child is laid at the group's width, else at
// its own; with `expand` the group takes all the width it is offered. Splits between its children
// and inside the child that straddles the end of a page.
class VELMORA_EXPORT ColumnBlock final : public Block {
public:
    ColumnBlock(BlockList children, bool stretch, bool expand) :
        m_children(std::move(children)), m_stretch(stretch), m_expand(expand)
    {
    }
    double naturalWidth(double maxWidth) const override;
    double minimumWidth() const override;
    FragmentPtr layout(double width) const override;

private:
    BlockList m_children;
    bool m_stretch;
    bool m_expand;
};

// Keeps its child on one page: the child moves whole to the next page instead of splitting, unless
// it is taller than a whole page.
class VELMORA_EXPORT KeepTogetherBlock final : public Block {
public:
    explicit KeepTogetherBlock(BlockPtr child) : m_child(std::move(child)) { }
    double naturalWidth(double maxWidth) const override { return m_child->naturalWidth(maxWidth); }
    double minimumWidth() const override { return m_child->minimumWidth(); }
    FragmentPtr layout(double width) const override;

private:
    BlockPtr m_child;
};

VELMORA_EXPORT BlockPtr column(BlockList children, bool stretch = false, bool expand = false);

} // namespace velmora::pdf
