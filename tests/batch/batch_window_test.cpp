// The batch window, headless: its layout at any size, opening and closing
// with its place and folders kept, moving the sides through folders, the
// keys of its lists, and watch mode converting files that arrive in the
// source folder (judged by ImageMagick).
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "../support/process.h"
#include "batch/BatchLists.h"
#include "batch/BatchSides.h"
#include "batch/BatchWatchMode.h"
#include "batch/BatchWindow.h"
#include "batch/BatchWindowClicks.h"
#include "batch/ListKeys.h"
#include "foundation/Alerts.h"
#include "foundation/Aliases.h"
#include "foundation/Messages.h"
#include "platform/quickdraw/QuickDraw.h"
#include "foundation/DialogItems.h"
#include "platform/files/Files.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Lists.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Screen.h"
#include "prefs/Parameterrec.h"
#include "prefs/SaveCodes.h"
#include "prefs/SettingsRecords.h"
#include "platform/memory/MacMemory.h"
#include "records/Globals.h"
#include "fileio/FormatCodes.h"

namespace {

using pvtest::FileSandbox;
using namespace pv::batch::seiten;

std::string Tool(const std::vector<std::string>& args) {
    pvtest::ProcessOptions o;
    o.out = pvtest::Stream::Capture();
    o.err = pvtest::Stream::Capture();
    const pvtest::ProcessResult r = pvtest::RunProcess(args, o);
    return r.Ok() ? r.out : "failed: " + r.err;
}

// A BMP image made by ImageMagick, as bytes.
std::string Bmpbytes(FileSandbox& box, const std::string& spec, const std::string& name) {
    const std::string path = box.Path("tmp/" + name);
    EXPECT_TRUE(pvtest::RunProcess({"/usr/bin/convert", "-size", "64x48", spec, "BMP3:" + path}).Ok());
    return FileSandbox::Read(path);
}

std::vector<std::string> Menutexte(MenuRef m) {
    std::vector<std::string> v;
    for (UInt16 i = 1; m && i <= CountMenuItems(m); ++i) {
        Str255 t;
        GetMenuItemText(m, i, t.data);
        v.emplace_back(t.str());
    }
    return v;
}

std::vector<std::string> Zeilennamen(const Mfseite& s) {
    std::vector<std::string> v;
    // A row shows an alias under its own name; the entry names the target.
    for (const Browserdateirec* e = s.Dateiliste; e; e = e->Naechster)
        v.emplace_back(Str255(e->Aliasflag && e->Aliasname.length() > 0 ? e->Aliasname : e->Dateiname).str());
    return v;
}

class BatchWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::SetScreenSize(1440, 900);
        pv::ui::SetSleepDisabled(true);
        saved_ = *G_origingParameterPtr;
        if (G_prefstrptr) savedstrings_ = *G_prefstrptr;
        Parameterrec& p = *G_origingParameterPtr;
        p.Batchwidth = p.Batchheight = 0;
        p.Dialogpositionbatch = 0;
        p.Batchsourceformat = 1;
        p.Batchdestinationformat = kPngcode;
        p.Batchactive = 0;
        p.Batchidletime = 0;
        p.Batchincludesubfolders = 0;
        p.Batchchangetodosnames = 0;
        p.Batchdeletefiles = 0;
        p.Batchoverwrite = 1;
        p.Batchwwwready = 0;
        p.Batchautorename = 0;
        p.Batchcheckindex = 0;
        p.Batchkeepolddate = 0;
        p.Batchchangeextension = 1;
        p.Batchuseoriginalformat = 0;
        p.Batchcopyunknownfiles = 0;
        p.Batchsilentmode = 1;
        if (G_prefstrptr) G_prefstrptr->str[22] = G_prefstrptr->str[23] = Str255();
        setenv("XDG_DESKTOP_DIR", box_.Path("home/Desktop").c_str(), 1);
        FileSandbox::Mkdir(box_.Path("home/Desktop"));
        pv::alerts::AnswerAlertsWith(0);
    }
    void TearDown() override {
        while (G_anfmfptr->Mfnaechster) Mehrfachschliessen(G_anfmfptr->Mfnaechster->Dialog);
        unsetenv("XDG_DESKTOP_DIR");
        *G_origingParameterPtr = saved_;
        if (G_prefstrptr) *G_prefstrptr = savedstrings_;
        pv::ui::driver::Reset();
        pv::ui::SetSleepDisabled(false);
    }
    Mfrec* Open() {
        Mfrec* mf = nullptr;
        Mehrfachoeffnen(mf);
        EXPECT_NE(mf, nullptr);
        return mf;
    }
    static Rect Port(Mfrec* mf) {
        Rect r{};
        GetWindowPortBounds(GetDialogWindow(mf->Dialog), &r);
        return r;
    }
    static Rect Item(Mfrec* mf, SInt16 item) {
        DialogItemType t = 0;
        Handle h = nullptr;
        Rect r{};
        GetDialogItem(mf->Dialog, item, &t, &h, &r);
        return r;
    }
    static FSSpec Ordner(const std::string& dir) {
        return FileSandbox::Spec(dir);  // volume, parent id and name
    }
    std::string Dir(const std::string& rel) {
        const std::string d = box_.Path("work/" + rel);
        FileSandbox::Mkdir(d);
        return d;
    }

    FileSandbox box_;
    Parameterrec saved_{};
    Prefstrrec savedstrings_{};
};

