// Keyword palette drags, scripted with the headless driver: selected keywords
// dragged onto a category row move there (appended, not selected); the
// category name goes along when the settings ask for it; a drop on the source
// category, below the last row or one that would overfill the target
// changes nothing; the palette takes nothing but keywords.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/BrowserRecords.h"
#include "metadata/KeywordDrags.h"
#include "foundation/InternalFonts.h"
#include "metadata/KeywordPalette.h"
#include "platform/ui/Drag.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "prefs/Parameterrec.h"

namespace {

// Copies a category's keywords in their order, selected or not, so that a list can be compared in
// one step.
std::vector<std::string> Woerter(SInt32 kategorie) {
    std::vector<std::string> v;
    for (const Keywordeintrag& w : G_keywordwindowrec.Kategorien[size_t(kategorie)].Woerter)
        v.emplace_back(w.Wort.view());
    return v;
}

// Filled by Ansehen through its refcon. Word i and flags i belong to the same drag item.
struct Gesehen {
    std::vector<std::string> woerter;
    std::vector<FlavorFlags> flags;
};

// A receive handler that stands in for a foreign drop target and records what the drag offers. The
// keywords are marked for the sender only; it can read them because it runs in the same program as
// the palette.
OSErr Ansehen(WindowRef, void* refcon, DragRef drag) {
    auto* g = static_cast<Gesehen*>(refcon);
    UInt16 n = 0;
    CountDragItems(drag, &n);
    // The Drag Manager numbers drag items from 1.
    for (UInt16 i = 1; i <= n; ++i) {
        DragItemRef item = 0;
        GetDragItemReferenceNumber(drag, i, &item);
        UInt8 d[256] = {};
        // Goes in as the buffer's capacity and comes back as the flavor's real size. A keyword
        // item is a full Pascal string record of 256 bytes: the length in d[0], the text from d[1]
        // on.
        Size size = 256;
        FlavorFlags f = 0;
        // Data and flags must both be there before anything is stored, which keeps the two lists
        // equally long. Items without this flavor are passed over.
        if (GetFlavorData(drag, item, FourCC("keyW"), d, &size, 0) == noErr && size == 256 &&
            GetFlavorFlags(drag, item, FourCC("keyW"), &f) == noErr) {
            g->woerter.emplace_back(reinterpret_cast<char*>(d + 1), d[0]);
            g->flags.push_back(f);
        }
    }
    return noErr;
}

class KeywordDrags : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::SetScreenSize(1440, 900);
        // Saved before the first setting is changed, since TearDown writes the whole record back.
        saved_ = *G_origingParameterPtr;
        G_origingParameterPtr->Browserkeywordsetgroup = 0;
        G_origingParameterPtr->Browserkeyworddragsetgroup = 0;
        // Top, left, bottom, right: the window is 400 high and 360 wide. Schwaerzen fills the same
        // size in local coordinates.
        const Rect r{60, 400, 460, 760};
        WindowRef w = nullptr;
        ASSERT_EQ(CreateNewWindow(kFloatingWindowClass, kWindowStandardFloatingAttributes, &r, &w), noErr);
        ShowWindow(w);
        Keywordfensterrec& k = G_keywordwindowrec;
        k = Keywordfensterrec{};
        k.Keywordfenster = w;
        // Zeile counts with the same 16 points a row; change both together, or the scripted points
        // land on other rows.
        k.Zeilenhoehe = 16;
        k.Linkeliste = Rect{0, 0, 385, 150};
        k.Rechteliste = Rect{0, 160, 385, 345};
        Anlegen();
        // Comes after the window has been entered in the record: the call takes no argument, and
        // the handlers it installs belong to that window.
        Keyworddragroutineninstallieren();
    }
    // Five categories of three keywords, none selected.
    static void Anlegen() {
        // Keyword k21 is the second one of category 2: the first digit is the category, the second
        // the place, both from 0. The old set is cleared first, so a test can call this again
        // between rounds to undo moves and selections.
        Keywordfensterrec& k = G_keywordwindowrec;
        k.Kategorien.clear();
        for (int c = 0; c < 5; ++c) {
            Keywordkategorie kat;
            kat.Name = Str255("category " + std::to_string(c));
            for (int j = 0; j < 3; ++j) kat.Woerter.push_back(Keywordeintrag{Str255("k" + std::to_string(c) + std::to_string(j)), false});
            k.Kategorien.push_back(kat);
        }
    }
    void TearDown() override {
        // The handlers are removed while their window still exists. The window itself may be gone
        // by now, as a test can close the palette, so it is checked before it is disposed of.
        Keyworddragroutinenentfernen();
        WindowRef w = G_keywordwindowrec.Keywordfenster;
        if (w && IsValidWindowPtr(w)) DisposeWindow(w);
        G_keywordwindowrec = Keywordfensterrec{};
        *G_origingParameterPtr = saved_;
    }
    // The global point on the category list's visible row.
    static Point Zeile(SInt32 r, SInt16 h = 40) {
        // The middle of a row: row 2 gives 2 * 16 + 8 = 40 from the top. The default of 40 from
        // the left lies inside the category list, which is 150 wide.
        Point p{SInt16(r * 16 + 8), h};
        GrafPtr alt = nullptr;
        GetPort(&alt);
        // LocalToGlobal converts by the current port, so the palette's port is set for the call
        // and the former one put back.
        SetPortWindowPort(G_keywordwindowrec.Keywordfenster);
        LocalToGlobal(&p);
        SetPort(alt);
        return p;
    }
    // Plays a complete drag from a category row along the given points and lets go at the last
    // one, so the path must not be empty. What is dragged follows from the selection; the row only
    // says where the mouse goes down.
    static void Ziehen(SInt32 vonzeile, std::vector<Point> weg) {
        pv::ui::driver::MouseDown(Zeile(vonzeile));
        EventRecord e{};
        // The press is taken out of the queue because the drag start wants the event itself.
        ASSERT_TRUE(GetNextEvent(mDownMask, &e));
        // The moves and the release are scripted before the drag starts, since Keyworddragstarten
        // comes back only when the drag is over.
        for (Point p : weg) pv::ui::driver::MoveMouse(p);
        pv::ui::driver::MouseUp(weg.back());
        testing::internal::CaptureStderr();
        Keyworddragstarten(e);
        stderr_ = testing::internal::GetCapturedStderr();
    }
    // Sets the flags directly and so goes around the palette's click rules; a selection made
    // before stays as it is.
    static void Waehlen(SInt32 kategorie, std::initializer_list<int> woerter) {
        for (int j : woerter) G_keywordwindowrec.Kategorien[size_t(kategorie)].Woerter[size_t(j)].Ausgewaehlt = true;
    }
    // Paints the palette black; Redrawn() then tells whether the palette was
    // drawn again since (its lists are erased to white).
    static void Schwaerzen() {
        GrafPtr alt = nullptr;
        GetPort(&alt);
        SetPortWindowPort(G_keywordwindowrec.Keywordfenster);
        const Rect r{0, 0, 400, 360};
        PaintRect(&r);
        SetPort(alt);
    }
    static bool Redrawn() {
        GrafPtr alt = nullptr;
        GetPort(&alt);
        SetPortWindowPort(G_keywordwindowrec.Keywordfenster);
        RGBColor c{};
        // Five rows of 16 end at 80, so at 300 there is only the list's background, and 140 across
        // is still inside the list. The test categories must not grow down to this point.
        GetCPixel(140, 300, &c);  // the category list below its last row
        SetPort(alt);
        return c.red == 0xFFFF && c.green == 0xFFFF && c.blue == 0xFFFF;
    }
    Parameterrec saved_{};
    // The error output of the latest drag. It is static because Ziehen, which fills it, is static.
    static inline std::string stderr_;
};

