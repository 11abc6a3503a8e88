// ConsoleZorvic --interactive as a user drives it: lines piped in, and a session on a
// pseudo-terminal with line editing, colours and history.
#include "interactive.h"

#include "console_compiler.h"
#include "console_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Outcome {
    std::string out, err;
    int code = -1;
};


int exitStatus(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int waitFor(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return exitStatus(status);
}

// The exit status, or -1 when the process has not ended within `seconds`.
int waitWithin(pid_t pid, int seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline)
            return -1;
        usleep(10000);
    }
    return exitStatus(status);
}

// Runs the console with `input` piped in. With `merged`, standard error goes into the
// same pipe as standard output, so `out` shows both in the order they were written.
Outcome runPiped(const std::vector<std::string> &args, const std::string &input,
                 bool merged, const std::vector<std::string> &env = {}) {
    ZorvicTest::ProcessOutcome r = ZorvicTest::runProcess(CONSOLE_ZORVIC, args, input, env, merged);
    return {r.out, r.err, r.code};
}

// One session, one line at a time: values, an error the session survives, a label
// and goto over lines entered one by one, a function defined on one line and used on
// later ones, a false `if` that skips the next line entered, `input` reading the line
// after it, and `exit`, after which nothing runs.
TEST(InteractivePiped, RunsEachLineAsItComes) {
    const std::string typed = "x = 3 + 4i\n"
                              "x * x\n"
                              "print \"x = \" x \"\\n\"\n"
                              "y + 1\n"
                              "print \"still here\\n\"\n"
                              "function \"sq\" \"t\" t*t\n"
                              "sq(x)\n"
                              "k = 0\n"
                              "label \"again\"\n"
                              "k += 1\n"
                              "if k < 4\n"
                              "goto \"again\"\n"
                              "print \"k = \" k\n"
                              "if sq(2) == 5\n"
                              "print \"skipped\"\n"
                              "z = input\n"
                              "2 + 3\n"
                              "z\n"
                              "exit\n"
                              "print \"never\"\n";
    Outcome run = runPiped({"-i"}, typed, true);
    EXPECT_EQ(run.out, "3+4i\n"
                       "-7+24i\n"
                       "x = 3+4i\n"
                       "Line 4: Error: Variable y is undefined.\n"
                       "still here\n"
                       "-7+24i\n"
                       "0\n"
                       "1\n"
                       "k = 4\n"
                       "5\n"
                       "5\n");
    EXPECT_EQ(run.code, 1);
}

TEST(InteractivePiped, EndsAtTheEndOfInputAndGoesOnAfterErrors) {
    Outcome run = runPiped({"--interactive"}, "1/\nfoo(\n2*3", false);
    EXPECT_EQ(run.out, "6\n");
    EXPECT_EQ(run.err, "Line 1: Error: Binary operator cannot be used\n"
                       "Line 2: Error: No matching ')' found.\n"
                       "Error: No tokens to parse\n"
                       "Error: Variable foo is undefined.\n");
    EXPECT_EQ(run.code, 1);
}

// Piped lines end as a program run from a file: status 1 when any line reported an
// error, also when `exit` ends them, and 0 otherwise.
TEST(InteractivePiped, ExitStatusSaysWhetherALineReportedAnError) {
    struct Case {
        std::string typed;
        int code;
    };
    const std::vector<Case> cases = {
        {"1+1\n", 0},
        {"", 0},
        {"q\n1+1\n", 1},
        {"q\nexit\n", 1},
        {"1\nexit\nq\n", 0}, // nothing runs after exit
        {"k = 0\nrepeat\nk += 1\nuntil k == 3\nprint k \"\\n\"\n", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(runPiped({"-i"}, c.typed, false).code, c.code) << c.typed;
}

// The entered lines are one program: a blank line is a line of it, as in a file.
TEST(InteractivePiped, BlankLinesAreLinesOfTheProgram) {
    Outcome run = runPiped({"-i"}, "if 0\n\nprint \"A\\n\"\nprint \"B\\n\"\n\n\nprint y\n", false);
    EXPECT_EQ(run.out, "A\nB\n0\n");
    EXPECT_EQ(run.err, "Line 7: Error: Variable y is undefined.\n");
}

// Errors are red exactly when colours are on; output is never coloured.
TEST(InteractivePiped, ColoursErrorsOnlyWhenAsked) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> env;
        bool red;
    };
    const std::vector<Case> cases = {
        {{"-i"}, {}, false}, // auto: a pipe is no terminal
        {{"-i", "--color=always"}, {}, true},
        {{"-i", "--color=always"}, {"NO_COLOR=1"}, true},
        {{"-i", "--color=never"}, {}, false},
    };
    for (const Case &c : cases) {
        Outcome run = runPiped(c.args, "q\n1+1\n", false, c.env);
        std::string error = "Line 1: Error: Variable q is undefined.\n";
        EXPECT_EQ(run.err, c.red ? "\x1b[91m" + error + "\x1b[0m" : error) << c.args.back();
        EXPECT_EQ(run.out, "2\n") << c.args.back();
    }
}

