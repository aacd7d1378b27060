// "Report PDF…" from the window for 30 athletes, as a coach runs it at the end of a season: from
// "Crea report" to the end, with the window's event loop watched meanwhile. The longest gap
// between two ticks of a 1 ms timer is the longest the window could not answer
// (`longest_stall_ms`).
#include "sheet_databases.h"

#include "database/app_database.h"
#include "repositories/athlete_repository.h"
#include "screens/home/report_batch_dialog.h"
#include "services/reports/report_plan.h"
#include "support/fake_platform.h"
#include "support/sheet_fixture.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

using namespace velmora;
using namespace Qt::StringLiterals;

namespace {

// A phone-like photo: noise over a gradient, about 60 KB as JPEG.
QByteArray photo(int seed)
{
    QImage image(480, 640, QImage::Format_RGB32);
    QRandomGenerator random(quint32(seed + 1));
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = int(random.bounded(48));
            line[x] = qRgb((x / 3 + noise) & 0xff, (y / 3 + noise) & 0xff, (seed * 40 + noise) & 0xff);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

// 30 athletes, two full sheets each, with their photos.
QString groupDatabase()
{
    return bench::cachedDatabase(u"batch_30_athletes_v3.sqlite"_s, [] {
        AthleteRepository repository;
        for (int i = 0; i < 60; ++i) {
            AthleteSheet sheet = testing::fullSheet(i);
            // Two sheets per athlete: the same names a month apart.
            testing::edit(sheet, [&](AthleteSheet::Init &parts) {
                parts.fields.insert(u"cognome"_s, u"Rossì%1"_s.arg(i % 30));
                parts.fields.insert(u"nome"_s, u"Mario%1"_s.arg(i % 30));
                parts.fields.insert(u"dataNascita"_s, u"2008-05-%1"_s.arg(i % 30 % 28 + 1, 2, 10, QLatin1Char('0')));
                parts.fields.insert(u"idAtleta"_s, u"FITARCO-%1"_s.arg(i % 30));
                parts.fields.insert(u"dataScheda"_s, i < 30 ? u"2025-01-10"_s : u"2025-03-10"_s);
                parts.photoBytes = photo(i % 30);
            });
            repository.save(sheet);
        }
    });
}

void run(benchmark::State &state, ReportKind kind)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(u"velmora.sqlite"_s);
    QFile::copy(groupDatabase(), copy);
    AppDatabase::instance().useFile(copy);
    const QList<SheetSummary> all = AthleteRepository().summaries();
    const QList<QList<SheetSummary>> athletes = reports::athletesAmong(all);
    testing::FakePlatform platform;
    QFile logoFile(QStringLiteral(VELMORA_LOGO));
    logoFile.open(QIODevice::ReadOnly);
    const QByteArray logo = logoFile.readAll();
    double longest = 0;
    for (auto _ : state) {
        QTemporaryDir out;
        ReportBatchDialog dialog(platform, athletes, all, logo, u"scelti"_s);
        dialog.setFolder(out.path());
        if (kind == ReportKind::Card)
            dialog.findChild<QRadioButton *>(u"batch-kind-second"_s)->setChecked(true);
        dialog.show();
        QEventLoop loop;
        QObject::connect(&dialog, &ReportBatchDialog::batchFinished, &loop, &QEventLoop::quit);
        QElapsedTimer sinceTick;
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            longest = std::max(longest, double(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        });
        QElapsedTimer whole;
        whole.start();
        dialog.create();
        sinceTick.start();
        tick.start();
        loop.exec();
        state.SetIterationTime(double(whole.nsecsElapsed()) / 1e9);
        if (!dialog.result() || dialog.result()->written.size() != athletes.size())
            state.SkipWithError("the batch did not make every report");
    }
    state.counters["reports"] = double(athletes.size());
    state.counters["longest_stall_ms"] = longest;
    AppDatabase::instance().useFile(std::nullopt);
}

void BM_WindowBatch30Cards(benchmark::State &state)
{
    run(state, ReportKind::Card);
}
BENCHMARK(BM_WindowBatch30Cards)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_WindowBatch30FullReports(benchmark::State &state)
{
    run(state, ReportKind::Full);
}
BENCHMARK(BM_WindowBatch30FullReports)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The folders the dialog remembers go to a test place, not the user's settings.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Velmora"_s);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
