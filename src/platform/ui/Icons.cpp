// Icon Utilities: colour icons from 'cicn' resources and icon families by id,
// drawn scaled through their masks into the current port.
#include "platform/ui/Icons.h"

#include <algorithm>
#include <new>
#include <vector>

#include "platform/bytes/ByteReader.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/resources/Resources.h"

using pv::bytes::ByteReader;
using pv::ui::detail::StoredPixMap;

namespace {

// Each thread has its own value. GetCIcon sets it, while PlotIconID returns its errors directly.
thread_local OSErr t_iconError = noErr;

// Bounds the width and height taken from resource data, and with them the size of the pixel
// buffers.
constexpr SInt32 kMaxIconSide = 256;

// A stored 1-bit map header (14 bytes): base address, row bytes, bounds.
struct StoredBitMap {
    // 0 means that no bits are stored for this map.
    SInt32 rowBytes = 0;
    Rect bounds;
    int width() const { return bounds.right - bounds.left; }
    int height() const { return bounds.bottom - bounds.top; }
};

bool ReadStoredBitMap(ByteReader& r, StoredBitMap& bm) {
    r.skip(4);
    // Only the low 14 bits count as the row length.
    bm.rowBytes = r.u16be() & 0x3FFF;
    bm.bounds = r.rect();
    if (!r.ok()) return false;
    // Without data the bounds may be empty but not negative.
    if (bm.rowBytes == 0) return bm.width() >= 0 && bm.height() >= 0;  // no data
    // A row must hold the width rounded up to whole bytes: 17 pixels need 3. Bit indexes the rows
    // without any check of its own, so it depends on this test.
    return bm.width() > 0 && bm.height() > 0 && bm.width() <= kMaxIconSide && bm.height() <= kMaxIconSide &&
           bm.rowBytes >= (bm.width() + 7) / 8;
}

// The leftmost pixel is the high bit of its byte: h = 10 reads byte 1 with the mask 0x20. The
// caller keeps h and v inside the map.
bool Bit(const UInt8* rows, SInt32 rowBytes, int h, int v) {
    return (rows[std::size_t(v) * std::size_t(rowBytes) + std::size_t(h >> 3)] & (0x80 >> (h & 7))) != 0;
}

}  // namespace

