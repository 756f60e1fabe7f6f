// Dialog popups, drawn user items, key tests and the standard filter
// Rahmenfilter, on real dialogs made by the Dialog Manager. Popup items are
// resource controls ('CNTL' from a resource map kept in memory) whose menus
// the tests put into the menu list.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "foundation/ditl_builder.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Screen.h"
#include "platform/resfork_builder.h"
#include "support/fake_wait_clock.h"
#include "records/Bildrec.h"

namespace {

using pvtest::DitlItem;

// Dialog item numbers, counted from 1. Their order has to match the item list in SetUp, so an item
// added there needs its constant at the same place here.
enum : SInt16 {
    kOK = 1,
    kCancel,
    kResolutionPopup,
    kResolutionText,
    kFontPopup,
    kSizePopup,
    kSizeText,
    kColourField,
    kPalette,
    kLine,
    kFrame,
};
// Each id is used twice: in the control resource, which names its menu, and for the menu itself.
// Both must agree or the popup finds no menu.
enum : SInt16 { kResolutionMenu = 200, kFontMenu = 201, kSizeMenu = 202 };

// Builds the bytes of one popup control resource. The fields have no tags, so order and width
// carry the meaning: 8 bytes of bounds, five 16-bit values, 4 bytes of reference and an empty
// title, 23 bytes in all.
std::vector<UInt8> PopupCNTL(SInt16 menuID) {
    std::vector<UInt8> b;
    // Writes the high byte first, as resource data requires: 256 becomes 01 00 and 200 becomes 00
    // C8.
    auto put16 = [&](SInt16 v) {
        b.push_back(UInt8(UInt16(v) >> 8));
        b.push_back(UInt8(v));
    };
    for (SInt16 v : {0, 0, 20, 120}) put16(v);  // bounds (the item's rectangle replaces them)
    put16(0);                                   // value: title style
    put16(256);                                 // visible
    put16(0);                                   // maximum: title width
    put16(menuID);                              // minimum: menu id
    put16(popupMenuProc);
    for (int i = 0; i < 4; ++i) b.push_back(0);  // reference
    b.push_back(0);                              // no title
    return b;
}

const RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
const RGBColor kBlack{0, 0, 0};

// Fixture with one dialog that holds all the items under test. The UI state behind it is global,
// so it is cleared both before and after each test.
class DialogPopupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        pv::ui::SetSleepDisabled(true);
        pv::ui::SetScreenSize(640, 480);
        using pvtest::TestResource;
        // The popup items name CNTL 300 to 302, and these name menus 200 to 202, so resources and
        // menus are in place before the dialog is opened.
        resources_ = pv::res::OpenResourceBytes(
            pvtest::BuildFork({{FourCC("CNTL"),
                                {TestResource{300, "", 0, PopupCNTL(kResolutionMenu)},
                                 TestResource{301, "", 0, PopupCNTL(kFontMenu)},
                                 TestResource{302, "", 0, PopupCNTL(kSizeMenu)}}}}),
            fsRdPerm);
        ASSERT_NE(resources_, kResFileNotOpened);
        MakeMenu(kResolutionMenu, {"72", "96", "150", "300", "600"});
        // Left empty on purpose: the first Popupschriftsetzen call has to fill it.
        MakeMenu(kFontMenu, {});
        MakeMenu(kSizeMenu, {"9", "10", "12", "14", "18", "24", "36"});
        dialog_ = pvtest::OpenDialog({
            {kButtonDialogItem, {270, 300, 290, 380}, "OK"},
            {kButtonDialogItem, {270, 200, 290, 280}, "Cancel"},
            {kResourceControlDialogItem, {10, 10, 30, 130}, "", 300},
            {kEditTextDialogItem, {10, 140, 30, 200}, "72"},
            {kResourceControlDialogItem, {40, 10, 60, 200}, "", 301},
            {kResourceControlDialogItem, {70, 10, 90, 130}, "", 302},
            {kEditTextDialogItem, {70, 140, 90, 200}, "12"},
            {kUserDialogItem, {100, 10, 130, 60}, ""},
            {kUserDialogItem, {140, 10, 220, 330}, ""},
            {kUserDialogItem, {230, 10, 240, 200}, ""},
            {kUserDialogItem, {240, 250, 260, 290}, ""},
        });
        ASSERT_NE(dialog_, nullptr);
    }
    void TearDown() override {
        Reset();
        // A fatal failure in SetUp skips the test body but not TearDown, so the file may never
        // have been opened.
        if (resources_ != kResFileNotOpened) CloseResFile(resources_);
        // The screen size is global and outlives the fixture, so it is set back to 1440 x 900 for
        // the tests that follow.
        pv::ui::SetScreenSize(1440, 900);
    }
    static void Reset() {
        pv::ui::driver::Reset();
        pv::ui::detail::ResetDialogs();
        pv::ui::detail::ResetControls();
        pv::ui::detail::ResetMenus();
    }
    static void MakeMenu(SInt16 id, std::vector<std::string> entries) {
        MenuRef m = NewMenu(id, Str255("Popup"));
        for (const std::string& e : entries) AppendMenuItemText(m, Str255(e));
        // hierMenu puts the menu into the menu list without showing it in the menu bar; the popup
        // control can then find it by its id.
        InsertMenu(m, hierMenu);
    }
    std::vector<std::string> Entries(SInt16 item) {
        std::vector<std::string> out;
        MenuRef m = Popupmenuhandleholen(dialog_, item);
        // Menu items count from 1 while the vector counts from 0, so entry n of the menu is
        // element n - 1. Without a menu the loop ends at once and the result is empty.
        for (UInt16 i = 1; m && i <= CountMenuItems(m); ++i) {
            Str255 s;
            GetMenuItemText(m, i, s);
            out.push_back(s.str());
        }
        return out;
    }
    // Takes the horizontal coordinate first, the reverse of the order in Rect and Point, and
    // counts from the dialog's own origin.
    RGBColor Pixel(short h, short v) { return pvtest::PortPixel(GetDialogPort(dialog_), h, v); }
    void Redraw() { DrawDialog(dialog_); }

    ResFileRefNum resources_ = kResFileNotOpened;
    DialogRef dialog_ = nullptr;
};

