#include "run_program.h"

#include "console_compiler.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <functional>
#include <sstream>

namespace ZorvicTest {

namespace {
RunResult runOn(Vesk::ZorvicCompiler &engine, const std::string &program,
                const std::string &typed, std::string *console) {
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

// Every program of the test suite also runs through the plain evaluation, which
// must give byte for byte the same results as the planned one.
template <typename Engine>
RunResult runChecked(const std::string &program, Vesk::Revision revision,
                     const std::string &typed, std::string *console) {
    Engine engine(revision);
    std::string screen;
    RunResult result = runOn(engine, program, typed, &screen);
    RunResult plain;
    std::string plainScreen;
    onLargeStack([&] {
        Engine reference(revision);
        reference.setPlainEvaluation(true);
        plain = runOn(reference, program, typed, &plainScreen);
    });
    EXPECT_EQ(result.output, plain.output) << "planned and plain evaluation differ";
    EXPECT_EQ(result.errors, plain.errors) << "planned and plain evaluation differ";
    EXPECT_EQ(screen, plainScreen) << "planned and plain evaluation differ";
    EXPECT_EQ(result.value, plain.value) << "planned and plain evaluation differ";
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
