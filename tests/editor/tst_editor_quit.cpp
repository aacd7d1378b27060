// Every way out of the application within the save delay stores the last keystroke: the
// window's close, Ctrl+Q, going back with Alt+Left, the end of the session.
#include "app/app_window.h"
#include "data/assessment_definitions.h"
#include "editor_driver.h"
#include "repositories/athlete_repository.h"
#include "repositories/technician_repository.h"
#include "screens/editor/athlete_form_page.h"
#include "screens/home/home_screen.h"
#include "services/sheet_library.h"
#include "support/fake_clock.h"
#include "support/fake_platform.h"
#include "support/sheet_fixture.h"
#include "support/test_database.h"
#include "ui/ui_driver.h"
#include "widgets/page_stack.h"

#include <QApplication>
#include <QTest>

using namespace velmora;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

class TestEditorQuit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void leaving_storesTheLastKeystroke_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("window closed") << u"close"_s;
        QTest::newRow("Ctrl+Q") << u"quit"_s;
        QTest::newRow("Alt+Left") << u"back"_s;
        QTest::newRow("application quitting") << u"aboutToQuit"_s;
    }

    void leaving_storesTheLastKeystroke()
    {
        QFETCH(QString, way);
        testing::TestDatabase database;
        TechnicianRepository().save(Technician { u"Laura"_s, u"Bianchi"_s });
        const AthleteSheet sheet = testing::emptySheet();
        AthleteRepository().save(sheet);
        testing::FakePlatform platform;
        testing::FakeClock clock;
        AppWindow window(platform, clock);
        window.show();
        window.start();
        QTRY_VERIFY(window.home().isReady());
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));

        window.home().openSheet(sheet.id());
        auto *page = qobject_cast<AthleteFormPage *>(window.pages().top());
        QVERIFY(page);
        QWidget *editor = testing::fieldEditor(*page, keys::cognome);
        editor->setFocus();
        testing::type(editor, u"Riva"_s);
        clock.advance(100ms);

        if (way == u"close"_s) {
            QVERIFY(window.close());
        } else if (way == u"quit"_s) {
            QTest::keyClick(editor, Qt::Key_Q, Qt::ControlModifier);
            QVERIFY(!window.isVisible());
        } else if (way == u"back"_s) {
            QTest::keyClick(editor, Qt::Key_Left, Qt::AltModifier);
            QCOMPARE(window.pages().top(), &window.home());
            // The home screen shows the edit without reading the list again.
            QCOMPARE(window.home().library().find(sheet.id())->f(keys::cognome), u"Riva"_s);
        } else {
            QVERIFY(QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection));
        }
        QCOMPARE(AthleteRepository().find(sheet.id())->f(keys::cognome), u"Riva"_s);
    }
};

QTEST_MAIN(TestEditorQuit)
#include "tst_editor_quit.moc"
