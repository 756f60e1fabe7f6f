// Cursor Manager: the current cursor of the window server, black-and-white
// and colour cursors from resources, theme cursors and image cursors.
#include "platform/ui/Cursors.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "platform/bytes/ByteReader.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Icons.h"
#include "platform/ui/detail/WindowServer.h"

using pv::ui::CursorInfo;
using pv::ui::CursorKind;
using pv::ui::ImageCursor;

// Keeps a single current cursor as a CursorInfo snapshot that the set calls replace and
// CurrentCursor hands out as a copy. A successful set call goes through Begin, which drops the
// image reference of the previous cursor, resets the kind-specific fields and raises the count;
// the caller then fills in the fields of its own kind. Resource cursors are first decoded from
// big-endian bytes into host-order records by GetCursor and GetCCursor. Visibility lives in the
// same record but outlasts a cursor change, except in InitCursor. The ImageCursor here is freed
// when its reference count falls to zero.
struct pv::ui::ImageCursor {
    CGImageRef image = nullptr;
    double hotX = 0;
    double hotY = 0;
    SInt32 references = 1;
};

namespace {

constexpr ResType kCURS = FourCC("CURS");
constexpr ResType kCrsr = FourCC("crsr");

// The arrow: tip at the top left, a white outline around the black shape.
constexpr const char* kArrowArt[16] = {
    "XX..............", "XOX.............", "XOOX............", "XOOOX...........",
    "XOOOOX..........", "XOOOOOX.........", "XOOOOOOX........", "XOOOOOOOX.......",
    "XOOOOOOOOX......", "XOOOOOXXXXX.....", "XOOXOOX.........", "XOX.XOOX........",
    "XX..XOOX........", "X....XOOX.......", ".....XOOX.......", "......XX........",
};

// info.image is a borrowed pointer: the reference in the image field below keeps that picture
// alive while the cursor is current.
struct CursorState {
    CursorInfo info;
    ImageCursor* image = nullptr;  // the reference the current cursor holds
    Point obscuredAt;              // mouse position when ObscureCursor was called
    // Cursor handles handed out by GetCursor: id and master pointer, so that
    // SetCursor can tell which resource it was given.
    struct Known {
        SInt16 id;
        // Compared as a plain number and not followed, so an entry does no harm by itself once the
        // block has moved.
        std::uintptr_t master;
    };
    std::vector<Known> known;
};

CursorState& CursorsS() {
    static CursorState s;
    return s;
}

// Clearing the pointer after the release keeps a second call from giving up the same reference
// twice.
void DropImage() {
    if (CursorsS().image) {
        pv::ui::ReleaseImageCursor(CursorsS().image);
        CursorsS().image = nullptr;
    }
}

// Starts a new current cursor of the kind, keeping visibility and the count.
CursorInfo& Begin(CursorKind kind) {
    DropImage();
    CursorInfo& info = CursorsS().info;
    // Hide level, obscured flag and count belong to the session and not to one cursor, so they are
    // carried across the reset below.
    const SInt32 hideLevel = info.hideLevel;
    const bool obscured = info.obscured;
    const UInt32 count = info.setCount;
    // Resetting the whole record keeps fields of the previous kind from showing through; the
    // resource id, for example, falls back to -1.
    info = CursorInfo{};
    info.kind = kind;
    info.hideLevel = hideLevel;
    info.obscured = obscured;
    info.setCount = count + 1;
    return info;
}

}  // namespace

Cursor* GetQDGlobalsArrow(Cursor* arrow) {
    if (!arrow) return nullptr;
    *arrow = Cursor{};
    // X sets both image and mask, O the mask alone, and a dot neither. Row 1, "XOX" and dots,
    // gives data 0xA000 and mask 0xE000.
    for (int row = 0; row < 16; ++row) {
        UInt16 data = 0, mask = 0;
        for (int col = 0; col < 16; ++col) {
            const char c = kArrowArt[row][col];
            const UInt16 bit = UInt16(0x8000u >> col);
            if (c == 'X') data |= bit;
            if (c != '.') mask |= bit;
        }
        arrow->data[row] = SInt16(data);
        arrow->mask[row] = SInt16(mask);
    }
    arrow->hotSpot = Point{1, 1};
    return arrow;
}

