/*
 * Changes an image's pixels, either in place (the two flips) or by filling a new buffer that then
 * replaces the old one. The image-level functions check the image, lock its buffer through a
 * scoped object and pass raw rows to the buffer-level loops, which rely on small helpers to read
 * or write one pixel at a given depth. A replacement goes in only once it is complete and the
 * locks have been released. The flips and the rotation post the change themselves, while the
 * conversions, halving and scaling do not.
 */
#include "codecs/PVImagePixels.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "bridges/Resampling.h"
#include "platform/graphics/ImageFiles.h"

namespace {

constexpr SInt32 kPxNotThisDepth = -13;
constexpr SInt32 kPxScaleKernel = kResampleMitchell;

bool PxIndexed(SInt32 depth) { return depth == 1 || depth == 2 || depth == 4 || depth == 8; }
// Gives 0 for the indexed depths, 8 bits included, as well as for depths not handled here. Callers
// take 0 to mean "go through the index helpers", so they pair this with PxIndexed to tell the two
// apart.
SInt32 PxBytesPerPixel(SInt32 depth) { return depth == 32 ? 4 : depth == 16 ? 2 : 0; }

// The index of pixel x of a row of packed indexes (1, 2, 4 or 8 bits).
UInt32 PxIndexAt(const UInt8* row, SInt32 x, SInt32 depth) {
    switch (depth) {
        // The leftmost pixel sits in the top bits, so the shift falls as x rises: pixel 10 at 1
        // bit is in byte 1 with shift 5, pixel 5 at 2 bits is in byte 1 with shift 4.
        case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
        case 2: return (row[x >> 2] >> (6 - 2 * (x & 3))) & 3u;
        case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15u;
        default: return row[x];
    }
}

// Clears the pixel's own bits and then sets them, so its neighbours in the byte survive. At 4
// bits, writing 9 to pixel 2 of a byte holding 0x35 uses shift 4 and leaves 0x95. The value is
// masked to the depth, so an oversized one cannot spill into the next pixel.
void PxSetIndex(UInt8* row, SInt32 x, SInt32 depth, UInt32 value) {
    switch (depth) {
        case 1: {
            const int s = 7 - (x & 7);
            row[x >> 3] = UInt8((row[x >> 3] & ~(1u << s)) | ((value & 1u) << s));
            break;
        }
        case 2: {
            const int s = 6 - 2 * (x & 3);
            row[x >> 2] = UInt8((row[x >> 2] & ~(3u << s)) | ((value & 3u) << s));
            break;
        }
        case 4: {
            const int s = (x & 1) ? 0 : 4;
            row[x >> 1] = UInt8((row[x >> 1] & ~(15u << s)) | ((value & 15u) << s));
            break;
        }
        default: row[x] = UInt8(value);
    }
}

// Moves pixel (sx of source row) to (dx of destination row) at any depth.
void PxMove(const UInt8* from, SInt32 sx, UInt8* to, SInt32 dx, SInt32 depth) {
    // A packed pixel may land at another bit position than it came from, so it is taken out as an
    // index and put back; only 16 and 32 bits can be copied as bytes.
    if (const SInt32 n = PxBytesPerPixel(depth))
        std::memcpy(to + std::size_t(dx) * std::size_t(n), from + std::size_t(sx) * std::size_t(n), std::size_t(n));
    else
        PxSetIndex(to, dx, depth, PxIndexAt(from, sx, depth));
}

// Red, green and blue bytes of pixel x.
void PxRgb(const PVImage* image, const UInt8* row, SInt32 x, SInt32 depth, UInt32 rgb[3]) {
    if (depth == 32) {
        const UInt8* p = row + 4 * std::size_t(x);
        rgb[0] = p[1], rgb[1] = p[2], rgb[2] = p[3];
    } else if (depth == 16) {
        // The two bytes are joined high byte first by hand, which gives the same value whatever
        // the byte order of the host.
        const UInt32 v = UInt32(row[2 * x]) << 8 | row[2 * x + 1];
        const UInt32 c[3] = {(v >> 10) & 31, (v >> 5) & 31, v & 31};
        // The top bits are repeated below to spread 0 to 31 over 0 to 255: 31 becomes 248 + 7 =
        // 255 and 16 becomes 128 + 4 = 132. A plain shift would leave white at 248.
        for (int k = 0; k < 3; ++k) rgb[k] = (c[k] << 3) | (c[k] >> 2);
    } else {
        const RGBColor& c = image->colorTable[PxIndexAt(row, x, depth) & 255];
        rgb[0] = c.red >> 8, rgb[1] = c.green >> 8, rgb[2] = c.blue >> 8;
    }
}

// Only indexed buffers are made with a colour table; 16 and 32 bits carry their colours in the
// pixels.
const RGBColor* PxColours(const PVImage* image, SInt32 depth) {
    return depth <= 8 ? image->colorTable : nullptr;
}

// The image's pixels, locked while the object lives, with size and layout.
struct PxPixels {
    ImageGWorld* holder;
    // The lock state found on entry, read before the constructor locks, so that the destructor
    // undoes only a lock taken here. A buffer that was already locked stays locked.
    bool wasLocked;
    UInt8* base = nullptr;
    SInt32 rowBytes = 0, width = 0, height = 0, depth = 0;
    explicit PxPixels(ImageGWorld* h) : holder(h), wasLocked(ImageGWorldIsLocked(h) != 0) {
        ImageGWorldLock(holder);
        // Read after the lock, and to be used only while this object lives.
        base = reinterpret_cast<UInt8*>(ImageGWorldBaseAddr(holder));
        rowBytes = ImageGWorldRowBytes(holder);
        depth = ImageGWorldDepth(holder);
        ImageGWorldGetSize(holder, width, height);
    }
    ~PxPixels() {
        if (!wasLocked) ImageGWorldUnlock(holder);
    }
    // A copy would unlock the buffer at the end of its own life, while the first object was still
    // using base.
    PxPixels(const PxPixels&) = delete;
    PxPixels& operator=(const PxPixels&) = delete;
    // The product is formed in size_t, so the offset of a late row in a large buffer does not
    // overflow 32 bits.
    UInt8* Row(SInt32 y) const { return base + std::size_t(rowBytes) * std::size_t(y); }
};

bool PxUsable(const PVImage* image) { return image && image->gworld && image->gworld->gworld; }

// Puts a new buffer in place of the image's pixels (without a notification)
// and drops the colour-matched copy, which shows the old pixels.
void PxInstall(PVImage* image, ImageGWorld* fresh) {
    // The image takes ownership of fresh. No PxPixels may still hold the old buffer at this point,
    // since its destructor would go back to a disposed holder; that is why the callers lock inside
    // an inner block that ends before this call. The colour table is left alone.
    ImageGWorldDispose(&image->gworld);
    ImageGWorldDispose(&image->matchedGWorld);
    image->gworld = fresh;
    ImageGWorldGetSize(fresh, image->width, image->height);
}

// A new buffer; on failure it is disposed here and its status returned.
SInt32 PxNew(ImageGWorld*& fresh, SInt32 width, SInt32 height, SInt32 depth, const RGBColor* colours) {
    const SInt32 status = ImageGWorldNew(fresh, width, height, depth, colours);
    if (status != noErr) ImageGWorldDispose(&fresh);
    return status;
}

}  // namespace

