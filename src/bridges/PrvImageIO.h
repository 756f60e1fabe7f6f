// Import and conversion through the system image services.
//
// Formats the application has no reader of its own for (WebP, HEIF and AVIF,
// OpenEXR, JPEG XL) are decoded here by Debian's libraries into a 32-bit pixel buffer
// (bytes alpha, red, green, blue). Transparent areas come out white and the
// alpha byte is 0, as though the image had been drawn over a white buffer.
// Every size a library reports is checked against the image limits before
// any pixel memory is taken; a damaged file gives -11 and no buffer.
// The orientation that HEIF and JPEG XL store in the image itself is always
// applied; an EXIF orientation (WebP's EXIF chunk) only in thumbnails.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"

// The status for data that no library here can decode as an image.
constexpr OSErr kPrvImageUndecodable = -11;

// The kinds of data the libraries here decode, told by their signatures.
enum class PrvImportKind { none, webp, heif, openexr, jpegxl };
PrvImportKind PrvImportKindOf(const void* data, std::size_t length);

// Decodes image 0 of the data at full size into a new 32-bit buffer without
// a colour table. All results are set to their defaults first (nil, 0).
// 0 with the buffer (no buffer when the image has no pixels); -11 when the
// data cannot be decoded; memFullErr when the image is larger than the limits
// allow; otherwise the buffer-creation status.
OSErr PrvImportImageData(const void* data, std::size_t length, GWorldPtr* buffer, SInt16* depth, SInt32* width,
                         SInt32* height);

// The same, keeping the transparency for a reader with an alpha channel:
// each pixel's alpha byte is its opacity (255 opaque) and its colour is the
// colour as stored, not drawn over anything (unassociated from the alpha).
// `hasAlpha`: some pixel is not fully opaque. Of an animation, the first
// frame as the animation shows it.
OSErr PrvImportImageDataWithAlpha(const void* data, std::size_t length, GWorldPtr* buffer, SInt16* depth,
                                  SInt32* width, SInt32* height, bool* hasAlpha);
// The same for image `index` (from 0): of an animation, that frame as the
// animation shows it at its turn (composed onto the canvas over the frames
// before it, at the canvas's size); -11 for an index the data does not hold.
OSErr PrvImportImageDataAt(const void* data, std::size_t length, SInt32 index, GWorldPtr* buffer, SInt16* depth,
                           SInt32* width, SInt32* height, bool* hasAlpha);

// How many images the data holds: the frames of an animated WebP, 1 for any
// other image these libraries read; 0 when the data cannot be read.
SInt32 PrvImageDataCount(const void* data, std::size_t length);

// The TIFF-structured EXIF block of a WebP file (its EXIF chunk, from the
// TIFF header on: an "Exif\0\0" before it is passed over); false without one.
bool PrvWebpExifBlock(const void* data, std::size_t length, std::vector<UInt8>& tiff);

// The TIFF-structured EXIF block of a HEIF or AVIF file's primary image
// (its "Exif" metadata item, from the TIFF header on); false without one.
bool PrvHeifExifBlock(const void* data, std::size_t length, std::vector<UInt8>& tiff);

// The TIFF-structured EXIF block of a JPEG XL file (its 'Exif' box,
// decompressed when it is stored compressed, from the TIFF header on); false
// without one (a bare codestream has none).
bool PrvJxlExifBlock(const void* data, std::size_t length, std::vector<UInt8>& tiff);

// The pixel size of image 0 without decoding its pixels; -11 when it cannot
// be read (both results stay 0).
OSErr PrvGetImageDataSize(const void* data, std::size_t length, SInt32* width, SInt32* height);

// Imports image 0 of the file into a new 32-bit buffer on white with an
// empty 32-bit colour table. Outputs first: nil, 0, both resolutions 72, no
// type identifier. The resolutions are the file's where it gives them (the
// EXIF resolution of WebP, HEIF and JPEG XL files, a compressed JPEG XL
// 'Exif' box too; OpenEXR's xDensity, vertically times the pixel aspect
// ratio), truncated to whole dots per inch; 72 otherwise.
// The identifier (for example "org.webmproject.webp") is a
// constant of this bridge: never released, copied by a caller that keeps it.
// fullImage: the image as stored, at a quarter of its size with quarterSize.
// Otherwise a thumbnail standing upright whose longer side is at most
// thumbnailMaxSize (never larger than the image), a quarter of that with
// quarterSize; with no thumbnail size (below 1) the image as stored at a
// quarter, whatever quarterSize says. When memory cannot hold the buffer its
// sides are halved, at most twice: width and height give the buffer's size.
// 0 (also for an image without pixels: then no buffer); -11 when the file
// cannot be read as an image; the file's status when it cannot be found;
// memFullErr or the last buffer-creation status.
OSErr PrvImportImageFile(const FSSpec& datei, GWorldPtr* buffer, CTabHandle* farben, SInt16* depth, SInt32* width,
                         SInt32* height, SInt32* hdpi, SInt32* vdpi, const char** typeIdentifier, bool fullImage,
                         SInt32 thumbnailMaxSize, bool useRememberedProfile, bool quarterSize);
// The pixel size of image 0 of the file; -11 when it cannot be read as an
// image (both results stay 0).
OSErr PrvGetImageFileSize(const FSSpec& datei, SInt32* width, SInt32* height);

// Converts image 0 of the source, as stored and with its transparency, into
// a TIFF file (8-bit RGB or RGBA with unassociated alpha, uncompressed) or
// an OpenEXR file (half-float linear light decoded from sRGB, associated
// with the alpha v / 255 as the format keeps it, ZIP compressed) at the
// target. The target is replaced only by a complete file; a failure leaves
// it as it was. 0; -11 when the source is not readable as an image; the
// source's or target folder's status when it cannot be found; memFullErr; an
// I/O status of the write.
OSErr PrvConvertToTIFF(const FSSpec& quelle, const FSSpec& ziel);
OSErr PrvConvertToOpenEXR(const FSSpec& quelle, const FSSpec& ziel);

namespace pv::bridges::detail {
// The EXIF orientation (1 to 8) that a WebP file's EXIF chunk states; 1
// without one. For the fuzz target.
int WebpExifOrientation(const void* data, std::size_t length);
}  // namespace pv::bridges::detail
