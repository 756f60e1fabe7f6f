// Layout windows: the page turned into one image holds each placed image at
// its place and scale; placing, dragging, resizing, keys, removing and the
// stacking order act on the placed images as a person uses them (the headless
// driver's presses and drags); a layout saved and opened again places the
// same images; the window draws the placed pixels, the selection handle and
// the printable area's frame.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "shell/EventLoop.h"
#include "shell/LoopCursor.h"
#include "bridges/PrvGWorld.h"
#include "fileio/LayoutDocuments.h"
#include "foundation/DialogItems.h"
#include "foundation/NewImage.h"
#include "foundation/Offscreen.h"
#include "foundation/file_sandbox.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Screen.h"
#include "platform/ui/MacWindows.h"
#include "platform/quickdraw/QuickDraw.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "platform/files/Files.h"
#include "platform/text/TextEncoding.h"
#include "support/recording_port.h"
#include "support/settings_state.h"
#include "windows/CloseImage.h"
#include "windows/LayoutEditing.h"
#include "windows/LayoutWindow.h"
#include "windows/PageParameterDialogs.h"
#include "windows/ScrollBars.h"
#include "records/WindowRecords.h"
#include "windows/WindowTitles.h"

namespace {

using pvtest::FileSandbox;

Layoutbildrec* Block(Handle h) { return h ? reinterpret_cast<Layoutbildrec*>(*h) : nullptr; }

std::vector<Handle> Placed(Layoutrec* l) {
    std::vector<Handle> v;
    for (Handle h = l && l->Bilderkopf ? Block(l->Bilderkopf)->Naechstes : nullptr; h; h = Block(h)->Naechstes)
        v.push_back(h);
    return v;
}

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Rgb& c) { return o << "(" << c.r << "," << c.g << "," << c.b << ")"; }

// A 32-bit image of w x h whose four quadrants have the colours q[0..3]
// (top left, top right, bottom left, bottom right), at `dpi`.
Bildrec* Quadrants(const char* name, SInt32 w, SInt32 h, double dpi, const Rgb (&q)[4]) {
    Bildrec* b = nullptr;
    Initbildptr(b);
    Initfuerneuesbild(b);
    b->Dateispec.name = Str63(name);
    b->Bildbreite = w;
    b->Bildhoehe = h;
    b->Bildtiefe = 32;
    b->Aufloesungx = b->Aufloesungy = dpi;
    EXPECT_EQ(Prvnewgworldandctab(&b->Bildgworld, w, h, 32, b->Bildpalette, &b->Bildfarbtabelle), 0);
    PrvLockGWorld(b->Bildgworld);
    auto* base = reinterpret_cast<UInt8*>(PrvGetBaseAddr(b->Bildgworld));
    const SInt32 rb = PrvGetRowBytes(b->Bildgworld);
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) {
            const Rgb& c = q[(y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0)];
            UInt8* p = base + y * rb + x * 4;
            p[0] = 0;
            p[1] = UInt8(c.r);
            p[2] = UInt8(c.g);
            p[3] = UInt8(c.b);
        }
    PrvUnlockGWorld(b->Bildgworld);
    return b;
}

Rgb BufferPixel(GWorldPtr gw, SInt32 x, SInt32 y) {
    PrvLockGWorld(gw);
    const auto* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw)) + y * PrvGetRowBytes(gw) + x * 4;
    Rgb c{p[1], p[2], p[3]};
    PrvUnlockGWorld(gw);
    return c;
}

Rgb WindowPixel(WindowRef w, SInt32 h, SInt32 v) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(w);
    RGBColor c{};
    GetCPixel(short(h), short(v), &c);
    SetPort(saved);
    return Rgb{c.red >> 8, c.green >> 8, c.blue >> 8};
}

constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0};
constexpr Rgb kCyan{0, 255, 255}, kMagenta{255, 0, 255}, kBlack{0, 0, 0}, kWhite{255, 255, 255};
constexpr Rgb kA[4] = {kRed, kGreen, kBlue, kYellow};
constexpr Rgb kB[4] = {kCyan, kMagenta, kBlack, kRed};
constexpr Rgb kC[4] = {kGreen, kBlue, kYellow, kCyan};

