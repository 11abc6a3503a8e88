// Shared by the fuzz targets that run whole programs.
#pragma once

#include "compiler.h"

#include <cstdlib>
#include <sstream>
#include <string>

namespace ZorvicFuzz {

struct Outcome {
    std::string output, errors;
};

// One bounded run; `input` lines come from an empty keyboard.
using Evaluation = Vesk::ZorvicCompiler::Evaluation;

inline Outcome runBounded(const std::string &program, Vesk::Revision revision, Evaluation how) {
    Vesk::ZorvicCompiler engine(revision);
    engine.setLimits({2000, 2000, 1 << 20});
    engine.setEvaluation(how);
    std::istringstream keyboard, source(program);
    std::ostringstream screen;
    engine.setConsole(&keyboard, &screen);
    engine.run(source);
    return {screen.str() + engine.outputText(), engine.errorText()};
}

// Runs the program every way under both revisions; a difference between a planned
// and the plain evaluation is a finding.
inline void runBothWays(const std::string &program) {
    for (Vesk::Revision revision : {Vesk::Revision::Current, Vesk::Revision::Earlier}) {
        Outcome plain = runBounded(program, revision, Evaluation::Plain);
        for (Evaluation how : {Evaluation::Planned, Evaluation::Usual}) {
            Outcome planned = runBounded(program, revision, how);
            if (planned.output != plain.output || planned.errors != plain.errors)
                std::abort();
        }
    }
}

} // namespace ZorvicFuzz
