// The small effects of the effect commands on open images: the video fields
// (keep one, swap them; an odd last row stays), the cyclic shift (judged by
// ImageMagick's -roll), the channel swaps (judged by ImageMagick's
// channel exchange), colour-blindness simulation, palette inversion, the minimal
// palette's refusal of an 8-bit alpha channel, pasting the clipboard into
// the green and the alpha channel, and the popup helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../foundation/ditl_builder.h"
#include "../processing/raw_pixels.h"
#include "effects/EffectCommands.h"
#include "effects/Undo.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogLifecycle.h"
#include "foundation/ModalDialogs.h"
#include "foundation/UpperCalls.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Menus.h"
#include "prefs/Parameterrec.h"
#include "processing/AlphaChannel.h"
#include "records/Bildrec.h"
#include "records/UndoLevel.h"
#include "records/Globals.h"
#include "support/external_tools.h"
#include "support/open_documents.h"
#include "support/settings_state.h"
#include "support/temp_dir.h"

namespace {

using pvtest::Rohwert;
using pvtest::Rohwertsetzen;

UInt32 Farbe(SInt32 x, SInt32 y) { return (UInt32(x * 37 + y) & 255) << 16 | (UInt32(y * 53 + 7) & 255) << 8 | UInt32((x * y + 11) & 255); }

class EffectCommands : public pvtest::Dokumenttest {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    static Bildrec* Bild32(SInt32 w, SInt32 h) {
        Bildrec* b = pvtest::Dokumentdatensatz(32, w, h, "fields.png");
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) Rohwertsetzen(b->Bildgworld, x, y, Farbe(x, y));
        EXPECT_TRUE(Neuesbild(b, true, 100, false, false, 0, 0, kOeffnenmodusnormal, false, false));
        return b;
    }
    static Bildrec* Bild8(SInt32 w, SInt32 h) {
        RGBColor palette[256];
        for (int i = 0; i < 256; ++i)
            palette[i] = RGBColor{UInt16(i * 257), UInt16((255 - i) * 257), UInt16((i * 7 & 255) * 257)};
        Bildrec* b = pvtest::Dokumentdatensatz(8, w, h, "indexed.gif", palette);
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) Rohwertsetzen(b->Bildgworld, x, y, UInt32(x + y * w) & 255);
        EXPECT_TRUE(Neuesbild(b, true, 100, false, false, 0, 0, kOeffnenmodusnormal, false, false));
        return b;
    }
    // The RGB bytes of a 32-bit image, top row first.
    static std::vector<UInt8> Rgb(Bildrec* b) {
        std::vector<UInt8> v;
        for (SInt32 y = 0; y < b->Bildhoehe; ++y)
            for (SInt32 x = 0; x < b->Bildbreite; ++x) {
                const UInt32 p = Rohwert(b->Bildgworld, x, y);
                v.insert(v.end(), {UInt8(p >> 16), UInt8(p >> 8), UInt8(p)});
            }
        return v;
    }
    // ImageMagick's answer for the image's RGB bytes and the operation.
    static std::vector<UInt8> ImageMagick(Bildrec* b, const std::vector<std::string>& operation) {
        pvtest::TempDir dir;
        const std::string ein = (dir / "in.rgb").string(), aus = (dir / "out.rgb").string();
        const std::vector<UInt8> rgb = Rgb(b);
        std::ofstream(ein, std::ios::binary).write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
        std::vector<std::string> args = {pvtool::kConvert, "-size",
                                         std::to_string(b->Bildbreite) + "x" + std::to_string(b->Bildhoehe),
                                         "-depth", "8", "rgb:" + ein};
        args.insert(args.end(), operation.begin(), operation.end());
        args.push_back("rgb:" + aus);
        EXPECT_TRUE(pvtool::Ausfuehren(args));
        return pvtool::Lesen(aus);
    }
};