TEST_F(BatchWindowTest, LaysOutEveryItemForAnySize) {
    Mfrec* mf = Open();
    ASSERT_NE(mf, nullptr);
    // First use: the settings become the base size, the window is laid out
    // at the smallest height.
    EXPECT_EQ(G_origingParameterPtr->Batchwidth, 520);
    EXPECT_EQ(G_origingParameterPtr->Batchheight, 404);
    EXPECT_EQ(Port(mf).right - Port(mf).left, 520);
    EXPECT_EQ(Port(mf).bottom - Port(mf).top, 424);

    Mehrfachfenstergroessesetzen(mf, 600, 500, 0);
    const Rect* g = mf->Grundrechtecke;
    auto breite = [](const Rect& r) { return r.right - r.left; };
    EXPECT_EQ(breite(Item(mf, 1)), breite(g[0]) + 40);
    EXPECT_EQ(Item(mf, 5).left, g[4].left + 40);
    EXPECT_EQ(breite(Item(mf, 5)), breite(g[4]) + 40);
    // The target's path popup (item 4) and items 11 and 12 move by half the
    // growth; the popup widens by it too.
    EXPECT_EQ(Item(mf, 4).left, g[3].left + 40);
    EXPECT_EQ(breite(Item(mf, 4)), breite(g[3]) + 40);
    ASSERT_NE(mf->Ziel.Pfadpopup, nullptr);
    Rect popup{};
    GetControlBounds(mf->Ziel.Pfadpopup, &popup);
    EXPECT_EQ(popup.left, g[3].left + 40);
    EXPECT_EQ(breite(popup), breite(g[3]) + 40);
    for (SInt16 i : {11, 12}) EXPECT_EQ(Item(mf, i).left, g[i - 1].left + 40) << i;
    for (SInt16 i : {6, 7}) {
        EXPECT_EQ(Item(mf, i).left, g[i - 1].left + 80) << i;
        EXPECT_EQ(Item(mf, i).top, g[i - 1].top + 96) << i;
    }
    EXPECT_EQ(Item(mf, 3).top, g[2].top + 96);
    for (SInt16 i : {8, 9, 10, 19}) EXPECT_EQ(Item(mf, i).top, g[i - 1].top) << i;
    const Rect grow = Item(mf, 23);
    EXPECT_EQ(grow.left, 587);
    EXPECT_EQ(grow.right, 600);
    EXPECT_EQ(grow.top, 487);
    EXPECT_EQ(grow.bottom, 500);
    for (SInt16 i : {2, 5}) EXPECT_EQ((Item(mf, i).bottom - Item(mf, i).top) % 16, 0) << i;
    Rect ansicht{};
    GetListViewBounds(mf->Ziel.Liste, &ansicht);
    EXPECT_EQ(ansicht.right, Item(mf, 5).right - 15);

    // Too small: the smallest size.
    Mehrfachfenstergroessesetzen(mf, 300, 200, 0);
    EXPECT_EQ(Port(mf).right - Port(mf).left, 520);
    EXPECT_EQ(Port(mf).bottom - Port(mf).top, 424);
}

// The run's texts (the status and the stop hint on the line under the
// buttons, the counter right of the buttons) are shown whole at the
// smallest size, side by side without overlapping.
TEST_F(BatchWindowTest, TheRunLineHoldsItsTextsWhole) {
    Mfrec* mf = Open();
    ASSERT_NE(mf, nullptr);
    SetPortDialogPort(mf->Dialog);
    Str255 laeuft, stop;
    Stringholen(575, laeuft);
    Stringholen(576, stop);
    struct Text {
        SInt16 item;
        Str255 text;
    } texte[] = {{18, laeuft}, {20, stop}, {21, Str255("9999/9999")}};
    for (const Text& t : texte) {
        const Rect r = Item(mf, t.item);
        EXPECT_LE(StringWidth(t.text), r.right - r.left) << t.item << " \"" << t.text.str() << "\"";
        EXPECT_LE(r.right, 520 - 2) << t.item;
    }
    const SInt16 zeile[] = {24, 25, 18, 20};
    for (std::size_t i = 1; i < std::size(zeile); ++i)
        EXPECT_LE(Item(mf, zeile[i - 1]).right, Item(mf, zeile[i]).left) << zeile[i - 1] << " and " << zeile[i];
    // The counter stands right of the last button of the row above.
    EXPECT_LE(Item(mf, 17).right, Item(mf, 21).left);
    EXPECT_GE(Item(mf, 21).top, Item(mf, 17).top);
    EXPECT_LE(Item(mf, 21).bottom, Item(mf, 17).bottom);
}

TEST_F(BatchWindowTest, WindowsKeepTheirOrderAndTheLastSizeAndFolders) {
    const std::string tief = Dir("eins/zwei/drei");
    std::ofstream(tief + "/bild.bmp") << "x";
    Mfrec* a = Open();
    Mfrec* b = Open();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(G_anfmfptr->Mfnaechster, a);
    EXPECT_EQ(a->Mfnaechster, b);
    Mehrfachschliessen(b->Dialog);

    // The source shows a folder three levels below the sandbox; the target
    // the Desktop view.
    Mffoldersetzen(a, Ordner(tief), true);
    const std::vector<std::string> pfad = Menutexte(a->Quelle.Pfadmenue);
    ASSERT_GE(pfad.size(), 5u);
    EXPECT_EQ(pfad[0], "drei");
    EXPECT_EQ(pfad[1], "zwei");
    EXPECT_EQ(pfad[2], "eins");
    EXPECT_EQ(SInt32(pfad.size()), a->Quelle.Pfadtiefe + 2);
    EXPECT_EQ(Menutexte(a->Quelle.Symbolmenue).back(), "desktop");
    EXPECT_EQ(Menutexte(a->Quelle.Symbolmenue)[pfad.size() - 2], "harddisk");
    EXPECT_EQ(Pfadeintragholen(a->Quelle, a->Quelle.Pfadtiefe).Ordnerid, FileSandbox::DirID(tief));
    EXPECT_EQ(Zeilennamen(a->Quelle), std::vector<std::string>{"bild.bmp"});
    while (a->Ziel.Pfadtiefe >= 0) Elternordnerwaehlen(a, a->Ziel);
    EXPECT_EQ(Menutexte(a->Ziel.Pfadmenue).size(), 1u);
    Mehrfachfenstergroessesetzen(a, 640, 480, 0);
    Mehrfachschliessen(a->Dialog);
    EXPECT_EQ(G_origingParameterPtr->Batchwidth, 640);

    Mfrec* c = Open();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Port(c).right - Port(c).left, 640);
    EXPECT_EQ(Port(c).bottom - Port(c).top, 480);
    EXPECT_EQ(Menutexte(c->Quelle.Pfadmenue), pfad);
    EXPECT_EQ(Zeilennamen(c->Quelle), std::vector<std::string>{"bild.bmp"});
    EXPECT_EQ(c->Ziel.Pfadtiefe, -1);
}