TEST_F(KeywordDrags, SelectedKeywordsMoveToTheCategoryTheyAreDroppedOn) {
    for (bool gruppe : {false, true}) {
        // The first round moves keywords, so the second one needs a fresh set.
        Anlegen();
        G_origingParameterPtr->Browserkeywordsetgroup = gruppe;
        Waehlen(1, {0, 2});
        // The drag crosses row 2 before it ends on row 3. Nothing may be left behind on the
        // category that was only passed.
        Ziehen(1, {Zeile(2), Zeile(3)});
        EXPECT_EQ(Woerter(1), (std::vector<std::string>{"k11"})) << gruppe;
        const std::vector<std::string> soll =
            gruppe ? std::vector<std::string>{"k30", "k31", "k32", "category 1", "k10", "k12"}
                   : std::vector<std::string>{"k30", "k31", "k32", "k10", "k12"};
        EXPECT_EQ(Woerter(3), soll) << gruppe;
        // The moved keywords were selected in their old category and must arrive without the mark.
        for (const Keywordeintrag& w : G_keywordwindowrec.Kategorien[3].Woerter) EXPECT_FALSE(w.Ausgewaehlt);
        EXPECT_FALSE(pv::ui::drag::HiliteShown(G_keywordwindowrec.Keywordfenster));
        // -1 stands for no target row; the drag has to leave it that way when it ends.
        EXPECT_EQ(G_keywordwindowrec.Zielzeile, -1);
    }
}

