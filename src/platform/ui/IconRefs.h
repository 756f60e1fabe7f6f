// Icon Services stand-in: icon references, each holding the images of one
// icon in one or more sizes, drawn into the current port at the size closest
// to the destination, tested for hits through their masks, shared by
// reference count. The service layer makes them from icon family data; the
// controls draw one as their content (kControlContentIconRef).
#pragma once

#include <vector>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Icons.h"

struct OpaqueIconRef;
using IconRef = OpaqueIconRef*;

using IconServicesUsageFlags = UInt32;
enum : IconServicesUsageFlags { kIconServicesNormalUsageFlag = 0 };

namespace pv::ui {
// One size of an icon: side x side pixels 0xAARRGGBB; alpha 128 or more is
// inside the icon's mask.
struct IconRefImage {
    int side = 0;
    std::vector<UInt32> argb;
};
// A new reference (count 1) with the images (images of a wrong size are left
// out) and the element types of the data it was made from, which
// IsDataAvailableInIconRef answers. Nil when no image is left.
IconRef NewIconRef(std::vector<IconRefImage> images, std::vector<OSType> elementTypes);
// The number of holders of the reference (0 for nil).
UInt16 IconRefCount(IconRef ref);
// The side of its smallest image, the size it is drawn at when nothing asks
// for another (0 for nil).
int IconRefNaturalSide(IconRef ref);
}  // namespace pv::ui

// Adds a holder; ReleaseIconRef removes one and frees the reference with the
// last. paramErr for nil.
OSErr AcquireIconRef(IconRef theIconRef);
OSErr ReleaseIconRef(IconRef theIconRef);

// Draws the icon into the square the alignment places in the rectangle
// (kAlignNone centres it), from the smallest image at least as large as the
// square (else the largest, scaled), through its mask, with the transform
// (disabled and offline lighten, selected darkens). paramErr for nil.
OSErr PlotIconRef(const Rect* theRect, IconAlignmentType align, IconTransformType transform,
                  IconServicesUsageFlags theIconServicesUsageFlags, IconRef theIconRef);
// True when the point lies on a pixel inside the mask of the icon drawn as
// PlotIconRef would draw it; false for nil.
Boolean PtInIconRef(const Point* testPt, const Rect* iconRect, IconAlignmentType align,
                    IconServicesUsageFlags theIconServicesUsageFlags, IconRef theIconRef);
// True when the data the reference was made from held an element of the type.
Boolean IsDataAvailableInIconRef(OSType ofIconType, IconRef theIconRef);
