/*
 * Tests the command-line tool's export and import between databases. initTestCase builds
 * club.sqlite once with four sheets, and the tests only export from it. Each export goes to
 * atleta.vlm and is then imported into a fresh database or dry-run against an existing one. The
 * tests check the printed text, the exit code and, through filesHash, that refusals and dry runs
 * leave a database's files byte-identical. cleanup deletes the CLI home and atleta.vlm after every
 * test and data row, so a check that no backup exists cannot be fooled by an earlier successful
 * export.
 */
#include "backup/vlm_backup_codec.h"
#include "cli_runner.h"
#include "data/assessment_definitions.h"
#include "database/app_database.h"
#include "repositories/athlete_repository.h"
#include "support/sheet_fixture.h"
#include "support/test_database.h"
#include "support/test_files.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using namespace Qt::StringLiterals;
using testing::makeDatabase;

namespace {

// Builds a fixture sheet from an empty one with the given id, setting surname, given name and
// sheet date. Every sheet gets the same author, which the dry-run report prints in brackets after
// each athlete.
AthleteSheet sheet(const QString &id, const QString &surname, const QString &name, const QString &date)
{
    AthleteSheet sheet = testing::emptySheet(id);
    testing::putField(sheet, keys::cognome, surname);
    testing::putField(sheet, keys::nome, name);
    testing::putField(sheet, keys::dataScheda, date);
    sheet.setAuthor(u"Laura"_s, u"Bianchi"_s);
    return sheet;
}

// Two athletes whose display names are the same, and one other.
QList<AthleteSheet> clubSheets()
{
    // Sheets 1 and 2 split the same words differently between surname and given name, so both
    // display as "Rossi Anna Maria". Sheets 3 and 4 are one athlete on two dates, so --athlete
    // "Neri Ada" selects two sheets.
    return { sheet(u"1"_s, u"Rossi"_s, u"Anna Maria"_s, u"2025-01-07"_s),
        sheet(u"2"_s, u"Rossi Anna"_s, u"Maria"_s, u"2025-02-07"_s),
        sheet(u"3"_s, u"Neri"_s, u"Ada"_s, u"2025-03-07"_s), sheet(u"4"_s, u"Neri"_s, u"Ada"_s, u"2025-04-07"_s) };
}

QStringList idsIn(const QString &database)
{
    // Points the process-wide database at the file only for this read, then resets it to no file.
    // Each entry is display name, a space and the sheet date, sorted so comparisons do not depend
    // on the repository's order.
    AppDatabase::instance().useFile(database);
    QStringList ids;
    for (const AthleteSheet &stored : AthleteRepository().findAll())
        ids << stored.displayName() + u' ' + stored.field(keys::dataScheda);
    AppDatabase::instance().useFile(std::nullopt);
    ids.sort();
    return ids;
}

// The database's files as bytes: equal hashes mean nothing at all was written.
QByteArray filesHash(const QString &database)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Covers the main file and both SQLite side files, since a write may land in any of them. Each
    // name is hashed, then the contents of each file that exists.
    for (const QString &name : { database, database + u"-wal"_s, database + u"-journal"_s }) {
        hash.addData(name.toUtf8());
        if (QFile::exists(name))
            hash.addData(testing::readFile(name));
    }
    return hash.result();
}

} // namespace

// m_dir lives for the whole test case, so club.sqlite and every per-row database persist between
// tests. Only the home folder and atleta.vlm are cleared after each test.
class TestCliHandover : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString home() const { return m_dir.filePath(u"home"_s); }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Every CLI run gets home() as its home folder, keeping its settings and data inside the
    // temporary directory.
    testing::CliRun run(const QStringList &args) const { return testing::runCli(args, home()); }

