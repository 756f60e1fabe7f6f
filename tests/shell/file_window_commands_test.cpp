// The File, New, recent, Window, short-bar, zoom and navigation commands on a
// small image opened into a real window: each command reaches its worker
// with the values it is meant to pass, or says in an alert that its work is
// not in this version. Stepping through a folder of a.png, b.png and c.png
// with its wrap-around alerts; the open dialog's filter, multiple choice and
// preview areas; the go-to-page dialog.
#include <gtest/gtest.h>

#include "records/BatchRecords.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../support/external_tools.h"
#include "fileio/BackgroundLoading.h"
#include "fileio/FileIO.h"
#include "fileio/FormatDecision.h"
#include "fileio/OpenDialog.h"
#include "fileio/Save.h"
#include "fileio/SaveSeam.h"
#include "foundation/Alerts.h"
#include "foundation/InputQueue.h"
#include "foundation/file_sandbox.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Navigation.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenDevices.h"
#include "platform/ui/SysBeep.h"
#include "platform/ui/Dialogs.h"
#include "prefs/Parameterrec.h"
#include "shell/FolderNavigation.h"
#include "records/Globals.h"
#include "records/SlideshowRecords.h"
#include "slideshow/StoryboardWindow.h"
#include "shell/MenuBar.h"
#include "platform/ui/Menus.h"
#include "shell/MenuDispatch.h"
#include "shell/SmallDialogs.h"
#include "shell/UnbuiltCommands.h"
#include "records/Bildrec.h"
#include "support/menu_tests.h"
#include "support/settings_state.h"
#include "windows/ClipboardWindow.h"
#include "windows/CloseImage.h"
#include "windows/FileListWindow.h"
#include "windows/FilmFrameCommands.h"
#include "platform/quickdraw/QuickDraw.h"
#include "windows/FilmFrameCommands.h"
#include "tools/Selection.h"
#include "platform/resources/Resources.h"
#include "platform/memory/MacMemory.h"
#include "support/opened_browsers.h"
#include "support/image_records.h"
#include "records/WindowRecords.h"
#include "support/fake_video.h"
#include "printing/Acquisition.h"

namespace {

using pvtest::FileSandbox;

class FileWindowCommands : public ::testing::Test {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    void SetUp() override {
        if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is missing";
        pv::ui::driver::Reset();
        pv::ui::RemoveAddedScreenDevices();
        pv::ui::SetScreenSize(1440, 900);
        saved_ = *G_origingParameterPtr;
        Parameterrec& p = *G_origingParameterPtr;
        p.Miscverboseconsole = 0;
        p.Openformatselection = 1;
        p.Displayrememberrecentfiles = 0;
        p.Displayshowfooter = 0;
        p.Editshowrulers = 0;
        p.Opendisplaykind = 1;
        p.Showonlyonewindow = 0;
        p.Editshowpicturetools = 0;
        p.Displayusecolormatching = 0;
        p.Windowarrange = 0;
        G_dialoganz = 0;
        G_scriptaktiv = true;  // messages and alerts land in the script result
        G_ScriptResultStr.clear();
        pv::alerts::AnswerAlertsWith(0);
        CloseAll();
        FileSandbox::Mkdir(box_.Path("pics"));
        ASSERT_TRUE(Menueaufbauen(true));  // item texts name the unavailable commands
    }
    void TearDown() override {
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        CloseAll();
        pvtest::Andereschliessen();  // the batch window a command opened
        Clipboardfensterschliessen();  // Show Clipboard opened it
        ClearMenuBar();
        *G_origingParameterPtr = saved_;
        G_scriptaktiv = false;
        G_scriptfehler = 0;
        G_ScriptResultStr.clear();
        saveStub_.reset();
        pv::ui::driver::Reset();
    }
    static void CloseAll() {
        while (G_anfbildptr && G_anfbildptr->Naechstes) {
            bool refused = false;
            Fenster_loeschen(G_anfbildptr->Naechstes, refused);
            if (refused) break;
        }
    }
    // A PNG of one colour made by ImageMagick.
    std::string Png(const std::string& name, const char* colour, int w = 24, int h = 16) {
        const std::string path = box_.Path("pics/" + name);
        EXPECT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", std::to_string(w) + "x" + std::to_string(h),
                                        std::string("xc:") + colour, "PNG24:" + path}));
        return path;
    }
    // Opens the file as File > Open does, answering the open dialog.
    Bildrec* OpenThroughMenu(const std::string& path) {
        pv::ui::driver::AnswerNextFileDialog(path.c_str());
        Menuebehandlung(160, 2, 0, false);
        return Front();
    }
    static Bildrec* Front() {
        Menuekontext k = Menuekontextholen();
        return k.istbild ? k.bild : nullptr;
    }
    static int ImageCount() {
        int n = 0;
        for (Bildrec* b = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; b; b = b->Naechstes) ++n;
        return n;
    }
    static std::string Shown() { return G_ScriptResultStr.str(); }

    FileSandbox box_;
    Parameterrec saved_{};
    std::optional<pv::fileio::detail::ScopedImageSaveStub> saveStub_;  // a test's stand-in save
};

TEST_F(FileWindowCommands, OpenThroughTheDialogMakesTheWindowAndQueuesFurtherFiles) {
    const std::string a = Png("a.png", "red"), b = Png("b.png", "lime"), c = Png("c.png", "blue");
    Bildrec* bild = OpenThroughMenu(a);
    ASSERT_NE(bild, nullptr);
    EXPECT_EQ(bild->Dateispec.name.str(), "a.png");
    EXPECT_EQ(bild->Bildbreite, 24);

    // Several files: the first opens now, the others wait in the input queue.
    const SInt32 before = G_inanz;
    pv::ui::driver::AnswerNextFileDialogWithItems({b, c});
    Menuebehandlung(160, 2, 0, false);
    EXPECT_EQ(Front()->Dateispec.name.str(), "b.png");
    EXPECT_EQ(G_inanz, before + 1);

    // While a modal dialog is open, Open only queues a request for the dialog.
    G_dialoganz = 1;
    Menuebehandlung(160, 2, 0, false);
    G_dialoganz = 0;
    EXPECT_EQ(G_inanz, before + 2);
    EXPECT_EQ(ImageCount(), 2);
    G_inanz = before;  // a later main loop would open what is left queued
}

// One row per command: what is set up, the command, what must follow.
TEST_F(FileWindowCommands, EachCommandReachesItsWorker) {
    int dialoge = 0;  // print dialogs shown
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        if (GetDialogID(d) == 31641) ++dialoge;
    });
    struct Row {
        const char* name;
        SInt16 menu, item;
        std::function<void(Bildrec*)> check;
    };
    struct Saved {
        bool called = false;
        bool ask = false;
        bool selection = false;
    };
    static Saved saved;
    saveStub_.emplace([](Bildrec*, FSSpec&, bool ask, bool selection) {
        saved = {true, ask, selection};
        return true;
    });
    auto savedWith = [](bool ask, bool selection) {
        return [ask, selection](Bildrec*) {
            EXPECT_TRUE(saved.called);
            EXPECT_EQ(saved.ask, ask);
            EXPECT_EQ(saved.selection, selection);
        };
    };
    const std::vector<Row> rows = {
        {"close", 160, 8, [](Bildrec*) { EXPECT_EQ(ImageCount(), 0); }},
        {"close all", 160, 9, [](Bildrec*) { EXPECT_EQ(ImageCount(), 0); }},
        {"close all images", 160, 10, [](Bildrec*) { EXPECT_EQ(ImageCount(), 0); }},
        {"save", 160, 12, savedWith(false, false)},
        {"save as", 160, 13, savedWith(true, false)},
        {"save a copy", 160, 14, savedWith(true, false)},
        // Its dialog answers Save, the save dialog Cancel: nothing is written.
        {"web export", 160, 15, [](Bildrec* b) {
             EXPECT_EQ(Shown(), "");
             EXPECT_EQ(ImageCount(), 1);
         }},
        {"revert", 160, 18, [](Bildrec* b) { EXPECT_EQ(Shown(), "ALRT ID:510"); EXPECT_FALSE(b->Bildveraendert); }},
        {"browse", 160, 4, [](Bildrec*) { EXPECT_EQ(Shown().find("is not available"), std::string::npos) << Shown(); }},
        // The IPTC dialog opens on the image's record (made for it) and
        // answers OK with nothing typed.
        {"file information", 160, 22, [](Bildrec* b) {
             EXPECT_EQ(Shown().find("not available"), std::string::npos) << Shown();
             EXPECT_NE(b->Iptcdaten, nullptr);
         }},
        // The folder chooser answers Cancel: no show, and no word of anything missing.
        {"slide show", 160, 26, [](Bildrec*) {
             EXPECT_EQ(Shown().find("not available"), std::string::npos) << Shown();
             EXPECT_EQ(G_slideshowrec.Showfenster, nullptr);
         }},
        {"batch", 160, 31, [](Bildrec*) { EXPECT_NE(G_anfmfptr->Mfnaechster, nullptr); }},  // opens the batch window
        {"print", 160, 35,
         [&](Bildrec*) {
             // The print dialog opens (and is left with OK; the file name
             // for the PDF is then cancelled).
             EXPECT_EQ(dialoge, 1);
             EXPECT_EQ(Shown().find("not available"), std::string::npos) << Shown();
         }},
        // The new-image dialog answers OK: a white image of the stored defaults.
        {"new image", 149, 1, [](Bildrec*) {
             EXPECT_EQ(ImageCount(), 2);
             EXPECT_EQ(Shown().find("not available"), std::string::npos) << Shown();
         }},
        // The address dialog answers OK with its empty text: nothing is fetched.
        {"open URL", 149, 4, [](Bildrec*) {
             EXPECT_EQ(ImageCount(), 1);
             EXPECT_EQ(Shown(), "");
         }},
        // A single window side by side: nothing to arrange, and no alert.
        {"arrange", 163, 7, [](Bildrec*) {
             EXPECT_EQ(Shown().find("not available"), std::string::npos) << Shown();
         }},
        // The image-information palette and full screen act now.
        {"image info", 163, 15, [](Bildrec*) { EXPECT_EQ(Shown().find("not available"), std::string::npos) << Shown(); }},
        // The tool box, navigator and detail palettes open beside the image.
        {"tool box", 163, 16, [](Bildrec* b) {
             ASSERT_NE(b->Werkzeugfenster, nullptr);
             EXPECT_TRUE(IsWindowVisible(b->Werkzeugfenster));
             EXPECT_EQ(Shown().find("not available"), std::string::npos) << Shown();
         }},
        {"navigator", 163, 18, [](Bildrec* b) {
             ASSERT_NE(b->Referenzfenster, nullptr);
             EXPECT_TRUE(IsWindowVisible(b->Referenzfenster));
             EXPECT_EQ(Shown().find("not available"), std::string::npos) << Shown();
         }},
        {"detail", 163, 19, [](Bildrec* b) {
             ASSERT_NE(b->Detailfenster, nullptr);
             EXPECT_TRUE(IsWindowVisible(b->Detailfenster));
             EXPECT_EQ(Shown().find("not available"), std::string::npos) << Shown();
         }},
        {"clipboard window", 141, 9, [](Bildrec*) { EXPECT_NE(G_clipboardrec.Clipfenster, nullptr); }},
        {"preferences", 141, 14, [](Bildrec*) {
             // The preferences dialog opened on its page and closed again.
             EXPECT_EQ(Shown().find("not available"), std::string::npos) << Shown();
             EXPECT_GE(G_origingParameterPtr->Prefslastselection, 1);
         }},
        {"full screen", 141, 11, [](Bildrec*) { EXPECT_EQ(Shown().find("not available"), std::string::npos) << Shown(); }},
        {"zoom 200 %", 137, 16, [](Bildrec* b) { EXPECT_DOUBLE_EQ(b->Zoomfaktorx, 2.0); }},
        {"zoom 50 %", 137, 11, [](Bildrec* b) { EXPECT_DOUBLE_EQ(b->Zoomfaktorx, 0.5); }},
        {"zoom in", 137, 26, [](Bildrec* b) { EXPECT_DOUBLE_EQ(b->Zoomfaktorx, 1.5); }},
        {"zoom out", 137, 27, [](Bildrec* b) { EXPECT_DOUBLE_EQ(b->Zoomfaktorx, 0.85); }},
        {"next image", 150, 5, [](Bildrec* b) { EXPECT_EQ(b->Dateispec.name.str(), "b.png"); }},
        {"previous image", 150, 6, [](Bildrec* b) { EXPECT_EQ(b->Dateispec.name.str(), "b.png"); }},
    };
    const std::string a = Png("a.png", "red");
    Png("b.png", "lime", 30, 20);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CloseAll();
        Bildrec* bild = OpenThroughMenu(a);
        ASSERT_NE(bild, nullptr);
        bild->Bildveraendert = true;  // Revert and the save question see a changed image
        pv::ui::driver::AnswerNextSaveChanges(kNavUserActionDontSaveChanges);
        G_ScriptResultStr.clear();
        saved = {};
        Menuebehandlung(row.menu, row.item, 0, false);
        Bildrec* front = Front();
        row.check(front ? front : bild);
    }
}

