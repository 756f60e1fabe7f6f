// Undo levels and the temporary save: every state an image went through
// comes back byte for byte (pixels with their row padding, alpha channel,
// palette, selection, resolution, transparency, gamma, zoom and scroll),
// across changes of size and depth; the history follows undo, redo and new
// changes like a list with a cursor, also past the 40-level limit; level
// files are made exclusively, vanish with their level, with the image and at
// a later start; the low-space purge and its warning; damaged level files
// leave the image alone.
//
// The tests change the image directly between the saves (new pixel buffers
// of other sizes and depths, palettes, selections, alpha channels), so that
// they depend on no operation of the effects menus.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "effects/Undo.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "foundation/NewImage.h"
#include "foundation/TempFiles.h"
#include "foundation/file_sandbox.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenDevices.h"
#include "processing/AlphaChannel.h"
#include "processing/MirrorInvert.h"
#include "platform/ui/MacWindows.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "platform/memory/MacMemory.h"
#include "windows/CloseImage.h"
#include "windows/NewImage.h"

namespace {

using pvtest::FileSandbox;

// ---- Hashes

UInt64 Fnv(const void* data, std::size_t n, UInt64 h = 1469598103934665603ull) {
    const UInt8* p = static_cast<const UInt8*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// Size, depth, row bytes and every byte of the pixel memory, padding included.
UInt64 HashBuffer(GWorldPtr gw) {
    if (!gw) return 0;
    pv::bridges::GWorldLock lock(gw);
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(gw, &w, &h);
    const SInt32 head[4] = {w, h, PrvGetPixelDepth(gw), PrvGetRowBytes(gw)};
    return Fnv(PrvGetBaseAddr(gw), std::size_t(PrvGetGWorldByteCount(gw)), Fnv(head, sizeof head));
}

UInt64 HashPalette(const RGBColor (&p)[256]) {
    UInt64 h = 1469598103934665603ull;
    for (const RGBColor& c : p) {
        const UInt16 v[3] = {c.red, c.green, c.blue};
        h = Fnv(v, sizeof v, h);
    }
    return h;
}

void FillRandom(GWorldPtr gw, UInt32 seed) {
    pv::bridges::GWorldLock lock(gw);
    std::mt19937 rng(seed);
    UInt8* p = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
    const std::size_t n = std::size_t(PrvGetGWorldByteCount(gw));
    for (std::size_t i = 0; i < n; ++i) p[i] = UInt8(rng());
}

void RandomPalette(RGBColor (&p)[256], UInt32 seed) {
    std::mt19937 rng(seed);
    for (RGBColor& c : p) c = RGBColor{UInt16(rng()), UInt16(rng()), UInt16(rng())};
}

// ---- What a level must bring back

struct State {
    SInt32 width = 0, height = 0, depth = 0;
    UInt64 pixels = 0, palette = 0;
    UInt64 alpha = 0, alphaPalette = 0;
    bool hasAlpha = false;
    bool hasSelection = false;
    UInt64 selectionPixels = 0;
    PrvLongRect selectionRect;
    RgnHandle selection = nullptr;  // a copy, owned by the fixture
    double resX = 0, resY = 0, zoomX = 0, zoomY = 0;
    SInt32 scrollX = 0, scrollY = 0;
    SInt32 transparentIndex = 0;
    RGBColor transparentColour{};
    bool transparent = false;
    SInt32 gamma = 0;
};

bool SameRect(const PrvLongRect& a, const PrvLongRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

::testing::AssertionResult Same(const State& want, const State& got) {
    std::vector<std::string> diff;
    auto check = [&diff](bool ok, const char* what) {
        if (!ok) diff.push_back(what);
    };
    check(want.width == got.width && want.height == got.height && want.depth == got.depth, "size or depth");
    check(want.pixels == got.pixels, "pixels");
    check(want.palette == got.palette, "palette");
    check(want.hasAlpha == got.hasAlpha, "alpha channel present");
    check(want.alpha == got.alpha, "alpha pixels");
    check(!want.hasAlpha || want.alphaPalette == got.alphaPalette, "alpha palette");
    check(want.hasSelection == got.hasSelection, "selection present");
    check(want.selectionPixels == got.selectionPixels, "floating selection pixels");
    if (want.hasSelection && got.hasSelection) {
        check(SameRect(want.selectionRect, got.selectionRect), "selection bounds");
        check(EqualRgn(want.selection, got.selection), "selection outline");
    }
    check(want.resX == got.resX && want.resY == got.resY, "resolution");
    check(want.zoomX == got.zoomX && want.zoomY == got.zoomY, "zoom");
    check(want.scrollX == got.scrollX && want.scrollY == got.scrollY, "scroll position");
    check(want.transparentIndex == got.transparentIndex && want.transparent == got.transparent &&
              want.transparentColour.red == got.transparentColour.red &&
              want.transparentColour.green == got.transparentColour.green &&
              want.transparentColour.blue == got.transparentColour.blue,
          "transparency");
    check(want.gamma == got.gamma, "gamma");
    if (diff.empty()) return ::testing::AssertionSuccess();
    std::string all;
    for (const std::string& d : diff) all += (all.empty() ? "" : ", ") + d;
    return ::testing::AssertionFailure() << "differs in: " << all;
}

// One direct change of an image (what an operation would do).
struct Change {
    SInt32 width, height, depth;
    int alpha;      // 0 none, 1 a channel of the depth's kind
    int selection;  // 0 none, 1 outline only, 2 outline with floating buffer
    double res;
    double zoom;
    SInt32 scroll;
    bool transparent;
};

bool Plenty(SInt16) { return true; }
bool Short(SInt16) { return false; }

class UndoTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = *G_origingParameterPtr;
        Parameterrec& p = *G_origingParameterPtr;
        p.Undomode = 1;
        p.Undodiskfullwarning = 1;
        p.Displayresizeafterscale = 0;
        p.Displayresizeifsmaller = 0;
        pv::undo::SetFreeSpaceCheckForTesting(&Plenty);
        G_undowarnung = false;
        SInt16 volume = 0;
        SInt32 dirID = 0;
        ASSERT_EQ(Gettemporaryfolder(volume, dirID), noErr);
        ASSERT_EQ(pv::files::DirIDToPath(dirID, temp_), noErr);
    }
    void TearDown() override {
        for (Bildrec*& b : images_) Fensterinhaltloeschen(b);
        for (RgnHandle r : regions_) DisposeRgn(r);
        pv::undo::SetFreeSpaceCheckForTesting(nullptr);
        *G_origingParameterPtr = saved_;
        G_undowarnung = false;
    }

    // Names in the temporary folder, without the information sidecars.
    std::vector<std::string> TempFiles() const {
        std::vector<std::string> names;
        for (const std::string& n : FileSandbox::List(temp_))
            if (n.rfind("._", 0) != 0) names.push_back(n);
        return names;
    }
    std::string PathOf(const FSSpec& spec) const {
        std::string path;
        EXPECT_EQ(pv::files::SpecToPath(spec, path), noErr);
        return path;
    }
    static SInt32 UsedSlots(const Bildrec* b) {
        SInt32 n = 0;
        for (const Undoebene& level : b->Undoebenen) n += level.undodatei.name.empty() ? 0 : 1;
        return n;
    }
    // Every used slot's file exists, and the folder holds nothing else.
    void ExpectFilesMatchSlots(const Bildrec* b) {
        std::vector<std::string> expected;
        for (const Undoebene& level : b->Undoebenen) {
            if (level.undodatei.name.empty()) continue;
            expected.push_back(level.undodatei.name.str());
            EXPECT_TRUE(FileSandbox::Exists(PathOf(level.undodatei))) << level.undodatei.name.str();
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(TempFiles(), expected);
        EXPECT_TRUE(b->Undoebenen[kUndoebenenanzahl - 1].undodatei.name.empty()) << "slot 40 stays free";
    }

    // A window-less image record with pixels of the size and depth; with
    // `listed` it is linked into the image list (as open documents are).
    Bildrec* NewImage(SInt32 w, SInt32 h, SInt32 depth, UInt32 seed, bool listed = false) {
        Bildrec* b = nullptr;
        Initbildptr(b);
        EXPECT_NE(b, nullptr);
        Initfuerneuesbild(b);
        b->Zoomfaktorx = b->Zoomfaktory = 1.0;
        RandomPalette(b->Bildpalette, seed);
        ReplacePixels(b, w, h, depth, seed);
        images_.push_back(b);
        if (listed) {
            b->Naechstes = G_anfbildptr->Naechstes;
            G_anfbildptr->Naechstes = b;
            b->Inbildliste = true;
        }
        return b;
    }

    static void ReplacePixels(Bildrec* b, SInt32 w, SInt32 h, SInt32 depth, UInt32 seed) {
        PrvDisposeGWorld(&b->Bildgworld);
        PrvDisposeCTab(&b->Bildfarbtabelle);
        if (depth <= 8) {
            ASSERT_EQ(PrvNewCTab(b->Bildpalette, &b->Bildfarbtabelle, SInt16(depth)), noErr);
        }
        ASSERT_EQ(PrvNewGWorld(&b->Bildgworld, w, h, SInt16(depth), b->Bildfarbtabelle), noErr);
        FillRandom(b->Bildgworld, seed);
        b->Bildbreite = w;
        b->Bildhoehe = h;
        b->Bildtiefe = depth;
    }

    static void SetAlpha(Bildrec* b, bool on, UInt32 seed) {
        PrvDisposeGWorld(&b->Alphagworld);
        PrvDisposeCTab(&b->Alphafarbtabelle);
        if (!on) return;
        const SInt16 depth = b->Bildtiefe == 32 ? 8 : 1;
        RandomPalette(b->Alphapalette, seed + 7);
        ASSERT_EQ(PrvNewCTab(b->Alphapalette, &b->Alphafarbtabelle, depth), noErr);
        ASSERT_EQ(PrvNewGWorld(&b->Alphagworld, b->Bildbreite, b->Bildhoehe, depth, b->Alphafarbtabelle), noErr);
        FillRandom(b->Alphagworld, seed + 11);
    }

    static void SetSelection(Bildrec* b, int kind, UInt32 seed) {
        if (b->Markierungsregion) DisposeRgn(b->Markierungsregion);
        b->Markierungsregion = nullptr;
        PrvDisposeGWorld(&b->Markierungsgworld);
        PrvDisposeGWorld(&b->Markierungsmaske);
        b->Markierungvorhanden = 0;
        if (kind == 0) return;
        // An L-shaped outline inside the image.
        const short w = short(std::max<SInt32>(b->Bildbreite, 2)), h = short(std::max<SInt32>(b->Bildhoehe, 2));
        b->Markierungsregion = NewRgn();
        RgnHandle second = NewRgn();
        SetRectRgn(b->Markierungsregion, 0, 0, short(w / 2 + 1), short(h / 2 + 1));
        SetRectRgn(second, 0, 0, 1, h);
        UnionRgn(b->Markierungsregion, second, b->Markierungsregion);
        DisposeRgn(second);
        PrvSetLongRect(&b->Markierungsrect, 0, 0, w / 2 + 1, h);
        b->Markierungvorhanden = 1;
        if (kind == 2) {
            ASSERT_EQ(PrvNewGWorld(&b->Markierungsgworld, w / 2 + 1, h, SInt16(b->Bildtiefe), b->Bildfarbtabelle),
                      noErr);
            FillRandom(b->Markierungsgworld, seed + 23);
        }
    }

    void Apply(Bildrec* b, const Change& c, UInt32 seed) {
        RandomPalette(b->Bildpalette, seed);
        ReplacePixels(b, c.width, c.height, c.depth, seed);
        SetAlpha(b, c.alpha != 0, seed);
        SetSelection(b, c.selection, seed);
        b->Aufloesungx = c.res;
        b->Aufloesungy = c.res + 1;
        b->Zoomfaktorx = c.zoom;
        b->Zoomfaktory = c.zoom * 2;
        b->Srcoffsetx = c.scroll;
        b->Srcoffsety = c.scroll + 1;
        b->Transparenzaktiv = c.transparent;
        b->Transparenzindex = SInt32(seed % 256);
        b->Transparenzfarbe = RGBColor{UInt16(seed), UInt16(seed * 3), UInt16(seed * 5)};
        b->Gamma = SInt32(seed % 100);
    }

    State Capture(const Bildrec* b) {
        State s;
        s.width = b->Bildbreite;
        s.height = b->Bildhoehe;
        s.depth = b->Bildtiefe;
        s.pixels = HashBuffer(b->Bildgworld);
        s.palette = HashPalette(b->Bildpalette);
        s.hasAlpha = b->Alphagworld != nullptr;
        s.alpha = HashBuffer(b->Alphagworld);
        s.alphaPalette = HashPalette(b->Alphapalette);
        s.hasSelection = b->Markierungsregion != nullptr;
        s.selectionPixels = HashBuffer(b->Markierungsgworld);
        s.selectionRect = b->Markierungsrect;
        if (b->Markierungsregion) {
            s.selection = NewRgn();
            CopyRgn(b->Markierungsregion, s.selection);
            regions_.push_back(s.selection);
        }
        s.resX = b->Aufloesungx;
        s.resY = b->Aufloesungy;
        s.zoomX = b->Zoomfaktorx;
        s.zoomY = b->Zoomfaktory;
        s.scrollX = b->Srcoffsetx;
        s.scrollY = b->Srcoffsety;
        s.transparentIndex = b->Transparenzindex;
        s.transparentColour = b->Transparenzfarbe;
        s.transparent = b->Transparenzaktiv;
        s.gamma = b->Gamma;
        return s;
    }

    FileSandbox box_;
    Parameterrec saved_{};
    std::string temp_;
    std::vector<Bildrec*> images_;
    std::vector<RgnHandle> regions_;
};

// ---- Levels restore every state exactly

TEST_F(UndoTest, UndoAndRedoBringBackEveryStateAcrossSizesAndDepths) {
    // Each change replaces the pixels with a buffer of another size and depth
    // (odd widths give row padding), with or without alpha channel and
    // selection; the level covers palette, pixels and geometry (15).
    const std::vector<Change> changes = {
        {57, 33, 8, 0, 0, 300, 1.5, 3, true},
        {17, 91, 1, 1, 2, 96, 2.0, 0, false},
        {64, 1, 16, 0, 1, 150, 0.5, 7, true},
        {3, 200, 32, 1, 0, 600, 4.0, 1, false},
        {21, 13, 4, 1, 2, 72, 1.0, 2, true},
        {9, 9, 2, 0, 2, 1200, 3.0, 0, false},
        {33, 17, 32, 1, 2, 240, 1.25, 5, true},
    };
    Bildrec* b = NewImage(40, 30, 32, 1);
    SetAlpha(b, true, 1);
    std::vector<State> states = {Capture(b)};
    for (std::size_t i = 0; i < changes.size(); ++i) {
        Bildretten(b, 14, 15, true);
        ASSERT_EQ(b->Undoindex, SInt32(i + 1));
        Apply(b, changes[i], UInt32(100 + i));
        states.push_back(Capture(b));
    }
    const SInt32 n = SInt32(changes.size());
    EXPECT_EQ(b->Undoanzahl, n);

    for (SInt32 i = n - 1; i >= 0; --i) {
        Aktbildundo(b);
        EXPECT_TRUE(Same(states[std::size_t(i)], Capture(b))) << "undo to state " << i;
        EXPECT_EQ(b->Undoindex, i);
        EXPECT_EQ(b->Undoanzahl, n);
    }
    Aktbildundo(b);  // nothing further back
    EXPECT_TRUE(Same(states[0], Capture(b)));
    EXPECT_EQ(b->Undoindex, 0);

    for (SInt32 i = 1; i <= n; ++i) {
        Aktbildredo(b);
        EXPECT_TRUE(Same(states[std::size_t(i)], Capture(b))) << "redo to state " << i;
        EXPECT_EQ(b->Undoindex, i);
    }
    Aktbildredo(b);  // nothing further ahead
    EXPECT_TRUE(Same(states.back(), Capture(b)));
    ExpectFilesMatchSlots(b);
    EXPECT_EQ(b->Undoebenen[0].undotextnr, 14);
    EXPECT_EQ(b->Undoebenen[n].undotextnr, kUndotextundozustand);  // the newest state, saved by the first undo
}

TEST_F(UndoTest, TheHistoryBehavesLikeAListWithACursorAlsoPastFortyLevels) {
    // c: a change (a level, then new pixels), u: undo, r: redo. The model is
    // a list of states with a cursor; a change drops what lies after the
    // cursor; the list keeps at most 41 states, and an undo at the newest
    // state of a full list forgets the oldest.
    struct Case {
        const char* name;
        std::string ops;
    };
    auto repeat = [](char c, int n) { return std::string(std::size_t(n), c); };
    const std::vector<Case> cases = {
        {"simple", "cccuurcu"},
        {"undo then change drops redo", "ccccuuucrr"},
        {"undo redo undo reuses the slot", "ccurururuu"},
        {"forty-one changes", repeat('c', 41) + repeat('u', 41) + repeat('r', 41)},
        {"undo at forty levels", repeat('c', 40) + "urur" + repeat('u', 40) + repeat('r', 40)},
        {"past the limit and back", repeat('c', 45) + "uuuuucc" + repeat('u', 45) + "c" + repeat('r', 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bildrec* b = NewImage(5, 4, 8, 7);
        std::vector<UInt64> history = {HashBuffer(b->Bildgworld)};
        std::size_t cursor = 0;
        UInt32 seed = 1000;
        std::string firstFile;
        for (std::size_t step = 0; step < c.ops.size(); ++step) {
            const char op = c.ops[step];
            if (op == 'c') {
                Bildretten(b, 2, 15, true);
                if (firstFile.empty()) firstFile = PathOf(b->Undoebenen[0].undodatei);
                ReplacePixels(b, 5, 4, 8, ++seed);
                history.resize(cursor + 1);
                history.push_back(HashBuffer(b->Bildgworld));
                if (history.size() > std::size_t(kUndomaxanzahl + 1)) history.erase(history.begin());
                cursor = history.size() - 1;
            } else if (op == 'u') {
                if (cursor > 0 && cursor == history.size() - 1 && history.size() == std::size_t(kUndomaxanzahl + 1)) {
                    history.erase(history.begin());
                    --cursor;
                }
                Aktbildundo(b);
                if (cursor > 0) --cursor;
            } else {
                Aktbildredo(b);
                if (cursor + 1 < history.size()) ++cursor;
            }
            ASSERT_EQ(HashBuffer(b->Bildgworld), history[cursor]) << "after step " << step << " '" << op << "'";
            ASSERT_EQ(b->Undoindex, SInt32(cursor)) << "after step " << step;
            ASSERT_EQ(b->Undoanzahl, SInt32(history.size() - 1)) << "after step " << step;
        }
        ExpectFilesMatchSlots(b);
        if (c.ops.size() >= 41) {
            EXPECT_FALSE(FileSandbox::Exists(firstFile)) << "the first level's file";
        }
        Fensterinhaltloeschen(images_.back());
        images_.pop_back();
        EXPECT_TRUE(TempFiles().empty());
    }
}

TEST_F(UndoTest, WhatEachKindOfLevelRestores) {
    // Pixels only (2): zoom, size fields and scroll stay; the selection and
    // alpha channel of the level come back.
    Bildrec* b = NewImage(12, 10, 32, 3);
    SetAlpha(b, true, 3);
    SetSelection(b, 2, 3);
    b->Zoomfaktorx = b->Zoomfaktory = 2.0;
    const State before = Capture(b);
    Bildretten(b, 23, 2, true);
    FillRandom(b->Bildgworld, 99);
    FillRandom(b->Alphagworld, 98);
    SetSelection(b, 0, 0);
    b->Zoomfaktorx = b->Zoomfaktory = 3.0;
    Aktbildundo(b);
    State want = before;
    want.zoomX = want.zoomY = 3.0;
    EXPECT_TRUE(Same(want, Capture(b)));

    // Pixels with geometry (4) gives the zoom back too; a level made without
    // a selection ends the selection the image has now.
    Bildrec* g = NewImage(8, 8, 8, 5);
    g->Zoomfaktorx = g->Zoomfaktory = 0.25;
    const State plain = Capture(g);
    Bildretten(g, 19, 4, true);
    ReplacePixels(g, 30, 2, 8, 6);
    SetSelection(g, 2, 6);
    g->Zoomfaktorx = g->Zoomfaktory = 5.0;
    Aktbildundo(g);
    EXPECT_TRUE(Same(plain, Capture(g)));
    EXPECT_EQ(g->Markierungsgworld, nullptr);
    EXPECT_EQ(g->Markierungvorhanden, 0);
}

TEST_F(UndoTest, AGeometryLevelBringsTheSlicesBack) {
    auto addSlice = [](Bildrec* b, SInt16 left, const char* name) {
        const Size n = b->Slices ? GetHandleSize(b->Slices) : 0;
        if (!b->Slices) b->Slices = NewHandle(0);
        SetHandleSize(b->Slices, n + Size(sizeof(Sliceeintrag)));
        Sliceeintrag e{};
        e.rechteck = Rect{0, left, 10, SInt16(left + 5)};
        PtrToHand(name, &e.text1, Size(std::strlen(name)));
        std::memcpy(*b->Slices + n, &e, sizeof e);
        ++b->Sliceanzahl;
    };
    auto names = [](const Bildrec* b) {
        std::string all;
        for (SInt32 i = 0; i < b->Sliceanzahl; ++i) {
            const Sliceeintrag& e = reinterpret_cast<const Sliceeintrag*>(*b->Slices)[i];
            all += std::string(*e.text1, std::size_t(GetHandleSize(e.text1))) + "@" + std::to_string(e.rechteck.left) + " ";
        }
        return all;
    };
    Bildrec* b = NewImage(20, 10, 32, 7);
    addSlice(b, 0, "head");
    addSlice(b, 5, "body");
    Bildretten(b, 22, 4, true);
    Slicesfreigeben(b);
    addSlice(b, 9, "other");
    Aktbildundo(b);
    EXPECT_EQ(names(b), "head@0 body@5 ");
    // Redo brings the later list back, and each level kept its own copy.
    Aktbildredo(b);
    EXPECT_EQ(names(b), "other@9 ");
    Aktbildundo(b);
    EXPECT_EQ(names(b), "head@0 body@5 ");
}

// The mirror commands save pixels only, yet mirroring top to bottom moves the
// slices: undo puts them back where they were, redo mirrors them again, and
// slices changed after the mirror are left as the user made them.
TEST_F(UndoTest, UndoingAMirrorPutsTheSlicesBack) {
    auto setSlices = [](Bildrec* b, std::vector<Rect> rects) {
        Slicesfreigeben(b);
        b->Slices = NewHandleClear(Size(rects.size() * sizeof(Sliceeintrag)));
        auto* e = reinterpret_cast<Sliceeintrag*>(*b->Slices);
        for (std::size_t i = 0; i < rects.size(); ++i) {
            e[i].rechteck = rects[i];
            const std::string link = "link" + std::to_string(i);
            PtrToHand(link.data(), &e[i].text1, Size(link.size()));
        }
        b->Sliceanzahl = SInt32(rects.size());
    };
    auto tops = [](const Bildrec* b) {
        std::string all;
        for (SInt32 i = 0; i < b->Sliceanzahl; ++i) {
            const Sliceeintrag& e = reinterpret_cast<const Sliceeintrag*>(*b->Slices)[i];
            all += std::to_string(e.rechteck.top) + "-" + std::to_string(e.rechteck.bottom) + "/" +
                   std::to_string(e.rechteck.left) + " " + std::string(*e.text1, std::size_t(GetHandleSize(e.text1))) + " ";
        }
        return all;
    };
    Bildrec* b = NewImage(16, 20, 32, 11);
    setSlices(b, {Rect{0, 0, 5, 8}, Rect{5, 8, 12, 16}});
    const std::string before = tops(b);
    const UInt64 pixels = HashBuffer(b->Bildgworld);
    // As the Mirror menu's "top to bottom" does it.
    Bildretten(b, kUndotextspiegeln, kUndoinhaltpixel, true);
    Spiegelnanderxachse(b, true, 0, true);
    const std::string mirrored = tops(b);
    ASSERT_EQ(mirrored, "15-20/0 link0 8-15/8 link1 ");
    Aktbildundo(b);
    EXPECT_EQ(HashBuffer(b->Bildgworld), pixels);
    EXPECT_EQ(tops(b), before);
    Aktbildredo(b);
    EXPECT_EQ(tops(b), mirrored);
    Aktbildundo(b);
    EXPECT_EQ(tops(b), before);

    // Left to right leaves the slices, and so does its undo.
    Aktbildundoaus(b);
    Bildretten(b, kUndotextspiegeln, kUndoinhaltpixel, true);
    Spiegelnanderyachse(b, true, 0, true);
    Aktbildundo(b);
    EXPECT_EQ(tops(b), before);

    // A slice moved after the mirror: undo gives the pixels back and keeps
    // the slices as they are now.
    Aktbildundoaus(b);
    Bildretten(b, kUndotextspiegeln, kUndoinhaltpixel, true);
    Spiegelnanderxachse(b, true, 0, true);
    reinterpret_cast<Sliceeintrag*>(*b->Slices)[1].rechteck.left = 9;
    const std::string edited = tops(b);
    Aktbildundo(b);
    EXPECT_EQ(HashBuffer(b->Bildgworld), pixels);
    EXPECT_EQ(tops(b), edited);
    Slicesfreigeben(b);
}

TEST_F(UndoTest, APaletteLevelKeepsThePixelIndicesAndTheSelection) {
    // Palette operations change only the palette and the buffers' colour
    // tables; undoing one gives the old palette back with the same indices,
    // keeps the selection and gives the floating buffer the old colours too.
    Bildrec* b = NewImage(16, 9, 8, 11);
    SetSelection(b, 2, 11);
    RGBColor old[256];
    std::copy(std::begin(b->Bildpalette), std::end(b->Bildpalette), old);
    const UInt64 pixels = HashBuffer(b->Bildgworld);
    const UInt64 floating = HashBuffer(b->Markierungsgworld);
    RgnHandle outline = NewRgn();
    regions_.push_back(outline);
    CopyRgn(b->Markierungsregion, outline);

    Bildretten(b, 13, 1, true);
    // The change: a brighter palette, the buffers given its colour table
    // with their indices as they were.
    for (RGBColor& c : b->Bildpalette) c.red = UInt16(c.red | 0x8000);
    ASSERT_EQ(PrvDisposeCTab(&b->Bildfarbtabelle), noErr);
    ASSERT_EQ(PrvNewCTab(b->Bildpalette, &b->Bildfarbtabelle, 8), noErr);
    for (GWorldPtr* field : {&b->Bildgworld, &b->Markierungsgworld}) {
        SInt32 w = 0, h = 0;
        PrvGetGWorldSize(*field, &w, &h);
        GWorldPtr fresh = nullptr;
        ASSERT_EQ(PrvNewGWorld(&fresh, w, h, 8, b->Bildfarbtabelle), noErr);
        ASSERT_EQ(PrvGetRowBytes(fresh), PrvGetRowBytes(*field));
        {
            pv::bridges::GWorldLock to(fresh), from(*field);
            std::memcpy(PrvGetBaseAddr(fresh), PrvGetBaseAddr(*field), std::size_t(PrvGetGWorldByteCount(fresh)));
        }
        PrvDisposeGWorld(field);
        *field = fresh;
    }
    ASSERT_EQ(HashBuffer(b->Bildgworld), pixels);

    Aktbildundo(b);
    EXPECT_EQ(HashPalette(b->Bildpalette), HashPalette(old));
    EXPECT_EQ(HashBuffer(b->Bildgworld), pixels) << "indices stay";
    EXPECT_EQ(HashBuffer(b->Markierungsgworld), floating);
    ASSERT_NE(b->Markierungsregion, nullptr);
    EXPECT_TRUE(EqualRgn(b->Markierungsregion, outline));
    for (GWorldPtr gw : {b->Bildgworld, b->Markierungsgworld}) {
        CTabHandle t = (*GetGWorldPixMap(gw))->pmTable;
        ASSERT_NE(t, nullptr);
        ASSERT_EQ((**t).ctSize, 255);
        for (int i : {0, 1, 128, 255}) {
            EXPECT_EQ((**t).ctTable[i].rgb.red, old[i].red) << i;
            EXPECT_EQ((**t).ctTable[i].rgb.blue, old[i].blue) << i;
        }
    }
    // The tool colours of an 8-bit palette level: background entry 255.
    EXPECT_EQ(b->Hintergrundindex, 255);
    EXPECT_EQ(b->Hintergrundfarbe.green, old[255].green);
    EXPECT_EQ(b->Vordergrundindex, 0);
    EXPECT_EQ(b->Vordergrundfarbe.green, old[0].green);

    // Redo brings the brighter palette back, the indices still the same.
    Aktbildredo(b);
    EXPECT_EQ(b->Bildpalette[3].red, UInt16(old[3].red | 0x8000));
    EXPECT_EQ(HashBuffer(b->Bildgworld), pixels);
}

TEST_F(UndoTest, TheAlphaChannelAfterUndoingAnAlphaChange) {
    // Text 67 (alpha added, or filled from a path): an image that had no
    // channel ends without one; a 32-bit image that had one gets it back
    // byte for byte instead of losing it.
    struct Case {
        SInt32 depth;
        bool hadAlpha;
        SInt16 text;
    };
    const Case cases[] = {
        {32, false, kUndotextalphaneu}, {8, false, kUndotextalphaneu}, {32, true, kUndotextalphaneu},
        {32, true, 66},                 {1, true, kUndotextalphaneu},  {32, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "depth " << c.depth << " had alpha " << c.hadAlpha << " text " << c.text);
        Bildrec* b = NewImage(13, 7, c.depth, 21);
        SetAlpha(b, c.hadAlpha, 21);
        const State before = Capture(b);
        Bildretten(b, c.text, 2, true);
        if (c.text == 66) {
            SetAlpha(b, false, 0);  // removed
        } else {
            SetAlpha(b, true, 77);  // added or filled anew
        }
        Aktbildundo(b);
        EXPECT_TRUE(Same(before, Capture(b)));
        EXPECT_EQ(b->Alphagworld != nullptr, c.hadAlpha);
        EXPECT_EQ(b->Alphafarbtabelle != nullptr, c.hadAlpha);
        Aktbildredo(b);
        EXPECT_NE(b->Alphagworld != nullptr, c.text == 66);
    }
}

TEST_F(UndoTest, ALayerLevelKeepsTheSelectionAndTheAlphaChannel) {
    Bildrec* b = NewImage(10, 10, 32, 31);
    SetAlpha(b, true, 31);
    SetSelection(b, 2, 31);
    Bildretten(b, 80, 16, false);
    ASSERT_EQ(b->Undoindex, 1);
    FillRandom(b->Alphagworld, 5);
    FillRandom(b->Markierungsgworld, 6);
    const State now = Capture(b);
    Aktbildundo(b);
    EXPECT_EQ(b->Undoindex, 0);
    EXPECT_TRUE(Same(now, Capture(b)));

    // More than one layer: the layer table is not kept here, so no level is
    // added and no file is left.
    Bildrec* l = NewImage(4, 4, 8, 32);
    l->Layeranzahl = 2;
    Bildretten(l, 80, 16, false);
    EXPECT_EQ(l->Undoindex, 0);
    EXPECT_EQ(UsedSlots(l), 0);
    l->Layeranzahl = 0;
    Fensterinhaltloeschen(images_.back());
    images_.pop_back();
    Fensterinhaltloeschen(images_.back());
    images_.pop_back();
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(UndoTest, UndoingWhenTheCurrentStateCannotBeSaved) {
    // Undo switched off after levels were made: the level below the index
    // still comes back, and Redo offers no step past it.
    Bildrec* b = NewImage(6, 6, 8, 41);
    const State first = Capture(b);
    Bildretten(b, 2, 15, true);
    ReplacePixels(b, 6, 6, 8, 42);
    const State second = Capture(b);
    Bildretten(b, 2, 15, true);
    ReplacePixels(b, 9, 3, 32, 43);
    G_origingParameterPtr->Undomode = 0;
    Aktbildundo(b);
    EXPECT_TRUE(Same(second, Capture(b)));
    EXPECT_EQ(b->Undoindex, 1);
    EXPECT_EQ(b->Undoanzahl, 1);
    Aktbildredo(b);
    EXPECT_TRUE(Same(second, Capture(b)));
    Aktbildundo(b);
    EXPECT_TRUE(Same(first, Capture(b)));
    EXPECT_EQ(b->Undoindex, 0);

    // With undo off no level and no file is made.
    Bildrec* off = NewImage(3, 3, 8, 44);
    Bildretten(off, 2, 15, true);
    EXPECT_EQ(off->Undoindex, 0);
    EXPECT_EQ(UsedSlots(off), 0);
}

TEST_F(UndoTest, AFailedWriteAddsNoLevelAndLeavesNoFile) {
    Bildrec* b = NewImage(6, 6, 8, 51);
    Bildretten(b, 2, 2, true);
    ReplacePixels(b, 6, 6, 8, 52);
    Bildretten(b, 2, 2, true);
    ReplacePixels(b, 6, 6, 8, 53);
    Aktbildundo(b);
    ASSERT_EQ(b->Undoindex, 1);
    ASSERT_EQ(b->Undoanzahl, 2);
    // A pixel level of an image whose buffer is gone cannot be written: the
    // redo steps are gone (a new change was asked for), no level is added.
    GWorldPtr kept = b->Bildgworld;
    b->Bildgworld = nullptr;
    Bildretten(b, 2, 2, true);
    b->Bildgworld = kept;
    EXPECT_EQ(b->Undoindex, 1);
    EXPECT_EQ(b->Undoanzahl, 1);
    EXPECT_EQ(UsedSlots(b), 1);
    ExpectFilesMatchSlots(b);
}

TEST_F(UndoTest, ADamagedLevelFileLeavesTheImageAsItIs) {
    enum class Damage { missing, empty, shortHeader, shortPixels, hugeWidth };
    const Damage damages[] = {Damage::missing, Damage::empty, Damage::shortHeader, Damage::shortPixels,
                              Damage::hugeWidth};
    for (Damage d : damages) {
        SCOPED_TRACE(int(d));
        Bildrec* b = NewImage(20, 10, 32, 61);
        SetAlpha(b, true, 61);
        Bildretten(b, 2, 15, true);
        Apply(b, Change{7, 7, 8, 0, 2, 100, 2.0, 1, true}, 62);
        const std::string path = PathOf(b->Undoebenen[0].undodatei);
        std::string bytes = FileSandbox::Read(path);
        ASSERT_GT(bytes.size(), 1536u + 16u);
        switch (d) {
            case Damage::missing: std::filesystem::remove(path); break;
            case Damage::empty: bytes.clear(); break;
            case Damage::shortHeader: bytes.resize(1536 + 9); break;
            case Damage::shortPixels: bytes.resize(bytes.size() - 100); break;
            case Damage::hugeWidth: {
                const SInt32 huge = 0x7FFFFFF0;
                std::memcpy(&bytes[1536 + 4], &huge, 4);
                break;
            }
        }
        if (d != Damage::missing) {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << bytes;
        }
        const State now = Capture(b);
        testing::internal::CaptureStderr();
        Aktbildundo(b);
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(Same(now, Capture(b)));
        // Nothing moved: the image is still at its newest state.
        EXPECT_EQ(b->Undoindex, b->Undoanzahl);
        Fensterinhaltloeschen(images_.back());
        images_.pop_back();
    }
    EXPECT_TRUE(TempFiles().empty());
}

// ---- Files

TEST_F(UndoTest, LevelFilesAreMadeExclusivelyUnderFreshNames) {
    Bildrec* b = NewImage(4, 4, 8, 71);
    Bildretten(b, 2, 2, true);
    const Str63 first = b->Undoebenen[0].undodatei.name;
    SInt32 pid = 0;
    ASSERT_TRUE(pv::undo::ParseScratchFileName(first, pid));
    EXPECT_EQ(pid, SInt32(getpid()));
    // The next names the counter would give, for the ticks of the next second,
    // already exist: none of them is touched, the level takes another name.
    const std::string name = first.str();
    const std::size_t dot = name.rfind('.');
    const unsigned long counter = std::stoul(name.substr(dot + 1));
    const UInt32 ticks = pv::temp::TickCount();
    std::vector<std::string> planted;
    for (UInt32 t = ticks; t < ticks + 60; ++t) {
        for (unsigned long n = counter + 1; n <= counter + 3; ++n) {
            planted.push_back(temp_ + "/" + std::to_string(t) + "P;Temp;" + std::to_string(getpid()) + "." +
                              std::to_string(n));
            FileSandbox::Write(planted.back(), "keep");
        }
    }
    Bildretten(b, 2, 2, true);
    ASSERT_EQ(b->Undoindex, 2);
    const std::string second = b->Undoebenen[1].undodatei.name.str();
    EXPECT_GE(std::stoul(second.substr(second.rfind('.') + 1)), counter + 4);
    for (const std::string& p : planted) EXPECT_EQ(FileSandbox::Read(p), "keep") << p;
    for (const std::string& p : planted) std::filesystem::remove(p);

    // The file says what it is: type 'UNDO', creator '<<<<'.
    FInfo info;
    ASSERT_EQ(FSpGetFInfo(&b->Undoebenen[1].undodatei, &info), noErr);
    EXPECT_EQ(info.fdType, FourCC("UNDO"));
    EXPECT_EQ(info.fdCreator, FourCC("<<<<"));
}

TEST_F(UndoTest, TheFilesGoWithTheLevelsAndWithTheImage) {
    Bildrec* b = NewImage(8, 8, 32, 81);
    for (int i = 0; i < 3; ++i) {
        Bildretten(b, 2, 2, true);
        FillRandom(b->Bildgworld, UInt32(82 + i));
    }
    EXPECT_EQ(TempFiles().size(), 3u);
    Aktbildundoaus(b);
    EXPECT_EQ(b->Undoindex, 0);
    EXPECT_EQ(b->Undoanzahl, 0);
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_TRUE(FileSandbox::List(temp_).empty()) << "no sidecar is left either";

    Bildretten(b, 2, 2, true);
    Undofreecomplete(b);
    EXPECT_TRUE(FileSandbox::List(temp_).empty());
}

// The window's title names the alpha channel: undoing Add Alpha Channel
// takes ", Alpha" out of it again, and redo puts it back.
TEST_F(UndoTest, TheTitleFollowsTheAlphaChannelThroughUndoAndRedo) {
    pv::ui::driver::Reset();
    pv::ui::RemoveAddedScreenDevices();
    pv::ui::SetScreenSize(1440, 900);
    Parameterrec& p = *G_origingParameterPtr;
    p.Displayshowfooter = 1;
    p.Opendisplaykind = 1;
    p.Showonlyonewindow = 0;
    p.Openaskforuntitled = 0;
    p.Displayusezoomeffect = 0;
    p.Openxmp = 0;
    pv::alerts::AnswerAlertsWith(0);

    Bildrec* b = nullptr;
    Initbildptr(b);
    Initfuerneuesbild(b);
    b->Dateispec.name = Str63("title.png");
    ReplacePixels(b, 40, 30, 32, 93);
    ASSERT_TRUE(Neuesbild(b, true, 0, false, false, 0, 0, kOeffnenmodusnormal, false, false));
    ASSERT_NE(b->Bildfenster, nullptr);
    const auto titel = [&] {
        Str255 t;
        GetWTitle(b->Bildfenster, t);
        return std::string(t.view());
    };
    const std::string ohne = titel();
    Alphakanalweghinzu(b);
    ASSERT_NE(b->Alphagworld, nullptr);
    const std::string mit = titel();
    EXPECT_NE(mit.find("Alpha"), std::string::npos) << mit;
    Aktbildundo(b);
    EXPECT_EQ(b->Alphagworld, nullptr);
    EXPECT_EQ(titel(), ohne);
    Aktbildredo(b);
    EXPECT_EQ(titel(), mit);
    b->Bildveraendert = false;
    bool refused = false;
    Fenster_loeschen(b, refused);
    pv::ui::driver::Reset();
}

TEST_F(UndoTest, ClosingTheImageWindowDeletesItsLevelFiles) {
    pv::ui::driver::Reset();
    pv::ui::RemoveAddedScreenDevices();
    pv::ui::SetScreenSize(1440, 900);
    Parameterrec& p = *G_origingParameterPtr;
    p.Displayshowfooter = 1;
    p.Opendisplaykind = 1;
    p.Showonlyonewindow = 0;
    p.Openaskforuntitled = 0;
    p.Displayusezoomeffect = 0;
    p.Openxmp = 0;
    pv::alerts::AnswerAlertsWith(0);

    Bildrec* b = nullptr;
    Initbildptr(b);
    Initfuerneuesbild(b);
    b->Dateispec.name = Str63("undo close");
    ReplacePixels(b, 40, 30, 32, 91);
    SetAlpha(b, true, 91);
    ASSERT_TRUE(Neuesbild(b, true, 0, false, false, 0, 0, kOeffnenmodusnormal, false, false));
    ASSERT_NE(b->Bildfenster, nullptr);
    for (int i = 0; i < 4; ++i) {
        SetSelection(b, i % 3, UInt32(92 + i));
        Bildretten(b, 14, 15, true);
        FillRandom(b->Bildgworld, UInt32(95 + i));
    }
    Aktbildundo(b);
    Aktbildredo(b);
    Aktbildundo(b);
    EXPECT_EQ(TempFiles().size(), 5u);
    b->Bildveraendert = false;
    bool refused = false;
    Fenster_loeschen(b, refused);
    EXPECT_FALSE(refused);
    EXPECT_TRUE(FileSandbox::List(temp_).empty());
    pv::ui::driver::Reset();
}

TEST_F(UndoTest, AStartRemovesTheFilesOfProgramsThatHaveEnded) {
    // A process that has ended: a child that has been reaped.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string dead = std::to_string(child);
    const std::string alive = std::to_string(getppid());
    const std::string self = std::to_string(getpid());

    // A level of an open image of this program is in use.
    Bildrec* open = NewImage(4, 4, 8, 101, true);
    Bildretten(open, 2, 2, true);
    const std::string held = open->Undoebenen[0].undodatei.name.str();

    const std::vector<std::string> removed = {
        "123P;Temp;" + dead + ".1",
        "temp pv " + dead + ".9",
        "4711P;Temp;" + self + ".99999",  // this program's id, held by no image: an earlier run's
    };
    const std::vector<std::string> kept = {
        "555P;Temp;" + alive + ".2", "temp pv " + alive + ".3", "notes.txt", "12P;Temp;abc", "P;Temp;" + dead + ".1",
        "temp pv", held,
    };
    for (const std::string& n : removed) FileSandbox::Write(temp_ + "/" + n, "x");
    for (const std::string& n : kept)
        if (n != held) FileSandbox::Write(temp_ + "/" + n, "x");
    FileSandbox::Mkdir(temp_ + "/99P;Temp;" + dead + ".5");  // a folder is never touched

    Undodateienaufraeumen();
    for (const std::string& n : removed) EXPECT_FALSE(FileSandbox::Exists(temp_ + "/" + n)) << n;
    for (const std::string& n : kept) EXPECT_TRUE(FileSandbox::Exists(temp_ + "/" + n)) << n;
    EXPECT_TRUE(FileSandbox::Exists(temp_ + "/99P;Temp;" + dead + ".5"));

    // Closing the open image removes its level file.
    Fensterinhaltloeschen(images_.back());
    images_.pop_back();
    EXPECT_FALSE(FileSandbox::Exists(temp_ + "/" + held));
}

TEST(UndoFileNames, WhichNamesAreScratchFiles) {
    struct Case {
        const char* name;
        bool ours;
        SInt32 pid;
    };
    const Case cases[] = {
        {"123P;Temp;456.7", true, 456},   {"temp pv 456.7", true, 456},     {"0P;Temp;1.0", true, 1},
        {"P;Temp;456.7", false, 0},       {"12xP;Temp;456.7", false, 0},    {"123P;Temp;456", false, 0},
        {"123P;Temp;.7", false, 0},       {"123P;Temp;0.7", false, 0},      {"temp pv", false, 0},
        {"temp pv 45a.1", false, 0},      {"123P;Temp;99999999999.1", false, 0},
        {"123P;Temp;456.7.8", false, 0},  {"xtemp pv 1.1", false, 0},
    };
    for (const Case& c : cases) {
        SInt32 pid = 0;
        EXPECT_EQ(pv::undo::ParseScratchFileName(Str63(c.name), pid), c.ours) << c.name;
        if (c.ours) {
            EXPECT_EQ(pid, c.pid) << c.name;
        }
    }
}

// ---- The temporary save

TEST_F(UndoTest, TheTemporarySaveRoundTripsAndKeepsTheLockState) {
    struct Case {
        SInt32 w, h, depth;
        bool locked;
    };
    const Case cases[] = {{31, 7, 32, false}, {13, 5, 1, true}, {9, 9, 16, false}, {1, 1, 8, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "x" << c.depth);
        GWorldPtr gw = nullptr;
        ASSERT_EQ(PrvNewGWorld(&gw, c.w, c.h, SInt16(c.depth), nullptr), noErr);
        FillRandom(gw, UInt32(c.w));
        if (c.locked) PrvLockGWorld(gw);
        const UInt64 saved = HashBuffer(gw);
        FSSpec spec;
        EXPECT_EQ(Tempsavenow(spec, gw), noErr);
        EXPECT_EQ(PrvIsGWorldLocked(gw) != 0, c.locked);
        EXPECT_EQ(FileSandbox::Read(PathOf(spec)).size(), std::size_t(PrvGetGWorldByteCount(gw)));
        FillRandom(gw, 12345);
        EXPECT_EQ(Temprestorenow(spec, gw), noErr);
        EXPECT_EQ(HashBuffer(gw), saved);
        EXPECT_EQ(PrvIsGWorldLocked(gw) != 0, c.locked);
        EXPECT_EQ(Tempdeletenow(spec), noErr);
        EXPECT_FALSE(FileSandbox::Exists(PathOf(spec)));
        EXPECT_EQ(Tempdeletenow(spec), fnfErr);
        EXPECT_EQ(Temprestorenow(spec, gw), fnfErr);
        if (c.locked) PrvUnlockGWorld(gw);
        PrvDisposeGWorld(&gw);
    }
    EXPECT_TRUE(FileSandbox::List(temp_).empty());

    // Two saves at once get two files; a short file restores with eofErr.
    GWorldPtr gw = nullptr;
    ASSERT_EQ(PrvNewGWorld(&gw, 10, 10, 32, nullptr), noErr);
    FSSpec a, b;
    ASSERT_EQ(Tempsavenow(a, gw), noErr);
    ASSERT_EQ(Tempsavenow(b, gw), noErr);
    EXPECT_NE(a.name.str(), b.name.str());
    std::filesystem::resize_file(PathOf(b), 100);
    EXPECT_EQ(Temprestorenow(b, gw), eofErr);
    EXPECT_EQ(Tempdeletenow(a), noErr);
    EXPECT_EQ(Tempdeletenow(b), noErr);
    FSSpec none;
    EXPECT_EQ(Tempsavenow(none, nullptr), paramErr);
    PrvDisposeGWorld(&gw);
}

// ---- Low space

int g_spaceChecks = 0;
int g_spaceAfter = 0;
bool SpaceAfterSomeChecks(SInt16) { return ++g_spaceChecks > g_spaceAfter; }

TEST_F(UndoTest, LowSpaceDropsTheOldestLevelsOfAllImagesAndWarnsOnce) {
    Bildrec* a = NewImage(4, 4, 8, 111, true);
    Bildrec* b = NewImage(4, 4, 8, 112, true);
    Bildrec* c = NewImage(4, 4, 8, 113, true);
    for (int i = 0; i < 3; ++i) {
        Bildretten(a, 2, 2, true);
        Bildretten(b, 2, 2, true);
    }
    Bildretten(c, 2, 2, true);
    Aktbildundo(c);  // c's levels are all redo steps now
    ASSERT_EQ(c->Undoindex, 0);
    ASSERT_EQ(c->Undoanzahl, 1);
    const std::string oldestA = PathOf(a->Undoebenen[0].undodatei);
    const std::string thirdA = a->Undoebenen[2].undodatei.name.str();

    // Room comes back after the first pass, which drops one level of a and b.
    g_spaceChecks = 0;
    g_spaceAfter = 1;
    pv::undo::SetFreeSpaceCheckForTesting(&SpaceAfterSomeChecks);
    testing::internal::CaptureStderr();
    Bildretten(a, 2, 2, true);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Alert 2006"), std::string::npos) << log;
    EXPECT_TRUE(G_undowarnung);
    EXPECT_FALSE(FileSandbox::Exists(oldestA));
    EXPECT_EQ(a->Undoebenen[1].undodatei.name.str(), thirdA);
    EXPECT_EQ(a->Undoindex, 3);  // 3 - 1 dropped + 1 new
    EXPECT_EQ(b->Undoindex, 2);
    EXPECT_EQ(c->Undoanzahl, 1) << "redo-only levels are kept";

    // Never enough room: everything that can go goes; the warning is not shown again.
    pv::undo::SetFreeSpaceCheckForTesting(&Short);
    testing::internal::CaptureStderr();
    Bildretten(b, 2, 2, true);
    log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("Alert 2006"), std::string::npos) << log;
    EXPECT_EQ(a->Undoindex, 0);
    EXPECT_EQ(b->Undoindex, 1);  // the new level only
    EXPECT_EQ(c->Undoanzahl, 1);

    // Without warn nothing is purged.
    Bildretten(a, 2, 2, false);
    EXPECT_EQ(b->Undoindex, 1);

    // With "undo disk full warning" off the alert never shows; the purge runs.
    G_undowarnung = false;
    G_origingParameterPtr->Undodiskfullwarning = 0;
    testing::internal::CaptureStderr();
    Bildretten(c, 2, 2, true);
    log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("Alert 2006"), std::string::npos) << log;
    EXPECT_EQ(a->Undoindex, 0);
    EXPECT_EQ(b->Undoindex, 0);
    EXPECT_EQ(c->Undoindex, 1);
}

AliasHandle g_undoScratch = nullptr;
AliasHandle UndoScratch() { return g_undoScratch; }

// The real check measures the disk the level files go to, not the home
// folder's: a temporary folder on a full disk (/proc: nothing available, as
// df shows) warns although the home disk has room, and one on a roomy disk
// does not.
TEST_F(UndoTest, TheFreeSpaceCheckMeasuresTheDiskOfTheTemporaryFolder) {
    struct statvfs roomy {};
    ASSERT_EQ(statvfs(temp_.c_str(), &roomy), 0);
    if (UInt64(roomy.f_bavail) * roomy.f_frsize < 2 * UInt64(kUndomindestplatz))
        GTEST_SKIP() << "the temporary folder's disk has less than 2 GB free";
    pv::undo::SetFreeSpaceCheckForTesting(nullptr);
    Bildrec* a = NewImage(4, 4, 8, 111, true);
    struct ScratchBack {
        ~ScratchBack() {
            pv::temp::SetScratchFolderSource(nullptr);
            if (g_undoScratch) DisposeHandle(g_undoScratch);
            g_undoScratch = nullptr;
        }
    } back;
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "temporary folder in /proc" : "temporary folder on the home disk");
        G_undowarnung = false;
        if (full) {
            // /proc/<pid> is the user's own and nobody else's to write into:
            // a private scratch folder.
            const std::string proc = std::filesystem::canonical("/proc/self").string();
            ASSERT_EQ(Newaliasfuerordner(FileSandbox::Spec(proc), g_undoScratch), noErr);
            pv::temp::SetScratchFolderSource(&UndoScratch);
            SInt16 volume = 0;
            SInt32 dirID = 0;
            ASSERT_EQ(Gettemporaryfolder(volume, dirID), noErr);
            std::string folder;
            ASSERT_EQ(pv::files::DirIDToPath(dirID, folder), noErr);
            ASSERT_EQ(folder, proc);
        }
        testing::internal::CaptureStderr();
        Bildretten(a, 2, 2, true);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log.find("Alert 2006") != std::string::npos, full) << log;
        EXPECT_EQ(G_undowarnung, full);
    }
}

