// Plan: one expression's reduction worked out once, as a flat sequence of steps on
// complex registers. The order of steps is the order in which the level-by-level
// reduction would carry out its operations, so side effects and messages come in
// the same order.
#pragma once

#include "operators.h"
#include "token.h"

#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Vesk {

struct Function;
struct Plan;

// An operand of a step: what a token of the reduction stands for at run time.
struct Operand {
    enum Kind : std::uint8_t {
        Number,       // a: register
        Variable,     // a: slot in the variable store
        Element,      // a: index into Plan::elements (the element found at run time)
        String,       // a: index into the texts (PlanSteps)
        FunctionName, // a: index into the texts (PlanSteps)
        Operator,     // a: index into the texts (PlanSteps), b: unary
        List,         // a: first index into the list items (PlanSteps), b: count
    };
    Kind kind = Number;
    std::uint32_t a = 0;
    std::uint32_t b = 0;
};

// Operands that stand for a value: numbers, variables and elements.
inline bool hasValue(const Operand &o) {
    return o.kind == Operand::Number || o.kind == Operand::Variable || o.kind == Operand::Element;
}

constexpr std::uint32_t kNoIndexVariable = ~std::uint32_t(0);

// a[k]: the variable named prefix + base + trunc(Re k) + "i" + trunc(Im k).
struct ElementRef {
    std::uint32_t indexRegister;
    std::uint32_t family; // of prefix and base, in the variable store
    // An index that is one variable, read where the element is (lowering.cpp), or
    // kNoIndexVariable: the index is in indexRegister.
    std::uint32_t indexVariable = kNoIndexVariable;
};

constexpr std::uint32_t kNoFunction = ~std::uint32_t(0);

struct Step {
    enum Op : std::uint8_t {
        Enter,          // a nested evaluation starts (nesting limit, stop request)
        Leave,          // it ends
        Message,        // x: text
        CannotEvaluate, // x: first list item, y: count
        Unary,          // code, x: operand, extra: symbol text, dest
        Binary,         // code, x: left, y: right, extra: symbol text, dest
        Apply,          // code: elementary + 1 or 0, x: name text, y: argument, function
        CallList,       // x: name text, y: list operand, dest
        Convert,        // x: operand, dest: its numeric value
        // Binary with both operands numbers or named variables, and a built-in
        // operator (Arithmetic) or assignment to a named variable (Assignment).
        Arithmetic,
        Assignment,
    };
    Op op;
    std::uint8_t code = 0;
    std::uint32_t dest = 0;
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t extra = 0;
    std::uint32_t function = kNoFunction; // Apply, Binary of a user operator: its record
};

// The form a plan runs in (lowering.cpp): the common steps as single instructions
// whose operands are registers or, where `modes` says so, variables or elements
// read at the moment the step would have read them (so undefined-variable messages
// keep their order: the right operand first). Other steps run as the plan records
// them.
struct Instr {
    enum Op : std::uint8_t {
        Add,        // dest = x + y
        Sub,        // dest = x - y
        Mul,        // dest = x * y
        AddRegisters, // Add, Sub and Mul with both operands in registers
        SubRegisters,
        MulRegisters,
        Div,        // dest = x / y
        DivKnown,   // Div by a literal y that takes the ratio form: register code of
                    // the plan's initial values holds its RatioDivisor (ratio, denominator)
        Pow,        // dest = x ^ y
        Combine,    // dest = the built-in binary operator `code` on x and y
        Store,      // variable (or element) x = y, dest = y
        Update,     // variable (or element) x = the assignment `code` of y to it,
                    // dest = that value
        AddTo,      // Update with +=, the commonest
        Unary,      // dest = the built-in unary operator `code` on x
        Elementary, // dest = elementary function `code` of x
        Value,      // dest = x
        // A product and the sum or difference it goes into, in one (lowering.cpp):
        // `code` is the register of the other term.
        MulAdd,     // dest = x * y + register code
        MulSub,     // dest = x * y - register code
        SubMul,     // dest = register code - x * y
        Call,       // dest = the expression function of step y applied to x
        // A Call whose body's instructions follow it (Plan::inlined[code]): they read
        // the argument as the parameter, and the last writes dest. When the copy
        // cannot run, the call is made and the copy skipped.
        InlineCall,
        Operate,    // dest = the user operator `code` (in Plan::functions) on x and y
        Touch,      // a nested evaluation, entered and left at once
        Enter,      // a nested evaluation starts
        Leave,      // it ends
        Generic,    // step y, run as the plan records it
    };
    // Where an operand is. A byte each (the instruction has room for them), so that
    // reading one needs no shifting or masking.
    enum Mode : std::uint8_t {
        InRegister, // a register
        InVariable, // a slot in the variable store
        InElement,  // an element (index into Plan::elements), found when it is read
    };
    Op op;
    std::uint8_t code = 0;
    Mode inX = InRegister;
    Mode inY = InRegister;
    std::uint32_t dest = 0;
    std::uint32_t x = 0;
    std::uint32_t y = 0;

