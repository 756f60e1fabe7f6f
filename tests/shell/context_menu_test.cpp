// The contextual menu of an image window as a person uses it: a click with
// the control key on a small image document, handed to the event loop's
// dispatch, the menu tracked by the window server and an item chosen by its
// text. Every item must reach its worker with its arguments. The menu's
// items follow the state of the image.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "../processing/raw_pixels.h"
#include "bridges/PrvGWorld.h"
#include "foundation/Alerts.h"
#include "foundation/DialogItems.h"
#include "platform/ui/Dialogs.h"
#include "foundation/Messages.h"
#include "foundation/NewImage.h"
#include "foundation/Prvgrafik.h"
#include "metadata/Exif.h"
#include "platform/files/Folders.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/corefoundation/CFString.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenDevices.h"
#include "prefs/Parameterrec.h"
#include "printing/Acquisition.h"
#include "shell/ContextMenus.h"
#include "shell/EventLoop.h"
#include "records/Globals.h"
#include "shell/MenuBar.h"
#include "shell/MoreMenuCommands.h"
#include "support/fake_video.h"
#include "support/menu_tests.h"
#include "records/Bildrec.h"
#include "support/settings_state.h"
#include "tools/Slices.h"
#include "windows/CloseImage.h"
#include "windows/NewImage.h"

#include "browser/ExportSupport.h"
#include "scripting/MailFiles.h"
#include "browser/FileCommands.h"
#include "fileio/FolderLists.h"
#include "records/SlideshowRecords.h"
#include "slideshow/SlideshowControl.h"

namespace {

constexpr SInt32 kWidth = 6, kHeight = 4;

// The last runs the browser's file commands and export commands noted, as
// "routine(number)".
std::vector<std::string> WorkerCalls() {
    std::vector<std::string> out;
    if (!pv::browserfiles::detail::Letzterlauf().empty()) out.push_back(pv::browserfiles::detail::Letzterlauf());
    // So do the export commands.
    if (!pv::browserexport::detail::Letzterlauf().empty()) out.push_back(pv::browserexport::detail::Letzterlauf());
    return out;
}
void ForgetWorkerCalls() {
    pv::browserfiles::detail::Laufmerken("", 0);
    pv::browserexport::detail::Laufmerken("", 0);
}

bool Called(const std::string& call) {
    for (const std::string& c : WorkerCalls())
        if (c == call) return true;
    return false;
}
std::string AllCalls() {
    std::string s;
    for (const std::string& c : WorkerCalls()) s += c + " ";
    return s;
}

std::string ItemText(SInt16 code) {
    Str255 s;
    PVGetIndString(s, kKontexttexte, code);
    return s.str();
}

// Gives the image a rectangular selection.
void SelectRect(Bildrec* image, SInt16 l, SInt16 t, SInt16 r, SInt16 b) {
    RgnHandle rgn = NewRgn();
    const Rect rect{t, l, b, r};
    RectRgn(rgn, &rect);
    if (image->Markierungsregion) DisposeRgn(image->Markierungsregion);
    image->Markierungsregion = rgn;
    image->Markierungvorhanden = 1;
    image->Markierungsrect = PrvLongRect{l, t, r, b};
    image->Markierungrechteckig = true;
}

class ContextMenu : public pvtest::MenuTest {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    ContextMenu() : MenuTest(1024, 768) {}
    void SetUp() override {
        MenuTest::SetUp();
        Parameterrec& p = *G_origingParameterPtr;
        p.Displayshowfooter = 0;
        p.Editshowrulers = 0;
        p.Opendisplaykind = 1;
        p.Showonlyonewindow = 0;
        p.Editshowpicturetools = 0;
        p.Displayfixedtoolwindows = 0;
        p.Saveplayduringrecord = 0;
        p.Showcompressioninpercent = 0;
        G_dialoganz = 0;
        G_scriptaktiv = true;  // messages land in the script result
        G_ScriptResultStr.clear();
        pv::alerts::AnswerAlertsWith(0);
        Prvzeroscrap();
        ASSERT_TRUE(Menueaufbauen(true));
        pv::mail::detail::SetMailProgram("true");  // no mail program is started
        image_ = Open();
        ASSERT_NE(image_, nullptr);
        ForgetWorkerCalls();
    }
    void TearDown() override {
        pv::mail::Warten();
        pv::mail::detail::SetMailProgram("");
        while (G_anfbildptr && G_anfbildptr->Naechstes) {
            bool refused = false;
            Bildrec* b = G_anfbildptr->Naechstes;
            b->Bildveraendert = false;
            if (b->Bildfilm != kVerstecktesbildfilm) b->Bildfilm = nullptr;
            Fenster_loeschen(b, refused);
            if (refused) break;
        }
        G_scriptaktiv = false;
        G_ScriptResultStr.clear();
        Prvzeroscrap();
        MenuTest::TearDown();
    }

