// `export FILE` and `import FILE`: the home screen's two backup actions, with the file
// named on the command line instead of chosen in a dialog.
#include "cli_command.h"
#include "cli_platform.h"
#include "partial_backup.h"

#include "database/app_database.h"
#include "database/database_lock.h"
#include "models/clock.h"
#include "models/wording.h"
#include "services/backup/database_backup_service.h"

namespace velmora::cli {

using namespace Qt::StringLiterals;

namespace {

void exportDatabase(const Invocation &invocation)
{
    if (exportSelection(invocation))
        return;
    CliPlatform platform(invocation.arguments.first(), invocation.options.contains(forceOption().name));
    const SystemClock clock;
    const auto result = DatabaseBackupService(VlmBackupCodec(), platform, clock).exportDatabase();
    invocation.out << u"Database esportato: %1"_s.arg(wording::sheetCount(result ? result->sheetCount : 0)) << Qt::endl;
}

void importDatabase(const Invocation &invocation)
{
    if (invocation.options.contains(dryRunOption().name))
        return previewImport(invocation);
    // Held until the merge is done: a window started meanwhile waits for it.
    DatabaseLock lock(AppDatabase::instance().location());
    if (!lock.tryLock())
        throw Failure(DatabaseLock::heldByWindowMessage());
    CliPlatform platform(invocation.arguments.first());
    const SystemClock clock;
    const auto result = DatabaseBackupService(VlmBackupCodec(), platform, clock).importDatabase();
    const qsizetype added = result ? result->inserted.size() : 0;
    const qsizetype present = result ? result->skipped.size() : 0;
    invocation.out << u"Database importato: "_s + wording::importCounts(added, present) << Qt::endl;
}

} // namespace

Command exportCommand()
{
    return {
        .name = u"export"_s,
        .arguments = { u"FILE"_s },
        .options = { forceOption(), athleteOption(), sheetOption() },
        .synopsis = u"FILE [--force] [--athlete \"COGNOME NOME\" | --sheet ID...]"_s,
        .summary = u"Esporta l’intero database, o solo le schede di un atleta o quelle indicate, nel file di backup "
                   u"cifrato FILE (.vlm); un file esistente è sostituito solo se è un backup"_s,
        .checkUsage = checkSelection,
        .run = exportDatabase,
        .onlyReads = true,
    };
}

Command importCommand()
{
    return {
        .name = u"import"_s,
        .arguments = { u"FILE"_s },
        .options = { dryRunOption() },
        .summary = u"Aggiunge al database le schede del file di backup FILE che non vi sono già; con --dry-run "
                   u"mostra solo, per atleta, quali sono nuove e quali già presenti"_s,
        .run = importDatabase,
    };
}

} // namespace velmora::cli