// ---- Buffer level

void FlipRowsVertical(Ptr base, SInt32 rowBytes, SInt32, SInt32 height) {
    // Whole rows are exchanged, padding included, so neither width nor depth matters. With an odd
    // height the middle row stays: 5 rows exchange 0 with 4 and 1 with 3.
    if (!base || rowBytes <= 0 || height < 2) return;
    auto* temp = static_cast<UInt8*>(std::calloc(1, std::size_t(rowBytes)));
    if (!temp) return;
    auto* b = reinterpret_cast<UInt8*>(base);
    for (SInt32 i = 0; i < height / 2; ++i) {
        UInt8* a = b + std::size_t(rowBytes) * std::size_t(i);
        UInt8* z = b + std::size_t(rowBytes) * std::size_t(height - 1 - i);
        std::memcpy(temp, a, std::size_t(rowBytes));
        std::memcpy(a, z, std::size_t(rowBytes));
        std::memcpy(z, temp, std::size_t(rowBytes));
    }
    std::free(temp);
}

void FlipRowsHorizontal(Ptr base, SInt32 rowBytes, SInt32 width, SInt32 height, SInt32 depth) {
    if (!base || width < 2 || !(PxIndexed(depth) || PxBytesPerPixel(depth))) return;
    auto* b = reinterpret_cast<UInt8*>(base);
    const SInt32 n = PxBytesPerPixel(depth);
    for (SInt32 y = 0; y < height; ++y) {
        UInt8* row = b + std::size_t(rowBytes) * std::size_t(y);
        for (SInt32 j = 0, k = width - 1; j < k; ++j, --k) {
            if (n) {
                UInt8* p = row + std::size_t(j) * std::size_t(n);
                UInt8* q = row + std::size_t(k) * std::size_t(n);
                // Matching bytes are exchanged, so the order of the components within each pixel
                // is kept.
                for (SInt32 i = 0; i < n; ++i) std::swap(p[i], q[i]);
            } else {
                // Both indexes are read before either is written, as the two pixels can share a
                // byte. At 4 bits and width 2, 0x12 becomes 0x22 after the first write and 0x21
                // after the second.
                const UInt32 a = PxIndexAt(row, j, depth), z = PxIndexAt(row, k, depth);
                PxSetIndex(row, j, depth, z);
                PxSetIndex(row, k, depth, a);
            }
        }
    }
}

