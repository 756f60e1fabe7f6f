/*
 * Connects toolbox pixel buffers (GWorlds and ports) with Core Graphics: it makes contexts and
 * images from them, copies, scales and turns pixels between them, and draws shapes and text given
 * in top-down coordinates. The transfers lock their buffers first and then take a Pixels snapshot
 * of address, row length and size, which is good only while the lock lasts. 32-bit pixels go
 * through Core Graphics or the resampler, other depths through CopyBits or a pixel loop. Core
 * Graphics counts y upwards, so the transfers flip the context with TopDown, while the drawing
 * helpers subtract y from a height they are given. Two things outlive a call: the generic profile,
 * guarded by a mutex, and a per-thread record of PrvCGDrawGWorld calls.
 */
#include "bridges/PrvCoreGraphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "bridges/PrvGWorld.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "bridges/Resampling.h"

namespace {

// The pixels of a locked buffer.
struct Pixels {
    // Address of the first row; it is read once and not refreshed, so the buffer has to stay
    // locked while this struct is in use.
    UInt8* base = nullptr;
    // Distance between row starts in bytes, which may exceed width times pixel size; rows are
    // therefore reached by multiplying with this, not with the width.
    std::size_t rowBytes = 0;
    SInt32 width = 0;
    SInt32 height = 0;
    SInt16 depth = 0;
    // The buffer's own coordinate rectangle. Its top-left need not be (0, 0), so callers subtract
    // left and top to turn toolbox coordinates into pixel positions.
    Rect bounds{};
};

// Takes no lock itself: the caller holds a GWorldLock before calling and until it is done with p.
// On false, p may be partly filled and must not be used. A row length of zero or less is refused
// before it is converted to the unsigned rowBytes.
bool PixelsOf(GWorldPtr gw, Pixels& p) {
    if (!gw) return false;
    p.base = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
    const SInt32 rb = PrvGetRowBytes(gw);
    PrvGetGWorldSize(gw, &p.width, &p.height);
    PrvGetGWorldBounds(gw, &p.bounds);
    p.depth = PrvGetPixelDepth(gw);
    if (!p.base || rb <= 0 || p.width < 1 || p.height < 1) return false;
    p.rowBytes = std::size_t(rb);
    return true;
}

bool Pixels32(GWorldPtr gw, Pixels& p) { return PrvGetPixelDepth(gw) == 32 && PixelsOf(gw, p); }

SInt32 PrvCoreGraphicsWidth(const Rect& r) { return SInt32(r.right) - r.left; }
SInt32 Height(const Rect& r) { return SInt32(r.bottom) - r.top; }

// The transfer quality (0 normal, 1 high, more the best) as an interpolation.
CGInterpolationQuality TransferQuality(SInt32 quality) {
    // Zero and negative values both give the default here. PrvCGDrawGWorld reads its quality
    // numbers differently and does not use this function.
    if (quality <= 0) return kCGInterpolationDefault;
    if (quality == 1) return kCGInterpolationMedium;
    return kCGInterpolationHigh;
}

// A context over a 32-bit buffer with its first byte left alone.
CGContextRef Context32(const Pixels& p) {
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef c = CGBitmapContextCreate(p.base, std::size_t(p.width), std::size_t(p.height), 8, p.rowBytes, space,
                                           kCGImageAlphaNoneSkipFirst);
    // The context keeps its own reference to the colour space, so the local one can go at once,
    // even when no context was made.
    CGColorSpaceRelease(space);
    return c;
}

// Switches the context to the buffers' own space: pixels, y downwards, the
// buffer's top-left pixel at (0, 0).
void TopDown(CGContextRef c, SInt32 height) {
    // Together the two steps map (x, y) to (x, height - y): in a buffer 100 rows high, y = 0 lands
    // at 100, the top edge. The translation has to come first; after the scaling it would move the
    // other way.
    CGContextTranslateCTM(c, 0, height);
    CGContextScaleCTM(c, 1, -1);
}

// Draws the whole image so that its pixel (x, y) lands at
// (x0 + x * sx, y0 + y * sy) of a top-down space.
void DrawTopDown(CGContextRef c, CGImageRef image, double x0, double y0, double sx, double sy) {
    const double w = double(image->width) * sx, h = double(image->height) * sy;
    // TopDown would leave the image upside down. The rectangle starts at the lower edge y0 + h and
    // has a negative height, which turns the image again, so its first row lies at y0.
    CGContextDrawImage(c, CGRectMake(x0, y0 + h, w, -h), image);
}

// The source rectangle of a 32-bit buffer scaled into the destination
// rectangle of another, clipped to that rectangle.
bool ScaleInto(GWorldPtr source, const Rect& from, const Pixels& d, const Rect& to, CGInterpolationQuality quality) {
    Pixels s;
    // The empty-source test also protects the divisions by the source width and height below.
    // False tells the caller that nothing was drawn, so that PrvCopyGWorldScaled can fall back to
    // CopyBits.
    if (!Pixels32(source, s) || PrvCoreGraphicsWidth(from) == 0 || Height(from) == 0) return false;
    CGImageRef image = PrvCreateImageFromGWorld(source, false);
    CGContextRef c = image ? Context32(d) : nullptr;
    if (!c) {
        // Reached with or without an image; CGImageRelease accepts null.
        CGImageRelease(image);
        return false;
    }
    TopDown(c, d.height);
    const double sx = double(PrvCoreGraphicsWidth(to)) / PrvCoreGraphicsWidth(from), sy = double(Height(to)) / Height(from);
    // Position of the target rectangle in pixels, counted from the buffer's top-left.
    const double tl = to.left - d.bounds.left, tt = to.top - d.bounds.top;
    // The whole source image is drawn below, not just the wanted part, so this clip is what keeps
    // pixels outside the target rectangle unchanged.
    CGContextClipToRect(c, CGRectMake(tl, tt, PrvCoreGraphicsWidth(to), Height(to)));
    CGContextSetInterpolationQuality(c, quality);
    // The image's origin is shifted so that the source rectangle's corner meets the target's. With
    // source columns 10 to 20, target columns 100 to 120 and both bounds starting at 0, sx is 2
    // and the image starts at 100 - 20 = 80; source column 10 then lands at 80 + 20 = 100.
    DrawTopDown(c, image, tl - (from.left - s.bounds.left) * sx, tt - (from.top - s.bounds.top) * sy, sx, sy);
    CGContextRelease(c);
    CGImageRelease(image);
    return true;
}

// Exact halving in linear light: every 2 x 2 block of the source becomes one
// target pixel; red, green and blue are averaged as value^2.2 and brought
// back with the power 1/2.2, the fraction dropped.
void Halve(const Pixels& q, const Pixels& z) {
    // One entry for each byte value, so the costly power is computed 256 times rather than twelve
    // times per target pixel.
    double lin[256];
    for (int i = 0; i < 256; ++i) lin[i] = std::pow(double(i), 2.2);
    // Limited by both buffers: an odd last source column or row is left out, and a smaller target
    // is never overrun.
    const SInt32 width = std::min(q.width / 2, z.width);
    const SInt32 height = std::min(q.height / 2, z.height);
    // A row range writes only its own target rows and reads shared data that no longer change, so
    // ranges need no locking among themselves.
    pv::processing::Zeilenparallel(height, 0, [&](SInt32 y0, SInt32 y1) {
        for (SInt32 y = y0; y < y1; ++y) {
            const UInt8* upper = q.base + std::size_t(2 * y) * q.rowBytes;
            const UInt8* lower = upper + q.rowBytes;
            UInt8* out = z.base + std::size_t(y) * z.rowBytes;
            for (SInt32 x = 0; x < width; ++x) {
                const std::size_t a = std::size_t(2 * x) * 4;
                // Starts at 1 because byte 0 of a pixel is not colour; the target keeps its value
                // there.
                for (int c = 1; c < 4; ++c) {
                    const double mean =
                        (lin[upper[a + c]] + lin[upper[a + 4 + c]] + lin[lower[a + c]] + lin[lower[a + 4 + c]]) / 4.0;
                    // The small addend keeps a block of one value at that
                    // value despite the rounding of the two powers.
                    const double v = std::pow(mean, 1.0 / 2.2) + 1e-9;
                    // A block of two 0s and two 255s gives 255 * 0.5^(1/2.2), about 186.1, stored
                    // as 186; a plain average of the bytes would give 127. The comparison keeps
                    // the conversion to a byte within range.
                    out[std::size_t(x) * 4 + std::size_t(c)] = v >= 255.0 ? 255 : UInt8(v);
                }
            }
        }
    });
}

// Nearest pixel by pixel centres, red, green and blue only.
void Nearest(const Pixels& q, const Pixels& z) {
    pv::processing::Zeilenparallel(z.height, 0, [&](SInt32 y0, SInt32 y1) {
        for (SInt32 y = y0; y < y1; ++y) {
            // Integer form of (y + 0.5) * source / target, in 64 bits so the products cannot
            // overflow. Reducing 10 rows to 4 picks rows 1, 3, 6 and 8.
            const SInt64 sy = std::min<SInt64>(q.height - 1, ((2 * SInt64(y) + 1) * q.height) / (2 * SInt64(z.height)));
            const UInt8* row = q.base + std::size_t(sy) * q.rowBytes;
            UInt8* out = z.base + std::size_t(y) * z.rowBytes;
            for (SInt32 x = 0; x < z.width; ++x) {
                const SInt64 sx = std::min<SInt64>(q.width - 1, ((2 * SInt64(x) + 1) * q.width) / (2 * SInt64(z.width)));
                std::memcpy(out + std::size_t(x) * 4 + 1, row + std::size_t(sx) * 4 + 1, 3);
            }
        }
    });
}

// The source resampled in linear light to the whole target (red, green and
// blue): quality 1 the nearest pixel, 2 a triangle, otherwise a cubic
// filter.
bool ResampleLinear(const Pixels& q, const Pixels& z, SInt32 quality) {
    // Handled here without the resampler, so this quality cannot fail; for the others the result
    // depends on Resample, and false lets PrvCGDrawGWorld go on to draw through the context.
    if (quality == 1) {
        Nearest(q, z);
        return true;
    }
    pv::processing::Resampleauftrag a;
    a.quelle = q.base;
    a.quellrowbytes = q.rowBytes;
    a.quellbreite = q.width;
    a.quellhoehe = q.height;
    a.ziel = z.base;
    a.zielrowbytes = z.rowBytes;
    a.zielbreite = z.width;
    a.zielhoehe = z.height;
    a.kern = quality == 2 ? kResampleTriangle : kResampleMitchell;
    a.pixelmitten = true;
    a.linear = true;
    a.byte0behalten = true;
    return pv::processing::Resample(a) == noErr;
}

// Guards g_genericProfile. Both accessors copy the whole record under it, so a reader never sees a
// half-written profile.
std::mutex g_profileLock;
FSSpec g_genericProfile{};

}  // namespace

