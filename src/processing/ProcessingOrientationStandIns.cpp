/*
 * Turns and mirrors an image's pixel buffer and its alpha buffer in memory. The three entry points
 * first log the call, then give up on a null image, a missing buffer or an image that Zuverwickelt
 * rejects, and finish through Abschliessen. The turn builds new buffers because width and height
 * change places, while the mirrors swap within the existing ones. Pixels move as raw values
 * through PixelLesen and PixelSchreiben, except in the row swap, which moves whole bytes.
 */
#include "processing/ProcessingOrientationStandIns.h"

#include <utility>

#include "bridges/PrvGWorld.h"
#include "foundation/DialogLifecycle.h"
#include "windows/Bildrec.h"
#include "windows/WindowStandIns.h"

namespace {

constexpr OSType kKeinFilm = 0x20202020;  // four blanks: no animation

void Record(const char* routine, Bildrec* bild, SInt32 number) {
    pv::standins::RecordCall(pv::standins::Call{routine, bild ? bild->Bildfenster : nullptr, bild, number, {}, false});
}

// What the stand-ins cannot carry along: layers, frames and a selection.
bool Zuverwickelt(const Bildrec* bild) {
    // A Filmtyp of 0 passes like four blanks, and so does a single frame. The image is
    // dereferenced at once, so callers test it for null first.
    return bild->Layeranzahl > 0 || (bild->Filmtyp != kKeinFilm && bild->Filmtyp != 0) || bild->Filmframeanzahl > 1 ||
           bild->Markierungsregion || bild->Markierungsgworld;
}

// Multi-byte pixels are read high byte first whatever the processor's byte order; PixelSchreiben
// must use the same layout.
UInt32 PixelLesen(const UInt8* row, SInt32 x, int depth) {
    switch (depth) {
        case 32: {
            const UInt8* p = row + 4 * std::size_t(x);
            return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3];
        }
        case 16: return UInt32(row[2 * std::size_t(x)]) << 8 | row[2 * std::size_t(x) + 1];
        case 8: return row[x];
        default: {
            const SInt32 bit = x * depth;
            // The leftmost pixel sits in the highest bits. At depth 2, x = 5 gives bit 10, so byte
            // 1 and shift 8 - 2 - 2 = 4.
            const int shift = 8 - depth - int(bit & 7);
            return (row[bit >> 3] >> shift) & ((1u << depth) - 1);
        }
    }
}

void PixelSchreiben(UInt8* row, SInt32 x, int depth, UInt32 v) {
    switch (depth) {
        case 32: {
            UInt8* p = row + 4 * std::size_t(x);
            p[0] = UInt8(v >> 24);
            p[1] = UInt8(v >> 16);
            p[2] = UInt8(v >> 8);
            p[3] = UInt8(v);
            return;
        }
        case 16:
            row[2 * std::size_t(x)] = UInt8(v >> 8);
            row[2 * std::size_t(x) + 1] = UInt8(v);
            return;
        case 8: row[x] = UInt8(v); return;
        default: {
            const SInt32 bit = x * depth;
            const int shift = 8 - depth - int(bit & 7);
            // The mask keeps the neighbouring pixels in the byte: 0x30 for depth 2 and x = 5.
            const UInt8 mask = UInt8(((1u << depth) - 1) << shift);
            row[bit >> 3] = UInt8((row[bit >> 3] & ~mask) | ((v << shift) & mask));
        }
    }
}

// Keeps other depths from the packed branch of the pixel helpers, where 24 would give a negative
// shift.
bool Tiefegueltig(int d) { return d == 1 || d == 2 || d == 4 || d == 8 || d == 16 || d == 32; }

using Sperre = pv::bridges::GWorldLock;

// A new buffer holding `src` turned counter-clockwise; nil when it cannot be made.
GWorldPtr Gedreht(GWorldPtr src) {
    const int depth = PrvGetPixelDepth(src);
    if (!Tiefegueltig(depth)) return nullptr;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(src, &w, &h);
    PixMapHandle pm = GetGWorldPixMap(src);
    GWorldPtr neu = nullptr;
    // Height is passed as the width and width as the height; the source's colour table goes along
    // so that indexed values keep their colours.
    if (PrvNewGWorld(&neu, h, w, SInt16(depth), (*pm)->pmTable) != noErr) return nullptr;
    Sperre a(src), b(neu);
    const UInt8* sbase = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(src));
    UInt8* dbase = reinterpret_cast<UInt8*>(PrvGetBaseAddr(neu));
    const std::size_t srb = std::size_t(PrvGetRowBytes(src)), drb = std::size_t(PrvGetRowBytes(neu));
    for (SInt32 y = 0; y < h; ++y) {
        const UInt8* srow = sbase + srb * std::size_t(y);
        // Source row y becomes column y, and the last source column becomes the top row. With w =
        // 3 and h = 2, pixel (2, 0) lands at (0, 0) and (0, 1) at (1, 2).
        for (SInt32 x = 0; x < w; ++x) PixelSchreiben(dbase + drb * std::size_t(w - 1 - x), y, depth, PixelLesen(srow, x, depth));
    }
    return neu;
}

