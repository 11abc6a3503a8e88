// Planner: works out once how the level-by-level reduction will go for one token
// list, and records its operations as a plan (plan.h).
//
// The course of a reduction depends only on the kinds of the tokens and on the
// operator table, never on values, so it can be followed ahead of time on stand-ins
// for the tokens ("cells"). Where a cell would be an operand of an operation, the
// operation is recorded as a step reading that operand at run time. The cells sit
// in a linked list, so a reduction never moves the rest of a long line.
#include "parser.h"
#include "messages.h"
#include "plan.h"

namespace Vesk {

namespace {

struct Cell {
    int kind = Number;
    std::string text; // Operator symbol; Variable, String or FunctionName name
    bool unary = false;
    int precedence = 0;
    Operand operand;            // Number register, or a built element name
    bool element = false;       // a Variable whose name is built at run time
    std::vector<Cell> elements; // List members, last first (lists grow at the front)
};

class Planner {
public:
    Planner(Parser &parser, Plan &plan) : parser_(parser), plan_(plan) {}

    Cell cellOf(const Token &t) {
        Cell c;
        c.kind = t.kind;
        switch (t.kind) {
        case Operator:
            c.text = t.text;
            c.unary = t.unary;
            c.precedence = parser_.precedenceOf(t.text);
            break;
        case Number:
            c.operand = {Operand::Number, newRegister(t.value), 0};
            break;
        case List:
            for (auto e = t.elements.rbegin(); e != t.elements.rend(); ++e)
                c.elements.push_back(cellOf(*e));
            break;
        default:
            c.text = t.text;
            break;
        }
        return c;
    }

    // The numeric value of an evaluation, as evaluateNumber gives it.
    std::uint32_t evaluateNumber(std::vector<Cell> list) {
        Cell result = evaluate(std::move(list));
        if (result.kind == Number)
            return result.operand.a;
        Step s{Step::Convert};
        s.x = operandOf(result);
        s.dest = newRegister();
        plan_.steps.push_back(s);
        return s.dest;
    }

    bool declined = false;

private:
    std::uint32_t newRegister(Complex initial = {}) {
        plan_.registers.push_back(initial);
        return static_cast<std::uint32_t>(plan_.registers.size() - 1);
    }

    // The function record of a name, kept with the plan (records stay where they are
    // once made), or kNoFunction.
    std::uint32_t functionRecord(const std::string &name) {
        auto found = parser_.functionTable.find(name);
        if (found == parser_.functionTable.end())
            return kNoFunction;
        plan_.functions.push_back(&found->second);
        return static_cast<std::uint32_t>(plan_.functions.size() - 1);
    }

    std::uint32_t text(const std::string &s) {
        plan_.texts.push_back(s);
        return static_cast<std::uint32_t>(plan_.texts.size() - 1);
    }

    void message(const char *m) {
        Step s{Step::Message};
        s.x = text(m);
        plan_.steps.push_back(s);
    }

    Operand encode(const Cell &c) {
        switch (c.kind) {
        case Number:
            return c.operand;
        case Variable:
            if (c.element)
                return c.operand;
            return {Operand::Variable, parser_.variables.slot(c.text), 0};
        case String:
            return {Operand::String, text(c.text), 0};
        case FunctionName:
            return {Operand::FunctionName, text(c.text), 0};
        case Operator:
            return {Operand::Operator, text(c.text), c.unary ? 1u : 0u};
        default: {
            std::vector<Operand> members;
            for (auto e = c.elements.rbegin(); e != c.elements.rend(); ++e)
                members.push_back(encode(*e));
            auto first = static_cast<std::uint32_t>(plan_.listItems.size());
            plan_.listItems.insert(plan_.listItems.end(), members.begin(), members.end());
            return {Operand::List, first, static_cast<std::uint32_t>(members.size())};
        }
        }
    }

    std::uint32_t operandOf(const Cell &c) {
        plan_.operands.push_back(encode(c));
        return static_cast<std::uint32_t>(plan_.operands.size() - 1);
    }

    Cell numberCell(std::uint32_t reg) {
        Cell c;
        c.kind = Number;
        c.operand = {Operand::Number, reg, 0};
        return c;
    }

    // The working list of one evaluation.
    struct Links {
        std::vector<Cell> cells;
        std::vector<int> prev, next;
        int head = -1, tail = -1;

