// Facade behaviour, limits and the engine's own decisions, as programs with their
// exact output and error text.
#include "run_program.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

using namespace Vesk;
using ZorvicTest::runProgram;

struct Case {
    const char *name;
    std::string program;
    std::string output;
    std::string errors;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class EngineCase : public ::testing::TestWithParam<Case> {};

TEST_P(EngineCase, PrintsAndReportsExactly) {
    const Case &c = GetParam();
    auto result = runProgram(c.program);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.errors, c.errors);
    EXPECT_EQ(result.hasErrors, !c.errors.empty());
}

const Case kCases[] = {
    {"EmptyProgram", "", "", ""},
    {"ReportWithoutLineFeedRunsOn", "operator 7 \"<>\" 1\nprint 1",
     "", "Line 1: Invalid predecenceLine 1: Errors not allowed, for now."},
    {"SeveralMessagesShareOnePrefix", "-", "",
     "Line 1: Error: Unary operator cannot be used\nError: No valid result could be "
     "extracted.\n"},
    // Value text, including NaN and infinities
    {"NaNInBothParts", "print 1/(0*i)", "nan+nani", ""},
    {"NaNRealPartOnly", "print asin(2)", "nan", ""},
    {"NaNImaginaryPartOnly", "y = 1e300i*1e10\nprint y-y \" \" 1+(y-y)", "nani 1+nani", ""},
    {"Infinities", "print log(0) \" \" 1e200*1e200 \" \" 0-1e200*1e200", "-inf inf -inf", ""},
    {"InfiniteImaginaryPart", "print 1+1e300i*1e10 \" \" 1-1e300i*1e10", "1+infi 1-infi", ""},
    {"ExponentForm", "print 1e20 \" \" 0.0001234 \" \" 1/3", "1e+20 0.0001234 0.333333", ""},
    // 2e is 2 times the constant e; an exponent needs digits
    {"NumberBeforeE", "print 2e \" \" 2e1 \" \" 2E-1", "5.43656 20 0.2", ""},
    // The factorial table holds correctly rounded factorials
    {"BinomialCoefficientExact", "print over(20, 10) \" \" over(50, 25)",
     "184756 1.26411e+14", ""},
    {"BinomialPdfAboveFourteen", "print binompdf(20, 10, 0.5)", "0.176197", ""},
    {"FactorialTableEnds", "print factorial(99)\nprint factorial(100)", "9.33262e+1550",
     "Line 2: Error: Function factorial is undefined.\n"},
    {"FactorialOfNaN", "print factorial(0/0)", "0",
     "Line 1: Error: Function factorial is undefined.\n"},
    {"FactorialOfHuge", "print factorial(1e300)", "0",
     "Line 1: Error: Function factorial is undefined.\n"},
    // Indices outside the integer range still name one element
    {"HugeAndNaNIndices", "a[1e300] = 1\na[0/0] = 2\nprint a[1e301] \" \" a[0]", "1 2", ""},
    {"NegativeIndexBelowOne", "a[-0.5] = 3\nprint a[0]", "3", ""},
    // Nesting: reported once, and the evaluation unwinds at once
    {"SelfRecursiveFunction", "function \"f\" 1\nfunction \"f\" f(x) + f(x)\nprint f(1)", "0",
     "Line 3: Error: Expression nesting too deep\n"},
    // The rightmost bracket is reduced first, so deep brackets need no deep recursion
    {"DeepBrackets", "print " + std::string(5000, '(') + "1" + std::string(5000, ')'), "1", ""},
    {"DeepIndexGroups", "a[0] = 4\nprint a[a[a[a[a[a[0]-4]-4]-4]-4]-4]", "4", ""},
    {"NestingRecoversOnTheNextEvaluation",
     "function \"f\" 1\nfunction \"f\" f(x)\nprint f(1) \" \" 2", "0 2",
     "Line 3: Error: Expression nesting too deep\n"},
    {"RecursiveOperator", "operator 9 \"<>\" 1\nfunction \"<>\" o1 <> o2\nprint 1 <> 2", "0",
     "Line 3: Error: Expression nesting too deep\n"},
    // Elements are variables by name: a1[2+3i] and a[12+3i] are both +a12i3
    {"ElementsOfDifferentBasesShareANameAndAVariable",
     "a1[2+3i] = 5\nprint a[12+3i] \" \"\nk = 12\nprint a[k+3i] \" \"\na[12+3i] += 1\n"
     "print a1[2+3i] \" \" b[1]",
     "5 5 6 0", "Line 6: Error: Variable +b1i0 is undefined.\n"},
    // Many elements: the tables behind the names grow without losing any
    {"ManyElements",
     "k = 0\nrepeat\nk += 1\na[k] = k\nuntil k == 5000\nt = 0\nrepeat\nt += a[k]\nk -= 1\n"
     "until k == 0\nprint t",
     "1.25025e+07", ""},
    // Long lines are loaded whole, and nothing after them is dropped
    {"LongLine", "x = " + std::string(20000, ' ') + "7\nprint x", "7", ""},
    {"LongStringLine", "print \"" + std::string(30000, 'a') + "\"\nprint 1",
     std::string(30000, 'a') + "1", ""},
    // Carriage returns before line feeds are dropped as text-mode reading does
    {"CrLfLines", "print \"a\r\nprint \"b\"\r\n", "ab", ""},
    // A false `if` in a loop skips the same line or block every time round
    {"FalseIfInALoop",
     "k = 0\nrepeat\nk += 1\nif k > 2\nbegin\nprint \"big \" k \"\\n\"\nif k == 4\nbegin\n"
     "print \"four\\n\"\nend\nend\nif k < 2\nprint \"one\\n\"\nuntil k == 5\nprint \"done\"",
     "one\nbig 3\nbig 4\nfour\nbig 5\ndone", ""},
    // A line of only a string calls the procedure of that name
    {"StringLineCallsInALoop",
     "k = 0\nrepeat\n\"p\"\nuntil k == 3\nprint k\nexit\nprocedure \"p\"\nk += 1\nreturn", "3",
     ""},
    {"StringLineWithoutTarget", "\"nope\"\nprint 1", "",
     "Line 1: Label or function not found.\nLine 1: Errors not allowed, for now."},
    // Keywords lex as function names; unknown names are expressions
    {"UnregisteredNameIsExpression", "foo", "", "Line 1: Error: Variable foo is undefined.\n"},
    {"VeskWithoutConsoleIsVariable", "vesk", "", "Line 1: Error: Variable vesk is undefined.\n"},
};

