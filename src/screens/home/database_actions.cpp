/*
 * Runs the home screen's exports and imports of backup files. Each action is refused while the
 * BackgroundWork is busy. The file dialogs and questions run in the calling code, a BackupService
 * is opened over the application database, and the reading, writing or merging is handed to the
 * worker. Results and failures come back through finished() and message(). An import brackets two
 * worker runs with started and finished: the preview, then, after the user confirms, the merge.
 */
#include "screens/home/database_actions.h"

#include "models/clock.h"
#include "models/error.h"
#include "models/wording.h"
#include "platform/platform.h"
#include "screens/home/backup_dialogs.h"
#include "screens/home/backup_opening.h"
#include "screens/home/password_dialogs.h"
#include "services/background_work.h"
#include "services/backup/backup_service.h"

#include <QWidget>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

// Both the save and the open dialogs offer only this extension.
const QStringList backupExtensions { u"vlm"_s };

} // namespace

// The worker's busy changes are forwarded unchanged, so isBusy and busyChanged always agree.
HomeDatabaseActions::HomeDatabaseActions(Platform &platform, const Clock &clock, QObject *parent) :
    QObject(parent), m_platform(platform), m_clock(clock), m_work(new BackgroundWork(this))
{
    connect(m_work, &BackgroundWork::busyChanged, this, &HomeDatabaseActions::busyChanged);
}

bool HomeDatabaseActions::isBusy() const
{
    return m_work->isBusy();
}

void HomeDatabaseActions::waitForAll()
{
    m_work->waitForAll();
}

// Each call makes a new service behind a shared pointer, so the worker lambdas keep it alive after
// the calling method returns. On failure the message is emitted here, and callers just stop.
std::optional<std::shared_ptr<const BackupService>> HomeDatabaseActions::service()
{
    try {
        return std::make_shared<const BackupService>(BackupService::ofApplicationDatabase(m_clock));
    } catch (const std::exception &error) {
        Q_EMIT message(operationFailed(errorMessage(error)));
        return std::nullopt;
    }
}

// Emits finished before the message, as the success paths do.
void HomeDatabaseActions::workFailed(const QString &cause)
{
    Q_EMIT finished();
    Q_EMIT message(operationFailed(cause));
}

void HomeDatabaseActions::exportTo(
    const QString &title, const QString &proposedName, const std::optional<QStringList> &sheetIds, const QString &done)
{
    // A second request while work runs is dropped without a message.
    if (isBusy())
        return;
    std::optional<QString> path;
    try {
        path = m_platform.chooseFileToSave(title, proposedName, backupExtensions);
    } catch (const std::exception &error) {
        Q_EMIT message(operationFailed(errorMessage(error)));
        return;
    }
    // A cancelled save dialog ends silently.
    if (!path)
        return;
    // Asked once the file is chosen, so that cancelling there asks nothing.
    std::optional<passwordDialogs::ExportProtection> protection
        = passwordDialogs::askForNewPassword(qobject_cast<QWidget *>(parent()));
    // Nullopt means the password dialog was cancelled. A protection without a password exports
    // with a null password pointer.
    if (!protection)
        return;
    const auto backups = service();
    if (!backups)
        return;
    // Held in a shared pointer so the worker lambda owns a reference. The worker drops it as soon
    // as exportTo returns.
    std::shared_ptr<backup::BackupPassword> password;
    if (protection->password)
        password = std::make_shared<backup::BackupPassword>(std::move(*protection->password));
    Q_EMIT started(u"Esportazione in corso…"_s);
    m_work->run<ExportResult>(
        [backups = *backups, path = *path, sheetIds, password]() mutable {
            ExportResult result = backups->exportTo(path, sheetIds, password.get());
            password.reset();
            return result;
        },
        [this, done, sheetIds](const ExportResult &result) {
            Q_EMIT finished();
            // A sheet export appends the sheet count to its done text. A whole-database export
            // shows the done text alone.
            Q_EMIT message(sheetIds ? done + wording::sheetCount(result.sheetCount) : done);
        },
        [this](const QString &cause) { workFailed(cause); });
}

void HomeDatabaseActions::exportDatabase()
{
    exportTo(u"Esporta database"_s, u"velmora_backup.vlm"_s, std::nullopt, u"Database esportato"_s);
}

void HomeDatabaseActions::exportSheets(const QList<SheetSummary> &sheets)
{
    // An empty selection does nothing. The proposed file name is built from the first sheet and
    // the clock's current date.
    if (sheets.isEmpty())
        return;
    QStringList ids;
    for (const SheetSummary &sheet : sheets)
        ids.append(sheet.id);
    exportTo(u"Esporta atleta"_s, backupDialogs::athleteBackupName(sheets.first(), m_clock.now().dateTime().date()),
        ids, u"Atleta esportato: "_s);
}

void HomeDatabaseActions::importDatabase()
{
    if (isBusy())
        return;
    std::optional<QString> path;
    try {
        path = m_platform.chooseFileToOpen(backupExtensions);
    } catch (const std::exception &error) {
        Q_EMIT message(operationFailed(errorMessage(error)));
        return;
    }
    // Nullopt from the open dialog means cancelled.
    if (path)
        importFile(*path);
}

void HomeDatabaseActions::importFile(const QString &path)
{
    if (isBusy())
        return;
    const auto backups = service();
    if (!backups)
        return;
    Q_EMIT started(u"Importazione in corso…"_s);
    // The first lambda computes the preview from the opened backup. The second gets the opened
    // backup with its preview. The third ends the busy state with no message, and the fourth
    // reports a failure.
    openBackupAsking<ImportPreview>(
        *m_work, qobject_cast<QWidget *>(parent()), path,
        [backups = *backups](OpenedBackup &backup) { return backups->preview(backup); },
        [this, backups = *backups](const std::shared_ptr<OpenedBackup> &backup, const ImportPreview &preview) {
            // The busy state ends before the modal question. Declining the import ends here with
            // no further message.
            Q_EMIT finished();
            if (!backupDialogs::confirmImport(qobject_cast<QWidget *>(parent()), preview))
                return;
            Q_EMIT started(u"Importazione in corso…"_s);
            // A copy of the database first; an import whose copy fails does not run.
            m_work->run<MergeResult>([backups, backup] { return backups->import(*backup); },
                [this](const MergeResult &result) {
                    Q_EMIT finished();
                    Q_EMIT message(u"Database importato: "_s + wording::importCounts(result.added, result.present));
                    // Emitted after the message; the home screen drops its undo state and
                    // thumbnails and reloads the list on it.
                    Q_EMIT imported();
                },
                [this](const QString &cause) { workFailed(cause); });
        },
        [this] { Q_EMIT finished(); }, [this](const QString &cause) { workFailed(cause); });
}

} // namespace velmora