namespace pv::bridges::detail {
CGDrawRecord& CGDrawGWorldRecord() {
    // One record per thread: counts from different threads do not mix, and the reference is valid
    // until its thread ends.
    thread_local CGDrawRecord record;
    return record;
}
}  // namespace pv::bridges::detail

// ---- Contexts, images and colours

CGContextRef PrvCreateGWorldContext(GWorldPtr gw, bool alphaFirst, const FSSpec*, bool) {
    // The context draws straight into the buffer's memory and no lock is taken here, so the caller
    // keeps a GWorldLock for as long as it draws, as PrvRenderClippingPath does. Null means no
    // usable buffer, a depth other than 8 or 32, or a context that could not be made.
    Pixels p;
    if (!PixelsOf(gw, p)) return nullptr;
    if (p.depth == 8) {
        CGContextRef c = nullptr;
        // The returned code can be ignored because c stays null on failure.
        PrvCreateBitmapContext(reinterpret_cast<Ptr>(p.base), p.width, p.height, &c, SInt32(p.rowBytes), 8);
        return c;
    }
    if (p.depth != 32) return nullptr;
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef c = CGBitmapContextCreate(p.base, std::size_t(p.width), std::size_t(p.height), 8, p.rowBytes, space,
                                           alphaFirst ? kCGImageAlphaFirst : kCGImageAlphaNoneSkipFirst);
    CGColorSpaceRelease(space);
    return c;
}

