/*
 * Drives the whole window through the App fixture. The cases cover the technician question at
 * first start and its failures, the athlete grid and search, and keyboard and focus paths between
 * grid, picker and editor. They also cover deleting, the sheet picker, creating and opening
 * sheets, import and export, theme and branding, and closing with unsaved edits. Each case builds
 * an App over the given sheets; passing false as the second argument leaves the technician out, so
 * the start asks for one. Failures are forced by running SQL straight on the test database:
 * renamed tables, triggers that raise, a higher user_version. Dialogs are answered by onNextDialog
 * callbacks registered before the action that opens them.
 */
#include "app/app_window.h"
#include "app/velmora_app.h"
#include "backup/backup_test_support.h"
#include "backup/vlm_backup_codec.h"
#include "data/assessment_definitions.h"
#include "database/app_database.h"
#include "repositories/athlete_repository.h"
#include "repositories/settings_repository.h"
#include "repositories/technician_repository.h"
#include "screens/editor/athlete_form_page.h"
#include "screens/home/athlete_grid.h"
#include "screens/home/athlete_model.h"
#include "screens/home/home_screen.h"
#include "screens/home/sheet_picker.h"
#include "services/branding_store.h"
#include "services/pdf/pdf_export_service.h"
#include "services/sheet_library.h"
#include "services/sheet_session.h"
#include "services/technician_store.h"
#include "services/theme_store.h"
#include "support/fake_clock.h"
#include "support/fake_platform.h"
#include "support/sheet_fixture.h"
#include "support/test_database.h"
#include "support/test_files.h"
#include "support/test_images.h"
#include "ui/app_fixture.h"
#include "ui/ui_driver.h"
#include "widgets/color_scheme.h"
#include "widgets/outlined_field.h"
#include "widgets/page_stack.h"
#include "widgets/search_field.h"
#include "widgets/text_fields.h"
#include "widgets/theme_toggle.h"
#include "widgets/transient_message.h"

#include <QAccessible>
#include <QAction>
#include <QBuffer>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QtTest/qtestspontaneevent.h>

#include <SQLiteCpp/SQLiteCpp.h>

using namespace velmora;
using namespace velmora::testing;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Reads the body text of one of the application's message dialogs, found by the label's object
// name.
QString dialogText(QDialog *dialog)
{
    return widget<QLabel>(dialog, u"dialog-text"_s)->text();
}

// Reads the title label of the same kind of dialog.
QString dialogTitle(QDialog *dialog)
{
    return widget<QLabel>(dialog, u"dialog-title"_s)->text();
}

} // namespace

class TestHomeScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Test mode keeps the standard locations apart from the user's own, so backups and settings
    // written here land elsewhere.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // ---- The technician at first start

    void firstStart_asksTheTechnicianUntilNamesAreGiven()
    {
        // A sheet with an empty author, standing for one written before any technician was stored.
        AthleteSheet legacy = sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s);
        legacy.setAuthor(QString(), QString());
        App app({ legacy }, false);
        bool checked = false;
        // Registered before start() because the start itself opens the technician question.
        onNextDialog([&](QDialog *dialog) {
            QCOMPARE(dialog->objectName(), u"technician-dialog"_s);
            QCOMPARE(dialog->windowTitle(), u"Dati del tecnico"_s);
            // Escape, a close request and a click beside it all leave it open.
            QTest::keyClick(dialog, Qt::Key_Escape);
            // A direct close() and reject() must not dismiss it either.
            dialog->close();
            dialog->reject();
            QTest::mouseClick(&app.window, Qt::LeftButton, {}, QPoint(5, 300));
            // Lets the queued events run before visibility is checked.
            settle();
            QVERIFY(dialog->isVisible());

            auto *last = widget<TextField>(dialog, u"technician-last-name"_s);
            auto *first = widget<TextField>(dialog, u"technician-first-name"_s);
            // No error shows until a save has been tried.
            QVERIFY(last->errorText().isEmpty());
            click(widget<QPushButton>(dialog, u"technician-save"_s));
            // Both empty fields are marked at once.
            QCOMPARE(last->errorText(), u"Campo obbligatorio"_s);
            QCOMPARE(first->errorText(), u"Campo obbligatorio"_s);
            QVERIFY(dialog->isVisible());

            last->lineEdit()->setFocus();
            // Typed with spaces around; the stored names are expected trimmed.
            type(last->lineEdit(), u"  Bianchi "_s);
            first->lineEdit()->setFocus();
            type(first->lineEdit(), u" Laura  "_s);
            click(widget<QPushButton>(dialog, u"technician-save"_s));
            checked = true;
        });
        app.start();
        // start() returns only after the callback has run and the dialog has been answered.
        QVERIFY(checked);
        QCOMPARE(TechnicianRepository().read(), (Technician { u"Laura"_s, u"Bianchi"_s }));
        // The old sheet is stamped with the technician, surname first.
        QCOMPARE(AthleteRepository().find(u"1"_s)->authorName(), u"Bianchi Laura"_s);
        QCOMPARE(app.home().technician(), (Technician { u"Laura"_s, u"Bianchi"_s }));
        QCOMPARE(app.model().rowCount(), 1);
    }

    void storedTechnician_isNotAskedAgainAndStampsOldSheets()
    {
        AthleteSheet legacy = sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s);
        legacy.setAuthor(QString(), QString());
        App app({ legacy });
        app.start();
        QCOMPARE(AthleteRepository().find(u"1"_s)->authorName(), u"Bianchi Anna"_s);
        // A stored technician means no modal question is open after the start.
        QVERIFY(!QApplication::activeModalWidget());
    }

    void unreadableTechnician_offersToTryAgain()
    {
        App app;
        // Without the settings table the technician cannot be read, so the start ends on the
        // failure page.
        exec("ALTER TABLE settings RENAME TO settings_away");
        app.window.show();
        app.window.start();
        // Polls, because the failure page is shown once the start has run its course.
        QTRY_VERIFY(widget<QWidget>(&app.window, u"retry-button"_s)->isVisible());
        // What failed, said once, then why.
        const QString failure = widget<QLabel>(&app.window, u"home-failure"_s)->text();
        QVERIFY2(failure.startsWith(u"Impossibile leggere i dati del tecnico: "_s), qPrintable(failure));
        QCOMPARE(failure.count(u"Impossibile"_s), 1);
        // The message never contains the database path.
        QVERIFY(!failure.contains(app.database.path()));
        QVERIFY(!app.home().isReady());
        // The table is given back before "Riprova", so the second read succeeds.
        exec("ALTER TABLE settings_away RENAME TO settings");
        click(widget<QPushButton>(&app.window, u"retry-button"_s));
        QTRY_VERIFY(app.home().isReady());
    }

    // The first-start question cannot be dismissed, but the application can still be quit from
    // it: the window's close button, the dialog's own (Alt+F4), the quit keys and the menu.
    void firstStart_quittingStillWorks_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("window's close button") << u"window"_s;
        QTest::newRow("dialog's close button") << u"dialog"_s;
        QTest::newRow("Ctrl+Q in the dialog") << u"keys"_s;
        QTest::newRow("File, Esci") << u"menu"_s;
    }
    void firstStart_quittingStillWorks()
    {
        QFETCH(QString, way);
        // No sheets and no technician.
        App app({}, false);
        app.window.show();
        app.window.start();
        QPointer<QDialog> dialog;
        // Assigns and checks in one polled expression. The QPointer reads as null once the dialog
        // is destroyed, which the final check allows.
        QTRY_VERIFY((dialog = app.window.findChild<QDialog *>(u"technician-dialog"_s)) && dialog->isVisible());
        // The home screen is disabled while the question is up.
        QVERIFY(!app.home().isEnabled());
        // A modal question would block the window's close button before it got here.
        QVERIFY(!QApplication::activeModalWidget());
        // What the window manager sends for a close button or Alt+F4.
        const auto closeFromOutside = [](QWidget *target) {
            // A close event marked spontaneous and sent to the native window, not to the widget,
            // as the window manager would send it.
            QCloseEvent event;
            QSpontaneKeyEvent::setSpontaneous(&event);
            QCoreApplication::sendEvent(target->windowHandle(), &event);
        };
        if (way == u"window"_s) {
            closeFromOutside(&app.window);
        } else if (way == u"dialog"_s) {
            closeFromOutside(dialog);
        } else if (way == u"keys"_s) {
            // The dialog must be the active window for Ctrl+Q to reach it.
            QApplication::setActiveWindow(dialog);
            QTest::keyClick(
                widget<TextField>(dialog, u"technician-last-name"_s)->lineEdit(), Qt::Key_Q, Qt::ControlModifier);
        } else {
            // Triggers every action titled "&Esci".
            for (QAction *action : app.window.findChildren<QAction *>()) {
                if (action->text() == u"&Esci"_s)
                    action->trigger();
            }
        }
        QTRY_VERIFY(!app.window.isVisible());
        QVERIFY(!dialog || !dialog->isVisible());
        // Quitting before the names are given stores no technician.
        QVERIFY(!TechnicianRepository().read());
    }

    // A start that failed (the database locked by another program for a while) shows the
    // light theme and no organization; "Riprova" reads again everything a start reads, and a
    // setting that could not be read is never written back from its default.
    void retryAfterAFailedStart_reloadsTheThemeAndTheBranding()
    {
        App app;
        // A 40×40 PNG used as the stored logo.
        const QByteArray logo = encodedImage(filledImage(QSize(40, 40), Qt::darkGreen), "png");
        BrandingStore().save(BrandingSettings(u"Arcieri del Lago"_s, logo));
        ThemeStore().save(ThemeMode::Dark);
        // Opened afresh by the start, as in a new process.
        AppDatabase::instance().useFile(app.database.path());
        {
            // A second connection holds an exclusive lock, so the start cannot read anything.
            SQLite::Database other(app.database.path().toStdString(), SQLite::OPEN_READWRITE);
            other.exec("BEGIN EXCLUSIVE");
            // The start's opening patience is 300 ms, so the failure page comes well inside the 15
            // s the check waits.
            app.window.root().setOpeningPatience(300ms);
            app.window.show();
            app.window.start();
            QTRY_VERIFY_WITH_TIMEOUT(widget<QWidget>(&app.window, u"retry-button"_s)->isVisible(), 15000);
            QCOMPARE(app.window.root().themeMode(), ThemeMode::Light);
            QCOMPARE(app.window.root().branding(), BrandingSettings());
            // Releases the lock before the retry; the connection itself closes at the end of the
            // block.
            other.exec("ROLLBACK");
        }
        click(widget<QPushButton>(&app.window, u"retry-button"_s));
        QTRY_VERIFY(app.home().isReady());
        // The retry reads theme and branding again, and the title joins the application name to
        // the organization.
        QCOMPARE(app.window.root().themeMode(), ThemeMode::Dark);
        QCOMPARE(app.window.root().branding(), BrandingSettings(u"Arcieri del Lago"_s, logo));
        QCOMPARE(app.window.windowTitle(), u"Velmora - Arcieri del Lago"_s);

        // Only the name changes.
        onNextDialog([](QDialog *dialog) {
            auto *name = widget<TextField>(dialog, u"organization-name"_s);
            name->setText(u"Arcieri del Monte"_s);
            click(widget<QPushButton>(dialog, u"dialog-accept"_s));
        });
        click(widget<QPushButton>(&app.window, u"organization-button"_s));
        // Changing only the name leaves the stored logo bytes untouched.
        QCOMPARE(BrandingStore().load(), BrandingSettings(u"Arcieri del Monte"_s, logo));
    }

    // Nothing is changed before it has been read, so a default is never written over what is
    // stored; once read, changing the name leaves the stored logo as it is.
    void organizationChange_neverWritesADefault()
    {
        App app;
        const QByteArray logo = encodedImage(filledImage(QSize(40, 40), Qt::darkGreen), "png");
        BrandingStore().save(BrandingSettings(u"Arcieri"_s, logo));
        ThemeStore().save(ThemeMode::Dark);
        // Not started: nothing read yet.
        QVERIFY(!widget<QPushButton>(&app.window, u"organization-button"_s)->isEnabled());
        QVERIFY(!widget<QPushButton>(&app.window, u"logo-button"_s)->isEnabled());
        QVERIFY(!widget<ThemeToggle>(&app.window, u"theme-toggle"_s)->isEnabled());
        // None of these three calls may write anything before the start has read the settings.
        app.window.root().changeOrganization(u"Arcieri del Lago"_s);
        app.window.root().changeLogo(std::nullopt);
        app.window.root().changeTheme(ThemeMode::Light);
        QCOMPARE(BrandingStore().load(), BrandingSettings(u"Arcieri"_s, logo));
        QCOMPARE(ThemeStore().load(), ThemeMode::Dark);

        app.start();
        QVERIFY(widget<QPushButton>(&app.window, u"organization-button"_s)->isEnabled());
        QVERIFY(widget<ThemeToggle>(&app.window, u"theme-toggle"_s)->isEnabled());
        app.window.root().changeOrganization(u"Arcieri del Lago"_s);
        // The logo stored before the start survives the name change.
        QCOMPARE(BrandingStore().load(), BrandingSettings(u"Arcieri del Lago"_s, logo));
    }

    void newerDatabase_isRefusedOnTheFailurePage()
    {
        App app;
        // A user_version the application refuses as newer than itself, per the expected message.
        exec("PRAGMA user_version = 3");
        // Reopened so the start reads the new version.
        AppDatabase::instance().useFile(app.database.path()); // opened again at start
        app.window.show();
        app.window.start();
        QTRY_VERIFY(widget<QWidget>(&app.window, u"retry-button"_s)->isVisible());
        const QString failure = widget<QLabel>(&app.window, u"home-failure"_s)->text();
        QVERIFY2(failure.contains(u"Il database è stato creato da una versione più recente di Velmora"_s),
            qPrintable(failure));
        QVERIFY(!app.home().isReady());
    }

    void failingTechnicianSave_staysInTheDialog()
    {
        App app({}, false);
        // Aborts every insert into settings with "disco pieno", so saving the technician fails.
        exec("CREATE TRIGGER full BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'disco pieno'); END");
        onNextDialog([&](QDialog *dialog) {
            auto *last = widget<TextField>(dialog, u"technician-last-name"_s);
            auto *first = widget<TextField>(dialog, u"technician-first-name"_s);
            last->setText(u"Bianchi"_s);
            first->setText(u"Laura"_s);
            click(widget<QPushButton>(dialog, u"technician-save"_s));
            QVERIFY(dialog->isVisible());
            // The database's error text is shown inside the dialog, which stays open.
            QVERIFY(widget<QLabel>(dialog, u"technician-failure"_s)->text().contains(u"disco pieno"_s));
            // Dropped before the second save, which then succeeds and closes the dialog.
            exec("DROP TRIGGER full");
            click(widget<QPushButton>(dialog, u"technician-save"_s));
        });
        app.start();
        QCOMPARE(TechnicianRepository().read(), (Technician { u"Laura"_s, u"Bianchi"_s }));
    }

    // ---- The grid

    void gridColumns_followTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("700") << 700 << 3;
        QTest::newRow("100") << 100 << 1;
        QTest::newRow("2000") << 2000 << 6;
        // 459 px give one column and 460 px give two: the threshold for the second column is
        // exact.
        QTest::newRow("459") << 459 << 1;
        QTest::newRow("460") << 460 << 2;
    }
    void gridColumns_followTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QList<AthleteSheet> sheets;
        // Eight cards, so even six columns leave a second row to check.
        for (int i = 0; i < 8; ++i)
            sheets.append(sheetOf(QString::number(i), u"Atleta%1"_s.arg(i), u"Nome"_s));
        App app(sheets);
        app.start();
        AthleteGridView &view = app.view();
        view.setParent(nullptr); // free of the window's minimum width
        view.resize(width, 900);
        view.show();
        settle();
        QCOMPARE(view.columns(), columns);
        // The static helper agrees with the layout the view actually uses.
        QCOMPARE(AthleteGridView::columnsFor(width), columns);
        // A row holds `columns` cards of one width, 12 px apart, 1.35 times as wide as high.
        const QRect first = view.cardRect(app.model().index(0));
        for (int i = 1; i < std::min(columns, 8); ++i) {
            const QRect card = view.cardRect(app.model().index(i));
            QCOMPARE(card.top(), first.top());
            QCOMPARE(card.width(), first.width());
            // QRect::right() is left + width − 1, so the extra − 1 turns the edges into a true 12
            // px gap.
            QCOMPARE(card.left() - view.cardRect(app.model().index(i - 1)).right() - 1, 12);
        }
        // With fewer than eight columns the next card starts a new row, below the first.
        if (columns < 8)
            QVERIFY(view.cardRect(app.model().index(columns)).top() > first.bottom());
        // Allows 0.02 of slack for rounding card sizes to whole pixels.
        QVERIFY(std::abs(double(first.width()) / first.height() - 1.35) < 0.02);
        // Gives the view back to the home screen, which owns it again.
        view.setParent(&app.home());
    }

    void search_filtersAndEscapeClears()
    {
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s), sheetOf(u"2"_s, u"Bianchi"_s, u"Anna"_s) });
        app.start();
        SearchField *search = widget<SearchField>(&app.window, u"athlete-search"_s);
        search->setFocus();
        // Upper-case text still matches.
        type(search, u"ROSSI"_s);
        QCOMPARE(app.model().rowCount(), 1);
        // Appended to the text already typed, so the query no longer matches anyone.
        type(search, u"x"_s);
        QCOMPARE(app.model().rowCount(), 0);
        QLabel *empty = widget<QLabel>(&app.window, u"empty-state"_s);
        QVERIFY(empty->isVisible());
        // An empty search has its own text, distinct from the one for an empty database.
        QCOMPARE(empty->text(), u"Nessun atleta trovato"_s);
        // Escape empties the field and all cards come back.
        QTest::keyClick(search, Qt::Key_Escape);
        QCOMPARE(search->text(), QString());
        QCOMPARE(app.model().rowCount(), 2);
        QVERIFY(!empty->isVisible());
    }

    void emptyDatabase_saysSo()
    {
        App app;
        app.start();
        QLabel *empty = widget<QLabel>(&app.window, u"empty-state"_s);
        QVERIFY(empty->isVisible());
        // An empty database names missing sheets, not a failed search.
        QCOMPARE(empty->text(), u"Nessuna scheda atleta"_s);
    }

    void keyboard_movesBetweenCardsAndOpens()
    {
        App app({ sheetOf(u"1"_s, u"Alfa"_s, u"A"_s), sheetOf(u"2"_s, u"Beta"_s, u"B"_s),
            sheetOf(u"3"_s, u"Gamma"_s, u"C"_s) });
        app.start();
        // Ctrl+F puts the keyboard in the search field.
        QTest::keyClick(&app.window, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(widget<SearchField>(&app.window, u"athlete-search"_s)->hasFocus());
        app.view().setFocus();
        app.view().setCurrentIndex(app.model().index(0));
        // Right moves to the next card; Return then opens that athlete's picker, titled with the
        // athlete's name.
        QTest::keyClick(&app.view(), Qt::Key_Right);
        QCOMPARE(app.view().currentIndex().row(), 1);
        QTest::keyClick(&app.view(), Qt::Key_Return);
        auto *picker = qobject_cast<AthleteSheetPicker *>(app.window.pages().top());
        QVERIFY(picker);
        QCOMPARE(picker->topBar().title(), u"Beta B"_s);
        // Alt+Left pops the picker.
        QTest::keyClick(&app.window, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(app.window.pages().top(), &app.home());
    }

    void focus_startsInSearchAndComesBackFromPages()
    {
        App app({ sheetOf(u"1"_s, u"Alfa"_s, u"A"_s), sheetOf(u"2"_s, u"Beta"_s, u"B"_s) });
        app.start();
        // Focus is only given inside the active window, so the check waits for it.
        QVERIFY(QTest::qWaitForWindowActive(&app.window));
        // Typing a name is the first thing a coach does; no button takes the keyboard.
        QTRY_VERIFY(widget<SearchField>(&app.window, u"athlete-search"_s)->hasFocus());

        app.view().setFocus();
        app.view().setCurrentIndex(app.model().index(1));
        QTest::keyClick(&app.view(), Qt::Key_Return);
        auto *picker = qobject_cast<AthleteSheetPicker *>(app.window.pages().top());
        QVERIFY(picker);
        // The page holds the keyboard itself: its back button wears no ring.
        QVERIFY(picker->hasFocus());
        QVERIFY(!widget<QWidget>(picker, u"back-button"_s)->hasFocus());

        QTest::keyClick(&app.window, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(app.window.pages().top(), &app.home());
        // Back where the keyboard was: the grid, on the athlete just opened.
        QVERIFY(app.view().hasFocus());
        QCOMPARE(app.view().currentIndex().row(), 1);
    }

    // Escape goes back from the picker and the editor as Alt+Left does, and the keyboard comes
    // back to the card just used.
    void escape_goesBackToTheCardJustUsed()
    {
        // Sheets 1 and 3 belong to one athlete and sheet 2 to another, so the picker of sheet 1's
        // card holds both of its sheets.
        App app({ sheetOf(u"1"_s, u"Alfa"_s, u"A"_s, u"2024-03-01"_s, 1), sheetOf(u"2"_s, u"Beta"_s, u"B"_s),
            sheetOf(u"3"_s, u"Alfa"_s, u"A"_s, u"2025-03-01"_s, 3) });
        app.start();
        QVERIFY(QTest::qWaitForWindowActive(&app.window));
        app.view().setFocus();
        // rowOf finds the card row that holds sheet 1.
        app.view().setCurrentIndex(app.model().index(app.rowOf(u"1"_s)));
        QTest::keyClick(&app.view(), Qt::Key_Return);
        auto *picker = qobject_cast<AthleteSheetPicker *>(app.window.pages().top());
        QVERIFY(picker);
        auto *card = widget<SheetCard>(picker, u"sheet-card-1"_s);
        // Focus with a tab reason, as if reached by keyboard.
        card->setFocus(Qt::TabFocusReason);
        QTest::keyClick(card, Qt::Key_Return);
        auto *editor = qobject_cast<AthleteFormPage *>(app.window.pages().top());
        QVERIFY(editor);
        // Typed in a field, Escape leaves the page just the same.
        QWidget *field = testing::widget<OutlinedField>(editor, u"field-"_s + keys::cognome)->editor();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(app.window.pages().top(), picker);
        // Polled: focus comes back to the card after the page is popped.
        QTRY_COMPARE(QApplication::focusWidget(), card);
        QTest::keyClick(card, Qt::Key_Escape);
        QCOMPARE(app.window.pages().top(), &app.home());
        QVERIFY(app.view().hasFocus());
        // The grid's current row is again the card of sheet 1.
        QCOMPARE(app.view().currentIndex().row(), app.rowOf(u"1"_s));
    }

    // The picker's title follows a renamed athlete, as the card does.
    void pickerTitle_followsARename()
    {
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s) });
        app.start();
        app.clickCard(u"1"_s);
        auto *picker = qobject_cast<AthleteSheetPicker *>(app.window.pages().top());
        QVERIFY(picker);
        click(widget<SheetCard>(picker, u"sheet-card-1"_s));
        auto *editor = qobject_cast<AthleteFormPage *>(app.window.pages().top());
        QVERIFY(editor);
        // Renames through the editor's session; pop() then returns to the picker.
        editor->session().setField(keys::cognome, u"Rossini"_s);
        QVERIFY(app.window.pages().pop());
        QCOMPARE(picker->topBar().title(), u"Rossini Mario"_s);
        // The card's text follows the rename too.
        QCOMPARE(app.model().index(0).data().toString(), u"Rossini Mario"_s);
    }

    // A start that fails shows its whole cause, wrapped, at every width.
    void startFailure_showsTheWholeCause_data()
    {
        QTest::addColumn<int>("width");
        // Rows are named by their width.
        for (const int width : { 400, 640, 1024, 1600 })
            QTest::addRow("%d", width) << width;
    }
    void startFailure_showsTheWholeCause()
    {
        QFETCH(int, width);
        App app;
        // The same version refusal as above, used for its long explanatory message.
        exec("PRAGMA user_version = 3");
        AppDatabase::instance().useFile(app.database.path());
        app.window.resize(width, 700);
        app.window.show();
        app.window.start();
        auto *failure = widget<QLabel>(&app.window, u"home-failure"_s);
        QTRY_VERIFY(failure->isVisible());
        // A short wait so the label has been laid out at its final size.
        QTest::qWait(20);
        // More than 120 characters, so wrapping actually matters at the narrow widths.
        QVERIFY(failure->text().size() > 120);
        QVERIFY(failure->wordWrap());
        // The label is at least as tall as its wrapped text needs, so no line is cut off.
        QVERIFY2(failure->height() >= failure->heightForWidth(failure->width()),
            qPrintable(
                u"%1 high, the text needs %2"_s.arg(failure->height()).arg(failure->heightForWidth(failure->width()))));
        const QRect shown(failure->mapTo(&app.window, QPoint(0, 0)), failure->size());
        // The whole label lies inside the window at every width.
        QVERIFY(app.window.rect().contains(shown));
    }

    // ---- Deleting

    void deleteFromCard_data()
    {
        QTest::addColumn<QString>("answer"); // "Elimina", "Annulla" or "Escape"
        QTest::addColumn<bool>("deleted");
        QTest::newRow("confirmed") << u"Elimina"_s << true;
        QTest::newRow("cancelled") << u"Annulla"_s << false;
        QTest::newRow("escape") << u"Escape"_s << false;
        // Return alone never deletes: "Annulla" is the default button.
        QTest::newRow("return") << u"Return"_s << false;
    }
    void deleteFromCard()
    {
        QFETCH(QString, answer);
        QFETCH(bool, deleted);
        // Sheets 1 and 2 share one athlete and sheet 3 is alone: three sheets on two cards.
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s, u"2024-01-01"_s, 1),
            sheetOf(u"2"_s, u"Rossi"_s, u"Mario"_s, u"2024-02-01"_s, 2), sheetOf(u"3"_s, u"Verdi"_s, u"Ugo"_s) });
        app.start();
        // The athlete with one sheet: "scheda"; with two: "l’atleta", and both go.
        for (const auto &[id, title, count] : { std::tuple { u"3"_s, u"Eliminare la scheda?"_s, 1 },
                 std::tuple { u"2"_s, u"Eliminare l’atleta?"_s, 2 } }) {
            QString seenTitle;
            QString seenText;
            onNextDialog([&](QDialog *dialog) {
                seenTitle = dialogTitle(dialog);
                seenText = dialogText(dialog);
                auto *cancel = widget<QPushButton>(dialog, u"dialog-cancel"_s);
                // "Annulla" is the default button and holds the focus, while "Elimina" is not the
                // default.
                QVERIFY(cancel->isDefault());
                QCOMPARE(dialog->focusWidget(), cancel);
                QVERIFY(!widget<QPushButton>(dialog, u"dialog-accept"_s)->isDefault());
                if (answer == u"Escape"_s)
                    QTest::keyClick(dialog, Qt::Key_Escape);
                else if (answer == u"Return"_s)
                    QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
                else if (answer == u"Annulla"_s)
                    click(widget<QPushButton>(dialog, u"dialog-cancel"_s));
                else
                    click(widget<QPushButton>(dialog, u"dialog-accept"_s));
            });
            app.clickBin(id);
            QCOMPARE(seenTitle, title);
            // The text gives the number of sheets, using "schede" even for one.
            QCOMPARE(seenText, u"%1 schede verranno eliminate definitivamente."_s.arg(count));
        }
        QCOMPARE(AthleteRepository().summaries().size(), deleted ? 0 : 3);
        QCOMPARE(app.model().rowCount(), deleted ? 0 : 2);
        QCOMPARE(app.window.pages().top(), &app.home());
    }

    void deleteFromPicker_closesIt()
    {
        // Three sheets of one athlete; the picker deletes sheet 2 alone.
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s, u"2023-05-10"_s, 1),
            sheetOf(u"2"_s, u"Rossi"_s, u"Mario"_s, u"2024-01-20"_s, 2),
            sheetOf(u"3"_s, u"Rossi"_s, u"Mario"_s, u"2024-09-01"_s, 3) });
        app.start();
        app.clickCard(u"1"_s);
        auto *picker = qobject_cast<AthleteSheetPicker *>(app.window.pages().top());
        QVERIFY(picker);
        QString title;
        onNextDialog([&](QDialog *dialog) {
            title = dialogTitle(dialog);
            QCOMPARE(dialogText(dialog), u"1 schede verranno eliminate definitivamente."_s);
            click(widget<QPushButton>(dialog, u"dialog-accept"_s));
        });
        click(&widget<SheetCard>(picker, u"sheet-card-2"_s)->deleteButton());
        QCOMPARE(title, u"Eliminare la scheda?"_s);
        // Polled: the picker closes once the deletion is done.
        QTRY_COMPARE(app.window.pages().top(), &app.home());
        QVERIFY(!AthleteRepository().find(u"2"_s));
        // The card remains with its other two sheets.
        QCOMPARE(app.model().index(0).data(AthleteModel::SheetCountRole).toInt(), 2);
    }

    void failingDelete_keepsTheSheetListed()
    {
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s) });
        app.start();
        // Every delete from athlete_sheets aborts with "bloccato".
        exec("CREATE TRIGGER keep BEFORE DELETE ON athlete_sheets BEGIN SELECT RAISE(ABORT, 'bloccato'); END");
        onNextDialog([](QDialog *dialog) { click(widget<QPushButton>(dialog, u"dialog-accept"_s)); });
        app.clickBin(u"1"_s);
        // The failure message carries the database's reason, and the card and sheet both stay.
        QVERIFY(app.message().startsWith(u"Operazione non riuscita: "_s));
        QVERIFY(app.message().contains(u"bloccato"_s));
        QCOMPARE(app.model().rowCount(), 1);
        QVERIFY(AthleteRepository().find(u"1"_s));
    }

    // ---- The picker

    void picker_yearsNewestFirstImportedTinted()
    {
        // An imported sheet with a different author and a season, to check the tint and the extra
        // lines.
        AthleteSheet imported = sheetOf(u"2"_s, u"Rossi"_s, u"Mario"_s, u"2024-01-20"_s, 2);
        imported.setImported(true);
        imported.setAuthor(u"Marco"_s, u"Verdi"_s);
        testing::putField(imported, keys::stagione, u"2023/2024"_s);
        // Imported and undated, with an author made only of a space.
        AthleteSheet blankAuthor = sheetOf(u"4"_s, u"Rossi"_s, u"Mario"_s, QString(), 4);
        blankAuthor.setImported(true);
        blankAuthor.setAuthor(u" "_s, QString());
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s, u"2023-05-10"_s, 1), imported,
            sheetOf(u"3"_s, u"Rossi"_s, u"Mario"_s, u"2024-09-01"_s, 3), blankAuthor });
        app.start();
        app.clickCard(u"1"_s);
        auto *picker = qobject_cast<AthleteSheetPicker *>(app.window.pages().top());
        QVERIFY(picker);
        // The title is the first sheet's in list order: the most recently updated one.
        QCOMPARE(picker->topBar().title(), u"Rossi Mario"_s);

        QStringList years;
        for (const QWidget *grid : picker->findChildren<QWidget *>(QRegularExpression(u"^sheet-grid-"_s)))
            years << grid->objectName().mid(11);
        // The undated sheet goes by its creation time (2023).
        QCOMPARE(years, (QStringList { u"2024"_s, u"2023"_s }));
        const auto cardsOf = [&](const QString &year) {
            QStringList ids;
            for (const SheetCard *card : widget<QWidget>(picker, u"sheet-grid-"_s + year)->findChildren<SheetCard *>())
                ids << card->sheetId();
            return ids;
        };
        // Within a year the newer date comes first.
        QCOMPARE(cardsOf(u"2024"_s), (QStringList { u"3"_s, u"2"_s }));
        // The older year holds sheet 1 and the undated sheet 4.
        QCOMPARE(cardsOf(u"2023"_s).size(), 2);

        const SheetCard *tinted = widget<SheetCard>(picker, u"sheet-card-2"_s);
        QVERIFY(tinted->isTinted());
        // The author reads surname first, then the season.
        QCOMPARE(tinted->lines(), (QStringList { u"20/01/2024"_s, u"Autore: Verdi Marco"_s, u"Stagione 2023/2024"_s }));
        const SheetCard *plain = widget<SheetCard>(picker, u"sheet-card-3"_s);
        QVERIFY(!plain->isTinted());
        QCOMPARE(plain->lines(), QStringList { u"01/09/2024"_s });
        // A blank author adds no line, so only the date remains.
        QCOMPARE(widget<SheetCard>(picker, u"sheet-card-4"_s)->lines().size(), 1);
    }

    // ---- Creating and opening

    void newSheet_isStoredThenOpened()
    {
        App app;
        app.start();
        // The sheet is stored before the editor opens.
        click(widget<QPushButton>(&app.window, u"add-sheet-button"_s));
        QWidget *editor = app.window.pages().top();
        QCOMPARE(editor->objectName(), u"athlete-form-page"_s);
        const QList<SheetSummary> stored = AthleteRepository().summaries();
        QCOMPARE(stored.size(), 1);
        // The expected id is fixed because the fixture's clock is fixed.
        QCOMPARE(stored.first().id, u"1736245800000000"_s);
        // The sheet's date field is today's, by the fixture's clock.
        QCOMPARE(stored.first().field(keys::dataScheda), sheetDateText(app.clock.now().date()));
        QCOMPARE(stored.first().authorName(), u"Bianchi Anna"_s);
        app.window.pages().pop();
        QTRY_COMPARE(app.model().rowCount(), 1);
        // A sheet without names shows as "Nuovo atleta" once the home screen reloads.
        QCOMPARE(app.model().index(0).data().toString(), u"Nuovo atleta"_s);
    }

    void failingCreate_listsNothing()
    {
        App app;
        app.start();
        // Every insert into athlete_sheets aborts, so the new sheet cannot be stored.
        exec("CREATE TRIGGER full BEFORE INSERT ON athlete_sheets BEGIN SELECT RAISE(ABORT, 'disco pieno'); END");
        click(widget<QPushButton>(&app.window, u"add-sheet-button"_s));
        // The window stays on the home screen and the message names the failed save.
        QCOMPARE(app.window.pages().top(), &app.home());
        QCOMPARE(
            app.message(), u"Operazione non riuscita: Impossibile salvare la scheda del 07/01/2025: disco pieno"_s);
        QCOMPARE(app.model().rowCount(), 0);
    }

    void failingOpen_saysWhyAndStays()
    {
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s) });
        app.start();
        app.clickCard(u"1"_s);
        // A creation time that cannot be read makes the open fail; the picker stays on top.
        exec("UPDATE athlete_sheets SET created_at = 'rotto'");
        click(widget<SheetCard>(app.window.pages().top(), u"sheet-card-1"_s));
        QVERIFY(qobject_cast<AthleteSheetPicker *>(app.window.pages().top()));
        QVERIFY(app.message().startsWith(u"Operazione non riuscita: "_s));
        QVERIFY(app.message().contains(u"rotto"_s));
    }

    // ---- Backups

    void import_reloadsAndCounts()
    {
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s, u"2025-01-07"_s) });
        app.start();
        // Three sheets, of which "a" matches the sheet already stored: 2 are new and 1 is already
        // there.
        Json document = emptyDocument();
        addSheet(document, "a", "Rossi", "Mario", "2025-01-07", "Anna", "Bianchi");
        addSheet(document, "b", "Neri", "Ada", "2025-02-01", "Marco", "Verdi");
        addSheet(document, "c", "Blu", "Bruno", "2025-02-01", "Marco", "Verdi");
        app.platform.fileToOpen = OpenedFile { u"backup.vlm"_s, VlmBackupCodec().encrypt(text(document)) };
        onNextDialog([](QDialog *preview) { click(widget<QPushButton>(preview, u"dialog-accept"_s)); });
        click(widget<QToolButton>(&app.window, u"import-database-button"_s));
        QTRY_COMPARE(app.message(), u"Database importato: 2 schede nuove, 1 già presente"_s);
        QTRY_COMPARE(app.model().rowCount(), 3);
        // The import button is enabled again when the import ends.
        QVERIFY(widget<QToolButton>(&app.window, u"import-database-button"_s)->isEnabled());
    }

    void import_failureChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("expected");
        // Bytes that are not a VLM file at all.
        QTest::newRow("not a backup") << QByteArray("PK\x03\x04 not a backup at all, sorry")
                                      << u"File VLM non valido"_s;
        QByteArray tampered = VlmBackupCodec().encrypt(text(emptyDocument()));
        // One flipped bit in an otherwise valid file must fail its authentication.
        tampered[30] = char(tampered[30] ^ 1);
        QTest::newRow("tampered") << tampered << u"File VLM danneggiato o non autentico"_s;
    }
    void import_failureChangesNothing()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, expected);
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s) });
        app.start();
        // The database bytes before and after must match, proving nothing was written.
        const QByteArray before = databaseSnapshot();
        app.platform.fileToOpen = OpenedFile { u"altro.vlm"_s, file };
        click(widget<QToolButton>(&app.window, u"import-database-button"_s));
        QTRY_VERIFY(app.message().startsWith(u"Operazione non riuscita: "_s));
        QVERIFY2(app.message().contains(expected), qPrintable(app.message()));
        QCOMPARE(databaseSnapshot(), before);
        QCOMPARE(app.model().rowCount(), 1);
    }

    void cancelledImportAndExport_sayNothing()
    {
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s) });
        app.start();
        // The fake platform offers no file and no save path here, so both dialogs count as
        // cancelled.
        click(widget<QToolButton>(&app.window, u"import-database-button"_s));
        click(widget<QToolButton>(&app.window, u"export-database-button"_s));
        // The save dialog was asked once, yet after a settle no message is shown.
        QTRY_COMPARE(app.platform.saveCalls.size(), 1);
        settle(50);
        QCOMPARE(app.message(), QString());
    }

    void export_writesTheFile()
    {
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s) });
        app.start();
        app.platform.savePath = app.database.dir() + u"/copia.vlm"_s;
        // Answers the password question the export asks.
        answerExportPassword();
        click(widget<QToolButton>(&app.window, u"export-database-button"_s));
        QTRY_COMPARE(app.message(), u"Database esportato"_s);
        QCOMPARE(app.platform.saveCalls.first().proposedName, u"velmora_backup.vlm"_s);
        // Decrypting the exported file gives back the stored surname.
        QVERIFY(VlmBackupCodec().decrypt(readFile(*app.platform.savePath)).contains("\"Rossi\""));
    }

    // ---- Theme and branding

    void themeSwitch_isAppliedAndStored()
    {
        App app;
        app.start();
        auto *toggle = widget<ThemeToggle>(&app.window, u"theme-toggle"_s);
        // The tooltip names the theme a click would switch to.
        QCOMPARE(toggle->toolTip(), u"Usa tema scuro"_s);
        click(toggle);
        QCOMPARE(ThemeStore().load(), ThemeMode::Dark);
        QCOMPARE(toggle->toolTip(), u"Usa tema chiaro"_s);
        // The current scheme follows the toggle at once.
        QVERIFY(ColorScheme::current().dark);
        click(toggle);
        QCOMPARE(ThemeStore().load(), ThemeMode::Light);
    }

    // Every surface follows the theme at once: a picker left open, the tooltips, the messages.
    void themeSwitch_recoloursEverySurface()
    {
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s, u"2024-03-01"_s) });
        app.start();
        app.clickCard(u"1"_s);
        auto *picker = qobject_cast<AthleteSheetPicker *>(app.window.pages().top());
        QVERIFY(picker);
        app.window.messages().showMessage(u"Messaggio"_s);
        app.window.root().changeTheme(ThemeMode::Dark);
        const ColorScheme &dark = ColorScheme::current();
        QVERIFY(dark.dark);
        // Samples the middle pixel of a widget's rendering.
        const auto shown = [](QWidget *widget) {
            QImage image = widget->grab().toImage();
            return image.pixelColor(image.width() / 2, image.height() / 2);
        };
        // The year divider of the picker left open is painted in the dark scheme's outlineVariant.
        QCOMPARE(shown(widget<QWidget>(picker, u"sheet-year-divider-2024"_s)).rgb(), dark.outlineVariant.rgb());
        // Dark surfaces, light text, in the dark theme.
        QCOMPARE(QApplication::palette().color(QPalette::ToolTipBase).rgb(), dark.notice().fill.rgb());
        // Tooltip fill below 80 and text above 160 in lightness: dark background, light text.
        QVERIFY(dark.notice().fill.lightness() < 80);
        QVERIFY(dark.notice().text.lightness() > 160);
        auto *message = &app.window.messages();
        // The message label's text colour, read again after each switch.
        const auto textOf = [message] {
            return message->findChild<QLabel *>()->palette().color(QPalette::WindowText).rgb();
        };
        QCOMPARE(textOf(), dark.notice().text.rgb());
        app.window.root().changeTheme(ThemeMode::Light);
        // Switching back to light recolours the message too.
        QCOMPARE(textOf(), ColorScheme::current().notice().text.rgb());
    }

    // Narrow, the branding buttons show their icons only, named and explained all the same.
    void brandingButtons_keepTheirNamesWhenNarrow()
    {
        App app;
        app.start();
        // 560 px wide is narrow enough for the buttons to drop their text.
        app.window.resize(560, 800);
        QApplication::processEvents();
        for (const auto &[name, label] : { std::pair { u"logo-button"_s, u"Logo"_s },
                 std::pair { u"organization-button"_s, u"Organizzazione"_s } }) {
            auto *button = widget<QPushButton>(&app.window, name);
            QVERIFY(button->text().isEmpty());
            // Even without text, the accessible name is still the button's label.
            QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), label);
            QVERIFY(!button->toolTip().isEmpty());
        }
    }

    void failingThemeSave_saysSoAndKeepsTheTheme()
    {
        App app;
        app.start();
        // Inserts into settings abort, so the theme cannot be stored.
        exec("CREATE TRIGGER full BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'disco pieno'); END");
        click(widget<ThemeToggle>(&app.window, u"theme-toggle"_s));
        // The dark theme is still applied on screen, but the stored value stays light.
        QVERIFY(ColorScheme::current().dark);
        QVERIFY(app.message().startsWith(u"Impossibile salvare il tema: "_s));
        QCOMPARE(ThemeStore().load(), ThemeMode::Light);
    }

    void organization_isTrimmedIntoTheTitle()
    {
        App app;
        app.start();
        onNextDialog([](QDialog *dialog) {
            auto *name = widget<TextField>(dialog, u"organization-name"_s);
            // Spaces around the name are trimmed before it reaches the title and the setting.
            name->setText(u"  Arcieri del Lago  "_s);
            click(widget<QPushButton>(dialog, u"dialog-accept"_s));
        });
        click(widget<QPushButton>(&app.window, u"organization-button"_s));
        QCOMPARE(app.window.windowTitle(), u"Velmora - Arcieri del Lago"_s);
        QCOMPARE(app.home().topBar().title(), u"Velmora - Arcieri del Lago"_s);
        QCOMPARE(SettingsRepository().read(u"branding_organization"_s), u"Arcieri del Lago"_s);
    }

    void logo_isCheckedWhenPicked_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("refusal"); // empty: accepted
        // A real 4×4 PNG is accepted; plain text, short or of six megabytes, is refused with the
        // same message.
        QTest::newRow("a picture") << testing::encodedImage(testing::filledImage(QSize(4, 4), Qt::red), "PNG")
                                   << QString();
        QTest::newRow("not a picture") << QByteArray("solo testo") << u"non è un’immagine leggibile"_s;
        QTest::newRow("six megabytes of text") << QByteArray(6 * 1024 * 1024, 'x') << u"non è un’immagine leggibile"_s;
    }
    void logo_isCheckedWhenPicked()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, refusal);
        App app;
        app.start();
        app.platform.fileToOpen = OpenedFile { u"logo.png"_s, bytes };
        onNextDialog([](QDialog *dialog) { click(widget<QPushButton>(dialog, u"logo-pick"_s)); });
        click(widget<QPushButton>(&app.window, u"logo-button"_s));
        // The file dialog offers exactly these extensions.
        QCOMPARE(app.platform.openCalls.first(),
            (QStringList { u"bmp"_s, u"gif"_s, u"jpeg"_s, u"jpg"_s, u"png"_s, u"webp"_s }));
        // Results are checked only once the busy indicator has gone.
        QTRY_VERIFY(!widget<QWidget>(&app.window, u"logo-busy"_s)->isVisible());
        if (refusal.isEmpty()) {
            QCOMPARE(app.window.root().branding().logoBytes(), bytes);
            // The accepted bytes are stored as base64 text.
            QCOMPARE(SettingsRepository().read(u"branding_logo"_s), QString::fromLatin1(bytes.toBase64()));
        } else {
            QVERIFY2(app.message().contains(refusal), qPrintable(app.message()));
            // A refused file leaves the branding with no logo.
            QCOMPARE(app.window.root().branding().logoBytes(), std::nullopt);
        }
    }

    void logoRemoval_asksThenClearsIt_data()
    {
        QTest::addColumn<QString>("stored"); // the setting's text
        QTest::addColumn<QString>("preview"); // what the dialog shows instead of a picture
        QTest::addColumn<bool>("confirmed");
        // A valid picture, stored the way the setting holds it.
        const QString picture = QString::fromLatin1(
            testing::encodedImage(testing::filledImage(QSize(40, 20), Qt::red), "PNG").toBase64());
        QTest::newRow("removed") << picture << QString() << true;
        QTest::newRow("kept") << picture << QString() << false;
        // Stored text that decodes to no picture, or is not even base64, can still be removed; the
        // dialog then shows "Logo non leggibile" instead.
        QTest::newRow("not a picture, removed")
            << QString::fromLatin1(QByteArray("solo testo").toBase64()) << u"Logo non leggibile"_s << true;
        QTest::newRow("not even base64, removed") << u"***"_s << u"Logo non leggibile"_s << true;
    }
    void logoRemoval_asksThenClearsIt()
    {
        QFETCH(QString, stored);
        QFETCH(QString, preview);
        QFETCH(bool, confirmed);
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s) });
        SettingsRepository().write(u"branding_logo"_s, stored);
        app.start();
        QString shown;
        bool asked = false;
        onNextDialog([&](QDialog *dialog) {
            auto *label = widget<QLabel>(dialog, u"logo-preview"_s);
            // Records text only when no picture is shown.
            shown = label->pixmap().isNull() ? label->text() : QString();
            auto *remove = widget<QPushButton>(dialog, u"logo-remove"_s);
            QVERIFY(remove->isEnabled());
            onNextDialog([&](QDialog *question) {
                asked = true;
                // In the removal question too, "Annulla" is the default.
                QVERIFY(widget<QPushButton>(question, u"dialog-cancel"_s)->isDefault());
                click(widget<QPushButton>(question, confirmed ? u"dialog-accept"_s : u"dialog-cancel"_s));
            });
            click(remove);
            // Kept, the logo dialog must be closed by hand.
            if (!confirmed)
                click(widget<QPushButton>(dialog, u"logo-close"_s));
        });
        click(widget<QPushButton>(&app.window, u"logo-button"_s));
        QVERIFY(asked);
        QCOMPARE(shown, preview);
        // A removed setting reads as empty; a kept one is unchanged.
        QCOMPARE(SettingsRepository().read(u"branding_logo"_s).value_or(QString()), confirmed ? QString() : stored);
        if (!confirmed)
            return;
        QCOMPARE(app.window.root().branding(), BrandingSettings());
        QCOMPARE(app.message(), u"Logo rimosso"_s);
        // The next report holds the pictures of a report without a logo, and no more.
        app.platform.savePath = app.database.dir() + u"/report.pdf"_s;
        // Opens sheet 1 and saves its PDF through the fake platform.
        app.home().openSheet(u"1"_s);
        click(app.window.pages().top()->findChild<QPushButton *>(u"save-pdf-button"_s));
        QTRY_COMPARE_WITH_TIMEOUT(app.platform.saveCalls.size(), 1, 30'000);
        const QByteArray plain = PdfExportService().build(*AthleteRepository().find(u"1"_s), std::nullopt);
        // The saved report holds as many image objects as one built without a logo.
        QCOMPARE(app.platform.saveCalls.first().bytes.count("/Subtype /Image"), plain.count("/Subtype /Image"));
    }

    void noLogo_cannotBeRemoved()
    {
        App app;
        app.start();
        onNextDialog([&](QDialog *dialog) {
            QVERIFY(!widget<QPushButton>(dialog, u"logo-remove"_s)->isEnabled());
            QCOMPARE(widget<QLabel>(dialog, u"logo-preview"_s)->text(), u"Nessun logo: i report escono senza."_s);
            click(widget<QPushButton>(dialog, u"logo-close"_s));
        });
        click(widget<QPushButton>(&app.window, u"logo-button"_s));
        // With no logo, the dialog opens no file picker.
        QVERIFY(app.platform.openCalls.isEmpty());
    }

    void technicianChange_stampsOnlyNewSheets_data()
    {
        QTest::addColumn<QString>("answer"); // "Salva", "Annulla" or "Escape"
        QTest::addColumn<QString>("newAuthor");
        QTest::newRow("saved") << u"Salva"_s << u"Verdi Lucia"_s;
        QTest::newRow("cancelled") << u"Annulla"_s << u"Bianchi Anna"_s;
        QTest::newRow("escape") << u"Escape"_s << u"Bianchi Anna"_s;
    }
    void technicianChange_stampsOnlyNewSheets()
    {
        QFETCH(QString, answer);
        QFETCH(QString, newAuthor);
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s) });
        app.start();
        onNextDialog([&](QDialog *dialog) {
            auto *lastName = widget<TextField>(dialog, u"technician-last-name"_s);
            // The dialog starts filled with the stored technician.
            QCOMPARE(lastName->text(), u"Bianchi"_s);
            QCOMPARE(widget<TextField>(dialog, u"technician-first-name"_s)->text(), u"Anna"_s);
            lastName->setText(u"Verdi"_s);
            widget<TextField>(dialog, u"technician-first-name"_s)->setText(u"Lucia"_s);
            if (answer == u"Escape"_s)
                QTest::keyClick(dialog, Qt::Key_Escape);
            else if (answer == u"Annulla"_s)
                click(widget<QPushButton>(dialog, u"technician-cancel"_s));
            else
                click(widget<QPushButton>(dialog, u"technician-save"_s));
        });
        // Opens the technician dialog through the menu action titled "&Tecnico…".
        for (QAction *action : app.window.findChildren<QAction *>()) {
            if (action->text() == u"&Tecnico…"_s)
                action->trigger();
        }
        // Polled until the dialog is gone.
        QTRY_VERIFY(!app.window.findChild<QDialog *>(u"technician-dialog"_s));
        // Whatever the answer, the existing sheet keeps its author.
        QCOMPARE(AthleteRepository().find(u"1"_s)->authorName(), u"Bianchi Anna"_s);
        app.home().newSheet();
        // New sheets go to the end of the library's list, so the last entry is the one just
        // created.
        const QString created = app.home().library().sheets().last().id;
        QCOMPARE(AthleteRepository().find(created)->authorName(), newAuthor);
        // The first word of the expected author is the surname, so it must match what was stored.
        QCOMPARE(TechnicianStore().load()->lastName, newAuthor.section(u' ', 0, 0));
    }

    void damagedStoredLogo_keepsTheOrganization()
    {
        App app;
        SettingsRepository().write(u"branding_organization"_s, u"Arcieri del Lago"_s);
        // "***" is not a readable logo.
        SettingsRepository().write(u"branding_logo"_s, u"***"_s);
        app.start();
        QCOMPARE(app.window.windowTitle(), u"Velmora - Arcieri del Lago"_s);
        QCOMPARE(app.window.root().branding().logoBytes(), std::nullopt);
        // The unreadable logo is left stored as it was, never rewritten.
        QCOMPARE(SettingsRepository().read(u"branding_logo"_s), u"***"_s);
    }

    // ---- The window

    void menu_actionsWorkOnlyWhereTheyApply()
    {
        App app;
        app.start();
        // Ctrl+N on the home screen creates a sheet and opens the editor.
        QTest::keyClick(&app.window, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(app.window.pages().top()->objectName(), u"athlete-form-page"_s);
        // Not over the editor: Ctrl+N there would stack sheets on sheets.
        QTest::keyClick(&app.window, Qt::Key_N, Qt::ControlModifier);
        // Still one sheet: the second Ctrl+N did nothing over the editor.
        QCOMPARE(AthleteRepository().summaries().size(), 1);
    }

    void closingTheWindow_storesTheOpenSheet()
    {
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s) });
        app.start();
        app.clickCard(u"1"_s);
        click(widget<SheetCard>(app.window.pages().top(), u"sheet-card-1"_s));
        auto *editor = qobject_cast<AthleteFormPage *>(app.window.pages().top());
        QVERIFY(editor);
        editor->session().setField(keys::nome, u"Maria"_s);
        // Closing succeeds and stores the open edit first.
        QVERIFY(app.window.close());
        QCOMPARE(AthleteRepository().find(u"1"_s)->field(keys::nome), u"Maria"_s);
        // the card shows the edit too
        QCOMPARE(app.home().library().find(u"1"_s)->displayName(), u"Rossi Maria"_s);
    }

    // An edit that cannot be stored is never dropped without asking.
    void closingWithAFailingSave_asksFirst()
    {
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s) });
        app.start();
        app.home().openSheet(u"1"_s);
        auto *editor = qobject_cast<AthleteFormPage *>(app.window.pages().top());
        QVERIFY(editor);
        // Inserts into athlete_sheets abort, so the open edit cannot be stored.
        exec("CREATE TRIGGER full BEFORE INSERT ON athlete_sheets BEGIN SELECT RAISE(ABORT, 'disco pieno'); END");
        editor->session().setField(keys::nome, u"Maria"_s);
        QString title;
        onNextDialog([&](QDialog *dialog) {
            title = dialogTitle(dialog);
            click(widget<QPushButton>(dialog, u"dialog-cancel"_s));
        });
        // The save fails, the user is asked, and "Annulla" keeps the window open, so close()
        // returns false.
        QVERIFY(!app.window.close());
        QCOMPARE(title, u"Modifiche non salvate"_s);
        QVERIFY(app.window.isVisible());

        exec("DROP TRIGGER full");
        // With the trigger gone the save succeeds and the window closes.
        QVERIFY(app.window.close());
        QCOMPARE(AthleteRepository().find(u"1"_s)->field(keys::nome), u"Maria"_s);
    }
};

// Widgets are tested, so a full application object is created.
QTEST_MAIN(TestHomeScreen)
#include "tst_home_screen.moc"