INSTANTIATE_TEST_SUITE_P(Engine, EngineCase, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Facade, FreshEngineState) {
    ZorvicCompiler engine;
    EXPECT_FALSE(engine.hasErrors());
    EXPECT_EQ(engine.outputText(), "");
    EXPECT_EQ(engine.errorText(), "");
    const std::vector<std::string> expected = {
        "if",        "print",    "begin",    "end",    "goto", "label", "repeat", "until",
        "procedure", "operator", "function", "return", "exit", "call",  "input"};
    EXPECT_EQ(engine.keywordList(), expected);
    EXPECT_EQ(engine.engineParser().precedenceOf("%"), 1);
    EXPECT_EQ(engine.engineParser().precedenceOf("//"), 1);
    EXPECT_EQ(engine.engineParser().precedenceOf("%%"), 9);
}

TEST(Facade, RunReturnsLastValueOnlyAtExitOrTopLevelReturn) {
    EXPECT_EQ(runProgram("3+4\nexit\n5").value, Complex(7, 0));
    EXPECT_EQ(runProgram("2i\nreturn").value, Complex(0, 2));
    EXPECT_EQ(runProgram("3+4").value, Complex(0, 0));
    EXPECT_EQ(runProgram("").value, Complex(0, 0));
}

TEST(Facade, StateDoesNotLeakBetweenRuns) {
    const std::string program = "print y\ny = 5\nfunction \"g\" 1\noperator 9 \"<>\" 1";
    auto first = runProgram(program);
    auto second = runProgram(program);
    EXPECT_EQ(first.errors, "Line 1: Error: Variable y is undefined.\n"
                            "Line 1: Errors not allowed, for now.");
    EXPECT_EQ(second.errors, first.errors);
    auto defined = runProgram("y = 5\nfunction \"g\" 1\noperator 9 \"<>\" 1");
    EXPECT_EQ(defined.errors, "");
    auto fresh = runProgram("print g\nprint 1 <> 2\n");
    EXPECT_EQ(fresh.errors, "Line 1: Error: Variable g is undefined.\n"
                            "Line 1: Errors not allowed, for now.");
}

