/*
 * Hands out fixed-size slots from blocks aligned to their own size, so Free reaches a slot's block
 * header by masking the address, with no lookup and no per-slot header. Allocate takes from the
 * first block in open_ and unlinks it once full; Free puts a full block back at the front.
 * NewBlock, Unlink and PushOpen change the shared list and counters without locking, so their
 * callers hold mutex_.
 */
#include "platform/memory/SlotPool.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define PV_SLOTPOOL_PLAIN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PV_SLOTPOOL_PLAIN 1
#endif
#endif

namespace pv::memory {

struct SlotPool::Block {
    void* freeList = nullptr;  // freed slots, each holding the next
    std::size_t used = 0;      // slots handed out
    std::size_t carved = 0;    // slots taken from the untouched rest so far
    Block* prev = nullptr;     // in the list of open blocks
    Block* next = nullptr;
    bool listed = false;
};

namespace {
constexpr std::size_t kAlign = alignof(std::max_align_t) > 64 ? alignof(std::max_align_t) : 64;
constexpr std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }
}  // namespace

// A freed slot stores the free-list link in its own first bytes, so it must hold a pointer. With a
// 16-byte maximum alignment, a request for 20 becomes 32.
SlotPool::SlotPool(std::size_t slotSize)
    : slotSize_(RoundUp(slotSize < sizeof(void*) ? sizeof(void*) : slotSize, alignof(std::max_align_t))),
      firstSlot_(RoundUp(sizeof(Block), kAlign)) {
    // The comparison comes first because the subtraction is unsigned. Zero means not even one slot
    // fits, and Allocate and Free then use the global heap.
    perBlock_ = slotSize_ <= kBlockSize - firstSlot_ ? (kBlockSize - firstSlot_) / slotSize_ : 0;
}

SlotPool::~SlotPool() {
    // Slots still in use keep their blocks; empty ones go back.
    std::lock_guard<std::mutex> lock(mutex_);
    for (Block* b = open_; b;) {
        // Read before the unmap, since the link lives inside the block.
        Block* next = b->next;
        if (b->used == 0) ::munmap(b, kBlockSize);
        b = next;
    }
    open_ = nullptr;
}

std::size_t SlotPool::SlotsPerBlock() const {
#ifdef PV_SLOTPOOL_PLAIN
    return 0;
#else
    return perBlock_;
#endif
}

std::size_t SlotPool::Blocks() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return blocks_;
}

SlotPool::Block* SlotPool::NewBlock() noexcept {
    // Twice the size, then the aligned middle kept: a slot finds its block
    // by rounding its address down.
    void* raw = ::mmap(nullptr, 2 * kBlockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    // For a start of 0x300000 this gives 0x400000: 1 MiB is cut in front and 1 MiB behind.
    const std::uintptr_t aligned = (start + kBlockSize - 1) & ~std::uintptr_t(kBlockSize - 1);
    if (aligned > start) ::munmap(raw, aligned - start);
    const std::uintptr_t end = start + 2 * kBlockSize, blockEnd = aligned + kBlockSize;
    if (end > blockEnd) ::munmap(reinterpret_cast<void*>(blockEnd), end - blockEnd);
    void* mem = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    ::madvise(mem, kBlockSize, MADV_HUGEPAGE);  // a hint; refused where huge pages are off
#endif
    ++blocks_;
    ++emptyBlocks_;
    return new (mem) Block;
}

// The flag is needed because a lone listed block has null links too, just like an unlisted one.
void SlotPool::Unlink(Block* b) noexcept {
    if (!b->listed) return;
    if (b->prev) b->prev->next = b->next;
    else open_ = b->next;
    if (b->next) b->next->prev = b->prev;
    b->prev = b->next = nullptr;
    b->listed = false;
}

void SlotPool::PushOpen(Block* b) noexcept {
    b->prev = nullptr;
    b->next = open_;
    if (open_) open_->prev = b;
    open_ = b;
    b->listed = true;
}

void* SlotPool::Allocate() noexcept {
#ifdef PV_SLOTPOOL_PLAIN
    return ::operator new(slotSize_, std::nothrow);
#else
    if (perBlock_ == 0) return ::operator new(slotSize_, std::nothrow);
    std::lock_guard<std::mutex> lock(mutex_);
    Block* b = open_;
    if (!b) {
        b = NewBlock();
        if (!b) return nullptr;
        PushOpen(b);
    }
    void* slot;
    // Reusing freed slots first leaves the untouched rest of the block unfaulted for longer.
    if (b->freeList) {
        slot = b->freeList;
        b->freeList = *static_cast<void**>(slot);
    } else {
        slot = reinterpret_cast<char*>(b) + firstSlot_ + b->carved * slotSize_;
        ++b->carved;
    }
    if (b->used++ == 0) --emptyBlocks_;
    // Keeps the rule that the head of open_ has a slot to give, which lets Allocate skip a search.
    if (!b->freeList && b->carved == perBlock_) Unlink(b);  // full
    return slot;
#endif
}

void SlotPool::Free(void* slot) noexcept {
    if (!slot) return;
#ifdef PV_SLOTPOOL_PLAIN
    ::operator delete(slot);
#else
    if (perBlock_ == 0) {
        ::operator delete(slot);
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    auto* b = reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(slot) & ~std::uintptr_t(kBlockSize - 1));
    *static_cast<void**>(slot) = b->freeList;
    b->freeList = slot;
    // An unlisted block was full until now.
    if (!b->listed) PushOpen(b);
    // emptyBlocks_ does not count this block yet, so 1 means another empty one is already kept.
    if (--b->used == 0) {
        // One empty block stays for the next listing; further ones go.
        if (emptyBlocks_ >= 1) {
            Unlink(b);
            b->~Block();
            ::munmap(b, kBlockSize);
            --blocks_;
        } else {
            ++emptyBlocks_;
        }
    }
#endif
}

}  // namespace pv::memory
