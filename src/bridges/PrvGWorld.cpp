/*
 * Creates, fills, converts and disposes of offscreen pixel buffers, and keeps a table of buffers
 * whose rows are still to be delivered. The accessors reach a buffer through its PixMap and answer
 * zero or null when there is none. Code that touches pixels locks the buffer first, and a lock is
 * a single flag that does not nest. The table of pending rows is shared and guarded by one mutex;
 * it owns its entries until they are completed, replaced or dropped, and disposing of a buffer
 * through PrvDisposeGWorld drops its entry first.
 */
#include "bridges/PrvGWorld.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"

namespace {

// Diagnostics of the lock contract go to standard error whatever the
// verbose-console preference says: they point at faults in the caller.
void LockDiagnostic(const char* line) {
    std::fputs(line, stderr);
    std::fflush(stderr);
}

PixMap* PixMapOf(GWorldPtr gw) {
    PixMapHandle pm = gw ? GetGWorldPixMap(gw) : nullptr;
    return (pm && *pm) ? *pm : nullptr;
}

// The axis of a side of `size` pixels: the far edge is min(size, 32000) and
// the near edge lies `size` before it.
void PlaceAxis(SInt32 size, short& nearEdge, short& farEdge) {
    // Rect coordinates are 16-bit, so a long side has to reach into negative numbers. A size of
    // 500 runs from 0 to 500, and one of 40000 from -8000 to 32000.
    const SInt32 far = std::min<SInt32>(size, 32000);
    farEdge = short(far);
    nearEdge = short(far - size);
}

// Gives the address without looking at the lock. Callers that read or write pixels must hold the
// lock themselves; the pending table only compares addresses.
UInt8* Base(GWorldPtr gw) {
    PixMap* pm = PixMapOf(gw);
    return pm ? reinterpret_cast<UInt8*>(pm->baseAddr) : nullptr;
}

}  // namespace

SInt32 PrvNewGWorld(GWorldPtr* gw, SInt32 width, SInt32 height, SInt16 depth, CTabHandle ctab) {
    if (!gw) return paramErr;
    *gw = nullptr;
    if (width < 1 || height < 1 || width > kPrvMaxGWorldSide || height > kPrvMaxGWorldSide) return paramErr;
    Rect bounds;
    PlaceAxis(width, bounds.left, bounds.right);
    PlaceAxis(height, bounds.top, bounds.bottom);
    QDErr err = NewGWorld(gw, depth, &bounds, ctab, nullptr, useTempMem);
    // Temporary memory is tried first; when that fails for whatever reason, the same request is
    // made without it, and this second status is the one returned.
    if (err != noErr) err = NewGWorld(gw, depth, &bounds, ctab, nullptr, 0);
    return err;
}

namespace {

// The buffers with rows still to come, each with the pixel memory it had
// when its rows were handed over (a buffer disposed of elsewhere and another
// made at its address is not taken for it).
struct PendingEntry {
    std::unique_ptr<pv::bridges::PendingRows> rows;
    Ptr base = nullptr;
};
std::mutex g_pendingLock;
std::map<GWorldPtr, PendingEntry>& PendingBuffers() {
    // The map is never deleted, so it stays usable while static objects are being destroyed at
    // exit.
    static auto* buffers = new std::map<GWorldPtr, PendingEntry>;
    return *buffers;
}

// Moves the rows out of the table and gives them to the caller, so they can be used or destroyed
// after the mutex has been released.
std::unique_ptr<pv::bridges::PendingRows> TakePending(GWorldPtr gw) {
    std::lock_guard<std::mutex> lock(g_pendingLock);
    auto& buffers = PendingBuffers();
    const auto it = buffers.find(gw);
    if (it == buffers.end()) return nullptr;
    std::unique_ptr<pv::bridges::PendingRows> rows = std::move(it->second.rows);
    buffers.erase(it);
    return rows;
}

}  // namespace

