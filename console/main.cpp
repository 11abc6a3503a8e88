// ConsoleZorvic: runs one Zorvic program and shows its output and, in red, its errors.
#include "console_compiler.h"
#include "interactive.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char *const kVersion = "ConsoleZorvic 1.0.0";

const char *const kUsage = "Usage: ConsoleZorvic [OPTION]... [FILE | -]\n";

const char *const kHelp =
    "Runs a Zorvic program, then shows its output and, in red, its errors.\n"
    "\n"
    "  FILE               the program to run; several words are joined with blanks\n"
    "  -                  read the program from standard input\n"
    "  (nothing)          ask whether to read the program from the keyboard or a file\n"
    "\n"
    "  -i, --interactive  run each line as soon as it is entered, with line editing\n"
    "                     and Tab completion; a prompt of dots while a begin block or\n"
    "                     a repeat is open; :help shows a summary, :quit ends\n"
    "  --no-wait          do not wait for Enter before ending\n"
    "  --color=WHEN       colour the text: always, never or auto (the default: only\n"
    "                     on a terminal, and never when NO_COLOR is set)\n"
    "  --revision=REV     engine revision: current (the default) or earlier, the one\n"
    "                     the editor's in-process run uses\n"
    "  --help             show this help and exit\n"
    "  --version          show the version and exit\n"
    "\n"
    "Exit status: 0 when the program ran without errors, 1 when the file cannot be\n"
    "opened or read, the program reported errors, the output could not be written or\n"
    "memory ran out, 2 for a bad command line. With -i, 0 when the lines are typed at\n"
    "a terminal; lines from a pipe or a file give 1 when any of them reported an\n"
    "error.\n"
    "\n"
    "ZORVIC_PATH: folders, separated by colons, where %include looks for a file not\n"
    "found from the current folder, before the installed data folder that holds\n"
    "complex.zv, the complex prelude.\n";

// Console colours, numbered as the classic console attributes.
enum Attribute { kNormal = 7, kBrightWhite = 15, kBrightRed = 12, kYellow = 14 };

enum class ColourMode { Auto, Always, Never };

struct Options {
    ColourMode colour = ColourMode::Auto;
    Vesk::Revision revision = Vesk::Revision::Current;
    bool wait = true;
    bool interactive = false;
    bool fromStdin = false;
    bool haveFile = false;
    std::string fileName;
};

bool colourOut = false, colourErr = false;

// A colour change: flushes the stream, switches colour, flushes again, so text
// already written keeps its colour.
struct Colour {
    std::ostream &stream;
    int attribute;
};

std::ostream &operator<<(std::ostream &os, const Colour &c) {
    c.stream.flush();
    bool enabled = &c.stream == &std::cerr ? colourErr : colourOut;
    if (enabled) {
        switch (c.attribute) {
        case kBrightWhite: c.stream << "\x1b[97m"; break;
        case kBrightRed: c.stream << "\x1b[91m"; break;
        case kYellow: c.stream << "\x1b[93m"; break;
        default: c.stream << "\x1b[0m"; break;
        }
    }
    c.stream.flush();
    return os;
}

Colour out(int attribute) { return {std::cout, attribute}; }
Colour err(int attribute) { return {std::cerr, attribute}; }

bool wantColour(ColourMode mode, int fd) {
    if (mode != ColourMode::Auto)
        return mode == ColourMode::Always;
    const char *noColour = std::getenv("NO_COLOR");
    if (noColour && *noColour)
        return false;
    return isatty(fd);
}

int usageError(const std::string &problem) {
    std::cerr << "ConsoleZorvic: " << problem << "\n"
              << kUsage << "Try 'ConsoleZorvic --help' for more information.\n";
    return 2;
}

// Returns -1 to go on, or an exit code.
int parseArguments(int argc, char **argv, Options &options) {
    std::vector<std::string> words;
    bool optionsEnded = false;
    for (int k = 1; k < argc; ++k) {
        std::string a = argv[k];
        if (optionsEnded || a == "-" || a.size() < 2 || a[0] != '-') {
            words.push_back(a);
        } else if (a == "--") {
            optionsEnded = true;
        } else if (a == "--help") {
            std::cout << kUsage << kHelp;
            return 0;
        } else if (a == "--version") {
            std::cout << kVersion << "\n";
            return 0;
        } else if (a == "-i" || a == "--interactive") {
            options.interactive = true;
        } else if (a == "--no-wait") {
            options.wait = false;
        } else if (a.rfind("--color=", 0) == 0) {
            std::string when = a.substr(8);
            if (when == "always")
                options.colour = ColourMode::Always;
            else if (when == "never")
                options.colour = ColourMode::Never;
            else if (when == "auto")
                options.colour = ColourMode::Auto;
            else
                return usageError("invalid colour choice '" + when + "'");
        } else if (a.rfind("--revision=", 0) == 0) {
            std::string which = a.substr(11);
            if (which == "current")
                options.revision = Vesk::Revision::Current;
            else if (which == "earlier")
                options.revision = Vesk::Revision::Earlier;
            else
                return usageError("invalid revision '" + which + "'");
        } else {
            return usageError("unknown option '" + a + "'");
        }
    }
    if (options.interactive && !words.empty())
        return usageError("--interactive takes no file");
    if (words.size() == 1 && words[0] == "-") {
        options.fromStdin = true;
    } else if (!words.empty()) {
        options.haveFile = true;
        for (std::size_t k = 0; k < words.size(); ++k)
            options.fileName += (k ? " " : "") + words[k];
    }
    return -1;
}

void waitForUser(const Options &options) {
    if (options.wait)
        std::cin.ignore(10000, '\n');
}