// Lines loaded by load and run by execute: a definition reloads the text that load
// read, so the run goes on after it with every line lexed anew.
TEST(Facade, ExecutedLinesReloadTheLoadedText) {
    ZorvicCompiler engine;
    std::istringstream source("f = 0\nprint f(2) \" \"\nfunction \"f\" x+1\nprint f(2)");
    engine.execute(engine.load(source));
    EXPECT_EQ(engine.outputText(), "0 3");
    EXPECT_EQ(engine.errorText(), "");
}

// Lines given as tokens run again as they do from text: a loop's lines get their
// records from those tokens, the long line's plan too.
TEST(Facade, ExecutedLinesRunInLoops) {
    const std::string sum = "s = 0" + std::string(5000, ' ') + "+ n";
    const std::string program = "n = 0\nrepeat\nn += 1\n" + sum +
                                "\nprint n \" \"\nuntil n == 5\nprint \"end \" n \" \" s";
    ZorvicCompiler engine;
    std::istringstream source(program);
    engine.execute(engine.load(source));
    EXPECT_EQ(engine.outputText(), "1 2 3 4 5 end 5 5");
    EXPECT_EQ(engine.errorText(), "");
}

// A list given as a token has no plan: a line that holds one is reduced from its
// tokens every time it runs, also once it has a record.
TEST(Facade, AGivenListIsReducedInLoops) {
    ZorvicCompiler engine;
    ZorvicFile lines = engine.loadText("s = 0\nn = 0\nrepeat\nn += 1\ns += sum 0\nuntil n == 3\nprint s");
    Token list;
    list.kind = List;
    list.elements = {Token::number(1), Token::number(2), Token::number(3)};
    ASSERT_EQ(lines.at(4).size(), 4u);
    lines[4].back() = list;
    engine.execute(lines);
    EXPECT_EQ(engine.outputText(), "18");
    EXPECT_EQ(engine.errorText(), "");
}

// A stream that could not be opened is reported as unreadable, not read.
TEST(Facade, AnUnopenedProgramFileIsAnError) {
    ProgramFile file((std::filesystem::temp_directory_path() / "zorvic-no-such-dir" / "x.zv").string());
    ASSERT_FALSE(file.isOpen());
    ZorvicCompiler engine;
    engine.run(file);
    EXPECT_EQ(engine.errorText(), "Line -1: Unable to read the program: Input/output error\n");
    EXPECT_EQ(engine.outputText(), "");
}

// Lines are kept as offsets, two bytes a line while a block of 1024 lines stays
// within 64 KiB of text: lines around a long one, and lines that run often, keep
// their text. The second block starts with x = 1.
TEST(Facade, LinesAroundALongLineKeepTheirText) {
    const std::string longComment = "// " + std::string(70000, 'a');
    auto r = runProgram(std::string(1024, '\n') + "x = 1\n" + longComment + "\ny = 2\n" +
                        longComment + "\nprint x + y \" \"\nk = 0\nlabel \"t\"\nk += 1\n" +
                        "if k < 3\ngoto \"t\"\nprint k");
    EXPECT_EQ(r.output, "3 3");
    EXPECT_EQ(r.errors, "");
}

TEST(Input, ReadsTheWholeTypedLineAndLaterLines) {
    const std::string longLine = "1" + std::string(3000, ' ') + "+ 2";
    auto result = runProgram("x = input\ny = input\nprint x \" \" y", Revision::Current,
                             longLine + "\n40\n");
    EXPECT_EQ(result.output, "3 40");
    EXPECT_EQ(result.errors, "");
}

TEST(Input, FlushesOutputBeforeReading) {
    std::string console;
    auto result = runProgram("print \"a\"\nx = input\nprint x", Revision::Current, "5\n",
                             &console);
    EXPECT_EQ(console, "a");
    EXPECT_EQ(result.output, "5");
}

TEST(Input, TypedKeywordIsNotScannedAgain) {
    auto result = runProgram("input", Revision::Current, "input\n");
    EXPECT_EQ(result.errors, "Line 1: 'input' is not yet implemented\n");
}