private Q_SLOTS:
    void initTestCase()
    {
        // Qt's test mode sends this process's standard locations to test folders instead of the
        // user's real ones.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        makeDatabase(path(u"club.sqlite"_s), clubSheets());
    }

    void cleanup()
    {
        // Qt calls cleanup after every test function and every data row.
        QDir(home()).removeRecursively();
        QFile::remove(path(u"atleta.vlm"_s));
    }

    // A name that means no athlete, or more than one, writes nothing and says whom it may mean,
    // in the order of the list.
    void export_refusesWhatNamesNoOneSheet_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("error");
        // Lowercase and a doubled space still match both Rossi sheets. Neither is picked: each
        // candidate is listed with its own split and ids, id 2 before id 1, and the exit code is
        // 1.
        QTest::newRow("two athletes of one name")
            << QStringList { u"--athlete"_s, u"rossi  anna maria"_s } << 1
            << u"Più atleti si chiamano «rossi  anna maria»; scegli le schede con --sheet:\n"
               u"  Rossi Anna Maria (cognome «Rossi Anna», nome «Maria»): 1 scheda, id 2\n"
               u"  Rossi Anna Maria (cognome «Rossi», nome «Anna Maria»): 1 scheda, id 1\n"_s;
        // An accented, misspelt name matches no one exactly. The similar athlete is still offered,
        // with both of its sheet ids, 4 before 3.
        QTest::newRow("unknown, with similar names")
            << QStringList { u"--athlete"_s, u"Nerì Alda"_s } << 1
            << u"Nessun atleta si chiama «Nerì Alda». Atleti con un nome simile:\n"
               u"  Neri Ada (cognome «Neri», nome «Ada»): 2 schede, id 4, 3\n"_s;
        QTest::newRow("unknown") << QStringList { u"--athlete"_s, u"Bianchi Luca"_s } << 1
                                 << u"Nessun atleta si chiama «Bianchi Luca»\n"_s;
        // Sheet 3 exists, but the one unknown id refuses the whole selection.
        QTest::newRow("unknown sheet") << QStringList { u"--sheet"_s, u"3"_s, u"--sheet"_s, u"9"_s } << 1
                                       << u"Nessuna scheda ha l’identificativo «9» (gli identificativi: velmora-cli "
                                          u"list)\n"_s;
        // Conflicting options exit with 2, as usage errors do. A selection that names no sheet
        // exits with 1.
        QTest::newRow("both ways at once") << QStringList { u"--athlete"_s, u"Neri Ada"_s, u"--sheet"_s, u"3"_s } << 2
                                           << u"--athlete e --sheet non vanno insieme\n"_s;
    }
    void export_refusesWhatNamesNoOneSheet()
    {
        QFETCH(QStringList, selection);
        QFETCH(int, exitCode);
        QFETCH(QString, error);
        const QString database = path(u"club.sqlite"_s);
        // The hash is taken before the run so that the comparison afterwards proves the refused
        // export wrote nothing to the database or its logs.
        const QByteArray before = filesHash(database);
        const testing::CliRun result
            = run(QStringList { u"export"_s, path(u"atleta.vlm"_s), u"--db"_s, database } + selection);
        QCOMPARE(result.exitCode, exitCode);
        // startsWith allows more text after the expected lines.
        QVERIFY2(result.err.startsWith(error), qPrintable(result.err));
        QCOMPARE(result.out, QString());
        QVERIFY(!QFile::exists(path(u"atleta.vlm"_s)));
        QCOMPARE(filesHash(database), before);
    }

    // What was chosen, imported into an empty database, is exactly what arrives.
    void export_chosenSheets_importIntoEmptyDatabase_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QStringList>("arrived");
        // The leading space and the uppercase still select Neri Ada. The message echoes the name
        // trimmed but with its case as typed.
        QTest::newRow("athlete") << QStringList { u"--athlete"_s, u" neri ADA"_s }
                                 << u"Atleta esportato (neri ADA): 2 schede\n"_s
                                 << QStringList { u"Neri Ada 2025-03-07"_s, u"Neri Ada 2025-04-07"_s };
        // Sheet 4 is named twice, once with the --sheet=2 form between, yet counts once: 2 sheets
        // exported. Sorting in idsIn makes the selection order irrelevant.
        QTest::newRow("sheets") << QStringList { u"--sheet"_s, u"4"_s, u"--sheet=2"_s, u"--sheet"_s, u"4"_s }
                                << u"Schede esportate: 2 schede\n"_s
                                << QStringList { u"Neri Ada 2025-04-07"_s, u"Rossi Anna Maria 2025-02-07"_s };
    }
    void export_chosenSheets_importIntoEmptyDatabase()
    {
        QFETCH(QStringList, selection);
        QFETCH(QString, said);
        QFETCH(QStringList, arrived);
        const QString backup = path(u"atleta.vlm"_s);
        const testing::CliRun exported
            = run(QStringList { u"export"_s, backup, u"--db"_s, path(u"club.sqlite"_s) } + selection);
        QCOMPARE(exported.err, QString());
        QCOMPARE(exported.out, said);
        QCOMPARE(exported.exitCode, 0);

        // Each data row imports into its own database, named after the row's tag, so the two rows
        // never share a target.
        const QString target = path(u"vuoto_%1.sqlite"_s.arg(QString::fromLatin1(QTest::currentDataTag())));
        makeDatabase(target, {});
        const testing::CliRun imported = run({ u"import"_s, backup, u"--db"_s, target });
        QCOMPARE(imported.exitCode, 0);
        QCOMPARE(idsIn(target), arrived);
    }

    void importDryRun_printsPerAthleteAndWritesNothing()
    {
        const QString backup = path(u"atleta.vlm"_s);
        // With no selection, all four sheets go into the backup.
        QCOMPARE(run({ u"export"_s, backup, u"--db"_s, path(u"club.sqlite"_s) }).exitCode, 0);
        const QString database = path(u"meta.sqlite"_s);
        // The one sheet here matches sheet 3 in name and date but has id "x", and the dry run
        // still counts it as already present. So: 4 in file, 3 new, 1 present.
        makeDatabase(database, { sheet(u"x"_s, u"Neri"_s, u"Ada"_s, u"2025-03-07"_s) });
        const QByteArray before = filesHash(database);

        const testing::CliRun result = run({ u"import"_s, backup, u"--dry-run"_s, u"--db"_s, database });
        QCOMPARE(result.err, QString());
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.out,
            u"Anteprima dell’importazione: il database non è stato modificato.\n"
            u"Rossi Anna Maria (Bianchi Laura): 1 scheda nel file, 1 scheda nuova, 0 già presenti\n"
            u"Rossi Anna Maria (Bianchi Laura): 1 scheda nel file, 1 scheda nuova, 0 già presenti\n"
            u"Neri Ada (Bianchi Laura): 2 schede nel file, 1 scheda nuova, 1 già presente\n"
            u"Totale: 4 schede nel file, 3 schede nuove, 1 già presente\n"_s);
        // The dry run announced that the database was unchanged, and the byte hash confirms it.
        QCOMPARE(filesHash(database), before);

        // Against the database the backup came from, all four sheets are already present.
        const testing::CliRun again = run({ u"import"_s, backup, u"--dry-run"_s, u"--db"_s, path(u"club.sqlite"_s) });
        QVERIFY2(again.out.contains(u"\nNessuna scheda nuova: tutte le 4 schede sono già presenti\n"_s),
            qPrintable(again.out));

        // A dry run on a database that does not exist fails with 1 and does not create the file.
        const testing::CliRun missing
            = run({ u"import"_s, backup, u"--dry-run"_s, u"--db"_s, path(u"manca.sqlite"_s) });
        QCOMPARE(missing.exitCode, 1);
        QVERIFY(!QFile::exists(path(u"manca.sqlite"_s)));
    }
};

QTEST_GUILESS_MAIN(TestCliHandover)
#include "tst_cli_handover.moc"
