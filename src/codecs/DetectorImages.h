// Readers of detector and texture images of the codec modules: DM3 files of
// electron microscopes (Dm3.cpp), SMV diffraction-detector images (Smv.cpp)
// and RSB textures with their writer (Rsb.cpp). The readers take the whole
// file in memory and never read outside it; their images are PVImage objects
// whose pixels the caller takes over with PVImageDetachGWorld.
#pragma once

#include <cstddef>
#include <functional>

#include "platform/MacTypes.h"
#include "platform/quickdraw/QDOffscreen.h"

struct PVImage;

// ---- DM3

// An 8-bit grey image from a DM3 file (version 3 layout, named *.dm3): the
// samples of the last "Data" tag (signed or unsigned 8, 16 or 32-bit
// integers, 32 or 64-bit reals, in the file's byte order) mapped linearly
// onto 0 to 255 between their minimum and maximum, which the raw scale
// dialog may change unless `silent`. The whole tag tree becomes the comment.
// The file bytes are not changed. 0; -1 not a usable DM3 file; -128 the user
// cancelled the dialog; -108 beyond the pixel ceiling or out of memory, or
// the error of PVImageNew (`image` may then hold a record without pixels
// for the caller to dispose of).
SInt32 DM3ReadImage(const char* fileName, const UInt8* data, SInt32 length, PVImage*& image, bool silent,
                    void* dialogRecord);
// The dump of a DM3 file's whole tag tree, one line per data tag ("name:
// value"), as a new zero-terminated text (std::free), or nil when the file
// is no version 3 file or its tags do not parse. Nested values are followed
// to a fixed depth only.
char* DM3TagText(const UInt8* data, SInt32 length);
// The same dump of a file read from its path; nil when it cannot be read.
char* DM3DumpFile(const char* path);
// The deepest nesting of structures and arrays the dump follows.
constexpr SInt32 kDm3MaxDepth = 32;

// ---- SMV

// An 8-bit grey image from an SMV file (named *.smv): a text header of
// "KEY=value;" pairs (HEADER_BYTES, SIZE1, SIZE2, BYTE_ORDER, TYPE) followed
// by 8-bit or unsigned 16-bit samples stretched onto 0 to 255, the header
// text as comment. 0; -1 not an SMV file this reader takes; -128 the user
// cancelled the scale dialog (not shown when `quiet`); -108 or the error of
// PVImageNew. The file bytes are not changed.
SInt32 SMVReadImage(const char* path, const UInt8* data, SInt32 length, PVImage*& image, bool quiet);
// The value of "KEY" in a header of "KEY=value;" pairs within the first
// `limit` bytes: the key must stand as a whole word (not inside a longer
// name) and be followed by '=' (blanks around it allowed); the value runs to
// the ';' or the line end, without leading blanks. False when it is not
// there.
bool SmvHeaderValue(const UInt8* data, SInt32 length, SInt32 limit, const char* key, char* value, SInt32 capacity);

// ---- RSB

// The sizes both RSB routines accept.
constexpr SInt32 kRsbMinSide = 100;
constexpr SInt32 kRsbMaxSide = 4096;

// A 32-bit image from an RSB file (named *.rsb): 0; -1 not an RSB file this
// reader takes; -108 or the error of PVImageNew.
SInt32 RSBReadImage(const char* path, const UInt8* data, SInt32 length, PVImage*& image);

// Statuses of the writer besides 0.
constexpr SInt32 kRsbNotThirtyTwoBits = -14;
constexpr SInt32 kRsbNoMemory = -108;
constexpr SInt32 kRsbCannotOpen = -8;
constexpr SInt32 kRsbBadSize = -50;      // a side outside 100 to 4,096
constexpr SInt32 kRsbWriteError = -36;   // the file could not be written completely

// Writes the 32-bit pixels as an RSB file in the layout RSBReadImage reads:
// kind 0 red, green, blue; 1 red, green, blue, alpha; 2 16-bit 5-6-5; 3
// 16-bit 4-4-4-4; any other kind only the header and the trailer. Every
// block of bytes goes to `sink`, which returns false when it could not take
// them. 0 or one of the statuses above.
using RsbSink = std::function<bool(const UInt8* bytes, std::size_t count)>;
SInt32 RsbWrite(GWorldPtr pixels, SInt32 kind, const RsbSink& sink);
// The same into a file at the path (created or replaced).
SInt32 RSBWriteImage(const char* path, GWorldPtr pixels, SInt32 kind);
