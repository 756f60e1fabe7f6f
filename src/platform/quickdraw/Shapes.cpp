// Rectangles, ovals, rounded rectangles and arcs: each call builds the area
// of its shape as a region and hands it to the span painter; while a region
// is being recorded the framing calls add their shape to it instead.

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/quickdraw/detail/Paint.h"
#include "platform/quickdraw/detail/PicturesRecorder.h"
#include "platform/quickdraw/detail/Pixels.h"
#include "platform/quickdraw/detail/Regions.h"

using namespace pv::qd::detail;

namespace {

constexpr Rect kNoLimit{-32767, -32767, 32767, 32767};

using u128 = unsigned __int128;

// Integer square root of a 128-bit value (the floor of the root).
unsigned long long ISqrt(u128 n) {
    auto s = static_cast<unsigned long long>(std::sqrt(static_cast<long double>(n)));
    while (u128(s) * s > n) --s;
    while (u128(s + 1) * (s + 1) <= n) ++s;
    return s;
}

// Pixels in each row of the oval inscribed in a box of w × h pixels. A pixel
// belongs to the oval when its centre lies inside or on the ellipse through
// the box's edges: with the centre at doubled offsets (c, y) from the box's
// centre, c²h² + y²w² ≤ w²h². Exact integer arithmetic keeps the result
// reproducible and symmetric, and a square box gives a circle. The middle
// row (or two) spans the whole width and every row holds at least its middle
// pixel (or two), so the oval touches all four sides of its box as the
// classic oval does, however thin it is. Every count has the parity of w, so
// that each row sits centred in the box.
std::vector<int> OvalRowWidths(int w, int h) {
    std::vector<int> n(std::size_t(std::max(h, 0)), 0);
    if (w <= 0 || h <= 0) return n;
    const long long ww = w, hh = h;
    for (int i = 0; i < h; ++i) {
        const long long y = 2LL * i + 1 - hh;  // |y| < h
        const u128 rhs = u128(ww * ww) * u128(hh * hh - y * y);
        long long c = static_cast<long long>(ISqrt(rhs) / static_cast<unsigned long long>(hh));
        if (c >= ww) c = ww - 1;
        if (((c ^ (ww + 1)) & 1) != 0) --c;  // c runs over values of the parity of w + 1
        int count = c < 0 ? 0 : int(c + 1);
        const int least = (w & 1) ? 1 : 2;
        if (count < least) count = least;
        if (y == 0 || y == 1 || y == -1) count = w;  // the middle row(s)
        n[std::size_t(i)] = count;
    }
    return n;
}

// The rows [top, bottom) of a shape given by the inset of each row from both
// sides of its box, clipped to the rows of limit.
template <class InsetFn>
MacRegion RowsRegion(const Rect& box, const Rect& limit, InsetFn insetOfRow) {
    MacRegion out;
    const int y0 = std::max<int>(box.top, limit.top), y1 = std::min<int>(box.bottom, limit.bottom);
    std::vector<short> xs(2);
    for (int y = y0; y < y1; ++y) {
        const int inset = insetOfRow(y - box.top);
        const int l = box.left + inset, r = box.right - inset;
        if (l >= r) continue;
        xs[0] = short(l);
        xs[1] = short(r);
        if (!out.bands.empty() && out.bands.back().bottom == y && out.bands.back().xs == xs)
            out.bands.back().bottom = short(y + 1);
        else
            out.bands.push_back(RegionBand{short(y), short(y + 1), xs});
    }
    UpdateBounds(out);
    return out;
}

int ShapesWidth(const Rect& r) { return r.right - r.left; }
int ShapesHeight(const Rect& r) { return r.bottom - r.top; }

MacRegion OvalArea(const Rect& r, const Rect& limit) {
    if (EmptyRect(&r)) return {};
    const int w = ShapesWidth(r);
    const std::vector<int> n = OvalRowWidths(w, ShapesHeight(r));
    return RowsRegion(r, limit, [&](int i) { return (w - n[std::size_t(i)]) / 2; });
}

MacRegion RoundRectArea(const Rect& r, int ovalWidth, int ovalHeight, const Rect& limit) {
    if (EmptyRect(&r)) return {};
    const int w = ShapesWidth(r), h = ShapesHeight(r);
    const int ow = std::min(ovalWidth, w), oh = std::min(ovalHeight, h);
    if (ow <= 0 || oh <= 0) return RectRegion(r.left, r.top, r.right, r.bottom);
    // The corners are the quarters of an ow × oh oval: the top half of its
    // rows above, the bottom half below, straight sides between.
    const std::vector<int> n = OvalRowWidths(ow, oh);
    const int half = oh / 2;
    return RowsRegion(r, limit, [&](int i) {
        if (i < half) return (ow - n[std::size_t(i)]) / 2;
        if (i >= h - half) return (ow - n[std::size_t(i - (h - oh))]) / 2;
        return 0;
    });
}

// The frame of a shape: the shape less the same shape inset by the pen.
template <class AreaFn>
MacRegion FrameOf(const Rect& r, AreaFn area) {
    const GrafPort* port = CurrentPort();
    const int pw = port ? port->pnSize.h : 1, ph = port ? port->pnSize.v : 1;
    if (pw <= 0 || ph <= 0) return {};
    MacRegion outer = area(r, 0, 0);
    Rect inner{ClampCoord(long(r.top) + ph), ClampCoord(long(r.left) + pw), ClampCoord(long(r.bottom) - ph),
               ClampCoord(long(r.right) - pw)};
    if (EmptyRect(&inner)) return outer;
    return CombineRegions(outer, area(inner, pw, ph), RegionOp::kDiff);
}

// Keeps the pixels of area whose centre lies within the arc's angles.
// Angles are in degrees clockwise from 12 o'clock, measured against the
// box's own proportions so that 45° points at its top-right corner.
MacRegion WedgeOf(const MacRegion& area, const Rect& box, int startAngle, int arcAngle) {
    if (arcAngle >= 360 || arcAngle <= -360) return area;
    if (arcAngle == 0 || area.bands.empty()) return {};
    int start = startAngle % 360;
    int sweep = arcAngle;
    if (sweep < 0) {
        start += sweep;
        sweep = -sweep;
    }
    start = ((start % 360) + 360) % 360;
    const double w = ShapesWidth(box), h = ShapesHeight(box);
    MacRegion out;
    std::vector<short> xs;
    for (const RegionBand& b : area.bands) {
        for (int y = b.top; y < b.bottom; ++y) {
            xs.clear();
            const double v = (2.0 * (y - box.top) + 1 - h) / h;
            for (std::size_t k = 0; k + 1 < b.xs.size(); k += 2) {
                bool in = false;
                for (int x = b.xs[k]; x < b.xs[k + 1]; ++x) {
                    const double u = (2.0 * (x - box.left) + 1 - w) / w;
                    double deg = std::atan2(u, -v) * (180.0 / 3.14159265358979323846);
                    if (deg < 0) deg += 360.0;
                    double rel = deg - start;
                    if (rel < 0) rel += 360.0;
                    const bool now = rel < sweep;
                    if (now != in) {
                        xs.push_back(short(x));
                        in = now;
                    }
                }
                if (in) xs.push_back(b.xs[k + 1]);
            }
            // Neighbouring intervals of the area may meet; merge them.
            std::vector<short> merged;
            for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
                if (!merged.empty() && merged.back() == xs[k]) merged.back() = xs[k + 1];
                else {
                    merged.push_back(xs[k]);
                    merged.push_back(xs[k + 1]);
                }
            }
            if (merged.empty()) continue;
            if (!out.bands.empty() && out.bands.back().bottom == y && out.bands.back().xs == merged)
                out.bands.back().bottom = short(y + 1);
            else
                out.bands.push_back(RegionBand{short(y), short(y + 1), merged});
        }
    }
    UpdateBounds(out);
    return out;
}

