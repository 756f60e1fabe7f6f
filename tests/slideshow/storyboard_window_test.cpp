// Storyboard windows and editing: untitled names, the grid growing by whole
// rows within its range, the geometry of cells and corners, scrolling within
// its range, clicks with and without modifiers, the fill, the repetition of
// selected cells, reversing, inserting and deleting rows and the selection
// block that drags carry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Screen.h"
#include "records/SlideshowRecords.h"
#include "shell/LoopCursor.h"
#include "slideshow/StoryboardDrags.h"
#include "slideshow/StoryboardEditing.h"
#include "slideshow/StoryboardWindow.h"

namespace {

// Builds storyboards through the shell's own calls on a headless screen and reads the cell grid
// back. The fixture resets the driver, sets a fixed screen size, and at the end closes every
// storyboard still hanging in the global list. Tests fill cells with Setzen, click at the centre
// that Mitte computes, or call the editing functions directly, then check names, selection and row
// counts. Columns and rows count from zero, with the column always passed before the row.
class StoryboardWindow : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::SetScreenSize(1440, 900);
    }
    // The global pointer names a list head that is not itself closed; storyboards follow it
    // through Naechstes. The loop ends only because closing a window also unlinks its record.
    // Windows go before the driver is reset.
    void TearDown() override {
        while (G_anfstoryboardptr->Naechstes) Storyboardfensterschliessen(G_anfstoryboardptr->Naechstes->Storyboardfenster);
        pv::ui::driver::Reset();
    }
    static Storyboardrec* Neu() {
        Storyboardrec* s = nullptr;
        // EXPECT rather than ASSERT, since a fatal assertion needs a function returning void. On
        // failure the caller may get null.
        EXPECT_TRUE(Neuesstoryboard(s, FSSpec{}, false));
        return s;
    }
    static FSSpec Datei(const std::string& name) {
        FSSpec f;
        // Every cell's file shares this volume and folder, so cells differ by name alone.
        f.vRefNum = -1;
        f.parID = 77;
        f.name = Str63(name);
        return f;
    }
    static void Setzen(Storyboardrec* s, SInt32 c, SInt32 r, const std::string& name, bool sel = false) {
        // Success is expected even for positions outside the grid, which the range test passes on
        // purpose. A failure here leaves only this helper, not the test that called it.
        ASSERT_EQ(Storyboardsetcell(s, c, r, Datei(name), FourCC("JPEG"), FourCC("8BIM"), sel), noErr);
    }
    static std::string Name(Storyboardrec* s, SInt32 c, SInt32 r) {
        const Storyboardzellerec* z = Storyboardzelle(s, c, r);
        // "-" means the grid has no such cell, while an empty string means the cell exists but
        // holds no file.
        return z ? std::string(z->Spec.name.view()) : "-";
    }
    static std::vector<std::string> Spalte(Storyboardrec* s, SInt32 c) {
        std::vector<std::string> v;
        // Reads down to the current last row, so comparing a column also checks the row count.
        for (SInt32 r = 0; r < Storyboardzeilenanzahl(s); ++r) v.push_back(Name(s, c, r));
        return v;
    }
    static bool Sel(Storyboardrec* s, SInt32 c, SInt32 r) {
        const Storyboardzellerec* z = Storyboardzelle(s, c, r);
        return z && z->Ausgewaehlt;
    }
    static Point Mitte(Storyboardrec* s, SInt32 c, SInt32 r) {
        Rect z;
        Storyboardzellerect(s, c, r, z);
        // Point takes the vertical coordinate first.
        return Point{SInt16((z.top + z.bottom) / 2), SInt16((z.left + z.right) / 2)};
    }
    static void Klick(Storyboardrec* s, SInt32 c, SInt32 r, EventModifiers mod = 0) {
        EventRecord e{};
        e.what = mouseDown;
        e.modifiers = mod;
        // The position travels as its own argument in window coordinates; the event's own where
        // field stays zero.
        Klickinstoryboard(s, Mitte(s, c, r), s->Storyboardfenster, e);
    }
    static std::string Titel(Storyboardrec* s) {
        Str255 t;
        GetWTitle(s->Storyboardfenster, t);
        return std::string(t.view());
    }
};

