// Making image records documents: listing and sorting, untitled names, the
// opening zoom and window, the repairs of resolution, depth and alpha, the
// colour conversions and orientation on the way, the modes without a window,
// and the two refusals that free the record.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "bridges/PrvGWorld.h"
#include "foundation/Alerts.h"
#include "foundation/Messages.h"
#include "foundation/NewImage.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/TextUtils.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenDevices.h"
#include "platform/ui/WindowTitling.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "windows/NewImage.h"

namespace {

class NewImageDocument : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::RemoveAddedScreenDevices();
        pv::ui::SetScreenSize(1440, 900);  // image windows from (4, 44) to (1436, 896)
        saved_ = *G_origingParameterPtr;
        Parameterrec& p = *G_origingParameterPtr;
        p.Displayshowfooter = 0;
        p.Editshowrulers = 0;
        p.Editaddborder = 0;
        p.Editbordersize = 0;
        p.Opendisplaykind = 1;
        p.Showonlyonewindow = 0;
        p.Openaskforuntitled = 0;
        p.Openscalenonsquearepixels = 0;
        p.Scalepixelsasked = 1;
        p.Openremoveunusedalphachannel = 1;
        p.Openalways72ppi = 0;
        p.Displayfixedtoolwindows = 0;
        p.Windowarrange = 0;
        p.Displayusecolormatching = 0;
        p.Defaultprofilemode = 0;
        p.Editshowpicturetools = 0;
        p.Opencopyexif = 0;
        p.Openxmp = 0;
        p.Displayshowdetailsinwindow = 0;
        p.Displayusezoomeffect = 0;
        G_uselastscale = false;
        pv::alerts::AnswerAlertsWith(0);
        CloseAll();
    }
    void TearDown() override {
        CloseAll();
        for (Bildrec*& b : kept_) Fensterinhaltloeschen(b);
        *G_origingParameterPtr = saved_;
        pv::alerts::AnswerAlertsWith(0);
        pv::ui::driver::Reset();
    }
    static void CloseAll() {
        while (G_anfbildptr && G_anfbildptr->Naechstes) {
            bool refused = false;
            Fenster_loeschen(G_anfbildptr->Naechstes, refused);
            ASSERT_FALSE(refused);
        }
    }

    // A record as a reader leaves it: w x h pixels of the depth, the name.
    static Bildrec* Record(SInt32 w, SInt32 h, SInt16 depth = 32, const char* name = "photo.png") {
        Bildrec* b = nullptr;
        Initbildptr(b);
        Initfuerneuesbild(b);
        b->Bildbreite = w;
        b->Bildhoehe = h;
        b->Bildtiefe = depth;
        b->Dateispec.name = Str63(name);
        if (w > 0 && h > 0) {
            EXPECT_EQ(PrvNewGWorld(&b->Bildgworld, w, h, depth, nullptr), 0);
        }
        return b;
    }
    static Bildrec* Open(Bildrec* b, bool hasFile = false) {
        EXPECT_TRUE(Neuesbild(b, true, 1234, hasFile, false, 0, 0, kOeffnenmodusnormal, true, false));
        return b;
    }
    static std::vector<std::string> ListedNames() {
        std::vector<std::string> names;
        for (Bildrec* b = G_anfbildptr->Naechstes; b; b = b->Naechstes) names.push_back(b->Dateispec.name.str());
        return names;
    }
    static std::string Program(SInt16 n) {
        Str255 s;
        Stringholen(n, s);
        return s.str();
    }
    static std::string Untitled(int k) {
        return k == 1 ? Program(36) : Program(36) + Program(279) + std::to_string(k);
    }
    static void SetPixelBytes(GWorldPtr gw, SInt32 x, const UInt8 (&bytes)[4]) {
        PrvLockGWorld(gw);
        auto* base = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
        std::copy(bytes, bytes + 4, base + 4 * x);
        PrvUnlockGWorld(gw);
    }
    static std::vector<UInt8> PixelBytes(GWorldPtr gw, SInt32 x) {
        PrvLockGWorld(gw);
        const auto* base = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
        std::vector<UInt8> v(base + 4 * x, base + 4 * x + 4);
        PrvUnlockGWorld(gw);
        return v;
    }

    std::vector<Bildrec*> kept_;  // records of the modes without a list

