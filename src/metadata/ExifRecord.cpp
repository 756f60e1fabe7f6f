// The EXIF record: life cycle, lookups and the editing operations on its tag
// table. The table holds at most kExifMaxTags entries; every operation that
// adds an entry drops it (and the copy it would own) when the table is full.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "formats/core/IfdWalker.h"
#include "metadata/Exif.h"
#include "metadata/ExifInternal.h"

namespace pv::exif::detail {

// Takes over ownership of a malloc'ed copy that an entry is about to lose. Lookups such as
// ExifFindTag hand out the entry's own pointer, so parking the old copy in the orphan list keeps
// such a pointer readable after the entry changes.
void Orphan(ExifInfo* info, UInt8* data) {
    if (!info || !data) return;
    if (info->orphanCount == info->orphanCapacity) {
        // The list starts at 16 slots and doubles, so the 17th orphan grows it to 32.
        const SInt32 capacity = info->orphanCapacity ? info->orphanCapacity * 2 : 16;
        // A failed realloc leaves the old array alive, so info->orphans is replaced after the null
        // check; assigning the result directly would lose the pointers already parked.
        auto* grown = static_cast<UInt8**>(std::realloc(info->orphans, sizeof(UInt8*) * std::size_t(capacity)));
        if (!grown) {
            // Nowhere to keep it: nobody may use it after this point in
            // that case, so releasing it is the lesser evil than a leak.
            std::free(data);
            return;
        }
        info->orphans = grown;
        info->orphanCapacity = capacity;
    }
    info->orphans[info->orphanCount++] = data;
}

// Returns the first match in table order, so with duplicate tags in one IFD the earlier entry
// wins. The pointer refers to a slot, not to an entry: after InsertAt or RemoveAt the same address
// may hold a neighbour.
ExifTagEntry* Find(ExifInfo* info, UInt16 ifd, UInt16 tag) {
    if (!info) return nullptr;
    for (SInt32 i = 0; i < info->tagCount; ++i)
        if (info->tags[i].tag == tag && info->tags[i].ifd == ifd) return &info->tags[i];
    return nullptr;
}

ExifTagEntry* FindAnyIfd(ExifInfo* info, UInt16 tag) {
    if (!info) return nullptr;
    for (SInt32 i = 0; i < info->tagCount; ++i)
        if (info->tags[i].tag == tag) return &info->tags[i];
    return nullptr;
}

// Adds a blank slot at the end, regardless of sort order. The caller has to fill in tag and ifd.
ExifTagEntry* Append(ExifInfo* info) {
    if (!info || info->tagCount >= kExifMaxTags) return nullptr;
    ExifTagEntry* e = &info->tags[info->tagCount++];
    *e = ExifTagEntry{};
    return e;
}

ExifTagEntry* InsertAt(ExifInfo* info, SInt32 index) {
    // An index equal to tagCount is allowed and moves nothing, which makes it an append.
    if (!info || info->tagCount >= kExifMaxTags || index < 0 || index > info->tagCount) return nullptr;
    std::memmove(&info->tags[index + 1], &info->tags[index], sizeof(ExifTagEntry) * std::size_t(info->tagCount - index));
    ++info->tagCount;
    // After the shift this slot still holds a bitwise duplicate of the entry now at index + 1,
    // including its data pointer. Without the reset two entries would own one copy.
    info->tags[index] = ExifTagEntry{};
    return &info->tags[index];
}

// Gives the index of the first entry that does not sort before (ifd, tag), with IFD as the major
// key. With (0,271), (0,274), (1,259) in the table, (0,306) yields 2. The scan stops at the first
// such entry, so the result is a true sorted place just for a table already in order. info must
// not be null.
SInt32 SortedPosition(const ExifInfo* info, UInt16 ifd, UInt16 tag) {
    SInt32 i = 0;
    for (; i < info->tagCount; ++i) {
        const ExifTagEntry& e = info->tags[i];
        if (!(ifd > e.ifd || (ifd == e.ifd && tag > e.tag))) break;
    }
    return i;
}

// Does not check index; callers must pass 0 to tagCount - 1. Later entries move down by one, so
// loops that remove while scanning run from the end.
void RemoveAt(ExifInfo* info, SInt32 index) {
    // Must come before the memmove, which overwrites the entry and with it the pointer to its
    // copy.
    Orphan(info, info->tags[index].data);
    // With 5 entries and index 1, the 3 entries behind it move down.
    std::memmove(&info->tags[index], &info->tags[index + 1], sizeof(ExifTagEntry) * std::size_t(info->tagCount - index - 1));
    --info->tagCount;
    // The vacated last slot still duplicates its neighbour's data pointer. Clearing it also
    // matters to ExifGetTagAt, which accepts indices beyond tagCount.
    info->tags[info->tagCount] = ExifTagEntry{};
}

// Returns a malloc'ed block of length bytes followed by extra zeros, owned by the caller. At least
// one byte is requested, so a null result means failure and never just an empty input.
UInt8* CopyOf(const void* bytes, std::size_t length, std::size_t extra) {
    auto* copy = static_cast<UInt8*>(std::malloc(length + extra ? length + extra : 1));
    if (copy && length) std::memcpy(copy, bytes, length);
    if (copy && extra) std::memset(copy + length, 0, extra);
    return copy;
}

// Rational words in an entry's copy are stored high byte first whatever info->byteOrder says; the
// getters here read them back with GetBE32. 72 becomes 00 00 00 48.
void PutBE32(UInt8* p, UInt32 v) {
    p[0] = UInt8(v >> 24);
    p[1] = UInt8(v >> 16);
    p[2] = UInt8(v >> 8);
    p[3] = UInt8(v);
}

// The casts come before the shifts because a plain byte promotes to signed int, where shifting
// 0x80 or more by 24 would reach the sign bit.
UInt32 GetBE32(const UInt8* p) { return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3]; }

