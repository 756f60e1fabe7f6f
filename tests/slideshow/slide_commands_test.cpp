// The slide commands and the keys of a running show: stepping through the
// list (with loop, random order, unshuffled links and swapped arrows),
// play and pause, turning the slide, and the key table that maps keys to
// commands, ratings, labels and folder slots.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../support/external_tools.h"
#include "bridges/PrvGWorld.h"
#include "foundation/Aliases.h"
#include "platform/files/Files.h"
#include "slideshow/SlideCommands.h"
#include "slideshow/SlideFiles.h"
#include "slideshow/SlideshowKeys.h"
#include "slideshow_fixture.h"

namespace {

using pvtest::SlideshowFixture;

class SlideCommands : public SlideshowFixture {
protected:
    static void Befehl(SInt32 n, bool option = false) { Slideshowfunktion(n, 0, option, Point{100, 100}); }
    static void Taste(unsigned char zeichen, SInt16 code = 0, EventModifiers mods = 0) {
        EventRecord e{};
        e.what = keyDown;
        e.message = UInt32(zeichen) | (UInt32(code) << 8);
        e.modifiers = mods;
        Slideshowtaste(e);
    }
};

// Stepping: the index after each command from a given slide, -1 meaning the
// show ended (and, past the end without loop, the list was freed).
TEST_F(SlideCommands, NavigationTable) {
    struct Fall {
        SInt32 start;
        SInt32 befehl;
        SInt32 schleife;
        SInt32 erwartet;
    };
    const Fall faelle[] = {
        {0, kSlideweiter, 0, 1},     {3, kSlideweiter, 0, -1},    {3, kSlideweiter, 1, 0},
        {0, kSlidezurueck, 0, 3},    {2, kSlidezurueck, 0, 1},    {1, kSlideunweiter, 0, 2},
        {1, kSlideunzurueck, 0, 0},  {1, 45, 0, 1},               {1, 49, 0, 1},
        {1, 52, 0, 1},               {1, 1000, 0, 1},             {2, kSlideende, 0, -1},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(::testing::Message() << "start " << f.start << " command " << f.befehl << " loop " << f.schleife);
        Einstellung(pvtest::kEinstSchleife, f.schleife);
        Show({"a.jpg", "b.jpg", "c.jpg", "d.jpg"}, f.start);
        Befehl(f.befehl);
        if (f.erwartet < 0) {
            EXPECT_FALSE(Offen());
            if (f.befehl == kSlideweiter) {
                EXPECT_EQ(G_anfdateiptr, nullptr);
                EXPECT_EQ(G_dateianz, -1);
            } else {
                EXPECT_EQ(G_dateianz, 3);  // ending the show keeps the list
            }
        } else {
            ASSERT_TRUE(Offen());
            EXPECT_EQ(G_slideshowrec.Aktindex, f.erwartet);
        }
        if (G_slideshowrec.Showfenster) DisposeWindow(G_slideshowrec.Showfenster);
        G_slideshowrec = Slideshowrec{};
    }
}

// In random order 50 and 51 follow the unshuffled links; the arrow swap
// exchanges them with 0 and 1.
TEST_F(SlideCommands, RandomOrderFollowsTheUnshuffledLinks) {
    Show({"a.jpg", "b.jpg", "c.jpg", "d.jpg"}, 1);
    Dateinamenrec* e[4];
    for (SInt32 i = 0; i < 4; ++i) e[i] = Slideeintrag(i);
    // Shown order a b c d; unshuffled order d b a c.
    e[3]->Zufallnaechster = e[1];
    e[1]->Zufallvoriger = e[3];
    e[1]->Zufallnaechster = e[0];
    e[0]->Zufallvoriger = e[1];
    e[0]->Zufallnaechster = e[2];
    e[2]->Zufallvoriger = e[0];
    Einstellung(pvtest::kEinstReihenfolge, 2);
    Befehl(kSlideunweiter);
    EXPECT_EQ(G_slideshowrec.Aktindex, 0);  // b -> a
    Befehl(kSlideunweiter);
    EXPECT_EQ(G_slideshowrec.Aktindex, 2);  // a -> c
    Befehl(kSlideunzurueck);
    EXPECT_EQ(G_slideshowrec.Aktindex, 0);  // c -> a
    Befehl(kSlideweiter);
    EXPECT_EQ(G_slideshowrec.Aktindex, 1);  // plain next in the shown order
    Einstellung(pvtest::kEinstPfeiltausch, 1);
    Befehl(kSlideweiter);  // now the unshuffled next: b -> a
    EXPECT_EQ(G_slideshowrec.Aktindex, 0);
    Befehl(kSlideunweiter);  // and 51 the shown order
    EXPECT_EQ(G_slideshowrec.Aktindex, 1);
    // The first in unshuffled order has no previous: the last slide.
    G_slideshowrec.Aktindex = 3;
    Einstellung(pvtest::kEinstPfeiltausch, 0);
    Befehl(kSlideunzurueck);
    EXPECT_EQ(G_slideshowrec.Aktindex, 3);
    // c has no unshuffled next: past the end, which ends the show.
    G_slideshowrec.Aktindex = 2;
    Befehl(kSlideunweiter);
    EXPECT_FALSE(Offen());
}

TEST_F(SlideCommands, PlayAndPause) {
    Show({"a.jpg", "b.jpg"});
    Befehl(kSlidepause);
    EXPECT_TRUE(G_slideshowrec.Pausiert);
    Befehl(kSlidepause);
    EXPECT_TRUE(G_slideshowrec.Pausiert);
    Befehl(kSlidespielen);
    EXPECT_FALSE(G_slideshowrec.Pausiert);
    EXPECT_EQ(G_slideshowrec.Aktindex, 0);
}

// A preloaded 3 x 2 image with distinct pixels.
GWorldPtr Bild() {
    GWorldPtr gw = nullptr;
    const Rect r{0, 0, 2, 3};
    EXPECT_EQ(NewGWorld(&gw, 32, &r, nullptr, nullptr, 0), noErr);
    pv::bridges::GWorldLock sperre(gw);
    auto* p = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
    for (SInt32 y = 0; y < 2; ++y)
        for (SInt32 x = 0; x < 3; ++x) {
            UInt8* px = p + y * PrvGetRowBytes(gw) + x * 4;
            px[0] = 0xFF;
            px[1] = UInt8(10 * (y * 3 + x + 1));
            px[2] = UInt8(y);
            px[3] = UInt8(x);
        }
    return gw;
}

std::vector<UInt8> Pixel(GWorldPtr gw, SInt32& breite, SInt32& hoehe) {
    Rect r{};
    PrvGetGWorldBounds(gw, &r);
    breite = r.right - r.left;
    hoehe = r.bottom - r.top;
    pv::bridges::GWorldLock sperre(gw);
    std::vector<UInt8> v;
    auto* p = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
    for (SInt32 y = 0; y < hoehe; ++y)
        v.insert(v.end(), p + y * PrvGetRowBytes(gw), p + y * PrvGetRowBytes(gw) + breite * 4);
    return v;
}

// 10 turns clockwise, 9 anticlockwise: 10 then 9 gives the start back; a
// movie slide and a slide without image are not turned.
TEST_F(SlideCommands, TurningTheSlide) {
    Show({"a.jpg"});
    Dateinamenrec* e = Slideeintrag(0);
    e->Vorladebild = Bild();
    SInt32 w = 0, h = 0;
    const std::vector<UInt8> vorher = Pixel(e->Vorladebild, w, h);
    Befehl(kSliderechtsdrehen);
    const std::vector<UInt8> rechts = Pixel(e->Vorladebild, w, h);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 3);
    // Clockwise: the bottom-left pixel (x 0, y 1) is now top-left.
    EXPECT_EQ(rechts[1], 40);
    EXPECT_EQ(rechts[5], 10);
    Befehl(kSlidelinksdrehen);
    EXPECT_EQ(Pixel(e->Vorladebild, w, h), vorher);
    EXPECT_EQ(w, 3);
    // Anticlockwise first: the top-right pixel comes to the top-left.
    Befehl(kSlidelinksdrehen);
    EXPECT_EQ(Pixel(e->Vorladebild, w, h)[1], 30);
    Befehl(kSliderechtsdrehen);
    EXPECT_EQ(Pixel(e->Vorladebild, w, h), vorher);
    // The file itself stays untouched without the option key.
    EXPECT_EQ(pvtest::FileSandbox::Read(At("a.jpg")), "a.jpg");
    // A movie on screen: nothing turns.
    G_slideshowrec.Gezeigtfilm = reinterpret_cast<MovieType**>(&e);
    Befehl(kSliderechtsdrehen);
    EXPECT_EQ(Pixel(e->Vorladebild, w, h), vorher);
    G_slideshowrec.Gezeigtfilm = nullptr;
}