class LayoutWindowTest : public ::testing::Test {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        // The sheet is fitted to the screen: the screen these tests measure
        // on, whatever an earlier suite left.
        pv::ui::SetScreenSize(1440, 900);
        saved_ = *G_origingParameterPtr;
        Parameterrec& p = *G_origingParameterPtr;
        p.Miscverboseconsole = 0;
        p.Layoutframe = 0;
        p.Layouttextvisible = 0;
        p.Layoutmarkcenter = 0;
        p.Layoutconvertwithppi = 144;
    }
    void TearDown() override {
        while (G_anflayoutptr->Naechstes) Layoutloeschen(G_anflayoutptr->Naechstes->Layoutfenster);
        for (Bildrec*& b : images_) Fensterinhaltloeschen(b);
        while (G_anfbildptr->Naechstes) {
            Bildrec* b = G_anfbildptr->Naechstes;
            G_anfbildptr->Naechstes = b->Naechstes;
            if (b->Bildfenster && IsValidWindowPtr(b->Bildfenster)) DisposeWindow(b->Bildfenster);
            b->Bildfenster = nullptr;
            Fensterinhaltloeschen(b);
        }
        *G_origingParameterPtr = saved_;
        pv::ui::driver::Reset();
    }
    Layoutrec* NewLayout() {
        Layoutrec* l = nullptr;
        EXPECT_TRUE(Neueslayoutfenster(FSSpec{}, l, true));
        return l;
    }
    Bildrec* Image(const char* name, SInt32 w, SInt32 h, double dpi, const Rgb (&q)[4]) {
        images_.push_back(Quadrants(name, w, h, dpi, q));
        return images_.back();
    }
    static Point Global(WindowRef w, Point local) {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPortWindowPort(w);
        LocalToGlobal(&local);
        SetPort(saved);
        return local;
    }
    // A press at `from`, moved to `to` and let go there (local points),
    // handed to the layout window's click routine as the event loop does.
    static void DragIn(WindowRef w, Point from, Point to, EventModifiers mods = 0) {
        pv::ui::driver::Drag(Global(w, from), Global(w, to), mods, 4);
        EventRecord e{};
        ASSERT_TRUE(GetNextEvent(mDownMask, &e));
        Klick_ins_layoutfenster(from, w);
        while (GetNextEvent(mUpMask | mDownMask, &e)) {
        }
    }

    Parameterrec saved_{};
    std::vector<Bildrec*> images_;
};

TEST_F(LayoutWindowTest, NewLayoutShowsTheWholeLetterPage) {
    Layoutrec* l = NewLayout();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Papierbreite, 612);
    EXPECT_EQ(l->Papierhoehe, 792);
    EXPECT_EQ(l->Seitenrect.left, 18);
    EXPECT_EQ(l->Seitenrect.bottom, 774);
    EXPECT_NEAR(l->Layoutmassstab, double(l->Arbeitsbreite) / 612.0, 1e-9);
    EXPECT_NEAR(double(l->Arbeitsbreite) / l->Arbeitshoehe, 612.0 / 792.0, 0.01);
    EXPECT_EQ(l->Layoutspec.name.str(), "Untitled Layout 1");
    Layoutrec* second = NewLayout();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Layoutspec.name.str(), "Untitled Layout 2");
    EXPECT_FALSE(l->Geaendert);
}

