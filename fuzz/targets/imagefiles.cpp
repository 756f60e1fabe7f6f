// Fuzz target for the PNG and JPEG decoders of the image-file bridge. One
// input goes through both decoders (each refuses the other's data at once);
// a decoded image must have the size its header announces, and is turned
// into an image and drawn scaled into a small port.

#include <cstdlib>
#include <span>

#include "platform/graphics/ImageFiles.h"
#include "targets/Targets.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

// Images beyond this are refused before decoding, to keep each run short.
constexpr SInt64 kFuzzMaxPixels = SInt64(1) << 20;

void Exercise(GWorldPtr world, GWorldPtr canvas) {
    Rect bounds;
    GetPortBounds(world, &bounds);
    Check(bounds.top == 0 && bounds.left == 0 && bounds.right > 0 && bounds.bottom > 0);
    Check(SInt64(bounds.right) * bounds.bottom <= kFuzzMaxPixels);
    CGImageRef image = pv::graphics::CreateImageFromGWorld(world, true);
    Check(image != nullptr);
    Check(CGImageGetWidth(image) == std::size_t(bounds.right) && CGImageGetHeight(image) == std::size_t(bounds.bottom));
    pv::graphics::DrawImageInPort(image, canvas, Rect{2, 3, 14, 30}, nullptr);
    CGImageRelease(image);
}

}  // namespace

int PvFuzzImageFiles(const std::uint8_t* data, std::size_t size) {
    static const bool ceiling = (pv::graphics::SetMaxImagePixels(kFuzzMaxPixels), true);
    (void)ceiling;
    const std::span<const UInt8> bytes(data, size);
    GWorldPtr canvas = nullptr;
    const Rect canvasBounds{0, 0, 16, 32};
    Check(NewGWorld(&canvas, 32, &canvasBounds, nullptr, nullptr, 0) == noErr);

    GWorldPtr world = nullptr;
    if (pv::graphics::DecodePNG(bytes, &world) == noErr) {
        SInt32 width = 0, height = 0;
        Check(pv::graphics::ReadPNGSize(bytes, &width, &height) == noErr);
        Rect bounds;
        GetPortBounds(world, &bounds);
        Check(bounds.right == width && bounds.bottom == height);
        Exercise(world, canvas);
        DisposeGWorld(world);
    } else {
        Check(world == nullptr);
    }
    if (pv::graphics::DecodeJPEG(bytes, &world) == noErr) {
        Exercise(world, canvas);
        DisposeGWorld(world);
    } else {
        Check(world == nullptr);
    }
    DisposeGWorld(canvas);
    return 0;
}
