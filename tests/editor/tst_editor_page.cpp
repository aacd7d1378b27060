// The editor page driven through its real widgets: what typing writes, when it is stored,
// what a refresh leaves alone, sections, failures and the PDF actions.
#include "data/assessment_definitions.h"
#include "editor_driver.h"
#include "repositories/athlete_repository.h"
#include "screens/editor/assessment_row.h"
#include "screens/editor/assessment_section.h"
#include "screens/editor/athlete_form_page.h"
#include "screens/editor/field_controls.h"
#include "screens/editor/report_jobs.h"
#include "screens/editor/save_indicator.h"
#include "services/pdf/pdf_file_name.h"
#include "services/sheet_session.h"
#include "support/fake_clock.h"
#include "support/fake_platform.h"
#include "support/sheet_fixture.h"
#include "support/test_database.h"
#include "support/test_images.h"
#include "ui/ui_driver.h"
#include "widgets/choice_field.h"
#include "widgets/page_stack.h"
#include "widgets/radar_chart.h"
#include "widgets/text_fields.h"
#include "widgets/transient_message.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

using namespace velmora;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The keys whose values differ between two sheets, in fields, checks and entries.
QStringList differences(const AthleteSheet &before, const AthleteSheet &after)
{
    // Collects the keys from the field, check and assessment maps in one list; a key that differs
    // in two of the maps would be listed twice.
    QStringList keys;
    // Compares two maps of the same kind in two passes. The first pass lists the keys that are new
    // or changed in b. The second lists the keys that a has and b lacks. For a={x:1,y:2} and
    // b={x:1,y:3,z:4}, it yields y and z; x is unchanged and is not listed.
    const auto collect = [&keys](const auto &a, const auto &b) {
        // A changed key is caught here only, so it is listed once, not once per pass.
        for (auto it = b.begin(); it != b.end(); ++it) {
            if (!a.contains(it.key()) || a.value(it.key()) != it.value())
                keys << it.key();
        }
        // Keys removed in b are missed by the first pass, which walks only b's keys.
        for (auto it = a.begin(); it != a.end(); ++it) {
            if (!b.contains(it.key()))
                keys << it.key();
        }
    };
    // The three maps are compared separately, so a key is only ever matched against a key of its
    // own kind.
    collect(before.fields(), after.fields());
    collect(before.checks(), after.checks());
    collect(before.assessments(), after.assessments());
    return keys;
}

} // namespace

