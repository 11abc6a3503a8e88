// Run: the state of one execution of a program, shared by the statements
// (statements.cpp: a line the plain way, the handlers of lines that are no record,
// what statements do to the run), the statement records (records.cpp: what a line's
// statement is, made once, and how it runs either way) and the main loop and
// sessions (interpreter.cpp).
#pragma once

#include "compiler.h"
#include "engine_limits.h"
#include "planned.h"
#include "program.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Vesk {

struct ZorvicCompiler::Run {
    ZorvicCompiler &engine;
    Parser &parser;
    Program program;
    std::size_t position = 0;
    Complex lastValue;
    bool finished = false; // exit, return at top level, or a fatal error
    Complex result;
    // Interactive sessions only: the program grows while it runs.
    bool interactive = false;
    bool skipPending = false;            // a false `if` waits for the line it skips
    int skipDepth = 0;                   // begin ... end levels still to skip
    std::size_t expressionAt = 0;        // position + 1 of the last expression statement
    int openBegins = 0, openRepeats = 0; // entered without their end or until yet

    Run(ZorvicCompiler &e, Parser &p) : engine(e), parser(p), program(p) {}

    // ---- The plain way through a line (statements.cpp) -----------------------------
    // The line's tokens lexed for this run, their record made for it (records.cpp);
    // a handler for each statement that is no record.

    // Carries out one line: its statement, or the expression it is.
    void line(ZorvicLine tokens);

    using Handler = void (Run::*)(ZorvicLine &);
    static const std::map<std::string, Handler, std::less<>> &statementTable();

    void ifStatement(ZorvicLine &);
    void until(ZorvicLine &);
    void label(ZorvicLine &tokens);
    void marker(ZorvicLine &tokens);
    void jump(ZorvicLine &tokens);
    void function(ZorvicLine &tokens);
    void operatorStatement(ZorvicLine &tokens);
    void expression(ZorvicLine tokens);
    // Replaces each `input` by the tokens of a line typed; whether there was one.
    bool spliceInput(ZorvicLine &tokens);

    // What the statements do, for both ways.
    void skipAfterFalseIf();
    void jumpTo(std::size_t found, bool isCall);
    void returnNow();
    // Why jumpTo cannot go to the line `found`, if it cannot.
    enum class JumpFault { None, NoLabel, CallStackFull };
    JumpFault jumpFault(std::size_t found, bool isCall) const {
        if (found == program.size())
            return JumpFault::NoLabel;
        if (isCall && engine.callStack.size() > kMaxPendingCalls)
            return JumpFault::CallStackFull;
        return JumpFault::None;
    }
    // A jump from `from` to the line `found` that has no fault: where the run goes on
    // from.
    std::size_t jumped(std::size_t found, bool isCall, std::size_t from) {
        if (isCall)
            engine.callStack.push(from);
        return found;
    }
    // A return when a call is pending: the position of that call.
    std::size_t returned() {
        const std::size_t back = engine.callStack.back();
        engine.callStack.pop();
        return back;
    }
    void exitNow();
    void reload();
    void forgetRuns();
    // Interactive: a newly entered line that a false `if` skips.
    bool skipEntered(std::size_t at);

    Complex evaluate(ZorvicLine tokens);
    static ZorvicLine after(const ZorvicLine &tokens, std::size_t from);
    static bool isFalse(Complex v) { return v.real() == 0 && v.imag() == 0; }
    bool startsWith(std::size_t at, const char *keyword) const {
        return program.startsWith(at, keyword);
    }

    // The whole program lexed, for the host hook; made once per load.
    std::unique_ptr<ZorvicFile> hostView;
    const ZorvicFile &wholeProgram();

    // ---- Statement records (records.cpp) --------------------------------------------
    // What a line's statement is: its kind, its expressions, its jump target. Both
    // ways run the same record; they differ only in how an expression is evaluated.
    // A line that runs again keeps its record until the next reload, with the plans
    // of its expressions; its tokens are kept only where a plan could not be made.
    // Lines that read input, define things or report statement errors are no record
    // (kind Plain) and go the plain way every time.

    // An expression's plan, once made, and whether making it was tried (a plan that
    // cannot be made is not tried again: the expression is reduced from the tokens).
    using PlanPointer = std::shared_ptr<const Plan>;

