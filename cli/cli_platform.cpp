#include "cli_platform.h"

#include "models/error.h"
#include "platform/atomic_file.h"

#include <QFile>
#include <QFileInfo>

namespace velmora::cli {

using namespace Qt::StringLiterals;

CliPlatform::CliPlatform(QString path) : m_path(std::move(path)) { }

std::optional<OpenedFile> CliPlatform::openFile(const QStringList &)
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(u"Impossibile leggere il file %1: %2"_s.arg(m_path, file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Error(u"Impossibile leggere il file %1: %2"_s.arg(m_path, file.errorString()));
    return OpenedFile { QFileInfo(m_path).fileName(), std::move(bytes) };
}

std::optional<QString> CliPlatform::saveFile(
    const QString &, const QString &, const QStringList &, const QByteArray &bytes)
{
    writeFileAtomically(m_path, bytes);
    return m_path;
}

bool CliPlatform::printPdf(const QString &, const QByteArray &)
{
    throw Error(u"La stampa non è disponibile dalla riga di comando"_s);
}

} // namespace velmora::cli
