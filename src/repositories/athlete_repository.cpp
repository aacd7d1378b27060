#include "repositories/athlete_repository.h"

#include "data/assessment_definitions.h"
#include "database/app_database.h"
#include "database/database_error.h"
#include "database/raw_query.h"

#include <QHash>

#include <future>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

QString textOf(sqlite3_stmt *stmt, int column)
{
    return QString::fromUtf8(
        reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)), sqlite3_column_bytes(stmt, column));
}

QByteArrayView rawTextOf(sqlite3_stmt *stmt, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    return QByteArrayView(text, sqlite3_column_bytes(stmt, column));
}

bool isText(sqlite3_stmt *stmt, int column)
{
    return sqlite3_column_type(stmt, column) == SQLITE_TEXT;
}

// Keys repeat on every sheet: one shared QString per distinct key saves an allocation
// and a UTF-8 decoding per row.
class KeyCache {
public:
    const QString &get(QByteArrayView raw)
    {
        const auto it = m_keys.constFind(QByteArray::fromRawData(raw.data(), raw.size()));
        if (it != m_keys.cend())
            return *it;
        return *m_keys.insert(raw.toByteArray(), QString::fromUtf8(raw));
    }

private:
    QHash<QByteArray, QString> m_keys;
};

// Child rows come grouped by sheet (each save inserts them together), so the last
// sheet found is almost always the next one asked for.
class SheetIndex {
public:
    void add(const QByteArray &id, qsizetype position) { m_positions.insert(id, position); }

    // The position of the sheet with this id, or -1 for rows of no loaded sheet.
    qsizetype find(QByteArrayView id)
    {
        if (m_lastPosition >= 0 && id == QByteArrayView(m_lastId))
            return m_lastPosition;
        const auto it = m_positions.constFind(QByteArray::fromRawData(id.data(), id.size()));
        m_lastId = id.toByteArray();
        m_lastPosition = it == m_positions.cend() ? -1 : *it;
        return m_lastPosition;
    }

private:
    QHash<QByteArray, qsizetype> m_positions;
    QByteArray m_lastId;
    qsizetype m_lastPosition = -1;
};

QString sheetError(const AthleteSheet::Init &sheet, const QString &problem)
{
    return u"Scheda %1 non valida nel database %2: %3"_s.arg(sheet.id, AppDatabase::instance().path(), problem);
}

Timestamp parseTimestamp(sqlite3_stmt *stmt, int column, const AthleteSheet::Init &sheet, const QString &name)
{
    if (!isText(stmt, column))
        throw DatabaseError(sheetError(sheet, u"%1 mancante"_s.arg(name)));
    const QString text = textOf(stmt, column);
    const auto parsed = Timestamp::parse(text);
    if (!parsed)
        throw DatabaseError(sheetError(sheet, u"%1 non valida (%2)"_s.arg(name, text)));
    return *parsed;
}

QString optionalText(sqlite3_stmt *stmt, int column, const AthleteSheet::Init &sheet, const QString &name)
{
    const int type = sqlite3_column_type(stmt, column);
    if (type == SQLITE_NULL)
        return QString();
    if (type != SQLITE_TEXT)
        throw DatabaseError(sheetError(sheet, u"%1 non è un testo"_s.arg(name)));
    return textOf(stmt, column);
}

