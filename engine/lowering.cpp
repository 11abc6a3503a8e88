// Lowering: turns a plan's steps into the instructions it runs as (plan.h). A step
// whose operands are literals, variables or elements becomes one instruction that
// reads them in place; any other step stays a Generic instruction that runs the step
// itself.
#include "complexmath.h"
#include "function.h"
#include "plan.h"

#include <algorithm>
#include <optional>

namespace Vesk {

namespace {

class Lowering {
public:
    Lowering(PlanDraft &plan, CallBodies *bodies) : plan_(plan), bodies_(bodies) {}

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
        inlineCalls();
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
        bool copies = true;
        for (const Instr &i : plan_.code) {
            const bool call = i.op == Instr::Call || i.op == Instr::InlineCall;
            calls = calls || call;
            copies = copies && i.op != Instr::Call;
            if (!computing(i) && i.op != Instr::Touch && !call)
                straight = false;
        }
        if (!straight)
            return;
        plan_.shape = calls ? Plan::Calling : Plan::Straight;
        plan_.onlyCopies = calls && copies;
        // A Touch needs no run of its own once the depth it reaches is checked.
        std::uint32_t touches = 0;
        while (touches < plan_.code.size() && plan_.code[touches].op == Instr::Touch)
            ++touches;
        plan_.leadingTouches = touches;
        if (calls)
            return;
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
    std::vector<bool> writtenRegisters() const { return writtenRegisters(plan_); }
    template <class P> static std::vector<bool> writtenRegisters(const P &plan) {
        std::vector<bool> written(plan.registers.size());
        for (const Instr &i : plan.code)
            if (writes(plan, i))
                written[i.dest] = true;
        return written;
    }

    template <class P> static bool writes(const P &plan, const Instr &i) {
        switch (i.op) {
        case Instr::Touch: case Instr::Enter: case Instr::Leave: return false;
        case Instr::Generic: {
            Step::Op op = plan.stepped().steps[i.y].op;
            return op != Step::Message && op != Step::CannotEvaluate;
        }
        default: return true;
        }
    }

    // A call of an expression function whose body is a few computing instructions
    // that assign nothing runs the body's instructions in the caller's run: the body
    // reads the argument for its parameter where the call finds it (its register, or
    // one of its own for a variable or element, read once at the call), and its last
    // instruction writes its value to the call's register. Nothing else can
    // tell the parameter's variable apart from it while the body runs, since the body
    // reads it and writes no variable, so neither binding nor restoring is needed.
    // The plan then reaches one level deeper than the body does, so that checking
    // the depth before the run covers the body's checks too; nearer the limit it runs
    // with checks and makes the calls.
    void inlineCalls() {
        if (!bodies_ || plan_.registers.size() > kInlineRegisters)
            return;
        for (const Instr &i : plan_.code)
            if (!computing(i) && i.op != Instr::Touch && i.op != Instr::Call)
                return; // it runs with checks, which make every call

        struct Chosen {
            std::size_t at; // of the Call in the code
            std::shared_ptr<const Plan> body;
        };
        std::vector<Chosen> chosen;
        std::size_t registers = plan_.registers.size();
        for (std::size_t k = 0; k < plan_.code.size(); ++k) {
            const Instr &i = plan_.code[k];
            if (i.op != Instr::Call)
                continue;
            const Function &f = *plan_.functions[plan_.steps[i.y].function];
            std::shared_ptr<const Plan> body = bodies_->bodyOf(f);
            if (!body || !copyable(*body))
                continue;
            // Its registers but the one its value is in, and the argument's.
            const std::size_t more = body->registers.size();
            if (registers + more > kInlineRegisters || chosen.size() == 256)
                break;
            registers += more;
            chosen.push_back({k, std::move(body)});
        }
        if (chosen.empty())
            return;
        // The literals of all the bodies in one run of registers, which the run
        // starts with their values; every other register of a body is written first.
        std::vector<std::vector<std::uint32_t>> maps;
        plan_.inlinedFrom = static_cast<std::uint32_t>(plan_.registers.size());
        for (const Chosen &c : chosen) {
            const Plan &body = *c.body;
            const std::vector<bool> written = writtenRegisters(body);
            std::vector<std::uint32_t> map(body.registers.size(), kUnmapped);
            for (const Instr &b : body.code)
                forEachRegister(b, [&](std::uint32_t r, bool known) {
                    if (map[r] != kUnmapped || written[r] || known || b.op == Instr::Touch)
                        return;
                    map[r] = static_cast<std::uint32_t>(plan_.registers.size());
                    plan_.registers.push_back(body.registers[r]);
                });
            maps.push_back(std::move(map));
        }
        plan_.inlinedTo = static_cast<std::uint32_t>(plan_.registers.size());
        std::vector<Instr> code;
        code.reserve(plan_.code.size());
        std::size_t next = 0;
        for (std::size_t k = 0; k < plan_.code.size(); ++k) {
            Instr call = plan_.code[k];
            if (next == chosen.size() || chosen[next].at != k) {
                code.push_back(call);
                continue;
            }
            const Plan &body = *chosen[next].body;
            std::vector<std::uint32_t> &map = maps[next];
            const Function &f = *plan_.functions[plan_.steps[call.y].function];
            const std::uint32_t parameter = bodies_->parameterSlotOf(f);
            map[body.result] = call.dest;
            std::uint32_t argument = call.x;
            if (call.inX != Instr::InRegister) {
                argument = static_cast<std::uint32_t>(plan_.registers.size());
                plan_.registers.emplace_back();
            }
            call.op = Instr::InlineCall;
            call.code = static_cast<std::uint8_t>(plan_.inlined.size());
            code.push_back(call);
            std::uint32_t length = 0;
            for (Instr b : body.code) {
                if (b.op == Instr::Touch)
                    continue;
                copyInto(b, body, map, parameter, argument);
                code.push_back(b);
                ++length;
            }
            plan_.inlined.push_back({&f, chosen[next].body, length, argument});
            plan_.depthNeeded = std::max(plan_.depthNeeded, body.depthNeeded + 1);
            ++next;
        }
        plan_.code = std::move(code);
    }