TEST(InteractivePiped, RefusesAFile) {
    Outcome run = runPiped({"-i", "prog.zv"}, "", false);
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("--interactive"), std::string::npos) << run.err;
}

// Lines given in advance; records the prompt in force when each line is read.
class ScriptedLines : public LineSource {
public:
    explicit ScriptedLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}

    std::optional<std::string> nextLine() override {
        prompts.push_back(prompt_);
        if (read == lines_.size())
            return std::nullopt;
        return lines_[read++];
    }
    void setPrompt(const char *prompt) override { prompt_ = prompt; }

    std::vector<std::string> prompts;
    std::size_t read = 0;

private:
    std::vector<std::string> lines_;
    std::string prompt_ = "(none)";
};

struct Shown {
    std::string out, err;
    SessionResult result;
    std::vector<std::string> prompts;
    std::size_t read = 0;
};

Shown session(const std::vector<std::string> &lines, bool colour = false) {
    Vesk::ConsoleCompiler engine;
    ScriptedLines source(lines);
    std::ostringstream out, err;
    Shown shown;
    shown.result = runSession(engine, source, out, err, colour);
    shown.out = out.str();
    shown.err = err.str();
    shown.prompts = source.prompts;
    shown.read = source.read;
    return shown;
}

// While a begin block or a repeat is open, each line is asked for with the
// continuation prompt; nesting counts.
TEST(ConsoleSession, ContinuationPromptWhileABlockIsOpen) {
    const std::string p = kPrompt, c = kContinuationPrompt;
    Shown shown = session({"k = 0", "repeat", "k += 1", "begin", "end", "until k == 2", "k",
                           "if 0", "begin", "print 1", "end"});
    EXPECT_EQ(shown.prompts, (std::vector<std::string>{p, p, c, c, c, c, p, p, p, c, c, p}));
    EXPECT_EQ(shown.out, "0\n1\n2\n");
    EXPECT_EQ(c.size(), p.size());
}

// A line starting with ":" goes to the console and is no line of the program: the
// errors after it count the lines as if it were not there, and ":x = 1" defines
// nothing.
TEST(ConsoleSession, ColonLinesAreForTheConsole) {
    const std::string help = helpText(Vesk::Revision::Current);
    const std::string unknown = " (:help shows this console's commands)\n";
    struct Case {
        std::vector<std::string> lines;
        std::string out, err;
        bool ended, errors;
        std::size_t read;
    };
    const std::vector<Case> cases = {
        {{":help"}, help, "", false, false, 1},
        {{"  :help  ", "q"}, help, "Line 1: Error: Variable q is undefined.\n", false, true, 2},
        {{"1", ":quit", "2"}, "1\n", "", true, false, 2},
        {{"1", "\t:quit "}, "1\n", "", true, false, 2},
        {{":x = 1", "x"}, "",
         "Unknown console command :x = 1" + unknown + "Line 1: Error: Variable x is undefined.\n",
         false, true, 2},
        {{":", "3"}, "3\n", "Unknown console command :" + unknown, false, true, 2},
    };
    for (const Case &c : cases) {
        Shown shown = session(c.lines);
        EXPECT_EQ(shown.out, c.out) << c.lines.front();
        EXPECT_EQ(shown.err, c.err) << c.lines.front();
        EXPECT_EQ(shown.result.ended, c.ended) << c.lines.front();
        EXPECT_EQ(shown.result.errors, c.errors) << c.lines.front();
        EXPECT_EQ(shown.read, c.read) << c.lines.front();
    }
}

