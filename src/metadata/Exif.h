// The EXIF record: the one in-memory form of EXIF data. One flat table of tag
// entries holds every directory (IFD0, IFD1, the Exif, GPS and
// Interoperability directories and a parsed maker note); each entry carries
// the id of its directory. The parser fills it from a TIFF-structured block,
// the block builder writes it back into an APP1 payload.
//
// Value representation: values of at most 4 bytes are inline (`value`,
// dataLength 0, data nil): byte types as their four bytes in memory order,
// SHORT with count 1 as the number, other types as the 32-bit word in the
// block's byte order. Longer values are copied into `data`; SHORT, LONG,
// SLONG, RATIONAL and SRATIONAL copies are big-endian whatever the block's
// order, SSHORT, FLOAT and DOUBLE copies keep the block's order.
#pragma once

#include "platform/MacTypes.h"
#include "platform/text/PascalStrings.h"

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
};

// ---- Life cycle
void ExifAllocInfo(ExifInfo*& info);
void ExifDisposeInfo(ExifInfo*& info);

// ---- Parsing: block is the TIFF structure (after the six-byte "Exif"
// identifier of an APP1 payload); offset 0 reads the TIFF header and IFD0 with
// everything it leads to. Allocates the record when nil.
void ExifParseIFD(const UInt8* block, SInt32 length, UInt16 ifd, SInt32 intel, SInt32 offset, ExifInfo*& info);

// ---- Lookups (first matching entry in table order)
// length/data set to 0/nil first; type left alone when absent. 1 when found.
SInt32 ExifFindTag(ExifInfo* info, UInt16 ifd, UInt16 tag, UInt32& length, UInt8*& data, UInt16& type);
// 1 and the `value` field when found; the output is untouched otherwise.
SInt32 ExifGetTagLong(ExifInfo* info, UInt16 ifd, UInt16 tag, UInt32& value);
// Both outputs 0 first; 1 when found.
SInt32 ExifGetRational(ExifInfo* info, UInt16 ifd, UInt16 tag, UInt32& numerator, UInt32& denominator);
// Copies the text and a terminating zero into buffer (at least 65,536 bytes
// or the value's length + 1); 1 when found.
SInt32 ExifGetTagString(ExifInfo* info, UInt16 ifd, UInt16 tag, char* buffer);

// ---- Changes used by the readers and writers
void ExifSetTagValue(ExifInfo* info, UInt16 ifd, UInt16 tag, UInt32 value);
void ExifSetTagInline(ExifInfo* info, SInt32 ifd, UInt16 tag, SInt16 type, SInt32 value);
void ExifUpdateRational(ExifInfo* info, SInt32 ifd, UInt16 tag, SInt16 type, UInt32 numerator, UInt32 denominator);
void ExifInsertTagSorted(ExifInfo* info, UInt16 ifd, UInt16 tag, UInt16 type, UInt32 value, UInt32 count);
void ExifAppendStringTag(ExifInfo* info, UInt16 ifd, UInt16 tag, const char* text);
void ExifSetRational(ExifInfo* info, UInt16 ifd, UInt16 tag, UInt32 numerator, UInt32 denominator);
// Finds the next entry of the tag from `index` on: its index and directory, 1;
// 0 when none (index then holds tagCount).
bool ExifNextTagIndex(SInt32& index, UInt16 tag, SInt32& ifd, ExifInfo* info);
// Removes the entry at index; returns the new count (or index unchanged).
SInt32 ExifDeleteTagAt(SInt32 index, ExifInfo* info);
bool ExifHasDoubleOrientation(ExifInfo* info);
void ExifRemoveDoubleOrientation(ExifInfo* info);

// ---- Building: a new block (release with std::free) holding "Exif", 0, 0 and
// the TIFF structure; length receives its used length (0 first). nil on
// failure.
UInt8* ExifBuildBlock(ExifInfo* info, SInt32& length, const UInt8* thumbnail, SInt32 thumbnailLength,
                      SInt32 thumbnailWidth, SInt32 thumbnailHeight, SInt32 keepMakerNote, SInt32 keepUserComment,
                      SInt32 ifdsFirst);

// ---- Display lines (made by the formatter)
void ExifTagsToText(ExifInfo* info);
