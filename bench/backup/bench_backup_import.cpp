// Opening, previewing and importing the backup of 1,000 fully filled sheets with 100 KB photos
// (a file of about 155 MB), against the time it takes only to authenticate and decrypt it.
#include "backup/backup_file.h"
#include "backup/document_reader.h"
#include "database/app_database.h"
#include "models/clock.h"
#include "repositories/athlete_repository.h"
#include "services/backup/backup_service.h"
#include "sheet_databases.h"
#include "support/sheet_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace velmora;

namespace {

constexpr int sheetCount = 1000;

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

const SystemClock &clock()
{
    static const SystemClock instance;
    return instance;
}

QString fullDatabase()
{
    return bench::cachedDatabase(QStringLiteral("backup_1000_sheets_100k_photos_v2.sqlite"), [] {
        AthleteRepository repository;
        for (int i = 0; i < sheetCount; ++i)
            repository.save(testing::fullSheet(i, 100 * 1024));
    });
}

// The backup file of the database of 1,000 full sheets, written once per run.
const QString &backupFile()
{
    static const QString path = [] {
        const QString database = fullDatabase();
        const QString file = folder().filePath(QStringLiteral("completo.vlm"));
        BackupService(database, clock()).exportTo(file);
        return file;
    }();
    return path;
}

// A new empty database for each import.
QString emptyDatabase(int run)
{
    const QString path = folder().filePath(QStringLiteral("vuoto-%1.sqlite").arg(run));
    AppDatabase::instance().useFile(path);
    AppDatabase::instance().connection();
    AppDatabase::instance().useFile(std::nullopt);
    return path;
}

// Authenticated, then decrypted in pieces, with nothing done with the pieces: what every reading
// costs before it reads anything.
void BM_AuthenticateAndDecrypt(benchmark::State &state)
{
    backupFile();
    for (auto _ : state) {
        backup::BackupReader reader = backup::BackupReader::open(backupFile());
        reader.unlock();
        backup::BackupReader::Stream stream = reader.plaintext();
        qint64 bytes = 0;
        for (QByteArrayView piece = stream.next(); !piece.isEmpty(); piece = stream.next())
            bytes += piece.size();
        state.counters["MB"] = double(bytes) / 1e6;
    }
}
BENCHMARK(BM_AuthenticateAndDecrypt)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// What the window's worker does before the preview shows: open, check, and compare with the
// database (an empty one: everything would be added).
void BM_PreviewOf1000Sheets(benchmark::State &state)
{
    const BackupService service(emptyDatabase(0), clock());
    backupFile();
    for (auto _ : state) {
        const OpenedBackup backup(backupFile());
        if (service.preview(backup).added != sheetCount)
            state.SkipWithError("sheets missing");
    }
}
BENCHMARK(BM_PreviewOf1000Sheets)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The whole import into an empty database: open, check, the copy before it, and the merge.
void BM_ImportOf1000Sheets(benchmark::State &state)
{
    int run = 0;
    backupFile();
    for (auto _ : state) {
        state.PauseTiming();
        const QString database = emptyDatabase(++run);
        state.ResumeTiming();
        if (BackupService(database, clock()).importFile(backupFile()).added != sheetCount)
            state.SkipWithError("sheets missing");
    }
}
BENCHMARK(BM_ImportOf1000Sheets)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The same file into the database it was written from: every sheet is present, nothing is
// written but the copy before the import.
void BM_ImportOf1000SheetsAllPresent(benchmark::State &state)
{
    const QString database = folder().filePath(QStringLiteral("pieno.sqlite"));
    QFile::copy(fullDatabase(), database);
    const BackupService service(database, clock());
    for (auto _ : state) {
        if (service.importFile(backupFile()).present != sheetCount)
            state.SkipWithError("a duplicate was inserted");
    }
}
BENCHMARK(BM_ImportOf1000SheetsAllPresent)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
