#include "app/application.h"

#include "app/app_window.h"
#include "app/command_line.h"
#include "app/shutdown_signals.h"
#include "app/single_instance.h"
#include "database/app_database.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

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
    return application.exec();
}

} // namespace velmora
