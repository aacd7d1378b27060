#include "screens/editor/report_jobs.h"

#include "models/error.h"
#include "services/background_work.h"
#include "services/pdf/pdf_output_service.h"
#include "services/pdf/report_fonts.h"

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
    return sheetId + (operation == Operation::Save ? u"|save"_s : u"|print"_s);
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
    if (operation == Operation::Save) {
        m_work->run<QByteArray>(
            [snapshot, compared, logo] { return PdfOutputService::buildReport(*snapshot, logo, compared.get()); },
            [this, snapshot](const QByteArray &bytes) {
                try {
                    PdfOutputService(m_platform).saveReport(*snapshot, bytes);
                } catch (const std::exception &error) {
                    report(Operation::Save, errorMessage(error));
                }
                finished(snapshot->id(), Operation::Save);
            },
            [this, snapshot](const QString &cause) {
                report(Operation::Save, cause);
                finished(snapshot->id(), Operation::Save);
            });
        return;
    }
    // The printer takes the laid-out pages, painted on it as the file would have them. Laid
    // out here: a text laid out on a worker keeps fonts of that thread, which are gone once it
    // ends; and the layout takes a few milliseconds, the print dialog waits for the coach.
    try {
        const pdf::PdfDocument pages = PdfOutputService::layOutReport(*snapshot, logo, compared.get());
        if (const std::optional<QString> printed = PdfOutputService(m_platform).printReport(*snapshot, pages))
            Q_EMIT message(u"Stampa inviata: %1"_s.arg(*printed));
    } catch (const std::exception &error) {
        report(Operation::Print, errorMessage(error));
    }
    finished(snapshot->id(), Operation::Print);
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