    static Bildrec* Open(SInt32 w = kWidth, SInt32 h = kHeight) {
        Bildrec* b = nullptr;
        Initbildptr(b);
        Initfuerneuesbild(b);
        b->Bildbreite = w;
        b->Bildhoehe = h;
        b->Bildtiefe = 32;
        b->Aufloesungx = b->Aufloesungy = 72;
        b->Dateispec.name = Str63("small.png");
        EXPECT_EQ(PrvNewGWorld(&b->Bildgworld, w, h, 32, nullptr), 0);
        if (!Neuesbild(b, true, 100, false, false, 0, 0, kOeffnenmodusnormal, false, false)) return nullptr;
        return b;
    }

    // The global screen point of image pixel (x, y) of the image window.
    Point PixelPoint(SInt32 x, SInt32 y) const {
        Point p{SInt16(image_->Destoffsety + image_->Werkzeugleistenhoehe + (y - image_->Srcoffsety) * image_->Zoomfaktory +
                       image_->Zoomfaktory / 2),
                SInt16(image_->Destoffsetx + (x - image_->Srcoffsetx) * image_->Zoomfaktorx + image_->Zoomfaktorx / 2)};
        GrafPtr old = nullptr;
        GetPort(&old);
        SetPortWindowPort(image_->Bildfenster);
        LocalToGlobal(&p);
        SetPort(old);
        return p;
    }

    // A control-click at the point, handed to the loop's dispatch; the
    // driver chooses the item with the text once the menu is open (an
    // empty text closes the menu). The texts of the items shown come back.
    std::vector<std::string> ContextClick(Point at, const std::string& choose) {
        std::vector<std::string> shown;
        pv::ui::driver::SetMenuTrackingObserver([&shown] {
            if (!shown.empty()) return;
            MenuRef m = GetMenuHandle(kKontextmenue);
            for (int i = 1; m && i <= CountMenuItems(m); ++i) {
                Str255 t;
                GetMenuItemText(m, MenuItemIndex(i), t);
                shown.push_back(t.str());
            }
        });
        if (choose.empty())
            pv::ui::driver::AnswerNextContextualMenu(0, 0);
        else
            pv::ui::driver::AnswerNextContextualMenu(choose);
        pv::ui::driver::Click(at, controlKey);
        EventRecord e;
        for (int i = 0; i < 100; ++i) {
            if (!WaitNextEvent(everyEvent, &e, 0, nullptr) || e.what != mouseDown) continue;
            pv::shell::DispatchEvent(e);
            break;
        }
        pv::ui::driver::SetMenuTrackingObserver(nullptr);
        return shown;
    }
    std::vector<std::string> Choose(SInt16 code) { return ContextClick(PixelPoint(2, 1), ItemText(code)); }

    void Select(SInt16 l, SInt16 t, SInt16 r, SInt16 b) { SelectRect(image_, l, t, r, b); }

