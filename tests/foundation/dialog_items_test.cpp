// Dialog item values and texts on real dialogs made by the Dialog Manager:
// checkbox and radio rules (the mixed state survives), numbers and codes read
// from text fields, texts through strings, handles, blocks and UTF-8, path
// buttons, item geometry, and the real-number items.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/DialogItems.h"
#include "foundation/Messages.h"
#include "foundation/RealNumbers.h"
#include "foundation/ditl_builder.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextEdit.h"
#include "platform/quickdraw/QuickDraw.h"
#include "prefs/Parameterrec.h"

namespace {

using pvtest::DitlItem;

enum : SInt16 {
    kOK = 1,
    kCancel,
    kCheck,
    kRadioA,
    kRadioB,
    kRadioC,
    kEdit,
    kStatic,
    kDisabledEdit,
    kUser,
    kBigEdit,
    kPathButton,
};

class DialogItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::SetSleepDisabled(true);
        pv::ui::SetScreenSize(640, 480);
        dialog_ = pvtest::OpenDialog({
            {kButtonDialogItem, {260, 300, 280, 380}, "OK"},
            {kButtonDialogItem, {260, 200, 280, 280}, "Cancel"},
            {kCheckBoxDialogItem, {10, 10, 30, 200}, "Sharpen"},
            {kRadioButtonDialogItem, {40, 10, 60, 120}, "Small"},
            {kRadioButtonDialogItem, {60, 10, 80, 120}, "Medium"},
            {kRadioButtonDialogItem, {80, 10, 100, 120}, "Large"},
            {kEditTextDialogItem, {110, 10, 130, 200}, "12.5 mm"},
            {kStaticTextDialogItem, {140, 10, 160, 200}, "-3x"},
            {kEditTextDialogItem | kItemDisableBit, {170, 10, 190, 200}, "abc"},
            {kUserDialogItem, {200, 10, 220, 200}, ""},
            {kEditTextDialogItem, {110, 220, 130, 390}, ""},
            {kButtonDialogItem, {230, 10, 250, 200}, "Folder"},
        });
        ASSERT_NE(dialog_, nullptr);
    }
    void TearDown() override {
        pv::ui::driver::Reset();
        pv::ui::SetScreenSize(1440, 900);
    }
    ControlRef C(SInt16 item) { return DialogControlHandleHolen(dialog_, item); }
    std::string Text(SInt16 item) {
        Str255 s;
        Itemtextholen(dialog_, item, s);
        return s.str();
    }
    DialogRef dialog_ = nullptr;
};

TEST_F(DialogItemsTest, CheckboxRulesKeepTheMixedState) {
    struct Case {
        SInt16 before;
        int operation;  // 0 set on, 1 set off, 2 Checkbox toggle
        SInt16 after;
    };
    const Case cases[] = {
        {0, 0, 1}, {1, 0, 1}, {2, 0, 2},  // on only from off; mixed stays
        {1, 1, 0}, {0, 1, 0}, {2, 1, 2},  // off only from on; mixed stays
        {0, 2, 1}, {1, 2, 0}, {2, 2, 2},  // toggling a mixed box does nothing
    };
    ControlRef box = C(kCheck);
    ASSERT_NE(box, nullptr);
    SetControlMaximum(box, 2);
    for (const Case& c : cases) {
        SetControlValue(box, c.before);
        if (c.operation == 0) Controlstatussetzen(dialog_, kCheck, true);
        if (c.operation == 1) Controlstatusintsetzen(dialog_, kCheck, 0);
        if (c.operation == 2) Checkbox(dialog_, kCheck);
        EXPECT_EQ(GetControlValue(box), c.after) << "before " << c.before << " operation " << c.operation;
        EXPECT_EQ(Controlstatusholen(dialog_, kCheck), c.after == 1);
        EXPECT_EQ(Controlstatusintholen(dialog_, kCheck), c.after == 1 ? 1 : 0);
    }
    // Items without a control value of 1, and items that do not exist.
    EXPECT_FALSE(Controlstatusholen(dialog_, kEdit));
    EXPECT_FALSE(Controlstatusholen(dialog_, 99));
    EXPECT_EQ(DialogControlHandleHolen(dialog_, 99), nullptr);
}

