#include "screens/home/database_actions.h"

#include "models/clock.h"
#include "models/error.h"
#include "models/wording.h"
#include "platform/platform.h"
#include "screens/home/backup_actions.h"
#include "screens/home/backup_dialogs.h"
#include "services/background_work.h"
#include "services/backup/automatic_backups.h"
#include "services/backup/database_backup_service.h"

#include <QWidget>

namespace velmora {

using namespace Qt::StringLiterals;

HomeDatabaseActions::HomeDatabaseActions(Platform &platform, const Clock &clock, QObject *parent) :
    QObject(parent), m_platform(platform), m_clock(clock), m_work(new BackgroundWork(this))
{
}

bool HomeDatabaseActions::isBusy() const
{
    return m_work->isBusy();
}

void HomeDatabaseActions::waitForAll()
{
    m_work->waitForAll();
}

std::optional<QString> HomeDatabaseActions::databasePath()
{
    try {
        return DatabaseBackupService::applicationDatabase();
    } catch (const std::exception &error) {
        Q_EMIT message(operationFailed(errorMessage(error)));
        return std::nullopt;
    }
}

void HomeDatabaseActions::workFailed(const QString &cause)
{
    Q_EMIT finished();
    Q_EMIT message(operationFailed(cause));
}

void HomeDatabaseActions::exportDatabase()
{
    if (isBusy())
        return;
    const std::optional<QString> path = databasePath();
    if (!path)
        return;
    Q_EMIT started(u"Esportazione in corso…"_s);
    // The worker uses the service's database steps only, never its dialogs.
    auto service = std::make_shared<DatabaseBackupService>(VlmBackupCodec(), m_platform, m_clock);
    m_work->run<SealedBackup>([path = *path, service] { return service->sealDatabaseFile(path); },
        [this, service](const SealedBackup &backup) {
            Q_EMIT finished();
            try {
                // The bytes are ready before the dialog opens; the database is not read again.
                if (service->saveBackup(backup))
                    Q_EMIT message(u"Database esportato"_s);
            } catch (const std::exception &error) {
                Q_EMIT message(operationFailed(errorMessage(error)));
            }
        },
        [this](const QString &cause) { workFailed(cause); });
}

void HomeDatabaseActions::importDatabase()
{
    if (isBusy())
        return;
    auto service = std::make_shared<DatabaseBackupService>(VlmBackupCodec(), m_platform, m_clock);
    std::optional<OpenedFile> file;
    try {
        file = service->chooseBackupFile();
    } catch (const std::exception &error) {
        Q_EMIT message(operationFailed(errorMessage(error)));
        return;
    }
    if (file)
        importFile(file->bytes);
}

void HomeDatabaseActions::importFile(const QByteArray &bytes)
{
    if (isBusy())
        return;
    const std::optional<QString> path = databasePath();
    if (!path)
        return;
    auto service = std::make_shared<DatabaseBackupService>(VlmBackupCodec(), m_platform, m_clock);
    Q_EMIT started(u"Importazione in corso…"_s);
    m_work->run<ImportPreview>(
        [path = *path, service, bytes] { return service->previewImportIntoDatabaseFile(path, bytes); },
        [this, path = *path, bytes](const ImportPreview &preview) {
            Q_EMIT finished();
            if (backupDialogs::confirmImport(qobject_cast<QWidget *>(parent()), preview))
                import(path, bytes);
        },
        [this](const QString &cause) { workFailed(cause); });
}

void HomeDatabaseActions::import(const QString &path, const QByteArray &bytes)
{
    Q_EMIT started(u"Importazione in corso…"_s);
    const Clock &clock = m_clock;
    // A copy of the database first; an import whose copy fails does not run.
    m_work->run<MergeResult>([path, bytes, folder = HomeBackups::folderFor(path),
                                 &clock] { return AutomaticBackups(path, folder, clock).importWithBackup(bytes); },
        [this](const MergeResult &result) {
            Q_EMIT finished();
            Q_EMIT message(
                u"Database importato: "_s + wording::importCounts(result.inserted.size(), result.skipped.size()));
            Q_EMIT imported();
        },
        [this](const QString &cause) { workFailed(cause); });
}

void HomeDatabaseActions::exportSheets(const QList<SheetSummary> &sheets)
{
    if (isBusy() || sheets.isEmpty())
        return;
    const std::optional<QString> path = databasePath();
    if (!path)
        return;
    QStringList ids;
    for (const SheetSummary &sheet : sheets)
        ids.append(sheet.id);
    const QString name = backupDialogs::athleteBackupName(sheets.first(), m_clock.now().dateTime().date());
    Q_EMIT started(u"Esportazione in corso…"_s);
    auto service = std::make_shared<DatabaseBackupService>(VlmBackupCodec(), m_platform, m_clock);
    m_work->run<SealedBackup>([path = *path, service, ids] { return service->sealSheetsOfDatabaseFile(path, ids); },
        [this, service, name](const SealedBackup &backup) {
            Q_EMIT finished();
            try {
                if (service->saveBackup(backup, name, u"Esporta atleta"_s))
                    Q_EMIT message(u"Atleta esportato: "_s + wording::sheetCount(backup.sheetCount));
            } catch (const std::exception &error) {
                Q_EMIT message(operationFailed(errorMessage(error)));
            }
        },
        [this](const QString &cause) { workFailed(cause); });
}

} // namespace velmora
