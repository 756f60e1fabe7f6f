// Window titles and change marking: the title of an image window from its
// file (name, Unicode name or full path) and its colour-mode suffix, the
// modified mark that every change sets, the alpha-channel view kept in step,
// and layout titles.
#include <gtest/gtest.h>

#include "platform/ui/detail/WindowServer.h"

#include "platform/ui/Screen.h"

#include <algorithm>
#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "bridges/PrvGWorld.h"
#include "foundation/Messages.h"
#include "platform/corefoundation/CFString.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/WindowTitling.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "records/WindowRecords.h"
#include "windows/WindowTitles.h"

namespace {

// The length counts UTF-16 units, which is what u16string holds too. An empty string skips the
// copy. The caller keeps ownership of s.
std::u16string Units(CFStringRef s) {
    std::u16string out(static_cast<std::size_t>(CFStringGetLength(s)), u'\0');
    if (!out.empty()) CFStringGetCharacters(s, CFRange{0, CFIndex(out.size())}, reinterpret_cast<UniChar*>(out.data()));
    return out;
}

// A failed conversion is reported with its text and yields an empty string. EXPECT is used because
// ASSERT cannot be used in a function that returns a value.
std::u16string FromUtf8(const std::string& utf8) {
    CFStringRef s = CFStringCreateWithCString(nullptr, utf8.c_str(), kCFStringEncodingUTF8);
    EXPECT_NE(s, nullptr) << utf8;
    std::u16string out = s ? Units(s) : std::u16string();
    if (s) CFRelease(s);
    return out;
}

// Reads the suffix from the program's own string list, counted from 1, so the expected titles
// below do not repeat its wording.
std::string Suffix(SInt16 item) {
    Str255 s;
    PVGetIndString(s, kTitelsuffixliste, item);
    return s.str();
}

std::string WindowTitle(WindowRef w) {
    Str255 t;
    GetWTitle(w, t);
    return t.str();
}

// The copied string belongs to this function and is released once its units are taken out.
std::u16string WindowUnicodeTitle(WindowRef w) {
    CFStringRef s = nullptr;
    EXPECT_EQ(CopyWindowTitleAsCFString(w, &s), noErr);
    std::u16string out = s ? Units(s) : std::u16string();
    if (s) CFRelease(s);
    return out;
}

// Image records made through Image() are kept in images_ and disposed of in TearDown. The path
// setting is global, so it is saved, switched off for a known start and put back afterwards.
class WindowTitlesTest : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        Pvinitstringcaches();
        savedShowPath_ = G_origingParameterPtr->Displayshowpath;
        G_origingParameterPtr->Displayshowpath = 0;
    }
    void TearDown() override {
        for (Bildrec*& b : images_) Disposebildptr(b);
        pv::ui::driver::Reset();
        G_origingParameterPtr->Displayshowpath = savedShowPath_;
    }
    // An image record of the colour mode for the file at path.
    Bildrec* Image(const std::string& path, bool exists, SInt32 mode = 4) {
        // Initbildptr sets the pointer through its argument, which is why the check for nil
        // follows the call.
        Bildrec* b = nullptr;
        Initbildptr(b);
        EXPECT_NE(b, nullptr);
        images_.push_back(b);
        if (exists) pvtest::FileSandbox::Write(path, "pixels");
        // The spec is made whether or not the file was written, so a record can name a file that
        // is not there.
        b->Dateispec = pvtest::FileSandbox::Spec(path);
        b->Dateivorhanden = exists;
        b->Farbmodus = mode;
        return b;
    }
    static WindowRef Window() {
        WindowRef w = nullptr;
        Rect r{80, 60, 240, 300};
        EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &r, &w), noErr);
        if (w) ShowWindow(w);
        return w;
    }
    // Calls the title function directly, without a window. It returns the byte title and, on
    // request, the Unicode one; no Unicode title comes back as an empty string. The CFString
    // handed out is released here.
    static std::string Title(const Bildrec* b, std::u16string* unicode = nullptr) {
        Str255 title;
        CFStringRef u = nullptr;
        Fenstertitelbestimmen(b->Dateispec, b->Dateivorhanden, title, b, u);
        if (unicode) *unicode = u ? Units(u) : std::u16string();
        if (u) CFRelease(u);
        return title.str();
    }
    // True while some part of the window still waits to be redrawn.
    static bool UpdatePending(WindowRef w) {
        RgnHandle rgn = NewRgn();
        GetWindowRegion(w, kWindowUpdateRgn, rgn);
        const bool pending = !EmptyRgn(rgn);
        DisposeRgn(rgn);
        return pending;
    }
    // The rectangle is far larger than the 240 x 160 test window, so nothing stays pending. Call
    // this before the step under test; otherwise an older update would pass for a new one.
    static void ValidateAll(WindowRef w) {
        Rect all{0, 0, 2000, 2000};
        ValidWindowRect(w, &all);
    }
    pvtest::FileSandbox sandbox_;
    std::vector<Bildrec*> images_;
    SInt32 savedShowPath_ = 0;
};