TEST_F(BatchWindowTest, SidesMoveThroughFolders) {
    const std::string drei = Dir("eins/zwei/drei");
    Dir("eins/zwei/anderer");
    std::ofstream(box_.Path("home/Desktop/notiz.txt")) << "x";
    Mfrec* mf = Open();
    ASSERT_NE(mf, nullptr);
    Mffoldersetzen(mf, Ordner(drei), true);
    const SInt16 tiefe = mf->Quelle.Pfadtiefe;

    // To the parent: the folder just left is selected.
    Elternordnerwaehlen(mf, mf->Quelle);
    EXPECT_EQ(mf->Quelle.Pfadtiefe, tiefe - 1);
    EXPECT_EQ(Zeilennamen(mf->Quelle), (std::vector<std::string>{"anderer", "drei"}));
    EXPECT_EQ(Ersteauswahl(mf->Quelle), 1);

    // Into a folder row.
    Eintragoeffnen(mf, mf->Quelle, *Eintrag(mf->Quelle, 1));
    EXPECT_EQ(mf->Quelle.Pfadtiefe, tiefe);
    EXPECT_EQ(Menutexte(mf->Quelle.Pfadmenue)[0], "drei");

    // The target takes the source's folder: the same popup, item by item.
    Ordneruebernehmen(mf, mf->Quelle, mf->Ziel);
    EXPECT_EQ(Menutexte(mf->Ziel.Pfadmenue), Menutexte(mf->Quelle.Pfadmenue));
    EXPECT_EQ(Menutexte(mf->Ziel.Symbolmenue), Menutexte(mf->Quelle.Symbolmenue));
    EXPECT_EQ(mf->Ziel.Pfadtiefe, mf->Quelle.Pfadtiefe);

    // Exchanging the sides.
    Elternordnerwaehlen(mf, mf->Ziel);
    Seitentauschen(mf);
    EXPECT_EQ(Menutexte(mf->Quelle.Pfadmenue)[0], "zwei");
    EXPECT_EQ(Menutexte(mf->Ziel.Pfadmenue)[0], "drei");

    // A new folder is entered and listed.
    ASSERT_EQ(Neuenordneranlegen(mf, mf->Ziel, mf->Quelle, Str255("neu")), noErr);
    EXPECT_TRUE(FileSandbox::Exists(drei + "/neu"));
    EXPECT_EQ(Menutexte(mf->Ziel.Pfadmenue)[0], "neu");
    EXPECT_EQ(Zeilennamen(mf->Quelle), (std::vector<std::string>{"anderer", "drei"}));

    // Up to the Desktop view: volumes first, the Desktop folder's items,
    // one inert last row.
    while (mf->Quelle.Pfadtiefe >= 0) Elternordnerwaehlen(mf, mf->Quelle);
    const Browserdateirec* e = mf->Quelle.Dateiliste;
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->Eintragsart == 3 || e->Eintragsart == 4);
    std::vector<std::string> namen = Zeilennamen(mf->Quelle);
    EXPECT_NE(std::find(namen.begin(), namen.end(), "notiz.txt"), namen.end());
    const Browserdateirec* letzter = Eintrag(mf->Quelle, SInt32(namen.size()) - 1);
    EXPECT_EQ(letzter->Eintragsart, 5);
    // A volume row opens that volume's root: [volume, Desktop].
    Eintragoeffnen(mf, mf->Quelle, *e);
    EXPECT_EQ(mf->Quelle.Pfadtiefe, 0);
    EXPECT_EQ(Menutexte(mf->Quelle.Symbolmenue).size(), 2u);

    // A folder made from the Desktop view goes into the Desktop folder.
    while (mf->Ziel.Pfadtiefe >= 0) Elternordnerwaehlen(mf, mf->Ziel);
    ASSERT_EQ(Neuenordneranlegen(mf, mf->Ziel, mf->Quelle, Str255("Ablage")), noErr);
    EXPECT_TRUE(FileSandbox::Exists(box_.Path("home/Desktop/Ablage")));
    EXPECT_EQ(Menutexte(mf->Ziel.Pfadmenue)[0], "Ablage");
}

TEST_F(BatchWindowTest, FolderLinksAreListedByTheirTargetAndLoopsAreLeftOut) {
    const std::string ziel = Dir("ziel/innen");
    const std::string hier = Dir("hier");
    ASSERT_EQ(::symlink(ziel.c_str(), (hier + "/verweis").c_str()), 0);
    ASSERT_EQ(::symlink((hier + "/schleife").c_str(), (hier + "/schleife").c_str()), 0);
    Mfrec* mf = Open();
    ASSERT_NE(mf, nullptr);
    Mffoldersetzen(mf, Ordner(hier), true);
    EXPECT_EQ(Zeilennamen(mf->Quelle), std::vector<std::string>{"verweis"});
    Eintragoeffnen(mf, mf->Quelle, *Eintrag(mf->Quelle, 0));
    // The path is the target's own.
    const std::vector<std::string> pfad = Menutexte(mf->Quelle.Pfadmenue);
    EXPECT_EQ(pfad[0], "innen");
    EXPECT_EQ(pfad[1], "ziel");
    // An empty folder lists nothing.
    EXPECT_TRUE(Zeilennamen(mf->Quelle).empty());
}

