/*
 * Adds the three assessment sections of an athlete's sheet to a PDF document, each on its own page
 * group. For every section, addSection builds a score table and a radar chart, optionally next to
 * an earlier sheet for comparison, and then appends the section's extra blocks. addAssessmentPages
 * chooses the extra text boxes and tables shown after each section.
 */
#include "services/pdf/assessment_pages.h"

#include "data/assessment_definitions.h"
#include "models/progress.h"
#include "services/pdf/basic_blocks.h"
#include "services/pdf/flex_blocks.h"
#include "services/pdf/pdf_radar.h"
#include "services/pdf/report_blocks.h"

namespace velmora::pdf {

using namespace Qt::StringLiterals;

namespace {

// A score of 0 prints as an empty cell rather than as "0".
QString scoreText(int score)
{
    return score == 0 ? QString() : QString::number(score);
}

QString dateText(const AthleteSheet &sheet)
{
    return dayMonthYearText(sheet.sheetDate().date());
}

// With an earlier sheet, its score goes in at index 2 of each row, and "PREC." goes in at the same
// place in the titles. A closing row then gives both averages. `scores` and `earlierScores` follow
// the items' order, so the radar pairs values item by item. Without an earlier sheet,
// earlierScores stays empty.
void addSection(PdfDocument &document, const PdfDocumentTheme &theme, const AthleteSheet &sheet,
    const AthleteSheet *earlier, const AssessedSection &section, const BlockList &extras)
{
    const TextTheme &t = theme.theme();
    QList<QStringList> rows;
    QList<int> scores;
    QList<int> earlierScores;
    int position = 0;
    for (const auto &item : *section.items) {
        // Read without adding: the report leaves the sheet as it is.
        const AssessmentEntry entry = sheet.assessments().value(item.id);
        // Each row starts with four cells, matching the four titles below.
        QStringList row { numberedLabel(++position, item), scoreText(entry.score), entry.priority, entry.notes };
        if (earlier) {
            const int before = earlier->entry(item.id).score;
            row.insert(2, scoreText(before));
            earlierScores.append(before);
        }
        rows.append(row);
        scores.append(entry.score);
    }
    QStringList titles { u"AREA / ELEMENTO"_s, u"VAL. 1-5"_s, u"PRIOR."_s, u"OSSERVAZIONI / CORREZIONI"_s };
    QList<QStringList> closing;
    if (earlier) {
        titles.insert(2, u"PREC."_s);
        // The section's average now and then under the two columns, and in words with how many
        // items each covers.
        const progress::SectionScore now = progress::sectionScore(sheet, section);
        const progress::SectionScore then = progress::sectionScore(*earlier, section);
        closing.append(
            { u"Media della sezione"_s, progress::averageText(now.average), progress::averageText(then.average),
                QString(), u"prima %1 → ora %2"_s.arg(progress::scoreText(then), progress::scoreText(now)) });
    }
    BlockList chart {
        text(t, section.radarTitle, { .size = 10, .bold = true, .align = Qt::AlignHCenter }),
        spacer(3),
        std::make_shared<AlignBlock>(Qt::AlignHCenter, pdfRadar(t, scores, earlierScores)),
    };
    // The legend names the two dates, so it is added only when there are two series to tell apart.
    if (earlier)
        chart.push_back(
            std::make_shared<AlignBlock>(Qt::AlignHCenter, radarLegend(t, dateText(sheet), dateText(*earlier))));
    BlockList blocks { column(
        {
            sectionBar(t, section.title),
            spacer(7),
            assessmentScaleLegend(t),
            genericTable(t, titles, rows, 0, closing),
            spacer(7),
            // The chart's title stays on the chart's page.
            std::make_shared<KeepTogetherBlock>(column(std::move(chart), true, true)),
        },
        true, true) };
    // The section's extras follow the column holding its table and chart.
    blocks.insert(blocks.end(), extras.begin(), extras.end());
    // The lambda holds its own copy of the block list, so the blocks outlive this function and
    // every page of the group receives the same list.
    document.addPageGroup(documentPage(theme, [blocks](const PageContext &) { return blocks; }));
}

// Row n takes the indicator name at n - 1, then one sheet field per suffix, read under
// cellKey(prefix, n, suffix).
BlockPtr metricsTable(const TextTheme &t, const AthleteSheet &sheet)
{
    const CellTable &table = indicatorTable();
    QList<QStringList> rows;
    for (int n = 1; n <= table.rows; ++n) {
        QStringList row { performanceIndicators().at(n - 1) };
        for (const auto &suffix : table.suffixes)
            row.append(sheet.field(cellKey(table.prefix, n, suffix)));
        rows.append(row);
    }
    return genericTable(t, { u"INDICATORE"_s, u"VALORE INIZIALE"_s, u"TARGET"_s, u"DATA VERIFICA"_s }, rows);
}

} // namespace

// Sections 0, 1 and 2 are taken by index, each with its own extras. The second and third sets of
// extras open with a page break, so they start on a page after their section's chart.
void addAssessmentPages(
    PdfDocument &document, const PdfDocumentTheme &theme, const AthleteSheet &sheet, const AthleteSheet *earlier)
{
    const TextTheme &t = theme.theme();
    const auto &sections = assessedSections();

    addSection(document, theme, sheet, earlier, sections.at(0),
        { textBox(t, u"Sintesi tecnica - punti di forza osservati"_s, sheet.field(keys::sec2PuntiForza)),
            textBox(t, u"Errori ricorrenti / cause probabili / verifica video"_s, sheet.field(keys::sec2Errori)) });

    addSection(document, theme, sheet, earlier, sections.at(1),
        { pageBreak(), subTitle(t, u"Indicatori oggettivi / test di riferimento"_s), metricsTable(t, sheet),
            textBox(
                t, u"Azioni tecniche prioritarie (massimo 3) / esercizi proposti"_s, sheet.field(keys::sec3Azioni)) });

    BlockList mental { pageBreak(), subTitle(t, u"Profilo mentale in gara"_s) };
    const auto &prompts = mentalProfilePrompts();
    // The first four prompts each get a full-width box, and prompts 4 and 5 are shown side by
    // side.
    for (qsizetype i = 0; i < 4; ++i)
        mental.push_back(textBox(t, prompts[i].label, sheet.field(prompts[i].key)));
    mental.push_back(twoColumns(
        t, { { prompts[4].label, sheet.field(prompts[4].key) }, { prompts[5].label, sheet.field(prompts[5].key) } }));
    addSection(document, theme, sheet, earlier, sections.at(2), mental);
}

} // namespace velmora::pdf
