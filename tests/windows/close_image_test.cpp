// Closing image windows and freeing image records: everything a record owns
// is freed (the sanitizer build checks for leaks over a hundred windows),
// palette positions go into the settings, palettes close on their own, an
// image a layout shows refuses, an alpha-channel view closes before its
// image, and a changed image asks the save question through the shell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "foundation/Alerts.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/NewImage.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Navigation.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenDevices.h"
#include "platform/ui/WindowTitling.h"
#include "prefs/Parameterrec.h"
#include "shell/WindowClosing.h"
#include "slideshow/FilmFrames.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "windows/LayoutEditing.h"
#include "windows/LayoutWindow.h"
#include "records/WindowRecords.h"
#include "windows/NewImage.h"
#include "windows/WindowTitles.h"

namespace {

// Opens image windows on records that own many kinds of handles, buffers and regions, closes them
// by the different routes, and checks the image list, the windows and the settings afterwards.
// Document fills a record and passes it to Neuesbild, which opens its window; from then on it
// hangs in the list behind G_anfbildptr. That head is not an image itself, so CloseAll and Listed
// start at its Naechstes. CloseAll runs before and after a test, which may therefore leave windows
// open.
class CloseImageWindow : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::RemoveAddedScreenDevices();
        pv::ui::SetScreenSize(1440, 900);
        // The copy is taken before p, a reference to the live settings, changes them.
        saved_ = *G_origingParameterPtr;
        Parameterrec& p = *G_origingParameterPtr;
        p.Displayshowfooter = 1;
        p.Opendisplaykind = 1;
        p.Showonlyonewindow = 0;
        p.Openaskforuntitled = 0;
        p.Displayusezoomeffect = 0;
        p.Openxmp = 0;
        p.Showallmenuitems = 1;
        p.Showsavecommand = 1;
        pv::alerts::AnswerAlertsWith(0);
        CloseAll();
    }
    void TearDown() override {
        // Closing writes palette and picture positions into the settings, so it has to happen
        // before the saved copy goes back.
        CloseAll();
        *G_origingParameterPtr = saved_;
        pv::alerts::AnswerAlertsWith(0);
        pv::ui::driver::Reset();
    }
    // Layouts go first, because an image that a layout still shows refuses to close. Both loops
    // remove the entry behind the head until none is left.
    static void CloseAll() {
        while (G_anflayoutptr && G_anflayoutptr->Naechstes) Layoutloeschen(G_anflayoutptr->Naechstes->Layoutfenster);
        while (G_anfbildptr && G_anfbildptr->Naechstes) {
            bool refused = false;
            Fenster_loeschen(G_anfbildptr->Naechstes, refused);
            // A refused image would stay first in the list and the loop would never end; the
            // ASSERT leaves the function instead.
            ASSERT_FALSE(refused);
        }
    }
    static SInt32 Listed() {
        SInt32 n = 0;
        for (Bildrec* b = G_anfbildptr->Naechstes; b; b = b->Naechstes) ++n;
        return n;
    }
    // NewHandle does not clear its block, so the contents are arbitrary. The tests need these
    // blocks for their ownership, not for their data.
    static Handle Bytes(Size n) {
        Handle h = NewHandle(n);
        EXPECT_NE(h, nullptr);
        return h;
    }

    // A document that owns one of everything a reader or an edit can leave
    // in the record.
    static Bildrec* Document(const char* name, SInt16 depth = 8) {
        Bildrec* b = nullptr;
        Initbildptr(b);
        Initfuerneuesbild(b);
        b->Bildbreite = 64;
        b->Bildhoehe = 48;
        b->Bildtiefe = depth;
        b->Dateispec.name = Str63(name);
        EXPECT_EQ(PrvNewGWorld(&b->Bildgworld, 64, 48, depth, nullptr), 0);
        EXPECT_EQ(PrvNewGWorld(&b->Alphagworld, 64, 48, 8, nullptr), 0);
        // The base address is used only between lock and unlock, since an unlocked buffer may
        // move.
        PrvLockGWorld(b->Alphagworld);
        *reinterpret_cast<UInt8*>(PrvGetBaseAddr(b->Alphagworld)) = 0x80;  // kept: not one value
        PrvUnlockGWorld(b->Alphagworld);
        b->Kommentarhdl = Bytes(12);
        b->Iptcdaten = Bytes(40);
        b->Xmphdl = Bytes(30);
        b->Zusatzinfohdl = Bytes(8);
        b->Filmzusatzhandle = Bytes(16);
        b->Punktaufzeichnung = Bytes(16);
        b->Quelldatenptr = NewPtr(32);
        // The count has to match the entries filled below: two paths, each with a name and a data
        // handle.
        b->Pfadanzahl = 2;
        for (int i = 0; i < 2; ++i) {
            b->Pfade[i].name = Bytes(6);
            b->Pfade[i].daten = Bytes(20);
        }
        // Two animation frames.
        b->Filmtyp = FourCC("GIFf");
        b->Filmframeanzahl = 2;
        // One handle holds both frame entries, cleared so that fields not set here are zero. Each
        // entry then owns a buffer and a palette block of its own, which closing has to free
        // besides the handle.
        b->Filmframes = NewHandleClear(2 * Size(sizeof(Filmframeeintrag)));
        auto* frames = reinterpret_cast<Filmframeeintrag*>(*b->Filmframes);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(PrvNewGWorld(&frames[i].Framegworld, 8, 8, 32, nullptr), 0);
            frames[i].Framepalette = reinterpret_cast<RGBColor*>(NewPtrClear(256 * sizeof(RGBColor)));
        }
        // EXPECT does not stop on failure, hence the null test before the editing fields are
        // added.
        EXPECT_TRUE(Neuesbild(b, true, 0, false, false, 0, 0, kOeffnenmodusnormal, false, false));
        // What editing adds afterwards.
        if (b) {
            b->Markierungsregion = NewRgn();
            EXPECT_EQ(PrvNewGWorld(&b->Markierungsgworld, 10, 10, 32, nullptr), 0);
            EXPECT_EQ(PrvNewGWorld(&b->Referenzgworld, 20, 15, 32, nullptr), 0);
            EXPECT_EQ(PrvNewGWorld(&b->Tempgworld, 64, 48, 32, nullptr), 0);
            b->Detailregion = NewRgn();
            b->Undoebenen[0].markierungsregion = NewRgn();
            b->Textinhalt = Bytes(5);
        }
        // The caller does not have to free the result: it is in the image list, and CloseAll
        // removes it.
        return b;
    }
    static WindowRef Palette(short left, short top) {
        WindowRef w = nullptr;
        // Rect wants top before left, the reverse of the parameters. The content is 120 wide and
        // 80 high, the size expected later for the detail palette.
        Rect r{top, left, SInt16(top + 80), SInt16(left + 120)};
        EXPECT_EQ(CreateNewWindow(kFloatingWindowClass, kWindowStandardFloatingAttributes, &r, &w), noErr);
        ShowWindow(w);
        return w;
    }

