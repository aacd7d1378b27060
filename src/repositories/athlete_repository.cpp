/*
 * Stores athlete sheets in SQLite: one row in the sheets table and, for each sheet, rows in child
 * tables keyed by the sheet's id. Each public method wraps its work so that a SQLite failure
 * surfaces as an Error with an Italian context; onStoredSheet also names the sheet. Writes run in
 * one transaction and replace a sheet's child rows wholesale. stored copies a set of sheets' raw
 * rows, table by table, into a StoredSheets; keepOnly trims it, and restore inserts the rows back
 * so deleted sheets return as they were.
 */
#include "repositories/athlete_repository.h"

#include "data/assessment_definitions.h"
#include "database/app_database.h"
#include "database/database_error.h"
#include "database/raw_query.h"
#include "database/schema.h"
#include "models/sheet_identity.h"
#include "repositories/sheet_loader.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

namespace sheets = schema::sheets;
namespace fields = schema::fields;
namespace checks = schema::checks;
namespace assessments = schema::assessments;
using schema::columnList;
using schema::sql;

// Deletes the sheet's rows in every child table first, then inserts its fields, checks and
// assessments afresh, so rows for keys no longer in the sheet disappear. Each insert statement is
// prepared once and reset after every row, so it can run again with new bindings.
void insertChildren(SQLite::Database &db, const AthleteSheet &sheet)
{
    const std::string id = sheet.id().toStdString();
    for (const auto table : schema::childTables) {
        // Every child table names its sheet the same way.
        SQLite::Statement remove(db, sql({ "DELETE FROM ", table, " WHERE ", fields::athleteId, " = ?" }));
        remove.bind(1, id);
        remove.exec();
    }

    SQLite::Statement field(db,
        sql({ "INSERT INTO ", fields::table, " (", columnList({ fields::athleteId, fields::key, fields::value }),
            ") VALUES (?, ?, ?)" }));
    for (auto it = sheet.fields().cbegin(); it != sheet.fields().cend(); ++it) {
        field.bind(1, id);
        field.bind(2, it.key().toStdString());
        field.bind(3, it.value().toStdString());
        field.exec();
        field.reset();
    }
    SQLite::Statement check(db,
        sql({ "INSERT INTO ", checks::table, " (", columnList({ checks::athleteId, checks::key, checks::value }),
            ") VALUES (?, ?, ?)" }));
    for (auto it = sheet.checks().cbegin(); it != sheet.checks().cend(); ++it) {
        check.bind(1, id);
        check.bind(2, it.key().toStdString());
        // Checks are stored as 1 or 0.
        check.bind(3, it.value() ? 1 : 0);
        check.exec();
        check.reset();
    }
    SQLite::Statement entry(db,
        sql({ "INSERT INTO ", assessments::table, " (",
            columnList({ assessments::athleteId, assessments::itemId, assessments::score, assessments::priority,
                assessments::notes }),
            ") VALUES (?, ?, ?, ?, ?)" }));
    for (auto it = sheet.assessments().cbegin(); it != sheet.assessments().cend(); ++it) {
        entry.bind(1, id);
        entry.bind(2, it.key().toStdString());
        entry.bind(3, it->score);
        entry.bind(4, it->priority.toStdString());
        entry.bind(5, it->notes.toStdString());
        entry.exec();
        entry.reset();
    }
}

SQLite::Database &connection()
{
    return AppDatabase::instance().connection();
}