// ---- Tool colours and memory

TEST_F(UndoTest, DefaultToolColours) {
    struct Case {
        SInt32 depth;
        SInt16 foreground, background;
    };
    const Case cases[] = {{1, 1, 0}, {4, 15, 0}, {8, 255, 0}};
    for (const Case& c : cases) {
        Bildrec* b = NewImage(2, 2, c.depth, 121);
        Defaultfarbensetzen(b);
        EXPECT_EQ(b->Vordergrundindex, c.foreground);
        EXPECT_EQ(b->Hintergrundindex, c.background);
        EXPECT_EQ(b->Vordergrundfarbe.red, b->Bildpalette[c.foreground].red);
        EXPECT_EQ(b->Hintergrundfarbe.blue, b->Bildpalette[c.background].blue);
    }
    Bildrec* deep = NewImage(2, 2, 32, 122);
    deep->Vordergrundindex = 7;
    Defaultfarbensetzen(deep);
    EXPECT_EQ(deep->Vordergrundfarbe.red, 0);
    EXPECT_EQ(deep->Hintergrundfarbe.green, 0xFFFF);
    EXPECT_EQ(deep->Vordergrundindex, 7);
}

TEST_F(UndoTest, ManyLevelsWithSelectionsAndAlphaLeaveNothingBehind) {
    // More changes than levels kept, each with a selection outline, a
    // floating buffer and an alpha channel; the sanitizer build checks that
    // every dropped level's region and buffers are freed.
    Bildrec* b = NewImage(11, 7, 32, 131);
    for (int i = 0; i < kUndomaxanzahl + 12; ++i) {
        SetSelection(b, 1 + i % 2, UInt32(i));
        SetAlpha(b, i % 3 != 0, UInt32(i));
        Bildretten(b, 2, 15, true);
        FillRandom(b->Bildgworld, UInt32(i));
    }
    EXPECT_EQ(b->Undoindex, kUndomaxanzahl);
    for (int i = 0; i < 10; ++i) Aktbildundo(b);
    for (int i = 0; i < 5; ++i) Aktbildredo(b);
    SetSelection(b, 2, 500);
    Bildretten(b, 2, 15, true);  // drops the redo steps
    ExpectFilesMatchSlots(b);
    Fensterinhaltloeschen(images_.back());
    images_.pop_back();
    EXPECT_TRUE(FileSandbox::List(temp_).empty());
}

}  // namespace