private:
    Parameterrec saved_;
};

TEST_F(CloseImageWindow, AHundredWindowsOpenAndCloseWithNothingLeft) {
    for (int round = 0; round < 100; ++round) {
        // Even rounds use 8 bits and close by record, odd rounds use 32 bits and close by window,
        // so both depths and both overloads get fifty rounds.
        Bildrec* b = Document(("image " + std::to_string(round) + ".png").c_str(), round % 2 ? 32 : 8);
        ASSERT_NE(b, nullptr);
        ASSERT_NE(b->Bildfenster, nullptr);
        // Copied now, because the record that holds it is gone after the close.
        WindowRef window = b->Bildfenster;
        bool refused = false;
        if (round % 2) {
            Fenster_loeschen(window, refused);  // by its window
            // The overload for windows also clears the caller's variable.
            EXPECT_EQ(window, nullptr);
        } else {
            Fenster_loeschen(b, refused);
        }
        EXPECT_FALSE(refused);
        EXPECT_FALSE(IsValidWindowPtr(window));
        EXPECT_EQ(Listed(), 0);
    }
    // Many at once, closed from the front.
    for (int i = 0; i < 20; ++i) Document(("many " + std::to_string(i) + ".png").c_str());
    EXPECT_EQ(Listed(), 20);
    CloseAll();
    EXPECT_EQ(Listed(), 0);
}

