/*
 * Draws one 32-bit pixel buffer scaled into another by working on the bytes directly. A context is
 * a small heap object naming its buffer; PrvCGDrawGWorld locks source and destination, has
 * Pixel32holen describe their memory, and then picks a scaling routine. Given a target and the
 * resample flag it first tries the linear-light way into the target, and falls back to the
 * context's buffer if that cannot be done. Rows are handed out in bands through Zeilenparallel.
 */
#include "bridges/CoreGraphicsStandIns.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "bridges/PrvGWorld.h"
#include "platform/memory/MacMemory.h"
#include "processing/Resampling.h"
#include "windows/WindowStandIns.h"

// Holds the buffer's pointer without owning it, so the buffer must outlive any drawing through the
// context.
struct CGContext {
    GWorldPtr gworld = nullptr;
    bool alphaFirst = false;
};

namespace {

using pv::standins::Call;
using pv::standins::RecordCall;

// The pixels of a locked 32-bit buffer.
struct Pixel32 {
    UInt8* basis = nullptr;
    std::size_t rowbytes = 0;
    SInt32 breite = 0;
    SInt32 hoehe = 0;
    Rect bounds{};
};

// Call it with the buffer locked and use the result only while the lock lasts, since basis points
// straight into the pixels. On false, p may be partly filled.
bool Pixel32holen(GWorldPtr gw, Pixel32& p) {
    if (!gw || PrvGetPixelDepth(gw) != 32) return false;
    p.basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
    const SInt32 rb = PrvGetRowBytes(gw);
    PrvGetGWorldSize(gw, &p.breite, &p.hoehe);
    PrvGetGWorldBounds(gw, &p.bounds);
    if (!p.basis || rb <= 0 || p.breite < 1 || p.hoehe < 1) return false;
    p.rowbytes = std::size_t(rb);
    return true;
}

// Exact halving in linear light: every 2 x 2 block of the source becomes one
// target pixel; red, green and blue are averaged as value^2.2 and brought
// back with the power 1/2.2, the fraction dropped.
void Halbieren(const Pixel32& q, const Pixel32& z) {
    double hin[256];
    // The table spares a power per source byte; only the way back is computed for each channel.
    for (int i = 0; i < 256; ++i) hin[i] = std::pow(double(i), 2.2);
    // An odd last column or row of the source is left out: 5 pixels give 2. The target's size
    // limits the loop too, so a smaller target is not overrun.
    const SInt32 breite = std::min(q.breite / 2, z.breite);
    const SInt32 hoehe = std::min(q.hoehe / 2, z.hoehe);
    pv::processing::Zeilenparallel(hoehe, 0, [&](SInt32 y0, SInt32 y1) {
        for (SInt32 y = y0; y < y1; ++y) {
            const UInt8* oben = q.basis + std::size_t(2 * y) * q.rowbytes;
            const UInt8* unten = oben + q.rowbytes;
            UInt8* aus = z.basis + std::size_t(y) * z.rowbytes;
            for (SInt32 x = 0; x < breite; ++x) {
                const std::size_t a = std::size_t(2 * x) * 4;
                // Starts at 1 because byte 0 of a target pixel is left as it was. Averaging two 0s
                // and two 255s gives 186 here, not 127, because the mean is taken in linear light.
                for (int c = 1; c < 4; ++c) {
                    const double mittel =
                        (hin[oben[a + c]] + hin[oben[a + 4 + c]] + hin[unten[a + c]] + hin[unten[a + 4 + c]]) / 4.0;
                    // The small addend keeps a block of one value at that
                    // value despite the rounding of the two powers.
                    const double v = std::pow(mittel, 1.0 / 2.2) + 1e-9;
                    aus[std::size_t(x) * 4 + std::size_t(c)] = v >= 255.0 ? 255 : UInt8(v);
                }
            }
        }
    });
}

// Nearest pixel by pixel centres, red, green and blue only.
void Naechsterpixel(const Pixel32& q, UInt8* ziel, std::size_t zielrb, SInt32 w, SInt32 h) {
    pv::processing::Zeilenparallel(h, 0, [&](SInt32 y0, SInt32 y1) {
        for (SInt32 y = y0; y < y1; ++y) {
            // The centre of target row y, (y + 1/2) * source height / h, in whole numbers: 4 rows
            // drawn into 2 take source rows 1 and 3. The 64-bit type keeps the products from
            // overflowing.
            const SInt64 sy = std::min<SInt64>(q.hoehe - 1, ((2 * SInt64(y) + 1) * q.hoehe) / (2 * SInt64(h)));
            const UInt8* zeile = q.basis + std::size_t(sy) * q.rowbytes;
            UInt8* aus = ziel + std::size_t(y) * zielrb;
            for (SInt32 x = 0; x < w; ++x) {
                const SInt64 sx = std::min<SInt64>(q.breite - 1, ((2 * SInt64(x) + 1) * q.breite) / (2 * SInt64(w)));
                std::memcpy(aus + std::size_t(x) * 4 + 1, zeile + std::size_t(sx) * 4 + 1, 3);
            }
        }
    });
}

// The source scaled to w x h into ziel (red, green and blue) at the quality.
bool Skaliertzeichnen(const Pixel32& q, UInt8* ziel, std::size_t zielrb, SInt32 w, SInt32 h, SInt32 qualitaet,
                      bool linear) {
    // Quality 1 copies pixels unchanged, so the linear flag has no effect on it.
    if (qualitaet == 1) {
        Naechsterpixel(q, ziel, zielrb, w, h);
        return true;
    }
    pv::processing::Resampleauftrag a;
    a.quelle = q.basis;
    a.quellrowbytes = q.rowbytes;
    a.quellbreite = q.breite;
    a.quellhoehe = q.hoehe;
    a.ziel = ziel;
    a.zielrowbytes = zielrb;
    a.zielbreite = w;
    a.zielhoehe = h;
    a.kern = qualitaet == 2 ? kResampleTriangle : kResampleMitchell;
    a.pixelmitten = true;
    a.linear = linear;
    a.byte0behalten = true;
    return pv::processing::Resample(a) == noErr;
}

}  // namespace

