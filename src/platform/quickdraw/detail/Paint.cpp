// The span painter: pattern transfer modes, inversion and solid colour over
// runs of pixels, clipped to the port's clip and visible regions and to the
// pixel map's bounds.

#include "platform/quickdraw/detail/Paint.h"

#include <algorithm>
#include <cstring>

#include "platform/quickdraw/detail/Pixels.h"

namespace pv::qd::detail {

void SpanPainter::Prepare(GrafPort* port) {
    pm_ = nullptr;
    if (!port || !port->portPixMap || !*port->portPixMap) return;
    const PixMap& pm = **port->portPixMap;
    if (!UsablePixMap(pm)) return;
    RgnHandle eff = EffectiveClip(*port);
    if (!eff) return;
    clip_ = CombineRegions(**eff, RectRegion(pm.bounds.left, pm.bounds.top, pm.bounds.right, pm.bounds.bottom),
                           RegionOp::kSect);
    DisposeRgn(eff);
    if (clip_.bands.empty()) return;
    pm_ = &pm;
    mask_ = PixelMask(pm);
    fg_ = ColorToPixel(pm, port->rgbFgColor) & mask_;
    bg_ = ColorToPixel(pm, port->rgbBkColor) & mask_;
}

SpanPainter SpanPainter::WithPattern(GrafPort* port, const Pattern& pat, short mode) {
    SpanPainter p;
    p.Prepare(port);
    p.pat_ = pat;
    // The low three bits select the operation for the source and pattern
    // modes alike; the arithmetic modes have no meaning for a pattern and copy.
    const int m = (mode >= srcCopy && mode <= notPatBic) ? (mode & 7) : 0;
    p.invertPattern_ = m >= 4;
    static constexpr Op kOps[4] = {Op::kCopy, Op::kOr, Op::kXor, Op::kBic};
    p.op_ = kOps[m & 3];
    return p;
}

SpanPainter SpanPainter::Inverting(GrafPort* port) {
    SpanPainter p;
    p.Prepare(port);
    p.op_ = Op::kInvert;
    return p;
}

SpanPainter SpanPainter::Solid(GrafPort* port, const RGBColor& color) {
    SpanPainter p;
    p.Prepare(port);
    if (p.pm_) p.fg_ = ColorToPixel(*p.pm_, color) & p.mask_;
    p.op_ = Op::kCopy;
    return p;
}

void SpanPainter::PaintClipped(int y, int x0, int x1) const {
    const PixMap& pm = *pm_;
    const UInt8 patRow = UInt8(pat_.pat[y & 7] ^ (invertPattern_ ? 0xFF : 0x00));
    if (pm.pixelSize == 32 && op_ == Op::kCopy) {
        // The common case of erasing and painting direct pixels: the span's
        // eight pattern phases as pixels once, then copied along the row.
        UInt8* p = Row(pm, y) + std::ptrdiff_t(x0 - pm.bounds.left) * 4;
        UInt8 phases[32];
        for (int k = 0; k < 8; ++k) {
            const int x = x0 + k;
            const UInt32 v = ((patRow >> (7 - (x & 7))) & 1) ? fg_ : bg_;
            phases[k * 4] = 0;
            phases[k * 4 + 1] = UInt8(v >> 16);
            phases[k * 4 + 2] = UInt8(v >> 8);
            phases[k * 4 + 3] = UInt8(v);
        }
        std::size_t left = std::size_t(x1 - x0) * 4;
        for (; left >= sizeof phases; left -= sizeof phases, p += sizeof phases) std::memcpy(p, phases, sizeof phases);
        std::memcpy(p, phases, left);
        return;
    }
    if (pm.pixelSize == 32 && op_ == Op::kInvert) {
        UInt8* p = Row(pm, y) + std::ptrdiff_t(x0 - pm.bounds.left) * 4;
        for (int x = x0; x < x1; ++x, p += 4) {
            p[0] = 0;
            p[1] = UInt8(~p[1]);
            p[2] = UInt8(~p[2]);
            p[3] = UInt8(~p[3]);
        }
        return;
    }
    if (pm.pixelSize == 8 && (op_ == Op::kCopy || op_ == Op::kInvert)) {
        UInt8* p = Row(pm, y) + (x0 - pm.bounds.left);
        if (op_ == Op::kInvert) {
            for (int x = x0; x < x1; ++x, ++p) *p = UInt8(~*p);
        } else {
            if (patRow == 0x00 || patRow == 0xFF) {
                std::memset(p, int(UInt8(patRow ? fg_ : bg_)), std::size_t(x1 - x0));
            } else {
                for (int x = x0; x < x1; ++x, ++p) *p = UInt8(((patRow >> (7 - (x & 7))) & 1) ? fg_ : bg_);
            }
        }
        return;
    }
    for (int x = x0; x < x1; ++x) {
        const bool bit = (patRow >> (7 - (x & 7))) & 1;
        switch (op_) {
            case Op::kCopy: WritePixel(pm, x, y, bit ? fg_ : bg_); break;
            case Op::kOr:
                if (bit) WritePixel(pm, x, y, fg_);
                break;
            case Op::kBic:
                if (bit) WritePixel(pm, x, y, bg_);
                break;
            case Op::kXor:
                if (!bit) break;
                [[fallthrough]];
            case Op::kInvert: WritePixel(pm, x, y, (ReadPixel(pm, x, y) ^ mask_) & mask_); break;
        }
    }
}

void SpanPainter::Span(int y, int x0, int x1) const {
    if (!pm_ || x0 >= x1) return;
    const RegionBand* band = BandAt(clip_, y);
    if (!band) return;
    for (std::size_t i = 0; i + 1 < band->xs.size(); i += 2) {
        const int a = std::max<int>(x0, band->xs[i]), b = std::min<int>(x1, band->xs[i + 1]);
        if (a < b) {
            PaintClipped(y, a, b);
            NoteChanged(*pm_, a, y, b, y + 1);
        }
    }
}

void SpanPainter::PaintRegion(const MacRegion& area) const {
    if (!pm_ || area.bands.empty()) return;
    const MacRegion visible = CombineRegions(area, clip_, RegionOp::kSect);
    if (visible.bands.empty()) return;
    const Rect& box = visible.rgnBBox;
    NoteChanged(*pm_, box.left, box.top, box.right, box.bottom);
    for (const RegionBand& b : visible.bands)
        for (int y = b.top; y < b.bottom; ++y)
            for (std::size_t i = 0; i + 1 < b.xs.size(); i += 2) PaintClipped(y, b.xs[i], b.xs[i + 1]);
}

void DrawArea(const MacRegion& area, Verb verb, const Pattern* fillPat) {
    GrafPort* port = CurrentPort();
    if (!port || port->pnVis < 0 || area.bands.empty()) return;
    static constexpr Pattern kBlack{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    switch (verb) {
        case Verb::kFrame:
        case Verb::kPaint: SpanPainter::WithPattern(port, port->pnPat, port->pnMode).PaintRegion(area); break;
        case Verb::kErase: SpanPainter::WithPattern(port, port->bkPat, patCopy).PaintRegion(area); break;
        case Verb::kInvert: SpanPainter::Inverting(port).PaintRegion(area); break;
        case Verb::kFill:
            SpanPainter::WithPattern(port, fillPat ? *fillPat : kBlack, patCopy).PaintRegion(area);
            break;
    }
}

Rect DrawableBounds() {
    GrafPort* port = CurrentPort();
    if (!port || port->pnVis < 0) return Rect{};
    const SpanPainter p = SpanPainter::Inverting(port);
    return p.Active() ? p.Clip().rgnBBox : Rect{};
}

}  // namespace pv::qd::detail
