// Icon Utilities stand-in: colour icons ('cicn') and the black-and-white and
// 8-bit members of icon families ('ICN#', 'ics#', 'icl8', 'ics8') drawn by
// resource id. Icons are drawn into the current port, scaled to the
// destination, through their masks (pixels outside the mask are left alone).
#pragma once

#include <vector>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"

// A colour icon read from a 'cicn' resource. iconPMap, iconMask and iconBMap
// carry the bounds, row bytes and depth as stored (their baseAddr are nil);
// iconData holds the colour image decoded to 32-bit pixels (alpha, red,
// green, blue; alpha 0xFF inside the mask, 0 outside), width x height,
// 4 x width bytes a row; maskData the 1-bit mask as stored (iconMask.rowBytes
// a row); bitmapData the 1-bit image as stored.
struct CIcon {
    PixMap iconPMap;
    BitMap iconMask;
    BitMap iconBMap;
    Handle iconData = nullptr;
    Handle maskData = nullptr;
    Handle bitmapData = nullptr;
};
using CIconPtr = CIcon*;
using CIconHandle = CIconPtr*;

// Reads and decodes the 'cicn' resource (searched through the resource chain;
// 1 to 8-bit indexed or 16 and 32-bit direct pixels). Nil when it is missing,
// damaged or memory runs out; pv::ui::LastIconError tells which (resNotFound
// or the Resource Manager's status, paramErr, memFullErr). Every offset is
// checked against the resource's size.
CIconHandle GetCIcon(SInt16 iconID);
// Draws the icon scaled into the rectangle of the current port.
void PlotCIcon(const Rect* theRect, CIconHandle theIcon);
void DisposeCIcon(CIconHandle theIcon);

using IconAlignmentType = SInt16;
enum : IconAlignmentType {
    kAlignNone = 0x00,
    kAlignVerticalCenter = 0x01,
    kAlignTop = 0x02,
    kAlignBottom = 0x03,
    kAlignHorizontalCenter = 0x04,
    kAlignAbsoluteCenter = kAlignVerticalCenter | kAlignHorizontalCenter,
    kAlignCenterTop = kAlignTop | kAlignHorizontalCenter,
    kAlignCenterBottom = kAlignBottom | kAlignHorizontalCenter,
    kAlignLeft = 0x08,
    kAlignCenterLeft = kAlignVerticalCenter | kAlignLeft,
    kAlignTopLeft = kAlignTop | kAlignLeft,
    kAlignBottomLeft = kAlignBottom | kAlignLeft,
    kAlignRight = 0x0C,
    kAlignCenterRight = kAlignVerticalCenter | kAlignRight,
    kAlignTopRight = kAlignTop | kAlignRight,
    kAlignBottomRight = kAlignBottom | kAlignRight,
};

using IconTransformType = SInt16;
enum : IconTransformType {
    kTransformNone = 0x00,
    kTransformDisabled = 0x01,
    kTransformOffline = 0x02,
    kTransformOpen = 0x03,
    kTransformLabel1 = 0x0100,
    kTransformSelected = 0x4000,
    kTransformSelectedDisabled = kTransformSelected | kTransformDisabled,
    kTransformSelectedOffline = kTransformSelected | kTransformOffline,
    kTransformSelectedOpen = kTransformSelected | kTransformOpen,
};

// Status when no member of the family can be drawn.
enum : OSErr { noMaskFoundErr = -1000 };

// Draws the icon family `theResID` into the rectangle: the large members
// ('icl8' over 'ICN#', 32 x 32) when the rectangle is 32 pixels or more in
// both directions, else the small ones ('ics8' over 'ics#', 16 x 16; the large
// ones scaled when the family has no small ones). The icon is drawn as a
// square as large as the rectangle's shorter side allows, placed by the
// alignment (kAlignNone centres it). Disabled and offline lighten the
// colours, selected darkens them. resNotFound when the family has no
// black-and-white member of either size (its mask), noErr otherwise.
OSErr PlotIconID(const Rect* theRect, IconAlignmentType align, IconTransformType transform, SInt16 theResID);

namespace pv::bytes {
class ByteReader;
}

namespace pv::ui {
// The status of the last GetCIcon on this thread (noErr, resNotFound,
// paramErr for a damaged resource, memFullErr).
OSErr LastIconError();

namespace detail {
// A pixel map as stored in 'cicn' and 'crsr' resources (50 bytes, big-endian).
struct StoredPixMap {
    SInt32 rowBytes = 0;  // the flag bits masked off
    Rect bounds;
    SInt16 pixelType = 0;
    SInt16 pixelSize = 0;
    SInt16 cmpCount = 0;
    SInt16 cmpSize = 0;
    UInt32 tableOffset = 0;  // the colour table's offset in the resource
};
// Reads the 50 bytes at the reader's position; false when they are not all
// there or the map is not one we draw (depth 1, 2, 4, 8, 16 or 32, sides of
// 1 to 256 pixels, row bytes that hold a row).
bool ReadStoredPixMap(pv::bytes::ByteReader& r, StoredPixMap& pm);
// Reads a stored colour table into 256 entries 0x00RRGGBB (entries the table
// does not set are black); false when it does not fit.
bool ReadStoredColorTable(pv::bytes::ByteReader& r, UInt32 palette[256]);
// Decodes height rows of rowBytes at the reader's position into 0x00RRGGBB
// pixels (width x height); false when the rows do not fit.
bool DecodeStoredPixels(pv::bytes::ByteReader& r, const StoredPixMap& pm, const UInt32 palette[256],
                        std::vector<UInt32>& pixels);
// Draws width x height pixels 0xAARRGGBB scaled into dst of the current port;
// pixels with alpha 0 are left out (alpha is treated as on or off).
void PlotMaskedPixels(const UInt32* pixels, int width, int height, const Rect& dst);
// The colours an icon transform gives: disabled and offline lighten, selected
// darkens (pixels with alpha 0 are left alone).
UInt32 TransformIconPixel(UInt32 pixel, IconTransformType transform);
void TransformIconPixels(std::vector<UInt32>& pixels, IconTransformType transform);
// The square, as large as the rectangle's shorter side, an icon is drawn in,
// placed by the alignment (kAlignNone centres it); empty for an empty
// rectangle.
Rect IconSquare(const Rect& r, IconAlignmentType align);
}  // namespace detail
}  // namespace pv::ui