private:
    Parameterrec saved_;
};

TEST_F(NewImageDocument, ListedInTitleOrderWithUntitledNamesAndAWindowEach) {
    Open(Record(40, 30, 32, "zebra.png"));
    Open(Record(40, 30, 32, "apple.png"));
    for (int i = 0; i < 3; ++i) Open(Record(40, 30, 32, ""));
    Open(Record(40, 30, 32, "mango.png"));

    std::vector<std::string> names = ListedNames();
    ASSERT_EQ(names.size(), 6u);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_NE(std::find(names.begin(), names.end(), Untitled(k)), names.end()) << Untitled(k);
    }
    for (std::size_t i = 1; i < names.size(); ++i) {
        EXPECT_LE(CompareString(Str255(names[i - 1]), Str255(names[i]), nullptr), 0) << names[i - 1] << " / " << names[i];
    }
    for (Bildrec* b = G_anfbildptr->Naechstes; b; b = b->Naechstes) {
        EXPECT_TRUE(b->Inbildliste);
        ASSERT_NE(b->Bildfenster, nullptr);
        EXPECT_TRUE(IsWindowVisible(b->Bildfenster));
        EXPECT_NE(b->Vertikalschieber, nullptr);
        EXPECT_NE(b->Horizontalschieber, nullptr);
        EXPECT_EQ(b->Bilddateigroesse, 1234);
        EXPECT_EQ(b->Markierungsphase, 1);
        EXPECT_EQ(b->Musterindex, 1);
        EXPECT_FALSE(b->Bildveraendert);
        EXPECT_EQ(b->Textboxrect.left, -1);
        Str255 title;
        GetWTitle(b->Bildfenster, title);
        EXPECT_EQ(title.str().rfind(b->Dateispec.name.str(), 0), 0u) << title.str();  // the name, then the mode
    }

    // The next untitled name skips the ones in use: close "untitled 2".
    for (Bildrec* b = G_anfbildptr->Naechstes; b; b = b->Naechstes) {
        if (b->Dateispec.name.str() != Untitled(2)) continue;
        bool refused = false;
        Fenster_loeschen(b, refused);
        break;
    }
    Str255 next;
    Unbenutzenfensternamenholen(next, 36);
    EXPECT_EQ(next.str(), Untitled(2));
}

TEST_F(NewImageDocument, TheTwoRefusalsFreeTheRecordAndClearTheVariable) {
    // No pixels: message 61 with the file name, nothing listed.
    Bildrec* empty = Record(0, 100, 32, "empty.png");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Neuesbild(empty, true, 0, false, false, 0, 0, kOeffnenmodusnormal, true, false));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(empty, nullptr);
    EXPECT_NE(err.find("less than one pixel"), std::string::npos) << err;
    EXPECT_EQ(G_anfbildptr->Naechstes, nullptr);

    // A title clash: declined (button 2) frees the record; without the
    // question the new window takes the untitled name and loses its file.
    Open(Record(20, 20, 32, "same.png"), true);
    G_origingParameterPtr->Openaskforuntitled = 1;
    pv::alerts::AnswerAlertsWith(2);
    Bildrec* clash = Record(20, 20, 32, "same.png");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Neuesbild(clash, true, 0, true, false, 0, 0, kOeffnenmodusnormal, true, false));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(clash, nullptr);
    EXPECT_EQ(ListedNames(), std::vector<std::string>{"same.png"});

    G_origingParameterPtr->Openaskforuntitled = 0;
    Bildrec* renamed = Open(Record(20, 20, 32, "same.png"), true);
    EXPECT_EQ(renamed->Dateispec.name.str(), Untitled(1));
    EXPECT_FALSE(renamed->Dateivorhanden);
    EXPECT_EQ(ListedNames().size(), 2u);
}

