// The console runner as a user starts it: arguments, dialogue, streams and exit codes.
#include "console_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Outcome = ZorvicTest::ProcessOutcome;

// Starts the built console runner as a child process and compares its standard output, standard
// error and exit code with expected text. The fixture gives a test a scratch directory for program
// files; the test then passes arguments and standard input through one of the two helpers here, or
// through runProcess directly when it needs both an environment and a preparation step. The tables
// kUnreadable and kBadInputs feed parameterised tests built on the same fixture. The expected
// codes are 0 for a finished program, 1 for a failed program, read or write, 2 for a bad option
// and 128 plus the signal number for death by signal.
Outcome runConsole(const std::vector<std::string> &args, const std::string &input,
                   const std::vector<std::string> &env = {}) {
    return ZorvicTest::runProcess(CONSOLE_ZORVIC, args, input, env);
}

// The runner started with `prepare` run in its process first.
Outcome runPrepared(const std::vector<std::string> &args, const std::string &input,
                    const std::function<void()> &prepare) {
    // The preparation step changes the child only, so descriptors, limits and the current folder
    // of the test process stay as they were.
    return ZorvicTest::runProcess(CONSOLE_ZORVIC, args, input, {}, false, prepare);
}

// Ends right after the prompt without a line feed, because the dialogue tests append whatever the
// runner prints once it has its answer.
const std::string kBanner = "Zorvic compiler command-line version\nMade by Vesk Drunvel\n\n"
                            "This Zorvic compiler compiles from (c)in or from a (f)ile\n"
                            "c/f : ";

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's files.
        // Tests within one process run one after another and may reuse the name, since TearDown
        // removes the directory.
        dir_ = fs::temp_directory_path() / ("zorvic-console-" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string write(const std::string &name, const std::string &text) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a runner can open it. Binary mode keeps bytes such as \r\n as given.
        // Subfolders in the name must exist already, and a failed open goes unnoticed here.
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return (dir_ / name).string();
    }
    fs::path dir_;
};

TEST_F(ConsoleTest, FileArgumentRunsTheProgram) {
    auto r = runConsole({write("ok.zv", "print \"hi \" 1+2\n")}, "\n");
    EXPECT_EQ(r.out, "hi 3\nThe program has ended");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.code, 0);
}

TEST_F(ConsoleTest, ErrorsGoToStandardErrorAfterTheOutput) {
    auto r = runConsole({write("bad.zv", "print 1\nprint nope\nprint 2\n")}, "\n");
    // The 1 comes from the first line and the 0 from printing the undefined variable; the third
    // line never runs, and the closing message is missing after an error.
    EXPECT_EQ(r.out, "10");
    EXPECT_EQ(r.err, "\n****ERRORS******\nLine 2: Error: Variable nope is undefined.\n"
                     "Line 2: Errors not allowed, for now.");
    EXPECT_EQ(r.code, 1);
}

TEST_F(ConsoleTest, UnopenableFilesAreReported) {
    fs::create_directory(dir_ / "folder");
    std::string unreadable = write("secret.zv", "print 1");
    // Taking away the file's permissions does not hinder TearDown, since removing a file depends
    // on the rights of its directory.
    fs::permissions(unreadable, fs::perms::none);
    for (const std::string &name : {(dir_ / "missing.zv").string(), (dir_ / "folder").string(),
                                    unreadable}) {
        if (name == unreadable && geteuid() == 0)
            continue; // root reads any file
        auto r = runConsole({name}, "\n");
        EXPECT_EQ(r.out, "") << name;
        EXPECT_EQ(r.err, "\nUnable to open file: \"" + name + "\"") << name;
        EXPECT_EQ(r.code, 1) << name;
    }
}

TEST_F(ConsoleTest, SeveralWordsMakeOneFileName) {
    std::string path = write("my prog.zv", "print 5");
    std::string folder = (dir_ / "my").string();
    // The runner joins the two words with a blank, giving ".../my prog.zv", while the option after
    // them stays out of the name.
    auto r = runConsole({folder, "prog.zv", "--no-wait"}, "");
    EXPECT_EQ(r.out, "5\nThe program has ended");
    EXPECT_EQ(r.code, 0);
}