// After the engine's own messages, unchanged, a hint when one of them names a letter of
// a two-letter name of the entered line as an undefined variable; no hint otherwise.
TEST(ConsoleSession, HintsAtATwoLetterNameReadAsAProduct) {
    auto hint = [](const std::string &name) {
        return "Hint: " + name + " was read as " + name[0] + "*" + name[1] +
               " (a two-letter name is a product of two one-letter names unless a function "
               "of that name exists)\n";
    };
    struct Case {
        std::vector<std::string> lines;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"dz = 5"},
         "Line 1: Error: Variable z is undefined.\nError: Variable d is undefined.\n"
         "Error: L-value required in \"(0) = (5)\"\n" + hint("dz")},
        {{"d = 1", "dz"}, "Line 2: Error: Variable z is undefined.\n" + hint("dz")},
        {{"ab + ab + cd"},
         "Line 1: Error: Variable d is undefined.\nError: Variable c is undefined.\n"
         "Error: Variable b is undefined.\nError: Variable a is undefined.\n"
         "Error: Variable b is undefined.\nError: Variable a is undefined.\n" +
             hint("ab") + hint("cd")},
        {{"nope"}, "Line 1: Error: Variable nope is undefined.\n"},
        {{"x = 1", "y = 2", "xy + q"}, "Line 3: Error: Variable q is undefined.\n"},
        {{"d = 1", "print \"dz\" z"}, "Line 2: Error: Variable z is undefined.\n"},
        {{"function \"dz\" x+1", "dz(q)"}, "Line 2: Error: Variable q is undefined.\n"},
        {{"z + dz"}, "Line 1: Error: Variable z is undefined.\nError: Variable d is undefined.\n"
                     "Error: Variable z is undefined.\n" + hint("dz")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(session(c.lines).err, c.err) << c.lines.back();
    // In colour the hint is red with the errors.
    EXPECT_EQ(session({"d = 1", "dz"}, true).err,
              "\x1b[91mLine 2: Error: Variable z is undefined.\n" + hint("dz") + "\x1b[0m");
}

std::set<std::string> wordsOf(const std::string &text) {
    std::set<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.insert(word);
    return words;
}

