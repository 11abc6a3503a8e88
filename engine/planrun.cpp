// Runs a plan (plan.h): its instructions (lowering.cpp) and, for the steps left as
// they are, what the matching operation of the plain evaluation does, on registers
// instead of tokens. Uncommon cases hand the operands to that operation as tokens,
// so both ways agree by construction.
#include "complexmath.h"
#include "messages.h"
#include "engine_limits.h"
#include "parser.h"
#include "planned.h"
#include "planrun.h"

#include <cmath>

namespace Vesk {

// The uncommon paths of a running plan (planrun.h).

VariableStore::Slot Parser::PlanRun::elementSlotIn(Parser &parser, const ElementRef &e,
                                                   const Complex *r) {
    const Complex index = e.indexVariable == kNoIndexVariable ? r[e.indexRegister]
                                                              : loadIn(parser, e.indexVariable);
    if (index.imag() == 0) {
        VariableStore::Slot s = parser.variables.elementByPosition(e.family, index.real());
        if (s != VariableStore::kNone) [[likely]]
            return s;
    }
    return elementHashed(parser, e, index);
}

// Kept apart, so that the element found by position needs no frame for the search.
VariableStore::Slot Parser::PlanRun::elementHashed(Parser &parser, const ElementRef &e,
                                                   Complex index) {
    return parser.variables.element(e.family, truncToInteger(index.real()),
                                    truncToInteger(index.imag()));
}

std::string Parser::PlanRun::nameOf(const Operand &o) const {
    return parser.variables.name(slotOf(o));
}

Complex Parser::PlanRun::undefinedSlot(Parser &parser, VariableStore::Slot s) {
    parser.error({Message::kVariable, parser.variables.name(s), Message::kIsUndefined});
    return {0, 0};
}

Token Parser::PlanRun::token(const Operand &o) const {
    Token t;
    switch (o.kind) {
    case Operand::Number: return Token::number(reg[o.a]);
    case Operand::Variable:
    case Operand::Element:
        t.kind = Variable;
        t.text = nameOf(o);
        return t;
    case Operand::String:
    case Operand::FunctionName:
        t.kind = o.kind == Operand::String ? String : FunctionName;
        t.text = plan.stepped().texts[o.a];
        return t;
    case Operand::Operator: return Token::op(plan.stepped().texts[o.a], o.b != 0);
    case Operand::List:
        t.kind = List;
        for (std::uint32_t k = 0; k < o.b; ++k)
            t.elements.push_back(token(plan.stepped().listItems[o.a + k]));
        return t;
    }
    return t;
}

std::string Parser::PlanRun::text(const Operand &o) const {
    return parser.tokenText(token(o));
}

void Parser::PlanRun::operandError(const char *what, const Operand &l, std::uint32_t symbol,
                                   const Operand &r) const {
    parser.error({what, text(l), " ", plan.stepped().texts[symbol], " ", text(r), "\"\n"});
}

Complex Parser::PlanRun::unaryStep(const Step &s) const {
    const Operand &x = plan.stepped().operands[s.x];
    Complex z;
    if (hasValue(x))
        z = value(x);
    else
        parser.error({Message::kInvalidRightOperand, plan.stepped().texts[s.extra],
                      " ", text(x), "\"\n"});
    auto code = static_cast<UnaryCode>(s.code);
    if (code != UnaryCode::Unknown)
        return applyUnaryCode(code, z);
    parser.error({Message::kUnknownUnaryOperator, plan.stepped().texts[s.extra], "\n"});
    return {0, 0};
}

Complex Parser::PlanRun::binaryStep(const Step &s) const {
    const Operand &l = plan.stepped().operands[s.x], &r = plan.stepped().operands[s.y];
    auto code = static_cast<BinaryCode>(s.code);
    Complex rv;
    if (hasValue(r))
        rv = value(r);
    else
        operandError(Message::kErroneousRightOperand, l, s.extra, r);
    if (isAssignment(code)) {
        if (l.kind != Operand::Variable && l.kind != Operand::Element) {
            operandError(Message::kLValueRequired, l, s.extra, r);
            return {0, 0};
        }
        Complex v = code == BinaryCode::Assign ? rv : combine(code, value(l), rv);
        parser.variables.set(slotOf(l), v);
        return v;
    }
    Complex lv;
    if (hasValue(l))
        lv = value(l);
    else
        operandError(Message::kErroneousLeftOperand, l, s.extra, r);
    if (code != BinaryCode::Other)
        return combine(code, lv, rv);
    const Function *user = recordOf(s, s.extra);
    if (!user) {
        parser.error({Message::kUnknownBinaryOperator, plan.stepped().texts[s.extra], "\n"});
        return {0, 0};
    }
    return parser.applyUserOperator(*user, lv, rv);
}

const Function *Parser::PlanRun::recordOf(const Step &s, std::uint32_t name) const {
    if (s.function != kNoFunction)
        return plan.functions[s.function];
    auto found = parser.functionTable.find(plan.stepped().texts[name]);
    return found == parser.functionTable.end() ? nullptr : &found->second;
}

Complex Parser::PlanRun::applyStep(const Step &s) const {
    const Operand &a = plan.stepped().operands[s.y];
    if (hasValue(a))
        return applyTo(s, value(a));
    const Function *record = recordOf(s, s.x);
    if (!(record && record->type == TokenBuiltin)) {
        parser.error({Message::kErroneousArgument, plan.stepped().texts[s.x], " ", text(a), "\"\n"});
        return {0, 0};
    }
    return applyTo(s, {});
}

Complex Parser::PlanRun::applyTo(const Step &s, Complex z) const {
    if (s.code)
        return applyElementary(s.code - 1, z);
    const Function *record = recordOf(s, s.x);
    if (!record) {
        parser.error({Message::kFunction, plan.stepped().texts[s.x], Message::kIsUndefined});
        return {0, 0};
    }
    if (record->type == ExpressionFunction)
        return parser.callExpressionFunction(*record, z);
    return parser.callWithList(plan.stepped().texts[s.x], {token(plan.stepped().operands[s.y])});
}

Complex Parser::PlanRun::callListStep(const Step &s) const {
    Token list = token(plan.stepped().operands[s.y]);
    return parser.callWithList(plan.stepped().texts[s.x], list.elements);
}

Complex Parser::PlanRun::convertStep(const Step &s) const {
    const Operand &x = plan.stepped().operands[s.x];
    if (hasValue(x))
        return value(x);
    if (parser.revision() == Revision::Current)
        parser.error(Message::kNotNumeric);
    else if (x.kind == Operand::FunctionName)
        parser.error({"Error: ", plan.stepped().texts[x.a], " is a function.\n"});
    else if (x.kind == Operand::String)
        parser.error(Message::kConversionNotPossible);
    else
        parser.error(Message::kNonNaryOperators);
    return {0, 0};
}

void Parser::PlanRun::generic(const Step &s) const {
    switch (s.op) {
    case Step::Enter:
    case Step::Leave: break; // always lowered
    case Step::Message: parser.error(plan.stepped().texts[s.x]); break;
    case Step::CannotEvaluate: cannotEvaluate(s); break;
    case Step::Unary: reg[s.dest] = unaryStep(s); break;
    case Step::Binary:
    case Step::Arithmetic: // always lowered; a Binary of simple operands
    case Step::Assignment: reg[s.dest] = binaryStep(s); break;
    case Step::Apply: reg[s.dest] = applyStep(s); break;
    case Step::CallList: reg[s.dest] = callListStep(s); break;
    case Step::Convert: reg[s.dest] = convertStep(s); break;
    }
}

void Parser::PlanRun::cannotEvaluate(const Step &s) const {
    std::string message = Message::kCannotEvaluate;
    for (std::uint32_t k = 0; k < s.y; ++k)
        message += text(plan.stepped().listItems[s.x + k]) + " ";
    parser.error(message + "\"\n");
}

// A Call instruction's value: the expression function of its step applied to x.
[[gnu::always_inline]] inline Complex Parser::callIn(const PlanRun &run, const Instr &i,
                                                    const Complex *reg) {
    const Step &s = run.plan.stepped().steps[i.y];
    const Function &f = *run.plan.functions[s.function];
    Complex z = run.x(i, reg);
    return f.type == ExpressionFunction ? callExpression(f, z) : run.applyTo(s, z);
}

// A plan of computing instructions (and calls, WithCalls): only a call can enter an
// evaluation or start the unwinding, so once the outermost entry is known to pass
// its checks, the nesting depth changes only around a call. Two runs of one loop, so
// that the plans without calls do not pay for the test.
//
// Each instruction jumps to the next one's code itself (threaded: one indirect jump
// per instruction, without the switch's range check and the loop's) where the
// compiler has labels as values; elsewhere, or built with ZORVIC_SWITCH_DISPATCH, one
// loop dispatches by a switch.
//
// Kind: Plain (no calls), Calls, or Copies (a Calling plan whose calls are all copies,
// on its own registers): that run makes no call while each copy is current, so it
// keeps none of the calling run's state; at a copy that is not, the calling run
// goes on from there (a spend that fails calls as the calling run does, which then
// enters nothing).
template <Parser::StraightRun Kind>
Complex Parser::runStraightAs(const Plan &plan, const Instr *from) {
    constexpr bool WithCalls = Kind != StraightRun::Plain;
    alignas(Complex) unsigned char local[kInlineRegisters * sizeof(Complex)];
    Complex *reg = plan.registers.data();
    // Only a Calling plan can be run again before its run ends; a run of copies is
    // made only on the plan's own registers.
    const bool own = Kind != StraightRun::Calls || !plan.registersInUse;
    if (!own) [[unlikely]] {
        reg = reinterpret_cast<Complex *>(local);
        const Complex *initial = plan.registers.data();
        for (std::uint32_t k = 0; k < plan.initCount; ++k)
            reg[k] = initial[k];
        for (std::uint32_t k = plan.inlinedFrom; k < plan.inlinedTo; ++k)
            reg[k] = initial[k];
    }
    PlanRun run{*this, plan, reg};
    // The body is a level below the plan's own, which is entered for the call only;
    // as in runStepsIn, an unwinding call abandons the plan. Only a call can run this
    // plan again, so the registers are marked in use around the calls alone.
    struct InUse {
        const Plan &plan;
        bool own;
        explicit InUse(const Plan &p, bool o) : plan(p), own(o) {
            if (own)
                plan.registersInUse = true;
        }
        ~InUse() {
            if (own)
                plan.registersInUse = false;
        }
    };
    auto call = [&](const Instr &i) __attribute__((always_inline)) {
        const bool entered = enterLevel();
        auto made = [&]() __attribute__((always_inline)) {
            InUse inUse(plan, own);
            return callIn(run, i, reg);
        };
        const Complex value = entered ? made() : Complex{};
        const bool abandon = !entered || unwinding_;
        leaveLevels();
        if (abandon)
            return false;
        reg[i.dest] = value;
        return true;
    };
    // An InlineCall goes on into the copy of the body after it, with the argument in
    // a register; or makes the call (which reports what ends it), and the copy is
    // skipped. As a call does, it reads the argument (which may report an undefined
    // variable) before it spends the budget; a spend that fails has reported, and the
    // call then abandons the plan at once without reading the argument again. A stop
    // request needs no look here: the plan's run looked before it started (roomFor),
    // a call made since would have unwound, and the copy is a few computing
    // instructions, which look no more than those of a straight plan do.
    auto copyCurrent = [&](const Instr &i) __attribute__((always_inline)) {
        const InlinedBody &b = plan.inlined[i.code];
        return b.function->planSlot.plan == b.body;
    };
    auto copySpends = [&](const Instr &i) __attribute__((always_inline)) {
        if (i.modeX() != Instr::InRegister)
            reg[plan.inlined[i.code].argument] = run.x(i, reg);
        return spendIteration();
    };
    auto copyRuns = [&](const Instr &i) __attribute__((always_inline)) {
        return copyCurrent(i) && copySpends(i);
    };
#if ZORVIC_THREADED_DISPATCH
    const Instr *i = from;
    const Instr *const end = plan.code.data() + plan.code.size();
    static const void *const handlers[] = {
#define ZORVIC_HANDLER_OF(op) &&run_##op,
        ZORVIC_COMPUTING_INSTRUCTIONS(ZORVIC_HANDLER_OF)
#undef ZORVIC_HANDLER_OF
        &&run_Call, &&run_InlineCall, &&run_Other, &&run_Touch, &&run_Other, &&run_Other,
        &&run_Other};
    static_assert(std::size(handlers) == std::size(instruction_order::listed));
#define ZORVIC_NEXT                                                                                \
    do {                                                                                           \
        if (++i == end)                                                                            \
            goto done;                                                                             \
        goto *handlers[i->op];                                                                     \
    } while (false)
    if (i == end)
        goto done;
    goto *handlers[i->op];
#define ZORVIC_HANDLER(op)                                                                         \
    run_##op : reg[i->dest] = run.computeAs<Instr::op>(*i, reg);                                   \
    ZORVIC_NEXT;
    ZORVIC_COMPUTING_INSTRUCTIONS(ZORVIC_HANDLER)
#undef ZORVIC_HANDLER
run_Touch: // the depth it reaches was checked before
    ZORVIC_NEXT;
run_Call:
    if constexpr (WithCalls) {
        if (!call(*i))
            return {0, 0};
        ZORVIC_NEXT;
    }
run_InlineCall:
    if constexpr (Kind == StraightRun::Copies) {
        if (!copyCurrent(*i)) [[unlikely]]
            return runCallingFrom(plan, i);
        if (!copySpends(*i)) [[unlikely]]
            return copyNotSpent();
        ZORVIC_NEXT;
    } else if constexpr (WithCalls) {
        if (!copyRuns(*i)) {
            if (!call(*i))
                return {0, 0};
            i += plan.inlined[i->code].length;
        }
        ZORVIC_NEXT;
    }
    // A straight plan has no calls, and nothing but computing instructions, Touch
    // and the calls; this runs what the switch's loop would.
run_Other:
    reg[i->dest] = run.compute(*i, reg);
    ZORVIC_NEXT;
#undef ZORVIC_NEXT
done:
#else
    const Instr *const end = plan.code.data() + plan.code.size();
    for (const Instr *i = from; i != end; ++i) {
        if (i->op == Instr::Touch) // the depth it reaches was checked before
            continue;
        if constexpr (Kind == StraightRun::Copies) {
            if (i->op == Instr::InlineCall) {
                if (!copyCurrent(*i)) [[unlikely]]
                    return runCallingFrom(plan, i);
                if (!copySpends(*i)) [[unlikely]]
                    return copyNotSpent();
                continue;
            }
        }
        if constexpr (WithCalls) {
            if (i->op == Instr::Call || (i->op == Instr::InlineCall && !copyRuns(*i))) {
                if (!call(*i))
                    return {0, 0};
                if (i->op == Instr::InlineCall)
                    i += plan.inlined[i->code].length;
                continue;
            }
            if (i->op == Instr::InlineCall)
                continue;
        }
        reg[i->dest] = run.compute(*i, reg);
    }
#endif
    return reg[plan.result];
}

Complex Parser::runStraight(const Plan &plan) {
    return runStraightAs<StraightRun::Plain>(plan, plan.code.data() + plan.leadingTouches);
}
Complex Parser::runCalling(const Plan &plan) {
    return runStraightAs<StraightRun::Calls>(plan, plan.code.data() + plan.leadingTouches);
}
Complex Parser::runCopies(const Plan &plan) {
    return runStraightAs<StraightRun::Copies>(plan, plan.code.data() + plan.leadingTouches);
}
// What the call that a copy's failed spend makes does (the calling run's `call`): a
// spend fails only once the budget is used up, so the call enters no level (the
// entry starts the unwinding) and the plan is abandoned. Apart, so that a run of
// copies keeps none of a call's state.
Complex Parser::copyNotSpent() {
    enterLevel();
    leaveLevels();
    return {0, 0};
}

// On the plan's own registers, as the run of copies that hands over was.
Complex Parser::runCallingFrom(const Plan &plan, const Instr *from) {
    return runStraightAs<StraightRun::Calls>(plan, from);
}

// A plan that is not General, once the depth it reaches is known to be allowed (a
// Single one runs as a straight one here). runRecordPlan makes the same choice.
inline Complex Parser::runStraightOrCalling(const Plan &plan) {
    return plan.shape != Plan::Calling                     ? runStraight(plan)
           : plan.onlyCopies && !plan.registersInUse ? runCopies(plan)
                                                     : runCalling(plan);
}

Complex Parser::runPlanCalled(const Plan &plan) {
    if (plan.shape != Plan::General && roomFor(plan.depthNeeded))
        return plan.shape == Plan::Single ? runSingle(plan) : runStraightOrCalling(plan);
    return runSteps(plan);
}

// The plans of more than one instruction, and those that must check on their way:
// runPlan's own way on. It leaves out runPlanCalled's copy of a one-instruction run,
// so that a function body's run keeps a small frame (merged into one, function_call
// ran 1.4% more instructions).
Complex Parser::runLonger(const Plan &plan) {
    if (plan.shape != Plan::General && roomFor(plan.depthNeeded)) [[likely]]
        return runStraightOrCalling(plan);
    return runSteps(plan);
}


// The general run, on registers the caller provides.
[[gnu::always_inline]] inline Complex Parser::runStepsIn(const Plan &plan, Complex *reg) {
    const Complex *initial = plan.registers.data();
    for (std::uint32_t k = 0; k < plan.initCount; ++k)
        reg[k] = initial[k];

    PlanRun run{*this, plan, reg};
    int open = 0; // nested evaluations entered and not yet left
    auto enter = [&] {
        ++open;
        enterLevel();
    };
    enter();
    if (unwinding_)
        goto abandon;
    // Only Enter, Touch, the calls, Operate and Generic can start the unwinding (a
    // nested evaluation or a call), so only they check for it.
    for (const Instr *at = plan.code.data(), *end = at + plan.code.size(); at != end; ++at) {
        const Instr &i = *at;
        switch (i.op) {
        case Instr::Call:
        case Instr::InlineCall: // the call itself, checking as it goes; not the copy
            reg[i.dest] = callIn(run, i, reg);
            if (unwinding_)
                goto abandon;
            if (i.op == Instr::InlineCall)
                at += plan.inlined[i.code].length;
            break;
        case Instr::Operate: {
            Complex r = run.y(i, reg), l = run.x(i, reg);
            reg[i.dest] = applyUserOperator(*plan.functions[i.code], l, r);
            if (unwinding_)
                goto abandon;
            break;
        }
        case Instr::Touch:
            if (!roomFor(1)) [[unlikely]] {
                enter(); // reports or starts the unwinding
                goto abandon;
            }
            break;
        case Instr::Enter:
            enter();
            if (unwinding_)
                goto abandon;
            break;
        case Instr::Leave:
            --open;
            leaveLevels();
            break;
        case Instr::Generic:
            run.generic(plan.stepped().steps[i.y]);
            if (unwinding_)
                goto abandon;
            break;
        default: reg[i.dest] = run.compute(i, reg); break;
        }
    }
    leaveLevels();
    return reg[plan.result];

abandon:
    // Abandon the evaluation as the plain one would: every open level returns zero
    // at once.
    leaveLevels(open);
    return {0, 0};
}

Complex Parser::runSteps(const Plan &plan) {
    if (plan.registers.size() > kInlineRegisters) [[unlikely]]
        return runStepsOnHeap(plan);
    // Raw storage, not an array of complex values, so that it is not zeroed first:
    // only the registers read before they are written get their initial values.
    alignas(Complex) unsigned char local[kInlineRegisters * sizeof(Complex)];
    return runStepsIn(plan, reinterpret_cast<Complex *>(local));
}

Complex Parser::runStepsOnHeap(const Plan &plan) {
    std::vector<Complex> heap(plan.registers.size());
    return runStepsIn(plan, heap.data());
}

void Parser::ensurePlan(std::span<const Token> tokens, PlanSlot &slot) {
    if (slot.madeFor != planVersion())
        setPlan(slot, makePlan(tokens));
}

void Parser::setPlan(PlanSlot &slot, std::shared_ptr<const Plan> plan) {
    slot.plan = std::move(plan);
    slot.madeFor = planVersion();
}

std::shared_ptr<const Plan> Parser::bodyPlanFor(const Function &function) {
    constexpr int kBodiesWithinBodies = 4;
    if (bodiesBeingMade_ < kBodiesWithinBodies) {
        struct Made {
            int &count;
            explicit Made(int &c) : count(c) { ++count; }
            ~Made() { --count; }
        } made(bodiesBeingMade_);
        ensurePlan(function.body, function.planSlot);
    }
    return planReady(function.planSlot) ? function.planSlot.plan : nullptr;
}

// The first evaluation of a token list (or the first after the operator table
// changed) makes its plan; lists without one, and every list in the reference
// evaluation, are evaluated plainly.
Complex Parser::planAndEvaluate(std::span<const Token> tokens, PlanSlot &slot) {
    if (literal)
        return evaluateNumber(ZorvicLine(tokens.begin(), tokens.end()));
    ensurePlan(tokens, slot);
    if (!slot.plan)
        return evaluateNumber(ZorvicLine(tokens.begin(), tokens.end()));
    return runPlan(*slot.plan);
}

} // namespace Vesk
