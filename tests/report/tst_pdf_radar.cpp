/*
 * Checks the radar chart drawn into report PDFs by painting it onto a RecordingDevice and reading
 * back the strokes, paths and texts it recorded. pdfRadar takes a theme, one score per axis and
 * optionally the earlier scores, and its fragment is laid out 190 pt wide. The helpers work out
 * where each corner must fall, so the rings, spokes, score polygon, labels and earlier polygon can
 * be compared point by point. radarLegend is checked for the left-to-right order of its lines and
 * dates.
 */
#include "recording_device.h"

#include "services/pdf/pdf_radar.h"
#include "services/pdf/report_palette.h"

#include <QTest>

#include <cmath>
#include <numbers>

using namespace velmora;
using namespace velmora::pdf;
using namespace velmora::testing;
using namespace Qt::StringLiterals;

namespace {

// In points; it absorbs floating-point rounding between the chart's arithmetic and the arithmetic
// here.
constexpr double tolerance = 0.01;

// Vertex k of n at radius r, y downwards, in the 190 pt square drawn at the origin.
QPointF vertex(int k, int n, double r)
{
    // The angle starts at π/2, straight up, and steps clockwise by 2π/n. y is subtracted because
    // the device's y grows downwards. Example: n = 12, k = 3 gives angle 0, so the point is (95 +
    // r, 95), right of the centre.
    const double angle = std::numbers::pi / 2 - k * 2 * std::numbers::pi / n;
    return { 95 + r * std::cos(angle), 95 - r * std::sin(angle) };
}

bool near(QPointF a, QPointF b)
{
    // Both coordinates must agree within the tolerance; a distance check would accept slightly
    // different points.
    return std::abs(a.x() - b.x()) < tolerance && std::abs(a.y() - b.y()) < tolerance;
}

std::unique_ptr<RecordingDevice> drawRadar(const QList<int> &scores)
{
    // The fragment is laid out at the 190 pt width the vertex helper assumes, with its centre at
    // 95, 95.
    return paintFragment(pdfRadar(reportTheme(), scores)->layout(190));
}

} // namespace