// The text from `from` (left out) to `to` (left out) in `text`.
std::string between(const std::string &text, const std::string &from, const std::string &to) {
    std::size_t start = text.find(from);
    if (start == std::string::npos)
        return "";
    start += from.size();
    std::size_t end = text.find(to, start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// :help cannot go stale: its statements are the engine's keywords, its built-ins the
// engine's functions, its predefined names are defined, and its operator groups have
// the engine's operators, all of them, each group applied before the next. It fits
// a screen of 24 lines of 80 columns with the prompt after it.
TEST(ConsoleHelp, IsTrueToTheEngineAndFitsOneScreen) {
    for (Vesk::Revision revision : {Vesk::Revision::Current, Vesk::Revision::Earlier}) {
        SCOPED_TRACE(revision == Vesk::Revision::Current ? "current" : "earlier");
        const std::string help = helpText(revision);
        Vesk::ConsoleCompiler engine(revision);
        Vesk::Parser &parser = engine.engineParser();

        std::istringstream lines(help);
        int count = 0;
        for (std::string line; std::getline(lines, line); ++count)
            EXPECT_LE(line.size(), 80u) << line;
        EXPECT_LE(count, 23);

        const std::vector<std::string> &keywordList = engine.keywordList();
        const std::set<std::string> keywords(keywordList.begin(), keywordList.end());
        EXPECT_EQ(wordsOf(between(help, "Statements:", ";")), keywords);

        const bool current = revision == Vesk::Revision::Current;
        std::set<std::string> builtins = wordsOf(
            between(help, "Built-ins:", current ? "\n  %include" : "\nPredefined:"));
        for (const std::string &name : builtins)
            EXPECT_TRUE(parser.functionTable.count(name) && !keywords.count(name)) << name;
        for (const auto &[name, function] : parser.functionTable)
            EXPECT_TRUE(builtins.count(name) || keywords.count(name) || name == "include")
                << name << " is not in :help";
        EXPECT_TRUE(builtins.count("sin"));
        EXPECT_EQ(builtins.count("sum"), current ? 1u : 0u);

        // What the complex prelude adds, as the source tree's prelude adds it.
        const std::string prelude = "%include \"complex.zv\" adds:";
        EXPECT_EQ(help.find(prelude) != std::string::npos, current);
        if (current) {
            setenv("ZORVIC_PATH", (std::string(ZORVIC_SOURCE_DIR) + "/data").c_str(), 1);
            Vesk::ConsoleCompiler including;
            unsetenv("ZORVIC_PATH");
            const std::size_t before = including.engineParser().functionTable.size();
            auto step = including.enterLine("%include \"complex.zv\"");
            ASSERT_EQ(step.errors, "");
            std::set<std::string> added;
            for (const auto &[name, function] : including.engineParser().functionTable)
                if (!parser.functionTable.count(name))
                    added.insert(name);
            EXPECT_GT(including.engineParser().functionTable.size(), before);
            EXPECT_EQ(wordsOf(between(help, prelude, "\n")), added);
        }

        std::set<std::string> predefined;
        for (const std::string &word : wordsOf(between(help, "Predefined:", ";")))
            if (word.size() <= 2 && std::isalpha(static_cast<unsigned char>(word[0])))
                predefined.insert(word.substr(0, 1));
        EXPECT_EQ(predefined, (std::set<std::string>{"p", "e", "i"}));
        for (const std::string &name : predefined)
            EXPECT_TRUE(parser.hasVariable(name)) << name;

        // "   8  < > <= ...   comparisons, ..." after the "Operators" line.
        std::istringstream rows(between(help, "Operators", "\nBuilt-ins:"));
        std::string row;
        std::getline(rows, row);
        std::set<std::string> listed;
        int number = 0, previous = 1000;
        for (; std::getline(rows, row);) {
            // The number, two blanks, the symbols, two blanks or more, the meaning.
            std::size_t digits = row.find_first_not_of(' ');
            std::size_t symbolsAt = row.find("  ", digits) + 2;
            std::size_t meaningAt = row.find("  ", symbolsAt);
            ASSERT_TRUE(digits < symbolsAt && meaningAt != std::string::npos &&
                        row.find_first_not_of(' ', meaningAt) != std::string::npos)
                << row;
            EXPECT_EQ(row.substr(digits, symbolsAt - 2 - digits), std::to_string(++number));
            std::vector<std::string> symbols;
            std::istringstream in(row.substr(symbolsAt, meaningAt - symbolsAt));
            for (std::string symbol; in >> symbol;)
                symbols.push_back(symbol);
            if (symbols == std::vector<std::string>{"f", "x"})
                continue; // function application: no operator of the table
            if (symbols.back() == "(prefix)") {
                symbols.pop_back();
                for (std::string &symbol : symbols) // as the lexer names the signs
                    symbol = symbol == "-" ? "_" : symbol == "+" ? "#" : symbol;
            }
            const int level = parser.precedenceOf(symbols.front());
            EXPECT_LT(level, previous) << row;
            for (const std::string &symbol : symbols) {
                EXPECT_EQ(parser.precedenceOf(symbol), level) << symbol << " in " << row;
                listed.insert(symbol);
            }
            previous = level;
        }
        EXPECT_GE(number, 10);
        for (const auto &[symbol, level] : parser.operatorTable)
            EXPECT_TRUE(listed.count(symbol) || symbol == "//") << symbol << " is not in :help";
    }
}

// The history file, read and written as a session does at its start and end.
class HistoryFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("zorvic-history-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const char *name = "history") const { return (dir_ / name).string(); }

    void write(const std::string &text, const char *name = "history") const {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }

    std::string text(const char *name = "history") const {
        std::ifstream file(dir_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }

    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const fs::directory_entry &entry : fs::directory_iterator(dir_))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }

    fs::path dir_;
};

TEST_F(HistoryFile, ReadsPlainLinesAndLibeditsOwnFormat) {
    struct Case {
        std::string file;
        std::vector<std::string> entries;
    };
    const std::vector<Case> cases = {
        {"a = 1\nb = 2", {"a = 1", "b = 2"}},
        {"x\r\n\n  \ny \\040\n", {"x", "y \\040"}},
        // as libedit writes it
        {"_HiStOrY_V2_\nprint\\040\"a\\134n\"\nk\\040+=\\0401\ns\\011x\n\xc3\xa9\\040x\n",
         {"print \"a\\n\"", "k += 1", "s\tx", "\xc3\xa9 x"}},
        // the other escapes of vis(3); a blank entry is left out
        {"_HiStOrY_V2_\n\\\\\\^I\\M-i\\s\\q\n\\040\n", {"\\\t\xe9 \\q"}},
        {"", {}},
    };
    for (const Case &c : cases) {
        write(c.file);
        EXPECT_EQ(loadHistory(path()), c.entries) << c.file;
    }
    EXPECT_TRUE(loadHistory(path("absent")).empty());
}

// Only the last entries are read, and only from the end of a long file: a line longer
// than that is not read at all.
TEST_F(HistoryFile, ReadsWithinItsBounds) {
    write("1\n2\n3\n4\n5\n");
    EXPECT_EQ(loadHistory(path(), 3), (std::vector<std::string>{"3", "4", "5"}));
    write(std::string(kHistoryBytes + 100, 'x') + "\nlast\n");
    EXPECT_EQ(loadHistory(path()), std::vector<std::string>{"last"});
}

// What is there stays and the new entries follow, after a line feed that another tool
// left out; the file ends with a line feed.
TEST_F(HistoryFile, AppendsToWhatIsThere) {
    write("old 1\nold 2");
    ASSERT_TRUE(saveHistory(path(), {"new 1", "new 2"}));
    EXPECT_EQ(text(), "old 1\nold 2\nnew 1\nnew 2\n");
    ASSERT_TRUE(saveHistory(path("absent"), {"first"}));
    EXPECT_EQ(text("absent"), "first\n");
    EXPECT_EQ(fs::status(path("absent")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// Beyond its bound the file keeps its newest entries, in a file put in its place, so
// that nothing else is left in the directory; libedit's format becomes plain lines.
TEST_F(HistoryFile, TrimsToItsBoundOldestFirst) {
    write("1\n2\n3\n4\n");
    ASSERT_TRUE(saveHistory(path(), {"5", "6"}, 4));
    EXPECT_EQ(text(), "3\n4\n5\n6\n");
    EXPECT_EQ(names(), std::vector<std::string>{"history"});
    write("_HiStOrY_V2_\nx\\040=\\0401\n");
    ASSERT_TRUE(saveHistory(path(), {"y = \"\\n\""}));
    EXPECT_EQ(text(), "x = 1\ny = \"\\n\"\n");
}

// A link to a regular file is followed, and stays a link when the file is trimmed.
TEST_F(HistoryFile, FollowsALinkToARegularFile) {
    write("1\n2\n", "target");
    fs::create_symlink(dir_ / "target", dir_ / "history");
    EXPECT_EQ(loadHistory(path()), (std::vector<std::string>{"1", "2"}));
    ASSERT_TRUE(saveHistory(path(), {"3"}, 2));
    EXPECT_TRUE(fs::is_symlink(dir_ / "history"));
    EXPECT_EQ(text("target"), "2\n3\n");
}

// A device such as /dev/zero never ends: it is neither read nor written, nor is a
// directory. (A FIFO, which would block, is tried on a terminal session below, where
// a block shows as a prompt that never comes.)
TEST_F(HistoryFile, RefusesWhatIsNotARegularFile) {
    fs::create_symlink("/dev/zero", dir_ / "zero");
    fs::create_directory(dir_ / "directory");
    for (const char *name : {"zero", "directory"}) {
        EXPECT_TRUE(loadHistory(path(name)).empty()) << name;
        EXPECT_FALSE(saveHistory(path(name), {"1 + 1"})) << name;
    }
}

// A session on a pseudo-terminal, as a user has it: a prompt, red errors, editing
// keys and the history of earlier lines, Ctrl+D to end.
class InteractiveTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = fs::temp_directory_path() /
                ("zorvic-home-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(home_);
        fs::create_directories(home_);
    }

    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitFor(pid_);
        }
        if (master_ >= 0)
            close(master_);
        fs::remove_all(home_);
    }

    void start() {
        pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            setenv("HOME", home_.c_str(), 1);
            setenv("TERM", "dumb", 1);
            unsetenv("NO_COLOR");
            ZorvicTest::execProgram(CONSOLE_ZORVIC, {"-i"});
        }
    }

    // Reads until `text` has appeared since the last call (false after `seconds`).
    bool readUntil(const std::string &text, int seconds = 10) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (screen_.find(text, seen_) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            char buffer[4096];
            ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            screen_.append(buffer, n);
        }
        seen_ = screen_.find(text, seen_) + text.size();
        return true;
    }

    // Reads what is left until the terminal closes, so the console is never blocked
    // writing.
    void drain() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0)
                continue;
            char buffer[4096];
            if (read(master_, buffer, sizeof buffer) <= 0)
                break;
        }
    }

    // The console has ended with status 0.
    void ended() {
        int status = waitWithin(pid_, 10);
        EXPECT_EQ(status, 0) << screen_;
        if (status >= 0)
            pid_ = -1;
    }

    // Types once the line editor has the terminal in its key-by-key mode (it prints
    // the prompt a moment before), as a person typing after the prompt would.
    void typeAtPrompt(const std::string &keys) {
        if (hasLineEditing()) {
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            termios mode{};
            while (tcgetattr(master_, &mode) == 0 && (mode.c_lflag & ICANON) &&
                   std::chrono::steady_clock::now() < deadline)
                usleep(1000);
        }
        type(keys);
    }

    void type(const std::string &keys) {
        ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    // Waits until the console reads a line for `input`: the line editor has given the
    // terminal back to its line mode and the process sleeps in the read.
    bool waitUntilReadingInput() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            termios mode{};
            if (tcgetattr(master_, &mode) == 0 && (mode.c_lflag & ICANON) &&
                processState() == 'S')
                return true;
            usleep(1000);
        }
        return false;
    }

    char processState() const {
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        std::string text;
        std::getline(stat, text);
        std::size_t name = text.rfind(')'); // the state follows the command name
        return name == std::string::npos || name + 2 >= text.size() ? '?' : text[name + 2];
    }

    fs::path historyFile() const { return home_ / ".zorvic_history"; }

    std::string historyText() const {
        std::ifstream file(historyFile(), std::ios::binary);
        return {std::istreambuf_iterator<char>(file), {}};
    }

    void writeHistoryText(const std::string &text) const {
        std::ofstream(historyFile(), std::ios::binary) << text;
    }

    // Ctrl+D at the prompt: the console ends with status 0.
    void endSession() {
        ASSERT_TRUE(readUntil("zorvic> ")) << screen_;
        typeAtPrompt("\x04");
        drain();
        ended();
        close(master_);
        master_ = -1;
    }

    fs::path home_;
    pid_t pid_ = -1;
    int master_ = -1;
    std::string screen_;
    std::size_t seen_ = 0;
};