namespace pv::bridges {

void SetPendingRows(GWorldPtr gw, PendingRows* rows) {
    // Ownership passes at once, so the rows are destroyed even when gw is null. Null rows just
    // remove the entry.
    std::unique_ptr<PendingRows> owned(rows);
    if (!gw) return;
    // Declared before the lock below, so the earlier rows are destroyed only after the mutex is
    // free again.
    std::unique_ptr<PendingRows> before = TakePending(gw);
    if (!owned) return;
    std::lock_guard<std::mutex> lock(g_pendingLock);
    PendingBuffers()[gw] = PendingEntry{std::move(owned), reinterpret_cast<Ptr>(Base(gw))};
}

PendingRows* PendingRowsOf(GWorldPtr gw) {
    if (!gw) return nullptr;
    std::lock_guard<std::mutex> lock(g_pendingLock);
    auto& buffers = PendingBuffers();
    const auto it = buffers.find(gw);
    if (it == buffers.end()) return nullptr;
    // The key is only an address, which a later buffer may reuse. A different pixel address shows
    // that the entry belongs to an earlier one, and it is discarded.
    if (it->second.base != reinterpret_cast<Ptr>(Base(gw))) {
        buffers.erase(it);
        return nullptr;
    }
    return it->second.rows.get();
}

void CompletePendingRows(GWorldPtr gw) {
    if (!PendingRowsOf(gw)) return;
    // The entry leaves the table before Provide runs, and the mutex is not held during it. A
    // nested call for the same buffer therefore finds nothing pending instead of recursing or
    // deadlocking. Another thread may have taken the entry since the check above, hence the null
    // test.
    std::unique_ptr<PendingRows> rows = TakePending(gw);
    SInt32 width = 0, height = 0;
    PrvGetGWorldSize(gw, &width, &height);
    if (rows) rows->Provide(height);
}

void DropPendingRows(GWorldPtr gw) {
    if (gw) TakePending(gw);
}

}  // namespace pv::bridges

SInt32 PrvDisposeGWorld(GWorldPtr* gw) {
    if (gw && *gw) {
        pv::bridges::DropPendingRows(*gw);
        DisposeGWorld(*gw);
        *gw = nullptr;
    }
    return noErr;
}

SInt32 PrvNewCTab(const RGBColor* palette, CTabHandle* ctab, SInt16 depth) {
    if (!ctab) return paramErr;
    *ctab = nullptr;
    if (depth < 1 || depth > 32) return paramErr;
    // Depth 1 gives 2 entries and depth 8 gives 256; deeper buffers hold colours directly and need
    // neither entries nor a palette.
    const int entries = depth <= 8 ? 1 << depth : 0;
    if (entries > 0 && !palette) return paramErr;
    Handle h = NewHandle(ColorTableBytes(entries));
    if (!h) return memFullErr;
    auto table = reinterpret_cast<CTabHandle>(h);
    ColorTable& t = **table;
    t.ctFlags = 0;
    // ctSize is the index of the last entry: 255 for 256 colours, and -1 for a table with none.
    t.ctSize = short(entries - 1);
    if (entries > 0) {
        t.ctSeed = GetCTSeed();
        ColorSpec* specs = &t.ctTable[0];
        for (int i = 0; i < entries; ++i) {
            specs[i].value = short(i);
            specs[i].rgb = palette[i];
        }
    } else {
        t.ctSeed = depth == 16 ? 15 : depth == 32 ? 24 : 0;
    }
    *ctab = table;
    return noErr;
}

SInt32 PrvDisposeCTab(CTabHandle* ctab) {
    if (ctab && *ctab) {
        DisposeCTable(*ctab);
        *ctab = nullptr;
    }
    return noErr;
}

SInt32 PrvNewGWorldFromData(GWorldPtr* gw, CTabHandle* ctab, SInt32 width, SInt32 height, SInt16 depth,
                            const RGBColor* palette, const void* src, SInt32 srcRowBytes) {
    if (!gw || !ctab) return paramErr;
    *gw = nullptr;
    *ctab = nullptr;
    if (!src || srcRowBytes < 0) return paramErr;
    // Three-byte pixels are stored in a 32-bit buffer, so the table is made for 32 and the palette
    // may be null.
    const bool packedRGB = depth == 24;
    const SInt16 bufferDepth = packedRGB ? 32 : depth;
    SInt32 err = PrvNewCTab(palette, ctab, bufferDepth);
    if (err != noErr) return err;
    err = PrvNewGWorld(gw, width, height, bufferDepth, *ctab);
    if (err != noErr) {
        // The caller gets both objects or neither.
        PrvDisposeCTab(ctab);
        *gw = nullptr;
        return err;
    }
    PrvLockGWorld(*gw);
    UInt8* dst = Base(*gw);
    const SInt32 rowBytes = PrvGetRowBytes(*gw);
    const auto* from = static_cast<const UInt8*>(src);
    // Never more than a destination row holds, whatever the caller passes.
    const SInt32 pixels = std::min<SInt32>(width, srcRowBytes / 3);
    const SInt32 copyBytes = std::min(srcRowBytes, rowBytes);
    for (SInt32 y = 0; y < height; ++y) {
        UInt8* row = dst + Size(y) * rowBytes;
        const UInt8* in = from + Size(y) * srcRowBytes;
        if (packedRGB) {
            // The three bytes go behind the first byte of each four-byte pixel, which is left as
            // it was. Pixel 2 is read from bytes 6 to 8 and written to bytes 9 to 11.
            for (SInt32 x = 0; x < pixels; ++x) std::memcpy(row + 4 * Size(x) + 1, in + 3 * Size(x), 3);
        } else if (copyBytes > 0) {
            std::memcpy(row, in, std::size_t(copyBytes));
        }
    }
    PrvUnlockGWorld(*gw);
    return noErr;
}

