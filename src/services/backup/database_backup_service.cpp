#include "services/backup/database_backup_service.h"

#include "database/app_database.h"
#include "database/database_error.h"
#include "models/error.h"
#include "platform/platform.h"
#include "services/backup/backup_document.h"
#include "services/backup/backup_writer.h"

#include <SQLiteCpp/Database.h>

namespace velmora {

using namespace Qt::StringLiterals;

DatabaseBackupService::DatabaseBackupService(VlmBackupCodec codec, Platform &platform, const Clock &clock) :
    m_codec(std::move(codec)), m_platform(platform), m_clock(clock)
{
}

SealedBackup DatabaseBackupService::sealBackup(SQLite::Database &db) const
{
    backup::DocumentText document = withDatabaseContext(
        u"Impossibile leggere il database da esportare"_s, [&] { return backup::writeDocument(db); });
    return SealedBackup { m_codec.encrypt(std::move(document.bytes)), document.sheetCount };
}

QString DatabaseBackupService::applicationDatabase()
{
    return AppDatabase::instance().path();
}

SealedBackup DatabaseBackupService::sealDatabaseFile(const QString &path) const
{
    const auto db = AppDatabase::openWorkerConnection(path);
    return sealBackup(*db);
}

MergeResult DatabaseBackupService::importIntoDatabaseFile(const QString &path, QByteArray file) const
{
    const auto db = AppDatabase::openWorkerConnection(path);
    return importBackupFile(*db, std::move(file));
}

std::optional<ExportResult> DatabaseBackupService::saveBackup(const SealedBackup &backup) const
{
    const std::optional<QString> path
        = m_platform.saveFile(u"Esporta database"_s, u"velmora_backup.vlm"_s, { u"vlm"_s }, backup.file);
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
    return importBackupFile(AppDatabase::instance().connection(), std::exchange(opened->bytes, {}));
}

MergeResult DatabaseBackupService::importBackupFile(SQLite::Database &db, QByteArray file) const
{
    QByteArray plaintext = m_codec.decrypt(std::move(file));
    const backup::Json document = backup::parseDocument(plaintext);
    plaintext = QByteArray();
    if (!backup::isBackupDocument(document))
        throw FormatError(u"Formato del backup non valido"_s);
    return BackupMerger(db, m_clock).merge(document);
}

} // namespace velmora
