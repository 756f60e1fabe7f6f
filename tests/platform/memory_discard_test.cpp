// Large pointer blocks on pages of their own, and giving parts of them back
// to the system while the block lives.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/memory/MacMemory.h"

namespace {

const Size kSeite = Size(sysconf(_SC_PAGESIZE));

// Whether the page holding `p` is resident.
bool Resident(const char* p) {
    const auto adresse = reinterpret_cast<std::uintptr_t>(p) / std::uintptr_t(kSeite) * std::uintptr_t(kSeite);
    unsigned char vec = 0;
    EXPECT_EQ(mincore(reinterpret_cast<void*>(adresse), std::size_t(kSeite), &vec), 0);
    return (vec & 1) != 0;
}

TEST(MemoryDiscard, LargeBlocksArePageAlignedZeroedAndSized) {
    const Size n = pv::memory::kPageBackedPtrMinimum + 123;
    Ptr p = NewPtr(n);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % std::uintptr_t(kSeite), 0u);
    EXPECT_EQ(GetPtrSize(p), n);
    for (Size i = 0; i < n; i += 4093) ASSERT_EQ(p[i], 0) << i;
    EXPECT_EQ(p[n - 1], 0);
    SetPtrSize(p, n - 100);  // shrinking works in place
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(GetPtrSize(p), n - 100);
    SetPtrSize(p, n + 1);  // a nonrelocatable block does not grow
    EXPECT_EQ(MemError(), memFullErr);
    DisposePtr(p);
    EXPECT_EQ(MemError(), noErr);
}

TEST(MemoryDiscard, WholePagesInsideTheRangeReadZeroAndLeaveMemory) {
    const Size n = 8 * kSeite + pv::memory::kPageBackedPtrMinimum;
    Ptr p = NewPtr(n);
    ASSERT_NE(p, nullptr);
    std::memset(p, 0xAB, std::size_t(n));
    const Size anfang = 2 * kSeite + 100;  // inside page 2
    const Size laenge = 5 * kSeite;        // ends inside page 7
    ASSERT_TRUE(Resident(p + 4 * kSeite));
    pv::memory::DiscardPtrRange(p, anfang, laenge);

    // Page 2 (partly outside) and page 7 (partly outside) keep their bytes;
    // pages 3 to 6 read as zero and are no longer resident.
    for (Size i = 0; i < n; ++i) {
        const bool weg = i >= 3 * kSeite && i < 7 * kSeite;
        ASSERT_EQ(UInt8(p[i]), weg ? 0 : 0xAB) << i;
    }
    DisposePtr(p);

    Ptr q = NewPtr(n);
    ASSERT_NE(q, nullptr);
    std::memset(q, 0x11, std::size_t(n));
    pv::memory::DiscardPtrRange(q, 0, 4 * kSeite);
    for (Size s = 0; s < 4; ++s) EXPECT_FALSE(Resident(q + s * kSeite)) << s;
    EXPECT_TRUE(Resident(q + 4 * kSeite));
    // The pages are usable again, fresh and zero.
    q[10] = 5;
    EXPECT_EQ(q[10], 5);
    EXPECT_EQ(q[11], 0);
    DisposePtr(q);
}

TEST(MemoryDiscard, OtherPointersAndRangesAreLeftAlone) {
    const Size gross = pv::memory::kPageBackedPtrMinimum + 4 * kSeite;
    Ptr p = NewPtr(gross);
    ASSERT_NE(p, nullptr);
    std::memset(p, 0x77, std::size_t(gross));
    Ptr klein = NewPtr(3 * kSeite);
    ASSERT_NE(klein, nullptr);
    std::memset(klein, 0x77, std::size_t(3 * kSeite));
    std::vector<char> fremd(std::size_t(gross), 0x77);

    struct Fall {
        const char* name;
        Ptr block;
        Size offset, laenge;
    };
    const Fall faelle[] = {
        {"nil", nullptr, 0, gross},
        {"small block", klein, 0, 3 * kSeite},
        {"inside a block", p + kSeite, 0, 2 * kSeite},
        {"foreign memory", fremd.data(), 0, gross},
        {"negative offset", p, -kSeite, 3 * kSeite},
        {"empty range", p, kSeite, 0},
        {"negative length", p, kSeite, -5},
        {"offset past the end", p, gross, kSeite},
    };
    for (const Fall& f : faelle) pv::memory::DiscardPtrRange(f.block, f.offset, f.laenge);
    for (Size i = 0; i < gross; ++i) ASSERT_EQ(p[i], 0x77) << i;
    for (Size i = 0; i < 3 * kSeite; ++i) ASSERT_EQ(klein[i], 0x77) << i;
    for (char c : fremd) ASSERT_EQ(c, 0x77);

    // A range past the end is cut at the block's end.
    pv::memory::DiscardPtrRange(p, gross - 2 * kSeite - gross % kSeite, 10 * kSeite);
    EXPECT_EQ(p[gross - 1], 0);
    EXPECT_EQ(p[0], 0x77);

    // A block that was disposed of is no block any more.
    DisposePtr(p);
    pv::memory::DiscardPtrRange(p, 0, gross);
    DisposePtr(klein);
}

}  // namespace

