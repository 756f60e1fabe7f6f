// Records of one size that are made and freed by the thousand (the entries of
// a folder listing) taken from blocks of 2 MiB instead of one allocation
// each. A block is asked of the kernel as huge pages where it allows them, so
// that filling it costs one page fault instead of one per 4 KiB (15 MB of
// fresh memory for 10,000 entries of a folder took longer to fault in than
// the rest of reading them). A block that becomes empty goes back to the
// system, except one kept for the next listing. Safe to use from any thread.
// Under the address sanitizer every slot is an allocation of its own, so that
// misuse of a freed slot is still reported.
#pragma once

#include <cstddef>
#include <mutex>

namespace pv::memory {

class SlotPool {
public:
    static constexpr std::size_t kBlockSize = std::size_t(2) << 20;

    explicit SlotPool(std::size_t slotSize);
    ~SlotPool();
    SlotPool(const SlotPool&) = delete;
    SlotPool& operator=(const SlotPool&) = delete;

    // A slot of at least the pool's slot size, aligned for any type; nullptr
    // when the system has no memory. Its contents are undefined.
    void* Allocate() noexcept;
    // Gives back a slot of this pool (nullptr is ignored).
    void Free(void* slot) noexcept;

    std::size_t SlotSize() const { return slotSize_; }
    // How many slots a block holds (0 when slots are allocations of their own).
    std::size_t SlotsPerBlock() const;
    // The blocks held from the system now.
    std::size_t Blocks() const;

private:
    struct Block;
    Block* NewBlock() noexcept;
    void Unlink(Block* b) noexcept;
    void PushOpen(Block* b) noexcept;

    std::size_t slotSize_;
    std::size_t firstSlot_;  // offset of the first slot in a block
    std::size_t perBlock_;
    mutable std::mutex mutex_;
    Block* open_ = nullptr;  // blocks with a free slot, the most recently used first
    std::size_t blocks_ = 0;
    std::size_t emptyBlocks_ = 0;
};

}  // namespace pv::memory
