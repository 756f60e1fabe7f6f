// The action-list editor: moves of records, Cancel after every kind of edit
// puts back the list byte for byte, OK keeps the values typed into the pane
// held inside their ranges, records of kinds without a name keep their rows,
// an alias too long for a record is refused, and a list the editor saved
// converts with the command-line mode as ImageMagick confirms.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "batch/ActionEditorState.h"
#include "batch/ActionListEditor.h"
#include "foundation/DialogItems.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Navigation.h"
#include "platform/ui/Screen.h"
#include "records/Aktionen.h"
#include "support/external_tools.h"
#include "support/open_documents.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

const fs::path kExamples = fs::path(PV_FIXTURES_DIR) / ".." / ".." / "examples";

using pv::batch::editor::Zustand;

struct Schritt {
    std::function<void(DialogRef)> tun;  // run on the dialog before the answer (may be empty)
    DialogItemIndex antwort;
};

std::vector<SInt16> Arten() {
    std::vector<SInt16> v;
    for (Aktionrec* a = G_anfaktionhdl; a; a = Aktionnaechste(a)) v.push_back(a->Art);
    return v;
}

class ActionListEditorTest : public pvtest::Dokumenttest {
protected:
    void SetUp() override {
        Dokumenttest::SetUp();
        Aktionenloeschen();
    }
    void TearDown() override {
        Aktionenloeschen();
        Dokumenttest::TearDown();
    }

    static void Liste(std::initializer_list<SInt16> arten) {
        Aktionenloeschen();
        for (SInt16 art : arten) Aktionanhaengen(Aktionneu(art));
    }

    // The global point a little inside row `zeile` of the chosen (item 6) or
    // available (item 7) list, as the list places the row now.
    static Point Zeilenpunkt(DialogRef d, SInt16 item, int zeile) {
        ListHandle l = item == 6 ? Zustand()->gewaehlt : Zustand()->verfuegbar;
        Rect zelle{};
        LRect(&zelle, Cell{short(zeile), 0}, l);
        Point p{short((zelle.top + zelle.bottom) / 2), short(zelle.left + 12)};
        GrafPtr alt = nullptr;
        GetPort(&alt);
        SetPortDialogPort(d);
        LocalToGlobal(&p);
        SetPort(alt);
        return p;
    }

    // The row of the available list that shows `name`.
    static int Verfuegbarzeile(const std::string& name) {
        const auto* z = Zustand();
        for (short i = 0; z && i < z->verfuegbarzeilen; ++i) {
            Str255 t;
            short laenge = 255;
            LGetCell(t.data + 1, &laenge, Cell{i, 0}, z->verfuegbar);
            t.setLength(laenge);
            if (t.str() == name) return i;
        }
        return -1;
    }

    static std::function<void(DialogRef)> Klick(SInt16 item, int zeile) {
        return [=](DialogRef d) { pv::ui::driver::Click(Zeilenpunkt(d, item, zeile)); };
    }
    static std::function<void(DialogRef)> Verfuegbarklick(const std::string& name) {
        return [=](DialogRef d) {
            const int zeile = Verfuegbarzeile(name);
            ASSERT_GE(zeile, 0) << name;
            ListHandle l = Zustand()->verfuegbar;
            LScroll(0, short(zeile - (**l).visible.top), l);  // the row at the top
            pv::ui::driver::Click(Zeilenpunkt(d, 7, zeile));
        };
    }
    // Selects a chosen row without a click (a click waits for the double-click time).
    static std::function<void(DialogRef)> Waehlen(short zeile) {
        return [=](DialogRef d) {
            LSetSelect(true, Cell{zeile, 0}, Zustand()->gewaehlt);
            pv::batch::editor::Aktionsbereichwechseln(d);
        };
    }
    static std::function<void(DialogRef)> Feldtext(SInt16 paneitem, const char* text) {
        return [=](DialogRef d) { ItemTextSetzen(d, SInt16(Zustand()->basisanzahl + paneitem), Str255(text)); };
    }

    // Runs the editor answering the steps in order; false when not every step was used.
    static bool Ausfuehren(const std::vector<Schritt>& schritte, bool& ergebnis, bool mitDateien = true) {
        std::size_t n = 0;
        pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
            if (n < schritte.size() && schritte[n].tun) schritte[n].tun(d);
            ++n;
        });
        for (const Schritt& s : schritte) pv::ui::driver::AnswerNextModal(s.antwort);
        ergebnis = Aktionensetzen(mitDateien);
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        return n == schritte.size();
    }
};

