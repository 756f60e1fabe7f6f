// Picture drags of image windows, scripted with the headless driver: the
// selection dragged into another window becomes its floating selection with
// the same pixels where it was dropped; within its own window it moves (to
// the grid when the grid is on) or, with the option key, is pasted as a
// copy; the flavours it carries; the handlers come and go with the window.
#include <gtest/gtest.h>

#include <png.h>

#include <vector>

#include "../processing/raw_pixels.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvLongRect.h"
#include "foundation/Alerts.h"
#include "foundation/NewImage.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Drag.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "prefs/Parameterrec.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Scrap.h"
#include "shell/EventLoop.h"
#include "records/Globals.h"
#include "slideshow/FilmFrames.h"
#include "tools/Selection.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "windows/DragHandlers.h"
#include "windows/NewImage.h"
#include "windows/SelectionEnd.h"
#include "windows/WindowDrags.h"

namespace {

using pvtest::Rohwert;
using pvtest::Rohwertsetzen;

UInt32 Farbe(SInt32 x, SInt32 y, UInt32 salz) {
    return 0xFF000000u | (UInt32(x * 3 + salz) & 255) << 16 | UInt32(y * 5 & 255) << 8 | UInt32((x ^ y) & 255);
}

struct Gesehen {
    std::vector<FlavorType> flavours;
    std::vector<UInt8> rect;
    RgnHandle region = nullptr;
};

OSErr Ansehen(WindowRef, void* refcon, DragRef drag) {
    auto* g = static_cast<Gesehen*>(refcon);
    UInt16 n = 0;
    CountDragItemFlavors(drag, 1, &n);
    for (UInt16 i = 1; i <= n; ++i) {
        FlavorType t = 0;
        GetFlavorType(drag, 1, i, &t);
        g->flavours.push_back(t);
    }
    Size size = 8;
    g->rect.resize(8);
    if (GetFlavorData(drag, 1, FourCC("RECT"), g->rect.data(), &size, 0) != noErr) g->rect.clear();
    if (GetFlavorDataSize(drag, 1, FourCC("rgn "), &size) == noErr) {
        std::vector<UInt8> d(static_cast<size_t>(size));
        GetFlavorData(drag, 1, FourCC("rgn "), d.data(), &size, 0);
        g->region = pv::windows::drag::Regionausdaten(d.data(), d.size());
    }
    return noErr;
}

class WindowDrags : public ::testing::Test {

protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::SetScreenSize(1440, 900);
        saved_ = *G_origingParameterPtr;
        Parameterrec& p = *G_origingParameterPtr;
        p.Editshowpicturetools = 0;
        p.Editshowrulers = 0;
        p.Undomode = 0;
        p.Editgridactive = 0;
        p.Editremoveselection = 0;
        p.Editdragintotopleft = 0;
        p.Editcopyimageaspictandtifftoclipboard = 0;
        p.Displayusecolormatching = 0;
        p.Showonlyonewindow = 0;
        p.Opendisplaykind = 1;
        Apfel_taste = false;
        pv::alerts::AnswerAlertsWith(0);
        CloseAll();
    }
    void TearDown() override {
        CloseAll();
        *G_origingParameterPtr = saved_;
        pv::ui::driver::Reset();
    }
    static void CloseAll() {
        while (G_anfbildptr && G_anfbildptr->Naechstes) {
            bool refused = false;
            Fenster_loeschen(G_anfbildptr->Naechstes, refused);
            ASSERT_FALSE(refused);
        }
    }
    // A w x h image in a window whose content's top-left is at (left, top).
    static Bildrec* Fenster(SInt32 w, SInt32 h, UInt32 salz, short left, short top) {
        Bildrec* b = nullptr;
        Initbildptr(b);
        Initfuerneuesbild(b);
        b->Bildbreite = w;
        b->Bildhoehe = h;
        b->Bildtiefe = 32;
        b->Aufloesungx = b->Aufloesungy = 72;
        b->Dateispec.name = Str63("drag.png");
        EXPECT_EQ(PrvNewGWorld(&b->Bildgworld, w, h, 32, nullptr), 0);
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) Rohwertsetzen(b->Bildgworld, x, y, Farbe(x, y, salz));
        EXPECT_TRUE(Neuesbild(b, true, 100, false, false, 0, 0, kOeffnenmodusnormal, false, false));
        if (!b) return nullptr;
        MoveWindow(b->Bildfenster, left, top, true);
        EXPECT_EQ(b->Zoomfaktorx, 1.0);
        return b;
    }
    // The global point of an image pixel.
    static Point Global(const Bildrec* b, SInt32 x, SInt32 y) {
        SInt32 h = 0, v = 0;
        Grafikinbildschirmumrechnen(b, x, y, h, v);
        Point p{SInt16(v), SInt16(h)};
        GrafPtr alt = nullptr;
        GetPort(&alt);
        SetPortWindowPort(b->Bildfenster);
        LocalToGlobal(&p);
        SetPort(alt);
        return p;
    }
    // Drags the selection of `quelle` from image pixel `von` to the global point.
    static void Ziehen(Bildrec* quelle, Point von, Point nach, EventModifiers tasten = 0) {
        pv::ui::driver::MouseDown(von, tasten);
        EventRecord e{};
        ASSERT_TRUE(GetNextEvent(mDownMask, &e));
        pv::ui::driver::MoveMouse(Point{SInt16((von.v + nach.v) / 2), SInt16((von.h + nach.h) / 2)}, tasten);
        pv::ui::driver::MoveMouse(nach, tasten);
        pv::ui::driver::MouseUp(nach, tasten);
        Pictdragstarten(quelle->Bildfenster, e);
    }
    Parameterrec saved_{};
};

