// String resources: 'STR#' lists (a 16-bit count, then the length-prefixed
// strings one after another) and single 'STR ' strings.

#include <cstring>

#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/resources/detail/ResourceState.h"

using pv::res::detail::SetResError;

namespace {

// The bytes of list `strListID`, loaded; null when there is none, or (with
// mapReadErr) when it is too short to hold its count.
const UInt8* LoadedList(SInt16 strListID, std::size_t& size) {
    Handle list = GetResource(FourCC("STR#"), strListID);
    if (!list) return nullptr;
    if (!*list) {
        LoadResource(list);
        if (!*list) return nullptr;
    }
    size = std::size_t(GetHandleSize(list));
    if (size < 2) {
        SetResError(mapReadErr);
        return nullptr;
    }
    return reinterpret_cast<const UInt8*>(*list);
}

}  // namespace

void GetIndString(StringPtr theString, SInt16 strListID, SInt16 index) {
    if (!theString) return;
    theString[0] = 0;
    std::size_t size = 0;
    const UInt8* bytes = LoadedList(strListID, size);
    if (!bytes) return;
    // The strings before the one asked for are stepped over by their length
    // bytes alone: the format popups ask for two hundred items of one list.
    const SInt16 count = SInt16(UInt16(bytes[0] << 8 | bytes[1]));
    if (index < 1 || index > count) {
        SetResError(noErr);
        return;
    }
    std::size_t at = 2;
    for (SInt16 i = 1; i < index && at < size; ++i) at += 1 + std::size_t(bytes[at]);
    if (at >= size || at + 1 + bytes[at] > size) {
        SetResError(mapReadErr);  // a list whose strings run past its end
        return;
    }
    std::memcpy(theString, bytes + at, std::size_t(bytes[at]) + 1);
}

void GetIndStrings(SInt16 strListID, SInt16 first, SInt16 count, Str255* out) {
    if (!out || count <= 0) return;
    for (SInt16 k = 0; k < count; ++k) out[k].clear();
    std::size_t size = 0;
    const UInt8* bytes = LoadedList(strListID, size);
    if (!bytes) return;
    const SInt32 listCount = SInt16(UInt16(bytes[0] << 8 | bytes[1]));
    OSErr err = noErr;
    std::size_t at = 2;
    SInt32 index = 1;  // the item `at` stands at
    for (SInt16 k = 0; k < count; ++k) {
        const SInt32 wanted = SInt32(first) + k;
        if (wanted < 1 || wanted > listCount) {
            err = noErr;
            continue;
        }
        for (; index < wanted && at < size; ++index) at += 1 + std::size_t(bytes[at]);
        if (index < wanted || at >= size || at + 1 + bytes[at] > size) {
            err = mapReadErr;  // a list whose strings run past its end
            continue;
        }
        std::memcpy(out[k].data, bytes + at, std::size_t(bytes[at]) + 1);
    }
    SetResError(err);
}

StringHandle GetString(SInt16 stringID) {
    return reinterpret_cast<StringHandle>(GetResource(FourCC("STR "), stringID));
}
