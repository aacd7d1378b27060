/*
 * Builds the home screen's two branding dialogs and turns a chosen logo file into the bytes to
 * store. editOrganization and chooseLogoAction are modal: they only return what the user chose,
 * and the caller applies it. prepareLogo passes the file through images::keep with the size limits
 * from the header. It then turns the outcome into bytes to store, a message, or both.
 * isOversizedLogo checks stored bytes against the same two limits.
 */
#include "screens/home/branding_actions.h"

#include "images/image_reader.h"
#include "widgets/dialogs.h"
#include "widgets/text_fields.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::brandingActions {

using namespace Qt::StringLiterals;

// Returns nullopt only when the dialog ends without being accepted. Both the save button and
// submitting the field accept it, so either path returns the trimmed text, which may be empty.
std::optional<QString> editOrganization(QWidget *parent, const BrandingSettings &current)
{
    Dialog dialog(u"Organizzazione"_s, parent);
    dialog.setObjectName(u"organization-dialog"_s);
    auto *name = new TextField(u"Nome organizzazione"_s);
    name->setObjectName(u"organization-name"_s);
    name->setText(current.organization());
    name->setMinimumWidth(360);
    dialog.body().addWidget(name);
    dialog.addCancelButton(u"Annulla"_s);
    QPushButton *save = dialog.addMainButton(u"Salva"_s);
    QObject::connect(save, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(name, &TextField::submitted, &dialog, &QDialog::accept);
    name->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return name->text().trimmed();
}

LogoAction chooseLogoAction(QWidget *parent, const BrandingSettings &current)
{
    Dialog dialog(u"Logo"_s, parent);
    dialog.setObjectName(u"logo-dialog"_s);
    auto *preview = new QLabel;
    preview->setObjectName(u"logo-preview"_s);
    preview->setAlignment(Qt::AlignCenter);
    preview->setMinimumSize(240, 120);
    const int side = 200;
    // Without stored bytes the image stays null. Otherwise the bytes are read with side * 2, 400,
    // as the size argument to images::read.
    const QImage logo = current.logoBytes() ? images::read(*current.logoBytes(), side * 2) : QImage();
    // A damaged logo counts as stored even without bytes. The preview then says it cannot be read,
    // and the remove button is still enabled for it.
    const bool stored = current.logoBytes() || current.isLogoDamaged();
    if (!stored) {
        preview->setText(u"Nessun logo: i report escono senza."_s);
    } else if (logo.isNull()) {
        preview->setText(u"Logo non leggibile"_s);
    } else {
        // Scaled in device pixels and tagged with the same ratio, so it draws at 200 × 100 logical
        // pixels at most. For example, at ratio 2 the target is 400 × 200 pixels.
        QPixmap picture = QPixmap::fromImage(logo.scaled(
            QSize(side, side / 2) * preview->devicePixelRatioF(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        picture.setDevicePixelRatio(preview->devicePixelRatioF());
        preview->setPixmap(picture);
        preview->setAccessibleName(u"Logo attuale"_s);
    }
    preview->setWordWrap(true);
    dialog.body().addWidget(preview);

    // Keep stands unless a button changes it. The lambdas capture action by reference, which holds
    // because exec blocks until the dialog closes.
    LogoAction action = LogoAction::Keep;
    QPushButton *remove = dialog.addTextButton(u"Rimuovi logo"_s);
    remove->setObjectName(u"logo-remove"_s);
    remove->setEnabled(stored);
    // Declining the confirmation leaves the logo dialog open and action unchanged.
    QObject::connect(remove, &QPushButton::clicked, &dialog, [&] {
        if (confirmDestructive(&dialog, u"Rimuovi logo"_s,
                u"Il logo non comparirà più nell’intestazione né nei nuovi report."_s, u"Annulla"_s, u"Rimuovi"_s)) {
            action = LogoAction::Remove;
            dialog.accept();
        }
    });
    dialog.addCancelButton(u"Chiudi"_s)->setObjectName(u"logo-close"_s);
    QPushButton *pick = dialog.addMainButton(u"Scegli logo…"_s);
    pick->setObjectName(u"logo-pick"_s);
    QObject::connect(pick, &QPushButton::clicked, &dialog, [&] {
        action = LogoAction::Pick;
        dialog.accept();
    });
    dialog.setContentWidth(360);
    pick->setFocus();
    // Closing the dialog any other way returns Keep, whatever action holds.
    if (dialog.exec() != QDialog::Accepted)
        return LogoAction::Keep;
    return action;
}

LogoChoice prepareLogo(const QString &fileName, const QByteArray &fileBytes)
{
    // Crisp edges and flat colours: a reduced logo is written as PNG.
    const images::Kept kept = images::keep(fileBytes, maxLogoBytes, maxLogoSide, maxLogoSide, "png");
    // The checks run in order: a failure to reduce, a picture too large to read, no bytes at all,
    // then the file kept as it is. Only the last two can store bytes.
    if (!kept.failure.isEmpty())
        return { std::nullopt, u"Impossibile ridurre il logo %1: %2"_s.arg(fileName, kept.failure) };
    if (kept.tooLarge)
        return { std::nullopt,
            u"Il logo %1 è troppo grande per essere letto (%2 × %3 pixel)"_s.arg(fileName)
                .arg(kept.chosen.width())
                .arg(kept.chosen.height()) };
    // The report draws the logo in every header: a file that is no picture would leave it blank.
    if (kept.bytes.isEmpty())
        return { std::nullopt, u"Il file %1 non è un’immagine leggibile"_s.arg(fileName) };
    // The file's own bytes are stored with no message.
    if (kept.asChosen)
        return { kept.bytes, {} };
    const QString before
        = u"Il logo %1 era molto grande (%2 MB, %3 × %4 pixel)"_s.arg(fileName, images::megabytes(fileBytes.size()))
              .arg(kept.chosen.width())
              .arg(kept.chosen.height());
    // Equal sizes mean the picture was only re-encoded, so the message gives the new byte size.
    // Any other size means it was scaled, and the message gives the new dimensions.
    const QString after = kept.kept == kept.chosen
        ? u"ne è stata salvata una copia compressa (%1 MB)."_s.arg(images::megabytes(kept.bytes.size()))
        : u"è stato ridotto a %1 × %2 pixel."_s.arg(kept.kept.width()).arg(kept.kept.height());
    return { kept.bytes, before + u": "_s + after };
}

// True when the bytes exceed 1024 × 1024 or the longer side exceeds 600. For example, 800 × 300
// pixels in 200 KB is oversized because 800 > 600. An invalid size is judged by the byte count
// alone.
bool isOversizedLogo(const QByteArray &bytes)
{
    const QSize size = images::size(bytes);
    return bytes.size() > maxLogoBytes || (size.isValid() && std::max(size.width(), size.height()) > maxLogoSide);
}

} // namespace velmora::brandingActions
