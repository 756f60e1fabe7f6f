// Shared set-up of the dialog engine tests: a resource file held in memory
// with small dialogs ('DLOG' + 'DITL' in their classic layouts, written here
// byte by byte), and a fixture that resets the window server, the open-dialog
// stack and the settings the engine reads.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ModalDialogs.h"
#include "platform/resfork_builder.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/HelpTags.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Scrap.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextEdit.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Globals.h"

namespace pvtest {

struct TestItem {
    UInt8 kind;  // with 0x80 for disabled
    Rect box;
    std::string text;  // buttons, checkboxes, static and edit texts
};

inline void PutRectBytes(std::vector<UInt8>& v, const Rect& r) {
    Put16(v, UInt16(r.top));
    Put16(v, UInt16(r.left));
    Put16(v, UInt16(r.bottom));
    Put16(v, UInt16(r.right));
}

// 'DITL' layout: count - 1, then per item a placeholder, the rectangle, the
// kind, the data's length and the data padded to an even length.
inline std::vector<UInt8> DitlBytes(const std::vector<TestItem>& items) {
    std::vector<UInt8> v;
    Put16(v, UInt16(items.size() - 1));
    for (const TestItem& it : items) {
        Put32(v, 0);
        PutRectBytes(v, it.box);
        v.push_back(it.kind);
        v.push_back(UInt8(it.text.size()));
        v.insert(v.end(), it.text.begin(), it.text.end());
        if (it.text.size() & 1) v.push_back(0);
    }
    return v;
}

// 'DLOG' layout: bounds, procID, visible, pad, close box, pad, refCon, item
// list id, title, pad to even, position (0: the bounds as given).
inline std::vector<UInt8> DlogBytes(const Rect& bounds, SInt16 ditlId, bool visible = true) {
    std::vector<UInt8> v;
    PutRectBytes(v, bounds);
    Put16(v, 5);  // movable modal
    v.push_back(visible ? 1 : 0);
    v.push_back(0);
    v.push_back(0);
    v.push_back(0);
    Put32(v, 0);
    Put16(v, UInt16(ditlId));
    const std::string title = "Test";
    v.push_back(UInt8(title.size()));
    v.insert(v.end(), title.begin(), title.end());
    if (v.size() & 1) v.push_back(0);
    Put16(v, 0);
    return v;
}

// 'STR#' layout: count, then Pascal strings.
inline std::vector<UInt8> StrListBytes(const std::vector<std::string>& items) {
    std::vector<UInt8> v;
    Put16(v, UInt16(items.size()));
    for (const std::string& s : items) {
        v.push_back(UInt8(s.size()));
        v.insert(v.end(), s.begin(), s.end());
    }
    return v;
}

// Dialog 483 (fitted to the screen by Dialogzeichnen): nine static texts.
// Dialog 700: OK, Cancel, an edit text, a checkbox and a static text, with
// help texts for items 1 and 4 ('STR#' 12700). Dialog 701: a second, small
// one for nesting. Both at global (100, 100) by their templates.
inline constexpr SInt16 kTestDialog = 700;
inline constexpr SInt16 kTestDialog2 = 701;
inline const Rect kTestDialogBounds{100, 100, 260, 420};  // global content: top, left, bottom, right

inline std::vector<TestItem> TestDialogItems() {
    return {
        {4, Rect{120, 230, 140, 300}, "OK"},
        {4, Rect{120, 140, 140, 210}, "Cancel"},
        {16, Rect{20, 20, 36, 200}, "hello"},
        {5, Rect{50, 20, 66, 200}, "Option"},
        {8 | 0x80, Rect{80, 20, 96, 300}, "A label"},
    };
}

class DialogResources {
public:
    DialogResources() {
        std::vector<TestType> types;
        types.push_back(TestType{FourCC("DLOG"),
                                 {TestResource{kTestDialog, "", 0, DlogBytes(kTestDialogBounds, kTestDialog)},
                                  TestResource{kTestDialog2, "", 0, DlogBytes(Rect{150, 150, 230, 390}, kTestDialog2)},
                                  TestResource{483, "", 0, DlogBytes(Rect{200, 200, 400, 600}, 483)}}});
        std::vector<TestItem> screenItems;
        for (short i = 0; i < 8; ++i) screenItems.push_back({8 | 0x80, Rect{short(10 + 20 * i), 10, short(26 + 20 * i), 100}, "x"});
        screenItems.push_back({8 | 0x80, Rect{10, 120, 50, 300}, "stretched"});
        types.push_back(TestType{FourCC("DITL"),
                                 {TestResource{kTestDialog, "", 0, DitlBytes(TestDialogItems())},
                                  TestResource{kTestDialog2, "", 0,
                                               DitlBytes({{4, Rect{40, 150, 60, 220}, "OK"},
                                                          {8 | 0x80, Rect{10, 10, 26, 220}, "Nested"}})},
                                  TestResource{483, "", 0, DitlBytes(screenItems)}}});
        types.push_back(TestType{FourCC("STR#"),
                                 {TestResource{SInt16(12000 + kTestDialog), "", 0,
                                               StrListBytes({"Accepts the settings.", "", "", "Turns the option on."})}}});
        ref_ = pv::res::OpenResourceBytes(BuildFork(types), fsRdPerm);
    }
    ~DialogResources() {
        if (ref_ != kResFileNotOpened) CloseResFile(ref_);
    }
    bool ok() const { return ref_ != kResFileNotOpened; }
    ResFileRefNum ref() const { return ref_; }

private:
    ResFileRefNum ref_ = kResFileNotOpened;
};

inline void ResetDialogStack() {
    for (SInt32 i = 0; i < kDialogStackMax; ++i) {
        G_dialogarr[i] = nullptr;
        G_dialogindex[i] = 0;
    }
    G_dialoganz = 0;
}

// The global centre of a dialog item.
inline Point ItemCenter(DialogRef dialog, DialogItemIndex item) {
    DialogItemType kind = 0;
    Handle h = nullptr;
    Rect box{};
    GetDialogItem(dialog, item, &kind, &h, &box);
    Rect content{};
    GetWindowBounds(GetDialogWindow(dialog), kWindowContentRgn, &content);
    return Point{short(content.top + (box.top + box.bottom) / 2), short(content.left + (box.left + box.right) / 2)};
}

inline Rect ContentOf(WindowRef w) {
    Rect r{};
    GetWindowBounds(w, kWindowContentRgn, &r);
    return r;
}

// Handles the activate and update events that opening a window leaves, as
// the application's own loop would, so that queued input comes next.
inline void SettleEvents() {
    EventRecord e;
    while (WaitNextEvent(activMask | updateMask, &e, 0, nullptr)) {
        if (e.what == updateEvt) {
            WindowRef w = reinterpret_cast<WindowRef>(e.message);
            BeginUpdate(w);
            EndUpdate(w);
        }
    }
}

// Resets everything the dialog engine touches between tests.
class DialogEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::detail::ResetHelpTags();
        pv::ui::detail::ResetDialogs();
        pv::ui::detail::ResetMenus();
        pv::ui::detail::ResetScrap();
        pv::ui::SetSleepDisabled(true);
        pv::ui::SetScreenSize(1440, 900);
        ResetDialogStack();
        savedTooltips_ = G_origingParameterPtr->Displayshowtooltips;
        savedZoom_ = G_origingParameterPtr->Displayusezoomeffect;
        savedPercent_ = G_origingParameterPtr->Showpercentdialog;
        savedVerbose_ = G_origingParameterPtr->Miscverboseconsole;
        savedPos_ = *G_dialogposptr;
        G_modalmausform = 0;
        pv::foundation::ResetModalBeepCount();
    }
    void TearDown() override {
        pv::ui::driver::Reset();
        pv::ui::detail::ResetMenus();
        ResetDialogStack();
        pv::ui::SetSleepDisabled(false);
        G_origingParameterPtr->Displayshowtooltips = savedTooltips_;
        G_origingParameterPtr->Displayusezoomeffect = savedZoom_;
        G_origingParameterPtr->Showpercentdialog = savedPercent_;
        G_origingParameterPtr->Miscverboseconsole = savedVerbose_;
        *G_dialogposptr = savedPos_;
    }

private:
    SInt32 savedTooltips_ = 0;
    SInt32 savedZoom_ = 0;
    SInt32 savedPercent_ = 0;
    SInt32 savedVerbose_ = 0;
    Dialogposrec savedPos_;
};

}  // namespace pvtest
