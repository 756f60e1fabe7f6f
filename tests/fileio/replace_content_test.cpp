// Replacing an image window's content with a freshly loaded image, and the
// page change built on it: the zoom fits a larger image and resets for a
// smaller one, no undo level remains, the file, pixels and metadata are the
// loaded record's, a moved file is read from the originally chosen one, and
// a cancelled save question leaves the window as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "../foundation/window_kinds_support.h"
#include "bridges/PrvGWorld.h"
#include "effects/Undo.h"
#include "fileio/ContentRecognition.h"
#include "fileio/FileIO.h"
#include "fileio/ReaderDispatch.h"
#include "fileio/ReaderTable.h"
#include "fileio/ReplaceContent.h"
#include "fileio/open_test_support.h"
#include "formats/core/CoreReaders.h"
#include "foundation/Alerts.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Navigation.h"
#include "platform/ui/Screen.h"
#include "prefs/Parameterrec.h"
#include "shell/WindowClosing.h"
#include "tools/Navigator.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

using pvtest::FileSandbox;
using pvtest::WindowKinds;

bool ImmerPlatz(SInt16) { return true; }

// Every BMP reader entry (trial order and load codes) notes the page that a
// multi-page reader would take from the page request, then reads as usual.
class Seitenprotokoll {
public:
    Seitenprotokoll() {
        seite() = -1;
        ersatz_.Leser("Bmpauspacken", &Lesen);
    }
    static SInt32& seite() {
        static SInt32 s = -1;
        return s;
    }

private:
    static Boolean Lesen(Leserkontext& k) {
        seite() = SeitenNummerHolen(10, k.modus, k.seite);
        return Bmpauspacken(k.bild, k.puffer, k.laenge, k.dateiname, false, k.modus, k.prozent);
    }
    pv::fileio::detail::Leserersatz ersatz_;
};

class ReplaceContent : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::SetScreenSize(1440, 900);
        gespeichert_ = *G_origingParameterPtr;
        Parameterrec& p = *G_origingParameterPtr;
        p.Miscverboseconsole = 0;
        p.Openformatselection = 1;
        p.Displayrememberrecentfiles = 0;
        p.Openchangefiletype = 0;
        p.Openonlyclearformats = 0;
        p.Displayusecolormatching = 0;
        p.Displayshowfooter = 0;
        p.Editshowrulers = 0;
        p.Showsavecommand = 1;
        p.Undomode = 1;
        p.Openicobestbydefault = 1;
        pv::undo::SetFreeSpaceCheckForTesting(&ImmerPlatz);
        pv::alerts::AnswerAlertsWith(0);
        FileSandbox::Mkdir(box_.Path("work"));
    }
    void TearDown() override {
        if (bild_) {
            if (bild_->Bildfenster) DisposeWindow(bild_->Bildfenster);
            bild_->Bildfenster = nullptr;
            Bildinhaltloeschen(bild_);
        }
        pv::undo::SetFreeSpaceCheckForTesting(nullptr);
        *G_origingParameterPtr = gespeichert_;
        pv::ui::driver::Reset();
    }

    std::string Pfad(const std::string& name) const { return box_.Path("work/" + name); }
    FSSpec Bmp(const std::string& name, int breite, int hoehe) {
        FileSandbox::Write(Pfad(name), opentest::Bmp24(breite, hoehe, 10, 20, 30));
        return FileSandbox::Spec(Pfad(name));
    }
    // The window's image (content area 385 x 285: a 400 x 300 port less the
    // scroll bars): 40 x 30 pixels of "first.bmp" at zoom 2, with an undo
    // level.
    Bildrec* Fenster() {
        bild_ = kinds_.Image(WindowKinds::Window(kDocumentWindowClass, Rect{80, 60, 380, 460}));
        bild_->Dateispec = Bmp("first.bmp", 40, 30);
        bild_->Quelldateispec = bild_->Dateispec;
        bild_->Dateivorhanden = true;
        bild_->Bildbreite = 40;
        bild_->Bildhoehe = 30;
        bild_->Bildtiefe = 32;
        bild_->Zoomfaktorx = bild_->Zoomfaktory = 2.0;
        EXPECT_EQ(PrvNewGWorld(&bild_->Bildgworld, 40, 30, 32, nullptr), 0);
        Bildretten(bild_, 2, kUndoinhaltpixel, false);
        EXPECT_EQ(bild_->Undoanzahl, 1);
        return bild_;
    }
    // A loaded record as the open routine leaves it.
    Bildrec* Geladen(const std::string& name, SInt32 breite, SInt32 hoehe) {
        Bildrec* g = nullptr;
        Initbildptr(g);
        g->Bildbreite = breite;
        g->Bildhoehe = hoehe;
        g->Bildtiefe = 8;
        g->Seitenanzahl = 4;
        g->Aufloesungx = 300;
        g->Aufloesungy = 150;
        g->Bildpalette[7] = RGBColor{1, 2, 3};
        g->Formatname = Str255("TIFF");
        g->Dateispec = Bmp(name, 2, 2);
        g->Quelldateispec = g->Dateispec;
        g->Dateivorhanden = true;
        g->Xmphdl = NewHandle(10);
        EXPECT_EQ(PrvNewGWorld(&g->Bildgworld, breite, hoehe, 8, nullptr), 0);
        return g;
    }
    FileSandbox box_;
    WindowKinds kinds_;
    Bildrec* bild_ = nullptr;