// How the coach knows the stored sheet `id`, for a message about it; "la scheda" when even
// that cannot be read.
QString storedDescription(const QString &id)
{
    // Three subqueries take the surname, first name and sheet date from the fields table by key; a
    // missing field comes back as NULL.
    try {
        SQLite::Statement query(connection(),
            sql({ "SELECT s.", sheets::createdAt, ", (SELECT ", fields::value, " FROM ", fields::table, " WHERE ",
                fields::athleteId, " = s.", sheets::id, " AND ", fields::key, " = ?), (SELECT ", fields::value,
                " FROM ", fields::table, " WHERE ", fields::athleteId, " = s.", sheets::id, " AND ", fields::key,
                " = ?), (SELECT ", fields::value, " FROM ", fields::table, " WHERE ", fields::athleteId, " = s.",
                sheets::id, " AND ", fields::key, " = ?) FROM ", sheets::table, " s WHERE s.", sheets::id, " = ?" }));
        query.bind(1, keys::cognome.toStdString());
        query.bind(2, keys::nome.toStdString());
        query.bind(3, keys::dataScheda.toStdString());
        query.bind(4, id.toStdString());
        if (query.executeStep()) {
            const auto text = [&](int column) {
                return QString::fromUtf8(query.getColumn(column).getText());
            };
            // No row, or a creation time that does not parse, falls through to the generic
            // description.
            if (const auto created = Timestamp::parse(text(0)))
                return identity::sheetDescription(text(1), text(2), text(3), *created);
        }
    } catch (const std::exception &) {
        // The message goes without the name.
    }
    return u"la scheda"_s;
}

// `body`, whose SQLite failure says "`doing` la scheda di … del …".
template<typename Body> decltype(auto) onStoredSheet(const QString &doing, const QString &id, Body &&body)
{
    // Errors that already carry a message pass through untouched. Any other failure is rethrown
    // with `doing` followed by the sheet's description as context.
    try {
        return body();
    } catch (const Error &) {
        throw;
    } catch (...) {
        rethrowWithContext(doing + u' ' + storedDescription(id));
    }
}

} // namespace

QList<AthleteSheet> AthleteRepository::findAll() const
{
    // The ids are read first and each sheet is then loaded on its own; a sheet gone between the
    // two steps is skipped.
    const QStringList ids
        = withDatabaseContext(u"Impossibile leggere le schede"_s, [] { return loadSheetIds(connection()); });
    QList<AthleteSheet> sheets;
    sheets.reserve(ids.size());
    for (const QString &id : ids) {
        if (std::optional<AthleteSheet> sheet = find(id))
            sheets.append(std::move(*sheet));
    }
    return sheets;
}

QList<SheetSummary> AthleteRepository::summaries() const
{
    return withDatabaseContext(u"Impossibile leggere le schede"_s, [] { return loadSummaries(connection()); });
}

std::optional<AthleteSheet> AthleteRepository::find(const QString &id) const
{
    return onStoredSheet(u"Impossibile leggere"_s, id, [&] { return loadSheet(connection(), id); });
}

std::optional<QByteArray> AthleteRepository::photo(const QString &id) const
{
    return withDatabaseContext(u"Impossibile leggere la foto della scheda"_s, [&]() -> std::optional<QByteArray> {
        SQLite::Statement query(
            connection(), sql({ "SELECT ", sheets::photo, " FROM ", sheets::table, " WHERE ", sheets::id, " = ?" }));
        query.bind(1, id.toStdString());
        // No row, or a NULL photo, gives nothing; otherwise the blob is copied into the returned
        // bytes.
        if (!query.executeStep() || query.getColumn(0).isNull())
            return std::nullopt;
        const SQLite::Column photo = query.getColumn(0);
        return QByteArray(static_cast<const char *>(photo.getBlob()), photo.getBytes());
    });
}

QHash<QString, QHash<QString, int>> AthleteRepository::scores(const QStringList &ids) const
{
    return withDatabaseContext(u"Impossibile leggere le valutazioni"_s, [&] {
        QHash<QString, QHash<QString, int>> bySheet;
        SQLite::Statement query(connection(),
            sql({ "SELECT ", assessments::itemId, ", ", assessments::score, " FROM ", assessments::table, " WHERE ",
                assessments::athleteId, " = ?" }));
        for (const QString &id : ids) {
            query.bind(1, id.toStdString());
            // operator[] creates an entry for every requested id, so an id without assessments
            // maps to an empty hash. A repeated id is read again into the same hash.
            QHash<QString, int> &scores = bySheet[id];
            while (query.executeStep())
                scores.insert(QString::fromUtf8(query.getColumn(0).getText()), query.getColumn(1).getInt());
            // The one prepared statement is reset before the next id is bound.
            query.reset();
        }
        return bySheet;
    });
}