TEST_F(WindowDrags, ASelectionDraggedIntoAnotherWindowFloatsThereWithItsPixels) {
    Bildrec* a = Fenster(120, 90, 0, 20, 60);
    Bildrec* b = Fenster(120, 90, 77, 400, 60);
    ASSERT_TRUE(a && b);
    Quadratischemarkierung(a, 10, 10, 30, 25, false);
    Ziehen(a, Global(a, 15, 15), Global(b, 40, 20));
    // The selection's top-left moved with the pointer: from (10, 10) by (25, 5).
    ASSERT_TRUE(b->Markierungvorhanden);
    ASSERT_NE(b->Markierungsgworld, nullptr);
    EXPECT_EQ(b->Markierungsrect.left, 35);
    EXPECT_EQ(b->Markierungsrect.top, 15);
    EXPECT_EQ(PrvLongRectWidth(&b->Markierungsrect), 20);
    EXPECT_EQ(PrvLongRectHeight(&b->Markierungsrect), 15);
    EXPECT_FALSE(b->Markierungverschoben);
    // Put down, the image holds the source's pixels there and its own around.
    Markierungloeschen(b, true, false);
    for (SInt32 y = 0; y < 90; ++y)
        for (SInt32 x = 0; x < 120; ++x) {
            const bool drin = x >= 35 && x < 55 && y >= 15 && y < 30;
            const UInt32 soll = drin ? Farbe(x - 25, y - 5, 0) : Farbe(x, y, 77);
            ASSERT_EQ(Rohwert(b->Bildgworld, x, y) & 0xFFFFFF, soll & 0xFFFFFF) << x << "," << y;
        }
    // The source keeps its pixels and its selection.
    EXPECT_EQ(Rohwert(a->Bildgworld, 12, 12) & 0xFFFFFF, Farbe(12, 12, 0) & 0xFFFFFF);
    EXPECT_TRUE(a->Markierungvorhanden);
}

