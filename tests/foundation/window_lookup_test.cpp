// Window lookup by kind: every finder over real windows of the window server.
#include <gtest/gtest.h>

#include "foundation/WindowLookup.h"
#include "platform/ui/HeadlessDriver.h"
#include "window_kinds_support.h"

namespace {

using pvtest::WindowKinds;

class WindowLookup : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        WindowKinds::Clear();
    }
    void TearDown() override { pv::ui::driver::Reset(); }
    WindowKinds kinds;
};

// Each of the image's palette fields, set to a floating window, is found as
// a window of that image; the image record is returned, not the palette.
TEST_F(WindowLookup, PalettesResolveToTheirImage) {
    WindowRef other = WindowKinds::Window();
    Bildrec* first = kinds.Image(other);
    Bildrec* image = kinds.Image(WindowKinds::Window());
    WindowRef Bildrec::*const palettes[] = {
        &Bildrec::Werkzeugfenster, &Bildrec::Farbenfenster,   &Bildrec::Musterauswahlfenster,
        &Bildrec::Bildinfofenster, &Bildrec::Koordinatenfenster, &Bildrec::Referenzfenster,
        &Bildrec::Detailfenster,   &Bildrec::Layerfenster,    &Bildrec::Filmfenster,
    };
    for (WindowRef Bildrec::*field : palettes) {
        WindowRef palette = WindowKinds::Palette();
        image->*field = palette;
        Bildrec* found = nullptr;
        EXPECT_TRUE(Bildfenstersuchen(found, palette));
        EXPECT_EQ(found, image);
        EXPECT_TRUE(Isteseinbildfenster(image, palette));
        EXPECT_FALSE(Isteseinbildfenster(first, palette));
        image->*field = nullptr;
        EXPECT_FALSE(Bildfenstersuchen(found, palette));
        EXPECT_EQ(found, nullptr);  // nil after an unsuccessful walk
        DisposeWindow(palette);
    }
    Bildrec* found = nullptr;
    EXPECT_TRUE(Bildfenstersuchen(found, other));
    EXPECT_EQ(found, first);
}

TEST_F(WindowLookup, ImageFinderEdgeCases) {
    WindowRef w = WindowKinds::Window();
    WindowRef palette = WindowKinds::Palette();

    // An empty list: false and nil.
    Bildrec* found = reinterpret_cast<Bildrec*>(&found);
    EXPECT_FALSE(Bildfenstersuchen(found, w));
    EXPECT_EQ(found, nullptr);

    // An image without a window (a batch or browser record) matches nothing,
    // not even through a palette field.
    Bildrec* windowless = kinds.Image(nullptr);
    windowless->Werkzeugfenster = palette;
    EXPECT_FALSE(Isteseinbildfenster(windowless, palette));
    EXPECT_FALSE(Bildfenstersuchen(found, palette));

    // A nil window gives false at once, the variable left at the first record.
    EXPECT_FALSE(Bildfenstersuchen(found, nullptr));
    EXPECT_EQ(found, windowless);
    EXPECT_FALSE(Isteseinbildfenster(windowless, nullptr));
    EXPECT_FALSE(Isteseinbildfenster(nullptr, w));

    // The dummy head is never matched, even if a window were stored in it.
    G_anfbildptr->Bildfenster = w;
    EXPECT_FALSE(Bildfenstersuchen(found, w));
    EXPECT_EQ(found, nullptr);
    G_anfbildptr->Bildfenster = nullptr;

    // The second of two records is reached.
    Bildrec* image = kinds.Image(w);
    EXPECT_TRUE(Bildfenstersuchen(found, w));
    EXPECT_EQ(found, image);
}

// With two browsers open, the keyword palette always belongs to the first.
TEST_F(WindowLookup, KeywordPaletteBelongsToTheFirstBrowser) {
    Browserrec* first = kinds.Browser(WindowKinds::Window());
    Browserrec* second = kinds.Browser(WindowKinds::Window());
    second->Subfenster = WindowKinds::Window();
    second->Iptcfenster = WindowKinds::Window();
    WindowRef keyword = WindowKinds::Palette();
    G_keywordwindowrec.Keywordfenster = keyword;
    // A document window in front, so that no window is looked up through
    // the front-window rule.
    SelectWindow(second->Browserfenster);
    BringToFront(second->Iptcfenster);
    HideWindow(keyword);

    Browserrec* found = nullptr;
    EXPECT_TRUE(Browsersuchen(found, keyword));
    EXPECT_EQ(found, first);
    for (WindowRef w : {second->Browserfenster, second->Subfenster}) {
        EXPECT_TRUE(Browsersuchen(found, w));
        EXPECT_EQ(found, second);
    }
    EXPECT_TRUE(Browsersuchen(found, second->Iptcfenster));
    EXPECT_EQ(found, second);

    // Without the palette, a nil sub-window does not match a nil window.
    G_keywordwindowrec.Keywordfenster = nullptr;
    EXPECT_FALSE(Browsersuchen(found, keyword));
    EXPECT_EQ(found, nullptr);
    EXPECT_FALSE(Browsersuchen(found, nullptr));
}