TEST_F(DialogPopupsTest, ResolutionPopupCarriesAnExtraNumber) {
    ASSERT_NE(Popupmenuhandleholen(dialog_, kResolutionPopup), nullptr);
    EXPECT_EQ(Popupmenuhandleholen(dialog_, kResolutionText), nullptr);
    EXPECT_EQ(Popupmenuhandleholen(dialog_, kOK), nullptr);

    ItemTextSetzen(dialog_, kResolutionText, Str255("200"));
    Aufloesungmenuesetzen(dialog_, kResolutionPopup, kResolutionText);
    const std::vector<std::string> seven = Entries(kResolutionPopup);
    // 200 is not in the list, so it goes in front together with one more entry: 5 + 2 = 7, and
    // "72" slides from element 0 to element 2.
    ASSERT_EQ(seven.size(), 7u);
    EXPECT_EQ(seven[0], "200");
    EXPECT_EQ(seven[2], "72");
    EXPECT_EQ(Popupcontrolwertholen(dialog_, kResolutionPopup), 1);

    ItemTextSetzen(dialog_, kResolutionText, Str255("300"));
    Aufloesungmenuesetzen(dialog_, kResolutionPopup, kResolutionText);
    // The two extra entries have to go before the new number is looked up. If they stayed, "300"
    // would be entry 6 and not 4.
    EXPECT_EQ(Entries(kResolutionPopup), (std::vector<std::string>{"72", "96", "150", "300", "600"}));
    EXPECT_EQ(Popupcontrolwertholen(dialog_, kResolutionPopup), 4);

    // A number already listed needs no extra entry.
    ItemTextSetzen(dialog_, kResolutionText, Str255("600"));
    Aufloesungmenuesetzen(dialog_, kResolutionPopup, kResolutionText);
    EXPECT_EQ(Entries(kResolutionPopup).size(), 5u);
    EXPECT_EQ(Popupcontrolwertholen(dialog_, kResolutionPopup), 5);
}