// Pages moved from the front of a block to a part not yet filled: their
// bytes arrive unchanged and resident, the range they left reads as zero,
// the rest of the block is untouched, and ranges that are not whole pages
// of the block, that meet, or that belong to no page-backed block are
// refused without a change.
TEST(MemoryDiscard, MovedPagesKeepTheirBytesAndLeaveZeroBehind) {
    const Size n = pv::memory::kPageBackedPtrMinimum + 16 * kSeite;
    Ptr p = NewPtr(n);
    ASSERT_NE(p, nullptr);
    for (Size i = 0; i < n; ++i) p[i] = char(i % 251);
    const Size von = kSeite, laenge = 3 * kSeite, nach = 10 * kSeite;
    ASSERT_TRUE(pv::memory::MovePtrPages(p, von, laenge, nach));
    for (Size i = 0; i < n; ++i) {
        UInt8 erwartet = UInt8(i % 251);
        if (i >= von && i < von + laenge) erwartet = 0;
        if (i >= nach && i < nach + laenge) erwartet = UInt8((i - nach + von) % 251);
        ASSERT_EQ(UInt8(p[i]), erwartet) << i;
    }
    EXPECT_TRUE(Resident(p + nach));
    // The range left behind holds fresh pages again.
    p[von + 5] = 9;
    EXPECT_EQ(p[von + 5], 9);

    const std::vector<UInt8> vorher(p, p + n);
    EXPECT_FALSE(pv::memory::MovePtrPages(p, von + 1, laenge, nach));          // not on a page
    EXPECT_FALSE(pv::memory::MovePtrPages(p, von, laenge, von + kSeite));     // ranges meet
    EXPECT_FALSE(pv::memory::MovePtrPages(p, von, laenge, n / kSeite * kSeite));  // past the block
    EXPECT_FALSE(pv::memory::MovePtrPages(p, von, 0, nach));
    Ptr klein = NewPtr(3 * kSeite);
    ASSERT_NE(klein, nullptr);
    EXPECT_FALSE(pv::memory::MovePtrPages(klein, 0, kSeite, kSeite));         // not page-backed
    EXPECT_FALSE(pv::memory::MovePtrPages(nullptr, 0, kSeite, kSeite));
    EXPECT_TRUE(std::vector<UInt8>(p, p + n) == vorher);
    DisposePtr(klein);
    DisposePtr(p);
}

namespace {

// A block disposed of lends its pages to the next block of its length, which
// reads as zero all the same: every byte the first one wrote, those beyond
// its size after it shrank, and pages it gave back or moved.
TEST(MemoryDiscard, ReusedPagesOfADisposedBlockReadZero) {
    const Size n = pv::memory::kPageBackedPtrMinimum + 5 * kSeite + 17;
    const std::vector<char> null(static_cast<std::size_t>(n), 0);
    for (int art = 0; art < 3; ++art) {
        SCOPED_TRACE(art);
        Ptr a = NewPtr(n);
        ASSERT_NE(a, nullptr);
        std::memset(a, 0xAB, std::size_t(n));
        if (art == 1) SetPtrSize(a, n - 3 * kSeite);
        if (art == 2) {
            pv::memory::DiscardPtrRange(a, 0, 2 * kSeite);
            std::memset(a, 0xCD, std::size_t(kSeite));
            ASSERT_TRUE(pv::memory::MovePtrPages(a, 0, kSeite, 4 * kSeite));
        }
        DisposePtr(a);
        Ptr b = NewPtr(n);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b, a);  // the same pages
        EXPECT_EQ(GetPtrSize(b), n);
        EXPECT_EQ(std::memcmp(b, null.data(), null.size()), 0);
        SetPtrSize(b, n - 1);
        DisposePtr(b);
    }
    // Another length takes pages of its own.
    Ptr c = NewPtr(n);
    std::memset(c, 0x11, std::size_t(n));
    DisposePtr(c);
    Ptr d = NewPtr(n + 2 * kSeite);
    ASSERT_NE(d, nullptr);
    EXPECT_NE(d, c);
    EXPECT_EQ(std::memcmp(d, null.data(), null.size()), 0);
    DisposePtr(d);
}

}  // namespace
