// Every way out of the application within the save delay stores the last keystroke: the
// window's close, Ctrl+Q, going back with Alt+Left, the end of the session, a signal. Edits
// that cannot be stored are never dropped without asking, nor is a report being made.
#include "app/app_window.h"
#include "app/shutdown_signals.h"
#include "data/assessment_definitions.h"
#include "editor_driver.h"
#include "repositories/athlete_repository.h"
#include "repositories/technician_repository.h"
#include "screens/editor/athlete_form_page.h"
#include "screens/editor/report_jobs.h"
#include "screens/home/home_screen.h"
#include "services/sheet_library.h"
#include "services/sheet_session.h"
#include "support/fake_clock.h"
#include "support/fake_platform.h"
#include "support/sheet_fixture.h"
#include "support/test_database.h"
#include "ui/ui_driver.h"
#include "widgets/page_stack.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <csignal>

using namespace velmora;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The window over a database with one sheet and a technician, shown and ready.
struct Window {
    Window()
    {
        TechnicianRepository().save(Technician { u"Laura"_s, u"Bianchi"_s });
        AthleteRepository().save(sheet);
        window.show();
        window.start();
        QApplication::setActiveWindow(&window);
    }

    AthleteFormPage *openSheet()
    {
        if (!QTest::qWaitFor([this] { return window.home().isReady(); }))
            return nullptr;
        window.home().openSheet(sheet.id());
        return qobject_cast<AthleteFormPage *>(window.pages().top());
    }

    testing::TestDatabase database;
    const AthleteSheet sheet = testing::emptySheet();
    testing::FakePlatform platform;
    testing::FakeClock clock;
    AppWindow window { platform, clock };
};

} // namespace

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
        // kill, a logout without a session manager, the launching terminal closed, Ctrl+C.
        QTest::newRow("SIGTERM") << u"SIGTERM"_s;
        QTest::newRow("SIGHUP") << u"SIGHUP"_s;
        QTest::newRow("SIGINT") << u"SIGINT"_s;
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
            QCOMPARE(window.home().library().find(sheet.id())->field(keys::cognome), u"Riva"_s);
        } else if (way.startsWith(u"SIG"_s)) {
            // Wired as the application wires it.
            ShutdownSignals shutdown;
            connect(&shutdown, &ShutdownSignals::received, &window, &QWidget::close);
            const int number = way == u"SIGTERM"_s ? SIGTERM : way == u"SIGHUP"_s ? SIGHUP : SIGINT;
            QCOMPARE(::raise(number), 0);
            QTRY_VERIFY(!window.isVisible());
        } else {
            QVERIFY(QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection));
        }
        QCOMPARE(AthleteRepository().find(sheet.id())->field(keys::cognome), u"Riva"_s);
    }

    // With saves failing (a full disk), leaving the editor or quitting asks the question of
    // closing; kept, the edits stay in the open editor and are stored once saves work again;
    // lost, the list shows what is stored.
    void leavingWhileSavesFail_asksFirst_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("lose");
        QTest::newRow("back arrow, kept") << u"back"_s << false;
        QTest::newRow("back arrow, lost") << u"back"_s << true;
        QTest::newRow("Alt+Left, kept") << u"Alt+Left"_s << false;
        QTest::newRow("Ctrl+Q, kept") << u"quit"_s << false;
        QTest::newRow("Ctrl+Q, lost") << u"quit"_s << true;
    }
    void leavingWhileSavesFail_asksFirst()
    {
        QFETCH(QString, way);
        QFETCH(bool, lose);
        Window app;
        AthleteFormPage *page = app.openSheet();
        testing::breakSheetSaves();
        QWidget *editor = testing::fieldEditor(*page, keys::cognome);
        editor->setFocus();
        testing::type(editor, u"Riva"_s);
        app.clock.advance(450ms);
        QCOMPARE(page->session().saveFailure().has_value(), true);

        QString asked;
        testing::onNextDialog([&](QDialog *dialog) {
            asked = testing::widget<QLabel>(dialog, u"dialog-title"_s)->text();
            auto *cancel = testing::widget<QPushButton>(dialog, u"dialog-cancel"_s);
            QVERIFY(cancel->isDefault());
            QCOMPARE(dialog->focusWidget(), cancel);
            testing::click(lose ? testing::widget<QPushButton>(dialog, u"dialog-accept"_s) : cancel);
        });
        if (way == u"back"_s)
            testing::click(page->findChild<QToolButton *>(u"back-button"_s));
        else if (way == u"Alt+Left"_s)
            QTest::keyClick(editor, Qt::Key_Left, Qt::AltModifier);
        else
            QTest::keyClick(editor, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(asked, u"Modifiche non salvate"_s);

        if (lose) {
            if (way == u"quit"_s)
                QVERIFY(!app.window.isVisible());
            else
                QCOMPARE(app.window.pages().top(), &app.window.home());
            testing::repairSheetSaves();
            app.clock.advance(60s);
            QCOMPARE(AthleteRepository().find(app.sheet.id())->field(keys::cognome), QString());
            if (way != u"quit"_s)
                QCOMPARE(app.window.home().library().find(app.sheet.id())->field(keys::cognome), QString());
            return;
        }
        QVERIFY(app.window.isVisible());
        QCOMPARE(app.window.pages().top(), page);
        QCOMPARE(page->session().sheet().field(keys::cognome), u"Riva"_s);
        // Stored by the retries alone, once the disk has room again.
        testing::repairSheetSaves();
        app.clock.advance(30s);
        QCOMPARE(AthleteRepository().find(app.sheet.id())->field(keys::cognome), u"Riva"_s);
        QVERIFY(!page->session().isModified());
        // Nothing left to ask.
        QApplication::setActiveWindow(&app.window);
        QTest::keyClick(editor, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(app.window.pages().top(), &app.window.home());
    }

    // A report asked for just before quitting is not dropped silently.
    void quitWhileAReportIsMade_asksFirst_data()
    {
        QTest::addColumn<bool>("leave");
        QTest::newRow("kept") << false;
        QTest::newRow("left") << true;
    }
    void quitWhileAReportIsMade_asksFirst()
    {
        QFETCH(bool, leave);
        Window app;
        QTemporaryDir dir;
        app.platform.savePath = dir.filePath(u"scheda.pdf"_s);
        AthleteFormPage *page = app.openSheet();
        page->savePdf();
        QVERIFY(app.window.home().reports().isBusy());
        QString asked;
        testing::onNextDialog([&](QDialog *dialog) {
            asked = testing::widget<QLabel>(dialog, u"dialog-text"_s)->text();
            auto *cancel = testing::widget<QPushButton>(dialog, u"dialog-cancel"_s);
            QVERIFY(cancel->isDefault());
            testing::click(leave ? testing::widget<QPushButton>(dialog, u"dialog-accept"_s) : cancel);
        });
        QCOMPARE(app.window.close(), leave);
        QCOMPARE(asked, u"Un PDF è in preparazione. Uscire comunque?"_s);
        if (leave)
            return;
        // The report goes on to its save dialog; then quitting asks nothing.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(*app.platform.savePath), 30000);
        QVERIFY(app.window.close());
    }
};

QTEST_MAIN(TestEditorQuit)
#include "tst_editor_quit.moc"