// Keeping a field copies the rows of that field over the others; swapping
// exchanges them in pairs; an odd last row stays; undo gives the image back.
TEST_F(EffectCommands, VideoFields) {
    Bildrec* b = Bild32(5, 7);
    for (SInt32 feld : {0, 1}) {
        SCOPED_TRACE(feld);
        ASSERT_EQ(Halbbild(b, feld, false), noErr);
        for (SInt32 y = 0; y < 6; ++y)
            for (SInt32 x = 0; x < 5; ++x)
                EXPECT_EQ(Rohwert(b->Bildgworld, x, y) & 0xFFFFFF, Farbe(x, feld ? (y | 1) : (y & ~1))) << x << "," << y;
        for (SInt32 x = 0; x < 5; ++x) EXPECT_EQ(Rohwert(b->Bildgworld, x, 6) & 0xFFFFFF, Farbe(x, 6));
        EXPECT_TRUE(b->Bildveraendert);
        Aktbildundo(b);
        EXPECT_EQ(Rohwert(b->Bildgworld, 2, 0) & 0xFFFFFF, Farbe(2, 0));
        EXPECT_EQ(Rohwert(b->Bildgworld, 2, 1) & 0xFFFFFF, Farbe(2, 1));
    }
    ASSERT_EQ(Reverse(b, true), noErr);
    for (SInt32 y = 0; y < 6; ++y) EXPECT_EQ(Rohwert(b->Bildgworld, 3, y) & 0xFFFFFF, Farbe(3, y ^ 1)) << y;
    EXPECT_EQ(Rohwert(b->Bildgworld, 3, 6) & 0xFFFFFF, Farbe(3, 6));
    // An image of a single row has no pair to change.
    Bildrec* zeile = Bild32(4, 1);
    EXPECT_EQ(Reverse(zeile, false), noErr);
    EXPECT_EQ(Halbbild(zeile, 1, false), noErr);
    EXPECT_EQ(Rohwert(zeile->Bildgworld, 1, 0) & 0xFFFFFF, Farbe(1, 0));
}

// The shift rolls the image and its alpha channel by one pixel, as
// ImageMagick's -roll does.
TEST_F(EffectCommands, ShiftRollsLikeImageMagick) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is missing";
    Bildrec* b = Bild32(9, 6);
    Alphakanalweghinzu(b);
    ASSERT_NE(b->Alphagworld, nullptr);
    Rohwertsetzen(b->Alphagworld, 0, 0, 200);
    const char* const rolls[] = {"", "-1+0", "+1+0", "+0-1", "+0+1"};
    for (SInt16 richtung = 1; richtung <= 4; ++richtung) {
        SCOPED_TRACE(richtung);
        const std::vector<UInt8> erwartet = ImageMagick(b, {"-roll", rolls[richtung]});
        Bildshift(b, richtung);
        EXPECT_EQ(Rgb(b), erwartet);
    }
    // Left, right, up, down: the alpha pixel is back at the corner.
    EXPECT_EQ(Rohwert(b->Alphagworld, 0, 0), 200u);
    // The Edit menu offers to undo the shift by its name.
    ASSERT_GT(b->Undoindex, 0);
    EXPECT_EQ(b->Undoebenen[b->Undoindex - 1].undotext.str(), "Shift");
}

