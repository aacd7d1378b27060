#pragma once

#include "models/technician.h"
#include "widgets/dialogs.h"

class QLabel;

#include <functional>

namespace velmora {

class TextField;

// Asks the technician's surname and name. At first start it cannot be dismissed: no cancel
// button, and Escape does nothing. Quitting still works: its close button, Alt+F4 and the quit
// keys ask for the application to end (quitRequested()), which they would otherwise not reach
// while it is open; it is shown without blocking the window, whose own close button and menu
// must still quit. Given the current technician, it is the later correction instead: filled
// in, with "Annulla", and Escape or its close button cancel.
// "Salva" checks both fields, then hands the trimmed names to `save`; when that fails, its
// message shows in the dialog and the technician may try again.
class VELMORA_EXPORT TechnicianDialog final : public Dialog {
    Q_OBJECT
public:
    // Stores the technician; returns an empty text on success, else the failure's text.
    using Save = std::function<QString(const Technician &)>;

    TechnicianDialog(Save save, QWidget *parent = nullptr);
    TechnicianDialog(Save save, const Technician &current, QWidget *parent = nullptr);
    const Technician &technician() const { return m_technician; }

Q_SIGNALS:
    void quitRequested();

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    TechnicianDialog(Save save, const Technician *current, QWidget *parent);
    void submit();

    Save m_save;
    TextField *m_lastName;
    TextField *m_firstName;
    QLabel *m_failure;
    Technician m_technician;
    bool m_firstStart;
};

} // namespace velmora