TEST_F(ConsoleTest, EmptyAndBinaryFilesRunWithoutCrashing) {
    auto empty = runConsole({write("empty.zv", "")}, "");
    EXPECT_EQ(empty.out, "\nThe program has ended");
    EXPECT_EQ(empty.code, 0);
    std::string junk;
    // 7919 is odd, so any 256 consecutive values of k give each byte value exactly once: k = 0
    // gives 13, k = 1 gives 7932 % 256 = 252. The 4096 bytes are 16 such rounds, the same on each
    // run, so a failure can be repeated.
    for (int k = 0; k < 4096; ++k)
        junk += static_cast<char>((k * 7919 + 13) % 256);
    auto binary = runConsole({write("junk.bin", junk)}, "");
    EXPECT_EQ(binary.code, 1);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // The rest of the message depends on the junk and is left open.
    EXPECT_EQ(binary.err.rfind("\n****ERRORS******\nLine ", 0), 0u) << binary.err;
}

TEST_F(ConsoleTest, CrLfProgramRuns) {
    auto r = runConsole({write("dos.zv", "x = 2\r\nprint \"x=\" x \"\\n\"\r\n")}, "");
    // The first line feed is the program's own and the second opens the closing message. A
    // carriage return kept as part of a line would show up here or cause an error.
    EXPECT_EQ(r.out, "x=2\n\nThe program has ended");
    EXPECT_EQ(r.code, 0);
}

TEST_F(ConsoleTest, KeyboardDialogue) {
    auto r = runConsole({}, "c\nprint 7\nprint nope\n");
    EXPECT_EQ(r.out, kBanner + "Enter your program and finish with ^D\n\n\n****OUTPUT******\n70");
    // the rest of the answer line is the program's first line
    EXPECT_EQ(r.err, "\n****ERRORS******\nLine 3: Error: Variable nope is undefined.\n");
    EXPECT_EQ(r.code, 1);
}

TEST_F(ConsoleTest, KeyboardDialogueAnsweredWithLineFeedOnly) {
    auto r = runConsole({}, "\nprint nope\n");
    EXPECT_EQ(r.err, "\n****ERRORS******\nLine 1: Error: Variable nope is undefined.\n");
}

// Blanks around the typed name are dropped while the one inside it is kept, and the line feed
// after the f is not taken for an empty name.
TEST_F(ConsoleTest, FileDialogueTakesTheWholeLine) {
    std::string path = write("with blank.zv", "print \"ok\"");
    auto r = runConsole({}, "f\n   " + path + "  \n");
    EXPECT_EQ(r.out, kBanner + "\nEnter filename: \nok\nThe program has ended");
    EXPECT_EQ(r.code, 0);
}

TEST_F(ConsoleTest, FileDialogueWithMissingFile) {
    // The name may also follow the f on the same line. It is relative, and the error repeats it as
    // typed.
    auto r = runConsole({}, "f nothing-here.zv\n");
    EXPECT_EQ(r.out, kBanner + "\nEnter filename: \n");
    EXPECT_EQ(r.err, "\nUnable to open file: \"nothing-here.zv\"");
    EXPECT_EQ(r.code, 1);
}

TEST_F(ConsoleTest, DashReadsTheProgramFromStandardInput) {
    auto r = runConsole({"-"}, "print 6*7\n");
    EXPECT_EQ(r.out, "42\nThe program has ended");
    EXPECT_EQ(r.code, 0);
}

TEST_F(ConsoleTest, InputReadsTheLinesAfterTheProgramFile) {
    // The program's input takes 21 and the empty line serves the wait before the end. The prompt
    // has no line feed, so the result 42 follows it directly.
    auto r = runConsole({write("ask.zv", "print \"n? \"\nn = input\nprint n*2\n")}, "21\n\n");
    EXPECT_EQ(r.out, "n? 42\nThe program has ended");
}

