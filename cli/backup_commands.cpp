// `export FILE` and `import FILE`: the home screen's two backup actions, with the file
// named on the command line instead of chosen in a dialog; `backups` and `restore FILE`: the
// automatic copies beside the database.
#include "backup_password_input.h"
#include "cli_command.h"
#include "cli_platform.h"
#include "partial_backup.h"

#include "database/app_database.h"
#include "database/database_lock.h"
#include "models/clock.h"
#include "models/wording.h"
#include "services/backup/backup_service.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace velmora::cli {

using namespace Qt::StringLiterals;

namespace {

// Exports the whole database unless exportSelection has already handled --athlete or --sheet. The
// steps run in order: open the database, check the target path, ask for the password, then export.
// A refused target therefore fails before anyone types a password. Passing std::nullopt instead of
// a list of ids exports every sheet.
void exportDatabase(const Invocation &invocation)
{
    if (exportSelection(invocation))
        return;
    const SystemClock clock;
    // Opened first: the file in use is then one no export may replace.
    const BackupService service = BackupService::ofApplicationDatabase(clock);
    CliPlatform platform(invocation.arguments.first(), invocation.options.contains(forceOption().name));
    // chooseFileToSave either returns the path from the command line or throws. This happens when
    // the file exists, is not empty, is not a backup and --force is absent. The dereference
    // therefore always has a value.
    const QString path = *platform.chooseFileToSave(QString(), QString(), { u"vlm"_s });
    const std::optional<backup::BackupPassword> password = newBackupPassword(invocation);
    // A null password pointer makes an unprotected backup. That is the case for --no-password, or
    // when no terminal is there to ask.
    const ExportResult result = service.exportTo(path, std::nullopt, password ? &*password : nullptr);
    invocation.out << u"Database esportato: %1"_s.arg(wording::sheetCount(result.sheetCount)) << Qt::endl;
}

// Held until the change is done: a window started meanwhile waits for it.
void lockAgainstWindow(DatabaseLock &lock)
{
    // Locked and ReadOnly both return, and the caller's DatabaseLock object keeps whatever it
    // holds until it goes out of scope. Held and Unavailable throw a Failure, so the tool prints
    // that message without the command's failurePrefix.
    switch (lock.tryLock()) {
    case DatabaseLock::Result::Locked:
    case DatabaseLock::Result::ReadOnly: // opening the database says why it cannot be written
        return;
    case DatabaseLock::Result::Held:
        throw Failure(DatabaseLock::heldByWindowMessage());
    case DatabaseLock::Result::Unavailable:
        throw Failure(DatabaseLock::unavailableMessage(lock.unavailableCause()));
    }
}

// A backup's failure says everything itself.
template<typename Body> decltype(auto) reportingBackupFailure(Body &&body)
{
    // Turns a BackupFailure into a Failure with the same message, so runCommand prints it as it
    // is. decltype(auto) hands back the body's own result type, such as MergeResult or
    // RestoreResult.
    try {
        return body();
    } catch (const BackupFailure &failure) {
        throw Failure(failure.message());
    }
}

// --dry-run goes to previewImport before any lock is taken, and the database is never written. A
// real import locks first, then opens the database, then opens the backup (asking its password if
// needed), and only then merges.
void importDatabase(const Invocation &invocation)
{
    if (invocation.options.contains(dryRunOption().name))
        return previewImport(invocation);
    DatabaseLock lock(AppDatabase::instance().location());
    lockAgainstWindow(lock);
    const SystemClock clock;
    const BackupService service = BackupService::ofApplicationDatabase(clock);
    // Checked whole before anything is written.
    OpenedBackup backup = openBackup(invocation, invocation.arguments.first());
    // service.import returns how many sheets were added and how many were already present. Both
    // counts go into the single success line.
    const MergeResult result = reportingBackupFailure([&] { return service.import(backup); });
    invocation.out << u"Database importato: "_s + wording::importCounts(result.added, result.present) << Qt::endl;
}

// Prints one tab-separated line per automatic copy: time, kind label, size, sheet count, and
// native path. The size is in SI units with one decimal in Italian form, so 1500000 bytes prints
// as 1,5 MB. A copy with no sheet count prints "illeggibile" instead.
void listBackups(const Invocation &invocation)
{
    const SystemClock clock;
    // Opened, as the other reading commands do: a missing database is said, not listed as empty.
    const BackupService backups = BackupService::ofApplicationDatabase(clock);
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    for (const BackupFile &file : backups.copies()) {
        invocation.out << QStringList { file.time.toString(u"yyyy-MM-dd HH:mm:ss"_s), backupKindLabel(file.kind),
            italian.formattedDataSize(file.size, 1, QLocale::DataSizeSIFormat),
            file.sheetCount ? wording::sheetCount(*file.sheetCount) : u"illeggibile"_s,
            QDir::toNativeSeparators(file.path) }
                              .join(u'\t')
                       << u'\n';
    }
    // Lines end with a plain '\n' rather than Qt::endl, so the stream is flushed once here.
    invocation.out.flush();
}

// Takes the same window lock as import before anything is replaced. The restore result names the
// backup that now holds the database as it was before.
void restoreDatabase(const Invocation &invocation)
{
    DatabaseLock lock(AppDatabase::instance().location());
    lockAgainstWindow(lock);
    const SystemClock clock;
    const BackupService backups = BackupService::ofApplicationDatabase(clock);
    // A name as `backups` lists it will do.
    QString path = invocation.arguments.first();
    // A path that exists is used as is. Otherwise copyNamed may map a name from the `backups`
    // listing to its file. When neither applies, the argument is kept and openBackup reports the
    // problem.
    if (!QFileInfo::exists(path)) {
        if (const std::optional<QString> copy = backups.copyNamed(path))
            path = *copy;
    }
    OpenedBackup backup = openBackup(invocation, path);
    const RestoreResult result = reportingBackupFailure([&] { return backups.restore(backup); });
    invocation.out << u"Database ripristinato: %1; il database di prima è nel backup %2"_s.arg(
        wording::sheetCount(result.sheetCount), QDir::toNativeSeparators(result.previous.path))
                   << Qt::endl;
}

} // namespace

