// Storyboard cell drags, scripted with the headless driver: cells move within
// their window (the anchor cell going to the cell under the pointer), are
// copied into another storyboard, go out as file items; files from other
// programs fill one column downwards from the cell they were dropped on.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../foundation/window_kinds_support.h"
#include "../support/temp_dir.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Drag.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Screen.h"
#include "records/SlideshowRecords.h"
#include "slideshow/StoryboardDrags.h"
#include "slideshow/StoryboardWindow.h"
#include "windows/DragHandlers.h"

namespace {

// Only the name varies: volume -1 and folder 2 are fixed and nothing is created on disk, so the
// tests can tell cells apart by name alone.
FSSpec Datei(const std::string& name) {
    FSSpec s;
    s.vRefNum = -1;
    s.parID = 2;
    s.name = Str63(name);
    return s;
}

// Receive handler that looks into a drag instead of taking it. The refcon is the caller's vector,
// which gets one pair per recognised item: the file name if the item has a complete "hfs " flavor,
// else "stry" if it offers that flavor. Items with neither are left out.
OSErr Ansehen(WindowRef, void* refcon, DragRef drag) {
    auto* g = static_cast<std::vector<std::pair<DragItemRef, std::string>>*>(refcon);
    UInt16 n = 0;
    CountDragItems(drag, &n);
    for (UInt16 i = 1; i <= n; ++i) {
        DragItemRef item = 0;
        GetDragItemReferenceNumber(drag, i, &item);
        // The flavor is 80 bytes: 16 bytes of type, creator, flags, volume and folder, then a
        // Str63 with its length at 16 and its text from 17. `size` goes in as the buffer's
        // capacity and comes back as the length, so it is set again for each item.
        UInt8 hfs[80] = {};
        Size size = 80;
        if (GetFlavorData(drag, item, FourCC("hfs "), hfs, &size, 0) == noErr && size == 80)
            g->emplace_back(item, std::string(reinterpret_cast<char*>(hfs + 17), hfs[16]));
        else if (GetFlavorDataSize(drag, item, FourCC("stry"), &size) == noErr)
            g->emplace_back(item, "stry");
    }
    return noErr;
}

class StoryboardDrags : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixed screen size has room for the test windows, which reach down to 850 and right
        // to 1100, so each scripted point lies on the screen.
        pv::ui::driver::Reset();
        pv::ui::SetScreenSize(1440, 900);
    }
    void TearDown() override {
        for (Storyboardrec* s : made_) {
            // The handlers come off while the window still exists. Clearing the pointer afterwards
            // keeps the record from naming a disposed window.
            Storyboarddragroutinenentfernen(s);
            if (s->Storyboardfenster && IsValidWindowPtr(s->Storyboardfenster)) DisposeWindow(s->Storyboardfenster);
            s->Storyboardfenster = nullptr;
        }
    }
    // The rectangle is in QuickDraw order: top, left, bottom, right. Each record is noted in made_
    // so that TearDown can take its handlers and window away again.
    Storyboardrec* Neu(Rect inhalt) {
        Storyboardrec* s = kinds_.Storyboard(pvtest::WindowKinds::Window(kDocumentWindowClass, inhalt));
        Storyboarddragroutineninstallieren(s);
        made_.push_back(s);
        return s;
    }
    // The global point in the middle of the cell.
    static Point Mitte(Storyboardrec* s, SInt32 spalte, SInt32 zeile) {
        Rect r;
        Storyboardzellerect(s, spalte, zeile, r);
        Point p{SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)};
        GrafPtr alt = nullptr;
        GetPort(&alt);
        // LocalToGlobal converts from the current port, so the storyboard's window has to be the
        // port during the call. The previous port is put back for the caller.
        SetPortWindowPort(s->Storyboardfenster);
        LocalToGlobal(&p);
        SetPort(alt);
        return p;
    }
    static void Fuellen(Storyboardrec* s, SInt32 spalte, SInt32 zeile, const std::string& name, bool sel) {
        ASSERT_EQ(Storyboardsetcell(s, spalte, zeile, Datei(name), FourCC("JPEG"), FourCC("8BIM"), sel), noErr);
    }
    static std::string Name(Storyboardrec* s, SInt32 spalte, SInt32 zeile) {
        // Cells lie row by row, ten to a row: column 3 of row 2 is index 23. Rows that were never
        // allocated read as an empty name, the same as an unused cell.
        const size_t i = size_t(zeile) * 10 + size_t(spalte);
        return i < s->Zellen.size() ? std::string(s->Zellen[i].Spec.name.view()) : std::string();
    }
    static bool Gewaehlt(Storyboardrec* s, SInt32 spalte, SInt32 zeile) {
        const size_t i = size_t(zeile) * 10 + size_t(spalte);
        return i < s->Zellen.size() && s->Zellen[i].Ausgewaehlt;
    }
    // Drags the selection of `s` from its anchor cell along the points.
    static void Ziehen(Storyboardrec* s, SInt32 spalte, SInt32 zeile, std::vector<Point> weg) {
        s->Ankerspalte = spalte;
        s->Ankerzeile = zeile;
        const Point von = Mitte(s, spalte, zeile);
        pv::ui::driver::MouseDown(von);
        EventRecord e{};
        ASSERT_TRUE(GetNextEvent(mDownMask, &e));
        for (Point p : weg) pv::ui::driver::MoveMouse(p);
        pv::ui::driver::MouseUp(weg.back());
        Storyboarddragstarten(s, e);
    }
    pvtest::WindowKinds kinds_;
    std::vector<Storyboardrec*> made_;
};