void RotateBits90(const UInt8* source, SInt32 sourceRowBytes, UInt8* destination, SInt32 destinationRowBytes,
                  SInt32 width, SInt32 height) {
    RotateRows90(source, sourceRowBytes, destination, destinationRowBytes, width, height, 1);
}

void RotateRows90(const UInt8* source, SInt32 sourceRowBytes, UInt8* destination, SInt32 destinationRowBytes,
                  SInt32 width, SInt32 height, SInt32 depth) {
    if (!source || !destination || !(PxIndexed(depth) || PxBytesPerPixel(depth))) return;
    for (SInt32 y = 0; y < height; ++y) {
        const UInt8* from = source + std::size_t(sourceRowBytes) * std::size_t(y);
        // Source row y fills destination column y from the bottom up: in a 3 x 2 source, pixel 0
        // of row 0 lands in row 2 and pixel 2 in row 0. The two buffers must not overlap, or
        // pixels would be overwritten before they are read.
        for (SInt32 x = 0; x < width; ++x)
            PxMove(from, x, destination + std::size_t(destinationRowBytes) * std::size_t(width - 1 - x), y, depth);
    }
}

void HalfSizePixels(const PVImage* image, const UInt8* source, SInt32 sourceRowBytes, SInt32 width, SInt32 height,
                    SInt32 depth, UInt8* destination, SInt32 destinationRowBytes) {
    if (!source || !destination || !(PxIndexed(depth) || PxBytesPerPixel(depth))) return;
    // The image serves only for its colour table, so it may be null at 16 and 32 bits.
    if (depth <= 8 && !image) return;
    for (SInt32 y = 0; y + 1 < height; y += 2) {
        const UInt8* rows[2] = {source + std::size_t(sourceRowBytes) * std::size_t(y),
                                source + std::size_t(sourceRowBytes) * std::size_t(y + 1)};
        UInt8* out = destination + std::size_t(destinationRowBytes) * std::size_t(y / 2);
        for (SInt32 x = 0; x + 1 < width; x += 2, out += 4) {
            // Four bytes add up to at most 1020, and the shift by 2 rounds down: 255, 255, 255 and
            // 254 give 1019, hence 254.
            UInt32 total[4] = {0, 0, 0, 0};
            for (const UInt8* row : rows) {
                for (SInt32 dx = 0; dx < 2; ++dx) {
                    if (depth == 32) {
                        const UInt8* p = row + 4 * std::size_t(x + dx);
                        // At 32 bits the alpha byte is averaged with the colours. The other depths
                        // fill only totals 1 to 3, so their alpha comes out as 0.
                        for (int k = 0; k < 4; ++k) total[k] += p[k];
                    } else {
                        UInt32 rgb[3];
                        PxRgb(image, row, x + dx, depth, rgb);
                        for (int k = 0; k < 3; ++k) total[k + 1] += rgb[k];
                    }
                }
            }
            for (int k = 0; k < 4; ++k) out[k] = UInt8(total[k] >> 2);
        }
    }
}

void CopyPixelRows(const UInt8* source, SInt32 sourceRowBytes, UInt8* destination, SInt32 destinationRowBytes,
                   SInt32 count) {
    if (!source || !destination) return;
    // Two buffers of the same width may pad their rows differently, so neither length alone is
    // right for both. Bytes are copied as they are, which requires the same depth on both sides.
    const std::size_t n = std::size_t(sourceRowBytes < destinationRowBytes ? sourceRowBytes : destinationRowBytes);
    for (SInt32 i = 0; i < count; ++i)
        std::memcpy(destination + std::size_t(destinationRowBytes) * std::size_t(i),
                    source + std::size_t(sourceRowBytes) * std::size_t(i), n);
}

// ---- Image level

