// Pointers and handles over the C allocator. A pointer block carries a small
// header with its size and capacity in front of the caller's bytes; a handle
// is the address of a master-pointer record that also holds size and state.
// Large pointer blocks are mapped pages of their own instead (the header at
// the end of a leading page, the caller's bytes page-aligned behind it), so
// that DiscardPtrRange can hand consumed parts back to the system.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/memory/MacMemory.h"

namespace {

thread_local OSErr t_memError = noErr;
thread_local int t_failAfter = -1;  // -1: no injected failures

// 0: the limit follows the machine.
std::atomic<Size> g_allocationLimit{0};

constexpr UInt32 kPtrMagic = 0x50565074;     // 'PVPt'
constexpr UInt32 kHandleMagic = 0x50564864;  // 'PVHd'

struct alignas(16) PtrHeader {
    Size size;
    Size capacity;
    UInt32 magic;
    UInt32 mapped;  // 1: the block's own pages (MapPtr), 0: from the C allocator
};
static_assert(sizeof(PtrHeader) == 32);

struct HandleRecord {
    char* data;  // must stay first: a Handle is the address of this field
    Size size;
    Size capacity;
    UInt32 magic;
    SInt8 state;
};
static_assert(offsetof(HandleRecord, data) == 0);

void SetErr(OSErr e) { t_memError = e; }

// Decides whether an allocation of n bytes may be attempted.
bool AllocationAllowed(Size n) {
    using namespace pv::memory;
    if (n < 0) return false;
    const Size limit = g_allocationLimit.load(std::memory_order_relaxed);
    if (limit > 0 && n > limit) {
        NoteRefusal(n, limit, MemoryLimit::blockLimit);
        return false;
    }
    // A reader's large buffers are held to what its file can code.
    if (const Size most = ScopedDataBound::Current(); most > 0 && n >= kMachineCheckMinimum && n > most) {
        NoteRefusal(n, most, ScopedDataBound::CurrentLimit());
        return false;
    }
    // Large requests are weighed against what the machine has now, before
    // anything is allocated (the system would promise more than it has).
    if (limit == 0 && n >= kMachineCheckMinimum) {
        const MachineMemory m = CurrentMachineMemory();
        if (n > m.bytes) {
            NoteRefusal(n, m.bytes, m.limit);
            return false;
        }
    }
    if (t_failAfter == 0) return false;
    if (t_failAfter > 0) --t_failAfter;
    return true;
}

PtrHeader* HeaderOf(Ptr p) { return reinterpret_cast<PtrHeader*>(p) - 1; }

HandleRecord* RecordOf(Handle h) {
    auto* rec = reinterpret_cast<HandleRecord*>(h);
    return (rec && rec->magic == kHandleMagic) ? rec : nullptr;
}

std::size_t PageSize() {
    static const std::size_t size = [] {
        const long p = sysconf(_SC_PAGESIZE);
        return p > 0 ? std::size_t(p) : std::size_t(4096);
    }();
    return size;
}

std::size_t RoundUpToPage(std::size_t n) {
    const std::size_t page = PageSize();
    return (n + page - 1) / page * page;
}

// The length of the mapping behind a page-backed block of n bytes: one
// leading page for the header, then the caller's pages.
std::size_t MappingLength(Size n) { return PageSize() + RoundUpToPage(std::size_t(n)); }

// The page-backed blocks alive: DiscardPtrRange acts only on these, so that
// no other pointer is ever taken for one (nor its memory read).
std::mutex g_mappedLock;
std::unordered_set<const char*>& MappedBlocks() {
    static auto* blocks = new std::unordered_set<const char*>;
    return *blocks;
}
bool IsMappedBlock(const char* p) {
    std::lock_guard<std::mutex> lock(g_mappedLock);
    return MappedBlocks().count(p) != 0;
}

// Blocks from this size on are offered huge pages.
constexpr Size kHugePageBlockMinimum = Size(8) << 20;

// Large blocks (pictures, file copies, work buffers) are touched whole: huge
// pages where the system offers them take one fault per 2 MiB instead of one
// per page. A hint for the whole pages inside the block; refused where huge
// pages are off.
void OfferHugePages(void* block, std::size_t n) {
#ifdef MADV_HUGEPAGE
    if (!block || n < std::size_t(kHugePageBlockMinimum)) return;
    const std::uintptr_t page = PageSize();
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(block) + page - 1) / page * page;
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(block) + n) / page * page;
    if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)block;
    (void)n;