// Three images placed at their own resolutions and one scaled: the page at
// 144 dpi holds each, pixel for pixel from its source, at twice its points.
TEST_F(LayoutWindowTest, PageBecomesOneImageWithEveryPlacedImageAtItsPlace) {
    Layoutrec* l = NewLayout();
    ASSERT_NE(l, nullptr);
    Bildrec* a = Image("a", 200, 100, 72, kA);    // 200 x 100 points
    Bildrec* b = Image("b", 300, 200, 300, kB);   // 72 x 48 points
    Bildrec* c = Image("c", 40, 60, 72, kC);      // scaled to 200 % below: 80 x 120 points
    ASSERT_TRUE(Fenster_in_layout_einfuegen(50, 60, l, a));
    ASSERT_TRUE(Fenster_in_layout_einfuegen(300, 400, l, b));
    ASSERT_TRUE(Fenster_in_layout_einfuegen(100, 500, l, c));
    EXPECT_TRUE(l->Geaendert);
    const auto placed = Placed(l);
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(Block(placed[1])->Rahmen.right - Block(placed[1])->Rahmen.left, 72);
    EXPECT_EQ(Block(placed[1])->Rahmen.bottom - Block(placed[1])->Rahmen.top, 48);
    Layoutscaleakt(200, l, placed[2]);
    EXPECT_EQ(Block(placed[2])->Rahmen.right, 100 + 80);
    EXPECT_EQ(Block(placed[2])->Rahmen.bottom, 500 + 120);

    pv::ui::driver::AnswerNextModal(1);
    Layoutconverttoimage(l);
    Bildrec* page = nullptr;
    for (Bildrec* r = G_anfbildptr->Naechstes; r; r = r->Naechstes)
        if (r->Formatname.str() == "Layout") page = r;
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Bildbreite, 1224);
    EXPECT_EQ(page->Bildhoehe, 1584);
    EXPECT_EQ(page->Bildtiefe, 32);
    EXPECT_FALSE(page->Dateivorhanden);
    EXPECT_DOUBLE_EQ(page->Aufloesungx, 144);

    // Each quadrant's middle, at page points x 2; the paper around is white.
    struct Where {
        const Bildrec* src;
        Rect pts;
    };
    const Where where[] = {{a, {60, 50, 160, 250}}, {b, {400, 300, 448, 372}}, {c, {500, 100, 620, 180}}};
    for (const Where& w : where) {
        SCOPED_TRACE(w.src->Dateispec.name.str());
        for (int qy = 0; qy < 2; ++qy)
            for (int qx = 0; qx < 2; ++qx) {
                const SInt32 px = 2 * w.pts.left + (2 * (w.pts.right - w.pts.left)) * (2 * qx + 1) / 4;
                const SInt32 py = 2 * w.pts.top + (2 * (w.pts.bottom - w.pts.top)) * (2 * qy + 1) / 4;
                const SInt32 sx = w.src->Bildbreite * (2 * qx + 1) / 4, sy = w.src->Bildhoehe * (2 * qy + 1) / 4;
                EXPECT_EQ(BufferPixel(page->Bildgworld, px, py), BufferPixel(w.src->Bildgworld, sx, sy))
                    << "quadrant " << qx << "," << qy;
            }
        // Just inside the corners, and just outside them.
        EXPECT_EQ(BufferPixel(page->Bildgworld, 2 * w.pts.left, 2 * w.pts.top), BufferPixel(w.src->Bildgworld, 0, 0));
        EXPECT_EQ(BufferPixel(page->Bildgworld, 2 * w.pts.right - 1, 2 * w.pts.bottom - 1),
                  BufferPixel(w.src->Bildgworld, w.src->Bildbreite - 1, w.src->Bildhoehe - 1));
        EXPECT_EQ(BufferPixel(page->Bildgworld, 2 * w.pts.left - 1, 2 * w.pts.top - 1), kWhite);
        EXPECT_EQ(BufferPixel(page->Bildgworld, 2 * w.pts.right, 2 * w.pts.bottom), kWhite);
    }

    // Cancel makes nothing.
    SInt32 count = 0;
    for (Bildrec* r = G_anfbildptr->Naechstes; r; r = r->Naechstes) ++count;
    pv::ui::driver::AnswerNextModal(2);
    Layoutconverttoimage(l);
    SInt32 after = 0;
    for (Bildrec* r = G_anfbildptr->Naechstes; r; r = r->Naechstes) ++after;
    EXPECT_EQ(after, count);
}

