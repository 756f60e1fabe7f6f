#include "bridges/PrvClippingPath.h"

#include <algorithm>
#include <cmath>

#include "bridges/PrvCoreGraphics.h"
#include "bridges/PrvGWorld.h"
#include "platform/bytes/ByteReader.h"
#include "platform/memory/MacMemory.h"

namespace {

constexpr std::size_t kRecordSize = 26;

// A point in the context's space (y upwards).
struct Point {
    double x = 0, y = 0;
};

// One knot: the preceding control point, the anchor, the leaving control
// point.
struct Knot {
    Point before, anchor, after;
};

// Paths may reach far outside the image; beyond this the numbers only
// have to stay finite and fit the extent's integers.
double Limited(double v) { return std::clamp(v, -1.0e9, 1.0e9); }

Point ReadPoint(pv::bytes::ByteReader& r, double width, double height) {
    const double vertical = double(r.s32be()) / 16777216.0;
    const double horizontal = double(r.s32be()) / 16777216.0;
    return Point{Limited(width * horizontal), Limited(height - vertical * height)};
}

class PathPainter {
public:
    explicit PathPainter(CGContextRef c) : c_(c) {}

    // A length record: the knots after it form a new subpath.
    void BeginSubpath(bool closed) {
        EndSubpath();
        closed_ = closed;
        announced_ = true;
    }

    void AddKnot(const Knot& k, bool closedKnot) {
        if (!started_) {
            // Knots without a length record before them say it themselves.
            if (!announced_) closed_ = closedKnot;
            CGContextMoveToPoint(c_, k.anchor.x, k.anchor.y);
            first_ = k;
            started_ = true;
        } else {
            CGContextAddCurveToPoint(c_, last_.after.x, last_.after.y, k.before.x, k.before.y, k.anchor.x, k.anchor.y);
        }
        last_ = k;
    }

    // A closed subpath ends with the curve back to its first anchor; the
    // fill closes an open one with a straight line.
    void EndSubpath() {
        if (started_) {
            if (closed_)
                CGContextAddCurveToPoint(c_, last_.after.x, last_.after.y, first_.before.x, first_.before.y,
                                         first_.anchor.x, first_.anchor.y);
            CGContextClosePath(c_);
        }
        started_ = announced_ = false;
    }

private:
    CGContextRef c_;
    bool started_ = false, announced_ = false, closed_ = true;
    Knot first_, last_;
};

}  // namespace

SInt32 PrvRenderClippingPath(GWorldPtr gw, Handle pathData, SInt32 length, bool& top, bool& left, bool& bottom,
                             bool& right, SInt32& minColumn, SInt32& minRow, SInt32& maxColumn, SInt32& maxRow) {
    top = left = bottom = right = false;
    minColumn = minRow = maxColumn = maxRow = 0;
    if (!gw || PrvGetPixelDepth(gw) != 32) return paramErr;
    SInt32 width = 0, height = 0;
    PrvGetGWorldSize(gw, &width, &height);
    if (width < 1 || height < 1) return paramErr;
    minColumn = width;
    minRow = height;

    // The data never reach past the block that holds them; a path is made
    // of whole records.
    const Size held = pathData && *pathData ? GetHandleSize(pathData) : 0;
    const std::size_t bytes = std::size_t(std::clamp<Size>(length, 0, held));
    if (bytes % kRecordSize != 0) return eofErr;

    pv::bridges::GWorldLock lock(gw);
    CGContextRef c = PrvCreateGWorldContext(gw, false, nullptr, false);
    if (!c) return memFullErr;
    CGContextSetRGBFillColor(c, 1, 1, 1, 1);
    CGContextFillRect(c, CGRectMake(0, 0, width, height));
    CGContextSetRGBFillColor(c, 0, 0, 0, 1);
    CGContextSetRGBStrokeColor(c, 0, 0, 0, 1);
    CGContextBeginPath(c);

    const SInt8 state = bytes > 0 ? HGetState(pathData) : 0;
    if (bytes > 0) HLock(pathData);
    PathPainter painter(c);
    pv::bytes::ByteReader data(bytes > 0 ? *pathData : nullptr, bytes);
    while (data.remaining() >= kRecordSize) {
        pv::bytes::ByteReader r = data.sub(kRecordSize);
        const UInt16 selector = r.u16be();
        if (selector == 0 || selector == 3) {
            painter.BeginSubpath(selector == 0);
        } else if (selector == 1 || selector == 2 || selector == 4 || selector == 5) {
            Knot k;
            k.before = ReadPoint(r, width, height);
            k.anchor = ReadPoint(r, width, height);
            k.after = ReadPoint(r, width, height);
            painter.AddKnot(k, selector <= 2);
            // The anchor in toolbox rows and columns.
            const SInt32 column = SInt32(std::trunc(k.anchor.x));
            const SInt32 row = SInt32(double(height) - std::trunc(k.anchor.y));
            if (column <= 2) left = true;
            if (column >= width - 3) right = true;
            if (row <= 2) top = true;
            if (row >= height - 3) bottom = true;
            minColumn = std::min(minColumn, column);
            maxColumn = std::max(maxColumn, column);
            minRow = std::min(minRow, row);
            maxRow = std::max(maxRow, row);
        }
    }
    painter.EndSubpath();
    CGContextDrawPath(c, kCGPathEOFill);
    if (bytes > 0) HSetState(pathData, state);
    PrvReleaseContext(&c);
    return noErr;
}
