// Regions as bands of x-intervals: construction, boolean operations, insets,
// recording between OpenRgn and CloseRgn, drawing and conversion from bit maps.

#include <algorithm>
#include <cstdlib>
#include <new>

#include "platform/quickdraw/detail/Paint.h"
#include "platform/quickdraw/detail/Pixels.h"
#include "platform/quickdraw/detail/Regions.h"

namespace {
// A region handle is the address of the pointer field of this holder.
struct RegionHolder {
    MacRegion* master;
    MacRegion region;
};
static_assert(offsetof(RegionHolder, master) == 0);
}  // namespace

namespace pv::qd::detail {

void UpdateBounds(MacRegion& rgn) {
    if (rgn.bands.empty()) {
        rgn.rgnBBox = Rect{};
        return;
    }
    short l = 32767, r = -32768;
    for (const RegionBand& b : rgn.bands) {
        l = std::min(l, b.xs.front());
        r = std::max(r, b.xs.back());
    }
    rgn.rgnBBox = Rect{rgn.bands.front().top, l, rgn.bands.back().bottom, r};
}

void ForEachSpan(const MacRegion& rgn, const Rect& limit, const std::function<void(int, int, int)>& fn) {
    for (const RegionBand& b : rgn.bands) {
        const int y0 = std::max<int>(b.top, limit.top), y1 = std::min<int>(b.bottom, limit.bottom);
        for (int y = y0; y < y1; ++y) {
            for (std::size_t i = 0; i + 1 < b.xs.size(); i += 2) {
                const int x0 = std::max<int>(b.xs[i], limit.left), x1 = std::min<int>(b.xs[i + 1], limit.right);
                if (x0 < x1) fn(y, x0, x1);
            }
        }
    }
}

namespace {

// Combines two sorted lists of disjoint half-open intervals.
void CombineIntervals(const std::vector<short>& a, const std::vector<short>& b, RegionOp op,
                      std::vector<short>& out) {
    out.clear();
    std::size_t ia = 0, ib = 0;
    bool inA = false, inB = false, inOut = false;
    auto keep = [op](bool x, bool y) {
        switch (op) {
            case RegionOp::kSect: return x && y;
            case RegionOp::kUnion: return x || y;
            case RegionOp::kDiff: return x && !y;
            case RegionOp::kXor: return x != y;
        }
        return false;
    };
    while (ia < a.size() || ib < b.size()) {
        // Next boundary: the smaller of the two lists' next coordinates; both
        // lists step when they share it.
        int x;
        if (ib >= b.size() || (ia < a.size() && a[ia] <= b[ib])) x = a[ia];
        else x = b[ib];
        if (ia < a.size() && a[ia] == x) {
            inA = !inA;
            ++ia;
        }
        if (ib < b.size() && b[ib] == x) {
            inB = !inB;
            ++ib;
        }
        const bool now = keep(inA, inB);
        if (now != inOut) {
            if (!now && !out.empty() && out.back() == x) out.pop_back();  // zero-width interval
            else out.push_back(short(x));
            inOut = now;
        }
    }
}

// Appends a band below the region's last one, joining it with the last band
// when they touch and hold the same intervals.
void AppendBand(MacRegion& r, int top, int bottom, const std::vector<short>& xs) {
    if (xs.empty() || top >= bottom) return;
    if (!r.bands.empty() && r.bands.back().bottom == top && r.bands.back().xs == xs) {
        r.bands.back().bottom = short(bottom);
        return;
    }
    r.bands.push_back(RegionBand{short(top), short(bottom), xs});
}

}  // namespace

MacRegion CombineRegions(const MacRegion& a, const MacRegion& b, RegionOp op) {
    std::vector<int> ys;
    ys.reserve(2 * (a.bands.size() + b.bands.size()));
    for (const RegionBand& band : a.bands) {
        ys.push_back(band.top);
        ys.push_back(band.bottom);
    }
    for (const RegionBand& band : b.bands) {
        ys.push_back(band.top);
        ys.push_back(band.bottom);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    static const std::vector<short> kNone;
    MacRegion out;
    std::vector<short> xs;
    std::size_t ia = 0, ib = 0;
    for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
        const int y0 = ys[i], y1 = ys[i + 1];
        while (ia < a.bands.size() && a.bands[ia].bottom <= y0) ++ia;
        while (ib < b.bands.size() && b.bands[ib].bottom <= y0) ++ib;
        const bool hasA = ia < a.bands.size() && a.bands[ia].top <= y0;
        const bool hasB = ib < b.bands.size() && b.bands[ib].top <= y0;
        if (!hasA && !hasB) continue;
        CombineIntervals(hasA ? a.bands[ia].xs : kNone, hasB ? b.bands[ib].xs : kNone, op, xs);
        AppendBand(out, y0, y1, xs);
    }
    UpdateBounds(out);
    return out;
}

namespace {
// True when bands are sorted and disjoint and every band's intervals are
// sorted, disjoint and not empty (empty bands are allowed).
bool WellOrdered(const MacRegion& rgn) {
    int lastBottom = -65536;
    for (const RegionBand& b : rgn.bands) {
        if (b.top > b.bottom || b.top < lastBottom || (b.xs.size() & 1)) return false;
        lastBottom = b.bottom;
        for (std::size_t i = 0; i + 1 < b.xs.size(); ++i)
            if (b.xs[i] >= b.xs[i + 1]) return false;
    }
    return true;
}
}  // namespace

void Normalize(MacRegion& rgn) {
    if (WellOrdered(rgn)) {
        // Only empty bands to drop and equal neighbours to join.
        MacRegion out;
        out.bands.reserve(rgn.bands.size());
        for (const RegionBand& b : rgn.bands) AppendBand(out, b.top, b.bottom, b.xs);
        rgn.bands = std::move(out.bands);
        UpdateBounds(rgn);
        return;
    }
    // General case: each band's intervals are sorted and merged, then the
    // bands are united pairwise.
    std::vector<MacRegion> pieces;
    for (RegionBand& b : rgn.bands) {
        if (b.top >= b.bottom) continue;
        std::vector<std::pair<short, short>> iv;
        for (std::size_t i = 0; i + 1 < b.xs.size(); i += 2)
            if (b.xs[i] < b.xs[i + 1]) iv.emplace_back(b.xs[i], b.xs[i + 1]);
        std::sort(iv.begin(), iv.end());
        RegionBand merged{b.top, b.bottom, {}};
        for (const auto& [x0, x1] : iv) {
            if (!merged.xs.empty() && x0 <= merged.xs.back()) {
                merged.xs.back() = std::max(merged.xs.back(), x1);
            } else {
                merged.xs.push_back(x0);
                merged.xs.push_back(x1);
            }
        }
        if (merged.xs.empty()) continue;
        pieces.emplace_back();
        pieces.back().bands.push_back(std::move(merged));
    }
    while (pieces.size() > 1) {
        std::vector<MacRegion> next;
        for (std::size_t i = 0; i + 1 < pieces.size(); i += 2)
            next.push_back(CombineRegions(pieces[i], pieces[i + 1], RegionOp::kUnion));
        if (pieces.size() & 1) next.push_back(std::move(pieces.back()));
        pieces = std::move(next);
    }
    rgn.bands = pieces.empty() ? std::vector<RegionBand>{} : std::move(pieces.front().bands);
    UpdateBounds(rgn);
}

MacRegion RectRegion(int left, int top, int right, int bottom) {
    MacRegion r;
    const short l = ClampCoord(left), t = ClampCoord(top), rr = ClampCoord(right), b = ClampCoord(bottom);
    if (l < rr && t < b) {
        r.bands.push_back(RegionBand{t, b, {l, rr}});
        r.rgnBBox = Rect{t, l, b, rr};
    }
    return r;
}

const RegionBand* BandAt(const MacRegion& rgn, int y) {
    auto it = std::upper_bound(rgn.bands.begin(), rgn.bands.end(), y,
                               [](int v, const RegionBand& b) { return v < b.bottom; });
    if (it == rgn.bands.end() || it->top > y) return nullptr;
    return &*it;
}

namespace {

// What OpenRgn has collected so far on this thread.
struct Recording {
    bool open = false;
    GrafPtr port = nullptr;       // the port whose pen OpenRgn hid
    MacRegion areas;              // framed shapes, combined by exclusive or
    std::vector<std::pair<Point, Point>> edges;  // lines
};
Recording& CurrentRecording() {
    thread_local Recording r;
    return r;
}

// x of an edge at the top of row y (ya <= y < yb), rounded to the nearest
// pixel boundary.
int EdgeX(const Point& a, const Point& b, int y) {
    const long ya = a.v, yb = b.v, xa = a.h, xb = b.h;
    const long num = 2 * (xa * (yb - ya) + (xb - xa) * (y - ya)) + (yb - ya);
    const long den = 2 * (yb - ya);
    // Floor division for either sign of num.
    return int(num >= 0 ? num / den : -((-num + den - 1) / den));
}

// The area enclosed by the recorded lines under the even-odd rule: a row's
// pixels from one edge crossing to the next, every other gap. The rows are
// swept once with the edges that reach them (sorted by their top row), so a
// polygon of many short edges costs about its crossings, not rows x edges.
MacRegion EdgesArea(const std::vector<std::pair<Point, Point>>& edges) {
    MacRegion out;
    struct Edge {
        Point lo, hi;
    };
    std::vector<Edge> sorted;
    sorted.reserve(edges.size());
    int bottom = -32767;
    for (const auto& [a, b] : edges) {
        if (a.v == b.v) continue;
        sorted.push_back(a.v < b.v ? Edge{a, b} : Edge{b, a});
        bottom = std::max<int>(bottom, sorted.back().hi.v);
    }
    std::sort(sorted.begin(), sorted.end(), [](const Edge& x, const Edge& y) { return x.lo.v < y.lo.v; });
    std::vector<const Edge*> active;
    std::size_t next = 0;
    std::vector<int> crossings;
    std::vector<short> xs;
    for (int y = sorted.empty() ? 0 : sorted.front().lo.v; y < bottom; ++y) {
        while (next < sorted.size() && sorted[next].lo.v <= y) active.push_back(&sorted[next++]);
        active.erase(std::remove_if(active.begin(), active.end(), [y](const Edge* e) { return e->hi.v <= y; }),
                     active.end());
        crossings.clear();
        for (const Edge* e : active) crossings.push_back(EdgeX(e->lo, e->hi, y));
        std::sort(crossings.begin(), crossings.end());
        xs.clear();
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            const short x0 = ClampCoord(crossings[i]), x1 = ClampCoord(crossings[i + 1]);
            if (x0 >= x1) continue;
            if (!xs.empty() && xs.back() >= x0) xs.back() = std::max(xs.back(), x1);
            else {
                xs.push_back(x0);
                xs.push_back(x1);
            }
        }
        AppendBand(out, y, y + 1, xs);
    }
    UpdateBounds(out);
    return out;
}

}  // namespace