SInt32 PrvIsGWorldLocked(GWorldPtr gw) {
    PixMapHandle pm = gw ? GetGWorldPixMap(gw) : nullptr;
    return (pm && (GetPixelsState(pm) & pixelsLocked)) ? 1 : 0;
}

void PrvLockGWorld(GWorldPtr gw) {
    if (!gw) return;
    // A second lock is reported and ignored, so the first unlock releases the buffer however many
    // locks were asked for.
    if (PrvIsGWorldLocked(gw)) {
        LockDiagnostic("[PV] PrvLockGWorld: GWorld is already locked!\n");
        return;
    }
    if (!LockPixels(GetGWorldPixMap(gw))) LockDiagnostic("[PV] PrvLockGWorld: LockPixels failed!\n");
}

void PrvUnlockGWorld(GWorldPtr gw) {
    if (!gw) return;
    if (!PrvIsGWorldLocked(gw)) {
        LockDiagnostic("[PV] PrvLockGWorld: GWorld is already unlocked!\n");
        return;
    }
    UnlockPixels(GetGWorldPixMap(gw));
}

Ptr PrvGetBaseAddr(GWorldPtr gw) {
    if (!gw) return nullptr;
    // A missing lock is only reported; the address is returned all the same.
    if (!PrvIsGWorldLocked(gw)) LockDiagnostic("[PV] PrvGetBaseAddr: GWorld is not locked!\n");
    return GetPixBaseAddr(GetGWorldPixMap(gw));
}

SInt32 PrvGetRowBytes(GWorldPtr gw) {
    PixMap* pm = PixMapOf(gw);
    return pm ? pm->rowBytes : 0;
}

SInt16 PrvGetPixelDepth(GWorldPtr gw) {
    PixMap* pm = PixMapOf(gw);
    return pm ? pm->pixelSize : 0;
}

// A null buffer gives 0 by 0, since its bounds come back empty. The sizes are 32-bit because a
// side from -8000 to 32000 is 40000 long.
void PrvGetGWorldSize(GWorldPtr gw, SInt32* width, SInt32* height) {
    Rect r;
    PrvGetGWorldBounds(gw, &r);
    if (width) *width = SInt32(r.right) - r.left;
    if (height) *height = SInt32(r.bottom) - r.top;
}

void PrvGetGWorldBounds(GWorldPtr gw, Rect* bounds) {
    if (!bounds) return;
    PixMap* pm = PixMapOf(gw);
    *bounds = pm ? pm->bounds : Rect{};
}

Size PrvGetGWorldByteCount(GWorldPtr gw) {
    PixMap* pm = PixMapOf(gw);
    if (!pm) return 0;
    return Size(SInt32(pm->bounds.bottom) - pm->bounds.top) * pm->rowBytes;
}

// Pen and colours belong to the port and keep their last values. CopyBits tints its result when
// the colours are not black on white, so each switch starts from the defaults.
void PrvSetGWorld(GWorldPtr gw) {
    SetGWorld(gw, nullptr);
    PenNormal();
    ForeColor(blackColor);
    BackColor(whiteColor);
}

void PrvInvertGWorldBytes(GWorldPtr gw) {
    if (!PixMapOf(gw)) return;
    // The lock is left as it was found, so this can be called with the buffer locked or unlocked.
    // The inversion covers any padding at the row ends, and doing it twice restores the buffer.
    const bool wasLocked = PrvIsGWorldLocked(gw);
    if (!wasLocked) PrvLockGWorld(gw);
    UInt8* p = Base(gw);
    const Size n = PrvGetGWorldByteCount(gw);
    for (Size i = 0; i < n; ++i) p[i] = UInt8(~p[i]);
    if (!wasLocked) PrvUnlockGWorld(gw);
}

