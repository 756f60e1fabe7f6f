/*
 * Converts regions to QuickDraw's flat big-endian form and back. Both directions describe a row by
 * the columns where inside and outside flip, and store only the rows where these columns change.
 * Wechsel computes that change when writing; applied to the previous edges when reading, it
 * restores the row.
 */
#include <algorithm>
#include <map>

#include "platform/bytes/ByteReader.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/quickdraw/detail/Regions.h"
#include "windows/WindowDrags.h"

namespace pv::windows::drag {

namespace {
void Wort(std::vector<UInt8>& d, SInt32 w) {
    d.push_back(UInt8((w >> 8) & 0xFF));
    d.push_back(UInt8(w & 0xFF));
}

// The columns where the inside flips between two rows' edge lists.
std::vector<SInt32> Wechsel(const std::vector<SInt32>& a, const std::vector<SInt32>& b) {
    std::vector<SInt32> x;
    // Both lists must be sorted. Edges 10, 20 against 10, 30 give 20, 30.
    std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(x));
    return x;
}
}  // namespace

std::vector<UInt8> Regionflach(RgnHandle region) {
    std::vector<UInt8> d;
    if (!region || !*region) return d;
    Rect box{};
    GetRegionBounds(region, &box);
    // 10 is the final size of a plain rectangle; for other shapes it is overwritten at the end.
    Wort(d, 10);
    Wort(d, box.top);
    Wort(d, box.left);
    Wort(d, box.bottom);
    Wort(d, box.right);
    if (IsRegionRectangular(region) || EmptyRgn(region)) return d;
    // Each row's edges: the starts and ends of its spans.
    std::map<int, std::vector<SInt32>> zeilen;
    pv::qd::detail::ForEachSpan(**region, box, [&](int y, int x0, int x1) {
        std::vector<SInt32>& z = zeilen[y];
        z.push_back(x0);
        z.push_back(x1);
    });
    std::vector<SInt32> vorher;
    // Includes the row at box.bottom, which has no spans and so closes the edges still open. With
    // edges 0, 10 in rows 0 and 1 and 0, 20 in rows 2 and 3, it writes row 0: 0, 10; row 2: 10,
    // 20; row 4: 0, 20, for 36 bytes in all.
    for (int y = box.top; y <= box.bottom; ++y) {
        std::vector<SInt32> jetzt;
        if (auto it = zeilen.find(y); it != zeilen.end()) {
            jetzt = Wechsel({}, it->second);  // touching spans cancel out
        }
        const std::vector<SInt32> x = Wechsel(vorher, jetzt);
        if (!x.empty()) {
            Wort(d, y);
            for (SInt32 v : x) Wort(d, v);
            Wort(d, 0x7FFF);
        }
        vorher = std::move(jetzt);
    }
    Wort(d, 0x7FFF);
    const size_t n = d.size();
    if (n > 0x7FFF) return {};  // beyond what the size word holds
    d[0] = UInt8((n >> 8) & 0xFF);
    d[1] = UInt8(n & 0xFF);
    return d;
}

// Returns a new region that the caller must dispose of, or null if the data are malformed.
RgnHandle Regionausdaten(const UInt8* daten, std::size_t laenge) {
    if (!daten) return nullptr;
    pv::bytes::ByteReader r(daten, laenge);
    const UInt16 groesse = r.u16be();
    Rect box{};
    box.top = r.s16be();
    box.left = r.s16be();
    box.bottom = r.s16be();
    box.right = r.s16be();
    if (!r.ok() || groesse < 10 || groesse > laenge || box.bottom < box.top || box.right < box.left) return nullptr;
    RgnHandle region = NewRgn();
    if (!region) return nullptr;
    if (groesse == 10) {
        RectRgn(region, &box);
        return region;
    }
    // Reading stops at the size the data declare, even if more bytes follow.
    pv::bytes::ByteReader inhalt(daten + 10, groesse - 10u);
    RgnHandle zeile = NewRgn();
    std::vector<SInt32> kanten;
    SInt32 y0 = 0;
    bool fehler = !zeile;
    for (;;) {
        if (fehler) break;
        const SInt16 y = inhalt.s16be();
        if (!inhalt.ok()) {
            fehler = true;
            break;
        }
        // The rows since the last change have the edges collected so far.
        if (!kanten.empty() && y > y0) {
            for (size_t i = 0; i + 1 < kanten.size(); i += 2) {
                SetRectRgn(zeile, short(kanten[i]), short(y0), short(kanten[i + 1]), short(std::min<SInt32>(y, 0x7FFE)));
                UnionRgn(region, zeile, region);
            }
        }
        if (y == 0x7FFF) break;
        if (y < y0) {
            fehler = true;
            break;
        }
        std::vector<SInt32> x;
        for (;;) {
            const SInt16 v = inhalt.s16be();
            if (!inhalt.ok()) {
                fehler = true;
                break;
            }
            if (v == 0x7FFF) break;
            x.push_back(v);
        }
        // Wechsel needs sorted columns, which the data need not supply.
        std::sort(x.begin(), x.end());
        kanten = Wechsel(kanten, x);
        y0 = y;
    }
    if (zeile) DisposeRgn(zeile);
    // Edges left after the end marker mean that the shape was never closed, so the partly built
    // region is discarded.
    if (fehler || !kanten.empty()) {
        DisposeRgn(region);
        return nullptr;
    }
    return region;
}

}  // namespace pv::windows::drag
