// The facade's interactive step: lines entered one at a time behave as in a file.
#include "compiler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Vesk::ZorvicCompiler;

struct Session {
    ZorvicCompiler engine;
    std::string transcript;

    // Enters each line and records "output|errors|value" where value is shown only
    // for expression lines.
    void enter(const std::vector<std::string> &lines) {
        for (const std::string &line : lines) {
            auto step = engine.enterLine(line);
            transcript += step.output;
            if (!step.errors.empty())
                transcript += "[" + step.errors + "]";
            if (step.isExpression)
                transcript += "=" + Vesk::Parser::valueText(step.value) + ";";
            if (step.ended)
                transcript += "<end>";
        }
    }
};

TEST(InteractiveStep, KeepsStateAndGoesOnAfterErrors) {
    Session s;
    s.enter({"x = 2", "print x*3 \"\\n\"", "nope", "x + 1", "function \"f\" x*x", "f(5)"});
    EXPECT_EQ(s.transcript,
              "=2;6\n[Line 3: Error: Variable nope is undefined.\n]=0;=3;=25;");
}

TEST(InteractiveStep, GotoRunsEarlierLinesAgain) {
    Session s;
    s.enter({"n = 0", "label \"top\"", "n += 1", "if n < 3", "goto \"top\"", "print n"});
    EXPECT_EQ(s.transcript, "=0;=1;3");
}

// A line that fails each time a goto brings the session back to it: its third run
// has a record and a plan of one instruction, and must stop there as the first two
// did (a bounded budget: if it did not stop, the goto would loop).
TEST(InteractiveStep, ARecordedLineThatFailsStopsItsRunEveryTime) {
    Session s;
    s.engine.setLimits({1000, 0});
    s.enter({"label \"top\"", "z += w", "goto \"top\"", "goto \"top\""});
    // The first run also assigns z (0, after reporting it undefined).
    const std::string failed = "[Line 2: Error: Variable w is undefined.\n]";
    EXPECT_EQ(s.transcript,
              "[Line 2: Error: Variable w is undefined.\nError: Variable z is undefined.\n]=0;" +
                  failed + failed);
}

// Once the work budget is used up every evaluation is abandoned, so every later step
// reports it and runs nothing, as one past the line budget does: it shows no value
// of an abandoned evaluation (n is 3, not 0), and the loop that the goto would run
// again, whose `if` is then abandoned (false) in every round, does not run until the
// line budget ends it (it did, printing dots all the while).
TEST(InteractiveStep, AfterTheWorkBudgetEveryStepReportsIt) {
    Session s;
    s.engine.setLimits({60, 3});
    s.enter({"function \"g\" \"x\" x + 1", "n = 0", "label \"top\"", "n += 1", "print \".\"",
             "if n != 3", "goto \"top\"", "g(g(g(g(1))))", "goto \"top\"", "n"});
    const std::string usedUp = ": Error: Work budget used up: more than 3 calls and built-in "
                               "steps\n]";
    EXPECT_EQ(s.transcript,
              "=0;=1;...[Line 8" + usedUp + "=0;[Line 9" + usedUp + "[Line 10" + usedUp);
}

// A label entered later takes its name from the one before (the last label wins): a
// goto that has run many times, and has a record, goes to the new one.
TEST(InteractiveStep, ARecordedGotoFollowsALabelEnteredLater) {
    Session s;
    s.enter({"n = 0", "m = 0", "label \"top\"", "label \"a\"", "n += 1", "if n < 4",
             "goto \"a\"", "print \"out \"", "label \"a\"", "m += 1", "print m \" \"",
             "n = 0", "if m < 3", "goto \"top\""});
    // "out" once: after the first round the goto lands past it, on the new label.
    EXPECT_EQ(s.transcript, "=0;=0;=1;out =1;1 =0;2 3 ");
}