// The New submenu on a 24 x 16 red image with a 10 x 6 selection: a new
// image from the selection, from the clipboard after Copy (both variants,
// marked changed, the vector scaling setting as it was), the folder's file
// box and a file's string list in the file-list window; the new-image
// dialog, storyboards say they are not available; video capture opens the
// video window on a camera and, without one, says so and opens nothing.
TEST_F(FileWindowCommands, NewSubmenuMakesItsDocuments) {
    const std::string a = Png("a.png", "red");
    const std::string ordner = box_.Path("liste");
    FileSandbox::Mkdir(ordner);
    FileSandbox::Write(ordner + "/eins.txt", "x");
    FileSandbox::Write(ordner + "/zwei.txt", "y");
    const std::string strings = box_.Path("strings.rsrc");
    FileSandbox::Write(strings, "");
    {
        FSSpec spec = FileSandbox::Spec(strings);
        FSpCreateResFile(&spec, FourCC("PXVN"), FourCC("rsrc"), 0);
        const ResFileRefNum vorher = CurResFile();
        const ResFileRefNum ref = FSpOpenResFile(&spec, fsRdWrPerm);
        ASSERT_NE(ref, -1);
        UseResFile(ref);
        const std::string liste("\x00\x02\x03one\x03two", 10);
        Handle h = NewHandle(Size(liste.size()));
        std::memcpy(*h, liste.data(), liste.size());
        AddResource(h, FourCC("STR#"), 128, Str255("Two"));
        WriteResource(h);
        CloseResFile(ref);
        UseResFile(vorher);
    }
    auto neuesbild = [](bool geaendert) {
        return [geaendert](Bildrec* alt) {
            EXPECT_EQ(ImageCount(), 2);
            Bildrec* neu = Front();
            ASSERT_NE(neu, nullptr);
            ASSERT_NE(neu, alt);
            EXPECT_EQ(neu->Bildbreite, 10);
            EXPECT_EQ(neu->Bildhoehe, 6);
            EXPECT_EQ(neu->Bildveraendert, geaendert);
            const std::vector<UInt8> rgba = pvtest::Rgbapixel(neu);
            ASSERT_FALSE(rgba.empty());
            for (std::size_t k = 0; k < rgba.size(); k += 4)
                ASSERT_TRUE(rgba[k] == 255 && rgba[k + 1] == 0 && rgba[k + 2] == 0) << "pixel " << k / 4;
            EXPECT_EQ(Shown(), "");
        };
    };
    auto kopieren = [] { Menuebehandlung(161, 5, 0, false); };
    struct Row {
        const char* name;
        SInt16 item;
        std::function<void()> setup;
        std::function<void(Bildrec*)> check;
    };
    std::unique_ptr<pvtest::ScopedFakeVideo> kamera;
    const std::vector<Row> rows = {
        {"from the selection", 5, [] {}, neuesbild(false)},
        {"from the clipboard", 2, kopieren, neuesbild(true)},
        {"from the clipboard, vectors scaled", 3, kopieren, neuesbild(true)},
        // A browser opened before with the default settings left its
        // ignore list (text files among them) set up: the file box lists
        // every file all the same.
        {"file box", 8,
         [&] {
             G_ignorelistrec.anz = 1;
             G_ignorelistrec.wort[0] = Str15("TXT");
             pv::ui::driver::AnswerNextFileDialog(ordner.c_str());
         },
         [](Bildrec*) {
             EXPECT_EQ(Dateilisteanzahl(), 2);
             EXPECT_EQ(Shown().find("not available"), std::string::npos) << Shown();
         }},
        {"string lists", 9,
         [&] {
             pv::ui::driver::AnswerNextFileDialog(strings.c_str());
             pv::ui::driver::AnswerNextModal(1);
         },
         [](Bildrec*) {
             EXPECT_EQ(Dateilisteanzahl(), 2);
             EXPECT_EQ(G_listerec.Listenart, 1);
             EXPECT_EQ(Shown().find("not available"), std::string::npos) << Shown();
         }},
        {"new image", 1, [] {},
         [](Bildrec*) {
             EXPECT_EQ(ImageCount(), 2);
             EXPECT_EQ(Shown().find("not available"), std::string::npos) << Shown();
         }},
        {"storyboard", 7, [] {},
         [](Bildrec*) {
             ASSERT_NE(G_anfstoryboardptr->Naechstes, nullptr);
             EXPECT_EQ(Shown().find("not available"), std::string::npos) << Shown();
             Storyboardfensterschliessen(G_anfstoryboardptr->Naechstes->Storyboardfenster);
             EXPECT_EQ(G_anfstoryboardptr->Naechstes, nullptr);
         }},
        {"video capture without a source", 10, [&] { kamera = std::make_unique<pvtest::ScopedFakeVideo>(0, 0); },
         [&](Bildrec*) {
             EXPECT_EQ(ImageCount(), 1);
             EXPECT_FALSE(PrvSequenceGrabberActive());
             kamera.reset();
         }},
        {"video capture", 10, [&] { kamera = std::make_unique<pvtest::ScopedFakeVideo>(352, 288); },
         [&](Bildrec*) {
             EXPECT_EQ(ImageCount(), 2);
             Bildrec* fenster = G_anfbildptr->Naechstes;
             while (fenster && fenster->Bildfilm != kVerstecktesbildfilm) fenster = fenster->Naechstes;
             ASSERT_NE(fenster, nullptr);
             EXPECT_TRUE(PrvSequenceGrabberActive());
             Rect r{};
             GetWindowPortBounds(fenster->Bildfenster, &r);
             EXPECT_EQ(r.right - r.left, 352);
             EXPECT_EQ(r.bottom - r.top, 288);
             bool refused = false;
             Fenster_loeschen(fenster, refused);
             EXPECT_FALSE(PrvSequenceGrabberActive());
             kamera.reset();
         }},
    };
    const UInt8 vektor = G_origingParameterPtr->Vectorizescale;
    const Ignorelistrec ignoriert = G_ignorelistrec;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CloseAll();
        Dateilisteloeschen();
        Bildrec* bild = OpenThroughMenu(a);
        ASSERT_NE(bild, nullptr);
        Quadratischemarkierung(bild, 3, 2, 13, 8, false);
        ASSERT_TRUE(bild->Markierungvorhanden);
        row.setup();
        G_ScriptResultStr.clear();
        testing::internal::CaptureStderr();
        Menuebehandlung(149, row.item, 0, false);
        testing::internal::GetCapturedStderr();
        row.check(bild);
        EXPECT_EQ(G_origingParameterPtr->Vectorizescale, vektor);
        Listefensterloeschen();
    }
    Dateilisteloeschen();
    G_listerec.Listenart = 0;
    G_ignorelistrec = ignoriert;
}