// Every test builds its own database, fake platform and report jobs in init(). Tests move time
// only through m_clock, so the save delay is stepped exactly and never waited for.
class TestEditorPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each test starts on a fresh database. The report jobs are built on the new fake platform, so
    // the dialog and file calls of one test never leak into the next.
    void init()
    {
        m_database = std::make_unique<testing::TestDatabase>();
        m_platform = std::make_unique<testing::FakePlatform>();
        m_reports = std::make_unique<ReportJobs>(*m_platform);
    }
    // The page is released first, before the report jobs it was built with. m_platform is not
    // reset here; the next init() replaces it.
    void cleanup()
    {
        m_page.reset();
        m_reports.reset();
        m_database.reset();
    }

    // Every field of the five sections and the header writes its own key and nothing else.
    void typing_writesOnlyTheFieldsOwnKey()
    {
        // The sheet is empty, so every field starts blank and a difference can only come from the
        // typing below.
        open(testing::emptySheet());
        // Mixes an accented letter, a typographic apostrophe and plain ASCII, so any encoding loss
        // in the path from the editor to the sheet shows up.
        const QString typed = u"é’x"_s;
        for (const QString &key : allEditorFieldKeys()) {
            // The sheet-date key is left out of this loop.
            if (key == keys::dataScheda)
                continue;
            QWidget *editor = testing::fieldEditor(*m_page, key);
            QVERIFY2(editor, qPrintable(key));
            // A snapshot taken before each field makes the comparison below see only that field's
            // keystrokes, even though earlier fields stay filled.
            const AthleteSheet before = session().sheet();
            testing::type(editor, typed);
            QCOMPARE(session().sheet().field(key), typed);
            // Exactly one key may differ. This also rules out a field that writes a second key or
            // touches a check or an entry.
            QCOMPARE(differences(before, session().sheet()), QStringList { key });
        }
    }

    // Each row gives a key, the index of the section that holds it (-1 for the header band above
    // the sections) and the label its outlined field must show.
    void fields_showTheirLabelsWhereTheSheetHasThem_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("label");
        QTest::newRow("met2Target") << u"met2Target"_s << 2 << u"Target"_s;
        QTest::newRow("met1Data") << u"met1Data"_s << 2 << u"Data verifica"_s;
        QTest::newRow("sec3Azioni") << u"sec3Azioni"_s << 2
                                    << u"Azioni tecniche prioritarie (massimo 3) / esercizi proposti"_s;
        QTest::newRow("smart2Misura") << u"smart2Misura"_s << 4 << u"Misura"_s;
        QTest::newRow("ver4Prossima") << u"ver4Prossima"_s << 4 << u"Prossima verifica"_s;
        QTest::newRow("plan1Area") << u"plan1Area"_s << 4 << u"Area"_s;
        QTest::newRow("firmaAtleta") << u"firmaAtleta"_s << 4 << u"Firma atleta"_s;
        QTest::newRow("mentalReset") << u"mentalReset"_s << 3 << u"STRATEGIA DI RESET PREFERITA"_s;
        QTest::newRow("sec2Errori") << u"sec2Errori"_s << 1
                                    << u"Errori ricorrenti / cause probabili / verifica video"_s;
        QTest::newRow("notePreliminari") << u"notePreliminari"_s << 0
                                         << u"Note preliminari / limitazioni / elementi da tenere sotto osservazione"_s;
        QTest::newRow("oreSett") << u"oreSett"_s << 0 << u"Ore / sett."_s;
        QTest::newRow("accessori") << u"accessori"_s << 0 << u"Patella / Sgancio / Accessori"_s;
        QTest::newRow("stagione") << u"stagione"_s << -1 << u"Stagione"_s;
    }

    void fields_showTheirLabelsWhereTheSheetHasThem()
    {
        QFETCH(QString, key);
        QFETCH(int, section);
        QFETCH(QString, label);
        // A full sheet is used so that the shown text compared below is not empty.
        open(testing::fullSheet(1));
        QCOMPARE(testing::sectionOf(*m_page, key), section);
        const auto *field = m_page->findChild<OutlinedField *>(u"field-"_s + key);
        QVERIFY(field);
        QCOMPARE(field->label(), label);
        // Single-line fields are QLineEdits and multi-line ones are QPlainTextEdits; the ternary
        // reads whichever one the field holds.
        const QWidget *editor = field->editor();
        const QString shown = qobject_cast<const QLineEdit *>(editor)
            ? qobject_cast<const QLineEdit *>(editor)->text()
            : qobject_cast<const QPlainTextEdit *>(editor)->toPlainText();
        QCOMPARE(shown, session().sheet().field(key));
    }

    // Each option group shows the catalogue's label and, for each of its options, a box with
    // the catalogue's editor label, in the catalogue's order.
    void checkGroups_showTheCataloguesLabels()
    {
        open(testing::emptySheet());
        for (const CheckGroup &group : checkGroups()) {
            // Each group's widget is found by the object name "checks-" plus the group name.
            const auto *field = m_page->findChild<CheckGroupField *>(u"checks-"_s + group.name);
            QVERIFY2(field, qPrintable(group.name));
            QCOMPARE(field->label(), group.label);
            QStringList expected;
            for (const CheckOption &option : group.options)
                expected << option.editorLabel;
            QStringList shown;
            // findChildren returns the boxes in creation order, so this comparison also checks the
            // catalogue order.
            for (const QCheckBox *box : field->findChildren<QCheckBox *>())
                shown << box->text();
            QCOMPARE(shown, expected);
        }
    }

    void burstOfKeystrokes_givesOneSaveAfterTheLast()
    {
        const AthleteSheet sheet = testing::emptySheet();
        // The sheet is stored first so that storedField has a row to read; a value there can only
        // come from the page's own save.
        AthleteRepository().save(sheet);
        open(sheet);
        QSignalSpy saves(&session(), &SheetSession::saved);
        QWidget *editor = testing::fieldEditor(*m_page, keys::cognome);
        // Five keys, each followed by 100 ms. The last key lands 400 ms after the first, and the
        // timer has already run 100 ms since it.
        for (const char c : { 'R', 'o', 's', 's', 'i' }) {
            QTest::keyClick(editor, c);
            m_clock.advance(100ms);
        }
        // 100 + 349 = 449 ms since the last key, one short of the 450 ms delay. Each keystroke
        // restarted the timer, so nothing is saved and nothing is stored yet.
        m_clock.advance(349ms);
        QCOMPARE(saves.size(), 0);
        QCOMPARE(testing::storedField(sheet.id(), keys::cognome), QString());
        // At exactly 450 ms after the last keystroke, the one save writes the whole word.
        m_clock.advance(1ms);
        QCOMPARE(saves.size(), 1);
        QCOMPARE(testing::storedField(sheet.id(), keys::cognome), u"Rossi"_s);
        // With no new keystrokes, no timer is left running, so 10 s later there is still only one
        // save.
        m_clock.advance(10s);
        QCOMPARE(saves.size(), 1);
    }

    void closingWithinTheDelay_storesTheKeystroke_data()
    {
        // true leaves by the page's back button through the stack; false deletes the page
        // outright.
        QTest::addColumn<bool>("throughTheStack");
        QTest::newRow("back arrow") << true;
        QTest::newRow("page dropped") << false;
    }

    void closingWithinTheDelay_storesTheKeystroke()
    {
        QFETCH(bool, throughTheStack);
        const AthleteSheet sheet = testing::emptySheet();
        AthleteRepository().save(sheet);
        // The blank page pushed first leaves something to pop back to, so depth 1 after the back
        // click means only the editor was removed.
        PageStack stack;
        stack.push(new QWidget);
        auto *page = new AthleteFormPage(sheet, BrandingSettings(), *m_platform, *m_reports, m_clock);
        stack.push(page);
        // The opener's part: it flushes the page as it leaves.
        connect(&stack, &PageStack::leaving, page, [page] { page->flush(); });
        // The back button reaches the stack only through backRequested; the stack's leaving signal
        // then triggers the flush wired above.
        connect(page, &AthleteFormPage::backRequested, &stack, &PageStack::pop);
        QTest::keyClick(testing::fieldEditor(*page, keys::nome), 'A');
        // 200 ms is under the 450 ms delay, so the timer has not fired; whatever is stored must
        // come from closing.
        m_clock.advance(200ms);
        if (throughTheStack) {
            QTest::mouseClick(page->findChild<QToolButton *>(u"back-button"_s), Qt::LeftButton);
            QCOMPARE(stack.depth(), 1);
        } else {
            // With no stack involved, the page's own destruction must store the pending keystroke.
            delete page;
        }
        QCOMPARE(testing::storedField(sheet.id(), keys::nome), u"A"_s);
        // Neither way of closing may leave the save timer behind.
        QCOMPARE(m_clock.pendingTimers(), 0);
    }

    void saveButton_storesAtOnceAndLeavesTheTimer()
    {
        open(testing::emptySheet());
        QSignalSpy saves(&session(), &SheetSession::saved);
        QTest::keyClick(testing::fieldEditor(*m_page, keys::nome), 'A');
        auto *save = m_page->findChild<QToolButton *>(u"save-button"_s);
        // Two clicks give two saved signals; the second saves even with nothing new typed since
        // the first.
        QTest::mouseClick(save, Qt::LeftButton);
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(saves.size(), 2);
        QCOMPARE(testing::storedField(session().sheet().id(), keys::nome), u"A"_s);
        // The click does not stop the keystroke's pending timer, so at 450 ms a third save
        // follows.
        m_clock.advance(450ms);
        QCOMPARE(saves.size(), 3);
    }

    void failingSave_isShownOnceAndRetried()
    {
        const AthleteSheet sheet = testing::emptySheet();
        AthleteRepository().save(sheet);
        open(sheet);
        QSignalSpy messages(m_page.get(), &AthleteFormPage::transientMessage);
        QWidget *editor = testing::fieldEditor(*m_page, keys::nome);
        // From here, every sheet save fails until repairSheetSaves() is called.
        testing::breakSheetSaves();

        QTest::keyClick(editor, 'A');
        // The first failed save raises the message; the second keystroke's failed save, 450 ms
        // later, must not repeat it.
        m_clock.advance(450ms);
        QTest::keyClick(editor, 'n');
        m_clock.advance(450ms);
        QCOMPARE(messages.size(), 1);
        const QString message = messages.first().first().toString();
        // The message is the operation prefix followed by the underlying error text, which must
        // carry the storage error.
        QVERIFY2(message.startsWith(u"Operazione non riuscita: "_s) && message.contains(u"disk is full"_s),
            qPrintable(message));
        QCOMPARE(stateText(), u"Non salvato"_s);
        QVERIFY(session().isModified());
        // The failed saves lose nothing in memory: both keystrokes stay in the session, which is
        // still marked modified.
        QCOMPARE(session().sheet().field(keys::nome), u"An"_s);
        // Asked to save, the user hears it again.
        QTest::mouseClick(m_page->findChild<QToolButton *>(u"save-button"_s), Qt::LeftButton);
        // An explicit save request repeats the message even though the failure is the same.
        QCOMPARE(messages.size(), 2);
        // flush() reports the failure as false instead of hiding it.
        QVERIFY(!m_page->flush());

        testing::repairSheetSaves();
        QTest::keyClick(editor, 'n');
        // Once saves work again, the next delayed save writes everything typed so far, not only
        // the newest keystroke.
        m_clock.advance(450ms);
        QCOMPARE(testing::storedField(sheet.id(), keys::nome), u"Ann"_s);
        QCOMPARE(stateText(), u"Salvato"_s);
        // A save that succeeds adds no message.
        QCOMPARE(messages.size(), 2);
    }

    void saveState_followsTheSession()
    {
        open(testing::emptySheet());
        // A sheet that has just been opened counts as saved.
        QCOMPARE(stateText(), u"Salvato"_s);
        QTest::keyClick(testing::fieldEditor(*m_page, keys::nome), 'A');
        // The state changes on the keystroke itself, before the 450 ms timer has run.
        QCOMPARE(stateText(), u"Salvataggio…"_s);
        m_clock.advance(450ms);
        QCOMPARE(stateText(), u"Salvato"_s);
    }

    void title_followsTheNameFields()
    {
        // The club name given in the branding appears upper-cased after the fixed prefix in the
        // title.
        open(testing::emptySheet(), BrandingSettings(u"Arcieri del Lago"_s, std::nullopt));
        const auto *bar = m_page->findChild<TopBar *>();
        QCOMPARE(bar->title(), u"VELMORA - ARCIERI DEL LAGO"_s);
        // With both name fields empty, the subtitle falls back to the new-athlete text.
        QCOMPARE(bar->subtitle(), u"Nuovo atleta"_s);
        testing::type(testing::fieldEditor(*m_page, keys::cognome), u"Rossi"_s);
        QCOMPARE(bar->subtitle(), u"Rossi"_s);
        testing::type(testing::fieldEditor(*m_page, keys::nome), u"Anna"_s);
        // The surname comes first, then the given name, separated by a space.
        QCOMPARE(bar->subtitle(), u"Rossi Anna"_s);
    }

    // Other changes and section switches leave the field being typed in as it is, and
    // build nothing anew.
    void refresh_leavesTheTypistAlone()
    {
        open(testing::fullSheet(2));
        // Calling section(i) for every index builds all sections now. That way, the list below
        // holds every field there will be.
        for (int i = 0; i < AthleteFormPage::sectionCount; ++i)
            m_page->section(i);
        // A QPointer turns null when its widget is deleted, so a rebuilt field would show up as a
        // null entry.
        QList<QPointer<QWidget>> controls;
        for (auto *field : m_page->findChildren<OutlinedField *>())
            controls << field;
        auto *edit = qobject_cast<QLineEdit *>(testing::fieldEditor(*m_page, keys::nome));
        edit->setFocus();
        edit->setCursorPosition(0);
        // Typing at position 0 puts "Ma" in front of the existing name from the full sheet. This
        // leaves both an undo history and a real selection to check.
        testing::type(edit, u"Ma"_s);
        edit->setSelection(1, 3);
        const QString text = edit->text();
        const QString selected = edit->selectedText();

        // Every change made directly on the session, plus the two section switches, must reach the
        // page without resetting the edit being typed in.
        session().setField(keys::cognome, u"Verdi"_s);
        session().changeEntry(u"sec2_03"_s, [](AssessmentEntry &entry) { entry.score = 4; });
        session().changeEntry(u"sec4_16"_s, [](AssessmentEntry &entry) { entry.notes = u"altrove"_s; });
        session().setCheck(u"manoDx"_s, true);
        session().setPhoto(std::nullopt);
        m_page->setCurrentSection(3);
        m_page->setCurrentSection(0);
        m_clock.advance(450ms);

        // Text, selection and undo history survive. Replacing the text with setText would clear
        // the undo stack, so isUndoAvailable also checks that no text was reset.
        QCOMPARE(edit->text(), text);
        QCOMPARE(edit->selectedText(), selected);
        QVERIFY(edit->isUndoAvailable());
        // The same number of fields, each still alive, means no section was rebuilt.
        QCOMPARE(m_page->findChildren<OutlinedField *>().size(), controls.size());
        for (const auto &control : std::as_const(controls))
            QVERIFY(control);
        // The subtitle uses the new surname together with the name exactly as typed.
        QCOMPARE(m_page->findChild<TopBar *>()->subtitle(), u"Verdi %1"_s.arg(text));
        // Changes to other rows still reach their controls: the notes of sec4_16 and the score of
        // sec2_03.
        QCOMPARE(editorText(u"assessment-notes-sec4_16"_s), u"altrove"_s);
        QCOMPARE(m_page->findChild<ChoiceField *>(u"score-sec2_03"_s)->value().toInt(), 4);
    }

    void undoAndRedo_writeWhatTheyRestore_data()
    {
        QTest::addColumn<QString>("key");
        // Runs once with a one-line editor and once with a multi-line one, since each keeps its
        // own undo stack.
        QTest::newRow("one line") << keys::luogoNascita;
        QTest::newRow("several lines") << keys::noteFinali;
    }

    void undoAndRedo_writeWhatTheyRestore()
    {
        QFETCH(QString, key);
        open(testing::emptySheet());
        QWidget *editor = testing::fieldEditor(*m_page, key);
        testing::type(editor, u"Como"_s);
        // Ctrl+Z empties the field again, and the sheet must follow the undo, not only the widget.
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(session().sheet().field(key), QString());
        // Ctrl+Shift+Z is the redo key used here, and it must write the restored text back too.
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(session().sheet().field(key), u"Como"_s);
    }

    // Rows belong to their items: notes, scores and priorities never pass from one section
    // to another, also after typing in the same position of another section.
    void switchingSections_showsEachItemsOwnValues()
    {
        open(testing::fullSheet(3));
        m_page->setCurrentSection(1);
        // Typed into the first row of section 1. The loop below then checks that no other
        // section's first row shows it.
        testing::type(editorIn(u"assessment-notes-sec2_01"_s), u" visto"_s);
        // The order revisits sections in both directions, so rows that were already built are
        // checked again after a switch.
        for (const int section : { 2, 3, 1, 3, 2 }) {
            m_page->setCurrentSection(section);
            const auto &table = static_cast<AssessmentSection &>(m_page->section(section));
            // Page section 0 is the identity form with no items, so page section n matches the
            // assessed-section entry n-1.
            const QList<AssessmentDefinition> &items = *assessedSections()[section - 1].items;
            QCOMPARE(table.rows().size(), items.size());
            for (int i = 0; i < items.size(); ++i) {
                const AssessmentRow *row = table.rows()[i];
                const AssessmentEntry entry = session().sheet().entry(items[i].id);
                QCOMPARE(row->itemId(), items[i].id);
                QCOMPARE(row->notes().text(), entry.notes);
                // Each row must show the value stored for its own item id, not one left behind by
                // the row at the same position in another section.
                QCOMPARE(row->score().value().toInt(), entry.score);
                QCOMPARE(row->priority().value().toString(), entry.priority);
            }
        }
        // sec3_01 sits at the same position in the next section; the typed notes must not have
        // reached it.
        QVERIFY(session().sheet().entry(u"sec3_01"_s).notes.indexOf(u" visto"_s) < 0);
    }

    // Switching from a field to another section leaves no control of the new one focused,
    // so that the wheel cannot change a score there; Tab goes on into it.
    void switchingSections_focusesNoControl()
    {
        open(testing::emptySheet());
        // Focus and key shortcuts need an active window; the wait keeps the test from racing the
        // window manager.
        QApplication::setActiveWindow(m_page.get());
        QVERIFY(QTest::qWaitForWindowActive(m_page.get()));
        testing::fieldEditor(*m_page, keys::nome)->setFocus();
        // Ctrl+2 switches to section index 1, the second section.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(m_page->currentSection(), 1);
        // The focus lands on the section container itself, not on any score or priority selector.
        QCOMPARE(QApplication::focusWidget(), m_page->findChild<QWidget *>(u"section-1"_s));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // One Tab from the container reaches the first score selector of the section.
        QCOMPARE(QApplication::focusWidget(), m_page->findChild<ChoiceField *>(u"score-sec2_01"_s)->selector());
    }

    void tabOrder_followsTheVisualOrder_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<QStringList>("expected");
        QStringList identity;
        // The expected order is built from the catalogues, so a new catalogue entry extends this
        // test without any edit here.
        for (const FieldLabel &field : identityFields())
            identity << u"field-"_s + field.key;
        identity << u"photo-tile"_s << u"field-tecnico"_s << u"field-categoria"_s;
        const auto checks = [](int group) {
            QStringList names;
            for (const CheckOption &option : checkGroups()[group].options)
                names << u"check-"_s + option.key;
            return names;
        };
        // The fourth check group follows the start-year field, between the other groups, as the
        // page lays them out.
        identity << checks(0) << checks(1) << u"field-annoInizio"_s << checks(2) << checks(3);
        for (const QString &key : { keys::sessioniSett, keys::oreSett, keys::volume, keys::obiettivoStagione })
            identity << u"field-"_s + key;
        for (const FieldLabel &item : equipmentItems())
            identity << u"field-"_s + item.key;
        identity << u"field-notePreliminari"_s;
        QTest::newRow("identity") << 0 << identity;
        QStringList fundamentals;
        for (const AssessmentDefinition &item : fundamentalsDefinitions())
            fundamentals << u"score-"_s + item.id << u"priority-"_s + item.id << u"assessment-notes-"_s + item.id;
        fundamentals << u"field-sec2PuntiForza"_s << u"field-sec2Errori"_s;
        QTest::newRow("fundamentals") << 1 << fundamentals;
    }

    void tabOrder_followsTheVisualOrder()
    {
        QFETCH(int, section);
        QFETCH(QStringList, expected);
        open(testing::emptySheet());
        QApplication::setActiveWindow(m_page.get());
        QVERIFY(QTest::qWaitForWindowActive(m_page.get()));
        m_page->setCurrentSection(section);
        // The tour starts from the section container, the same place a section switch leaves the
        // focus.
        m_page->findChild<QWidget *>(u"section-%1"_s.arg(section))->setFocus();
        QStringList visited;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            const QWidget *focus = QApplication::focusWidget();
            // The inner editor that takes the focus may have no name, so its parent's name (such
            // as "field-" plus the key) is used in its place.
            visited << (focus->objectName().isEmpty() ? focus->parentWidget()->objectName() : focus->objectName());
        }
        QCOMPARE(visited, expected);
    }

    void shortcuts_saveAndMakeTheReport_data()
    {
        QTest::addColumn<QKeyCombination>("keys");
        QTest::addColumn<int>("saves");
        QTest::addColumn<int>("fileDialogs");
        QTest::addColumn<int>("printDialogs");
        // Each row gives the number of session saves, file dialogs and print dialogs the shortcut
        // must cause.
        QTest::newRow("Ctrl+S") << (Qt::CTRL | Qt::Key_S) << 1 << 0 << 0;
        QTest::newRow("Ctrl+Shift+S") << (Qt::CTRL | Qt::SHIFT | Qt::Key_S) << 0 << 1 << 0;
        QTest::newRow("Ctrl+P") << (Qt::CTRL | Qt::Key_P) << 0 << 0 << 1;
    }

    void shortcuts_saveAndMakeTheReport()
    {
        QFETCH(QKeyCombination, keys);
        QFETCH(int, saves);
        QFETCH(int, fileDialogs);
        QFETCH(int, printDialogs);
        open(testing::emptySheet());
        QApplication::setActiveWindow(m_page.get());
        QVERIFY(QTest::qWaitForWindowActive(m_page.get()));
        QWidget *editor = testing::fieldEditor(*m_page, keys::nome);
        editor->setFocus();
        QSignalSpy saved(&session(), &SheetSession::saved);
        // The shortcut is pressed while a text field has the focus, so the field must not swallow
        // it.
        QTest::keyClick(editor, keys.key(), keys.keyboardModifiers());
        // The report is prepared asynchronously. The wait lasts until the expected dialogs have
        // opened, with up to 30 s for the PDF to be built; for Ctrl+S the target is zero, so the
        // wait returns at once.
        QTRY_COMPARE_WITH_TIMEOUT(
            m_platform->saveCalls.size() + m_platform->printCalls.size(), fileDialogs + printDialogs, 30000);
        QCOMPARE(saved.size(), saves);
        QCOMPARE(m_platform->saveCalls.size(), fileDialogs);
        QCOMPARE(m_platform->printCalls.size(), printDialogs);
        // The buttons are re-enabled once any report job has finished.
        QTRY_VERIFY(m_page->findChild<QPushButton *>(u"save-pdf-button"_s)->isEnabled());
        QTRY_VERIFY(m_page->findChild<QPushButton *>(u"print-button"_s)->isEnabled());
    }

    void choosingAScore_movesTheRadarAtOnce()
    {
        open(testing::emptySheet());
        m_page->setCurrentSection(1);
        auto *score = m_page->findChild<ChoiceField *>(u"score-sec2_03"_s);
        score->selector()->setFocus();
        // Key Down on an unset selector picks the first score, 1.
        QTest::keyClick(score->selector(), Qt::Key_Down);
        QCOMPARE(session().sheet().entry(u"sec2_03"_s).score, 1);
        // Typing the digit picks the score.
        QTest::keyClick(score->selector(), '4');
        QCOMPARE(session().sheet().entry(u"sec2_03"_s).score, 4);
        // The radar holds one value per item of the section: 12 values, with sec2_03 at index 2
        // and every unscored item at 0.
        QList<int> expected(12, 0);
        expected[2] = 4;
        QCOMPARE(m_page->findChild<RadarChart *>(u"radar-2"_s)->values(), expected);

        auto *priority = m_page->findChild<ChoiceField *>(u"priority-sec2_03"_s);
        priority->selector()->setFocus();
        // The letter key picks the priority whose entry starts with it.
        QTest::keyClick(priority->selector(), 'a');
        QCOMPARE(session().sheet().entry(u"sec2_03"_s).priority, u"A"_s);
        // A priority leaves the radar as it was; only scores feed it.
        QCOMPARE(m_page->findChild<RadarChart *>(u"radar-2"_s)->values(), expected);
    }

    void selectors_offerNoEmptyEntry()
    {
        open(testing::emptySheet());
        m_page->setCurrentSection(3);
        auto *score = m_page->findChild<ChoiceField *>(u"score-sec4_09"_s);
        auto *priority = m_page->findChild<ChoiceField *>(u"priority-sec4_09"_s);
        // A fresh sheet leaves both selectors without a valid value, even though no empty entry is
        // offered.
        QVERIFY(!score->value().isValid());
        QVERIFY(!priority->value().isValid());
        // The entries are joined in one list: the five scores, then the three priorities with
        // their letters.
        QCOMPARE(score->entries() + priority->entries(),
            (QStringList { u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"A - Alta"_s, u"M - Media"_s, u"B - Bassa"_s }));
    }

    // The wheel over a closed selector scrolls the page and changes no value, whether the
    // selector has the focus (it keeps it after a choice made with the mouse) or not.
    void wheelOverASelector_scrollsThePage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("section");
        QTest::addColumn<bool>("focused");
        // Every case runs with and without the focus on the control.
        for (const bool focused : { false, true }) {
            const char *state = focused ? "focused" : "unfocused";
            QTest::addRow("score, %s", state) << u"score-sec2_06"_s << 1 << focused;
            QTest::addRow("priority, %s", state) << u"priority-sec3_04"_s << 2 << focused;
            // The header band does not scroll.
            QTest::addRow("sheet date, %s", state) << u"field-dataScheda"_s << -1 << focused;
        }
    }

    void wheelOverASelector_scrollsThePage()
    {
        QFETCH(QString, name);
        QFETCH(int, section);
        QFETCH(bool, focused);
        open(testing::fullSheet(4));
        m_page->resize(1000, 700);
        // The header date has section -1, so section 1 is opened and its scroll area is the one
        // that must stay put.
        m_page->setCurrentSection(std::max(section, 1));
        // The short wait lets the resize and section switch lay out, so the scroll area has a
        // range to scroll.
        QTest::qWait(20);
        auto *field = m_page->findChild<OutlinedField *>(name);
        const AthleteSheet sheet = session().sheet();
        auto *scroll = m_page->findChild<QScrollArea *>(u"section-scroll-%1"_s.arg(std::max(section, 1)));
        // Each case starts at the top, so any scrolling below comes from the wheel.
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);
        QWidget *target = field->editor();
        if (focused) {
            QApplication::setActiveWindow(m_page.get());
            // MouseFocusReason gives the focus as a click would, matching the state a mouse choice
            // leaves behind.
            target->setFocus(Qt::MouseFocusReason);
            QVERIFY(target->hasFocus());
        }
        const QPoint centre = target->rect().center();
        for (int notch = 0; notch < 3; ++notch) {
            // An angle delta of -120 is one notch downward; three notches are sent.
            QWheelEvent wheel(centre, target->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
            // Only a wheel event from the system travels on to the parents; sendEvent() would
            // make it a synthesized one.
            QSpontaneKeyEvent::setSpontaneous(&wheel);
            // notify() delivers the event as it is; if the selector ignores it, it passes on to
            // the parents up to the scroll area.
            qApp->notify(target, &wheel);
        }
        // No wheel notch may change a score, a priority or the date.
        QCOMPARE(session().sheet(), sheet);
        // Sections scroll; the header band does not, and its case must leave section 1's bar at 0.
        QCOMPARE(scroll->verticalScrollBar()->value() > 0, section > 0);
    }

    // Qt cuts a one-line field at 32,767 characters by default; a paste of any length is kept
    // whole, stored and read back.
    void longPaste_isKeptWhole()
    {
        const AthleteSheet sheet = testing::emptySheet();
        AthleteRepository().save(sheet);
        open(sheet);
        QString text;
        // Appends numbered pieces until the text is at least 100,000 characters long; the truncate
        // then makes it exactly 100,000, well beyond the one-line default cut.
        for (int i = 0; text.size() < 100'000; ++i)
            text += u"riga %1 àèì; "_s.arg(i);
        text.truncate(100'000);
        // Pasting goes through the clipboard and Ctrl+V, the same path a user takes.
        QApplication::clipboard()->setText(text);
        QWidget *editor = testing::fieldEditor(*m_page, keys::societa);
        QApplication::setActiveWindow(m_page.get());
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(session().sheet().field(keys::societa).size(), 100'000);
        // flush() stores at once, without stepping the 450 ms delay.
        QVERIFY(session().flush());
        QCOMPARE(testing::storedField(sheet.id(), keys::societa), text);
        m_page.reset();
        // Opening a new page from the stored row checks the read-back path too, not only the
        // in-memory value.
        open(*AthleteRepository().find(sheet.id()));
        QCOMPARE(qobject_cast<QLineEdit *>(testing::fieldEditor(*m_page, keys::societa))->text(), text);
    }

    void savePdf_writesTheReportOfTheSheetAsItIsNow()
    {
        open(testing::emptySheet());
        QTemporaryDir dir;
        // Set before the click, this is the path the fake save dialog answers with.
        m_platform->savePath = dir.filePath(u"scheda.pdf"_s);
        testing::type(testing::fieldEditor(*m_page, keys::cognome), u"Neri"_s);
        QSignalSpy messages(m_reports.get(), &ReportJobs::failed);
        auto *button = m_page->findChild<QPushButton *>(u"save-pdf-button"_s);
        QTest::mouseClick(button, Qt::LeftButton);
        // The button is disabled while the job runs, so the report cannot be started twice.
        QVERIFY(!button->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 30000);
        QCOMPARE(messages.size(), 0);
        QCOMPARE(m_platform->saveCalls.size(), 1);
        // The name proposed in the dialog comes from the sheet as it is when clicked, so it
        // already starts with the surname typed just before.
        QCOMPARE(m_platform->saveCalls.first().proposedName, pdfExportFileName(session().sheet()));
        QVERIFY(m_platform->saveCalls.first().proposedName.startsWith(u"Neri_"_s));
        QFile file(*m_platform->savePath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A PDF file starts with the bytes "%PDF-", so reading them shows a real PDF was written
        // at the chosen path.
        QVERIFY(file.read(5) == "%PDF-");
    }

    // "Salva PDF" then "Stampa" at once: one dialog at a time, in the order of the clicks; the
    // second says it waits. While a question is open, a dialog waits for it to close.
    void twoReports_openTheirDialogsOneAfterTheOther()
    {
        open(testing::emptySheet());
        QTemporaryDir dir;
        m_platform->savePath = dir.filePath(u"scheda.pdf"_s);
        QSignalSpy messages(m_reports.get(), &ReportJobs::message);
        QStringList openWhileSaving;
        // Called while a dialog is open, with the dialog's name; only the save dialog is slowed
        // down here.
        m_platform->whileDialogOpen = [&](const QString &dialog) {
            if (dialog != u"save"_s)
                return;
            // The coach takes a while over where to save: the report to print is ready by then.
            QTest::qWait(400);
            // A snapshot of the dialogs open at that moment. It must hold only "save", which shows
            // the print dialog waited behind it.
            openWhileSaving = m_platform->dialogs;
        };
        QTest::mouseClick(m_page->findChild<QPushButton *>(u"save-pdf-button"_s), Qt::LeftButton);
        QTest::mouseClick(m_page->findChild<QPushButton *>(u"print-button"_s), Qt::LeftButton);
        // The second click's waiting notice is sent straight away, before either dialog opens.
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages.first().first().toString().startsWith(u"Un PDF è già in preparazione"_s));
        // Right after the clicks no dialog is open yet; the dialogs come only once the reports are
        // built.
        QVERIFY(m_platform->dialogs.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(m_platform->dialogs.size(), 2, 30000);
        QCOMPARE(openWhileSaving, QStringList { u"save"_s });
        QCOMPARE(m_platform->dialogs, (QStringList { u"save"_s, u"print"_s }));
        QTRY_VERIFY(!m_reports->isBusy());

        // A question the window asks meanwhile: the dialog comes after it, never behind it.
        m_platform->whileDialogOpen = nullptr;
        m_platform->dialogs.clear();
        // An application-modal question opened by the page takes the place of any dialog the page
        // asks for meanwhile.
        QMessageBox question(QMessageBox::Question, u"Domanda"_s, u"Continuare?"_s, QMessageBox::Yes, m_page.get());
        question.setWindowModality(Qt::ApplicationModal);
        question.show();
        QTRY_COMPARE(QApplication::activeModalWidget(), &question);
        QTest::mouseClick(m_page->findChild<QPushButton *>(u"print-button"_s), Qt::LeftButton);
        // 300 ms of waiting gives the print report time to be ready; still, no dialog may open
        // while the question is up.
        QTest::qWait(300);
        QVERIFY(m_platform->dialogs.isEmpty());
        question.accept();
        // Only after the question closes does the print dialog open, and only once.
        QTRY_COMPARE(m_platform->dialogs, QStringList { u"print"_s });
    }

    void pdfFailure_isShownWithTheOperationsName_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("prefix");
        // Each operation puts its own prefix in front of the failure text.
        QTest::newRow("save") << u"save-pdf-button"_s << u"Errore durante il salvataggio del PDF: "_s;
        QTest::newRow("print") << u"print-button"_s << u"Errore durante la stampa del PDF: "_s;
    }

    void pdfFailure_isShownWithTheOperationsName()
    {
        QFETCH(QString, button);
        QFETCH(QString, prefix);
        open(testing::emptySheet());
        // A folder that does not exist cannot take the file; a printer that fails, the same.
        m_platform->savePath = u"/nonexistent-folder/scheda.pdf"_s;
        m_platform->printFailure = u"stampante non raggiungibile"_s;
        QSignalSpy messages(m_reports.get(), &ReportJobs::failed);
        QTest::mouseClick(m_page->findChild<QPushButton *>(button), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 1, 30000);
        const QString message = messages.first().first().toString();
        // There must be text after the prefix, so the cause is shown and not only the operation.
        QVERIFY2(message.startsWith(prefix) && message.size() > prefix.size(), qPrintable(message));
        // After a failure the button is usable again for another try.
        QVERIFY(m_page->findChild<QPushButton *>(button)->isEnabled());
    }

    // The jobs outlive the editor that started them: its failure is still told.
    void pdfFailureAfterTheEditorClosed_isStillTold()
    {
        m_platform->savePath = u"/nonexistent-folder/scheda.pdf"_s;
        // Held in a raw pointer rather than m_page, so it can be deleted while its job is still
        // running.
        auto *page = new AthleteFormPage(testing::emptySheet(), BrandingSettings(), *m_platform, *m_reports, m_clock);
        page->show();
        QSignalSpy failures(m_reports.get(), &ReportJobs::failed);
        QTest::mouseClick(page->findChild<QPushButton *>(u"save-pdf-button"_s), Qt::LeftButton);
        // The page is deleted right after the click; the failure must still be reported from the
        // report jobs, which outlive it.
        delete page;
        QTRY_COMPARE_WITH_TIMEOUT(failures.size(), 1, 30000);
        QVERIFY(failures.first().first().toString().startsWith(u"Errore durante il salvataggio del PDF: "_s));
        // The failed job leaves the jobs free, so no later report is blocked.
        QVERIFY(!m_reports->isBusy());
    }

    void photo_pickCancelRemove()
    {
        const AthleteSheet sheet = testing::emptySheet();
        AthleteRepository().save(sheet);
        open(sheet);
        auto *tile = m_page->findChild<QAbstractButton *>(u"photo-tile"_s);
        QSignalSpy messages(m_page.get(), &AthleteFormPage::transientMessage);

        // With no file set on the fake, the open dialog acts as cancelled.
        QTest::mouseClick(tile, Qt::LeftButton);
        QCOMPARE(m_platform->openCalls.size(), 1);
        // The open dialog is asked for these image suffixes, in this order.
        QCOMPARE(m_platform->openCalls.first(),
            (QStringList { u"bmp"_s, u"gif"_s, u"jpeg"_s, u"jpg"_s, u"png"_s, u"webp"_s }));
        QVERIFY(!session().sheet().photoBytes());
        QVERIFY(!session().isModified());
        // A cancelled pick leaves no photo, no change and no pending save.
        QCOMPARE(m_clock.pendingTimers(), 0);

        const QByteArray png = imageFile(QSize(300, 200), "png");
        m_platform->fileToOpen = OpenedFile { u"atleta.png"_s, png };
        QTest::mouseClick(tile, Qt::LeftButton);
        // The photo is compared as bytes; QTRY allows for the pick being applied after the click
        // returns.
        QTRY_COMPARE(session().sheet().photoBytes(), std::optional(png));
        auto *remove = m_page->findChild<QAbstractButton *>(u"photo-remove"_s);
        // The remove button shows only while a photo is set.
        QVERIFY(remove->isVisibleTo(tile));
        // The photo is saved by the same 450 ms delay as typing.
        m_clock.advance(450ms);
        QCOMPARE(AthleteRepository().find(sheet.id())->photoBytes(), std::optional(png));

        QTest::mouseClick(remove, Qt::LeftButton);
        // The count stays at the two picks: removing asks for no file.
        QCOMPARE(m_platform->openCalls.size(), 2);
        QVERIFY(!session().sheet().photoBytes());
        QVERIFY(!remove->isVisibleTo(tile));
        m_clock.advance(450ms);
        // After the delay, removal reaches the stored row as well.
        QVERIFY(!AthleteRepository().find(sheet.id())->photoBytes());
        // No step, the cancel included, shows a message.
        QCOMPARE(messages.size(), 0);
    }

private:
    // Replaces any open page. The fixed 1280 by 860 size and the show() call give every test the
    // same layout and make the widgets able to take focus and clicks.
    void open(const AthleteSheet &sheet, const BrandingSettings &branding = {})
    {
        // The page is built on this test's clock, platform and report jobs, so the tests drive its
        // timers and dialogs.
        m_page = std::make_unique<AthleteFormPage>(sheet, branding, *m_platform, *m_reports, m_clock);
        m_page->resize(1280, 860);
        m_page->show();
    }
    SheetSession &session() const { return m_page->session(); }
    QWidget *editorIn(const QString &name) const { return testing::editorIn(*m_page, name); }
    QString editorText(const QString &name) const { return m_page->findChild<TextArea *>(name)->text(); }
    QString stateText() const { return m_page->findChild<SaveIndicator *>(u"save-state"_s)->text(); }
    static QByteArray imageFile(QSize size, const char *format)
    {
        return testing::encodedImage(testing::filledImage(size, Qt::darkCyan), format);
    }

    // Declared first, so it is destroyed last, after the page, the jobs and the platform that use
    // it.
    testing::FakeClock m_clock;
    std::unique_ptr<testing::TestDatabase> m_database;
    std::unique_ptr<testing::FakePlatform> m_platform;
    std::unique_ptr<ReportJobs> m_reports;
    // The page comes last, so it is destroyed first, before the objects it was built with.
    std::unique_ptr<AthleteFormPage> m_page;
};

QTEST_MAIN(TestEditorPage)
#include "tst_editor_page.moc"
