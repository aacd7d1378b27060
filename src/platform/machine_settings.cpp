/*
 * Keeps per-machine preferences in an INI file under the application's config location. Each call
 * reads and writes through a fresh QSettings, which writes its changes when it goes out of scope.
 */
#include "platform/machine_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace velmora {

using namespace Qt::StringLiterals;

QSettings machineSettings()
{
    return QSettings(
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + u"/window.ini"_s, QSettings::IniFormat);
}

namespace dialogFolders {

namespace {

QString keyFor(const QStringList &extensions)
{
    // The key depends on the extensions and on their order: {"PDF", "csv"} gives
    // "folders/pdf-csv", and no extensions give "folders/any".
    return u"folders/"_s + (extensions.isEmpty() ? u"any"_s : extensions.join(u'-').toLower());
}

} // namespace

QString startFolder(const QStringList &extensions)
{
    QString last = machineSettings().value(keyFor(extensions)).toString();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

void remember(const QStringList &extensions, const QString &path)
{
    const QFileInfo info(path);
    QSettings settings = machineSettings();
    // A file stands for its folder; either is stored as an absolute path.
    settings.setValue(keyFor(extensions), info.isDir() ? info.absoluteFilePath() : info.absolutePath());
}

} // namespace dialogFolders

namespace backupFolder {

std::optional<QString> chosen()
{
    const QString path = machineSettings().value(u"backups/folder"_s).toString();
    // An empty value, as when no folder was ever chosen, means the default location.
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

void choose(const QString &path)
{
    QSettings settings = machineSettings();
    settings.setValue(u"backups/folder"_s, QFileInfo(path).absoluteFilePath());
}

} // namespace backupFolder

} // namespace velmora
