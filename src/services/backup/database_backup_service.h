#pragma once

#include "platform/platform.h"
#include "services/backup/backup_merger.h"
#include "services/backup/import_preview.h"
#include "services/backup/vlm_backup_codec.h"
#include "velmora_export.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace SQLite {
class Database;
}

namespace velmora {

class Clock;

// A backup file of the whole database, sealed.
struct SealedBackup {
    QByteArray file;
    qsizetype sheetCount = 0;
};

// What an export wrote.
struct ExportResult {
    QString path;
    qsizetype sheetCount = 0;
};

// Moves the whole database in and out of one backup file. The export copies every row of
// the five tables into the backup document and seals it; the import opens a file, checks the
// document and merges its sheets (BackupMerger). Works on table rows; keeps nothing between
// calls. The steps that take a connection run on any thread that owns one.
class VELMORA_EXPORT DatabaseBackupService {
public:
    DatabaseBackupService(VlmBackupCodec codec, Platform &platform, const Clock &clock);

    // Writes the backup of the shared connection's database where the save dialog says.
    // Nothing when the user cancelled; throws whatever the database, the codec or the file
    // system reports.
    std::optional<ExportResult> exportDatabase() const;

    // Merges the file chosen in the open dialog into the shared connection's database.
    // Nothing when the user cancelled; throws on any failure, and then the database is
    // exactly as it was.
    std::optional<MergeResult> importDatabase() const;

    // The two halves of each, for callers that run the database step on a worker thread
    // and the dialogs on the window's.
    // The application's database file, opened on this (the window's) thread if it was not
    // yet, for the worker steps that open a connection of their own. Throws DatabaseError.
    static QString applicationDatabase();
    // The sealed backup of the database file `path`, read through a connection of its own.
    SealedBackup sealDatabaseFile(const QString &path) const;
    // The import without its dialog into the database file `path`, through a connection of
    // its own.
    MergeResult importIntoDatabaseFile(const QString &path, QByteArray file) const;
    // What the import of `file` into the database file `path` would do, through a connection
    // of its own; the database is left exactly as it was.
    ImportPreview previewImportIntoDatabaseFile(const QString &path, QByteArray file) const;
    // The sealed backup of only the sheets `sheetIds` of the database file `path`, through a
    // connection of its own; ids of no sheet are passed over.
    SealedBackup sealSheetsOfDatabaseFile(const QString &path, const QStringList &sheetIds) const;
    // The sealed backup of the database on `db`; with `sheetIds`, of only those sheets.
    SealedBackup sealBackup(SQLite::Database &db, const std::optional<QStringList> &sheetIds = std::nullopt) const;
    // Writes `backup` where the save dialog, titled `title`, says, proposing `proposedName`;
    // nothing when the user cancelled.
    std::optional<ExportResult> saveBackup(const SealedBackup &backup,
        const QString &proposedName = QStringLiteral("velmora_backup.vlm"),
        const QString &title = QStringLiteral("Esporta database")) const;
    // The backup file the open dialog names; nothing when the user cancelled.
    std::optional<OpenedFile> chooseBackupFile() const;
    // Opens a backup file's bytes, checks the document and merges it into the database on
    // `db`: the import without its dialog.
    MergeResult importBackupFile(SQLite::Database &db, QByteArray file) const;
    // What importBackupFile() would do, by athlete, leaving the database on `db` as it was.
    ImportPreview previewBackupFile(SQLite::Database &db, QByteArray file) const;

private:
    backup::Document openDocument(QByteArray file) const;

    VlmBackupCodec m_codec;
    Platform &m_platform;
    const Clock &m_clock;
};

} // namespace velmora