// Keys in a list: pages, arrows, type-ahead (the next keys come from a
// script instead of the event queue).
std::vector<UInt32> g_tasten;
UInt32 Naechste() {
    if (g_tasten.empty()) return 0;
    const UInt32 t = g_tasten.front();
    g_tasten.erase(g_tasten.begin());
    return t;
}

// A location typed into a list: "/" starts a path to a folder, Ctrl+L asks
// for one starting with the folder shown (a name alone lies in it), "~" is
// the home folder; the focused list shows the folder, and what is no folder
// keeps the dialog open.
TEST_F(BatchWindowTest, AFolderTypedIntoAListIsShown) {
    const std::string eins = Dir("eins"), zwei = Dir("zwei");
    FileSandbox::Mkdir(zwei + "/innen");
    Mfrec* mf = Open();
    ASSERT_NE(mf, nullptr);
    Mffoldersetzen(mf, Ordner(eins), true);
    Mffoldersetzen(mf, Ordner(eins), false);
    auto gezeigt = [&](const Mfseite& s) {
        SInt16 v = 0;
        SInt32 id = 0;
        Ort(mf, s, v, id);
        std::string pfad;
        pv::files::DirIDToPath(id, pfad);
        return pfad;
    };
    auto taste = [&](unsigned char zeichen, EventModifiers mod, std::vector<std::string> eingaben) {
        std::vector<std::string> vorgaben;
        std::size_t n = 0;
        pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
            Str255 t;
            Itemtextutf8holeninstring(d, 4, t);
            vorgaben.push_back(t.str());
            if (n < eingaben.size()) Itemtextutf8setzenausstring(d, 4, Str255(eingaben[n++]));
        });
        for (std::size_t i = 0; i < eingaben.size(); ++i) pv::ui::driver::AnswerNextModal(1);
        EventRecord e{};
        e.what = keyDown;
        e.message = zeichen | (UInt32(pv::ui::KeyCodeForChar(zeichen)) << 8);
        e.modifiers = mod;
        Klickinmehrfach(mf, e.where, GetDialogWindow(mf->Dialog), e);
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        return vorgaben;
    };
    // "/" in the source list: the path typed whole.
    const std::vector<std::string> schraeg = taste('/', 0, {zwei});
    ASSERT_FALSE(schraeg.empty()) << "\"/\" asks for a folder";
    EXPECT_EQ(schraeg.front(), "/");
    EXPECT_EQ(gezeigt(mf->Quelle), zwei);
    EXPECT_EQ(gezeigt(mf->Ziel), eins);
    // Ctrl+L starts with the folder shown; a name alone is in it; a name
    // that is no folder is refused first.
    const std::vector<std::string> befehl_l = taste('l', cmdKey, {"keiner", "innen"});
    ASSERT_EQ(befehl_l.size(), 2u) << "Ctrl+L asks, and asks again after a name that is no folder";
    EXPECT_EQ(befehl_l.front(), zwei);
    EXPECT_EQ(gezeigt(mf->Quelle), zwei + "/innen");
    // "~" in the target list: the home folder.
    Fokussetzen(mf, false);
    taste('~', 0, {"~"});
    EXPECT_EQ(gezeigt(mf->Ziel), std::string(std::getenv("HOME")));
}

// Ctrl+L shows a folder named in another script with '?' for what the
// field cannot show; a name typed after it still leads into that folder.
TEST_F(BatchWindowTest, AFolderNamedInAnotherScriptCanBeTypedOn) {
    const std::string foto = Dir("\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE");  // Фото
    FileSandbox::Mkdir(foto + "/innen");
    Mfrec* mf = Open();
    ASSERT_NE(mf, nullptr);
    Mffoldersetzen(mf, Ordner(foto), true);
    int gefragt = 0;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        ++gefragt;
        ControlRef feld = DialogControlHandleHolen(d, 4);
        ControlEditTextSelectionRec ende{32767, 32767};
        SetControlData(feld, 0, kControlEditTextSelectionTag, sizeof ende, &ende);
        for (char c : std::string("/innen")) HandleControlKey(feld, 0, c, 0);
    });
    pv::ui::driver::AnswerNextModal(1);
    pv::ui::driver::AnswerNextModal(2);
    EventRecord e{};
    e.what = keyDown;
    e.message = 'l' | (UInt32(pv::ui::KeyCodeForChar('l')) << 8);
    e.modifiers = cmdKey;
    Klickinmehrfach(mf, e.where, GetDialogWindow(mf->Dialog), e);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    EXPECT_EQ(gefragt, 1) << "the folder typed is found at once";
    SInt16 v = 0;
    SInt32 id = 0;
    Ort(mf, mf->Quelle, v, id);
    std::string pfad;
    pv::files::DirIDToPath(id, pfad);
    EXPECT_EQ(pfad, foto + "/innen");
}