TEST_F(DialogPopupsTest, SizePopupAllowsSevenEntries) {
    ItemTextSetzen(dialog_, kSizeText, Str255("11"));
    Groessemenuesetzen(dialog_, kSizePopup, kSizeText);
    // 11 is not listed, so the seven fixed sizes grow by two in the same way as the resolutions.
    EXPECT_EQ(Entries(kSizePopup).size(), 9u);
    EXPECT_EQ(Entries(kSizePopup)[0], "11");
    EXPECT_EQ(Popupcontrolwertholen(dialog_, kSizePopup), 1);

    ItemTextSetzen(dialog_, kSizeText, Str255("12"));
    Groessemenuesetzen(dialog_, kSizePopup, kSizeText);
    EXPECT_EQ(Entries(kSizePopup).size(), 7u);
    EXPECT_EQ(Popupcontrolwertholen(dialog_, kSizePopup), 3);

    // The chosen entry's number goes back into the text field, selected.
    Popcontrolwertsetzen(dialog_, kSizePopup, 6);
    Popupmenuewertsetzen(dialog_, kSizePopup, kSizeText);
    Str255 text;
    Itemtextholen(dialog_, kSizeText, text);
    EXPECT_EQ(text, "24");
    EXPECT_EQ(GetDialogKeyboardFocusItem(dialog_), kSizeText);

    Popcontrolwertsetzen(dialog_, kSizeText, 3);  // no popup: nothing
    // An item without a popup reads as 0, which is no valid entry number.
    EXPECT_EQ(Popupcontrolwertholen(dialog_, kSizeText), 0);
}

TEST_F(DialogPopupsTest, FontPopupFromTheInstalledFonts) {
    Popupschriftsetzen(dialog_, kFontIDCourier, kFontPopup);
    const std::vector<std::string> fonts = Entries(kFontPopup);
    ASSERT_GT(fonts.size(), 1u);
    // The control's maximum has to follow the menu's length, because a control's value is limited
    // to its maximum and later fonts could not be chosen.
    EXPECT_EQ(GetControl32BitMaximum(DialogControlHandleHolen(dialog_, kFontPopup)), SInt32(fonts.size()));
    Str255 courier;
    GetFontName(kFontIDCourier, courier);
    const SInt16 chosen = Popupcontrolwertholen(dialog_, kFontPopup);
    ASSERT_GE(chosen, 1);
    EXPECT_EQ(fonts[chosen - 1], courier.str());
    EXPECT_EQ(Popupzeichensatzholen(dialog_, kFontPopup), kFontIDCourier);

    // The wanted font is the last entry: that entry, and the menu is not filled twice.
    SInt16 last = 0;
    // The menu holds names only, so the last name is turned back into a font id before it is asked
    // for.
    GetFNum(Str255(fonts.back()), &last);
    Popupschriftsetzen(dialog_, last, kFontPopup);
    EXPECT_EQ(Entries(kFontPopup).size(), fonts.size());
    EXPECT_EQ(Popupcontrolwertholen(dialog_, kFontPopup), SInt16(fonts.size()));

    // An absent font gives entry 1 and not 0, so the result can always be selected, but it does
    // not tell "absent" from "first".
    EXPECT_EQ(Fontmenuindexholen(kFontIDTimes, Popupmenuhandleholen(dialog_, kSizePopup)), 1);  // absent
    EXPECT_EQ(Popupzeichensatzholen(dialog_, kOK), 0);

    // One call sets the font popup, the size text and the size popup. 13 is not a listed size, so
    // it becomes the extra first entry and is selected.
    Popupschriftundgroessesetzen(dialog_, kFontIDCourier, 13, kFontPopup, kSizePopup, kSizeText);
    EXPECT_EQ(Popupzeichensatzholen(dialog_, kFontPopup), kFontIDCourier);
    Str255 size;
    Itemtextholen(dialog_, kSizeText, size);
    EXPECT_EQ(size, "13");
    EXPECT_EQ(Entries(kSizePopup)[0], "13");
    EXPECT_EQ(Popupcontrolwertholen(dialog_, kSizePopup), 1);
}