// Edit > Clear > Delete Frame on a three-frame GIF made by ImageMagick,
// opened into its window with its second frame shown: that frame goes, the
// third takes its place and is shown (as ImageMagick decodes it), and the
// image is marked changed.
TEST_F(FileWindowCommands, DeleteFrameShowsTheFrameThatTakesItsPlace) {
    const std::string gif = box_.Path("pics/anim.gif");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "12x8", "xc:red", "xc:lime", "xc:blue", "-set",
                                    "delay", "10", gif}));
    Bildrec* bild = OpenThroughMenu(gif);
    ASSERT_NE(bild, nullptr);
    ASSERT_EQ(bild->Filmframeanzahl, 3);
    Bildnranspringen(bild, 1, true, 0, 0);
    bild->Bildveraendert = false;
    G_ScriptResultStr.clear();
    Menuebehandlung(171, 2, 0, false);
    EXPECT_EQ(bild->Filmframeanzahl, 2);
    EXPECT_EQ(bild->Filmaktuellesframe, 1);
    EXPECT_TRUE(bild->Bildveraendert);
    EXPECT_EQ(Shown(), "");
    std::string rgb;
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, gif + "[2]", "-depth", "8", "RGB:-"}, &rgb));
    const std::vector<UInt8> rgba = pvtest::Rgbapixel(bild);
    ASSERT_EQ(rgba.size() / 4, rgb.size() / 3);
    for (std::size_t k = 0; k < rgb.size() / 3; ++k)
        for (std::size_t c = 0; c < 3; ++c) ASSERT_EQ(rgba[4 * k + c], UInt8(rgb[3 * k + c])) << "pixel " << k;
}