TEST_F(ActionListEditorTest, MovesKeepTheRowOrderRules) {
    struct Fall {
        SInt32 von, vor, neu;
        std::vector<SInt16> danach;
    };
    const std::vector<Fall> faelle = {
        {0, 1, 0, {0, 1, 2}},   // onto the row below: unchanged
        {2, 0, 0, {2, 0, 1}},   // the last onto the first: first
        {0, 2, 1, {1, 0, 2}},   // ends before the record that was at row 2
        {1, 1, 1, {0, 1, 2}},
        {3, 0, 3, {0, 1, 2}},   // past the end: nothing
    };
    for (const Fall& f : faelle) {
        Liste({0, 1, 2});
        EXPECT_EQ(pv::batch::Aktionverschieben(f.von, f.vor), f.neu) << f.von << "->" << f.vor;
        EXPECT_EQ(Arten(), f.danach) << f.von << "->" << f.vor;
    }
}

// Cancel after add, remove, move (a drag in the list) and load puts back
// exactly the records the dialog started with.
TEST_F(ActionListEditorTest, CancelAfterEveryEditRestoresTheListByteForByte) {
    pvtest::TempDir dir("pv-editor");
    Liste({6, 40});
    const fs::path datei = dir / "other.actions";
    FSSpec dateispec{};
    pv::files::PathToSpec(datei.string(), dateispec);  // a new file: fnfErr with the FSSpec filled in
    Aktionensave(dateispec);
    Liste({1, 9, 17, 46});
    G_anfaktionhdl->Reell[0] = 0x28000;  // 2.5
    pv::batch::Aktionanposition(2)->Textsetzen(Str255("comment"));
    const std::vector<Aktionbytes> vorher = pv::batch::Aktionslistebytes();

    std::vector<SInt16> nachziehen;
    pv::ui::driver::AnswerNextFileDialog(datei.c_str());
    bool ok = true;
    const bool alle = Ausfuehren(
        {
            {Verfuegbarklick("Invert"), 7},
            {nullptr, 9},                       // Add: Invert at the end
            {Klick(6, 0), 6},
            {nullptr, 8},                       // Remove the first
            {[&](DialogRef d) {
                 EXPECT_EQ(Arten(), (std::vector<SInt16>{9, 17, 46, 5}));
                 pv::ui::driver::DragPath({Zeilenpunkt(d, 6, 3), Zeilenpunkt(d, 6, 2), Zeilenpunkt(d, 6, 0)});
             },
             6},
            {[&](DialogRef) { nachziehen = Arten(); }, 10},  // Load replaces the list
            {[&](DialogRef) { EXPECT_EQ(Arten(), (std::vector<SInt16>{6, 40})); }, 2},
        },
        ok);
    EXPECT_TRUE(alle);
    EXPECT_FALSE(ok);
    EXPECT_EQ(nachziehen, (std::vector<SInt16>{5, 9, 17, 46})) << "the drag moved the last row first";
    EXPECT_TRUE(pv::batch::Aktionslistebytes() == vorher);
    EXPECT_EQ(Arten(), (std::vector<SInt16>{1, 9, 17, 46}));
}

// OK keeps what was typed into the selected action's pane, held inside the
// slot's range rather than cut to its low bits.
TEST_F(ActionListEditorTest, OkKeepsTypedValuesHeldInsideTheirRanges) {
    struct Fall {
        SInt16 art;
        SInt16 item;
        const char* text;
        std::function<SInt64(const Aktionrec&)> wert;
        SInt64 erwartet;
    };
    const std::vector<Fall> faelle = {
        {9, 2, "300", [](const Aktionrec& a) { return a.Einzelbyte(0); }, 255},
        {9, 2, "-4", [](const Aktionrec& a) { return a.Einzelbyte(0); }, 0},
        {15, 15, "999", [](const Aktionrec& a) { return a.Bytewert(); }, 255},
        {46, 3, "5", [](const Aktionrec& a) { return a.Ganz[40]; }, 8},
        {46, 4, "70000", [](const Aktionrec& a) { return a.Ganz[41]; }, 64000},
        {38, 1, "500", [](const Aktionrec& a) { return a.Ganz[40]; }, 1024},
        {47, 2, "300", [](const Aktionrec& a) { return a.Ganz[40]; }, 254},
        {53, 3, "1", [](const Aktionrec& a) { return a.Ganz[40]; }, 2},
        {0, 5, "99999", [](const Aktionrec& a) { return a.Zahl[0]; }, 32767},
        {40, 27, "250", [](const Aktionrec& a) { return a.Reell[0]; }, 0x10000},
        {12, 2, "1.75", [](const Aktionrec& a) { return a.Ganz[19]; }, 0x1C000},
        {17, 1, "a comment", [](const Aktionrec& a) { return a.Text() == Str255("a comment") ? 1 : 0; }, 1},
        {41, 1, "8BIMxx", [](const Aktionrec& a) { return a.Code(); }, SInt64(FourCC("8BIM"))},
    };
    for (const Fall& f : faelle) {
        Liste({f.art});
        bool ok = false;
        EXPECT_TRUE(Ausfuehren({{Waehlen(0), 6}, {Feldtext(f.item, f.text), 1}}, ok)) << f.art;
        EXPECT_TRUE(ok);
        ASSERT_NE(G_anfaktionhdl, nullptr);
        EXPECT_EQ(f.wert(*G_anfaktionhdl), f.erwartet) << "kind " << f.art << " item " << f.item << " " << f.text;
    }
}

