// The complex-functions workload (workloads/complex_funcs) written in C++ with
// std::complex: the native yardstick that the interpreter's figure is compared with.
#include <cmath>
#include <complex>
#include <cstdio>
#include <string>

namespace {

using Complex = std::complex<double>;

std::string numberText(double v) {
    if (std::isnan(v))
        return "nan";
    if (std::isinf(v))
        return v > 0 ? "inf" : "-inf";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

// The interpreter's text of a complex value, so that the outputs can be compared.
std::string valueText(Complex z) {
    const double a = z.real(), b = z.imag();
    std::string text;
    if (a != 0) {
        text += numberText(a);
        if (b > 0 || std::isnan(b))
            text += "+";
    }
    if (b < 0)
        text += "-";
    if (b != 0) {
        if (std::fabs(b) != 1)
            text += numberText(std::fabs(b));
        text += "i";
    }
    return text.empty() ? "0" : text;
}

} // namespace

int main() {
    Complex acc = 0;
    double cnt = 0;
    do {
        cnt += 1;
        const Complex z(cnt / 100000, 0.5);
        // The interpreter adds from the right; keep its order.
        acc += std::sin(z) + (std::log(z) + (std::exp(z) + (std::pow(z, 1.5) + 1.0 / z)));
    } while (cnt != 200000);
    std::printf("cnt = %s, acc = %s\n", numberText(cnt).c_str(), valueText(acc).c_str());
    return 0;
}