// Going to a frame with redrawing shows it in the window at once; going to
// one without leaves the window showing what it showed.
TEST_F(FileWindowCommands, GoingToAFrameWithRedrawingShowsIt) {
    const std::string gif = box_.Path("pics/anim.gif");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "12x8", "xc:red", "xc:lime", "xc:blue", "-set",
                                    "delay", "10", gif}));
    Bildrec* bild = OpenThroughMenu(gif);
    ASSERT_NE(bild, nullptr);
    ASSERT_EQ(bild->Filmframeanzahl, 3);
    // The window's pixels of pure red, lime and blue, as "r g b" counts.
    auto gezeigt = [&] {
        const PixMap& pm = **GetPortPixMap(GetWindowPort(bild->Bildfenster));
        Rect port{};
        GetWindowPortBounds(bild->Bildfenster, &port);
        int n[3] = {0, 0, 0};
        for (int y = 0; y < port.bottom - port.top; ++y)
            for (int x = 0; x < port.right - port.left; ++x) {
                const auto* p = reinterpret_cast<const UInt8*>(pm.baseAddr) + std::size_t(y) * pm.rowBytes + x * 4;
                for (int k = 0; k < 3; ++k)
                    if (p[1 + k] == 255 && p[1 + (k + 1) % 3] == 0 && p[1 + (k + 2) % 3] == 0) ++n[k];
            }
        return std::to_string(n[0]) + " " + std::to_string(n[1]) + " " + std::to_string(n[2]);
    };
    Fensterinhaltzeichnen(bild, false);
    const std::string rot = gezeigt();
    ASSERT_NE(rot.substr(0, 2), "0 ");
    Bildnranspringen(bild, 1, false, 0, 0);
    EXPECT_EQ(gezeigt(), rot);
    Bildnranspringen(bild, 2, true, 0, 0);
    EXPECT_EQ(gezeigt(), "0 0 " + rot.substr(0, rot.find(' ')));
}

TEST_F(FileWindowCommands, SaveOfAnImageWithASelectionAsksWhatToSave) {
    static bool selection = false;
    saveStub_.emplace([](Bildrec*, FSSpec&, bool, bool sel) {
        selection = sel;
        return true;
    });
    Bildrec* bild = OpenThroughMenu(Png("a.png", "red"));
    ASSERT_NE(bild, nullptr);
    bild->Markierungvorhanden = 1;
    G_scriptaktiv = false;
    for (SInt16 button : {2, 3}) {
        pv::alerts::AnswerAlertsWith(button);
        selection = !(button == 3);
        Menuebehandlung(160, 12, 0, false);
        EXPECT_EQ(selection, button == 3) << "button " << button;
    }
    pv::alerts::AnswerAlertsWith(0);
    bild->Markierungvorhanden = 0;
}

// Save As and Save a Copy write without the source file's dates (a save
// gives the new file the creation date read at opening while the image
// knows it); afterwards the image knows them again, so a plain Save still
// carries them over.
TEST_F(FileWindowCommands, SaveAsLeavesTheSourceDatesOutAndKeepsThemForSave) {
    static std::vector<bool> datesKnown;  // at each save
    saveStub_.emplace([](Bildrec* b, FSSpec&, bool, bool) {
        datesKnown.push_back(b->Erstellungsdatumgueltig);
        return true;
    });
    datesKnown.clear();
    Bildrec* bild = OpenThroughMenu(Png("a.png", "red"));
    ASSERT_NE(bild, nullptr);
    ASSERT_TRUE(bild->Erstellungsdatumgueltig) << "the dates were not read at opening";
    for (const SInt16 item : {13, 14, 12}) {
        Menuebehandlung(160, item, 0, false);
        EXPECT_TRUE(bild->Erstellungsdatumgueltig) << "after item " << item;
    }
    EXPECT_EQ(datesKnown, (std::vector<bool>{false, false, true}));
}

