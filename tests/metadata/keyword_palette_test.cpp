// The keyword set: its preference block, its defaults, its text file, the
// palette's selection and editing rules, and keywords applied from the palette
// to browser files, judged by exiftool (IPTC keywords and XMP subject).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "browser/BrowserEntries.h"
#include "browser/FlatView.h"
#include "foundation/Messages.h"
#include "foundation/UpperServices.h"
#include "foundation/file_sandbox.h"
#include "metadata/KeywordPalette.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/HelpTags.h"
#include "prefs/Parameterrec.h"
#include "records/BrowserRecords.h"
#include "records/KeywordStore.h"
#include "support/external_tools.h"
#include "support/settings_state.h"

namespace {

using pvtest::FileSandbox;
using Bytes = std::vector<UInt8>;
using Names = std::vector<std::string>;

class KeywordSet : public ::testing::Test {
    // A member, so it is set up before SetUp runs and destroyed after TearDown.
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    void SetUp() override {
        saved_ = *G_origingParameterPtr;
        G_keywordwindowrec = Keywordfensterrec{};
    }
    void TearDown() override {
        G_keywordwindowrec = Keywordfensterrec{};
        *G_origingParameterPtr = saved_;
    }
    // Categories "name:kw1,kw2".
    static void Setzen(const std::vector<std::pair<std::string, Names>>& set) {
        G_keywordwindowrec.Kategorien.clear();
        for (const auto& [name, woerter] : set) {
            Keywordkategorie k;
            k.Name = Str255(name);
            for (const std::string& w : woerter) k.Woerter.push_back(Keywordeintrag{Str255(w), false});
            G_keywordwindowrec.Kategorien.push_back(k);
        }
    }
    // The counterpart of Setzen: the set as plain names and words in their order, without the
    // selection.
    static std::vector<std::pair<std::string, Names>> Lesen() {
        std::vector<std::pair<std::string, Names>> v;
        for (const Keywordkategorie& k : G_keywordwindowrec.Kategorien) {
            Names w;
            for (const Keywordeintrag& e : k.Woerter) w.push_back(e.Wort.str());
            v.emplace_back(k.Name.str(), w);
        }
        return v;
    }
    // Copies the saved block into a vector and releases it, so the tests need not care about the
    // pointer. The length comes back through n.
    static Bytes Block() {
        SInt32 n = 0;
        Ptr p = Keywordcreatesaverecord(n);
        EXPECT_NE(p, nullptr);
        Bytes b(reinterpret_cast<UInt8*>(p), reinterpret_cast<UInt8*>(p) + n);
        DisposePtr(p);
        return b;
    }
    Parameterrec saved_{};
};

TEST_F(KeywordSet, PreferenceBlocksRoundTripAndDamagedOnesStopInside) {
    Setzen({});
    // An empty set is still a block: just the category count, 0.
    EXPECT_EQ(Block(), (Bytes{0, 0, 0, 0}));
    Setzen({{"A", {"b"}}});
    // The format in small: the number of categories in four bytes, high byte first; then the name
    // with its length byte and the number of its keywords; then each keyword with its length byte
    // and four more bytes, 0 here.
    EXPECT_EQ(Block(), (Bytes{0, 0, 0, 1, 1, 'A', 0, 0, 0, 1, 1, 'b', 0, 0, 0, 0}));
    Setzen({{"Nature", {"Tree", "Sky"}}, {"", {}}, {"City", {"Street"}}});
    const Bytes ganz = Block();
    // Each name and each keyword takes its length plus 5 bytes, after 4 bytes for the count. That
    // gives 4 + 11 + 5 + 9 + 9 + 8 + 11 = 57.
    EXPECT_EQ(ganz.size(), 4u + (6 + 5) + (0 + 5) + (4 + 5) + (4 + 5) + (3 + 5) + (6 + 5));
    Setzen({});
    Keywordloadfromrecord(ganz.data(), SInt32(ganz.size()));
    EXPECT_EQ(Lesen(), (std::vector<std::pair<std::string, Names>>{{"Nature", {"Tree", "Sky"}}, {"", {}}, {"City", {"Street"}}}));

    // Cut blocks and counts far beyond the data: what is complete stays.
    struct Fall {
        Bytes block;
        std::vector<std::pair<std::string, Names>> erwartet;
    };
    // The first 24 bytes are the count (4), "Nature" (11) and "Tree" (9), so Tree is complete;
    // with 23 it lacks its last byte and is dropped. The third block claims billions of entries
    // but ends after one. The fourth has a name of 200 characters with one present, the fifth not
    // even a full count. The last two also show that loading empties the former set.
    const Fall faelle[] = {
        {Bytes(ganz.begin(), ganz.begin() + 24), {{"Nature", {"Tree"}}}},
        {Bytes(ganz.begin(), ganz.begin() + 23), {{"Nature", {}}}},
        {Bytes{0xFF, 0xFF, 0xFF, 0xFF, 1, 'X', 0x7F, 0xFF, 0xFF, 0xFF, 1, 'y', 0, 0, 0, 0}, {{"X", {"y"}}}},
        {Bytes{0, 0, 0, 2, 200, 'a'}, {}},
        {Bytes{0, 0}, {}},
    };
    for (const Fall& f : faelle) {
        Keywordloadfromrecord(f.block.data(), SInt32(f.block.size()));
        EXPECT_EQ(Lesen(), f.erwartet);
    }
}

TEST_F(KeywordSet, DefaultsComeFromTheStringListInCategoryRuns) {
    Initkeywordsfromresource();
    const auto set = Lesen();
    ASSERT_FALSE(set.empty());
    EXPECT_EQ(set.front().first, "Places");
    EXPECT_EQ(set.front().second, (Names{"Home", "Work", "Travel"}));
    // The list holds names and keywords in one sequence, so a category without keywords would mean
    // that the runs were divided wrongly.
    for (const auto& [name, woerter] : set) EXPECT_FALSE(woerter.empty()) << name;
}

TEST_F(KeywordSet, TextFilesAreWrittenTabIndentedAndReadWithinTheLimits) {
    Setzen({{"Nature", {"Tree", "Sky"}}, {"Empty", {}}});
    const Bytes text = Keywordtexterzeugen();
    // One tab marks a category, two tabs a keyword. A category without keywords still gets its
    // line.
    EXPECT_EQ(std::string(text.begin(), text.end()), "Keywords\r\tNature\r\t\tTree\r\t\tSky\r\tEmpty\r");

    auto lesen = [](const std::string& s, bool mischen) {
        return Keywordtextlesen(Bytes(s.begin(), s.end()), mischen);
    };
    // Replacing, capitals in the first line, LF and CRLF lines, a keyword
    // line without tabs losing its first two characters, keywords before any
    // category and short lines passed over, a long keyword cut to its field.
    Setzen({{"Old", {"x"}}});
    // Longer than the 255 characters a keyword field holds.
    const std::string lang(300, 'k');
    // "Tree" has no leading tab, so it is read as a keyword line whose first two characters are
    // skipped: "ee" goes to A, the category open at that point. "lost" comes before any category
    // and has nowhere to go.
    ASSERT_TRUE(lesen("KEYWORDS\r\n\t\tlost\n\tA\r\n\t\tb\rTree\r\n\r\n\t\t" + lang + "\n\tB", false));
    EXPECT_EQ(Lesen(), (std::vector<std::pair<std::string, Names>>{{"A", {"b", "ee", lang.substr(0, 255)}}, {"B", {}}}));
    // Merging appends, also under a repeated name.
    ASSERT_TRUE(lesen("Keywords\r\tA\r\t\tc\r", true));
    // A and B from the replaced set plus a second A: merging does not join categories of the same
    // name.
    EXPECT_EQ(Lesen().size(), 3u);
    EXPECT_EQ(Lesen()[2], (std::pair<std::string, Names>{"A", {"c"}}));
    // Not a keyword file: nothing changes.
    EXPECT_FALSE(lesen("Keyword list\r\tZ\r", false));
    EXPECT_EQ(Lesen().size(), 3u);
    // 199 categories at most; 100 keywords a category at most.
    std::string viele = "Keywords\r";
    // 250 categories are offered; reading succeeds, and the surplus is dropped without an error.
    for (int i = 0; i < 250; ++i) viele += "\tc" + std::to_string(i) + "\r";
    ASSERT_TRUE(lesen(viele, false));
    EXPECT_EQ(Lesen().size(), kKeywordkategorienmax);
    std::string woerter = "Keywords\r\tC\r";
    for (int i = 0; i < 150; ++i) woerter += "\t\tw" + std::to_string(i) + "\r";
    ASSERT_TRUE(lesen(woerter, false));
    EXPECT_EQ(Lesen()[0].second.size(), kKeywordwoertermax);
}

TEST_F(KeywordSet, PaletteRulesForNamesSelectionSortingAndDeleting) {
    Setzen({{"Nature", {"Tree", "Sky", "Lake"}}, {"\xC3\x89t\xC3\xA9", {"b", "a", "B"}}, {"city", {"x"}}});
    // Names are compared without case and diacritical marks.
    EXPECT_FALSE(Keywordnamefrei(Str255("NATURE"), -1));
    EXPECT_FALSE(Keywordnamefrei(Str255("ete"), -1));
    EXPECT_FALSE(Keywordnamefrei(Str255(""), -1));
    EXPECT_TRUE(Keywordnamefrei(Str255("Town"), -1));
    EXPECT_FALSE(Keywordnamefrei(Str255("sky"), 0));
    EXPECT_TRUE(Keywordnamefrei(Str255("sky"), 2));

    // A category click deselects the keywords of the one before.
    ASSERT_TRUE(Keywordzeilenklick(false, 0, false));
    ASSERT_TRUE(Keywordzeilenklick(true, 0, false));
    // A scrolled keyword list, so that the jump back to 0 on the change of category can be seen.
    G_keywordwindowrec.Erstesstichwort = 2;
    ASSERT_TRUE(Keywordzeilenklick(false, 1, false));
    EXPECT_EQ(Keywordgewaehltekategorie(), 1);
    EXPECT_FALSE(G_keywordwindowrec.Kategorien[0].Woerter[0].Ausgewaehlt);
    EXPECT_EQ(G_keywordwindowrec.Erstesstichwort, 0);
    // Three rows are numbered 0 to 2, so row 3 is below the last one. Such a click reports false,
    // in either list.
    EXPECT_FALSE(Keywordzeilenklick(false, 3, false));
    EXPECT_FALSE(Keywordzeilenklick(true, 3, false));
    // Command-clicks select two; a plain click on one of them keeps both.
    ASSERT_TRUE(Keywordzeilenklick(true, 0, true));
    ASSERT_TRUE(Keywordzeilenklick(true, 2, true));
    ASSERT_TRUE(Keywordzeilenklick(true, 2, false));
    auto gewaehlt = [](SInt32 k) {
        Names n;
        for (const Keywordeintrag& e : G_keywordwindowrec.Kategorien[size_t(k)].Woerter)
            if (e.Ausgewaehlt) n.push_back(e.Wort.str());
        return n;
    };
    EXPECT_EQ(gewaehlt(1), (Names{"b", "B"}));
    // A plain click on a keyword that is not selected replaces the whole selection, unlike the
    // click on a selected one just before.
    ASSERT_TRUE(Keywordzeilenklick(true, 1, false));
    EXPECT_EQ(gewaehlt(1), (Names{"a"}));

    // The keywords applied: the category alone, or its selected keywords
    // (after the category's name with "browser keyword set group").
    auto texte = [](const std::vector<Str255>& v) {
        Names n;
        for (const Str255& s : v) n.push_back(s.str());
        return n;
    };
    G_origingParameterPtr->Browserkeywordsetgroup = 0;
    EXPECT_EQ(texte(Keywordanwendungsliste(1, false)), (Names{"\xC3\x89t\xC3\xA9"}));
    EXPECT_EQ(texte(Keywordanwendungsliste(1, true)), (Names{"a"}));
    G_origingParameterPtr->Browserkeywordsetgroup = 1;
    EXPECT_EQ(texte(Keywordanwendungsliste(1, true)), (Names{"\xC3\x89t\xC3\xA9", "a"}));
    std::vector<Str255> viele(45, Str255("w"));
    Ptr block = Keywordlistenblock(viele);
    ASSERT_NE(block, nullptr);
    // A four byte count and 256 bytes for each keyword, at most 39: 4 + 39 * 256 = 9,988. Of the
    // 45 offered, the last six are left out.
    EXPECT_EQ(GetPtrSize(block), 4 + 39 * 256);
    SInt32 anzahl = 0;
    std::memcpy(&anzahl, block, 4);
    EXPECT_EQ(anzahl, 39);
    // The length byte of the last entry: number 38 starts at 4 + 38 * 256 = 9,732, and "w" has one
    // character.
    EXPECT_EQ(UInt8(block[4 + 38 * 256]), 1);
    DisposePtr(block);

    // Sorting keeps equal names in their order; deleting keywords takes the
    // selected ones of every category.
    Keywordsort(false);
    EXPECT_EQ(Lesen()[0].first, "city");
    EXPECT_EQ(Lesen()[1].second, (Names{"Lake", "Sky", "Tree"}));
    EXPECT_EQ(Lesen()[2].second, (Names{"a", "b", "B"}));
    G_keywordwindowrec.Kategorien[1].Woerter[0].Ausgewaehlt = true;  // Lake, besides "a"
    // "a" is still selected from the click before the sort, as the mark moves with its keyword. It
    // lies in another category than Lake and is deleted too.
    Keyworddeletekeywords(false);
    EXPECT_EQ(Lesen()[1].second, (Names{"Sky", "Tree"}));
    EXPECT_EQ(Lesen()[2].second, (Names{"b", "B"}));
    // The category clicked earlier kept its mark through the sort. With it gone none is selected,
    // which is reported as -1.
    Keyworddeletecategories(false);
    EXPECT_EQ(Lesen().size(), 2u);
    EXPECT_EQ(Keywordgewaehltekategorie(), -1);
}

// Keywords chosen in the palette and applied to the browser's selected
// files are read back by exiftool as IPTC keywords and XMP subject.
TEST_F(KeywordSet, KeywordsAppliedFromThePaletteReachIptcAndXmp) {
    if (!pvtool::Vorhanden("/usr/bin/exiftool") || !pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "no exiftool";
    ASSERT_NE(pv::services::Documents().Browserkeywordsanwenden, nullptr);
    FileSandbox box;
    const std::string ordner = box.Path("album");
    std::filesystem::create_directories(ordner);
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "8x6", "xc:teal", ordner + "/a.jpg"}));
    // A copy, so the two files differ only in what the palette applies to one of them.
    std::filesystem::copy_file(ordner + "/a.jpg", ordner + "/b.jpg");
    Browserrec browser;
    browser.Ordnervol = FileSandbox::Spec(ordner).vRefNum;
    browser.Ordnerid = FileSandbox::DirID(ordner);
    // Points to the link where the next entry belongs: first the list's head, then the last
    // entry's Naechster. This keeps the order of the names without a special case for the first
    // one.
    Browserdateirec** ende = &browser.Dateieintraege;
    for (const char* n : {"a.jpg", "b.jpg"}) {
        const FSSpec spec = FileSandbox::Spec(ordner + "/" + n);
        auto* e = new Browserdateirec{};
        e->Dateiname = spec.name;
        e->Volumenummer = spec.vRefNum;
        e->Elternordnerid = spec.parID;
        // Only b.jpg is marked; a.jpg is there to show that other files stay untouched.
        e->Markiert = std::string(n) == "b.jpg";
        *ende = e;
        ende = &e->Naechster;
        ++browser.Eintraganzahl;
    }
    // Frees the entries when the test ends, also when an ASSERT leaves it early. Declared after
    // the browser record, so it runs while that record still exists.
    struct Freigabe {
        Browserrec& b;
        ~Freigabe() {
            while (Browserdateirec* e = b.Dateieintraege) {
                b.Dateieintraege = e->Naechster;
                delete e;
            }
        }
    } freigabe{browser};
    Setzen({{"Nature", {"Tree", "Sky \xC3\xBC", "Lake"}}});
    // With this setting the category's name is applied as a keyword in front of the selected ones.
    G_origingParameterPtr->Browserkeywordsetgroup = 1;
    ASSERT_TRUE(Keywordzeilenklick(false, 0, false));
    ASSERT_TRUE(Keywordzeilenklick(true, 0, true));
    ASSERT_TRUE(Keywordzeilenklick(true, 1, true));
    // Lake is not selected and must not turn up in the file.
    Ptr block = Keywordlistenblock(Keywordanwendungsliste(0, true));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(pv::services::Documents().Browserkeywordsanwenden(&browser, block));
    DisposePtr(block);
    std::string aus;
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/exiftool", "-s3", "-IPTC:Keywords", "-XMP-dc:Subject", ordner + "/b.jpg"}, &aus));
    // One line for each of the two tags, in the order asked for; both must hold the same keywords
    // in the same order.
    EXPECT_EQ(aus, "Nature, Tree, Sky \xC3\xBC\nNature, Tree, Sky \xC3\xBC\n");
    aus.clear();
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/exiftool", "-s3", "-IPTC:Keywords", ordner + "/a.jpg"}, &aus));
    // exiftool prints nothing for a tag the file does not have.
    EXPECT_EQ(aus, "");
}


