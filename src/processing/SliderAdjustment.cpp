/*
 * Applies slider settings in place, either to the pixels of a locked buffer or to an image's
 * palette. The buffer routines check the depth, lock through Gesperrt, build lookup tables once
 * and let Zeilenbaender run a row function over bands of rows; those functions only read the
 * shared tables. The palette routines change Bildpalette and copy it into the image's colour table
 * without announcing it, so Farbpalettesetzen has to follow to reach the buffers and the fore and
 * back colours. Pixel hue shifts use fixed-point HSV, palette hue shifts floating-point HSL.
 */
#include "processing/SliderAdjustment.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "bridges/PrvGWorld.h"
#include "codecs/LevelsMapping.h"
#include "foundation/HslColour.h"
#include "foundation/Geometry.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Utilities.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "processing/PixelBands.h"
#include "records/Bildrec.h"

using pv::processing::detail::Hsvnachrgb;
using pv::processing::detail::Rgbnachhsv;

namespace {

// Nearest integer, halves away from zero.
SInt32 SliderAdjustmentRunden(double v) { return SInt32(std::lround(v)); }

// One pixel buffer's geometry while it is locked.
struct Puffer {
    UInt8* basis = nullptr;
    SInt32 zeilenbytes = 0, breite = 0, hoehe = 0, tiefe = 0;
    // The row length is widened before the multiplication, so that offsets in large buffers do not
    // overflow 32 bits.
    UInt8* Zeile(SInt32 y) const { return basis + std::ptrdiff_t(zeilenbytes) * y; }
};

// Locks the buffer for the life of the object (only when it was unlocked).
class Gesperrt {
public:
    // The lock member is initialised before this body runs, so the base address is read while the
    // buffer is already held in place. The address is good only as long as this object lives.
    explicit Gesperrt(GWorldPtr gw) : sperre_(gw) {
        p.basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
        p.zeilenbytes = PrvGetRowBytes(gw);
        PrvGetGWorldSize(gw, &p.breite, &p.hoehe);
        p.tiefe = PrvGetPixelDepth(gw);
        // Without a usable base or row length the size becomes 0 by 0, which leaves the row loops
        // nothing to visit.
        if (!p.basis || p.zeilenbytes <= 0) p.breite = p.hoehe = 0;
    }
    Puffer p;

private:
    pv::bridges::GWorldLock sperre_;
};

// The watch while a routine with the show flag runs, the arrow afterwards.
class Uhr {
public:
    explicit Uhr(bool zeigen) {
        if (zeigen) Mausformsetzen(kMausformUhr);
    }
    // Runs on early returns too, because the routines create their Uhr before they check the
    // buffer. The arrow is set whatever the flag was.
    ~Uhr() { Mausformsetzen(kMausformPfeil); }
    Uhr(const Uhr&) = delete;
    Uhr& operator=(const Uhr&) = delete;
};

// Brightness and contrast tables of the direct-colour routines.
void Tabelle8(std::array<UInt8, 256>& t, SInt32 helligkeit, double kontrast) {
    // Contrast spreads the values around 127.5 and brightness is added afterwards. With brightness
    // 10 and contrast 2, entry 100 becomes 137.5 - 55 = 82.5, rounded to 83, and entry 200 becomes
    // 282.5, cut to 255.
    for (int i = 0; i < 256; ++i) {
        const double v = double((static_cast<long double>(helligkeit) + 127.5L) +
                                static_cast<long double>(kontrast) * (i - 127.5L));
        // The negated comparison also sends a NaN to 0, so that it does not reach the integer
        // conversion.
        t[std::size_t(i)] = !(v > 0) ? 0 : v >= 255 ? 255 : UInt8(SliderAdjustmentRunden(v));
    }
}
void Tabelle5(std::array<UInt8, 32>& t, SInt32 helligkeit, double kontrast) {
    for (int i = 0; i < 32; ++i) {
        // Brightness arrives on the 8-bit scale and is divided by 8 for 5-bit components: 16
        // raises entry 10 to 12 at contrast 1. The centre is 15.5, the middle of 0 to 31.
        const double v = double((static_cast<long double>(helligkeit) * 0.125L + 15.5L) +
                                static_cast<long double>(kontrast) * (i - 15.5L));
        t[std::size_t(i)] = !(v > 0) ? 0 : v >= 31 ? 31 : UInt8(SliderAdjustmentRunden(v));
    }
}

// Saturation and hue on 8-bit components, the shared steps of the
// direct-colour routines. `alledrei`: convert every primary even when its
// shift is 0 (the 16-bit routine's way).
struct Farbschritte {
    // Saturation in whole percent, 100 meaning unchanged. A factor of 1.004 rounds to 100 and
    // leaves the step switched off.
    SInt32 s = 100;
    bool saettigung = false, farbton = false, gleich = false, alledrei = false;
    SInt32 verschiebung[3]{};

