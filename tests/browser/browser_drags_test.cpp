// Drags out of and into browser windows, scripted with the headless driver:
// the flavours a drag of selected entries carries, what a drop on another
// browser does on disk (move, copy, alias), and the drops that do nothing
// (onto the files' own folder, our private flavour from another process).
#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "../support/external_tools.h"
#include "records/BrowserRecords.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "browser/SmallServices.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Drag.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SysBeep.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"
#include "browser/BrowserDrags.h"
#include "browser/BrowserEntries.h"
#include "browser/BrowserWindow.h"
#include "browser/PreviewStore.h"
#include "support/settings_state.h"

namespace {

using pvtest::FileSandbox;
using Names = std::vector<std::string>;
namespace bd = pv::windows::browserdrag;

struct Flavour {
    FlavorType type = 0;
    FlavorFlags flags = 0;
    std::vector<UInt8> data;
};
struct Gesehen {
    std::vector<std::vector<Flavour>> items;
    std::vector<Rect> bounds;
};

OSErr Ansehen(WindowRef, void* refcon, DragRef drag) {
    auto* g = static_cast<Gesehen*>(refcon);
    UInt16 n = 0;
    CountDragItems(drag, &n);
    for (UInt16 i = 1; i <= n; ++i) {
        DragItemRef item = 0;
        GetDragItemReferenceNumber(drag, i, &item);
        std::vector<Flavour> flavours;
        UInt16 k = 0;
        CountDragItemFlavors(drag, item, &k);
        for (UInt16 j = 1; j <= k; ++j) {
            Flavour f;
            GetFlavorType(drag, item, j, &f.type);
            GetFlavorFlags(drag, item, f.type, &f.flags);
            Size size = 0;
            GetFlavorDataSize(drag, item, f.type, &size);
            f.data.resize(size_t(size));
            GetFlavorData(drag, item, f.type, f.data.data(), &size, 0);
            flavours.push_back(f);
        }
        g->items.push_back(flavours);
        Rect r{};
        GetDragItemBounds(drag, item, &r);
        g->bounds.push_back(r);
    }
    return noErr;
}

const Flavour* Finden(const std::vector<Flavour>& item, const char (&type)[5]) {
    for (const Flavour& f : item)
        if (f.type == FourCC(type)) return &f;
    return nullptr;
}

class BrowserDrags : public ::testing::Test {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    FileSandbox box_;
    std::string from_ = box_.Path("work/from"), to_ = box_.Path("work/to");
    std::vector<Browserrec*> browsers_;
    Parameterrec saved_{};
    SInt32 savedFavourites_ = 0;
    AliasHandle savedAliases_[kFavouritesMax] = {};
    // Tracking handlers that watch a browser window after its own handler.
    struct Spion {
        std::vector<SInt16> cursors;       // the cursor after each step in the window
        std::function<void()> beiSchritt;  // called at each step in the window
    };
    std::vector<std::pair<WindowRef, Spion*>> spione_;
    static OSErr Beobachten(DragTrackingMessage message, WindowRef, void* refcon, DragRef) {
        auto* s = static_cast<Spion*>(refcon);
        if (message == kDragTrackingInWindow) {
            s->cursors.push_back(G_mausform);
            if (s->beiSchritt) s->beiSchritt();
        }
        return noErr;
    }
    Spion& Beobachter(Browserrec* b) {
        auto* s = new Spion;
        EXPECT_EQ(InstallTrackingHandler(Beobachten, b->Browserfenster, s), noErr);
        spione_.emplace_back(b->Browserfenster, s);
        return *s;
    }

    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::SetScreenSize(1440, 900);
        saved_ = *G_origingParameterPtr;
        G_origingParameterPtr->Browserdodraganddrop = 0;
        G_origingParameterPtr->Editlimitdragtofinder = 0;
        G_origingParameterPtr->Browserdragimagecontent = 0;
        G_origingParameterPtr->Browserkeepselectionafterdrop = 1;
        G_origingParameterPtr->Browservisibledividers = 0;
        pv::alerts::AnswerAlertsWith(0);
        FileSandbox::Mkdir(from_);
        FileSandbox::Mkdir(to_);
        savedFavourites_ = G_folderptr->Favoritecount;
        for (SInt32 i = 0; i < kFavouritesMax; ++i) {
            savedAliases_[i] = G_folderptr->Favoritebrowseritems[i];
            G_folderptr->Favoritebrowseritems[i] = nullptr;
        }
        G_folderptr->Favoritecount = 0;
    }
    void TearDown() override {
        for (auto& [w, s] : spione_) {
            RemoveTrackingHandler(Beobachten, w);
            delete s;
        }
        spione_.clear();
        for (SInt32 i = 0; i < kFavouritesMax; ++i) {
            if (G_folderptr->Favoritebrowseritems[i]) DisposeHandle(G_folderptr->Favoritebrowseritems[i]);
            G_folderptr->Favoritebrowseritems[i] = savedAliases_[i];
        }
        G_folderptr->Favoritecount = savedFavourites_;
        for (Browserrec* b : browsers_) {
            Browserdragroutinenentfernen(b);
            DisposeWindow(b->Browserfenster);
            Browserlisteloeschen(b->Dateieintraege, b->Eintraganzahl);
            Browsertemploeschen(b);
            delete b;
        }
        G_anfbrowserptr->Naechstes = nullptr;
        *G_origingParameterPtr = saved_;
        pv::ui::driver::Reset();
    }
    // Entries of the browser's list, one per name (the items of `folder`,
    // or names of no file when `folder` is empty), in the given order, those
    // in `selected` selected.
    static void Eintraege(Browserrec& b, const std::string& folder, const Names& names, const Names& selected) {
        Browserdateirec** ende = &b.Dateieintraege;
        while (*ende) ende = &(*ende)->Naechster;
        for (const std::string& n : names) {
            auto* e = new Browserdateirec{};
            if (folder.empty()) {
                e->Dateiname = Str63(n);
            } else {
                const FSSpec s = FileSandbox::Spec(folder + "/" + n);
                e->Dateiname = s.name;
                e->Volumenummer = s.vRefNum;
                e->Elternordnerid = s.parID;
                e->Eintragsart = std::filesystem::is_directory(folder + "/" + n) ? 1 : 0;
            }
            e->Markiert = std::find(selected.begin(), selected.end(), n) != selected.end();
            *ende = e;
            ende = &e->Naechster;
            ++b.Eintraganzahl;
        }
    }
    // A browser window at `left` showing `folder`: its thumbnail area (0, 0)
    // to (400, 300), a grid of 4 columns of 100 x 100 cells, 3 rows visible,
    // and the drop area below it; the entries in name order, those in
    // `selected` selected.
    Browserrec* Browser(const std::string& folder, short left, const Names& selected = {}) {
        auto* b = new Browserrec;
        const Rect bounds{60, left, 460, SInt16(left + 415)};
        b->Browserfenster = NewCWindow(nullptr, &bounds, Str255("Browser"), true, documentProc, WindowRef(-1), true, 0);
        b->Ordnervol = FileSandbox::Spec(folder).vRefNum;
        b->Ordnerid = FileSandbox::DirID(folder);
        b->Drophoehe = 100;
        b->Zellenbreite = b->Zellenhoehe = 100;
        b->Spalten = 4;
        b->Sichtbarezeilen = 3;
        Eintraege(*b, folder, FileSandbox::List(folder), selected);
        Browserrec* letzter = G_anfbrowserptr;
        while (letzter->Naechstes) letzter = letzter->Naechstes;
        letzter->Naechstes = b;
        browsers_.push_back(b);
        Browserdragroutineninstallieren(b);
        return b;
    }
    // Gives the browser a left pane 100 wide: the folder tree list at the
    // top left (to 84 across, 183 down; a row of 18 pixels per folder of
    // `zeilen`: its icon at 2 to 18, its name at 20 to 80), the favourites
    // area below it (200 to 300 down), the thumbnails right of them (3
    // columns of 100 x 100 cells) and the drop area below (301 to 384 down).
    static void Einrichten(Browserrec* b, const Names& zeilen = {}) {
        b->Listebreite = 100;
        b->Favoritenhoehe = 100;
        b->Spalten = 3;
        b->Sichtbarezeilen = 3;
        for (size_t k = 0; k < zeilen.size(); ++k) {
            Browserrec::Ordnerzeile z;
            z.Vrefnum = FileSandbox::Spec(zeilen[k]).vRefNum;
            z.Dirid = FileSandbox::DirID(zeilen[k]);
            const SInt16 oben = SInt16(18 * k);
            z.Iconrect = Rect{oben, 2, SInt16(oben + 16), 18};
            z.Namerect = Rect{oben, 20, SInt16(oben + 18), 80};
            b->Ordnerzeilen.push_back(z);
        }
    }
    // Makes the folder the next favourite.
    static void Favorit(const std::string& ordner) {
        AliasHandle& a = G_folderptr->Favoritebrowseritems[G_folderptr->Favoritecount];
        ASSERT_EQ(Newaliasfuerordner(FileSandbox::Spec(ordner), a), noErr);
        ++G_folderptr->Favoritecount;
    }
    // Where things are in a browser laid out by Einrichten (window-local h, v).
    static constexpr SInt16 kFavoritH = 50, kFavoritV = 211, kFavoritenhintergrundV = 280, kDropV = 340;
    static SInt16 Zelleh(SInt32 i) { return SInt16(100 + (i % 3) * 100); }
    static SInt16 Zellev(SInt32 i) { return SInt16((i / 3) * 100); }
    static SInt16 Droph(SInt32 p) { return SInt16(82 * p + 10); }
    // An item of another program's drag: a file's 'hfs ' record, or text.
    static pv::ui::drag::ForeignItem Hfs(const std::string& pfad) {
        const FSSpec s = FileSandbox::Spec(pfad);
        std::vector<UInt8> hfs(80, 0);
        hfs[10] = UInt8(UInt16(s.vRefNum) >> 8);
        hfs[11] = UInt8(s.vRefNum);
        for (int i = 0; i < 4; ++i) hfs[12 + i] = UInt8(UInt32(s.parID) >> (24 - 8 * i));
        std::copy(&s.name[0], &s.name[0] + s.name[0] + 1, hfs.begin() + 16);
        return {{FourCC("hfs "), hfs}};
    }
    static pv::ui::drag::ForeignItem Text(const char (&typ)[5], const std::string& utf8) {
        std::vector<UInt8> d(utf8.begin(), utf8.end());
        if (FourCC(typ) == FourCC("utxt")) {
            const std::u16string u = pv::text::Utf8ToUtf16(utf8);
            d.resize(u.size() * 2);
            std::memcpy(d.data(), u.data(), d.size());
        }
        return {{FourCC(typ), d}};
    }
    static bool Weiss(WindowRef w, SInt16 h, SInt16 v) {
        GrafPtr alt = nullptr;
        GetPort(&alt);
        SetPortWindowPort(w);
        RGBColor c{};
        GetCPixel(h, v, &c);
        SetPort(alt);
        return c.red == 0xFFFF && c.green == 0xFFFF && c.blue == 0xFFFF;
    }
    // The global point of the window-local point.
    static Point Global(WindowRef w, short h, short v) {
        Point p{v, h};
        GrafPtr alt = nullptr;
        GetPort(&alt);
        SetPortWindowPort(w);
        LocalToGlobal(&p);
        SetPort(alt);
        return p;
    }
    static void Ziehen(Browserrec* quelle, Point von, Point nach, EventModifiers tasten = 0) {
        pv::ui::driver::MouseDown(von, tasten);
        EventRecord e{};
        ASSERT_TRUE(GetNextEvent(mDownMask, &e));
        pv::ui::driver::MoveMouse(Point{SInt16((von.v + nach.v) / 2), SInt16((von.h + nach.h) / 2)}, tasten);
        pv::ui::driver::MoveMouse(nach, tasten);
        pv::ui::driver::MouseUp(nach, tasten);
        Browserdragstarten(quelle, e);
    }
};