// onlyReads is true because an export only reads the database, so a missing database is reported
// rather than created. checkSelection rejects --athlete together with --sheet at parse time.
Command exportCommand()
{
    return {
        .name = u"export"_s,
        .arguments = { u"FILE"_s },
        .options = { forceOption(), athleteOption(), sheetOption(), passwordFileOption(), noPasswordOption() },
        .synopsis
        = u"FILE [--force] [--athlete \"COGNOME NOME\" | --sheet ID...] [--password-file FILE | --no-password]"_s,
        .summary = u"Esporta l’intero database, o solo le schede di un atleta o quelle indicate, nel file di backup "
                   u"cifrato FILE (.vlm); un file esistente è sostituito solo se è un backup"_s,
        .checkUsage = checkSelection,
        .run = exportDatabase,
        .onlyReads = true,
    };
}

// Import is not marked onlyReads because it writes. Its --dry-run form switches to reading only
// itself, inside previewImport.
Command importCommand()
{
    return {
        .name = u"import"_s,
        .arguments = { u"FILE"_s },
        .options = { dryRunOption(), passwordFileOption() },
        .summary = u"Aggiunge al database le schede del file di backup FILE che non vi sono già, dopo averne fatto "
                   u"un backup nella cartella dei backup automatici; con --dry-run mostra solo, per atleta, quali "
                   u"sono nuove e quali già presenti"_s,
        .run = importDatabase,
    };
}

Command backupsCommand()
{
    return {
        .name = u"backups"_s,
        .summary = u"Elenca i backup automatici, dal più recente: data e ora, tipo, dimensione, schede, file, separati "
                   u"da tabulazioni"_s,
        .run = listBackups,
        .onlyReads = true,
    };
}

// Restore takes only --password-file. Without that option, a protected backup's password is asked
// on the terminal.
Command restoreCommand()
{
    return {
        .name = u"restore"_s,
        .arguments = { u"FILE"_s },
        .options = { passwordFileOption() },
        .summary
        = u"Sostituisce tutte le schede del database con quelle del backup FILE (un file o un nome elencato da "
          u"backups), dopo aver salvato il database attuale come backup"_s,
        .run = restoreDatabase,
    };
}

} // namespace velmora::cli
