// The automatic backups from the window: a copy as it closes, one before every import, the
// dialog that lists, merges and restores them, and the folder chosen on this machine.
#include "backup/backup_test_support.h"
#include "backup/vlm_backup_codec.h"
#include "platform/machine_settings.h"
#include "repositories/athlete_repository.h"
#include "screens/home/backup_actions.h"
#include "services/backup/backup_service.h"
#include "services/sheet_library.h"
#include "support/test_files.h"
#include "ui/app_fixture.h"
#include "ui/ui_driver.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace velmora;
using namespace velmora::testing;
using namespace Qt::StringLiterals;

namespace {

QStringList backupsIn(const QString &folder)
{
    return QDir(folder).entryList({ u"*.vlm"_s }, QDir::Files, QDir::Name);
}

QString defaultFolder(const App &app)
{
    return app.database.dir() + u"/backups"_s;
}

// A backup file holding Neri Ada and Blu Bruno.
QByteArray otherCoachsFile()
{
    Json document = emptyDocument();
    addSheet(document, "b", "Neri", "Ada", "2025-02-01", "Marco", "Verdi");
    addSheet(document, "c", "Blu", "Bruno", "2025-02-01", "Marco", "Verdi");
    return VlmBackupCodec().encrypt(text(document));
}

class TstBackupScreens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { machineSettings().remove(u"backups"_s); }