    static_assert(std::uint64_t{kMaxProgramBytes} < (std::uint64_t{1} << 32));
    struct PrintItem {
        std::uint32_t from, to; // the tokens of a run (32 bits: the program text's bound
                                // bounds a line's); a string when to == from
        PlanPointer plan;
        bool planTried = false;
        std::string text; // the string
    };

    // The operations of a line's one instruction, and the tests of an if or until on
    // one, that have handlers of their own in the loop of recorded lines
    // (runRecorded): the common ones, an assignment and a comparison. Each handler
    // inlines its operation; more would only make the loop's code larger.
#define ZORVIC_OWN_OPERATIONS(X) X(Store) X(Update) X(AddTo)
#define ZORVIC_OWN_TESTS(X) X(Less) X(Greater) X(LessEqual) X(GreaterEqual) X(Equal) X(NotEqual)
#define ZORVIC_OWN_OPERATION(op) Instr::op,
#define ZORVIC_OWN_TEST(code) BinaryCode::code,
    static constexpr Instr::Op kOwnOperations[] = {ZORVIC_OWN_OPERATIONS(ZORVIC_OWN_OPERATION)};
    static constexpr BinaryCode kOwnTests[] = {ZORVIC_OWN_TESTS(ZORVIC_OWN_TEST)};
#undef ZORVIC_OWN_OPERATION
#undef ZORVIC_OWN_TEST