TEST_F(WindowTitlesTest, SuffixNamesTheColourModeAndTheAlphaChannel) {
    // The suffix texts exist and differ from one another.
    for (SInt16 k = 1; k <= 11; ++k) {
        EXPECT_FALSE(Suffix(k).empty()) << k;
        // Compares each pair once. If two suffixes were equal, the title checks below could not
        // tell a wrong item from the right one.
        for (SInt16 j = 1; j < k; ++j) EXPECT_NE(Suffix(k), Suffix(j)) << j << " " << k;
    }
    struct Case {
        SInt32 mode;
        bool alpha;
        SInt16 item;
    };
    // The item is the mode itself, or the mode plus 5 with an alpha channel: mode 4 gives 4 or 9.
    // 0x10004 has 4 in its low half and gives 4.
    const Case cases[] = {
        {1, false, 1}, {2, false, 2}, {3, false, 3}, {4, false, 4}, {5, false, 5},
        {1, true, 6},  {2, true, 7},  {3, true, 8},  {4, true, 9},  {5, true, 10},
        {0x10004, false, 4},  // only the low half word counts
    };
    GWorldPtr someAlpha = reinterpret_cast<GWorldPtr>(this);  // only tested for nil
    for (const Case& c : cases) {
        Bildrec* b = Image(sandbox_.Path("work/photo.png"), true, c.mode);
        b->Alphagworld = c.alpha ? someAlpha : nullptr;
        EXPECT_EQ(Titelsuffixindex(b), c.item) << c.mode;
        EXPECT_EQ(Title(b), "photo.png" + Suffix(c.item)) << c.mode;
        // The pointer is really the test object, so it must be gone before TearDown disposes of
        // the record.
        b->Alphagworld = nullptr;
    }
}

// The link to the owner outweighs the view's own data: the name is the owner's rather than
// Untitled-3, and the suffix is item 11 although mode 3 alone would give item 3.
TEST_F(WindowTitlesTest, AlphaViewIsTitledAfterItsImage) {
    Bildrec* owner = Image(sandbox_.Path("work/owner.tif"), true, 4);
    Bildrec* view = Image(sandbox_.Path("work/Untitled-3"), false, 3);
    view->Zugehoerigesbild = owner;
    EXPECT_EQ(Titelsuffixindex(view), kTitelsuffixalphaansicht);
    EXPECT_EQ(Title(view), "owner.tif" + Suffix(11));
}

TEST_F(WindowTitlesTest, TitleRulesForFilesPathsAndUntitledImages) {
    struct Case {
        const char* what;
        const char* file;
        bool exists;
        bool recordSaysFile;  // Dateivorhanden
        bool showPath;
        bool fullPath;        // the title is the full path
    };
    // The full path needs both the setting and the record's flag, not the file itself. The last
    // two rows show it: neither file exists and the path is on in both, but the path appears just
    // where the record says there is a file.
    const Case cases[] = {
        {"a file by name", "work/a/photo.png", true, true, false, false},
        {"a file the record does not know of yet", "work/a/photo.png", true, false, false, false},
        {"a file by its full path", "work/a/photo.png", true, true, true, true},
        {"an untitled image with the path on", "work/a/Untitled-1", false, false, true, false},
        {"a file that went away", "work/a/gone.png", false, true, true, true},
    };
    for (const Case& c : cases) {
        G_origingParameterPtr->Displayshowpath = c.showPath ? 1 : 0;
        const std::string path = sandbox_.Path(c.file);
        Bildrec* b = Image(path, c.exists, 4);
        // Image() has set this flag from c.exists; the case may say otherwise.
        b->Dateivorhanden = c.recordSaysFile;
        const std::string name = path.substr(path.rfind('/') + 1);
        // The volume part goes straight in front of the path, with no separator added.
        const std::string expected = (c.fullPath ? "Volumes/Computer" + path : name) + Suffix(4);
        std::u16string unicode;
        EXPECT_EQ(Title(b, &unicode), expected) << c.what;
        // The Unicode title is compared for existing files here; UnicodeNamesReachTheWindow covers
        // missing ones.
        if (c.exists) {
            EXPECT_EQ(unicode, FromUtf8(expected)) << c.what;
        }
    }
}