TEST_F(KeywordDrags, AWholeCategoryCarriesItsNameAndWithTheSettingItsKeywords) {
    // This window starts at 500 from the top, below the palette, which ends at 460, so the drop
    // points reach only the recording handler.
    const Rect r{500, 100, 700, 300};
    WindowRef ziel = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &r, &ziel), noErr);
    ShowWindow(ziel);
    for (bool alle : {false, true}) {
        G_origingParameterPtr->Browserkeyworddragsetgroup = alle;
        G_keywordwindowrec.Kategorien[2].Ausgewaehlt = true;
        Gesehen g;
        // Installed and removed in each round because the handler writes into g, which lives for
        // one round only.
        ASSERT_EQ(InstallReceiveHandler(Ansehen, ziel, &g), noErr);
        Ziehen(2, {Point{550, 150}, Point{560, 160}});
        RemoveReceiveHandler(Ansehen, ziel);
        const std::vector<std::string> soll =
            alle ? std::vector<std::string>{"category 2", "k20", "k21", "k22"} : std::vector<std::string>{"category 2"};
        EXPECT_EQ(g.woerter, soll);
        for (FlavorFlags f : g.flags) EXPECT_EQ(f, flavorSenderOnly | flavorNotSaved);
    }
    // Dropped on another category it adds the name (and keywords) and removes nothing.
    Ziehen(2, {Zeile(3), Zeile(4)});
    EXPECT_EQ(Woerter(4), (std::vector<std::string>{"k40", "k41", "k42", "category 2", "k20", "k21", "k22"}));
    EXPECT_EQ(Woerter(2), (std::vector<std::string>{"k20", "k21", "k22"}));
}

TEST_F(KeywordDrags, DropsThatChangeNothing) {
    // This selection serves the whole test: while drops change nothing, k10 stays selected for the
    // next drag.
    Waehlen(1, {0});
    // On the source category: only a redraw.
    Schwaerzen();
    // Makes sure that the palette really is black; otherwise the later check for white would prove
    // nothing.
    ASSERT_FALSE(Redrawn());
    Ziehen(1, {Zeile(3), Zeile(1)});
    EXPECT_EQ(Woerter(1), (std::vector<std::string>{"k10", "k11", "k12"}));
    EXPECT_TRUE(Redrawn());
    // Below the last category row: no target.
    Ziehen(1, {Zeile(3), Zeile(12)});
    EXPECT_EQ(Woerter(1), (std::vector<std::string>{"k10", "k11", "k12"}));
    for (int c = 0; c < 5; ++c) EXPECT_EQ(Woerter(c).size(), 3u);
    // Scrolled by three rows only categories 3 and 4 are visible: row 2 is below them.
    G_keywordwindowrec.Erstekategorie = 3;
    Ziehen(1, {Zeile(0), Zeile(2)});
    for (int c = 0; c < 5; ++c) EXPECT_EQ(Woerter(c).size(), 3u);
    Ziehen(1, {Zeile(0), Zeile(1)});  // visible row 1: category 4
    EXPECT_EQ(Woerter(4), (std::vector<std::string>{"k40", "k41", "k42", "k10"}));
    EXPECT_EQ(Woerter(1), (std::vector<std::string>{"k11", "k12"}));
}

