/*
 * Keeps shared icons as square ARGB images in several sizes and draws or hit-tests the one that
 * suits the destination. NewIconRef filters, sorts and masks the images once, and ImageFor relies
 * on that order to choose between them. Plotting and hit testing both find their square with
 * IconSquare and their image with ImageFor, so a hit matches what was drawn. The holder count
 * starts at 1, and the release that brings it to 0 frees the reference.
 */
#include "platform/ui/IconRefs.h"

#include <algorithm>
#include <utility>

struct OpaqueIconRef {
    std::vector<pv::ui::IconRefImage> images;  // smallest first
    std::vector<OSType> types;
    UInt16 holders = 1;
};

namespace {

constexpr int kMaxIconRefSide = 1024;

// The image drawn into a square of the side: the smallest at least as large,
// else the largest.
const pv::ui::IconRefImage* ImageFor(const OpaqueIconRef& ref, int side) {
    // The images ascend by side, so the first match is the smallest that needs no enlarging: with
    // sides 16, 32 and 128, a square of 20 takes 32 and one of 200 takes 128.
    for (const pv::ui::IconRefImage& i : ref.images)
        if (i.side >= side) return &i;
    return ref.images.empty() ? nullptr : &ref.images.back();
}

}  // namespace

namespace pv::ui {

IconRef NewIconRef(std::vector<IconRefImage> images, std::vector<OSType> elementTypes) {
    // An image whose pixel count differs from side times side is dropped here, since later code
    // indexes by side without checking again.
    std::erase_if(images, [](const IconRefImage& i) {
        return i.side < 1 || i.side > kMaxIconRefSide || i.argb.size() != std::size_t(i.side) * std::size_t(i.side);
    });
    if (images.empty()) return nullptr;
    std::sort(images.begin(), images.end(), [](const IconRefImage& a, const IconRefImage& b) { return a.side < b.side; });
    auto* ref = new OpaqueIconRef;
    ref->images = std::move(images);
    // The mask is on or off for the drawing.
    for (IconRefImage& i : ref->images)
        for (UInt32& p : i.argb) p = (p >> 24) >= 0x80 ? (p | 0xFF000000u) : (p & 0x00FFFFFFu);
    ref->types = std::move(elementTypes);
    return ref;
}

UInt16 IconRefCount(IconRef ref) { return ref ? ref->holders : 0; }

// The front image exists because NewIconRef makes no reference without images.
int IconRefNaturalSide(IconRef ref) { return ref ? ref->images.front().side : 0; }

}  // namespace pv::ui

OSErr AcquireIconRef(IconRef theIconRef) {
    if (!theIconRef) return paramErr;
    if (theIconRef->holders < 0xFFFF) ++theIconRef->holders;
    return noErr;
}

OSErr ReleaseIconRef(IconRef theIconRef) {
    if (!theIconRef) return paramErr;
    if (--theIconRef->holders == 0) delete theIconRef;
    return noErr;
}

OSErr PlotIconRef(const Rect* theRect, IconAlignmentType align, IconTransformType transform, IconServicesUsageFlags,
                  IconRef theIconRef) {
    if (!theRect || !theIconRef) return paramErr;
    const Rect dst = pv::ui::detail::IconSquare(*theRect, align);
    if (EmptyRect(&dst)) return noErr;
    const pv::ui::IconRefImage* image = ImageFor(*theIconRef, dst.right - dst.left);
    if (!image) return paramErr;
    // The transform changes a copy, as the stored images are shared by all holders.
    std::vector<UInt32> pixels = image->argb;
    pv::ui::detail::TransformIconPixels(pixels, transform);
    pv::ui::detail::PlotMaskedPixels(pixels.data(), image->side, image->side, dst);
    return noErr;
}

Boolean PtInIconRef(const Point* testPt, const Rect* iconRect, IconAlignmentType align, IconServicesUsageFlags,
                    IconRef theIconRef) {
    if (!testPt || !iconRect || !theIconRef) return false;
    const Rect dst = pv::ui::detail::IconSquare(*iconRect, align);
    if (EmptyRect(&dst) || !PtInRect(*testPt, &dst)) return false;
    const int square = dst.right - dst.left;
    const pv::ui::IconRefImage* image = ImageFor(*theIconRef, square);
    if (!image) return false;
    // The pixel of the image that the drawing scales onto the point.
    const int h = std::min(image->side - 1, (testPt->h - dst.left) * image->side / square);
    // Scales the offset back into the image and rounds down: in a square of 32 drawn from 16
    // pixels, offset 31 gives row 15.
    const int v = std::min(image->side - 1, (testPt->v - dst.top) * image->side / square);
    return (image->argb[std::size_t(v) * std::size_t(image->side) + std::size_t(h)] >> 24) != 0;
}

Boolean IsDataAvailableInIconRef(OSType ofIconType, IconRef theIconRef) {
    if (!theIconRef) return false;
    // The list is the one given at creation, so a type is found even if its image was left out.
    return std::find(theIconRef->types.begin(), theIconRef->types.end(), ofIconType) != theIconRef->types.end();
}
