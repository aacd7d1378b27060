// Reports for the group from the window: choosing athletes in the grid with the mouse and the
// keyboard, the dialog's options, the question about existing files, the progress, Annulla and
// the end, driven through the real widgets.
#include "app_fixture.h"
#include "ui_driver.h"

#include "screens/home/report_batch_dialog.h"
#include "support/sheet_fixture.h"
#include "widgets/page_stack.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using namespace velmora::testing;
using namespace Qt::StringLiterals;

namespace {

// Five athletes with two sheets each: ids 100 to 104 dated January 2025 and ids 200 to 204 dated
// June 2024, so each athlete's latest sheet is its 1xx one. For example, i = 3 gives "103" and
// "203" for Neri, dated 2025-01-04 and 2024-06-04.
QList<AthleteSheet> sheets()
{
    QList<AthleteSheet> list;
    const QStringList surnames { u"Rossi"_s, u"Bianchi"_s, u"Verdi"_s, u"Neri"_s, u"Gallo"_s };
    for (qsizetype i = 0; i < surnames.size(); ++i) {
        list.append(sheetOf(u"%1"_s.arg(100 + i), surnames[i], u"Anna"_s, u"2025-01-0%1"_s.arg(i + 1), int(i)));
        list.append(sheetOf(u"%1"_s.arg(200 + i), surnames[i], u"Anna"_s, u"2024-06-0%1"_s.arg(i + 1), int(i)));
    }
    return list;
}

void clickWith(AthleteGridView &view, const QString &sheetId, const App &app, Qt::KeyboardModifiers modifiers)
{
    // The card is found through the model row of the sheet id, so the click lands on whichever
    // card that athlete has in the current sort and filter.
    const QRect card = view.cardRect(app.model().index(app.rowOf(sheetId)));
    // The press goes to the viewport because that is where a scroll view receives its mouse
    // events.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, card.center());
}

// A radio button or tick box clicked on its indicator, as the mouse does.
void choose(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

ReportBatchDialog *openDialog(App &app)
{
    click(&app.home().grid().reportsButton());
    settle();
    // The click's dialog is modal, so after settle() it is the active modal widget. qFatal ends
    // the whole run, since no later step means anything without the dialog.
    auto *dialog = qobject_cast<ReportBatchDialog *>(QApplication::activeModalWidget());
    if (!dialog)
        qFatal("no report dialog");
    return dialog;
}

// Waits for the batch of the dialog to end.
void waitForEnd(ReportBatchDialog *dialog)
{
    // The spy exists before result() is read, so a finish that happens in between is still caught.
    QSignalSpy finished(dialog, &ReportBatchDialog::batchFinished);
    // A batch that has already ended has a result and will not signal again, so waiting here would
    // only time out.
    if (!dialog->result())
        QVERIFY(finished.wait(60'000));
}

} // namespace

// QtTest runs each private slot as one test. Each test builds its own App from fresh sheets, so no
// choice or file carries over from one test to the next.
class TestReportBatchDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Ctrl and Shift choose without opening; a plain click still opens the athlete.
    void grid_choosesWithModifiers()
    {
        App app(sheets());
        app.start();
        AthleteGridView &view = app.view();
        clickWith(view, u"100"_s, app, Qt::ControlModifier);
        clickWith(view, u"102"_s, app, Qt::ControlModifier);
        QCOMPARE(view.selectedRows().size(), 2);
        QCOMPARE(widget<QLabel>(&app.window, u"selection-count"_s)->text(), u"2 atleti scelti"_s);
        // Modifier clicks leave home on top of the page stack, so no athlete was opened.
        QCOMPARE(app.window.pages().top(), &app.home());
        // Shift extends from the last chosen to this one.
        clickWith(view, u"104"_s, app, Qt::ShiftModifier);
        // Only a lower bound is checked: how many rows lie between 102 and 104 depends on the
        // grid's order.
        QVERIFY(view.selectedRows().size() >= 3);
        clickWith(view, u"104"_s, app, Qt::ControlModifier);
        // Escape lets them go.
        QTest::keyClick(&view, Qt::Key_Escape);
        QVERIFY(view.selectedRows().isEmpty());
        // A plain click with nothing chosen opens the athlete, so home is no longer on top.
        clickWith(view, u"101"_s, app, Qt::NoModifier);
        settle();
        QVERIFY(app.window.pages().top() != &app.home());
    }

    // "Seleziona" from the keyboard: Space and Enter choose, arrows move, Escape ends.
    void grid_selectModeByKeyboard()
    {
        App app(sheets());
        app.start();
        AthleteGridView &view = app.view();
        QPushButton &select = app.home().grid().selectButton();
        select.setFocus();
        QTest::keyClick(&select, Qt::Key_Space);
        QVERIFY(view.isSelecting());
        // Turning on select mode moves the focus to the grid, so the key presses below reach the
        // view.
        QVERIFY(view.hasFocus());
        view.setCurrentIndex(app.model().index(0));
        // Space chooses row 0, Right moves to row 1, Return chooses it, and the last Right only
        // moves. That leaves {0, 1}.
        QTest::keyClick(&view, Qt::Key_Space);
        QTest::keyClick(&view, Qt::Key_Right);
        QTest::keyClick(&view, Qt::Key_Return);
        QTest::keyClick(&view, Qt::Key_Right);
        QCOMPARE(view.selectedRows(), (QList<int> { 0, 1 }));
        QCOMPARE(app.window.pages().top(), &app.home());
        // A click chooses too, and a second one takes it back.
        clickWith(view, u"102"_s, app, Qt::NoModifier);
        QCOMPARE(view.selectedRows().size(), 3);
        clickWith(view, u"102"_s, app, Qt::NoModifier);
        QCOMPARE(view.selectedRows().size(), 2);
        QTest::keyClick(&view, Qt::Key_Escape);
        QVERIFY(!view.isSelecting());
        QVERIFY(!select.isChecked());
        QVERIFY(view.selectedRows().isEmpty());
    }

    // The chosen athletes' latest sheets, one file each, then "Apri cartella".
    void dialog_makesTheChosenAthletesReports()
    {
        App app(sheets());
        app.start();
        QTemporaryDir out;
        // The fixture's folder chooser returns this path, so the choose-folder click below needs
        // no native dialog.
        app.platform.folderToChoose = out.path();
        clickWith(app.view(), u"100"_s, app, Qt::ControlModifier);
        clickWith(app.view(), u"103"_s, app, Qt::ControlModifier);
        ReportBatchDialog *dialog = openDialog(app);
        QCOMPARE(widget<QLabel>(dialog, u"batch-athletes"_s)->text(), u"2 atleti scelti"_s);
        click(widget<QPushButton>(dialog, u"batch-choose-folder"_s));
        QCOMPARE(dialog->folder(), out.path());
        // This kind adds the "_sintesi" suffix seen in the expected names.
        choose(widget<QRadioButton>(dialog, u"batch-kind-second"_s));
        click(widget<QPushButton>(dialog, u"batch-create"_s));
        waitForEnd(dialog);
        QVERIFY(widget<QLabel>(dialog, u"batch-result"_s)->text().startsWith(u"2 report creati in "_s));
        // The list is sorted by name, so Neri comes before Rossi. Only their January 2025 sheets
        // (103 and 100) appear, not the 2024 ones.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files, QDir::Name),
            (QStringList {
                u"Neri_Anna_Sxxxx_2025-01-04_sintesi.pdf"_s, u"Rossi_Anna_Sxxxx_2025-01-01_sintesi.pdf"_s }));
        // The progress bar ends at the number of reports.
        QCOMPARE(widget<QProgressBar>(dialog, u"batch-progress"_s)->value(), 2);
        click(widget<QPushButton>(dialog, u"open-folder-button"_s));
        // The platform stand records the folders it is asked to show, so the test can read them
        // back instead of opening a file manager.
        QCOMPARE(app.platform.shownFolders, QStringList { out.path() });
        click(widget<QPushButton>(dialog, u"batch-close"_s));
        settle();
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Nothing chosen: the athletes shown, here those the search finds; all their sheets in one PDF.
    void dialog_withoutChoiceTakesTheAthletesShown()
    {
        App app(sheets());
        app.start();
        QTemporaryDir out;
        // The search leaves only Rossi shown, and with nothing chosen the dialog counts the
        // athletes shown.
        app.model().setSearchText(u"rossi"_s);
        ReportBatchDialog *dialog = openDialog(app);
        QCOMPARE(widget<QLabel>(dialog, u"batch-athletes"_s)->text(), u"1 atleta mostrato"_s);
        dialog->setFolder(out.path());
        choose(widget<QRadioButton>(dialog, u"batch-sheets-second"_s));
        choose(widget<QCheckBox>(dialog, u"batch-compare"_s));
        choose(widget<QRadioButton>(dialog, u"batch-files-second"_s));
        // The sheets choice survives the later files choice, so the two belong to separate button
        // groups.
        QVERIFY(widget<QRadioButton>(dialog, u"batch-sheets-second"_s)->isChecked());
        // The request can be read before anything is written. Rossi has two sheets here (100 and
        // 200), and "200" is the earlier one.
        const reports::BatchRequest request = dialog->request();
        QCOMPARE(request.reports.size(), 2);
        QCOMPARE(request.reports.last().earlierId, u"200"_s);
        click(widget<QPushButton>(dialog, u"batch-create"_s));
        waitForEnd(dialog);
        const QStringList files = QDir(out.path()).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QVERIFY(files.first().startsWith(u"Report_"_s));
        dialog->accept();
    }

    // One question for the whole batch: replace, keep both, or not start.
    void dialog_asksOnceAboutExistingFiles_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("oldKept");
        QTest::addColumn<bool>("started");
        // Each row gives the button pressed on the question, how many files the folder should hold
        // at the end, whether the old content survives, and whether the batch runs.
        QTest::newRow("sostituisci") << u"overwrite-replace"_s << 2 << false << true;
        QTest::newRow("mantieni entrambi") << u"overwrite-keep"_s << 4 << true << true;
        QTest::newRow("annulla") << u"dialog-cancel"_s << 2 << true << false;
    }
    void dialog_asksOnceAboutExistingFiles()
    {
        QFETCH(QString, answer);
        QFETCH(int, files);
        QFETCH(bool, oldKept);
        QFETCH(bool, started);
        App app(sheets());
        app.start();
        QTemporaryDir out;
        // These names are the ones the default kind writes for sheets 100 and 101, so both chosen
        // reports collide.
        for (const QString &name : { u"Rossi_Anna_Sxxxx_2025-01-01.pdf"_s, u"Bianchi_Anna_Sxxxx_2025-01-02.pdf"_s }) {
            QFile old(out.filePath(name));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("%PDF-1.4 di prima");
        }
        clickWith(app.view(), u"100"_s, app, Qt::ControlModifier);
        clickWith(app.view(), u"101"_s, app, Qt::ControlModifier);
        ReportBatchDialog *dialog = openDialog(app);
        dialog->setFolder(out.path());
        int asked = 0;
        QString question;
        // The handler counts its calls, so the test can show that one question covers both
        // existing files.
        onNextDialog([&](QDialog *overwrite) {
            ++asked;
            question = widget<QLabel>(overwrite, u"dialog-text"_s)->text();
            click(widget<QPushButton>(overwrite, answer));
        });
        click(widget<QPushButton>(dialog, u"batch-create"_s));
        // When the question is refused the batch never runs and batchFinished never comes, so
        // waiting would fail.
        if (started)
            waitForEnd(dialog);
        // Gives any second question time to appear before `asked` is checked.
        settle(50);
        QCOMPARE(asked, 1);
        QVERIFY(question.startsWith(u"2 file esistono già in questa cartella."_s));
        QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), files);
        QFile old(out.filePath(u"Rossi_Anna_Sxxxx_2025-01-01.pdf"_s));
        QVERIFY(old.open(QIODevice::ReadOnly));
        // The old content is compared with the flag: it should be overwritten only on replace.
        QCOMPARE(old.readAll() == "%PDF-1.4 di prima", oldKept);
        // Not started: the options are still there, to choose another folder.
        QCOMPARE(widget<QPushButton>(dialog, u"batch-create"_s)->isVisible(), !started);
        dialog->done(QDialog::Rejected);
    }

    // Annulla during the run: the end says so, the window never stalls meanwhile.
    void dialog_cancelMidRun()
    {
        QList<AthleteSheet> many;
        // Forty full sheets make the run long enough to cancel part-way through.
        for (int i = 0; i < 40; ++i)
            many.append(testing::fullSheet(i));
        App app(many);
        app.start();
        QTemporaryDir out;
        ReportBatchDialog *dialog = openDialog(app);
        dialog->setFolder(out.path());
        click(widget<QPushButton>(dialog, u"batch-create"_s));
        QSignalSpy progressed(widget<QProgressBar>(dialog, u"batch-progress"_s), &QProgressBar::valueChanged);
        // The loop also stops if the batch already ended, since no further valueChanged would
        // arrive.
        while (widget<QProgressBar>(dialog, u"batch-progress"_s)->value() < 2 && !dialog->result())
            QVERIFY(progressed.wait(30'000));
        // The count label shows the total, 40, while the run is in progress.
        QVERIFY(widget<QLabel>(dialog, u"batch-count"_s)->text().endsWith(u" di 40"_s));
        // Closing the dialog while it runs is Annulla too.
        dialog->reject();
        // The dialog stays open after reject, so it can show the end of the run.
        QVERIFY(dialog->isVisible());
        waitForEnd(dialog);
        // Either outcome is accepted: the run may finish all 40 before the cancel reaches it.
        QVERIFY(dialog->result()->cancelled || dialog->result()->written.size() == 40);
        const QString result = widget<QLabel>(dialog, u"batch-result"_s)->text();
        if (dialog->result()->cancelled)
            QVERIFY2(
                result.contains(u"poi annullati gli altri"_s) || result.contains(u"nessun file"_s), qPrintable(result));
        // The files on disk match what the result reports as written, so a cancelled run leaves
        // nothing extra behind.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), dialog->result()->written.size());
        dialog->reject();
        // Once the run has ended, a reject closes the dialog.
        QVERIFY(!dialog->isVisible());
    }

    // A sheet that fails is named at the end; the others are made.
    void dialog_namesWhatFailed()
    {
        App app(sheets());
        app.start();
        QTemporaryDir out;
        // A folder stands where one report's file would go.
        QVERIFY(QDir(out.path()).mkdir(u"Verdi_Anna_Sxxxx_2025-01-03.pdf"_s));
        // Every athlete is named Anna, so all five are shown.
        app.model().setSearchText(u"anna"_s);
        ReportBatchDialog *dialog = openDialog(app);
        dialog->setFolder(out.path());
        // If the overwrite question comes up, it is answered with replace so the run starts.
        onNextDialog([](QDialog *overwrite) { click(widget<QPushButton>(overwrite, u"overwrite-replace"_s)); });
        click(widget<QPushButton>(dialog, u"batch-create"_s));
        waitForEnd(dialog);
        // Four of the five reports are written; only Verdi's is missing.
        QVERIFY(widget<QLabel>(dialog, u"batch-result"_s)->text().startsWith(u"4 report creati in "_s));
        const QString failures = widget<QLabel>(dialog, u"batch-failures"_s)->text();
        // The failing sheet is named by surname, name and date, with 2025-01-03 shown as
        // 03/01/2025.
        QVERIFY2(failures.startsWith(u"Non riuscito:\n• Verdi Anna del 03/01/2025: "_s), qPrintable(failures));
        dialog->reject();
    }
};

// QTEST_MAIN supplies main(), and the moc include is needed because a Q_OBJECT class is declared
// in this .cpp.
QTEST_MAIN(TestReportBatchDialog)
#include "tst_report_batch_dialog.moc"