// Compares an entry's text with want, up to the first zero byte or the end of the stored bytes.
// Without a copy the text is taken from the value field in memory order: the bytes R98 plus a
// zero, with count 4, equal "R98".
bool EntryText(const ExifTagEntry* e, std::string_view want) {
    if (!e) return false;
    char inlineBytes[4];
    const char* text = nullptr;
    std::size_t n = 0;
    if (e->data) {
        text = reinterpret_cast<const char*>(e->data);
        n = e->dataLength;
    } else {
        std::memcpy(inlineBytes, &e->value, 4);
        text = inlineBytes;
        // count comes from the entry and may exceed the field, so it is capped at the four bytes
        // that exist.
        n = std::min<std::size_t>(4, e->count);
    }
    const void* zero = std::memchr(text, 0, n);
    if (zero) n = std::size_t(static_cast<const char*>(zero) - text);
    return std::string_view(text, n) == want;
}

}  // namespace pv::exif::detail

using namespace pv::exif::detail;

// Types above 12 yield 0 here and are not passed on to the table lookup.
SInt32 ExifTypeSize(UInt16 type) { return type <= 12 ? SInt32(pv::formats::ifd::TypeSize(type)) : 0; }

// ---------------------------------------------------------------------------
// Life cycle and counts

SInt32 ExifGetByteOrder(ExifInfo* info) { return info->byteOrder; }

SInt32 ExifCountTagsInIFD(UInt16 ifd, ExifInfo* info) {
    if (!info) return 0;
    SInt32 n = 0;
    for (SInt32 i = 0; i < info->tagCount; ++i) n += info->tags[i].ifd == ifd;
    return n;
}

SInt32 ExifHasIFD(ExifInfo* info, UInt16 ifd) { return ExifCountTagsInIFD(ifd, info) > 0 ? 1 : 0; }

SInt32 ExifHasTag(ExifInfo* info, UInt16 ifd, UInt16 tag) { return Find(info, ifd, tag) ? 1 : 0; }

// ---------------------------------------------------------------------------
// Lookups

SInt32 ExifFindTag(ExifInfo* info, UInt16 ifd, UInt16 tag, UInt32& length, UInt8*& data, UInt16& type) {
    length = 0;
    data = nullptr;
    const ExifTagEntry* e = Find(info, ifd, tag);
    if (!e) return 0;
    length = e->dataLength;
    data = e->data;
    type = e->type;
    return 1;
}

