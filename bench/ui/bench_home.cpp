// The home screen as a coach meets it: from process start to the first paint of the grid,
// one keystroke in the search field, and the memory the process holds once the grid shows.
//
// The start-up figures run the application in a fresh process each time (this program
// started again with --first-paint), headless, on a copy of a database with a technician.
#include "sheet_databases.h"

#include "app/app_theme.h"
#include "app/app_window.h"
#include "database/app_database.h"
#include "models/clock.h"
#include "repositories/athlete_repository.h"
#include "repositories/technician_repository.h"
#include "screens/home/athlete_grid.h"
#include "screens/home/athlete_model.h"
#include "screens/home/backup_actions.h"
#include "screens/home/home_screen.h"
#include "support/fake_platform.h"
#include "support/sheet_fixture.h"
#include "widgets/search_field.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <optional>

#include <unistd.h>

using namespace velmora;
using namespace Qt::StringLiterals;

namespace {

// A phone-like photo of about 100 KB: noise does not compress, so the size is real.
QByteArray photoBytes(int seed)
{
    QImage image(640, 480, QImage::Format_RGB32);
    QRandomGenerator random { quint32(seed) };
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb(100 + int(random.bounded(60)), 120 + int(random.bounded(50)), 140 + int(random.bounded(40)));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 60);
    return bytes;
}

// Sheets of distinct athletes, every field filled, a 100 KB photo on one in ten; kept
// between runs (filling 10,000 takes longer than measuring). Bump the version on change.
QString fixture(int sheets)
{
    return bench::cachedDatabase(u"home_v1_%1.sqlite"_s.arg(sheets), [sheets] {
        const QByteArray photo = photoBytes(1);
        for (int i = 0; i < sheets; ++i) {
            AthleteSheet sheet = testing::fullSheet(i);
            if (i % 10 == 0)
                sheet.setPhotoBytes(photo);
            AthleteRepository().save(sheet);
        }
        TechnicianRepository().save(Technician { u"Anna"_s, u"Bianchi"_s });
    });
}

long residentKilobytes()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// The child: the application up to the first paint of a grid with cards. With "memory" it
// then lets the thumbnails of the shown cards decode and paint, and reports its resident
// memory in kilobytes on standard output.
int firstPaint(int argc, char **argv, bool reportMemory)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Velmora"_s);
    appTheme::useBundledFonts(app);
    testing::FakePlatform platform;
    const SystemClock clock;
    AppWindow window(platform, clock);
    window.resize(1280, 860);
    QWidget *viewport = window.home().grid().view().viewport();
    struct Watcher : QObject {
        QWidget *viewport;
        AppWindow *window;
        bool reportMemory;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (watched == viewport && event->type() == QEvent::Paint && window->home().athletes().rowCount() > 0) {
                viewport->removeEventFilter(this);
                // Right after this paint has been done.
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        if (reportMemory) {
                            for (int round = 0; round < 20; ++round) {
                                window->home().waitForBackgroundWork();
                                QCoreApplication::processEvents();
                                viewport->repaint();
                            }
                            std::printf("%ld\n", residentKilobytes());
                            std::fflush(stdout);
                        }
                        _exit(0);
                    },
                    Qt::QueuedConnection);
            }
            return false;
        }
    } watcher;
    watcher.viewport = viewport;
    watcher.window = &window;
    watcher.reportMemory = reportMemory;
    viewport->installEventFilter(&watcher);
    window.start();
    window.show();
    return QApplication::exec();
}

QString self;

// A run of the application in a fresh process over a copy of the fixture: its wall time
// and what it printed.
std::pair<double, QByteArray> runChild(const QString &database, const QString &mode)
{
    QTemporaryDir home;
    const QString data = home.filePath(u"data/Velmora/velmora"_s);
    QDir().mkpath(data);
    QFile::copy(database, data + u"/velmora.sqlite"_s);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_s, home.path());
    environment.insert(u"XDG_DATA_HOME"_s, home.filePath(u"data"_s));
    environment.insert(u"XDG_CONFIG_HOME"_s, home.filePath(u"config"_s));
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    QProcess process;
    process.setProcessEnvironment(environment);
    const auto start = std::chrono::steady_clock::now();
    process.start(self, { mode });
    process.waitForFinished(60'000);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return { -1, {} };
    return { seconds, process.readAllStandardOutput() };
}

