#pragma once

#include "services/backup/import_preview.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <vector>

namespace SQLite {
class Database;
}

namespace velmora {
class Clock;
}

namespace velmora::backup {

class BackupContents;
class BackupReader;

// What merging a backup into a database does, sheet by sheet: those it does not hold yet (by
// athlete names, sheet date and author) go in, the others are skipped; a sheet written by the
// local technician goes in as theirs, any other as imported. Decided from what a first reading
// of the backup kept and the local database as it is now.
class MergePlan final {
public:
    MergePlan(const BackupContents &contents, SQLite::Database &db);

    bool inserts(qsizetype sheet) const { return m_inserts[std::size_t(sheet)]; }
    bool isOwn(qsizetype sheet) const { return m_own[std::size_t(sheet)]; }
    // The author names a sheet is stored under: its own, else the backup's technician; a sheet
    // of nobody's is "Tecnico non indicato".
    QString authorFirstName(qsizetype sheet) const;
    QString authorLastName(qsizetype sheet) const;
    qsizetype added() const { return m_added; }
    qsizetype present() const { return m_inserts.size() - m_added; }

    // What the import would do, athlete by athlete (namesakes apart, as the grid keeps them),
    // each compared with the athletes of the database on `db`.
    ImportPreview preview(SQLite::Database &db) const;

private:
    const BackupContents &m_contents;
    std::vector<bool> m_inserts;
    std::vector<bool> m_own;
    qsizetype m_added = 0;
};

// Inserts the sheets `plan` lets in, with their rows, reading the backup a second time; one
// transaction, so on any failure nothing is inserted. Throws FormatError for what the database
// cannot take, DatabaseError otherwise.
MergeResult merge(SQLite::Database &db, BackupReader &reader, const BackupContents &contents, const MergePlan &plan,
    const Clock &clock);

// Replaces every sheet of the database, and its rows, with those of the backup (the settings
// stay), reading it a second time; one transaction.
void restore(SQLite::Database &db, BackupReader &reader, const BackupContents &contents);

} // namespace velmora::backup