void Zeilentauschen(GWorldPtr gw) {
    if (!gw) return;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(gw, &w, &h);
    Sperre s(gw);
    UInt8* base = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
    const std::size_t rb = std::size_t(PrvGetRowBytes(gw));
    // Whole rows are swapped, so the depth does not matter. With h = 5, rows 0 and 4 and rows 1
    // and 3 change places and row 2 stays.
    for (SInt32 y = 0; y < h / 2; ++y) {
        UInt8* a = base + rb * std::size_t(y);
        UInt8* b = base + rb * std::size_t(h - 1 - y);
        for (std::size_t i = 0; i < rb; ++i) std::swap(a[i], b[i]);
    }
}

void Spaltentauschen(GWorldPtr gw) {
    if (!gw) return;
    const int depth = PrvGetPixelDepth(gw);
    if (!Tiefegueltig(depth)) return;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(gw, &w, &h);
    Sperre s(gw);
    UInt8* base = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
    const std::size_t rb = std::size_t(PrvGetRowBytes(gw));
    for (SInt32 y = 0; y < h; ++y) {
        UInt8* row = base + rb * std::size_t(y);
        for (SInt32 x = 0; x < w / 2; ++x) {
            // Both values are read before either is written. At packed depths the two pixels can
            // share a byte, which works because PixelSchreiben reads the byte afresh for each
            // write.
            const UInt32 l = PixelLesen(row, x, depth);
            const UInt32 r = PixelLesen(row, w - 1 - x, depth);
            PixelSchreiben(row, x, depth, r);
            PixelSchreiben(row, w - 1 - x, depth, l);
        }
    }
}

void Abschliessen(Bildrec* bild, bool geaendertmarkieren, bool neuzeichnen) {
    if (geaendertmarkieren) bild->Bildveraendert = true;
    if (neuzeichnen) Invalfenster(bild->Bildfenster);
}

}  // namespace

bool Drehenum90grad(Bildrec* bild, bool, bool geaendertmarkieren, SInt32 stapelmodus, bool fensteranpassen) {
    Record("Drehenum90grad", bild, stapelmodus);
    if (!bild || !bild->Bildgworld || Zuverwickelt(bild)) return false;
    GWorldPtr bildneu = Gedreht(bild->Bildgworld);
    if (!bildneu) return false;
    GWorldPtr alphaneu = nullptr;
    if (bild->Alphagworld) {
        alphaneu = Gedreht(bild->Alphagworld);
        // Both new buffers must exist before an old one is released, so a failure here drops the
        // turned pixels and leaves the image unchanged.
        if (!alphaneu) {
            PrvDisposeGWorld(&bildneu);
            return false;
        }
    }
    PrvDisposeGWorld(&bild->Bildgworld);
    bild->Bildgworld = bildneu;
    if (alphaneu) {
        PrvDisposeGWorld(&bild->Alphagworld);
        bild->Alphagworld = alphaneu;
    }
    std::swap(bild->Bildbreite, bild->Bildhoehe);
    // The resolution follows the axes: 300 by 72 becomes 72 by 300.
    std::swap(bild->Aufloesungx, bild->Aufloesungy);
    bild->Srcoffsetx = 0;
    bild->Srcoffsety = 0;
    Abschliessen(bild, geaendertmarkieren, fensteranpassen);
    return true;
}

void Spiegelnanderxachse(Bildrec* bild, bool geaendertmarkieren, SInt32 alertkontext, bool neuzeichnen) {
    Record("Spiegelnanderxachse", bild, alertkontext);
    if (!bild || !bild->Bildgworld || Zuverwickelt(bild)) return;
    Zeilentauschen(bild->Bildgworld);
    // The alpha buffer may be nil; the helper then returns at once.
    Zeilentauschen(bild->Alphagworld);
    Abschliessen(bild, geaendertmarkieren, neuzeichnen);
}

void Spiegelnanderyachse(Bildrec* bild, bool geaendertmarkieren, SInt32 alertkontext, bool neuzeichnen) {
    Record("Spiegelnanderyachse", bild, alertkontext);
    if (!bild || !bild->Bildgworld || Zuverwickelt(bild)) return;
    Spaltentauschen(bild->Bildgworld);
    Spaltentauschen(bild->Alphagworld);
    Abschliessen(bild, geaendertmarkieren, neuzeichnen);
}
