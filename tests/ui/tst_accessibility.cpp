// What a screen reader reads through Qt's accessibility interfaces: the editor's sections as a
// tab list with one Tab stop, named buttons, and errors it can hear.
#include "screens/editor/athlete_form_page.h"
#include "screens/home/athlete_grid.h"
#include "screens/home/backup_actions.h"
#include "services/backup/backup_service.h"
#include "ui/app_fixture.h"
#include "ui/ui_driver.h"
#include "widgets/choice_field.h"
#include "widgets/page_stack.h"
#include "widgets/search_field.h"
#include "widgets/text_fields.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace velmora;
using namespace velmora::testing;
using namespace Qt::StringLiterals;

namespace {

// Aborts the whole run with qFatal, rather than failing a single test, when Qt has no accessible
// interface for the object. Callers can therefore use the result without checking it. The message
// names the object only by its objectName, which may be empty.
QAccessibleInterface *accessible(QObject *object)
{
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(object);
    if (!interface)
        qFatal("no accessible interface for %s", qPrintable(object->objectName()));
    return interface;
}

// The editor of sheet `id`, opened from the home screen.
AthleteFormPage *openEditor(App &app, const QString &id)
{
    // The editor has to be pushed before this returns. The cast gives null when the top page is
    // not an AthleteFormPage, and callers check for that with QVERIFY.
    app.home().openSheet(id);
    return qobject_cast<AthleteFormPage *>(app.window.pages().top());
}

// Rossi Mario, sheet 1 of 12/03/2024 and sheet 2 of 12/03/2025.
QList<AthleteSheet> twoSheetsOfOneAthlete()
{
    // Both sheets share surname and name, so on the home screen they make one card, whose picker
    // holds two sheets.
    return { sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s, u"2024-03-12"_s, 1),
        sheetOf(u"2"_s, u"Rossi"_s, u"Mario"_s, u"2025-03-12"_s, 2) };
}

// Everything a reader can act on below `root` and shown, without a name: "Class/objectName".
QStringList unnamedControls(QAccessibleInterface *root)
{
    // These are the roles a reader can act on. Static text, groups and whole lists are left out,
    // so a label or container without a name is never reported.
    static const QList<QAccessible::Role> controls { QAccessible::PushButton, QAccessible::CheckBox,
        QAccessible::RadioButton, QAccessible::ComboBox, QAccessible::EditableText, QAccessible::SpinBox,
        QAccessible::Slider, QAccessible::ListItem, QAccessible::PageTab, QAccessible::MenuItem, QAccessible::Link,
        QAccessible::ButtonMenu, QAccessible::ButtonDropDown };
    QStringList unnamed;
    // The walk is depth first. A named child's subtree is still searched, but an invisible child
    // is skipped together with everything below it.
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface *child = root->child(i);
        if (!child || child->state().invisible)
            continue;
        // A name made only of spaces counts as missing. Entries with no QObject behind them, such
        // as a view's rows, are reported as "item of " followed by their parent's name.
        if (controls.contains(child->role()) && child->text(QAccessible::Name).trimmed().isEmpty()) {
            QObject *object = child->object();
            unnamed.append(object ? QString::fromLatin1(object->metaObject()->className()) + u'/' + object->objectName()
                                  : u"item of "_s + root->text(QAccessible::Name));
        }
        unnamed += unnamedControls(child);
    }
    return unnamed;
}