bool AthleteRepository::exists(const QString &id) const
{
    return withDatabaseContext(u"Impossibile leggere le schede"_s, [&] {
        SQLite::Statement query(connection(), sql({ "SELECT 1 FROM ", sheets::table, " WHERE ", sheets::id, " = ?" }));
        query.bind(1, id.toStdString());
        // True as soon as one row comes back.
        return query.executeStep();
    });
}

void AthleteRepository::save(const AthleteSheet &sheet) const
{
    // INSERT OR REPLACE replaces a row that conflicts on a unique key.
    write(sheet, "INSERT OR REPLACE");
}

void AthleteRepository::create(const AthleteSheet &sheet) const
{
    // A plain INSERT fails on a uniqueness conflict instead of replacing the row.
    write(sheet, "INSERT");
}

// The sheet row and its children go in one transaction. If anything throws before commit, the
// transaction's destructor rolls back, so no half-written sheet remains.
void AthleteRepository::write(const AthleteSheet &sheet, std::string_view insert)
{
    withDatabaseContext(u"Impossibile salvare "_s + sheet.description(), [&] {
        SQLite::Database &db = connection();
        SQLite::Transaction transaction(db);
        SQLite::Statement row(db,
            sql({ insert, " INTO ", sheets::table, " (",
                columnList({ sheets::id, sheets::createdAt, sheets::updatedAt, sheets::photo, sheets::authorFirstName,
                    sheets::authorLastName, sheets::isImported }),
                ") VALUES (?, ?, ?, ?, ?, ?, ?)" }));
        row.bind(1, sheet.id().toStdString());
        row.bind(2, sheet.createdAt().toString().toStdString());
        row.bind(3, sheet.updatedAt().toString().toStdString());
        // A missing photo is stored as NULL, which photo() reads back as nothing.
        if (sheet.photoBytes())
            row.bind(4, sheet.photoBytes()->constData(), int(sheet.photoBytes()->size()));
        else
            row.bind(4);
        row.bind(5, sheet.authorFirstName().toStdString());
        row.bind(6, sheet.authorLastName().toStdString());
        row.bind(7, sheet.isImported() ? 1 : 0);
        row.exec();
        insertChildren(db, sheet);
        transaction.commit();
    });
}

void AthleteRepository::remove(const QString &id) const
{
    onStoredSheet(u"Impossibile eliminare"_s, id, [&] {
        // Deletes the sheet row by id; when no row matches, this is no error.
        SQLite::Statement remove(connection(), sql({ "DELETE FROM ", sheets::table, " WHERE ", sheets::id, " = ?" }));
        remove.bind(1, id.toStdString());
        remove.exec();
    });
}

void StoredSheets::keepOnly(const QStringList &ids)
{
    // Drops the ids, and the rows of every table, whose sheet is not in `ids`, keeping the order
    // of what stays.
    m_ids.removeIf([&](const QString &id) { return !ids.contains(id); });
    for (Table &table : m_tables)
        std::erase_if(table.rows, [&](const Row &row) { return !ids.contains(row.sheetId); });
}