TEST_F(BrowserDrags, ADragOfSelectedEntriesCarriesFilesAndTheEntryBlock) {
    for (const char* n : {"a.jpg", "b.jpg", "c d.jpg"}) FileSandbox::Write(from_ + "/" + n, n);
    FInfo info{};
    const FSSpec a = FileSandbox::Spec(from_ + "/a.jpg");
    info.fdType = FourCC("TEST");
    info.fdCreator = FourCC("ABCD");
    ASSERT_EQ(FSpSetFInfo(&a, &info), noErr);
    Browserrec* b = Browser(from_, 20, {"a.jpg", "c d.jpg"});
    // Only the first row is in view: the third entry is dragged but adds
    // no cell to the outline.
    b->Spalten = 2;
    b->Sichtbarezeilen = 1;
    const Rect bounds{60, 600, 400, 1000};
    WindowRef ziel = NewCWindow(nullptr, &bounds, Str255("Target"), true, documentProc, WindowRef(-1), true, 0);
    Gesehen g;
    DragReceiveHandlerUPP receive = NewDragReceiveHandlerUPP(Ansehen);
    ASSERT_EQ(InstallReceiveHandler(receive, ziel, &g), noErr);
    Ziehen(b, Global(b->Browserfenster, 50, 50), Global(ziel, 100, 100));
    RemoveReceiveHandler(receive, ziel);
    DisposeDragReceiveHandlerUPP(receive);
    DisposeWindow(ziel);

    ASSERT_EQ(g.items.size(), 2u);
    const Names names{"a.jpg", "c d.jpg"};
    for (size_t i = 0; i < 2; ++i) {
        const Flavour* hfs = Finden(g.items[i], "hfs ");
        ASSERT_NE(hfs, nullptr) << i;
        ASSERT_EQ(hfs->data.size(), 80u);
        EXPECT_EQ(hfs->flags, FlavorFlags(flavorNotSaved));
        const std::string name(hfs->data.begin() + 17, hfs->data.begin() + 17 + hfs->data[16]);
        EXPECT_EQ(name, names[i]);
        const SInt32 parid = SInt32(UInt32(hfs->data[12]) << 24 | UInt32(hfs->data[13]) << 16 |
                                    UInt32(hfs->data[14]) << 8 | hfs->data[15]);
        EXPECT_EQ(parid, FileSandbox::DirID(from_));
        EXPECT_EQ(SInt16(hfs->data[10] << 8 | hfs->data[11]), a.vRefNum);
        const Flavour* furl = Finden(g.items[i], "furl");
        ASSERT_NE(furl, nullptr);
        EXPECT_EQ(std::string(furl->data.begin(), furl->data.end()),
                  "file://" + from_ + (i == 0 ? "/a.jpg" : "/c%20d.jpg"));
    }
    const Flavour* hfs = Finden(g.items[0], "hfs ");
    EXPECT_EQ(std::string(hfs->data.begin(), hfs->data.begin() + 8), "TESTABCD");
    const Flavour* brsw = Finden(g.items[0], "brsw");
    ASSERT_NE(brsw, nullptr);
    EXPECT_EQ(brsw->flags, FlavorFlags(flavorSenderOnly | flavorNotSaved));
    EXPECT_EQ(brsw->data.size(), 2 * kBrowsereintraggroesse);
    EXPECT_EQ(Finden(g.items[1], "brsw"), nullptr);
    const std::vector<Abgelegtereintrag> e = bd::Eintraegeausblock(brsw->data);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(Str255(e[1].Name).str(), "c d.jpg");
    EXPECT_EQ(e[0].Datengroesse, 5);
    EXPECT_EQ(e[0].Dateityp, FourCC("TEST"));
    EXPECT_EQ(e[0].Creator, FourCC("ABCD"));
    // The outline is the one visible dragged cell.
    EXPECT_EQ(g.bounds[0].right - g.bounds[0].left, 100);
    EXPECT_EQ(g.bounds[0].bottom - g.bounds[0].top, 100);
}

