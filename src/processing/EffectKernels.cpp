/*
 * Runs the pixel loops of the small effects. A routine that takes a buffer opens a Pixel on it and
 * does nothing unless it is 32 bits deep and has a base address. Recolouring changes bytes 1 to 3
 * in place and leaves byte 0 alone, while the drop shadow goes into a new buffer. Bad pixels
 * travel as a list of runs: learning fills it, two routines carry it to and from table bytes, and
 * the repair reads it. The centre filter and the shadow get each pixel's strength from a function
 * of its position.
 */
#include "processing/EffectKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "bridges/PrvGWorld.h"
#include "platform/bytes/ByteReader.h"
#include "processing/PixelAccess.h"
#include "processing/PixelBands.h"

namespace pv::processing {

namespace {

using detail::Pixel;

bool EffectKernelsHell(const UInt8* p) { return p[1] > 10 || p[2] > 10 || p[3] > 10; }

}  // namespace

// Needs two passes, because the repainting factor depends on the mean brightness of all red
// pixels. The second pass tests each pixel before changing it and so finds the same set, as long
// as drinnen answers alike both times.
SInt32 Roteaugenentfernen(GWorldPtr gw, SInt32 erkennung, SInt32 abdunkeln, RGBColor ersatz,
                          const std::function<bool(SInt32, SInt32)>& drinnen, Rect& bereich) {
    Pixel px(gw);
    if (px.tiefe != 32 || !px.basis) return 0;
    // Keeps the divisor 100 - erkennung in Roteaugenpixelrot between 10 and 99.
    erkennung = std::clamp<SInt32>(erkennung, 1, 90);
    SInt64 n = 0, s = 0, summey = 0;
    for (SInt32 y = 0; y < px.hoehe; ++y) {
        const UInt8* p = px.Zeile(y);
        for (SInt32 x = 0; x < px.breite; ++x, p += 4) {
            if (!Roteaugenpixelrot(p[1], p[2], p[3], erkennung) || !drinnen(x, y)) continue;
            const SInt32 wert = 30 * p[1] + 59 * p[2] + 11 * p[3];
            ++n;
            s += wert / 100;
            summey += wert;
            const Rect eins{SInt16(y), SInt16(x), SInt16(y + 1), SInt16(x + 1)};
            // An empty rectangle is replaced by the first pixel; widening it would pull its old
            // corner, such as (0, 0), into the result.
            if (bereich.right <= bereich.left || bereich.bottom <= bereich.top) {
                bereich = eins;
            } else {
                bereich.left = std::min(bereich.left, eins.left);
                bereich.top = std::min(bereich.top, eins.top);
                bereich.right = std::max(bereich.right, eins.right);
                bereich.bottom = std::max(bereich.bottom, eins.bottom);
            }
        }
    }
    if (n == 0) return 0;
    // A red pixel has r >= 1 and so Y >= 30: the mean of Y / 100 is never 0.
    const double mittel = s > 0 ? double(s) / double(n) : double(summey) / (100.0 * double(n));
    // With abdunkeln 50 and a mean of 100, k is 0.7, so under a white ersatz a pixel with Y =
    // 10000 becomes 255 x 10000 x 0.7 / 25500 = 70. At abdunkeln 100 the pixels turn black.
    const double k = 1.4 * (100 - std::clamp<SInt32>(abdunkeln, 0, 100)) / mittel;
    const SInt32 c[3] = {ersatz.red >> 8, ersatz.green >> 8, ersatz.blue >> 8};
    SInt32 geaendert = 0;
    for (SInt32 y = 0; y < px.hoehe; ++y) {
        UInt8* p = px.Zeile(y);
        for (SInt32 x = 0; x < px.breite; ++x, p += 4) {
            if (!Roteaugenpixelrot(p[1], p[2], p[3], erkennung) || !drinnen(x, y)) continue;
            const double wert = 30.0 * p[1] + 59.0 * p[2] + 11.0 * p[3];
            for (int i = 0; i < 3; ++i) {
                const double v = std::round(c[i] * wert * k);
                const double q = std::trunc(std::min(v, 1e15) / 25500.0);
                p[1 + i] = UInt8(std::clamp(q, 0.0, 255.0));
            }
            ++geaendert;
        }
    }
    return geaendert;
}

// Swaps from both ends of a strip towards its middle: at w = 5, columns 0 and 4 and then 1 and 3
// change places, and 2 stays. Byte 0 moves with its pixel.
void Glasbloecke(GWorldPtr gw, SInt32 w, SInt32 art) {
    Pixel px(gw);
    if (px.tiefe != 32 || !px.basis || w < 2) return;
    if (art == 1) {
        const SInt32 streifen = px.breite / w;
        for (SInt32 y = 0; y < px.hoehe; ++y) {
            auto* p = reinterpret_cast<UInt32*>(px.Zeile(y));
            for (SInt32 s = 0; s < streifen; ++s)
                for (SInt32 j = 0; j < w / 2; ++j) std::swap(p[s * w + j], p[s * w + w - 1 - j]);
        }
        return;
    }
    const SInt32 streifen = px.hoehe / w;
    const std::size_t bytes = std::size_t(px.breite) * 4;
    std::vector<UInt8> zwischen(bytes);
    for (SInt32 s = 0; s < streifen; ++s)
        for (SInt32 j = 0; j < w / 2; ++j) {
            UInt8* a = px.Zeile(s * w + j);
            UInt8* b = px.Zeile(s * w + w - 1 - j);
            std::memcpy(zwischen.data(), a, bytes);
            std::memcpy(a, b, bytes);
            std::memcpy(b, zwischen.data(), bytes);
        }
}

// A run starts one dark pixel before the bright one, and right is exclusive: with only column 5
// bright, b stops at 4 and i runs on to 6, giving left 4 and right 6.
void Badpixellernen(GWorldPtr gw, std::vector<Badpixelstrecke>& strecken) {
    Pixel px(gw);
    if (px.tiefe != 32 || !px.basis) return;
    // Keeps columns, rows and y + 1 within SInt16.
    const SInt32 w = std::min<SInt32>(px.breite, 32767), h = std::min<SInt32>(px.hoehe, 32766);
    for (SInt32 y = 0; y < h; ++y) {
        const UInt8* z = px.Zeile(y);
        auto hell = [&](SInt32 x) { return EffectKernelsHell(z + 4 * std::size_t(x)); };
        SInt32 b = 0;
        while (b < w) {
            SInt32 i = b;
            while (i < w - 1 && (hell(i) || hell(i + 1))) ++i;
            if (i == b) {
                ++b;
                continue;
            }
            // Runs one column apart are joined: with 5 and 8 bright, the run 4..6 is followed by b
            // = 7 and grows to 4..9. When the list is full new runs are dropped, but the last can
            // still grow.
            if (!strecken.empty() && strecken.back().top == y && strecken.back().right + 1 == b) {
                strecken.back().right = SInt16(i);
            } else if (SInt32(strecken.size()) < kBadpixelmaximum) {
                strecken.push_back({SInt16(y), SInt16(b), SInt16(y + 1), SInt16(i)});
            }
            b = i;
        }
    }
}

// Blends in a straight line from column l - 2 towards r + 1. For the run 4..6 these are columns 2
// and 7; values of 100 and 200 there give 100 in column 4 and 150 in column 5.
void Badpixelentfernen(GWorldPtr gw, std::span<const Badpixelstrecke> strecken) {
    Pixel px(gw);
    if (px.tiefe != 32 || !px.basis) return;
    for (const Badpixelstrecke& s : strecken) {
        const SInt32 y = s.top, l = s.left, r = s.right;
        if (y < 0 || y >= px.hoehe || l < 0 || r > px.breite || r <= l) continue;
        UInt8* z = px.Zeile(y);
        const UInt8 schwarz[4] = {0, 0, 0, 0};
        // Where the column to blend with is outside the buffer, black takes its place.
        const UInt8* L = l >= 2 ? z + 4 * std::size_t(l - 2) : schwarz;
        const UInt8* R = r + 1 < px.breite ? z + 4 * std::size_t(r + 1) : schwarz;
        UInt8 links[4], rechts[4];
        std::memcpy(links, L, 4);
        std::memcpy(rechts, R, 4);
        for (SInt32 x = l; x < r; ++x)
            for (int c = 1; c < 4; ++c)
                z[4 * std::size_t(x) + c] = UInt8(links[c] + (SInt32(rechts[c]) - links[c]) * (x - l) / (r - l));
    }
}

// The result has its full size for any number of runs, with unused entries 0. anzahl is written as
// given, not taken from strecken.
std::vector<UInt8> Badpixeldatei(std::span<const Badpixelstrecke> strecken, SInt32 anzahl) {
    std::vector<UInt8> v(kBadpixeltabellenbytes, 0);
    auto schreiben = [&](std::size_t o, UInt32 x, int n) {
        // Shifting puts the low byte first on any host: 300 becomes 44, 1.
        for (int i = 0; i < n; ++i) v[o + i] = UInt8(x >> (8 * i));
    };
    schreiben(0, UInt32(anzahl), 4);
    for (std::size_t i = 0; i < strecken.size() && i < std::size_t(kBadpixelmaximum); ++i) {
        const Badpixelstrecke& s = strecken[i];
        schreiben(4 + 8 * i, UInt16(s.top), 2);
        schreiben(6 + 8 * i, UInt16(s.left), 2);
        schreiben(8 + 8 * i, UInt16(s.bottom), 2);
        schreiben(10 + 8 * i, UInt16(s.right), 2);
    }
    return v;
}

// With fewer than four bytes strecken stays untouched. Otherwise it is replaced, even if the
// result is false because the data is shorter than the count and all 200000 runs. anzahl keeps the
// stored number, which may exceed the runs read.
bool Badpixeldateilesen(std::span<const UInt8> daten, SInt32& anzahl, std::vector<Badpixelstrecke>& strecken) {
    pv::bytes::ByteReader r(daten.data(), daten.size(), true);
    anzahl = r.s32();
    if (!r.ok()) {
        anzahl = 0;
        return false;
    }
    strecken.clear();
    const std::size_t vorhanden = std::min<std::size_t>(r.remaining() / 8, std::size_t(kBadpixelmaximum));
    const std::size_t n = std::min<std::size_t>(vorhanden, std::size_t(std::max<SInt32>(anzahl, 0)));
    strecken.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        Badpixelstrecke s{};
        s.top = r.s16();
        s.left = r.s16();
        s.bottom = r.s16();
        s.right = r.s16();
        strecken.push_back(s);
    }
    return r.ok() && daten.size() >= 4 + 8 * std::size_t(kBadpixelmaximum);
}