SInt32 PrvCreateBitmapContext(Ptr memory, SInt32 width, SInt32 height, CGContextRef* context, SInt32 rowBytes,
                              SInt16 depth) {
    // The output is set to null before the other arguments are checked, so after any error the
    // caller holds null and not an old context.
    if (!context) return paramErr;
    *context = nullptr;
    if (!memory || width < 1 || height < 1 || rowBytes < 1) return paramErr;
    // Depth 8 means one grey byte per pixel; any other value is laid out as four bytes per pixel
    // with the first one skipped.
    CGColorSpaceRef space = depth == 8 ? CGColorSpaceCreateDeviceGray() : CGColorSpaceCreateDeviceRGB();
    *context = CGBitmapContextCreate(memory, std::size_t(width), std::size_t(height), 8, std::size_t(rowBytes), space,
                                     depth == 8 ? kCGImageAlphaNone : kCGImageAlphaNoneSkipFirst);
    CGColorSpaceRelease(space);
    return *context ? SInt32(noErr) : SInt32(memFullErr);
}

CGContextRef PrvCreateFloatContext(Ptr, SInt32, SInt32, SInt32) { return nullptr; }

CGImageRef PrvCreateImageFromGWorld(GWorldPtr gw, bool alpha) {
    if (!gw || PrvGetPixelDepth(gw) != 32) return nullptr;
    // Held until the image has been made, then released on return. The caller owns the image and
    // releases it, for example with PrvReleaseImage.
    pv::bridges::GWorldLock lock(gw);
    return pv::graphics::CreateImageFromGWorld(gw, alpha);
}

