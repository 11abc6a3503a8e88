// Built-ins: the table of the functions every program has (or gets by %builtin), and
// the narrow view of the engine that their entries work through.
#pragma once

#include "token.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Vesk {

// What a built-in may do with the engine: spend work, notice a stop, read and set
// variables, evaluate text and apply a function by name.
class BuiltinContext {
public:
    // Counts one unit of work; false (after reporting it) when the budget is used up.
    virtual bool spendIteration() = 0;
    virtual bool stopRequested() const = 0;
    // True while an evaluation is being abandoned.
    virtual bool unwinding() const = 0;
    virtual bool hasVariable(const std::string &name) const = 0;
    virtual Complex getVariable(const std::string &name) = 0;
    virtual void setVariable(const std::string &name, Complex value) = 0;
    virtual Complex evaluateText(const std::string &text) = 0;
    virtual Complex applyByName(const std::string &name, Complex value) = 0;

protected:
    ~BuiltinContext() = default;
};

// A native entry clears `ok` to refuse its arguments.
using NumericEntry = Complex (*)(std::vector<Complex> args, bool &ok, BuiltinContext &engine);
using TokenEntry = Complex (*)(std::vector<Token> args, bool &ok, BuiltinContext &engine);

// One row a built-in: its name, its kind, the arguments it takes and its entry.
struct Builtin {
    enum Kind { Elementary, Numeric, Tokens } kind;
    const char *name;
    unsigned min = 1, max = 1;
    Complex (*elementary)(Complex) = nullptr;
    NumericEntry numeric = nullptr;
    TokenEntry tokens = nullptr;
    bool onRequest = false; // given to a program only by %builtin (the complex prelude)
};

// Every built-in, the elementary functions first (library.cpp): a one-argument
// application looks for its name among them, and they are all the earlier revision has.
std::span<const Builtin> builtinTable();

// Elementary functions by position in the table; -1 for other names.
int elementaryIndex(std::string_view name);
Complex applyElementary(int index, Complex z);

} // namespace Vesk
