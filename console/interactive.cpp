// The interactive console: reads lines one at a time and runs each through the
// facade's enterLine, with line editing and history from libedit when it was found.
#include "interactive.h"

#include "console_compiler.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <type_traits>
#include <unistd.h>

#ifdef ZORVIC_HAVE_LIBEDIT
#include <dlfcn.h>
#endif

namespace {

const char *const kPrompt = "zorvic> ";
const char *const kGreeting =
    "Zorvic interactive console: one statement a line, Ctrl+D to end.\n";
const char *const kRed = "\x1b[91m";
const char *const kReset = "\x1b[0m";

// Ctrl+C: at the prompt it drops the line being typed; while a line runs it stops
// the engine, as a host's stop request does.
volatile std::sig_atomic_t interrupted = 0;
Vesk::ZorvicCompiler *volatile runningEngine = nullptr;

extern "C" void onInterrupt(int) {
    interrupted = 1;
    if (Vesk::ZorvicCompiler *engine = runningEngine)
        engine->requestStop();
}

// Installs onInterrupt for the life of the object. Without SA_RESTART, so that a read
// at the prompt returns when Ctrl+C is pressed.
class InterruptHandler {
public:
    InterruptHandler() {
        struct sigaction action {};
        action.sa_handler = onInterrupt;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &previous_);
    }
    ~InterruptHandler() { sigaction(SIGINT, &previous_, nullptr); }
    InterruptHandler(const InterruptHandler &) = delete;
    InterruptHandler &operator=(const InterruptHandler &) = delete;

private:
    struct sigaction previous_ {};
};

// Marks the engine as running for the interrupt handler while one line runs.
class RunningEngine {
public:
    explicit RunningEngine(Vesk::ZorvicCompiler &engine) { runningEngine = &engine; }
    ~RunningEngine() { runningEngine = nullptr; }
    RunningEngine(const RunningEngine &) = delete;
    RunningEngine &operator=(const RunningEngine &) = delete;
};

// Lines from a stream; a prompt goes to `prompt` first when one is given (a terminal
// without line editing).
class StreamLines : public LineSource {
public:
    StreamLines(std::istream &in, std::ostream *prompt) : in_(in), prompt_(prompt) {}

    std::optional<std::string> nextLine() override {
        if (prompt_)
            *prompt_ << kPrompt << std::flush;
        std::string line;
        if (!std::getline(in_, line))
            return std::nullopt;
        return line;
    }

private:
    std::istream &in_;
    std::ostream *prompt_;
};

#ifdef ZORVIC_HAVE_LIBEDIT
constexpr int kHistoryLength = 1000;

// libedit is opened only when a session at a terminal starts: a program run from a
// file should not pay for loading it and the libraries it needs at every start.
struct LineEditor {
    char *(*readline)(const char *) = nullptr;
    void (*usingHistory)() = nullptr;
    int (*addHistory)(const char *) = nullptr;
    void (*stifleHistory)(int) = nullptr;
    int (*readHistory)(const char *) = nullptr;
    int (*writeHistory)(const char *) = nullptr;
    int *catchSignals = nullptr;
    int (**getcFunction)(FILE *) = nullptr;
};