TEST_F(NewImageDocument, OpeningZoomByDisplayKind) {
    // The usable screen is 1432 x 852; less the scroll bars the image may
    // take 1417 x 837.
    struct Case {
        SInt16 kind;
        SInt16 percent;
        SInt32 w, h;
        double resolution;
        double zoom;
    };
    const Case cases[] = {
        {0, 0, 100, 100, 144, 0.5},         // 72 / resolution
        {1, 0, 2834, 1674, 72, 1.0},        // always 100 %
        {2, 0, 100, 100, 72, 1.0},          // fits: 100 %
        {2, 0, 2834, 1674, 72, 0.5},        // too big: fitted
        {3, 250, 100, 100, 72, 2.5},        // the percentage
        {4, 0, 100, 100, 72, 837.0 / 100},  // fitted, also above 100 %
        {5, 0, 100, 100, 72, 1.0},          // fitted, then capped at 100 %
        {5, 0, 3830, 2262, 72, 1.0 / 3},    // 0.37 snaps down to the 33 % step
        {5, 0, 28340, 1674, 72, 0.05},      // below every step: the first
        {7, 0, 100, 100, 300, 0.24},        // unknown kinds keep 72 / resolution
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
        G_origingParameterPtr->Opendisplaykind = c.kind;
        G_origingParameterPtr->Opendisplaypercent = c.percent;
        Bildrec* b = Record(c.w, c.h, 1);
        b->Aufloesungx = b->Aufloesungy = c.resolution;
        Bildrec* keep = b;
        ASSERT_TRUE(Neuesbild(b, false, 0, false, false, 0, 0, kOeffnenmodusbatch, false, false));
        kept_.push_back(keep);
        EXPECT_NEAR(b->Zoomfaktorx, c.zoom, 0.002);
        EXPECT_NEAR(b->Zoomfaktory, c.zoom, 0.002);
    }
    EXPECT_NEAR(pv::windows::detail::Zoomstufeabrunden(0.37), 0.3333, 1e-4);
    EXPECT_DOUBLE_EQ(pv::windows::detail::Zoomstufeabrunden(3.0), 1.0);

    // The last scale factors win once when asked for.
    G_uselastscale = true;
    G_lastxfak = 0.25;
    G_lastyfak = 0.5;
    Bildrec* last = Record(10, 10, 1);
    kept_.push_back(last);
    ASSERT_TRUE(Neuesbild(last, false, 0, false, false, 0, 0, kOeffnenmodusbatch, false, false));
    EXPECT_DOUBLE_EQ(last->Zoomfaktorx, 0.25);
    EXPECT_DOUBLE_EQ(last->Zoomfaktory, 0.5);
    EXPECT_FALSE(G_uselastscale);
}

TEST_F(NewImageDocument, TheWindowFitsTheImageAtItsZoomOnTheScreen) {
    // 400 x 300 at 100 %: content 415 x 315 (with the scroll bars).
    Bildrec* small = Open(Record(400, 300));
    Rect r{};
    GetWindowPortBounds(small->Bildfenster, &r);
    EXPECT_EQ(r.right - r.left, 415);
    EXPECT_EQ(r.bottom - r.top, 315);

    // A tiny image gets the minimum image window.
    Bildrec* tiny = Open(Record(10, 10, 32, "tiny.png"));
    GetWindowPortBounds(tiny->Bildfenster, &r);
    EXPECT_EQ(r.right - r.left, 276);
    EXPECT_EQ(r.bottom - r.top, 196);

    // A huge one fitted to the screen stays on it.
    G_origingParameterPtr->Opendisplaykind = 2;
    Bildrec* huge = Open(Record(2834, 1674, 8, "huge.png"));
    EXPECT_NEAR(huge->Zoomfaktorx, 0.5, 1e-9);
    Rect global{};
    GetWindowBounds(huge->Bildfenster, kWindowContentRgn, &global);
    EXPECT_GE(global.left, 4);
    EXPECT_GE(global.top, 44);
    EXPECT_LE(global.right, 1436);
    EXPECT_LE(global.bottom, 896);
}

