// Reading the list, reading and saving one sheet, on real database files of fully filled
// sheets; and the maps a sheet is kept in.
#include "database/app_database.h"
#include "models/clock.h"
#include "models/flat_map.h"
#include "repositories/athlete_repository.h"
#include "sheet_databases.h"
#include "support/sheet_fixture.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>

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
// The home screen's first read in a freshly started application: each run forks a child that
// opens the file and reads the summaries once, before any memory or file mapping of the
// process is warm. Runs first, while this process has loaded nothing the child would inherit.
void BM_SummariesFirstInProcess(benchmark::State &state)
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
            const qsizetype count = AthleteRepository().summaries().size();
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
BENCHMARK(BM_SummariesFirstInProcess)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
#endif

// What a sheet's fields cost as the sheet is read (rows arrive in key order) and then read by
// the editor or the report (a lookup per key): the sorted array against Qt's tree and the
// standard's. The sorted array stays only while it pays.
template<typename Map> void BM_FillSheetFields(benchmark::State &state)
{
    const AthleteSheet sheet = testing::fullSheet(1, 0);
    std::vector<std::pair<QString, QString>> rows;
    for (auto it = sheet.fields().begin(); it != sheet.fields().end(); ++it)
        rows.emplace_back(it.key(), it.value());
    for (auto _ : state) {
        Map map;
        for (const auto &row : rows)
            map.insert(row);
        qsizetype found = 0;
        for (const auto &row : rows)
            found += map.find(row.first) != map.end() ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * qsizetype(rows.size()));
}

// The three maps behind one interface: `insert(pair)`, `find`, `end`.
struct FlatFields : FlatMap<QString, QString> {
    void insert(const std::pair<QString, QString> &item) { FlatMap::insert(item.first, item.second); }
};
struct QtFields : QMap<QString, QString> {
    void insert(const std::pair<QString, QString> &item) { QMap::insert(item.first, item.second); }
};
BENCHMARK(BM_FillSheetFields<FlatFields>);
BENCHMARK(BM_FillSheetFields<QtFields>);
using StdFields = std::map<QString, QString>;
BENCHMARK(BM_FillSheetFields<StdFields>);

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

// Undoing the delete of an athlete with 30 full sheets (100 KB photos): their rows put back
// in one transaction.
void BM_RestoreAthleteOf30Sheets(benchmark::State &state)
{
    QTemporaryDir dir;
    copyOfDatabase(dir);
    const AthleteRepository repository;
    QStringList ids;
    for (int i = 0; i < 30; ++i) {
        const AthleteSheet sheet = testing::fullSheet(700000 + i, 100 * 1024);
        repository.save(sheet);
        ids.append(sheet.id());
    }
    const StoredSheets stored = repository.stored(ids);
    for (auto _ : state) {
        state.PauseTiming();
        for (const QString &id : ids)
            repository.remove(id);
        state.ResumeTiming();
        repository.restore(stored);
    }
}
BENCHMARK(BM_RestoreAthleteOf30Sheets)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
