// List Manager: cells and their bytes, rows and columns, selection by the
// selection flags, clicks and double-clicks, scrolling with the scroll bar,
// custom definitions and drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory/MacMemory.h"
#include "platform/ui/Controls.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Lists.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"

namespace {

// Gives each test a fresh window and room for one list at a time in list_. A test that makes
// several lists must dispose each one and set list_ to null, or TearDown would dispose a dead
// handle.
class Lists : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::detail::ResetLists();
        pv::ui::SetSleepDisabled(true);
        Rect content{100, 100, 400, 500};
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &content, &window_), noErr);
        ShowWindow(window_);
        // Cell rectangles, GlobalToLocal and GetCPixel all work in the current port, so it has to
        // be this window. The erase then gives the pixel test a plain background.
        SetPortWindowPort(window_);
        Rect all;
        GetWindowPortBounds(window_, &all);
        EraseRect(&all);
    }
    void TearDown() override {
        // The list goes before the driver is reset, as it was created inside a window of that
        // session.
        if (list_) LDispose(list_);
        pv::ui::driver::Reset();
    }
    // A one-column list of `rows` cells "row 0", "row 1" … with 16-pixel cells.
    ListHandle Make(short rows, short cols = 1, bool scroll = true, short viewRows = 5) {
        // Rectangles are top, left, bottom, right. Five rows give a view from 10 to 10 + 16 * 5 =
        // 90, and each column adds 100 pixels of width.
        const Rect view{10, 10, short(10 + 16 * viewRows), short(10 + 100 * cols)};
        // The list starts with its columns but no rows; LAddRow below brings the rows in, so every
        // list made here also goes through row insertion.
        const ListBounds data{0, 0, 0, cols};
        list_ = LNew(&view, &data, Point{16, 100}, 0, window_, true, false, false, scroll);
        EXPECT_NE(list_, nullptr);
        LAddRow(rows, 0, list_);
        for (short r = 0; r < rows; ++r)
            for (short c = 0; c < cols; ++c) {
                // With more than one column the text also names the column, as in "row 2/1", so a
                // cell that lands in the wrong place shows up.
                const std::string s = "row " + std::to_string(r) + (cols > 1 ? "/" + std::to_string(c) : "");
                LSetCell(s.data(), short(s.size()), Cell{r, c}, list_);
            }
        return list_;
    }
    std::string CellText(Cell c) const {
        char buf[256];
        // The length works both ways: it goes in as the room in the buffer and comes back as the
        // number of bytes copied, 0 for an empty cell.
        short len = sizeof buf;
        LGetCell(buf, &len, c, list_);
        return std::string(buf, size_t(len));
    }
    // LGetSelect moves c to the next selected cell at or after it, and LNextCell then steps past
    // that cell; without the step the same row would be found for ever. A row is listed once per
    // selected cell, so this suits one-column lists.
    std::vector<short> SelectedRows() const {
        std::vector<short> rows;
        Cell c{0, 0};
        while (LGetSelect(true, &c, list_)) {
            rows.push_back(c.v);
            if (!LNextCell(true, true, &c, list_)) break;
        }
        return rows;
    }
    // The point is in window coordinates, vertical first. Row 1 of a list from Make spans 26 to
    // 42, so its centre is v 34, h 60.
    Point CellCentre(Cell c) const {
        Rect r;
        LRect(&r, c, list_);
        return Point{short((r.top + r.bottom) / 2), short((r.left + r.right) / 2)};
    }
    WindowRef window_ = nullptr;
    ListHandle list_ = nullptr;
};

