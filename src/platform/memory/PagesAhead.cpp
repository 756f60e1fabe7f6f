#include "platform/memory/PagesAhead.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace pv::memory {

namespace {

// Pages faulted in per step; the thread looks at its stop flag between steps.
constexpr std::size_t kStep = std::size_t(2) << 20;

}  // namespace

PagesAhead::PagesAhead(void* block, std::size_t length, bool wanted) {
#ifdef MADV_POPULATE_WRITE
    if (!wanted || !block || length < kMinimum) return;
    const std::size_t page = std::size_t(std::max(4096L, sysconf(_SC_PAGESIZE)));
    // Whole pages inside the block only.
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(block) + page - 1) / page * page;
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(block) + length) / page * page;
    if (end <= first) return;
    try {
        thread_ = std::thread([this, first, end] {
            for (std::uintptr_t at = first; at < end && !stop_.load(std::memory_order_relaxed); at += kStep) {
                const std::size_t n = std::min<std::size_t>(kStep, end - at);
                // Refused by an older system: the decoder's own writes fault the pages in.
                if (madvise(reinterpret_cast<void*>(at), n, MADV_POPULATE_WRITE) != 0) break;
            }
        });
    } catch (...) {
        // No thread: the pages come as the block is filled.
    }
#else
    (void)block;
    (void)length;
    (void)wanted;
#endif
}

PagesAhead::~PagesAhead() {
    stop_.store(true, std::memory_order_relaxed);
    if (thread_.joinable()) thread_.join();
}

}  // namespace pv::memory
