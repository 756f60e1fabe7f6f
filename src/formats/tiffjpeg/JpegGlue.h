// The module that calls the JPEG library: decoding into a caller's pixel
// buffer or into an image buffer object, reading a header, writing a file with
// its metadata segments, the library's version text and read-only file
// mapping. The lossless transformations are in bridges/JpegTransform.h.
//
// Every entry builds its own library objects and destroys them before it
// returns, on every path; library errors end the entry through a jump back to
// its return point and give the entry's error status. Status conventions:
// decoders 1 success, 2 damaged, warned or cancelled but rows delivered,
// 0 nothing (or a cancel with the last row); writers 0 success, 1 file not
// created, -108 library error (also a cancelled write).
//
// Decoded pixel layouts (rows at base + rowBytes * row):
//   grey (1 component): one byte per pixel, the sample;
//   colour (3 components): four bytes per pixel, 0, red, green, blue;
//   four components (CMYK, YCCK delivered as CMYK): four bytes per pixel,
//   each sample inverted (255 - value), in the file's component order.
#pragma once

#include "bridges/JpegTransform.h"  // the lossless transformations
#include "platform/MacTypes.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/PascalStrings.h"

struct Prozentdialogrec;
struct PVImage;

// Colour modes of the decoders and writers.
constexpr SInt32 kJpegFarbmodusgrau = 1;
constexpr SInt32 kJpegFarbmodusrgb = 3;
constexpr SInt32 kJpegFarbmoduscmyk = 4;

// Coding modes of the writers.
constexpr SInt32 kJpegBaseline = 0;
constexpr SInt32 kJpegProgressiv = 1;
constexpr SInt32 kJpegVerlustlos = 2;

// Answer of the memory decoder when a lossless JPEG is asked for reduced
// decoding (nothing decoded).
constexpr SInt32 kJpegVerlustlosReduziert = -2048;

// ---- Decoding into a caller's pixel buffer

// Decodes JPEG data in memory. scaleDenom 1, 2, 4 or 8. colourMode 1 grey,
// 3 colour, 4 inverted four components; any other value follows the file's
// number of output components. With the progress flag the progress record
// shows row * 100 / height with a Stop button. Samples of more than 8 bits
// are shifted down to 8. Reports the largest chroma sampling factors.
// 1 decoded; 2 library error (rows so far kept), warnings or a cancel; 0 when
// the cancel came with the last row; -2048 lossless data at a reduced scale.
SInt32 PrvReadJpeg6Memory(const void* data, SInt32 length, Ptr base, SInt32 rowBytes, bool progress,
                          Prozentdialogrec* prozent, SInt32 scaleDenom, SInt32 colourMode, SInt32 alertKind,
                          SInt32& hSampling, SInt32& vSampling);
// The entry the image readers use: the same without the alert kind.
SInt32 Prv_read_jpeg6_memory(const void* data, SInt32 length, Ptr base, SInt32 rowBytes, bool progress,
                             Prozentdialogrec* prozent, SInt32 scaleDenom, SInt32 colourMode, SInt32& hSampling,
                             SInt32& vSampling);

// Decodes a JPEG file by POSIX path (always 8-bit samples; layout by the
// file's number of output components). 0 when the file cannot be opened,
// otherwise as the memory decoder.
SInt32 PrvReadJpeg6File(const char* path, Ptr base, SInt32 rowBytes, bool progress, Prozentdialogrec* prozent,
                        SInt32 scaleDenom, SInt32& hSampling, SInt32& vSampling);
SInt32 Prv_read_jpeg6_file(const char* path, Ptr base, SInt32 rowBytes, bool progress, Prozentdialogrec* prozent,
                           SInt32 scaleDenom, SInt32& hSampling, SInt32& vSampling);

// Row converters of the memory decoder (also used by the tests): 16-bit
// container rows with precision 8 (low byte) or above 8 (shifted right by
// precision - 8), and 8-bit rows; out is the destination pixel row, at most
// maxPixels pixels are written.
void PrvConvertJpegRow16(const UInt16* in, UInt8* out, SInt32 pixels, SInt32 maxPixels, SInt32 components,
                         SInt32 colourMode);