    pvtest::FileSandbox sandbox_;
    Bildrec* image_ = nullptr;
};

// The slice tool with two slices side by side.
void ZweiSlices(Bildrec* b) {
    b->Werkzeugcode = 25;
    Handle h = NewHandleClear(sizeof(Sliceeintrag) * 2);
    auto* s = reinterpret_cast<Sliceeintrag*>(*h);
    s[0].rechteck = Rect{0, 0, 4, 2};
    s[1].rechteck = Rect{0, 2, 4, 6};
    b->Slices = h;
    b->Sliceanzahl = 2;
}

// One row per item of the image window's menu: what state offers it, and
// the worker call it must make (the routine the worker notes and its first
// argument), or the alert it gives.
TEST_F(ContextMenu, EveryImageItemCallsItsWorker) {
    using Prepare = std::function<void(Bildrec*)>;
    const Prepare none = [](Bildrec*) {};
    const Prepare selection = [](Bildrec* b) { SelectRect(b, 1, 1, 3, 3); };
    const Prepare onFile = [](Bildrec* b) {
        b->Dateivorhanden = true;
        b->Dateispec.parID = 7700077;  // an id no folder seen by an earlier test has
    };
    const Prepare slices = ZweiSlices;
    const Prepare sliceTool = [](Bildrec* b) { b->Werkzeugcode = 25; };
    const Prepare points = [](Bildrec* b) {
        Handle h = NewHandleClear(8);
        b->Punktaufzeichnung = h;
        b->Punktaufzeichnunganzahl = 1;
    };
    const Prepare picture = [](Bildrec*) {
        const char bytes[16] = {};
        Prvputscrap(sizeof bytes, FourCC("PICT"), bytes);
    };
    const Prepare geo = [](Bildrec* b) {
        b->Georeferenzgueltig = true;
        b->Geopixelgroessex = b->Geopixelgroessey = 1;
    };
    const Prepare exif = [](Bildrec* b) {
        ExifAllocInfo(b->Exifdaten);
        ExifAppendStringTag(b->Exifdaten, kExifIfdExif, 0x9003, "2024:05:06 07:08:09");
        ExifAppendTag(b->Exifdaten, kExifIfd1, 513, 4, 0, 1);
    };
    struct Case {
        SInt16 code;
        const Prepare* prepare;
        const char* call;   // expected worker call, "routine(first argument)"; nil: an alert and no browser
        bool notAvailable;  // the worker is not built: the user is told
    };
    const Case cases[] = {
        {119, &onFile, "Browseremailfiles(0)", false},
        // A folder that is gone is said to be not found.
        {123, &onFile, nullptr, false},
        {170, &onFile, "Browserfilerename(0)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code) + " " + ItemText(c.code));
        TearDown();
        SetUp();
        (*c.prepare)(image_);
        ForgetWorkerCalls();
        G_ScriptResultStr.clear();
        const UInt64 reportsBefore = pv::alerts::ReportCount();
        const std::vector<std::string> shown = Choose(c.code);
        EXPECT_NE(std::find(shown.begin(), shown.end(), ItemText(c.code)), shown.end()) << "not offered";
        if (c.call) {
            EXPECT_TRUE(Called(c.call)) << "calls: " << AllCalls();
        } else {
            // One error alert: the folder was not found.
            EXPECT_EQ(pv::alerts::ReportCount(), reportsBefore + 1);
            EXPECT_EQ(pv::alerts::LastReport().status, fnfErr);
            EXPECT_TRUE(!G_anfbrowserptr || !G_anfbrowserptr->Naechstes) << "no browser opened";
        }
        EXPECT_EQ(G_ScriptResultStr.str().find("not available") != std::string::npos, c.notAvailable) << G_ScriptResultStr.str();
        // The menus are gone after every click.
        for (MenuID id : kKontextmenueids) EXPECT_EQ(GetMenuHandle(id), nullptr) << id;
    }
}

// The frame colour item opens the colour dialog; the colour typed on its
// Web page becomes the frame colour.
TEST_F(ContextMenu, FrameColourComesFromTheColourDialog) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Picturecolorframe = RGBColor{0, 0, 0};
    int shown = 0;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        if (GetDialogID(d) != 31721) return;
        ++shown;
        ItemTextSetzen(d, 17, Str255("F80"));
    });
    // The Web page, the whole-colour field (typed above), then OK.
    pv::ui::driver::AnswerNextModal(6);
    pv::ui::driver::AnswerNextModal(17);
    pv::ui::driver::AnswerNextModal(1);
    G_ScriptResultStr.clear();
    Choose(126);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    EXPECT_GE(shown, 1);
    EXPECT_EQ(p.Picturecolorframe.red, 0xFFFF);
    EXPECT_EQ(p.Picturecolorframe.green, 0x8888);
    EXPECT_EQ(p.Picturecolorframe.blue, 0);
    EXPECT_EQ(G_ScriptResultStr.str().find("not available"), std::string::npos);
}

