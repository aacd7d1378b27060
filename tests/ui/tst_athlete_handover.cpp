/*
 * Drives the home screen's import and export of backup files end to end. Import files are built in
 * memory as a JSON document, then encrypted with VlmBackupCodec or sealed with a password, and
 * handed to the app through app.platform.fileToOpen. Each dialog that follows is answered by an
 * onNextDialog handler, which has to be registered before the click that opens it; a nested
 * handler is registered inside the previous dialog's handler. Exports go to app.platform.savePath
 * and are read back with VlmBackupCodec or OpenedBackup. "Nothing was written" is proven by
 * comparing a database snapshot and a SHA-256 of the database file from before and after.
 */
#include "backup/backup_test_support.h"
#include "backup/vlm_backup_codec.h"
#include "repositories/athlete_repository.h"
#include "screens/home/sheet_picker.h"
#include "services/backup/backup_service.h"
#include "support/sheet_fixture.h"
#include "support/test_files.h"
#include "ui/app_fixture.h"
#include "ui/ui_driver.h"
#include "widgets/page_stack.h"
#include "widgets/text_fields.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace velmora;
using namespace velmora::testing;
using namespace Qt::StringLiterals;

namespace {

// The rows of the preview's table, "Atleta | Autore | Nel file | Nuove | Già presenti".
QStringList tableRows(QDialog *dialog)
{
    // When the dialog has no table the loop never runs and the result is empty. The callers use
    // that empty list to tell that the preview has not been seen yet.
    QStringList rows;
    const auto *table = dialog->findChild<QTableWidget *>(u"import-preview-table"_s);
    for (int row = 0; table && row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column)
            cells << table->item(row, column)->text();
        rows << cells.join(u" | "_s);
    }
    return rows;
}

// A file that cannot be opened hashes to an empty array rather than failing the test.
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The ids of the sheets a backup file holds, sorted.
QStringList sheetIdsIn(const QByteArray &file)
{
    QStringList ids;
    // The file is decrypted with the default codec and parsed. Each entry of athlete_sheets must
    // carry a string id.
    const Json document = Json::parse(VlmBackupCodec().decrypt(file).toStdString());
    for (const Json &sheet : document["athlete_sheets"])
        ids << QString::fromStdString(sheet["id"].get<std::string>());
    ids.sort();
    return ids;
}

} // namespace

