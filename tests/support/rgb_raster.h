// Test support for comparing an opened image with an independent tool's
// decode: 8-bit RGB rasters, read from binary PPM text (as ImageMagick
// writes it to standard output) and from an image record, and the largest
// sample difference between two of them. Also the colour pictures that the
// reader tests convert into their formats with the tools.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "foundation/file_sandbox.h"
#include "platform/MacTypes.h"
#include "records/Bildrec.h"

namespace pvtest {

// 8-bit RGB samples, top row first.
struct Raster {
    int breite = 0, hoehe = 0;
    std::vector<UInt8> rgb;
};

// Binary PPM text (P6, samples up to 255) into the raster; false for
// anything else or when the samples are cut short.
inline bool Ppmlesen(const std::string& ppm, Raster& r) {
    std::istringstream in(ppm);
    std::string magie;
    int maximum = 0;
    in >> magie >> r.breite >> r.hoehe >> maximum;
    in.get();
    const std::size_t n = std::size_t(r.breite) * std::size_t(r.hoehe) * 3;
    const std::size_t anfang = std::size_t(in.tellg());
    if (magie != "P6" || maximum != 255 || ppm.size() < anfang + n) return false;
    r.rgb.assign(ppm.begin() + std::ptrdiff_t(anfang), ppm.begin() + std::ptrdiff_t(anfang + n));
    return true;
}

// The opened record's pixels as RGB: indexed pixels (up to 8 bits) through
// the palette, 32-bit pixels as their red, green and blue bytes.
inline Raster Auslesen(const Bildrec* b) {
    Raster r;
    GWorldPtr gw = b->Bildgworld;
    if (!gw) return r;
    r.breite = b->Bildbreite;
    r.hoehe = b->Bildhoehe;
    const SInt16 tiefe = PrvGetPixelDepth(gw);
    pv::bridges::GWorldLock sperre(gw);
    const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
    const SInt32 zeile = PrvGetRowBytes(gw);
    for (int y = 0; y < r.hoehe; ++y) {
        const UInt8* z = basis + std::ptrdiff_t(zeile) * y;
        for (int x = 0; x < r.breite; ++x) {
            if (tiefe <= 8) {
                const int bit = x * tiefe;
                const int index = (z[bit / 8] >> (8 - tiefe - bit % 8)) & ((1 << tiefe) - 1);
                const RGBColor& c = b->Bildpalette[index];
                r.rgb.insert(r.rgb.end(), {UInt8(c.red >> 8), UInt8(c.green >> 8), UInt8(c.blue >> 8)});
            } else {
                r.rgb.insert(r.rgb.end(), {z[4 * x + 1], z[4 * x + 2], z[4 * x + 3]});
            }
        }
    }
    return r;
}

// The largest difference of two samples; 1000 when the sizes differ or
// there are no samples.
inline int Groesstabweichung(const Raster& a, const Raster& b) {
    if (a.breite != b.breite || a.hoehe != b.hoehe || a.rgb.size() != b.rgb.size() || a.rgb.empty()) return 1000;
    int m = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i) m = std::max(m, std::abs(int(a.rgb[i]) - int(b.rgb[i])));
    return m;
}

// The size of the colour pictures below.
inline constexpr int kVorlagebreite = 37, kVorlagehoehe = 23;

// Writes the colour pictures into the folder: farbe.ppm (8 bits) and
// farbe16.ppm (16 bits) with every value distinct enough that a misplaced
// sample shows, and alpha.pam, the same colours with an alpha ramp.
inline void Vorlagenschreiben(const std::filesystem::path& ordner) {
    constexpr int w = kVorlagebreite, h = kVorlagehoehe;
    std::string ppm = "P6\n37 23\n255\n", ppm16 = "P6\n37 23\n65535\n";
    std::string pam = "P7\nWIDTH 37\nHEIGHT 23\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int r = (x * 7 + y * 3) & 255, g = (y * 11 + x) & 255, b = (x * y * 5 + 40) & 255;
            ppm += char(r), ppm += char(g), ppm += char(b);
            for (int v : {r * 257 + x * 13, g * 257 + y * 5, b * 257 + x * y})
                ppm16 += char((v >> 8) & 255), ppm16 += char(v & 255);
            pam += char(r), pam += char(g), pam += char(b), pam += char((x * 255) / (w - 1));
        }
    FileSandbox::Write((ordner / "farbe.ppm").string(), ppm);
    FileSandbox::Write((ordner / "farbe16.ppm").string(), ppm16);
    FileSandbox::Write((ordner / "alpha.pam").string(), pam);
}

}  // namespace pvtest