// "drag translucent": while the selection is dragged its picture follows the
// pointer, as large as the selection shows and at half strength over the
// windows (a pixel of the screen is half the picture's, half what lay below);
// off, only the outline moves.
struct Bildgesehen {
    bool gezeigt = false;
    Rect wo{};
    RGBColor farbe{};
    Point pruefpunkt{};
};
OSErr Bildansehen(DragTrackingMessage message, WindowRef, void* refcon, DragRef) {
    auto* g = static_cast<Bildgesehen*>(refcon);
    if (message != kDragTrackingInWindow) return noErr;
    Rect r{};
    if (pv::ui::drag::ImageShown(&r)) {
        g->gezeigt = true;
        g->wo = r;
        pv::ui::RedrawScreen();
        pv::ui::GetScreenPixel(g->pruefpunkt.h, g->pruefpunkt.v, &g->farbe);
    }
    return noErr;
}

TEST_F(WindowDrags, TheDraggedSelectionShowsItsPictureTranslucentlyWhenAsked) {
    Bildrec* a = Fenster(120, 90, 0, 20, 60);
    Bildrec* b = Fenster(120, 90, 77, 400, 60);
    ASSERT_TRUE(a && b);
    for (const UInt8 an : {UInt8(1), UInt8(0)}) {
        SCOPED_TRACE(int(an));
        G_origingParameterPtr->Dragtranslucent = an;
        Quadratischemarkierung(a, 10, 10, 30, 25, false);
        Bildgesehen g;
        const Point von = Global(a, 15, 15), nach = Global(b, 40, 20);
        // The picture's pixel (10, 7) of the selection, where it lies at the
        // end, and what the screen shows there before the drag.
        const Point anfang = Global(a, 10, 10);
        g.pruefpunkt = Point{SInt16(anfang.v + (nach.v - von.v) + 7), SInt16(anfang.h + (nach.h - von.h) + 10)};
        pv::ui::RedrawScreen();
        RGBColor vorher{};
        ASSERT_TRUE(pv::ui::GetScreenPixel(g.pruefpunkt.h, g.pruefpunkt.v, &vorher));
        ASSERT_EQ(InstallTrackingHandler(Bildansehen, b->Bildfenster, &g), noErr);
        Ziehen(a, von, nach);
        RemoveTrackingHandler(Bildansehen, b->Bildfenster);
        EXPECT_FALSE(pv::ui::drag::ImageShown(nullptr)) << "gone with the drag";
        EXPECT_EQ(g.gezeigt, an != 0);
        if (an) {
            EXPECT_EQ(g.wo.right - g.wo.left, 20);
            EXPECT_EQ(g.wo.bottom - g.wo.top, 15);
            EXPECT_EQ(g.wo.left, anfang.h + (nach.h - von.h));
            EXPECT_EQ(g.wo.top, anfang.v + (nach.v - von.v));
            // Half the dragged pixel and half what lay below it.
            const UInt32 oben = Farbe(10 + 10, 10 + 7, 0);
            const UInt32 unten = UInt32(vorher.red >> 8) << 16 | UInt32(vorher.green >> 8) << 8 | (vorher.blue >> 8);
            for (const int k : {16, 8, 0}) {
                const int soll = (int((oben >> k) & 255) + int((unten >> k) & 255)) / 2;
                const UInt16 ist = k == 16 ? g.farbe.red : k == 8 ? g.farbe.green : g.farbe.blue;
                EXPECT_NEAR(int(ist >> 8), soll, 2) << "component " << k;
            }
        }
        Markierungloeschen(b, true, false);
        Markierungloeschen(a, true, false);
    }
}

TEST_F(WindowDrags, AMouseDragThroughTheClickHandlingMovesTheSelectionToAnotherWindow) {
    Bildrec* a = Fenster(120, 90, 0, 20, 60);
    Bildrec* b = Fenster(120, 90, 77, 400, 60);
    ASSERT_TRUE(a && b);
    SelectWindow(a->Bildfenster);
    a->Werkzeugcode = 3;  // the rectangle marquee
    G_origingParameterPtr->Editdisabledoubleclickforcrop = 1;  // no wait for a second click
    Quadratischemarkierung(a, 10, 10, 60, 50, false);
    const Point von = Global(a, 35, 30), nach = Global(b, 60, 50);  // away from the handles
    pv::ui::driver::DragPath({von, Point{SInt16(von.v + 5), SInt16(von.h + 5)}, Point{SInt16(von.v + 30), SInt16(von.h + 200)}, nach});
    EventRecord e{};
    while (GetNextEvent(everyEvent, &e)) {
        pv::shell::DispatchEvent(e);
        if (e.what == mouseDown) break;
    }
    ASSERT_NE(b->Markierungsgworld, nullptr);
    EXPECT_EQ(b->Markierungsrect.left, 35);
    EXPECT_EQ(b->Markierungsrect.top, 30);
    EXPECT_EQ(PrvLongRectWidth(&b->Markierungsrect), 50);
}

