#include "screens/home/backup_actions.h"

#include "models/clock.h"
#include "models/error.h"
#include "models/timestamp.h"
#include "models/wording.h"
#include "platform/file_access.h"
#include "platform/machine_settings.h"
#include "platform/platform.h"
#include "services/background_work.h"
#include "services/backup/automatic_backups.h"
#include "services/backup/database_backup_service.h"
#include "services/backup/vlm_backup_codec.h"
#include "widgets/buttons.h"
#include "widgets/dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

// Often enough to catch a day that turns while the window stays open.
constexpr int checkEvery = 60 * 60 * 1000;

std::optional<QString> databasePath()
{
    try {
        return DatabaseBackupService::applicationDatabase();
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

bool isWritableFolder(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() && info.isWritable();
}

QString dateTimeText(const QDateTime &time)
{
    return dayMonthYearText(time.date()) + u' ' + time.toString(u"HH:mm"_s);
}

enum class Choice { None, Merge, Restore };

class BackupsDialog final : public Dialog {
public:
    BackupsDialog(Platform &platform, const QString &database, QWidget *parent) :
        Dialog(u"Backup automatici"_s, parent),
        m_platform(platform),
        m_database(database),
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
        connect(show, &QPushButton::clicked, this, [this] {
            const QString folder = HomeBackups::folderFor(m_database);
            QDir().mkpath(folder);
            m_platform.showFolder(folder);
        });
        connect(change, &QPushButton::clicked, this, [this] {
            if (const auto folder
                = m_platform.chooseFolder(u"Cartella dei backup automatici"_s, HomeBackups::folderFor(m_database))) {
                backupFolder::choose(*folder);
                fill();
            }
        });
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
        bool fellBack = false;
        const QString folder = HomeBackups::folderFor(m_database, &fellBack);
        m_folder->setText(fellBack
                ? u"Cartella: %1 (la cartella scelta, %2, non è scrivibile)"_s.arg(QDir::toNativeSeparators(folder),
                    QDir::toNativeSeparators(backupFolder::chosen().value_or(QString())))
                : u"Cartella: %1"_s.arg(QDir::toNativeSeparators(folder)));
        m_list->clear();
        m_files = HomeBackups::listAll(m_database);
        const QLocale italian(QLocale::Italian, QLocale::Italy);
        for (const BackupFile &file : std::as_const(m_files)) {
            auto *item = new QTreeWidgetItem(m_list,
                { dateTimeText(file.time), backupKindLabel(file.kind),
                    italian.formattedDataSize(file.size, 1, QLocale::DataSizeSIFormat),
                    file.sheetCount ? QString::number(*file.sheetCount) : u"illeggibile"_s });
            item->setToolTip(0, QDir::toNativeSeparators(file.path));
        }
        if (m_list->topLevelItemCount() > 0)
            m_list->setCurrentItem(m_list->topLevelItem(0));
        updateButtons();
    }

    void updateButtons()
    {
        const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
        const bool readable = row >= 0 && m_files[row].sheetCount.has_value();
        m_merge->setEnabled(readable);
        m_restore->setEnabled(readable);
    }

    void choose(Choice choice)
    {
        const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
        if (row < 0)
            return;
        m_chosen = m_files[row];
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
    QString m_database;
    QLabel *m_folder;
    QTreeWidget *m_list;
    QPushButton *m_merge = nullptr;
    QPushButton *m_restore = nullptr;
    QList<BackupFile> m_files;
    Choice m_choice = Choice::None;
    BackupFile m_chosen;
};

} // namespace

HomeBackups::HomeBackups(Platform &platform, const Clock &clock, Flush flush, QObject *parent) :
    QObject(parent),
    m_platform(platform),
    m_clock(clock),
    m_flush(std::move(flush)),
    m_work(new BackgroundWork(this, 1))
{
    m_daily.setInterval(checkEvery);
    connect(&m_daily, &QTimer::timeout, this, [this] {
        if (m_clock.now().dateTime().date() != m_lastDay)
            backUp();
    });
}

HomeBackups::~HomeBackups()
{
    m_work->waitForAll();
}

void HomeBackups::start()
{
    m_daily.start();
}

void HomeBackups::waitForAll()
{
    m_work->waitForAll();
}

bool HomeBackups::isBusy() const
{
    return m_work->isBusy();
}

QString HomeBackups::folderFor(const QString &databasePath, bool *fellBack)
{
    const std::optional<QString> chosen = backupFolder::chosen();
    const bool usable = chosen && isWritableFolder(*chosen);
    if (fellBack)
        *fellBack = chosen && !usable;
    return usable ? *chosen : BackupFolder::defaultPath(databasePath);
}

QList<BackupFile> HomeBackups::listAll(const QString &databasePath)
{
    const VlmBackupCodec codec;
    const QString standard = BackupFolder::defaultPath(databasePath);
    QList<BackupFile> files = BackupFolder(standard).list(codec);
    if (const std::optional<QString> chosen = backupFolder::chosen();
        chosen && QFileInfo(*chosen).isDir() && QFileInfo(*chosen) != QFileInfo(standard))
        files += BackupFolder(*chosen).list(codec);
    std::stable_sort(
        files.begin(), files.end(), [](const BackupFile &a, const BackupFile &b) { return a.time > b.time; });
    return files;
}

void HomeBackups::backUp()
{
    if (m_work->isBusy())
        return;
    const std::optional<QString> database = databasePath();
    if (!database)
        return;
    // Never while a save is pending: the copy holds what the coach sees.
    if (m_flush && !m_flush())
        return;
    m_lastDay = m_clock.now().dateTime().date();
    bool fellBack = false;
    const QString folder = folderFor(*database, &fellBack);
    if (fellBack && !m_failureShown) {
        m_failureShown = true;
        Q_EMIT message(u"Backup automatico non riuscito nella cartella scelta (%1): scritto in %2"_s.arg(
            QDir::toNativeSeparators(backupFolder::chosen().value_or(QString())), QDir::toNativeSeparators(folder)));
    }
    const Clock &clock = m_clock;
    m_work->run<bool>([database = *database, folder,
                          &clock] { return AutomaticBackups(database, folder, clock).backUpIfChanged().has_value(); },
        [](bool) {},
        [this](const QString &cause) {
            if (m_failureShown)
                return;
            m_failureShown = true;
            Q_EMIT message(
                cause.startsWith(u"Backup automatico"_s) ? cause : u"Backup automatico non riuscito: "_s + cause);
        });
}

void HomeBackups::showDialog(QWidget *parent)
{
    const std::optional<QString> database = databasePath();
    if (!database)
        return;
    BackupsDialog dialog(m_platform, *database, parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const BackupFile file = dialog.chosen();
    if (dialog.choice() == Choice::Merge) {
        try {
            const OpenedFile opened = readWholeFile(file.path);
            Q_EMIT mergeRequested(opened.name, opened.bytes);
        } catch (const std::exception &error) {
            Q_EMIT message(operationFailed(errorMessage(error)));
        }
    } else if (dialog.choice() == Choice::Restore) {
        restore(file);
    }
}

void HomeBackups::restore(const BackupFile &file)
{
    const std::optional<QString> database = databasePath();
    if (!database || m_work->isBusy())
        return;
    const Clock &clock = m_clock;
    m_work->run<RestoreResult>([database = *database, folder = folderFor(*database), path = file.path,
                                   &clock] { return AutomaticBackups(database, folder, clock).restore(path); },
        [this](const RestoreResult &result) {
            Q_EMIT message(u"Database ripristinato: %1. Il database di prima è nel backup del %2."_s.arg(
                wording::sheetCount(result.sheetCount), dateTimeText(result.previous.time)));
            Q_EMIT restored();
        },
        [this](const QString &cause) { Q_EMIT message(operationFailed(cause)); });
}

} // namespace velmora
