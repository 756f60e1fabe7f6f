// Popup controls over dialog items, the style check boxes and the type
// sample, on a real dialog of the Dialog Manager driven headlessly.
#include <gtest/gtest.h>

#include "foundation/DialogItems.h"
#include "foundation/Messages.h"
#include "foundation/ditl_builder.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Screen.h"
#include "windows/PopupControls.h"

namespace {

// Opens a dialog with a popup menu and feeds it mouse events to check the popup's choice, the
// style check boxes and the drawn type sample. The enum numbers the items from 1 in the order of
// the list in SetUp, so both must change together. The five style boxes must stay consecutive,
// because the style functions are given only the first of them. Driver, dialogs, controls and
// menus are shared by all tests and are therefore reset before and after each one.
enum : SInt16 { kOK = 1, kPopup, kFett, kKursiv, kUnterstrichen, kKontur, kSchatten, kBeispiel, kGroesse };
constexpr SInt16 kMenue = 240;
constexpr SInt16 kZeile = 18;  // height of a menu row

class PopupControls : public testing::Test {
protected:
    void SetUp() override {
        Reset();
        pv::ui::SetScreenSize(640, 480);
        menu_ = NewMenu(kMenue, Str255("Sizes"));
        for (const char* e : {"Small", "Medium", "Large", "Huge"}) AppendMenuItemText(menu_, Str255(e));
        // hierMenu puts the menu into the menu list without a title in the bar. The popup is later
        // made from the number kMenue alone, so the menu has to be findable there.
        InsertMenu(menu_, hierMenu);
        dialog_ = pvtest::OpenDialog({
            {kButtonDialogItem, {260, 300, 280, 380}, "OK"},
            {kUserDialogItem, {20, 20, 40, 220}, ""},
            {kCheckBoxDialogItem, {60, 20, 78, 120}, "Bold"},
            {kCheckBoxDialogItem, {80, 20, 98, 120}, "Italic"},
            {kCheckBoxDialogItem, {100, 20, 118, 120}, "Underline"},
            {kCheckBoxDialogItem, {120, 20, 138, 120}, "Outline"},
            {kCheckBoxDialogItem, {140, 20, 158, 120}, "Shadow"},
            {kUserDialogItem, {170, 20, 220, 300}, ""},
            {kEditTextDialogItem, {60, 200, 76, 240}, "24"},
        });
        ASSERT_NE(dialog_, nullptr);
    }
    void TearDown() override { Reset(); }
    static void Reset() {
        pv::ui::driver::Reset();
        pv::ui::detail::ResetDialogs();
        pv::ui::detail::ResetControls();
        pv::ui::detail::ResetMenus();
    }
    // LocalToGlobal works in the current port, so the dialog's port is set for the conversion and
    // the caller's port put back.
    Point Global(Point p) const {
        GrafPtr alt = nullptr;
        GetPort(&alt);
        SetPortDialogPort(dialog_);
        LocalToGlobal(&p);
        SetPort(alt);
        return p;
    }
    // The press on the popup that the dialog has already seen (the button is
    // down), then the release on `item` of the popped-up menu whose current
    // item is `aktuell`.
    void Druecken(ControlRef c, SInt16 aktuell, SInt16 item) {
        Rect b{};
        GetControlBounds(c, &b);
        const Point auf = Global(Point{SInt16(b.top + 5), SInt16(b.left + 5)});
        pv::ui::driver::MouseDown(auf);
        EventRecord e;
        // Takes the press out of the queue while the button stays down, the state in which the
        // dialog hands a click to the popup.
        ASSERT_TRUE(GetNextEvent(mDownMask, &e));
        // The control's reference holds the width of the title, and the menu begins to the right
        // of it.
        const SInt32 links = b.left + SInt32(intptr_t(GetControlReference(c))) + 1;
        const Point oben = Global(Point{SInt16(b.top + 1), SInt16(links)});
        // The menu opens with its current item over the control, so the target lies as many rows
        // away as the items differ, plus half a row to hit the middle. From 2 to 3 that is 18 + 9
        // = 27 below oben.v, from 3 to 1 it is -36 + 9 = -27, above it.
        const Point ziel{SInt16(oben.v + (item - aktuell) * kZeile + kZeile / 2), SInt16(oben.h + 20)};
        pv::ui::driver::MoveMouse(ziel);
        // The release is queued before the popup runs, so that its tracking finds an end.
        pv::ui::driver::MouseUp(ziel);
    }

