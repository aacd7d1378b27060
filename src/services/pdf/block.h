#pragma once

#include "services/pdf/canvas.h"
#include "velmora_export.h"

#include <limits>
#include <memory>
#include <vector>

namespace velmora::pdf {

class Fragment;
using FragmentPtr = std::shared_ptr<const Fragment>;

inline constexpr double unbounded = std::numeric_limits<double>::infinity();
// Rounding slack when comparing laid-out heights with the room left on a page.
inline constexpr double tolerance = 1e-6;

// Where a fragment has to be divided: the room left on the page, the room of a whole page body,
// and whether nothing stands above it on the page (so moving it on would not help).
struct Space {
    double room = 0;
    double pageRoom = 0;
    bool atTop = false;
};

// The part that goes on this page and the part that continues on the next one; either may be
// null (nothing fits here / nothing is left).
struct Split {
    FragmentPtr head;
    FragmentPtr tail;
};

// A block laid out at a fixed width, in points. Fragments are immutable: splitting makes new ones.
class VELMORA_EXPORT Fragment : public std::enable_shared_from_this<Fragment> {
public:
    Fragment(double width, double height) : m_width(width), m_height(height) { }
    virtual ~Fragment();

    double width() const { return m_width; }
    double height() const { return m_height; }

    virtual void paint(const Canvas &canvas, QPointF topLeft) const = 0;

    // Divides the fragment so that the head fits in `space.room`. The default keeps it whole:
    // it moves to the next page. A splittable fragment at the top of a page always yields a head.
    virtual Split split(const Space &space) const;
    // Empty room that carries no content (it vanishes where a page ends).
    virtual bool isBlank() const { return false; }

protected:
    FragmentPtr self() const { return shared_from_this(); }

private:
    double m_width;
    double m_height;
};

// A piece of report content before layout. Blocks are built per report and never change.
class VELMORA_EXPORT Block {
public:
    virtual ~Block();

    // The width the block takes when it may use up to `maxWidth` (unbounded: its single-line width).
    virtual double naturalWidth(double maxWidth) const = 0;
    // The width below which the block cannot go without breaking inside a word.
    virtual double minimumWidth() const { return naturalWidth(unbounded); }
    // Lays the block out at `width` points.
    virtual FragmentPtr layout(double width) const = 0;
    // A forced page break: the blocks after it start on a new page.
    virtual bool isPageBreak() const { return false; }
};

using BlockPtr = std::shared_ptr<const Block>;
using BlockList = std::vector<BlockPtr>;

// Inner or outer distances of a box, in points.
struct Edges {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    static Edges all(double d) { return { d, d, d, d }; }
    double horizontal() const { return left + right; }
    double vertical() const { return top + bottom; }
};

} // namespace velmora::pdf
