// Scrap Manager: one current scrap per process. The ScrapRef handed out is
// the scrap's generation number, so that a reference taken before the scrap
// was cleared can be recognised as stale without keeping old scraps alive.
#include "platform/ui/Scrap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/memory/MacMemory.h"
#include "platform/ui/display/Selection.h"

namespace {

// Keeps the process's scrap as a list of typed byte blocks behind one mutex and answers the Scrap
// Manager calls from it. GetCurrentScrap, and reads through the nil reference, first take in a
// changed desktop clipboard; a read then locks, checks its reference against the current
// generation and looks up the flavour. Writes change the local state under the lock and claim the
// desktop selection once the lock is released. PutScrap and GetScrap are thin layers over the
// newer calls, while the detail functions read the local state without importing, so that the
// selection bridge can serve it.
struct Flavor {
    ScrapFlavorType type = 0;
    ScrapFlavorFlags flags = 0;
    std::vector<UInt8> data;
};

// The generation and the flavour list change together under the mutex. The count starts at 1 and
// skips 0, because RefOf(0) would equal kScrapRefNone.
struct ScrapState {
    std::mutex mutex;
    UInt32 generation = 1;
    std::vector<Flavor> flavors;
};

ScrapState& S() {
    static ScrapState s;
    return s;
}

// The number travels in the pointer's bits, so generation 5 becomes address 5. Such a reference
// may be compared but never dereferenced.
ScrapRef RefOf(UInt32 generation) { return reinterpret_cast<ScrapRef>(std::uintptr_t(generation)); }

// The current scrap when the reference names it (kScrapRefNone also means
// the current scrap); nullptr for a stale reference.
bool Current(const ScrapState& s, ScrapRef ref) { return ref == kScrapRefNone || ref == RefOf(s.generation); }

// The caller must hold s.mutex, and the pointer is good only until the lock is released or the
// vector changes.
Flavor* Find(ScrapState& s, ScrapFlavorType type) {
    for (Flavor& f : s.flavors)
        if (f.type == type) return &f;
    return nullptr;
}

// With the desktop clipboard bridge running, another program's clipboard
// becomes the current scrap when it has changed (see display/Selection.h).
void SyncFromDesktop() {
    if (!pv::ui::selection::Active()) return;
    static std::mutex importing;
    // One import runs at a time, so a second reader waits until the first has stored its result.
    // The scrap's own mutex is still free here, which lets calls such as LocalScrapFlavor proceed
    // during the import.
    std::lock_guard one(importing);
    std::vector<std::pair<FourCharCode, std::vector<UInt8>>> taken;
    if (!pv::ui::selection::ImportIfChanged(taken)) return;
    ScrapState& s = S();
    std::lock_guard lock(s.mutex);
    // The import replaces the whole scrap and moves the generation on, so references taken earlier
    // turn stale just as after ClearCurrentScrap.
    s.flavors.clear();
    ++s.generation;
    if (s.generation == 0) s.generation = 1;
    for (auto& [type, data] : taken) s.flavors.push_back(Flavor{type, kScrapFlavorMaskNone, std::move(data)});
}

// Reading the current scrap (the nil reference) first takes the desktop's.
void SyncIfCurrent(ScrapRef ref) {
    // A read through an explicit reference imports nothing, so asking for a size and then the data
    // does not itself make that reference stale.
    if (ref == kScrapRefNone) SyncFromDesktop();
}

}  // namespace

OSStatus GetCurrentScrap(ScrapRef* scrap) {
    if (!scrap) return paramErr;
    // Importing comes first, so the reference handed out names the scrap that holds the desktop's
    // data.
    SyncFromDesktop();
    ScrapState& s = S();
    std::lock_guard lock(s.mutex);
    *scrap = RefOf(s.generation);
    return noErr;
}

OSStatus ClearCurrentScrap() {
    {
        ScrapState& s = S();
        std::lock_guard lock(s.mutex);
        s.flavors.clear();
        ++s.generation;
        if (s.generation == 0) s.generation = 1;  // never hand out the nil reference
    }
    // Called outside the block above: the mutex is not recursive, so a scrap read made from within
    // Claim would block forever if the lock were still held.
    pv::ui::selection::Claim();
    return noErr;
}

OSStatus PutScrapFlavor(ScrapRef scrap, ScrapFlavorType flavorType, ScrapFlavorFlags flavorFlags, Size flavorSize,
                        const void* flavorData) {
    if (flavorType == 0) return illegalScrapFlavorTypeErr;
    if (flavorSize < 0) return illegalScrapFlavorSizeErr;
    if (!flavorData && flavorSize > 0) return nilScrapFlavorDataErr;
    if (flavorFlags & ~ScrapFlavorFlags(kScrapFlavorMaskSenderOnly | kScrapFlavorMaskTranslated))
        return illegalScrapFlavorFlagsErr;
    ScrapState& s = S();
    std::unique_lock lock(s.mutex);
    if (!Current(s, scrap)) return badScrapRefErr;
    // The bytes are copied before the list is touched, so when memory runs out here the flavour
    // already stored stays as it was.
    std::vector<UInt8> bytes;
    try {
        bytes.assign(static_cast<const UInt8*>(flavorData), static_cast<const UInt8*>(flavorData) + flavorSize);
    } catch (const std::bad_alloc&) {
        return memFullErr;
    }
    // A replaced flavour keeps its place in the list; a new one goes to the end.
    // GetScrapFlavorInfoList reports that order.
    if (Flavor* f = Find(s, flavorType)) {
        f->flags = flavorFlags;
        f->data = std::move(bytes);
    } else {
        s.flavors.push_back(Flavor{flavorType, flavorFlags, std::move(bytes)});
    }
    lock.unlock();
    pv::ui::selection::Claim();
    return noErr;
}