TEST_F(FileWindowCommands, PreviousAndNextWrapThroughTheFolderWithTheirAlerts) {
    const std::string a = Png("a.png", "red", 10, 10);
    Png("b.png", "lime", 20, 10);
    Png("c.png", "blue", 30, 10);
    Bildrec* bild = OpenThroughMenu(a);
    ASSERT_NE(bild, nullptr);
    struct Step {
        SInt32 direction;
        const char* shown;
        SInt32 width;
        const char* alert;  // nullptr: none
    };
    const Step steps[] = {
        {1, "b.png", 20, nullptr}, {1, "c.png", 30, nullptr}, {1, "a.png", 10, "ALRT ID:2007"},
        {-1, "c.png", 30, "ALRT ID:2008"}, {-1, "b.png", 20, nullptr},
    };
    for (const Step& s : steps) {
        G_ScriptResultStr.clear();
        Bildimordner(bild, s.direction);
        EXPECT_EQ(bild->Dateispec.name.str(), s.shown);
        EXPECT_EQ(bild->Bildbreite, s.width) << s.shown;
        EXPECT_EQ(Shown(), s.alert ? s.alert : "") << s.shown;
    }
    EXPECT_EQ(ImageCount(), 1);  // one window walks through the folder

    // Button 2 of the end alert stays at the last file.
    G_scriptaktiv = false;
    Bildimordner(bild, 1);  // c.png
    pv::alerts::AnswerAlertsWith(2);
    Bildimordner(bild, 1);
    pv::alerts::AnswerAlertsWith(0);
    EXPECT_EQ(bild->Dateispec.name.str(), "c.png");
}

// A shown file that the folder's list leaves out (a dot name is never
// listed) stands after the last file: Next asks alert 2007 and wraps to the
// first file, Previous shows the last one without asking. The zoom survives
// every step, and with "misc verbose console" on the list and the new index
// are logged.
TEST_F(FileWindowCommands, PreviousAndNextFromAFileTheListLeavesOut) {
    Png("a.png", "red", 10, 10);
    Png("b.png", "lime", 20, 10);
    const std::string hidden = Png(".hidden.png", "blue", 30, 10);
    for (const SInt32 direction : {1, -1}) {
        SCOPED_TRACE(direction);
        G_origingParameterPtr->Openallowdisplayofinvisible = 1;  // the open dialog offers the dot name
        G_origingParameterPtr->Openshowinvisiblefiles = 1;
        G_origingParameterPtr->Openshowinvisible = 1;
        Bildrec* bild = OpenThroughMenu(hidden);
        ASSERT_NE(bild, nullptr);
        bild->Zoomfaktorx = bild->Zoomfaktory = 2.0;
        G_ScriptResultStr.clear();
        G_origingParameterPtr->Miscverboseconsole = 1;
        testing::internal::CaptureStderr();
        Bildimordner(bild, direction);
        const std::string log = testing::internal::GetCapturedStderr();
        G_origingParameterPtr->Miscverboseconsole = 0;
        EXPECT_EQ(bild->Dateispec.name.str(), direction == 1 ? "a.png" : "b.png");
        EXPECT_EQ(Shown(), direction == 1 ? "ALRT ID:2007" : "");
        EXPECT_DOUBLE_EQ(bild->Zoomfaktorx, 2.0);
        EXPECT_DOUBLE_EQ(bild->Zoomfaktory, 2.0);
        const std::string expected = "[PV] Dump of file list (2) with direction: " + std::to_string(direction) +
                                     "\n[PV] 0: a.png\n[PV] 1: b.png\n[PV] New image: " +
                                     (direction == 1 ? "0" : "1") + "\n";
        EXPECT_NE(log.find(expected), std::string::npos) << log;
        CloseAll();
    }
}

TEST_F(FileWindowCommands, OpenDialogFilterFormatNamesAndPreviewAreas) {
    Png("a.png", "red");
    FileSandbox::Write(box_.Path("pics/.hidden.png"), "x");
    FileSandbox::Write(box_.Path("pics/readme.txt"), "x");
    FileSandbox::Mkdir(box_.Path("pics/.cache"));
    FileSandbox::Mkdir(box_.Path("pics/sub"));
    Parameterrec& p = *G_origingParameterPtr;
    p.Openallowdisplayofinvisible = 1;
    p.Openshowinvisiblefiles = 0;
    struct Case {
        SInt16 format;  // popup position (1: recognise by content)
        SInt32 showInvisible;
        std::vector<std::string> listed;
    };
    // With "recognise by content" every file is offered; a named format keeps
    // only its files (by type or extension).
    const Case cases[] = {
        {1, 0, {"a.png", "readme.txt", "sub"}},
        {1, 1, {".cache", ".hidden.png", "a.png", "readme.txt", "sub"}},
    };
    for (const Case& c : cases) {
        p.Openformatselection = c.format;
        p.Openshowinvisiblefiles = c.showInvisible;
        Dateiauswahlrec datei;
        SInt32 wert = 0;
        Str63 name;
        pv::ui::driver::AnswerNextFileDialog(box_.Path("pics/a.png").c_str());
        Dateizumladenauswaehlen(datei, 1, wert, name);
        EXPECT_TRUE(datei.gewaehlt);
        EXPECT_EQ(name.str(), "a.png");
        EXPECT_EQ(wert, 1);
        EXPECT_EQ(pv::ui::driver::NextFileDialogItems(), c.listed) << "format " << c.format;
    }
    // Without "open allow display of invisible" nothing invisible is offered.
    p.Openallowdisplayofinvisible = 0;
    Dateiauswahlrec datei;
    SInt32 wert = 0;
    Str63 name;
    pv::ui::driver::AnswerNextFileDialog(nullptr);
    Dateizumladenauswaehlen(datei, 1, wert, name);
    EXPECT_FALSE(datei.gewaehlt);
    EXPECT_EQ(pv::ui::driver::NextFileDialogItems(), (std::vector<std::string>{"a.png", "readme.txt", "sub"}));

    Str255 format;
    EXPECT_TRUE(Formatnamenholen(FourCC("JFIF"), format));
    EXPECT_EQ(format.str(), "JPEG");
    EXPECT_TRUE(Formatnamenholen(FourCC("PNGf"), format));
    EXPECT_EQ(format.str(), "PNG");
    EXPECT_FALSE(Formatnamenholen(FourCC("????"), format));

    // A panel higher than 260 pixels has a caption band; one of 260 has none.
    const auto high = pv::opendialog::Vorschauaufteilen(Rect{0, 0, 261, 200});
    EXPECT_EQ(high.bild.bottom, 201);
    EXPECT_EQ(high.beschriftung.top, 201);
    EXPECT_EQ(high.text.top, 225);
    const auto low = pv::opendialog::Vorschauaufteilen(Rect{0, 0, 260, 200});
    EXPECT_EQ(low.bild.bottom, 224);
    EXPECT_EQ(low.beschriftung.bottom - low.beschriftung.top, 0);
    // Dump columns in four groups, 10 extra pixels between groups.
    EXPECT_EQ(pv::opendialog::Hexspaltelinks(0, 3), 54);
    EXPECT_EQ(pv::opendialog::Hexspaltelinks(0, 4), 82);
    EXPECT_EQ(pv::opendialog::Hexspaltelinks(0, 15), 300);
}

