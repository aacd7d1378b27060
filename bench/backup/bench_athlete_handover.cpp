// The backup of one athlete's 30 sheets with photos out of a database of a thousand, as the
// window's worker writes it.
#include "data/assessment_definitions.h"
#include "models/clock.h"
#include "repositories/athlete_repository.h"
#include "services/backup/backup_service.h"
#include "sheet_databases.h"
#include "support/sheet_fixture.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace velmora;
using namespace Qt::StringLiterals;

namespace {

// The export must report exactly this many sheets on every iteration, or the run is marked as
// failed.
constexpr int athleteSheets = 30;
constexpr qsizetype photoSize = 100 * 1024;

void BM_ExportOneAthleteOf30SheetsWithPhotos(benchmark::State &state)
{
    // The ids come from the index alone, so every run builds the same list (the third is
    // 1800000000000002) that the fixture's 30 sheets are saved under.
    QStringList ids;
    for (int i = 0; i < athleteSheets; ++i)
        ids << QString::number(1'800'000'000'000'000LL + i);
    const QString path = bench::cachedDatabase(u"handover_v2.sqlite"_s, [&] {
        AthleteRepository repository;
        // A thousand unrelated sheets, which the export by ids must leave out.
        for (int i = 0; i < 1000; ++i)
            repository.save(testing::fullSheet(i));
        for (int i = 0; i < athleteSheets; ++i) {
            AthleteSheet sheet = testing::fullSheet(2000 + i, photoSize);
            // Giving the sheet a listed id and one shared name makes these the athlete's 30
            // sheets.
            sheet.setId(ids[i]);
            testing::putField(sheet, keys::cognome, u"Verdi"_s);
            testing::putField(sheet, keys::nome, u"Giulia"_s);
            repository.save(sheet);
        }
    });
    const SystemClock clock;
    QTemporaryDir dir;
    const QString file = dir.filePath(u"Verdi_Giulia.vlm"_s);
    for (auto _ : state) {
        if (BackupService(path, clock).exportTo(file, ids).sheetCount != athleteSheets)
            state.SkipWithError("sheets missing");
        // Decimal megabytes of the written file, read after each export.
        state.counters["MB"] = double(QFileInfo(file).size()) / 1e6;
    }
}
BENCHMARK(BM_ExportOneAthleteOf30SheetsWithPhotos)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace
