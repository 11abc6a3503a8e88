// Loader: reads a program line by line into token lines and carries out %include.
#include "compiler.h"
#include "engine_limits.h"

#include <algorithm>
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
    loadBytesLeft_ = programBound();
    loadStopped_ = false;
    readError_.clear();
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

enum class LineRead { Line, End, OverBound };

// Reads the next line, without its line feed, into `line`. Every byte taken from the
// stream, line feed included, is counted off `budget`; once more than the budget has
// been read the line is abandoned, so an endless line costs no more than the bound.
LineRead readLine(std::istream &stream, std::string &line, std::size_t &budget) {
    line.clear();
    char chunk[4096];
    for (;;) {
        stream.getline(chunk, sizeof chunk);
        auto got = static_cast<std::size_t>(stream.gcount());
        if (got > budget) {
            budget = 0;
            return LineRead::OverBound;
        }
        budget -= got;
        if (stream.bad())
            return LineRead::End;
        if (!stream.fail()) {
            // A line feed ended the line, unless the stream ended first.
            line.append(chunk, stream.eof() ? got : got - 1);
            return LineRead::Line;
        }
        // Grow by doubling, but never far past what the bound can still let in.
        if (line.size() + got > line.capacity())
            line.reserve(std::min(2 * line.capacity(), line.size() + got + budget));
        line.append(chunk, got);
        if (stream.eof())
            return line.empty() ? LineRead::End : LineRead::Line;
        stream.clear(); // the chunk was full: the line goes on
    }
}

// A UTF-8 byte-order mark before the first line is not part of the program.
void dropByteOrderMark(std::string &line) {
    if (line.compare(0, 3, "\xEF\xBB\xBF") == 0)
        line.erase(0, 3);
}
} // namespace

ZorvicFile ZorvicCompiler::loadText(const std::string &text) {
    std::istringstream stream(text);
    return load(stream);
}

// The line loop, shared by the main program and included files. Lines of any
// length are read, up to the bound on the program text of one load; a carriage
// return before the line feed is dropped, as text-mode reading does elsewhere.
//
// With `lazy`, a line that cannot be a directive is kept as text and lexed when it
// first runs (or when a search for a label or block end looks at it). That gives the
// same tokens as lexing it now: the tables a line is lexed with change only through
// definitions, and a definition reloads the whole program at once.
void ZorvicCompiler::loadLines(std::istream &stream, ZorvicFile &result, bool mainProgram,
                               int depth, LazyLines *lazy, const std::string *fileName) {
    std::string line;
    for (bool first = true; !loadStopped_; first = false) {
        LineRead read = readLine(stream, line, loadBytesLeft_);
        if (read == LineRead::OverBound) {
            loadStopped_ = true;
            reportError("Program too large: " + (fileName ? *fileName : programName_) +
                        " takes the program text past " + std::to_string(programBound()) +
                        " bytes\n");
            return;
        }
        if (read == LineRead::End)
            break;
        if (first)
            dropByteOrderMark(line);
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
        ProgramFile file(name);
        if (!file.isOpen()) {
            reportError("Unable to open include file " + name + "\n");
            continue;
        }
        loadLines(file, result, false, depth + 1, lazy, &name);
    }
    if (stream.bad()) {
        std::string reason = readErrorOf(stream);
        if (fileName) {
            reportError("Unable to read include file " + *fileName + ": " + reason + "\n");
        } else if (mainProgram) {
            // A program read only in part must not run as if it were whole.
            readError_ = reason;
            loadStopped_ = true;
            reportError("Unable to read " + programName_ + ": " + reason + "\n");
        }
    }
}

} // namespace Vesk
