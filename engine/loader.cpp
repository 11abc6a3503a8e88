// Loader: reads a program line by line into token lines and carries out %include.
#include "compiler.h"
#include "engine_limits.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace Vesk {

ZorvicFile ZorvicCompiler::load(std::istream &stream) {
    ZorvicFile result;
    loadProgram(stream, result, nullptr);
    return result;
}

void ZorvicCompiler::loadProgram(std::istream &stream, ZorvicFile &result, LazyLines *lazy) {
    programText.clear();
    includesThisLoad_ = 0;
    result.clear();
    if (lazy) {
        lazy->texts.clear();
        lazy->lexed.clear();
    }
    loadLines(stream, result, true, 0, lazy);
}

namespace {
// Only a line whose first character (after white space) is "%" can be a directive:
// the marker is an operator token only when the line starts with it.
bool mayBeDirective(const std::string &line) {
    std::size_t k = line.find_first_not_of(" \t\n\v\f\r");
    return k != std::string::npos && line[k] == '%';
}
} // namespace

ZorvicFile ZorvicCompiler::loadText(const std::string &text) {
    std::istringstream stream(text);
    return load(stream);
}

// The line loop, shared by the main program and included files. Lines of any
// length are read; a carriage return before the line feed is dropped, as
// text-mode reading does elsewhere.
//
// With `lazy`, a line that cannot be a directive is kept as text and lexed when it
// first runs (or when a search for a label or block end looks at it). That gives the
// same tokens as lexing it now: the tables a line is lexed with change only through
// definitions, and a definition reloads the whole program at once.
void ZorvicCompiler::loadLines(std::istream &stream, ZorvicFile &result, bool mainProgram,
                               int depth, LazyLines *lazy) {
    std::string line;
    while (std::getline(stream, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (mainProgram) {
            programText += line;
            programText += '\n';
        }
        if (lazy && !mayBeDirective(line)) {
            result.emplace_back();
            lazy->texts.push_back(std::move(line));
            lazy->lexed.push_back(0);
            continue;
        }
        ZorvicLine tokens = parser->tokenize(line);
        if (tokens.empty() || !tokens.front().isOperator("%")) {
            result.push_back(std::move(tokens));
            if (lazy) {
                lazy->texts.emplace_back();
                lazy->lexed.push_back(1);
            }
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
        loadLines(file, result, false, depth + 1, lazy);
    }
}

} // namespace Vesk
