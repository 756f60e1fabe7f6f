// Decoders of the codec modules for camera files: the CAM and SFW stream
// rebuilders (CameraStreams.cpp), the X3F thumbnail reader (X3FThumbnail.cpp)
// and the iPod thumbnail cache decoder (IthmbDecode.cpp).
#pragma once

#include "platform/MacTypes.h"

struct PVImage;

// Writes a complete JFIF stream (480 x 240 pixels) from the image block of a
// CAM file: 64 bytes of the luminance quantisation table, 64 of the
// chrominance table (both in zig-zag order), then the Y, Cb and Cr scans of
// the lengths given. The output (641 bytes plus the three lengths) is
// written from `out`, and its length added to `*outLength`. The third
// argument is not used. Always 0.
SInt32 CamBuildJPEG(const UInt8* block, UInt8* out, SInt32 unused, SInt32* outLength, SInt32 yLength,
                    SInt32 cbLength, SInt32 crLength);

// Turns the SFW stream from `start` to `last` (its last byte) into a
// standard JPEG stream written from `out` (room for the input's length plus
// 420 bytes): marker codes are mapped in place, the header becomes JFIF and
// the standard Huffman tables go before the scan. Its length is added to
// `*outLength`. 0, or -128 when the data is no SFW stream.
SInt32 SfwFixMarkers(UInt8* start, UInt8* last, UInt8* out, SInt32* outLength);
// Pieces of the SFW repair on their own: copies `count` bytes (nothing for
// 0 or less); the position of the first occurrence of the pattern in
// [from, to) or nil; the JPEG code an SFW marker maps to, written into the
// marker (-128 and nothing changed when its first byte is not FF); a
// segment's big-endian length field + 2 (the bytes from its marker on).
void CopyBlock(const UInt8* source, UInt8* destination, SInt32 count);
UInt8* FindBytes(UInt8* from, UInt8* to, const UInt8* pattern, SInt32 patternLength);
SInt32 SfwMapMarker(UInt8* marker);
SInt32 SegmentSize(const UInt8* marker);

// The embedded RGB thumbnail of an X3F file (wholly in memory) as a new
// 32-bit image object turned upright: 0, -1 when the file is no usable X3F
// file or has no thumbnail, or the error of PVImageNew (`image` may then
// hold a record without pixels, which the caller disposes of). `image` is
// nil first.
SInt32 X3FReadThumbnail(const UInt8* data, SInt32 length, PVImage*& image);

// Converts the first 720 x 480 picture of an iPod photo thumbnail cache
// (two fields of interlaced YUV 4:2:2 rows, 691,200 bytes from `data`) into
// 32-bit pixels: bytes 1 to 3 (red, green, blue) of each pixel are written,
// byte 0 is left alone. False, with nothing written, when the `length`
// bytes of the data do not hold a whole picture.
bool IthmbDecode(const UInt8* data, SInt32 length, void* base, SInt32 rowBytes);
constexpr SInt32 kIthmbWidth = 720;
constexpr SInt32 kIthmbHeight = 480;
constexpr SInt32 kIthmbFrameBytes = 691200;
