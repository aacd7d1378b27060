/*
 * Turns the arguments after the program's name into a CommandLine and acts on it before any window
 * exists. parseCommandLine() walks the arguments once and returns at the first refusal or at a
 * lone --version or --help. answerCommandLine() then prints the answer and picks the exit code.
 * Only OpenWindow yields no exit code, so only then does the caller go on to open the window.
 */
#include "app/command_line.h"

#include <QTextStream>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

// Used for every refusal, and again as the fallback after the switch.
constexpr int exitUsage = 2;

CommandLine refuse(const QString &why)
{
    return { .action = CommandLine::Action::Refuse, .refusal = why };
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLine line;
    bool optionsEnd = false;
    for (const QString &argument : arguments) {
        // After "--", every argument counts as a file name, even one starting with '-'. Before it,
        // even a lone "-" is refused as an unknown option.
        const bool isOption = !optionsEnd && argument.startsWith(u'-');
        if (isOption && argument == u"--"_s) {
            optionsEnd = true;
            continue;
        }
        // Alone, or not at all: "--version FILE" would leave the file unopened without a word.
        if (isOption && (argument == u"--version"_s || argument == u"--help"_s || argument == u"-h"_s)) {
            // Checked against the whole list, not what remains: "--help" after a file name is
            // refused just as before one.
            if (arguments.size() != 1)
                return refuse(u"%1 va usato da solo"_s.arg(argument));
            line.action = argument == u"--version"_s ? CommandLine::Action::ShowVersion : CommandLine::Action::ShowHelp;
            return line;
        }
        if (isOption)
            return refuse(u"Opzione sconosciuta: %1"_s.arg(argument));
        if (argument.isEmpty())
            return refuse(u"Nome di file vuoto"_s);
        // A second file name is refused. For example, "a.vlm b.vlm" ends on b.vlm.
        if (!line.backupFile.isEmpty())
            return refuse(u"Argomento in più: %1"_s.arg(argument));
        line.backupFile = argument;
    }
    return line;
}

QString usageLine()
{
    return u"Uso: velmora [FILE.vlm | --version]"_s;
}

std::optional<int> answerCommandLine(int argc, char **argv)
{
    QStringList arguments;
    // Starts at 1 to skip the program's name, and decodes in the local 8-bit encoding that file
    // names are given in.
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const CommandLine line = parseCommandLine(arguments);
    switch (line.action) {
    case CommandLine::Action::OpenWindow:
        return std::nullopt;
    case CommandLine::Action::ShowVersion:
        QTextStream(stdout) << u"velmora " VELMORA_VERSION "\n"_s;
        return 0;
    case CommandLine::Action::ShowHelp:
        QTextStream(stdout) << u"velmora: le schede di valutazione degli atleti di tiro con l’arco.\n\n"_s
                            << usageLine()
                            << u"\n\n  FILE.vlm   mostra che cosa aggiungerebbe l’importazione del backup FILE.vlm\n"_s
                               u"  --version  mostra la versione\n\n"_s
                               u"Le operazioni da script sono in velmora-cli (velmora-cli --help).\n"_s;
        return 0;
    case CommandLine::Action::Refuse:
        QTextStream(stderr) << line.refusal << u'\n' << usageLine() << u'\n';
        return exitUsage;
    }
    // Reached only for a value outside the enumerators.
    return exitUsage;
}

} // namespace velmora
