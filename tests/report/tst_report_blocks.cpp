/*
 * Checks the PDF report's building blocks and the full report layout by painting them onto a
 * RecordingDevice and inspecting the strokes, texts, paths and images it records. The helpers lay
 * out a single block, count rule-coloured border edges, and scan every page of a built document
 * for text that leaves the text area or straddles a vertical border. The tests cover table framing
 * with odd or empty content, section bar sizing, text boxes, where the page template puts its
 * header, footer, watermark and mark, logo orientation taken from image metadata, and hostile text
 * that must stay inside its cells and still yield a readable PDF.
 */
#include "pdf_reader.h"
#include "recording_device.h"
#include "support/sheet_fixture.h"
#include "support/test_images.h"

#include "data/assessment_definitions.h"
#include "services/pdf/pdf_document_theme.h"
#include "services/pdf/pdf_export_service.h"
#include "services/pdf/report_blocks.h"
#include "services/pdf/report_palette.h"

#include <QTest>

using namespace velmora;
using namespace velmora::pdf;
using namespace velmora::testing;
using namespace Qt::StringLiterals;

namespace {

// Upper bound on the width offered to a block painted alone; blocks that ask for less, such as a
// section bar, are laid out at their own smaller width.
constexpr double pageTextWidth = 519.275590551181;

// Lays the block out at the width it asks for within pageTextWidth and paints that fragment; the
// caller owns the returned recording.
std::unique_ptr<RecordingDevice> paintBlock(const BlockPtr &block)
{
    return paintFragment(block->layout(block->naturalWidth(pageTextWidth)));
}

// Horizontal and vertical border lines in rule colour, frames included.
std::pair<int, int> borderLines(const RecordingDevice &device)
{
    // Each stroked polygon is split into consecutive edges, so a closed frame contributes its two
    // horizontal and two vertical sides separately, as the counts in the tests below assume.
    int horizontal = 0;
    int vertical = 0;
    for (const auto &polygon : device.strokes(palette::rule)) {
        for (qsizetype i = 0; i + 1 < polygon.size(); ++i) {
            const QLineF edge(polygon[i], polygon[i + 1]);
            // Zero-length edges from repeated points and any diagonal edge count as neither
            // direction.
            if (qFuzzyIsNull(edge.dy()) && edge.dx() != 0)
                ++horizontal;
            else if (qFuzzyIsNull(edge.dx()) && edge.dy() != 0)
                ++vertical;
        }
    }
    return { horizontal, vertical };
}

// Texts that cross a vertical table border or leave the text area, on every page of the report.
QStringList overflowingTexts(const PdfDocument &document)
{
    QStringList found;
    // Bounds come from the theme's page format, so the check follows any change to margins.
    const QRectF area = PdfDocumentTheme::pageFormat().textArea();
    for (int i = 0; i < document.pageCount(); ++i) {
        const auto painted = paintPage(document, i);
        const RecordingDevice &page = *painted;
        std::vector<QLineF> borders;
        for (const auto &polygon : page.strokes(palette::rule)) {
            for (qsizetype k = 0; k + 1 < polygon.size(); ++k) {
                // Only vertical rule segments are kept; text is checked for crossing column
                // borders, not row lines.
                if (qFuzzyIsNull(polygon[k].x() - polygon[k + 1].x()))
                    borders.emplace_back(polygon[k], polygon[k + 1]);
            }
        }
        for (const auto &t : page.texts) {
            if (t.opacity < 1)
                continue; // the watermark stands in the margin by design
            const QRectF r = t.rect;
            // A line's trailing blank may hang a little past its line, into the cell padding.
            if (r.left() < area.left() - 0.01 || r.right() > area.right() + 3 || r.bottom() > area.bottom() + 0.01)
                found.append(u"page %1 outside: %2"_s.arg(i + 1).arg(t.text.left(30)));
            for (const auto &b : borders) {
                const double top = std::min(b.y1(), b.y2());
                const double bottom = std::max(b.y1(), b.y2());
                // A text crosses only when its rect reaches more than 0.3 past the border on both
                // sides and overlaps the segment vertically; with a border at x 100 spanning y 50
                // to 80, a rect from x 99.8 to 140 does not count. Whitespace-only runs are
                // ignored.
                if (r.left() < b.x1() - 0.3 && r.right() > b.x1() + 0.3 && r.top() < bottom && r.bottom() > top
                    && !t.text.trimmed().isEmpty())
                    found.append(u"page %1 crosses a border: %2"_s.arg(i + 1).arg(t.text.left(30)));
            }
        }
    }
    return found;
}

} // namespace

