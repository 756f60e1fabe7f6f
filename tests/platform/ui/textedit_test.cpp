// TextEdit: editing keys, line layout with word wrap, clicks (shift and
// double-click, dragging), the scrap, the drawn caret and selection, TextBox.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory/MacMemory.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Scrap.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextEdit.h"

namespace {

class TextEdit : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::detail::ResetScrap();
        pv::ui::detail::ResetTextEdit();
        pv::ui::SetSleepDisabled(true);
        Rect content{100, 100, 300, 500};
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &content, &window_), noErr);
        ShowWindow(window_);
        SetPortWindowPort(window_);
    }
    void TearDown() override {
        if (te_) TEDispose(te_);
        pv::ui::driver::Reset();
    }
    TEHandle Make(const Rect& dest, const std::string& text) {
        te_ = TENew(&dest, &dest);
        EXPECT_NE(te_, nullptr);
        TESetText(text.data(), long(text.size()), te_);
        return te_;
    }
    std::string Text() const {
        const TERec& r = **te_;
        return std::string(*r.hText, size_t(r.teLength));
    }
    // The local point in the middle of the line at the boundary before offset.
    Point At(short offset) const {
        Point p = TEGetPoint(offset, te_);
        p.v = short(p.v - (**te_).lineHeight / 2);
        return p;
    }
    static Point Global(Point local) {
        LocalToGlobal(&local);
        return local;
    }
    static bool White(short h, short v) {
        RGBColor c;
        GetCPixel(h, v, &c);
        return c.red == 0xFFFF && c.green == 0xFFFF && c.blue == 0xFFFF;
    }
    static bool Black(short h, short v) {
        RGBColor c;
        GetCPixel(h, v, &c);
        return c.red < 0x2000 && c.green < 0x2000 && c.blue < 0x2000;
    }
    WindowRef window_ = nullptr;
    TEHandle te_ = nullptr;
};

TEST_F(TextEdit, KeysEditTheTextAndMoveTheSelection) {
    struct Case {
        const char* text;
        short selStart, selEnd;
        std::string keys;
        const char* want;
        short wantStart, wantEnd;
    };
    const Case cases[] = {
        {"abc", 3, 3, "\x08", "ab", 2, 2},              // backspace
        {"abc", 0, 0, "\x08", "abc", 0, 0},             // backspace at the start
        {"abc", 1, 1, "\x7F", "ac", 1, 1},              // forward delete
        {"abc", 3, 3, "\x7F", "abc", 3, 3},             // forward delete at the end
        {"abc", 0, 3, "x", "x", 1, 1},                  // typing replaces the selection
        {"abcd", 1, 3, "\x08", "ad", 1, 1},             // backspace deletes the selection
        {"abc", 1, 2, "\x1C", "abc", 1, 1},             // left collapses to the start
        {"abc", 1, 2, "\x1D", "abc", 2, 2},             // right collapses to the end
        {"abc", 0, 0, "\x1C", "abc", 0, 0},             // left at the start
        {"abc", 3, 3, "\x1D", "abc", 3, 3},             // right at the end
        {"ab", 2, 2, "\rc", "ab\rc", 4, 4},             // Return types a CR
        {"ab", 1, 1, "\t", "a\tb", 2, 2},               // Tab is text
        {"ab", 1, 1, "\x1B\x03\x01\x04\x0B\x0C", "ab", 1, 1},  // Escape, Enter, Home, End, page keys
        {"abc\rdef", 5, 5, "\x1E", "abc\rdef", 1, 1},   // up keeps the column
        {"abc\rdef", 1, 1, "\x1F", "abc\rdef", 5, 5},   // down keeps the column
        {"abc\rdef", 1, 1, "\x1E", "abc\rdef", 0, 0},   // up on the first line goes to the start
        {"abc\rdef", 5, 5, "\x1F", "abc\rdef", 7, 7},   // down on the last line goes to the end
        {"", 0, 0, "\x08\x7F\x1C\x1D\x1E\x1F", "", 0, 0},
        {"a\x8E", 2, 2, "\x8F", "a\x8E\x8F", 3, 3},     // Mac Roman letters are typed
    };
    for (const Case& c : cases) {
        Make(Rect{10, 10, 100, 300}, c.text);
        TESetSelect(c.selStart, c.selEnd, te_);
        for (char k : c.keys) TEKey(static_cast<unsigned char>(k), te_);
        EXPECT_EQ(Text(), c.want) << "text " << c.text << " keys " << c.keys.size();
        EXPECT_EQ((**te_).selStart, c.wantStart) << c.text;
        EXPECT_EQ((**te_).selEnd, c.wantEnd) << c.text;
        TEDispose(te_);
        te_ = nullptr;
    }
}