SInt32 PVImageConvertTo4Bit(PVImage* image) {
    if (!PxUsable(image)) return paramErr;
    const SInt32 depth = ImageGWorldDepth(image->gworld);
    if (depth == 4) return noErr;
    if (depth != 1 && depth != 2) return kPxNotThisDepth;
    ImageGWorld* fresh = nullptr;
    {
        PxPixels from(image->gworld);
        // The indexes keep their values and only get more room, so the same colour table still
        // fits.
        const SInt32 status = PxNew(fresh, from.width, from.height, 4, image->colorTable);
        if (status != noErr) return status;
        PxPixels to(fresh);
        for (SInt32 y = 0; y < from.height; ++y)
            for (SInt32 x = 0; x < from.width; ++x) PxSetIndex(to.Row(y), x, 4, PxIndexAt(from.Row(y), x, depth));
    }
    PxInstall(image, fresh);
    return noErr;
}

SInt32 PVImageConvertTo32Bit(PVImage* image) {
    if (!PxUsable(image)) return paramErr;
    const SInt32 depth = ImageGWorldDepth(image->gworld);
    // A 32-bit image returns with its alpha bytes as they were. PVImageScale counts on this call
    // being harmless at that depth.
    if (depth == 32) return noErr;
    ImageGWorld* fresh = nullptr;
    {
        PxPixels from(image->gworld);
        const SInt32 status = PxNew(fresh, from.width, from.height, 32, nullptr);
        if (status != noErr) return status;
        PxPixels to(fresh);
        for (SInt32 y = 0; y < from.height; ++y) {
            UInt8* out = to.Row(y);
            for (SInt32 x = 0; x < from.width; ++x, out += 4) {
                UInt32 rgb[3];
                PxRgb(image, from.Row(y), x, depth, rgb);
                out[0] = 0, out[1] = UInt8(rgb[0]), out[2] = UInt8(rgb[1]), out[3] = UInt8(rgb[2]);
            }
        }
    }
    PxInstall(image, fresh);
    return noErr;
}

SInt32 PVImageHalfSize(PVImage* image) {
    if (!PxUsable(image)) return paramErr;
    ImageGWorld* fresh = nullptr;
    {
        PxPixels from(image->gworld);
        // Checked before the division, as a side of 1 would ask for a buffer with a side of 0. A 7
        // x 5 image gives 3 x 2.
        if (from.width < 2 || from.height < 2) return paramErr;
        const SInt32 status = PxNew(fresh, from.width / 2, from.height / 2, 32, nullptr);
        if (status != noErr) return status;
        PxPixels to(fresh);
        HalfSizePixels(image, from.base, from.rowBytes, from.width, from.height, from.depth, to.base, to.rowBytes);
    }
    PxInstall(image, fresh);
    return noErr;
}

SInt32 PVImageScale(PVImage* image, SInt32 width, SInt32 height) {
    if (!PxUsable(image) || width < 1 || height < 1) return paramErr;
    // The resampling works on 4-byte pixels. The conversion may replace the image's buffer, so the
    // buffer can be locked only after it.
    SInt32 status = PVImageConvertTo32Bit(image);
    if (status != noErr) return status;
    ImageGWorld* fresh = nullptr;
    {
        PxPixels from(image->gworld);
        // The work area holds the new width at the old height.
        if (pv::graphics::PictureTooLarge(width, from.height)) return memFullErr;
        status = PxNew(fresh, width, height, 32, nullptr);
        if (status != noErr) return status;
        PxPixels to(fresh);
        // The work area has the row length of the new buffer, which is why to.rowBytes is passed
        // twice below. Going from 4000 x 3000 to 100 x 50, it holds 3000 rows of 100 pixels.
        void* work = std::calloc(std::size_t(to.rowBytes) * std::size_t(from.height), 1);
        if (!work) {
            // Kept in status instead of returned, because fresh must still be disposed, and that
            // has to wait until the end of the block has unlocked it.
            status = memFullErr;
        } else {
            status = PrvResampleImage(from.base, work, to.base, from.width, from.height, from.rowBytes, width, height,
                                      to.rowBytes, to.rowBytes, kPxScaleKernel);
            std::free(work);
        }
    }
    if (status != noErr) {
        ImageGWorldDispose(&fresh);
        return status;
    }
    PxInstall(image, fresh);
    return noErr;
}