const LineEditor *lineEditor() {
    static const LineEditor *loaded = []() -> const LineEditor * {
        void *library = dlopen(ZORVIC_LIBEDIT_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        static LineEditor editor;
        auto find = [library](auto &entry, const char *name) {
            entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(
                dlsym(library, name));
            return entry != nullptr;
        };
        bool complete = find(editor.readline, "readline") &&
                        find(editor.usingHistory, "using_history") &&
                        find(editor.addHistory, "add_history") &&
                        find(editor.stifleHistory, "stifle_history") &&
                        find(editor.readHistory, "read_history") &&
                        find(editor.writeHistory, "write_history") &&
                        find(editor.catchSignals, "rl_catch_signals") &&
                        find(editor.getcFunction, "rl_getc_function");
        return complete ? &editor : nullptr;
    }();
    return loaded;
}

// libedit's key reader, but a Ctrl+C ends the line at once (nextLine then drops it).
int readKey(FILE *) {
    for (;;) {
        if (interrupted)
            return '\n';
        unsigned char c;
        ssize_t n = read(STDIN_FILENO, &c, 1);
        // A Ctrl+D typed ahead, while a line still ran and the terminal was in its
        // line mode, comes out as a NUL once libedit has switched the mode; it is
        // still meant as Ctrl+D.
        if (n == 1)
            return c == '\0' ? 4 : c;
        if (n < 0 && errno == EINTR)
            continue;
        return EOF;
    }
}

// Lines typed at a terminal, with libedit's editing keys and a history that is read
// from ~/.zorvic_history at the start and written back at the end.
class EditedLines : public LineSource {
public:
    explicit EditedLines(const LineEditor &editor) : editor_(editor) {
        // Signals stay with this program's handler: libedit's would pass Ctrl+C on to
        // the whole process group.
        *editor_.catchSignals = 0;
        *editor_.getcFunction = readKey;
        editor_.usingHistory();
        editor_.stifleHistory(kHistoryLength);
        if (const char *home = std::getenv("HOME"); home && *home) {
            historyFile_ = std::string(home) + "/.zorvic_history";
            editor_.readHistory(historyFile_.c_str());
        }
    }

    ~EditedLines() override {
        if (!historyFile_.empty())
            editor_.writeHistory(historyFile_.c_str());
    }

    EditedLines(const EditedLines &) = delete;
    EditedLines &operator=(const EditedLines &) = delete;

    std::optional<std::string> nextLine() override {
        char *text = nullptr;
        for (;;) {
            interrupted = 0;
            text = editor_.readline(kPrompt);
            if (!interrupted)
                break;
            std::free(text);
        }
        if (!text)
            return std::nullopt;
        std::string line = text;
        std::free(text);
        // Blank lines and a repeat of the line before are not worth a history entry.
        if (line.find_first_not_of(" \t") != std::string::npos && line != previous_) {
            editor_.addHistory(line.c_str());
            previous_ = line;
        }
        return line;
    }

private:
    const LineEditor &editor_;
    std::string historyFile_;
    std::string previous_;
};
#endif

} // namespace

bool runSession(Vesk::ZorvicCompiler &engine, LineSource &source, std::ostream &out,
                std::ostream &err, bool colour) {
    while (std::optional<std::string> line = source.nextLine()) {
        Vesk::ZorvicCompiler::StepResult step;
        {
            RunningEngine running(engine);
            step = engine.enterLine(*line);
        }
        out << step.output;
        if (!step.output.empty() && step.output.back() != '\n')
            out << '\n';
        // A line that went wrong shows its errors only, not a half-computed value.
        if (step.isExpression && step.errors.empty())
            out << Vesk::Parser::valueText(step.value) << '\n';
        out.flush();
        if (!step.errors.empty()) {
            err << (colour ? kRed : "") << step.errors;
            if (step.errors.back() != '\n')
                err << '\n';
            err << (colour ? kReset : "") << std::flush;
        }
        if (step.ended)
            return true;
    }
    return false;
}

bool hasLineEditing() {
#ifdef ZORVIC_HAVE_LIBEDIT
    return lineEditor() != nullptr;
#else
    return false;
#endif
}

int runInteractive(Vesk::Revision revision, bool colour) {
    Vesk::ConsoleCompiler engine(revision);
    InterruptHandler interruptHandler;
    bool terminal = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
    bool ended = false;
    if (terminal)
        std::cout << kGreeting << std::flush;
#ifdef ZORVIC_HAVE_LIBEDIT
    if (terminal && hasLineEditing()) {
        EditedLines lines(*lineEditor());
        ended = runSession(engine, lines, std::cout, std::cerr, colour);
    }
#endif
    if (!terminal || !hasLineEditing()) {
        StreamLines lines(std::cin, terminal ? &std::cout : nullptr);
        ended = runSession(engine, lines, std::cout, std::cerr, colour);
    }
    // After Ctrl+D the shell's prompt should start on a line of its own.
    if (terminal && !ended)
        std::cout << '\n';
    std::cout.flush();
    return 0;
}