    // Reduces the settings to flags once, so that the pixel loops need not compare them again. A
    // factor that is not finite counts as 100 percent.
    Farbschritte(double sat, const SInt32 f[3], bool alle) : alledrei(alle) {
        // Settings from files and scripts may be anything: far beyond any
        // useful factor they all act alike.
        s = std::isfinite(sat) ? SliderAdjustmentRunden(std::clamp(sat, -1000.0, 1000.0) * 100.0) : 100;
        saettigung = s != 100;
        farbton = f[0] != 0 || f[1] != 0 || f[2] != 0;
        gleich = f[0] == f[1] && f[1] == f[2];
        for (int k = 0; k < 3; ++k) verschiebung[k] = f[k];
    }
    bool Aktiv() const { return saettigung || farbton; }

    // Turns one colour's hue, where 256 steps make a full turn. The inputs are taken by value, so
    // the outputs may be the same variables, as Anwenden does when all shifts are equal.
    static void Drehen(SInt32 r, SInt32 g, SInt32 b, SInt32 schieben, SInt32& ro, SInt32& go, SInt32& bo) {
        SInt32 h = 0, sa = 0, v = 0;
        Rgbnachhsv(r, g, b, h, sa, v);
        // The mask wraps the hue in both directions: 60000 with 64 steps gives 76384, which
        // becomes 10848, and 0 with -64 steps gives 49152.
        h = SInt32((SInt64(h) + SInt64(schieben) * 256) & 0xFFFF);
        Hsvnachrgb(h, sa, v, ro, go, bo);
    }

