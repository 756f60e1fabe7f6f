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

#include <cstddef>
#include <cstdio>

#include "platform/MacTypes.h"
#include "platform/files/Files.h"
#include "platform/text/PascalStrings.h"
#include "records/ExifInfo.h"

// TIFF field types.
enum : UInt16 {
    kExifTypeByte = 1, kExifTypeAscii = 2, kExifTypeShort = 3, kExifTypeLong = 4, kExifTypeRational = 5,
    kExifTypeSByte = 6, kExifTypeUndefined = 7, kExifTypeSShort = 8, kExifTypeSLong = 9, kExifTypeSRational = 10,
    kExifTypeFloat = 11, kExifTypeDouble = 12
};
// Size in bytes of one value of a field type; 0 for types 0 and above 12.
SInt32 ExifTypeSize(UInt16 type);

// ---- Life cycle (ExifAllocInfo, ExifDisposeInfo: records/ExifInfo.h)
// A deep copy of the record (its tags with their value copies and its
// display lines; not its orphans); nil for nil or when memory runs out.
ExifInfo* ExifCopyInfo(const ExifInfo* info);
SInt32 ExifGetByteOrder(ExifInfo* info);
SInt32 ExifCountTagsInIFD(UInt16 ifd, ExifInfo* info);
SInt32 ExifHasIFD(ExifInfo* info, UInt16 ifd);
SInt32 ExifHasTag(ExifInfo* info, UInt16 ifd, UInt16 tag);

// ---- Parsing: block is the TIFF structure (after the six-byte "Exif"
// identifier of an APP1 payload); offset 0 reads the TIFF header and IFD0 with
// everything it leads to. Allocates the record when nil.
void ExifParseIFD(const UInt8* block, SInt32 length, UInt16 ifd, SInt32 intel, SInt32 offset, ExifInfo*& info);
// Finds the first APP1 segment of an open JPEG file before its SOF0 and
// parses it when it is an "Exif" segment.
void ExifReadJPEGApp1(std::FILE* file, ExifInfo*& info);
// Sets info to nil, then reads the EXIF of the JPEG file at the path.
void ExifReadJPEGFile(const char* path, ExifInfo*& info);
// The EXIF of a file: JPEG files through their APP1 segment, TIFF files by
// parsing the whole file. info is nil afterwards when the file has none (a
// record info held before is released).
void ExifReadFromFile(const FSSpec& datei, ExifInfo*& info);
// Adds image size, orientation, ISO, make and model found in a CIFF heap (and
// its sub-heaps) as tags of the directory `ifd`.
void CiffParseHeap(const UInt8* data, SInt32 length, UInt16 ifd, SInt32 intel, SInt32 directoryPosition,
                   SInt32 heapStart, ExifInfo*& info);

// ---- Lookups (first matching entry in table order)
// length/data set to 0/nil first; type left alone when absent. 1 when found.
SInt32 ExifFindTag(ExifInfo* info, UInt16 ifd, UInt16 tag, UInt32& length, UInt8*& data, UInt16& type);
// 1 and the `value` field when found; the output is untouched otherwise.
SInt32 ExifGetTagLong(ExifInfo* info, UInt16 ifd, UInt16 tag, UInt32& value);
// Both outputs 0 first; 1 when found.
SInt32 ExifGetRational(ExifInfo* info, UInt16 ifd, UInt16 tag, UInt32& numerator, UInt32& denominator);
// Copies the text and a terminating zero into buffer (bufferSize bytes; a
// longer text is cut); 1 when found.
SInt32 ExifGetTagString(ExifInfo* info, UInt16 ifd, UInt16 tag, char* buffer, std::size_t bufferSize);
template <std::size_t N>
SInt32 ExifGetTagString(ExifInfo* info, UInt16 ifd, UInt16 tag, char (&buffer)[N]) {
    return ExifGetTagString(info, ifd, tag, buffer, N);
}
// Fields of the entry at index (info not nil, index in range).
void ExifGetTagAt(ExifInfo* info, SInt32 index, UInt32& length, UInt8*& data, UInt16& type);
// The n-th (from 0) entry of a directory: length/data 0/nil first.
void ExifGetNthTagOfIFD(UInt16 ifd, ExifInfo* info, SInt32 n, UInt32& length, UInt8*& data, UInt16& type);
// The n-th entry's fields; outputs untouched when there is none. 1 when found.
SInt32 ExifGetNthTagInfoOfIFD(UInt16 ifd, ExifInfo* info, SInt32 n, UInt16& tag, UInt16& type, UInt32& count,
                              UInt32& value);
// Three rationals (GPS latitude, longitude, time stamp); 1 when found.
SInt32 ExifGetRational3(ExifInfo* info, UInt16 ifd, UInt16 tag, UInt32& n1, UInt32& d1, UInt32& n2, UInt32& d2,
                        UInt32& n3, UInt32& d3);

// ---- Changes used by the readers and writers
void ExifSetTagValue(ExifInfo* info, UInt16 ifd, UInt16 tag, UInt32 value);
void ExifSetTagInline(ExifInfo* info, SInt32 ifd, UInt16 tag, SInt16 type, SInt32 value);
void ExifUpdateRational(ExifInfo* info, SInt32 ifd, UInt16 tag, SInt16 type, UInt32 numerator, UInt32 denominator);
void ExifInsertTagSorted(ExifInfo* info, UInt16 ifd, UInt16 tag, UInt16 type, UInt32 value, UInt32 count);
void ExifAppendStringTag(ExifInfo* info, UInt16 ifd, UInt16 tag, const char* text);
void ExifSetRational(ExifInfo* info, UInt16 ifd, UInt16 tag, UInt32 numerator, UInt32 denominator);
void ExifSetRational3(ExifInfo* info, UInt16 ifd, UInt16 tag, UInt32 n1, UInt32 d1, UInt32 n2, UInt32 d2, UInt32 n3,
                      UInt32 d3);
