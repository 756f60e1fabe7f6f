// Every dialog template in the application's own resources can be opened and
// its items are usable: each has a rectangle, and each item that is a control
// has its control. A help-text list ('STR#' 12000 + id), when present, has no
// more texts than the dialog has items.
#include <gtest/gtest.h>

#include <vector>

#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"

namespace {

std::vector<SInt16> ApplicationDialogIds() {
    std::vector<SInt16> ids;
    const ResFileRefNum saved = CurResFile();
    UseResFile(pv::res::ApplicationResFile());
    SetResLoad(false);
    const ResourceCount n = Count1Resources(FourCC("DLOG"));
    for (ResourceIndex i = 1; i <= n; ++i) {
        Handle h = Get1IndResource(FourCC("DLOG"), i);
        if (!h) continue;
        ResID id = 0;
        ResType type = 0;
        GetResInfo(h, &id, &type, nullptr);
        ids.push_back(id);
    }
    SetResLoad(true);
    UseResFile(saved);
    return ids;
}

SInt32 StringListCount(SInt32 listId) {
    if (listId > 32767) return 0;
    Handle h = GetResource(FourCC("STR#"), SInt16(listId));
    if (!h || !*h || GetHandleSize(h) < 2) return 0;
    const auto* p = reinterpret_cast<const UInt8*>(*h);
    return (SInt32(p[0]) << 8) | p[1];
}

TEST(DialogResources, EveryDialogOpensWithUsableItems) {
    pv::ui::driver::Reset();
    ASSERT_EQ(pv::res::OpenApplicationResources(), noErr);
    const std::vector<SInt16> ids = ApplicationDialogIds();
    ASSERT_FALSE(ids.empty());
    for (SInt16 id : ids) {
        SCOPED_TRACE("DLOG " + std::to_string(id));
        DialogRef d = GetNewDialog(id, nullptr, kFirstWindowOfClass);
        ASSERT_NE(d, nullptr);
        const DialogItemIndex count = CountDITL(d);
        EXPECT_GT(count, 0);
        for (DialogItemIndex item = 1; item <= count; ++item) {
            SCOPED_TRACE("item " + std::to_string(item));
            DialogItemType kind = -1;
            Handle handle = nullptr;
            Rect box{};
            GetDialogItem(d, item, &kind, &handle, &box);
            EXPECT_LT(box.top, box.bottom);
            EXPECT_LT(box.left, box.right);
            const DialogItemType plain = DialogItemType(kind & ~kItemDisableBit);
            // User items get their drawing procedure from the code; every
            // other kind is a control from the start.
            if (plain != kUserDialogItem) {
                EXPECT_NE(handle, nullptr);
                ControlRef control = nullptr;
                EXPECT_EQ(GetDialogItemAsControl(d, item, &control), noErr);
                EXPECT_NE(control, nullptr);
            }
        }
        EXPECT_LE(StringListCount(12000 + SInt32(id)), count);
        DisposeDialog(d);
    }
    pv::ui::driver::Reset();
}

}  // namespace
