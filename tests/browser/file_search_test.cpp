// The file search and flat view over a folder tree: criteria of every kind
// on real files (IPTC written by exiftool), the hiding rules, links, and the
// stored last search.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "../support/process.h"
#include "browser/BrowserEntries.h"
#include "browser/FindFiles.h"
#include "browser/FlatView.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/BrowserRecords.h"
#include "records/BrowserSettings.h"
#include "records/Globals.h"
#include "platform/text/TextEncoding.h"

namespace {

namespace fs = std::filesystem;
using ::pv::browser::filesearch::Sucheinstellungen;
using pvtest::FileSandbox;

// Every test gets a fresh folder tree under root_ and the search settings in e_, which Find hands
// to the search at each call, so a test can change e_ between two calls. Put creates the files,
// Criteria builds the rows to search for, and Find runs the search and gives back the names for
// comparison.
class FileSearch : public ::testing::Test {
protected:
    FileSandbox box_;
    std::string root_ = box_.Path("work/tree");
    Sucheinstellungen e_;
    // A search builds the folder readings' ignore lists from the settings'
    // texts; the ones from before come back.
    Ignorelistrec ignore1_ = G_ignorelistrec, ignore2_ = G_ignorelist2rec, ignore3_ = G_ignorelist3rec;

    void SetUp() override {
        // These texts feed the ignore lists. One left over from another test would hide files
        // here, so the slots are emptied before and after each test.
        for (SInt16 slot : {27, 59, 62}) G_prefstrptr->str[slot].clear();
        e_.jedesgenuegt = false;
        e_.unterordner = true;
        e_.unsichtbareauslassen = true;
    }
    void TearDown() override {
        for (SInt16 slot : {27, 59, 62}) G_prefstrptr->str[slot].clear();
        G_ignorelistrec = ignore1_;
        G_ignorelist2rec = ignore2_;
        G_ignorelist3rec = ignore3_;
    }
    // Creates missing parent folders, so a nested path is enough. The content is only filler: size
    // and name are what the searches judge, and 0 bytes gives an empty file.
    void Put(const std::string& rel, std::size_t bytes) {
        const fs::path p = fs::path(root_) / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << std::string(bytes, 'x');
    }
    // The names found, sorted.
    std::vector<std::string> Find(const Searchrec& k, ::pv::browser::filesearch::Suchzaehler* z = nullptr) {
        std::vector<std::string> namen;
        ::pv::browser::filesearch::Suchzaehler zaehler;
        // The progress callback below never asks to stop, so the search has to report a complete
        // walk.
        EXPECT_TRUE(::pv::browser::filesearch::Suchen(
            root_, k, e_,
            [&](Browserdateirec* entry) {
                // Converted to UTF-8 so that accented names compare equal to the literals in this
                // source. The name must be copied before the entry is released on the next line.
                namen.push_back(::pv::text::MacRomanToUtf8(entry->Dateiname.view()));
                // The callback owns each entry it is handed and has to release it.
                Browsernameptrloeschen(entry);
            },
            [](const ::pv::browser::filesearch::Suchzaehler&) { return true; }, zaehler));
        if (z) *z = zaehler;
        // The order of the walk doesn't matter after this. The sort goes by bytes, so expected
        // lists must be written that way: "%" before letters, capitals before small letters, and
        // "Été" last because its first UTF-8 byte is above ASCII.
        std::sort(namen.begin(), namen.end());
        return namen;
    }
    static Searchrec Criteria(std::initializer_list<Suchkriterium> rows) {
        Searchrec k;
        // Rows are filled from the front with anzahl as the next free index. An empty Searchrec
        // has no criteria and lets every file through that the hiding rules allow.
        for (const Suchkriterium& r : rows) k.zeilen[k.anzahl++] = r;
        return k;
    }
};

using Names = std::vector<std::string>;

TEST_F(FileSearch, FlatViewListsTheTreeWithHidingRules) {
    Put("a.jpg", 10);
    Put("sub/b.png", 10);
    Put("sub/deeper/c.txt", 10);
    Put(".hidden.jpg", 10);
    Put("%temp.jpg", 10);
    Put("backup.jpg~", 10);
    Put(".hiddendir/d.jpg", 10);
    Put("e.xmp2", 10);
    // The target doesn't exist. The link is in none of the lists below, not even when hidden names
    // are shown.
    fs::create_symlink("nowhere", fs::path(root_) / "broken link");
    fs::create_symlink(root_, fs::path(root_) / "sub/loop");  // a folder link is skipped
    // Hides e.xmp2 although the case differs. It stays hidden in all four listings, whatever the
    // other switches say.
    G_prefstrptr->str[27] = Str255("XMP2");
    ::pv::browser::filesearch::Suchzaehler z;
    EXPECT_EQ(Find(Searchrec{}, &z), (Names{"a.jpg", "b.png", "c.txt"}));
    EXPECT_EQ(z.gefunden, 3);
    e_.verstecktezeigen = true;
    // Names starting with "%" or ending in "~" come back, while dot names are still held back by
    // unsichtbareauslassen.
    EXPECT_EQ(Find(Searchrec{}), (Names{"%temp.jpg", "a.jpg", "b.png", "backup.jpg~", "c.txt"}));
    e_.unsichtbareauslassen = false;
    // Seven of the eight files: e.xmp2 is still ignored, and neither link counts.
    EXPECT_EQ(Find(Searchrec{}).size(), 7u);  // .hidden.jpg and .hiddendir/d.jpg too
    e_.unterordner = false;
    e_.verstecktezeigen = false;
    // .hidden.jpg lies in the root folder and unsichtbareauslassen is still off, yet it is
    // missing: a dot name shows only when verstecktezeigen is on as well.
    EXPECT_EQ(Find(Searchrec{}), (Names{"a.jpg"}));
}

TEST_F(FileSearch, NameSizeExtensionAndMatchModes) {
    Put("ABAB.jpg", 10);
    Put("Été plage.JPG", 2000000);
    Put("empty.txt", 0);
    Put("xray.png", 5);
    struct Case {
        const char* what;
        Searchrec k;
        bool any;
        Names expected;
    };
    // A row holds kind, operator, text, number and date. Kind 1 is the name, 2 the size in bytes,
    // 5 the extension. In the "any" case empty.txt is left out although its extension has an x,
    // because the name is judged without it. In the "all" case xray.png has the x but only 5
    // bytes, and the 2000000-byte file has no x, so nothing is left.
    const std::vector<Case> cases = {
        {"ends with AB (name without extension)", Criteria({{1, 3, Str255("ab"), 0, 0}}), false, {"ABAB.jpg"}},
        {"equal ignoring case and marks", Criteria({{1, 1, Str255("ete PLAGE"), 0, 0}}), false, {"Été plage.JPG"}},
        {"begins with", Criteria({{1, 2, Str255("xr"), 0, 0}}), false, {"xray.png"}},
        {"does not contain", Criteria({{1, 5, Str255("a"), 0, 0}}), false, {"empty.txt"}},
        {"larger than 0 lists every non-empty file", Criteria({{2, 2, Str255(), 0, 0}}), false,
         {"ABAB.jpg", "xray.png", "Été plage.JPG"}},
        {"smaller than", Criteria({{2, 1, Str255(), 6, 0}}), false, {"empty.txt", "xray.png"}},
        {"extension equal", Criteria({{5, 1, Str255("jpg"), 0, 0}}), false, {"ABAB.jpg", "Été plage.JPG"}},
        {"extension not equal", Criteria({{5, 2, Str255("JPG"), 0, 0}}), false, {"empty.txt", "xray.png"}},
        {"any: name contains X or larger than 1 MB",
         Criteria({{1, 4, Str255("x"), 0, 0}, {2, 2, Str255(), 1 << 20, 0}}), true, {"xray.png", "Été plage.JPG"}},
        {"all: both must hold", Criteria({{1, 4, Str255("x"), 0, 0}, {2, 2, Str255(), 1 << 20, 0}}), false, {}},
        {"unknown kinds leave the result", Criteria({{0, 1, Str255(), 0, 0}, {11, 1, Str255(), 0, 0}}), false,
         {"ABAB.jpg", "empty.txt", "xray.png", "Été plage.JPG"}},
    };
    for (const Case& c : cases) {
        e_.jedesgenuegt = c.any;
        EXPECT_EQ(Find(c.k), c.expected) << c.what;
    }
    e_.jedesgenuegt = false;
    // "-ab" after the last dot is no extension: the whole name is judged.
    Put("dash.-ab", 10);
    EXPECT_EQ(Find(Criteria({{1, 3, Str255("ab"), 0, 0}})), (Names{"ABAB.jpg", "dash.-ab"}));
    e_.mitendung = true;
    EXPECT_EQ(Find(Criteria({{1, 3, Str255("ab"), 0, 0}})), Names{"dash.-ab"});  // "ABAB.JPG" ends in G
}

TEST_F(FileSearch, IptcAndExifTexts) {
    if (access("/usr/bin/exiftool", X_OK) != 0 || access("/usr/bin/convert", X_OK) != 0) GTEST_SKIP();
    fs::create_directories(root_);
    const std::string tagged = root_ + "/tagged.jpg", plain = root_ + "/plain.jpg";
    pvtest::ProcessOptions quiet;
    quiet.out = pvtest::Stream::Null();
    quiet.err = pvtest::Stream::Null();
    ASSERT_TRUE(pvtest::RunProcess({"/usr/bin/convert", "-size", "8x8", "xc:red", tagged}, quiet).Ok());
    ASSERT_TRUE(pvtest::RunProcess({"/usr/bin/convert", "-size", "8x8", "xc:blue", plain}, quiet).Ok());
    // The caption is stored as UTF-8, so finding it with "ETE A LA" below needs both the decoding
    // and a comparison that ignores case and accents.
    ASSERT_TRUE(pvtest::RunProcess({"/usr/bin/exiftool", "-q", "-overwrite_original", "-charset", "iptc=UTF8",
                                    "-Keywords=Beach", "-Keywords=Sunset", "-Caption-Abstract=Été à la plage",
                                    "-City=Nice", "-Model=PixCam 9000", tagged},
                                   quiet)
                    .Ok());
    // Operator 1 asks for the text, 2 for its absence, which a file without any keywords also
    // meets. Kind 8 finds the city as well as a keyword, so it isn't tied to one field.
    const std::vector<std::pair<Suchkriterium, Names>> cases = {
        {{6, 1, Str255("sun"), 0, 0}, {"tagged.jpg"}},
        {{6, 2, Str255("beach"), 0, 0}, {"plain.jpg"}},
        {{7, 1, Str255("ETE A LA"), 0, 0}, {"tagged.jpg"}},
        {{8, 1, Str255("nice"), 0, 0}, {"tagged.jpg"}},
        {{8, 1, Str255("sunset"), 0, 0}, {"tagged.jpg"}},
        {{9, 1, Str255("pixcam"), 0, 0}, {"tagged.jpg"}},
        {{10, 1, Str255(), 0, 0}, {}},
        {{10, 2, Str255(), 0, 0}, {"plain.jpg", "tagged.jpg"}},
    };
    for (const auto& [row, expected] : cases) EXPECT_EQ(Find(Criteria({row})), expected) << int(row.Kriteriumart);
}

TEST_F(FileSearch, StopEndsTheWalkKeepingWhatWasFound) {
    for (int i = 0; i < 50; ++i) Put("f" + std::to_string(100 + i), 1);
    SInt32 found = 0;
    ::pv::browser::filesearch::Suchzaehler z;
    // A false from the progress callback ends the walk and becomes the result. Entries handed over
    // before that still belong to the first callback, which counts and releases them.
    EXPECT_FALSE(::pv::browser::filesearch::Suchen(
        root_, Searchrec{}, e_,
        [&](Browserdateirec* entry) {
            ++found;
            Browsernameptrloeschen(entry);
        },
        [](const ::pv::browser::filesearch::Suchzaehler&) { return false; }, z));
    EXPECT_EQ(found, 19);  // the items before the first progress step
}

TEST(LastSearch, StoredImageRoundTripsAndDamagedImagesAreClamped) {
    Searchrec k;
    k.anzahl = 2;
    k.zeilen[0] = Suchkriterium{1, 4, Str255("beach"), 0, 0};
    // The date is above 2147483647, so it survives the round trip only if it is kept unsigned.
    k.zeilen[1] = Suchkriterium{2, 2, Str255("100"), 102400, 3000000000u};
    UInt8 bild[kSearchrecSize];
    Searchrecpacken(k, bild);
    EXPECT_EQ(bild[0], 2);
    // 4 bytes of header, 272 for the first row, then 264 into the second row to its number. The
    // bytes there are 00 90 01 00, and + 1 picks the second.
    EXPECT_EQ(bild[4 + 272 + 264 + 1], 0x90);  // 102400 = 0x019000, little-endian
    const Searchrec zurueck = Searchrecentpacken(bild, sizeof bild);
    EXPECT_EQ(zurueck.anzahl, 2);
    EXPECT_EQ(zurueck.zeilen[0].Kriteriumtext, "beach");
    EXPECT_EQ(zurueck.zeilen[1].Kriteriumdatum, 3000000000u);
    // A count beyond the rows present, and a cut image.
    bild[0] = 200;
    // 200 is cut down to the 32 rows a record can hold.
    EXPECT_EQ(Searchrecentpacken(bild, sizeof bild).anzahl, 32);
    // The count still says 200, but only one whole row follows the header; the 10 bytes of the
    // next are dropped.
    EXPECT_EQ(Searchrecentpacken(bild, 4 + 272 + 10).anzahl, 1);
    // Shorter than the 4-byte header, so there are no rows at all.
    EXPECT_EQ(Searchrecentpacken(bild, 3).anzahl, 0);
}

}  // namespace