CGContextRef PrvCreateGWorldContext(GWorldPtr gw, bool alphaFirst, const FSSpec*, bool) {
    RecordCall(Call{"PrvCreateGWorldContext", nullptr, gw, alphaFirst ? 1 : 0, {}, false});
    if (!gw) return nullptr;
    return new (std::nothrow) CGContext{gw, alphaFirst};
}

void PrvReleaseContext(CGContextRef context) {
    RecordCall(Call{"PrvReleaseContext", nullptr, context, 0, {}, false});
    // Frees only the context, not the buffer; a null context is harmless to delete.
    delete context;
}

void PrvCGDrawGWorld(GWorldPtr source, CGContextRef context, GWorldPtr target, Rect rect, SInt32, bool resample,
                     SInt32 quality, bool) {
    RecordCall(Call{"PrvCGDrawGWorld", nullptr, source, quality, {}, false});
    if (!source) return;
    pv::bridges::GWorldLock sperreq(source);
    Pixel32 q;
    if (!Pixel32holen(source, q)) return;

    // In this branch the rectangle's position is ignored; its size only decides whether to halve.
    if (target && resample) {
        pv::bridges::GWorldLock sperrez(target);
        Pixel32 z;
        if (Pixel32holen(target, z)) {
            // Integer division lets odd sizes match: a 101 x 51 source with a 50 x 25 rectangle is
            // halved, whatever the quality.
            if (q.breite / 2 == SInt32(rect.right) - rect.left && q.hoehe / 2 == SInt32(rect.bottom) - rect.top) {
                Halbieren(q, z);
                return;
            }
            // Fills the whole target, not the rectangle. If the resampler reports failure, control
            // goes on to the drawing into the context below.
            if (Skaliertzeichnen(q, z.basis, z.rowbytes, z.breite, z.hoehe, quality, true)) return;
        }
    }

    if (!context || !context->gworld) return;
    pv::bridges::GWorldLock sperrez(context->gworld);
    Pixel32 z;
    if (!Pixel32holen(context->gworld, z)) return;
    const SInt32 w = SInt32(rect.right) - rect.left;
    const SInt32 h = SInt32(rect.bottom) - rect.top;
    if (w < 1 || h < 1) return;
    // The rectangle in pixel coordinates of the buffer, and the part of it
    // inside the buffer.
    const SInt32 links = SInt32(rect.left) - z.bounds.left;
    const SInt32 oben = SInt32(rect.top) - z.bounds.top;
    const SInt32 l = std::max(links, 0), t = std::max(oben, 0);
    const SInt32 r = std::min(links + w, z.breite), b = std::min(oben + h, z.hoehe);
    if (l >= r || t >= b) return;
    // Scaling writes all w x h pixels without clipping, so it may go straight into the buffer only
    // when clipping removed nothing.
    if (l == links && t == oben && r == links + w && b == oben + h) {
        Skaliertzeichnen(q, z.basis + std::size_t(t) * z.rowbytes + std::size_t(l) * 4, z.rowbytes, w, h, quality,
                         false);
        return;
    }
    // A rectangle reaching outside the buffer is drawn aside and its visible
    // part copied in.
    Ptr zwischen = NewPtr(Size(w) * Size(h) * 4);
    if (!zwischen) return;
    auto* zw = reinterpret_cast<UInt8*>(zwischen);
    if (Skaliertzeichnen(q, zw, std::size_t(w) * 4, w, h, quality, false)) {
        for (SInt32 y = t; y < b; ++y) {
            const UInt8* von = zw + std::size_t(y - oben) * std::size_t(w) * 4;
            UInt8* nach = z.basis + std::size_t(y) * z.rowbytes;
            // Subtracting links finds the matching scaled column: for a rectangle starting at -10,
            // buffer column 0 takes column 10. Byte 0 is skipped because the buffer's own value
            // there must stay.
            for (SInt32 x = l; x < r; ++x)
                std::memcpy(nach + std::size_t(x) * 4 + 1, von + std::size_t(x - links) * 4 + 1, 3);
        }
    }
    DisposePtr(zwischen);
}