TEST(Stop, RequestEndsAnEndlessLoop) {
    ZorvicCompiler engine;
    engine.requestStop();
    std::istringstream program("label \"a\"\ngoto \"a\"");
    engine.run(program);
    EXPECT_TRUE(engine.hasErrors());
    EXPECT_EQ(engine.errorText(), "Line 1: Error: The run was stopped\n");
}

class IncludeTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("zorvic-include-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }
    void write(const std::string &name, const std::string &text) {
        std::ofstream(dir_ / name) << text;
    }
    std::filesystem::path dir_, previous_;
};

TEST_F(IncludeTest, SelfIncludeStopsAtTheNestingLimit) {
    write("self.zv", "print \"s\"\n%include \"self.zv\"\n");
    auto result = runProgram("%include \"self.zv\"\nprint \"end\"");
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors,
              "Line -1: Include nesting too deep: self.zv\nLine -1: Errors not allowed, for now.");
}

// Found by fuzzing: files that include each other twice doubled the work at every
// level of nesting, so loading never ended. The number of includes per load is bounded.
TEST_F(IncludeTest, FanOutOfIncludesIsBounded) {
    write("twice.inc", "x = 1\n%include \"twice.inc\"\n%include \"twice.inc\"\n");
    auto result = runProgram("%include \"twice.inc\"\nprint \"done\"");
    EXPECT_EQ(result.output, "");
    EXPECT_NE(result.errors.find("Line -1: Include nesting too deep: twice.inc\n"),
              std::string::npos);
    EXPECT_NE(result.errors.find("Line -1: Too many included files: twice.inc\n"),
              std::string::npos);
    const std::string last = "Line -1: Errors not allowed, for now.";
    EXPECT_EQ(result.errors.substr(result.errors.size() - last.size()), last);
}

TEST_F(IncludeTest, IncludedLinesAreNumberedInPlace) {
    write("lib", "a = 1\nb = 2\n");
    auto result = runProgram("print \"x\"\n% include \"lib\"\nprint a+b\nprint zzz");
    EXPECT_EQ(result.output, "x30");
    EXPECT_EQ(result.errors, "Line 5: Error: Variable zzz is undefined.\n");
}

TEST_F(IncludeTest, ReloadReadsIncludesAgain) {
    write("lib", "function \"f\" x+1\n");
    auto result = runProgram("%include \"lib\"\nprint f(1)");
    EXPECT_EQ(result.output, "2");
    EXPECT_EQ(result.errors, "");
}

TEST_F(IncludeTest, ByteOrderMarksAtTheStartOfFilesAreSkipped) {
    write("lib", "\xEF\xBB\xBF" "a = 1\n");
    auto result = runProgram("\xEF\xBB\xBF" "%include \"lib\"\nprint a \"\xEF\xBB\xBF\"");
    EXPECT_EQ(result.output, "1\xEF\xBB\xBF"); // only at the start of a file
    EXPECT_EQ(result.errors, "");
}

// The bound on program text counts the main program and its includes together, line
// feeds included; a program of exactly the bound loads.
TEST_F(IncludeTest, ProgramTextBoundCountsIncludesToo) {
    write("lib", "print 2\n"); // 8 bytes
    const std::string program = "print 1\n%include \"lib\"\nprint 3\n"; // 31 bytes
    auto run = [&](std::uint64_t bound) {
        ZorvicCompiler engine;
        engine.setLimits({0, 0, bound});
        engine.setProgramName("main.zv");
        std::istringstream source(program);
        engine.run(source);
        return std::make_pair(engine.outputText(), engine.errorText());
    };
    EXPECT_EQ(run(39), std::make_pair(std::string("123"), std::string()));
    EXPECT_EQ(run(38).second, "Line -1: Program too large: main.zv takes the program text past "
                              "38 bytes\nLine -1: Errors not allowed, for now.");
    EXPECT_EQ(run(30).second, "Line -1: Program too large: lib takes the program text past "
                              "30 bytes\nLine -1: Errors not allowed, for now.");
    EXPECT_EQ(run(0).first, "123"); // no bound set: the engine's own
}

TEST_F(IncludeTest, DirectoryCannotBeIncluded) {
    std::filesystem::create_directory(dir_ / "sub");
    auto result = runProgram("%include \"sub\"");
    EXPECT_EQ(result.errors, "Line -1: Unable to open include file sub\n");
}

} // namespace

