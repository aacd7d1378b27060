#pragma once

#include "backup/document_row.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace SQLite {
class Database;
class Statement;
} // namespace SQLite

// The rows of the five tables as a backup carries them: their columns, the type of each, and
// what a value must be to be stored. Export, merge, restore, preview and the automatic copies
// all read and write rows through this one description, so a column is taught once.
namespace velmora::backup {

enum class ColumnType { Text, Integer, Blob };

// What a value of a column must be beyond its type.
enum class Rule {
    None,
    // An ISO-8601 date and time.
    Timestamp,
    // 0 or 1.
    Flag,
    // 0 (not scored) to 5.
    Score,
    // "", "A", "M" or "B".
    Priority,
    // An item of the assessment catalogue.
    ItemId,
    // A key a sheet stores its content under: letters, digits and "_".
    Word,
};

struct Column {
    std::string_view name;
    ColumnType type;
    // NULL is refused; `required` also when the member is missing (no default to fall back on).
    bool notNull;
    bool required;
    Rule rule = Rule::None;
};

struct TableDescription {
    std::string_view name;
    std::span<const Column> columns;
    // The column naming the sheet a row belongs to; -1 for the sheets and the settings.
    int owner = -1;
    const Column *column(std::string_view name) const;
};

const TableDescription &sheetsTable();
const TableDescription &fieldsTable();
const TableDescription &checksTable();
const TableDescription &assessmentsTable();
const TableDescription &settingsTable();
// In the order the document lists them.
std::span<const TableDescription *const> allTables();
std::span<const std::string_view> tableNames();
const TableDescription *tableNamed(std::string_view name);

// Why `row` cannot be stored in `table`, in words that go after "Dati non validi: " and before
// the sheet it belongs to ("punteggio 99 in «Postura …»"); nothing when it can. Members the
// merge sets itself (a sheet's id, authors and imported flag) are checked all the same.
std::optional<QString> rowProblem(const TableDescription &table, const Row &row);

// Whether `id` names an item of the assessment catalogue.
bool isCatalogueItem(std::string_view id);

// A sheet id a restore may keep: letters, digits, "_" and "-", not empty.
bool isRestorableId(std::string_view id);

// The text of a member that must be text or null: nothing when it is missing or null.
std::optional<std::string_view> textOf(const Row &row, std::string_view name);

// A member set by the merge instead of the row's own: it replaces the row's member of that
// name, or is added when the row has none.
struct Override {
    std::string_view name;
    std::variant<std::string, std::int64_t> value;
};

// Inserts rows that rowProblem() accepted, a prepared statement per table and set of members.
// Member names reach SQL only as the description's own column names, values only as bound
// arguments.
class RowWriter final {
public:
    explicit RowWriter(SQLite::Database &db);
    ~RowWriter();
    RowWriter(const RowWriter &) = delete;
    RowWriter &operator=(const RowWriter &) = delete;

    // Throws FormatError for a photo that is not Base64, SQLite's exceptions for what the
    // database refuses (a key already present).
    void insert(const TableDescription &table, const Row &row, std::initializer_list<Override> overrides = {});

private:
    SQLite::Statement &statement(const TableDescription &table, unsigned columns);

    SQLite::Database &m_db;
    // By table and set of columns.
    std::unordered_map<std::uint64_t, std::unique_ptr<SQLite::Statement>> m_statements;
    QByteArray m_blob;
};

} // namespace velmora::backup
