// Planner: works out once how the level-by-level reduction will go for one token
// list, and records its operations as a plan (plan.h).
//
// The course of a reduction depends only on the kinds of the tokens and on the
// operator table, never on values, so it can be followed ahead of time on stand-ins
// for the tokens ("cells"). Where a cell would be an operand of an operation, the
// operation is recorded as a step reading that operand at run time. The cells sit
// in a linked list, so a reduction never moves the rest of a long line.
//
// A cell is twelve bytes: its text is kept once for the line, and the members of a
// list sit in a pool. A line's cells are made as it is lexed (LineCells), so that a
// long line is planned without its tokens ever being held at once.
#include "linecells.h"
#include "messages.h"
#include "parser.h"
#include "plan.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace Vesk {

using namespace std::string_view_literals;

namespace {

struct Cell {
    std::uint8_t kind = Number;
    bool unary = false;
    bool element = false;           // a Variable whose name is built at run time
    // A Number whose value is worked out while planning (a built-in operation on
    // literals, which has no effect but its value): `a` is its entry among the
    // planner's constants, and it gets a register only when a step reads it.
    bool folded = false;
    std::int8_t precedence = 0;
    std::uint32_t text = 0; // in the line's texts: an operator's symbol, a name, a string
    // Number: its register; element: its index in Plan::elements; List: its entry in
    // the pool of members.
    std::uint32_t a = 0;
};

struct LiteralBits {
    std::uint64_t re, im;
    bool operator==(const LiteralBits &) const = default;
};

struct LiteralHash {
    std::size_t operator()(const LiteralBits &b) const {
        return std::hash<std::uint64_t>{}(b.re * 0x9E3779B97F4A7C15u ^ b.im);
    }
};

// Texts kept once each, found by their index. Most lines have a handful of texts and
// literals: while they are few, each is found by a look at every one; once they are
// many, by hashing.
constexpr std::size_t kFewKeys = 16;

class TextIndex {
public:
    std::uint32_t of(std::string_view s, std::vector<std::string> &texts) {
        if (!texts.empty() && same(texts[last_], s)) // a run of one symbol
            return last_;
        if (ids_.empty()) {
            for (std::uint32_t k = 0; k < texts.size(); ++k)
                if (same(texts[k], s))
                    return last_ = k;
        } else if (auto found = ids_.find(s); found != ids_.end()) {
            return last_ = found->second;
        }
        auto index = static_cast<std::uint32_t>(texts.size());
        if (texts.empty())
            texts.reserve(kFewKeys / 2); // room for most lines' texts
        texts.emplace_back(s);
        if (texts.size() > kFewKeys) {
            if (ids_.empty())
                for (std::uint32_t k = 0; k < index; ++k)
                    ids_.emplace(texts[k], k);
            ids_.emplace(std::string(s), index);
        }
        return last_ = index;
    }

private:
    // Most texts are a character or two: their first character tells most apart
    // without a call of memcmp.
    static bool same(const std::string &text, std::string_view s) {
        return text.size() == s.size() && (s.empty() || (text[0] == s[0] && text == s));
    }

    std::unordered_map<std::string, std::uint32_t, StringHash, std::equal_to<>> ids_;
    std::uint32_t last_ = 0;
};

class Planner {
public:
    Planner(Parser &parser, PlanDraft &plan) : parser_(parser), plan_(plan) {}

    Cell cellOf(const Token &t) {
        Cell c;
        c.kind = t.kind;
        switch (t.kind) {
        case Operator:
            c.unary = t.unary;
            c.precedence = static_cast<std::int8_t>(parser_.precedenceOf(t.text));
            c.text = lineTextIds_.of(t.text, lineTexts_);
            break;
        case Number:
            c.a = literal(t.value);
            break;
        case List:
            // The lexer makes none; a list given as a token is left to the plain
            // evaluation.
            declined = true;
            break;
        default:
            c.text = lineTextIds_.of(t.text, lineTexts_);
            break;
        }
        return c;
    }

    const std::string &textOf(const Cell &c) const { return lineTexts_[c.text]; }

