/*
 * Asks the technician's surname and name in one of two modes, chosen by whether a current
 * technician is given: first start, empty and impossible to dismiss, or a later correction, filled
 * in and cancellable. Both public constructors forward to the private one, where a null pointer
 * means first start. submit checks the fields, calls the save callback and accepts only once it
 * returns an empty text, while reject and closeEvent keep the first-start dialog open.
 */
#include "screens/home/technician_dialog.h"

#include "widgets/color_scheme.h"
#include "widgets/shortcuts.h"
#include "widgets/text_fields.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

// The same error text for either empty field.
const QString required = u"Campo obbligatorio"_s;

} // namespace

TechnicianDialog::TechnicianDialog(Save save, QWidget *parent) : TechnicianDialog(std::move(save), nullptr, parent) { }

TechnicianDialog::TechnicianDialog(Save save, const Technician &current, QWidget *parent) :
    TechnicianDialog(std::move(save), &current, parent)
{
}

// m_firstStart is fixed here from the pointer being null; reject and closeEvent both read it.
TechnicianDialog::TechnicianDialog(Save save, const Technician *current, QWidget *parent) :
    Dialog(u"Dati del tecnico"_s, parent),
    m_save(std::move(save)),
    m_lastName(new TextField(u"Cognome"_s)),
    m_firstName(new TextField(u"Nome"_s)),
    m_failure(new QLabel),
    m_firstStart(current == nullptr)
{
    setObjectName(u"technician-dialog"_s);
    m_lastName->setObjectName(u"technician-last-name"_s);
    m_firstName->setObjectName(u"technician-first-name"_s);
    auto *intro = new QLabel(m_firstStart
            ? u"Il nome del tecnico compare come autore su ogni scheda che crei."_s
            : u"Il nuovo nome compare come autore sulle schede che crei da ora in poi; quelle già scritte restano com’erano."_s);
    intro->setWordWrap(true);
    body().addWidget(intro);
    body().addWidget(m_lastName);
    // Makes the gap between the two fields exactly 12 px whatever the body's spacing: a spacing of
    // 16 adds −4.
    body().addSpacing(12 - body().spacing());
    body().addWidget(m_firstName);
    m_failure->setObjectName(u"technician-failure"_s);
    m_failure->setWordWrap(true);
    m_failure->hide();
    body().addWidget(m_failure);
    if (m_firstStart) {
        setModal(false);
        for (const QKeySequence &keys : shortcuts::quit())
            connect(new QShortcut(keys, this), &QShortcut::activated, this, &TechnicianDialog::quitRequested);
    } else {
        m_lastName->setText(current->lastName);
        m_firstName->setText(current->firstName);
        addCancelButton(u"Annulla"_s)->setObjectName(u"technician-cancel"_s);
    }
    QPushButton *save_ = addMainButton(u"Salva"_s);
    save_->setObjectName(u"technician-save"_s);
    connect(save_, &QPushButton::clicked, this, &TechnicianDialog::submit);
    // Enter in the name field saves; Enter in the surname field only moves on to the name.
    connect(m_firstName, &TextField::submitted, this, &TechnicianDialog::submit);
    connect(m_lastName, &TextField::submitted, m_firstName, qOverload<>(&QWidget::setFocus));
    setContentWidth(400);
    m_lastName->setFocus();
}

void TechnicianDialog::submit()
{
    // Checked on saving only, not while typing.
    m_lastName->setErrorText(m_lastName->text().trimmed().isEmpty() ? required : QString());
    m_firstName->setErrorText(m_firstName->text().trimmed().isEmpty() ? required : QString());
    // Focus goes to the first field in error, whose description says what is wrong.
    if (!m_lastName->errorText().isEmpty()) {
        m_lastName->setFocus();
        return;
    }
    if (!m_firstName->errorText().isEmpty()) {
        m_firstName->setFocus();
        return;
    }
    // m_technician is set only after save succeeds, so after a failure technician() still gives
    // what it held before.
    const Technician technician { m_firstName->text().trimmed(), m_lastName->text().trimmed() };
    const QString failure = m_save(technician);
    if (!failure.isEmpty()) {
        // The error colour is taken from the current scheme each time the failure is shown.
        QPalette palette = m_failure->palette();
        palette.setColor(QPalette::WindowText, ColorScheme::current().error);
        m_failure->setPalette(palette);
        m_failure->setText(u"Operazione non riuscita: %1. Riprova."_s.arg(failure));
        m_failure->show();
        return;
    }
    m_technician = technician;
    accept();
}

void TechnicianDialog::reject()
{
    // At first start Escape and the like leave the dialog open: a name is needed before
    // anything else.
    if (!m_firstStart)
        Dialog::reject();
}

void TechnicianDialog::closeEvent(QCloseEvent *event)
{
    if (!m_firstStart) {
        Dialog::closeEvent(event);
        return;
    }
    // An accepted dialog is let close as usual.
    if (result() == QDialog::Accepted)
        return;
    // Ignoring the event keeps the dialog open.
    event->ignore();
    // The window manager's close (its button, Alt+F4) means the application, not the question.
    if (event->spontaneous())
        Q_EMIT quitRequested();
}

} // namespace velmora