class TestReportBlocks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void twoColumns_oddPairsKeepFramedEmptyCell()
    {
        // Three pairs make two rows, the last pair alone with an empty partner cell beside it that
        // must still be framed.
        const auto device = paintBlock(twoColumns(
            reportTheme(), { { u"Data"_s, u"1"_s }, { u"Firma tecnico"_s, u"2"_s }, { u"Firma atleta"_s, u"3"_s } }));
        // Two rows: a line between them and the frame; one line between the columns, drawn down both rows.
        const auto [horizontal, vertical] = borderLines(*device);
        QCOMPARE(horizontal, 3);
        QCOMPARE(vertical, 3);
        // The unpaired label is painted exactly once, neither dropped nor repeated.
        QCOMPARE(device->textsEqualTo(u"Firma atleta"_s).size(), size_t(1));
    }

    void genericTable_emptyRowsStayFramed()
    {
        // Four rows of empty strings under a two-column header.
        const auto device = paintBlock(
            genericTable(reportTheme(), { u"A"_s, u"B"_s }, QList<QStringList>(4, { QString(), QString() })));
        const auto [horizontal, vertical] = borderLines(*device);
        QCOMPARE(horizontal, 6); // frame top and bottom, under the header, between four rows
        // Frame left and right plus the one column divider.
        QCOMPARE(vertical, 3);
        for (const auto &t : device->texts)
            QCOMPARE(t.colour, palette::white); // only the titles are drawn
    }

    void sectionBar_fitsItsTextUnlessStretched()
    {
        const BlockPtr bar = sectionBar(reportTheme(), u"1. ANAGRAFICA ATLETA"_s);
        const double natural = bar->naturalWidth(pageTextWidth);
        // Measured with unbounded width so the title is taken on one line.
        const double textWidth = pdf::text(reportTheme(), u"1. ANAGRAFICA ATLETA"_s, { .size = 11, .bold = true })
                                     ->naturalWidth(unbounded);
        // The bar asks for its bold 11-point title's width plus 14 of padding; a title 200 wide
        // gives 214.
        QCOMPARE(natural, textWidth + 14);
        const auto device = paintBlock(bar);
        QCOMPARE(device->texts.size(), size_t(1)); // never wraps at its own width
        QCOMPARE(device->texts.front().colour, palette::white);
        // The first path painted is the bar's navy background behind the white title.
        QCOMPARE(device->paths.front().brush, palette::navy);
    }

    void textBox_keepsLineBreaksAndEmptyValue()
    {
        const auto filled = paintBlock(textBox(reportTheme(), u"Note"_s, u"prima\nseconda\n\nquarta"_s));
        QCOMPARE(filled->texts.size(), size_t(4));
        const auto empty = paintBlock(textBox(reportTheme(), u"Note"_s, QString()));
        // With an empty value only the title is recorded, so no placeholder text appears.
        QCOMPARE(empty->texts.size(), size_t(1));
        QCOMPARE(empty->texts.front().colour, palette::navy);
        QCOMPARE(empty->texts.front().bold, true);
    }

    void template_headerFooterAndWatermark()
    {
        AthleteSheet sheet = emptySheet();
        // The season field feeds the header text checked below.
        testing::putField(sheet, keys::stagione, u"2025"_s);
        const PdfDocument document = PdfExportService().buildDocument(sheet, std::nullopt);
        const auto painted = paintPage(document, 0);
        const RecordingDevice &page = *painted;
        const auto season = page.textsEqualTo(u"Stagione: 2025"_s);
        QCOMPARE(season.size(), size_t(1));
        // The right edge must fall within 0.5 of 38 in from the page width used here.
        QVERIFY(std::abs(season.front().rect.right() - (595.275590551181 - 38)) < 0.5); // right-aligned
        const auto watermark = page.textsEqualTo(u"VELMORA"_s);
        QCOMPARE(watermark.size(), size_t(1));
        // This opacity below 1 is what overflowingTexts relies on to skip the watermark.
        QCOMPARE(watermark.front().opacity, 0.22);
        QCOMPARE(watermark.front().colour, palette::navy);
        // Centred horizontally at 14 in the left margin and vertically on the page height.
        QVERIFY(std::abs(watermark.front().rect.center().x() - 14) < 0.5);
        QVERIFY(std::abs(watermark.front().rect.center().y() - 841.8897637795275 / 2) < 0.5);
        QVERIFY(watermark.front().rect.height() > watermark.front().rect.width()); // reads top to bottom
        // Even an empty sheet yields seven pages.
        const auto number = page.textsEqualTo(u"Pagina 1 / 7"_s);
        QCOMPARE(number.size(), size_t(1));
        QCOMPARE(number.front().colour, palette::grey);
        QCOMPARE(page.images.size(), size_t(1)); // the mark; no logo given
        const QRectF mark = page.images.front().rect;
        // The mark sits on the bottom edge of the page, centred horizontally.
        QVERIFY(std::abs(mark.bottom() - 841.8897637795275) < 0.5);
        QVERIFY(std::abs(mark.center().x() - 595.275590551181 / 2) < 0.5);
    }

    // A logo photographed with a phone carries its turn apart from its pixels: the header
    // shows it upright, as the editor shows the athlete's photo.
    void logo_isDrawnUpright()
    {
        QImage landscape(160, 80, QImage::Format_RGB32);
        landscape.fill(Qt::darkBlue);
        // Pixels stay 160 by 80 landscape; only the JPEG's transformation metadata asks for a
        // 90-degree turn.
        const QByteArray turned = testing::encodedImage(landscape, "jpeg", QImageIOHandler::TransformationRotate90);
        const PdfDocument document = PdfExportService().buildDocument(emptySheet(), turned);
        const auto painted = paintPage(document, 0);
        // The logo and the footer mark.
        QCOMPARE(painted->images.size(), size_t(2));
        const auto logo = std::find_if(painted->images.cbegin(), painted->images.cend(),
            [](const RecordingDevice::Image &image) { return image.rect.top() < 100; });
        QVERIFY(logo != painted->images.cend());
        // The drawn image's own pixel size must already be portrait, so the turn was applied
        // before drawing, not just to its placement.
        QVERIFY2(logo->size.height() > logo->size.width(),
            qPrintable(u"%1 × %2"_s.arg(logo->size.width()).arg(logo->size.height())));
        QVERIFY(logo->rect.height() > logo->rect.width());
    }

    void anyText_laysOutInsideItsCell_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("accents") << u"àèìòù ÀÈÌÒÙ ç ñ ß ø œ – “virgolette” l’atleta"_s;
        // Skin-tone modifiers, flags and joined sequences, repeated so the text must wrap.
        QTest::newRow("emoji") << u"🏹🎯 tiro perfetto 👍🏽 🇮🇹 👨‍👩‍👧"_s.repeated(5);
        QTest::newRow("right to left") << u"مرحبا بالعالم שלום עולם mixed عربي"_s.repeated(5);
        QTest::newRow("long word") << QString(300, u'x');
        // 1430 repeats of a 7-character word give 10010 characters.
        QTest::newRow("ten thousand characters") << QString(u"parola "_s).repeated(1430);
        QTest::newRow("two hundred line breaks") << QString(u"riga\n"_s).repeated(200);
        // Tab, a C0 control, zero-width and directional format characters and a byte order mark,
        // repeated.
        QTest::newRow("controls and zero width") << u"a\tb\u0001c\u200Bd\u200Fe\uFEFF"_s.repeated(20);
    }
    void anyText_laysOutInsideItsCell()
    {
        QFETCH(QString, value);
        AthleteSheet sheet = fullSheet(2);
        // The same value goes into header, footer, free-note and table cells alike.
        for (const auto &key : { keys::nome, keys::notePreliminari, keys::stagione, keys::footerNote, keys::noteFinali,
                 u"plan1Area"_s, u"met2Target"_s, u"mentalCue"_s })
            testing::putField(sheet, key, value);
        // Assessment notes are filled through the sheet's parts rather than as plain fields.
        testing::edit(sheet, [&](AthleteSheet::Init &parts) { parts.assessments[u"sec2_01"_s].notes = value; });
        testing::edit(sheet, [&](AthleteSheet::Init &parts) { parts.assessments[u"sec4_16"_s].notes = value; });
        const PdfDocument document = PdfExportService().buildDocument(sheet, std::nullopt);
        // Long values may add pages, but never fewer than the seven of an empty sheet.
        QVERIFY(document.pageCount() >= 7);
        const QStringList overflow = overflowingTexts(document);
        // At most five offenders are printed to keep the failure message short.
        QVERIFY2(overflow.isEmpty(), qPrintable(overflow.mid(0, 5).join(u'\n')));
        // Serialising and parsing back proves the painted content also makes a valid file with the
        // same page count.
        const PdfReader pdf(document.toPdf());
        QVERIFY(pdf.isValid());
        QCOMPARE(pdf.pageCount(), document.pageCount());
    }
};

QTEST_MAIN(TestReportBlocks)
#include "tst_report_blocks.moc"