void InitCursor() {
    CursorInfo& info = Begin(CursorKind::theme);
    info.theme = kThemeArrowCursor;
    // Begin keeps the hide level and the obscured flag, so they are cleared after it.
    info.hideLevel = 0;
    info.obscured = false;
}

void SetCursor(const Cursor* crsr) {
    if (!crsr) return;
    // The id is found by address: a pointer taken from a GetCursor handle matches, while a copy of
    // the same record elsewhere stays at -1.
    const auto p = reinterpret_cast<std::uintptr_t>(crsr);
    SInt32 id = -1;
    for (const auto& k : CursorsS().known)
        if (k.master == p) id = k.id;
    Cursor copy;
    std::memcpy(&copy, crsr, sizeof copy);
    CursorInfo& info = Begin(CursorKind::blackWhite);
    info.resourceID = id;
    for (int i = 0; i < 16; ++i) {
        info.data[i] = UInt16(copy.data[i]);
        info.mask[i] = UInt16(copy.mask[i]);
    }
    info.hotSpot = copy.hotSpot;
}

CursHandle GetCursor(SInt16 cursorID) {
    Handle h = GetResource(kCURS, cursorID);
    if (!h) return nullptr;
    if (GetHandleSize(h) < kCursorResourceBytes) return nullptr;  // too short to be a cursor
    // The resource holds the stored (big-endian) form; the record is kept in
    // host order, so the handle's bytes are turned into the record in place
    // once and marked by a size one byte longer than the resource.
    if (GetHandleSize(h) == kCursorResourceBytes) {
        pv::bytes::ByteReader r(*h, std::size_t(kCursorResourceBytes));
        Cursor c;
        for (auto& row : c.data) row = r.s16be();
        for (auto& row : c.mask) row = r.s16be();
        c.hotSpot.v = r.s16be();
        c.hotSpot.h = r.s16be();
        // Resizing may move the block, so the values already sit in c and the master pointer is
        // read afresh for the copy back.
        SetHandleSize(h, kCursorResourceBytes + 1);
        if (MemError() != noErr) return nullptr;
        static_assert(sizeof(Cursor) == kCursorResourceBytes);
        std::memcpy(*h, &c, sizeof c);
        (*h)[kCursorResourceBytes] = 1;
    }
    auto ch = reinterpret_cast<CursHandle>(h);
    // Dropping the older entry of this id leaves one entry per id, holding the address the block
    // has now.
    auto& known = CursorsS().known;
    for (auto it = known.begin(); it != known.end();)
        it = it->id == cursorID ? known.erase(it) : it + 1;
    known.push_back({cursorID, reinterpret_cast<std::uintptr_t>(*ch)});
    return ch;
}

// ---- Colour cursors

namespace {

// The stored 'crsr': a 96-byte record, then the pixel map, its pixels and its
// colour table at the offsets the record and the map give.
bool ParseColourCursor(const UInt8* bytes, std::size_t size, CCrsr& out, std::vector<UInt32>& argb) {
    using pv::bytes::ByteReader;
    ByteReader r(bytes, size);
    out.crsrType = r.s16be();
    const UInt32 mapOffset = r.u32be();
    const UInt32 dataOffset = r.u32be();
    r.skip(4 + 2 + 4);  // expanded data, valid flag, expanded handle: rebuilt at run time
    for (auto& row : out.crsr1Data) row = r.s16be();
    for (auto& row : out.crsrMask) row = r.s16be();
    out.crsrHotSpot.v = r.s16be();
    out.crsrHotSpot.h = r.s16be();
    r.skip(4);  // crsrXTable
    out.crsrID = r.s32be();
    if (!r.ok()) return false;
    // Both offsets count from the start of the resource, so one at or past its end cannot be
    // followed.
    if (mapOffset >= size || dataOffset >= size) return false;
    ByteReader m(bytes, size);
    m.seek(mapOffset);
    pv::ui::detail::StoredPixMap pm;
    if (!pv::ui::detail::ReadStoredPixMap(m, pm)) return false;
    // The mask and copy loops of the callers assume exactly 16 by 16 pixels.
    if (pm.bounds.bottom - pm.bounds.top != 16 || pm.bounds.right - pm.bounds.left != 16) return false;
    UInt32 palette[256];
    // Up to 8 bits a pixel is an index into a colour table; deeper pixels carry their colour
    // themselves, so no table is read.
    if (pm.pixelSize <= 8) {
        ByteReader t(bytes, size);
        if (!t.seek(pm.tableOffset) || !pv::ui::detail::ReadStoredColorTable(t, palette)) return false;
    }
    ByteReader d(bytes, size);
    d.seek(dataOffset);
    return pv::ui::detail::DecodeStoredPixels(d, pm, palette, argb);
}

}  // namespace

