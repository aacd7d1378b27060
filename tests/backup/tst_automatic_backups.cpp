/*
 * Tests the automatic copies of the backup service over a temporary database and a fake clock. It
 * covers daily copies written only after the sheets change, their rotation over a month, copies
 * made before an import, failed writes with their one-time notice, removal of leftovers, restore
 * and the copy that undoes it, and files left by a writer process killed mid-write. Each test sets
 * the clock with `dayAt` before each request and changes sheets through `AthleteRepository`. It
 * then checks the folder's names or bytes. Failures are injected through a write hook given to a
 * second `BackupService` over the same database file.
 */
#include "backup/backup_test_support.h"
#include "backup/vlm_backup_codec.h"
#include "database/app_database.h"
#include "platform/atomic_file.h"
#include "platform/file_access.h"
#include "repositories/athlete_repository.h"
#include "repositories/technician_repository.h"
#include "services/backup/backup_service.h"
#include "support/fake_clock.h"
#include "support/sheet_fixture.h"
#include "support/test_database.h"
#include "support/test_files.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

#include <cerrno>

using namespace velmora;
using namespace Qt::StringLiterals;

namespace {

// 18:00 local on the `day`th day after Monday 6 January 2025.
qint64 dayAt(int day, int hour = 18)
{
    // The local date-time's milliseconds are multiplied by 1000 because the fake clock counts
    // microseconds. For example, `dayAt(1)` is 7 January 2025 at 18:00 local time, and `dayAt(8,
    // 20)` is 14 January at 20:00.
    return QDateTime(QDate(2025, 1, 6).addDays(day), QTime(hour, 0)).toMSecsSinceEpoch() * 1000;
}

// Lists only `.vlm` files, hidden ones included. They come in QDir's default name order, and the
// expected lists are sorted before they are compared with it.
QStringList namesIn(const QString &folder)
{
    QStringList names;
    for (const QString &name : QDir(folder).entryList({ u"*.vlm"_s }, QDir::Files | QDir::Hidden))
        names << name;
    return names;
}

// Every file of the folder by name with its bytes: equal maps mean nothing was touched.
QMap<QString, QByteArray> contentsOf(const QString &folder)
{
    // Unlike `namesIn`, this takes every file, of any extension. So a leftover temporary file or a
    // rewritten copy would make two maps differ.
    QMap<QString, QByteArray> files;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        files.insert(name, testing::readFile(QDir(folder).filePath(name)));
    return files;
}

// Each seed saves a different full sheet, so every call adds one sheet. Eight calls with seeds 0
// to 7 plus one with seed 100 give the 9 sheets the failure test expects.
void changeDatabase(int seed)
{
    AthleteRepository().save(testing::fullSheet(seed));
}

// The daily copy's file name for that day. For example, day 13 gives `velmora-2025-01-19.vlm`.
QString daily(int day)
{
    return u"velmora-%1.vlm"_s.arg(QDate(2025, 1, 6).addDays(day).toString(u"yyyy-MM-dd"_s));
}

// How a test's disk fails a write.
enum class Fault { FlippedByte, Truncated, DiskFull };

} // namespace