TEST_F(LayoutWindowTest, ClicksSelectDragAndResizeThePlacedImages) {
    Layoutrec* l = NewLayout();
    ASSERT_NE(l, nullptr);
    WindowRef w = l->Layoutfenster;
    const double m = l->Layoutmassstab;
    Bildrec* a = Image("a", 200, 100, 72, kA);
    Bildrec* b = Image("b", 100, 100, 72, kB);
    Fenster_in_layout_einfuegen(100, 100, l, a);
    Fenster_in_layout_einfuegen(200, 150, l, b);  // overlaps a's right part, drawn on top
    Aktlayoutgeaendert(l, false);
    auto placed = Placed(l);
    Handle ha = placed[0], hb = placed[1];

    // A press in the overlap selects and drags the one drawn last.
    const Rect ra = pv::layout::Fensterrect(l, Block(ha)->Rahmen);
    const Rect rb = pv::layout::Fensterrect(l, Block(hb)->Rahmen);
    const Point overlap{SInt16(rb.top + 5), SInt16(rb.left + 5)};
    EXPECT_EQ(Layoutbildsuchen(l, overlap), hb);
    DragIn(w, overlap, Point{SInt16(overlap.v + 140), SInt16(overlap.h + 160)});
    EXPECT_TRUE(Block(hb)->Selektiert);
    EXPECT_FALSE(Block(ha)->Selektiert);
    EXPECT_EQ(Layoutgetselection(l), hb);
    EXPECT_EQ(Block(hb)->Rahmen.left, std::lround((rb.left + 160) / m));
    EXPECT_EQ(Block(hb)->Rahmen.top, std::lround((rb.top + 140) / m));
    EXPECT_EQ(Block(hb)->Rahmen.right - Block(hb)->Rahmen.left, 100) << "moving keeps the size";
    EXPECT_TRUE(l->Geaendert);

    // A press on the empty sheet deselects everything.
    DragIn(w, Point{5, 5}, Point{5, 5});
    EXPECT_FALSE(Layoutbildselektiert(l));

    // A press in the size handle resizes; one pixel left of it moves.
    const Rect ra2 = pv::layout::Fensterrect(l, Block(ha)->Rahmen);
    ASSERT_EQ(ra2.left, ra.left);
    const Point handle{SInt16(ra.bottom - 2), SInt16(ra.right - 2)};
    DragIn(w, handle, Point{SInt16(handle.v + 30), SInt16(handle.h - 50)});
    EXPECT_EQ(Block(ha)->Rahmen.left, 100);
    EXPECT_EQ(Block(ha)->Rahmen.top, 100);
    EXPECT_EQ(Block(ha)->Rahmen.right - 100, std::lround((ra.right - 2 - 50 - ra.left) / m));
    EXPECT_EQ(Block(ha)->Rahmen.bottom - 100, std::lround((ra.bottom - 2 + 30 - ra.top) / m));
    // Never smaller than 10 x 10 pixels.
    const Rect ra3 = pv::layout::Fensterrect(l, Block(ha)->Rahmen);
    DragIn(w, Point{SInt16(ra3.bottom - 1), SInt16(ra3.right - 1)}, Point{SInt16(ra3.top - 50), SInt16(ra3.left - 50)});
    EXPECT_EQ(Block(ha)->Rahmen.right - Block(ha)->Rahmen.left, std::lround(10 / m));
    EXPECT_EQ(Block(ha)->Rahmen.bottom - Block(ha)->Rahmen.top, std::lround(10 / m));
    // With shift held the 2 : 1 image keeps its proportions.
    const Rect ra4 = pv::layout::Fensterrect(l, Block(ha)->Rahmen);
    DragIn(w, Point{SInt16(ra4.bottom - 1), SInt16(ra4.right - 1)},
           Point{SInt16(ra4.top + 40), SInt16(ra4.left + 200)}, shiftKey);
    const Rect fa = Block(ha)->Rahmen;
    EXPECT_NEAR(double(fa.right - fa.left) / (fa.bottom - fa.top), 2.0, 0.05);
    EXPECT_EQ(fa.right - fa.left, std::lround(200 / m));
    // One pixel left of the handle moves.
    const Rect ra5 = pv::layout::Fensterrect(l, Block(ha)->Rahmen);
    const Rect vorher = Block(ha)->Rahmen;
    DragIn(w, Point{SInt16(ra5.bottom - 1), SInt16(ra5.right - 9)},
           Point{SInt16(ra5.bottom - 1 + 20), SInt16(ra5.right - 9)});
    EXPECT_EQ(Block(ha)->Rahmen.right - Block(ha)->Rahmen.left, vorher.right - vorher.left);
    EXPECT_EQ(Block(ha)->Rahmen.top, std::lround((ra5.top + 20) / m));
    // The handle's own corner, 8 pixels in from both edges, resizes.
    const Rect ra6 = pv::layout::Fensterrect(l, Block(ha)->Rahmen);
    const Rect vor6 = Block(ha)->Rahmen;
    DragIn(w, Point{SInt16(ra6.bottom - 8), SInt16(ra6.right - 8)},
           Point{SInt16(ra6.bottom - 8 + 20), SInt16(ra6.right - 8 + 30)});
    EXPECT_EQ(Block(ha)->Rahmen.left, vor6.left);
    EXPECT_EQ(Block(ha)->Rahmen.top, vor6.top);
    EXPECT_GT(Block(ha)->Rahmen.right - Block(ha)->Rahmen.left, vor6.right - vor6.left);
}

// A moved picture asks for a redraw where it lands, not only where it was:
// otherwise the new place stays blank until something else repaints it.
// The main loop's cursor over a layout: the sizing corner of a placed image,
// elsewhere on it the move cursor, off the images the arrow.
TEST_F(LayoutWindowTest, CursorShowsTheSizingCornerAndTheMoveCursorOverPlacedImages) {
    Layoutrec* l = NewLayout();
    ASSERT_NE(l, nullptr);
    WindowRef w = l->Layoutfenster;
    Fenster_in_layout_einfuegen(100, 100, l, Image("a", 200, 100, 72, kA));
    const Rect r = pv::layout::Fensterrect(l, Block(Placed(l)[0])->Rahmen);
    const struct {
        Point at;
        SInt16 cursor;
    } cases[] = {
        {{SInt16(r.bottom - 3), SInt16(r.right - 3)}, 131},
        {{SInt16(r.bottom - 8), SInt16(r.right - 8)}, 131},
        {{SInt16(r.bottom - 9), SInt16(r.right - 3)}, 128},
        {{SInt16(r.top + 5), SInt16(r.left + 5)}, 128},
        {{SInt16(r.top - 5), SInt16(r.left - 5)}, 0},
    };
    for (const auto& c : cases) {
        pv::shell::CursorInputs in;
        in.window = w;
        in.mouse = Global(w, c.at);
        bool tracking = true;
        EXPECT_EQ(pv::shell::ChooseCursor(in, tracking), c.cursor) << c.at.h << "," << c.at.v;
        EXPECT_FALSE(tracking);
    }
}