TEST_F(ConsoleTest, VeskCreditLine) {
    auto r = runConsole({write("v.zv", "vesk extra tokens\n")}, "");
    EXPECT_EQ(r.out, "\nZorvic console version, made by Vesk Drunvel\n\nThe program has ended");
    EXPECT_EQ(r.code, 0);
}

TEST_F(ConsoleTest, EarlierRevision) {
    // Two differences of this revision show: 3,5 prints as 3.5, and vesk is an ordinary, undefined
    // variable instead of the statement that prints the credit line.
    auto r = runConsole({"--revision=earlier", write("r.zv", "print 3,5\nvesk\n")}, "");
    EXPECT_EQ(r.out, "3.5");
    EXPECT_EQ(r.err, "\n****ERRORS******\nLine 2: Error: Variable vesk is undefined.\n");
}

TEST_F(ConsoleTest, ColoursOnlyWhenAsked) {
    std::string bad = write("bad.zv", "print 1\nnope\n");
    auto plain = runConsole({"--color=auto", bad}, "");
    EXPECT_EQ(plain.err.find('\x1b'), std::string::npos);
    // NO_COLOR is set to show that an explicit --color=always wins over it.
    auto coloured = runConsole({"--color=always", bad}, "", {"NO_COLOR=1"});
    EXPECT_EQ(coloured.out, "1");
    EXPECT_EQ(coloured.err, "\x1b[91m\n****ERRORS******\n\x1b[0mLine 2: Error: Variable nope is "
                            "undefined.\n");
    auto ended = runConsole({"--color=always", write("ok.zv", "print 1")}, "");
    EXPECT_EQ(ended.out, "1\x1b[93m\nThe program has ended\x1b[0m");
}

TEST_F(ConsoleTest, HelpVersionAndBadOptions) {
    auto help = runConsole({"--help"}, "");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("--revision="), std::string::npos);
    EXPECT_NE(help.out.find("--no-wait"), std::string::npos);
    auto version = runConsole({"--version"}, "");
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out.rfind("ConsoleZorvic ", 0), 0u);
    // The named file does not exist, so getting the usage text with code 2, and not a complaint
    // about the file, shows that options are checked first.
    for (const char *bad : {"-x", "--frobnicate", "--color=pink", "--revision=old"}) {
        auto r = runConsole({bad, "file.zv"}, "");
        EXPECT_EQ(r.code, 2) << bad;
        EXPECT_EQ(r.out, "") << bad;
        EXPECT_NE(r.err.find("Usage: ConsoleZorvic"), std::string::npos) << bad;
    }
}

TEST_F(ConsoleTest, WaitsForALineBeforeEnding) {
    // Without --no-wait the runner reads one more line after the run: the program's
    // own `input` gets the first line, the wait takes the second, the rest is left.
    auto r = runConsole({write("w.zv", "x = input\nprint x")}, "4\n\n");
    EXPECT_EQ(r.out, "4\nThe program has ended");
    EXPECT_EQ(r.code, 0);
}

// Inputs without end, or whose reading fails: a clear error and exit 1, never a
// program that runs as if it were whole, and memory that stays near the bound on
// the program text (256 MiB).
struct UnreadableInput {
    const char *name;
    std::string argument;   // the program file; "@DIR@" is the test's directory
    std::string includes;   // written to @DIR@/inc.zv when not empty
    std::string stdinText;  // what standard input holds
    std::string out;        // all of standard output
    // When this is empty, standard error must be empty too; it does not mean that the text is
    // ignored.
    std::string errorPart;  // a text standard error holds
    int code;
};

// googletest finds this overload through the type's namespace and uses it to show a parameter;
// without it, failures would show the struct as raw bytes.
void PrintTo(const UnreadableInput &c, std::ostream *os) { *os << c.name; }

