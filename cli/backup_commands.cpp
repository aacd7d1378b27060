// `export FILE` and `import FILE`: the home screen's two backup actions, with the file
// named on the command line instead of chosen in a dialog.
#include "cli_command.h"
#include "cli_platform.h"

#include "models/clock.h"
#include "services/backup/database_backup_service.h"

namespace velmora::cli {

using namespace Qt::StringLiterals;

namespace {

void exportDatabase(const Invocation &invocation)
{
    CliPlatform platform(invocation.arguments.first());
    const SystemClock clock;
    DatabaseBackupService(VlmBackupCodec(), platform, clock).exportDatabase();
    invocation.out << u"Database esportato"_s << Qt::endl;
}

void importDatabase(const Invocation &invocation)
{
    CliPlatform platform(invocation.arguments.first());
    const SystemClock clock;
    DatabaseBackupService(VlmBackupCodec(), platform, clock).importDatabase();
    invocation.out << u"Database importato"_s << Qt::endl;
}

const Registration exportRegistration { Command {
    .name = u"export"_s,
    .arguments = { u"FILE"_s },
    .summary = u"Esporta l’intero database nel file di backup cifrato FILE (.vlm)"_s,
    .run = exportDatabase,
} };

const Registration importRegistration { Command {
    .name = u"import"_s,
    .arguments = { u"FILE"_s },
    .summary = u"Aggiunge al database le schede del file di backup FILE che non vi sono già"_s,
    .run = importDatabase,
    .createsDatabase = true,
} };

} // namespace

} // namespace velmora::cli
