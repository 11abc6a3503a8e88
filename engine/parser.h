// Parser: the expression evaluator and its operator, variable and function tables.
#pragma once

#include "engine_limits.h"
#include "function.h"
#include "messages.h"
#include "token.h"
#include "variable_store.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Vesk {

struct Plan;
struct Instr;
class LineCells;

// Function application has its own fixed level of the reduction; no operator is
// reduced there.
constexpr int kApplicationLevel = 15;

// The levels that a reduction of a list passes over, for both evaluations. A pass
// over a level that no token acts on changes nothing, so only the levels of the
// list's operators and, for its function names, the application level are passed
// over. Reductions bring in no operator that acts (a group's result is at most a ")"
// or "]", never acted on), and a function name only from a group, whose tokens were
// counted in the list's.
class ReductionLevels {
public:
    // `precedence`: an operator's.
    void add(int kind, int precedence) {
        if (kind == Operator)
            bits_ |= std::uint32_t{1} << (precedence & 31);
        else if (kind == FunctionName)
            bits_ |= std::uint32_t{1} << kApplicationLevel;
    }
    bool has(int level) const { return bits_ >> (level & 31) & 1; }

private:
    std::uint32_t bits_ = 0;
};

// The built-ins see it as a BuiltinContext; it is final, so that its own calls of
// those functions are not virtual.
class Parser final : public BuiltinContext {
public:
    explicit Parser(Revision revision = Revision::Current);
    Parser(const Parser &) = delete;
    Parser &operator=(const Parser &) = delete;

    Revision revision() const { return revision_; }
    // What the names of the elements of `base` start with: "+" (or "#" in the earlier
    // revision), then the base.
    std::string elementFamily(const std::string &base) const {
        return (revision_ == Revision::Current ? "+" : "#") + base;
    }

    // lexer.cpp
    ZorvicLine tokenize(const std::string &text) const;
    // The same tokens, each handed to `cells` as it is made rather than kept.
    void tokenizeInto(const std::string &text, LineCells &cells) const;
    Token identifierToken(std::string name) const;
    // Makes `t` the identifier `name`: a function name or a variable.
    void makeIdentifier(Token &t, std::string name) const;
    std::string tokenText(const Token &token) const;

    // evaluator.cpp
    Token evaluate(ZorvicLine tokens);
    Complex evaluateNumber(ZorvicLine tokens);
    Complex evaluateText(const std::string &text) override;
    // Symbols of one or two characters, nearly all of them, are looked up in small
    // tables that the operator table's version keeps current: one made again when it
    // changes, for single characters, and one that keeps the pairs last asked for.
    int precedenceOf(std::string_view symbol) const {
        if (symbol.size() - 1 >= 2)
            return lookUpPrecedence(symbol);
        auto c0 = static_cast<unsigned char>(symbol[0]);
        if (symbol.size() == 1) {
            if (precedenceVersion_ != operatorVersion_) [[unlikely]]
                fillPrecedenceTable();
            return oneCharPrecedence_[c0];
        }
        auto c1 = static_cast<unsigned char>(symbol[1]);
        const PairPrecedence &p = pairPrecedence_[(c0 * 31u + c1) & 255];
        if (p.c0 == c0 && p.c1 == c1 && p.version == operatorVersion_) [[likely]]
            return p.precedence;
        return keepPairPrecedence(symbol);
    }
    void setPrecedence(const std::string &symbol, int precedence);

    // operators.cpp
    Complex applyUnary(const std::string &symbol, const Token &operand);
    Complex applyBinary(const Token &left, const std::string &symbol, const Token &right);
    void defineOperator(const std::string &symbol, const ZorvicLine &body, int precedence);

    // variables.cpp
    Complex getVariable(const std::string &name) override;
    void setVariable(const std::string &name, Complex value) override;
    bool hasVariable(const std::string &name) const override;
    void removeVariable(const std::string &name);
    void defineFunction(const std::string &name, const std::string &parameter,
                        const ZorvicLine &body);
    void defineFunctionText(const std::string &name, const std::string &parameter,
                            const std::string &text);
    Complex callWithList(const std::string &name, const std::vector<Token> &elements);
    static std::string valueText(Complex z);