// The bound in the messages is 256 * 1024 * 1024 = 268435456. Errors in includes are expected with
// no output at all, even where print 1 stands before the include, because includes are read in
// before the program starts.
const UnreadableInput kUnreadable[] = {
    {"EndlessZeros", "/dev/zero", "", "", "",
     "\n****ERRORS******\nLine -1: Program too large: /dev/zero takes the program text past "
     "268435456 bytes\n",
     1},
    {"EndlessRandomBytes", "/dev/urandom", "", "", "",
     "Line -1: Program too large: /dev/urandom takes the program text past 268435456 bytes\n",
     1},
    {"IncludeOfEndlessZeros", "@DIR@/inc.zv", "print 1\n%include \"/dev/zero\"\n", "", "",
     "Line -1: Program too large: /dev/zero takes the program text past 268435456 bytes\n", 1},
    {"ReadErrorOfTheProgram", "/proc/self/mem", "", "", "",
     "ConsoleZorvic: read error: /proc/self/mem: Input/output error\n", 1},
    {"ReadErrorOfAnInclude", "@DIR@/inc.zv", "%include \"/proc/self/mem\"\nprint 1\n", "", "",
     "Line -1: Unable to read include file /proc/self/mem: Input/output error\n", 1},
    // A pipe named as the file, as process substitution gives it, still reads.
    {"PipeAsTheFile", "/dev/stdin", "", "print \"piped\\n\"\n", "piped\n\nThe program has ended",
     "", 0},
};

class UnreadableInputTest : public ConsoleTest,
                            public ::testing::WithParamInterface<UnreadableInput> {};

TEST_P(UnreadableInputTest, EndsWithAClearError) {
    const UnreadableInput &c = GetParam();
    // Device and /proc paths differ between systems, so a missing one skips the case. The "@DIR@"
    // entries are exempt because their file is written only further down.
    if (!fs::exists(c.argument) && c.argument.rfind("@DIR@", 0) != 0)
        GTEST_SKIP() << c.argument << " is not on this machine";
    std::string argument = c.argument;
    // The placeholder path is not expanded but replaced as a whole by the path of the file just
    // written, so the table's "@DIR@/inc.zv" and the name used here have to stay in step.
    if (!c.includes.empty())
        argument = write("inc.zv", c.includes);
    auto r = runConsole({"--no-wait", argument}, c.stdinText);
    EXPECT_FALSE(r.signalled);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.out, c.out);
    if (c.errorPart.empty())
        EXPECT_EQ(r.err, "");
    else
        EXPECT_NE(r.err.find(c.errorPart), std::string::npos) << r.err.substr(0, 500);
#ifndef ZORVIC_SANITIZED
    // 1536 * 1024 KiB is 1.5 GiB, well above the 256 MiB of text but far below what unbounded
    // reading would reach. Sanitizer builds are left out, as they add memory of their own.
    EXPECT_LT(r.peakKiB, 1536 * 1024);
#endif
}

INSTANTIATE_TEST_SUITE_P(Console, UnreadableInputTest, ::testing::ValuesIn(kUnreadable),
                         [](const auto &info) { return std::string(info.param.name); });

// Output that cannot be written makes the run fail, whatever printed it.
TEST_F(ConsoleTest, LostOutputIsAWriteError) {
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    std::string program = write("p.zv", "print \"hi\\n\"\n");
    // Writes to /dev/full fail with ENOSPC, while opening it succeeds. After dup2 the extra
    // descriptor is closed, so only standard output refers to the device.
    auto toFull = [] {
        int fd = open("/dev/full", O_WRONLY);
        dup2(fd, 1);
        close(fd);
    };
    // With descriptor 1 closed, a write to it fails with EBADF.
    auto closed = [] { close(1); };
    struct Case {
        std::vector<std::string> args;
        std::string input;
        std::function<void()> prepare;
        std::string reason;
    };
    const Case cases[] = {
        {{"--no-wait", program}, "", toFull, "No space left on device"},
        {{"--no-wait", program}, "", closed, "Bad file descriptor"},
        {{"--help"}, "", toFull, "No space left on device"},
        {{"--version"}, "", closed, "Bad file descriptor"},
        {{"-i"}, "print 1\n", toFull, "No space left on device"},
    };
    for (const Case &c : cases) {
        auto r = runPrepared(c.args, c.input, c.prepare);
        EXPECT_EQ(r.code, 1) << c.args[0];
        EXPECT_NE(r.err.find("ConsoleZorvic: write error: " + c.reason + "\n"), std::string::npos)
            << c.args[0] << ": " << r.err;
    }
}

