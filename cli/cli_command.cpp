/*
 * Holds the shared --force switch as one static Option, returned by reference.
 */
#include "cli_command.h"

namespace velmora::cli {

const Option &forceOption()
{
    static const Option option { QStringLiteral("--force"), QString(),
        QStringLiteral("Sostituisce anche un file esistente di altro tipo") };
    return option;
}

} // namespace velmora::cli
