// The walk over TIFF-structured image file directories, shared by the TIFF
// directory reader and the EXIF parser.
//
// A directory at an offset of the data: a 16-bit entry count, that many
// 12-byte entries and a 32-bit offset of the next directory, all in the
// byte order the data's header states (the reader's own order):
//
//   entry + 0   tag            16 bits
//   entry + 2   field type     16 bits (1 to 13, see TypeSize)
//   entry + 4   value count    32 bits
//   entry + 8   value field    32 bits: the values themselves when they take
//                              at most four bytes, else their offset
//
// The walker reads the count and hands over each complete entry (an entry
// cut off by the end of the data ends the walk); what a tag means, and which
// counts a directory may have, stay with its caller. Sizes are count x type
// size in 64 bits, so no count can wrap them. Chains of directories (the
// next-directory offsets, sub-directory pointers) are followed through a
// Chain, which refuses a directory already visited and stops at a limit.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/bytes/ByteReader.h"

namespace pv::formats::ifd {

constexpr UInt16 kByte = 1;
constexpr UInt16 kAscii = 2;
constexpr UInt16 kShort = 3;
constexpr UInt16 kLong = 4;
constexpr UInt16 kRational = 5;
constexpr UInt16 kSByte = 6;
constexpr UInt16 kUndefined = 7;
constexpr UInt16 kSShort = 8;
constexpr UInt16 kSLong = 9;
constexpr UInt16 kSRational = 10;
constexpr UInt16 kFloat = 11;
constexpr UInt16 kDouble = 12;
constexpr UInt16 kIfd = 13;

constexpr std::size_t kEntrySize = 12;

// Bytes of one value of the field type; 0 for a type not defined.
UInt32 TypeSize(UInt16 type);
// Bytes of `count` values of the type, in 64 bits (0 for an unknown type).
inline UInt64 ValueSize(UInt16 type, UInt32 count) { return UInt64(count) * TypeSize(type); }

struct Entry {
    UInt16 tag = 0;
    UInt16 type = 0;
    UInt32 count = 0;
    std::size_t position = 0;  // of the entry's 12 bytes in the data
    UInt32 field = 0;          // the value field as one 32-bit number
    UInt16 fieldShort = 0;     // its first 16-bit number
    UInt16 fieldShort2 = 0;    // its second 16-bit number

    // count x type size, 64 bits.
    UInt64 Size() const { return ValueSize(type, count); }
    // The values stand in the value field itself (four bytes or fewer).
    bool Inline() const { return Size() <= 4; }
    // Where the value field lies in the data.
    std::size_t FieldPosition() const { return position + 8; }
    // Where the values start: the value field, or the offset it holds.
    UInt64 ValuePosition() const { return Inline() ? UInt64(FieldPosition()) : UInt64(field); }
};

// A bounded reader over the entry's values (count x type size bytes at
// ValuePosition); a failed empty reader when they do not lie in the data.
pv::bytes::ByteReader Values(const pv::bytes::ByteReader& data, const Entry& e);

struct Directory {
    std::size_t offset = 0;  // where the entry count stands
    UInt32 count = 0;        // the entries the directory states
    // The position after the stated entries: where the next-directory
    // offset stands.
    UInt64 End() const { return UInt64(offset) + 2 + kEntrySize * UInt64(count); }
};

// Reads the entry count of the directory at `offset`; false when those two
// bytes do not lie in the data.
bool ReadDirectory(const pv::bytes::ByteReader& data, UInt64 offset, Directory& dir);

// The entry `index` of the directory; false when its 12 bytes do not lie
// wholly in the data.
bool ReadEntry(const pv::bytes::ByteReader& data, const Directory& dir, UInt32 index, Entry& e);
// The entry whose 12 bytes start at `position`.
bool ReadEntryAt(const pv::bytes::ByteReader& data, UInt64 position, Entry& e);

// Hands each complete entry to `visit(const Entry&)`, which returns false to
// stop. Returns true when every stated entry was read (none was cut off by
// the end of the data and the visitor did not stop).
template <typename Visit>
bool ForEachEntry(const pv::bytes::ByteReader& data, const Directory& dir, Visit&& visit) {
    for (UInt32 i = 0; i < dir.count; ++i) {
        Entry e;
        if (!ReadEntry(data, dir, i, e)) return false;
        if (!visit(static_cast<const Entry&>(e))) return false;
    }
    return true;
}

// The next-directory offset behind the directory's stated entries; false
// when it does not lie in the data.
bool NextOffset(const pv::bytes::ByteReader& data, const Directory& dir, UInt32& next);

// The directories one walk has entered: a directory is entered once, and no
// more than `limit` in all, so a chain of offsets that loops (to itself or
// to any directory before it) or never ends is cut.
class Chain {
public:
    explicit Chain(std::size_t limit) : limit_(limit) {}
    // Records the directory at `offset`; false when it was entered before
    // or the limit is reached.
    bool Enter(UInt64 offset);
    bool Entered(UInt64 offset) const;
    std::size_t Count() const { return visited_.size(); }

private:
    std::vector<UInt64> visited_;
    std::size_t limit_;
};

}  // namespace pv::formats::ifd