// The mirror action's choices say what they do, as the Mirror menu does:
// "Horizontally" stores 1 (left to right, Mirror Horizontally of the menu),
// "Vertically" stores 0 (top to bottom), the values stored action files
// have always had.
TEST_F(ActionListEditorTest, MirrorChoicesAreNamedAsTheMirrorMenu) {
    for (const char* wort : {"Horizontally", "Vertically"}) {
        Liste({7});
        bool ok = false;
        std::string titel1;
        auto waehlen = [&](DialogRef d) {
            const SInt16 basis = SInt16(Zustand()->basisanzahl);
            SInt16 gewaehlt = 0;
            for (SInt16 i = 1; i <= 2; ++i) {
                ControlRef c = nullptr;
                ASSERT_EQ(GetDialogItemAsControl(d, SInt16(basis + i), &c), noErr);
                Str255 t;
                GetControlTitle(c, t.data);
                if (i == 1) titel1 = t.str();
                if (t.str() == wort) gewaehlt = SInt16(basis + i);
            }
            ASSERT_NE(gewaehlt, 0) << wort;
            Radiobuttons(d, SInt16(basis + 1), SInt16(basis + 2), gewaehlt);
        };
        EXPECT_TRUE(Ausfuehren({{Waehlen(0), 6}, {waehlen, 1}}, ok));
        EXPECT_TRUE(ok);
        ASSERT_NE(G_anfaktionhdl, nullptr);
        EXPECT_EQ(G_anfaktionhdl->Wahl[11], std::string(wort) == "Horizontally" ? 1 : 0) << wort;
        // The first choice (value 0) is the top-to-bottom mirror.
        EXPECT_EQ(titel1, "Vertically");
    }
}

// A record of a kind without a name gets a row of its own, so the rows after
// it still stand for their records.
TEST_F(ActionListEditorTest, EveryRecordHasARowUnnamedKindsToo) {
    Liste({0});
    Aktionrec fremd{};
    fremd.Version = 1;
    fremd.Art = 99;
    Aktionanhaengen(Aktionausbytes(Aktionkodieren(fremd), false));
    Aktionanhaengen(Aktionneu(1));
    EXPECT_NE(pv::batch::Aktionsname(99).str().find("99"), std::string::npos);
    bool ok = false;
    EXPECT_TRUE(Ausfuehren({{[](DialogRef) { EXPECT_EQ((**Zustand()->gewaehlt).dataBounds.bottom, 3); }, 7},
                            {Klick(6, 2), 6},
                            {nullptr, 8},
                            {nullptr, 1}},
                           ok));
    EXPECT_EQ(Arten(), (std::vector<SInt16>{0, 99}));
}

// Without file buttons the Return key still ends the dialog with OK.
TEST_F(ActionListEditorTest, WithoutFileButtonsReturnStillAccepts) {
    Liste({5});
    bool ok = false;
    EXPECT_TRUE(Ausfuehren({{[](DialogRef d) {
                                 for (SInt16 i : {3, 10, 12}) {
                                     DialogItemType typ = 0;
                                     Handle h = nullptr;
                                     Rect r{};
                                     GetDialogItem(d, i, &typ, &h, &r);
                                     EXPECT_GT(r.left, 8000) << "item " << i << " is hidden";
                                 }
                                 pv::ui::driver::TypeKey('\r');
                             },
                             7}},
                           ok, false));
    EXPECT_TRUE(ok);
}

