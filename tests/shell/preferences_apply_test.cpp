// What OK of the preferences dialog brings to open browsers: each browser
// takes the settings it keeps copies of.
#include <gtest/gtest.h>

#include "prefs/Parameterrec.h"
#include "records/BrowserRecords.h"
#include "shell/PreferencesApply.h"

namespace preferencesapplytest {

TEST(PreferencesApply, BrowsersTakeTheSettingsTheyKeepCopiesOf) {
    Parameterrec& p = *G_origingParameterPtr;
    const Parameterrec saved = p;
    Browserrec browser{};
    browser.Zeigename = p.Browsershowfilenames;
    browser.Zeigegroesse = p.Browsershowfilesize;
    browser.Zeigedatum = p.Browsershowdate;
    browser.Zeigemoddatum = p.Browsershowmoddate;
    browser.Zeigeexif = p.Browserexifdetails;
    browser.Zeigepreviewtext = p.Browsershowpreviewtext;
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
        browser.Bigpreviewanzahl = 1;
        browser.Bpreviewslots[0].Textzeilen.assign(1, {Str255("Name:"), Str255("a.jpg")});
        const Parameterrec snapshot = p;
        c.change(p);
        Browsereinstellungenuebernehmen(snapshot, false);
        EXPECT_EQ(browser.Bigpreviewanzahl, c.anew ? 0 : 1);
        EXPECT_EQ(browser.Bpreviewslots[0].Textzeilen.empty(), c.anew);
    }
    G_anfbrowserptr->Naechstes = next;
    p = saved;
}

}  // namespace preferencesapplytest
