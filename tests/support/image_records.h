// Test support for the readers' and writers' tests: the bytes handed to a
// reader as the open routine hands them over, test image records built from
// a value per pixel, the pixels of an image record as 8-bit samples,
// ImageMagick's decoding of a file as the independent judge, the largest
// difference between two sample sequences, ICC profiles made with Little
// CMS, and the comment of a record.
#pragma once

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../processing/raw_pixels.h"
#include "bridges/PrvGWorld.h"
#include "platform/memory/MacMemory.h"
#include "support/external_tools.h"
#include "records/Bildrec.h"
#include "support/rgb8.h"

namespace pvtest {

// ---- Handing bytes to a reader

// A file as the open routine hands it to a reader: a Memory Manager block
// of the bytes followed by 8,192 zero bytes. A reader given `block` by
// reference may replace or free it; whatever it holds at the end is freed.
class Dateiblock {
public:
    explicit Dateiblock(const std::vector<UInt8>& datei)
        : block(NewPtrClear(Size(datei.size()) + 8192)), laenge(SInt32(datei.size())) {
        if (block && !datei.empty()) std::memcpy(block, datei.data(), datei.size());
    }
    Dateiblock(const Dateiblock&) = delete;
    Dateiblock& operator=(const Dateiblock&) = delete;
    ~Dateiblock() {
        if (block) DisposePtr(block);
    }
    Ptr block;
    SInt32 laenge;
};

// ---- Test images

// Fills a w x h pixel buffer with the raw value `wert(x, y)` of each pixel
// (32-bit pixels with their byte 0 in the top byte).
template <typename Wert>
void Pixelfuellen(GWorldPtr gw, SInt32 breite, SInt32 hoehe, Wert wert) {
    pv::bridges::GWorldLock sperre(gw);
    const int tiefe = PrvGetPixelDepth(gw);
    for (SInt32 y = 0; y < hoehe; ++y) {
        UInt8* z = Zeile(gw, y);
        for (SInt32 x = 0; x < breite; ++x) Zeilenwertsetzen(z, tiefe, x, wert(x, y));
    }
}

// A record for a w x h test image without window: 72 pixels per inch, a
// palette of distinct colours (index i is i, 37 i, 255 - i; at 1 bit black
// and white, or white and black when `weisszuerst`), a pixel buffer of the
// depth filled with the raw values `wert(x, y)`, and an empty 8-bit alpha
// channel when `alpha`.
template <typename Wert>
Bildrec* Testbild(SInt32 breite, SInt32 hoehe, SInt16 tiefe, Wert wert, bool weisszuerst = false,
                  bool alpha = false) {
    Bildrec* b = nullptr;
    Initbildptr(b);
    b->Bildbreite = breite;
    b->Bildhoehe = hoehe;
    b->Bildtiefe = tiefe;
    b->Aufloesungx = b->Aufloesungy = 72;
    for (int i = 0; i < 256; ++i) b->Bildpalette[i] = Rgb8(i, (i * 37) & 255, 255 - i);
    if (tiefe == 1) {
        b->Bildpalette[0] = weisszuerst ? Rgb8(255, 255, 255) : Rgb8(0, 0, 0);
        b->Bildpalette[1] = weisszuerst ? Rgb8(0, 0, 0) : Rgb8(255, 255, 255);
    }
    EXPECT_EQ(PrvNewGWorld(&b->Bildgworld, breite, hoehe, tiefe, nullptr), 0);
    Pixelfuellen(b->Bildgworld, breite, hoehe, wert);
    if (alpha) {
        EXPECT_EQ(PrvNewGWorld(&b->Alphagworld, breite, hoehe, 8, nullptr), 0);
    }
    return b;
}

// What an image filled by Pixelfuellen with `wert` looks like as 8-bit
// RGBA, top row first: indexes through the record's palette, 5-5-5 values
// widened to 8 bits, 32-bit pixels with their byte 0 as alpha when
// `mitAlpha` (else opaque).
template <typename Wert>
std::vector<UInt8> Erwartetrgba(const Bildrec* b, int tiefe, SInt32 breite, SInt32 hoehe, Wert wert,
                                bool mitAlpha) {
    auto acht = [](UInt32 f) { return UInt8((f << 3) | (f >> 2)); };
    std::vector<UInt8> rgba;
    for (SInt32 y = 0; y < hoehe; ++y)
        for (SInt32 x = 0; x < breite; ++x) {
            const UInt32 w = wert(x, y);
            if (tiefe <= 8) {
                const RGBColor& c = b->Bildpalette[w];
                rgba.insert(rgba.end(), {UInt8(c.red >> 8), UInt8(c.green >> 8), UInt8(c.blue >> 8), 255});
            } else if (tiefe == 16) {
                rgba.insert(rgba.end(), {acht((w >> 10) & 31), acht((w >> 5) & 31), acht(w & 31), 255});
            } else {
                rgba.insert(rgba.end(), {UInt8(w >> 16), UInt8(w >> 8), UInt8(w), UInt8(mitAlpha ? w >> 24 : 255)});
            }
        }
    return rgba;
}

// ---- The pixels of a record

// One pixel as the tests compare it: the palette index (-1 at the direct
// depths), the colour as 8-bit red, green and blue (through the palette at
// the indexed depths), byte 0 of a 32-bit pixel, and the opacity from the
// alpha channel, whose black is opaque (`alpha` false and 255 without one).
struct Bildpunkt {
    int index = -1;
    UInt8 null = 0, rot = 0, gruen = 0, blau = 0;
    bool alpha = false;
    UInt8 deckung = 255;
};

// Calls `f(x, y, punkt)` for every pixel of the record's pixel buffer (1 to
// 8 bits indexed, 16 bits x-R5-G5-B5 with each component widened by
// repeating its top bits, else 32 bits), top row first.
template <typename F>
void Bildpunktedurchgehen(const Bildrec* r, F f) {
    GWorldPtr gw = r->Bildgworld;
    if (!gw) return;
    const int tiefe = PrvGetPixelDepth(gw);
    pv::bridges::GWorldLock sperre(gw);
    if (r->Alphagworld) PrvLockGWorld(r->Alphagworld);
    for (SInt32 y = 0; y < r->Bildhoehe; ++y) {
        const UInt8* z = Zeile(gw, y);
        const UInt8* a = r->Alphagworld ? Zeile(r->Alphagworld, y) : nullptr;
        for (SInt32 x = 0; x < r->Bildbreite; ++x) {
            Bildpunkt p;
            if (tiefe <= 8) {
                p.index = int(Zeilenwert(z, tiefe, x));
                const RGBColor& c = r->Bildpalette[p.index];
                p.rot = UInt8(c.red >> 8), p.gruen = UInt8(c.green >> 8), p.blau = UInt8(c.blue >> 8);
            } else if (tiefe == 16) {
                const UInt32 w = UInt32(z[2 * x]) << 8 | z[2 * x + 1];
                auto acht = [](UInt32 c) { return UInt8((c << 3) | (c >> 2)); };
                p.rot = acht((w >> 10) & 31), p.gruen = acht((w >> 5) & 31), p.blau = acht(w & 31);
            } else {
                p.null = z[4 * x], p.rot = z[4 * x + 1], p.gruen = z[4 * x + 2], p.blau = z[4 * x + 3];
            }
            if (a) p.alpha = true, p.deckung = UInt8(255 - a[x]);
            f(x, y, p);
        }
    }
    if (r->Alphagworld) PrvUnlockGWorld(r->Alphagworld);
}

// The record's pixels as 8-bit RGBA: the palette at the indexed depths
// (opaque), the alpha channel's opacity at 32 bits (opaque without one).
inline std::vector<UInt8> Rgbapixel(const Bildrec* r) {
    // Written through a pointer into a buffer of the final size: the tests
    // are compiled without optimisation, where an insert per pixel costs
    // more than the code under test.
    std::vector<UInt8> rgba(r->Bildgworld ? std::size_t(r->Bildbreite) * std::size_t(r->Bildhoehe) * 4 : 0);
    UInt8* ziel = rgba.data();
    Bildpunktedurchgehen(r, [&](SInt32, SInt32, const Bildpunkt& p) {
        ziel[0] = p.rot, ziel[1] = p.gruen, ziel[2] = p.blau, ziel[3] = p.index < 0 ? p.deckung : UInt8(255);
        ziel += 4;
    });
    return rgba;
}

// ---- Comparing

// A picture: width, height and RGBA bytes, top row first.
struct Rgbabild {
    SInt32 breite = 0, hoehe = 0;
    std::vector<UInt8> rgba;
};

// ImageMagick's decoding of a file as 8-bit RGBA, in one run (the size on
// standard output, the samples into files in `ordner`). With `tiefe` 16 the
// samples are decoded at 16 bits and cut to their high byte, as the readers
// keep them. Empty when ImageMagick fails.
inline Rgbabild ImageMagickRgba(const std::filesystem::path& datei, const std::filesystem::path& ordner,
                                int tiefe = 8) {
    Rgbabild b;
    const std::filesystem::path roh = ordner / "im.rgba", mass = ordner / "im.size";
    std::vector<std::string> argumente = {pvtool::kConvert, datei.string(), "-print", "%w %h", "-depth",
                                          std::to_string(tiefe)};
    if (tiefe == 16) argumente.insert(argumente.end(), {"-endian", "MSB"});
    argumente.push_back("rgba:" + roh.string());
    if (!pvtool::Ausfuehren(argumente, mass.string())) return b;
    std::ifstream in(mass);
    in >> b.breite >> b.hoehe;
    const std::vector<UInt8> werte = pvtool::Lesen(roh);
    if (tiefe == 16) {
        b.rgba.resize(werte.size() / 2);
        const UInt8* q = werte.data();
        for (UInt8 *z = b.rgba.data(), *ende = z + b.rgba.size(); z != ende; ++z, q += 2) *z = *q;
    } else {
        b.rgba = werte;
    }
    return b;
}

// Largest difference of any sample; 1000 when the sequences differ in
// length or are empty. With `kanaele` samples a pixel, the samples of
// channel `ohne` (when not negative) are left out.
inline int Abweichung(const std::vector<UInt8>& a, const std::vector<UInt8>& b, std::size_t kanaele = 1,
                      int ohne = -1) {
    if (a.size() != b.size() || a.empty()) return 1000;
    // Plain pointers and no calls in the loop (see Rgbapixel).
    int groesste = 0;
    const UInt8 *p = a.data(), *q = b.data();
    const std::size_t n = a.size();
    for (std::size_t i = 0, kanal = 0; i < n; ++i) {
        if (int(kanal) != ohne) {
            const int d = p[i] > q[i] ? p[i] - q[i] : q[i] - p[i];
            if (d > groesste) groesste = d;
        }
        if (++kanal == kanaele) kanal = 0;
    }
    return groesste;
}

// The same for two pictures; 1000 also when their sizes differ. Alpha
// counts only when `mitAlpha`.
inline int Abweichung(const Rgbabild& a, const Rgbabild& b, bool mitAlpha = true) {
    if (a.breite != b.breite || a.hoehe != b.hoehe) return 1000;
    return Abweichung(a.rgba, b.rgba, 4, mitAlpha ? -1 : 3);
}

// ---- Metadata

// The bytes of a profile, which is closed.
inline std::vector<UInt8> Profilbytes(cmsHPROFILE h) {
    cmsUInt32Number n = 0;
    cmsSaveProfileToMem(h, nullptr, &n);
    std::vector<UInt8> b(n);
    cmsSaveProfileToMem(h, b.data(), &n);
    cmsCloseProfile(h);
    return b;
}

// An RGB profile made from Little CMS's sRGB whose description (and, when
// given, maker and model) are the texts.
inline std::vector<UInt8> Profil(const std::string& beschreibung, const std::string& hersteller = {},
                                 const std::string& modell = {}) {
    cmsHPROFILE h = cmsCreate_sRGBProfile();
    auto text = [&](cmsTagSignature tag, const std::string& t) {
        cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
        cmsMLUsetASCII(mlu, "en", "US", t.c_str());
        cmsWriteTag(h, tag, mlu);
        cmsMLUfree(mlu);
    };
    text(cmsSigProfileDescriptionTag, beschreibung);
    if (!hersteller.empty()) text(cmsSigDeviceMfgDescTag, hersteller);
    if (!modell.empty()) text(cmsSigDeviceModelDescTag, modell);
    return Profilbytes(h);
}

// The record's comment as text; empty without one.
inline std::string Kommentar(const Bildrec* b) {
    if (!b->Kommentarhdl) return {};
    return std::string(*b->Kommentarhdl, std::size_t(GetHandleSize(b->Kommentarhdl)));
}

}  // namespace pvtest