void BM_StartToFirstPaint(benchmark::State &state)
{
    const QString database = fixture(int(state.range(0)));
    for (auto _ : state) {
        const auto [seconds, output] = runChild(database, u"--first-paint"_s);
        if (seconds < 0) {
            state.SkipWithError("the application did not paint its grid");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_StartToFirstPaint)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

void BM_ResidentMemoryAfterGrid(benchmark::State &state)
{
    const QString database = fixture(int(state.range(0)));
    for (auto _ : state) {
        const auto [seconds, output] = runChild(database, u"--memory"_s);
        if (seconds < 0) {
            state.SkipWithError("the application did not paint its grid");
            break;
        }
        state.counters["RSS_MB"] = output.trimmed().toDouble() / 1024;
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_ResidentMemoryAfterGrid)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// One keystroke: the search text changes, the model filters, the grid lays out and paints.
void BM_SearchKeystroke(benchmark::State &state)
{
    const QString database = fixture(int(state.range(0)));
    QTemporaryDir dir;
    const QString copy = dir.filePath(u"copy.sqlite"_s);
    QFile::copy(database, copy);
    AppDatabase::instance().useFile(copy);
    testing::FakePlatform platform;
    const SystemClock clock;
    {
        AppWindow window(platform, clock);
        window.resize(1280, 860);
        window.show();
        window.start();
        while (!window.home().isReady())
            QCoreApplication::processEvents();
        SearchField &search = window.home().grid().searchField();
        AthleteGridView &view = window.home().grid().view();
        // Narrowing and widening: from every athlete to a handful and back.
        const QString texts[] = { u"r"_s, u"rossì12"_s, u"rossì1"_s, QString() };
        int i = 0;
        for (auto _ : state) {
            search.setText(texts[i++ % 4]);
            view.doItemsLayout();
            view.viewport()->repaint();
        }
        state.counters["athletes"] = window.home().athletes().rowCount();
        window.home().waitForBackgroundWork();
    }
    AppDatabase::instance().useFile(std::nullopt);
}
BENCHMARK(BM_SearchKeystroke)->Arg(1000)->Unit(benchmark::kMillisecond);

// The time the host of a virtual machine ran something else on its processors (steal time),
// summed over them, in ms: a stall that coincides with it is the host's, not the window's.
// Nothing where the system does not say.
std::optional<double> hostStealMs()
{
#ifdef Q_OS_LINUX
    QFile stat(u"/proc/stat"_s);
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> fields = stat.readLine().simplified().split(' ');
    if (fields.size() < 9 || fields[0] != "cpu")
        return std::nullopt;
    return fields[8].toDouble() * 1000.0 / double(::sysconf(_SC_CLK_TCK));
#else
    return std::nullopt;
#endif
}

// The window's event loop while the automatic copy of 1,000 full sheets with 100 KB photos runs
// on its worker: the longest gap between two ticks of a 1 ms timer is the longest the window
// could not answer. Reported as `longest_stall_ms`, with the host's steal time meanwhile as
// `host_steal_ms`; the iteration's time is the whole copy.
void BM_UiStallDuringBackup(benchmark::State &state)
{
    const QString database = bench::cachedDatabase(u"backup_1000_sheets_100k_photos_v2.sqlite"_s, [] {
        AthleteRepository repository;
        for (int i = 0; i < 1000; ++i)
            repository.save(testing::fullSheet(i, 100 * 1024));
    });
    QTemporaryDir dir;
    const QString copy = dir.filePath(u"velmora.sqlite"_s);
    QFile::copy(database, copy);
    AppDatabase::instance().useFile(copy);
    AppDatabase::instance().connection();
    testing::FakePlatform platform;
    const SystemClock clock;
    double longest = 0;
    const std::optional<double> stealBefore = hostStealMs();
    for (auto _ : state) {
        // A new day each time, so the copy is due again.
        QDir(dir.filePath(u"backups"_s)).removeRecursively();
        HomeBackups backups(platform, clock, [] { return true; });
        QElapsedTimer whole;
        whole.start();
        backups.backUp();
        QElapsedTimer sinceTick;
        sinceTick.start();
        QEventLoop loop;
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            longest = std::max(longest, double(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
            if (!backups.isBusy())
                loop.quit();
        });
        tick.start();
        loop.exec();
        state.SetIterationTime(double(whole.nsecsElapsed()) / 1e9);
    }
    state.counters["longest_stall_ms"] = longest;
    if (const std::optional<double> stealAfter = hostStealMs(); stealBefore && stealAfter)
        state.counters["host_steal_ms"] = *stealAfter - *stealBefore;
    AppDatabase::instance().useFile(std::nullopt);
}
BENCHMARK(BM_UiStallDuringBackup)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && (qstrcmp(argv[1], "--first-paint") == 0 || qstrcmp(argv[1], "--memory") == 0))
        return firstPaint(argc, argv, qstrcmp(argv[1], "--memory") == 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Velmora"_s);
    self = QCoreApplication::applicationFilePath();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
