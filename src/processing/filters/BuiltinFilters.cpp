/*
 * Applies one of a fixed set of image effects to a 32-bit pixel buffer. PVApplyFilter copies the
 * image into a packed buffer, picks the effect by its identifier, runs it on the copy and writes
 * the colour bytes back, so an error return leaves the image as it was. The effects share no
 * state: each gets the buffer and numbers already looked up among the passed values, with the
 * registry's defaults behind them. The registry also feeds the dialog, so its identifiers and keys
 * must match the strings PVApplyFilter compares.
 */
#include "processing/filters/BuiltinFilters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "prefs/PluginLists.h"

namespace {

using Bildpuffer = std::vector<UInt8>;  // 4 bytes per pixel, rows without padding

// The number of the key in hundredths, as a real; the default without one.
double Zahl(const Eingebautesfilter& f, const std::vector<Filterwert>& werte, const char* schluessel) {
    for (const Filterwert& w : werte)
        if (w.art == 0 && w.schluessel == schluessel) return w.zahl / 100.0;
    // Defaults are kept in real units, not hundredths, so they are returned undivided: a passed
    // 250 and a default of 2.5 mean the same.
    for (const Filterparameterdef& p : f.parameter)
        if (std::strcmp(p.schluessel, schluessel) == 0) return p.standard;
    return 0;
}

// A passed value counts only if its kind matches too; otherwise the default text is used. A
// matching value is returned even if it can't be parsed, so callers need a fallback of their own.
std::string Text(const Eingebautesfilter& f, const std::vector<Filterwert>& werte, const char* schluessel,
                 SInt32 art) {
    for (const Filterwert& w : werte)
        if (w.art == art && w.schluessel == schluessel) return w.text;
    for (const Filterparameterdef& p : f.parameter)
        if (std::strcmp(p.schluessel, schluessel) == 0 && p.standardtext) return p.standardtext;
    return {};
}

// Two numbers of "[x y]"; false when the text has fewer.
bool Vektorlesen(const std::string& text, double& x, double& y) {
    // The closing bracket is not checked. "[5]" returns false but has already set x to 5, so a
    // caller must set both numbers again after a failure.
    return std::sscanf(text.c_str(), " [ %lf %lf", &x, &y) == 2;
}

// Rounds halves away from zero and then limits, so 127.5 gives 128, -3 gives 0 and 300 gives 255.
UInt8 Kanalbyte(double v) { return UInt8(std::clamp(std::lround(v), 0L, 255L)); }

// Each pixel's colour bytes through f(r, g, b, out[3]).
template <typename F>
void Jederpixel(Bildpuffer& b, F f) {
    // Testing i + 3 rather than subtracting from the size keeps an empty buffer from wrapping
    // round. Byte 0 of each pixel is not touched.
    for (std::size_t i = 0; i + 3 < b.size(); i += 4) {
        double aus[3];
        f(b[i + 1], b[i + 2], b[i + 3], aus);
        for (int k = 0; k < 3; ++k) b[i + 1 + k] = Kanalbyte(aus[k]);
    }
}

void Invertieren(Bildpuffer& b) {
    Jederpixel(b, [](double r, double g, double bl, double* o) {
        o[0] = 255 - r;
        o[1] = 255 - g;
        o[2] = 255 - bl;
    });
}

void Sepia(Bildpuffer& b, double staerke) {
    const double i = std::clamp(staerke, 0.0, 1.0);
    Jederpixel(b, [i](double r, double g, double bl, double* o) {
        // The sepia tone is capped at 255 before mixing, so a partial intensity blends towards the
        // capped tone. White has the tone (255, 255, 238.9); at intensity 0.5 its blue becomes
        // 247.
        const double s[3] = {std::min(255.0, 0.393 * r + 0.769 * g + 0.189 * bl),
                             std::min(255.0, 0.349 * r + 0.686 * g + 0.168 * bl),
                             std::min(255.0, 0.272 * r + 0.534 * g + 0.131 * bl)};
        const double c[3] = {r, g, bl};
        for (int k = 0; k < 3; ++k) o[k] = c[k] + i * (s[k] - c[k]);
    });
}

void Monochrom(Bildpuffer& b, const RGBColor& farbe, double staerke) {
    const double i = std::clamp(staerke, 0.0, 1.0);
    const double f[3] = {(farbe.red >> 8) / 255.0, (farbe.green >> 8) / 255.0, (farbe.blue >> 8) / 255.0};
    Jederpixel(b, [i, &f](double r, double g, double bl, double* o) {
        // The weights add up to 1, so white at full intensity becomes exactly the tint and grey a
        // proportionally darker tint.
        const double l = 0.2125 * r + 0.7154 * g + 0.0721 * bl;
        const double c[3] = {r, g, bl};
        for (int k = 0; k < 3; ++k) o[k] = c[k] + i * (l * f[k] - c[k]);
    });
}

void Posterisieren(Bildpuffer& b, double stufen) {
    // n counts the steps between levels, one fewer than the levels. The lower limit of 2 levels
    // keeps n at 1 or more, as it is a divisor below. With 6 levels n is 5 and the outputs are
    // multiples of 51: 100 gives step 2, hence 102.
    const double n = std::clamp(std::round(stufen), 2.0, 255.0) - 1;
    Jederpixel(b, [n](double r, double g, double bl, double* o) {
        const double c[3] = {r, g, bl};
        for (int k = 0; k < 3; ++k) o[k] = std::round(std::round(c[k] / 255.0 * n) * 255.0 / n);
    });
}

// A Gaussian of standard deviation `radius` over the colour bytes, rows then
// columns, edges repeated.
void Weichzeichnen(Bildpuffer& b, SInt32 w, SInt32 h, double radius) {
    const double sigma = std::clamp(radius, 0.0, 100.0);
    // A tiny sigma leaves the image unchanged and keeps the division by sigma squared away from
    // zero.
    if (sigma < 0.01 || w <= 0 || h <= 0) return;
    // The kernel reaches three standard deviations each way: radius 3 gives 9, so 19 weights.
    const int halb = int(std::ceil(3 * sigma));
    std::vector<double> kern(std::size_t(2 * halb + 1));
    double summe = 0;
    for (int i = -halb; i <= halb; ++i) summe += kern[std::size_t(i + halb)] = std::exp(-0.5 * i * i / (sigma * sigma));
    // Weights that sum to 1 keep flat areas at their brightness despite the cut-off tails.
    for (double& k : kern) k /= summe;
    // The colour bytes as reals, blurred along the rows, then the columns.
    std::vector<double> ebene(std::size_t(w) * std::size_t(h) * 3), zwischen(ebene.size());
    // Maps the packed triples to the 4-byte pixels: i = 4 is pixel 1, channel 1, which is byte 6.
    for (std::size_t i = 0; i < ebene.size(); ++i) ebene[i] = b[(i / 3) * 4 + 1 + i % 3];
    // Source and target must be different planes, since each sum needs neighbours not yet blurred
    // in this direction. Two passes at radius 3 take 19 + 19 samples per channel instead of 19 x
    // 19.
    const auto durchgang = [&](const std::vector<double>& q, std::vector<double>& z, bool zeilen) {
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c) {
                    double s = 0;
                    for (int i = -halb; i <= halb; ++i) {
                        const SInt32 xx = zeilen ? std::clamp<SInt32>(x + i, 0, w - 1) : x;
                        const SInt32 yy = zeilen ? y : std::clamp<SInt32>(y + i, 0, h - 1);
                        s += kern[std::size_t(i + halb)] * q[(std::size_t(yy) * w + xx) * 3 + c];
                    }
                    z[(std::size_t(y) * w + x) * 3 + c] = s;
                }
    };
    durchgang(ebene, zwischen, true);
    durchgang(zwischen, ebene, false);
    // Rounding to bytes happens only here, so the first pass loses no precision.
    for (std::size_t i = 0; i < ebene.size(); ++i) b[(i / 3) * 4 + 1 + i % 3] = Kanalbyte(ebene[i]);
}

