// Programs run on both engine revisions: the current one (console runner) and the
// earlier one (the IDE's in-process run), each with its exact output and errors.
#include "run_program.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using ZorvicTest::runConsoleProgram;
using ZorvicTest::runProgram;
using ZorvicTest::RunResult;

struct Expected {
    std::string output;
    std::string errors;
};

struct RevisionCase {
    std::string name;
    std::vector<std::string> lines; // program lines, joined with line feeds
    Expected current;
    Expected earlier;
    std::string typed{};       // what `input` reads
    std::string console{};     // what `input` flushes before reading, both revisions
    bool consoleRunner = false; // run with the console runner's engine
};

void PrintTo(const RevisionCase &c, std::ostream *os) { *os << c.name; }

class LanguageRevisionTest : public ::testing::TestWithParam<RevisionCase> {};

TEST_P(LanguageRevisionTest, EachRevisionPrintsAndReportsExactly) {
    const RevisionCase &c = GetParam();
    const std::string program = ZorvicTest::joinLines(c.lines);
    const struct {
        const char *label;
        Vesk::Revision revision;
        const Expected &expected;
    } runs[] = {{"current", Vesk::Revision::Current, c.current},
                {"earlier", Vesk::Revision::Earlier, c.earlier}};
    for (const auto &run : runs) {
        SCOPED_TRACE(run.label);
        std::string console;
        RunResult result = c.consoleRunner
                               ? runConsoleProgram(program, run.revision, c.typed)
                               : runProgram(program, run.revision, c.typed, &console);
        EXPECT_EQ(result.output, run.expected.output);
        EXPECT_EQ(result.errors, run.expected.errors);
        EXPECT_EQ(result.hasErrors, !run.expected.errors.empty());
        if (!c.consoleRunner) {
            EXPECT_EQ(console, c.console);
        }
    }
}

const char *const kNotNumeric =
    "Line 1: Error: Unable to parse a numeric value from the expression\n";