TEST_F(InteractiveTerminal, PromptsShowsValuesAndRedErrors) {
    start();
    ASSERT_TRUE(readUntil("Ctrl+D to end")) << screen_;
    ASSERT_TRUE(readUntil("zorvic> ")) << screen_;
    typeAtPrompt("x = 6*7\r");
    EXPECT_TRUE(readUntil("42\r\n")) << screen_;
    ASSERT_TRUE(readUntil("zorvic> ")) << screen_;
    typeAtPrompt("nothing\r");
    EXPECT_TRUE(readUntil("\x1b[91mLine 2: Error: Variable nothing is undefined.\r\n\x1b[0m"))
        << screen_;
    ASSERT_TRUE(readUntil("zorvic> ")) << screen_;
    typeAtPrompt("x + 1\r");
    EXPECT_TRUE(readUntil("43\r\n")) << screen_;
    endSession();
}

// While a begin block or a repeat is open the terminal shows the continuation prompt,
// with line editing or without.
TEST_F(InteractiveTerminal, ShowsTheContinuationPromptWhileABlockIsOpen) {
    const std::string more = kContinuationPrompt;
    start();
    ASSERT_TRUE(readUntil(kPrompt)) << screen_;
    typeAtPrompt("k = 0\r");
    ASSERT_TRUE(readUntil(kPrompt)) << screen_;
    typeAtPrompt("repeat\r");
    EXPECT_TRUE(readUntil("repeat\r\n" + more)) << screen_;
    typeAtPrompt("k += 1\r");
    EXPECT_TRUE(readUntil("1\r\n" + more)) << screen_;
    typeAtPrompt("until k == 3\r");
    EXPECT_TRUE(readUntil(std::string("until k == 3\r\n") + kPrompt)) << screen_;
    typeAtPrompt("k\r");
    EXPECT_TRUE(readUntil("\r\n3\r\n")) << screen_;
    endSession();
}

