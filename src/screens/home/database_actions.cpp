#include "screens/home/database_actions.h"

#include "models/error.h"
#include "models/wording.h"
#include "platform/platform.h"
#include "services/background_work.h"
#include "services/backup/database_backup_service.h"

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
    if (!file)
        return;
    const std::optional<QString> path = databasePath();
    if (!path)
        return;
    Q_EMIT started(u"Importazione in corso…"_s);
    m_work->run<MergeResult>(
        [path = *path, service, bytes = std::move(file->bytes)]() mutable {
            return service->importIntoDatabaseFile(path, std::move(bytes));
        },
        [this](const MergeResult &result) {
            Q_EMIT finished();
            Q_EMIT message(
                u"Database importato: "_s + wording::importCounts(result.inserted.size(), result.skipped.size()));
            Q_EMIT imported();
        },
        [this](const QString &cause) { workFailed(cause); });
}

} // namespace velmora
