#pragma once

#include "models/error.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velmora::cli {

// What one run of a command gets: its positional arguments, its own options (by name, e.g.
// "-o"; a switch such as "--force" with an empty value) and the two output streams.
struct Invocation {
    QStringList arguments;
    QTextStream &out;
    QTextStream &err;
    QHash<QString, QString> options = {};
    // Every value of each option, in the order given: for those that may be repeated.
    QHash<QString, QStringList> values = {};
};

// An option of one command: "-o" with the value "FILE", or a switch ("--force") without one.
struct Option {
    QString name;
    QString value;
    QString help;
};

// A failure whose message says everything: printed as it is, without the command's prefix.
class Failure : public Error {
public:
    using Error::Error;
};

// One command of `velmora-cli`. A command reports success on `out` and failure by
// throwing; the tool then prints `failurePrefix` and the failure's text on standard
// error (a Failure without the prefix) and exits with 1.
struct Command {
    QString name;
    // The positional arguments, as the help names them ("FILE").
    QStringList arguments;
    QList<Option> options = {};
    // Whether the positional arguments may be left out (an option then says what to do).
    bool argumentsOptional = false;
    // What follows the name in the usage line, when the arguments and options do not say it
    // (two forms of one command).
    QString synopsis = {};
    // One line for the help.
    QString summary;
    // A command line that parses but asks for nothing sensible: the reason, in Italian.
    std::function<std::optional<QString>(const QStringList &arguments, const QHash<QString, QString> &options)>
        checkUsage = {};
    std::function<void(const Invocation &)> run;
    // Whether the command only reads the database: one it cannot write will do, and one that
    // does not exist is never created (see AppDatabase::setReadingOnly).
    bool onlyReads = false;
    QString failurePrefix = QStringLiteral("Operazione non riuscita: ");
    // The application object the command needs; a QCoreApplication when empty.
    std::function<std::unique_ptr<QCoreApplication>(int &argc, char **argv)> application = {};
};

// The commands, each made by its own source file.
Command exportCommand();
Command importCommand();
Command backupsCommand();
Command restoreCommand();
Command listCommand();
Command reportCommand();

// The option that lets a command replace an existing file of another kind.
const Option &forceOption();

} // namespace velmora::cli
