// The film and layer palettes: the film palette's size, thumbnails, frame
// mark, controls for the first and later frames, the typed delay, the
// scroll bar's range and resizing; an image without frames asks first. The
// layer palette's height per layer, its rows, the current row, and the
// clicks on the visibility column and on a row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../windows/image_window_support.h"
#include "foundation/Alerts.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/Pictures.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Events.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "processing/PictHandles.h"
#include "foundation/Prvgrafik.h"
#include "platform/ui/Scrap.h"
#include "records/FilmFrameRecords.h"
#include "shell/MouseDown.h"
#include "tools/FilmPalette.h"
#include "tools/LayerPalette.h"
#include "windows/ResourceCopies.h"
#include "windows/TextLayers.h"

namespace {

using pvtest::ColorIs;
using pvtest::Rgb8;

RGBColor Framefarbe(SInt32 i) { return Rgb8(30 + 20 * i, 200 - 15 * i, (90 * i) & 255); }

class FilmLayerPalettes : public pvtest::ImageWindowTest {
protected:
    void TearDown() override {
        for (Bildrec* b : made_) {
            if (b->Filmfenster) Filmfensterschliessen(b);
            if (b->Layerfenster && b->Bildfenster) Layerfenstertoggeln(b->Bildfenster);
            // The frames with their own pixels, tables and palettes (a pasted
            // frame carries a palette copy).
            if (b->Filmframes) Bildfilmhdlloeschen(b->Filmframes, b->Filmframeanzahl, b->Filmtyp);
            Pvdeletelayers(b);
        }
        pv::alerts::AnswerAlertsWith(0);
        pv::ui::driver::Reset();
        ImageWindowTest::TearDown();
    }
    // An image window whose document has `n` GIF-like frames of one colour each.
    Bildrec* Film(SInt32 n, SInt32 w = 74, SInt32 h = 72) {
        Bildrec* b = MakeImage(300, 200, w, h, 1.0, [](SInt32, SInt32) { return Framefarbe(0); });
        b->Filmtyp = FourCC("GIFf");
        b->Filmframeanzahl = n;
        b->Filmframes = NewHandleClear(Size(n) * Size(sizeof(Filmframeeintrag)));
        auto* f = reinterpret_cast<Filmframeeintrag*>(*b->Filmframes);
        for (SInt32 i = 0; i < n; ++i) {
            f[i] = Filmframeeintrag{};
            f[i].Framerect = PrvLongRect{0, 0, w, h};
            f[i].Frametiefe = 32;
            f[i].Framegworld = MakePixels(w, h, [i](SInt32, SInt32) { return Framefarbe(i); });
            f[i].Frameverzoegerung = 100 * (i + 1);
        }
        f[1].Frameeigenefarbtabelle = true;
        f[1].Frametransparenz = true;
        f[1].Frametransparenzindex = 7;
        return b;
    }
    static SInt32 Breite(WindowRef w) {
        Rect r{};
        GetWindowPortBounds(w, &r);
        return r.right - r.left;
    }
    static SInt32 Hoehe(WindowRef w) {
        Rect r{};
        GetWindowPortBounds(w, &r);
        return r.bottom - r.top;
    }
    static std::string Feldtext(Bildrec* b) {
        Handle h = TEGetText(b->Filmverzoegerungsfeld);
        return h ? std::string(*h, std::size_t(GetHandleSize(h))) : std::string();
    }
};

TEST_F(FilmLayerPalettes, FilmPaletteShowsTheFramesAndTheCurrentFramesControls) {
    Bildrec* b = Film(3);
    Filmfenstertoggeln(b);
    ASSERT_NE(b->Filmfenster, nullptr);
    EXPECT_EQ(Hoehe(b->Filmfenster), 150);
    EXPECT_GE(Breite(b->Filmfenster), 400);
    Redrawfilmfenster(b);
    // Thumbnails 72 high and 74 wide, cells 80 apart from x 3, y 64; each
    // shows its frame's colour; the current frame is marked in black.
    for (SInt32 i = 0; i < 3; ++i)
        EXPECT_TRUE(ColorIs(Pixel(b->Filmfenster, 3 + 80 * i + 40, 64 + 50), Framefarbe(i))) << i;
    EXPECT_TRUE(ColorIs(Pixel(b->Filmfenster, 2, 100), Rgb8(0, 0, 0)));
    EXPECT_TRUE(ColorIs(Pixel(b->Filmfenster, 82, 100), Rgb8(255, 255, 255)));
    // First frame: both palette radios off limits, the first on; delay 0.100 s.
    EXPECT_FALSE(IsControlEnabled(b->Filmpalettensteuerung1));
    EXPECT_FALSE(IsControlEnabled(b->Filmpalettensteuerung2));
    EXPECT_EQ(GetControlValue(b->Filmpalettensteuerung1), 1);
    EXPECT_EQ(Feldtext(b), "0.100");
    EXPECT_TRUE(b->Filmloeschenaktiv);  // three frames: one can go
    // The second frame has its own palette and a transparent colour.
    b->Filmaktuellesframe = 1;
    Filmframedatensetzen(b);
    EXPECT_TRUE(IsControlEnabled(b->Filmpalettensteuerung2));
    EXPECT_EQ(GetControlValue(b->Filmpalettensteuerung2), 1);
    EXPECT_EQ(GetControlValue(b->Filmpalettensteuerung1), 0);
    EXPECT_EQ(GetControlValue(b->Filmtransparenzbox), 1);
    EXPECT_EQ(Feldtext(b), "0.200");
    EXPECT_TRUE(ColorIs(Pixel(b->Filmfenster, 82, 100), Rgb8(0, 0, 0)));
    EXPECT_TRUE(ColorIs(Pixel(b->Filmfenster, 2, 100), Rgb8(255, 255, 255)));

    // Typing a delay: the selected text is replaced.
    struct Case {
        const char* typed;
        SInt32 ms;
    };
    for (const Case& c : {Case{"0,25", 250}, Case{"0", 1}, Case{"-2", 1}, Case{"1.5", 1500}}) {
        TESetSelect(0, 32767, b->Filmverzoegerungsfeld);
        for (const char* p = c.typed; *p; ++p) Tasteinfilmfenster(b, static_cast<unsigned char>(*p));
        EXPECT_EQ(reinterpret_cast<Filmframeeintrag*>(*b->Filmframes)[1].Frameverzoegerung, c.ms) << c.typed;
    }
    EXPECT_TRUE(b->Bildveraendert);

    // Resizing changes the width only, never below 400.
    Filmfenstergroessesetzen(b, 300, 500);
    EXPECT_EQ(Breite(b->Filmfenster), 400);
    EXPECT_EQ(Hoehe(b->Filmfenster), 150);
    // Five cells of 80 at 400: three frames need no scrolling.
    Redrawfilmthumbarea(b, true);
    EXPECT_EQ(GetControl32BitMaximum(b->Filmschieber), 0);

    // Closing remembers where the palette stood.
    G_origingParameterPtr->Windowpositionanimation = 0;
    Filmfenstertoggeln(b);
    EXPECT_EQ(b->Filmfenster, nullptr);
    EXPECT_EQ(b->Filmschieber, nullptr);
    EXPECT_NE(G_origingParameterPtr->Windowpositionanimation, 0);
}

TEST_F(FilmLayerPalettes, FilmScrollRangeAndImagesWithoutFrames) {
    SInt32 daumen = 0, schritt = 0, zellen = 0;
    pv::film::Filmzellen(74, 72, 400, daumen, schritt, zellen);
    EXPECT_EQ(daumen, 74);
    EXPECT_EQ(schritt, 80);
    EXPECT_EQ(zellen, 5);
    Bildrec* b = Film(12);
    Filmfenstertoggeln(b);
    ASSERT_NE(b->Filmfenster, nullptr);
    // The scroll bar along the bottom, 11 pixels short of the right edge
    // (the size box), as built and after a resize.
    auto schieber = [&] {
        Rect r{};
        GetControlBounds(b->Filmschieber, &r);
        return std::vector<SInt32>{r.top, r.left, r.bottom, r.right};
    };
    EXPECT_EQ(schieber(), (std::vector<SInt32>{139, 0, 150, Breite(b->Filmfenster) - 11}));
    Filmfenstergroessesetzen(b, 400, 150);
    EXPECT_EQ(schieber(), (std::vector<SInt32>{139, 0, 150, 400 - 11}));
    EXPECT_EQ(GetControl32BitMaximum(b->Filmschieber), 7);
    EXPECT_EQ(pv::film::Filmverzoegerungaustext(Str255("0,25")), 250);
    EXPECT_EQ(pv::film::Filmverzoegerungaustext(Str255("abc")), 1);

    // No frames: alert 511 asks; Cancel leaves the palette closed.
    Bildrec* c = MakeImage(200, 150, 20, 20, 1.0, [](SInt32, SInt32) { return Rgb8(1, 2, 3); });
    c->Filmtyp = FourCC("    ");
    pv::alerts::AnswerAlertsWith(2);
    Filmfenstertoggeln(c);
    EXPECT_EQ(c->Filmfenster, nullptr);
    EXPECT_EQ(pv::alerts::LastReport().alert, 511);
    EXPECT_FALSE(Filmeinfuegenmoeglich(c));
    EXPECT_FALSE(Filmloeschenmoeglich(c));
}

// Clicks in the film palette: a thumbnail shows its frame, the loop box
// sets the loop flag, the delete button deletes the current frame.
// A drag on the film palette's size box, as the mouse-down dispatch hands
// it on (shell/MouseDown), widens the palette by the drag.
TEST_F(FilmLayerPalettes, TheSizeBoxWidensTheFilmPalette) {
    Bildrec* b = Film(3);
    Filmfenstertoggeln(b);
    ASSERT_NE(b->Filmfenster, nullptr);
    Filmfenstergroessesetzen(b, 500, 150);
    ASSERT_EQ(Breite(b->Filmfenster), 500);
    Rect inhalt{};
    GetWindowBounds(b->Filmfenster, kWindowContentRgn, &inhalt);
    const Point von{SInt16(inhalt.bottom - 3), SInt16(inhalt.right - 3)};
    const Point nach{von.v, SInt16(von.h + 100)};
    pv::ui::driver::Drag(von, nach, 0, 4);
    EventRecord e{};
    ASSERT_TRUE(WaitNextEvent(mDownMask, &e, 0, nullptr));
    Mausklickauswerten(e, inGrow, b->Filmfenster);
    while (WaitNextEvent(mUpMask | mDownMask, &e, 0, nullptr)) {
    }
    EXPECT_EQ(Breite(b->Filmfenster), 600);
}

TEST_F(FilmLayerPalettes, FilmPaletteClicks) {
    Bildrec* b = Film(3);
    Filmfenstertoggeln(b);
    ASSERT_NE(b->Filmfenster, nullptr);
    Redrawfilmfenster(b);
    auto Klick = [&](SInt16 h, SInt16 v) {
        SetPortWindowPort(b->Filmfenster);
        Point g{v, h};
        LocalToGlobal(&g);
        pv::ui::driver::Click(g);
        EventRecord e{};
        ASSERT_TRUE(WaitNextEvent(mDownMask, &e, 0, nullptr));
        Klickinfilmfenster(b, Point{v, h}, false, e);
        while (WaitNextEvent(mUpMask | mDownMask, &e, 0, nullptr)) {
        }
    };
    Klick(3 + 80 * 2 + 30, 100);
    EXPECT_EQ(b->Filmaktuellesframe, 2);
    EXPECT_EQ(Feldtext(b), "0.300");
    Rect r{};
    GetControlBounds(b->Filmschleifenbox, &r);
    const bool vorher = b->Filmschleife;
    Klick(SInt16(r.left + 5), SInt16((r.top + r.bottom) / 2));
    EXPECT_NE(b->Filmschleife, vorher);
    EXPECT_EQ(GetControlValue(b->Filmschleifenbox), b->Filmschleife ? 1 : 0);
    // The delay-for-all button asks alert 2004; its second button gives
    // every frame the current frame's 300 ms, the first leaves them.
    ASSERT_NE(b->Filmverzoegerungalle, nullptr);
    GetControlBounds(b->Filmverzoegerungalle, &r);
    auto verzoegerungen = [&] {
        std::vector<SInt32> ms;
        for (SInt32 i = 0; i < b->Filmframeanzahl; ++i)
            ms.push_back(reinterpret_cast<Filmframeeintrag*>(*b->Filmframes)[i].Frameverzoegerung);
        return ms;
    };
    const std::vector<SInt32> eigene = verzoegerungen();
    ASSERT_NE(eigene, (std::vector<SInt32>{300, 300, 300}));
    for (const SInt16 antwort : {SInt16(1), SInt16(2)}) {
        pv::alerts::AnswerAlertsWith(antwort);
        Klick(SInt16((r.left + r.right) / 2), SInt16((r.top + r.bottom) / 2));
        pv::alerts::AnswerAlertsWith(0);
        EXPECT_EQ(pv::alerts::LastReport().alert, 2004) << antwort;
        const std::vector<SInt32> alle(3, 300);
        EXPECT_EQ(verzoegerungen(), antwort == 2 ? alle : eigene) << antwort;
    }
    EXPECT_EQ(b->Filmverzoegerung, 300);
    ASSERT_TRUE(b->Filmloeschenaktiv);
    Klick(SInt16(b->Filmloeschrect.left + 5), SInt16(b->Filmloeschrect.top + 5));
    EXPECT_EQ(b->Filmframeanzahl, 2);
}

// The paste button follows the clipboard: dimmed while it holds no
// picture, usable once one is copied (the main loop asks on every pass),
// and a click on it adds the picture as a frame after the current one.
TEST_F(FilmLayerPalettes, ThePasteButtonFollowsTheClipboardAndAddsAFrame) {
    pv::ui::detail::ResetScrap();
    Bildrec* b = Film(3);
    Filmfenstertoggeln(b);
    ASSERT_NE(b->Filmfenster, nullptr);
    Redrawfilmfenster(b);
    Filmstatussetzen(b);
    EXPECT_FALSE(b->Filmeinfuegenaktiv);
    {
        GWorldPtr gw = MakePixels(20, 30, [](SInt32, SInt32) { return Rgb8(250, 10, 10); });
        Handle h = Picthandleerzeugenpixmap(gw, 0);
        ASSERT_NE(h, nullptr);
        Prvputscrap(SInt32(GetHandleSize(h)), FourCC("PICT"), *h);
        KillPicture(PicHandle(h));
        PrvDisposeGWorld(&gw);
    }
    Filmstatussetzen(b);
    EXPECT_TRUE(b->Filmeinfuegenaktiv);
    SetPortWindowPort(b->Filmfenster);
    const Rect r = b->Filmeinfuegerect;
    Point g{SInt16(r.top + 5), SInt16(r.left + 5)};
    LocalToGlobal(&g);
    pv::ui::driver::Click(g);
    EventRecord e{};
    ASSERT_TRUE(WaitNextEvent(mDownMask, &e, 0, nullptr));
    Klickinfilmfenster(b, Point{SInt16(r.top + 5), SInt16(r.left + 5)}, false, e);
    while (WaitNextEvent(mUpMask | mDownMask, &e, 0, nullptr)) {
    }
    EXPECT_EQ(b->Filmframeanzahl, 4);
    pv::ui::detail::ResetScrap();
    Filmstatussetzen(b);
    EXPECT_FALSE(b->Filmeinfuegenaktiv);
}

TEST_F(FilmLayerPalettes, LayerPaletteRowsAndClicks) {
    Bildrec* b = MakeImage(300, 200, 60, 40, 1.0, [](SInt32, SInt32) { return Rgb8(200, 10, 10); });
    // Without layers: one row high, with the note.
    Layerfenstertoggeln(b->Bildfenster);
    ASSERT_NE(b->Layerfenster, nullptr);
    EXPECT_EQ(Hoehe(b->Layerfenster), 38);
    EXPECT_EQ(Breite(b->Layerfenster), 250);
    Redrawlayerfenster(b);
    Updatelayerfenster(b);
    EXPECT_EQ(Hoehe(b->Layerfenster), 38);
    Layerfenstertoggeln(b->Bildfenster);
    EXPECT_EQ(b->Layerfenster, nullptr);
    EXPECT_NE(G_origingParameterPtr->Windowlayerpos, 0);

    // Adding a layer opens the palette; it grows with every further one.
    G_origingParameterPtr->Editlayercreationactive = 1;
    ASSERT_TRUE(Pvaddlayer(b, true));
    ASSERT_NE(b->Layerfenster, nullptr);
    EXPECT_EQ(Hoehe(b->Layerfenster), 76);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Pvaddlayer(b, false));
    EXPECT_EQ(b->Layeranzahl, 5);
    EXPECT_EQ(Hoehe(b->Layerfenster), 190);
    Redrawlayerfenster(b);
    // Row 0's thumbnail shows the image; the current row (1) is inverted.
    EXPECT_TRUE(ColorIs(Pixel(b->Layerfenster, 37, 18), Rgb8(200, 10, 10)));
    EXPECT_EQ(b->Aktlayer, 1);

