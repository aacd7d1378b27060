/*
 * Drives velmora-cli as a child process for help, list, export, import, restore and backups, plus
 * report's behaviour without a usable database. Each run gets a home folder inside the shared
 * temporary directory, which cleanup deletes after every case. Databases are built in this process
 * with makeDatabase and read back with sheetsOf, which opens a file only for one findAll and
 * detaches again. Cases check the exit code (0 success, 1 failed operation, 2 bad command line, as
 * the rows expect) and the exact stdout and stderr text. They also check that failures leave
 * database bytes, output files and data folders untouched. Some data rows reuse files an earlier
 * row created.
 */
#include "backup/backup_test_support.h"
#include "backup/vlm_backup_codec.h"
#include "cli_runner.h"
#include "database/app_database.h"
#include "database/database_lock.h"
#include "repositories/athlete_repository.h"
#include "services/backup/backup_service.h"
#include "support/sheet_fixture.h"
#include "support/test_database.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <SQLiteCpp/SQLiteCpp.h>

using namespace velmora;
using namespace Qt::StringLiterals;
using testing::makeDatabase;
using testing::readFile;
using testing::writeFile;

namespace {

// Points the in-process database at path, reads every sheet, then detaches so later child runs see
// the file free of this process.
QList<AthleteSheet> sheetsOf(const QString &path)
{
    AppDatabase::instance().useFile(path);
    QList<AthleteSheet> sheets = AthleteRepository().findAll();
    AppDatabase::instance().useFile(std::nullopt);
    return sheets;
}

} // namespace

// Each case calls run with its own arguments; without --db the CLI falls back to a database under
// home().
class TestVelmoraCli : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // A home of its own for every run, so no run can reach the user's database.
    QString home() const { return m_dir.filePath(u"home"_s); }
    // Every file a case makes lives inside m_dir, removed when the test object goes.
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Unlike the report tests, no working directory and no --db are added; cases pass --db
    // themselves when they need it.
    testing::CliRun run(const QStringList &args) const { return testing::runCli(args, home()); }