namespace {

ZorvicTest::RunResult runLimited(const std::string &program, Vesk::ZorvicCompiler::Limits limits) {
    Vesk::ZorvicCompiler engine;
    engine.setLimits(limits);
    std::istringstream source(program);
    engine.run(source);
    return {engine.outputText(), engine.errorText(), engine.hasErrors(), {}};
}

TEST(Budget, EndlessLoopEndsAfterTheLineBudget) {
    auto r = runLimited("label \"a\"\ngoto \"a\"", {1000, 0});
    EXPECT_EQ(r.errors, "Line 2: Error: Work budget used up: more than 1000 lines executed\n");
}

TEST(Budget, CallsAndBuiltInStepsCount) {
    auto calls = runLimited("function \"f\" 1\nfunction \"f\" f(x)+1\nprint f(1) \"|\" 2\nprint 3",
                            {0, 100});
    EXPECT_EQ(calls.output, "0|0");
    EXPECT_EQ(calls.errors, "Line 3: Error: Work budget used up: more than 100 calls and built-in "
                            "steps\nLine 3: Errors not allowed, for now.");
    auto solve = runLimited("function \"g\" x*x + 1\nr = solve(\"g\", 3, 1e18)\nprint 1", {0, 500});
    EXPECT_EQ(solve.errors, "Line 2: Error: Work budget used up: more than 500 calls and built-in "
                            "steps\nLine 2: Errors not allowed, for now.");
}

// A call whose body runs in its caller's instructions spends the budget as any call,
// and the reduction's calls do: the 8th call (q(4), the right operand goes first)
// abandons the fourth line. The call that finds the budget used up has read its
// argument first, and reported it undefined.
TEST(Budget, CallsOfACopiedBodyCount) {
    using Evaluation = Vesk::ZorvicCompiler::Evaluation;
    struct Case {
        const char *program;
        Vesk::ZorvicCompiler::Limits limits;
        const char *output;
        const char *errors;
    } cases[] = {
        {"function \"q\" \"t\" t*t + 1\nk = 0\nrepeat\nk += 1\nprint q(k) + q(0) \" \"\n"
         "until k == 10",
         {0, 7}, "3 6 11 0 ",
         "Line 5: Error: Work budget used up: more than 7 calls and built-in steps\n"
         "Line 5: Errors not allowed, for now."},
        {"function \"q\" \"t\" t*t + 1\na[1] = 1\na[2] = 2\nk = 0\nrepeat\nk += 1\n"
         "print q(a[k]) \" \"\nuntil k == 3",
         {0, 2}, "2 5 0 ",
         "Line 7: Error: Variable +a3i0 is undefined.\nError: Work budget used up: more "
         "than 2 calls and built-in steps\nLine 7: Errors not allowed, for now."},
    };
    for (const Case &c : cases) {
        for (Evaluation how : {Evaluation::Usual, Evaluation::Planned, Evaluation::Plain}) {
            Vesk::ZorvicCompiler engine;
            engine.setEvaluation(how);
            engine.setLimits(c.limits);
            std::istringstream source(c.program);
            engine.run(source);
            EXPECT_EQ(engine.outputText(), c.output) << c.program;
            EXPECT_EQ(engine.errorText(), c.errors) << c.program;
        }
    }
}

TEST(Budget, NoBudgetByDefault) {
    auto r = ZorvicTest::runProgram("k = 0\nrepeat\nk += 1\nuntil k == 20000\nprint k");
    EXPECT_EQ(r.output, "20000");
}

} // namespace