    static constexpr std::uint32_t kUnmapped = ~std::uint32_t(0);

    // A body that a caller can run as its own instructions: computing ones (and
    // Touch) that assign to nothing, read no element, and end with the one that
    // writes the value, which nothing reads.
    static bool copyable(const Plan &body) {
        if (body.shape != Plan::Single && body.shape != Plan::Straight)
            return false;
        if (!body.elements.empty() || body.code.empty() || body.code.back().op == Instr::Touch ||
            body.code.back().dest != body.result)
            return false;
        for (std::size_t k = 0; k < body.code.size(); ++k) {
            const Instr &b = body.code[k];
            if (b.op == Instr::Touch)
                continue;
            if (b.op == Instr::Store || b.op == Instr::Update || b.op == Instr::AddTo)
                return false;
            bool readsValue = false;
            forEachRegister(b, [&](std::uint32_t r, bool) {
                readsValue = readsValue || r == body.result;
            });
            if (readsValue || (k + 1 < body.code.size() && b.dest == body.result))
                return false;
        }
        return true;
    }

    // Calls `use(register, known)` for each register an instruction reads: its
    // register operands, a fused term, and (known) a division's worked-out divisor.
    template <typename Use> static void forEachRegister(const Instr &b, Use use) {
        if (b.modeX() == Instr::InRegister)
            use(b.x, false);
        if (readsY(b) && b.modeY() == Instr::InRegister)
            use(b.y, false);
        if (b.op == Instr::MulAdd || b.op == Instr::MulSub || b.op == Instr::SubMul)
            use(b.code, false);
        if (b.op == Instr::DivKnown)
            use(b.code, true);
    }

    // A body's instruction as the caller runs it: its registers the caller's, its
    // parameter read from the call's register, a worked-out divisor in the caller's
    // initial values.
    void copyInto(Instr &b, const Plan &body, std::vector<std::uint32_t> &map,
                  std::uint32_t parameter, std::uint32_t argument) {
        auto place = [&](std::uint32_t &r) {
            if (map[r] == kUnmapped) { // written by the body: a register of its own
                map[r] = static_cast<std::uint32_t>(plan_.registers.size());
                plan_.registers.emplace_back();
            }
            r = map[r];
        };
        auto operand = [&](std::uint32_t &at, Instr::Mode &mode) {
            if (mode == Instr::InRegister)
                place(at);
            else if (at == parameter) { // InVariable: there are no elements
                mode = Instr::InRegister;
                at = argument;
            }
        };
        operand(b.x, b.inX);
        if (readsY(b))
            operand(b.y, b.inY);
        if (b.op == Instr::MulAdd || b.op == Instr::MulSub || b.op == Instr::SubMul) {
            std::uint32_t term = b.code;
            place(term);
            b.code = static_cast<std::uint8_t>(term);
        }
        if (b.op == Instr::DivKnown) {
            plan_.registers.push_back(body.registers[b.code]);
            b.code = static_cast<std::uint8_t>(plan_.registers.size() - 1);
        }
        place(b.dest);
    }

    PlanDraft &plan_;
    CallBodies *bodies_;
};

} // namespace

void lowerPlan(PlanDraft &plan, CallBodies *bodies) { Lowering(plan, bodies).run(); }

} // namespace Vesk
