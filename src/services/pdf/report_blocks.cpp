#include "services/pdf/report_blocks.h"

#include "services/pdf/basic_blocks.h"
#include "services/pdf/flex_blocks.h"
#include "services/pdf/report_palette.h"
#include "services/pdf/table_block.h"

#include <algorithm>

namespace velmora::pdf {

using namespace Qt::StringLiterals;

namespace {

const TextStyle labelStyle { .size = 7, .bold = true, .colour = palette::navy };
const TextStyle valueStyle { .size = 8 };
constexpr double textBoxPadding = 7;
constexpr double textBoxGap = 4;
constexpr double pairCellPadding = 6;
constexpr double pairCellGap = 3;
constexpr double tablePadding = 4;

// Blank room of a fixed height. Unlike a spacer it is content: it never vanishes at a page end,
// and it moves to the next page whole.
BlockPtr blankRoom(double height)
{
    return box({ .height = std::max(height, 0.0) });
}

// The label, then the value; an empty value leaves `room` points blank in its place.
BlockPtr labelled(const TextTheme &theme, const QString &label, double gap, const QString &value, double room)
{
    return column({ text(theme, label, labelStyle), spacer(gap),
                      value.isEmpty() ? blankRoom(room) : text(theme, value, valueStyle) },
        true);
}

// One line of `style` as the layout sets it (a little taller than the font's own metrics say).
double lineHeight(const TextTheme &theme, const TextStyle &style)
{
    const BlockPtr line = text(theme, u"x"_s, style);
    return line->layout(line->naturalWidth(unbounded))->height();
}

} // namespace

BlockPtr pageTitle(const TextTheme &theme, const QString &note)
{
    BlockPtr subtitle = text(theme, u"Profilo anagrafico, sportivo e configurazione di riferimento"_s,
        { .size = 9, .colour = palette::grey });
    // On the subtitle's line: a taller first page would push its last box onto a second one.
    if (!note.isEmpty()) {
        subtitle = std::make_shared<RowBlock>(
            std::vector<RowBlock::Item> {
                { subtitle, 1 }, { text(theme, note, { .size = 9, .bold = true, .colour = palette::navy }) } },
            Qt::AlignBottom);
    }
    return column({ text(theme, u"SCHEDA ATLETA"_s, { .size = 20, .bold = true, .colour = palette::navy }), subtitle,
        spacer(14) });
}

BlockPtr sectionBar(const TextTheme &theme, const QString &title)
{
    return box({ .padding = Edges::all(7), .fill = palette::navy },
        text(theme, title, { .size = 11, .bold = true, .colour = palette::white }));
}

BlockPtr subTitle(const TextTheme &theme, const QString &heading)
{
    const BlockPtr underline = box({ .fill = palette::amber, .height = 1 });
    return box({ .margin = { 0, 8, 0, 5 } },
        column({ text(theme, heading, { .size = 10, .bold = true, .colour = palette::navy }), spacer(3), underline },
            true));
}

BlockPtr textBox(const TextTheme &theme, const QString &label, const QString &value)
{
    // Only an empty box keeps room to write in.
    const double room = value.isEmpty() ? textBoxWritingLines * lineHeight(theme, valueStyle) : 0;
    return box(
        { .margin = { 0, 5, 0, 0 }, .padding = Edges::all(textBoxPadding), .border = palette::rule, .expand = true },
        labelled(theme, label, textBoxGap, value, room));
}

BlockPtr pairCell(const TextTheme &theme, const QString &label, const QString &value, double writingRoom)
{
    // The blank under the label runs from the label to the cell's border: the gap and the padding are part of it.
    const double room = writingRoom - pairCellGap - pairCellPadding;
    return box({ .padding = Edges::all(pairCellPadding) }, labelled(theme, label, pairCellGap, value, room));
}

BlockPtr twoColumns(const TextTheme &theme, const QList<LabelledValue> &pairs, double writingRoom)
{
    std::vector<TableBlock::Row> rows;
    for (qsizetype i = 0; i < pairs.size(); i += 2) {
        TableBlock::Row row { pairCell(theme, pairs[i].first, pairs[i].second, writingRoom) };
        row.push_back(
            i + 1 < pairs.size() ? pairCell(theme, pairs[i + 1].first, pairs[i + 1].second, writingRoom) : box({}));
        rows.push_back(std::move(row));
    }
    return std::make_shared<TableBlock>(std::nullopt, std::move(rows), TableStyle { .border = palette::rule });
}

BlockPtr genericTable(const TextTheme &theme, const QStringList &titles, const QList<QStringList> &rows,
    double writingRow, const QList<QStringList> &closing)
{
    TableBlock::Row header;
    for (const auto &title : titles)
        header.push_back(
            text(theme, title, { .size = 7, .bold = true, .colour = palette::white, .align = Qt::AlignHCenter }));
    std::vector<TableBlock::Row> body;
    body.reserve(size_t(rows.size()));
    for (const auto &cells : rows) {
        TableBlock::Row row;
        for (const auto &cell : cells) {
            if (cell.isEmpty() && writingRow > 0)
                row.push_back(blankRoom(writingRow - 2 * tablePadding));
            else
                row.push_back(text(theme, cell, { .size = 7 }));
        }
        body.push_back(std::move(row));
    }
    for (const auto &cells : closing) {
        TableBlock::Row row;
        for (const auto &cell : cells)
            row.push_back(text(theme, cell, { .size = 7, .bold = true }));
        body.push_back(std::move(row));
    }
    const TableStyle style {
        .cellPadding = tablePadding, .border = palette::rule, .headerFill = palette::navy, .repeatHeader = true
    };
    return std::make_shared<TableBlock>(std::move(header), std::move(body), style);
}

BlockPtr assessmentScaleLegend(const TextTheme &theme)
{
    return column({ text(theme,
                        u"Scala: 1 = critico / non stabile   2 = debole   3 = adeguato   4 = solido   5 = consolidato. "
                        u"Priorità: A = alta, M = media, B = bassa."_s,
                        { .size = 7 }),
        spacer(7) });
}

} // namespace velmora::pdf
