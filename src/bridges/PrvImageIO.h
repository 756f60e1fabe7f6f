// Import and conversion through the system image services.
//
// Formats the application has no reader of its own for (WebP, HEIF and AVIF,
// OpenEXR, JPEG XL) are decoded here by Debian's libraries into a 32-bit pixel buffer
// (bytes alpha, red, green, blue). Transparent areas come out white and the
// alpha byte is 0, as though the image had been drawn over a white buffer.
// Every size a library reports is checked against the image limits before
// any pixel memory is taken; a damaged file gives -11 and no buffer.
// The file conversions are still stand-ins in the batch
// (BatchFunctionStandIns.cpp): each records its call in the stand-ins' call
// log and reports that it did nothing (the status unimpErr).
#pragma once

#include <cstddef>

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

// The pixel size of image 0 without decoding its pixels; -11 when it cannot
// be read (both results stay 0).
OSErr PrvGetImageDataSize(const void* data, std::size_t length, SInt32* width, SInt32* height);

OSErr PrvConvertToTIFF(const FSSpec& quelle, const FSSpec& ziel);
OSErr PrvConvertToOpenEXR(const FSSpec& quelle, const FSSpec& ziel);
