// The built-in operators by code: what each computes, shared by the plain and the
// planned evaluation.
#pragma once

#include "complexmath.h"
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
inline Complex truth(bool b) { return {b ? 1.0 : 0.0, 0.0}; }

// The operators whose value is a truth (1 or 0).
inline bool isTest(BinaryCode code) { return code >= BinaryCode::Less && code <= BinaryCode::Xor; }

// Whether the test `code` (isTest) holds for l and r.
[[gnu::always_inline]] inline bool holds(BinaryCode code, Complex l, Complex r) {
    switch (code) {
    case BinaryCode::Less: return l.real() < r.real();
    case BinaryCode::Greater: return l.real() > r.real();
    case BinaryCode::LessEqual: return l.real() <= r.real();
    case BinaryCode::GreaterEqual: return l.real() >= r.real();
    case BinaryCode::Equal: return l.real() == r.real() && l.imag() == r.imag();
    case BinaryCode::NotEqual: return l.real() != r.real() || l.imag() != r.imag();
    case BinaryCode::And: return l.real() != 0 && r.real() != 0;
    case BinaryCode::Or: return l.real() != 0 || r.real() != 0;
    default: return (l.real() != 0) != (r.real() != 0); // Xor
    }
}

// A built-in binary operator (not Other); an assignment gives the value it assigns
// from the old value l and the right side r. Inline: the evaluation loops switch on
// the code in place.
[[gnu::always_inline]] inline Complex combine(BinaryCode code, Complex l, Complex r) {
    if (isTest(code))
        return truth(holds(code, l, r));
    switch (code) {
    case BinaryCode::Add: case BinaryCode::AddAssign:
        return {l.real() + r.real(), l.imag() + r.imag()};
    case BinaryCode::Sub: case BinaryCode::SubAssign:
        return {l.real() - r.real(), l.imag() - r.imag()};
    case BinaryCode::Mul: case BinaryCode::MulAssign: return multiply(l, r);
    case BinaryCode::Div: case BinaryCode::DivAssign: return divide(l, r);
    case BinaryCode::Pow: case BinaryCode::PowAssign: return power(l, r);
    default: return r; // Assign
    }
}

} // namespace Vesk