TEST_F(KeywordDrags, ACategoryTakesAtMost99Keywords) {
    G_origingParameterPtr->Miscverboseconsole = 1;  // the alert's message number on standard error
    // The target is filled to 95: five more would make 100 and are refused, four more make 99 and
    // fit. A refusal concerns the whole drag, so not even the first four are moved.
    for (int gezogen : {5, 4}) {
        Anlegen();
        // Taken after Anlegen, which rebuilds the categories and would leave an older reference
        // dangling.
        auto& ziel = G_keywordwindowrec.Kategorien[3].Woerter;
        while (ziel.size() < 95) ziel.push_back(Keywordeintrag{Str255("x"), false});
        auto& quelle = G_keywordwindowrec.Kategorien[1].Woerter;
        while (quelle.size() < 5) quelle.push_back(Keywordeintrag{Str255("y"), false});
        for (int j = 0; j < gezogen; ++j) quelle[size_t(j)].Ausgewaehlt = true;
        Ziehen(1, {Zeile(2), Zeile(3)});
        if (gezogen == 5) {
            EXPECT_NE(stderr_.find("(ALRTOK): 234 "), std::string::npos) << "[" << stderr_ << "]";
            EXPECT_EQ(ziel.size(), 95u);
            EXPECT_EQ(quelle.size(), 5u);
        } else {
            EXPECT_EQ(stderr_.find("ALRTOK"), std::string::npos) << stderr_;
            EXPECT_EQ(ziel.size(), 99u);
            // Four of the five keywords have left the source.
            EXPECT_EQ(quelle.size(), 1u);
        }
    }
}

TEST_F(KeywordDrags, MoreThan39KeywordsAreRefusedSoThatNoneIsLost) {
    auto& quelle = G_keywordwindowrec.Kategorien[1].Woerter;
    quelle.clear();
    // 45 selected keywords are more than one drag takes. All 45 stay in the source, and the target
    // keeps its 3: the drag does not carry a first part and drop the rest.
    for (int j = 0; j < 45; ++j) quelle.push_back(Keywordeintrag{Str255("w" + std::to_string(j)), true});
    Ziehen(1, {Zeile(2), Zeile(3)});
    EXPECT_EQ(quelle.size(), 45u);
    EXPECT_EQ(Woerter(3).size(), 3u);
}

TEST_F(KeywordDrags, TextFromAnotherProgramIsRefused) {
    using pv::ui::drag::ForeignFlavor;
    using pv::ui::drag::ForeignItem;
    const std::string text = "sunset";
    // The same word in the two usual text flavors; neither is the keyword flavor the palette looks
    // for.
    const std::vector<ForeignItem> items = {
        ForeignItem{ForeignFlavor{FourCC("utxt"), std::vector<UInt8>(text.begin(), text.end())}},
        ForeignItem{ForeignFlavor{FourCC("TEXT"), std::vector<UInt8>(text.begin(), text.end())}}};
    // Dropped on a valid category row, so that only the missing keyword flavor can be the reason
    // for the refusal.
    pv::ui::drag::DeliverForeignDrop(Zeile(2), items);
    for (int c = 0; c < 5; ++c) EXPECT_EQ(Woerter(c).size(), 3u);
    EXPECT_FALSE(pv::ui::drag::HiliteShown(G_keywordwindowrec.Keywordfenster));
}

}  // namespace

