// Runs a Zorvic program on a fresh engine and collects what it produced.
#pragma once

#include "compiler.h"

#include <functional>
#include <string>
#include <vector>

namespace ZorvicTest {

struct RunResult {
    std::string output;
    std::string errors;
    bool hasErrors = false;
    Vesk::Complex value;
};

// `input` lines are read from `typed`; whatever `input` flushes before reading is
// appended to `console` when given.
RunResult runProgram(const std::string &program,
                     Vesk::Revision revision = Vesk::Revision::Current,
                     const std::string &typed = "", std::string *console = nullptr);

// A program from its lines, joined with line feeds.
inline std::string joinLines(const std::vector<std::string> &lines) {
    std::string text;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (k > 0)
            text += '\n';
        text += lines[k];
    }
    return text;
}

// Runs `job` on a thread with a large stack: the plain evaluation recurses through
// every token list and needs more stack than the planned one, most of all under
// the sanitizers.
void onLargeStack(const std::function<void()> &job);

// The console runner's engine: the facade plus its `vesk` statement.
RunResult runConsoleProgram(const std::string &program,
                            Vesk::Revision revision = Vesk::Revision::Current,
                            const std::string &typed = "");

} // namespace ZorvicTest
