#include "repositories/athlete_repository.h"

#include "database/app_database.h"
#include "database/database_error.h"
#include "repositories/sheet_loader.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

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

} // namespace

QList<AthleteSheet> AthleteRepository::findAll() const
{
    return withDatabaseContext(u"Impossibile leggere le schede"_s, [] { return loadAllSheets(); });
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
