/*
 * Each directory is decoded from its offset alone: the offset and count kept in Directory fix
 * where every entry and the next-directory offset lie, so entries can be read in any order.
 */
#include "formats/core/IfdWalker.h"

#include <algorithm>

namespace pv::formats::ifd {

using pv::bytes::ByteReader;

UInt32 TypeSize(UInt16 type) {
    static constexpr UInt32 kSizes[14] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    // Type 0 and types from 14 up give size 0, which makes the entry inline, so its field is not
    // taken as an offset.
    return type < 14 ? kSizes[type] : 0;
}

ByteReader Values(const ByteReader& data, const Entry& e) {
    return data.slice(std::size_t(e.ValuePosition()), std::size_t(e.Size()));
}

bool ReadDirectory(const ByteReader& data, UInt64 offset, Directory& dir) {
    ByteReader r = data.at(offset);
    const UInt16 count = r.u16();
    if (!r.ok()) return false;
    dir.offset = std::size_t(offset);
    dir.count = count;
    return true;
}

bool ReadEntry(const ByteReader& data, const Directory& dir, UInt32 index, Entry& e) {
    // With the directory at 8, entry 2 starts at 8 + 2 + 24 = 34; index is not checked against
    // dir.count.
    return ReadEntryAt(data, UInt64(dir.offset) + 2 + kEntrySize * UInt64(index), e);
}

bool ReadEntryAt(const ByteReader& data, UInt64 position, Entry& e) {
    if (!data.fits(position, kEntrySize)) return false;
    ByteReader r = data.slice(std::size_t(position), kEntrySize);
    e.position = std::size_t(position);
    e.tag = r.u16();
    e.type = r.u16();
    e.count = r.u32();
    // The four bytes are read twice because a short stands in the first two: big-endian 00 05 00
    // 00 gives field 0x00050000 but fieldShort 5.
    ByteReader field = r.sub(4);
    e.field = field.u32();
    field.seek(0);
    e.fieldShort = field.u16();
    e.fieldShort2 = field.u16();
    return r.ok() && field.ok();
}

bool NextOffset(const ByteReader& data, const Directory& dir, UInt32& next) {
    ByteReader r = data.at(dir.End());
    // Assigned even when the read fails, so next counts only after true.
    next = r.u32();
    return r.ok();
}

bool Chain::Enter(UInt64 offset) {
    // A refusal records nothing, and a limit of 0 refuses every offset.
    if (visited_.size() >= limit_ || Entered(offset)) return false;
    visited_.push_back(offset);
    return true;
}

bool Chain::Entered(UInt64 offset) const {
    return std::find(visited_.begin(), visited_.end(), offset) != visited_.end();
}

}  // namespace pv::formats::ifd
