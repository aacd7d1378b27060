/*
 * Rebuilds sheets from the sheet table and its three child tables (fields, checks, assessments)
 * through RawQuery, checking each column's stored type before it reads the column. loadSheet reads
 * one sheet row with readSheetRow and readPhoto, then readChildrenOf runs one query per entry of
 * childTables, bound to the id exactly as stored. loadSummaries reads every sheet row, with one
 * LEFT JOIN per summary field key in place of the child rows, and loadSheetIds only lists the ids.
 * A bad id, time or value throws a DatabaseError from sheetError or missingId, and sheetNamed
 * names the sheet by athlete and date.
 */
#include "repositories/sheet_loader.h"

#include "data/assessment_definitions.h"
#include "database/database_error.h"
#include "database/raw_query.h"
#include "database/schema.h"
#include "models/sheet_identity.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace velmora {

using namespace Qt::StringLiterals;
using Type = RawQuery::Type;

namespace {

namespace sheets = schema::sheets;
namespace fields = schema::fields;
namespace checks = schema::checks;
namespace assessments = schema::assessments;

// A sheet as the coach knows it: its athlete and its date, never its id or the file it is in.
QString sheetNamed(SQLite::Database &db, const QString &id)
{
    // Any std::exception thrown while naming falls back to the generic wording, so building the
    // error for a broken sheet does not throw a different error in its place.
    try {
        QString surname;
        QString name;
        QString date;
        SQLite::Statement field(db,
            schema::sql({ "SELECT ", schema::columnList({ fields::key, fields::value }), " FROM ", fields::table,
                " WHERE ", fields::athleteId, " = ?" }));
        field.bind(1, id.toStdString());
        while (field.executeStep()) {
            const QString key = QString::fromStdString(field.getColumn(0).getString());
            const QString value = QString::fromStdString(field.getColumn(1).getString());
            // Only the surname, first name and sheet date matter here; if a key appears twice, the
            // row read last wins.
            if (key == keys::cognome)
                surname = value;
            else if (key == keys::nome)
                name = value;
            else if (key == keys::dataScheda)
                date = value;
        }
        SQLite::Statement sheet(
            db, schema::sql({ "SELECT ", sheets::createdAt, " FROM ", sheets::table, " WHERE ", sheets::id, " = ?" }));
        sheet.bind(1, id.toStdString());
        // A creation time that is missing or does not parse leaves created empty.
        const std::optional<Timestamp> created = sheet.executeStep()
            ? Timestamp::parse(QString::fromStdString(sheet.getColumn(0).getString()))
            : std::nullopt;
        // The full description needs a parseable creation time or sheet date, with a default
        // Timestamp standing in when only the date parses. Otherwise the names are used alone:
        // surname " Rossi " and an empty name give "la scheda di Rossi", and two blank names give
        // the generic wording.
        if (created || Timestamp::parse(date))
            return identity::sheetDescription(surname, name, date, created.value_or(Timestamp()));
        const QString who = (surname.trimmed() + u' ' + name.trimmed()).trimmed();
        return who.isEmpty() ? u"una scheda del database"_s : u"la scheda di "_s + who;
    } catch (const std::exception &) {
        return u"una scheda del database"_s;
    }
}

// The sheet by its id and the database by its path, for the command line; by its athlete and
// date for the window.
DatabaseError sheetError(SQLite::Database &db, const QString &id, const QString &problem)
{
    QString named = sheetNamed(db, id);
    // Capitalises the first letter, since the name opens the window's sentence.
    named[0] = named[0].toUpper();
    return DatabaseError(
        u"Scheda %1 non valida nel database %2: %3"_s.arg(id, QString::fromStdString(db.getFilename()), problem),
        u"%1 non è valida: %2"_s.arg(named, problem));
}

DatabaseError missingId(SQLite::Database &db)
{
    return DatabaseError(
        u"Scheda senza identificativo valido nel database %1"_s.arg(QString::fromStdString(db.getFilename())),
        u"Una scheda del database non ha un identificativo valido"_s);
}

QString text(QByteArrayView utf8)
{
    return QString::fromUtf8(utf8);
}

// ---- The sheet row

// Its columns, in the order read below; `photo` may stand for an expression over the photo.
std::string sheetColumns(std::string_view photo = sheets::photo)
{
    // Indexes 0 to 6: readSheetRow reads 0, 1, 2, 4, 5 and 6, readPhoto reads 3, and loadSummaries
    // starts its joined values at 7.
    return schema::columnList({ sheets::id, sheets::createdAt, sheets::updatedAt, photo, sheets::authorFirstName,
        sheets::authorLastName, sheets::isImported });
}

struct SheetRow {
    AthleteSheet::Init init;
    // As stored, which is what child rows refer to.
    QByteArray rawId;
};

Timestamp readTimestamp(SQLite::Database &db, const RawQuery &row, int column, const QString &id, const QString &name)
{
    if (row.type(column) != Type::Text)
        throw sheetError(db, id, u"%1 mancante"_s.arg(name));
    const QString stored = text(row.text(column));
    const auto parsed = Timestamp::parse(stored);
    if (!parsed)
        throw sheetError(db, id, u"%1 non valida (%2)"_s.arg(name, stored));
    return *parsed;
}

QString readOptionalText(SQLite::Database &db, const RawQuery &row, int column, const QString &id, const QString &name)
{
    const Type type = row.type(column);
    // NULL reads as an empty string, while any other type that is not text, such as a number,
    // fails the sheet.
    if (type == Type::Null)
        return QString();
    if (type != Type::Text)
        throw sheetError(db, id, u"%1 non è un testo"_s.arg(name));
    return text(row.text(column));
}

// Reads the columns of sheetColumns from `row`, starting at column 0, photo excepted.
SheetRow readSheetRow(SQLite::Database &db, const RawQuery &row)
{
    if (row.type(0) != Type::Text) {
        throw missingId(db);
    }
    SheetRow sheet;
    // The id is kept as the stored bytes for the child queries, because decoding to QString and
    // encoding again can change bytes that are not valid UTF-8, and then the child rows would no
    // longer match.
    sheet.rawId = row.text(0).toByteArray();
    const QString id = text(sheet.rawId);
    sheet.init.id = id;
    sheet.init.createdAt = readTimestamp(db, row, 1, id, u"data di creazione"_s);
    sheet.init.updatedAt = readTimestamp(db, row, 2, id, u"data di modifica"_s);
    sheet.init.authorFirstName = readOptionalText(db, row, 4, id, u"nome dell’autore"_s);
    sheet.init.authorLastName = readOptionalText(db, row, 5, id, u"cognome dell’autore"_s);
    // Only an integer 1 marks an import; NULL, 0, the text "1" and any other value read as not
    // imported.
    sheet.init.isImported = row.type(6) == Type::Integer && row.integer(6) == 1;
    return sheet;
}

void readPhoto(const RawQuery &row, int column, AthleteSheet::Init &init)
{
    // Only NULL leaves photoBytes unset; the type of any other value is not checked here.
    if (!row.isNull(column))
        init.photoBytes = row.blob(column).toByteArray();
}

// ---- Child rows

QString readFieldValue(SQLite::Database &db, const RawQuery &row, int column, const QString &id, const QString &key)
{
    if (row.type(column) != Type::Text)
        throw sheetError(db, id, u"il campo %1 non è un testo"_s.arg(key));
    return text(row.text(column));
}

AssessmentEntry readEntry(SQLite::Database &db, const RawQuery &row, int column, const QString &id, const QString &item)
{
    if (row.type(column) != Type::Integer)
        throw sheetError(db, id, u"il punteggio di %1 non è un numero intero"_s.arg(item));
    // The score must be an integer, and priority and notes must both be text, with NULL counting
    // as invalid for each.
    if (row.type(column + 1) != Type::Text || row.type(column + 2) != Type::Text)
        throw sheetError(db, id, u"la valutazione %1 non è valida"_s.arg(item));
    return AssessmentEntry { int(row.integer(column)), text(row.text(column + 1)), text(row.text(column + 2)) };
}

bool readCheck(const RawQuery &row, int column)
{
    // Anything but an integer 1 reads as unchecked, so a bad check value never fails the sheet.
    return row.type(column) == Type::Integer && row.integer(column) == 1;
}

// Each child table read the same way: which columns, and how a row goes into the sheet.
struct ChildTable {
    std::string_view athleteId;
    std::string select; // the sheet's id, the key, then the row's values
    // Adds the row to the sheet; a key the sheet has already takes the row's value.
    void (*add)(SQLite::Database &db, const RawQuery &row, AthleteSheet::Init &sheet);
};

// Each select puts the owning sheet's id at column 0, the key at 1 and the values from 2, which is
// where every add reads them. readChildrenOf appends the WHERE clause.
const ChildTable childTables[] = {
    { fields::athleteId,
        schema::sql({ "SELECT ", schema::columnList({ fields::athleteId, fields::key, fields::value }), " FROM ",
            fields::table }),
        [](SQLite::Database &db, const RawQuery &row, AthleteSheet::Init &sheet) {
            // The key is read as text without a type check; only the value goes through
            // readFieldValue.
            const QString key = text(row.text(1));
            sheet.fields.insert(key, readFieldValue(db, row, 2, sheet.id, key));
        } },
    { checks::athleteId,
        schema::sql({ "SELECT ", schema::columnList({ checks::athleteId, checks::key, checks::value }), " FROM ",
            checks::table }),
        [](SQLite::Database &, const RawQuery &row, AthleteSheet::Init &sheet) {
            sheet.checks.insert(text(row.text(1)), readCheck(row, 2));
        } },
    { assessments::athleteId,
        schema::sql({ "SELECT ",
            schema::columnList({ assessments::athleteId, assessments::itemId, assessments::score, assessments::priority,
                assessments::notes }),
            " FROM ", assessments::table }),
        [](SQLite::Database &db, const RawQuery &row, AthleteSheet::Init &sheet) {
            const QString item = text(row.text(1));
            sheet.assessments.insert(item, readEntry(db, row, 2, sheet.id, item));
        } },
};

// The child rows of one sheet, each table in its key order: as reading the tables sheet by
// sheet gives them, where of two keys that decode to the same text the later one wins.
void readChildrenOf(SQLite::Database &db, const QByteArray &rawId, AthleteSheet::Init &sheet)
{
    for (const ChildTable &table : childTables) {
        // ?1 is bound to the raw id bytes, so a child row matches only the id exactly as the sheet
        // row stored it.
        RawQuery row(db, schema::sql({ table.select, " WHERE ", table.athleteId, " = ?1" }));
        row.bindText(1, rawId);
        while (row.next())
            table.add(db, row, sheet);
    }
}

} // namespace

