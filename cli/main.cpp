// velmora-cli: the application's backup operations from the command line, over the same
// library and, unless `--db` says otherwise, the same database.
#include "cli_command.h"

#include "database/app_database.h"

#include <QFileInfo>

#include <algorithm>
#include <new>

using namespace velmora;
using namespace velmora::cli;
using namespace Qt::StringLiterals;

namespace {

// The exit codes are 0 for success, exitFailure when a command throws, and exitUsage for a command
// line parse rejects.
constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

// --db is accepted anywhere on the line, even before the command name. Unlike command options, it
// is stored apart in CommandLine::database.
const Option databaseOption { u"--db"_s, u"PERCORSO"_s,
    u"Lavora sul database PERCORSO invece che su quello dell’applicazione"_s };

// What parse makes of the arguments. When help or version is set, command may be null and the
// arguments are left unchecked.
struct CommandLine {
    const Command *command = nullptr;
    QStringList arguments;
    QHash<QString, QString> options;
    QHash<QString, QStringList> values;
    std::optional<QString> database;
    bool help = false;
    bool version = false;
};

// A command line that does not say what to do; `command` when it is known.
struct UsageError {
    QString message;
    const Command *command = nullptr;
};

// Every command, by name, as the help lists them.
const std::vector<Command> &commands()
{
    // Built once. findCommand and UsageError keep pointers into this static list, and its order is
    // the order of the help.
    static const std::vector<Command> list { exportCommand(), importCommand(), backupsCommand(), restoreCommand(),
        listCommand(), reportCommand() };
    return list;
}

// Linear search by exact name; returns null for an unknown command.
const Command *findCommand(const QString &name)
{
    for (const Command &command : commands()) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

QString optionText(const Option &option)
{
    // For example "--password-file FILE" for an option with a value, and just "--force" for a
    // switch.
    return option.value.isEmpty() ? option.name : option.name + u' ' + option.value;
}

// "export FILE [--force]", "report (SHEET_ID [-o FILE] [--compare OTHER_ID] | --all CARTELLA) [--logo FILE] [--force]"
QString synopsis(const Command &command)
{
    // An explicit synopsis wins. Otherwise, for import this builds "import FILE [--dry-run]
    // [--password-file FILE]", bracketing the arguments only when argumentsOptional is set.
    if (!command.synopsis.isEmpty())
        return command.name + u' ' + command.synopsis;
    QString text = command.name;
    if (!command.arguments.isEmpty()) {
        const QString arguments = command.arguments.join(u' ');
        text += command.argumentsOptional ? u" [%1]"_s.arg(arguments) : u' ' + arguments;
    }
    for (const Option &option : command.options)
        text += u" [%1]"_s.arg(optionText(option));
    return text;
}

QString usageLine(const Command *command)
{
    return u"Uso: velmora-cli %1 [%2]"_s.arg(
        command ? synopsis(*command) : u"COMANDO [ARGOMENTI]"_s, optionText(databaseOption));
}

QString optionTable(const QList<Option> &options)
{
    // Pads every option text to the widest one so the help texts line up in one column.
    qsizetype width = 0;
    for (const Option &option : options)
        width = std::max(width, optionText(option).size());
    QString text;
    for (const Option &option : options)
        text += u"  %1  %2\n"_s.arg(optionText(option).leftJustified(width), option.help);
    return text;
}

std::optional<Option> commandOption(const Command *command, const QString &name)
{
    // With no command read yet, every option except --db and the built-in flags is unknown.
    if (!command)
        return std::nullopt;
    const auto found = std::find_if(
        command->options.cbegin(), command->options.cend(), [&](const Option &option) { return option.name == name; });
    return found == command->options.cend() ? std::nullopt : std::optional(*found);
}

// Walks the arguments once. The first word that is not an option names the command, which makes
// that command's options known from then on. A lone "-" and everything after "--" count as
// positional. --help and --version are accepted anywhere.
CommandLine parse(const QStringList &args)
{
    CommandLine line;
    QStringList positional;
    bool optionsEnd = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (optionsEnd || !arg.startsWith(u'-') || arg == u"-"_s) {
            // Options of a command are known once its name has been read.
            if (positional.isEmpty()) {
                line.command = findCommand(arg);
                if (!line.command)
                    throw UsageError { u"Comando sconosciuto: %1"_s.arg(arg) };
            }
            positional << arg;
            continue;
        }
        if (arg == u"--"_s) {
            optionsEnd = true;
            continue;
        }
        if (arg == u"--help"_s || arg == u"-h"_s) {
            line.help = true;
            continue;
        }
        if (arg == u"--version"_s) {
            line.version = true;
            continue;
        }
        // "--name=value" as well as "--name value".
        const qsizetype equals = arg.startsWith(u"--"_s) ? arg.indexOf(u'=') : -1;
        const QString name = equals < 0 ? arg : arg.left(equals);
        std::optional<Option> option = name == databaseOption.name ? databaseOption : commandOption(line.command, name);
        if (!option)
            throw UsageError { u"Opzione sconosciuta: %1"_s.arg(name), line.command };
        QString value;
        // A switch given "=value" is an error, and so is an option needing a value that ends the
        // line. Otherwise the value is either the text after "=" or the next argument, which is
        // consumed.
        if (option->value.isEmpty()) {
            if (equals >= 0)
                throw UsageError { u"%1 non richiede un valore"_s.arg(name), line.command };
        } else if (equals >= 0) {
            value = arg.mid(equals + 1);
        } else if (++i < args.size()) {
            value = args[i];
        } else {
            throw UsageError { u"%1 richiede un valore (%2)"_s.arg(name, option->value), line.command };
        }
        if (option->name == databaseOption.name) {
            line.database = value;
        } else {
            // For a repeated option, options keeps only the last value, while values keeps every
            // one in order, as --sheet needs.
            line.options.insert(option->name, value);
            line.values[option->name].append(value);
        }
    }
    // Returns before the argument checks, so "export --help" works without a FILE.
    if (line.help || line.version)
        return line;
    if (positional.isEmpty())
        throw UsageError { u"Manca il comando"_s };
    // Drops the command name, leaving only its arguments to count.
    positional.removeFirst();
    const Command &command = *line.command;
    const qsizetype expected = command.arguments.size();
    // For example "export a b" against one expected argument fails with "Argomento in più: b".
    if (positional.size() > expected)
        throw UsageError { u"Argomento in più: %1"_s.arg(positional.at(expected)), &command };
    // Too few arguments is an error, unless the command allows leaving all of them out and none
    // was given.
    if (positional.size() < expected && !(command.argumentsOptional && positional.isEmpty()))
        throw UsageError { u"Manca l’argomento %1"_s.arg(command.arguments.at(positional.size())), &command };
    // The command's own check runs only after the argument count is right.
    if (command.checkUsage) {
        if (const auto problem = command.checkUsage(positional, line.options))
            throw UsageError { *problem, &command };
    }
    line.arguments = positional;
    return line;
}

QString help()
{
    QString text
        = u"velmora-cli: il database di Velmora dalla riga di comando.\n\n%1\n\nComandi:\n"_s.arg(usageLine(nullptr));
    for (const Command &command : commands())
        text += u"  %1\n      %2\n"_s.arg(synopsis(command), command.summary);
    text += u"\nOpzioni comuni:\n"_s
        + optionTable(
            { databaseOption, { u"--help"_s, {}, u"Mostra questo aiuto; dopo un comando, l’aiuto del comando"_s },
                { u"--version"_s, {}, u"Mostra la versione"_s } })
        + u"\nexport, backups, list, report e import --dry-run non creano mai un database: se manca, lo dicono ed "
          u"escono con 1.\n"_s
        + u"Esce con 0 se l’operazione riesce, 1 se non riesce, 2 se la riga di comando non è valida.\n"_s;
    return text;
}

QString commandHelp(const Command &command)
{
    return u"%1\n\n%2\n\nOpzioni:\n%3"_s.arg(usageLine(&command), command.summary,
        optionTable(command.options + QList<Option> { databaseOption, { u"--help"_s, {}, u"Mostra questo aiuto"_s } }));
}

// Creates the application object first, using the command's own factory when it has one. The
// reading-only mode and the --db file are set before the command runs.
int runCommand(const CommandLine &line, int &argc, char **argv, QTextStream &out, QTextStream &err)
{
    const Command &command = *line.command;
    const std::unique_ptr<QCoreApplication> app
        = command.application ? command.application(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(u"Velmora"_s);
    try {
        AppDatabase::instance().setReadingOnly(command.onlyReads);
        if (line.database)
            AppDatabase::instance().useFile(QFileInfo(*line.database).absoluteFilePath());
        command.run(Invocation { line.arguments, out, err, line.options, line.values });
        out.flush();
        return 0;
    } catch (const Failure &failure) {
        out.flush();
        err << failure.message() << Qt::endl;
    } catch (const std::bad_alloc &) {
        out.flush();
        err << command.failurePrefix << u"memoria insufficiente"_s << Qt::endl;
    } catch (const std::exception &error) {
        out.flush();
        err << command.failurePrefix << errorMessage(error) << Qt::endl;
    } catch (...) {
        out.flush();
        err << command.failurePrefix << u"errore sconosciuto"_s << Qt::endl;
    }
    return exitFailure;
}

// Qt's own diagnostics ("XDG_RUNTIME_DIR not set", font notes) are English notes for
// developers; the user reads the tool's Italian messages only.
void dropQtDiagnostics(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Every Qt message except a fatal one is discarded.
    if (type == QtFatalMsg)
        QTextStream(stderr) << message << Qt::endl;
}

} // namespace

int main(int argc, char *argv[])
{
    // Installed before anything else so that no Qt diagnostic reaches the user.
    qInstallMessageHandler(dropQtDiagnostics);
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QTextStream out(stdout);
    QTextStream err(stderr);

    CommandLine line;
    try {
        line = parse(args);
    } catch (const UsageError &error) {
        // Points to the command's own help when the command is known, otherwise to the general
        // help.
        const QString helpCommand = error.command ? error.command->name + u" --help"_s : u"--help"_s;
        err << error.message << u'\n' << usageLine(error.command) << u'\n'
            << u"Per l’aiuto: velmora-cli %1\n"_s.arg(helpCommand);
        return exitUsage;
    }
    // --version is checked before --help, so given both, only the version prints.
    if (line.version) {
        out << u"velmora-cli " VELMORA_VERSION "\n"_s;
        return 0;
    }
    if (line.help) {
        out << (line.command ? commandHelp(*line.command) : help());
        return 0;
    }
    return runCommand(line, argc, argv, out, err);
}