private Q_SLOTS:
    // Test mode keeps this process's standard paths apart from the user's; a failed temporary
    // directory stops every case.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }

    // Runs after each case and each data row, so settings, default databases and moved files never
    // carry over.
    void cleanup() { QDir(home()).removeRecursively(); }

    // parts holds substrings that must all appear on stdout.
    void help_saysWhatToType_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("every command")
            << QStringList { u"--help"_s }
            << QStringList {
                   u"export FILE [--force] [--athlete \"COGNOME NOME\" | --sheet ID...] [--password-file FILE | "
                   u"--no-password]\n"_s,
                   u"import FILE [--dry-run] [--password-file FILE]\n"_s, u"  backups\n"_s,
                   u"restore FILE [--password-file FILE]\n"_s, u"  list\n"_s,
                   u"report (SHEET_ID [-o FILE] [--compare OTHER_ID] | --all CARTELLA | [--athlete \"COGNOME NOME\"] "
                   u"[--club SOCIETÀ] (--dir CARTELLA | --combined FILE)) [--latest] [--compare-previous] [--card] "
                   u"[--logo FILE] [--force]\n"_s,
                   u"--db PERCORSO"_s, u"--version"_s
               };
        QTest::newRow("one command")
            << QStringList { u"export"_s, u"--help"_s }
            << QStringList { u"Uso: velmora-cli export FILE [--force] [--athlete \"COGNOME NOME\" | --sheet ID...] "
                             u"[--password-file FILE | --no-password] [--db PERCORSO]\n"_s,
                   u"Esporta l’intero database"_s,
                   u"  --force                   Sostituisce anche un file esistente"_s };
        QTest::newRow("help before the command")
            << QStringList { u"--help"_s, u"report"_s }
            << QStringList { u"Uso: velmora-cli report (SHEET_ID [-o FILE] [--compare OTHER_ID] | --all CARTELLA | "_s,
                   u"  --all CARTELLA  "_s };
        // The expected line joins the literal with the VELMORA_VERSION macro at compile time.
        QTest::newRow("version") << QStringList { u"--version"_s }
                                 << QStringList { u"velmora-cli " VELMORA_VERSION "\n"_s };
    }
    void help_saysWhatToType()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, parts);
        const testing::CliRun result = run(args);
        QCOMPARE(result.exitCode, 0);
        for (const QString &part : parts)
            QVERIFY2(result.out.contains(part), qPrintable(part));
        // Help and version write nothing to stderr.
        QCOMPARE(result.err, QString());
    }

    void usage_rejectsCommandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("help");
        // Usage shown when the error comes before any command is known; later rows show the usage
        // of the command they named.
        const QString general
            = u"Uso: velmora-cli COMANDO [ARGOMENTI] [--db PERCORSO]\nPer l’aiuto: velmora-cli --help\n"_s;
        QTest::newRow("nothing") << QStringList() << u"Manca il comando"_s << general;
        QTest::newRow("unknown command") << QStringList { u"esporta"_s } << u"Comando sconosciuto: esporta"_s
                                         << general;
        QTest::newRow("missing file")
            << QStringList { u"export"_s } << u"Manca l’argomento FILE"_s
            << u"Uso: velmora-cli export FILE [--force] [--athlete \"COGNOME NOME\" | --sheet ID...] "
               u"[--password-file FILE | --no-password] [--db PERCORSO]\n"
               u"Per l’aiuto: velmora-cli export --help\n"_s;
        QTest::newRow("extra argument")
            << QStringList { u"list"_s, u"x.vlm"_s } << u"Argomento in più: x.vlm"_s
            << u"Uso: velmora-cli list [--db PERCORSO]\nPer l’aiuto: velmora-cli list --help\n"_s;
        QTest::newRow("--db without path")
            << QStringList { u"list"_s, u"--db"_s } << u"--db richiede un valore (PERCORSO)"_s
            << u"Uso: velmora-cli list [--db PERCORSO]\nPer l’aiuto: velmora-cli list --help\n"_s;
        QTest::newRow("unknown option")
            << QStringList { u"list"_s, u"--tutto"_s } << u"Opzione sconosciuta: --tutto"_s
            << u"Uso: velmora-cli list [--db PERCORSO]\nPer l’aiuto: velmora-cli list --help\n"_s;
    }
    // A rejected command line exits 2, prints the error line and then the usage block, and must
    // not even create the home folder.
    void usage_rejectsCommandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        QFETCH(QString, help);
        const testing::CliRun result = run(args);
        QCOMPARE(result.exitCode, 2);
        QCOMPARE(result.err, expected + u'\n' + help);
        QCOMPARE(result.out, QString());
        QVERIFY(!QFile::exists(home()));
    }

    // Copies two sheets from one database into a new one through a backup file.
    void exportThenImport_betweenTwoDatabases()
    {
        const QString source = path(u"source.sqlite"_s);
        const QString target = path(u"nuova/target.sqlite"_s);
        QDir().mkpath(path(u"nuova"_s));
        // The second argument of fullSheet(1, 2000) is what makes the photo total below equal 2000
        // bytes.
        makeDatabase(source, { testing::fullSheet(1, 2000), testing::fullSheet(2) });
        const QString backup = path(u"copia.vlm"_s);

        const testing::CliRun exported = run({ u"export"_s, backup, u"--db"_s, source });
        QCOMPARE(exported.exitCode, 0);
        QCOMPARE(exported.out, u"Database esportato: 2 schede\n"_s);
        QCOMPARE(exported.err, QString());
        // Decrypting with a default VlmBackupCodec must reveal sheet 1's text, since export ran
        // with no password option.
        QVERIFY(VlmBackupCodec().decrypt(readFile(backup)).contains("Mario1"));

        // The --db=PATH form, placed before the file, is accepted as well as "--db PATH".
        const testing::CliRun imported = run({ u"import"_s, u"--db="_s + target, backup });
        QCOMPARE(imported.exitCode, 0);
        QCOMPARE(imported.out, u"Database importato: 2 schede nuove, 0 già presenti\n"_s);
        QCOMPARE(imported.err, QString());
        const QList<AthleteSheet> sheets = sheetsOf(target);
        QCOMPARE(sheets.size(), 2);
        // Summing both photo sizes checks that the photo bytes survive export and import,
        // whichever sheet holds them.
        QCOMPARE(sheets.first().photoBytes().value_or(QByteArray()).size()
                + sheets.last().photoBytes().value_or(QByteArray()).size(),
            2000);
        // With --db given on every run, no default home data is ever created.
        QVERIFY(!QFile::exists(home()));
    }

    // Expects one tab-separated line per sheet; fullSheet 3 comes first and 1 last.
    void list_printsOneLinePerSheetInLoadingOrder()
    {
        AthleteSheet second = testing::fullSheet(2);
        testing::putField(second, u"nome"_s, u"Ugo\tDue\nRighe"_s); // keeps its update time
        const QString database = path(u"elenco.sqlite"_s);
        makeDatabase(database, { testing::fullSheet(1), second, testing::fullSheet(3) });
        const testing::CliRun result = run({ u"list"_s, u"--db"_s, database });
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.err, QString());
        QCOMPARE(result.out,
            u"1700000003000369\tRossì3 Mario3\t2025-01-04\tBianchi Laura\t1\n"
            u"1700000002000246\tRossì2 Ugo Due Righe\t2025-01-03\tBianchi Laura\t0\n"
            u"1700000001000123\tRossì1 Mario1\t2025-01-02\tBianchi Laura\t0\n"_s);
    }

    // Every row shares one database; the note and damaged backup it names are written by the test
    // function itself.
    void failure_printsTheApplicationsMessage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");
        const QString database = path(u"fallimenti.sqlite"_s);
        QTest::newRow("not a backup") << QStringList { u"import"_s, path(u"note.txt"_s), u"--db"_s, database }
                                      << u"Operazione non riuscita: File VLM non valido\n"_s;
        QTest::newRow("damaged backup") << QStringList { u"import"_s, path(u"rovinato.vlm"_s), u"--db"_s, database }
                                        << u"Operazione non riuscita: File VLM danneggiato o non autentico\n"_s;
        // Prefix only: the message goes on past this point.
        QTest::newRow("missing backup") << QStringList { u"import"_s, path(u"manca.vlm"_s), u"--db"_s, database }
                                        << u"Operazione non riuscita: Impossibile leggere il file"_s;
        QTest::newRow("unwritable place") << QStringList { u"export"_s, path(u"manca/copia.vlm"_s), u"--db"_s,
            database } << u"Operazione non riuscita: Impossibile scrivere il file"_s;
        QTest::newRow("missing database")
            << QStringList { u"list"_s, u"--db"_s, path(u"manca.sqlite"_s) }
            << u"Operazione non riuscita: Il database %1 non esiste\n"_s.arg(path(u"manca.sqlite"_s));
    }
    // Each row must fail with code 1, print nothing on stdout and leave the database
    // byte-identical.
    void failure_printsTheApplicationsMessage()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        const QString database = path(u"fallimenti.sqlite"_s);
        // Made only by the first row; later rows reuse it, so the byte comparison spans all rows.
        if (!QFile::exists(database))
            makeDatabase(database, { testing::fullSheet(4, 100) });
        writeFile(path(u"note.txt"_s), "appunti, non un backup");
        // Encrypts a tiny payload and flips the lowest bit of byte 25. The row expects this file
        // to be reported as damaged or not authentic, not as an invalid VLM file.
        QByteArray damaged = VlmBackupCodec().encrypt("{}");
        damaged[25] = char(damaged[25] ^ 1);
        writeFile(path(u"rovinato.vlm"_s), damaged);
        const QByteArray before = readFile(database);

        const testing::CliRun result = run(args);
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.startsWith(expected), qPrintable(result.err));
        QCOMPARE(result.out, QString());
        QCOMPARE(readFile(database), before);
        // The missing-database row must not create the file it was pointed at.
        QVERIFY(!QFile::exists(path(u"manca.sqlite"_s)));
    }

    // A user who has never started the application has no database: a command that only
    // reads says so and makes none, nor any folder for one.
    void readingCommand_withoutDatabase_failsAndMakesNone_data()
    {
        // No --db here, so each command looks for the default database under the fresh home.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("prefix");
        const QString failed = u"Operazione non riuscita: "_s;
        QTest::newRow("list") << QStringList { u"list"_s } << failed;
        QTest::newRow("export") << QStringList { u"export"_s, path(u"nulla.vlm"_s) } << failed;
        const QString pdf = u"Errore durante il salvataggio del PDF: "_s;
        QTest::newRow("report") << QStringList { u"report"_s, u"1700000001000123"_s, u"-o"_s, path(u"nulla.pdf"_s) }
                                << pdf;
        QTest::newRow("report --all") << QStringList { u"report"_s, u"--all"_s, path(u"nulla"_s) } << pdf;
    }
    // The message names the default data folder; neither that folder, its parent, nor any
    // requested output may appear afterwards.
    void readingCommand_withoutDatabase_failsAndMakesNone()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, prefix);
        const testing::CliRun result = run(args);
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.err, prefix + u"Nessun database in %1\n"_s.arg(home() + u"/.local/share/Velmora/velmora"_s));
        QCOMPARE(result.out, QString());
        QVERIFY(!QFileInfo::exists(home() + u"/.local/share/Velmora"_s));
        for (const QString &output : { u"nulla.vlm"_s, u"nulla.pdf"_s, u"nulla"_s })
            QVERIFY2(!QFileInfo::exists(path(output)), qPrintable(output));
    }

    // Written by a later release: every command refuses it and leaves it exactly as it was.
    void newerDatabase_isRefusedAndLeftByteIdentical_data()
    {
        // Every row gets the same freshly made database marked with a higher schema version.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("prefix");
        const QString failed = u"Operazione non riuscita: "_s;
        QTest::newRow("list") << QStringList { u"list"_s } << failed;
        QTest::newRow("export") << QStringList { u"export"_s, path(u"recente.vlm"_s) } << failed;
        QTest::newRow("report --all") << QStringList { u"report"_s, u"--all"_s, path(u"recenti"_s) }
                                      << u"Errore durante il salvataggio del PDF: "_s;
        QTest::newRow("import") << QStringList { u"import"_s, path(u"da_importare.vlm"_s) } << failed;
    }
    // The message prefix differs for report; the rest of the message is the same for every
    // command.
    void newerDatabase_isRefusedAndLeftByteIdentical()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, prefix);
        const QString database = path(u"recente.sqlite"_s);
        // The import row needs a backup; the CLI makes it once from a separate database and later
        // rows reuse it.
        if (!QFile::exists(path(u"da_importare.vlm"_s))) {
            makeDatabase(path(u"da_importare.sqlite"_s), { testing::fullSheet(8) });
            QCOMPARE(
                run({ u"export"_s, path(u"da_importare.vlm"_s), u"--db"_s, path(u"da_importare.sqlite"_s) }).exitCode,
                0);
        }
        // Remade for every row, so a row that did change the file could not hide behind an earlier
        // one.
        QFile::remove(database);
        makeDatabase(database, { testing::fullSheet(7) });
        {
            // Sets SQLite's user_version header field to 3, which the expected message treats as
            // written by a newer release. The scope closes the connection before the snapshot.
            SQLite::Database raw(QFile::encodeName(database).toStdString(), SQLite::OPEN_READWRITE);
            raw.exec("PRAGMA user_version = 3");
        }
        const QByteArray before = readFile(database);

        const testing::CliRun result = run(args + QStringList { u"--db"_s, database });
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.err,
            prefix
                + u"Impossibile aprire il database %1: Il database è stato creato da una versione più recente di "
                  u"Velmora. Per aprirlo installa la versione di Velmora che l’ha creato, o una più recente.\n"_s.arg(
                      database));
        QCOMPARE(result.out, QString());
        QCOMPARE(readFile(database), before);
        // SQLite's -wal and -shm side files must not appear next to the refused database either.
        QVERIFY(!QFile::exists(database + u"-wal"_s));
        QVERIFY(!QFile::exists(database + u"-shm"_s));
        // Neither the export file nor the --all folder may be created.
        QVERIFY(!QFile::exists(path(u"recente.vlm"_s)));
        QVERIFY(!QFile::exists(path(u"recenti"_s)));
    }

    // Runs list, then import, with no --db and checks both use the database at application.
    void defaultDatabase_isTheApplications()
    {
        const QString application = home() + u"/.local/share/Velmora/velmora/velmora.sqlite"_s;
        // A database left in Documents by an earlier version is moved in first, as at start-up.
        makeDatabase(home() + u"/Documents/velmora.sqlite"_s, { testing::fullSheet(5) });
        const testing::CliRun listed = run({ u"list"_s });
        QCOMPARE(listed.exitCode, 0);
        // Sheet 5 comes from the Documents file, so the listing shows the moved database.
        QVERIFY2(listed.out.startsWith(u"1700000005000615\tRossì5 Mario5"_s), qPrintable(listed.out + listed.err));
        // After the move the file sits at the default location.
        QVERIFY(QFile::exists(application));

        makeDatabase(path(u"altro.sqlite"_s), { testing::fullSheet(6) });
        const QString backup = path(u"altro.vlm"_s);
        QCOMPARE(run({ u"export"_s, backup, u"--db"_s, path(u"altro.sqlite"_s) }).exitCode, 0);
        // Import without --db merges sheet 6 into that same default database, giving two sheets.
        QCOMPARE(run({ u"import"_s, backup }).exitCode, 0);
        QCOMPARE(sheetsOf(application).size(), 2);
    }

    // The copy is made before the merge writes anything: a merge stopped at its first write
    // leaves it holding the database as it was; a copy that cannot be made stops the import.
    void import_backsUpBeforeItsFirstWrite_data()
    {
        // Both rows make an import fail; they differ in whether the before-import copy can be
        // written.
        QTest::addColumn<bool>("folderBlocked");
        QTest::newRow("merge stopped at its first write") << false;
        QTest::newRow("no folder for the copy") << true;
    }
    // The row number goes into file names so the two rows never share a database or backup folder.
    void import_backsUpBeforeItsFirstWrite()
    {
        QFETCH(bool, folderBlocked);
        const QString row = QString::number(folderBlocked);
        const QString source = path(u"fonte-importa%1.sqlite"_s.arg(row));
        const QString database = path(u"importa%1/velmora.sqlite"_s.arg(row));
        makeDatabase(source, { testing::fullSheet(2) });
        makeDatabase(database, { testing::fullSheet(1) });
        const QString backup = path(u"fonte-importa%1.vlm"_s.arg(row));
        QCOMPARE(run({ u"export"_s, backup, u"--db"_s, source }).exitCode, 0);
        // Without a chosen folder in the settings, copies go to this default folder derived from
        // the database path.
        const QString folder = BackupService::defaultFolder(database);
        if (folderBlocked) {
            // A plain file at the folder's path makes creating the folder fail.
            writeFile(folder, "non una cartella");
        } else {
            // The trigger aborts every insert into athlete_sheets, so the merge fails at its first
            // write after the copy is made.
            SQLite::Database db(QFile::encodeName(database).toStdString(), SQLite::OPEN_READWRITE);
            db.exec("CREATE TRIGGER fermo BEFORE INSERT ON athlete_sheets BEGIN SELECT RAISE(ABORT, 'fermo'); END");
        }

        const testing::CliRun result = run({ u"import"_s, backup, u"--db"_s, database });
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.out, QString());
        // Either way the target keeps its single original sheet.
        QCOMPARE(sheetsOf(database).size(), 1);
        if (folderBlocked) {
            QCOMPARE(result.err,
                u"Importazione non eseguita, il backup prima dell’importazione non è riuscito: impossibile creare la "
                u"cartella %1: esiste già un file con quel nome\n"_s.arg(folder));
            return;
        }
        // SQLite's abort message "fermo" reaches stderr.
        QVERIFY2(result.err.contains(u"fermo"_s), qPrintable(result.err));
        // Exactly one copy, of the before-import kind, holding the one sheet as it was before the
        // merge.
        const QList<BackupFile> copies = BackupFolder(folder).files();
        QCOMPARE(copies.size(), 1);
        QCOMPARE(copies.first().kind, BackupKind::BeforeImport);
        QCOMPARE(copies.first().sheetCount, qsizetype(1));
    }

    // A restore is refused while another holder has the database lock; once the lock is released,
    // the restore succeeds and leaves an undo copy.
    void restore_replacesTheSheetsUnlessTheWindowHoldsThem()
    {
        const QString source = path(u"fonte-ripristina.sqlite"_s);
        const QString database = path(u"ripristina/velmora.sqlite"_s);
        makeDatabase(source, { testing::fullSheet(2), testing::fullSheet(3) });
        makeDatabase(database, { testing::fullSheet(1) });
        const QString backup = path(u"fonte-ripristina.vlm"_s);
        QCOMPARE(run({ u"export"_s, backup, u"--db"_s, source }).exitCode, 0);
        {
            // This process takes the lock as the window would; leaving the block releases it.
            DatabaseLock window(database);
            QCOMPARE(window.tryLock(), DatabaseLock::Result::Locked);
            const testing::CliRun refused = run({ u"restore"_s, backup, u"--db"_s, database });
            QCOMPARE(refused.exitCode, 1);
            QCOMPARE(refused.err, DatabaseLock::heldByWindowMessage() + u'\n');
            QCOMPARE(sheetsOf(database).size(), 1);
        }

        // The one sheet is replaced by the backup's two.
        const testing::CliRun restored = run({ u"restore"_s, backup, u"--db"_s, database });
        QCOMPARE(restored.exitCode, 0);
        QCOMPARE(restored.err, QString());
        QVERIFY2(restored.out.startsWith(u"Database ripristinato: 2 schede; il database di prima è nel backup "_s),
            qPrintable(restored.out));
        QCOMPARE(sheetsOf(database).size(), 2);

        // The whole listing splits into exactly five tab-separated columns, so the before-restore
        // copy is the only backup listed.
        const testing::CliRun listed = run({ u"backups"_s, u"--db"_s, database });
        QCOMPARE(listed.exitCode, 0);
        const QStringList columns = listed.out.trimmed().split(u'\t');
        QCOMPARE(columns.size(), 5);
        QCOMPARE(columns.at(1), u"prima del ripristino"_s);
        QCOMPARE(columns.at(3), u"1 scheda"_s);

        // Undone by name, as the listing shows it.
        QCOMPARE(run({ u"restore"_s, QFileInfo(columns.at(4)).fileName(), u"--db"_s, database }).exitCode, 0);
        // Restoring that copy brings back the single original sheet.
        QCOMPARE(sheetsOf(database).first().id(), testing::fullSheet(1).id());
    }

    // The folder chosen in the window's "Backup automatici…" is the command line's too.
    void chosenFolder_isTheCommandLinesToo()
    {
        // Settings written where the window keeps them redirect the CLI's backup copies.
        const QString source = path(u"fonte-cartella.sqlite"_s);
        const QString database = path(u"cartella/velmora.sqlite"_s);
        const QString chosen = path(u"sincronizzata"_s);
        QVERIFY(QDir().mkpath(chosen));
        makeDatabase(source, { testing::fullSheet(2) });
        makeDatabase(database, { testing::fullSheet(1) });
        const QString backup = path(u"fonte-cartella.vlm"_s);
        QCOMPARE(run({ u"export"_s, backup, u"--db"_s, source }).exitCode, 0);
        // The CLI reads backups/folder from window.ini in the home's config folder.
        QSettings settings(home() + u"/.config/Velmora/window.ini"_s, QSettings::IniFormat);
        settings.setValue(u"backups/folder"_s, chosen);
        settings.sync();

        QCOMPARE(run({ u"import"_s, backup, u"--db"_s, database }).exitCode, 0);
        // The before-import copy goes to the chosen folder, and the default folder is never
        // created.
        const QStringList copies = QDir(chosen).entryList({ u"prima-importazione-*.vlm"_s }, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QVERIFY(!QFileInfo::exists(BackupService::defaultFolder(database)));

        const testing::CliRun listed = run({ u"backups"_s, u"--db"_s, database });
        QCOMPARE(listed.exitCode, 0);
        // backups lists the copy with its full path in the chosen folder and its one-sheet count.
        QVERIFY2(listed.out.contains(QDir(chosen).filePath(copies.first())), qPrintable(listed.out));
        QVERIFY(listed.out.contains(u"\t1 scheda\t"_s));

        QCOMPARE(sheetsOf(database).size(), 2);
        // A bare file name resolves inside the chosen folder; restoring it returns the database to
        // one sheet.
        const testing::CliRun restored = run({ u"restore"_s, copies.first(), u"--db"_s, database });
        QCOMPARE(restored.exitCode, 0);
        QCOMPARE(sheetsOf(database).size(), 1);
        // The restore's own before-restore copy also lands in the chosen folder.
        QCOMPARE(QDir(chosen).entryList({ u"prima-ripristino-*.vlm"_s }, QDir::Files).size(), 1);
    }

    // What the window refuses, the command line refuses alike, and writes nothing.
    void hostileFile_isRefusedByImportAndRestore_data()
    {
        // Rows come from testing::badBackups: each holds a file's bytes and the message expected
        // for it.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("expected");
        for (const testing::BadBackup &bad : testing::badBackups())
            QTest::newRow(bad.name.constData()) << bad.file << bad.expected;
    }
    void hostileFile_isRefusedByImportAndRestore()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, expected);
        // Each row starts from a fresh folder and database.
        QDir(path(u"ostile"_s)).removeRecursively();
        const QString database = path(u"ostile/velmora.sqlite"_s);
        makeDatabase(database, { testing::fullSheet(1) });
        const QString backup = path(u"ostile.vlm"_s);
        writeFile(backup, file);
        // The hash covers the database's files, so any write by either command shows as a change.
        const QByteArray before = testing::databaseFilesHash(database);
        // Import and restore are tried in turn on the same file and must each fail with the row's
        // message.
        for (const QString &command : { u"import"_s, u"restore"_s }) {
            const testing::CliRun result = run({ command, backup, u"--db"_s, database });
            QCOMPARE(result.exitCode, 1);
            QVERIFY2(result.err.contains(expected), qPrintable(command + u": "_s + result.err));
            QCOMPARE(testing::databaseFilesHash(database), before);
        }
        // Besides the files being unchanged, the one sheet is still readable.
        QCOMPARE(sheetsOf(database).size(), 1);
    }
};

// Runs under a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(TestVelmoraCli)
#include "tst_velmora_cli.moc"