TEST_F(DialogItemsTest, ClickedCheckboxTogglesThroughModalDialog) {
    pv::ui::driver::ClickDialogItem(dialog_, kCheck);
    DialogItemIndex hit = 0;
    ModalDialog(nullptr, &hit);
    ASSERT_EQ(hit, kCheck);
    Checkbox(dialog_, hit);
    EXPECT_TRUE(Controlstatusholen(dialog_, kCheck));
    Checkbox(dialog_, hit);
    EXPECT_FALSE(Controlstatusholen(dialog_, kCheck));
}

TEST_F(DialogItemsTest, RadioGroupKeepsExactlyTheChosenButton) {
    SetControlValue(C(kRadioA), 1);
    SetControlValue(C(kRadioB), 1);
    Radiobuttons(dialog_, kRadioA, kRadioC, kRadioB);
    EXPECT_EQ(GetControlValue(C(kRadioA)), 0);
    EXPECT_EQ(GetControlValue(C(kRadioB)), 1);
    EXPECT_EQ(GetControlValue(C(kRadioC)), 0);

    Radiobuttons(dialog_, kRadioA, kRadioC, kRadioC);
    EXPECT_EQ(GetControlValue(C(kRadioB)), 0);
    EXPECT_EQ(GetControlValue(C(kRadioC)), 1);

    Radiobuttons(dialog_, kRadioC, kRadioA, kRadioA);  // last < first: nothing
    EXPECT_EQ(GetControlValue(C(kRadioA)), 0);
    EXPECT_EQ(GetControlValue(C(kRadioC)), 1);
}

TEST_F(DialogItemsTest, ActivationTitlesAndFocus) {
    EXPECT_TRUE(Controlflagholen(dialog_, kOK));
    Controlflagsetzen(dialog_, kOK, false);
    EXPECT_FALSE(IsControlActive(C(kOK)));
    EXPECT_FALSE(Controlflagholen(dialog_, kOK));
    Controlflagsetzen(dialog_, kOK, true);
    EXPECT_TRUE(Controlflagholen(dialog_, kOK));
    HiliteControl(C(kOK), kControlButtonPart);  // a pressed button is not "enabled" in this sense
    EXPECT_FALSE(Controlflagholen(dialog_, kOK));
    HiliteControl(C(kOK), 0);

    Str255 title;
    Controltextsetzen(dialog_, kOK, Str255("Convert"));
    Controltextholen(dialog_, kOK, title);
    EXPECT_EQ(title, "Convert");
    Controltextholen(dialog_, 99, title);
    EXPECT_TRUE(title.empty());

    // The first edit text has the focus; the next control takes it.
    ControlRef before = nullptr;
    GetKeyboardFocus(GetDialogWindow(dialog_), &before);
    Controlselektieren(dialog_);
    ControlRef after = nullptr;
    GetKeyboardFocus(GetDialogWindow(dialog_), &after);
    EXPECT_NE(after, before);
    EXPECT_NE(after, nullptr);
}

TEST_F(DialogItemsTest, TextsOnlyForTextItems) {
    ItemTextSetzen(dialog_, kStatic, Str255("Width"));
    EXPECT_EQ(Text(kStatic), "Width");
    ItemTextSetzen(dialog_, kEdit, Str255("300"));
    EXPECT_EQ(Text(kEdit), "300");
    ItemTextSetzen(dialog_, kDisabledEdit, Str255("xyz"));
    EXPECT_EQ(Text(kDisabledEdit), "xyz");

    // The focused edit field stays active and gets its new text.
    EXPECT_TRUE(IsControlActive(C(kEdit)));

    // Buttons and user items are no text items.
    ItemTextSetzen(dialog_, kOK, Str255("Changed"));
    Str255 title;
    GetControlTitle(C(kOK), title);
    EXPECT_EQ(title, "OK");
    EXPECT_EQ(Text(kOK), "");
    EXPECT_EQ(Text(kUser), "");

    ItemTextSetzen(nullptr, kEdit, Str255("ignored"));
    Str255 s("unchanged");
    Itemtextholen(nullptr, kEdit, s);
    EXPECT_TRUE(s.empty());
}