// Channel swaps as ImageMagick's channel exchange; the luminance into red;
// colour blindness kinds 0 and 1, and kind 2 turning an indexed image into
// 32 bits without changing a colour.
TEST_F(EffectCommands, ChannelEffects) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is missing";
    Bildrec* b = Bild32(8, 5);
    const char* const tausch[] = {"0,1", "0,2", "1,2"};
    for (SInt32 art = 0; art < 3; ++art) {
        SCOPED_TRACE(art);
        const std::vector<UInt8> erwartet = ImageMagick(b, {"-separate", "-swap", tausch[art], "-combine"});
        Swapchannels(b, art);
        EXPECT_EQ(Rgb(b), erwartet);
    }
    const std::vector<UInt8> vorher = Rgb(b);
    Moveintored(b);
    const std::vector<UInt8> rot = Rgb(b);
    for (std::size_t i = 0; i < vorher.size(); i += 3) {
        EXPECT_EQ(rot[i], (30 * vorher[i] + 59 * vorher[i + 1] + 11 * vorher[i + 2]) / 100) << i;
        EXPECT_EQ(rot[i + 1], 0);
        EXPECT_EQ(rot[i + 2], 0);
    }
    Aktbildundo(b);
    EXPECT_EQ(Rgb(b), vorher);
    Simulatecolorblindness(b, 0);
    for (SInt32 x = 0; x < 8; ++x) {
        const UInt32 p = Rohwert(b->Bildgworld, x, 2);
        EXPECT_EQ((p >> 16) & 255, (p >> 8) & 255);
    }
    Aktbildundo(b);
    Simulatecolorblindness(b, 1);
    const UInt32 q = Rohwert(b->Bildgworld, 3, 3);
    EXPECT_EQ((q >> 8) & 255, (q >> 16) & 255);

    Bildrec* i = Bild8(6, 4);
    const RGBColor farbe = i->Bildpalette[Rohwert(i->Bildgworld, 2, 1)];
    Simulatecolorblindness(i, 2);
    ASSERT_EQ(i->Bildtiefe, 32);
    const UInt32 p = Rohwert(i->Bildgworld, 2, 1);
    EXPECT_EQ((p >> 16) & 255, UInt32(farbe.red >> 8));
    EXPECT_EQ((p >> 8) & 255, UInt32(farbe.green >> 8));
    EXPECT_EQ(p & 255, UInt32(farbe.blue >> 8));
}

// Inverting the palette twice gives its high bytes back; the minimal
// palette refuses an image with an 8-bit alpha channel and says so.
TEST_F(EffectCommands, PaletteInversionAndMinimalPalette) {
    Bildrec* b = Bild8(4, 4);
    b->Bildpalette[3] = RGBColor{0x1234, 0xABCD, 0xFF00};
    Invertcolortable(b, false);
    EXPECT_EQ(b->Bildpalette[3].red, (255 - 0x12) * 257);
    EXPECT_EQ(b->Bildpalette[3].green, (255 - 0xAB) * 257);
    EXPECT_EQ(b->Bildpalette[3].blue, 0);
    Invertcolortable(b, true);
    EXPECT_EQ(b->Bildpalette[3].red >> 8, 0x12);
    EXPECT_EQ(b->Bildpalette[3].green >> 8, 0xAB);
    EXPECT_EQ(b->Bildpalette[3].blue >> 8, 0xFF);

    Bildrec* a = Bild32(4, 4);
    Alphakanalweghinzu(a);
    ASSERT_NE(a->Alphagworld, nullptr);
    const SInt32 ebenen = a->Undoanzahl;
    G_ScriptResultStr.clear();
    G_scriptaktiv = true;  // the alert's text lands in the script result
    Minimalepalette(a, 1);
    G_scriptaktiv = false;
    EXPECT_EQ(a->Bildtiefe, 32);
    EXPECT_EQ(a->Undoanzahl, ebenen);
    EXPECT_NE(G_ScriptResultStr.str().find("8-bit alpha"), std::string::npos) << G_ScriptResultStr.str();

    // Four colours in use: the palette shrinks to 2 bits; the tool colours
    // are the last and the first entry.
    Bildrec* m = Bild8(4, 4);
    for (SInt32 y = 0; y < 4; ++y)
        for (SInt32 x = 0; x < 4; ++x) Rohwertsetzen(m->Bildgworld, x, y, UInt32(x % 2 + 2 * (y % 2)) * 80);
    G_ScriptResultStr.clear();
    G_scriptaktiv = true;
    Minimalepalette(m, 1);
    G_scriptaktiv = false;
    EXPECT_LE(m->Bildtiefe, 4);
    EXPECT_EQ(m->Vordergrundindex, (1 << m->Bildtiefe) - 1);
    EXPECT_EQ(m->Hintergrundindex, 0);
    EXPECT_EQ(G_ScriptResultStr.str(), "") << "a reduced image needs no word";

    // 400 colours fit no palette: the command says so and the image stays.
    Bildrec* viele = Bild32(20, 20);
    for (SInt32 y = 0; y < 20; ++y)
        for (SInt32 x = 0; x < 20; ++x) Rohwertsetzen(viele->Bildgworld, x, y, UInt32(x * 12) << 16 | UInt32(y * 12) << 8);
    const std::vector<UInt8> vorher = Rgb(viele);
    G_ScriptResultStr.clear();
    G_scriptaktiv = true;
    Minimalepalette(viele, 1);
    G_scriptaktiv = false;
    EXPECT_EQ(viele->Bildtiefe, 32);
    EXPECT_EQ(Rgb(viele), vorher);
    EXPECT_NE(G_ScriptResultStr.str().find("uses 400 colours"), std::string::npos) << G_ScriptResultStr.str();
}