// Reads the value field alone. Setters that store a copy, such as SetRationals, do not update that
// field, so use this for inline values.
SInt32 ExifGetTagLong(ExifInfo* info, UInt16 ifd, UInt16 tag, UInt32& value) {
    const ExifTagEntry* e = Find(info, ifd, tag);
    if (!e) return 0;
    value = e->value;
    return 1;
}

void ExifGetTagAt(ExifInfo* info, SInt32 index, UInt32& length, UInt8*& data, UInt16& type) {
    length = 0;
    data = nullptr;
    // The bound is the table's capacity, not tagCount, so a slot past the last entry can be read.
    if (!info || index < 0 || index >= kExifMaxTags) return;
    const ExifTagEntry& e = info->tags[index];
    length = e.dataLength;
    data = e.data;
    type = e.type;
}

// n counts from zero among the entries of one IFD. The decrement runs just for entries whose IFD
// matches: with IFDs 0, 1, 0 and n = 1, IFD 0 gives index 2.
static ExifTagEntry* NthOfIfd(ExifInfo* info, UInt16 ifd, SInt32 n) {
    if (!info || n < 0) return nullptr;
    for (SInt32 i = 0; i < info->tagCount; ++i)
        if (info->tags[i].ifd == ifd && n-- == 0) return &info->tags[i];
    return nullptr;
}

void ExifGetNthTagOfIFD(UInt16 ifd, ExifInfo* info, SInt32 n, UInt32& length, UInt8*& data, UInt16& type) {
    length = 0;
    data = nullptr;
    if (const ExifTagEntry* e = NthOfIfd(info, ifd, n)) {
        length = e->dataLength;
        data = e->data;
        type = e->type;
    }
}

SInt32 ExifGetNthTagInfoOfIFD(UInt16 ifd, ExifInfo* info, SInt32 n, UInt16& tag, UInt16& type, UInt32& count,
                              UInt32& value) {
    const ExifTagEntry* e = NthOfIfd(info, ifd, n);
    if (!e) return 0;
    tag = e->tag;
    type = e->type;
    count = e->count;
    value = e->value;
    return 1;
}

// Searches from index inclusive, in any IFD. To go on after a hit the caller must add 1 to index,
// or the same entry is found again. When nothing is left, index becomes tagCount, so a repeated
// call fails at once, and ifd stays untouched.
bool ExifNextTagIndex(SInt32& index, UInt16 tag, SInt32& ifd, ExifInfo* info) {
    if (!info || index >= info->tagCount) return false;
    for (SInt32 i = index < 0 ? 0 : index; i < info->tagCount; ++i)
        if (info->tags[i].tag == tag) {
            index = i;
            ifd = info->tags[i].ifd;
            return true;
        }
    index = info->tagCount;
    return false;
}

SInt32 ExifGetRational(ExifInfo* info, UInt16 ifd, UInt16 tag, UInt32& numerator, UInt32& denominator) {
    numerator = denominator = 0;
    const ExifTagEntry* e = Find(info, ifd, tag);
    if (!e) return 0;
    // Fewer than 8 bytes cannot hold a fraction, so the inline value is returned over 1: a stored
    // 72 gives 72/1.
    if (e->dataLength < 8) {
        numerator = e->value;
        denominator = 1;
    } else if (e->data) {
        numerator = GetBE32(e->data);
        denominator = GetBE32(e->data + 4);
    }
    return 1;
}

SInt32 ExifGetRational3(ExifInfo* info, UInt16 ifd, UInt16 tag, UInt32& n1, UInt32& d1, UInt32& n2, UInt32& d2,
                        UInt32& n3, UInt32& d3) {
    // Words the copy lacks stay zero while the result is still 1: 16 bytes fill n1, d1, n2 and d2
    // and leave 0/0 for the third pair. Callers should check a denominator before dividing.
    n1 = d1 = n2 = d2 = n3 = d3 = 0;
    const ExifTagEntry* e = Find(info, ifd, tag);
    if (!e) return 0;
    UInt32* out[6] = {&n1, &d1, &n2, &d2, &n3, &d3};
    // Only the words the copy really holds are read.
    for (UInt32 k = 0; e->data && k < 6 && 4 * (k + 1) <= e->dataLength; ++k) *out[k] = GetBE32(e->data + 4 * k);
    return 1;
}

