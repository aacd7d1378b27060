// Pictures the coach chooses never stop the window: a photo or a logo of any size is read on a
// worker, the tile or the logo busy meanwhile; a logo larger than it is ever shown is kept
// scaled, when picked and, stored so by an earlier release, once at start.
#include "app/velmora_app.h"
#include "data/assessment_definitions.h"
#include "images/image_reader.h"
#include "repositories/athlete_repository.h"
#include "screens/editor/athlete_form_page.h"
#include "screens/editor/photo_tile.h"
#include "screens/home/branding_actions.h"
#include "services/branding_store.h"
#include "services/sheet_session.h"
#include "support/test_images.h"
#include "ui/app_fixture.h"
#include "ui/ui_driver.h"

#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

using namespace velmora;
using namespace velmora::testing;
using namespace Qt::StringLiterals;

namespace {

// Decodes within the reader's limits, in a tenth of a second or more: on the window's thread,
// a stall.
QByteArray heavyPicture()
{
    // The 5600 × 5600 picture (about 31 million pixels) is built once, on first call, and every
    // later call returns the same bytes.
    static const QByteArray bytes = decompressionBomb(QSize(5600, 5600));
    return bytes;
}

// Reads only the stored picture's dimensions and returns the larger one, so a scaled result can be
// checked against a single side limit.
int longerSide(const QByteArray &bytes)
{
    const QSize size = images::size(bytes);
    return std::max(size.width(), size.height());
}

} // namespace

// Each slot builds its own App, so no window or session state carries from one test to the next.
class TestPictures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt's test mode makes standard locations resolve to test directories instead of the user's
    // own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void photo_isReadOffTheWindowsThread_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("storedSide"); // 0: nothing stored
        QTest::addColumn<QString>("message");
        // The longer side of 5600 is expected to come back scaled to 2048.
        QTest::newRow("31 million pixels") << heavyPicture() << 2048 << u"è stata ridotta a 2048 × 2048 pixel"_s;
        // At 30000 × 30000, or 900 million pixels, the photo is refused with a message and nothing
        // is stored.
        QTest::newRow("900 million pixels") << decompressionBomb(
            QSize(30000, 30000)) << 0 << u"La foto bomba.png è troppo grande per essere letta (30000 × 30000 pixel)."_s;
    }
    void photo_isReadOffTheWindowsThread()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, storedSide);
        QFETCH(QString, message);
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s) });
        app.start();
        app.home().openSheet(u"1"_s);
        auto *editor = qobject_cast<AthleteFormPage *>(app.window.pages().top());
        QVERIFY(editor);
        auto *tile = widget<PhotoTile>(editor, u"photo-tile"_s);
        // This is set before the click, so the picker the tile opens returns these bytes named
        // bomba.png.
        app.platform.fileToOpen = OpenedFile { u"bomba.png"_s, file };
        // Created before the click, so it measures every gap in the event loop while the picture
        // is read.
        const EventLoopStalls stalls;
        click(tile);
        // Checked right after the click: if the read ran on the window's thread, the tile would
        // already be idle here.
        QVERIFY(tile->isBusy());
        QVERIFY(widget<QWidget>(tile, u"photo-busy"_s)->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!tile->isBusy(), 30000);
        // A decode on the window's thread takes a tenth of a second or more, so it would break
        // this 100 ms limit.
        QVERIFY2(stalls.longest() <= 100, qPrintable(u"the window stalled %1 ms"_s.arg(stalls.longest())));
        const std::optional<QByteArray> &stored = editor->session().sheet().photoBytes();
        // A missing photo counts as 0, which matches the data's convention for nothing stored.
        QCOMPARE(stored ? longerSide(*stored) : 0, storedSide);
        QCOMPARE(tile->showsPhoto(), storedSide > 0);
        QVERIFY2(app.message().contains(message), qPrintable(app.message()));
    }

    void logo_isReadOffTheWindowsThreadAndKeptSmall_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("storedSide"); // 0: nothing stored
        QTest::addColumn<QString>("message");
        // A logo is capped at 600, lower than a photo's 2048.
        QTest::newRow("31 million pixels") << heavyPicture() << 600 << u"è stato ridotto a 600 × 600 pixel"_s;
        QTest::newRow("900 million pixels") << decompressionBomb(
            QSize(30000, 30000)) << 0 << u"Il logo bomba.png è troppo grande per essere letto (30000 × 30000 pixel)"_s;
        // At 300 × 120 the logo is under the cap, so it is stored as picked with a longer side of
        // 300 and no message.
        QTest::newRow("small, kept as chosen")
            << encodedImage(filledImage(QSize(300, 120), Qt::darkBlue), "png") << 300 << QString();
    }
    void logo_isReadOffTheWindowsThreadAndKeptSmall()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, storedSide);
        QFETCH(QString, message);
        App app;
        app.start();
        app.platform.fileToOpen = OpenedFile { u"bomba.png"_s, file };
        const EventLoopStalls stalls;
        // The handler is registered before the click that opens the dialog, so it can press
        // "logo-pick" once that dialog appears.
        onNextDialog([](QDialog *dialog) { click(widget<QPushButton>(dialog, u"logo-pick"_s)); });
        click(widget<QPushButton>(&app.window, u"logo-button"_s));
        QVERIFY(widget<QWidget>(&app.window, u"logo-busy"_s)->isVisible());
        // The logo button stays disabled while the read runs, so a second pick cannot start.
        QVERIFY(!widget<QPushButton>(&app.window, u"logo-button"_s)->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!widget<QWidget>(&app.window, u"logo-busy"_s)->isVisible(), 30000);
        QVERIFY2(stalls.longest() <= 100, qPrintable(u"the window stalled %1 ms"_s.arg(stalls.longest())));
        QVERIFY(widget<QPushButton>(&app.window, u"logo-button"_s)->isEnabled());
        const std::optional<QByteArray> stored = BrandingStore().load().logoBytes();
        QCOMPARE(stored ? longerSide(*stored) : 0, storedSide);
        // In the small row, 300 equals the file's own longer side, so the stored bytes must be the
        // file unchanged. In the scaled row, 600 differs from 5600 and this check is skipped.
        if (storedSide == int(file.size() > 0 ? longerSide(file) : 0))
            QCOMPARE(stored, std::optional(file));
        // The small row expects no message, so its empty string skips this check.
        if (!message.isEmpty())
            QVERIFY2(app.message().contains(message), qPrintable(app.message()));
        if (stored)
            QVERIFY(stored->size() <= brandingActions::maxLogoBytes);
    }

    // A logo stored whole by an earlier release is scaled once, as the window starts.
    void storedOversizedLogo_isScaledOnceAtStart()
    {
        App app;
        // The store is written before start, so startup finds a logo that was stored whole.
        BrandingStore().save(BrandingSettings(u"Arcieri del Lago"_s, heavyPicture()));
        app.start();
        // Scaling happens after start, so the store is polled until its logo's longer side reads
        // 600.
        QTRY_VERIFY_WITH_TIMEOUT(longerSide(BrandingStore().load().logoBytes().value_or(QByteArray())) == 600, 30000);
        QCOMPARE(app.window.root().branding().logoBytes(), BrandingStore().load().logoBytes());
        // The organization name stored beside the logo must survive the rewrite.
        QCOMPARE(BrandingStore().load().organization(), u"Arcieri del Lago"_s);
        QVERIFY2(app.message().startsWith(u"Il logo salvato era molto grande"_s), qPrintable(app.message()));
    }
};

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
