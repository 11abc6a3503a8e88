// Lowering: turns a plan's steps into the instructions it runs as (plan.h). A step
// whose operands are literals, variables or elements becomes one instruction that
// reads them in place; any other step stays a Generic instruction that runs the step
// itself.
#include "complexmath.h"
#include "function.h"
#include "plan.h"

#include <optional>

namespace Vesk {

namespace {

class Lowering {
public:
    explicit Lowering(Plan &plan) : plan_(plan) {}

    void run() {
        const auto &steps = plan_.steps;
        // A nested evaluation of computing instructions only is entered and left at
        // its start (Touch), since nothing in it depends on the depth or can start
        // the unwinding.
        for (std::uint32_t k = 0; k < steps.size(); ++k) {
            std::uint32_t leave = computingGroupEnd(k);
            if (leave == 0) {
                plan_.code.push_back(specialise(lower(k, steps[k])));
                continue;
            }
            plan_.code.push_back({Instr::Touch});
            plan_.depthNeeded = 2;
            for (++k; k < leave; ++k)
                plan_.code.push_back(specialise(lower(k, steps[k])));
        }
        readIndexesInPlace();
        fuseProducts();
        initialValues();
        divideByLiterals();
        shape();
    }

private:
    Instr lower(std::uint32_t index, const Step &s) const {
        Instr i{Instr::Generic};
        i.dest = s.dest;
        i.y = index;
        switch (s.op) {
        case Step::Enter: return {Instr::Enter};
        case Step::Leave: return {Instr::Leave};
        case Step::Arithmetic:
            i.op = binary(static_cast<BinaryCode>(s.code));
            i.code = s.code;
            operandX(i, s.x);
            operandY(i, s.y);
            return i;
        case Step::Assignment:
            i.op = static_cast<BinaryCode>(s.code) == BinaryCode::Assign ? Instr::Store
                                                                          : Instr::Update;
            i.code = s.code;
            operandX(i, s.x);
            operandY(i, s.y);
            return i;
        case Step::Binary: {
            // As the reduction does it: the right operand must have a value, the
            // left one too, or be what an assignment assigns to.
            auto code = static_cast<BinaryCode>(s.code);
            const Operand &l = operand(s.x), &r = operand(s.y);
            if (!hasValue(r))
                return i;
            if (isAssignment(code)) {
                if (l.kind != Operand::Variable && l.kind != Operand::Element)
                    return i;
                i.op = code == BinaryCode::Assign ? Instr::Store : Instr::Update;
            } else if (!hasValue(l)) {
                return i;
            } else if (code != BinaryCode::Other) {
                i.op = binary(code);
            } else if (s.function < 256) {
                i.op = Instr::Operate;
                i.code = static_cast<std::uint8_t>(s.function);
                operandX(i, s.x);
                operandY(i, s.y);
                return i;
            } else {
                return i;
            }
            i.code = s.code;
            operandX(i, s.x);
            operandY(i, s.y);
            return i;
        }
        case Step::Unary:
            if (hasValue(operand(s.x)) && static_cast<UnaryCode>(s.code) != UnaryCode::Unknown) {
                i.op = Instr::Unary;
                i.code = s.code;
                operandX(i, s.x);
            }
            return i;
        case Step::Apply:
            if (!hasValue(operand(s.y)))
                return i;
            if (s.code) {
                i.op = Instr::Elementary;
                i.code = static_cast<std::uint8_t>(s.code - 1);
                operandX(i, s.y);
            } else if (s.function != kNoFunction &&
                       plan_.functions[s.function]->type == ExpressionFunction) {
                i.op = Instr::Call;
                operandX(i, s.y);
            }
            return i;
        case Step::Convert:
            if (hasValue(operand(s.x))) {
                i.op = Instr::Value;
                operandX(i, s.x);
            }
            return i;
        default: return i;
        }
    }

    // The commonest arithmetic, on two registers, and the commonest update have
    // instructions of their own.
    static Instr specialise(Instr i) {
        const bool registers = i.inX == Instr::InRegister && i.inY == Instr::InRegister;
        if (registers && (i.op == Instr::Add || i.op == Instr::Sub || i.op == Instr::Mul))
            i.op = static_cast<Instr::Op>(i.op - Instr::Add + Instr::AddRegisters);
        else if (i.op == Instr::Update && static_cast<BinaryCode>(i.code) == BinaryCode::AddAssign)
            i.op = Instr::AddTo;
        return i;
    }

    static Instr::Op binary(BinaryCode code) {
        switch (code) {
        case BinaryCode::Add: return Instr::Add;
        case BinaryCode::Sub: return Instr::Sub;
        case BinaryCode::Mul: return Instr::Mul;
        case BinaryCode::Div: return Instr::Div;
        case BinaryCode::Pow: return Instr::Pow;
        default: return Instr::Combine;
        }
    }

