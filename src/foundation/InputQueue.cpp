#include "foundation/InputQueue.h"

#include <algorithm>
#include <cstring>

#include "foundation/Alerts.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextUtils.h"
#include "records/Globals.h"

namespace {

constexpr Size kEntryBytes = sizeof(Inlisteeintrag);

SInt32 Capacity() { return G_inhdl ? SInt32(GetHandleSize(G_inhdl) / kEntryBytes) : 0; }

// Makes room for `count` entries; the memory manager's status.
OSErr Reserve(SInt32 count) {
    if (!G_inhdl) {
        G_inhdl = NewHandle(count * kEntryBytes);
        return G_inhdl ? noErr : MemError();
    }
    SetHandleSize(G_inhdl, count * kEntryBytes);
    return MemError();
}

}  // namespace

void Inlisteergaenzen(const FSSpec& file, SInt32 kind, OSType eventType) {
    // Never trust the count beyond what the handle holds.
    const SInt32 n = std::clamp<SInt32>(G_inanz, 0, Capacity());
    if (Capacity() < n + 1) {
        const OSErr err = Reserve(n + 1);
        if (err != noErr) {
            Systemalrtausfuehren(err, Str255(), 0);
            return;
        }
    }
    auto* entries = reinterpret_cast<Inlisteeintrag*>(*G_inhdl);
    SInt32 at = n;
    if (kind == 1) {
        for (SInt32 i = 0; i < n; ++i) {
            if (RelString(entries[i].file.name, file.name, false, false) >= 0) {
                at = i;
                break;
            }
        }
        if (at < n) std::memmove(&entries[at + 1], &entries[at], std::size_t(n - at) * kEntryBytes);
    }
    entries[at].file = file;
    entries[at].kind = kind;
    entries[at].eventType = eventType;
    G_inanz = n + 1;
}
