// Token: the lexer's output and the evaluator's value cell.
#pragma once

#include <complex>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Vesk {

using Complex = std::complex<double>;

// The numbers are part of the language's contract: keep them.
enum TokenKind : int {
    Operator = 0,
    Number = 1,
    Variable = 2,
    FunctionName = 3,
    String = 4,
    List = 5,
};

// Small, since lines are lexed again whenever they are needed: one text serves as
// the symbol of an operator and the name or contents of the other kinds.
struct Token {
    std::uint8_t kind = Operator;
    bool unary = false; // Operator standing where an operand is expected
    std::string text;   // Operator symbol; Variable / FunctionName identifier, String contents
    Complex value;      // value of a Number
    std::vector<Token> elements; // members of a List

    static Token number(Complex v) {
        Token t;
        t.kind = Number;
        t.value = v;
        return t;
    }
    static Token op(std::string symbol, bool isUnary = false) {
        Token t;
        t.kind = Operator;
        t.text = std::move(symbol);
        t.unary = isUnary;
        return t;
    }
    bool isOperator(std::string_view symbol) const { return kind == Operator && text == symbol; }
    bool isFunctionName(std::string_view n) const { return kind == FunctionName && text == n; }
};

using ZorvicLine = std::vector<Token>;
using ZorvicFile = std::vector<ZorvicLine>;

// Which engine revision a compiler behaves as. The console runner uses Current;
// the IDE's in-process run uses Earlier.
enum class Revision { Current, Earlier };

} // namespace Vesk
