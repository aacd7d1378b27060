// The automatic backups from the window: a copy as it closes, one before every import, the
// dialog that lists, merges and restores them, and the folder chosen on this machine.
#include "backup/backup_test_support.h"
#include "platform/machine_settings.h"
#include "repositories/athlete_repository.h"
#include "screens/home/backup_actions.h"
#include "services/backup/vlm_backup_codec.h"
#include "services/sheet_library.h"
#include "ui/app_fixture.h"
#include "ui/ui_driver.h"

#include <QDir>
#include <QFile>
#include <QLabel>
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
        const QList<BackupFile> listed = HomeBackups::listAll(app.database.path());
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
        const QList<BackupFile> listed = HomeBackups::listAll(app.database.path());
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
            click(widget<QPushButton>(dialog, u"backups-merge"_s));
        });
        app.home().showBackups();
        app.home().waitForBackgroundWork();
        QTRY_COMPARE(app.message(), u"Database importato: 2 schede nuove, 0 già presenti"_s);
        QTRY_COMPARE(app.model().rowCount(), 3);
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