// Keys as a table: the number keys in each shortcut mode, letters and
// arrows, each checked on the file's label, its rating or the slide shown.
TEST_F(SlideCommands, KeyTable) {
    if (!pvtool::AlleVorhanden({pvtool::kConvert, "/usr/bin/exiftool"})) GTEST_SKIP() << "ImageMagick or exiftool missing";
    for (const char* n : {"a.jpg", "b.jpg", "c.jpg"})
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "8x8", "xc:gray", At(n)}));
    struct Fall {
        SInt32 modus;
        unsigned char zeichen;
        SInt16 code;
        EventModifiers mods;
        SInt32 bewertung;  // -1: not looked at
        SInt32 label;      // -1: not looked at
        SInt32 index;      // slide afterwards
    };
    const Fall faelle[] = {
        {1, '3', 20, 0, 3, -1, 1},
        {1, '8', 28, 0, -1, 2, 1},
        {1, '6', 22, 0, -1, 6, 1},
        {2, '3', 20, 0, -1, 5, 1},
        {2, '3', 20, controlKey, 3, -1, 1},
        {2, '0', 29, 0, -1, 0, 1},
        {0, '3', 20, 0, -1, 0, 1},  // other modes: digits do nothing
        {0, 0x1C, 123, 0, -1, -1, 0},
        {0, 0x1D, 124, 0, -1, -1, 2},
        {0, 0x1F, 125, 0, -1, -1, 2},
        {0, 0x0D, 36, 0, -1, -1, 2},
        {0, ' ', 49, shiftKey, -1, -1, 0},
        {0, ' ', 49, 0, -1, -1, 2},
        {0, 'w', 13, 0, -1, -1, 2},
        {0, '+', 24, cmdKey, -1, -1, 1},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(::testing::Message() << "mode " << f.modus << " key " << int(f.zeichen) << " mods " << f.mods);
        G_origingParameterPtr->Browsershortcutmode = f.modus;
        Show({"a.jpg", "b.jpg", "c.jpg"}, 1);
        FInfo info{};
        FSSpec b = pvtest::FileSandbox::Spec(At("b.jpg"));
        ASSERT_EQ(FSpGetFInfo(&b, &info), noErr);
        info.fdFlags = UInt16(info.fdFlags & ~0x0E);
        ASSERT_EQ(FSpSetFInfo(&b, &info), noErr);
        Taste(f.zeichen, f.code, f.mods);
        if (f.bewertung >= 0) {
            EXPECT_EQ(pvtool::Zeilen({"/usr/bin/exiftool", "-s3", "-XMP:Rating", At("b.jpg")}),
                      std::to_string(f.bewertung));
            EXPECT_EQ(G_slideshowrec.Gezeigtbewertung, f.bewertung);
        }
        if (f.label >= 0) {
            ASSERT_EQ(FSpGetFInfo(&b, &info), noErr);
            EXPECT_EQ((info.fdFlags >> 1) & 7, f.label);
        }
        EXPECT_EQ(G_slideshowrec.Aktindex, f.index);
        DisposeWindow(G_slideshowrec.Showfenster);
        G_slideshowrec = Slideshowrec{};
    }
}

