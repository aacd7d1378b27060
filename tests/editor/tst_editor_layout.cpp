// Where the editor's layouts switch: the rail at a window of 900, the photo beside the
// identity at 800, rows under column headings at 760, three fields a line in a card from
// 800 inside it, the signatures on one line from 700.
#include "screens/editor/assessment_row.h"
#include "screens/editor/assessment_section.h"
#include "screens/editor/athlete_form_page.h"
#include "screens/editor/date_field.h"
#include "screens/editor/field_controls.h"
#include "screens/editor/header_band.h"
#include "screens/editor/identity_section.h"
#include "screens/editor/photo_tile.h"
#include "screens/editor/plan_section.h"
#include "screens/editor/report_jobs.h"
#include "screens/editor/save_indicator.h"
#include "services/sheet_session.h"
#include "support/fake_clock.h"
#include "support/fake_platform.h"
#include "support/sheet_fixture.h"
#include "support/test_database.h"
#include "widgets/choice_field.h"
#include "widgets/icons.h"
#include "widgets/outlined_field.h"
#include "widgets/radar_chart.h"
#include "widgets/text_fields.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QHelpEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

using namespace velmora;
using namespace Qt::StringLiterals;

namespace {

// Lays `widget` out at `width` as a window of that width would.
void layOut(QWidget &widget, int width)
{
    widget.show();
    // The height comes from heightForWidth, so wrapping layouts get all their lines. It is at
    // least 100, because heightForWidth returns -1 for widgets without that dependence.
    widget.resize(width, std::max(100, widget.heightForWidth(width)));
    QApplication::processEvents();
}

// The distinct top edges of `widgets`, in the coordinates of `root`: one per line.
int lines(const QWidget &root, const QList<QWidget *> &widgets)
{
    // A set keeps equal tops once: eight fields in two columns give four distinct tops, and in one
    // column eight.
    QSet<int> tops;
    for (const QWidget *widget : widgets)
        tops.insert(widget->mapTo(&root, QPoint(0, 0)).y());
    return int(tops.size());
}

QList<QWidget *> fieldsNamed(const QWidget &root, const QStringList &keys)
{
    QList<QWidget *> found;
    for (const QString &key : keys)
        found << root.findChild<QWidget *>(u"field-"_s + key);
    return found;
}

// An editor page of `sheet` shown in a window `width` wide, laid out.
struct ShownPage {
    // Members are built in declaration order, so platform and reports already exist when the page
    // takes them.
    ShownPage(const AthleteSheet &sheet, int width, const Clock &clock) :
        page(sheet, BrandingSettings(), platform, reports, clock)
    {
        // The height is fixed at 860, so only the width decides which layout the page picks.
        page.resize(width, 860);
        page.show();
        QApplication::processEvents();
    }

    testing::FakePlatform platform;
    ReportJobs reports { platform };
    AthleteFormPage page;
};

// Counts the paints of a widget while it lives.
class PaintCounter final : public QObject {
public:
    // The count lives outside the counter, so the test reads it directly. The referenced int must
    // outlive this object.
    PaintCounter(QWidget &widget, int &count) : m_count(count) { widget.installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_count;
        return false;
    }

private:
    int &m_count;
};

} // namespace

class TestEditorLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { m_database = std::make_unique<testing::TestDatabase>(); }
    void cleanup() { m_database.reset(); }

    void navigation_isARailFrom900_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("rail");
        QTest::newRow("899") << 899 << false;
        QTest::newRow("900") << 900 << true;
    }

    void navigation_isARailFrom900()
    {
        QFETCH(int, width);
        QFETCH(bool, rail);
        testing::FakePlatform platform;
        ReportJobs reports(platform);
        AthleteFormPage page(testing::emptySheet(), BrandingSettings(), platform, reports, m_clock);
        // The page starts on the other side of 900, so the resize below crosses the threshold
        // rather than starting there.
        page.resize(rail ? 700 : 1200, 700);
        page.show();
        // A section is chosen before the switch, to check that the current section and its checked
        // button carry over into the other navigation.
        page.setCurrentSection(3);
        page.resize(width, 700);
        QApplication::processEvents();
        QCOMPARE(page.findChild<QWidget *>(u"navigation-rail"_s)->isVisible(), rail);
        QCOMPARE(page.findChild<QWidget *>(u"navigation-bar"_s)->isVisible(), !rail);
        QCOMPARE(page.currentSection(), 3);
        const QString chosen = (rail ? u"rail-3"_s : u"bar-3"_s);
        QVERIFY(page.findChild<QAbstractButton *>(chosen)->isChecked());
    }

    void identity_putsThePhotoBesideFrom800_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("beside");
        QTest::newRow("799") << 799 << false;
        QTest::newRow("800") << 800 << true;
    }

    void identity_putsThePhotoBesideFrom800()
    {
        QFETCH(int, width);
        QFETCH(bool, beside);
        testing::FakePlatform platform;
        SheetSession session(testing::fullSheet(1), m_clock);
        IdentitySection section(session, platform);
        layOut(section, width);
        const QWidget &block = *section.findChild<QWidget *>(u"identity-block"_s);
        const QList<QWidget *> identity = fieldsNamed(block,
            { keys::nome, keys::cognome, keys::dataNascita, keys::luogoNascita, keys::telefono, keys::email,
                keys::societa, keys::idAtleta });
        const QRect tile = section.photo().geometry();
        QCOMPARE(tile.size(), QSize(PhotoTile::side, PhotoTile::side));
        for (const QWidget *field : identity)
            QCOMPARE(field->width(), beside ? (width - 230) / 2 - 8 : width);
        // Eight identity fields give four lines of two beside the photo, or eight stacked lines.
        QCOMPARE(lines(block, identity), beside ? 4 : 8);
        if (beside) {
            QCOMPARE(tile.topRight(), QPoint(width - 1, 0));
            // The second field ends the right column and must keep at least 12 px from the photo
            // tile.
            QVERIFY(identity[1]->geometry().right() + 12 <= tile.left());
        } else {
            // Stacked, the tile starts 12 px under the last identity field, at the left edge.
            QCOMPARE(tile.topLeft(), QPoint(0, identity.last()->geometry().bottom() + 1 + 12));
        }
    }

    void profileGrids_takeTwoCellsALineFrom760_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("perLine");
        QTest::newRow("759") << 759 << 1;
        QTest::newRow("760") << 760 << 2;
    }

    void profileGrids_takeTwoCellsALineFrom760()
    {
        QFETCH(int, width);
        QFETCH(int, perLine);
        testing::FakePlatform platform;
        SheetSession session(testing::emptySheet(), m_clock);
        IdentitySection section(session, platform);
        layOut(section, width);
        const QWidget &equipment = *section.findChild<QWidget *>(u"equipment"_s);
        QList<QWidget *> items;
        for (const FieldLabel &item : equipmentItems())
            items << equipment.findChild<QWidget *>(u"field-"_s + item.key);
        // Twelve equipment items give six lines at two a line, or twelve lines at one.
        QCOMPARE(lines(equipment, items), 12 / perLine);
        // At 760, two cells share the width less a 10 px gap: (760 − 10) / 2 = 375.
        QCOMPARE(items.first()->width(), perLine == 2 ? (width - 10) / 2 : width);
        // The option groups share the grid's cells.
        const auto *division = section.findChild<CheckGroupField *>(u"checks-division"_s);
        QCOMPARE(division->width(), items.first()->width());
    }

    // The option groups grow with their wrapped rows: every option can be seen and ticked, at
    // every width of the window from its smallest up.
    void checkGroups_holdEveryOption_data()
    {
        QTest::addColumn<int>("width");
        // The widths run from 360 up, across the layout thresholds tested elsewhere.
        for (const int width : { 360, 400, 555, 640, 760, 800, 910, 1024, 1280, 1600 })
            QTest::addRow("%d", width) << width;
    }
    void checkGroups_holdEveryOption()
    {
        QFETCH(int, width);
        ShownPage shown(testing::fullSheet(2), width, m_clock);
        AthleteFormPage &page = shown.page;
        const QList<CheckGroupField *> groups = page.section(0).findChildren<CheckGroupField *>();
        // The first section holds four option groups; a change to that count fails here first.
        QCOMPARE(groups.size(), 4);
        for (const CheckGroupField *group : groups) {
            const QList<QCheckBox *> options = group->findChildren<QCheckBox *>();
            QVERIFY(!options.isEmpty());
            // The frame excludes the label band at the top, so an option drawn over the label also
            // fails.
            const QRect frame = group->rect().adjusted(0, OutlinedField::labelBand, 0, 0);
            const QWidget &column = page.section(0);
            for (const QCheckBox *option : options) {
                const QRect shown(option->mapTo(group, QPoint(0, 0)), option->size());
                QVERIFY2(frame.contains(shown),
                    qPrintable(u"%1 at %2: %3,%4 %5×%6 outside %7×%8"_s.arg(option->text())
                                   .arg(width)
                                   .arg(shown.x())
                                   .arg(shown.y())
                                   .arg(shown.width())
                                   .arg(shown.height())
                                   .arg(frame.width())
                                   .arg(frame.height())));
                // Besides fitting its frame, each option must be visible, inside its section, and
                // not reach past the page's right edge.
                QVERIFY(option->isVisibleTo(&page));
                const QRect inColumn(option->mapTo(&column, QPoint(0, 0)), option->size());
                QVERIFY(column.rect().contains(inColumn));
                QVERIFY(option->mapTo(&page, QPoint(option->width(), 0)).x() <= page.width());
            }
        }
    }

    // The radar keeps its 360 at every width: where the window is narrower, it scrolls sideways
    // in its card, and the rest of the page keeps to the window.
    void radar_keepsItsSize_data()
    {
        QTest::addColumn<int>("width");
        // 459 and 460 bracket a width at which the card's room changes; the radar must stay 360 on
        // both sides.
        for (const int width : { 360, 400, 459, 460, 1024 })
            QTest::addRow("%d", width) << width;
    }
    void radar_keepsItsSize()
    {
        QFETCH(int, width);
        ShownPage shown(testing::fullSheet(2), width, m_clock);
        AthleteFormPage &page = shown.page;
        // The radar lives in section 1, which is made current so that it is shown and laid out.
        page.setCurrentSection(1);
        QApplication::processEvents();
        const auto *radar = page.section(1).findChild<RadarChart *>();
        QCOMPARE(radar->size(), QSize(360, 360));
        const auto *view = page.section(1).findChild<QScrollArea *>(u"radar-view"_s);
        // Reachable: the sideways scroll covers what the card does not show.
        QVERIFY(view->viewport()->width() + view->horizontalScrollBar()->maximum() >= 360);
        // The page itself never runs wider than the window.
        const QWidget &column = *page.section(1).parentWidget();
        // The column holding the section is the page's content; it must fit the window even when
        // the radar cannot.
        QVERIFY(column.width() <= width);
        const QRect shownView(view->mapTo(&page, QPoint(0, 0)), view->size());
        QVERIFY(shownView.right() < width);
    }

    // A label cut with an ellipsis (a long prompt in a narrow window) shows whole on hover,
    // resting in the box or floating on its frame; one that fits has no tooltip in the way.
    void elidedLabels_showWholeOnHover_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<bool>("cut");
        QTest::newRow("narrow, resting") << 200 << false << true;
        QTest::newRow("narrow, floating") << 200 << true << true;
        QTest::newRow("wide") << 1200 << false << false;
    }
    void elidedLabels_showWholeOnHover()
    {
        QFETCH(int, width);
        QFETCH(bool, typed);
        QFETCH(bool, cut);
        SheetSession session(testing::emptySheet(), m_clock);
        const FieldLabel &prompt = mentalProfilePrompts().first();
        if (typed)
            session.setField(prompt.key, u"Respiro"_s);
        TextArea *field = fields::area(session, prompt.key, prompt.label, 3);
        field->resize(width, field->sizeHint().height());
        field->show();
        // Any tooltip left from an earlier row is hidden, so visibility below comes from this
        // request alone.
        QToolTip::hideText();
        const QPoint at = field->rect().center();
        // A synthetic tooltip request at the field's centre stands in for the mouse resting there.
        QHelpEvent request(QEvent::ToolTip, at, field->mapToGlobal(at));
        QApplication::sendEvent(field, &request);
        // The tooltip carries the full label only when the label is cut; a label that fits leaves
        // no tooltip, compared as empty text.
        QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), cut ? prompt.label : QString());
        delete field;
    }

    // Only the group that holds the focus looks focused: leaving one for another repaints both.
    void checkGroupFrame_followsTheFocus()
    {
        testing::FakePlatform platform;
        SheetSession session(testing::emptySheet(), m_clock);
        IdentitySection section(session, platform);
        layOut(section, 1000);
        // Focus changes reach the groups only in the active window, which this makes the section.
        QApplication::setActiveWindow(&section);
        auto *division = section.findChild<CheckGroupField *>(u"checks-division"_s);
        auto *level = section.findChild<CheckGroupField *>(u"checks-level"_s);
        division->findChildren<QCheckBox *>().first()->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        int paints = 0;
        // The counter is installed after the first focus settled, so only paints caused by leaving
        // the group are counted.
        PaintCounter counter(*division, paints);
        level->findChildren<QCheckBox *>().first()->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        QVERIFY2(paints > 0, "the group left behind kept its focused frame");
    }

    // Below 640 px the report's buttons show icons only, named all the same.
    void iconOnlyButtons_keepTheirNames_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("400") << 400;
        QTest::newRow("1280") << 1280;
    }
    void iconOnlyButtons_keepTheirNames()
    {
        QFETCH(int, width);
        ShownPage shown(testing::emptySheet(), width, m_clock);
        AthleteFormPage &page = shown.page;
        for (const auto &[name, label] :
            { std::pair { u"print-button"_s, u"Stampa"_s }, std::pair { u"save-pdf-button"_s, u"Salva PDF"_s } }) {
            auto *button = page.findChild<QPushButton *>(name);
            // Below 640 the buttons drop their text, so an empty text means icon only.
            QCOMPARE(button->text().isEmpty(), width < 640);
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
            // The accessible name stays the full label even when the button shows just its icon.
            QCOMPARE(accessible->text(QAccessible::Name), label);
            QVERIFY(!button->toolTip().isEmpty());
        }
    }

    // The save state shows at every width: narrow, as its icon, named all the same.
    void saveState_showsAtEveryWidth_data()
    {
        QTest::addColumn<int>("width");
        for (const int width : { 400, 560, 639, 640, 1280 })
            QTest::addRow("%d", width) << width;
    }
    void saveState_showsAtEveryWidth()
    {
        QFETCH(int, width);
        ShownPage shown(testing::emptySheet(), width, m_clock);
        auto *state = shown.page.findChild<SaveIndicator *>(u"save-state"_s);
        QVERIFY(state->isVisible());
        // 639 and 640 bracket the switch to the compact form.
        QCOMPARE(state->isCompact(), width < 640);
        QVERIFY(state->width() > 0 && state->height() > 0);
        QVERIFY(!state->toolTip().isEmpty());
        // A freshly shown sheet reports this saved-state name, compact or not.
        QCOMPARE(QAccessible::queryAccessibleInterface(state)->text(QAccessible::Name), u"Salvato"_s);
        const QRect shownAt(state->mapTo(&shown.page, QPoint(0, 0)), state->size());
        QVERIFY(shown.page.rect().contains(shownAt));
    }

    // The band over the sections stays one line: date, season and comparison side by side, at
    // most 72 high in a narrow window, the logo stepping aside there.
    void headerBand_staysOneLine_data()
    {
        QTest::addColumn<int>("width");
        for (const int width : { 400, 480, 560, 720, 1280 })
            QTest::addRow("%d", width) << width;
    }
    void headerBand_staysOneLine()
    {
        QFETCH(int, width);
        ShownPage shown(testing::emptySheet(), width, m_clock);
        AthleteSheet earlier = testing::emptySheet(u"1600000000000000"_s);
        // The earlier sheet is offered as a comparison, with a loader that returns it, so the
        // comparison field has a choice to lay out.
        shown.page.offerComparisons({ earlier.summary() }, [&](const QString &) { return earlier; });
        QApplication::processEvents();
        auto *band = shown.page.findChild<HeaderBand *>(u"header-band"_s);
        // The 72 px cap applies only to windows of 560 or less; wider ones may be taller.
        if (width <= 560)
            QVERIFY2(band->height() <= 72, qPrintable(QString::number(band->height())));
        QWidget *fields[] { &band->dateField(), &band->seasonField(), &band->comparisonField() };
        for (QWidget *field : fields) {
            QVERIFY(field->isVisible());
            // All three fields share one top edge, which is what keeps the band to a single line.
            QCOMPARE(field->mapTo(band, QPoint(0, 0)).y(), fields[0]->mapTo(band, QPoint(0, 0)).y());
            QVERIFY(band->rect().contains(QRect(field->mapTo(band, QPoint(0, 0)), field->size())));
        }
        // The order is strict, so the date, season and comparison fields neither touch nor
        // overlap.
        QVERIFY(fields[0]->geometry().right() < fields[1]->geometry().left());
        QVERIFY(fields[1]->geometry().right() < fields[2]->geometry().left());
        // The date and the season read whole.
        const auto whole = [](OutlinedField &field, const QString &text) {
            // Text reads whole when its advance in the editor's font fits the editor's width.
            return field.editor()->fontMetrics().horizontalAdvance(text) <= field.editor()->width();
        };
        QVERIFY(whole(band->dateField(), band->dateField().text()));
        QVERIFY(whole(band->seasonField(), u"S 2024/2025"_s));
        // The logo shows from 720 up and steps aside below.
        QCOMPARE(shown.page.findChild<QWidget *>(u"header-logo"_s)->isVisible(), width >= 720);
    }

    // A destination not chosen shows its glyph as lines, none as a solid shape: lines cover
    // under half of the box around the glyph, a solid shape most of it (the target's rings with
    // their edges drawn round them ran together and covered 70 %).
    void navigationGlyphs_unchosenAreOutlined_data()
    {
        QTest::addColumn<QString>("glyph");
        for (const char *glyph : { "person", "architecture", "track_changes", "psychology", "flag" })
            QTest::newRow(glyph) << QString::fromLatin1(glyph);
    }
    void navigationGlyphs_unchosenAreOutlined()
    {
        QFETCH(QString, glyph);
        QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        icons::paint(painter, QRectF(0, 0, 48, 48), glyph, Qt::black, icons::Style::Outlined);
        painter.end();
        int ink = 0;
        QRect box;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // A pixel counts as ink above half opacity, so faint anti-aliased edges are left
                // out.
                if (qAlpha(image.pixel(x, y)) > 128) {
                    ++ink;
                    // The box grows to the bounding rectangle of all ink pixels.
                    box |= QRect(x, y, 1, 1);
                }
            }
        }
        // An invalid box means the glyph painted nothing.
        QVERIFY(box.isValid());
        // The coverage is ink over box area: 400 ink pixels in a 30 × 30 box give 0.44 and pass,
        // 600 give 0.67 and fail.
        const double covered = double(ink) / (box.width() * box.height());
        QVERIFY2(covered < 0.55, qPrintable(u"%1 of the box"_s.arg(covered)));
    }

    void assessmentRows_standUnderHeadingsFrom760_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("759") << 759 << false;
        QTest::newRow("760") << 760 << true;
    }

    void assessmentRows_standUnderHeadingsFrom760()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        SheetSession session(testing::fullSheet(2), m_clock);
        // The mental section, with its 16 rows, shows the same headings.
        AssessmentSection section(session, assessedSections()[2], u"sottotitolo"_s, nullptr);
        layOut(section, width);
        QCOMPARE(section.showsColumnHeadings(), wide);
        for (const AssessmentRow *row : section.rows()) {
            QCOMPARE(row->isCompact(), !wide);
            QCOMPARE(row->score().isLabelShown(), !wide);
            QCOMPARE(row->priority().isLabelShown(), !wide);
            QCOMPARE(row->notes().isLabelShown(), !wide);
            // The score is 72 wide under headings and 88 in compact rows, while the priority stays
            // 140 in both.
            QCOMPARE(row->score().width(), wide ? 72 : 88);
            QCOMPARE(row->priority().width(), 140);
            const int notesTop = row->notes().geometry().top();
            const int scoreTop = row->score().geometry().top();
            // The notes share the score's top only in wide rows; compact rows put them on a line
            // of their own.
            QCOMPARE(notesTop == scoreTop, wide);
        }
    }

    void fiveFieldsCard_takesThreeALineFrom800Inside_data()
    {
        QTest::addColumn<int>("inside");
        QTest::addColumn<int>("lineCount");
        QTest::newRow("799") << 799 << 5;
        QTest::newRow("800") << 800 << 2;
    }

    void fiveFieldsCard_takesThreeALineFrom800Inside()
    {
        QFETCH(int, inside);
        QFETCH(int, lineCount);
        SheetSession session(testing::emptySheet(), m_clock);
        FiveFieldsCard card(session, u"smart"_s, 2, smartColumns());
        // The card is laid out 20 wider than `inside`, the width the threshold is stated for.
        layOut(card, inside + 20);
        const QList<QWidget *> cells = fieldsNamed(
            card, { u"smart2Obiettivo"_s, u"smart2Misura"_s, u"smart2Scadenza"_s, u"smart2Stato"_s, u"smart2Note"_s });
        QCOMPARE(lines(card, cells), lineCount);
        // Five cells at three a line take two lines, each cell (800 − 20) / 3 = 260 wide; below
        // the threshold each takes its own line.
        QCOMPARE(cells.first()->width(), lineCount == 2 ? (inside - 20) / 3 : inside);
    }

    void signatures_shareALineFrom700_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("lineCount");
        QTest::newRow("699") << 699 << 3;
        QTest::newRow("700") << 700 << 1;
    }

    void signatures_shareALineFrom700()
    {
        QFETCH(int, width);
        QFETCH(int, lineCount);
        SheetSession session(testing::emptySheet(), m_clock);
        PlanSection section(session);
        layOut(section, width);
        const QList<QWidget *> signatures
            = fieldsNamed(section, { keys::firmaData, keys::firmaTecnico, keys::firmaAtleta });
        QCOMPARE(lines(section, signatures), lineCount);
        // On one line each signature gets (700 − 20) / 3 = 226; below 700 each takes the full
        // width on a line of its own.
        QCOMPARE(signatures.first()->width(), lineCount == 1 ? (width - 20) / 3 : width);
    }

private:
    testing::FakeClock m_clock;
    std::unique_ptr<testing::TestDatabase> m_database;
};

QTEST_MAIN(TestEditorLayout)
#include "tst_editor_layout.moc"