    void closingTheWindow_writesTodaysCopy()
    {
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s) });
        app.start();
        app.window.close();
        app.home().waitForBackgroundWork();
        QCOMPARE(backupsIn(defaultFolder(app)), QStringList { u"velmora-2025-01-07.vlm"_s });
        // Nothing changed since: a second close writes nothing new.
        app.home().backups().backUp();
        app.home().waitForBackgroundWork();
        QCOMPARE(backupsIn(defaultFolder(app)).size(), 1);
    }

    // A database without sheets, a first start: nothing worth a copy as the window closes.
    void closingWithoutSheets_writesNoCopy()
    {
        App app;
        app.start();
        app.window.close();
        app.home().waitForBackgroundWork();
        QVERIFY(backupsIn(defaultFolder(app)).isEmpty());
    }

    void import_backsUpFirst_orDoesNotRun_data()
    {
        QTest::addColumn<bool>("folderBlocked");
        QTest::newRow("copy written") << false;
        QTest::newRow("copy impossible") << true;
    }
    void import_backsUpFirst_orDoesNotRun()
    {
        QFETCH(bool, folderBlocked);
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s, u"2025-01-07"_s) });
        app.start();
        if (folderBlocked) {
            QFile blocker(defaultFolder(app));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        app.platform.fileToOpen = OpenedFile { u"backup.vlm"_s, otherCoachsFile() };
        onNextDialog([](QDialog *preview) { click(widget<QPushButton>(preview, u"dialog-accept"_s)); });
        click(widget<QToolButton>(&app.window, u"import-database-button"_s));
        app.home().waitForBackgroundWork();
        if (folderBlocked) {
            QTRY_VERIFY2(app.message().contains(u"Importazione non eseguita"_s), qPrintable(app.message()));
            QCOMPARE(AthleteRepository().summaries().size(), 1);
            return;
        }
        QTRY_COMPARE(app.message(), u"Database importato: 2 schede nuove, 0 già presenti"_s);
        const QStringList copies = backupsIn(defaultFolder(app));
        QCOMPARE(copies.size(), 1);
        QVERIFY(copies.first().startsWith(u"prima-importazione-2025-01-07-"_s));
        // The copy holds the database as it was before the import.
        const QList<BackupFile> listed = BackupService(app.database.path(), app.clock).copies();
        QCOMPARE(listed.first().sheetCount, std::optional<qsizetype>(1));
    }

    void dialog_restoresACopy_andItsOwnCopyUndoesIt()
    {
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s) });
        app.start();
        app.home().backups().backUp();
        app.home().waitForBackgroundWork();
        // Another sheet after the copy: the restore takes it away, the undo brings it back.
        AthleteRepository().save(sheetOf(u"2"_s, u"Verdi"_s, u"Ugo"_s));
        app.home().library().reload();
        bool asked = false;
        onNextDialog([&](QDialog *dialog) {
            auto *list = widget<QTreeWidget>(dialog, u"backups-list"_s);
            QCOMPARE(list->topLevelItemCount(), 1);
            QCOMPARE(list->topLevelItem(0)->text(1), u"giornaliero"_s);
            QCOMPARE(list->topLevelItem(0)->text(3), u"1"_s);
            QVERIFY(widget<QLabel>(dialog, u"backups-folder"_s)
                        ->text()
                        .contains(QDir::toNativeSeparators(defaultFolder(app))));
            onNextDialog([&](QDialog *question) {
                asked = true;
                click(widget<QPushButton>(question, u"dialog-accept"_s));
            });
            click(widget<QPushButton>(dialog, u"backups-restore"_s));
        });
        app.home().showBackups();
        QVERIFY(asked);
        app.home().waitForBackgroundWork();
        QTRY_VERIFY2(app.message().startsWith(u"Database ripristinato: 1 scheda"_s), qPrintable(app.message()));
        QCOMPARE(AthleteRepository().summaries().size(), 1);
        QTRY_COMPARE(app.model().rowCount(), 1);

        // The copy written before the restore is listed first and restores the two sheets.
        const QList<BackupFile> listed = BackupService(app.database.path(), app.clock).copies();
        QCOMPARE(listed.first().kind, BackupKind::BeforeRestore);
        onNextDialog([&](QDialog *dialog) {
            onNextDialog([&](QDialog *question) { click(widget<QPushButton>(question, u"dialog-accept"_s)); });
            click(widget<QPushButton>(dialog, u"backups-restore"_s));
        });
        app.home().showBackups();
        app.home().waitForBackgroundWork();
        QTRY_COMPARE(app.model().rowCount(), 2);
    }

    void dialog_mergesACopy()
    {
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s) });
        app.start();
        QDir().mkpath(defaultFolder(app));
        QFile copy(defaultFolder(app) + u"/velmora-2025-01-01.vlm"_s);
        QVERIFY(copy.open(QIODevice::WriteOnly) && copy.write(otherCoachsFile()) > 0);
        copy.close();
        onNextDialog([&](QDialog *dialog) {
            onNextDialog([](QDialog *preview) { click(widget<QPushButton>(preview, u"dialog-accept"_s)); });
            // A copy the index does not know is counted first, on a worker.
            QTRY_VERIFY(widget<QPushButton>(dialog, u"backups-merge"_s)->isEnabled());
            click(widget<QPushButton>(dialog, u"backups-merge"_s));
        });
        app.home().showBackups();
        app.home().waitForBackgroundWork();
        QTRY_COMPARE(app.message(), u"Database importato: 2 schede nuove, 0 già presenti"_s);
        QTRY_COMPARE(app.model().rowCount(), 3);
    }

    // A copy the index does not know (copied in by hand) is opened on a worker: the dialog shows
    // at once, and its count comes when it has been read.
    void dialog_countsUnknownCopiesWithoutWaiting()
    {
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s) });
        app.start();
        QDir().mkpath(defaultFolder(app));
        // Large enough to take a while to read: what the dialog shows meanwhile can be seen.
        Json document = emptyDocument();
        addSheet(document, "b", "Neri", "Ada", "2025-02-01", "Marco", "Verdi");
        addSheet(document, "c", "Blu", "Bruno", "2025-02-01", "Marco", "Verdi");
        document["allegato"] = std::string(96 * 1024 * 1024, 'a');
        writeFile(defaultFolder(app) + u"/velmora-2025-01-01.vlm"_s, VlmBackupCodec().encrypt(text(document)));
        document = Json();
        QStringList seen;
        bool enabledAtFirst = true;
        onNextDialog([&](QDialog *dialog) {
            auto *list = widget<QTreeWidget>(dialog, u"backups-list"_s);
            seen << list->topLevelItem(0)->text(3);
            enabledAtFirst = widget<QPushButton>(dialog, u"backups-restore"_s)->isEnabled();
            QTRY_COMPARE(list->topLevelItem(0)->text(3), u"2"_s);
            seen << list->topLevelItem(0)->text(3);
            QVERIFY(widget<QPushButton>(dialog, u"backups-restore"_s)->isEnabled());
            dialog->reject();
        });
        app.home().showBackups();
        QCOMPARE(seen, (QStringList { u"in lettura…"_s, u"2"_s }));
        QVERIFY(!enabledAtFirst);
    }

    // A copy that fails as the window closes is told at the next start, once, and the day it
    // is missing shows in the dialog until a later copy is written.
    void failedCopyAtClose_isToldAtTheNextStart()
    {
        {
            App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s) });
            app.start();
            writeFile(defaultFolder(app), "non una cartella");
            app.window.close();
            app.home().waitForBackgroundWork();
        }
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s) });
        app.start();
        QTRY_VERIFY2(app.message().startsWith(u"L’ultimo backup automatico non è riuscito: impossibile creare la "
                                              u"cartella"_s),
            qPrintable(app.message()));
        QCOMPARE(BackupService::takeFailureNotice(), std::nullopt);
        onNextDialog([&](QDialog *dialog) {
            auto *list = widget<QTreeWidget>(dialog, u"backups-list"_s);
            QCOMPARE(list->topLevelItem(0)->text(0), u"07/01/2025"_s);
            QCOMPARE(list->topLevelItem(0)->text(3), u"non riuscito"_s);
            QCOMPARE(list->currentItem(), nullptr);
            dialog->reject();
        });
        app.home().showBackups();
        app.home().backups().backUp();
        app.home().waitForBackgroundWork();
        QCOMPARE(BackupService::missingDay(), std::nullopt);
    }

    // One backup operation at a time: the File menu's entries wait for the one under way.
    void fileMenu_waitsForTheOperationUnderWay()
    {
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s) });
        app.start();
        QList<QAction *> entries;
        for (QAction *action : app.window.menuBar()->actions().first()->menu()->actions()) {
            if (action->text().contains(u"database"_s) || action->text().contains(u"Backup"_s))
                entries << action;
        }
        QCOMPARE(entries.size(), 3);
        app.platform.savePath = app.database.dir() + u"/copia.vlm"_s;
        answerExportPassword();
        click(widget<QToolButton>(&app.window, u"export-database-button"_s));
        QTRY_VERIFY(app.home().isBackupBusy());
        for (QAction *action : entries)
            QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
        QTRY_COMPARE(app.message(), u"Database esportato"_s);
        for (QAction *action : entries)
            QVERIFY2(action->isEnabled(), qPrintable(action->text()));
    }

    void chosenFolder_isKept_andAMissingOneFallsBack()
    {
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s) });
        app.start();
        const QString chosen = app.database.dir() + u"/sincronizzata"_s;
        QVERIFY(QDir().mkpath(chosen));
        app.platform.folderToChoose = chosen;
        onNextDialog([&](QDialog *dialog) {
            click(widget<QPushButton>(dialog, u"backups-change-folder"_s));
            QVERIFY(widget<QLabel>(dialog, u"backups-folder"_s)->text().contains(QDir::toNativeSeparators(chosen)));
            click(widget<QPushButton>(dialog, u"backups-show-folder"_s));
            dialog->reject();
        });
        app.home().showBackups();
        QCOMPARE(backupFolder::chosen(), std::optional<QString>(chosen));
        QCOMPARE(app.platform.shownFolders, QStringList { chosen });
        app.home().backups().backUp();
        app.home().waitForBackgroundWork();
        QCOMPARE(backupsIn(chosen), QStringList { u"velmora-2025-01-07.vlm"_s });

        // The folder goes (an unplugged disk): the next copy lands beside the database, and says so.
        QVERIFY(QDir(chosen).removeRecursively());
        AthleteRepository().save(sheetOf(u"2"_s, u"Verdi"_s, u"Ugo"_s));
        app.clock.advance(std::chrono::hours(24));
        app.home().backups().backUp();
        app.home().waitForBackgroundWork();
        QCOMPARE(backupsIn(defaultFolder(app)), QStringList { u"velmora-2025-01-08.vlm"_s });
        QVERIFY2(app.message().contains(u"scritto in"_s), qPrintable(app.message()));
        QCOMPARE(backupFolder::chosen(), std::optional<QString>(chosen));
    }
};

} // namespace

QTEST_MAIN(TstBackupScreens)
#include "tst_backup_screens.moc"
