/*
 * Builds the work-plan page of a sheet. It places a section bar, three tables a coach can fill in
 * by hand (priorities, SMART goals, verifications), a box for final notes and a table for the date
 * and signatures. Each table lists every row the definition declares, whether filled or empty, and
 * empty rows keep handwriting height. The block list is built once and captured by value, so the
 * page callback returns the same blocks on every call.
 */
#include "services/pdf/work_plan_page.h"

#include "data/assessment_definitions.h"
#include "services/pdf/basic_blocks.h"
#include "services/pdf/report_blocks.h"

namespace velmora::pdf {

using namespace Qt::StringLiterals;

namespace {

// Every row of a cell table, filled or not; `numbered` puts the row number in a first column.
QList<QStringList> cellRows(const AthleteSheet &sheet, const CellTable &table, bool numbered)
{
    QList<QStringList> rows;
    // Rows are numbered from 1 to `table.rows`. Each cell's key combines the table prefix, the row
    // number and the column suffix. For example, a numbered row 3 with two suffixes gives "3"
    // followed by two stored fields.
    for (int n = 1; n <= table.rows; ++n) {
        QStringList row;
        if (numbered)
            row.append(QString::number(n));
        for (const auto &suffix : table.suffixes)
            row.append(sheet.field(cellKey(table.prefix, n, suffix)));
        rows.append(row);
    }
    return rows;
}

} // namespace

void addWorkPlanPage(PdfDocument &document, const PdfDocumentTheme &theme, const AthleteSheet &sheet)
{
    const TextTheme &t = theme.theme();
    // Passing writingRowHeight keeps empty rows tall enough to be filled in on paper, while filled
    // rows take the height their text needs.
    BlockList blocks {
        sectionBar(t, sectionTitle(5)),
        spacer(7),
        subTitle(t, u"Sintesi delle priorità"_s),
        genericTable(t, { u"PRIORITÀ"_s, u"AREA"_s, u"OBIETTIVO OSSERVABILE"_s, u"AZIONE / ESERCIZIO"_s },
            cellRows(sheet, priorityTable(), true), writingRowHeight),
        subTitle(t, u"Obiettivi SMART / periodo di lavoro"_s),
        genericTable(t, { u"OBIETTIVO"_s, u"MISURA"_s, u"SCADENZA"_s, u"STATO"_s, u"NOTE"_s },
            cellRows(sheet, smartTable(), false), writingRowHeight),
        subTitle(t, u"Registro verifiche"_s),
        genericTable(t,
            { u"DATA"_s, u"FOCUS VERIFICA"_s, u"RISULTATO / EVIDENZA"_s, u"VARIAZIONE PIANO"_s,
                u"PROSSIMA VERIFICA"_s },
            cellRows(sheet, verificationTable(), false), writingRowHeight),
        textBox(t, u"Note finali del tecnico / feedback atleta"_s, sheet.field(keys::noteFinali)),
        twoColumns(t,
            { { u"Data"_s, sheet.field(keys::firmaData) }, { u"Firma tecnico"_s, sheet.field(keys::firmaTecnico) },
                { u"Firma atleta"_s, sheet.field(keys::firmaAtleta) } },
            signatureWritingRoom),
    };
    // The lambda ignores the page context and returns a copy of the captured list each time.
    document.addPageGroup(documentPage(theme, [blocks](const PageContext &) { return blocks; }));
}

} // namespace velmora::pdf