    // Saturation comes first and hue works on its result. Components are expected in 0 to 255 and
    // stay in that range.
    void Anwenden(SInt32& r, SInt32& g, SInt32& b) const {
        if (saettigung) {
            // This is 100 times the luminance, taken once before the channels are overwritten, so
            // that all three mix with the same grey.
            const SInt32 l = 30 * r + 59 * g + 11 * b;
            auto mischen = [&](SInt32 c) {
                // Both terms carry a factor of 10000. For (200, 100, 50) l is 12450: at s = 0 each
                // channel becomes 124, and at s = 200 red reaches 275 and is cut to 255. The
                // 64-bit products are needed because s may go up to 100000.
                return SInt32(std::clamp<SInt64>((SInt64(l) * (100 - s) + SInt64(c) * s * 100) / 10000, 0, 255));
            };
            r = mischen(r);
            g = mischen(g);
            b = mischen(b);
        }
        if (!farbton) return;
        // Equal shifts turn the whole colour at once, which costs one conversion instead of three
        // and needs no summing.
        if (gleich) {
            Drehen(r, g, b, verschiebung[0], r, g, b);
            return;
        }
        // With unequal shifts each primary is turned as a colour of its own and the three results
        // are added. The sums may exceed 255 and are cut below.
        SInt32 summe[3] = {0, 0, 0};
        const SInt32 rein[3][3] = {{r, 0, 0}, {0, g, 0}, {0, 0, b}};
        for (int k = 0; k < 3; ++k) {
            SInt32 o[3] = {rein[k][0], rein[k][1], rein[k][2]};
            // A conversion with shift 0 is not neutral: (255, 0, 0) comes back as (255, 1, 0).
            // Dropping the alledrei test would therefore change results of the 16-bit routine.
            if (verschiebung[k] != 0 || alledrei) Drehen(rein[k][0], rein[k][1], rein[k][2], verschiebung[k], o[0], o[1], o[2]);
            for (int c = 0; c < 3; ++c) summe[c] += o[c];
        }
        r = std::min<SInt32>(255, summe[0]);
        g = std::min<SInt32>(255, summe[1]);
        b = std::min<SInt32>(255, summe[2]);
    }
};

// The percentage after `fertig` of `hoehe` rows in the way the 16-bit
// routines count (rows from 0 over height - 1; a single row is 100).
SInt32 Prozenthi(SInt32 fertig, SInt32 hoehe) {
    // The first of 101 rows gives 0, the 51st 50 and the last 100. The height test also keeps the
    // divisor from being 0.
    return hoehe <= 1 ? 100 : SInt32(SInt64(fertig - 1) * 100 / (hoehe - 1));
}

// The colour (8-bit components) turned by `schieben` steps of 1/256 turn in
// HSL with 16-bit components; the high bytes of the result.
void HslDrehen(SInt32 r, SInt32 g, SInt32 b, SInt32 schieben, SInt32 o[3]) {
    // Multiplying by 257 spreads 0 to 255 over 0 to 65535, so that 255 becomes exactly full scale.
    const double f = 1.0 / 65535.0;
    pv::colour::Hsl c = pv::colour::NachHsl(r * 257 * f, g * 257 * f, b * 257 * f);
    // The hue is a fraction of a turn: 0.25 becomes 16384, and 64 steps move it to 32768, or 0.5.
    // The mask wraps negative sums and a hue of exactly 1.
    const SInt32 h16 = SInt32((SInt64(std::lround(c.h * 65536.0)) + SInt64(schieben) * 256) & 0xFFFF);
    c.h = h16 / 65536.0;
    double komponenten[3];
    pv::colour::VonHsl(c, komponenten);
    // Rounding happens at 16 bits and the shift then keeps the high byte. A component of 128
    // enters as 32896, and any result from 32768 to 33023 returns 128, which absorbs small
    // conversion errors.
    for (int k = 0; k < 3; ++k) o[k] = SInt32(std::clamp<long>(std::lround(komponenten[k] * 65535.0), 0, 65535)) >> 8;
}

// Has to pass before 1 << Bildtiefe is used as an entry count; it limits that count to 2 to 256. A
// null image fails as well.
bool Gueltigeindextiefe(const Bildrec* bild) {
    return bild && bild->Bildtiefe >= 1 && bild->Bildtiefe <= 8;
}

// The first 2^depth palette entries into the image's colour table (without
// marking it changed).
void Indextabelleangleichen(Bildrec* bild) {
    // Expects a depth already checked by the caller. A missing table is skipped silently.
    CTabHandle t = bild->Bildfarbtabelle;
    if (!t || !*t) return;
    const Size bytes = GetHandleSize(reinterpret_cast<Handle>(t));
    // A colour table has an 8-byte header and 8 bytes per entry, so 2056 bytes hold 256 entries.
    // The handle's real size limits the loop in case ctSize claims more.
    const SInt32 platz = bytes >= 8 ? SInt32((bytes - 8) / 8) : 0;
    // ctSize is the index of the last entry, hence the + 1.
    const SInt32 n = std::min<SInt32>({SInt32(1) << bild->Bildtiefe, SInt32((*t)->ctSize) + 1, platz});
    for (SInt32 i = 0; i < n; ++i) (*t)->ctTable[i].rgb = bild->Bildpalette[i];
}

// A buffer's own colour table takes the palette's colours; pixel values stay.
void Puffertabelleangleichen(GWorldPtr gw, const RGBColor* palette, SInt32 n) {
    // A null buffer is accepted, so the caller can pass the floating selection's buffer without
    // testing for one.
    if (!gw) return;
    PixMapHandle pm = GetGWorldPixMap(gw);
    if (!pm || !*pm || !(*pm)->pmTable || !*(*pm)->pmTable) return;
    CTabHandle t = (*pm)->pmTable;
    const Size bytes = GetHandleSize(reinterpret_cast<Handle>(t));
    const SInt32 platz = bytes >= 8 ? SInt32((bytes - 8) / 8) : 0;
    const SInt32 eintraege = std::min<SInt32>({n, SInt32((*t)->ctSize) + 1, platz});
    for (SInt32 i = 0; i < eintraege; ++i) (*t)->ctTable[i].rgb = palette[i];
    // Tells QuickDraw that the entries were edited directly, so that it does not go on using data
    // derived from the old colours.
    CTabChanged(t);
}

}  // namespace