// An alias longer than the record's byte area is refused with a message;
// the record keeps no part of it.
TEST_F(ActionListEditorTest, AnAliasTooLongForTheRecordIsRefused) {
    pvtest::TempDir dir("pv-editor");
    fs::path tief = dir.Path();
    while (tief.string().size() < 2600) tief /= std::string(200, 'd');
    fs::create_directories(tief);
    const fs::path slice = tief / "cut.slice";
    { std::FILE* f = std::fopen(slice.c_str(), "wb"); ASSERT_NE(f, nullptr); std::fputs("x", f); std::fclose(f); }
    FSSpec slicespec{};
    ASSERT_EQ(pv::files::PathToSpec(slice.string(), slicespec), noErr);
    FInfo fi{};
    ASSERT_EQ(FSpGetFInfo(&slicespec, &fi), noErr);
    fi.fdType = FourCC("SLIC");
    ASSERT_EQ(FSpSetFInfo(&slicespec, &fi), noErr);
    Liste({48});
    pv::ui::driver::AnswerNextFileDialog(slice.c_str());
    bool ok = false;
    bool gemeldet = false;
    EXPECT_TRUE(Ausfuehren({{Klick(6, 0), 6},
                            {nullptr, DialogItemIndex(13 + 1)},
                            {[&](DialogRef d) { gemeldet = GetWRefCon(GetDialogWindow(d)) != 0 || CountDITL(d) == 2; }, 1},
                            {nullptr, 1}},
                           ok));
    EXPECT_TRUE(gemeldet);
    ASSERT_NE(G_anfaktionhdl, nullptr);
    EXPECT_EQ(G_anfaktionhdl->Ganz[(120 - 48) / 4], 0);
    EXPECT_TRUE(G_anfaktionhdl->Aliasdaten().empty());
}

// What the screen shows of the open editor, as ImageMagick reads it: the
// rows of both lists and, below them, the pane of the selected action.
// The filter popup of a plug-in step belongs to its pane: choosing another
// step takes it out of the window, so no popup is left over the next pane.
TEST_F(ActionListEditorTest, ThePluginPopupLeavesWithItsPane) {
    Liste({26, 1});
    ControlRef popup = nullptr;
    Rect stelle{};
    bool ok = false;
    EXPECT_TRUE(Ausfuehren({{Waehlen(0), 7},
                            {[&](DialogRef d) {
                                 popup = Zustand()->pluginpopup;
                                 ASSERT_NE(popup, nullptr) << "the plug-in pane shows its popup";
                                 GetControlBounds(popup, &stelle);
                                 LSetSelect(false, Cell{0, 0}, Zustand()->gewaehlt);
                                 Waehlen(1)(d);
                             },
                             7},
                            {[&](DialogRef d) {
                                 EXPECT_EQ(Zustand()->pluginpopup, nullptr);
                                 const Point mitte{short((stelle.top + stelle.bottom) / 2),
                                                   short((stelle.left + stelle.right) / 2)};
                                 ControlPartCode teil = 0;
                                 EXPECT_NE(FindControlUnderMouse(mitte, GetDialogWindow(d), &teil), popup)
                                     << "the plug-in popup is still in the window";
                             },
                             2}},
                           ok));
}

TEST_F(ActionListEditorTest, TheScreenShowsTheListsAndThePane) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is missing";
    pvtest::TempDir dir("pv-editor");
    const std::string bild = getenv("PV_KEEP_SHOT") ? getenv("PV_KEEP_SHOT") : (dir / "editor.ppm").string();
    Liste({5, 1});
    Rect gewaehlt{}, verfuegbar{}, bereich{};
    bool ok = false;
    EXPECT_TRUE(Ausfuehren({{Waehlen(1), 7},
                            {[&](DialogRef d) {
                                 SetPortDialogPort(d);
                                 DrawDialog(d);
                                 auto Global = [&](Rect r) {
                                     Point a{r.top, r.left}, b{r.bottom, r.right};
                                     LocalToGlobal(&a);
                                     LocalToGlobal(&b);
                                     return Rect{a.v, a.h, b.v, b.h};
                                 };
                                 gewaehlt = Global(Itemrechteck(d, 6));
                                 verfuegbar = Global(Itemrechteck(d, 7));
                                 const SInt16 basis = Zustand()->basisanzahl;
                                 Rect r = Itemrechteck(d, SInt16(basis + 1));
                                 for (SInt16 i = 2; i <= Zustand()->bereichanzahl; ++i) {
                                     const Rect weiteres = Itemrechteck(d, SInt16(basis + i));
                                     UnionRect(&r, &weiteres, &r);
                                 }
                                 bereich = Global(r);
                                 EXPECT_EQ(pv::ui::WriteScreenPPM(bild.c_str()), noErr);
                             },
                             2}},
                           ok));
    auto Dunkel = [&](const Rect& r) {
        std::string anteil;
        const std::string crop = std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) + "+" +
                                 std::to_string(r.left) + "+" + std::to_string(r.top);
        pvtool::Ausfuehren({pvtool::kConvert, bild, "-crop", crop, "+repage", "-colorspace", "Gray", "-threshold",
                            "50%", "-negate", "-format", "%[fx:mean]", "info:"},
                           &anteil);
        return anteil.empty() ? 0.0 : std::stod(anteil);
    };
    EXPECT_GT(Dunkel(gewaehlt), 0.005) << "the chosen rows are drawn";
    EXPECT_GT(Dunkel(verfuegbar), 0.02) << "the available kinds are drawn";
    EXPECT_GT(Dunkel(bereich), 0.01) << "the scale pane is drawn";
}

