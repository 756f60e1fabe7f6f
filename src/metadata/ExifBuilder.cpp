// The EXIF block builder: serialises an ExifInfo into the payload of a JPEG
// APP1 segment ("Exif", 0, 0, then the TIFF structure) in the record's byte
// order, optionally with a new JPEG thumbnail and the IFD1 describing it.
//
// The directories follow one another in the order IFD0, Exif,
// Interoperability, GPS, maker note, IFD1. With ifdsFirst they come first and
// the values (and the thumbnail) follow; otherwise the values come first, then
// the thumbnail, then the directories. Everything is laid out before a byte is
// written, so the result always fits the fixed block.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "metadata/Exif.h"
#include "metadata/ExifInternal.h"

using namespace pv::exif::detail;

namespace {

constexpr SInt64 kBlockSize = 64000;
constexpr SInt64 kTiffStart = 6;      // the TIFF header follows "Exif", 0, 0
constexpr UInt32 kMaxValueBytes = 8192;
constexpr SInt32 kThumbnailIfdEntries = 6;

enum IfdSlot { kSlot0, kSlotExif, kSlotInterop, kSlotGps, kSlotMaker, kSlot1, kSlotCount };
constexpr UInt16 kSlotIds[kSlot1] = {kExifIfd0, kExifIfdExif, kExifIfdInterop, kExifIfdGps, kExifIfdMakerNote};

int SlotOf(UInt16 ifd) {
    for (int s = 0; s < kSlot1; ++s)
        if (kSlotIds[s] == ifd) return s;
    return -1;
}

bool SwapsLongs(UInt16 type) {
    return type == kExifTypeLong || type == kExifTypeSLong || type == kExifTypeRational || type == kExifTypeSRational;
}

// Copies a stored value into the block in the block's order (copies keep
// SHORT and the long types big-endian).
void PutValueBytes(UInt8* out, const UInt8* data, UInt32 n, UInt16 type, SInt32 intel) {
    std::memcpy(out, data, n);
    if (!intel) return;
    if (SwapsLongs(type))
        SwapLongsInPlace(out, SInt32(n));
    else if (type == kExifTypeShort)
        SwapWordsInPlace(out, SInt32(n));
}

struct Plan {
    ExifInfo* info;
    bool keepMaker;
    // Per entry: written at all, and written into the value area.
    std::vector<bool> written, inValueArea;
    SInt32 count[kSlotCount] = {};
    bool thumbnail = false;
    const ExifTagEntry* makerPointer = nullptr;  // the MakerNote written as the maker-note directory's pointer

    // Whether the entry is a pointer to one of the sub-directories.
    int PointerSlot(const ExifTagEntry& e) const {
        if (e.ifd == kExifIfd0 && e.tag == kExifIfdExif) return kSlotExif;
        if (e.ifd == kExifIfd0 && e.tag == kExifIfdGps) return kSlotGps;
        if (e.ifd == kExifIfdExif && e.tag == kExifIfdInterop) return kSlotInterop;
        if (&e == makerPointer) return kSlotMaker;
        return -1;
    }

    // Counts the entries of each directory; a pointer to a directory that
    // has no entries is left out (it would point at whatever follows).
    void Count() {
        for (SInt32& c : count) c = 0;
        // Leaf directories first, then the Exif directory (which holds the
        // Interoperability and maker-note pointers), then IFD0.
        for (int pass = 0; pass < 3; ++pass) {
            for (SInt32 i = 0; i < info->tagCount; ++i) {
                if (!written[std::size_t(i)]) continue;
                const ExifTagEntry& e = info->tags[i];
                const int slot = SlotOf(e.ifd);
                const int wantPass = slot == kSlot0 ? 2 : slot == kSlotExif ? 1 : 0;
                if (slot < 0 || wantPass != pass) continue;
                if (slot == kSlotMaker && !keepMaker) continue;
                const int target = PointerSlot(e);
                if (target >= 0 && count[target] == 0) continue;
                ++count[slot];
            }
        }
    }

