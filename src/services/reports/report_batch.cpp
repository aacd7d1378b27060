/*
 * Turns a planned list of reports into PDF files: either one combined document built report by
 * report on the calling thread, or one file per report rendered on a thread pool and written in
 * report order. runBatch picks the path by whether combinedFile is set. Both read sheets through
 * BatchIo.read via a SheetReader that reuses the last sheet read, record a failing report in the
 * result and go on, and check the cancel flag between reports. ReportBatch runs runBatch on a
 * BackgroundWork, with a reading connection opened inside the job, and passes progress, end and
 * failure back as signals on its own thread.
 */
#include "services/reports/report_batch.h"

#include "database/app_database.h"
#include "models/error.h"
#include "platform/atomic_file.h"
#include "repositories/sheet_loader.h"
#include "services/background_work.h"
#include "services/pdf/pdf_export_service.h"
#include "services/pdf/report_fonts.h"

#include <QDir>
#include <QFileInfo>
#include <QSemaphore>
#include <QSet>
#include <QThreadPool>

#include <SQLiteCpp/SQLiteCpp.h>

#include <deque>
#include <future>

namespace velmora::reports {

using namespace Qt::StringLiterals;

namespace {

// The message of a failure as the coach reads it.
QString causeOf(const std::exception &error)
{
    // Running out of memory gets a fixed message of its own; every other error is worded by
    // windowMessage.
    if (dynamic_cast<const std::bad_alloc *>(&error))
        return u"memoria insufficiente"_s;
    return windowMessage(error);
}

// `path`, or "name (2).pdf", "name (3).pdf"… when a file or an earlier report of the batch has it.
QString freePath(const QString &path, QSet<QString> &taken)
{
    // Example: "/out/Rossi.pdf" already on disk gives "/out/Rossi (2).pdf", then "(3)" and so on;
    // completeBaseName keeps inner dots, so "a.b.pdf" becomes "a.b (2).pdf".
    const QFileInfo info(path);
    const auto isFree = [&](const QString &candidate) {
        // Names the batch already chose are compared case-folded, so "ROSSI.pdf" and "rossi.pdf"
        // count as the same; names on disk are checked through QFileInfo::exists.
        return !taken.contains(candidate.toCaseFolded()) && !QFileInfo::exists(candidate);
    };
    QString candidate = path;
    for (int n = 2; !isFree(candidate); ++n)
        candidate = info.dir().filePath(u"%1 (%2).%3"_s.arg(info.completeBaseName()).arg(n).arg(info.suffix()));
    // Recorded at once, so a later report of the same batch cannot pick this name, even if writing
    // this file then fails.
    taken.insert(candidate.toCaseFolded());
    return candidate;
}

// The sheets of one report, read on the batch's thread. The last sheet read is kept: with all
// sheets compared, it is the earlier one of the next report.
class SheetReader {
public:
    explicit SheetReader(const BatchIo &io) : m_io(io) { }