TEST_F(Lists, CellsHoldBytesThroughRowAndColumnChanges) {
    Make(3, 2);
    EXPECT_EQ(CellText(Cell{1, 1}), "row 1/1");
    ListBounds b;
    GetListDataBounds(list_, &b);
    EXPECT_EQ(b.bottom, 3);
    EXPECT_EQ(b.right, 2);

    // A column inserted in the middle keeps every cell's bytes in place.
    EXPECT_EQ(LAddColumn(1, 1, list_), 1);
    EXPECT_EQ(CellText(Cell{2, 0}), "row 2/0");
    EXPECT_EQ(CellText(Cell{2, 1}), "");
    EXPECT_EQ(CellText(Cell{2, 2}), "row 2/1");
    LDelColumn(1, 1, list_);
    EXPECT_EQ(CellText(Cell{0, 1}), "row 0/1");

    // Rows: insert before, delete, clamp the row number.
    EXPECT_EQ(LAddRow(2, 1, list_), 1);
    EXPECT_EQ(CellText(Cell{0, 0}), "row 0/0");
    EXPECT_EQ(CellText(Cell{1, 0}), "");
    // Two empty rows now stand at 1 and 2, so the old row 1 has become row 3.
    EXPECT_EQ(CellText(Cell{3, 0}), "row 1/0");
    EXPECT_EQ(LAddRow(1, 999, list_), 5) << "a row number past the end appends";
    // Takes out rows 1 to 3: the two empty ones and "row 1". Of six rows "row 0", "row 2" and the
    // appended empty one are left.
    LDelRow(3, 1, list_);
    EXPECT_EQ(CellText(Cell{1, 0}), "row 2/0");
    GetListDataBounds(list_, &b);
    EXPECT_EQ(b.bottom, 3);

    // Appending to a cell, clearing it, reading with a short buffer.
    LAddToCell("!", 1, Cell{0, 0}, list_);
    EXPECT_EQ(CellText(Cell{0, 0}), "row 0/0!");
    char two[2];
    short len = 2;
    // The cell holds 8 bytes but the buffer has room for 2, so the copy must stop at the length
    // passed in.
    LGetCell(two, &len, Cell{0, 0}, list_);
    EXPECT_EQ(len, 2);
    LClrCell(Cell{0, 0}, list_);
    EXPECT_EQ(CellText(Cell{0, 0}), "");

    // The data location names the bytes inside the cells handle.
    short offset = 0, size = 0;
    // Row 1 is the former row 2 after the deletions. The offset counts from the start of the cells
    // handle, which is dereferenced afresh when the bytes are read.
    LGetCellDataLocation(&offset, &size, Cell{1, 1}, list_);
    ASSERT_EQ(size, 7);
    EXPECT_EQ(std::string(*GetListDataHandle(list_) + offset, size_t(size)), "row 2/1");
    // Cells outside the list: nothing happens, nothing is read.
    LGetCellDataLocation(&offset, &size, Cell{5, 0}, list_);
    EXPECT_EQ(offset, -1);
    EXPECT_EQ(size, -1);
    LSetCell("x", 1, Cell{-1, 0}, list_);
    len = 10;
    LGetCell(two, &len, Cell{0, 7}, list_);
    EXPECT_EQ(len, 0);

    LDelRow(0, 0, list_);  // 0 deletes all rows
    GetListDataBounds(list_, &b);
    EXPECT_EQ(b.bottom, 0);
}

TEST_F(Lists, NextCellAndSearch) {
    Make(3, 2);
    Cell c{0, 1};
    // With both directions allowed the walk goes along the row and then wraps to column 0 of the
    // next. With one direction it stays in that row or column and fails at the end.
    ASSERT_TRUE(LNextCell(true, true, &c, list_));
    EXPECT_EQ(c.v, 1);
    EXPECT_EQ(c.h, 0);
    c = Cell{2, 1};
    EXPECT_FALSE(LNextCell(true, true, &c, list_));
    c = Cell{0, 1};
    EXPECT_FALSE(LNextCell(true, false, &c, list_)) << "only along the row";
    c = Cell{0, 1};
    ASSERT_TRUE(LNextCell(false, true, &c, list_));
    EXPECT_EQ(c.v, 1);
    EXPECT_EQ(c.h, 1);

    c = Cell{0, 0};
    ASSERT_TRUE(LSearch("ROW 2/0", 7, nullptr, &c, list_)) << "the default search ignores case";
    EXPECT_EQ(c.v, 2);
    EXPECT_EQ(c.h, 0);
    c = Cell{0, 0};
    EXPECT_FALSE(LSearch("row 9", 5, nullptr, &c, list_));
    // A search procedure answers 0 for a match: here any cell starting "row 1".
    auto prefix = [](Ptr a, Ptr b, short aLen, short bLen) -> short {
        // The first pair is the text searched for, the second the cell. The length test comes
        // first, so a cell shorter than the text is rejected before its bytes are read.
        return short(bLen >= aLen && std::string(b, size_t(aLen)) == std::string(a, size_t(aLen)) ? 0 : 1);
    };
    c = Cell{0, 0};
    ASSERT_TRUE(LSearch("row 1", 5, prefix, &c, list_));
    EXPECT_EQ(c.v, 1);
}

