// Micro-benchmarks of the engine's pieces: lexing a line, evaluating typical lines
// (planned and plainly), reloading a program, and whole small runs.
#include "compiler.h"
#include "planned.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

namespace {

using Vesk::ZorvicCompiler;

constexpr const char *kCounter = "cnt += 1";
constexpr const char *kAccumulate = "acc += cnt";
constexpr const char *kCondition = "cnt == 1000000";
constexpr const char *kCall = "acc += poly(cnt / 1000)";
constexpr const char *kComplex = "acc += sin(z) + log(z) + e^z + z^1.5 + 1/z";
constexpr const char *kPrint = "print \"cnt = \" cnt \", acc = \" acc \"\\n\"";

// An engine with the names the typical lines use, as a run would have them.
void prepare(ZorvicCompiler &engine) {
    Vesk::Parser &parser = engine.engineParser();
    parser.setVariable("cnt", {1, 0});
    parser.setVariable("acc", {0, 0});
    parser.setVariable("z", {0.5, 0.5});
    parser.defineFunctionText("poly", "t", "t*t+1");
}

void tokenizeLine(benchmark::State &state, const char *text) {
    ZorvicCompiler engine;
    prepare(engine);
    const std::string line = text;
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.engineParser().tokenize(line));
}
BENCHMARK_CAPTURE(tokenizeLine, counter, kCounter);
BENCHMARK_CAPTURE(tokenizeLine, call, kCall);
BENCHMARK_CAPTURE(tokenizeLine, complex, kComplex);
BENCHMARK_CAPTURE(tokenizeLine, print, kPrint);

// Typical lines' expressions, evaluated as a run does (through their plans, made on
// the first evaluation and kept) or plainly (the level-by-level reference).
void timeLine(benchmark::State &state, const char *text, bool planned) {
    ZorvicCompiler engine;
    prepare(engine);
    Vesk::Parser &parser = engine.engineParser();
    const Vesk::ZorvicLine tokens = parser.tokenize(text);
    Vesk::PlanSlot slot;
    for (auto _ : state)
        benchmark::DoNotOptimize(planned ? parser.evaluatePlanned(tokens, slot)
                                         : parser.evaluateNumber(tokens));
    if (parser.errorPending)
        state.SkipWithError(parser.pendingErrors.c_str());
}
void evaluateLine(benchmark::State &state, const char *text) { timeLine(state, text, true); }
void evaluateLinePlainly(benchmark::State &state, const char *text) {
    timeLine(state, text, false);
}
#define ZORVIC_LINES(f)                                                                    \
    BENCHMARK_CAPTURE(f, counter, kCounter);                                               \
    BENCHMARK_CAPTURE(f, accumulate, kAccumulate);                                         \
    BENCHMARK_CAPTURE(f, condition, kCondition);                                           \
    BENCHMARK_CAPTURE(f, call, kCall);                                                     \
    BENCHMARK_CAPTURE(f, complex, kComplex)
ZORVIC_LINES(evaluateLine);
ZORVIC_LINES(evaluateLinePlainly);

// The same ten-line block as the padding of the 20,000-line workloads.
std::string paddedProgram(int lines) {
    std::string text;
    for (int n = 0, k = 0; n < lines; ++k) {
        const std::string block = std::to_string(k);
        const std::string rows[] = {
            "// padding block " + block + ": never executed",
            "val = " + block + " * 3 + 1",
            "wav = sin(val / 7) + cos(0.5i)",
            "if val > 100",
            "val = val - " + block,
            "tot = tot + val ^ 2",
            "print \"block " + block + ": \" val \"\\n\"",
            "res = log(val + 2i) * (val - 1)",
            "pct = pct + 1",
            "tmp = (val + 1) / (val + 2)",
        };
        for (const std::string &row : rows) {
            if (n++ == lines)
                break;
            text += row;
            text += '\n';
        }
    }
    return text;
}

// What a `function` or `operator` statement costs: the whole program is loaded again.
void reload(benchmark::State &state) {
    const int lines = static_cast<int>(state.range(0));
    const std::string text = paddedProgram(lines);
    ZorvicCompiler engine;
    prepare(engine);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine.loadText(text));
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(reload)->Arg(100)->Arg(20000)->Unit(benchmark::kMicrosecond);

// A fresh engine and its run, as the console runner does them.
void runProgram(benchmark::State &state, const char *program, int linesExecuted) {
    const std::string text = program;
    for (auto _ : state) {
        ZorvicCompiler engine;
        std::istringstream stream(text);
        benchmark::DoNotOptimize(engine.run(stream));
        if (engine.hasErrors()) {
            state.SkipWithError(engine.errorText().c_str());
            break;
        }
    }
    if (linesExecuted > 0)
        state.SetItemsProcessed(state.iterations() * linesExecuted);
}
BENCHMARK_CAPTURE(runProgram, empty, "", 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(runProgram, countTo1000,
                  "acc = 0\ncnt = 0\nrepeat\ncnt += 1\nacc += cnt\nuntil cnt == 1000\n", 3002)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(runProgram, gotoTo1000,
                  "cnt = 0\nlabel \"top\"\ncnt += 1\nif cnt < 1000\ngoto \"top\"\n", 4001)
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
