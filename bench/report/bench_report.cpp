#include "support/sheet_fixture.h"

#include "data/assessment_definitions.h"
#include "services/pdf/pdf_export_service.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace velmora;
using namespace Qt::StringLiterals;

namespace {

// An organization logo as users pick them: a 1024 px photo-like PNG.
QByteArray logoBytes()
{
    QImage image(1024, 1024, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int y = 0; y < 1024; y += 16)
        painter.fillRect(0, y, 1024, 16, QColor::fromHsv(y % 360, 160, 220));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPoint(512, 512), 300, 300);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Every field filled, long notes on every item and in every text box, a photo.
AthleteSheet filledSheet()
{
    AthleteSheet sheet = testing::fullSheet(7, 300 * 1024);
    const QString notes
        = QString(u"L’atleta mostra un’esecuzione stabile ma perde tensione dorsale nelle ultime frecce. "_s)
              .repeated(4);
    testing::edit(sheet, [&](AthleteSheet::Init &parts) {
        for (auto &entry : parts.assessments)
            entry.notes = notes;
    });
    for (const auto &key :
        { keys::notePreliminari, keys::sec2PuntiForza, keys::sec2Errori, keys::sec3Azioni, keys::noteFinali })
        testing::putField(sheet, key, notes.repeated(3));
    return sheet;
}

void BM_BuildFilledSheet(benchmark::State &state)
{
    const AthleteSheet sheet = filledSheet();
    const QByteArray logo = logoBytes();
    const PdfExportService service;
    for (auto _ : state)
        benchmark::DoNotOptimize(service.build(sheet, logo));
}
BENCHMARK(BM_BuildFilledSheet)->Unit(benchmark::kMillisecond);

// The same compared with an earlier sheet of the athlete: a second polygon and legend under each
// radar, a column more in each table, a line more on the first page.
void BM_BuildFilledSheetCompared(benchmark::State &state)
{
    const AthleteSheet sheet = filledSheet();
    const AthleteSheet earlier = testing::fullSheet(3, 200 * 1024);
    const QByteArray logo = logoBytes();
    const PdfExportService service;
    for (auto _ : state)
        benchmark::DoNotOptimize(service.build(sheet, logo, &earlier));
}
BENCHMARK(BM_BuildFilledSheetCompared)->Unit(benchmark::kMillisecond);

// The same with a logo never seen before, so it is decoded every time (the first report of a session).
void BM_BuildFilledSheetNewLogo(benchmark::State &state)
{
    const AthleteSheet sheet = filledSheet();
    QByteArray logo = logoBytes();
    const PdfExportService service;
    quint32 n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        logo.append(char(++n)); // bytes after the PNG's end change the key, not the image
        state.ResumeTiming();
        benchmark::DoNotOptimize(service.build(sheet, logo));
    }
}
BENCHMARK(BM_BuildFilledSheetNewLogo)->Unit(benchmark::kMillisecond);

// The two halves of a build: laying out into pages, and painting them into the file.
void BM_LayOutFilledSheet(benchmark::State &state)
{
    const AthleteSheet sheet = filledSheet();
    const QByteArray logo = logoBytes();
    const PdfExportService service;
    for (auto _ : state)
        benchmark::DoNotOptimize(service.buildDocument(sheet, logo).pageCount());
}
BENCHMARK(BM_LayOutFilledSheet)->Unit(benchmark::kMillisecond);

void BM_SerialiseFilledSheet(benchmark::State &state)
{
    const pdf::PdfDocument document = PdfExportService().buildDocument(filledSheet(), logoBytes());
    state.counters["pages"] = document.pageCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(document.toPdf());
}
BENCHMARK(BM_SerialiseFilledSheet)->Unit(benchmark::kMillisecond);

// The one-page card of the same sheet, alone and compared.
void BM_BuildCard(benchmark::State &state)
{
    const AthleteSheet sheet = filledSheet();
    const QByteArray logo = logoBytes();
    const PdfExportService service;
    for (auto _ : state)
        benchmark::DoNotOptimize(service.build(sheet, logo, nullptr, ReportKind::Card));
}
BENCHMARK(BM_BuildCard)->Unit(benchmark::kMillisecond);

void BM_BuildCardCompared(benchmark::State &state)
{
    const AthleteSheet sheet = filledSheet();
    const AthleteSheet earlier = testing::fullSheet(3, 200 * 1024);
    const QByteArray logo = logoBytes();
    const PdfExportService service;
    for (auto _ : state)
        benchmark::DoNotOptimize(service.build(sheet, logo, &earlier, ReportKind::Card));
}
BENCHMARK(BM_BuildCardCompared)->Unit(benchmark::kMillisecond);

void BM_BuildEmptySheet(benchmark::State &state)
{
    const AthleteSheet sheet = testing::emptySheet();
    const PdfExportService service;
    for (auto _ : state)
        benchmark::DoNotOptimize(service.build(sheet, std::nullopt));
}
BENCHMARK(BM_BuildEmptySheet)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
