// Interpreter: runs the loaded lines, one statement per line. A line runs the plain
// way (`line`: the statement handlers on the line's tokens, lexed for the run) the
// first time, and for the reference evaluation and uncommon lines always; a line
// that runs again goes the planned way (`planned`: what it does is worked out once
// and kept, its tokens are not).
#include "compiler.h"
#include "planned.h"
#include "program.h"
#include "engine_limits.h"

#include <istream>
#include <map>
#include <ostream>
#include <span>
#include <sstream>
#include <string_view>
#include <unordered_map>

namespace Vesk {

// The state of one execute call and its statement handlers.
struct ZorvicCompiler::Run {
    ZorvicCompiler &engine;
    Parser &parser;
    Program program;
    std::size_t position = 0;
    Complex lastValue;
    bool finished = false; // exit, return at top level, or a fatal error
    Complex result;
    // Interactive sessions only: the program grows while it runs.
    bool interactive = false;
    bool skipPending = false;       // a false `if` waits for the line it skips
    int skipDepth = 0;              // begin ... end levels still to skip
    std::size_t expressionAt = 0;   // position + 1 of the last expression statement
    int openBegins = 0, openRepeats = 0; // entered without their end or until yet

    Run(ZorvicCompiler &e, Parser &p) : engine(e), parser(p), program(p) {}

    using Handler = void (Run::*)(ZorvicLine &);

    // The whole program lexed, for the host hook; made once per load.
    std::unique_ptr<ZorvicFile> hostView;

    const ZorvicFile &wholeProgram() {
        if (!hostView)
            hostView = std::make_unique<ZorvicFile>(program.lexAll());
        return *hostView;
    }

    bool startsWith(std::size_t at, const char *keyword) const {
        return program.startsWith(at, keyword);
    }

    Complex evaluate(ZorvicLine tokens) {
        Complex value = parser.evaluateNumber(std::move(tokens));
        engine.takeParserErrors();
        return value;
    }

    static ZorvicLine after(const ZorvicLine &tokens, std::size_t from) {
        return ZorvicLine(tokens.begin() + static_cast<std::ptrdiff_t>(from), tokens.end());
    }

    static bool isFalse(Complex v) { return v.real() == 0 && v.imag() == 0; }

    // print ITEMS: strings as they are, each run of other tokens as its value
    void print(ZorvicLine &tokens) {
        std::size_t k = 1;
        while (k < tokens.size()) {
            if (tokens[k].kind == String) {
                engine.output += tokens[k++].name;
                continue;
            }
            std::size_t end = k;
            while (end < tokens.size() && tokens[end].kind != String)
                ++end;
            Complex value = parser.evaluateNumber(
                ZorvicLine(tokens.begin() + static_cast<std::ptrdiff_t>(k),
                           tokens.begin() + static_cast<std::ptrdiff_t>(end)));
            engine.output += Parser::valueText(value);
            engine.takeParserErrors();
            k = end;
        }
    }

    // if COND: when false, skip the next line or the begin ... end block it starts
    void ifStatement(ZorvicLine &tokens) {
        if (tokens.size() < 2) {
            engine.reportError("Keyword \"if\" needs argument(s)\n");
            return;
        }
        if (!isFalse(evaluate(after(tokens, 1))))
            return;
        skipAfterFalseIf();
    }