// For 400 x 300 r is 250. Pixel (0, 0) lies 249.3 from the centre; step 254 has radius 249 and
// step 255 has 250, so it gets 255. Pixel (200, 150) gets 2, as steps 0 and 1 both have radius 0.
SInt32 Mittenabstandsstufe(SInt32 x, SInt32 y, SInt32 breite, SInt32 hoehe) {
    const double radius = std::round(std::sqrt(0.25 * double(breite) * breite + 0.25 * double(hoehe) * hoehe));
    const SInt64 r = SInt64(radius);
    const double dx = x + 0.5 - breite / 2, dy = y + 0.5 - hoehe / 2;
    const double d2 = dx * dx + dy * dy;
    // The smallest step whose circle (radius r * d div 255) holds the
    // pixel's centre; pixels outside the largest circle take the last step.
    SInt32 lo = 0, hi = 255;
    // Halving works because the radius never shrinks as the step grows.
    while (lo < hi) {
        const SInt32 m = (lo + hi) / 2;
        const double rm = double(r * m / 255);
        if (rm * rm >= d2) hi = m;
        else lo = m + 1;
    }
    return lo;
}

void Mittenfilter(GWorldPtr gw, const std::array<UInt8, 256>& tabelle) {
    Pixel px(gw);
    if (px.tiefe != 32 || !px.basis) return;
    // A band writes only its own rows and no result depends on another pixel, so the bands need no
    // order.
    detail::Zeilenbaender(
        px.hoehe, px.breite,
        [&](SInt32 y0, SInt32 y1) {
            for (SInt32 y = y0; y < y1; ++y) {
                UInt8* p = px.Zeile(y);
                for (SInt32 x = 0; x < px.breite; ++x, p += 4) {
                    const UInt8 m = tabelle[std::size_t(Mittenabstandsstufe(x, y, px.breite, px.hoehe))];
                    if (m == 0) continue;
                    for (int c = 1; c < 4; ++c) p[c] = UInt8(std::min(255, p[c] + m));
                }
            }
        },
        nullptr);
}