TEST_F(LayoutWindowTest, MovingAPictureRedrawsItsNewPlace) {
    Layoutrec* l = NewLayout();
    ASSERT_NE(l, nullptr);
    WindowRef w = l->Layoutfenster;
    Bildrec* a = Image("a", 200, 100, 72, kA);
    Fenster_in_layout_einfuegen(100, 100, l, a);
    Handle ha = Placed(l)[0];
    Redraw_layout(w, false);
    Rect alles;
    GetWindowPortBounds(w, &alles);
    ValidWindowRect(w, &alles);
    const Rect vorher = pv::layout::Fensterrect(l, Block(ha)->Rahmen);
    const Point von{SInt16(vorher.top + 5), SInt16(vorher.left + 5)};
    DragIn(w, von, Point{SInt16(von.v + 140), SInt16(von.h + 160)});
    const Rect nachher = pv::layout::Fensterrect(l, Block(ha)->Rahmen);
    ASSERT_EQ(nachher.left - vorher.left, 160);
    ASSERT_EQ(nachher.top - vorher.top, 140);
    RgnHandle offen = NewRgn();
    GetWindowRegion(w, kWindowUpdateRgn, offen);
    // The picture's four corners at its new place (window coordinates), all
    // outside where it was.
    for (const Point ecke : {Point{SInt16(nachher.top + 1), SInt16(nachher.left + 1)},
                             Point{SInt16(nachher.top + 1), SInt16(nachher.right - 2)},
                             Point{SInt16(nachher.bottom - 2), SInt16(nachher.left + 1)},
                             Point{SInt16(nachher.bottom - 2), SInt16(nachher.right - 2)}}) {
        ASSERT_FALSE(PtInRect(ecke, &vorher));
        EXPECT_TRUE(PtInRgn(Global(w, ecke), offen)) << ecke.h << "," << ecke.v;
    }
    EXPECT_TRUE(PtInRgn(Global(w, Point{SInt16(vorher.top + 1), SInt16(vorher.left + 1)}), offen))
        << "the old place is cleared too";
    DisposeRgn(offen);
}

// The layout's contextual menu (ContextMenus) away from a placed picture:
// the open images by name, each placed where the menu was asked for when
// chosen, then the layout settings (dialog 137).
TEST_F(LayoutWindowTest, TheContextMenuPlacesAnOpenImageOrOpensTheSettings) {
    Layoutrec* l = NewLayout();
    ASSERT_NE(l, nullptr);
    WindowRef w = l->Layoutfenster;
    // Two open images (in the list of open images, as an opened file is).
    Bildrec* a = Image("a", 200, 100, 72, kA);
    Bildrec* b = Image("b", 100, 100, 72, kB);
    ASSERT_EQ(G_anfbildptr->Naechstes, nullptr);
    G_anfbildptr->Naechstes = a;
    a->Naechstes = b;
    const SInt32 offen = 2;
    auto kontext = [&](MenuItemIndex item) {
        pv::ui::driver::AnswerNextContextualMenu(512, item);
        pv::ui::driver::Click(Global(w, Point{60, 80}), controlKey);
        EventRecord e;
        for (int i = 0; i < 100; ++i)
            if (WaitNextEvent(everyEvent, &e, 0, nullptr) && e.what == mouseDown) {
                pv::shell::DispatchEvent(e);
                break;
            }
    };
    std::vector<SInt16> gezeigt;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) { gezeigt.push_back(GetDialogID(d)); });
    pv::ui::driver::AnswerNextModal(2);
    kontext(MenuItemIndex(offen + 2));
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    kontext(2);
    G_anfbildptr->Naechstes = nullptr;
    a->Naechstes = b->Naechstes = nullptr;
    auto placed = Placed(l);
    ASSERT_EQ(placed.size(), 1u) << "the second open image placed";
    EXPECT_EQ(Block(placed[0])->Bild, b);
    ASSERT_FALSE(gezeigt.empty());
    EXPECT_EQ(gezeigt.front(), 137);
}

