// The editor's controls on their own: option groups, the sheet date and its picker, the
// photo and the radar.
#include "editor_driver.h"
#include "images/image_reader.h"
#include "screens/editor/date_field.h"
#include "screens/editor/field_controls.h"
#include "screens/editor/photo_tile.h"
#include "services/sheet_session.h"
#include "support/fake_clock.h"
#include "support/fake_platform.h"
#include "support/sheet_fixture.h"
#include "support/test_database.h"
#include "support/test_images.h"
#include "widgets/color_scheme.h"
#include "widgets/radar_chart.h"
#include "widgets/text_fields.h"

#include <QApplication>
#include <QBuffer>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace velmora;
using namespace Qt::StringLiterals;

namespace {

// Two line fields of one sheet, one above the other, in a narrow window of their own.
struct FieldPair {
    // The key also serves as each field's label, since both arguments are the same string.
    FieldPair(SheetSession &session, const QString &firstKey, const QString &secondKey) :
        first(fields::line(session, firstKey, firstKey)), second(fields::line(session, secondKey, secondKey))
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        // The window is narrow on purpose: at 200 wide a long club name overflows its line edit,
        // so where the cursor rests decides which part shows.
        window.resize(200, 140);
    }
    // Shows the window and makes it the active one; false when it never became active.
    bool show()
    {
        window.show();
        // The window is made active before waiting, because focus changes and the focus ring in
        // the tests below take effect only in the active window.
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }

    QWidget window;
    TextField *first;
    TextField *second;
};

// Reads only the image header through QImageReader; the size comes back invalid when the bytes are
// not a format Qt can read.
QSize decodedSize(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    return QImageReader(&buffer).size();
}

// Counts the paint events a widget receives.
class PaintCounter final : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        // Returning false lets each paint event through to the widget; the filter only counts.
        return false;
    }
};

} // namespace

class TestEditorControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each test function gets a fresh test database, and cleanup drops it, so no test sees
    // another's data.
    void init() { m_database = std::make_unique<testing::TestDatabase>(); }
    void cleanup() { m_database.reset(); }

    // A click on an option's label sets it, the next one clears it; the key stays, and the
    // other options of the group are left alone.
    void optionLabel_togglesTheCheck()
    {
        SheetSession session(testing::emptySheet(), m_clock);
        // The second check group holds both hand options and the eye option used below.
        CheckGroupField group(session, checkGroups()[1]);
        group.resize(500, group.heightForWidth(500));
        group.show();
        QCheckBox *right = group.box(u"manoDx"_s);
        QCheckBox *left = group.box(u"manoSx"_s);
        // The point is 4 px inside the right edge, halfway down, which puts the click on the label
        // side of the box rather than on its indicator.
        const QPoint label(right->width() - 4, right->height() / 2);
        // The left-hand option is set first, so the later assertions can show that toggling the
        // right one leaves it untouched.
        QTest::mouseClick(left, Qt::LeftButton, {}, QPoint(left->width() - 4, left->height() / 2));
        QTest::mouseClick(right, Qt::LeftButton, {}, label);
        QCOMPARE(session.sheet().checks().value(u"manoDx"_s), true);
        QCOMPARE(session.sheet().checks().value(u"manoSx"_s), true);
        QTest::mouseClick(right, Qt::LeftButton, {}, label);
        QVERIFY(session.sheet().checks().contains(u"manoDx"_s));
        QCOMPARE(session.sheet().checks().value(u"manoDx"_s), false);
        QVERIFY(!right->isChecked());
        QCOMPARE(session.sheet().checks().value(u"manoSx"_s), true);
        // A change from elsewhere shows.
        session.setCheck(u"occhioSx"_s, true);
        QVERIFY(group.box(u"occhioSx"_s)->isChecked());
    }

    // The focus ring follows the focus: a field left for another is no longer marked.
    void focusMark_followsTheFocus()
    {
        SheetSession session(testing::emptySheet(), m_clock);
        FieldPair pair(session, keys::nome, keys::cognome);
        QVERIFY(pair.show());
        TextField *first = pair.first;
        TextField *second = pair.second;
        const QRgb primary = ColorScheme::current().primary.rgb();
        const auto edgeOf = [](QWidget *field) {
            // Samples x 0 halfway down the frame below the label band: the band fills the top
            // labelBand pixels, so the frame's middle is (labelBand + height) / 2. For a height of
            // 60 and a band of 20 that is y 40, midway between 20 and 60.
            return field->grab().toImage().pixel(0, field->height() / 2 + OutlinedField::labelBand / 2);
        };
        first->lineEdit()->setFocus();
        QCOMPARE(edgeOf(first), primary);
        second->lineEdit()->setFocus();
        QCOMPARE(edgeOf(second), primary);
        // Once focus has moved, the first field's edge must lose the primary colour, so a ring
        // left painted fails here.
        QVERIFY(edgeOf(first) != primary);
    }

    // A long value read from the sheet shows its start; the field being typed in keeps its cursor.
    void lineField_showsOutsideTextFromItsStart()
    {
        SheetSession session(testing::emptySheet(), m_clock);
        FieldPair pair(session, keys::nome, keys::societa);
        QVERIFY(pair.show());
        TextField *club = pair.second;
        // Focus goes to the other field, so the club field is not the one being typed in when its
        // value changes from outside.
        pair.first->lineEdit()->setFocus();
        const QString longName = u"Associazione Sportiva Dilettantistica Compagnia Arcieri del Monte Amiata"_s;
        session.setField(keys::societa, longName);
        QCOMPARE(club->text(), longName);
        // An outside change to an unfocused field puts the cursor at 0, so the start of the long
        // name is what shows.
        QCOMPARE(club->lineEdit()->cursorPosition(), 0);

        club->lineEdit()->setFocus();
        // end(false) moves the cursor to the end without selecting. The next outside change must
        // leave it there, now at the new, longer length.
        club->lineEdit()->end(false);
        session.setField(keys::societa, longName + u" Ovest"_s);
        QCOMPARE(club->lineEdit()->cursorPosition(), club->text().size());
    }

    void sheetDate_showsDayMonthYear_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("date") << u"2024-03-05"_s << u"05/03/2024"_s;
        QTest::newRow("date and time") << u"2024-03-05T10:20:30.000"_s << u"05/03/2024"_s;
        // The date is taken as written: 23:30 with a zone still shows the 5th, whatever the local
        // zone of the machine.
        QTest::newRow("with a zone, as written") << u"2024-03-05T23:30:00Z"_s << u"05/03/2024"_s;
        QTest::newRow("compact") << u"20240305"_s << u"05/03/2024"_s;
        QTest::newRow("long ago") << u"1850-06-01"_s << u"01/06/1850"_s;
        QTest::newRow("free words") << u"primavera scorsa"_s << u"Seleziona data"_s;
        // Text already in the shown day/month/year form is not accepted as a stored date, and the
        // placeholder shows instead.
        QTest::newRow("day and month") << u"05/03/2024"_s << u"Seleziona data"_s;
        // A stored date that names no real day falls back to the placeholder rather than rolling
        // over into March.
        QTest::newRow("no such day") << u"2024-02-30"_s << u"Seleziona data"_s;
        QTest::newRow("empty") << QString() << u"Seleziona data"_s;
    }

    void sheetDate_showsDayMonthYear()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        SheetSession session(testing::emptySheet(), m_clock);
        session.setField(keys::dataScheda, stored);
        DateField field(session, keys::dataScheda, m_clock);
        QCOMPARE(field.text(), shown);
        // A later change through the session must replace whatever the field showed, including the
        // placeholder.
        session.setField(keys::dataScheda, u"2025-12-31"_s);
        QCOMPARE(field.text(), u"31/12/2025"_s);
    }

    // The picker offers 1 January 1900 to 31 December twenty years on, opens on the stored
    // date brought into that range (or today), and stores the day chosen as year-month-day.
    void picker_boundsItsDatesAndStoresTheChoice_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QDate>("opensOn");
        QTest::addColumn<bool>("choose");
        // This is the fake clock's current date, which the test itself asserts first.
        const QDate today(2025, 1, 7);
        QTest::newRow("stored date") << u"2024-03-05T08:00:00.000"_s << QDate(2024, 3, 5) << true;
        QTest::newRow("none: today") << QString() << today << true;
        QTest::newRow("words: today") << u"ieri"_s << today << true;
        // Dates outside the range are clamped: 1850 opens on the first allowed day, and 2099 opens
        // on the last, 31 December 2045, twenty years after 2025.
        QTest::newRow("before 1900") << u"1850-06-01"_s << QDate(1900, 1, 1) << true;
        QTest::newRow("too far ahead") << u"2099-01-01"_s << QDate(2045, 12, 31) << true;
        // The dialog is rejected, so the stored text must stay exactly as it was.
        QTest::newRow("dismissed") << u"2024-03-05"_s << QDate(2024, 3, 5) << false;
    }

    void picker_boundsItsDatesAndStoresTheChoice()
    {
        QFETCH(QString, stored);
        QFETCH(QDate, opensOn);
        QFETCH(bool, choose);
        QCOMPARE(m_clock.now().date(), QDate(2025, 1, 7));
        SheetSession session(testing::emptySheet(), m_clock);
        session.setField(keys::dataScheda, stored);
        DateField field(session, keys::dataScheda, m_clock);
        field.show();
        QDate first, last, start;
        // The click below opens a modal dialog that runs its own event loop. This zero-delay timer
        // fires inside that loop, and reads and drives the dialog before the click returns.
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<DatePickerDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            first = dialog->calendar().minimumDate();
            last = dialog->calendar().maximumDate();
            start = dialog->calendar().selectedDate();
            // 29 February 2024 is a leap day, so a choice of it also checks that the stored and
            // shown forms keep a day that exists only in leap years.
            dialog->calendar().setSelectedDate(QDate(2024, 2, 29));
            if (choose)
                dialog->findChild<QPushButton *>(u"date-picker-choose"_s)->click();
            else
                dialog->reject();
        });
        // The shown text is captured before the click, so the dismissed case can show that nothing
        // changed.
        const QString shownBefore = field.text();
        QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(10, field.height() / 2));
        QCOMPARE(first, QDate(1900, 1, 1));
        QCOMPARE(last, QDate(2045, 12, 31));
        QCOMPARE(start, opensOn);
        // A chosen day is stored as year-month-day with no time. A dismissed picker leaves the
        // stored string untouched, time part included.
        QCOMPARE(session.sheet().field(keys::dataScheda), choose ? u"2024-02-29"_s : stored);
        QCOMPARE(field.text(), choose ? u"29/02/2024"_s : shownBefore);
        if (!choose)
            QCOMPARE(shownBefore, u"05/03/2024"_s);
    }

    void photo_isKeptAsChosenUpToItsLimit_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QSize>("storedSize");
        QTest::addColumn<QString>("message");
        QTest::newRow("ordinary") << testing::encodedImage(testing::filledImage({ 640, 480 }, Qt::darkCyan), "png")
                                  << true << QSize(640, 480) << QString();
        // Wider than 2048, the image is scaled down keeping its shape: 40 × 2048 / 5000 = 16.38,
        // so it is stored as 2048 × 16.
        QTest::newRow("too wide") << testing::encodedImage(testing::filledImage({ 5000, 40 }, Qt::darkCyan), "png")
                                  << false << QSize(2048, 16) << u"è stata ridotta a 2048 × 16 pixel"_s;
        // Over 4 MB as an uncompressed bitmap, small in pixels: only compressed.
        QTest::newRow("too heavy") << testing::encodedImage(testing::filledImage({ 1300, 1100 }, Qt::darkCyan), "bmp")
                                   << false << QSize(1300, 1100) << u"ne è stata salvata una copia compressa"_s;
        // The bytes open with a PDF header and decode as no image, so nothing is stored and a
        // message is expected.
        QTest::newRow("not a picture") << QByteArray("%PDF-1.4 nessuna immagine") << false << QSize()
                                       << u"non è un’immagine leggibile"_s;
    }

    void photo_isKeptAsChosenUpToItsLimit()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, kept);
        QFETCH(QSize, storedSize);
        QFETCH(QString, message);
        testing::FakePlatform platform;
        // The fake platform hands this file to the tile when the tile asks for a file to open.
        platform.fileToOpen = OpenedFile { u"atleta.img"_s, file };
        SheetSession session(testing::emptySheet(), m_clock);
        PhotoTile tile(session, platform);
        QSignalSpy messages(&tile, &PhotoTile::message);
        tile.pickPhoto();
        // Picking finishes asynchronously, so the test waits until the tile reports it is no
        // longer busy before reading the sheet.
        QTRY_VERIFY(!tile.isBusy());
        const std::optional<QByteArray> &stored = session.sheet().photoBytes();
        // Three outcomes: the bytes are kept exactly; a re-encoded copy is kept that differs from
        // the file and fits maxStoredBytes; or, when the size is invalid, nothing is stored.
        if (kept)
            QCOMPARE(stored, std::optional(file));
        else if (storedSize.isValid())
            QVERIFY(stored && *stored != file && stored->size() <= photos::maxStoredBytes);
        else
            QVERIFY(!stored);
        // The decoded size checks the dimensions of what was kept. For the unreadable file both
        // sides are an invalid QSize.
        QCOMPARE(stored ? decodedSize(*stored) : QSize(), storedSize);
        QCOMPARE(tile.showsPhoto(), stored.has_value());
        // One message for each reduced or rejected file, and none at all for an ordinary one.
        QCOMPARE(messages.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QVERIFY2(
                messages.first().first().toString().contains(message), qPrintable(messages.first().first().toString()));
    }

    // A phone photo carries its orientation apart from its pixels: it shows upright.
    void photo_showsUpright()
    {
        QImage landscape = testing::filledImage({ 80, 40 }, Qt::blue);
        // The left half of the 80 × 40 picture is red and the right half blue, so after a quarter
        // turn the colours tell up from down.
        QPainter(&landscape).fillRect(0, 0, 40, 40, Qt::red);
        // The quarter turn is written as an orientation tag in the JPEG, and the pixels themselves
        // stay landscape.
        const QByteArray jpeg = testing::encodedImage(landscape, "jpeg", QImageIOHandler::TransformationRotate90);
        const QImage shown = images::coverSquare(jpeg, 100);
        QCOMPARE(shown.size(), QSize(100, 100));
        // Turned a quarter clockwise, the red left half is on top.
        QVERIFY(QColor(shown.pixel(50, 10)).red() > 200);
        // Blue at the bottom as well as red at the top rules out a turn the wrong way.
        QVERIFY(QColor(shown.pixel(50, 90)).blue() > 200);
    }

    void radar_drawsScoresOnTheirSpokes()
    {
        // There are twelve spokes, each scored 5 on a scale whose maximum is 5, so each sits on
        // the outer ring unless changed below.
        QList<int> values(12, 5);
        values[3] = 0; // the spoke that points right
        values[6] = 9; // drawn as 5
        QImage image(360, 360, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        const ColorScheme scheme = ColorScheme::fromSeed(ColorScheme::seed(), false);
        paintRadar(painter, QRectF(0, 0, 360, 360), values, 5, scheme);
        painter.end();
        // The tolerance is a summed channel difference under 12, so anti-aliased edges that nearly
        // match the tertiary colour still count.
        const auto isTertiary = [&](QPoint at) {
            const QColor pixel(image.pixel(at));
            return std::abs(pixel.red() - scheme.tertiary.red()) + std::abs(pixel.green() - scheme.tertiary.green())
                + std::abs(pixel.blue() - scheme.tertiary.blue())
                < 12;
        };
        // R = 0.36 × 360 = 129.6 around (180, 180).
        QVERIFY(isTertiary({ 180, 51 })); // spoke 1, straight up, on the outer ring
        // 180 + 129.6 = 309.6, so y 309 lies on the lower spoke; the score of 9 is clamped to the
        // ring of 5.
        QVERIFY(isTertiary({ 180, 309 })); // spoke 7, straight down, drawn as 5
        // With twelve spokes, spoke 4 points right; 180 + 129.6 puts its outer end near x 308,
        // which must stay unpainted for a score of 0.
        QVERIFY(!isTertiary({ 308, 180 })); // spoke 4 unscored: nothing at its outer end
        // A score of 0 puts that spoke's point at the centre, so the centre pixel is painted.
        QVERIFY(isTertiary({ 180, 180 })); // its dot at the centre

        QImage empty(360, 360, QImage::Format_ARGB32);
        empty.fill(Qt::white);
        QPainter emptyPainter(&empty);
        // With just two values the centre stays white; no dot is drawn there.
        paintRadar(emptyPainter, QRectF(0, 0, 360, 360), { 5, 5 }, 5, scheme);
        emptyPainter.end();
        QCOMPARE(empty.pixel(180, 180), QColor(Qt::white).rgb());
    }

    // The chart paints again when a score or the theme changes, and only then.
    void radar_repaintsOnlyOnChange()
    {
        RadarChart chart;
        chart.setValues(QList<int>(12, 3));
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        PaintCounter paints;
        chart.installEventFilter(&paints);
        // Paints still pending from showing the chart are flushed before the count is zeroed, so
        // only later paints are counted.
        QApplication::processEvents();
        paints.count = 0;

        // Setting values equal to the current ones must not schedule any repaint.
        chart.setValues(QList<int>(12, 3));
        QApplication::processEvents();
        QCOMPARE(paints.count, 0);

        QList<int> changed(12, 3);
        changed[0] = 4;
        chart.setValues(changed);
        // The repaint is queued, so the test waits for it; exactly one paint is expected for one
        // change.
        QTRY_COMPARE(paints.count, 1);

        // (180, 51) is on the outer ring of the upper spoke; its colour under the current scheme
        // is compared after the switch.
        const QColor lightLine = QColor(chart.grab().toImage().pixel(180, 51));
        const ColorScheme light = ColorScheme::current();
        // Both the scheme and the application palette change, and together they must cause exactly
        // one more paint.
        ColorScheme::setCurrent(ColorScheme::fromSeed(ColorScheme::seed(), true));
        QApplication::setPalette(QPalette(Qt::black));
        QTRY_COMPARE(paints.count, 2);
        QVERIFY(QColor(chart.grab().toImage().pixel(180, 51)) != lightLine);
        // The previous scheme is put back, so later tests in the run start from it.
        ColorScheme::setCurrent(light);
    }

private:
    // The clock is shared by all tests; its date is 7 January 2025, as the picker test asserts.
    testing::FakeClock m_clock;
    std::unique_ptr<testing::TestDatabase> m_database;
};

QTEST_MAIN(TestEditorControls)
#include "tst_editor_controls.moc"