CGImageRef PrvCreateImageFromContext(CGContextRef context) { return CGBitmapContextCreateImage(context); }

CGColorRef PrvCreateRGBColor(double red, double green, double blue) {
    return CGColorCreateGenericRGB(red, green, blue, 1.0);
}

void PrvSetGenericProfile(const FSSpec& profile) {
    std::lock_guard<std::mutex> lock(g_profileLock);
    g_genericProfile = profile;
}

FSSpec PrvGetGenericProfile() {
    std::lock_guard<std::mutex> lock(g_profileLock);
    return g_genericProfile;
}

// Clears the caller's variable after the release, so a second call with the same variable releases
// nothing more.
void PrvReleaseContext(CGContextRef* context) {
    if (!context) return;
    CGContextRelease(*context);
    *context = nullptr;
}

void PrvReleaseImage(CGImageRef* image) {
    if (!image) return;
    CGImageRelease(*image);
    *image = nullptr;
}

// Opens a context on the pixels of a 32-bit port; PrvEndCGContext is its counterpart. The context
// keeps Core Graphics' upward y, which is why the PrvCG helpers below ask for a height.
SInt32 PrvBeginCGContext(CGrafPtr port, CGContextRef* context) {
    if (!context) return paramErr;
    *context = nullptr;
    PixMapHandle pm = port ? GetPortPixMap(port) : nullptr;
    if (!pm || !*pm || GetPixDepth(pm) != 32) return paramErr;
    // Has to come before GetPixBaseAddr, whose address is dependable only while the pixels are
    // locked.
    LockPixels(pm);
    Rect bounds = (**pm).bounds;
    const SInt32 w = PrvCoreGraphicsWidth(bounds), h = Height(bounds);
    return PrvCreateBitmapContext(GetPixBaseAddr(pm), w, h, context, SInt32(GetPixRowBytes(pm)), 32);
}

SInt32 PrvEndCGContext(CGrafPtr port, CGContextRef* context) {
    if (!context || !*context) return paramErr;
    // The context is finished before the port is flushed, so the flush shows the completed
    // drawing. Without a port the context is merely released.
    PrvReleaseContext(context);
    if (port) QDFlushPortBuffer(port, nullptr);
    return noErr;
}

void PrvPathMoveTo(CGMutablePathRef path, double x, double y) { CGPathMoveToPoint(path, nullptr, x, y); }
void PrvPathLineTo(CGMutablePathRef path, double x, double y) { CGPathAddLineToPoint(path, nullptr, x, y); }

// ---- Transfers