TEST_F(BatchWindowTest, KeysScrollMoveAndTypeAhead) {
    const std::string viele = Dir("viele");
    for (int i = 0; i < 40; ++i) std::ofstream(viele + "/d" + std::to_string(100 + i)) << "x";
    const std::string namen = Dir("namen");
    for (const char* n : {"Apple", "Ban", "Banana", "Cherry"}) std::ofstream(namen + "/" + n) << "x";
    Mfrec* mf = Open();
    ASSERT_NE(mf, nullptr);
    Mffoldersetzen(mf, Ordner(viele), true);
    ListHandle l = mf->Quelle.Liste;
    const SInt32 sichtbar = (**l).visible.bottom - (**l).visible.top;
    Tasteinliste(121u << 8, l);
    EXPECT_EQ((**l).visible.top, sichtbar - 1);
    Tasteinliste(116u << 8, l);
    EXPECT_EQ((**l).visible.top, 0);
    // No selection: an arrow selects row 0; up on row 0 changes nothing.
    Tasteinliste(126u << 8, l);
    EXPECT_EQ(Ersteauswahl(mf->Quelle), 0);
    Tasteinliste(126u << 8, l);
    EXPECT_EQ(Ersteauswahl(mf->Quelle), 0);
    Tasteinliste(125u << 8, l);
    EXPECT_EQ(Ersteauswahl(mf->Quelle), 1);
    Zeilewaehlen(mf->Quelle, 39);
    Tasteinliste(125u << 8, l);
    EXPECT_EQ(Ersteauswahl(mf->Quelle), 39);

    Mffoldersetzen(mf, Ordner(namen), true);
    l = mf->Quelle.Liste;
    pv::batch::SetTypeaheadKeySourceForTesting(&Naechste);
    struct Fall {
        const char* getippt;
        SInt32 zeile;
    };
    for (const Fall& f : {Fall{"b", 1}, Fall{"banana", 1}, Fall{"c", 3}, Fall{"bb", 3}}) {
        Zeilewaehlen(mf->Quelle, 0);
        const std::string t = f.getippt;
        g_tasten.clear();
        for (std::size_t i = 1; i < t.size(); ++i) g_tasten.push_back(UInt8(t[i]));
        Tasteinliste(UInt8(t[0]), l);
        // "bb" sorts after every name beginning with B: the next name, Cherry.
        EXPECT_EQ(Ersteauswahl(mf->Quelle), f.zeile) << f.getippt;
    }
    Zeilewaehlen(mf->Quelle, 2);
    g_tasten.clear();
    Tasteinliste('z', l);  // nothing sorts at or after Z: the selection stays
    EXPECT_EQ(Ersteauswahl(mf->Quelle), 2);
    pv::batch::SetTypeaheadKeySourceForTesting(nullptr);

    // From the event queue: type-ahead takes the typed characters and leaves
    // the key that ends it (Return, to open the name typed) to the window.
    Zeilewaehlen(mf->Quelle, 0);
    pv::ui::driver::TypeText("he");
    pv::ui::driver::TypeKey('\r');
    Tasteinliste('c', l);
    EXPECT_EQ(Ersteauswahl(mf->Quelle), 3);
    EventRecord next{};
    ASSERT_TRUE(GetNextEvent(keyDownMask, &next)) << "the Return is still queued";
    EXPECT_EQ(next.message & charCodeMask, UInt32('\r'));
    EXPECT_FALSE(EventAvail(keyDownMask, &next));
    FlushEvents(everyEvent, 0);
}

TEST_F(BatchWindowTest, ClicksMoveTheFocusFirstAndStartRefusesTheSameFolder) {
    const std::string d = Dir("gleich");
    std::ofstream(d + "/a.bmp") << "x";
    Mfrec* mf = Open();
    ASSERT_NE(mf, nullptr);
    Mffoldersetzen(mf, Ordner(d), true);
    Mffoldersetzen(mf, Ordner(d), false);
    WindowRef w = GetDialogWindow(mf->Dialog);
    auto klick = [&](SInt16 item, EventModifiers mod = 0) {
        const Rect r = Item(mf, item);
        Rect inhalt{};
        GetWindowBounds(w, kWindowContentRgn, &inhalt);
        EventRecord e{};
        e.what = mouseDown;
        e.where = Point{SInt16(inhalt.top + r.top + 5), SInt16(inhalt.left + r.left + 8)};
        e.modifiers = mod;
        Klickinmehrfach(mf, e.where, w, e);
    };
    // A click into the target list only moves the focus there.
    klick(5);
    EXPECT_EQ(mf->Quellfokus, 0);
    EXPECT_EQ(Ersteauswahl(mf->Ziel), -1);
    klick(2);
    EXPECT_EQ(mf->Quellfokus, 1);
    EXPECT_EQ(Ersteauswahl(mf->Quelle), -1);
    klick(2);
    EXPECT_EQ(Ersteauswahl(mf->Quelle), 0);

    // A double click into the list without the focus: the first click moves
    // the focus, the second one completes a double click on the row, and a
    // folder row is entered.
    const std::string zwei = Dir("zwei");
    std::ofstream(zwei + "/a.bmp") << "x";
    FileSandbox::Mkdir(zwei + "/innen");
    Mffoldersetzen(mf, Ordner(zwei), false);
    ASSERT_EQ(Zeilennamen(mf->Ziel), (std::vector<std::string>{"a.bmp", "innen"}));
    const SInt16 tiefe = mf->Ziel.Pfadtiefe;
    auto zeile = [&](SInt16 item, SInt16 reihe) {
        const Rect r = Item(mf, item);
        Rect inhalt{};
        GetWindowBounds(w, kWindowContentRgn, &inhalt);
        EventRecord e{};
        e.what = mouseDown;
        e.where = Point{SInt16(inhalt.top + r.top + 16 * reihe + 5), SInt16(inhalt.left + r.left + 8)};
        Klickinmehrfach(mf, e.where, w, e);
    };
    zeile(5, 1);
    EXPECT_EQ(mf->Quellfokus, 0);
    zeile(5, 1);
    EXPECT_EQ(mf->Ziel.Pfadtiefe, tiefe + 1) << "the double click enters \"innen\"";
    EXPECT_TRUE(Zeilennamen(mf->Ziel).empty());
    Mffoldersetzen(mf, Ordner(d), false);
    zeile(2, 0);
    EXPECT_EQ(mf->Quellfokus, 1);

    // Same folder on both sides: convert is refused with message 194.
    const SInt32 vorher = pv::alerts::ReportCount();
    G_origingParameterPtr->Batchkind = 1;
    if (ControlRef c = nullptr; GetDialogItemAsControl(mf->Dialog, 8, &c) == noErr) SetControlValue(c, 1);
    Mfstarten(mf);
    EXPECT_EQ(pv::alerts::ReportCount(), vorher + 1);
    EXPECT_TRUE(FileSandbox::List(d) == std::vector<std::string>{"a.bmp"});
    // Watch mode needs two folders too (message 58).
    EXPECT_FALSE(Ueberwachungstarten(mf));
    EXPECT_EQ(mf->Ueberwachung, 0);

    // Option shows "<-->" on the folder button.
    Adjustcontrolsmehrfach(mf, mf->Dialog, false, optionKey);
    ControlRef knopf = nullptr;
    ASSERT_EQ(GetDialogItemAsControl(mf->Dialog, 12, &knopf), noErr);
    Str255 titel;
    GetControlTitle(knopf, titel.data);
    EXPECT_EQ(titel.str(), "<-->");
}

