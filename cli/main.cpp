// velmora-cli: the application's backup operations from the command line, over the same
// library and, unless `--db` says otherwise, the same database.
#include "cli_command.h"

#include "database/app_database.h"
#include "models/error.h"

#include <QFileInfo>

#include <algorithm>

#include <optional>

using namespace velmora;
using namespace velmora::cli;
using namespace Qt::StringLiterals;

namespace {

constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

struct CommandLine {
    const Command *command = nullptr;
    QStringList arguments;
    QHash<QString, QString> options;
    std::optional<QString> database;
    bool help = false;
};

// A command line that does not say what to do.
struct UsageError {
    QString message;
};

const Command *findCommand(const QString &name)
{
    for (const Command &command : commands()) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

// "export FILE", "report SHEET_ID [-o FILE]"
QString synopsis(const Command &command)
{
    QString text = command.name;
    if (!command.arguments.isEmpty()) {
        const QString arguments = command.arguments.join(u' ');
        text += command.argumentsOptional ? u" [%1]"_s.arg(arguments) : u' ' + arguments;
    }
    for (const auto &[option, value] : command.options)
        text += u" [%1 %2]"_s.arg(option, value);
    return text;
}

CommandLine parse(const QStringList &args)
{
    CommandLine line;
    QStringList positional;
    // Options of a command are known once its name has been read.
    QList<std::pair<QString, QString>> commandOptions;
    bool optionsEnd = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (optionsEnd || !arg.startsWith(u'-') || arg == u"-"_s) {
            positional << arg;
            if (positional.size() == 1) {
                if (const Command *command = findCommand(arg))
                    commandOptions = command->options;
            }
        } else if (std::any_of(commandOptions.cbegin(), commandOptions.cend(),
                       [&](const auto &known) { return known.first == arg; })) {
            if (++i == args.size())
                throw UsageError { u"%1 richiede un valore"_s.arg(arg) };
            line.options.insert(arg, args[i]);
        } else if (arg == u"--"_s) {
            optionsEnd = true;
        } else if (arg == u"--help"_s || arg == u"-h"_s) {
            line.help = true;
        } else if (arg == u"--db"_s) {
            if (++i == args.size())
                throw UsageError { u"--db richiede il percorso di un database"_s };
            line.database = args[i];
        } else if (arg.startsWith(u"--db="_s)) {
            line.database = arg.mid(5);
        } else {
            throw UsageError { u"Opzione sconosciuta: %1"_s.arg(arg) };
        }
    }
    if (line.help)
        return line;
    if (positional.isEmpty())
        throw UsageError { u"Manca il comando"_s };
    const QString name = positional.takeFirst();
    line.command = findCommand(name);
    if (!line.command)
        throw UsageError { u"Comando sconosciuto: %1"_s.arg(name) };
    const qsizetype expected = line.command->arguments.size();
    if (positional.size() > expected || (positional.size() < expected && !line.command->argumentsOptional))
        throw UsageError { u"Uso: velmora-cli %1 [--db PERCORSO]"_s.arg(synopsis(*line.command)) };
    line.arguments = positional;
    return line;
}

QString help()
{
    QString text = u"velmora-cli: il database di Velmora dalla riga di comando.\n\n"
                   u"Uso: velmora-cli COMANDO [ARGOMENTI] [--db PERCORSO]\n\nComandi:\n"_s;
    for (const Command &command : commands()) {
        text += u"  %1\n      %2\n"_s.arg(synopsis(command), command.summary);
    }
    text += u"\nOpzioni:\n"
            u"  --db PERCORSO  Lavora sul database PERCORSO invece che su quello dell’applicazione\n"
            u"  --help         Mostra questo aiuto\n\n"
            u"Esce con 0 se l’operazione riesce, 1 se non riesce, 2 se la riga di comando non è valida.\n"_s;
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QTextStream out(stdout);
    QTextStream err(stderr);

    CommandLine line;
    try {
        line = parse(args);
    } catch (const UsageError &error) {
        err << error.message << u"\nPer l’elenco dei comandi: velmora-cli --help\n"_s;
        return exitUsage;
    }
    if (line.help) {
        out << help();
        return 0;
    }

    const Command &command = *line.command;
    const std::unique_ptr<QCoreApplication> app
        = command.application ? command.application(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(u"Velmora"_s);
    try {
        if (line.database) {
            if (!command.createsDatabase && !QFileInfo(*line.database).isFile())
                throw Error(u"Il database %1 non esiste"_s.arg(*line.database));
            AppDatabase::instance().useFile(QFileInfo(*line.database).absoluteFilePath());
        }
        command.run(Invocation { line.arguments, out, line.options });
        out.flush();
        return 0;
    } catch (const std::exception &error) {
        out.flush();
        err << command.failurePrefix << errorMessage(error) << Qt::endl;
    } catch (...) {
        out.flush();
        err << command.failurePrefix << u"errore sconosciuto"_s << Qt::endl;
    }
    return exitFailure;
}
