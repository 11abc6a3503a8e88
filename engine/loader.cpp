// Loader: reads a program line by line into its text and lines (program.h) and
// carries out the directives, %include and %builtin.
#include "compiler.h"
#include "engine_limits.h"
#include "program.h"
#include "programfile.h"

#include <filesystem>
#include <sstream>

namespace Vesk {

// Every line is lexed under the tables as the whole load leaves them, so that a line
// before a %builtin sees the name too, as it does when it runs.
// The text is retained: a program executed from these lines reloads it after a
// definition.
ZorvicFile ZorvicCompiler::load(std::istream &stream) {
    Program program(*parser);
    loadProgram(stream, program);
    loadedText_ = program.programText();
    return program.lexAll();
}

void ZorvicCompiler::loadProgram(std::istream &stream, Program &program, Text text) {
    includesThisLoad_ = 0;
    loadBytesLeft_ = programBound();
    loadStopped_ = false;
    readError_.clear();
    program.clear();
    // The text of a regular file is kept whole: room for it at once spares the copies
    // of a growing string, which would hold a long program twice over for a moment.
    if (const auto *file = dynamic_cast<const ProgramFile *>(&stream))
        program.reserveMainText(static_cast<std::size_t>(
            std::min<std::uintmax_t>(file->sizeHint() + 1, programBound())));
    loadLines(stream, program, text, 0);
}

namespace {
// Only a line whose first character (after white space) is "%" can be a directive:
// the marker is an operator token only when the line starts with it.
bool mayBeDirective(const std::string &line) { return startsAfterSpace(line, "%"); }

using LineRead = ProgramFile::LineRead;

// Reads the next line, without its line feed, into `line`. Every byte taken from the
// stream, line feed included, is counted off `budget`; once more than the budget has
// been read the line is abandoned, so an endless line costs no more than the bound.
// `file`: the stream when it is a ProgramFile, which finds its lines itself.
LineRead readLine(std::istream &stream, ProgramFile *file, std::string &line,
                  std::size_t &budget) {
    if (file)
        return file->readLine(line, budget);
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
        line.append(chunk, got);
        if (stream.eof())
            return line.empty() ? LineRead::End : LineRead::Line;
        stream.clear(); // the chunk was full: the line goes on
    }
}

// `%builtin "name"`: the word is not a registered function, so that programs keep it
// as a name of their own.
bool isBuiltinDirective(const ZorvicLine &tokens) {
    return tokens.size() >= 2 && tokens[1].kind == Variable && tokens[1].text == "builtin";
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

// %builtin "name": makes a built-in that programs get only on request (the complex
// prelude's) a function name. Lines are lexed when they run, so every line sees it.
void ZorvicCompiler::builtinDirective(const ZorvicLine &tokens) {
    const std::string *argument = directiveArgument(tokens, "builtin");
    if (!argument)
        return;
    bool newName = parser->functionTable.count(*argument) == 0;
    if (!parser->enableBuiltin(*argument))
        reportError("Unknown built-in " + *argument + "\n");
    else if (newName)
        namesAdded_ = true;
}

// The one string of a directive `%WORD "text"`, or null after reporting another form.
const std::string *ZorvicCompiler::directiveArgument(const ZorvicLine &tokens,
                                                     const char *word) {
    if (tokens.size() != 3 || tokens[2].kind != String) {
        reportError(std::string("Invalid '") + word + "' preprocessor statement\n");
        return nullptr;
    }
    return &tokens[2].text;
}

// A relative name that is not found from the current folder is looked for in the
// include path, folder by folder; the name itself when it is found nowhere.
std::string ZorvicCompiler::findInclude(const std::string &name) const {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (includePath_.empty() || name.empty() || fs::path(name).is_absolute() ||
        fs::exists(name, ec))
        return name;
    for (const std::string &folder : includePath_) {
        fs::path candidate = fs::path(folder) / name;
        if (fs::is_regular_file(candidate, ec))
            return candidate.string();
    }
    return name;
}

// The line loop, shared by the main program and included files. Lines of any
// length are read, up to the bound on the program text of one load; a carriage
// return before the line feed is dropped, as text-mode reading does elsewhere.
//
// A line is kept as text and lexed when it is needed: that gives the same tokens as
// lexing it now, since the tables a line is lexed with change only through
// definitions, and a definition reloads the whole program at once. Only a line that
// may be a directive is lexed here.
void ZorvicCompiler::loadLines(std::istream &stream, Program &program, Text text,
                               int depth, const std::string *fileName) {
    std::string line;
    auto *programFile = dynamic_cast<ProgramFile *>(&stream);
    for (bool first = true; !loadStopped_; first = false) {
        LineRead read = readLine(stream, programFile, line, loadBytesLeft_);
        if (read == LineRead::OverBound) {
            loadStopped_ = true;
            reportError("Program too large: " + (fileName ? *fileName : programName_) +
                        " takes the program text past " + std::to_string(programBound()) +
                        " bytes\n");
            return;
        }
        if (read == LineRead::End)
            break;
        // The retained text's lines are as they were first read.
        bool asRead = text == RetainedText;
        if (first && !asRead)
            dropByteOrderMark(line);
        if (!asRead && !line.empty() && line.back() == '\r')
            line.pop_back();
        ZorvicLine tokens;
        if (mayBeDirective(line))
            tokens = parser->tokenize(line);
        bool directive = !tokens.empty() && tokens.front().isOperator("%");
        if (text != IncludedText)
            program.addMainLine(line, !directive);
        else if (!directive)
            program.addIncludedLine(line);
        if (!directive)
            continue;
        program.noteDirective();
        if (tokens.size() == 1)
            continue;
        // Only the current revision has built-ins to give.
        if (isBuiltinDirective(tokens) && revision_ == Revision::Current) {
            builtinDirective(tokens);
            continue;
        }
        if (!tokens[1].isFunctionName("include")) {
            reportError("Invalid preprocessor directive\n");
            continue;
        }
        const std::string *argument = directiveArgument(tokens, "include");
        if (!argument)
            continue;
        const std::string &name = *argument;
        if (depth >= kMaxIncludeDepth) {
            reportError("Include nesting too deep: " + name + "\n");
            continue;
        }
        if (++includesThisLoad_ > kMaxIncludes) {
            reportError("Too many included files: " + name + "\n");
            continue;
        }
        ProgramFile file(findInclude(name));
        if (!file.isOpen()) {
            reportError("Unable to open include file " + name + "\n");
            continue;
        }
        loadLines(file, program, IncludedText, depth + 1, &name);
    }
    if (stream.bad()) {
        std::string reason = readErrorOf(stream);
        if (fileName) {
            reportError("Unable to read include file " + *fileName + ": " + reason + "\n");
        } else if (text != IncludedText) {
            // A program read only in part must not run as if it were whole.
            readError_ = reason;
            loadStopped_ = true;
            reportError("Unable to read " + programName_ + ": " + reason + "\n");
        }
    }
}

} // namespace Vesk