TEST_F(CloseImageWindow, PalettePositionsAreKeptExceptTheCoordinates) {
    Bildrec* b = Document("palettes.png");
    ASSERT_NE(b, nullptr);
    struct Slot {
        WindowRef Bildrec::*field;
        SInt32 Parameterrec::*setting;  // nil: not kept
        short left, top;
    };
    // Each palette has its own position, so a value stored under the wrong setting shows up.
    const Slot slots[] = {
        {&Bildrec::Werkzeugfenster, &Parameterrec::Windowpositiontoolbox, 500, 100},
        {&Bildrec::Farbenfenster, &Parameterrec::Windowpositioncolors, 520, 120},
        {&Bildrec::Musterauswahlfenster, &Parameterrec::Windowpositionpattern, 540, 140},
        {&Bildrec::Referenzfenster, &Parameterrec::Windowpositionreference, 560, 160},
        {&Bildrec::Detailfenster, &Parameterrec::Windowpositiondetail, 580, 180},
        {&Bildrec::Layerfenster, &Parameterrec::Windowlayerpos, 600, 200},
        {&Bildrec::Koordinatenfenster, nullptr, 620, 220},
    };
    Parameterrec& p = *G_origingParameterPtr;
    std::vector<WindowRef> palettes;
    for (const Slot& s : slots) {
        b->*s.field = Palette(s.left, s.top);
        palettes.push_back(b->*s.field);
        // Zeroed first, so that a value left from earlier cannot pass for a stored one.
        if (s.setting) p.*s.setting = 0;
    }
    // No information window is opened here; this marker must survive the close unchanged.
    p.Windowpositioninformation = 4242;
    // Read before closing, as the window no longer exists afterwards.
    const SInt32 picture = Fensterpositionholen(b->Bildfenster);
    bool refused = false;
    Fenster_loeschen(b, refused);
    ASSERT_FALSE(refused);
    for (const Slot& s : slots) {
        if (s.setting) {
            // Positionpacken takes top first, while Slot lists left first.
            EXPECT_EQ(p.*s.setting, Positionpacken(s.top, s.left)) << s.left;
        }
    }
    // For the detail palette the size is kept as well, here the 120 x 80 from Palette.
    EXPECT_EQ(p.Displaydetailwidth, 120);
    EXPECT_EQ(p.Displaydetailheight, 80);
    EXPECT_EQ(p.Windowpictureposition, picture);
    EXPECT_EQ(p.Windowpositioninformation, 4242);
    // All seven palettes go with their image, including the coordinates one whose position is not
    // kept.
    for (WindowRef w : palettes) EXPECT_FALSE(IsValidWindowPtr(w));
}

TEST_F(CloseImageWindow, APaletteClosesAloneOnlyForTheFourLookedUp) {
    Bildrec* b = Document("host.png");
    ASSERT_NE(b, nullptr);
    b->Werkzeugfenster = Palette(500, 100);
    b->Detailfenster = Palette(500, 300);
    WindowRef toolbox = b->Werkzeugfenster;
    bool refused = false;
    Fenster_loeschen(toolbox, refused);
    // The call got a copy of the reference, yet the image's own field is cleared too, so the
    // record keeps no pointer to a closed window.
    EXPECT_EQ(b->Werkzeugfenster, nullptr);
    EXPECT_FALSE(IsValidWindowPtr(toolbox));
    EXPECT_EQ(Listed(), 1);
    EXPECT_TRUE(IsValidWindowPtr(b->Bildfenster));

    WindowRef detail = b->Detailfenster;
    // The detail palette is not among the windows this call looks up, so nothing closes: neither
    // the palette nor its image.
    Fenster_loeschen(detail, refused);
    EXPECT_TRUE(IsValidWindowPtr(b->Detailfenster));
    EXPECT_EQ(Listed(), 1);
}