bool RegionIsOpen() { return CurrentRecording().open; }

void RecordArea(const MacRegion& area) {
    Recording& r = CurrentRecording();
    if (r.open) r.areas = CombineRegions(r.areas, area, RegionOp::kXor);
}

void RecordEdge(Point from, Point to) {
    Recording& r = CurrentRecording();
    if (r.open && from.v != to.v) r.edges.emplace_back(from, to);
}

RgnHandle EffectiveClip(GrafPort& port) {
    RgnHandle out = NewRgn();
    if (!out) return nullptr;
    // A port without a region of either kind is not limited by it.
    if (port.clipRgn && port.visRgn) SectRgn(port.clipRgn, port.visRgn, out);
    else if (port.clipRgn) CopyRgn(port.clipRgn, out);
    else if (port.visRgn) CopyRgn(port.visRgn, out);
    else SetRectRgn(out, -32767, -32767, 32767, 32767);
    return out;
}

}  // namespace pv::qd::detail

using namespace pv::qd::detail;

namespace {

// Replaces dst's contents with the combination of a and b (either may be dst).
void RegionsCombine(RgnHandle a, RgnHandle b, RgnHandle dst, RegionOp op) {
    if (!a || !b || !dst) return;
    MacRegion result = CombineRegions(**a, **b, op);
    **dst = std::move(result);
}

// Inset of one band's intervals by dh (positive shrinks, negative grows).
std::vector<short> InsetIntervals(const std::vector<short>& xs, int dh) {
    std::vector<short> out;
    for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
        const short x0 = ClampCoord(long(xs[i]) + dh), x1 = ClampCoord(long(xs[i + 1]) - dh);
        if (x0 >= x1) continue;
        if (!out.empty() && x0 <= out.back()) out.back() = std::max(out.back(), x1);
        else {
            out.push_back(x0);
            out.push_back(x1);
        }
    }
    return out;
}

