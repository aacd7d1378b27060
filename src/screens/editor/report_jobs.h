#pragma once

#include "models/athlete_sheet.h"
#include "velmora_export.h"

#include <QHash>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class BackgroundWork;
class Platform;

// "Salva PDF" and "Stampa" of every editor: the report of a sheet as it is at the click is
// built on a worker thread and handed to the save dialog on this thread; printed, it is laid
// out here and painted straight onto the printer the print dialog gives. The home
// screen owns the jobs, so that a report whose editor has closed still reaches its dialog and
// a failure still reaches the window's messages; editors start jobs and follow them. A
// failure, an empty report included, becomes one message: "Errore durante il salvataggio del
// PDF: …" or "Errore durante la stampa del PDF: …". Cancelling a dialog is no failure.
//
// One dialog at a time, in the order of the clicks: a job whose report is ready waits for the
// dialog of the one before it to close (a second click says "Un PDF è già in preparazione"),
// and for any other question the window is asking, so that no dialog opens behind another.
class VELMORA_EXPORT ReportJobs final : public QObject {
    Q_OBJECT
public:
    // Save and Print the full report; SaveCard saves the one-page card ("Scheda di sintesi").
    enum class Operation { Save, Print, SaveCard };

    explicit ReportJobs(Platform &platform, QObject *parent = nullptr);
    ~ReportJobs() override;

    // With an `earlier` sheet, the report compares the sheet with it.
    void run(Operation operation, const AthleteSheet &sheet, const std::optional<QByteArray> &logo,
        const std::optional<AthleteSheet> &earlier = std::nullopt);
    bool isRunning(const QString &sheetId, Operation operation) const;
    // Whether any report is being made.
    bool isBusy() const { return !m_running.isEmpty(); }

Q_SIGNALS:
    void runningChanged(const QString &sheetId, velmora::ReportJobs::Operation operation, bool running);
    void failed(const QString &message);
    // A print went to the printer.
    void message(const QString &text);

private:
    struct Job {
        QString sheetId;
        Operation operation;
        // Opens the job's dialog; unset until its report is ready.
        std::function<void()> openDialog;
        bool done = false;
    };

    static QString key(const QString &sheetId, Operation operation);
    void finished(const QString &sheetId, Operation operation);
    void report(Operation operation, const QString &cause);
    // Opens the next dialog whose turn it is, when none is open.
    void openNextDialog();

    Platform &m_platform;
    BackgroundWork *m_work;
    // Jobs under way by sheet and operation.
    QHash<QString, int> m_running;
    // In the order of the clicks.
    std::deque<std::shared_ptr<Job>> m_queue;
    bool m_dialogOpen = false;
};

} // namespace velmora
