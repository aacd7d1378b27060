// An automatic copy of a database of 1,000 fully filled sheets carrying 100 KB photos, as the
// window's worker makes it (read, seal, write, verify, rotate), and the verification alone: its
// share is the price of knowing the copy opens.
#include "database/app_database.h"
#include "repositories/athlete_repository.h"
#include "services/backup/automatic_backups.h"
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
    return bench::cachedDatabase(QStringLiteral("backup_1000_sheets_100k_photos_v1.sqlite"), [] {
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
    const AutomaticBackups backups(database, folder().path(), clock);
    for (auto _ : state) {
        state.PauseTiming();
        // As after a day of work: the sheets differ from the last copy's.
        QFile::remove(QDir(folder().path()).filePath(QStringLiteral("indice-backup.json")));
        clock.set(clock.microsecondsSinceEpoch() + 86'400'000'000LL);
        state.ResumeTiming();
        const std::optional<BackupFile> written = backups.backUpIfChanged();
        if (!written || written->sheetCount != sheetCount)
            state.SkipWithError("copy not written");
        state.counters["file_MB"] = double(written ? written->size : 0) / 1e6;
    }
}
BENCHMARK(BM_AutomaticBackup)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Verification(benchmark::State &state)
{
    const QString database = fullDatabase();
    testing::FakeClock clock;
    const AutomaticBackups backups(database, folder().path(), clock);
    QFile::remove(QDir(folder().path()).filePath(QStringLiteral("indice-backup.json")));
    const std::optional<BackupFile> written = backups.backUpIfChanged();
    for (auto _ : state) {
        if (readBackupContents(written->path, VlmBackupCodec()).sheetCount != sheetCount)
            state.SkipWithError("wrong count");
    }
}
BENCHMARK(BM_Verification)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
