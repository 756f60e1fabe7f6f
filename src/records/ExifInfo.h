// The EXIF record an image holds (Bildrec::Exifdaten, PVImage::exif) and
// its allocation and release, for every layer that keeps or frees one. How
// values are stored, the parser, the lookups and the block builder are in
// metadata/Exif.h.
#pragma once

#include "platform/MacTypes.h"

// Directory ids (the pointer tags double as ids of the directory they lead to).
constexpr UInt16 kExifIfd0 = 0;
constexpr UInt16 kExifIfd1 = 1;
constexpr UInt16 kExifIfdExif = 34665;
constexpr UInt16 kExifIfdGps = 34853;
constexpr UInt16 kExifIfdInterop = 40965;
constexpr UInt16 kExifIfdMakerNote = 37500;

constexpr SInt32 kExifMaxTags = 512;
constexpr SInt32 kExifMaxTextLines = 128;

struct ExifTagEntry {
    UInt16 tag;
    UInt16 type;         // TIFF field type 1..12
    UInt32 count;
    UInt32 value;        // inline value, or the offset the value had in the source block
    UInt32 dataLength;   // 0 for an inline value
    UInt8* data;         // the value copy owned by the record, or nil
    UInt16 ifd;          // directory id
    SInt32 outOffset;    // offset of the value in the block last built, from the TIFF header
};

struct ExifTextLine {
    SInt32 tag;          // 0 for a heading line
    SInt32 ifd;
    char name[50];
    char value[102];
};

struct ExifInfo {
    SInt32 byteOrder;    // non-zero Intel ("II"), 0 Motorola ("MM")
    SInt32 tagCount;
    ExifTagEntry tags[kExifMaxTags];
    SInt32 textLineCount;
    ExifTextLine textLines[kExifMaxTextLines];
    SInt32 makerNoteOffset;
    // Value copies taken out of the table (removed entries, replaced or
    // dropped data pointers). Callers may still hold such a pointer (the
    // block builder gets the old thumbnail copy this way), so they live
    // until ExifDisposeInfo.
    UInt8** orphans;
    SInt32 orphanCount;
    SInt32 orphanCapacity;
};

// A zeroed record in `info` when it is nil (nil when memory runs out); an
// existing record is kept.
void ExifAllocInfo(ExifInfo*& info);
// Frees the record, its value copies and its orphans; `info` becomes nil.
// Nil does nothing.
void ExifDisposeInfo(ExifInfo*& info);