#endif
}

// The mappings of the last few page-backed blocks disposed of, kept for a
// block of the same length to come: a run that makes and drops a buffer of
// one size per file (a movie's frames, a batch's pictures) pays the kernel's
// fault, clearing and unmapping of every page once instead of per file.
// Only blocks below the huge-page size are kept (their pages carry no
// huge-page advice), and only a few megabytes of them.
constexpr std::size_t kKeptMappingMaximum = std::size_t(4) << 20;
constexpr std::size_t kKeptMappingsTotal = std::size_t(16) << 20;
constexpr std::size_t kKeptMappingsCount = 8;

struct KeptMappings {
    std::mutex lock;
    std::size_t total = 0;
    std::size_t count = 0;
    struct Entry {
        void* base;
        std::size_t length;
    } entries[kKeptMappingsCount];
};
KeptMappings& Kept() {
    static auto* kept = new KeptMappings;
    return *kept;
}

// Keeps the mapping for reuse; false when it is not kept.
bool KeepMapping(void* base, std::size_t length) {
    if (length > kKeptMappingMaximum) return false;
    KeptMappings& k = Kept();
    std::lock_guard<std::mutex> guard(k.lock);
    if (k.count == kKeptMappingsCount || k.total + length > kKeptMappingsTotal) return false;
    k.entries[k.count++] = {base, length};
    k.total += length;
    return true;
}

// A kept mapping of exactly `length` bytes, or nil.
void* ReuseMapping(std::size_t length) {
    if (length > kKeptMappingMaximum) return nullptr;
    KeptMappings& k = Kept();
    std::lock_guard<std::mutex> guard(k.lock);
    for (std::size_t i = k.count; i-- > 0;) {
        if (k.entries[i].length != length) continue;
        void* base = k.entries[i].base;
        k.entries[i] = k.entries[--k.count];
        k.total -= length;
        return base;
    }
    return nullptr;
}

// A page-backed block: anonymous private pages, zero when first touched (a
// kept mapping is cleared instead).
Ptr MapPtr(Size n) {
    const std::size_t length = MappingLength(n);
    void* base = ReuseMapping(length);
    if (base) {
        std::memset(static_cast<char*>(base) + PageSize(), 0, length - PageSize());
    } else {
        base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED) {
            pv::memory::NoteRefusal(n, 0, pv::memory::MemoryLimit::system);
            SetErr(memFullErr);
            return nullptr;
        }
        OfferHugePages(base, length);
    }
    Ptr p = static_cast<Ptr>(base) + PageSize();
    PtrHeader* hdr = reinterpret_cast<PtrHeader*>(p) - 1;
    hdr->size = n;
    hdr->capacity = n;
    hdr->magic = kPtrMagic;
    hdr->mapped = 1;
    {
        std::lock_guard<std::mutex> lock(g_mappedLock);
        MappedBlocks().insert(p);
    }
    SetErr(noErr);
    return p;
}

Ptr AllocPtr(Size n) {
    if (!AllocationAllowed(n)) {
        SetErr(memFullErr);
        return nullptr;
    }
    if (n >= pv::memory::kPageBackedPtrMinimum) return MapPtr(n);
    void* raw = std::calloc(1, sizeof(PtrHeader) + std::size_t(n));
    if (!raw) {
        pv::memory::NoteRefusal(n, 0, pv::memory::MemoryLimit::system);
        SetErr(memFullErr);
        return nullptr;
    }
    auto* hdr = static_cast<PtrHeader*>(raw);
    hdr->size = n;
    hdr->capacity = n;
    hdr->magic = kPtrMagic;
    SetErr(noErr);
    return reinterpret_cast<Ptr>(hdr + 1);
}

