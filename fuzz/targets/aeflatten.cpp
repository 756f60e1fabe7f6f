// Fuzz target for flattened Apple-event descriptors (what arrives through
// the Apple-event socket): a descriptor that reads must write back to the
// same bytes and read again, and the coercions the handlers use must cope
// with whatever data it holds.

#include <cstdlib>
#include <initializer_list>
#include <span>
#include <vector>

#include "platform/appleevents/AppleEvents.h"
#include "targets/Targets.h"
#include "targets/Check.h"

namespace {
using pv::fuzz::Check;
}  // namespace

int PvFuzzAEFlatten(const std::uint8_t* data, std::size_t size) {
    AEDesc desc;
    if (pv::ae::UnflattenDesc(std::span<const UInt8>(data, size), &desc) != noErr) {
        Check(desc.dataHandle == nullptr);
        return 0;
    }
    std::vector<UInt8> flat;
    Check(pv::ae::FlattenDesc(desc, flat) == noErr);
    AEDesc again;
    Check(pv::ae::UnflattenDesc(flat, &again) == noErr);
    std::vector<UInt8> twice;
    Check(pv::ae::FlattenDesc(again, twice) == noErr);
    Check(twice == flat);
    AEDisposeDesc(&again);

    // The reads a handler makes of what arrived.
    for (DescType to : std::initializer_list<DescType>{typeUTF8Text, typeChar, typeSInt32, typeIEEE64BitFloatingPoint, typeType, typeAEList,
                        typeAERecord, typeBoolean}) {
        AEDesc out;
        if (AECoerceDesc(&desc, to, &out) == noErr) Check(AEGetDescDataSize(&out) >= 0);
        AEDisposeDesc(&out);
    }
    long count = 0;
    if (AECountItems(&desc, &count) == noErr) {
        for (long i = 1; i <= count && i <= 16; ++i) {
            AEDesc item;
            AEKeyword key = 0;
            if (AEGetNthDesc(&desc, i, typeWildCard, &key, &item) == noErr) {
                AEDesc text;
                AECoerceDesc(&item, typeUTF8Text, &text);
                AEDisposeDesc(&text);
            }
            AEDisposeDesc(&item);
        }
    }
    AEDesc missed;
    AEGetAttributeDesc(&desc, keyMissedKeywordAttr, typeWildCard, &missed);
    AEDisposeDesc(&missed);
    AEDisposeDesc(&desc);
    return 0;
}