namespace pv::processing::detail {

// Takes 8-bit components. Black returns all zeros, and greys return hue and saturation 0, which
// also keeps both divisions away from a zero divisor.
void Rgbnachhsv(SInt32 r8, SInt32 g8, SInt32 b8, SInt32& h, SInt32& s, SInt32& v) {
    const SInt64 r = SInt64(r8) * 257, g = SInt64(g8) * 257, b = SInt64(b8) * 257;
    const SInt64 gross = std::max({r, g, b}), klein = std::min({r, g, b});
    h = s = 0;
    v = SInt32(std::min<SInt64>(gross, 65535));
    if (gross == 0) return;
    // Full saturation works out at 65536 and is cut to 65535.
    s = SInt32(std::min<SInt64>(2 * (((gross - klein) * 32768) / gross), 65535));
    if (gross == klein) return;
    const SInt64 d = gross - klein;
    // Distance of a component from the largest one, scaled so that the full spread is 65536, or
    // one sixth of the hue circle.
    auto abstand = [&](SInt64 x) { return 2 * (((gross - x) * 32768 + (gross - x) / 2) / d); };
    SInt64 h6 = 0;
    // The largest component selects the third of the circle and the smallest the side within it.
    // For (255, 128, 0) green's distance is 32638, so h6 is 65536 - 32638 = 32898 and the hue
    // 5483, about 30 degrees.
    if (gross == r) h6 = g == klein ? 0x50000 + abstand(b) : 0x10000 - abstand(g);
    else if (gross == g) h6 = b == klein ? 0x10000 + abstand(r) : 0x30000 - abstand(b);
    else h6 = r == klein ? 0x30000 + abstand(g) : 0x50000 - abstand(r);
    // Pure red comes out at 0x60000 / 6 = 65536 and is held at 65535 instead of wrapping to 0.
    h = SInt32(std::clamp<SInt64>(h6 / 6, 0, 65535));
}

// Splits the hue into six sectors. In each one component stays at v, one at the floor p, and the
// third moves between them by delta.
void Hsvnachrgb(SInt32 h, SInt32 s, SInt32 v, SInt32& r, SInt32& g, SInt32& b) {
    if (v == 0) {
        r = g = b = 0;
        return;
    }
    // The product uses the high bytes only, so full value and saturation leave 65535 - 65025 =
    // 510, which is 1 in the 8-bit result and not 0.
    const SInt64 p = SInt64(v) - SInt64(s >> 8) * (v >> 8);
    const SInt64 h6 = SInt64(h) * 6;
    const SInt64 sektor = h6 >> 16, f = h6 & 0xFFFF;
    // Three factors of 10 bits give 30 bits, and the shift by 14 brings them back to the 16-bit
    // scale.
    const SInt64 delta = (SInt64(v >> 6) * (s >> 6) * (f >> 6)) >> 14;
    // t rises from the floor in the even sectors and q falls from v in the odd ones. The clamps
    // absorb what the shortened factors leave over.
    const SInt64 t = std::clamp<SInt64>(p + delta, 0, 65535), q = std::clamp<SInt64>(v - delta, 0, 65535);
    const SInt64 pp = std::clamp<SInt64>(p, 0, 65535), vv = v;
    SInt64 c[3];
    switch (sektor) {
        case 0: c[0] = vv, c[1] = t, c[2] = pp; break;
        case 1: c[0] = q, c[1] = vv, c[2] = pp; break;
        case 2: c[0] = pp, c[1] = vv, c[2] = t; break;
        case 3: c[0] = pp, c[1] = q, c[2] = vv; break;
        case 4: c[0] = t, c[1] = pp, c[2] = vv; break;
        default: c[0] = vv, c[1] = pp, c[2] = q; break;
    }
    r = SInt32(c[0] >> 8);
    g = SInt32(c[1] >> 8);
    b = SInt32(c[2] >> 8);
}

}  // namespace pv::processing::detail

