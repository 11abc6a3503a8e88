// A stop requested from another thread while a line runs: it ends runs that
// would take hours inside the long built-ins and nested calls, and the run
// reports the line it cut short, the last line too.
#include "compiler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <istream>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>

namespace {

using Vesk::ZorvicCompiler;

// Answers the first read of `input` with `line` and tells that the run has got
// there, so the stop surely comes during the line that holds the `input`.
class SignallingInput : public std::streambuf {
public:
    explicit SignallingInput(std::string line) : line_(std::move(line)) {}
    std::future<void> reached() { return reached_.get_future(); }

protected:
    int_type underflow() override {
        if (served_) return traits_type::eof();
        served_ = true;
        reached_.set_value();
        setg(line_.data(), line_.data(), line_.data() + line_.size());
        return traits_type::to_int_type(line_[0]);
    }

private:
    std::string line_;
    bool served_ = false;
    std::promise<void> reached_;
};

// 2^30 evaluations of `g` through `derive` of `derive` ... of `derive`.
std::string nestedDerivatives() {
    std::string text = "function \"g\" x*x + 1\nfunction \"d1\" derive(\"g\", x+0)\n";
    for (int k = 2; k <= 30; ++k)
        text += "function \"d" + std::to_string(k) + "\" derive(\"d" + std::to_string(k - 1) +
                "\", x+0)\n";
    return text;
}

// 2^levels calls of binomcdf, each looping over k.
std::string nestedBinomcdf(int levels = 30) {
    std::string text = "function \"b1\" binomcdf(99, 99, 0.5) + x\n";
    for (int k = 2; k <= levels; ++k)
        text += "function \"b" + std::to_string(k) + "\" b" + std::to_string(k - 1) + "(x) + b" +
                std::to_string(k - 1) + "(x+1)\n";
    return text;
}

struct StopCase {
    const char *name;
    std::string program; // the line with `input` is cut short by the stop
    std::string errors;
};

void PrintTo(const StopCase &c, std::ostream *out) {
    *out << c.name;
}

class StopDuringALine : public ::testing::TestWithParam<StopCase> {};

// Runs `text`, whose line with `input` signals when the run is there, asks for a stop
// a moment later and returns the error text of the run.
std::string errorsOfRunStoppedAfterInput(const std::string &text) {
    ZorvicCompiler engine;
    SignallingInput typed("3\n");
    std::istream in(&typed);
    std::ostringstream console;
    engine.setConsole(&in, &console);
    std::future<void> reached = typed.reached();
    std::istringstream program(text);
    std::thread run([&] { engine.run(program); });

    reached.wait();
    // Not a measurement: a moment more only makes it likelier that the stop
    // finds the run deep inside the built-in or the loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    engine.requestStop();
    auto ended = std::async(std::launch::async, [&] { run.join(); });
    if (ended.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        ADD_FAILURE() << "the run went on after the stop";
        std::abort(); // the engine is still in use on the other thread
    }
    return engine.errorText();
}

TEST_P(StopDuringALine, EndsTheRunAndReportsTheLine) {
    EXPECT_EQ(errorsOfRunStoppedAfterInput(GetParam().program), GetParam().errors);
}

INSTANTIATE_TEST_SUITE_P(
    LongRuns, StopDuringALine,
    ::testing::Values(StopCase{"SolveLastLine",
                               "function \"g\" x*x + 1\nr = solve(\"g\", input, 1e18)",
                               "Line 2: Error: The run was stopped\n"},
                      StopCase{"SolveThenMoreLines",
                               "function \"g\" x*x + 1\nr = solve(\"g\", input, 1e18)\nprint 1",
                               "Line 2: Error: The run was stopped\n"},
                      StopCase{"DeriveOfDeriveLastLine", nestedDerivatives() + "print d30(input)",
                               "Line 32: Error: The run was stopped\n"},
                      StopCase{"BinomcdfInNestedCalls",
                               nestedBinomcdf() + "r = b30(input)\nprint r",
                               "Line 31: Error: The run was stopped\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// A stop ends a loop that would never end, also one whose lines run from their
// records, one after another; it is reported with one of the loop's lines.
TEST(StopDuringALoop, EndsTheRunAtALineOfTheLoop) {
    struct Loop {
        const char *lines; // after the first line, which reads input
        int first, last;   // the loop's lines
    };
    for (const Loop &loop : {Loop{"repeat\nk += 1\nuntil k == 0\n", 2, 4},
                             Loop{"function \"f\" \"x\" x*2\nrepeat\nk += f(1)\nuntil k == 0\n", 3,
                                  5}}) {
        SCOPED_TRACE(loop.lines);
        const std::string errors =
            errorsOfRunStoppedAfterInput(std::string("k = input\n") + loop.lines);
        bool atALoopLine = false;
        for (int line = loop.first; line <= loop.last; ++line)
            atALoopLine = atALoopLine ||
                          errors == "Line " + std::to_string(line) + ": Error: The run was stopped\n";
        EXPECT_TRUE(atALoopLine) << errors;
    }
}

// A loop that spends nearly all its time in one line's evaluation: the stop cuts that
// line short and is reported with it, before the loop goes on with its unwound value
// (the assignment is abandoned: r stays 0, and line 12 would print).
TEST(StopDuringALoop, ReportsTheLineItCutShort) {
    // Line 1 reads input, lines 2 to 7 define b1 to b6 (64 binomcdf, a short time,
    // so the stop comes in a later round, when the loop's lines run from their
    // records), line 8 is the repeat.
    const std::string errors = errorsOfRunStoppedAfterInput(
        "k = input\n" + nestedBinomcdf(6) +
        "repeat\nr = 0\nr = b6(k)\nif r == 0\nprint \"unwound\"\nuntil k == 0\n");
    EXPECT_EQ(errors, "Line 10: Error: The run was stopped\n");
}

} // namespace
