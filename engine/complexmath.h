// Complex arithmetic with the language's own rules for division, logarithm and power.
#pragma once

#include "token.h"

#include <cmath>

namespace Vesk {

// Always inline: every product of the hot loops is one.
[[gnu::always_inline]] inline Complex multiply(Complex l, Complex r) {
    double a = l.real(), b = l.imag(), c = r.real(), d = r.imag();
    return {a * c - b * d, a * d + b * c};
}
// The product of a factor that may be exactly zero and one that may be infinite: the
// zero wins, with the sign of the product, as it does in the exact product of the parts.
inline double multiplyKeepingZero(double zeroable, double other) {
    double product = zeroable * other;
    // Tested in this order as only a NaN product can need the rule.
    if (std::isnan(product) && zeroable == 0 && std::isinf(other)) [[unlikely]]
        return zeroable * std::copysign(1.0, other);
    return product;
}

// Division scaled where the ratio formula would over- or underflow (by exact powers of
// two, as the standard library's complex division is); a divisor of zero or with a NaN
// part gives NaN in both parts. Out of line: few divisions need it.
[[gnu::noinline]] Complex divideScaled(double a, double b, double c, double d);

// With every part zero or of a magnitude in [2^-250, 2^250] no intermediate of the ratio
// formula leaves the normal range: there it gives what the scaled form would, unscaled.
constexpr double kPlainPartMin = 0x1p-250, kPlainPartMax = 0x1p250;
// For a magnitude (never negative, so "<= 0" means zero): zero or within the bounds, and
// not NaN.
[[gnu::always_inline]] inline bool isPlainPart(double magnitude) {
    return magnitude <= kPlainPartMax && (magnitude >= kPlainPartMin || magnitude <= 0);
}

// The ratio formula's divisor part for c + di when |c| >= |d|: the ratio d/c and the
// denominator c + d * (d/c). A divisor whose parts both pass `takesRatio` (and a dividend
// whose parts are plain) divides by it unscaled; then the same divisor gives the same two
// numbers each time, so a constant divisor's may be worked out once (`RatioDivisor`).
struct RatioDivisor {
    double ratio, denominator;
};
[[gnu::always_inline]] inline bool takesRatio(double mc, double md) {
    return mc >= md && mc >= kPlainPartMin && mc <= kPlainPartMax &&
           (md >= kPlainPartMin || md <= 0);
}
[[gnu::always_inline]] inline RatioDivisor ratioDivisor(double c, double d) {
    double ratio = d / c;
    return {ratio, c + d * ratio};
}
[[gnu::always_inline]] inline Complex divideByRatio(double a, double b, RatioDivisor r) {
    return {(a + b * r.ratio) / r.denominator, (b - a * r.ratio) / r.denominator};
}

// Inline, with the helpers above: nearly every division takes the first two ways.
[[gnu::always_inline]] inline Complex divide(Complex l, Complex r) {
    double a = l.real(), b = l.imag(), c = r.real(), d = r.imag();
    double mc = std::fabs(c), md = std::fabs(d);
    if (isPlainPart(std::fabs(a)) && isPlainPart(std::fabs(b))) {
        // Neither comparison holds for a NaN part.
        if (mc >= md) {
            if (takesRatio(mc, md))
                return divideByRatio(a, b, ratioDivisor(c, d));
        } else if (md <= kPlainPartMax &&
                   (mc >= kPlainPartMin || (mc <= 0 && md >= kPlainPartMin))) {
            double ratio = c / d, denominator = c * ratio + d;
            return {(a * ratio + b) / denominator, (b * ratio - a) / denominator};
        }
    }
    return divideScaled(a, b, c, d);
}

// divide(l, r) for a divisor r that takes the ratio form, with its RatioDivisor
// worked out before: the same quotient, without testing the divisor again.
[[gnu::always_inline]] inline Complex divideByKnown(Complex l, Complex r, RatioDivisor known) {
    double a = l.real(), b = l.imag();
    if (isPlainPart(std::fabs(a)) && isPlainPart(std::fabs(b))) [[likely]]
        return divideByRatio(a, b, known);
    return divideScaled(a, b, r.real(), r.imag());
}

// Principal logarithm, imaginary part in (-pi, pi].
Complex logarithm(Complex z);
Complex exponential(Complex z);
// Principal square root; a negative real gives a positive imaginary root.
Complex squareRoot(Complex z);
Complex power(Complex base, Complex exponent);

// Truncation toward zero defined for every double: NaN gives 0, values beyond the
// range of long long give its limits.
inline long long truncToInteger(double v) {
    if (v != v)
        return 0;
    if (v >= 9.2233720368547758e18)
        return 9223372036854775807LL;
    if (v <= -9.2233720368547758e18)
        return -9223372036854775807LL - 1;
    return static_cast<long long>(v);
}

} // namespace Vesk