// The tables handle brightness and contrast, and Farbschritte then works on their clamped output.
// A null buffer or another depth returns without a message.
void Truecolorregeln(GWorldPtr gw, SInt32 hr, SInt32 hg, SInt32 hb, double kr, double kg, double kb, double saettigung,
                     SInt32 fr, SInt32 fg, SInt32 fb, bool zeigen, Prozentdialogrec* fortschritt) {
    Uhr uhr(zeigen);
    if (!gw || PrvGetPixelDepth(gw) != 32) return;
    Gesperrt g(gw);
    const Puffer& p = g.p;
    std::array<UInt8, 256> t[3];
    Tabelle8(t[0], hr, kr);
    Tabelle8(t[1], hg, kg);
    Tabelle8(t[2], hb, kb);
    const SInt32 verschiebung[3] = {fr, fg, fb};
    const Farbschritte schritte(saettigung, verschiebung, false);
    pv::processing::detail::Zeilenbaender(
        p.hoehe, p.breite,
        [&](SInt32 y0, SInt32 y1) {
            for (SInt32 y = y0; y < y1; ++y) {
                UInt8* z = p.Zeile(y);
                // Without saturation or hue the tables alone are enough, so the test is made per
                // row and not per pixel.
                if (!schritte.Aktiv()) {
                    for (SInt32 x = 0; x < p.breite; ++x, z += 4) {
                        // Red, green and blue are bytes 1 to 3; byte 0 of the pixel is left as it
                        // was.
                        z[1] = t[0][z[1]];
                        z[2] = t[1][z[2]];
                        z[3] = t[2][z[3]];
                    }
                    continue;
                }
                for (SInt32 x = 0; x < p.breite; ++x, z += 4) {
                    SInt32 r = t[0][z[1]], gr = t[1][z[2]], b = t[2][z[3]];
                    schritte.Anwenden(r, gr, b);
                    z[1] = UInt8(r);
                    z[2] = UInt8(gr);
                    z[3] = UInt8(b);
                }
            }
        },
        [&](SInt32 fertig) {
            if (zeigen) ProzentZahlSetzen(fortschritt, SInt32(SInt64(fertig) * 100 / p.hoehe));
            return true;
        });
}

// The watch appears whatever `zeigen` says; the flag only controls the percentage.
OSErr Hicolorregeln(GWorldPtr gw, const Farbregelwerte& w, bool zeigen, Prozentdialogrec* fortschritt) {
    Uhr uhr(true);
    if (!gw || PrvGetPixelDepth(gw) != 16) return paramErr;
    Gesperrt g(gw);
    const Puffer& p = g.p;
    std::array<UInt8, 32> t[3];
    for (int k = 0; k < 3; ++k) Tabelle5(t[k], w.helligkeit[k], w.kontrast[k]);
    const Farbschritte schritte(w.saettigung, w.weitere, true);
    pv::processing::detail::Zeilenbaender(
        p.hoehe, p.breite,
        [&](SInt32 y0, SInt32 y1) {
            for (SInt32 y = y0; y < y1; ++y) {
                UInt8* z = p.Zeile(y);
                for (SInt32 x = 0; x < p.breite; ++x, z += 2) {
                    // The word is put together from bytes, high byte first, so the result does not
                    // depend on the processor's byte order.
                    const UInt32 wort = (UInt32(z[0]) << 8) | z[1];
                    SInt32 r = t[0][(wort >> 10) & 31], gr = t[1][(wort >> 5) & 31], b = t[2][wort & 31];
                    if (schritte.Aktiv()) {
                        // Repeating the top bits fills the 8-bit range: 31 becomes 255 and 16
                        // becomes 132. Shifting right by 3 later returns exactly 31 and 16 if
                        // nothing changed in between.
                        r = (r << 3) | (r >> 2);
                        gr = (gr << 3) | (gr >> 2);
                        b = (b << 3) | (b >> 2);
                        schritte.Anwenden(r, gr, b);
                        r >>= 3;
                        gr >>= 3;
                        b >>= 3;
                    }
                    // Each component is at most 31 here, so the fields cannot run into each other.
                    const UInt32 neu = (UInt32(r) << 10) | (UInt32(gr) << 5) | UInt32(b);
                    z[0] = UInt8(neu >> 8);
                    z[1] = UInt8(neu);
                }
            }
        },
        [&](SInt32 fertig) {
            if (zeigen) ProzentZahlSetzen(fortschritt, Prozenthi(fertig, p.hoehe));
            return true;
        });
    return noErr;
}