TEST_F(StoryboardWindow, NewStoryboardsTakeTheFirstFreeUntitledName) {
    Storyboardrec* a = Neu();
    Storyboardrec* b = Neu();
    Storyboardrec* c = Neu();
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(Titel(a), "Untitled Storyboard");
    EXPECT_EQ(Titel(b), "Untitled Storyboard 2");
    EXPECT_EQ(Titel(c), "Untitled Storyboard 3");
    // Closing the second frees its number, so the next storyboard becomes 2 again and not 4.
    Storyboardfensterschliessen(b->Storyboardfenster);
    EXPECT_EQ(Titel(Neu()), "Untitled Storyboard 2");
    EXPECT_EQ(Storyboardzeilenanzahl(a), 1);
    EXPECT_FALSE(a->Geaendert);
    Rect p;
    GetWindowPortBounds(a->Storyboardfenster, &p);
    EXPECT_EQ(p.right - p.left, 250);
    EXPECT_EQ(p.bottom - p.top, 400);
    // The scroll bar spans the largest possible grid, although this one has a single row.
    EXPECT_EQ(GetControl32BitMaximum(a->Vschieber), kStoryboardzeilen - 1);
}

TEST_F(StoryboardWindow, CellsGrowTheGridWithinItsRange) {
    Storyboardrec* s = Neu();
    Setzen(s, 4, 5, "x.jpg");
    EXPECT_EQ(Storyboardzeilenanzahl(s), 6);
    EXPECT_TRUE(s->Geaendert);
    // Setting row 5 also made the rows above it, which exist but are empty.
    EXPECT_EQ(Name(s, 4, 3), "");
    // Outside ten columns or past the rows alias ids can name: nothing.
    Storyboardrec* t = Neu();
    // Each pair lies just past one edge. They share one storyboard, so a cell wrongly accepted
    // would show in the checks that follow.
    for (auto [c, r] : std::vector<std::pair<SInt32, SInt32>>{{10, 0}, {-1, 0}, {0, -1}, {0, kStoryboardzeilen}}) {
        Setzen(t, c, r, "y.jpg");
        EXPECT_EQ(Storyboardzeilenanzahl(t), 1);
        EXPECT_FALSE(t->Geaendert);
    }
    Setzen(t, 9, kStoryboardzeilen - 1, "last.jpg");
    EXPECT_EQ(Storyboardzeilenanzahl(t), kStoryboardzeilen);
    // Starting from -1 proves that the call writes all three values.
    SInt32 erste = -1, letzte = -1, anzahl = -1;
    Storyboardgetcolumncounters(t, 9, erste, letzte, anzahl);
    EXPECT_EQ(std::vector<SInt32>({erste, letzte, anzahl}), std::vector<SInt32>({kStoryboardzeilen - 1, kStoryboardzeilen - 1, 1}));
    // An empty column also reports 0 as first and last row, so only the count tells it from a
    // column filled in row 0.
    Storyboardgetcolumncounters(t, 0, erste, letzte, anzahl);
    EXPECT_EQ(std::vector<SInt32>({erste, letzte, anzahl}), std::vector<SInt32>({0, 0, 0}));
}

