#pragma once

#include "services/backup/backup_rows.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace SQLite {
class Database;
class Statement;
} // namespace SQLite

namespace velmora::backup {

// A member set by the merge: it replaces the row's own member of that name in place, or
// follows the row's members when the row has none.
struct Override {
    std::string_view name;
    Json value;
};

// Inserts backup rows into the local tables with a plain INSERT whose columns are the row's
// members in order. Member names become SQL only after they were found among the table's
// own columns (as SQLite lists them), quoted; every value is bound and must suit the
// column's declared type, so a sheet that goes in can also be loaded again.
class RowInserter final {
public:
    explicit RowInserter(SQLite::Database &db);
    ~RowInserter();
    RowInserter(const RowInserter &) = delete;
    RowInserter &operator=(const RowInserter &) = delete;

    // Throws FormatError for a row without members, an unknown member or an unsuitable
    // value; SQLite's exceptions for what the database rejects.
    void insert(std::string_view table, const Row &row, std::initializer_list<Override> overrides = {});

private:
    enum class Kind { Text, Integer, Blob, Any };
    struct Binding {
        const std::string *name = nullptr;
        std::string_view overrideName;
        const Json *value = nullptr;
        const Cell *blob = nullptr;
        std::string_view columnName() const { return name ? std::string_view(*name) : overrideName; }
    };
    struct Table {
        std::unordered_map<std::string, Kind> columns;
        std::unordered_map<std::string, std::unique_ptr<SQLite::Statement>> statements;
        std::vector<std::string> lastColumns;
        SQLite::Statement *lastStatement = nullptr;
    };

    Table &table(std::string_view name);
    SQLite::Statement &statementFor(std::string_view tableName, Table &table, const std::vector<Binding> &bindings);
    // `blobs` keeps decoded bytes alive until the statement has run.
    static void bind(SQLite::Statement &statement, int index, const Binding &binding, std::vector<QByteArray> &blobs);

    SQLite::Database &m_db;
    std::unordered_map<std::string, Table> m_tables;
};

} // namespace velmora::backup