namespace pv::ui {

OSErr LastIconError() { return t_iconError; }

namespace detail {

// Reads the 50-byte pixel map header and leaves the reader just behind it. The fields are filled
// in even when the result is false, so a caller must look at the result before using them.
bool ReadStoredPixMap(ByteReader& r, StoredPixMap& pm) {
    r.skip(4);                          // base address
    pm.rowBytes = r.u16be() & 0x3FFF;   // the top bits flag a pixel map
    pm.bounds = r.rect();
    r.skip(2 + 2 + 4 + 4 + 4);          // version, pack type, pack size, resolutions
    pm.pixelType = r.s16be();
    pm.pixelSize = r.s16be();
    pm.cmpCount = r.s16be();
    pm.cmpSize = r.s16be();
    r.skip(4);                          // plane bytes
    pm.tableOffset = r.u32be();
    r.skip(4);                          // reserved
    if (!r.ok()) return false;
    const int width = pm.bounds.right - pm.bounds.left;
    const int height = pm.bounds.bottom - pm.bounds.top;
    if (width <= 0 || height <= 0 || width > kMaxIconSide || height > kMaxIconSide) return false;
    switch (pm.pixelSize) {
    case 1: case 2: case 4: case 8: case 16: case 32: break;
    default: return false;
    }
    // The row must hold all the bits of its pixels: 20 pixels of 4 bits need 10 bytes.
    // DecodeStoredPixels reads rows on the strength of this test. The 64-bit product cannot
    // overflow.
    return SInt64(pm.rowBytes) * 8 >= SInt64(width) * pm.pixelSize;
}

bool ReadStoredColorTable(ByteReader& r, UInt32 palette[256]) {
    // Indices the table does not name stay black.
    std::fill(palette, palette + 256, 0u);
    r.skip(4);  // seed
    const UInt16 flags = r.u16be();
    const SInt16 size = r.s16be();
    // The stored size is the number of entries less one, so -1 is a valid empty table and anything
    // lower is refused.
    if (!r.ok() || size < -1) return false;
    const int entries = size + 1;
    if (!r.has(std::size_t(entries) * 8)) return false;
    for (int i = 0; i < entries; ++i) {
        const UInt16 value = r.u16be();
        // Components are stored with 16 bits, of which the high byte is kept. The three
        // declarations are evaluated from left to right, which matches the stored order red,
        // green, blue.
        const UInt8 red = UInt8(r.u16be() >> 8), green = UInt8(r.u16be() >> 8), blue = UInt8(r.u16be() >> 8);
        // Device tables (flag bit 15) are indexed by position, others by value.
        const int index = (flags & 0x8000) ? i : int(value);
        // An entry with an index above 255 is left out, but its 8 bytes have been read, so the
        // next entry still starts in the right place.
        if (index >= 0 && index < 256) palette[index] = (UInt32(red) << 16) | (UInt32(green) << 8) | blue;
    }
    return r.ok();
}

// Turns the stored rows into one 0x00RRGGBB value per pixel. The alpha byte stays 0; GetCIcon sets
// it from the mask afterwards. The map must have passed ReadStoredPixMap, which checks the depth
// and the row length.
bool DecodeStoredPixels(ByteReader& r, const StoredPixMap& pm, const UInt32 palette[256],
                        std::vector<UInt32>& pixels) {
    const int width = pm.bounds.right - pm.bounds.left;
    const int height = pm.bounds.bottom - pm.bounds.top;
    // Whole rows are read, padding included, so the reader ends behind the pixel data.
    const std::size_t bytes = std::size_t(pm.rowBytes) * std::size_t(height);
    if (!r.has(bytes)) return false;
    std::vector<UInt8> data(bytes);
    if (!r.bytes(data.data(), bytes)) return false;
    pixels.assign(std::size_t(width) * std::size_t(height), 0);
    for (int v = 0; v < height; ++v) {
        const UInt8* row = data.data() + std::size_t(v) * std::size_t(pm.rowBytes);
        for (int h = 0; h < width; ++h) {
            UInt32 rgb = 0;
            switch (pm.pixelSize) {
            case 1: case 2: case 4: case 8: {
                const int perByte = 8 / pm.pixelSize;
                // Pixels are packed from the high bits down. With 4 bits, h = 0 shifts by 4 and h
                // = 1 by 0; the mask then keeps the index below 16, and at most 255 at 8 bits,
                // within the palette.
                const int shift = 8 - pm.pixelSize * (h % perByte + 1);
                const int index = (row[h / perByte] >> shift) & ((1 << pm.pixelSize) - 1);
                rgb = palette[index];
                break;
            }
            case 16: {
                const UInt16 p = UInt16((row[h * 2] << 8) | row[h * 2 + 1]);
                // Repeating the top bits in the low ones spreads 5 bits over the full range: 31
                // becomes 255 and 16 becomes 132, where a plain shift would stop at 248.
                const auto widen = [](int c5) { return UInt32((c5 << 3) | (c5 >> 2)); };
                rgb = (widen((p >> 10) & 31) << 16) | (widen((p >> 5) & 31) << 8) | widen(p & 31);
                break;
            }
            default:  // 32: x, red, green, blue
                rgb = (UInt32(row[h * 4 + 1]) << 16) | (UInt32(row[h * 4 + 2]) << 8) | row[h * 4 + 3];
                break;
            }
            pixels[std::size_t(v) * std::size_t(width) + std::size_t(h)] = rgb;
        }
    }
    return true;
}

// Splits the pixels into a 32-bit colour image and a 1-bit mask, then lets CopyMask scale both
// into the destination. Any alpha other than 0 counts as inside the mask; there is no blending.
void PlotMaskedPixels(const UInt32* pixels, int width, int height, const Rect& dst) {
    GrafPtr port = nullptr;
    GetPort(&port);
    if (!port || !pixels || width <= 0 || height <= 0 || EmptyRect(&dst)) return;
    const SInt32 colourRow = width * 4;
    // Mask rows are rounded up to a multiple of 4 bytes: 16 pixels take 4 bytes, 33 take 8.
    const SInt32 maskRow = ((width + 31) / 32) * 4;
    std::vector<UInt8> colour(std::size_t(colourRow) * std::size_t(height));
    std::vector<UInt8> mask(std::size_t(maskRow) * std::size_t(height), 0);
    for (int v = 0; v < height; ++v)
        for (int h = 0; h < width; ++h) {
            const UInt32 p = pixels[std::size_t(v) * std::size_t(width) + std::size_t(h)];
            UInt8* c = colour.data() + std::size_t(v) * std::size_t(colourRow) + std::size_t(h) * 4;
            c[0] = 0;  // drawing leaves the alpha byte 0
            c[1] = UInt8(p >> 16);
            c[2] = UInt8(p >> 8);
            c[3] = UInt8(p);
            if (p >> 24) mask[std::size_t(v) * std::size_t(maskRow) + std::size_t(h >> 3)] |= UInt8(0x80 >> (h & 7));
        }
    const Rect bounds{0, 0, short(height), short(width)};
    GWorldPtr src = nullptr, msk = nullptr;
    // The worlds are given pointers into the two vectors, so they are disposed below before the
    // vectors go out of scope.
    if (NewGWorldFromPtr(&src, 32, &bounds, nullptr, nullptr, 0, reinterpret_cast<Ptr>(colour.data()), colourRow) ==
            noErr &&
        NewGWorldFromPtr(&msk, 1, &bounds, nullptr, nullptr, 0, reinterpret_cast<Ptr>(mask.data()), maskRow) ==
            noErr) {
        // The worlds made current nothing; the port stays the drawing target.
        SetPort(port);
        CopyMask(GetPortBitMapForCopyBits(src), GetPortBitMapForCopyBits(msk), GetPortBitMapForCopyBits(port),
                 &bounds, &bounds, &dst);
    }
    // Each world is tested on its own, as the second can fail after the first was made.
    if (src) DisposeGWorld(src);
    if (msk) DisposeGWorld(msk);
    SetPort(port);
}

}  // namespace detail
}  // namespace pv::ui