namespace {

// The complex prelude, data/complex.zv, as a program includes it.
const std::string kPrelude = "%include \"" ZORVIC_SOURCE_DIR "/data/complex.zv\"\n";

struct PreludeCase {
    const char *expression;
    const char *printed;
};

TEST(Prelude, GivesTheUsualComplexFunctions) {
    const PreludeCase cases[] = {
        {"re(3-4i)", "3"},
        {"im(3-4i)", "-4"},
        {"abs(3-4i)", "5"},
        {"abs(3e300+4e300i)", "5e+300"},
        {"abs(3e-300+4e-300i)", "5e-300"},
        {"abs(1e308+1e308i)", "1.41421e+308"},
        {"arg(3-4i)", "-0.927295"},
        {"arg(0-1)", "3.14159"},
        {"arg(conj(0-1))", "3.14159"}, // no negative zero part: not -pi
        {"arg(i)", "1.5708"},
        {"arg(0)", "0"},
        {"conj(1+2i)", "1-2i"},
        {"exp(0)", "1"},
        {"exp(1)", "2.71828"},
        {"exp(i*p)", "-1+1.22465e-16i"},
        {"exp(1000)", "inf"},
        {"sqrt(0-4)", "2i"},
        {"sqrt(i)", "0.707107+0.707107i"},
        {"sqrt(2)", "1.41421"},
    };
    for (const PreludeCase &c : cases) {
        auto r = runProgram(kPrelude + "print " + c.expression);
        EXPECT_EQ(r.output, c.printed) << c.expression;
        EXPECT_EQ(r.errors, "") << c.expression;
    }
}

TEST(Prelude, OnlyAProgramThatIncludesItGetsTheNames) {
    // Without the prelude the names are a program's own, as they always were.
    auto own = runProgram("abs = 3\nconj = 4\nprint abs + conj");
    EXPECT_EQ(own.output, "7");
    EXPECT_EQ(own.errors, "");
    // A line before the include already sees the functions, as after a definition.
    auto early = runProgram("x = abs(0-2)\n" + kPrelude + "print x \" \" re(2+i)");
    EXPECT_EQ(early.output, "2 2");
    EXPECT_EQ(early.errors, "");
    // Also when every line is lexed as it is loaded.
    ZorvicCompiler engine;
    std::istringstream source("x = abs(0-2)\n" + kPrelude);
    ZorvicFile lines = engine.load(source);
    ASSERT_GE(lines.size(), 1u);
    ASSERT_EQ(lines[0].size(), 8u);
    EXPECT_EQ(lines[0][2].kind, FunctionName);
}

TEST(Prelude, BuiltinDirectiveErrors) {
    struct Case {
        std::string program;
        Revision revision;
        std::string errors;
    };
    const Case cases[] = {
        {"%builtin \"nope\"", Revision::Current, "Line -1: Unknown built-in nope\n"},
        {"%builtin re", Revision::Current, "Line -1: Invalid 'builtin' preprocessor statement\n"},
        {"%builtin \"re\" \"im\"", Revision::Current,
         "Line -1: Invalid 'builtin' preprocessor statement\n"},
        {"%builtin \"re\"", Revision::Earlier, "Line -1: Invalid preprocessor directive\n"},
        // The load that follows a new name reports the errors once, not once a pass.
        {"%define\n%builtin \"re\"", Revision::Current,
         "Line -1: Invalid preprocessor directive\n"},
    };
    for (const Case &c : cases) {
        auto r = runProgram(c.program, c.revision);
        EXPECT_EQ(r.errors, c.errors) << c.program;
    }
}

} // namespace

namespace {

// evaluateAt tabulates an expression of z in the state a run left, as the playground's
// plot does; a point whose evaluation reports an error gives NaN and leaves no report.
TEST(Facade, EvaluateAtTabulatesAnExpressionOfZ) {
    ZorvicCompiler engine;
    std::istringstream source("function \"f\" x*x + 1\nk = 3");
    engine.run(source);
    auto values = engine.evaluateAt("f(z) + k", {{0, 0}, {0, 1}, {2, 0}});
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0], Complex(4, 0));
    EXPECT_EQ(values[1], Complex(3, 0));
    EXPECT_EQ(values[2], Complex(8, 0));
    for (const char *failing : {"z + undefinedvar", "", "f("}) {
        auto bad = engine.evaluateAt(failing, {{1, 0}});
        ASSERT_EQ(bad.size(), 1u) << failing;
        EXPECT_TRUE(std::isnan(bad[0].real()) && std::isnan(bad[0].imag())) << failing;
    }
    EXPECT_EQ(engine.errorText(), "");
    EXPECT_FALSE(engine.hasErrors());
    // The same value as the program computes it.
    std::istringstream direct("z = 2+i\nprint sin(z)/z");
    ZorvicCompiler reference;
    reference.run(direct);
    EXPECT_EQ(Parser::valueText(engine.evaluateAt("sin(z)/z", {{2, 1}})[0]),
              reference.outputText());
}

} // namespace