CCrsrHandle GetCCursor(SInt16 crsrID) {
    Handle h = GetResource(kCrsr, crsrID);
    if (!h) return nullptr;
    CCrsr parsed;
    std::vector<UInt32> argb;
    // The parser works on a raw pointer into the block while it allocates memory, so the block
    // must not move.
    HLock(h);
    const bool ok = ParseColourCursor(reinterpret_cast<const UInt8*>(*h), std::size_t(GetHandleSize(h)), parsed, argb);
    HUnlock(h);
    if (!ok) return nullptr;
    // The id asked for replaces the one stored in the record, so SetCCursor reports the number the
    // resource was found under.
    parsed.crsrID = crsrID;
    // The mask decides which colour pixels are shown.
    for (int v = 0; v < 16; ++v)
        for (int c = 0; c < 16; ++c) {
            // With a mask row of 0x8000 only column 0 is inside: there 0x00FF0000 becomes
            // 0xFFFF0000, while the other columns get alpha 0.
            const bool in = (UInt16(parsed.crsrMask[v]) & (0x8000u >> c)) != 0;
            UInt32& px = argb[std::size_t(v * 16 + c)];
            px = in ? (px | 0xFF000000u) : (px & 0x00FFFFFFu);
        }

    Handle record = NewHandleClear(sizeof(CCrsr));
    if (!record) return nullptr;
    auto ch = reinterpret_cast<CCrsrHandle>(record);
    // The record is constructed inside the handle's memory, which is why DisposeCCursor calls the
    // destructor by hand.
    new (*ch) CCrsr(parsed);
    (**ch).crsrData = NewHandle(16 * 16 * 4);
    (**ch).crsrMap = NewPixMap();
    // DisposeCCursor skips null members, so it also cleans up a record with just one of the two
    // allocated.
    if (!(**ch).crsrData || !(**ch).crsrMap) {
        DisposeCCursor(ch);
        return nullptr;
    }
    auto* px = reinterpret_cast<UInt8*>(*(**ch).crsrData);
    for (std::size_t i = 0; i < argb.size(); ++i) {
        // Bytes are written one by one as alpha, red, green, blue, so the layout does not depend
        // on the host's byte order; SetCCursor reads them back the same way.
        px[i * 4] = UInt8(argb[i] >> 24);
        px[i * 4 + 1] = UInt8(argb[i] >> 16);
        px[i * 4 + 2] = UInt8(argb[i] >> 8);
        px[i * 4 + 3] = UInt8(argb[i]);
    }
    PixMap& map = **(**ch).crsrMap;
    map.baseAddr = nullptr;
    map.rowBytes = 64;
    map.bounds = Rect{0, 0, 16, 16};
    map.pixelType = RGBDirect;
    map.pixelSize = 32;
    map.cmpCount = 3;
    map.cmpSize = 8;
    return ch;
}

