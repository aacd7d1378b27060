/*
 * Runs the automatic backups for the home window and the dialog that lists them. HomeBackups holds
 * two workers: m_work writes copies and restores, while m_listing tidies the folders and counts
 * the sheets of the listed copies. Only m_work's state shows through isBusy and busyChanged. An
 * hourly timer compares today with the day of the last copy attempt and calls backUp when they
 * differ; backUp stores pending edits first and reports failures through message at most once a
 * run. showDialog runs BackupsDialog modally, then turns its choice into mergeRequested or a
 * restore, which may ask for a password through openBackupAsking.
 */
#include "screens/home/backup_actions.h"

#include "models/clock.h"
#include "models/error.h"
#include "models/timestamp.h"
#include "models/wording.h"
#include "platform/machine_settings.h"
#include "platform/platform.h"
#include "screens/home/backup_opening.h"
#include "services/background_work.h"
#include "services/backup/backup_service.h"
#include "widgets/buttons.h"
#include "widgets/dialogs.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

// Often enough to catch a day that turns while the window stays open.
constexpr int checkEvery = 60 * 60 * 1000;

// Any std::exception while building the service becomes an empty optional, so every caller simply
// does nothing when no service can be had.
std::optional<BackupService> serviceOf(const Clock &clock)
{
    try {
        return BackupService::ofApplicationDatabase(clock);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// The date as dayMonthYearText writes it, a space, then the 24-hour time: a copy made at 14:05
// ends in " 14:05".
QString dateTimeText(const QDateTime &time)
{
    return dayMonthYearText(time.date()) + u' ' + time.toString(u"HH:mm"_s);
}

// An empty optional means the copy could not be read; "illeggibile" then takes the place of the
// count.
QString sheetsText(const std::optional<qsizetype> &count)
{
    return count ? QString::number(*count) : u"illeggibile"_s;
}

// What the accepted dialog was asked to do; it stays None unless choose accepts.
enum class Choice { None, Merge, Restore };

// Copies the index does not know are opened on a worker, so the window answers meanwhile.
using Counts = QList<std::pair<QString, std::optional<qsizetype>>>;

// Lists the copies that indexedCopies returns, together with a row for a failed daily copy. Sheet
// counts not yet known are read on the worker it is handed and are filled in as they arrive. Merge
// and Restore stay disabled until the current row has a count, so a copy still being read, or one
// that proved unreadable, cannot be picked.
class BackupsDialog final : public Dialog {
public:
    BackupsDialog(Platform &platform, const BackupService &service, BackgroundWork &work, QWidget *parent) :
        Dialog(u"Backup automatici"_s, parent),
        m_platform(platform),
        m_service(service),
        m_work(work),
        m_folder(new QLabel),
        m_list(new QTreeWidget)
    {
        setObjectName(u"backups-dialog"_s);
        auto *where = new QHBoxLayout;
        m_folder->setObjectName(u"backups-folder"_s);
        m_folder->setWordWrap(true);
        m_folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
        body().addWidget(m_folder);
        QPushButton *show = buttons::outlined(u"Mostra nella cartella"_s, u"folder_open"_s);
        show->setObjectName(u"backups-show-folder"_s);
        QPushButton *change = buttons::outlined(u"Cambia cartella…"_s, u"edit"_s);
        change->setObjectName(u"backups-change-folder"_s);
        where->addWidget(show);
        where->addWidget(change);
        where->addStretch(1);
        body().addLayout(where);

        m_list->setObjectName(u"backups-list"_s);
        m_list->setAccessibleName(u"Backup"_s);
        m_list->setRootIsDecorated(false);
        m_list->setHeaderLabels({ u"Data"_s, u"Tipo"_s, u"Dimensione"_s, u"Schede"_s });
        m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        m_list->setMinimumHeight(260);
        body().addWidget(m_list);

        addCancelButton(u"Chiudi"_s);
        m_merge = addTextButton(u"Unisci"_s);
        m_merge->setObjectName(u"backups-merge"_s);
        m_restore = addMainButton(u"Ripristina…"_s);
        m_restore->setObjectName(u"backups-restore"_s);
        connect(m_merge, &QPushButton::clicked, this, [this] { choose(Choice::Merge); });
        connect(m_restore, &QPushButton::clicked, this, [this] { choose(Choice::Restore); });
        // The folder is created first, so the platform has a folder to show even before any copy
        // has been written there.
        connect(show, &QPushButton::clicked, this, [this] {
            const QString folder = m_service.folder().path;
            QDir().mkpath(folder);
            m_platform.showFolder(folder);
        });
        connect(change, &QPushButton::clicked, this, [this] {
            if (const auto folder
                = m_platform.chooseFolder(u"Cartella dei backup automatici"_s, m_service.folder().path)) {
                // After the choice is stored, fill reads the folder and its copies again, so the
                // label and the list follow it.
                backupFolder::choose(*folder);
                fill();
            }
        });
        // The buttons follow the current row, since only rows whose copy has a known sheet count
        // may be merged or restored.
        connect(m_list, &QTreeWidget::currentItemChanged, this, [this] { updateButtons(); });
        setContentWidth(620);
        fill();
        m_list->setFocus();
    }

    Choice choice() const { return m_choice; }
    const BackupFile &chosen() const { return m_chosen; }

private:
    void fill()
    {
        const BackupService::Folder folder = m_service.folder();
        // When the chosen folder cannot be written, the label names both paths: the one in use and
        // the one that was chosen.
        m_folder->setText(folder.unusableChoice ? u"Cartella: %1 (la cartella scelta, %2, non è scrivibile)"_s.arg(
                              QDir::toNativeSeparators(folder.path), QDir::toNativeSeparators(*folder.unusableChoice))
                                                : u"Cartella: %1"_s.arg(QDir::toNativeSeparators(folder.path)));
        // The list and m_rows are rebuilt together, so row r of the list always maps to m_rows[r].
        m_list->clear();
        m_rows.clear();
        m_files = m_service.indexedCopies();
        // The missing-day row goes in before the copies, so when it exists it sits first and
        // m_rows starts with -1.
        addMissingDay();
        const QLocale italian(QLocale::Italian, QLocale::Italy);
        QStringList unknown;
        for (qsizetype i = 0; i < m_files.size(); ++i) {
            const BackupFile &file = m_files[i];
            auto *item = new QTreeWidgetItem(m_list,
                { dateTimeText(file.time), backupKindLabel(file.kind),
                    italian.formattedDataSize(file.size, 1, QLocale::DataSizeSIFormat),
                    file.sheetCount ? sheetsText(file.sheetCount) : u"in lettura…"_s });
            item->setToolTip(0, QDir::toNativeSeparators(file.path));
            m_rows.append(i);
            // Copies whose count is not known yet show "in lettura…" in the meantime and are
            // queued for the worker.
            if (!file.sheetCount)
                unknown.append(file.path);
        }
        if (m_list->topLevelItemCount() > 0)
            m_list->setCurrentItem(m_list->topLevelItem(m_list->topLevelItemCount() > m_files.size() ? 1 : 0));
        updateButtons();
        if (!unknown.isEmpty())
            countOnWorker(unknown);
    }

    // The day the daily copy failed, while no later one was written: the coach sees it is missing.
    void addMissingDay()
    {
        const std::optional<QDate> day = BackupService::missingDay();
        if (!day)
            return;
        auto *item = new QTreeWidgetItem(
            m_list, { dayMonthYearText(*day), backupKindLabel(BackupKind::Daily), u"—"_s, u"non riuscito"_s });
        // Only enabled, not selectable, so the coach cannot pick it; current() also maps its -1 to
        // no file.
        item->setFlags(Qt::ItemIsEnabled);
        // Greys the "non riuscito" text in the fourth column with the palette's placeholder
        // colour.
        item->setForeground(3, palette().color(QPalette::PlaceholderText));
        item->setToolTip(0, u"Il backup automatico di quel giorno non è riuscito"_s);
        m_rows.append(-1);
    }

    void countOnWorker(const QStringList &paths)
    {
        // The dialog may close before the counts come back; the QPointer is then null and the
        // results are dropped.
        const QPointer<BackupsDialog> self(this);
        m_work.run<Counts>(
            [paths] {
                Counts counts;
                for (const QString &path : paths)
                    counts.append({ path, BackupService::countSheets(path) });
                return counts;
            },
            [self](const Counts &counts) {
                if (self)
                    self->showCounts(counts);
            },
            [](const QString &) {});
    }

    void showCounts(const Counts &counts)
    {
        // Matches by path over every row, skipping the missing-day row. The count goes into
        // m_files too, so that current(), updateButtons and choose see it.
        for (const auto &[path, count] : counts) {
            for (int row = 0; row < m_rows.size(); ++row) {
                const qsizetype index = m_rows[row];
                if (index < 0 || m_files[index].path != path)
                    continue;
                m_files[index].sheetCount = count;
                m_list->topLevelItem(row)->setText(3, sheetsText(count));
            }
        }
        updateButtons();
    }

    const BackupFile *current() const
    {
        const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
        // No file when nothing is current or when the current row is the missing day.
        if (row < 0 || row >= m_rows.size() || m_rows[row] < 0)
            return nullptr;
        return &m_files[m_rows[row]];
    }

    void updateButtons()
    {
        const BackupFile *file = current();
        const bool readable = file && file->sheetCount.has_value();
        m_merge->setEnabled(readable);
        m_restore->setEnabled(readable);
    }

    void choose(Choice choice)
    {
        const BackupFile *file = current();
        if (!file)
            return;
        m_chosen = *file;
        // Restore asks for confirmation first; a refusal leaves the dialog open with m_choice
        // unchanged, while Merge accepts at once.
        if (choice == Choice::Restore
            && !confirmDestructive(this, u"Ripristinare il backup?"_s,
                u"Tutte le schede saranno sostituite da quelle del backup del %1 (%2). Il database attuale viene "
                u"prima salvato in un backup, così il ripristino si può annullare."_s.arg(
                    dateTimeText(m_chosen.time), wording::sheetCount(m_chosen.sheetCount.value_or(0))),
                u"Annulla"_s, u"Ripristina"_s))
            return;
        m_choice = choice;
        accept();
    }

    Platform &m_platform;
    const BackupService &m_service;
    BackgroundWork &m_work;
    QLabel *m_folder;
    QTreeWidget *m_list;
    QPushButton *m_merge = nullptr;
    QPushButton *m_restore = nullptr;
    QList<BackupFile> m_files;
    // The file of each row of the list; -1 for the row of a missing day.
    QList<qsizetype> m_rows;
    Choice m_choice = Choice::None;
    BackupFile m_chosen;
};

} // namespace

HomeBackups::HomeBackups(Platform &platform, const Clock &clock, Flush flush, QObject *parent) :
    QObject(parent),
    m_platform(platform),
    m_clock(clock),
    m_flush(std::move(flush)),
    m_work(new BackgroundWork(this, 1)),
    m_listing(new BackgroundWork(this, 1))
{
    // m_daily has no single-shot setting, so it fires every hour from start until the object goes.
    m_daily.setInterval(checkEvery);
    connect(&m_daily, &QTimer::timeout, this, [this] {
        // m_lastDay starts as an invalid date, so the first tick after start makes a copy unless
        // backUp has already run that day.
        if (m_clock.now().dateTime().date() != m_lastDay)
            backUp();
    });
    // Only the copy worker's busy state is forwarded; tidying and counting never make the window
    // look busy.
    connect(m_work, &BackgroundWork::busyChanged, this, &HomeBackups::busyChanged);
}

HomeBackups::~HomeBackups()
{
    // The window around it is going: nothing it hands back has anyone to tell.
    blockSignals(true);
    // The listing's queue is dropped before either wait, and the copy worker's is not, so a copy
    // under way is still waited for.
    m_listing->dropQueued();
    m_work->waitForAll();
    m_listing->waitForAll();
}

void HomeBackups::start()
{
    m_daily.start();
    // A notice left by the previous run counts as this run's one failure message, so later
    // failures in this run stay silent.
    if (const std::optional<QString> notice = BackupService::takeFailureNotice()) {
        m_failureShown = true;
        Q_EMIT message(*notice);
    }
    // Beside the copies, never in their way: only what this process did not write goes.
    if (const std::optional<BackupService> service = serviceOf(m_clock)) {
        // The tidying job copies the service into itself and runs on the listing worker; both its
        // result and its errors are ignored.
        m_listing->run<bool>(
            [service = *service] {
                service.tidyFolders();
                return true;
            },
            [](bool) {}, [](const QString &) {});
    }
}

void HomeBackups::waitForAll()
{
    m_work->waitForAll();
    m_listing->waitForAll();
}

bool HomeBackups::isBusy() const
{
    // Reports only the copy worker; the listing worker is left out.
    return m_work->isBusy();
}

void HomeBackups::tellFailure(const QString &cause, When when)
{
    // A failure while closing returns before takeFailureNotice, leaving the notice for the next
    // start to show.
    if (when == When::Closing)
        return;
    // Seen now: the next start need not tell it again.
    BackupService::takeFailureNotice();
    if (m_failureShown)
        return;
    m_failureShown = true;
    // The cause is prefixed unless it already starts with "Backup automatico": for example "disco
    // pieno" becomes "Backup automatico non riuscito: disco pieno".
    Q_EMIT message(cause.startsWith(u"Backup automatico"_s) ? cause : u"Backup automatico non riuscito: "_s + cause);
}

void HomeBackups::backUp(When when)
{
    if (m_work->isBusy())
        return;
    const std::optional<BackupService> service = serviceOf(m_clock);
    if (!service)
        return;
    // Never while a save is pending: the copy holds what the coach sees.
    if (m_flush && !m_flush())
        return;
    // m_lastDay is set only after the checks above pass, so an attempt skipped for a running copy,
    // a missing service or a failed flush is tried again on the next hourly tick.
    m_lastDay = m_clock.now().dateTime().date();
    const BackupService::Folder folder = service->folder();
    // Falling back to another folder counts as the run's one failure message.
    if (folder.unusableChoice && !m_failureShown) {
        m_failureShown = true;
        Q_EMIT message(u"Backup automatico non riuscito nella cartella scelta (%1): scritto in %2"_s.arg(
            QDir::toNativeSeparators(*folder.unusableChoice), QDir::toNativeSeparators(folder.path)));
    }
    // Whether backUpIfChanged wrote anything is ignored; only a failure reaches tellFailure,
    // together with the When it was started for.
    m_work->run<bool>([service = *service] { return service.backUpIfChanged().has_value(); }, [](bool) {},
        [this, when](const QString &cause) { tellFailure(cause, when); });
}

void HomeBackups::showDialog(QWidget *parent)
{
    const std::optional<BackupService> service = serviceOf(m_clock);
    if (!service)
        return;
    // The dialog counts sheets on m_listing, the worker that start uses for tidying.
    BackupsDialog dialog(m_platform, *service, *m_listing, parent);
    const int answer = dialog.exec();
    // Counts still being read are of no use once the dialog is gone.
    m_listing->dropQueued();
    if (answer != QDialog::Accepted)
        return;
    const BackupFile file = dialog.chosen();
    // Kept in a QPointer, so a password question after the dialog has closed gets this parent, or
    // none if the parent is gone.
    m_dialogParent = parent;
    if (dialog.choice() == Choice::Merge)
        Q_EMIT mergeRequested(file.path);
    else if (dialog.choice() == Choice::Restore)
        restore(file);
}

void HomeBackups::restore(const BackupFile &file)
{
    const std::optional<BackupService> service = serviceOf(m_clock);
    // No restore starts while a copy is being written.
    if (!service || m_work->isBusy())
        return;
    QWidget *parent = m_dialogParent;
    // Opens the copy on m_work and asks for a password as often as needed, then restores there. On
    // success it reports the sheet count and the backup that now holds the previous database, and
    // emits restored. Cancelling does nothing.
    openBackupAsking<RestoreResult>(
        *m_work, parent, file.path, [service = *service](OpenedBackup &backup) { return service.restore(backup); },
        [this](const std::shared_ptr<OpenedBackup> &, const RestoreResult &result) {
            Q_EMIT message(u"Database ripristinato: %1. Il database di prima è nel backup del %2."_s.arg(
                wording::sheetCount(result.sheetCount), dateTimeText(result.previous.time)));
            Q_EMIT restored();
        },
        [] {}, [this](const QString &cause) { Q_EMIT message(operationFailed(cause)); });
}

} // namespace velmora
