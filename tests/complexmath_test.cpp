// Division and the elementary functions at the edges of the double range, checked
// against the standard library's complex arithmetic.
#include "complexmath.h"
#include "parser.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <string>

namespace {

using Vesk::Complex;

constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kMinNormal = std::numeric_limits<double>::min();
constexpr double kMinSubnormal = std::numeric_limits<double>::denorm_min();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Out of line, so that the compiler cannot fold a division of constants: it would round
// that exactly instead of as the library does at run time.
[[gnu::noinline]] Complex libraryQuotient(Complex l, Complex r) { return l / r; }

std::string text(Complex z) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "(%a, %a)", z.real(), z.imag());
    return buffer;
}

enum class Zeros { Exact, Close };

// Each part NaN or infinite (with its sign) where the expected one is, and otherwise within
// a few units in the last place of the larger finite part of the expected value; with
// Zeros::Exact a part is zero exactly where the expected one is.
bool agrees(Complex actual, Complex expected, Zeros zeros = Zeros::Exact) {
    double scale = 0;
    for (double e : {expected.real(), expected.imag()})
        if (std::isfinite(e))
            scale = std::fmax(scale, std::fabs(e));
    double tolerance = 4 * std::numeric_limits<double>::epsilon() * scale + 2 * kMinSubnormal;
    auto same = [&](double a, double e) {
        if (std::isnan(e) || std::isnan(a))
            return std::isnan(e) && std::isnan(a);
        if (std::isinf(e) || std::isinf(a) || (zeros == Zeros::Exact && (e == 0 || a == 0)))
            return a == e;
        return std::fabs(a - e) <= tolerance;
    };
    return same(actual.real(), expected.real()) && same(actual.imag(), expected.imag());
}

// The quotient by the textbook formula in a wider type whose range holds every
// intermediate, rounded to double at the end; empty where there is no such type.
std::optional<Complex> wideQuotient(Complex l, Complex r) {
    using Wide = long double;
    if constexpr (std::numeric_limits<Wide>::max_exponent < 4 * 1024 ||
                  std::numeric_limits<Wide>::digits < 64) {
        return std::nullopt;
    } else {
        Wide a = l.real(), b = l.imag(), c = r.real(), d = r.imag(), n = c * c + d * d;
        return Complex(static_cast<double>((a * c + b * d) / n),
                       static_cast<double>((b * c - a * d) / n));
    }
}

// The ratio formula the division has always used, without any scaling.
Complex ratioFormula(Complex l, Complex r) {
    double a = l.real(), b = l.imag(), c = r.real(), d = r.imag();
    if (std::fabs(c) >= std::fabs(d)) {
        double ratio = d / c, denominator = c + d * ratio;
        return {(a + b * ratio) / denominator, (b - a * ratio) / denominator};
    }
    double ratio = c / d, denominator = c * ratio + d;
    return {(a * ratio + b) / denominator, (b * ratio - a) / denominator};
}

struct Division {
    Complex dividend, divisor;
};

TEST(Division, EdgeDivisionsAgreeWithTheLibrary) {
    const Division cases[] = {
        // A divisor whose squared magnitude overflows
        {{1e308, 0}, {1e308, 1e308}},
        {{1e308, 1e308}, {1e308, 1e308}},
        {{1, 0}, {1e308, 1e308}},
        {{kMax, kMax}, {kMax, -kMax}},
        {{1e200, -1e-200}, {1e-200, 1e200}},
        {{0x1p1000, 0x1p-1000}, {0x1p-20, 0x1p1020}},
        // Subnormal and tiny parts, in the divisor and in the dividend
        {{1e-300, 2e-300}, {3e-320, 4e-320}},
        {{1.5, -2.5}, {0x1p-1060, 0x1p-1070}},
        {{kMinNormal, kMinNormal}, {kMinNormal, -kMinNormal}},
        {{kMinSubnormal, 0}, {kMinSubnormal, kMinSubnormal}},
        {{3e-310, 3e-310}, {1e-10, 0.7e-10}},
        {{4e-320, 0}, {1e-100, 1e-100}},
        {{kMinSubnormal, kMinSubnormal}, {1, 1e-300}},
        // A ratio of the divisor's parts below the normal range
        {{0, 1e300}, {1e100, 1e-250}},
        {{1, 3e300}, {3, 1e-310}},
        // Results beyond the range stay infinite or zero
        {{1e300, 0}, {1e-300, 1e-300}},
        {{1e-300, 0}, {1e300, 1e300}},
    };
    for (const Division &c : cases) {
        Complex expected = libraryQuotient(c.dividend, c.divisor);
        EXPECT_TRUE(agrees(Vesk::divide(c.dividend, c.divisor), expected))
            << text(c.dividend) << " / " << text(c.divisor) << " gave "
            << text(Vesk::divide(c.dividend, c.divisor)) << ", the library " << text(expected);
    }
}

