#pragma once

#include "cli_command.h"

#include "backup/backup_password.h"
#include "services/backup/backup_service.h"

#include <optional>

namespace velmora::cli {

// `--password-file FILE`: the password of a backup, from the first line of FILE. A password is
// never a value of the command line, which every user of the machine can read.
const Option &passwordFileOption();
// `--no-password`: an export without one, not asked on the terminal.
const Option &noPasswordOption();

// The password for a new backup: from --password-file, else asked twice on the terminal, else
// (no terminal, or --no-password) none. Throws Failure for an empty one or two that differ.
std::optional<backup::BackupPassword> newBackupPassword(const Invocation &invocation);

// The password of the protected backup `file`: from --password-file, else asked on the
// terminal; Failure "Il backup è protetto da password: usa --password-file FILE" when neither.
backup::BackupPassword passwordOfBackup(const Invocation &invocation, const QString &file);

// The backup file at `path`, opened and checked, with its password when it is protected.
OpenedBackup openBackup(const Invocation &invocation, const QString &path);

} // namespace velmora::cli