namespace {

TEST(FindFilesRows, RowsAreReadAsTheSearchTakesThem) {
    using ::pv::browser::findfiles::Zeilelesen;
    // A size is typed in kilobytes and kept in bytes: 100 x 1024 = 102400.
    EXPECT_EQ(Zeilelesen(2, 2, "100").Kriteriumzahl, 102400);
    // A negative size becomes 0.
    EXPECT_EQ(Zeilelesen(2, 2, "-5").Kriteriumzahl, 0);
    // The leading dot is dropped, since extensions are compared without it.
    EXPECT_EQ(Zeilelesen(5, 1, ".jpg").Kriteriumtext, "jpg");
    const Suchkriterium datum = Zeilelesen(3, 2, "2024-03-05");
    std::tm tm{};
    // tm counts years from 1900 and months from 0, so 124 and 2 mean March 2024.
    tm.tm_year = 124;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    // The expected value is one second past local midnight.
    tm.tm_sec = 1;
    // Lets mktime work out daylight saving for that day, so the test holds in any time zone.
    tm.tm_isdst = -1;
    EXPECT_EQ(SInt64(datum.Kriteriumdatum), ::pv::browser::Unixzeitnach1904(std::mktime(&tm)));
    // Text that can't be read as a date gives 0.
    EXPECT_EQ(Zeilelesen(3, 2, "not a date").Kriteriumdatum, 0u);
}

TEST(FindFilesRows, AddingAndRemovingRows) {
    using namespace ::pv::browser::findfiles;
    Searchrec rec;
    rec.anzahl = 1;
    rec.zeilen[0] = Suchkriterium{1, 4, Str255("a"), 0, 0};
    Zeileentfernen(rec, 0);  // the only row stays
    EXPECT_EQ(rec.anzahl, 1);
    Zeilehinzufuegen(rec, 0);  // after the only row: kind 1, operator 1
    ASSERT_EQ(rec.anzahl, 2);
    EXPECT_EQ(rec.zeilen[1].Kriteriumart, 1);
    Zeilehinzufuegen(rec, 1);  // at the end of two rows: the next kind
    ASSERT_EQ(rec.anzahl, 3);
    EXPECT_EQ(rec.zeilen[2].Kriteriumart, 3);
    rec.zeilen[2].Kriteriumtext = Str255("third");
    // The rows behind the removed one move up, so "third" goes from index 2 to 1.
    Zeileentfernen(rec, 1);
    ASSERT_EQ(rec.anzahl, 2);
    EXPECT_EQ(rec.zeilen[1].Kriteriumtext, "third");
    while (rec.anzahl < kZeilenhoechstens) Zeilehinzufuegen(rec, 0);
    // A full record is left as it is.
    Zeilehinzufuegen(rec, 0);
    EXPECT_EQ(rec.anzahl, kZeilenhoechstens);
}

}  // namespace