void PrvDrawGWorldInRect(GWorldPtr source, GWorldPtr destination, Rect rect) {
    if (!source || !destination) return;
    pv::bridges::GWorldLock ls(source), ld(destination);
    Pixels s, d;
    if (!Pixels32(source, s) || !PixelsOf(destination, d)) return;
    Rect to = rect;
    // A rectangle with swapped edges keeps its left and top and is made positive: left 50 and
    // right 20 become 50 to 80.
    to.right = SInt16(rect.left + std::abs(PrvCoreGraphicsWidth(rect)));
    to.bottom = SInt16(rect.top + std::abs(Height(rect)));
    if (PrvCoreGraphicsWidth(to) == 0 || Height(to) == 0) return;
    if (d.depth == 32) {
        ScaleInto(source, s.bounds, d, to, kCGInterpolationHigh);
        return;
    }
    CopyBits(GetPortBitMapForCopyBits(source), GetPortBitMapForCopyBits(destination), &s.bounds, &to, srcCopy,
             nullptr);
}

void PrvCopyGWorldScaled(GWorldPtr source, GWorldPtr destination, const Rect* sourceRect, const Rect* destRect,
                         SInt32 quality) {
    if (!source || !destination || !sourceRect || !destRect) return;
    pv::bridges::GWorldLock ls(source), ld(destination);
    Pixels d;
    // Smooth scaling is used only if the quality is not negative, both buffers are 32 bits deep
    // and the size really changes. Equal sizes go to CopyBits, which copies the pixels unfiltered;
    // so does a transfer that ScaleInto could not do.
    const bool smooth = quality >= 0 && PrvGetPixelDepth(source) == 32 && PrvGetPixelDepth(destination) == 32 &&
                        (PrvCoreGraphicsWidth(*sourceRect) != PrvCoreGraphicsWidth(*destRect) || Height(*sourceRect) != Height(*destRect));
    if (smooth && PixelsOf(destination, d) && ScaleInto(source, *sourceRect, d, *destRect, TransferQuality(quality)))
        return;
    CopyBits(GetPortBitMapForCopyBits(source), GetPortBitMapForCopyBits(destination), sourceRect, destRect, srcCopy,
             nullptr);
}

// CopyBits always does the final step, because it applies the transfer mode and the mask region. A
// 32-bit source that changes size is first scaled into a temporary buffer; if that cannot be made
// or filled, CopyBits scales directly from the source.
void PrvDrawGWorldScaled(GWorldPtr source, WindowRef window, const Rect* sourceRect, const Rect* destRect,
                         SInt16 mode, RgnHandle mask) {
    if (!source || !window || !sourceRect || !destRect) return;
    CGrafPtr port = GetWindowPort(window);
    if (!port) return;
    pv::bridges::GWorldLock ls(source);
    GWorldPtr from = source;
    Rect fromRect = *sourceRect;
    GWorldPtr scaled = nullptr;
    const SInt32 w = std::abs(PrvCoreGraphicsWidth(*destRect)), h = std::abs(Height(*destRect));
    if (PrvGetPixelDepth(source) == 32 && (w != std::abs(PrvCoreGraphicsWidth(*sourceRect)) || h != std::abs(Height(*sourceRect))) &&
        w > 0 && h > 0 && PrvNewGWorld(&scaled, w, h, 32, nullptr) == noErr) {
        // Scaled smoothly aside, then copied with the mode and mask.
        pv::bridges::GWorldLock lz(scaled);
        Pixels z;
        if (PixelsOf(scaled, z) && ScaleInto(source, *sourceRect, z, z.bounds, kCGInterpolationHigh)) {
            from = scaled;
            // From here on the copy reads the entire temporary buffer, already at the target size,
            // and no longer the caller's source rectangle.
            fromRect = z.bounds;
        }
    }
    CGrafPtr savedPort;
    GDHandle savedDevice;
    // The caller's port and device are put back after the copy, since drawing needs the window's
    // port to be current.
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(port, nullptr);
    {
        // The inner block ends this lock before the temporary buffer is disposed of below.
        pv::bridges::GWorldLock lf(from);
        CopyBits(GetPortBitMapForCopyBits(from), GetPortBitMapForCopyBits(port), &fromRect, destRect, mode, mask);
    }
    SetGWorld(savedPort, savedDevice);
    // Must follow the copy, because from may point to this buffer.
    if (scaled) PrvDisposeGWorld(&scaled);
}