TEST_F(TextEdit, SetTextInsertDeleteAndTheLengthLimit) {
    Make(Rect{10, 10, 100, 300}, "world");
    EXPECT_EQ((**te_).selStart, 5) << "TESetText puts the caret at the end";
    TESetSelect(0, 0, te_);
    TEInsert("hello ", 6, te_);
    EXPECT_EQ(Text(), "hello world");
    EXPECT_EQ((**te_).selStart, 6) << "the insertion point moves behind the inserted text";
    TESetSelect(9, 2, te_);  // reversed ends are ordered
    EXPECT_EQ((**te_).selStart, 2);
    EXPECT_EQ((**te_).selEnd, 9);
    TEDelete(te_);
    EXPECT_EQ(Text(), "held");
    EXPECT_EQ(GetHandleSize(TEGetText(te_)), 4) << "the handle holds exactly the text";
    TESetSelect(-5, 999, te_);
    EXPECT_EQ((**te_).selStart, 0);
    EXPECT_EQ((**te_).selEnd, 4);

    const std::string big(40000, 'x');
    TESetText(big.data(), long(big.size()), te_);
    EXPECT_EQ((**te_).teLength, 32767);
    TEKey('y', te_);
    EXPECT_EQ((**te_).teLength, 32767) << "typing at the limit adds nothing";
    TESetText(nullptr, 10, te_);
    EXPECT_EQ((**te_).teLength, 0);
}

TEST_F(TextEdit, LinesWrapAtSpacesAndBreakAtCarriageReturns) {
    const std::string text = "one two three four five six seven eight nine ten";
    Make(Rect{10, 10, 200, 10}, text);
    const short width = short(TextWidth("one two three", 0, 13) + 2);
    Rect dest{10, 10, 200, short(10 + width)};
    (**te_).destRect = dest;
    TECalText(te_);
    const TERec& r = **te_;
    ASSERT_GE(r.nLines, 3);
    ASSERT_EQ(r.lineStarts.size(), size_t(r.nLines) + 1);
    EXPECT_EQ(r.lineStarts.front(), 0);
    EXPECT_EQ(r.lineStarts.back(), r.teLength);
    for (short i = 0; i < r.nLines; ++i) {
        const short s = r.lineStarts[size_t(i)], e = r.lineStarts[size_t(i) + 1];
        std::string line = text.substr(size_t(s), size_t(e - s));
        std::string trimmed = line.substr(0, line.find_last_not_of(' ') + 1);
        EXPECT_LE(TextWidth(trimmed.data(), 0, short(trimmed.size())), width) << "line " << i << ": " << line;
        if (i + 1 < r.nLines) {
            EXPECT_EQ(line.back(), ' ') << "breaks come after a space";
            // Greedy: the next word would not have fitted.
            const size_t next = text.find(' ', size_t(e));
            const std::string longer = text.substr(size_t(s), (next == std::string::npos ? text.size() : next) - size_t(s));
            EXPECT_GT(TextWidth(longer.data(), 0, short(longer.size())), width) << "line " << i;
        }
    }

    // A word wider than the rectangle is broken between characters.
    TESetText("abcdefghijklmnopqrstuvwxyz", 26, te_);
    (**te_).destRect.right = short((**te_).destRect.left + 40);
    TECalText(te_);
    EXPECT_GT((**te_).nLines, 2);
    for (short i = 0; i < (**te_).nLines; ++i) {
        const short s = (**te_).lineStarts[size_t(i)], n = short((**te_).lineStarts[size_t(i) + 1] - s);
        EXPECT_TRUE(n == 1 || TextWidth(*(**te_).hText, s, n) <= 40) << "line " << i;
    }

    // CR ends a line; text ending in CR has an empty last line.
    TESetText("a\rb\r", 4, te_);
    ASSERT_EQ((**te_).nLines, 3);
    EXPECT_EQ((**te_).lineStarts, (std::vector<short>{0, 2, 4, 4}));
    EXPECT_EQ(TEGetHeight(3, 1, te_), 3 * (**te_).lineHeight);
    TESetText("", 0, te_);
    EXPECT_EQ((**te_).nLines, 1);

    // crOnly < 0: no wrapping at all.
    (**te_).crOnly = -1;
    TESetText(text.data(), long(text.size()), te_);
    EXPECT_EQ((**te_).nLines, 1);
}