TEST_F(NewImageDocument, WindowsOfSeveralFilesCascadeWithTheLastInFront) {
    auto topLeft = [](Bildrec* b) {
        Rect r{};
        GetWindowBounds(b->Bildfenster, kWindowContentRgn, &r);
        return std::pair<int, int>{r.left, r.top};
    };
    Bildrec* a = Open(Record(400, 300, 32, "a.png"));
    Bildrec* b = Open(Record(400, 300, 32, "b.png"));
    Bildrec* c = Open(Record(400, 300, 32, "c.png"));
    EXPECT_EQ(topLeft(a), (std::pair<int, int>{4, 44}));
    EXPECT_EQ(topLeft(b), (std::pair<int, int>{26, 66}));
    EXPECT_EQ(topLeft(c), (std::pair<int, int>{48, 88}));
    EXPECT_EQ(FrontNonFloatingWindow(), c->Bildfenster);

    // The next window follows the front one, wherever the user put it.
    SelectWindow(a->Bildfenster);
    MoveWindow(a->Bildfenster, 300, 200, false);
    Bildrec* d = Open(Record(400, 300, 32, "d.png"));
    EXPECT_EQ(topLeft(d), (std::pair<int, int>{322, 222}));
    EXPECT_EQ(FrontNonFloatingWindow(), d->Bildfenster);

    // Too near the screen's edge for the smallest window: back to the top left.
    MoveWindow(d->Bildfenster, 1200, 700, false);
    Bildrec* e = Open(Record(400, 300, 32, "e.png"));
    EXPECT_EQ(topLeft(e), (std::pair<int, int>{4, 44}));

    // A large window moved down the cascade keeps to the screen.
    MoveWindow(e->Bildfenster, 100, 100, false);
    Bildrec* f = Open(Record(2000, 1500, 32, "f.png"));
    Rect r{};
    GetWindowBounds(f->Bildfenster, kWindowContentRgn, &r);
    EXPECT_EQ(r.left, 122);
    EXPECT_EQ(r.top, 122);
    EXPECT_LE(r.right, 1436);
    EXPECT_LE(r.bottom, 896);
}

TEST_F(NewImageDocument, RepairsResolutionDepthAndAlpha) {
    struct Res {
        double x, y, wantX, wantY;
    };
    for (const Res& c : {Res{5, 300, 72, 72}, Res{300, 5, 72, 72}, Res{5000, 300, 72, 300}, Res{150, 9000, 150, 72}}) {
        Bildrec* b = Record(8, 8);
        b->Aufloesungx = c.x;
        b->Aufloesungy = c.y;
        kept_.push_back(b);
        ASSERT_TRUE(Neuesbild(b, false, 0, false, false, 0, 0, kOeffnenmodusslideshow, false, false));
        EXPECT_EQ(b->Aufloesungx, c.wantX) << c.x << " x " << c.y;
        EXPECT_EQ(b->Aufloesungy, c.wantY) << c.x << " x " << c.y;
    }

    // 16-bit pixels become 32-bit.
    Bildrec* deep = Record(6, 4, 16);
    kept_.push_back(deep);
    ASSERT_TRUE(Neuesbild(deep, false, 0, false, false, 0, 0, kOeffnenmodusbatch, false, false));
    EXPECT_EQ(deep->Bildtiefe, 32);
    EXPECT_EQ(PrvGetPixelDepth(deep->Bildgworld), 32);

    // An alpha channel of one value is dropped; one with 0 and 255 stays.
    for (const bool mixed : {false, true}) {
        Bildrec* b = Record(5, 3);
        kept_.push_back(b);
        ASSERT_EQ(PrvNewGWorld(&b->Alphagworld, 5, 3, 8, nullptr), 0);
        PrvLockGWorld(b->Alphagworld);
        auto* base = reinterpret_cast<UInt8*>(PrvGetBaseAddr(b->Alphagworld));
        const SInt32 rowBytes = PrvGetRowBytes(b->Alphagworld);
        for (SInt32 y = 0; y < 3; ++y)
            for (SInt32 x = 0; x < 5; ++x) base[y * rowBytes + x] = (mixed && x == 4 && y == 2) ? 0 : 255;
        PrvUnlockGWorld(b->Alphagworld);
        ASSERT_TRUE(Neuesbild(b, false, 0, false, false, 0, 0, kOeffnenmodusbatch, false, false));
        EXPECT_EQ(b->Alphagworld != nullptr, mixed);
    }
}