TEST_F(LayoutWindowTest, KeysRemovingSizesAndOrder) {
    Layoutrec* l = NewLayout();
    ASSERT_NE(l, nullptr);
    Bildrec* a = Image("a", 300, 200, 72, kA);
    Bildrec* b = Image("b", 100, 100, 72, kB);
    Fenster_in_layout_einfuegen(-40, 10, l, a);
    Fenster_in_layout_einfuegen(20, 30, l, b);
    auto placed = Placed(l);
    Handle ha = placed[0], hb = placed[1];

    // Keys move the selected entries by one point; nothing without a selection.
    const EventRecord e{};
    Tasteinlayout(l, 124, 0, e);
    EXPECT_EQ(Block(ha)->Rahmen.left, -40);
    Bild_selektieren(l, ha);
    Tasteinlayout(l, 124, 0, e);
    Tasteinlayout(l, 125, 0, e);
    Tasteinlayout(l, 116, 0, e);
    Tasteinlayout(l, 116, 0, e);
    Tasteinlayout(l, 'a', 'a', e);
    EXPECT_EQ(Block(ha)->Rahmen.left, -39);
    EXPECT_EQ(Block(ha)->Rahmen.top, 9);
    EXPECT_EQ(Block(hb)->Rahmen.left, 20);

    // 100 % is one point per pixel; an entry left of the paper moves to its edge.
    Layoutscaleakt(100, l, ha);
    EXPECT_EQ(Block(ha)->Rahmen.left, 0);
    EXPECT_EQ(Block(ha)->Rahmen.right, 300);
    EXPECT_EQ(Block(ha)->Rahmen.bottom - Block(ha)->Rahmen.top, 200);
    // Proportions at the current width.
    Block(ha)->Rahmen.right = 150;
    Layoutproportionalakt(l, ha);
    EXPECT_EQ(Block(ha)->Rahmen.bottom - Block(ha)->Rahmen.top, 100);

    // Order: to the back and to the front.
    Layoutsendtoback(l, hb);
    EXPECT_EQ(Placed(l), (std::vector<Handle>{hb, ha}));
    Layoutbringtofront(l, hb);
    EXPECT_EQ(Placed(l), (std::vector<Handle>{ha, hb}));

    // Delete removes the selected entry; the image stays its window's.
    Layoutselektionloeschen(l);
    EXPECT_EQ(Placed(l), std::vector<Handle>{hb});
    EXPECT_NE(a->Bildgworld, nullptr);
    Layoutremoveakt(l, hb);
    EXPECT_TRUE(Placed(l).empty());
}

TEST_F(LayoutWindowTest, WindowDrawsPlacedImagesHandleAndOrder) {
    Layoutrec* l = NewLayout();
    ASSERT_NE(l, nullptr);
    WindowRef w = l->Layoutfenster;
    Bildrec* a = Image("a", 300, 300, 72, kA);
    Bildrec* b = Image("b", 200, 200, 72, kB);
    Fenster_in_layout_einfuegen(100, 100, l, a);
    Fenster_in_layout_einfuegen(250, 250, l, b);
    auto placed = Placed(l);
    Redraw_layout(w, false);
    const Rect ra = pv::layout::Fensterrect(l, Block(placed[0])->Rahmen);
    const Rect rb = pv::layout::Fensterrect(l, Block(placed[1])->Rahmen);
    EXPECT_EQ(WindowPixel(w, ra.left + 3, ra.top + 3), kRed);
    EXPECT_EQ(WindowPixel(w, rb.right - 3, rb.bottom - 3), kRed);
    // In the overlap b (top-left cyan) lies on a (bottom-right yellow).
    const SInt16 ox = SInt16(rb.left + 2), oy = SInt16(rb.top + 2);
    EXPECT_EQ(WindowPixel(w, ox, oy), kCyan);
    Layoutsendtoback(l, placed[1]);
    EXPECT_EQ(WindowPixel(w, ox, oy), kYellow);
    // The paper around is white, the printable area framed.
    EXPECT_EQ(WindowPixel(w, 2, 2), kWhite);
    const Rect seite = pv::layout::Fensterrect(l, l->Seitenrect);
    bool grau = false;
    for (SInt16 y = SInt16(seite.top + 10); y < seite.top + 12; ++y)
        grau |= WindowPixel(w, seite.left, y) == kBlack;
    EXPECT_TRUE(grau) << "the printable area's grey frame";
    // A selected entry shows its black handle.
    Bild_selektieren(l, placed[0]);
    Redraw_layout(w, false);
    const Rect ra2 = pv::layout::Fensterrect(l, Block(placed[0])->Rahmen);
    EXPECT_EQ(WindowPixel(w, ra2.right - 4, ra2.bottom - 4), kBlack);
    // Framed view: outlines instead of pixels.
    G_origingParameterPtr->Layoutframe = 1;
    Redraw_layout(w, false);
    EXPECT_EQ(WindowPixel(w, ra2.left + 3, ra2.top + 3), kWhite);
}

