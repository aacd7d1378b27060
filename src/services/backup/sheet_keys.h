#pragma once

#include "services/backup/backup_rows.h"

#include <QSet>
#include <QString>

namespace SQLite {
class Database;
}

namespace velmora::backup {

// What identifies a sheet for the merge: surname, name, sheet date, author last name and
// author first name, each folded as names are (trimmed, lower case), joined by "|".
QString sheetKey(const QString &surname, const QString &name, const QString &date, const QString &authorLastName,
    const QString &authorFirstName);

// The sheet keys of the local database.
QSet<QString> existingKeys(SQLite::Database &db);

// The `value` of the first settings row of the backup whose `setting_key` is `key`; empty
// when there is none or it is null. Throws FormatError when it is not text.
QString settingValue(const std::vector<Row> &rows, const QString &key);

} // namespace velmora::backup
