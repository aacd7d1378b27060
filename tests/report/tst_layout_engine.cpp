/*
 * Qt Test cases for the PDF layout engine. Each case builds blocks, lays them out at a given width
 * or through a PdfDocument of bare 200 pt pages, then paints the result on a RecordingDevice and
 * checks what was drawn: texts inside their bounds, the order of texts across pages, and page
 * counts. Data-driven cases pair a _data function, which adds named rows, with a test that fetches
 * each row's columns.
 */
#include "recording_device.h"

#include "services/pdf/basic_blocks.h"
#include "services/pdf/flex_blocks.h"
#include "services/pdf/pdf_document.h"
#include "services/pdf/table_block.h"
#include "services/pdf/text_block.h"

#include <QTest>

using namespace velmora;
using namespace velmora::pdf;
using namespace velmora::testing;
using namespace Qt::StringLiterals;

namespace {

BlockPtr words(const QString &s, double size = 7)
{
    // Report-theme text, 7 pt unless a size is given.
    return text(reportTheme(), s, { .size = size });
}

// A 200 × 200 pt page without margins, header or background; the footer shows "i/N".
PageGroup bareGroup(BlockList blocks, bool footer = false)
{
    // The lambda below captures the list by value and returns the same blocks for every page
    // context.
    PageGroup group { .format = { QSizeF(200, 200), {} } };
    if (footer)
        group.footer = [](const PageContext &c) {
            return words(u"%1/%2"_s.arg(c.pageNumber).arg(c.pagesCount));
        };
    group.content = [blocks](const PageContext &) {
        return blocks;
    };
    return group;
}

std::vector<std::unique_ptr<RecordingDevice>> paintAll(const PdfDocument &document)
{
    std::vector<std::unique_ptr<RecordingDevice>> pages;
    for (int i = 0; i < document.pageCount(); ++i)
        pages.push_back(paintPage(document, i));
    return pages;
}

// Concatenates the recorded texts in painting order with no separator.
QString allText(const RecordingDevice &device)
{
    QString out;
    for (const auto &t : device.texts)
        out += t.text;
    return out;
}

} // namespace

