// The import's preview of a 1,000-sheet backup, and the backup of one athlete's 30 sheets with
// photos out of a database of a thousand.
#include "data/assessment_definitions.h"
#include "database/app_database.h"
#include "models/clock.h"
#include "repositories/athlete_repository.h"
#include "services/backup/backup_document.h"
#include "services/backup/backup_merger.h"
#include "services/backup/database_backup_service.h"
#include "sheet_databases.h"
#include "support/fake_platform.h"
#include "support/sheet_fixture.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

using namespace velmora;
using namespace Qt::StringLiterals;

namespace {

constexpr int athleteSheets = 30;
constexpr qsizetype photoSize = 100 * 1024;

testing::FakePlatform &platform()
{
    static testing::FakePlatform fake;
    return fake;
}

const DatabaseBackupService &service()
{
    static const SystemClock clock;
    static const DatabaseBackupService instance { VlmBackupCodec(), platform(), clock };
    return instance;
}

const QByteArray &backupOf1000Sheets()
{
    static const QByteArray file = [] {
        const QString path = bench::filledDatabase(1000);
        return service().sealBackup(*AppDatabase::openWorkerConnection(path)).file;
    }();
    return file;
}

// The file as bytes and the commits another connection has seen.
struct FileState {
    QByteArray hash;
    qint64 size = 0;
    qint64 dataVersion = 0;
    friend bool operator==(const FileState &, const FileState &) = default;
};

FileState stateOf(const QString &path, SQLite::Database &observer)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return { QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256), file.size(),
        observer.execAndGet("PRAGMA data_version").getInt64() };
}

// The merge in a transaction rolled back, on a document already opened: what the preview adds
// to opening the file. All new is the most it can do, all present the least.
void previewOf1000Sheets(benchmark::State &state, const QString &path, qsizetype expectedNew)
{
    const backup::Document document = backup::parseDocument(VlmBackupCodec().decrypt(backupOf1000Sheets()));
    const SystemClock clock;
    const auto db = AppDatabase::openWorkerConnection(path);
    SQLite::Database observer(path.toStdString());
    const FileState before = stateOf(path, observer);
    db->exec("PRAGMA cache_spill = OFF");
    for (auto _ : state) {
        if (BackupMerger(*db, clock).preview(document).inserted.size() != expectedNew)
            state.SkipWithError("unexpected count");
    }
    if (!(stateOf(path, observer) == before))
        state.SkipWithError("the database changed");
}

void BM_PreviewOf1000SheetsIntoEmptyDatabase(benchmark::State &state)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(u"empty.sqlite"_s);
    AppDatabase::instance().useFile(path);
    AppDatabase::instance().connection();
    AppDatabase::instance().useFile(std::nullopt);
    previewOf1000Sheets(state, path, 1000);
}
BENCHMARK(BM_PreviewOf1000SheetsIntoEmptyDatabase)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PreviewOf1000SheetsIntoItsOwnDatabase(benchmark::State &state)
{
    previewOf1000Sheets(state, bench::filledDatabase(1000), 0);
}
BENCHMARK(BM_PreviewOf1000SheetsIntoItsOwnDatabase)->Unit(benchmark::kMillisecond)->Iterations(5);

// The whole worker step of the window: open, authenticate, parse and preview.
void BM_PreviewFileOf1000Sheets(benchmark::State &state)
{
    const QString path = bench::filledDatabase(1000);
    const QByteArray &file = backupOf1000Sheets();
    for (auto _ : state) {
        if (service().previewImportIntoDatabaseFile(path, file).sheets != 1000)
            state.SkipWithError("sheets missing");
    }
}
BENCHMARK(BM_PreviewFileOf1000Sheets)->Unit(benchmark::kMillisecond)->Iterations(3);

// One athlete's 30 sheets with photos among 1,000 others, sealed as the window's worker does.
void BM_ExportOneAthleteOf30SheetsWithPhotos(benchmark::State &state)
{
    QStringList ids;
    for (int i = 0; i < athleteSheets; ++i)
        ids << QString::number(1'800'000'000'000'000LL + i);
    const QString path = bench::cachedDatabase(u"handover_v1.sqlite"_s, [&] {
        AthleteRepository repository;
        for (int i = 0; i < 1000; ++i)
            repository.save(testing::fullSheet(i));
        for (int i = 0; i < athleteSheets; ++i) {
            AthleteSheet sheet = testing::fullSheet(2000 + i, photoSize);
            sheet.setId(ids[i]);
            testing::putField(sheet, keys::cognome, u"Verdi"_s);
            testing::putField(sheet, keys::nome, u"Giulia"_s);
            repository.save(sheet);
        }
    });
    for (auto _ : state) {
        const SealedBackup backup = service().sealSheetsOfDatabaseFile(path, ids);
        if (backup.sheetCount != athleteSheets)
            state.SkipWithError("sheets missing");
        state.counters["MB"] = double(backup.file.size()) / 1e6;
    }
}
BENCHMARK(BM_ExportOneAthleteOf30SheetsWithPhotos)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
