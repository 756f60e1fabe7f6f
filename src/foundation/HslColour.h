// Hue, saturation and lightness of a colour, each 0 to 1, as the system's
// colour conversions compute them (hue a fraction of the circle, red at 0).
#pragma once

#include <algorithm>

namespace pv::colour {

struct Hsl {
    double h = 0, s = 0, l = 0;
};

// Red, green and blue of 0 to 1 in HSL.
inline Hsl NachHsl(double r, double g, double b) {
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    Hsl c;
    c.l = (mx + mn) / 2;
    if (mx == mn) return c;
    const double d = mx - mn;
    c.s = c.l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    if (mx == r) c.h = (g - b) / d + (g < b ? 6 : 0);
    else if (mx == g) c.h = (b - r) / d + 2;
    else c.h = (r - g) / d + 4;
    c.h /= 6;
    return c;
}

inline double Hueanteil(double p, double q, double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

// HSL back into red, green and blue of 0 to 1.
inline void VonHsl(const Hsl& c, double rgb[3]) {
    rgb[0] = rgb[1] = rgb[2] = c.l;
    if (c.s == 0) return;
    const double q = c.l < 0.5 ? c.l * (1 + c.s) : c.l + c.s - c.l * c.s;
    const double p = 2 * c.l - q;
    rgb[0] = Hueanteil(p, q, c.h + 1.0 / 3);
    rgb[1] = Hueanteil(p, q, c.h);
    rgb[2] = Hueanteil(p, q, c.h - 1.0 / 3);
}

}  // namespace pv::colour