// Without folders kept from before both lists start at the user's home
// folder (not at the root of the file system).
TEST_F(BatchWindowTest, ListsStartAtHome) {
    const std::string heim = Dir("heim");
    Dir("heim/Bilder");
    const char* vorher = std::getenv("HOME");
    const std::string alt = vorher ? vorher : "";
    setenv("HOME", heim.c_str(), 1);
    Mfrec* mf = Open();
    if (vorher) setenv("HOME", alt.c_str(), 1); else unsetenv("HOME");
    ASSERT_NE(mf, nullptr);
    EXPECT_EQ(Zeilennamen(mf->Quelle), std::vector<std::string>{"Bilder"});
    EXPECT_EQ(Zeilennamen(mf->Ziel), std::vector<std::string>{"Bilder"});
}

// Filling a side's list redraws its list and its lock box (a side moved to
// another volume shows that volume's lock), and nothing of the other side.
TEST_F(BatchWindowTest, FillingASideRedrawsItsListAndItsLockBox) {
    Dir("a");
    Mfrec* mf = Open();
    ASSERT_NE(mf, nullptr);
    WindowRef w = GetDialogWindow(mf->Dialog);
    Rect inhalt{};
    GetWindowBounds(w, kWindowContentRgn, &inhalt);
    auto neuzuzeichnen = [&](SInt16 item) {
        Rect r = Item(mf, item);
        RgnHandle u = NewRgn();
        GetWindowRegion(w, kWindowUpdateRgn, u);
        const Point mitte{short((r.top + r.bottom) / 2 + inhalt.top), short((r.left + r.right) / 2 + inhalt.left)};
        const bool darin = PtInRgn(mitte, u);
        DisposeRgn(u);
        return darin;
    };
    for (Mfseite* s : {&mf->Quelle, &mf->Ziel}) {
        const bool quelle = s == &mf->Quelle;
        Rect alles = Port(mf);
        ValidWindowRect(w, &alles);
        // The side read again: its entries go and come back as its list's rows.
        SInt16 vrefnum = 0;
        SInt32 ordnerid = 0;
        Ort(mf, *s, vrefnum, ordnerid);
        Lesen(mf, *s, vrefnum, ordnerid);
        EXPECT_EQ(neuzuzeichnen(2), quelle);
        EXPECT_EQ(neuzuzeichnen(10), quelle);
        EXPECT_EQ(neuzuzeichnen(5), !quelle);
        EXPECT_EQ(neuzuzeichnen(11), !quelle);
    }
}

// Moving the focus (Tab) draws both lists again with the ring around them,
// which lies outside the list's item: the old ring goes, the new one shows.
TEST_F(BatchWindowTest, MovingTheFocusRedrawsBothRings) {
    Mfrec* mf = Open();
    ASSERT_NE(mf, nullptr);
    WindowRef w = GetDialogWindow(mf->Dialog);
    Rect inhalt{};
    GetWindowBounds(w, kWindowContentRgn, &inhalt);
    for (const bool quelle : {false, true}) {
        Rect alles = Port(mf);
        ValidWindowRect(w, &alles);
        pv::batch::seiten::Fokussetzen(mf, quelle);
        RgnHandle u = NewRgn();
        GetWindowRegion(w, kWindowUpdateRgn, u);
        for (const SInt16 item : {SInt16(2), SInt16(5)}) {
            const Rect r = Item(mf, item);
            const short mitte = short((r.top + r.bottom) / 2 + inhalt.top);
            // The ring's left and right edges (3 and 2 pixels outside).
            for (const short h : {short(r.left - 3), short(r.left - 2), short(r.right + 1), short(r.right + 2)})
                EXPECT_TRUE(PtInRgn(Point{mitte, short(h + inhalt.left)}, u))
                    << "item " << item << ", column " << h << ", focus on the " << (quelle ? "source" : "target");
            const Point oben{short(r.top - 3 + inhalt.top), short((r.left + r.right) / 2 + inhalt.left)};
            EXPECT_TRUE(PtInRgn(oben, u)) << "item " << item << ": the ring's top edge";
        }
        DisposeRgn(u);
        EXPECT_EQ(mf->Quellfokus, quelle ? 1 : 0);
    }
}

