// ConsoleCompiler: adds the `vesk` credit statement to the engine.
#include "console_compiler.h"

namespace Vesk {

ConsoleCompiler::ConsoleCompiler(Revision revision) : ZorvicCompiler(revision) {
    // The earlier revision has no host hook, so "vesk" stays an ordinary name there.
    if (revision == Revision::Current)
        registerKeyword("vesk");
}

// vesk: writes the credit line; any tokens after it are ignored
bool ConsoleCompiler::handleStatement(const ZorvicFile &lines, const ZorvicLine &tokens) {
    if (ZorvicCompiler::handleStatement(lines, tokens))
        return true;
    if (tokens.front().name != "vesk")
        return false;
    output += "\nZorvic console version, made by Vesk Drunvel\n";
    return true;
}

} // namespace Vesk