// A list saved by the editor converts with build/pixvane -c: the saved
// format of the example file and an Invert added in the dialog give the
// negated picture, as ImageMagick makes it.
TEST_F(ActionListEditorTest, ASavedListConvertsWithTheCommandLineMode) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is missing";
    pvtest::TempDir dir("pv-editor");
    FSSpec beispiel{};
    ASSERT_EQ(pv::files::PathToSpec((kExamples / "save-as-png.actions").string(), beispiel), noErr);
    Aktionenload(beispiel, true);
    ASSERT_NE(G_anfaktionhdl, nullptr);
    const fs::path aktionen = dir / "invert-png.actions";
    pv::ui::driver::AnswerNextFileDialog(aktionen.c_str());
    bool ok = false;
    EXPECT_TRUE(Ausfuehren({{Verfuegbarklick("Invert"), 7}, {nullptr, 9}, {nullptr, 3}, {nullptr, 1}}, ok));
    ASSERT_TRUE(fs::exists(aktionen));

    const fs::path quelle = dir / "harbour.png", ziel = dir / "out";
    fs::copy_file(kExamples / "images" / "harbour.png", quelle);
    fs::create_directories(ziel);
    const std::vector<std::string> umgebung = {"HOME=" + (dir / "home").string(),
                                               "XDG_CONFIG_HOME=" + (dir / "config").string(),
                                               "XDG_DATA_HOME=" + (dir / "data").string(), "PATH=/usr/bin:/bin"};
    pvtest::ProcessOptions optionen;
    optionen.environment = &umgebung;
    optionen.out = pvtest::Stream::Null();
    const pvtest::ProcessResult lauf = pvtest::RunProcess(
        {std::string(PV_BINARY_DIR) + "/pixvane", "-c", aktionen.string(), quelle.string(), ziel.string()}, optionen);
    ASSERT_TRUE(lauf.started);
    EXPECT_TRUE(lauf.Exited() && lauf.ExitCode() == 0);
    const fs::path ergebnis = ziel / "harbour.png";
    ASSERT_TRUE(fs::exists(ergebnis));
    const fs::path vorlage = dir / "negated.png";
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, quelle.string(), "-negate", vorlage.string()}));
    std::string ae;
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, ergebnis.string(), vorlage.string(), "-metric", "AE",
                                    "-compare", "-format", "%[distortion]", "info:"},
                                   &ae));
    EXPECT_EQ(ae, "0");
}

}  // namespace

namespace {

// The Scale action's pane: each value field stands on the row of the label
// that names it, right of it (the x factor or width beside label 7, the y
// factor or height beside label 8), so the number typed beside "Factor x" is
// the x factor.
TEST_F(ActionListEditorTest, TheScalePaneFieldsStandBesideTheirLabels) {
    Liste({1});
    Rect r[4]{};
    auto messen = [&](DialogRef d) {
        for (int i = 0; i < 4; ++i) {
            DialogItemType typ = 0;
            Handle h = nullptr;
            GetDialogItem(d, SInt16(Zustand()->basisanzahl + 7 + i), &typ, &h, &r[i]);
        }
    };
    bool ok = false;
    EXPECT_TRUE(Ausfuehren({{Waehlen(0), 6}, {messen, 2}}, ok));
    for (int i : {0, 1}) {
        const Rect& label = r[i];
        const Rect& feld = r[i + 2];
        EXPECT_LT(feld.top, label.bottom) << "field " << 9 + i;
        EXPECT_GT(feld.bottom, label.top) << "field " << 9 + i;
        EXPECT_GE(feld.left, label.right) << "field " << 9 + i;
        EXPECT_LT(feld.left - label.right, 40) << "field " << 9 + i;
    }
}

}  // namespace