namespace {

// Width and height that both buffers hold, when their depths are the expected ones.
bool MaskGeometry(GWorldPtr src, int srcDepth, GWorldPtr dst, int dstDepth, SInt32& w, SInt32& h) {
    // A null buffer reports depth 0, which matches neither expected depth, so this test also turns
    // null away.
    if (PrvGetPixelDepth(src) != srcDepth || PrvGetPixelDepth(dst) != dstDepth) return false;
    SInt32 dw = 0, dh = 0;
    PrvGetGWorldSize(src, &w, &h);
    PrvGetGWorldSize(dst, &dw, &dh);
    w = std::min(w, dw);
    h = std::min(h, dh);
    return true;
}

}  // namespace

void PrvBitmapToByteMask(GWorldPtr src, GWorldPtr dst) {
    SInt32 w = 0, h = 0;
    if (!MaskGeometry(src, 1, dst, 8, w, h)) return;
    // Both buffers should arrive unlocked: locks don't nest, so one the caller already held would
    // be gone at the end.
    PrvLockGWorld(src);
    PrvLockGWorld(dst);
    const UInt8* in = Base(src);
    UInt8* out = Base(dst);
    const SInt32 inRow = PrvGetRowBytes(src), outRow = PrvGetRowBytes(dst);
    for (SInt32 y = 0; y < h; ++y) {
        const UInt8* bits = in + Size(y) * inRow;
        UInt8* bytes = out + Size(y) * outRow;
        // The leftmost pixel is the highest bit: pixel 10 is in byte 1 under mask 0x20. A set bit
        // becomes 0 and a clear one 255, while PrvByteMaskToBitmap sets the bit for 128 and up, so
        // going through both inverts the mask.
        for (SInt32 x = 0; x < w; ++x) bytes[x] = (bits[x >> 3] & (0x80 >> (x & 7))) ? 0 : 255;
    }
    PrvUnlockGWorld(src);
    PrvUnlockGWorld(dst);
}

void PrvByteMaskToBitmap(GWorldPtr src, GWorldPtr dst) {
    SInt32 w = 0, h = 0;
    if (!MaskGeometry(src, 8, dst, 1, w, h)) return;
    PrvLockGWorld(src);
    PrvLockGWorld(dst);
    const UInt8* in = Base(src);
    UInt8* out = Base(dst);
    const SInt32 inRow = PrvGetRowBytes(src), outRow = PrvGetRowBytes(dst);
    for (SInt32 y = 0; y < h; ++y) {
        const UInt8* bytes = in + Size(y) * inRow;
        UInt8* bits = out + Size(y) * outRow;
        for (SInt32 x = 0; x < w; ++x) {
            const UInt8 mask = UInt8(0x80 >> (x & 7));
            // Bits are changed one at a time, so those past the common width in the last byte keep
            // their values.
            if (bytes[x] >= 128)
                bits[x >> 3] |= mask;
            else
                bits[x >> 3] &= UInt8(~mask);
        }
    }
    PrvUnlockGWorld(src);
    PrvUnlockGWorld(dst);
}

// Repeats the low byte in the high one, so that 0xFF reaches the full 0xFFFF and 0 stays 0. The
// old high byte is ignored: 0x12AB becomes 0xABAB. PrvHighByte gets the byte back.
void PrvWidenColorByte(UInt16* component) {
    if (!component) return;
    const UInt16 v = *component & 0xFF;
    *component = UInt16((v << 8) | v);
}

UInt8 PrvHighByte(UInt16 component) { return UInt8(component >> 8); }

// Reverses four bytes in place, so the pointer must have four writable bytes behind it; it needs
// no alignment.
void* PrvSwapLongBytes(void* bytes) {
    if (!bytes) return bytes;
    auto* b = static_cast<UInt8*>(bytes);
    std::swap(b[0], b[3]);
    std::swap(b[1], b[2]);
    return bytes;
}

PicHandle PrvGWorldToPicture(GWorldPtr gw) {
    if (!gw) return nullptr;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(gw, &w, &h);
    const Rect frame{0, 0, short(h), short(w)};
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(reinterpret_cast<GrafPtr>(gw));
    PicHandle picture = OpenPicture(&frame);
    {
        pv::bridges::GWorldLock lock(gw);
        // Copying the buffer onto itself leaves the pixels alone, but the open picture records the
        // call together with the image. The buffer has to be the current port before OpenPicture
        // for that to happen.
        CopyBits(GetPortBitMapForCopyBits(gw), GetPortBitMapForCopyBits(gw), &frame, &frame, srcCopy, nullptr);
    }
    ClosePicture();
    SetPort(saved);
    return picture;
}
