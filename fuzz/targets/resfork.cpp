// Fuzz target for resource forks. One input goes through:
// 1. the fork parser, whose result must describe only bytes of the input;
// 2. the Resource Manager: every type and resource is read, string lists are
//    walked, then the map is changed (a resource changed, one added, one
//    removed) and rendered anew, and the new fork must parse back with the
//    expected contents;
// 3. the resource-fork reader's index and its copies.

#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "bridges/PrvMemory.h"
#include "bridges/PrvResourceIndex.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/resources/detail/ForkFormat.h"
#include "targets/Targets.h"
#include "targets/Check.h"

namespace {

using pv::fuzz::Check;

// A fork the parser refuses ends this step without a check. For one it accepts, each resource must
// lie inside the input, and the resources counted across the types must equal the parser's own
// total.
void FuzzParser(std::span<const UInt8> fork) {
    pv::res::detail::ParsedFork parsed;
    if (pv::res::detail::ParseFork(fork, parsed) != noErr) return;
    std::size_t count = 0;
    for (const auto& t : parsed.types)
        for (const auto& r : t.resources) {
            // The offset is tested first because the sizes are unsigned: with a larger offset the
            // subtraction would wrap and let any length through. In a fork of 100 bytes, offset 90
            // leaves room for a length of at most 10.
            Check(r.dataOffset <= fork.size() && r.dataLength <= fork.size() - r.dataOffset);
            Check(r.name.size() <= 255);
            ++count;
        }
    Check(count == parsed.resourceCount);
}

// Opens the fork as the current resource file, which the calls with a 1 in their names depend on.
// The handles it gets belong to the open map, so they are not disposed here unless the resource is
// first removed.
void FuzzResourceManager(std::span<const UInt8> fork) {
    const ResFileRefNum ref = pv::res::OpenResourceBytes(fork, fsRdWrPerm);
    if (ref == kResFileNotOpened) {
        Check(ResError() != noErr);
        return;
    }
    UseResFile(ref);
    const ResourceCount types = Count1Types();
    long total = 0;
    Handle first = nullptr;
    Handle last = nullptr;
    for (ResourceIndex t = 1; t <= types; ++t) {
        ResType type = 0;
        Get1IndType(&type, t);
        Check(ResError() == noErr);
        const ResourceCount n = Count1Resources(type);
        for (ResourceIndex i = 1; i <= n; ++i) {
            Handle h = Get1IndResource(type, i);
            Check(h != nullptr);
            ResID id = 0;
            ResType got = 0;
            Str255 name;
            GetResInfo(h, &id, &got, name);
            // The lookup by id need only find something, not this same handle, since a fork may
            // hold two resources with one type and id.
            Check(got == type && Get1Resource(type, id) != nullptr);
            Check(GetResourceSizeOnDisk(h) == GetHandleSize(h));
            if (!first) first = h;
            last = h;
            ++total;
        }
        if (type == FourCC("STR#")) {
            Handle list = Get1IndResource(type, 1);
            ResID id = 0;
            GetResInfo(list, &id, nullptr, nullptr);
            Str255 s;
            // String items count from 1, so item 0 and items past the end of a short list are
            // asked for as well.
            for (SInt16 item = 0; item < 8; ++item) GetIndString(s, id, item);
        }
    }
    // Change, add and remove, then render and read back.
    long expected = total;
    if (first) {
        // Growing by 3 bytes makes the data differ in length from what was read, so rendering
        // cannot simply reuse the old layout.
        SetHandleSize(first, GetHandleSize(first) + 3);
        ChangedResource(first);
        // Protected resources refuse changes.
        Check(ResError() == ((GetResAttrs(first) & resProtected) ? OSErr(resAttrErr) : noErr));
    }
    Handle added = NewHandle(5);
    std::memcpy(*added, "fuzz!", 5);
    // From here the map owns the handle, which is why it is not disposed below.
    AddResource(added, FourCC("fUZZ"), 128, Str255("added"));
    Check(ResError() == noErr);
    ++expected;
    // A lone resource is kept, so that the changed one still gets written. Removing only detaches
    // the handle, hence the disposal; a protected resource stays in the map and in the count.
    // Three resources thus give 3 + 1 - 1 = 3, or 4 if the last is protected.
    if (last && last != first) {
        const bool isProtected = GetResAttrs(last) & resProtected;
        RemoveResource(last);
        Check(ResError() == (isProtected ? OSErr(rmvResFailed) : noErr));
        if (!isProtected) {
            DisposeHandle(last);
            --expected;
        }
    }
    UpdateResFile(ref);
    Check(ResError() == noErr);
    std::vector<UInt8> written;
    Check(pv::res::ResourceFileBytes(ref, written) == noErr);
    pv::res::detail::ParsedFork parsed;
    Check(pv::res::detail::ParseFork(written, parsed) == noErr);
    Check(long(parsed.resourceCount) == expected);
    // At least one, not exactly one: the input may bring resources of this type itself.
    Check(Count1Resources(FourCC("fUZZ")) >= 1);
    CloseResFile(ref);
    Check(ResError() == noErr);
}

void FuzzIndex(std::span<const UInt8> fork) {
    // The length is passed on as a signed 32-bit number, which a larger size would not fit.
    if (fork.size() > 0x7FFFFFFF) return;
    Ptr bytes = PrvNewPtrClear(SInt32(fork.size()));
    if (!bytes) return;
    if (!fork.empty()) std::memcpy(bytes, fork.data(), fork.size());
    PrvResourceIndex* index = nullptr;
    const OSStatus err =
        pv::bridges::detail::BuildResourceIndex(bytes, SInt32(fork.size()), 0, index, nullptr, "fuzz");
    if (err != noErr) {
        Check(index == nullptr);
        return;
    }
    for (SInt32 i = 0; i < index->entryCount; ++i) {
        const PrvResourceIndexEntry& e = index->entries[i];
        // The caller owns the handle returned here, unlike those of the Resource Manager, and must
        // dispose it each time round.
        Handle h = PrvGetResource(index, e.type, SInt16(e.id));
        Check(h != nullptr);
        DisposeHandle(h);
        Check(PrvCountResources(index, e.type) >= 1);
    }
    if (index->entryCount > 0) {
        Handle h = PrvGetIndResource(index, index->entries[0].type, 1);
        Check(h != nullptr);
        DisposeHandle(h);
    }
    PrvDisposeResourceIndex(&index);
    Check(index == nullptr);
}

}  // namespace

int PvFuzzResourceFork(const std::uint8_t* data, std::size_t size) {
    const std::span<const UInt8> fork(data, size);
    FuzzParser(fork);
    FuzzResourceManager(fork);
    FuzzIndex(fork);
    return 0;
}
