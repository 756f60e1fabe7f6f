#include <gtest/gtest.h>

#include <cstring>

#include "bridges/PrvMemory.h"
#include "platform/corefoundation/CFString.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"

namespace {

TEST(PrvMemory, NewPtrClearIsZeroOverItsWholeSize) {
    for (SInt32 n : {0, 1, 7, 65536}) {
        Ptr p = PrvNewPtrClear(n);
        ASSERT_NE(p, nullptr) << n;
        EXPECT_EQ(GetPtrSize(p), n);
        for (SInt32 i = 0; i < n; ++i) ASSERT_EQ(p[i], 0) << n << " at " << i;
        PrvDisposePtr(&p);
        EXPECT_EQ(p, nullptr);
    }
}

TEST(PrvMemory, NewPtrClearGivesNilWhenRefused) {
    EXPECT_EQ(PrvNewPtrClear(-1), nullptr);
    pv::memory::InjectAllocationFailureAfter(0);
    Ptr p = PrvNewPtrClear(16);
    pv::memory::ClearFailureInjection();
    EXPECT_EQ(p, nullptr);
}

// Every dispose helper accepts nil, leaves nil, and releases only once when
// called twice through the same variable (the sanitizer build would report a
// second release).
TEST(PrvMemory, DisposeHelpersClearTheVariable) {
    Ptr p = PrvNewPtrClear(32);
    ASSERT_NE(p, nullptr);
    PrvDisposePtr(&p);
    EXPECT_EQ(p, nullptr);
    PrvDisposePtr(&p);
    EXPECT_EQ(p, nullptr);
    PrvDisposePtr(nullptr);

    Handle h = NewHandle(32);
    ASSERT_NE(h, nullptr);
    PrvDisposeHandle(&h);
    EXPECT_EQ(h, nullptr);
    PrvDisposeHandle(&h);
    EXPECT_EQ(h, nullptr);
    PrvDisposeHandle(nullptr);
}

TEST(PrvMemory, CFReleaseDropsOneReferenceAndClears) {
    CFStringRef s = CFStringCreateWithCString(kCFAllocatorDefault, "name", kCFStringEncodingUTF8);
    ASSERT_NE(s, nullptr);
    CFRetain(s);
    CFStringRef other = s;
    PrvCFRelease(&s);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(CFGetRetainCount(other), 1);
    PrvCFRelease(&s);  // nil: nothing happens
    CFTypeRef any = other;
    PrvCFRelease(&any);
    EXPECT_EQ(any, nullptr);
}

TEST(PrvMemory, DerefHandleGivesTheData) {
    Handle h = NewHandle(4);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(PrvDerefHandle(h), *h);
    EXPECT_EQ(PrvDerefHandle(nullptr), nullptr);
    DisposeHandle(h);
}

TEST(PrvMemory, ResizeKeepsContentsWhetherInPlaceOrMoved) {
    // Grows beyond the block: it moves, the old bytes come first, the rest is zero.
    Ptr p = PrvNewPtrClear(8);
    std::memcpy(p, "abcdefgh", 8);
    PrvResizePtr(&p, 4096);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(GetPtrSize(p), 4096);
    EXPECT_EQ(std::memcmp(p, "abcdefgh", 8), 0);
    for (int i = 8; i < 4096; ++i) ASSERT_EQ(p[i], 0) << i;

    // Shrinks and grows back in place: the block stays where it is.
    Ptr before = p;
    PrvResizePtr(&p, 4);
    EXPECT_EQ(p, before);
    EXPECT_EQ(GetPtrSize(p), 4);
    PrvResizePtr(&p, 8);
    EXPECT_EQ(p, before);
    EXPECT_EQ(std::memcmp(p, "abcd", 4), 0);
    PrvDisposePtr(&p);

    // A nil variable gets a new zeroed block.
    PrvResizePtr(&p, 16);
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 16; ++i) ASSERT_EQ(p[i], 0);
    PrvDisposePtr(&p);
}

TEST(PrvMemory, ResizeFailureClearsTheVariable) {
    Ptr p = PrvNewPtrClear(8);
    pv::memory::InjectAllocationFailureAfter(0);
    PrvResizePtr(&p, 1 << 20);
    pv::memory::ClearFailureInjection();
    EXPECT_EQ(p, nullptr);

    p = PrvNewPtrClear(8);
    PrvResizePtr(&p, -1);
    EXPECT_EQ(p, nullptr);
}

TEST(PrvMemory, ControlAndTextEditDisposersClearTheVariable) {
    pv::ui::driver::Reset();
    const Rect bounds{100, 100, 200, 300};
    WindowRef w = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &bounds, &w), noErr);
    const Rect r{10, 10, 30, 90};
    ControlRef c = NewControl(w, &r, Str255("OK"), true, 0, 0, 1, pushButProc, nullptr);
    ASSERT_NE(c, nullptr);
    PrvDisposeControl(&c);
    EXPECT_EQ(c, nullptr);
    PrvDisposeControl(&c);  // a second dispose does nothing
    TEHandle te = TENew(&r, &r);
    ASSERT_NE(te, nullptr);
    PrvTEDispose(&te);
    EXPECT_EQ(te, nullptr);
    PrvTEDispose(&te);
    DisposeWindow(w);
}

}  // namespace