TEST_F(LayoutWindowTest, PlacedImagesShowTheWholeNamesOfTheirFiles) {
    // Files whose names an FSSpec cannot hold (another script,
    // more than 63 bytes) carry a stand-in there; the frames and captions
    // show the names the files have.
    FileSandbox box;
    const std::string japanisch = "\xE6\xB8\xAF\xE3\x81\xAE\xE5\xA4\x9C\xE6\x98\x8E\xE3\x81\x91.png";
    const std::string lang = std::string(70, 'n') + " harbour at dawn.png";
    const std::string eigen = "\xC3\xA9t\xC3\xA9 entry.png";  // held by the record's Unicode name
    for (const std::string& n : {japanisch, lang, eigen}) FileSandbox::Write(box.Path(n), "x");
    Layoutrec* l = NewLayout();
    ASSERT_NE(l, nullptr);
    Bildrec* a = Image("a", 80, 80, 72, kA);
    Bildrec* b = Image("b", 80, 80, 72, kB);
    Bildrec* c = Image("c", 80, 80, 72, kC);
    Bildrec* d = Image("d", 80, 80, 72, kA);
    a->Dateispec = FileSandbox::Spec(box.Path(japanisch));
    b->Dateispec = FileSandbox::Spec(box.Path(lang));
    c->Dateispec = FileSandbox::Spec(box.Path(eigen));
    c->Dateispec.name = Str63("stale.png");
    const std::u16string u = pv::text::Utf8ToUtf16(eigen);
    c->Unicodename.length = UInt16(u.size());
    std::copy(u.begin(), u.end(), reinterpret_cast<char16_t*>(c->Unicodename.unicode));
    c->Unicodenamevorhanden = 1;
    d->Dateispec.name = Str63("caf\x8E");  // Mac Roman
    for (Bildrec* x : {a, b}) {
        std::string echt;
        ASSERT_TRUE(pv::files::StandInDiskName(x->Dateispec.name.view(), echt)) << x->Dateispec.name.str();
    }
    const std::vector<std::string> namen{japanisch, lang, eigen, "caf\xC3\xA9"};
    Fenster_in_layout_einfuegen(20, 20, l, a);
    Fenster_in_layout_einfuegen(200, 20, l, b);
    Fenster_in_layout_einfuegen(20, 300, l, c);
    Fenster_in_layout_einfuegen(200, 300, l, d);
    Parameterrec& p = *G_origingParameterPtr;
    p.Layoutframe = 1;
    p.Layouttextvisible = 1;
    p.Layouttextformatting.size = 24;
    {
        pvtest::RecordingPort rec(400, 400);
        rec.Watch(GetWindowPort(l->Layoutfenster));
        Redraw_layout(l->Layoutfenster, false);
        for (const std::string& n : namen) {
            int mal = 0;
            for (const pvtest::RecordedText& t : rec.texts) mal += t.text == n;
            EXPECT_EQ(mal, 2) << "frame and caption of " << n;
        }
        // The page turned into an image carries the same captions.
        rec.texts.clear();
        SetGWorld(rec.World(), nullptr);
        Layout_ausgeben(l, 72, 72, Point{0, 0});
        for (const std::string& n : namen) EXPECT_NE(rec.Find(n), nullptr) << n;
    }
}

TEST_F(LayoutWindowTest, SavedLayoutReopensWithTheSamePlaces) {
    FileSandbox box;
    Layoutrec* l = NewLayout();
    ASSERT_NE(l, nullptr);
    Fenster_in_layout_einfuegen(10, 20, l, Image("a", 64, 32, 72, kA));
    Fenster_in_layout_einfuegen(300, 400, l, Image("b", 300, 150, 150, kB));
    Layoutscaleakt(50, l, Placed(l)[0]);
    FSSpec spec = FileSandbox::Spec(box.Path("page.layout"));
    Layoutspeichern(l, spec, false, false);
    EXPECT_FALSE(l->Geaendert);

    Layoutladen(spec);
    Layoutrec* back = G_anflayoutptr->Naechstes;
    while (back && back->Naechstes) back = back->Naechstes;
    ASSERT_NE(back, l);
    const auto before = Placed(l), after = Placed(back);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        const Rect x = Block(before[i])->Rahmen, y = Block(after[i])->Rahmen;
        EXPECT_EQ(std::vector<int>({x.top, x.left, x.bottom, x.right}), std::vector<int>({y.top, y.left, y.bottom, y.right}));
        EXPECT_EQ(Block(after[i])->Bild->Bildbreite, Block(before[i])->Bild->Bildbreite);
        EXPECT_EQ(BufferPixel(Block(after[i])->Bild->Bildgworld, 1, 1), BufferPixel(Block(before[i])->Bild->Bildgworld, 1, 1));
    }
    // The opened layout draws its images in its window.
    Redraw_layout(back->Layoutfenster, false);
    const Rect r = pv::layout::Fensterrect(back, Block(after[1])->Rahmen);
    EXPECT_EQ(WindowPixel(back->Layoutfenster, r.left + 2, r.top + 2), kCyan);
}

