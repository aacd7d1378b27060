/*
 * Writes the database into a backup document. writeDocument opens one deferred read transaction
 * and goes through allTables in turn. For each table, writeTable runs the SELECT that selectRows
 * builds and streams every row to the DocumentWriter, one member per column. With sheet ids the
 * query is narrowed: sheets by their id, settings to the two technician keys, and every other
 * table by its owner column. Assessment rows whose item is not in the catalogue are left out and
 * not counted, and the returned total is the number of sheet rows written.
 */
#include "services/backup/backup_export.h"

#include "backup/document_writer.h"
#include "database/database_error.h"
#include "database/raw_query.h"
#include "database/schema.h"
#include "repositories/settings_repository.h"
#include "services/backup/backup_tables.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

namespace velmora::backup {

using namespace Qt::StringLiterals;

namespace {

// "SELECT a, b FROM table", narrowed to the rows a partial document holds, with the values to
// bind in order.
std::string selectRows(const TableDescription &table, const std::optional<QStringList> &sheetIds, QStringList &values)
{
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < table.columns.size(); ++i)
        sql += (i == 0 ? "\"" : ", \"") + std::string(table.columns[i].name) + '"';
    sql += schema::sql({ " FROM ", table.name });
    // With no ids every row is taken, and `values` stays empty, so the caller binds nothing.
    if (!sheetIds)
        return sql;
    std::string_view column;
    // Tables are told apart by address, so only the very descriptions sheetsTable and
    // settingsTable return take these branches.
    if (&table == &sheetsTable()) {
        column = schema::sheets::id;
        values = *sheetIds;
    } else if (&table == &settingsTable()) {
        column = schema::settings::key;
        values = { settingKeys::technicianFirstName, settingKeys::technicianLastName };
    } else {
        // `table.owner` is the index of the column holding the sheet id the row belongs to.
        column = table.columns[std::size_t(table.owner)].name;
        values = *sheetIds;
    }
    sql += schema::sql({ " WHERE ", column, " IN (" });
    // One placeholder per value: three ids give " IN (?,?,?)".
    for (qsizetype i = 0; i < values.size(); ++i)
        sql += (i == 0 ? "?" : ",?");
    return sql + ")";
}

qsizetype writeTable(
    SQLite::Database &db, DocumentWriter &writer, const TableDescription &table, const std::optional<QStringList> &ids)
{
    writer.beginTable(table.name);
    QStringList values;
    RawQuery query(db, selectRows(table, ids, values));
    // SQLite numbers its placeholders from 1, hence `i + 1`.
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bindText(int(i + 1), values[i].toUtf8());
    // An item outside the catalogue stays in its sheet but is shown nowhere, and no import takes
    // it: a backup that carried it could not be restored.
    const int item
        = &table == &assessmentsTable() ? int(table.column(schema::assessments::itemId) - table.columns.data()) : -1;
    qsizetype count = 0;
    while (query.next()) {
        if (item >= 0
            && !isCatalogueItem(std::string_view(query.text(item).data(), std::size_t(query.text(item).size()))))
            continue;
        ++count;
        writer.beginRow();
        for (std::size_t i = 0; i < table.columns.size(); ++i) {
            const int column = int(i);
            writer.member(table.columns[i].name);
            // Each value is written as the type SQLite reports for it in this row, so one column
            // can yield different JSON types from row to row.
            switch (query.type(column)) {
            case RawQuery::Type::Integer:
                writer.integer(query.integer(column));
                break;
            case RawQuery::Type::Real:
                writer.real(query.real(column));
                break;
            case RawQuery::Type::Text: {
                const QByteArrayView text = query.text(column);
                writer.text(std::string_view(text.data(), std::size_t(text.size())));
                break;
            }
            case RawQuery::Type::Blob:
                writer.blob(query.blob(column));
                break;
            case RawQuery::Type::Null:
                writer.null();
                break;
            }
        }
        writer.endRow();
    }
    writer.endTable();
    return count;
}

} // namespace

qsizetype writeDocument(SQLite::Database &db, DocumentWriter &writer, const std::optional<QStringList> &sheetIds)
{
    return withDatabaseContext(u"Impossibile leggere il database da esportare"_s, [&] {
        // One snapshot: a sheet saved meanwhile is in the file whole or not at all.
        SQLite::Transaction reading(db, SQLite::TransactionBehavior::DEFERRED);
        qsizetype sheets = 0;
        // Only the count from the sheets table's pass is returned; the other tables' counts are
        // dropped.
        for (const TableDescription *table : allTables()) {
            const qsizetype count = writeTable(db, writer, *table, sheetIds);
            if (table == &sheetsTable())
                sheets = count;
        }
        // The document is finished inside the transaction, after every table has been written.
        writer.finish();
        return sheets;
    });
}

} // namespace velmora::backup
