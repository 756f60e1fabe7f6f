/*
 * Serves single entries from one slot pool made on first use and sends other sizes to the global
 * heap; new and delete must apply the same size test, or memory returns to the wrong allocator.
 */
#include "records/BrowserRecords.h"

#include "platform/memory/SlotPool.h"

namespace {

pv::memory::SlotPool& EntryPool() {
    // Never destroyed: entries may still be freed while the program ends.
    static auto* pool = new pv::memory::SlotPool(sizeof(Browserdateirec));
    return *pool;
}

}  // namespace

void* Browserdateirec::operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (size != sizeof(Browserdateirec)) return ::operator new(size, std::nothrow);
    return EntryPool().Allocate();
}

void* Browserdateirec::operator new(std::size_t size) {
    void* p = operator new(size, std::nothrow);
    // The nothrow form signals failure with null; callers here expect an exception.
    if (!p) throw std::bad_alloc();
    return p;
}

void Browserdateirec::operator delete(void* entry, std::size_t size) noexcept {
    if (size != sizeof(Browserdateirec)) ::operator delete(entry);
    else EntryPool().Free(entry);
}
