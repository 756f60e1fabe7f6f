// Faulting in the pages of a large block on a thread of its own, ahead of
// the loop that fills it: a decoder writing a picture top to bottom then
// finds its pages there (the system clears every new page, 100 ms and more
// for a picture of 24 megapixels) while it decodes on the calling thread.
// The contents are not touched; the thread is joined when the object ends,
// before the block can go.
#pragma once

#include <atomic>
#include <cstddef>
#include <thread>

namespace pv::memory {

class PagesAhead {
public:
    // Starts when `wanted` (the caller may use a second processor) and the
    // block is large enough to be worth a thread.
    PagesAhead(void* block, std::size_t length, bool wanted);
    ~PagesAhead();
    PagesAhead(const PagesAhead&) = delete;
    PagesAhead& operator=(const PagesAhead&) = delete;

    // Whether a thread was started for the block.
    bool Started() const { return thread_.joinable(); }

    // Blocks from this length on.
    static constexpr std::size_t kMinimum = std::size_t(16) << 20;

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace pv::memory