SInt32 ExifGetTagString(ExifInfo* info, UInt16 ifd, UInt16 tag, char* buffer, std::size_t bufferSize) {
    const ExifTagEntry* e = Find(info, ifd, tag);
    if (!e) return 0;
    // A missing buffer turns the call into a mere existence test. It also protects bufferSize - 1
    // below from wrapping around at zero.
    if (!buffer || bufferSize == 0) return 1;
    std::size_t n = e->dataLength;
    const void* from = e->data;
    if (!e->data) {
        // A text of up to four bytes stands in the value field itself, as the
        // block held it ("N", "E", "R98"). A count of 1 is a bare terminator,
        // or the count the parser leaves to a value lying outside the block,
        // whose field holds an offset: no text either way.
        const bool bytes = e->type == kExifTypeByte || e->type == kExifTypeAscii || e->type == kExifTypeSByte ||
                           e->type == kExifTypeUndefined;
        if (n == 0 && bytes && e->count >= 2) n = e->count;
        // The source is now the four-byte value field, so a larger count must not lead the memcpy
        // past it.
        if (n > 4) n = 4;
        from = &e->value;
    }
    // Leaves room for the terminator: a 6-byte text in a 4-byte buffer yields 3 characters and a
    // zero.
    if (n > bufferSize - 1) n = bufferSize - 1;
    if (n) std::memcpy(buffer, from, n);
    buffer[n] = 0;
    return 1;
}

// ---------------------------------------------------------------------------
// Changes

void ExifSetTagValue(ExifInfo* info, UInt16 ifd, UInt16 tag, UInt32 value) {
    if (ExifTagEntry* e = Find(info, ifd, tag)) e->value = value;
}

void ExifSetTagInline(ExifInfo* info, SInt32 ifd, UInt16 tag, SInt16 type, SInt32 value) {
    ExifTagEntry* e = Find(info, UInt16(ifd), tag);
    if (!e) return;
    // The old copy is parked before the pointer is cleared below, so the entry becomes purely
    // inline without losing the block.
    Orphan(info, e->data);
    e->type = UInt16(type);
    e->value = UInt32(value);
    e->count = 1;
    e->data = nullptr;
    e->dataLength = 0;
}

void ExifInsertTagSorted(ExifInfo* info, UInt16 ifd, UInt16 tag, UInt16 type, UInt32 value, UInt32 count) {
    if (!info) return;
    ExifTagEntry* e = Find(info, ifd, tag);
    if (!e) {
        // The position is computed just for a missing tag; an existing entry is updated where it
        // stands, so its order does not change.
        e = InsertAt(info, SortedPosition(info, ifd, tag));
        if (!e) return;
        e->tag = tag;
        e->ifd = ifd;
    }
    e->type = type;
    e->value = value;
    e->count = count;
}

// Does no lookup, so calling it for a tag already present makes a duplicate that Find will not
// reach. It also ignores the order SortedPosition relies on.
void ExifAppendTag(ExifInfo* info, UInt16 ifd, UInt16 tag, UInt16 type, UInt32 value, UInt32 count) {
    ExifTagEntry* e = Append(info);
    if (!e) return;
    e->tag = tag;
    e->ifd = ifd;
    e->type = type;
    e->value = value;
    e->count = count;
}

void ExifAppendShortTag(ExifInfo* info, UInt16 ifd, UInt16 tag, SInt16 value) {
    // The value is sign-extended to 32 bits: -1 is stored as 0xFFFFFFFF.
    ExifAppendTag(info, ifd, tag, kExifTypeShort, UInt32(SInt32(value)), 1);
}

