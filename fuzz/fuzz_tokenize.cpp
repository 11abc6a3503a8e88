// Fuzz target: the lexer on arbitrary bytes, under both revisions.
#include "compiler.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Tokenizes the input with one engine per revision and turns each token back into text; no results
// are compared, so only a crash, hang or sanitizer report counts as a finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // Static, so both engines are built once, on the first input, and any state they keep carries
    // over to later inputs.
    static Vesk::ZorvicCompiler current(Vesk::Revision::Current);
    static Vesk::ZorvicCompiler earlier(Vesk::Revision::Earlier);
    std::string text(reinterpret_cast<const char *>(data), size);
    for (Vesk::ZorvicCompiler *engine : {&current, &earlier}) {
        Vesk::Parser &parser = engine->engineParser();
        for (const Vesk::Token &t : parser.tokenize(text))
            (void)parser.tokenText(t);
    }
    return 0;
}