TEST_F(StoryboardWindow, PointsOverCellsAndScrolling) {
    Storyboardrec* s = Neu();
    const SInt32 links = Storyboardbeschriftungsbreite(s), h = Getstoryboardcellheight(s);
    EXPECT_GT(h, 1);
    SInt32 c = 0, r = 0;
    bool ecke = true;
    // The pixel at the label width itself still belongs to the labels; a miss sets the column to
    // -1.
    EXPECT_FALSE(Storyboardzelleuntermausholen(s, Point{5, SInt16(links)}, c, r, ecke));
    EXPECT_EQ(c, -1);
    ASSERT_TRUE(Storyboardzelleuntermausholen(s, Point{SInt16(3 * h + 1), SInt16(links + 150)}, c, r, ecke));
    EXPECT_EQ(std::make_pair(c, r), std::make_pair(1, 3));
    EXPECT_FALSE(ecke);
    // Two pixels above the lower edge of row 0, near the right edge of its cell: this is where the
    // corner flag is raised.
    ASSERT_TRUE(Storyboardzelleuntermausholen(s, Point{SInt16(h - 2), SInt16(links + 98)}, c, r, ecke));
    EXPECT_TRUE(ecke);
    // Right of the last column counts as column 9.
    ASSERT_TRUE(Storyboardzelleuntermausholen(s, Point{2, SInt16(links + 5000)}, c, r, ecke));
    EXPECT_EQ(c, 9);

    // 3 - 5 would give row -2, which is held at 0; the huge step below is held at the last row.
    SetControl32BitValue(s->Vschieber, 3);
    Storyboardscrollen(s, -5);
    EXPECT_EQ(Storyboarderstezeile(s), 0);
    Storyboardscrollen(s, 100000);
    EXPECT_EQ(Storyboarderstezeile(s), kStoryboardzeilen - 1);
    // Hit testing counts from the first visible row, so a point at the top now yields the last
    // row.
    ASSERT_TRUE(Storyboardzelleuntermausholen(s, Point{2, SInt16(links + 5)}, c, r, ecke));
    EXPECT_EQ(r, kStoryboardzeilen - 1);
}

// The main loop's cursor shows over a cell with a picture, not over an
// empty one nor over the row labels.
TEST_F(StoryboardWindow, CursorShowsOverCellsWithContent) {
    Storyboardrec* s = Neu();
    Setzen(s, 0, 0, "a.jpg");
    SelectWindow(s->Storyboardfenster);
    // The point is taken by value because LocalToGlobal converts it in place, and that conversion
    // depends on the port set just before.
    const auto cursor = [&](Point lokal) {
        SetPortWindowPort(s->Storyboardfenster);
        LocalToGlobal(&lokal);
        pv::shell::CursorInputs in;
        in.window = s->Storyboardfenster;
        in.mouse = lokal;
        bool tracking = true;
        return pv::shell::ChooseCursor(in, tracking);
    };
    EXPECT_EQ(cursor(Mitte(s, 0, 0)), 155);
    EXPECT_EQ(cursor(Mitte(s, 1, 0)), 0);
    EXPECT_EQ(cursor(Point{5, 2}), 0) << "the row labels";
}

TEST_F(StoryboardWindow, ClicksSelectAddAndExtend) {
    Storyboardrec* s = Neu();
    // The default width of 250 is too narrow for the columns clicked here, which reach 5.
    Storyboardfenstergroessesetzen(s, 1100, 500);
    Rect p;
    GetWindowPortBounds(s->Storyboardfenster, &p);
    ASSERT_EQ(p.right - p.left, 1100);
    // Row 1 does not exist yet; the click makes it so that it can carry the selection.
    Klick(s, 1, 1);
    EXPECT_TRUE(Sel(s, 1, 1));
    EXPECT_EQ(Storyboardzeilenanzahl(s), 2);
    EXPECT_FALSE(s->Geaendert);  // selecting changes no cell
    Klick(s, 3, 0, cmdKey);
    EXPECT_TRUE(Sel(s, 1, 1) && Sel(s, 3, 0));
    // The block is the bounding box of the cells already selected, (1,1) and (3,0), and the
    // clicked (2,3).
    Klick(s, 2, 3, shiftKey);  // the block of columns 1..3, rows 0..3
    for (SInt32 r = 0; r <= 3; ++r)
        for (SInt32 c = 0; c < 10; ++c) EXPECT_EQ(Sel(s, c, r), c >= 1 && c <= 3) << c << "," << r;
    Klick(s, 2, 2, shiftKey);  // deselects just that one
    EXPECT_FALSE(Sel(s, 2, 2));
    EXPECT_TRUE(Sel(s, 2, 1));
    Klick(s, 1, 0);  // a selected cell keeps the selection
    EXPECT_TRUE(Sel(s, 3, 3));
    Klick(s, 5, 5);  // an unselected one alone
    for (SInt32 r = 0; r < Storyboardzeilenanzahl(s); ++r)
        for (SInt32 c = 0; c < 10; ++c) EXPECT_EQ(Sel(s, c, r), c == 5 && r == 5);
    EXPECT_EQ(s->Ankerspalte, 5);
    EXPECT_EQ(s->Ankerzeile, 5);
}