std::vector<RevisionCase> revisionCases() {
    return {
        // The earlier lexer turns every comma into a full stop first.
        {"CommaBetweenDigits", {"print 3,5"}, {"0", kNotNumeric}, {"3.5", ""}},
        {"CommaInsideAString", {R"(print "a, b")"}, {"a, b", ""}, {"a. b", ""}},
        {"CommaFollowedByBlank",
         {"print 1, 2"},
         {"0", kNotNumeric},
         {"0", "Line 1: Error: Cannot evaluate \"(1) (2) \"\n"}},
        {"CommaInATypedLine",
         {"x = input", "print x"},
         {"", "Line 1: Error: Unable to parse a numeric value from the expression\n"
              "Line 1: Errors not allowed, for now."},
         {"2.5", ""},
         "2,5\n"},
        // No lists: an argument list becomes one decimal number.
        {"ArgumentListOfAnElementaryFunction",
         {"print sin(1,2)"},
         {"0", "Line 1: Error: Function sin cannot take multiple parameters.\n"},
         {"0.932039", ""}},
        {"ArgumentListOfSum",
         {"print sum(1, 2)"},
         {"3", ""},
         {"0", "Line 1: Error: Cannot evaluate \"(1) (2) \"\n"
               "Error: Variable sum is undefined.\n"}},
        // The conversion of the last token has three messages of its own.
        {"ResultIsAFunctionName",
         {"print sin"},
         {"0", kNotNumeric},
         {"0", "Line 1: Error: sin is a function.\n"}},
        // A false condition skips the last line, so no stop report follows.
        {"ConditionIsAString",
         {R"(if "a")", "print 1"},
         {"", kNotNumeric},
         {"", "Line 1: Error: Conversion string==>complex not possible\n"}},
        {"ResultIsAnOperator",
         {"print )"},
         {"0", kNotNumeric},
         {"0", "Line 1: Error: Non-nary operators not allowed.\n"}},
        {"FunctionBodyEndsInAFunctionName",
         {R"(function "f" sin)", "print f(1)"},
         {"0", "Line 2: Error: Unable to parse a numeric value from the expression\n"},
         {"0", "Line 2: Error: sin is a function.\n"}},
        {"IndexGroupEndsInAFunctionName",
         {"print a[sin]"},
         {"0", "Line 1: Error: Unable to parse a numeric value from the expression\n"
               "Error: Variable +a0i0 is undefined.\n"},
         {"0", "Line 1: Error: sin is a function.\nError: Variable #a0i0 is undefined.\n"}},
        // Bracket groups always become numbers in the earlier revision.
        {"BracketedVariableAsAssignmentTarget",
         {"(x) = 3", "print x"},
         {"3", ""},
         {"", "Line 1: Error: Variable x is undefined.\n"
              "Error: L-value required in \"(0) = (3)\"\n"
              "Line 1: Errors not allowed, for now."}},
        {"BracketedString",
         {R"(n = strlen("abc"))", "print n"},
         {"3", ""},
         {"", "Line 1: Error: Conversion string==>complex not possible\n"
              "Error: Variable strlen is undefined.\n"
              "Line 1: Errors not allowed, for now."}},
        // The earlier levels stop at "=", so "%" and "//" are never applied.
        {"PercentAfterAssignment",
         {"x = 1 % 1", "print x"},
         {"1", ""},
         {"", "Line 1: Error: Cannot evaluate \"(1) % (1) \"\n"
              "Line 1: Errors not allowed, for now."}},
        {"PercentInAPrint",
         {"print 1 % 0"},
         {"1", ""},
         {"0", "Line 1: Error: Cannot evaluate \"(1) % (0) \"\n"}},
        {"DoublePercentInBoth", {R"(print 1 %% 1 " " 1 %% 0)"}, {"0 1", ""}, {"0 1", ""}},
        {"CommentMarkerInsideALine",
         {"print 1 // 2"},
         {"0", "Line 1: Error: Unknown binary operator : //\n"},
         {"0", "Line 1: Error: Cannot evaluate \"(1) // (2) \"\n"}},
        {"ElementNames",
         {"a[2] = 5", R"(print a[2] " " b[-1.7+3i])"},
         {"5 0", "Line 2: Error: Variable +b-1i3 is undefined.\n"},
         {"5 0", "Line 2: Error: Variable #b-1i3 is undefined.\n"}},
        // Only the eleven elementary functions exist earlier; other names are
        // variables.
        {"PredefinedTestFunction",
         {"print test(3)"},
         {"42", ""},
         {"0", "Line 1: Error: Variable test is undefined.\n"}},
        {"FactorialLine",
         {"factorial 5"},
         {"", ""},
         {"", "Line 1: Error: Cannot evaluate \"factorial (5) \"\n"}},
        {"AssignmentToSum",
         {"sum = 4", "print sum"},
         {"", "Line 1: Error: Erroneous argument in \"sum =\"\n"
              "Error: Cannot evaluate \"(0) (4) \"\n"
              "Line 1: Errors not allowed, for now."},
         {"4", ""}},
        // The host hook exists only in the current revision.
        {"VeskInTheConsoleRunner",
         {"vesk"},
         {"\nZorvic console version, made by Vesk Drunvel\n", ""},
         {"", "Line 1: Error: Variable vesk is undefined.\n"},
         "",
         "",
         true},
        {"VeskWithArgumentsInTheConsoleRunner",
         {"vesk 1 2", "print 3"},
         {"\nZorvic console version, made by Vesk Drunvel\n3", ""},
         {"", "Line 1: Error: Cannot evaluate \"vesk (1) (2) \"\n"
              "Line 1: Errors not allowed, for now."},
         "",
         "",
         true},
        // `input` is the same code in both; with nothing typed it reads nothing.
        {"InputWithNothingTyped",
         {"print 1", "input", "print 2"},
         {"2", ""},
         {"2", ""},
         "",
         "1"},
        {"AssignedInputWithNothingTyped",
         {"print 1", "x = input", "print 2"},
         {"", "Line 2: Error: Binary operator cannot be used\n"
              "Error: Variable x is undefined.\nLine 2: Errors not allowed, for now."},
         {"", "Line 2: Error: Binary operator cannot be used\n"
              "Error: Variable x is undefined.\nLine 2: Errors not allowed, for now."},
         "",
         "1"},
        // Shared behaviour that must not drift apart.
        {"UserOperatorInBoth",
         {R"(operator 9 "<>" o1 - o2)", "print 5 <> 2"},
         {"3", ""},
         {"3", ""}},
        {"NanTextInBoth", {"print 1/(0*i)"}, {"nan+nani", ""}, {"nan+nani", ""}},
        {"NestingLimitInBoth",
         {R"(function "f" 1)", R"(function "f" f(x) + 1)", "y = f(1)"},
         {"", "Line 3: Error: Expression nesting too deep\n"},
         {"", "Line 3: Error: Expression nesting too deep\n"}},
    };
}

INSTANTIATE_TEST_SUITE_P(Differences, LanguageRevisionTest, ::testing::ValuesIn(revisionCases()),
                         [](const ::testing::TestParamInfo<RevisionCase> &info) {
                             return info.param.name;
                         });

} // namespace