TEST_F(BrowserDrags, ADropListDragCarriesItsFilesAndTheMarker) {
    for (const char* n : {"a.jpg", "b.jpg", "c.jpg"}) FileSandbox::Write(from_ + "/" + n, n);
    Browserrec* b = Browser(to_, 20);
    for (const char* n : {"a.jpg", "b.jpg", "c.jpg"}) {
        Browserrec::Dropitem d;
        d.spec = FileSandbox::Spec(from_ + "/" + n);
        d.typ = FourCC("JPEG");
        d.selected = n[0] != 'b';
        b->Dropliste.push_back(d);
    }
    const Rect bounds{60, 600, 400, 1000};
    WindowRef ziel = NewCWindow(nullptr, &bounds, Str255("Target"), true, documentProc, WindowRef(-1), true, 0);
    Gesehen g;
    DragReceiveHandlerUPP receive = NewDragReceiveHandlerUPP(Ansehen);
    ASSERT_EQ(InstallReceiveHandler(receive, ziel, &g), noErr);
    pv::ui::driver::MouseDown(Global(b->Browserfenster, 40, 340));
    EventRecord e{};
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
    pv::ui::driver::MoveMouse(Global(ziel, 100, 100));
    pv::ui::driver::MouseUp(Global(ziel, 100, 100));
    Browserdropdragstarten(b, e);
    RemoveReceiveHandler(receive, ziel);
    DisposeDragReceiveHandlerUPP(receive);
    DisposeWindow(ziel);
    ASSERT_EQ(g.items.size(), 2u);
    const Flavour* drsw = Finden(g.items[0], "drsw");
    ASSERT_NE(drsw, nullptr);
    EXPECT_EQ(drsw->data, (std::vector<UInt8>{0, 0, 0, 3}));
    EXPECT_EQ(drsw->flags, FlavorFlags(flavorSenderOnly | flavorNotSaved));
    const Flavour* hfs = Finden(g.items[1], "hfs ");
    ASSERT_NE(hfs, nullptr);
    EXPECT_EQ(std::string(hfs->data.begin() + 17, hfs->data.begin() + 22), "c.jpg");
    // The outline spans the first and the third cell: 82 + 82 + 80 pixels.
    EXPECT_EQ(g.bounds[0].right - g.bounds[0].left, 244);
    EXPECT_EQ(g.bounds[0].bottom - g.bounds[0].top, 80);
}

// Files from another program join the drop list at the mark; items dragged
// within the drop list move to the mark.
TEST_F(BrowserDrags, TheDropListTakesFilesAndReordersItsItems) {
    for (const char* n : {"x.jpg", "y z.jpg", "w.jpg"}) FileSandbox::Write(from_ + "/" + n, n);
    Browserrec* b = Browser(to_, 20);
    Browserrec::Dropitem x;
    x.spec = FileSandbox::Spec(from_ + "/x.jpg");
    b->Dropliste.push_back(x);
    auto namen = [&] {
        Names n;
        for (const auto& d : b->Dropliste) n.push_back(Str255(d.spec.name).str());
        return n;
    };
    auto url = [&](const std::string& n) {
        std::string u = "file://" + from_ + "/" + n;
        if (n == "y z.jpg") u = "file://" + from_ + "/y%20z.jpg";
        return pv::ui::drag::ForeignItem{{FourCC("furl"), std::vector<UInt8>(u.begin(), u.end())}};
    };
    EXPECT_TRUE(pv::ui::drag::DeliverForeignDrop(Global(b->Browserfenster, 10, 340), {url("y z.jpg"), url("w.jpg")}));
    EXPECT_EQ(namen(), (Names{"y z.jpg", "w.jpg", "x.jpg"}));
    // Dropped again, files already in the list are not added twice.
    pv::ui::drag::DeliverForeignDrop(Global(b->Browserfenster, 300, 340), {url("w.jpg")});
    EXPECT_EQ(namen().size(), 3u);
    // The first item dragged behind the last.
    b->Dropliste[0].selected = true;
    const Point von = Global(b->Browserfenster, 40, 340), nach = Global(b->Browserfenster, 3 * 82 + 10, 340);
    pv::ui::driver::MouseDown(von);
    EventRecord e{};
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
    pv::ui::driver::MoveMouse(Point{von.v, SInt16(von.h + 100)});
    pv::ui::driver::MoveMouse(nach);
    pv::ui::driver::MouseUp(nach);
    Browserdropdragstarten(b, e);
    EXPECT_EQ(namen(), (Names{"w.jpg", "x.jpg", "y z.jpg"}));
    EXPECT_FALSE(b->Drophilite);
}

