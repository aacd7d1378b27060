#pragma once

#include "models/error.h"
#include "services/backup/backup_folder.h"
#include "services/backup/backup_merger.h"
#include "services/backup/vlm_backup_codec.h"
#include "velmora_export.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace SQLite {
class Database;
}

namespace velmora {

class Clock;

// A backup that could not be written or verified, or an import or restore refused because
// its backup failed. The message is complete, in Italian, for the user as it is.
class VELMORA_EXPORT BackupFailure : public Error {
public:
    using Error::Error;
};

// What a restore did.
struct RestoreResult {
    // The database as it was just before: restoring it undoes the restore.
    BackupFile previous;
    qsizetype sheetCount = 0;
};

// The automatic copies of one database file in one folder (BackupFolder::defaultPath unless
// the machine says otherwise), and the two operations that a copy protects: import and restore.
//
// Every call reads and writes through a connection of its own, so a window runs them on a
// worker thread; one call at a time per folder (calls in one process are serialized). Each
// copy is sealed, written under a staging name, then opened, authenticated and parsed as an
// import would with the sheet count it should have, and only then renamed to its final name
// and rotated: a failure or a kill at any point leaves the earlier copies as they were and no
// partial file under a final name.
class VELMORA_EXPORT AutomaticBackups {
public:
    // Writes the bytes of a file; writeFileAtomically unless a test simulates the disk.
    using FileWriter = std::function<void(const QString &path, const QByteArray &bytes)>;

    AutomaticBackups(QString databasePath, QString folder, const Clock &clock, VlmBackupCodec codec = VlmBackupCodec(),
        FileWriter writer = {});

    const BackupFolder &folder() const { return m_folder; }

    // Today's daily copy (the day from the clock), unless the sheets are as the last verified
    // daily copy holds them: then nothing. Throws BackupFailure "Backup automatico non
    // riuscito: …".
    std::optional<BackupFile> backUpIfChanged() const;

    // The copy before an import. Throws BackupFailure "Importazione non eseguita: …".
    BackupFile backUpBeforeImport() const;

    // backUpBeforeImport(), then the merge of the backup file `file` into the database (the
    // import without its dialog). When the copy fails the database is not touched.
    MergeResult importWithBackup(QByteArray file) const;

    // Replaces every sheet of the database (fields, checks and assessments with them; the
    // settings stay) with those of the backup file at `backupPath`, in one transaction, after
    // checking the file and writing the database as it was as a copy of its own. Throws
    // BackupFailure "Ripristino non eseguito: …" when that copy fails, FormatError for a file
    // that is not a backup, DatabaseError; the database is then unchanged.
    RestoreResult restore(const QString &backupPath) const;

    // The copies, newest first (BackupFolder::list).
    QList<BackupFile> list() const;

private:
    // Writes, verifies and rotates one copy of the database on `db`; throws with the cause.
    BackupFile write(SQLite::Database &db, BackupKind kind, const QString &path) const;
    BackupFile writeTimed(SQLite::Database &db, BackupKind kind) const;

    QString m_databasePath;
    BackupFolder m_folder;
    const Clock &m_clock;
    VlmBackupCodec m_codec;
    FileWriter m_writer;
};

} // namespace velmora