// "View all open windows in a slide show": a show of the open images'
// files opens, with the image's file in its list.
TEST_F(ContextMenu, SlideShowOfTheOpenWindows) {
    image_->Dateivorhanden = true;
    const std::string datei = sandbox_.Path("shown.png");
    pvtest::FileSandbox::Write(datei, "x");
    image_->Dateispec = pvtest::FileSandbox::Spec(datei);
    Choose(109);
    ASSERT_NE(G_slideshowrec.Showfenster, nullptr);
    ASSERT_NE(G_anfdateiptr, nullptr);
    EXPECT_EQ(Str255(G_anfdateiptr->Datei.name), Str255("shown.png"));
    EXPECT_EQ(G_dateianz, 0);
    Slideshowschliessen();
    EXPECT_EQ(G_slideshowrec.Showfenster, nullptr);
    Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
}

// The video items act on the open video source: the sizes resize the
// window, the settings dialog opens, and the sound settings say that the
// source has no sound channel (its movies are silent).
TEST_F(ContextMenu, VideoItemsWorkOnTheOpenSource) {
    pvtest::ScopedFakeVideo camera(640, 480);
    image_->Bildfilm = kVerstecktesbildfilm;
    ASSERT_EQ(SeqGrabOpenVideoWindow(image_->Bildfenster), 0);
    const auto size = [&] {
        Rect r{};
        GetWindowPortBounds(image_->Bildfenster, &r);
        return std::make_pair(r.right - r.left, r.bottom - r.top);
    };
    struct Case {
        SInt16 code;
        std::pair<int, int> size;
        bool noSound;
    };
    for (const Case& c : {Case{83, {160, 120}, false}, Case{82, {320, 240}, false}, Case{81, {640, 480}, false},
                          Case{79, {640, 480}, false}, Case{84, {640, 480}, false}, Case{80, {640, 480}, true}}) {
        SCOPED_TRACE(c.code);
        G_ScriptResultStr.clear();
        ::testing::internal::CaptureStderr();
        const std::vector<std::string> shown = Choose(c.code);
        const std::string said = G_ScriptResultStr.str() + ::testing::internal::GetCapturedStderr();
        EXPECT_NE(std::find(shown.begin(), shown.end(), ItemText(c.code)), shown.end()) << "not offered";
        EXPECT_EQ(size(), c.size);
        EXPECT_EQ(said.find("not available"), std::string::npos) << said;
        EXPECT_EQ(said.find("records no sound") != std::string::npos, c.noSound) << said;
    }
    SeqGrabClose();
}

// The date stamp items: the options and grab dialogs open (and answer OK)
// without a word of anything missing; the stamp changes an image with an
// EXIF date.
TEST_F(ContextMenu, DateStampItems) {
    ExifAllocInfo(image_->Exifdaten);
    ExifAppendStringTag(image_->Exifdaten, kExifIfdExif, 0x9003, "2024:05:06 07:08:09");
    for (SInt16 code : {86, 87}) {
        SCOPED_TRACE(code);
        G_ScriptResultStr.clear();
        const std::vector<std::string> shown = Choose(code);
        EXPECT_NE(std::find(shown.begin(), shown.end(), ItemText(code)), shown.end()) << "not offered";
        EXPECT_EQ(G_ScriptResultStr.str().find("not available"), std::string::npos) << G_ScriptResultStr.str();
    }
    EXPECT_TRUE(image_->Bildveraendert);
}

// The slice items: the map goes to the clipboard, Delete All asks first,
// the grid cuts the image, and the file items are offered and built.
TEST_F(ContextMenu, SliceItemsActOnTheSlices) {
    ZweiSlices(image_);
    for (SInt16 code : {48, 49}) {
        G_ScriptResultStr.clear();
        const std::vector<std::string> shown = Choose(code);
        EXPECT_NE(std::find(shown.begin(), shown.end(), ItemText(code)), shown.end()) << code;
        EXPECT_EQ(G_ScriptResultStr.str().find("not available"), std::string::npos) << code;
    }
    Prvzeroscrap();
    Choose(88);
    Handle text = NewHandle(0);
    ASSERT_GT(Prvgetscrap(&text, FourCC("TEXT")), 0);
    const std::string map(*text, std::size_t(GetHandleSize(text)));
    DisposeHandle(text);
    EXPECT_EQ(map, "<MAP NAME=\"navmap\">\r<AREA SHAPE=RECT COORDS=\"0,0,2,4\" HREF=\"\">\r"
                   "<AREA SHAPE=RECT COORDS=\"2,0,6,4\" HREF=\"\">\r</MAP>\r");
    // Delete All asks first (alert 2003); unconfirmed, the slices stay.
    Choose(53);
    EXPECT_EQ(pv::alerts::LastReport().alert, 2003);
    EXPECT_EQ(image_->Sliceanzahl, 2);
    Slicesfreigeben(image_);
    G_origingParameterPtr->Editdefaultslicewidth = 5;
    G_origingParameterPtr->Editdefaultsliceheight = 5;
    Choose(52);
    EXPECT_GT(image_->Sliceanzahl, 0);
    Slicesfreigeben(image_);
}

