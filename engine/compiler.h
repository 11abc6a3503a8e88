// ZorvicCompiler: the facade through which a front end runs one program.
#pragma once

#include "callstack.h"
#include "engine_limits.h"
#include "parser.h"
#include "programfile.h"
#include "token.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace Vesk {

class Program;

class ZorvicCompiler {
public:
    explicit ZorvicCompiler(Revision revision = Revision::Current);
    virtual ~ZorvicCompiler();
    ZorvicCompiler(const ZorvicCompiler &) = delete;
    ZorvicCompiler &operator=(const ZorvicCompiler &) = delete;

    // Loads and executes a program; one run per object.
    Complex run(std::istream &stream);

    const std::string &outputText() const { return output; }
    const std::string &errorText() const { return errors; }
    bool hasErrors() const { return errorFlag; }
    Revision revision() const { return revision_; }

    // Where the `input` statement writes pending output and reads its line.
    // Defaults: the process's standard output and standard input.
    void setConsole(std::istream *in, std::ostream *out);

    // How lines are evaluated. Usually a short line goes the plain way on its first run
    // and through a plan, made then, on later runs. Plain evaluates every line plainly,
    // token list by token list: the reference the planned evaluation is checked
    // against. Planned makes every line's plan on its first run, so that the checks
    // see the plans of lines that run once.
    enum class Evaluation { Usual, Plain, Planned };
    void setEvaluation(Evaluation how) {
        parser->literal = how == Evaluation::Plain;
        planEveryLine_ = how == Evaluation::Planned;
    }
    void setPlainEvaluation(bool on) { setEvaluation(on ? Evaluation::Plain : Evaluation::Usual); }

    // Bounds a run, for embedders that must not hang (0: no bound, the default).
    // When a bound is reached the run ends as after an error, with a report; in an
    // interactive session every later step reports it again (and runs nothing, once
    // the calls are used up).
    struct Limits {
        std::uint64_t lines = 0;      // executed lines
        std::uint64_t iterations = 0; // function calls, operator applications, built-in steps
        // Program text read per load, includes counted in; 0 or anything above it means
        // kMaxProgramBytes, which always holds.
        std::uint64_t programBytes = 0;
    };
    void setLimits(Limits limits) {
        limits_ = limits;
        loadBytesLeft_ = programBound();
        parser->setIterationBudget(limits.iterations);
    }

    // Folders where `%include` looks for a relative name that is not found from the
    // current folder, in this order (none by default).
    void setIncludePath(std::vector<std::string> folders) { includePath_ = std::move(folders); }

    // The name of the main program in messages about reading it (default "the program").
    void setProgramName(std::string name) { programName_ = std::move(name); }
    // Why the main program could not be read to its end (nothing then runs), or empty.
    const std::string &readError() const { return readError_; }

    // May be called from another thread: the run ends at the next line, or at
    // once inside a long evaluation, with an error report.
    void requestStop() { parser->requestStop(); }

    // Evaluates `expression`, an expression of z, at each of `points` in the state the
    // run left (its functions, operators and variables), for a host that tabulates or
    // plots a function: the expression is lexed and planned once. A point whose
    // evaluation reports an error gives NaN; such errors are not kept. Leaves z set.
    std::vector<Complex> evaluateAt(const std::string &expression,
                                    const std::vector<Complex> &points);

    // Interactive use (interpreter.cpp): appends one line to the program and goes on
    // executing from where execution paused, normally the new line, until it passes
    // the last line entered so far or the run ends. Lines entered earlier stay part
    // of the program, so labels, procedures and definitions behave as in a file; a
    // false `if` on the last line skips the next line to be entered (or the block
    // it begins). Errors are reported in the result and then forgotten, so the
    // session goes on. A stop request ends the step with a report and is then
    // forgotten too. The output and errors of the step are moved into the result.
    struct StepResult {
        std::string output;
        std::string errors;
        bool isExpression = false; // the entered line was an expression statement
        Complex value;             // its value
        bool ended = false;        // exit, or return without a pending call
    };
    StepResult enterLine(const std::string &line);

    // Read-only queries for an interactive console, between steps.
    // How many `begin` blocks without their `end`, and `repeat`s without their
    // `until`, the lines entered so far leave open (interpreter.cpp).
    int openBlocks() const;
    // The names a line can use now, sorted: the keywords, the built-ins, the functions
    // defined so far and the variables that hold a value; no operator symbols.
    std::vector<std::string> knownNames() const;
    // The two-letter names in `line` that are read as the product of their two
    // letters (no function has that name), in the order they come.
    std::vector<std::string> productNames(const std::string &line) const;

    // Loader (loader.cpp).
    ZorvicFile load(std::istream &stream);
    ZorvicFile loadText(const std::string &text);

    // Interpreter (interpreter.cpp).
    Complex execute(ZorvicFile lines);

    void reportError(const std::string &message);
    void takeParserErrors() {
        if (parser->errorPending)
            moveParserErrors();
    }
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
    std::vector<std::string> keywords;
    CallStack callStack; // positions to return to, the last on top

private:
    struct Run;
    struct RunDeleter {
        void operator()(Run *run) const;
    };
    Complex runLines(Run &run);
    void initialise();
    void moveParserErrors();
    // What a stream being loaded holds: the main program (a file, or lines entered in
    // a session), the retained text of one loaded before (a reload: its lines are as
    // they were first read, so no byte-order mark or carriage return of theirs is
    // dropped again), or an included file (named by `fileName`).
    enum Text { MainText, RetainedText, IncludedText };
    void loadLines(std::istream &stream, Program &program, Text text, int depth,
                   const std::string *fileName = nullptr);
    void loadProgram(std::istream &stream, Program &program, Text text = MainText);

    Revision revision_;
    int includesThisLoad_ = 0;
    std::size_t programBound() const {
        return limits_.programBytes && limits_.programBytes < kMaxProgramBytes
                   ? static_cast<std::size_t>(limits_.programBytes)
                   : kMaxProgramBytes;
    }
    std::size_t loadBytesLeft_ = kMaxProgramBytes; // of the program text bound, this load
    bool loadStopped_ = false;      // the bound was passed: nothing more is read
    std::string programName_ = "the program";
    std::vector<std::string> includePath_;
    std::string findInclude(const std::string &name) const;
    void builtinDirective(const ZorvicLine &tokens);
    const std::string *directiveArgument(const ZorvicLine &tokens, const char *word);
    std::string readError_;
    Limits limits_;
    std::uint64_t linesExecuted_ = 0;
    std::string loadedText_; // by the last load, for a reload of lines given to execute
    bool namesAdded_ = false; // by %builtin since a session's last entered line
    bool planEveryLine_ = false;
    std::unique_ptr<Run, RunDeleter> session_; // the paused run of an interactive session
    std::istream *consoleIn_;
    std::ostream *consoleOut_;
};

} // namespace Vesk