TEST_F(ConsoleTest, ClosedPipeEndsWithSigpipe) {
    std::string program = write("p.zv", "print \"hi\\n\"\n");
    auto r = runPrepared({"--no-wait", program}, "", [] {
        int ends[2];
        if (pipe(ends) == 0) {
            // With both copies of the read end gone, the pipe has no reader and the runner's first
            // write raises SIGPIPE.
            close(ends[0]);
            dup2(ends[1], 1);
            close(ends[1]);
        }
        // An ignored signal stays ignored in a program started from this process. Restoring the
        // default makes sure that the write kills the runner instead of returning an error.
        signal(SIGPIPE, SIG_DFL);
    });
    EXPECT_TRUE(r.signalled);
    EXPECT_EQ(r.code, 128 + SIGPIPE);
}

// Running out of memory is reported, after the output printed so far.
TEST_F(ConsoleTest, OutOfMemoryIsReported) {
#ifdef ZORVIC_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit allows";
#else
    // The condition of until is 0, which never ends the loop, so the array gains one element per
    // round until an allocation fails.
    std::string program =
        write("oom.zv", "print \"before\\n\"\nk = 0\nrepeat\na[k] = k\nk += 1\nuntil 0\n");
    auto r = runPrepared({"--no-wait", program}, "", [] {
        // 600L << 20 is 600 MiB of address space, for the soft and the hard limit alike, which
        // makes allocation fail early without using up the machine's memory.
        rlimit limit{600L << 20, 600L << 20};
        setrlimit(RLIMIT_AS, &limit);
    });
    EXPECT_FALSE(r.signalled);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "before\n");
    EXPECT_NE(r.err.find("ConsoleZorvic: out of memory\n"), std::string::npos) << r.err;
#endif
}

// Found by review: each level of includes held a 64 KiB read buffer on the stack, so
// a file that includes itself overflowed a small stack before the nesting limit.
TEST_F(ConsoleTest, IncludeNestingLimitFitsASmallStack) {
    std::string self = (dir_ / "self.zv").string();
    // The file includes itself by its absolute path, so the include resolves from whatever folder
    // the runner is started in.
    write("self.zv", "print \"x\"\n%include \"" + self + "\"\n");
    auto r = runPrepared({"--no-wait", self}, "", [] {
        // 2L << 20 is 2 MiB. The nesting limit must be reached within that stack; otherwise the
        // run would end by a signal.
        rlimit limit{2L << 20, 2L << 20};
        setrlimit(RLIMIT_STACK, &limit);
    });
    EXPECT_FALSE(r.signalled);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Include nesting too deep: " + self + "\n"), std::string::npos) << r.err;
}

// A read error on standard input is one, not the end of the program.
TEST_F(ConsoleTest, ReadErrorOfStandardInput) {
    fs::create_directories(dir_ / "folder");
    const std::string folder = (dir_ / "folder").string();
    for (const char *mode : {"-", "-i"}) {
        auto r = runPrepared({"--no-wait", mode}, "", [&] {
            // A directory can be opened for reading, but read on it fails with EISDIR, which gives
            // a dependable read error on standard input.
            int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
            dup2(fd, 0);
            close(fd);
        });
        EXPECT_EQ(r.code, 1) << mode;
        EXPECT_EQ(r.out, "") << mode;
        EXPECT_EQ(r.err, "ConsoleZorvic: read error: standard input: Is a directory\n") << mode;
    }
}