void ExifAppendStringTag(ExifInfo* info, UInt16 ifd, UInt16 tag, const char* text) {
    // text is checked before Append, so a null text leaves no blank entry behind.
    if (!info || !text) return;
    ExifTagEntry* e = Append(info);
    if (!e) return;
    // The terminator counts as part of the text: "abc" gives count and dataLength 4. Even such a
    // short text gets its own copy here.
    const std::size_t n = std::strlen(text) + 1;
    e->tag = tag;
    e->ifd = ifd;
    e->type = kExifTypeAscii;
    e->count = UInt32(n);
    e->data = CopyOf(text, n, 0);
    e->dataLength = e->data ? UInt32(n) : 0;
}

void ExifAppendSRationalTag(ExifInfo* info, UInt16 ifd, UInt16 tag, SInt32 numerator, SInt32 denominator) {
    ExifTagEntry* e = Append(info);
    if (!e) return;
    e->tag = tag;
    e->ifd = ifd;
    e->type = kExifTypeSRational;
    e->count = 1;
    if ((e->data = static_cast<UInt8*>(std::malloc(8)))) {
        // Negative numbers keep their two's complement bits: -1/3 is stored as FF FF FF FF 00 00
        // 00 03.
        PutBE32(e->data, UInt32(numerator));
        PutBE32(e->data + 4, UInt32(denominator));
        e->dataLength = 8;
    }
}

// Makes the entry (found, or appended) a RATIONAL of `words` / 2 values.
static void SetRationals(ExifInfo* info, UInt16 ifd, UInt16 tag, const UInt32* words, UInt32 wordCount) {
    if (!info) return;
    ExifTagEntry* e = Find(info, ifd, tag);
    if (!e) {
        if (!(e = Append(info))) return;
        e->tag = tag;
        e->ifd = ifd;
    }
    // For a newly appended entry data is null and Orphan does nothing.
    Orphan(info, e->data);
    e->type = kExifTypeRational;
    // Two words make one rational: six words give count 3 and a copy of 24 bytes.
    e->count = wordCount / 2;
    // Cleared first so that a failed malloc leaves a null pointer with length 0, not the old
    // length.
    e->dataLength = 0;
    if ((e->data = static_cast<UInt8*>(std::malloc(4 * wordCount)))) {
        for (UInt32 k = 0; k < wordCount; ++k) PutBE32(e->data + 4 * k, words[k]);
        e->dataLength = 4 * wordCount;
    }
}

void ExifSetRational(ExifInfo* info, UInt16 ifd, UInt16 tag, UInt32 numerator, UInt32 denominator) {
    const UInt32 words[2] = {numerator, denominator};
    SetRationals(info, ifd, tag, words, 2);
}

void ExifSetRational3(ExifInfo* info, UInt16 ifd, UInt16 tag, UInt32 n1, UInt32 d1, UInt32 n2, UInt32 d2, UInt32 n3,
                      UInt32 d3) {
    const UInt32 words[6] = {n1, d1, n2, d2, n3, d3};
    SetRationals(info, ifd, tag, words, 6);
}

// Overwrites the first fraction inside the existing copy, so pointers fetched earlier stay valid
// and see the new numbers. Just the first entry matching tag, IFD and type is considered; if its
// copy is absent or shorter than 8 bytes, nothing changes.
void ExifUpdateRational(ExifInfo* info, SInt32 ifd, UInt16 tag, SInt16 type, UInt32 numerator, UInt32 denominator) {
    if (!info) return;
    for (SInt32 i = 0; i < info->tagCount; ++i) {
        ExifTagEntry& e = info->tags[i];
        if (e.tag != tag || e.ifd != UInt16(ifd) || e.type != UInt16(type)) continue;
        if (e.dataLength >= 8 && e.data) {
            PutBE32(e.data, numerator);
            PutBE32(e.data + 4, denominator);
        }
        return;
    }
}