void PrvRotateGWorld(GWorldPtr source, GWorldPtr destination, const Rect* sourceRect, const Rect*, Fixed angle,
                     SInt32 quality) {
    if (!source || !destination || !sourceRect || PrvCoreGraphicsWidth(*sourceRect) <= 0 || Height(*sourceRect) <= 0) return;
    pv::bridges::GWorldLock ls(source), ld(destination);
    Pixels s, d;
    // Both buffers need the same depth, as pixels are copied without conversion in the loop below.
    // Depths under 8 are refused because a pixel would not fill a whole byte.
    if (!PixelsOf(source, s) || !PixelsOf(destination, d) || s.depth != d.depth || s.depth < 8) return;
    // Turned by minus the angle in the buffers' space (y downwards), which
    // is a counter-clockwise turn by the angle as seen. Quarter turns are
    // exact.
    const double degrees = -double(angle) / 65536.0;
    double cs = std::cos(degrees * M_PI / 180.0), sn = std::sin(degrees * M_PI / 180.0);
    // The cosine of 90 degrees comes out as a tiny non-zero number; rounding makes quarter turns
    // exact, so no pixel slips to a neighbour.
    if (std::fmod(degrees, 90.0) == 0.0) {
        cs = std::round(cs);
        sn = std::round(sn);
    }
    const double xs[4] = {double(sourceRect->left), double(sourceRect->right), double(sourceRect->right),
                          double(sourceRect->left)};
    const double ys[4] = {double(sourceRect->top), double(sourceRect->top), double(sourceRect->bottom),
                          double(sourceRect->bottom)};
    // The turned rectangle's smallest x and y are moved to the target's top-left. A 100 x 50
    // rectangle at (0, 0) turned by 90 degrees has cs = 0 and sn = -1, so (x, y) goes to (y, -x);
    // the minimum is (0, -100) and the result covers 50 x 100 pixels.
    double minX = 1e300, minY = 1e300;
    for (int i = 0; i < 4; ++i) {
        minX = std::min(minX, xs[i] * cs - ys[i] * sn);
        minY = std::min(minY, xs[i] * sn + ys[i] * cs);
    }
    if (s.depth == 32) {
        CGImageRef image = PrvCreateImageFromGWorld(source, false);
        CGContextRef c = image ? Context32(d) : nullptr;
        if (c) {
            TopDown(c, d.height);
            CGContextSetInterpolationQuality(c, TransferQuality(quality));
            // Points are transformed by the last call first: turned, then shifted. The clip is set
            // after both and is therefore in source coordinates, which cuts along the turned
            // edges.
            CGContextTranslateCTM(c, -minX, -minY);
            CGContextRotateCTM(c, std::atan2(sn, cs));
            CGContextClipToRect(c, CGRectMake(sourceRect->left, sourceRect->top, PrvCoreGraphicsWidth(*sourceRect),
                                              Height(*sourceRect)));
            // Placed at the buffer's bounds so that image pixels coincide with the coordinates of
            // sourceRect.
            DrawTopDown(c, image, s.bounds.left, s.bounds.top, 1, 1);
            CGContextRelease(c);
        }
        CGImageRelease(image);
        return;
    }
    // 8 and 16 bits: palette indexes and packed colours take the nearest
    // source pixel.
    const std::size_t bytes = std::size_t(s.depth / 8);
    for (SInt32 y = 0; y < d.height; ++y) {
        UInt8* out = d.base + std::size_t(y) * d.rowBytes;
        for (SInt32 x = 0; x < d.width; ++x) {
            const double px = x + 0.5 + minX, py = y + 0.5 + minY;
            // The inverse turn, applied to the target pixel's centre. In the 100 x 50 example,
            // target pixel (0, 0) gives px = 0.5 and py = -99.5, hence source pixel (99, 0): the
            // top-right corner arrives at the top-left.
            const double sx = std::floor(px * cs + py * sn), sy = std::floor(-px * sn + py * cs);
            // Target pixels that no source pixel reaches keep their old content.
            if (sx < sourceRect->left || sx >= sourceRect->right || sy < sourceRect->top || sy >= sourceRect->bottom)
                continue;
            const double ix = sx - s.bounds.left, iy = sy - s.bounds.top;
            // sourceRect may extend past the buffer; this keeps the read inside its memory.
            if (ix < 0 || iy < 0 || ix >= s.width || iy >= s.height) continue;
            std::memcpy(out + std::size_t(x) * bytes, s.base + std::size_t(iy) * s.rowBytes + std::size_t(ix) * bytes,
                        bytes);
        }
    }
}

