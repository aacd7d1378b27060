/*
 * Assembles the schema's SQL from the names declared in schema.h. The column definitions for the
 * author names and the imported flag are built once and shared by both statement lists. As a
 * result, a new database and one upgraded from version 1 end up with the same definitions. Every
 * child table names its sheet through the same reference clause, with a primary key of sheet and
 * key.
 */
#include "database/schema.h"

namespace velmora::schema {

// Pieces are joined with nothing between them, so each piece must carry its own spaces and
// punctuation.
std::string sql(std::initializer_list<std::string_view> pieces)
{
    std::string text;
    for (const auto piece : pieces)
        text += piece;
    return text;
}

// The separator goes only between names: {"a", "b"} gives "a, b", one name gives that name alone
// and none gives an empty string.
std::string columnList(std::initializer_list<std::string_view> columns)
{
    std::string text;
    for (const auto column : columns) {
        if (!text.empty())
            text += ", ";
        text += column;
    }
    return text;
}

namespace {

// Deleting a sheet deletes its rows in the child tables, but only on a connection that has foreign
// keys turned on.
const std::string sheetReference
    = sql({ "TEXT NOT NULL REFERENCES ", sheets::table, "(", sheets::id, ") ON DELETE CASCADE" });

// The defaults are needed by the upgrade. SQLite adds a NOT NULL column to a table that already
// has rows only when the column has a non-null default, and existing sheets then take that
// default.
const std::string authorFirstNameColumn = sql({ sheets::authorFirstName, " TEXT NOT NULL DEFAULT ''" });
const std::string authorLastNameColumn = sql({ sheets::authorLastName, " TEXT NOT NULL DEFAULT ''" });
const std::string isImportedColumn = sql({ sheets::isImported, " INTEGER NOT NULL DEFAULT 0" });

} // namespace

std::vector<std::string> createStatements()
{
    return {
        sql({ "CREATE TABLE ", sheets::table, " (", sheets::id, " TEXT PRIMARY KEY, ", sheets::createdAt,
            " TEXT NOT NULL, ", sheets::updatedAt, " TEXT NOT NULL, ", sheets::photo, " BLOB, ", authorFirstNameColumn,
            ", ", authorLastNameColumn, ", ", isImportedColumn, ")" }),
        sql({ "CREATE TABLE ", fields::table, " (", fields::athleteId, " ", sheetReference, ", ", fields::key,
            " TEXT NOT NULL, ", fields::value, " TEXT NOT NULL, PRIMARY KEY (", fields::athleteId, ", ", fields::key,
            "))" }),
        sql({ "CREATE TABLE ", checks::table, " (", checks::athleteId, " ", sheetReference, ", ", checks::key,
            " TEXT NOT NULL, ", checks::value, " INTEGER NOT NULL CHECK (", checks::value, " IN (0, 1)), PRIMARY KEY (",
            checks::athleteId, ", ", checks::key, "))" }),
        sql({ "CREATE TABLE ", assessments::table, " (", assessments::athleteId, " ", sheetReference, ", ",
            assessments::itemId, " TEXT NOT NULL, ", assessments::score, " INTEGER NOT NULL, ", assessments::priority,
            " TEXT NOT NULL, ", assessments::notes, " TEXT NOT NULL, PRIMARY KEY (", assessments::athleteId, ", ",
            assessments::itemId, "))" }),
        sql({ "CREATE TABLE ", settings::table, " (", settings::key, " TEXT PRIMARY KEY, ", settings::value,
            " TEXT NOT NULL)" }),
        sql({ "CREATE INDEX ", sheets::updatedIndex, " ON ", sheets::table, "(", sheets::updatedAt, " DESC)" }),
    };
}

// One statement per column, since an SQLite ALTER TABLE adds a single column.
std::vector<std::string> upgradeFromVersion1Statements()
{
    return {
        sql({ "ALTER TABLE ", sheets::table, " ADD COLUMN ", authorFirstNameColumn }),
        sql({ "ALTER TABLE ", sheets::table, " ADD COLUMN ", authorLastNameColumn }),
        sql({ "ALTER TABLE ", sheets::table, " ADD COLUMN ", isImportedColumn }),
    };
}

} // namespace velmora::schema