TEST_F(WindowTitlesTest, UnicodeNamesReachTheWindow) {
    // A name beyond ASCII (FSSpecs hold only Mac Roman names).
    const std::string name = "Größe Ω—Å.png";
    Bildrec* b = Image(sandbox_.Path("work/" + name), true, 4);
    std::u16string unicode;
    Title(b, &unicode);
    EXPECT_EQ(unicode, FromUtf8(name) + FromUtf8(Suffix(4)));

    // The same title must also arrive by way of Bildgeaendert, which sets it on the window itself.
    WindowRef w = Window();
    b->Bildfenster = w;
    Bildgeaendert(b, true, false, false, false);
    EXPECT_EQ(WindowUnicodeTitle(w), FromUtf8(name) + FromUtf8(Suffix(4)));

    // An untitled image whose file is not there is titled by its stored
    // Unicode name.
    Bildrec* untitled = Image(sandbox_.Path("work/missing"), false, 3);
    const std::u16string stored = FromUtf8("Снимок.jpg");
    // The length is in UTF-16 units, not bytes: 10 for this name, which takes 16 bytes in UTF-8.
    untitled->Unicodename.length = UInt16(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) untitled->Unicodename.unicode[i] = stored[i];
    untitled->Unicodenamevorhanden = 1;
    Title(untitled, &unicode);
    EXPECT_EQ(unicode, stored + FromUtf8(Suffix(3)));

    // Without an image there is no suffix and nothing Unicode for a missing file.
    Str255 title;
    // Starts as a non-nil value that is no string, so the nil below proves that the function
    // cleared it.
    CFStringRef u = reinterpret_cast<CFStringRef>(this);
    Fenstertitelbestimmen(untitled->Dateispec, false, title, nullptr, u);
    EXPECT_EQ(u, nullptr);
    EXPECT_EQ(title.str(), "missing");
}

TEST_F(WindowTitlesTest, LongPathsAreCutInTheByteTitleOnly) {
    G_origingParameterPtr->Displayshowpath = 1;
    std::string folder = "work";
    // The twelve folder names alone add 398 characters, well past the 255 that a Str255 can hold.
    for (int i = 0; i < 12; ++i) folder += "/folder-number-" + std::to_string(i) + "-with-a-long-name";
    const std::string path = sandbox_.Path(folder + "/photo.png");
    Bildrec* b = Image(path, true, 4);
    std::u16string unicode;
    const std::string title = Title(b, &unicode);
    const std::string full = "Volumes/Computer" + path + Suffix(4);
    // Without this length there would be nothing to cut and the next check would prove little.
    ASSERT_GT(full.size(), 255u);
    // The cut takes the end, so the file name and the suffix are lost from the byte title.
    EXPECT_EQ(title, full.substr(0, 255));
    EXPECT_EQ(unicode, FromUtf8(full));
}

TEST_F(WindowTitlesTest, AChangeMarksTheWindowAndSavingClearsIt) {
    Bildrec* b = Image(sandbox_.Path("work/photo.png"), true, 4);
    WindowRef w = Window();
    b->Bildfenster = w;
    // A different title to begin with, so that the new one must come from Bildgeaendert.
    SetWTitle(w, Str255("old"));

    SelectWindow(w);
    // Draws the screen first, since the pixel would otherwise show an earlier state. Colour parts
    // have 16 bits, and the shift brings them to 0 to 255: 0xFFFF becomes 255.
    auto closeBoxCentre = [&] {
        pv::ui::UpdateScreen();
        const Rect box = pv::ui::detail::CloseBoxRect(w);
        RGBColor c{};
        EXPECT_TRUE(pv::ui::GetScreenPixel(short((box.left + box.right) / 2), short((box.top + box.bottom) / 2), &c));
        return c.red >> 8;
    };
    EXPECT_EQ(closeBoxCentre(), 255);

    Bildgeaendert(b, true, false, false, false);
    EXPECT_TRUE(b->Bildveraendert);
    EXPECT_TRUE(b->Framegeaendert);
    EXPECT_TRUE(IsWindowModified(w));
    EXPECT_EQ(closeBoxCentre(), 0);  // the mark: a dot in the close box
    EXPECT_EQ(WindowTitle(w), "photo.png" + Suffix(4));

    // After a save: everything cleared, the alpha view still synchronised.
    Bildgeaendert(b, false, false, false, false);
    EXPECT_FALSE(b->Bildveraendert);
    EXPECT_FALSE(b->Framegeaendert);
    EXPECT_FALSE(IsWindowModified(w));
    EXPECT_EQ(closeBoxCentre(), 255);
}