// ---- Colour icons

CIconHandle GetCIcon(SInt16 iconID) {
    // Cleared first, so that LastIconError speaks of this call and not of an earlier failure.
    t_iconError = noErr;
    Handle h = GetResource(FourCC("cicn"), iconID);
    if (!h) {
        // A resource can be missing without ResError reporting anything; the caller still gets an
        // error then.
        t_iconError = ResError() != noErr ? ResError() : OSErr(resNotFound);
        return nullptr;
    }
    // The reader holds a plain pointer into the resource, so the block must not move until the
    // last read. By the unlock everything needed is in local buffers, whether reading succeeded or
    // not.
    HLock(h);
    const auto* bytes = reinterpret_cast<const UInt8*>(*h);
    const std::size_t size = std::size_t(GetHandleSize(h));
    StoredPixMap pm;
    StoredBitMap maskMap, iconMap;
    ByteReader r(bytes, size);
    // The headers come in this order, and after them the mask bits, the icon bits, the colour
    // table and the pixels. Each step starts where the one before stopped, so none can be moved.
    bool ok = pv::ui::detail::ReadStoredPixMap(r, pm) && ReadStoredBitMap(r, maskMap) && ReadStoredBitMap(r, iconMap);
    r.skip(4);  // icon data handle
    // A header that was refused can have a negative height, and the buffers are sized before ok is
    // looked at again; the lower limit of 0 keeps the product from wrapping to a huge size.
    const std::size_t maskBytes = std::size_t(maskMap.rowBytes) * std::size_t(std::max(maskMap.height(), 0));
    const std::size_t iconBytes = std::size_t(iconMap.rowBytes) * std::size_t(std::max(iconMap.height(), 0));
    std::vector<UInt8> maskData(maskBytes), iconData(iconBytes);
    ok = ok && r.bytes(maskData.data(), maskBytes) && r.bytes(iconData.data(), iconBytes);
    UInt32 palette[256] = {};
    // Direct pixels still have a table header (size -1, no entries).
    ok = ok && pv::ui::detail::ReadStoredColorTable(r, palette);
    std::vector<UInt32> pixels;
    ok = ok && pv::ui::detail::DecodeStoredPixels(r, pm, palette, pixels);
    HUnlock(h);
    if (!ok) {
        t_iconError = paramErr;
        return nullptr;
    }
    const int width = pm.bounds.right - pm.bounds.left;
    const int height = pm.bounds.bottom - pm.bounds.top;
    // Inside the mask the pixels are opaque; a missing or mismatched mask
    // shows the whole icon.
    const bool useMask = maskMap.rowBytes > 0 && maskMap.width() == width && maskMap.height() == height;
    for (int v = 0; v < height; ++v)
        for (int c = 0; c < width; ++c) {
            UInt32& p = pixels[std::size_t(v) * std::size_t(width) + std::size_t(c)];
            // Pixels outside the mask keep alpha 0, which PlotMaskedPixels leaves undrawn.
            if (!useMask || Bit(maskData.data(), maskMap.rowBytes, c, v)) p |= 0xFF000000u;
        }

    Handle record = NewHandleClear(sizeof(CIcon));
    if (!record) {
        t_iconError = memFullErr;
        return nullptr;
    }
    auto icon = reinterpret_cast<CIconHandle>(record);
    // The handle gives only cleared bytes; this constructs the record in them. DisposeCIcon runs
    // the matching destructor.
    new (*icon) CIcon;
    CIcon& ci = **icon;
    ci.iconPMap.rowBytes = pm.rowBytes;
    ci.iconPMap.bounds = pm.bounds;
    ci.iconPMap.pixelType = pm.pixelType;
    // The map describes the stored pixels, not those kept in iconData.
    ci.iconPMap.pixelSize = pm.pixelSize;
    ci.iconPMap.cmpCount = pm.cmpCount;
    ci.iconPMap.cmpSize = pm.cmpSize;
    ci.iconMask.rowBytes = maskMap.rowBytes;
    ci.iconMask.bounds = maskMap.bounds;
    ci.iconMask.pixelSize = 1;
    ci.iconBMap.rowBytes = iconMap.rowBytes;
    ci.iconBMap.bounds = iconMap.bounds;
    ci.iconBMap.pixelSize = 1;
    // Holds the decoded pixels at 4 bytes each, whatever the stored depth: an 8-bit icon of 16 by
    // 16 gets 1024 bytes here while its map still says 8 bits.
    ci.iconData = NewHandle(Size(pixels.size() * 4));
    ci.maskData = NewHandle(Size(maskBytes));
    ci.bitmapData = NewHandle(Size(iconBytes));
    if (!ci.iconData || !ci.maskData || !ci.bitmapData) {
        // DisposeCIcon passes over nil handles, so it also cleans up a record that is only partly
        // filled.
        DisposeCIcon(icon);
        t_iconError = memFullErr;
        return nullptr;
    }
    auto* out = reinterpret_cast<UInt8*>(*ci.iconData);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // Alpha, red, green, blue are written byte by byte, so the layout does not depend on the
        // machine's byte order. PlotCIcon reads them back in the same order.
        out[i * 4] = UInt8(pixels[i] >> 24);
        out[i * 4 + 1] = UInt8(pixels[i] >> 16);
        out[i * 4 + 2] = UInt8(pixels[i] >> 8);
        out[i * 4 + 3] = UInt8(pixels[i]);
    }
    if (maskBytes) BlockMoveData(maskData.data(), *ci.maskData, Size(maskBytes));
    if (iconBytes) BlockMoveData(iconData.data(), *ci.bitmapData, Size(iconBytes));
    return icon;
}