// Escape ends the show; backspace with control never deletes; the advance
// after a rating goes on to the next slide.
TEST_F(SlideCommands, KeysThatEndDeleteAndAdvance) {
    Show({"a.jpg", "b.jpg", "c.jpg"});
    Taste(8, 51, controlKey);
    EXPECT_EQ(Namen(), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
    Einstellung(pvtest::kEinstRueckschrittmitbefehl, 1);
    Taste(8, 51, 0);
    EXPECT_TRUE(pvtest::FileSandbox::Exists(At("a.jpg")));
    G_origingParameterPtr->Browsershortcutmode = 1;
    Einstellung(pvtest::kEinstWeiternachbewertung, 1);
    Taste('7', 26, 0);  // label 5, then on to the next slide
    EXPECT_EQ(G_slideshowrec.Aktindex, 1);
    Taste(0x1B, 53, 0);
    EXPECT_FALSE(Offen());
}

// Groups of names that agree in their first characters: 'n' goes to the
// next group and ends the show after the last; 'v' to the start of the
// current group, 'b' to the start of the one before.
TEST_F(SlideCommands, GroupKeys) {
    Einstellung(pvtest::kEinstGruppenspringen, 1);
    Einstellung(pvtest::kEinstGruppenlaenge, 3);
    Show({"aaa1.jpg", "aaa2.jpg", "bbb1.jpg", "bbb2.jpg", "bbb3.jpg", "ccc1.jpg"}, 0);
    Taste('n');
    EXPECT_EQ(G_slideshowrec.Aktindex, 2);
    G_slideshowrec.Aktindex = 4;
    Taste('v');
    EXPECT_EQ(G_slideshowrec.Aktindex, 2);
    Taste('v');
    EXPECT_EQ(G_slideshowrec.Aktindex, 2);  // the first of a group stays
    G_slideshowrec.Aktindex = 4;
    Taste('b');
    EXPECT_EQ(G_slideshowrec.Aktindex, 0);
    Taste('b');
    EXPECT_EQ(G_slideshowrec.Aktindex, 0);
    G_slideshowrec.Aktindex = 5;
    Taste('n');
    EXPECT_FALSE(Offen());
    EXPECT_EQ(G_anfdateiptr, nullptr);
}

// With command (or shortcut mode 3) a digit picks a folder slot: command-3
// slot 2, command-control-3 slot 12, command-option-3 slot 22; an empty
// slot 24 makes command-option-5 step back instead.
TEST_F(SlideCommands, NumberKeysPickFolderSlots) {
    G_origingParameterPtr->Browsercopyandmovebehaviour = 1;  // 0-9 copy, 10-29 move
    const std::string zwei = Slot(2, "two");
    const std::string zwoelf = Slot(12, "twelve");
    Show({"a.jpg", "b.jpg", "c.jpg"}, 1);
    Taste('3', 20, cmdKey);
    EXPECT_EQ(Dateien(zwei), (std::vector<std::string>{"b.jpg"}));
    EXPECT_EQ(G_dateianz, 2);  // copied: the slide stays
    Taste('3', 20, cmdKey | controlKey);
    EXPECT_EQ(Dateien(zwoelf), (std::vector<std::string>{"b.jpg"}));
    EXPECT_EQ(Namen(), (std::vector<std::string>{"a.jpg", "c.jpg"}));  // moved
    EXPECT_FALSE(pvtest::FileSandbox::Exists(At("b.jpg")));
    Taste('5', 23, cmdKey | optionKey);
    EXPECT_EQ(G_slideshowrec.Aktindex, 0);
    G_origingParameterPtr->Browsershortcutmode = 3;
    G_slideshowrec.Aktindex = 1;
    Taste('3', 20, 0);
    EXPECT_EQ(Dateien(zwei), (std::vector<std::string>{"b.jpg", "c.jpg"}));
}

// The label popup's items and their keys in shortcut mode 2.
TEST_F(SlideCommands, LabelMenu) {
    G_origingParameterPtr->Browsershortcutmode = 2;
    MenuRef m = Labelmenueerzeugen();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(CountMenuItems(m), 9);
    CharParameter c = 0;
    GetItemCmd(m, 1, &c);
    EXPECT_EQ(c, '0');
    GetItemCmd(m, 3, &c);
    EXPECT_EQ(c, '1');
    GetItemCmd(m, 9, &c);
    EXPECT_EQ(c, '7');
    DeleteMenu(kLabelmenue);
    DisposeMenu(m);
}

}  // namespace
