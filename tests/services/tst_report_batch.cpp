// Reports of many sheets: which sheets, under which names, what happens to files already there,
// and what Annulla leaves behind.
#include "support/sheet_fixture.h"
#include "support/test_database.h"

#include "data/assessment_definitions.h"
#include "platform/atomic_file.h"
#include "repositories/athlete_repository.h"
#include "services/pdf/pdf_file_name.h"
#include "services/reports/report_batch.h"
#include "services/reports/report_plan.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;
using namespace velmora::reports;
using namespace Qt::StringLiterals;

namespace {

// Builds an empty sheet with a surname, a name, a sheet date and the season 2025, plus a birth
// date and a club when they are given. The id must be numeric, because the timestamps are derived
// from it.
AthleteSheet sheetOf(const QString &id, const QString &surname, const QString &name, const QString &date,
    const QString &birth = {}, const QString &club = {})
{
    AthleteSheet sheet = testing::emptySheet(id);
    testing::edit(sheet, [&](AthleteSheet::Init &parts) {
        parts.fields.insert(keys::cognome, surname);
        parts.fields.insert(keys::nome, name);
        parts.fields.insert(keys::dataScheda, date);
        parts.fields.insert(keys::stagione, u"2025"_s);
        if (!birth.isEmpty())
            parts.fields.insert(keys::dataNascita, birth);
        if (!club.isEmpty())
            parts.fields.insert(keys::societa, club);
        // Created and updated in the order of the ids.
        parts.createdAt = Timestamp::fromMicrosecondsSinceEpoch(1'700'000'000'000'000LL + id.toLongLong() * 1000);
        // The update time equals the creation time, so both orders agree with the ids.
        parts.updatedAt = parts.createdAt;
    });
    return sheet;
}

QList<SheetSummary> summariesOf(const QList<AthleteSheet> &sheets)
{
    QList<SheetSummary> summaries;
    for (const AthleteSheet &sheet : sheets)
        summaries.append(sheet.summary());
    return summaries;
}

// Rossi Anna's three sheets, out of date order; Bianchi Luca's one.
QList<AthleteSheet> group()
{
    // The list order is 12, 11, 13, while the dates run 11, 12, 13, so any date order seen in the
    // plan has to come from the planning itself.
    return { sheetOf(u"12"_s, u"Rossi"_s, u"Anna"_s, u"2024-06-01"_s),
        sheetOf(u"11"_s, u"Rossi"_s, u"Anna"_s, u"2024-01-10"_s),
        sheetOf(u"13"_s, u"Rossi"_s, u"Anna"_s, u"2025-01-05"_s),
        sheetOf(u"21"_s, u"Bianchi"_s, u"Luca"_s, u"2025-02-01"_s) };
}

// "12<11": sheet 12 compared with 11; "21": alone.
QStringList described(const QList<PlannedReport> &reports)
{
    QStringList result;
    for (const PlannedReport &report : reports)
        result.append(report.earlierId.isEmpty() ? report.sheetId : report.sheetId + u'<' + report.earlierId);
    return result;
}

// Whether the file is a whole PDF, as a reader finds it.
bool isWholePdf(const QString &path)
{
    // Runs the external pdfinfo tool, which must be on the PATH. A tool that cannot start, a
    // crash, a non-zero exit or 30 s without finishing all count as not whole.
    QProcess info;
    info.start(u"pdfinfo"_s, { path });
    return info.waitForFinished(30'000) && info.exitStatus() == QProcess::NormalExit && info.exitCode() == 0;
}

int pagesOf(const QString &path)
{
    QProcess info;
    info.start(u"pdfinfo"_s, { path });
    info.waitForFinished(30'000);
    // Reads the number after "Pages:" in pdfinfo's output. It returns -1 when no such line
    // appears, for example when pdfinfo failed.
    for (const QString &line : QString::fromUtf8(info.readAllStandardOutput()).split(u'\n')) {
        if (line.startsWith(u"Pages:"_s))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

// A batch over sheets held in memory, written straight to the files.
struct MemoryIo {
    QHash<QString, AthleteSheet> sheets;
    std::atomic<bool> cancelled { false };
    QStringList progress;
    // The returned lambdas capture `this`, so the MemoryIo must outlive every batch run with them.
    BatchIo io(int threads = 1)
    {
        return {
            .read = [this](const QString &id) -> std::optional<AthleteSheet> {
                const auto it = sheets.constFind(id);
                // A missing id yields nullopt; removing an entry is how a test makes a sheet
                // unreadable.
                return it == sheets.cend() ? std::nullopt : std::optional(*it);
            },
            .write = [](const QString &path, const QByteArray &bytes) { writeFileAtomically(path, bytes); },
            .progress =
                [this](int done, int total, const PlannedReport &report) {
                    progress.append(u"%1/%2 %3"_s.arg(done).arg(total).arg(report.athlete));
                },
            .cancelled = &cancelled,
            .threads = threads,
        };
    }
    explicit MemoryIo(const QList<AthleteSheet> &list)
    {
        // Sheets are keyed by id, and a duplicate id keeps the last sheet inserted.
        for (const AthleteSheet &sheet : list)
            sheets.insert(sheet.id(), sheet);
    }
};

} // namespace

class TestReportBatch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Test mode points QStandardPaths at test locations, so the runs touch no real user folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void plan_choosesTheSheets_data()
    {
        QTest::addColumn<int>("sheets");
        QTest::addColumn<bool>("compare");
        QTest::addColumn<QStringList>("expected");
        // The enum travels through the data rows as an int and is cast back in the test.
        QTest::newRow("the latest of each")
            << int(BatchOptions::Sheets::Latest) << false << QStringList { u"13"_s, u"21"_s };
        QTest::newRow("the latest, compared")
            << int(BatchOptions::Sheets::Latest) << true << QStringList { u"13<12"_s, u"21"_s };
        // With All, each athlete's sheets come oldest first. With compare, each sheet is paired
        // with the one before it, and the first or only sheet has no earlier one.
        QTest::newRow("all, oldest first")
            << int(BatchOptions::Sheets::All) << false << QStringList { u"11"_s, u"12"_s, u"13"_s, u"21"_s };
        QTest::newRow("all, each with the one before")
            << int(BatchOptions::Sheets::All) << true << QStringList { u"11"_s, u"12<11"_s, u"13<12"_s, u"21"_s };
    }
    void plan_choosesTheSheets()
    {
        QFETCH(int, sheets);
        QFETCH(bool, compare);
        QFETCH(QStringList, expected);
        const QList<SheetSummary> all = summariesOf(group());
        const BatchOptions options { .sheets = BatchOptions::Sheets(sheets), .compare = compare };
        QCOMPARE(described(planReports(athletesAmong(all), all, options)), expected);
        // Handed over by the sheet ids of each athlete, as the grid does, the same.
        QCOMPARE(described(planReports(
                     athletesWithSheets(all, { { u"13"_s, u"11"_s, u"12"_s }, { u"21"_s, u"gone"_s } }), all, options)),
            expected);
    }

    void plan_tellsTheCoachWhichSheet()
    {
        const QList<SheetSummary> all = summariesOf(group());
        // Default options pick the latest sheet, 13 of 2025-01-05, which is shown as
        // day/month/year.
        const QList<PlannedReport> reports = planReports(athletesAmong(all), all, {});
        QCOMPARE(reports.first().athlete, u"Rossi Anna"_s);
        QCOMPARE(reports.first().date, u"05/01/2025"_s);
    }

    // Namesakes are two athletes, and two sheets of one date still get two files.
    void plan_namesAreUnique_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("reports") << int(ReportKind::Full);
        QTest::newRow("cards") << int(ReportKind::Card);
    }
    void plan_namesAreUnique()
    {
        QFETCH(int, kind);
        // Sheets 1 and 3 share the name and the birth date 2001-02-03. Sheets 2 and 4 differ from
        // them only in the case of the name and share the birth date 1999-09-09.
        const QList<AthleteSheet> sheets { sheetOf(u"1"_s, u"Rossi"_s, u"Anna"_s, u"2025-01-05"_s, u"2001-02-03"_s),
            sheetOf(u"2"_s, u"rossi"_s, u"anna"_s, u"2025-01-05"_s, u"1999-09-09"_s),
            sheetOf(u"3"_s, u"Rossi"_s, u"Anna"_s, u"2025-01-05"_s, u"2001-02-03"_s),
            sheetOf(u"4"_s, u"Rossi"_s, u"Anna"_s, u"2024-11-11"_s, u"1999-09-09"_s) };
        const QList<SheetSummary> all = summariesOf(sheets);
        // Two athletes: the birth date separates the namesakes, and letter case does not.
        QCOMPARE(athletesAmong(all).size(), 2);
        const BatchOptions options { .sheets = BatchOptions::Sheets::All, .kind = ReportKind(kind) };
        const QList<PlannedReport> reports = planReports(athletesAmong(all), all, options);
        QCOMPARE(reports.size(), 4);
        QSet<QString> names;
        for (const PlannedReport &report : reports) {
            // Names are case-folded before counting, so four distinct entries means no two files
            // can collide on a case-insensitive file system.
            names.insert(report.fileName.toCaseFolded());
            // Each name either ends with the kind's plain suffix or carries one of the sheet dates
            // to tell it apart.
            QVERIFY(report.fileName.endsWith(kind == int(ReportKind::Card) ? u"_sintesi.pdf"_s : u"S2025.pdf"_s)
                || report.fileName.contains(u"_2025-01-05"_s) || report.fileName.contains(u"_2024-11-11"_s));
        }
        QCOMPARE(names.size(), 4);
        // As `report --all` names them.
        const QStringList byAll = pdfExportFileNames(all, ReportKind(kind));
        for (const PlannedReport &report : reports)
            QVERIFY(byAll.contains(report.fileName));
    }

    void select_byNameAndClub()
    {
        const QList<SheetSummary> all
            = summariesOf({ sheetOf(u"1"_s, u"Rossi"_s, u"Anna"_s, u"2025-01-05"_s, u"2001-02-03"_s, u"Arcieri Nord"_s),
                sheetOf(u"2"_s, u"Rossi"_s, u"Anna"_s, u"2025-01-05"_s, u"1999-09-09"_s, u"Arcieri Sud"_s),
                sheetOf(u"3"_s, u"Bianchi"_s, u"Luca"_s, u"2024-01-05"_s, {}, u"Arcieri Sud"_s),
                sheetOf(u"4"_s, u"Bianchi"_s, u"Luca"_s, u"2025-01-05"_s, {}, u"Arcieri Nord"_s) });
        // Both namesakes, however the name is typed.
        QCOMPARE(athletesNamed(all, u"  rossi   ANNA "_s).size(), 2);
        // Given name first does not match.
        QCOMPARE(athletesNamed(all, u"Anna Rossi"_s).size(), 0);
        // The club of the latest sheet counts: Bianchi moved to the north.
        const QList<QList<SheetSummary>> north = athletesOfClub(all, u"arcieri nord"_s);
        QCOMPARE(north.size(), 2);
        const QList<QList<SheetSummary>> south = athletesOfClub(all, u"Arcieri Sud"_s);
        // South keeps only the namesake of sheet 2, since Bianchi's southern sheet 3 is older than
        // his northern one.
        QCOMPARE(south.size(), 1);
        QCOMPARE(south.first().first().id, u"2"_s);
        // An empty club selects no athlete.
        QCOMPARE(athletesOfClub(all, QString()).size(), 0);
    }

    // An existing file is replaced, or kept with the new one beside it.
    void overwrite_replacesOrKeepsBoth_data()
    {
        QTest::addColumn<int>("overwrite");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("replace") << int(Overwrite::Replace) << QStringList { u"Rossi_Anna_S2025.pdf"_s };
        QTest::newRow("keep both") << int(Overwrite::KeepBoth)
                                   << QStringList { u"Rossi_Anna_S2025 (2).pdf"_s, u"Rossi_Anna_S2025.pdf"_s };
    }
    void overwrite_replacesOrKeepsBoth()
    {
        QFETCH(int, overwrite);
        QFETCH(QStringList, files);
        QTemporaryDir out;
        const QList<AthleteSheet> sheets { sheetOf(u"1"_s, u"Rossi"_s, u"Anna"_s, u"2025-01-05"_s) };
        const QString old = out.filePath(u"Rossi_Anna_S2025.pdf"_s);
        // Writes a short file under the name the batch will choose, so its bytes tell the old file
        // from the new report afterwards.
        writeFileAtomically(old, "%PDF-1.4 quello di prima");
        const QList<SheetSummary> all = summariesOf(sheets);
        BatchRequest request { .reports = planReports(athletesAmong(all), all, {}), .folder = out.path() };
        // existingFiles lists the targets already present before the batch runs.
        QCOMPARE(existingFiles(request), QStringList { old });
        request.overwrite = Overwrite(overwrite);
        MemoryIo memory(sheets);
        const BatchResult result = runBatch(request, memory.io());
        QCOMPARE(result.written.size(), 1);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files, QDir::Name), files);
        for (const QString &file : files) {
            QFile read(out.filePath(file));
            QVERIFY(read.open(QIODevice::ReadOnly));
            // Only with KeepBoth does the original name still hold the old bytes; otherwise it
            // holds the new report.
            const bool isOld = read.readAll() == "%PDF-1.4 quello di prima";
            QCOMPARE(isOld, overwrite == int(Overwrite::KeepBoth) && file == u"Rossi_Anna_S2025.pdf"_s);
        }
    }

    // Annulla stops the batch after the reports under way: every file left is whole.
    void cancel_leavesOnlyWholeFiles_data()
    {
        QTest::addColumn<bool>("combined");
        QTest::newRow("a file each") << false;
        QTest::newRow("one file") << true;
    }
    void cancel_leavesOnlyWholeFiles()
    {
        QFETCH(bool, combined);
        QTemporaryDir out;
        QList<AthleteSheet> sheets;
        // Twelve sheets give plenty of reports still to make when the batch is cancelled at the
        // third.
        for (int i = 0; i < 12; ++i)
            sheets.append(testing::fullSheet(i));
        const QList<SheetSummary> all = summariesOf(sheets);
        BatchRequest request { .reports = planReports(athletesAmong(all), all, {}), .folder = out.path() };
        if (combined)
            request.combinedFile = out.filePath(u"tutti.pdf"_s);
        MemoryIo memory(sheets);
        BatchIo io = memory.io(2);
        // Replaces the recording progress callback: once three reports are done it raises the flag
        // that asks the batch to stop.
        io.progress = [&](int done, int, const PlannedReport &) {
            if (done == 3)
                memory.cancelled = true;
        };
        const BatchResult result = runBatch(request, io);
        QVERIFY(result.cancelled);
        const QStringList files = QDir(out.path()).entryList(QDir::Files | QDir::Hidden);
        if (combined) {
            // A cancelled combined batch must leave no file at all. QDir::Hidden is listed too, so
            // no hidden partial file may be left either.
            QVERIFY(files.isEmpty());
            return;
        }
        // With two threads, reports already under way may still finish after the flag is set, so
        // at least three files are expected but fewer than twelve.
        QVERIFY(files.size() >= 3);
        QVERIFY(files.size() < 12);
        // Every file on disk must be one that the result reports as written.
        QCOMPARE(files.size(), result.written.size());
        for (const QString &file : files)
            QVERIFY2(isWholePdf(out.filePath(file)), qPrintable(file));
    }

    // A sheet that cannot be read is named at the end; the others are made all the same.
    void failure_doesNotStopTheOthers_data()
    {
        QTest::addColumn<bool>("combined");
        QTest::newRow("a file each") << false;
        QTest::newRow("one file") << true;
    }
    void failure_doesNotStopTheOthers()
    {
        QFETCH(bool, combined);
        QTemporaryDir out;
        const QList<AthleteSheet> sheets = group();
        const QList<SheetSummary> all = summariesOf(sheets);
        BatchRequest request { .reports = planReports(athletesAmong(all), all, { .sheets = BatchOptions::Sheets::All }),
            .kind = ReportKind::Card,
            .folder = out.path() };
        if (combined)
            request.combinedFile = out.filePath(u"schede.pdf"_s);
        MemoryIo memory(sheets);
        // Without sheet 12, read returns nullopt for it, which is the single failure expected.
        memory.sheets.remove(u"12"_s);
        const BatchResult result = runBatch(request, memory.io(2));
        QCOMPARE(result.failures.size(), 1);
        QCOMPARE(result.failures.first().athlete, u"Rossi Anna"_s);
        // The failed sheet's date 2024-06-01 is reported in display form.
        QCOMPARE(result.failures.first().date, u"01/06/2024"_s);
        QCOMPARE(result.failures.first().cause, u"la scheda non c’è più"_s);
        // Progress still covers all four planned reports, the failed one included.
        QCOMPARE(memory.progress.size(), 4);
        QCOMPARE(memory.progress.last(), u"4/4 Bianchi Luca"_s);
        if (combined) {
            QCOMPARE(result.written, QStringList { out.filePath(u"schede.pdf"_s) });
            // One card per sheet made.
            QCOMPARE(pagesOf(result.written.first()), 3);
        } else {
            QCOMPARE(result.written.size(), 3);
        }
    }

    // One PDF holding every report, each with its own pages.
    void combined_holdsEveryReport()
    {
        QTemporaryDir out;
        const QList<AthleteSheet> sheets = group();
        const QList<SheetSummary> all = summariesOf(sheets);
        // Latest with compare gives two reports: 13 compared with 12, and 21 alone.
        BatchRequest request { .reports = planReports(athletesAmong(all), all, { .compare = true }),
            .folder = out.path(),
            .combinedFile = out.filePath(u"report.pdf"_s) };
        MemoryIo memory(sheets);
        const BatchResult result = runBatch(request, memory.io());
        QVERIFY(result.failures.isEmpty());
        // Two reports of seven pages at least each.
        QVERIFY(pagesOf(out.filePath(u"report.pdf"_s)) >= 14);
        // Only the combined file is written; no separate report files appear beside it.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList { u"report.pdf"_s });
    }

    // The window's batch: off its thread, over a connection of its own to a real database.
    void windowBatch_reportsProgressAndEnd()
    {
        testing::TestDatabase database;
        const QList<AthleteSheet> sheets = group();
        for (const AthleteSheet &sheet : sheets)
            AthleteRepository().save(sheet);
        QTemporaryDir out;
        // The summaries are read back from the repository, so the plan uses stored data as the
        // window's plan would.
        const QList<SheetSummary> all = AthleteRepository().summaries();
        ReportBatch batch;
        QSignalSpy progressed(&batch, &ReportBatch::progressed);
        QSignalSpy finished(&batch, &ReportBatch::finished);
        QVERIFY(batch.start({ .reports = planReports(athletesAmong(all), all, { .kind = ReportKind::Card }),
            .kind = ReportKind::Card,
            .folder = out.path() }));
        QVERIFY(batch.isRunning());
        // A second start while the first batch is still running is refused.
        QVERIFY(!batch.start({}));
        // Waiting spins the event loop for up to 60 s, which lets the progress signals and the
        // final result arrive.
        QVERIFY(finished.wait(60'000));
        QVERIFY(!batch.isRunning());
        // One progress signal per card, two in all; the last one's first argument is 2.
        QCOMPARE(progressed.size(), 2);
        QCOMPARE(progressed.last().at(0).toInt(), 2);
        // The result comes back wrapped in a QVariant and is unpacked as BatchResult.
        const auto result = finished.first().first().value<BatchResult>();
        QCOMPARE(result.written.size(), 2);
        // Rossi Anna has more sheets in the database, so her file adds its date, as `report --all` names it.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files, QDir::Name),
            (QStringList { u"Bianchi_Luca_S2025_sintesi.pdf"_s, u"Rossi_Anna_S2025_2025-01-05_sintesi.pdf"_s }));
    }
};

QTEST_MAIN(TestReportBatch)
#include "tst_report_batch.moc"
