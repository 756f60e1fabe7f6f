// The browser's services that work without a window: the temporary preview
// store, the status text, the layout arithmetic, the folder history and
// positions, the simple list, and the note alerts with the close question.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "../prefs/prefs_test_support.h"
#include "browser/saved_settings.h"
#include "browser/BrowserDrawing.h"
#include "browser/BrowserEntries.h"
#include "browser/BrowserLayoutServices.h"
#include "browser/BrowserNotes.h"
#include "browser/BrowserWindow.h"
#include "browser/FolderHistory.h"
#include "browser/PreviewStore.h"
#include "browser/PreviewStoreSeam.h"
#include "foundation/TempFiles.h"
#include "platform/ui/Dialogs.h"
#include "prefs/Parameterrec.h"
#include "prefs/Prefs.h"
#include "prefs/SettingsRecords.h"
#include "records/BrowserRecords.h"
#include "records/BrowserSettings.h"
#include "records/Globals.h"

namespace {

using pvtest::FileSandbox;

using BrowserServicesSettings = pvtest::SavedSettings;

// ---- The preview store

UInt32 g_ticks = 0;
// The test sets g_ticks before a store is made, and so chooses the number in its file name. The
// number is the tick count modulo 1024.
UInt32 FixedTicks() { return g_ticks; }

// The fixture gives each test two window records and a tick source it controls. Both stores are
// deleted at the end even if an ASSERT left the test early, so no cache file can take a name that
// a later test expects to be free.
class PreviewStore : public ::testing::Test {
protected:
    FileSandbox box_;
    pv::browser::detail::ScopedStoreTicks ticks_{&FixedTicks};
    Browserrec a_, b_;

    // A test may leave a_ or b_ without a store, so the delete call is also made on records that
    // never had one.
    void TearDown() override {
        Browsertemploeschen(&a_);
        Browsertemploeschen(&b_);
    }
    // EXPECT is used here because gtest's ASSERT macros return without a value and would not
    // compile in a function that returns a string.
    static std::string PathOf(const Browserrec& b) {
        std::string path;
        EXPECT_EQ(pv::files::SpecToPath(b.Vorschaudateispec, path), noErr);
        return path;
    }
    // Byte i is i * 7 + seed, cut to 8 bits. As 7 is odd, 256 bytes in a row all differ, so data
    // that is shifted or taken from the wrong record shows up in a comparison. Pixels(44, 3, 9) is
    // 132 bytes and starts 9, 16, 23.
    static std::vector<UInt8> Pixels(SInt32 rowBytes, SInt32 height, UInt8 seed) {
        std::vector<UInt8> p(std::size_t(rowBytes) * std::size_t(height));
        for (std::size_t i = 0; i < p.size(); ++i) p[i] = UInt8(i * 7 + seed);
        return p;
    }
};

// A 100 x 80 record appends exactly 12 + 32,000 bytes at the offset the
// entry records; the file is private (0600) and gone after deletion; what is
// read back is what was written.
TEST_F(PreviewStore, RecordsAppendAndReadBack) {
    // 2085 modulo 1024 is 37, the number expected in the file name below.
    g_ticks = 2048 + 37;
    EXPECT_FALSE(Browsertempmoeglich(&a_, false)) << "not made unless asked";
    // The second picture is 10 pixels wide but has rows of 44 bytes, 4 more than its pixels need.
    // Comparing the whole buffer later proves that the row padding survives the round trip.
    const std::vector<UInt8> first = Pixels(400, 80, 1), second = Pixels(44, 3, 9);
    Browserdateirec e1, e2;
    // No store exists yet, so this first append also creates the file. Offset and length come back
    // through the last two arguments and are all an entry needs to find its picture again.
    ASSERT_TRUE(pv::browser::Vorschauanhaengen(&a_, 100, 80, 400, first.data(), e1.Vorschauoffset, e1.Vorschaulaenge));
    EXPECT_EQ(a_.Vorschaudateispec.name.str(), "PV-Icon-37.cache");
    const std::string path = PathOf(a_);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(e1.Vorschauoffset, 0);
    // The length counts the pixel bytes only, 400 * 80, while the next record starts after the 12
    // header bytes as well.
    EXPECT_EQ(e1.Vorschaulaenge, 32000);
    EXPECT_EQ(st.st_size, 12 + 32000);
    ASSERT_TRUE(pv::browser::Vorschauanhaengen(&a_, 10, 3, 44, second.data(), e2.Vorschauoffset, e2.Vorschaulaenge));
    EXPECT_EQ(e2.Vorschauoffset, 12 + 32000);
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 12 + 32000 + 12 + 132);

