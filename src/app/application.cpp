#include "app/application.h"

#include "app/app_window.h"
#include "app/command_line.h"
#include "app/shutdown_signals.h"
#include "app/single_instance.h"
#include "database/app_database.h"
#include "widgets/busy_indicator.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>

#include <memory>

namespace velmora {

using namespace Qt::StringLiterals;

bool installQtTranslations(QCoreApplication &application)
{
    auto *translator = new QTranslator(&application);
    if (translator->load(
            QLocale(QLocale::Italian), u"qtbase"_s, u"_"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        && QCoreApplication::installTranslator(translator))
        return true;
    delete translator;
    return false;
}

// While the window that had the database writes its last copy: "Backup in corso…" until the
// database is ours. False when the coach gave up waiting.
bool waitForClosingWindow(SingleInstance &instance)
{
    QDialog waiting;
    waiting.setObjectName(u"closing-backup-dialog"_s);
    waiting.setWindowTitle(u"Velmora"_s);
    auto *layout = new QVBoxLayout(&waiting);
    auto *row = new QHBoxLayout;
    auto *ring = new BusyIndicator(32);
    ring->setObjectName(u"closing-backup-indicator"_s);
    auto *text = new QLabel(u"Backup in corso…\nLa finestra chiusa poco fa sta scrivendo il backup automatico del "
                            u"database: Velmora si apre appena ha finito."_s);
    text->setObjectName(u"closing-backup-text"_s);
    text->setWordWrap(true);
    row->addWidget(ring, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    layout->addLayout(row);
    auto *buttons = new QDialogButtonBox;
    QPushButton *close = buttons->addButton(u"Chiudi"_s, QDialogButtonBox::RejectRole);
    close->setObjectName(u"closing-backup-close"_s);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &waiting, &QDialog::reject);
    layout->addWidget(buttons);
    waiting.setMinimumWidth(420);
    QTimer poll;
    poll.setInterval(200);
    QObject::connect(&poll, &QTimer::timeout, &waiting, [&] {
        if (instance.claim(std::chrono::milliseconds(0)) == SingleInstance::Claim::Owned)
            waiting.accept();
    });
    poll.start();
    return waiting.exec() == QDialog::Accepted;
}

void serveLaterStarts(SingleInstance &instance, AppWindow &window)
{
    QObject::connect(&instance, &SingleInstance::activationRequested, &window, &AppWindow::bringToFront);
    QObject::connect(&instance, &SingleInstance::backupFileReceived, &window, &AppWindow::openBackupFile);
}

int runApplication(QApplication &application, Platform &platform, const Clock &clock)
{
    installQtTranslations(application);
    // Absolute: the window that takes it over runs in another folder.
    QString backupFile = parseCommandLine(application.arguments().mid(1)).backupFile;
    if (!backupFile.isEmpty())
        backupFile = QFileInfo(backupFile).absoluteFilePath();
    // First of all: a signal that comes while the window is being made waits for it.
    const ShutdownSignals shutdown;
    std::unique_ptr<SingleInstance> instance;
    try {
        instance = std::make_unique<SingleInstance>(AppDatabase::instance().location());
    } catch (const std::exception &) {
        // A database that cannot even be located: the window says why as it starts.
    }
    if (instance) {
        switch (instance->claim(std::chrono::seconds(5), backupFile)) {
        case SingleInstance::Claim::HandedOver:
            return 0;
        case SingleInstance::Claim::Unavailable: {
            QMessageBox box(
                QMessageBox::Warning, u"Velmora"_s, DatabaseLock::unavailableMessage(instance->unavailableCause()));
            box.setObjectName(u"lock-unavailable"_s);
            box.addButton(u"Chiudi"_s, QMessageBox::AcceptRole);
            box.exec();
            return 1;
        }
        case SingleInstance::Claim::Finishing:
            if (!waitForClosingWindow(*instance))
                return 0;
            break;
        case SingleInstance::Claim::Busy: {
            QMessageBox box(QMessageBox::Warning, u"Velmora"_s,
                u"Il database di Velmora è in uso da un altro programma (un’importazione dalla riga di comando, "
                u"o un’altra finestra di Velmora che non risponde). Riprova tra poco."_s);
            box.addButton(u"Chiudi"_s, QMessageBox::AcceptRole);
            box.exec();
            return 1;
        }
        case SingleInstance::Claim::Owned:
            break;
        }
    }

    AppWindow window(platform, clock);
    if (instance)
        serveLaterStarts(*instance, window);
    QObject::connect(&shutdown, &ShutdownSignals::received, &window, &QWidget::close);
    // The stored theme and geometry apply before the window first shows.
    window.start();
    window.show();
    if (!backupFile.isEmpty())
        window.openBackupFile(backupFile);
    const int exitCode = application.exec();
    // The last copy is written after the window went: meanwhile a later start is told to wait
    // for it instead of waiting for an answer that never comes.
    if (window.isFinishingWork()) {
        if (instance)
            instance->setFinishing(true);
        QEventLoop finishing;
        QObject::connect(&window, &AppWindow::workFinished, &finishing, &QEventLoop::quit);
        if (window.isFinishingWork())
            finishing.exec();
    }
    return exitCode;
}

} // namespace velmora
