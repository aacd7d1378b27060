#pragma once

#include "services/backup/backup_document.h"
#include "velmora_export.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace SQLite {
class Database;
}

namespace velmora {

class Clock;

// A sheet of the backup that the merge added, under the id it was given here.
struct MergedSheet {
    QString backupId;
    QString newId;
    friend bool operator==(const MergedSheet &, const MergedSheet &) = default;
};

// A sheet of the backup as the merge read it: whose it is, and whether it went in.
struct ReadSheet {
    QString backupId;
    QString surname;
    QString name;
    QString athleteCode;
    // As stored: the backup's technician stands in for a sheet without author.
    QString authorFirstName;
    QString authorLastName;
    bool inserted = false;
    friend bool operator==(const ReadSheet &, const ReadSheet &) = default;
};

// What a merge did.
struct MergeResult {
    // In the order of the backup.
    QList<MergedSheet> inserted;
    // Ids in the backup of the sheets already present, here or earlier in the same backup.
    QStringList skipped;
    // Every sheet of the backup, in its order.
    QList<ReadSheet> sheets;
};

// Adds the sheets of a backup document to a database: the sheets it does not hold yet go
// in under new identifiers, with their fields, checks and assessments; those present
// (same athlete names, sheet date and author) are skipped; nothing stored is changed and
// no setting is imported. Works on table rows, over the connection it is given.
class VELMORA_EXPORT BackupMerger {
public:
    BackupMerger(SQLite::Database &db, const Clock &clock) : m_db(db), m_clock(clock) { }

    // One transaction: on any failure nothing is inserted, and the failure is thrown
    // (FormatError for a document that is not a valid backup, DatabaseError otherwise).
    MergeResult merge(const backup::Document &document) const;
    // What merge() would do, found by doing it in a transaction that is then rolled back.
    MergeResult preview(const backup::Document &document) const;

private:
    MergeResult run(const backup::Document &document, bool keep) const;

    SQLite::Database &m_db;
    const Clock &m_clock;
};

} // namespace velmora