class TestAutomaticBackups : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt's test mode points QStandardPaths at test locations, so no test touches the user's real
    // folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Every day at 18:00 the window asks for a copy; on the days listed the sheets changed
    // first, on the others nothing may be written. Copies before an import are made at 09:00.
    void rotation_overAMonth_data()
    {
        // The days, counted from 6 January, on which a sheet is saved before the 18:00 request.
        QTest::addColumn<QList<int>>("changeDays");
        // The days on which a pre-import copy is asked for at 09:00, before that day's daily
        // request.
        QTest::addColumn<QList<int>>("importDays");
        // Every file name expected in the folder after day 30.
        QTest::addColumn<QStringList>("remaining");
        // Days 0 to 30, which is 6 January to 5 February.
        QList<int> everyDay;
        for (int day = 0; day <= 30; ++day)
            everyDay << day;
        // Wednesday 5 February: the 7 newest, and the newest of the weeks from 13 and 20 January.
        QTest::newRow("a change every day")
            << everyDay << QList<int> { 0, 10 }
            << QStringList { daily(13), daily(20), daily(24), daily(25), daily(26), daily(27), daily(28), daily(29),
                   daily(30), u"prima-importazione-2025-01-16-090000.vlm"_s };
        // Copies of the first week are the oldest of the 7 newest, or beyond them and the 4 weeks.
        QTest::newRow("a busy first week, then rare changes")
            << QList<int> { 0, 1, 2, 3, 4, 5, 6, 14, 20, 21, 30 } << QList<int> {}
            << QStringList { daily(4), daily(5), daily(6), daily(14), daily(20), daily(21), daily(30) };
        // Only two daily copies are ever written, so neither is rotated out. Day 29 is 4 February,
        // the date in the pre-import name.
        QTest::newRow("two changes a month apart")
            << QList<int> { 0, 30 } << QList<int> { 29 }
            << QStringList { daily(0), daily(30), u"prima-importazione-2025-02-04-090000.vlm"_s };
    }
    // Replays 31 days with the clock moved forward and then checks both the folder's names and
    // what `copies()` reports about them.
    void rotation_overAMonth()
    {
        QFETCH(QList<int>, changeDays);
        QFETCH(QList<int>, importDays);
        QFETCH(QStringList, remaining);
        testing::TestDatabase database;
        AppDatabase::instance().connection(); // creates the file
        testing::FakeClock clock;
        const BackupService backups(database.path(), clock);
        for (int day = 0; day <= 30; ++day) {
            // The import copy is named by its own time, so day 10 gives
            // `prima-importazione-2025-01-16-090000.vlm`.
            if (importDays.contains(day)) {
                clock.set(dayAt(day, 9));
                QCOMPARE(QFileInfo(backups.backUpBeforeImport().path).fileName(),
                    u"prima-importazione-%1-090000.vlm"_s.arg(
                        QDate(2025, 1, 6).addDays(day).toString(u"yyyy-MM-dd"_s)));
            }
            clock.set(dayAt(day));
            const bool changed = changeDays.contains(day);
            if (changed)
                changeDatabase(day);
            // A copy must appear exactly on the days with a change; an unchanged day must write
            // nothing.
            const std::optional<BackupFile> written = backups.backUpIfChanged();
            QVERIFY2(written.has_value() == changed, qPrintable(u"giorno %1"_s.arg(day)));
        }
        // `namesIn` returns name order, so the expected list is sorted to match it.
        remaining.sort();
        QCOMPARE(namesIn(backups.folder().path), remaining);

        // `copies()` is expected to list the newest first, which the loop below checks pairwise.
        const QList<BackupFile> listed = backups.copies();
        QCOMPARE(listed.size(), remaining.size());
        QCOMPARE(listed.first().kind, BackupKind::Daily);
        // Day 30 at 18:00 is 5 February, the last daily request.
        QCOMPARE(listed.first().time, QDateTime(QDate(2025, 2, 5), QTime(18, 0)));
        // Each change day saved a sheet with a new seed, so the newest copy holds one sheet per
        // change day. In the first row that is 31.
        QCOMPARE(listed.first().sheetCount, qsizetype(changeDays.size()));
        // The reported size must match the file actually on disk.
        QCOMPARE(listed.first().size, QFileInfo(listed.first().path).size());
        for (qsizetype i = 1; i < listed.size(); ++i)
            QVERIFY(listed[i - 1].time >= listed[i].time);
    }

    // Set up with a copy on each of the last 8 days, so that a good copy today would rotate one
    // out; today's is either new or replaces one written earlier the same day.
    void failedCopy_keepsTheOldSet_data()
    {
        // How the injected write fails.
        QTest::addColumn<Fault>("fault");
        // Whether the failing copy falls on day 7, which already has a copy, or on a new day 8.
        QTest::addColumn<bool>("sameDay");
        // Text the failure message must contain.
        QTest::addColumn<QString>("cause");
        const QString verification = u"la verifica del file "_s;
        QTest::newRow("a byte changed on disk") << Fault::FlippedByte << false << verification;
        QTest::newRow("cut short, same day") << Fault::Truncated << true << verification;
        // The disk-full rows expect the same cause text the hook throws with, built by
        // `fileErrorCause(ENOSPC)`.
        QTest::newRow("disk full") << Fault::DiskFull << false << fileErrorCause(ENOSPC);
        QTest::newRow("disk full, same day") << Fault::DiskFull << true << fileErrorCause(ENOSPC);
    }
    // Eight good daily copies come first. Then a failing one must leave the folder byte-for-byte
    // the same, record the missing day, and report it exactly once. After that, a retry must
    // succeed.
    void failedCopy_keepsTheOldSet()
    {
        QFETCH(Fault, fault);
        QFETCH(bool, sameDay);
        QFETCH(QString, cause);
        testing::TestDatabase database;
        testing::FakeClock clock;
        const QString folder = BackupService::defaultFolder(database.path());
        const BackupService good(database.path(), clock);
        for (int day = 0; day < 8; ++day) {
            clock.set(dayAt(day));
            changeDatabase(day);
            QVERIFY(good.backUpIfChanged());
        }
        // The folder's bytes before the failing attempt.
        const QMap<QString, QByteArray> before = contentsOf(folder);

        // Captured by reference, so the hook can be switched off later for the retry.
        bool failing = true;
        // The document's text, between the header and the tag.
        const auto isText = [](const QByteArray &piece, qint64 offset) {
            return offset > 0 && piece.size() > 32;
        };
        // The hook sees each piece before it is written, with its file offset. Editing `piece`
        // changes what reaches the disk, and throwing makes the write fail.
        const BackupService faulty(database.path(), clock, [&](QByteArray &piece, qint64 offset) {
            if (!failing || !isText(piece, offset))
                return;
            switch (fault) {
            case Fault::FlippedByte:
                // Flips the lowest bit of the middle byte, so only the verification after writing
                // can catch it.
                piece[piece.size() / 2] = char(piece[piece.size() / 2] ^ 1);
                return;
            case Fault::Truncated:
                piece.truncate(piece.size() / 2);
                return;
            case Fault::DiskFull:
                throw Error(u"Impossibile scrivere il file: %1"_s.arg(fileErrorCause(ENOSPC)));
            }
        });
        // On the same day, a good copy would replace day 7's 18:00 file. On day 8 it would be a
        // ninth daily copy and rotate one out. Both must be prevented.
        clock.set(dayAt(sameDay ? 7 : 8, 20));
        // A new sheet, so the request has a change to copy.
        changeDatabase(100);
        const QString failure = testing::failureOf([&] { faulty.backUpIfChanged(); });
        QVERIFY2(
            failure.startsWith(u"Backup automatico non riuscito: "_s) && failure.contains(cause), qPrintable(failure));
        // No old copy was replaced or rotated out, and no partial or temporary file is left.
        QCOMPARE(contentsOf(folder), before);

        // Said at the next start, once, and the day's copy is missing until one is written.
        QCOMPARE(BackupService::missingDay(), std::optional(clock.now().date()));
        // The first take returns the notice with the same cause. The comparison that follows shows
        // the second take returns nothing.
        const std::optional<QString> notice = BackupService::takeFailureNotice();
        QVERIFY(notice);
        QVERIFY2(notice->startsWith(u"L’ultimo backup automatico non è riuscito: "_s) && notice->contains(cause),
            qPrintable(*notice));
        QCOMPARE(BackupService::takeFailureNotice(), std::nullopt);

        // Not counted: the next request tries again.
        failing = false;
        // The hook is still installed but no longer alters pieces, so the same service now writes
        // a good copy.
        const std::optional<BackupFile> retried = faulty.backUpIfChanged();
        QVERIFY(retried);
        // Seeds 0 to 7 and 100 make 9 sheets.
        QCOMPARE(retried->sheetCount, qsizetype(9));
        // A good copy on the same day clears the missing day.
        QCOMPARE(BackupService::missingDay(), std::nullopt);
    }

    // A database that never held a sheet has nothing to keep; once it had some, an empty one is a
    // state worth a copy (everything was deleted).
    void emptyDatabase_isCopiedOnlyOnceItHadSheets()
    {
        // Checks that a database that never held a sheet gets no copy, but the same database
        // emptied after holding one does.
        testing::TestDatabase database;
        AppDatabase::instance().connection();
        testing::FakeClock clock(dayAt(0));
        const BackupService backups(database.path(), clock);
        // No sheet has ever existed, so nothing is written and the folder stays empty.
        QCOMPARE(backups.backUpIfChanged(), std::nullopt);
        QCOMPARE(namesIn(backups.folder().path), QStringList());
        changeDatabase(1);
        QVERIFY(backups.backUpIfChanged());
        AthleteRepository().remove(testing::fullSheet(1).id());
        // The empty state is requested on the next day, after day 0's copy of one sheet.
        clock.set(dayAt(1));
        const std::optional<BackupFile> empty = backups.backUpIfChanged();
        QVERIFY(empty);
        // A copy with zero sheets is written because the database once had one.
        QCOMPARE(empty->sheetCount, qsizetype(0));
    }

    // What a copy killed half way left is removed; nothing else of the folder is touched.
    void leftovers_areRemoved()
    {
        // Five files are planted, all backdated one hour. Only the two named like this service's
        // own unfinished writes must go: the `.tmp` with a hex part and the `.vlm.nuovo`.
        testing::TestDatabase database;
        AppDatabase::instance().connection();
        testing::FakeClock clock(dayAt(0));
        const BackupService backups(database.path(), clock);
        const QString folder = backups.folder().path;
        QDir().mkpath(folder);
        for (const QString &name : { u".velmora-3f2a.tmp"_s, u".velmora-2025-01-06.vlm.nuovo"_s,
                 u"velmora-2025-01-05.vlm"_s, u"appunti.txt"_s, u".velmora-nonmio.tmp"_s })
            testing::writeFile(QDir(folder).filePath(name), "x");
        // Written before this process started, as a kill leaves them.
        const QDateTime earlier = QDateTime::currentDateTime().addSecs(-3600);
        // Every planted file gets a modification time one hour earlier, before this process
        // started.
        for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
            QFile file(QDir(folder).filePath(name));
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(earlier, QFileDevice::FileModificationTime));
        }
        // Cleans up the folder; the folder listing that follows gives the outcome.
        backups.tidyFolders();
        // Name order puts the dot file first. Another program's `.tmp`, a text file and an old
        // daily copy survive.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            (QStringList { u".velmora-nonmio.tmp"_s, u"appunti.txt"_s, u"velmora-2025-01-05.vlm"_s }));
    }

    // The sheets and their fields, checks and scores come back as they were; the settings are
    // the machine's and stay.
    void restore_replacesAndItsOwnCopyUndoesIt()
    {
        // Takes a copy of three sheets plus settings, then changes the sheets. It restores the
        // copy, then restores the copy the restore made of the state it replaced, and compares
        // full database snapshots after each step.
        testing::TestDatabase database;
        testing::FakeClock clock(dayAt(0));
        const BackupService backups(database.path(), clock);
        AthleteRepository sheets;
        sheets.save(testing::fullSheet(1, 3000));
        sheets.save(testing::fullSheet(2));
        sheets.save(testing::emptySheet());
        TechnicianRepository().save({ u"Laura"_s, u"Bianchi"_s });
        // A snapshot of every row, the technician settings included.
        const QByteArray earlier = testing::databaseSnapshot();
        const std::optional<BackupFile> copy = backups.backUpIfChanged();
        QVERIFY(copy);

        // After these edits the database holds the edited sheet 2, the empty sheet and the new
        // sheet 4. That is three sheets, matching the before-restore copy's count below.
        sheets.remove(testing::fullSheet(1).id());
        AthleteSheet edited = testing::fullSheet(2);
        testing::putField(edited, u"nome"_s, u"Cambiato"_s);
        sheets.save(edited);
        sheets.save(testing::fullSheet(4, 500));
        const QByteArray later = testing::databaseSnapshot();

        clock.set(dayAt(1));
        // A day later, so the before-restore copy has its own time.
        OpenedBackup opened(copy->path);
        const RestoreResult restored = backups.restore(opened);
        QCOMPARE(restored.sheetCount, qsizetype(3));
        QCOMPARE(restored.previous.kind, BackupKind::BeforeRestore);
        QCOMPARE(restored.previous.sheetCount, qsizetype(3));
        // The sheets are back exactly as they were, and the settings are unchanged.
        QCOMPARE(testing::databaseSnapshot(), earlier);

        // Restoring the before-restore copy returns the database to the edited state exactly,
        // which shows that the restore's own copy undoes it.
        OpenedBackup previous(restored.previous.path);
        backups.restore(previous);
        QCOMPARE(testing::databaseSnapshot(), later);
    }

    void restore_ofAFileThatIsNoBackup_changesNothing_data()
    {
        // Plaintext documents that are well-formed JSON but are not valid backups.
        QTest::addColumn<QByteArray>("document");
        // Text the restore's failure message must contain.
        QTest::addColumn<QString>("cause");
        QTest::newRow("not a backup") << QByteArray(R"({"format":2})") << u"Formato del backup non valido"_s;
        QTest::newRow("tables missing") << QByteArray(R"({"format":1,"athlete_sheets":[]})") << u"Backup incompleto"_s;
        QTest::newRow("id not a text") << QByteArray(
            R"({"format":1,"athlete_sheets":[{"id":5,"created_at":"2025-01-07T10:00:00.000",)"
            R"("updated_at":"2025-01-07T10:00:00.000"}],"athlete_fields":[],"athlete_checks":[],)"
            R"("assessments":[],"settings":[]})")
                                       << u"l’identificativo non è un testo"_s;
    }
    // The file is encrypted with the real codec, so decryption succeeds and only the checks on the
    // document refuse it. The database must keep every row, and no before-restore copy may appear.
    void restore_ofAFileThatIsNoBackup_changesNothing()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, cause);
        testing::TestDatabase database;
        testing::FakeClock clock(dayAt(0));
        const BackupService backups(database.path(), clock);
        AthleteRepository().save(testing::fullSheet(1));
        const QByteArray before = testing::databaseSnapshot();
        // The file lies beside the database, outside the backup folder, so the folder must still
        // be empty afterwards.
        const QString file = database.dir() + u"/altro.vlm"_s;
        testing::writeFile(file, VlmBackupCodec().encrypt(document));
        const QString failure = testing::failureOf([&] {
            OpenedBackup opened(file);
            backups.restore(opened);
        });
        QVERIFY2(failure.contains(cause), qPrintable(failure));
        QCOMPARE(testing::databaseSnapshot(), before);
        // No before-restore copy is written when the document is refused.
        QCOMPARE(namesIn(backups.folder().path), QStringList());
    }

    // A process killed while it writes copies leaves under the final names only copies that open.
    void killedWhileWriting_leavesOnlyCompleteFiles()
    {
        // Starts the writer child several times and kills it at different moments. Every file with
        // a copy's name must then open and hold all 40 sheets.
        testing::TestDatabase database;
        // Forty sheets, each given 200 × 1024 as the fixture's second argument, so each copy takes
        // long enough to be cut by a kill.
        for (int i = 0; i < 40; ++i)
            AthleteRepository().save(testing::fullSheet(i, 200 * 1024));
        AppDatabase::instance().useFile(std::nullopt);
        const QString folder = BackupService::defaultFolder(database.path());
        for (int run = 0; run < 6; ++run) {
            QProcess child;
            // The child gets the database, its backup folder and the run number. The run number
            // moves its first day away from earlier runs' days, so runs write new files instead of
            // meeting the same names.
            child.start(QStringLiteral(BACKUP_WRITER), { database.path(), folder, QString::number(run) });
            // Waits for the first line, which the child prints after a whole round.
            QVERIFY(child.waitForReadyRead(60'000));
            // Runs 0 to 5 wait 0, 37, 74, 111, 148 and 185 ms before the kill, landing at
            // different points of a write.
            QTest::qWait(37 * run % 200);
            child.kill();
            QVERIFY(child.waitForFinished(10'000));
            // `kill()` ends the child abnormally, so Qt reports a crash exit.
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        }
        int complete = 0;
        for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
            // Temporary or other names are skipped; only final copy names must be complete.
            if (!BackupFolder::parseName(name))
                continue;
            const QString failure
                = testing::failureOf([&] { QCOMPARE(OpenedBackup(QDir(folder).filePath(name)).sheetCount(), 40); });
            QVERIFY2(failure == u"(nessun errore)"_s, qPrintable(name + u": "_s + failure));
            ++complete;
        }
        // At least one run must have finished a copy, or the loop would prove nothing.
        QVERIFY(complete > 0);
    }
};

QTEST_GUILESS_MAIN(TestAutomaticBackups)
#include "tst_automatic_backups.moc"