// Draws a shape: framing while a region is open records the whole shape.
template <class AreaFn>
void DrawShape(const Rect* r, Verb verb, const Pattern* pat, AreaFn area) {
    if (!r || EmptyRect(r)) return;
    if (verb == Verb::kFrame && RegionIsOpen()) RecordArea(area(*r, 0, 0, kNoLimit));
    const Rect limit = DrawableBounds();
    if (EmptyRect(&limit)) return;
    if (verb == Verb::kFrame) {
        DrawArea(FrameOf(*r, [&](const Rect& box, int pw, int ph) { return area(box, pw, ph, limit); }), verb, pat);
    } else {
        DrawArea(area(*r, 0, 0, limit), verb, pat);
    }
}

void DrawRectShape(const Rect* r, Verb verb, const Pattern* pat) {
    if (r && !EmptyRect(r)) pv::qd::detail::RecordRect(CurrentPort(), int(verb), *r);
    DrawShape(r, verb, pat, [](const Rect& box, int, int, const Rect&) {
        return RectRegion(box.left, box.top, box.right, box.bottom);
    });
}

void DrawOvalShape(const Rect* r, Verb verb, const Pattern* pat) {
    DrawShape(r, verb, pat, [](const Rect& box, int, int, const Rect& limit) { return OvalArea(box, limit); });
}

void DrawRoundRectShape(const Rect* r, short ow, short oh, Verb verb, const Pattern* pat) {
    // The inner edge of a frame follows corners smaller by the pen size.
    DrawShape(r, verb, pat, [ow, oh](const Rect& box, int pw, int ph, const Rect& limit) {
        return RoundRectArea(box, ow - 2 * pw, oh - 2 * ph, limit);
    });
}