// ---- Drawing helpers in toolbox terms

namespace {

// Toolbox rectangle to Core Graphics rectangle, whose origin is the lower-left corner. At height
// 100, top 10 and bottom 30 become y = 70 with height 20.
CGRect Flipped(const Rect& r, double height) {
    return CGRectMake(r.left, height - r.bottom, double(r.right) - r.left, double(r.bottom) - r.top);
}

void RoundRectPath(CGContextRef c, const Rect& r, double rx, double ry, double height) {
    // Written as a negation so that a radius that is not a number also takes the square-cornered
    // path, ahead of the divisions by rx and ry.
    if (!(rx > 0) || !(ry > 0)) {
        CGContextBeginPath(c);
        const CGRect f = Flipped(r, height);
        CGContextMoveToPoint(c, f.origin.x, f.origin.y);
        CGContextAddLineToPoint(c, f.origin.x + f.size.width, f.origin.y);
        CGContextAddLineToPoint(c, f.origin.x + f.size.width, f.origin.y + f.size.height);
        CGContextAddLineToPoint(c, f.origin.x, f.origin.y + f.size.height);
        CGContextClosePath(c);
        return;
    }
    // Circles of radius rx in a space whose y is scaled by ry / rx.
    CGContextScaleCTM(c, 1, ry / rx);
    const double L = r.left, R = r.right;
    // Edges are divided by the scale in advance. With rx = 10, ry = 5, height 100, top 20 and
    // bottom 80, B is 40 and T is 160; scaled by 0.5 they land at 20 and 80.
    const double B = (height - r.bottom) * rx / ry, T = B + (double(r.bottom) - r.top) * rx / ry;
    CGContextBeginPath(c);
    CGContextMoveToPoint(c, L + rx, B);
    CGContextAddLineToPoint(c, R - rx, B);
    CGContextAddArc(c, R - rx, B + rx, rx, -M_PI / 2, 0, 0);
    CGContextAddArc(c, R - rx, T - rx, rx, 0, M_PI / 2, 0);
    CGContextAddArc(c, L + rx, T - rx, rx, M_PI / 2, M_PI, 0);
    CGContextAddArc(c, L + rx, B + rx, rx, M_PI, 3 * M_PI / 2, 0);
    CGContextClosePath(c);
    // Path points are transformed when they are added, so undoing the scale leaves the finished
    // outline where it is.
    CGContextScaleCTM(c, 1, rx / ry);
}

}  // namespace

void PrvCGSetColor(CGContextRef c, const RGBColor& color) {
    const double r = color.red / 65535.0, g = color.green / 65535.0, b = color.blue / 65535.0;
    CGContextSetRGBFillColor(c, r, g, b, 1.0);
    CGContextSetRGBStrokeColor(c, r, g, b, 1.0);
}

void PrvCGStrokeLine(CGContextRef c, double x1, double y1, double x2, double y2, double height) {
    CGContextBeginPath(c);
    CGContextMoveToPoint(c, x1, height - y1);
    CGContextAddLineToPoint(c, x2, height - y2);
    CGContextStrokePath(c);
}

void PrvCGFillRect(CGContextRef c, const Rect& r, double height) { CGContextFillRect(c, Flipped(r, height)); }
void PrvCGStrokeRect(CGContextRef c, const Rect& r, double height) { CGContextStrokeRect(c, Flipped(r, height)); }
void PrvCGFillOval(CGContextRef c, const Rect& r, double height) { CGContextFillEllipseInRect(c, Flipped(r, height)); }
void PrvCGStrokeOval(CGContextRef c, const Rect& r, double height) {
    CGContextStrokeEllipseInRect(c, Flipped(r, height));
}

void PrvCGFillRoundRect(CGContextRef c, const Rect& r, double rx, double ry, double height) {
    RoundRectPath(c, r, rx, ry, height);
    CGContextFillPath(c);
}

