#include "page_geometry.h"
#include "pdf_reader.h"
#include "support/sheet_fixture.h"

#include "data/assessment_definitions.h"
#include "services/pdf_export_service.h"

#include <QTest>

using namespace velmora;
using namespace velmora::testing;
using namespace Qt::StringLiterals;

namespace {

// Every field filled with a text of ordinary length (a few words), every item scored with short notes.
AthleteSheet filledSheet()
{
    AthleteSheet sheet = fullSheet(1);
    sheet.fields().insert(keys::sessioniSett, u"3"_s);
    sheet.fields().insert(keys::oreSett, u"6"_s);
    return sheet;
}

AthleteSheet sheetNamed(const QString &name)
{
    return name == u"empty"_s ? emptySheet() : filledSheet();
}

// The `occurrence`-th frame (from 0) named `name`, null when there are fewer.
const PaintedFrame *nthFrameNamed(const std::vector<PaintedFrame> &frames, const QString &name, int occurrence)
{
    for (const auto &frame : frames) {
        if (frame.name() == name && occurrence-- == 0)
            return &frame;
    }
    return nullptr;
}

} // namespace

class TestReportGeometry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The widths the proportional rule gave before long cells were capped; tables of ordinary
    // texts keep them to the hundredth of a point.
    void ordinaryTables_keepTheirColumnWidths_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("occurrence");
        QTest::addColumn<QList<double>>("widths");
        const QString area = u"AREA / ELEMENTO"_s;
        QTest::newRow("empty identity") << u"empty"_s << u"Nome"_s << 0 << QList<double> { 224.586, 294.689 };
        QTest::newRow("empty sports profile")
            << u"empty"_s << u"Tecnico di riferimento"_s << 0 << QList<double> { 258.839, 260.436 };
        QTest::newRow("empty equipment") << u"empty"_s << u"Arco / Riser / Modello"_s << 0
                                         << QList<double> { 223.590, 295.686 };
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
        const auto frames = paintedFrames(PdfExportService().buildDocument(sheetNamed(sheet), std::nullopt));
        const PaintedFrame *frame = nthFrameNamed(frames, table, occurrence);
        QVERIFY2(frame, qPrintable(table));
        QCOMPARE(frame->columnWidths.size(), size_t(widths.size()));
        for (qsizetype i = 0; i < widths.size(); ++i) {
            QVERIFY2(std::abs(frame->columnWidths[size_t(i)] - widths[i]) < 0.01,
                qPrintable(u"column %1: %2, expected %3"_s.arg(i).arg(frame->columnWidths[size_t(i)]).arg(widths[i])));
        }
    }

    void pageCounts_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("pages");
        QTest::newRow("empty") << u"empty"_s << 7;
        QTest::newRow("filled") << u"filled"_s << 9;
    }
    void pageCounts()
    {
        QFETCH(QString, sheet);
        QFETCH(int, pages);
        const PdfReader pdf(PdfExportService().build(sheetNamed(sheet), std::nullopt));
        QVERIFY(pdf.isValid());
        QCOMPARE(pdf.pageCount(), pages);
    }
};

QTEST_MAIN(TestReportGeometry)
#include "tst_report_geometry.moc"
