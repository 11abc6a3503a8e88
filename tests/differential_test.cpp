// Generated programs run through the planned and the plain evaluation, under both
// revisions: output and errors must agree byte for byte.
#include "compiler.h"
#include "run_program.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <sstream>

namespace {

using Vesk::Revision;
using Vesk::ZorvicCompiler;

// Programs from a small grammar of the language, with a share of token soup so that
// the error paths are exercised too.
class ProgramGenerator {
public:
    explicit ProgramGenerator(unsigned seed) : random_(seed) {}

    std::string program() {
        std::string text;
        // Now and then the program starts with a recursion or a loop, before a line
        // with an error can end it.
        if (pick(0, 7) == 0)
            text = (pick(0, 1) ? recursion() : longLoop()) + "\n";
        int lines = pick(1, 14);
        for (int k = 0; k < lines; ++k)
            text += line() + "\n";
        return text;
    }

    // Bounds for one run: mostly small, sometimes large enough for a recursion to reach
    // the nesting limit and for a loop to run thousands of lines, so that either budget
    // or the nesting limit may end the run first.
    ZorvicCompiler::Limits limits() {
        static const std::vector<std::uint64_t> bounds = {500, 500, 500, 2000, 5000};
        // Now and then a budget of a few calls, which runs out within a line's first
        // calls: the call that finds it used up must report what the reduction does.
        if (pick(0, 7) == 0)
            return {oneOf(bounds), static_cast<std::uint64_t>(pick(1, 30))};
        return {oneOf(bounds), oneOf(bounds)};
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    template <typename T> const T &oneOf(const std::vector<T> &v) {
        return v[static_cast<std::size_t>(pick(0, static_cast<int>(v.size()) - 1))];
    }

    static const std::vector<std::string> &operators() {
        static const std::vector<std::string> binary = {
            "+", "-", "*", "/", "^", "<", ">", "==", "!=", "<=", ">=", "&", "|", "%", "%%",
            ",", "=", "+=", "-=", "*=", "/=", "^=", "<>", "&&", "||"};
        return binary;
    }

    std::string atom() {
        static const std::vector<std::string> atoms = {
            "1",  "2",   "0",   "3.5", "1e3", "2i", "i",  "p",   "e",   "x",      "y",
            "k",  "abc", "o1",  "a[1]", "a[k]", "\"s\"", "sum", "f",  "(x)", "(1, 2)", "nope",
            ".",  "2e",  "a[2+i]", "b[0/0]", "zz", "xy"};
        return oneOf(atoms);
    }

    std::string expression(int depth = 0) {
        const std::vector<std::string> &binary = operators();
        static const std::vector<std::string> unary = {"-", "+", "~", "\\", "!"};
        static const std::vector<std::string> functions = {
            "sin", "cos", "tan", "asin", "acos", "atan", "sinh", "cosh", "tanh", "log",
            "log10", "sum", "prod", "logn", "factorial", "over", "binompdf", "binomcdf",
            "strlen", "derive", "solve", "test", "f", "g", "r"};
        int choice = depth > 3 ? 0 : pick(0, 9);
        switch (choice) {
        case 0: case 1: case 2: return atom();
        case 3: return expression(depth + 1) + " " + oneOf(binary) + " " + expression(depth + 1);
        case 4: return oneOf(unary) + expression(depth + 1);
        case 5: return "(" + expression(depth + 1) + ")";
        case 6: return oneOf(functions) + "(" + expression(depth + 1) + ")";
        case 7:
            return oneOf(functions) + "(" + expression(depth + 1) + ", " + expression(depth + 1) +
                   ")";
        case 8: return "\"test\", " + expression(depth + 1);
        default: return expression(depth + 1) + oneOf(binary) + expression(depth + 1);
        }
    }

    std::string soup() {
        static const std::vector<std::string> pieces = {
            "(", ")", "[", "]", ",", "-", "+", "=", "x", "1", "\"q\"", "sin", "print", "if",
            "%", "//", "i", "#", "_", ";", "{", "a", "\\", "!", "^"};
        std::string s;
        for (int k = pick(1, 8); k > 0; --k)
            s += oneOf(pieces) + (pick(0, 1) ? " " : "");
        return s;
    }

    std::string line() {
        switch (pick(0, 21)) {
        case 0: case 1: case 2: return "x = " + expression();
        case 3: return "y = " + expression();
        case 4: return "a[" + expression() + "] = " + expression();
        case 5: return "print " + expression() + " \" \" " + expression();
        case 6: return "print \"v\" " + expression() + " \"\\n\"";
        case 7: return "if " + expression();
        case 8: return pick(0, 1) ? "begin" : "end";
        case 9: return "k = 0\nrepeat\nk += 1\nuntil k > " + std::to_string(pick(0, 4));
        case 10: return "function \"f\" " + expression();
        case 11: return "function \"g\" \"t\" " + expression() + " + t";
        case 12: return "operator " + std::to_string(pick(7, 16)) + " \"<>\" " + expression();
        case 13: return "call \"p\"";
        case 14: return "procedure \"p\"\nprint \"in p\"\nreturn";
        case 15: return "goto \"l" + std::to_string(pick(0, 1)) + "\"";
        case 16: return "label \"l" + std::to_string(pick(0, 1)) + "\"";
        case 17: return "input";
        case 18: return soup();
        // Rarer than the other lines: each runs for long.
        case 19: return pick(0, 2) ? expression() : recursion();
        case 20: return pick(0, 2) ? expression() : longLoop();
        default: return expression();
        }
    }

    // A function r that calls itself until the nesting limit or the budget stops it.
    // On the way down it calls h, whose body takes one of the planned evaluation's
    // shortcuts, at every level; side effects before the call, in its argument and in
    // what runs after it show where the run stopped.
    std::string recursion() {
        static const std::vector<std::string> helpers = {
            "c += t", "(c += t) * 2", "a[c += 1] = t", "c = t + a[1]", "(c = t) - (t + 1)",
            "sum(c += 1, t)", "g(c += t)", "c <> t", "(t) + (c = t)", "a[1] += c = t",
            // Bodies that assign nothing, which their callers run as their own steps.
            "t * t + 1", "(t + 1) * t - y", "t / 4 + z", "g(t) / 2"};
        static const std::vector<std::string> operatorBodies = {"o1 + o2", "c += o2",
                                                                "(c = o1) * o2"};
        static const std::vector<std::string> effects = {
            "h(t)", "h t", "h(c += 1)", "(c += 1)", "a[t] += 1", "(c += 1) * 2", "h(t) * h(t)",
            "f(c -= 1)", "sum(h t, t)", "t <> h(t)",
            // An argument never assigned: reported before the call spends the budget.
            "h(u) + 1"};
        static const std::vector<std::string> arguments = {"t", "t + 1", "(t)", "c += 1",
                                                           "t, t", "a[t]", "t = t"};
        std::string text = "c = 0\na[1] = 0\nfunction \"h\" \"t\" " +
                           (pick(0, 3) ? oneOf(helpers) : expression(2)) + "\n";
        // The operator statement makes every plan again, h's among them.
        if (pick(0, 2) == 0)
            text += "y = h(1)\noperator 9 \"<>\" " + oneOf(operatorBodies) + "\n";
        std::string call = "r(" + oneOf(arguments) + ")";
        std::string effect = pick(0, 3) ? oneOf(effects) : expression(2);
        std::string body;
        switch (pick(0, 3)) {
        case 0: body = call + " + " + effect; break;
        case 1: body = effect + " + " + call; break;
        case 2: body = call + " * " + call; break;
        default: body = effect + " " + oneOf(operators()) + " " + call; break;
        }
        return text + "function \"r\" \"t\" 1\nfunction \"r\" \"t\" " + body + "\nprint r(" +
               (pick(0, 2) ? "1" : expression(2)) + ") \" \" c";
    }

    // A loop that runs past the smaller line budgets, mostly on lines without errors.
    std::string longLoop() {
        static const std::vector<std::string> bodies = {"x = m * 2", "a[m] = m", "c = m + 1",
                                                        "k = sin(m)", "print \"\"", "y = (m)"};
        return "m = 0\nrepeat\n" + (pick(0, 2) ? oneOf(bodies) : line()) +
               "\nm += 1\nuntil m > " + std::to_string(pick(200, 1500));
    }

    std::mt19937 random_;
};

struct Outcome {
    std::string output, errors;
};

using Evaluation = ZorvicCompiler::Evaluation;

Outcome run(const std::string &program, Revision revision, Evaluation how,
            ZorvicCompiler::Limits limits = {500, 500}) {
    ZorvicCompiler engine(revision);
    engine.setLimits(limits);
    engine.setEvaluation(how);
    std::istringstream source(program), keyboard("1 + 2\nsin\n");
    std::ostringstream screen;
    engine.setConsole(&keyboard, &screen);
    engine.run(source);
    return {screen.str() + engine.outputText(), engine.errorText()};
}

TEST(Differential, GeneratedProgramsAgreeWithThePlainEvaluation) {
    ZorvicTest::onLargeStack([] {
        ProgramGenerator generator(20261222);
        int failures = 0;
        for (int n = 0; n < 10000 && failures < 5; ++n) {
            std::string program = generator.program();
            ZorvicCompiler::Limits limits = generator.limits();
            for (Revision revision : {Revision::Current, Revision::Earlier}) {
                Outcome plain = run(program, revision, Evaluation::Plain, limits);
                // Every line planned from its first run, and the usual mix.
                for (Evaluation how : {Evaluation::Planned, Evaluation::Usual}) {
                    Outcome planned = run(program, revision, how, limits);
                    if (planned.output == plain.output && planned.errors == plain.errors)
                        continue;
                    ++failures;
                    ADD_FAILURE() << "program:\n" << program << "\nbudget: " << limits.lines
                                  << " lines, " << limits.iterations << " calls"
                                  << (how == Evaluation::Usual ? "\n(usual evaluation)" : "")
                                  << "\nplanned output: "
                                  << planned.output << "\nplain output:   " << plain.output
                                  << "\nplanned errors: " << planned.errors
                                  << "\nplain errors:   " << plain.errors;
                }
            }
        }
    });
}

// Bracket groups of plain arithmetic are entered and left at once by the planned
// evaluation; in a body that recurses until the nesting limit, the limit must still
// trip at the same group, after the same assignments and messages. The extra
// brackets around the argument change the groups met on the way down.
TEST(Differential, NestingLimitTripsAtTheSameGroup) {
    ZorvicTest::onLargeStack([] {
        for (int extra = 0; extra < 4; ++extra) {
            std::string open(static_cast<std::size_t>(extra), '('),
                close(static_cast<std::size_t>(extra), ')');
            for (const char *body :
                 {"(c += 1) + ((c += 10) + (((c += 100) + nope))) + f(@x@)",
                  "((((c += 1) * 2) + (c += 10)) - (nope)) + f(@x@) + (c += 100)",
                  "f(@x@ + (c += 1)) + ((c += 10) + ((c += 100)))"}) {
                std::string text = body;
                for (std::size_t at; (at = text.find("@x@")) != std::string::npos;)
                    text.replace(at, 3, open + "x" + close);
                std::string program = "c = 0\nfunction \"f\" \"x\" 1\nfunction \"f\" \"x\" " + text +
                                      "\nprint f(1)\nprint \" \" c\n";
                for (Revision revision : {Revision::Current, Revision::Earlier}) {
                    Outcome planned = run(program, revision, Evaluation::Planned, {0, 0});
                    Outcome plain = run(program, revision, Evaluation::Plain, {0, 0});
                    EXPECT_NE(plain.errors.find("Expression nesting too deep"), std::string::npos)
                        << program;
                    EXPECT_EQ(planned.output, plain.output) << program;
                    EXPECT_EQ(planned.errors, plain.errors) << program;
                }
            }
        }
    });
}

// Found by fuzzing: the nesting limit trips inside an index group, after which the
// plain reduction used to report "[] needs a variable" while the planned one had
// already stopped. Nothing is reported once an evaluation is being abandoned.
TEST(Differential, NothingIsReportedWhileAnEvaluationUnwinds) {
    ZorvicTest::onLargeStack([] {
        const std::string program = "function \"f\"d\nfunction \"f\"f e[[\nf \xff";
        for (Revision revision : {Revision::Current, Revision::Earlier}) {
            Outcome planned = run(program, revision, Evaluation::Planned, {0, 0});
            Outcome plain = run(program, revision, Evaluation::Plain, {0, 0});
            EXPECT_EQ(planned.errors, plain.errors);
            const std::string last = "Error: Expression nesting too deep\n";
            ASSERT_GE(plain.errors.size(), last.size());
            EXPECT_EQ(plain.errors.substr(plain.errors.size() - last.size()), last);
        }
    });
}

// The work budget running out at each call of a loop: the calls a body makes of
// bodies copied into its own instructions spend it as calls do, so each point must
// end the run after the same output and report as the reduction does. The print of
// c, after the calls, shows where the run stopped.
TEST(Differential, BudgetRunsOutAtEachCallOfACopyingBody) {
    ZorvicTest::onLargeStack([] {
        const std::string program = "function \"q\" \"t\" t + 1\n"
                                    "function \"w\" \"t\" q(t) * 10 + q(t / 2)\n"
                                    "c = 0\nn = 0\nrepeat\n"
                                    "print w(n) + (c += 1) \" \" c \" \"\nn += 1\n"
                                    "until n == 4\nprint \"end\"\n";
        for (std::uint64_t budget = 1; budget <= 13; ++budget) {
            Outcome plain = run(program, Revision::Current, Evaluation::Plain, {0, budget});
            for (Evaluation how : {Evaluation::Planned, Evaluation::Usual}) {
                Outcome planned = run(program, Revision::Current, how, {0, budget});
                EXPECT_EQ(planned.output, plain.output) << "budget " << budget;
                EXPECT_EQ(planned.errors, plain.errors) << "budget " << budget;
            }
        }
    });
}

} // namespace