private:
    Parameterrec gespeichert_;
};

TEST_F(ReplaceContent, TheLoadedRecordMovesIntoTheWindow) {
    Bildrec* b = Fenster();
    b->Bildveraendert = true;
    const Handle altxmp = NewHandle(4);
    b->Xmphdl = altxmp;
    Bildrec* g = Geladen("second.bmp", 20, 10);
    const GWorldPtr pixel = g->Bildgworld;
    const Handle xmp = g->Xmphdl;
    b->Korrekturwerte[0] = 50;  // an adjustment of the review bar
    b->Korrekturwerte[5] = 7;
    Referenzfenstertoggeln(b);  // the navigator shows the old pixels
    ASSERT_NE(b->Referenzfenster, nullptr);
    Redrawreferenzfenster(b);

    Replacebildcontent(b, g, 2);
    EXPECT_EQ(g, nullptr);
    EXPECT_EQ(b->Bildgworld, pixel);
    EXPECT_EQ(b->Bildbreite, 20);
    EXPECT_EQ(b->Bildhoehe, 10);
    EXPECT_EQ(b->Bildtiefe, 8);
    EXPECT_EQ(b->Seitenindex, 2);
    EXPECT_EQ(b->Seitenanzahl, 4);
    EXPECT_EQ(b->Aufloesungx, 300);
    EXPECT_EQ(b->Aufloesungy, 150);
    EXPECT_EQ(b->Bildpalette[7].blue, 3);
    EXPECT_EQ(b->Formatname, "TIFF");
    EXPECT_EQ(b->Dateispec.name.str(), "second.bmp");
    EXPECT_EQ(b->Xmphdl, xmp);
    EXPECT_EQ(b->Undoanzahl, 0);  // no undo level remains
    EXPECT_EQ(b->Undoindex, 0);
    EXPECT_FALSE(b->Bildveraendert);
    Str255 titel;
    GetWTitle(b->Bildfenster, titel);
    EXPECT_EQ(titel.str().rfind("second.bmp", 0), 0u) << titel.str();
    // The navigator's reduced copy was rebuilt for the new 20 x 10 pixels,
    // centred in its 150 x 150 palette.
    ASSERT_NE(b->Referenzgworld, nullptr);
    Rect vorschau{};
    GetPortBounds(b->Referenzgworld, &vorschau);
    EXPECT_EQ(vorschau.right - vorschau.left, 20);
    EXPECT_EQ(vorschau.bottom - vorschau.top, 10);
    Referenzfenstertoggeln(b);
    EXPECT_EQ(b->Referenzgworld, nullptr);
    // The review bar's adjustments are neutral again.
    EXPECT_EQ(b->Korrekturwerte[0], 100);
    EXPECT_EQ(b->Korrekturwerte[5], 100);
}