// Fills the whole rectangle, so an icon of other proportions is stretched; PlotIconID draws into a
// square instead.
void PlotCIcon(const Rect* theRect, CIconHandle theIcon) {
    if (!theRect || !theIcon || !*theIcon || !(**theIcon).iconData) return;
    const CIcon& ci = **theIcon;
    const int width = ci.iconPMap.bounds.right - ci.iconPMap.bounds.left;
    const int height = ci.iconPMap.bounds.bottom - ci.iconPMap.bounds.top;
    // The bounds and the data are separate parts of the record, so the data must be long enough
    // for the bounds before it is read.
    if (width <= 0 || height <= 0 || GetHandleSize(ci.iconData) < Size(width) * height * 4) return;
    const auto* bytes = reinterpret_cast<const UInt8*>(*ci.iconData);
    std::vector<UInt32> pixels(std::size_t(width) * std::size_t(height));
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (UInt32(bytes[i * 4]) << 24) | (UInt32(bytes[i * 4 + 1]) << 16) |
                    (UInt32(bytes[i * 4 + 2]) << 8) | bytes[i * 4 + 3];
    pv::ui::detail::PlotMaskedPixels(pixels.data(), width, height, *theRect);
}

// The three data handles are reached through the record, so they go first, then the record's
// contents, and its own handle last.
void DisposeCIcon(CIconHandle theIcon) {
    if (!theIcon) return;
    if (*theIcon) {
        CIcon& ci = **theIcon;
        if (ci.iconData) DisposeHandle(ci.iconData);
        if (ci.maskData) DisposeHandle(ci.maskData);
        if (ci.bitmapData) DisposeHandle(ci.bitmapData);
        ci.~CIcon();
    }
    DisposeHandle(reinterpret_cast<Handle>(theIcon));
}