    void skipAfterFalseIf() {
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

    // until COND: while false, continue after the matching repeat above
    void until(ZorvicLine &tokens) {
        if (tokens.size() < 2) {
            engine.reportError("Keyword \"until\" needs argument(s)\n");
            return;
        }
        if (!isFalse(evaluate(after(tokens, 1))))
            return;
        position = program.repeatAbove(position);
    }

    // label "NAME" / procedure "NAME": only a target
    void label(ZorvicLine &tokens) {
        const std::string &name = tokens.front().name;
        if (tokens.size() != 2)
            engine.reportError(name + " needs exactly one argument\n");
        if (tokens.size() >= 2 && tokens[1].kind != String)
            engine.reportError(name + " must have a string argument\n");
    }

    // begin / end / repeat: markers without arguments
    void marker(ZorvicLine &tokens) {
        if (tokens.size() > 1)
            engine.reportError(tokens.front().name + " cannot have arguments\n");
    }

    // goto "NAME" / call "NAME": continue after the last label or procedure NAME
    void jump(ZorvicLine &tokens) {
        std::string target;
        if (tokens.size() < 2)
            engine.reportError("A label must be provided\n");
        else if (tokens[1].kind != String)
            engine.reportError("Label must be a string\n");
        else
            target = tokens[1].name;
        jumpTo(program.searchLabel(target), tokens.front().name == "call");
    }

    void jumpTo(std::size_t found, bool isCall) {
        if (found == program.size()) {
            engine.reportError("Label or function not found.\n");
            return;
        }
        if (isCall) {
            if (engine.callStack.size() > kMaxPendingCalls) {
                engine.reportError("FATAL: Call-stack overflow");
                engine.output.clear();
                finished = true;
                return;
            }
            engine.callStack.push_back(position);
        }
        position = found;
    }

    // return: back after the last call, or the end of the run
    void returnStatement(ZorvicLine &) { returnNow(); }

    void returnNow() {
        if (engine.callStack.empty())
            return exitNow();
        position = engine.callStack.back();
        engine.callStack.pop_back();
    }

    // exit: ends the run with the last expression's value
    void exitStatement(ZorvicLine &) { exitNow(); }

    // After a definition every line is lexed again under the new tables. Lines are
    // lexed as they are needed, so that only means forgetting what was worked out
    // from their tokens, unless directives are to be carried out again.
    void reload() {
        if (!program.reloadsInPlace()) {
            std::istringstream text(program.programText()); // a copy: loading rebuilds it
            engine.loadProgram(text, program);
        }
        forgetRuns();
        position = static_cast<std::size_t>(engine.currentLine) - 1;
    }

    void forgetRuns() {
        program.forgetRuns();
        program.linesChanged();
        records.clear();
        hostView.reset();
    }

    // ---- The planned way through a line --------------------------------------------
    // What a line does is worked out on its second run and kept until the next
    // reload: its statement, the plans of its expressions and its jump target. The
    // tokens are kept only where a plan could not be made. Lines that read input,
    // define things or report statement errors go the plain way.

    struct PrintItem {
        std::size_t from, to; // the tokens of a run; a string when to == from
        PlanSlot slot;
        std::string text;     // the string
    };

    struct LineCache {
        enum Kind : std::uint8_t {
            Plain, Blank, Expression, Print, If, Until, Goto, Call, Marker, Return, Exit,
        };
        Kind kind = Plain;
        std::size_t from = 0; // where the expression or condition starts
        PlanSlot slot;
        std::vector<PrintItem> items;
        std::string label;
        std::size_t target = 0; // until: where the search for its repeat stops;
                                // goto, call: the label line; if: where it skips to
        bool skipKnown = false; // if: `target` is known
        std::uint64_t labelsSeen = 0; // goto, call: the labels' version when target was found
        ZorvicLine tokens; // Plain lines, and lines with an expression that has no plan
    };

    // The records of the lines that ran more than once; a line's note in the program
    // is its record's position + 1.
    std::vector<LineCache> records;

    void analyse(LineCache &c, const ZorvicLine &tokens, std::size_t at) {
        c.kind = LineCache::Plain;
        if (tokens.empty() || tokens.front().isOperator("//")) {
            c.kind = LineCache::Blank;
            return;
        }
        for (const Token &t : tokens)
            if (t.isFunctionName("input"))
                return;
        const Token &first = tokens.front();
        if (first.kind == String) {
            // "NAME" alone is short for call "NAME"
            c.kind = LineCache::Call;
            c.label = first.name;
            return;
        }
        if (first.kind != FunctionName) {
            c.kind = LineCache::Expression;
            return;
        }
        const std::string &name = first.name;
        const std::size_t n = tokens.size();
        if (name == "print") {
            c.kind = LineCache::Print;
            for (std::size_t k = 1; k < n;) {
                std::size_t end = k;
                if (tokens[k].kind != String)
                    while (end < n && tokens[end].kind != String)
                        ++end;
                c.items.push_back({k, end, {}, end == k ? tokens[k].name : std::string()});
                k = end == k ? k + 1 : end;
            }
        } else if ((name == "if" || name == "until") && n >= 2) {
            c.kind = name == "if" ? LineCache::If : LineCache::Until;
            c.from = 1;
            if (c.kind == LineCache::Until)
                c.target = program.repeatAbove(at);
        } else if ((name == "goto" || name == "call") && n >= 2 && tokens[1].kind == String) {
            c.kind = name == "goto" ? LineCache::Goto : LineCache::Call;
            c.label = tokens[1].name;
        } else if ((name == "label" || name == "procedure") && n == 2 && tokens[1].kind == String) {
            c.kind = LineCache::Marker;
        } else if ((name == "begin" || name == "end" || name == "repeat") && n == 1) {
            c.kind = LineCache::Marker;
        } else if (name == "return") {
            c.kind = LineCache::Return;
        } else if (name == "exit") {
            c.kind = LineCache::Exit;
        }
    }

    // An expression of the record's line through its plan; the tokens are lexed again
    // when the plan is to be made again.
    [[gnu::always_inline]] Complex evaluateIn(LineCache &c, PlanSlot &slot, std::size_t from,
                                              std::size_t to = std::dynamic_extent) {
        Complex value = parser.planReady(slot) ? parser.runPlan(*slot.plan)
                                               : planIn(c, slot, from, to);
        engine.takeParserErrors();
        return value;
    }

    [[gnu::noinline]] Complex planIn(LineCache &c, PlanSlot &slot, std::size_t from,
                                     std::size_t to) {
        if (c.tokens.empty())
            c.tokens = program.tokens(position);
        return parser.evaluatePlanned(c.tokens, slot, from, to);
    }

    // A short line that runs for the first time goes the plain way: for a line run
    // once that costs less than a plan. Its record is made when it runs again, or at
    // once for a long line, whose plain reduction may take time that grows faster
    // than its length.
    static constexpr std::size_t kPlainFirstTokens = 64;

    void planned() {
        std::uint32_t note = program.note(position);
        if (note == 0) [[unlikely]]
            return plannedFirst();
        runRecord(records[note - 1]);
    }

    [[gnu::noinline]] void plannedFirst() {
        ZorvicLine tokens = program.tokens(position);
        if (!program.seen(position) && tokens.size() <= kPlainFirstTokens &&
            !engine.planEveryLine_) {
            program.markSeen(position);
            return line(std::move(tokens));
        }
        records.emplace_back();
        program.setNote(position, static_cast<std::uint32_t>(records.size()));
        LineCache &c = records.back();
        c.tokens = std::move(tokens);
        analyse(c, c.tokens, position);
        if (c.kind == LineCache::Plain)
            return line(c.tokens);
        std::size_t recordAt = records.size() - 1;
        runRecord(c);
        // The run may have reloaded the program, which drops the records.
        if (recordAt >= records.size())
            return;
        LineCache &made = records[recordAt];
        bool planned = parser.planReady(made.slot) || made.kind == LineCache::Print;
        for (const PrintItem &item : made.items)
            planned = planned && (item.to == item.from || parser.planReady(item.slot));
        if (planned || !usesExpression(made.kind))
            ZorvicLine().swap(made.tokens);
    }

    static bool usesExpression(LineCache::Kind kind) {
        return kind == LineCache::Expression || kind == LineCache::Print ||
               kind == LineCache::If || kind == LineCache::Until;
    }

    [[gnu::always_inline]] void runRecord(LineCache &c) {
        switch (c.kind) {
        case LineCache::Blank:
        case LineCache::Marker:
            return;
        case LineCache::Plain:
            return line(c.tokens);
        case LineCache::Expression:
            lastValue = evaluateIn(c, c.slot, 0);
            expressionAt = position + 1;
            return;
        case LineCache::Print:
            for (PrintItem &item : c.items) {
                if (item.to == item.from)
                    engine.output += item.text;
                else
                    engine.output += Parser::valueText(evaluateIn(c, item.slot, item.from, item.to));
            }
            return;
        case LineCache::If:
            if (!isFalse(evaluateIn(c, c.slot, c.from)))
                return;
            // Where a false `if` lands depends only on the lines, which change only
            // by a reload (which drops the records) or, in a session, as lines come in.
            if (c.skipKnown)
                position = c.target;
            else if (skipAfterFalseIf(); !interactive) {
                c.target = position;
                c.skipKnown = true;
            }
            return;
        case LineCache::Until:
            if (isFalse(evaluateIn(c, c.slot, c.from)))
                position = c.target;
            return;
        case LineCache::Goto:
        case LineCache::Call:
            if (!program.labelsUnchangedSince(c.labelsSeen)) {
                c.target = program.labelLine(c.label);
                c.labelsSeen = program.labelsVersion();
            }
            return jumpTo(c.target, c.kind == LineCache::Call);
        case LineCache::Return:
            return returnNow();
        case LineCache::Exit:
            return exitNow();
        }
    }

    void exitNow() {
        finished = true;
        result = lastValue;
    }

    // function "NAME" ["PARAMETER"] BODY
    void function(ZorvicLine &tokens) {
        if (tokens.size() < 3)
            return engine.reportError("Not enough arguments to 'function'\n");
        if (tokens[1].kind != String)
            return engine.reportError("Function name is missing\n");
        std::string parameter = "x";
        std::size_t body = 2;
        if (tokens[2].kind == String) {
            parameter = tokens[2].name;
            body = 3;
            if (tokens.size() < 4)
                return engine.reportError("Not enough arguments to 'function'\n");
        }
        parser.defineFunction(tokens[1].name, parameter, after(tokens, body));
        reload();
    }

    // operator PRECEDENCE "SYMBOL" BODY
    void operatorStatement(ZorvicLine &tokens) {
        if (tokens.size() < 4)
            return engine.reportError("Not enough arguments to 'operator'\n");
        if (tokens[1].kind != Number)
            return engine.reportError("Predecence must be in constant form\n");
        double level = tokens[1].value.real();
        if (!(level >= parser.precedenceOf("=") && level < parser.precedenceOf("(")))
            return engine.reportError("Invalid predecence");
        if (tokens[2].kind != String)
            return engine.reportError("The operator should be provided in \"string\" form\n");
        const std::string &symbol = tokens[2].name;
        if (parser.precedenceOf(symbol) != 0)
            return engine.reportError("Operator exists already");
        parser.defineOperator(symbol, after(tokens, 3), static_cast<int>(level));
        reload();
    }

    // input: replaced by the tokens of one line typed by the user
    void spliceInput(ZorvicLine &tokens) {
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
        }
    }