// The clipboard's picture into the green channel (its grey values) and
// into the alpha channel (added first); an empty clipboard is reported.
TEST_F(EffectCommands, PasteIntoGreenAndAlpha) {
    Bildrec* quelle = Bild32(6, 4);
    // A grey ramp copied from a selection of the whole source.
    for (SInt32 y = 0; y < 4; ++y)
        for (SInt32 x = 0; x < 6; ++x) {
            const UInt32 g = UInt32(x * 40 + y);
            Rohwertsetzen(quelle->Bildgworld, x, y, g << 16 | g << 8 | g);
        }
    quelle->Markierungsregion = NewRgn();
    SetRectRgn(quelle->Markierungsregion, 0, 0, 6, 4);
    quelle->Markierungsrect = PrvLongRect{0, 0, 6, 4};
    quelle->Markierungrechteckig = true;
    quelle->Markierungvorhanden = 1;
    pv::services::Clipboardsetzen(quelle, 6, 4, true, false, false);

    Bildrec* b = Bild32(8, 5);
    Pasteclipboardintogreen(b);
    for (SInt32 x = 0; x < 6; ++x) {
        const UInt32 p = Rohwert(b->Bildgworld, x, 2);
        EXPECT_NEAR(double((p >> 8) & 255), double(x * 40 + 2), 1.0) << x;
        EXPECT_EQ((p >> 16) & 255, (Farbe(x, 2) >> 16) & 255);
    }
    EXPECT_EQ(Rohwert(b->Bildgworld, 7, 2) & 0xFFFFFF, Farbe(7, 2));
    EXPECT_EQ(b->Markierungvorhanden, 0);

    ASSERT_EQ(b->Alphagworld, nullptr);
    Pasteclipboardintoalpha(b);
    ASSERT_NE(b->Alphagworld, nullptr);
    EXPECT_NE(Rohwert(b->Alphagworld, 5, 0), Rohwert(b->Alphagworld, 0, 0));
    EXPECT_EQ(b->Markierungvorhanden, 0);
}

// Setpopup chooses the item with the text (case ignored), item 1 when none
// has it; Getpopup reads the item and its text.
TEST_F(EffectCommands, PopupHelpers) {
    SInt32 position = 0;
    DialogRef d = Modalzeichnennoshow(442, position);  // the date stamp options: popup 5 of sizes
    ASSERT_NE(d, nullptr);
    SInt16 wert = 0;
    EXPECT_EQ(Setpopup(d, 5, 31011, Str255("24"), wert), 6);  // 9, 10, 12, 14, 18, 24
    EXPECT_EQ(wert, 6);
    Str255 text;
    EXPECT_EQ(Getpopup(d, 5, 31011, text, wert), 6);
    EXPECT_EQ(text.str(), "24");
    EXPECT_EQ(Setpopup(d, 5, 31011, Str255("18"), wert), 5);
    EXPECT_EQ(Setpopup(d, 5, 31011, Str255("no such"), wert), 1);
    EXPECT_EQ(Getpopup(d, 5, 31011, text, wert), 1);
    ModalLoeschen(d, position);
}

