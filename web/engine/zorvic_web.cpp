// The engine's entry points for the browser playground's worker (and the Node check):
// one program per run on a fresh engine, whose state the plot then evaluates in.
#include "compiler.h"

#include <emscripten/emscripten.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Session {
    std::unique_ptr<Vesk::ZorvicCompiler> engine;
    std::istringstream typed;   // what `input` reads, one line per call
    std::ostringstream console; // output that `input` pushed out before reading
    std::string output;
};

Session session;

} // namespace

extern "C" {

// Runs `program` with `typed` as the lines `input` reads. Returns 1 when the program
// reported errors, else 0.
EMSCRIPTEN_KEEPALIVE int zorvicRun(const char *program, const char *typed) {
    session.engine = std::make_unique<Vesk::ZorvicCompiler>();
    session.engine->setIncludePath({"/zorvic"}); // the prelude built into the module
    session.typed.clear();
    session.typed.str(typed);
    session.console.str("");
    session.engine->setConsole(&session.typed, &session.console);
    std::istringstream text(program);
    session.engine->run(text);
    session.output = session.console.str() + session.engine->outputText();
    return session.engine->hasErrors() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char *zorvicOutput() { return session.output.c_str(); }

EMSCRIPTEN_KEEPALIVE const char *zorvicErrors() {
    return session.engine ? session.engine->errorText().c_str() : "";
}

// Evaluates `expression` of z in the state of the last run at `count` points given as
// (re, im) pairs in `values`, which receives the results in their place.
EMSCRIPTEN_KEEPALIVE int zorvicEvaluate(const char *expression, double *values, int count) {
    if (!session.engine || count < 0)
        return 0;
    std::vector<Vesk::Complex> points(static_cast<std::size_t>(count));
    for (std::size_t k = 0; k < points.size(); ++k)
        points[k] = {values[2 * k], values[2 * k + 1]};
    std::vector<Vesk::Complex> results = session.engine->evaluateAt(expression, points);
    for (std::size_t k = 0; k < results.size(); ++k) {
        values[2 * k] = results[k].real();
        values[2 * k + 1] = results[k].imag();
    }
    return count;
}

} // extern "C"
