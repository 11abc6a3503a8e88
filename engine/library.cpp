// Library: the elementary functions, the numeric and token built-ins, the factorial
// table, and the table that lists them all. Entries see the engine only through
// BuiltinContext.
#include "builtins.h"
#include "complexmath.h"
#include "engine_limits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

namespace Vesk {

namespace {

// ---- Elementary functions -------------------------------------------------------

Complex tanhOf(Complex z) {
    double a = z.real(), b = z.imag();
    // Beyond 22 the real part is 1 to double precision and the formula overflows.
    if (std::fabs(a) > 22) {
        double e = std::exp(-2 * std::fabs(a));
        return {std::copysign(1.0, a), 4 * std::sin(b) * std::cos(b) * e};
    }
    double t = std::tan(b), s = std::sinh(a), beta = s * (1 + t * t), q = 1 + s * beta;
    return {beta * std::sqrt(1 + s * s) / q, t / q};
}

// In these formulas a sine or hyperbolic sine is exactly zero only at a zero argument;
// its product with a cosh or sinh that has overflowed is then zero, not NaN, so that an
// argument on an axis gives a result on an axis.
Complex sinOf(Complex z) {
    double a = z.real(), b = z.imag();
    return {multiplyKeepingZero(std::sin(a), std::cosh(b)), std::cos(a) * std::sinh(b)};
}
Complex cosOf(Complex z) {
    double a = z.real(), b = z.imag();
    return {std::cos(a) * std::cosh(b), multiplyKeepingZero(-std::sin(a), std::sinh(b))};
}
Complex tanOf(Complex z) {
    Complex w = tanhOf(Complex(-z.imag(), z.real()));
    return {w.imag(), -w.real()};
}
Complex sinhOf(Complex z) {
    double a = z.real(), b = z.imag();
    return {std::sinh(a) * std::cos(b), multiplyKeepingZero(std::sin(b), std::cosh(a))};
}
Complex coshOf(Complex z) {
    double a = z.real(), b = z.imag();
    return {std::cosh(a) * std::cos(b), multiplyKeepingZero(std::sin(b), std::sinh(a))};
}
Complex asinOf(Complex z) { return {std::asin(z.real()), 0}; }
Complex acosOf(Complex z) { return {std::acos(z.real()), 0}; }
Complex atanOf(Complex z) { return {std::atan2(z.real(), 1.0), 0}; }
Complex log10Of(Complex z) {
    Complex l = logarithm(z);
    const double log10e = 0.4342944819032518;
    return {l.real() * log10e, l.imag() * log10e};
}

// ---- Factorial table ------------------------------------------------------------

// k! for k = 0 to 99 as the correctly rounded double: the exact factorial is built
// in decimal digits and converted by strtod, which rounds correctly.
std::array<double, kFactorialTableSize> buildFactorials() {
    std::array<double, kFactorialTableSize> table{};
    std::string digits = "1"; // least significant digit first
    for (int k = 0; k < kFactorialTableSize; ++k) {
        if (k > 1) {
            int carry = 0;
            for (char &d : digits) {
                int v = (d - '0') * k + carry;
                d = static_cast<char>('0' + v % 10);
                carry = v / 10;
            }
            for (; carry; carry /= 10)
                digits += static_cast<char>('0' + carry % 10);
        }
        std::string decimal(digits.rbegin(), digits.rend());
        table[k] = std::strtod(decimal.c_str(), nullptr);
    }
    return table;
}

// Built on first use, so that programs that never need it do not pay for it at
// start-up.
const std::array<double, kFactorialTableSize> &factorials() {
    static const std::array<double, kFactorialTableSize> table = buildFactorials();
    return table;
}

double factorialOf(long long k) {
    return k >= 0 && k < kFactorialTableSize ? factorials()[static_cast<std::size_t>(k)] : 0;
}

// ---- Numeric built-ins ----------------------------------------------------------

bool isWhole(Complex z) { return z.imag() == 0 && z.real() == std::trunc(z.real()); }

Complex sumOf(std::vector<Complex> args, bool &, BuiltinContext &) {
    double re = 0, im = 0;
    for (Complex z : args)
        re += z.real(), im += z.imag();
    return {re, im};
}

Complex prodOf(std::vector<Complex> args, bool &, BuiltinContext &) {
    Complex product(1, 0);
    for (Complex z : args)
        product = multiply(product, z);
    return product;
}

Complex lognOf(std::vector<Complex> args, bool &, BuiltinContext &) {
    return divide(logarithm(args[1]), logarithm(args[0]));
}

Complex factorialEntry(std::vector<Complex> args, bool &ok, BuiltinContext &) {
    double k = std::trunc(args[0].real());
    if (!(k >= 0 && k <= kFactorialTableSize - 1)) {
        ok = false;
        return {0, 0};
    }
    return {factorialOf(static_cast<long long>(k)), 0};
}

// n over k, or a refusal; shared by over, binompdf and binomcdf.
double binomial(Complex n, Complex k, bool &ok) {
    if (!isWhole(n) || !isWhole(k) || !(n.real() <= kFactorialTableSize - 1) ||
        k.real() > n.real() || k.real() < 0) {
        ok = false;
        return 0;
    }
    auto ni = static_cast<long long>(n.real()), ki = static_cast<long long>(k.real());
    return factorialOf(ni) / (factorialOf(ki) * factorialOf(ni - ki));
}

Complex overOf(std::vector<Complex> args, bool &ok, BuiltinContext &) {
    double value = binomial(args[0], args[1], ok);
    return ok ? Complex(value, 0) : Complex(0, 0);
}

Complex binompdfOf(std::vector<Complex> args, bool &ok, BuiltinContext &) {
    for (Complex z : args)
        if (z.imag() != 0)
            ok = false;
    double coefficient = binomial(args[0], args[1], ok);
    if (!ok)
        return {0, 0};
    double n = args[0].real(), k = args[1].real(), p = args[2].real();
    return {coefficient * std::pow(p, k) * std::pow(1 - p, n - k), 0};
}

Complex binomcdfOf(std::vector<Complex> args, bool &ok, BuiltinContext &engine) {
    double last = std::trunc(args[1].real());
    if (!(last >= 0))
        return {0, 0};
    double total = 0;
    // Once refused the sum is discarded, so there is no need to go on: this keeps
    // a huge k from looping.
    for (double i = 0; i <= last && ok && engine.spendIteration() && !engine.stopRequested(); ++i) {
        std::vector<Complex> copy = args;
        copy[1] = Complex(i, 0);
        total += binompdfOf(std::move(copy), ok, engine).real();
    }
    return {total, 0};
}

// ---- Token built-ins ------------------------------------------------------------

// The length of the well-formed UTF-8 sequence at text[k], or 0 when none starts there.
// The lead byte fixes the length and the range of the second byte (which rules out
// overlong forms, surrogates and code points above U+10FFFF); later bytes are 80 to BF.
std::size_t utf8SequenceLength(const std::string &text, std::size_t k) {
    auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    unsigned lead = byte(k);
    if (lead < 0x80)
        return 1;
    std::size_t length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (length == 0 || text.size() - k < length)
        return 0;
    unsigned low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    unsigned high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (byte(k + 1) < low || byte(k + 1) > high)
        return 0;
    for (std::size_t n = 2; n < length; ++n)
        if (byte(k + n) < 0x80 || byte(k + n) > 0xBF)
            return 0;
    return length;
}

// Characters of UTF-8 text; a byte outside any well-formed sequence is one character.
std::size_t characterCount(const std::string &text) {
    std::size_t count = 0;
    for (std::size_t k = 0; k < text.size(); ++count)
        k += std::max<std::size_t>(1, utf8SequenceLength(text, k));
    return count;
}

Complex strlenOf(std::vector<Token> args, bool &ok, BuiltinContext &) {
    if (args[0].kind != String) {
        ok = false;
        return {0, 0};
    }
    return {static_cast<double>(characterCount(args[0].text)), 0};
}

// Remembers variables and puts them back; one that did not exist comes back as 0.
class SavedVariables {
public:
    SavedVariables(BuiltinContext &engine, std::initializer_list<const char *> names)
        : engine_(engine) {
        for (const char *n : names)
            saved_.push_back({n, engine.hasVariable(n) ? engine.getVariable(n) : Complex()});
    }
    ~SavedVariables() {
        for (const auto &[name, value] : saved_)
            engine_.setVariable(name, value);
    }

private:
    BuiltinContext &engine_;
    std::vector<std::pair<std::string, Complex>> saved_;
};

std::string centralDifference(const std::string &f) {
    return "(" + f + "(x+h) - " + f + "(x-h)) / (2h)";
}

double stepFor(double x) { return (std::fabs(x) + 1) * 0.000001; }

Complex deriveOf(std::vector<Token> args, bool &ok, BuiltinContext &engine) {
    if (args[0].kind != String || args[1].kind != Number) {
        ok = false;
        return {0, 0};
    }
    double x = args[1].value.real();
    SavedVariables saved(engine, {"x", "h"});
    engine.setVariable("x", {x, 0});
    engine.setVariable("h", {stepFor(x), 0});
    return engine.evaluateText(centralDifference(args[0].text));
}

Complex solveOf(std::vector<Token> args, bool &ok, BuiltinContext &engine) {
    if (args[0].kind != String) {
        ok = false;
        return {0, 0};
    }
    Complex x(0, 0);
    if (args.size() > 1) {
        if (args[1].kind != Number) {
            ok = false;
            return {0, 0};
        }
        x = Complex(args[1].value.real(), 0);
    }
    double steps = 10;
    if (args.size() > 2) {
        if (args[2].kind != Number) {
            ok = false;
            return {0, 0};
        }
        steps = std::trunc(args[2].value.real());
    }
    const std::string &f = args[0].text;
    SavedVariables saved(engine, {"x", "h", "d"});
    const std::string derivative = centralDifference(f);
    const std::string newton = "(-" + f + "(x)/d) + x";
    for (double i = 1; i < steps && !engine.unwinding() && engine.spendIteration(); ++i) {
        engine.setVariable("x", {x.real(), 0});
        engine.setVariable("h", {stepFor(x.real()), 0});
        engine.setVariable("d", {engine.evaluateText(derivative).real(), 0});
        x = engine.evaluateText(newton);
        if (engine.applyByName(f, x).real() == 0)
            break;
    }
    return x;
}

// ---- The complex prelude's built-ins ---------------------------------------------
// No operator yields the parts of a number, so these cannot be written in Zorvic.

Complex realPartOf(std::vector<Complex> args, bool &, BuiltinContext &) {
    return {args[0].real(), 0};
}
Complex imaginaryPartOf(std::vector<Complex> args, bool &, BuiltinContext &) {
    return {args[0].imag(), 0};
}
// hypot: no overflow for parts near the top of the range.
Complex modulusOf(std::vector<Complex> args, bool &, BuiltinContext &) {
    return {std::hypot(args[0].real(), args[0].imag()), 0};
}
// In (-pi, pi], as the logarithm's imaginary part: a negative zero is taken as zero.
Complex argumentOf(std::vector<Complex> args, bool &, BuiltinContext &) {
    double b = args[0].imag();
    return {std::atan2(b == 0 ? 0.0 : b, args[0].real()), 0};
}
Complex conjugateOf(std::vector<Complex> args, bool &, BuiltinContext &) {
    double b = args[0].imag();
    return {args[0].real(), b == 0 ? 0.0 : -b};
}

// ---- The table of built-ins -----------------------------------------------------

constexpr Builtin elementary(const char *name, Complex (*entry)(Complex)) {
    return {Builtin::Elementary, name, 1, 1, entry, nullptr, nullptr, false};
}
constexpr Builtin numeric(const char *name, NumericEntry entry, unsigned min, unsigned max,
                          bool onRequest = false) {
    return {Builtin::Numeric, name, min, max, nullptr, entry, nullptr, onRequest};
}
constexpr Builtin tokens(const char *name, TokenEntry entry, unsigned min, unsigned max) {
    return {Builtin::Tokens, name, min, max, nullptr, nullptr, entry, false};
}
constexpr bool kOnRequest = true;

// The elementary functions come first: a one-argument application looks for its name
// among them, and they are all the earlier revision has.
constexpr Builtin kBuiltins[] = {
    elementary("sin", sinOf),
    elementary("cos", cosOf),
    elementary("tan", tanOf),
    elementary("asin", asinOf),
    elementary("acos", acosOf),
    elementary("atan", atanOf),
    elementary("sinh", sinhOf),
    elementary("cosh", coshOf),
    elementary("tanh", tanhOf),
    elementary("log", logarithm),
    elementary("log10", log10Of),
    numeric("sum", sumOf, 1, kMaxListArguments),
    numeric("prod", prodOf, 1, kMaxListArguments),
    numeric("logn", lognOf, 2, 2),
    numeric("factorial", factorialEntry, 1, 1),
    numeric("over", overOf, 2, 2),
    numeric("binompdf", binompdfOf, 3, 3),
    numeric("binomcdf", binomcdfOf, 3, 3),
    tokens("strlen", strlenOf, 1, 1),
    tokens("solve", solveOf, 1, 3),
    tokens("derive", deriveOf, 2, 2),
    numeric("re", realPartOf, 1, 1, kOnRequest),
    numeric("im", imaginaryPartOf, 1, 1, kOnRequest),
    numeric("abs", modulusOf, 1, 1, kOnRequest),
    numeric("arg", argumentOf, 1, 1, kOnRequest),
    numeric("conj", conjugateOf, 1, 1, kOnRequest),
};

} // namespace

std::span<const Builtin> builtinTable() { return kBuiltins; }

int elementaryIndex(std::string_view name) {
    for (std::size_t k = 0; k < std::size(kBuiltins) && kBuiltins[k].kind == Builtin::Elementary;
         ++k)
        if (name == kBuiltins[k].name)
            return static_cast<int>(k);
    return -1;
}

Complex applyElementary(int index, Complex z) { return kBuiltins[index].elementary(z); }

} // namespace Vesk