// Appends entries at the end of the table (without looking for an existing
// one). A full table takes no more entries.
void ExifAppendTag(ExifInfo* info, UInt16 ifd, UInt16 tag, UInt16 type, UInt32 value, UInt32 count);
void ExifAppendShortTag(ExifInfo* info, UInt16 ifd, UInt16 tag, SInt16 value);
void ExifAppendSRationalTag(ExifInfo* info, UInt16 ifd, UInt16 tag, SInt32 numerator, SInt32 denominator);
// Sets a tag's bytes (inline up to 4 bytes, else a zero-terminated copy),
// inserting the entry in directory-then-tag order when absent.
void ExifSetTagBytes(ExifInfo* info, UInt16 ifd, UInt16 tag, UInt16 type, const void* bytes, SInt32 length);
// Sets the text of the first entry of the tag (any directory); with create
// set, a missing entry is first inserted into IFD0. A text that fits the
// value field with its zero (4 bytes or less) is stored there.
void ExifSetIFD0String(ExifInfo* info, UInt16 tag, const void* text, SInt32 length, SInt32 create);
// Replaces the value copy of the entry at index (lengths of 4 or less are
// ignored); addZero appends a terminating zero.
void ExifSetTagDataAt(SInt32 index, const void* bytes, SInt32 length, SInt32 addZero, ExifInfo* info);
void ExifRemoveIFD(UInt16 ifd, ExifInfo* info);
// Removes every entry whose tag is not in the array.
void ExifKeepOnlyTags(ExifInfo* info, const SInt32* tags, SInt32 count);
// Rewrites a date text into the form YYYY:MM:DD HH:MM:SS (20 bytes with the
// zero) unless it is 20 bytes long or shorter than 5; the old block is
// released and replaced.
void ExifNormalizeDate(UInt8*& data, UInt32& length);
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
SInt32 ExifTextLineCount(ExifInfo* info);
// Line n's name and value (both empty first, and for n out of range).
void ExifGetTextLine(ExifInfo* info, SInt32 n, Str255& name, Str255& value);
// "name: value" of the first line of the tag; empty when none.
void ExifGetTextForTag(ExifInfo* info, SInt32 tag, Str255& text);
void ExifGetTextValueForTag(ExifInfo* info, SInt32 tag, Str255& text);

// Four upper-case hexadecimal digits and a zero (buffer of 5 bytes).
void FormatHex4(UInt16 value, char* buffer);

// ---- Byte-order buffer helpers: intel non-zero = least significant byte
// first. The position advances by the size read or written. These trust
// the caller's buffer; readers of outside data check the length first.
UInt16 BufGetWord(SInt32 intel, const UInt8* buffer, SInt32& position);
UInt32 BufGetLong(SInt32 intel, const UInt8* buffer, SInt32& position);
UInt16 BufReadWord(SInt32 intel, const UInt8* buffer, SInt32& position);
UInt32 BufReadLong(SInt32 intel, const UInt8* buffer, SInt32& position);
float BufGetFloat(SInt32 intel, const UInt8* buffer, SInt32& position);
UInt8 BufGetByte(const UInt8* buffer, SInt32& position);
// Copies length bytes (at most destinationSize - 1) and a zero; the position
// advances by the length.
void BufGetCString(const UInt8* buffer, SInt32& position, SInt32 length, char* destination,
                   std::size_t destinationSize);
void BufPutWord(SInt32 intel, UInt8* buffer, SInt32& position, UInt16 value);
void BufPutLong(SInt32 intel, UInt8* buffer, SInt32& position, UInt32 value);
void BufPutByte(UInt8* buffer, SInt32& position, UInt8 value);
void BufPutPString(UInt8* buffer, SInt32& position, const Str255& text);
void BufParseDecimal(const UInt8* buffer, SInt32 length, SInt32& position, UInt32& number);
void SwapLongsInPlace(void* buffer, SInt32 length);
void SwapWordsInPlace(void* buffer, SInt32 length);
void ReduceFraction(UInt32& numerator, UInt32& denominator);
SInt32 ExifIFDSize(SInt32 entries);

// ---- String and memory glue. Blocks come from std::malloc, so std::free
// releases them.
void CToPStrNoLimit(const char* text, Str255& out);
// The text and a zero in `out` (outSize bytes; a longer text is cut).
void PToCStrCopy(const Str255& text, char* out, std::size_t outSize);
template <std::size_t N>
void PToCStrCopy(const Str255& text, char (&out)[N]) {
    PToCStrCopy(text, out, N);
}
void GetIndCString(char* destination, std::size_t destinationSize, SInt16 list, SInt16 index);
void* ClearedMalloc(std::size_t size);
void FreeAndNilBlock(void*& block);
template <typename T>
inline void FreeAndNil(T*& block) {
    void* p = const_cast<void*>(static_cast<const void*>(block));
    FreeAndNilBlock(p);
    block = nullptr;
}
// Resizes the block; on failure the variable keeps the old block.
void* ReallocBlock(void* block, std::size_t size);
template <typename T>
inline void ReallocPtr(T*& block, std::size_t size) {
    void* p = ReallocBlock(const_cast<void*>(static_cast<const void*>(block)), size);
    if (p || size == 0) block = static_cast<T*>(p);
}
void CopyBytes(const void* source, void* destination, SInt32 length);
