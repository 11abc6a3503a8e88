// Loader: reads a program line by line into token lines and carries out %include.
#include "compiler.h"
#include "engine_limits.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace Vesk {

ZorvicFile ZorvicCompiler::load(std::istream &stream) {
    programText.clear();
    includesThisLoad_ = 0;
    ZorvicFile result;
    loadLines(stream, result, true, 0);
    return result;
}

ZorvicFile ZorvicCompiler::loadText(const std::string &text) {
    std::istringstream stream(text);
    return load(stream);
}

// The line loop, shared by the main program and included files. Lines of any
// length are read; a carriage return before the line feed is dropped, as
// text-mode reading does elsewhere.
void ZorvicCompiler::loadLines(std::istream &stream, ZorvicFile &result, bool mainProgram,
                               int depth) {
    std::string line;
    while (std::getline(stream, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (mainProgram) {
            programText += line;
            programText += '\n';
        }
        ZorvicLine tokens = parser->tokenize(line);
        if (tokens.empty() || !tokens.front().isOperator("%")) {
            result.push_back(std::move(tokens));
            continue;
        }
        if (tokens.size() == 1)
            continue;
        if (!tokens[1].isFunctionName("include")) {
            reportError("Invalid preprocessor directive\n");
            continue;
        }
        if (tokens.size() != 3 || tokens[2].kind != String) {
            reportError("Invalid 'include' preprocessor statement\n");
            continue;
        }
        const std::string &name = tokens[2].name;
        if (depth >= kMaxIncludeDepth) {
            reportError("Include nesting too deep: " + name + "\n");
            continue;
        }
        if (++includesThisLoad_ > kMaxIncludes) {
            reportError("Too many included files: " + name + "\n");
            continue;
        }
        std::error_code ec;
        std::ifstream file;
        if (!std::filesystem::is_directory(name, ec))
            file.open(name);
        if (!file.is_open()) {
            reportError("Unable to open include file " + name + "\n");
            continue;
        }
        loadLines(file, result, false, depth + 1);
    }
}

} // namespace Vesk