// The dialogue's file name: the rest of the line after leading white space, without
// trailing blanks, so that a path may hold blanks.
std::string readFileName() {
    std::cin >> std::ws;
    std::string name;
    std::getline(std::cin, name);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\r'))
        name.pop_back();
    return name;
}

// The reason the first failed write to standard output failed; empty while none has.
std::string writeFailure;

// Pushes standard output out to its file, so that a write that fails is seen now,
// while its reason is still in errno.
void flushOutput() {
    errno = 0;
    std::cout.flush();
    bool failed = !std::cout || std::fflush(stdout) != 0 || std::ferror(stdout);
    if (failed && writeFailure.empty())
        writeFailure = std::strerror(errno ? errno : EIO);
}

// Every way out of the runner goes through here: output that could not be written
// makes a run that seemed to succeed a failure.
int finish(int code) {
    flushOutput();
    if (writeFailure.empty())
        return code;
    std::cerr << "ConsoleZorvic: write error: " << writeFailure << "\n" << std::flush;
    return 1;
}

void reportOutOfMemory() {
    std::cerr << err(kBrightRed) << "\nConsoleZorvic: out of memory\n" << err(kNormal);
}

// Loads and runs the program from `stream`. Running out of memory ends the run but
// not the runner: what the program printed before is still shown.
bool runEngine(Vesk::ConsoleCompiler &engine, std::istream &stream) {
    try {
        engine.run(stream);
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

// A session writes as it goes: the first write that fails ends it, with its reason.
int runSessionChecked(const Options &options) {
    std::cout.exceptions(std::ios_base::badbit);
    try {
        errno = 0;
        int code = runInteractive(options.revision, colourErr);
        int reason = errno;
        std::cout.exceptions(std::ios_base::goodbit);
        // std::cin takes a failed read for the end of the input; the C stream knows.
        if (std::ferror(stdin)) {
            std::cerr << "ConsoleZorvic: read error: standard input: "
                      << std::strerror(reason ? reason : EIO) << "\n";
            return 1;
        }
        return code;
    } catch (const std::ios_base::failure &) {
        int reason = errno;
        std::cout.exceptions(std::ios_base::goodbit);
        if (writeFailure.empty())
            writeFailure = std::strerror(reason ? reason : EIO);
        return 1;
    }
}

int runConsole(const Options &options) {
    Vesk::ConsoleCompiler engine(options.revision);
    std::string fileName = options.fileName;
    bool fromFile = options.haveFile;

    bool enoughMemory = true;
    const char *const standardInput = "standard input";
    // Standard input is read through the C stream under std::cin, which tells a read
    // error from the end of the input; std::cin itself takes both for the end.
    auto runStandardInput = [&] {
        Vesk::ProgramFile keyboard(stdin);
        engine.setProgramName(standardInput);
        return runEngine(engine, keyboard);
    };
    if (options.fromStdin) {
        enoughMemory = runStandardInput();
    } else if (!options.haveFile) {
        std::cout << out(kBrightWhite) << "Zorvic compiler command-line version\n"
                  << out(kNormal) << "Made by Vesk Drunvel\n\n"
                  << "This Zorvic compiler compiles from (c)in or from a (f)ile\n"
                  << "c/f : " << out(kBrightWhite);
        char answer = 0;
        if (!std::cin.get(answer))
            answer = 0;
        std::cout << out(kNormal);
        if (answer != 'f') {
            std::cout << "Enter your program and finish with ^D\n\n" << out(kBrightWhite);
            enoughMemory = runStandardInput();
            std::cout << out(kYellow) << "\n****OUTPUT******\n" << out(kNormal);
        } else {
            std::cout << "\nEnter filename: " << out(kBrightWhite);
            fileName = readFileName();
            std::cout << out(kNormal) << "\n";
            fromFile = true;
        }
    }

    if (fromFile) {
        Vesk::ProgramFile file(fileName);
        if (!file.isOpen()) {
            std::cerr << err(kBrightRed) << "\nUnable to open file: \"" << fileName << "\""
                      << err(kNormal);
            waitForUser(options);
            return 1;
        }
        engine.setProgramName(fileName);
        enoughMemory = runEngine(engine, file);
    }
    if (!engine.readError().empty()) {
        // Nothing of a program read only in part has run.
        std::cerr << "ConsoleZorvic: read error: " << (fromFile ? fileName : standardInput)
                  << ": " << engine.readError() << "\n";
        std::cin.clear();
        waitForUser(options);
        return 1;
    }

    std::cout << engine.outputText();
    flushOutput();
    if (!enoughMemory) {
        reportOutOfMemory();
        std::cin.clear();
        waitForUser(options);
        return 1;
    }
    if (engine.hasErrors()) {
        std::cerr << err(kBrightRed) << "\n****ERRORS******\n"
                  << err(kNormal) << engine.errorText();
        std::cerr.flush();
        std::cin.clear();
        waitForUser(options);
        return 1;
    }
    std::cout << out(kYellow) << "\nThe program has ended";
    std::cout.flush();
    std::cin.clear();
    waitForUser(options);
    // Leave the terminal in its own colour for the shell that follows.
    std::cout << out(kNormal);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    try {
        Options options;
        if (int code = parseArguments(argc, argv, options); code >= 0)
            return finish(code);
        colourOut = wantColour(options.colour, STDOUT_FILENO);
        colourErr = wantColour(options.colour, STDERR_FILENO);
        if (options.interactive)
            return finish(runSessionChecked(options));
        return finish(runConsole(options));
    } catch (const std::bad_alloc &) {
        reportOutOfMemory();
        finish(1);
        return 1;
    }
}
