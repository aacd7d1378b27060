#pragma once

#include "services/pdf/block.h"

#include <QImage>

#include <functional>
#include <optional>

namespace velmora::pdf {

struct BoxStyle {
    Edges margin; // outside the border; the top margin is dropped where the box continues on a new page
    Edges padding; // inside the border
    std::optional<QColor> fill;
    std::optional<QColor> border; // a 0.5 pt line on all four sides
    std::optional<double> width; // fixed outer width
    std::optional<double> height; // fixed outer height; such a box never splits
    bool expand = false; // takes all the width it is offered
    Qt::Alignment childAlign = Qt::AlignLeft | Qt::AlignTop; // used with a fixed height
};

// A padded, filled and bordered box around one child (or none). Splits where its child splits.
class VELMORA_EXPORT BoxBlock final : public Block {
public:
    BoxBlock(const BoxStyle &style, BlockPtr child);
    double naturalWidth(double maxWidth) const override;
    double minimumWidth() const override;
    FragmentPtr layout(double width) const override;

private:
    BoxStyle m_style;
    BlockPtr m_child;
};

// Empty room of a fixed height.
class VELMORA_EXPORT SpacerBlock final : public Block {
public:
    explicit SpacerBlock(double height) : m_height(height) { }
    double naturalWidth(double) const override { return 0; }
    FragmentPtr layout(double width) const override;

private:
    double m_height;
};

// Ends the current page.
class VELMORA_EXPORT PageBreakBlock final : public Block {
public:
    double naturalWidth(double) const override { return 0; }
    FragmentPtr layout(double width) const override;
    bool isPageBreak() const override { return true; }
};

// A fixed-size area painted by a function, given the canvas and the area in points.
class VELMORA_EXPORT CustomBlock final : public Block {
public:
    using Painter = std::function<void(const Canvas &, const QRectF &)>;
    CustomBlock(QSizeF size, Painter painter) : m_size(size), m_painter(std::move(painter)) { }
    double naturalWidth(double) const override { return m_size.width(); }
    FragmentPtr layout(double width) const override;

private:
    QSizeF m_size;
    Painter m_painter;
};

// Lays its child at the child's own width and places it left, centred or right in the width given.
class VELMORA_EXPORT AlignBlock final : public Block {
public:
    AlignBlock(Qt::Alignment align, BlockPtr child) : m_align(align), m_child(std::move(child)) { }
    double naturalWidth(double maxWidth) const override { return maxWidth; }
    double minimumWidth() const override { return m_child->minimumWidth(); }
    FragmentPtr layout(double width) const override;

private:
    Qt::Alignment m_align;
    BlockPtr m_child;
};

// Layers over each other in a fixed-size box, each placed from the box's top-left corner, painted
// in order and clipped to the box.
class VELMORA_EXPORT StackBlock final : public Block {
public:
    struct Layer {
        QPointF position;
        BlockPtr block;
        std::optional<double> width; // the layer's own width when not given
    };
    StackBlock(QSizeF size, std::vector<Layer> layers) : m_size(size), m_layers(std::move(layers)) { }
    double naturalWidth(double) const override { return m_size.width(); }
    FragmentPtr layout(double width) const override;

private:
    QSizeF m_size;
    std::vector<Layer> m_layers;
};

// A block with an image painted over it, in a box as wide as the block that reaches
// `extendBelow` points past its bottom; the image is not clipped to the block.
class VELMORA_EXPORT OverlayImageBlock final : public Block {
public:
    OverlayImageBlock(BlockPtr base, QImage image, double extendBelow) :
        m_base(std::move(base)), m_image(std::move(image)), m_extendBelow(extendBelow)
    {
    }
    double naturalWidth(double maxWidth) const override { return m_base->naturalWidth(maxWidth); }
    FragmentPtr layout(double width) const override;

private:
    BlockPtr m_base;
    QImage m_image;
    double m_extendBelow;
};

// An image scaled to fit inside a fixed-size box, proportions kept, centred.
VELMORA_EXPORT BlockPtr imageBox(QSizeF size, const QImage &image);
VELMORA_EXPORT BlockPtr spacer(double height);
VELMORA_EXPORT BlockPtr pageBreak();
VELMORA_EXPORT BlockPtr box(const BoxStyle &style, BlockPtr child = {});

} // namespace velmora::pdf