Handle AllocHandle(Size n, bool withData) {
    if (!AllocationAllowed(n)) {
        SetErr(memFullErr);
        return nullptr;
    }
    auto* rec = static_cast<HandleRecord*>(std::calloc(1, sizeof(HandleRecord)));
    if (!rec) {
        SetErr(memFullErr);
        return nullptr;
    }
    rec->magic = kHandleMagic;
    if (withData) {
        rec->data = static_cast<char*>(std::calloc(1, std::size_t(std::max<Size>(n, 1))));
        OfferHugePages(rec->data, std::size_t(std::max<Size>(n, 0)));
        if (!rec->data) {
            std::free(rec);
            pv::memory::NoteRefusal(n, 0, pv::memory::MemoryLimit::system);
            SetErr(memFullErr);
            return nullptr;
        }
        rec->size = n;
        rec->capacity = std::max<Size>(n, 1);
    }
    SetErr(noErr);
    return &rec->data;
}

}  // namespace

OSErr MemError() { return t_memError; }

Ptr NewPtr(Size n) { return AllocPtr(n); }
Ptr NewPtrClear(Size n) { return AllocPtr(n); }
Ptr NewPtrSys(Size n) { return AllocPtr(n); }
Ptr NewPtrSysClear(Size n) { return AllocPtr(n); }

void DisposePtr(Ptr p) {
    if (!p) {
        SetErr(noErr);
        return;
    }
    PtrHeader* hdr = HeaderOf(p);
    if (hdr->magic != kPtrMagic) {
        SetErr(memWZErr);
        return;
    }
    hdr->magic = 0;
    if (hdr->mapped) {
        {
            std::lock_guard<std::mutex> lock(g_mappedLock);
            MappedBlocks().erase(p);
        }
        const std::size_t length = MappingLength(hdr->capacity);
        if (!KeepMapping(p - PageSize(), length)) munmap(p - PageSize(), length);
    } else {
        std::free(hdr);
    }
    SetErr(noErr);
}

Size GetPtrSize(Ptr p) {
    if (!p || HeaderOf(p)->magic != kPtrMagic) {
        SetErr(memWZErr);
        return 0;
    }
    SetErr(noErr);
    return HeaderOf(p)->size;
}

void SetPtrSize(Ptr p, Size newSize) {
    if (!p || HeaderOf(p)->magic != kPtrMagic || newSize < 0) {
        SetErr(p ? paramErr : memWZErr);
        return;
    }
    PtrHeader* hdr = HeaderOf(p);
    if (newSize > hdr->capacity) {
        SetErr(memFullErr);  // a nonrelocatable block never moves
        return;
    }
    if (newSize > hdr->size) std::memset(p + hdr->size, 0, std::size_t(newSize - hdr->size));
    hdr->size = newSize;
    SetErr(noErr);
}

Handle NewHandle(Size n) { return AllocHandle(n, true); }
Handle NewHandleClear(Size n) { return AllocHandle(n, true); }
Handle NewHandleSys(Size n) { return AllocHandle(n, true); }
Handle NewEmptyHandle() { return AllocHandle(0, false); }

Handle TempNewHandle(Size n, OSErr* resultCode) {
    Handle h = AllocHandle(n, true);
    if (resultCode) *resultCode = MemError();
    return h;
}

void DisposeHandle(Handle h) {
    if (!h) {
        SetErr(nilHandleErr);
        return;
    }
    HandleRecord* rec = RecordOf(h);
    if (!rec) {
        SetErr(memWZErr);
        return;
    }
    std::free(rec->data);
    rec->magic = 0;
    std::free(rec);
    SetErr(noErr);
}

Size GetHandleSize(Handle h) {
    HandleRecord* rec = RecordOf(h);
    if (!rec) {
        SetErr(h ? memWZErr : nilHandleErr);
        return 0;
    }
    SetErr(noErr);
    return rec->data ? rec->size : 0;
}

void SetHandleSize(Handle h, Size newSize) {
    HandleRecord* rec = RecordOf(h);
    if (!rec) {
        SetErr(h ? memWZErr : nilHandleErr);
        return;
    }
    if (newSize < 0) {
        SetErr(memFullErr);
        return;
    }
    if (!rec->data) {  // an emptied handle is reallocated
        ReallocateHandle(h, newSize);
        return;
    }
    if (newSize > rec->capacity) {
        if ((rec->state & kHandleLockedMask) || !AllocationAllowed(newSize)) {
            SetErr(memFullErr);
            return;
        }
        auto* grown = static_cast<char*>(std::realloc(rec->data, std::size_t(newSize)));
        if (!grown) {
            SetErr(memFullErr);
            return;
        }
        OfferHugePages(grown, std::size_t(newSize));
        rec->data = grown;
        rec->capacity = newSize;
    }
    if (newSize > rec->size) std::memset(rec->data + rec->size, 0, std::size_t(newSize - rec->size));
    rec->size = newSize;
    SetErr(noErr);
}