    // library.cpp
    Complex applyFunction(const Token &function, const Token &argument);
    Complex applyByName(const std::string &name, Complex value) override;
    // Makes a built-in that programs get only by asking for it (the complex prelude's
    // re, im, abs, arg, conj) a function of this run. False for an unknown name.
    bool enableBuiltin(const std::string &name);

    // What a slot's madeFor is for a plan made now.
    std::uint64_t planVersion() const { return operatorVersion_ + 1; }
    // Evaluates tokens[from, to) (to the end without `to`) through the slot's plan
    // (or plainly when it has none). These three are on the path of every line run:
    // they are inline, in planned.h, which the engine files that call them include.
    // Whether the slot's plan can run as it is (no new plan to make from the tokens).
    inline bool planReady(const PlanSlot &slot) const;
    [[gnu::always_inline]] inline Complex evaluatePlanned(const ZorvicLine &tokens,
                                                          PlanSlot &slot, std::size_t from = 0,
                                                          std::size_t to = std::dynamic_extent);
    // The body of an expression function or user operator.
    inline Complex evaluateBody(const Function &function);
    [[gnu::always_inline]] inline Complex runPlan(const Plan &plan);
    // Whether a plan of one instruction runs as it is (runSingle), rather than through
    // runPlan's checks and reports.
    [[gnu::always_inline]] inline bool singleRuns(const Plan &plan) const;
    // Whether `levels` more levels are within the nesting limit and nothing unwinds:
    // all a plan that reaches no deeper needs once a stop request is known not to be
    // made (roomFor, without that check).
    [[gnu::always_inline]] bool depthAllows(std::uint32_t levels) const {
        return depth_ + static_cast<int>(levels) <= reach_;
    }
    std::shared_ptr<const Plan> makePlan(std::span<const Token> tokens);
    // The plan of the cells from `from` to `to` (or the end); the cells are used up.
    std::shared_ptr<const Plan> makePlan(LineCells &&cells, std::size_t from,
                                         std::size_t to = std::dynamic_extent);
    // Makes the slot's plan when it has none for the operator table as it is.
    void ensurePlan(std::span<const Token> tokens, PlanSlot &slot);
    // The slot's plan, for the operator table as it is (null: none can be made).
    void setPlan(PlanSlot &slot, std::shared_ptr<const Plan> plan);
    // The plan of an expression function's body, for a plan that calls it to copy
    // (lowering.cpp): made now when it has none, as its first call would make it.
    // Bodies made for callers make those of their own callees, a few levels deep, so
    // that making the plans of functions that call one another ends.
    std::shared_ptr<const Plan> bodyPlanFor(const Function &function);
    // The variable slot an expression function's parameter is bound to.
    [[gnu::always_inline]] VariableStore::Slot parameterSlotOf(const Function &function) {
        if (function.parameterSlot == VariableStore::kNone)
            function.parameterSlot = variables.slot(function.parameter);
        return function.parameterSlot;
    }
    [[gnu::noinline]] Complex runStraight(const Plan &plan);
    [[gnu::noinline]] Complex runCalling(const Plan &plan); // runStraight with calls
    // A Calling plan whose calls are all copies (onlyCopies), run as a straight one
    // while its registers are not in use; from the first copy that is not current on,
    // the calling run goes on (runCallingFrom).
    [[gnu::noinline]] Complex runCopies(const Plan &plan);
    [[gnu::noinline]] Complex runCallingFrom(const Plan &plan, const Instr *from);
    [[gnu::noinline, gnu::cold]] Complex copyNotSpent();
    inline Complex runStraightOrCalling(const Plan &plan);
    enum class StraightRun { Plain, Copies, Calls };
    template <StraightRun Kind> Complex runStraightAs(const Plan &plan, const Instr *from);
    [[gnu::always_inline]] inline Complex runSingle(const Plan &plan);
    [[gnu::always_inline]] inline Complex runSingle(const Plan &plan, const Instr &i,
                                                    const Complex *literals);
    template <std::uint8_t Op> // an Instr::Op
    [[gnu::always_inline]] inline Complex runSingleAs(const Plan &plan, const Instr &i,
                                                      const Complex *literals);
    [[gnu::always_inline]] inline bool testSingle(const Plan &plan, const Instr &i,
                                                  const Complex *literals);
    template <std::uint8_t Code> // a BinaryCode that is a test
    [[gnu::always_inline]] inline bool testSingleAs(const Plan &plan, const Instr &i,
                                                    const Complex *literals);
    [[gnu::noinline]] Complex runLonger(const Plan &plan);
    // A record's expression that is more than one instruction (planned.h): mostly a
    // straight one, with calls or without, which runs at once; any other through
    // runPlanCalled.
    [[gnu::always_inline]] inline Complex runRecordPlan(const Plan &plan);
    // runPlan as a call, every shape in one, for the paths that must not grow their
    // caller.
    [[gnu::noinline]] Complex runPlanCalled(const Plan &plan);
    // Kept out of line, so that the common paths above need not set up its frame.
    [[gnu::noinline]] Complex runSteps(const Plan &plan);
    [[gnu::noinline]] Complex runStepsOnHeap(const Plan &plan);
    Complex runStepsIn(const Plan &plan, Complex *registers);
    [[gnu::noinline]] Complex planAndEvaluate(std::span<const Token> tokens, PlanSlot &slot);
    // Bound parameter evaluation of an expression function.
    Complex callExpressionFunction(const Function &function, Complex argument);
    // A body evaluated with slots bound to values (the parameter, or o1 and o2);
    // what they held before is restored afterwards.
    static constexpr std::size_t kMaxBindings = 2;
    using Bindings = std::initializer_list<VariableStore::Slot>;
    using BoundValues = std::initializer_list<Complex>;
    Complex evaluateBound(const Function &function, Bindings slots, BoundValues values);
    // The same two, inline (planned.h), where the plan runner calls them.
    [[gnu::always_inline]] inline Complex callExpression(const Function &function,
                                                         Complex argument);
    [[gnu::always_inline]] inline Complex bindAndEvaluate(const Function &function,
                                                          Bindings slots, BoundValues values);

