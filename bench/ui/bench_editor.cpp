// The editor as the coach feels it: a keystroke, a switch of section, opening a sheet.
#include "app/app_theme.h"
#include "data/assessment_definitions.h"
#include "repositories/athlete_repository.h"
#include "screens/editor/athlete_form_page.h"
#include "screens/editor/report_jobs.h"
#include "support/fake_clock.h"
#include "support/fake_platform.h"
#include "support/sheet_fixture.h"
#include "support/test_database.h"
#include "widgets/outlined_field.h"
#include "widgets/page_stack.h"
#include "widgets/trend_chart.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <benchmark/benchmark.h>

using namespace velmora;
using namespace Qt::StringLiterals;

namespace {

// A phone photo: 4000 × 3000, noisy enough to weigh as a real one.
QByteArray phonePhoto()
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int y = 0; y < 3000; y += 10)
        painter.fillRect(0, y, 4000, 10, QColor::fromHsv((y / 10) * 7 % 360, 90 + y % 100, 120 + y % 120));
    painter.setBrush(QColor(230, 200, 180));
    painter.drawEllipse(QPoint(2000, 1300), 900, 1100);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 88);
    return bytes;
}

// Every field filled, long notes on every item, a phone photo.
AthleteSheet filledSheet()
{
    AthleteSheet sheet = testing::fullSheet(5);
    sheet.setPhotoBytes(phonePhoto());
    const QString notes = u"Perde tensione dorsale nelle ultime frecce; lavorare sul ritmo. "_s.repeated(2);
    testing::edit(sheet, [&](AthleteSheet::Init &parts) {
        for (auto &entry : parts.assessments)
            entry.notes = notes;
        // One short note, where a keystroke does not wrap the line.
        parts.assessments[u"sec4_02"_s].notes = u"Da consolidare"_s;
    });
    for (const auto &key : { keys::notePreliminari, keys::sec2PuntiForza, keys::noteFinali })
        testing::putField(sheet, key, notes.repeated(3));
    return sheet;
}

// Paints everything pending, as the event loop would before the next input.
class PaintWatcher final : public QObject {
public:
    explicit PaintWatcher(QWidget &widget) { widget.installEventFilter(this); }
    bool painted = false;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
    void waitForPaint()
    {
        painted = false;
        while (!painted)
            QApplication::processEvents();
    }
};

struct Editor {
    testing::TestDatabase database;
    testing::FakeClock clock;
    testing::FakePlatform platform;
    ReportJobs reports { platform };
    QWidget window;
    PageStack *stack = new PageStack(&window);
    AthleteSheet sheet = filledSheet();

    Editor()
    {
        AthleteRepository().save(sheet);
        stack->push(new QWidget);
        window.resize(1280, 860);
        stack->resize(1280, 860);
        window.show();
        QApplication::processEvents();
    }

    AthleteFormPage *open()
    {
        auto *page
            = new AthleteFormPage(*AthleteRepository().find(sheet.id()), BrandingSettings(), platform, reports, clock);
        stack->push(page);
        return page;
    }

    // Opens the sheet and lets the page build its other sections.
    AthleteFormPage *openSettled()
    {
        AthleteFormPage *page = open();
        for (int i = 0; i < 20; ++i) {
            QTest::qWait(20);
            QApplication::processEvents();
        }
        return page;
    }
};

// A character typed into `field` and taken away again, each painted.
void typeAndErase(benchmark::State &state, QWidget *field)
{
    field->setFocus();
    PaintWatcher paints(*field);
    bool add = true;
    for (auto _ : state) {
        if (add)
            QTest::keyClick(field, 'a');
        else
            QTest::keyClick(field, Qt::Key_Backspace);
        add = !add;
        paints.waitForPaint();
    }
}

// A keystroke in a name field of a full sheet: the sheet written, stamped, the title
// following, the save timer restarted, the screen repainted.
void BM_KeystrokeInName(benchmark::State &state)
{
    Editor editor;
    AthleteFormPage *page = editor.openSettled();
    typeAndErase(state, page->findChild<OutlinedField *>(u"field-nome"_s)->editor());
}
BENCHMARK(BM_KeystrokeInName)->Unit(benchmark::kMillisecond);

// The same at the end of an item's notes: the row's entry written, the radars' values
// compared.
void BM_KeystrokeInNotes(benchmark::State &state)
{
    Editor editor;
    AthleteFormPage *page = editor.openSettled();
    page->setCurrentSection(3);
    QWidget *field = page->findChild<OutlinedField *>(u"assessment-notes-sec4_02"_s)->editor();
    QTest::keyClick(field, Qt::Key_End, Qt::ControlModifier);
    typeAndErase(state, field);
}
BENCHMARK(BM_KeystrokeInNotes)->Unit(benchmark::kMillisecond);

