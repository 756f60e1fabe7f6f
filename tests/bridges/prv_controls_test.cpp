// Controls, labels, icons and text boxes of the service layer. Text boxes are
// checked against the same text drawn directly with QuickDraw: the truncated
// drawing must show exactly the characters the middle-out rule keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "bridges/PrvControls.h"
#include "platform/corefoundation/CFString.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/TextEncoding.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Controls.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Screen.h"
#include "platform/resfork_builder.h"

namespace {

// Widening repeats the byte in both halves of the 16-bit component, so 0x12 becomes 0x1212 (0x12
// times 257) and both ends of the range stay exact: 0 gives 0 and 0xFF gives 0xFFFF.
TEST(PrvColours, EightBitComponentsWiden) {
    struct Case {
        UInt8 in;
        unsigned short out;
    };
    const Case cases[] = {{0, 0}, {0x80, 0x8080}, {0xFF, 0xFFFF}, {0x12, 0x1212}};
    for (const Case& c : cases) {
        // The start values 1, 2, 3 match no expected result, so a component that the call failed
        // to write would show, even in the case of 0.
        RGBColor colour{1, 2, 3};
        PrvByteRGBToRGBColor(&colour, c.in, c.in, c.in);
        EXPECT_EQ(colour.red, c.out);
        EXPECT_EQ(colour.green, c.out);
        EXPECT_EQ(colour.blue, c.out);
    }
    // Three different inputs tell the channels apart; the cases above pass the same byte three
    // times and would not notice two of them swapped.
    RGBColor mixed;
    PrvByteRGBToRGBColor(&mixed, 1, 2, 3);
    EXPECT_EQ(mixed.red, 0x0101);
    EXPECT_EQ(mixed.green, 0x0202);
    EXPECT_EQ(mixed.blue, 0x0303);
    // A null colour is accepted; the check is that the call returns.
    PrvByteRGBToRGBColor(nullptr, 1, 2, 3);
}

// The menu order differs from the label numbers, so both directions need a table. Items 3 to 9
// carry the seven labels, and items 0, 1, 2 and 10 give label 0.
TEST(PrvLabels, MenuItemsAndLabelsMapBothWays) {
    const SInt16 labelOfItem[] = {0, 0, 0, 6, 7, 5, 2, 4, 3, 1, 0};  // items 0 to 10
    for (SInt16 item = 0; item <= 10; ++item) EXPECT_EQ(PrvLabelFromMenuItem(item), labelOfItem[item]) << item;
    EXPECT_EQ(PrvLabelFromMenuItem(-1), 0);
    const SInt16 itemOfLabel[] = {1, 9, 6, 8, 7, 5, 3, 4};
    for (SInt16 label = 0; label <= 7; ++label) {
        EXPECT_EQ(PrvMenuItemFromLabel(label), itemOfLabel[label]) << label;
        // For labels 1 to 7 the two tables must be inverses: label 4 sits at item 7, and item 7
        // gives label 4 again. Label 0 is left out because several items map to it.
        if (label > 0) {
            EXPECT_EQ(PrvLabelFromMenuItem(PrvMenuItemFromLabel(label)), label);
        }
    }
    // A label outside 0 to 7 gives item 0, which differs from item 1, the answer for label 0.
    EXPECT_EQ(PrvMenuItemFromLabel(8), 0);
    EXPECT_EQ(PrvMenuItemFromLabel(-1), 0);
}

TEST(PrvLabels, ProgramColoursReplaceTheSystemsForOneToSeven) {
    struct Case {
        SInt16 label;
        RGBColor colour;
        const char* name;
    };
    // Components are compared in full 16 bits. Several are not a doubled byte, such as 0xB9B8, so
    // PrvByteRGBToRGBColor could not produce them.
    const Case cases[] = {
        {1, {0xB9B8, 0xB9B8, 0xB9B9}, "Grey"},   {2, {0xC3C3, 0xE2E2, 0x6E6E}, "Green"},
        {3, {0xCECD, 0xA2A1, 0xDFDF}, "Purple"}, {4, {0x7E7E, 0xB9B8, 0xFEFE}, "Blue"},
        {5, {0xF5F4, 0xEAE9, 0x6E6E}, "Yellow"}, {6, {0xFDFD, 0x7A79, 0x7777}, "Red"},
        {7, {0xF9F9, 0xBABA, 0x6666}, "Orange"}, {0, {0, 0, 0}, "None"},
    };
    for (const Case& c : cases) {
        // Label 0 must come back as black, so the colour starts out non-zero to show that it was
        // written.
        RGBColor colour{1, 1, 1};
        Str255 name;
        EXPECT_EQ(PrvGetLabelColor(c.label, &colour, name), noErr);
        EXPECT_EQ(colour.red, c.colour.red) << c.label;
        EXPECT_EQ(colour.green, c.colour.green) << c.label;
        EXPECT_EQ(colour.blue, c.colour.blue) << c.label;
        EXPECT_EQ(name, c.name);
    }
    RGBColor colour{1, 1, 1};
    // On a bad label the outputs must be cleared as well as the error returned: the old name has
    // to go and the red component has to drop from 1 to 0.
    Str255 name("stale");
    EXPECT_EQ(PrvGetLabelColor(8, &colour, name), paramErr);
    EXPECT_TRUE(name.empty());
    EXPECT_EQ(colour.red, 0);
}

// Gives each test a visible window on a small screen of known size. Tests that look at redrawing
// first call ValidateAll and then read UpdateBounds, so that only changes made in between are
// seen.
class PrvControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::SetSleepDisabled(true);
        pv::ui::SetScreenSize(640, 480);
        // A Rect lists top, left, bottom, right: the content area is 300 wide and 200 high with
        // its corner at (100, 100), well inside the 640 x 480 screen.
        Rect content{100, 100, 300, 400};
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &content, &window_), noErr);
        ShowWindow(window_);
    }
    void TearDown() override {
        pv::ui::driver::Reset();
        // The screen size is not part of the fixture object and would otherwise carry over into
        // later tests of the same process.
        pv::ui::SetScreenSize(1440, 900);
    }
    // Answers the bounding box of the window's update region. It is in screen coordinates, unlike
    // control bounds, which are local to the window. The region is a temporary one, filled by
    // GetWindowRegion and disposed of here.
    Rect UpdateBounds() {
        RgnHandle update = NewRgn();
        GetWindowRegion(window_, kWindowUpdateRgn, update);
        Rect r;
        GetRegionBounds(update, &r);
        DisposeRgn(update);
        return r;
    }
    // Drops pending updates for the whole port, so that an empty UpdateBounds afterwards means
    // that nothing asked for a redraw since.
    void ValidateAll() {
        Rect all;
        GetWindowPortBounds(window_, &all);
        ValidWindowRect(window_, &all);
    }
    WindowRef window_ = nullptr;
};