void PrvCGStrokeRoundRect(CGContextRef c, const Rect& r, double rx, double ry, double height) {
    // The path is stroked in the unscaled space, so lines keep their width.
    RoundRectPath(c, r, rx, ry, height);
    CGContextStrokePath(c);
}

void PrvCGFillWedge(CGContextRef, const Rect&, SInt16, SInt16, double) {}
void PrvCGStrokeArc(CGContextRef, const Rect&, SInt16, SInt16, double) {}

const char* PrvCGFontName(SInt16 fontCode) {
    switch (fontCode) {
        case 1: return "Chicago";
        case 3: return "New York";
        case 4: return "Monaco";
        case 5: return "Venice";
        case 6: return "London";
        // Codes not listed, 0 and 2 among them, use this font.
        default: return "Geneva";
    }
}

void PrvCGDrawText(CGContextRef c, const char* bytes, SInt32 length, double x, double top, double height,
                   SInt16 fontCode, double size) {
    if (!c || !bytes || length <= 0) return;
    CGContextSelectFont(c, PrvCGFontName(fontCode), size, kCGEncodingMacRoman);
    CGContextSetTextDrawingMode(c, kCGTextFill);
    // The first baseline lies three quarters of the size below top, in whole units: size 10 gives
    // 30 / 4 = 7.
    double baseline = top + double(SInt32(3 * size) / 4);
    SInt32 start = 0;
    for (SInt32 i = 0; i < length; ++i) {
        if (bytes[i] == 13 || bytes[i] == 10) {
            CGContextShowTextAtPoint(c, x, height - baseline, bytes + start, std::size_t(i - start));
            // Later baselines are cut to whole units: with top 20 and size 12 the first is 29, the
            // next 42.2 cut to 42.
            baseline = std::trunc(baseline + size * 1.1);
            start = i + 1;
        }
    }
    // The text after the last line break, or all of it when there is none.
    CGContextShowTextAtPoint(c, x, height - baseline, bytes + start, std::size_t(length - start));
}

void PrvCGDrawGWorld(GWorldPtr source, CGContextRef context, GWorldPtr target, Rect rect, SInt32 height,
                     bool resample, SInt32 quality, bool antialias) {
    // Recorded before any check, so calls that draw nothing count too.
    auto& record = pv::bridges::detail::CGDrawGWorldRecord();
    ++record.calls;
    record.quality = quality;
    if (!source) return;
    pv::bridges::GWorldLock ls(source);
    Pixels q;
    if (!Pixels32(source, q)) return;

    Rect targetBounds{};
    if (target) {
        pv::bridges::GWorldLock lt(target);
        Pixels z;
        if (Pixels32(target, z)) {
            targetBounds = z.bounds;
            if (resample) {
                // Exactly half the size, with odd source sizes rounded down: 800 x 601 into 400 x
                // 300 qualifies. Halve and ResampleLinear write the target's pixels directly, and
                // the context is then not used.
                if (q.width / 2 == PrvCoreGraphicsWidth(rect) && q.height / 2 == Height(rect)) {
                    Halve(q, z);
                    return;
                }
                if (ResampleLinear(q, z, quality)) return;
            }
        }
    }

    if (!context || PrvCoreGraphicsWidth(rect) < 1 || Height(rect) < 1) return;
    CGImageRef image = PrvCreateImageFromGWorld(source, false);
    if (!image) return;
    // Saved so that the interpolation and antialiasing set here do not carry over into the
    // caller's later drawing.
    CGContextSaveGState(context);
    CGContextSetInterpolationQuality(context, quality == 1   ? kCGInterpolationNone
                                              : quality == 2 ? kCGInterpolationDefault
                                                             : kCGInterpolationHigh);
    CGContextSetShouldAntialias(context, antialias);
    // The rectangle in the context's pixels (the target's bounds may not
    // start at 0).
    const double left = double(rect.left) - targetBounds.left, bottom = double(rect.bottom) - targetBounds.top;
    CGContextDrawImage(context, CGRectMake(left, height - bottom, PrvCoreGraphicsWidth(rect), Height(rect)), image);
    CGContextRestoreGState(context);
    CGImageRelease(image);
}