// Sizes stay within 64 pixels and the sheet; scrolling never shows beyond
// the sheet, and the per-mille scroll bars follow the offsets.
TEST_F(LayoutWindowTest, SizingAndScrollingStayOnTheSheet) {
    Layoutrec* l = NewLayout();
    ASSERT_NE(l, nullptr);
    WindowRef w = l->Layoutfenster;
    auto size = [&] {
        Rect p{};
        GetWindowPortBounds(w, &p);
        return std::pair<int, int>(p.right - p.left, p.bottom - p.top);
    };
    Layoutgroessesetzen(l, 5000, 5000);
    EXPECT_EQ(size(), (std::pair<int, int>(l->Arbeitsbreite + 15, l->Arbeitshoehe + 15)));
    Layoutgroessesetzen(l, 10, 20);
    EXPECT_EQ(size(), (std::pair<int, int>(64, 64)));

    Layoutgroessesetzen(l, 215, 315);  // a view of 200 x 300
    Layoutscrollhoch(50, true, w);
    EXPECT_EQ(l->Layoutoffsety, 0) << "nothing above the sheet";
    Layoutscrollrunter(100000, true, w);
    EXPECT_EQ(l->Layoutoffsety, l->Arbeitshoehe - 300);
    Layoutscrollrechts(120, false, w);
    EXPECT_EQ(l->Layoutoffsetx, 120);
    Layoutscrolllinks(500, false, w);
    EXPECT_EQ(l->Layoutoffsetx, 0);
    Layoutscrollrechts(100000, false, w);
    EXPECT_EQ(l->Layoutoffsetx, l->Arbeitsbreite - 200);
    Layoutcontrolszeichnen(l, true);
    EXPECT_EQ(GetControl32BitValue(l->Horizontalschieber), 1000);
    EXPECT_EQ(GetControl32BitValue(l->Vertikalschieber), 1000);

    // Enlarged while scrolled to the far right: the sheet's right edge stays
    // at the content's right edge.
    Layoutgroessesetzen(l, 415, 315);
    EXPECT_EQ(l->Layoutoffsetx, l->Arbeitsbreite - 400);
    // A placed image follows the scrolling on the screen.
    Bildrec* a = Image("a", 100, 100, 72, kA);
    Fenster_in_layout_einfuegen(SInt16(std::lround((l->Arbeitsbreite - 100) / l->Layoutmassstab)), 10, l, a);
    Layoutscrollhoch(100000, true, w);
    const Rect r = pv::layout::Fensterrect(l, Block(Placed(l)[0])->Rahmen);
    EXPECT_GE(r.left, 0);
    EXPECT_LT(r.left, 400);
    EXPECT_EQ(WindowPixel(w, r.left + 2, r.top + 2), kRed);
}

}  // namespace

namespace {

// The layout settings dialog: Cancel keeps every setting; OK stores the
// boxes, the frame radio pair and the style read from the five boxes.
TEST_F(LayoutWindowTest, SettingsDialogStoresOnOkOnly) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Layouttextformatting.style = 0;
    p.Layouttextformatting.size = 10;
    NewLayout();
    for (SInt16 item : {3, 12, 17, 7, 2}) pv::ui::driver::AnswerNextModal(item);
    Layoutparameter();
    EXPECT_EQ(p.Layouttextvisible, 0);
    EXPECT_EQ(p.Layoutframe, 0);
    EXPECT_EQ(p.Layoutmarkcenter, 0);
    EXPECT_EQ(p.Layouttextformatting.style, 0);

    pv::ui::driver::SetHeadlessAnswerObserver([](DialogRef d) { Integersetzen(d, 15, 18); });
    for (SInt16 item : {3, 12, 17, 7, 10, 1}) pv::ui::driver::AnswerNextModal(item);
    Layoutparameter();
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    EXPECT_EQ(p.Layouttextvisible, 1);
    EXPECT_EQ(p.Layoutframe, 1);
    EXPECT_EQ(p.Layoutmarkcenter, 1);
    EXPECT_EQ(p.Layouttextformatting.style, 2 | 16);  // italic and shadow
    EXPECT_EQ(p.Layouttextformatting.size, 18);
}

}  // namespace
