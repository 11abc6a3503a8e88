// Runs a plan (plan.h): each step does what the matching operation of the plain
// evaluation does, on registers instead of tokens. Uncommon cases hand the operands
// to that operation as tokens, so both ways agree by construction.
#include "complexmath.h"
#include "engine_limits.h"
#include "parser.h"
#include "plan.h"

#include <cmath>

namespace Vesk {

namespace {

bool hasValue(const Operand &o) {
    return o.kind == Operand::Number || o.kind == Operand::Variable || o.kind == Operand::Element;
}

} // namespace

// Everything a running plan needs besides its registers.
struct Parser::PlanRun {
    Parser &parser;
    const Plan &plan;
    const Complex *reg; // read here; runPlan writes the results

    [[gnu::noinline]] std::string elementName(const ElementRef &e) const {
        return std::string(1, e.prefix) + e.base + integerText(reg[e.indexRegister].real()) + "i" +
               integerText(reg[e.indexRegister].imag());
    }

    VariableStore::Slot slotOf(const Operand &o, bool make) const {
        if (o.kind == Operand::Variable) [[likely]]
            return o.a;
        return elementSlot(o, make);
    }

    [[gnu::noinline]] VariableStore::Slot elementSlot(const Operand &o, bool make) const {
        std::string name = elementName(plan.elements[o.a]);
        return make ? parser.variables.slot(name) : parser.variables.find(name);
    }

    [[gnu::noinline]] std::string nameOf(const Operand &o) const {
        return o.kind == Operand::Variable ? parser.variables.name(o.a)
                                           : elementName(plan.elements[o.a]);
    }

    // The value of a Number or Variable operand; an undefined variable is reported.
    Complex value(const Operand &o) const {
        if (o.kind == Operand::Number)
            return reg[o.a];
        VariableStore::Slot s = slotOf(o, false);
        if (s != VariableStore::kNone && parser.variables.defined(s)) [[likely]]
            return parser.variables.value(s);
        return undefined(o);
    }

    [[gnu::noinline, gnu::cold]] Complex undefined(const Operand &o) const {
        parser.error({"Error: Variable ", nameOf(o), " is undefined.\n"});
        return {0, 0};
    }

    [[gnu::noinline]] Token token(const Operand &o) const {
        Token t;
        switch (o.kind) {
        case Operand::Number: return Token::number(reg[o.a]);
        case Operand::Variable:
        case Operand::Element:
            t.kind = Variable;
            t.name = nameOf(o);
            return t;
        case Operand::String:
        case Operand::FunctionName:
            t.kind = o.kind == Operand::String ? String : FunctionName;
            t.name = plan.texts[o.a];
            return t;
        case Operand::Operator: return Token::op(plan.texts[o.a], o.b != 0);
        case Operand::List:
            t.kind = List;
            for (std::uint32_t k = 0; k < o.b; ++k)
                t.elements.push_back(token(plan.listItems[o.a + k]));
            return t;
        }
        return t;
    }

    [[gnu::noinline]] std::string text(const Operand &o) const {
        return parser.tokenText(token(o));
    }

    [[gnu::noinline]] void operandError(const char *what, const Operand &l, std::uint32_t symbol,
                                        const Operand &r) const {
        parser.error({what, text(l), " ", plan.texts[symbol], " ", text(r), "\"\n"});
    }

    Complex unaryStep(const Step &s) const {
        const Operand &x = plan.operands[s.x];
        Complex z;
        if (hasValue(x))
            z = value(x);
        else
            parser.error({"Error: Invalid right operand when evaluating \"", plan.texts[s.extra],
                          " ", text(x), "\"\n"});
        auto code = static_cast<UnaryCode>(s.code);
        if (code != UnaryCode::Unknown)
            return applyUnaryCode(code, z);
        parser.error({"Error: Unknown unary operator: ", plan.texts[s.extra], "\n"});
        return {0, 0};
    }

    // Operands known to be numbers or named variables.
    Complex simpleValue(const Operand &o) const {
        if (o.kind == Operand::Number)
            return reg[o.a];
        if (parser.variables.defined(o.a)) [[likely]]
            return parser.variables.value(o.a);
        return undefined(o);
    }

