#pragma once

#include "backup/backup_password.h"
#include "velmora_export.h"

#include <QString>

#include <optional>

class QWidget;

// The questions about the password of a backup file. What the coach types is taken out of the
// fields as soon as it is read, and never kept beyond the operation it is for.
namespace velmora::passwordDialogs {

// How an export goes: with the password typed, or without one. Nothing when cancelled.
struct ExportProtection {
    std::optional<backup::BackupPassword> password;
};

// Asked after the file is chosen: the password twice, "Mostra", a hint for a short one, and
// "Salva senza password" as the explicit other way. The choice is remembered on this machine
// and protecting is the default.
VELMORA_EXPORT std::optional<ExportProtection> askForNewPassword(QWidget *parent);

// "Password del backup" for the protected file `fileName`; `failure` (a wrong password) says why
// it is asked again. Nothing when cancelled.
VELMORA_EXPORT std::optional<backup::BackupPassword> askForPassword(
    QWidget *parent, const QString &fileName, const QString &failure = {});

// The length from which a password is no longer called short.
inline constexpr int goodPasswordLength = 12;

} // namespace velmora::passwordDialogs
