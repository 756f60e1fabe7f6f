// The pool of equal-sized slots that browser entries come from: slots do not
// overlap and keep what is written into them, freed slots are used again,
// and blocks go back to the system when their slots are freed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/memory/SlotPool.h"
#include "records/BrowserRecords.h"

namespace {

using pv::memory::SlotPool;

// Each slot filled with a byte of its own index.
void Fill(const std::vector<void*>& slots, std::size_t size) {
    for (std::size_t i = 0; i < slots.size(); ++i) std::memset(slots[i], int(i * 131 % 251), size);
}

bool Intact(const std::vector<void*>& slots, std::size_t size) {
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const auto* p = static_cast<const unsigned char*>(slots[i]);
        for (std::size_t k = 0; k < size; ++k)
            if (p[k] != (i * 131 % 251)) return false;
    }
    return true;
}

TEST(SlotPool, SlotsAreSeparateAlignedAndBlocksGoBack) {
    for (std::size_t size : {std::size_t(1), std::size_t(24), std::size_t(1500), sizeof(Browserdateirec)}) {
        SCOPED_TRACE(size);
        SlotPool pool(size);
        ASSERT_GE(pool.SlotSize(), size);
        const std::size_t per = pool.SlotsPerBlock();
        // Three blocks and a half.
        const std::size_t count = per ? per * 3 + per / 2 : 5000;
        std::vector<void*> slots;
        for (std::size_t i = 0; i < count; ++i) {
            void* p = pool.Allocate();
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u);
            slots.push_back(p);
        }
        Fill(slots, size);
        ASSERT_TRUE(Intact(slots, size));
        if (per) EXPECT_EQ(pool.Blocks(), 4u);
        // Every other slot freed and taken again: the others keep their bytes.
        for (std::size_t i = 0; i < slots.size(); i += 2) pool.Free(slots[i]);
        for (std::size_t i = 0; i < slots.size(); i += 2) slots[i] = pool.Allocate();
        if (per) EXPECT_EQ(pool.Blocks(), 4u);  // the freed slots were used again
        Fill(slots, size);
        EXPECT_TRUE(Intact(slots, size));
        for (void* p : slots) pool.Free(p);
        if (per) EXPECT_EQ(pool.Blocks(), 1u);  // one empty block is kept
        pool.Free(nullptr);
    }
}

TEST(SlotPool, ThreadsTakeAndGiveSlots) {
    SlotPool pool(200);
    std::vector<std::thread> threads;
    std::vector<int> ok(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            std::vector<void*> mine;
            for (int round = 0; round < 20; ++round) {
                for (int i = 0; i < 500; ++i) mine.push_back(pool.Allocate());
                for (void* p : mine) std::memset(p, t + 1, 200);
                bool same = true;
                for (void* p : mine) same = same && static_cast<unsigned char*>(p)[199] == t + 1;
                ok[std::size_t(t)] = same ? 1 : 0;
                if (!same) break;
                for (void* p : mine) pool.Free(p);
                mine.clear();
            }
        });
    }
    for (std::thread& t : threads) t.join();
    for (int t = 0; t < 4; ++t) EXPECT_TRUE(ok[std::size_t(t)]) << t;
    if (pool.SlotsPerBlock()) EXPECT_LE(pool.Blocks(), 1u);
}

}  // namespace