void EmptyHandle(Handle h) {
    HandleRecord* rec = RecordOf(h);
    if (!rec) {
        SetErr(h ? memWZErr : nilHandleErr);
        return;
    }
    std::free(rec->data);
    rec->data = nullptr;
    rec->size = rec->capacity = 0;
    SetErr(noErr);
}

void ReallocateHandle(Handle h, Size n) {
    HandleRecord* rec = RecordOf(h);
    if (!rec) {
        SetErr(h ? memWZErr : nilHandleErr);
        return;
    }
    if (!AllocationAllowed(n)) {
        SetErr(memFullErr);
        return;
    }
    auto* data = static_cast<char*>(std::calloc(1, std::size_t(std::max<Size>(n, 1))));
    if (!data) {
        SetErr(memFullErr);
        return;
    }
    OfferHugePages(data, std::size_t(n));
    std::free(rec->data);
    rec->data = data;
    rec->size = n;
    rec->capacity = std::max<Size>(n, 1);
    SetErr(noErr);
}

void HLock(Handle h) {
    if (HandleRecord* rec = RecordOf(h)) {
        rec->state = SInt8(rec->state | kHandleLockedMask);
        SetErr(noErr);
    } else {
        SetErr(nilHandleErr);
    }
}
void HLockHi(Handle h) { HLock(h); }
void HUnlock(Handle h) {
    if (HandleRecord* rec = RecordOf(h)) {
        rec->state = SInt8(rec->state & ~kHandleLockedMask);
        SetErr(noErr);
    } else {
        SetErr(nilHandleErr);
    }
}
void MoveHHi(Handle h) { SetErr(h ? OSErr(noErr) : OSErr(nilHandleErr)); }
void HPurge(Handle h) {
    if (HandleRecord* rec = RecordOf(h)) rec->state = SInt8(rec->state | kHandlePurgeableMask);
}
void HNoPurge(Handle h) {
    if (HandleRecord* rec = RecordOf(h)) rec->state = SInt8(rec->state & ~kHandlePurgeableMask);
}
SInt8 HGetState(Handle h) {
    HandleRecord* rec = RecordOf(h);
    if (!rec) {
        SetErr(nilHandleErr);
        return 0;
    }
    SetErr(noErr);
    return rec->state;
}
void HSetState(Handle h, SInt8 flags) {
    if (HandleRecord* rec = RecordOf(h)) {
        rec->state = flags;
        SetErr(noErr);
    } else {
        SetErr(nilHandleErr);
    }
}

OSErr PtrToHand(const void* src, Handle* dst, Size size) {
    if (!dst) return paramErr;
    *dst = NewHandle(size);
    if (!*dst) return memFullErr;
    if (size > 0) std::memcpy(**dst, src, std::size_t(size));
    return noErr;
}

OSErr HandToHand(Handle* theHndl) {
    if (!theHndl || !RecordOf(*theHndl)) return nilHandleErr;
    Handle src = *theHndl;
    Handle copy = nullptr;
    OSErr err = PtrToHand(*src, &copy, GetHandleSize(src));
    if (err == noErr) *theHndl = copy;
    SetErr(err);
    return err;
}

OSErr PtrToXHand(const void* src, Handle dst, Size size) {
    SetHandleSize(dst, size);
    if (MemError() != noErr) return MemError();
    if (size > 0) std::memmove(*dst, src, std::size_t(size));
    return noErr;
}

OSErr PtrAndHand(const void* ptr, Handle h, Size size) {
    const Size old = GetHandleSize(h);
    if (MemError() != noErr) return MemError();
    SetHandleSize(h, old + size);
    if (MemError() != noErr) return MemError();
    if (size > 0) std::memmove(*h + old, ptr, std::size_t(size));
    return noErr;
}

OSErr HandAndHand(Handle a, Handle b) {
    if (!RecordOf(a)) return nilHandleErr;
    const Size n = GetHandleSize(a);
    // Append through a copy: a and b may be the same handle.
    Ptr tmp = NewPtr(n);
    if (!tmp) return memFullErr;
    if (n > 0) std::memcpy(tmp, *a, std::size_t(n));
    OSErr err = PtrAndHand(tmp, b, n);
    DisposePtr(tmp);
    SetErr(err);
    return err;
}

