// Pixel-buffer services: the one layer through which the application makes,
// locks, addresses and disposes of its offscreen pixel buffers and their
// colour tables.
//
// Bounds: each axis of a buffer of size s runs from min(s, 32000) - s to
// min(s, 32000), so no coordinate exceeds 32,000 and a side above 31,999
// pixels gets a negative origin; a side can be at most 64,768 pixels.
//
// Lock contract: a buffer is either locked or unlocked (no count). Misuse is
// reported with one line on standard error and never stops the program.
//
// Statuses are operating-system codes widened to 32 bits (0 success).
#pragma once

#include "platform/MacTypes.h"
#include "platform/quickdraw/Pictures.h"
#include "platform/quickdraw/QDOffscreen.h"

// Largest side the bounds rule can place.
constexpr SInt32 kPrvMaxGWorldSide = 64768;

// Makes a buffer of the size and depth (1, 2, 4, 8, 16 or 32) with the given
// colour table (copied; may be nil), first in temporary memory, then in the
// application heap. paramErr for a side below 1 or above 64,768.
SInt32 PrvNewGWorld(GWorldPtr* gw, SInt32 width, SInt32 height, SInt16 depth, CTabHandle ctab);
SInt32 PrvDisposeGWorld(GWorldPtr* gw);
// A colour table for the depth: 2^depth entries from the palette for depths up
// to 8 (fresh seed), none for deeper pixels (seed 15 at 16 bits, 24 at 32
// bits, 0 otherwise). memFullErr when the block cannot be had.
SInt32 PrvNewCTab(const RGBColor* palette, CTabHandle* ctab, SInt16 depth);
SInt32 PrvDisposeCTab(CTabHandle* ctab);
// Builds the colour table and the buffer and copies height rows of source
// data in, srcRowBytes apart. Depth 24 means packed red, green, blue triples
// and gives a 32-bit buffer (the alpha bytes are not written).
SInt32 PrvNewGWorldFromData(GWorldPtr* gw, CTabHandle* ctab, SInt32 width, SInt32 height, SInt16 depth,
                            const RGBColor* palette, const void* src, SInt32 srcRowBytes);

SInt32 PrvIsGWorldLocked(GWorldPtr gw);
void PrvLockGWorld(GWorldPtr gw);
void PrvUnlockGWorld(GWorldPtr gw);

namespace pv::bridges {
// Locks a pixel buffer for a copy and unlocks it afterwards only when it was
// unlocked before.
class GWorldLock {
public:
    explicit GWorldLock(GWorldPtr gw) : gw_(gw), wasLocked_(PrvIsGWorldLocked(gw) != 0) {
        if (!wasLocked_) PrvLockGWorld(gw_);
    }
    ~GWorldLock() {
        if (!wasLocked_) PrvUnlockGWorld(gw_);
    }
    GWorldLock(const GWorldLock&) = delete;
    GWorldLock& operator=(const GWorldLock&) = delete;

private:
    GWorldPtr gw_;
    bool wasLocked_;
};
}  // namespace pv::bridges
Ptr PrvGetBaseAddr(GWorldPtr gw);
SInt32 PrvGetRowBytes(GWorldPtr gw);
SInt16 PrvGetPixelDepth(GWorldPtr gw);
void PrvGetGWorldSize(GWorldPtr gw, SInt32* width, SInt32* height);
void PrvGetGWorldBounds(GWorldPtr gw, Rect* bounds);
// Height x row bytes: the size of the pixel memory including row padding.
Size PrvGetGWorldByteCount(GWorldPtr gw);
// Makes the buffer the current port with its pen reset, black on white.
void PrvSetGWorld(GWorldPtr gw);
// Complements every byte of the pixel memory.
void PrvInvertGWorldBytes(GWorldPtr gw);
// A picture of the buffer's whole content at 72 dpi (nil when none could be
// recorded); the current port is kept.
PicHandle PrvGWorldToPicture(GWorldPtr gw);
// 1-bit source to 8-bit destination of the same size: a set bit gives 0, a clear bit 255.
void PrvBitmapToByteMask(GWorldPtr src, GWorldPtr dst);
// 8-bit source to 1-bit destination of the same size: 128 or more sets the bit.
void PrvByteMaskToBitmap(GWorldPtr src, GWorldPtr dst);

// 0x00AB becomes 0xABAB.
void PrvWidenColorByte(UInt16* component);
UInt8 PrvHighByte(UInt16 component);
// Reverses the four bytes in place; returns the address.
void* PrvSwapLongBytes(void* bytes);

namespace pv::bridges {
// Rows of a pixel buffer that are still to come: a decoder that fills the
// buffer as a writer asks for its rows, top to bottom, instead of all at
// once. The buffer's other rows read as zero until they are provided. A
// writer that reads the rows in order asks for them with Provide and says
// with Consumed which rows it will never read again (their memory goes back
// to the system and reads as zero afterwards). Anything else that needs the
// pixels completes the buffer first (CompletePendingRows).
class PendingRows {
public:
    virtual ~PendingRows() = default;
    // Rows 0 .. rows - 1 hold their pixels afterwards.
    virtual void Provide(SInt32 rows) = 0;
    // Rows 0 .. rows - 1 are not read again.
    virtual void Consumed(SInt32 rows) = 0;
};
// Hands the buffer's pending rows to the buffer: they go with it
// (PrvDisposeGWorld) or with DropPendingRows.
void SetPendingRows(GWorldPtr gw, PendingRows* rows);
// The buffer's pending rows; nil when all its rows are there.
PendingRows* PendingRowsOf(GWorldPtr gw);
// Provides all rows still to come and forgets the decoder.
void CompletePendingRows(GWorldPtr gw);
// Forgets the decoder without providing anything more.
void DropPendingRows(GWorldPtr gw);
}  // namespace pv::bridges
