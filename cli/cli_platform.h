#pragma once

#include "platform/platform.h"

namespace velmora::cli {

// The platform of the command line: every file dialog answers with the path given on the
// command line. An existing file is replaced only when it is of the kind being written (a
// backup, a PDF) or when `force` says so. Nothing can be printed from here.
class CliPlatform final : public Platform {
public:
    explicit CliPlatform(QString path, bool force = false);

    std::optional<OpenedFile> openFile(const QStringList &extensions) override;
    std::optional<QString> chooseFileToOpen(const QStringList &) override { return m_path; }
    // The path given, once it is one a file of the first of `extensions` may replace.
    std::optional<QString> chooseFileToSave(
        const QString &title, const QString &proposedName, const QStringList &extensions) override;
    std::optional<QString> saveFile(const QString &title, const QString &proposedName, const QStringList &extensions,
        const QByteArray &bytes) override;
    bool print(const QString &documentName, const PrintSource &source) override;
    std::optional<QString> chooseFolder(const QString &, const QString &) override { return std::nullopt; }
    bool showFolder(const QString &) override { return false; }

private:
    QString m_path;
    bool m_force;
};

} // namespace velmora::cli