TEST_F(WindowDrags, WithinItsWindowTheSelectionMovesToTheGrid) {
    struct Fall {
        SInt32 grid, zielx, sollx;
    };
    // The drop puts the selection's left edge at zielx.
    const Fall faelle[] = {{0, 37, 37}, {10, 14, 10}, {10, 15, 20}, {10, -6, 0}};
    for (const Fall& f : faelle) {
        Bildrec* a = Fenster(120, 90, 0, 20, 60);
        ASSERT_TRUE(a);
        G_origingParameterPtr->Editgridactive = f.grid ? 1 : 0;
        G_origingParameterPtr->Editgridx = G_origingParameterPtr->Editgridy = f.grid ? f.grid : 20;
        Quadratischemarkierung(a, 20, 20, 40, 40, false);
        // Lift it, as a move does.
        bool kopie = false;
        ASSERT_TRUE(Pvgetselectiondata(a, a->Markierungsgworld, a->Markierungsmaske, kopie));
        Ziehen(a, Global(a, 25, 25), Global(a, f.zielx + 5, 45));
        EXPECT_EQ(a->Markierungsrect.left, f.sollx) << f.zielx;
        EXPECT_EQ(PrvLongRectWidth(&a->Markierungsrect), 20);
        EXPECT_TRUE(a->Markierungverschoben);
        CloseAll();
    }
}

TEST_F(WindowDrags, OptionDragWithinTheWindowPastesACopy) {
    Bildrec* a = Fenster(120, 90, 0, 20, 60);
    ASSERT_TRUE(a);
    Quadratischemarkierung(a, 10, 10, 30, 30, false);
    Ziehen(a, Global(a, 15, 15), Global(a, 65, 45), optionKey);
    ASSERT_NE(a->Markierungsgworld, nullptr);
    EXPECT_EQ(a->Markierungsrect.left, 60);
    EXPECT_EQ(a->Markierungsrect.top, 40);
    EXPECT_FALSE(a->Markierungverschoben);
    Markierungloeschen(a, true, false);
    // Both the original and the copy.
    EXPECT_EQ(Rohwert(a->Bildgworld, 12, 12) & 0xFFFFFF, Farbe(12, 12, 0) & 0xFFFFFF);
    EXPECT_EQ(Rohwert(a->Bildgworld, 62, 42) & 0xFFFFFF, Farbe(12, 12, 0) & 0xFFFFFF);
}

TEST_F(WindowDrags, APictureDroppedWithDragIntoTopLeftLandsAtTheCorner) {
    Bildrec* a = Fenster(120, 90, 0, 20, 60);
    Bildrec* b = Fenster(120, 90, 77, 400, 60);
    ASSERT_TRUE(a && b);
    G_origingParameterPtr->Editdragintotopleft = 1;
    Quadratischemarkierung(a, 10, 10, 30, 25, false);
    Ziehen(a, Global(a, 15, 15), Global(b, 70, 50));
    EXPECT_EQ(b->Markierungsrect.left, 0);
    EXPECT_EQ(b->Markierungsrect.top, 0);
}