TEST_F(DialogItemsTest, NumbersReadFromTheStartOfTheText) {
    struct Case {
        const char* text;
        SInt32 value;
    };
    const Case cases[] = {{"12.5 mm", 12}, {"-3x", -3}, {"", 0}, {"007", 7}, {"x12", 0}, {"65536", 65536}};
    for (const Case& c : cases) {
        ItemTextSetzen(dialog_, kEdit, Str255(c.text));
        EXPECT_EQ(Integerholen(dialog_, kEdit), c.value) << c.text;
    }
    EXPECT_EQ(Integerholen(dialog_, kStatic), -3);  // "-3x" as made
    EXPECT_EQ(Integerholen(dialog_, kOK), 0);
    EXPECT_EQ(Integerholen(dialog_, kCheck), 0);

    Integersetzen(dialog_, kEdit, -42);
    EXPECT_EQ(Text(kEdit), "-42");
    Integersetzen(dialog_, kEdit, 2147483647);
    EXPECT_EQ(Integerholen(dialog_, kEdit), 2147483647);
}

TEST_F(DialogItemsTest, SelectingTheWholeText) {
    ItemTextSetzen(dialog_, kBigEdit, Str255("hello"));
    Itemtextselektieren(dialog_, kBigEdit);
    EXPECT_EQ(GetDialogKeyboardFocusItem(dialog_), kBigEdit);
    ControlEditTextSelectionRec sel;
    ASSERT_EQ(GetControlData(C(kBigEdit), 0, kControlEditTextSelectionTag, sizeof sel, &sel, nullptr), noErr);
    EXPECT_EQ(sel.selStart, 0);
    EXPECT_EQ(sel.selEnd, 5);
}

TEST_F(DialogItemsTest, TextThroughHandles) {
    Handle in = NewHandle(3);
    std::memcpy(*in, "a\nb", 3);
    Itemtextvonhdlsetzen(dialog_, kBigEdit, in);
    EXPECT_EQ(Text(kBigEdit), "a\rb");
    TEHandle te = nullptr;
    ASSERT_EQ(GetControlData(C(kBigEdit), 0, kControlEditTextTEHandleTag, sizeof te, &te, nullptr), noErr);
    ASSERT_NE(te, nullptr);
    EXPECT_EQ((**te).nLines, 2);  // shown as two lines
    EXPECT_EQ(HGetState(in) & kHandleLockedMask, 0);  // unlocked again
    Itemtextvonhdlsetzen(dialog_, kBigEdit, nullptr);  // nothing
    EXPECT_EQ(Text(kBigEdit), "a\rb");

    // Longer than a Str255: the handle carries all of it.
    std::string longText(700, 'q');
    longText[699] = 'z';
    SetHandleSize(in, Size(longText.size()));
    std::memcpy(*in, longText.data(), longText.size());
    Itemtextvonhdlsetzen(dialog_, kBigEdit, in);

    Handle out = NewHandle(10);  // disposed by the call
    Itemtextinhdlholen(dialog_, kBigEdit, out);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(GetHandleSize(out), Size(longText.size()));
    EXPECT_EQ(std::string(*out, longText.size()), longText);
    Itemtextinhdlholen(dialog_, kOK, out);  // no text item: nil
    EXPECT_EQ(out, nullptr);
    DisposeHandle(in);
}

