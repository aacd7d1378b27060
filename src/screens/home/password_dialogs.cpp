/*
 * Builds the two modal password questions for backups on the shared Dialog and TextField widgets:
 * one for a new password before an export, one for the password of a protected file before it is
 * opened. Each function runs the dialog with exec() and reads its answer only after it returns.
 * The lambdas that capture locals by reference are connected with the stack dialog as context, so
 * they cannot outlive those locals. takePassword moves the typed text into a BackupPassword, and
 * the fields are emptied again on every exit, accepted or cancelled.
 */
#include "screens/home/password_dialogs.h"

#include "platform/machine_settings.h"
#include "widgets/dialogs.h"
#include "widgets/text_fields.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::passwordDialogs {

using namespace Qt::StringLiterals;

namespace {

// Machine setting holding the last export choice, true when the coach last saved with a password;
// askForNewPassword reads it as its default and writes it back only when accepted.
const QString protectKey = u"backups/protectExports"_s;

// A field that hides what is typed; `label` is both the visible label and the accessible name,
// `name` the object name.
TextField *passwordField(const QString &label, const QString &name)
{
    auto *field = new TextField(label);
    field->setObjectName(name);
    field->lineEdit()->setEchoMode(QLineEdit::Password);
    field->lineEdit()->setAccessibleName(label);
    // Nothing typed here is offered back by the system's word lists or undo history.
    field->lineEdit()->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    return field;
}

// Switches every field in `fields` between plain and hidden echo. The list is copied into a vector
// because an initializer_list's backing array ends with the call, while the lambda runs later on
// each toggle.
QCheckBox *showToggle(std::initializer_list<TextField *> fields)
{
    auto *show = new QCheckBox(u"Mostra"_s);
    show->setObjectName(u"password-show"_s);
    QObject::connect(show, &QCheckBox::toggled, show, [fields = std::vector<TextField *>(fields)](bool visible) {
        for (TextField *field : fields)
            field->lineEdit()->setEchoMode(visible ? QLineEdit::Normal : QLineEdit::Password);
    });
    return show;
}

// The password in the field, which is emptied.
backup::BackupPassword takePassword(TextField &field)
{
    // Read before the field is cleared, so the password leaves the widget as it is taken.
    backup::BackupPassword password(field.lineEdit()->text());
    field.lineEdit()->clear();
    return password;
}

// A word-wrapped label for hints and errors; callers set its text and show it only when there is
// any.
QLabel *note(const QString &name)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

} // namespace

