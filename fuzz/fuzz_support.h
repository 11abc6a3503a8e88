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
inline Outcome runBounded(const std::string &program, Vesk::Revision revision, bool plain) {
    Vesk::ZorvicCompiler engine(revision);
    engine.setLimits({2000, 2000, 1 << 20});
    engine.setPlainEvaluation(plain);
    std::istringstream keyboard, source(program);
    std::ostringstream screen;
    engine.setConsole(&keyboard, &screen);
    engine.run(source);
    return {screen.str() + engine.outputText(), engine.errorText()};
}

// Runs the program both ways under both revisions; a difference between the planned
// and the plain evaluation is a finding.
inline void runBothWays(const std::string &program) {
    for (Vesk::Revision revision : {Vesk::Revision::Current, Vesk::Revision::Earlier}) {
        Outcome planned = runBounded(program, revision, false);
        Outcome plain = runBounded(program, revision, true);
        if (planned.output != plain.output || planned.errors != plain.errors)
            std::abort();
    }
}

} // namespace ZorvicFuzz
