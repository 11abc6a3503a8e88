// Operators: the built-in unary and binary operators, assignments and user operators.
#include "complexmath.h"
#include "parser.h"

#include <cmath>
#include <functional>
#include <map>

namespace Vesk {

namespace {

Complex truth(bool b) { return {b ? 1.0 : 0.0, 0.0}; }

using BinaryFn = Complex (*)(Complex, Complex);

// Built-in binary operators other than the assignments and the list operator.
const std::map<std::string, BinaryFn, std::less<>> &binaryOperators() {
    static const std::map<std::string, BinaryFn, std::less<>> table = {
        {"+", [](Complex l, Complex r) { return Complex(l.real() + r.real(), l.imag() + r.imag()); }},
        {"-", [](Complex l, Complex r) { return Complex(l.real() - r.real(), l.imag() - r.imag()); }},
        {"*", multiply},
        {"/", divide},
        {"^", power},
        {"<", [](Complex l, Complex r) { return truth(l.real() < r.real()); }},
        {">", [](Complex l, Complex r) { return truth(l.real() > r.real()); }},
        {"<=", [](Complex l, Complex r) { return truth(l.real() <= r.real()); }},
        {">=", [](Complex l, Complex r) { return truth(l.real() >= r.real()); }},
        {"==", [](Complex l, Complex r) { return truth(l.real() == r.real() && l.imag() == r.imag()); }},
        {"!=", [](Complex l, Complex r) { return truth(l.real() != r.real() || l.imag() != r.imag()); }},
        {"&", [](Complex l, Complex r) { return truth(l.real() != 0 && r.real() != 0); }},
        {"&&", [](Complex l, Complex r) { return truth(l.real() != 0 && r.real() != 0); }},
        {"|", [](Complex l, Complex r) { return truth(l.real() != 0 || r.real() != 0); }},
        {"||", [](Complex l, Complex r) { return truth(l.real() != 0 || r.real() != 0); }},
        {"%", [](Complex l, Complex r) { return truth((l.real() != 0) != (r.real() != 0)); }},
        {"%%", [](Complex l, Complex r) { return truth((l.real() != 0) != (r.real() != 0)); }},
    };
    return table;
}

// Assignments, with the operation that combines the old value and the right side.
const std::map<std::string, BinaryFn, std::less<>> &assignmentOperators() {
    static const std::map<std::string, BinaryFn, std::less<>> table = {
        {"=", [](Complex, Complex r) { return r; }},
        {"+=", binaryOperators().at("+")},
        {"-=", binaryOperators().at("-")},
        {"*=", multiply},
        {"/=", divide},
        {"^=", power},
    };
    return table;
}

bool hasValue(const Token &t) { return t.kind == Number || t.kind == Variable; }

} // namespace

Complex Parser::numericValue(const Token &token) {
    return token.kind == Number ? token.value : getVariable(token.name);
}

void Parser::operandError(const char *what, const Token &left, const std::string &symbol,
                          const Token &right) {
    error({what, tokenText(left), " ", symbol, " ", tokenText(right), "\"\n"});
}

Complex Parser::applyUnary(const std::string &symbol, const Token &operand) {
    Complex z;
    if (hasValue(operand))
        z = numericValue(operand);
    else
        error({"Error: Invalid right operand when evaluating \"", symbol, " ",
               tokenText(operand), "\"\n"});
    if (symbol == "#")
        return z;
    if (symbol == "_")
        return {-z.real(), -z.imag()};
    if (symbol == "~")
        return {z.real(), -z.imag()};
    if (symbol == "\\")
        return squareRoot(z);
    if (symbol == "!")
        return truth(z.real() == 0);
    error({"Error: Unknown unary operator: ", symbol, "\n"});
    return {0, 0};
}

Complex Parser::applyBinary(const Token &left, const std::string &symbol, const Token &right) {
    Complex r;
    if (hasValue(right))
        r = numericValue(right);
    else
        operandError("Error: Erroneous right operand in \"", left, symbol, right);

    const auto &assignments = assignmentOperators();
    if (auto a = assignments.find(symbol); a != assignments.end()) {
        if (left.kind != Variable) {
            operandError("Error: L-value required in \"", left, symbol, right);
            return {0, 0};
        }
        Complex v = symbol == "=" ? r : a->second(getVariable(left.name), r);
        setVariable(left.name, v);
        return v;
    }

    Complex l;
    if (hasValue(left))
        l = numericValue(left);
    else
        operandError("Error: Erroneous left operand in \"", left, symbol, right);

    const auto &builtins = binaryOperators();
    if (auto b = builtins.find(symbol); b != builtins.end())
        return b->second(l, r);
    auto user = functionTable.find(symbol);
    if (user == functionTable.end()) {
        error({"Error: Unknown binary operator : ", symbol, "\n"});
        return {0, 0};
    }
    return applyUserOperator(user->second, l, r);
}

// Binds o1 and o2 for the body and restores what was there before.
Complex Parser::applyUserOperator(const Function &function, Complex left, Complex right) {
    if (!spendIteration())
        return {0, 0};
    static const std::string kO1 = "o1", kO2 = "o2";
    struct Saved {
        const std::string &name;
        bool existed;
        Complex value;
    } saved[] = {{kO1, false, {}}, {kO2, false, {}}};
    for (Saved &s : saved) {
        VariableStore::Slot slot = variables.slot(s.name);
        if ((s.existed = variables.defined(slot)))
            s.value = variables.value(slot);
    }
    setVariable(kO1, left);
    setVariable(kO2, right);
    Complex result = evaluateBody(function);
    for (const Saved &s : saved) {
        if (s.existed)
            setVariable(s.name, s.value);
        else
            removeVariable(s.name);
    }
    return result;
}

void Parser::defineOperator(const std::string &symbol, const ZorvicLine &body, int precedence) {
    defineFunction(symbol, "x", body);
    setPrecedence(symbol, precedence);
}

} // namespace Vesk