TEST_F(FileWindowCommands, GoToPageRefusesTheCurrentAndOutOfRangePages) {
    G_scriptaktiv = false;
    struct Case {
        SInt32 current, count;
        std::vector<const char*> typed;  // page numbers typed before each OK
        bool ok;
        SInt32 page;
        int beeps;
    };
    const Case cases[] = {
        {2, 5, {"4"}, true, 4, 0},
        {2, 5, {"2", "0", "6", "3"}, true, 3, 3},
        {1, 1, {"1"}, false, 0, 1},  // only Cancel leaves
    };
    for (const Case& c : cases) {
        pv::ui::detail::ResetSysBeepCount();
        // The dialog's field starts with the current page selected: typing
        // replaces it; each OK is checked.
        pv::ui::driver::Reset();
        for (const char* t : c.typed) {
            pv::ui::driver::TypeText(t);
            pv::ui::driver::TypeKey(13);
            pv::ui::driver::TypeKey(9);  // back to the field, its text selected
        }
        if (!c.ok) pv::ui::driver::TypeKey(27);
        SInt32 page = 0;
        EXPECT_EQ(Seitenzahlholen(c.current, c.count, page, false), c.ok);
        if (c.ok) {
            EXPECT_EQ(page, c.page);
        }
        EXPECT_EQ(pv::ui::detail::SysBeepCount(), c.beeps);
    }
}

}  // namespace

namespace {

TEST_F(FileWindowCommands, RawImportQuestionAnswersAndItsSilentForms) {
    char bytes[10] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'};
    G_scriptaktiv = false;
    pv::ui::driver::AnswerNextModal(5);
    EXPECT_TRUE(Unbekanntesformat(Str255("data.raw"), bytes, 10));
    pv::ui::driver::AnswerNextModal(1);
    EXPECT_FALSE(Unbekanntesformat(Str255("data.raw"), bytes, 10));
    // A script gets "Unknown file format" as its result and an error.
    G_scriptaktiv = true;
    EXPECT_FALSE(Unbekanntesformat(Str255("data.raw"), bytes, 10));
    EXPECT_EQ(Shown(), "Unknown file format");
    EXPECT_EQ(G_scriptfehler, -1);
    // winmail.dat (any case) gets its own message instead of the question.
    G_ScriptResultStr.clear();
    EXPECT_FALSE(Unbekanntesformat(Str255("WINMAIL.DAT"), bytes, 10));
    G_scriptaktiv = false;
    pv::ui::driver::AnswerNextModal(5);  // would read raw data if the question came
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Unbekanntesformat(Str255("WINMAIL.DAT"), bytes, 10));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("winmail.dat"), std::string::npos) << err;
    pv::ui::driver::Reset();
}

