#include "services/pdf/report_blocks.h"

#include "services/pdf/basic_blocks.h"
#include "services/pdf/flex_blocks.h"
#include "services/pdf/report_palette.h"
#include "services/pdf/table_block.h"

namespace velmora::pdf {

using namespace Qt::StringLiterals;

namespace {

BlockPtr labelled(const TextTheme &theme, const QString &label, double gap, const QString &value)
{
    return column({ text(theme, label, { .size = 7, .bold = true, .colour = palette::navy }), spacer(gap),
                      text(theme, value, { .size = 8 }) },
        true);
}

} // namespace

BlockPtr pageTitle(const TextTheme &theme)
{
    return column({ text(theme, u"SCHEDA ATLETA"_s, { .size = 20, .bold = true, .colour = palette::navy }),
        text(theme, u"Profilo anagrafico, sportivo e configurazione di riferimento"_s,
            { .size = 9, .colour = palette::grey }),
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
    return box({ .margin = { 0, 5, 0, 0 }, .padding = Edges::all(7), .border = palette::rule, .expand = true },
        labelled(theme, label, 4, value));
}

BlockPtr pairCell(const TextTheme &theme, const QString &label, const QString &value)
{
    return box({ .padding = Edges::all(6) }, labelled(theme, label, 3, value));
}

BlockPtr twoColumns(const TextTheme &theme, const QList<LabelledValue> &pairs)
{
    std::vector<TableBlock::Row> rows;
    for (qsizetype i = 0; i < pairs.size(); i += 2) {
        TableBlock::Row row { pairCell(theme, pairs[i].first, pairs[i].second) };
        row.push_back(i + 1 < pairs.size() ? pairCell(theme, pairs[i + 1].first, pairs[i + 1].second) : box({}));
        rows.push_back(std::move(row));
    }
    return std::make_shared<TableBlock>(std::nullopt, std::move(rows), TableStyle { .border = palette::rule });
}

BlockPtr genericTable(const TextTheme &theme, const QStringList &titles, const QList<QStringList> &rows)
{
    TableBlock::Row header;
    for (const auto &title : titles)
        header.push_back(
            text(theme, title, { .size = 7, .bold = true, .colour = palette::white, .align = Qt::AlignHCenter }));
    std::vector<TableBlock::Row> body;
    body.reserve(size_t(rows.size()));
    for (const auto &cells : rows) {
        TableBlock::Row row;
        for (const auto &cell : cells)
            row.push_back(text(theme, cell, { .size = 7 }));
        body.push_back(std::move(row));
    }
    const TableStyle style {
        .cellPadding = 4, .border = palette::rule, .headerFill = palette::navy, .repeatHeader = true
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
