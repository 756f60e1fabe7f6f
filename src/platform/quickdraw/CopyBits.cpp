// Bit transfer between pixel maps: CopyBits, CopyMask, CopyDeepMask and
// ScrollRect (Inside Macintosh: Imaging With QuickDraw, chapters 3 and 4).
//
// One transfer runs in three steps. The geometry step maps every destination
// column and row onto a source column and row by pixel centres (nearest
// neighbour: destination pixel j of dn pixels samples source pixel
// floor((j + 1/2) * sn / dn)), and cuts the destination rectangle to the
// pixels that are inside the destination's bounds, whose source (and mask)
// pixel is inside its map, and that the clip allows: the current port's clip
// and visible regions when the destination is that port's pixel map, and the
// mask region. The plan step picks the cheapest way to produce destination
// pixel values (plain row copies for maps of one format, a 256-entry lookup
// for indexed sources, colour conversion otherwise) and builds the lookup
// tables once. The span step then runs over each clipped run of a row.
//
// Colours: indexed pixels take their colour from the map's table (the
// standard table of the depth when it has none); indexed destinations take
// the first entry of exactly the colour, else the nearest entry. 16-bit pixels
// are 5-5-5, 32-bit pixels the bytes alpha, red, green, blue. A copy between
// maps of the same format moves pixel values unchanged, so a 32-bit copy
// keeps the alpha byte (the application keeps alpha, or the black of CMYK
// images, in that byte). Other sources give alpha 0; the combining modes
// leave the destination's alpha byte as it was. ditherCopy copies without
// dithering, hilite copies like srcCopy.
//
// Modes with a 1-bit source: when the current port's colours are not black
// on white, set bits stand for the foreground and clear bits for the
// background colour. srcOr paints set bits in the foreground colour, srcBic
// paints them in the background colour, srcXor inverts the destination under
// them; the not- modes do the same for clear bits. With deeper sources the
// boolean modes work on the colour components with black as "ink": srcOr
// keeps the darker bits (d AND s), srcXor inverts where the source is dark,
// srcBic whitens where it is dark; the not- modes invert the source colour
// first. The arithmetic modes work on the 8-bit components: blend weights
// source and destination equally, addPin limits the sum at white, subPin
// limits the difference (destination minus source) at black, addOver and
// subOver wrap around, addMax and adMin take the larger and smaller
// component. Pattern modes given to CopyBits act as their source modes;
// unknown modes copy.

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/detail/Convert.h"
#include "platform/quickdraw/detail/Paint.h"
#include "platform/quickdraw/detail/Pixels.h"
#include "platform/quickdraw/detail/PicturesRecorder.h"
#include "platform/quickdraw/detail/Regions.h"

using namespace pv::qd::detail;