TEST_F(PrvControlsTest, EnablingRedrawsOnlyOnAChange) {
    const Rect bounds{20, 30, 40, 130};
    ControlRef button = nullptr;
    ASSERT_EQ(CreatePushButtonControl(window_, &bounds, CFSTR("Go"), &button), noErr);
    // Showing the window and adding the button can leave updates pending, which would hide whether
    // the next call causes one.
    ValidateAll();

    PrvEnableControl(button);  // already enabled: nothing to redraw
    Rect update = UpdateBounds();
    EXPECT_TRUE(EmptyRect(&update));

    PrvDisableControl(button);
    EXPECT_FALSE(IsControlEnabled(button));
    update = UpdateBounds();
    Rect content;
    GetWindowBounds(window_, kWindowContentRgn, &content);
    // The button's bounds are local and the update region is global, so they are shifted by the
    // content corner: {20, 30, 40, 130} becomes {120, 130, 140, 230}. Equality also shows that no
    // more than the button is redrawn.
    Rect expected = bounds;
    OffsetRect(&expected, content.left, content.top);
    EXPECT_TRUE(EqualRect(&update, &expected));

    ValidateAll();
    // The button is disabled already, so this second call must leave the region validated above
    // empty.
    PrvDisableControl(button);
    update = UpdateBounds();
    EXPECT_TRUE(EmptyRect(&update));
    PrvEnableControl(button);
    EXPECT_TRUE(IsControlEnabled(button));

    PrvEnableControl(nullptr);
    PrvDisableControl(nullptr);
}