TEST_F(StoryboardWindow, FillCopiesTheStartCellRightAndDown) {
    Storyboardrec* s = Neu();
    Setzen(s, 2, 3, "start.jpg");
    Storyboardfuellenbis(s, 2, 3, 4, 5);
    SInt32 n = 0;
    // Counting over the whole grid also catches copies outside the 3 by 3 block.
    for (SInt32 r = 0; r < Storyboardzeilenanzahl(s); ++r)
        for (SInt32 c = 0; c < 10; ++c) n += Name(s, c, r) == "start.jpg";
    EXPECT_EQ(n, 9);  // the start cell and 8 copies
    EXPECT_EQ(Name(s, 4, 5), "start.jpg");
    Storyboardrec* t = Neu();
    Setzen(t, 2, 3, "start.jpg");
    Storyboardfuellenbis(t, 2, 3, 0, 1);  // up and left: nothing beyond the start
    EXPECT_EQ(Name(t, 1, 3), "");
    EXPECT_EQ(Name(t, 2, 2), "");
    Storyboardfuellenbis(t, 2, 3, -1, -1);  // over the row numbers
    EXPECT_EQ(Storyboardzeilenanzahl(t), 4);
}

TEST_F(StoryboardWindow, RepeatReverseInsertAndDelete) {
    Storyboardrec* s = Neu();
    Setzen(s, 0, 0, "A", true);
    Setzen(s, 0, 1, "B", true);
    Setzen(s, 0, 2, "C");
    EventRecord e{};
    e.modifiers = cmdKey;
    // Each selected cell comes to stand three times in a row, and C moves from row 2 to row 6.
    Tasteinstoryboard(s, 0x63, 0, e);  // command-F3
    EXPECT_EQ(Spalte(s, 0), (std::vector<std::string>{"A", "A", "A", "B", "B", "B", "C"}));
    e.modifiers = 0;
    Tasteinstoryboard(s, 0x63, 0, e);  // without command: nothing
    EXPECT_EQ(Storyboardzeilenanzahl(s), 7);

    Storyboardrec* t = Neu();
    for (SInt32 r = 0; r < 8; ++r) Setzen(t, 2, r, std::to_string(r), r == 1 || r == 4 || r == 6);
    EXPECT_TRUE(Storyboardselectionavailable(t));
    // Only the selected cells trade places: rows 1 and 6 swap, the middle one at row 4 stays, and
    // unselected rows are untouched.
    Storyboardinvers(t);
    EXPECT_EQ(Spalte(t, 2), (std::vector<std::string>{"0", "6", "2", "3", "4", "5", "1", "7"}));
    EXPECT_TRUE(Sel(t, 2, 1) && Sel(t, 2, 6));

    Storyboardinsertrow(t, 1);
    EXPECT_EQ(Spalte(t, 2), (std::vector<std::string>{"0", "", "6", "2", "3", "4", "5", "1", "7"}));
    Storyboardinsertrow(t, 9);  // beyond the last row
    EXPECT_EQ(Storyboardzeilenanzahl(t), 9);
    // The rows below move up and an empty one fills the end, so the count remains 9.
    Storyboarddeleterow(t, 0);
    EXPECT_EQ(Spalte(t, 2), (std::vector<std::string>{"", "6", "2", "3", "4", "5", "1", "7", ""}));
    Storyboarddeleterow(t, 8);  // the last row only empties
    EXPECT_EQ(Storyboardzeilenanzahl(t), 9);

    Storyboardrec* u = Neu();
    Setzen(u, 0, 0, "one", true);
    Setzen(u, 1, 0, "two", true);
    // Two selected cells side by side in one row do not count, unlike the three in one column
    // above.
    EXPECT_FALSE(Storyboardselectionavailable(u));
}