TEST_F(DialogItemsTest, TextThroughUtf8) {
    const std::string utf8 = "Gr\xC3\xBC\xC3\x9F" "e";  // Grüße
    Ptr block = NewPtr(Size(utf8.size()));
    std::memcpy(block, utf8.data(), utf8.size());
    Itemtextutf8setzen(dialog_, kBigEdit, block);
    EXPECT_EQ(Text(kBigEdit), "Gr\x9F\xA7" "e");  // Mac Roman
    DisposePtr(block);

    // Bytes that are no UTF-8 are taken as Mac Roman.
    Itemtextutf8setzenausstring(dialog_, kBigEdit, Str255("caf\x8E"));
    EXPECT_EQ(Text(kBigEdit), "caf\x8E");
    Itemtextutf8setzenausstring(dialog_, kBigEdit, Str255(""));  // empty: nothing
    EXPECT_EQ(Text(kBigEdit), "caf\x8E");

    Ptr out = NewPtr(4);  // disposed by the call
    Itemtextutf8holen(dialog_, kBigEdit, out);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(GetPtrSize(out), 5);
    EXPECT_EQ(std::string(out, 5), "caf\xC3\xA9");
    Str255 s;
    Itemtextutf8holeninstring(dialog_, kBigEdit, s);
    EXPECT_EQ(s, "caf\xC3\xA9");

    // 20,000 bytes of UTF-8 (10,000 characters of two bytes each): too long.
    Handle big = NewHandle(10000);
    std::memset(*big, 0x8A, 10000);  // ä
    Itemtextvonhdlsetzen(dialog_, kBigEdit, big);
    DisposeHandle(big);
    Itemtextutf8holen(dialog_, kBigEdit, out);
    EXPECT_EQ(out, nullptr);
    Str255 kept("kept");
    Itemtextutf8holeninstring(dialog_, kBigEdit, kept);
    EXPECT_EQ(kept, "kept");
}

// A name in another script is shown with '?' for what Mac Roman lacks; the
// field still gives the whole name back, with the user's edits.
TEST_F(DialogItemsTest, CharactersTheFieldCannotShowSurviveAnEdit) {
    const std::string name = "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 2020 \xC3\xB6.jpg";  // Москва 2020 ö.jpg
    Str255 s;
    Itemtextutf8setzenausstring(dialog_, kBigEdit, Str255(name));
    EXPECT_EQ(Text(kBigEdit), "?????? 2020 \x9A.jpg");
    Itemtextutf8holeninstring(dialog_, kBigEdit, s);
    EXPECT_EQ(s.str(), name);

    // "!" typed before the extension.
    ControlEditTextSelectionRec at{SInt16(Text(kBigEdit).size() - 4), SInt16(Text(kBigEdit).size() - 4)};
    ASSERT_EQ(SetControlData(C(kBigEdit), 0, kControlEditTextSelectionTag, sizeof at, &at), noErr);
    HandleControlKey(C(kBigEdit), 0, '!', 0);
    Ptr p = nullptr;
    Itemtextutf8holen(dialog_, kBigEdit, p);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(p, std::size_t(GetPtrSize(p))),
              "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 2020 \xC3\xB6!.jpg");
    DisposePtr(p);

    // The whole text typed over, or set as Mac Roman: nothing of the name
    // is left, a '?' set is a '?'.
    ControlEditTextSelectionRec all{0, 32767};
    ASSERT_EQ(SetControlData(C(kBigEdit), 0, kControlEditTextSelectionTag, sizeof all, &all), noErr);
    HandleControlKey(C(kBigEdit), 0, 'x', 0);
    Itemtextutf8holeninstring(dialog_, kBigEdit, s);
    EXPECT_EQ(s.str(), "x");
    Itemtextutf8setzenausstring(dialog_, kBigEdit, Str255(name));
    ItemTextSetzen(dialog_, kBigEdit, Str255("?????? 2020"));
    Itemtextutf8holeninstring(dialog_, kBigEdit, s);
    EXPECT_EQ(s.str(), "?????? 2020");

    // A static text keeps the whole name too.
    Itemtextutf8setzenausstring(dialog_, kStatic, Str255(name));
    Itemtextutf8holeninstring(dialog_, kStatic, s);
    EXPECT_EQ(s.str(), name);
}