// A medium mounted read-only shows the lock in its side's volume box; one
// mounted writable does not, and one of at most 2 MB counts as small. The
// media are mounted in a mount namespace of a child process of its own.
TEST_F(BatchWindowTest, AReadOnlyMediumIsShownLocked) {
    Mfrec* mf = Open();
    ASSERT_NE(mf, nullptr);
    int rohr[2];
    ASSERT_EQ(pipe(rohr), 0);
    const pid_t kind = fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
        close(rohr[0]);
        if (unshare(CLONE_NEWNS) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) _exit(77);
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("pvtest", "/mnt", "tmpfs", 0, "size=64k") != 0 || mkdir("/mnt/Locked", 0755) != 0 ||
            mkdir("/mnt/Open", 0755) != 0 || mount("pvtest", "/mnt/Locked", "tmpfs", MS_RDONLY, "size=1m") != 0 ||
            mount("pvtest", "/mnt/Open", "tmpfs", 0, "size=16m") != 0)
            _exit(77);
        Volumelisteaktualisieren(mf);
        std::string zeilen;
        for (SInt16 i = 2; i <= mf->Volumeanzahl; ++i) {
            const Volumeeintrag* v = Volume(mf, i);
            if (v->Name.str() != "Locked" && v->Name.str() != "Open") continue;  // media of the machine
            zeilen += v->Name.str() + " locked=" + std::to_string(v->Gesperrt) +
                      " small=" + std::to_string(v->Kleinesvolume) + "\n";
        }
        const bool ok = write(rohr[1], zeilen.data(), zeilen.size()) == ssize_t(zeilen.size());
        _exit(ok ? 0 : 1);
    }
    close(rohr[1]);
    std::string gelesen;
    char puffer[256];
    for (ssize_t n; (n = read(rohr[0], puffer, sizeof puffer)) > 0;) gelesen.append(puffer, size_t(n));
    close(rohr[0]);
    int status = 0;
    ASSERT_EQ(waitpid(kind, &status, 0), kind);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace here";
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(gelesen, "Locked locked=1 small=1\nOpen locked=0 small=0\n");
}

// A folder chosen in the source list is converted as its files: its own
// files without "include subfolders", its subfolders' files too with it. A
// run must never end with an empty folder and nothing else.
TEST_F(BatchWindowTest, AChosenFolderIsConvertedAsItsFiles) {
    const std::string quelle = Dir("quelle");
    const std::string sub = Dir("quelle/bilder");
    const std::string tief = Dir("quelle/bilder/tief");
    for (const std::string& f : {sub + "/a.tif", sub + "/b.tif", tief + "/c.tif"}) {
        const pvtest::ProcessResult r = pvtest::RunProcess({"/usr/bin/convert", "-size", "8x6", "xc:rgb(200,30,40)", f});
        if (!r.Exited() || WEXITSTATUS(r.status) != 0) GTEST_SKIP() << "ImageMagick is missing";
    }
    // The names without their extensions (the PNG extension is the
    // settings').
    auto staemme = [](const std::string& dir) {
        std::vector<std::string> n;
        for (const std::string& s : FileSandbox::List(dir))
            if (s.rfind("._", 0) != 0) n.push_back(s.substr(0, s.find('.')));  // sidecars aside
        return n;
    };
    struct Fall {
        SInt32 unterordner;
        std::vector<std::string> oben, darunter;
    } const faelle[] = {
        {0, {"a", "b"}, {}},
        {1, {"a", "b", "tief"}, {"c"}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.unterordner);
        const std::string ziel = Dir("ziel" + std::to_string(f.unterordner));
        G_origingParameterPtr->Batchincludesubfolders = f.unterordner;
        Mfrec* mf = Open();
        ASSERT_NE(mf, nullptr);
        Mffoldersetzen(mf, Ordner(quelle), true);
        Mffoldersetzen(mf, Ordner(ziel), false);
        ASSERT_EQ(Zeilennamen(mf->Quelle), std::vector<std::string>{"bilder"});
        LSetSelect(true, Cell{0, 0}, mf->Quelle.Liste);
        if (ControlRef c = nullptr; GetDialogItemAsControl(mf->Dialog, 8, &c) == noErr) SetControlValue(c, 1);
        Mfstarten(mf);
        EXPECT_EQ(staemme(ziel), std::vector<std::string>{"bilder"});
        EXPECT_EQ(staemme(ziel + "/bilder"), f.oben);
        if (!f.darunter.empty()) EXPECT_EQ(staemme(ziel + "/bilder/tief"), f.darunter);
        Mehrfachschliessen(mf->Dialog);
    }
}

// ---- Watch mode

