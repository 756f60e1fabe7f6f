#include "bridges/PrvMacDraw.h"

#include <algorithm>
#include <cmath>

#include "bridges/PrvCoreGraphics.h"
#include "bridges/PrvGWorld.h"
#include "platform/bytes/ByteReader.h"

namespace {

constexpr SInt32 kHeaderSize = 512;
constexpr int kDeepestGroup = 32;

// Line widths by pen-size code; codes above 5 draw with the normal pen.
double PenWidth(UInt8 code) {
    constexpr double kWidths[] = {0, 0.5, 1, 2, 3.5, 5};
    return code < 6 ? kWidths[code] : 1;
}

// Corner factors by corner code; codes above 5 give square corners.
double CornerFactor(UInt8 code) {
    constexpr double kFactors[] = {0, 0.125, 0.1875, 0.25, 0.3125, 0.375};
    return code < 6 ? kFactors[code] : 0;
}

// Text sizes in points by size code.
double TextSize(UInt8 code) {
    switch (code) {
        case 1: return 9;
        case 2: return 10;
        case 4: return 14;
        case 5: return 18;
        case 6: return 24;
        case 7: return 36;
        case 8: return 48;
        default: return 12;
    }
}

SInt16 Toolbox(double v) { return SInt16(std::clamp(std::round(v), -32768.0, 32767.0)); }

class Painter {
public:
    Painter(CGContextRef c, const void* document, SInt32 end, double scale, double height)
        : c_(c), doc_(document, std::size_t(std::max<SInt32>(end, 0))), scale_(scale), height_(height) {}

    // The list from `start`: the offset after its end record, the end of
    // the data, or -1 when damaged.
    SInt32 List(SInt32 start, int depth) {
        if (depth > kDeepestGroup) return -1;
        const SInt32 end = SInt32(doc_.size());
        SInt32 o = start;
        while (o >= 0 && o < end) {
            pv::bytes::ByteReader r = doc_.slice(std::size_t(o), std::size_t(end - o));
            const UInt8 type = r.u8();
            switch (type) {
                case 0:
                    return r.fits(0, 8) ? o + 8 : -1;
                case 1:
                    o = Text(r, o);
                    break;
                case 2:
                case 3:
                    o = Line(r, o);
                    break;
                case 4:
                case 5:
                case 6:
                    o = Shape(r, o, type);
                    break;
                case 7:
                    o = r.fits(0, 28) ? o + 28 : -1;
                    break;
                case 8:
                    o = Freehand(r, o);
                    break;
                case 9:
                    o = Polygon(r, o);
                    break;
                case 10:
                    if (!r.fits(0, 40)) return -1;
                    o = List(o + 40, depth + 1);
                    break;
                default:
                    return end;
            }
        }
        return o < 0 ? -1 : end;
    }

private:
    double X(SInt16 x) const { return scale_ * x; }
    double Y(SInt16 y) const { return scale_ * y; }
    void Black() {
        CGContextSetRGBFillColor(c_, 0, 0, 0, 1);
        CGContextSetRGBStrokeColor(c_, 0, 0, 0, 1);
    }
    void Pen(const pv::bytes::ByteReader& r) { CGContextSetLineWidth(c_, PenWidth(r.at(4).u8()) * scale_); }
    // The whole part of the 16.16 value at the offset.
    static SInt16 Whole(const pv::bytes::ByteReader& r, std::size_t offset) { return r.at(offset).s16be(); }

    SInt32 Text(const pv::bytes::ByteReader& r, SInt32 o) {
        if (!r.fits(0, 28)) return -1;
        const UInt16 n = r.at(18).u16be();
        if (!r.fits(28, n)) return -1;
        const SInt16 font = r.at(13).u8();
        const double size = TextSize(r.at(14).u8()) * scale_;
        const SInt16 top = r.at(20).s16be(), left = r.at(22).s16be();
        const auto bytes = r.span().subspan(28, n);
        PrvCGDrawText(c_, reinterpret_cast<const char*>(bytes.data()), SInt32(n), X(left), Y(top), height_, font,
                      size);
        return o + 28 + n;
    }

    SInt32 Line(const pv::bytes::ByteReader& r, SInt32 o) {
        if (!r.fits(0, 24)) return -1;
        Pen(r);
        PrvCGStrokeLine(c_, X(Whole(r, 12)), Y(Whole(r, 8)), X(Whole(r, 20)), Y(Whole(r, 16)), height_);
        return o + 24;
    }

