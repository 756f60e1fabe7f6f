// Internal pixel access shared by the drawing, copying and text code.
#pragma once

#include <array>
#include <vector>

#include "platform/quickdraw/QuickDraw.h"

namespace pv::qd::detail {

// The calling thread's current port and device (each thread has its own).
GrafPtr& CurrentPort();
GDHandle& CurrentDevice();

// Sets the thread's QDError.
void SetQDError(QDErr err);

// Records that the pixels [left, right) x [top, bottom) of the map (bounds
// coordinates, already inside the bounds) were written.
inline void NoteChanged(const PixMap& pm, int left, int top, int right, int bottom) {
    if (left >= right || top >= bottom) return;
    const short l = short(left - pm.bounds.left), t = short(top - pm.bounds.top);
    const short r = short(right - pm.bounds.left), b = short(bottom - pm.bounds.top);
    Rect& c = pm.changed;
    if (c.left >= c.right || c.top >= c.bottom) {
        c = Rect{t, l, b, r};
        return;
    }
    if (l < c.left) c.left = l;
    if (t < c.top) c.top = t;
    if (r > c.right) c.right = r;
    if (b > c.bottom) c.bottom = b;
}

inline int Width(const PixMap& pm) { return pm.bounds.right - pm.bounds.left; }
inline int Height(const PixMap& pm) { return pm.bounds.bottom - pm.bounds.top; }

// Start of row y (in bounds coordinates).
inline UInt8* Row(const PixMap& pm, int y) {
    return reinterpret_cast<UInt8*>(pm.baseAddr) + std::ptrdiff_t(y - pm.bounds.top) * pm.rowBytes;
}

// Raw pixel value at (x, y) in bounds coordinates; the caller keeps (x, y)
// inside the bounds.
inline UInt32 ReadPixel(const PixMap& pm, int x, int y) {
    const UInt8* row = Row(pm, y);
    const int ix = x - pm.bounds.left;
    switch (pm.pixelSize) {
        case 32: {
            const UInt8* p = row + ix * 4;
            return (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3];
        }
        case 16: {
            const UInt8* p = row + ix * 2;
            return (UInt32(p[0]) << 8) | p[1];
        }
        case 8: return row[ix];
        case 4: return (row[ix >> 1] >> ((1 - (ix & 1)) * 4)) & 0x0F;
        case 2: return (row[ix >> 2] >> ((3 - (ix & 3)) * 2)) & 0x03;
        case 1: return (row[ix >> 3] >> (7 - (ix & 7))) & 0x01;
        default: return 0;
    }
}

inline void WritePixel(const PixMap& pm, int x, int y, UInt32 v) {
    UInt8* row = Row(pm, y);
    const int ix = x - pm.bounds.left;
    switch (pm.pixelSize) {
        case 32: {
            UInt8* p = row + ix * 4;
            p[0] = UInt8(v >> 24); p[1] = UInt8(v >> 16); p[2] = UInt8(v >> 8); p[3] = UInt8(v);
            break;
        }
        case 16: {
            UInt8* p = row + ix * 2;
            p[0] = UInt8(v >> 8); p[1] = UInt8(v);
            break;
        }
        case 8: row[ix] = UInt8(v); break;
        case 4: {
            const int sh = (1 - (ix & 1)) * 4;
            row[ix >> 1] = UInt8((row[ix >> 1] & ~(0x0F << sh)) | ((v & 0x0F) << sh));
            break;
        }
        case 2: {
            const int sh = (3 - (ix & 3)) * 2;
            row[ix >> 2] = UInt8((row[ix >> 2] & ~(0x03 << sh)) | ((v & 0x03) << sh));
            break;
        }
        case 1: {
            const int sh = 7 - (ix & 7);
            row[ix >> 3] = UInt8((row[ix >> 3] & ~(1 << sh)) | ((v & 1) << sh));
            break;
        }
        default: break;
    }
}

// Inverse colour lookup for an indexed colour table: exact colours map to
// their first entry, any other colour to the nearest entry (by the distance of
// the 8-bit components; of equally near entries the first).
class InverseTable {
public:
    InverseTable() = default;
    explicit InverseTable(CTabHandle ctab, int depth);
    UInt32 Index(const RGBColor& c) const;
    const RGBColor& ColorAt(UInt32 index) const { return colors_[index & 0xFF]; }
    int EntryCount() const { return count_; }

private:
    void SortByRed();

    std::array<RGBColor, 256> colors_{};
    // Entry numbers ordered by the high byte of red, so that the nearest
    // search can stop once red alone is farther than the best entry so far.
    std::array<UInt8, 256> byRed_{};
    int count_ = 0;
};

// Pixel value for a colour in the pixel map's format (indexed maps look the
// colour up in their own table), and the colour of a pixel value.
UInt32 ColorToPixel(const PixMap& pm, const RGBColor& c);
RGBColor PixelToColor(const PixMap& pm, UInt32 value);

// Standard colour table entries of an indexed depth (1, 2, 4 or 8).
const std::vector<RGBColor>& StandardColors(int depth);
// A new colour table handle holding the colours, with a fresh seed.
CTabHandle MakeColorTable(const RGBColor* colors, int count);

// True when the map can be drawn into or read: a supported depth, pixel
// memory, and rows long enough for the width (an empty map qualifies and
// simply has no pixels).
inline bool UsablePixMap(const PixMap& pm) {
    switch (pm.pixelSize) {
        case 1: case 2: case 4: case 8: case 16: case 32: break;
        default: return false;
    }
    if (!pm.baseAddr || pm.rowBytes <= 0 || Width(pm) < 0 || Height(pm) < 0) return false;
    return long(pm.rowBytes) * 8 >= long(Width(pm)) * pm.pixelSize;
}

// Pixel value of "inverted" for the map's depth (all bits of a pixel set).
inline UInt32 PixelMask(const PixMap& pm) {
    if (pm.pixelSize == 32) return 0x00FFFFFFu;
    if (pm.pixelSize == 16) return 0x7FFFu;
    return (1u << pm.pixelSize) - 1u;
}

}  // namespace pv::qd::detail