// With "browser drag image content" one selected image travels as its
// picture alone; two selected entries travel as files.
TEST_F(BrowserDrags, OneImageCanTravelAsItsPicture) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick missing";
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "12x7", "xc:red", from_ + "/red.png"}));
    FileSandbox::Write(from_ + "/text.txt", "not an image");
    G_origingParameterPtr->Browserdragimagecontent = 1;
    struct Fall {
        Names selected;
        bool picture;
    };
    for (const Fall& f : {Fall{{"red.png"}, true}, Fall{{"red.png", "text.txt"}, false}, Fall{{"text.txt"}, false}}) {
        Browserrec b{};
        Eintraege(b, from_, FileSandbox::List(from_), f.selected);
        DragRef drag = nullptr;
        ASSERT_EQ(NewDrag(&drag), noErr);
        DragItemRef item = 0;
        EXPECT_EQ(Browserdragdatenhinzufuegen(&b, drag, item), noErr);
        EXPECT_EQ(item, 1u);
        UInt16 n = 0;
        CountDragItems(drag, &n);
        EXPECT_EQ(n, f.picture ? 1 : f.selected.size());
        Size size = 0;
        EXPECT_EQ(GetFlavorDataSize(drag, 1, FourCC("PICT"), &size) == noErr && size > 10, f.picture);
        EXPECT_EQ(GetFlavorDataSize(drag, 1, FourCC("brsw"), &size) == noErr, !f.picture);
        EXPECT_EQ(GetFlavorDataSize(drag, 1, FourCC("hfs "), &size) == noErr, !f.picture);
        DisposeDrag(drag);
        Browserlisteloeschen(b.Dateieintraege, b.Eintraganzahl);
    }
}

TEST_F(BrowserDrags, AboveFiveHundredEntriesTheLimitLeavesOnlyTheEntryBlock) {
    Browserrec b{};
    Names namen;
    for (int i = 0; i < 501; ++i) namen.push_back("x" + std::to_string(i));
    Eintraege(b, "", namen, namen);
    for (bool limit : {false, true}) {
        G_origingParameterPtr->Editlimitdragtofinder = limit;
        DragRef drag = nullptr;
        ASSERT_EQ(NewDrag(&drag), noErr);
        DragItemRef item = 0;
        EXPECT_EQ(Browserdragdatenhinzufuegen(&b, drag, item), noErr);
        EXPECT_EQ(item, 1u);
        UInt16 n = 0;
        CountDragItems(drag, &n);
        EXPECT_EQ(n, limit ? 1 : 501);
        DisposeDrag(drag);
    }
    Browserlisteloeschen(b.Dateieintraege, b.Eintraganzahl);
}

TEST_F(BrowserDrags, TheCopyMoveRule) {
    struct Fall {
        EventModifiers tasten;
        SInt16 quelle, ziel;
        bool immerverschieben;
        SInt16 soll;
    };
    const Fall faelle[] = {
        {0, -1, -1, false, bd::kVerschieben},      {0, -1, -2, false, bd::kKopieren},
        {0, -1, -2, true, bd::kVerschieben},       {optionKey, -1, -1, true, bd::kKopieren},
        {optionKey | cmdKey, -1, -1, false, bd::kAlias},
    };
    for (const Fall& f : faelle) {
        G_origingParameterPtr->Browserdodraganddrop = f.immerverschieben;
        EXPECT_EQ(bd::Kopiermodus(f.tasten, f.quelle, f.ziel), f.soll) << f.tasten << " " << f.ziel;
    }
}

// Files dragged from one browser onto another: onto its background they go
// into the folder it shows, onto a folder entry's corner into that folder;
// nothing happens on disk until the idle pass copies.
TEST_F(BrowserDrags, DroppedFilesAreMovedCopiedOrAliasedOnDisk) {
    struct Fall {
        EventModifiers tasten;
        bool aufordner;
        bool quellebleibt;
        const char* ziel;
    };
    const Fall faelle[] = {
        {0, false, false, ""},
        {optionKey, false, true, ""},
        {0, true, false, "/album"},
        {optionKey, true, true, "/album"},
        {optionKey | cmdKey, true, true, "/album"},
    };
    for (const Fall& f : faelle) {
        std::filesystem::remove_all(from_);
        std::filesystem::remove_all(to_);
        FileSandbox::Write(from_ + "/a.jpg", "aaa");
        FileSandbox::Write(from_ + "/b.jpg", "bbb");
        FileSandbox::Mkdir(to_ + "/album");
        Browserrec* a = Browser(from_, 20, {"a.jpg"});
        Browserrec* b = Browser(to_, 600);
        const Point nach = f.aufordner ? Global(b->Browserfenster, 10, 10) : Global(b->Browserfenster, 250, 150);
        Ziehen(a, Global(a->Browserfenster, 50, 50), nach, f.tasten);
        EXPECT_TRUE(FileSandbox::Exists(from_ + "/a.jpg"));
        EXPECT_TRUE(a->Ordnerablage.empty() && a->Eigenablage.empty());
        Browsercopy(b);
        const std::string ziel = to_ + f.ziel + "/a.jpg";
        EXPECT_TRUE(FileSandbox::Exists(ziel)) << f.tasten << f.ziel;
        EXPECT_EQ(FileSandbox::Exists(from_ + "/a.jpg"), f.quellebleibt) << f.tasten << f.ziel;
        EXPECT_TRUE(FileSandbox::Exists(from_ + "/b.jpg"));
        if (f.tasten == (optionKey | cmdKey)) {
            FInfo info{};
            const FSSpec s = FileSandbox::Spec(ziel);
            ASSERT_EQ(FSpGetFInfo(&s, &info), noErr);
            EXPECT_NE(info.fdFlags & 0x8000, 0);
        } else {
            EXPECT_EQ(FileSandbox::Read(ziel), "aaa");
        }
        TearDown();
        browsers_.clear();
        SetUp();
    }
}