// Each of the three flags is tried alone, then none and all together, with the info window open
// and closed. The case without flags also shows that marking and titling leave no update pending.
TEST_F(WindowTitlesTest, RedrawFlagsInvalidateWhatTheyName) {
    Bildrec* b = Image(sandbox_.Path("work/photo.png"), true, 4);
    WindowRef w = Window();
    WindowRef info = Window();
    b->Bildfenster = w;
    struct Case {
        bool navigator, window, infoPalette;
    };
    const Case cases[] = {{false, false, false}, {true, false, false}, {false, true, false}, {false, false, true},
                          {true, true, true}};
    for (const Case& c : cases) {
        for (bool infoOpen : {false, true}) {
            b->Bildinfofenster = infoOpen ? info : nullptr;
            ValidateAll(w);
            ValidateAll(info);
            b->Detailletztex = b->Detailletztey = 7;  // the detail palette's last position
            Bildgeaendert(b, true, c.navigator, c.window, c.infoPalette);
            EXPECT_EQ(UpdatePending(w), c.window);
            // The info flag has no effect on a window that the record does not hold.
            EXPECT_EQ(UpdatePending(info), c.infoPalette && infoOpen);
            // The navigator and detail palettes forget what they showed.
            EXPECT_EQ(b->Detailletztex, c.navigator ? -1 : 7);
        }
    }
}

// A change to the view has to reach the owner's alpha channel and mark the owner as changed, while
// the title and the mark go to the view's window.
TEST_F(WindowTitlesTest, AlphaViewSendsItsChangesBack) {
    Bildrec* owner = Image(sandbox_.Path("work/owner.tif"), true, 4);
    Bildrec* view = Image(sandbox_.Path("work/Untitled-2"), false, 3);
    view->Zugehoerigesbild = owner;
    WindowRef w = Window();
    view->Bildfenster = w;
    // The view's grey pixels go back into the owner's 1-bit channel: dark
    // ones opaque (set bits), light ones transparent.
    ASSERT_EQ(PrvNewGWorld(&owner->Alphagworld, 2, 1, 1, nullptr), noErr);
    ASSERT_EQ(PrvNewGWorld(&view->Bildgworld, 2, 1, 8, nullptr), noErr);
    {
        // The base addresses are used while both locks are held. The inner block ends the locks
        // before Bildgeaendert works on the same pixels.
        pv::bridges::GWorldLock a(owner->Alphagworld), b(view->Bildgworld);
        *reinterpret_cast<UInt8*>(PrvGetBaseAddr(owner->Alphagworld)) = 0x40;
        UInt8* grau = reinterpret_cast<UInt8*>(PrvGetBaseAddr(view->Bildgworld));
        // 100 is dark and must set the first bit; 200 is light and must clear the second. The
        // channel starts as 01 (0x40) and must end as 10 (0x80), so both bits have to change.
        grau[0] = 100;
        grau[1] = 200;
    }
    Bildgeaendert(view, true, false, false, false);
    {
        pv::bridges::GWorldLock a(owner->Alphagworld);
        // The mask keeps the bits of the two pixels; the other six bits of the byte lie outside
        // the image.
        EXPECT_EQ(*reinterpret_cast<UInt8*>(PrvGetBaseAddr(owner->Alphagworld)) & 0xC0, 0x80);
    }
    EXPECT_TRUE(owner->Bildveraendert);
    // The test made both GWorlds and disposes of them itself, before TearDown gets to the records.
    PrvDisposeGWorld(&owner->Alphagworld);
    PrvDisposeGWorld(&view->Bildgworld);
    EXPECT_EQ(WindowTitle(w), "owner.tif" + Suffix(11));
    EXPECT_TRUE(IsWindowModified(w));
}

// The window and info redraw flags are set on purpose: with no window to redraw, the call must
// still set the record's own marks.
TEST_F(WindowTitlesTest, ImagesWithoutAWindowGetOnlyTheirFlags) {
    Bildrec* b = Image(sandbox_.Path("work/batch.png"), true, 4);
    Bildgeaendert(b, true, false, true, true);
    EXPECT_TRUE(b->Bildveraendert);
    EXPECT_TRUE(b->Framegeaendert);
}