TEST_F(NewImageDocument, NonSquarePixelsAreScaledOrAskedAboutOnce) {
    G_origingParameterPtr->Openscalenonsquearepixels = 1;
    Bildrec* b = Record(40, 30, 8);
    b->Aufloesungx = 300;
    b->Aufloesungy = 150;
    kept_.push_back(b);
    ASSERT_TRUE(Neuesbild(b, false, 0, false, false, 0, 0, kOeffnenmodusbatch, false, false));
    EXPECT_EQ(b->Aufloesungx, 300);
    EXPECT_EQ(b->Aufloesungy, 300);
    EXPECT_EQ(b->Bildbreite, 40);
    EXPECT_EQ(b->Bildhoehe, 60);
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(b->Bildgworld, &w, &h);
    EXPECT_EQ(h, 60);

    Bildrec* fax = Record(40, 30, 8);
    fax->Aufloesungx = 204;
    fax->Aufloesungy = 196;
    kept_.push_back(fax);
    ASSERT_TRUE(Neuesbild(fax, false, 0, false, false, 0, 0, kOeffnenmodusbatch, false, false));
    EXPECT_EQ(fax->Bildhoehe, 30);

    // A 1-bit image with the setting undecided asks once; "don't scale".
    Parameterrec& p = *G_origingParameterPtr;
    p.Openscalenonsquearepixels = 0;
    p.Scalepixelsasked = 0;
    pv::alerts::AnswerAlertsWith(2);
    testing::internal::CaptureStderr();
    Bildrec* first = Record(16, 8, 1, "bw.png");
    first->Aufloesungx = 200;
    first->Aufloesungy = 100;
    Open(first);
    Bildrec* second = Record(16, 8, 1, "bw2.png");
    second->Aufloesungx = 200;
    second->Aufloesungy = 100;
    Open(second);
    const std::string err = testing::internal::GetCapturedStderr();
    std::size_t asked = 0;
    for (std::size_t at = err.find("Alert 538"); at != std::string::npos; at = err.find("Alert 538", at + 1)) ++asked;
    EXPECT_EQ(asked, 1u) << err;
    EXPECT_EQ(p.Scalepixelsasked, 1);
    EXPECT_EQ(p.Openscalenonsquearepixels, 0);
    EXPECT_EQ(first->Bildbreite, 16);
    EXPECT_EQ(second->Bildbreite, 16);
}

TEST_F(NewImageDocument, CmykLabAndOrientationAreMadeRgbAndUpright) {
    // CMYK without a profile of its own: no ink is white, full black ink is
    // black (through the system's generic CMYK profile, when it is installed,
    // black ink alone prints a very dark grey, not the screen's black).
    Bildrec* cmyk = Record(2, 1);
    SetPixelBytes(cmyk->Bildgworld, 0, {0, 0, 0, 0});
    SetPixelBytes(cmyk->Bildgworld, 1, {0, 0, 0, 255});
    cmyk->Cmykdaten = 1;
    Open(cmyk);
    const std::vector<UInt8> white = PixelBytes(cmyk->Bildgworld, 0);
    const std::vector<UInt8> black = PixelBytes(cmyk->Bildgworld, 1);
    EXPECT_GE(std::min({white[1], white[2], white[3]}), 250);
    EXPECT_LE(std::max({black[1], black[2], black[3]}), 60);
    EXPECT_TRUE(cmyk->Cmykkonvertiert);
    EXPECT_NE(cmyk->Cmykgworld, nullptr);  // kept for saving as CMYK

    // Lab: L 100 is white, L 0 black.
    Bildrec* lab = Record(2, 1, 32, "lab.tif");
    SetPixelBytes(lab->Bildgworld, 0, {0, 255, 128, 128});
    SetPixelBytes(lab->Bildgworld, 1, {0, 0, 128, 128});
    lab->Labdaten = 1;
    Open(lab);
    EXPECT_GE(PixelBytes(lab->Bildgworld, 0)[1], 250);
    EXPECT_LE(PixelBytes(lab->Bildgworld, 1)[1], 5);
    EXPECT_TRUE(lab->Labkonvertiert);

    // EXIF orientation 6 (turned right): the 3 x 2 image stands 2 x 3.
    Bildrec* turned = Record(3, 2, 32, "turned.jpg");
    turned->Exiforientierung = 6;
    Open(turned);
    EXPECT_EQ(turned->Bildbreite, 2);
    EXPECT_EQ(turned->Bildhoehe, 3);
    EXPECT_EQ(turned->Exiforientierung, 1);
    EXPECT_FALSE(turned->Bildveraendert);
}

