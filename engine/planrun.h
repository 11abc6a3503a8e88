// The plan runner's view of one running plan: where its operands are and how each
// computing instruction computes. Inline, because a plan of one instruction runs
// where its line or function body is evaluated (planned.h); the uncommon steps are
// in planrun.cpp.
#pragma once

#include "builtins.h"
#include "complexmath.h"
#include "operators.h"
#include "parser.h"
#include "plan.h"

// An instruction's code is forced inline where the build optimises. An unoptimised
// (Debug) build gives every inlined copy stack slots of its own, which made a runner's
// frame three times larger and deep recursion overflow an ordinary stack: there it is
// called instead.
#if defined(__OPTIMIZE__)
#define ZORVIC_INSTRUCTION_INLINE [[gnu::always_inline]]
#else
#define ZORVIC_INSTRUCTION_INLINE
#endif

namespace Vesk {

// Everything a running plan needs besides its registers.
struct Parser::PlanRun {
    Parser &parser;
    const Plan &plan;
    Complex *reg;

    VariableStore::Slot slotOf(const Operand &o) const {
        if (o.kind == Operand::Variable) [[likely]]
            return o.a;
        return elementSlot(o);
    }

    // An element read that is not defined finds an undefined slot, as a name never
    // mentioned would: both read as undefined.
    VariableStore::Slot elementSlot(const Operand &o) const {
        return elementSlot(plan.elements[o.a], reg);
    }
    [[gnu::always_inline]] VariableStore::Slot elementSlot(const ElementRef &e,
                                                          const Complex *r) const {
        return elementSlotIn(parser, e, r);
    }
    // The paths out of the instructions take what they need rather than the run, so
    // that a plan of one instruction keeps the run in registers.
    [[gnu::noinline]] static VariableStore::Slot elementSlotIn(Parser &parser,
                                                               const ElementRef &e,
                                                               const Complex *r);
    [[gnu::noinline]] static VariableStore::Slot elementHashed(Parser &parser,
                                                               const ElementRef &e,
                                                               Complex index);
    [[gnu::noinline, gnu::cold]] static Complex undefinedSlot(Parser &parser,
                                                              VariableStore::Slot s);

    // An element's slot carries its name, as every slot does.
    [[gnu::noinline]] std::string nameOf(const Operand &o) const;

    [[gnu::always_inline]] Complex load(VariableStore::Slot s) const { return loadIn(parser, s); }
    [[gnu::always_inline]] static Complex loadIn(Parser &parser, VariableStore::Slot s) {
        if (parser.variables.defined(s)) [[likely]]
            return parser.variables.value(s);
        return undefinedSlot(parser, s);
    }

    // The value of a Number, Variable or Element operand; an undefined one is reported.
    Complex value(const Operand &o) const {
        if (o.kind == Operand::Number)
            return reg[o.a];
        return load(slotOf(o));
    }

    // The operands of an instruction, from the registers `r` or the variables; the
    // right one is read first, as the reduction reads it. Forced inline with the
    // instructions: the evaluation loops are the interpreter's hot path.
    [[gnu::always_inline]] Complex read(std::uint32_t at, Instr::Mode mode,
                                        const Complex *r) const {
        if (mode == Instr::InRegister)
            return r[at];
        return load(mode == Instr::InVariable ? at : elementSlot(plan.elements[at], r));
    }
    [[gnu::always_inline]] Complex y(const Instr &i, const Complex *r) const {
        return read(i.y, i.modeY(), r);
    }
    [[gnu::always_inline]] Complex x(const Instr &i, const Complex *r) const {
        return read(i.x, i.modeX(), r);
    }
    // What Store and Update assign to.
    [[gnu::always_inline]] VariableStore::Slot target(const Instr &i, const Complex *r) const {
        return i.modeX() == Instr::InVariable ? i.x : elementSlot(plan.elements[i.x], r);
    }

