// The athletes' data is the coach's alone: backups that need their password, never on a command
// line; files readable by their owner only whatever the umask; one lock per database file,
// however its path is spelt.
#include "cli_runner.h"
#include "database/database_lock.h"
#include "support/sheet_fixture.h"
#include "support/test_database.h"
#include "support/test_files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velmora;
using namespace Qt::StringLiterals;

namespace {

// Reads only the permission bits, so results compare directly to 0600 or 0700.
unsigned modeOf(const QString &path)
{
    struct stat info { };
    // lstat reports a link's own mode rather than its target's. A failed call returns 0, which
    // matches no expected mode, so a missing file fails the check.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? unsigned(info.st_mode & 0777) : 0;
}

// Runs the tool on a terminal of its own, typing `input` as a user would; what the terminal
// showed, and the exit code.
std::pair<QByteArray, int> runOnTerminal(const QStringList &args, const QString &home, const QByteArray &input)
{
    // The std::strings in `strings` own the argument text and outlive execv, so the char pointers
    // in argv stay valid. VELMORA_CLI gives the tool's path.
    std::vector<std::string> strings { VELMORA_CLI };
    for (const QString &arg : args)
        strings.push_back(QFile::encodeName(arg).toStdString());
    std::vector<char *> argv;
    for (std::string &s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    int terminal = -1;
    // forkpty gives the child a new pseudo-terminal as its standard input and output and returns
    // the controlling side in `terminal`. The tool therefore sees a terminal and may prompt.
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    // In the child, HOME and the XDG folders point at the test home. _exit(127) is reached only if
    // execv fails.
    if (child == 0) {
        ::setenv("HOME", QFile::encodeName(home).constData(), 1);
        ::setenv("XDG_DATA_HOME", QFile::encodeName(home + u"/.local/share"_s).constData(), 1);
        ::setenv("XDG_CONFIG_HOME", QFile::encodeName(home + u"/.config"_s).constData(), 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    QByteArray shown;
    qsizetype typed = 0;
    char buffer[4096];
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(terminal, &ready);
        timeval wait { 0, 100'000 };
        // select waits at most 100 ms, so the loop keeps checking for prompts and the time limit
        // even when nothing arrives. A read of zero or an error means the child's side closed,
        // which ends the loop.
        if (::select(terminal + 1, &ready, nullptr, nullptr, &wait) > 0) {
            const ssize_t n = ::read(terminal, buffer, sizeof buffer);
            if (n <= 0)
                break;
            shown.append(buffer, n);
        }
        // A line typed at each prompt, once the prompt is there.
        if (shown.count(':') > typed && typed < input.count('\n')) {
            const qsizetype from = typed == 0 ? 0 : qsizetype(input.indexOf('\n', 0));
            const QByteArray line = input.split('\n').at(typed) + '\n';
            Q_UNUSED(from);
            ::write(terminal, line.constData(), std::size_t(line.size()));
            ++typed;
        }
        // A hung child stops the loop after 60 seconds instead of blocking the test forever.
        if (timer.elapsed() > 60'000)
            break;
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(terminal);
    // -1 stands for a child that did not exit normally, for example one ended by a signal.
    return { shown, WIFEXITED(status) ? WEXITSTATUS(status) : -1 };
}

} // namespace

// Each test runs the tool against files in m_dir and checks passwords, file modes and database
// locks.
class TestCliPrivacy : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString home() const { return m_dir.filePath(u"home"_s); }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    testing::CliRun run(const QStringList &args) const { return testing::runCli(args, home()); }

    // A database of two sheets, and its backup protected by `password` (in a file beside it).
    QString protectedBackup(const QString &name, const QByteArray &password)
    {
        // The database holds fixture sheets 1 and 2. The password file ends with a newline, as a
        // user's editor would leave it.
        const QString database = path(name + u".sqlite"_s);
        testing::makeDatabase(database, { testing::fullSheet(1), testing::fullSheet(2) });
        testing::writeFile(path(name + u".password"_s), password + '\n');
        const QString file = path(name + u".vlm"_s);
        const testing::CliRun exported
            = run({ u"export"_s, file, u"--db"_s, database, u"--password-file"_s, path(name + u".password"_s) });
        // qFatal ends the whole run, since every caller needs the backup to exist.
        if (exported.exitCode != 0)
            qFatal("export failed: %s", qPrintable(exported.err));
        return file;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Qt's test mode sends this process's standard locations to test folders.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }

    // Without a terminal, a protected file takes its password from a file only.
    void protectedFile_withoutATerminal()
    {
        // Spaces, guillemets and accented letters in the password check that such characters
        // survive the trip through the password file.
        const QString file = protectedBackup(u"senza-terminale"_s, "«password» con spazi e àccènti");
        // The ternary yields 0 for a backup that cannot be opened, so a missing or unreadable file
        // fails as surely as a wrong mode.
        QCOMPARE(QFile(file).open(QIODevice::ReadOnly) ? modeOf(file) : 0, 0600u);
        testing::writeFile(path(u"sbagliata.password"_s), "un’altra\n");
        // Each of the three commands is tried three ways. With no password file it asks for
        // --password-file, with the wrong one it gives the generic failure, and with the right one
        // it succeeds.
        for (const QStringList &command : { QStringList { u"import"_s }, QStringList { u"import"_s, u"--dry-run"_s },
                 QStringList { u"restore"_s } }) {
            // Joining the command words names a database per command, for example
            // "destinazione-import--dry-run.sqlite".
            const QString database = path(u"destinazione-%1.sqlite"_s.arg(command.join(QString())));
            testing::makeDatabase(database, { testing::fullSheet(7) });
            const QStringList base = command + QStringList { file, u"--db"_s, database };
            const testing::CliRun asked = testing::runCli(base, home());
            QCOMPARE(asked.exitCode, 1);
            QCOMPARE(asked.err, u"Il backup è protetto da password: usa --password-file FILE\n"_s);
            const testing::CliRun wrong
                = run(base + QStringList { u"--password-file"_s, path(u"sbagliata.password"_s) });
            QCOMPARE(wrong.exitCode, 1);
            // A wrong password and a damaged file get one and the same message.
            QCOMPARE(wrong.err, u"Operazione non riuscita: Password errata o file danneggiato\n"_s);
            const testing::CliRun right
                = run(base + QStringList { u"--password-file"_s, path(u"senza-terminale.password"_s) });
            QVERIFY2(right.exitCode == 0, qPrintable(right.err));
        }
    }

    // A password is never a value of the command line: there is no option for one, and a
    // running tool's command line (what `ps` shows every user) holds none.
    void password_isNeverOnTheCommandLine()
    {
        // --password is not an option at all, so the tool rejects it as a usage error with exit
        // code 2.
        QCOMPARE(run({ u"export"_s, path(u"x.vlm"_s), u"--password"_s, u"segreta"_s }).exitCode, 2);
        const QByteArray secret = "nessuno-la-vede";
        const QString file = protectedBackup(u"processi"_s, secret);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"HOME"_s, home());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(VELMORA_CLI),
            { u"import"_s, u"--dry-run"_s, file, u"--db"_s, path(u"processi.sqlite"_s), u"--password-file"_s,
                path(u"processi.password"_s) });
        QVERIFY(process.waitForStarted());
        QByteArray seen;
        while (process.state() == QProcess::Running) {
            // Polls the running tool's /proc command line every 5 ms and keeps all of it. seen
            // must not be empty: that proves at least one read caught the process alive, so the
            // missing secret means something.
            seen += testing::readFile(u"/proc/%1/cmdline"_s.arg(process.processId()));
            QTest::qWait(5);
        }
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(!seen.isEmpty());
        QVERIFY(!seen.contains(secret));
    }

    // On a terminal the password is asked, twice for an export, and what is typed is not shown.
    void password_isAskedOnATerminal()
    {
        const QString database = path(u"terminale.sqlite"_s);
        testing::makeDatabase(database, { testing::fullSheet(3) });
        const QString file = path(u"terminale.vlm"_s);
        const auto [shown, code]
            = runOnTerminal({ u"export"_s, file, u"--db"_s, database }, home(), "tutta segreta\ntutta segreta\n");
        QCOMPARE(code, 0);
        QVERIFY2(shown.contains("Password del backup: ") && shown.contains("Ripeti la password: "), shown.constData());
        // The terminal never echoed the typed password.
        QVERIFY2(!shown.contains("tutta segreta"), shown.constData());
        // Checks the backup's leading bytes. The --no-password export further down is checked
        // against a different fourth byte.
        QVERIFY(testing::readFile(file).startsWith(QByteArray("VLM\x02", 4)));
        const auto [differ, differCode]
            = runOnTerminal({ u"export"_s, path(u"diverse.vlm"_s), u"--db"_s, database }, home(), "una\ndue\n");
        QCOMPARE(differCode, 1);
        QVERIFY(differ.contains("Le due password non coincidono"));
        QVERIFY(!QFile::exists(path(u"diverse.vlm"_s)));

        const QString target = path(u"terminale-dentro.sqlite"_s);
        testing::makeDatabase(target, {});
        const auto [imported, importCode]
            = runOnTerminal({ u"import"_s, file, u"--db"_s, target }, home(), "tutta segreta\n");
        QVERIFY2(importCode == 0, imported.constData());
        QVERIFY(imported.contains("Database importato: 1 scheda nuova"));
        // With --no-password the tool prompts for nothing, so no input is typed.
        QCOMPARE(
            runOnTerminal({ u"export"_s, path(u"semplice.vlm"_s), u"--db"_s, database, u"--no-password"_s }, home(), {})
                .second,
            0);
        QVERIFY(testing::readFile(path(u"semplice.vlm"_s)).startsWith(QByteArray("VLM\x01", 4)));
    }

    // Whatever the umask, what Velmora writes about athletes is its owner's alone; what an
    // earlier version wrote more widely is narrowed.
    void files_areTheOwnersAlone_data()
    {
        QTest::addColumn<int>("umask");
        QTest::newRow("umask 022") << 022;
        QTest::newRow("umask 000") << 0;
    }
    void files_areTheOwnersAlone()
    {
        QFETCH(int, umask);
        // The folder carries the umask as three octal digits, such as "modi-022" or "modi-000", so
        // the two rows never share files.
        const QString folder = path(u"modi-%1"_s.arg(umask, 3, 8, QLatin1Char('0')));
        const QString database = folder + u"/velmora.sqlite"_s;
        const QString source = path(u"modi-fonte.sqlite"_s);
        testing::makeDatabase(source, { testing::fullSheet(4) });
        const QString backup = folder + u"/uscita.vlm"_s;
        QVERIFY(QDir().mkpath(folder));
        // Runs the tool through sh, which sets the umask and then execs the tool with $0 as its
        // path and $@ as its arguments, so the umask applies to the tool itself.
        const auto underUmask = [&](const QStringList &args) {
            QProcess shell;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(u"HOME"_s, home());
            shell.setProcessEnvironment(environment);
            shell.start(u"sh"_s,
                QStringList { u"-c"_s, u"umask %1; exec \"$0\" \"$@\""_s.arg(umask, 3, 8, QLatin1Char('0')),
                    QStringLiteral(VELMORA_CLI) }
                    + args);
            QVERIFY(shell.waitForFinished(60'000));
            QVERIFY2(shell.exitCode() == 0, shell.readAllStandardError().constData());
        };
        // First a plain backup of the source, then an import that creates the database in the
        // folder, then an export from that database to the folder.
        underUmask({ u"export"_s, path(u"modi-fonte.vlm"_s), u"--db"_s, source, u"--no-password"_s });
        underUmask({ u"import"_s, path(u"modi-fonte.vlm"_s), u"--db"_s, database });
        underUmask({ u"export"_s, backup, u"--db"_s, database, u"--no-password"_s });
        QCOMPARE(modeOf(database), 0600u);
        QCOMPARE(modeOf(backup), 0600u);
        // The import also created a backups folder beside the database. It must be 0700, hold the
        // index file, and have every copy at 0600.
        QCOMPARE(modeOf(folder + u"/backups"_s), 0700u);
        const QStringList copies = QDir(folder + u"/backups"_s).entryList(QDir::Files | QDir::Hidden);
        QVERIFY(copies.contains(u"indice-backup.json"_s));
        for (const QString &copy : copies)
            QVERIFY2(modeOf(folder + u"/backups/"_s + copy) == 0600u, qPrintable(copy));
        // Write-ahead and shared-memory files are checked only if they were left behind.
        for (const QString &suffix : { u"-wal"_s, u"-shm"_s }) {
            if (QFile::exists(database + suffix))
                QCOMPARE(modeOf(database + suffix), 0600u);
        }
        {
            // The lock is held only inside this block and released when it ends. Its lock file
            // must also be 0600.
            DatabaseLock lock(database);
            QCOMPARE(lock.tryLock(), DatabaseLock::Result::Locked);
            QCOMPARE(modeOf(DatabaseLock::lockPathFor(database)), 0600u);
        }

        // As an earlier version left them: narrowed by the next run.
        QFile::setPermissions(database, QFileDevice::Permissions(0x6644));
        ::chmod(QFile::encodeName(database).constData(), 0644);
        ::chmod(QFile::encodeName(folder + u"/backups"_s).constData(), 0755);
        for (const QString &copy : copies)
            ::chmod(QFile::encodeName(folder + u"/backups/"_s + copy).constData(), 0644);
        // One more run of the tool must narrow every widened file and folder back.
        underUmask({ u"import"_s, path(u"modi-fonte.vlm"_s), u"--db"_s, database });
        QCOMPARE(modeOf(database), 0600u);
        QCOMPARE(modeOf(folder + u"/backups"_s), 0700u);
        for (const QString &copy : copies)
            QVERIFY2(modeOf(folder + u"/backups/"_s + copy) == 0600u, qPrintable(copy));
    }

    // Another user of the machine, where the folders let them through, reads neither the
    // database nor a copy of it.
    void anotherUser_readsNothing()
    {
        // Switching to another user needs root and setpriv, so without them the test is skipped.
        if (::geteuid() != 0 || QStandardPaths::findExecutable(u"setpriv"_s).isEmpty())
            QSKIP("needs root and setpriv to act as another user");
        // The folder is opened to 0755, so other users can enter it. Only the files' own modes can
        // keep them out.
        QTemporaryDir open(QDir::tempPath() + u"/velmora-aperta-XXXXXX"_s);
        QVERIFY(open.isValid());
        ::chmod(QFile::encodeName(open.path()).constData(), 0755);
        const QString database = open.filePath(u"velmora.sqlite"_s);
        const QString source = path(u"altro-fonte.sqlite"_s);
        testing::makeDatabase(source, { testing::fullSheet(5) });
        QCOMPARE(run({ u"export"_s, path(u"altro.vlm"_s), u"--db"_s, source, u"--no-password"_s }).exitCode, 0);
        QCOMPARE(run({ u"import"_s, path(u"altro.vlm"_s), u"--db"_s, database }).exitCode, 0);
        // value(0) gives an empty path when the backups folder holds no .vlm copy, and the next
        // check fails on that.
        const QString copy
            = QDir(open.filePath(u"backups"_s)).entryInfoList({ u"*.vlm"_s }).value(0).absoluteFilePath();
        QVERIFY(!copy.isEmpty());
        for (const QString &file : { database, copy }) {
            QProcess reader;
            // Reads each file with cat under another user and group, with supplementary groups
            // cleared. The read must fail and print nothing.
            reader.start(u"setpriv"_s, { u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s, u"cat"_s, file });
            QVERIFY(reader.waitForFinished(10'000));
            QVERIFY2(reader.exitCode() != 0, qPrintable(file));
            QVERIFY(reader.readAllStandardOutput().isEmpty());
        }
    }

    // The window holds the database by its real name; a link to it, or another spelling of its
    // folder, meets the same lock.
    void lock_followsTheFile_data()
    {
        QTest::addColumn<QString>("spelling");
        QTest::newRow("a symbolic link") << u"collegamento.sqlite"_s;
        QTest::newRow("dot-dot") << u"sotto/../tenuto/velmora.sqlite"_s;
        QTest::newRow("a link to the folder") << u"cartella-collegata/velmora.sqlite"_s;
    }
    void lock_followsTheFile()
    {
        QFETCH(QString, spelling);
        const QString database = path(u"tenuto/velmora.sqlite"_s);
        // The database, its links and the small backup are made on the first data row only and
        // reused by later rows, since m_dir lives for the whole case.
        if (!QFile::exists(database)) {
            testing::makeDatabase(database, { testing::fullSheet(1), testing::fullSheet(2), testing::fullSheet(3) });
            QVERIFY(QDir().mkpath(path(u"sotto"_s)));
            // One symbolic link points at the database file and one at its folder. The dot-dot row
            // reaches the same file through "sotto".
            QVERIFY(QFile::link(database, path(u"collegamento.sqlite"_s)));
            QVERIFY(QFile::link(path(u"tenuto"_s), path(u"cartella-collegata"_s)));
            const QString source = path(u"piccola.sqlite"_s);
            testing::makeDatabase(source, { testing::fullSheet(9) });
            QCOMPARE(run({ u"export"_s, path(u"piccola.vlm"_s), u"--db"_s, source, u"--no-password"_s }).exitCode, 0);
        }
        // Holds the lock in this process, as the window would. Restore and import through each
        // spelling must then refuse with the window's message.
        DatabaseLock window(database);
        QCOMPARE(window.tryLock(), DatabaseLock::Result::Locked);
        for (const QString &command : { u"restore"_s, u"import"_s }) {
            const testing::CliRun refused = run({ command, path(u"piccola.vlm"_s), u"--db"_s, path(spelling) });
            QCOMPARE(refused.exitCode, 1);
            QCOMPARE(refused.err, DatabaseLock::heldByWindowMessage() + u'\n');
        }
        // lockPathFor resolves every spelling to the same lock file.
        QCOMPARE(DatabaseLock::lockPathFor(path(spelling)), DatabaseLock::lockPathFor(database));
    }

    // A lock that can be neither taken nor checked means that the database is not ours.
    void lock_thatCannotBeTaken_refusesToWrite()
    {
        const QString database = path(u"bloccato/velmora.sqlite"_s);
        testing::makeDatabase(database, { testing::fullSheet(1) });
        // A folder where the lock file belongs means the lock can be neither created nor checked.
        QVERIFY(QDir().mkpath(DatabaseLock::lockPathFor(database)));
        const QString source = path(u"bloccato-fonte.sqlite"_s);
        testing::makeDatabase(source, { testing::fullSheet(2) });
        QCOMPARE(run({ u"export"_s, path(u"bloccato.vlm"_s), u"--db"_s, source, u"--no-password"_s }).exitCode, 0);
        // The import is refused with exit code 1, and the cause names the lock path in native
        // separators.
        const testing::CliRun refused = run({ u"import"_s, path(u"bloccato.vlm"_s), u"--db"_s, database });
        QCOMPARE(refused.exitCode, 1);
        QCOMPARE(refused.err,
            DatabaseLock::unavailableMessage(u"al posto del file di blocco %1 c’è una cartella"_s.arg(
                QDir::toNativeSeparators(DatabaseLock::lockPathFor(database))))
                + u'\n');
        // The in-process lock reports Unavailable too, not Locked.
        DatabaseLock window(database);
        QCOMPARE(window.tryLock(), DatabaseLock::Result::Unavailable);
    }

    // A database file with a second name (a hard link) would be written with two logs: it is
    // written through neither.
    void hardLink_isWrittenThroughNeither()
    {
        const QString database = path(u"due-nomi/velmora.sqlite"_s);
        testing::makeDatabase(database, { testing::fullSheet(1) });
        // Gives the database file a second name with a hard link.
        QVERIFY(::link(QFile::encodeName(database).constData(),
                    QFile::encodeName(path(u"secondo-nome.sqlite"_s)).constData())
            == 0);
        // Both names must be refused, each with a cause mentioning hard links.
        for (const QString &name : { database, path(u"secondo-nome.sqlite"_s) }) {
            DatabaseLock lock(name);
            QCOMPARE(lock.tryLock(), DatabaseLock::Result::Unavailable);
            QVERIFY2(lock.unavailableCause().contains(u"collegamenti fisici"_s), qPrintable(lock.unavailableCause()));
        }
    }
};

QTEST_GUILESS_MAIN(TestCliPrivacy)
#include "tst_cli_privacy.moc"
