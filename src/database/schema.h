#pragma once

#include "velmora_export.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// The database's tables and columns, named once. The statements that create the schema, the
// repositories and the backup's reader and writer all spell them through these.
namespace velmora::schema {

inline constexpr int version = 2;

namespace sheets {
inline constexpr std::string_view table = "athlete_sheets";
inline constexpr std::string_view id = "id";
inline constexpr std::string_view createdAt = "created_at";
inline constexpr std::string_view updatedAt = "updated_at";
inline constexpr std::string_view photo = "photo";
inline constexpr std::string_view authorFirstName = "author_first_name";
inline constexpr std::string_view authorLastName = "author_last_name";
inline constexpr std::string_view isImported = "is_imported";
inline constexpr std::string_view updatedIndex = "athlete_sheets_updated";
} // namespace sheets

namespace fields {
inline constexpr std::string_view table = "athlete_fields";
inline constexpr std::string_view athleteId = "athlete_id";
inline constexpr std::string_view key = "field_key";
inline constexpr std::string_view value = "value";
} // namespace fields

namespace checks {
inline constexpr std::string_view table = "athlete_checks";
inline constexpr std::string_view athleteId = "athlete_id";
inline constexpr std::string_view key = "check_key";
inline constexpr std::string_view value = "value";
} // namespace checks

namespace assessments {
inline constexpr std::string_view table = "assessments";
inline constexpr std::string_view athleteId = "athlete_id";
inline constexpr std::string_view itemId = "assessment_id";
inline constexpr std::string_view score = "score";
inline constexpr std::string_view priority = "priority";
inline constexpr std::string_view notes = "notes";
} // namespace assessments

namespace settings {
inline constexpr std::string_view table = "settings";
inline constexpr std::string_view key = "setting_key";
inline constexpr std::string_view value = "value";
} // namespace settings

// Every table, in the order the backup document lists them.
inline constexpr std::string_view tables[]
    = { sheets::table, fields::table, checks::table, assessments::table, settings::table };

// The tables that hold a sheet's children, in the order a save rewrites them.
inline constexpr std::string_view childTables[] = { fields::table, checks::table, assessments::table };

// SQL text from pieces: sql({"SELECT ", sheets::id, " FROM ", sheets::table}).
VELMORA_EXPORT std::string sql(std::initializer_list<std::string_view> pieces);

// "a, b, c".
VELMORA_EXPORT std::string columnList(std::initializer_list<std::string_view> columns);

// The statements that create the current schema in an empty database, in order.
VELMORA_EXPORT std::vector<std::string> createStatements();

// The statements that bring a version-1 schema to the current one, in order.
VELMORA_EXPORT std::vector<std::string> upgradeFromVersion1Statements();

} // namespace velmora::schema
