#pragma once

#include "services/pdf/block.h"

#include <optional>

namespace velmora::pdf {

struct TableStyle {
    double cellPadding = 0;
    QColor border;
    std::optional<QColor> headerFill;
    bool repeatHeader = false;
};

// A bordered table spanning the width it is given. Columns share that width in proportion to the
// single-line width of their widest cell (none narrower than its longest word allows, within a fair
// share); a cell longer than half the table wraps in its own column instead of starving the others.
// All cells of a row are as tall as the tallest. It splits between rows; a row taller than a whole
// page is split across pages; the header row is repeated where the table continues if asked.
class VELMORA_EXPORT TableBlock final : public Block {
public:
    using Row = std::vector<BlockPtr>;
    TableBlock(std::optional<Row> header, std::vector<Row> rows, const TableStyle &style);

    double naturalWidth(double maxWidth) const override { return maxWidth; }
    FragmentPtr layout(double width) const override;

    // Widths proportional to `naturals` summing to `total`; a column that would fall below its
    // minimum (capped at an equal share) gets it, and the others share the rest. A natural above half
    // of `total` counts for the room the others leave, between an equal share and half of `total`.
    static std::vector<double> columnWidths(
        const std::vector<double> &naturals, const std::vector<double> &minimums, double total);

private:
    std::optional<Row> m_header;
    std::vector<Row> m_rows;
    TableStyle m_style;
    size_t m_columns = 0;
};

} // namespace velmora::pdf
