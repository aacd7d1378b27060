// What a screen reader reads through Qt's accessibility interfaces: the editor's sections as a
// tab list with one Tab stop, named buttons, and errors it can hear.
#include "screens/editor/athlete_form_page.h"
#include "screens/home/athlete_grid.h"
#include "ui/app_fixture.h"
#include "ui/ui_driver.h"
#include "widgets/choice_field.h"
#include "widgets/page_stack.h"
#include "widgets/search_field.h"
#include "widgets/text_fields.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

using namespace velmora;
using namespace velmora::testing;
using namespace Qt::StringLiterals;

namespace {

QAccessibleInterface *accessible(QObject *object)
{
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(object);
    if (!interface)
        qFatal("no accessible interface for %s", qPrintable(object->objectName()));
    return interface;
}

class TstAccessibility : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void sections_areATabListWithOneStop_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("navigation");
        QTest::newRow("rail at 1280") << 1280 << u"navigation-rail"_s;
        QTest::newRow("bar at 560") << 560 << u"navigation-bar"_s;
    }
    void sections_areATabListWithOneStop()
    {
        QFETCH(int, width);
        QFETCH(QString, navigation);
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s) });
        app.start();
        app.window.resize(width, 800);
        app.home().openSheet(u"1"_s);
        auto *editor = qobject_cast<AthleteFormPage *>(app.window.pages().top());
        QVERIFY(editor);
        auto *list = widget(editor, navigation);
        QTRY_VERIFY(list->isVisible());
        QAccessibleInterface *tabs = accessible(list);
        QCOMPARE(tabs->role(), QAccessible::PageTabList);
        QCOMPARE(tabs->childCount(), 5);
        for (const int shown : { 0, 2, 4 }) {
            editor->setCurrentSection(shown);
            for (int i = 0; i < 5; ++i) {
                QAccessibleInterface *tab = tabs->child(i);
                QCOMPARE(tab->role(), QAccessible::PageTab);
                QVERIFY(!tab->text(QAccessible::Name).isEmpty());
                QCOMPARE(tab->state().selected, i == shown);
                QVERIFY(!tab->state().checkable);
                // The Tab stop is the section shown, however it was chosen.
                QCOMPARE(tab->object()->property("focusPolicy").toInt() == Qt::TabFocus, i == shown);
            }
        }
        // The arrows move between sections and choose them.
        auto *current = widget(editor, navigation == u"navigation-rail"_s ? u"rail-4"_s : u"bar-4"_s);
        current->setFocus();
        QTest::keyClick(current, Qt::Key_Right);
        QCOMPARE(tabs->child(0)->state().selected, true);
    }

    void valuesAndContext_areInTheNames()
    {
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s, u"2024-03-12"_s, 1),
            sheetOf(u"2"_s, u"Rossi"_s, u"Mario"_s, u"2025-03-12"_s, 2) });
        app.start();
        app.clickCard(u"1"_s);
        QWidget *picker = app.window.pages().top();
        // The page holds the keyboard as it opens: it is read as what it shows.
        QCOMPARE(accessible(picker)->text(QAccessible::Name), u"Schede di Rossi Mario"_s);
        QStringList deletes;
        for (QToolButton *button : picker->findChildren<QToolButton *>(u"delete-sheet-button"_s))
            deletes.append(accessible(button)->text(QAccessible::Name));
        deletes.sort();
        QCOMPARE(
            deletes, QStringList({ u"Elimina la scheda del 12/03/2024"_s, u"Elimina la scheda del 12/03/2025"_s }));
        app.window.pages().pop();
        app.home().openSheet(u"2"_s);
        auto *editor = qobject_cast<AthleteFormPage *>(app.window.pages().top());
        auto *date = widget<QPushButton>(editor, u"date-button"_s);
        QCOMPARE(accessible(date)->text(QAccessible::Name), u"Data scheda, 12/03/2025"_s);
        // A score is a combo box whose value is the score's text.
        editor->setCurrentSection(1);
        auto *score = widget<ChoiceField>(editor, u"score-sec2_03"_s);
        QAccessibleInterface *selector = accessible(score->selector());
        QCOMPARE(selector->role(), QAccessible::ComboBox);
        QCOMPARE(selector->text(QAccessible::Value), QString());
        score->selector()->setFocus();
        QTest::keyClick(score->selector(), Qt::Key_3);
        QVERIFY(selector->text(QAccessible::Value).startsWith(u"3"_s));
        QVERIFY(!selector->text(QAccessible::Name).isEmpty());
    }

    // The plan repeats "Area", "Obiettivo", "Data"… card after card; Esecuzione repeats its
    // indicators' three fields. Each field's name says which card it is in.
    void repeatedFields_areNamedByTheirCard_data()
    {
        QTest::addColumn<int>("section");
        QTest::newRow("Esecuzione") << 2;
        QTest::newRow("Piano") << 4;
    }
    void repeatedFields_areNamedByTheirCard()
    {
        QFETCH(int, section);
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s) });
        app.start();
        app.home().openSheet(u"1"_s);
        auto *editor = qobject_cast<AthleteFormPage *>(app.window.pages().top());
        editor->setCurrentSection(section);
        QWidget *page = editor->findChild<QWidget *>(u"section-scroll-%1"_s.arg(section));
        QVERIFY(page);
        QStringList names;
        for (QLineEdit *field : page->findChildren<QLineEdit *>())
            names.append(accessible(field)->text(QAccessible::Name));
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
        for (const int width : { 1280, 560 }) {
            for (const QString &screen : { u"home"_s, u"picker"_s, u"editor"_s })
                QTest::addRow("%s at %d", qPrintable(screen), width) << width << screen;
        }
    }
    void everyFocusStop_hasAName()
    {
        QFETCH(int, width);
        QFETCH(QString, screen);
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s, u"2024-03-12"_s, 1),
            sheetOf(u"2"_s, u"Rossi"_s, u"Mario"_s, u"2025-03-12"_s, 2) });
        app.start();
        app.window.resize(width, 800);
        if (screen == u"picker"_s)
            app.clickCard(u"1"_s);
        else if (screen == u"editor"_s) {
            app.home().openSheet(u"2"_s);
            auto *editor = qobject_cast<AthleteFormPage *>(app.window.pages().top());
            QVERIFY(editor);
            // A section chosen while the keyboard is in the sections hands it to the section.
            editor->findChild<QWidget *>(u"field-nome"_s)->setFocus();
            editor->setCurrentSection(2);
        }
        settle();
        QApplication::setActiveWindow(&app.window);
        QWidget *first = QApplication::focusWidget();
        QVERIFY(first);
        QStringList unnamed;
        QWidget *stop = first;
        for (int i = 0; i < 400; ++i) {
            QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(stop);
            const QString name = reader ? reader->text(QAccessible::Name) : QString();
            if (name.trimmed().isEmpty())
                unnamed.append(QString::fromLatin1(stop->metaObject()->className()) + u'/' + stop->objectName());
            QTest::keyClick(stop, Qt::Key_Tab);
            stop = QApplication::focusWidget();
            if (!stop || stop == first)
                break;
        }
        unnamed.removeDuplicates();
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u", "_s)));
    }

    void searchField_buttonsHaveNames()
    {
        App app;
        app.start();
        SearchField &search = app.home().grid().searchField();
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
        App app({}, false);
        bool checked = false;
        onNextDialog([&](QDialog *dialog) {
            auto *last = widget<TextField>(dialog, u"technician-last-name"_s);
            auto *first = widget<TextField>(dialog, u"technician-first-name"_s);
            last->lineEdit()->setText(u"Bianchi"_s);
            last->lineEdit()->setFocus();
            click(widget<QPushButton>(dialog, u"technician-save"_s));
            QCOMPARE(accessible(first->lineEdit())->text(QAccessible::Description), u"Campo obbligatorio"_s);
            QCOMPARE(accessible(last->lineEdit())->text(QAccessible::Description), QString());
            // Focus goes where the error is.
            QCOMPARE(dialog->focusWidget(), first->lineEdit());
            first->lineEdit()->setText(u"Laura"_s);
            click(widget<QPushButton>(dialog, u"technician-save"_s));
            checked = true;
        });
        app.start();
        QVERIFY(checked);
    }
};

} // namespace

QTEST_MAIN(TstAccessibility)
#include "tst_accessibility.moc"