// The same with rounds enough for the goto to run among the recorded lines before the
// new label and after it: it keeps where it goes on, and must forget that when its
// label line changes.
TEST(InteractiveStep, ARecordedGotoFollowsALabelEnteredLaterInLongRounds) {
    Session s;
    std::vector<std::string> lines = {"n = 0", "m = 0", "label \"top\"", "label \"a\"",
                                      "n += 1"};
    // Enough lines in the first loop (18 records) that those of the lines entered later
    // fit where the records are (room for 32 with the standard library's growth): the
    // records do not move, and the goto keeps what it found unless it forgets it.
    for (int k = 0; k < 14; ++k)
        lines.push_back("x" + std::to_string(k) + " = n");
    for (const char *line : {"if n < 20", "goto \"a\"", "print \"out \" n \" \"", "label \"a\"",
                             "m += 1", "print m \" \"", "n = 0", "if m < 5", "goto \"top\""})
        lines.push_back(line);
    s.enter(lines);
    std::string expected = "=0;=0;=1;"; // n = 0, m = 0, n += 1
    for (int k = 0; k < 14; ++k)
        expected += "=1;";
    EXPECT_EQ(s.transcript, expected + "out 20 =1;1 =0;2 3 4 5 ");
}

TEST(InteractiveStep, FalseIfSkipsTheNextEnteredLineOrBlock) {
    Session s;
    s.enter({"if 0", "print \"skipped\"", "print \"a\"", "if 0", "begin", "print \"b\"",
             "begin", "end", "print \"c\"", "end", "print \"d\""});
    EXPECT_EQ(s.transcript, "ad");
}

// The first time the `if` is false its block has not come in yet; when a goto runs
// it again, the whole block is there and must be skipped.
TEST(InteractiveStep, FalseIfBeforeItsBlockCameInSkipsItLater) {
    Session s;
    s.enter({"n = 0", "label \"top\"", "n += 1", "if n > 5", "begin", "print \"big\"", "end",
             "if n < 3", "goto \"top\"", "print n"});
    EXPECT_EQ(s.transcript, "=0;=1;3");
}

// An empty entered line is a line of the program, as in a file: a false `if` skips
// it, the line numbers of errors count it, and a definition, which reloads the lines
// entered so far, goes on after its own line.
TEST(InteractiveStep, BlankLinesAreLinesOfTheProgram) {
    struct Case {
        std::vector<std::string> lines;
        std::string transcript;
    };
    const std::vector<Case> cases = {
        {{"if 0", "", "print \"A\"", "print \"B\""}, "AB"},
        {{"", "", "y"}, "[Line 3: Error: Variable y is undefined.\n]=0;"},
        {{"", "function \"f\" 2*x", "", "f(q)"},
         "[Line 4: Error: Variable q is undefined.\n]=0;"},
        {{"", "", "print \"a\"", "function \"f\" x+1", "f(2)"}, "a=3;"},
    };
    for (const Case &c : cases) {
        Session s;
        s.enter(c.lines);
        EXPECT_EQ(s.transcript, c.transcript) << c.lines.front();
    }
}

TEST(InteractiveStep, RepeatUntilLoopsOverEnteredLines) {
    Session s;
    s.enter({"k = 0", "repeat", "k += 1", "until k == 4", "print k"});
    EXPECT_EQ(s.transcript, "=0;=1;4");
}

// Found by review: the bound on program text counted down over the whole session, so
// once it was used up every later line was dropped without a word. It holds for each
// entered line.
TEST(InteractiveStep, ProgramTextBoundHoldsForEachEnteredLine) {
    Session s;
    s.engine.setLimits({0, 0, 12});
    s.enter({"x = 1", "x += 1", "x += 1", "y = 123456789012", "x"});
    EXPECT_EQ(s.transcript, "=1;=2;=3;[Line 4: Program too large: the program takes the program "
                            "text past 12 bytes\n]=3;");
}

// After a %builtin every line reads the name as the function, as after a definition:
// the line that prints ran once before in one session, twice in the other.
TEST(InteractiveStep, BuiltinDirectiveIsSeenByEveryLineAfterIt) {
    struct Case {
        const char *start, *transcript;
    } const cases[] = {
        {"n = 1", "=1;=1;8.15485 =2;3 "},
        {"n = 0", "=1;=0;8.15485 =1;8.15485 3 "},
    };
    for (const Case &c : cases) {
        Session s;
        s.enter({"r = 1", c.start, "label \"a\"", "print re(3) \" \"", "n = n + 1", "if n < 2",
                 "goto \"a\"", "%builtin \"re\"", "if n < 3", "goto \"a\""});
        EXPECT_EQ(s.transcript, c.transcript) << c.start;
    }
}

