// The built-in operators by code: what each computes, shared by the plain and the
// planned evaluation.
#pragma once

#include "token.h"

#include <cstdint>
#include <string_view>

namespace Vesk {

enum class UnaryCode : std::uint8_t { Plus, Minus, Conjugate, SquareRoot, Not, Unknown };

enum class BinaryCode : std::uint8_t {
    Assign, AddAssign, SubAssign, MulAssign, DivAssign, PowAssign,
    Add, Sub, Mul, Div, Pow, Less, Greater, LessEqual, GreaterEqual, Equal, NotEqual, And, Or,
    Xor,
    Other, // user-defined or unknown: looked up when applied
};

UnaryCode unaryCode(std::string_view symbol);
BinaryCode binaryCode(std::string_view symbol);

inline bool isAssignment(BinaryCode code) { return code <= BinaryCode::PowAssign; }

// The value of a built-in unary operator (not Unknown) applied to z.
Complex applyUnaryCode(UnaryCode code, Complex z);
// A built-in binary operator (not Other); an assignment gives the value it assigns
// from the old value l and the right side r.
Complex combine(BinaryCode code, Complex l, Complex r);

} // namespace Vesk
