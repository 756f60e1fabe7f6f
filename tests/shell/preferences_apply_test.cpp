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

}  // namespace preferencesapplytest