TEST_F(StoryboardDrags, SelectedCellsMoveWithinTheirWindowAlsoWhereOldAndNewOverlap) {
    Storyboardrec* s = Neu({40, 20, 700, 1100});
    Fuellen(s, 1, 2, "a.jpg", true);
    Fuellen(s, 2, 2, "b.jpg", true);
    Fuellen(s, 5, 5, "c.jpg", false);
    // Filling the cells is a change too; the flag is cleared so that the check below sees the move
    // alone.
    s->Geaendert = false;
    // Anchor (1, 2) dropped on (2, 2): one column to the right.
    Ziehen(s, 1, 2, {Mitte(s, 1, 3), Mitte(s, 2, 2)});
    EXPECT_EQ(Name(s, 1, 2), "");
    EXPECT_FALSE(Gewaehlt(s, 1, 2));
    // The old cell of b.jpg is the new cell of a.jpg. Moving the cells one by one in place would
    // overwrite b.jpg at (2, 2) before it had reached (3, 2).
    EXPECT_EQ(Name(s, 2, 2), "a.jpg");
    EXPECT_EQ(Name(s, 3, 2), "b.jpg");
    EXPECT_TRUE(Gewaehlt(s, 2, 2) && Gewaehlt(s, 3, 2));
    EXPECT_EQ(Name(s, 5, 5), "c.jpg");
    EXPECT_TRUE(s->Geaendert);
    EXPECT_FALSE(pv::ui::drag::HiliteShown(s->Storyboardfenster));
    // Down two rows, anchor on the second cell: both keep their places side by side.
    Ziehen(s, 3, 2, {Mitte(s, 3, 3), Mitte(s, 3, 4)});
    EXPECT_EQ(Name(s, 2, 4), "a.jpg");
    EXPECT_EQ(Name(s, 3, 4), "b.jpg");
    EXPECT_EQ(Name(s, 2, 2), "");
    EXPECT_EQ(Name(s, 3, 2), "");
}

TEST_F(StoryboardDrags, AMoveThatWouldLeaveTheGridOrHasNoTargetKeepsTheCells) {
    Storyboardrec* s = Neu({40, 20, 700, 1100});
    Fuellen(s, 0, 0, "a.jpg", true);
    Fuellen(s, 1, 0, "b.jpg", true);
    // Anchor on a, dropped on column 9: a would go to 9, b to 10 (outside).
    Ziehen(s, 0, 0, {Mitte(s, 5, 1), Mitte(s, 9, 0)});
    EXPECT_EQ(Name(s, 0, 0), "a.jpg");
    EXPECT_EQ(Name(s, 1, 0), "b.jpg");
    EXPECT_EQ(Name(s, 9, 0), "");
    // Over the row labels only (no target cell): nothing moves.
    Point links = Mitte(s, 0, 3);
    // 60 pixels left of the middle of column 0 is outside the cells. Both points of the path are
    // the same, so the pointer passes no cell that could serve as the target.
    links.h = SInt16(links.h - 60);
    Ziehen(s, 0, 0, {links, links});
    EXPECT_EQ(Name(s, 0, 0), "a.jpg");
    EXPECT_EQ(Name(s, 1, 0), "b.jpg");
}