TEST_F(PrvControlsTest, ThirtyTwoBitValuesAndViewSize) {
    const Rect bounds{150, 10, 166, 280};
    ControlRef bar = nullptr;
    ASSERT_EQ(CreateScrollBarControl(window_, &bounds, 0, 0, 10, 5, true, nullptr, &bar), noErr);
    // The range is widened before the value is set, because the Control Manager holds a value
    // within its range: with the initial maximum of 10, a value of 150000 would not survive.
    PrvSetControl32BitMaximum(bar, 200000);
    PrvSetControl32BitMinimum(bar, -5);
    PrvSetControl32BitValue(bar, 150000);
    EXPECT_EQ(PrvGetControl32BitValue(bar), 150000);
    EXPECT_EQ(PrvGetControl32BitMaximum(bar), 200000);
    EXPECT_EQ(GetControl32BitMinimum(bar), -5);
    // 150000 does not fit in 16 bits. The old call has to answer the largest SInt16, not the low
    // 16 bits, which would read as 18928.
    EXPECT_EQ(GetControlValue(bar), 32767);  // the 16-bit view clamps
    PrvSetControlViewSize(bar, 4000);
    EXPECT_EQ(PrvGetControlViewSize(bar), 4000);

    // Without a control the getters answer 0 and the setters below do nothing but return.
    EXPECT_EQ(PrvGetControl32BitValue(nullptr), 0);
    EXPECT_EQ(PrvGetControl32BitMaximum(nullptr), 0);
    EXPECT_EQ(PrvGetControlViewSize(nullptr), 0);
    PrvSetControl32BitValue(nullptr, 1);
    PrvSetControl32BitMaximum(nullptr, 1);
    PrvSetControl32BitMinimum(nullptr, 1);
    PrvSetControlViewSize(nullptr, 1);
}

TEST_F(PrvControlsTest, FlushPutsTheWindowOnTheScreen) {
    // Drawing goes to the current port, so the window's port is chosen first; the square's
    // coordinates are then local to the window.
    SetPortWindowPort(window_);
    Rect r{10, 10, 50, 50};
    const RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    PaintRect(&r);
    ForeColor(blackColor);
    // The drawing sits in the window's port until it is flushed, and UpdateScreen then brings the
    // screen up to date for reading. The null flush in between must change nothing.
    PrvFlushWindow(window_);
    PrvFlushWindow(nullptr);
    pv::ui::UpdateScreen();
    Rect content;
    GetWindowBounds(window_, kWindowContentRgn, &content);
    RGBColor shown;
    // Local point (30, 30) lies in the middle of the painted square; adding the content corner
    // gives the screen point, (130, 130) here.
    ASSERT_TRUE(pv::ui::GetScreenPixel(short(content.left + 30), short(content.top + 30), &shown));
    EXPECT_EQ(shown.red, 0xFFFF);
    EXPECT_EQ(shown.green, 0);
}

TEST_F(PrvControlsTest, SystemIconsComeFromIconFamilies) {
    // An 'ICN#' family: a black square icon with a full mask.
    std::vector<UInt8> icon(128, 0xFF);
    // A 32 x 32 icon at one bit per pixel takes 1024 / 8 = 128 bytes. The mask follows the image
    // in the same resource and has the same size.
    icon.insert(icon.end(), 128, 0xFF);
    // The icon is found by its id among the open resources, so the file has to stay open until the
    // plotting is done.
    const ResFileRefNum file = pv::res::OpenResourceBytes(
        pvtest::BuildFork({{FourCC("ICN#"), {pvtest::TestResource{-3999, "", 0, icon}}}}), fsRdPerm);
    ASSERT_NE(file, kResFileNotOpened);
    SetPortWindowPort(window_);
    // The rectangle is 32 x 32, the icon's own size, and the pixel read back at (36, 36) is its
    // centre.
    const Rect r{20, 20, 52, 52};
    EXPECT_EQ(PrvPlotSystemIcon(-3999, &r, false), noErr);
    RGBColor c;
    GetCPixel(36, 36, &c);
    EXPECT_LT(c.red, 0x4000);
    // The built file holds no icon with this id, so the lookup fails; the next call has a valid id
    // but no rectangle and must be refused as a bad parameter.
    EXPECT_EQ(PrvPlotSystemIcon(-3995, &r, true), resNotFound);
    EXPECT_EQ(PrvPlotSystemIcon(-3999, nullptr, false), paramErr);
    CloseResFile(file);
}

