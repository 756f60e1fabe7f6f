// Helpers shared by the EXIF record, parser and block builder.
#pragma once

#include <cstddef>
#include <string_view>

#include "metadata/Exif.h"

namespace pv::exif::detail {

// Keeps a value copy that left the table until the record is released.
void Orphan(ExifInfo* info, UInt8* data);
// First entry of the tag in the directory / in any directory; nil when none.
ExifTagEntry* Find(ExifInfo* info, UInt16 ifd, UInt16 tag);
ExifTagEntry* FindAnyIfd(ExifInfo* info, UInt16 tag);
// A cleared entry at the end of the table or at index; nil when it is full.
ExifTagEntry* Append(ExifInfo* info);
ExifTagEntry* InsertAt(ExifInfo* info, SInt32 index);
// Index before which an entry of (ifd, tag) keeps the table sorted.
SInt32 SortedPosition(const ExifInfo* info, UInt16 ifd, UInt16 tag);
// Takes the entry out of the table; its copy becomes an orphan.
void RemoveAt(ExifInfo* info, SInt32 index);
// A new block holding the bytes followed by `extra` zero bytes.
UInt8* CopyOf(const void* bytes, std::size_t length, std::size_t extra);
void PutBE32(UInt8* p, UInt32 v);
UInt32 GetBE32(const UInt8* p);
// Whether the entry's text (up to its first zero) equals the text.
bool EntryText(const ExifTagEntry* e, std::string_view want);

}  // namespace pv::exif::detail