    Mode modeX() const { return inX; }
    Mode modeY() const { return inY; }
};

// Every instruction's operation in the order of Instr::Op, for the code written once
// per operation (PlanRun::compute, the threaded run): the computing ones, then the rest.
#define ZORVIC_COMPUTING_INSTRUCTIONS(X)                                                           \
    X(Add) X(Sub) X(Mul) X(AddRegisters) X(SubRegisters) X(MulRegisters) X(Div) X(DivKnown)       \
    X(Pow) X(Combine) X(Store) X(Update) X(AddTo) X(Unary) X(Elementary) X(Value) X(MulAdd)       \
    X(MulSub) X(SubMul)
#define ZORVIC_OTHER_INSTRUCTIONS(X)                                                               \
    X(Call) X(InlineCall) X(Operate) X(Touch) X(Enter) X(Leave) X(Generic)

// Plans and the recorded lines of a loop run threaded where the compiler has labels
// as values (GCC, clang), unless the build asks for the switch
// (ZORVIC_SWITCH_DISPATCH), which the sanitizer build runs.
#if defined(__GNUC__) && !defined(ZORVIC_SWITCH_DISPATCH)
#define ZORVIC_THREADED_DISPATCH 1
#else
#define ZORVIC_THREADED_DISPATCH 0
#endif

namespace instruction_order {
#define ZORVIC_LISTED(op) Instr::op,
inline constexpr Instr::Op listed[] = {ZORVIC_COMPUTING_INSTRUCTIONS(ZORVIC_LISTED)
                                           ZORVIC_OTHER_INSTRUCTIONS(ZORVIC_LISTED)};
#undef ZORVIC_LISTED
constexpr bool inOrder() {
    for (std::size_t k = 0; k < std::size(listed); ++k)
        if (listed[k] != k)
            return false;
    return std::size(listed) == Instr::Generic + 1;
}
static_assert(inOrder(), "the lists must name every Instr::Op, in order");
#define ZORVIC_COUNTED(op) +1
inline constexpr std::size_t computingCount = 0 ZORVIC_COMPUTING_INSTRUCTIONS(ZORVIC_COUNTED);
#undef ZORVIC_COUNTED
} // namespace instruction_order

// Small plans keep their registers on the stack; recursion through function bodies
// runs plans, so the frames stay small.
constexpr std::size_t kInlineRegisters = 16;

// An expression function's body copied into a calling plan after its InlineCall.
// The copy stands for the body's plan as it was when copied, which the plan keeps:
// while the function's record still holds that plan (a definition replaces the
// record's, a changed operator table the caller's plan too), the copy is current.
struct InlinedBody {
    const Function *function;
    std::shared_ptr<const Plan> body;
    std::uint32_t length; // of the copy, in instructions
    std::uint32_t argument; // the register the copy reads its parameter from
};