// The field draws what it keeps: each character Mac Roman lacks in place of
// its '?' byte, measured by its own width, so the ink is as wide as the
// UTF-8 name, and the caret, a click and typing go by what is shown.
TEST_F(DialogItemsTest, TheFieldShowsTheCharactersItKeeps) {
    const std::string moskva = "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0";  // Москва
    const std::string name = moskva + " 2020 \xC3\xB6.jpg";
    Itemtextutf8setzenausstring(dialog_, kBigEdit, Str255(name));
    TEHandle te = nullptr;
    ASSERT_EQ(GetControlData(C(kBigEdit), 0, kControlEditTextTEHandleTag, sizeof te, &te, nullptr), noErr);
    ASSERT_NE(te, nullptr);
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortDialogPort(dialog_);
    TextFont((**te).txFont);
    TextSize((**te).txSize);
    TextFace((**te).txFace);
    const short breite = pv::qd::Utf8TextWidth(name);
    const short fragezeichen = TextWidth("?????? 2020 \x9A.jpg", 0, 17);
    ASSERT_GT(std::abs(breite - fragezeichen), 6) << "the two forms must differ in width for this test";
    const Rect feld = (**te).viewRect;
    const SInt16 links = (**te).destRect.left;
    // The rightmost ink in the field (caret and frame aside).
    auto tinte = [&] {
        TEDeactivate(te);
        DrawDialog(dialog_);
        SetPortDialogPort(dialog_);
        RGBColor grund{}, c{};
        GetCPixel(SInt16(feld.right - 1), SInt16(feld.top + 1), &grund);
        SInt16 rechts = links;
        for (SInt16 v = feld.top; v < feld.bottom; ++v)
            for (SInt16 h = links; h < feld.right - 1; ++h) {
                GetCPixel(h, v, &c);
                if (c.red != grund.red || c.green != grund.green || c.blue != grund.blue) rechts = std::max(rechts, h);
            }
        TEActivate(te);
        return rechts - links + 1;
    };
    EXPECT_NEAR(tinte(), breite, 3);
    // The caret behind the Cyrillic word stands where the word ends.
    EXPECT_EQ(TEGetPoint(6, te).h, links + pv::qd::Utf8TextWidth(moskva));
    // A click into the second half of the third letter puts the caret
    // behind it; "!" typed there goes between "с" and "к".
    const short bis2 = pv::qd::Utf8TextWidth(moskva.substr(0, 4));
    const short bis3 = pv::qd::Utf8TextWidth(moskva.substr(0, 6));
    const Point klick{SInt16(feld.top + 4), SInt16(links + bis3 - (bis3 - bis2) / 4)};
    EXPECT_EQ(TEGetOffset(klick, te), 3);
    TESetSelect(3, 3, te);
    HandleControlKey(C(kBigEdit), 0, '!', 0);
    Str255 s;
    Itemtextutf8holeninstring(dialog_, kBigEdit, s);
    EXPECT_EQ(s.str(), moskva.substr(0, 6) + "!" + moskva.substr(6) + " 2020 \xC3\xB6.jpg");
    EXPECT_EQ(Text(kBigEdit), "???!??? 2020 \x9A.jpg") << "the bytes stay Mac Roman";
    SetPortDialogPort(dialog_);
    EXPECT_NEAR(tinte(), pv::qd::Utf8TextWidth(s.str()), 3) << "the edited name is drawn";
    // Set as Mac Roman, the field draws its '?' as they are.
    ItemTextSetzen(dialog_, kBigEdit, Str255("?????? 2020 \x9A.jpg"));
    SetPortDialogPort(dialog_);
    EXPECT_NEAR(tinte(), fragezeichen, 3);
    SetPort(alt);
}

TEST_F(DialogItemsTest, EditTextFontChangesOnlyTheFont) {
    ControlFontStyleRec style;
    style.flags = kControlUseSizeMask;
    style.size = 10;
    SetControlFontStyle(C(kEdit), &style);
    Edittextfontsetzen(dialog_, kEdit, kFontIDMonaco);
    ControlFontStyleRec now;
    ASSERT_EQ(GetControlData(C(kEdit), 0, kControlFontStyleTag, sizeof now, &now, nullptr), noErr);
    EXPECT_EQ(now.font, kFontIDMonaco);
    EXPECT_EQ(now.size, 10);
    EXPECT_EQ(now.flags & (kControlUseFontMask | kControlUseSizeMask), kControlUseFontMask | kControlUseSizeMask);
}

