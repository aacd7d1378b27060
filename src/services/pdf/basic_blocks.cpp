/*
 * Implements the simple blocks. Each Block's layout turns it into a private Fragment of a fixed
 * width, which paints itself from a top-left point given in points. A box splits by splitting its
 * child and wrapping both parts. An offset fragment wraps each part of its child's split at the
 * same shift. A spacer vanishes where a page ends. Custom, stack and overlay fragments keep the
 * default split and move whole to the next page. The free functions at the end only wrap the
 * constructors in shared pointers.
 */
#include "services/pdf/basic_blocks.h"

#include <algorithm>

namespace velmora::pdf {

namespace {

class BoxFragment final : public Fragment {
public:
    // The height is the fixed height if one is set, otherwise the vertical margins and padding
    // plus the child's height. For example, margins 8 and 5 with no padding around a 20 pt child
    // give 33.
    BoxFragment(const BoxStyle &style, FragmentPtr child, double width) :
        Fragment(width,
            style.height ? *style.height
                         : style.margin.vertical() + style.padding.vertical() + (child ? child->height() : 0)),
        m_style(style),
        m_child(std::move(child))
    {
    }

    void paint(const Canvas &canvas, QPointF topLeft) const override
    {
        const Edges &m = m_style.margin;
        // The frame lies inside the margins and is shared by the fill, the child and the border.
        // The border is stroked last, so it sits over the child.
        const QRectF frame(
            topLeft.x() + m.left, topLeft.y() + m.top, width() - m.horizontal(), height() - m.vertical());
        if (m_style.fill)
            canvas.fillRect(frame, *m_style.fill);
        if (m_child) {
            const QRectF inner = frame.adjusted(
                m_style.padding.left, m_style.padding.top, -m_style.padding.right, -m_style.padding.bottom);
            QPointF at = inner.topLeft();
            // Without a fixed height the inner height equals the child's, so these offsets are
            // zero. They only move the child when a fixed height leaves spare room, or a
            // shortfall.
            if (m_style.childAlign & Qt::AlignVCenter)
                at.ry() += (inner.height() - m_child->height()) / 2;
            else if (m_style.childAlign & Qt::AlignBottom)
                at.ry() += inner.height() - m_child->height();
            m_child->paint(canvas, at);
        }
        if (m_style.border)
            canvas.strokeRect(frame, 0.5, *m_style.border);
    }