TEST_F(WindowDrags, AnImageDroppedFromAnotherProgramFloatsWhereItWasDropped) {
    Bildrec* b = Fenster(120, 90, 77, 400, 60);
    ASSERT_TRUE(b);
    // A 16 x 12 PNG as a web browser or a file manager offers it.
    std::vector<UInt8> rgb;
    for (SInt32 y = 0; y < 12; ++y)
        for (SInt32 x = 0; x < 16; ++x) {
            const UInt32 c = Farbe(x, y, 5);
            rgb.insert(rgb.end(), {UInt8(c >> 16), UInt8(c >> 8), UInt8(c)});
        }
    png_image bild{};
    bild.version = PNG_IMAGE_VERSION;
    bild.width = 16;
    bild.height = 12;
    bild.format = PNG_FORMAT_RGB;
    png_alloc_size_t groesse = 0;
    ASSERT_TRUE(png_image_write_to_memory(&bild, nullptr, &groesse, 0, rgb.data(), 0, nullptr));
    std::vector<UInt8> png(groesse);
    ASSERT_TRUE(png_image_write_to_memory(&bild, png.data(), &groesse, 0, rgb.data(), 0, nullptr));
    png.resize(groesse);
    using pv::ui::drag::ForeignFlavor;
    using pv::ui::drag::ForeignItem;
    const std::vector<ForeignItem> items = {ForeignItem{ForeignFlavor{FourCC("PNGf"), png}}};
    EXPECT_TRUE(pv::ui::drag::DeliverForeignDrop(Global(b, 30, 20), items));
    ASSERT_NE(b->Markierungsgworld, nullptr);
    EXPECT_EQ(b->Markierungsrect.left, 30);
    EXPECT_EQ(b->Markierungsrect.top, 20);
    EXPECT_EQ(PrvLongRectWidth(&b->Markierungsrect), 16);
    EXPECT_EQ(PrvLongRectHeight(&b->Markierungsrect), 12);
    Markierungloeschen(b, true, false);
    for (SInt32 y = 0; y < 90; ++y)
        for (SInt32 x = 0; x < 120; ++x) {
            const bool drin = x >= 30 && x < 46 && y >= 20 && y < 32;
            const UInt32 soll = drin ? Farbe(x - 30, y - 20, 5) : Farbe(x, y, 77);
            ASSERT_EQ(Rohwert(b->Bildgworld, x, y) & 0xFFFFFF, soll & 0xFFFFFF) << x << "," << y;
        }
}

TEST_F(WindowDrags, RectangularDragsCarryPictAndRectAndShapedOnesTheirRegion) {
    for (bool lasso : {false, true}) {
        Bildrec* a = Fenster(120, 90, 0, 20, 60);
        ASSERT_TRUE(a);
        WindowRef ziel = nullptr;
        const Rect r{100, 600, 300, 900};
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &r, &ziel), noErr);
        ShowWindow(ziel);
        Gesehen g;
        ASSERT_EQ(InstallReceiveHandler(Ansehen, ziel, &g), noErr);
        RgnHandle form = NewRgn();
        const Rect oval{0, 0, 20, 30};
        if (lasso) {
            OpenRgn();
            FrameOval(&oval);
            CloseRgn(form);
        } else {
            RectRgn(form, &oval);
        }
        Pvsetselection(a, 10, 10, 40, 30, form, !lasso);
        Ziehen(a, Global(a, 20, 20), Point{200, 700});
        RemoveReceiveHandler(Ansehen, ziel);
        DisposeWindow(ziel);
        std::vector<FlavorType> soll = {FourCC("PICT"), FourCC("RECT")};
        if (lasso) soll.insert(soll.begin() + 1, FourCC("rgn "));
        EXPECT_EQ(g.flavours, soll);
        EXPECT_EQ(g.rect, (std::vector<UInt8>{0, 0, 0, 0, 0, 20, 0, 30}));
        if (lasso) {
            ASSERT_NE(g.region, nullptr);
            EXPECT_TRUE(EqualRgn(g.region, form));
            DisposeRgn(g.region);
        }
        DisposeRgn(form);
        CloseAll();
    }
}

