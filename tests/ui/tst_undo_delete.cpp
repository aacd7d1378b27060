// A deleted sheet or athlete comes back exactly as it was stored, from the message's "Annulla",
// Ctrl+Z or the Modifica menu, until the next delete.
#include "data/assessment_definitions.h"
#include "database/app_database.h"
#include "repositories/athlete_repository.h"
#include "screens/home/sheet_picker.h"
#include "services/sheet_library.h"
#include "support/sheet_fixture.h"
#include "ui/app_fixture.h"
#include "ui/ui_driver.h"
#include "widgets/headings.h"
#include "widgets/page_stack.h"
#include "widgets/search_field.h"

#include <QAction>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

#include <SQLiteCpp/SQLiteCpp.h>

using namespace velmora;
using namespace velmora::testing;
using namespace Qt::StringLiterals;

namespace {

// Every row of every sheet table, each value with its SQLite type, in a fixed order.
QStringList everyRow()
{
    QStringList rows;
    for (const char *table : { "athlete_sheets", "athlete_fields", "athlete_checks", "assessments" }) {
        SQLite::Statement query(AppDatabase::instance().connection(), std::string("SELECT * FROM ") + table);
        while (query.executeStep()) {
            QStringList values { QString::fromLatin1(table) };
            for (int c = 0; c < query.getColumnCount(); ++c) {
                const SQLite::Column column = query.getColumn(c);
                const QByteArray bytes(static_cast<const char *>(column.getBlob()), column.getBytes());
                values.append(QString::number(column.getType()) + u':' + QString::fromLatin1(bytes.toHex()));
            }
            rows.append(values.join(u'|'));
        }
    }
    rows.sort();
    return rows;
}

// Rossi Anna with three full sheets (photos, every field, unknown keys), and Verdi Ugo.
QList<AthleteSheet> athletes()
{
    QList<AthleteSheet> sheets;
    for (int seed = 1; seed <= 3; ++seed) {
        AthleteSheet sheet = fullSheet(seed, 2048);
        edit(sheet, [&](AthleteSheet::Init &parts) {
            parts.fields.insert(keys::cognome, u"Rossi"_s);
            parts.fields.insert(keys::nome, u"Anna"_s);
            // One athlete: the same birth date and card number on each.
            parts.fields.insert(keys::dataNascita, u"1990-05-04"_s);
            parts.fields.insert(keys::idAtleta, u"FT-7"_s);
            parts.fields.insert(keys::dataScheda, u"202%1-03-12"_s.arg(seed));
            parts.isImported = seed == 2;
        });
        sheets.append(sheet);
    }
    sheets.append(sheetOf(u"v"_s, u"Verdi"_s, u"Ugo"_s, u"2025-01-01"_s, 4));
    return sheets;
}

void confirmNextDelete()
{
    onNextDialog([](QDialog *dialog) { click(widget<QPushButton>(dialog, u"dialog-accept"_s)); });
}

QPushButton *undoButton(const App &app)
{
    return widget<QPushButton>(&app.window, u"transient-action"_s);
}

QAction *undoAction(const App &app)
{
    return widget<QAction>(&app.window, u"undo-delete-action"_s);
}

class TstUndoDelete : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void undo_bringsBackExactlyWhatWent_data()
    {
        QTest::addColumn<bool>("wholeAthlete");
        QTest::addColumn<bool>("byKeys");
        QTest::addColumn<QString>("deletedText");
        QTest::addColumn<QString>("restoredText");
        QTest::newRow("an athlete, Annulla")
            << true << false << u"Eliminate 3 schede di Rossi Anna"_s << u"Ripristinate 3 schede di Rossi Anna"_s;
        QTest::newRow("an athlete, Ctrl+Z")
            << true << true << u"Eliminate 3 schede di Rossi Anna"_s << u"Ripristinate 3 schede di Rossi Anna"_s;
        QTest::newRow("one sheet from the picker, Annulla")
            << false << false << u"Eliminata la scheda di Rossi Anna del 12/03/2022"_s
            << u"Ripristinata la scheda di Rossi Anna del 12/03/2022"_s;
    }
    void undo_bringsBackExactlyWhatWent()
    {
        QFETCH(bool, wholeAthlete);
        QFETCH(bool, byKeys);
        QFETCH(QString, deletedText);
        QFETCH(QString, restoredText);
        const QList<AthleteSheet> sheets = athletes();
        App app(sheets);
        app.start();
        const QStringList before = everyRow();
        const QString second = sheets[1].id();

        confirmNextDelete();
        if (wholeAthlete) {
            app.clickBin(second);
        } else {
            app.clickCard(second);
            auto *picker = qobject_cast<AthleteSheetPicker *>(app.window.pages().top());
            QVERIFY(picker);
            click(&widget<SheetCard>(picker, u"sheet-card-"_s + second)->deleteButton());
            QTRY_COMPARE(app.window.pages().top(), &app.home());
        }
        QCOMPARE(app.message(), deletedText);
        QVERIFY(undoButton(app)->isVisible());
        QCOMPARE(undoButton(app)->text(), u"Annulla"_s);
        QCOMPARE(AthleteRepository().summaries().size(), wholeAthlete ? 1 : 3);

        if (byKeys) {
            // The offscreen platform does not give the window back its activation after the
            // question closes, as a desktop does.
            QApplication::setActiveWindow(&app.window);
            // Where the keyboard is on this screen; its own Ctrl+Z gives way while a delete
            // can be undone.
            app.home().grid().searchField().setFocus();
            QTest::keyClick(&app.window, Qt::Key_Z, Qt::ControlModifier);
        } else
            click(undoButton(app));
        QCOMPARE(everyRow(), before);
        QCOMPARE(app.message(), restoredText);
        QVERIFY(!undoButton(app)->isVisible());
        QCOMPARE(app.model().rowCount(), 2);
        QCOMPARE(app.model().index(app.rowOf(second)).data(AthleteModel::SheetCountRole).toInt(), 3);
        QVERIFY(!app.home().library().hasRemoved());
    }