// ---- Text boxes

class PrvTextBoxTest : public ::testing::Test {
protected:
    static constexpr short kWidth = 240, kHeight = 60;
    void SetUp() override {
        // The current port and device are global QuickDraw state. They are kept here because
        // Render and CharWidthMonaco both leave world_ as the current port.
        GetGWorld(&savedPort_, &savedDevice_);
        const Rect r{0, 0, kHeight, kWidth};
        ASSERT_EQ(NewGWorld(&world_, 32, &r, nullptr, nullptr, 0), noErr);
    }
    void TearDown() override {
        // The old port is put back before the world is disposed of, so that QuickDraw is not left
        // with a current port that no longer exists.
        SetGWorld(savedPort_, savedDevice_);
        DisposeGWorld(world_);
    }
    // Draws into the cleared world with the Monaco face at 12 points and
    // answers its pixels.
    std::vector<UInt32> Render(const std::function<void()>& draw) {
        // The port, colours, font and size are set anew on each call, so one drawing does not
        // depend on the last. The clip is not reset: a callback that changes it must restore it.
        SetGWorld(world_, nullptr);
        const Rect all{0, 0, kHeight, kWidth};
        ForeColor(blackColor);
        BackColor(whiteColor);
        // Erasing paints with the background colour, so BackColor has to come first.
        EraseRect(&all);
        TextFont(kFontIDMonaco);
        TextSize(12);
        // The callback runs after the font is set and may therefore choose another font or size
        // for itself.
        draw();
        std::vector<UInt32> pixels;
        for (short v = 0; v < kHeight; ++v)
            for (short h = 0; h < kWidth; ++h) {
                RGBColor c;
                GetCPixel(h, v, &c);
                // Keeps the high byte of each component and packs them as 0xRRGGBB, so white is
                // 0xFFFFFF, the value Blank looks for. Pixels are stored row by row: (h, v) is at
                // v * kWidth + h.
                pixels.push_back((UInt32(c.red >> 8) << 16) | (UInt32(c.green >> 8) << 8) | (c.blue >> 8));
            }
        return pixels;
    }
    // Draws the reference picture directly with QuickDraw. The 10 is the top of the boxes used in
    // these tests; adding the ascent gives the baseline of a box's first line.
    std::vector<UInt32> Plain(const char* text, short h, short baselineFromTop = 0) {
        return Render([&] {
            FontInfo info;
            GetFontInfo(&info);
            MoveTo(h, short(10 + info.ascent + baselineFromTop));
            DrawString(Str255(text));
        });
    }
    static bool Blank(const std::vector<UInt32>& pixels) {
        for (UInt32 p : pixels)
            if (p != 0xFFFFFF) return false;
        return true;
    }
    // Monaco is a fixed-width face, so the width of one letter serves for measuring any number of
    // them. The call also leaves world_ current with Monaco 12 set.
    short CharWidthMonaco() {
        SetGWorld(world_, nullptr);
        TextFont(kFontIDMonaco);
        TextSize(12);
        return CharWidth('A');
    }
    CGrafPtr savedPort_ = nullptr;
    GDHandle savedDevice_ = nullptr;
    GWorldPtr world_ = nullptr;
};

