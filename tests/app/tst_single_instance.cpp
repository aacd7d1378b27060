// One window per database: a second start hands over to the first, the command line's import
// waits for the window to end, a lock left by a crash is taken over, and a signal ends the
// window as Ctrl+Q does. In-process for the hand-over itself, through the real programs for
// the rest.
#include "app/single_instance.h"
#include "database/app_database.h"
#include "database/database_lock.h"
#include "repositories/technician_repository.h"
#include "support/sheet_fixture.h"
#include "support/test_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <csignal>
#include <future>

using namespace velmora;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A home of its own for the programs: their database, settings and runtime folders inside it.
class Home {
public:
    Home()
    {
        QDir(m_dir.path()).mkpath(u"run"_s);
        QFile::setPermissions(
            m_dir.filePath(u"run"_s), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_environment.insert(u"HOME"_s, m_dir.path());
        m_environment.insert(u"XDG_DATA_HOME"_s, m_dir.filePath(u"data"_s));
        m_environment.insert(u"XDG_CONFIG_HOME"_s, m_dir.filePath(u"config"_s));
        m_environment.insert(u"XDG_RUNTIME_DIR"_s, m_dir.filePath(u"run"_s));
        m_environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    }

    QString database() const { return m_dir.filePath(u"data/Velmora/velmora/velmora.sqlite"_s); }
    QString lockFile() const { return DatabaseLock::lockPathFor(database()); }

    // A database with a technician (no first-start question) and one sheet.
    void prepareDatabase() const
    {
        testing::makeDatabase(database(), { testing::fullSheet(1) });
        AppDatabase::instance().useFile(database());
        TechnicianRepository().save(Technician { u"Laura"_s, u"Bianchi"_s });
        AppDatabase::instance().useFile(std::nullopt);
    }

    std::unique_ptr<QProcess> start(const QString &program, const QStringList &arguments = {}) const
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(m_environment);
        process->start(program, arguments);
        process->waitForStarted();
        return process;
    }

    // Runs the command-line tool to its end: its exit code and what it wrote on standard error.
    std::pair<int, QString> cli(const QStringList &arguments) const
    {
        const auto process = start(QStringLiteral(VELMORA_CLI), arguments);
        process->waitForFinished(30000);
        return { process->exitCode(), QString::fromUtf8(process->readAllStandardError()) };
    }

    // Whether the window of this home is up: its lock taken and its socket answering.
    bool windowIsUp() const
    {
        if (!QFile::exists(lockFile()))
            return false;
        QLocalSocket socket;
        socket.connectToServer(SingleInstance::serverNameFor(database()));
        return socket.waitForConnected(100);
    }

    std::unique_ptr<QProcess> startWindow() const
    {
        auto window = start(QStringLiteral(VELMORA_APP));
        if (!QTest::qWaitFor([this] { return windowIsUp(); }, 20000))
            qWarning("the window did not come up: %s", window->readAllStandardError().constData());
        return window;
    }

private:
    QTemporaryDir m_dir;
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
};