// Asked with the front window while a floating palette is in front, the
// browser of the front document window answers.
TEST_F(WindowLookup, FloatingFrontWindowLooksUpTheDocumentBehind) {
    kinds.Browser(WindowKinds::Window());
    Browserrec* front = kinds.Browser(WindowKinds::Window());
    WindowRef palette = WindowKinds::Palette();
    ASSERT_EQ(FrontWindow(), palette);
    ASSERT_EQ(FrontNonFloatingWindow(), front->Browserfenster);

    Browserrec* found = nullptr;
    EXPECT_TRUE(Browsersuchen(found, palette));
    EXPECT_EQ(found, front);
    // A floating window that is not in front is not substituted.
    WindowRef palette2 = WindowKinds::Palette();
    EXPECT_FALSE(Browsersuchen(found, palette));
    EXPECT_EQ(found, nullptr);
    EXPECT_TRUE(Browsersuchen(found, palette2));
}

TEST_F(WindowLookup, ListKindsEmptyAndFound) {
    WindowRef w = WindowKinds::Window();
    Layoutrec* layout = reinterpret_cast<Layoutrec*>(&w);
    Storyboardrec* storyboard = reinterpret_cast<Storyboardrec*>(&w);
    Mfrec* mf = reinterpret_cast<Mfrec*>(&w);
    Browserrec* browser = reinterpret_cast<Browserrec*>(&w);
    EXPECT_FALSE(Layoutfenstersuchen(layout, w));
    EXPECT_FALSE(Storyboardsuchen(storyboard, w));
    EXPECT_FALSE(Mfsuchen(mf, w));
    EXPECT_FALSE(Browsersuchen(browser, w));
    EXPECT_EQ(layout, nullptr);
    EXPECT_EQ(storyboard, nullptr);
    EXPECT_EQ(mf, nullptr);
    EXPECT_EQ(browser, nullptr);

    // Two records each; the second is found, and none answers for a nil
    // window even while a record's window is still nil.
    kinds.Layout(WindowKinds::Window());
    Layoutrec* l2 = kinds.Layout(WindowKinds::Window());
    kinds.Layout(nullptr);
    kinds.Storyboard(WindowKinds::Window());
    Storyboardrec* s2 = kinds.Storyboard(WindowKinds::Window());
    kinds.Storyboard(nullptr);
    kinds.Batch(WindowKinds::Window());
    Mfrec* m2 = kinds.Batch(WindowKinds::Window());
    kinds.Batch(nullptr);

    EXPECT_TRUE(Layoutfenstersuchen(layout, l2->Layoutfenster));
    EXPECT_EQ(layout, l2);
    EXPECT_TRUE(Storyboardsuchen(storyboard, s2->Storyboardfenster));
    EXPECT_EQ(storyboard, s2);
    EXPECT_TRUE(Mfsuchen(mf, m2->Dialog));
    EXPECT_EQ(mf, m2);
    EXPECT_FALSE(Layoutfenstersuchen(layout, nullptr));
    EXPECT_FALSE(Storyboardsuchen(storyboard, nullptr));
    EXPECT_FALSE(Mfsuchen(mf, nullptr));
    // One kind's window is no other kind's.
    EXPECT_FALSE(Layoutfenstersuchen(layout, s2->Storyboardfenster));
    EXPECT_EQ(layout, nullptr);
}

TEST_F(WindowLookup, SingleWindows) {
    WindowRef list = WindowKinds::Window();
    WindowRef clip = WindowKinds::Window();
    WindowRef show = WindowKinds::Window();
    WindowRef tool = WindowKinds::Palette();

    // Closed: nothing matches, a nil window least of all.
    for (WindowRef w : {list, clip, show, tool, static_cast<WindowRef>(nullptr)}) {
        EXPECT_FALSE(Listefenstersuchen(w));
        EXPECT_FALSE(Clipboardfenstersuchen(w));
        EXPECT_FALSE(Slideshowfenstersuchen(w));
    }
    // A tool window without a show window does not count.
    G_slideshowrec.Toolfenster = tool;
    EXPECT_FALSE(Slideshowfenstersuchen(tool));

    G_listerec.Listefenster = list;
    G_clipboardrec.Clipfenster = clip;
    G_slideshowrec.Showfenster = show;
    EXPECT_TRUE(Listefenstersuchen(list));
    EXPECT_FALSE(Listefenstersuchen(clip));
    EXPECT_TRUE(Clipboardfenstersuchen(clip));
    EXPECT_FALSE(Clipboardfenstersuchen(list));
    EXPECT_TRUE(Slideshowfenstersuchen(show));
    EXPECT_TRUE(Slideshowfenstersuchen(tool));
    EXPECT_FALSE(Slideshowfenstersuchen(list));
    EXPECT_FALSE(Slideshowfenstersuchen(nullptr));
}

}  // namespace