TEST_F(Lists, ClicksSelectAsTheSelectionFlagsSay) {
    struct Click {
        short row;
        EventModifiers mods;
    };
    // One row of the table: flags, clicks in order, and the rows that must be selected afterwards.
    // Clicking 1, then 3 and 1 with the command key, leaves 3 because the last click takes 1 away
    // again.
    struct Case {
        const char* what;
        SInt8 flags;
        std::vector<Click> clicks;
        std::vector<short> want;
    };
    const Case cases[] = {
        {"plain click selects one", 0, {{1, 0}, {3, 0}}, {3}},
        {"shift extends a range from the anchor", 0, {{1, 0}, {4, shiftKey}}, {1, 2, 3, 4}},
        {"shift upwards", 0, {{4, 0}, {2, shiftKey}}, {2, 3, 4}},
        {"command adds single cells", 0, {{1, 0}, {3, cmdKey}, {5, cmdKey}}, {1, 3, 5}},
        {"command toggles off", 0, {{1, 0}, {3, cmdKey}, {1, cmdKey}}, {3}},
        {"only one ignores the modifiers", lOnlyOne, {{1, 0}, {4, shiftKey}, {5, cmdKey}}, {5}},
        {"no extend: shift is a plain click", lNoExtend, {{1, 0}, {4, shiftKey}}, {4}},
        {"no disjoint: command is a plain click", lNoDisjoint, {{1, 0}, {3, cmdKey}}, {3}},
        {"a click below the cells clears", 0, {{1, 0}, {40, 0}}, {}},
    };
    for (const Case& c : cases) {
        // Eight rows in a view for ten leave two rows' height of empty view below the cells, which
        // the last case needs.
        Make(8, 1, false, 10);
        // The cast through UInt8 prevents sign extension: a flag kept as -128 becomes 0x80 and not
        // 0xFFFFFF80.
        SetListSelectionFlags(list_, OptionBits(UInt8(c.flags)));
        EXPECT_EQ(GetListSelectionFlags(list_), OptionBits(UInt8(c.flags)));
        for (const Click& k : c.clicks) {
            SetListClickTime(list_, 0);  // no double-clicks here
            // Row 40 stands for no cell. Its point has v = 10 + 144 + 8 = 162, still inside the
            // view, which ends at 170, but below the last cell, which ends at 138.
            Point p = c.clicks.size() && k.row < 8 ? CellCentre(Cell{k.row, 0}) : Point{short(10 + 16 * 9 + 8), 50};
            LClick(p, k.mods, list_);
        }
        EXPECT_EQ(SelectedRows(), c.want) << c.what;
        LDispose(list_);
        list_ = nullptr;
    }
}

TEST_F(Lists, DoubleClickIsTheSecondClickOnTheSameCellInTime) {
    Make(4);
    EXPECT_FALSE(LClick(CellCentre(Cell{1, 0}), 0, list_));
    EXPECT_TRUE(LClick(CellCentre(Cell{1, 0}), 0, list_));
    Cell last = LLastClick(list_);
    EXPECT_EQ(last.v, 1);
    // The double-click used up the pair, so this click counts as a first one again.
    EXPECT_FALSE(LClick(CellCentre(Cell{1, 0}), 0, list_)) << "a third click starts anew";
    EXPECT_FALSE(LClick(CellCentre(Cell{2, 0}), 0, list_)) << "another cell is no double-click";
    // Moves the remembered click back by one tick more than the double-click time, so the next
    // click on the same cell comes too late without any waiting.
    SetListClickTime(list_, GetListClickTime(list_) - long(GetDblTime()) - 1);
    EXPECT_FALSE(LClick(CellCentre(Cell{2, 0}), 0, list_)) << "too late";
}