// With a background loading task the next image of the folder is loaded in
// advance and stepping to it shows that record; closing the window ends the
// task and frees a record nobody took.
TEST_F(FileWindowCommands, TheNextImageComesFromTheBackgroundTask) {
    const std::string a = Png("a.png", "red", 10, 10);
    Png("b.png", "lime", 20, 10);
    Png("c.png", "blue", 30, 10);
    Bildrec* bild = OpenThroughMenu(a);
    ASSERT_NE(bild, nullptr);
    Initbildloadtask(bild->Bildloadtask);
    ASSERT_NE(bild->Bildloadtask, nullptr);
    bild->Werkzeugleistenhoehe = 40;  // the side tool bar is shown
    const SInt32 taken = pv::fileio::detail::PreloadedRecordsTaken();
    const SInt32 loads = pv::fileio::detail::BackgroundLoadsRun();
    Fetchnextimage(bild);  // b.png is loaded in advance
    Bildimordner(bild, 1);
    EXPECT_EQ(bild->Dateispec.name.str(), "b.png");
    EXPECT_EQ(bild->Bildbreite, 20);
    EXPECT_EQ(pv::fileio::detail::PreloadedRecordsTaken(), taken + 1);
    Bildimordner(bild, 1);  // c.png, asked for after b.png was shown
    EXPECT_EQ(bild->Dateispec.name.str(), "c.png");
    EXPECT_EQ(bild->Bildbreite, 30);
    EXPECT_EQ(pv::fileio::detail::PreloadedRecordsTaken(), taken + 2);
    // Stepping back loads on the main thread; nothing was preloaded for it.
    Bildimordner(bild, -1);
    EXPECT_EQ(bild->Dateispec.name.str(), "b.png");
    EXPECT_EQ(pv::fileio::detail::PreloadedRecordsTaken(), taken + 2);
    EXPECT_GE(pv::fileio::detail::BackgroundLoadsRun(), loads + 2);
    EXPECT_EQ(ImageCount(), 1);  // the background loads made no windows
    Fetchnextimage(bild);         // c.png again: never taken, freed at the close
    CloseAll();
    EXPECT_EQ(ImageCount(), 0);
}

// A file that cannot be opened leaves no record and shows nothing; the task
// ends at once when it is idle.
TEST_F(FileWindowCommands, ABackgroundLoadThatFailsLeavesNoRecord) {
    FileSandbox::Write(box_.Path("pics/broken.png"), "\x89PNG\r\n\x1a\n broken");
    void* task = nullptr;
    Initbildloadtask(task);
    ASSERT_NE(task, nullptr);
    const FSSpec broken = FileSandbox::Spec(box_.Path("pics/broken.png"));
    G_ScriptResultStr.clear();
    Bildloadtaskanfordern(task, broken);
    EXPECT_EQ(Bildloadtaskabholen(task, broken), nullptr);
    Exitbildloadtask(task);
    EXPECT_EQ(task, nullptr);
    Exitbildloadtask(task);  // nothing to end
}

// Closing while the task is inside a long load waits for the load (it is never
// cut off) and shows note 4019, without a Stop it could not honour, after 180
// ticks; an idle task ends at once, without the note.
std::atomic<bool> g_ladeweiter{false};
std::atomic<bool> g_ladebegonnen{false};
Bildrec* LangeLadung(const FSSpec&) {
    g_ladebegonnen = true;
    while (!g_ladeweiter) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return nullptr;
}

TEST_F(FileWindowCommands, ClosingDuringALongBackgroundLoadShowsTheWaitNote) {
    struct Note {
        SInt16 id;
        bool stopshown;
        UInt32 after;
    };
    std::vector<Note> notes;
    UInt32 start = 0;
    pv::fileio::detail::SetWaitNoteObserverForTests([&](DialogRef d) {
        Rect stop{};
        GetDialogItem(d, 1, nullptr, nullptr, &stop);
        notes.push_back({GetDialogID(d), stop.left < 16384, TickCount() - start});
    });
    pv::fileio::detail::SetBackgroundLoaderForTests(&LangeLadung);
    const FSSpec file = FileSandbox::Spec(box_.Path("pics/slow.png"));

    void* idle = nullptr;
    Initbildloadtask(idle);
    ASSERT_NE(idle, nullptr);
    start = TickCount();
    Exitbildloadtask(idle);
    EXPECT_LT(TickCount() - start, 30u);
    EXPECT_TRUE(notes.empty());

    g_ladeweiter = false;
    g_ladebegonnen = false;
    void* task = nullptr;
    Initbildloadtask(task);
    Bildloadtaskanfordern(task, file);
    while (!g_ladebegonnen) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::thread ender([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(4000));
        g_ladeweiter = true;
    });
    start = TickCount();
    Exitbildloadtask(task);
    const UInt32 waited = TickCount() - start;
    ender.join();
    EXPECT_EQ(task, nullptr);
    EXPECT_GE(waited, 230u);  // the close waited for the load
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].id, 4019);
    EXPECT_FALSE(notes[0].stopshown);
    EXPECT_GT(notes[0].after, 180u);
    EXPECT_LT(notes[0].after, 230u);
    for (WindowRef w = FrontWindow(); w; w = GetNextWindow(w))
        EXPECT_NE(GetDialogID(w), 4019) << "the note stays open after the close";
    pv::fileio::detail::SetBackgroundLoaderForTests(nullptr);
    pv::fileio::detail::SetWaitNoteObserverForTests(nullptr);
}

// Browse asks for a folder and opens a browser on it.
TEST_F(FileWindowCommands, BrowseOpensTheChosenFolder) {
    const std::string ordner = box_.Path("durchsehen");
    FileSandbox::Mkdir(ordner);
    pv::ui::driver::AnswerNextFileDialog(ordner.c_str());
    Menuebehandlung(160, 4, 0, false);
    const std::vector<pvtest::OpenedBrowser> offen = pvtest::OpenedBrowsers();
    ASSERT_EQ(offen.size(), 1u);
    EXPECT_EQ(offen[0].name, "durchsehen");
    pvtest::CloseOpenedBrowsers();
}

}  // namespace