TEST_F(BrowserDrags, DropsOntoTheFilesOwnFolderDoNothing) {
    FileSandbox::Write(from_ + "/a.jpg", "aaa");
    FileSandbox::Mkdir(from_ + "/album");
    Browserrec* a = Browser(from_, 20, {"a.jpg"});
    // The background of its own window (nothing is recorded), then a
    // second browser of the same folder (its copy leaves the files).
    Ziehen(a, Global(a->Browserfenster, 50, 50), Global(a->Browserfenster, 250, 250));
    Browserrec* b = Browser(from_, 600);
    Ziehen(a, Global(a->Browserfenster, 50, 50), Global(b->Browserfenster, 250, 250));
    EXPECT_TRUE(a->Ordnerablage.empty() && a->Eigenablage.empty());
    for (Browserrec* x : {a, b}) Browsercopy(x);
    EXPECT_EQ(FileSandbox::List(from_), (Names{"a.jpg", "album"}));
    EXPECT_EQ(FileSandbox::Read(from_ + "/a.jpg"), "aaa");
}

// Files dropped on a window that is closed before the idle pass copies
// them (a close typed right after the drop) are moved all the same, never
// forgotten.
TEST_F(BrowserDrags, AWindowClosedRightAfterADropStillTakesTheFiles) {
    FileSandbox::Write(from_ + "/a.jpg", "aaa");
    Browserrec* a = Browser(from_, 20, {"a.jpg"});
    Browserrec* b = Browser(to_, 600);
    Ziehen(a, Global(a->Browserfenster, 50, 50), Global(b->Browserfenster, 250, 150));
    ASSERT_FALSE(b->Eigenablage.empty());
    Browserfensterschliessen(b->Browserfenster);
    EXPECT_EQ(FileSandbox::Read(to_ + "/a.jpg"), "aaa");
    EXPECT_FALSE(FileSandbox::Exists(from_ + "/a.jpg"));
    EXPECT_TRUE(b->Eigenablage.empty());
}

// A browser whose folder lies on a read-only volume takes no drop: the
// files stay where they were (also in a move) and one beep says so.
TEST_F(BrowserDrags, ABrowserOnALockedVolumeTakesNoDrop) {
    FileSandbox::Write(from_ + "/a.jpg", "aaa");
    Browserrec* a = Browser(from_, 20, {"a.jpg"});
    Browserrec* b = Browser(to_, 600);
    Ziehen(a, Global(a->Browserfenster, 50, 50), Global(b->Browserfenster, 250, 150));
    ASSERT_FALSE(b->Eigenablage.empty());
    b->Volumegesperrt = true;
    pv::ui::detail::ResetSysBeepCount();
    Browsercopy(b);
    EXPECT_EQ(pv::ui::detail::SysBeepCount(), 1);
    EXPECT_TRUE(b->Eigenablage.empty());
    EXPECT_EQ(FileSandbox::List(to_), Names{});
    EXPECT_EQ(FileSandbox::Read(from_ + "/a.jpg"), "aaa");
    b->Volumegesperrt = false;
    pv::ui::detail::ResetSysBeepCount();
}

TEST_F(BrowserDrags, OurEntryBlockFromAnotherProcessIsRefused) {
    FileSandbox::Write(from_ + "/a.jpg", "aaa");
    Browserrec* a = Browser(from_, 20, {"a.jpg"});
    Browserrec* b = Browser(to_, 600);
    const std::vector<UInt8> block = bd::Eintragblock(a);
    ASSERT_EQ(block.size(), kBrowsereintraggroesse);
    std::vector<UInt8> hfs(80, 0);
    const FSSpec s = FileSandbox::Spec(from_ + "/a.jpg");
    hfs[10] = UInt8(UInt16(s.vRefNum) >> 8);
    hfs[11] = UInt8(s.vRefNum);
    for (int i = 0; i < 4; ++i) hfs[12 + i] = UInt8(UInt32(s.parID) >> (24 - 8 * i));
    std::copy(&s.name[0], &s.name[0] + s.name[0] + 1, hfs.begin() + 16);
    const pv::ui::drag::ForeignItem item{{FourCC("brsw"), block}, {FourCC("hfs "), hfs}};
    for (EventModifiers tasten : {EventModifiers(0), EventModifiers(optionKey)}) {
        pv::ui::drag::DeliverForeignDrop(Global(b->Browserfenster, 250, 150), {item}, tasten);
        EXPECT_TRUE(b->Ordnerablage.empty() && b->Eigenablage.empty());
        Browsercopy(b);
    }
    EXPECT_EQ(FileSandbox::List(to_), Names{});
    EXPECT_TRUE(FileSandbox::Exists(from_ + "/a.jpg"));
}

// Files from another program (only 'hfs ') reach the drop area and the
// favourites' background; over the folder list, folder entries, the
// thumbnails and a favourite they find no place (cursor 158 there, or the
// drop changes nothing).
TEST_F(BrowserDrags, FilesFromAnotherProgramReachOnlyTheDropAreaAndTheFavourites) {
    FileSandbox::Write(from_ + "/a.jpg", "aaa");
    FileSandbox::Mkdir(from_ + "/sub");
    FileSandbox::Mkdir(to_ + "/album");
    const std::string fav = box_.Path("work/fav");
    FileSandbox::Mkdir(fav);
    Browserrec* b = Browser(to_, 600);
    Einrichten(b, {to_ + "/album"});
    Favorit(fav);
    Spion& spion = Beobachter(b);
    struct Fall {
        const char* was;
        SInt16 h, v;
        EventModifiers tasten;
        const char* datei;
        SInt16 cursor;
        size_t dropliste;
        SInt32 favoriten;
    };
    const Fall faelle[] = {
        {"folder row", 10, 8, 0, "a.jpg", bd::kKeinablegen, 0, 1},
        {"folder entry", SInt16(Zelleh(0) + 5), 5, 0, "a.jpg", bd::kKeinablegen, 0, 1},
        {"thumbnail background", 350, 150, 0, "a.jpg", bd::kKeinablegen, 0, 1},
        {"favourite", kFavoritH, kFavoritV, 0, "a.jpg", bd::kVerschieben, 0, 1},
        {"favourite, option", kFavoritH, kFavoritV, optionKey, "a.jpg", bd::kKopieren, 0, 1},
        {"drop area", Droph(0), kDropV, 0, "a.jpg", bd::kVerschieben, 1, 1},
        {"favourites background", kFavoritH, kFavoritenhintergrundV, 0, "sub", bd::kVerschieben, 1, 2},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        pv::ui::drag::DeliverForeignDrop(Global(b->Browserfenster, f.h, f.v), {Hfs(from_ + "/" + f.datei)}, f.tasten);
        ASSERT_FALSE(spion.cursors.empty());
        EXPECT_EQ(spion.cursors.back(), f.cursor);
        EXPECT_EQ(b->Dropliste.size(), f.dropliste);
        EXPECT_EQ(G_folderptr->Favoritecount, f.favoriten);
        EXPECT_TRUE(b->Ordnerablage.empty() && b->Eigenablage.empty());
        Browsercopy(b);
        EXPECT_EQ(FileSandbox::List(from_), (Names{"a.jpg", "sub"}));
        EXPECT_EQ(G_mausform, bd::kVerschieben);
    }
}

