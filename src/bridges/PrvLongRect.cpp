/*
 * Does rectangle arithmetic on 32-bit edges and hands the results to QuickDraw, whose Rect holds
 * 16-bit edges. The drawing and copying routines take rectangles in image coordinates, shift them
 * by the buffer's bounds origin through InBuffer, and only then narrow them. The region and clip
 * routines narrow without a shift. Null rectangle pointers are tolerated throughout: such a call
 * changes nothing or returns 0.
 */
#include "bridges/PrvLongRect.h"

#include <algorithm>
#include <cstdlib>

#include "bridges/PrvGWorld.h"

namespace {

// Keeps the low 16 bits without clamping: 40000 becomes -25536 and 65536 becomes 0.
short Low16(SInt32 v) { return short(UInt16(UInt32(v) & 0xFFFF)); }

// Edge arithmetic wraps around like the 32-bit arithmetic it stands for,
// instead of overflowing.
SInt32 Plus(SInt32 a, SInt32 b) { return SInt32(UInt32(a) + UInt32(b)); }
SInt32 Minus(SInt32 a, SInt32 b) { return SInt32(UInt32(a) - UInt32(b)); }
// The subtraction runs in 64 bits because the edges can lie up to 4294967295 apart; such a result
// is capped at 2147483647. Reversed edges give a positive distance too.
SInt32 Distance(SInt32 from, SInt32 to) {
    return SInt32(std::min<SInt64>(std::abs(SInt64(to) - SInt64(from)), 0x7FFFFFFF));
}

// The toolbox rectangle of r in a buffer: r moved by the buffer's bounds origin.
Rect InBuffer(GWorldPtr gw, const PrvLongRect& r) {
    Rect bounds;
    PrvGetGWorldBounds(gw, &bounds);
    // Works on a copy, so the caller's rectangle stays in image coordinates. With bounds.left at
    // -10, image column 0 becomes toolbox column -10.
    PrvLongRect moved = r;
    PrvOffsetLongRect(&moved, bounds.left, bounds.top);
    Rect out;
    PrvLongRectToRect(&moved, &out);
    return out;
}

bool AtOrigin(GWorldPtr gw) {
    Rect bounds;
    PrvGetGWorldBounds(gw, &bounds);
    return bounds.left == 0 && bounds.top == 0;
}

}  // namespace

void PrvSetLongRect(PrvLongRect* r, SInt32 left, SInt32 top, SInt32 right, SInt32 bottom) {
    if (r) *r = PrvLongRect{left, top, right, bottom};
}

void PrvOffsetLongRect(PrvLongRect* r, SInt32 dh, SInt32 dv) {
    if (!r) return;
    r->left = Plus(r->left, dh);
    r->right = Plus(r->right, dh);
    r->top = Plus(r->top, dv);
    r->bottom = Plus(r->bottom, dv);
}

// Negative amounts grow the rectangle. Too large an inset crosses the edges instead of stopping: 0
// to 10 inset by 6 gives 6 to 4, which PrvLongRectWidth still reports as 2.
void PrvInsetLongRect(PrvLongRect* r, SInt32 dh, SInt32 dv) {
    if (!r) return;
    r->left = Plus(r->left, dh);
    r->right = Minus(r->right, dh);
    r->top = Plus(r->top, dv);
    r->bottom = Minus(r->bottom, dv);
}

SInt32 PrvLongRectWidth(const PrvLongRect* r) { return r ? Distance(r->left, r->right) : 0; }
SInt32 PrvLongRectHeight(const PrvLongRect* r) { return r ? Distance(r->top, r->bottom) : 0; }

SInt32 PrvEqualLongRect(const PrvLongRect* a, const PrvLongRect* b) {
    return (a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom)
               ? 1
               : 0;
}

// Only four zero edges count as null; an empty rectangle elsewhere, such as 5, 5, 5, 5, does not,
// nor does a null pointer.
SInt32 PrvIsNullLongRect(const PrvLongRect* r) {
    return (r && r->left == 0 && r->top == 0 && r->right == 0 && r->bottom == 0) ? 1 : 0;
}

void PrvUnionLongRect(const PrvLongRect* a, const PrvLongRect* b, PrvLongRect* out) {
    if (!a || !b || !out) return;
    *out = PrvLongRect{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                       std::max(a->bottom, b->bottom)};
}