TEST(Division, KeepsTheLanguagesOwnRules) {
    struct Rule {
        Division division;
        Complex expected;
    };
    const Rule rules[] = {
        // A zero divisor, or one with a NaN part, gives NaN in both parts
        {{{1, 1}, {0, 0}}, {kNaN, kNaN}},
        {{{1, 1}, {-0.0, 0}}, {kNaN, kNaN}},
        {{{1, 1}, {kNaN, 1}}, {kNaN, kNaN}},
        {{{1, 1}, {1e300, kNaN}}, {kNaN, kNaN}},
        // A real or imaginary divisor divides the parts one by one, even where one
        // quotient overflows (the library's division gives NaN for the other there)
        {{{1, 1e300}, {1e-10, 0}}, {1e10, kInf}},
        {{{0x1p531, 0x1p356}, {0, 0x1p-511}}, {0x1p867, -kInf}},
        {{{0x1p-700, -0x1p900}, {-0x1p-300, 0}}, {-0x1p-400, kInf}},
        // A dividend too large to be scaled up is not: the library's scaling makes the
        // zero part NaN
        {{{1e300, 1e300}, {1e-300, 1e-300}}, {kInf, 0}},
    };
    for (const Rule &rule : rules) {
        const Division &c = rule.division;
        Complex actual = Vesk::divide(c.dividend, c.divisor);
        EXPECT_TRUE(agrees(actual, rule.expected))
            << text(c.dividend) << " / " << text(c.divisor) << " gave " << text(actual);
    }
}

// Parts drawn with exponents in [low, high] (and a share of zeros), both signs.
class PartGenerator {
public:
    PartGenerator(int low, int high) : exponent_(low, high) {}
    double operator()() {
        if (kind_(random_) == 0)
            return 0;
        double v = std::ldexp(mantissa_(random_), exponent_(random_));
        return kind_(random_) % 2 ? -v : v;
    }

private:
    std::mt19937_64 random_{20240613};
    std::uniform_int_distribution<int> exponent_;
    std::uniform_int_distribution<int> kind_{0, 5};
    std::uniform_real_distribution<double> mantissa_{1, 2};
};

// Over the whole range, subnormal parts included, the quotient is within a few units in
// the last place of the exact one, and infinite or NaN only where that one overflows.
TEST(Division, IsAccurateOverTheWholeRange) {
    if (!wideQuotient({1, 0}, {1, 0}))
        GTEST_SKIP() << "no floating type wide enough for the exact quotient";
    PartGenerator part(-1074, 1023);
    int disagreements = 0;
    for (int k = 0; k < 200000 && disagreements < 5; ++k) {
        Complex l(part(), part()), r(part(), part());
        if (r == Complex(0, 0))
            continue;
        Complex actual = Vesk::divide(l, r), exact = *wideQuotient(l, r);
        if (!agrees(actual, exact, Zeros::Close)) {
            ++disagreements;
            ADD_FAILURE() << text(l) << " / " << text(r) << " gave " << text(actual)
                          << ", exactly " << text(exact);
        }
    }
}

TEST(Division, OrdinaryDivisionsAreTheRatioFormulaBitForBit) {
    PartGenerator part(-240, 240);
    int differences = 0;
    for (int k = 0; k < 200000 && differences < 5; ++k) {
        Complex l(part(), part()), r(part(), part());
        if (r == Complex(0, 0))
            continue;
        Complex actual = Vesk::divide(l, r), formula = ratioFormula(l, r);
        if (std::bit_cast<std::uint64_t>(actual.real()) !=
                std::bit_cast<std::uint64_t>(formula.real()) ||
            std::bit_cast<std::uint64_t>(actual.imag()) !=
                std::bit_cast<std::uint64_t>(formula.imag())) {
            ++differences;
            ADD_FAILURE() << text(l) << " / " << text(r) << " gave " << text(actual)
                          << ", the ratio formula " << text(formula);
        }
    }
}

// ---- Elementary functions -------------------------------------------------------

struct Counterpart {
    const char *name;
    Complex (*library)(Complex);
};

// The library's function for each elementary name. asin, acos and atan take only the
// real part in the language, so they are compared with the real functions.
const Counterpart kCounterparts[] = {
    {"sin", [](Complex z) { return std::sin(z); }},
    {"cos", [](Complex z) { return std::cos(z); }},
    {"tan", [](Complex z) { return std::tan(z); }},
    {"sinh", [](Complex z) { return std::sinh(z); }},
    {"cosh", [](Complex z) { return std::cosh(z); }},
    {"tanh", [](Complex z) { return std::tanh(z); }},
    {"log", [](Complex z) { return std::log(z); }},
    {"log10", [](Complex z) { return std::log10(z); }},
    {"asin", [](Complex z) { return Complex(std::asin(z.real()), 0); }},
    {"acos", [](Complex z) { return Complex(std::acos(z.real()), 0); }},
    {"atan", [](Complex z) { return Complex(std::atan(z.real()), 0); }},
};

// From 700 to 1000 on both axes, with both signs: across the point where cosh and sinh
// overflow, a part must be what the library gives, an exactly zero factor a zero part.
TEST(ElementaryFunctions, AgreeWithTheLibraryOnTheAxesNearOverflow) {
    for (const Counterpart &f : kCounterparts) {
        int index = Vesk::elementaryIndex(f.name);
        ASSERT_GE(index, 0) << f.name;
        int disagreements = 0;
        for (double x = 700; x <= 1000 && disagreements < 3; x += 0.125) {
            for (Complex z : {Complex(x, 0), Complex(-x, 0), Complex(0, x), Complex(0, -x)}) {
                Complex actual = Vesk::applyElementary(index, z);
                Complex expected = f.library(z);
                if (!agrees(actual, expected)) {
                    ++disagreements;
                    ADD_FAILURE() << f.name << text(z) << " gave " << text(actual)
                                  << ", the library " << text(expected);
                }
            }
        }
    }
}

} // namespace