// Entries of one browser dropped on a folder row or a favourite of another
// go into that folder; the row and the favourite are drawn highlighted
// while they are the target and plain again afterwards.
TEST_F(BrowserDrags, EntriesDroppedOnAFolderRowOrAFavouriteGoThere) {
    const std::string fav = box_.Path("work/fav");
    struct Fall {
        const char* was;
        SInt16 h, v;
        EventModifiers tasten;
        SInt16 cursor;
        std::string ziel;
        bool quellebleibt;
        const char* gezeichnet;
        SInt32 nummer;
    };
    const Fall faelle[] = {
        {"folder row icon", 10, 8, 0, bd::kVerschieben, to_ + "/album", false, "Drawblisteitem", 0},
        {"folder row name, option", 50, 8, optionKey, bd::kKopieren, to_ + "/album", true, "Drawblisteitem", 0},
        {"second folder row", 50, 26, 0, bd::kVerschieben, to_ + "/other", false, "Drawblisteitem", 1},
        {"favourite", kFavoritH, kFavoritV, 0, bd::kVerschieben, fav, false, "Redrawonefavorite", 0},
        {"favourite, option and command", kFavoritH, kFavoritV, optionKey | cmdKey, bd::kAlias, fav, true,
         "Redrawonefavorite", 0},
        {"thumbnail background, option", 350, 150, optionKey, bd::kKopieren, to_, true, nullptr, 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        std::filesystem::remove_all(box_.Path("work"));
        FileSandbox::Write(from_ + "/a.jpg", "aaa");
        FileSandbox::Mkdir(to_ + "/album");
        FileSandbox::Mkdir(to_ + "/other");
        FileSandbox::Mkdir(fav);
        Browserrec* a = Browser(from_, 20, {"a.jpg"});
        Browserrec* b = Browser(to_, 600);
        Einrichten(b, {to_ + "/album", to_ + "/other"});
        Favorit(fav);
        Spion& spion = Beobachter(b);
        SInt32 hervorgehoben = -1;  // the folder row drawn as the target
        SInt32 favorit = -1;        // the favourite drawn as the target
        spion.beiSchritt = [&] {
            if (b->Ordnerzeilehilite) hervorgehoben = b->Ordnerzeilenummer;
            if (b->Favorithilite) favorit = b->Favoritindex;
        };
        Ziehen(a, Global(a->Browserfenster, 50, 50), Global(b->Browserfenster, f.h, f.v), f.tasten);
        ASSERT_FALSE(spion.cursors.empty());
        EXPECT_EQ(spion.cursors.back(), f.cursor);
        if (f.gezeichnet && std::string(f.gezeichnet) == "Drawblisteitem") {
            EXPECT_EQ(hervorgehoben, f.nummer);
        } else if (f.gezeichnet) {
            EXPECT_EQ(favorit, f.nummer);
        }
        EXPECT_FALSE(b->Ordnerzeilehilite || b->Favorithilite || b->Listehilite || b->Favoritenhilite);
        EXPECT_TRUE(FileSandbox::Exists(from_ + "/a.jpg"));
        Browsercopy(b);
        EXPECT_TRUE(FileSandbox::Exists(f.ziel + "/a.jpg"));
        EXPECT_EQ(FileSandbox::Exists(from_ + "/a.jpg"), f.quellebleibt);
        TearDown();
        browsers_.clear();
        SetUp();
    }
    // Onto the background of the window they come from: no place.
    FileSandbox::Write(from_ + "/a.jpg", "aaa");
    Browserrec* a = Browser(from_, 20, {"a.jpg"});
    Spion& spion = Beobachter(a);
    Ziehen(a, Global(a->Browserfenster, 50, 50), Global(a->Browserfenster, 250, 250));
    ASSERT_FALSE(spion.cursors.empty());
    EXPECT_EQ(spion.cursors.back(), bd::kKeinablegen);
}

// Keywords dropped on a file entry go into its IPTC keywords, or into those
// of every selected file when it is selected; a 'TEXT' item of one byte
// is no keyword, a 'utxt' item of one character (2 bytes) is; a drop on a
// folder or on no entry changes nothing.
TEST_F(BrowserDrags, DroppedKeywordsGoToTheFramedFileOrToEverySelectedFile) {
    if (!pvtool::Vorhanden("/usr/bin/exiftool") || !pvtool::Vorhanden(pvtool::kConvert))
        GTEST_SKIP() << "exiftool or ImageMagick is missing";
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "8x6", "xc:navy", to_ + "/a.jpg"}));
    for (const char* n : {"b.jpg", "c.jpg"}) std::filesystem::copy_file(to_ + "/a.jpg", to_ + "/" + n);
    FileSandbox::Mkdir(to_ + "/album");
    // Entries: a.jpg, album, b.jpg, c.jpg.
    Browserrec* b = Browser(to_, 600, {"a.jpg", "b.jpg"});
    Einrichten(b);
    // One line per file ("-" without keywords).
    auto keywords = [&] {
        std::string aus;
        EXPECT_TRUE(pvtool::Ausfuehren({"/usr/bin/exiftool", "-T", "-IPTC:Keywords", to_ + "/a.jpg", to_ + "/b.jpg",
                                        to_ + "/c.jpg"},
                                       &aus));
        Names k;
        for (size_t an = 0; an < aus.size();) {
            const size_t ende = aus.find('\n', an);
            const std::string zeile = aus.substr(an, ende - an);
            k.push_back(zeile == "-" ? "" : zeile);
            an = ende == std::string::npos ? aus.size() : ende + 1;
        }
        return k;
    };
    // The frame of the target cell (entry 3: its top edge) is drawn in XOR
    // while the pointer is over it.
    Spion& spion = Beobachter(b);
    std::vector<bool> gerahmt;
    spion.beiSchritt = [&] { gerahmt.push_back(!Weiss(b->Browserfenster, 150, 102)); };
    struct Fall {
        const char* was;
        std::vector<pv::ui::drag::ForeignItem> items;
        SInt32 eintrag;
        Names erwartet;
    };
    const Fall faelle[] = {
        {"onto a selected file", {Text("utxt", "sea")}, 0, {"sea", "sea", ""}},
        {"onto an unselected file, one byte first", {Text("TEXT", "x"), Text("TEXT", "sky")}, 3, {"sea", "sea", "sky"}},
        {"one character of Unicode text", {Text("utxt", "\xC3\xBC")}, 3, {"sea", "sea", "sky, \xC3\xBC"}},
        {"onto a folder", {Text("utxt", "sun")}, 1, {"sea", "sea", "sky, \xC3\xBC"}},
        {"onto no entry", {Text("utxt", "sun")}, 5, {"sea", "sea", "sky, \xC3\xBC"}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        gerahmt.clear();
        pv::ui::drag::DeliverForeignDrop(Global(b->Browserfenster, SInt16(Zelleh(f.eintrag) + 50),
                                                SInt16(Zellev(f.eintrag) + 50)),
                                         f.items);
        EXPECT_EQ(keywords(), f.erwartet);
        EXPECT_EQ(gerahmt, std::vector<bool>{f.eintrag == 3});
        EXPECT_TRUE(Weiss(b->Browserfenster, 150, 102));
        EXPECT_FALSE(b->Zellegerahmt || b->Thumbhilite);
    }
    // The keyword palette's items: exactly 256 bytes each, a length-prefixed
    // string; others are no keywords.
    const Rect bounds{60, 20, 400, 420};
    WindowRef quelle = NewCWindow(nullptr, &bounds, Str255("Keywords"), true, documentProc, WindowRef(-1), true, 0);
    const Point von = Global(quelle, 50, 50), nach = Global(b->Browserfenster, SInt16(Zelleh(3) + 50), SInt16(Zellev(3) + 50));
    pv::ui::driver::MouseDown(von);
    EventRecord e{};
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
    pv::ui::driver::MoveMouse(nach);
    pv::ui::driver::MouseUp(nach);
    DragRef drag = nullptr;
    ASSERT_EQ(NewDrag(&drag), noErr);
    UInt8 wort[256] = {4, 'w', 'a', 'v', 'e'};
    ASSERT_EQ(AddDragItemFlavor(drag, 1, FourCC("keyW"), wort, 256, flavorSenderOnly), noErr);
    const UInt8 kurz[5] = {4, 'c', 'a', 'l', 'm'};
    ASSERT_EQ(AddDragItemFlavor(drag, 2, FourCC("keyW"), kurz, 5, flavorSenderOnly), noErr);
    EXPECT_EQ(TrackDrag(drag, &e, nullptr), noErr);
    DisposeDrag(drag);
    DisposeWindow(quelle);
    EXPECT_EQ(keywords(), (Names{"sea", "sea", "sky, \xC3\xBC, wave"}));
}

