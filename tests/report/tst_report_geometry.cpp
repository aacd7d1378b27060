/*
 * Builds the report of sample sheets and checks the layout measured from it: room left for
 * handwriting on an empty sheet, row heights and column widths to a hundredth of a point, how a
 * very long text wraps, and page counts. Each test makes a sheet with the helpers in the anonymous
 * namespace, lays it out through PdfExportService into painted frames, finds a frame by a text it
 * holds, and compares that frame's rectangles, row heights or column widths with expected numbers.
 * Each data-driven test pairs a `_data` slot that adds the rows with the slot of the same name
 * that fetches them with QFETCH.
 */
#include "page_geometry.h"
#include "pdf_reader.h"
#include "support/sheet_fixture.h"

#include "data/assessment_definitions.h"
#include "services/pdf/pdf_export_service.h"
#include "services/pdf/report_palette.h"

#include <QTest>

#include <algorithm>
#include <cmath>

using namespace velmora;
using namespace velmora::testing;
using namespace Qt::StringLiterals;

namespace {

// Every field filled with a text of ordinary length (a few words), every item with short notes.
AthleteSheet filledSheet()
{
    // The session and hours fields are set on top of what fullSheet(1) fills in. The widths,
    // heights and page counts expected below for the filled sheet are measured on exactly this
    // sheet, so changing these values shifts them.
    AthleteSheet sheet = fullSheet(1);
    testing::putField(sheet, keys::sessioniSett, u"3"_s);
    testing::putField(sheet, keys::oreSett, u"6"_s);
    return sheet;
}

// The fields shown in text boxes, each under its label.
QList<FieldLabel> textBoxFields()
{
    // Each label doubles as the text that frameNamed searches for, so it has to match the printed
    // label exactly.
    QList<FieldLabel> fields {
        { keys::notePreliminari, u"Note preliminari / limitazioni / elementi da tenere sotto osservazione"_s },
        { keys::sec2PuntiForza, u"Sintesi tecnica - punti di forza osservati"_s },
        { keys::sec2Errori, u"Errori ricorrenti / cause probabili / verifica video"_s },
        { keys::sec3Azioni, u"Azioni tecniche prioritarie (massimo 3) / esercizi proposti"_s },
        { keys::noteFinali, u"Note finali del tecnico / feedback atleta"_s },
    };
    // mid(0, 4) takes the first four prompts, or fewer if the list is shorter.
    fields.append(mentalProfilePrompts().mid(0, 4));
    return fields;
}

// About 2,000 characters of observation, as a coach may type after a long session.
QString longObservation()
{
    const QString sentence
        = u"Al clicker la trazione rallenta e il rilascio anticipa; lavorare sulla continuità dorsale, "
          u"sul tempo di mira e sulla routine di respirazione prima di ogni freccia. "_s;
    // The sentence is repeated just enough times to pass 2,000 characters, and the result is cut
    // to exactly 2,000. For example, a 160-character sentence gives 2000 / 160 + 1 = 13 copies,
    // 2,080 characters, trimmed to 2,000.
    return sentence.repeated(2000 / sentence.size() + 1).left(2000);
}

// A one-line observation of ordinary length: it fills most of a line of its column.
QString sentenceObservation()
{
    // This text shares its first 20 characters with longObservation, which lets the wrapping test
    // find the same frame whichever of the two texts it holds.
    return u"Al clicker la trazione rallenta e il rilascio anticipa: lavorare sul dorso."_s;
}

// `text` in field `key`, or in the notes of the item `key`.
AthleteSheet withText(AthleteSheet sheet, const QString &key, const QString &text)
{
    // A key listed among the assessments receives the text as that item's notes; any other key is
    // written as a plain field.
    if (sheet.assessments().contains(key))
        testing::edit(sheet, [&](AthleteSheet::Init &parts) { parts.assessments[key].notes = text; });
    else
        testing::putField(sheet, key, text);
    // The sheet is taken by value, so the caller's copy is untouched and one filledSheet() can
    // seed several variants.
    return sheet;
}

// Turns the names used in the data rows into sheets. Any name not matched here, "filled" included,
// falls back to filledSheet.
AthleteSheet sheetNamed(const QString &name)
{
    if (name == u"empty"_s)
        return emptySheet();
    if (name == u"long observation"_s)
        return withText(filledSheet(), u"sec2_03"_s, longObservation());
    return filledSheet();
}

std::vector<PaintedFrame> framesOf(const AthleteSheet &sheet)
{
    // Passes std::nullopt as the second argument and returns the frames painted by the built
    // document. Each call lays the whole report out again.
    return paintedFrames(PdfExportService().buildDocument(sheet, std::nullopt));
}

} // namespace

