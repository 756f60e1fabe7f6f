#include "foundation/Messages.h"

#include <atomic>
#include <iterator>
#include <mutex>

#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "records/Globals.h"

namespace {

// The message list and the error file names are kept in memory as well, so
// that a report still finds its text when memory has run out.
Stringcacherec* g_messageCache = nullptr;
Stringcacherec* g_errorFileNameCache = nullptr;

// The cached lists in the order they are built, with the global that holds
// each one's table. The messages, the error file names and the program
// strings are listed at the first ask for any text (at start-up), so that a
// report finds its text when memory has run out later; every other list at
// the first ask for one of its own texts. Both take the program's own lists
// and point into them.
struct CachedListSlot {
    SInt16 listId;
    Stringcacherec** table;
    bool atStart = false;
};
const CachedListSlot kCachedLists[] = {
    {145, &G_stringcache145ptr},           {146, &G_stringcache146ptr},           {147, &G_stringcache147ptr},
    {148, &G_stringcache148ptr},           {151, &G_stringcache151ptr},           {181, &G_stringcache181ptr, true},
    {182, &G_stringcache182ptr},           {183, &G_stringcache183ptr},           {184, &G_stringcache184ptr},
    {186, &G_stringcache186ptr},           {187, &G_stringcache187ptr},           {402, &G_stringcache402ptr},
    {1501, &G_stringcache1501ptr},         {1900, &G_stringcache1900ptr},         {3000, &G_stringcache3000ptr},
    {3003, &G_stringcache3003ptr},         {9993, &G_stringcache9993ptr},         {9999, &G_stringcache9999ptr},
    {10000, &G_stringcache10000ptr, true}, {10001, &G_stringcache10001ptr, true}, {10002, &G_stringcache10002ptr, true},
    {10003, &G_stringcache10003ptr, true}, {10004, &G_stringcache10004ptr, true}, {8301, &G_stringcache8301ptr},
    {8302, &G_stringcache8302ptr},         {400, &g_messageCache, true},          {181, &g_errorFileNameCache},
};
constexpr std::size_t kSlots = std::size(kCachedLists);

constexpr SInt16 kFirstProgramList = 10000;
constexpr ResType kStringListType = FourCC("STR#");
constexpr ResType kNumberFormatType = FourCC("itl0");

std::atomic<bool> g_cachesBuilt{false};
std::once_flag g_firstBuild;
char g_decimalSeparator = '.';
char g_listSeparator = ',';
// Whether a slot's table has been made (for a list left to its first ask).
std::atomic<bool> g_ready[kSlots] = {};
std::mutex g_buildMutex;

void BuildCaches(bool all);

void EnsureCaches() {
    std::call_once(g_firstBuild, [] {
        if (!g_cachesBuilt.load()) BuildCaches(false);
    });
}

// The texts of each cached list copied from the chain, one block per list
// (its items point into it), by the list's place in kCachedLists. A list
// taken from the application's own resources points into them instead.
Ptr g_texts[kSlots] = {};

void FreeTable(std::size_t slot) {
    Stringcacherec*& table = *kCachedLists[slot].table;
    if (g_texts[slot]) DisposePtr(g_texts[slot]);
    g_texts[slot] = nullptr;
    if (!table) return;
    DisposePtr(reinterpret_cast<Ptr>(table));
    table = nullptr;
}

// Fills a slot's table from the bytes of its list; the texts are copied into
// one block, or used where they are (`keep`: bytes that stay for the run).
void FillTable(std::size_t slot, const UInt8* bytes, std::size_t size, bool keep) {
    Stringcacherec*& table = *kCachedLists[slot].table;
    table = reinterpret_cast<Stringcacherec*>(NewPtrClear(sizeof(Stringcacherec)));
    if (!table) return;
    SInt32 count = size >= 2 ? static_cast<SInt16>((bytes[0] << 8) | bytes[1]) : 0;
    if (count <= 0) return;
    if (count > kStringcacheItems) count = kStringcacheItems;
    table->count = count;
    // One walk over the list finds the whole items (an item after the list's
    // end reads as empty, and so do the ones after it).
    std::size_t at = 2;
    SInt16 whole = 0;
    for (; whole < count && at < size; ++whole) {
        const std::size_t length = bytes[at];
        if (at + 1 + length > size) break;
        at += 1 + length;
    }
    const UInt8* texts = bytes + 2;
    if (!keep) {
        Ptr copy = at > 2 ? NewPtr(Size(at - 2)) : nullptr;
        if (!copy) return;
        BlockMoveData(bytes + 2, copy, Size(at - 2));
        g_texts[slot] = copy;
        texts = reinterpret_cast<const UInt8*>(copy);
    }
    std::size_t in = 0;
    for (SInt16 index = 0; index < whole; ++index) {
        if (texts[in] != 0) table->item[index] = const_cast<StringPtr>(texts + in);
        in += 1 + std::size_t(texts[in]);
    }
}

// A slot's list as the resource chain gives it.
void BuildTable(std::size_t slot) {
    Handle list = GetResource(kStringListType, kCachedLists[slot].listId);
    if (!list) {
        Stringcacherec*& table = *kCachedLists[slot].table;
        table = reinterpret_cast<Stringcacherec*>(NewPtrClear(sizeof(Stringcacherec)));
        return;
    }
    FillTable(slot, reinterpret_cast<const UInt8*>(*list), *list ? std::size_t(GetHandleSize(list)) : 0, false);
    ReleaseResource(list);
}

void ReadSeparators() {
    g_decimalSeparator = '.';
    g_listSeparator = ',';
    Handle format = GetResource(kNumberFormatType, 0);
    if (!format) return;
    if (*format && GetHandleSize(format) >= 3) {
        const auto* bytes = reinterpret_cast<const UInt8*>(*format);
        g_decimalSeparator = static_cast<char>(bytes[0]);
        g_listSeparator = static_cast<char>(bytes[2]);
    }
    ReleaseResource(format);
}

// A slot's list from the application's own resources, whatever file is
// current: its items point into them (they stay for the run).
void BuildOwnTable(std::size_t slot) {
    const std::span<const UInt8> bytes = pv::res::ApplicationResourceData(kStringListType, kCachedLists[slot].listId);
    FillTable(slot, bytes.data(), bytes.size(), true);
}

// The table of a cached list (made now when the list was left to its first
// ask), or nil for a list that is not cached.
Stringcacherec* const* TableSlot(SInt16 listId) {
    for (std::size_t slot = 0; slot < kSlots; ++slot) {
        if (kCachedLists[slot].listId != listId) continue;
        if (!g_ready[slot].load(std::memory_order_acquire)) {
            const std::lock_guard<std::mutex> lock(g_buildMutex);
            if (!g_ready[slot].load(std::memory_order_relaxed)) {
                FreeTable(slot);
                BuildOwnTable(slot);
                g_ready[slot].store(true, std::memory_order_release);
            }
        }
        return kCachedLists[slot].table;
    }
    return nullptr;
}

// `fromChain`: every list copied from the resource chain as it stands (what
// Pvinitstringcaches does); else the lists of the start from the program's
// own resources and the others left to their first ask.
void BuildCaches(bool fromChain) {
    const std::lock_guard<std::mutex> lock(g_buildMutex);
    for (std::size_t slot = 0; slot < kSlots; ++slot) {
        FreeTable(slot);
        const bool now = fromChain || kCachedLists[slot].atStart;
        if (fromChain)
            BuildTable(slot);
        else if (now)
            BuildOwnTable(slot);
        g_ready[slot].store(now, std::memory_order_release);
    }
    ReadSeparators();
    g_cachesBuilt.store(true);
}

}  // namespace

