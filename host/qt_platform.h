#pragma once

#include "platform/platform.h"

namespace velmora {

// The desktop's native services: Qt's file dialogs and print dialog, parented to the active window.
class QtPlatform final : public Platform {
public:
    std::optional<OpenedFile> openFile(const QStringList &extensions) override;
    std::optional<QString> chooseFileToOpen(const QStringList &extensions) override;
    std::optional<QString> chooseFileToSave(
        const QString &title, const QString &proposedName, const QStringList &extensions) override;
    std::optional<QString> saveFile(const QString &title, const QString &proposedName, const QStringList &extensions,
        const QByteArray &bytes) override;
    // The print dialog, then the chosen pages painted straight onto the printer.
    bool print(const QString &documentName, const PrintSource &source) override;
    std::optional<QString> chooseFolder(const QString &title, const QString &start) override;
    bool showFolder(const QString &path) override;
};

} // namespace velmora