TEST_F(DialogPopupsTest, ColourFieldDrawsTheWindowRecordsColour) {
    Farbfelddialogrec record{7, {0xFFFF, 0x0000, 0x0000}};
    // A user item procedure receives only the dialog and the item number, so the colour reaches it
    // through the window's reference constant, which has to be set before drawing.
    SetWRefCon(GetDialogWindow(dialog_), &record);
    // The caller owns the returned UPP and releases it with Useritemfreigeben, which also sets the
    // variable to nil. Only the procedure is installed; the item's rectangle must survive.
    UserItemUPP proc = Useritemsetzen(dialog_, kColourField, Rgbfelditem);
    ASSERT_NE(proc, nullptr);
    Rect box;
    GetDialogItem(dialog_, kColourField, nullptr, nullptr, &box);
    EXPECT_EQ(box.top, 100);  // rectangle kept
    Redraw();
    EXPECT_TRUE(pvtest::NearColor(Pixel(box.left + 25, box.top + 15), record.farbe));  // inside
    EXPECT_TRUE(pvtest::NearColor(Pixel(box.left + 3, box.top + 15), kBlack));          // frame, inset 3
    EXPECT_TRUE(pvtest::NearColor(Pixel(box.left + 1, box.top + 15), kWhite));          // outside the frame
    Useritemfreigeben(proc);
    EXPECT_EQ(proc, nullptr);
    Useritemfreigeben(proc);  // nil is fine
}

TEST_F(DialogPopupsTest, PaletteGridPaintsOnlyTheColoursOfTheDepth) {
    auto image = std::make_unique<Bildrec>();
    image->Bildtiefe = 4;
    // All 256 entries get a colour that is not white, also those beyond the depth. A white cell
    // therefore proves that it was skipped and not painted with an empty entry. 255 * 250 = 63750
    // still fits into 16 bits.
    for (int i = 0; i < 256; ++i)
        image->Bildpalette[i] = {UInt16(i * 250), UInt16(0xFFFF - i * 250), UInt16(0x4000)};
    Palettendialogrec record{image.get()};
    SetWRefCon(GetDialogWindow(dialog_), &record);
    Useritemsetzen(dialog_, kPalette, Rgbpaletteitem);
    Redraw();
    Rect box;
    GetDialogItem(dialog_, kPalette, nullptr, nullptr, &box);
    // The grid has 32 cells per row, each 10 x 10 pixels. Index 255 is column 31, row 7, so the
    // cells fill the 320 x 80 item exactly.
    auto cellCentre = [&](int index) {
        return Pixel(short(box.left + (index % 32) * 10 + 5), short(box.top + (index / 32) * 10 + 5));
    };
    for (int index : {0, 7, 15}) EXPECT_TRUE(pvtest::NearColor(cellCentre(index), image->Bildpalette[index])) << index;
    // Depth 4 allows 2^4 = 16 colours, so 16 is the first index left blank; 31 and 32 check the
    // end of one row and the start of the next.
    for (int index : {16, 20, 31, 32, 255}) EXPECT_TRUE(pvtest::NearColor(cellCentre(index), kWhite)) << index;
    // Cell edges: the cell 1 starts 10 pixels right of cell 0.
    EXPECT_TRUE(pvtest::NearColor(Pixel(short(box.left + 10), short(box.top)), image->Bildpalette[1]));
    // Offset (9, 9) is the last pixel of cell 0 and already has its colour, so the cells touch
    // without a gap or frame.
    EXPECT_TRUE(pvtest::NearColor(Pixel(short(box.left + 9), short(box.top + 9)), image->Bildpalette[0]));

    // A deep image shows the explanation text instead of cells.
    image->Bildtiefe = 32;
    Redraw();
    EXPECT_TRUE(pvtest::NearColor(cellCentre(0), kWhite));
    // The exact shape of the text is not fixed, so dark pixels are counted: more than 50 of them
    // tell the drawn text from an area that was merely cleared.
    int dark = 0;
    for (short v = box.top; v < box.bottom; ++v)
        for (short h = box.left; h < box.right; ++h) {
            const RGBColor c = Pixel(h, v);
            if (c.red < 0x8000 && c.green < 0x8000) ++dark;
        }
    EXPECT_GT(dark, 50);
    // The record and the image are local, so the window must not keep a pointer to them after the
    // test body ends.
    SetWRefCon(GetDialogWindow(dialog_), nullptr);
}

