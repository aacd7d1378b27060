/*
 * Rebuilds bordered frames from what a document's pages paint. Each closed five-point polygon
 * stroked in the rule colour becomes a frame, and the two-point rule strokes that span it become
 * its inner column and row edges. paintedFrames paints every page on a RecordingDevice, turns the
 * edge positions of each frame into widths and heights, gives it the texts whose centres fall
 * inside it, and sorts the frames top to bottom within the page. frameNamed and frameHolding
 * search that list and return pointers into it, so the vector must outlive them.
 */
#include "page_geometry.h"

#include "services/pdf/report_palette.h"

#include <QPainter>

#include <algorithm>

namespace velmora::testing {

namespace {

bool near(double a, double b)
{
    // A tolerance of 0.01 pt absorbs the rounding left by mapping device units to points.
    return std::abs(a - b) < 0.01;
}

// Takes the edges by value so sorting leaves the caller's list alone: edges {0, 100, 40} sort to
// {0, 40, 100} and give {40, 60}. Fewer than two edges give an empty result.
std::vector<double> gaps(std::vector<double> edges)
{
    std::sort(edges.begin(), edges.end());
    std::vector<double> result;
    for (size_t i = 1; i < edges.size(); ++i)
        result.push_back(edges[i] - edges[i - 1]);
    return result;
}

} // namespace

double PaintedFrame::rowBottom(double y) const
{
    double bottom = rect.top();
    // Adds row heights from the top and returns the first running bottom strictly below y. With
    // top 10, heights {20, 30} and y = 30, the first bottom is 30, which is not greater than 30,
    // so the result is 60. A y on a row boundary therefore belongs to the row under it, and a y
    // past every row gives rect.bottom().
    for (double height : rowHeights) {
        bottom += height;
        if (bottom > y)
            return bottom;
    }
    return rect.bottom();
}

std::vector<PaintedFrame> paintedFrames(const pdf::PdfDocument &document)
{
    std::vector<PaintedFrame> frames;
    for (int i = 0; i < document.pageCount(); ++i) {
        const auto page = paintPage(document, i);
        std::vector<QLineF> lines;
        std::vector<PaintedFrame> onPage;
        for (const auto &polygon : page->strokes(pdf::palette::rule)) {
            // Two points make a single rule line, and a closed five-point polygon is a rectangle
            // (four corners plus the return to the start).
            if (polygon.size() == 2)
                lines.emplace_back(polygon[0], polygon[1]);
            else if (polygon.size() == 5 && polygon.isClosed())
                onPage.push_back({ .page = i, .rect = polygon.boundingRect() });
        }
        for (auto &frame : onPage) {
            const QRectF r = frame.rect;
            std::vector<double> xs { r.left(), r.right() };
            std::vector<double> ys { r.top(), r.bottom() };
            // A vertical line counts as a column edge only when it runs the frame's full height
            // and lies strictly inside it. Lines of other frames, and lines on the border that xs
            // already holds, are left out. The horizontal test below works the same way for rows.
            for (const auto &line : lines) {
                if (near(line.dx(), 0) && near(std::min(line.y1(), line.y2()), r.top())
                    && near(std::max(line.y1(), line.y2()), r.bottom()) && line.x1() > r.left()
                    && line.x1() < r.right())
                    xs.push_back(line.x1());
                if (near(line.dy(), 0) && near(std::min(line.x1(), line.x2()), r.left())
                    && near(std::max(line.x1(), line.x2()), r.right()) && line.y1() > r.top() && line.y1() < r.bottom())
                    ys.push_back(line.y1());
            }
            frame.columnWidths = gaps(xs);
            frame.rowHeights = gaps(ys);
            // Texts are matched by their centre, so a text inside a nested frame also belongs to
            // the frame around it.
            for (const auto &text : page->texts) {
                if (r.contains(text.rect.center()))
                    frame.texts.push_back(text);
            }
        }
        // Sorting happens per page and pages are appended in order, so the whole list runs page by
        // page. The sort is not stable, so frames with equal tops may come in either order.
        std::sort(
            onPage.begin(), onPage.end(), [](const auto &a, const auto &b) { return a.rect.top() < b.rect.top(); });
        frames.insert(frames.end(), onPage.begin(), onPage.end());
    }
    return frames;
}

const PaintedFrame *frameNamed(const std::vector<PaintedFrame> &frames, const QString &name, int occurrence)
{
    for (const auto &frame : frames) {
        // occurrence drops only on a name match, and the post-decrement makes 0 select the first
        // match.
        if (frame.name() == name && occurrence-- == 0)
            return &frame;
    }
    return nullptr;
}

const PaintedFrame *frameHolding(const std::vector<PaintedFrame> &frames, const QString &start)
{
    for (const auto &frame : frames) {
        for (const auto &text : frame.texts) {
            if (text.text.startsWith(start))
                return &frame;
        }
    }
    return nullptr;
}

} // namespace velmora::testing
