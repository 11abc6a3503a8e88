// The nesting limit in every shortcut of the planned evaluation: a plan that may skip
// its checks must still stop at the very evaluation where the plain reduction stops,
// after the same side effects.
#include "run_program.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Vesk::Revision;
using ZorvicTest::joinLines;
using ZorvicTest::runProgram;

const std::string kTooDeep = "Error: Expression nesting too deep\n";

// g's body holds a bracket group, one level below the body itself; f calls g before it
// recurses, as the application pass goes right to left. f's bodies run from level 2
// (the print line is level 1) and g's group is the first evaluation past the limit
// when f's body is at level 999: g ran at levels 3 to 999, 997 times.
TEST(NestingLimit, RecursionThroughACallWithABracketGroup) {
    const std::string program = joinLines({
        "c = 0",
        R"(function "g" "y" (c += 1) * 2)",
        R"(function "f" "x" 1)",
        R"(function "f" "x" f(x) + g(x))",
        R"(print f(1) " " c)",
    });
    for (Revision revision : {Revision::Current, Revision::Earlier}) {
        auto result = runProgram(program, revision);
        EXPECT_EQ(result.output, "0 997");
        EXPECT_EQ(result.errors, "Line 5: " + kTooDeep);
    }
}

// A callee h whose body takes one of the planned evaluation's shortcuts is called at
// every level of an endless recursion, with its own level as argument: f's body at
// level d evaluates the group (n += 1) at d + 1 first, then applies h, whose body is at
// d + 1 too. Each side effect records that level in c. A body that reaches r levels,
// counting its own, completes last at level 1001 - r (the limit is 1000); the
// evaluation past the limit then abandons the whole line, so f(1) prints 0.
struct Shortcut {
    const char *name;
    std::vector<std::string> definitions; // the callee h and what it needs
    int lastLevel;                        // of the last body of h that assigned c
};

void PrintTo(const Shortcut &s, std::ostream *os) {
    *os << s.name;
}

class NestingLimitShortcut : public ::testing::TestWithParam<Shortcut> {};

TEST_P(NestingLimitShortcut, LastSideEffectIsAtTheDeepestAllowedLevel) {
    const Shortcut &s = GetParam();
    std::vector<std::string> lines = {"c = 0", "n = 2"};
    lines.insert(lines.end(), s.definitions.begin(), s.definitions.end());
    lines.push_back(R"(function "f" "t" 1)");
    lines.push_back(R"(function "f" "t" f(t) + h(n += 1))");
    lines.push_back(R"(print f(1) " " c)");
    auto result = runProgram(joinLines(lines));
    EXPECT_EQ(result.output, "0 " + std::to_string(s.lastLevel));
    EXPECT_EQ(result.errors, "Line " + std::to_string(lines.size()) + ": " + kTooDeep);
}

const Shortcut kShortcuts[] = {
    // One instruction and no nested evaluation: runs without any check.
    {"OneStepPlan", {R"(function "h" "x" c = x)"}, 1000},
    // A built-in applied to one argument is a step run as recorded, so the plan runs
    // with every check, and reaches no deeper than its own level.
    {"PlanWithChecksAndNoNesting", {R"(function "h" "x" c = sum x)"}, 1000},
    // A bracket group of computing instructions is entered and left at once.
    {"StraightPlan", {R"(function "h" "x" (c = x) * 2)"}, 999},
    {"StraightPlanWithTwoGroups", {R"(function "h" "x" (c = x) - (x + 1))"}, 999},
    // The element's index group is the level below the body.
    {"ElementSlotStore", {R"(function "h" "x" a[c = x] = x)"}, 999},
    {"ElementSlotRead", {"a[1] = 0", R"(function "h" "x" c = x + a[1])"}, 999},
    {"ElementSlotUpdate", {"a[1] = 0", R"(function "h" "x" a[1] += c = x)"}, 999},
    // Calls: an expression function's body is one level below its caller's.
    {"CallOfAOneStepBody", {R"(function "g" "y" c = y)", R"(function "h" "x" g x)"}, 999},
    {"CallOfAStraightBody", {R"(function "g" "y" (c = y) * 3)", R"(function "h" "x" g x)"}, 998},
    {"CallWithABracketedArgument", {R"(function "g" "y" y)", R"(function "h" "x" g(c = x))"}, 999},
    {"CallWithAnArgumentList", {R"(function "h" "x" sum(c = x, 2))"}, 999},
    // g runs inside the list's bracket group, two levels below h.
    {"ListCallInsideAStraightCallee",
     {R"(function "g" "y" (c = y) + 1)", R"(function "h" "x" sum(g x, 2))"},
     997},
    // A body of computing steps that assign nothing runs in its caller's run; the
    // caller assigns what it gives.
    {"CopiedOneStepBody", {R"(function "g" "y" y*1 + 0)", R"(function "h" "x" c = g(x))"}, 999},
    {"CopiedStraightBody", {R"(function "g" "y" (y + 0) * 1)", R"(function "h" "x" c = g(x))"}, 998},
    // Applied without brackets: a bracket group with a call in it runs with checks.
    {"CopiedBodiesOfACallWithinACall",
     {R"(function "g" "y" (y + 0) * 1)", R"(function "h" "x" c = g g x)"},
     998},
    {"CopiedBodyAfterTheSideEffect",
     {R"(function "g" "y" (y + 1) * (y - 1))", R"(function "h" "x" g(c = x) * 2)"},
     999},
    // A user operator's body is one level below the expression that applies it.
    {"UserOperatorWithAOneStepBody",
     {R"(operator 9 "<>" c = o1)", R"(function "h" "x" x <> 1)"},
     999},
    {"UserOperatorWithAStraightBody",
     {R"(operator 9 "<>" (c = o1) * o2)", R"(function "h" "x" x <> 1)"},
     998},
    // The side effect comes before a call that goes one level deeper: the last body
    // still assigns before the call fails.
    {"SideEffectBeforeADeeperCall",
     {R"(function "g" "y" (y) + 1)", R"(function "h" "x" g(1) + (c = x))"},
     999},
    // The operator statement makes every plan again, with its own depth.
    {"PlanMadeAgainAfterOperator",
     {R"(function "h" "x" (c = x) * 2)", "y = h 5", R"(operator 9 "<>" o1)"},
     999},
    {"OneStepPlanMadeAgainAfterOperator",
     {R"(function "h" "x" c = x)", "y = h 5", R"(operator 9 "<>" o1)"},
     1000},
};

INSTANTIATE_TEST_SUITE_P(Shortcuts, NestingLimitShortcut, ::testing::ValuesIn(kShortcuts),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
