// What OK of the preferences dialog brings to open browsers: each browser
// takes the settings it keeps copies of.
#include <gtest/gtest.h>

#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "records/BrowserRecords.h"
#include "shell/PreferencesApply.h"

namespace preferencesapplytest {

// The changed settings are passed as the first argument too, so that argument and the global
// settings are equal during the call. The four values can therefore reach the browser only if its
// own copies are brought up to date without relying on a difference between the two.
TEST(PreferencesApply, BrowsersTakeTheSettingsTheyKeepCopiesOf) {
    Parameterrec& p = *G_origingParameterPtr;
    // The settings are one global record, so the whole of it is copied here and put back at the
    // end.
    const Parameterrec saved = p;
    Browserrec browser{};
    browser.Zeigename = p.Browsershowfilenames;
    browser.Zeigegroesse = p.Browsershowfilesize;
    browser.Zeigedatum = p.Browsershowdate;
    browser.Zeigemoddatum = p.Browsershowmoddate;
    browser.Zeigeexif = p.Browserexifdetails;
    browser.Zeigepreviewtext = p.Browsershowpreviewtext;
    // The stack browser is hung directly behind the list head. The old first browser is only kept
    // aside, not chained on, and the head must point to it again before this function returns.
    Browserrec* const next = G_anfbrowserptr->Naechstes;
    G_anfbrowserptr->Naechstes = &browser;
    p.Browserthumbfont = 7;
    p.Browserthumbautopreview = 0;
    p.Browserthumbenlarge = 1;
    p.Browsershowfilesizewithforks = 1;
    Browsereinstellungenuebernehmen(p, false);
    G_anfbrowserptr->Naechstes = next;
    EXPECT_EQ(browser.Thumbfont, 7);
    EXPECT_EQ(browser.Autopreview, 0);
    EXPECT_EQ(browser.Vergroessern, 1);
    EXPECT_EQ(browser.Zeigeforks, 1);
    p = saved;
}

// Another kind of text below previews, or other fields chosen for it, makes
// the browsers' previews anew; other changes keep them.
TEST(PreferencesApply, OtherPreviewTextMakesThePreviewsAnew) {
    Parameterrec& p = *G_origingParameterPtr;
    const Parameterrec saved = p;
    Browserrec browser{};
    // These copies start equal to the settings, so a mismatch in them cannot be what drops the
    // previews.
    browser.Zeigename = p.Browsershowfilenames;
    browser.Zeigegroesse = p.Browsershowfilesize;
    browser.Zeigedatum = p.Browsershowdate;
    browser.Zeigemoddatum = p.Browsershowmoddate;
    browser.Zeigeexif = p.Browserexifdetails;
    browser.Zeigepreviewtext = p.Browsershowpreviewtext;
    Browserrec* const next = G_anfbrowserptr->Naechstes;
    G_anfbrowserptr->Naechstes = &browser;
    struct Case {
        const char* what;
        void (*change)(Parameterrec&);
        bool anew;
    };
    // The changes add up from case to case, since the settings are put back only after the loop.
    // The kind steps round within 0 to 2, so 2 becomes 0 and the value differs each time. The
    // field case appends a code: with a count of 2 it fills codes[2] and the count becomes 3,
    // which needs a free place in codes.
    const Case cases[] = {
        {"nothing that concerns the text", [](Parameterrec& r) { r.Browserthumbenlarge = !r.Browserthumbenlarge; },
         false},
        {"another kind", [](Parameterrec& r) { r.Browserpreviewinfodatakind = (r.Browserpreviewinfodatakind + 1) % 3; },
         true},
        {"another field", [](Parameterrec& r) { r.Browsermetadatarec.codes[r.Browsermetadatarec.count] = 201; ++r.Browsermetadatarec.count; },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Filled again in each pass, because a case that drops the previews leaves the slot empty
        // for the next one.
        browser.Bigpreviewanzahl = 1;
        browser.Bpreviewslots[0].Textzeilen.assign(1, {Str255("Name:"), Str255("a.jpg")});
        // Taken after the earlier cases' changes, so it differs from the settings by this case's
        // change alone.
        const Parameterrec snapshot = p;
        c.change(p);
        Browsereinstellungenuebernehmen(snapshot, false);
        EXPECT_EQ(browser.Bigpreviewanzahl, c.anew ? 0 : 1);
        // Resetting the count is not enough: the slot's text lines must be gone as well.
        EXPECT_EQ(browser.Bpreviewslots[0].Textzeilen.empty(), c.anew);
    }
    G_anfbrowserptr->Naechstes = next;
    p = saved;
}

// Each setting a browser keeps a copy of, changed alone, reaches the
// browser and has its window drawn again.
TEST(PreferencesApply, EachChangedSettingRedrawsTheBrowser) {
    Parameterrec& p = *G_origingParameterPtr;
    const Parameterrec saved = p;
    struct Case {
        const char* what;
        void (*change)(Parameterrec&);
        // Where this is null, setting is null too and only the redraw is checked.
        SInt32 (*copy)(const Browserrec&);  // nullptr: a setting the browser keeps no copy of
        SInt32 (*setting)(const Parameterrec&);
    };
    const Case cases[] = {
        {"sizes with forks", [](Parameterrec& r) { r.Browsershowfilesizewithforks = !r.Browsershowfilesizewithforks; },
         [](const Browserrec& b) { return SInt32(b.Zeigeforks); },
         [](const Parameterrec& r) { return SInt32(r.Browsershowfilesizewithforks); }},
        {"file sizes", [](Parameterrec& r) { r.Browsershowfilesize = !r.Browsershowfilesize; },
         [](const Browserrec& b) { return SInt32(b.Zeigegroesse); },
         [](const Parameterrec& r) { return SInt32(r.Browsershowfilesize); }},
        {"dates", [](Parameterrec& r) { r.Browsershowdate = !r.Browsershowdate; },
         [](const Browserrec& b) { return SInt32(b.Zeigedatum); },
         [](const Parameterrec& r) { return SInt32(r.Browsershowdate); }},
        {"EXIF details", [](Parameterrec& r) { r.Browserexifdetails = !r.Browserexifdetails; },
         [](const Browserrec& b) { return SInt32(b.Zeigeexif); },
         [](const Parameterrec& r) { return SInt32(r.Browserexifdetails); }},
        {"folders sorted apart", [](Parameterrec& r) { r.Browsersortfoldersseparate = !r.Browsersortfoldersseparate; },
         nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Browserrec browser{};
        browser.Zeigename = p.Browsershowfilenames;
        browser.Zeigegroesse = p.Browsershowfilesize;
        browser.Zeigedatum = p.Browsershowdate;
        browser.Zeigemoddatum = p.Browsershowmoddate;
        browser.Zeigeexif = p.Browserexifdetails;
        // Font, automatic preview, enlarging and forks are matched here as well, so that a redraw
        // can come only from the case's own change.
        browser.Zeigeforks = p.Browsershowfilesizewithforks;
        browser.Zeigepreviewtext = p.Browsershowpreviewtext;
        browser.Thumbfont = p.Browserthumbfont;
        browser.Autopreview = p.Browserthumbautopreview;
        browser.Vergroessern = p.Browserthumbenlarge;
        // Rect runs top, left, bottom, right: 490 - 60 gives a height of 430 and 770 - 40 a width
        // of 730, the area validated below.
        const Rect bounds{60, 40, 490, 770};
        browser.Browserfenster =
            NewCWindow(nullptr, &bounds, Str255("folder"), true, documentProc, WindowRef(-1), true, 0);
        ASSERT_NE(browser.Browserfenster, nullptr);
        Rect all{0, 0, 430, 730};
        // A new visible window may already have an update pending. It is cleared and checked
        // first, or the final check would pass without any redraw being asked for.
        ValidWindowRect(browser.Browserfenster, &all);
        Rect pending{};
        GetWindowBounds(browser.Browserfenster, kWindowUpdateRgn, &pending);
        ASSERT_TRUE(EmptyRect(&pending));
        Browserrec* const next = G_anfbrowserptr->Naechstes;
        G_anfbrowserptr->Naechstes = &browser;
        const Parameterrec snapshot = p;
        c.change(p);
        Browsereinstellungenuebernehmen(snapshot, false);
        G_anfbrowserptr->Naechstes = next;
        if (c.copy) EXPECT_EQ(c.copy(browser), c.setting(p));
        GetWindowBounds(browser.Browserfenster, kWindowUpdateRgn, &pending);
        EXPECT_FALSE(EmptyRect(&pending));
        DisposeWindow(browser.Browserfenster);
        // Put back in every pass, so each setting is changed alone.
        p = saved;
    }
}

}  // namespace preferencesapplytest