// The region shifted down by dv rows (clamped to the coordinate range).
MacRegion ShiftedRows(const MacRegion& r, int dv) {
    MacRegion out = r;
    for (RegionBand& b : out.bands) {
        b.top = ClampCoord(long(b.top) + dv);
        b.bottom = ClampCoord(long(b.bottom) + dv);
    }
    Normalize(out);
    return out;
}

// Vertical erosion (op kSect) or dilation (op kUnion) by d rows each way:
// row y of the result combines rows y - d … y + d of the region. Built by
// growing a symmetric run so that it costs about log3(d) steps; rows pushed
// past the coordinate limits saturate there, so a region reaching a limit
// keeps reaching it when grown.
MacRegion RunCombine(const MacRegion& r, int d, RegionOp op) {
    MacRegion acc = r;
    int m = 0;  // acc combines rows y - m … y + m
    while (m < d) {
        const int a = std::min(2 * m + 1, d - m);
        acc = CombineRegions(CombineRegions(acc, ShiftedRows(acc, -a), op), ShiftedRows(acc, a), op);
        m += a;
    }
    return acc;
}

}  // namespace

RgnHandle NewRgn() {
    auto* holder = new (std::nothrow) RegionHolder{};
    if (!holder) {
        SetQDError(memFullErr);
        return nullptr;
    }
    holder->master = &holder->region;
    return &holder->master;
}

