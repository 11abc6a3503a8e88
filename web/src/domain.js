// Domain colouring: hue for the argument (red for positive reals, a quarter turn on
// for positive imaginary values), brightness for the modulus, darker bands where |f|
// passes a power of 2; grey where the function gave no number.

const kGrey = [128, 128, 128];

function hslToRgb(h, s, l) {
    const a = s * Math.min(l, 1 - l);
    const f = (n) => {
        const k = (n + h * 12) % 12;
        return l - a * Math.max(-1, Math.min(k - 3, 9 - k, 1));
    };
    return [f(0), f(8), f(4)];
}

// One pixel's colour for the value re + im i, as [r, g, b] in 0..255.
export function domainColour(re, im) {
    if (!Number.isFinite(re) || !Number.isFinite(im)) {
        // Infinity in one part still has a direction, but no modulus to show.
        return kGrey;
    }
    const modulus = Math.hypot(re, im);
    let hue = Math.atan2(im, re) / (2 * Math.PI);
    if (hue < 0)
        hue += 1;
    // 0 at a zero, 1/2 at |f| = 1, towards 1 at a pole.
    const lightness = 0.1 + 0.8 * (2 / Math.PI) * Math.atan(modulus);
    // Contour lines: the fractional part of log2|f| near 0 darkens the colour.
    let shade = 1;
    if (modulus > 0) {
        const t = Math.log2(modulus);
        const frac = t - Math.floor(t);
        shade = 0.75 + 0.25 * Math.min(1, Math.min(frac, 1 - frac) * 8);
    }
    return hslToRgb(hue, 1, lightness).map((c) => Math.round(255 * c * shade));
}

// RGBA pixels for values given as (re, im) pairs.
export function colourValues(values, count) {
    const pixels = new Uint8ClampedArray(count * 4);
    for (let k = 0; k < count; ++k) {
        const [r, g, b] = domainColour(values[2 * k], values[2 * k + 1]);
        pixels[4 * k] = r;
        pixels[4 * k + 1] = g;
        pixels[4 * k + 2] = b;
        pixels[4 * k + 3] = 255;
    }
    return pixels;
}