    // A record is kept for every line that runs more than once, so it is small: 64
    // bytes, a cache line. What only a print, a jump or a line without a plan needs is apart (Rare);
    // a jump's labels version shares the room of the one instruction, which a jump
    // has not; a target takes 32 bits, as records are made only for programs of fewer
    // lines (kMaxRecordedLines).
    struct LineCache {
        enum Kind : std::uint8_t {
            Plain,
            Blank,
            Expression,
            Print,
            If,
            Until,
            Goto,
            Call,
            Marker,
            Return,
            Exit,
        };
        Kind kind = Plain;
        // How the line runs among the recorded lines of a loop (runRecorded): its one
        // instruction (an expression statement, or an if or until on a test), its
        // expression's plan, its print items, a jump, a return, nothing at all, or
        // only by the main loop.
        // The handlers of their own take a variable on the left and on the right a
        // register (a literal) or a variable, the commonest operands (n += 1, until
        // n == 10, s += n, until k > n).
        enum Operands : std::uint8_t { VariableAndLiteral, TwoVariables };
        static constexpr std::size_t kOperandForms = 2;
        enum Onward : std::uint8_t {
            Alone,
            Evaluated,
            Printed,
            Jump,
            Back,
            Nothing,
            // One instruction: its value, or its test as a branch reads it. The common
            // operations and tests have handlers of their own (kOwnOperations, kOwnTests).
            AnySingle,
            AnyTest,
            // + the operands' places (Operands) * the count of operations + the
            // operation's place in kOwnOperations
            Single,
            // the same for the tests, in kOwnTests
            Test = Single + kOperandForms * std::size(kOwnOperations),
            End = Test + kOperandForms * std::size(kOwnTests),
        };
        static constexpr int operandsOf(const Instr &i) {
            if (i.inX != Instr::InVariable)
                return -1;
            return i.inY == Instr::InRegister ? VariableAndLiteral
                   : i.inY == Instr::InVariable ? TwoVariables
                                                : -1;
        }
        static constexpr Onward singleOf(Instr::Op op, Operands places) {
            for (std::size_t k = 0; k < std::size(kOwnOperations); ++k)
                if (kOwnOperations[k] == op)
                    return static_cast<Onward>(Single + places * std::size(kOwnOperations) + k);
            return AnySingle;
        }
        static constexpr Onward testOf(BinaryCode code, Operands places) {
            for (std::size_t k = 0; k < std::size(kOwnTests); ++k)
                if (kOwnTests[k] == code)
                    return static_cast<Onward>(Test + places * std::size(kOwnTests) + k);
            return AnyTest;
        }
        static Onward singleOf(const Instr &i) {
            const int places = operandsOf(i);
            return places < 0 ? AnySingle : singleOf(i.op, static_cast<Operands>(places));
        }
        static Onward testOf(const Instr &i) {
            const int places = operandsOf(i);
            return places < 0 ? AnyTest
                              : testOf(static_cast<BinaryCode>(i.code),
                                       static_cast<Operands>(places));
        }
        // The instruction with the operands' places known, as the handlers read it.
        template <Operands Places> [[gnu::always_inline]] Instr ownInstruction() const {
            Instr known = *one.instruction;
            known.inX = Instr::InVariable;
            known.inY = Places == VariableAndLiteral ? Instr::InRegister : Instr::InVariable;
            return known;
        }
        Onward onward = Alone;
        // Whether the expression's plan is one instruction (`instruction`), and
        // whether that is a test (isTest) the condition of an if or until reads.
        enum Form : std::uint8_t { Longer, OneValue, OneTest };
        Form form = Longer;
        bool skipKnown : 1 = false; // if: `target` is known
        bool planTried : 1 = false; // the expression's plan (made or found impossible)
        std::uint32_t target = 0;   // until: where the search for its repeat stops;
                                    // goto, call: the label line; if: where it skips to
        PlanPointer plan;           // of the expression, if, until
        // The expression's plan when that is one instruction: the instruction and the
        // plan's literals, so that a loop's commonest line runs from the record alone.
        // Such a line runs there when it reaches at most kSingleReach levels: its own
        // and a group entered and left at once, as the index of acc += a[k]. A goto
        // or call keeps the labels' version when its target was found in that room.
        union {
            struct {
                const Instr *instruction;
                const Complex *literals;
            } one = {nullptr, nullptr};
            std::uint64_t labelsSeen;
        };
        // The record of the next line, once a loop has gone on to it from this one
        // (runRecorded): the commonest step needs no search. `afterTarget` is the
        // same for the line after `target`, where a jump, an until or a false if
        // goes on; setTarget forgets it.
        LineCache *after = nullptr;
        LineCache *afterTarget = nullptr;
        void setTarget(std::size_t t) {
            target = static_cast<std::uint32_t>(t);
            afterTarget = nullptr;
        }
        struct Rare {
            std::vector<PrintItem> items; // print
            std::string label;            // goto, call
            ZorvicLine tokens;            // Plain lines, and lines with an expression that has no plan
        };
        std::unique_ptr<Rare> rare;
        Rare &rareParts() {
            if (!rare)
                rare = std::make_unique<Rare>();
            return *rare;
        }
        // Where the expression or condition starts among the line's tokens.
        std::size_t from() const { return kind == If || kind == Until ? 1 : 0; }
    };
    static_assert(sizeof(LineCache) <= 64);
    // Records hold lines by 32-bit positions; the line past the last is one too.
    static constexpr std::size_t kMaxRecordedLines = ~std::uint32_t(0) - 1;

    // The records, in chunks that never move, so that a record stays where it is (and
    // so do the pointers to it) until the records are cleared, and a large program's
    // records are never copied to grow. Each chunk's room is taken when it is needed.
    class Records {
    public:
        Records() = default;
        Records(const Records &) = delete;
        Records &operator=(const Records &) = delete;
        ~Records() {
            clear();
            for (LineCache *chunk : chunks_)
                std::allocator<LineCache>().deallocate(chunk, kChunk);
        }
        std::size_t size() const { return size_; }
        LineCache &operator[](std::size_t k) { return chunks_[k / kChunk][k % kChunk]; }
        LineCache &emplace_back() {
            if (size_ == chunks_.size() * kChunk) {
                chunks_.reserve(chunks_.size() + 1); // so that the push cannot lose the chunk
                chunks_.push_back(std::allocator<LineCache>().allocate(kChunk));
            }
            LineCache *made = new (&(*this)[size_]) LineCache();
            ++size_;
            return *made;
        }
        // The chunks stay for the records to come.
        void clear() {
            for (std::size_t k = 0; k < size_; ++k)
                std::destroy_at(&(*this)[k]);
            size_ = 0;
        }

    private:
        static constexpr std::size_t kChunk = 1024;
        std::vector<LineCache *> chunks_;
        std::size_t size_ = 0;
    };

