#include "platform/resources/detail/ForkFormat.h"

#include <algorithm>
#include <utility>

#include "platform/bytes/ByteReader.h"
#include "platform/bytes/ByteWriter.h"

namespace pv::res::detail {

namespace {

using pv::bytes::ByteReader;
using pv::bytes::ByteWriter;

struct Interval {
    std::size_t begin;
    std::size_t end;
};

bool Overlap(const Interval& a, const Interval& b) {
    return a.begin < a.end && b.begin < b.end && a.begin < b.end && b.begin < a.end;
}

UInt32 Big(const UInt8* p, int n) {
    UInt32 v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | p[i];
    return v;
}

// Where the areas of a fork are (offsets in the fork; the name list's from
// the map's start).
struct Areas {
    const UInt8* fork;
    std::size_t mapOff, mapLen, dataOff, dataLen, nameListOff;
};

// Reads (or, with `out` nil, checks) the `count` references at `listOff` of
// the map, which the caller has found within it: every name within the name
// list, every resource's length and data within the data area.
OSErr ReadReferences(const Areas& a, std::size_t listOff, std::size_t count, std::vector<ParsedResource>* out) {
    const UInt8* const refs = a.fork + a.mapOff + listOff;
    const UInt8* const names = a.fork + a.mapOff + a.nameListOff;
    const std::size_t namesSize = a.mapLen - a.nameListOff;
    const UInt8* const data = a.fork + a.dataOff;
    for (std::size_t j = 0; j < count; ++j) {
        const UInt8* r = refs + j * kRefEntrySize;
        const std::size_t nameOff = Big(r + 2, 2);
        const std::size_t p = Big(r + 5, 3);
        if (nameOff != kNoName && (nameOff >= namesSize || names[nameOff] > namesSize - nameOff - 1))
            return mapReadErr;
        if (p > a.dataLen || a.dataLen - p < 4) return mapReadErr;
        const UInt32 length = Big(data + p, 4);
        if (length > a.dataLen - p - 4) return mapReadErr;
        if (!out) continue;
        ParsedResource& res = out->emplace_back();
        res.id = SInt16(UInt16(Big(r, 2)));
        res.attrs = r[4];
        if (nameOff != kNoName) {
            res.hasName = true;
            res.name.assign(reinterpret_cast<const char*>(names) + nameOff + 1, names[nameOff]);
        }
        res.dataOffset = a.dataOff + p + 4;
        res.dataLength = length;
    }
    return noErr;
}

}  // namespace

OSErr ReadTypeResources(std::span<const UInt8> fork, const ParsedType& type, std::vector<ParsedResource>& out) {
    out.clear();
    if (fork.size() < kForkHeaderSize) return mapReadErr;
    const UInt8* f = fork.data();
    const std::size_t dataOff = Big(f, 4), mapOff = Big(f + 4, 4), dataLen = Big(f + 8, 4), mapLen = Big(f + 12, 4);
    if (mapLen < kMapHeaderSize + 2 || mapOff > fork.size() || mapLen > fork.size() - mapOff ||
        dataOff > fork.size() || dataLen > fork.size() - dataOff)
        return mapReadErr;
    const std::size_t nameListOff = Big(f + mapOff + 26, 2);
    if (nameListOff > mapLen) return mapReadErr;
    const Areas areas{f, mapOff, mapLen, dataOff, dataLen, nameListOff};
    for (const auto& [listOff, count] : type.lists) {
        if (listOff > mapLen || count * kRefEntrySize > mapLen - listOff) return mapReadErr;
        out.reserve(out.size() + count);
        if (const OSErr err = ReadReferences(areas, listOff, count, &out); err != noErr) {
            out.clear();
            return err;
        }
    }
    return noErr;
}

OSErr ParseFork(std::span<const UInt8> fork, ParsedFork& out, bool readResources) {
    out = ParsedFork{};
    ByteReader r(fork);
    const UInt64 dataOff = r.u32be();
    const UInt64 mapOff = r.u32be();
    const UInt64 dataLen = r.u32be();
    const UInt64 mapLen = r.u32be();
    if (!r.ok()) return mapReadErr;
    const UInt64 size = fork.size();
    if (dataOff + dataLen > size || mapOff + mapLen > size || mapLen < kMapHeaderSize + 2)
        return mapReadErr;
    const Interval dataArea{std::size_t(dataOff), std::size_t(dataOff + dataLen)};
    const Interval mapArea{std::size_t(mapOff), std::size_t(mapOff + mapLen)};
    if (Overlap(dataArea, mapArea) || Overlap({0, kForkHeaderSize}, dataArea) ||
        Overlap({0, kForkHeaderSize}, mapArea))
        return mapReadErr;
    // The reserved header bytes, where the fork has them before its areas.
    if (dataOff >= kDataAreaStart && mapOff >= kDataAreaStart)
        r.slice(kForkHeaderSize, kReservedHeaderSize).bytes(out.reserved.data(), kReservedHeaderSize);

    ByteReader map = r.slice(std::size_t(mapOff), std::size_t(mapLen));
    ByteReader data = r.slice(std::size_t(dataOff), std::size_t(dataLen));
    if (!map.ok() || !data.ok()) return mapReadErr;

    map.seek(22);
    out.mapAttrs = map.u16be();
    const std::size_t typeListOff = map.u16be();
    const std::size_t nameListOff = map.u16be();
    if (!map.ok() || typeListOff < kMapHeaderSize || nameListOff > map.size()) return mapReadErr;

    ByteReader typeList = map.slice(typeListOff, map.size() - typeListOff);
    const SInt32 typeCount = SInt32(typeList.s16be()) + 1;  // 0xFFFF: no types
    if (!typeList.ok() || typeCount < 0) return mapReadErr;
    // A count larger than the bytes can hold is refused before any entry is read.
    if (std::size_t(typeCount) * kTypeEntrySize > typeList.remaining()) return mapReadErr;

    std::vector<Interval> lists;
    lists.push_back({typeListOff, typeListOff + 2 + std::size_t(typeCount) * kTypeEntrySize});
    struct TypeEntry {
        ResType type;
        std::size_t count;
        std::size_t listOff;
    };
    std::vector<TypeEntry> entries;
    entries.reserve(std::size_t(typeCount));
    for (SInt32 k = 0; k < typeCount; ++k) {
        TypeEntry e;
        e.type = typeList.fourcc();
        e.count = std::size_t(typeList.u16be()) + 1;
        e.listOff = typeListOff + typeList.u16be();
        if (!typeList.ok()) return mapReadErr;
        if (e.listOff > map.size() || e.count * kRefEntrySize > map.size() - e.listOff) return mapReadErr;
        lists.push_back({e.listOff, e.listOff + e.count * kRefEntrySize});
        entries.push_back(e);
    }
    // Reference lists may not overlap the type list or each other: two types
    // sharing one list would make every change to one of them loop into the
    // other.
    std::sort(lists.begin(), lists.end(), [](const Interval& a, const Interval& b) { return a.begin < b.begin; });
    for (std::size_t i = 1; i < lists.size(); ++i)
        if (lists[i].begin < lists[i - 1].end) return mapReadErr;

    const Areas areas{fork.data(), std::size_t(mapOff), std::size_t(mapLen), std::size_t(dataOff),
                      std::size_t(dataLen), nameListOff};
    for (const TypeEntry& e : entries) {
        auto found = std::find_if(out.types.begin(), out.types.end(),
                                  [&](const ParsedType& t) { return t.type == e.type; });
        ParsedType* type = nullptr;
        if (found == out.types.end()) {
            out.types.push_back(ParsedType{e.type, {}});
            type = &out.types.back();
        } else {
            type = &*found;  // two entries of one type: merged (never written so)
        }
        type->lists.push_back({e.listOff, e.count});
        if (readResources) type->resources.reserve(type->resources.size() + e.count);
        const OSErr err = ReadReferences(areas, e.listOff, e.count, readResources ? &type->resources : nullptr);
        if (err != noErr) return err;
        out.resourceCount += e.count;
    }
    return noErr;
}

OSErr WriteFork(const std::vector<ForkTypeOut>& types, UInt16 mapAttrs, std::span<const UInt8> reserved,
                std::vector<UInt8>& out) {
    out.clear();
    std::size_t typeCount = 0;
    std::size_t dataBytes = 0;
    for (const ForkTypeOut& t : types) {
        if (t.resources.empty()) continue;
        if (t.resources.size() > 65536) return paramErr;
        ++typeCount;
        for (const ForkResourceOut& res : t.resources) {
            if (res.data.size() > 0xFFFFFFFFu) return paramErr;
            dataBytes += 4 + res.data.size();
        }
    }
    if (typeCount > 65536) return paramErr;

    ByteWriter w;
    w.reserve(kDataAreaStart + dataBytes + 1024);
    w.zeros(kForkHeaderSize);
    if (reserved.size() == kReservedHeaderSize)
        w.bytes(reserved);
    else
        w.zeros(kReservedHeaderSize);

    // Data area, remembering each resource's offset in it.
    std::vector<UInt32> dataOffsets;
    for (const ForkTypeOut& t : types) {
        for (const ForkResourceOut& res : t.resources) {
            const std::size_t off = w.size() - kDataAreaStart;
            if (off > kMaxDataOffset) return paramErr;
            dataOffsets.push_back(UInt32(off));
            w.u32be(UInt32(res.data.size()));
            w.bytes(res.data);
        }
    }
    const std::size_t dataLen = w.size() - kDataAreaStart;
    const std::size_t mapOff = w.size();

    // Map header; its first 16 bytes repeat the fork header (patched below).
    w.zeros(16 + 4 + 2);
    w.u16be(UInt16(mapAttrs & ~kMapTransientAttrs));
    w.u16be(UInt16(kMapHeaderSize));
    const std::size_t nameListOffAt = w.size();
    w.u16be(0);

    // Type list, then the reference lists in type order.
    w.u16be(UInt16(typeCount - 1));  // 0xFFFF for an empty map
    std::size_t refListOff = 2 + typeCount * kTypeEntrySize;
    for (const ForkTypeOut& t : types) {
        if (t.resources.empty()) continue;
        if (refListOff > 0xFFFF) return paramErr;
        w.fourcc(t.type);
        w.u16be(UInt16(t.resources.size() - 1));
        w.u16be(UInt16(refListOff));
        refListOff += t.resources.size() * kRefEntrySize;
    }
    std::size_t nameOff = 0;
    std::size_t index = 0;
    for (const ForkTypeOut& t : types) {
        for (const ForkResourceOut& res : t.resources) {
            w.s16be(res.id);
            if (res.hasName) {
                if (nameOff >= kNoName) return paramErr;
                w.u16be(UInt16(nameOff));
                nameOff += 1 + std::min<std::size_t>(res.name.size(), 255);
            } else {
                w.u16be(kNoName);
            }
            w.u8(UInt8(res.attrs & ~kAttrChanged));
            w.u24be(dataOffsets[index++]);
            w.u32be(0);
        }
    }
    const std::size_t nameListOff = w.size() - mapOff;
    if (nameListOff > 0xFFFF) return paramErr;
    for (const ForkTypeOut& t : types)
        for (const ForkResourceOut& res : t.resources)
            if (res.hasName) w.pstring(res.name);
    const std::size_t mapLen = w.size() - mapOff;
    if (UInt64(mapOff) + mapLen > 0xFFFFFFFFu) return paramErr;

    w.patchU16be(nameListOffAt, UInt16(nameListOff));
    for (std::size_t at : {std::size_t(0), mapOff}) {
        w.patchU32be(at + 0, UInt32(kDataAreaStart));
        w.patchU32be(at + 4, UInt32(mapOff));
        w.patchU32be(at + 8, UInt32(dataLen));
        w.patchU32be(at + 12, UInt32(mapLen));
    }
    if (!w.ok()) return paramErr;
    out = w.take();
    return noErr;
}

std::vector<UInt8> EmptyFork() {
    std::vector<UInt8> out;
    WriteFork({}, 0, {}, out);
    return out;
}

}  // namespace pv::res::detail