TEST_F(CloseImageWindow, AnImageALayoutShowsRefusesWithMessage10) {
    Bildrec* b = Document("placed.png");
    ASSERT_NE(b, nullptr);
    Layoutrec* layout = nullptr;
    ASSERT_TRUE(Neueslayoutfenster(FSSpec{}, layout, false));
    ASSERT_TRUE(Fenster_in_layout_einfuegen(10, 10, layout, b));
    // The headless alert writes its text to stderr, where the image name and the reason can be
    // checked.
    testing::internal::CaptureStderr();
    bool refused = false;
    Fenster_loeschen(b, refused);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(refused);
    EXPECT_NE(err.find("placed.png"), std::string::npos) << err;
    EXPECT_NE(err.find("layout"), std::string::npos) << err;
    EXPECT_EQ(Listed(), 1);
    EXPECT_TRUE(IsValidWindowPtr(b->Bildfenster));
    // A refusal comes before anything is freed; the pixel buffer is still there.
    EXPECT_NE(b->Bildgworld, nullptr);
    // Once the layout no longer shows it, the image closes.
    Layoutloeschen(layout->Layoutfenster);
    // refused is still true from the first attempt, so the call has to set it to false itself.
    Fenster_loeschen(b, refused);
    EXPECT_FALSE(refused);
    EXPECT_EQ(Listed(), 0);
}

TEST_F(CloseImageWindow, AnAlphaChannelViewClosesBeforeItsImage) {
    Bildrec* image = Document("base.png");
    Bildrec* view = Document("base alpha.png");
    Bildrec* other = Document("other.png");
    ASSERT_TRUE(image && view && other);
    // This link alone makes view dependent on image. Closing image then takes two of the three
    // records out of the list and leaves other.
    view->Zugehoerigesbild = image;
    bool refused = false;
    Fenster_loeschen(image, refused);
    EXPECT_FALSE(refused);
    ASSERT_EQ(Listed(), 1);
    EXPECT_EQ(G_anfbildptr->Naechstes, other);
}

TEST_F(CloseImageWindow, FreeingWithoutAWindowAndTheFileCheck) {
    Bildrec* loose = nullptr;
    Initbildptr(loose);
    ASSERT_EQ(PrvNewGWorld(&loose->Bildgworld, 4, 4, 32, nullptr), 0);
    loose->Kommentarhdl = Bytes(3);
    Bildrec* listed = Document("listed.png");
    ASSERT_NE(listed, nullptr);
    // loose never went through Neuesbild and is not in the list. Its buffer and comment are freed
    // and the pointer is cleared, while the listed image stays.
    Fensterinhaltloeschen(loose);
    EXPECT_EQ(loose, nullptr);
    EXPECT_EQ(Listed(), 1);
    Fensterinhaltloeschen(loose);  // nil: nothing

    Bildrec* gone = nullptr;
    Initbildptr(gone);
    gone->Dateispec.name = Str63("no such file here.png");
    EXPECT_FALSE(Bildspecvalid(gone));
    // The flag is enough: the file still does not exist, but the check now succeeds.
    gone->Dateivorhanden = true;
    EXPECT_TRUE(Bildspecvalid(gone));
    // This record owns no buffers or handles, so disposing of the record itself is enough.
    Disposebildptr(gone);
}

TEST_F(CloseImageWindow, AChangeMarksTheTitleAndClosingAsksToSave) {
    Bildrec* b = Document("changed.png");
    ASSERT_NE(b, nullptr);
    WindowRef window = b->Bildfenster;
    EXPECT_FALSE(IsWindowModified(window));
    Bildgeaendert(b, true, false, false, false);
    EXPECT_TRUE(b->Bildveraendert);
    EXPECT_TRUE(IsWindowModified(window));

    // Cancel keeps the window; "don't save" closes it.
    pv::ui::driver::AnswerNextSaveChanges(kNavUserActionCancel);
    Fensterptrschliessen(window, kSaveAsk);
    EXPECT_EQ(Listed(), 1);
    EXPECT_TRUE(IsValidWindowPtr(window));
    pv::ui::driver::AnswerNextSaveChanges(kNavUserActionDontSaveChanges);
    Fensterptrschliessen(window, kSaveAsk);
    EXPECT_EQ(Listed(), 0);
    EXPECT_FALSE(IsValidWindowPtr(window));
}

}  // namespace
