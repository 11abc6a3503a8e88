// The interactive console: reads lines one at a time and runs each through the
// facade's enterLine, with line editing and history from libedit when it was found.
#include "interactive.h"

#include "console_compiler.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>

#ifdef ZORVIC_HAVE_LIBEDIT
#include <dlfcn.h>
#endif

namespace {

const char *const kGreeting =
    "Zorvic interactive console: one statement a line, :help for help, Ctrl+D to end.\n";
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

// An `input` that met Ctrl+D or Ctrl+C leaves standard input at its end, in the C++
// stream and in C's stdio (whose end of file stays set); at a terminal the next line,
// and the next `input`, are read afresh.
void readyKeyboard() {
    std::cin.clear();
    std::clearerr(stdin);
}

// Lines from a stream; a prompt goes to `prompt` first when one is given (a terminal
// without line editing).
class StreamLines : public LineSource {
public:
    StreamLines(std::istream &in, std::ostream *prompt) : in_(in), prompt_(prompt) {}

    void setPrompt(const char *prompt) override { promptText_ = prompt; }

    std::optional<std::string> nextLine() override {
        if (prompt_) {
            readyKeyboard();
            *prompt_ << promptText_ << std::flush;
        }
        std::string line;
        if (!std::getline(in_, line))
            return std::nullopt;
        return line;
    }

private:
    std::istream &in_;
    std::ostream *prompt_;
    const char *promptText_ = kPrompt;
};

// ---- The history file ------------------------------------------------------------

const char kOldHistoryHeader[] = "_HiStOrY_V2_\n";

// Opens `path` only when it is a regular file: a FIFO would hold up the start of a
// session and a device such as /dev/zero never ends. The check after opening (with
// O_NONBLOCK, so that a FIFO cannot block) covers a file swapped in meanwhile.
int openRegular(const std::string &path, int flags) {
    struct stat named {};
    if (stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode))
        return -1;
    int fd = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat opened {};
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

bool writeAll(int fd, const std::string &text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

char controlOf(char c) { return c == '?' ? '\x7f' : static_cast<char>(c & 0x1f); }

// libedit's own format writes blanks, control characters and backslashes as vis(3)
// escapes: \040, \^I, \M-x, \M^x, \\ and the C ones (\n, \s...).
std::string unescapeEntry(const std::string &line) {
    std::string text;
    std::size_t k = 0;
    auto more = [&](std::size_t count) { return k + count <= line.size(); };
    while (k < line.size()) {
        char c = line[k++];
        if (c != '\\' || !more(1)) {
            text += c;
            continue;
        }
        char e = line[k];
        if (e >= '0' && e <= '7') {
            int value = 0;
            for (int digits = 0; digits < 3 && more(1) && line[k] >= '0' && line[k] <= '7';
                 ++digits)
                value = value * 8 + (line[k++] - '0');
            text += static_cast<char>(value);
            continue;
        }
        ++k;
        switch (e) {
        case '\\': text += '\\'; break;
        case 'n': text += '\n'; break;
        case 't': text += '\t'; break;
        case 'r': text += '\r'; break;
        case 'b': text += '\b'; break;
        case 'a': text += '\a'; break;
        case 'v': text += '\v'; break;
        case 'f': text += '\f'; break;
        case 's': text += ' '; break;
        case 'E': text += '\x1b'; break;
        case '^':
            if (more(1))
                text += controlOf(line[k++]);
            else
                text += "\\^";
            break;
        case 'M':
            if (more(2) && (line[k] == '-' || line[k] == '^')) {
                char base = line[k] == '-' ? line[k + 1] : controlOf(line[k + 1]);
                text += static_cast<char>(base | '\x80');
                k += 2;
            } else {
                text += "\\M";
            }
            break;
        default: // not an escape: kept as written
            text += '\\';
            text += e;
        }
    }
    return text;
}

struct HistoryText {
    std::vector<std::string> entries;
    bool oldFormat = false;
    bool tidy = true; // plain lines, all of them read: appending keeps the file right
};

// The entries of an open history file: the lines of its last kHistoryBytes (the first
// of them dropped when cut), the last `limit` of them.
HistoryText readEntries(int fd, std::size_t limit) {
    HistoryText result;
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return result;
    const std::size_t header = sizeof kOldHistoryHeader - 1;
    char head[header];
    result.oldFormat = pread(fd, head, header, 0) == static_cast<ssize_t>(header) &&
                       std::memcmp(head, kOldHistoryHeader, header) == 0;
    const auto size = static_cast<std::size_t>(std::max<off_t>(st.st_size, 0));
    const std::size_t from = size > kHistoryBytes ? size - kHistoryBytes : 0;
    std::string text;
    char buffer[65536];
    while (text.size() < kHistoryBytes) {
        std::size_t want = std::min(sizeof buffer, kHistoryBytes - text.size());
        ssize_t n = pread(fd, buffer, want, static_cast<off_t>(from + text.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    std::size_t at = 0;
    if (from > 0) {
        std::size_t cut = text.find('\n');
        at = cut == std::string::npos ? text.size() : cut + 1;
        result.tidy = false;
    } else if (result.oldFormat) {
        at = header;
    }
    if (result.oldFormat)
        result.tidy = false;
    while (at < text.size()) {
        std::size_t end = std::min(text.find('\n', at), text.size());
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (result.oldFormat)
            line = unescapeEntry(line);
        else if (!line.empty() && line.back() == '\r')
            line.pop_back(); // a file written with CR LF line breaks
        if (line.find_first_not_of(" \t\r") != std::string::npos &&
            line.find('\n') == std::string::npos)
            result.entries.push_back(std::move(line));
    }
    if (result.entries.size() > limit) {
        result.entries.erase(result.entries.begin(),
                             result.entries.end() - static_cast<std::ptrdiff_t>(limit));
        result.tidy = false;
    }
    return result;
}

// Puts `entries` in place of the file at `target`, all at once: a new file beside it,
// renamed over it, so that a session ending at the same time never reads half a file.
bool replaceFile(const std::string &target, const std::vector<std::string> &entries,
                 mode_t mode) {
    std::string name = target + ".XXXXXX";
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    std::string text;
    for (const std::string &entry : entries)
        text += entry + '\n';
    bool written = writeAll(fd, text) && fchmod(fd, mode) == 0;
    written = close(fd) == 0 && written;
    if (written && rename(name.c_str(), target.c_str()) == 0)
        return true;
    unlink(name.c_str());
    return false;
}

#ifdef ZORVIC_HAVE_LIBEDIT

using CompletionEntry = char *(*)(const char *, int);
using AttemptedCompletion = char **(*)(const char *, int, int);

// libedit is opened only when a session at a terminal starts: a program run from a
// file should not pay for loading it and the libraries it needs at every start.
struct LineEditor {
    char *(*readline)(const char *) = nullptr;
    void (*usingHistory)() = nullptr;
    int (*addHistory)(const char *) = nullptr;
    void (*stifleHistory)(int) = nullptr;
    int *catchSignals = nullptr;
    int (**getcFunction)(FILE *) = nullptr;
    // Completion: libedit's readline calls the entry function for the word before the
    // cursor; where that variable is missing, the attempted-completion function with
    // rl_completion_matches does the same. Without either, Tab keeps libedit's default.
    CompletionEntry *completionEntry = nullptr;
    AttemptedCompletion *attemptedCompletion = nullptr;
    char **(*completionMatches)(const char *, CompletionEntry) = nullptr;
    int *attemptedCompletionOver = nullptr;
    const char **wordBreaks = nullptr; // where a word to complete starts
    bool completes() const {
        return wordBreaks && (completionEntry || (attemptedCompletion && completionMatches));
    }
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
                        find(editor.catchSignals, "rl_catch_signals") &&
                        find(editor.getcFunction, "rl_getc_function");
        if (!complete)
            return nullptr;
        // Optional: line editing works without completion.
        find(editor.completionEntry, "rl_completion_entry_function");
        find(editor.attemptedCompletion, "rl_attempted_completion_function");
        find(editor.completionMatches, "rl_completion_matches");
        find(editor.attemptedCompletionOver, "rl_attempted_completion_over");
        find(editor.wordBreaks, "rl_basic_word_break_characters");
        return &editor;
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

// The engine whose names Tab completes, while a session at a terminal runs.
const Vesk::ZorvicCompiler *completingEngine = nullptr;

// libedit's generator: called with state 0 for a new word, then again for each
// further match until it returns null; each match is malloc'd, libedit frees it.
char *completeName(const char *text, int state) {
    static std::vector<std::string> matches;
    static std::size_t next = 0;
    try {
        if (state == 0) {
            matches.clear();
            next = 0;
            if (completingEngine) {
                const std::string prefix = text;
                for (std::string &name : completingEngine->knownNames())
                    if (name.compare(0, prefix.size(), prefix) == 0)
                        matches.push_back(std::move(name));
            }
        }
    } catch (const std::bad_alloc &) {
        matches.clear(); // no completion rather than an exception through libedit
    }
    return next < matches.size() ? strdup(matches[next++].c_str()) : nullptr;
}

char **attemptCompletion(const char *text, int, int) {
    const LineEditor *editor = lineEditor();
    // No file names when nothing matches.
    if (editor->attemptedCompletionOver)
        *editor->attemptedCompletionOver = 1;
    return editor->completionMatches(text, completeName);
}

// Lines typed at a terminal, with libedit's editing keys and a history that is read
// from ~/.zorvic_history at the start; the session's own lines are added to it at the
// end. The file is read and written here, not by libedit, whose format only libedit
// reads and whose saving writes the whole history over what other sessions added.
class EditedLines : public LineSource {
public:
    EditedLines(const LineEditor &editor, Vesk::ZorvicCompiler &engine)
        : editor_(editor), engine_(engine) {
        // Signals stay with this program's handler: libedit's would pass Ctrl+C on to
        // the whole process group.
        *editor_.catchSignals = 0;
        *editor_.getcFunction = readKey;
        if (editor_.completes()) {
            completingEngine = &engine_;
            previousBreaks_ = *editor_.wordBreaks;
            if (editor_.completionEntry)
                *editor_.completionEntry = completeName;
            else
                *editor_.attemptedCompletion = attemptCompletion;
        }
        editor_.usingHistory();
        editor_.stifleHistory(static_cast<int>(kHistoryEntries));
        if (const char *home = std::getenv("HOME"); home && *home) {
            historyFile_ = std::string(home) + "/.zorvic_history";
            for (const std::string &entry : loadHistory(historyFile_)) {
                editor_.addHistory(entry.c_str());
                previous_ = entry;
            }
        }
    }

    ~EditedLines() override {
        if (!historyFile_.empty())
            saveHistory(historyFile_, added_);
        if (editor_.completes()) {
            completingEngine = nullptr;
            *editor_.wordBreaks = previousBreaks_; // ours goes with this object
        }
    }

    void setPrompt(const char *prompt) override { prompt_ = prompt; }

    EditedLines(const EditedLines &) = delete;
    EditedLines &operator=(const EditedLines &) = delete;

    std::optional<std::string> nextLine() override {
        readyKeyboard();
        if (editor_.completes())
            *editor_.wordBreaks = wordBreaks();
        char *text = nullptr;
        for (;;) {
            interrupted = 0;
            text = editor_.readline(prompt_);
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
            if (added_.size() == kHistoryEntries)
                added_.erase(added_.begin());
            added_.push_back(line);
        }
        return line;
    }

private:
    // A word to complete starts after a blank, a quote or an operator character, as
    // the lexer cuts names; operators of the program's own count too.
    const char *wordBreaks() {
        breaks_ = " \t\n\"";
        Vesk::Parser &parser = engine_.engineParser();
        for (int c = 1; c < 128; ++c) {
            char ch = static_cast<char>(c);
            if (parser.precedenceOf(std::string_view(&ch, 1)) != 0)
                breaks_ += ch;
        }
        return breaks_.c_str();
    }

    const LineEditor &editor_;
    Vesk::ZorvicCompiler &engine_;
    const char *prompt_ = kPrompt;
    std::string breaks_;
    const char *previousBreaks_ = nullptr;
    std::string historyFile_;
    std::string previous_;
    std::vector<std::string> added_; // this session's entries, for the history file
};
#endif

} // namespace

std::vector<std::string> loadHistory(const std::string &path, std::size_t limit) {
    int fd = openRegular(path, O_RDONLY);
    if (fd < 0)
        return {};
    HistoryText history = readEntries(fd, limit);
    close(fd);
    return std::move(history.entries);
}

bool saveHistory(const std::string &path, const std::vector<std::string> &entries,
                 std::size_t limit) {
    if (entries.empty())
        return true;
    // A new file must replace the file a link points to, not the link.
    std::string target = path;
    if (char *real = realpath(path.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    // Sessions that end together take turns. One that trimmed the file renamed a new
    // file into place, so a session that waited for it opens the file again.
    int fd = -1;
    for (int attempt = 0; attempt < 10 && fd < 0; ++attempt) {
        fd = openRegular(target, O_RDWR | O_APPEND | O_CREAT);
        if (fd < 0)
            return false;
        struct stat opened {}, named {};
        if (flock(fd, LOCK_EX) != 0 || fstat(fd, &opened) != 0 ||
            stat(target.c_str(), &named) != 0 || opened.st_ino != named.st_ino ||
            opened.st_dev != named.st_dev) {
            close(fd);
            fd = -1;
        }
    }
    if (fd < 0)
        return false;
    struct stat st {};
    fstat(fd, &st);
    HistoryText present = readEntries(fd, limit);
    bool saved = true;
    // Plain lines are appended (the file ends with a line feed first); libedit's
    // format is not, or its escapes would be read into the new lines.
    if (!present.oldFormat) {
        char last = '\n';
        if (st.st_size > 0 && pread(fd, &last, 1, st.st_size - 1) != 1)
            last = '\n';
        std::string text = last == '\n' ? "" : "\n";
        for (const std::string &entry : entries)
            text += entry + '\n';
        saved = writeAll(fd, text);
    }
    std::vector<std::string> &all = present.entries;
    all.insert(all.end(), entries.begin(), entries.end());
    if (!present.tidy || all.size() > limit) {
        if (all.size() > limit)
            all.erase(all.begin(), all.end() - static_cast<std::ptrdiff_t>(limit));
        saved = replaceFile(target, all, st.st_mode & 07777) && saved;
    }
    close(fd);
    return saved;
}

namespace {

// The operator groups as the evaluator applies them, the tightest first. Rows whose
// first symbol the revision lacks are left out; "f x" stands for function application.
struct OperatorGroup {
    const char *symbols;
    const char *meaning;
};
constexpr OperatorGroup kOperatorGroups[] = {
    {"( ) [ ]", "brackets, indexing"},
    {"f x", "a function applied to what follows: sin x"},
    {"~ \\ ! (prefix)", "conjugate, square root, not"},
    {"^", "power"},
    {"- + (prefix)", "negation, plus"},
    {"* /", "multiplication, division"},
    {"+ -", "addition, subtraction"},
    {"< > <= >= == != & && | || %%", "comparisons, and, or, exclusive or"},
    {"= += -= *= /= ^=", "assignment"},
    {",", "list of arguments: over(5, 2)"},
    {"%", "exclusive or"},
};

constexpr std::size_t kHelpWidth = 80;

// `head`, the words and then the words of `tail`, wrapped to kHelpWidth with an
// indent of two.
std::string wrapped(const std::string &head, std::vector<std::string> words,
                    const std::string &tail = "") {
    std::istringstream tailWords(tail);
    for (std::string word; tailWords >> word;)
        words.push_back(word);
    std::string text, line = head;
    for (const std::string &word : words) {
        if (line.size() + 1 + word.size() > kHelpWidth) {
            text += line + '\n';
            line = " ";
        }
        line += ' ' + word;
    }
    return text + line + '\n';
}

// The hints for errors caused by a two-letter name read as a product: only when an
// error names one of its letters as an undefined variable.
std::string productHints(const std::string &errors, const std::vector<std::string> &products) {
    std::string hints;
    std::vector<std::string> given;
    for (const std::string &name : products) {
        if (std::find(given.begin(), given.end(), name) != given.end())
            continue;
        for (char letter : name) {
            std::string undefined = "Error: Variable " + std::string(1, letter) + " is undefined.";
            if (errors.find(undefined) == std::string::npos)
                continue;
            hints += "Hint: " + name + " was read as " + name[0] + '*' + name[1] +
                     " (a two-letter name is a product of two one-letter names unless a "
                     "function of that name exists)\n";
            given.push_back(name);
            break;
        }
    }
    return hints;
}

// The command of a console line (":help" gives "help"), or nothing for a line of the
// program.
std::optional<std::string> consoleCommand(const std::string &line) {
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != ':')
        return std::nullopt;
    std::size_t end = line.find_last_not_of(" \t\r");
    return line.substr(at + 1, end - at);
}

void writeErrors(std::ostream &err, bool colour, const std::string &text) {
    err << (colour ? kRed : "") << text;
    if (text.back() != '\n')
        err << '\n';
    err << (colour ? kReset : "") << std::flush;
}

} // namespace

std::string helpText(Vesk::Revision revision) {
    Vesk::ConsoleCompiler engine(revision);
    Vesk::Parser &parser = engine.engineParser();
    const std::vector<std::string> &keywords = engine.keywordList();
    std::vector<std::string> statements = keywords;
    statements.back() += ';';
    std::string text = wrapped("Statements:", statements,
                               "any other line is an expression; a line starting with // is "
                               "a comment");

    text += "Operators, the tightest first; a group is applied from the right:\n";
    int group = 0;
    for (const OperatorGroup &row : kOperatorGroups) {
        std::string first(row.symbols, std::strcspn(row.symbols, " "));
        if (first != "f" && parser.precedenceOf(first) == 0)
            continue;
        char number[16]; // room for any int, so that no number is cut short
        std::snprintf(number, sizeof number, "%4d  ", ++group);
        std::string symbols = row.symbols;
        symbols.resize(std::max<std::size_t>(symbols.size() + 2, 30), ' ');
        text += number + symbols + row.meaning + '\n';
    }

    std::vector<std::string> builtins;
    for (const auto &[name, function] : parser.functionTable)
        if (name != "include" &&
            std::find(keywords.begin(), keywords.end(), name) == keywords.end())
            builtins.push_back(name);
    std::sort(builtins.begin(), builtins.end());
    text += wrapped("Built-ins:", builtins);
    if (revision == Vesk::Revision::Current) // the prelude needs the current revision's %builtin
        text += "  %include \"complex.zv\" adds: abs arg conj exp im re sqrt\n";
    text += "Predefined: p (pi), e and i; a two-letter name such as xy is x*y unless a\n"
            "  function of that name exists.\n";
    const std::string more(kContinuationPrompt);
    text += "Console: the prompt \"" + more.substr(0, more.find_last_not_of(' ') + 1) +
            "\" means a begin block or a repeat is still open;\n"
            "  Tab completes names; :help shows this; :quit, exit or Ctrl+D ends the session.\n";
    return text;
}

SessionResult runSession(Vesk::ZorvicCompiler &engine, LineSource &source, std::ostream &out,
                         std::ostream &err, bool colour) {
    SessionResult result;
    for (;;) {
        source.setPrompt(engine.openBlocks() > 0 ? kContinuationPrompt : kPrompt);
        std::optional<std::string> line = source.nextLine();
        if (!line)
            break;
        if (std::optional<std::string> command = consoleCommand(*line)) {
            if (*command == "quit") {
                result.ended = true;
                break;
            }
            if (*command == "help") {
                out << helpText(engine.revision()) << std::flush;
            } else {
                result.errors = true;
                writeErrors(err, colour,
                            "Unknown console command :" + *command +
                                " (:help shows this console's commands)\n");
            }
            continue;
        }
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
            result.errors = true;
            std::string text = step.errors;
            if (text.back() != '\n')
                text += '\n';
            writeErrors(err, colour, text + productHints(text, engine.productNames(*line)));
        }
        if (step.ended) {
            result.ended = true;
            break;
        }
    }
    return result;
}

bool hasLineEditing() {
#ifdef ZORVIC_HAVE_LIBEDIT
    return lineEditor() != nullptr;
#else
    return false;
#endif
}

bool hasTabCompletion() {
#ifdef ZORVIC_HAVE_LIBEDIT
    return hasLineEditing() && lineEditor()->completes();
#else
    return false;
#endif
}

int runInteractive(Vesk::Revision revision, bool colour) {
    Vesk::ConsoleCompiler engine(revision);
    InterruptHandler interruptHandler;
    bool terminal = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
    SessionResult session;
    if (terminal)
        std::cout << kGreeting << std::flush;
#ifdef ZORVIC_HAVE_LIBEDIT
    if (terminal && hasLineEditing()) {
        EditedLines lines(*lineEditor(), engine);
        session = runSession(engine, lines, std::cout, std::cerr, colour);
    }
#endif
    if (!terminal || !hasLineEditing()) {
        StreamLines lines(std::cin, terminal ? &std::cout : nullptr);
        session = runSession(engine, lines, std::cout, std::cerr, colour);
    }
    // After Ctrl+D the shell's prompt should start on a line of its own.
    if (terminal && !session.ended)
        std::cout << '\n';
    std::cout.flush();
    return session.errors && !isatty(STDIN_FILENO) ? 1 : 0;
}