OSStatus GetScrapFlavorFlags(ScrapRef scrap, ScrapFlavorType flavorType, ScrapFlavorFlags* flavorFlags) {
    if (!flavorFlags) return paramErr;
    SyncIfCurrent(scrap);
    ScrapState& s = S();
    std::lock_guard lock(s.mutex);
    if (!Current(s, scrap)) return badScrapRefErr;
    const Flavor* f = Find(s, flavorType);
    if (!f) return noTypeErr;
    *flavorFlags = f->flags;
    return noErr;
}

OSStatus GetScrapFlavorSize(ScrapRef scrap, ScrapFlavorType flavorType, Size* byteCount) {
    if (!byteCount) return paramErr;
    SyncIfCurrent(scrap);
    ScrapState& s = S();
    std::lock_guard lock(s.mutex);
    if (!Current(s, scrap)) return badScrapRefErr;
    const Flavor* f = Find(s, flavorType);
    if (!f) return noTypeErr;
    *byteCount = Size(f->data.size());
    return noErr;
}

OSStatus GetScrapFlavorData(ScrapRef scrap, ScrapFlavorType flavorType, Size* byteCount, void* destination) {
    if (!byteCount || *byteCount < 0 || (!destination && *byteCount > 0)) return paramErr;
    SyncIfCurrent(scrap);
    ScrapState& s = S();
    std::lock_guard lock(s.mutex);
    if (!Current(s, scrap)) return badScrapRefErr;
    const Flavor* f = Find(s, flavorType);
    if (!f) {
        *byteCount = 0;
        return noTypeErr;
    }
    // With room for 10 and a flavour of 4 bytes, n is 4; with room for 4 and a flavour of 10, n is
    // also 4 and the call still answers noErr. A caller that needs the whole flavour asks for its
    // size first.
    const Size n = std::min<Size>(*byteCount, Size(f->data.size()));
    if (n > 0) std::memcpy(destination, f->data.data(), size_t(n));
    *byteCount = n;
    return noErr;
}

OSStatus GetScrapFlavorCount(ScrapRef scrap, UInt32* infoCount) {
    if (!infoCount) return paramErr;
    SyncIfCurrent(scrap);
    ScrapState& s = S();
    std::lock_guard lock(s.mutex);
    if (!Current(s, scrap)) return badScrapRefErr;
    *infoCount = UInt32(s.flavors.size());
    return noErr;
}

OSStatus GetScrapFlavorInfoList(ScrapRef scrap, UInt32* infoCount, ScrapFlavorInfo info[]) {
    if (!infoCount || (!info && *infoCount > 0)) return paramErr;
    SyncIfCurrent(scrap);
    ScrapState& s = S();
    std::lock_guard lock(s.mutex);
    if (!Current(s, scrap)) return badScrapRefErr;
    const UInt32 n = std::min<UInt32>(*infoCount, UInt32(s.flavors.size()));
    for (UInt32 i = 0; i < n; ++i) info[i] = ScrapFlavorInfo{s.flavors[i].type, s.flavors[i].flags};
    *infoCount = n;
    return noErr;
}

long ZeroScrap() { return ClearCurrentScrap(); }

long PutScrap(long length, ResType theType, const void* source) {
    return PutScrapFlavor(kScrapRefNone, theType, kScrapFlavorMaskNone, length, source);
}

long GetScrap(Handle hDest, ResType theType, long* offset) {
    if (offset) *offset = 0;
    Size size = 0;
    OSStatus err = GetScrapFlavorSize(kScrapRefNone, theType, &size);
    if (err != noErr) return err;
    // Without a handle only the length is answered. An empty flavour still shrinks the handle to 0
    // and returns 0, so errors are told apart by their negative sign.
    if (hDest) {
        SetHandleSize(hDest, size);
        if (MemError() != noErr) return MemError();
        if (size > 0) {
            // *hDest is a raw pointer into a relocatable block, so the block is locked for the
            // copy. The earlier state is put back before the error check, which leaves a handle
            // the caller had locked still locked.
            const SInt8 state = HGetState(hDest);
            HLock(hDest);
            err = GetScrapFlavorData(kScrapRefNone, theType, &size, *hDest);
            HSetState(hDest, state);
            if (err != noErr) return err;
        }
    }
    return long(size);
}

// The scrap stays in process memory, so there is nothing to load or unload.
OSStatus LoadScrap() { return noErr; }
OSStatus UnloadScrap() { return noErr; }

namespace pv::ui::detail {

// Goes through the public call, so the generation moves on and the desktop selection is claimed as
// well.
void ResetScrap() { ClearCurrentScrap(); }

std::vector<ScrapFlavorType> LocalScrapFlavors() {
    ScrapState& s = S();
    std::lock_guard lock(s.mutex);
    std::vector<ScrapFlavorType> out;
    for (const Flavor& f : s.flavors) out.push_back(f.type);
    return out;
}

bool LocalScrapFlavor(ScrapFlavorType type, std::vector<UInt8>& data) {
    ScrapState& s = S();
    std::lock_guard lock(s.mutex);
    const Flavor* f = Find(s, type);
    if (!f) return false;
    // Copied while the lock is held, so the caller's bytes do not depend on later changes. On a
    // missing flavour the caller's vector is left untouched.
    data = f->data;
    return true;
}

UInt32 ScrapGeneration() {
    ScrapState& s = S();
    std::lock_guard lock(s.mutex);
    return s.generation;
}

}  // namespace pv::ui::detail