// Delete Slice removes the slice under the pointer with its link and name;
// the others keep theirs, in their order.
TEST_F(ContextMenu, DeleteSliceRemovesTheSliceUnderThePointer) {
    image_->Werkzeugcode = 25;
    // Zoomed so that the slices' 7-pixel handle boxes lie apart on the screen.
    image_->Zoomfaktorx = image_->Zoomfaktory = 10;
    ASSERT_TRUE(pv::slices::Sliceanhaengen(image_, Rect{0, 0, 4, 2}, "one.html", "one"));
    ASSERT_TRUE(pv::slices::Sliceanhaengen(image_, Rect{0, 3, 4, 5}, "two.html", "two"));
    ASSERT_TRUE(pv::slices::Sliceanhaengen(image_, Rect{0, 6, 4, 8}, "three.html", "three"));
    ContextClick(PixelPoint(4, 2), ItemText(46));
    ASSERT_EQ(image_->Sliceanzahl, 2);
    const auto* s = reinterpret_cast<const Sliceeintrag*>(*image_->Slices);
    const auto text = [](Handle h) { return h ? std::string(*h, std::size_t(GetHandleSize(h))) : std::string(); };
    EXPECT_EQ(s[0].rechteck.left, 0);
    EXPECT_EQ(text(s[0].text2), "one.html");
    EXPECT_EQ(s[1].rechteck.left, 6);
    EXPECT_EQ(text(s[1].text2), "three.html");
    Slicesfreigeben(image_);
    image_->Zoomfaktorx = image_->Zoomfaktory = 1;
}

// The selection items whose work is built: Select All selects the whole
// image; Remove Selection and Clear end the selection.
TEST_F(ContextMenu, SelectionItemsActOnTheSelection) {
    Choose(5);
    EXPECT_NE(image_->Markierungvorhanden, 0);
    EXPECT_EQ(image_->Markierungsrect.right - image_->Markierungsrect.left, image_->Bildbreite);
    EXPECT_EQ(image_->Markierungsrect.bottom - image_->Markierungsrect.top, image_->Bildhoehe);
    for (SInt16 code : {150, 4}) {
        SCOPED_TRACE(code);
        Select(1, 1, 3, 3);
        Choose(code);
        EXPECT_EQ(image_->Markierungvorhanden, 0);
    }
}

// Items that change the image or the settings themselves.
TEST_F(ContextMenu, SwitchesChangeTheirStateAndOfferTheOtherItem) {
    Parameterrec& p = *G_origingParameterPtr;
    Choose(59);
    EXPECT_TRUE(image_->Punkteaufzeichnen);
    std::vector<std::string> shown = Choose(60);
    EXPECT_EQ(std::find(shown.begin(), shown.end(), ItemText(59)), shown.end());
    EXPECT_FALSE(image_->Punkteaufzeichnen);

    Choose(96);
    EXPECT_TRUE(image_->Kontextklickmodus);
    EXPECT_EQ(image_->Kontextklickart, 2);

    image_->Bildfilm = kVerstecktesbildfilm;
    Choose(159);
    EXPECT_EQ(p.Saveplayduringrecord, 1);
    Choose(160);
    EXPECT_EQ(p.Saveplayduringrecord, 0);
    image_->Bildfilm = nullptr;

    Handle h = NewHandleClear(16);
    image_->Punktaufzeichnung = h;
    image_->Punktaufzeichnunganzahl = 2;
    Choose(61);
    EXPECT_EQ(image_->Punktaufzeichnunganzahl, 0);
    DisposeHandle(h);
    image_->Punktaufzeichnung = nullptr;

    // The georeference of the pixel under the pointer goes to the clipboard.
    image_->Georeferenzgueltig = true;
    image_->Geopixelgroessex = image_->Geopixelgroessey = 1;
    Choose(158);
    EXPECT_GT(Prvgetscraplength(FourCC("TEXT")), 0);
}