// Every test builds its own App and window. The only setting shared across tests is the test mode
// turned on in initTestCase.
class TstAccessibility : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Redirects the standard locations to test directories, so the app's data never lands in the
    // user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void sections_areATabListWithOneStop_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("navigation");
        // At 1280 the sections are shown as a rail and at 560 as a bar. Each is found by its
        // objectName, and the same tab checks run on both.
        QTest::newRow("rail at 1280") << 1280 << u"navigation-rail"_s;
        QTest::newRow("bar at 560") << 560 << u"navigation-bar"_s;
    }
    void sections_areATabListWithOneStop()
    {
        QFETCH(int, width);
        QFETCH(QString, navigation);
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s) });
        app.start();
        // The window is resized before the editor opens. The chosen navigation may only appear
        // after layout has run, hence the QTRY_VERIFY below.
        app.window.resize(width, 800);
        auto *editor = openEditor(app, u"1"_s);
        QVERIFY(editor);
        auto *list = widget(editor, navigation);
        QTRY_VERIFY(list->isVisible());
        QAccessibleInterface *tabs = accessible(list);
        QCOMPARE(tabs->role(), QAccessible::PageTabList);
        // The editor has five sections, and each must be one tab in the list.
        QCOMPARE(tabs->childCount(), 5);
        // The sections are chosen in code rather than by clicks, so the selected state and the Tab
        // stop have to follow however the section changes.
        for (const int shown : { 0, 2, 4 }) {
            editor->setCurrentSection(shown);
            for (int i = 0; i < 5; ++i) {
                QAccessibleInterface *tab = tabs->child(i);
                QCOMPARE(tab->role(), QAccessible::PageTab);
                QVERIFY(!tab->text(QAccessible::Name).isEmpty());
                // Exactly one tab is read as selected: the shown one. Not being checkable keeps
                // the tabs from being read as toggle buttons.
                QCOMPARE(tab->state().selected, i == shown);
                QVERIFY(!tab->state().checkable);
                // The Tab stop is the section shown, however it was chosen.
                QCOMPARE(tab->object()->property("focusPolicy").toInt() == Qt::TabFocus, i == shown);
            }
        }
        // The arrows move between sections and choose them.
        auto *current = widget(editor, navigation == u"navigation-rail"_s ? u"rail-4"_s : u"bar-4"_s);
        // The walk starts from the last tab, index 4. Right arrow must wrap around to tab 0 and
        // select it, not just move the focus.
        current->setFocus();
        QTest::keyClick(current, Qt::Key_Right);
        QCOMPARE(tabs->child(0)->state().selected, true);
    }

    void valuesAndContext_areInTheNames()
    {
        App app(twoSheetsOfOneAthlete());
        app.start();
        app.clickCard(u"1"_s);
        // Clicking the card of an athlete with two sheets puts the sheet picker on top.
        QWidget *picker = app.window.pages().top();
        // The page holds the keyboard as it opens: it is read as what it shows.
        QCOMPARE(accessible(picker)->text(QAccessible::Name), u"Schede di Rossi Mario"_s);
        QStringList deletes;
        // There is one delete button per sheet. Each name carries the sheet's date turned from ISO
        // into dd/MM/yyyy, so 2024-03-12 reads 12/03/2024.
        for (QToolButton *button : picker->findChildren<QToolButton *>(u"delete-sheet-button"_s))
            deletes.append(accessible(button)->text(QAccessible::Name));
        // findChildren need not return the buttons in screen order, so the names are compared
        // sorted.
        deletes.sort();
        QCOMPARE(
            deletes, QStringList({ u"Elimina la scheda del 12/03/2024"_s, u"Elimina la scheda del 12/03/2025"_s }));
        // The app goes back to the home screen before sheet 2's editor is opened from it.
        app.window.pages().pop();
        auto *editor = openEditor(app, u"2"_s);
        auto *date = widget<QPushButton>(editor, u"date-button"_s);
        // The name joins the field's label with its value. Sheet 2 is dated 2025-03-12, so the
        // name reads "Data scheda, 12/03/2025".
        QCOMPARE(accessible(date)->text(QAccessible::Name), u"Data scheda, 12/03/2025"_s);
        // A score is a combo box whose value is the score's text.
        editor->setCurrentSection(1);
        auto *score = widget<ChoiceField>(editor, u"score-sec2_03"_s);
        QAccessibleInterface *selector = accessible(score->selector());
        QCOMPARE(selector->role(), QAccessible::ComboBox);
        // A score that has not been chosen has an empty value.
        QCOMPARE(selector->text(QAccessible::Value), QString());
        score->selector()->setFocus();
        // Typing "3" chooses the option whose text starts with 3, and the value then reads that
        // text.
        QTest::keyClick(score->selector(), Qt::Key_3);
        QVERIFY(selector->text(QAccessible::Value).startsWith(u"3"_s));
        QVERIFY(!selector->text(QAccessible::Name).isEmpty());
    }

    // The open list of a score is read as the combo box's popup, with its choices.
    void scoreList_isInTheTree()
    {
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s) });
        app.start();
        auto *editor = openEditor(app, u"1"_s);
        QVERIFY(editor);
        editor->setCurrentSection(1);
        // Lets section 1 finish showing before its score is looked up.
        settle();
        auto *score = widget<ChoiceField>(editor, u"score-sec2_03"_s);
        QAccessibleInterface *selector = accessible(score->selector());
        // While the list is closed the combo box has no children.
        QCOMPARE(selector->childCount(), 0);
        QStringList choices;
        int popups = 0;
        // doAction on showMenu blocks in the popup's own event loop until the popup closes. The
        // timer runs inside that loop: it reads the tree and then closes the menu, which lets
        // doAction return.
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // While open, the popup must be the combo box's only child, and it must be backed by
            // the same QMenu that Qt reports as the active popup.
            if (selector->childCount() == 1) {
                QAccessibleInterface *list = selector->child(0);
                popups += list->role() == QAccessible::PopupMenu && list->object() == menu;
                QVERIFY(!list->text(QAccessible::Name).isEmpty());
                QCOMPARE(selector->indexOfChild(list), 0);
                // The choices are read in their order in the list, so index 2 of the five must be
                // the score starting with "3".
                for (int i = 0; i < list->childCount(); ++i)
                    choices.append(list->child(i)->text(QAccessible::Name));
            }
            // The menu is closed whether or not it was found in the tree, so doAction always
            // returns. After that, no popup is active and later ticks return at once.
            menu->close();
        });
        poll.start(10);
        selector->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        // `popups` proves that the check above ran and matched exactly once; a failed check inside
        // the lambda only leaves the lambda.
        QCOMPARE(popups, 1);
        QCOMPARE(choices.size(), 5);
        QVERIFY2(choices.at(2).startsWith(u"3"_s), qPrintable(choices.join(u", "_s)));
        // Once the list is closed it must leave the tree again.
        QCOMPARE(selector->childCount(), 0);
    }

    // The plan repeats "Area", "Obiettivo", "Data"… card after card; Esecuzione repeats its
    // indicators' three fields. Each field's name says which card it is in.
    void repeatedFields_areNamedByTheirCard_data()
    {
        QTest::addColumn<int>("section");
        // Section indexes start at 0: Esecuzione is 2 and Piano is 4.
        QTest::newRow("Esecuzione") << 2;
        QTest::newRow("Piano") << 4;
    }
    void repeatedFields_areNamedByTheirCard()
    {
        QFETCH(int, section);
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s) });
        app.start();
        auto *editor = openEditor(app, u"1"_s);
        editor->setCurrentSection(section);
        // Each section's scroll area is named section-scroll-N, where N is the section index.
        QWidget *page = editor->findChild<QWidget *>(u"section-scroll-%1"_s.arg(section));
        QVERIFY(page);
        QStringList names;
        for (QLineEdit *field : page->findChildren<QLineEdit *>())
            names.append(accessible(field)->text(QAccessible::Name));
        // More than ten fields are needed for the duplicate check to mean anything. Every name
        // must be distinct, so repeated labels have to carry their card.
        QVERIFY(names.size() > 10);
        QStringList unique = names;
        unique.removeDuplicates();
        QCOMPARE(unique.size(), names.size());
    }

    // Tab from the start of each screen, once round: everything that takes the keyboard has a name.
    void everyFocusStop_hasAName_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("screen");
        // This makes six rows: home, picker and editor, each at both widths.
        for (const int width : { 1280, 560 }) {
            for (const QString &screen : { u"home"_s, u"picker"_s, u"editor"_s })
                QTest::addRow("%s at %d", qPrintable(screen), width) << width << screen;
        }
    }
    void everyFocusStop_hasAName()
    {
        QFETCH(int, width);
        QFETCH(QString, screen);
        App app(twoSheetsOfOneAthlete());
        app.start();
        app.window.resize(width, 800);
        // The home screen needs nothing more. The picker is reached by clicking card 1, and the
        // editor opens on sheet 2.
        if (screen == u"picker"_s)
            app.clickCard(u"1"_s);
        else if (screen == u"editor"_s) {
            auto *editor = openEditor(app, u"2"_s);
            QVERIFY(editor);
            // A section chosen while the keyboard is in the sections hands it to the section.
            editor->findChild<QWidget *>(u"field-nome"_s)->setFocus();
            editor->setCurrentSection(2);
        }
        settle();
        // The window is made active so that QApplication::focusWidget reports the widget holding
        // the keyboard. A null result fails the test.
        QApplication::setActiveWindow(&app.window);
        QWidget *first = QApplication::focusWidget();
        QVERIFY(first);
        QStringList unnamed;
        QWidget *stop = first;
        // The 400-step cap ends the walk if the Tab chain never leads back to its first widget. It
        // also stops early when the focus comes back there or lands nowhere.
        for (int i = 0; i < 400; ++i) {
            QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(stop);
            // A widget without an accessible interface counts as unnamed.
            const QString name = reader ? reader->text(QAccessible::Name) : QString();
            if (name.trimmed().isEmpty())
                unnamed.append(QString::fromLatin1(stop->metaObject()->className()) + u'/' + stop->objectName());
            // Each Tab is sent to the widget that holds the focus now, and the next stop is
            // whatever receives it.
            QTest::keyClick(stop, Qt::Key_Tab);
            stop = QApplication::focusWidget();
            if (!stop || stop == first)
                break;
        }
        // A stop met twice under the same class and objectName is reported only once.
        unnamed.removeDuplicates();
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u", "_s)));
    }

    // Cards are list items that are read as shown only while their page is in front, and as
    // focused only while the grid has the keyboard.
    void gridCards_knowWhereTheyAre()
    {
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s), sheetOf(u"2"_s, u"Verdi"_s, u"Ugo"_s) });
        app.start();
        QAccessibleInterface *grid = accessible(&app.view());
        QCOMPARE(grid->role(), QAccessible::List);
        QCOMPARE(grid->childCount(), 2);
        // The test does not assume where sheet 1's card sits; it asks the app for its row.
        const int row = app.rowOf(u"1"_s);
        QAccessibleInterface *card = grid->child(row);
        QVERIFY(card);
        QCOMPARE(card->role(), QAccessible::ListItem);
        // The name starts with the athlete and the number of sheets, so one sheet reads "1
        // scheda".
        QVERIFY2(card->text(QAccessible::Name).startsWith(u"Rossi Mario, 1 scheda"_s),
            qPrintable(card->text(QAccessible::Name)));
        // Parent, index and hit-testing at the card's centre must all lead to the same interface.
        // A reader moving through the tree or by pointer then reaches the same card.
        QCOMPARE(card->parent(), grid);
        QCOMPARE(grid->indexOfChild(card), row);
        QCOMPARE(grid->childAt(card->rect().center().x(), card->rect().center().y()), card);
        QVERIFY(!card->state().invisible);
        QVERIFY(!card->state().offscreen);

        app.view().setFocus();
        // The card is read as focused only while it is current and the view holds the keyboard.
        app.view().setCurrentIndex(app.model().index(row, 0));
        QVERIFY(card->state().focused);
        QCOMPARE(grid->focusChild(), card);
        // Moving the keyboard to the search field must clear both the card's focused state and the
        // grid's focusChild.
        app.home().focusSearch();
        QVERIFY(!card->state().focused);
        QVERIFY(!grid->focusChild());

        // The card interface taken earlier is kept. Opening the editor hides the grid, and the
        // same card must report invisible until the home page is back in front.
        app.home().openSheet(u"2"_s);
        QTRY_VERIFY(!app.view().isVisible());
        QVERIFY(card->state().invisible);
        app.window.pages().pop();
        QTRY_VERIFY(app.view().isVisible());
        QVERIFY(!card->state().invisible);
    }

    // The bin and the menu are painted on the card: the reader offers them as its actions.
    void gridCards_actions_data()
    {
        QTest::addColumn<QString>("action");
        // There are three actions: Qt's standard press, one named "Elimina", and Qt's standard
        // show-menu.
        QTest::newRow("Apri") << QAccessibleActionInterface::pressAction();
        QTest::newRow("Elimina") << u"Elimina"_s;
        QTest::newRow("menu") << QAccessibleActionInterface::showMenuAction();
    }
    void gridCards_actions()
    {
        QFETCH(QString, action);
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s), sheetOf(u"2"_s, u"Verdi"_s, u"Ugo"_s) });
        app.start();
        // This is card 1's interface, found by its row. It must offer actions at all, and each
        // action must have a localized name.
        QAccessibleActionInterface *card = accessible(&app.view())->child(app.rowOf(u"1"_s))->actionInterface();
        QVERIFY(card);
        QVERIFY(card->actionNames().contains(action));
        QVERIFY(!card->localizedActionName(action).isEmpty());
        bool asked = false;
        if (action == u"Elimina"_s) {
            // Deleting asks for confirmation first. The handler accepts it, and the model is left
            // with the other card only.
            onNextDialog([&](QDialog *dialog) {
                asked = true;
                click(widget<QPushButton>(dialog, u"dialog-accept"_s));
            });
            card->doAction(action);
            QTRY_VERIFY(asked);
            QTRY_COMPARE(app.model().rowCount(), 1);
        } else if (action == QAccessibleActionInterface::showMenuAction()) {
            // The menu runs its own loop: it is looked for from inside it.
            QTimer poll;
            // The menu blocks doAction in its own loop. The timer finds it from inside that loop,
            // checks it is the athlete menu, and closes it so doAction returns.
            connect(&poll, &QTimer::timeout, this, [&] {
                if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                    asked = menu->objectName() == u"athlete-menu"_s;
                    menu->close();
                }
            });
            poll.start(10);
            card->doAction(action);
            QTRY_VERIFY(asked);
        } else {
            card->doAction(action);
            // Pressing must bring another page in front of home.
            QTRY_VERIFY(app.window.pages().top() != &app.home());
        }
    }

    // What a reader walks, not only what Tab reaches: every control shown has a name, in
    // every editor section and at both widths.
    void everyControl_hasAName_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("section");
        for (const int width : { 1280, 560 }) {
            // Section -2 stands for home and -1 for the picker; 0 to 4 are the editor's sections.
            // That makes seven rows per width, fourteen in all.
            QTest::addRow("home at %d", width) << width << -2;
            QTest::addRow("picker at %d", width) << width << -1;
            for (int section = 0; section < 5; ++section)
                QTest::addRow("section %d at %d", section + 1, width) << width << section;
        }
    }
    void everyControl_hasAName()
    {
        QFETCH(int, width);
        QFETCH(int, section);
        App app(twoSheetsOfOneAthlete());
        app.start();
        app.window.resize(width, 800);
        if (section == -1) {
            app.clickCard(u"1"_s);
        } else if (section >= 0) {
            auto *editor = openEditor(app, u"2"_s);
            QVERIFY(editor);
            editor->setCurrentSection(section);
        }
        settle();
        // The walk starts at the whole window, but hidden pages are skipped with their subtrees,
        // so only what is in front is checked.
        const QStringList unnamed = unnamedControls(accessible(&app.window));
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u", "_s)));
    }

    void dialogs_everyControlHasAName_data()
    {
        QTest::addColumn<QString>("dialog");
        // Every dialog is opened from the home screen, the picker or the import button, by the
        // branch below that matches its row.
        for (const QString &dialog :
            { u"technician"_s, u"logo"_s, u"backups"_s, u"export athlete"_s, u"import preview"_s })
            QTest::newRow(qPrintable(dialog)) << dialog;
    }
    void dialogs_everyControlHasAName()
    {
        QFETCH(QString, dialog);
        App app(twoSheetsOfOneAthlete());
        app.start();
        // A copy to list, and to import.
        app.home().backups().backUp();
        app.home().waitForBackgroundWork();
        // A BackupService over the same database path and clock must find exactly the one copy
        // just made.
        const QList<BackupFile> copies = BackupService(app.database.path(), app.clock).copies();
        QCOMPARE(copies.size(), 1);
        QStringList unnamed;
        bool shown = false;
        // The handler is registered before the dialog is opened. It settles, reads the dialog's
        // tree, and rejects the dialog so that the test can continue.
        onNextDialog([&](QDialog *opened) {
            shown = true;
            settle();
            unnamed = unnamedControls(accessible(opened));
            opened->reject();
        });
        if (dialog == u"technician"_s) {
            app.home().changeTechnician();
        } else if (dialog == u"logo"_s) {
            click(widget<QPushButton>(&app.window, u"logo-button"_s));
        } else if (dialog == u"backups"_s) {
            app.home().showBackups();
        } else if (dialog == u"export athlete"_s) {
            app.clickCard(u"1"_s);
            click(widget<QToolButton>(app.window.pages().top(), u"export-athlete-button"_s));
        } else {
            QFile copy(copies.first().path);
            QVERIFY(copy.open(QIODevice::ReadOnly));
            // The copy's bytes are given as the file the open dialog returns, so the import button
            // leads on to the preview dialog.
            app.platform.fileToOpen = OpenedFile { u"backup.vlm"_s, copy.readAll() };
            click(widget<QToolButton>(&app.window, u"import-database-button"_s));
        }
        QTRY_VERIFY(shown);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u", "_s)));
    }

    // A title shown above a chart or a list names it for a reader too.
    void visibleLabels_labelWhatTheyName_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("label");
        // Each row gives the screen, the objectName of the widget that needs a label, and the
        // label's expected text. An empty text only requires some label (the radar row).
        QTest::newRow("picker year") << u"picker"_s << u"sheet-grid-2024"_s << u"2024"_s;
        QTest::newRow("picker trend") << u"picker"_s << u"trend-chart"_s << u"Andamento"_s;
        QTest::newRow("radar") << u"editor"_s << u"radar-view"_s << QString();
        QTest::newRow("export athlete") << u"export"_s << u"export-sheets-list"_s
                                        << u"Le schede di Rossi Mario da mettere nel file di backup:"_s;
    }
    void visibleLabels_labelWhatTheyName()
    {
        QFETCH(QString, screen);
        QFETCH(QString, target);
        QFETCH(QString, label);
        App app(twoSheetsOfOneAthlete());
        app.start();
        QStringList labels;
        const auto read = [&](QWidget *root) {
            settle();
            QWidget *named = nullptr;
            // Several widgets can share an objectName. The last visible one found is the one
            // checked.
            for (QWidget *candidate : root->findChildren<QWidget *>(target)) {
                if (candidate->isVisible())
                    named = candidate;
            }
            QVERIFY2(named, qPrintable(target));
            // Every Label relation must point to static text. The names are gathered so that the
            // test can require exactly one.
            for (const auto &[reader, relation] : accessible(named)->relations(QAccessible::Label)) {
                QCOMPARE(relation, QAccessible::Label);
                QCOMPARE(reader->role(), QAccessible::StaticText);
                labels.append(reader->text(QAccessible::Name));
            }
        };
        if (screen == u"export"_s) {
            app.clickCard(u"1"_s);
            // The export list only exists while its dialog is open, so it is read inside the
            // handler, and the dialog is then rejected.
            onNextDialog([&](QDialog *dialog) {
                read(dialog);
                dialog->reject();
            });
            click(widget<QToolButton>(app.window.pages().top(), u"export-athlete-button"_s));
        } else {
            if (screen == u"picker"_s)
                app.clickCard(u"1"_s);
            else
                app.home().openSheet(u"2"_s);
            // When the editor is on top, section 1 is shown before reading. The picker is not an
            // editor, so it is left as it is.
            if (auto *editor = qobject_cast<AthleteFormPage *>(app.window.pages().top()))
                editor->setCurrentSection(1);
            read(app.window.pages().top());
        }
        QCOMPARE(labels.size(), 1);
        if (!label.isEmpty())
            QCOMPARE(labels.first(), label);
        QVERIFY(!labels.first().isEmpty());
    }

    void searchField_buttonsHaveNames()
    {
        App app;
        app.start();
        SearchField &search = app.home().grid().searchField();
        // Text is typed so that the field shows its buttons. The count check makes sure the loop
        // did not pass without finding any.
        search.setText(u"ro"_s);
        int buttons = 0;
        for (QToolButton *button : search.findChildren<QToolButton *>()) {
            ++buttons;
            QVERIFY2(!accessible(button)->text(QAccessible::Name).isEmpty(), qPrintable(button->objectName()));
        }
        QVERIFY(buttons >= 2);
    }

    void technicianErrors_areHeard()
    {
        // The technician dialog opens during start(), so its handler is registered before start()
        // is called.
        App app({}, false);
        bool checked = false;
        onNextDialog([&](QDialog *dialog) {
            auto *last = widget<TextField>(dialog, u"technician-last-name"_s);
            auto *first = widget<TextField>(dialog, u"technician-first-name"_s);
            last->lineEdit()->setText(u"Bianchi"_s);
            last->lineEdit()->setFocus();
            // With only the last name filled, saving must put the error on the empty first name as
            // its accessible description, leave the last name without one, and move the keyboard
            // to the field in error.
            click(widget<QPushButton>(dialog, u"technician-save"_s));
            QCOMPARE(accessible(first->lineEdit())->text(QAccessible::Description), u"Campo obbligatorio"_s);
            QCOMPARE(accessible(last->lineEdit())->text(QAccessible::Description), QString());
            // Focus goes where the error is.
            QCOMPARE(dialog->focusWidget(), first->lineEdit());
            first->lineEdit()->setText(u"Laura"_s);
            // With both names filled, this second save closes the dialog and lets start()
            // continue.
            click(widget<QPushButton>(dialog, u"technician-save"_s));
            checked = true;
        });
        app.start();
        // Proves the handler really ran during start().
        QVERIFY(checked);
    }
};

} // namespace

// Builds the QApplication and runs each private slot, with its data rows, in order of declaration.
QTEST_MAIN(TstAccessibility)
#include "tst_accessibility.moc"