    bool Writes(SInt32 i) const {
        if (!written[std::size_t(i)]) return false;
        const ExifTagEntry& e = info->tags[i];
        const int slot = SlotOf(e.ifd);
        if (slot < 0 || (slot == kSlotMaker && !keepMaker)) return false;
        const int target = PointerSlot(e);
        return target < 0 || count[target] > 0;
    }

    SInt64 IfdBytes(int slot) const {
        if (slot == kSlot1) return thumbnail ? ExifIFDSize(kThumbnailIfdEntries) : 0;
        return ExifIFDSize(count[slot]);
    }
};

SInt64 Even(SInt64 n) { return n + (n & 1); }

// The count written for an entry: a value written into the value area
// claims no more values than the bytes written there hold (a copy cut at
// the 8192-byte limit, or shorter than its count says), so that no reader
// takes the bytes after it for part of it.
UInt32 WrittenCount(const ExifTagEntry& e, bool inValueArea) {
    const UInt32 size = UInt32(ExifTypeSize(e.type));
    if (!inValueArea || size == 0) return e.count;
    const UInt32 held = std::min<UInt32>(e.dataLength, kMaxValueBytes) / size;
    return std::min(e.count, held);
}

}  // namespace

UInt8* ExifBuildBlock(ExifInfo* info, SInt32& length, const UInt8* thumbnail, SInt32 thumbnailLength,
                      SInt32 thumbnailWidth, SInt32 thumbnailHeight, SInt32 keepMakerNote, SInt32 keepUserComment,
                      SInt32 ifdsFirst) {
    length = 0;
    if (!info) return nullptr;

    // 1. The old thumbnail tags go (their copies stay alive: the thumbnail
    // passed in may be one of them).
    for (UInt16 tag : {UInt16(512), UInt16(513), UInt16(514)})
        for (SInt32 i = 0; i < info->tagCount; ++i)
            if (info->tags[i].tag == tag) {
                RemoveAt(info, i);
                break;
            }

    // 2. IFD0 always carries the Exif pointer, as a LONG.
    if (ExifTagEntry* p = Find(info, kExifIfd0, kExifIfdExif)) {
        Orphan(info, p->data);
        p->data = nullptr;
        p->dataLength = 0;
        p->type = kExifTypeLong;
        p->count = 1;
        p->value = 0;
    } else {
        SInt32 at = 0;
        while (at < info->tagCount && info->tags[at].tag <= 34664 && info->tags[at].ifd == kExifIfd0) ++at;
        // A full table gives up its last entry for the pointer.
        if (info->tagCount >= kExifMaxTags) RemoveAt(info, info->tagCount - 1);
        if (at > info->tagCount) at = info->tagCount;
        if (ExifTagEntry* e = InsertAt(info, at)) {
            e->tag = kExifIfdExif;
            e->ifd = kExifIfd0;
            e->type = kExifTypeLong;
            e->count = 1;
        }
    }

    // 3. No GPS entries: the GPS pointer goes.
    if (ExifCountTagsInIFD(kExifIfdGps, info) == 0)
        for (SInt32 i = 0; i < info->tagCount; ++i)
            if (info->tags[i].tag == kExifIfdGps) {
                RemoveAt(info, i);
                break;
            }

    Plan plan;
    plan.info = info;
    plan.keepMaker = keepMakerNote != 0 && ExifCountTagsInIFD(kExifIfdMakerNote, info) > 0;
    plan.written.assign(std::size_t(info->tagCount), true);
    plan.inValueArea.assign(std::size_t(info->tagCount), false);

    // 4. Maker note and user comment left out unless kept.
    for (UInt16 tag : {UInt16(37500), UInt16(37510)}) {
        const bool keep = tag == 37500 ? keepMakerNote != 0 : keepUserComment != 0;
        for (SInt32 i = 0; i < info->tagCount; ++i) {
            const ExifTagEntry& e = info->tags[i];
            if (e.tag != tag) continue;
            if (e.ifd == kExifIfd0 || e.ifd == kExifIfdExif) {
                if (!keep) plan.written[std::size_t(i)] = false;
                else if (tag == 37500 && plan.keepMaker) plan.makerPointer = &e;
            }
            break;
        }
    }
    // A value longer than 4 bytes without its copy cannot be written: its
    // value field would point into the block it came from.
    for (SInt32 i = 0; i < info->tagCount; ++i) {
        const ExifTagEntry& e = info->tags[i];
        const UInt64 size = UInt64(e.count) * UInt64(ExifTypeSize(e.type));
        if (size > 4 && !e.data && &e != plan.makerPointer && plan.PointerSlot(e) < 0) plan.written[std::size_t(i)] = false;
    }

    // Lay out; what does not fit the block is left out: first the
    // thumbnail, then values from the end of the table.
    bool allowThumbnail = thumbnail && thumbnailLength > 0;
    SInt64 valueBytes = 0, ifdBytes = 0;
    for (;;) {
        plan.Count();
        plan.thumbnail = allowThumbnail && plan.count[kSlot0] > 0;
        valueBytes = 0;
        SInt32 lastValue = -1;
        for (SInt32 i = 0; i < info->tagCount; ++i) {
            const ExifTagEntry& e = info->tags[i];
            const bool value = plan.Writes(i) && e.dataLength > 4 && e.data && &e != plan.makerPointer &&
                               plan.PointerSlot(e) < 0;
            plan.inValueArea[std::size_t(i)] = value;
            if (!value) continue;
            valueBytes += Even(std::min<UInt32>(e.dataLength, kMaxValueBytes));
            lastValue = i;
        }
        ifdBytes = 0;
        for (int s = 0; s < kSlotCount; ++s) ifdBytes += plan.IfdBytes(s);
        const SInt64 thumbBytes = plan.thumbnail ? Even(thumbnailLength) : 0;
        if (kTiffStart + 8 + valueBytes + thumbBytes + ifdBytes <= kBlockSize) break;
        if (plan.thumbnail) {
            allowThumbnail = false;
        } else {
            if (lastValue < 0) break;  // the directories alone always fit (512 entries)
            plan.written[std::size_t(lastValue)] = false;
        }
    }

    // 5. Nothing to write.
    if (plan.count[kSlot0] == 0 && plan.count[kSlotExif] == 0) return nullptr;

    auto* block = static_cast<UInt8*>(std::calloc(1, std::size_t(kBlockSize)));
    if (!block) return nullptr;
    const SInt32 intel = info->byteOrder ? 1 : 0;
    std::memcpy(block, "Exif\0\0", 6);
    block[6] = block[7] = intel ? 'I' : 'M';
    SInt32 pos = 8;
    BufPutWord(intel, block, pos, 42);

    // Offsets (from the TIFF header) of the areas.
    const SInt64 thumbBytes = plan.thumbnail ? Even(thumbnailLength) : 0;
    SInt64 ifdStart, valueStart;
    if (ifdsFirst) {
        ifdStart = 8;
        valueStart = 8 + ifdBytes;
    } else {
        valueStart = 8;
        ifdStart = 8 + valueBytes + thumbBytes;
    }
    SInt64 ifdOffset[kSlotCount];
    SInt64 at = ifdStart;
    for (int s = 0; s < kSlotCount; ++s) {
        ifdOffset[s] = at;
        at += plan.IfdBytes(s);
    }
    const SInt64 end = ifdsFirst ? valueStart + valueBytes + thumbBytes : at;

    // 6. Values.
    SInt64 v = valueStart;
    for (SInt32 i = 0; i < info->tagCount; ++i) {
        if (!plan.inValueArea[std::size_t(i)]) continue;
        ExifTagEntry& e = info->tags[i];
        const UInt32 n = std::min<UInt32>(e.dataLength, kMaxValueBytes);
        e.outOffset = SInt32(v);
        PutValueBytes(block + kTiffStart + v, e.data, n, e.type, intel);
        v = Even(v + n);
    }
    // 7. Thumbnail.
    const SInt64 thumbOffset = v;
    if (plan.thumbnail) std::memcpy(block + kTiffStart + v, thumbnail, std::size_t(thumbnailLength));

    // 8. Directories.
    auto pointerValue = [&](int target) { return UInt32(ifdOffset[target]); };
    for (int s = 0; s < kSlot1; ++s) {
        if (plan.count[s] == 0) continue;
        SInt32 p = SInt32(kTiffStart + ifdOffset[s]);
        BufPutWord(intel, block, p, UInt16(plan.count[s]));
        for (SInt32 i = 0; i < info->tagCount; ++i) {
            const ExifTagEntry& e = info->tags[i];
            if (e.ifd != kSlotIds[s] || !plan.Writes(i)) continue;
            BufPutWord(intel, block, p, e.tag);
            BufPutWord(intel, block, p, e.type);
            BufPutLong(intel, block, p, WrittenCount(e, plan.inValueArea[std::size_t(i)]));
            const int target = plan.PointerSlot(e);
            if (target >= 0) {
                BufPutLong(intel, block, p, pointerValue(target));
            } else if (plan.inValueArea[std::size_t(i)]) {
                BufPutLong(intel, block, p, UInt32(e.outOffset));
            } else if (e.data && e.dataLength > 0) {
                // A short value kept as a copy (a text of up to 4 bytes).
                std::memset(block + p, 0, 4);
                PutValueBytes(block + p, e.data, std::min<UInt32>(e.dataLength, 4), e.type, intel);
                p += 4;
            } else if (e.type == kExifTypeByte || e.type == kExifTypeAscii || e.type == kExifTypeSByte ||
                       e.type == kExifTypeUndefined) {
                std::memcpy(block + p, &e.value, 4);
                p += 4;
            } else if (e.type == kExifTypeShort && e.count == 1) {
                BufPutWord(intel, block, p, UInt16(e.value));
                BufPutWord(intel, block, p, 0);
            } else {
                BufPutLong(intel, block, p, e.value);
            }
        }
        // 9. Only IFD0 links on, to IFD1.
        BufPutLong(intel, block, p, s == kSlot0 && plan.thumbnail ? UInt32(ifdOffset[kSlot1]) : 0);
    }
    if (plan.thumbnail) {
        SInt32 p = SInt32(kTiffStart + ifdOffset[kSlot1]);
        BufPutWord(intel, block, p, kThumbnailIfdEntries);
        // The thumbnail is made from the pixels as they are written, so it
        // stands as they do: its orientation is the image's (1 without one).
        UInt32 orientierung = 1;
        if (!ExifGetTagLong(info, kExifIfd0, 274, orientierung) || orientierung < 1 || orientierung > 8)
            orientierung = 1;
        const struct {
            UInt16 tag, type;
            UInt32 value;
        } entries[kThumbnailIfdEntries] = {{256, kExifTypeLong, UInt32(thumbnailWidth)},
                                           {257, kExifTypeLong, UInt32(thumbnailHeight)},
                                           {259, kExifTypeShort, 6},
                                           {274, kExifTypeShort, orientierung},
                                           {513, kExifTypeLong, UInt32(thumbOffset)},
                                           {514, kExifTypeLong, UInt32(thumbnailLength)}};
        for (const auto& t : entries) {
            BufPutWord(intel, block, p, t.tag);
            BufPutWord(intel, block, p, t.type);
            BufPutLong(intel, block, p, 1);
            if (t.type == kExifTypeShort) {
                BufPutWord(intel, block, p, UInt16(t.value));
                BufPutWord(intel, block, p, 0);
            } else {
                BufPutLong(intel, block, p, t.value);
            }
        }
        BufPutLong(intel, block, p, 0);
    }

    pos = 10;
    BufPutLong(intel, block, pos, UInt32(plan.count[kSlot0] > 0 ? ifdOffset[kSlot0] : ifdOffset[kSlotExif]));
    length = SInt32(kTiffStart + end);
    return block;
}