// %include looks for a name it does not find from the current folder in the folders
// of ZORVIC_PATH, in their order.
TEST_F(ConsoleTest, IncludeSearchesZorvicPath) {
    fs::create_directories(dir_ / "work");
    fs::create_directories(dir_ / "one");
    fs::create_directories(dir_ / "two");
    write("one/lib.zv", "print \"one\"\n");
    write("two/lib.zv", "print \"two\"\n");
    std::string program = write("p.zv", "%include \"lib.zv\"\n");
    const std::string work = (dir_ / "work").string();
    auto run = [&](const std::string &path) {
        std::vector<std::string> env;
        if (!path.empty())
            env.push_back("ZORVIC_PATH=" + path);
        // runPrepared passes no environment, so runProcess is called directly.
        return ZorvicTest::runProcess(CONSOLE_ZORVIC, {"--no-wait", program}, "", env, false,
                                      [&] {
                                          // Changing folder in the child leaves the test process
                                          // where it is. _exit ends a failed child without
                                          // flushing stream buffers copied from the test process,
                                          // and code 126 sets it apart from the runner's own
                                          // results.
                                          if (chdir(work.c_str()) != 0)
                                              _exit(126);
                                          // Removes a value inherited from whoever runs the tests,
                                          // so that the empty case really has no search path.
                                          if (path.empty())
                                              unsetenv("ZORVIC_PATH");
                                      });
    };
    const std::string one = (dir_ / "one").string(), two = (dir_ / "two").string();
    EXPECT_EQ(run(one + ":" + two).out, "one\nThe program has ended");
    // Empty entries in the list find nothing here and do not stop the search; swapping the two
    // folders changes which file is taken.
    EXPECT_EQ(run("::" + two + ":" + one).out, "two\nThe program has ended");
    auto none = run("");
    EXPECT_EQ(none.code, 1);
    EXPECT_NE(none.err.find("Line -1: Unable to open include file lib.zv\n"), std::string::npos)
        << none.err;
    // A file found from the current folder comes first, as it always did.
    write("work/lib.zv", "print \"here\"\n");
    EXPECT_EQ(run(one).out, "here\nThe program has ended");
}

// Bad input: each must give a correct run or a clear error, never a signal.
struct BadInput {
    const char *name;
    // A function rather than a string, so that programs of several megabytes are built only when
    // their case runs, and not at all when it is skipped.
    std::function<std::string()> program;
    int code;
    std::string outStart;  // what standard output starts with
    std::string errorPart; // a text standard error holds ("" for none)
    bool large = false;    // too big to run under the sanitizers
    // In KiB, like peakKiB; 0 means that no bound is checked.
    long maxKiB = 0;       // bound on peak memory, when set
};

void PrintTo(const BadInput &c, std::ostream *os) { *os << c.name; }

std::string repeated(const std::string &piece, std::size_t times) {
    std::string s;
    s.reserve(piece.size() * times);
    for (std::size_t k = 0; k < times; ++k)
        s += piece;
    return s;
}

// The separator goes before each element but the first, so list(3) gives "1,1,1".
std::string list(std::size_t n) {
    std::string s;
    for (std::size_t k = 0; k < n; ++k)
        s += k ? ",1" : "1";
    return s;
}

