// Statements: a line the plain way (its tokens lexed for the run, `input` read, its
// record made and run with plain reduction), the handlers of the lines that are no
// record (definitions and the statements' error forms), and what statements do to
// the run (jumps, skips, calls, the reload after a definition), which records do
// through the same functions.
#include "run.h"

#include <algorithm>
#include <istream>
#include <iterator>
#include <ostream>
#include <sstream>

namespace Vesk {

// The statements whose lines are no record: definitions, and the forms of the others
// that are errors (an if without its condition, a label without its name, ...).
const std::map<std::string, ZorvicCompiler::Run::Handler, std::less<>> &
ZorvicCompiler::Run::statementTable() {
    static const std::map<std::string, Run::Handler, std::less<>> table = {
        {"if", &Run::ifStatement},    {"until", &Run::until},
        {"label", &Run::label},       {"procedure", &Run::label},
        {"begin", &Run::marker},      {"end", &Run::marker},
        {"repeat", &Run::marker},     {"goto", &Run::jump},
        {"call", &Run::jump},         {"function", &Run::function},
        {"operator", &Run::operatorStatement},
    };
    return table;
}

// A line the plain way: what `input` stands for is read, the line's record is made for
// this run and runs with its expressions reduced plainly; a line that is no record
// goes to its statement's handler, the host, or is an expression after all.
void ZorvicCompiler::Run::line(ZorvicLine tokens) {
    if (tokens.empty() || tokens.front().isOperator("//"))
        return;
    bool typed = spliceInput(tokens);
    if (tokens.empty())
        return;
    LineCache record;
    analyse(record, tokens, position, typed);
    if (record.kind != LineCache::Plain)
        return runPlainly(record, tokens);
    ZorvicLine &rest = tokens;
    if (rest.front().kind != FunctionName)
        return expression(std::move(rest));
    const std::string &name = rest.front().text;
    const auto &table = statementTable();
    if (auto handler = table.find(name); handler != table.end())
        return (this->*handler->second)(rest);
    // The earlier revision has no host hook.
    if (engine.revision_ == Revision::Current) {
        if (engine.handleStatement(wholeProgram(), rest))
            return;
    }
    for (const std::string &keyword : engine.keywords)
        if (keyword == name)
            return engine.reportError("'" + name + "' is not yet implemented\n");
    expression(std::move(rest));
}

Complex ZorvicCompiler::Run::evaluate(ZorvicLine tokens) {
    Complex value = parser.evaluateNumber(std::move(tokens));
    engine.takeParserErrors();
    return value;
}

ZorvicLine ZorvicCompiler::Run::after(const ZorvicLine &tokens, std::size_t from) {
    return ZorvicLine(tokens.begin() + static_cast<std::ptrdiff_t>(from), tokens.end());
}

// if without a condition (a record runs the others)
void ZorvicCompiler::Run::ifStatement(ZorvicLine &) {
    engine.reportError("Keyword \"if\" needs argument(s)\n");
}

// if COND, when false: skip the next line or the begin ... end block it starts
void ZorvicCompiler::Run::skipAfterFalseIf() {
    ++position;
    if (interactive && position == program.size()) {
        // The line to skip has not been entered yet.
        skipPending = true;
        --position;
        return;
    }
    if (!startsWith(position, "begin"))
        return;
    int depth = 0;
    if (std::size_t end = program.blockEnd(position, depth); end < program.size()) {
        position = end;
        return;
    }
    if (interactive)
        skipDepth = depth; // the rest of the block is still to come
    position = program.size() - (interactive ? 1 : 0);
}

// until without a condition (a record runs the others: until COND, while false,
// continues after the matching repeat above)
void ZorvicCompiler::Run::until(ZorvicLine &) {
    engine.reportError("Keyword \"until\" needs argument(s)\n");
}

// label "NAME" / procedure "NAME": only a target
void ZorvicCompiler::Run::label(ZorvicLine &tokens) {
    const std::string &name = tokens.front().text;
    if (tokens.size() != 2)
        engine.reportError(name + " needs exactly one argument\n");
    if (tokens.size() >= 2 && tokens[1].kind != String)
        engine.reportError(name + " must have a string argument\n");
}

// begin / end / repeat: markers without arguments
void ZorvicCompiler::Run::marker(ZorvicLine &tokens) {
    if (tokens.size() > 1)
        engine.reportError(tokens.front().text + " cannot have arguments\n");
}

// goto / call without a string after it (a record runs goto "NAME" / call "NAME"):
// the report, then the jump to a label of the empty name, as to any other
void ZorvicCompiler::Run::jump(ZorvicLine &tokens) {
    engine.reportError(tokens.size() < 2 ? "A label must be provided\n"
                                         : "Label must be a string\n");
    jumpTo(program.labelLine(""), tokens.front().text == "call");
}

void ZorvicCompiler::Run::jumpTo(std::size_t found, bool isCall) {
    switch (jumpFault(found, isCall)) {
    case JumpFault::NoLabel: engine.reportError("Label or function not found.\n"); return;
    case JumpFault::CallStackFull:
        engine.reportError("FATAL: Call-stack overflow");
        engine.output.clear();
        finished = true;
        return;
    case JumpFault::None: position = jumped(found, isCall, position); return;
    }
}

// return: back after the last call, or the end of the run
void ZorvicCompiler::Run::returnNow() {
    if (engine.callStack.empty())
        return exitNow();
    position = returned();
}

// exit: ends the run with the last expression's value
void ZorvicCompiler::Run::exitNow() {
    finished = true;
    result = lastValue;
}

// After a definition every line is lexed again under the new tables. Lines are
// lexed as they are needed, so that only means forgetting what was worked out
// from their tokens, unless directives are to be carried out again.
void ZorvicCompiler::Run::reload() {
    if (!program.reloadsInPlace()) {
        std::istringstream text(program.programText()); // a copy: loading rebuilds it
        engine.loadProgram(text, program, RetainedText);
    }
    forgetRuns();
    position = static_cast<std::size_t>(engine.currentLine) - 1;
}

void ZorvicCompiler::Run::forgetRuns() {
    program.forgetRuns();
    program.linesChanged();
    records.clear();
    forgetRecent();
    hostView.reset();
}

// function "NAME" ["PARAMETER"] BODY
void ZorvicCompiler::Run::function(ZorvicLine &tokens) {
    if (tokens.size() < 3)
        return engine.reportError("Not enough arguments to 'function'\n");
    if (tokens[1].kind != String)
        return engine.reportError("Function name is missing\n");
    std::string parameter = "x";
    std::size_t body = 2;
    if (tokens[2].kind == String) {
        parameter = tokens[2].text;
        body = 3;
        if (tokens.size() < 4)
            return engine.reportError("Not enough arguments to 'function'\n");
    }
    parser.defineFunction(tokens[1].text, parameter, after(tokens, body));
    reload();
}

// operator PRECEDENCE "SYMBOL" BODY
void ZorvicCompiler::Run::operatorStatement(ZorvicLine &tokens) {
    if (tokens.size() < 4)
        return engine.reportError("Not enough arguments to 'operator'\n");
    if (tokens[1].kind != Number)
        return engine.reportError("Predecence must be in constant form\n");
    double level = tokens[1].value.real();
    if (!(level >= parser.precedenceOf("=") && level < parser.precedenceOf("(")))
        return engine.reportError("Invalid predecence");
    if (tokens[2].kind != String)
        return engine.reportError("The operator should be provided in \"string\" form\n");
    const std::string &symbol = tokens[2].text;
    if (parser.precedenceOf(symbol) != 0)
        return engine.reportError("Operator exists already");
    parser.defineOperator(symbol, after(tokens, 3), static_cast<int>(level));
    reload();
}

// input: replaced by the tokens of one line typed by the user
bool ZorvicCompiler::Run::spliceInput(ZorvicLine &tokens) {
    bool spliced = false;
    std::size_t k = 0;
    while (k < tokens.size()) {
        if (!tokens[k].isFunctionName("input")) {
            ++k;
            continue;
        }
        *engine.consoleOut_ << engine.output << std::flush;
        engine.output.clear();
        std::string typed;
        if (!std::getline(*engine.consoleIn_, typed))
            typed.clear();
        ZorvicLine replacement = parser.tokenize(typed);
        auto at = tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(k));
        tokens.insert(at, replacement.begin(), replacement.end());
        k += replacement.size(); // typed tokens are not scanned again
        spliced = true;
    }
    return spliced;
}

void ZorvicCompiler::Run::expression(ZorvicLine tokens) {
    lastValue = evaluate(std::move(tokens));
    expressionAt = position + 1;
}

// Interactive: a newly entered line that a false `if` skips.
bool ZorvicCompiler::Run::skipEntered(std::size_t at) {
    if (skipPending) {
        skipPending = false;
        skipDepth = startsWith(at, "begin") ? 1 : 0;
        return true;
    }
    if (skipDepth == 0)
        return false;
    if (startsWith(at, "begin"))
        ++skipDepth;
    else if (startsWith(at, "end"))
        --skipDepth;
    return true;
}

const ZorvicFile &ZorvicCompiler::Run::wholeProgram() {
    if (!hostView)
        hostView = std::make_unique<ZorvicFile>(program.lexAll());
    return *hostView;
}

} // namespace Vesk
