// Complex arithmetic with the language's own rules for division, logarithm and power.
#pragma once

#include "token.h"

namespace Vesk {

inline Complex multiply(Complex l, Complex r) {
    double a = l.real(), b = l.imag(), c = r.real(), d = r.imag();
    return {a * c - b * d, a * d + b * c};
}
// Scaled division; a divisor of zero or with a NaN part gives NaN in both parts.
Complex divide(Complex l, Complex r);
// Principal logarithm, imaginary part in (-pi, pi].
Complex logarithm(Complex z);
Complex exponential(Complex z);
// Principal square root; a negative real gives a positive imaginary root.
Complex squareRoot(Complex z);
Complex power(Complex base, Complex exponent);

// Truncation toward zero defined for every double: NaN gives 0, values beyond the
// range of long long give its limits.
long long truncToInteger(double v);

} // namespace Vesk