namespace {

TEST_F(KeywordDrags, HidingThePaletteRemovesItsHandlers) {
    WindowRef w = G_keywordwindowrec.Keywordfenster;
    EXPECT_EQ(pv::ui::drag::TrackingHandlerCount(w), 1);
    EXPECT_EQ(pv::ui::drag::ReceiveHandlerCount(w), 1);
    // The call toggles: as the palette is open, this one hides it. Afterwards only the record is
    // looked at and not w, whose window may be gone.
    Keywordwindowshowhide();
    EXPECT_EQ(G_keywordwindowrec.Trackinghandler, nullptr);
    EXPECT_EQ(G_keywordwindowrec.Receivehandler, nullptr);
}

}  // namespace

namespace {
// The drag image's rows as the palette itself shows keywords: as UTF-8.
GWorldPtr Sollbild(const std::vector<std::string>& zeilen) {
    const SInt32 n = SInt32(zeilen.size());
    const Rect r{0, 0, SInt16(14 * n + 2), 300};
    GWorldPtr gw = nullptr;
    if (NewGWorld(&gw, 32, &r, nullptr, nullptr, 0) != noErr) return nullptr;
    CGrafPtr alt = nullptr;
    GDHandle geraet = nullptr;
    GetGWorld(&alt, &geraet);
    SetGWorld(gw, nullptr);
    // A new offscreen world has no defined content, so it is erased before the text is drawn.
    EraseRect(&r);
    Genevasetzen();
    TextSize(12);
    TextFace(0);
    for (SInt32 i = 1; i <= n; ++i) {
        // The baseline is 3 points above the lower edge of each 14 point row: 11 for the first, 25
        // for the second.
        MoveTo(2, SInt16(14 * i - 3));
        pv::qd::DrawUtf8Text(zeilen[size_t(i - 1)]);
    }
    // The caller's port and device come back before the world is returned, so later drawing does
    // not land in it.
    SetGWorld(alt, geraet);
    return gw;
}
}  // namespace

// A keyword with an accent shows in the drag image as the palette shows it;
// one left in Mac Roman by an older set shows its character too.
TEST_F(KeywordDrags, TheDragImageShowsAccentedKeywordsAsThePaletteDoes) {
    Keywordkategorie& kat = G_keywordwindowrec.Kategorien[1];
    kat.Woerter[0].Wort = Str255("K\xC3\xB6ln");     // UTF-8
    kat.Woerter[1].Wort = Str255("M\x9F" "nchen");   // Mac Roman
    Waehlen(1, {0, 1});
    DragRef drag = nullptr;
    ASSERT_EQ(NewDrag(&drag), noErr);
    RgnHandle region = NewRgn();
    DragItemRef item = 0;
    Rect bounds{};
    GWorldPtr bild = nullptr;
    // Builds the drag's items and its image directly, without a mouse or a drop, so the image can
    // be examined.
    EXPECT_EQ(Keyworddragdatenerzeugen(drag, item, bounds, region, bild), noErr);
    GWorldPtr soll = Sollbild({"K\xC3\xB6ln", "M\xC3\xBCnchen"});
    ASSERT_NE(bild, nullptr);
    ASSERT_NE(soll, nullptr);
    // The first counts points that differ, the second dark points in the reference. Without the
    // second, two empty images would pass as equal.
    SInt32 anders = 0, tinte = 0;
    CGrafPtr alt = nullptr;
    GDHandle geraet = nullptr;
    GetGWorld(&alt, &geraet);
    for (SInt16 y = 0; y < 30; ++y)
        for (SInt16 x = 0; x < 300; ++x) {
            RGBColor a{}, b{};
            // GetCPixel reads from the current port, so the world is switched before each of the
            // two reads.
            SetGWorld(bild, nullptr);
            GetCPixel(x, y, &a);
            SetGWorld(soll, nullptr);
            GetCPixel(x, y, &b);
            if (a.red != b.red || a.green != b.green || a.blue != b.blue) ++anders;
            if (b.red < 0x8000) ++tinte;
        }
    // The former port must be back before the worlds are disposed of; otherwise the current port
    // would point to a freed one.
    SetGWorld(alt, geraet);
    EXPECT_GT(tinte, 20) << "the reference shows text";
    EXPECT_EQ(anders, 0);
    DisposeGWorld(bild);
    DisposeGWorld(soll);
    DisposeRgn(region);
    DisposeDrag(drag);
}
