// Operators: the built-in unary and binary operators, assignments and user operators.
#include "operators.h"
#include "messages.h"
#include "complexmath.h"
#include "parser.h"

#include <array>
#include <cmath>

namespace Vesk {

namespace {

// Maps operator symbols to codes and applies them to operand tokens. applyUnary and applyBinary
// turn their operands into values, then pass built-in codes to applyUnaryCode or combine. An
// assignment also writes its result back to the variable on its left. A binary symbol without a
// built-in code is looked up in functionTable and run by applyUserOperator, which spends work
// budget.
bool hasValue(const Token &t) { return t.kind == Number || t.kind == Variable; }

} // namespace

// Unary operators have symbols of their own: the binary "-" gives Unknown here, and negation is
// "_".
UnaryCode unaryCode(std::string_view s) {
    if (s == "#") return UnaryCode::Plus;
    if (s == "_") return UnaryCode::Minus;
    if (s == "~") return UnaryCode::Conjugate;
    if (s == "\\") return UnaryCode::SquareRoot;
    if (s == "!") return UnaryCode::Not;
    return UnaryCode::Unknown;
}

namespace {

// The doubled forms share a code with the single ones, so "&&" computes exactly what "&" does, on
// two operands already evaluated.
constexpr struct {
    std::string_view symbol;
    BinaryCode code;
} kBinaryCodes[] = {
    {"=", BinaryCode::Assign},     {"+=", BinaryCode::AddAssign},
    {"-=", BinaryCode::SubAssign}, {"*=", BinaryCode::MulAssign},
    {"/=", BinaryCode::DivAssign}, {"^=", BinaryCode::PowAssign},
    {"+", BinaryCode::Add},        {"-", BinaryCode::Sub},
    {"*", BinaryCode::Mul},        {"/", BinaryCode::Div},
    {"^", BinaryCode::Pow},        {"<", BinaryCode::Less},
    {">", BinaryCode::Greater},    {"<=", BinaryCode::LessEqual},
    {">=", BinaryCode::GreaterEqual}, {"==", BinaryCode::Equal},
    {"!=", BinaryCode::NotEqual},  {"&", BinaryCode::And},
    {"&&", BinaryCode::And},       {"|", BinaryCode::Or},
    {"||", BinaryCode::Or},        {"%", BinaryCode::Xor},
    {"%%", BinaryCode::Xor},
};

// The one-character symbols by their character, since every reduction step of the
// plain evaluation looks its operator up.
const auto kOneCharCodes = [] {
    std::array<BinaryCode, 256> codes;
    // Characters without an entry must read as Other; a zeroed element would be
    // BinaryCode::Assign, whose value is 0.
    codes.fill(BinaryCode::Other);
    for (const auto &c : kBinaryCodes)
        if (c.symbol.size() == 1)
            codes[static_cast<unsigned char>(c.symbol[0])] = c.code;
    return codes;
}();

} // namespace

BinaryCode binaryCode(std::string_view s) {
    // An empty symbol skips this branch, matches no entry in the scan and comes out as Other.
    if (s.size() == 1)
        return kOneCharCodes[static_cast<unsigned char>(s[0])];
    for (const auto &c : kBinaryCodes)
        if (s == c.symbol)
            return c.code;
    return BinaryCode::Other;
}

Complex applyUnaryCode(UnaryCode code, Complex z) {
    switch (code) {
    case UnaryCode::Plus: return z;
    case UnaryCode::Minus: return {-z.real(), -z.imag()};
    case UnaryCode::Conjugate: return {z.real(), -z.imag()};
    case UnaryCode::SquareRoot: return squareRoot(z);
    // Only the real part is tested, so 0+2i gives 1. Unknown would land here too, so callers rule
    // it out first.
    default: return truth(z.real() == 0); // Not
    }
}

// Any kind but Number is looked up as a variable, so callers check hasValue first.
Complex Parser::numericValue(const Token &token) {
    return token.kind == Number ? token.value : getVariable(token.text);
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
        error({Message::kInvalidRightOperand, symbol, " ",
               tokenText(operand), "\"\n"});
    // The operand has been read by now, so its messages precede one about an unknown symbol.
    if (UnaryCode code = unaryCode(symbol); code != UnaryCode::Unknown)
        return applyUnaryCode(code, z);
    error({Message::kUnknownUnaryOperator, symbol, "\n"});
    return {0, 0};
}

Complex Parser::applyBinary(const Token &left, const std::string &symbol, const Token &right) {
    Complex r;
    // The right operand is read before the left, which fixes the order of messages when both fail.
    if (hasValue(right))
        r = numericValue(right);
    else
        operandError(Message::kErroneousRightOperand, left, symbol, right);

    BinaryCode code = binaryCode(symbol);
    if (isAssignment(code)) {
        if (left.kind != Variable) {
            operandError(Message::kLValueRequired, left, symbol, right);
            return {0, 0};
        }
        // Plain = never reads the old value. With x at 5, "x -= 2" combines 5 and 2, then stores
        // and returns 3.
        Complex v = code == BinaryCode::Assign ? r : combine(code, getVariable(left.text), r);
        setVariable(left.text, v);
        return v;
    }

    Complex l;
    if (hasValue(left))
        l = numericValue(left);
    else
        operandError(Message::kErroneousLeftOperand, left, symbol, right);

    // Built-in codes are settled first, so a functionTable entry named "+" is not reached from
    // here.
    if (code != BinaryCode::Other)
        return combine(code, l, r);
    auto user = functionTable.find(symbol);
    if (user == functionTable.end()) {
        error({Message::kUnknownBinaryOperator, symbol, "\n"});
        return {0, 0};
    }
    return applyUserOperator(user->second, l, r);
}

// Binds o1 and o2 for the body and restores what was there before.
Complex Parser::applyUserOperator(const Function &function, Complex left, Complex right) {
    // Each application costs one unit, charged before anything is bound; with the budget used up
    // the result is zero.
    if (!spendIteration())
        return {0, 0};
    // Slots are never taken back, so they are looked up once.
    if (operandSlots_[0] == VariableStore::kNone) {
        // The check looks at the first slot only, so both must be filled together.
        operandSlots_[0] = variables.slot("o1");
        operandSlots_[1] = variables.slot("o2");
    }
    return evaluateBound(function, {operandSlots_[0], operandSlots_[1]}, {left, right});
}

void Parser::defineOperator(const std::string &symbol, const ZorvicLine &body, int precedence) {
    // The parameter name "x" is not what carries the operands: applyUserOperator binds o1 and o2
    // for the body.
    defineFunction(symbol, "x", body);
    setPrecedence(symbol, precedence);
}

} // namespace Vesk
