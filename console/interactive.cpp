// The interactive console: reads lines one at a time and runs each through the
// facade's enterLine, with line editing and history from libedit when it was found.
#include "interactive.h"

#include "console_compiler.h"

#include <cstdlib>
#include <iostream>
#include <unistd.h>

#ifdef ZORVIC_HAVE_LIBEDIT
#include <editline/readline.h>
#endif

namespace {

const char *const kPrompt = "zorvic> ";
const char *const kGreeting =
    "Zorvic interactive console: one statement a line, Ctrl+D to end.\n";
const char *const kRed = "\x1b[91m";
const char *const kReset = "\x1b[0m";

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

// Lines typed at a terminal, with libedit's editing keys and a history that is read
// from ~/.zorvic_history at the start and written back at the end.
class EditedLines : public LineSource {
public:
    EditedLines() {
        using_history();
        stifle_history(kHistoryLength);
        if (const char *home = std::getenv("HOME"); home && *home) {
            historyFile_ = std::string(home) + "/.zorvic_history";
            read_history(historyFile_.c_str());
        }
    }

    ~EditedLines() override {
        if (!historyFile_.empty())
            write_history(historyFile_.c_str());
    }

    EditedLines(const EditedLines &) = delete;
    EditedLines &operator=(const EditedLines &) = delete;

    std::optional<std::string> nextLine() override {
        char *text = readline(kPrompt);
        if (!text)
            return std::nullopt;
        std::string line = text;
        std::free(text);
        // Blank lines and a repeat of the line before are not worth a history entry.
        if (line.find_first_not_of(" \t") != std::string::npos && line != previous_) {
            add_history(line.c_str());
            previous_ = line;
        }
        return line;
    }

private:
    std::string historyFile_;
    std::string previous_;
};
#endif

} // namespace

bool runSession(Vesk::ZorvicCompiler &engine, LineSource &source, std::ostream &out,
                std::ostream &err, bool colour) {
    while (std::optional<std::string> line = source.nextLine()) {
        Vesk::ZorvicCompiler::StepResult step = engine.enterLine(*line);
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
    return true;
#else
    return false;
#endif
}

int runInteractive(Vesk::Revision revision, bool colour) {
    Vesk::ConsoleCompiler engine(revision);
    bool terminal = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
    bool ended = false;
    if (terminal)
        std::cout << kGreeting << std::flush;
#ifdef ZORVIC_HAVE_LIBEDIT
    if (terminal) {
        EditedLines lines;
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
