// ZorvicCompiler: the facade through which a front end runs one program.
#pragma once

#include "parser.h"
#include "token.h"

#include <deque>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace Vesk {

class ZorvicCompiler {
public:
    explicit ZorvicCompiler(Revision revision = Revision::Current);
    virtual ~ZorvicCompiler();
    ZorvicCompiler(const ZorvicCompiler &) = delete;
    ZorvicCompiler &operator=(const ZorvicCompiler &) = delete;

    // Loads and executes a program; one run per object.
    Complex run(std::istream &stream);

    std::string outputText() const { return output; }
    std::string errorText() const { return errors; }
    bool hasErrors() const { return errorFlag; }
    Revision revision() const { return revision_; }

    // Where the `input` statement writes pending output and reads its line.
    // Defaults: the process's standard output and standard input.
    void setConsole(std::istream *in, std::ostream *out);

    // May be called from another thread: the run ends at the next line, or at
    // once inside a long evaluation, with an error report.
    void requestStop() { parser->requestStop(); }

    // Loader (loader.cpp).
    ZorvicFile load(std::istream &stream);
    ZorvicFile loadText(const std::string &text);

    // Interpreter (interpreter.cpp).
    Complex execute(ZorvicFile lines);

    void reportError(const std::string &message);
    void takeParserErrors();
    void registerKeyword(const std::string &word);

    Parser &engineParser() { return *parser; }
    const std::vector<std::string> &keywordList() const { return keywords; }

protected:
    // Host hook: gets lines whose first token is a FunctionName that is not a
    // built-in statement. Returns true when it carried the line out.
    virtual bool handleStatement(const ZorvicFile &lines, const ZorvicLine &tokens);

    std::string output;
    std::string errors;
    bool errorFlag = false;
    std::unique_ptr<Parser> parser;
    long currentLine = -1;
    std::string programText;
    std::vector<std::string> keywords;
    std::deque<std::size_t> callStack;

private:
    struct Run;
    void initialise();
    void loadLines(std::istream &stream, ZorvicFile &result, bool mainProgram, int depth);

    Revision revision_;
    std::istream *consoleIn_;
    std::ostream *consoleOut_;
};

} // namespace Vesk
