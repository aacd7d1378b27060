#pragma once

#include "platform/platform.h"

namespace velmora {

// The desktop's native services: Qt's file dialogs and print dialog, parented to the active window.
class QtPlatform final : public Platform {
public:
    std::optional<OpenedFile> openFile(const QStringList &extensions) override;
    std::optional<QString> saveFile(const QString &title, const QString &proposedName, const QStringList &extensions,
        const QByteArray &bytes) override;
    // Prints the very PDF bytes: each page rendered by QtPdf on white and drawn onto the printer.
    bool printPdf(const QString &documentName, const QByteArray &pdfBytes) override;
};

} // namespace velmora