// Squares of `groesse` pixels whose grid passes through the centre (origin
// bottom-left); each takes the colour of the pixel at its middle (within the
// image).
void Verpixeln(Bildpuffer& b, SInt32 w, SInt32 h, double cx, double cy, double groesse) {
    const double s = std::clamp(groesse, 1.0, 1000.0);
    // Squares read from this copy, because their middle pixel may already be overwritten in b.
    const Bildpuffer quelle = b;
    const double mitte_y = h - cy;  // the centre in rows from the top
    for (SInt32 y = 0; y < h; ++y) {
        const double zy = std::floor((y + 0.5 - mitte_y) / s);
        const SInt32 qy = std::clamp<SInt32>(SInt32(std::floor(mitte_y + (zy + 0.5) * s)), 0, h - 1);
        for (SInt32 x = 0; x < w; ++x) {
            // floor, unlike truncation, keeps the squares left of the centre apart from those
            // right of it. With cx 150 and size 8, x = 153 falls in square 0 and reads column 154,
            // while x = 149 falls in square -1 and reads column 146.
            const double zx = std::floor((x + 0.5 - cx) / s);
            const SInt32 qx = std::clamp<SInt32>(SInt32(std::floor(cx + (zx + 0.5) * s)), 0, w - 1);
            std::memcpy(&b[(std::size_t(y) * w + x) * 4 + 1], &quelle[(std::size_t(qy) * w + qx) * 4 + 1], 3);
        }
    }
}