void DisposeRgn(RgnHandle rgn) {
    if (rgn) delete reinterpret_cast<RegionHolder*>(rgn);
}

void CopyRgn(RgnHandle src, RgnHandle dst) {
    if (src && dst && src != dst) **dst = **src;
}

void SetEmptyRgn(RgnHandle rgn) {
    if (!rgn) return;
    (*rgn)->bands.clear();
    (*rgn)->rgnBBox = Rect{};
}

void SetRectRgn(RgnHandle rgn, short left, short top, short right, short bottom) {
    if (!rgn) return;
    SetEmptyRgn(rgn);
    if (left >= right || top >= bottom) return;
    (*rgn)->bands.push_back(RegionBand{top, bottom, {left, right}});
    (*rgn)->rgnBBox = Rect{top, left, bottom, right};
}

void RectRgn(RgnHandle rgn, const Rect* r) {
    if (r) SetRectRgn(rgn, r->left, r->top, r->right, r->bottom);
}

void OffsetRgn(RgnHandle rgn, short dh, short dv) {
    if (!rgn) return;
    // Coordinates saturate at the limits instead of wrapping round; what is
    // pushed past them collapses and drops out.
    for (RegionBand& b : (*rgn)->bands) {
        b.top = ClampCoord(long(b.top) + dv);
        b.bottom = ClampCoord(long(b.bottom) + dv);
        for (short& x : b.xs) x = ClampCoord(long(x) + dh);
    }
    Normalize(**rgn);
}