    SInt32 Shape(const pv::bytes::ByteReader& r, SInt32 o, UInt8 type) {
        if (!r.fits(0, 24)) return -1;
        Pen(r);
        const UInt8 fill = r.at(6).u8();
        Rect box;
        box.top = Toolbox(Y(Whole(r, 8)));
        box.left = Toolbox(X(Whole(r, 12)));
        box.bottom = Toolbox(Y(Whole(r, 16)));
        box.right = Toolbox(X(Whole(r, 20)));
        if (type == 4) {
            if (fill != 1) PrvCGFillRect(c_, box, height_);
            PrvCGStrokeRect(c_, box, height_);
        } else if (type == 6) {
            if (fill != 1) PrvCGFillOval(c_, box, height_);
            PrvCGStrokeOval(c_, box, height_);
        } else {
            const double radius = 10 * CornerFactor(r.at(7).u8()) * scale_;
            if (fill == 2) CGContextSetRGBFillColor(c_, 1, 1, 1, 1);
            if (fill != 1) PrvCGFillRoundRect(c_, box, radius, radius, height_);
            Black();
            PrvCGStrokeRoundRect(c_, box, radius, radius, height_);
        }
        return o + 24;
    }

    // The record of a freehand line or polygon: its size from the data size
    // at 8, or -1 when it does not fit or is shorter than its fixed part.
    static SInt64 PolyRecord(const pv::bytes::ByteReader& r, std::size_t fixedPart) {
        if (!r.fits(0, 12)) return -1;
        const SInt64 size = 12 + SInt64(r.at(8).u32be());
        if (size < SInt64(fixedPart) || !r.fits(0, UInt64(size))) return -1;
        return size;
    }

    SInt32 Freehand(const pv::bytes::ByteReader& r, SInt32 o) {
        const SInt64 size = PolyRecord(r, 40);
        if (size < 0) return -1;
        const UInt16 points = r.at(12).u16be();
        const std::size_t steps = points > 0 ? points - 1u : 0;
        if (40 + 2 * steps > std::size_t(size)) return -1;
        Pen(r);
        double y = r.at(32).s16be(), x = r.at(36).s16be();
        pv::bytes::ByteReader step = r.at(40);
        for (std::size_t i = 0; i < steps; ++i) {
            const double nx = x + step.s8(), ny = y + step.s8();
            PrvCGStrokeLine(c_, scale_ * x, scale_ * y, scale_ * nx, scale_ * ny, height_);
            x = nx;
            y = ny;
        }
        return SInt32(o + size);
    }

    SInt32 Polygon(const pv::bytes::ByteReader& r, SInt32 o) {
        const SInt64 size = PolyRecord(r, 32);
        if (size < 0) return -1;
        const UInt16 points = r.at(12).u16be();
        if (32 + 8 * std::size_t(points) > std::size_t(size)) return -1;
        Pen(r);
        CGContextBeginPath(c_);
        for (std::size_t i = 0; i < points; ++i) {
            const double y = height_ - Y(Whole(r, 32 + 8 * i)), x = X(Whole(r, 36 + 8 * i));
            if (i == 0)
                CGContextMoveToPoint(c_, x, y);
            else
                CGContextAddLineToPoint(c_, x, y);
        }
        CGContextDrawPath(c_, r.at(6).u8() == 1 ? kCGPathStroke : kCGPathFill);
        return SInt32(o + size);
    }

    CGContextRef c_;
    pv::bytes::ByteReader doc_;
    double scale_, height_;
};

bool UsableScale(double scale) { return std::isfinite(scale) && scale > 0 && scale <= 1024; }

}  // namespace

SInt32 PrvRenderMacDrawObjects(CGContextRef context, const void* document, SInt32 end, SInt32 start, double scale,
                               double height) {
    if (!context || !document || !UsableScale(scale) || start < 0) return -1;
    Painter painter(context, document, end, scale, height);
    return painter.List(start, 0);
}

SInt32 PrvRenderMacDraw(GWorldPtr gw, const void* document, SInt32 length, double scale) {
    if (!gw || !document || PrvGetPixelDepth(gw) != 32 || !UsableScale(scale)) return paramErr;
    if (length < kHeaderSize) return eofErr;
    SInt32 width = 0, height = 0;
    PrvGetGWorldSize(gw, &width, &height);
    pv::bytes::ByteReader header(document, std::size_t(length));
    const SInt16 drawingHeight = header.at(170).s16be(), drawingWidth = header.at(172).s16be();

    pv::bridges::GWorldLock lock(gw);
    CGContextRef c = PrvCreateGWorldContext(gw, false, nullptr, false);
    if (!c) return memFullErr;
    const double h = height;
    CGContextSetRGBFillColor(c, 1, 1, 1, 1);
    if (drawingWidth > 0 && drawingHeight > 0)
        CGContextFillRect(c, CGRectMake(0, h - scale * drawingHeight, scale * drawingWidth, scale * drawingHeight));
    CGContextSetRGBFillColor(c, 0, 0, 0, 1);
    CGContextSetRGBStrokeColor(c, 0, 0, 0, 1);
    const SInt32 ended = PrvRenderMacDrawObjects(c, document, length, kHeaderSize, scale, h);
    PrvReleaseContext(&c);
    return ended < 0 ? SInt32(eofErr) : SInt32(noErr);
}
