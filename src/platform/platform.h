#pragma once

#include "velmora_export.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class QPagedPaintDevice;

namespace velmora {

// A file the user picked in an open dialog, read whole.
struct OpenedFile {
    QString name;
    QByteArray bytes;
};

// A document the printer takes page by page: the report, painted straight onto the printer by
// the same code that writes its PDF, so the paper has text, not pictures of text.
class VELMORA_EXPORT PrintSource {
public:
    virtual ~PrintSource();
    virtual int pageCount() const = 0;
    // Paints pages `first` to `last` (from 0) on `device`, one to a sheet, each at its full
    // size from the sheet's corner. Throws when the device cannot be painted on.
    virtual void paint(QPagedPaintDevice &device, int first, int last) const = 0;
};

// The native services the library needs from its host: file dialogs, printing and the file
// manager.
// The desktop host installs dialog-backed versions; tests and the CLI install their own.
class VELMORA_EXPORT Platform {
public:
    virtual ~Platform();

    // Lets the user pick one file with one of `extensions` (without dots); nothing on cancel.
    // The file is read with readWholeFile, which refuses what is not a regular file of a
    // sensible size.
    virtual std::optional<OpenedFile> openFile(const QStringList &extensions) = 0;

    // Lets the user pick one file with one of `extensions`: its path, nothing on cancel. For a
    // file read in pieces (a backup), which is never read whole.
    virtual std::optional<QString> chooseFileToOpen(const QStringList &extensions) = 0;

    // Lets the user choose where a file of one of `extensions` goes, proposing `proposedName`:
    // the path (with the first extension added when it has none of them), nothing on cancel.
    // For a file written in pieces (a backup); nothing is written here.
    virtual std::optional<QString> chooseFileToSave(
        const QString &title, const QString &proposedName, const QStringList &extensions)
        = 0;

    // Lets the user choose where to write `bytes`; returns the written path, nothing on cancel.
    // The bytes are written with writeFileAtomically, which never replaces the database in use.
    // Throws when the file cannot be written.
    virtual std::optional<QString> saveFile(
        const QString &title, const QString &proposedName, const QStringList &extensions, const QByteArray &bytes)
        = 0;

    // Opens the system print dialog for `source`, named `documentName`, and prints the pages
    // chosen there. False when the user cancelled; throws when printing fails.
    virtual bool print(const QString &documentName, const PrintSource &source) = 0;

    // Lets the user choose a folder, starting in `start`; nothing on cancel.
    virtual std::optional<QString> chooseFolder(const QString &title, const QString &start) = 0;
    // Shows the folder in the system's file manager; false when there is none to ask.
    virtual bool showFolder(const QString &path) = 0;
};

} // namespace velmora
