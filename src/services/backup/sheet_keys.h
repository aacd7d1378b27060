#pragma once

#include "services/backup/backup_rows.h"

#include <QSet>
#include <QString>

namespace SQLite {
class Database;
}

namespace velmora::backup {

// What identifies a sheet for the merge: surname, name, sheet date, author last name and
// author first name, each trimmed and folded to lower case, joined by "|".
QString sheetKey(const QString &surname, const QString &name, const QString &date, const QString &authorLastName,
    const QString &authorFirstName);

// True when the two names are equal once trimmed and folded to lower case.
bool sameName(const QString &a, const QString &b);

// The sheet keys of the local database.
QSet<QString> existingKeys(SQLite::Database &db);

// The `value` of the first settings row whose `setting_key` is `key`; empty when there is
// none or it is null. Throws FormatError when it is not text.
QString settingValue(const std::vector<Row> &rows, std::string_view key);

// The value of the first local setting `key`, empty when there is none.
QString localSetting(SQLite::Database &db, const char *key);

} // namespace velmora::backup