// With "browser keyword change label" each file that takes the keywords gets
// the label 8 - "browser keyword label" and the browser is read again; the
// first file that fails stops the rest, and the IPTC panel reads its file
// again.
TEST_F(BrowserDrags, KeywordsCanLabelTheFilesAndStopAtTheFirstFailure) {
    FileSandbox::Write(to_ + "/a.dat", "aaa");
    // A JPEG that ends before its image data cannot take metadata.
    const std::string kaputt("\xFF\xD8\xFF\xFE\x00\x04" "ab", 8);
    FileSandbox::Write(to_ + "/b.jpg", kaputt);
    FileSandbox::Write(to_ + "/c.dat", "ccc");
    // Entries: a.dat, b.jpg, c.dat; the palette made a.dat the target.
    Browserrec* b = Browser(to_, 600, {"a.dat", "b.jpg", "c.dat"});
    b->Keywordzielindex = 0;
    b->Iptcdateiname = Str255("a.dat");
    G_origingParameterPtr->Browserkeywordchangelabel = 1;
    G_origingParameterPtr->Browserkeywordlabel = 3;
    Ptr liste = NewPtrClear(4 + 40 * 256);
    ASSERT_NE(liste, nullptr);
    const SInt32 eins = 1;
    std::memcpy(liste, &eins, 4);
    std::memcpy(liste + 4, "\x04wave", 5);
    Browsersetkeyword(b, liste);
    auto label = [&](const char* n) {
        SInt32 l = -1;
        const FSSpec s = FileSandbox::Spec(to_ + "/" + n);
        EXPECT_EQ(originGetFileLabel(s, l), noErr);
        return l;
    };
    EXPECT_EQ(label("a.dat"), 5);
    EXPECT_EQ(label("b.jpg"), 0);
    EXPECT_EQ(label("c.dat"), 0);
    EXPECT_EQ(FileSandbox::Read(to_ + "/b.jpg"), kaputt);
    // The browser read its folder again: its entries show the new label.
    ASSERT_EQ(b->Eintraganzahl, 3);
    EXPECT_EQ(b->Dateieintraege->Dateiname.str(), "a.dat");
    EXPECT_EQ(b->Dateieintraege->Etikett, 5);
    EXPECT_TRUE(b->Iptcdateiname.empty());
    // An empty list does nothing at all.
    std::memset(liste, 0, 4);
    b->Iptcdateiname = Str255("a.dat");
    Browsersetkeyword(b, liste);
    EXPECT_FALSE(b->Iptcdateiname.empty());
    DisposePtr(liste);
}