    Split split(const Space &space) const override
    {
        // A fixed-height or empty box keeps the default split, so it moves whole to the next page.
        if (m_style.height || !m_child)
            return Fragment::split(space);
        const double extras = m_style.margin.vertical() + m_style.padding.vertical();
        // The child is offered the room left after the box's own margins and padding, clamped at
        // zero. The page room is reduced but not clamped.
        const Space inner { std::max(0.0, space.room - extras), space.pageRoom - extras, space.atTop };
        // When the margins and padding alone do not fit below other content, the whole box moves
        // on. At the top of a page it goes on, so the child can still yield a head.
        if (space.room < extras && !space.atTop)
            return { nullptr, self() };
        const Split parts = m_child->split(inner);
        if (!parts.head)
            return { nullptr, self() };
        if (!parts.tail)
            return { self(), nullptr };
        // Both pieces keep the padding, fill, border and bottom margin, so each paints as a
        // complete box. Only the continuation loses its top margin.
        BoxStyle tailStyle = m_style;
        tailStyle.margin.top = 0;
        return { std::make_shared<BoxFragment>(m_style, parts.head, width()),
            std::make_shared<BoxFragment>(tailStyle, parts.tail, width()) };
    }

private:
    BoxStyle m_style;
    FragmentPtr m_child;
};

// Room that disappears where a page ends.
class SpacerFragment final : public Fragment {
public:
    using Fragment::Fragment;
    void paint(const Canvas &, QPointF) const override { }
    // Returning neither head nor tail drops the spacer at a page end instead of carrying its
    // height onto the next page.
    Split split(const Space &) const override { return { nullptr, nullptr }; }
    bool isBlank() const override { return true; }
};

class CustomFragment final : public Fragment {
public:
    CustomFragment(QSizeF size, const CustomBlock::Painter &painter) :
        Fragment(size.width(), size.height()), m_painter(painter)
    {
    }
    void paint(const Canvas &canvas, QPointF topLeft) const override
    {
        // Saving and restoring keeps any pen, brush or clip set by the painter function from
        // reaching later fragments.
        canvas.painter().save();
        m_painter(canvas, QRectF(topLeft, QSizeF(width(), height())));
        canvas.painter().restore();
    }

private:
    CustomBlock::Painter m_painter;
};

class OffsetFragment final : public Fragment {
public:
    // The fragment takes its height from the child. Its width is the whole width offered, inside
    // which the child is shifted right by `x`.
    OffsetFragment(FragmentPtr child, double x, double width) :
        Fragment(width, child->height()), m_child(std::move(child)), m_x(x)
    {
    }
    void paint(const Canvas &canvas, QPointF topLeft) const override
    {
        m_child->paint(canvas, topLeft + QPointF(m_x, 0));
    }
    Split split(const Space &space) const override
    {
        const Split parts = m_child->split(space);
        // Each non-null part is rewrapped at the same shift and width, so a continuation stays
        // aligned with its head.
        auto wrap = [&](const FragmentPtr &part) -> FragmentPtr {
            return part ? std::make_shared<OffsetFragment>(part, m_x, width()) : nullptr;
        };
        return { wrap(parts.head), wrap(parts.tail) };
    }

private:
    FragmentPtr m_child;
    double m_x;
};

class StackFragment final : public Fragment {
public:
    StackFragment(QSizeF size, std::vector<std::pair<QPointF, FragmentPtr>> layers) :
        Fragment(size.width(), size.height()), m_layers(std::move(layers))
    {
    }
    void paint(const Canvas &canvas, QPointF topLeft) const override
    {
        QPainter &painter = canvas.painter();
        painter.save();
        // The clip intersects any clip already set and is undone by restore. Layers paint in
        // vector order, so later ones cover earlier ones.
        painter.setClipRect(Canvas::toDevice(QRectF(topLeft, QSizeF(width(), height()))), Qt::IntersectClip);
        for (const auto &[position, layer] : m_layers)
            layer->paint(canvas, topLeft + position);
        painter.restore();
    }

private:
    std::vector<std::pair<QPointF, FragmentPtr>> m_layers;
};

class OverlayImageFragment final : public Fragment {
public:
    OverlayImageFragment(FragmentPtr base, const QImage &image, double extendBelow) :
        Fragment(base->width(), base->height()), m_base(std::move(base)), m_image(image), m_extendBelow(extendBelow)
    {
    }
    void paint(const Canvas &canvas, QPointF topLeft) const override
    {
        m_base->paint(canvas, topLeft);
        // The image is drawn after the base, so it lies on top, in a box `extendBelow` points
        // taller than the fragment's reported height.
        canvas.drawImageContained(QRectF(topLeft, QSizeF(width(), height() + m_extendBelow)), m_image);
    }

private:
    FragmentPtr m_base;
    QImage m_image;
    double m_extendBelow;
};

} // namespace

BoxBlock::BoxBlock(const BoxStyle &style, BlockPtr child) : m_style(style), m_child(std::move(child)) { }

double BoxBlock::naturalWidth(double maxWidth) const
{
    // A fixed width wins, capped at `maxWidth`, and `expand` takes everything offered. Otherwise
    // the width is the child's plus margins and padding, capped: padding 5 on each side around a
    // 40 pt child gives 50.
    if (m_style.width)
        return std::min(*m_style.width, maxWidth);
    if (m_style.expand)
        return maxWidth;
    const double extras = m_style.margin.horizontal() + m_style.padding.horizontal();
    const double child = m_child ? m_child->naturalWidth(maxWidth - extras) : 0;
    return std::min(maxWidth, extras + child);
}

double BoxBlock::minimumWidth() const
{
    // Unlike naturalWidth, a fixed width is returned here without any cap.
    if (m_style.width)
        return *m_style.width;
    return m_style.margin.horizontal() + m_style.padding.horizontal() + (m_child ? m_child->minimumWidth() : 0);
}

FragmentPtr BoxBlock::layout(double width) const
{
    FragmentPtr child;
    if (m_child) {
        const double inner = width - m_style.margin.horizontal() - m_style.padding.horizontal();
        // The inner width is clamped so that a child is never laid out at a negative width when
        // margins and padding exceed the width.
        child = m_child->layout(std::max(inner, 0.0));
    }
    return std::make_shared<BoxFragment>(m_style, std::move(child), width);
}

FragmentPtr SpacerBlock::layout(double width) const
{
    return std::make_shared<SpacerFragment>(width, m_height);
}

FragmentPtr PageBreakBlock::layout(double width) const
{
    // A page break lays out as a zero-height spacer; the break itself is signalled by the block's
    // isPageBreak.
    return std::make_shared<SpacerFragment>(width, 0);
}

FragmentPtr CustomBlock::layout(double) const
{
    // The offered width is ignored; the fragment always takes the block's own size.
    return std::make_shared<CustomFragment>(m_size, m_painter);
}

FragmentPtr AlignBlock::layout(double width) const
{
    // The child is laid out at its natural width and shifted inside the full width. For example,
    // width 200 and child 120 give x = 40 when centred and 80 when right-aligned.
    const double childWidth = m_child->naturalWidth(width);
    double x = 0;
    if (m_align & Qt::AlignHCenter)
        x = (width - childWidth) / 2;
    else if (m_align & Qt::AlignRight)
        x = width - childWidth;
    return std::make_shared<OffsetFragment>(m_child->layout(childWidth), x, width);
}

FragmentPtr StackBlock::layout(double) const
{
    std::vector<std::pair<QPointF, FragmentPtr>> layers;
    layers.reserve(m_layers.size());
    for (const auto &layer : m_layers) {
        // Each layer is laid out at its own width if set, else at its natural width within the
        // stack. The width offered to the stack is ignored.
        const double width = layer.width ? *layer.width : layer.block->naturalWidth(m_size.width());
        layers.emplace_back(layer.position, layer.block->layout(width));
    }
    return std::make_shared<StackFragment>(m_size, std::move(layers));
}

FragmentPtr OverlayImageBlock::layout(double width) const
{
    return std::make_shared<OverlayImageFragment>(m_base->layout(width), m_image, m_extendBelow);
}

BlockPtr imageBox(QSizeF size, const QImage &image)
{
    // The image is captured by value, so the painter function does not depend on the caller's
    // image.
    return std::make_shared<CustomBlock>(
        size, [image](const Canvas &canvas, const QRectF &area) { canvas.drawImageContained(area, image); });
}

BlockPtr spacer(double height)
{
    return std::make_shared<SpacerBlock>(height);
}

BlockPtr pageBreak()
{
    return std::make_shared<PageBreakBlock>();
}

BlockPtr box(const BoxStyle &style, BlockPtr child)
{
    return std::make_shared<BoxBlock>(style, std::move(child));
}

} // namespace velmora::pdf