    Complex arithmeticStep(const Step &s) const {
        Complex r = simpleValue(plan.operands[s.y]);
        Complex l = simpleValue(plan.operands[s.x]);
        return combine(static_cast<BinaryCode>(s.code), l, r);
    }

    Complex assignmentStep(const Step &s) const {
        const Operand &l = plan.operands[s.x];
        Complex r = simpleValue(plan.operands[s.y]);
        auto code = static_cast<BinaryCode>(s.code);
        Complex v = code == BinaryCode::Assign ? r : combine(code, simpleValue(l), r);
        parser.variables.set(l.a, v);
        return v;
    }

    Complex binaryStep(const Step &s) const {
        const Operand &l = plan.operands[s.x], &r = plan.operands[s.y];
        auto code = static_cast<BinaryCode>(s.code);
        Complex rv;
        if (hasValue(r))
            rv = value(r);
        else
            operandError("Error: Erroneous right operand in \"", l, s.extra, r);
        if (isAssignment(code)) {
            if (l.kind != Operand::Variable && l.kind != Operand::Element) {
                operandError("Error: L-value required in \"", l, s.extra, r);
                return {0, 0};
            }
            Complex v = code == BinaryCode::Assign ? rv : combine(code, value(l), rv);
            parser.variables.set(slotOf(l, true), v);
            return v;
        }
        Complex lv;
        if (hasValue(l))
            lv = value(l);
        else
            operandError("Error: Erroneous left operand in \"", l, s.extra, r);
        if (code != BinaryCode::Other)
            return combine(code, lv, rv);
        const std::string &symbol = plan.texts[s.extra];
        auto user = parser.functionTable.find(symbol);
        if (user == parser.functionTable.end()) {
            parser.error({"Error: Unknown binary operator : ", symbol, "\n"});
            return {0, 0};
        }
        return parser.applyUserOperator(user->second, lv, rv);
    }

    Complex applyStep(const Step &s) const {
        const std::string &name = plan.texts[s.x];
        const Operand &a = plan.operands[s.y];
        const Function *record = nullptr;
        if (s.extra != ~std::uint32_t(0)) {
            record = plan.functions[s.extra];
        } else if (auto found = parser.functionTable.find(name);
                   found != parser.functionTable.end()) {
            record = &found->second;
        }
        bool tokenBuiltin = record && record->type == TokenBuiltin;
        Complex z;
        if (hasValue(a)) {
            z = value(a);
        } else if (!tokenBuiltin) {
            parser.error({"Error: Erroneous argument in \"", name, " ", text(a), "\"\n"});
            return {0, 0};
        }
        if (s.code)
            return parser.applyElementary(s.code - 1, z);
        if (!record) {
            parser.error({"Error: Function ", name, " is undefined.\n"});
            return {0, 0};
        }
        if (record->type == ExpressionFunction)
            return parser.callExpressionFunction(*record, z);
        return parser.callWithList(name, {token(a)});
    }

    [[gnu::noinline]] Complex callListStep(const Step &s) const {
        Token list = token(plan.operands[s.y]);
        return parser.callWithList(plan.texts[s.x], list.elements);
    }

    Complex convertStep(const Step &s) const {
        const Operand &x = plan.operands[s.x];
        if (hasValue(x))
            return value(x);
        if (parser.revision() == Revision::Current)
            parser.error("Error: Unable to parse a numeric value from the expression\n");
        else if (x.kind == Operand::FunctionName)
            parser.error({"Error: ", plan.texts[x.a], " is a function.\n"});
        else if (x.kind == Operand::String)
            parser.error("Error: Conversion string==>complex not possible\n");
        else
            parser.error("Error: Non-nary operators not allowed.\n");
        return {0, 0};
    }