// Stores bytes in an entry: inline up to 4 bytes, else a copy that ends in a
// zero.
static void StoreBytes(ExifInfo* info, ExifTagEntry* e, UInt16 type, const void* bytes, SInt32 length) {
    if (length < 0) length = 0;
    if (length <= 4) {
        // Cleared first so that bytes beyond length read as zero.
        e->value = 0;
        if (length) std::memcpy(&e->value, bytes, std::size_t(length));
        e->type = type;
        e->count = UInt32(length);
        return;
    }
    // The old copy is released before the new one is made, so bytes must not point into it. Unlike
    // Orphan, this ends the life of pointers fetched earlier.
    std::free(e->data);
    e->data = nullptr;
    e->dataLength = 0;
    UInt8* copy = CopyOf(bytes, std::size_t(length), 1);
    if (!copy) return;
    UInt32 n = UInt32(length);
    // Counts the added zero just when the input did not end in one: "abcde" with length 5 is
    // stored as 6 bytes, while "abcd" plus its zero stays at 5.
    if (copy[n - 1] != 0) ++n;  // the zero CopyOf put after the bytes
    e->data = copy;
    e->dataLength = n;
    e->count = n;
    e->type = type;
    (void)info;
}

void ExifSetTagBytes(ExifInfo* info, UInt16 ifd, UInt16 tag, UInt16 type, const void* bytes, SInt32 length) {
    if (!info || (!bytes && length > 0)) return;
    ExifTagEntry* e = Find(info, ifd, tag);
    if (!e) {
        if (!(e = InsertAt(info, SortedPosition(info, ifd, tag)))) return;
        e->tag = tag;
        e->ifd = ifd;
        // Type and count are set beforehand because StoreBytes returns without writing them when
        // its copy fails.
        e->type = type;
        e->count = UInt32(length < 0 ? 0 : length);
    }
    StoreBytes(info, e, type, bytes, length);
}

void ExifSetIFD0String(ExifInfo* info, UInt16 tag, const void* text, SInt32 length, SInt32 create) {
    if (!info) return;
    // The tag is sought in every IFD, so an entry in another IFD prevents creation and is the one
    // edited below.
    if (create && !FindAnyIfd(info, tag)) {
        SInt32 i = 0;
        while (i < info->tagCount && info->tags[i].ifd == kExifIfd0 && info->tags[i].tag < tag) ++i;
        if (ExifTagEntry* e = InsertAt(info, i)) {
            e->tag = tag;
            e->ifd = kExifIfd0;
            e->type = kExifTypeAscii;
        }
    }
    // Looked up again so that an existing and a newly created entry take the same path; null means
    // neither exists. With an empty text a created entry stays in the table without content.
    ExifTagEntry* e = FindAnyIfd(info, tag);
    if (!e || length <= 0 || !text) return;
    if (length <= 4) {
        // A short text (with its zero) lives in the value field; one of four
        // characters without a zero takes a copy of five bytes.
        const auto* bytes = static_cast<const UInt8*>(text);
        // n is the size including a terminator: "abc" with length 3 gives 4 and fits inline,
        // "abcd" with length 4 gives 5 and needs a copy.
        const SInt32 n = bytes[length - 1] == 0 ? length : length + 1;
        if (n <= 4) {
            Orphan(info, e->data);
            e->data = nullptr;
            e->dataLength = 0;
            // Supplies the terminator for a text passed without one, since the memcpy writes just
            // length bytes.
            e->value = 0;
            std::memcpy(&e->value, bytes, std::size_t(length));
            e->count = UInt32(n);
            return;
        }
        UInt8* copy = CopyOf(bytes, std::size_t(length), 1);
        if (!copy) return;
        std::free(e->data);
        e->data = copy;
        e->dataLength = e->count = UInt32(n);
        return;
    }
    // Longer texts are stored exactly as passed, with no zero added, so length must include the
    // terminator if one is wanted. Copying before the free keeps the old content when memory runs
    // out and lets text point into it.
    UInt8* copy = CopyOf(text, std::size_t(length), 0);
    if (!copy) return;
    std::free(e->data);
    e->data = copy;
    e->dataLength = UInt32(length);
    e->count = UInt32(length);
}

void ExifSetTagDataAt(SInt32 index, const void* bytes, SInt32 length, SInt32 addZero, ExifInfo* info) {
    // Four bytes or fewer are ignored; this call handles content that needs a copy and leaves the
    // entry's type alone.
    if (!info || index < 0 || index >= info->tagCount || length <= 4 || !bytes) return;
    ExifTagEntry& e = info->tags[index];
    UInt8* copy = CopyOf(bytes, std::size_t(length), addZero ? 1 : 0);
    std::free(e.data);
    e.data = copy;
    // An added zero is counted, so 10 bytes become 11. If the copy failed, the entry ends up with
    // no data and count 0.
    const UInt32 n = copy ? UInt32(length) + (addZero ? 1 : 0) : 0;
    e.dataLength = n;
    e.count = n;
}