    // The message goes, the delete can still be undone: Ctrl+Z and Modifica, "Annulla
    // eliminazione di …", until the next delete.
    void messageGone_undoStaysOffered_data()
    {
        QTest::addColumn<QString>("how"); // "click", "another message", "timeout"
        QTest::addColumn<QString>("undo"); // "keys", "menu"
        for (const char *how : { "click", "another message", "timeout" }) {
            QTest::addRow("%s, Ctrl+Z", how) << QString::fromLatin1(how) << u"keys"_s;
            QTest::addRow("%s, Modifica", how) << QString::fromLatin1(how) << u"menu"_s;
        }
    }
    void messageGone_undoStaysOffered()
    {
        QFETCH(QString, how);
        QFETCH(QString, undo);
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s, u"2024-02-01"_s),
            sheetOf(u"1b"_s, u"Rossi"_s, u"Mario"_s, u"2025-02-01"_s), sheetOf(u"2"_s, u"Verdi"_s, u"Ugo"_s) });
        app.start();
        QAction *menu = undoAction(app);
        QVERIFY(!menu->isEnabled());
        confirmNextDelete();
        app.clickBin(u"1"_s);
        auto *message = widget<TransientMessage>(&app.window, u"transient-message"_s);
        if (how == u"click"_s) {
            QTest::mouseClick(message, Qt::LeftButton, {}, QPoint(4, 4));
        } else if (how == u"another message"_s) {
            message->showMessage(u"Altro"_s);
        } else {
            // Not the pointer over it: it stays while the pointer rests there.
            QTest::mouseMove(&app.window, QPoint(1, 1));
            QTRY_VERIFY_WITH_TIMEOUT(!message->isVisible(), 12'000);
        }
        QVERIFY(!undoButton(app)->isVisible());
        QVERIFY(menu->isEnabled());
        QCOMPARE(menu->text(), u"Annulla eliminazione di Rossi Mario"_s);
        if (undo == u"keys"_s) {
            QApplication::setActiveWindow(&app.window);
            QTest::keyClick(&app.window, Qt::Key_Z, Qt::ControlModifier);
        } else {
            menu->trigger();
        }
        QCOMPARE(AthleteRepository().find(u"1"_s)->displayName(), u"Rossi Mario"_s);
        QVERIFY(AthleteRepository().find(u"1b"_s));
        QCOMPARE(app.model().rowCount(), 2);
        QVERIFY(!menu->isEnabled());
        QCOMPARE(menu->text(), u"&Annulla eliminazione"_s);
    }

    // Only the last delete comes back: a second one takes the place of the first.
    void secondDelete_replacesTheFirst()
    {
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s, u"2024-02-01"_s),
            sheetOf(u"2"_s, u"Verdi"_s, u"Ugo"_s, u"2024-03-05"_s), sheetOf(u"3"_s, u"Neri"_s, u"Lia"_s) });
        app.start();
        confirmNextDelete();
        app.clickBin(u"1"_s);
        confirmNextDelete();
        app.clickBin(u"2"_s);
        QCOMPARE(undoAction(app)->text(), u"Annulla eliminazione della scheda di Verdi Ugo del 05/03/2024"_s);
        QApplication::setActiveWindow(&app.window);
        QTest::keyClick(&app.window, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(AthleteRepository().find(u"2"_s));
        QVERIFY(!AthleteRepository().find(u"1"_s));
        QTest::keyClick(&app.window, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!AthleteRepository().find(u"1"_s));
        QCOMPARE(app.model().rowCount(), 2);
        QVERIFY(!undoAction(app)->isEnabled());
    }

    // In the editor Ctrl+Z is the fields' own: no delete comes back behind it.
    void editorInFront_leavesTheDeleteAlone()
    {
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s), sheetOf(u"2"_s, u"Verdi"_s, u"Ugo"_s) });
        app.start();
        confirmNextDelete();
        app.clickBin(u"1"_s);
        app.home().openSheet(u"2"_s);
        QVERIFY(!undoAction(app)->isEnabled());
        QApplication::setActiveWindow(&app.window);
        QTest::keyClick(&app.window, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!AthleteRepository().find(u"1"_s));
        app.window.pages().pop();
        QVERIFY(undoAction(app)->isEnabled());
    }

    void undo_failingRestore_saysWhyAndKeepsTheRest()
    {
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s), sheetOf(u"2"_s, u"Verdi"_s, u"Ugo"_s) });
        app.start();
        confirmNextDelete();
        app.clickBin(u"1"_s);
        // Something else takes the id meanwhile: the restore writes nothing rather than mixing.
        AthleteRepository().save(sheetOf(u"1"_s, u"Neri"_s, u"Lia"_s));
        click(undoButton(app));
        QVERIFY2(app.message().startsWith(u"Operazione non riuscita: "_s), qPrintable(app.message()));
        QCOMPARE(AthleteRepository().find(u"1"_s)->displayName(), u"Neri Lia"_s);
    }
};

} // namespace

QTEST_MAIN(TstUndoDelete)
#include "tst_undo_delete.moc"
