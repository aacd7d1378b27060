/*
 * Lays out bordered tables and splits them across pages. TableBlock holds rows of cell blocks. Its
 * layout measures each column's single-line width and asks columnWidths for shares. It then
 * measures word minimums only for the columns squeezed below their natural width, and repeats
 * until no new column is squeezed. Finally it lays every cell out at its column width less
 * padding. The resulting TableFragment splits between rows; it splits a single row cell by cell
 * only when nothing else can make progress. Every fragment cut from one table keeps the same
 * TableShape, so the pieces share column widths and style.
 */
#include "services/pdf/table_block.h"

#include <algorithm>
#include <numeric>

namespace velmora::pdf {

namespace {

// `height` includes the padding above and below the cells, because both layRow and splitRow add
// twice the padding to the tallest cell.
struct LaidRow {
    std::vector<FragmentPtr> cells; // content without padding; null for an empty part of a split cell
    double height = 0;
};

// Held through a shared pointer by the table and every piece split from it, so continued parts
// keep the first part's column rules.
struct TableShape {
    std::vector<double> widths;
    TableStyle style;
};

class TableFragment final : public Fragment {
public:
    TableFragment(double width, std::shared_ptr<const TableShape> shape, std::optional<LaidRow> header,
        std::vector<LaidRow> rows) :
        Fragment(width, heightOf(header, rows)),
        m_shape(std::move(shape)),
        m_header(std::move(header)),
        m_rows(std::move(rows))
    {
    }

    // Paints in a fixed order: the header fill first so text lands on it, then the cells, then the
    // inner rules, and the frame last.
    void paint(const Canvas &canvas, QPointF topLeft) const override
    {
        double y = 0;
        std::vector<double> boundaries;
        if (m_header) {
            if (m_shape->style.headerFill)
                canvas.fillRect(QRectF(topLeft, QSizeF(width(), m_header->height)), *m_shape->style.headerFill);
            paintRow(canvas, topLeft, *m_header, true);
            y += m_header->height;
            boundaries.push_back(y);
        }
        for (const auto &row : m_rows) {
            paintRow(canvas, topLeft + QPointF(0, y), row, false);
            y += row.height;
            boundaries.push_back(y);
        }
        const QColor &border = m_shape->style.border;
        if (!boundaries.empty())
            boundaries.pop_back(); // the frame draws the last one
        for (double at : boundaries)
            canvas.strokeLine(topLeft + QPointF(0, at), topLeft + QPointF(width(), at), 0.5, border);
        double x = 0;
        // Only the rules between columns are drawn, because the frame covers the outer edges; for
        // example, widths 100, 50 and 50 give lines at x = 100 and x = 150.
        for (size_t c = 0; c + 1 < m_shape->widths.size(); ++c) {
            x += m_shape->widths[c];
            canvas.strokeLine(topLeft + QPointF(x, 0), topLeft + QPointF(x, height()), 0.5, border);
        }
        canvas.strokeRect(QRectF(topLeft, QSizeF(width(), height())), 0.5, border);
    }

    // The header's height counts against the room, so the header and at least the rows that follow
    // must fit together.
    Split split(const Space &space) const override
    {
        const double headerHeight = m_header ? m_header->height : 0;
        double y = headerHeight;
        size_t fitted = 0;
        while (fitted < m_rows.size() && y + m_rows[fitted].height <= space.room + tolerance)
            y += m_rows[fitted++].height;
        // Everything fits, so the whole fragment stays here unchanged.
        if (fitted == m_rows.size())
            return { self(), nullptr };

        std::vector<LaidRow> head(m_rows.begin(), m_rows.begin() + fitted);
        std::vector<LaidRow> tail;
        const double repeated = m_shape->style.repeatHeader ? headerHeight : 0;
        const LaidRow &row = m_rows[fitted];
        // `tooTall` means the row would not fit even on a fresh page under a repeated header, so
        // waiting for the next page cannot help. `atTop` means nothing fitted and nothing is above
        // on this page, so moving the row on would leave this page empty again. Only in these two
        // cases is the row itself cut.
        const bool tooTall = row.height > space.pageRoom - repeated + tolerance;
        const bool atTop = space.atTop && fitted == 0;
        size_t rest = fitted;
        if (tooTall || atTop) {
            // The row's head gets the room left below the fitted rows; its tail must fit a later
            // page below any repeated header.
            const auto [rowHead, rowTail] = splitRow(row, { space.room - y, space.pageRoom - repeated, atTop });
            // If no cell could give up a piece, `rest` stays at `fitted`, and the row moves whole
            // to the tail.
            if (rowHead) {
                head.push_back(*rowHead);
                if (rowTail)
                    tail.push_back(*rowTail);
                rest = fitted + 1;
            }
        }
        // Not even one row or row piece fits, so the whole table moves on.
        if (head.empty())
            return { nullptr, self() };
        tail.insert(tail.end(), m_rows.begin() + rest, m_rows.end());
        auto headPart = std::make_shared<TableFragment>(width(), m_shape, m_header, std::move(head));
        if (tail.empty())
            return { headPart, nullptr };
        // The head part always keeps the header; the tail part keeps it only when the style asks
        // for repeating.
        std::optional<LaidRow> tailHeader = m_shape->style.repeatHeader ? m_header : std::nullopt;
        return { headPart, std::make_shared<TableFragment>(width(), m_shape, tailHeader, std::move(tail)) };
    }

private:
    static double heightOf(const std::optional<LaidRow> &header, const std::vector<LaidRow> &rows)
    {
        double height = header ? header->height : 0;
        for (const auto &row : rows)
            height += row.height;
        return height;
    }

