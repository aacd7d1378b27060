#pragma once

#include "models/athlete_sheet.h"
#include "velmora_export.h"

#include <QObject>
#include <QPointer>

#include <optional>

namespace velmora {

class BackgroundWork;
class Platform;

// "Salva PDF" and "Stampa": the report of the sheet as it is at the click is built on a
// worker thread, then handed to the save or print dialog on this thread. A failure, an
// empty report included, becomes one message: "Errore durante il salvataggio del PDF: …"
// or "Errore durante la stampa del PDF: …". Cancelling a dialog is no failure.
class VELMORA_EXPORT PdfActions final : public QObject {
    Q_OBJECT
public:
    enum class Operation { Save, Print };

    PdfActions(Platform &platform, std::optional<QByteArray> logo, QObject *parent = nullptr);
    ~PdfActions() override;

    void run(Operation operation, const AthleteSheet &sheet);
    bool isRunning(Operation operation) const { return m_running[index(operation)] > 0; }
    bool isBusy() const { return m_running[0] + m_running[1] > 0; }

    // The editor that started the runs is closing: they go on, and a failure is shown by
    // the transient message of `window` (the home screen's), then this object goes.
    void outliveEditor(QWidget *window);

Q_SIGNALS:
    void runningChanged(velmora::PdfActions::Operation operation, bool running);
    void failed(const QString &message);

private:
    static int index(Operation operation) { return operation == Operation::Save ? 0 : 1; }
    void finished(Operation operation);
    void report(Operation operation, const QString &cause);

    Platform &m_platform;
    std::optional<QByteArray> m_logo;
    BackgroundWork *m_work;
    int m_running[2] = { 0, 0 };
    bool m_orphan = false;
    QPointer<QWidget> m_window;
};

} // namespace velmora
