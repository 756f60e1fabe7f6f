// Styled-text fields: creation of the three kinds, text in and out (Unicode
// and system encoding), selection, scrolling, focus and caret, keys and
// clicks, the scrap, drawing and deletion without leaks.
#include <gtest/gtest.h>

#include <string>

#include "bridges/PrvSystemHelpers.h"
#include "bridges/PrvTextFields.h"
#include "platform/corefoundation/CFString.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Events.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Scrap.h"
#include "platform/ui/TextObjects.h"

namespace {

using pv::ui::detail::LiveTextObjects;

constexpr RGBColor kBlack{0, 0, 0};
constexpr RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kRed{0xFFFF, 0, 0};
constexpr RGBColor kBlue{0, 0, 0xFFFF};

bool Same(const RGBColor& a, const RGBColor& b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

CFStringRef MakeString(const std::u16string& s) {
    return CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(s.data()), CFIndex(s.size()));
}

std::u16string Units(CFStringRef s) {
    std::u16string out(std::size_t(CFStringGetLength(s)), u'\0');
    CFStringGetCharacters(s, CFRangeMake(0, CFIndex(out.size())), reinterpret_cast<UniChar*>(out.data()));
    return out;
}

EventRecord Key(unsigned char ch, EventModifiers modifiers = 0, UInt8 code = pv::ui::kVKUnknown) {
    EventRecord e;
    e.what = keyDown;
    if (code == pv::ui::kVKUnknown) code = pv::ui::KeyCodeForChar(ch);
    e.message = EventMessage(ch) | (EventMessage(code) << 8);
    e.modifiers = modifiers;
    e.when = TickCount();
    return e;
}

class PrvTextFields : public ::testing::Test {
protected:
    WindowRef window = nullptr;
    Rect content{100, 100, 400, 500};
    std::size_t liveBefore = 0;

    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::SetSleepDisabled(true);
        pv::ui::detail::ResetScrap();
        PrvInitTextension();
        liveBefore = LiveTextObjects();
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &content, &window), noErr);
        ShowWindow(window);
    }
    void TearDown() override {
        EXPECT_EQ(LiveTextObjects(), liveBefore) << "a test left text objects behind";
        pv::memory::ClearFailureInjection();
        PrvTerminateTextension();
        pv::ui::driver::Reset();
    }

    // The text of a field in both forms.
    static std::u16string Text(TXNObject o, Str255* pascal = nullptr) {
        Str255 p;
        CFStringRef s = nullptr;
        PrvTXNGetText(o, 0, p, &s);
        if (pascal) *pascal = p;
        if (!s) return u"<nil>";
        std::u16string out = Units(s);
        CFRelease(s);
        return out;
    }
    static void SetUnicode(TXNObject o, const std::u16string& text) {
        CFStringRef s = MakeString(text);
        PrvTXNSetText(o, 0, nullptr, 0, s);
        CFRelease(s);
    }
    static std::pair<TXNOffset, TXNOffset> Selection(TXNObject o) {
        TXNOffset a = 99, b = 99;
        TXNGetSelection(o, &a, &b);
        return {a, b};
    }
    RGBColor Pixel(short h, short v) {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPortWindowPort(window);
        RGBColor c{};
        GetCPixel(h, v, &c);
        SetPort(saved);
        return c;
    }
};

