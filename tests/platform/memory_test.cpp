#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/memory/MacMemory.h"

namespace {

TEST(Memory, PointersAreZeroedAndSized) {
    for (Size n : {Size(0), Size(1), Size(7), Size(4096)}) {
        Ptr p = NewPtr(n);
        ASSERT_NE(p, nullptr) << n;
        EXPECT_EQ(MemError(), noErr);
        EXPECT_EQ(GetPtrSize(p), n);
        for (Size i = 0; i < n; ++i) ASSERT_EQ(p[i], 0);
        DisposePtr(p);
    }
}

TEST(Memory, FailedAllocationGivesNilAndMemFull) {
    EXPECT_EQ(NewPtr(-1), nullptr);
    EXPECT_EQ(MemError(), memFullErr);
    pv::memory::SetAllocationLimit(1000);
    EXPECT_EQ(NewHandle(pv::memory::AllocationLimit() + 1), nullptr);
    EXPECT_EQ(MemError(), memFullErr);
    pv::memory::SetAllocationLimit(0);

    pv::memory::InjectAllocationFailureAfter(1);
    Ptr first = NewPtrClear(16);
    Ptr second = NewPtrClear(16);
    pv::memory::ClearFailureInjection();
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(MemError(), memFullErr);
    DisposePtr(first);
}

TEST(Memory, PointerDoesNotMoveWhenGrowing) {
    Ptr p = NewPtr(8);
    SetPtrSize(p, 4);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(GetPtrSize(p), 4);
    SetPtrSize(p, 8);
    EXPECT_EQ(MemError(), noErr);
    SetPtrSize(p, 9);
    EXPECT_EQ(MemError(), memFullErr);
    EXPECT_EQ(GetPtrSize(p), 8);
    DisposePtr(p);
}

TEST(Memory, HandlesGrowKeepContentsAndZeroTheRest) {
    Handle h = NewHandle(4);
    ASSERT_NE(h, nullptr);
    std::memcpy(*h, "abcd", 4);
    SetHandleSize(h, 100000);
    ASSERT_EQ(MemError(), noErr);
    EXPECT_EQ(GetHandleSize(h), 100000);
    EXPECT_EQ(std::memcmp(*h, "abcd", 4), 0);
    for (int i = 4; i < 100000; ++i) ASSERT_EQ((*h)[i], 0);
    DisposeHandle(h);
}

TEST(Memory, LockedHandleCannotMove) {
    Handle h = NewHandle(16);
    HLock(h);
    EXPECT_TRUE(HGetState(h) & kHandleLockedMask);
    SetHandleSize(h, 1 << 20);
    EXPECT_EQ(MemError(), memFullErr);
    EXPECT_EQ(GetHandleSize(h), 16);
    HUnlock(h);
    EXPECT_FALSE(HGetState(h) & kHandleLockedMask);
    SetHandleSize(h, 1 << 20);
    EXPECT_EQ(MemError(), noErr);
    DisposeHandle(h);
}

TEST(Memory, HandleCopiesAndAppends) {
    Handle a = nullptr;
    ASSERT_EQ(PtrToHand("xyz", &a, 3), noErr);
    Handle b = a;
    ASSERT_EQ(HandToHand(&b), noErr);
    EXPECT_NE(a, b);
    ASSERT_EQ(HandAndHand(a, b), noErr);
    ASSERT_EQ(GetHandleSize(b), 6);
    EXPECT_EQ(std::memcmp(*b, "xyzxyz", 6), 0);
    ASSERT_EQ(HandAndHand(b, b), noErr);
    EXPECT_EQ(GetHandleSize(b), 12);
    DisposeHandle(a);
    DisposeHandle(b);
}

TEST(Memory, TempNewHandleReportsItsResult) {
    OSErr err = 1;
    Handle h = TempNewHandle(10, &err);
    EXPECT_EQ(err, noErr);
    DisposeHandle(h);
    h = TempNewHandle(-5, &err);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(err, memFullErr);
}

}  // namespace

