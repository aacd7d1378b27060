/*
 * Checks the one-page summary card and PDF document metadata by building reports through
 * PdfExportService and reading the produced file back as text with PdfReader. cardSheet builds a
 * scored sheet with a plan, goals and a verification log; folded collapses column spacing so
 * phrases can be matched. The tests cover the card's content alone and beside an earlier sheet,
 * the order of its parts, staying one page with long text, fallbacks for an empty sheet, title,
 * author, creator and embedded fonts, page numbering per appended report, info strings with
 * awkward characters, and which verification date is picked.
 */
#include "pdf_reader.h"
#include "support/sheet_fixture.h"
#include "support/test_images.h"

#include "data/assessment_definitions.h"
#include "services/pdf/card_page.h"
#include "services/pdf/document_info.h"
#include "services/pdf/pdf_export_service.h"

#include <QRegularExpression>
#include <QTest>

using namespace velmora;
using namespace velmora::testing;
using namespace Qt::StringLiterals;

namespace {

// Page text with runs of blanks folded, so words laid out in columns can be searched.
QString folded(const QString &text)
{
    // Static so the pattern is built once; only spaces and tabs fold, so newlines still split
    // phrases that wrap.
    static const QRegularExpression blanks(u"[ \\t]+"_s);
    // Copied first because replace changes the string in place.
    return QString(text).replace(blanks, u" "_s);
}

// A sheet of Rossi Mario on `date`, every item of each section scored `scores` (one per
// section), with a plan, goals and a verification log.
AthleteSheet cardSheet(const QString &id, const QString &date, const QList<int> &scores)
{
    // The id distinguishes the current and earlier sheets used in comparisons.
    AthleteSheet sheet = emptySheet(id);
    edit(sheet, [&](AthleteSheet::Init &parts) {
        parts.fields.insert(keys::cognome, u"Rossi"_s);
        parts.fields.insert(keys::nome, u"Mario"_s);
        // Dates are stored as yyyy-MM-dd; the card shows them as dd/MM/yyyy.
        parts.fields.insert(keys::dataScheda, date);
        parts.fields.insert(keys::tecnico, u"Bianchi Laura"_s);
        parts.fields.insert(cellKey(u"plan"_s, 1, u"Area"_s), u"Ancoraggio"_s);
        parts.fields.insert(cellKey(u"plan"_s, 1, u"Obiettivo"_s), u"Punto fisso sotto il mento"_s);
        parts.fields.insert(cellKey(u"plan"_s, 1, u"Azione"_s), u"Dieci frecce allo specchio"_s);
        // Plan row 2 is left empty between rows 1 and 3, so the card must skip a gap.
        parts.fields.insert(cellKey(u"plan"_s, 3, u"Area"_s), u"Respirazione"_s);
        parts.fields.insert(cellKey(u"smart"_s, 1, u"Obiettivo"_s), u"Trecento punti a 18 m"_s);
        parts.fields.insert(cellKey(u"smart"_s, 1, u"Scadenza"_s), u"30/04/2025"_s);
        parts.fields.insert(cellKey(u"smart"_s, 1, u"Misura"_s), u"punteggio di gara"_s);
        parts.fields.insert(cellKey(u"ver"_s, 1, u"Prossima"_s), u"01/04/2025"_s);
        // The later log row is the one the card reports as the next check.
        parts.fields.insert(cellKey(u"ver"_s, 2, u"Prossima"_s), u"15/04/2025"_s);
        const auto &sections = assessedSections();
        for (qsizetype s = 0; s < sections.size(); ++s) {
            for (const auto &item : *sections[s].items)
                parts.assessments[item.id].score = scores.value(s);
        }
    });
    return sheet;
}

} // namespace

