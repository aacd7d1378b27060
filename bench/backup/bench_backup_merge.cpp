// Export and merge of a database of 1,000 fully filled sheets carrying 100 KB photos.
#include "database/app_database.h"
#include "models/clock.h"
#include "repositories/athlete_repository.h"
#include "repositories/technician_repository.h"
#include "services/backup/backup_merger.h"
#include "services/backup/database_backup_service.h"
#include "support/fake_platform.h"
#include "support/sheet_fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

using namespace velmora;

namespace {

// Both merges into an empty database expect this many inserted sheets.
constexpr int sheetCount = 1000;
constexpr qsizetype photoSize = 100 * 1024;

QTemporaryDir &directory()
{
    static QTemporaryDir dir;
    return dir;
}

// The full database, built once.
QString fullDatabase()
{
    // The static lambda builds the file once per process; every later call only points AppDatabase
    // back at it, since the empty-database benchmarks leave it on another file.
    static const QString path = [] {
        const QString file = directory().filePath(QStringLiteral("full.sqlite"));
        AppDatabase::instance().useFile(file);
        TechnicianRepository().save({ QStringLiteral("Laura"), QStringLiteral("Bianchi") });
        // Each save is its own transaction; skipping the syncs only speeds up the set-up.
        AppDatabase::instance().connection().exec("PRAGMA synchronous = OFF");
        AthleteRepository repository;
        for (int i = 0; i < sheetCount; ++i)
            repository.save(testing::fullSheet(i, photoSize));
        // Restored so that the timed work on this connection syncs as usual.
        AppDatabase::instance().connection().exec("PRAGMA synchronous = FULL");
        return file;
    }();
    AppDatabase::instance().useFile(path);
    return path;
}

testing::FakePlatform &platform()
{
    static testing::FakePlatform fake;
    return fake;
}

const SystemClock &clock()
{
    static const SystemClock instance;
    return instance;
}

const DatabaseBackupService &service()
{
    // One service, shared by every benchmark, over the real codec, a fake platform and the system
    // clock.
    static const DatabaseBackupService instance { VlmBackupCodec(), platform(), clock() };
    return instance;
}

// Whichever file AppDatabase currently uses, so the last call to fullDatabase or useEmptyDatabase
// decides what is read or merged into.
SQLite::Database &db()
{
    return AppDatabase::instance().connection();
}

const QByteArray &backupOfFullDatabase()
{
    static const QByteArray file = [] {
        // Makes db() the full database before sealing, on the only run of this lambda.
        fullDatabase();
        return service().sealBackup(db()).file;
    }();
    return file;
}

const backup::Document &documentOfFullDatabase()
{
    // Decrypted and parsed once, so the merge benchmarks time the merge alone.
    static const backup::Document document = backup::parseDocument(VlmBackupCodec().decrypt(backupOfFullDatabase()));
    return document;
}

void useEmptyDatabase(benchmark::State &state, int run)
{
    state.PauseTiming();
    const QString file = directory().filePath(QStringLiteral("empty_%1.sqlite").arg(run));
    // Removing a file left by an earlier run keeps the database empty.
    QFile::remove(file);
    AppDatabase::instance().useFile(file);
    // Opened while timing is paused, so opening the new file is not counted.
    AppDatabase::instance().connection();
    state.ResumeTiming();
}

void BM_ExportWithoutDialog(benchmark::State &state)
{
    fullDatabase();
    for (auto _ : state) {
        QByteArray file = service().sealBackup(db()).file;
        benchmark::DoNotOptimize(file.data());
        state.counters["MB"] = double(file.size()) / 1e6;
    }
}
BENCHMARK(BM_ExportWithoutDialog)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MergeIntoItsOwnDatabase(benchmark::State &state)
{
    const auto &document = documentOfFullDatabase();
    // Needed even though the document exists: an earlier benchmark may have left AppDatabase on an
    // empty file.
    fullDatabase();
    for (auto _ : state) {
        // Every sheet is already present, so a single insertion means a duplicate.
        if (!BackupMerger(db(), clock()).merge(document).inserted.isEmpty())
            state.SkipWithError("a duplicate was inserted");
    }
}
BENCHMARK(BM_MergeIntoItsOwnDatabase)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MergeIntoEmptyDatabase(benchmark::State &state)
{
    const auto &document = documentOfFullDatabase();
    int run = 0;
    for (auto _ : state) {
        useEmptyDatabase(state, run++);
        if (BackupMerger(db(), clock()).merge(document).inserted.size() != sheetCount)
            state.SkipWithError("sheets missing");
    }
}
BENCHMARK(BM_MergeIntoEmptyDatabase)->Unit(benchmark::kMillisecond)->Iterations(5);

// The whole import without its dialog: open, parse and merge.
void BM_ImportFileIntoEmptyDatabase(benchmark::State &state)
{
    const QByteArray &file = backupOfFullDatabase();
    // Starting at 100 keeps these names apart from BM_MergeIntoEmptyDatabase's empty_0 to empty_4,
    // so the first iteration writes empty_100.
    int run = 100;
    for (auto _ : state) {
        useEmptyDatabase(state, run++);
        // The sealed bytes go through decryption, parsing and merging, all timed.
        if (service().importBackupFile(db(), file).inserted.size() != sheetCount)
            state.SkipWithError("sheets missing");
    }
}
BENCHMARK(BM_ImportFileIntoEmptyDatabase)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
