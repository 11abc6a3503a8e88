// Records: what a line's statement is, worked out once from its tokens (its kind, its
// expressions, the targets of its jumps), and how a record runs. A line that runs
// again keeps its record, with the plans of its expressions; a line that runs the
// plain way gets a record for that run, whose expressions are reduced plainly. The
// statements' effects are those of statements.cpp.
#include "run.h"
#include "linecells.h"

#include <optional>

namespace Vesk {

// What the analysis reads of a line: the same of its tokens and of the cells it was
// lexed into for planning (LineCells).
namespace {
std::size_t countOf(const ZorvicLine &l) { return l.size(); }
int kindAt(const ZorvicLine &l, std::size_t k) { return l[k].kind; }
const std::string &textAt(const ZorvicLine &l, std::size_t k) { return l[k].text; }
std::size_t countOf(const LineCells &l) { return l.size(); }
int kindAt(const LineCells &l, std::size_t k) { return l.kind(k); }
const std::string &textAt(const LineCells &l, std::size_t k) { return l.text(k); }
} // namespace

// `typed`: the tokens of a line in which `input` has been replaced by what was typed,
// which is no comment and is not scanned for input again.
template <class Line>
void ZorvicCompiler::Run::analyse(LineCache &c, const Line &tokens, std::size_t at, bool typed) {
    analyseKind(c, tokens, at, typed);
    switch (c.kind) {
    case LineCache::Blank:
    case LineCache::Marker: c.onward = LineCache::Nothing; break;
    case LineCache::Goto:
    case LineCache::Call: c.onward = LineCache::Jump; break;
    case LineCache::Return: c.onward = LineCache::Back; break;
    case LineCache::Print: c.onward = LineCache::Printed; break;
    default: c.onward = LineCache::Alone; break;
    }
}

template void ZorvicCompiler::Run::analyse(LineCache &, const ZorvicLine &, std::size_t, bool);

template <class Line>
void ZorvicCompiler::Run::analyseKind(LineCache &c, const Line &tokens, std::size_t at,
                                      bool typed) {
    c.kind = LineCache::Plain;
    const std::size_t n = countOf(tokens);
    if (n == 0 || (!typed && kindAt(tokens, 0) == Operator && textAt(tokens, 0) == "//")) {
        c.kind = LineCache::Blank;
        return;
    }
    if (!typed)
        for (std::size_t k = 0; k < n; ++k)
            if (kindAt(tokens, k) == FunctionName && textAt(tokens, k) == "input")
                return;
    if (kindAt(tokens, 0) == String) {
        // "NAME" alone is short for call "NAME"
        c.rareParts().label = textAt(tokens, 0); // before the kind that needs it
        c.kind = LineCache::Call;
        return;
    }
    if (kindAt(tokens, 0) != FunctionName) {
        c.kind = LineCache::Expression;
        return;
    }
    const std::string &name = textAt(tokens, 0);
    if (name == "print") {
        std::vector<PrintItem> &items = c.rareParts().items; // even when there are none
        c.kind = LineCache::Print;
        for (std::size_t k = 1; k < n;) {
            std::size_t end = k;
            if (kindAt(tokens, k) != String)
                while (end < n && kindAt(tokens, end) != String)
                    ++end;
            items.push_back({static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(end), {},
                             false, end == k ? textAt(tokens, k) : std::string()});
            k = end == k ? k + 1 : end;
        }
    } else if ((name == "if" || name == "until") && n >= 2) {
        c.kind = name == "if" ? LineCache::If : LineCache::Until;
        if (c.kind == LineCache::Until)
            c.setTarget(program.repeatAbove(at));
    } else if ((name == "goto" || name == "call") && n >= 2 && kindAt(tokens, 1) == String) {
        c.rareParts().label = textAt(tokens, 1);
        c.kind = name == "goto" ? LineCache::Goto : LineCache::Call;
    } else if ((name == "label" || name == "procedure") && n == 2 &&
               kindAt(tokens, 1) == String) {
        c.kind = LineCache::Marker;
    } else if ((name == "begin" || name == "end" || name == "repeat") && n == 1) {
        c.kind = LineCache::Marker;
    } else if (name == "return") {
        c.kind = LineCache::Return;
    } else if (name == "exit") {
        c.kind = LineCache::Exit;
    }
}

// An expression of the record's line: plainly, by the level-by-level reduction of its
// tokens, or through its plan once it is made. A record lives only until the next
// reload, and the operator table changes only by a definition, which reloads: the
// plan is never out of date.
template <bool Plainly>
[[gnu::always_inline]] inline Complex ZorvicCompiler::Run::evaluateIn(LineCache &c,
                                                                      ZorvicLine *tokens,
                                                                      PrintItem *item) {
    Complex value;
    if constexpr (Plainly) {
        auto first = tokens->begin() + static_cast<std::ptrdiff_t>(item ? item->from : c.from());
        auto last = item ? tokens->begin() + static_cast<std::ptrdiff_t>(item->to) : tokens->end();
        // A record of one run: a whole line's tokens are not needed again.
        value = parser.evaluateNumber(first == tokens->begin() && last == tokens->end()
                                          ? std::move(*tokens)
                                          : ZorvicLine(first, last));
    } else {
        // A record whose plan is one instruction runs it in runRecord; here its own
        // copy would only make the loop's code larger.
        const Plan *plan = item ? item->plan.get() : c.plan.get();
        value = plan ? parser.runRecordPlan(*plan) : planIn(c, item);
    }
    engine.takeParserErrors();
    return value;
}

// Makes the plan (the tokens are lexed again if they were let go) and evaluates; an
// expression whose plan cannot be made is reduced plainly from the tokens.
[[gnu::noinline]] Complex ZorvicCompiler::Run::planIn(LineCache &c, PrintItem *item) {
    PlanPointer &plan = item ? item->plan : c.plan;
    const bool tried = item ? item->planTried : c.planTried;
    ZorvicLine &tokens = c.rareParts().tokens;
    if (tokens.empty())
        tokens = program.tokens(position);
    // The parser's slot stands for the plan while it is made.
    PlanSlot slot{std::move(plan), tried ? parser.planVersion() : 0};
    Complex value = parser.evaluatePlanned(tokens, slot, item ? item->from : c.from(),
                                           item ? item->to : std::dynamic_extent);
    plan = std::move(slot.plan);
    const bool triedNow = slot.madeFor != 0;
    if (item) {
        item->planTried = triedNow;
        return value;
    }
    c.planTried = triedNow;
    if (plan)
        planMade(c);
    return value;
}

// How a record whose expression has its plan now runs among the recorded lines.
void ZorvicCompiler::Run::planMade(LineCache &c) {
    const Plan *plan = c.plan.get();
    c.onward = LineCache::Evaluated;
    if (plan->shape == Plan::Single) {
        c.one = {&plan->code.back(), plan->registers.data()};
        const Instr &i = *c.one.instruction;
        const bool test = c.kind != LineCache::Expression && i.op == Instr::Combine &&
                          isTest(static_cast<BinaryCode>(i.code));
        c.form = test ? LineCache::OneTest : LineCache::OneValue;
        // An if or until whose condition is not a test (if x) goes on as
        // Evaluated: it is rare, and the common two need not ask which they are.
        const bool common =
            test || (c.kind == LineCache::Expression && i.op < instruction_order::computingCount);
        if (plan->depthNeeded <= kSingleReach && common)
            c.onward = test ? LineCache::testOf(i) : LineCache::singleOf(i);
    }
}

void ZorvicCompiler::Run::planned() {
    RecentRecord &recent = recentRecords[position % kRecentRecords];
    if (recent.line != position + 1) [[unlikely]] {
        std::uint32_t note = program.note(position);
        if (note == 0) [[unlikely]]
            return plannedFirst();
        recent = {static_cast<std::uint32_t>(position + 1), &records[note - 1]};
    }
    runRecord<false>(*recent.record);
}

[[gnu::noinline]] void ZorvicCompiler::Run::plannedFirst() {
    // A line that gets its record now (it ran before, or it is long) is lexed into
    // the planner's cells rather than tokens: when it is an expression, an if or an
    // until, its plan is made from them, and a long line's tokens are never all held
    // at once. Any other is lexed again.
    constexpr std::size_t kLongLine = 4096; // characters
    std::optional<LineCells> cells;
    ZorvicLine tokens;
    if ((program.seen(position) || program.text(position).size() > kLongLine) &&
        !parser.literal) {
        cells.emplace(parser);
        program.lexInto(position, *cells);
    } else {
        tokens = program.tokens(position);
    }
    const std::size_t count = cells ? cells->size() : tokens.size();
    // A program of more lines than a record can name runs the plain way.
    const bool recordable = program.size() <= kMaxRecordedLines;
    if (!recordable ||
        (!program.seen(position) && count <= kPlainFirstTokens && !engine.planEveryLine_)) {
        program.markSeen(position);
        return line(cells ? program.tokens(position) : std::move(tokens));
    }
    LineCache &c = records.emplace_back();
    program.setNote(position, static_cast<std::uint32_t>(records.size()));
    if (cells) {
        analyse(c, *cells, position);
        if (c.kind == LineCache::Expression || c.kind == LineCache::If ||
                c.kind == LineCache::Until) {
            c.plan = parser.makePlan(std::move(*cells), c.from());
            c.planTried = true;
            if (c.plan)
                planMade(c);
        } else {
            c.rareParts().tokens = program.tokens(position);
        }
        cells.reset();
    } else {
        ZorvicLine &kept = c.rareParts().tokens;
        kept = std::move(tokens);
        analyse(c, kept, position);
    }
    if (c.kind == LineCache::Plain)
        return line(c.rare->tokens);
    std::size_t recordAt = records.size() - 1;
    runRecord<false>(c);
    // The run may have reloaded the program, which drops the records.
    if (recordAt >= records.size())
        return;
    LineCache &made = records[recordAt];
    if (!needsTokens(made) && made.rare) {
        // Only a print, a jump and a Plain line keep their rare part without tokens.
        const bool keepsRare = made.kind == LineCache::Print || made.kind == LineCache::Goto ||
                               made.kind == LineCache::Call || made.kind == LineCache::Plain;
        if (keepsRare)
            ZorvicLine().swap(made.rare->tokens);
        else
            made.rare.reset();
    }
}

// Whether an expression of the record has no plan, so that it is evaluated from the
// tokens each time.
bool ZorvicCompiler::Run::needsTokens(const LineCache &c) {
    switch (c.kind) {
    case LineCache::Expression:
    case LineCache::If:
    case LineCache::Until: return !c.plan;
    case LineCache::Print:
        for (const PrintItem &item : c.rare->items)
            if (item.to != item.from && !item.plan)
                return true;
        return false;
    default: return false;
    }
}

void ZorvicCompiler::Run::runPlainly(LineCache &c, ZorvicLine &tokens) {
    runRecord<true>(c, &tokens);
}

// The most common line of a loop: one instruction, then what its statement does with
// the value; a condition that is a test branches on it directly. `at`: the line's
// position, where its errors are reported; the position after it is returned.
[[gnu::always_inline]] inline std::size_t ZorvicCompiler::Run::runSingleLine(LineCache &c,
                                                                            std::size_t at) {
    bool failed = false; // the main loop sees the error itself
    if (c.form == LineCache::OneTest)
        return branchFrom(c, singleTest(c, at, failed), at);
    return concludeFrom(c, singleValue(c, at, failed), at);
}

[[gnu::always_inline]] inline Complex ZorvicCompiler::Run::singleValue(LineCache &c,
                                                                      std::size_t at,
                                                                      bool &failed) {
    const Complex value = parser.runSingle(*c.plan, *c.one.instruction, c.one.literals);
    noteErrors(at, failed);
    return value;
}

[[gnu::always_inline]] inline bool ZorvicCompiler::Run::singleTest(LineCache &c, std::size_t at,
                                                                   bool &failed) {
    const bool yes = parser.testSingle(*c.plan, *c.one.instruction, c.one.literals);
    noteErrors(at, failed);
    return yes;
}

[[gnu::always_inline]] inline void ZorvicCompiler::Run::noteErrors(std::size_t at, bool &failed) {
    if (parser.errorPending) [[unlikely]] {
        reportParserErrors(at);
        failed = true;
    }
}

void ZorvicCompiler::Run::reportParserErrors(std::size_t at) {
    engine.currentLine = static_cast<long>(at) + 1;
    engine.moveParserErrors();
}

// A goto or call whose label line is known and that can neither fail nor end the run.
inline bool ZorvicCompiler::Run::jumpKnown(const LineCache &c) const {
    return program.labelsUnchangedSince(c.labelsSeen) &&
           jumpFault(c.target, c.kind == LineCache::Call) == JumpFault::None;
}

bool ZorvicCompiler::Run::runRecorded() {
    // A line of one instruction reaches kSingleReach levels at most, and nothing such
    // a line does changes how deep evaluations may go: one check stands for all.
    const std::uint64_t limit = engine.limits_.lines ? engine.limits_.lines : ~std::uint64_t(0);
    if (!parser.depthAllows(kSingleReach) || engine.linesExecuted_ >= limit)
        return false;
    // The line budget is spent in rounds of at most kStopLooksEvery lines, and a
    // stop request is looked at between rounds: then the check after every line is
    // one counter's. Only an evaluation or a print can be cut short by a stop, and
    // those lines look at once. `round`: the lines left in this round; `left`: the
    // budget's lines beyond it.
    std::uint64_t left = limit - engine.linesExecuted_;
    std::uint64_t round = std::min(left, kStopLooksEvery);
    left -= round;
    bool handBack = false; // the line that ran last is left to the main loop's checks
    // The position stays in a register: written to memory and read back for every
    // line, it made count_loop take a quarter longer.
    std::size_t at = position;
    // An error of the line that ran, noted where one can arise, so that the check
    // after every line reads a register rather than the engine's flag.
    bool failed = false;
    // No line past the last has a record, so a missing record also ends the run at
    // the end.
    LineCache *record = recentRecord(at);
    // What the main loop checks after a line, it checks after this one: an error (or
    // a stop that cut the line short) at once, a stop request between rounds. Then
    // the run goes on from `next` (before the step to the next line); a line that
    // goes on to the next finds its record in its own. Written once, and inlined
    // where each kind of line ends, so that the commonest step is a load.
    auto goOn = [&](LineCache &c, std::size_t next, bool inOrder) __attribute__((always_inline)) {
        --round;
        if (failed || (round == 0 && parser.stopRequested())) [[unlikely]] {
            engine.currentLine = static_cast<long>(at) + 1;
            handBack = true;
            at = next;
            return false;
        }
        // Where else a line goes on is mostly its target.
        LineCache **kept = inOrder ? &c.after : next == c.target ? &c.afterTarget : nullptr;
        record = kept ? *kept : nullptr;
        if (!record) [[unlikely]] {
            record = recentRecord(next + 1);
            if (kept)
                *kept = record;
        }
        at = next + 1;
        if (round == 0) [[unlikely]] {
            if (left == 0)
                return false;
            round = std::min(left, kStopLooksEvery);
            left -= round;
        }
        return true;
    };
    // Each kind of line has its handler, and a line of one instruction of a common
    // operation or test one of its own (kOwnOperations, kOwnTests), so that the
    // line's dispatch is also the instruction's. Where the compiler has labels as
    // values, each handler jumps to the next line's own (one indirect jump a line,
    // where a chain of tests took seven instructions); elsewhere the handlers are the
    // cases of one switch. A handler ends with ZORVIC_GO_ON(whether the run goes on);
    // a line the main loop is to run leaves with ZORVIC_LEAVE.
#if ZORVIC_THREADED_DISPATCH
#define ZORVIC_SINGLE_ADDRESS(op) &&line_Single_##op##_VariableAndLiteral,
#define ZORVIC_SINGLE_ADDRESS2(op) &&line_Single_##op##_TwoVariables,
#define ZORVIC_TEST_ADDRESS(code) &&line_Test_##code##_VariableAndLiteral,
#define ZORVIC_TEST_ADDRESS2(code) &&line_Test_##code##_TwoVariables,
    static const void *const handlers[] = {
        &&line_Alone,     &&line_Evaluated, &&line_Printed,
        &&line_Jump,      &&line_Back,      &&line_Nothing,
        &&line_AnySingle, &&line_AnyTest,   ZORVIC_OWN_OPERATIONS(ZORVIC_SINGLE_ADDRESS)
        ZORVIC_OWN_OPERATIONS(ZORVIC_SINGLE_ADDRESS2) ZORVIC_OWN_TESTS(ZORVIC_TEST_ADDRESS)
        ZORVIC_OWN_TESTS(ZORVIC_TEST_ADDRESS2)};
#undef ZORVIC_SINGLE_ADDRESS
#undef ZORVIC_SINGLE_ADDRESS2
#undef ZORVIC_TEST_ADDRESS
#undef ZORVIC_TEST_ADDRESS2
    static_assert(std::size(handlers) == LineCache::End);
#define ZORVIC_LINE(name, value) line_##name:
#define ZORVIC_GO_ON(more)                                                                         \
    do {                                                                                           \
        if (!(more) || !record)                                                                    \
            goto leave;                                                                            \
        goto *handlers[record->onward];                                                            \
    } while (false)
#define ZORVIC_LEAVE goto leave
    if (!record)
        goto leave;
    goto *handlers[record->onward];
#else
#define ZORVIC_LINE(name, value) case value:
#define ZORVIC_GO_ON(more)                                                                         \
    do {                                                                                           \
        if (!(more))                                                                               \
            goto leave;                                                                            \
        goto dispatch;                                                                             \
    } while (false)
#define ZORVIC_LEAVE goto leave
dispatch:
    if (!record)
        goto leave;
    switch (static_cast<int>(record->onward)) {
#endif
#define ZORVIC_SINGLE_LINE(op, places)                                                             \
    ZORVIC_LINE(Single_##op##_##places, LineCache::singleOf(Instr::op, LineCache::places)) {       \
        LineCache &c = *record;                                                                    \
        const Complex value = parser.runSingleAs<Instr::op>(                                      \
            *c.plan, c.ownInstruction<LineCache::places>(), c.one.literals);                       \
        noteErrors(at, failed);                                                                    \
        ZORVIC_GO_ON(goOn(c, expressionFrom(value, at), true));                                    \
    }
#define ZORVIC_SINGLE_LINE1(op) ZORVIC_SINGLE_LINE(op, VariableAndLiteral)
#define ZORVIC_SINGLE_LINE2(op) ZORVIC_SINGLE_LINE(op, TwoVariables)
        ZORVIC_OWN_OPERATIONS(ZORVIC_SINGLE_LINE1)
        ZORVIC_OWN_OPERATIONS(ZORVIC_SINGLE_LINE2)
#undef ZORVIC_SINGLE_LINE
#undef ZORVIC_SINGLE_LINE1
#undef ZORVIC_SINGLE_LINE2
#define ZORVIC_TEST_LINE(code, places)                                                             \
    ZORVIC_LINE(Test_##code##_##places, LineCache::testOf(BinaryCode::code, LineCache::places)) {  \
        LineCache &c = *record;                                                                    \
        const bool yes = parser.testSingleAs<static_cast<std::uint8_t>(BinaryCode::code)>(         \
            *c.plan, c.ownInstruction<LineCache::places>(), c.one.literals);                       \
        noteErrors(at, failed);                                                                    \
        const std::size_t next = branchFrom(c, yes, at);                                           \
        ZORVIC_GO_ON(next == at ? goOn(c, next, true) : goOn(c, next, false));                     \
    }
#define ZORVIC_TEST_LINE1(code) ZORVIC_TEST_LINE(code, VariableAndLiteral)
#define ZORVIC_TEST_LINE2(code) ZORVIC_TEST_LINE(code, TwoVariables)
        ZORVIC_OWN_TESTS(ZORVIC_TEST_LINE1)
        ZORVIC_OWN_TESTS(ZORVIC_TEST_LINE2)
#undef ZORVIC_TEST_LINE
#undef ZORVIC_TEST_LINE1
#undef ZORVIC_TEST_LINE2
        ZORVIC_LINE(AnySingle, LineCache::AnySingle) {
            LineCache &c = *record;
            ZORVIC_GO_ON(goOn(c, expressionFrom(singleValue(c, at, failed), at), true));
        }
        ZORVIC_LINE(AnyTest, LineCache::AnyTest) {
            LineCache &c = *record;
            const std::size_t next = branchFrom(c, singleTest(c, at, failed), at);
            ZORVIC_GO_ON(next == at ? goOn(c, next, true) : goOn(c, next, false));
        }
        ZORVIC_LINE(Jump, LineCache::Jump) {
            LineCache &c = *record;
            if (!jumpKnown(c))
                ZORVIC_LEAVE;
            ZORVIC_GO_ON(goOn(c, jumped(c.target, c.kind == LineCache::Call, at), false));
        }
        ZORVIC_LINE(Evaluated, LineCache::Evaluated) {
            // An evaluation reports what it meets through the parser, the nesting
            // limit and the used-up work budget too: nothing changes how deep the
            // next line may go without an error that hands the run back. It reads
            // nothing of the run's position (the plan is made), and only a message
            // it reports reads the current line.
            LineCache &c = *record;
            const Complex value = parser.runRecordPlan(*c.plan);
            noteErrors(at, failed);
            const std::size_t next = concludeFrom(c, value, at);
            failed = engine.errorFlag || parser.stopRequested();
            ZORVIC_GO_ON(next == at ? goOn(c, next, true) : goOn(c, next, false));
        }
        ZORVIC_LINE(Printed, LineCache::Printed) {
            // An item without a plan yet makes it from the line's tokens (planIn).
            LineCache &c = *record;
            position = at;
            engine.currentLine = static_cast<long>(at) + 1;
            print<false>(c, nullptr);
            failed = engine.errorFlag || parser.stopRequested();
            ZORVIC_GO_ON(goOn(c, at, true));
        }
        ZORVIC_LINE(Back, LineCache::Back) {
            LineCache &c = *record;
            if (engine.callStack.empty())
                ZORVIC_LEAVE;
            ZORVIC_GO_ON(goOn(c, returned(), false));
        }
        ZORVIC_LINE(Nothing, LineCache::Nothing) {
            ZORVIC_GO_ON(goOn(*record, at, true));
        }
        ZORVIC_LINE(Alone, LineCache::Alone) {
            ZORVIC_LEAVE;
        }
#if !ZORVIC_THREADED_DISPATCH
    default: ZORVIC_LEAVE;
    }
#endif
#undef ZORVIC_LINE
#undef ZORVIC_GO_ON
#undef ZORVIC_LEAVE
leave:
    position = at;
    const std::uint64_t executed = limit - left - round;
    // Past the last recorded line (at the program's end, say) a stop request is looked
    // at too, so that a run that ends within a round does not pass it by; it is
    // reported with the line before, the one that ran last when the run went on in
    // order.
    if (!handBack && !record && executed != engine.linesExecuted_ && parser.stopRequested()) {
        engine.currentLine = static_cast<long>(at);
        position = at - 1;
        handBack = true;
    }
    engine.linesExecuted_ = executed;
    return handBack;
}

template <bool Plainly>
[[gnu::always_inline]] inline void ZorvicCompiler::Run::runRecord(LineCache &c,
                                                                  ZorvicLine *tokens) {
    Complex value;
    if (!Plainly && c.form != LineCache::Longer && parser.singleRuns(*c.plan)) [[likely]] {
        position = runSingleLine(c, position);
        return;
    } else {
        switch (c.kind) {
        case LineCache::Blank:
        case LineCache::Marker: return;
        case LineCache::Plain: return line(Plainly ? std::move(*tokens) : c.rare->tokens);
        case LineCache::Print: return print<Plainly>(c, tokens);
        case LineCache::Goto:
        case LineCache::Call:
            if (!program.labelsUnchangedSince(c.labelsSeen)) {
                c.setTarget(program.labelLine(c.rare->label));
                c.labelsSeen = program.labelsVersion();
            }
            return jumpTo(c.target, c.kind == LineCache::Call);
        case LineCache::Return: return returnNow();
        case LineCache::Exit: return exitNow();
        case LineCache::Expression:
        case LineCache::If:
        case LineCache::Until: break;
        }
        // The statements of one expression share one place of evaluation.
        value = evaluateIn<Plainly>(c, tokens);
    }
    position = concludeFrom(c, value, position);
}

// What an expression, if or until at `at` does with its value: where the run goes on
// from (before the step to the next line).
inline std::size_t ZorvicCompiler::Run::concludeFrom(LineCache &c, Complex value,
                                                    std::size_t at) {
    if (c.kind == LineCache::Expression)
        return expressionFrom(value, at);
    return branchFrom(c, !isFalse(value), at);
}

// An expression statement's value is the run's last value (exit and sessions read it).
inline std::size_t ZorvicCompiler::Run::expressionFrom(Complex value, std::size_t at) {
    lastValue = value;
    expressionAt = at + 1;
    return at;
}

inline std::size_t ZorvicCompiler::Run::branchFrom(LineCache &c, bool holds, std::size_t at) {
    if (c.kind == LineCache::Until)
        return holds ? at : c.target;
    if (holds)
        return at;
    // Where a false `if` lands depends only on the lines, which change only by a
    // reload (which drops the records) or, in a session, as lines come in.
    if (c.skipKnown)
        return c.target;
    position = at;
    skipAfterFalseIf();
    if (!interactive) {
        c.setTarget(position);
        c.skipKnown = true;
    }
    return position;
}

template <bool Plainly>
[[gnu::noinline]] void ZorvicCompiler::Run::print(LineCache &c, ZorvicLine *tokens) {
    for (PrintItem &item : c.rare->items) {
        if (item.to == item.from)
            engine.output += item.text;
        else
            engine.output +=
                Parser::valueText(evaluateIn<Plainly>(c, tokens, &item));
    }
}

} // namespace Vesk