TEST_F(WindowDrags, HandlersComeAndGoWithTheWindow) {
    Bildrec* a = Fenster(60, 40, 0, 20, 60);
    ASSERT_TRUE(a);
    WindowRef w = a->Bildfenster;
    EXPECT_EQ(pv::ui::drag::TrackingHandlerCount(w), 1);
    EXPECT_EQ(pv::ui::drag::ReceiveHandlerCount(w), 1);
    CloseAll();
    EXPECT_EQ(pv::ui::drag::TrackingHandlerCount(w), 0);
    EXPECT_EQ(pv::ui::drag::ReceiveHandlerCount(w), 0);
}

TEST_F(WindowDrags, AFailedReceiveInstallLeavesNoTrackingHandler) {
    WindowRef w = nullptr;
    const Rect r{100, 100, 200, 200};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &r, &w), noErr);
    ASSERT_EQ(InstallReceiveHandler(Pictreceiveroutine, w, nullptr), noErr);  // makes the second install fail
    Bildrec* b = nullptr;
    Initbildptr(b);
    Pictdragroutineninstallieren(b, w, b);
    EXPECT_EQ(pv::ui::drag::TrackingHandlerCount(w), 0);
    EXPECT_EQ(pv::ui::drag::ReceiveHandlerCount(w), 1);
    Pictdragroutinenentfernen(b, w);  // removes what is there, once
    EXPECT_EQ(pv::ui::drag::ReceiveHandlerCount(w), 0);
    EXPECT_EQ(b->Picttrackinghandler, nullptr);
    Disposebildptr(b);
    DisposeWindow(w);
}

TEST_F(WindowDrags, TheFlavourTestAsksEveryItem) {
    DragRef drag = nullptr;
    ASSERT_EQ(NewDrag(&drag), noErr);
    EXPECT_FALSE(Istypeavailable(drag, FourCC("PICT")));  // no items
    EXPECT_FALSE(Istypeavailable(nullptr, FourCC("PICT")));
    for (DragItemRef i = 1; i <= 3; ++i) AddDragItemFlavor(drag, i, FourCC("TEXT"), "a", 1, 0);
    EXPECT_FALSE(Istypeavailable(drag, FourCC("PICT")));
    AddDragItemFlavor(drag, 3, FourCC("PICT"), nullptr, 0, 0);
    EXPECT_TRUE(Istypeavailable(drag, FourCC("PICT")));
    // Data asked for late is refused.
    SetDragSendProc(drag, Mysenddataproc, nullptr);
    Size size = 0;
    EXPECT_EQ(GetFlavorDataSize(drag, 3, FourCC("PICT"), &size), badDragFlavorErr);
    DisposeDrag(drag);
}

TEST_F(WindowDrags, FlattenedRegionsReadBack) {
    RgnHandle r = NewRgn();
    OpenRgn();
    const Rect a{5, 5, 40, 60}, b{30, 50, 70, 90};
    FrameOval(&a);
    FrameRect(&b);
    CloseRgn(r);
    const std::vector<UInt8> flach = pv::windows::drag::Regionflach(r);
    ASSERT_GT(flach.size(), 10u);
    EXPECT_EQ(size_t(flach[0] << 8 | flach[1]), flach.size());
    RgnHandle zurueck = pv::windows::drag::Regionausdaten(flach.data(), flach.size());
    ASSERT_NE(zurueck, nullptr);
    EXPECT_TRUE(EqualRgn(r, zurueck));
    DisposeRgn(zurueck);
    // Cut short or with an odd list of columns it is refused.
    EXPECT_EQ(pv::windows::drag::Regionausdaten(flach.data(), flach.size() - 3), nullptr);
    const UInt8 schief[] = {0, 18, 0, 0, 0, 0, 0, 9, 0, 9, 0, 1, 0, 4, 0x7F, 0xFF, 0x7F, 0xFF};
    EXPECT_EQ(pv::windows::drag::Regionausdaten(schief, sizeof schief), nullptr);
    DisposeRgn(r);
}