TEST_F(DialogPopupsTest, PaletteClickIndex) {
    Rect box;
    GetDialogItem(dialog_, kPalette, nullptr, nullptr, &box);
    Rect content;
    GetWindowBounds(GetDialogWindow(dialog_), kWindowContentRgn, &content);
    // Adds the content's origin because the mouse is placed in screen coordinates while the item
    // boxes are local to the dialog. Point takes the vertical value first.
    auto moveTo = [&](int h, int v) {
        pv::ui::driver::MoveMouse(Point{short(content.top + v), short(content.left + h)});
        EventRecord e;
        // Fetching events lets the queued mouse move be processed before the position is read. The
        // limit of ten rounds keeps a queue that never empties from hanging the test.
        for (int i = 0; i < 10 && !pv::ui::detail::InputQueueEmpty(); ++i) GetNextEvent(mDownMask | mUpMask, &e);
    };
    struct Case {
        int h, v;
        SInt16 depth;
        bool result;
        SInt16 index;  // -1: unchanged
    };
    // The third case is column 3 in row 2: 2 * 32 + 3 = 67, below 2^8. In the second the index is
    // written although the result is false, so callers must go by the result and not by a changed
    // index.
    const Case cases[] = {
        {box.left + 5 * 10 + 2, box.top + 3, 4, true, 5},
        {box.left + 20 * 10 + 2, box.top + 3, 4, false, 20},  // cell 20 is past 2^4
        {box.left + 3 * 10 + 1, box.top + 2 * 10 + 1, 8, true, 67},
        {box.left + 5, box.top + 5, 9, false, -1},            // too deep
        {box.left - 5, box.top + 5, 8, false, -1},            // outside
    };
    for (const Case& c : cases) {
        moveTo(c.h, c.v);
        // Starts from -1 in each round, a value no cell has, so an untouched index can be told
        // from cell 0.
        SInt16 index = -1;
        EXPECT_EQ(Rgbpaletteklickindexholen(dialog_, kPalette, c.depth, index), c.result) << c.h << "," << c.v;
        EXPECT_EQ(index, c.index) << c.h << "," << c.v;
    }
}

TEST_F(DialogPopupsTest, LinesFramesAndFields) {
    Useritemsetzen(dialog_, kLine, Strichuseritem);
    Redraw();
    Rect line;
    GetDialogItem(dialog_, kLine, nullptr, nullptr, &line);
    // 153 is 0x99, and repeating the byte gives the 16-bit component 0x9999.
    const RGBColor grey153{0x9999, 0x9999, 0x9999};
    EXPECT_TRUE(pvtest::NearColor(Pixel(short(line.left + 20), line.top), grey153));
    // The item is 10 pixels high, but only its top row is drawn.
    EXPECT_TRUE(pvtest::NearColor(Pixel(short(line.left + 20), short(line.top + 1)), kWhite));

    // Farbfeldmitrahmen draws at once and not in a later redraw, so the dialog's port has to be
    // current first.
    SetPortDialogPort(dialog_);
    const RGBColor blue{0x0000, 0x0000, 0xFFFF};
    Farbfeldmitrahmen(dialog_, kFrame, blue);
    Rect frame;
    GetDialogItem(dialog_, kFrame, nullptr, nullptr, &frame);
    EXPECT_TRUE(pvtest::NearColor(Pixel(frame.left, short(frame.top + 5)), kBlack));
    EXPECT_TRUE(pvtest::NearColor(Pixel(short(frame.left + 10), short(frame.top + 10)), blue));
    RGBColor fore;
    GetForeColor(&fore);
    // The foreground colour belongs to the port. If it stayed blue, whatever is drawn next in this
    // dialog would be blue too.
    EXPECT_TRUE(pvtest::NearColor(fore, kBlack));

    const Rect grey{250, 320, 270, 360};
    Grauesrechteck(grey);
    const RGBColor middle{0x7FFF, 0x7FFF, 0x7FFF};
    // Only the outline is grey; the inside keeps the background.
    EXPECT_TRUE(pvtest::NearColor(Pixel(grey.left, short(grey.top + 5)), middle));
    EXPECT_TRUE(pvtest::NearColor(Pixel(short(grey.left + 5), short(grey.top + 5)), kWhite));
    GetForeColor(&fore);
    EXPECT_TRUE(pvtest::NearColor(fore, kBlack));
    PenState pen;
    GetPenState(&pen);
    // Eight rows of 0xFF are the solid pattern. A grey pattern left in the pen would show in all
    // later lines of this port.
    for (UInt8 row : pen.pnPat.pat) EXPECT_EQ(row, 0xFF);
}