// The one-page card: what it says, read back as a reader of the file reads it.
class TestReportCard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void card_saysWhatTheEditorShows_data()
    {
        QTest::addColumn<bool>("compared");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("absent");
        // Scores 4, 4, 3 give averages written with a decimal comma; the SMART measure and any
        // comparison wording must not appear.
        QTest::newRow("alone") << false
                               << QStringList { u"SCHEDA DI SINTESI"_s, u"Rossi Mario"_s, u"Scheda del 12/03/2025"_s,
                                      u"Fondamentali"_s, u"Esecuzione"_s, u"Mentale"_s, u"Media 4,0"_s, u"Media 3,0"_s,
                                      u"voci valutate: 12 di 12"_s, u"voci valutate: 16 di 16"_s, u"Ancoraggio"_s,
                                      u"Punto fisso sotto il mento"_s, u"Dieci frecce allo specchio"_s,
                                      u"Respirazione"_s, u"Trecento punti a 18 m"_s, u"30/04/2025"_s,
                                      u"Prossima verifica: 15/04/2025"_s, u"Tecnico: Bianchi Laura"_s,
                                      u"Pagina 1 / 1"_s }
                               << QStringList { u"prima"_s, u"Confronto"_s, u"punteggio di gara"_s };
        // Only the first section differs, 2 before and 4 now; with a comparison the plain average
        // line is replaced by before and after values.
        QTest::newRow("compared") << true
                                  << QStringList { u"Rossi Mario"_s, u"Scheda del 12/03/2025"_s,
                                         u"Confronto con la scheda del 10/10/2024"_s, u"prima 2,0 → ora 4,0"_s,
                                         u"prima 3,0 → ora 3,0"_s, u"voci valutate: 12 di 12 → 12 di 12"_s,
                                         u"12/03/2025"_s, u"10/10/2024"_s, u"Prossima verifica: 15/04/2025"_s }
                                  << QStringList { u"Media 4,0"_s };
    }
    void card_saysWhatTheEditorShows()
    {
        QFETCH(bool, compared);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);
        const AthleteSheet sheet = cardSheet(u"2"_s, u"2025-03-12"_s, { 4, 4, 3 });
        // Same plan and items as the current sheet, so counts match on both sides of the arrow.
        const AthleteSheet earlier = cardSheet(u"1"_s, u"2024-10-10"_s, { 2, 4, 3 });
        const PdfReader pdf(
            PdfExportService().build(sheet, std::nullopt, compared ? &earlier : nullptr, ReportKind::Card));
        QVERIFY(pdf.isValid());
        QCOMPARE(pdf.pageCount(), 1);
        const QString text = folded(pdf.page(0));
        for (const QString &part : expected)
            QVERIFY2(text.contains(part), qPrintable(part + u"\n"_s + text));
        for (const QString &part : absent)
            QVERIFY2(!text.contains(part), qPrintable(part));
    }

    // Read top to bottom: who and when, the charts, the priorities, the goals, the next check.
    void card_readsInOrder()
    {
        const PdfReader pdf(PdfExportService().build(
            cardSheet(u"2"_s, u"2025-03-12"_s, { 4, 4, 3 }), std::nullopt, nullptr, ReportKind::Card));
        const QString text = folded(pdf.page(0));
        // Each part is searched from just after the previous hit; starting at -1 lets the first
        // match sit at 0, and a missing part returns -1, which fails the check.
        qsizetype at = -1;
        for (const QString &part : { u"SCHEDA DI SINTESI"_s, u"Rossi Mario"_s, u"Valutazione"_s, u"Fondamentali"_s,
                 u"Media 4,0"_s, u"Le tre priorità"_s, u"Ancoraggio"_s, u"Obiettivi SMART"_s,
                 u"Trecento punti a 18 m"_s, u"Prossima verifica"_s, u"Tecnico"_s }) {
            const qsizetype next = text.indexOf(part, at + 1);
            QVERIFY2(next > at, qPrintable(part));
            at = next;
        }
    }

    // Whatever the sheet holds, the card stays one page.
    void card_staysOnePage_data()
    {
        QTest::addColumn<int>("textLength");
        QTest::newRow("as typed") << 40;
        QTest::newRow("long texts everywhere") << 2000;
    }
    void card_staysOnePage()
    {
        QFETCH(int, textLength);
        AthleteSheet sheet = fullSheet(3);
        // The sentence is 39 characters, so 40 gives 2 copies (78 characters) and 2000 gives 51
        // (1989 characters).
        const QString text = QString(u"Lungo testo del piano con molte parole "_s).repeated(textLength / 40 + 1);
        edit(sheet, [&](AthleteSheet::Init &parts) {
            for (const QString &key : allCellKeys())
                parts.fields.insert(key, text);
            // The surname is cut to 200 characters while the technician takes the whole text.
            parts.fields.insert(keys::cognome, text.left(200));
            parts.fields.insert(keys::tecnico, text);
        });
        const AthleteSheet earlier = fullSheet(2);
        // Checked with and without a comparison sheet, since the comparison adds content.
        QCOMPARE(PdfExportService().buildDocument(sheet, std::nullopt, &earlier, ReportKind::Card).pageCount(), 1);
        QCOMPARE(PdfExportService().buildDocument(sheet, std::nullopt, nullptr, ReportKind::Card).pageCount(), 1);
    }

    void card_withoutPlanSaysSo()
    {
        const PdfReader pdf(PdfExportService().build(emptySheet(), std::nullopt, nullptr, ReportKind::Card));
        const QString text = folded(pdf.page(0));
        QVERIFY(text.contains(u"Nessuna priorità indicata"_s));
        QVERIFY(text.contains(u"Nessun obiettivo indicato"_s));
        // Missing dates and averages are shown as a dash.
        QVERIFY(text.contains(u"Prossima verifica: –"_s));
        QVERIFY(text.contains(u"Media –"_s));
    }

    // Title, author and creator in the file's properties; the text is text in the embedded
    // faces, on paper as on screen.
    void card_carriesItsMetadataAndVectorText()
    {
        AthleteSheet sheet = cardSheet(u"2"_s, u"2025-03-12"_s, { 4, 4, 3 });
        const PdfReader card(PdfExportService().build(
            sheet, encodedImage(filledImage(QSize(64, 64), Qt::red), "PNG"), nullptr, ReportKind::Card));
        // Title joins the card heading, the athlete's surname and name, and the sheet date in
        // dd/MM/yyyy.
        QCOMPARE(card.info(u"Title"_s), u"Scheda di sintesi – Rossi Mario – 12/03/2025"_s);
        QCOMPARE(card.info(u"Author"_s), u"Bianchi Laura"_s);
        QCOMPARE(card.info(u"Creator"_s), u"Velmora"_s);
        QVERIFY(card.fonts().contains(u"NotoSans-Regular"_s));
        QVERIFY(card.fonts().contains(u"NotoSans-Bold"_s));

        // Without a "Tecnico", the technician who wrote the sheet signs it.
        putField(sheet, keys::tecnico, QString());
        sheet.setAuthor(u"Luca"_s, u"Verdi"_s);
        // With the field cleared, the author is the sheet author's surname followed by the name.
        QCOMPARE(PdfReader(PdfExportService().build(sheet, std::nullopt, nullptr, ReportKind::Card)).info(u"Author"_s),
            u"Verdi Luca"_s);

        // The full report keeps no metadata.
        const PdfReader report(PdfExportService().build(sheet, std::nullopt));
        // An empty info entry reads back as an empty string.
        QCOMPARE(report.info(u"Title"_s), QString());
        QCOMPARE(report.info(u"Author"_s), QString());
    }

    // Reports appended into one file keep their own page numbers.
    void combined_pagesNumberedPerReport()
    {
        pdf::PdfDocument combined;
        const PdfExportService service;
        for (int i = 0; i < 3; ++i)
            combined.append(service.buildDocument(fullSheet(i), std::nullopt, nullptr, ReportKind::Card));
        // Built separately only to learn how many pages the appended report has.
        const pdf::PdfDocument report = service.buildDocument(emptySheet(), std::nullopt);
        const int reportPages = report.pageCount();
        combined.append(service.buildDocument(emptySheet(), std::nullopt));
        const PdfReader pdf(combined.toPdf());
        QCOMPARE(pdf.pageCount(), 3 + reportPages);
        for (int i = 0; i < 3; ++i)
            QVERIFY(pdf.page(i).contains(u"Pagina 1 / 1"_s));
        QVERIFY(pdf.page(3).contains(u"Pagina 1 / %1"_s.arg(reportPages)));
        QVERIFY(pdf.page(3 + reportPages - 1).contains(u"Pagina %1 / %1"_s.arg(reportPages)));
    }

    void documentInfo_keepsAnyText_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("accents and dashes") << u"Scheda di sintesi – Nicolò D’Angelo – 01/02/2025"_s;
        // Parentheses and backslash have special meaning in PDF literal strings and must survive
        // escaping.
        QTest::newRow("brackets and backslash") << u"a (b) \\ c ) ("_s;
        // A character outside the basic plane needs a surrogate pair in UTF-16.
        QTest::newRow("beyond the basic plane") << u"🏹 Rossi"_s;
    }
    void documentInfo_keepsAnyText()
    {
        QFETCH(QString, title);
        pdf::PdfDocument document = PdfExportService().buildDocument(emptySheet(), std::nullopt);
        document.setInfo({ .title = title, .author = title, .creator = u"Velmora"_s });
        const PdfReader pdf(document.toPdf());
        QVERIFY(pdf.isValid());
        QCOMPARE(pdf.info(u"Title"_s), title);
        QCOMPARE(pdf.info(u"Author"_s), title);
        // Producer is not set through setInfo; it must still come through from Qt.
        QCOMPARE(pdf.info(u"Producer"_s).startsWith(u"Qt"_s), true);
    }

    void nextVerification_isTheLastDateOfTheLog()
    {
        AthleteSheet sheet = emptySheet();
        // With no log rows the result is empty rather than a dash.
        QCOMPARE(pdf::nextVerification(sheet), QString());
        putField(sheet, cellKey(u"ver"_s, 1, u"Prossima"_s), u"01/04/2025"_s);
        // Row 2 stays empty and row 3 carries surrounding blanks; the result is row 3's value
        // trimmed.
        putField(sheet, cellKey(u"ver"_s, 3, u"Prossima"_s), u"  20/05/2025 "_s);
        QCOMPARE(pdf::nextVerification(sheet), u"20/05/2025"_s);
    }
};

QTEST_MAIN(TestReportCard)
#include "tst_report_card.moc"
