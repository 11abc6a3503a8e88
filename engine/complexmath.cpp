// Complex arithmetic: written out rather than taken from std::complex, whose division
// and multiplication recover infinities where the language wants NaN.
#include "complexmath.h"

#include <cmath>
#include <limits>

namespace Vesk {

Complex divide(Complex l, Complex r) {
    double a = l.real(), b = l.imag(), c = r.real(), d = r.imag();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if ((c == 0 && d == 0) || std::isnan(c) || std::isnan(d))
        return {nan, nan};
    if (std::fabs(c) >= std::fabs(d)) {
        double ratio = d / c, denominator = c + d * ratio;
        return {(a + b * ratio) / denominator, (b - a * ratio) / denominator};
    }
    double ratio = c / d, denominator = c * ratio + d;
    return {(a * ratio + b) / denominator, (b * ratio - a) / denominator};
}

Complex logarithm(Complex z) {
    double a = z.real(), b = z.imag();
    if (std::isnan(a) || std::isnan(b)) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan};
    }
    // A negative zero imaginary part (from unary minus) must not give -pi.
    return {std::log(std::hypot(a, b)), std::atan2(b == 0 ? 0.0 : b, a)};
}

Complex squareRoot(Complex z) {
    double a = z.real(), b = z.imag();
    if (b == 0)
        return a >= 0 ? Complex(std::sqrt(a), 0) : Complex(0, std::sqrt(-a));
    return std::sqrt(z);
}

Complex exponential(Complex z) {
    double magnitude = std::exp(z.real());
    if (z.imag() == 0)
        return {magnitude, 0};
    return {magnitude * std::cos(z.imag()), magnitude * std::sin(z.imag())};
}

Complex power(Complex base, Complex exponent) {
    double a = base.real(), b = base.imag(), c = exponent.real(), d = exponent.imag();
    if (d == 0) {
        if (b == 0 && a >= 0)
            return {std::pow(a, c), 0};
        return exponential(c * logarithm(base));
    }
    if (b == 0)
        return exponential(exponent * std::log(a));
    return exponential(multiply(exponent, logarithm(base)));
}

long long truncToInteger(double v) {
    if (v != v)
        return 0;
    if (v >= 9.2233720368547758e18)
        return 9223372036854775807LL;
    if (v <= -9.2233720368547758e18)
        return -9223372036854775807LL - 1;
    return static_cast<long long>(v);
}

} // namespace Vesk