    void paintRow(const Canvas &canvas, QPointF topLeft, const LaidRow &row, bool centred) const
    {
        const double pad = m_shape->style.cellPadding;
        double x = 0;
        for (size_t c = 0; c < row.cells.size(); ++c) {
            if (const auto &cell = row.cells[c]) {
                // Only header rows are centred vertically in the space left inside the padding;
                // for example, a row 30 tall with padding 4 and a cell 12 tall gives dy = (30 − 8
                // − 12) / 2 = 5.
                const double dy = centred ? (row.height - 2 * pad - cell->height()) / 2 : 0;
                cell->paint(canvas, topLeft + QPointF(x + pad, pad + dy));
            }
            // The column offset advances even past a null cell, so the cells that follow stay
            // under their own columns.
            x += m_shape->widths[c];
        }
    }

    std::pair<std::optional<LaidRow>, std::optional<LaidRow>> splitRow(const LaidRow &row, const Space &space) const
    {
        const double pad = m_shape->style.cellPadding;
        // Padding is taken out of both the page room and the room here, and the room here never
        // goes below zero.
        const Space inner { std::max(0.0, space.room - 2 * pad), space.pageRoom - 2 * pad, space.atTop };
        LaidRow head;
        LaidRow tail;
        bool anyHead = false;
        bool anyTail = false;
        for (const auto &cell : row.cells) {
            // A null cell yields null on both sides, so an empty cell stays empty in both the head
            // and the tail.
            Split parts { nullptr, cell };
            if (cell)
                parts = cell->split(inner);
            anyHead = anyHead || parts.head;
            anyTail = anyTail || parts.tail;
            head.cells.push_back(parts.head);
            tail.cells.push_back(parts.tail);
            head.height = std::max(head.height, parts.head ? parts.head->height() : 0);
            tail.height = std::max(tail.height, parts.tail ? parts.tail->height() : 0);
        }
        // No cell gave anything to the head, so the row is returned unsplit as the tail; the
        // caller then leaves it for the next page.
        if (!anyHead)
            return { std::nullopt, row };
        head.height += 2 * pad;
        tail.height += 2 * pad;
        return { head, anyTail ? std::optional<LaidRow>(tail) : std::nullopt };
    }