StoredSheets AthleteRepository::stored(const QStringList &ids) const
{
    return withDatabaseContext(u"Impossibile leggere le schede"_s, [&] {
        SQLite::Database &db = connection();
        StoredSheets stored;
        // Reads one table's rows for every requested id into a new Table. The column names are
        // kept in SELECT * order so that restore can name them the same way.
        const auto read = [&](std::string_view table, std::string_view sheetColumn) {
            StoredSheets::Table &rows = stored.m_tables.emplace_back();
            rows.name = std::string(table);
            RawQuery query(db, sql({ "SELECT * FROM ", table, " WHERE ", sheetColumn, " = ?1" }));
            for (int c = 0; c < query.columnCount(); ++c)
                rows.columns.emplace_back(query.columnName(c));
            for (const QString &id : ids) {
                query.bindText(1, id.toUtf8());
                while (query.next()) {
                    StoredSheets::Row &row = rows.rows.emplace_back();
                    row.sheetId = id;
                    for (int c = 0; c < query.columnCount(); ++c) {
                        StoredSheets::Value &value = row.values.emplace_back();
                        switch (query.type(c)) {
                        // NULL leaves the value as emplace_back made it.
                        case RawQuery::Type::Null:
                            break;
                        case RawQuery::Type::Integer:
                            value.type = StoredSheets::Value::Type::Integer;
                            value.integer = query.integer(c);
                            break;
                        case RawQuery::Type::Real:
                            value.type = StoredSheets::Value::Type::Real;
                            value.real = query.real(c);
                            break;
                        case RawQuery::Type::Text:
                            value.type = StoredSheets::Value::Type::Text;
                            value.bytes = query.text(c).toByteArray();
                            break;
                        case RawQuery::Type::Blob:
                            value.type = StoredSheets::Value::Type::Blob;
                            value.bytes = query.blob(c).toByteArray();
                            break;
                        }
                    }
                    // Only ids with a sheet row are listed, each once, in the order of `ids`.
                    if (table == sheets::table && !stored.m_ids.contains(id))
                        stored.m_ids.append(id);
                }
                query.reset();
            }
        };
        // The sheets table is read first, so it becomes the first Table and restore inserts it
        // before the children.
        read(sheets::table, sheets::id);
        for (const auto table : schema::childTables)
            read(table, fields::athleteId);
        return stored;
    });
}

void AthleteRepository::restore(const StoredSheets &stored) const
{
    withDatabaseContext(u"Impossibile ripristinare le schede eliminate"_s, [&] {
        SQLite::Database &db = connection();
        SQLite::Transaction transaction(db);
        // The sheets' rows come first: the child rows refer to them.
        for (const StoredSheets::Table &table : stored.m_tables) {
            std::string columns;
            std::string places;
            for (const std::string &column : table.columns) {
                // Each column name is quoted as an identifier. For columns id and notes, this
                // gives "id", "notes" and ?, ?.
                columns += (columns.empty() ? "" : ", ") + ('"' + column + '"');
                places += places.empty() ? "?" : ", ?";
            }
            SQLite::Statement insert(db, sql({ "INSERT INTO ", table.name, " (", columns, ") VALUES (", places, ")" }));
            for (const StoredSheets::Row &row : table.rows) {
                // Values are bound by position, matching the column order read from SELECT *.
                for (size_t c = 0; c < row.values.size(); ++c) {
                    const StoredSheets::Value &value = row.values[c];
                    const int index = int(c) + 1;
                    switch (value.type) {
                    case StoredSheets::Value::Type::Null:
                        insert.bind(index);
                        break;
                    case StoredSheets::Value::Type::Integer:
                        insert.bind(index, static_cast<int64_t>(value.integer));
                        break;
                    case StoredSheets::Value::Type::Real:
                        insert.bind(index, value.real);
                        break;
                    case StoredSheets::Value::Type::Text:
                        // Text bytes are bound as they were read, with their stored length.
                        insert.bind(index, std::string(value.bytes.constData(), size_t(value.bytes.size())));
                        break;
                    case StoredSheets::Value::Type::Blob:
                        insert.bind(index, value.bytes.constData(), int(value.bytes.size()));
                        break;
                    }
                }
                insert.exec();
                insert.reset();
            }
        }
        // One commit covers every table, so a failure in any insert restores nothing.
        transaction.commit();
    });
}

} // namespace velmora