    void expression(ZorvicLine tokens) {
        lastValue = evaluate(std::move(tokens));
        expressionAt = position + 1;
    }

    // Interactive: a newly entered line that a false `if` skips.
    bool skipEntered(std::size_t at) {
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

    void line(ZorvicLine tokens);
    static const std::map<std::string, Handler, std::less<>> &statementTable();
};

const std::map<std::string, ZorvicCompiler::Run::Handler, std::less<>> &
ZorvicCompiler::Run::statementTable() {
    static const std::map<std::string, Run::Handler, std::less<>> table = {
        {"print", &Run::print},       {"if", &Run::ifStatement},
        {"until", &Run::until},       {"label", &Run::label},
        {"procedure", &Run::label},   {"begin", &Run::marker},
        {"end", &Run::marker},        {"repeat", &Run::marker},
        {"goto", &Run::jump},         {"call", &Run::jump},
        {"return", &Run::returnStatement}, {"exit", &Run::exitStatement},
        {"function", &Run::function}, {"operator", &Run::operatorStatement},
    };
    return table;
}

void ZorvicCompiler::Run::line(ZorvicLine tokens) {
    if (tokens.empty() || tokens.front().isOperator("//"))
        return;
    spliceInput(tokens);
    if (tokens.empty())
        return;
    if (tokens.front().kind == String) {
        Token call;
        call.kind = FunctionName;
        call.name = "call";
        tokens.insert(tokens.begin(), std::move(call));
    }
    if (tokens.front().kind != FunctionName)
        return expression(std::move(tokens));
    const std::string &name = tokens.front().name;
    const auto &table = statementTable();
    if (auto handler = table.find(name); handler != table.end())
        return (this->*handler->second)(tokens);
    // The earlier revision has no host hook.
    if (engine.revision_ == Revision::Current) {
        if (engine.handleStatement(wholeProgram(), tokens))
            return;
    }
    for (const std::string &keyword : engine.keywords)
        if (keyword == name)
            return engine.reportError("'" + name + "' is not yet implemented\n");
    expression(std::move(tokens));
}

void ZorvicCompiler::RunDeleter::operator()(Run *run) const { delete run; }

Complex ZorvicCompiler::run(std::istream &stream) {
    Run run{*this, *parser};
    loadProgram(stream, run.program);
    return runLines(run);
}

Complex ZorvicCompiler::execute(ZorvicFile program) {
    Run run{*this, *parser};
    for (ZorvicLine &line : program)
        run.program.addLexedLine(std::move(line));
    return runLines(run);
}

// The main loop: runs from the run's position until it passes the last line, the
// run ends, or (in a file) an error stops it before the next line.
Complex ZorvicCompiler::runLines(Run &run) {
    while (run.position < run.program.size()) {
        if (errorFlag) {
            if (run.interactive)
                return {0, 0};
            reportError("Errors not allowed, for now.");
            return {0, 0};
        }
        currentLine = static_cast<long>(run.position) + 1;
        if (parser->stopRequested()) {
            reportError("Error: The run was stopped\n");
            return {0, 0};
        }
        if (limits_.lines && ++linesExecuted_ > limits_.lines) {
            reportError("Error: Work budget used up: more than " + std::to_string(limits_.lines) +
                        " lines executed\n");
            return {0, 0};
        }
        if (parser->literal)
            run.line(run.program.tokens(run.position));
        else
            run.planned();
        // A stop that cut the line short is reported with that line, also when it
        // is the last: the run must not pass for a success with the unwound value.
        if (parser->stopRequested() && !errorFlag) [[unlikely]] {
            reportError("Error: The run was stopped\n");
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
    loadLines(source, run.program, true, 0);
    run.hostView.reset();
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
    if (!errorFlag)
        step.value = runLines(run);
    step.ended = run.finished;
    if (parser->stopRequested()) {
        if (!errorFlag || errors.find("Error: The run was stopped\n") == std::string::npos)
            reportError("Error: The run was stopped\n");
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
