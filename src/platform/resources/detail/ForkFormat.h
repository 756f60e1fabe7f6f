// The resource-fork format, read and written byte for byte (all integers
// big-endian):
//
//   fork header (16 bytes)  data area offset, map offset, data area length,
//                           map length; then 240 bytes reserved for the system
//                           and the application (kept as found)
//   data area               per resource a 4-byte length and its bytes
//   map                     16-byte copy of the header, 4-byte next-map
//                           handle, 2-byte file reference (all ignored), 2-byte
//                           map attributes, 2-byte offset of the type list and
//                           2-byte offset of the name list (both from the map's
//                           start)
//   type list               number of types - 1 (0xFFFF for none), then per
//                           type its code, number of resources - 1 and the
//                           offset of its reference list from the type list
//   reference list          per resource: id (signed), name offset from the
//                           name list (0xFFFF: no name), attributes (1 byte),
//                           data offset from the data area (3 bytes), 4-byte
//                           handle (ignored)
//   name list               length-prefixed names
//
// This file depends on nothing but the byte reader and writer, so the
// build-time resource compiler shares it with the Resource Manager.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/MacTypes.h"

namespace pv::res::detail {

constexpr std::size_t kForkHeaderSize = 16;
constexpr std::size_t kReservedHeaderSize = 240;       // bytes 16..255 of a fork
constexpr std::size_t kDataAreaStart = 256;            // where our writer puts the data
constexpr std::size_t kMapHeaderSize = 28;             // up to the type list
constexpr std::size_t kTypeEntrySize = 8;
constexpr std::size_t kRefEntrySize = 12;
constexpr UInt32 kMaxDataOffset = 0xFFFFFF;            // 24-bit data offsets
constexpr UInt16 kNoName = 0xFFFF;

// Resource attributes as stored in a reference entry.
constexpr UInt8 kAttrChanged = 0x02;
// Map attributes that describe the open map, never stored.
constexpr UInt16 kMapTransientAttrs = 0x0020 | 0x0040;  // mapChanged, mapCompact

struct ParsedResource {
    SInt16 id = 0;
    UInt8 attrs = 0;
    bool hasName = false;
    std::string name;           // Mac Roman bytes
    std::size_t dataOffset = 0; // position of the data bytes (after the length) in the fork
    UInt32 dataLength = 0;
};

struct ParsedType {
    ResType type = 0;
    std::vector<ParsedResource> resources;  // in reference-list order
    // The type's reference lists: offset from the map's start, and count.
    std::vector<std::pair<std::size_t, std::size_t>> lists;
};

struct ParsedFork {
    UInt16 mapAttrs = 0;
    std::array<UInt8, kReservedHeaderSize> reserved{};  // bytes 16..255 when present
    std::vector<ParsedType> types;                      // in type-list order
    std::size_t resourceCount = 0;
};

// Parses and checks a whole fork. noErr, or mapReadErr for anything that does
// not hold together: a header shorter than 16 bytes, areas outside the fork
// or overlapping, a map too short for its fixed part, counts larger than the
// bytes can hold, reference lists outside the map or overlapping the type
// list or each other, names or resource data outside their areas. Nothing
// outside `fork` is ever read. Two type entries of the same type are merged.
// Without `readResources` the fork is checked as fully, but the types are
// left without their resources (ReadTypeResources reads them).
OSErr ParseFork(std::span<const UInt8> fork, ParsedFork& out, bool readResources = true);

// The resources of one type of a fork that ParseFork accepted, in the order
// ParseFork gives them. mapReadErr (and none) when the lists do not fit.
OSErr ReadTypeResources(std::span<const UInt8> fork, const ParsedType& type, std::vector<ParsedResource>& out);

struct ForkResourceOut {
    SInt16 id = 0;
    UInt8 attrs = 0;
    bool hasName = false;
    std::string name;
    std::span<const UInt8> data;
};

struct ForkTypeOut {
    ResType type = 0;
    std::vector<ForkResourceOut> resources;
};

// Writes a whole fork: header, the reserved bytes, the data area (type by
// type, resource by resource), the map with its type list, reference lists and
// name list. The resChanged attribute and the transient map attributes are
// not stored. Types without resources are left out. paramErr when the
// contents do not fit the format (data beyond 24-bit offsets, a map whose
// 16-bit offsets overflow, more than 65,536 types or resources of a type).
OSErr WriteFork(const std::vector<ForkTypeOut>& types, UInt16 mapAttrs,
                std::span<const UInt8> reserved, std::vector<UInt8>& out);

// The bytes of a fork with an empty map (286 bytes).
std::vector<UInt8> EmptyFork();

}  // namespace pv::res::detail