    // The records of the lines that ran more than once; a line's note in the program
    // is its record's position + 1.
    Records records;
    // The records of lines run lately, by line: a loop finds its records in one step
    // rather than through the program's blocks. Forgotten whenever the records are
    // cleared.
    struct RecentRecord {
        std::uint32_t line = 0; // position + 1, 0 for none
        LineCache *record = nullptr;
    };
    void forgetRecent() {
        std::fill(std::begin(recentRecords), std::end(recentRecords), RecentRecord{});
    }
    [[gnu::always_inline]] LineCache *recentRecord(std::size_t at) const {
        const RecentRecord &recent = recentRecords[at % kRecentRecords];
        return recent.line == at + 1 ? recent.record : nullptr;
    }
    static constexpr std::size_t kRecentRecords = 256;
    static constexpr std::uint32_t kSingleReach = 2;
    static constexpr std::uint64_t kStopLooksEvery = 1024; // lines, in runRecorded
    RecentRecord recentRecords[kRecentRecords];

    // A short line that runs for the first time goes the plain way: for a line run
    // once that costs less than a plan. Its record is made when it runs again, or at
    // once for a long line, whose plain reduction may take time that grows faster
    // than its length.
    static constexpr std::size_t kPlainFirstTokens = 64;

    // Runs the line at `position` the planned way.
    void planned();
    [[gnu::noinline]] void plannedFirst();
    // Of a line's tokens, or of the planner's cells (the same rule).
    template <class Line>
    void analyse(LineCache &c, const Line &tokens, std::size_t at, bool typed = false);
    template <class Line>
    void analyseKind(LineCache &c, const Line &tokens, std::size_t at, bool typed);
    static bool needsTokens(const LineCache &c);
    // Runs a record of one run, its expressions reduced plainly from `tokens`.
    void runPlainly(LineCache &c, ZorvicLine &tokens);
    // `tokens`: the line's, for a record of one run (Plainly); a kept record's are in
    // its rare part, where it has them.
    template <bool Plainly>
    [[gnu::always_inline]] inline void runRecord(LineCache &c, ZorvicLine *tokens = nullptr);
    template <bool Plainly> [[gnu::noinline]] void print(LineCache &c, ZorvicLine *tokens);
    // Runs the lines from `position` on while each is a record that needs nothing of
    // the main loop but its checks (an expression, if, until or print, a known jump,
    // a return from a call, a marker), with those checks made here: a loop's lines
    // run one after another without a round of the main loop each. False when it
    // stops before a line it leaves to the main loop (or at the end); true when the
    // line it ran last needs the checks the main loop makes after a line (an error, a
    // stop request).
    bool runRecorded();
    [[gnu::always_inline]] inline std::size_t runSingleLine(LineCache &c, std::size_t at);
    // Its value, or whether its test holds, with any errors reported at `at`.
    // `failed` is set when there are.
    [[gnu::always_inline]] inline Complex singleValue(LineCache &c, std::size_t at, bool &failed);
    [[gnu::always_inline]] inline bool singleTest(LineCache &c, std::size_t at, bool &failed);
    [[gnu::always_inline]] inline std::size_t expressionFrom(Complex value, std::size_t at);
    [[gnu::noinline, gnu::cold]] void reportParserErrors(std::size_t at);
    // Reports the evaluation's errors, if any, at `at`, and sets `failed`.
    [[gnu::always_inline]] inline void noteErrors(std::size_t at, bool &failed);
    bool jumpKnown(const LineCache &c) const;
    [[gnu::always_inline]] inline std::size_t concludeFrom(LineCache &c, Complex value,
                                                           std::size_t at);
    // What an if or until at `at` does once its condition is known to hold or not:
    // where the run goes on from.
    [[gnu::always_inline]] inline std::size_t branchFrom(LineCache &c, bool holds,
                                                         std::size_t at);
    // The value of the record's expression, or of a print item's (`item`).
    template <bool Plainly>
    [[gnu::always_inline]] inline Complex evaluateIn(LineCache &c, ZorvicLine *tokens,
                                                     PrintItem *item = nullptr);
    [[gnu::noinline]] Complex planIn(LineCache &c, PrintItem *item);
    void planMade(LineCache &c);
};

} // namespace Vesk
