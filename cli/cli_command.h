#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <memory>
#include <vector>

namespace velmora::cli {

// What one run of a command gets: its positional arguments, the values of its own
// options (by option name, e.g. "-o") and standard output.
struct Invocation {
    QStringList arguments;
    QTextStream &out;
    QHash<QString, QString> options = {};
};

// One command of `velmora-cli`. A command reports success on `out` and failure by
// throwing; the tool then prints `failurePrefix` and the failure's text on standard
// error and exits with 1.
struct Command {
    QString name;
    // The positional arguments, as the help names them ("FILE").
    QStringList arguments;
    // Options of this command that take a value, with how the help shows them
    // ({"-o", "FILE"}).
    QList<std::pair<QString, QString>> options = {};
    // Whether the positional arguments may be left out (an option then says what to do).
    bool argumentsOptional = false;
    // One line for the help.
    QString summary;
    std::function<void(const Invocation &)> run;
    // Whether `--db` may name a file that does not exist yet (it is then created).
    bool createsDatabase = false;
    QString failurePrefix = QStringLiteral("Operazione non riuscita: ");
    // The application object the command needs; a QCoreApplication when empty.
    std::function<std::unique_ptr<QCoreApplication>(int &argc, char **argv)> application;
};

// Adds a command to the tool. A command's source file registers it with one line:
//     const Registration registration{Command{.name = u"report"_s, ...}};
class Registration {
public:
    explicit Registration(Command command);
};

// Every registered command, by name.
const std::vector<Command> &commands();

} // namespace velmora::cli