    // The numeric value of an evaluation, as evaluateNumber gives it.
    std::uint32_t evaluateNumber(std::vector<Cell> list) {
        Cell result = evaluate(std::move(list));
        if (result.kind == Number)
            return registerOf(result);
        Step s{Step::Convert};
        s.x = operandOf(result);
        s.dest = newRegister();
        plan_.steps.push_back(s);
        return s.dest;
    }

    // Every literal has its register: the ones made from now on hold results.
    void literalsMade() { literalCount_ = static_cast<std::uint32_t>(plan_.registers.size()); }

    bool declined = false;

private:
    std::uint32_t newRegister(Complex initial = {}) {
        plan_.registers.push_back(initial);
        return static_cast<std::uint32_t>(plan_.registers.size() - 1);
    }

    // Literals are only read, so equal ones (by their bits: 0 and -0 differ) share a
    // register.
    std::uint32_t literal(Complex value) {
        LiteralBits bits;
        static_assert(sizeof bits == sizeof value);
        std::memcpy(&bits, &value, sizeof bits);
        if (literals_.empty()) {
            for (std::size_t k = 0; k < fewLiteralCount_; ++k)
                if (fewLiterals_[k].first == bits)
                    return fewLiterals_[k].second;
            const std::uint32_t made = newRegister(value);
            if (fewLiteralCount_ < kFewKeys) {
                fewLiterals_[fewLiteralCount_++] = {bits, made};
                return made;
            }
            for (const auto &[known, at] : fewLiterals_)
                literals_.emplace(known, at);
            literals_.emplace(bits, made);
            return made;
        }
        auto [at, added] = literals_.try_emplace(bits, 0);
        if (added)
            at->second = newRegister(value);
        return at->second;
    }

    // Numbers known while planning: the literals (their registers' initial values)
    // and the values worked out from them.
    bool known(const Cell &c) const {
        return c.kind == Number && (c.folded || c.a < literalCount_);
    }
    Complex valueOf(const Cell &c) const {
        return c.folded ? constants_[c.a] : plan_.registers[c.a];
    }
    std::uint32_t registerOf(const Cell &c) {
        return c.folded ? literal(constants_[c.a]) : c.a;
    }
    // Makes `into` the known number v, in a constant entry of `into` or of `spent`
    // (a cell the operation used up), and lets the other entry go.
    void fold(Cell &into, Complex v, const Cell *spent = nullptr) {
        std::uint32_t slot;
        if (into.folded) {
            slot = into.a;
            if (spent && spent->folded)
                freeConstants_.push_back(spent->a);
        } else if (spent && spent->folded) {
            slot = spent->a;
        } else if (!freeConstants_.empty()) {
            slot = freeConstants_.back();
            freeConstants_.pop_back();
        } else {
            slot = static_cast<std::uint32_t>(constants_.size());
            constants_.emplace_back();
        }
        constants_[slot] = v;
        into = Cell{};
        into.kind = Number;
        into.folded = true;
        into.a = slot;
    }

