// A backup file given to `velmora` (a double click, the command line): the import preview shows
// in the window that has the database, a running one or the one that starts; an open sheet
// closes first; a file that cannot be read says why. The rest of the command line is refused
// on the terminal, without a window or a display.
#include "app/app_window.h"
#include "app/application.h"
#include "app/command_line.h"
#include "app/single_instance.h"
#include "database/app_database.h"
#include "repositories/technician_repository.h"
#include "screens/home/home_screen.h"
#include "services/sheet_library.h"
#include "support/fake_clock.h"
#include "support/fake_platform.h"
#include "support/sheet_fixture.h"
#include "support/test_database.h"
#include "ui/ui_driver.h"
#include "widgets/page_stack.h"
#include "widgets/transient_message.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace velmora;
using namespace velmora::testing;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Lets CommandLine::Action be a QTest data column and be read back through QFETCH.
Q_DECLARE_METATYPE(CommandLine::Action)

namespace {

// A home folder whose data folder holds the database the programs use, opened by this process
// too, with a technician and one sheet; and a backup of two other sheets beside it.
class Home {
public:
    Home()
    {
        // The runtime folder is made owner-only (read, write, execute), as an XDG_RUNTIME_DIR is
        // expected to be.
        QDir(m_dir.path()).mkpath(u"run"_s);
        QFile::setPermissions(
            m_dir.filePath(u"run"_s), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Every child process gets these variables, so the app and the CLI find their data, config
        // and runtime folders inside the temporary home and draw offscreen.
        m_environment.insert(u"HOME"_s, m_dir.path());
        m_environment.insert(u"XDG_DATA_HOME"_s, m_dir.filePath(u"data"_s));
        m_environment.insert(u"XDG_CONFIG_HOME"_s, m_dir.filePath(u"config"_s));
        m_environment.insert(u"XDG_RUNTIME_DIR"_s, m_dir.filePath(u"run"_s));
        m_environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);

        const QString other = m_dir.filePath(u"altro/velmora.sqlite"_s);
        // The backup comes from a separate database holding sheets 2 and 3, so importing it into
        // the main one, which holds sheet 1, yields two new sheets.
        makeDatabase(other, { fullSheet(2), fullSheet(3) });
        QProcess cli;
        cli.setProcessEnvironment(m_environment);
        cli.start(QStringLiteral(VELMORA_CLI), { u"export"_s, backup(), u"--db"_s, other });
        // A failed export ends the whole test run, since every later check needs the backup.
        if (!cli.waitForFinished(30000) || cli.exitCode() != 0)
            qFatal("velmora-cli export: %s", cli.readAllStandardError().constData());

        // This database, at the app's data path and holding sheet 1, is also the one this process
        // opens through AppDatabase.
        makeDatabase(database(), { fullSheet(1) });
        AppDatabase::instance().useFile(database());
        TechnicianRepository().save(Technician { u"Laura"_s, u"Bianchi"_s });
    }
    // Switched off again so the next test's Home starts with no database file open.
    ~Home() { AppDatabase::instance().useFile(std::nullopt); }

    QString database() const { return m_dir.filePath(u"data/Velmora/velmora/velmora.sqlite"_s); }
    // Named as a coach's file may be.
    QString backup() const { return m_dir.filePath(u"Copia di Laura – è.vlm"_s); }
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // `velmora` with these arguments, run in `folder`, to its end; its exit code.
    int velmora(const QStringList &arguments, const QString &folder = {}) const
    {
        QProcess process;
        process.setProcessEnvironment(m_environment);
        // An empty folder means the home itself, so relative names resolve against it.
        process.setWorkingDirectory(folder.isEmpty() ? m_dir.path() : folder);
        process.start(QStringLiteral(VELMORA_APP), arguments);
        // The window here answers from its event loop.
        if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 30000))
            process.kill();
        // After the wait or the kill, this collects the final state; a killed or crashed process
        // reports -1 instead of an exit code.
        process.waitForFinished();
        if (process.exitStatus() != QProcess::NormalExit)
            return -1;
        return process.exitCode();
    }

private:
    QTemporaryDir m_dir;
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
};

