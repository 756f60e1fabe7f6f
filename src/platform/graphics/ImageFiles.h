// Image files for the toolbox stand-in: PNG (through cairo) and JPEG (through
// libjpeg, version 6 interface) decoded into new 32-bit offscreen worlds, the
// minimal Core Graphics image the application hands around (the large tool
// cursors, images drawn into windows), and drawing such an image scaled and
// alpha-composited into a QuickDraw port.
//
// Decoders take the file's bytes; every size is checked before anything is
// allocated, and damaged data ends with a status, never a crash. A decoded
// world holds 32-bit pixels as our QuickDraw stores them (alpha, red, green,
// blue); the alpha byte carries the image's opacity (0xFF for opaque pixels
// and for images without transparency), colours are not premultiplied.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"

// ---- The Core Graphics image: a reference-counted block of pixels.
struct CGImage {
    SInt32 width = 0;
    SInt32 height = 0;
    std::vector<UInt8> pixels;  // width x height pixels of 4 bytes: alpha, red, green, blue (not premultiplied)
    SInt32 references = 1;
};
using CGImageRef = CGImage*;

// Takes another reference; returns the image (nil stays nil).
CGImageRef CGImageRetain(CGImageRef image);
// Gives a reference back; the last one frees the image. Nil is ignored.
void CGImageRelease(CGImageRef image);
std::size_t CGImageGetWidth(CGImageRef image);
std::size_t CGImageGetHeight(CGImageRef image);

namespace pv::graphics {

// Statuses of the decoders besides noErr, paramErr (nil output, empty data)
// and memFullErr (the image is larger than the pixel ceiling, or memory ran
// out): the data end before the image is complete (eofErr), the data are not
// an image of the format or are damaged (codecBadDataErr), a variant of the
// format that is not decoded (codecUnimpErr).
constexpr OSErr codecUnimpErr = -8962;
constexpr OSErr codecBadDataErr = -8969;

// Largest side (a QuickDraw rectangle's limit). The ceiling of width x
// height that the decoders accept follows the machine: an image is refused,
// before anything is allocated for it, when not even one byte per pixel fits
// in the memory the process can still have (pv::memory::CurrentMachineMemory);
// the allocation of its buffer then weighs its real size.
constexpr SInt32 kMaxImageSide = 32000;
// A fixed ceiling that tests and fuzz targets may set instead.
constexpr SInt64 kDefaultMaxImagePixels = SInt64(1) << 27;
// Sets a fixed ceiling (for all threads; fuzzing lowers it), or with 0 lets
// it follow the machine again; returns the fixed ceiling it replaces (0 when
// it followed the machine).
SInt64 SetMaxImagePixels(SInt64 pixels);
SInt64 MaxImagePixels();
// Whether a picture of width x height is over that ceiling. When it is, the
// size is kept for the words of the refusal (TakePictureRefusal), so that
// the message says what the file claims instead of only what memory is left.
// While a reader is held to what its file can code (pv::memory::
// ScopedDataBound), a picture of more pixels than that bound's bytes is too
// large as well, refused as damaged (MemoryLimit::fileData).
bool PictureTooLarge(SInt64 width, SInt64 height);
struct PictureRefusal {
    SInt64 width = 0;
    SInt64 height = 0;
    SInt64 maxSide = 0;  // non-zero: a side is longer than this, the most a picture's side may be
};
// Keeps the size of a picture refused because a side is longer than
// `maxSide`, for the words of the refusal as PictureTooLarge does.
void NotePictureSides(SInt64 width, SInt64 height, SInt64 maxSide);
// The picture this thread refused last through PictureTooLarge (0 x 0 when
// none), cleared by taking it.
PictureRefusal TakePictureRefusal();

// Recognition by the first bytes.
bool LooksLikePNG(std::span<const UInt8> bytes);
bool LooksLikeJPEG(std::span<const UInt8> bytes);

// Width and height from the header, without decoding pixels.
OSErr ReadPNGSize(std::span<const UInt8> bytes, SInt32* width, SInt32* height);

// Decode into a new 32-bit world whose bounds are (0, 0, height, width). On
// failure *world is nil.
OSErr DecodePNG(std::span<const UInt8> bytes, GWorldPtr* world);
OSErr DecodeJPEG(std::span<const UInt8> bytes, GWorldPtr* world);
// Either of them, by the first bytes (codecBadDataErr for other data).
OSErr DecodeImage(std::span<const UInt8> bytes, GWorldPtr* world);

// The whole file (POSIX path, UTF-8); fnfErr, ioErr, memFullErr above maxBytes.
OSErr ReadWholeFile(const char* path, std::vector<UInt8>& bytes, std::size_t maxBytes = std::size_t(1) << 30);

// A new image with a copy of the world's pixels (any depth; deeper than 8
// bits only 32 is read directly, others are converted through CopyBits).
// useAlpha false makes every pixel opaque (QuickDraw leaves alpha 0 when it
// draws). Nil when memory runs out or the world is nil.
CGImageRef CreateImageFromGWorld(GWorldPtr world, bool useAlpha);
// A new image of a decoded file's bytes (PNG or JPEG); nil with the status
// in *status when decoding fails.
CGImageRef CreateImageFromData(std::span<const UInt8> bytes, OSErr* status = nullptr);

// Draws the image scaled into dst (local coordinates of the port; the edges
// may be given in either order), composited over what the port holds by its
// alpha, smoothly interpolated, cut to clip (local, may be nil) and to the
// port's clip and visible regions. paramErr for a nil image or port, noErr
// when nothing is left to draw.
OSErr DrawImageInPort(CGImageRef image, CGrafPtr port, const Rect& dst, const Rect* clip);

}  // namespace pv::graphics
