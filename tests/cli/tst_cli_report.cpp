/*
 * Runs the velmora-cli report command as a child process against one SQLite database that
 * initTestCase seeds once with four sheets and a branding logo. Each case then checks the exit
 * code, the paths printed on stdout, the output file names, and the PDF text and page count read
 * back through the external pdftotext and pdfinfo programs. Every case goes through run, which
 * adds --db with that database and a home folder inside the shared temporary directory. Each case
 * works in a fresh temporary output folder, so file counts start from zero. initTestCase must come
 * first: it opens the database in this process only to seed it, then detaches before any run.
 */
#include "cli_runner.h"
#include "data/assessment_definitions.h"
#include "database/app_database.h"
#include "repositories/athlete_repository.h"
#include "services/branding_store.h"
#include "support/sheet_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using namespace Qt::StringLiterals;

namespace {

// Builds a sheet with only id, surname, name and season set. Sheets 2000 and 3000 differ only in
// letter case and in season spelling ("2025" against "s2025"), which lets name matching and file
// naming be told apart.
AthleteSheet sheetFor(const QString &id, const QString &surname, const QString &name, const QString &season)
{
    AthleteSheet sheet = testing::emptySheet(id);
    testing::putField(sheet, keys::cognome, surname);
    testing::putField(sheet, keys::nome, name);
    testing::putField(sheet, keys::stagione, season);
    return sheet;
}

// With "-" as output file, pdftotext writes to stdout. If the program is missing or fails within
// 60 s, whatever stdout held is returned, possibly empty, so contains checks fail instead of
// throwing.
QString pdfText(const QString &path)
{
    QProcess process;
    process.start(u"pdftotext"_s, { path, u"-"_s });
    process.waitForFinished(60'000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

// `velmora-cli report`, run as a user would, on a database made for each case.
class TestCliReport : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of the seeded database, set in initTestCase and passed to every run.
    QString m_db;

    // The multiline regex finds the "Pages: N" line anywhere in pdfinfo's output. With no match,
    // captured(1) is empty and toInt gives 0, so a failed pdfinfo shows as zero pages.
    static int pages(const QString &path)
    {
        QProcess info;
        info.start(u"pdfinfo"_s, { path });
        info.waitForFinished(60'000);
        const QRegularExpression line(u"^Pages:\\s+(\\d+)"_s, QRegularExpression::MultilineOption);
        return line.match(QString::fromUtf8(info.readAllStandardOutput())).captured(1).toInt();
    }

    // Appends --db after the caller's arguments, so every case targets the seeded database and
    // never the one in the home folder.
    testing::CliRun run(const QStringList &args, const QString &workingDirectory) const
    {
        return testing::runCli(args + QStringList { u"--db"_s, m_db }, m_dir.filePath(u"home"_s), workingDirectory);
    }

private Q_SLOTS:
    // Runs once before all cases; the four sheets and the branding it saves are shared, and no
    // case writes to the database.
    void initTestCase()
    {
        // QStandardPaths test mode keeps this process's own standard locations away from the
        // user's.
        QStandardPaths::setTestModeEnabled(true);
        m_db = m_dir.filePath(u"velmora.sqlite"_s);
        AppDatabase::instance().useFile(m_db);
        AthleteRepository repository;
        repository.save(sheetFor(u"1000"_s, u"De Rossi"_s, u"Maria Luisa"_s, u"S 2024/2025"_s));
        repository.save(sheetFor(u"2000"_s, u"Rossi"_s, u"Anna"_s, u"2025"_s));
        repository.save(sheetFor(u"3000"_s, u"rossi"_s, u"anna"_s, u"s2025"_s));
        // The only sheet with a club, so --club "arcieri del lago" matches exactly one athlete
        // regardless of case.
        AthleteSheet lake = sheetFor(u"4000"_s, u"Lago"_s, u"Ugo"_s, u"2025"_s);
        testing::putField(lake, keys::societa, u"Arcieri del Lago"_s);
        repository.save(lake);
        // VELMORA_LOGO names a readable image; its bytes are stored as the organisation's branding
        // logo for every later report.
        QFile logo(QStringLiteral(VELMORA_LOGO));
        QVERIFY(logo.open(QIODevice::ReadOnly));
        BrandingStore().save(BrandingSettings(u"Arcieri"_s, logo.readAll()));
        // Detaches this process from the file before any child process opens it.
        AppDatabase::instance().useFile(std::nullopt);
    }

    // No -o, so the name comes from the sheet. "De Rossi" "Maria Luisa" "S 2024/2025" turns spaces
    // and the slash into underscores and drops the space inside the season, giving
    // De_Rossi_Maria_Luisa_S2024_2025.pdf in the working directory.
    void report_oneSheetUnderItsFileName()
    {
        QTemporaryDir out;
        const testing::CliRun result = run({ u"report"_s, u"1000"_s }, out.path());
        QCOMPARE(result.exitCode, 0);
        const QString expected = out.filePath(u"De_Rossi_Maria_Luisa_S2024_2025.pdf"_s);
        // stdout carries only the written path, in native separators.
        QCOMPARE(result.out.trimmed(), QDir::toNativeSeparators(expected));
        QVERIFY(pdfText(expected).contains(u"Stagione: S 2024/2025"_s));
    }

    // -o and --logo together: the file lands exactly at target, and no second file appears under
    // the sheet's default name.
    void report_toChosenFile()
    {
        QTemporaryDir out;
        const QString target = out.filePath(u"scheda.pdf"_s);
        const testing::CliRun result
            = run({ u"report"_s, u"2000"_s, u"-o"_s, target, u"--logo"_s, QStringLiteral(VELMORA_LOGO) }, out.path());
        QCOMPARE(result.exitCode, 0);
        // A size floor only: anything over 1000 bytes counts as a real PDF.
        QVERIFY(QFile(target).size() > 1000);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList { u"scheda.pdf"_s });
    }

    // "Rossi Anna" and "rossi anna" are one athlete: the report of one compared with the other.
    void report_comparedWithAnotherSheetOfTheAthlete()
    {
        // Sheet 2000 is reported with sheet 3000 as the earlier one to compare against.
        QTemporaryDir out;
        const QString target = out.filePath(u"confronto.pdf"_s);
        const testing::CliRun result
            = run({ u"report"_s, u"2000"_s, u"--compare"_s, u"3000"_s, u"-o"_s, target }, out.path());
        QCOMPARE(result.exitCode, 0);
        const QString text = pdfText(target);
        QVERIFY(text.contains(u"Confronto con la scheda del 01/01/1970"_s));
        // The comparison adds a column headed "PREC." beside the current values.
        QVERIFY(text.contains(u"PREC."_s));
        // The arrow is none of the report's two faces': a font of the system draws it.
        QVERIFY(text.contains(u"prima – → ora –"_s));
    }

    // The --all folder "nuova/cartella" does not exist beforehand, so the run must create both
    // levels.
    void report_allSheetsNeverOverwriteEachOther()
    {
        QTemporaryDir out;
        const QString dir = out.filePath(u"nuova/cartella"_s);
        const testing::CliRun result = run({ u"report"_s, u"--all"_s, dir }, out.path());
        QCOMPARE(result.exitCode, 0);
        QStringList files = QDir(dir).entryList(QDir::Files, QDir::Name);
        // "Rossi Anna" and "rossi anna" share a name on case-insensitive file systems too, and
        // have the same sheet date: both add their date and their id.
        QCOMPARE(files.size(), 4);
        // The only De Rossi sheet keeps the plain name with no date or id.
        QVERIFY(files.contains(u"De_Rossi_Maria_Luisa_S2024_2025.pdf"_s));
        // Sheet 2000's season "2025" and sheet 3000's "s2025" both become S2025, so each name gets
        // a date part and its id: Rossi_Anna_S2025_…_2000.pdf.
        QCOMPARE(files.filter(QRegularExpression(u"^Rossi_Anna_S2025_.*_2000\\.pdf$"_s)).size(), 1);
        QCOMPARE(files.filter(QRegularExpression(u"^rossi_anna_S2025_.*_3000\\.pdf$"_s)).size(), 1);
        // One printed path per report, four in all; the summary goes to stderr instead.
        QCOMPARE(result.out.split(u'\n', Qt::SkipEmptyParts).size(), 4);
        QCOMPARE(result.err, u"4 report creati, 0 non riusciti\n"_s);
    }

    // --card writes a one-page summary under the sheet's name plus "_sintesi".
    void report_cardOfOneSheet()
    {
        QTemporaryDir out;
        const testing::CliRun result = run({ u"report"_s, u"1000"_s, u"--card"_s }, out.path());
        QCOMPARE(result.exitCode, 0);
        const QString expected = out.filePath(u"De_Rossi_Maria_Luisa_S2024_2025_sintesi.pdf"_s);
        QCOMPARE(result.out.trimmed(), QDir::toNativeSeparators(expected));
        const QString text = pdfText(expected);
        QVERIFY(text.contains(u"SCHEDA DI SINTESI"_s));
        QVERIFY(text.contains(u"De Rossi Maria Luisa"_s));
        QCOMPARE(pages(expected), 1);
    }

    // The athletes chosen by name (namesakes and case aside) or club, in a folder or one file.
    void report_chosenAthletes_data()
    {
        // args follow "report"; files is the expected count in "uscita"; pages is checked only
        // when positive and a single file is made (-1 skips it).
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("pages");
        // The double space and mixed case still match sheets 2000 and 3000, one card file each.
        QTest::newRow("by name, a file each")
            << QStringList { u"--athlete"_s, u"ROSSI  anna"_s, u"--dir"_s, u"uscita"_s, u"--card"_s } << 2 << 1;
        QTest::newRow("by name, the latest only")
            << QStringList { u"--athlete"_s, u"Rossi Anna"_s, u"--dir"_s, u"uscita"_s, u"--latest"_s } << 1 << -1;
        // One combined file of three one-page cards: the two Rossi Anna sheets and the De Rossi
        // one.
        QTest::newRow("two names, one file") << QStringList { u"--athlete"_s, u"Rossi Anna"_s, u"--athlete"_s,
            u"De Rossi Maria Luisa"_s, u"--combined"_s, u"uscita/tutte.pdf"_s, u"--card"_s }
                                             << 1 << 3;
        // With --latest, all four sheets narrow to one per athlete, three athletes, so three
        // pages.
        QTest::newRow("everyone, one file")
            << QStringList { u"--combined"_s, u"uscita/tutte.pdf"_s, u"--card"_s, u"--latest"_s } << 1 << 3;
        QTest::newRow("by club") << QStringList { u"--club"_s, u"arcieri del lago"_s, u"--dir"_s, u"uscita"_s,
            u"--card"_s } << 1 << 1;
    }
    void report_chosenAthletes()
    {
        QFETCH(QStringList, args);
        QFETCH(int, files);
        QFETCH(int, pages);
        QTemporaryDir out;
        // Made in advance because the relative --dir and --combined paths point into it and the
        // count below lists it.
        QDir(out.path()).mkdir(u"uscita"_s);
        const testing::CliRun result = run(QStringList { u"report"_s } + args, out.path());
        QCOMPARE(result.exitCode, 0);
        const QStringList made = QDir(out.filePath(u"uscita"_s)).entryList(QDir::Files);
        QCOMPARE(made.size(), files);
        // this-> picks the helper method, since the local int pages hides it.
        if (pages > 0 && files == 1)
            QCOMPARE(this->pages(out.filePath(u"uscita/"_s + made.first())), pages);
    }

    // Rows pair exit code 1 with failures while working and 2 with a wrong command line; message
    // is matched as a prefix of stderr.
    void report_rejects_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown sheet") << QStringList { u"report"_s, u"999"_s } << 1
                                       << u"Nessuna scheda con identificativo 999\n"_s;
        // The file at VELMORA_CLI stands as a logo that exists but is not an image.
        QTest::newRow("logo not an image")
            << QStringList { u"report"_s, u"1000"_s, u"--logo"_s, QStringLiteral(VELMORA_CLI) } << 1
            << u"Errore durante il salvataggio del PDF: Il logo dell’organizzazione non è un’immagine leggibile"_s;
        QTest::newRow("missing logo file")
            << QStringList { u"report"_s, u"1000"_s, u"--logo"_s, u"/nessun/logo.png"_s } << 1
            << u"Errore durante il salvataggio del PDF: Impossibile leggere il logo "
               u"/nessun/logo.png: il file o la cartella non esiste"_s;
        QTest::newRow("id and --all") << QStringList { u"report"_s, u"1000"_s, u"--all"_s,
            u"x"_s } << 2 << u"Indicare l’identificativo di una scheda oppure --all CARTELLA, non entrambi\n"_s;
        QTest::newRow("neither") << QStringList { u"report"_s } << 2
                                 << u"Indicare l’identificativo di una scheda oppure --all CARTELLA, --dir CARTELLA o "
                                    u"--combined FILE\n"_s;
        // Misuse messages are followed by the command's usage, hence the "Uso:" start after the
        // error line.
        QTest::newRow("two sheet ids") << QStringList { u"report"_s, u"1000"_s, u"2000"_s } << 2
                                       << u"Argomento in più: 2000\nUso: velmora-cli report"_s;
        QTest::newRow("compared with an unknown sheet")
            << QStringList { u"report"_s, u"2000"_s, u"--compare"_s, u"999"_s } << 1 << u"La scheda 999 non esiste\n"_s;
        QTest::newRow("compared with another athlete") << QStringList { u"report"_s, u"1000"_s, u"--compare"_s,
            u"2000"_s } << 1 << u"La scheda 2000 è di un altro atleta\n"_s;
        QTest::newRow("compared with itself") << QStringList { u"report"_s, u"2000"_s,
            u"--compare=2000"_s } << 2 << u"--compare indica un’altra scheda dello stesso atleta, non la stessa\n"_s;
        QTest::newRow("nobody of that name") << QStringList { u"report"_s, u"--athlete"_s, u"Neri Ugo"_s, u"--dir"_s,
            u"x"_s } << 1 << u"Nessun atleta si chiama «Neri Ugo»"_s;
        QTest::newRow("a choice without where")
            << QStringList { u"report"_s, u"--athlete"_s, u"Rossi Anna"_s } << 2 << u"Indicare dove vanno i report"_s;
        QTest::newRow("a folder and one file") << QStringList { u"report"_s, u"--athlete"_s, u"Rossi Anna"_s,
            u"--dir"_s, u"x"_s, u"--combined"_s, u"y.pdf"_s }
                                               << 2 << u"Indicare dove vanno i report"_s;
        QTest::newRow("--compare and --all") << QStringList { u"report"_s, u"--all"_s, u"x"_s, u"--compare"_s,
            u"3000"_s } << 2 << u"--compare vale per una sola scheda, non con --all\nUso: velmora-cli report"_s;
    }
    // Every rejected run must leave the working directory without any file.
    void report_rejects()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QTemporaryDir out;
        const testing::CliRun result = run(args, out.path());
        QCOMPARE(result.exitCode, exitCode);
        // On failure, the whole stderr is printed to show what came instead.
        QVERIFY2(result.err.startsWith(message), qPrintable(result.err));
        QVERIFY(QDir(out.path()).entryList(QDir::Files).isEmpty());
    }
};

// Runs under a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(TestCliReport)
#include "tst_cli_report.moc"
