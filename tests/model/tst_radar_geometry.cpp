/*
 * Checks that RadarGeometry puts axis k of n at the angle k·2π/n, clockwise from straight up, and
 * that its points agree with two separate formulas, one for the window and one for the report. It
 * also checks that rings and score polygons give one corner per axis. The helpers and the data
 * rows share a centre of (100,100) and a radius of 50.
 */
#include "models/radar_geometry.h"

#include <QTest>

#include <cmath>
#include <numbers>

using namespace velmora;

namespace {

const QPointF centre(100, 100);
constexpr double radius = 50;

// Coordinates are compared within 1e-9, since cos and sin of multiples of π are not exact:
// cos(π/2) is about 6e-17, not 0.
bool near(QPointF a, QPointF b)
{
    return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9;
}

// The window's way of putting it: the angle from the rightward direction, clockwise on screen.
QPointF windowPoint(int k, int n, double r)
{
    // Axis 0 gets −π/2, which points straight up when y grows downwards. Axis 3 of 12 gets 0 and
    // points right.
    const double angle = k * 2 * std::numbers::pi / n - std::numbers::pi / 2;
    return centre + QPointF(r * std::cos(angle), r * std::sin(angle));
}

// The report's: the angle counter-clockwise on a y-up sheet, turned onto the y-down page.
QPointF reportPoint(int k, int n, double r)
{
    // Axis 0 gets π/2 and the sine is subtracted from y, so it also points up on the page.
    const double angle = std::numbers::pi / 2 - k * 2 * std::numbers::pi / n;
    return { centre.x() + r * std::cos(angle), centre.y() - r * std::sin(angle) };
}

} // namespace

class TestRadarGeometry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void point_runsClockwiseFromStraightUp_data()
    {
        QTest::addColumn<int>("axes");
        QTest::addColumn<int>("axis");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QPointF>("expected");
        // Axis 2 of 16 is 45° clockwise from up, so both offsets are radius/√2 ≈ 35.36.
        const double diagonal = radius / std::numbers::sqrt2;
        QTest::newRow("ratio 0 is the centre") << 12 << 5 << 0.0 << centre;
        QTest::newRow("axis 0 points up") << 12 << 0 << 1.0 << QPointF(100, 50);
        QTest::newRow("of twelve, axis 3 points right") << 12 << 3 << 1.0 << QPointF(150, 100);
        QTest::newRow("of twelve, axis 6 points down") << 12 << 6 << 1.0 << QPointF(100, 150);
        QTest::newRow("of twelve, axis 9 points left") << 12 << 9 << 1.0 << QPointF(50, 100);
        QTest::newRow("of sixteen, axis 2 is up and right")
            << 16 << 2 << 1.0 << QPointF(100 + diagonal, 100 - diagonal);
        // A ratio of 0.6 with radius 50 is 30 above the centre, so y = 100 − 30 = 70.
        QTest::newRow("ring 3 on the upward axis") << 16 << 0 << 0.6 << QPointF(100, 70);
        // Axis 1 of 3 has a window angle of 2π/3 − π/2 = π/6. At radius 25, x gains 25·√3/2 and y
        // gains 25·½ = 12.5.
        QTest::newRow("half way, of three, axis 1")
            << 3 << 1 << 0.5 << QPointF(100 + 25 * std::sqrt(3.0) / 2, 100 + 12.5);
    }
    void point_runsClockwiseFromStraightUp()
    {
        QFETCH(int, axes);
        QFETCH(int, axis);
        QFETCH(double, ratio);
        QFETCH(QPointF, expected);
        const RadarGeometry geometry(centre, radius, axes);
        const QPointF point = geometry.point(axis, ratio);
        QVERIFY2(near(point, expected), qPrintable(QStringLiteral("(%1, %2)").arg(point.x()).arg(point.y())));
        QVERIFY(near(point, windowPoint(axis, axes, ratio * radius)));
        QVERIFY(near(point, reportPoint(axis, axes, ratio * radius)));
        // Going 15 beyond the outer ring must land where a ratio of (50 + 15) / 50 = 1.3 lands on
        // the same axis.
        QVERIFY(near(geometry.beyondOuterRing(axis, 15), geometry.point(axis, (radius + 15) / radius)));
    }

    void polygons_haveOneCornerPerAxis()
    {
        // A 120 by 80 rectangle at (40,60) has its centre at (100,100), and a factor of 0.5 on the
        // smaller side, 80, gives a radius of 40.
        const RadarGeometry geometry = RadarGeometry::centredIn(QRectF(40, 60, 120, 80), 0.5, 4);
        QCOMPARE(geometry.centre(), centre);
        QCOMPARE(geometry.radius(), 40.0); // half the smaller side
        QCOMPARE(geometry.ring(RadarGeometry::rings),
            QList<QPointF>({ QPointF(100, 60), QPointF(140, 100), QPointF(100, 140), QPointF(60, 100) }));
        const QList<QPointF> ring2 = geometry.ring(2);
        QCOMPARE(ring2.size(), 4);
        // Corner 1 points right and lies 16 from the centre, which is 0.4 of the radius of 40.
        QVERIFY(near(ring2[1], QPointF(116, 100)));
        // Scores outside 0..maximum lie on the centre or the outer ring.
        const QList<QPointF> scores = geometry.scorePolygon({ 7, -1, 5, 1 }, 5);
        QCOMPARE(scores.size(), 4);
        QVERIFY(near(scores[0], QPointF(100, 60)));
        QVERIFY(near(scores[1], centre));
        QVERIFY(near(scores[2], QPointF(100, 140)));
        QVERIFY(near(scores[3], QPointF(92, 100)));
    }
};

QTEST_GUILESS_MAIN(TestRadarGeometry)
#include "tst_radar_geometry.moc"