// What a plan is, besides its arrays: the same while it is made and once it is done.
struct PlanFacts {
    std::uint32_t result = 0; // register with the value of the whole expression
    // The outermost evaluation's Enter and Leave are not steps: running the plan
    // enters and leaves it.
    // Registers 0 .. initCount - 1 start with `registers`; every later one is written
    // before it is read.
    std::uint32_t initCount = 0;
    // The literals of the inlined bodies, after the plan's own registers: registers
    // inlinedFrom .. inlinedTo - 1 start with `registers` too.
    std::uint32_t inlinedFrom = 0, inlinedTo = 0;
    enum Shape : std::uint8_t {
        General,
        // Straight with Call instructions too.
        Calling,
        // Only computing instructions (Add to SubMul) and Touch: no call, no other
        // nested evaluation, and few enough registers for the stack.
        Straight,
        Single, // one computing instruction, after any Touch
    };
    Shape shape = General;
    // Calling, and every call an InlineCall: while the copies are current the plan
    // runs as a straight one does (runCopies).
    bool onlyCopies = false;
    // Levels of nested evaluation the plan reaches, counting its own.
    std::uint32_t depthNeeded = 1;
    // The Touch instructions the code starts with, which a Straight or Calling run
    // leaves out (the depth they reach was checked before).
    std::uint32_t leadingTouches = 0;
};

// A plan while the planner and the lowering make it, its arrays growing.
struct PlanDraft : PlanFacts {
    // Its steps, operands, texts and list items: as a Plan's stepped() (lowering reads
    // both alike).
    const PlanDraft &stepped() const { return *this; }
    std::vector<Step> steps;
    std::vector<Instr> code;
    std::vector<Operand> operands;
    std::vector<Operand> listItems;
    std::vector<std::string> texts;
    std::vector<ElementRef> elements;
    std::vector<const Function *> functions;
    std::vector<Complex> registers; // initial values: the literals, zero for results
    std::vector<InlinedBody> inlined;
};

// What only a Generic instruction and a call read, through their steps.
struct PlanSteps {
    std::span<const Step> steps;
    std::span<const Operand> operands;
    std::span<const Operand> listItems;
    std::span<const std::string> texts;
};

// A finished plan: the arrays its run reads, each exactly as long as it is, all in
// the one allocation that holds the plan (packPlan); the steps, operands, texts and
// list items only when an instruction reads its step, behind one pointer. A program
// keeps a plan for every line that runs more than once, so a plan's size is a
// program's size.
struct Plan : PlanFacts {
    std::span<const Instr> code;
    std::span<const ElementRef> elements;
    std::span<const Function *const> functions;
    // Initial values: the literals, zero for results. A Straight or Calling plan's run
    // has them as its registers, rather than copies: the registers that keep their
    // initial values are never written, and every other one is written before it is
    // read. A Straight plan runs no other evaluation; a Calling one may be run again
    // from within its calls (recursion), and that run copies them while they are in use.
    std::span<Complex> registers;
    std::span<const InlinedBody> inlined;
    // Whether a run of this Calling plan has `registers` (above) for its registers.
    mutable bool registersInUse = false;

    const PlanSteps &stepped() const {
        static const PlanSteps none;
        return steps_ ? *steps_ : none;
    }

    Plan() = default;
    Plan(const Plan &) = delete;
    Plan &operator=(const Plan &) = delete;
    ~Plan(); // the texts and inlined bodies in the block are its own

private:
    friend std::shared_ptr<const Plan> packPlan(PlanDraft &&draft);
    const PlanSteps *steps_ = nullptr;
};

// The draft as a finished plan, in one allocation.
std::shared_ptr<const Plan> packPlan(PlanDraft &&draft);

// Where lowering finds the bodies of the expression functions a plan calls, to copy
// them in place of the calls: the body's plan (null when there is none to copy) and
// the variable slot its parameter is read from.
class CallBodies {
public:
    virtual std::shared_ptr<const Plan> bodyOf(const Function &function) = 0;
    virtual std::uint32_t parameterSlotOf(const Function &function) = 0;

protected:
    ~CallBodies() = default;
};

// Fills in the plan's instructions from its steps, copying the bodies of the calls
// that `bodies` offers.
void lowerPlan(PlanDraft &plan, CallBodies *bodies = nullptr);

} // namespace Vesk