// The two sums sit on either side of the argument limit, 100000 and 100001. Where outStart is
// empty, standard output is not checked. NulBytes passes a length because a string made from the
// literal alone would stop at the first NUL.
const BadInput kBadInputs[] = {
    {"EmptyFile", [] { return std::string(); }, 0, "\nThe program has ended", ""},
    {"ByteOrderMark", [] { return std::string("\xEF\xBB\xBFprint 1\n"); }, 0,
     "1\nThe program has ended", ""},
    {"NulBytes", [] { return std::string("print \"a\0b\"\nprint 1\n", 18); }, 1, "a0",
     "Line 1: Error: Variable b\" is undefined.\n"},
    {"InvalidUtf8", [] { return std::string("print \"\xff\xfe\xc3(\"\n"); }, 0,
     "\xff\xfe\xc3(\nThe program has ended", ""},
    // A lone carriage return does not end a line: this is one line holding two prints.
    {"LoneCarriageReturns", [] { return std::string("print 1\rprint 2\r"); }, 1, "0",
     "Line 1: Error: Variable print? is undefined.\n"},
    {"StandardInputClosed", [] { return std::string("x = input\nprint x\n"); }, 1, "",
     "Line 1: Error: Binary operator cannot be used\nError: Variable x is undefined.\n"},
    {"SelfInclude", [] { return std::string("print 1\n%include \"@SELF@\"\n"); }, 1, "",
     "Line -1: Include nesting too deep: "},
    {"SumOfTheMostArguments", [] { return "print sum(" + list(100000) + ")\n"; }, 0,
     "100000\nThe program has ended", ""},
    {"SumOfTooManyArguments", [] { return "print sum(" + list(100001) + ")\n"; }, 1, "0",
     "Error: Function sum must take 1 to 100000 parameters.\n"},
    {"HugeAndNaNArguments",
     [] {
         // The expected "1 2 0" means that index 1e301 reads what 1e300 stored, that index 0/0
         // stored into a[0], and that the undefined function prints 0.
         return std::string("a[1e300] = 1\na[0/0] = 2\n"
                            "print a[1e301] \" \" a[0] \" \" factorial(1e300)");
     },
     1, "1 2 0", "Line 3: Error: Function factorial is undefined.\n"},
    {"ProcedureCallingItselfAMillionTimes",
     [] { return std::string("call \"p\"\nprocedure \"p\"\nprint 1\ncall \"p\"\n"); }, 1, "",
     "Line 4: FATAL: Call-stack overflow", false, 64 * 1024},
    {"TenMegabyteLine", [] { return "x = " + repeated("1+", 5000000) + "1\nprint x\n"; }, 0,
     "5e+06\nThe program has ended", "", true},
    {"MillionLines", [] { return "x = 0\n" + repeated("x = x + 1\n", 1000000) + "print x\n"; },
     0, "1e+06\nThe program has ended", "", true},
    {"BracketsAMillionDeep",
     [] { return "print " + repeated("(", 1000000) + "1" + repeated(")", 1000000) + "\n"; }, 0,
     "1\nThe program has ended", "", true},
};

class BadInputTest : public ConsoleTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(BadInputTest, RunsOrReportsClearly) {
    const BadInput &c = GetParam();
#ifdef ZORVIC_SANITIZED
    if (c.large)
        GTEST_SKIP() << "too large for the sanitizer build";
#endif
    std::string program = c.program();
    const std::string self = (dir_ / "bad.zv").string();
    // 6 is the length of "@SELF@", and only the first occurrence is replaced. The path must name
    // the same bad.zv that is written below, or the program would not include itself.
    if (auto at = program.find("@SELF@"); at != std::string::npos)
        program.replace(at, 6, self);
    auto r = runConsole({"--no-wait", write("bad.zv", program)}, "");
    EXPECT_FALSE(r.signalled);
    EXPECT_EQ(r.code, c.code);
    // Compares a prefix only; output shorter than outStart fails as well, since substr then
    // returns just what there is.
    EXPECT_EQ(r.out.substr(0, c.outStart.size()), c.outStart);
    // For a case that must succeed, an empty errorPart demands an empty standard error. For a
    // failing case it would match any text, so such entries should name their message.
    if (c.errorPart.empty() && c.code == 0) {
        EXPECT_EQ(r.err, "");
    } else {
        EXPECT_NE(r.err.find(c.errorPart), std::string::npos) << r.err.substr(0, 500);
    }
#ifndef ZORVIC_SANITIZED
    if (c.maxKiB) {
        EXPECT_LT(r.peakKiB, c.maxKiB);
    }
#endif
}

INSTANTIATE_TEST_SUITE_P(Console, BadInputTest, ::testing::ValuesIn(kBadInputs),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
