#pragma once

#include "models/athlete_sheet.h"
#include "services/reports/report_plan.h"
#include "velmora_export.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace velmora {
class BackgroundWork;
}

namespace velmora::reports {

// What happens to a file of the batch that exists already: replaced, or kept with the new one
// beside it under a name of its own ("Rossi_Mario_S2025 (2).pdf").
enum class Overwrite { Replace, KeepBoth };

struct BatchRequest {
    QList<PlannedReport> reports;
    ReportKind kind = ReportKind::Full;
    // One file per report, in this folder...
    QString folder;
    // ...or, when set, one PDF holding them all, in this file.
    QString combinedFile;
    std::optional<QByteArray> logo;
    Overwrite overwrite = Overwrite::Replace;
};

struct BatchFailure {
    QString sheetId;
    QString athlete;
    QString date;
    QString cause;
};

struct BatchResult {
    // The files written, in the order of the reports.
    QStringList written;
    QList<BatchFailure> failures;
    // Annulla stopped it: the reports not written by then were left out.
    bool cancelled = false;
};

// How a batch reads and writes, so that the window (a connection of its own, off its thread)
// and the command line (the shared one) run the same batch.
struct BatchIo {
    // A sheet whole; nothing when it is gone. Called on the thread that runs the batch.
    std::function<std::optional<AthleteSheet>(const QString &id)> read;
    // Puts a whole file in place (never a part of one). On the thread that runs the batch.
    std::function<void(const QString &path, const QByteArray &bytes)> write;
    // After each report, written or failed: how many are done.
    std::function<void(int done, int total, const PlannedReport &report)> progress = {};
    // Raised to stop after the reports under way; nothing more is written.
    const std::atomic<bool> *cancelled = nullptr;
    // Reports rendered at once; a combined file is always made on the batch's own thread.
    int threads = 1;
};

// Reads whole sheets of the database at `databasePath` over a connection of its own that does
// not map the file: a batch of a thousand sheets keeps the memory of the few it is making, not
// every page it read. Throws DatabaseError when the database cannot be opened.
VELMORA_EXPORT std::function<std::optional<AthleteSheet>(const QString &id)> sheetReader(const QString &databasePath);

// The files of `request` that exist already.
VELMORA_EXPORT QStringList existingFiles(const BatchRequest &request);

// Makes the reports of `request`, each file written whole as soon as it is ready; a report
// that fails is named in the result and the others go on. Throws only when a combined file
// cannot be written (then nothing was).
VELMORA_EXPORT BatchResult runBatch(const BatchRequest &request, const BatchIo &io);

// The window's batch: runs a request off the user-interface thread, over a database
// connection of its own, and tells its progress and its end on this object's thread. One
// batch at a time.
class VELMORA_EXPORT ReportBatch final : public QObject {
    Q_OBJECT
public:
    // Reads the database the window has open.
    explicit ReportBatch(QObject *parent = nullptr);
    ~ReportBatch() override;

    bool isRunning() const { return m_running; }
    // Starts `request`; false when a batch is running already. When the database cannot be
    // found, failed() says so before this returns.
    bool start(BatchRequest request);
    // Stops after the reports under way; finished() follows, with `cancelled` set.
    void cancel();
    // Blocks until the batch under way has ended (the application is quitting).
    void wait();

Q_SIGNALS:
    void progressed(int done, int total, const QString &athlete);
    void finished(const velmora::reports::BatchResult &result);
    // The batch could not run at all (the database could not be opened): why.
    void failed(const QString &message);

private:
    BackgroundWork *m_work;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    bool m_running = false;
};

} // namespace velmora::reports