SInt32 PVImageFlipVertical(PVImage* image) {
    if (!PxUsable(image)) return paramErr;
    {
        PxPixels p(image->gworld);
        FlipRowsVertical(reinterpret_cast<Ptr>(p.base), p.rowBytes, p.width, p.height);
    }
    // Posted after the block, when the lock taken for the flip is gone.
    PVImageChanged(image);
    return noErr;
}

SInt32 PVImageFlipHorizontal(PVImage* image) {
    if (!PxUsable(image)) return paramErr;
    {
        PxPixels p(image->gworld);
        FlipRowsHorizontal(reinterpret_cast<Ptr>(p.base), p.rowBytes, p.width, p.height, p.depth);
    }
    PVImageChanged(image);
    return noErr;
}

SInt32 PVImageRotate(PVImage* image, SInt32 angle) {
    if (!PxUsable(image) || (angle != 90 && angle != 180 && angle != 270)) return paramErr;
    ImageGWorld* fresh = nullptr;
    {
        PxPixels from(image->gworld);
        const bool quarter = angle != 180;
        // A quarter or three-quarter turn exchanges the sides.
        const SInt32 w = quarter ? from.height : from.width, h = quarter ? from.width : from.height;
        const SInt32 status = PxNew(fresh, w, h, from.depth, PxColours(image, from.depth));
        if (status != noErr) return status;
        PxPixels to(fresh);
        if (angle == 180)
            CopyPixelRows(from.base, from.rowBytes, to.base, to.rowBytes, from.height);
        else
            RotateRows90(from.base, from.rowBytes, to.base, to.rowBytes, from.width, from.height, from.depth);
        // A half turn is a flip in both directions, so 180 is a plain copy plus both flips and 270
        // is the 90 turn plus both flips. For 270, the top left pixel of a 3 x 2 image goes to the
        // bottom left, then to the top left, then to the top right. The flips take the new
        // buffer's w and h, not the source's.
        if (angle != 90) {
            FlipRowsVertical(reinterpret_cast<Ptr>(to.base), to.rowBytes, w, h);
            FlipRowsHorizontal(reinterpret_cast<Ptr>(to.base), to.rowBytes, w, h, from.depth);
        }
    }
    PxInstall(image, fresh);
    // The install posts nothing, so the change is posted here, once the new pixels are in place.
    PVImageChanged(image);
    return noErr;
}

SInt32 PVImageCopyRect(PVImage* image, SInt32 left, SInt32 top, SInt32 right, SInt32 bottom, ImageGWorld*& out) {
    // Cleared before the checks, so an early return never leaves the caller with a stale pointer
    // to dispose.
    out = nullptr;
    if (!PxUsable(image)) return paramErr;
    PxPixels from(image->gworld);
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    if (right > from.width) right = from.width;
    if (bottom > from.height) bottom = from.height;
    // Tested after clamping, which also catches a rectangle wholly outside: on a 100 wide image,
    // 150 to 200 becomes 150 to 100.
    if (top >= bottom || right <= left) return paramErr;
    const SInt32 w = right - left, h = bottom - top;
    const SInt32 status = ImageGWorldNew(out, w, h, from.depth, PxColours(image, from.depth));
    if (status != noErr) return status;
    PxPixels to(out);
    const SInt32 n = PxBytesPerPixel(from.depth);
    for (SInt32 y = 0; y < h; ++y) {
        const UInt8* src = from.Row(top + y);
        UInt8* dst = to.Row(y);
        // The byte count is 0 at 8 bits, so 1 stands in for it. At the packed depths left may fall
        // inside a byte, and each pixel has to be shifted: at 1 bit with left 3, source bit 3
        // becomes destination bit 0.
        if (n || from.depth == 8)
            std::memcpy(dst, src + std::size_t(left) * std::size_t(n ? n : 1), std::size_t(w) * std::size_t(n ? n : 1));
        else
            for (SInt32 x = 0; x < w; ++x) PxMove(src, left + x, dst, x, from.depth);
    }
    return noErr;
}

SInt32 PVImageCrop(PVImage* image, SInt32 left, SInt32 top, SInt32 right, SInt32 bottom) {
    ImageGWorld* cut = nullptr;
    const SInt32 status = PVImageCopyRect(image, left, top, right, bottom, cut);
    if (status != noErr) {
        // The copy makes its buffer without PxNew, so clearing up after a failed one falls to this
        // caller.
        ImageGWorldDispose(&cut);
        return status;
    }
    const SInt32 replaced = PVImageReplaceGWorld(image, cut);
    // On success the image owns cut; on failure it is still held here.
    if (replaced != noErr) ImageGWorldDispose(&cut);
    return replaced;
}