// Rectangles that merely share an edge do not intersect: 0 to 10 and 10 to 20 give 0 and a zeroed
// result. The edges are read before the result is written, so out may be a or b.
SInt32 PrvSectLongRect(const PrvLongRect* a, const PrvLongRect* b, PrvLongRect* out) {
    if (!a || !b || !out) return 0;
    const SInt32 left = std::max(a->left, b->left), right = std::min(a->right, b->right);
    if (right > left) {
        const SInt32 top = std::max(a->top, b->top), bottom = std::min(a->bottom, b->bottom);
        if (bottom > top) {
            *out = PrvLongRect{left, top, right, bottom};
            return 1;
        }
    }
    *out = PrvLongRect{};
    return 0;
}

// Scales r from the src frame to the dst frame: with src 0 to 100 and dst 10 to 60, a left edge of
// 20 becomes 20 * 50 / 100 + 10 = 20. Fractions are cut towards zero. r must be a separate object
// from src and dst, whose edges are still read after r->left is written.
void PrvMapLongRect(PrvLongRect* r, const PrvLongRect* src, const PrvLongRect* dst) {
    if (!r || !src || !dst) return;
    const double sw = double(src->right) - src->left, sh = double(src->bottom) - src->top;
    if (sw == 0 || sh == 0) return;  // no frame to map from
    const double dw = double(dst->right) - dst->left, dh = double(dst->bottom) - dst->top;
    // Converting a double outside the 32-bit range to an integer is undefined, so the value is
    // limited first.
    auto clampToLong = [](double v) { return SInt32(std::clamp(v, -2147483648.0, 2147483647.0)); };
    r->left = clampToLong((double(r->left) - src->left) * dw / sw + dst->left);
    r->right = clampToLong(dw * (double(r->right) - src->left) / sw + dst->left);
    r->top = clampToLong((double(r->top) - src->top) * dh / sh + dst->top);
    r->bottom = clampToLong(dh * (double(r->bottom) - src->top) / sh + dst->top);
}

void PrvLongRectToRect(const PrvLongRect* r, Rect* out) {
    if (!r || !out) return;
    out->top = Low16(r->top);
    out->left = Low16(r->left);
    out->bottom = Low16(r->bottom);
    out->right = Low16(r->right);
}

void PrvRectToLongRect(const Rect* r, PrvLongRect* out) {
    if (!r || !out) return;
    *out = PrvLongRect{r->left, r->top, r->right, r->bottom};
}

void PrvRectRgnLong(RgnHandle rgn, const PrvLongRect* r) {
    if (!rgn || !r) return;
    Rect t;
    PrvLongRectToRect(r, &t);
    RectRgn(rgn, &t);
}

void PrvClipLongRect(const PrvLongRect* r) {
    if (!r) return;
    Rect t;
    PrvLongRectToRect(r, &t);
    ClipRect(&t);
}

// EraseRect paints into the current port; gw supplies only the origin, so it has to be the current
// port already.
void PrvEraseLongRect(GWorldPtr gw, const PrvLongRect* r) {
    if (!r) return;
    const Rect t = InBuffer(gw, *r);
    EraseRect(&t);
}

void PrvEraseLongOval(GWorldPtr gw, const PrvLongRect* r) {
    if (!r) return;
    const Rect t = InBuffer(gw, *r);
    EraseOval(&t);
}

void PrvCopyGWorldToGWorld(GWorldPtr src, GWorldPtr dst, const PrvLongRect* srcRect, const PrvLongRect* dstRect,
                           SInt16 mode, RgnHandle maskRgn) {
    if (!src || !dst || !srcRect || !dstRect) return;
    const Rect s = InBuffer(src, *srcRect);
    const Rect d = InBuffer(dst, *dstRect);
    // The mask is given in image coordinates, which only match the toolbox's
    // when both origins are (0, 0).
    if (!AtOrigin(src) || !AtOrigin(dst)) maskRgn = nullptr;
    CopyBits(GetPortBitMapForCopyBits(src), GetPortBitMapForCopyBits(dst), &s, &d, mode, maskRgn);
}

void PrvCopyGWorldToWindow(GWorldPtr gw, WindowRef window, const PrvLongRect& src, Rect dst, SInt16 mode,
                           RgnHandle maske) {
    if (!gw || !window) return;
    const Rect s = InBuffer(gw, src);
    // The window's port has its origin at (0, 0); the mask is in image
    // coordinates, which match only a buffer at the origin as well.
    if (!AtOrigin(gw)) maske = nullptr;
    CopyBits(GetPortBitMapForCopyBits(gw), GetPortBitMapForCopyBits(GetWindowPort(window)), &s, &dst, mode, maske);
}