QStringList loadSheetIds(SQLite::Database &db)
{
    QStringList ids;
    RawQuery row(
        db, schema::sql({ "SELECT ", sheets::id, " FROM ", sheets::table, " ORDER BY ", sheets::updatedAt, " DESC" }));
    while (row.next()) {
        // A single id that is not text fails the whole list instead of skipping that row.
        if (row.type(0) != Type::Text) {
            throw missingId(db);
        }
        ids.append(text(row.text(0)));
    }
    return ids;
}

std::optional<AthleteSheet> loadSheet(SQLite::Database &db, const QString &id)
{
    RawQuery row(
        db, schema::sql({ "SELECT ", sheetColumns(), " FROM ", sheets::table, " WHERE ", sheets::id, " = ?1" }));
    // The lookup uses the UTF-8 of the id, and the children are then fetched by the sheet row's
    // own stored bytes.
    row.bindText(1, id.toUtf8());
    if (!row.next())
        return std::nullopt;
    SheetRow sheet = readSheetRow(db, row);
    readPhoto(row, 3, sheet.init);
    readChildrenOf(db, sheet.rawId, sheet.init);
    return AthleteSheet(std::move(sheet.init));
}

QList<SheetSummary> loadSummaries(SQLite::Database &db)
{
    // One join per summary field, each a lookup in the primary key of the fields table.
    const QStringList &keys = SheetSummary::summaryFieldKeys();
    // The photo itself is not read: whether there is one is in the row's header.
    const std::string hasPhoto = schema::sql({ "typeof(", sheets::photo, ") = 'blob'" });
    std::string select = schema::sql({ "SELECT ", sheetColumns(hasPhoto) });
    std::string joins;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // Aliases are f0, f1 and so on, and join i binds its key to parameter i + 1. With two keys
        // the select ends in f0.value, f1.value and the joins use ?1 and ?2.
        const std::string alias = schema::sql({ "f", std::to_string(i) });
        select += schema::sql({ ", ", alias, ".", fields::value });
        // LEFT JOIN keeps a sheet that lacks a field; the missing value comes back as NULL and is
        // skipped below.
        joins += schema::sql({ " LEFT JOIN ", fields::table, " ", alias, " ON ", alias, ".", fields::athleteId, " = s.",
            sheets::id, " AND ", alias, ".", fields::key, " = ?", std::to_string(i + 1) });
    }
    RawQuery row(
        db, schema::sql({ select, " FROM ", sheets::table, " s", joins, " ORDER BY s.", sheets::updatedAt, " DESC" }));
    for (qsizetype i = 0; i < keys.size(); ++i)
        row.bindText(int(i + 1), keys[i].toUtf8());

    QList<SheetSummary> summaries;
    // The count comes from a separate query and only sizes the list; the rows themselves come from
    // the join.
    summaries.reserve(qsizetype(db.execAndGet(schema::sql({ "SELECT count(*) FROM ", sheets::table })).getInt64()));
    // The joined values follow the seven columns of sheetColumns, so key i sits at column 7 + i.
    const int firstField = 7;
    while (row.next()) {
        SheetRow sheet = readSheetRow(db, row);
        SheetSummary summary {
            .id = std::move(sheet.init.id),
            .createdAt = sheet.init.createdAt,
            .updatedAt = sheet.init.updatedAt,
            .authorFirstName = std::move(sheet.init.authorFirstName),
            .authorLastName = std::move(sheet.init.authorLastName),
            .isImported = sheet.init.isImported,
            .hasPhoto = row.integer(3) == 1,
        };
        summary.fields.reserve(keys.size());
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const int column = firstField + int(i);
            // A NULL from the join means the sheet lacks that field, but a value that is present
            // and not text still fails the sheet.
            if (!row.isNull(column))
                summary.fields.insertNew(keys[i], readFieldValue(db, row, column, summary.id, keys[i]));
        }
        summaries.append(std::move(summary));
    }
    return summaries;
}

} // namespace velmora