#include "browser/BrowserEntries.h"
#include "formats/raster1/UnixFormats.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"

namespace {

// The contextual menu's search by name: Search selects the entries whose
// names hold the text in any case (files and folders, the others
// deselected); Done keeps that selection. A search that finds nothing
// leaves the selection as it was.
TEST(NameSearch, SelectsTheEntriesWhoseNamesHoldTheText) {
    pvtest::FileSandbox box;
    const std::string dir = box.Path("work/pics");
    pvtest::FileSandbox::Mkdir(dir);
    for (const char* n : {"Harbour one.jpg", "pier.png", "old HARBOUR.txt", "other.jpg"})
        pvtest::FileSandbox::Write(dir + "/" + n, "x");
    pvtest::FileSandbox::Mkdir(dir + "/harbours");
    const Dialogposrec savedPositions = *G_dialogposptr;
    Browserrec browser{};
    // No file "x" was created; the spec only supplies the volume number.
    browser.Ordnervol = pvtest::FileSandbox::Spec(dir + "/x").vRefNum;
    browser.Ordnerid = pvtest::FileSandbox::DirID(dir);
    Browsercatalog(browser.Ordnervol, browser.Ordnerid, &browser, false);
    auto Selected = [&] {
        std::vector<std::string> namen;
        for (Browserdateirec* e = browser.Dateieintraege; e; e = e->Naechster)
            if (e->Markiert) namen.push_back(e->Dateiname.str());
        std::sort(namen.begin(), namen.end());
        return namen;
    };
    // Starts with an entry that doesn't match, so the search has to clear a mark as well as set
    // some.
    for (Browserdateirec* e = browser.Dateieintraege; e; e = e->Naechster) e->Markiert = e->Dateiname.str() == "pier.png";
    // Text and answers are queued before the call because Locrsearch runs its dialog to the end: 8
    // presses Search, 2 then presses Done.
    pv::ui::driver::TypeText("harBOUR");
    pv::ui::driver::AnswerNextModal(8);
    pv::ui::driver::AnswerNextModal(2);
    Locrsearch(&browser);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"Harbour one.jpg", "harbours", "old HARBOUR.txt"}));
    pv::ui::driver::TypeText("nothing like it");
    pv::ui::driver::AnswerNextModal(8);
    pv::ui::driver::AnswerNextModal(2);
    Locrsearch(&browser);
    // The same three names as before: without a match the marks aren't touched.
    EXPECT_EQ(Selected(), (std::vector<std::string>{"Harbour one.jpg", "harbours", "old HARBOUR.txt"}));
    // Frees the entries Browsercatalog listed, so it must come after the last call of Selected,
    // which walks them.
    Browserlisteloeschen(browser.Dateieintraege, browser.Eintraganzahl);
    *G_dialogposptr = savedPositions;
}

}  // namespace