TEST_F(StoryboardWindow, TheSelectionBlockSpansTheSelectedCells) {
    Storyboardrec* s = Neu();
    Setzen(s, 1, 2, "a", true);
    Setzen(s, 3, 4, "b", true);
    Setzen(s, 2, 3, "c");
    Setzen(s, 5, 3, "outside");
    Handle h = Storyboardgetselectionhdl(s);
    ASSERT_NE(h, nullptr);
    // A header of seven 32-bit values, then one record of 860 bytes per row of the block: ten
    // cells of 86 bytes. Rows 2 to 4 make three records.
    ASSERT_EQ(GetHandleSize(h), 28 + 3 * 860);
    SInt32 kopf[7];
    std::memcpy(kopf, *h, sizeof kopf);
    // First column, first row, then the width and height of the block: columns 1 to 3 and rows 2
    // to 4.
    EXPECT_EQ(std::vector<SInt32>(kopf + 1, kopf + 5), (std::vector<SInt32>{1, 2, 3, 3}));
    const UInt8* p = reinterpret_cast<const UInt8*>(*h) + 28;
    // Indices are relative to the block, so (1,1) is grid cell (2,3), carried along though it is
    // not selected. The name is a Pascal string with its length at byte 6.
    auto name = [&](SInt32 i, SInt32 j) {
        const UInt8* z = p + j * 860 + i * 86;
        return std::string(reinterpret_cast<const char*>(z + 7), z[6]);
    };
    EXPECT_EQ(name(0, 0), "a");
    EXPECT_EQ(name(1, 1), "c");
    EXPECT_EQ(name(2, 2), "b");
    EXPECT_EQ(p[3 * 86 + 6], 0);  // columns past the block are zero
    // The caller owns the returned handle and must dispose of it.
    DisposeHandle(h);
    Storyboardauswahlaufheben(s);
    EXPECT_EQ(Storyboardgetselectionhdl(s), nullptr);
}

}  // namespace

namespace {

// A full grid gains no row: inserting or repeating refuses instead of
// dropping the last row's cells.
TEST_F(StoryboardWindow, AFullGridLosesNoCell) {
    Storyboardrec* s = Neu();
    Setzen(s, 4, kStoryboardzeilen - 1, "last");
    Setzen(s, 4, 0, "first", true);
    // A new row at the top would push "last" out of the grid, so nothing may move.
    Storyboardinsertrow(s, 0);
    EXPECT_EQ(Name(s, 4, 0), "first");
    EXPECT_EQ(Name(s, 4, kStoryboardzeilen - 1), "last");
    Storyboardwiederholen(s, 2);
    EXPECT_EQ(Name(s, 4, 1), "");
    EXPECT_EQ(Name(s, 4, kStoryboardzeilen - 1), "last");
    // With the last row's cell emptied, the same insertion goes through and "first" moves down to
    // row 1.
    Setzen(s, 4, kStoryboardzeilen - 1, "");
    Storyboardinsertrow(s, 0);
    EXPECT_EQ(Name(s, 4, 1), "first");
}

}  // namespace
