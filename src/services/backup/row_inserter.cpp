/*
 * Inserts rows of JSON values into SQLite tables, one plain INSERT per row. insert turns the row's
 * cells and any overrides into bindings, checks each binding's name and value against the table's
 * columns, then asks statementFor for a prepared statement and binds the values one by one with
 * bind. Each table's column kinds and prepared statements are cached in m_tables for the life of
 * the inserter, on the connection it was built with. Statements are keyed by their exact column
 * list, so rows with the same members in the same order reuse one statement.
 */
#include "services/backup/row_inserter.h"

#include "models/error.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <climits>

namespace velmora::backup {

using namespace Qt::StringLiterals;

namespace {

// Wraps an identifier in double quotes and doubles any double quote inside it, so `a"b` becomes
// `"a""b"`. Every table and column name goes into SQL through this.
std::string quoted(std::string_view identifier)
{
    std::string result = "\"";
    for (char c : identifier) {
        if (c == '"')
            result += '"';
        result += c;
    }
    return result + '"';
}

// `%1` takes the column and `%2` the table, in that order, to match the message texts passed in.
QString tableMessage(const char *problem, std::string_view table, std::string_view column)
{
    return QString::fromUtf8(problem).arg(QString::fromUtf8(column.data(), qsizetype(column.size())),
        QString::fromUtf8(table.data(), qsizetype(table.size())));
}

} // namespace

RowInserter::RowInserter(SQLite::Database &db) : m_db(db) { }

RowInserter::~RowInserter() = default;

// Reads the table's columns once, on the first row for that table, and keeps them. Column 1 of
// table_info is the column's name and column 2 its declared type. A table that does not exist
// lists no columns, so every member of its rows is reported as unknown.
RowInserter::Table &RowInserter::table(std::string_view name)
{
    const std::string key(name);
    if (const auto it = m_tables.find(key); it != m_tables.end())
        return it->second;
    // References into an unordered_map stay valid when later tables are added, so callers may keep
    // this reference across other lookups.
    Table &table = m_tables[key];
    SQLite::Statement info(m_db, "PRAGMA table_info(" + quoted(name) + ")");
    while (info.executeStep()) {
        const std::string type = info.getColumn(2).getString();
        // The declared type must match exactly. A column declared `VARCHAR` or in lower case
        // becomes Any and accepts any scalar value.
        const Kind kind = type == "TEXT" ? Kind::Text
            : type == "INTEGER"          ? Kind::Integer
            : type == "BLOB"             ? Kind::Blob
                                         : Kind::Any;
        table.columns.emplace(info.getColumn(1).getString(), kind);
    }
    return table;
}

void RowInserter::insert(std::string_view tableName, const Row &row, std::initializer_list<Override> overrides)
{
    std::vector<Binding> bindings;
    bindings.reserve(row.size() + overrides.size());
    std::vector<bool> used(overrides.size(), false);
    for (const Cell &cell : row) {
        // An override matches a cell by exact name. If several overrides share a name, only the
        // first one is used.
        const auto override
            = std::find_if(overrides.begin(), overrides.end(), [&](const Override &o) { return o.name == *cell.name; });
        if (override != overrides.end()) {
            // Marks the override as used so the loop below does not add it a second time as an
            // extra column.
            used[std::size_t(override - overrides.begin())] = true;
            // The override's value replaces the cell's value. Its blob pointer stays null, so an
            // overriding value is never Base64-decoded, even when the cell it replaces was.
            bindings.push_back({ cell.name, {}, &override->value, nullptr });
        } else {
            // A Base64 cell keeps a pointer to itself so that bind can decode its bytes. Other
            // cells bind their JSON value directly.
            bindings.push_back({ cell.name, {}, cell.value, cell.base64 ? &cell : nullptr });
        }
    }
    // Overrides that matched no cell follow the row's own members, in the order they were given.
    // Their name comes from overrideName because `name` is null.
    for (std::size_t i = 0; i < overrides.size(); ++i) {
        if (!used[i])
            bindings.push_back({ nullptr, overrides.begin()[i].name, &overrides.begin()[i].value, nullptr });
    }
    // Only a row without cells and without overrides reaches this point.
    if (bindings.empty())
        throw FormatError(u"Dati non validi: una riga della tabella %1 non ha colonne"_s.arg(
            QString::fromUtf8(tableName.data(), qsizetype(tableName.size()))));

    Table &table = this->table(tableName);
    for (const Binding &binding : bindings) {
        const auto column = table.columns.find(std::string(binding.columnName()));
        if (column == table.columns.end()) {
            throw FormatError(tableMessage(
                "Dati non validi: la colonna «%1» non esiste nella tabella %2", tableName, binding.columnName()));
        }
        const Json *value = binding.value;
        // Null suits any column. A string needs a Text or Any column and an integer needs an
        // Integer or Any column. An unsigned integer above INT64_MAX is refused, so 2^63 fails
        // while 2^63 - 1 passes. A float needs an Any column. Any other kind of value never suits.
        const bool suits = binding.blob  ? column->second == Kind::Blob || column->second == Kind::Any
            : value->is_null()           ? true
            : value->is_string()         ? column->second == Kind::Text || column->second == Kind::Any
            : value->is_number_integer() ? (column->second == Kind::Integer || column->second == Kind::Any)
                && (!value->is_number_unsigned() || value->get<std::uint64_t>() <= INT64_MAX)
            : value->is_number_float() ? column->second == Kind::Any
                                       : false;
        if (!suits) {
            throw FormatError(tableMessage("Dati non validi: valore non ammesso nella colonna «%1» della tabella %2",
                tableName, binding.columnName()));
        }
    }

    // Bindings are checked before this call, so no statement is prepared for a row that fails the
    // checks.
    SQLite::Statement &statement = statementFor(tableName, table, bindings);
    // Holds decoded blob bytes, because bindNoCopy only points at them. Reserving one slot per
    // binding means no reallocation happens while earlier elements are already bound.
    std::vector<QByteArray> blobs;
    blobs.reserve(bindings.size());
    // SQLite numbers its parameters from 1.
    for (std::size_t i = 0; i < bindings.size(); ++i)
        bind(statement, int(i) + 1, bindings[i], blobs);
    statement.exec();
    // Reset lets the cached statement be executed again for the next row.
    statement.reset();
}

// When the column names match the previous row's in order and count, the previous statement is
// returned with no string building. Otherwise the quoted column list is built and used as the key
// into the table's statement cache. For members a and b the key is `"a", "b"` with placeholders
// `?, ?`. The same names in another order give another key and another statement.
SQLite::Statement &RowInserter::statementFor(
    std::string_view tableName, Table &table, const std::vector<Binding> &bindings)
{
    // Rows of one table nearly always have the same members: the last statement fits.
    const bool sameAsLast = table.lastStatement && table.lastColumns.size() == bindings.size()
        && std::equal(bindings.begin(), bindings.end(), table.lastColumns.begin(),
            [](const Binding &b, const std::string &c) { return b.columnName() == c; });
    if (sameAsLast)
        return *table.lastStatement;

    std::string columns;
    std::string placeholders;
    // lastColumns is rebuilt on every miss, so the fast path always compares against the most
    // recent row.
    table.lastColumns.clear();
    for (const Binding &binding : bindings) {
        columns += (columns.empty() ? "" : ", ") + quoted(binding.columnName());
        placeholders += placeholders.empty() ? "?" : ", ?";
        table.lastColumns.emplace_back(binding.columnName());
    }
    auto &statement = table.statements[columns];
    if (!statement) {
        statement = std::make_unique<SQLite::Statement>(
            m_db, "INSERT INTO " + quoted(tableName) + " (" + columns + ") VALUES (" + placeholders + ")");
    }
    table.lastStatement = statement.get();
    return *statement;
}

// SQLite takes byte counts as int, so checkedSize refuses texts and blobs longer than INT_MAX
// bytes. Strings are bound without a copy: the text lives in the row's or the override's JSON,
// which outlives the exec in insert. Integers reach here only after insert checked they fit int64.
// Any remaining value is a float.
void RowInserter::bind(SQLite::Statement &statement, int index, const Binding &binding, std::vector<QByteArray> &blobs)
{
    const auto checkedSize = [&](std::size_t size) {
        if (size > std::size_t(INT_MAX)) {
            throw FormatError(u"Dati non validi: il valore della colonna «%1» è troppo grande"_s.arg(
                QString::fromUtf8(binding.columnName().data(), qsizetype(binding.columnName().size()))));
        }
        return int(size);
    };
    if (binding.blob) {
        const QByteArray &bytes = blobs.emplace_back(binding.blob->bytes());
        statement.bindNoCopy(index, bytes.constData(), checkedSize(std::size_t(bytes.size())));
        return;
    }
    const Json &value = *binding.value;
    if (value.is_null()) {
        statement.bind(index);
    } else if (value.is_string()) {
        const auto &text = value.get_ref<const std::string &>();
        // The size is only checked here: the bindNoCopy overload that takes a std::string takes
        // its length from the string itself.
        checkedSize(text.size());
        statement.bindNoCopy(index, text);
    } else if (value.is_number_integer()) {
        statement.bind(index, value.get<std::int64_t>());
    } else {
        statement.bind(index, value.get<double>());
    }
}

} // namespace velmora::backup