    std::shared_ptr<const TableShape> m_shape;
    std::optional<LaidRow> m_header;
    std::vector<LaidRow> m_rows;
};

} // namespace

TableBlock::TableBlock(std::optional<Row> header, std::vector<Row> rows, const TableStyle &style) :
    m_header(std::move(header)), m_rows(std::move(rows)), m_style(style)
{
    // The column count is the longest of the header and the rows; shorter rows get null cells at
    // the end when they are laid out.
    m_columns = m_header ? m_header->size() : 0;
    for (const auto &row : m_rows)
        m_columns = std::max(m_columns, row.size());
}

std::vector<double> TableBlock::columnWidths(
    const std::vector<double> &naturals, const std::vector<double> &minimums, double total)
{
    const size_t n = naturals.size();
    // Equal shares are the answer when there are no columns or all naturals sum to zero.
    std::vector<double> widths(n, n ? total / double(n) : 0);
    if (n == 0 || std::accumulate(naturals.begin(), naturals.end(), 0.0) <= 0)
        return widths;
    // A cell wider than half the table is long: it wraps in any fair share of the table, and counted
    // whole it would only starve the other columns. The report's fixed texts and values of ordinary
    // length all stay below half, so their tables keep the plain proportional rule. A long column
    // counts for the room the others leave at their single-line widths, so that they need not wrap;
    // never more than half the table, nor less than an equal share.
    const double cap = total / 2;
    double ordinary = 0;
    int longColumns = 0;
    for (double natural : naturals) {
        if (natural > cap)
            ++longColumns;
        else
            ordinary += natural;
    }
    std::vector<double> counted(naturals);
    if (longColumns > 0) {
        // For example, with total 400 and naturals 300, 60 and 40: cap = 200, ordinary = 100, room
        // = min(200, max(133.3, 300)) = 200. The counted widths 200, 60 and 40 then give shares of
        // 266.7, 80 and 53.3.
        const double room = std::min(cap, std::max(total / double(n), (total - ordinary) / longColumns));
        for (double &natural : counted) {
            if (natural > cap)
                natural = room;
        }
    }
    std::vector<bool> pinned(n, false);
    // Each pass shares what is left among the unpinned columns in proportion to their counted
    // widths. A column below its minimum is pinned at that minimum, and the pass is repeated.
    // Capping each minimum at an equal share keeps the pinned widths from summing above `total`.
    // Every repeated pass pins at least one more column, so there are at most n passes.
    for (bool changed = true; changed;) {
        changed = false;
        double available = total;
        double freeNatural = 0;
        for (size_t i = 0; i < n; ++i) {
            if (pinned[i])
                available -= widths[i];
            else
                freeNatural += counted[i];
        }
        for (size_t i = 0; i < n; ++i) {
            if (!pinned[i])
                widths[i] = freeNatural > 0 ? available * counted[i] / freeNatural : 0;
        }
        for (size_t i = 0; i < n; ++i) {
            const double minimum = std::min(minimums[i], total / double(n));
            if (!pinned[i] && widths[i] < minimum - tolerance) {
                widths[i] = minimum;
                pinned[i] = true;
                changed = true;
            }
        }
    }
    return widths;
}

FragmentPtr TableBlock::layout(double width) const
{
    const double pad = m_style.cellPadding;
    // Naturals start at twice the padding, so a column whose cells are all null or empty still
    // keeps its padding.
    std::vector<double> naturals(m_columns, 2 * pad);
    auto forEachCell = [&](size_t column, const auto &apply) {
        if (m_header && column < m_header->size() && (*m_header)[column])
            apply(*(*m_header)[column]);
        for (const auto &row : m_rows) {
            if (column < row.size() && row[column])
                apply(*row[column]);
        }
    };
    for (size_t c = 0; c < m_columns; ++c)
        forEachCell(
            c, [&](const Block &cell) { naturals[c] = std::max(naturals[c], cell.naturalWidth(unbounded) + 2 * pad); });

    // No word is wider than its cell, so a column given its natural width needs no minimum. Measuring
    // words is costly: only the columns squeezed below their natural width have theirs measured.
    std::vector<double> minimums(m_columns, 2 * pad);
    std::vector<bool> measured(m_columns, false);
    std::vector<double> widths = columnWidths(naturals, minimums, width);
    // Raising a minimum can pin one column and squeeze the others below their naturals, so the
    // loop repeats until a pass finds no new squeezed column; each column is measured once at
    // most.
    for (bool squeezed = true; squeezed;) {
        squeezed = false;
        for (size_t c = 0; c < m_columns; ++c) {
            if (measured[c] || widths[c] >= naturals[c] - tolerance)
                continue;
            forEachCell(
                c, [&](const Block &cell) { minimums[c] = std::max(minimums[c], cell.minimumWidth() + 2 * pad); });
            measured[c] = true;
            squeezed = true;
        }
        if (squeezed)
            widths = columnWidths(naturals, minimums, width);
    }

    auto shape = std::make_shared<TableShape>(TableShape { std::move(widths), m_style });
    auto layRow = [&](const Row &row) {
        LaidRow laid;
        // Every laid row has `m_columns` entries; cells that are missing or null stay null and
        // take no height.
        laid.cells.resize(m_columns);
        for (size_t c = 0; c < row.size(); ++c) {
            if (!row[c])
                continue;
            // A cell is never laid out narrower than one point, even when the padding uses up the
            // whole column.
            laid.cells[c] = row[c]->layout(std::max(shape->widths[c] - 2 * pad, 1.0));
            laid.height = std::max(laid.height, laid.cells[c]->height());
        }
        laid.height += 2 * pad;
        return laid;
    };
    std::optional<LaidRow> header;
    if (m_header)
        header = layRow(*m_header);
    std::vector<LaidRow> rows;
    rows.reserve(m_rows.size());
    for (const auto &row : m_rows)
        rows.push_back(layRow(row));
    return std::make_shared<TableFragment>(width, std::move(shape), std::move(header), std::move(rows));
}

} // namespace velmora::pdf