    // The value of a computing instruction of the operation Op (plan.h: Add to SubMul),
    // which writes no register. One per operation, so that a threaded run jumps
    // straight to the one it needs; compute() chooses by the instruction.
    template <Instr::Op Op>
    ZORVIC_INSTRUCTION_INLINE Complex computeAs(const Instr &i, const Complex *reg) const {
        if constexpr (Op == Instr::Add) {
            Complex r = y(i, reg), l = x(i, reg);
            return {l.real() + r.real(), l.imag() + r.imag()};
        } else if constexpr (Op == Instr::Sub) {
            Complex r = y(i, reg), l = x(i, reg);
            return {l.real() - r.real(), l.imag() - r.imag()};
        } else if constexpr (Op == Instr::Mul) {
            Complex r = y(i, reg), l = x(i, reg);
            return multiply(l, r);
        } else if constexpr (Op == Instr::AddRegisters) {
            return {reg[i.x].real() + reg[i.y].real(), reg[i.x].imag() + reg[i.y].imag()};
        } else if constexpr (Op == Instr::SubRegisters) {
            return {reg[i.x].real() - reg[i.y].real(), reg[i.x].imag() - reg[i.y].imag()};
        } else if constexpr (Op == Instr::MulRegisters) {
            return multiply(reg[i.x], reg[i.y]);
        } else if constexpr (Op == Instr::Div) {
            Complex r = y(i, reg), l = x(i, reg);
            return divide(l, r);
        } else if constexpr (Op == Instr::DivKnown) {
            Complex r = y(i, reg), l = x(i, reg);
            const Complex known = plan.registers[i.code];
            return divideByKnown(l, r, {known.real(), known.imag()});
        } else if constexpr (Op == Instr::Pow) {
            Complex r = y(i, reg), l = x(i, reg);
            return power(l, r);
        } else if constexpr (Op == Instr::Combine) {
            Complex r = y(i, reg), l = x(i, reg);
            return combine(static_cast<BinaryCode>(i.code), l, r);
        } else if constexpr (Op == Instr::Store) {
            Complex r = y(i, reg);
            parser.variables.set(target(i, reg), r);
            return r;
        } else if constexpr (Op == Instr::Update) {
            Complex r = y(i, reg);
            VariableStore::Slot t = target(i, reg);
            Complex v = combine(static_cast<BinaryCode>(i.code), load(t), r);
            parser.variables.set(t, v);
            return v;
        } else if constexpr (Op == Instr::AddTo) {
            // Update with its code known, so combine folds to the sum
            Complex r = y(i, reg);
            VariableStore::Slot t = target(i, reg);
            Complex v = combine(BinaryCode::AddAssign, load(t), r);
            parser.variables.set(t, v);
            return v;
        } else if constexpr (Op == Instr::Unary) {
            return applyUnaryCode(static_cast<UnaryCode>(i.code), x(i, reg));
        } else if constexpr (Op == Instr::Elementary) {
            return applyElementary(i.code, x(i, reg));
        } else if constexpr (Op == Instr::MulAdd) {
            Complex r = y(i, reg), l = x(i, reg);
            Complex p = multiply(l, r), t = reg[i.code];
            return {p.real() + t.real(), p.imag() + t.imag()};
        } else if constexpr (Op == Instr::MulSub) {
            Complex r = y(i, reg), l = x(i, reg);
            Complex p = multiply(l, r), t = reg[i.code];
            return {p.real() - t.real(), p.imag() - t.imag()};
        } else if constexpr (Op == Instr::SubMul) {
            Complex r = y(i, reg), l = x(i, reg);
            Complex p = multiply(l, r), t = reg[i.code];
            return {t.real() - p.real(), t.imag() - p.imag()};
        } else {
            static_assert(Op == Instr::Value);
            return x(i, reg);
        }
    }

    [[gnu::always_inline]] Complex compute(const Instr &i, const Complex *reg) const {
        switch (i.op) {
#define ZORVIC_COMPUTE_CASE(op)                                                                    \
    case Instr::op: return computeAs<Instr::op>(i, reg);
            ZORVIC_COMPUTING_INSTRUCTIONS(ZORVIC_COMPUTE_CASE)
#undef ZORVIC_COMPUTE_CASE
        default: return computeAs<Instr::Value>(i, reg);
        }
    }

    // Whether a Combine of a test (isTest) holds: its value's truth, as a branch needs it.
    [[gnu::always_inline]] bool test(const Instr &i, const Complex *reg) const {
        Complex r = y(i, reg), l = x(i, reg);
        return holds(static_cast<BinaryCode>(i.code), l, r);
    }
    // The same when the test is known.
    template <BinaryCode Code>
    [[gnu::always_inline]] bool testAs(const Instr &i, const Complex *reg) const {
        Complex r = y(i, reg), l = x(i, reg);
        return holds(Code, l, r);
    }

    // The uncommon paths (planrun.cpp): messages, the steps the lowering left as
    // they are, and operands handed to the plain evaluation's operations as tokens.
    [[gnu::noinline]] Token token(const Operand &o) const;
    [[gnu::noinline]] std::string text(const Operand &o) const;
    [[gnu::noinline]] void operandError(const char *what, const Operand &l, std::uint32_t symbol,
                                        const Operand &r) const;
    // A step the lowering left as it is.
    [[gnu::noinline]] void generic(const Step &s) const;
    [[gnu::noinline]] void cannotEvaluate(const Step &s) const;
    Complex unaryStep(const Step &s) const;
    Complex binaryStep(const Step &s) const;
    // The record the plan found for step s, or the one of the name `name` (a text)
    // defined since.
    const Function *recordOf(const Step &s, std::uint32_t name) const;
    Complex applyStep(const Step &s) const;
    // The application of step s once its argument's value z is read.
    Complex applyTo(const Step &s, Complex z) const;
    [[gnu::noinline]] Complex callListStep(const Step &s) const;
    Complex convertStep(const Step &s) const;
};

// One computing instruction: its operands are literals or variables, so it reads
// the initial values and needs no registers of its own.
[[gnu::always_inline]] inline Complex Parser::runSingle(const Plan &plan) {
    return runSingle(plan, plan.code.back(), plan.registers.data());
}

// The same with the plan's instruction and literals at hand.
[[gnu::always_inline]] inline Complex Parser::runSingle(const Plan &plan, const Instr &i,
                                                       const Complex *literals) {
    PlanRun run{*this, plan, nullptr};
    return run.compute(i, literals);
}

// The same when the instruction's operation is known.
template <std::uint8_t Op>
[[gnu::always_inline]] inline Complex Parser::runSingleAs(const Plan &plan, const Instr &i,
                                                         const Complex *literals) {
    PlanRun run{*this, plan, nullptr};
    return run.computeAs<static_cast<Instr::Op>(Op)>(i, literals);
}

// A plan of one test instruction (isTest) as a branch reads it: whether its value is
// not zero.
[[gnu::always_inline]] inline bool Parser::testSingle(const Plan &plan, const Instr &i,
                                                      const Complex *literals) {
    PlanRun run{*this, plan, nullptr};
    return run.test(i, literals);
}

template <std::uint8_t Code>
[[gnu::always_inline]] inline bool Parser::testSingleAs(const Plan &plan, const Instr &i,
                                                       const Complex *literals) {
    PlanRun run{*this, plan, nullptr};
    return run.testAs<static_cast<BinaryCode>(Code)>(i, literals);
}

} // namespace Vesk