TEST_F(TextEdit, ClicksPlaceExtendAndSelectWords) {
    Make(Rect{10, 10, 100, 390}, "alpha beta gamma");
    TEActivate(te_);
    TEClick(At(3), false, te_);
    EXPECT_EQ((**te_).selStart, 3);
    EXPECT_EQ((**te_).selEnd, 3);
    TEClick(At(8), true, te_);  // shift-click extends from the caret
    EXPECT_EQ((**te_).selStart, 3);
    EXPECT_EQ((**te_).selEnd, 8);
    TEClick(At(1), true, te_);  // and again from the same anchor
    EXPECT_EQ((**te_).selStart, 1);
    EXPECT_EQ((**te_).selEnd, 3);

    // After a selection the program made (a field's whole text, as a dialog
    // opens), a shift-click keeps the end farther from it.
    TESetSelect(0, 16, te_);
    TEClick(At(3), true, te_);
    EXPECT_EQ((**te_).selStart, 3);
    EXPECT_EQ((**te_).selEnd, 16);

    // A second click at the same place within the double-click time selects the word.
    TEClick(At(8), false, te_);
    TEClick(At(8), false, te_);
    EXPECT_EQ((**te_).selStart, 6);
    EXPECT_EQ((**te_).selEnd, 10);
    // Beyond the text's end the click lands at the end.
    TESetSelect(0, 0, te_);
    (**te_).clickLoc = -1;
    TEClick(Point{50, 380}, false, te_);
    EXPECT_EQ((**te_).selStart, 16);
    // Above the first line it lands on the first line.
    TEClick(Point{0, 12}, false, te_);
    EXPECT_EQ((**te_).selStart, 0);
}

TEST_F(TextEdit, DraggingSelectsFromThePressToTheRelease) {
    Make(Rect{10, 10, 100, 390}, "alpha beta gamma");
    TEActivate(te_);
    pv::ui::driver::Drag(Global(At(2)), Global(At(13)), 0, 4);
    EventRecord e;
    ASSERT_TRUE(WaitNextEvent(mDownMask, &e, 0, nullptr));
    ASSERT_EQ(e.what, mouseDown);
    Point local = e.where;
    GlobalToLocal(&local);
    TEClick(local, false, te_);
    EXPECT_EQ((**te_).selStart, 2);
    EXPECT_EQ((**te_).selEnd, 13);
    EXPECT_FALSE(Button()) << "tracking consumed the mouse-up";
}

TEST_F(TextEdit, CutCopyAndPasteGoThroughTheScrap) {
    Make(Rect{10, 10, 100, 390}, "copy this text");
    TESetSelect(5, 9, te_);
    TECopy(te_);
    ScrapRef s = nullptr;
    GetCurrentScrap(&s);
    char buf[16] = {};
    Size n = sizeof buf;
    ASSERT_EQ(GetScrapFlavorData(s, kScrapFlavorTypeText, &n, buf), noErr);
    EXPECT_EQ(std::string(buf, size_t(n)), "this");
    EXPECT_EQ(TEGetScrapLength(), 4);

    TESetSelect(0, 5, te_);
    TECut(te_);
    EXPECT_EQ(Text(), "this text");
    TESetSelect(9, 9, te_);
    TEPaste(te_);
    EXPECT_EQ(Text(), "this textcopy ");
    EXPECT_EQ((**te_).selStart, 14);

    // Text from elsewhere: the scrap's 'TEXT' wins over TextEdit's own copy.
    ClearCurrentScrap();
    PutScrapFlavor(kScrapRefNone, kScrapFlavorTypeText, 0, 2, "XY");
    TESetSelect(0, 4, te_);
    TEPaste(te_);
    EXPECT_EQ(Text(), "XY textcopy ");

    // Unicode-only text is converted to Mac Roman with CR line ends.
    ClearCurrentScrap();
    const char16_t uni[] = {u'\u00E9', u'\n', u'z'};
    PutScrapFlavor(kScrapRefNone, kScrapFlavorTypeUnicode, 0, sizeof uni, uni);
    TESetSelect(0, 0, te_);
    TEPaste(te_);
    EXPECT_EQ(Text(), "\x8E\rzXY textcopy ");

    // Nothing usable on the scrap: paste does nothing.
    ClearCurrentScrap();
    PutScrapFlavor(kScrapRefNone, kScrapFlavorTypePicture, 0, 3, "pic");
    TESetSelect(0, 0, te_);
    TEPaste(te_);
    EXPECT_EQ(Text(), "\x8E\rzXY textcopy ");
}