void Sepiaanwenden(GWorldPtr gw, const UInt8 tabelle[768]) {
    Pixel px(gw);
    if (px.tiefe != 32 || !px.basis) return;
    for (SInt32 y = 0; y < px.hoehe; ++y) {
        UInt8* p = px.Zeile(y);
        for (SInt32 x = 0; x < px.breite; ++x, p += 4) {
            // The weights sum to 100, so l is at most 255 and the last index read is 3 x 255 + 2 =
            // 767.
            const std::size_t l = std::size_t((30 * p[1] + 59 * p[2] + 11 * p[3]) / 100);
            p[1] = tabelle[3 * l];
            p[2] = tabelle[3 * l + 1];
            p[3] = tabelle[3 * l + 2];
        }
    }
}

void Einfaerben(GWorldPtr gw, UInt8 r, UInt8 g, UInt8 b) {
    Pixel px(gw);
    if (px.tiefe != 32 || !px.basis) return;
    // The 1 avoids dividing by zero for black. The strongest component carries the full grey:
    // (200, 100, 50) on grey 128 gives (128, 64, 32).
    const SInt32 m = std::max<SInt32>({r, g, b, 1});
    for (SInt32 y = 0; y < px.hoehe; ++y) {
        UInt8* p = px.Zeile(y);
        for (SInt32 x = 0; x < px.breite; ++x, p += 4) {
            const SInt32 l = (30 * p[1] + 59 * p[2] + 11 * p[3]) / 100;
            p[1] = UInt8(r * l / m);
            p[2] = UInt8(g * l / m);
            p[3] = UInt8(b * l / m);
        }
    }
}

