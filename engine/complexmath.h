// Complex arithmetic with the language's own rules for division, logarithm and power.
#pragma once

#include "token.h"

namespace Vesk {

Complex multiply(Complex l, Complex r);
// Scaled division; a divisor of zero or with a NaN part gives NaN in both parts.
Complex divide(Complex l, Complex r);
// Principal logarithm, imaginary part in (-pi, pi].
Complex logarithm(Complex z);
Complex exponential(Complex z);
// Principal square root; a negative real gives a positive imaginary root.
Complex squareRoot(Complex z);
Complex power(Complex base, Complex exponent);

} // namespace Vesk
