#pragma once

#include "cli_command.h"

namespace velmora::cli {

// `export FILE --athlete "Cognome Nome"` and `export FILE --sheet ID...`: a backup of only
// some sheets; `import FILE --dry-run`: what the import would do, written nowhere.
const Option &athleteOption();
const Option &sheetOption();
const Option &dryRunOption();

// Whether the options of an export ask for some sheets only: the reason when they ask it
// in two ways at once.
std::optional<QString> checkSelection(const QStringList &arguments, const QHash<QString, QString> &options);

// Writes the chosen sheets; false, with nothing done, when the invocation chose none.
bool exportSelection(const Invocation &invocation);

// Prints what importing the file would do, per athlete and in total.
void previewImport(const Invocation &invocation);

} // namespace velmora::cli