        explicit Links(std::vector<Cell> list) : cells(std::move(list)) {
            int n = static_cast<int>(cells.size());
            prev.resize(n);
            next.resize(n);
            for (int k = 0; k < n; ++k) {
                prev[k] = k - 1;
                next[k] = k + 1 < n ? k + 1 : -1;
            }
            head = n ? 0 : -1;
            tail = n - 1;
        }
        void unlink(int k) {
            (prev[k] >= 0 ? next[prev[k]] : head) = next[k];
            (next[k] >= 0 ? prev[next[k]] : tail) = prev[k];
        }
        // Unlinks k and every cell after it up to and including `last`.
        void unlinkRange(int k, int last) {
            while (true) {
                int following = next[k];
                unlink(k);
                if (k == last || following < 0)
                    return;
                k = following;
            }
        }
        bool isOperator(int k, const char *symbol) const {
            return cells[k].kind == Operator && cells[k].text == symbol;
        }
        // The matching closer of the opener at k, or -1.
        int matching(int k, const char *open, const char *close) const {
            int depth = 1;
            for (int j = next[k]; j >= 0; j = next[j]) {
                if (isOperator(j, open))
                    ++depth;
                else if (isOperator(j, close) && --depth < 1)
                    return j;
            }
            return -1;
        }
        // Moves the cells from `first` through `last` (or to the end) into a list.
        std::vector<Cell> take(int first, int last) {
            std::vector<Cell> out;
            for (int j = first; j >= 0; j = next[j]) {
                out.push_back(std::move(cells[j]));
                if (j == last)
                    break;
            }
            return out;
        }
    };

    Cell evaluate(std::vector<Cell> list) {
        plan_.steps.push_back(Step{Step::Enter});
        Cell result;
        if (list.empty()) {
            message(Message::kNoTokens);
            result = numberCell(newRegister());
        } else {
            Links links(std::move(list));
            const bool current = parser_.revision() == Revision::Current;
            int last = parser_.precedenceOf(current ? ";" : "=");
            for (int h = parser_.precedenceOf("("); h >= last && !declined; --h) {
                if (h == kApplicationLevel)
                    applicationPass(links);
                else
                    operatorPass(links, h);
            }
            result = finish(links);
        }
        plan_.steps.push_back(Step{Step::Leave});
        return result;
    }

    Cell finish(Links &links) {
        std::vector<int> left;
        for (int k = links.head; k >= 0; k = links.next[k])
            left.push_back(k);
        if (left.size() == 1)
            return std::move(links.cells[left[0]]);
        if (left.empty()) {
            message(Message::kNoResult);
        } else {
            std::vector<Operand> members;
            for (int k : left)
                members.push_back(encode(links.cells[k]));
            Step s{Step::CannotEvaluate};
            s.x = static_cast<std::uint32_t>(plan_.listItems.size());
            s.y = static_cast<std::uint32_t>(members.size());
            plan_.listItems.insert(plan_.listItems.end(), members.begin(), members.end());
            plan_.steps.push_back(s);
        }
        return numberCell(newRegister());
    }

    void applicationPass(Links &links) {
        int k = links.tail >= 0 ? links.prev[links.tail] : -1;
        while (k >= 0) {
            Cell &f = links.cells[k];
            if (f.kind == FunctionName) {
                int a = links.next[k];
                Cell &argument = links.cells[a];
                Step s{argument.kind == List ? Step::CallList : Step::Apply};
                s.x = text(f.text);
                s.y = operandOf(argument);
                if (s.op == Step::Apply) {
                    s.code = static_cast<std::uint8_t>(elementaryIndex(f.text) + 1);
                    s.function = functionRecord(f.text);
                }
                s.dest = newRegister();
                plan_.steps.push_back(s);
                f = numberCell(s.dest);
                links.unlink(a);
            }
            k = links.prev[k];
        }
    }

    void operatorPass(Links &links, int level) {
        int k = links.tail;
        while (k >= 0 && !declined) {
            const Cell &t = links.cells[k];
            if (t.kind != Operator || t.precedence != level || t.text == ")" || t.text == "]") {
                k = links.prev[k];
                continue;
            }
            if (t.text == "(")
                k = reduceBracket(links, k);
            else if (t.text == "[")
                k = reduceIndex(links, k);
            else if (t.unary)
                k = reduceUnary(links, k);
            else
                k = reduceBinary(links, k);
        }
    }

    // Each reduction returns the cell the pass goes on with.
    int reduceBracket(Links &links, int at) {
        int close = links.matching(at, "(", ")");
        std::vector<Cell> inner;
        if (close < 0) {
            message(Message::kNoMatchingBracket);
            close = links.tail;
            if (close != at)
                inner = links.take(links.next[at], close);
        } else if (links.next[at] != close) {
            inner = links.take(links.next[at], links.prev[close]);
        }
        int before = links.prev[at];
        Cell result = parser_.revision() == Revision::Current
                          ? evaluate(std::move(inner))
                          : numberCell(evaluateNumber(std::move(inner)));
        if (close != at)
            links.unlinkRange(at, links.prev[close]);
        links.cells[close] = std::move(result);
        return before;
    }