// Tab completes a keyword, a built-in, and a variable and a function defined in the
// session, also after an operator; only then does the line compute 42.
TEST_F(InteractiveTerminal, TabCompletesKeywordsBuiltinsAndDefinedNames) {
    if (!hasTabCompletion())
        GTEST_SKIP() << "built without libedit, or its libedit has no completion";
    start();
    ASSERT_TRUE(readUntil(kPrompt)) << screen_;
    typeAtPrompt("velocity = 3\r");
    ASSERT_TRUE(readUntil("\r\n3\r\n")) << screen_;
    ASSERT_TRUE(readUntil(kPrompt)) << screen_;
    typeAtPrompt("function \"square\" x*x\r");
    ASSERT_TRUE(readUntil(kPrompt)) << screen_;
    typeAtPrompt("2*velo\t+squ\t(fact\t(3))\r");
    EXPECT_TRUE(readUntil("2*velocity +square (factorial (3))")) << screen_;
    EXPECT_TRUE(readUntil("\r\n42\r\n")) << screen_;
    ASSERT_TRUE(readUntil(kPrompt)) << screen_;
    typeAtPrompt("repe\t\r");
    EXPECT_TRUE(readUntil(kContinuationPrompt)) << screen_;
    typeAtPrompt("until 1\r");
    endSession();
}