// Works in floating point per entry: contrast and brightness, then saturation, then hue. It
// overwrites Bildpalette, so a second call builds on the result of the first.
OSErr Palettebearbeiten(Bildrec* bild, const Farbregelwerte& w) {
    if (!Gueltigeindextiefe(bild)) return paramErr;
    const SInt32 n = SInt32(1) << bild->Bildtiefe;
    const bool farbton = w.weitere[0] != 0 || w.weitere[1] != 0 || w.weitere[2] != 0;
    const bool gleich = w.weitere[0] == w.weitere[1] && w.weitere[1] == w.weitere[2];
    for (SInt32 i = 0; i < n; ++i) {
        RGBColor& c = bild->Bildpalette[i];
        const double ein[3] = {double(c.red >> 8), double(c.green >> 8), double(c.blue >> 8)};
        double k[3];
        // The result is not clamped yet: 200 at contrast 2 gives 272.5 and enters the luminance
        // and the saturation mix at that value. The 32-bit routine clamps in its table before
        // mixing.
        for (int j = 0; j < 3; ++j) k[j] = (ein[j] - 127.5) * w.kontrast[j] + 127.5 + w.helligkeit[j];
        const double l = 0.3 * k[0] + 0.59 * k[1] + 0.11 * k[2];
        SInt32 v[3];
        for (int j = 0; j < 3; ++j) {
            const double m = l * (1.0 - w.saettigung) + k[j] * w.saettigung;
            // Only here are values brought into 0 to 255; a NaN becomes 0.
            v[j] = !(m > 0) ? 0 : m > 255 ? 255 : SliderAdjustmentRunden(m);
        }
        if (farbton) {
            if (gleich) {
                SInt32 o[3];
                HslDrehen(v[0], v[1], v[2], w.weitere[0], o);
                for (int j = 0; j < 3; ++j) v[j] = o[j];
            } else {
                // As in Farbschritte::Anwenden, each primary is turned alone and the results are
                // summed, here also for a shift of 0.
                SInt32 summe[3] = {0, 0, 0};
                for (int j = 0; j < 3; ++j) {
                    SInt32 rein[3] = {0, 0, 0}, o[3];
                    rein[j] = v[j];
                    HslDrehen(rein[0], rein[1], rein[2], w.weitere[j], o);
                    for (int q = 0; q < 3; ++q) summe[q] += o[q];
                }
                for (int j = 0; j < 3; ++j) v[j] = std::min<SInt32>(255, summe[j]);
            }
        }
        Rgb8bitsetzen(c, UInt8(v[0]), UInt8(v[1]), UInt8(v[2]));
    }
    Indextabelleangleichen(bild);
    return noErr;
}

