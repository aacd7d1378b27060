#pragma once

#include "velmora_export.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

// A file the user picked in an open dialog, read whole.
struct OpenedFile {
    QString name;
    QByteArray bytes;
};

// The native services the library needs from its host: file dialogs and printing.
// The desktop host installs dialog-backed versions; tests and the CLI install their own.
class VELMORA_EXPORT Platform {
public:
    virtual ~Platform();

    // Lets the user pick one file with one of `extensions` (without dots); nothing on cancel.
    // The file is read with readWholeFile, which refuses what is not a regular file of a
    // sensible size.
    virtual std::optional<OpenedFile> openFile(const QStringList &extensions) = 0;

    // Lets the user choose where to write `bytes`; returns the written path, nothing on cancel.
    // The bytes are written with writeFileAtomically, which never replaces the database in use.
    // Throws when the file cannot be written.
    virtual std::optional<QString> saveFile(
        const QString &title, const QString &proposedName, const QStringList &extensions, const QByteArray &bytes)
        = 0;

    // Hands a PDF document to the system print dialog. False when the user cancelled.
    virtual bool printPdf(const QString &documentName, const QByteArray &pdfBytes) = 0;
};

} // namespace velmora