TEST_F(DialogItemsTest, PathButtonShortensThePathInTheMiddle) {
    Str255 opening, closing;
    Stringholen(538, opening);
    Stringholen(539, closing);
    ASSERT_FALSE(opening.empty());

    Pfadbuttonsetzen(dialog_, Str255("Folder:"), Str255("/tmp"), kPathButton);
    Str255 title;
    GetControlTitle(C(kPathButton), title);
    std::string expected = std::string("Folder: ") + opening.str() + "/tmp" + closing.str();
    EXPECT_EQ(title.str(), expected);

    const std::string longPath = "/Users/someone/Pictures/Holidays/2024/Coast/Raw files/Selected";
    Pfadbuttonsetzen(dialog_, Str255("Folder:"), Str255(longPath), kPathButton);
    GetControlTitle(C(kPathButton), title);
    const std::string shown = title.str();
    EXPECT_EQ(shown.rfind(std::string("Folder: ") + opening.str() + "/Us", 0), 0u) << shown;
    EXPECT_NE(shown.find('\xC9'), std::string::npos) << shown;  // the ellipsis
    EXPECT_EQ(shown.substr(shown.size() - closing.length() - 3), "ted" + closing.str());
    // The shortened path fits the room the rule leaves.
    SetPortDialogPort(dialog_);
    Rect bounds;
    GetControlBounds(C(kPathButton), &bounds);
    const std::string path = shown.substr(8 + opening.length(), shown.size() - 8 - opening.length() - closing.length());
    EXPECT_LE(StringWidth(Str255(path)),
              (bounds.right - bounds.left) - 2 * StringWidth(closing) - StringWidth(Str255(" ")) -
                  StringWidth(Str255("Folder:")));
}

TEST_F(DialogItemsTest, FourCharacterCodes) {
    struct Case {
        const char* text;
        OSType lesen;       // Itemrestypelesen
        bool exactlyFour;   // Restypeholen / Dialogrestypeholen change the code
    };
    const Case cases[] = {{"ab", FourCC("ab##"), false},
                          {"abcdef", FourCC("abcd"), false},
                          {"TEXT", FourCC("TEXT"), true},
                          {"", FourCC("####"), false}};
    for (const Case& c : cases) {
        ItemTextSetzen(dialog_, kEdit, Str255(c.text));
        OSType code = 0;
        Itemrestypelesen(dialog_, kEdit, code);
        EXPECT_EQ(code, c.lesen) << c.text;
        OSType a = FourCC("keep"), b = FourCC("keep");
        Restypeholen(dialog_, kEdit, a);
        Dialogrestypeholen(dialog_, kEdit, b);
        EXPECT_EQ(a, c.exactlyFour ? c.lesen : FourCC("keep")) << c.text;
        EXPECT_EQ(b, c.exactlyFour ? c.lesen : FourCC("keep")) << c.text;
        EXPECT_EQ(Dialogrestypeok(dialog_, kEdit), c.exactlyFour) << c.text;
    }
    Restypesetzen(dialog_, kEdit, FourCC("PICT"));
    EXPECT_EQ(Text(kEdit), "PICT");
    Itemrestypesetzen(dialog_, kEdit, FourCC("JPEG"));
    EXPECT_EQ(Text(kEdit), "JPEG");
    Dialogrestypesetzen(dialog_, kStatic, FourCC("8BIM"));
    EXPECT_EQ(Text(kStatic), "8BIM");
}