// While the text is too wide, the character at index count / 2 is removed; the "..." then goes in
// at half the remaining count. The dots are not counted, so a box for six characters shows nine.
TEST_F(PrvTextBoxTest, TruncationTakesCharactersFromTheMiddle) {
    const short w = CharWidthMonaco();
    ASSERT_GT(w, 0);
    struct Case {
        short boxChars;         // the box holds this many characters
        SInt16 alignment;
        const char* expected;   // what must be drawn
    };
    // 10 -> delete index 5 (F), 4 (E), 4 (G), 3 (D): "ABCHIJ", then "..." at 3.
    const Case cases[] = {{6, 0, "ABC...HIJ"}, {10, 0, "ABCDEFGHIJ"}, {12, 2, "ABCDEFGHIJ"}, {12, 1, "ABCDEFGHIJ"},
                          {1, 0, "...A"}};
    // The one-character box carries the rule to its end: from "ABCHIJ" the letters H, C, I, B and
    // J go in turn. Only "A" is left, and 1 / 2 = 0 puts the dots in front of it.
    for (const Case& c : cases) {
        const Rect box{10, 20, 30, short(20 + c.boxChars * w)};
        const std::vector<UInt32> drawn =
            Render([&] { PrvDrawCFStringTruncated(CFSTR("ABCDEFGHIJ"), &box, c.alignment); });
        const short textWidth = short(std::string(c.expected).size() * w);
        short h = box.left;
        // Alignment 1 centres and 2 sets flush right. Ten letters in a box for twelve start one
        // letter width after the left edge when centred and two when flush right.
        if (c.alignment == 1) h = short(box.left + (box.right - box.left - textWidth) / 2);
        if (c.alignment == 2) h = short(box.right - textWidth);
        EXPECT_EQ(drawn, Plain(c.expected, h)) << c.boxChars << " " << c.alignment;
    }
    // Nothing at all for an empty string; only the "..." when no character fits.
    const Rect box{10, 20, 30, 80};
    EXPECT_TRUE(Blank(Render([&] { PrvDrawCFStringTruncated(CFSTR(""), &box, 0); })));
    // Left and right are equal, so no letter fits; the dots still appear at the left edge.
    const Rect none{10, 20, 30, 20};
    EXPECT_EQ(Render([&] { PrvDrawCFStringTruncated(CFSTR("ABC"), &none, 0); }), Plain("...", 20));
}

// The "Inside" variants count the "...": a shortened text ends inside its
// box (cells side by side never run into each other); a text that fits is
// drawn whole as before.
TEST_F(PrvTextBoxTest, TruncationInsideTheBoxEndsWithinIt) {
    const short w = CharWidthMonaco();
    ASSERT_GT(w, 0);
    HFSUniStr255 uni{};
    const std::u16string abc = u"ABCDEFGHIJ";
    // The string is counted, not terminated, so the length has to be set by hand, in UTF-16 units.
    uni.length = UInt16(abc.size());
    std::copy(abc.begin(), abc.end(), uni.unicode);
    struct Case {
        short boxChars;
        const char* expected;
    };
    // Six characters of room: three of them for the "...", so three letters remain.
    for (const Case& c : {Case{6, "A...BJ"}, Case{9, "ABC...HIJ"}, Case{10, "ABCDEFGHIJ"}}) {
        const Rect box{10, 20, 30, short(20 + c.boxChars * w)};
        const std::vector<UInt32> drawn = Render([&] { PrvDrawUniStringTruncatedInside(&uni, &box, 0); });
        EXPECT_EQ(drawn, Plain(c.expected, 20)) << c.boxChars;
        EXPECT_LE(short(std::string(c.expected).size() * w), box.right - box.left) << c.boxChars;
        // The UTF-8 variant must give the very same picture as the Unicode one.
        EXPECT_EQ(Render([&] { PrvDrawUTF8StringTruncatedInside(Str255("ABCDEFGHIJ"), &box, 0); }), drawn);
    }
}

// A long name in two scripts, shortened inside a cell's box in the
// browser's font: its ink stays between the box's edges.
TEST_F(PrvTextBoxTest, ALongNameInAnotherScriptStaysInsideItsBox) {
    const std::string name =
        "Ferienfotos \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 2026 \xE2\x80\x94 ein sehr langer Name.jpg";
    for (short size : {9, 10, 12}) {
        const Rect box{10, 30, 30, 201};
        const std::vector<UInt32> drawn = Render([&] {
            // Replaces the Monaco 12 that Render has just set.
            TextFont(0);
            TextSize(size);
            PrvDrawUTF8StringTruncatedInside(Str255(name), &box, 1);
        });
        // These start values describe an empty picture. It would pass both edge checks below, so
        // the ASSERT_GE on rechts is what catches a name that was not drawn.
        short links = kWidth, rechts = -1;
        for (short v = 0; v < kHeight; ++v)
            for (short h = 0; h < kWidth; ++h)
                if (drawn[std::size_t(v) * kWidth + h] != 0xFFFFFF) links = std::min(links, h), rechts = std::max(rechts, h);
        ASSERT_GE(rechts, 0) << size;
        EXPECT_GE(links, box.left) << size;
        // The right edge is exclusive: with a box ending at 201, column 200 is the last that may
        // hold ink.
        EXPECT_LT(rechts, box.right) << size;
    }
}