// Files from another program dropped at mark 2 of the drop list take places
// 2, 3 and 4.
TEST_F(BrowserDrags, ThreeFilesDroppedAtMarkTwoTakePlacesTwoToFour) {
    for (const char* n : {"p.jpg", "q.jpg", "r.jpg", "1.jpg", "2.jpg", "3.jpg"}) FileSandbox::Write(from_ + "/" + n, n);
    Browserrec* b = Browser(to_, 600);
    Einrichten(b);
    for (const char* n : {"p.jpg", "q.jpg", "r.jpg"}) {
        Browserrec::Dropitem d;
        d.spec = FileSandbox::Spec(from_ + "/" + n);
        b->Dropliste.push_back(d);
    }
    pv::ui::drag::DeliverForeignDrop(Global(b->Browserfenster, Droph(2), kDropV),
                                     {Hfs(from_ + "/1.jpg"), Hfs(from_ + "/2.jpg"), Hfs(from_ + "/3.jpg")});
    Names namen;
    for (const auto& d : b->Dropliste) namen.push_back(Str255(d.spec.name).str());
    EXPECT_EQ(namen, (Names{"p.jpg", "q.jpg", "1.jpg", "2.jpg", "3.jpg", "r.jpg"}));
    EXPECT_EQ(b->Dropliste[2].datenlaenge, 5);
    EXPECT_EQ(b->Dropmarke, -1);
    EXPECT_FALSE(b->Drophilite || b->Dropmarkegezeigt);
}

// While entries are dragged over a browser, its folder entries carry the
// drop mark (icon 800) and the drop area shows the insertion line where
// they would go, moving with the pointer; both go when the drag leaves, and
// the window's pixels are as before.
TEST_F(BrowserDrags, TheInsertionLineAndTheDropMarksComeAndGo) {
    FileSandbox::Write(from_ + "/a.jpg", "aaa");
    for (const char* n : {"p.jpg", "q.jpg", "r.jpg"}) FileSandbox::Write(from_ + "/" + n, n);
    FileSandbox::Mkdir(to_ + "/album");
    Browserrec* a = Browser(from_, 20, {"a.jpg"});
    Browserrec* b = Browser(to_, 600);
    Einrichten(b);
    for (const char* n : {"p.jpg", "q.jpg", "r.jpg"}) {
        Browserrec::Dropitem d;
        d.spec = FileSandbox::Spec(from_ + "/" + n);
        b->Dropliste.push_back(d);
    }
    const WindowRef w = b->Browserfenster;
    // The lines before cells 1 and 2 (2 pixels wide), and a blue pixel of
    // the mark on the folder entry (entry 0).
    auto linie = [&](SInt32 p) { return !Weiss(w, SInt16(82 * p - 1), kDropV) && !Weiss(w, SInt16(82 * p), kDropV); };
    auto marke = [&] { return !Weiss(w, SInt16(Zelleh(0) + 2 + 6), SInt16(Zellev(0) + 2 + 2)); };
    struct Schritt {
        SInt32 mark;
        bool linie1, linie2, marke;
    };
    std::vector<Schritt> schritte;
    Spion& spion = Beobachter(b);
    spion.beiSchritt = [&] { schritte.push_back({b->Dropmarke, linie(1), linie(2), marke()}); };
    const Point von = Global(a->Browserfenster, 50, 50);
    pv::ui::driver::MouseDown(von);
    EventRecord e{};
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
    pv::ui::driver::MoveMouse(Global(w, Droph(1), kDropV));
    pv::ui::driver::MoveMouse(Global(w, Droph(2), kDropV));
    pv::ui::driver::MouseUp(Global(w, Droph(2), kDropV));
    Browserdragstarten(a, e);
    ASSERT_GE(schritte.size(), 2u);
    EXPECT_EQ(schritte.front().mark, 1);
    EXPECT_TRUE(schritte.front().linie1);
    EXPECT_FALSE(schritte.front().linie2);
    EXPECT_EQ(schritte.back().mark, 2);
    EXPECT_FALSE(schritte.back().linie1);
    EXPECT_TRUE(schritte.back().linie2);
    for (const Schritt& s : schritte) EXPECT_TRUE(s.marke);
    EXPECT_FALSE(linie(1) || linie(2) || marke()) << "the cell was drawn anew without its mark";
    Names namen;
    for (const auto& d : b->Dropliste) namen.push_back(Str255(d.spec.name).str());
    EXPECT_EQ(namen, (Names{"p.jpg", "q.jpg", "a.jpg", "r.jpg"}));
}

// Folders dropped on the favourites' background become favourites, each
// once; files do not.
TEST_F(BrowserDrags, DroppedFoldersBecomeFavourites) {
    FileSandbox::Mkdir(from_ + "/one");
    FileSandbox::Mkdir(from_ + "/two");
    FileSandbox::Write(from_ + "/a.jpg", "aaa");
    Browserrec* b = Browser(to_, 600);
    Einrichten(b);
    const std::vector<pv::ui::drag::ForeignItem> items{Hfs(from_ + "/one"), Hfs(from_ + "/a.jpg"), Hfs(from_ + "/two")};
    for (int mal = 0; mal < 2; ++mal) {
        pv::ui::drag::DeliverForeignDrop(Global(b->Browserfenster, kFavoritH, kFavoritenhintergrundV), items);
        ASSERT_EQ(G_folderptr->Favoritecount, 2);
        for (SInt32 i = 0; i < 2; ++i) {
            FSSpec spec{};
            ASSERT_EQ(Getaliasspecrec(G_folderptr->Favoritebrowseritems[i], spec), noErr);
            EXPECT_EQ(Str255(spec.name).str(), i == 0 ? "one" : "two");
        }
    }
}

TEST(BrowserText, Utf16BecomesUtf8) {
    struct Fall {
        std::vector<UInt16> einheiten;
        bool vertauscht;
        std::string erwartet;
    };
    const Fall faelle[] = {
        {{'s', 'e', 'a'}, false, "sea"},
        {{0x00FC, 0x20AC}, false, "\xC3\xBC\xE2\x82\xAC"},
        {{0xD83D, 0xDE00}, false, "\xF0\x9F\x98\x80"},
        {{0x7300, 0x6500}, true, "se"},
        {{0xDE00, 's'}, false, ""},
        {{0xD83D}, false, ""},
        {{}, false, ""},
    };
    for (const Fall& f : faelle) {
        char puffer[kUtf8puffergroesse];
        SInt32 laenge = -1;
        GetUTF8FromUnicode(f.einheiten.data(), SInt32(f.einheiten.size() * 2), puffer, laenge, f.vertauscht);
        EXPECT_EQ(std::string(puffer, size_t(laenge)), f.erwartet);
    }
    // 1,024 bytes with the NUL do not fit.
    const std::vector<UInt16> lang(512, 0x00FC);
    char puffer[kUtf8puffergroesse];
    SInt32 laenge = -1;
    GetUTF8FromUnicode(lang.data(), SInt32(lang.size() * 2), puffer, laenge, false);
    EXPECT_EQ(laenge, 0);
}

}  // namespace