    // Evaluate every expression plainly, token list by token list, as the reference
    // for the planned evaluation.
    bool literal = false;

    // Records an error message of the evaluator. Messages are built inside these
    // out-of-line functions so that the deeply recursive evaluation frames stay small.
    [[gnu::noinline, gnu::cold]] void error(const std::string &message);
    [[gnu::noinline, gnu::cold]] void error(const char *message);
    [[gnu::noinline, gnu::cold]] void error(std::initializer_list<std::string_view> parts);

    // A host (another thread) asks the run to end; evaluations unwind at once.
    void requestStop() { stopRequested_.store(1, std::memory_order_relaxed); }
    // stopRequested, unwinding and spendIteration are inline wherever the engine asks a
    // Parser: the records loop had come to call stopRequested after every line.
    [[gnu::always_inline]] bool stopRequested() const override {
        return stopRequested_.load(std::memory_order_relaxed) != 0;
    }
    void clearStopRequest() { stopRequested_.store(0, std::memory_order_relaxed); }
    // True while an evaluation is being abandoned (nesting limit or stop request).
    [[gnu::always_inline]] bool unwinding() const override { return unwinding_; }

    // A bound on function calls, operator applications and built-in loop steps
    // (0: none). Once it is used up every evaluation is abandoned.
    void setIterationBudget(std::uint64_t budget) { iterationBudget_ = budget; }
    bool budgetUsedUp() const { return budgetUsedUp_; }
    // What is reported when the budget is found used up.
    std::string budgetUsedUpMessage() const;
    // Counts one unit of work; false (after reporting it) when the budget is used up.
    [[gnu::always_inline]] bool spendIteration() override {
        if (iterationBudget_ == 0 || ++iterationsUsed_ <= iterationBudget_)
            return true;
        budgetExhausted();
        return false;
    }

    bool errorPending = false;
    std::string pendingErrors;
    // Hashed rather than ordered: nothing depends on their order, and plans keep
    // pointers to function records, which stay valid as the tables grow.
    std::unordered_map<std::string, int, StringHash, std::equal_to<>> operatorTable;
    VariableStore variables;
    std::unordered_map<std::string, Function, StringHash, std::equal_to<>> functionTable;

private:
    friend class NestingGuard;
    struct PlanRun;
    // A plan's Call instruction (planrun.cpp).
    [[gnu::always_inline]] inline Complex callIn(const PlanRun &run, const Instr &i,
                                                 const Complex *reg);