TEST_F(PrvTextFields, EachKindIsCreatedWithItsOptionsAndDeletedOnce) {
    const Rect r{10, 20, 110, 220};
    TXNObject scrolling = nullptr, readOnly = nullptr, styled = nullptr, single = nullptr, multi = nullptr;
    TXNFrameID f1 = 0, f2 = 0, f3 = 0, f4 = 0, f5 = 0;
    PrvTXNNewScrollingObject(scrolling, f1, window, r, r, 14, 3, false);
    PrvTXNNewScrollingObject(readOnly, f2, window, r, r, 10, 4, true);
    PrvTXNNewStyledObject(styled, f3, window, r, r, 24, 2, bold, kRed, kBlue);
    PrvTXNNewEditField(single, f4, window, r, r, 12, true);
    PrvTXNNewEditField(multi, f5, window, r, r, 9, false);
    for (TXNObject o : {scrolling, readOnly, styled, single, multi}) {
        ASSERT_EQ(PrvTXNExists(o), 1);
        EXPECT_TRUE(pv::ui::detail::TextObjectFontSubstitution(o));
    }
    EXPECT_EQ(LiveTextObjects(), liveBefore + 5);
    EXPECT_NE(f1, 0u);
    EXPECT_NE(f1, f2);

    // The scrolling object keeps its frame (scroll bar inside) and its text
    // does not wrap under the bar.
    const Rect frame = pv::ui::detail::TextObjectFrame(scrolling);
    EXPECT_TRUE(EqualRect(&r, &frame));
    Rect view{};
    PrvTXNGetViewRect(scrolling, f1, view);
    EXPECT_LT(view.right, r.right);
    EXPECT_EQ(pv::ui::detail::TextObjectDestination(scrolling).right, view.right);
    EXPECT_FALSE(pv::ui::detail::TextObjectReadOnly(scrolling));
    EXPECT_TRUE(pv::ui::detail::TextObjectReadOnly(readOnly));
    EXPECT_EQ(pv::ui::detail::TextObjectStyleOf(scrolling).size, Fixed(14 << 16));
    EXPECT_EQ(pv::ui::detail::TextObjectStyleOf(scrolling).font, 3);

    const auto s = pv::ui::detail::TextObjectStyleOf(styled);
    EXPECT_EQ(s.size, Fixed(24 << 16));
    EXPECT_EQ(s.font, 2);
    EXPECT_EQ(s.face, Style(bold));
    EXPECT_TRUE(Same(s.color, kRed));
    EXPECT_TRUE(s.hasBackground);
    EXPECT_TRUE(Same(s.background, kBlue));

    // The single-line field is one pixel larger on every side.
    const Rect grown{9, 19, 111, 221};
    Rect singleView{};
    PrvTXNGetViewRect(single, f4, singleView);
    EXPECT_TRUE(EqualRect(&singleView, &grown));
    Rect multiView{};
    PrvTXNGetViewRect(multi, f5, multiView);
    EXPECT_TRUE(EqualRect(&multiView, &r));
    EXPECT_EQ(pv::ui::detail::TextObjectStyleOf(single).size, Fixed(12 << 16));

    for (TXNObject* o : {&scrolling, &readOnly, &styled, &single, &multi}) {
        PrvTXNDeleteObject(o);
        EXPECT_EQ(*o, nullptr);
        PrvTXNDeleteObject(o);  // a second time does nothing
    }
    PrvTXNDeleteObject(nullptr);
    EXPECT_EQ(LiveTextObjects(), liveBefore);
}

TEST_F(PrvTextFields, FailedCreationLeavesNilAndZero) {
    const Rect r{10, 20, 110, 220};
    TXNObject o = reinterpret_cast<TXNObject>(0x1234);
    TXNFrameID f = 77;
    PrvTXNNewEditField(o, f, nullptr, r, r, 12, true);  // no window
    EXPECT_EQ(o, nullptr);
    EXPECT_EQ(f, 0u);
    const Rect empty{10, 20, 10, 220};
    PrvTXNNewStyledObject(o, f, window, empty, empty, 12, 0, normal, kBlack, kWhite);
    EXPECT_EQ(o, nullptr);
    // Before the engine starts nothing can be made.
    PrvTerminateTextension();
    PrvTXNNewScrollingObject(o, f, window, r, r, 12, 0, false);
    EXPECT_EQ(o, nullptr);
    PrvInitTextension();
    // Every routine takes a nil field quietly.
    EXPECT_EQ(PrvTXNExists(nullptr), 0);
    EXPECT_EQ(PrvTXNHasSelection(nullptr), 0);
    EXPECT_EQ(PrvTXNPaste(nullptr), 0);
    EXPECT_EQ(PrvTXNClear(nullptr), 0);
    Rect view{1, 2, 3, 4};
    PrvTXNGetViewRect(nullptr, 0, view);
    EXPECT_TRUE(EmptyRect(&view));
    Str255 text("stale");
    CFStringRef string = CFSTR("stale");
    PrvTXNGetText(nullptr, 0, text, &string);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(string, nullptr);
    PrvTXNSetText(nullptr, 0, reinterpret_cast<const UInt8*>("x"), 1, nullptr);
    PrvTXNSetSize(nullptr, 12 << 16);
    PrvTXNSetColor(nullptr, kRed);
    PrvTXNSetBackgroundColor(nullptr, kRed);
    PrvTXNActivate(nullptr, 0);
    PrvTXNSetBounds(nullptr, 0, view);
    PrvTXNDraw(nullptr, 0);
    PrvTXNIdle(nullptr);
    PrvTXNCopy(nullptr);
    PrvTXNCut(nullptr);
}