TEST_F(Lists, DraggingExtendsWithExtendDragAndMovesWithout) {
    for (const bool extend : {true, false}) {
        Make(8, 1, false, 10);
        SetListSelectionFlags(list_, extend ? OptionBits(lExtendDrag) : 0);
        Point from = CellCentre(Cell{1, 0}), to = CellCentre(Cell{4, 0});
        // The driver takes screen points, while LClick wants window points; hence the conversion
        // here and the way back for the event below.
        LocalToGlobal(&from);
        LocalToGlobal(&to);
        // The whole drag is set up before LClick runs, as LClick follows the mouse itself and does
        // not return between the press and the release.
        pv::ui::driver::Drag(from, to, 0, 3);
        EventRecord e;
        ASSERT_TRUE(WaitNextEvent(mDownMask, &e, 0, nullptr));
        Point local = e.where;
        GlobalToLocal(&local);
        LClick(local, e.modifiers, list_);
        EXPECT_EQ(SelectedRows(), extend ? std::vector<short>({1, 2, 3, 4}) : std::vector<short>({4}))
            << (extend ? "extend drag" : "plain drag");
        // The last click is the cell where the drag ended, not row 1 where it began.
        EXPECT_EQ(LLastClick(list_).v, 4);
        LDispose(list_);
        list_ = nullptr;
    }
}

TEST_F(Lists, ScrollingIsClampedAndFollowsTheScrollBar) {
    Make(20, 1, true, 5);
    ListBounds vis;
    GetListVisibleCells(list_, &vis);
    EXPECT_EQ(vis.top, 0);
    EXPECT_EQ(vis.bottom, 5);
    ControlRef bar = GetListVerticalScrollBar(list_);
    ASSERT_NE(bar, nullptr);
    // The maximum is the highest top row that still fills the view: 20 rows less 5 visible is 15.
    // The visible bounds leave out their bottom row number, so 0 to 5 means rows 0 to 4.
    EXPECT_EQ(GetControl32BitMaximum(bar), 15);
    Rect barBounds;
    GetControlBounds(bar, &barBounds);
    Rect view;
    GetListViewBounds(list_, &view);
    EXPECT_EQ(barBounds.left, view.right) << "the bar sits right of the view";

    LScroll(0, 3, list_);
    GetListVisibleCells(list_, &vis);
    EXPECT_EQ(vis.top, 3);
    EXPECT_EQ(GetControl32BitValue(bar), 3);
    // LScroll moves by a number of rows and does not jump to one. From 3 a step of 100 stops at
    // 15, and a step of -100 stops at 0.
    LScroll(0, 100, list_);
    GetListVisibleCells(list_, &vis);
    EXPECT_EQ(vis.top, 15);
    EXPECT_EQ(vis.bottom, 20);
    LScroll(0, -100, list_);
    GetListVisibleCells(list_, &vis);
    EXPECT_EQ(vis.top, 0);

    // A cell scrolled into view by LAutoScroll.
    LSetSelect(true, Cell{12, 0}, list_);
    LAutoScroll(list_);
    GetListVisibleCells(list_, &vis);
    // Together the two checks say that row 12 lies in the five visible rows, without fixing where
    // in the view it appears.
    EXPECT_LE(vis.top, 12);
    EXPECT_GT(vis.top + 5, 12);

    // A click on the bar's down arrow scrolls by one row.
    LScroll(0, -100, list_);
    Point arrow;
    ASSERT_TRUE(pv::ui::driver::ControlPartPoint(bar, kControlDownButtonPart, &arrow));
    GlobalToLocal(&arrow);
    EXPECT_FALSE(LClick(arrow, 0, list_));
    GetListVisibleCells(list_, &vis);
    EXPECT_EQ(vis.top, 1);

    // A taller view shows more rows and scrolls less far.
    LSize(100, 16 * 8, list_);
    GetListVisibleCells(list_, &vis);
    EXPECT_EQ(vis.bottom - vis.top, 8);
    EXPECT_EQ(GetControl32BitMaximum(bar), 12);
}

struct DefLog {
    std::vector<short> messages;
    std::vector<std::string> drawn;
    std::vector<bool> hilites;
};
// Global because the definition is a plain function pointer and gets no argument through which a
// test could pass its own log. The test clears it before use.
DefLog g_log;

void RecordingDef(short message, Boolean selected, Rect* cellRect, Cell, short dataOffset, short dataLen,
                  ListHandle lh) {
    g_log.messages.push_back(message);
    if (message == lDrawMsg) {
        // The bytes are copied at once, since the log outlives later changes to the cells and the
        // list itself.
        g_log.drawn.emplace_back(*(**lh).cells + dataOffset, size_t(dataLen));
        PaintRect(cellRect);
    }
    if (message == lHiliteMsg) g_log.hilites.push_back(selected);
}