// At a terminal the person typing has seen the errors: `exit` after one ends the
// session with status 0, as Ctrl+D does.
TEST_F(InteractiveTerminal, ExitAfterAnErrorEndsWithStatus0) {
    start();
    ASSERT_TRUE(readUntil("zorvic> ")) << screen_;
    typeAtPrompt("nothing\r");
    EXPECT_TRUE(readUntil("Variable nothing is undefined.")) << screen_;
    ASSERT_TRUE(readUntil("zorvic> ")) << screen_;
    typeAtPrompt("exit\r");
    drain();
    ended();
}

TEST_F(InteractiveTerminal, EditsLinesAndKeepsTheirHistory) {
    if (!hasLineEditing())
        GTEST_SKIP() << "built without libedit";
    start();
    ASSERT_TRUE(readUntil("zorvic> ")) << screen_;
    // Ctrl+A goes to the start of the line: "3 + 4" becomes "print 3 + 4".
    typeAtPrompt("3 + 4\x01print \r");
    EXPECT_TRUE(readUntil("\r\n7\r\n")) << screen_;
    ASSERT_TRUE(readUntil("zorvic> ")) << screen_;
    typeAtPrompt("n = 5\r");
    EXPECT_TRUE(readUntil("\r\n5\r\n")) << screen_;
    ASSERT_TRUE(readUntil("zorvic> ")) << screen_;
    // Ctrl+P brings back the line before; Ctrl+E goes to its end.
    typeAtPrompt("\x10\x05 + 1\r");
    EXPECT_TRUE(readUntil("\r\n6\r\n")) << screen_;
    endSession();
    EXPECT_EQ(historyText(), "print 3 + 4\nn = 5\nn = 5 + 1\n");

    // A new session finds the lines of the last one: Ctrl+P brings back n = 5 + 1,
    // which, as a repeat of the last entry, is not added again.
    screen_.clear();
    seen_ = 0;
    start();
    ASSERT_TRUE(readUntil("zorvic> ")) << screen_;
    typeAtPrompt("\x10\r");
    EXPECT_TRUE(readUntil("\r\n6\r\n")) << screen_;
    endSession();
    EXPECT_EQ(historyText(), "print 3 + 4\nn = 5\nn = 5 + 1\n");
}

// A history of plain lines, as another tool writes it (without a last line feed), is
// read; at the end the session adds its lines to the file, after what another session
// wrote meanwhile.
TEST_F(InteractiveTerminal, AddsItsLinesToAPlainHistory) {
    if (!hasLineEditing())
        GTEST_SKIP() << "built without libedit";
    writeHistoryText("a = 1\nb = 2");
    start();
    ASSERT_TRUE(readUntil("zorvic> ")) << screen_;
    typeAtPrompt("\x10\r");
    EXPECT_TRUE(readUntil("b = 2\r\n2\r\n")) << screen_;
    ASSERT_TRUE(saveHistory(historyFile().string(), {"other = 3"}));
    ASSERT_TRUE(readUntil("zorvic> ")) << screen_;
    typeAtPrompt("c = 4\r");
    EXPECT_TRUE(readUntil("\r\n4\r\n")) << screen_;
    endSession();
    EXPECT_EQ(historyText(), "a = 1\nb = 2\nother = 3\nc = 4\n");
}

// A FIFO where the history file should be is neither read nor written: the session
// starts and ends at once.
TEST_F(InteractiveTerminal, LeavesAFifoInPlaceOfTheHistoryAlone) {
    ASSERT_EQ(mkfifo(historyFile().c_str(), 0600), 0);
    start();
    ASSERT_TRUE(readUntil("zorvic> ")) << screen_;
    typeAtPrompt("1 + 1\r");
    EXPECT_TRUE(readUntil("\r\n2\r\n")) << screen_;
    endSession();
    EXPECT_TRUE(fs::is_fifo(historyFile()));
}

