#include "support/fake_platform.h"

#include "models/error.h"
#include "platform/atomic_file.h"

namespace velmora::testing {

std::optional<OpenedFile> FakePlatform::openFile(const QStringList &extensions)
{
    openCalls.append(extensions);
    return fileToOpen;
}

std::optional<QString> FakePlatform::saveFile(
    const QString &title, const QString &proposedName, const QStringList &extensions, const QByteArray &bytes)
{
    saveCalls.append({ title, proposedName, extensions, bytes });
    if (!savePath)
        return std::nullopt;
    writeFileAtomically(*savePath, bytes);
    return savePath;
}

bool FakePlatform::printPdf(const QString &documentName, const QByteArray &pdfBytes)
{
    printCalls.append({ documentName, pdfBytes });
    if (printFailure)
        throw Error(*printFailure);
    return printAccepted;
}

} // namespace velmora::testing