void MapRgn(RgnHandle rgn, const Rect* srcRect, const Rect* dstRect) {
    if (!rgn || !srcRect || !dstRect) return;
    const long sw = srcRect->right - srcRect->left, sh = srcRect->bottom - srcRect->top;
    if (sw == 0 || sh == 0) return;
    const long dw = dstRect->right - dstRect->left, dh = dstRect->bottom - dstRect->top;
    // Every edge is mapped like a point (MapPt); bands or intervals that
    // shrink to nothing drop out when the region is normalised.
    for (RegionBand& b : (*rgn)->bands) {
        b.top = ClampCoord(dstRect->top + (long(b.top) - srcRect->top) * dh / sh);
        b.bottom = ClampCoord(dstRect->top + (long(b.bottom) - srcRect->top) * dh / sh);
        for (short& x : b.xs) x = ClampCoord(dstRect->left + (long(x) - srcRect->left) * dw / sw);
    }
    Normalize(**rgn);
}

Rect* GetRegionBounds(RgnHandle rgn, Rect* bounds) {
    *bounds = rgn ? (*rgn)->rgnBBox : Rect{};
    return bounds;
}

Boolean EmptyRgn(RgnHandle rgn) { return !rgn || (*rgn)->bands.empty(); }

Boolean IsRegionRectangular(RgnHandle rgn) {
    return rgn && (*rgn)->bands.size() == 1 && (*rgn)->bands.front().xs.size() == 2;
}

void SectRgn(RgnHandle a, RgnHandle b, RgnHandle dst) { RegionsCombine(a, b, dst, RegionOp::kSect); }
void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle dst) { RegionsCombine(a, b, dst, RegionOp::kUnion); }
void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle dst) { RegionsCombine(a, b, dst, RegionOp::kDiff); }
void XorRgn(RgnHandle a, RgnHandle b, RgnHandle dst) { RegionsCombine(a, b, dst, RegionOp::kXor); }

void InsetRgn(RgnHandle rgn, short dh, short dv) {
    if (!rgn) return;
    MacRegion& r = **rgn;
    if (dh != 0) {
        for (RegionBand& b : r.bands) b.xs = InsetIntervals(b.xs, dh);
        Normalize(r);
    }
    if (dv != 0) {
        // Every horizontal edge moves by |dv| rows: erosion keeps the rows
        // whose neighbourhood of |dv| rows each way lies in the region,
        // dilation adds the rows within |dv| of it.
        r = RunCombine(r, std::abs(int(dv)), dv > 0 ? RegionOp::kSect : RegionOp::kUnion);
    }
    UpdateBounds(r);
}

Boolean RectInRgn(const Rect* r, RgnHandle rgn) {
    if (!r || !rgn || EmptyRect(r)) return false;
    const MacRegion& m = **rgn;
    for (const RegionBand& b : m.bands) {
        if (b.bottom <= r->top) continue;
        if (b.top >= r->bottom) break;
        for (std::size_t i = 0; i + 1 < b.xs.size(); i += 2)
            if (b.xs[i] < r->right && b.xs[i + 1] > r->left) return true;
    }
    return false;
}

Boolean EqualRgn(RgnHandle a, RgnHandle b) {
    if (!a || !b) return a == b;
    const MacRegion &ra = **a, &rb = **b;
    if (ra.bands.size() != rb.bands.size()) return false;
    for (std::size_t i = 0; i < ra.bands.size(); ++i) {
        const RegionBand &x = ra.bands[i], &y = rb.bands[i];
        if (x.top != y.top || x.bottom != y.bottom || x.xs != y.xs) return false;
    }
    return true;
}