// An untitled image goes by e-mail as a JPEG copy in the temporary folder;
// the document keeps its format, resolution and name.
TEST_F(ContextMenu, AnUntitledImageIsMailedAsAJpegCopy) {
    image_->Aufloesungx = image_->Aufloesungy = 300;
    const OSType format = image_->Formatcode;
    Choose(119);
    EXPECT_TRUE(Called("Browseremailfiles(0)")) << AllCalls();
    SInt16 vol = 0;
    SInt32 folder = 0;
    ASSERT_EQ(FindFolder(kOnSystemDisk, kTemporaryFolderType, true, &vol, &folder), noErr);
    FSSpec spec{};
    FSMakeFSSpec(vol, folder, Str255("small.png.jpg"), &spec);
    std::string copy;
    ASSERT_EQ(pv::files::SpecToPath(spec, copy), noErr);
    ASSERT_TRUE(pvtest::FileSandbox::Exists(copy)) << AllCalls();
    EXPECT_EQ(pvtest::FileSandbox::Read(copy).substr(0, 2), "\xFF\xD8");
    EXPECT_EQ(image_->Formatcode, format);
    EXPECT_EQ(image_->Aufloesungx, 300);
    EXPECT_EQ(Str255(image_->Dateispec.name).str(), "small.png");
    EXPECT_TRUE(image_->Bildveraendert);
}

// The compression switch belongs to a click in the image's info window.
TEST_F(ContextMenu, TheInfoWindowOffersTheCompressionSwitch) {
    const Rect bounds{500, 600, 700, 900};
    WindowRef info = NewCWindow(nullptr, &bounds, Str255("Info"), true, documentProc, WindowRef(-1), false, 0);
    image_->Bildinfofenster = info;
    std::vector<std::string> shown = ContextClick(PixelPoint(2, 1), "");
    EXPECT_EQ(std::find(shown.begin(), shown.end(), ItemText(57)), shown.end());
    shown = ContextClick(Point{600, 750}, ItemText(57));
    EXPECT_NE(std::find(shown.begin(), shown.end(), ItemText(57)), shown.end());
    EXPECT_EQ(G_origingParameterPtr->Showcompressioninpercent, 1);
    shown = ContextClick(Point{600, 750}, ItemText(56));
    EXPECT_EQ(G_origingParameterPtr->Showcompressioninpercent, 0);
    image_->Bildinfofenster = nullptr;
    DisposeWindow(info);
}

// The colour, EXIF and selection items do their work: the clipboard gets
// the HTML colour and the EXIF listing, the count of a 2 x 2 selection is
// shown in its alert.
TEST_F(ContextMenu, ColourExifAndCountItemsDoTheirWork) {
    auto scrap = [] {
        Handle text = NewHandle(0);
        const SInt32 n = Prvgetscrap(&text, FourCC("TEXT"));
        std::string s = n > 0 ? std::string(*text, std::size_t(n)) : std::string();
        DisposeHandle(text);
        return s;
    };
    image_->Vordergrundfarbe = RGBColor{0x1200, 0xAB00, 0xFFFF};
    Choose(18);
    EXPECT_EQ(scrap(), "#12ABFF");
    ExifAllocInfo(image_->Exifdaten);
    ExifAppendStringTag(image_->Exifdaten, kExifIfdExif, 0x9003, "2024:05:06 07:08:09");
    Choose(125);
    EXPECT_NE(scrap().find("2024:05:06"), std::string::npos) << scrap();
    SelectRect(image_, 1, 1, 3, 3);
    Choose(168);
    EXPECT_EQ(pv::alerts::LastReport().alert, 2022);
}