TEST_F(PrvTextFields, TextGoesInAndOutAsUnicodeAndAsSystemEncoding) {
    const Rect r{10, 10, 200, 300};
    TXNObject o = nullptr;
    TXNFrameID f = 0;
    PrvTXNNewEditField(o, f, window, r, r, 12, false);
    ASSERT_NE(o, nullptr);

    struct Case {
        const char* what;
        std::u16string text;
        std::string pascal;  // what the length-prefixed string holds
    };
    const Case cases[] = {
        {"ascii", u"Sunset 2024", "Sunset 2024"},
        {"mac roman", u"Caf\u00E9 \u2022 na\u00EFve", "Caf\x8E \xA5 na\x95ve"},
        // Characters Mac Roman lacks: the string object keeps them, the
        // length-prefixed string gets UTF-8.
        {"japanese and emoji", u"\u5199\u771F \U0001F4F7", "\xE5\x86\x99\xE7\x9C\x9F \xF0\x9F\x93\xB7"},
        {"empty", u"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TXNSetSelection(o, 3, 3);
        SetUnicode(o, c.text);
        Str255 pascal;
        EXPECT_EQ(Text(o, &pascal), c.text);
        EXPECT_EQ(pascal.str(), c.pascal);
        EXPECT_EQ(Selection(o), (std::pair<TXNOffset, TXNOffset>{0, 0}));
    }

    // Bytes in the system encoding.
    const UInt8 bytes[] = {'N', 0x8E, 'e'};  // "Née"
    PrvTXNSetText(o, f, bytes, 3, nullptr);
    EXPECT_EQ(Text(o), u"N\u00E9e");
    // The length-prefixed string a field gave back (the browser keeps its
    // search text so) puts the same text in again: Mac Roman bytes, and the
    // UTF-8 of a text Mac Roman cannot hold.
    for (const std::u16string& text : {std::u16string(u"Caf\u00E9 \u2022"), std::u16string(u"\u0391\u03B8\u03AE\u03BD\u03B1"),
                                       std::u16string(u"\u5199\u771F \U0001F4F7 caf\u00E9")}) {
        SetUnicode(o, text);
        Str255 kept;
        Text(o, &kept);
        PrvTXNSetText(o, f, nullptr, 0, nullptr);
        SetUnicode(o, u"other");
        PrvTXNSetText(o, f, kept.data + 1, kept.length(), nullptr);
        EXPECT_EQ(Text(o), text);
    }
    // A string wins over bytes.
    CFStringRef s = MakeString(u"string");
    PrvTXNSetText(o, f, bytes, 3, s);
    CFRelease(s);
    EXPECT_EQ(Text(o), u"string");
    // Neither: unchanged.
    PrvTXNSetText(o, f, nullptr, 0, nullptr);
    EXPECT_EQ(Text(o), u"string");
    // Without memory for the characters the text stays as it was.
    s = MakeString(u"never arrives");
    pv::memory::InjectAllocationFailureAfter(0);
    PrvTXNSetText(o, f, nullptr, 0, s);
    pv::memory::ClearFailureInjection();
    CFRelease(s);
    EXPECT_EQ(Text(o), u"string");

    // Longer than a length-prefixed string: the string object has all of it.
    std::u16string longText;
    for (int i = 0; i < 300; ++i) longText.push_back(char16_t(u'a' + i % 26));
    SetUnicode(o, longText);
    Str255 pascal;
    EXPECT_EQ(Text(o, &pascal), longText);
    EXPECT_GT(pascal.length(), 0);
    EXPECT_LE(pascal.length(), 255);
    EXPECT_EQ(pascal.str(), pv::text::Utf16ToMacRoman(longText).substr(0, std::size_t(pascal.length())));

    // The caller may leave out the string object.
    Str255 only;
    PrvTXNGetText(o, f, only, nullptr);
    EXPECT_EQ(only.str(), pascal.str());
    PrvTXNDeleteObject(&o);
}

TEST_F(PrvTextFields, SelectionQueriesAndAttributeChanges) {
    const Rect r{10, 10, 200, 300};
    TXNObject o = nullptr;
    TXNFrameID f = 0;
    PrvTXNNewStyledObject(o, f, window, r, r, 12, 0, normal, kBlack, kWhite);
    SetUnicode(o, u"one two three");
    EXPECT_EQ(PrvTXNHasSelection(o), 0);  // only a caret
    PrvTXNSetSelection(o, f, 4, 7);
    EXPECT_EQ(PrvTXNHasSelection(o), 1);
    EXPECT_EQ(Selection(o), (std::pair<TXNOffset, TXNOffset>{4, 7}));
    PrvTXNSetSelection(o, f, 9, 9);
    EXPECT_EQ(PrvTXNHasSelection(o), 0);
    PrvTXNSelectAll(o, f);
    EXPECT_EQ(Selection(o), (std::pair<TXNOffset, TXNOffset>{0, 13}));

    PrvTXNSetSize(o, 18 << 16);
    PrvTXNSetFont(o, 4);
    PrvTXNSetStyle(o, italic | underline);
    PrvTXNSetColor(o, kBlue);
    PrvTXNSetBackgroundColor(o, kRed);
    const auto s = pv::ui::detail::TextObjectStyleOf(o);
    EXPECT_EQ(s.size, Fixed(18 << 16));
    EXPECT_EQ(s.font, 4);
    EXPECT_EQ(s.face, Style(italic | underline));
    EXPECT_TRUE(Same(s.color, kBlue));
    EXPECT_TRUE(Same(s.background, kRed));
    // Only the whole text can be styled.
    const Fixed size = 9 << 16;
    const TXNTypeAttributes a{kTXNQDFontSizeAttribute, sizeof size, &size};
    EXPECT_EQ(TXNSetTypeAttributes(o, 1, &a, 2, 5), paramErr);
    const TXNTypeAttributes wrong{kTXNQDFontSizeAttribute, 2, &size};
    EXPECT_EQ(TXNSetTypeAttributes(o, 1, &wrong, kTXNStartOffset, kTXNEndOffset), kTXNAttributeTagInvalidForRunErr);
    EXPECT_EQ(pv::ui::detail::TextObjectStyleOf(o).size, Fixed(18 << 16));
    PrvTXNDeleteObject(&o);
}

TEST_F(PrvTextFields, LongTextScrollsAndSettingTextScrollsBackToTheCaret) {
    const Rect r{10, 10, 70, 200};  // room for a few lines
    TXNObject o = nullptr;
    TXNFrameID f = 0;
    PrvTXNNewScrollingObject(o, f, window, r, r, 12, 0, false);
    std::u16string lines;
    for (int i = 0; i < 40; ++i) lines += u"line " + std::u16string(1, char16_t(u'A' + i % 26)) + u"\r";
    SetUnicode(o, lines);
    EXPECT_EQ(pv::ui::detail::TextObjectScrollV(o), 0);
    TXNSetSelection(o, TXNOffset(lines.size()), TXNOffset(lines.size()));
    TXNShowSelection(o, false);
    const SInt32 bottom = pv::ui::detail::TextObjectScrollV(o);
    EXPECT_GT(bottom, 0);
    SInt32 up = -1000000, side = 5;
    EXPECT_EQ(TXNScroll(o, &up, &side), noErr);
    EXPECT_EQ(up, -bottom);  // limited to the text
    EXPECT_EQ(side, 0);      // a wrapping field does not scroll sideways
    EXPECT_EQ(pv::ui::detail::TextObjectScrollV(o), 0);

    // A click in the scroll bar below the thumb moves down by a page.
    Point below{short(content.top + r.bottom - 3), short(content.left + r.right - 7)};
    EventRecord click;
    click.what = mouseDown;
    click.where = below;
    click.when = TickCount();
    PrvTXNClick(o, f, click);
    const SInt32 paged = pv::ui::detail::TextObjectScrollV(o);
    EXPECT_GT(paged, 0);
    EXPECT_LT(paged, bottom);

    // New text puts the caret at 0 and scrolls it into view.
    SetUnicode(o, lines + u"more");
    EXPECT_EQ(pv::ui::detail::TextObjectScrollV(o), 0);
    EXPECT_EQ(Selection(o), (std::pair<TXNOffset, TXNOffset>{0, 0}));

    // Long text in a one-line field scrolls sideways to follow the caret.
    TXNObject field = nullptr;
    TXNFrameID ff = 0;
    const Rect line{100, 10, 118, 80};
    PrvTXNNewEditField(field, ff, window, line, line, 12, true);
    SetUnicode(field, u"a rather long file name that does not fit.jpg");
    PrvTXNActivate(field, ff);
    PrvTXNKeyDown(field, ff, Key(4));  // End
    EXPECT_GT(pv::ui::detail::TextObjectScrollH(field), 0);
    EXPECT_EQ(pv::ui::detail::TextObjectScrollV(field), 0);
    PrvTXNDeleteObject(&field);
    PrvTXNDeleteObject(&o);
}

TEST_F(PrvTextFields, FocusedFieldsTakeKeysAndClicks) {
    const Rect r{10, 10, 200, 300};
    TXNObject o = nullptr, ro = nullptr, one = nullptr;
    TXNFrameID f = 0, fro = 0, fone = 0;
    PrvTXNNewEditField(o, f, window, r, r, 12, false);
    PrvTXNNewScrollingObject(ro, fro, window, r, r, 12, 0, true);
    PrvTXNNewEditField(one, fone, window, Rect{220, 10, 240, 300}, Rect{220, 10, 240, 300}, 12, true);
    EXPECT_FALSE(pv::ui::detail::TextObjectFocused(o));
    PrvTXNActivate(o, f);
    EXPECT_TRUE(pv::ui::detail::TextObjectFocused(o));

    for (unsigned char ch : std::string("abc\x8E")) PrvTXNKeyDown(o, f, Key(ch));
    EXPECT_EQ(Text(o), u"abc\u00E9");
    PrvTXNKeyDown(o, f, Key(28));  // left
    PrvTXNKeyDown(o, f, Key(8));   // delete backwards: removes c
    EXPECT_EQ(Text(o), u"ab\u00E9");
    PrvTXNKeyDown(o, f, Key(28, shiftKey));  // extend over b
    EXPECT_EQ(Selection(o), (std::pair<TXNOffset, TXNOffset>{1, 2}));
    PrvTXNKeyDown(o, f, Key('X'));
    EXPECT_EQ(Text(o), u"aX\u00E9");
    PrvTXNKeyDown(o, f, Key(13));
    EXPECT_EQ(Text(o), u"aX\r\u00E9");
    PrvTXNKeyDown(o, f, Key('q', cmdKey));  // menu keys are not typed
    EXPECT_EQ(Text(o), u"aX\r\u00E9");

    // A surrogate pair is one step for the arrows and for Delete.
    SetUnicode(o, u"x\U0001F600");
    PrvTXNKeyDown(o, f, Key(4));  // End
    PrvTXNKeyDown(o, f, Key(8));
    EXPECT_EQ(Text(o), u"x");

    // Read-only fields move the caret but keep their text; one-line fields
    // do not take Return.
    SetUnicode(ro, u"fixed");
    PrvTXNKeyDown(ro, fro, Key('z'));
    PrvTXNKeyDown(ro, fro, Key(8));
    EXPECT_EQ(Text(ro), u"fixed");
    PrvTXNKeyDown(one, fone, Key('n'));
    PrvTXNKeyDown(one, fone, Key(13));
    EXPECT_EQ(Text(one), u"n");

    // A click puts the caret where it lands; a quick second click selects the word.
    SetUnicode(o, u"hello world");
    EventRecord click;
    click.what = mouseDown;
    click.where = Point{short(content.top + r.top + 5), short(content.left + r.left)};
    click.when = 1000;
    PrvTXNClick(o, f, click);
    EXPECT_EQ(Selection(o), (std::pair<TXNOffset, TXNOffset>{0, 0}));
    click.where.h = short(content.left + r.right - 5);  // beyond the line's end
    click.when = 2000;
    PrvTXNClick(o, f, click);
    EXPECT_EQ(Selection(o), (std::pair<TXNOffset, TXNOffset>{11, 11}));
    click.when = 2005;
    PrvTXNClick(o, f, click);
    EXPECT_EQ(Selection(o), (std::pair<TXNOffset, TXNOffset>{6, 11}));

    PrvTXNDeleteObject(&o);
    PrvTXNDeleteObject(&ro);
    PrvTXNDeleteObject(&one);
}

TEST_F(PrvTextFields, CutCopyPasteAndClearGoThroughTheSystemScrap) {
    const Rect r{10, 10, 200, 300};
    TXNObject a = nullptr, b = nullptr, ro = nullptr;
    TXNFrameID fa = 0, fb = 0, fro = 0;
    PrvTXNNewEditField(a, fa, window, r, r, 12, false);
    PrvTXNNewEditField(b, fb, window, r, r, 12, false);
    PrvTXNNewScrollingObject(ro, fro, window, r, r, 12, 0, true);
    SetUnicode(a, u"Tokyo \u6771\u4EAC");
    PrvTXNSetSelection(a, fa, 6, 8);
    PrvTXNCopy(a);
    ScrapRef scrap = nullptr;
    ASSERT_EQ(GetCurrentScrap(&scrap), noErr);
    Size size = 0;
    ASSERT_EQ(GetScrapFlavorSize(scrap, kScrapFlavorTypeUnicode, &size), noErr);
    EXPECT_EQ(size, 4);
    ASSERT_EQ(GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size), noErr);  // '?' for each

    PrvTXNSetSelection(b, fb, 0, 0);
    EXPECT_EQ(PrvTXNPaste(b), noErr);
    EXPECT_EQ(Text(b), u"\u6771\u4EAC");

    // Text another program put on the scrap is pasted too.
    ClearCurrentScrap();
    PutScrapFlavor(kScrapRefNone, kScrapFlavorTypeText, kScrapFlavorMaskNone, 4, "Kyo\x8E");
    EXPECT_EQ(PrvTXNPaste(b), noErr);
    EXPECT_EQ(Text(b), u"\u6771\u4EACKyo\u00E9");

    PrvTXNSetSelection(a, fa, 0, 6);
    PrvTXNCut(a);
    EXPECT_EQ(Text(a), u"\u6771\u4EAC");
    SetUnicode(ro, u"read only");
    EXPECT_NE(PrvTXNPaste(ro), noErr);
    EXPECT_EQ(Text(ro), u"read only");
    PrvTXNSetSelection(b, fb, 0, 0);
    EXPECT_EQ(PrvTXNPaste(b), noErr);
    EXPECT_EQ(Text(b), u"Tokyo \u6771\u4EACKyo\u00E9");

    PrvTXNSelectAll(b, fb);
    EXPECT_EQ(PrvTXNClear(b), noErr);
    EXPECT_EQ(Text(b), u"");
    // An empty scrap pastes nothing.
    ClearCurrentScrap();
    EXPECT_EQ(PrvTXNPaste(b), noErr);
    EXPECT_EQ(Text(b), u"");

    PrvTXNDeleteObject(&a);
    PrvTXNDeleteObject(&b);
    PrvTXNDeleteObject(&ro);
}

