// The browser's IPTC panel: it opens at its remembered place and gives that
// back when closed, reads the file under the pointer (folders show nothing),
// and joins lists and dates as the full form shows them.
#include <gtest/gtest.h>

#include <string>

#include "../foundation/file_sandbox.h"
#include "../support/external_tools.h"
#include "browser/BrowserEntries.h"
#include "browser/IptcPanel.h"
#include "codecs/Iptc.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "records/BrowserRecords.h"
#include "records/Globals.h"

namespace {

using pvtest::FileSandbox;

// The place makes a full round trip through the shared settings record: the test sets it, opens
// the panel, moves the window, closes it and reads the place back. The whole record is copied
// first because closing the panel writes to it.
TEST(IptcPanel, OpensAtItsPlaceAndRemembersItWhenClosed) {
    const Parameterrec saved = *G_origingParameterPtr;
    Browserrec b{};
    // Point lists the vertical value first, so 120 is the top edge and 140 the left.
    G_origingParameterPtr->Browseriptcwindowposition = Point{120, 140};
    Browseriptcfensteroeffnen(&b);
    ASSERT_NE(b.Iptcfenster, nullptr);
    Rect r{};
    // The content region leaves out the title bar and frame, so the place and the 497 by 643 size
    // are those of the form itself.
    GetWindowBounds(b.Iptcfenster, kWindowContentRgn, &r);
    EXPECT_EQ(r.top, 120);
    EXPECT_EQ(r.left, 140);
    EXPECT_EQ(r.right - r.left, 497);
    EXPECT_EQ(r.bottom - r.top, 643);
    Redrawiptc(&b);  // the empty form
    // MoveWindow takes the horizontal value first, so closing must store h = 60 and v = 80. Both
    // differ from the opening place, so a stale value would fail.
    MoveWindow(b.Iptcfenster, 60, 80, false);
    Browseriptcfensterloeschen(&b);
    EXPECT_EQ(b.Iptcfenster, nullptr);
    EXPECT_EQ(G_origingParameterPtr->Browseriptcwindowposition.h, 60);
    EXPECT_EQ(G_origingParameterPtr->Browseriptcwindowposition.v, 80);
    // A place off every screen opens beside the right edge instead.
    G_origingParameterPtr->Browseriptcwindowposition = Point{-5000, -5000};
    Browseriptcfensteroeffnen(&b);
    ASSERT_NE(b.Iptcfenster, nullptr);
    GetWindowBounds(b.Iptcfenster, kWindowContentRgn, &r);
    EXPECT_NE(r.left, -5000);
    EXPECT_GT(r.top, 0);
    Browseriptcfensterloeschen(&b);
    *G_origingParameterPtr = saved;
}

TEST(IptcPanel, ReadsTheFileButNotAFolder) {
    if (!pvtool::Vorhanden("/usr/bin/exiftool") || !pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "no exiftool";
    FileSandbox box;
    const std::string dir = box.Path("work/pics");
    FileSandbox::Mkdir(dir);
    FileSandbox::Mkdir(dir + "/sub");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "8x6", "xc:navy", dir + "/a.jpg"}));
    // The repeated Keywords argument gives the file two list items, sea and sky, which the panel
    // joins with "; ".
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/exiftool", "-q", "-overwrite_original", "-IPTC:By-line=Anna",
                                    "-IPTC:Keywords=sea", "-IPTC:Keywords=sky", "-IPTC:DateCreated=2021:07:04",
                                    dir + "/a.jpg"}));
    Browserrec b{};
    b.Ordnervol = FileSandbox::Spec(dir + "/a.jpg").vRefNum;
    b.Ordnerid = FileSandbox::DirID(dir);
    Browsercatalog(b.Ordnervol, b.Ordnerid, &b, false);
    const Browserdateirec* datei = nullptr;
    const Browserdateirec* ordner = nullptr;
    // The conditional picks which pointer to assign. With one folder and one image in the listing,
    // each pointer is set once.
    for (const Browserdateirec* e = b.Dateieintraege; e; e = e->Naechster) (e->Eintragsart == 1 ? ordner : datei) = e;
    ASSERT_NE(datei, nullptr);
    ASSERT_NE(ordner, nullptr);
    Browseriptchdlholen(&b, datei);
    const Iptcrec* r = Iptcrecholen(b.Iptcdaten);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(pv::iptc::Text(r->Byline), "Anna");
    EXPECT_EQ(pv::iptcpanel::detail::Listentext(r->Keywords, r->Keywordanzahl), "sea; sky");
    // 0xD0 is the en dash in Mac Roman. The literals are split so that the digits after it aren't
    // read as part of the hex escape.
    EXPECT_EQ(pv::iptcpanel::detail::Datumtext(pv::iptc::Text(r->Datecreated)), "2021\xD0" "07\xD0" "04");
    EXPECT_EQ(b.Iptcdateiname, Str255("a.jpg"));
    // The record still holds the data of a.jpg, so the null checks show that choosing a folder
    // clears it.
    Browseriptchdlholen(&b, ordner);
    EXPECT_EQ(b.Iptcdaten, nullptr);
    EXPECT_EQ(b.Iptckommentar, nullptr);
    Browserlisteloeschen(b.Dateieintraege, b.Eintraganzahl);
}

TEST(IptcPanel, ListsAreCutAt255Bytes) {
    Handle liste = nullptr;
    // Three items of 200 bytes: the joined text stops at 255 bytes.
    std::string lang(200, 'k');
    Handle rec = nullptr;
    Initiptchdl(rec);
    ASSERT_NE(rec, nullptr);
    for (int i = 0; i < 3; ++i) pv::iptc::Listeanhaengen(Iptcrecholen(rec)->Keywords, Iptcrecholen(rec)->Keywordanzahl, lang);
    // The handle is taken after the loop, so it is the one the last append left in the record.
    liste = Iptcrecholen(rec)->Keywords;
    // Uncut, the text would be 3 * 200 + 2 * 2 = 604 bytes. The 255 kept are the first item, the
    // separator and 53 bytes of the second.
    EXPECT_EQ(pv::iptcpanel::detail::Listentext(liste, Iptcrecholen(rec)->Keywordanzahl).size(), 255u);
    Exitiptchdl(rec);
}

}  // namespace