// ---- Icon families

namespace {

// One member size of a family: the black-and-white icon with its mask
// ('ICN#' or 'ics#') and, when present, the 8-bit colour icon.
bool LoadFamilyMember(SInt16 id, int side, std::vector<UInt32>& pixels) {
    // A side of 32 loads the large member and any other side the small one; PlotIconID asks only
    // for 32 and 16.
    const ResType maskType = side == 32 ? FourCC("ICN#") : FourCC("ics#");
    const ResType colourType = side == 32 ? FourCC("icl8") : FourCC("ics8");
    const std::size_t rowBytes = std::size_t(side / 8);
    // One bit per pixel: 128 bytes for side 32 and 32 bytes for side 16.
    const std::size_t planeBytes = rowBytes * std::size_t(side);
    Handle bw = GetResource(maskType, id);
    if (!bw) return false;
    // The resource holds two planes, the icon and behind it the mask, and both are required.
    if (std::size_t(GetHandleSize(bw)) < planeBytes * 2) return false;
    std::vector<UInt8> planes(reinterpret_cast<const UInt8*>(*bw), reinterpret_cast<const UInt8*>(*bw) + planeBytes * 2);
    std::vector<UInt8> colour;
    // Colour has one byte per pixel, eight times a plane: 1024 bytes for side 32. A missing or
    // short resource is no failure; the black-and-white plane is drawn instead.
    if (Handle c = GetResource(colourType, id); c && std::size_t(GetHandleSize(c)) >= planeBytes * 8)
        colour.assign(reinterpret_cast<const UInt8*>(*c), reinterpret_cast<const UInt8*>(*c) + planeBytes * 8);
    RGBColor table[256];
    if (!colour.empty()) {
        CTabHandle ct = GetCTable(8);
        if (!ct) {
            // Indices mean nothing without a colour table, so the icon falls back to black and
            // white.
            colour.clear();
        } else {
            // ctSize is the number of entries less one, and the local table takes 256 at most.
            const int n = std::min(int((**ct).ctSize) + 1, 256);
            for (int i = 0; i < n; ++i) table[i] = (**ct).ctTable[i].rgb;
            DisposeCTable(ct);
        }
    }
    pixels.assign(std::size_t(side) * std::size_t(side), 0);
    for (int v = 0; v < side; ++v)
        for (int h = 0; h < side; ++h) {
            const bool masked = Bit(planes.data() + planeBytes, SInt32(rowBytes), h, v);
            // Pixels outside the mask stay 0, that is, with alpha 0.
            if (!masked) continue;
            UInt32 rgb;
            if (!colour.empty()) {
                const RGBColor& c = table[colour[std::size_t(v) * std::size_t(side) + std::size_t(h)]];
                rgb = (UInt32(c.red >> 8) << 16) | (UInt32(c.green >> 8) << 8) | UInt32(c.blue >> 8);
            } else {
                // A set bit is black, a clear one white.
                rgb = Bit(planes.data(), SInt32(rowBytes), h, v) ? 0x000000u : 0xFFFFFFu;
            }
            pixels[std::size_t(v) * std::size_t(side) + std::size_t(h)] = 0xFF000000u | rgb;
        }
    return true;
}

}  // namespace