    [[gnu::noinline]] void cannotEvaluate(const Step &s) const {
        std::string message = "Error: Cannot evaluate \"";
        for (std::uint32_t k = 0; k < s.y; ++k)
            message += text(plan.listItems[s.x + k]) + " ";
        parser.error(message + "\"\n");
    }
};

// A plan of one arithmetic or assignment step (`k += 1`, `until k == 10`) reads only
// literals and variables, so it needs neither a copy of the registers nor the loop.
Complex Parser::runSingleStep(const Plan &plan) {
    ++depth_;
    if (!unwinding_ && (stopRequested() || budgetUsedUp_)) [[unlikely]] {
        unwinding_ = true;
    } else if (!unwinding_ && depth_ > kMaxNesting) [[unlikely]] {
        error("Error: Expression nesting too deep\n");
        unwinding_ = true;
    }
    Complex value;
    if (!unwinding_) {
        PlanRun run{*this, plan, plan.registers.data()};
        const Step &s = plan.steps.front();
        value = s.op == Step::Arithmetic ? run.arithmeticStep(s) : run.assignmentStep(s);
    }
    if (--depth_ == 0)
        unwinding_ = false;
    return value;
}

Complex Parser::runPlan(const Plan &plan) {
    if (plan.singleStep)
        return runSingleStep(plan);
    // Small plans keep their registers on the stack; recursion through function
    // bodies goes through here, so the frame stays small.
    constexpr std::size_t kInline = 12;
    // Raw storage, not an array of complex values, so that it is not zeroed first:
    // the plan's initial values are copied in.
    alignas(Complex) unsigned char local[kInline * sizeof(Complex)];
    std::vector<Complex> heap;
    Complex *reg = reinterpret_cast<Complex *>(local);
    const std::size_t n = plan.registers.size();
    if (n > kInline) {
        heap = plan.registers;
        reg = heap.data();
    } else {
        const Complex *from = plan.registers.data();
        for (std::size_t k = 0; k < n; ++k)
            reg[k] = from[k];
    }
    PlanRun run{*this, plan, reg};
    int open = 0; // nested evaluations entered and not yet left
    auto enter = [&] {
        ++depth_;
        ++open;
        if (!unwinding_ && (stopRequested() || budgetUsedUp_)) [[unlikely]]
            unwinding_ = true;
        else if (!unwinding_ && depth_ > kMaxNesting) [[unlikely]] {
            error("Error: Expression nesting too deep\n");
            unwinding_ = true;
        }
    };
    enter();
    if (unwinding_) {
        depth_ -= open;
        if (depth_ == 0)
            unwinding_ = false;
        return {0, 0};
    }
    for (const Step &s : plan.steps) {
        switch (s.op) {
        case Step::Arithmetic: reg[s.dest] = run.arithmeticStep(s); break;
        case Step::Assignment: reg[s.dest] = run.assignmentStep(s); break;
        case Step::Enter: enter(); break;
        case Step::Leave:
            --open;
            if (--depth_ == 0)
                unwinding_ = false;
            break;
        case Step::Message: error(plan.texts[s.x]); break;
        case Step::CannotEvaluate: run.cannotEvaluate(s); break;
        case Step::Unary: reg[s.dest] = run.unaryStep(s); break;
        case Step::Binary: reg[s.dest] = run.binaryStep(s); break;
        case Step::Apply: reg[s.dest] = run.applyStep(s); break;
        case Step::CallList: reg[s.dest] = run.callListStep(s); break;
        case Step::Convert: reg[s.dest] = run.convertStep(s); break;
        }
        if (unwinding_) {
            // Abandon the evaluation as the plain one would: every open level
            // returns zero at once.
            depth_ -= open;
            if (depth_ == 0)
                unwinding_ = false;
            return {0, 0};
        }
    }
    if (--depth_ == 0)
        unwinding_ = false;
    return reg[plan.result];
}

Complex Parser::evaluatePlanned(std::span<const Token> tokens, PlanSlot &slot) {
    if (literal)
        return evaluateNumber(ZorvicLine(tokens.begin(), tokens.end()));
    if (!slot.ready || slot.operatorVersion != operatorVersion_) {
        slot.plan = makePlan(tokens);
        slot.ready = true;
        slot.operatorVersion = operatorVersion_;
    }
    if (!slot.plan)
        return evaluateNumber(ZorvicLine(tokens.begin(), tokens.end()));
    return runPlan(*slot.plan);
}

Complex Parser::evaluateBody(const Function &function) {
    return evaluatePlanned(function.body, function.planSlot);
}

} // namespace Vesk