namespace {

// The largest block follows the machine: what the system has available and
// the limits of the process, read afresh. A request beyond them is refused
// before anything is allocated, and the refusal says which limit it met.
TEST(Memory, LimitFollowsTheMachineAndARefusalNamesItsLimit) {
    using namespace pv::memory;
    EXPECT_EQ(AllocationLimit(), 0) << "no fixed ceiling by default";
    const MachineMemory machine = CurrentMachineMemory();
    EXPECT_GT(machine.bytes, Size(0));
    EXPECT_NE(machine.limit, MemoryLimit::none);
    EXPECT_GT(MaxBlock(), Size(0));

    struct Case {
        const char* what;
        Size fixed;  // 0: follow the machine
        Size request;
        MemoryLimit limit;
        const char* words;
    };
    const Case cases[] = {
        {"more than any machine has", 0, Size(1) << 50, machine.limit, "1073741824 MB needed; "},
        {"more than the fixed limit", Size(1) << 20, (Size(1) << 20) + 1, MemoryLimit::blockLimit,
         "1 MB needed; the block-size limit set for this run leaves 1 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetAllocationLimit(c.fixed);
        TakeRefusal();
        EXPECT_EQ(NewPtr(c.request), nullptr);
        EXPECT_EQ(MemError(), memFullErr);
        const Refusal r = TakeRefusal();
        EXPECT_EQ(r.requested, c.request);
        EXPECT_EQ(r.limit, c.limit);
        EXPECT_NE(RefusalText(r).find(c.words), std::string::npos) << RefusalText(r);
        EXPECT_EQ(TakeRefusal().limit, MemoryLimit::none) << "taken once";
        SetAllocationLimit(0);
    }
    // Without a refusal the words name the limit that leaves least now.
    EXPECT_NE(RefusalText(Refusal{}).find(" leaves "), std::string::npos);

    // A block well within the machine's memory is granted (and never touched
    // beyond its first pages).
    Ptr big = NewPtr(kMachineCheckMinimum);
    EXPECT_NE(big, nullptr);
    DisposePtr(big);
}

// While a file's data bound lives, a large request above it is refused on
// this thread, before anything is allocated, and the refusal names the
// file's data; one below it, small requests, an inner bound of 0 and the
// time after the bound are not held.
TEST(Memory, ADataBoundRefusesLargeRequestsAboveItOnItsThreadOnly) {
    using namespace pv::memory;
    TakeRefusal();
    const Size bound = kMachineCheckMinimum * 2;
    {
        const ScopedDataBound grenze(bound);
        EXPECT_EQ(ScopedDataBound::Current(), bound);
        EXPECT_EQ(NewPtr(bound + 1), nullptr);
        EXPECT_EQ(MemError(), memFullErr);
        const Refusal r = TakeRefusal();
        EXPECT_EQ(r.limit, MemoryLimit::fileData);
        EXPECT_EQ(r.requested, bound + 1);
        EXPECT_EQ(r.room, bound);
        EXPECT_NE(RefusalText(r).find("what the file being read can code"), std::string::npos) << RefusalText(r);
        Ptr within = NewPtr(bound);
        EXPECT_NE(within, nullptr);
        DisposePtr(within);
        {
            const ScopedDataBound keine(0);
            Ptr lifted = NewPtr(bound + 1);
            EXPECT_NE(lifted, nullptr) << "0 lifts the outer bound";
            DisposePtr(lifted);
        }
        EXPECT_EQ(ScopedDataBound::Current(), bound) << "the outer bound returns";
        Handle h = NewHandle(bound + 1);
        EXPECT_EQ(h, nullptr) << "handles are held too";
        EXPECT_EQ(TakeRefusal().limit, MemoryLimit::fileData);
    }
    EXPECT_EQ(ScopedDataBound::Current(), Size(0));
    Ptr after = NewPtr(bound + 1);
    EXPECT_NE(after, nullptr);
    DisposePtr(after);
}

}  // namespace