// Both comparisons are strict: (60, 70, 81) turns white, while (71, 70, 81) stays because 71 is
// not above 71.
void Blauentfernen(GWorldPtr gw) {
    Pixel px(gw);
    if (px.tiefe != 32 || !px.basis) return;
    for (SInt32 y = 0; y < px.hoehe; ++y) {
        UInt8* p = px.Zeile(y);
        for (SInt32 x = 0; x < px.breite; ++x, p += 4)
            if (p[3] > 80 && p[3] - 10 > p[1] && p[3] - 10 > p[2]) p[1] = p[2] = p[3] = 255;
    }
}

UInt8 Schattenmaske(SInt32 x, SInt32 y, SInt32 w, SInt32 h, SInt32 d) {
    // Spreads 80..240 over d steps: d = 5 gives 80, 120, 160, 200, 240. For d = 1 the division by
    // d - 1 must be avoided.
    auto grau = [&](SInt32 i) { return UInt8(d > 1 ? 80 + i * 160 / (d - 1) : 80); };
    if (x < w && y < h) return 0;
    // The straight parts start d in from the left or top, which sets the shadow off to the lower
    // right.
    if (y >= h && x >= d && x <= w - 1) return grau(y - h);
    if (x >= w && y >= d && y <= h - 1) return grau(x - w);
    // The quarter circles around (w, h), (w, d) and (d, h): the smallest
    // radius i + 1 that holds the pixel's centre.
    SInt32 cx = 0, cy = 0;
    if (x >= w && y >= h) cx = w, cy = h;
    else if (x >= w && y < d) cx = w, cy = d;
    else if (x < d && y >= h) cx = d, cy = h;
    else return 255;
    const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
    const double rho = std::sqrt(dx * dx + dy * dy);
    // Pixel (w, h) is 0.71 from its centre, so i = 0. Pixel (w, h + 2) is 2.55 away and gets i =
    // 2, matching y - h on the straight part, so the two join without a step.
    const SInt32 i = std::max<SInt32>(0, SInt32(std::ceil(rho)) - 1);
    return i < d ? grau(i) : 255;
}

// The caller owns the new buffer; gw is only read.
GWorldPtr Schattenbauen(GWorldPtr gw, SInt32 d, RGBColor hintergrund) {
    Pixel q(gw);
    if (q.tiefe != 32 || !q.basis || d < 1) return nullptr;
    GWorldPtr neu = nullptr;
    if (PrvNewGWorld(&neu, q.breite + d, q.hoehe + d, 32, nullptr) != 0 || !neu) return nullptr;
    pv::bridges::GWorldLock sperre(neu);
    Pixel z(neu);
    const UInt8 f[3] = {UInt8(hintergrund.red >> 8), UInt8(hintergrund.green >> 8), UInt8(hintergrund.blue >> 8)};
    for (SInt32 y = 0; y < z.hoehe; ++y) {
        UInt8* p = z.Zeile(y);
        for (SInt32 x = 0; x < z.breite; ++x, p += 4) {
            if (x < q.breite && y < q.hoehe) {
                std::memcpy(p, q.Zeile(y) + 4 * std::size_t(x), 4);
                continue;
            }
            const SInt32 m = Schattenmaske(x, y, q.breite, q.hoehe, d);
            p[0] = 0;
            // Adding 127 rounds to the nearest: 200 at mask 80 is 62.7 and gives 63. Mask 255
            // returns the background unchanged.
            for (int c = 0; c < 3; ++c) p[1 + c] = UInt8((f[c] * m + 127) / 255);
        }
    }
    return neu;
}

}  // namespace pv::processing
