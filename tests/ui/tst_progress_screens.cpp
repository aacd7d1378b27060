// Progress between an athlete's sheets on the screens: the editor compared with an earlier
// sheet, the picker's trend, and a new sheet continued from the last one.
#include "data/assessment_definitions.h"
#include "platform/machine_settings.h"
#include "report/pdf_reader.h"
#include "repositories/athlete_repository.h"
#include "screens/editor/assessment_row.h"
#include "screens/editor/assessment_section.h"
#include "screens/editor/athlete_form_page.h"
#include "screens/home/sheet_picker.h"
#include "services/sheet_library.h"
#include "services/sheet_session.h"
#include "support/sheet_fixture.h"
#include "ui/app_fixture.h"
#include "ui/ui_driver.h"
#include "widgets/choice_field.h"
#include "widgets/headings.h"
#include "widgets/radar_chart.h"
#include "widgets/trend_chart.h"

#include <QFontInfo>
#include <QHelpEvent>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

using namespace velmora;
using namespace velmora::testing;
using namespace Qt::StringLiterals;

namespace {

// A sheet of Rossi Anna dated `date`, its first items of Fondamentali scored `scores`.
AthleteSheet scored(const QString &id, const QString &date, const QList<int> &scores, int minute = 0)
{
    AthleteSheet sheet = sheetOf(id, u"Rossi"_s, u"Anna"_s, date, minute);
    edit(sheet, [&](AthleteSheet::Init &parts) {
        for (qsizetype i = 0; i < scores.size(); ++i)
            parts.assessments[fundamentalsDefinitions().at(i).id].score = scores[i];
        parts.fields.insert(keys::stagione, u"S 2024/2025"_s);
        parts.fields.insert(keys::tecnico, u"Marco Neri"_s);
        parts.fields.insert(keys::notePreliminari, u"Nota della scheda "_s + id);
        parts.checks.insert(u"divOlimpico"_s, true);
    });
    return sheet;
}

const QList<AthleteSheet> &athlete()
{
    static const QList<AthleteSheet> sheets { scored(u"a"_s, u"2024-03-12"_s, { 2, 3 }, 1),
        scored(u"b"_s, u"2025-03-12"_s, { 4, 3, 5 }, 2), scored(u"c"_s, u"2023-09-01"_s, { 1 }, 3),
        sheetOf(u"v"_s, u"Verdi"_s, u"Ugo"_s, u"2025-01-01"_s, 4) };
    return sheets;
}

void confirmNext()
{
    onNextDialog([](QDialog *dialog) { click(widget<QPushButton>(dialog, u"dialog-accept"_s)); });
}

AthleteFormPage *openEditor(App &app, const QString &id)
{
    app.home().openSheet(id);
    return qobject_cast<AthleteFormPage *>(app.window.pages().top());
}

} // namespace

class TestProgressScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { machineSettings().remove(u"editor"_s); }

    // "Confronta con" lists the athlete's other sheets only, newest first; none is chosen
    // until the coach chooses one.
    void comparisonChoices_sameAthleteNewestFirst()
    {
        App app(athlete());
        app.start();
        AthleteFormPage *editor = openEditor(app, u"a"_s);
        QVERIFY(editor);
        auto *choice = editor->findChild<ChoiceField *>(u"compare-with"_s);
        QVERIFY(choice->isVisibleTo(editor));
        QCOMPARE(choice->entries(),
            (QStringList { u"Nessun confronto"_s, u"12/03/2025 · S 2024/2025"_s, u"01/09/2023 · S 2024/2025"_s }));
        QCOMPARE(choice->text(), u"Nessun confronto"_s);
        QVERIFY(!editor->comparison());
        // An athlete with one sheet has nothing to compare with.
        app.window.pages().pop();
        QVERIFY(!openEditor(app, u"v"_s)->findChild<ChoiceField *>(u"compare-with"_s)->isVisibleTo(&app.window));
    }

    // With a comparison: the earlier polygon under the radar's with a legend of the two dates,
    // each row's change beside its score, the section's average then and now; the earlier
    // sheet is never written.
    void comparison_showsWhatChanged()
    {
        App app(athlete());
        app.start();
        AthleteFormPage *editor = openEditor(app, u"b"_s);
        const Timestamp storedEarlier = AthleteRepository().find(u"a"_s)->updatedAt();
        editor->compareWith(u"a"_s);
        auto &section = static_cast<AssessmentSection &>(editor->section(1));
        QCOMPARE(section.radar().earlierValues().mid(0, 3), (QList<int> { 2, 3, 0 }));
        auto *legend = section.findChild<RadarLegend *>(u"radar-legend"_s);
        QVERIFY(legend->isVisibleTo(&section));
        QVERIFY(
            legend->accessibleName().contains(u"12/03/2025"_s) && legend->accessibleName().contains(u"12/03/2024"_s));
        const QStringList changes { section.rows()[0]->earlierText(), section.rows()[1]->earlierText(),
            section.rows()[2]->earlierText(), section.rows()[3]->earlierText() };
        QCOMPARE(changes, (QStringList { u"prima 2 · +2"_s, u"prima 3 · ="_s, u"prima –"_s, u"prima –"_s }));
        QCOMPARE(section.header().note(), u"Media 2,5 · 2 di 12 → 4,0 · 3 di 12"_s);

        // A score chosen now moves the change and the average at once.
        editor->session().changeEntry(fundamentalsDefinitions().at(1).id, [](AssessmentEntry &e) { e.score = 1; });
        QCOMPARE(section.rows()[1]->earlierText(), u"prima 3 · \u22122"_s);
        QCOMPARE(section.header().note(), u"Media 2,5 · 2 di 12 → 3,3 · 3 di 12"_s);

        editor->compareWith(QString());
        QVERIFY(section.radar().earlierValues().isEmpty());
        QVERIFY(!legend->isVisibleTo(&section));
        QVERIFY(section.rows()[0]->earlierText().isEmpty());
        QVERIFY(section.header().note().isEmpty());
        QCOMPARE(AthleteRepository().find(u"a"_s)->updatedAt(), storedEarlier);
    }

    // "Salva PDF" and "Stampa" give the report of the comparison chosen, and today's without one.
    void report_followsTheComparisonChosen_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("earlier");
        QTest::newRow("saved, compared") << u"save-pdf-button"_s << u"a"_s;
        QTest::newRow("saved, not compared") << u"save-pdf-button"_s << QString();
        QTest::newRow("printed, compared") << u"print-button"_s << u"a"_s;
        QTest::newRow("printed, not compared") << u"print-button"_s << QString();
    }
    void report_followsTheComparisonChosen()
    {
        QFETCH(QString, button);
        QFETCH(QString, earlier);
        App app(athlete());
        QTemporaryDir dir;
        app.platform.savePath = dir.filePath(u"scheda.pdf"_s);
        app.start();
        AthleteFormPage *editor = openEditor(app, u"b"_s);
        editor->compareWith(earlier);
        QTest::mouseClick(editor->findChild<QPushButton *>(button), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(int(app.platform.saveCalls.size() + app.platform.printCalls.size()), 1, 30000);
        const QByteArray pdf = app.platform.saveCalls.isEmpty() ? app.platform.printCalls.first().second
                                                                : app.platform.saveCalls.first().bytes;
        const QString text = PdfReader(pdf).pages().join(u'\n');
        for (const QString &needle : { u"Confronto con la scheda del 12/03/2024"_s, u"PREC."_s })
            QCOMPARE(text.contains(needle), !earlier.isEmpty());
    }

    // Once a coach has chosen a comparison, sheets open compared with their latest earlier
    // sheet; "Nessun confronto" turns that off again.
    void comparisonHabit_isRememberedOnThisMachine()
    {
        App app(athlete());
        app.start();
        AthleteFormPage *editor = openEditor(app, u"b"_s);
        auto *choice = editor->findChild<ChoiceField *>(u"compare-with"_s);
        choice->setFocus();
        QTest::keyClick(choice->selector(), Qt::Key_Down);
        QCOMPARE(editor->comparison()->id(), u"a"_s);
        QVERIFY(app.window.pages().pop());

        editor = openEditor(app, u"a"_s);
        QCOMPARE(editor->comparison()->id(), u"c"_s);
        QCOMPARE(editor->findChild<ChoiceField *>(u"compare-with"_s)->text(), u"01/09/2023 · S 2024/2025"_s);
        QVERIFY(app.window.pages().pop());
        // The oldest sheet has no earlier one.
        QVERIFY(!openEditor(app, u"c"_s)->comparison());
        QVERIFY(app.window.pages().pop());

        editor = openEditor(app, u"b"_s);
        choice = editor->findChild<ChoiceField *>(u"compare-with"_s);
        choice->setFocus();
        QTest::keyClick(choice->selector(), Qt::Key_Home);
        QVERIFY(!editor->comparison());
        QVERIFY(app.window.pages().pop());
        QVERIFY(!openEditor(app, u"b"_s)->comparison());
    }

    // A sheet opens with the comparison last chosen for it on this machine, "Nessun confronto"
    // included; a sheet never chosen for, or whose choice is gone, follows the habit.
    void comparisonOfEachSheet_isRemembered()
    {
        App app(athlete());
        app.start();
        const auto choose = [&](const QString &sheet, int entry) {
            AthleteFormPage *editor = openEditor(app, sheet);
            auto *choice = editor->findChild<ChoiceField *>(u"compare-with"_s);
            choice->setFocus();
            QTest::keyClick(choice->selector(), Qt::Key_Home);
            for (int i = 0; i < entry; ++i)
                QTest::keyClick(choice->selector(), Qt::Key_Down);
            QVERIFY(app.window.pages().pop());
        };
        const auto comparedWith = [&](const QString &sheet) {
            const std::optional<AthleteSheet> &earlier = openEditor(app, sheet)->comparison();
            const QString id = earlier ? earlier->id() : QString();
            app.window.pages().pop();
            return id;
        };
        // b with the oldest, c: not the latest earlier one the habit would give.
        choose(u"b"_s, 2);
        QCOMPARE(comparedWith(u"b"_s), u"c"_s);
        // a, never chosen for: the habit, its latest earlier sheet.
        QCOMPARE(comparedWith(u"a"_s), u"c"_s);
        // "Nessun confronto" on a, while the habit still says compare.
        choose(u"b"_s, 1);
        choose(u"a"_s, 0);
        QCOMPARE(comparedWith(u"a"_s), QString());
        QCOMPARE(comparedWith(u"b"_s), u"a"_s);
        // b's choice deleted: back to the habit, which "Nessun confronto" on a turned off.
        confirmNext();
        app.home().deleteSheets({ u"a"_s });
        QCOMPARE(comparedWith(u"b"_s), QString());
    }

    // With a comparison, beside each score's selector and in its own room, the earlier score and
    // the change at the body's size; at every width.
    void comparisonRows_standBesideTheScore_data()
    {
        QTest::addColumn<int>("width");
        for (const int width : { 400, 560, 900, 1280 })
            QTest::addRow("%d", width) << width;
    }
    void comparisonRows_standBesideTheScore()
    {
        QFETCH(int, width);
        App app(athlete());
        app.start();
        app.window.resize(width, 800);
        AthleteFormPage *editor = openEditor(app, u"b"_s);
        editor->compareWith(u"a"_s);
        editor->setCurrentSection(1);
        QTest::qWait(30);
        auto &section = static_cast<AssessmentSection &>(editor->section(1));
        for (AssessmentRow *row : section.rows()) {
            const QRect earlier = row->earlierRect();
            const QRect score = row->score().geometry();
            const QRect priority = row->priority().geometry();
            QVERIFY(row->contentsRect().contains(earlier));
            QVERIFY2(earlier.left() >= score.right() && !earlier.intersects(priority),
                qPrintable(row->itemId() + u" at "_s + QString::number(earlier.left())));
            QVERIFY(earlier.top() >= score.top() && earlier.bottom() <= score.bottom());
            QVERIFY(QFontMetrics(row->font()).horizontalAdvance(row->earlierText()) <= earlier.width());
            QCOMPARE(QFontInfo(row->font()).pixelSize(), QFontInfo(editor->font()).pixelSize());
        }
        // Without a comparison the room goes back.
        editor->compareWith(QString());
        QTest::qWait(30);
        QVERIFY(section.rows().first()->earlierRect().isNull());
    }

    // A choice of "Confronta con" cut short in a narrow window reads whole in its tooltip.
    void comparisonChoice_cutShort_showsWhole()
    {
        QList<AthleteSheet> sheets = athlete();
        edit(sheets[0], [](AthleteSheet::Init &parts) {
            parts.fields.insert(keys::stagione, u"Stagione agonistica 2023/2024, preparazione invernale"_s);
        });
        App app(sheets);
        app.start();
        app.window.resize(560, 800);
        AthleteFormPage *editor = openEditor(app, u"b"_s);
        editor->compareWith(u"a"_s);
        QTest::qWait(30);
        auto *choice = editor->findChild<ChoiceField *>(u"compare-with"_s);
        const QString whole = u"12/03/2024 · Stagione agonistica 2023/2024, preparazione invernale"_s;
        QCOMPARE(choice->text(), whole);
        QVERIFY(QFontMetrics(choice->selector()->font()).horizontalAdvance(whole) > choice->selector()->width());
        for (QWidget *over : { static_cast<QWidget *>(choice), static_cast<QWidget *>(choice->selector()) }) {
            QToolTip::hideText();
            const QPoint at(over->width() / 2, over->height() / 2);
            QHelpEvent help(QEvent::ToolTip, at, over->mapToGlobal(at));
            QApplication::sendEvent(over, &help);
            QTRY_VERIFY(QToolTip::isVisible());
            QCOMPARE(QToolTip::text(), whole);
        }
    }

    // The trend of an athlete with two sheets or more: one point a sheet, oldest first; a
    // point named on focus, opened by a click or Enter.
    void pickerTrend_namesAndOpensTheSheets()
    {
        App app(athlete());
        app.start();
        app.clickCard(u"a"_s);
        auto *picker = qobject_cast<AthleteSheetPicker *>(app.window.pages().top());
        QVERIFY(picker);
        TrendChart &trend = picker->trend();
        QVERIFY(picker->findChild<QWidget *>(u"trend-panel"_s)->isVisibleTo(picker));
        QCOMPARE(trend.points().size(), 3);
        QCOMPARE(trend.points().first().sheetId, u"c"_s);
        QCOMPARE(trend.points().last().sheetId, u"b"_s);
        QCOMPARE(trend.points()[1].values.first().average, std::optional(2.5));
        QCOMPARE(trend.points().first().values.value(1).average, std::nullopt);

        trend.setFocus(Qt::TabFocusReason);
        QCOMPARE(trend.current(), 2);
        QTest::keyClick(&trend, Qt::Key_Left);
        QVERIFY(trend.accessibleDescription().startsWith(u"Scheda del 12/03/2024: Fondamentali 2,5 · 2 di 12"_s));
        QTest::keyClick(&trend, Qt::Key_Return);
        auto *editor = qobject_cast<AthleteFormPage *>(app.window.pages().top());
        QVERIFY(editor);
        QCOMPARE(editor->session().sheet().id(), u"a"_s);
        QVERIFY(app.window.pages().pop());

        const QPoint dot = trend.dotAt(0, 0)->toPoint();
        QTest::mouseClick(&trend, Qt::LeftButton, {}, dot);
        editor = qobject_cast<AthleteFormPage *>(app.window.pages().top());
        QVERIFY(editor);
        QCOMPARE(editor->session().sheet().id(), u"c"_s);
        QVERIFY(app.window.pages().pop());
        QVERIFY(app.window.pages().pop());

        // One sheet: no trend.
        app.clickCard(u"v"_s);
        picker = qobject_cast<AthleteSheetPicker *>(app.window.pages().top());
        QVERIFY(!picker->findChild<QWidget *>(u"trend-panel"_s)->isVisibleTo(picker));
    }

    // Two people of one name are two cards when their birth dates or card numbers differ: each
    // card opens its own sheets, trend, comparisons and "Continua dall’ultima scheda".
    void namesakes_standApart_data()
    {
        QTest::addColumn<QString>("birthOld");
        QTest::addColumn<QString>("cardOld");
        QTest::addColumn<QString>("birthNew");
        QTest::addColumn<QString>("cardNew");
        QTest::addColumn<int>("cards");
        QTest::newRow("different birth dates") << u"1984-03-05"_s << QString() << u"2007-11-20"_s << QString() << 2;
        QTest::newRow("equal birth dates") << u"1984-03-05"_s << QString() << u"1984-03-05"_s << QString() << 1;
        QTest::newRow("a birth date missing") << u"1984-03-05"_s << QString() << QString() << QString() << 1;
        QTest::newRow("nothing to tell them apart") << QString() << QString() << QString() << QString() << 1;
        QTest::newRow("different card numbers") << QString() << u"FT-1"_s << QString() << u"FT-2"_s << 2;
        QTest::newRow("equal card numbers") << QString() << u"FT-1"_s << QString() << u"ft-1"_s << 1;
        QTest::newRow("a card number missing") << u"1984-03-05"_s << u"FT-1"_s << u"1984-03-05"_s << QString() << 1;
    }
    void namesakes_standApart()
    {
        QFETCH(QString, birthOld);
        QFETCH(QString, cardOld);
        QFETCH(QString, birthNew);
        QFETCH(QString, cardNew);
        QFETCH(int, cards);
        // Two sheets each: "o1", "o2" of the elder, "n1", "n2" of the younger, all Rossi Anna.
        const auto marked = [](AthleteSheet sheet, const QString &birth, const QString &card) {
            edit(sheet, [&](AthleteSheet::Init &parts) {
                parts.fields.insert(keys::dataNascita, birth);
                parts.fields.insert(keys::idAtleta, card);
            });
            return sheet;
        };
        App app({ marked(scored(u"o1"_s, u"2022-02-01"_s, { 2 }, 1), birthOld, cardOld),
            marked(scored(u"o2"_s, u"2022-06-01"_s, { 3 }, 2), birthOld, cardOld),
            marked(scored(u"n1"_s, u"2024-02-01"_s, { 4 }, 3), birthNew, cardNew),
            marked(scored(u"n2"_s, u"2024-06-01"_s, { 5 }, 4), birthNew, cardNew) });
        app.start();
        QCOMPARE(app.model().rowCount(), cards);
        const QStringList own
            = cards == 1 ? QStringList { u"o1"_s, u"o2"_s, u"n1"_s, u"n2"_s } : QStringList { u"o1"_s, u"o2"_s };
        QCOMPARE(app.model().index(app.rowOf(u"o1"_s)).data(AthleteModel::SheetCountRole).toInt(), int(own.size()));
        // Namesakes' cards say which is which.
        const QString distinction
            = app.model().index(app.rowOf(u"o1"_s)).data(AthleteModel::DistinctionRole).toString();
        QCOMPARE(distinction, cards == 1 ? QString() : birthOld.isEmpty() ? u"tessera FT-1"_s : u"classe 1984"_s);

        app.clickCard(u"o1"_s);
        auto *picker = qobject_cast<AthleteSheetPicker *>(app.window.pages().top());
        QVERIFY(picker);
        QStringList listed = picker->sheetIds();
        listed.sort();
        QStringList expected = own;
        expected.sort();
        QCOMPARE(listed, expected);
        QCOMPARE(picker->trend().points().size(), own.size());
        QCOMPARE(picker->trend().points().last().sheetId, own.last());
        QCOMPARE(picker->topBar().subtitle(), distinction);

        // Compared with its own athlete's sheets only.
        picker->findChild<SheetCard *>(u"sheet-card-o2"_s)->click();
        auto *editor = qobject_cast<AthleteFormPage *>(app.window.pages().top());
        QVERIFY(editor);
        QCOMPARE(editor->findChild<ChoiceField *>(u"compare-with"_s)->entries().size(), own.size());
        QVERIFY(app.window.pages().pop());

        // Carries on from the latest sheet of this athlete.
        click(widget<QPushButton>(picker, u"continue-sheet-button"_s));
        editor = qobject_cast<AthleteFormPage *>(app.window.pages().top());
        QVERIFY(editor);
        QCOMPARE(editor->session().sheet().field(keys::dataNascita), cards == 1 ? birthNew : birthOld);
    }

    // Sheets stand at their dates on the trend's axis: a gap of 26 months is six and a half
    // times one of 4. The dates under it never run into each other, the first and the last
    // always written, and the legend stays whole in a narrow window.
    void trend_placesSheetsByDate_data()
    {
        QTest::addColumn<QStringList>("dates");
        QTest::addColumn<int>("width");
        const QStringList uneven { u"2022-01-10"_s, u"2022-05-10"_s, u"2024-07-10"_s };
        QStringList crowded;
        for (int day = 1; day <= 24; day += 2)
            crowded << u"2024-03-%1"_s.arg(day, 2, 10, QLatin1Char('0'));
        crowded << u"2025-03-01"_s;
        for (const int width : { 400, 560, 1280 }) {
            QTest::addRow("4 then 26 months, %d", width) << uneven << width;
            QTest::addRow("a dozen in a month, %d", width) << crowded << width;
            QTest::addRow("two on one day, %d", width)
                << QStringList { u"2023-01-01"_s, u"2023-06-01"_s, u"2023-06-01"_s, u"2024-01-01"_s } << width;
        }
    }
    void trend_placesSheetsByDate()
    {
        QFETCH(QStringList, dates);
        QFETCH(int, width);
        QList<AthleteSheet> sheets;
        for (int i = 0; i < dates.size(); ++i)
            sheets << scored(u"t%1"_s.arg(i), dates[i], { 3, 4 }, i);
        App app(sheets);
        app.start();
        app.window.resize(width, 800);
        app.clickCard(u"t0"_s);
        auto *picker = qobject_cast<AthleteSheetPicker *>(app.window.pages().top());
        QVERIFY(picker);
        QTest::qWait(20);
        TrendChart &trend = picker->trend();
        QCOMPARE(trend.points().size(), dates.size());
        const QDate first = QDate::fromString(dates.first(), Qt::ISODate);
        const double span = double(first.daysTo(QDate::fromString(dates.last(), Qt::ISODate)));
        const double left = trend.xOf(0);
        const double length = trend.xOf(int(dates.size()) - 1) - left;
        QVERIFY2(length > width / 2.0, qPrintable(u"%1 of %2"_s.arg(length).arg(trend.width())));
        for (int i = 0; i < trend.points().size(); ++i) {
            const double days = double(first.daysTo(trend.points()[i].date));
            QVERIFY2(std::abs(trend.xOf(i) - left - length * days / span) < 1.0,
                qPrintable(trend.points()[i].date.toString()));
        }

        const QList<TrendChart::DateLabel> labels = trend.dateLabels();
        QCOMPARE(labels.first().index, 0);
        QCOMPARE(labels.last().index, int(dates.size()) - 1);
        for (qsizetype i = 0; i < labels.size(); ++i) {
            QVERIFY(trend.rect().contains(labels[i].box.toAlignedRect()));
            for (qsizetype j = i + 1; j < labels.size(); ++j)
                QVERIFY2(
                    !labels[i].box.intersects(labels[j].box), qPrintable(labels[i].text + u" "_s + labels[j].text));
        }
        for (const QRectF &entry : trend.legendBoxes())
            QVERIFY2(trend.rect().contains(entry.toAlignedRect()), qPrintable(u"legend at %1"_s.arg(entry.right())));
    }

    // An average says what it covers: a point of a section with fewer than half its items
    // scored is hollow, and named with its count; a sheet without scores has no point.
    void trend_pointsSayWhatTheyCover_data()
    {
        QTest::addColumn<QList<int>>("scores"); // the latest sheet's first items of Fondamentali
        QTest::addColumn<bool>("dot");
        QTest::addColumn<bool>("hollow");
        QTest::addColumn<QString>("said");
        QTest::newRow("none") << QList<int> {} << false << false << u"nessuna valutazione"_s;
        QTest::newRow("1 of 12") << QList<int> { 3 } << true << true << u"Fondamentali 3,0 · 1 di 12"_s;
        QTest::newRow("half") << QList<int> { 2, 2, 2, 4, 4, 4 } << true << false << u"Fondamentali 3,0 · 6 di 12"_s;
        QTest::newRow("all") << QList<int>(12, 4) << true << false << u"Fondamentali 4,0,"_s;
    }
    void trend_pointsSayWhatTheyCover()
    {
        QFETCH(QList<int>, scores);
        QFETCH(bool, dot);
        QFETCH(bool, hollow);
        QFETCH(QString, said);
        App app(
            { scored(u"old"_s, u"2024-01-10"_s, QList<int>(12, 3), 1), scored(u"new"_s, u"2025-01-10"_s, scores, 2) });
        app.start();
        app.clickCard(u"old"_s);
        auto *picker = qobject_cast<AthleteSheetPicker *>(app.window.pages().top());
        TrendChart &trend = picker->trend();
        QCOMPARE(trend.dotAt(0, 1).has_value(), dot);
        QCOMPARE(trend.isHollow(0, 1), hollow);
        QVERIFY(!trend.isHollow(0, 0));
        QVERIFY2(trend.describe(1).contains(said), qPrintable(trend.describe(1)));
        // Focused, the keys reach it and a reader hears the same.
        trend.setFocus(Qt::TabFocusReason);
        QCOMPARE(trend.current(), 1);
        QCOMPARE(trend.accessibleDescription(), trend.describe(1));
    }

    // Sheets without a single score: the trend says so instead of showing empty axes.
    void trend_withoutScores_saysSo()
    {
        App app({ scored(u"a"_s, u"2024-01-10"_s, {}, 1), scored(u"b"_s, u"2025-01-10"_s, {}, 2) });
        app.start();
        app.clickCard(u"a"_s);
        auto *picker = qobject_cast<AthleteSheetPicker *>(app.window.pages().top());
        QVERIFY(picker->findChild<QWidget *>(u"trend-panel"_s)->isVisibleTo(picker));
        QVERIFY(!picker->trend().hasValues());
        QCOMPARE(picker->trend().accessibleDescription(), u"Nessuna valutazione"_s);
        QCOMPARE(picker->trend().describe(0), u"Scheda del 10/01/2024: nessuna valutazione"_s);
    }

    // "Continua dall’ultima scheda": a stored new sheet that carries on from the latest sheet,
    // opened; back leads home.
    void continueFromTheLast_opensACarriedOnSheet()
    {
        App app(athlete());
        app.start();
        app.clickCard(u"a"_s);
        auto *picker = qobject_cast<AthleteSheetPicker *>(app.window.pages().top());
        click(widget<QPushButton>(picker, u"continue-sheet-button"_s));
        auto *editor = qobject_cast<AthleteFormPage *>(app.window.pages().top());
        QVERIFY(editor);
        const AthleteSheet stored = *AthleteRepository().find(editor->session().sheet().id());
        QCOMPARE(stored.field(keys::cognome), u"Rossi"_s);
        QCOMPARE(stored.field(keys::tecnico), u"Marco Neri"_s);
        QVERIFY(stored.isChecked(u"divOlimpico"_s));
        QCOMPARE(stored.field(keys::notePreliminari), QString());
        QCOMPARE(stored.entry(fundamentalsDefinitions().first().id).score, 0);
        QCOMPARE(stored.field(keys::dataScheda), u"2025-01-07"_s);
        QVERIFY(app.window.pages().pop());
        QCOMPARE(app.window.pages().top(), &app.home());
    }
};

QTEST_MAIN(TestProgressScreens)
#include "tst_progress_screens.moc"
