// The facade's interactive step: lines entered one at a time behave as in a file.
#include "compiler.h"

#include <gtest/gtest.h>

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

TEST(InteractiveStep, ExitEndsTheSession) {
    Session s;
    s.enter({"exit", "print 1"});
    EXPECT_EQ(s.transcript, "<end><end>");
}

} // namespace