    static bool computing(const Instr &i) { return i.op < Instr::Call; }

    // Where the nested evaluation that starts at step k ends (its Leave), when it
    // holds computing instructions only; 0 otherwise. Nested evaluations within
    // one another do not come up in practice and are not looked into.
    std::uint32_t computingGroupEnd(std::uint32_t k) const {
        const auto &steps = plan_.steps;
        if (steps[k].op != Step::Enter)
            return 0;
        for (std::uint32_t j = k + 1; j < steps.size(); ++j) {
            if (steps[j].op == Step::Leave)
                return j;
            if (steps[j].op == Step::Enter || !computing(lower(j, steps[j])))
                return 0;
        }
        return 0;
    }

    // An element's index that is one variable (a[k]) is copied to a register by a
    // Value instruction; where the instruction right after it reads that element
    // before anything else, the element reads the variable itself, at the same
    // moment, with the same message if it is undefined.
    void readIndexesInPlace() {
        const std::vector<std::uint32_t> reads = readCounts();
        if (reads.empty())
            return;
        rewritePairs([&](const Instr &copy, const Instr &next) -> std::optional<Instr> {
            ElementRef *e = indexedBy(copy, next, reads);
            if (!e)
                return std::nullopt;
            e->indexVariable = copy.x;
            return next;
        });
    }

    // Goes through the code once, replacing each pair of adjacent instructions that
    // `one` makes one of by that one.
    template <typename One> void rewritePairs(One one) {
        auto &code = plan_.code;
        std::vector<Instr> kept;
        kept.reserve(code.size());
        for (std::size_t k = 0; k < code.size(); ++k) {
            if (k + 1 < code.size()) {
                if (std::optional<Instr> made = one(code[k], code[k + 1])) {
                    kept.push_back(*made);
                    ++k;
                    continue;
                }
            }
            kept.push_back(code[k]);
        }
        code = std::move(kept);
    }

    // The element that `next` reads first, when its index is the register that
    // `copy`, a Value of a variable, writes and nothing else reads.
    ElementRef *indexedBy(const Instr &copy, const Instr &next,
                          const std::vector<std::uint32_t> &reads) {
        if (copy.op != Instr::Value || copy.modeX() != Instr::InVariable || !computing(next))
            return nullptr;
        std::uint32_t first;
        if (next.modeY() == Instr::InElement && readsY(next))
            first = next.y;
        else if (next.modeX() == Instr::InElement &&
                 (!readsY(next) || next.modeY() == Instr::InRegister))
            first = next.x;
        else
            return nullptr;
        ElementRef &e = plan_.elements[first];
        // Read once: by this element.
        if (e.indexRegister != copy.dest || e.indexVariable != kNoIndexVariable ||
            copy.dest == plan_.result || reads[copy.dest] != 1)
            return nullptr;
        return &e;
    }

    // A product whose only use is the sum or difference right after it, with a term
    // in a register, is one instruction: the same operations with the same operands
    // in the same order (the term's register has no message to give), with one
    // dispatch and no register between them. A function body such as t*t+1 then runs
    // as a single instruction.
    void fuseProducts() {
        const std::vector<std::uint32_t> reads = readCounts();
        if (reads.empty())
            return;
        rewritePairs([&](const Instr &product, const Instr &sum) {
            return fused(product, sum, reads);
        });
    }

    std::optional<Instr> fused(const Instr &product, const Instr &sum,
                               const std::vector<std::uint32_t> &reads) const {
        if (product.op != Instr::Mul && product.op != Instr::MulRegisters)
            return std::nullopt;
        if (sum.op != Instr::AddRegisters && sum.op != Instr::SubRegisters)
            return std::nullopt;
        const std::uint32_t p = product.dest;
        const bool productLeft = sum.x == p;
        const std::uint32_t term = productLeft ? sum.y : sum.x;
        // Read once: by the sum.
        if ((sum.x == p) == (sum.y == p) || term > 255 || p == plan_.result || reads[p] != 1)
            return std::nullopt;
        Instr i = product; // its operands and their modes
        i.op = sum.op == Instr::AddRegisters ? Instr::MulAdd
               : productLeft                 ? Instr::MulSub
                                             : Instr::SubMul;
        i.code = static_cast<std::uint8_t>(term);
        i.dest = sum.dest;
        return i;
    }

    static bool readsY(const Instr &i) {
        return i.op != Instr::Unary && i.op != Instr::Elementary && i.op != Instr::Value;
    }