QList<AthleteSheet::Init> loadSheetRows(SQLite::Database &db, SheetIndex &index)
{
    RawQuery query(db,
        "SELECT id, created_at, updated_at, photo, author_first_name, author_last_name, "
        "is_imported FROM athlete_sheets ORDER BY updated_at DESC");
    sqlite3_stmt *stmt = query.get();
    QList<AthleteSheet::Init> sheets;
    while (query.next()) {
        AthleteSheet::Init sheet;
        if (!isText(stmt, 0)) {
            throw DatabaseError(
                u"Scheda senza identificativo valido nel database %1"_s.arg(AppDatabase::instance().path()));
        }
        sheet.id = textOf(stmt, 0);
        sheet.createdAt = parseTimestamp(stmt, 1, sheet, u"data di creazione"_s);
        sheet.updatedAt = parseTimestamp(stmt, 2, sheet, u"data di modifica"_s);
        if (sqlite3_column_type(stmt, 3) != SQLITE_NULL) {
            const auto *blob = static_cast<const char *>(sqlite3_column_blob(stmt, 3));
            sheet.photoBytes = QByteArray(blob, sqlite3_column_bytes(stmt, 3));
        }
        sheet.authorFirstName = optionalText(stmt, 4, sheet, u"nome dell’autore"_s);
        sheet.authorLastName = optionalText(stmt, 5, sheet, u"cognome dell’autore"_s);
        sheet.isImported = sqlite3_column_type(stmt, 6) == SQLITE_INTEGER && sqlite3_column_int64(stmt, 6) == 1;
        index.add(rawTextOf(stmt, 0).toByteArray(), sheets.size());
        sheets.append(std::move(sheet));
    }
    return sheets;
}

// Reads one child table whole and hands each row to `apply` with its sheet's position.
template<typename Apply> void loadChildren(SQLite::Database &db, const char *sql, SheetIndex &index, Apply &&apply)
{
    RawQuery query(db, sql);
    sqlite3_stmt *stmt = query.get();
    while (query.next()) {
        const qsizetype position = index.find(rawTextOf(stmt, 0));
        if (position >= 0)
            apply(stmt, position);
    }
}

void insertChildren(SQLite::Database &db, const AthleteSheet &sheet)
{
    const std::string id = sheet.id().toStdString();
    for (const char *table : { "athlete_fields", "athlete_checks", "assessments" }) {
        SQLite::Statement remove(db, std::string("DELETE FROM ") + table + " WHERE athlete_id = ?");
        remove.bind(1, id);
        remove.exec();
    }

    SQLite::Statement field(db, "INSERT INTO athlete_fields (athlete_id, field_key, value) VALUES (?, ?, ?)");
    for (auto it = sheet.fields().cbegin(); it != sheet.fields().cend(); ++it) {
        field.bind(1, id);
        field.bind(2, it.key().toStdString());
        field.bind(3, it.value().toStdString());
        field.exec();
        field.reset();
    }
    SQLite::Statement check(db, "INSERT INTO athlete_checks (athlete_id, check_key, value) VALUES (?, ?, ?)");
    for (auto it = sheet.checks().cbegin(); it != sheet.checks().cend(); ++it) {
        check.bind(1, id);
        check.bind(2, it.key().toStdString());
        check.bind(3, it.value() ? 1 : 0);
        check.exec();
        check.reset();
    }
    SQLite::Statement entry(
        db, "INSERT INTO assessments (athlete_id, assessment_id, score, priority, notes) VALUES (?, ?, ?, ?, ?)");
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

// Each loader reads one child table whole into one map per sheet, by the sheet's position.
// They only read `sheets` (for error messages), so they can run on separate threads, each
// with its own connection and index.
QList<FieldMap> loadFields(SQLite::Database &db, SheetIndex index, const QList<AthleteSheet::Init> &sheets)
{
    KeyCache keys;
    QList<FieldMap> fields(sheets.size());
    qsizetype lastSize = 0;
    loadChildren(db, "SELECT athlete_id, field_key, value FROM athlete_fields", index,
        [&](sqlite3_stmt *stmt, qsizetype position) {
            const QString &key = keys.get(rawTextOf(stmt, 1));
            if (!isText(stmt, 2))
                throw DatabaseError(sheetError(sheets[position], u"il campo %1 non è un testo"_s.arg(key)));
            FieldMap &map = fields[position];
            if (map.isEmpty())
                map.reserve(lastSize); // sheets look alike: size each map like the last one
            map.insert(map.cend(), key, textOf(stmt, 2));
            lastSize = map.size();
        });
    return fields;
}

QList<CheckMap> loadChecks(SQLite::Database &db, SheetIndex index, const QList<AthleteSheet::Init> &sheets)
{
    KeyCache keys;
    QList<CheckMap> checks(sheets.size());
    loadChildren(db, "SELECT athlete_id, check_key, value FROM athlete_checks", index,
        [&](sqlite3_stmt *stmt, qsizetype position) {
            const bool value = sqlite3_column_type(stmt, 2) == SQLITE_INTEGER && sqlite3_column_int64(stmt, 2) == 1;
            checks[position].insert(checks[position].cend(), keys.get(rawTextOf(stmt, 1)), value);
        });
    return checks;
}

QList<AssessmentMap> loadAssessments(SQLite::Database &db, SheetIndex index, const QList<AthleteSheet::Init> &sheets)
{
    KeyCache keys;
    QList<AssessmentMap> assessments(sheets.size());
    loadChildren(db, "SELECT athlete_id, assessment_id, score, priority, notes FROM assessments", index,
        [&](sqlite3_stmt *stmt, qsizetype position) {
            const QString &item = keys.get(rawTextOf(stmt, 1));
            if (sqlite3_column_type(stmt, 2) != SQLITE_INTEGER)
                throw DatabaseError(
                    sheetError(sheets[position], u"il punteggio di %1 non è un numero intero"_s.arg(item)));
            if (!isText(stmt, 3) || !isText(stmt, 4))
                throw DatabaseError(sheetError(sheets[position], u"la valutazione %1 non è valida"_s.arg(item)));
            AssessmentMap &map = assessments[position];
            if (map.isEmpty())
                map.reserve(allDefinitions().size());
            map.insert(map.cend(), item,
                AssessmentEntry { int(sqlite3_column_int64(stmt, 2)), keys.get(rawTextOf(stmt, 3)), textOf(stmt, 4) });
        });
    return assessments;
}

} // namespace

