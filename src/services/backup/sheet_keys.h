#pragma once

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

} // namespace velmora::backup