// A keystroke that wraps the notes onto a new line, and its removal: the row grows, the
// section below it moves down, painted and settled. Happens twice per item at most (the
// notes grow from one line to three).
void BM_KeystrokeWrappingNotes(benchmark::State &state)
{
    Editor editor;
    AthleteFormPage *page = editor.openSettled();
    page->setCurrentSection(3);
    auto *notes = page->findChild<OutlinedField *>(u"assessment-notes-sec4_02"_s);
    QWidget *field = notes->editor();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    // Words until one more character wraps.
    const int oneLine = notes->height();
    while (notes->height() == oneLine) {
        QTest::keyClicks(field, u"mano "_s);
        QApplication::processEvents();
        QApplication::processEvents();
    }
    QTest::keyClick(field, Qt::Key_Backspace);
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
    QTest::keyClick(field, 'o');
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
    if (notes->height() == oneLine)
        state.SkipWithError("the keystroke does not wrap");
    QTest::keyClick(field, Qt::Key_Backspace);
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
    PaintWatcher paints(*field);
    const auto settle = [&paints] {
        paints.waitForPaint();
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
    };
    for (auto _ : state) {
        QTest::keyClick(field, 'o');
        settle();
        QTest::keyClick(field, Qt::Key_Backspace);
        settle();
    }
}
BENCHMARK(BM_KeystrokeWrappingNotes)->Unit(benchmark::kMillisecond);

// From one assessed section to another, painted.
void BM_SwitchSection(benchmark::State &state)
{
    Editor editor;
    AthleteFormPage *page = editor.openSettled();
    PaintWatcher paints(*page);
    int section = 1;
    for (auto _ : state) {
        section = section == 1 ? 3 : 1;
        page->setCurrentSection(section);
        paints.waitForPaint();
    }
}
BENCHMARK(BM_SwitchSection)->Unit(benchmark::kMillisecond);

// A switch to a section before it was built (the mental one, the largest), painted.
void BM_SwitchToUnbuiltSection(benchmark::State &state)
{
    Editor editor;
    for (auto _ : state) {
        state.PauseTiming();
        AthleteFormPage *page = editor.open();
        PaintWatcher paints(*page);
        paints.waitForPaint();
        state.ResumeTiming();
        page->setCurrentSection(3);
        paints.waitForPaint();
        state.PauseTiming();
        editor.stack->pop();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SwitchToUnbuiltSection)->Unit(benchmark::kMillisecond);

// From the click on a sheet to the editor's first paint: the sheet read from the database,
// the page with its header and identity section built, the photo decoded, painted.
void BM_OpenFullSheetWithPhoto(benchmark::State &state)
{
    Editor editor;
    for (auto _ : state) {
        AthleteFormPage *page = editor.open();
        PaintWatcher paints(*page);
        paints.waitForPaint();
        state.PauseTiming();
        editor.stack->pop();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenFullSheetWithPhoto)->Unit(benchmark::kMillisecond);

} // namespace

// Choosing a comparison on a full sheet with every section built: the earlier sheet read
// once, every row's change, the averages and the radars, and the section in view repainted
// (target: 16 ms). The comparison alternates with none, each painted.
void BM_ChooseComparison(benchmark::State &state)
{
    Editor editor;
    AthleteSheet earlier = testing::fullSheet(9);
    testing::putField(earlier, keys::cognome, editor.sheet.field(keys::cognome));
    testing::putField(earlier, keys::nome, editor.sheet.field(keys::nome));
    AthleteRepository().save(earlier);
    AthleteFormPage *page = editor.openSettled();
    page->offerComparisons({ earlier.summary() }, [](const QString &id) { return AthleteRepository().find(id); });
    page->setCurrentSection(1);
    QApplication::processEvents();
    PaintWatcher paints(*page);
    bool compare = true;
    for (auto _ : state) {
        page->compareWith(compare ? earlier.id() : QString());
        compare = !compare;
        paints.waitForPaint();
    }
}
BENCHMARK(BM_ChooseComparison)->Unit(benchmark::kMillisecond);

// The picker's trend of an athlete with 30 sheets, painted whole (target: 16 ms).
void BM_PaintTrendOf30Sheets(benchmark::State &state)
{
    QList<TrendChart::Point> points;
    for (int i = 0; i < 30; ++i) {
        points.append({ QString::number(i), QDate(2020, 1, 1).addDays(i * 40),
            { progress::SectionScore { 1 + (i % 5) * 0.8, 12, 12 }, progress::SectionScore { 2 + (i % 3) * 0.9, 5, 12 },
                progress::SectionScore { std::nullopt, 0, 16 } } });
    }
    TrendChart chart;
    chart.setSeries({ u"Fondamentali"_s, u"Esecuzione"_s, u"Mentale"_s }, points);
    chart.resize(1100, 260);
    chart.show();
    QApplication::processEvents();
    QImage canvas(chart.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        chart.render(&canvas);
        benchmark::DoNotOptimize(canvas.bits());
    }
}
BENCHMARK(BM_PaintTrendOf30Sheets)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    appTheme::useBundledFonts(app);
    appTheme::apply(app, appTheme::schemeFor(ThemeMode::Light));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