// Changes the pixel values and leaves the palette alone, so the ramp stays a ramp.
void Gray8palettebearbeiten(Bildrec* bild, GWorldPtr gw, SInt32 helligkeit, double kontrast) {
    if (!bild || !gw || PrvGetPixelDepth(gw) != 8) return;
    // White in entry 0 marks a descending ramp, in which an index is 255 minus its brightness.
    const bool umgekehrt = Rgb8bitvergleich(bild->Bildpalette[0], 255, 255, 255);
    std::array<UInt8, 256> t;
    for (int i = 0; i < 256; ++i) {
        const double v = (i - 127.5) * kontrast + 127.5 + helligkeit;
        t[std::size_t(i)] = !(v > 0) ? 0 : v >= 255 ? 255 : UInt8(SliderAdjustmentRunden(v));
    }
    Gesperrt g(gw);
    const Puffer& p = g.p;
    pv::processing::detail::Zeilenbaender(
        p.hoehe, p.breite,
        [&](SInt32 y0, SInt32 y1) {
            for (SInt32 y = y0; y < y1; ++y) {
                UInt8* z = p.Zeile(y);
                // On a descending ramp the index is turned into a brightness, mapped and turned
                // back. With brightness 20 and contrast 1, index 55 means 200, which becomes 220
                // and is stored as 35.
                for (SInt32 x = 0; x < p.breite; ++x) z[x] = umgekehrt ? UInt8(255 - t[255 - z[x]]) : t[z[x]];
            }
        },
        nullptr);
}

// Builds the table once and leaves the pixel work to Levelszeilenanwenden, which gets the buffer's
// base and finds the band through y0 and y1. The lowest output is passed beside the table because
// both steps need it.
void Truecolorlevelsregeln(GWorldPtr gw, SInt32 schwarz, SInt32 weiss, double gamma, SInt32 ausgabeunten,
                           SInt32 ausgabeoben, bool zeigen, Prozentdialogrec* fortschritt) {
    Uhr uhr(zeigen);
    if (!gw || PrvGetPixelDepth(gw) != 32) return;
    Gesperrt g(gw);
    const Puffer& p = g.p;
    Levelstabelle t;
    Levelstabellebauen(t, schwarz, gamma, weiss, ausgabeunten, ausgabeoben);
    pv::processing::detail::Zeilenbaender(
        p.hoehe, p.breite,
        [&](SInt32 y0, SInt32 y1) { Levelszeilenanwenden(t, p.basis, p.zeilenbytes, 32, false, p.breite, y0, y1, ausgabeunten); },
        [&](SInt32 fertig) {
            if (zeigen) ProzentZahlSetzen(fortschritt, SInt32(SInt64(fertig) * 100 / p.hoehe));
            return true;
        });
}

// 16-bit pixels take the mapping of the 32-bit routine on their components
// widened to 8 bits, so that a setting does the same at every depth.
OSErr Highcolorlevelsregeln(GWorldPtr gw, const Levelwerte& w, bool zeigen, Prozentdialogrec* fortschritt) {
    Uhr uhr(true);
    if (!gw || PrvGetPixelDepth(gw) != 16) return paramErr;
    Gesperrt g(gw);
    const Puffer& p = g.p;
    Levelstabelle t;
    Levelstabellebauen(t, w.schwarz, w.gamma, w.weiss, w.ausgabeunten, w.ausgabeoben);
    pv::processing::detail::Zeilenbaender(
        p.hoehe, p.breite,
        [&](SInt32 y0, SInt32 y1) {
            for (SInt32 y = y0; y < y1; ++y) {
                UInt8* z = p.Zeile(y);
                for (SInt32 x = 0; x < p.breite; ++x, z += 2) {
                    const UInt32 wort = (UInt32(z[0]) << 8) | z[1];
                    SInt32 k[3] = {SInt32((wort >> 10) & 31), SInt32((wort >> 5) & 31), SInt32(wort & 31)};
                    for (SInt32& c : k) c = (c << 3) | (c >> 2);
                    // Ten times the luminance, from 0 to 2550, so the table is read in finer steps
                    // than whole grey levels.
                    const SInt32 idx = (30 * k[0] + 59 * k[1] + 11 * k[2]) / 10;
                    const SInt32 v = t[std::size_t(idx)];
                    const SInt32 ob = std::clamp<SInt32>(w.ausgabeunten, 0, 255);
                    for (SInt32& c : k) {
                        // All three components are scaled by the same ratio v / idx and then
                        // raised by the lowest output. With idx 1650, an entry of 825 and ob 0, a
                        // component of 165 becomes 82. The index is 0 only for black, since the
                        // smallest nonzero widened component is 8 and blue alone then gives 88 /
                        // 10 = 8.
                        const SInt32 n = idx == 0 ? ob + c * v : ob + c * v / idx;
                        c = std::clamp<SInt32>(n, 0, 255) >> 3;
                    }
                    const UInt32 neu = (UInt32(k[0]) << 10) | (UInt32(k[1]) << 5) | UInt32(k[2]);
                    z[0] = UInt8(neu >> 8);
                    z[1] = UInt8(neu);
                }
            }
        },
        [&](SInt32 fertig) {
            if (zeigen) ProzentZahlSetzen(fortschritt, Prozenthi(fertig, p.hoehe));
            return true;
        });
    return noErr;
}

