// An automatic copy of a database of 1,000 fully filled sheets carrying 100 KB photos, as the
// window's worker makes it (read, seal, write, verify, rotate), and the same copy unverified, as
// an export writes it: the difference is the price of knowing the copy opens. Then the parts of
// the verification on their own.
#include "database/app_database.h"
#include "platform/atomic_file.h"
#include "platform/file_access.h"
#include "repositories/athlete_repository.h"
#include "services/backup/automatic_backups.h"
#include "services/backup/database_backup_service.h"
#include "sheet_databases.h"
#include "support/fake_clock.h"
#include "support/fake_platform.h"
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

// Read in one snapshot, sealed and written atomically: what the copy costs before it is verified.
void BM_UnverifiedCopy(benchmark::State &state)
{
    const QString database = fullDatabase();
    testing::FakeClock clock;
    testing::FakePlatform platform;
    const DatabaseBackupService service(VlmBackupCodec(), platform, clock);
    const QString path = QDir(folder().path()).filePath(QStringLiteral("non-verificata.vlm"));
    for (auto _ : state) {
        const SealedBackup sealed = service.sealDatabaseFile(database);
        writeFileAtomically(path, sealed.file);
        if (sealed.sheetCount != sheetCount)
            state.SkipWithError("wrong count");
    }
}
BENCHMARK(BM_UnverifiedCopy)->Unit(benchmark::kMillisecond)->Iterations(5);

// A copy of the full database, written anew.
QString freshCopy()
{
    testing::FakeClock clock;
    const AutomaticBackups backups(fullDatabase(), folder().path(), clock);
    QFile::remove(QDir(folder().path()).filePath(QStringLiteral("indice-backup.json")));
    return backups.backUpIfChanged()->path;
}

// Opening a copy whole, as an import or the backups list does: read, authenticate, decrypt,
// parse, decode every row.
void BM_Verification(benchmark::State &state)
{
    const QString copy = freshCopy();
    for (auto _ : state) {
        if (readBackupContents(copy, VlmBackupCodec()).sheetCount != sheetCount)
            state.SkipWithError("wrong count");
    }
}
BENCHMARK(BM_Verification)->Unit(benchmark::kMillisecond)->Iterations(5);

// The part of the verification that runs beside the writing: the text parsed and every row
// decoded.
void BM_ParseCopyText(benchmark::State &state)
{
    const QByteArray text = VlmBackupCodec().decrypt(readWholeFile(freshCopy()).bytes);
    for (auto _ : state) {
        if (parseBackupContents(text).sheetCount != sheetCount)
            state.SkipWithError("wrong count");
    }
}
BENCHMARK(BM_ParseCopyText)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