class TestAthleteHandover : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Redirects the standard locations to test directories, so the app's data never lands in the
    // user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The preview lists per athlete what the file holds; "Importa" writes it, "Annulla" and
    // the preview itself write nothing.
    void importPreview_showsThenImportsOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("Importa") << true;
        QTest::newRow("Annulla") << false;
    }
    void importPreview_showsThenImportsOnlyWhenAsked()
    {
        QFETCH(bool, accept);
        // The database holds Rossi Mario's sheet of 2025-01-07. The file holds "a" with that same
        // athlete and day, which is already present, plus "b" (Rossi, new) and "c" (Neri, new).
        // That gives the expected rows Neri 1/1/0 and Rossi 2/1/1, with Neri listed first, and the
        // totals 3 in the file, 2 new and 1 present.
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s, u"2025-01-07"_s) });
        app.start();
        Json document = emptyDocument();
        addSheet(document, "a", "Rossi", "Mario", "2025-01-07", "Anna", "Bianchi");
        addSheet(document, "b", "Rossi", "Mario", "2025-03-01", "Anna", "Bianchi");
        addSheet(document, "c", "Neri", "Ada", "2025-02-01", "Marco", "Verdi");
        app.platform.fileToOpen = OpenedFile { u"backup.vlm"_s, VlmBackupCodec().encrypt(text(document)) };
        // Both the row snapshot and the file hash are taken before the click, so any write made
        // while the preview is open or after Annulla would show up.
        const QByteArray rows = databaseSnapshot();
        const QByteArray disk = fileHash(app.database.path());

        QStringList shown;
        QString total;
        onNextDialog([&](QDialog *dialog) {
            QCOMPARE(dialog->objectName(), u"import-preview-dialog"_s);
            // Until the coach answers, nothing was written.
            QCOMPARE(databaseSnapshot(), rows);
            shown = tableRows(dialog);
            total = widget<QLabel>(dialog, u"import-preview-total"_s)->text();
            auto *importButton = widget<QPushButton>(dialog, u"dialog-accept"_s);
            QCOMPARE(importButton->text(), u"Importa"_s);
            QVERIFY(importButton->isEnabled());
            // Only this click decides whether anything is written; the dialog's buttons are found
            // by their objectNames.
            click(accept ? importButton : widget<QPushButton>(dialog, u"dialog-cancel"_s));
        });
        click(widget<QToolButton>(&app.window, u"import-database-button"_s));
        QTRY_VERIFY(!shown.isEmpty());
        QCOMPARE(shown,
            QStringList({ u"Neri Ada | Verdi Marco | 1 | 1 | 0"_s, u"Rossi Mario | Bianchi Anna | 2 | 1 | 1"_s }));
        QCOMPARE(total, u"Totale: 3 schede nel file, 2 schede nuove, 1 già presente"_s);
        if (accept) {
            QTRY_COMPARE(app.message(), u"Database importato: 2 schede nuove, 1 già presente"_s);
            // After Importa there are two cards, Rossi Mario and Neri Ada, because the new Rossi
            // sheet joins the existing athlete.
            QTRY_COMPARE(app.model().rowCount(), 2);
        } else {
            // Settling gives any late background write time to happen before the checks that
            // nothing changed.
            settle(100);
            QCOMPARE(app.message(), QString());
            QCOMPARE(databaseSnapshot(), rows);
            QCOMPARE(fileHash(app.database.path()), disk);
        }
        // The import button must be usable again whichever way the preview was closed.
        QVERIFY(widget<QToolButton>(&app.window, u"import-database-button"_s)->isEnabled());
    }

    // Someone else of the same name: said under the name, and two cards after the import.
    void importPreview_marksANamesake()
    {
        // Same surname and name as the file's athlete "a", but a different birth date (1984 here,
        // 2007 in the file). The preview therefore marks "a" on a second line of its first cell,
        // and the import keeps the two apart, so there are two cards.
        AthleteSheet local = sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s, u"2025-01-07"_s);
        putField(local, keys::dataNascita, u"1984-03-05"_s);
        App app({ local });
        app.start();
        Json document = emptyDocument();
        addSheet(document, "a", "Rossi", "Mario", "2025-03-01", "Anna", "Bianchi");
        document["athlete_fields"].push_back(
            { { "athlete_id", "a" }, { "field_key", "dataNascita" }, { "value", "2007-06-01" } });
        app.platform.fileToOpen = OpenedFile { u"backup.vlm"_s, VlmBackupCodec().encrypt(text(document)) };
        QStringList shown;
        onNextDialog([&](QDialog *dialog) {
            shown = tableRows(dialog);
            click(widget<QPushButton>(dialog, u"dialog-accept"_s));
        });
        click(widget<QToolButton>(&app.window, u"import-database-button"_s));
        QTRY_VERIFY(!shown.isEmpty());
        QCOMPARE(shown,
            QStringList { u"Rossi Mario\nOmonimo: stesso nome, data di nascita diversa | Bianchi Anna | 1 | 1 | 0"_s });
        QTRY_COMPARE(app.model().rowCount(), 2);
    }

    // A protected file asks for its password before its preview; a wrong one is said and asked
    // again, and nothing is written until the coach imports.
    void importOfAProtectedFile_asksItsPassword()
    {
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s, u"2025-01-07"_s) });
        app.start();
        Json document = emptyDocument();
        addSheet(document, "c", "Neri", "Ada", "2025-02-01", "Marco", "Verdi");
        QByteArray sealed;
        {
            // The block scope ends the sealer once finish() has flushed everything into `sealed`
            // through the callback.
            QByteArray plaintext = text(document);
            backup::BackupSealer sealer([&](QByteArrayView bytes) { sealed.append(bytes); },
                backup::BackupPassword(u"lunga password è sicura"_s));
            sealer.write(plaintext);
            sealer.finish();
        }
        app.platform.fileToOpen = OpenedFile { u"protetto.vlm"_s, sealed };
        QStringList errors;
        // Three dialogs are chained: the password dialog, the same dialog again after a wrong
        // password, and then the preview. Each handler is registered inside the one before, ahead
        // of the click that opens the next. On the first asking the error label is empty, which
        // the expected QString() in the errors list reflects.
        onNextDialog([&](QDialog *asked) {
            QCOMPARE(asked->objectName(), u"backup-password-dialog"_s);
            errors << widget<QLabel>(asked, u"backup-password-error"_s)->text();
            widget<TextField>(asked, u"backup-password"_s)->lineEdit()->setText(u"sbagliata"_s);
            onNextDialog([&](QDialog *again) {
                errors << widget<QLabel>(again, u"backup-password-error"_s)->text();
                widget<TextField>(again, u"backup-password"_s)->lineEdit()->setText(u"lunga password è sicura"_s);
                onNextDialog([](QDialog *preview) {
                    QCOMPARE(preview->objectName(), u"import-preview-dialog"_s);
                    click(widget<QPushButton>(preview, u"dialog-accept"_s));
                });
                click(widget<QPushButton>(again, u"dialog-accept"_s));
            });
            click(widget<QPushButton>(asked, u"dialog-accept"_s));
        });
        click(widget<QToolButton>(&app.window, u"import-database-button"_s));
        // One new sheet, for Neri Ada, plus the existing Rossi card makes two rows in the model.
        QTRY_COMPARE(app.message(), u"Database importato: 1 scheda nuova, 0 già presenti"_s);
        QCOMPARE(errors, (QStringList { QString(), u"Password errata o file danneggiato"_s }));
        QCOMPARE(app.model().rowCount(), 2);
    }

    // An export with a password writes the protected form, which opens with it alone.
    void exportWithAPassword_writesAProtectedFile()
    {
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s, u"2025-01-07"_s) });
        app.start();
        app.platform.savePath = app.database.dir() + u"/protetto.vlm"_s;
        // The password answer is prepared before the click that starts the export.
        answerExportPassword(u"una password lunga"_s);
        click(widget<QToolButton>(&app.window, u"export-database-button"_s));
        QTRY_COMPARE(app.message(), u"Database esportato"_s);
        const QByteArray file = readFile(*app.platform.savePath);
        // A file protected by password starts with these four bytes: "VLM" followed by 0x02.
        QVERIFY(file.startsWith(QByteArray("VLM\x02", 4)));
        // Without a password, OpenedBackup refuses the file, and its message is what failureOf
        // captures.
        const QString refused = failureOf([&] { OpenedBackup opened(file); });
        QCOMPARE(refused, u"Il backup è protetto da password"_s);
        const backup::BackupPassword password(u"una password lunga"_s);
        QCOMPARE(OpenedBackup(file, &password).sheetCount(), 1);
    }

    void importPreview_withNothingNew_offersNoImport()
    {
        // Both days are already in the database. Sheet "b" in the file has its names in lower case
        // and still counts as present, so the match does not depend on letter case, and the file
        // holds nothing new.
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s, u"2025-01-07"_s),
            sheetOf(u"2"_s, u"Rossi"_s, u"Mario"_s, u"2025-03-01"_s) });
        app.start();
        Json document = emptyDocument();
        addSheet(document, "a", "Rossi", "Mario", "2025-01-07", "Anna", "Bianchi");
        addSheet(document, "b", "rossi", "mario", "2025-03-01", "Anna", "Bianchi");
        app.platform.fileToOpen = OpenedFile { u"backup.vlm"_s, VlmBackupCodec().encrypt(text(document)) };
        const QByteArray rows = databaseSnapshot();
        QString said;
        bool importable = true;
        onNextDialog([&](QDialog *dialog) {
            said = widget<QLabel>(dialog, u"import-preview-nothing-new"_s)->text();
            importable = widget<QPushButton>(dialog, u"dialog-accept"_s)->isEnabled();
            // Escape closes the preview the way Annulla does, so again nothing must be written.
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        click(widget<QToolButton>(&app.window, u"import-database-button"_s));
        QTRY_VERIFY(!said.isEmpty());
        QCOMPARE(said, u"Nessuna scheda nuova: tutte le 2 schede sono già presenti"_s);
        QVERIFY(!importable);
        settle(100);
        QCOMPARE(databaseSnapshot(), rows);
    }

    // From the picker's header, with the sheets the coach keeps ticked; proposed under the
    // athlete's name and the day.
    void exportAthlete_fromPicker_writesTheTickedSheets_data()
    {
        // `untick` lists the sheet ids whose boxes are cleared, and `exported` lists the ids
        // expected in the written file.
        QTest::addColumn<QStringList>("untick");
        QTest::addColumn<QStringList>("exported");
        QTest::addColumn<QString>("message");
        QTest::newRow("all") << QStringList() << QStringList { u"1"_s, u"2"_s } << u"Atleta esportato: 2 schede"_s;
        QTest::newRow("one") << QStringList { u"2"_s } << QStringList { u"1"_s } << u"Atleta esportato: 1 scheda"_s;
    }
    void exportAthlete_fromPicker_writesTheTickedSheets()
    {
        QFETCH(QStringList, untick);
        QFETCH(QStringList, exported);
        QFETCH(QString, message);
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s, u"2025-01-07"_s),
            sheetOf(u"2"_s, u"Rossi"_s, u"Mario"_s, u"2025-03-01"_s),
            sheetOf(u"3"_s, u"Neri"_s, u"Ada"_s, u"2025-02-01"_s) });
        app.start();
        app.platform.savePath = app.database.dir() + u"/atleta.vlm"_s;
        app.clickCard(u"1"_s);
        // The picker has to be on top before its export button is looked up.
        QTRY_VERIFY(qobject_cast<AthleteSheetPicker *>(app.window.pages().top()));
        QStringList listed;
        onNextDialog([&](QDialog *dialog) {
            for (QCheckBox *box : dialog->findChildren<QCheckBox *>())
                listed << box->text();
            for (const QString &id : untick)
                QTest::keyClick(widget<QCheckBox>(dialog, u"export-sheet-"_s + id), Qt::Key_Space);
            settle();
            // The password answer is prepared before the accept that starts the export.
            answerExportPassword();
            click(widget<QPushButton>(dialog, u"dialog-accept"_s));
        });
        click(widget<QToolButton>(app.window.pages().top(), u"export-athlete-button"_s));
        QTRY_COMPARE(app.message(), message);
        // Only Rossi Mario's two sheets are offered, newest first and shown as dd/MM/yyyy; Neri
        // Ada's sheet is not listed.
        QCOMPARE(listed, QStringList({ u"01/03/2025"_s, u"07/01/2025"_s }));
        QCOMPARE(app.platform.saveCalls.size(), 1);
        // The date part is the same for both athletes: the keyboard test below expects
        // Neri_Ada_2025-01-07 although Neri's only sheet is dated 2025-02-01. So the date is not
        // taken from the sheets being exported.
        QCOMPARE(app.platform.saveCalls.first().proposedName, u"Rossi_Mario_2025-01-07.vlm"_s);
        QCOMPARE(app.platform.saveCalls.first().title, u"Esporta atleta"_s);
        QCOMPARE(sheetIdsIn(readFile(*app.platform.savePath)), exported);
    }

    // The card's "…" opens the same menu under the mouse.
    void cardMenu_fromItsButton_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("export") << u"export-athlete-action"_s;
        QTest::newRow("delete") << u"delete-athlete-action"_s;
    }
    void cardMenu_fromItsButton()
    {
        QFETCH(QString, action);
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s, u"2025-01-07"_s),
            sheetOf(u"2"_s, u"Neri"_s, u"Ada"_s, u"2025-02-01"_s) });
        app.start();
        app.platform.savePath = app.database.dir() + u"/atleta.vlm"_s;
        QStringList items;
        // The click opens the menu in its own event loop, which blocks. The single shot fires
        // inside that loop: it reads the items, closes the menu, prepares the answer to the dialog
        // that follows and then triggers the chosen action.
        QTimer::singleShot(50, &app.window, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            for (QAction *item : menu->actions())
                items.append(item->text());
            QAction *chosen = menu->findChild<QAction *>(action);
            menu->close();
            if (action == u"delete-athlete-action"_s)
                onNextDialog([](QDialog *question) { click(widget<QPushButton>(question, u"dialog-accept"_s)); });
            else
                answerExportPassword();
            chosen->trigger();
        });
        // The click lands at the centre of card 2's "…" area, so the menu acts on Neri Ada, not on
        // the first card.
        const QModelIndex card = app.model().index(app.rowOf(u"2"_s));
        QTest::mouseClick(app.view().viewport(), Qt::LeftButton, {}, app.view().moreRect(card).center());
        QTRY_VERIFY(!items.isEmpty());
        QCOMPARE(items, QStringList({ u"Esporta atleta…"_s, u"Elimina"_s }));
        if (action == u"export-athlete-action"_s) {
            QTRY_COMPARE(app.message(), u"Atleta esportato: 1 scheda"_s);
            QCOMPARE(sheetIdsIn(readFile(*app.platform.savePath)), QStringList { u"2"_s });
        } else {
            // Deleting only removes the athlete behind the clicked card.
            QTRY_VERIFY(!AthleteRepository().find(u"2"_s));
            QVERIFY(AthleteRepository().find(u"1"_s));
        }
    }

    // The card's menu, opened from the keyboard on the current card.
    void exportAthlete_fromCardMenu_byKeyboard()
    {
        App app({ sheetOf(u"1"_s, u"Rossi"_s, u"Mario"_s, u"2025-01-07"_s),
            sheetOf(u"2"_s, u"Neri"_s, u"Ada"_s, u"2025-02-01"_s) });
        app.start();
        app.platform.savePath = app.database.dir() + u"/atleta.vlm"_s;
        // The card has to be current and the view must hold the keyboard. The keyboard context
        // menu event then opens the menu for that card, whatever the event's position.
        app.view().setCurrentIndex(app.model().index(app.rowOf(u"2"_s)));
        app.view().setFocus();
        QString item;
        QTimer::singleShot(50, &app.window, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            QAction *action = menu->findChild<QAction *>(u"export-athlete-action"_s);
            item = action->text();
            menu->close();
            answerExportPassword();
            // The action is triggered after the menu closes, so the export's own dialogs do not
            // open on top of the popup.
            action->trigger();
        });
        // What the window system sends for the menu key or Shift+F10.
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), app.view().mapToGlobal(QPoint()));
        QApplication::sendEvent(&app.view(), &menuKey);
        QTRY_COMPARE(app.message(), u"Atleta esportato: 1 scheda"_s);
        QCOMPARE(item, u"Esporta atleta…"_s);
        QCOMPARE(app.platform.saveCalls.first().proposedName, u"Neri_Ada_2025-01-07.vlm"_s);
        QCOMPARE(sheetIdsIn(readFile(*app.platform.savePath)), QStringList { u"2"_s });
    }
};

// Builds the QApplication and runs each private slot, with its data rows, in order of declaration.
QTEST_MAIN(TestAthleteHandover)
#include "tst_athlete_handover.moc"