    std::uint32_t newMembers() {
        members_.emplace_back();
        return static_cast<std::uint32_t>(members_.size() - 1);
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

    // A plan's texts are few (symbols, names, messages) and each is kept once.
    std::uint32_t text(std::string_view s) { return texts_.of(s, plan_.texts); }

    void message(const char *m) {
        Step s{Step::Message};
        s.x = text(m);
        plan_.steps.push_back(s);
    }

    Operand encode(const Cell &c) {
        switch (c.kind) {
        case Number:
            return {Operand::Number, registerOf(c), 0};
        case Variable:
            if (c.element)
                return {Operand::Element, c.a, 0};
            return {Operand::Variable, parser_.variables.slot(textOf(c)), 0};
        case String:
            return {Operand::String, text(textOf(c)), 0};
        case FunctionName:
            return {Operand::FunctionName, text(textOf(c)), 0};
        case Operator:
            return {Operand::Operator, text(textOf(c)), c.unary ? 1u : 0u};
        default: {
            std::vector<Operand> members;
            const std::vector<Cell> &list = members_[c.a];
            for (auto e = list.rbegin(); e != list.rend(); ++e)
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
        c.a = reg;
        return c;
    }

    // The working list of one evaluation.
    struct Links {
        std::vector<Cell> cells;
        std::vector<int> prev, next;
        int head = -1, tail = -1;
        const std::vector<std::string> &texts;

        Links(std::vector<Cell> list, const std::vector<std::string> &lineTexts)
            : cells(std::move(list)), texts(lineTexts) {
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
        bool isOperator(int k, std::string_view symbol) const {
            return cells[k].kind == Operator && texts[cells[k].text] == symbol;
        }
        // The matching closer of the opener at k, or -1.
        int matching(int k, std::string_view open, std::string_view close) const {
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
            ReductionLevels levels;
            for (const Cell &c : list)
                levels.add(c.kind, c.precedence);
            Links links(std::move(list), lineTexts_);
            const bool current = parser_.revision() == Revision::Current;
            int last = parser_.precedenceOf(current ? ";" : "=");
            for (int h = parser_.precedenceOf("("); h >= last && !declined; --h) {
                if (!levels.has(h))
                    continue;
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
                const std::string &name = textOf(f);
                s.x = text(name);
                s.y = operandOf(argument);
                if (s.op == Step::Apply) {
                    s.code = static_cast<std::uint8_t>(elementaryIndex(name) + 1);
                    s.function = functionRecord(name);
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
            if (t.kind != Operator || t.precedence != level) {
                k = links.prev[k];
                continue;
            }
            const std::string &symbol = textOf(t);
            const char bracket = symbol.size() == 1 ? symbol[0] : '\0';
            if (bracket == ')' || bracket == ']')
                k = links.prev[k];
            else if (bracket == '(')
                k = reduceBracket(links, k);
            else if (bracket == '[')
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
        std::uint32_t family = parser_.variables.family(parser_.elementFamily(textOf(base)));
        plan_.elements.push_back({index, family});
        base.element = true;
        base.a = static_cast<std::uint32_t>(plan_.elements.size() - 1);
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
        const std::string &symbol = textOf(links.cells[at]);
        s.code = static_cast<std::uint8_t>(unaryCode(symbol));
        if (const Cell &z = links.cells[operand];
            known(z) && static_cast<UnaryCode>(s.code) != UnaryCode::Unknown) {
            const Cell spent = z;
            fold(links.cells[at], applyUnaryCode(static_cast<UnaryCode>(s.code), valueOf(z)),
                 &spent);
            links.unlink(operand);
            return before;
        }
        s.x = operandOf(links.cells[operand]);
        s.extra = text(symbol);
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
        const std::string &symbol = textOf(links.cells[at]);
        if (symbol == ","sv) {
            // Members are kept last first, so the usual right operand list only grows
            // at its end: "1, 2, 3" groups as 1, (2, 3).
            Cell list;
            list.kind = List;
            if (r.kind == List) {
                list.a = r.a;
            } else {
                list.a = newMembers();
                members_[list.a].push_back(r);
            }
            std::vector<Cell> &members = members_[list.a];
            if (l.kind == List) {
                // Moved out first: adding to the pool may move l's own entry.
                std::vector<Cell> left = std::move(members_[l.a]);
                members.insert(members.end(), left.begin(), left.end());
            } else {
                members.push_back(l);
            }
            l = list;
        } else {
            Step s{Step::Binary};
            s.code = static_cast<std::uint8_t>(binaryCode(symbol));
            auto simple = [](const Cell &c) {
                return c.kind == Number || (c.kind == Variable && !c.element);
            };
            auto code = static_cast<BinaryCode>(s.code);
            if (simple(r) && isAssignment(code) && l.kind == Variable && !l.element)
                s.op = Step::Assignment;
            else if (simple(l) && simple(r) && !isAssignment(code) &&
                     code != BinaryCode::Other)
                s.op = Step::Arithmetic;
            if (s.op == Step::Arithmetic && known(l) && known(r)) {
                const Cell spent = r;
                fold(l, combine(code, valueOf(l), valueOf(r)), &spent);
                links.unlink(at);
                links.unlink(right);
                return links.prev[left];
            }
            s.x = operandOf(l);
            s.y = operandOf(r);
            s.extra = text(symbol);
            if (code == BinaryCode::Other)
                s.function = functionRecord(symbol);
            s.dest = newRegister();
            plan_.steps.push_back(s);
            l = numberCell(s.dest);
        }
        links.unlink(at);
        links.unlink(right);
        return links.prev[left];
    }

    Parser &parser_;
    PlanDraft &plan_;
    std::vector<std::string> lineTexts_;
    TextIndex lineTextIds_, texts_;
    std::vector<std::vector<Cell>> members_; // of the lists made so far
    std::pair<LiteralBits, std::uint32_t> fewLiterals_[kFewKeys];
    std::size_t fewLiteralCount_ = 0;
    std::unordered_map<LiteralBits, std::uint32_t, LiteralHash> literals_;
    // The line's literals have registers 0 .. literalCount_ - 1 (cellOf gives them
    // theirs before any step is planned); a step's result comes later.
    std::uint32_t literalCount_ = 0;
    std::vector<Complex> constants_;
    std::vector<std::uint32_t> freeConstants_;
};

} // namespace

struct LineCells::State {
    PlanDraft plan;
    Planner planner;
    std::vector<Cell> cells;
    explicit State(Parser &parser) : planner(parser, plan) {}
};

LineCells::LineCells(Parser &parser) : state_(std::make_unique<State>(parser)) {}
LineCells::LineCells(LineCells &&) noexcept = default;
LineCells::~LineCells() = default;

void LineCells::add(const Token &token) { state_->cells.push_back(state_->planner.cellOf(token)); }
void LineCells::reserve(std::size_t n) { state_->cells.reserve(n); }
std::size_t LineCells::size() const { return state_->cells.size(); }
TokenKind LineCells::kind(std::size_t k) const {
    return static_cast<TokenKind>(state_->cells[k].kind);
}
const std::string &LineCells::text(std::size_t k) const {
    static const std::string none;
    const Cell &c = state_->cells[k];
    return c.kind == Number ? none : state_->planner.textOf(c);
}

std::shared_ptr<const Plan> Parser::makePlan(std::span<const Token> tokens) {
    LineCells cells(*this);
    cells.reserve(tokens.size());
    for (const Token &t : tokens)
        cells.add(t);
    return makePlan(std::move(cells), 0);
}

std::shared_ptr<const Plan> Parser::makePlan(LineCells &&line, std::size_t from, std::size_t to) {
    LineCells::State &state = line.state();
    PlanDraft &plan = state.plan;
    Planner &planner = state.planner;
    // A line the planner cannot take (a list given as a token) is declined as it is
    // lexed: nothing of it is planned.
    if (planner.declined)
        return nullptr;
    planner.literalsMade();
    std::vector<Cell> cells = std::move(state.cells);
    if (to < cells.size())
        cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(to), cells.end());
    cells.erase(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(from));
    // A plan is about as long as its line: room at once rather than copies as it
    // grows (the draft's room is given back when the plan is packed, and the room a
    // very long line's plan does not use is never touched).
    const std::size_t room = std::max<std::size_t>(cells.size(), 8);
    plan.steps.reserve(room);
    plan.registers.reserve(room);
    plan.operands.reserve(room);
    plan.code.reserve(room);
    plan.result = planner.evaluateNumber(std::move(cells));
    if (planner.declined)
        return nullptr;
    // The outermost Enter is the first step and its Leave the last Leave.
    auto &steps = plan.steps;
    steps.erase(steps.begin());
    for (auto s = steps.end(); s != steps.begin();) {
        if ((--s)->op == Step::Leave) {
            steps.erase(s);
            break;
        }
    }
    struct Bodies final : CallBodies {
        Parser &parser;
        explicit Bodies(Parser &p) : parser(p) {}
        std::shared_ptr<const Plan> bodyOf(const Function &f) override {
            return parser.bodyPlanFor(f);
        }
        std::uint32_t parameterSlotOf(const Function &f) override {
            return parser.parameterSlotOf(f);
        }
    } bodies(*this);
    lowerPlan(plan, &bodies);
    return packPlan(std::move(plan));
}

} // namespace Vesk