TEST_F(TextEdit, SelectionAndCaretAreDrawnAndTheCaretBlinks) {
    Rect port;
    GetWindowPortBounds(window_, &port);
    EraseRect(&port);
    Make(Rect{10, 10, 100, 390}, "Hello world");
    TEActivate(te_);
    TESetSelect(0, 5, te_);
    const Point end = TEGetPoint(5, te_);
    const short top = 10;
    // The top row of the line has no glyph ink: it shows the selection colour.
    EXPECT_FALSE(White(short(end.h / 2 + 5), top)) << "selected text is highlighted";
    EXPECT_TRUE(White(short(end.h + 20), top)) << "unselected text is not";

    TESetSelect(5, 5, te_);
    EXPECT_TRUE(White(short(end.h / 2 + 5), top)) << "the highlight is gone";
    EXPECT_TRUE(Black(short(end.h - 1), short(top + 1))) << "the caret is drawn";
    // After the caret time the caret blinks off, and on again.
    (**te_).caretTime -= long(GetCaretTime()) + 1;
    TEIdle(te_);
    EXPECT_EQ((**te_).caretState, 0);
    EXPECT_TRUE(White(short(end.h - 1), short(top + 1)));
    TEIdle(te_);
    EXPECT_EQ((**te_).caretState, 0) << "not before the caret time has passed again";
    (**te_).caretTime -= long(GetCaretTime()) + 1;
    TEIdle(te_);
    EXPECT_TRUE(Black(short(end.h - 1), short(top + 1)));

    TEDeactivate(te_);
    EXPECT_TRUE(White(short(end.h - 1), short(top + 1))) << "an inactive record shows no caret";
    TESetSelect(0, 5, te_);
    EXPECT_TRUE(White(short(end.h / 2 + 5), top)) << "nor its selection";
}

TEST_F(TextEdit, TextBoxWrapsInsideItsBoxWithItsJustification) {
    Rect port;
    GetWindowPortBounds(window_, &port);
    const RGBColor grey{0x8000, 0x8000, 0x8000};
    RGBForeColor(&grey);
    PaintRect(&port);
    ForeColor(blackColor);
    RGBColor painted;  // the grey as the pixel map holds it
    GetCPixel(0, 0, &painted);
    struct Case {
        short just;
        const char* what;
    };
    for (const Case c : {Case{teFlushLeft, "left"}, Case{teCenter, "centre"}, Case{teFlushRight, "right"}}) {
        const Rect box{20, 40, 80, 240};
        const char text[] = "Short line";
        TextBox(text, sizeof text - 1, &box, c.just);
        short inkLeft = 9999, inkRight = -1;
        for (short v = box.top; v < box.bottom; ++v)
            for (short h = box.left; h < box.right; ++h)
                if (!White(h, v)) {
                    inkLeft = std::min(inkLeft, h);
                    inkRight = std::max(inkRight, h);
                }
        ASSERT_GE(inkRight, 0) << c.what;
        const int leftMargin = inkLeft - box.left, rightMargin = box.right - 1 - inkRight;
        if (c.just == teFlushLeft) {
            EXPECT_LE(leftMargin, 2) << c.what;
        } else if (c.just == teFlushRight) {
            EXPECT_LE(rightMargin, 3) << c.what;
        } else {
            EXPECT_NEAR(leftMargin, rightMargin, 3) << c.what;
        }
        // Outside the box nothing was touched.
        RGBColor outside;
        GetCPixel(short(box.left - 1), box.top, &outside);
        EXPECT_EQ(outside.red, painted.red) << c.what;
        GetCPixel(box.left, box.bottom, &outside);
        EXPECT_EQ(outside.red, painted.red) << c.what;
    }
    // A long text wraps to several lines inside the box.
    const Rect narrow{100, 40, 180, 100};
    const char words[] = "several words that wrap";
    TextBox(words, sizeof words - 1, &narrow, teFlushLeft);
    int inkRows = 0;
    for (short v = narrow.top; v < narrow.bottom; ++v)
        for (short h = narrow.left; h < narrow.right; ++h)
            if (!White(h, v)) {
                ++inkRows;
                break;
            }
    EXPECT_GT(inkRows, 20) << "more than one line of text";
}

}  // namespace
