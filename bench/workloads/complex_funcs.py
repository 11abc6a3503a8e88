# Complex elementary functions, a power and a division per iteration.
import cmath
import math


def number_text(v):
    if math.isnan(v):
        return "nan"
    if math.isinf(v):
        return "inf" if v > 0 else "-inf"
    return "%g" % v


def value_text(z):
    """Zorvic's text of a complex value, such as 2-3i, i or 0."""
    a, b = z.real, z.imag
    text = ""
    if a != 0:
        text += number_text(a)
        if b > 0 or math.isnan(b):
            text += "+"
    if b < 0:
        text += "-"
    if b != 0:
        if abs(b) != 1:
            text += number_text(abs(b))
        text += "i"
    return text or "0"


acc = 0j
cnt = 0.0
while cnt < 200000:
    cnt += 1
    z = cnt / 100000 + 0.5j
    # Zorvic adds from the right; keep its order.
    acc += cmath.sin(z) + (cmath.log(z) + (cmath.exp(z) + (z ** 1.5 + 1 / z)))
print("cnt = %g, acc = %s" % (cnt, value_text(acc)))
