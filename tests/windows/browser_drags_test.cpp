// Drags out of and into browser windows, scripted with the headless driver:
// the flavours a drag of selected entries carries, what a drop on another
// browser does on disk (move, copy, alias), and the drops that do nothing
// (onto the files' own folder, our private flavour from another process).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "../support/external_tools.h"
#include "browser/BrowserRecords.h"
#include "foundation/Alerts.h"
#include "foundation/StandInCallLog.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Drag.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "prefs/Parameterrec.h"
#include "shell/Globals.h"
#include "windows/BrowserDrags.h"

namespace {

using pvtest::FileSandbox;
using Names = std::vector<std::string>;
namespace bd = pv::windows::browserdrag;

// One flavour copied out of a drag while the receive handler runs, so the tests can look at it
// after the drag has ended.
struct Flavour {
    FlavorType type = 0;
    FlavorFlags flags = 0;
    std::vector<UInt8> data;
};
// items and bounds run in step: index 0 of both is the first drag item.
struct Gesehen {
    std::vector<std::vector<Flavour>> items;
    std::vector<Rect> bounds;
};

// Receive handler for a target window; refcon is the Gesehen passed to InstallReceiveHandler,
// which must outlive the handler. Drag items and flavours are counted from 1, the vectors from 0.
// Returning noErr accepts the drop.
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

// The array reference admits just four characters and the terminating zero. The result points into
// item and is null when the flavour is missing, which some tests expect.
const Flavour* Finden(const std::vector<Flavour>& item, const char (&type)[5]) {
    for (const Flavour& f : item)
        if (f.type == FourCC(type)) return &f;
    return nullptr;
}

// Runs scripted drags between browser windows on folders of the sandbox. Browser makes a window
// for a folder, links its record behind G_anfbrowserptr and installs the drag handlers; Ziehen
// scripts the mouse gesture and starts the drag; Browsercopy then does the disk work a drop has
// recorded. The whole parameter record is saved before a test and restored after it.
class BrowserDrags : public ::testing::Test {
protected:
    FileSandbox box_;
    // Members are built in the order declared, so box_ has to stay above the two paths made from
    // it.
    std::string from_ = box_.Path("work/from"), to_ = box_.Path("work/to");
    pv::standins::ScopedCallLog calls_;
    std::vector<Browserrec*> browsers_;
    Parameterrec saved_{};

    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::SetScreenSize(1440, 900);
        saved_ = *G_origingParameterPtr;
        // With 0 the volumes decide between move and copy; 1 makes a drag without keys a move in
        // either case, see TheCopyMoveRule.
        G_origingParameterPtr->Browserdodraganddrop = 0;
        G_origingParameterPtr->Editlimitdragtofinder = 0;
        G_origingParameterPtr->Browserdragimagecontent = 0;
        G_origingParameterPtr->Browserkeepselectionafterdrop = 1;
        pv::alerts::AnswerAlertsWith(0);
        FileSandbox::Mkdir(from_);
        FileSandbox::Mkdir(to_);
    }
    void TearDown() override {
        // Handlers go before their window, and the window before the record that holds it.
        for (Browserrec* b : browsers_) {
            Browserdragroutinenentfernen(b);
            DisposeWindow(b->Browserfenster);
            delete b;
        }
        // The deleted records hung behind the list head, so its link is cleared; otherwise the
        // next walk along the list would follow a freed pointer.
        G_anfbrowserptr->Naechstes = nullptr;
        *G_origingParameterPtr = saved_;
        pv::ui::driver::Reset();
    }
    // A browser window at `left` showing `folder`: a grid of 4 columns of
    // 100 x 100 cells, 3 rows visible; the entries in name order, those in
    // `selected` selected.
    Browserrec* Browser(const std::string& folder, short left, const Names& selected = {}) {
        auto* b = new Browserrec;
        const Rect bounds{60, left, 400, SInt16(left + 400)};
        b->Browserfenster = NewCWindow(nullptr, &bounds, Str255("Browser"), true, documentProc, WindowRef(-1), true, 0);
        b->Ordnervol = FileSandbox::Spec(folder).vRefNum;
        b->Ordnerid = FileSandbox::DirID(folder);
        // 400 by 300 pixels match the 4 columns and 3 rows of 100, so a window point gives its
        // cell by simple division: (250, 150) is column 2 of row 1.
        b->Thumbbereich = Rect{0, 0, 300, 400};
        b->Zellenbreite = b->Zellenhoehe = 100;
        b->Spalten = 4;
        b->Sichtbarezeilen = 3;
        for (const std::string& n : FileSandbox::List(folder)) {
            Browsereintraginfo e;
            e.spec = FileSandbox::Spec(folder + "/" + n);
            e.folder = std::filesystem::is_directory(folder + "/" + n);
            e.selected = std::find(selected.begin(), selected.end(), n) != selected.end();
            b->Eintragliste.push_back(e);
        }
        Browserrec* letzter = G_anfbrowserptr;
        while (letzter->Naechstes) letzter = letzter->Naechstes;
        letzter->Naechstes = b;
        browsers_.push_back(b);
        Browserdragroutineninstallieren(b);
        return b;
    }
    // The global point of the window-local point.
    static Point Global(WindowRef w, short h, short v) {
        // The parameters come h before v, the reverse of Point. LocalToGlobal uses the current
        // port, so the port is switched and put back.
        Point p{v, h};
        GrafPtr alt = nullptr;
        GetPort(&alt);
        SetPortWindowPort(w);
        LocalToGlobal(&p);
        SetPort(alt);
        return p;
    }
    static void Ziehen(Browserrec* quelle, Point von, Point nach, EventModifiers tasten = 0) {
        // The press is taken out of the queue at once, because Browserdragstarten wants its event
        // record. The moves and the release are scripted before that call, since the drag and its
        // drop run inside it.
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
    // A recognisable type and creator, looked up again in the first bytes of the hfs flavour and
    // in the entry block.
    FInfo info{};
    const FSSpec a = FileSandbox::Spec(from_ + "/a.jpg");
    info.fdType = FourCC("TEST");
    info.fdCreator = FourCC("ABCD");
    ASSERT_EQ(FSpSetFInfo(&a, &info), noErr);
    Browserrec* b = Browser(from_, 20, {"a.jpg", "c d.jpg"});
    // Only the first row is in view: the third entry is dragged but adds
    // no cell to the outline.
    b->Spalten = 2;
    // With two columns and one row the view holds a.jpg and b.jpg; c d.jpg, index 2, falls into
    // the second row.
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
        // Layout of the 80 bytes: type 0 to 3, creator 4 to 7, Finder flags 8 and 9, volume 10 and
        // 11, parent folder 12 to 15, then the name as a length byte at 16 with its characters
        // from 17. Numbers are big-endian, so they are put together byte by byte.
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
    // One block holds both entries and rides on the first item; the second item goes without it.
    EXPECT_EQ(brsw->data.size(), 2 * kBrowsereintraggroesse);
    EXPECT_EQ(Finden(g.items[1], "brsw"), nullptr);
    const std::vector<Abgelegtereintrag> e = bd::Eintraegeausblock(brsw->data);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(Str255(e[1].Name).str(), "c d.jpg");
    // The files were written with their own names as contents, and a.jpg has 5 characters.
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
    // The drop list strip lies right below the thumbnail area, which ends at 300; points at v 340
    // fall inside it.
    b->Dropinhalt = Rect{300, 0, 382, 400};
    for (const char* n : {"a.jpg", "b.jpg", "c.jpg"}) {
        Browserrec::Dropitem d;
        d.spec = FileSandbox::Spec(from_ + "/" + n);
        d.typ = FourCC("JPEG");
        // b.jpg stays unselected, so the drag has two items and the second is c.jpg.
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
    b->Dropinhalt = Rect{300, 0, 382, 400};
    Browserrec::Dropitem x;
    x.spec = FileSandbox::Spec(from_ + "/x.jpg");
    b->Dropliste.push_back(x);
    auto namen = [&] {
        Names n;
        for (const auto& d : b->Dropliste) n.push_back(Str255(d.spec.name).str());
        return n;
    };
    // Builds the item another program would deliver: a file URL alone, with the space written as
    // %20.
    auto url = [&](const std::string& n) {
        std::string u = "file://" + from_ + "/" + n;
        if (n == "y z.jpg") u = "file://" + from_ + "/y%20z.jpg";
        return pv::ui::drag::ForeignItem{{FourCC("furl"), std::vector<UInt8>(u.begin(), u.end())}};
    };
    // At h 10 the mark stands before x.jpg, the one item so far, so the two files go in front of
    // it and keep their own order.
    EXPECT_TRUE(pv::ui::drag::DeliverForeignDrop(Global(b->Browserfenster, 10, 340), {url("y z.jpg"), url("w.jpg")}));
    EXPECT_EQ(namen(), (Names{"y z.jpg", "w.jpg", "x.jpg"}));
    // Dropped again, files already in the list are not added twice.
    pv::ui::drag::DeliverForeignDrop(Global(b->Browserfenster, 300, 340), {url("w.jpg")});
    EXPECT_EQ(namen().size(), 3u);
    // The first item dragged behind the last.
    b->Dropliste[0].selected = true;
    // Three cells of 82 end at 246; 10 pixels further the mark stands behind the last item.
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
    // One image gives the picture; an image with a second entry and a lone text file both fall
    // back to files.
    for (const Fall& f : {Fall{{"red.png"}, true}, Fall{{"red.png", "text.txt"}, false}, Fall{{"text.txt"}, false}}) {
        Browserrec b{};
        for (const std::string& n : FileSandbox::List(from_)) {
            Browsereintraginfo e;
            e.spec = FileSandbox::Spec(from_ + "/" + n);
            e.selected = std::find(f.selected.begin(), f.selected.end(), n) != f.selected.end();
            b.Eintragliste.push_back(e);
        }
        DragRef drag = nullptr;
        ASSERT_EQ(NewDrag(&drag), noErr);
        DragItemRef item = 0;
        EXPECT_EQ(Browserdragdatenhinzufuegen(&b, drag, item), noErr);
        EXPECT_EQ(item, 1u);
        UInt16 n = 0;
        CountDragItems(drag, &n);
        EXPECT_EQ(n, f.picture ? 1 : f.selected.size());
        Size size = 0;
        // A PICT starts with 10 bytes of size and frame, so more than 10 means there is something
        // after the header.
        EXPECT_EQ(GetFlavorDataSize(drag, 1, FourCC("PICT"), &size) == noErr && size > 10, f.picture);
        // With the picture the entry block and the file must be absent, so a target cannot take
        // the file instead.
        EXPECT_EQ(GetFlavorDataSize(drag, 1, FourCC("brsw"), &size) == noErr, !f.picture);
        EXPECT_EQ(GetFlavorDataSize(drag, 1, FourCC("hfs "), &size) == noErr, !f.picture);
        DisposeDrag(drag);
    }
}

TEST_F(BrowserDrags, AboveFiveHundredEntriesTheLimitLeavesOnlyTheEntryBlock) {
    Browserrec b{};
    // 501 is the first count above the limit. The entries get a name but no file is written for
    // them.
    for (int i = 0; i < 501; ++i) {
        Browsereintraginfo e;
        e.spec.name = Str63("x" + std::to_string(i));
        e.selected = true;
        b.Eintragliste.push_back(e);
    }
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
}

TEST_F(BrowserDrags, TheCopyMoveRule) {
    struct Fall {
        EventModifiers tasten;
        SInt16 quelle, ziel;
        bool immerverschieben;
        SInt16 soll;
    };
    // quelle and ziel are volume numbers, -1 twice for the same volume and -2 for another. Without
    // keys the same volume means move and another means copy, which the setting turns into a move.
    // Option copies even on the same volume with the setting on; option with command makes an
    // alias.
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
        // The previous case may have moved a.jpg or left files behind, so both folders start
        // afresh.
        std::filesystem::remove_all(from_);
        std::filesystem::remove_all(to_);
        FileSandbox::Write(from_ + "/a.jpg", "aaa");
        FileSandbox::Write(from_ + "/b.jpg", "bbb");
        FileSandbox::Mkdir(to_ + "/album");
        Browserrec* a = Browser(from_, 20, {"a.jpg"});
        Browserrec* b = Browser(to_, 600);
        // album is the one entry of the target and sits in the first cell, so (10, 10) hits its
        // corner. (250, 150) is column 2 of row 1, an empty cell, and counts as background.
        const Point nach = f.aufordner ? Global(b->Browserfenster, 10, 10) : Global(b->Browserfenster, 250, 150);
        Ziehen(a, Global(a->Browserfenster, 50, 50), nach, f.tasten);
        // The drop has moved nothing yet: the file is still in its folder. The source browser's
        // two lists are empty, as the work is recorded with the target.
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
            // 0x8000 is the Finder's alias flag; a plain copy of this file would have it clear.
            EXPECT_NE(info.fdFlags & 0x8000, 0);
        } else {
            EXPECT_EQ(FileSandbox::Read(ziel), "aaa");
        }
        // Ends the case by hand so the next one gets new windows and settings. TearDown deletes
        // the records but keeps the pointers in browsers_, so the vector is emptied; otherwise the
        // framework's own TearDown would delete them a second time.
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

TEST_F(BrowserDrags, OurEntryBlockFromAnotherProcessIsRefused) {
    FileSandbox::Write(from_ + "/a.jpg", "aaa");
    Browserrec* a = Browser(from_, 20, {"a.jpg"});
    Browserrec* b = Browser(to_, 600);
    // The block is a real one for an existing file, so it is refused for where it comes from and
    // not for its form.
    const std::vector<UInt8> block = bd::Eintragblock(a);
    ASSERT_EQ(block.size(), kBrowsereintraggroesse);
    // The same 80 byte layout as in the hfs flavour of a real drag, built by hand; type, creator
    // and flags stay 0.
    std::vector<UInt8> hfs(80, 0);
    const FSSpec s = FileSandbox::Spec(from_ + "/a.jpg");
    hfs[10] = UInt8(UInt16(s.vRefNum) >> 8);
    hfs[11] = UInt8(s.vRefNum);
    for (int i = 0; i < 4; ++i) hfs[12 + i] = UInt8(UInt32(s.parID) >> (24 - 8 * i));
    std::copy(&s.name[0], &s.name[0] + s.name[0] + 1, hfs.begin() + 16);
    // The item also offers the plain file, which must not be taken in its place: with the entry
    // block present the whole item is refused.
    const pv::ui::drag::ForeignItem item{{FourCC("brsw"), block}, {FourCC("hfs "), hfs}};
    // Without keys the drop would be a move or a copy by volume, with option a copy; neither may
    // be recorded or carried out.
    for (EventModifiers tasten : {EventModifiers(0), EventModifiers(optionKey)}) {
        pv::ui::drag::DeliverForeignDrop(Global(b->Browserfenster, 250, 150), {item}, tasten);
        EXPECT_TRUE(b->Ordnerablage.empty() && b->Eigenablage.empty());
        Browsercopy(b);
    }
    EXPECT_EQ(FileSandbox::List(to_), Names{});
    EXPECT_TRUE(FileSandbox::Exists(from_ + "/a.jpg"));
}

}  // namespace