    int reduceIndex(Links &links, int at) {
        int close = links.matching(at, "[", "]");
        if (close < 0)
            message(Message::kNoMatchingIndexBracket);
        std::vector<Cell> inner;
        int innerLast = close < 0 ? links.tail : links.prev[close];
        if (links.next[at] >= 0 && innerLast != at)
            inner = links.take(links.next[at], innerLast);
        std::uint32_t index = evaluateNumber(std::move(inner));
        int left = links.prev[at];
        links.unlinkRange(at, close < 0 ? links.tail : close);
        if (left < 0 || links.cells[left].kind != Variable) {
            message(left < 0 ? Message::kIndexNeedsLeft : Message::kIndexNeedsVariable);
            return left;
        }
        Cell &base = links.cells[left];
        if (base.element) {
            declined = true; // an element of an element: left to the plain evaluation
            return -1;
        }
        std::uint32_t family = parser_.variables.family(parser_.elementFamily(base.text));
        plan_.elements.push_back({index, family});
        base.element = true;
        base.operand = {Operand::Element, static_cast<std::uint32_t>(plan_.elements.size() - 1), 0};
        return left;
    }

    int reduceUnary(Links &links, int at) {
        int operand = links.next[at];
        int before = links.prev[at];
        if (operand < 0) {
            message(Message::kUnaryOperatorCannotBeUsed);
            links.unlink(at);
            return before;
        }
        Step s{Step::Unary};
        s.code = static_cast<std::uint8_t>(unaryCode(links.cells[at].text));
        s.x = operandOf(links.cells[operand]);
        s.extra = text(links.cells[at].text);
        s.dest = newRegister();
        plan_.steps.push_back(s);
        links.cells[at] = numberCell(s.dest);
        links.unlink(operand);
        return before;
    }

    int reduceBinary(Links &links, int at) {
        int left = links.prev[at], right = links.next[at];
        if (left < 0 || right < 0) {
            message(Message::kBinaryOperatorCannotBeUsed);
            links.unlink(at);
            return left;
        }
        Cell &l = links.cells[left];
        Cell &r = links.cells[right];
        if (links.cells[at].text == ",") {
            // Members are kept last first, so the usual right operand list only grows
            // at its end: "1, 2, 3" groups as 1, (2, 3).
            Cell list;
            list.kind = List;
            if (r.kind == List)
                list.elements = std::move(r.elements);
            else
                list.elements.push_back(std::move(r));
            if (l.kind == List)
                for (Cell &e : l.elements)
                    list.elements.push_back(std::move(e));
            else
                list.elements.push_back(std::move(l));
            l = std::move(list);
            r = Cell{};
        } else {
            Step s{Step::Binary};
            s.code = static_cast<std::uint8_t>(binaryCode(links.cells[at].text));
            auto simple = [](const Cell &c) {
                return c.kind == Number || (c.kind == Variable && !c.element);
            };
            auto code = static_cast<BinaryCode>(s.code);
            if (simple(r) && isAssignment(code) && l.kind == Variable && !l.element)
                s.op = Step::Assignment;
            else if (simple(l) && simple(r) && !isAssignment(code) &&
                     code != BinaryCode::Other)
                s.op = Step::Arithmetic;
            s.x = operandOf(l);
            s.y = operandOf(r);
            s.extra = text(links.cells[at].text);
            if (code == BinaryCode::Other)
                s.function = functionRecord(links.cells[at].text);
            s.dest = newRegister();
            plan_.steps.push_back(s);
            l = numberCell(s.dest);
        }
        links.unlink(at);
        links.unlink(right);
        return links.prev[left];
    }

    Parser &parser_;
    Plan &plan_;
};

} // namespace

std::shared_ptr<const Plan> Parser::makePlan(std::span<const Token> tokens) {
    auto plan = std::make_shared<Plan>();
    Planner planner(*this, *plan);
    std::vector<Cell> cells;
    cells.reserve(tokens.size());
    for (const Token &t : tokens)
        cells.push_back(planner.cellOf(t));
    plan->result = planner.evaluateNumber(std::move(cells));
    if (planner.declined)
        return nullptr;
    // The outermost Enter is the first step and its Leave the last Leave.
    auto &steps = plan->steps;
    steps.erase(steps.begin());
    for (auto s = steps.end(); s != steps.begin();) {
        if ((--s)->op == Step::Leave) {
            steps.erase(s);
            break;
        }
    }
    lowerPlan(*plan);
    return plan;
}

} // namespace Vesk
