// Finding the console runner and a terminal window to run it in.
#include "launch.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace ZorvicIde {

namespace {

// Finds the console runner and a terminal, and joins them into a command line. One table says
// which arguments each terminal wants before a command, and its order is also the order in which
// terminals are tried. findTerminal picks the program and its mark, and launchInTerminal puts the
// command behind them.
struct TerminalConvention {
    const char *name;
    QStringList mark;
};

// Each terminal's own way of taking a command with separate arguments. Those
// whose "-e" wants one command string get their "run the rest" option instead.
const QList<TerminalConvention> &conventions()
{
    static const QList<TerminalConvention> table = {
        {"x-terminal-emulator", {"-e"}},
        {"gnome-terminal", {"--"}},
        {"konsole", {"-e"}},
        {"xfce4-terminal", {"-x"}},
        {"mate-terminal", {"-x"}},
        {"terminator", {"-x"}},
        {"alacritty", {"-e"}},
        {"kitty", {}},
        {"foot", {}},
        {"wezterm", {"start", "--"}},
        {"urxvt", {"-e"}},
        {"xterm", {"-e"}},
    };
    return table;
}

bool isExecutableFile(const QString &path)
{
    // Directories usually carry the execute bit as well, so isFile is needed to rule them out.
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// A name with a slash is a path; a bare name is looked up on the PATH.
QString locate(const QString &name)
{
    if (name.contains(QLatin1Char('/')))
        return isExecutableFile(name) ? QFileInfo(name).absoluteFilePath() : QString();
    return QStandardPaths::findExecutable(name);
}

} // namespace

QString findConsoleRunner(const QString &startDirectory, const QString &programDirectory)
{
    const QString name = QString::fromLatin1(kConsoleRunnerName);
    for (const QString &directory : {startDirectory, programDirectory}) {
        // An empty name would make QDir mean the current directory, so it is skipped.
        if (directory.isEmpty())
            continue;
        const QString candidate = QDir(directory).absoluteFilePath(name);
        if (isExecutableFile(candidate))
            return candidate;
    }
    return QStandardPaths::findExecutable(name);
}

QStringList terminalCommandMark(const QString &terminalName)
{
    // Only the file name is compared, so "/usr/bin/kitty" matches "kitty" and gets its empty mark.
    const QString base = QFileInfo(terminalName).fileName();
    for (const TerminalConvention &convention : conventions()) {
        if (base == QLatin1String(convention.name))
            return convention.mark;
    }
    return {QStringLiteral("-e")};
}

const QStringList &commonTerminals()
{
    static const QStringList names = [] {
        QStringList list;
        for (const TerminalConvention &convention : conventions()) {
            // Left out because findTerminal puts it in front of this list itself.
            if (QLatin1String(convention.name) != QLatin1String("x-terminal-emulator"))
                list << QString::fromLatin1(convention.name);
        }
        return list;
    }();
    return names;
}

std::optional<Terminal> findTerminal()
{
    QStringList candidates;
    const QString chosen = qEnvironmentVariable("TERMINAL").trimmed();
    if (!chosen.isEmpty())
        candidates << chosen;
    candidates << QStringLiteral("x-terminal-emulator") << commonTerminals();
    for (const QString &name : candidates) {
        const QString path = locate(name);
        // A TERMINAL that cannot be found does not end the search; the next candidate is tried.
        if (!path.isEmpty())
            return Terminal{path, terminalCommandMark(name)};
    }
    return std::nullopt;
}

Launch launchInTerminal(const Terminal &terminal, const QString &command,
                        const QStringList &arguments)
{
    Launch launch{terminal.program, terminal.commandMark};
    // The order matters: for wezterm the arguments become "start", "--", the command, then its own
    // arguments.
    launch.arguments << command << arguments;
    return launch;
}

} // namespace ZorvicIde
