// Zorvic programs with the exact output and error text they must produce on the
// current engine, one table per area of the language.
#include "run_program.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using ZorvicTest::runConsoleProgram;
using ZorvicTest::runProgram;
using ZorvicTest::RunResult;

// A file written into a fresh directory before the program runs. "@DIR@" in the
// program, the file texts and the expectations stands for that directory, so
// include directives can name files by absolute path.
struct FixtureFile {
    // Joined to the fixture directory as it stands, and programs refer to the file as "@DIR@/"
    // followed by this name. It should be a plain file name such as "lib.zv", because the
    // constructor creates the fixture directory itself and no directory below it.
    std::string name;
    // The marker is replaced in this text before it is written, so one fixture file can include
    // another. A final line feed is a choice of the row and not added on writing: "print 2\nprint
    // 3" leaves its last line open, while "print 2\nfoo\n" closes it.
    std::string text;
};

// One row of the tables below. Rows are filled by position, so the order of the members is part of
// their format: a new member belongs at the end, or existing strings would land in the wrong one.
// The last three have initialisers, which lets a row stop after the error text. A row that needs a
// later member has to spell out the empty ones before it, as the loader rows do to reach their
// files.
struct LanguageCase {
    // Becomes the last part of the test's name through caseName, so GoogleTest accepts only
    // letters, digits and underscores here and wants each name once within a table. The same name
    // in two tables would not clash, since each table is registered under its own prefix.
    std::string name;
    std::vector<std::string> lines; // program lines, joined with line feeds
    // Compared as a whole, with nothing added between the items of separate print statements. A
    // printed expression that cannot be evaluated shows as "0", so an expected "90" can be a 9
    // from one line followed by the 0 of a failed one.
    std::string output;
    // The exact text of all messages in the order they are reported. Some messages end with a line
    // feed and some do not, and the rows keep that difference. An empty string has a second
    // meaning: the run's error flag must then be false.
    std::string errors;
    // Each `input` takes one line from this text. Empty text is the end of input at once, while
    // "\n" is one empty line. The two are kept apart by InputAtEndOfInput and InputOfAnEmptyLine,
    // which expect the same first messages.
    std::string typed{};   // what `input` reads
    // Flushed text leaves the run's output, so the two expectations never overlap: print "a", an
    // input and a print of 5 give "a" here and "5" in the output. Several flushes add up. In
    // UntilWithoutRepeatResumesAfterTheFirstLine, "ab" is flushed before the first read and the
    // repeated "b" before the second, which gives "abb" here and an empty output.
    std::string console{}; // what `input` flushes before reading
    // One or more entries make the test body create a directory for the run, even if the program
    // does not mention the marker.
    std::vector<FixtureFile> files{};
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as LanguageCase. Without it a failing parameter would be shown as a dump of the
// struct's bytes, because the struct has no stream operator.
void PrintTo(const LanguageCase &c, std::ostream *os) { *os << c.name; }

// Builds the long programs and typed lines of the tables. A count of zero or less gives an empty
// string. The counts are picked for both length and value: "0" followed by 600 times "+1" is 1201
// characters long and evaluates to 600, and 1100 times "1 + " is 4400 characters, which takes a
// line past the 4,096 at which the engine plans lines differently.
std::string repeated(const std::string &piece, int count) {
    std::string text;
    for (int k = 0; k < count; ++k)
        text += piece;
    return text;
}

// Owns one directory on disk for the length of one test: the constructor creates and fills it,
// substitute translates texts to its path, and the destructor deletes it. The object must
// therefore live until the program has run, because the engine opens the include files during the
// run.
class FixtureDirectory {
public:
    // The order of the steps matters. The path must be set before any file is written, since
    // substitute reads it to fill in the file texts, and the directory must exist before a stream
    // opens a file in it. An empty list is valid and leaves an empty directory, which is what
    // MissingIncludeFile needs: a real path with no such file below it.
    explicit FixtureDirectory(const std::vector<FixtureFile> &files) {
        // Shared by all fixtures of the process and counted up for each. Together with the process
        // id it keeps directories apart: process 812 uses "zorvic-language-812-0", then
        // "zorvic-language-812-1". The counter alone would not do, because test processes that run
        // side by side each start at 0.
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("zorvic-language-" + std::to_string(::getpid()) + "-" +
                 std::to_string(counter++));
        // Throws if the directory cannot be made, so the test fails here and not later with a
        // puzzling message about a missing include file.
        std::filesystem::create_directories(path_);
        for (const FixtureFile &file : files) {
            // Binary mode keeps line feeds and carriage returns as the row gives them. The stream
            // is local to the loop body, so each file is flushed and closed before the next one is
            // opened, and all of them are complete before the program starts.
            std::ofstream out(path_ / file.name, std::ios::binary);
            // Replaces the marker inside the file as well. In IncludesNestAndRepeat, a.zv holds an
            // include of "@DIR@/b.zv", which the engine can only open once the marker has become
            // the real path.
            out << substitute(file.text);
        }
    }
    // Runs when the test body is left, also after failed expectations, so fixture directories do
    // not pile up in the temporary directory.
    ~FixtureDirectory() {
        std::error_code ignored;
        // The overload with an error code reports failure without throwing for it. A destructor is
        // noexcept by default, so an exception leaving it would end the whole test process because
        // of a mere clean-up problem.
        std::filesystem::remove_all(path_, ignored);
    }
    // Two objects with the same path would both delete the directory, and the first to go would
    // take the files away from the other. Declaring the copy operations also keeps the compiler
    // from supplying moves, so a fixture has to be built where it will live.
    FixtureDirectory(const FixtureDirectory &) = delete;
    FixtureDirectory &operator=(const FixtureDirectory &) = delete;

