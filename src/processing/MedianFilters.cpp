/*
 * Replaces each pixel of a 32-bit buffer by the pixel of its window whose luminance is closest to
 * the window's mean. Truecolormedianregeln lets Nachbarschaftslauf walk the rows and supplies two
 * callbacks: one builds an output row from the 2r + 1 rows around it, the other reports progress.
 * Since an existing pixel is picked and nothing is blended, no new colours arise.
 */
#include "processing/MedianFilters.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "foundation/MemoryBlocks.h"
#include "foundation/ProgressDialog.h"
#include "foundation/Utilities.h"
#include "processing/Neighbourhood.h"
#include "processing/PixelAccess.h"

namespace {

constexpr SInt32 kMedianhoechstradius = 22;  // 2048 window entries at most

inline SInt32 MedianLuminanz(const UInt8* p) { return (30 * p[1] + 59 * p[2] + 11 * p[3]) / 100; }

}  // namespace

OSErr Truecolormedianregeln(GWorldPtr gw, SInt32 radius, bool zeigen, SInt32 meldeart, Prozentdialogrec* prozent) {
    if (!gw || PrvGetPixelDepth(gw) != 32) return noErr;
    // An out-of-range radius is adjusted, not refused: 0 works as 1, 30 as 22.
    const int r = int(std::clamp<SInt32>(radius, 1, kMedianhoechstradius));
    if (zeigen) Mausformsetzen(kMausformUhr);
    pv::bridges::GWorldLock sperre(gw);
    pv::processing::detail::Pixel px(gw);
    const SInt32 breite = px.breite, hoehe = px.hoehe;
    const int n = 2 * r + 1;
    const SInt32 anzahl = n * n;
    const auto e = pv::processing::detail::Nachbarschaftslauf(
        px.basis, px.zeilenbytes, breite, hoehe, 4, r,
        [&](SInt32, const UInt8* const* q, UInt8* ziel) {
            // The luminance of every padded pixel of the window's rows.
            thread_local std::vector<SInt32> lum;
            // Luminances are computed once per output row, not again for every window that covers
            // a pixel. Column c stands for pixel c - r, so the window of x begins at column x.
            const std::size_t spalten = std::size_t(breite) + 2 * r;
            lum.resize(spalten * n);
            for (int k = 0; k < n; ++k) {
                const UInt8* zeile = q[k] - std::size_t(r) * 4;
                SInt32* l = lum.data() + spalten * k;
                for (std::size_t x = 0; x < spalten; ++x) l[x] = MedianLuminanz(zeile + 4 * x);
            }
            for (SInt32 x = 0; x < breite; ++x) {
                SInt32 summe = 0;
                for (int k = 0; k < n; ++k) {
                    const SInt32* l = lum.data() + spalten * k + x;
                    for (int j = 0; j < n; ++j) summe += l[j];
                }
                const SInt32 mittel = summe / anzahl;
                int bestk = 0, bestj = 0;
                // The window's top left pixel is the first candidate, so the search resumes at
                // column 1 of row 0. A distance of 0 cannot be beaten and ends both loops.
                SInt32 bester = std::abs(lum[std::size_t(x)] - mittel);
                for (int k = 0; k < n && bester != 0; ++k) {
                    const SInt32* l = lum.data() + spalten * k + x;
                    for (int j = k == 0 ? 1 : 0; j < n; ++j) {
                        const SInt32 abstand = std::abs(l[j] - mittel);
                        if (abstand < bester) {
                            bester = abstand;
                            bestk = k;
                            bestj = j;
                            if (bester == 0) break;
                        }
                    }
                }
                // bestj counts from the window's left edge: at r = 2, bestj = 2 is column x
                // itself.
                const UInt8* quelle = q[bestk] + std::ptrdiff_t(bestj - r + x) * 4;
                std::copy(quelle, quelle + 4, ziel + std::size_t(x) * 4);
            }
        },
        [&](SInt32 fertig) {
            // The rows done so far; a single row reports nothing.
            if (zeigen && hoehe > 1) ProzentZahlSetzen(prozent, SInt32(SInt64(fertig - 1) * 100 / (hoehe - 1)));
            return true;
        });
    if (zeigen) Mausformsetzen(kMausformPfeil);
    if (e == pv::processing::detail::Nachbarergebnis::keinspeicher) {
        // Computed in 64 bits and capped at the largest 32-bit value before it goes to the alert.
        const SInt64 bytes = SInt64(breite) * 4 * n;
        Keinspeicher(SInt32(std::min<SInt64>(bytes, 0x7FFFFFFF)), breite, hoehe, 32, meldeart);
        return memFullErr;
    }
    return noErr;
}