// Returns the new tagCount after a removal, but hands index back unchanged when it is out of
// range.
SInt32 ExifDeleteTagAt(SInt32 index, ExifInfo* info) {
    if (!info || index < 0 || index >= info->tagCount) return index;
    RemoveAt(info, index);
    return info->tagCount;
}

void ExifRemoveIFD(UInt16 ifd, ExifInfo* info) {
    if (!info) return;
    // Runs backwards because RemoveAt shifts later entries down; going forwards would skip the one
    // that slides into the freed slot.
    for (SInt32 i = info->tagCount - 1; i >= 0; --i)
        if (info->tags[i].ifd == ifd) RemoveAt(info, i);
}

// Matches by tag number in any IFD. A null or empty list keeps nothing and empties the table.
void ExifKeepOnlyTags(ExifInfo* info, const SInt32* tags, SInt32 count) {
    if (!info) return;
    for (SInt32 i = info->tagCount - 1; i >= 0; --i) {
        bool keep = false;
        for (SInt32 k = 0; tags && k < count && !keep; ++k) keep = UInt16(tags[k]) == info->tags[i].tag;
        if (!keep) RemoveAt(info, i);
    }
}

// Counts the entries with tag 274, Orientation, in one IFD and reports the index of the second. If
// there are fewer than two, second is left as it was.
static SInt32 OrientationEntries(ExifInfo* info, UInt16 ifd, SInt32* second) {
    SInt32 n = 0;
    for (SInt32 i = 0; i < info->tagCount; ++i)
        if (info->tags[i].tag == 274 && info->tags[i].ifd == ifd && ++n == 2 && second) *second = i;
    return n;
}

// Each IFD is judged by itself: one entry in IFD0 and one in IFD1 are not a double.
bool ExifHasDoubleOrientation(ExifInfo* info) {
    return info && (OrientationEntries(info, kExifIfd0, nullptr) > 1 || OrientationEntries(info, kExifIfd1, nullptr) > 1);
}

void ExifRemoveDoubleOrientation(ExifInfo* info) {
    if (!info) return;
    for (UInt16 ifd : {kExifIfd0, kExifIfd1}) {
        SInt32 second = -1;
        // The first entry is kept, the same one Find returns. A call removes at most one entry per
        // IFD.
        if (OrientationEntries(info, ifd, &second) > 1 && second >= 0) RemoveAt(info, second);
    }
}

// Rewrites a date as "YYYY:MM:DD HH:MM:SS", 19 characters and a zero. data must come from malloc,
// since it is freed and replaced; other pointers to it become invalid. A length of 20 is taken as
// already normal, and under 5 as too short.
void ExifNormalizeDate(UInt8*& data, UInt32& length) {
    if (!data || length < 5 || length == 20) return;
    // Defaults for year, month, day, hour, minute and second. If 2004 is the sole number found,
    // the result is 2004:01:01 00:00:00.
    UInt32 numbers[6] = {0, 1, 1, 0, 0, 0};
    SInt32 position = 0;
    const SInt32 end = length > 0x7fffffff ? 0x7fffffff : SInt32(length);
    for (UInt32& number : numbers) {
        // Only numbers the text really holds replace the defaults.
        SInt32 probe = position;
        while (probe < end && !(data[probe] >= '0' && data[probe] <= '9')) ++probe;
        if (probe >= end) break;
        BufParseDecimal(data, end, position, number);
    }
    auto* date = static_cast<UInt8*>(std::malloc(20));
    if (!date) return;
    // Keeps the last two digits, so an oversized number such as 123 becomes "23" and cannot break
    // the fixed layout.
    auto two = [](UInt8* p, UInt32 v) {
        p[0] = UInt8('0' + (v / 10) % 10);
        p[1] = UInt8('0' + v % 10);
    };
    const UInt32 y = numbers[0];
    date[0] = UInt8('0' + (y / 1000) % 10);
    date[1] = UInt8('0' + (y / 100) % 10);
    two(date + 2, y % 100);
    date[4] = ':';
    two(date + 5, numbers[1]);
    date[7] = ':';
    two(date + 8, numbers[2]);
    date[10] = ' ';
    two(date + 11, numbers[3]);
    date[13] = ':';
    two(date + 14, numbers[4]);
    date[16] = ':';
    two(date + 17, numbers[5]);
    date[19] = 0;
    // The old text is released once the new one is complete; a failed malloc above leaves data and
    // length as they were.
    std::free(data);
    data = date;
    length = 20;
}

