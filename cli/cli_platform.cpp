/*
 * Answers every Platform file request with the single path from the command line. Opening reads
 * that file whole. Saving first checks the target through chooseFileToSave, then writes it
 * atomically. chooseFileToSave refuses an existing non-empty file of another kind unless force is
 * set, and the export commands call it directly. Printing always throws, and chooseFolder and
 * showFolder do nothing.
 */
#include "cli_platform.h"

#include "backup/backup_file.h"
#include "models/error.h"
#include "platform/atomic_file.h"
#include "platform/file_access.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velmora::cli {

using namespace Qt::StringLiterals;

namespace {

// Whether the file at `path` is one a write of `extension` may replace: a file of that kind,
// or an empty one, which holds nothing to lose.
bool isReplaceable(const QString &path, const QString &extension)
{
    QFile file(path);
    // A file that cannot be opened counts as replaceable. The write that follows reports the real
    // reason.
    if (!file.open(QIODevice::ReadOnly))
        return true; // the write itself will say why it cannot go there
    // Sixteen leading bytes decide the kind. An empty file holds nothing to lose. A vlm target
    // needs the backup signature and a pdf target needs "%PDF-". Any other extension is never
    // replaceable without --force.
    const QByteArray head = file.read(16);
    if (head.isEmpty())
        return true;
    if (extension == u"vlm"_s)
        return backup::hasBackupSignature(head);
    if (extension == u"pdf"_s)
        return head.startsWith("%PDF-");
    return false;
}

QString kindName(const QString &extension)
{
    // For example "vlm" gives "un backup VLM" and "pdf" gives "un file PDF".
    return extension == u"vlm"_s ? u"un backup VLM"_s : u"un file %1"_s.arg(extension.toUpper());
}

} // namespace

CliPlatform::CliPlatform(QString path, bool force) : m_path(std::move(path)), m_force(force) { }

std::optional<OpenedFile> CliPlatform::openFile(const QStringList &)
{
    return readWholeFile(m_path);
}

std::optional<QString> CliPlatform::chooseFileToSave(const QString &, const QString &, const QStringList &extensions)
{
    checkWriteTarget(m_path);
    const QString target = resolvedFilePath(m_path);
    const QString extension = extensions.value(0);
    // A target that is missing or is not a regular file passes this check.
    if (!m_force && QFileInfo(target).isFile() && !isReplaceable(target, extension)) {
        throw Error(u"Impossibile scrivere il file %1: esiste già e non è %2; per sostituirlo usare --force"_s.arg(
            QDir::toNativeSeparators(m_path), kindName(extension)));
    }
    return m_path;
}

std::optional<QString> CliPlatform::saveFile(
    const QString &title, const QString &proposedName, const QStringList &extensions, const QByteArray &bytes)
{
    std::optional<QString> path = chooseFileToSave(title, proposedName, extensions);
    writeFileAtomically(*path, bytes);
    return path;
}

bool CliPlatform::print(const QString &, const PrintSource &)
{
    throw Error(u"La stampa non è disponibile dalla riga di comando"_s);
}

} // namespace velmora::cli