TEST_F(PrvTextBoxTest, EncodedVariantsDrawTheSameCharacters) {
    const Rect box{10, 20, 30, 230};
    const std::vector<UInt32> expected = Plain("caf\x8E", 20);  // Mac Roman é
    EXPECT_EQ(Render([&] { PrvDrawUTF8StringTruncated(Str255("caf\xC3\xA9"), &box, 0); }), expected);
    // A lone 0x8E cannot begin a UTF-8 character, so the bytes are taken as Mac Roman and give the
    // same picture.
    EXPECT_EQ(Render([&] { PrvDrawUTF8StringTruncated(Str255("caf\x8E"), &box, 0); }), expected);  // not UTF-8
    EXPECT_EQ(Render([&] { PrvDrawPStringTruncated(Str255("caf\x8E"), &box, 0, 5); }), expected);
    EXPECT_TRUE(Blank(Render([&] { PrvDrawPStringTruncated(Str255("caf\x8E"), &box, 0, 1); })));  // no Japanese
    HFSUniStr255 uni;
    const char16_t units[] = u"caf\u00E9";
    // The literal also holds a terminating zero; the length counts just the four characters, and
    // the loop copies no more than those.
    uni.length = 4;
    for (int i = 0; i < 4; ++i) uni.unicode[i] = units[i];
    EXPECT_EQ(Render([&] { PrvDrawUniStringTruncated(&uni, &box, 0); }), expected);
    EXPECT_TRUE(Blank(Render([&] { PrvDrawUniStringTruncated(nullptr, &box, 0); })));
}

// Texts with characters Mac Roman lacks (names in any script) are measured,
// cut and wrapped by whole characters and drawn with their own glyphs, not
// as question marks.
TEST_F(PrvTextBoxTest, TextsOfAnyScriptDrawTheirOwnCharacters) {
    // Each character takes three bytes in UTF-8, so the cuts at byte 9 further down fall between
    // the third and the fourth.
    const std::string japanese = "\xE5\x86\x99\xE7\x9C\x9F\xE3\x81\xAE\xE5\x90\x8D\xE5\x89\x8D";  // five ideographs
    // The Create call hands over a reference that this test owns and releases at its end.
    CFStringRef text = CFStringCreateWithCString(nullptr, japanese.c_str(), kCFStringEncodingUTF8);
    ASSERT_NE(text, nullptr);
    const Rect box{10, 20, 30, 230};
    const std::vector<UInt32> own = Render([&] {
        FontInfo info;
        GetFontInfo(&info);
        MoveTo(20, short(10 + info.ascent));
        pv::qd::DrawUtf8Text(japanese);
    });
    EXPECT_FALSE(Blank(own));
    EXPECT_EQ(Render([&] { PrvDrawCFStringTruncated(text, &box, 0); }), own);
    // Guards the reference itself: had DrawUtf8Text fallen back to question marks, the comparisons
    // with it would prove nothing.
    EXPECT_NE(own, Plain("?????", 20));
    HFSUniStr255 uni{};
    const std::u16string units = pv::text::Utf8ToUtf16(japanese);
    uni.length = UInt16(units.size());
    std::copy(units.begin(), units.end(), uni.unicode);
    EXPECT_EQ(Render([&] { PrvDrawUniStringTruncated(&uni, &box, 0); }), own);
    EXPECT_EQ(Render([&] { PrvDrawUTF8StringTruncated(Str255(japanese), &box, 0); }), own);

    // Measuring uses the font of the current port, so the world, face and size are set to the same
    // values that Render uses.
    SetGWorld(world_, nullptr);
    TextFont(kFontIDMonaco);
    TextSize(12);
    const short whole = pv::qd::Utf8TextWidth(japanese);
    const short three = pv::qd::Utf8TextWidth(japanese.substr(0, 9));
    Rect measured{5, 7, 6, 8};
    PrvMeasureCFString(text, &measured);
    EXPECT_EQ(measured.right, 7 + whole);

    // Wrapped between characters: three ideographs on the first line.
    const Rect narrow{10, 20, 50, short(20 + three + 1)};
    FontInfo info;
    GetFontInfo(&info);
    const short line = short(info.ascent + info.descent + info.leading);
    EXPECT_EQ(Render([&] { PrvDrawCFStringBox(text, &narrow, 0); }), Render([&] {
                  MoveTo(20, short(10 + info.ascent));
                  pv::qd::DrawUtf8Text(japanese.substr(0, 9));
                  MoveTo(20, short(10 + line + info.ascent));
                  pv::qd::DrawUtf8Text(japanese.substr(9));
              }));
    // Cut in the middle: what is drawn fits the box but for the "...".
    const Rect small{10, 20, 30, short(20 + three)};
    const std::vector<UInt32> cut = Render([&] { PrvDrawCFStringTruncated(text, &small, 0); });
    int rightmost = 0;
    for (short v = 0; v < kHeight; ++v)
        for (short h = 0; h < kWidth; ++h)
            if (cut[std::size_t(v) * kWidth + h] != 0xFFFFFF) rightmost = std::max<int>(rightmost, h);
    // Ink right of the left edge shows that something was drawn; a blank picture would leave 0
    // here and pass the upper limit.
    EXPECT_GT(rightmost, 20);
    EXPECT_LE(rightmost, 20 + three + 3 * CharWidthMonaco());
    CFRelease(text);
}

