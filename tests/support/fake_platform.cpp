/*
 * Platform dialogs answered from fields the test sets in advance, with every request appended to
 * lists the test inspects afterwards. Files the dialogs "open" or "save" are written for real:
 * chosen-to-open files go into a private temporary directory, and saved bytes go to savePath.
 * print renders the source into a PDF at 600 dpi on A4 with no margins, records the result and
 * then answers, or throws the configured failure.
 */
#include "support/fake_platform.h"

#include "models/error.h"
#include "platform/atomic_file.h"

#include <QBuffer>
#include <QPdfWriter>

namespace velmora::testing {

using namespace Qt::StringLiterals;

std::optional<OpenedFile> FakePlatform::openFile(const QStringList &extensions)
{
    openCalls.append(extensions);
    return fileToOpen;
}

std::optional<QString> FakePlatform::chooseFileToOpen(const QStringList &extensions)
{
    openCalls.append(extensions);
    // An explicit path wins. With neither a path nor a file set, the answer is nothing, as if the
    // user cancelled.
    if (pathToOpen || !fileToOpen)
        return pathToOpen;
    // The file's bytes are written into the temporary directory under its own name, or under
    // "scelto.vlm" when it has none.
    const QString path = m_files.filePath(fileToOpen->name.isEmpty() ? u"scelto.vlm"_s : fileToOpen->name);
    writeFileAtomically(path, fileToOpen->bytes);
    return path;
}

std::optional<QString> FakePlatform::chooseFileToSave(
    const QString &title, const QString &proposedName, const QStringList &extensions)
{
    saveCalls.append({ title, proposedName, extensions, {} });
    return savePath;
}

std::optional<QString> FakePlatform::saveFile(
    const QString &title, const QString &proposedName, const QStringList &extensions, const QByteArray &bytes)
{
    dialogs.append(QStringLiteral("save"));
    // The hook runs before the call is recorded and before anything is written.
    if (whileDialogOpen)
        whileDialogOpen(QStringLiteral("save"));
    saveCalls.append({ title, proposedName, extensions, bytes });
    if (!savePath)
        return std::nullopt;
    writeFileAtomically(*savePath, bytes);
    return savePath;
}

bool FakePlatform::print(const QString &documentName, const PrintSource &source)
{
    dialogs.append(QStringLiteral("print"));
    if (whileDialogOpen)
        whileDialogOpen(QStringLiteral("print"));
    // A printer of 600 dpi that writes what it receives to a file.
    QByteArray printed;
    // A declined or failing print renders nothing and records empty bytes.
    if (printAccepted && !printFailure) {
        QBuffer buffer(&printed);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter printer(&buffer);
        printer.setResolution(600);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // All pages are painted, from 0 through pageCount() - 1.
        source.paint(printer, 0, source.pageCount() - 1);
    }
    // The call is recorded before the failure is thrown, so a failed print still appears in
    // printCalls.
    printCalls.append({ documentName, printed });
    if (printFailure)
        throw Error(*printFailure);
    return printAccepted;
}

} // namespace velmora::testing
