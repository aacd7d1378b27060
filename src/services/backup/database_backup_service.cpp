/*
 * Wraps the backup codec, the platform's file dialogs and BackupMerger into export, import and
 * preview on a SQLite connection. Export writes the document inside one read transaction, then
 * hands its bytes to the codec to encrypt. Import and preview decrypt and parse a file first, then
 * merge or preview it. The variants taking a path open a worker connection used only for that
 * call, so a worker thread can do the database step while the dialogs stay on the window's thread.
 */
#include "services/backup/database_backup_service.h"

#include "database/app_database.h"
#include "database/database_error.h"
#include "models/error.h"
#include "platform/platform.h"
#include "services/backup/backup_document.h"
#include "services/backup/backup_writer.h"

#include <QScopeGuard>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

namespace velmora {

using namespace Qt::StringLiterals;

DatabaseBackupService::DatabaseBackupService(VlmBackupCodec codec, Platform &platform, const Clock &clock) :
    m_codec(std::move(codec)), m_platform(platform), m_clock(clock)
{
}

SealedBackup DatabaseBackupService::sealBackup(SQLite::Database &db, const std::optional<QStringList> &sheetIds) const
{
    // withDatabaseContext reports failures while reading under this message. The transaction is
    // never committed: leaving the lambda ends it, before encryption starts, so the database is
    // held only while the text is written.
    backup::DocumentText document = withDatabaseContext(u"Impossibile leggere il database da esportare"_s, [&] {
        // One snapshot: a sheet saved meanwhile is in the file whole or not at all.
        SQLite::Transaction reading(db);
        return backup::writeDocument(db, sheetIds);
    });
    // The bytes are moved into the codec, for which the writer reserved room. sheetCount is a
    // separate member, so reading it after the move still gives the count.
    return SealedBackup { m_codec.encrypt(std::move(document.bytes)), document.sheetCount };
}

QString DatabaseBackupService::applicationDatabase()
{
    return AppDatabase::instance().path();
}

SealedBackup DatabaseBackupService::sealDatabaseFile(const QString &path) const
{
    // The connection lives until this call returns and serves nothing else.
    const auto db = AppDatabase::openWorkerConnection(path);
    return sealBackup(*db);
}

MergeResult DatabaseBackupService::importIntoDatabaseFile(const QString &path, QByteArray file) const
{
    const auto db = AppDatabase::openWorkerConnection(path);
    return importBackupFile(*db, std::move(file));
}

ImportPreview DatabaseBackupService::previewImportIntoDatabaseFile(const QString &path, QByteArray file) const
{
    const auto db = AppDatabase::openWorkerConnection(path);
    return previewBackupFile(*db, std::move(file));
}

SealedBackup DatabaseBackupService::sealSheetsOfDatabaseFile(const QString &path, const QStringList &sheetIds) const
{
    const auto db = AppDatabase::openWorkerConnection(path);
    return sealBackup(*db, sheetIds);
}

std::optional<ExportResult> DatabaseBackupService::saveBackup(
    const SealedBackup &backup, const QString &proposedName, const QString &title) const
{
    // Only .vlm files are offered. A cancelled dialog gives no path, and then nothing was written.
    const std::optional<QString> path = m_platform.saveFile(title, proposedName, { u"vlm"_s }, backup.file);
    if (!path)
        return std::nullopt;
    return ExportResult { *path, backup.sheetCount };
}

std::optional<OpenedFile> DatabaseBackupService::chooseBackupFile() const
{
    return m_platform.openFile({ u"vlm"_s });
}

std::optional<ExportResult> DatabaseBackupService::exportDatabase() const
{
    return saveBackup(sealBackup(AppDatabase::instance().connection()));
}

std::optional<MergeResult> DatabaseBackupService::importDatabase() const
{
    std::optional<OpenedFile> opened = chooseBackupFile();
    if (!opened)
        return std::nullopt;
    // std::exchange moves the bytes out, so the merge holds the only copy of a possibly large
    // file.
    return importBackupFile(AppDatabase::instance().connection(), std::exchange(opened->bytes, {}));
}

backup::Document DatabaseBackupService::openDocument(QByteArray file) const
{
    return backup::parseBackupDocument(m_codec.decrypt(std::move(file)));
}

MergeResult DatabaseBackupService::importBackupFile(SQLite::Database &db, QByteArray file) const
{
    // A file that fails to decrypt or parse throws here, before any merger touches the database.
    return BackupMerger(db, m_clock).merge(openDocument(std::move(file)));
}

ImportPreview DatabaseBackupService::previewBackupFile(SQLite::Database &db, QByteArray file) const
{
    const backup::Document document = openDocument(std::move(file));
    return withDatabaseContext(u"Anteprima dell’importazione non riuscita"_s, [&] {
        // The pages of the inserts then stay in memory until the rollback: not even the
        // write-ahead log is written.
        const int spill = db.execAndGet("PRAGMA cache_spill").getInt();
        db.exec("PRAGMA cache_spill = OFF");
        const auto restore = qScopeGuard([&] {
            try {
                db.exec("PRAGMA cache_spill = " + std::to_string(spill));
            } catch (const std::exception &) {
                // Only how a later transaction of this connection spills depends on it.
            }
        });
        // The merger's per-sheet result is regrouped by athlete. The guard restores cache_spill
        // after this line, still inside the database context.
        return importPreview(BackupMerger(db, m_clock).preview(document));
    });
}

} // namespace velmora
