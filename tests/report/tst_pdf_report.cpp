/*
 * Builds whole reports with PdfExportService and reads them back through PdfReader, which gives
 * page text, document info, the font listing and a file path for the pdfimages tool. Text checks
 * go through folded, which merges runs of blanks so words set in table columns can be found.
 * pageWith finds the first page holding a string, and footerLine picks the footer out by its page
 * number. The tests cover the seven-page layout of an empty sheet, footers, section tables,
 * comparison with an earlier sheet, long notes spilling across pages, the profile, the work plan
 * and the logo.
 */
#include "pdf_reader.h"
#include "support/sheet_fixture.h"
#include "support/test_images.h"

#include "data/assessment_definitions.h"
#include "models/error.h"
#include "services/pdf/pdf_export_service.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QTest>

using namespace velmora;
using namespace velmora::testing;
using namespace Qt::StringLiterals;

namespace {

QByteArray pngLogo(QSize size)
{
    // A solid-colour image encoded as PNG, so it decodes as a real logo.
    return testing::encodedImage(testing::filledImage(size, QColor(200, 30, 30), QImage::Format_ARGB32), "PNG");
}

// Page text with runs of blanks folded, so words laid out in columns can be searched.
QString folded(const QString &text)
{
    // Only blanks and tabs are merged; newlines stay, so the lines of a page stay apart.
    static const QRegularExpression blanks(u"[ \\t]+"_s);
    return QString(text).replace(blanks, u" "_s);
}

// Index of the first page whose text contains `needle`, -1 when none does.
int pageWith(const PdfReader &pdf, const QString &needle)
{
    for (int i = 0; i < pdf.pageCount(); ++i) {
        // The page is folded before the search, so a needle must be written with single blanks.
        if (folded(pdf.page(i)).contains(needle))
            return i;
    }
    return -1;
}

// The footer: the page's last line with a page number, the left text before it.
QString footerLine(const QString &page)
{
    QString footer;
    // The last line naming a page wins, which is the footer at the foot of the page.
    for (const auto &line : page.split(u'\n')) {
        if (line.contains(u"Pagina "_s))
            footer = line;
    }
    return footer;
}

} // namespace

class TestPdfReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptySheet_hasSevenPagesWithTemplateOnEach()
    {
        AthleteSheet sheet = emptySheet();
        testing::putField(sheet, keys::stagione, u"2025/2026"_s);
        const PdfReader pdf(PdfExportService().build(sheet, std::nullopt));
        QVERIFY(pdf.isValid());
        QCOMPARE(pdf.pageCount(), 7);
        QCOMPARE(pdf.info(u"Page size"_s), u"595 x 842 pts (A4)"_s);
        // The document info carries no title and no author.
        QVERIFY(pdf.info(u"Title"_s).isEmpty());
        QVERIFY(pdf.info(u"Author"_s).isEmpty());
        // The sheet date is whatever emptySheet put there, and each page's header must repeat it.
        const QString date = sheet.field(keys::dataScheda);
        for (int i = 0; i < 7; ++i) {
            const QString page = folded(pdf.page(i));
            QVERIFY2(page.contains(u"Stagione: 2025/2026"_s), qPrintable(page));
            QVERIFY(page.contains(u"Data scheda: "_s + date));
            // With no footer note there is nothing to join, so the " · " separator must not
            // appear.
            QVERIFY(!footerLine(pdf.page(i)).contains(u" · "_s));
            QVERIFY(page.contains(u"Pagina %1 / 7"_s.arg(i + 1)));
            QVERIFY(page.contains(u"VELMORA"_s));
        }
        // Each group starts its own page; sections 3 and 4 put their extras on a second one.
        QCOMPARE(pageWith(pdf, u"SCHEDA ATLETA"_s), 0);
        QCOMPARE(pageWith(pdf, u"2. ANALISI TECNICA - FONDAMENTALI"_s), 1);
        QCOMPARE(pageWith(pdf, u"3. ANALISI TECNICA - ESECUZIONE E PRESTAZIONE"_s), 2);
        QCOMPARE(pageWith(pdf, u"Indicatori oggettivi / test di riferimento"_s), 3);
        QCOMPARE(pageWith(pdf, u"4. ANALISI MENTALE"_s), 4);
        QCOMPARE(pageWith(pdf, u"Profilo mentale in gara"_s), 5);
        QCOMPARE(pageWith(pdf, u"5. SINTESI E PIANO DI SVILUPPO"_s), 6);
    }

    void footer_joinsDateAndNote_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("expected");
        QTest::newRow("date only") << u"2025-03-14"_s << QString() << u"Data scheda: 2025-03-14"_s;
        QTest::newRow("note only") << QString() << u"Gara regionale"_s << u"Gara regionale"_s;
        QTest::newRow("both") << u"2025-03-14"_s << u"Gara regionale"_s
                              << u"Data scheda: 2025-03-14 · Gara regionale"_s;
        // With neither a date nor a note, the footer holds nothing left of the page number.
        QTest::newRow("neither") << QString() << QString() << QString();
    }
    void footer_joinsDateAndNote()
    {
        QFETCH(QString, date);
        QFETCH(QString, note);
        QFETCH(QString, expected);
        AthleteSheet sheet = emptySheet();
        testing::putField(sheet, keys::dataScheda, date);
        testing::putField(sheet, keys::footerNote, note);
        const PdfReader pdf(PdfExportService().build(sheet, std::nullopt));
        QVERIFY(pdf.isValid());
        for (int i = 0; i < pdf.pageCount(); ++i) {
            const QString footer = footerLine(pdf.page(i));
            // The footer's left text is everything before "Pagina", trimmed.
            const QString left = footer.left(footer.indexOf(u"Pagina "_s)).trimmed();
            QCOMPARE(left, expected);
            // The page number counts against the real page total, since longer sheets can run past
            // seven pages.
            QVERIFY(footer.trimmed().endsWith(u"Pagina %1 / %2"_s.arg(i + 1).arg(pdf.pageCount())));
        }
    }

    void fullSheet_showsEveryGroupAndWholeWords()
    {
        // A full sheet with a 400 × 200 logo. The page count may exceed seven, so only a minimum
        // is checked.
        const PdfReader pdf(PdfExportService().build(fullSheet(1, 4096), pngLogo(QSize(400, 200))));
        QVERIFY(pdf.isValid());
        QVERIFY(pdf.pageCount() >= 7);
        const QString all = folded(pdf.pages().join(u'\n'));
        // Words with "fi", "ff" and "ffi" come out as letters, not ligature glyphs.
        for (const auto &word :
            { u"Profilo"_s, u"configurazione"_s, u"affaticamento"_s, u"efficaci"_s, u"Specialità"_s, u"Fiducia"_s })
            QVERIFY2(all.contains(word), qPrintable(word));
        QVERIFY(all.contains(u"Nota a piè di pagina"_s));
        QVERIFY(all.contains(u"Data scheda: 2025-01-02 · Nota a piè di pagina"_s));
        QVERIFY(pdf.fonts().contains(u"NotoSans-Regular"_s));
        QVERIFY(pdf.fonts().contains(u"NotoSans-Bold"_s));
        // Both faces embedded, and nothing else used.
        const QStringList fontLines = pdf.fonts().split(u'\n', Qt::SkipEmptyParts).mid(2);
        QCOMPARE(fontLines.size(), 2);
        for (const auto &line : fontLines)
            QCOMPARE(line.simplified().split(u' ').at(4), u"yes"_s);
    }

    void sectionTables_listEveryItemNumbered_data()
    {
        QTest::addColumn<int>("section");
        QTest::newRow("fundamentals") << 0;
        QTest::newRow("execution") << 1;
        QTest::newRow("mental") << 2;
    }
    void sectionTables_listEveryItemNumbered()
    {
        QFETCH(int, section);
        const PdfReader pdf(PdfExportService().build(emptySheet(), std::nullopt));
        // Sections 0 to 2 of the catalogue are the fundamentals, execution and mental tables.
        const AssessedSection &s = assessedSections().at(section);
        const int page = pageWith(pdf, s.title);
        QVERIFY(page >= 0);
        const QString text = folded(pdf.page(page));
        QVERIFY(text.contains(s.radarTitle));
        QVERIFY(text.contains(u"AREA / ELEMENTO"_s));
        QVERIFY(text.contains(u"VAL. 1-5"_s));
        int position = 0;
        for (const auto &item : *s.items) {
            // Labels may wrap in their column: look for the number and the first word.
            const QString start = QString::number(++position) + u". "_s + item.label.section(u' ', 0, 0);
            QVERIFY2(text.contains(start), qPrintable(start));
        }
        // The mental section lists 16 items and the other two list 12, the same counts as the
        // radar's axes.
        QCOMPARE(position, section == 2 ? 16 : 12);
        // No number past the last item may start a row; for a 12-item section, "13. " must be
        // absent.
        QVERIFY(!text.contains(QString::number(position + 1) + u". "_s));
    }

    void scoredItems_showScorePriorityAndNotes()
    {
        AthleteSheet sheet = emptySheet();
        testing::edit(sheet, [&](AthleteSheet::Init &parts) {
            // sec2_01 is the first fundamentals item, on page 1. Its row shows the score, the
            // priority and the notes in that order.
            parts.assessments.insert(u"sec2_01"_s, AssessmentEntry { 4, u"A"_s, u"Piede avanti di poco"_s });
        });
        const PdfReader pdf(PdfExportService().build(sheet, std::nullopt));
        const QString text = folded(pdf.page(1));
        QVERIFY(text.contains(u" 4 A Piede avanti di poco"_s));
    }

    // A report compared with an earlier sheet: the earlier date under the title (its creation
    // date when it has no sheet date), the earlier score in its own column and both dates under
    // each radar. Without an earlier sheet, none of them.
    void comparison_showsEarlierScoresAndDates_data()
    {
        QTest::addColumn<bool>("compared");
        QTest::addColumn<QString>("earlierDate");
        QTest::addColumn<QString>("shownDate");
        QTest::newRow("dated earlier sheet") << true << u"2024-09-01"_s << u"01/09/2024"_s;
        // Created at 1700049600000000 µs: noon of 15 November 2023 (UTC).
        QTest::newRow("undated earlier sheet") << true << QString() << u"15/11/2023"_s;
        QTest::newRow("no comparison") << false << u"2024-09-01"_s << u"01/09/2024"_s;
    }
    void comparison_showsEarlierScoresAndDates()
    {
        QFETCH(bool, compared);
        QFETCH(QString, earlierDate);
        QFETCH(QString, shownDate);
        // emptySheet takes the sheet's creation time in microseconds, given as a string.
        AthleteSheet sheet = emptySheet(u"1740000000000000"_s);
        testing::putField(sheet, keys::dataScheda, u"2025-03-12"_s);
        testing::edit(sheet, [&](AthleteSheet::Init &parts) {
            parts.assessments.insert(u"sec2_01"_s, AssessmentEntry { 4, u"A"_s, u"Piede avanti di poco"_s });
            parts.assessments.insert(u"sec4_01"_s, AssessmentEntry { 3, u"M"_s, QString() });
        });
        AthleteSheet earlier = emptySheet(u"1700049600000000"_s);
        testing::putField(earlier, keys::dataScheda, earlierDate);
        testing::edit(earlier, [&](AthleteSheet::Init &parts) {
            parts.assessments.insert(u"sec2_01"_s, AssessmentEntry { 2, u"B"_s, u"Piede indietro"_s });
            parts.assessments.insert(u"sec4_01"_s, AssessmentEntry { 5, QString(), QString() });
        });
        // Passing the earlier sheet's address turns the comparison on; nullptr leaves it off.
        const PdfReader pdf(PdfExportService().build(sheet, std::nullopt, compared ? &earlier : nullptr));
        QVERIFY(pdf.isValid());
        QCOMPARE(pdf.pageCount(), 7);
        const QString all = folded(pdf.pages().join(u'\n'));
        const QString line = u"Confronto con la scheda del "_s + shownDate;
        if (!compared) {
            // Without comparison none of these may appear: the PREC. heading, the comparison line,
            // the earlier date, or the current date in day/month/year form.
            for (const QString &needle : { u"PREC."_s, u"Confronto con"_s, shownDate, u"12/03/2025"_s })
                QVERIFY2(!all.contains(needle), qPrintable(needle));
            return;
        }
        // The comparison line stands under the title on the first page.
        QCOMPARE(pageWith(pdf, line), 0);
        for (const AssessedSection &section : assessedSections()) {
            const QString page = folded(pdf.page(pageWith(pdf, section.title)));
            // Every heading whole on its line: the narrow column takes no heading's room.
            for (const QString &heading :
                { u"AREA / ELEMENTO VAL. 1-5 PREC. PRIOR. OSSERVAZIONI / CORREZIONI"_s, u"12/03/2025"_s, shownDate })
                QVERIFY2(page.contains(heading), qPrintable(section.title + u": "_s + heading));
        }
        // Each section's average now and then, beside the earlier scores, with what it covers.
        const QStringList averages { u"Media della sezione 4,0 2,0 prima 2,0 · 1 di 12 → ora 4,0 · 1 di 12"_s,
            u"Media della sezione – – prima – → ora –"_s,
            u"Media della sezione 3,0 5,0 prima 5,0 · 1 di 16 → ora 3,0 · 1 di 16"_s };
        // With one scored item, the mean is that item's score. Fundamentals: 4,0 now and 2,0
        // before, each covering 1 of 12 items. Execution has nothing scored, so it shows dashes.
        // Mental: 3,0 now and 5,0 before, 1 of 16.
        for (int i = 0; i < 3; ++i) {
            const QString page = folded(pdf.page(pageWith(pdf, assessedSections().at(i).title)));
            QVERIFY2(page.contains(averages[i]), qPrintable(page));
        }
        // Now, then, the priority now: the earlier priority and notes are not shown.
        QVERIFY(folded(pdf.page(1)).contains(u" 4 2 A Piede avanti di poco"_s));
        QVERIFY(!all.contains(u"Piede indietro"_s));
        // The earlier mental entry has no priority, yet the current M still follows both scores.
        QVERIFY(folded(pdf.page(pageWith(pdf, assessedSections().at(2).title))).contains(u" 3 5 M"_s));
    }

    void longNotes_continueUnderRepeatedHeader()
    {
        AthleteSheet sheet = emptySheet();
        for (const auto &item : fundamentalsDefinitions())
            testing::edit(sheet, [&](AthleteSheet::Init &parts) {
                // Each of the twelve fundamentals gets 40 copies of a 37-character phrase, 1480
                // characters, so the table must run over several pages.
                parts.assessments[item.id].notes = QString(u"osservazione lunga sul gesto tecnico "_s).repeated(40);
            });
        const PdfReader pdf(PdfExportService().build(sheet, std::nullopt));
        QVERIFY(pdf.isValid());
        QVERIFY(pdf.pageCount() > 7);
        const int nextSection = pageWith(pdf, u"3. ANALISI TECNICA"_s);
        // Section 3 is pushed past page 2 by the overflowing table.
        QVERIFY(nextSection > 2);
        QCOMPARE(pageWith(pdf, u"2. ANALISI TECNICA - FONDAMENTALI"_s), 1);
        bool twelfth = false;
        for (int page = 1; page < nextSection; ++page) {
            const QString text = folded(pdf.page(page));
            // The section title is printed only on the table's first page.
            if (page > 1)
                QVERIFY(!text.contains(u"2. ANALISI TECNICA"_s));
            // The twelfth item must show up somewhere, so the table is not cut short.
            twelfth = twelfth || text.contains(u"12."_s);
            // The header row stands above the rows on every page the table reaches.
            const bool rows = text.contains(u"osservazione lunga"_s);
            // The header row appears on exactly the pages that carry table rows.
            QCOMPARE(text.contains(u"OSSERVAZIONI / CORREZIONI"_s), rows);
        }
        QVERIFY(twelfth);
        QVERIFY(folded(pdf.page(2)).contains(u"OSSERVAZIONI / CORREZIONI"_s));
        // The section's radar follows the table on the last page before section 3.
        QVERIFY(folded(pdf.page(nextSection - 1)).contains(u"PROFILO RADAR - FONDAMENTALI"_s));
    }

    void profile_printsChecksAndFrequency_data()
    {
        QTest::addColumn<QStringList>("checks");
        QTest::addColumn<QString>("sessions");
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QStringList>("expected");
        // Options print in catalogue order, not the order they were set, so Olimpico comes before
        // Tradizionale.
        QTest::newRow("list order") << QStringList { u"divTrad"_s, u"divOlimpico"_s } << u"3"_s << u"6"_s
                                    << QStringList { u"Olimpico, Tradizionale"_s, u"3 sessioni/sett. · 6 ore"_s };
        // With no values, the frequency line keeps only its labels.
        QTest::newRow("nothing set") << QStringList {} << QString() << QString()
                                     << QStringList { u"sessioni/sett. · ore"_s };
        QTest::newRow("several groups") << QStringList { u"occhioSx"_s, u"manoDx"_s, u"livInt"_s, u"sp3d"_s } << u"5"_s
                                        << QString()
                                        << QStringList { u"Mano DX, Occhio SX"_s, u"Internazionale"_s, u"3D"_s };
    }
    void profile_printsChecksAndFrequency()
    {
        QFETCH(QStringList, checks);
        QFETCH(QString, sessions);
        QFETCH(QString, hours);
        QFETCH(QStringList, expected);
        AthleteSheet sheet = emptySheet();
        for (const auto &check : checks)
            testing::edit(sheet, [&](AthleteSheet::Init &parts) { parts.checks.insert(check, true); });
        // A check stored as false counts as not set and must not print.
        testing::edit(sheet, [&](AthleteSheet::Init &parts) { parts.checks.insert(u"divCompound"_s, false); });
        testing::putField(sheet, keys::sessioniSett, sessions);
        testing::putField(sheet, keys::oreSett, hours);
        const PdfReader pdf(PdfExportService().build(sheet, std::nullopt));
        const QString text = folded(pdf.page(0));
        for (const auto &value : expected)
            QVERIFY2(text.contains(value), qPrintable(value));
        QVERIFY(!text.contains(u"Compound"_s));
        for (const auto &label :
            { u"Nome"_s, u"N. tessera / ID atleta"_s, u"Livello"_s, u"Patella / Sgancio / Accessori"_s,
                u"Note preliminari / limitazioni / elementi da tenere sotto osservazione"_s })
            QVERIFY2(text.contains(label), qPrintable(label));
    }

    // The profile names each option group, and each set option, as the catalogue does.
    void profile_takesGroupAndOptionLabelsFromTheCatalogue()
    {
        AthleteSheet sheet = emptySheet();
        testing::edit(sheet, [](AthleteSheet::Init &parts) {
            for (const QString &key : allCheckKeys())
                parts.checks.insert(key, true);
        });
        // \s+ also folds newlines, so an option list that wraps onto a second line still matches
        // as one string.
        static const QRegularExpression space(u"\\s+"_s);
        const QString text
            = QString(PdfReader(PdfExportService().build(sheet, std::nullopt)).page(0)).replace(space, u" "_s);
        for (const CheckGroup &group : checkGroups()) {
            QStringList options;
            for (const CheckOption &option : group.options)
                options << option.reportLabel;
            QVERIFY2(text.contains(group.label), qPrintable(group.label));
            QVERIFY2(text.contains(options.join(u", "_s)), qPrintable(options.join(u", "_s)));
        }
    }

    void workPlan_printsAllRows()
    {
        AthleteSheet sheet = emptySheet();
        testing::putField(sheet, u"ver4Data"_s, u"2025-06-30"_s);
        testing::putField(sheet, u"smart3Note"_s, u"ultima nota"_s);
        testing::putField(sheet, keys::firmaTecnico, u"L. Bianchi"_s);
        const PdfReader pdf(PdfExportService().build(sheet, std::nullopt));
        const QString text = folded(pdf.page(pdf.pageCount() - 1));
        for (const auto &needle : { u"PRIORITÀ"_s, u"OBIETTIVO OSSERVABILE"_s, u"PROSSIMA VERIFICA"_s, u"2025-06-30"_s,
                 u"ultima nota"_s, u"Firma tecnico"_s, u"L. Bianchi"_s, u"Firma atleta"_s,
                 u"Note finali del tecnico / feedback atleta"_s })
            QVERIFY2(text.contains(needle), qPrintable(needle));
        // Matches lines holding only 1, then only 2, then only 3, in that order: the three
        // numbered plan rows.
        static const QRegularExpression numbers(
            u"^\\s*1\\s*$[\\s\\S]*^\\s*2\\s*$[\\s\\S]*^\\s*3\\s*$"_s, QRegularExpression::MultilineOption);
        // The unfolded page is used, so each number still stands on its own line for the anchors.
        QVERIFY(numbers.match(pdf.page(pdf.pageCount() - 1)).hasMatch());
    }

    void logo_isDrawnInEveryHeader()
    {
        const QByteArray withLogo = PdfExportService().build(emptySheet(), pngLogo(QSize(64, 64)));
        const QByteArray without = PdfExportService().build(emptySheet(), std::nullopt);
        const PdfReader a(withLogo);
        const PdfReader b(without);
        const QString listA = runTool(u"pdfimages"_s, { u"-list"_s, a.path() });
        const QString listB = runTool(u"pdfimages"_s, { u"-list"_s, b.path() });
        // Both listings must exist before the image rows can be counted.
        QVERIFY(!listA.isNull() && !listB.isNull());
        // One image object each: the mark in every footer, the logo in every header.
        auto imagesOn = [](const QString &list, int page) {
            int count = 0;
            for (const auto &line : list.split(u'\n')) {
                const QStringList cols = line.simplified().split(u' ');
                // In each listing row, the first column is the page number and the third is the
                // object type.
                if (cols.size() > 3 && cols[0] == QString::number(page) && cols[2] == u"image"_s)
                    ++count;
            }
            return count;
        };
        for (int page = 1; page <= 7; ++page) {
            // With a logo every page carries two images, and without one only the footer mark.
            QCOMPARE(imagesOn(listA, page), 2);
            QCOMPARE(imagesOn(listB, page), 1);
        }
    }

    // A stored logo that does not decode must not make every report fail: its box stays
    // empty, as without a logo.
    void build_leavesOutLogoThatIsNotAnImage_data()
    {
        QTest::addColumn<QByteArray>("logo");
        QTest::newRow("text") << QByteArray("questo non è un logo");
        QTest::newRow("empty") << QByteArray();
        // The first 40 bytes of a PNG, a file cut short.
        QTest::newRow("truncated png") << pngLogo(QSize(32, 32)).left(40);
    }
    void build_leavesOutLogoThatIsNotAnImage()
    {
        QFETCH(QByteArray, logo);
        const PdfReader report(PdfExportService().build(emptySheet(), logo));
        const PdfReader plain(PdfExportService().build(emptySheet(), std::nullopt));
        QCOMPARE(report.pageCount(), plain.pageCount());
        const QString images = runTool(u"pdfimages"_s, { u"-list"_s, report.path() });
        // The image listing must be identical to the one for a report built without a logo.
        QCOMPARE(images, runTool(u"pdfimages"_s, { u"-list"_s, plain.path() }));
    }
};

QTEST_MAIN(TestPdfReport)
#include "tst_pdf_report.moc"
