// An automatic copy of a database of 1,000 fully filled sheets carrying 100 KB photos, as the
// window's worker makes it (read, seal, write, verify, rotate), and the same copy unverified, as
// an export writes it: the difference is the price of knowing the copy opens. Then the
// verification on its own.
#include "database/app_database.h"
#include "repositories/athlete_repository.h"
#include "services/backup/backup_service.h"
#include "sheet_databases.h"
#include "support/fake_clock.h"
#include "support/sheet_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace velmora;

namespace {

constexpr int sheetCount = 1000;

QString fullDatabase()
{
    return bench::cachedDatabase(QStringLiteral("backup_1000_sheets_100k_photos_v2.sqlite"), [] {
        AthleteRepository repository;
        for (int i = 0; i < sheetCount; ++i)
            repository.save(testing::fullSheet(i, 100 * 1024));
    });
}

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

void BM_AutomaticBackup(benchmark::State &state)
{
    const QString database = fullDatabase();
    testing::FakeClock clock;
    const BackupService backups(database, clock);
    for (auto _ : state) {
        state.PauseTiming();
        // As after a day of work: the sheets differ from the last copy's.
        QDir(backups.folder().path).removeRecursively();
        clock.set(clock.microsecondsSinceEpoch() + 86'400'000'000LL);
        state.ResumeTiming();
        const std::optional<BackupFile> written = backups.backUpIfChanged();
        if (!written || written->sheetCount != sheetCount)
            state.SkipWithError("copy not written");
        state.counters["file_MB"] = double(written ? written->size : 0) / 1e6;
    }
}
BENCHMARK(BM_AutomaticBackup)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Read in one snapshot, sealed and written atomically: what the copy costs before it is verified,
// and what an export costs.
void BM_UnverifiedCopy(benchmark::State &state)
{
    const QString database = fullDatabase();
    const testing::FakeClock clock;
    const QString path = QDir(folder().path()).filePath(QStringLiteral("non-verificata.vlm"));
    for (auto _ : state) {
        if (BackupService(database, clock).exportTo(path).sheetCount != sheetCount)
            state.SkipWithError("wrong count");
    }
}
BENCHMARK(BM_UnverifiedCopy)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Opening a copy as the verification, an import or the backups list does: authenticated, then
// read back and every row checked.
void BM_Verification(benchmark::State &state)
{
    const QString copy = QDir(folder().path()).filePath(QStringLiteral("da-verificare.vlm"));
    const testing::FakeClock clock;
    BackupService(fullDatabase(), clock).exportTo(copy);
    for (auto _ : state) {
        if (OpenedBackup(copy).sheetCount() != sheetCount)
            state.SkipWithError("wrong count");
    }
}
BENCHMARK(BM_Verification)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