// The third argument is the modified mark, written together with the title. The image serves for
// the suffix, so without one the plain name remains.
TEST_F(WindowTitlesTest, FensternamesetzenWritesTitleAndMark) {
    Bildrec* b = Image(sandbox_.Path("work/photo.png"), true, 2);
    Fensternamesetzen(b->Dateispec, true, true, nullptr, b);  // nothing for a nil window
    WindowRef w = Window();
    Fensternamesetzen(b->Dateispec, true, true, w, b);
    EXPECT_EQ(WindowTitle(w), "photo.png" + Suffix(2));
    EXPECT_TRUE(IsWindowModified(w));
    Fensternamesetzen(b->Dateispec, true, false, w, nullptr);  // a name without suffix
    EXPECT_EQ(WindowTitle(w), "photo.png");
    EXPECT_FALSE(IsWindowModified(w));
}

// The title is written when the changed state flips, not on each call. A marker title shows the
// difference, because any rewriting would replace it.
TEST_F(WindowTitlesTest, LayoutTitleChangesOnlyWithItsState) {
    Layoutrec layout;
    pvtest::FileSandbox::Write(sandbox_.Path("work/Sheet.layout"), "x");
    layout.Layoutspec = pvtest::FileSandbox::Spec(sandbox_.Path("work/Sheet.layout"));
    layout.Dateivorhanden = true;
    layout.Layoutfenster = Window();
    Aktlayoutgeaendert(&layout, true);
    EXPECT_TRUE(layout.Geaendert);
    EXPECT_EQ(WindowTitle(layout.Layoutfenster), "Sheet.layout");  // no colour-mode suffix
    EXPECT_TRUE(IsWindowModified(layout.Layoutfenster));

    SetWTitle(layout.Layoutfenster, Str255("marker"));
    Aktlayoutgeaendert(&layout, true);  // the same state: the title is left alone
    EXPECT_EQ(WindowTitle(layout.Layoutfenster), "marker");
    Aktlayoutgeaendert(&layout, false);
    EXPECT_FALSE(layout.Geaendert);
    EXPECT_EQ(WindowTitle(layout.Layoutfenster), "Sheet.layout");
    EXPECT_FALSE(IsWindowModified(layout.Layoutfenster));
}

TEST_F(WindowTitlesTest, WindowStateHelpers) {
    WindowRef front = Window();
    WindowRef back = Window();
    // The second window was opened after this one, so front has to be brought forward explicitly.
    SelectWindow(front);
    EXPECT_TRUE(Fensteraktiv(front));
    EXPECT_FALSE(Fensteraktiv(back));
    EXPECT_FALSE(Fensteraktiv(nullptr));

    // The modified mark goes with the window.
    SetWindowModified(back, true);
    DisposeWindow(back);
    // Asks with the reference of a window that is already gone; the mark must not outlive it.
    EXPECT_FALSE(IsWindowModified(back));

    // A later byte title replaces a Unicode one.
    CFStringRef t = CFStringCreateWithCString(nullptr, "日本", kCFStringEncodingUTF8);
    ASSERT_EQ(SetWindowTitleWithCFString(front, t), noErr);
    CFRelease(t);
    // Mac Roman has neither character, so the byte title gets one question mark for each, while
    // the Unicode title keeps them.
    EXPECT_EQ(WindowTitle(front), "??");
    EXPECT_EQ(WindowUnicodeTitle(front), FromUtf8("日本"));
    SetWTitle(front, Str255("plain"));
    EXPECT_EQ(WindowUnicodeTitle(front), u"plain");
}

TEST_F(WindowTitlesTest, ZoomEntryFieldIsRemoved) {
    Bildrec* b = Image(sandbox_.Path("work/photo.png"), true, 4);
    WindowRef w = Window();
    b->Bildfenster = w;
    // TENew ties the field to the current port, so the window's port must be set first.
    SetPortWindowPort(w);
    Rect r{10, 10, 26, 60};
    b->Zoomeingabe = TENew(&r, &r);
    ASSERT_NE(b->Zoomeingabe, nullptr);
    // Comes after TENew, so that the update found below stems from the removal.
    ValidateAll(w);
    pv::windows::Zoomeingabeentfernen(b);
    EXPECT_EQ(b->Zoomeingabe, nullptr);
    EXPECT_TRUE(UpdatePending(w));
    pv::windows::Zoomeingabeentfernen(b);  // nothing left to remove
}

}  // namespace