    // How many times each register is read, by the instructions and as the index of
    // an element; empty when a Generic instruction could read any of them (its step
    // reads the plan's operand table). Counted once per pass, so that a long line
    // costs in proportion to its length.
    std::vector<std::uint32_t> readCounts() const {
        std::vector<std::uint32_t> n(plan_.registers.size());
        for (const ElementRef &e : plan_.elements)
            if (e.indexVariable == kNoIndexVariable)
                ++n[e.indexRegister];
        auto read = [&](std::uint32_t at, Instr::Mode mode) {
            if (mode == Instr::InRegister)
                ++n[at];
        };
        for (const Instr &i : plan_.code) {
            switch (i.op) {
            case Instr::Touch:
            case Instr::Enter:
            case Instr::Leave: break;
            case Instr::Generic: return {};
            case Instr::Call: read(i.x, i.modeX()); break; // y is its step
            case Instr::MulAdd:
            case Instr::MulSub:
            case Instr::SubMul:
                read(i.code, Instr::InRegister);
                [[fallthrough]];
            default:
                read(i.x, i.modeX());
                if (readsY(i))
                    read(i.y, i.modeY());
            }
        }
        return n;
    }

    // A plan of computing instructions and Touch runs without any checks once the
    // depth it reaches is known to be allowed (its Touch instructions stay for the
    // run with checks, when that is not known).
    void shape() {
        bool straight = plan_.registers.size() <= kInlineRegisters, calls = false;
        for (const Instr &i : plan_.code) {
            calls = calls || i.op == Instr::Call;
            if (!computing(i) && i.op != Instr::Touch && i.op != Instr::Call)
                straight = false;
        }
        if (!straight)
            return;
        plan_.shape = calls ? Plan::Calling : Plan::Straight;
        if (calls)
            return;
        // A Touch needs no run of its own once the depth it reaches is checked.
        std::size_t touches = 0;
        while (touches < plan_.code.size() && plan_.code[touches].op == Instr::Touch)
            ++touches;
        if (touches + 1 == plan_.code.size() && plan_.code.back().dest == plan_.result)
            plan_.shape = Plan::Single;
    }

    const Operand &operand(std::uint32_t k) const { return plan_.operands[k]; }

    static Instr::Mode mode(const Operand &o) {
        switch (o.kind) {
        case Operand::Variable: return Instr::InVariable;
        case Operand::Element: return Instr::InElement;
        default: return Instr::InRegister;
        }
    }
    void operandX(Instr &i, std::uint32_t k) const {
        i.x = operand(k).a;
        i.inX = mode(operand(k));
    }
    void operandY(Instr &i, std::uint32_t k) const {
        i.y = operand(k).a;
        i.inY = mode(operand(k));
    }

    // Only registers that no instruction writes need their initial values (the
    // literals, and the zero results of reductions that report an error).
    void initialValues() {
        const std::vector<bool> written = writtenRegisters();
        plan_.initCount = 0;
        for (std::uint32_t r = 0; r < written.size(); ++r)
            if (!written[r])
                plan_.initCount = r + 1;
    }

    // A division by a literal that takes the ratio form (complexmath.h) has the
    // divisor's ratio and denominator worked out here, in a register of the initial
    // values that runs never copy (it comes after initCount, which is known by now):
    // each run then divides without testing the divisor. Only while the registers
    // stay few enough for the stack, so that no plan changes its shape for it.
    void divideByLiterals() {
        const std::vector<bool> written = writtenRegisters();
        for (Instr &i : plan_.code) {
            const std::size_t known = plan_.registers.size();
            if (i.op != Instr::Div || i.inY != Instr::InRegister || written[i.y] ||
                known >= kInlineRegisters)
                continue;
            const Complex divisor = plan_.registers[i.y];
            if (!takesRatio(std::fabs(divisor.real()), std::fabs(divisor.imag())))
                continue;
            const RatioDivisor r = ratioDivisor(divisor.real(), divisor.imag());
            plan_.registers.push_back({r.ratio, r.denominator});
            i.op = Instr::DivKnown;
            i.code = static_cast<std::uint8_t>(known);
        }
    }

    // Which registers an instruction writes; the others keep their initial values.
    std::vector<bool> writtenRegisters() const {
        std::vector<bool> written(plan_.registers.size());
        for (const Instr &i : plan_.code)
            if (writes(i))
                written[i.dest] = true;
        return written;
    }

    bool writes(const Instr &i) const {
        switch (i.op) {
        case Instr::Touch: case Instr::Enter: case Instr::Leave: return false;
        case Instr::Generic: {
            Step::Op op = plan_.steps[i.y].op;
            return op != Step::Message && op != Step::CannotEvaluate;
        }
        default: return true;
        }
    }

    Plan &plan_;
};

} // namespace

void lowerPlan(Plan &plan) { Lowering(plan).run(); }

} // namespace Vesk
