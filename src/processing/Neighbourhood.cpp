/*
 * Works through the image in steps of whole rows, filling a padded copy of the rows a step needs
 * before the callback writes into the image itself. Two buffers of equal size alternate: one holds
 * the current step's rows, the other those of the step before, which supplies the rows that the
 * image no longer has unchanged.
 */
#include "processing/Neighbourhood.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "processing/PixelBands.h"

namespace pv::processing::detail {

namespace {

constexpr SInt64 kNeighbourhoodSchrittpixel = SInt64(1) << 21;

// Copies row `quelle` into a padded row of the step buffer.
void NeighbourhoodAuffuellen(UInt8* ziel, const UInt8* quelle, SInt32 breite, int bpp, int r) {
    std::memcpy(ziel + std::size_t(r) * bpp, quelle, std::size_t(breite) * bpp);
    for (int i = 0; i < r; ++i) {
        std::memcpy(ziel + std::size_t(i) * bpp, quelle, bpp);
        std::memcpy(ziel + (std::size_t(r) + breite + i) * bpp, quelle + std::size_t(breite - 1) * bpp, bpp);
    }
}

}  // namespace

Nachbarergebnis Nachbarschaftslauf(UInt8* basis, std::size_t zeilenbytes, SInt32 breite, SInt32 hoehe,
                                   int bpp, int r, const Nachbarzeile& zeile,
                                   const std::function<bool(SInt32)>& nachschritt) {
    if (!basis || breite <= 0 || hoehe <= 0 || r < 0) return Nachbarergebnis::fertig;
    const std::size_t gepolstert = (std::size_t(breite) + 2 * std::size_t(r)) * bpp;
    // A width of 4000 gives 2097152 / 4000 = 524 rows a step; the clamp keeps at least one row for
    // very wide images.
    const SInt32 schritt = SInt32(std::clamp<SInt64>(kNeighbourhoodSchrittpixel / breite, 1, hoehe));
    std::vector<UInt8> jetzt, vorher;
    try {
        // Both buffers are allocated ahead of the first write, so keinspeicher means the image is
        // unchanged.
        jetzt.resize((std::size_t(schritt) + 2 * r) * gepolstert);
        vorher.resize(jetzt.size());
    } catch (const std::bad_alloc&) {
        return Nachbarergebnis::keinspeicher;
    }
    auto klemmen = [&](SInt64 y) { return SInt32(std::clamp<SInt64>(y, 0, hoehe - 1)); };
    SInt32 s0vorher = 0;
    for (SInt32 s0 = 0; s0 < hoehe; s0 += schritt) {
        const SInt32 s1 = std::min(hoehe, s0 + schritt);
        const SInt32 zeilen = s1 - s0 + 2 * r;
        for (SInt32 k = 0; k < zeilen; ++k) {
            const SInt64 j = SInt64(s0) - r + k;
            UInt8* z = jetzt.data() + std::size_t(k) * gepolstert;
            // With s0 = 524 and r = 2, rows 522 and 523 are already overwritten; the old copy
            // starts at row -2, so they sit at its positions 524 and 525.
            if (j < s0 && s0 > 0) {
                // Already written by the step before: its copy holds the row.
                std::memcpy(z, vorher.data() + std::size_t(j - (SInt64(s0vorher) - r)) * gepolstert, gepolstert);
            } else {
                NeighbourhoodAuffuellen(z, basis + zeilenbytes * std::size_t(klemmen(j)), breite, bpp, r);
            }
        }
        const UInt8* puffer = jetzt.data();
        Zeilenbaender(
            s1 - s0, breite,
            [&](SInt32 y0, SInt32 y1) {
                // Bands run at the same time, so each has its own pointer list.
                std::vector<const UInt8*> quellen(std::size_t(2 * r + 1));
                for (SInt32 y = y0; y < y1; ++y) {
                    for (int k = 0; k <= 2 * r; ++k)
                        quellen[std::size_t(k)] = puffer + std::size_t(y + k) * gepolstert + std::size_t(r) * bpp;
                    zeile(s0 + y, quellen.data(), basis + zeilenbytes * std::size_t(s0 + y));
                }
            },
            nullptr);
        std::swap(jetzt, vorher);
        s0vorher = s0;
        // A false answer after the last step still gives fertig, since no rows are left.
        if (nachschritt && !nachschritt(s1) && s1 < hoehe) return Nachbarergebnis::gestoppt;
    }
    return Nachbarergebnis::fertig;
}

}  // namespace pv::processing::detail