bool ends(QProcess &process, std::chrono::milliseconds within)
{
    return process.waitForFinished(int(within.count())) && process.exitStatus() == QProcess::NormalExit;
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // ---- In one process: the claim and the hand-over.

    void secondClaim_handsOverToTheFirst()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"velmora.sqlite"_s);
        SingleInstance first(path);
        QCOMPARE(first.claim(0ms), SingleInstance::Claim::Owned);
        QSignalSpy activations(&first, &SingleInstance::activationRequested);
        // The second start blocks while it asks; the first answers from its event loop.
        auto second = std::async(std::launch::async, [path] { return SingleInstance(path).claim(5s); });
        QTRY_VERIFY(second.wait_for(0s) == std::future_status::ready);
        QCOMPARE(second.get(), SingleInstance::Claim::HandedOver);
        QCOMPARE(activations.size(), 1);
    }

    // A window closed while its last copy is written hands over nothing: the later start is told
    // to wait, and owns the database once the first one let go.
    void claimWhileTheLastCopyIsWritten_waitsForIt()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"velmora.sqlite"_s);
        auto first = std::make_unique<SingleInstance>(path);
        QCOMPARE(first->claim(0ms), SingleInstance::Claim::Owned);
        first->setFinishing(true);
        QSignalSpy activations(first.get(), &SingleInstance::activationRequested);
        auto second = std::async(std::launch::async, [path] { return SingleInstance(path).claim(5s); });
        QTRY_VERIFY(second.wait_for(0s) == std::future_status::ready);
        QCOMPARE(second.get(), SingleInstance::Claim::Finishing);
        QCOMPARE(activations.size(), 0);
        first.reset();
        QCOMPARE(SingleInstance(path).claim(0ms), SingleInstance::Claim::Owned);
    }

    // A lock that can be neither taken nor checked is not ours: the window does not open the
    // database for writing, and says why.
    void claimWhereTheLockCannotBeTaken_isRefused()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"velmora.sqlite"_s);
        QVERIFY(QDir().mkpath(DatabaseLock::lockPathFor(path)));
        SingleInstance window(path);
        QCOMPARE(window.claim(0ms), SingleInstance::Claim::Unavailable);
        QVERIFY2(window.unavailableCause().contains(u"cartella"_s), qPrintable(window.unavailableCause()));
    }

    // A backup file goes over with the request, whatever its name holds.
    void secondClaimWithAFile_handsTheFileOver_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << u"/home/laura/copia.vlm"_s;
        QTest::newRow("spaces, accents and a line break") << u"/home/laura/Copia di Laura – è\n2.vlm"_s;
    }
    void secondClaimWithAFile_handsTheFileOver()
    {
        QFETCH(QString, file);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"velmora.sqlite"_s);
        SingleInstance first(path);
        QCOMPARE(first.claim(0ms), SingleInstance::Claim::Owned);
        QSignalSpy activations(&first, &SingleInstance::activationRequested);
        QSignalSpy files(&first, &SingleInstance::backupFileReceived);
        auto second = std::async(std::launch::async, [path, file] { return SingleInstance(path).claim(5s, file); });
        QTRY_VERIFY(second.wait_for(0s) == std::future_status::ready);
        QCOMPARE(second.get(), SingleInstance::Claim::HandedOver);
        QCOMPARE(activations.size(), 1);
        QTRY_COMPARE(files.size(), 1);
        QCOMPARE(files.first().first().toString(), file);
    }

    // The command line's import holds the lock and answers no call: a start waits for it,
    // then gives up and says so; once it has ended, the start goes ahead.
    void claimWhileAnImportRuns_waitsThenGivesUp()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"velmora.sqlite"_s);
        auto import = std::make_unique<DatabaseLock>(path);
        QCOMPARE(import->tryLock(), DatabaseLock::Result::Locked);
        SingleInstance window(path);
        QCOMPARE(window.claim(300ms), SingleInstance::Claim::Busy);
        import.reset();
        QCOMPARE(window.claim(300ms), SingleInstance::Claim::Owned);
        DatabaseLock later(path);
        QCOMPARE(later.tryLock(), DatabaseLock::Result::Held);
    }

    void claimAfterTheFirstEnded_owns()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"velmora.sqlite"_s);
        {
            SingleInstance first(path);
            QCOMPARE(first.claim(0ms), SingleInstance::Claim::Owned);
        }
        QVERIFY(!QFile::exists(DatabaseLock::lockPathFor(path)));
        SingleInstance next(path);
        QCOMPARE(next.claim(0ms), SingleInstance::Claim::Owned);
    }

    void serverName_dependsOnTheFileOnly()
    {
        QCOMPARE(SingleInstance::serverNameFor(u"/a/b/../b/velmora.sqlite"_s),
            SingleInstance::serverNameFor(u"/a/b/velmora.sqlite"_s));
        QVERIFY(SingleInstance::serverNameFor(u"/a/velmora.sqlite"_s)
            != SingleInstance::serverNameFor(u"/b/velmora.sqlite"_s));
    }

    // ---- The real programs.

    void secondStart_endsAndTheFirstGoesOn()
    {
        Home home;
        home.prepareDatabase();
        const auto first = home.startWindow();
        QVERIFY(home.windowIsUp());
        const auto second = home.start(QStringLiteral(VELMORA_APP));
        QVERIFY(ends(*second, 20s));
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(first->state(), QProcess::Running);
        first->terminate();
        QVERIFY(ends(*first, 20s));
    }

    // Importing writes: refused while the window has the database. Reading goes on.
    void cliImportWhileTheWindowRuns_isRefused()
    {
        Home home;
        home.prepareDatabase();
        const QString backup = QFileInfo(home.database()).dir().filePath(u"copia.vlm"_s);
        QCOMPARE(home.cli({ u"export"_s, backup }).first, 0);
        const auto window = home.startWindow();

        const auto [importCode, importError] = home.cli({ u"import"_s, backup });
        QCOMPARE(importCode, 1);
        QVERIFY2(importError.contains(u"Il database è aperto in Velmora: chiudi l’applicazione e riprova"_s),
            qPrintable(importError));
        QCOMPARE(home.cli({ u"list"_s }).first, 0);

        window->terminate();
        QVERIFY(ends(*window, 20s));
        QCOMPARE(home.cli({ u"import"_s, backup }).first, 0);
    }

    // What a shutdown without a session manager, kill, a closed terminal or Ctrl+C sends:
    // the window ends as with Ctrl+Q, leaving one complete database and no lock.
    void signal_endsTheWindowCleanly_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("firstStart");
        QTest::newRow("SIGTERM") << int(SIGTERM) << false;
        QTest::newRow("SIGHUP") << int(SIGHUP) << false;
        QTest::newRow("SIGINT") << int(SIGINT) << false;
        // While the first-start question is open.
        QTest::newRow("SIGTERM at the first start") << int(SIGTERM) << true;
    }
    void signal_endsTheWindowCleanly()
    {
        QFETCH(int, number);
        QFETCH(bool, firstStart);
        Home home;
        if (!firstStart)
            home.prepareDatabase();
        const auto window = home.startWindow();
        QVERIFY(home.windowIsUp());
        QCOMPARE(::kill(pid_t(window->processId()), number), 0);
        QVERIFY(ends(*window, 20s));
        QCOMPARE(window->exitCode(), 0);
        QVERIFY(!QFile::exists(home.lockFile()));
        QVERIFY(!QFile::exists(home.database() + u"-wal"_s));
    }

    // A window killed outright leaves its lock behind; the next start takes it over.
    void lockOfAKilledWindow_isTakenOver()
    {
        Home home;
        home.prepareDatabase();
        const auto killed = home.startWindow();
        killed->kill();
        QVERIFY(killed->waitForFinished(20000));
        QVERIFY(QFile::exists(home.lockFile()));
        const auto next = home.startWindow();
        QVERIFY(home.windowIsUp());
        QCOMPARE(next->state(), QProcess::Running);
        next->terminate();
        QVERIFY(ends(*next, 20s));
        QCOMPARE(next->exitCode(), 0);
    }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