// The search button looks for the selected keywords as the set holds them
// (UTF-8): a file whose IPTC keywords exiftool wrote as "Köln" is found by
// "Köln" and a file with "Koeln" is not.
TEST_F(KeywordSet, SearchFindsKeywordsWithAccentsInFilesExiftoolWrote) {
    if (!pvtool::Vorhanden("/usr/bin/exiftool") || !pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "no exiftool";
    FileSandbox box;
    const std::string ordner = box.Path("orte");
    std::filesystem::create_directories(ordner);
    const std::vector<std::pair<std::string, std::string>> dateien = {
        {"koeln.jpg", "K\xC3\xB6ln"}, {"koeln2.jpg", "Koeln"}, {"paris.jpg", "Paris"}};
    for (const auto& [name, wort] : dateien) {
        const std::string pfad = ordner + "/" + name;
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "8x6", "xc:teal", pfad}));
        // The keyword is stored as UTF-8, and the record says so in its character set field; the
        // search has to match those bytes.
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/exiftool", "-q", "-overwrite_original", "-charset", "iptc=UTF8",
                                        "-IPTC:CodedCharacterSet=UTF8", "-IPTC:Keywords=" + wort, pfad}));
    }
    Setzen({{"Orte", {"Paris", "K\xC3\xB6ln"}}});
    ASSERT_TRUE(Keywordzeilenklick(false, 0, false));
    ASSERT_TRUE(Keywordzeilenklick(true, 1, false));
    // Only the selected keyword becomes a criterion, so Paris, though in the same category, adds
    // none.
    const Searchrec kriterien = Keywordsuchkriterien();
    ASSERT_EQ(kriterien.anzahl, 1);
    EXPECT_EQ(kriterien.zeilen[0].Kriteriumart, 6);
    EXPECT_EQ(kriterien.zeilen[0].Kriteriumoperator, 1);
    EXPECT_EQ(std::string(kriterien.zeilen[0].Kriteriumtext.view()), "K\xC3\xB6ln");
    pv::browser::filesearch::Sucheinstellungen e;
    e.jedesgenuegt = true;
    pv::browser::filesearch::Suchzaehler zaehler;
    Names gefunden;
    ASSERT_TRUE(pv::browser::filesearch::Suchen(
        ordner, kriterien, e,
        [&](Browserdateirec* eintrag) {
            // The name is copied first, because the next call releases the entry: each hit belongs
            // to this callback.
            gefunden.push_back(eintrag->Dateiname.str());
            Browsernameptrloeschen(eintrag);
        },
        [](const pv::browser::filesearch::Suchzaehler&) { return true; }, zaehler));
    EXPECT_EQ(gefunden, Names{"koeln.jpg"});
}

