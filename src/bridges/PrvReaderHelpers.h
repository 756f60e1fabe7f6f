// Pieces of small format readers kept in the service layer: the preview
// inside ArtRage paintings, PIC 411 files turned into ordinary JPEG data,
// ZX Spectrum screens, TealPaint databases and BodyPaint 3D textures opened
// by path (through their codec modules), the raw-sample scale dialog, the
// IPTC block of a Photoshop resource block, and 16-bit byte swapping. Each
// is called by one reader, which does the rest of its format.
#pragma once

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"

// The offset of the preview image (a PNG picture) inside an ArtRage file:
// version 2 ("ArtRage 2") the data of its chunk 0xFF003B00, else of the last
// chunk 0xFF003081; version 1 ("ArtRage" or "Paintbox") of the last chunk
// 0xFF00300B. 0 when there is none or the header is not ArtRage's. The
// result is also stored in *offset when given.
SInt32 PrvFindArtRagePreview(const void* data, SInt32 length, SInt32* offset);

// The JPEG stream of a PIC 411 file ("BM" at 0, "JPEG" at 30, the stream's
// offset at 10) with the two standard quantisation tables (quality 64) put
// in before its baseline frame, in a new pointer block the caller disposes
// of. 0; -43 the file cannot be opened; -1 not a PIC 411 file (or no
// marker at the stream's offset); -108 out of memory. A marker below 0xFFC0 ends the copy with a line on standard
// error; the data copied so far is the result.
SInt32 PrvExtractPicJPEG(const FSSpec& spec, Ptr* data, SInt32* length);
// The same for the file's bytes in memory (the path names the file in the
// diagnostic line).
SInt32 PrvExtractPicJPEGData(const UInt8* file, SInt32 fileLength, const char* path, Ptr* data, SInt32* length);

// The size of a ZX Spectrum screen: 6,144 bytes of bitmap, 768 attributes.
constexpr SInt32 kPrvSpectrumScreenBytes = 6912;
// Decodes a Spectrum screen (kPrvSpectrumScreenBytes bytes) into 256 x 192
// 32-bit pixels at `pixels`, rows `rowBytes` apart: bytes 1 to 3 of each
// pixel get the ink colour for a set bit, the paper colour for a clear one;
// byte 0 is not written.
void PrvDecodeSpectrumScreen(const UInt8* screen, Ptr pixels, SInt32 rowBytes);

// The number of pictures of a TealPaint database (0 when it cannot be
// opened), and picture n as a new block of width x height x 3 bytes (red,
// green, blue, rows top first) for PrvDisposePtr; 0, 0 and nil when it
// cannot be read.
SInt32 PrvCountTealPaintImages(const char* path);
void PrvReadTealPaintImage(const char* path, SInt32 n, SInt32* width, SInt32* height, Ptr* pixels);

// The BodyPaint 3D reader of the codec modules: a new 32-bit pixel buffer
// (locked), its colour table and whether byte 0 holds alpha. 1 or 0.
SInt32 PrvReadB3D(const char* path, GWorldPtr* gw, CTabHandle* ctab, SInt32* alpha);

// The scale dialog for raw samples (kind 0 16-bit, 1 32-bit integer, 2
// 64-bit float, 3 32-bit float) with the current low and high values as its
// defaults: 0 with the chosen values stored back, -128 when the user
// cancels; 0 at once with `noDialog`.
SInt32 PrvGetScaleValuesForRaw(void* samples, SInt32 width, SInt32 height, SInt32 kind, double* low, double* high,
                               SInt32 available, bool noDialog, void* context);

// Walks a Photoshop resource block ("8BIM" resources) and hands the data of
// its first IPTC resource (id 0x0404), with the rest of the block behind it,
// to the IPTC parser, which fills empty fields of the record (made when nil).
void PrvFindIPTCIn8BIM(const UInt8* block, SInt32 length, Handle* iptc);

// Swaps the two bytes of each of `count` 16-bit values in place.
void PrvSwapShorts(void* data, SInt32 count);

// The entry of a compound-document reader without a body: 0.
SInt32 PrvReadPOIFileSystem();