TEST_F(DialogPopupsTest, ThemeBackgroundsAndDeviceQueries) {
    SetPortDialogPort(dialog_);
    struct Case {
        SInt16 brush;
        RGBColor colour;
    };
    const Case cases[] = {{-1, kBlack}, {-2, kWhite}, {1, {0xDDDD, 0xDDDD, 0xDDDD}}, {10, kWhite}};
    for (const Case& c : cases) {
        Themefarbesetzen(c.brush);
        RGBColor back;
        GetBackColor(&back);
        EXPECT_TRUE(pvtest::NearColor(back, c.colour)) << c.brush;
    }
    Themefarbesetzen(-2);
    EXPECT_TRUE(Graphicdeviceiscolor());
    // A depth of 8 bits already counts as colour in the check above.
    EXPECT_EQ(Getgraphicdevicedepth(), 8);
}

TEST(DialogKeys, KeyTests) {
    struct Case {
        unsigned char ch;
        EventModifiers modifiers;
        bool enter, ret, cancel;
    };
    // Character 3 passes both Entertaste and Returntaste, 13 only Returntaste, so only Entertaste
    // can tell the two keys apart. The full stop cancels only together with the Command key.
    const Case cases[] = {
        {3, 0, true, true, false},   {13, 0, false, true, false},      {27, 0, false, false, true},
        {'.', cmdKey, false, false, true}, {'.', 0, false, false, false}, {'a', cmdKey, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Entertaste(c.ch), c.enter) << int(c.ch);
        EXPECT_EQ(Returntaste(c.ch), c.ret) << int(c.ch);
        EXPECT_EQ(Canceltaste(c.ch, c.modifiers), c.cancel) << int(c.ch);
    }
    // The key code is the second lowest byte of the event message: 0x240D holds code 0x24 and
    // character 0x0D. The upper two bytes have to be masked off, as the next value shows.
    EXPECT_EQ(Keycodewert(0x0000240D), 0x24);
    EXPECT_EQ(Keycodewert(0x12345678), 0x56);
}

// ---- The standard filter

class RahmenfilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::detail::ResetDialogs();
        pv::ui::SetSleepDisabled(true);
        pv::ui::SetScreenSize(640, 480);
    }
    void TearDown() override {
        pv::ui::driver::Reset();
        pv::ui::SetScreenSize(1440, 900);
    }
    // OK is always item 1. The other two titles are free, so a test can put the cancel button at
    // item 2 or 3, or leave it out.
    static DialogRef Open(const char* second, const char* third) {
        return pvtest::OpenDialog({{kButtonDialogItem, {100, 200, 120, 280}, "OK"},
                                   {kButtonDialogItem, {100, 100, 120, 180}, second},
                                   {kButtonDialogItem, {100, 10, 120, 90}, third},
                                   {kEditTextDialogItem, {10, 10, 30, 200}, "text"}},
                                  Rect{60, 40, 200, 340});
    }
    static EventRecord Key(unsigned char ch, EventModifiers modifiers = 0) {
        EventRecord e;
        e.what = keyDown;
        // Packs the message as a real key event does, with the character in the low byte and the
        // key code in the next one, the layout that Keycodewert takes apart.
        e.message = EventMessage(ch) | (EventMessage(pv::ui::KeyCodeForChar(ch)) << 8);
        e.modifiers = modifiers;
        return e;
    }
};

TEST_F(RahmenfilterTest, ReturnAndEnterHitTheDefaultButton) {
    DialogRef d = Open("Cancel", "Other");
    for (unsigned char ch : {13, 3}) {
        EventRecord e = Key(ch);
        DialogItemIndex item = -1;
        // Stands in for the waiting time, so the flash costs no real time but can still be
        // measured. A new clock in each round starts again at zero.
        pvtest::FakeWaitClock clock;
        EXPECT_TRUE(Rahmenfilter(d, &e, &item));
        // A tick is 1/60 second, so 8 ticks are 8 * 1000 / 60 = 133 milliseconds in whole numbers.
        EXPECT_GE(clock.Elapsed(), std::chrono::milliseconds(8 * 1000 / 60));  // the button flashed 8 ticks
        EXPECT_EQ(item, 1);
        // The event is turned into a null event so that the key, already answered here, is not
        // handled a second time.
        EXPECT_EQ(e.what, nullEvent);
        EXPECT_EQ(GetControlHilite(DialogControlHandleHolen(d, 1)), 0);  // back to normal
    }
}