namespace {
Size LargestBlock() {
    const Size limit = g_allocationLimit.load();
    return limit > 0 ? limit : pv::memory::CurrentMachineMemory().bytes;
}
}  // namespace

Size MaxMem(Size* grow) {
    if (grow) *grow = 0;
    return LargestBlock();
}
Size FreeMem() { return LargestBlock(); }
Size MaxBlock() { return LargestBlock(); }

void BlockMove(const void* src, void* dst, Size n) {
    if (n > 0 && src != dst) std::memmove(dst, src, std::size_t(n));
}
void BlockMoveData(const void* src, void* dst, Size n) { BlockMove(src, dst, n); }
void BlockZero(void* dst, Size n) {
    if (n > 0) std::memset(dst, 0, std::size_t(n));
}

namespace pv::memory {
void SetAllocationLimit(Size bytes) { g_allocationLimit.store(std::max<Size>(bytes, 0)); }
Size AllocationLimit() { return g_allocationLimit.load(); }
void DiscardPtrRange(Ptr block, Size offset, Size length) {
    if (!block || offset < 0 || length <= 0 || !IsMappedBlock(block)) return;
    const PtrHeader* hdr = HeaderOf(block);
    if (hdr->magic != kPtrMagic || !hdr->mapped || offset >= hdr->size) return;
    const Size end = std::min(hdr->size, offset + std::min(length, hdr->size - offset));
    // Only pages that lie wholly inside the range; the block itself starts
    // on a page boundary.
    const std::size_t first = RoundUpToPage(std::size_t(offset));
    const std::size_t last = std::size_t(end) / PageSize() * PageSize();
    if (last <= first) return;
    madvise(block + first, last - first, MADV_DONTNEED);
}
bool MovePtrPages(Ptr block, Size offset, Size length, Size to) {
    if (!block || offset < 0 || length <= 0 || to < 0 || !IsMappedBlock(block)) return false;
    const PtrHeader* hdr = HeaderOf(block);
    if (hdr->magic != kPtrMagic || !hdr->mapped) return false;
    const std::size_t page = PageSize();
    const std::size_t von = std::size_t(offset), nach = std::size_t(to);
    const std::size_t n = std::size_t(length) / page * page;
    if (n == 0 || von % page != 0 || nach % page != 0) return false;
    // Both ranges inside the block's whole pages, apart from each other.
    const std::size_t ganz = std::size_t(hdr->size) / page * page;
    if (von + n > ganz || nach + n > ganz || (von < nach + n && nach < von + n)) return false;
    void* ziel = mremap(block + von, n, n, MREMAP_MAYMOVE | MREMAP_FIXED, block + nach);
    if (ziel == MAP_FAILED) return false;
    // The range left behind gets fresh pages that read as zero.
    if (mmap(block + von, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED) {
        // None to be had: the pages go back where they were, and the target
        // gets fresh ones again.
        if (mremap(block + nach, n, n, MREMAP_MAYMOVE | MREMAP_FIXED, block + von) != MAP_FAILED)
            mmap(block + nach, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        return false;
    }
    return true;
}

Size MemoryPageSize() { return Size(PageSize()); }

void WithdrawHugePages(Ptr block) {
#ifdef MADV_NOHUGEPAGE
    if (!block || !IsMappedBlock(block)) return;
    const PtrHeader* hdr = HeaderOf(block);
    if (hdr->magic != kPtrMagic || !hdr->mapped) return;
    const std::size_t last = std::size_t(hdr->size) / PageSize() * PageSize();
    if (last > 0) madvise(block, last, MADV_NOHUGEPAGE);
#else
    (void)block;
#endif
}
void InjectAllocationFailureAfter(int successes) { t_failAfter = std::max(successes, 0); }
void ClearFailureInjection() { t_failAfter = -1; }
void SetHandleResourceFlag(Handle h, bool isResource) {
    if (auto* rec = RecordOf(h))
        rec->state = SInt8(isResource ? (rec->state | kHandleIsResourceMask) : (rec->state & ~kHandleIsResourceMask));
}
}  // namespace pv::memory