// Ctrl+D or Ctrl+C while `input` waits ends that input only: the next `input` waits
// for a line again.
TEST_F(InteractiveTerminal, InputWaitsAgainAfterCtrlDOrCtrlC) {
    start();
    const struct {
        const char *key, *shown;
    } interrupts[] = {{"\x04", "Binary operator cannot be used"},
                      {"\x03", "Error: The run was stopped"}};
    int typed = 0;
    for (const auto &interrupt : interrupts) {
        // Without line editing a Ctrl+C that comes a moment early, at the prompt,
        // would end the session.
        if (*interrupt.key == '\x03' && !hasLineEditing())
            break;
        ASSERT_TRUE(readUntil("zorvic> ")) << screen_;
        typeAtPrompt("x = input\r");
        ASSERT_TRUE(waitUntilReadingInput()) << screen_;
        type(interrupt.key);
        EXPECT_TRUE(readUntil(interrupt.shown)) << screen_;
        ASSERT_TRUE(readUntil("zorvic> ")) << screen_;
        typeAtPrompt("y = input\r");
        ASSERT_TRUE(waitUntilReadingInput()) << screen_;
        std::string value = std::to_string(++typed * 7);
        type(value + "\r");
        EXPECT_TRUE(readUntil(value + "\r\n" + value + "\r\n")) << screen_;
    }
    endSession();
}

// Ctrl+C while a line runs stops it; the engine stays stopped, so the session ends.
TEST_F(InteractiveTerminal, CtrlCStopsARunningLine) {
    start();
    ASSERT_TRUE(readUntil("zorvic> ")) << screen_;
    typeAtPrompt("label \"loop\"\r");
    ASSERT_TRUE(readUntil("zorvic> ")) << screen_;
    // A Ctrl+C that comes while Enter is still being handled drops the line instead,
    // so the line is typed again until a Ctrl+C stops it running.
    bool stopped = false;
    for (int tries = 0; tries < 20 && !stopped; ++tries) {
        typeAtPrompt("goto \"loop\"\r");
        ASSERT_TRUE(readUntil("goto \"loop\"\r\n")) << screen_;
        usleep(50000);
        type("\x03");
        stopped = readUntil("Error: The run was stopped", 1);
    }
    EXPECT_TRUE(stopped) << screen_;
    // The session goes on after a stopped line, with its variables.
    ASSERT_TRUE(readUntil("zorvic> ")) << screen_;
    typeAtPrompt("print 2+3 \"!\"\r");
    EXPECT_TRUE(readUntil("5!")) << screen_;
    ASSERT_TRUE(readUntil("zorvic> ")) << screen_;
    type("\x04");
    ended();
}

// A Ctrl+D typed while a line still runs ends the session once the line is done.
TEST_F(InteractiveTerminal, CtrlDTypedAheadEndsTheSession) {
    start();
    for (const char *line : {"n = 0\r", "label \"l\"\r", "n += 1\r", "if n < 100000\r"}) {
        ASSERT_TRUE(readUntil("zorvic> ")) << screen_;
        typeAtPrompt(line);
    }
    ASSERT_TRUE(readUntil("zorvic> ")) << screen_;
    typeAtPrompt("goto \"l\"\r");
    // The loop runs for a while with the terminal back in its line mode.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    termios mode{};
    while (tcgetattr(master_, &mode) == 0 && !(mode.c_lflag & ICANON) &&
           std::chrono::steady_clock::now() < deadline)
        usleep(1000);
    type("n\r\x04");
    EXPECT_TRUE(readUntil("100000\r\n")) << screen_;
    drain();
    ended();
}

// Ctrl+C at the prompt drops the line being typed and asks for the next one.
TEST_F(InteractiveTerminal, CtrlCDropsTheTypedLine) {
    if (!hasLineEditing())
        GTEST_SKIP() << "built without libedit";
    start();
    ASSERT_TRUE(readUntil("zorvic> ")) << screen_;
    typeAtPrompt("q = 1");
    ASSERT_TRUE(readUntil("q = 1")) << screen_;
    type("\x03");
    ASSERT_TRUE(readUntil("zorvic> ")) << screen_;
    typeAtPrompt("q\r");
    EXPECT_TRUE(readUntil("Line 1: Error: Variable q is undefined.")) << screen_;
    endSession();
}

} // namespace
