// Loading every sheet and saving one, on real database files of fully filled sheets.
#include "database/app_database.h"
#include "repositories/athlete_repository.h"
#include "support/sheet_fixture.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

using namespace velmora;

namespace {

// One database per size, filled once: a 50 KB photo on one sheet in ten.
QString databaseWith(int sheets)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench_%1.sqlite").arg(sheets));
    if (!QFile::exists(path)) {
        AppDatabase::instance().useFile(path);
        SQLite::Transaction batch(AppDatabase::instance().connection());
        AthleteRepository repository;
        for (int i = 0; i < sheets; ++i)
            repository.save(testing::fullSheet(i, i % 10 == 0 ? 50 * 1024 : 0));
        batch.commit();
    }
    AppDatabase::instance().useFile(path);
    AppDatabase::instance().connection();
    return path;
}

void BM_FindAll(benchmark::State &state)
{
    databaseWith(int(state.range(0)));
    AthleteRepository repository;
    for (auto _ : state) {
        auto sheets = repository.findAll();
        benchmark::DoNotOptimize(sheets);
        if (sheets.size() != state.range(0))
            state.SkipWithError("wrong number of sheets");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FindAll)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SaveOneSheet(benchmark::State &state)
{
    databaseWith(1000);
    AthleteRepository repository;
    AthleteSheet sheet = testing::fullSheet(500000, 50 * 1024);
    for (auto _ : state) {
        sheet.touch();
        repository.save(sheet);
    }
}
BENCHMARK(BM_SaveOneSheet)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
