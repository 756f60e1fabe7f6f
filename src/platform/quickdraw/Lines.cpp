// Lines drawn with the pen. The pen is a rectangle of the pen size hanging
// below and to the right of the pen position; a line is everything the pen
// covers while its position steps along the line from one end to the other.

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/quickdraw/detail/Paint.h"
#include "platform/quickdraw/detail/Pixels.h"
#include "platform/quickdraw/detail/PicturesRecorder.h"
#include "platform/quickdraw/detail/Regions.h"

using namespace pv::qd::detail;

namespace {

// a / b rounded to the nearest integer, halves away from zero (b > 0).
long RoundDiv(long a, long b) { return a >= 0 ? (2 * a + b) / (2 * b) : -((-2 * a + b) / (2 * b)); }

// The area the pen covers along the line from (x0, y0) to (x1, y1). The pen
// position takes one step per pixel along the longer axis, so it visits
// every row between the ends and moves by at most one pixel per step; its x
// only ever grows or only ever shrinks. The pen rectangles reaching a row
// therefore overlap or touch, a row is one interval, and the interval's ends
// come from the first and last position rows under the pen.
MacRegion LineArea(int x0, int y0, int x1, int y1, int pw, int ph, const Rect& limit) {
    MacRegion out;
    const long dx = long(x1) - x0, dy = long(y1) - y0;
    const long steps = std::max(std::labs(dx), std::labs(dy));
    const int top = std::min(y0, y1);
    const int positionRows = int(std::labs(dy)) + 1;
    // Leftmost and rightmost pen position on each row the position visits.
    std::vector<int> lo(std::size_t(positionRows), INT_MAX), hi(std::size_t(positionRows), INT_MIN);
    for (long i = 0; i <= steps; ++i) {
        const int x = steps ? int(x0 + RoundDiv(dx * i, steps)) : x0;
        const int y = steps ? int(y0 + RoundDiv(dy * i, steps)) : y0;
        const std::size_t row = std::size_t(y - top);
        lo[row] = std::min(lo[row], x);
        hi[row] = std::max(hi[row], x);
    }
    std::vector<short> xs(2);
    const int yFrom = std::max<int>(top, limit.top), yTo = std::min<int>(top + positionRows - 1 + ph, limit.bottom);
    for (int y = yFrom; y < yTo; ++y) {
        // Position rows under the pen at row y: y - ph + 1 … y.
        const int first = std::max(0, y - top - ph + 1), last = std::min(positionRows - 1, y - top);
        if (first > last) continue;
        const int l = std::min(lo[std::size_t(first)], lo[std::size_t(last)]);
        const int r = std::max(hi[std::size_t(first)], hi[std::size_t(last)]) + pw;
        xs[0] = ClampCoord(l);
        xs[1] = ClampCoord(r);
        const short yy = ClampCoord(y), yNext = ClampCoord(long(y) + 1);
        if (xs[0] >= xs[1] || yy >= yNext) continue;
        if (!out.bands.empty() && out.bands.back().bottom == yy && out.bands.back().xs == xs)
            out.bands.back().bottom = yNext;
        else
            out.bands.push_back(RegionBand{yy, yNext, xs});
    }
    UpdateBounds(out);
    return out;
}

void DrawLineTo(short h, short v) {
    GrafPort* port = CurrentPort();
    if (!port) return;
    const Point from = port->pnLoc, to{v, h};
    if (RegionIsOpen()) RecordEdge(from, to);
    const int pw = port->pnSize.h, ph = port->pnSize.v;
    port->pnLoc = to;
    // An open picture records the line even with the pen hidden.
    pv::qd::detail::RecordLine(port, from, to, port->rgbFgColor);
    if (port->pnVis < 0 || pw <= 0 || ph <= 0) return;
    const Rect limit = DrawableBounds();
    if (EmptyRect(&limit)) return;
    // Skip lines whose whole pen path lies outside what can be drawn.
    const int left = std::min(from.h, to.h), right = std::max(from.h, to.h) + pw;
    const int top = std::min(from.v, to.v), bottom = std::max(from.v, to.v) + ph;
    if (right <= limit.left || left >= limit.right || bottom <= limit.top || top >= limit.bottom) return;
    DrawArea(LineArea(from.h, from.v, to.h, to.v, pw, ph, limit), Verb::kPaint, nullptr);
}

}  // namespace

void MoveTo(short h, short v) {
    if (GrafPort* port = CurrentPort()) port->pnLoc = Point{v, h};
}

void Move(short dh, short dv) {
    if (GrafPort* port = CurrentPort())
        port->pnLoc = Point{ClampCoord(long(port->pnLoc.v) + dv), ClampCoord(long(port->pnLoc.h) + dh)};
}

void StdLine(Point newPt) { DrawLineTo(newPt.h, newPt.v); }

void LineTo(short h, short v) {
    GrafPort* port = CurrentPort();
    if (port && port->grafProcs && port->grafProcs->lineProc) {
        port->grafProcs->lineProc(Point{v, h});
        return;
    }
    DrawLineTo(h, v);
}

void Line(short dh, short dv) {
    GrafPort* port = CurrentPort();
    if (!port) return;
    LineTo(ClampCoord(long(port->pnLoc.h) + dh), ClampCoord(long(port->pnLoc.v) + dv));
}