    // The visibility column: the current layer cannot be hidden; another can.
    ASSERT_TRUE(b->Layerliste[1].Layersichtbar);
    Klickinlayerfenster(b, Point{SInt16(38 + 15), 8});
    EXPECT_TRUE(b->Layerliste[1].Layersichtbar);
    ASSERT_TRUE(b->Layerliste[3].Layersichtbar);
    Klickinlayerfenster(b, Point{SInt16(3 * 38 + 15), 8});
    EXPECT_FALSE(b->Layerliste[3].Layersichtbar);
    // A click on a row's name makes its layer current; below the rows nothing.
    Klickinlayerfenster(b, Point{SInt16(2 * 38 + 15), 100});
    EXPECT_EQ(b->Aktlayer, 2);
    Klickinlayerfenster(b, Point{SInt16(5 * 38 + 15), 100});
    EXPECT_EQ(b->Aktlayer, 2);
}

// A text layer's row shows its Unicode text in its own characters, as UTF-8
// text drawn at the row's place shows it, not the Mac Roman stand-in text.
TEST_F(FilmLayerPalettes, LayerRowsShowTheirTextInItsOwnCharacters) {
    Bildrec* b = MakeImage(300, 200, 60, 40, 1.0, [](SInt32, SInt32) { return Rgb8(200, 10, 10); });
    G_origingParameterPtr->Editlayercreationactive = 1;
    ASSERT_TRUE(Pvaddlayer(b, true));
    ASSERT_TRUE(Pvaddlayer(b, false));
    ASSERT_TRUE(Pvaddlayer(b, false));
    ASSERT_NE(b->Layerfenster, nullptr);
    b->Aktlayer = 2;
    const std::string text = "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 \xE6\x9D\xB1\xE4\xBA\xAC";
    Layerrec& l = b->Layerliste[1];
    l.Layertext = Str255("?????? ??");
    l.Layertextcf = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.data()), CFIndex(text.size()),
                                            kCFStringEncodingUTF8, false);
    ASSERT_NE(l.Layertextcf, nullptr);
    const std::string zeile = pv::text::MacRomanToUtf8(l.Layername.view()) + ": " + text;
    constexpr SInt32 links = 64, oben = 38 + 2, rechts = 225, unten = 38 + 36;
    auto Zeile = [&] {
        std::vector<RGBColor> v;
        for (SInt32 y = oben; y < unten; ++y)
            for (SInt32 x = links; x < rechts; ++x) v.push_back(Pixel(b->Layerfenster, x, y));
        return v;
    };
    auto Schwarz = [](const std::vector<RGBColor>& v) {
        return std::count_if(v.begin(), v.end(), [](const RGBColor& c) { return c.red < 0x8000; });
    };
    Redrawlayerfenster(b);
    const std::vector<RGBColor> gezeigt = Zeile();
    ASSERT_GT(Schwarz(gezeigt), 20);

    // The same row text drawn as UTF-8 where the palette draws it.
    GrafPtr alt = nullptr;
    GetPort(&alt);
    SetPortWindowPort(b->Layerfenster);
    ForeColor(blackColor);
    BackColor(whiteColor);
    const Rect r{SInt16(oben), SInt16(links), SInt16(unten), SInt16(rechts)};
    EraseRect(&r);
    MoveTo(64, SInt16(38 + 20));
    pv::qd::DrawUtf8Text(zeile);
    SetPort(alt);
    const std::vector<RGBColor> erwartet = Zeile();
    ASSERT_EQ(gezeigt.size(), erwartet.size());
    SInt32 anders = 0;
    for (std::size_t i = 0; i < gezeigt.size(); ++i)
        if (!ColorIs(gezeigt[i], erwartet[i])) ++anders;
    EXPECT_EQ(anders, 0);
}

}  // namespace