void PrvConvertJpegRow16Shifted(const UInt16* in, UInt8* out, SInt32 pixels, SInt32 maxPixels, SInt32 components,
                                SInt32 colourMode, SInt32 shift);
void PrvConvertJpegRow8(const UInt8* in, UInt8* out, SInt32 pixels, SInt32 maxPixels, SInt32 components,
                        SInt32 colourMode);

// ---- Decoding into an image buffer object

// Decodes from the file at path (when not nil) or from data (which must begin
// with FF D8). requestedSize > 0 picks the largest of 1/2, 1/4, 1/8 whose
// result is at least that size both ways, else defaultScaleDenom. Data given
// in memory also has its metadata attached to the object. 0; -1 not a JPEG or
// the file cannot be opened; -2 library error; or the object's creation error.
SInt32 PrvDecodeJpegToImageBuffer(const char* path, const void* data, SInt32 length, PVImage*& image,
                                  SInt32 defaultScaleDenom, SInt32 requestedSize);

// ---- Header only

// Width, height and number of components from the header; reserved is 0.
// 1, or 0 on a library error (all outputs 0 then).
SInt32 PrvGetJpegInfo(const void* data, SInt32 length, SInt32& width, SInt32& height, SInt32& components,
                      SInt32& reserved);
SInt32 PrvGetJpegFileInfo(const char* path, SInt32& width, SInt32& height, SInt32& components, SInt32& reserved);

// ---- Writing

// Writes a JPEG file from pixel rows. colourMode 1 grey, 3 RGB, 4 CMYK;
// sourceDepth 1, 2, 4, 8 (indexes into palette), 16 or 32; codingMode 0
// baseline, 1 progressive, 2 lossless; rowBuffer holds at least width * 4
// bytes; chroma 0 = 2x1, 1 = 1x1, 2 = 2x2, 3 = 4x1 (colour mode 3 only).
// Segments follow the frame header in the order EXIF APP1, XMP APP1, ICC APP2
// chunks, APP13, COM; empty ones (nil or length 0) are left out.
// 0 written; 1 the file cannot be created; -108 library error or cancel.
SInt32 PrvWriteJpegFileEx(const char* path, const void* base, SInt32 colourMode, SInt32 sourceDepth, SInt32 rowBytes,
                          SInt32 width, SInt32 height, SInt32 quality, SInt32 codingMode, UInt8* rowBuffer,
                          const RGBColor* palette, SInt32 hDpi, SInt32 vDpi, const void* comment,
                          SInt32 commentLength, const void* photoshop, SInt32 photoshopLength, const void* exif,
                          SInt32 exifLength, const void* icc, SInt32 iccLength, const void* xmp, SInt32 xmpLength,
                          bool progress, Prozentdialogrec* prozent, SInt32 chroma, bool jfif);

// The older writer: grey or RGB, the library's JFIF default, no XMP, no
// progress; segments EXIF, ICC, APP13, COM.
SInt32 PrvWriteJpegFile(const char* path, const void* base, SInt32 sourceDepth, SInt32 rowBytes, SInt32 width,
                        SInt32 height, bool grey, SInt32 quality, bool progressive, UInt8* rowBuffer,
                        const RGBColor* palette, SInt32 hDpi, SInt32 vDpi, const void* comment, SInt32 commentLength,
                        const void* photoshop, SInt32 photoshopLength, const void* exif, SInt32 exifLength,
                        const void* icc, SInt32 iccLength);

// Writes an image buffer object as a colour JPEG with its resolution, comment,
// ICC profile (iccFlag), EXIF (exifFlag, built from its ExifInfo) and IPTC
// (as a Photoshop segment). The result of PrvWriteJpegFile.
SInt32 PrvWriteImageBufferAsJpeg(const char* path, PVImage* image, SInt32 quality, bool progressive, bool exifFlag,
                                 SInt32 exifOption1, SInt32 exifOption2, bool iccFlag);

// ---- Other

// The library's version and copyright texts as length-prefixed strings.
void PrvJpegLibraryVersion(Str255& version, Str255& copyright);

// Maps a whole file read-only; 0 or the system error number.
SInt32 PrvMmapFile(const char* path, void*& address, SInt32& length);
// Unmaps and clears the variable; the result of munmap.
SInt32 PrvMunmapFile(void*& address, SInt32 length);
