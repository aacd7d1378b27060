#pragma once

#include "velmora_export.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

// What the velmora executable was started for: its window, optionally with a backup file to
// show the import preview of (the file manager's double click), or an answer on the terminal.
struct CommandLine {
    enum class Action {
        OpenWindow,
        ShowVersion,
        ShowHelp,
        // Not a command line the application takes: `refusal` says why.
        Refuse,
    };
    Action action = Action::OpenWindow;
    // As given; empty when there is none.
    QString backupFile;
    QString refusal;
};

// The arguments after the program's name. Qt's own options are not taken: the environment
// (QT_QPA_PLATFORM, QT_SCALE_FACTOR, …) says the same.
VELMORA_EXPORT CommandLine parseCommandLine(const QStringList &arguments);

// "Uso: velmora [FILE.vlm | --version]"
VELMORA_EXPORT QString usageLine();

// Before any window exists, so that it works without a display: prints the version, the help
// or why the command line was refused with the usage line, and returns the exit code (0, or 2
// for a refusal). Nothing when the window is to open.
VELMORA_EXPORT std::optional<int> answerCommandLine(int argc, char **argv);

} // namespace velmora