OSErr PlotIconID(const Rect* theRect, IconAlignmentType align, IconTransformType transform, SInt16 theResID) {
    if (!theRect) return paramErr;
    const Rect dst = pv::ui::detail::IconSquare(*theRect, align);
    if (EmptyRect(&dst)) return noErr;
    const int square = dst.right - dst.left;
    std::vector<UInt32> pixels;
    // A square of 40 takes the 32 member and one of 20 takes the 16 member, both scaled up. If
    // that member cannot be loaded the other is tried, and only when both fail is the icon
    // reported as not found.
    int side = square >= 32 ? 32 : 16;
    if (!LoadFamilyMember(theResID, side, pixels)) {
        side = side == 32 ? 16 : 32;
        if (!LoadFamilyMember(theResID, side, pixels)) return resNotFound;
    }
    pv::ui::detail::TransformIconPixels(pixels, transform);
    pv::ui::detail::PlotMaskedPixels(pixels.data(), side, side, dst);
    return noErr;
}

namespace pv::ui::detail {

// Works on blue, green and red in turn and keeps the alpha. The low four bits of the transform are
// compared as one value, while selection is a separate flag, so both can apply, lightening first:
// 100 becomes 177 when disabled and 88 when also selected.
UInt32 TransformIconPixel(UInt32 p, IconTransformType transform) {
    UInt32 out = p & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        int c = int((p >> shift) & 0xFF);
        const int state = transform & 0x0F;
        if (state == kTransformDisabled || state == kTransformOffline) c = (c + 255) / 2;
        if (transform & kTransformSelected) c = c / 2;
        out |= UInt32(c) << shift;
    }
    return out;
}

void TransformIconPixels(std::vector<UInt32>& pixels, IconTransformType transform) {
    if (transform == kTransformNone) return;
    for (UInt32& p : pixels)
        if (p >> 24) p = TransformIconPixel(p, transform);
}

// Gives the largest square that fits, centred in each direction unless the alignment names an
// edge. A rectangle 100 wide and 40 high gives a square of 40, starting 30 from the left by
// default and 60 when aligned right. An empty rectangle gives an empty square, which the plotting
// calls take as nothing to draw.
Rect IconSquare(const Rect& r, IconAlignmentType align) {
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    if (width <= 0 || height <= 0) return Rect{};
    const int square = std::min(width, height);
    // The low two bits choose the vertical place and the next two the horizontal one, each
    // compared as a whole value.
    const int vertical = align & 0x03;
    const int horizontal = align & 0x0C;
    short top = short(r.top + (height - square) / 2);
    if (vertical == kAlignTop) top = r.top;
    if (vertical == kAlignBottom) top = short(r.bottom - square);
    short left = short(r.left + (width - square) / 2);
    if (horizontal == kAlignLeft) left = r.left;
    if (horizontal == kAlignRight) left = short(r.right - square);
    Rect dst;
    SetRect(&dst, left, top, short(left + square), short(top + square));
    return dst;
}

}  // namespace pv::ui::detail
