#include "run_program.h"

#include "console_compiler.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <functional>
#include <sstream>

namespace ZorvicTest {

namespace {

// No program of the suite runs this many lines: one that does has gone wrong, and
// fails with the budget's message rather than hang the suite.
constexpr std::uint64_t kLineBudget = 10'000'000;

RunResult runOn(Vesk::ZorvicCompiler &engine, const std::string &program,
                const std::string &typed, std::string *console) {
    engine.setLimits({kLineBudget, 0});
    std::istringstream source(program), keyboard(typed);
    std::ostringstream screen;
    engine.setConsole(&keyboard, &screen);
    RunResult result;
    result.value = engine.run(source);
    result.output = engine.outputText();
    result.errors = engine.errorText();
    result.hasErrors = engine.hasErrors();
    if (console)
        *console += screen.str();
    return result;
}

} // namespace

void onLargeStack(const std::function<void()> &job) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 512u << 20);
    pthread_t thread;
    auto start = [](void *arg) -> void * {
        (*static_cast<const std::function<void()> *>(arg))();
        return nullptr;
    };
    if (pthread_create(&thread, &attributes, start, const_cast<std::function<void()> *>(&job)))
        job();
    else
        pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

namespace {

// Every program of the test suite also runs through the plain evaluation and with
// every line planned from its first run, which must give byte for byte the same
// results as the usual mix of the two.
template <typename Engine>
RunResult runChecked(const std::string &program, Vesk::Revision revision,
                     const std::string &typed, std::string *console) {
    using Evaluation = Vesk::ZorvicCompiler::Evaluation;
    Engine engine(revision);
    std::string screen;
    RunResult result = runOn(engine, program, typed, &screen);
    for (Evaluation how : {Evaluation::Plain, Evaluation::Planned}) {
        const char *which = how == Evaluation::Plain ? "the plain evaluation differs"
                                                     : "the planned evaluation differs";
        RunResult other;
        std::string otherScreen;
        onLargeStack([&] {
            Engine reference(revision);
            reference.setEvaluation(how);
            other = runOn(reference, program, typed, &otherScreen);
        });
        EXPECT_EQ(result.output, other.output) << which;
        EXPECT_EQ(result.errors, other.errors) << which;
        EXPECT_EQ(screen, otherScreen) << which;
        EXPECT_EQ(result.value, other.value) << which;
    }
    if (console)
        *console += screen;
    return result;
}

} // namespace

RunResult runProgram(const std::string &program, Vesk::Revision revision,
                     const std::string &typed, std::string *console) {
    return runChecked<Vesk::ZorvicCompiler>(program, revision, typed, console);
}

RunResult runConsoleProgram(const std::string &program, Vesk::Revision revision,
                            const std::string &typed) {
    return runChecked<Vesk::ConsoleCompiler>(program, revision, typed, nullptr);
}

} // namespace ZorvicTest
