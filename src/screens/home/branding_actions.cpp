#include "screens/home/branding_actions.h"

#include "images/image_reader.h"
#include "platform/platform.h"
#include "widgets/dialogs.h"
#include "widgets/text_fields.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::brandingActions {

using namespace Qt::StringLiterals;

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

std::optional<QByteArray> pickLogo(Platform &platform, QString &refusal)
{
    const std::optional<OpenedFile> file = platform.openFile(images::fileExtensions());
    if (!file || file->bytes.isEmpty())
        return std::nullopt;
    if (file->bytes.size() > maxLogoBytes) {
        refusal = u"Il file %1 è troppo grande per un logo (più di %2 MB)"_s.arg(file->name).arg(maxLogoBytes >> 20);
        return std::nullopt;
    }
    // The report draws the logo in every header: a file that is no picture would make every
    // report fail.
    if (!images::isReadable(file->bytes)) {
        refusal = u"Il file %1 non è un’immagine leggibile"_s.arg(file->name);
        return std::nullopt;
    }
    return file->bytes;
}

} // namespace velmora::brandingActions