// Darkens towards the corners: a pixel at distance d from the centre
// (origin bottom-left) keeps 1 - intensity x smoothstep(radius/2, radius, d)
// of its colour.
void Vignette(Bildpuffer& b, SInt32 w, SInt32 h, double cx, double cy, double radius, double staerke) {
    // A radius of at least 1 keeps the divisor r / 2 above zero.
    const double r = std::max(radius, 1.0), i = std::clamp(staerke, 0.0, 1.0);
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) {
            // Measured from pixel middles, with the row flipped to count from the bottom like cy.
            const double dx = x + 0.5 - cx, dy = (h - y - 0.5) - cy;
            // With radius 20 and intensity 1, distance 10 gives t = 0 and full colour, 15 gives t
            // = 0.5 and half the colour, 20 and beyond black.
            const double t = std::clamp((std::sqrt(dx * dx + dy * dy) - r / 2) / (r / 2), 0.0, 1.0);
            const double f = 1 - i * t * t * (3 - 2 * t);
            UInt8* p = &b[(std::size_t(y) * w + x) * 4 + 1];
            for (int k = 0; k < 3; ++k) p[k] = Kanalbyte(p[k] * f);
        }
}

}  // namespace

const std::vector<Eingebautesfilter>& Eingebautefilter() {
    // Built once on the first call and never changed, so pointers to filters and their parameters
    // stay valid. The chooser uses the order as its menu order, and the monochrome filter's colour
    // must stay its first parameter, because PVApplyFilter takes the fallback from parameter[0].
    static const std::vector<Eingebautesfilter> liste = {
        {"PVColorInvert", "Colour Invert", "Each colour channel becomes 255 minus its value.", {}},
        {"PVSepiaTone",
         "Sepia Tone",
         "Mixes the colours with their sepia tone by the intensity.",
         {{"inputIntensity", Filterklasse::zahl, "Intensity", 1.0, 0.0, 1.0, nullptr}}},
        {"PVColorMonochrome",
         "Colour Monochrome",
         "The luminance tinted with the colour, mixed in by the intensity.",
         {{"inputColor", Filterklasse::farbe, "Colour", 0, 0, 0, "(0.600 0.450 0.300 1)"},
          {"inputIntensity", Filterklasse::zahl, "Intensity", 1.0, 0.0, 1.0, nullptr}}},
        {"PVColorPosterize",
         "Colour Posterise",
         "Each colour channel is reduced to the given number of levels.",
         {{"inputLevels", Filterklasse::zahl, "Levels", 6.0, 2.0, 30.0, nullptr}}},
        {"PVGaussianBlur",
         "Gaussian Blur",
         "Blurs with a Gaussian whose standard deviation is the radius.",
         {{"inputRadius", Filterklasse::zahl, "Radius", 3.0, 0.0, 100.0, nullptr}}},
        {"PVPixellate",
         "Pixellate",
         "Squares of the scale's size, aligned on the centre, take the colour of their middle pixel.",
         {{"inputCenter", Filterklasse::vektor, "Centre", 0, 0, 0, "[150 150]"},
          {"inputScale", Filterklasse::zahl, "Scale", 8.0, 1.0, 100.0, nullptr}}},
        {"PVVignetteEffect",
         "Vignette",
         "Darkens the image outside half the radius around the centre.",
         {{"inputCenter", Filterklasse::vektor, "Centre", 0, 0, 0, "[0 0]"},
          {"inputRadius", Filterklasse::zahl, "Radius", 20.0, 1.0, 2000.0, nullptr},
          {"inputIntensity", Filterklasse::zahl, "Intensity", 1.0, 0.0, 1.0, nullptr}}},
    };
    return liste;
}

const Eingebautesfilter* Eingebautesfiltersuchen(const char* kennung) {
    if (!kennung) return nullptr;
    for (const Eingebautesfilter& f : Eingebautefilter())
        if (std::strcmp(f.kennung, kennung) == 0) return &f;
    return nullptr;
}

void Eingebautesfiltereintrag(const Eingebautesfilter& filter, Filtereintrag& eintrag) {
    eintrag.Coreimage = 1;
    eintrag.Name = Str255(filter.name);
    eintrag.Dateispec = FSSpec{};
    eintrag.Dateispec.name = Str63(std::string_view(filter.name).substr(0, 63));
    std::memset(eintrag.Coreimagekennung, 0, sizeof(eintrag.Coreimagekennung));
    // One byte less than the field is copied, so the zeroed last byte ends the string. An
    // identifier too long for the field would be cut and no longer be found by
    // Eingebautesfiltersuchen.
    std::strncpy(eintrag.Coreimagekennung, filter.kennung, sizeof(eintrag.Coreimagekennung) - 1);
}