    DialogRef dialog_ = nullptr;
    MenuRef menu_ = nullptr;
};

TEST_F(PopupControls, PopupOverAnItemRunsItsClicks) {
    ControlRef c = nullptr;
    const Str255 titel("Size:");
    Popupcontrolindialogeinfuegen(dialog_, kPopup, kMenue, titel, -1, 2, c);
    ASSERT_NE(c, nullptr);
    // StringWidth measures with the font of the current port, so the dialog's port must be set
    // first.
    SetPortDialogPort(dialog_);
    const SInt32 breite = StringWidth(titel) + 10;
    // The title's width with its margin of 10 is what Druecken reads back to find the menu.
    EXPECT_EQ(SInt32(intptr_t(GetControlReference(c))), breite);
    EXPECT_EQ(GetControlValue(c), 2);
    EXPECT_TRUE(IsControlVisible(c));
    Rect b{};
    GetControlBounds(c, &b);
    EXPECT_EQ(b.left, 20);
    EXPECT_EQ(b.top, 20);

    struct Fall {
        SInt16 waehlen;
        bool geaendert;
        SInt16 danach;
    };
    const Fall faelle[] = {
        {3, true, 3},   // another item
        {3, false, 3},  // the current item again
        {1, true, 1},
    };
    // Carried from case to case, so the order of the cases matters: 2 to 3 is a change, 3 to 3 is
    // none, 3 to 1 is one again.
    SInt16 punkt = 2;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.waehlen);
        Druecken(c, punkt, f.waehlen);
        EXPECT_EQ(Popupcontrolausfuehren(dialog_, c, menu_, punkt), f.geaendert);
        EXPECT_EQ(punkt, f.danach);
        EXPECT_EQ(GetControlValue(c), f.danach);
        EXPECT_EQ(GetControlHilite(c), 0);
        // The check mark goes with the menu.
        CharParameter marke = 0;
        GetItemMark(menu_, f.danach, &marke);
        EXPECT_EQ(marke, 0);
    }
    // A released button or an inactive popup: nothing.
    pv::ui::driver::Reset();
    // The reset has lifted the button, and no press is waiting.
    EXPECT_FALSE(Popupcontrolausfuehren(dialog_, c, menu_, punkt));
    HiliteControl(c, kControlInactivePart);
    EXPECT_FALSE(Popupcontrolausfuehren(dialog_, c, menu_, punkt));
    EXPECT_EQ(punkt, 1);
}

TEST_F(PopupControls, StyleByteAndCheckBoxes) {
    struct Fall {
        UInt8 stil;
        bool boxen[5];
        UInt8 zurueck;
    };
    // Box k shows bit k, and only the low five bits have a box. Bits above them are lost on the
    // way back: 0x25 & 0x1F = 0x05 and 0x62 & 0x1F = 0x02.
    const Fall faelle[] = {
        {0x25, {true, false, true, false, false}, 0x05},  // bold, underline and condensed
        {0x1F, {true, true, true, true, true}, 0x1F},
        {0x00, {false, false, false, false, false}, 0x00},
        {0x62, {false, true, false, false, false}, 0x02},  // italic, condensed and extended
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(int(f.stil));
        Stilsetzen(dialog_, kFett, f.stil);
        for (int k = 0; k < 5; ++k) EXPECT_EQ(Controlstatusholen(dialog_, SInt16(kFett + k)), f.boxen[k]) << k;
        // Starts with all bits set, so a bit that Stilholen fails to clear shows.
        UInt8 stil = 0xFF;
        Stilholen(dialog_, kFett, stil);
        EXPECT_EQ(stil, f.zurueck);
    }
}

TEST_F(PopupControls, TypeSampleIsDrawnInItsBox) {
    Stilsetzen(dialog_, kFett, 0x01);
    SetPortDialogPort(dialog_);
    // Font and size differ from the 0 and 12 expected below, so the drawing must have set the port
    // to those itself.
    TextFont(1);
    TextSize(9);
    Usersosiehtesauszeichnen(dialog_, kBeispiel, kOK, kGroesse, kFett);
    GrafPtr port = nullptr;
    GetPort(&port);
    EXPECT_EQ(GetPortTextFont(port), 0);
    EXPECT_EQ(GetPortTextSize(port), 12);
    EXPECT_EQ(GetPortTextFace(port), 0);
    // The drawing has to leave the port's buffer and the screen has to be composed before single
    // pixels can be read.
    QDFlushPortBuffer(GetDialogPort(dialog_), nullptr);
    pv::ui::UpdateScreen();
    // Ink of the frame and of the sample inside it, none below the box.
    auto tinte = [&](Rect r) {
        int n = 0;
        for (SInt16 v = r.top; v < r.bottom; ++v)
            for (SInt16 h = r.left; h < r.right; ++h) {
                const Point p = Global(Point{v, h});
                RGBColor c{};
                pv::ui::GetScreenPixel(p.h, p.v, &c);
                // A pixel with less than half of full red counts as ink.
                n += c.red < 0x8000;
            }
        return n;
    };
    // The box's top row is 280 pixels wide; more than 200 of them must be dark.
    EXPECT_GT(tinte(Rect{170, 20, 171, 300}), 200) << "frame";
    // Two pixels in from each edge, so that the frame is not counted as text.
    EXPECT_GT(tinte(Rect{172, 22, 218, 298}), 100) << "sample text";
    // Ends at 250, above the OK button at 260, so ink here could only have run out of the box.
    EXPECT_EQ(tinte(Rect{222, 20, 250, 300}), 0);
}

}  // namespace
