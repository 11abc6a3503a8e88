// Finding the console runner and a terminal window to run it in.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace ZorvicIde {

inline constexpr const char *kConsoleRunnerName = "ConsoleZorvic";

// The runner's full path: in `startDirectory`, else in `programDirectory` (where
// ZorvicGUI lies), else on the PATH; empty when it is nowhere.
QString findConsoleRunner(const QString &startDirectory, const QString &programDirectory);

struct Terminal {
    QString program;         // full path
    QStringList commandMark; // the arguments that come before the command to run
};

// The arguments a terminal takes before a command and that command's own
// arguments, chosen by the terminal's file name. Unknown terminals get "-e",
// the convention of xterm and of x-terminal-emulator.
QStringList terminalCommandMark(const QString &terminalName);

// The terminals tried after TERMINAL and x-terminal-emulator, in order.
const QStringList &commonTerminals();

// The terminal named by the environment variable TERMINAL, else
// x-terminal-emulator, else the first installed of commonTerminals().
std::optional<Terminal> findTerminal();

struct Launch {
    QString program;
    QStringList arguments;
};

// How to start `command` with `arguments` in a window of `terminal`: each
// argument stays one argument, no shell is involved.
Launch launchInTerminal(const Terminal &terminal, const QString &command,
                        const QStringList &arguments);

} // namespace ZorvicIde