TEST_F(DialogItemsTest, ItemRectangleAndInvalidation) {
    DialogItemType kindBefore = 0;
    Handle handleBefore = nullptr;
    Rect box;
    GetDialogItem(dialog_, kStatic, &kindBefore, &handleBefore, &box);
    const Rect moved{150, 30, 170, 220};
    Rechtecksetzen(dialog_, kStatic, moved);
    DialogItemType kind = 0;
    Handle handle = nullptr;
    GetDialogItem(dialog_, kStatic, &kind, &handle, &box);
    EXPECT_EQ(kind, kindBefore);
    EXPECT_EQ(handle, handleBefore);
    EXPECT_TRUE(EqualRect(&box, &moved));

    WindowRef w = GetDialogWindow(dialog_);
    Rect all;
    GetWindowPortBounds(w, &all);
    ValidWindowRect(w, &all);
    Invalitem(dialog_, kStatic);
    RgnHandle update = NewRgn();
    GetWindowRegion(w, kWindowUpdateRgn, update);
    Rect updateBounds;
    GetRegionBounds(update, &updateBounds);
    DisposeRgn(update);
    Rect content;
    GetWindowBounds(w, kWindowContentRgn, &content);
    Rect expected = moved;
    OffsetRect(&expected, content.left, content.top);
    EXPECT_TRUE(EqualRect(&updateBounds, &expected));
}

TEST_F(DialogItemsTest, NilDialogIsIgnored) {
    Controlstatussetzen(nullptr, 1, true);
    Checkbox(nullptr, 1);
    Radiobuttons(nullptr, 1, 3, 2);
    Controlflagsetzen(nullptr, 1, false);
    Controlselektieren(nullptr);
    Itemtextselektieren(nullptr, 1);
    Rechtecksetzen(nullptr, 1, Rect{});
    Invalitem(nullptr, 1);
    Pfadbuttonsetzen(nullptr, Str255("a"), Str255("b"), 1);
    OSType code = FourCC("keep");
    Restypeholen(nullptr, 1, code);
    EXPECT_EQ(code, FourCC("keep"));
    EXPECT_FALSE(Controlflagholen(nullptr, 1));
    EXPECT_EQ(Integerholen(nullptr, 1), 0);
    Ptr p = nullptr;
    Itemtextutf8holen(nullptr, 1, p);
    EXPECT_EQ(p, nullptr);
}

TEST_F(DialogItemsTest, RealNumbersInTextItems) {
    const UInt8 saved = G_origingParameterPtr->Metricnumbers;
    G_origingParameterPtr->Metricnumbers = 1;
    Setzeitemtextausextended(dialog_, kEdit, 2.5, 2, true);
    Str255 unit;
    Stringholen(258, unit);
    const std::string expected = std::string("2") + Nachkommatrennzeichen() + "50 " + unit.str();
    EXPECT_EQ(Text(kEdit), expected);
    G_origingParameterPtr->Metricnumbers = 0;
    Setzeitemtextausextended(dialog_, kEdit, 3, 0, false);
    EXPECT_EQ(Text(kEdit), "3");
    G_origingParameterPtr->Metricnumbers = saved;

    ItemTextSetzen(dialog_, kEdit, Str255("12,5 cm"));
    EXPECT_DOUBLE_EQ(Holeitemtextalsextended(dialog_, kEdit), 12.5);
    EXPECT_DOUBLE_EQ(Holeitemtextalsextended(dialog_, kOK), 0);
}

TEST(DialogItemsTruncation, MiddleEllipsisFitsTheWidth) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    GrafPtr port = CreateNewPort();
    SetPort(port);
    const Str255 text("abcdefghijklmnopqrstuvwxyz");
    const short full = StringWidth(text);
    EXPECT_EQ(pv::dialogitems::detail::TruncateMiddle(text, full), text);
    const Str255 half = pv::dialogitems::detail::TruncateMiddle(text, SInt16(full / 2));
    EXPECT_LE(StringWidth(half), full / 2);
    ASSERT_GE(half.length(), 3);
    EXPECT_EQ(half[1], 'a');
    EXPECT_EQ(half[half.length()], 'z');
    EXPECT_NE(half.view().find('\xC9'), std::string_view::npos);
    EXPECT_TRUE(pv::dialogitems::detail::TruncateMiddle(text, 0).empty());
    SetPort(saved);
    DisposePort(port);
}

}  // namespace
