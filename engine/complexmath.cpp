// Complex arithmetic: written out rather than taken from std::complex, whose division
// and multiplication recover infinities where the language wants NaN.
#include "complexmath.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace Vesk {

namespace {
// Bounds of the scaled division. From kHalvingFrom up a divisor part would overflow the
// denominator c + d * ratio, and a dividend part the sum a + b * ratio. A divisor below
// kRaisingBelow, or a dividend part below the normal range, is raised by kRaising unless
// that could overflow. Powers of two, so that scaling changes no digit.
constexpr double kHalvingFrom = std::numeric_limits<double>::max() / 2;
constexpr double kRaisingBelow = std::numeric_limits<double>::epsilon();
constexpr double kRaising = 1 / kRaisingBelow;
constexpr double kRaisingLimit = kHalvingFrom * kRaisingBelow;
constexpr double kNormalMin = std::numeric_limits<double>::min();

// d * (n / c) where |d / c| is below the normal range: n / c may overflow where the term,
// below 4 in magnitude, cannot. A zero d gives a zero term.
double minorTerm(double d, double n, double c) {
    double quotient = n / c;
    if (d != 0 && std::isinf(quotient) && std::isfinite(n))
        return d * n / c;
    return multiplyKeepingZero(d, quotient);
}
} // namespace

Complex divideScaled(double a, double b, double c, double d) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if ((c == 0 && d == 0) || std::isnan(c) || std::isnan(d))
        return {nan, nan};
    // (a + bi) / (c + di) = (b - ai) / (d - ci): make c the part of larger magnitude.
    if (std::fabs(c) < std::fabs(d)) {
        double oldA = a, oldC = c;
        a = b, b = -oldA;
        c = d, d = -oldC;
    }
    double scale = 1;
    if (std::fabs(c) >= kHalvingFrom)
        scale = 0.5;
    else if (std::fmax(std::fabs(a), std::fabs(b)) < kRaisingLimit &&
             (std::fabs(c) < kRaisingBelow ||
              (std::fmin(std::fabs(a), std::fabs(b)) < kNormalMin && std::fabs(c) < kRaisingLimit)))
        scale = kRaising;
    a *= scale, b *= scale, c *= scale, d *= scale;
    // Halving the dividend alone and doubling the result gives the same quotient.
    double resultScale = 1;
    if (std::fmax(std::fabs(a), std::fabs(b)) >= kHalvingFrom)
        a *= 0.5, b *= 0.5, resultScale = 2;
    double ratio = d / c, denominator = c + d * ratio;
    if (std::fabs(ratio) > kNormalMin)
        return {(a + b * ratio) / denominator * resultScale,
                (b - a * ratio) / denominator * resultScale};
    // A ratio this small has lost digits: divide the dividend's parts by c first.
    return {(a + minorTerm(d, b, c)) / denominator * resultScale,
            (b - minorTerm(d, a, c)) / denominator * resultScale};
}

Complex logarithm(Complex z) {
    double a = z.real(), b = z.imag();
    if (std::isnan(a) || std::isnan(b)) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan};
    }
    // The last logarithm is kept: a power of the value just logged (log(z) and z^1.5
    // side by side) needs the same one. Compared bit for bit, so that -0 is not 0.
    thread_local std::uint64_t lastA = 0, lastB = 0;
    thread_local Complex last{0, std::numeric_limits<double>::quiet_NaN()};
    std::uint64_t bitsA, bitsB; // std::bit_cast is missing from the web build's library
    std::memcpy(&bitsA, &a, sizeof a);
    std::memcpy(&bitsB, &b, sizeof b);
    if (bitsA == lastA && bitsB == lastB && !std::isnan(last.imag()))
        return last;
    // A negative zero imaginary part (from unary minus) must not give -pi.
    last = {std::log(std::hypot(a, b)), std::atan2(b == 0 ? 0.0 : b, a)};
    lastA = bitsA;
    lastB = bitsB;
    return last;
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

} // namespace Vesk