// The application's window over the home's database, as the first start makes it.
struct Window {
    // The SingleInstance is constructed with the home's database path.
    explicit Window(const Home &home) : instance(home.database())
    {
        window.resize(1200, 800);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    void start()
    {
        window.start();
        // Waits, up to qWaitFor's default timeout, until the home screen reports that it is ready.
        QVERIFY(QTest::qWaitFor([this] { return window.home().isReady(); }));
    }

    FakePlatform platform;
    FakeClock clock { 1'736'245'800'000'000LL };
    AppWindow window { platform, clock };
    SingleInstance instance;
};

// What the next import preview says in total; it is then accepted, or cancelled.
std::shared_ptr<QString> answerPreview(bool accept)
{
    // The text keeps this placeholder if no dialog shows, so a failed comparison says so.
    auto total = std::make_shared<QString>(u"(nessuna anteprima)"_s);
    onNextDialog([total, accept](QDialog *dialog) {
        if (dialog->objectName() != u"import-preview-dialog"_s) {
            *total = u"(un’altra finestra: %1)"_s.arg(dialog->windowTitle());
            dialog->reject();
            return;
        }
        *total = widget<QLabel>(dialog, u"import-preview-total"_s)->text();
        // The total is read before the click, while the dialog still exists; the caller chooses
        // accept or cancel.
        click(widget<QPushButton>(dialog, accept ? u"dialog-accept"_s : u"dialog-cancel"_s));
    });
    // A shared pointer, so both the callback, which runs later, and the test see the same text.
    return total;
}

const QString twoNew = u"Totale: 2 schede nel file, 2 schede nuove, 0 già presenti"_s;

} // namespace

class TestBackupFileLaunch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Test mode keeps QStandardPaths in this process away from the user's real folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<CommandLine::Action>("action");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("refusal");
        using Action = CommandLine::Action;
        // No arguments opens the window without a file.
        QTest::newRow("nothing") << QStringList() << Action::OpenWindow << QString() << QString();
        QTest::newRow("a file") << QStringList { u"copia.vlm"_s } << Action::OpenWindow << u"copia.vlm"_s << QString();
        // After --, a name beginning with a dash is a file, not an option.
        QTest::newRow("a file after --") << QStringList { u"--"_s, u"-copia.vlm"_s } << Action::OpenWindow
                                         << u"-copia.vlm"_s << QString();
        QTest::newRow("--version") << QStringList { u"--version"_s } << Action::ShowVersion << QString() << QString();
        QTest::newRow("--help") << QStringList { u"--help"_s } << Action::ShowHelp << QString() << QString();
        QTest::newRow("-h") << QStringList { u"-h"_s } << Action::ShowHelp << QString() << QString();
        QTest::newRow("two files") << QStringList { u"a.vlm"_s, u"b.vlm"_s } << Action::Refuse << QString()
                                   << u"Argomento in più: b.vlm"_s;
        QTest::newRow("--version and a file") << QStringList { u"--version"_s, u"a.vlm"_s } << Action::Refuse
                                              << QString() << u"--version va usato da solo"_s;
        QTest::newRow("an unknown option") << QStringList { u"--import"_s, u"a.vlm"_s } << Action::Refuse << QString()
                                           << u"Opzione sconosciuta: --import"_s;
        // Qt's own options such as -platform are refused like any other unknown option.
        QTest::newRow("Qt's own option") << QStringList { u"-platform"_s, u"offscreen"_s } << Action::Refuse
                                         << QString() << u"Opzione sconosciuta: -platform"_s;
        // An empty argument is refused rather than taken as a file name.
        QTest::newRow("an empty name") << QStringList { QString() } << Action::Refuse << QString()
                                       << u"Nome di file vuoto"_s;
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(CommandLine::Action, action);
        QFETCH(QString, file);
        QFETCH(QString, refusal);
        const CommandLine line = parseCommandLine(arguments);
        QCOMPARE(line.action, action);
        QCOMPARE(line.backupFile, file);
        QCOMPARE(line.refusal, refusal);
    }

    // The answers come before any window: with no display at all, Qt could not even start.
    void answersOnTheTerminal_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        const QString usage = u"Uso: velmora [FILE.vlm | --version]\n"_s;
        QTest::newRow("--version") << QStringList { u"--version"_s } << 0 << u"velmora " VELMORA_VERSION "\n"_s
                                   << QString();
        QTest::newRow("two files") << QStringList { u"a.vlm"_s, u"b.vlm"_s } << 2 << QString()
                                   << u"Argomento in più: b.vlm\n"_s + usage;
        QTest::newRow("an unknown option")
            << QStringList { u"--bogus"_s } << 2 << QString() << u"Opzione sconosciuta: --bogus\n"_s + usage;
    }
    void answersOnTheTerminal()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Both display variables are removed and xcb is forced, so a start that made a window
        // would have no display to reach.
        environment.remove(u"DISPLAY"_s);
        environment.remove(u"WAYLAND_DISPLAY"_s);
        environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(VELMORA_APP), arguments);
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        // Each stream is matched exactly, its newline and the usage line included.
        QCOMPARE(QString::fromUtf8(process.readAllStandardError()), err);
        QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()), out);
        QCOMPARE(process.exitCode(), exitCode);
    }

    void help_namesTheFileAndTheVersion()
    {
        QProcess process;
        process.start(QStringLiteral(VELMORA_APP), { u"--help"_s });
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitCode(), 0);
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        QVERIFY2(out.contains(u"Uso: velmora [FILE.vlm | --version]"_s), qPrintable(out));
        QVERIFY2(out.contains(u"velmora-cli"_s), qPrintable(out));
    }

    // The running window shows the preview, and an accepted one imports; the later start ends
    // at once, wherever it was started and however the file is named.
    void laterStart_showsThePreviewInTheRunningWindow_data()
    {
        QTest::addColumn<bool>("relative");
        QTest::newRow("absolute path") << false;
        QTest::newRow("relative to the folder it was started in") << true;
    }
    void laterStart_showsThePreviewInTheRunningWindow()
    {
        QFETCH(bool, relative);
        Home home;
        Window running(home);
        // 0ms: the claim is tried without waiting; this process must own the instance before the
        // later start runs.
        QCOMPARE(running.instance.claim(0ms), SingleInstance::Claim::Owned);
        // Hands file requests from later starts to this window.
        serveLaterStarts(running.instance, running.window);
        const QSignalSpy broughtForward(&running.instance, &SingleInstance::activationRequested);
        running.start();
        // Only sheet 1 exists before the import.
        QCOMPARE(running.window.home().library().sheets().size(), 1);

        const auto total = answerPreview(true);
        const QFileInfo backup(home.backup());
        // The later start runs in the backup's folder. With relative set it gets only the file
        // name, so the name has to be resolved against that folder, and it must exit 0 once the
        // running window has taken the file.
        QCOMPARE(home.velmora({ relative ? backup.fileName() : backup.filePath() }, backup.path()), 0);
        // velmora() keeps this process's event loop turning, so the dialog may have shown already;
        // QTRY waits in case it has not.
        QTRY_COMPARE(*total, twoNew);
        // Once accepted, the two new sheets join sheet 1.
        QTRY_COMPARE(running.window.home().library().sheets().size(), 3);
        // The later start also asked exactly once to bring the running window forward.
        QCOMPARE(broughtForward.size(), 1);
    }

    // As the window starts with a file: the preview comes once the list is loaded.
    void fileAtStart_showsThePreviewOnceReady()
    {
        Home home;
        Window window(home);
        // Here the dialog is cancelled, so the count stays at 1.
        const auto total = answerPreview(false);
        window.window.start();
        // openBackupFile is called right after start(), before the list is ready.
        window.window.openBackupFile(home.backup());
        QTRY_COMPARE(*total, twoNew);
        QCOMPARE(window.window.home().library().sheets().size(), 1);
    }

    // The preview belongs to the home screen: the open sheet closes, its edits stored.
    void fileWhileASheetIsOpen_closesTheSheetFirst()
    {
        Home home;
        Window window(home);
        window.start();
        // Opening sheet 1 pushes its page over the home screen.
        window.window.home().openSheet(fullSheet(1).id());
        QVERIFY(window.window.pages().top() != &window.window.home());
        const auto total = answerPreview(false);
        window.window.openBackupFile(home.backup());
        QTRY_COMPARE(*total, twoNew);
        // The home screen is back on top, the sheet's page closed.
        QCOMPARE(window.window.pages().top(), &window.window.home());
    }

    void unreadableFile_saysWhy_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // The reason after the colon comes from the file system, so only the start of the message
        // is checked.
        QTest::newRow("missing") << u"manca.vlm"_s << QByteArray()
                                 << u"Operazione non riuscita: Impossibile leggere il file %1: "_s;
        QTest::newRow("a folder") << u"cartella.vlm"_s << QByteArray()
                                  << u"Operazione non riuscita: Impossibile leggere il file %1: "_s;
        QTest::newRow("not a backup") << u"lettera.vlm"_s << QByteArray("Cara Laura, ecco le schede.")
                                      << u"Operazione non riuscita: File VLM non valido"_s;
    }
    void unreadableFile_saysWhy()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        Home home;
        const QString path = home.path(name);
        // A folder named like a backup file.
        if (name == u"cartella.vlm"_s)
            QVERIFY(QDir().mkpath(path));
        else if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        Window window(home);
        window.start();
        window.window.openBackupFile(path);
        // The path is filled in only for messages that name the file.
        const QString expected = message.contains(u"%1"_s) ? message.arg(path) : message;
        QTRY_VERIFY2(window.window.messages().text().startsWith(expected), qPrintable(window.window.messages().text()));
        // The error shows as a transient message, not as a modal dialog.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }
};

QTEST_MAIN(TestBackupFileLaunch)
#include "tst_backup_file_launch.moc"