OSErr PVApplyFilter(const Eingebautesfilter& f, GWorldPtr pixel, const std::vector<Filterwert>& werte,
                    const std::vector<UInt8>* maske) {
    if (!pixel || PrvGetPixelDepth(pixel) != 32) return paramErr;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(pixel, &w, &h);
    if (w <= 0 || h <= 0) return noErr;
    // The effects never see the mask; its size is checked here because the write-back indexes it
    // by pixel.
    if (maske && maske->size() != std::size_t(w) * std::size_t(h)) return paramErr;
    pv::bridges::GWorldLock sperre(pixel);
    Bildpuffer b;
    try {
        b.resize(std::size_t(w) * std::size_t(h) * 4);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    // Copied row by row because the buffer is packed, while each image row is located through
    // Zeilenanfang.
    for (SInt32 y = 0; y < h; ++y) std::memcpy(&b[std::size_t(y) * w * 4], Zeilenanfang(pixel, y), std::size_t(w) * 4);
    const std::string kennung = f.kennung;
    double cx = 0, cy = 0;
    if (kennung == "PVColorInvert") {
        Invertieren(b);
    } else if (kennung == "PVSepiaTone") {
        Sepia(b, Zahl(f, werte, "inputIntensity"));
    } else if (kennung == "PVColorMonochrome") {
        RGBColor farbe{};
        // Text supplies the default only when the value is missing; a text without numbers, such
        // as "()", falls back here.
        if (!Corefarbelesen(Text(f, werte, "inputColor", 2), farbe)) Corefarbelesen(f.parameter[0].standardtext, farbe);
        Monochrom(b, farbe, Zahl(f, werte, "inputIntensity"));
    } else if (kennung == "PVColorPosterize") {
        Posterisieren(b, Zahl(f, werte, "inputLevels"));
    } else if (kennung == "PVGaussianBlur") {
        Weichzeichnen(b, w, h, Zahl(f, werte, "inputRadius"));
    } else if (kennung == "PVPixellate") {
        if (!Vektorlesen(Text(f, werte, "inputCenter", 1), cx, cy)) Vektorlesen("[150 150]", cx, cy);
        Verpixeln(b, w, h, cx, cy, Zahl(f, werte, "inputScale"));
    } else if (kennung == "PVVignetteEffect") {
        // Both are reset because a failed read may have set cx alone.
        if (!Vektorlesen(Text(f, werte, "inputCenter", 1), cx, cy)) cx = cy = 0;
        Vignette(b, w, h, cx, cy, Zahl(f, werte, "inputRadius"), Zahl(f, werte, "inputIntensity"));
    } else {
        return paramErr;
    }
    for (SInt32 y = 0; y < h; ++y) {
        UInt8* z = Zeilenanfang(pixel, y);
        for (SInt32 x = 0; x < w; ++x) {
            // The mask limits only what is written. The effects ran on the whole image, so a blur
            // inside the selection still draws on colours outside it.
            if (maske && !(*maske)[std::size_t(y) * w + x]) continue;
            std::memcpy(z + 4 * x + 1, &b[(std::size_t(y) * w + x) * 4 + 1], 3);
        }
    }
    return noErr;
}

// Only the high byte of each channel is kept. Three decimals are enough to get it back: 0x9999 has
// high byte 153, gives 0.600, and Corefarbelesen returns 0x9999.
std::string Corefarbtext(const RGBColor& farbe) {
    char text[64];
    std::snprintf(text, sizeof text, "(%.3f %.3f %.3f 1)", (farbe.red >> 8) / 255.0, (farbe.green >> 8) / 255.0,
                  (farbe.blue >> 8) / 255.0);
    return text;
}

// Any character but a digit or '.' separates numbers, so brackets and signs are skipped and a
// fourth number is ignored. Missing channels become 0: "0.5" gives red 128 of 255 and no green or
// blue. On false, farbe is unchanged.
bool Corefarbelesen(const std::string& text, RGBColor& farbe) {
    double werte[3] = {0, 0, 0};
    int n = 0;
    std::size_t i = 0;
    while (i < text.size() && n < 3) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])) && text[i] != '.') {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '.')) ++j;
        werte[n++] = std::atof(text.substr(i, j - i).c_str());
        i = j;
    }
    if (n == 0) return false;
    // Multiplying by 257 repeats the byte in both halves, so 255 becomes the full 65535. Numbers
    // above 1 are limited to 255 first.
    const auto kanal = [](double v) { return UInt16(Kanalbyte(v * 255) * 257); };
    farbe = {kanal(werte[0]), kanal(werte[1]), kanal(werte[2])};
    return true;
}
