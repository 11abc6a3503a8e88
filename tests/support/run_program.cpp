#include "run_program.h"

#include "console_compiler.h"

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

RunResult runProgram(const std::string &program, Vesk::Revision revision,
                     const std::string &typed, std::string *console) {
    Vesk::ZorvicCompiler engine(revision);
    return runOn(engine, program, typed, console);
}

RunResult runConsoleProgram(const std::string &program, Vesk::Revision revision,
                            const std::string &typed) {
    Vesk::ConsoleCompiler engine(revision);
    return runOn(engine, program, typed, nullptr);
}

} // namespace ZorvicTest
