#include "cli_command.h"

#include <algorithm>

namespace velmora::cli {

namespace {

std::vector<Command> &registry()
{
    static std::vector<Command> list;
    return list;
}

} // namespace

Registration::Registration(Command command)
{
    auto &list = registry();
    const auto position = std::lower_bound(
        list.begin(), list.end(), command.name, [](const Command &c, const QString &name) { return c.name < name; });
    list.insert(position, std::move(command));
}

const std::vector<Command> &commands()
{
    return registry();
}

const Option &forceOption()
{
    static const Option option { QStringLiteral("--force"), QString(),
        QStringLiteral("Sostituisce anche un file esistente di altro tipo") };
    return option;
}

} // namespace velmora::cli
