#include "platform/quickdraw/RegionData.h"

#include <algorithm>

#include "platform/bytes/ByteReader.h"
#include "platform/bytes/ByteWriter.h"
#include "platform/quickdraw/detail/Regions.h"

namespace pv::qd {
namespace {

constexpr SInt16 kEnde = 0x7FFF;

// The columns in one list and not the other: where two rows differ.
std::vector<short> Unterschied(const std::vector<short>& a, const std::vector<short>& b) {
    std::vector<short> out;
    std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

}  // namespace

std::vector<UInt8> RegionToData(RgnHandle rgn) {
    if (!rgn || !*rgn) return {};
    const MacRegion& r = **rgn;
    pv::bytes::ByteWriter w;
    w.u16be(0);
    w.rect(r.rgnBBox);
    const bool rechteck = r.bands.size() <= 1 && (r.bands.empty() || r.bands[0].xs.size() == 2);
    if (!rechteck) {
        std::vector<short> vorher;
        short unten = 0;
        auto zeile = [&](short y, const std::vector<short>& jetzt) {
            const std::vector<short> punkte = Unterschied(vorher, jetzt);
            if (!punkte.empty()) {
                w.s16be(y);
                for (short x : punkte) w.s16be(x);
                w.s16be(kEnde);
            }
            vorher = jetzt;
        };
        for (const RegionBand& b : r.bands) {
            if (!vorher.empty() && b.top > unten) zeile(unten, {});
            zeile(b.top, b.xs);
            unten = b.bottom;
        }
        if (!vorher.empty()) zeile(unten, {});
        w.s16be(kEnde);
    }
    std::vector<UInt8> out = w.take();
    if (out.size() > 0x7FFF) return {};
    out[0] = UInt8(out.size() >> 8);
    out[1] = UInt8(out.size());
    return out;
}

bool RegionFromData(std::span<const UInt8> data, RgnHandle rgn) {
    if (!rgn || !*rgn) return false;
    MacRegion& ziel = **rgn;
    ziel = MacRegion{};
    pv::bytes::ByteReader r(data);
    const UInt16 groesse = r.u16be();
    Rect grenzen{};
    grenzen.top = r.s16be();
    grenzen.left = r.s16be();
    grenzen.bottom = r.s16be();
    grenzen.right = r.s16be();
    if (!r.ok() || groesse < 10 || groesse > data.size() || grenzen.top > grenzen.bottom ||
        grenzen.left > grenzen.right)
        return false;
    if (groesse == 10) {
        ziel = detail::RectRegion(grenzen.left, grenzen.top, grenzen.right, grenzen.bottom);
        return true;
    }
    pv::bytes::ByteReader zeilen(data.subspan(10, groesse - 10));
    MacRegion neu;
    std::vector<short> aktiv;  // the columns where the row in force changes
    bool erste = true;
    short y = 0;
    for (;;) {
        const SInt16 gelesen = zeilen.s16be();
        if (!zeilen.ok()) return false;
        if (gelesen == kEnde) break;
        const short neuy = detail::ClampCoord(gelesen);  // a region holds -32767 to 32767
        if (!erste && neuy <= y) return false;
        if (!erste && aktiv.size() >= 2)
            neu.bands.push_back(RegionBand{y, neuy, std::vector<short>(aktiv.begin(), aktiv.end() - (aktiv.size() % 2))});
        erste = false;
        y = neuy;
        for (;;) {
            const SInt16 gelesenx = zeilen.s16be();
            if (!zeilen.ok()) return false;
            if (gelesenx == kEnde) break;
            const short x = detail::ClampCoord(gelesenx);
            auto it = std::lower_bound(aktiv.begin(), aktiv.end(), x);
            if (it != aktiv.end() && *it == x)
                aktiv.erase(it);
            else
                aktiv.insert(it, x);
        }
    }
    detail::Normalize(neu);
    detail::UpdateBounds(neu);
    ziel = std::move(neu);
    return true;
}

}  // namespace pv::qd
