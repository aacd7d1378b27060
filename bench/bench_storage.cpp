// Loading every sheet and saving one, on real database files of fully filled sheets.
#include "database/app_database.h"
#include "models/clock.h"
#include "repositories/athlete_repository.h"
#include "sheet_databases.h"
#include "support/sheet_fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

#ifdef Q_OS_UNIX
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace velmora;

namespace {

QString databaseWith(int sheets)
{
    const QString path = bench::filledDatabase(sheets);
    AppDatabase::instance().useFile(path);
    AppDatabase::instance().connection();
    return path;
}

#ifdef Q_OS_UNIX
// The first load of a freshly started application: each run forks a child that opens the
// file and loads once, before any memory or file mapping of the process is warm. Runs
// first, while this process has loaded nothing the child would inherit.
void BM_FindAllFirstInProcess(benchmark::State &state)
{
    const QString path = databaseWith(int(state.range(0)));
    AppDatabase::instance().useFile(std::nullopt);
    for (auto _ : state) {
        int channel[2];
        if (pipe(channel) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        const pid_t child = fork();
        if (child == 0) {
            close(channel[0]);
            const auto start = std::chrono::steady_clock::now();
            AppDatabase::instance().useFile(path);
            const qsizetype count = AthleteRepository().findAll().size();
            double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (count != state.range(0))
                seconds = -1;
            const bool written = write(channel[1], &seconds, sizeof seconds) == sizeof seconds;
            _exit(written ? 0 : 1);
        }
        close(channel[1]);
        double seconds = -1;
        const bool read = ::read(channel[0], &seconds, sizeof seconds) == sizeof seconds;
        close(channel[0]);
        waitpid(child, nullptr, 0);
        if (!read || seconds < 0) {
            state.SkipWithError("the child failed to load");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_FindAllFirstInProcess)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
#endif

void BM_FindAll(benchmark::State &state)
{
    databaseWith(int(state.range(0)));
    AthleteRepository repository;
    for (auto _ : state) {
        auto sheets = repository.findAll();
        benchmark::DoNotOptimize(sheets);
        if (sheets.size() != state.range(0))
            state.SkipWithError("wrong number of sheets");
        // The application keeps the list; freeing it is not part of loading.
        state.PauseTiming();
        sheets = {};
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FindAll)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// What the home screen reads at start and after an import.
void BM_Summaries(benchmark::State &state)
{
    databaseWith(int(state.range(0)));
    AthleteRepository repository;
    for (auto _ : state) {
        auto summaries = repository.summaries();
        benchmark::DoNotOptimize(summaries);
        if (summaries.size() != state.range(0))
            state.SkipWithError("wrong number of summaries");
        state.PauseTiming();
        summaries = {};
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Summaries)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A copy of the 1,000-sheet database, so the loading benchmarks keep their exact sheets.
QString copyOfDatabase(QTemporaryDir &dir)
{
    const QString source = databaseWith(1000);
    AppDatabase::instance().useFile(std::nullopt);
    const QString copy = dir.filePath(QStringLiteral("copy.sqlite"));
    QFile::copy(source, copy);
    AppDatabase::instance().useFile(copy);
    return copy;
}

// What opening the editor reads.
void BM_FindOneSheet(benchmark::State &state)
{
    QTemporaryDir dir;
    copyOfDatabase(dir);
    AthleteRepository repository;
    const AthleteSheet sheet = testing::fullSheet(600000, 100 * 1024);
    repository.save(sheet);
    for (auto _ : state) {
        auto found = repository.find(sheet.id());
        benchmark::DoNotOptimize(found);
        if (!found || found->photoBytes()->size() != 100 * 1024)
            state.SkipWithError("sheet not found whole");
    }
}
BENCHMARK(BM_FindOneSheet)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SaveOneSheet(benchmark::State &state)
{
    QTemporaryDir dir;
    copyOfDatabase(dir);
    AthleteRepository repository;
    AthleteSheet sheet = testing::fullSheet(500000, 50 * 1024);
    const SystemClock clock;
    for (auto _ : state) {
        sheet.touch(clock);
        repository.save(sheet);
    }
}
BENCHMARK(BM_SaveOneSheet)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