// Like Palettebearbeiten, this updates palette and colour table only; the buffers' tables follow
// with Farbpalettesetzen.
OSErr Palettelevelbearbeiten(Bildrec* bild, const Levelwerte& w) {
    if (!Gueltigeindextiefe(bild)) return paramErr;
    LevelsApplyToColorTable(bild->Bildpalette, SInt32(1) << bild->Bildtiefe, w.schwarz, w.gamma, w.weiss,
                            w.ausgabeunten, w.ausgabeoben);
    Indextabelleangleichen(bild);
    return noErr;
}

void Gray8palettelevelbearbeiten(GWorldPtr gw, const Levelwerte& w, const RGBColor* palette) {
    if (!gw || PrvGetPixelDepth(gw) != 8) return;
    Gesperrt g(gw);
    const Puffer& p = g.p;
    Levelstabelle t;
    Levelstabellebauen(t, w.schwarz, w.gamma, w.weiss, w.ausgabeunten, w.ausgabeoben);
    // Any red in entry 0 counts as a descending ramp; a null palette counts as ascending.
    const bool umgekehrt = palette && palette[0].red != 0;
    pv::processing::detail::Zeilenbaender(
        p.hoehe, p.breite,
        [&](SInt32 y0, SInt32 y1) {
            Levelszeilenanwenden(t, p.basis, p.zeilenbytes, 8, umgekehrt, p.breite, y0, y1, w.ausgabeunten);
        },
        nullptr);
}

// Direct-colour images return noErr at once, so callers need not test the depth. Only a null image
// is an error.
OSErr Farbpalettesetzen(Bildrec* bild) {
    if (!bild) return paramErr;
    if (bild->Bildtiefe > 8 || bild->Bildtiefe < 1) return noErr;
    const SInt32 n = SInt32(1) << bild->Bildtiefe;
    Indextabelleangleichen(bild);
    // Indextabelleangleichen does not announce its edit, so it is done here, after the entries are
    // written.
    if (bild->Bildfarbtabelle && *bild->Bildfarbtabelle) CTabChanged(bild->Bildfarbtabelle);
    Puffertabelleangleichen(bild->Bildgworld, bild->Bildpalette, n);
    Puffertabelleangleichen(bild->Markierungsgworld, bild->Bildpalette, n);
    // An index outside 0 to 255 leaves the stored colour as it is and keeps the palette access
    // within 256 entries.
    if (bild->Vordergrundindex >= 0 && bild->Vordergrundindex < 256)
        bild->Vordergrundfarbe = bild->Bildpalette[bild->Vordergrundindex];
    if (bild->Hintergrundindex >= 0 && bild->Hintergrundindex < 256)
        bild->Hintergrundfarbe = bild->Bildpalette[bild->Hintergrundindex];
    return noErr;
}

// Drops the error code, so a null image passes unnoticed.
void Updatefenstercontenttable(Bildrec* bild) { Farbpalettesetzen(bild); }

// Nothing needs preparing, because the lookup tables are built anew in each call.
void Regler_init() {}