class TestLayoutEngine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void paragraphs_splitAtEveryLineBreak_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("none") << u"uno"_s << QStringList { u"uno"_s };
        // An empty string gives one empty paragraph, not none.
        QTest::newRow("empty") << QString() << QStringList { QString() };
        QTest::newRow("lf crlf cr") << u"a\nb\r\nc\rd"_s << QStringList { u"a"_s, u"b"_s, u"c"_s, u"d"_s };
        QTest::newRow("unicode separators") << u"a\u2028b\u2029c"_s << QStringList { u"a"_s, u"b"_s, u"c"_s };
        // Two breaks give three paragraphs, and the empty ones at the end are kept.
        QTest::newRow("blank lines kept") << u"a\n\n"_s << QStringList { u"a"_s, QString(), QString() };
    }
    void paragraphs_splitAtEveryLineBreak()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(TextBlock::paragraphs(text), expected);
    }

    void text_staysInsideItsWidth_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");
        QTest::newRow("sentence") << u"Posizionamento piedi e orientamento rispetto alla linea di tiro"_s << 60.0;
        // A single 300-character word that no 80 pt line can hold, so it must be broken inside the
        // word.
        QTest::newRow("word wider than line") << QString(300, u'x') << 80.0;
        QTest::newRow("very narrow") << u"Allineamento"_s << 3.0;
        QTest::newRow("emoji")
            << u"🏹🎯🏹🎯🏹🎯🏹🎯🏹🎯🏹🎯 ok 👍🏽👍🏽👍🏽👍🏽"_s << 30.0;
        QTest::newRow("right to left") << u"مرحبا بالعالم שלום עולם مرحبا بالعالم"_s << 40.0;
        QTest::newRow("combining marks") << u"e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301"_s << 10.0;
    }
    void text_staysInsideItsWidth()
    {
        QFETCH(QString, text);
        QFETCH(double, width);
        const BlockPtr block = words(text);
        const FragmentPtr laid = block->layout(width);
        const auto device = paintFragment(laid);
        QVERIFY(!device->texts.empty());
        for (const auto &t : device->texts) {
            QVERIFY2(t.rect.left() >= -0.01, qPrintable(t.text));
            // A glyph that alone is wider than a very narrow line may stand out; nothing else does.
            QVERIFY2(
                t.rect.right() <= std::max(width, 8.0) + 0.01, qPrintable(u"%1 > %2"_s.arg(t.rect.right()).arg(width)));
            QVERIFY(t.rect.bottom() <= laid->height() + 0.01);
        }
        QString drawn = allText(*device);
        // Spaces are removed on both sides because wrapping may drop them at line ends. Sizes
        // count UTF-16 units, so each emoji counts as its code units.
        drawn.remove(u' ');
        QString expected = text;
        expected.remove(u' ');
        QCOMPARE(drawn.size(), expected.size()); // every character drawn, none twice
    }

    void text_emptyTakesNoRoom()
    {
        // N line breaks give N + 1 lines of equal height, as paragraphs() splits them: one break
        // gives 2 lines and 200 breaks give 201.
        QCOMPARE(words(QString())->layout(100)->height(), 0.0);
        const double line = words(u"a"_s)->layout(100)->height();
        // One line of 7 pt text is taller than the font size.
        QVERIFY(line > 7);
        QCOMPARE(words(u"\n"_s)->layout(100)->height(), 2 * line);
        QCOMPARE(words(QString(200, u'\n'))->layout(100)->height(), 201 * line);
    }

    void text_naturalWidthLaysOutOnOneLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("size");
        QTest::newRow("section title") << u"1. ANAGRAFICA ATLETA"_s << 11.0;
        QTest::newRow("heading") << u"Configurazione attrezzatura di riferimento"_s << 10.0;
        QTest::newRow("small") << u"VAL. 1-5"_s << 7.0;
    }
    void text_naturalWidthLaysOutOnOneLine()
    {
        QFETCH(QString, text);
        QFETCH(double, size);
        const BlockPtr block = pdf::text(reportTheme(), text, { .size = size, .bold = true });
        // Laying out at the block's own natural width must not wrap, so exactly one text item is
        // drawn.
        const FragmentPtr laid = block->layout(block->naturalWidth(unbounded));
        QCOMPARE(paintFragment(laid)->texts.size(), size_t(1));
    }

    void text_maxLinesElidesTheRest()
    {
        // A hundred repetitions are far more than two lines at 100 pt, so the second line must end
        // in an ellipsis and stay inside the width.
        const BlockPtr block
            = text(reportTheme(), QString(u"nota lunga "_s).repeated(100), { .size = 7, .maxLines = 2 });
        const auto device = paintFragment(block->layout(100));
        QCOMPARE(device->texts.size(), size_t(2));
        QVERIFY(device->texts.back().text.endsWith(u"…"_s));
        QVERIFY(device->texts.back().rect.right() <= 100.01);
    }

    void columnWidths_areProportionalWithinMinimumsAndCap_data()
    {
        QTest::addColumn<QList<double>>("naturals");
        QTest::addColumn<QList<double>>("minimums");
        QTest::addColumn<QList<double>>("expected");
        // The total width is 400. Here naturals 50 and 150 sum to 200, and scaling by 2 gives 100
        // and 300.
        QTest::newRow("proportional") << QList<double> { 50, 150 } << QList<double> { 10, 10 }
                                      << QList<double> { 100, 300 };
        // The expected values match the 5000 pt column being held to half the table (200) while
        // the others keep their naturals, 100 + 200 + 100 = 400.
        QTest::newRow("long cell counts for half the table")
            << QList<double> { 100, 5000, 100 } << QList<double> { 10, 10, 10 } << QList<double> { 100, 200, 100 };
        QTest::newRow("two long cells share")
            << QList<double> { 4000, 900 } << QList<double> { 10, 10 } << QList<double> { 200, 200 };
        QTest::newRow("long cell takes the room the others leave")
            << QList<double> { 150, 5000, 100 } << QList<double> { 10, 10, 10 } << QList<double> { 150, 150, 100 };
        // Consistent with the long column being capped at the equal share 400 / 4 = 100, giving
        // 100, 100, 100, 200 = 500, then everything scaled by 0.8 to 80, 80, 80, 160.
        QTest::newRow("long cell keeps an equal share") << QList<double> { 100, 5000, 100,
            200 } << QList<double> { 10, 10, 10, 10 } << QList<double> { 80, 80, 80, 160 };
        QTest::newRow("scaled up") << QList<double> { 50, 50 } << QList<double> { 10, 10 }
                                   << QList<double> { 200, 200 };
        QTest::newRow("minimum kept") << QList<double> { 10, 3990 } << QList<double> { 40, 10 }
                                      << QList<double> { 40, 360 };
        // A minimum of 4000 cannot fit in 400, so it is held to a fair share of 200 and the other
        // column gets the remaining 200.
        QTest::newRow("minimum capped at a fair share")
            << QList<double> { 10, 3990 } << QList<double> { 4000, 10 } << QList<double> { 200, 200 };
        QTest::newRow("all empty") << QList<double> { 0, 0 } << QList<double> { 0, 0 } << QList<double> { 200, 200 };
    }
    void columnWidths_areProportionalWithinMinimumsAndCap()
    {
        QFETCH(QList<double>, naturals);
        QFETCH(QList<double>, minimums);
        QFETCH(QList<double>, expected);
        const auto widths
            = TableBlock::columnWidths({ naturals.begin(), naturals.end() }, { minimums.begin(), minimums.end() }, 400);
        QCOMPARE(QList<double>(widths.begin(), widths.end()), expected);
    }

    void table_splitsBetweenRowsUnderRepeatedHeader()
    {
        std::vector<TableBlock::Row> rows;
        // Forty rows of 7 pt text cannot fit on 200 pt pages, so the table must split at least
        // twice.
        for (int i = 1; i <= 40; ++i)
            rows.push_back({ words(u"riga %1"_s.arg(i)), words(u"valore"_s) });
        const BlockPtr table = std::make_shared<TableBlock>(TableBlock::Row { words(u"TITOLO"_s), words(u"VALORE"_s) },
            rows, TableStyle { .cellPadding = 4, .repeatHeader = true });
        PdfDocument document;
        document.addPageGroup(bareGroup({ table }));
        QVERIFY(document.pageCount() >= 3);
        int next = 1;
        for (const auto &page : paintAll(document)) {
            // The repeated header is the first text on every page.
            QCOMPARE(page->texts.front().text, u"TITOLO"_s);
            for (const auto &t : page->texts) {
                QVERIFY(t.rect.bottom() <= 200);
                if (t.text.startsWith(u"riga "_s))
                    QCOMPARE(t.text, u"riga %1"_s.arg(next++)); // in order, none lost, none twice
            }
        }
        // Ending at 41 means all 40 rows appeared once each, in order.
        QCOMPARE(next, 41);
    }

    void table_rowTallerThanPageIsSplit()
    {
        QStringList numbered;
        // Four hundred words in one cell make a row taller than a page, so the split must fall
        // inside that row.
        for (int i = 0; i < 400; ++i)
            numbered.append(u"w%1"_s.arg(i));
        const BlockPtr table = std::make_shared<TableBlock>(TableBlock::Row { words(u"NOTE"_s) },
            std::vector<TableBlock::Row> { { words(numbered.join(u' ')) } },
            TableStyle { .cellPadding = 4, .repeatHeader = true });
        PdfDocument document;
        document.addPageGroup(bareGroup({ words(u"sopra"_s), table, words(u"sotto"_s) }));
        QVERIFY(document.pageCount() >= 3);
        QString seen;
        for (const auto &page : paintAll(document)) {
            for (const auto &t : page->texts) {
                QVERIFY2(t.rect.bottom() <= 200.01, qPrintable(t.text));
                // Header and surrounding texts are left out, and the cell's lines are rejoined
                // with single spaces, so any lost or repeated word at a split changes the string.
                if (t.text != u"NOTE"_s && t.text != u"sopra"_s && t.text != u"sotto"_s)
                    seen += t.text.trimmed() + u' ';
            }
        }
        QCOMPARE(seen.trimmed(), numbered.join(u' '));
    }

    void pageBreak_startsNewPageOnlyAfterContent()
    {
        PdfDocument document;
        // The break before any content and the second of two adjacent breaks add no page, so only
        // two pages result.
        document.addPageGroup(bareGroup({ pageBreak(), words(u"uno"_s), pageBreak(), pageBreak(), words(u"due"_s) }));
        QCOMPARE(document.pageCount(), 2);
        const auto pages = paintAll(document);
        QCOMPARE(pages[0]->texts.front().text, u"uno"_s);
        QCOMPARE(pages[1]->texts.front().text, u"due"_s);
        // The page has no margins, so text that starts a page sits at its very top.
        QCOMPARE(pages[1]->texts.front().rect.top() < 1, true);
    }

    void column_splitsBetweenItsBlocks()
    {
        BlockList lines;
        for (int i = 0; i < 30; ++i)
            lines.push_back(words(u"blocco %1"_s.arg(i), 10));
        PdfDocument document;
        // Thirty 10 pt blocks overflow one page, and every text is checked against a running index
        // across pages.
        document.addPageGroup(bareGroup({ column(lines, true, true) }));
        QVERIFY(document.pageCount() >= 2);
        int total = 0;
        for (const auto &page : paintAll(document)) {
            for (const auto &t : page->texts) {
                QVERIFY(t.rect.bottom() <= 200.01);
                QCOMPARE(t.text, u"blocco %1"_s.arg(total++));
            }
        }
        QCOMPARE(total, 30);
    }

    void column_doesNotLeaveItsFirstBlockAlone()
    {
        // A label at the foot of a page whose value cannot start there goes on with its value.
        PdfDocument document;
        // The 170 pt box leaves 30 pt, which fits the label but not the 40 pt box after it, so the
        // label moves with its value and page 0 has no text.
        document.addPageGroup(
            bareGroup({ box({ .height = 170 }), column({ words(u"etichetta"_s), box({ .height = 40 }) }, true) }));
        QCOMPARE(document.pageCount(), 2);
        const auto pages = paintAll(document);
        QVERIFY(pages[0]->texts.empty());
        QCOMPARE(pages[1]->texts.front().text, u"etichetta"_s);
    }

    void keepTogether_movesWholeToNextPage()
    {
        PdfDocument document;
        // The 150 pt box leaves 50 pt, which is too little for the title plus the 60 pt box, so
        // the whole block moves to page 2.
        document.addPageGroup(bareGroup({ box({ .height = 150 }),
            std::make_shared<KeepTogetherBlock>(column({ words(u"titolo"_s), box({ .height = 60 }) })) }));
        QCOMPARE(document.pageCount(), 2);
        QCOMPARE(paintAll(document)[1]->texts.front().text, u"titolo"_s);
    }

    void oversizedFixedBlock_isCutAndFlowGoesOn()
    {
        // A 500 pt block is taller than any 200 pt page. The next block starting page 2 shows the
        // flow went on after a single page.
        const BlockPtr tall = std::make_shared<CustomBlock>(
            QSizeF(50, 500), [](const Canvas &c, const QRectF &r) { c.fillRect(r, Qt::red); });
        PdfDocument document;
        document.addPageGroup(bareGroup({ tall, words(u"dopo"_s) }));
        QCOMPARE(document.pageCount(), 2);
        QCOMPARE(paintAll(document)[1]->texts.front().text, u"dopo"_s);
        // Painted on the PDF writer the block is clipped to the page body.
        QVERIFY(document.toPdf().startsWith("%PDF-"));
    }

    void footer_knowsFinalPageCount()
    {
        BlockList blocks;
        // Two 150 pt boxes cannot share a 200 pt page, so each box takes one page: one page for
        // the first group and two for the second.
        for (int i = 0; i < 3; ++i)
            blocks.push_back(box({ .height = 150 }));
        PdfDocument document;
        document.addPageGroup(bareGroup({ blocks[0] }, true));
        document.addPageGroup(bareGroup({ blocks[1], blocks[2] }, true));
        QCOMPARE(document.pageCount(), 3);
        const auto pages = paintAll(document);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(pages[size_t(i)]->texts.back().text, u"%1/3"_s.arg(i + 1));
    }
};

QTEST_MAIN(TestLayoutEngine)
#include "tst_layout_engine.moc"