    // The record's bytes: width, height, row bytes in native order, then rows.
    const std::string bytes = FileSandbox::Read(path);
    SInt32 header[3];
    std::memcpy(header, bytes.data(), 12);
    EXPECT_EQ(header[0], 100);
    EXPECT_EQ(header[1], 80);
    EXPECT_EQ(header[2], 400);
    EXPECT_EQ(0, std::memcmp(bytes.data() + 12, first.data(), first.size()));

    pv::browser::Vorschaubild image;
    // The second record is the one read, so a reader that ignored the offset would return the 100
    // x 80 picture and fail here.
    ASSERT_TRUE(pv::browser::Eintragsvorschaulesen(&a_, e2, image));
    EXPECT_EQ(image.breite, 10);
    EXPECT_EQ(image.hoehe, 3);
    EXPECT_EQ(image.zeilenbytes, 44);
    EXPECT_EQ(image.pixel, second);

    // Deleting also clears the flag that says a store was tried. If it stayed set, the append
    // further down could not make a new store.
    Browsertemploeschen(&a_);
    EXPECT_FALSE(FileSandbox::Exists(path));
    EXPECT_TRUE(a_.Vorschaudateispec.name.empty());
    EXPECT_FALSE(a_.Vorschaudateiversucht);
    EXPECT_FALSE(pv::browser::Eintragsvorschaulesen(&a_, e2, image));
    // The next preview makes a new store with a new name.
    g_ticks = 5;
    // Starting at -1 makes sure that the 0 expected below was written by the call and is not left
    // over.
    SInt32 offset = -1, length = -1;
    ASSERT_TRUE(pv::browser::Vorschauanhaengen(&a_, 10, 3, 44, second.data(), offset, length));
    EXPECT_EQ(a_.Vorschaudateispec.name.str(), "PV-Icon-5.cache");
    EXPECT_EQ(offset, 0);
}

// Two windows whose stores would get the same name: the existing file is
// never opened; the second window takes the next free number, and the first
// store is untouched. A file planted under every name leaves the window
// without a store for good, logged.
TEST_F(PreviewStore, ExistingFileIsNeverOpened) {
    g_ticks = 7;
    const std::vector<UInt8> px = Pixels(8, 2, 3);
    SInt32 offset = 0, length = 0;
    ASSERT_TRUE(pv::browser::Vorschauanhaengen(&a_, 2, 2, 8, px.data(), offset, length));
    // 1031 modulo 1024 is 7 again, so b_ first meets the name that a_ holds and moves on to 8.
    g_ticks = 7 + 1024;
    ASSERT_TRUE(pv::browser::Vorschauanhaengen(&b_, 2, 2, 8, px.data(), offset, length));
    EXPECT_EQ(b_.Vorschaudateispec.name.str(), "PV-Icon-8.cache");
    EXPECT_EQ(offset, 0);
    struct stat st {};
    ASSERT_EQ(stat(PathOf(a_).c_str(), &st), 0);
    // One header and two rows of 8 bytes, 28 in all. Had b_ written into the same file, it would
    // hold 56.
    EXPECT_EQ(st.st_size, 12 + 16);
    EXPECT_TRUE(Browsertempmoeglich(&a_, false));

    // Every name taken: no store, and no second attempt.
    Browserrec c{};
    const std::string folder = PathOf(a_).substr(0, PathOf(a_).rfind('/'));
    std::vector<std::string> planted;
    // The numbers 0 to 1023 are all the names the modulo can give, so after this loop none is
    // free.
    for (int k = 0; k < 1024; ++k) {
        const std::string path = folder + "/PV-Icon-" + std::to_string(k) + ".cache";
        // Numbers 7 and 8 are the live stores of a_ and b_. They are skipped so that they are
        // neither overwritten here nor unlinked at the end, and TearDown removes them.
        if (stat(path.c_str(), &st) == 0) continue;
        FileSandbox::Write(path, "planted");
        planted.push_back(path);
    }
    // The failure is reported on stderr only, so the capture has to start before the call and end
    // before the text is examined.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(pv::browser::Vorschauanhaengen(&c, 2, 2, 8, px.data(), offset, length));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[PV] Temporary preview store creation failed with error: "), std::string::npos) << log;
    // The flag is what makes the failure last: with it set, even an explicit request to make a
    // store returns false without searching the names again.
    EXPECT_TRUE(c.Vorschaudateiversucht);
    EXPECT_FALSE(Browsertempmoeglich(&c, true)) << "no second attempt";
    for (const std::string& p : planted) {
        // Unchanged contents prove that the search for a free name neither truncated nor wrote to
        // a file it found.
        EXPECT_EQ(FileSandbox::Read(p), "planted");
        unlink(p.c_str());
    }
}

