#pragma once

#include "velmora_export.h"

#include <QSettings>
#include <QStringList>

#include <optional>

namespace velmora {

// What belongs to this machine rather than to the data: the window's size and place, the
// folders last used in the file dialogs. It lives beside the application's settings, never in
// the database, and never travels in a backup.
VELMORA_EXPORT QSettings machineSettings();

// The folders the file dialogs open in, by kind of file (their extensions: reports, backups,
// pictures), remembered from one use to the next.
namespace dialogFolders {

// The folder last used for such files while it exists; else Documents, when there is one; else
// the home folder. Never the process's working folder, never a folder that is not there.
VELMORA_EXPORT QString startFolder(const QStringList &extensions);
// `path` (a file or a folder) was chosen for such files.
VELMORA_EXPORT void remember(const QStringList &extensions, const QString &path);

} // namespace dialogFolders

// Where this machine keeps the automatic backups when the coach chose a folder of their own
// (a synced or external one); nothing while the default beside the database holds.
namespace backupFolder {

VELMORA_EXPORT std::optional<QString> chosen();
VELMORA_EXPORT void choose(const QString &path);

} // namespace backupFolder

} // namespace velmora
