// Interpreter: the main loop, which runs the loaded lines one statement per line
// (each the plain or the planned way, see run.h), and interactive sessions, whose
// program grows while it runs.
#include "engine_limits.h"
#include "run.h"

#include <sstream>
#include <string>

namespace Vesk {

namespace {
constexpr const char *kRunStopped = "Error: The run was stopped\n";
} // namespace

void ZorvicCompiler::RunDeleter::operator()(Run *run) const {
    delete run;
}

Complex ZorvicCompiler::run(std::istream &stream) {
    Run run{*this, *parser};
    loadProgram(stream, run.program);
    return runLines(run);
}

Complex ZorvicCompiler::execute(ZorvicFile program) {
    Run run{*this, *parser};
    run.program.retainText(loadedText_);
    for (ZorvicLine &line : program)
        run.program.addLexedLine(std::move(line));
    return runLines(run);
}

// The main loop: runs from the run's position until it passes the last line, the
// run ends, or (in a file) an error stops it before the next line.
Complex ZorvicCompiler::runLines(Run &run) {
    // A stop requested before the run is reported at its first line; one requested
    // while a line runs, with that line, after it.
    if (run.position < run.program.size() && !errorFlag && parser->stopRequested()) {
        currentLine = static_cast<long>(run.position) + 1;
        reportError(kRunStopped);
        return {0, 0};
    }
    const bool plain = parser->literal;
    while (run.position < run.program.size()) {
        if (errorFlag) {
            if (run.interactive)
                return {0, 0};
            reportError("Errors not allowed, for now.");
            return {0, 0};
        }
        // The lines a loop keeps records for run on their own until one needs this
        // loop; then this loop runs it, or makes its checks after the one that ran last.
        if (plain || !run.runRecorded()) {
            if (run.position >= run.program.size())
                break;
            currentLine = static_cast<long>(run.position) + 1;
            if (limits_.lines && ++linesExecuted_ > limits_.lines) [[unlikely]] {
                reportError("Error: Work budget used up: more than " +
                            std::to_string(limits_.lines) + " lines executed\n");
                return {0, 0};
            }
            if (plain)
                run.line(run.program.tokens(run.position));
            else
                run.planned();
        }
        // A stop that cut the line short is reported with that line, also when it
        // is the last: the run must not pass for a success with the unwound value.
        if (parser->stopRequested() && !errorFlag) [[unlikely]] {
            reportError(kRunStopped);
            return {0, 0};
        }
        if (run.finished)
            return run.result;
        ++run.position;
    }
    return {0, 0};
}

ZorvicCompiler::StepResult ZorvicCompiler::enterLine(const std::string &text) {
    StepResult step;
    if (!session_) {
        session_.reset(new Run{*this, *parser});
        session_->interactive = true;
    }
    Run &run = *session_;
    if (run.finished) {
        step.ended = true;
        return step;
    }
    // The entered line joins the program text, so a reload after a definition
    // brings back every line entered so far.
    std::size_t first = run.program.size();
    // A blank line is a line of the program, as in a file (empty text holds no line).
    std::istringstream source(text.empty() ? std::string("\n") : text);
    // The bound on program text holds for each entered line with what it includes:
    // a session goes on for as long as lines come.
    loadBytesLeft_ = programBound();
    loadStopped_ = false;
    currentLine = static_cast<long>(first) + 1; // what loading it reports is this line's
    namesAdded_ = false;
    loadLines(source, run.program, MainText, 0);
    // The host's view of the program grows with it: the tables are the same.
    if (run.hostView)
        for (std::size_t at = first; at < run.program.size(); ++at)
            run.hostView->push_back(run.program.tokens(at));
    // A %builtin that made a name a function: every line is lexed again, as after a
    // definition, whether it ran once or has a record.
    if (namesAdded_)
        run.forgetRuns();
    for (std::size_t at = first; at < run.program.size(); ++at) {
        if (run.startsWith(at, "begin"))
            ++run.openBegins;
        else if (run.startsWith(at, "end") && run.openBegins > 0)
            --run.openBegins;
        else if (run.startsWith(at, "repeat"))
            ++run.openRepeats;
        else if (run.startsWith(at, "until") && run.openRepeats > 0)
            --run.openRepeats;
    }
    while (run.position == first && first < run.program.size() && run.skipEntered(first))
        run.position = ++first;
    run.expressionAt = 0;
    std::size_t entered = run.program.size();
    // Once the work budget is used up every evaluation is abandoned: a later step
    // reports it and runs nothing, as one past the line budget does, rather than
    // show the values of abandoned evaluations (and loop on them) without a word.
    if (!errorFlag) {
        if (parser->budgetUsedUp()) {
            currentLine = static_cast<long>(first) + 1;
            reportError(parser->budgetUsedUpMessage());
        } else {
            step.value = runLines(run);
        }
    }
    step.ended = run.finished;
    if (parser->stopRequested()) {
        if (!errorFlag || errors.find(kRunStopped) == std::string::npos)
            reportError(kRunStopped);
        parser->clearStopRequest();
    }
    step.isExpression = run.expressionAt == entered && entered > first;
    if (step.isExpression)
        step.value = run.lastValue;
    if (errorFlag) {
        // The error ends what this line set going; the session waits for the next.
        run.position = run.program.size();
        run.skipPending = false;
        run.skipDepth = 0;
        callStack.clear();
        errorFlag = false;
    }
    step.output = std::move(output);
    output.clear();
    step.errors = std::move(errors);
    errors.clear();
    return step;
}

int ZorvicCompiler::openBlocks() const {
    return session_ ? session_->openBegins + session_->openRepeats : 0;
}

} // namespace Vesk