Boolean PtInRgn(Point pt, RgnHandle rgn) {
    if (!rgn) return false;
    const RegionBand* b = BandAt(**rgn, pt.v);
    if (!b) return false;
    for (std::size_t i = 0; i + 1 < b->xs.size(); i += 2)
        if (pt.h >= b->xs[i] && pt.h < b->xs[i + 1]) return true;
    return false;
}

// ---- Recording

void OpenRgn() {
    Recording& r = CurrentRecording();
    // A second OpenRgn starts over; the pen stays hidden once.
    if (!r.open) {
        r.port = CurrentPort();
        HidePen();
    }
    r.open = true;
    r.areas = MacRegion{};
    r.edges.clear();
}

void CloseRgn(RgnHandle dst) {
    Recording& r = CurrentRecording();
    if (!r.open) {
        SetEmptyRgn(dst);
        return;
    }
    MacRegion result = CombineRegions(r.areas, EdgesArea(r.edges), RegionOp::kXor);
    if (dst) **dst = std::move(result);
    // Show the pen of the port that OpenRgn hid it in, if it is still current.
    if (r.port && r.port == CurrentPort()) ShowPen();
    r = Recording{};
}

// ---- Drawing

void FrameRgn(RgnHandle rgn) {
    GrafPort* port = CurrentPort();
    if (!rgn || !port) return;
    if (RegionIsOpen()) RecordArea(**rgn);
    const int pw = port->pnSize.h, ph = port->pnSize.v;
    if (pw <= 0 || ph <= 0 || port->pnVis < 0) return;
    // The frame is the region less the region inset by the pen size.
    MacRegion inner = **rgn;
    RgnHandle tmp = NewRgn();
    if (!tmp) return;
    **tmp = std::move(inner);
    InsetRgn(tmp, short(pw), short(ph));
    DrawArea(CombineRegions(**rgn, **tmp, RegionOp::kDiff), Verb::kFrame, nullptr);
    DisposeRgn(tmp);
}

void PaintRgn(RgnHandle rgn) {
    if (rgn) DrawArea(**rgn, Verb::kPaint, nullptr);
}

void EraseRgn(RgnHandle rgn) {
    if (rgn) DrawArea(**rgn, Verb::kErase, nullptr);
}

void InvertRgn(RgnHandle rgn) {
    if (rgn) DrawArea(**rgn, Verb::kInvert, nullptr);
}

void FillRgn(RgnHandle rgn, const Pattern* pat) {
    if (rgn) DrawArea(**rgn, Verb::kFill, pat);
}

// ---- Conversion

OSErr BitMapToRegion(RgnHandle region, const BitMap* bMap) {
    // The toolbox's status for a map deeper than one bit.
    constexpr OSErr kPixmapTooDeepErr = -148;
    if (!region || !bMap) return paramErr;
    if (bMap->pixelSize > 1) return kPixmapTooDeepErr;
    const Rect& b = bMap->bounds;
    const long width = long(b.right) - b.left;
    if (EmptyRect(&b)) {
        SetEmptyRgn(region);
        return noErr;
    }
    if (!bMap->baseAddr || long(bMap->rowBytes) * 8 < width) return paramErr;
    MacRegion out;
    std::vector<short> xs;
    for (int y = b.top; y < b.bottom; ++y) {
        const UInt8* row = Row(*bMap, y);
        xs.clear();
        bool in = false;
        for (long i = 0; i < width; ++i) {
            const bool set = (row[i >> 3] >> (7 - (i & 7))) & 1;
            if (set != in) {
                xs.push_back(short(b.left + i));
                in = set;
            }
        }
        if (in) xs.push_back(b.right);
        AppendBand(out, y, y + 1, xs);
    }
    UpdateBounds(out);
    **region = std::move(out);
    return noErr;
}