// Chooses how emptySheet_leavesRoomToWrite measures room: the blank below each label within its
// row, or the height of every row under the header.
enum class Room { UnderLabels, Rows };
// Registering the enum lets addColumn<Room> and QFETCH carry it through the data rows.
Q_DECLARE_METATYPE(Room)

class TestReportGeometry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A printed empty sheet is a paper form: every empty value keeps room for handwriting.
    void emptySheet_leavesRoomToWrite_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<Room>("room");
        QTest::addColumn<double>("minimum");
        // Minimums are in points. The signature table asks for 36 pt under each label, where the
        // other labelled tables ask for 16.
        QTest::newRow("identity") << u"Nome"_s << Room::UnderLabels << 16.0;
        QTest::newRow("sports profile") << u"Tecnico di riferimento"_s << Room::UnderLabels << 16.0;
        QTest::newRow("equipment") << u"Arco / Riser / Modello"_s << Room::UnderLabels << 16.0;
        QTest::newRow("reset and cue") << u"STRATEGIA DI RESET PREFERITA"_s << Room::UnderLabels << 16.0;
        QTest::newRow("signatures") << u"Data"_s << Room::UnderLabels << 36.0;
        // Tables of the Rows kind are found by their header text and checked row by row, starting
        // from the second row.
        QTest::newRow("priorities") << u"PRIORITÀ"_s << Room::Rows << 24.0;
        QTest::newRow("SMART") << u"OBIETTIVO"_s << Room::Rows << 24.0;
        QTest::newRow("verifications") << u"DATA"_s << Room::Rows << 24.0;
    }
    void emptySheet_leavesRoomToWrite()
    {
        QFETCH(QString, table);
        QFETCH(Room, room);
        QFETCH(double, minimum);
        const auto frames = framesOf(emptySheet());
        const PaintedFrame *frame = frameNamed(frames, table);
        // A null frame means no frame carries that text; the failure message names the table being
        // looked for.
        QVERIFY2(frame, qPrintable(table));
        if (room == Room::Rows) {
            // At least two rows are required, so that a header-only table cannot pass with nothing
            // checked.
            QVERIFY(frame->rowHeights.size() > 1);
            for (size_t row = 1; row < frame->rowHeights.size(); ++row) // under the header row
                QVERIFY2(frame->rowHeights[row] >= minimum - 0.01, qPrintable(QString::number(frame->rowHeights[row])));
            return;
        }
        int labels = 0;
        for (const auto &text : frame->texts) {
            if (text.colour != pdf::palette::navy)
                continue; // a value always composed, such as the training frequency
            ++labels;
            // The blank is the distance from the label's bottom to the bottom of the row that
            // contains the label's vertical centre. For example, a label ending at y = 110 in a
            // row ending at y = 130 leaves 20 pt, which meets a 16 pt minimum but not a 36 pt one.
            const double blank = frame->rowBottom(text.rect.center().y()) - text.rect.bottom();
            QVERIFY2(blank >= minimum - 0.01, qPrintable(u"%1: %2 pt"_s.arg(text.text).arg(blank)));
        }
        // At least two labels must be found, so a colour change that hides every label cannot let
        // the test pass vacuously.
        QVERIFY(labels >= 2);
    }

    // An empty notes box is as tall as one holding four lines.
    void emptySheet_textBoxesKeepFourLines()
    {
        AthleteSheet fourLines = emptySheet();
        for (const auto &field : textBoxFields())
            testing::putField(fourLines, field.key, u"uno\ndue\ntre\nquattro"_s);
        // Both sheets are laid out once, and every box is then looked up in each of them.
        const auto empty = framesOf(emptySheet());
        const auto filled = framesOf(fourLines);
        for (const auto &field : textBoxFields()) {
            const PaintedFrame *box = frameNamed(empty, field.label);
            const PaintedFrame *reference = frameNamed(filled, field.label);
            QVERIFY2(box && reference, qPrintable(field.label));
            // The box must have exactly one column, as a text box does, and not be a table that
            // happens to show the same label.
            QCOMPARE(box->columnWidths.size(), size_t(1));
            // The empty box may be taller than the four-line one but not shorter, beyond 0.01 pt.
            QVERIFY2(box->rect.height() >= reference->rect.height() - 0.01,
                qPrintable(u"%1: %2 < %3"_s.arg(field.label).arg(box->rect.height()).arg(reference->rect.height())));
        }
    }

    // Filled values take the room they need, as before: the room for handwriting is for empty ones.
    void filledSheet_keepsItsRowHeights_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QList<double>>("heights");
        // QList<double>(4, 35.52) means four rows of 35.52 pt each. All the expected heights are
        // exact measurements of filledSheet.
        QTest::newRow("identity") << u"Nome"_s << QList<double>(4, 35.52);
        QTest::newRow("priorities") << u"PRIORITÀ"_s << QList<double>(4, 17.6);
        // The SMART table's header row is shorter than its three content rows.
        QTest::newRow("SMART") << u"OBIETTIVO"_s << QList<double> { 17.6, 27.2, 27.2, 27.2 };
        QTest::newRow("notes") << u"Note finali del tecnico / feedback atleta"_s << QList<double> { 38.52 };
        QTest::newRow("signatures") << u"Data"_s << QList<double> { 35.52, 35.52 };
    }
    void filledSheet_keepsItsRowHeights()
    {
        QFETCH(QString, table);
        QFETCH(QList<double>, heights);
        const auto frames = framesOf(filledSheet());
        const PaintedFrame *frame = frameNamed(frames, table);
        QVERIFY2(frame, qPrintable(table));
        // The row counts must match before heights are compared index by index; otherwise the loop
        // could index past the end.
        QCOMPARE(frame->rowHeights.size(), size_t(heights.size()));
        for (qsizetype i = 0; i < heights.size(); ++i)
            QVERIFY2(std::abs(frame->rowHeights[size_t(i)] - heights[i]) < 0.01,
                qPrintable(u"row %1: %2"_s.arg(i).arg(frame->rowHeights[size_t(i)])));
    }

    // Widths measured with the plain proportional rule: tables whose texts are all of ordinary
    // length keep them to the hundredth of a point.
    void ordinaryTables_keepTheirColumnWidths_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("table");
        // occurrence picks among several frames carrying the same text: "AREA / ELEMENTO" heads
        // three section tables, numbered 0 to 2.
        QTest::addColumn<int>("occurrence");
        QTest::addColumn<QList<double>>("widths");
        const QString area = u"AREA / ELEMENTO"_s;
        // Widths are in points, left to right. Every row's widths add up to about 519.28 pt; for
        // example, 224.586 + 294.689 = 519.275.
        QTest::newRow("empty identity") << u"empty"_s << u"Nome"_s << 0 << QList<double> { 224.586, 294.689 };
        QTest::newRow("empty sports profile")
            << u"empty"_s << u"Tecnico di riferimento"_s << 0 << QList<double> { 258.839, 260.436 };
        QTest::newRow("empty equipment") << u"empty"_s << u"Arco / Riser / Modello"_s << 0
                                         << QList<double> { 223.590, 295.686 };
        // The section rows expect the same widths for the empty and the filled sheet, so these
        // columns must not react to the filled texts.
        QTest::newRow("empty section 2") << u"empty"_s << area << 0
                                         << QList<double> { 286.390, 46.427, 41.868, 144.590 };
        QTest::newRow("empty section 3") << u"empty"_s << area << 1
                                         << QList<double> { 295.537, 44.604, 40.223, 138.911 };
        QTest::newRow("empty section 4") << u"empty"_s << area << 2
                                         << QList<double> { 281.493, 47.404, 42.748, 147.631 };
        QTest::newRow("empty indicators")
            << u"empty"_s << u"INDICATORE"_s << 0 << QList<double> { 251.030, 111.814, 56.963, 99.468 };
        QTest::newRow("empty reset and cue")
            << u"empty"_s << u"STRATEGIA DI RESET PREFERITA"_s << 0 << QList<double> { 259.496, 259.780 };
        QTest::newRow("empty priorities")
            << u"empty"_s << u"PRIORITÀ"_s << 0 << QList<double> { 90.262, 56.997, 204.479, 167.538 };
        QTest::newRow("empty SMART") << u"empty"_s << u"OBIETTIVO"_s << 0
                                     << QList<double> { 129.248, 101.268, 126.294, 85.633, 76.833 };
        QTest::newRow("empty verifications")
            << u"empty"_s << u"DATA"_s << 0 << QList<double> { 41.854, 100.225, 137.224, 118.900, 121.072 };
        QTest::newRow("empty signatures") << u"empty"_s << u"Data"_s << 0 << QList<double> { 249.131, 270.144 };
        QTest::newRow("filled identity") << u"filled"_s << u"Nome"_s << 0 << QList<double> { 254.977, 264.298 };
        QTest::newRow("filled sports profile")
            << u"filled"_s << u"Tecnico di riferimento"_s << 0 << QList<double> { 240.631, 278.645 };
        QTest::newRow("filled equipment")
            << u"filled"_s << u"Arco / Riser / Modello"_s << 0 << QList<double> { 278.647, 240.628 };
        QTest::newRow("filled section 2")
            << u"filled"_s << area << 0 << QList<double> { 286.390, 46.427, 41.868, 144.590 };
        QTest::newRow("filled section 3")
            << u"filled"_s << area << 1 << QList<double> { 295.537, 44.604, 40.223, 138.911 };
        QTest::newRow("filled section 4")
            << u"filled"_s << area << 2 << QList<double> { 281.493, 47.404, 42.748, 147.631 };
        QTest::newRow("filled indicators")
            << u"filled"_s << u"INDICATORE"_s << 0 << QList<double> { 168.145, 109.707, 124.018, 117.406 };
        QTest::newRow("filled reset and cue")
            << u"filled"_s << u"STRATEGIA DI RESET PREFERITA"_s << 0 << QList<double> { 265.766, 253.509 };
        QTest::newRow("filled priorities")
            << u"filled"_s << u"PRIORITÀ"_s << 0 << QList<double> { 55.944, 144.685, 164.767, 153.879 };
        QTest::newRow("filled SMART") << u"filled"_s << u"OBIETTIVO"_s << 0
                                      << QList<double> { 109.716, 103.237, 110.361, 98.423, 97.538 };
        QTest::newRow("filled verifications")
            << u"filled"_s << u"DATA"_s << 0 << QList<double> { 94.655, 97.766, 106.832, 111.838, 108.185 };
        QTest::newRow("filled signatures") << u"filled"_s << u"Data"_s << 0 << QList<double> { 253.249, 266.026 };
    }
    void ordinaryTables_keepTheirColumnWidths()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, table);
        QFETCH(int, occurrence);
        QFETCH(QList<double>, widths);
        const auto frames = framesOf(sheetNamed(sheet));
        // Picks the occurrence-th frame that carries this text.
        const PaintedFrame *frame = frameNamed(frames, table, occurrence);
        QVERIFY2(frame, qPrintable(table));
        // The column count is compared first, so a missing or extra column fails here rather than
        // indexing out of range below.
        QCOMPARE(frame->columnWidths.size(), size_t(widths.size()));
        for (qsizetype i = 0; i < widths.size(); ++i) {
            QVERIFY2(std::abs(frame->columnWidths[size_t(i)] - widths[i]) < 0.01,
                qPrintable(u"column %1: %2, expected %3"_s.arg(i).arg(frame->columnWidths[size_t(i)]).arg(widths[i])));
        }
    }

    // A very long text wraps in its own column; the other columns keep about the width they have
    // when it is one line long.
    void longText_wrapsInItsOwnColumn_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("column"); // where the text stands
        QTest::addColumn<int>("other"); // the column to watch
        QTest::addColumn<QStringList>("whole"); // texts of the other columns that keep one line
        // The section 2 table's header texts and every numbered item label must each stay on one
        // line while the observation wraps.
        QStringList items { u"AREA / ELEMENTO"_s, u"VAL. 1-5"_s, u"PRIOR."_s, u"OSSERVAZIONI / CORREZIONI"_s };
        int position = 0;
        for (const auto &item : fundamentalsDefinitions())
            items.append(numberedLabel(++position, item));
        // The observation of item sec2_03 stands in column 3, and column 0 is the one watched.
        QTest::newRow("section 2 observation") << u"sec2_03"_s << 3 << 0 << items;
        const AthleteSheet sheet = filledSheet();
        // The season goal stands in column 1, and column 0 is watched. The volume label and the
        // sheet's filled volume value must each stay whole.
        QTest::newRow("season goal") << keys::obiettivoStagione << 1 << 0
                                     << QStringList { u"Volume medio - frecce / settimana"_s,
                                            sheet.field(keys::volume) };
        // The label and filled value of prompt 5 must appear whole in the same frame as prompt 4's
        // long text, which stands in column 0, while column 1 is watched.
        const FieldLabel cue = mentalProfilePrompts().at(5);
        QTest::newRow("preferred reset") << mentalProfilePrompts().at(4).key << 0 << 1
                                         << QStringList { cue.label, sheet.field(cue.key) };
    }
    void longText_wrapsInItsOwnColumn()
    {
        QFETCH(QString, key);
        QFETCH(int, column);
        QFETCH(int, other);
        QFETCH(QStringList, whole);
        // The two layouts differ only in the text at `key`: one ordinary line in the first, 2,000
        // characters in the second.
        const auto oneLine = framesOf(withText(filledSheet(), key, sentenceObservation()));
        const auto longText = framesOf(withText(filledSheet(), key, longObservation()));
        // These first 20 characters are common to both texts, so the same lookup finds the frame
        // in each layout.
        const QString start = sentenceObservation().left(20);
        const PaintedFrame *reference = frameHolding(oneLine, start);
        const PaintedFrame *frame = frameHolding(longText, start);
        QVERIFY(reference && frame);
        const double width = frame->columnWidths.at(size_t(other));
        const double expected = reference->columnWidths.at(size_t(other));
        // The watched column may lose up to 3 pt against its one-line width. For example, 120 pt
        // with one line allows down to 117 pt.
        QVERIFY2(width >= expected - 3, qPrintable(u"%1 pt, %2 pt with one line"_s.arg(width).arg(expected)));

        // The long text wraps inside its own column.
        double left = frame->rect.left();
        // The text's column starts at the frame's left edge plus the widths of every column before
        // it. For example, column 3 with preceding widths 286.390, 46.427 and 41.868 starts
        // 374.685 pt right of the edge.
        for (int c = 0; c < column; ++c)
            left += frame->columnWidths[size_t(c)];
        const double right = left + frame->columnWidths.at(size_t(column));
        int lines = 0;
        for (const auto &text : frame->texts) {
            const QString line = text.text.trimmed();
            // Only lines of at least 20 characters that occur inside the long text are counted,
            // which skips the other cells' texts and short fragments.
            if (line.size() < 20 || !longObservation().contains(line))
                continue;
            ++lines;
            // Each wrapped line must start inside the column and end no more than 3 pt past its
            // right edge.
            QVERIFY2(text.rect.left() >= left && text.rect.right() <= right + 3, qPrintable(line));
        }
        // More than five counted lines shows that the text really wrapped and was not cut or
        // widened onto one line.
        QVERIFY(lines > 5);
        // Each listed text of the other columns must appear, trimmed, as a single painted text,
        // that is, unbroken.
        for (const auto &expected : whole)
            QVERIFY2(std::any_of(frame->texts.begin(), frame->texts.end(),
                         [&](const auto &t) { return t.text.trimmed() == expected; }),
                qPrintable(expected));
    }

    void pageCounts_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("pages");
        // Expected page counts: filling the sheet adds two pages to the empty form, and the long
        // observation adds one more.
        QTest::newRow("empty") << u"empty"_s << 7;
        QTest::newRow("filled") << u"filled"_s << 9;
        QTest::newRow("filled, a long observation") << u"long observation"_s << 10;
    }
    void pageCounts()
    {
        QFETCH(QString, sheet);
        QFETCH(int, pages);
        // Builds the finished document and opens it with PdfReader, so the count comes from the
        // produced PDF rather than from the painted frames.
        const PdfReader pdf(PdfExportService().build(sheetNamed(sheet), std::nullopt));
        QVERIFY(pdf.isValid());
        QCOMPARE(pdf.pageCount(), pages);
    }
};

// Generates main(), which runs every private slot of the class. The .moc include supplies the
// Q_OBJECT code for a class declared in a .cpp file.
QTEST_MAIN(TestReportGeometry)
#include "tst_report_geometry.moc"