// ---------------------------------------------------------------------------
// Display lines

SInt32 ExifTextLineCount(ExifInfo* info) { return info ? info->textLineCount : 0; }

// The search is bounded by the field size, so a line that fills its field without a terminator is
// still read correctly. The view points into the record and must not outlive it.
static std::string_view LineText(const char* field, std::size_t size) {
    const void* zero = std::memchr(field, 0, size);
    return {field, zero ? std::size_t(static_cast<const char*>(zero) - field) : size};
}

void ExifGetTextLine(ExifInfo* info, SInt32 n, Str255& name, Str255& value) {
    name.clear();
    value.clear();
    if (!info || n < 0 || n >= kExifMaxTextLines) return;
    const ExifTextLine& line = info->textLines[n];
    name.assign(LineText(line.name, sizeof line.name));
    value.assign(LineText(line.value, sizeof line.value));
}

static const ExifTextLine* LineOfTag(ExifInfo* info, SInt32 tag) {
    // Tag 0 never matches, so lines carrying it cannot be looked up by tag.
    if (!info || tag == 0) return nullptr;
    const SInt32 n = info->textLineCount < kExifMaxTextLines ? info->textLineCount : kExifMaxTextLines;
    for (SInt32 i = 0; i < n; ++i)
        if (info->textLines[i].tag == tag) return &info->textLines[i];
    return nullptr;
}

void ExifGetTextForTag(ExifInfo* info, SInt32 tag, Str255& text) {
    text.clear();
    if (const ExifTextLine* line = LineOfTag(info, tag)) {
        text.assign(LineText(line->name, sizeof line->name));
        text.append(": ");
        text.append(LineText(line->value, sizeof line->value));
    }
}

void ExifGetTextValueForTag(ExifInfo* info, SInt32 tag, Str255& text) {
    text.clear();
    if (const ExifTextLine* line = LineOfTag(info, tag)) text.assign(LineText(line->value, sizeof line->value));
}

// Makes a deep copy: each data block is duplicated, so both records can be edited and disposed
// independently. Parked orphans are not carried over. Returns null if any allocation fails.
ExifInfo* ExifCopyInfo(const ExifInfo* info) {
    if (!info) return nullptr;
    ExifInfo* copy = nullptr;
    ExifAllocInfo(copy);
    if (!copy) return nullptr;
    copy->byteOrder = info->byteOrder;
    copy->makerNoteOffset = info->makerNoteOffset;
    copy->textLineCount = std::min(info->textLineCount, kExifMaxTextLines);
    std::memcpy(copy->textLines, info->textLines, sizeof info->textLines);
    const SInt32 n = std::min(info->tagCount, kExifMaxTags);
    for (SInt32 i = 0; i < n; ++i) {
        // Works on a local entry, since its data still points at the source's block until
        // replaced. Storing it in the copy earlier would let two records own the same block.
        ExifTagEntry e = info->tags[i];
        if (e.data) {
            e.data = static_cast<UInt8*>(std::malloc(e.dataLength > 0 ? e.dataLength : 1));
            if (!e.data) {
                ExifDisposeInfo(copy);
                return nullptr;
            }
            if (e.dataLength > 0) std::memcpy(e.data, info->tags[i].data, e.dataLength);
        }
        copy->tags[i] = e;
        // Raised entry by entry so that a failure hands ExifDisposeInfo a record whose count
        // covers just the finished entries.
        copy->tagCount = i + 1;
    }
    return copy;
}
