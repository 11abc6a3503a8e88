// Interpreter: runs the loaded lines, one statement per line. Each line goes the
// planned way (`planned`: what the line does is worked out on its first run) or,
// for the reference evaluation and for uncommon lines, the plain way (`line`: the
// statement handlers on a copy of the line's tokens).
#include "compiler.h"
#include "planned.h"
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
    ZorvicFile lines;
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

    LazyLines lazy; // lines still kept as text; empty when every line is lexed
    bool allLexed = false; // since the last load or append

    Run(ZorvicCompiler &e, Parser &p, ZorvicFile l) : engine(e), parser(p), lines(std::move(l)) {}

    using Handler = void (Run::*)(ZorvicLine &);

    bool isLexed(std::size_t at) const { return at >= lazy.lexed.size() || lazy.lexed[at]; }

    const ZorvicLine &tokensAt(std::size_t at) {
        if (!isLexed(at)) {
            lines[at] = parser.tokenize(lazy.texts[at]);
            std::string().swap(lazy.texts[at]);
            lazy.lexed[at] = 1;
        }
        return lines[at];
    }

    void lexAll() {
        if (allLexed)
            return;
        for (std::size_t at = 0; at < lines.size(); ++at)
            tokensAt(at);
        allLexed = true;
    }

    // Whether the line at `at` may start with the name `word`: only a line whose text
    // starts with it (after white space) can, so other lines need not be lexed.
    bool mayStartWith(std::size_t at, std::string_view word) const {
        if (isLexed(at))
            return true;
        const std::string &text = lazy.texts[at];
        std::size_t k = text.find_first_not_of(" \t\n\v\f\r");
        return k != std::string::npos && text.compare(k, word.size(), word) == 0;
    }

    bool startsWith(std::size_t at, const char *keyword) {
        if (at >= lines.size() || !mayStartWith(at, keyword))
            return false;
        const ZorvicLine &l = tokensAt(at);
        return !l.empty() && l.front().isFunctionName(keyword);
    }

    // A line that `goto` or `call` may land on: label or procedure, then a string.
    const ZorvicLine *targetLine(std::size_t at) {
        if (!mayStartWith(at, "label") && !mayStartWith(at, "procedure"))
            return nullptr;
        const ZorvicLine &l = tokensAt(at);
        if (l.size() >= 2 && (l[0].isFunctionName("label") || l[0].isFunctionName("procedure")) &&
            l[1].kind == String)
            return &l;
        return nullptr;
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
        if (interactive && position == lines.size()) {
            // The line to skip has not been entered yet.
            skipPending = true;
            --position;
            return;
        }
        if (!startsWith(position, "begin"))
            return;
        int depth = 1;
        for (std::size_t at = position + 1; at < lines.size(); ++at) {
            if (startsWith(at, "begin"))
                ++depth;
            else if (startsWith(at, "end") && --depth == 0) {
                position = at;
                return;
            }
        }
        if (interactive)
            skipDepth = depth; // the rest of the block is still to come
        position = lines.size() - (interactive ? 1 : 0);
    }

    // until COND: while false, continue after the matching repeat above
    void until(ZorvicLine &tokens) {
        if (tokens.size() < 2) {
            engine.reportError("Keyword \"until\" needs argument(s)\n");
            return;
        }
        if (!isFalse(evaluate(after(tokens, 1))))
            return;
        position = repeatAbove(position);
    }

    // The line where the upward search for the repeat of the until at `from` stops.
    std::size_t repeatAbove(std::size_t from) {
        int depth = 1;
        std::size_t at = from;
        while (at > 0) {
            --at;
            if (at == 0)
                break; // the first line is never examined
            if (startsWith(at, "until"))
                ++depth;
            else if (startsWith(at, "repeat") && --depth == 0)
                break;
        }
        return at;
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
        std::size_t found = lines.size();
        for (std::size_t at = 0; at < lines.size(); ++at) {
            const ZorvicLine *l = targetLine(at);
            if (l && (*l)[1].name == target)
                found = at;
        }
        jumpTo(found, tokens.front().name == "call");
    }

    void jumpTo(std::size_t found, bool isCall) {
        if (found == lines.size()) {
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

    // After a definition every line is lexed again under the new tables.
    void reload() {
        std::istringstream text(engine.programText); // a copy: loading rebuilds it
        engine.loadProgram(text, lines, &lazy);
        allLexed = false;
        position = static_cast<std::size_t>(engine.currentLine) - 1;
        caches.clear();
        caches.resize(lines.size());
        labelsReady = false;
    }

    // ---- The planned way through a line --------------------------------------------
    // What a line does is worked out on its first run and kept until the next reload:
    // its statement, the plans of its expressions and its jump target. Lines that
    // read input, define things or report statement errors go the plain way.

    struct PrintItem {
        std::size_t from, to; // the tokens of a run; a string token when to == from
        PlanSlot slot;
    };

    struct LineCache {
        enum Kind : std::uint8_t {
            Unknown, Plain, Blank, Expression, Print, If, Until, Goto, Call, Marker, Return, Exit,
        };
        Kind kind = Unknown;
        std::size_t from = 0; // where the expression or condition starts
        PlanSlot slot;
        std::vector<PrintItem> items;
        std::string label;
        std::size_t target = 0; // until: where the search for its repeat stops;
                                // goto, call: the label line; if: where it skips to
        bool skipKnown = false; // if: `target` is known
        std::uint64_t labelsSeen = 0; // goto, call: `labelsVersion` when target was found
    };

    std::vector<LineCache> caches;
    std::unordered_map<std::string, std::size_t> labels; // the last label of each name
    bool labelsReady = false;
    std::uint64_t labelsVersion = 1; // grows whenever `labels` is rebuilt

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
                c.items.push_back({k, end, {}});
                k = end == k ? k + 1 : end;
            }
        } else if ((name == "if" || name == "until") && n >= 2) {
            c.kind = name == "if" ? LineCache::If : LineCache::Until;
            c.from = 1;
            if (c.kind == LineCache::Until)
                c.target = repeatAbove(at);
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

    std::size_t labelLine(const std::string &name) {
        if (!labelsReady) {
            labels.clear();
            for (std::size_t at = 0; at < lines.size(); ++at)
                if (const ZorvicLine *l = targetLine(at))
                    labels[(*l)[1].name] = at;
            labelsReady = true;
            ++labelsVersion;
        }
        auto it = labels.find(name);
        return it == labels.end() ? lines.size() : it->second;
    }

    Complex evaluatePlanned(const ZorvicLine &tokens, std::size_t from, PlanSlot &slot) {
        Complex value = parser.evaluatePlanned(tokens, slot, from);
        engine.takeParserErrors();
        return value;
    }

    // One cache per line; kept in step with `lines` wherever lines change.
    void planned() {
        LineCache &c = caches[position];
        if (c.kind == LineCache::Unknown)
            analyse(c, tokensAt(position), position);
        const ZorvicLine &tokens = lines[position]; // lexed by now: analysed lines are
        switch (c.kind) {
        case LineCache::Blank:
        case LineCache::Marker:
        case LineCache::Unknown:
            return;
        case LineCache::Plain:
            return line(tokens);
        case LineCache::Expression:
            lastValue = evaluatePlanned(tokens, 0, c.slot);
            expressionAt = position + 1;
            return;
        case LineCache::Print:
            for (PrintItem &item : c.items) {
                if (item.to == item.from) {
                    engine.output += tokens[item.from].name;
                } else {
                    Complex value =
                        parser.evaluatePlanned(tokens, item.slot, item.from, item.to);
                    engine.output += Parser::valueText(value);
                    engine.takeParserErrors();
                }
            }
            return;
        case LineCache::If:
            if (!isFalse(evaluatePlanned(tokens, c.from, c.slot)))
                return;
            // Where a false `if` lands depends only on the lines, which change only
            // by a reload (which drops the caches) or, in a session, as lines come in.
            if (c.skipKnown)
                position = c.target;
            else if (skipAfterFalseIf(); !interactive) {
                c.target = position;
                c.skipKnown = true;
            }
            return;
        case LineCache::Until:
            if (isFalse(evaluatePlanned(tokens, c.from, c.slot)))
                position = c.target;
            return;
        case LineCache::Goto:
        case LineCache::Call:
            if (!labelsReady || c.labelsSeen != labelsVersion) {
                c.target = labelLine(c.label);
                c.labelsSeen = labelsVersion;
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
        lexAll(); // the hook may look at every line
        if (engine.handleStatement(lines, tokens))
            return;
    }
    for (const std::string &keyword : engine.keywords)
        if (keyword == name)
            return engine.reportError("'" + name + "' is not yet implemented\n");
    expression(std::move(tokens));
}

void ZorvicCompiler::RunDeleter::operator()(Run *run) const { delete run; }

Complex ZorvicCompiler::run(std::istream &stream) {
    Run run{*this, *parser, {}};
    loadProgram(stream, run.lines, &run.lazy);
    run.caches.resize(run.lines.size());
    return runLines(run);
}

Complex ZorvicCompiler::execute(ZorvicFile program) {
    Run run{*this, *parser, std::move(program)};
    run.caches.resize(run.lines.size());
    return runLines(run);
}

// The main loop: runs from the run's position until it passes the last line, the
// run ends, or (in a file) an error stops it before the next line.
Complex ZorvicCompiler::runLines(Run &run) {
    while (run.position < run.lines.size()) {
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
            run.line(run.tokensAt(run.position));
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
        session_.reset(new Run{*this, *parser, {}});
        session_->interactive = true;
        programText.clear();
    }
    Run &run = *session_;
    if (run.finished) {
        step.ended = true;
        return step;
    }
    // The entered line joins the program text, so a reload after a definition
    // brings back every line entered so far.
    programText += text;
    programText += '\n';
    std::size_t first = run.lines.size();
    // A blank line is a line of the program, as in a file (empty text holds no line).
    std::istringstream source(text.empty() ? std::string("\n") : text);
    // The bound on program text holds for each entered line with what it includes:
    // a session goes on for as long as lines come.
    loadBytesLeft_ = programBound();
    loadStopped_ = false;
    currentLine = static_cast<long>(first) + 1; // what loading it reports is this line's
    loadLines(source, run.lines, false, 0, &run.lazy);
    run.allLexed = false;
    run.labelsReady = false; // a new label may have come in
    run.caches.resize(run.lines.size());
    for (std::size_t at = first; at < run.lines.size(); ++at) {
        if (run.startsWith(at, "begin"))
            ++run.openBegins;
        else if (run.startsWith(at, "end") && run.openBegins > 0)
            --run.openBegins;
        else if (run.startsWith(at, "repeat"))
            ++run.openRepeats;
        else if (run.startsWith(at, "until") && run.openRepeats > 0)
            --run.openRepeats;
    }
    while (run.position == first && first < run.lines.size() && run.skipEntered(first))
        run.position = ++first;
    run.expressionAt = 0;
    std::size_t entered = run.lines.size();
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
        run.position = run.lines.size();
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
