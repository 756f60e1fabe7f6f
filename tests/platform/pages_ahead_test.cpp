// A large block's pages faulted in on a thread of its own ahead of the loop
// that fills it: the pages become resident, the contents stay, and nothing
// starts for a small block or when no second processor is to be used.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/memory/MacMemory.h"
#include "platform/memory/PagesAhead.h"

namespace {

const std::size_t kSeite = std::size_t(sysconf(_SC_PAGESIZE));

// How many pages of the block are resident.
std::size_t ResidentPages(const char* p, std::size_t n) {
    std::vector<unsigned char> vec((n + kSeite - 1) / kSeite);
    EXPECT_EQ(mincore(const_cast<char*>(p), n, vec.data()), 0);
    std::size_t resident = 0;
    for (unsigned char v : vec) resident += v & 1;
    return resident;
}

TEST(PagesAhead, FaultsInALargeBlockAndLeavesItsContents) {
    const std::size_t n = pv::memory::PagesAhead::kMinimum * 2;
    Ptr p = NewPtr(Size(n));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % kSeite, 0u);
    // Fresh pages are not resident; a few written ones hold their bytes.
    EXPECT_LT(ResidentPages(p, n), n / kSeite / 2);
    std::memset(p + 5 * kSeite, 0x5A, 100);
    std::memset(p + n - 100, 0xA5, 100);
    bool whole = false;
    {
        const pv::memory::PagesAhead ahead(p, n, true);
        ASSERT_TRUE(ahead.Started());
        // It runs beside this thread; given time, every page is there.
        for (int i = 0; i < 500 && !whole; ++i) {
            whole = ResidentPages(p, n) == n / kSeite;
            if (!whole) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    EXPECT_TRUE(whole);
    for (std::size_t i = 0; i < 100; ++i) {
        ASSERT_EQ(UInt8(p[5 * kSeite + i]), 0x5A) << i;
        ASSERT_EQ(UInt8(p[n - 100 + i]), 0xA5) << i;
    }
    // The rest is still zero.
    for (std::size_t i = 0; i < n - 100; i += 4099)
        if (i < 5 * kSeite || i >= 5 * kSeite + 100) ASSERT_EQ(p[i], 0) << i;
    DisposePtr(p);
}

TEST(PagesAhead, StartsNothingForSmallBlocksOrOneProcessor) {
    std::vector<char> klein(pv::memory::PagesAhead::kMinimum - 1);
    EXPECT_FALSE(pv::memory::PagesAhead(klein.data(), klein.size(), true).Started());
    Ptr p = NewPtr(Size(pv::memory::PagesAhead::kMinimum));
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(pv::memory::PagesAhead(p, pv::memory::PagesAhead::kMinimum, false).Started());
    EXPECT_FALSE(pv::memory::PagesAhead(nullptr, pv::memory::PagesAhead::kMinimum, true).Started());
    // Ended at once: the thread stops between its steps and is joined.
    { const pv::memory::PagesAhead ahead(p, pv::memory::PagesAhead::kMinimum, true); }
    DisposePtr(p);
}

}  // namespace