TEST_F(NewImageDocument, BatchSlideshowAndBrowserPrepareWithoutAWindow) {
    const SInt32 modes[] = {kOeffnenmodusbatch, kOeffnenmodusslideshow, kOeffnenmodusbrowser};
    pvtest::FileSandbox box;
    pvtest::FileSandbox::Write(box.Path("work/prepared.nef"), "raw");
    pvtest::FileSandbox::Write(box.Path("work/prepared.xmp"), "<x:xmpmeta/>");
    for (const SInt32 mode : modes) {
        SCOPED_TRACE(mode);
        Bildrec* b = Record(30, 20, 32, "prepared.png");
        kept_.push_back(b);
        ASSERT_TRUE(Neuesbild(b, false, 99, true, false, 0, 0, mode, true, false));
        EXPECT_EQ(b->Bildfenster, nullptr);
        EXPECT_EQ(b->Vertikalschieber, nullptr);
        EXPECT_FALSE(b->Inbildliste);
        EXPECT_TRUE(b->Dateivorhanden);
        EXPECT_EQ(b->Bilddateigroesse, 99);
        // The sidecar of a camera raw file is read, except in the browser.
        Bildrec* raw = Record(30, 20, 32, "prepared.nef");
        raw->Dateispec = pvtest::FileSandbox::Spec(box.Path("work/prepared.nef"));
        kept_.push_back(raw);
        ASSERT_TRUE(Neuesbild(raw, false, 99, true, false, 0, 0, mode, true, false));
        EXPECT_EQ(raw->Xmphdl != nullptr, mode != kOeffnenmodusbrowser);
    }
    EXPECT_EQ(G_anfbildptr->Naechstes, nullptr);
}

TEST_F(NewImageDocument, OnlyOneWindowClosesTheOthersFirst) {
    Open(Record(20, 20, 32, "one.png"));
    Open(Record(20, 20, 32, "two.png"));
    G_origingParameterPtr->Showonlyonewindow = 1;
    Open(Record(20, 20, 32, "three.png"));
    EXPECT_EQ(ListedNames(), std::vector<std::string>{"three.png"});
}

// A new image window comes with the palettes the settings ask for (here
// the information palette) and with the last pen width when the last
// settings are remembered (held within 1 to 50), else a width of 1.
TEST_F(NewImageDocument, PalettesAndPenWidthFromTheSettings) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Showpositionwindow = p.Showtoolboxwindow = p.Showreferencewindow = p.Showdetailwindow = 0;
    p.Showanimationwindow = 0;
    struct Fall {
        SInt32 info, merken, letzte;
        bool palette;
        SInt16 stift;
    };
    const Fall faelle[] = {{1, 1, 7, true, 7}, {0, 1, 99, false, 50}, {0, 0, 7, false, 1}};
    for (const Fall& f : faelle) {
        p.Showinformationwindow = f.info;
        p.Editrememberlastsettings = f.merken;
        p.Editlastpenwidth = f.letzte;
        Bildrec* b = Open(Record(40, 30));
        ASSERT_NE(b->Bildfenster, nullptr);
        EXPECT_EQ(b->Bildinfofenster != nullptr, f.palette) << f.info;
        EXPECT_EQ(b->Stiftbreite, f.stift) << f.merken << " " << f.letzte;
        CloseAll();
    }
}

TEST_F(NewImageDocument, ScannedPagesBecomeNumberedDocuments) {
    G_origingParameterPtr->Twainscancounter = 7;
    G_origingParameterPtr->Twainscanmultipageinsingle = 0;
    GWorldPtr pixels = nullptr;
    ASSERT_EQ(PrvNewGWorld(&pixels, 24, 16, 32, nullptr), 0);
    Bildrec* image = nullptr;
    CNeuesBild(pixels, nullptr, 24, 16, 32, 150, 150, image);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Dateispec.name.str(), Program(968) + " 0007");
    EXPECT_EQ(G_origingParameterPtr->Twainscancounter, 8);
    EXPECT_TRUE(image->Bildveraendert);
    EXPECT_TRUE(IsWindowModified(image->Bildfenster));
    EXPECT_EQ(image->Aufloesungx, 150);
}

}  // namespace