TEST_F(ReplaceContent, AChangedPageIsShownFittedOrAtFullSize) {
    struct Fall {
        const char* was;
        int breite, hoehe;
        double zoom;
    };
    const Fall faelle[] = {
        {"larger than the window: fitted, both factors equal", 800, 600, 285.0 / 600.0},
        {"wider only", 770, 100, 0.5},
        {"smaller: full size", 50, 40, 1.0},
    };
    Bildrec* b = Fenster();
    for (const Fall& f : faelle) {
        b->Zoomfaktorx = b->Zoomfaktory = 2.0;
        b->Dateispec = b->Quelldateispec = Bmp("pages.bmp", f.breite, f.hoehe);
        Seitenprotokoll seiten;
        ASSERT_TRUE(Seitenwechselausfuehren(b, kSaveAsk, 3)) << f.was;
        EXPECT_EQ(Seitenprotokoll::seite(), 3) << f.was;  // the page asked for
        EXPECT_EQ(b->Seitenindex, 3) << f.was;
        EXPECT_EQ(b->Bildbreite, f.breite) << f.was;
        EXPECT_DOUBLE_EQ(b->Zoomfaktorx, f.zoom) << f.was;
        EXPECT_DOUBLE_EQ(b->Zoomfaktory, f.zoom) << f.was;
        EXPECT_EQ(b->Undoanzahl, 0) << f.was;
        EXPECT_EQ(G_origingParameterPtr->Openicobestbydefault, 1) << f.was;  // restored
    }
}

TEST_F(ReplaceContent, AMovedFileIsReadFromTheOriginallyChosenFile) {
    Bildrec* b = Fenster();
    b->Quelldateispec = Bmp("chosen.bmp", 12, 9);
    b->Dateispec = FileSandbox::Spec(Pfad("moved-away.bmp"));
    ASSERT_TRUE(Seitenwechselausfuehren(b, kSaveAsk, 1));
    EXPECT_EQ(b->Bildbreite, 12);
    EXPECT_EQ(b->Dateispec.name.str(), "chosen.bmp");
    EXPECT_TRUE(b->Dateivorhanden);
}

TEST_F(ReplaceContent, CancelOrAFailedLoadLeavesTheWindowUnchanged) {
    Bildrec* b = Fenster();
    const GWorldPtr pixel = b->Bildgworld;
    auto unveraendert = [&](const char* was) {
        EXPECT_EQ(b->Bildgworld, pixel) << was;
        EXPECT_EQ(b->Bildbreite, 40) << was;
        EXPECT_EQ(b->Zoomfaktorx, 2.0) << was;
        EXPECT_EQ(b->Undoanzahl, 1) << was;
        EXPECT_EQ(b->Dateispec.name.str(), "first.bmp") << was;
    };

    // The save question is cancelled: nothing is read (the file on disk is
    // now a 12 x 9 picture, which a read would have shown).
    Bmp("first.bmp", 12, 9);
    b->Bildveraendert = true;
    pv::ui::driver::AnswerNextSaveChanges(kNavUserActionCancel);
    EXPECT_FALSE(Seitenwechselausfuehren(b, kSaveAsk, 1));
    unveraendert("cancel");

    // The file cannot be read: the window keeps its image.
    b->Bildveraendert = false;
    FileSandbox::Write(Pfad("first.bmp"), "no picture here");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Seitenwechselausfuehren(b, kSaveNo, 1));
    testing::internal::GetCapturedStderr();
    unveraendert("failed load");
}

}  // namespace