TEST(InteractiveStep, ExitEndsTheSession) {
    Session s;
    s.enter({"exit", "print 1"});
    EXPECT_EQ(s.transcript, "<end><end>");
}

// The queries an interactive console asks between lines.

// The count of begin blocks and repeats the entered lines leave open, after each line:
// nesting counts, an end or until with nothing open changes nothing, a block that a
// false `if` skips still waits for its end, and an error leaves a repeat open.
TEST(InteractiveQueries, OpenBlocksCountsBeginsAndRepeatsWithoutTheirEnd) {
    struct Case {
        std::vector<std::string> lines;
        std::vector<int> open;
    };
    const std::vector<Case> cases = {
        {{"k = 0", "repeat", "k += 1", "begin", "end", "until k > 2", "k"},
         {0, 1, 1, 2, 1, 0, 0}},
        {{"repeat", "begin", "repeat", "until 1", "end", "until 1"}, {1, 2, 3, 2, 1, 0}},
        {{"end", "until 1", "begin", "end", "end"}, {0, 0, 1, 0, 0}},
        {{"if 0", "begin", "print 1", "end"}, {0, 1, 1, 0}},
        {{"repeat", "nope", "until 1"}, {1, 1, 0}},
        {{"  begin", "ending = 1", "end"}, {1, 1, 0}},
    };
    for (const Case &c : cases) {
        ZorvicCompiler engine;
        EXPECT_EQ(engine.openBlocks(), 0);
        std::vector<int> open;
        for (const std::string &line : c.lines) {
            engine.enterLine(line);
            open.push_back(engine.openBlocks());
        }
        EXPECT_EQ(open, c.open) << c.lines[1];
    }
}

bool has(const std::vector<std::string> &names, const std::string &name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Keywords, built-ins and predefined names from the start; then the functions and
// variables a session defines, but neither operator symbols, nor the variables
// behind elements, nor a name only mentioned.
TEST(InteractiveQueries, KnownNamesAreWhatALineCanUse) {
    ZorvicCompiler engine;
    std::vector<std::string> names = engine.knownNames();
    for (const char *name : {"if", "repeat", "print", "sin", "log10", "sum", "derive", "test",
                             "p", "e", "i"})
        EXPECT_TRUE(has(names, name)) << name;
    EXPECT_FALSE(has(names, "include")); // reached through %include only
    EXPECT_FALSE(has(names, "velocity"));
    for (const char *line : {"velocity = 3", "function \"square\" x*x",
                             "operator 10 \"@\" o1+o2", "a[2] = 1", "ghost + 1"})
        engine.enterLine(line);
    names = engine.knownNames();
    EXPECT_TRUE(has(names, "velocity"));
    EXPECT_TRUE(has(names, "square"));
    for (const char *absent : {"@", "+a2i0", "a", "ghost"})
        EXPECT_FALSE(has(names, absent)) << absent;
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

// The two-letter names the lexer cuts into products, as it cuts them: not in strings,
// not with a digit, point or quote second, not once a function has the name.
TEST(InteractiveQueries, ProductNamesAreTheLexersCuts) {
    struct Case {
        std::string line;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        {"dz = 5", {"dz"}},
        {"x1 + ab*cd - ab", {"ab", "cd", "ab"}},
        {"print \"dz\" 2xy", {"xy"}},
        {"a' + b. + sin(x) + abc", {}},
        {"1+dz(2)", {"dz"}},
    };
    ZorvicCompiler engine;
    for (const Case &c : cases)
        EXPECT_EQ(engine.productNames(c.line), c.names) << c.line;
    engine.enterLine("function \"dz\" x+1");
    EXPECT_TRUE(engine.productNames("1+dz(2)").empty());
    // The earlier revision reads a comma as a point: "2,5xy" is 2.5 times x*y.
    ZorvicCompiler earlier(Vesk::Revision::Earlier);
    EXPECT_EQ(earlier.productNames("2,5xy"), std::vector<std::string>{"xy"});
}

} // namespace