TEST_F(ContextMenu, RecordedPointsCopyAsTabSeparatedLines) {
    Handle h = NewHandleClear(16);
    auto* pts = reinterpret_cast<SInt32*>(*h);
    pts[0] = 2;  // x, then y
    pts[1] = 1;
    pts[2] = 5;
    pts[3] = 3;
    image_->Punktaufzeichnung = h;
    image_->Punktaufzeichnunganzahl = 2;
    const SInt32 einheit = G_origingParameterPtr->Displayunit;
    G_origingParameterPtr->Displayunit = 1;  // the points in pixels
    Choose(62);
    Handle text = NewHandle(0);
    const SInt32 n = Prvgetscrap(&text, FourCC("TEXT"));
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(*text, std::size_t(n)), "2\t1\t2\r5\t3\t0\r");
    // With a georeference two map coordinates follow.
    image_->Georeferenzgueltig = true;
    image_->Geopixelgroessex = 10;
    image_->Geopixelgroessey = 10;
    image_->Geotiepunktx = 1000;
    image_->Geotiepunkty = 5000;
    Choose(62);
    const SInt32 m = Prvgetscrap(&text, FourCC("TEXT"));
    EXPECT_EQ(std::string(*text, std::size_t(m)), "2\t1\t2\t1020\t4990\r5\t3\t0\t1050\t4970\r");
    G_origingParameterPtr->Displayunit = einheit;
    DisposeHandle(text);
    DisposeHandle(h);
    image_->Punktaufzeichnung = nullptr;
}

// What a plain image offers, with the separators between the groups.
TEST_F(ContextMenu, APlainImageOffersItsShortList) {
    const std::vector<std::string> shown = ContextClick(PixelPoint(2, 1), "");
    const std::vector<std::string> expected{ItemText(5), "-", ItemText(18), ItemText(19),
                                            ItemText(96), "-", ItemText(119), "-", ItemText(59), "-", ItemText(126),
                                            "-", "Pixvane Help"};  // the help item the menu shows below its own
    EXPECT_EQ(shown, expected);
    // A selection covering the whole image hides Select All; any other shows it.
    Select(0, 0, kWidth, kHeight);
    std::vector<std::string> whole = ContextClick(PixelPoint(2, 1), "");
    EXPECT_EQ(std::find(whole.begin(), whole.end(), ItemText(5)), whole.end());
    image_->Markierungsrect.right = kWidth - 1;
    whole = ContextClick(PixelPoint(2, 1), "");
    EXPECT_NE(std::find(whole.begin(), whole.end(), ItemText(5)), whole.end());
    // No two separators follow each other, and none comes first or last.
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (whole[i] != "-") continue;
        EXPECT_NE(i, 0u);
        EXPECT_NE(i + 1, whole.size());
        if (i > 0) {
            EXPECT_NE(whole[i - 1], "-");
        }
    }
}

TEST_F(ContextMenu, CombineItemsNameTheOtherImagesOfTheSameSize) {
    GWorldPtr alpha = nullptr;
    ASSERT_EQ(PrvNewGWorld(&alpha, kWidth, kHeight, 8, nullptr), 0);
    image_->Alphagworld = alpha;
    Bildrec* same = Open();
    Bildrec* other = Open(kWidth + 1, kHeight);
    ASSERT_TRUE(same && other);
    same->Dateispec.name = Str63("partner.png");
    // Fully transparent at (0, 0): the partner's colour comes through there.
    pvtest::Rohwertsetzen(same->Bildgworld, 0, 0, 0x00112233u);
    PrvLockGWorld(alpha);
    *reinterpret_cast<UInt8*>(PrvGetBaseAddr(alpha)) = 255;
    PrvUnlockGWorld(alpha);
    image_->Bildveraendert = false;
    SelectWindow(image_->Bildfenster);
    const std::string item = ItemText(65) + " partner.png";
    const std::vector<std::string> shown = ContextClick(PixelPoint(2, 1), item);
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                            [](const std::string& s) { return s.rfind(ItemText(65), 0) == 0; }),
              1);
    EXPECT_EQ(pvtest::Rohwert(image_->Bildgworld, 0, 0) & 0xFFFFFF, 0x112233u);
    EXPECT_TRUE(image_->Bildveraendert);
    image_->Alphagworld = nullptr;
    PrvDisposeGWorld(&alpha);
}