// Records read back are checked against the file and the entry before any
// memory is taken.
TEST_F(PreviewStore, DamagedRecordsAreRefused) {
    g_ticks = 11;
    const std::vector<UInt8> px = Pixels(40, 4, 5);
    SInt32 offset = 0, length = 0;
    ASSERT_TRUE(pv::browser::Vorschauanhaengen(&a_, 10, 4, 40, px.data(), offset, length));
    // The test uses the store's own descriptor, so the damage done below with pwrite and ftruncate
    // is seen by the next read.
    const int fd = a_.Vorschaudateinummer;
    pv::browser::Vorschaubild image;
    // The store holds one record of 12 + 160 = 172 bytes. At offset 4 the three header numbers
    // would be read as 4, 40 and the first four pixel bytes, and 4 + 172 also runs past the end of
    // the file.
    struct Case {
        const char* what;
        SInt32 offset, length;
    } const cases[] = {
        {"length of another record", 0, 44},
        {"offset past the end", 200, 160},
        {"negative offset", -12, 160},
        {"offset inside the record", 4, 160},
        {"no length", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(pv::browser::Vorschaulesen(fd, c.offset, c.length, image)) << c.what;
        // One image object serves all cases, so a refused read must leave no pixels behind in it.
        EXPECT_TRUE(image.pixel.empty()) << c.what;
    }
    // The undamaged record still reads, which shows that the refusals above came from the offset
    // and length and not from the store.
    EXPECT_TRUE(pv::browser::Vorschaulesen(fd, 0, 160, image));
    // A header claiming a huge picture is refused before allocation.
    const SInt32 huge[3] = {0x4000000, 0x4000, 0x10000000};
    // These numbers agree with each other: 0x4000000 pixels of 4 bytes make rows of 0x10000000.
    // But rows times height is 2 to the power 42, which becomes 0 in 32 bits, so the size has to
    // be worked out in a wider type or bounded first.
    ASSERT_EQ(pwrite(fd, huge, sizeof huge, 0), ssize_t(sizeof huge));
    EXPECT_FALSE(pv::browser::Vorschaulesen(fd, 0, 160, image));
    // A cut-off store.
    const SInt32 fine[3] = {10, 4, 40};
    // The valid header is put back first, so that the missing bytes are the only reason left for a
    // refusal.
    ASSERT_EQ(pwrite(fd, fine, sizeof fine, 0), ssize_t(sizeof fine));
    // 100 bytes keep the header and 88 of the 160 pixel bytes: the header reads well, but the rows
    // end early.
    ASSERT_EQ(ftruncate(fd, 100), 0);
    EXPECT_FALSE(pv::browser::Vorschaulesen(fd, 0, 160, image));
}

// ---- The status text

TEST(BrowserStatusText, PositionsCountsAndTasks) {
    using pv::browser::Statustext;
    // Positions in the text count from 1 and the vector from 0, hence the i - 1.
    const std::vector<bool> sel120 = [] {
        std::vector<bool> s(120, false);
        for (int i : {3, 4, 5, 8}) s[std::size_t(i - 1)] = true;
        return s;
    }();
    // The @ becomes the number of items and the # the selected positions, with neighbours joined
    // into a range. The total in brackets appears when more than one item is selected, and the
    // tasks are summed: 12 + 0 + 7 = 19.
    EXPECT_EQ(Statustext("@ items, selected: #", 120, sel120, 4, {12, 0, 7}), "120 items, selected: 3-5 + 8 (4 in all) - previews to make: 19");
    // The rows hold the edge cases. Without tasks, or with a task count of -1, the text ends in a
    // blank; a single selected item gets no total; with nothing selected the # stays in the text.
    struct Row {
        std::vector<bool> selected;
        SInt32 count;
        std::vector<SInt32> tasks;
        std::string text;
    } const rows[] = {
        {{true, true, true, false}, 3, {}, "4 items, selected: 1-3 (3 in all) "},
        {{false, true, false, true}, 2, {-1}, "4 items, selected: 2 + 4 (2 in all) "},
        {{false, false, true, false}, 1, {3}, "4 items, selected: 3 - previews to make: 3"},
        {{false, false, false, false}, 0, {}, "4 items, selected: # "},
    };
    for (const Row& r : rows) EXPECT_EQ(Statustext("@ items, selected: #", 4, r.selected, r.count, r.tasks), r.text);
    // Rect lists top, left, bottom, right, so this window is 800 wide and 400 high. The status
    // area is its lowest 14 pixels and stops 15 short of the right edge.
    const Rect area = pv::browser::Statusbereich(Rect{0, 0, 400, 800});
    EXPECT_EQ(area.left, 284);
    EXPECT_EQ(area.top, 386);
    EXPECT_EQ(area.right, 785);
    EXPECT_EQ(area.bottom, 400);
}

// Asking for the line height also corrects the stored setting to the range 9 to 36. A stored 4
// becomes 9 and gives a line of 10; a stored 50 becomes 36 and gives 37.
TEST(BrowserStatusText, FontSizeIsClampedInPlace) {
    BrowserServicesSettings settings;
    for (auto [stored, kept] : {std::pair{4, 9}, std::pair{50, 36}, std::pair{12, 12}}) {
        settings->Browserthumbfontsize = stored;
        EXPECT_EQ(Browsergetlinesize(), kept + 1);
        EXPECT_EQ(settings->Browserthumbfontsize, kept);
    }
}

// ---- Layout arithmetic

TEST(BrowserLayout, GridAndFittedSizes) {
    // The last row worked through: the height left is 600 - 80 - 30 - 15 + 1 = 476, which is 3
    // rows of 133 and 77 pixels, so 4 rows count. Columns count only when whole, and neither
    // number falls below 1.
    struct Grid {
        SInt32 width, height, list, preview, drop, toolbar, status;
        SInt32 columns, rows;
    } const grids[] = {
        {800, 600, 200, 0, 0, 30, 1, 4, 5},   // h = 600-30-15+1 = 556: 4 rows and 24 pixels
        {800, 443, 200, 0, 0, 30, 1, 4, 3},   // h = 399: 3 whole rows
        {800, 444, 200, 0, 0, 30, 1, 4, 3},   // h = 400: a partial row of 1 pixel is not counted
        {800, 445, 200, 0, 0, 30, 1, 4, 4},   // h = 401: 2 pixels are
        {250, 50, 200, 100, 0, 30, 0, 1, 1},  // narrower than one cell, lower than one row
        {1000, 600, 200, 300, 80, 30, 1, 3, 4},
    };
    for (const Grid& g : grids) {
        Browserrec b;
        b.Zellenbreite = 130;
        b.Zellenhoehe = 133;
        b.Listebreite = g.list;
        b.Previewbreite = g.preview;
        b.Drophoehe = g.drop;
        b.Toolbarhoehe = g.toolbar;
        b.Statuszeilen = g.status;
        pv::browser::Rasterberechnen(b, g.width, g.height);
        EXPECT_EQ(b.Spalten, g.columns) << g.width << "x" << g.height;
        EXPECT_EQ(b.Sichtbarezeilen, g.rows) << g.width << "x" << g.height;
    }

    // The desktop is 1400 wide and 900 high. Nine columns need 1385 pixels and ten would need
    // 1515, so nine is the most a fitted window gets; 900 - 22 gives the height limit of 878.
    const Rect desktop{0, 0, 900, 1400};
    // The preview pane takes what the grid leaves: 1000 - 735 = 265. At 760 the window is below
    // 735 + 100, so the pane is set to 0 and the width falls back to the bare grid.
    struct Fit {
        SInt32 width, height, preview, columns;
        SInt32 fittedWidth, fittedHeight, fittedPreview;
    } const fits[] = {
        {705, 500, 0, 4, 200 + 130 * 4 + 15, 500, 0},   // rounded to whole columns
        {640, 500, 0, 4, 200 + 130 * 3 + 15, 500, 0},   // the narrowest grid wider than 300
        {400, 100, 0, 4, 200 + 130 * 3 + 15, 133 + 15 + 30, 0},  // at least one row
        {3000, 2000, 0, 4, 200 + 130 * 9 + 15, 878, 0},  // the desktop, less 22
        {1000, 500, 250, 4, 1000, 500, 1000 - (130 * 4 + 200 + 15)},
        {760, 500, 250, 4, 130 * 4 + 200 + 15, 500, 0},  // narrower than grid + 100: the pane goes
        {200, 500, 250, 1, 345, 500, 0},                 // below 300 first becomes 300, then the grid
    };
    for (const Fit& f : fits) {
        Browserrec b;
        b.Zellenbreite = 130;
        b.Zellenhoehe = 133;
        b.Listebreite = 200;
        b.Toolbarhoehe = 30;
        b.Statuszeilen = 1;
        b.Previewbreite = f.preview;
        b.Spalten = f.columns;
        // Width and height are changed in place, so the call gets copies and the table row stays
        // as it is.
        SInt32 w = f.width, h = f.height;
        pv::browser::Groesseeinpassen(b, w, h, desktop);
        EXPECT_EQ(w, f.fittedWidth) << f.width;
        EXPECT_EQ(h, f.fittedHeight) << f.width;
        EXPECT_EQ(b.Previewbreite, f.fittedPreview) << f.width;
    }

    Browserrec b;
    b.Zellenbreite = 130;
    b.Zellenhoehe = 133;
    b.Listebreite = 200;
    b.Toolbarhoehe = 30;
    SInt32 across = 0, down = 0;
    // 725 - 200 = 525 holds four whole cells of 130, and 430 - 30 = 400 holds three of 133. The
    // results come back through the last two arguments, not in the record.
    pv::browser::Thumbanzahlen(b, 725, 430, across, down);
    EXPECT_EQ(across, 4);
    EXPECT_EQ(down, 3);
}

TEST(BrowserLayout, ScrollBarsFollowThePanes) {
    BrowserServicesSettings settings;
    Browserrec b;
    b.Listebreite = 200;
    b.Toolbarhoehe = 30;
    b.Statuszeilen = 1;
    b.Drophoehe = 90;
    const Rect content{0, 0, 600, 1000};
    // Takes left, top, right, bottom and puts them into the order top, left, bottom, right that
    // Rect expects, narrowed to 16 bits.
    auto R = [](SInt32 l, SInt32 t, SInt32 r, SInt32 bo) { return Rect{SInt16(t), SInt16(l), SInt16(bo), SInt16(r)}; };
    auto same = [](const Rect& a, const Rect& c) {
        return a.left == c.left && a.top == c.top && a.right == c.right && a.bottom == c.bottom;
    };
    for (SInt32 dividers : {0, 1}) {
        settings->Browservisibledividers = dividers;
        // Visible dividers move only the two list bars, by 11 pixels to the left. The other
        // expected rectangles do not contain M and must be the same in both passes.
        const SInt32 M = dividers ? 11 : 0;
        EXPECT_EQ(Browsermoveoff(), M);
        const pv::browser::Scrollbalkenlage s = pv::browser::Scrollbalkenberechnen(b, content, Rect{}, false, false, true);
        EXPECT_TRUE(same(s.thumbs, R(985, 29, 1001, 29 + 600 - 90 - 30 - 13)));
        EXPECT_TRUE(same(s.liste, R(200 - M - 16, 29, 200 - M, 29 + 600 - 15 - 90 - 30 - 13)));
        EXPECT_TRUE(same(s.listeh, R(0, 600 - 15 - 90 - 15, 200 - M - 15, 600 - 15 - 90)));
        EXPECT_TRUE(same(s.ecke, R(185, 480, 200, 495)));
        EXPECT_TRUE(same(s.drop, R(0, 585 - 16, 1000, 585)));
    }
    // The second layout has no status line, which lengthens the bars by 15 pixels: the -13 above
    // becomes +2. The preview pane of 300 moves the thumbnail bar from 985 to 685.
    settings->Browservisibledividers = 0;
    b.Previewbreite = 300;
    b.Favoritenhoehe = 100;
    b.Statuszeilen = 0;
    const pv::browser::Scrollbalkenlage s =
        pv::browser::Scrollbalkenberechnen(b, content, R(700, 500, 1000, 600), true, true, true);
    EXPECT_TRUE(same(s.thumbs, R(685, 29, 701, 29 + 600 - 90 - 30 + 2)));
    EXPECT_TRUE(same(s.liste, R(184, 29, 200, 29 + 600 - 90 - 30 - 100 - 15)));
    EXPECT_TRUE(same(s.listeh, R(0, 600 - 90 - 15 - 102, 185, 600 - 90 - 102)));
    // The favourites bar starts at 600 - 90 - 100 - 2 = 408, exactly where the list's horizontal
    // bar above it ends.
    EXPECT_TRUE(same(s.favoriten, R(184, 600 - 90 - 100 - 2, 200, 600 - 90 + 1)));
    EXPECT_TRUE(same(s.streifen, R(985, 499, 1001, 601)));
    // The bar at the bottom now stops at 985, the left edge of the strip's bar, where before it
    // ran to the full 1000.
    EXPECT_TRUE(same(s.drop, R(0, 600 - 16, 985, 600)));
}

// ---- Folder history and positions

class FolderHistory : public ::testing::Test {
protected:
    Browserrec b_;
    // Copies only the used part of the history array; slots from Verlaufanzahl on hold nothing to
    // compare.
    std::vector<SInt32> Folders() const {
        return std::vector<SInt32>(b_.Verlaufordner, b_.Verlaufordner + b_.Verlaufanzahl);
    }
};

// A folder already in the history only moves the index: going back to 1 adds nothing. A new one
// goes in directly after the current entry, so 4 lands between 1 and 2, and 2 and 3 stay
// reachable.
TEST_F(FolderHistory, BackAndNewFolderKeepsForwardEntries) {
    for (SInt32 f : {1, 2, 3}) Verlaufergaenzen(&b_, -1, f);  // A, B, C
    Verlaufergaenzen(&b_, -1, 1);                            // back to A
    EXPECT_EQ(b_.Verlaufindex, 0);
    Verlaufergaenzen(&b_, -1, 4);                            // D
    EXPECT_EQ(Folders(), (std::vector<SInt32>{1, 4, 2, 3}));
    EXPECT_EQ(b_.Verlaufindex, 1);
    Verlaufergaenzen(&b_, -1, 4);
    EXPECT_EQ(b_.Verlaufanzahl, 4) << "the same folder again";
    // An entry is the pair of volume and folder, so folder 4 on volume -2 does not match folder 4
    // on volume -1.
    Verlaufergaenzen(&b_, -2, 4);
    EXPECT_EQ(b_.Verlaufanzahl, 5) << "another volume is another folder";
}

// At 91 entries the next new folder first removes ten, which leaves 81 + 1 = 82. Which end is cut
// depends on the current position, so that the current entry is not among those dropped.
TEST_F(FolderHistory, FullHistoryDropsTenOldestOrNewest) {
    for (SInt32 f = 1; f <= 91; ++f) Verlaufergaenzen(&b_, -1, f);
    ASSERT_EQ(b_.Verlaufanzahl, 91);
    Verlaufergaenzen(&b_, -1, 1000);  // current at the end: the 10 oldest go
    EXPECT_EQ(b_.Verlaufanzahl, 82);
    EXPECT_EQ(b_.Verlaufordner[0], 11);
    EXPECT_EQ(b_.Verlaufordner[b_.Verlaufindex], 1000);
    EXPECT_EQ(b_.Verlaufindex, 81);

    Browserrec c;
    for (SInt32 f = 1; f <= 91; ++f) Verlaufergaenzen(&c, -1, f);
    Verlaufergaenzen(&c, -1, 3);  // back near the start
    // Folder 3 is at index 2, so the new folder gets index 3. Folders 82 to 91 are dropped, and 81
    // becomes the last entry at index 81.
    Verlaufergaenzen(&c, -1, 2000);
    EXPECT_EQ(c.Verlaufanzahl, 82);
    EXPECT_EQ(c.Verlaufordner[0], 1);
    EXPECT_EQ(c.Verlaufindex, 3);
    EXPECT_EQ(c.Verlaufordner[3], 2000);
    EXPECT_EQ(c.Verlaufordner[81], 81) << "the 10 newest forward entries went";
}

TEST(FolderPositions, TableKeepsTheNewest) {
    BrowserServicesSettings settings;
    // The position table is global. It is saved here and put back at the end, and with no ASSERT
    // in between, a failed check cannot skip the restoring.
    std::vector<Folderposition> saved(G_folderposptr, G_folderposptr + kFolderpositionMax);
    const SInt32 savedCount = G_folderposanz;
    G_folderposanz = 0;
    settings->Browserrememberfolderposition = 1;
    for (SInt32 f = 1; f <= 2000; ++f) Setfolderposition(-1, f, f * 2, 4);
    EXPECT_EQ(G_folderposanz, 2000);
    // Replacing does not make the entry newer: folder 7 keeps its early place in the table and is
    // therefore dropped with the oldest 100 below.
    Setfolderposition(-1, 7, 70, 5);  // replaced in place
    EXPECT_EQ(G_folderposanz, 2000);
    Setfolderposition(-1, 5000, 1, 1);  // the 2,001st folder
    // 2000 - 100 + 1 = 1901.
    EXPECT_EQ(G_folderposanz, 1901);
    SInt32 row = -1, columns = -1;
    EXPECT_FALSE(Getfolderposition(-1, 7, row, columns)) << "among the oldest 100";
    // A miss leaves both outputs as they were, so a caller can set defaults before asking.
    EXPECT_EQ(row, -1);
    EXPECT_TRUE(Getfolderposition(-1, 101, row, columns));
    // Folder 101 is the oldest one kept, and its row is the 101 * 2 stored in the loop.
    EXPECT_EQ(row, 202);
    EXPECT_TRUE(Getfolderposition(-1, 5000, row, columns));
    EXPECT_EQ(columns, 1);
    settings->Browserrememberfolderposition = 0;
    row = -1;
    // With the setting off the lookup fails although the entry for folder 5000 is still in the
    // table.
    EXPECT_FALSE(Getfolderposition(-1, 5000, row, columns));
    EXPECT_EQ(row, -1);
    std::copy(saved.begin(), saved.end(), G_folderposptr);
    G_folderposanz = savedCount;
}

// ---- The simple list

TEST(SimpleList, SelectedFilesAndFoldersWithoutLoops) {
    FileSandbox box;
    const std::string root = box.Path("work/sel");
    for (const char* d : {"sel/pics", "sel/pics/sub"}) FileSandbox::Mkdir(box.Path(std::string("work/") + d));
    for (const char* f : {"pics/a.jpg", "pics/b.jpg", "pics/c.jpg", "pics/.hidden", "pics/sub/d.jpg",
                          "pics/sub/e.jpg", "single.png"})
        FileSandbox::Write(root + "/" + f, "x");
    // The link leads back to pics, so following it would list the same files again and again.
    ASSERT_EQ(symlink("..", (root + "/pics/sub/loop").c_str()), 0);  // a walk must not follow it

    Browserrec b;
    Browsercatalog(0, FileSandbox::DirID(root), &b, false);
    // The catalog shows only the top level, the folder pics and single.png. The files inside pics
    // are found when the simple list is made.
    ASSERT_EQ(b.Eintraganzahl, 2);
    Simplelisteintrag* list = nullptr;
    SInt32 count = 0;
    Simplelisterzeugen(&b, list, count);
    EXPECT_EQ(list, nullptr) << "nothing selected";
    EXPECT_EQ(count, 0);

    for (Browserdateirec* e = b.Dateieintraege; e; e = e->Naechster) e->Markiert = 1;
    Simplelisterzeugen(&b, list, count);
    std::vector<std::string> names;
    std::vector<SInt32> indexes;
    for (Simplelisteintrag* n = list; n; n = n->Naechsterknoten) {
        // The hidden file is missing from the expected names, and so is the link. Each new node
        // goes to the front of the list, which is why the names come out in reverse.
        names.push_back(Str255(n->Dateispec.name).str());
        indexes.push_back(n->Eintragindex);
    }
    // Newest first: the single file (entry 1) after the folder's five files.
    EXPECT_EQ(names, (std::vector<std::string>{"single.png", "e.jpg", "d.jpg", "c.jpg", "b.jpg", "a.jpg"}));
    // A file found inside a selected folder has no catalog entry of its own and carries the index
    // -1.
    EXPECT_EQ(indexes, (std::vector<SInt32>{1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(count, 6);
    // The node points at the catalog's own entry, not at a copy, so the pointer is good only while
    // b's entries exist. The list is therefore freed before them.
    EXPECT_EQ(list->Eintragzeiger, Browserdateiptrmitindexholen(&b, 1));
    Simplelistfreigeben(list);
    EXPECT_EQ(list, nullptr);
    Browserlisteloeschen(b.Dateieintraege, b.Eintraganzahl);
}

// ---- Notes and the close question

class NoteAlerts : public pv::prefs::testing::PrefsStoreTest {
protected:
    // The base class prepares the settings store before Start runs. Flags and queued answers are
    // reset afterwards, so each test begins with notes allowed and no answer waiting.
    void SetUp() override {
        PrefsStoreTest::SetUp();
        Start();
        G_evtflag = false;
        G_shownotifications = true;
        pv::ui::driver::Reset();
    }
    void TearDown() override {
        pv::ui::driver::Reset();
        G_evtflag = false;
        PrefsStoreTest::TearDown();
    }
    // True when a dialog took the queued answer.
    static bool Shown(SInt16 nr, SInt32 kind) {
        // One answer is queued before the note runs. If a dialog opens it uses the answer up and
        // the queue is empty; if the note is suppressed the answer is still there.
        pv::ui::driver::AnswerNextModal(1);
        Notealrtausfuehren(nr, Str255("photo.jpg"), kind);
        const bool shown = pv::ui::ModalAnswersAtOnce();
        // An unused answer must not stay in the queue, or the next dialog would take it.
        pv::ui::driver::Reset();
        return shown;
    }
};

TEST_F(NoteAlerts, TextIsInsertedOnce) {
    // Only the first # is replaced; a second one stays as text.
    EXPECT_EQ(pv::browser::Notetext("a # b # c", "X"), "a X b # c");
    EXPECT_EQ(pv::browser::Notetext("no mark", "X"), "no mark");
    // 250 + 20 = 270 characters are cut to 255, the most a Str255 can hold.
    EXPECT_EQ(pv::browser::Notetext(std::string(250, 'n') + "#", std::string(20, 't')).size(), 255u);
    // During a conversion event the note is the reply.
    G_evtflag = true;
    Notealrtausfuehren(1, Str255("photo.jpg"), 0);
    EXPECT_EQ(G_evtcode, -1001);
    EXPECT_NE(G_evtmsgstr.view().find("\xD2photo.jpg\xD3"), std::string_view::npos) << G_evtmsgstr.str();
    EXPECT_EQ(G_evtmsgstr.view().find('#'), std::string_view::npos);
    // A note whose string is empty changes nothing.
    G_evtcode = 0;
    // The event flag is still on here, so a note that did anything would overwrite the code that
    // was just set to 0.
    Notealrtausfuehren(60, Str255("x"), 0);
    EXPECT_EQ(G_evtcode, 0);
}

TEST_F(NoteAlerts, RoutedByOrigin) {
    struct Row {
        const char* what;
        SInt32 kind, silent, logging;
        bool shown;
    } const rows[] = {
        {"ordinary use", 0, 0, 0, true},   {"silent mode", 0, 1, 0, false}, {"browser", 4, 0, 0, false},
        {"browser, logged", 4, 0, 1, false}, {"batch", 1, 0, 0, true}, {"slideshow, messages off", 2, 0, 0, false},
    };
    for (const Row& r : rows) {
        // The settings outlive a row of the table, so every one that matters is written again for
        // each row.
        G_origingParameterPtr->Batchsilentmode = r.silent;
        G_origingParameterPtr->Browserlogging = r.logging;
        G_origingParameterPtr->Batchshowerrors = 0;
        EXPECT_EQ(Shown(1, r.kind), r.shown) << r.what;
    }
}

// Ticking the box switches the note off; the switch is saved with the
// settings and holds after a restart.
TEST_F(NoteAlerts, SwitchedOffNoteStaysOffAfterRestart) {
    G_origingParameterPtr->Batchsilentmode = 0;
    // Answers are taken in the order queued: item 4 ticks the box and leaves the dialog open, item
    // 1 then closes it.
    pv::ui::driver::AnswerNextModal(4);
    pv::ui::driver::AnswerNextModal(1);
    Notealrtausfuehren(33, Str255("10"), 0);
    EXPECT_TRUE(pv::ui::ModalAnswersAtOnce()) << "both answers taken";
    // Note numbers start at 1 and the array at 0, so note 33 is element 32.
    EXPECT_EQ(G_notearr[32], 1);
    EXPECT_FALSE(Shown(33, 0));
    // Without a successful save the restart would have nothing to read the switch from, so the
    // test stops here on failure.
    ASSERT_TRUE(Prefssichern());
    RestartFrom("first", "second");
    Start();
    EXPECT_EQ(G_notearr[32], 1);
    EXPECT_FALSE(Shown(33, 0));
    EXPECT_TRUE(Shown(1, 0)) << "other notes still show";
}

TEST_F(NoteAlerts, CloseQuestion) {
    G_origingParameterPtr->Browsershowclose = 0;
    // No answer is queued, as with the setting off the function has to agree to the close without
    // a dialog.
    EXPECT_TRUE(Browserschliessenfragen());
    G_origingParameterPtr->Browsershowclose = 1;
    pv::ui::driver::AnswerNextModal(1);
    EXPECT_FALSE(Browserschliessenfragen()) << "item 1 keeps the window";
    pv::ui::driver::AnswerNextModal(2);
    EXPECT_TRUE(Browserschliessenfragen());
    // Closing without ticking the box must leave the setting on.
    EXPECT_EQ(G_origingParameterPtr->Browsershowclose, 1);
    // Item 5 ticks the box and keeps the dialog open; item 2 then agrees to the close, and the
    // setting is off afterwards.
    pv::ui::driver::AnswerNextModal(5);
    pv::ui::driver::AnswerNextModal(2);
    EXPECT_TRUE(Browserschliessenfragen());
    EXPECT_EQ(G_origingParameterPtr->Browsershowclose, 0) << "the box stops the question";
    EXPECT_TRUE(Browserschliessenfragen());
    // An empty queue shows that each answer above was used by a dialog.
    EXPECT_TRUE(pv::ui::ModalAnswersAtOnce());
}

}  // namespace