TEST_F(PrvTextBoxTest, MeasuringGivesTheOneLineBounds) {
    SetGWorld(world_, nullptr);
    TextFont(kFontIDMonaco);
    TextSize(12);
    FontInfo info;
    GetFontInfo(&info);
    // Only the top left corner of the rectangle passed in counts. Right and bottom are replaced:
    // right becomes 7 plus the text width, bottom 5 plus the height of one line.
    Rect box{5, 7, 6, 8};
    PrvMeasureCFString(CFSTR("Hello world"), &box);
    EXPECT_EQ(box.top, 5);
    EXPECT_EQ(box.left, 7);
    EXPECT_EQ(box.right, 7 + StringWidth(Str255("Hello world")));
    EXPECT_EQ(box.bottom, 5 + info.ascent + info.descent + info.leading);
    // Starts as a real area, so the empty result must come from the call.
    Rect empty{5, 7, 60, 80};
    PrvMeasureCFString(CFSTR(""), &empty);
    EXPECT_TRUE(EmptyRect(&empty));
}

TEST_F(PrvTextBoxTest, BoxesWrapAtBlanksAndClip) {
    const short w = CharWidthMonaco();
    // Room for 9 characters: "alpha beta gamma" breaks after "alpha" and "beta".
    const Rect box{10, 20, 50, short(20 + 9 * w)};
    // Both "alpha beta" and "beta gamma" are ten characters long, one more than fits, so each word
    // gets a line of its own.
    const std::vector<UInt32> drawn = Render([&] { PrvDrawCFStringBox(CFSTR("alpha beta gamma"), &box, 0); });
    FontInfo info;
    SetGWorld(world_, nullptr);
    GetFontInfo(&info);
    const short line = short(info.ascent + info.descent + info.leading);
    const std::vector<UInt32> expected = Render([&] {
        MoveTo(20, short(10 + info.ascent));
        DrawString(Str255("alpha"));
        MoveTo(20, short(10 + line + info.ascent));
        DrawString(Str255("beta"));
        // The third line is cut at the box's bottom edge.
        RgnHandle saved = NewRgn();
        // The clip belongs to the world and outlasts this callback. Without restoring it, the
        // erasing in the next Render would reach no further than the box.
        GetClip(saved);
        ClipRect(&box);
        MoveTo(20, short(10 + 2 * line + info.ascent));
        DrawString(Str255("gamma"));
        SetClip(saved);
        DisposeRgn(saved);
    });
    EXPECT_EQ(drawn, expected);
    EXPECT_TRUE(Blank(Render([&] { PrvDrawCFStringBox(CFSTR(""), &box, 0); })));

    // Right alignment of a short line, and a CR line break.
    const Rect wide{10, 20, 50, 200};
    // Each line is aligned by its own width: "ab" starts two letter widths before the right edge
    // at 200, and "c", after the CR, one.
    const std::vector<UInt32> right = Render([&] { PrvDrawCFStringBox(CFSTR("ab\rc"), &wide, 2); });
    EXPECT_EQ(right, Render([&] {
                  MoveTo(short(200 - 2 * w), short(10 + info.ascent));
                  DrawString(Str255("ab"));
                  MoveTo(short(200 - w), short(10 + line + info.ascent));
                  DrawString(Str255("c"));
              }));
}

}  // namespace