TEST_F(Lists, CustomDefinitionsGetTheirMessagesAndCellBytes) {
    g_log = DefLog{};
    ListDefSpec spec;
    spec.defType = kListDefUserProcType;
    spec.u.userProc = RecordingDef;
    ASSERT_EQ(RegisterListDefinition(300, &spec), noErr);
    const Rect view{10, 10, 74, 110};
    const ListBounds data{0, 0, 2, 1};
    list_ = LNew(&view, &data, Point{16, 100}, 300, window_, true, false, false, false);
    ASSERT_NE(list_, nullptr);
    ASSERT_FALSE(g_log.messages.empty());
    EXPECT_EQ(g_log.messages.front(), lInitMsg);
    LSetCell("first", 5, Cell{0, 0}, list_);
    LSetCell("second", 6, Cell{1, 0}, list_);
    EXPECT_EQ(g_log.drawn.back(), "second");
    LSetSelect(true, Cell{1, 0}, list_);
    ASSERT_FALSE(g_log.hilites.empty());
    EXPECT_TRUE(g_log.hilites.back());
    LSetSelect(true, Cell{1, 0}, list_);  // no change, no message
    // A count of one shows that selecting a selected cell sends nothing; a second message would
    // redraw it needlessly.
    EXPECT_EQ(g_log.hilites.size(), 1u);

    // With drawing off, nothing is drawn; LUpdate after turning it on draws all.
    LSetDrawingMode(false, list_);
    const size_t before = g_log.drawn.size();
    LSetCell("changed", 7, Cell{0, 0}, list_);
    EXPECT_EQ(g_log.drawn.size(), before);
    LSetDrawingMode(true, list_);
    LUpdate(nullptr, list_);
    // Both cells are drawn again, in row order, so the changed first cell is the first new entry.
    ASSERT_EQ(g_log.drawn.size(), before + 2);
    EXPECT_EQ(g_log.drawn[before], "changed");

    LDispose(list_);
    list_ = nullptr;
    // The close message comes during LDispose and must be the last one the definition receives.
    EXPECT_EQ(g_log.messages.back(), lCloseMsg);

    // An unregistered id falls back to the text definition; a bad spec is refused.
    ListDefSpec none;
    none.u.userProc = nullptr;
    EXPECT_EQ(RegisterListDefinition(301, &none), paramErr);
}

TEST_F(Lists, TheTextDefinitionDrawsTextAndHighlightsSelectedCells) {
    Make(3, 1, false);
    auto pixel = [](short h, short v) {
        RGBColor c;
        GetCPixel(h, v, &c);
        return c;
    };
    Rect r;
    LRect(&r, Cell{1, 0}, list_);
    // Text ink somewhere in the cell.
    bool ink = false;
    // Where the letters fall depends on the font, so the left 40 pixels of the cell are searched
    // for one dark pixel instead of testing a fixed spot.
    for (short v = r.top; v < r.bottom && !ink; ++v)
        for (short h = r.left; h < r.left + 40 && !ink; ++h) ink = pixel(h, v).red < 0x8000;
    EXPECT_TRUE(ink);
    // A point near the top right corner, v 27 and h 107 here, which the short text does not reach.
    // It shows the cell's background, and so the highlight.
    const Point blank{short(r.top + 1), short(r.right - 3)};
    EXPECT_EQ(pixel(blank.h, blank.v).blue, 0xFFFF);
    EXPECT_EQ(pixel(blank.h, blank.v).red, 0xFFFF);
    LSetSelect(true, Cell{1, 0}, list_);
    const RGBColor sel = pixel(blank.h, blank.v);
    EXPECT_FALSE(sel.red == 0xFFFF && sel.green == 0xFFFF && sel.blue == 0xFFFF) << "selected cells are highlighted";
    LActivate(false, list_);
    const RGBColor inactive = pixel(blank.h, blank.v);
    EXPECT_FALSE(inactive.red == sel.red && inactive.blue == sel.blue) << "inactive lists show the selection differently";
    // Taking the selection away while the list is inactive must still redraw the cell and bring
    // the white background back.
    LSetSelect(false, Cell{1, 0}, list_);
    EXPECT_EQ(pixel(blank.h, blank.v).red, 0xFFFF);
}

}  // namespace
