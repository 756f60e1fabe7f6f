/*
 * Builds a table from luminance to output luminance once, then looks up every pixel or palette
 * entry in it. Colours are scaled by the ratio of new to old luminance, while 8-bit pixels take
 * the new value directly. The output black is not part of the table: the applying code adds it, so
 * it must be given the same value the table was built with.
 */
#include "codecs/LevelsMapping.h"

#include <algorithm>
#include <cmath>

void Levelstabellebauen(Levelstabelle& tabelle, SInt32 schwarz, double gamma, SInt32 weiss, SInt32 ausgabeschwarz,
                        SInt32 ausgabeweiss) {
    schwarz = std::clamp<SInt32>(schwarz, 0, 254);
    // Black stops at 254, so white is at least one above it and the division by the span below is
    // never by zero.
    weiss = std::clamp<SInt32>(weiss, schwarz + 1, 255);
    ausgabeschwarz = std::clamp<SInt32>(ausgabeschwarz, 0, 255);
    ausgabeweiss = std::clamp<SInt32>(ausgabeweiss, 0, 255);
    if (!std::isfinite(gamma)) gamma = 1.0;
    if (gamma == 0.0) gamma = 0.0001;
    const double spanne = double(weiss - schwarz), ausgabe = double(ausgabeweiss - ausgabeschwarz);
    for (std::size_t i = 0; i < kLevelstabellengroesse; ++i) {
        double e = double(i) / 10.0;
        if (gamma < 1.0) {
            // Entry 0 survives the logarithm: log(0) is minus infinity and a positive gamma brings
            // it back to 0. With gamma 0.5, 127.5 becomes 63.75.
            e = 255.0 * std::exp(std::log(e / 255.0) / gamma);
        } else if (gamma > 1.0) {
            // Luminances above 255 (never reached by pixels) stay white.
            e = e >= 255.0 ? 255.0 : 255.0 * (1.0 - std::exp(std::log(1.0 - e / 255.0) * gamma));
        }
        if (!(e == e)) e = 0.0;  // NaN of a negative gamma
        double g = (std::min(double(weiss), std::max(double(schwarz), e)) - schwarz) * 255.0 / spanne;
        g = std::clamp(g, 0.0, 255.0);
        // An output range of 55 to 205 turns a stretched 127.5 into 75, stored as 750. Entries are
        // negative when the output white lies below the output black.
        tabelle[i] = SInt32(g * ausgabe / 255.0 * 10.0);
    }
}

void Levelszeilenanwenden(const Levelstabelle& t, UInt8* ersteZeile, SInt32 zeilenbytes, SInt32 tiefe,
                          bool umgekehrt, SInt32 breite, SInt32 y0, SInt32 y1, SInt32 ob) {
    // The same clamp as in the table's construction, so both agree on the output black.
    ob = std::clamp<SInt32>(ob, 0, 255);
    for (SInt32 y = y0; y < y1; ++y) {
        UInt8* z = ersteZeile + std::ptrdiff_t(zeilenbytes) * y;
        if (tiefe == 32) {
            for (SInt32 x = 0; x < breite; ++x, z += 4) {
                // Taken before the loop overwrites the components. White gives 2550, inside the
                // table.
                const SInt32 idx = (30 * z[1] + 59 * z[2] + 11 * z[3]) / 10;
                const SInt32 v = t[std::size_t(idx)];
                for (int k = 1; k <= 3; ++k) {
                    // Both index and entry are in tenths, so their ratio is the scale. For 200,
                    // 100, 50 the index is 1245; an entry of 2490 doubles them to 400, 200, 100,
                    // and the clamp cuts 400 to 255. Index 0 occurs only for pure black and would
                    // divide by zero.
                    const SInt32 n = idx == 0 ? ob + z[k] * v : ob + z[k] * v / idx;
                    z[k] = UInt8(std::clamp<SInt32>(n, 0, 255));
                }
            }
        } else if (tiefe == 8) {
            for (SInt32 x = 0; x < breite; ++x) {
                const SInt32 p = umgekehrt ? 255 - z[x] : z[x];
                const SInt32 w = std::clamp<SInt32>(t[std::size_t(10 * p)] / 10, 0, 255);
                // On a reversed ramp, stored 55 means luminance 200, and the result is turned back
                // the same way.
                z[x] = UInt8(std::clamp<SInt32>(umgekehrt ? 255 - ob - w : ob + w, 0, 255));
            }
        }
    }
}

void LevelsApplyToPixels(UInt8* ersteZeile, SInt32 zeilenbytes, SInt32 tiefe, const RGBColor* palette, SInt32 breite,
                         SInt32 hoehe, SInt32 schwarz, double gamma, SInt32 weiss, SInt32 ausgabeschwarz,
                         SInt32 ausgabeweiss) {
    if (!ersteZeile || (tiefe != 8 && tiefe != 32) || breite <= 0 || hoehe <= 0) return;
    Levelstabelle t;
    Levelstabellebauen(t, schwarz, gamma, weiss, ausgabeschwarz, ausgabeweiss);
    const bool umgekehrt = tiefe == 8 && palette && palette[0].red != 0;
    Levelszeilenanwenden(t, ersteZeile, zeilenbytes, tiefe, umgekehrt, breite, 0, hoehe, ausgabeschwarz);
}

void LevelsApplyToColorTable(RGBColor* palette, SInt32 anzahl, SInt32 schwarz, double gamma, SInt32 weiss,
                             SInt32 ausgabeschwarz, SInt32 ausgabeweiss) {
    if (!palette) return;
    Levelstabelle t;
    Levelstabellebauen(t, schwarz, gamma, weiss, ausgabeschwarz, ausgabeweiss);
    anzahl = std::clamp<SInt32>(anzahl, 0, 256);
    ausgabeschwarz = std::clamp<SInt32>(ausgabeschwarz, 0, 255);
    for (SInt32 i = 0; i < anzahl; ++i) {
        RGBColor& c = palette[i];
        UInt16* k[3] = {&c.red, &c.green, &c.blue};
        const SInt32 r = c.red >> 8, g = c.green >> 8, b = c.blue >> 8;
        // Computed from copies of the high bytes, since the loop below overwrites the entry in
        // place.
        const SInt32 idx = (30 * r + 59 * g + 11 * b) / 10;
        const SInt32 v = t[std::size_t(idx)];
        for (UInt16* komponente : k) {
            const SInt32 wert = *komponente >> 8;
            // The result is then repeated in both bytes, so 128 becomes 0x8080.
            const SInt32 n = idx == 0 ? ausgabeschwarz + wert * v : ausgabeschwarz + wert * v / idx;
            *komponente = n <= 0 ? 0 : n >= 255 ? 65535 : UInt16(n | n << 8);
        }
    }
}

void LevelsApplyToColorTable(RGBColor* palette, SInt32 schwarz, double gamma, SInt32 weiss, SInt32 ausgabeschwarz,
                             SInt32 ausgabeweiss) {
    LevelsApplyToColorTable(palette, 255, schwarz, gamma, weiss, ausgabeschwarz, ausgabeweiss);
}