class TestPdfRadar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void geometry_followsTheChartConstants()
    {
        // radius 64.6 and labelRadius 79.6, which puts the labels 15 pt outside the outer ring.
        // Every expected point below is built on them.
        QCOMPARE(radar::radius, 64.60000000000001);
        QCOMPARE(radar::labelRadius, 79.60000000000001);
    }

    void ringsAndSpokes_arePolygonsOnTheAxes_data()
    {
        QTest::addColumn<int>("n");
        QTest::newRow("twelve") << 12;
        QTest::newRow("sixteen") << 16;
    }
    void ringsAndSpokes_arePolygonsOnTheAxes()
    {
        QFETCH(int, n);
        // All scores are 3, so the score polygon sits inside the rings and adds no strokes in the
        // ring or spoke colours.
        const auto device = drawRadar(QList<int>(n, 3));
        const auto rings = device->strokes(radar::ringColour);
        QCOMPARE(int(rings.size()), 5);
        // Ring i is drawn at radius i × radius / 5. Example: ring 2 lies at 2 × 64.6 / 5 = 25.84
        // pt.
        for (int ring = 1; ring <= 5; ++ring) {
            const QPolygonF &polygon = rings[size_t(ring - 1)];
            QCOMPARE(int(polygon.size()), n + 1); // closed: back to the first corner
            for (int k = 0; k < n; ++k)
                QVERIFY2(near(polygon[k], vertex(k, n, ring * radar::radius / 5)),
                    qPrintable(u"ring %1 corner %2"_s.arg(ring).arg(k)));
        }
        const auto spokes = device->strokes(radar::spokeColour);
        QCOMPARE(int(spokes.size()), n);
        for (int k = 0; k < n; ++k) {
            // Each spoke runs from the centre out to the matching corner of the outermost ring.
            QVERIFY(near(spokes[size_t(k)].first(), QPointF(95, 95)));
            QVERIFY(near(spokes[size_t(k)].last(), vertex(k, n, radar::radius)));
        }
        // Axis 0 points up; with twelve axes axis 3 (numbered 4) points right.
        QVERIFY(near(spokes[0].last(), QPointF(95, 95 - radar::radius)));
        if (n == 12)
            QVERIFY(near(spokes[3].last(), QPointF(95 + radar::radius, 95)));
        for (const auto &path : device->paths) {
            QVERIFY(!path.brush.isValid()); // nothing is filled
            // Only the score polygon uses the 1.6 pt pen; the rings and spokes use 0.5 pt.
            QCOMPARE(path.penWidth, path.pen == radar::scoreGreen ? 1.6 : 0.5);
        }
    }

    void scorePolygon_clampsScores_data()
    {
        QTest::addColumn<QList<int>>("scores");
        QTest::addColumn<QList<int>>("drawn");
        QTest::newRow("all zero") << QList<int>(12, 0) << QList<int>(12, 0);
        QTest::newRow("all five") << QList<int>(12, 5) << QList<int>(12, 5);
        QList<int> mixed { 7, -1, 1, 2, 3, 4, 5, 0, 5, 4, 3, 2 };
        // 7 is clamped to 5 and −1 to 0; the scores already within 0 to 5 are drawn as they are.
        QTest::newRow("out of range") << mixed << QList<int> { 5, 0, 1, 2, 3, 4, 5, 0, 5, 4, 3, 2 };
    }
    void scorePolygon_clampsScores()
    {
        QFETCH(QList<int>, scores);
        QFETCH(QList<int>, drawn);
        const auto device = drawRadar(scores);
        const auto polygons = device->strokes(radar::scoreGreen);
        if (drawn == QList<int>(drawn.size(), 0)) {
            // QPainter drops a path of zero size before it reaches a plain paint engine (the PDF
            // engine still gets it and writes "m h S"); nothing may stand away from the centre.
            for (const auto &polygon : polygons)
                QVERIFY(polygon.boundingRect().isEmpty());
            return;
        }
        QCOMPARE(int(polygons.size()), 1);
        const QPolygonF &polygon = polygons.front();
        // One corner per score plus the closing point back at the first corner.
        QCOMPARE(polygon.size(), scores.size() + 1);
        for (int k = 0; k < scores.size(); ++k)
            QVERIFY(near(polygon[k], vertex(k, int(scores.size()), drawn[k] * radar::radius / 5)));
    }

    void labels_standAtTheirPositions_data()
    {
        QTest::addColumn<int>("n");
        QTest::newRow("twelve") << 12;
        QTest::newRow("sixteen") << 16;
    }
    void labels_standAtTheirPositions()
    {
        QFETCH(int, n);
        const auto device = drawRadar(QList<int>(n, 2));
        for (int k = 0; k < n; ++k) {
            // For k + 1 up to 5, the same string is also a ring value, so the texts are filtered
            // by size below.
            const auto texts = device->textsEqualTo(QString::number(k + 1));
            // The axis number is the 7 pt bold text; the ring values 1 to 5 are 6 pt.
            auto axis = std::find_if(texts.begin(), texts.end(), [](const auto &t) { return t.pointSize == 7; });
            QVERIFY(axis != texts.end());
            QVERIFY(axis->bold);
            const QPointF box = axisLabelPosition(k, n);
            // axisLabelPosition gives the top-left corner of a 10 pt box centred on the point at
            // labelRadius, hence the shift of 5 pt on each axis.
            QVERIFY(near(box, vertex(k, n, radar::labelRadius) - QPointF(5, 5)));
            // Centred in the 10 pt box whose top edge is at the position.
            QVERIFY2(std::abs(axis->rect.center().x() - (box.x() + 5)) < 0.2, qPrintable(QString::number(k)));
            QVERIFY(std::abs(axis->rect.top() - box.y()) < 0.2);
        }
        for (int i = 1; i <= 5; ++i) {
            const auto texts = device->textsEqualTo(QString::number(i));
            auto value = std::find_if(texts.begin(), texts.end(), [](const auto &t) { return t.pointSize == 6; });
            QVERIFY(value != texts.end());
            QCOMPARE(value->colour, palette::grey);
            QVERIFY(std::abs(value->rect.left() - 98) < 0.2);
            // Each ring value stands 3 pt right of the vertical axis and 3 pt above its ring's
            // top. Example: i = 1 gives 95 − 12.92 − 3 = 79.08.
            QVERIFY(std::abs(value->rect.top() - (95 - i * radar::radius / 5 - 3)) < 0.2);
        }
    }

    // A compared radar: the earlier scores as a dashed, unfilled, muted polygon painted before
    // (under) the current one; without one earlier score per axis there is none.
    void earlierScores_dashedUnderTheScores_data()
    {
        QTest::addColumn<QList<int>>("scores");
        QTest::addColumn<QList<int>>("earlier");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("twelve") << QList<int> { 4, 4, 3, 5, 2, 1, 3, 3, 4, 5, 2, 3 }
                                << QList<int> { 2, 0, 3, 4, 5, 1, 1, 2, 3, 4, 7, 3 } << true;
        QTest::newRow("sixteen") << QList<int>(16, 3) << QList<int>(16, 2) << true;
        QTest::newRow("none") << QList<int>(12, 3) << QList<int>() << false;
        // Sixteen earlier scores against twelve axes do not match one per axis, so nothing is
        // drawn for them.
        QTest::newRow("other count") << QList<int>(12, 3) << QList<int>(16, 2) << false;
    }
    void earlierScores_dashedUnderTheScores()
    {
        QFETCH(QList<int>, scores);
        QFETCH(QList<int>, earlier);
        QFETCH(bool, drawn);
        const auto device = paintFragment(pdfRadar(reportTheme(), scores, earlier)->layout(190));
        const auto &paths = device->paths;
        const auto isEarlier = [](const RecordingDevice::Path &p) {
            // The earlier polygon is told apart by its pen colour alone.
            return p.pen == radar::earlierGrey;
        };
        const auto found = std::find_if(paths.begin(), paths.end(), isEarlier);
        if (!drawn) {
            QVERIFY(found == paths.end());
            return;
        }
        QCOMPARE(std::count_if(paths.begin(), paths.end(), isEarlier), 1);
        QCOMPARE(found->penStyle, Qt::CustomDashLine);
        QVERIFY(!found->brush.isValid());
        const auto current = std::find_if(
            paths.begin(), paths.end(), [](const RecordingDevice::Path &p) { return p.pen == radar::scoreGreen; });
        // The recorded paths follow the paint order, so standing earlier in the list means painted
        // under the current polygon.
        QVERIFY(found < current);
        const int n = int(scores.size());
        // The recorded path is turned back into polygons, and its first subpath is the earlier
        // polygon.
        const QPolygonF polygon = found->path.toSubpathPolygons().front();
        QCOMPARE(int(polygon.size()), n + 1);
        for (int k = 0; k < n; ++k)
            QVERIFY(near(polygon[k], vertex(k, n, std::clamp(earlier[k], 0, 5) * radar::radius / 5)));
    }

    // The legend reads left to right: the current line and date, then the earlier ones, apart.
    void legend_pairsEachLineWithItsDate()
    {
        // The legend is laid out at the chart's own side, so its last date must end within that
        // width.
        const auto device
            = paintFragment(radarLegend(reportTheme(), u"12/03/2025"_s, u"01/09/2024"_s)->layout(radar::side));
        const auto current = device->textsEqualTo(u"12/03/2025"_s);
        const auto earlier = device->textsEqualTo(u"01/09/2024"_s);
        QCOMPARE(int(current.size()), 1);
        QCOMPARE(int(earlier.size()), 1);
        const auto solid = device->strokes(radar::scoreGreen);
        const auto dashed = device->strokes(radar::earlierGrey);
        QCOMPARE(int(solid.size()), 1);
        QCOMPARE(int(dashed.size()), 1);
        // Each check compares the right edge of one element with the left edge of the next. This
        // proves the left-to-right order and that no two elements overlap.
        QVERIFY(solid.front().boundingRect().right() < current.front().rect.left());
        QVERIFY(current.front().rect.right() < dashed.front().boundingRect().left());
        QVERIFY(dashed.front().boundingRect().right() < earlier.front().rect.left());
        QVERIFY(earlier.front().rect.right() <= radar::side);
    }
};

QTEST_MAIN(TestPdfRadar)
#include "tst_pdf_radar.moc"
