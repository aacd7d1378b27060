/*
 * Runs the PDF save and print: run copies the sheet into a shared snapshot, builds the report
 * bytes on a BackgroundWork worker, then saves or prints them in the completion callback. A
 * counter per operation drives runningChanged only on the transitions between idle and running.
 * Failures go through report, which emits failed, or, once outliveEditor has been called, shows
 * them in the window's TransientMessage; finished deletes an orphaned object once no run is left.
 */
#include "screens/editor/pdf_actions.h"

#include "models/error.h"
#include "services/background_work.h"
#include "services/pdf/pdf_output_service.h"
#include "services/pdf/report_fonts.h"
#include "widgets/transient_message.h"

#include <QWidget>

#include <memory>

namespace velmora {

using namespace Qt::StringLiterals;

PdfActions::PdfActions(Platform &platform, std::optional<QByteArray> logo, QObject *parent) :
    QObject(parent), m_platform(platform), m_logo(std::move(logo)), m_work(new BackgroundWork(this))
{
}

PdfActions::~PdfActions() = default;

void PdfActions::run(Operation operation, const AthleteSheet &sheet)
{
    // The fonts are registered here, on the user-interface thread, before any worker uses them.
    pdf::reportFaces();
    // A copy taken now, so edits after the click do not reach the report; both callbacks share it.
    auto snapshot = std::make_shared<const AthleteSheet>(sheet);
    // The signal fires only for the first of overlapping runs of the same operation.
    if (m_running[index(operation)]++ == 0)
        Q_EMIT runningChanged(operation, true);
    m_work->run<QByteArray>([snapshot, logo = m_logo] { return PdfOutputService::buildReport(*snapshot, logo); },
        [this, operation, snapshot](QByteArray bytes) {
            const PdfOutputService service(m_platform);
            try {
                if (operation == Operation::Save)
                    service.saveReport(*snapshot, bytes);
                else
                    service.printReport(*snapshot, bytes);
            } catch (const std::exception &error) {
                // A save or print error becomes a message, and finished still runs so the counter
                // drops.
                report(operation, errorMessage(error));
            }
            finished(operation);
        },
        [this, operation](const QString &cause) {
            report(operation, cause);
            finished(operation);
        });
}

void PdfActions::report(Operation operation, const QString &cause)
{
    const QString text = (operation == Operation::Save ? u"Errore durante il salvataggio del PDF: "_s
                                                       : u"Errore durante la stampa del PDF: "_s)
        + cause;
    // m_window is a QPointer: if that window has gone, the message is dropped.
    if (!m_orphan) {
        Q_EMIT failed(text);
    } else if (m_window) {
        if (auto *messages = m_window->findChild<TransientMessage *>())
            messages->showMessage(text);
    }
}

void PdfActions::finished(Operation operation)
{
    if (--m_running[index(operation)] == 0)
        Q_EMIT runningChanged(operation, false);
    // An orphan is deleted only when its last run, of either operation, has finished.
    if (m_orphan && !isBusy())
        deleteLater();
}

void PdfActions::outliveEditor(QWidget *window)
{
    m_orphan = true;
    m_window = window;
    // Reparented to the window so that closing the editor does not destroy it while runs are
    // pending.
    setParent(window);
    if (!isBusy())
        deleteLater();
}

} // namespace velmora