// The palette's window: where it opens, its lists, clicks on rows and
// buttons with their dialogs, and what closing stores.
TEST_F(KeywordSet, ThePaletteOpensClicksAddsRenamesAndStoresItsPlace) {
    // A stored size of 0 makes the palette open at its default: 400 by 400, 5 points from the
    // screen's right edge and 20 below the menu bar.
    G_origingParameterPtr->Browserkeywordwindowsize = Point{0, 0};
    G_origingParameterPtr->Browserkeyworddoubleclick = 0;
    Setzen({{"Nature", {"Tree", "Sky"}}, {"City", {"Street"}}});
    Keywordwindowshowhide();
    WindowRef w = G_keywordwindowrec.Keywordfenster;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(G_origingParameterPtr->Browserkeywordwindowopen, 1);
    Rect inhalt{};
    GetWindowBounds(w, kWindowContentRgn, &inhalt);
    const Rect schirm = (*GetMainDevice())->gdRect;
    EXPECT_EQ(inhalt.right - inhalt.left, 400);
    EXPECT_EQ(inhalt.bottom - inhalt.top, 400);
    EXPECT_EQ(inhalt.left, schirm.right - 405);
    EXPECT_EQ(inhalt.top, GetMBarHeight() + 20);
    Rect links{}, rechts{};
    Keywordgetleftlist(links);
    Keywordgetrightlist(rechts);
    auto feld = [](const Rect& r) { return std::vector<int>{r.top, r.left, r.bottom, r.right}; };
    EXPECT_EQ(feld(links), (std::vector<int>{0, 0, 389, 185}));
    EXPECT_EQ(feld(rechts), (std::vector<int>{0, 200, 389, 385}));

    // Help tags: the lists and the buttons but the sort button; none when
    // the preference turns them off.
    auto tag = [&](Point lokal) -> std::string {
        GrafPtr alt = nullptr;
        GetPort(&alt);
        SetPortWindowPort(w);
        LocalToGlobal(&lokal);
        SetPort(alt);
        HMContentProvidedType provided = kHMContentNotProvided;
        HMHelpContentRec rec{};
        Keywordhelpcontent(w, lokal, kHMSupplyContent, &provided, &rec);
        return provided == kHMContentProvided ? rec.content[0].tagString.str() : std::string();
    };
    const SInt32 tipps = G_origingParameterPtr->Displayshowtooltips;
    G_origingParameterPtr->Displayshowtooltips = 1;
    struct Hilfe {
        Point at;
        SInt16 item;
    };
    // Points are top first, then left. The buttons sit at 395, below the lists, which end at 389.
    // Item 0 marks a place that must have no tag.
    for (const Hilfe& f : {Hilfe{{100, 50}, 1}, Hilfe{{100, 300}, 2}, Hilfe{{395, 5}, 3}, Hilfe{{395, 15}, 4},
                           Hilfe{{395, 205}, 5}, Hilfe{{395, 215}, 6}, Hilfe{{395, 30}, 7}, Hilfe{{395, 55}, 8},
                           Hilfe{{395, 226}, 9}, Hilfe{{395, 80}, 0}}) {
        Str255 erwartet;
        if (f.item) PVGetIndString(erwartet, 9991, f.item);
        EXPECT_EQ(tag(f.at), erwartet.str()) << f.item;
        // Without this check a missing string and a missing tag would both be empty and pass as
        // equal.
        if (f.item) EXPECT_FALSE(erwartet.str().empty());
    }
    G_origingParameterPtr->Displayshowtooltips = 0;
    EXPECT_EQ(tag(Point{100, 50}), "");
    G_origingParameterPtr->Displayshowtooltips = tipps;

    const SInt32 zeile = G_keywordwindowrec.Zeilenhoehe;
    // Clicks at a point of the window. The handler gets the first press; with two clicks the
    // second one is still in the queue while it runs. What is left is flushed so that it cannot
    // count towards the next click.
    auto klick = [&](Point lokal, int mal = 1) {
        Point global = lokal;
        GrafPtr alt = nullptr;
        GetPort(&alt);
        SetPortWindowPort(w);
        LocalToGlobal(&global);
        SetPort(alt);
        for (int i = 0; i < mal; ++i) pv::ui::driver::Click(global);
        EventRecord e{};
        ASSERT_TRUE(GetNextEvent(mDownMask, &e));
        Klickinkeywordwindow(lokal, w, e);
        FlushEvents(everyEvent, 0);
    };
    // One row height plus 2 is just inside the second row, index 1.
    klick(Point{SInt16(zeile + 2), 20});  // the second category
    EXPECT_EQ(Keywordgewaehltekategorie(), 1);
    // A double-click on a keyword renames it (dialog 493, item 4).
    pv::ui::driver::AnswerNextModal(1);
    // Types into the dialog in the user's place; the scripted answer, item 1, then accepts it.
    pv::ui::driver::SetHeadlessAnswerObserver([](DialogRef d) { SetDialogItemTextUtf8(d, 4, "Road"); });
    klick(Point{2, 220}, 2);
    EXPECT_EQ(Lesen()[1].second, (Names{"Road"}));
    // A keyword in characters Mac Roman lacks (shown as '?'): an edit of its
    // end keeps them.
    const std::string gavan = "\xD0\x93\xD0\xB0\xD0\xB2\xD0\xB0\xD0\xBD\xD1\x8C";
    G_keywordwindowrec.Kategorien[1].Woerter[0].Wort = Str255(gavan);
    pv::ui::driver::AnswerNextModal(1);
    pv::ui::driver::SetHeadlessAnswerObserver([](DialogRef d) { SetDialogItemTextUtf8(d, 4, "?????? 2"); });
    klick(Point{2, 220}, 2);
    EXPECT_EQ(Lesen()[1].second, (Names{gavan + " 2"}));
    // The add-category button (dialog 491, item 5; item 2 adds and closes);
    // a name like an existing one is refused.
    pv::ui::driver::AnswerNextModal(2);
    // The first call types a name that differs from "City" only in case, later calls type one that
    // is free. The count lives in this test, so the observer is removed again once the dialogs are
    // done.
    int runde = 0;
    pv::ui::driver::SetHeadlessAnswerObserver([&runde](DialogRef d) {
        SetDialogItemTextUtf8(d, 5, runde++ == 0 ? "CITY" : "Town");
    });
    klick(Point{395, 5});
    EXPECT_EQ(Lesen().size(), 2u);
    pv::ui::driver::AnswerNextModal(2);
    klick(Point{395, 5});
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    ASSERT_EQ(Lesen().size(), 3u);
    EXPECT_EQ(Lesen()[2].first, "Town");

    // Sizes stay within 200 and 4,096; closing stores place and size.
    Keywordsetwindowsize(150, 5000);
    GetWindowBounds(w, kWindowContentRgn, &inhalt);
    EXPECT_EQ(inhalt.right - inhalt.left, 200);
    EXPECT_EQ(inhalt.bottom - inhalt.top, 4096);
    Keywordsetwindowsize(300, 250);
    // Read while the window is still open, for comparison with the place stored on closing.
    GetWindowBounds(w, kWindowContentRgn, &inhalt);
    Keywordwindowshowhide();
    EXPECT_EQ(G_keywordwindowrec.Keywordfenster, nullptr);
    EXPECT_EQ(G_origingParameterPtr->Browserkeywordwindowopen, 0);
    // The size is stored as a point, with v for the height and h for the width.
    EXPECT_EQ(G_origingParameterPtr->Browserkeywordwindowsize.v, 250);
    EXPECT_EQ(G_origingParameterPtr->Browserkeywordwindowsize.h, 300);
    EXPECT_EQ(G_origingParameterPtr->Browserkeywordwindowpos.v, inhalt.top);
    EXPECT_EQ(G_origingParameterPtr->Browserkeywordwindowpos.h, inhalt.left);
    EXPECT_EQ(Lesen().size(), 3u);  // the set outlives the window
}

}  // namespace
