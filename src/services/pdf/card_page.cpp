/*
 * Builds the summary card for an athlete sheet as one page group. The card holds a title with
 * name, dates and an optional photo, then one radar chart per assessed section with its average
 * and coverage, then the priority and SMART-goal tables, then the next verification and the
 * technician. Each helper returns a Block, and addCardPage lists them in order. With an earlier
 * sheet, the title, radars, averages and coverage show both sheets. nextVerification,
 * cardTechnician and cardTitle are exported on their own as well.
 */
#include "services/pdf/card_page.h"

#include "data/assessment_definitions.h"
#include "models/progress.h"
#include "services/pdf/basic_blocks.h"
#include "services/pdf/flex_blocks.h"
#include "services/pdf/pdf_radar.h"
#include "services/pdf/report_palette.h"
#include "services/pdf/table_block.h"

#include <algorithm>

namespace velmora::pdf {

using namespace Qt::StringLiterals;

namespace {

// Sizes read on a phone's screen as well as on paper: about half again the report's.
constexpr double bodySize = 10.5;
constexpr double photoSide = 84;
constexpr double radarSide = 142;
constexpr double cellPadding = 5;
// Lines a cell keeps at most, so that the page never runs onto a second one.
constexpr int cellLines = 2;

QString dateText(const AthleteSheet &sheet)
{
    return dayMonthYearText(sheet.sheetDate().date());
}

// A navy heading underlined in amber, larger than the report's.
BlockPtr heading(const TextTheme &t, const QString &text)
{
    const BlockPtr underline = box({ .fill = palette::amber, .height = 1.2 });
    // The heading gets 8 pt above it and 5 pt below it; the underline is a child-less box whose
    // only height is its fixed 1.2 pt.
    return box({ .margin = { 0, 8, 0, 5 } },
        column(
            { pdf::text(t, text, { .size = 13, .bold = true, .colour = palette::navy }), spacer(3), underline }, true));
}

BlockPtr titleBlock(const TextTheme &t, const AthleteSheet &sheet, const AthleteSheet *earlier)
{
    BlockList lines {
        text(t, u"SCHEDA DI SINTESI"_s, { .size = 15, .bold = true, .colour = palette::navy }),
        spacer(2),
        text(t, sheet.displayName(), { .size = 22, .bold = true, .maxLines = 1 }),
        spacer(2),
        text(t, u"Scheda del "_s + dateText(sheet), { .size = 12, .colour = palette::grey }),
    };
    // The comparison date line appears only when an earlier sheet is given.
    if (earlier) {
        lines.push_back(
            text(t, u"Confronto con la scheda del "_s + dateText(*earlier), { .size = 12, .colour = palette::grey }));
    }
    std::vector<RowBlock::Item> items { { column(std::move(lines), true, true), 1 } };
    // The photo and the 12 pt gap before it are added only when photo bytes exist and decode to a
    // non-null image; otherwise the text column stands alone.
    if (sheet.photoBytes()) {
        const QImage photo = reportImage(*sheet.photoBytes(), QSizeF(photoSide, photoSide));
        if (!photo.isNull()) {
            items.push_back({ box({ .width = 12 }) });
            items.push_back({ imageBox(QSizeF(photoSide, photoSide), photo) });
        }
    }
    return std::make_shared<RowBlock>(std::move(items), Qt::AlignTop);
}

// One section: its name, its radar, its average (then → now) and what the average covers.
BlockPtr sectionChart(
    const TextTheme &t, const AthleteSheet &sheet, const AthleteSheet *earlier, const AssessedSection &section)
{
    QList<int> scores;
    QList<int> earlierScores;
    // Each item appends one score to each list, in the section's item order, so both lists always
    // match the item count.
    for (const auto &item : *section.items) {
        scores.append(sheet.assessments().value(item.id).score);
        if (earlier)
            earlierScores.append(earlier->assessments().value(item.id).score);
    }
    const progress::SectionScore now = progress::sectionScore(sheet, section);
    QString average = u"Media "_s + progress::averageText(now.average);
    QString coverage = u"voci valutate: "_s + progress::coverageText(now);
    // With an earlier sheet, both the average and the coverage lines are replaced by their "prima
    // → ora" and "then → now" forms.
    if (earlier) {
        const progress::SectionScore then = progress::sectionScore(*earlier, section);
        average = u"prima %1 → ora %2"_s.arg(progress::averageText(then.average), progress::averageText(now.average));
        coverage = u"voci valutate: %1 → %2"_s.arg(progress::coverageText(then), progress::coverageText(now));
    }
    const auto centred = [](BlockPtr block) {
        return std::make_shared<AlignBlock>(Qt::AlignHCenter, std::move(block));
    };
    return column(
        {
            text(t, section.shortTitle,
                { .size = 12, .bold = true, .colour = palette::navy, .align = Qt::AlignHCenter }),
            centred(pdfRadar(t, scores, earlierScores, radarSide)),
            text(t, average, { .size = 13, .bold = true, .align = Qt::AlignHCenter, .maxLines = 1 }),
            spacer(1),
            text(t, coverage, { .size = 9, .colour = palette::grey, .align = Qt::AlignHCenter, .maxLines = 2 }),
        },
        true, true);
}

BlockPtr charts(const TextTheme &t, const AthleteSheet &sheet, const AthleteSheet *earlier)
{
    std::vector<RowBlock::Item> items;
    for (const AssessedSection &section : assessedSections()) {
        // A 6 pt gap goes between charts but not before the first one.
        if (!items.empty())
            items.push_back({ box({ .width = 6 }) });
        items.push_back({ sectionChart(t, sheet, earlier, section), 1 });
    }
    BlockList blocks { std::make_shared<RowBlock>(std::move(items), Qt::AlignTop) };
    // The legend naming both dates is added only when comparing.
    if (earlier) {
        blocks.push_back(spacer(6));
        blocks.push_back(
            std::make_shared<AlignBlock>(Qt::AlignHCenter, radarLegend(t, dateText(sheet), dateText(*earlier), 10)));
    }
    return column(std::move(blocks), true, true);
}

// A bordered table under a navy header row, in the card's sizes; rows of empty cells (the
// number of a `numbered` row aside) are left out, and with none left `empty` stands in their
// place.
BlockPtr table(const TextTheme &t, const QStringList &titles, const QList<QStringList> &rows, bool numbered,
    const QString &empty, const QList<int> &lines = {})
{
    TableBlock::Row header;
    for (const QString &title : titles)
        header.push_back(text(t, title, { .size = 9, .bold = true, .colour = palette::white }));
    std::vector<TableBlock::Row> body;
    for (const QStringList &cells : rows) {
        // For a numbered table the leading number cell is not checked, so a row whose other cells
        // are blank or only whitespace is dropped.
        if (std::all_of(cells.cbegin() + (numbered ? 1 : 0), cells.cend(),
                [](const QString &cell) { return cell.trimmed().isEmpty(); }))
            continue;
        TableBlock::Row row;
        for (qsizetype i = 0; i < cells.size(); ++i)
            row.push_back(text(
                t, cells[i], { .size = bodySize, .bold = numbered && i == 0, .maxLines = lines.value(i, cellLines) }));
        body.push_back(std::move(row));
    }
    // When every row is dropped, the grey text replaces the whole table, header included.
    if (body.empty())
        return text(t, empty, { .size = bodySize, .colour = palette::grey });
    return std::make_shared<TableBlock>(std::move(header), std::move(body),
        TableStyle { .cellPadding = cellPadding, .border = palette::rule, .headerFill = palette::navy });
}

BlockPtr priorities(const TextTheme &t, const AthleteSheet &sheet)
{
    const CellTable &cells = priorityTable();
    QList<QStringList> rows;
    // Rows are numbered from 1 to the table's row count, and each suffix reads one field keyed by
    // prefix, row number and suffix.
    for (int n = 1; n <= cells.rows; ++n) {
        QStringList row { QString::number(n) };
        for (const QString &suffix : cells.suffixes)
            row.append(sheet.field(cellKey(cells.prefix, n, suffix)));
        rows.append(row);
    }
    return table(t, { u"N."_s, u"AREA"_s, u"OBIETTIVO OSSERVABILE"_s, u"AZIONE / ESERCIZIO"_s }, rows, true,
        u"Nessuna priorità indicata"_s);
}

BlockPtr goals(const TextTheme &t, const AthleteSheet &sheet)
{
    const CellTable &cells = smartTable();
    QList<QStringList> rows;
    for (int n = 1; n <= cells.rows; ++n) {
        rows.append({ sheet.field(cellKey(cells.prefix, n, u"Obiettivo"_s)),
            sheet.field(cellKey(cells.prefix, n, u"Scadenza"_s)) });
    }
    // A deadline is a date, or a few words: one line.
    return table(t, { u"OBIETTIVO"_s, u"SCADENZA"_s }, rows, false, u"Nessun obiettivo indicato"_s, { cellLines, 1 });
}

// "Prossima verifica: 15/04/2025" and the like: the label in navy, the value after it.
BlockPtr labelled(const TextTheme &t, const QString &label, const QString &value)
{
    return std::make_shared<RowBlock>(
        std::vector<RowBlock::Item> {
            { text(t, label + u": "_s, { .size = 12, .bold = true, .colour = palette::navy }) },
            { text(t, value.isEmpty() ? u"–"_s : value, { .size = 12, .maxLines = 1 }), 1 },
        },
        Qt::AlignTop);
}

} // namespace

QString nextVerification(const AthleteSheet &sheet)
{
    const CellTable &log = verificationTable();
    // The log is scanned from its last row back to the first, so the latest row with a non-blank
    // "Prossima" field wins. With none, the result is an empty string.
    for (int n = log.rows; n >= 1; --n) {
        QString next = sheet.field(cellKey(log.prefix, n, u"Prossima"_s)).trimmed();
        if (!next.isEmpty())
            return next;
    }
    return {};
}

QString cardTechnician(const AthleteSheet &sheet)
{
    const QString named = sheet.field(keys::tecnico).trimmed();
    // A blank technician field falls back to the sheet's author name.
    return named.isEmpty() ? sheet.authorName() : named;
}

QString cardTitle(const AthleteSheet &sheet)
{
    // The title reads "Scheda di sintesi – name – date", with the sheet's date formatted as day,
    // month and year.
    return u"Scheda di sintesi – %1 – %2"_s.arg(sheet.displayName(), dateText(sheet));
}

void addCardPage(
    PdfDocument &document, const PdfDocumentTheme &theme, const AthleteSheet &sheet, const AthleteSheet *earlier)
{
    const TextTheme &t = theme.theme();
    BlockList blocks {
        titleBlock(t, sheet, earlier),
        heading(t, u"Valutazione"_s),
        charts(t, sheet, earlier),
        heading(t, u"Le tre priorità"_s),
        priorities(t, sheet),
        heading(t, u"Obiettivi SMART"_s),
        goals(t, sheet),
        spacer(12),
        std::make_shared<RowBlock>(
            std::vector<RowBlock::Item> {
                { labelled(t, u"Prossima verifica"_s, nextVerification(sheet)), 1 },
                { box({ .width = 12 }) },
                { labelled(t, u"Tecnico"_s, cardTechnician(sheet)), 1 },
            },
            Qt::AlignTop),
    };
    // The lambda owns the moved block list and returns it for every page context it is given,
    // ignoring the context.
    document.addPageGroup(documentPage(theme, [blocks = std::move(blocks)](const PageContext &) { return blocks; }));
}

} // namespace velmora::pdf