std::optional<ExportProtection> askForNewPassword(QWidget *parent)
{
    // Defaults to true, so on a machine where no export was ever confirmed the password field gets
    // the focus.
    const bool protect = machineSettings().value(protectKey, true).toBool();
    Dialog dialog(u"Proteggi il backup"_s, parent);
    dialog.setObjectName(u"export-password-dialog"_s);
    dialog.setContentWidth(420);
    auto *intro = new QLabel(u"Con una password il file si apre solo con quella: i dati degli atleti restano "
                             u"riservati anche se il file viene inviato o lasciato su un disco condiviso. Velmora "
                             u"non la conserva: se la dimentichi il file non si può più aprire."_s);
    intro->setWordWrap(true);
    dialog.body().addWidget(intro);
    TextField *password = passwordField(u"Password"_s, u"export-password"_s);
    TextField *confirmation = passwordField(u"Conferma la password"_s, u"export-password-confirmation"_s);
    dialog.body().addWidget(password);
    dialog.body().addWidget(confirmation);
    QCheckBox *show = showToggle({ password, confirmation });
    dialog.body().addWidget(show);
    QLabel *hint = note(u"export-password-hint"_s);
    dialog.body().addWidget(hint);

    dialog.addCancelButton(u"Annulla"_s);
    QPushButton *plain = dialog.addTextButton(u"Salva senza password"_s);
    plain->setObjectName(u"export-without-password"_s);
    QPushButton *accept = dialog.addMainButton(u"Salva con password"_s);
    // Set by whichever accepting button was clicked; "Annulla" rejects the dialog, so the value is
    // then ignored.
    bool withPassword = false;
    QObject::connect(plain, &QPushButton::clicked, &dialog, [&] {
        withPassword = false;
        dialog.accept();
    });
    QObject::connect(accept, &QPushButton::clicked, &dialog, [&] {
        withPassword = true;
        dialog.accept();
    });
    // Enables "Salva con password" only when the password is non-empty and the confirmation equals
    // it. The mismatch hint wins once the confirmation has text; otherwise a password shorter than
    // goodPasswordLength gets the length advice, e.g. 8 characters against 12, and a matching one
    // of 12 or more clears the hint. The label hides whenever it has no text.
    const auto update = [&] {
        const QString typed = password->lineEdit()->text();
        const QString again = confirmation->lineEdit()->text();
        accept->setEnabled(!typed.isEmpty() && typed == again);
        if (!again.isEmpty() && typed != again)
            hint->setText(u"Le due password non coincidono"_s);
        else if (!typed.isEmpty() && typed.size() < goodPasswordLength)
            hint->setText(u"Password corta: una di almeno %1 caratteri protegge meglio"_s.arg(goodPasswordLength));
        else
            hint->clear();
        hint->setVisible(!hint->text().isEmpty());
    };
    for (TextField *field : { password, confirmation })
        QObject::connect(field->lineEdit(), &QLineEdit::textChanged, &dialog, update);
    // Return in the first field moves to the confirmation; Return there clicks "Salva con
    // password" only when update() has enabled it, so a mismatch never submits.
    QObject::connect(password, &TextField::submitted, confirmation->lineEdit(),
        [confirmation] { confirmation->lineEdit()->setFocus(Qt::TabFocusReason); });
    QObject::connect(confirmation, &TextField::submitted, accept, [accept] {
        if (accept->isEnabled())
            accept->click();
    });
    // Run once before showing, so the accept button starts disabled while both fields are empty.
    update();
    // Without protection remembered, "Salva senza password" is the default button, so Return alone
    // saves unprotected.
    if (protect) {
        password->lineEdit()->setFocus(Qt::OtherFocusReason);
    } else {
        plain->setDefault(true);
        plain->setFocus(Qt::OtherFocusReason);
    }
    const bool accepted = dialog.exec() == QDialog::Accepted;
    std::optional<ExportProtection> result;
    if (accepted) {
        // Remembered only on accept, so cancelling keeps the previous default.
        machineSettings().setValue(protectKey, withPassword);
        // An engaged ExportProtection without a password means save unprotected; an empty optional
        // means cancelled.
        result.emplace();
        if (withPassword)
            result->password = takePassword(*password);
    }
    // Emptied on every path, so no typed text is left in the widgets once the answer is read.
    password->lineEdit()->clear();
    confirmation->lineEdit()->clear();
    return result;
}

std::optional<backup::BackupPassword> askForPassword(QWidget *parent, const QString &fileName, const QString &failure)
{
    Dialog dialog(u"Password del backup"_s, parent);
    dialog.setObjectName(u"backup-password-dialog"_s);
    dialog.setContentWidth(380);
    auto *intro = new QLabel(u"Il backup «%1» è protetto da una password."_s.arg(fileName));
    intro->setWordWrap(true);
    dialog.body().addWidget(intro);
    TextField *password = passwordField(u"Password del backup"_s, u"backup-password"_s);
    dialog.body().addWidget(password);
    dialog.body().addWidget(showToggle({ password }));
    QLabel *error = note(u"backup-password-error"_s);
    // Shown under the field when the question is asked again after a wrong password; hidden on the
    // first ask, when `failure` is empty.
    error->setText(failure);
    error->setVisible(!failure.isEmpty());
    dialog.body().addWidget(error);
    dialog.addCancelButton(u"Annulla"_s);
    QPushButton *accept = dialog.addMainButton(u"Apri"_s);
    QObject::connect(accept, &QPushButton::clicked, &dialog, &QDialog::accept);
    // Return opens only when the field is non-empty, the same rule update() applies to the button.
    QObject::connect(password, &TextField::submitted, accept, [accept] {
        if (accept->isEnabled())
            accept->click();
    });
    const auto update = [&] {
        accept->setEnabled(!password->lineEdit()->text().isEmpty());
    };
    QObject::connect(password->lineEdit(), &QLineEdit::textChanged, &dialog, update);
    update();
    password->lineEdit()->setFocus(Qt::OtherFocusReason);
    std::optional<backup::BackupPassword> result;
    // Only an accepted dialog yields a password; the field is cleared in both cases.
    if (dialog.exec() == QDialog::Accepted)
        result = takePassword(*password);
    password->lineEdit()->clear();
    return result;
}

} // namespace velmora::passwordDialogs
