#pragma once

#include "platform/platform.h"

#include <QList>
#include <QTemporaryDir>
#include <QStringList>

#include <functional>

#include <stdexcept>

namespace velmora::testing {

// Stands in for the native dialogs: answers with what the test set up and records
// what it was asked.
class FakePlatform final : public Platform {
public:
    // What openFile answers; nothing means the user cancelled. chooseFileToOpen answers with a
    // file holding these bytes, unless `pathToOpen` names one.
    std::optional<OpenedFile> fileToOpen;
    std::optional<QString> pathToOpen;
    // Where saveFile writes; nothing means the user cancelled.
    std::optional<QString> savePath;
    // What print answers.
    bool printAccepted = true;
    // When set, print fails with this message, as a printer that cannot be reached.
    std::optional<QString> printFailure;

    struct SaveCall {
        QString title;
        QString proposedName;
        QStringList extensions;
        QByteArray bytes;
    };
    QList<QStringList> openCalls;
    QList<SaveCall> saveCalls;
    // The document's name and what a printer would have printed, as a PDF file.
    QList<std::pair<QString, QByteArray>> printCalls;
    // Runs while a save or print dialog is open, as the coach would look at it: a test can let
    // the event loop turn there, as a real dialog's does. Gets "save" or "print".
    std::function<void(const QString &)> whileDialogOpen;
    // "save" and "print", in the order the dialogs opened.
    QStringList dialogs;
    // What chooseFolder answers; nothing means the user cancelled.
    std::optional<QString> folderToChoose;
    QStringList shownFolders;

    std::optional<OpenedFile> openFile(const QStringList &extensions) override;
    std::optional<QString> chooseFileToOpen(const QStringList &extensions) override;
    // Recorded as a save call without bytes.
    std::optional<QString> chooseFileToSave(
        const QString &title, const QString &proposedName, const QStringList &extensions) override;
    std::optional<QString> saveFile(const QString &title, const QString &proposedName, const QStringList &extensions,
        const QByteArray &bytes) override;
    bool print(const QString &documentName, const PrintSource &source) override;
    std::optional<QString> chooseFolder(const QString &, const QString &) override { return folderToChoose; }
    bool showFolder(const QString &path) override
    {
        shownFolders.append(path);
        return true;
    }

private:
    QTemporaryDir m_files;
};

} // namespace velmora::testing