void DrawArcShape(const Rect* r, short startAngle, short arcAngle, Verb verb, const Pattern* pat) {
    if (!r || EmptyRect(r)) return;
    const Rect limit = DrawableBounds();
    if (EmptyRect(&limit)) return;
    const Rect box = *r;
    MacRegion area = verb == Verb::kFrame
                         ? FrameOf(box, [&](const Rect& b, int, int) { return OvalArea(b, limit); })
                         : OvalArea(box, limit);
    DrawArea(WedgeOf(area, box, startAngle, arcAngle), verb, pat);
}

}  // namespace

void FrameRect(const Rect* r) { DrawRectShape(r, Verb::kFrame, nullptr); }
void PaintRect(const Rect* r) { DrawRectShape(r, Verb::kPaint, nullptr); }
void EraseRect(const Rect* r) { DrawRectShape(r, Verb::kErase, nullptr); }
void InvertRect(const Rect* r) { DrawRectShape(r, Verb::kInvert, nullptr); }
void FillRect(const Rect* r, const Pattern* pat) { DrawRectShape(r, Verb::kFill, pat); }

void FrameOval(const Rect* r) { DrawOvalShape(r, Verb::kFrame, nullptr); }
void PaintOval(const Rect* r) { DrawOvalShape(r, Verb::kPaint, nullptr); }
void EraseOval(const Rect* r) { DrawOvalShape(r, Verb::kErase, nullptr); }
void InvertOval(const Rect* r) { DrawOvalShape(r, Verb::kInvert, nullptr); }
void FillOval(const Rect* r, const Pattern* pat) { DrawOvalShape(r, Verb::kFill, pat); }

void FrameRoundRect(const Rect* r, short ow, short oh) { DrawRoundRectShape(r, ow, oh, Verb::kFrame, nullptr); }
void PaintRoundRect(const Rect* r, short ow, short oh) { DrawRoundRectShape(r, ow, oh, Verb::kPaint, nullptr); }
void EraseRoundRect(const Rect* r, short ow, short oh) { DrawRoundRectShape(r, ow, oh, Verb::kErase, nullptr); }
void InvertRoundRect(const Rect* r, short ow, short oh) { DrawRoundRectShape(r, ow, oh, Verb::kInvert, nullptr); }
void FillRoundRect(const Rect* r, short ow, short oh, const Pattern* pat) {
    DrawRoundRectShape(r, ow, oh, Verb::kFill, pat);
}

void FrameArc(const Rect* r, short startAngle, short arcAngle) {
    DrawArcShape(r, startAngle, arcAngle, Verb::kFrame, nullptr);
}
void PaintArc(const Rect* r, short startAngle, short arcAngle) {
    DrawArcShape(r, startAngle, arcAngle, Verb::kPaint, nullptr);
}
void EraseArc(const Rect* r, short startAngle, short arcAngle) {
    DrawArcShape(r, startAngle, arcAngle, Verb::kErase, nullptr);
}
void FillArc(const Rect* r, short startAngle, short arcAngle, const Pattern* pat) {
    DrawArcShape(r, startAngle, arcAngle, Verb::kFill, pat);
}

void RGBForeColorFillRect(const Rect* r, const RGBColor* color) {
    GrafPort* port = CurrentPort();
    if (!r || !color || !port || port->pnVis < 0 || EmptyRect(r)) return;
    // Solid colour regardless of the pen's pattern and mode; the port's
    // colours stay as they are.
    SpanPainter::Solid(port, *color).PaintRegion(RectRegion(r->left, r->top, r->right, r->bottom));
}

namespace {
// The port's pixel map when (h, v) lies in its bounds, its clip and its
// visible region; nullptr otherwise.
const PixMap* DrawablePixel(GrafPort* port, short h, short v) {
    if (!port || !port->portPixMap || !*port->portPixMap) return nullptr;
    const PixMap& pm = **port->portPixMap;
    if (!UsablePixMap(pm) || h < pm.bounds.left || h >= pm.bounds.right || v < pm.bounds.top ||
        v >= pm.bounds.bottom)
        return nullptr;
    return &pm;
}
}  // namespace

void SetCPixel(short h, short v, const RGBColor* color) {
    // Called once per pixel by some callers, so the clip is tested directly
    // instead of being built as a region.
    GrafPort* port = CurrentPort();
    const PixMap* pm = color ? DrawablePixel(port, h, v) : nullptr;
    if (!pm) return;
    const Point pt{v, h};
    if ((port->clipRgn && !PtInRgn(pt, port->clipRgn)) || (port->visRgn && !PtInRgn(pt, port->visRgn))) return;
    WritePixel(*pm, h, v, ColorToPixel(*pm, *color) & PixelMask(*pm));
    NoteChanged(*pm, h, v, h + 1, v + 1);
}

void GetCPixel(short h, short v, RGBColor* color) {
    if (!color) return;
    *color = RGBColor{};
    if (const PixMap* pm = DrawablePixel(CurrentPort(), h, v)) *color = PixelToColor(*pm, ReadPixel(*pm, h, v));
}