class BatchWatchTest : public BatchWindowTest {
protected:
    void SetUp() override {
        BatchWindowTest::SetUp();
        quelle_ = Dir("quelle");
        ziel_ = Dir("ziel");
        endung_ = G_sicherneigeneendungarr[kPngcode];
        G_sicherneigeneendungarr[kPngcode] = nullptr;
        PtrToHand("\x03png", &G_sicherneigeneendungarr[kPngcode], 4);
    }
    void TearDown() override {
        BatchWindowTest::TearDown();
        DisposeHandle(G_sicherneigeneendungarr[kPngcode]);
        G_sicherneigeneendungarr[kPngcode] = endung_;
    }
    Mfrec* Watching(bool loeschen) {
        G_origingParameterPtr->Batchwatchdelete = loeschen ? 0 : 1;
        Mfrec* mf = Open();
        if (!mf) return nullptr;
        Mffoldersetzen(mf, Ordner(quelle_), true);
        Mffoldersetzen(mf, Ordner(ziel_), false);
        if (loeschen) pv::ui::driver::AnswerNextModal(1);  // alert 516: watch and delete
        EXPECT_TRUE(Ueberwachungstarten(mf));
        return mf;
    }
    // Idle passes until `fertig` holds or `sekunden` pass; `jedesmal` runs
    // after every pass.
    template <class F, class G>
    bool Warten(F fertig, double sekunden, G jedesmal) {
        const auto ende = std::chrono::steady_clock::now() + std::chrono::duration<double>(sekunden);
        while (std::chrono::steady_clock::now() < ende) {
            Mehrfachidle();
            jedesmal();
            if (fertig()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return fertig();
    }
    std::string AE(const std::string& a, const std::string& b) {
        pvtest::ProcessOptions o;
        o.err = pvtest::Stream::Capture();
        o.out = pvtest::Stream::Null();
        const std::string err = pvtest::RunProcess({"/usr/bin/compare", "-metric", "AE", a, b, "null:"}, o).err;
        return err.substr(0, err.find_first_of(" \n("));
    }
    std::string quelle_, ziel_;
    Handle endung_ = nullptr;
};

TEST_F(BatchWatchTest, AFileWrittenSlowlyIsConvertedOnceCompleteAndThenDeleted) {
    const std::string bild = Bmpbytes(box_, "gradient:red-blue", "voll.bmp");
    Mfrec* mf = Watching(true);
    ASSERT_NE(mf, nullptr);
    EXPECT_EQ(G_origingParameterPtr->Batchautomodewasactive, 1);
    // Another process writes the file in pieces over about two seconds.
    const std::string datei = quelle_ + "/langsam.bmp";
    std::thread schreiber([&] {
        std::ofstream out(datei, std::ios::binary);
        const std::size_t stueck = bild.size() / 8 + 1;
        for (std::size_t pos = 0; pos < bild.size(); pos += stueck) {
            out.write(bild.data() + pos, std::streamsize(std::min(stueck, bild.size() - pos)));
            out.flush();
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    });
    bool vorzeitig = false;
    const std::string ergebnis = ziel_ + "/langsam.png";
    const bool fertig = Warten([&] { return !FileSandbox::Exists(datei) && FileSandbox::Exists(ergebnis); }, 20,
                               [&] {
                                   // While the source is there, ImageMagick reads any target
                                   // that exists: the source goes only after it.
                                   if (FileSandbox::Exists(datei) && FileSandbox::Exists(ergebnis) &&
                                       Tool({"/usr/bin/identify", ergebnis}).rfind("failed", 0) == 0)
                                       vorzeitig = true;
                               });
    schreiber.join();
    ASSERT_TRUE(fertig);
    EXPECT_FALSE(vorzeitig);
    EXPECT_EQ(FileSandbox::List(ziel_), std::vector<std::string>{"langsam.png"});
    EXPECT_EQ(AE(box_.Path("tmp/voll.bmp"), ergebnis), "0");
    // Nothing more happens: it was converted once.
    Warten([] { return false; }, 1.5, [] {});
    EXPECT_EQ(FileSandbox::List(ziel_), std::vector<std::string>{"langsam.png"});
    // Everything but the watch is disabled.
    ControlRef start = nullptr;
    ASSERT_EQ(GetDialogItemAsControl(mf->Dialog, 9, &start), noErr);
    EXPECT_FALSE(IsControlActive(start));
}

TEST_F(BatchWatchTest, AFailedFileStaysUnlabelledAndTheNextOneIsConverted) {
    FileSandbox::Write(quelle_ + "/a.bmp", Bmpbytes(box_, "xc:green", "a.bmp"));
    FileSandbox::Write(quelle_ + "/b.bmp", Bmpbytes(box_, "xc:yellow", "b.bmp"));
    // a's target cannot be written: its name is taken by a read-only folder
    // that holds a file.
    FileSandbox::Mkdir(ziel_ + "/a.png");
    FileSandbox::Write(ziel_ + "/a.png/behalten.txt", "x");
    ::chmod((ziel_ + "/a.png").c_str(), 0555);
    Mfrec* mf = Watching(false);
    ASSERT_NE(mf, nullptr);
    auto label = [](const std::string& p) {
        SInt32 l = -1;
        EXPECT_EQ(originGetFileLabel(FileSandbox::Spec(p), l), noErr);
        return l;
    };
    ASSERT_TRUE(Warten([&] { return FileSandbox::Exists(ziel_ + "/b.png"); }, 20, [] {}));
    Warten([&] { return label(quelle_ + "/b.bmp") == 1; }, 2, [] {});
    EXPECT_EQ(label(quelle_ + "/b.bmp"), 1);
    EXPECT_EQ(label(quelle_ + "/a.bmp"), 0);
    EXPECT_TRUE(FileSandbox::Exists(quelle_ + "/a.bmp"));
    EXPECT_TRUE(FileSandbox::Exists(quelle_ + "/b.bmp"));
    EXPECT_EQ(AE(box_.Path("tmp/b.bmp"), ziel_ + "/b.png"), "0");
    EXPECT_TRUE(FileSandbox::Exists(ziel_ + "/a.png/behalten.txt"));
    ::chmod((ziel_ + "/a.png").c_str(), 0755);
}

TEST_F(BatchWatchTest, ResumingWithDeletionAsksAgain) {
    Mfrec* mf = Open();
    ASSERT_NE(mf, nullptr);
    G_origingParameterPtr->Batchwatchdelete = 0;
    G_origingParameterPtr->Batchautomodewasactive = 1;
    pv::ui::driver::AnswerNextModal(2);  // Cancel
    EXPECT_FALSE(Ueberwachungfortsetzen(mf));
    EXPECT_EQ(mf->Ueberwachung, 0);
    EXPECT_EQ(G_origingParameterPtr->Batchautomodewasactive, 0);
    pv::ui::driver::AnswerNextModal(1);
    EXPECT_TRUE(Ueberwachungfortsetzen(mf));
    EXPECT_EQ(mf->Ueberwachung, 1);
    // Kept files need no question.
    Mfrec* zweites = Open();
    G_origingParameterPtr->Batchwatchdelete = 1;
    EXPECT_TRUE(Ueberwachungfortsetzen(zweites));
}

}  // namespace
