#include "screens/home/database_actions.h"

#include "database/app_database.h"
#include "database/worker_connection.h"
#include "models/error.h"
#include "platform/platform.h"
#include "services/background_work.h"
#include "services/backup/database_backup_service.h"

#include <SQLiteCpp/Database.h>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

QString failed(const QString &cause)
{
    return u"Operazione non riuscita: "_s + cause;
}

} // namespace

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

void HomeDatabaseActions::exportDatabase()
{
    if (isBusy())
        return;
    QString path;
    try {
        AppDatabase::instance().connection();
        path = AppDatabase::instance().path();
    } catch (const std::exception &error) {
        Q_EMIT message(failed(errorMessage(error)));
        return;
    }
    Q_EMIT started(u"Esportazione in corso…"_s);
    // The worker uses the service's database steps only, never its dialogs.
    auto service = std::make_shared<DatabaseBackupService>(VlmBackupCodec(), m_platform, m_clock);
    m_work->run<SealedBackup>(
        [path, service] {
            const auto db = openWorkerConnection(path);
            return service->sealBackup(*db);
        },
        [this](SealedBackup backup) {
            Q_EMIT finished();
            try {
                // The bytes are ready before the dialog opens; the database is not read again.
                if (m_platform.saveFile(u"Esporta database"_s, u"velmora_backup.vlm"_s, { u"vlm"_s }, backup.file))
                    Q_EMIT message(u"Database esportato"_s);
            } catch (const std::exception &error) {
                Q_EMIT message(failed(errorMessage(error)));
            }
        },
        [this](const QString &cause) {
            Q_EMIT finished();
            Q_EMIT message(failed(cause));
        });
}

void HomeDatabaseActions::importDatabase()
{
    if (isBusy())
        return;
    std::optional<OpenedFile> file;
    QString path;
    try {
        file = m_platform.openFile({ u"vlm"_s });
        if (!file)
            return;
        AppDatabase::instance().connection();
        path = AppDatabase::instance().path();
    } catch (const std::exception &error) {
        Q_EMIT message(failed(errorMessage(error)));
        return;
    }
    Q_EMIT started(u"Importazione in corso…"_s);
    auto service = std::make_shared<DatabaseBackupService>(VlmBackupCodec(), m_platform, m_clock);
    m_work->run<MergeResult>(
        [path, service, bytes = std::move(file->bytes)]() mutable {
            const auto db = openWorkerConnection(path);
            return service->importBackupFile(*db, std::move(bytes));
        },
        [this](MergeResult result) {
            Q_EMIT finished();
            Q_EMIT message(u"Database importato: %1 schede nuove, %2 già presenti"_s.arg(result.inserted.size())
                               .arg(result.skipped.size()));
            Q_EMIT imported();
        },
        [this](const QString &cause) {
            Q_EMIT finished();
            Q_EMIT message(failed(cause));
        });
}

} // namespace velmora