QList<AthleteSheet> AthleteRepository::findAll() const
{
    return withDatabaseContext(u"Impossibile leggere le schede"_s, [] {
        SQLite::Database &db = AppDatabase::instance().connection();
        SheetIndex index;
        QList<AthleteSheet::Init> rows = loadSheetRows(db, index);
        const QList<AthleteSheet::Init> &sheets = rows;

        // Two cores share the work, each thread with its own connection: a worker reads the
        // fields, the largest table, while this thread reads the checks and assessments.
        auto fieldsLoad
            = std::async(std::launch::async, [reader = AppDatabase::instance().openReader(), index, &sheets] {
                  return loadFields(*reader, index, sheets);
              });
        QList<CheckMap> checks;
        QList<AssessmentMap> assessments;
        try {
            checks = loadChecks(db, index, sheets);
            assessments = loadAssessments(db, index, sheets);
        } catch (...) {
            fieldsLoad.wait(); // never leave the worker reading `rows`
            throw;
        }
        QList<FieldMap> fields = fieldsLoad.get();

        QList<AthleteSheet> result;
        result.reserve(rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            rows[i].fields = std::move(fields[i]);
            rows[i].checks = std::move(checks[i]);
            rows[i].assessments = std::move(assessments[i]);
            result.append(AthleteSheet(std::move(rows[i])));
        }
        return result;
    });
}

void AthleteRepository::save(const AthleteSheet &sheet) const
{
    withDatabaseContext(u"Impossibile salvare la scheda %1"_s.arg(sheet.id()), [&] {
        SQLite::Database &db = AppDatabase::instance().connection();
        SQLite::Transaction transaction(db);
        SQLite::Statement row(db,
            "INSERT OR REPLACE INTO athlete_sheets (id, created_at, updated_at, photo, "
            "author_first_name, author_last_name, is_imported) VALUES (?, ?, ?, ?, ?, ?, ?)");
        row.bind(1, sheet.id().toStdString());
        row.bind(2, sheet.createdAt().toString().toStdString());
        row.bind(3, sheet.updatedAt().toString().toStdString());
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
    withDatabaseContext(u"Impossibile eliminare la scheda %1"_s.arg(id), [&] {
        SQLite::Statement remove(AppDatabase::instance().connection(), "DELETE FROM athlete_sheets WHERE id = ?");
        remove.bind(1, id.toStdString());
        remove.exec();
    });
}

} // namespace velmora