    // Works on its own copy of the argument, so the rows stay unchanged and can be passed
    // directly. Text without the marker comes back as it was. The same object must serve the
    // program and its expectations, because messages quote the full path of an include file.
    std::string substitute(std::string text) const {
        const std::string marker = "@DIR@";
        const std::string dir = path_.string();
        // The search goes on behind the inserted path and not at its start, so the loop ends even
        // if the path itself contained the marker. With "/tmp/d" (6 characters) and "@DIR@/a
        // @DIR@/b", the first match is at 0, the next search starts at 6 and finds the second
        // marker at 9, and the one from 15 finds none. A marker at the very end is fine too: the
        // search then starts at the string's length and finds nothing.
        for (std::size_t at = text.find(marker); at != std::string::npos;
             at = text.find(marker, at + dir.size()))
            text.replace(at, marker.size(), dir);
        return text;
    }

private:
    // Set once in the constructor and not changed afterwards; substitute and the destructor rely
    // on it naming the directory that was created.
    std::filesystem::path path_;
};

// Has no members of its own. It exists to give the parameterised test a suite name that all the
// tables can be attached to, and keeps no state from one row to the next.
class LanguageCaseTest : public ::testing::TestWithParam<LanguageCase> {};

// The single body behind all the tables. A row is turned into a program text, the directory marker
// is filled in where needed, the program runs once, and four results are compared: output,
// messages, error flag and flushed text. A new language case therefore needs a row and no code.
TEST_P(LanguageCaseTest, PrintsAndReportsExactly) {
    const LanguageCase &c = GetParam();
    std::string program = ZorvicTest::joinLines(c.lines);
    // The expectations are copied because the parameter is const and the directory's path is only
    // known now, at run time.
    std::string output = c.output;
    std::string errors = c.errors;
    // Declared outside the block below so that the directory outlives it. It has to exist while
    // the program runs, and is removed when the body ends. Rows without files or marker leave it
    // empty and create no directory.
    std::optional<FixtureDirectory> dir;
    // The second half of the condition serves rows with no files whose program still names the
    // directory, such as MissingIncludeFile. The expectations are not searched, so a marker in
    // them is replaced only if the program has one too or the row has files. Typed and flushed
    // text never go through the substitution.
    if (!c.files.empty() || program.find("@DIR@") != std::string::npos) {
        // Built in place, since the class can be neither copied nor moved.
        dir.emplace(c.files);
        program = dir->substitute(program);
        // Messages such as "Unable to open include file @DIR@/missing.zv" name the path the
        // program used, so they need the same directory as the program above.
        output = dir->substitute(output);
        errors = dir->substitute(errors);
    }
    std::string console;
    // The typed text feeds the program's `input` statements, and the string passed by address
    // receives what they flush. The revision is named explicitly, as the expected texts hold for
    // the current engine.
    RunResult result = runProgram(program, Vesk::Revision::Current, c.typed, &console);
    // The checks are EXPECT and not ASSERT, so one failing run shows all its differences. A wrong
    // message often comes with a wrong output, and seeing both saves a second run.
    EXPECT_EQ(result.output, output);
    EXPECT_EQ(result.errors, errors);
    // Ties the flag to the expected text: a row with no messages demands false and a row with some
    // demands true. An error that set the flag without writing a message would be caught here,
    // although the text comparison above would pass.
    EXPECT_EQ(result.hasErrors, !errors.empty());
    // Rows without typed input are checked as well. Their expectation is empty, so output that is
    // flushed without an `input` fails the test.
    EXPECT_EQ(console, c.console);
}

// Without a name generator GoogleTest would number the rows, and the numbers would shift with each
// inserted row. With it a test is called, for example,
// "Lexer/LanguageCaseTest.PrintsAndReportsExactly/PiIsPTimesI", which can be used in a filter and
// stays the same when the table grows.
std::string caseName(const ::testing::TestParamInfo<LanguageCase> &info) {
    return info.param.name;
}

// ---------------------------------------------------------------------------
// Lexer effects that programs can see.
std::vector<LanguageCase> lexerCases() {
    // Many rows show through arithmetic how a line was split into tokens. With x = 2 and y = 5,
    // "xy" prints 10, so it was read as a product, while x1, a., f' and abc add up to 4 + 3 + 2 +
    // 1 = 10 as whole names. In the same way "pi" is p times i, and with x = 3 the bracket rows
    // give 2(x+1) = 8 and x(2) = 6. For splits that cannot be evaluated, the message shows the
    // tokens: 1.2.3 is reported as (1.2) (0.3).
    return {
        {"MinusAfterAssignmentIsUnary", {"x=-5", "print x"}, "-5", ""},
        {"MinusAfterVariableIsBinary", {"a=2", "b=3", "print a-b"}, "-1", ""},
        {"MinusAfterClosingBracketsIsBinary",
         {"x = 4", "v[1] = 6", R"(print (x)-1 " " v[1]-1)"},
         "3 5",
         ""},
        // Right after the keyword a sign is not in operand position.
        {"SignRightAfterPrintIsBinaryMinus",
         {"print -1"},
         "1",
         "Line 1: Error: Binary operator cannot be used\n"},
        {"SignInBracketOrAfterOperandWorks", {R"(print (-1) " " 0-1)"}, "-1 -1", ""},
        {"PlusInOperandPositionBecomesHash",
         {R"(print (\+4))"},
         "0",
         "Line 1: Error: Invalid right operand when evaluating \"\\ #\"\n"
         "Error: Cannot evaluate \"(0) (4) \"\n"},
        {"LongestMatchAndUnaryNot", {"b = 0", "a=!b", R"(print a " " a==1)"}, "1 1", ""},
        {"NumberBeforeNameMultiplies", {"x = 3", "print 2x"}, "6", ""},
        {"NumberOrVariableBeforeBracketMultiplies",
         {"x = 3", R"(print 2(x+1) " " x(2))"},
         "8 6",
         ""},
        {"NumberBeforeFunctionNameMultiplies", {"print 2cos(0)"}, "2", ""},
        {"NoMultiplicationBetweenBracketGroups",
         {"print (2)(3)"},
         "0",
         "Line 1: Error: Cannot evaluate \"(2) (3) \"\n"},
        {"NoMultiplicationBeforeNumber",
         {"x = 1", "print x 2"},
         "0",
         "Line 2: Error: Cannot evaluate \"x (2) \"\n"},
        {"TwoLetterNameIsAProduct", {"x = 2", "y = 5", "print xy"}, "10", ""},
        {"PiIsPTimesI", {"print pi"}, "3.14159i", ""},
        {"TwoLetterNameCannotBeAssigned",
         {"ab = 1"},
         "",
         "Line 1: Error: Variable b is undefined.\nError: Variable a is undefined.\n"
         "Error: L-value required in \"(0) = (1)\"\n"},
        {"NamesThatStayWhole",
         {"x1 = 4", "a. = 3", "f' = 2", "abc = 1", "print x1 + a. + f' + abc"},
         "10",
         ""},
        {"TwoLetterFunctionNameStaysWhole",
         {R"(function "ab" x+1)", "print ab(1)"},
         "2",
         ""},
        // Only a space ends a name: the tab becomes part of it.
        {"TabBelongsToTheName",
         {"abc\t= 5", "print abc"},
         "0",
         "Line 2: Error: Variable abc is undefined.\n"},
        {"StringEscapes",
         {R"(print "a\nb" "|" "say \"hi\"" "|" "a\tb" "|" "a\\b")"},
         "a\nb|say \"hi\"|a\\tb|a\\\\b",
         ""},
        {"UnclosedStringRunsToTheEnd", {R"(print "abc)"}, "abc", ""},
        {"SecondPointStartsANewNumber",
         {"print 1.2.3"},
         "0",
         "Line 1: Error: Cannot evaluate \"(1.2) (0.3) \"\n"},
        {"ExponentNumbers", {R"(print 1e3 " " 1e20 " " 1e-20)"}, "1000 1e+20 1e-20", ""},
        // A literal beyond the double range is infinity and the line lexes on.
        {"HugeLiteralIsInfinityAndTheLineGoesOn",
         {R"(print 2e308 " b" "|" (-1e999) "|" 1e400 * 0 "|")",
          "if 1e400 < 0", R"(print "never")", R"(print "end")"},
         "inf b|-inf|nan+nani|end",
         ""},
        {"HugeLiteralBeforeAnUndefinedName",
         {"x = 1e999 + undefinedvar"},
         "",
         "Line 1: Error: Variable undefinedvar is undefined.\n"},
        {"HugeLiteralAsOperatorPrecedence",
         {R"(operator 1e999 "<>" 1)"},
         "",
         "Line 1: Invalid predecence"},
        // "//" is a comment only at the start of a line; elsewhere it is an
        // operator with no meaning.
        {"CommentMarkerInsideALine",
         {"print 1 // note"},
         "0",
         "Line 1: Error: Variable note is undefined.\n"
         "Error: Unknown binary operator : //\n"},
    };
}

// A print of a string literal. Built by appending: GCC 12 with link-time optimisation
// warned, wrongly, of an overflow in "print \"" + a long string.
std::string printOf(const std::string &text) {
    std::string line = "print \"";
    line.append(text).append("\"");
    return line;
}

// ---------------------------------------------------------------------------
// Loading, directives and includes.
std::vector<LanguageCase> loaderCases() {
    return {
        {"LonePercentLineIsDropped",
         {"%", "print 1", "foo"},
         "1",
         "Line 2: Error: Variable foo is undefined.\n"},
        {"DoublePercentLineIsNotADirective",
         {"print 1", "%%", "print 2"},
         "1",
         "Line 2: Error: Unary operator cannot be used\n"
         "Error: No valid result could be extracted.\n"
         "Line 2: Errors not allowed, for now."},
        {"EveryBadDirectiveIsReported",
         {"%include lib", R"(%include "a" "b")", "%include", "%define x", "print 1"},
         "",
         "Line -1: Invalid 'include' preprocessor statement\n"
         "Line -1: Invalid 'include' preprocessor statement\n"
         "Line -1: Invalid 'include' preprocessor statement\n"
         "Line -1: Invalid preprocessor directive\n"
         "Line -1: Errors not allowed, for now."},
        // Nothing is left to run, so the stop is not reported.
        {"ProgramOfOnlyABadDirective",
         {"%define x"},
         "",
         "Line -1: Invalid preprocessor directive\n"},
        {"CommentsAndBlankLinesKeepLineNumbers",
         {"// note", "", "foo"},
         "",
         "Line 3: Error: Variable foo is undefined.\n"},
        {"IncludedLinesAreNumberedInPlace",
         {"print 1", R"(% include "@DIR@/lib.zv")", "bar"},
         "123",
         "Line 4: Error: Variable bar is undefined.\n",
         "",
         "",
         {{"lib.zv", "print 2\nprint 3"}}},
        {"ErrorInAnIncludedLine",
         {"print 1", R"(%include "@DIR@/lib.zv")", "print 4"},
         "12",
         "Line 3: Error: Variable foo is undefined.\nLine 3: Errors not allowed, for now.",
         "",
         "",
         {{"lib.zv", "print 2\nfoo\n"}}},
        {"IncludesNestAndRepeat",
         {R"(%include "@DIR@/a.zv")", R"(%include "@DIR@/a.zv")", R"(print "m")"},
         "ababm",
         "",
         "",
         "",
         {{"a.zv", "print \"a\"\n%include \"@DIR@/b.zv\"\n"}, {"b.zv", "print \"b\"\n"}}},
        {"MissingIncludeFile",
         {R"(%include "@DIR@/missing.zv")", "print 1"},
         "",
         "Line -1: Unable to open include file @DIR@/missing.zv\n"
         "Line -1: Errors not allowed, for now."},
        {"FileIncludingItself",
         {R"(%include "@DIR@/self.zv")", "print 1"},
         "",
         "Line -1: Include nesting too deep: @DIR@/self.zv\n"
         "Line -1: Errors not allowed, for now.",
         "",
         "",
         {{"self.zv", "%include \"@DIR@/self.zv\"\n"}}},
        // A definition reloads the program, included lines too.
        {"ReloadKeepsIncludedLines",
         {R"(%include "@DIR@/lib.zv")", R"(function "f" x+1)", "print f(1)", "foo"},
         "L2",
         "Line 4: Error: Variable foo is undefined.\n",
         "",
         "",
         {{"lib.zv", "print \"L\""}}},
        {"LineOfTwentyThousandCharacters",
         {printOf(std::string(20000, 'a')), R"(print "|")"},
         std::string(20000, 'a').append("|"),
         ""},
    };
}

// ---------------------------------------------------------------------------
// Statements and their messages.
std::vector<LanguageCase> statementCases() {
    return {
        {"EmptyProgram", {""}, "", ""},
        {"PrintStringsAndRuns", {R"(print "a" 1+2 "b\n")"}, "a3b\n", ""},
        {"PrintAloneWritesNothing", {"print", R"(print "x")"}, "x", ""},
        {"PrintOfTwoAdjacentNumbers",
         {"print 1 2"},
         "0",
         "Line 1: Error: Cannot evaluate \"(1) (2) \"\n"},
        {"PrintFinishesItsItemsAfterAnError",
         {R"(print y " after")"},
         "0 after",
         "Line 1: Error: Variable y is undefined.\n"},
        {"FalseIfSkipsTheNextLine",
         {"x = 1", "if x == 2", R"(print "no")", R"(print "yes")"},
         "yes",
         ""},
        {"FalseIfSkipsANestedBlock",
         {"x = 1", "if x == 2", "begin", R"(print "no")", "begin", R"(print "no")", "end",
          R"(print "no")", "end", R"(print "yes")"},
         "yes",
         ""},
        {"TrueIfRunsTheBlock",
         {"if 1", "begin", R"(print "a")", "end", R"(print "b")"},
         "ab",
         ""},
        {"FalseIfSkipsOnlyABlankLine", {"if 0", "", R"(print "a")"}, "a", ""},
        {"NanConditionIsTrueNegativeZeroFalse",
         {"if 0/0", R"(print "t")", "if (-0)", R"(print "f")", R"(print ".")"},
         "t.",
         ""},
        {"SkippedBlockWithoutEndEndsTheRun", {"if 0", "begin", "print 1"}, "", ""},
        {"IfWithoutCondition", {"if"}, "", "Line 1: Keyword \"if\" needs argument(s)\n"},
        {"ConditionWithErrorCountsAsFalse",
         {"if y", "print 1", "print 2"},
         "",
         "Line 1: Error: Variable y is undefined.\nLine 1: Errors not allowed, for now."},
        {"RepeatUntilLoop",
         {"i = 0", "repeat", "i = i + 1", "until i == 3", "print i"},
         "3",
         ""},
        {"NestedRepeatsMatchInnermostFirst",
         {"i = 0", "repeat", "i = i + 1", "j = 0", "repeat", "j = j + 1",
          R"(print i ":" j " ")", "until j == 2", "until i == 2"},
         "1:1 1:2 2:1 2:2 ",
         ""},
        // A loop's lines run from their records after a round or two; the error of a
        // later round ends the run as the first round's would, in a line of one
        // instruction, a condition that jumps back, or a line with a call.
        {"AnErrorInALaterRoundEndsTheRun",
         {"a[1] = 1", "a[2] = 2", "k = 0", "acc = 0", "repeat", "k += 1", "acc += a[k]",
          "until k == 5", "print acc"},
         "",
         "Line 7: Error: Variable +a3i0 is undefined.\nLine 7: Errors not allowed, for now."},
        // The last line: the run goes on at the repeat, so the error is found before
        // the next line (it is not the end).
        {"AnErrorInALaterRoundOfTheCondition",
         {"a[1] = 1", "a[2] = 2", "k = 0", "repeat", "k += 1", "until a[k] == 9"},
         "",
         "Line 6: Error: Variable +a3i0 is undefined.\nLine 6: Errors not allowed, for now."},
        {"AnErrorInALaterRoundOfACall",
         {R"(function "f" "x" x*2)", "a[1] = 1", "a[2] = 2", "k = 0", "acc = 0", "repeat",
          "k += 1", "acc += f(a[k])", "until k == 5", "print acc"},
         "",
         "Line 8: Error: Variable +a3i0 is undefined.\nLine 8: Errors not allowed, for now."},
        {"APrintInALaterRound",
         {"a[1] = 1", "a[2] = 2", "k = 0", "repeat", "k += 1", R"(print k ":" a[k] " ")",
          "until k == 4"},
         "1:1 2:2 3:0 ",
         "Line 6: Error: Variable +a3i0 is undefined.\nLine 6: Errors not allowed, for now."},
        // Conditions that are values, not tests, in rounds that run from the records.
        {"ConditionsThatAreNotTests",
         {"k = 0", "s = 0", "repeat", "k += 1", "if k - 3", "s += k", "d = k >= 5", "until d",
          R"(print k " " s)"},
         "5 12",
         ""},
        {"ALoopOfJumpsCallsAndSkips",
         {"n = 0", "s = 0", R"(label "top")", "n += 1", R"(call "add")", "if n == 2",
          "s += 100", "if n < 5", R"(goto "top")", R"(print n " " s)", "exit",
          R"(procedure "add")", "s += n", "return"},
         "5 115",
         ""},
        // Without a repeat the search stops at the first line, and execution goes
        // on with the second.
        {"UntilWithoutRepeatResumesAfterTheFirstLine",
         {R"(print "a")", R"(print "b")", "until input"},
         "",
         "",
         "0\n1\n",
         "abb"},
        {"UntilOnTheFirstLine", {"until 0", R"(print "a")"}, "a", ""},
        {"UntilWithoutCondition",
         {"repeat", "until"},
         "",
         "Line 2: Keyword \"until\" needs argument(s)\n"},
        {"LabelAlone", {"label"}, "", "Line 1: label needs exactly one argument\n"},
        {"LabelWithTwoNonStrings",
         {"label x y"},
         "",
         "Line 1: label needs exactly one argument\n"
         "Line 1: label must have a string argument\n"},
        {"ProcedureWithANumber",
         {"procedure 5"},
         "",
         "Line 1: procedure must have a string argument\n"},
        {"BeginWithArgument", {"begin 1"}, "", "Line 1: begin cannot have arguments\n"},
        {"RepeatWithArgument", {"repeat x"}, "", "Line 1: repeat cannot have arguments\n"},
        {"GotoTakesTheLastLabel",
         {R"(goto "a")", R"(label "a")", "print 1", R"(label "a")", "print 2"},
         "2",
         ""},
        {"LabelWithExtraTokensIsStillATarget",
         {R"(goto "a")", "print 1", R"(label "a" 5)", "print 2"},
         "2",
         ""},
        {"GotoWithoutLabel",
         {"goto"},
         "",
         "Line 1: A label must be provided\nLine 1: Label or function not found.\n"},
        {"GotoWithNonStringLabel",
         {"goto 5"},
         "",
         "Line 1: Label must be a string\nLine 1: Label or function not found.\n"},
        // The failed call still searches, and finds the empty label.
        {"CallWithoutLabelFindsTheEmptyLabel",
         {"call", R"(print "x")", R"(label "")", R"(print "y")"},
         "",
         "Line 1: A label must be provided\nLine 1: Errors not allowed, for now."},
        {"GotoToAMissingLabel",
         {R"(goto "nowhere")", "print 1"},
         "",
         "Line 1: Label or function not found.\nLine 1: Errors not allowed, for now."},
        {"CallReturnExit",
         {R"(call "p")", R"(print "b")", "exit", R"(procedure "p")", R"(print "a")",
          "return"},
         "ab",
         ""},
        // Calls within calls, in a loop, so that the records run them too: each return
        // goes back after the call that is last pending.
        {"NestedCallsReturnInOrder",
         {"n = 0", "repeat", "n += 1", R"(call "a")", R"(print "| ")", "until n == 2", "exit",
          R"(procedure "a")", R"(print "a" n " ")", R"(call "b")", R"(print "a2 ")", "return",
          R"(procedure "b")", R"(print "b ")", R"(call "c")", R"(print "b2 ")", "return",
          R"(procedure "c")", R"(print "c ")", "return"},
         "a1 b c b2 a2 | a2 b c b2 a2 | ",
         ""},
        {"StringLineIsACall",
         {R"("p")", R"(print "b")", "exit", R"(procedure "p")", R"(print "a")", "return"},
         "ab",
         ""},
        {"LabelAndProcedureAreInterchangeable",
         {R"(call "l")", "exit", R"(label "l")", R"(goto "q")", R"(print "no")",
          R"(procedure "q")", R"(print "q")", "return"},
         "q",
         ""},
        {"ReturnAtTopLevelEndsTheRun", {"return", "print 1"}, "", ""},
        {"ExitEndsTheRun", {R"(print "a")", "exit", R"(print "b")"}, "a", ""},
        {"CallStackOverflowDiscardsOutput",
         {R"(print "x")", R"(procedure "p")", R"(call "p")"},
         "",
         "Line 3: FATAL: Call-stack overflow"},
        {"FunctionWithoutBody",
         {R"(function "f")"},
         "",
         "Line 1: Not enough arguments to 'function'\n"},
        {"FunctionWithParameterButNoBody",
         {R"(function "f" "y")"},
         "",
         "Line 1: Not enough arguments to 'function'\n"},
        {"FunctionNameNotAString", {"function f x"}, "", "Line 1: Function name is missing\n"},
        {"FunctionWithNamedParameter", {R"(function "f" "y" y*2)", "print f(3)"}, "6", ""},
        {"FunctionWithDefaultParameter", {R"(function "g" x+1)", "print g(4)"}, "5", ""},
        {"OnlyFirstCharacterOfParameterCounts",
         {R"(function "f" "ab" a*2)", "print f(4)"},
         "8",
         ""},
        {"EmptyOrOperatorParameterDefinesNothing",
         {R"(function "f" "" 1)", R"(function "f" "+" 1)", "print f(1)"},
         "0",
         "Line 3: Error: Variable f is undefined.\n"},
        // After the reload the name is a function on every line, also above.
        {"FunctionNameKnownAboveItsDefinition",
         {R"(goto "go")", R"(label "back")", "print f(3)", "exit", R"(label "go")",
          R"(function "f" x+1)", R"(goto "back")"},
         "4",
         ""},
        // A line that ran (and was planned) before the definition is lexed again too.
        {"LinesRunBeforeADefinitionAreLexedAgain",
         {"f = 10", "k = 0", R"(label "again")", R"(print f(3) " ")", "k += 1", "if k == 2",
          R"(function "f" x*x)", "if k < 4", R"(goto "again")"},
         "30 30 9 9 ",
         ""},
        // A reload reads the lines as they were first read, also when it carries out
        // directives again: the carriage return left in the string stays.
        {"ReloadKeepsTheLinesAsRead",
         {R"(function "f" x)", "print \"a\r\r"},
         "a\r",
         ""},
        {"ReloadWithDirectivesKeepsTheLinesAsRead",
         {R"(%builtin "re")", R"(function "f" x)", "print \"a\r\r"},
         "a\r",
         ""},
        {"OperatorDefinition", {R"(operator 9 "<>" o1+o2)", "print 1 <> 2"}, "3", ""},
        {"OperatorWithoutBody",
         {"operator 9"},
         "",
         "Line 1: Not enough arguments to 'operator'\n"},
        {"OperatorPrecedenceNotANumber",
         {R"(operator x "<>" 1)"},
         "",
         "Line 1: Predecence must be in constant form\n"},
        // The message has no line feed, so the stop report runs on.
        {"OperatorPrecedenceTruncatedBelowRange",
         {R"(operator 7.9 "<>" 1)", "print 1"},
         "",
         "Line 1: Invalid predecenceLine 1: Errors not allowed, for now."},
        {"OperatorPrecedenceAboveRange",
         {R"(operator 16 "<>" 1)"},
         "",
         "Line 1: Invalid predecence"},
        {"OperatorRangeCheckedBeforeSymbol", {"operator 20 x 1"}, "", "Line 1: Invalid predecence"},
        {"OperatorSymbolNotAString",
         {"operator 9 x 1"},
         "",
         "Line 1: The operator should be provided in \"string\" form\n"},
        {"OperatorBuiltInSymbol",
         {R"(operator 9 "+" 1)"},
         "",
         "Line 1: Operator exists already"},
        {"OperatorDefinedTwice",
         {R"(operator 9 "<>" 1)", R"(operator 9 "<>" 2)"},
         "",
         "Line 2: Operator exists already"},
        {"OperatorAtFifteenIsNeverReduced",
         {R"(operator 15.9 "<>" o1)", "print 1 <> 2"},
         "0",
         "Line 2: Error: Cannot evaluate \"(1) <> (2) \"\n"},
        // "$" is no operator, so "$$" lexes as a name: the function entry of the
        // operator, applied to what follows it.
        {"UnreachableOperatorSymbolLexesAsAFunction",
         {R"(operator 9 "$$" x*10)", "print 1 $$ 2"},
         "20",
         ""},
        {"ExpressionStatementWithUndefinedName",
         {"foo"},
         "",
         "Line 1: Error: Variable foo is undefined.\n"},
        {"VeskIsAVariableOutsideTheConsoleRunner",
         {"vesk"},
         "",
         "Line 1: Error: Variable vesk is undefined.\n"},
        {"ErrorStopsTheRunBeforeTheNextLine",
         {"foo", "print 1"},
         "",
         "Line 1: Error: Variable foo is undefined.\nLine 1: Errors not allowed, for now."},
        // A final line feed ends the last line; it does not add an empty one.
        {"FinalLineFeedAddsNoLine",
         {"foo", ""},
         "",
         "Line 1: Error: Variable foo is undefined.\n"},
        {"BlankLineAfterAnErrorStillStops",
         {"foo", "", ""},
         "",
         "Line 1: Error: Variable foo is undefined.\nLine 1: Errors not allowed, for now."},
    };
}

// ---------------------------------------------------------------------------
// The input statement.
std::vector<LanguageCase> inputCases() {
    // Typed text takes the place of the word `input` in the line, so it can change what the line
    // does. In TypedIfBecomesTheStatement the line turns into "if 0", the next line is skipped and
    // only "b" is printed. In InputInALoopReadsEachTime the reads 1, 2, 3 and 0 add up to 6, and
    // the 0 ends the loop. The row with 600 additions also checks the line after the long one: the
    // 7 is read only if the long line was taken whole.
    return {
        {"InputEvaluatesTheTypedLine", {"x = input", "print x"}, "7", "", "3+4\n"},
        {"InputOfAnEmptyLine",
         {"x = input"},
         "",
         "Line 1: Error: Binary operator cannot be used\nError: Variable x is undefined.\n",
         "\n"},
        {"InputAtEndOfInput",
         {"x = input", "print 1"},
         "",
         "Line 1: Error: Binary operator cannot be used\nError: Variable x is undefined.\n"
         "Line 1: Errors not allowed, for now."},
        {"InputFlushesEarlierOutput",
         {R"(print "a")", "x = input", "print x"},
         "5",
         "",
         "5\n",
         "a"},
        {"LineOfOnlyInputDoesNothingWhenNothingIsTyped",
         {"print 1", "input", "print 2"},
         "2",
         "",
         "",
         "1"},
        {"TwoInputsReadTwoLines", {R"(print input "-" input)"}, "1-2", "", "1\n2\n"},
        // Each typed line is lexed on its own: "+2" starts with a unary plus.
        {"TypedLinesAreLexedSeparately",
         {"print input input"},
         "0",
         "Line 1: Error: Cannot evaluate \"(1) (2) \"\n",
         "1\n+2\n"},
        {"InputInALoopReadsEachTime",
         {"s = 0", "repeat", "v = input", "s = s + v", "until v == 0", "print s"},
         "6",
         "",
         "1\n2\n3\n0\n"},
        {"TypedIfBecomesTheStatement",
         {"input", R"(print "a")", R"(print "b")"},
         "b",
         "",
         "if 0\n"},
        {"TypedStringBecomesACall",
         {"input", "exit", R"(procedure "p")", R"(print "in p")", "return"},
         "in p",
         "",
         "\"p\"\n"},
        // Tokens that came from the typed text are not spliced again, nor do they
        // make the line a comment.
        {"TypedInputInAStatementIsNotReadAgain",
         {"print input"},
         "0",
         "Line 1: Error: Unable to parse a numeric value from the expression\n",
         "input\n"},
        {"TypedInputAfterReturnIsNotReadAgain", {"return input", R"(print "x")"}, "", "", "input\n"},
        {"TypedCommentIsNoComment",
         {"input", R"(print "after")"},
         "",
         "Line 1: Error: Unknown unary operator: //\nLine 1: Errors not allowed, for now.",
         "// 5\n"},
        {"TypedInputKeywordIsNotImplemented",
         {"input"},
         "",
         "Line 1: 'input' is not yet implemented\n",
         "input\n"},
        {"LongTypedLineIsReadWholeAndLaterInputsStillRead",
         {"s = input", "t = input", R"(print s " " t)"},
         "600 7",
         "",
         "0" + repeated("+1", 600) + "\n7\n"},
    };
}

// ---------------------------------------------------------------------------
// The reduction of expressions.
std::vector<LanguageCase> evaluatorCases() {
    // Operators of one level group from the right, which changes familiar results: 10 - 3 + 2 is
    // 10 - (3 + 2) = 5, 8 / 2 / 2 is 8 / 1 = 8, and 2 / 4 * 2 is 2 / 8 = 0.25. In the same way 1 <
    // 2 < 3 becomes 1 < 1, which is 0. Element names in messages hold the truncated index, so
    // a[-1.7+3i] is "+a-1i3", and a[2.7] reads a[2]. In LongLines, 700 groups of (x += 1) give 1 +
    // 2 + ... + 700 = 245350, and a[1] = 5 makes it 245355.
    return {
        {"SameLevelGroupsFromTheRight",
         {R"(print 10 - 3 + 2 " " 8 / 2 / 2 " " 2 / 4 * 2 " " 2^3^2)"},
         "5 8 0.25 512",
         ""},
        {"ChainedComparison", {"print 1 < 2 < 3"}, "0", ""},
        {"ChainedAssignment", {"a = b = 3", R"(print a " " b)"}, "3 3", ""},
        {"UnarySignsBelowPower",
         {R"(print (-2^2) " " (--3) " " 2*-3 " " 5 - -3 " " 2^(-1))"},
         "-4 3 -6 8 0.5",
         ""},
        {"PowerWithSignedExponent",
         {"print 2^-1"},
         "0",
         "Line 1: Error: Erroneous right operand in \"(2) ^ _\"\n"
         "Error: Cannot evaluate \"(1) (1) \"\n"},
        {"LoneMinus",
         {"-"},
         "",
         "Line 1: Error: Unary operator cannot be used\n"
         "Error: No valid result could be extracted.\n"},
        {"MissingRightOperand",
         {"print 3 +"},
         "3",
         "Line 1: Error: Binary operator cannot be used\n"},
        {"UnclosedBracket", {"print (1 + 2"}, "3", "Line 1: Error: No matching ')' found.\n"},
        {"StrayClosingBracket",
         {"print 3)"},
         "0",
         "Line 1: Error: Cannot evaluate \"(3) ) \"\n"},
        {"EmptyBracketsCountAsZero", {"print ()+1"}, "1", "Line 1: Error: No tokens to parse\n"},
        // The rightmost opening bracket is reduced first, so groups never nest.
        {"DeeplyNestedBracketsAreNoNesting",
         {"print " + repeated("(", 5000) + "1" + repeated(")", 5000)},
         "1",
         ""},
        // Lines of more than 4,096 characters are planned as they are lexed; the
        // kinds that are not an expression, an if or an until are lexed again.
        {"LongLines",
         {"x = 0", "a[1] = 5", "y = " + repeated("(x += 1) + ", 700) + "a[1]",
          "if " + repeated("1+", 2100) + "0 == 2100", R"(print "if " y " " x "\n")", "n = 0",
          "repeat", "n += 1", "until " + repeated("n + ", 1100) + "0 >= 3300",
          "w = 1." + std::string(5000, '0') + "1 + 1", R"(print n " " w "\n")",
          "print " + repeated("1 + ", 1100) + R"(1 "\n")", "// " + std::string(5000, 'c')},
         "if 245355 700\n3 2\n1101\n",
         ""},
        {"ALongLineThatReadsInput",
         {"s = input + " + repeated("1 + ", 1100) + "0", "print s"},
         "1105",
         "",
         "5\n"},
        {"AnUndefinedVariableInALongLine",
         {"z = " + repeated("1 + ", 1100) + "q + 2"},
         "",
         "Line 1: Error: Variable q is undefined.\n"},
        // No plan is made for an element of an element: the line is reduced plainly.
        {"AnElementOfAnElementInALongLine",
         {"a[1] = 1", "v = " + repeated("2*", 2100) + "1 + a[1][2]"},
         "",
         "Line 2: Error: [] needs a variable\n"},
        {"IndexedElements", {"a[2] = 5", R"(print a[2] " " a[2.7] + 1)"}, "5 6", ""},
        // An index that is one variable is read where the element is: after the
        // brackets before it, before the operand read after it.
        {"AnIndexIsReadAfterTheBracketsBeforeIt",
         {"a[1] = 10", "a[5] = 50", "k = 1", "x = a[k] + (k = 5)", "y = (k = 1) + a[k]",
          R"(print x " " y)"},
         "55 51",
         ""},
        {"AnUndefinedIndexIsReportedBeforeTheOtherOperand",
         {"n = 0", "repeat", "n += 1", "s = a[j] + q", "until n == 2"},
         "",
         "Line 4: Error: Variable j is undefined.\nError: Variable q is undefined.\n"
         "Error: Variable +a0i0 is undefined.\nLine 4: Errors not allowed, for now."},
        {"ElementsOfALoopIndex",
         {"a[1] = 3", "a[2] = 5", "k = 0", "repeat", "k += 1", "b[k] = -a[k]",
          R"(print b[k] " " a[k] * a[k] " " k / a[k] "\n")", "until k == 2"},
         "-3 9 0.333333\n-5 25 0.4\n",
         ""},
        {"AnUndefinedElementInALaterRound",
         {"a[1] = 3", "a[2] = 5", "k = 0", "t = 0", "repeat", "k += 1", "t += a[k]",
          R"(print t " ")", "until k == 3"},
         "3 8 ",
         "Line 7: Error: Variable +a3i0 is undefined.\nLine 7: Errors not allowed, for now."},
        // Small whole indexes are found by position, others by their parts: both must
        // name the same element as the plain evaluation does.
        {"ElementsNearAndFar",
         {"k = 0", "repeat", "a[k] = k", "k += 1", "until k == 200", "a[1000000] = 7",
          "a[-1] = 8", "k = 0", "s = 0", "repeat", "s += a[k]", "k += 1", "until k == 200",
          "j = 2.9", "m = -0", "z = 0/0", "a[3+1i] = 9",
          R"(print s " " a[j] " " a[1000000] " " a[-1] " " a[m] " " a[199.5] " " a[5+0i] " " a[z])",
          R"(print " " a[3+1i] " " a[3])"},
         "19900 2 7 8 0 199 5 0 9 3",
         ""},
        // A product and the sum or difference right after it run as one instruction;
        // the order of the terms and of the messages stays the reduction's.
        {"ProductsInSumsAndDifferences",
         {"a = 1+2i", "b = 3-1i", R"(function "p" "t" t*t+1)", R"(function "m" "t" 2-t*t)",
          R"(print a*b + 1 " " a*b - 1 " " 1 - a*b " " 2i + a*b " ")"
          R"( a*b - 2i " " 2i - a*b " ")",
          R"(print p(a) " " m(b) " " p(1e200) "\n")", "k = 0", "repeat", "k += 1",
          "s = k*k - 1", R"(print s " " p(k) " ")", "until k == 3",
          "print q*w + 1"},
         "6+5i 4+5i -4-5i 5+7i 5+3i -5-3i -2+4i -6+6i inf\n0 2 3 5 8 10 1",
         "Line 13: Error: Variable w is undefined.\nError: Variable q is undefined.\n"},
        // A division by a literal divisor is worked out before the run where the divisor
        // allows (a real one of ordinary size): the quotients stay the reduction's,
        // also beside divisors that do not allow it (2i, 1e-300, 0), two in one line
        // and in a loop's rounds.
        {"DivisionsByLiterals",
         {"k = 3", "z = 0.5 - 1i",
          R"(print k/10 " " z/4 " " k/2i " " z/1e-300 " " 1e300/1e-30 " " k/10 + k/4 " ")"
          R"( k/0 " " log(-0/5) "\n")",
          "n = 0", "repeat", "n += 1", "s = n / 8 + z / 5",
          R"(print s " " (n/10 - 0.1*n)*1e18 " ")", "until n == 3"},
         "0.3 0.125-0.25i -1.5i 5e+299-1e+300i inf 1.05 nan+nani -inf+3.14159i\n"
         "0.225-0.2i 0 0.35-0.2i 0 0.475-0.2i -55.5112 ",
         ""},
        // Built-in operations on literals are worked out while the line is planned:
        // on levels after the one where a worked-out value was made (p: 26 is made
        // on the sum's level, then 1 < 2 on the test's), under a sign, in brackets, as
        // a divisor or an index, beside a variable, and shown by a message.
        {"OperationsOnLiterals",
         {"k = 3", "a[2] = 7", "p = 2*3 + 4*5 == 1 < 2", "q = -2^2", "r = 1 - 2 - 3",
          "s = (1+1)*3 + k*2*3 + k/(2*5) + a[1+1]", "t = ~(1+2i) * 2",
          R"(print p " " q " " r " " s " " t "\n")", "u = 1+1 2"},
         "0 -4 2 31.3 2-4i\n",
         "Line 9: Error: Cannot evaluate \"(2) (2) \"\n"},
        {"UnassignedElementName",
         {"print a[2]"},
         "0",
         "Line 1: Error: Variable +a2i0 is undefined.\n"},
        {"NegativeComplexIndexName",
         {"print a[-1.7+3i]"},
         "0",
         "Line 1: Error: Variable +a-1i3 is undefined.\n"},
        {"ElementDoesNotCreateItsBase",
         {"a[0] = 1", "print a"},
         "0",
         "Line 2: Error: Variable a is undefined.\n"},
        {"DoubleIndex",
         {"print a[1][2]"},
         "0",
         "Line 1: Error: [] needs a variable\nError: Variable +a1i0 is undefined.\n"},
        {"IndexOnAFunctionName",
         {"print sin[1]"},
         "0",
         "Line 1: Error: [] needs a variable\n"
         "Error: Unable to parse a numeric value from the expression\n"},
        {"IndexWithoutLeftOperand",
         {"[1]"},
         "",
         "Line 1: Error: [] needs a left argument\n"
         "Error: No valid result could be extracted.\n"},
        {"UnclosedIndex",
         {"print a[1"},
         "0",
         "Line 1: Error: No matching ']' found\nError: Variable +a1i0 is undefined.\n"},
        {"FunctionNameAloneIsNotANumber",
         {"print sin"},
         "0",
         "Line 1: Error: Unable to parse a numeric value from the expression\n"},
        {"StringGroupIsNotANumber",
         {R"(("abc"))"},
         "",
         "Line 1: Error: Unable to parse a numeric value from the expression\n"},
        {"ListIsNotANumber",
         {"print 1, 2"},
         "0",
         "Line 1: Error: Unable to parse a numeric value from the expression\n"},
        {"BracketedVariableIsAssignable", {"(x) = 3", "print x"}, "3", ""},
        {"SignAfterFunctionNameIsBinary",
         {"print sin -1"},
         "0",
         "Line 1: Error: Erroneous argument in \"sin -\"\nError: Cannot evaluate \"(0) (1) \"\n"},
        {"FunctionsApplyFromTheRight", {"print sin cos 0"}, "0.841471", ""},
        {"ApplicationBindsTighterThanPower", {"x = 1", "print sin x^2"}, "0.708073", ""},
        // The levels run down to the precedence of ";", here 9.
        {"SemicolonOperatorCutsTheLowerLevels",
         {R"(operator 9 ";" 1)", "print 1+2", "x = 3"},
         "3",
         "Line 3: Error: Cannot evaluate \"x = (3) \"\n"},
    };
}

// ---------------------------------------------------------------------------
// Operators on complex values, assignments, user-defined operators.
std::vector<LanguageCase> operatorCases() {
    // Operator bodies get their operands in o1 and o2, and the former values come back afterwards.
    // In NestedOperatorsRestoreTheirOperands, 3 >< 4 first works out 3 <> 10 = -7 and then adds
    // its own o2, 4 again, which gives -3; a lost o2 would have left 10 there and given 3. In
    // OperatorOperandsAreRestored the output "1 50" is 1, the old o1 of 5, and the 0 printed for
    // the undefined o2. Ordering compares real parts only, so 1+5i <= 1 holds, while == looks at
    // both parts and 1+i == 1 does not.
    return {
        {"ComplexArithmetic",
         {R"(print 1 + 2i " " (1+2i)*(3-i) " " 2 - 3i)"},
         "1+2i 5+5i 2-3i",
         ""},
        {"DivisionByZeroGivesNanInBothParts",
         {R"(print 1/(0*i) " " 1/0)"},
         "nan+nani nan+nani",
         ""},
        {"DivisionByAHugeDivisorIsScaled",
         {R"(print 1e308/(1e308+1e308i) " " (1e308+1e308i)/(1e308+1e308i) " " 1/(1e308+1e308i))"},
         "0.5-0.5i 1 5e-309-5e-309i",
         ""},
        {"RealPowers", {R"(print 2^3 " " 2^0.5 " " 0^0 " " 10^400)"}, "8 1.41421 1 inf", ""},
        {"ComplexPowers",
         {R"(print i^2 " " i*i " " 2^i " " (1+i)^i " " (-2)^i)"},
         "-1+1.22465e-16i -1 0.769239+0.638961i 0.428829+0.154872i nan+nani",
         ""},
        {"CubeRootOfNegativeUsesPrincipalLogarithm",
         {"print (-8)^(1/3)"},
         "1+1.73205i",
         ""},
        {"SquareRootOfNegativeIsPositiveImaginary", {R"(x = \(-4))", "print x"}, "2i", ""},
        {"SquareRootOfAnOperatorToken",
         {R"(print (\-4))"},
         "0",
         "Line 1: Error: Invalid right operand when evaluating \"\\ _\"\n"
         "Error: Cannot evaluate \"(0) (4) \"\n"},
        {"ConjugateAndNot",
         {R"(print (~(3+4i)) " " (!0) " " (!5) " " (!(0+3i)))"},
         "3-4i 1 0 1",
         ""},
        {"NotRightAfterPrintIsBinary",
         {"print !0"},
         "0",
         "Line 1: Error: Binary operator cannot be used\n"},
        {"Comparisons",
         {R"(print 1+i < 2 " " 1+i == 1 " " (1+i) != 1 " " 2 >= 2 " " 2 <= 1 " " 3 > 2)"},
         "1 0 1 1 0 1",
         ""},
        // At equality, and ordering by the real part only.
        {"ComparisonsAtTheirBoundary",
         {R"(print 2 <= 2 " " 2 < 2 " " 2 > 2 " " 2 >= 2 " " 3 <= 2 " " 1 >= 2 " " (1+5i) <= 1 )"
          R"(" " (1+5i) < 1 " " (1+i) == (1+i))"},
         "1 0 0 1 0 0 1 0 1",
         ""},
        {"LogicalOperators",
         {R"(print 2 & 0 " " 2 && 3 " " 0 | 0.5 " " 1 %% 1 " " 1 %% 0)"},
         "0 1 1 0 1",
         ""},
        {"PercentBindsAfterAssignment", {R"(print (x = 1 % 1) " " x)"}, "0 1", ""},
        {"StringLeftOperand",
         {R"(("a" + 1))"},
         "",
         "Line 1: Error: Erroneous left operand in \"\"a\" + (1)\"\n"},
        {"RightOperandReportedBeforeLeft",
         {R"(("a" + "b"))"},
         "",
         "Line 1: Error: Erroneous right operand in \"\"a\" + \"b\"\"\n"
         "Error: Erroneous left operand in \"\"a\" + \"b\"\"\n"},
        {"AssignmentToANumber",
         {"3 = 4"},
         "",
         "Line 1: Error: L-value required in \"(3) = (4)\"\n"},
        {"AssignmentOfAString",
         {R"(x = "s")"},
         "",
         "Line 1: Error: Erroneous right operand in \"x = \"s\"\"\n"},
        {"CompoundAssignments",
         {"x = 2", "x += 3", "x *= 2", "x -= 1", "x /= 3", "x ^= 2", "print x"},
         "9",
         ""},
        {"CompoundAssignmentToUndefined",
         {"x *= 2"},
         "",
         "Line 1: Error: Variable x is undefined.\n"},
        {"BinaryOnlyOperatorInOperandPosition",
         {"* 3"},
         "",
         "Line 1: Error: Unknown unary operator: *\n"},
        {"UnaryOnlyOperatorBetweenOperands",
         {"3 ~ 4"},
         "",
         "Line 1: Error: Unknown binary operator : ~\n"},
        {"OperatorOperandsAreRestored",
         {"o1 = 5", R"(operator 9 "<>" o1 != o2)", R"(print 1 <> 2 " " o1)", "print o2"},
         "1 50",
         "Line 4: Error: Variable o2 is undefined.\n"},
        // A function called from an operator body sees o1 and o2 as globals.
        {"OperatorOperandsAreVisibleToCalledFunctions",
         {R"(function "g" o1*2)", R"(operator 9 "<>" g(0) + o2)", "print 3 <> 1"},
         "7",
         ""},
        {"NestedOperatorsRestoreTheirOperands",
         {R"(operator 9 "<>" o1 - o2)", R"(operator 9 "><" (o1 <> 10) + o2)", "print 3 >< 4"},
         "-3",
         ""},
    };
}

// ---------------------------------------------------------------------------
// Variables, expression functions and the text of values.
std::vector<LanguageCase> functionCases() {
    // A parameter is a global variable that is set for the call and put back, or removed,
    // afterwards. Functions called from the body therefore see it: k(2) sets x to 2 and calls
    // h(10), whose t*x gives 20. An assignment to the parameter is lost for the same reason: f(2)
    // yields 5 while x is 1 again. In CallsOfBodiesOfComputingSteps, w(4) is q(2) + d(4) * 2 = 5 +
    // (1-0.5i) * 2 = 7-i. The name zz there is z times z, which is why one call reports z twice.
    return {
        {"ParameterRemovedAfterTheCall",
         {R"(function "f" x^2)", "print f(3)", "print x"},
         "90",
         "Line 3: Error: Variable x is undefined.\n"},
        {"ParameterRestoredAfterTheCall",
         {"x = 7", R"(function "f" x^2)", R"(print f(3) " " x)"},
         "9 7",
         ""},
        {"BodySeesGlobals", {"x = 1", R"(function "g" "t" t + x)", "print g(2)"}, "3", ""},
        {"BindingIsDynamic",
         {R"(function "h" "t" t*x)", R"(function "k" h(10))", "print k(2)"},
         "20",
         ""},
        {"AssignmentToTheParameterIsLost",
         {"x = 1", R"(function "f" x = 5)", R"(print f(2) " " x)"},
         "5 1",
         ""},
        {"ExpressionFunctionRefusesAList",
         {R"(function "f" x)", "print f(1, 2)"},
         "0",
         "Line 2: Error: Function f cannot take multiple parameters.\n"},
        {"DefinitionReplacesABuiltin",
         {R"(function "sum" "x" x*2)", "print sum 3", "print sum(1, 2)"},
         "60",
         "Line 3: Error: Function sum cannot take multiple parameters.\n"},
        // Bodies of computing steps that assign nothing run in their caller's
        // instructions: the parameter's variable must look bound inside and untouched
        // outside, literals and divisions by literals must keep their values, and
        // calls within calls (q q 2 is copied twice over; a bracket group with a call
        // in it is not) and of undefined names must read as the reduction reads.
        {"CallsOfBodiesOfComputingSteps",
         {"t = 5", "y = 2", R"(function "q" "t" t*t + 1)", R"(function "d" "t" t / 4 - 0.5i)",
          R"(function "w" "t" q(t / 2) + d(t) * y)", R"(function "u" "t" t + zz)",
          R"(print q(3) " " q(q(2)) " " q q 2 " " q(1) + d(2) " " w(4) " " t "\n")",
          "n = 0", "repeat", "n += 1", R"(print w(n) " ")", "until n == 3",
          R"(print u(1) " " u(2) " " x)"},
         "10 26 26 2.5-0.5i 7-i 5\n"
         "1.75-i 3-i 4.75-i 1 2 0",
         "Line 13: Error: Variable z is undefined.\nError: Variable z is undefined.\n"
         "Line 13: Error: Variable z is undefined.\nError: Variable z is undefined.\n"
         "Line 13: Error: Variable x is undefined.\n"},
        // A caller keeps its plan when a function it calls is defined again.
        {"ACalleeDefinedAgainIsCalledAsItIsNow",
         {R"(function "q" "t" t + 1)", R"(function "w" "t" q(t) * 10)", R"(print w(1) " ")",
          R"(function "q" "t" t + 2)", R"(print w(1) " ")", R"(function "q" "t" t, t)",
          "print w(1)"},
         "20 30 0",
         "Line 7: Error: Unable to parse a numeric value from the expression\n"},
        // A body is lexed with its line, so the name must be a function already.
        {"RecursionReportsNestingTooDeep",
         {R"(function "f" 1)", R"(function "f" f(x) + 1)", "y = f(1)"},
         "",
         "Line 3: Error: Expression nesting too deep\n"},
        {"DoubleRecursionUnwindsAtOnce",
         {R"(function "g" 1)", R"(function "g" g(x) + g(x))", "y = g(1)"},
         "",
         "Line 3: Error: Expression nesting too deep\n"},
        {"ValueTexts",
         {R"(print 3 " " 1/3 " " i " " 0*i " " 1.5-i " " 2.5i " " 3.14159265 " " 0.5)"},
         "3 0.333333 i 0 1.5-i 2.5i 3.14159 0.5",
         ""},
        {"NegativeImaginaryUnit", {"y = -i", "print y"}, "-i", ""},
        {"ExponentFormInTheImaginaryPart", {"print 1 + 1e-10i"}, "1+1e-10i", ""},
        // Negation flips the sign of a NaN; neither sign shows.
        {"NanAndInfinityTexts",
         {"y = asin(2)", R"(print y " " (-y) " " log(0) " " 10^400)"},
         "nan nan -inf inf",
         ""},
    };
}

// ---------------------------------------------------------------------------
// Elementary functions, predefined names and the built-in library.
std::vector<LanguageCase> libraryCases() {
    // Values print with six significant digits, so differences are used where more is needed:
    // over(20, 10) - 184756 must be exactly 0. Whole-number arguments are truncated in some
    // functions, so factorial(3.9) is 3! = 6 and binomcdf(2, 1.9, 0.5) equals binomcdf(2, 1, 0.5)
    // = 0.25 + 0.5 = 0.75, while over(4.5, 2) is refused. Refused values read "Function ... is
    // undefined", a wrong number of arguments "must take", and both print 0. In derive("f", 2)
    // with x^3 the expected value is 3 * 2^2 = 12.
    return {
        {"ElementaryValues",
         {R"(print sin(0) " " cos(0) " " log(i) " " log10(100) " " atan(1) " " acos(2i))"},
         "0 1 1.5708i 2 0.785398 1.5708",
         ""},
        {"TrigonometricAndHyperbolic",
         {R"(print sin(1) " " tan(1) " " sinh(1) " " cosh(1) " " tanh(1))"},
         "0.841471 1.55741 1.1752 1.54308 0.761594",
         ""},
        {"ElementaryOfImaginaryArguments",
         {R"(print sin(i) " " cos(i) " " tan(i))"},
         "1.1752i 1.54308 0.761594i",
         ""},
        // An exactly zero factor keeps its part zero when the other one overflows.
        {"ElementaryBeyondOverflowStayOnTheAxes",
         {R"(print sinh(711) " " cosh(0-711) " " 1/sinh(711) " " sin(711i) " " cos(711i))"},
         "inf inf 0 infi inf",
         ""},
        {"ElementaryOfAString",
         {R"(sin("a"))"},
         "",
         "Line 1: Error: Erroneous argument in \"sin \"a\"\"\n"},
        {"ElementaryRefusesAList",
         {"print sin(1, 2)"},
         "0",
         "Line 1: Error: Function sin cannot take multiple parameters.\n"},
        {"RedefinedElementaryStillComputes",
         {R"(function "sin" 5)", "print sin(1)"},
         "0.841471",
         ""},
        {"PredefinedNames", {R"(print p " " e " " i)", "p = 3", R"(print " " p)"},
         "3.14159 2.71828 i 3", ""},
        {"TestFunction", {"print test(3)"}, "42", ""},
        {"TestFunctionCanBeReplaced", {R"(function "test" x+1)", "print test(3)"}, "4", ""},
        {"Factorials",
         {R"(print factorial(0) " " factorial(14) " " factorial(3.9) " " factorial(-0.5) " " factorial(99))"},
         "1 8.71783e+10 6 1 9.33262e+155",
         ""},
        {"FactorialOutsideTheTable",
         {R"(print factorial(100) " " factorial(-1))"},
         "0 0",
         "Line 1: Error: Function factorial is undefined.\n"
         "Line 1: Error: Function factorial is undefined.\n"},
        {"FactorialTableIsCorrectlyRounded",
         {R"(print over(20, 10) " " over(20, 10) - 184756 " " factorial(20) - 2432902008176640000)"},
         "184756 0 0",
         ""},
        {"BinomialCoefficient", {"print over(5, 2)"}, "10", ""},
        {"BinomialCoefficientRefusals",
         {R"(print over(5, 6) " " over(100, 1) " " over(4.5, 2) " " over(5, -1) " " over(5, 2+i))"},
         "0 0 0 0 0",
         "Line 1: Error: Function over is undefined.\n"
         "Line 1: Error: Function over is undefined.\n"
         "Line 1: Error: Function over is undefined.\n"
         "Line 1: Error: Function over is undefined.\n"
         "Line 1: Error: Function over is undefined.\n"},
        {"BinomialProbabilities",
         {R"(print binompdf(10, 3, 0.5) " " binomcdf(2, 1, 0.5) " " binomcdf(2, 1.9, 0.5) " " binomcdf(10, -1, 0.5))"},
         "0.117188 0.75 0.75 0",
         ""},
        {"BinomcdfAboveN",
         {"print binomcdf(10, 11, 0.5)"},
         "0",
         "Line 1: Error: Function binomcdf is undefined.\n"},
        {"SumProductLogarithm",
         {R"(print sum(1, 2i, 3) " " prod(1+i, 1-i) " " logn(2, 8) " " logn(1, 5) " " sum 3 " " factorial 5)"},
         "4+2i 2 3 nan+nani 3 120",
         ""},
        {"NumericBuiltinWithAStringArgument",
         {R"(sum(1, "a", 2))"},
         "",
         "Line 1: Error: Erroneous argument to function sum\n"},
        {"ArgumentCounts",
         {R"(print over(1) " " logn(1) " " binompdf(1, 2) " " factorial(1, 2))"},
         "0 0 0 0",
         "Line 1: Error: Function over must take 2 to 2 parameters.\n"
         "Line 1: Error: Function logn must take 2 to 2 parameters.\n"
         "Line 1: Error: Function binompdf must take 3 to 3 parameters.\n"
         "Line 1: Error: Function factorial must take 1 to 1 parameters.\n"},
        {"SolveArgumentCount",
         {R"(solve("test", 0, 1, 2))"},
         "",
         "Line 1: Error: Function solve must take 1 to 3 parameters.\n"},
        {"UndefinedArgumentReportedTwice",
         {"print factorial a"},
         "1",
         "Line 1: Error: Variable a is undefined.\nError: Variable a is undefined.\n"},
        {"StringLengths",
         {R"(n = strlen("abc"))", R"(m = strlen(""))", R"(k = strlen("a\nb"))",
          R"(print n " " m " " k)"},
         "3 0 3",
         ""},
        // A byte outside a well-formed sequence (truncated, overlong, a surrogate, above
        // U+10FFFF) is one character.
        {"StringLengthCountsUtf8Characters",
         {R"(a = strlen("é"))", R"(b = strlen("a€b"))", R"(c = strlen("😀"))",
          "d = strlen(\"\xE2\x82x\")", "f = strlen(\"\xC0\xAF\")",
          "g = strlen(\"\xED\xA0\x80\")", "h = strlen(\"\xF4\x90\x80\x80\")",
          "k = strlen(\"\xBF\xFF\")", R"(print a " " b " " c " " d " " f " " g " " h " " k)"},
         "1 3 1 3 2 3 4 2",
         ""},
        {"StringLengthOfANumber",
         {"n = strlen(5)"},
         "",
         "Line 1: Error: Function strlen is undefined.\n"},
        {"DeriveLeavesXAndH",
         {R"(d = derive("test", 1))", R"(print d " " x " " h)"},
         "11 0 0",
         ""},
        {"DeriveOfAUserFunction",
         {R"(function "f" x^3)", R"(d = derive("f", 2))", "print d"},
         "12",
         ""},
        // x^2 of a negative x goes through the complex logarithm, so the last
        // Newton step keeps a tiny imaginary part.
        {"SolveForms",
         {R"(s = solve("test", 0))", R"(t = solve("test"))", R"(u = solve("test", 0, 1))",
          R"(print s " " t " " u " " d)"},
         "-0.5+2.44929e-17i -0.5+2.44929e-17i 0 0",
         ""},
        {"SolveRestoresX", {"x = 5", R"(s = solve("test"))", R"(print s " " x)"},
         "-0.5+2.44929e-17i 5", ""},
        {"SolveRefusesABareVariable",
         {"a = 1", R"(s = solve("test", a))"},
         "",
         "Line 2: Error: Function solve is undefined.\n"},
        {"SolveAcceptsAComputedStart",
         {"a = 1", R"(s = solve("test", a+0))", "print s"},
         "-0.5+2.44929e-17i",
         ""},
    };
}

// The prefix tells the tables apart in test names and must differ between these registrations, as
// they all share one suite. ValuesIn copies the rows, so the vector returned by the table function
// need not outlive the statement. A table function that is not registered like this would never
// run.
INSTANTIATE_TEST_SUITE_P(Lexer, LanguageCaseTest, ::testing::ValuesIn(lexerCases()), caseName);
INSTANTIATE_TEST_SUITE_P(Loader, LanguageCaseTest, ::testing::ValuesIn(loaderCases()),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Statements, LanguageCaseTest, ::testing::ValuesIn(statementCases()),
                         caseName);
// The one table whose rows fill in the typed text as a matter of course; a few rows of other
// tables do so as well, where reading is needed to steer a loop or a long line.
INSTANTIATE_TEST_SUITE_P(Input, LanguageCaseTest, ::testing::ValuesIn(inputCases()), caseName);
INSTANTIATE_TEST_SUITE_P(Evaluator, LanguageCaseTest, ::testing::ValuesIn(evaluatorCases()),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Operators, LanguageCaseTest, ::testing::ValuesIn(operatorCases()),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Functions, LanguageCaseTest, ::testing::ValuesIn(functionCases()),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Library, LanguageCaseTest, ::testing::ValuesIn(libraryCases()),
                         caseName);

// ---------------------------------------------------------------------------
// The value a run returns: the last expression statement's value after `exit`
// or a top-level `return`, zero otherwise.
struct RunValueCase {
    // Used only as a trace text in failure messages, never as a test name, so it may contain
    // spaces, unlike the name of a LanguageCase.
    std::string name;
    std::vector<std::string> lines;
    // Given as real and imaginary part. The values are small whole numbers, which a double holds
    // exactly, so they can be compared without a tolerance.
    Vesk::Complex value;
};

// Checks the value handed back to the caller of a run, which the tables above do not look at. All
// rows share one test, since a row needs only a program and a number.
TEST(LanguageRunValue, ExitAndTopLevelReturnGiveTheLastValue) {
    // The first four rows keep a value because the run ends by `exit` or a top-level `return`. An
    // assignment counts as an expression, so "x = 5" gives 5, and "print 6" leaves the earlier 5
    // alone. In the procedure row, 9 is evaluated inside the call, the `return` there leads back
    // to `exit`, and 9 is still the last value. The last two rows evaluate 7 and yet give zero:
    // one runs off its end, and the other stops at the undefined name before it reaches `exit`.
    const std::vector<RunValueCase> cases = {
        {"exit", {"3+4i", "exit", "print 1"}, {3, 4}},
        {"return at top level", {"x = 5", "return", "print 1"}, {5, 0}},
        {"print keeps the value", {"5", "print 6", "exit"}, {5, 0}},
        {"value of a procedure line", {R"(call "p")", "exit", R"(procedure "p")", "9", "return"},
         {9, 0}},
        {"end of program", {"7"}, {0, 0}},
        {"stop after an error", {"7", "foo", "exit"}, {0, 0}},
    };
    for (const RunValueCase &c : cases) {
        // Every round uses the same two checks, so without this trace a failure would give a line
        // but not the program it belongs to.
        SCOPED_TRACE(c.name);
        // Only the program is passed, so the remaining parameters take their defaults. The output
        // and messages of these runs are not compared here.
        RunResult result = runProgram(ZorvicTest::joinLines(c.lines));
        // The parts are compared separately, so a failure names the wrong one.
        EXPECT_EQ(result.value.real(), c.value.real());
        EXPECT_EQ(result.value.imag(), c.value.imag());
    }
}

// Definitions live in one engine only: a second run starts from scratch.
TEST(LanguageFreshEngine, SecondRunDoesNotSeeTheFirstRunsDefinitions) {
    // Uses one definition of each kind: an operator, a function and a variable. The expected 7
    // needs all three: f(y) is 2 * 3 = 6, and 1 <> 6 adds the operands.
    const std::string program = ZorvicTest::joinLines(
        {R"(operator 9 "<>" o1+o2)", R"(function "f" x*3)", "y = 2", "print 1 <> f(y)"});
    // The repetition is the point of the test. If an engine kept the operator, the second round
    // would report "Operator exists already", as OperatorDefinedTwice shows, and the check for an
    // empty message text would fail.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        RunResult result = runProgram(program);
        EXPECT_EQ(result.output, "7");
        EXPECT_EQ(result.errors, "");
    }
    // A leftover variable would go unnoticed in the loop, because each round assigns y again. This
    // program only reads it, so a value surviving from the earlier runs would print 2 and leave
    // out the message.
    RunResult after = runProgram("print y");
    EXPECT_EQ(after.output, "0");
    EXPECT_EQ(after.errors, "Line 1: Error: Variable y is undefined.\n");
}

// The console runner's engine adds the credit statement and nothing else.
TEST(LanguageConsoleRunner, VeskWritesTheCreditLineAndIgnoresItsArguments) {
    // Goes through the console runner, as the statement is known only there:
    // VeskIsAVariableOutsideTheConsoleRunner expects the same word to be an undefined variable
    // under runProgram. The arguments 1 2 are chosen because evaluating them as an expression
    // would give an error, so a clean run shows that they are skipped.
    RunResult result =
        runConsoleProgram(ZorvicTest::joinLines({"print 1", "vesk 1 2", "print 2"}));
    // The statement writes a line feed before and after its text. Print adds none, so without them
    // the 1 and the 2 would stand on the credit line.
    EXPECT_EQ(result.output, "1\nZorvic console version, made by Vesk Drunvel\n2");
    // No message and no flag together show that the statement does not count as an error, and that
    // the run went on to the line after it.
    EXPECT_EQ(result.errors, "");
    EXPECT_FALSE(result.hasErrors);
}

} // namespace