    AthleteSheet read(const QString &id)
    {
        // A cache hit returns a copy of the kept sheet without calling BatchIo.read again.
        if (m_last && m_last->id() == id)
            return *m_last;
        std::optional<AthleteSheet> sheet = m_io.read(id);
        if (!sheet)
            throw Error(u"la scheda non c’è più"_s);
        // Kept as a copy before the original is moved out to the caller.
        m_last = sheet;
        return std::move(*sheet);
    }

private:
    const BatchIo &m_io;
    std::optional<AthleteSheet> m_last;
};

struct Sheets {
    AthleteSheet sheet;
    std::optional<AthleteSheet> earlier;
};

// The earlier sheet is read first, so the sheet of this report is the one kept. Example: with
// every sheet compared, oldest first, report 2 (earlier 1) leaves sheet 2 kept, and report 3
// (earlier 2) then gets sheet 2 from the cache.
Sheets readSheets(SheetReader &reader, const PlannedReport &report)
{
    std::optional<AthleteSheet> earlier;
    if (!report.earlierId.isEmpty())
        earlier = reader.read(report.earlierId);
    return { reader.read(report.sheetId), std::move(earlier) };
}

bool isCancelled(const BatchIo &io)
{
    // With no flag given, a batch is never cancelled.
    return io.cancelled && io.cancelled->load();
}

// Builds every report into one in-memory document on this thread. A report that fails is listed
// and left out, and progress counts it as done. An error while writing the file is not caught
// here, so it reaches the caller.
BatchResult runCombined(const BatchRequest &request, const BatchIo &io)
{
    BatchResult result;
    SheetReader reader(io);
    pdf::PdfDocument combined;
    const int total = int(request.reports.size());
    int done = 0;
    bool anyCard = false;
    QString author;
    for (const PlannedReport &report : request.reports) {
        // Checked before each report, so cancelling stops between reports; nothing is written.
        if (isCancelled(io)) {
            result.cancelled = true;
            return result;
        }
        try {
            const Sheets sheets = readSheets(reader, report);
            pdf::PdfDocument document = PdfExportService().buildDocument(
                sheets.sheet, request.logo, sheets.earlier ? &*sheets.earlier : nullptr, request.kind);
            // The author of the combined file is the first non-empty author among the built
            // documents.
            if (author.isEmpty())
                author = document.info().author;
            // A built document with a title is taken as a card, as the comment further down says.
            anyCard = anyCard || !document.info().title.isEmpty();
            combined.append(std::move(document));
        } catch (const std::exception &error) {
            result.failures.append({ report.sheetId, report.athlete, report.date, causeOf(error) });
        }
        if (io.progress)
            io.progress(++done, total, report);
    }
    // A cancel raised during the last report still leaves the file unwritten.
    if (isCancelled(io)) {
        result.cancelled = true;
        return result;
    }
    // When every report failed there are no pages, and no file is written.
    if (combined.pageCount() == 0)
        return result;
    // The cards together keep what one card says of itself; reports carry nothing, as one does.
    if (anyCard)
        combined.setInfo({ .title = u"Schede di sintesi"_s, .author = author, .creator = u"Velmora"_s });
    QSet<QString> taken;
    const QString path
        = request.overwrite == Overwrite::KeepBoth ? freePath(request.combinedFile, taken) : request.combinedFile;
    io.write(path, combined.toPdf());
    result.written.append(path);
    return result;
}

// Pipelines the reports. This thread reads each report's sheets and starts a render job. `pending`
// keeps the jobs' futures in report order, and writeReady writes from its front only, so files and
// progress follow the order of the reports even when later ones finish first.
BatchResult runEach(const BatchRequest &request, const BatchIo &io)
{
    BatchResult result;
    SheetReader reader(io);
    const QDir folder(request.folder);
    const int total = int(request.reports.size());
    int done = 0;
    QSet<QString> taken;

    struct Pending {
        const PlannedReport *report;
        std::future<QByteArray> bytes;
    };
    std::deque<Pending> pending;
    // Writes the reports that are ready, in order; waits for each when `all`.
    const auto writeReady = [&](bool all) {
        while (!pending.empty()) {
            Pending &next = pending.front();
            // A zero wait only polls: an unfinished report at the front stops the writing, and the
            // later reports wait behind it.
            if (!all && next.bytes.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
                return;
            const PlannedReport &report = *next.report;
            try {
                // get() rethrows what the job or the sheet read stored, so that failure is listed
                // in the report's turn.
                QByteArray bytes = next.bytes.get();
                // Once cancelled, what was still being made is dropped: only whole files are left.
                if (!isCancelled(io)) {
                    const QString target = folder.filePath(report.fileName);
                    const QString path = request.overwrite == Overwrite::KeepBoth ? freePath(target, taken) : target;
                    io.write(path, bytes);
                    result.written.append(path);
                }
            } catch (const std::exception &error) {
                result.failures.append({ report.sheetId, report.athlete, report.date, causeOf(error) });
            }
            pending.pop_front();
            // Progress is no longer reported once the batch is cancelled.
            if (io.progress && !isCancelled(io))
                io.progress(++done, total, report);
        }
    };

    const int threads = std::max(1, io.threads);
    // Declared before the pool, so that it outlives the pool's last job, which releases it.
    QSemaphore room(2 * threads);
    QThreadPool pool;
    pool.setMaxThreadCount(threads);
    for (const PlannedReport &report : request.reports) {
        if (isCancelled(io))
            break;
        // The promise is shared by this thread and the job. Its future joins `pending` before the
        // sheets are read, so a read failure also keeps its place in the order.
        auto promise = std::make_shared<std::promise<QByteArray>>();
        pending.push_back({ &report, promise->get_future() });
        try {
            auto sheets = std::make_shared<Sheets>(readSheets(reader, report));
            // A bounded number wait their turn: memory stays bounded by the pool, not the batch.
            while (!room.tryAcquire(1, 50))
                writeReady(false);
            // `room` and `request` are taken by reference; waitForDone below keeps both alive
            // until every job has ended. The sheets travel in a shared_ptr that the job owns.
            pool.start([&room, &request, sheets, promise] {
                try {
                    promise->set_value(PdfExportService().build(
                        sheets->sheet, request.logo, sheets->earlier ? &*sheets->earlier : nullptr, request.kind));
                } catch (...) {
                    promise->set_exception(std::current_exception());
                }
                // The slot is freed after the promise is set, whether the build succeeded or
                // threw.
                room.release();
            });
        } catch (...) {
            // A failed sheet read never reaches the pool and takes no slot; it becomes the
            // report's failure when writeReady reaches it.
            promise->set_exception(std::current_exception());
        }
        writeReady(false);
    }
    // After every job has ended, writeReady(true) drains every remaining future. After a cancel
    // they are dropped unwritten.
    pool.waitForDone();
    writeReady(true);
    result.cancelled = isCancelled(io);
    return result;
}

} // namespace

// The connection is owned by the returned function through a shared_ptr, so it stays open as long
// as any copy of the function exists.
std::function<std::optional<AthleteSheet>(const QString &id)> sheetReader(const QString &databasePath)
{
    std::shared_ptr<SQLite::Database> db = AppDatabase::openReadingConnection(databasePath);
    return [db](const QString &id) {
        return loadSheet(*db, id);
    };
}

// Checks the plain names only: the " (2)" names that KeepBoth would choose are not considered.
QStringList existingFiles(const BatchRequest &request)
{
    if (!request.combinedFile.isEmpty())
        return QFileInfo::exists(request.combinedFile) ? QStringList { request.combinedFile } : QStringList {};
    QStringList existing;
    const QDir folder(request.folder);
    for (const PlannedReport &report : request.reports) {
        const QString path = folder.filePath(report.fileName);
        if (QFileInfo::exists(path))
            existing.append(path);
    }
    return existing;
}

BatchResult runBatch(const BatchRequest &request, const BatchIo &io)
{
    // Registered on this thread before any worker lays a text out.
    pdf::reportFaces();
    return request.combinedFile.isEmpty() ? runEach(request, io) : runCombined(request, io);
}

ReportBatch::ReportBatch(QObject *parent) : QObject(parent), m_work(new BackgroundWork(this, 1)) { }

// Raising the flag first lets the batch stop after the reports under way, so deleting m_work waits
// less.
ReportBatch::~ReportBatch()
{
    if (m_cancelled)
        m_cancelled->store(true);
    // Waits for the batch under way; what it still posts to this object is dropped with it.
    delete m_work;
}

// A database path that cannot be found still returns true: failed() has been emitted already and
// m_running stays false.
bool ReportBatch::start(BatchRequest request)
{
    if (m_running)
        return false;
    QString path;
    try {
        path = AppDatabase::instance().path();
    } catch (const std::exception &error) {
        Q_EMIT failed(windowMessage(error));
        return true;
    }
    // The fonts are registered on this thread before the batch's threads use them.
    pdf::reportFaces();
    m_running = true;
    // Each batch gets a new flag. The job holds its own shared_ptr to it, so a later start cannot
    // reach a batch that is still ending.
    m_cancelled = std::make_shared<std::atomic<bool>>(false);
    // One fewer than the ideal count, never below one. Example: 8 gives 7 render threads, 1 gives
    // 1.
    const int threads = std::max(1, QThread::idealThreadCount() - 1);
    m_work->run<BatchResult>(
        [this, path, request = std::move(request), cancelled = m_cancelled, threads] {
            // sheetReader is called inside the job, so the reading connection is opened on the
            // batch's thread.
            BatchIo io {
                .read = sheetReader(path),
                .write = [](const QString &file, const QByteArray &bytes) { writeFileAtomically(file, bytes); },
                .progress =
                    [this](int done, int total, const PlannedReport &report) {
                        // Posted as a queued call, so progressed() is emitted on this object's
                        // thread. The athlete's name is copied because `report` may be gone by the
                        // time the call runs.
                        QMetaObject::invokeMethod(
                            this,
                            [this, done, total, athlete = report.athlete] { Q_EMIT progressed(done, total, athlete); },
                            Qt::QueuedConnection);
                    },
                .cancelled = cancelled.get(),
                .threads = threads,
            };
            return runBatch(request, io);
        },
        [this](const BatchResult &result) {
            // Cleared on success and on failure alike, so start() accepts a new batch after
            // either.
            m_running = false;
            Q_EMIT finished(result);
        },
        [this](const QString &message) {
            m_running = false;
            Q_EMIT failed(message);
        });
    return true;
}

void ReportBatch::cancel()
{
    // Before the first start there is no flag, and this does nothing. After a batch has ended it
    // only sets that batch's flag.
    if (m_cancelled)
        m_cancelled->store(true);
}

void ReportBatch::wait()
{
    m_work->waitForAll();
}

} // namespace velmora::reports