TEST_F(RahmenfilterTest, ReturnWithTheDefaultButtonDimmedIsSwallowed) {
    DialogRef d = Open("Cancel", "Other");
    Controlflagsetzen(d, 1, false);
    EventRecord e = Key(13);
    DialogItemIndex item = -1;
    pvtest::FakeWaitClock clock;
    EXPECT_TRUE(Rahmenfilter(d, &e, &item));
    EXPECT_EQ(clock.Elapsed(), std::chrono::milliseconds(0));  // no flash
    // True with item 0 means that the key was used up but no button was hit. The -1 set before
    // shows that the filter really wrote the 0.
    EXPECT_EQ(item, 0);
    EXPECT_EQ(e.what, nullEvent);
}

TEST_F(RahmenfilterTest, CancelKeysFindTheCancelButton) {
    struct Case {
        const char* second;
        const char* third;
        unsigned char ch;
        EventModifiers modifiers;
        bool disableCancel;
        bool handled;
        DialogItemIndex item;
    };
    // The cancel button is found by its title and not by its number, so the second case gives 3.
    // An item of -1 means the filter left the caller's variable alone.
    const Case cases[] = {
        {"Cancel", "Other", 27, 0, false, true, 2},
        {"Other", "Cancel", 27, 0, false, true, 3},
        {"Cancel", "Other", '.', cmdKey, false, true, 2},
        {"Stop", "Other", 27, 0, false, false, -1},   // no button titled like the cancel text
        {"Cancel", "Other", 27, 0, true, false, -1},  // dimmed
        {"Cancel", "Other", 'x', 0, false, false, -1},
    };
    pvtest::FakeWaitClock clock;  // the buttons' flashes take no real time
    for (const Case& c : cases) {
        DialogRef d = Open(c.second, c.third);
        // Dims item 2, which is the cancel button in the one case that sets this flag.
        if (c.disableCancel) Controlflagsetzen(d, 2, false);
        EventRecord e = Key(c.ch, c.modifiers);
        const EventRecord before = e;
        DialogItemIndex item = -1;
        EXPECT_EQ(Rahmenfilter(d, &e, &item), c.handled) << c.second << " " << int(c.ch);
        EXPECT_EQ(item, c.item) << c.second << " " << int(c.ch);
        if (!c.handled) {
            // An event that the filter does not handle goes on to the Dialog Manager, so it has to
            // arrive unchanged.
            EXPECT_EQ(e.what, before.what);
            EXPECT_EQ(e.message, before.message);
        }
        DisposeDialog(d);
    }
}

TEST_F(RahmenfilterTest, OtherEventsAreLeftAlone) {
    DialogRef d = Open("Cancel", "Other");
    EventRecord e;
    e.what = mouseDown;
    // The message holds the Return character although this is a mouse event, so a filter that
    // looked at the message before the event kind would wrongly press OK.
    e.message = 13;
    DialogItemIndex item = -1;
    EXPECT_FALSE(Rahmenfilter(d, &e, &item));
    EXPECT_EQ(item, -1);
    EXPECT_EQ(e.what, mouseDown);
    e = Key(13);
    e.what = keyUp;
    EXPECT_FALSE(Rahmenfilter(d, &e, &item));
    // A nil dialog is simply not handled, whatever the event.
    EXPECT_FALSE(Rahmenfilter(nullptr, &e, &item));
}

TEST_F(RahmenfilterTest, DrivesModalDialog) {
    DialogRef d = Open("Cancel", "Other");
    ASSERT_NE(d, nullptr);
    // The key is queued before the call, because ModalDialog returns only when an item is hit or
    // the filter reports one.
    pv::ui::driver::TypeKey(13);
    DialogItemIndex hit = 0;
    ModalDialog(Rahmenfilter, &hit);
    EXPECT_EQ(hit, 1);

    pv::ui::driver::TypeKey(27);
    ModalDialog(Rahmenfilter, &hit);
    EXPECT_EQ(hit, 2);

    // Return with OK dimmed is swallowed: ModalDialog hands back item 0 (the
    // caller's loop goes on), and the next click answers.
    Controlflagsetzen(d, 1, false);
    pv::ui::driver::TypeKey(13);
    // Both inputs are queued together. The first call uses up only the Return, and the click must
    // still be there for the second call.
    pv::ui::driver::ClickDialogItem(d, 3);
    ModalDialog(Rahmenfilter, &hit);
    EXPECT_EQ(hit, 0);
    ModalDialog(Rahmenfilter, &hit);
    EXPECT_EQ(hit, 3);
}

}  // namespace
