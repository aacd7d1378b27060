#include "screens/editor/report_jobs.h"

#include "models/error.h"
#include "services/background_work.h"
#include "services/pdf/pdf_output_service.h"
#include "services/pdf/report_fonts.h"

#include <QApplication>
#include <QTimer>

#include <memory>

namespace velmora {

using namespace Qt::StringLiterals;

ReportJobs::ReportJobs(Platform &platform, QObject *parent) :
    QObject(parent), m_platform(platform), m_work(new BackgroundWork(this))
{
}

ReportJobs::~ReportJobs() = default;

QString ReportJobs::key(const QString &sheetId, Operation operation)
{
    switch (operation) {
    case Operation::Save:
        return sheetId + u"|save"_s;
    case Operation::Print:
        return sheetId + u"|print"_s;
    case Operation::SaveCard:
        break;
    }
    return sheetId + u"|card"_s;
}

bool ReportJobs::isRunning(const QString &sheetId, Operation operation) const
{
    return m_running.contains(key(sheetId, operation));
}

void ReportJobs::run(Operation operation, const AthleteSheet &sheet, const std::optional<QByteArray> &logo,
    const std::optional<AthleteSheet> &earlier)
{
    // The fonts are registered here, on the user-interface thread, before any worker uses them.
    pdf::reportFaces();
    auto snapshot = std::make_shared<const AthleteSheet>(sheet);
    auto compared = earlier ? std::make_shared<const AthleteSheet>(*earlier) : nullptr;
    if (m_running[key(sheet.id(), operation)]++ == 0)
        Q_EMIT runningChanged(sheet.id(), operation, true);
    if (!m_queue.empty()) {
        Q_EMIT message(operation == Operation::Print ? u"Un PDF è già in preparazione: la stampa seguirà"_s
                                                     : u"Un PDF è già in preparazione: il salvataggio seguirà"_s);
    }
    auto job = std::make_shared<Job>(Job { sheet.id(), operation, {} });
    m_queue.push_back(job);
    if (operation != Operation::Print) {
        const ReportKind kind = operation == Operation::SaveCard ? ReportKind::Card : ReportKind::Full;
        m_work->run<QByteArray>(
            [snapshot, compared, logo, kind] {
                return PdfOutputService::buildReport(*snapshot, logo, compared.get(), kind);
            },
            [this, job, snapshot, kind](const QByteArray &bytes) {
                job->openDialog = [this, snapshot, bytes, kind] {
                    try {
                        PdfOutputService(m_platform).saveReport(*snapshot, bytes, kind);
                    } catch (const std::exception &error) {
                        report(Operation::Save, windowMessage(error));
                    }
                };
                openNextDialog();
            },
            [this, job](const QString &cause) {
                // Nothing to show: it leaves its turn to the next.
                job->done = true;
                report(Operation::Save, cause);
                openNextDialog();
            });
        return;
    }
    // The printer takes the laid-out pages, painted on it as the file would have them. Laid
    // out here: a text laid out on a worker keeps fonts of that thread, which are gone once it
    // ends; and the layout takes a few milliseconds, the print dialog waits for the coach.
    job->openDialog = [this, snapshot, compared, logo] {
        try {
            const pdf::PdfDocument pages = PdfOutputService::layOutReport(*snapshot, logo, compared.get());
            if (const std::optional<QString> printed = PdfOutputService(m_platform).printReport(*snapshot, pages))
                Q_EMIT message(u"Stampa inviata: %1"_s.arg(*printed));
        } catch (const std::exception &error) {
            report(Operation::Print, windowMessage(error));
        }
    };
    openNextDialog();
}

void ReportJobs::openNextDialog()
{
    // A dialog's own event loop hands over the other jobs' reports meanwhile: they wait.
    if (m_dialogOpen)
        return;
    while (!m_queue.empty() && m_queue.front()->done) {
        const std::shared_ptr<Job> job = m_queue.front();
        m_queue.pop_front();
        finished(job->sheetId, job->operation);
    }
    if (m_queue.empty() || !m_queue.front()->openDialog)
        return;
    // Never behind a question the window is asking: after it.
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(100, this, &ReportJobs::openNextDialog);
        return;
    }
    const std::shared_ptr<Job> job = m_queue.front();
    m_dialogOpen = true;
    job->openDialog();
    m_dialogOpen = false;
    job->done = true;
    openNextDialog();
}

void ReportJobs::report(Operation operation, const QString &cause)
{
    Q_EMIT failed((operation == Operation::Save ? u"Errore durante il salvataggio del PDF: "_s
                                                : u"Errore durante la stampa del PDF: "_s)
        + cause);
}

void ReportJobs::finished(const QString &sheetId, Operation operation)
{
    const QString jobKey = key(sheetId, operation);
    if (--m_running[jobKey] > 0)
        return;
    m_running.remove(jobKey);
    Q_EMIT runningChanged(sheetId, operation, false);
}

} // namespace velmora