TEST_F(PrvTextFields, DrawingPaintsBackgroundTextAndCaret) {
    const Rect r{20, 20, 80, 300};
    TXNObject o = nullptr;
    TXNFrameID f = 0;
    PrvTXNNewStyledObject(o, f, window, r, r, 24, 0, normal, kBlack, kBlue);
    SetUnicode(o, u"WWWW");
    PrvTXNDraw(o, f);
    EXPECT_TRUE(Same(Pixel(r.right - 5, r.bottom - 5), kBlue));  // background, far from the text
    bool inked = false;
    for (short h = r.left; h < r.left + 60 && !inked; ++h)
        for (short v = r.top; v < r.top + 30 && !inked; ++v) inked = Same(Pixel(h, v), kBlack);
    EXPECT_TRUE(inked);

    // The focused field shows its caret at the end of the text, and idle
    // time makes it blink.
    PrvTXNActivate(o, f);
    PrvTXNKeyDown(o, f, Key(4));  // End
    Rect view{};
    PrvTXNGetViewRect(o, f, view);
    const SInt32 caretX = view.left + [&] {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPortWindowPort(window);
        TextFont(0);
        TextSize(24);
        TextFace(normal);
        const short w = TextWidth("WWWW", 0, 4);
        SetPort(saved);
        return w;
    }();
    EXPECT_TRUE(Same(Pixel(short(caretX), short(view.top + 10)), kBlack));
    // Wait for the blink (the caret time in ticks) and give idle time.
    const UInt32 start = TickCount();
    while (TickCount() - start <= GetCaretTime()) PrvDelayFor(20);
    PrvTXNIdle(o);
    EXPECT_TRUE(Same(Pixel(short(caretX), short(view.top + 10)), kBlue));

    // New bounds move the field.
    const Rect moved{100, 20, 160, 300};
    PrvTXNSetBounds(o, f, moved);
    PrvTXNGetViewRect(o, f, view);
    EXPECT_TRUE(EqualRect(&view, &moved));
    EXPECT_TRUE(Same(Pixel(moved.right - 5, moved.bottom - 5), kBlue));
    PrvTXNDeleteObject(&o);
}

}  // namespace