    // The nesting rule, for both evaluations: every nested evaluation (a bracket or
    // index group, a function or operator body) enters a level and leaves it again.
    // Past kMaxNesting levels, or once a stop request or the used-up work budget ends
    // the run, the whole evaluation unwinds, and the limit is reported once.
    // Enters one level; false when the evaluation is to be abandoned.
    [[gnu::always_inline]] bool enterLevel() {
        ++depth_;
        if (unwinding_)
            return false;
        if (stopRequested() || budgetUsedUp_) [[unlikely]] {
            setUnwinding(true);
            return false;
        }
        if (depth_ > kMaxNesting) [[unlikely]] {
            error(Message::kNestingTooDeep);
            setUnwinding(true);
            return false;
        }
        return true;
    }
    void leaveLevels(int levels = 1) {
        depth_ -= levels;
        if (depth_ == 0 && unwinding_)
            setUnwinding(false);
    }
    // Whether `levels` more levels can be entered with every check passing, so that a
    // plan that reaches no deeper may skip the checks.
    [[gnu::always_inline]] bool roomFor(std::uint32_t levels) const {
        return depthAllows(levels) && !stopRequested();
    }

    template <class List> void lexLine(const std::string &source, List &list) const;
    void enterLibrary();
    void enterBuiltin(std::size_t row); // of the table of built-ins
    void operatorPass(ZorvicLine &list, int level);
    void applicationPass(ZorvicLine &list);
    void reduceBracket(ZorvicLine &list, std::size_t at);
    void reduceIndex(ZorvicLine &list, std::size_t at);
    void reduceUnary(ZorvicLine &list, std::size_t at);
    bool reduceBinary(ZorvicLine &list, std::size_t at);
    Complex numericValue(const Token &token);
    Complex applyUserOperator(const Function &function, Complex left, Complex right);
    [[gnu::noinline, gnu::cold]] void operandError(const char *what, const Token &left,
                                                   const std::string &symbol, const Token &right);
    [[gnu::noinline, gnu::cold]] void cannotEvaluate(const ZorvicLine &list);
    [[gnu::noinline]] static Token joinList(Token &left, Token &right);

    Revision revision_;
    int depth_ = 0;
    std::uint64_t operatorVersion_ = 0; // changes with every change of the operator table
    int lookUpPrecedence(std::string_view symbol) const;
    [[gnu::noinline]] void fillPrecedenceTable() const;
    [[gnu::noinline]] int keepPairPrecedence(std::string_view symbol) const;
    mutable std::uint64_t precedenceVersion_ = ~std::uint64_t(0);
    mutable std::int8_t oneCharPrecedence_[256] = {};
    struct PairPrecedence {
        std::uint64_t version = ~std::uint64_t(0); // of the operator table
        unsigned char c0 = 0, c1 = 0;
        std::int8_t precedence = 0;
    };
    mutable PairPrecedence pairPrecedence_[256];
    std::uint64_t iterationBudget_ = 0, iterationsUsed_ = 0;
    bool budgetUsedUp_ = false;
    [[gnu::noinline, gnu::cold]] void budgetExhausted();
    bool unwinding_ = false;
    // How deep evaluations may go without the checks of enterLevel: kMaxNesting, or
    // -1 (not at all) while unwinding or once the work budget is used up. One
    // comparison then stands for the three conditions.
    int reach_ = kMaxNesting;
    void setUnwinding(bool on) {
        unwinding_ = on;
        reach_ = unwinding_ || budgetUsedUp_ ? -1 : kMaxNesting;
    }
    // Not atomic<bool>: its load is a wrapper the compiler may leave out of line, and
    // the records loop then called it after every line; the integer's is always inline.
    std::atomic<std::uint8_t> stopRequested_{0};
    int bodiesBeingMade_ = 0; // for callers, one within another
    VariableStore::Slot operandSlots_[2] = {VariableStore::kNone, VariableStore::kNone}; // o1, o2
};

} // namespace Vesk