// The film palette of an image of five frames: cells 40 pixels wide, the
// third frame current.
class FilmDrags : public WindowDrags {
protected:
    void SetUp() override {
        WindowDrags::SetUp();
        bild_ = Fenster(40, 30, 0, 20, 60);
        ASSERT_TRUE(bild_);
        bild_->Filmtyp = FourCC("GIFf");
        bild_->Filmframeanzahl = 5;
        bild_->Filmframes = NewHandleClear(5 * Size(sizeof(Filmframeeintrag)));
        auto* f = reinterpret_cast<Filmframeeintrag*>(*bild_->Filmframes);
        for (int i = 0; i < 5; ++i) {
            ASSERT_EQ(PrvNewGWorld(&f[i].Framegworld, 40, 30, 32, nullptr), 0);
            PrvSetLongRect(&f[i].Framerect, 0, 0, 40, 30);
            frames_.push_back(f[i].Framegworld);
        }
        const Rect r{400, 100, 560, 340};  // strip: window rows 61 to 149
        ASSERT_EQ(CreateNewWindow(kFloatingWindowClass, kWindowStandardFloatingAttributes, &r, &palette_), noErr);
        ShowWindow(palette_);
        bild_->Filmfenster = palette_;
        bild_->Filmzellenbreite = 40;
        bild_->Filmaktuellesframe = 2;
        bild_->Filmdragquelle = -1;
        Filmdragroutineninstallieren(bild_);
    }
    void TearDown() override {
        if (bild_) {
            Filmdragroutinenentfernen(bild_);
            bild_->Filmfenster = nullptr;
        }
        if (palette_) DisposeWindow(palette_);
        WindowDrags::TearDown();
    }
    // The frames' order by their original index.
    std::vector<int> Order() const {
        std::vector<int> o;
        const auto* f = reinterpret_cast<const Filmframeeintrag*>(*bild_->Filmframes);
        for (int i = 0; i < 5; ++i)
            o.push_back(int(std::find(frames_.begin(), frames_.end(), f[i].Framegworld) - frames_.begin()));
        return o;
    }
    // A point of the palette window (local h, v) on the screen.
    Point Palette(short h, short v) const {
        Point p{v, h};
        GrafPtr alt = nullptr;
        GetPort(&alt);
        SetPortWindowPort(palette_);
        LocalToGlobal(&p);
        SetPort(alt);
        return p;
    }
    void FrameZiehen(Point nach) {
        const Point von = Palette(2 * 40 + 20, 100);
        pv::ui::driver::MouseDown(von);
        EventRecord e{};
        ASSERT_TRUE(GetNextEvent(mDownMask, &e));
        pv::ui::driver::MoveMouse(nach);
        pv::ui::driver::MouseUp(nach);
        Filmdropdragstarten(bild_, e);
    }
    Bildrec* bild_ = nullptr;
    WindowRef palette_ = nullptr;
    std::vector<GWorldPtr> frames_;
};

TEST_F(FilmDrags, AFrameMovesToTheInsertionMark) {
    struct Fall {
        short h, v;
        std::vector<int> order;
        bool geaendert;
    };
    const Fall faelle[] = {
        {4 * 40 + 10, 100, {0, 1, 3, 2, 4}, true},   // mark 4: index 3
        {2 * 40 + 10, 100, {0, 1, 2, 3, 4}, true},   // mark 2: where it was, still a change
        {3 * 40 + 10, 100, {0, 1, 2, 3, 4}, true},   // mark 3: likewise
        {5 * 40 + 30, 100, {0, 1, 3, 4, 2}, true},   // beyond the last frame: to the end
        {1 * 40 + 10, 30, {0, 1, 2, 3, 4}, false},   // above the strip: ignored
    };
    for (const Fall& f : faelle) {
        bild_->Bildveraendert = bild_->Framegeaendert = false;
        // Showing the moved frame updates the palette, which takes the cell
        // width of its thumbnails for this image: the cases use 40.
        bild_->Filmzellenbreite = 40;
        const std::vector<int> vorher = Order();
        FrameZiehen(Palette(f.h, f.v));
        std::vector<int> soll;
        for (int i : f.order) soll.push_back(vorher[size_t(i)]);
        EXPECT_EQ(Order(), soll) << f.h << "," << f.v;
        EXPECT_EQ(bild_->Bildveraendert, f.geaendert) << f.h;
        EXPECT_EQ(bild_->Filmdragquelle, -1);
        // Put back in the first order for the next case.
        auto* fr = reinterpret_cast<Filmframeeintrag*>(*bild_->Filmframes);
        for (int i = 0; i < 5; ++i) fr[i].Framegworld = frames_[size_t(i)];
        // A move shows the moved frame at its new place; the drag takes the
        // current frame, so the next case starts from frame 2 again.
        if (f.geaendert) {
            int neu = 0;
            while (neu < 5 && f.order[size_t(neu)] != 2) ++neu;
            EXPECT_EQ(bild_->Filmaktuellesframe, neu) << f.h;
        }
        bild_->Filmaktuellesframe = 2;
    }
}

