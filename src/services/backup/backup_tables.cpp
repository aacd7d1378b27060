/*
 * Describes the columns of each backup table, checks incoming rows against those descriptions, and
 * inserts the rows into SQLite. rowProblem checks each cell: the column must exist, a null must be
 * allowed, the value must be of the right kind, a blob must be valid Base64, and the column's rule
 * must hold. It then checks that every required column is present. RowWriter builds one INSERT per
 * table and set of present columns, keyed by the table's position in allTables and a bit per
 * column, binds the row's values or overrides, decodes blobs, and reuses the statement for later
 * rows.
 */
#include "services/backup/backup_tables.h"

#include "backup/base64.h"
#include "data/assessment_definitions.h"
#include "database/schema.h"
#include "models/error.h"
#include "models/timestamp.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <array>
#include <set>

namespace velmora::backup {

using namespace Qt::StringLiterals;

namespace {

namespace s = schema;

// The position of a column in these arrays is its bit in RowWriter's column mask and its slot in
// insert's arrays of 8, so no table may have more than 8 columns.
constexpr Column sheetColumns[] = {
    { s::sheets::id, ColumnType::Text, true, true },
    { s::sheets::createdAt, ColumnType::Text, true, true, Rule::Timestamp },
    { s::sheets::updatedAt, ColumnType::Text, true, true, Rule::Timestamp },
    { s::sheets::photo, ColumnType::Blob, false, false },
    // A merge stores its own authors and imported flag: a file may leave them null.
    { s::sheets::authorFirstName, ColumnType::Text, false, false },
    { s::sheets::authorLastName, ColumnType::Text, false, false },
    { s::sheets::isImported, ColumnType::Integer, false, false, Rule::Flag },
};
constexpr Column fieldColumns[] = {
    { s::fields::athleteId, ColumnType::Text, true, true },
    { s::fields::key, ColumnType::Text, true, true, Rule::Word },
    { s::fields::value, ColumnType::Text, true, true },
};
constexpr Column checkColumns[] = {
    { s::checks::athleteId, ColumnType::Text, true, true },
    { s::checks::key, ColumnType::Text, true, true, Rule::Word },
    { s::checks::value, ColumnType::Integer, true, true, Rule::Flag },
};
constexpr Column assessmentColumns[] = {
    { s::assessments::athleteId, ColumnType::Text, true, true },
    { s::assessments::itemId, ColumnType::Text, true, true, Rule::ItemId },
    { s::assessments::score, ColumnType::Integer, true, true, Rule::Score },
    { s::assessments::priority, ColumnType::Text, true, true, Rule::Priority },
    { s::assessments::notes, ColumnType::Text, true, true },
};
constexpr Column settingColumns[] = {
    { s::settings::key, ColumnType::Text, true, true },
    { s::settings::value, ColumnType::Text, true, true },
};

const TableDescription sheets { s::sheets::table, sheetColumns };
const TableDescription fields { s::fields::table, fieldColumns, 0 };
const TableDescription checks { s::checks::table, checkColumns, 0 };
const TableDescription assessments { s::assessments::table, assessmentColumns, 0 };
const TableDescription settings { s::settings::table, settingColumns };
// The order of this array gives each table its index in RowWriter's statement key and is the order
// allTables returns.
const TableDescription *const tables[] = { &sheets, &fields, &checks, &assessments, &settings };

// The length is passed explicitly because a string_view need not end in a terminator.
QString text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

const std::set<std::string, std::less<>> &catalogue()
{
    // Built once, on first use, and safe to initialise from several threads. std::less<> lets
    // contains take a string_view without building a std::string.
    static const std::set<std::string, std::less<>> ids = [] {
        std::set<std::string, std::less<>> result;
        for (const AssessmentDefinition &definition : allDefinitions())
            result.insert(definition.id.toStdString());
        return result;
    }();
    return ids;
}

QString itemLabel(std::string_view id)
{
    // A linear scan over the definitions. An unknown id is returned as it is, so a message always
    // has something to show.
    QString wanted = text(id);
    for (const AssessmentDefinition &definition : allDefinitions()) {
        if (definition.id == wanted)
            return definition.label;
    }
    return wanted;
}

bool isWord(std::string_view key)
{
    // Accepts only ASCII letters, digits and underscore, and an empty key fails. For example,
    // "peso_kg" passes, while "peso kg" and "peso-kg" fail.
    return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

bool suits(ColumnType type, const Value &value)
{
    // Null never reaches here, because rowProblem deals with it first. A Blob value still holds
    // Base64 text, which rowProblem checks next.
    switch (type) {
    case ColumnType::Text:
        return value.kind == Value::Kind::Text;
    case ColumnType::Integer:
        return value.kind == Value::Kind::Integer;
    case ColumnType::Blob:
        return value.kind == Value::Kind::Blob;
    }
    return false;
}

QString typeName(ColumnType type)
{
    switch (type) {
    case ColumnType::Text:
        return u"non è un testo"_s;
    case ColumnType::Integer:
        return u"non è un numero intero"_s;
    case ColumnType::Blob:
        return u"non sono dati binari"_s;
    }
    return {};
}

// The item a row of the assessments is about, as the coach reads it.
QString itemOf(const Row &row)
{
    const auto id = textOf(row, s::assessments::itemId);
    return id ? itemLabel(*id) : QString();
}

// Called only after suits, so each rule reads the member that matches its column's type: text for
// Timestamp, Priority, ItemId and Word, and the integer for Flag and Score.
std::optional<QString> ruleProblem(
    const TableDescription &table, const Column &column, const Row &row, const Value &value)
{
    const auto valueText = [&] {
        return value.kind == Value::Kind::Text ? text(value.text) : QString::number(value.integer);
    };
    switch (column.rule) {
    case Rule::None:
        return std::nullopt;
    case Rule::Timestamp:
        if (Timestamp::parse(text(value.text)))
            return std::nullopt;
        return u"%1 non è una data e ora («%2»)"_s.arg(text(column.name), valueText());
    case Rule::Flag:
        if (value.integer == 0 || value.integer == 1)
            return std::nullopt;
        return u"valore non ammesso nella colonna «%1» della tabella %2 (%3)"_s.arg(
            text(column.name), text(table.name), valueText());
    case Rule::Score:
        // The range includes both ends: 0 and 5 pass, while 6 and -1 are refused.
        if (value.integer >= 0 && value.integer <= 5)
            return std::nullopt;
        return u"punteggio %1 in «%2»"_s.arg(valueText(), itemOf(row));
    case Rule::Priority:
        // An empty priority is allowed along with the three letters.
        if (value.text.empty() || value.text == "A" || value.text == "M" || value.text == "B")
            return std::nullopt;
        return u"priorità «%1» in «%2»"_s.arg(valueText(), itemOf(row));
    case Rule::ItemId:
        if (catalogue().contains(value.text))
            return std::nullopt;
        return u"voce di valutazione sconosciuta «%1»"_s.arg(valueText());
    case Rule::Word:
        if (isWord(value.text))
            return std::nullopt;
        // The table is told apart by address, so only the checks description in this file gets the
        // option wording.
        return (&table == &checks ? u"nome di opzione non ammesso «%1»"_s : u"nome di campo non ammesso «%1»"_s)
            .arg(valueText());
    }
    return std::nullopt;
}

int columnIndex(const TableDescription &table, std::string_view name)
{
    // Returns the position in declaration order, or -1 when the name is absent; column() turns -1
    // into nullptr.
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        if (table.columns[i].name == name)
            return int(i);
    }
    return -1;
}

} // namespace

const Column *TableDescription::column(std::string_view wanted) const
{
    const int index = columnIndex(*this, wanted);
    return index < 0 ? nullptr : &columns[std::size_t(index)];
}

const TableDescription &sheetsTable()
{
    return sheets;
}

const TableDescription &fieldsTable()
{
    return fields;
}

const TableDescription &checksTable()
{
    return checks;
}

const TableDescription &assessmentsTable()
{
    return assessments;
}

const TableDescription &settingsTable()
{
    return settings;
}

std::span<const TableDescription *const> allTables()
{
    return tables;
}

std::span<const std::string_view> tableNames()
{
    return s::tables;
}

const TableDescription *tableNamed(std::string_view name)
{
    for (const TableDescription *table : tables) {
        if (table->name == name)
            return table;
    }
    return nullptr;
}

std::optional<std::string_view> textOf(const Row &row, std::string_view name)
{
    // The returned view points into the row, so it is valid only while the row lives. A missing
    // cell and a non-text cell both give nothing.
    const Cell *cell = row.find(name);
    if (!cell || cell->value.kind != Value::Kind::Text)
        return std::nullopt;
    return cell->value.text;
}

bool isCatalogueItem(std::string_view id)
{
    return catalogue().contains(id);
}

bool isRestorableId(std::string_view id)
{
    // Like isWord but also accepts '-'. An empty id is refused.
    return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

std::optional<QString> rowProblem(const TableDescription &table, const Row &row)
{
    // Only the first problem is reported. Cells are checked in row order, and required columns
    // only after all cells pass.
    if (row.empty())
        return u"una riga della tabella %1 non ha colonne"_s.arg(text(table.name));
    for (const Cell &cell : row) {
        const Column *column = table.column(cell.name);
        if (!column)
            return u"la colonna «%1» non esiste nella tabella %2"_s.arg(text(cell.name), text(table.name));
        // A null in a nullable column still counts as present for the required check below,
        // because row.find finds its cell.
        if (cell.value.kind == Value::Kind::Null) {
            if (column->notNull)
                return u"manca un valore obbligatorio (%1.%2)"_s.arg(text(table.name), text(column->name));
            continue;
        }
        if (!suits(column->type, cell.value)) {
            return u"valore non ammesso nella colonna «%1» della tabella %2 (%3)"_s.arg(
                text(column->name), text(table.name), typeName(column->type));
        }
        if (column->type == ColumnType::Blob && !base64::isValid(cell.value.text)) {
            return u"la colonna «%1» della tabella %2 non contiene Base64 valido"_s.arg(
                text(column->name), text(table.name));
        }
        if (auto problem = ruleProblem(table, *column, row, cell.value))
            return problem;
    }
    for (const Column &column : table.columns) {
        if (column.required && !row.find(column.name))
            return u"manca un valore obbligatorio (%1.%2)"_s.arg(text(table.name), text(column.name));
    }
    return std::nullopt;
}

RowWriter::RowWriter(SQLite::Database &db) : m_db(db) { }

RowWriter::~RowWriter() = default;

SQLite::Statement &RowWriter::statement(const TableDescription &table, unsigned columns)
{
    // For example, fields is index 1 in allTables, so fields with its first three columns present
    // gives the key (1 << 32) | 7.
    const auto tableIndex
        = std::uint64_t(std::find(allTables().begin(), allTables().end(), &table) - allTables().begin());
    auto &statement = m_statements[tableIndex << 32 | columns];
    if (!statement) {
        std::string names;
        std::string placeholders;
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            if (!(columns & (1u << i)))
                continue;
            // Column names are double-quoted and listed in declaration order, the same order
            // insert uses when it binds.
            names += (names.empty() ? "\"" : ", \"") + std::string(table.columns[i].name) + '"';
            placeholders += placeholders.empty() ? "?" : ", ?";
        }
        statement = std::make_unique<SQLite::Statement>(
            m_db, s::sql({ "INSERT INTO \"", table.name, "\" (", names, ") VALUES (", placeholders, ")" }));
    }
    return *statement;
}

void RowWriter::insert(const TableDescription &table, const Row &row, std::initializer_list<Override> overrides)
{
    // Which column each bound value comes from: the row's member, or an override.
    std::array<const Value *, 8> values {};
    std::array<const Override *, 8> replaced {};
    unsigned columns = 0;
    for (const Cell &cell : row) {
        const int index = columnIndex(table, cell.name);
        Q_ASSERT(index >= 0);
        values[std::size_t(index)] = &cell.value;
        columns |= 1u << index;
    }
    // Overrides are applied after the row's cells, so an override wins over a cell for the same
    // column.
    for (const Override &override : overrides) {
        const int index = columnIndex(table, override.name);
        Q_ASSERT(index >= 0);
        replaced[std::size_t(index)] = &override;
        columns |= 1u << index;
    }
    SQLite::Statement &insert = statement(table, columns);
    int position = 0;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        if (!(columns & (1u << i)))
            continue;
        // Positions are 1-based and count only the columns present. For example, with columns 0
        // and 2 present, column 2 is bound at position 2.
        ++position;
        if (const Override *override = replaced[i]) {
            // bindNoCopy does not copy, so the override strings and the row's text must outlive
            // exec, which runs before this method returns.
            if (const auto *textValue = std::get_if<std::string>(&override->value))
                insert.bindNoCopy(position, *textValue);
            else
                insert.bind(position, std::get<std::int64_t>(override->value));
            continue;
        }
        const Value &value = *values[i];
        switch (value.kind) {
        case Value::Kind::Text:
            insert.bindNoCopy(position, value.text);
            break;
        case Value::Kind::Integer:
            insert.bind(position, value.integer);
            break;
        case Value::Kind::Blob:
            // m_blob is reused across rows. Binding it without a copy holds because exec runs
            // before the next decode overwrites it.
            if (!base64::decode(value.text, m_blob)) {
                throw FormatError(
                    u"Dati non validi: la colonna «%1» non contiene Base64 valido"_s.arg(text(table.columns[i].name)));
            }
            insert.bindNoCopy(position, m_blob.constData(), int(m_blob.size()));
            break;
        default:
            // Any other kind, such as Null, is bound as SQL NULL.
            insert.bind(position);
        }
    }
    insert.exec();
    // reset lets the cached statement be bound again for the next row of the same shape.
    insert.reset();
}

} // namespace velmora::backup
