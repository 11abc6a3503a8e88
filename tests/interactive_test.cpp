// ConsoleZorvic --interactive as a user drives it: lines piped in, and a session on a
// pseudo-terminal with line editing, colours and history.
#include "interactive.h"

#include "console_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <string>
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
    EXPECT_EQ(run.code, 0);
}

TEST(InteractivePiped, EndsAtTheEndOfInputAndGoesOnAfterErrors) {
    Outcome run = runPiped({"--interactive"}, "1/\nfoo(\n2*3", false);
    EXPECT_EQ(run.out, "6\n");
    EXPECT_EQ(run.err, "Line 1: Error: Binary operator cannot be used\n"
                       "Line 2: Error: No matching ')' found.\n"
                       "Error: No tokens to parse\n"
                       "Error: Variable foo is undefined.\n");
    EXPECT_EQ(run.code, 0);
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

    // libedit writes a blank in the history file as \040.
    std::ifstream history(home_ / ".zorvic_history");
    std::string saved((std::istreambuf_iterator<char>(history)), {});
    for (std::size_t at; (at = saved.find("\\040")) != std::string::npos;)
        saved.replace(at, 4, " ");
    EXPECT_NE(saved.find("print 3 + 4"), std::string::npos) << saved;
    EXPECT_NE(saved.find("n = 5 + 1"), std::string::npos) << saved;

    // A new session finds the lines of the last one: Ctrl+P brings back n = 5 + 1.
    screen_.clear();
    seen_ = 0;
    start();
    ASSERT_TRUE(readUntil("zorvic> ")) << screen_;
    typeAtPrompt("\x10\r");
    EXPECT_TRUE(readUntil("\r\n6\r\n")) << screen_;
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