void SetCCursor(CCrsrHandle cCrsr) {
    if (!cCrsr || !*cCrsr) return;
    const CCrsr& c = **cCrsr;
    CursorInfo& info = Begin(CursorKind::colour);
    info.resourceID = c.crsrID;
    for (int i = 0; i < 16; ++i) {
        info.data[i] = UInt16(c.crsr1Data[i]);
        info.mask[i] = UInt16(c.crsrMask[i]);
    }
    info.hotSpot = c.crsrHotSpot;
    // Without the full 1024 bytes of pixels the cursor is still set, but with its black-and-white
    // image alone.
    if (c.crsrData && GetHandleSize(c.crsrData) >= 16 * 16 * 4) {
        const auto* px = reinterpret_cast<const UInt8*>(*c.crsrData);
        info.hasColour = true;
        for (int v = 0; v < 16; ++v)
            for (int h = 0; h < 16; ++h) {
                const UInt8* p = px + (v * 16 + h) * 4;
                info.colour[v][h] = (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3];
            }
    }
}

void DisposeCCursor(CCrsrHandle cCrsr) {
    if (!cCrsr) return;
    if (*cCrsr) {
        // The inner handles are reachable only through the record, so they go first and the block
        // that holds them last.
        if ((**cCrsr).crsrData) DisposeHandle((**cCrsr).crsrData);
        if ((**cCrsr).crsrMap) DisposePixMap((**cCrsr).crsrMap);
        (**cCrsr).~CCrsr();
    }
    DisposeHandle(reinterpret_cast<Handle>(cCrsr));
}

// ---- Theme cursors

OSStatus SetThemeCursor(ThemeCursor inCursor) { return SetAnimatedThemeCursor(inCursor, 0); }

OSStatus SetAnimatedThemeCursor(ThemeCursor inCursor, UInt32 inAnimationStep) {
    // Checked before Begin, so a refused number leaves the current cursor and the count as they
    // were. The type is unsigned, so the upper bound is enough.
    if (inCursor > kThemePoofCursor) return themeBadCursorIndexErr;
    CursorInfo& info = Begin(CursorKind::theme);
    info.theme = inCursor;
    info.animationStep = inAnimationStep;
    return noErr;
}

// ---- Visibility

void HideCursor() { ++CursorsS().info.hideLevel; }

void ShowCursor() {
    // Stopping at 0 means a surplus ShowCursor does not cancel a later HideCursor.
    if (CursorsS().info.hideLevel > 0) --CursorsS().info.hideLevel;
}

void ObscureCursor() {
    CursorsS().info.obscured = true;
    CursorsS().obscuredAt = pv::ui::detail::State().mouse;
}

namespace pv::ui {

ImageCursor* NewImageCursor(CGImage* image, double hotX, double hotY) {
    if (!image) return nullptr;
    auto* c = new (std::nothrow) ImageCursor;
    if (!c) return nullptr;
    // The cursor holds its own reference to the image, so the caller may release its reference at
    // once.
    c->image = CGImageRetain(image);
    c->hotX = hotX;
    c->hotY = hotY;
    return c;
}

void RetainImageCursor(ImageCursor* cursor) {
    if (cursor) ++cursor->references;
}

void ReleaseImageCursor(ImageCursor* cursor) {
    if (!cursor || --cursor->references > 0) return;
    CGImageRelease(cursor->image);
    delete cursor;
}

void SetImageCursor(ImageCursor* cursor) {
    if (!cursor) return;
    RetainImageCursor(cursor);  // before Begin, which may release the same cursor
    CursorInfo& info = Begin(CursorKind::image);
    // Set after Begin, which has just emptied this field. Setting the current cursor again takes
    // its count from 2 to 3 and back to 2.
    CursorsS().image = cursor;
    info.image = cursor->image;
    info.imageHotX = cursor->hotX;
    info.imageHotY = cursor->hotY;
}

CursorInfo CurrentCursor() {
    CursorState& s = CursorsS();
    // Mouse movement is noticed here, at the time of the query, and clears the flag for later
    // queries too.
    if (s.info.obscured) {
        const Point now = detail::State().mouse;
        if (now.h != s.obscuredAt.h || now.v != s.obscuredAt.v) s.info.obscured = false;
    }
    return s.info;
}

namespace detail {
void ResetCursors() {
    // The reference must be given up before the record that borrows its image is cleared.
    DropImage();
    CursorsS().info = CursorInfo{};
    CursorsS().known.clear();
}
}  // namespace detail

}  // namespace pv::ui