// The user items the effect dialogs share: the frame on checkbox 3, the two
// lists of the dialog's record, and the palette icon.
TEST_F(EffectCommands, SharedUserItems) {
    using pvtest::DitlItem;
    DialogRef d = pvtest::OpenDialog({{kButtonDialogItem, {200, 300, 220, 380}, "OK"},
                                      {kButtonDialogItem, {200, 200, 220, 280}, "Cancel"},
                                      {kCheckBoxDialogItem, {10, 10, 30, 150}, "Frame"},
                                      {kUserDialogItem, {40, 10, 120, 110}},
                                      {kUserDialogItem, {40, 150, 120, 250}},
                                      {kUserDialogItem, {140, 10, 172, 42}}});
    ASSERT_NE(d, nullptr);
    const CGrafPtr port = GetDialogPort(d);
    SetPortDialogPort(d);
    const RGBColor weiss{0xFFFF, 0xFFFF, 0xFFFF}, schwarz{0, 0, 0};
    auto pixel = [&](short h, short v) { return pvtest::PortPixel(port, h, v); };

    // Frame: erased while the checkbox is off; left, top and right sides of
    // two pixels with it on, the bottom open.
    Rect r{40, 10, 120, 110};
    PaintRect(&r);
    Rahmenuseritem(d, 4);
    EXPECT_TRUE(pvtest::NearColor(pixel(10, 60), weiss));
    EXPECT_TRUE(pvtest::NearColor(pixel(60, 80), weiss));
    Controlstatussetzen(d, 3, true);
    Rahmenuseritem(d, 4);
    for (auto [h, v] : {std::pair<short, short>{10, 60}, {11, 60}, {60, 40}, {60, 41}, {108, 60}, {109, 60}})
        EXPECT_TRUE(pvtest::NearColor(pixel(h, v), schwarz)) << h << "," << v;
    EXPECT_TRUE(pvtest::NearColor(pixel(12, 60), weiss));
    EXPECT_TRUE(pvtest::NearColor(pixel(60, 119), weiss));  // bottom open
    EXPECT_TRUE(pvtest::NearColor(pixel(60, 80), weiss));

    // Lists: item 3's list is list 0, any other item's list 1; the frame
    // lies one pixel outside the item.
    Listendialogrec listen;
    Rect ansicht{40, 150, 120, 250}, grenzen{0, 0, 3, 1};
    Point zelle{16, 100};
    listen.liste[1] = LNew(&ansicht, &grenzen, zelle, 0, GetDialogWindow(d), true, false, false, false);
    ASSERT_NE(listen.liste[1], nullptr);
    LSetCell("abc", 3, Cell{0, 0}, listen.liste[1]);
    SetWRefCon(GetDialogWindow(d), reinterpret_cast<SRefCon>(&listen));
    EraseRect(&ansicht);
    Listenuseritem(d, 5);
    EXPECT_TRUE(pvtest::NearColor(pixel(149, 80), schwarz));
    EXPECT_TRUE(pvtest::NearColor(pixel(250, 80), schwarz));
    EXPECT_TRUE(pvtest::NearColor(pixel(200, 39), schwarz));
    EXPECT_TRUE(pvtest::NearColor(pixel(200, 120), schwarz));
    EXPECT_TRUE(pvtest::NearColor(pixel(150, 80), weiss));
    int dunkel = 0;  // the cell's text was drawn
    for (short v = 40; v < 56; ++v)
        for (short h = 151; h < 200; ++h) dunkel += pvtest::NearColor(pixel(h, v), schwarz) ? 1 : 0;
    EXPECT_GT(dunkel, 5);
    SetWRefCon(GetDialogWindow(d), 0);
    Listenuseritem(d, 5);  // no record: nothing but no crash either
    LDispose(listen.liste[1]);

    // Palette icon 512 fills its item; an icon that does not exist draws nothing.
    Rect feld{140, 10, 172, 42};
    EraseRect(&feld);
    Paletteuseritemzeichnen(d, 6, 400);
    EXPECT_TRUE(pvtest::NearColor(pixel(20, 150), weiss));
    Paletteuseritem(d, 6);
    EXPECT_TRUE(pvtest::NearColor(pixel(10, 140), schwarz));  // the icon's border
    EXPECT_FALSE(pvtest::NearColor(pixel(13, 143), weiss));   // a colour cell
    DisposeDialog(d);
}

}  // namespace