void Pvinitstringcaches() { BuildCaches(true); }

void PVGetIndString(Str255& s, SInt16 listId, SInt16 index) {
    s.clear();
    EnsureCaches();
    if (Stringcacherec* const* slot = TableSlot(listId)) {
        const Stringcacherec* table = *slot;
        // The message list and the error names are cached for speed only:
        // their items beyond the cached ones are read from the list itself.
        const bool uncappedList = listId == 400 || listId == 181;
        if (table && !(uncappedList && index > kStringcacheItems)) {
            if (index > 0 && index <= table->count && table->item[index - 1]) s = Str255(table->item[index - 1]);
            return;
        }
        // A table that could not be made at start-up: read the list itself.
    }
    if (index <= 0) return;
    GetIndString(s, listId, index);
}

namespace pv::messages {

ProgramStringPlace ProgramStringLocation(SInt16 n) {
    if (n <= 300) return {kFirstProgramList, n};
    if (n <= 600) return {10001, static_cast<SInt16>(n - 300)};
    if (n <= 900) return {10002, static_cast<SInt16>(n - 600)};
    if (n <= 1200) return {10003, static_cast<SInt16>(n - 900)};
    return {10004, static_cast<SInt16>(n - 1200)};
}

const Stringcacherec* CachedList(SInt16 listId) {
    EnsureCaches();
    Stringcacherec* const* slot = TableSlot(listId);
    return slot ? *slot : nullptr;
}

void detail::BuildStartCachesForTesting() {
    EnsureCaches();
    BuildCaches(false);
}

}  // namespace pv::messages

void Stringholen(SInt16 n, Str255& s) {
    const pv::messages::ProgramStringPlace place = pv::messages::ProgramStringLocation(n);
    PVGetIndString(s, place.listId, place.index);
}

char Nachkommatrennzeichen() {
    EnsureCaches();
    return g_decimalSeparator;
}

char Listentrennzeichen() {
    EnsureCaches();
    return g_listSeparator;
}