namespace {

// ---- Transfer modes

enum class Op : UInt8 {
    kCopy,         // srcCopy, ditherCopy, hilite
    kTransparent,  // copies source pixels other than the background colour
    kOr, kXor, kBic,
    kBlend, kAddPin, kAddOver, kSubPin, kSubOver, kAddMax, kAdMin,
    kPaintFore, kPaintBack, kInvertDest,  // srcOr, srcBic, srcXor with a 1-bit source
};

struct Mode {
    Op op = Op::kCopy;
    bool invertSource = false;  // not- modes
};

Mode DecodeMode(short mode, bool oneBitSource) {
    int base = mode & 0x3F;  // ditherCopy (64) and higher flags do not change the colours
    if (base >= patCopy && base <= notPatBic) base -= patCopy;
    Mode m;
    if (base <= notSrcBic) {
        m.invertSource = base >= notSrcCopy;
        switch (base & 3) {
            case srcCopy: m.op = Op::kCopy; break;
            case srcOr: m.op = oneBitSource ? Op::kPaintFore : Op::kOr; break;
            case srcXor: m.op = oneBitSource ? Op::kInvertDest : Op::kXor; break;
            default: m.op = oneBitSource ? Op::kPaintBack : Op::kBic; break;
        }
        return m;
    }
    switch (base) {
        case blend: m.op = Op::kBlend; break;
        case addPin: m.op = Op::kAddPin; break;
        case addOver: m.op = Op::kAddOver; break;
        case subPin: m.op = Op::kSubPin; break;
        case transparent: m.op = Op::kTransparent; break;
        case addMax: m.op = Op::kAddMax; break;
        case subOver: m.op = Op::kSubOver; break;
        case adMin: m.op = Op::kAdMin; break;
        case grayishTextOr: m.op = oneBitSource ? Op::kPaintFore : Op::kOr; break;
        default: m.op = Op::kCopy; break;  // hilite and unknown modes
    }
    return m;
}

bool Replaces(Op op) { return op == Op::kCopy || op == Op::kTransparent; }
bool PaintsBits(Op op) { return op == Op::kPaintFore || op == Op::kPaintBack || op == Op::kInvertDest; }

// Weight of the source in blend, and the limits of addPin and subPin: the
// port keeps no operation colour, so these are fixed.
constexpr UInt32 kBlendWeight = 128;  // of 255
constexpr UInt32 kAddPinLimit = 255;
constexpr UInt32 kSubPinLimit = 0;

template <class F>
inline Argb PerComponent(Argb s, Argb d, F f) {
    return (d & 0xFF000000u) | (f((s >> 16) & 0xFF, (d >> 16) & 0xFF) << 16) |
           (f((s >> 8) & 0xFF, (d >> 8) & 0xFF) << 8) | f(s & 0xFF, d & 0xFF);
}

// out = op(source colour, destination colour) for the combining modes.
void Combine(Op op, const Argb* s, const Argb* d, int n, Argb* out) {
    switch (op) {
        case Op::kOr:
            for (int j = 0; j < n; ++j) out[j] = (d[j] & 0xFF000000u) | (s[j] & d[j] & kRgbBits);
            break;
        case Op::kXor:
            for (int j = 0; j < n; ++j) out[j] = (d[j] & 0xFF000000u) | (~(s[j] ^ d[j]) & kRgbBits);
            break;
        case Op::kBic:
            for (int j = 0; j < n; ++j) out[j] = (d[j] & 0xFF000000u) | ((d[j] | ~s[j]) & kRgbBits);
            break;
        case Op::kBlend:
            for (int j = 0; j < n; ++j)
                out[j] = PerComponent(s[j], d[j], [](UInt32 a, UInt32 b) {
                    return (a * kBlendWeight + b * (255 - kBlendWeight) + 127) / 255;
                });
            break;
        case Op::kAddPin:
            for (int j = 0; j < n; ++j)
                out[j] = PerComponent(s[j], d[j], [](UInt32 a, UInt32 b) { return std::min(a + b, kAddPinLimit); });
            break;
        case Op::kAddOver:
            for (int j = 0; j < n; ++j)
                out[j] = PerComponent(s[j], d[j], [](UInt32 a, UInt32 b) { return (a + b) & 0xFF; });
            break;
        case Op::kSubPin:
            for (int j = 0; j < n; ++j)
                out[j] = PerComponent(s[j], d[j], [](UInt32 a, UInt32 b) {
                    return b > a + kSubPinLimit ? b - a : kSubPinLimit;
                });
            break;
        case Op::kSubOver:
            for (int j = 0; j < n; ++j)
                out[j] = PerComponent(s[j], d[j], [](UInt32 a, UInt32 b) { return (b - a) & 0xFF; });
            break;
        case Op::kAddMax:
            for (int j = 0; j < n; ++j)
                out[j] = PerComponent(s[j], d[j], [](UInt32 a, UInt32 b) { return std::max(a, b); });
            break;
        case Op::kAdMin:
            for (int j = 0; j < n; ++j)
                out[j] = PerComponent(s[j], d[j], [](UInt32 a, UInt32 b) { return std::min(a, b); });
            break;
        default:
            std::copy(s, s + n, out);
            break;
    }
}

// out = colour c where the mask is black, d where it is white, mixed by the
// mask's components in between (alpha by their mean).
void BlendByMask(const Argb* c, const Argb* d, const Argb* m, int n, Argb* out) {
    for (int j = 0; j < n; ++j) {
        const UInt32 mr = (m[j] >> 16) & 0xFF, mg = (m[j] >> 8) & 0xFF, mb = m[j] & 0xFF;
        auto mix = [](UInt32 a, UInt32 b, UInt32 keep) { return (a * (255 - keep) + b * keep + 127) / 255; };
        const UInt32 ma = (mr + mg + mb + 1) / 3;
        out[j] = (mix(c[j] >> 24, d[j] >> 24, ma) << 24) | (mix((c[j] >> 16) & 0xFF, (d[j] >> 16) & 0xFF, mr) << 16) |
                 (mix((c[j] >> 8) & 0xFF, (d[j] >> 8) & 0xFF, mg) << 8) | mix(c[j] & 0xFF, d[j] & 0xFF, mb);
    }
}

// ---- Geometry

// Source pixel (0 … sn - 1) sampled by destination pixel j of dn pixels.
inline int MapIndex(long j, long sn, long dn) { return int(((2 * SInt64(j) + 1) * sn) / (2 * SInt64(dn))); }

// One axis of the mapping from a destination rectangle side [dStart, dStart
// + dn) onto a source side [sStart, sStart + sn).
struct Axis {
    int dStart, dn, sStart, sn;
    int At(int d) const { return sStart + MapIndex(d - dStart, sn, dn); }
};

// Cuts the destination run [lo, hi) to the pixels whose source lies in
// [bLo, bHi). The mapping does not decrease, so those pixels are one run.
void TrimAxis(int& lo, int& hi, const Axis& a, int bLo, int bHi) {
    while (lo < hi && a.At(lo) < bLo) ++lo;
    while (lo < hi && a.At(hi - 1) >= bHi) --hi;
}

// Source coordinate, minus origin, of every destination pixel of [lo, hi).
std::vector<int> BuildAxis(int lo, int hi, const Axis& a, int origin) {
    std::vector<int> out(std::size_t(std::max(0, hi - lo)));
    for (int d = lo; d < hi; ++d) out[std::size_t(d - lo)] = a.At(d) - origin;
    return out;
}

struct RegionOwner {
    RgnHandle rgn = nullptr;
    RegionOwner() = default;
    RegionOwner(const RegionOwner&) = delete;
    RegionOwner& operator=(const RegionOwner&) = delete;
    ~RegionOwner() {
        if (rgn) DisposeRgn(rgn);
    }
};

struct PtrOwner {
    Ptr p = nullptr;
    PtrOwner() = default;
    PtrOwner(const PtrOwner&) = delete;
    PtrOwner& operator=(const PtrOwner&) = delete;
    ~PtrOwner() {
        if (p) DisposePtr(p);
    }
};

// Calls fn(y, x0, x1) for every run of the region (every row of clip when
// there is no region) inside clip, top row first.
template <class F>
void ForEachRun(const MacRegion* rgn, const Rect& clip, F&& fn) {
    if (!rgn) {
        for (int y = clip.top; y < clip.bottom; ++y) fn(y, int(clip.left), int(clip.right));
        return;
    }
    for (const RegionBand& b : rgn->bands) {
        const int y0 = std::max<int>(b.top, clip.top), y1 = std::min<int>(b.bottom, clip.bottom);
        for (int y = y0; y < y1; ++y)
            for (std::size_t i = 0; i + 1 < b.xs.size(); i += 2) {
                const int x0 = std::max<int>(b.xs[i], clip.left), x1 = std::min<int>(b.xs[i + 1], clip.right);
                if (x0 < x1) fn(y, x0, x1);
            }
    }
}

inline bool SameColor(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// ---- The transfer

struct Request {
    const PixMap* src = nullptr;
    const PixMap* mask = nullptr;  // CopyMask and CopyDeepMask
    const PixMap* dst = nullptr;
    Rect srcRect, maskRect, dstRect;
    short mode = srcCopy;
    RgnHandle maskRgn = nullptr;
    bool clipToPort = true;  // ScrollRect clips by itself
    bool colorize = true;    // ScrollRect moves pixels unchanged
};

class Transfer {
public:
    explicit Transfer(const Request& rq) : rq_(rq) {}
    OSErr Run();

private:
    enum class Path { kSameFormat, kIndexedLookup, kConvert };

    bool Clip();
    OSErr HandleOverlap();
    void RunStaged();
    void Plan();
    void DoRun(int y, int x0, int x1, const UInt8* srow);
    void RunSameFormat(const UInt8* srow, UInt8* drow, const int* cols, int dx, int n, UInt8* wm);
    void RunConvert(const UInt8* srow, UInt8* drow, const int* cols, int k0, int dx, int n, UInt8* wm, int y);

    const Request& rq_;
    const PixMap* src_ = nullptr;
    const PixMap* dst_ = nullptr;
    const PixMap* mask_ = nullptr;
    PixMap detached_;  // a private copy of the source rows when they share memory with the destination
    PtrOwner detachedPixels_;
    bool staged_ = false;  // rows of one map: each source row is copied aside just before use
    std::vector<UInt8> stagedRow_;
    RegionOwner ownedClip_;
    const MacRegion* region_ = nullptr;
    Rect clip_{};  // destination pixels that may change, before the region
    std::vector<int> sx_, sy_, mx_, my_, dx_;
    bool unscaledX_ = false;

    Mode mode_;
    Path path_ = Path::kConvert;
    bool oneBitMask_ = false;
    bool keepAlpha_ = false;
    bool needDest_ = false;
    UInt32 paintBit_ = 1;               // PaintsBits: the source bit value that paints
    Argb paintColor_ = 0;               // kPaintFore, kPaintBack
    std::array<Argb, 256> srcArgb_{};   // indexed source: colour of each entry
    std::array<UInt32, 256> srcToDst_{};  // indexed source: destination pixel of each entry
    std::array<UInt8, 256> srcKeep_{};    // indexed source, kTransparent: entry is copied
    std::array<Argb, 256> dstArgb_{};
    std::array<Argb, 256> maskArgb_{};
    UInt32 directKey_ = 0, directKeyBits_ = 0;  // direct source, kTransparent: background value
    std::unique_ptr<ColorPacker> packer_;

    std::vector<UInt32> raw_, out_, draw_, mraw_;
    std::vector<Argb> col_, dcol_, mcol_;
    std::vector<UInt8> wm_;
};

bool Transfer::Clip() {
    const Rect& sr = rq_.srcRect;
    const Rect& dr = rq_.dstRect;
    const int sw = sr.right - sr.left, sh = sr.bottom - sr.top;
    const int dw = dr.right - dr.left, dh = dr.bottom - dr.top;
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return false;

    int left = std::max<int>(dr.left, dst_->bounds.left), right = std::min<int>(dr.right, dst_->bounds.right);
    int top = std::max<int>(dr.top, dst_->bounds.top), bottom = std::min<int>(dr.bottom, dst_->bounds.bottom);

    const Axis ax{dr.left, dw, sr.left, sw}, ay{dr.top, dh, sr.top, sh};
    TrimAxis(left, right, ax, src_->bounds.left, src_->bounds.right);
    TrimAxis(top, bottom, ay, src_->bounds.top, src_->bounds.bottom);

    Axis mx{}, my{};
    if (mask_) {
        const Rect& mr = rq_.maskRect;
        const int mw = mr.right - mr.left, mh = mr.bottom - mr.top;
        if (mw <= 0 || mh <= 0) return false;
        mx = Axis{dr.left, dw, mr.left, mw};
        my = Axis{dr.top, dh, mr.top, mh};
        TrimAxis(left, right, mx, mask_->bounds.left, mask_->bounds.right);
        TrimAxis(top, bottom, my, mask_->bounds.top, mask_->bounds.bottom);
    }
    if (left >= right || top >= bottom) return false;

    // The regions: the port's clip and visible regions when drawing into the
    // current port's pixels, and the mask region.
    RgnHandle portClip = nullptr;
    GrafPort* port = CurrentPort();
    if (rq_.clipToPort && port && port->portPixMap && *port->portPixMap &&
        (*port->portPixMap)->baseAddr == dst_->baseAddr) {
        portClip = EffectiveClip(*port);
        if (!portClip) throw std::bad_alloc();
        ownedClip_.rgn = portClip;
        // The port's regions are in the coordinates of its own pixel map.
        const PixMap& ppm = **port->portPixMap;
        const int oh = dst_->bounds.left - ppm.bounds.left, ov = dst_->bounds.top - ppm.bounds.top;
        if (oh != 0 || ov != 0) OffsetRgn(portClip, short(oh), short(ov));
    }
    if (portClip && rq_.maskRgn) {
        SectRgn(portClip, rq_.maskRgn, portClip);
        region_ = *portClip;
    } else if (portClip) {
        region_ = *portClip;
    } else if (rq_.maskRgn && *rq_.maskRgn) {
        region_ = *rq_.maskRgn;
    }
    if (region_) {
        if (region_->bands.empty()) return false;
        const Rect& bb = region_->rgnBBox;
        left = std::max<int>(left, bb.left);
        right = std::min<int>(right, bb.right);
        top = std::max<int>(top, bb.top);
        bottom = std::min<int>(bottom, bb.bottom);
        if (left >= right || top >= bottom) return false;
    }
    clip_ = Rect{short(top), short(left), short(bottom), short(right)};

    sx_ = BuildAxis(left, right, ax, src_->bounds.left);
    sy_ = BuildAxis(top, bottom, ay, 0);
    unscaledX_ = sw == dw;
    if (mask_) {
        mx_ = BuildAxis(left, right, mx, mask_->bounds.left);
        my_ = BuildAxis(top, bottom, my, 0);
    }
    dx_.resize(std::size_t(right - left));
    for (int x = left; x < right; ++x) dx_[std::size_t(x - left)] = x - dst_->bounds.left;
    return true;
}

// A copy within one map (or between maps sharing memory) must read every
// source pixel before it is overwritten. When rows map one to one within one
// map, rows are done in an order that reads each source row before it is
// written, each copied aside first (a run may shift within its row);
// otherwise the source rows are copied aside as a whole.
OSErr Transfer::HandleOverlap() {
    const int syMin = sy_.front(), syMax = sy_.back();
    const auto* s0 = Row(*src_, syMin);
    const auto* s1 = Row(*src_, syMax) + src_->rowBytes;
    const auto* d0 = Row(*dst_, clip_.top);
    const auto* d1 = Row(*dst_, clip_.bottom - 1) + dst_->rowBytes;
    const auto lo = [](const UInt8* a, const UInt8* b) { return std::less<const UInt8*>()(a, b); };
    if (!lo(s0, d1) || !lo(d0, s1)) return noErr;
    const bool rowsOneToOne = rq_.srcRect.bottom - rq_.srcRect.top == rq_.dstRect.bottom - rq_.dstRect.top;
    if (rowsOneToOne && src_->baseAddr == dst_->baseAddr && src_->rowBytes == dst_->rowBytes) {
        staged_ = true;
        stagedRow_.resize(std::size_t(src_->rowBytes));
        return noErr;
    }
    const Size bytes = Size(s1 - s0);
    detachedPixels_.p = NewPtr(bytes);
    if (!detachedPixels_.p) return memFullErr;
    std::memcpy(detachedPixels_.p, s0, std::size_t(bytes));
    detached_ = *src_;
    detached_.baseAddr = detachedPixels_.p;
    detached_.bounds.top = short(syMin);
    detached_.bounds.bottom = short(syMax + 1);
    src_ = &detached_;
    return noErr;
}

void Transfer::RunStaged() {
    struct Run {
        int y, x0, x1;
    };
    std::vector<Run> runs;
    ForEachRun(region_, clip_, [&runs](int y, int x0, int x1) { runs.push_back(Run{y, x0, x1}); });
    // Destination rows after their source rows in memory are done bottom up.
    const bool bottomUp = std::less<const UInt8*>()(Row(*src_, sy_.front()), Row(*dst_, clip_.top));
    if (bottomUp) std::reverse(runs.begin(), runs.end());
    int staged = INT_MIN;
    for (const Run& r : runs) {
        if (r.y != staged) {
            std::memcpy(stagedRow_.data(), Row(*src_, sy_[std::size_t(r.y - clip_.top)]), stagedRow_.size());
            staged = r.y;
        }
        DoRun(r.y, r.x0, r.x1, stagedRow_.data());
    }
}

void Transfer::Plan() {
    const int sd = src_->pixelSize;
    mode_ = DecodeMode(rq_.mode, sd == 1);
    const Op op = mode_.op;

    GrafPort* port = CurrentPort();
    const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
    const RGBColor fore = port ? port->rgbFgColor : black;
    const RGBColor back = port ? port->rgbBkColor : white;
    const bool colorize = rq_.colorize && sd == 1 && !(SameColor(fore, black) && SameColor(back, white));

    oneBitMask_ = mask_ && mask_->pixelSize == 1;
    const bool deepMask = mask_ && !oneBitMask_;
    keepAlpha_ = !Replaces(op);
    needDest_ = deepMask || !(Replaces(op) || op == Op::kPaintFore || op == Op::kPaintBack);

    if (Replaces(op) && !deepMask && !mode_.invertSource && !colorize && SamePixelFormat(*src_, *dst_))
        path_ = Path::kSameFormat;
    else if (Replaces(op) && !deepMask && Indexed(*src_))
        path_ = Path::kIndexedLookup;
    else
        path_ = Path::kConvert;

    // Only the converting path packs colours pixel by pixel; the others need
    // the destination table for at most 256 colours.
    const long pixels = long(clip_.right - clip_.left) * (clip_.bottom - clip_.top);
    packer_ = std::make_unique<ColorPacker>(*dst_, path_ == Path::kConvert ? pixels : 0);

    if (Indexed(*src_)) {
        std::array<RGBColor, 256> colors = TableColors(*src_);
        if (colorize) {
            colors[0] = back;
            colors[1] = fore;
        }
        if (mode_.invertSource) {
            if (sd == 1) std::swap(colors[0], colors[1]);
            else
                for (RGBColor& c : colors) InvertColor(&c);
        }
        const int entries = 1 << sd;
        const Argb backKey = ToArgb(back);
        for (int i = 0; i < entries; ++i) {
            srcArgb_[i] = ToArgb(colors[i]);
            srcToDst_[i] = packer_->PackExact(colors[i]);
            srcKeep_[i] = srcArgb_[i] != backKey;
        }
    } else {
        directKeyBits_ = sd == 32 ? kRgbBits : 0x7FFFu;
        directKey_ = sd == 32 ? ToArgb(back) : Pack555(ToArgb(back));
    }
    if (Indexed(*dst_)) {
        const auto colors = TableColors(*dst_);
        for (int i = 0; i < 256; ++i) dstArgb_[i] = ToArgb(colors[i]);
    }
    if (deepMask && Indexed(*mask_)) {
        const auto colors = TableColors(*mask_);
        for (int i = 0; i < 256; ++i) maskArgb_[i] = ToArgb(colors[i]);
    }
    paintBit_ = mode_.invertSource ? 0 : 1;
    paintColor_ = ToArgb(op == Op::kPaintBack ? back : fore);

    const std::size_t n = std::size_t(clip_.right - clip_.left);
    raw_.resize(n);
    out_.resize(n);
    wm_.resize(n);
    if (path_ == Path::kConvert) {
        col_.resize(n);
        if (needDest_) {
            draw_.resize(n);
            dcol_.resize(n);
        }
    }
    if (mask_) {
        mraw_.resize(n);
        if (deepMask) mcol_.resize(n);
    }
}

void Transfer::RunSameFormat(const UInt8* srow, UInt8* drow, const int* cols, int dx, int n, UInt8* wm) {
    const int depth = dst_->pixelSize;
    if (!wm && mode_.op == Op::kCopy) {
        if (unscaledX_ && depth >= 8) {
            const int bpp = depth / 8;
            std::memmove(drow + std::ptrdiff_t(dx) * bpp, srow + std::ptrdiff_t(cols[0]) * bpp,
                         std::size_t(n) * std::size_t(bpp));
            return;
        }
        if (unscaledX_ && (dx * depth) % 8 == 0 && (cols[0] * depth) % 8 == 0) {
            // Whole bytes at once, the few pixels of a last partial byte singly.
            const int bytes = n * depth / 8, done = bytes * 8 / depth;
            std::memmove(drow + dx * depth / 8, srow + cols[0] * depth / 8, std::size_t(bytes));
            if (done < n) {
                FetchRow(depth, srow, cols + done, n - done, raw_.data());
                StoreRow(depth, drow, dx + done, n - done, raw_.data(), nullptr, false);
            }
            return;
        }
        switch (depth) {
            case 32:
                for (int j = 0; j < n; ++j) std::memcpy(drow + std::ptrdiff_t(dx + j) * 4, srow + std::ptrdiff_t(cols[j]) * 4, 4);
                return;
            case 16:
                for (int j = 0; j < n; ++j) std::memcpy(drow + std::ptrdiff_t(dx + j) * 2, srow + std::ptrdiff_t(cols[j]) * 2, 2);
                return;
            case 8:
                for (int j = 0; j < n; ++j) drow[dx + j] = srow[cols[j]];
                return;
            default: break;
        }
    }
    UInt32* raw = raw_.data();
    FetchRow(depth, srow, cols, n, raw);
    if (mode_.op == Op::kTransparent) {
        UInt8* keep = wm_.data();
        if (Indexed(*src_)) {
            for (int j = 0; j < n; ++j) keep[j] = UInt8((wm ? wm[j] : 1) & srcKeep_[raw[j] & 0xFF]);
        } else {
            for (int j = 0; j < n; ++j)
                keep[j] = UInt8((wm ? wm[j] : 1) & ((raw[j] & directKeyBits_) != directKey_ ? 1 : 0));
        }
        wm = keep;
    }
    StoreRow(depth, drow, dx, n, raw, wm, false);
}

void Transfer::RunConvert(const UInt8* srow, UInt8* drow, const int* cols, int k0, int dx, int n, UInt8* wm,
                          int y) {
    const int sd = src_->pixelSize, dd = dst_->pixelSize;
    const Op op = mode_.op;
    UInt32* raw = raw_.data();
    Argb* col = col_.data();
    FetchRow(sd, srow, cols, n, raw);

    // Which pixels change.
    if (PaintsBits(op)) {
        UInt8* paint = wm_.data();
        for (int j = 0; j < n; ++j) paint[j] = UInt8((wm ? wm[j] : 1) & (raw[j] == paintBit_ ? 1 : 0));
        wm = paint;
    } else if (op == Op::kTransparent) {
        UInt8* keep = wm_.data();
        if (Indexed(*src_)) {
            for (int j = 0; j < n; ++j) keep[j] = UInt8((wm ? wm[j] : 1) & srcKeep_[raw[j] & 0xFF]);
        } else {
            for (int j = 0; j < n; ++j)
                keep[j] = UInt8((wm ? wm[j] : 1) & ((raw[j] & directKeyBits_) != directKey_ ? 1 : 0));
        }
        wm = keep;
    }

    Argb* dcol = nullptr;
    if (needDest_) {
        dcol = dcol_.data();
        FetchRow(dd, drow, dx_.data() + k0, n, draw_.data());
        RowToArgb(dd, draw_.data(), n, dstArgb_.data(), dcol);
    }

    // The colour each pixel gets.
    if (op == Op::kPaintFore || op == Op::kPaintBack) {
        std::fill(col, col + n, paintColor_);
    } else if (op == Op::kInvertDest) {
        for (int j = 0; j < n; ++j) col[j] = dcol[j] ^ kRgbBits;
    } else {
        RowToArgb(sd, raw, n, srcArgb_.data(), col);
        if (mode_.invertSource && !Indexed(*src_))
            for (int j = 0; j < n; ++j) col[j] ^= kRgbBits;
        if (!Replaces(op)) Combine(op, col, dcol, n, col);
    }
    if (!mcol_.empty()) {
        const int my = my_[std::size_t(y - clip_.top)];
        FetchRow(mask_->pixelSize, Row(*mask_, my), mx_.data() + k0, n, mraw_.data());
        RowToArgb(mask_->pixelSize, mraw_.data(), n, maskArgb_.data(), mcol_.data());
        BlendByMask(col, dcol, mcol_.data(), n, col);
    }
    packer_->PackRow(col, n, out_.data());
    StoreRow(dd, drow, dx, n, out_.data(), wm, keepAlpha_);
}

void Transfer::DoRun(int y, int x0, int x1, const UInt8* srow) {
    const int k0 = x0 - clip_.left, n = x1 - x0;
    UInt8* drow = Row(*dst_, y);
    const int* cols = sx_.data() + k0;
    const int dx = dx_[std::size_t(k0)];

    // A 1-bit mask decides which pixels are written at all.
    UInt8* wm = nullptr;
    if (oneBitMask_) {
        const int my = my_[std::size_t(y - clip_.top)];
        FetchRow(1, Row(*mask_, my), mx_.data() + k0, n, mraw_.data());
        wm = wm_.data();
        for (int j = 0; j < n; ++j) wm[j] = UInt8(mraw_[std::size_t(j)]);
    }

    switch (path_) {
        case Path::kSameFormat:
            RunSameFormat(srow, drow, cols, dx, n, wm);
            break;
        case Path::kIndexedLookup: {
            UInt32* raw = raw_.data();
            FetchRow(src_->pixelSize, srow, cols, n, raw);
            if (mode_.op == Op::kTransparent) {
                UInt8* keep = wm_.data();
                for (int j = 0; j < n; ++j) keep[j] = UInt8((wm ? wm[j] : 1) & srcKeep_[raw[j] & 0xFF]);
                wm = keep;
            }
            UInt32* out = out_.data();
            for (int j = 0; j < n; ++j) out[j] = srcToDst_[raw[j] & 0xFF];
            StoreRow(dst_->pixelSize, drow, dx, n, out, wm, false);
            break;
        }
        case Path::kConvert:
            RunConvert(srow, drow, cols, k0, dx, n, wm, y);
            break;
    }
}

OSErr Transfer::Run() {
    src_ = rq_.src;
    dst_ = rq_.dst;
    mask_ = rq_.mask;
    if (!src_ || !dst_ || !UsablePixMap(*src_) || !UsablePixMap(*dst_) || (mask_ && !UsablePixMap(*mask_)))
        return paramErr;
    try {
        if (!Clip()) return noErr;
        if (OSErr err = HandleOverlap(); err != noErr) return err;
        Plan();
        NoteChanged(*dst_, clip_.left, clip_.top, clip_.right, clip_.bottom);
        if (staged_) {
            RunStaged();
        } else {
            ForEachRun(region_, clip_, [this](int y, int x0, int x1) {
                DoRun(y, x0, x1, Row(*src_, sy_[std::size_t(y - clip_.top)]));
            });
        }
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    return noErr;
}

OSErr RunTransfer(const Request& rq) {
    Transfer t(rq);
    return t.Run();
}

}  // namespace

void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect, short mode,
              RgnHandle maskRgn) {
    if (!srcRect || !dstRect) {
        SetQDError(paramErr);
        return;
    }
    Request rq;
    rq.src = srcBits;
    rq.dst = dstBits;
    rq.srcRect = *srcRect;
    rq.dstRect = *dstRect;
    rq.mode = mode;
    rq.maskRgn = maskRgn;
    pv::qd::detail::RecordCopyBits(srcBits, dstBits, srcRect, dstRect, mode, maskRgn);
    SetQDError(RunTransfer(rq));
}

void CopyDeepMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits, const Rect* srcRect,
                  const Rect* maskRect, const Rect* dstRect, short mode, RgnHandle maskRgn) {
    if (!srcRect || !dstRect || !maskRect || !maskBits) {
        SetQDError(paramErr);
        return;
    }
    Request rq;
    rq.src = srcBits;
    rq.mask = maskBits;
    rq.dst = dstBits;
    rq.srcRect = *srcRect;
    rq.maskRect = *maskRect;
    rq.dstRect = *dstRect;
    rq.mode = mode;
    rq.maskRgn = maskRgn;
    SetQDError(RunTransfer(rq));
}

void CopyMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits, const Rect* srcRect,
              const Rect* maskRect, const Rect* dstRect) {
    CopyDeepMask(srcBits, maskBits, dstBits, srcRect, maskRect, dstRect, srcCopy, nullptr);
}

void ScrollRect(const Rect* r, short dh, short dv, RgnHandle updateRgn) {
    if (updateRgn) SetEmptyRgn(updateRgn);
    GrafPort* port = CurrentPort();
    if (!r || !port || !port->portPixMap || !*port->portPixMap) return;
    const PixMap& pm = **port->portPixMap;
    if (!UsablePixMap(pm)) {
        SetQDError(paramErr);
        return;
    }
    Rect inside;
    if (!SectRect(r, &pm.bounds, &inside)) return;

    RegionOwner area, moved, uncovered, box;
    area.rgn = EffectiveClip(*port);
    moved.rgn = NewRgn();
    uncovered.rgn = NewRgn();
    box.rgn = NewRgn();
    if (!area.rgn || !moved.rgn || !uncovered.rgn || !box.rgn) {
        SetQDError(memFullErr);
        return;
    }
    // The pixels that may move and the part of them that lands inside again.
    RectRgn(box.rgn, &inside);
    SectRgn(area.rgn, box.rgn, area.rgn);
    // A shift as large as the rectangle moves nothing into it (and must not
    // carry region coordinates past the 16-bit range).
    if (std::abs(int(dh)) < inside.right - inside.left && std::abs(int(dv)) < inside.bottom - inside.top) {
        CopyRgn(area.rgn, moved.rgn);
        OffsetRgn(moved.rgn, dh, dv);
        SectRgn(moved.rgn, area.rgn, moved.rgn);
    }
    DiffRgn(area.rgn, moved.rgn, uncovered.rgn);

    OSErr err = noErr;
    if (!EmptyRgn(moved.rgn)) {
        Rect to;
        GetRegionBounds(moved.rgn, &to);
        Request rq;
        rq.src = &pm;
        rq.dst = &pm;
        rq.dstRect = to;
        rq.srcRect = Rect{short(to.top - dv), short(to.left - dh), short(to.bottom - dv), short(to.right - dh)};
        rq.maskRgn = moved.rgn;
        rq.clipToPort = false;
        rq.colorize = false;
        err = RunTransfer(rq);
    }
    if (err == noErr && !EmptyRgn(uncovered.rgn)) {
        const SpanPainter eraser = SpanPainter::WithPattern(port, port->bkPat, patCopy);
        if (eraser.Active()) eraser.PaintRegion(**uncovered.rgn);
    }
    if (updateRgn) CopyRgn(uncovered.rgn, updateRgn);
    SetQDError(err);
}