TEST_F(StoryboardDrags, CellsDraggedToAnotherStoryboardAreCopiedAndTheSourceKeepsThem) {
    Storyboardrec* a = Neu({40, 20, 400, 960});
    Storyboardrec* b = Neu({450, 20, 850, 960});
    Fuellen(a, 0, 0, "a.jpg", true);
    Fuellen(a, 0, 1, "b.jpg", true);
    // The anchor goes from (0, 0) to (4, 2), so the offset is four columns and two rows and b.jpg
    // lands on (4, 3). The windows do not overlap, so the points belong to the second one without
    // doubt.
    Ziehen(a, 0, 0, {Mitte(b, 1, 1), Mitte(b, 4, 2)});
    EXPECT_EQ(Name(b, 4, 2), "a.jpg");
    EXPECT_EQ(Name(b, 4, 3), "b.jpg");
    EXPECT_TRUE(Gewaehlt(b, 4, 2) && Gewaehlt(b, 4, 3));
    EXPECT_EQ(b->Zellen[2 * 10 + 4].Typ, FourCC("JPEG"));
    EXPECT_EQ(Name(a, 0, 0), "a.jpg");
    EXPECT_EQ(Name(a, 0, 1), "b.jpg");
    // Passing over (3, 4) and dropped on the row labels: the last cell counts.
    Point beschriftung = Mitte(b, 0, 4);
    beschriftung.h = SInt16(beschriftung.h - 60);
    // The source can be dragged again without filling it anew, since the copy left its cells and
    // its selection alone.
    Ziehen(a, 0, 0, {Mitte(b, 3, 4), beschriftung});
    EXPECT_EQ(Name(b, 3, 4), "a.jpg");
    EXPECT_EQ(Name(b, 3, 5), "b.jpg");
}

TEST_F(StoryboardDrags, ADragOffersTheSelectionAndOneFileItemPerSelectedFilledCell) {
    Storyboardrec* s = Neu({40, 20, 400, 960});
    Fuellen(s, 0, 0, "a.jpg", true);
    Fuellen(s, 1, 1, "between.jpg", false);
    Fuellen(s, 2, 2, "c.jpg", true);
    const Rect r{450, 100, 700, 600};
    WindowRef ziel = pvtest::WindowKinds::Window(kDocumentWindowClass, r);
    std::vector<std::pair<DragItemRef, std::string>> gesehen;
    ASSERT_EQ(InstallReceiveHandler(Ansehen, ziel, &gesehen), noErr);
    // Points are given as vertical, horizontal: both lie inside the target window, which spans 450
    // to 700 down and 100 to 600 across.
    Ziehen(s, 0, 0, {Point{500, 300}, Point{520, 320}});
    RemoveReceiveHandler(Ansehen, ziel);
    // The selection block comes first under its own number 32000, and the file items count from 1
    // in row order. The unselected between.jpg gets no item and leaves no gap in the numbers.
    const std::vector<std::pair<DragItemRef, std::string>> soll = {{32000, "stry"}, {1, "a.jpg"}, {2, "c.jpg"}};
    EXPECT_EQ(gesehen, soll);
    // The block: bounding rectangle (0, 0) 3 x 3, anchor (0, 0); unselected cells inside it are clear.
    Handle h = Storyboardgetselectionhdl(s);
    ASSERT_NE(h, nullptr);
    // Seven 4-byte header values make 28 bytes. Each row then takes 860 bytes, ten cells of 86,
    // even though the selected rectangle is only three columns wide.
    ASSERT_EQ(GetHandleSize(h), 28 + 3 * 860);
    const SInt32* kopf = reinterpret_cast<const SInt32*>(*h);
    EXPECT_EQ(std::vector<SInt32>(kopf, kopf + 7), (std::vector<SInt32>{0, 0, 0, 3, 3, 0, 0}));
    // Skipping the header, one row and one cell leads to cell (1, 1). It travels with its name
    // although it is not selected; its selection flag at offset 82 is 0.
    const UInt8* mitte = reinterpret_cast<const UInt8*>(*h) + 28 + 860 + 86;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mitte + 7), mitte[6]), "between.jpg");
    EXPECT_EQ(reinterpret_cast<const SInt32*>(mitte + 82)[0], 0);
    DisposeHandle(h);
}