// The first frame, current and edited in the image but not yet put back
// into its frame, dragged to mark 3: it goes there with its edits, and the
// frames it passed keep theirs.
TEST_F(FilmDrags, TheFirstFrameMovesWithTheEditsNotYetKeptInIt) {
    bild_->Filmaktuellesframe = 0;
    for (SInt32 y = 0; y < 30; ++y)
        for (SInt32 x = 0; x < 40; ++x) Rohwertsetzen(bild_->Bildgworld, x, y, 0xFFFF0000u);
    bild_->Framegeaendert = true;
    FrameZiehen(Palette(3 * 40 + 10, 100));
    const auto* f = reinterpret_cast<const Filmframeeintrag*>(*bild_->Filmframes);
    EXPECT_EQ(f[0].Framegworld, frames_[1]);
    EXPECT_EQ(f[1].Framegworld, frames_[2]);
    EXPECT_EQ(f[3].Framegworld, frames_[3]);
    EXPECT_EQ(f[4].Framegworld, frames_[4]);
    ASSERT_NE(f[2].Framegworld, nullptr);
    EXPECT_EQ(Rohwert(f[2].Framegworld, 0, 0), 0xFFFF0000u) << "the moved frame holds the edit";
    EXPECT_EQ(Rohwert(f[2].Framegworld, 39, 29), 0xFFFF0000u);
    for (int i : {0, 1, 3, 4}) EXPECT_NE(Rohwert(f[i].Framegworld, 5, 5), 0xFFFF0000u) << i;
    EXPECT_EQ(bild_->Filmaktuellesframe, 2);
    EXPECT_TRUE(bild_->Bildveraendert);
}

TEST_F(FilmDrags, APictureFromAnImageWindowBecomesANewFrameThroughTheClipboard) {
    Bildrec* andere = Fenster(60, 40, 50, 500, 60);
    ASSERT_TRUE(andere);
    Quadratischemarkierung(andere, 0, 0, 20, 10, false);
    ShowWindow(palette_);  // opening the other window hid it
    WindowRef unter = nullptr;
    FindWindow(Palette(20, 100), &unter);
    ASSERT_EQ(unter, palette_);
    Ziehen(andere, Global(andere, 5, 5), Palette(20, 100));
    // The picture became frame 3, after the current one, which it is now;
    // the other frames keep their order around it.
    Size groesse = 0;
    EXPECT_EQ(GetScrapFlavorSize(kScrapRefNone, FourCC("PICT"), &groesse), noErr);
    EXPECT_GT(groesse, 0);
    ASSERT_EQ(bild_->Filmframeanzahl, 6);
    EXPECT_EQ(bild_->Filmaktuellesframe, 3);
    const auto* f = reinterpret_cast<const Filmframeeintrag*>(*bild_->Filmframes);
    const std::vector<GWorldPtr> soll = {frames_[0], frames_[1], frames_[2], nullptr, frames_[3], frames_[4]};
    for (int i = 0; i < 6; ++i)
        if (soll[size_t(i)]) EXPECT_EQ(f[i].Framegworld, soll[size_t(i)]) << i;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(f[3].Framegworld, &w, &h);
    EXPECT_EQ(w, 40) << "a whole picture of the image's size";
    EXPECT_EQ(h, 30);
}

}  // namespace