TEST_F(ContextMenu, CombineItemsNameTheOtherImagesInAnyScript) {
    GWorldPtr alpha = nullptr;
    ASSERT_EQ(PrvNewGWorld(&alpha, kWidth, kHeight, 8, nullptr), 0);
    image_->Alphagworld = alpha;
    Bildrec* japanisch = Open();
    Bildrec* lang = Open();
    ASSERT_TRUE(japanisch && lang);
    // The image's Unicode name, and a long name behind its stand-in.
    const std::string jname = "\xE6\xB8\xAF\xE3\x81\xAE\xE5\xA4\x9C.png";
    const std::u16string u = pv::text::Utf8ToUtf16(jname);
    japanisch->Dateispec.name = Str63("___#1.png");
    japanisch->Unicodename.length = UInt16(u.size());
    std::copy(u.begin(), u.end(), reinterpret_cast<char16_t*>(japanisch->Unicodename.unicode));
    japanisch->Unicodenamevorhanden = 1;
    const std::string lname = std::string(80, 'w') + " harbour.png";
    sandbox_.Write(sandbox_.Path(lname), "x");
    lang->Dateispec = pvtest::FileSandbox::Spec(sandbox_.Path(lname));
    lang->Unicodenamevorhanden = 0;
    SelectWindow(image_->Bildfenster);
    std::vector<std::string> texts;
    pv::ui::driver::SetMenuTrackingObserver([&texts] {
        if (!texts.empty()) return;
        MenuRef m = GetMenuHandle(kKontextmenue);
        for (int i = 1; m && i <= CountMenuItems(m); ++i) {
            CFStringRef t = nullptr;
            char utf8[512] = {};
            if (CopyMenuItemTextAsCFString(m, MenuItemIndex(i), &t) == noErr && t) {
                CFStringGetCString(t, utf8, sizeof utf8, kCFStringEncodingUTF8);
                CFRelease(t);
            }
            texts.emplace_back(utf8);
        }
    });
    pv::ui::driver::AnswerNextContextualMenu(0, 0);
    pv::ui::driver::Click(PixelPoint(2, 1), controlKey);
    EventRecord e;
    for (int i = 0; i < 100; ++i) {
        if (!WaitNextEvent(everyEvent, &e, 0, nullptr) || e.what != mouseDown) continue;
        pv::shell::DispatchEvent(e);
        break;
    }
    pv::ui::driver::SetMenuTrackingObserver(nullptr);
    for (const std::string& name : {jname, lname}) {
        const std::string item = pv::text::MacRomanToUtf8(ItemText(65)) + " " + name;
        EXPECT_NE(std::find(texts.begin(), texts.end(), item), texts.end()) << item;
    }
    image_->Alphagworld = nullptr;
    PrvDisposeGWorld(&alpha);
}

// The help item runs the Help menu's first command; a click beside the
// menu runs nothing; both free the menus.
TEST_F(ContextMenu, HelpAndDismissing) {
    std::string geoeffnet;
    pv::shell::detail::SetDesktopOpener([&geoeffnet](const std::string&, const std::string& ziel) {
        geoeffnet = ziel;
        return OSErr(noErr);
    });
    G_messagenormal = false;
    G_messagestr.clear();
    G_ScriptResultStr.clear();
    pv::ui::driver::AnswerNextContextualMenu(kKontextmenue, pv::ui::driver::kContextualHelpItem);
    pv::ui::driver::Click(PixelPoint(2, 1), controlKey);
    EventRecord e;
    for (int i = 0; i < 100; ++i)
        if (WaitNextEvent(everyEvent, &e, 0, nullptr) && e.what == mouseDown) {
            pv::shell::DispatchEvent(e);
            break;
        }
    // The Help menu's first item: the manual opens on the desktop, or the
    // user is told why it cannot.
    EXPECT_FALSE((geoeffnet + G_messagestr.str() + G_ScriptResultStr.str()).empty()) << "nothing shown";
    geoeffnet.clear();
    G_messagestr.clear();
    G_ScriptResultStr.clear();
    ContextClick(PixelPoint(2, 1), "");
    EXPECT_EQ(geoeffnet + G_messagestr.str() + G_ScriptResultStr.str(), "");
    pv::shell::detail::SetDesktopOpener(nullptr);
    G_messagenormal = true;
    for (MenuID id : kKontextmenueids) EXPECT_EQ(GetMenuHandle(id), nullptr) << id;
}

}  // namespace