TEST_F(StoryboardDrags, FilesFromAnotherProgramFillTheColumnDownwardsFromTheDropCell) {
    pvtest::TempDir dir;
    ASSERT_TRUE(dir.Made());
    Storyboardrec* s = Neu({40, 20, 700, 1100});
    Fuellen(s, 0, 0, "old.jpg", true);
    using pv::ui::drag::ForeignFlavor;
    using pv::ui::drag::ForeignItem;
    std::vector<ForeignItem> items;
    // A plain name, one with a space, one with a two-byte UTF-8 letter and one with digits each
    // have to survive the way through a file URL.
    const std::vector<std::string> namen = {"eins.jpg", "zwei drei.png", "vier\xc3\xa4.tif", "cafe12.jpg"};
    for (const std::string& n : namen) {
        std::ofstream(dir / n) << "x";
        std::string url = "file://";
        for (char c : (dir / n).string()) {
            // Only the space is escaped; the UTF-8 bytes go into the URL as they are.
            if (c == ' ') url += "%20";
            else url += c;
        }
        items.push_back(ForeignItem{ForeignFlavor{FourCC("furl"), std::vector<UInt8>(url.begin(), url.end())}});
    }
    EXPECT_TRUE(pv::ui::drag::DeliverForeignDrop(Mitte(s, 2, 5), items));
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(Name(s, 2, 5 + i).empty()) << i;
        EXPECT_TRUE(Gewaehlt(s, 2, 5 + i)) << i;
        std::string pfad;
        // The full path is compared, while the name in the FSSpec is only required not to be
        // empty. File i belongs in row 5 + i of column 2, so the four files fill rows 5 to 8 and
        // row 9 stays free.
        ASSERT_EQ(pv::files::SpecToPath(s->Zellen[size_t(5 + i) * 10 + 2].Spec, pfad), noErr);
        EXPECT_EQ(pfad, (dir / namen[size_t(i)]).string());
    }
    EXPECT_EQ(Name(s, 2, 9), "");
    EXPECT_TRUE(Gewaehlt(s, 0, 0));  // selected before: stays selected
}

// A dropped file item ("hfs ": type, creator, Finder flags, the file's
// FSSpec) fills the drop cell with its file, type and creator.
TEST_F(StoryboardDrags, AFileItemBringsItsTypeAndCreator) {
    Storyboardrec* s = Neu({40, 20, 700, 1100});
    const FSSpec datei = Datei("fremd.jpg");
    std::vector<UInt8> hfs(80, 0);
    const OSType typ = FourCC("JPEG"), creator = FourCC("PXVN");
    std::memcpy(hfs.data(), &typ, 4);
    std::memcpy(hfs.data() + 4, &creator, 4);
    // Bytes 8 and 9, the Finder flags, stay zero. The FSSpec is copied field by field to fixed
    // offsets: volume at 10, folder at 12, name at 16, which ends at 80.
    std::memcpy(hfs.data() + 10, &datei.vRefNum, 2);
    std::memcpy(hfs.data() + 12, &datei.parID, 4);
    std::memcpy(hfs.data() + 16, datei.name.data, 64);
    using pv::ui::drag::ForeignFlavor;
    using pv::ui::drag::ForeignItem;
    // The test creates no such file, so the type and creator checked below can only come from the
    // flavor.
    EXPECT_TRUE(pv::ui::drag::DeliverForeignDrop(Mitte(s, 3, 2), {ForeignItem{ForeignFlavor{FourCC("hfs "), hfs}}}));
    const Storyboardzellerec& z = s->Zellen[2 * 10 + 3];
    EXPECT_EQ(Name(s, 3, 2), "fremd.jpg");
    EXPECT_EQ(z.Typ, typ);
    EXPECT_EQ(z.Creator, creator);
}

TEST_F(StoryboardDrags, TextDroppedOnAStoryboardIsRefused) {
    Storyboardrec* s = Neu({40, 20, 700, 1100});
    using pv::ui::drag::ForeignFlavor;
    using pv::ui::drag::ForeignItem;
    const std::string text = "just some text";
    const std::vector<ForeignItem> items = {
        ForeignItem{ForeignFlavor{FourCC("utxt"), std::vector<UInt8>(text.begin(), text.end())}}};
    pv::ui::drag::DeliverForeignDrop(Mitte(s, 1, 1), items);
    // A refused drop must not even allocate rows: the cell vector stays empty rather than holding
    // blank cells, and the storyboard does not count as changed.
    EXPECT_TRUE(s->Zellen.empty());
    EXPECT_FALSE(s->Geaendert);
}

}  // namespace

namespace {

// This test does without the fixture, whose TearDown removes the handlers itself. Here closing the
// window has to do it.
TEST(StoryboardDragHandlers, ComeWithTheWindowAndGoWhenItCloses) {
    pv::ui::driver::Reset();
    pvtest::WindowKinds kinds;
    WindowRef w = pvtest::WindowKinds::Window();
    Storyboardrec* s = kinds.Storyboard(w);
    Storyboarddragroutineninstallieren(s);
    EXPECT_EQ(pv::ui::drag::TrackingHandlerCount(w), 1);
    EXPECT_EQ(pv::ui::drag::ReceiveHandlerCount(w), 1);
    Storyboardfensterschliessen(w);
    EXPECT_EQ(s->Trackinghandler, nullptr);
    EXPECT_EQ(s->Receivehandler, nullptr);
}

}  // namespace
