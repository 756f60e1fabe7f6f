// Clipboard paste and copy: a copied selection is a PNG that ImageMagick
// reads as the selected pixels (its shape as alpha), a paste of it gives the
// pixels back in a new window or as a floating selection placed by the
// placement codes, premultiplied 'PixB' pixels are made straight, and a
// scrap without any picture makes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvLongRect.h"
#include "foundation/Alerts.h"
#include "shell/Clipboard.h"
#include "foundation/NewImage.h"
#include "foundation/TempFiles.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Scrap.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenDevices.h"
#include "prefs/Parameterrec.h"
#include "shell/EventLoop.h"
#include "records/Globals.h"
#include "support/image_records.h"
#include "support/process.h"
#include "support/settings_state.h"
#include "support/temp_dir.h"
#include "platform/quickdraw/RegionData.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "windows/NewImage.h"
#include "windows/SelectionEnd.h"

namespace {

std::vector<UInt8> Flavour(ScrapFlavorType type) {
    Size size = 0;
    if (GetScrapFlavorSize(kScrapRefNone, type, &size) != noErr) return {};
    std::vector<UInt8> data(static_cast<size_t>(size));
    if (size > 0) GetScrapFlavorData(kScrapRefNone, type, &size, data.data());
    return data;
}

// Colour of pixel (x, y) of the test image: distinct in every pixel.
UInt32 Farbe(SInt32 x, SInt32 y) { return 0xFF000000u | UInt32(x * 4 & 255) << 16 | UInt32(y * 6 & 255) << 8 | UInt32((x ^ y) & 255); }

class Clipboard : public ::testing::Test {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test

protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::SetScreenSize(1440, 900);
        saved_ = *G_origingParameterPtr;
        Parameterrec& p = *G_origingParameterPtr;
        p.Vectorizescale = 0;
        p.Editstorerects = 1;
        p.Clipboardusedefault = 0;
        p.Openremoveunusedalphachannel = 0;
        p.Opendisplaykind = 1;
        p.Showonlyonewindow = 0;
        p.Openaskforuntitled = 0;
        p.Displayusecolormatching = 0;
        p.Editshowpicturetools = 0;
        p.Undomode = 0;
        G_uselastclipboardsettings = false;
        pv::alerts::AnswerAlertsWith(0);
        pv::ui::detail::ResetScrap();
        CloseAll();
    }
    void TearDown() override {
        CloseAll();
        for (Bildrec*& b : made_) {
            PrvDisposeGWorld(&b->Bildgworld);
            PrvDisposeGWorld(&b->Alphagworld);
            PrvDisposeCTab(&b->Alphafarbtabelle);
            PrvDisposeGWorld(&b->Markierungsgworld);
            PrvDisposeGWorld(&b->Markierungsmaske);
            if (b->Markierungsregion) DisposeRgn(b->Markierungsregion);
            Disposebildptr(b);
        }
        *G_origingParameterPtr = saved_;
        pv::ui::detail::ResetScrap();
        pv::ui::driver::Reset();
    }
    static void CloseAll() {
        while (G_anfbildptr && G_anfbildptr->Naechstes) {
            bool refused = false;
            Fenster_loeschen(G_anfbildptr->Naechstes, refused);
            ASSERT_FALSE(refused);
        }
    }
    // A w x h 32-bit image without window, with a selection (l, t, r, b).
    Bildrec* Bild(SInt32 w, SInt32 h, SInt32 l, SInt32 t, SInt32 r, SInt32 b, bool ellipse = false) {
        Bildrec* bild = pvtest::Testbild(w, h, 32, Farbe);
        GWorldPtr pixel = bild->Bildgworld;  // the defaults start a record afresh
        Initfuerneuesbild(bild);
        bild->Bildgworld = pixel;
        bild->Bildbreite = w;
        bild->Bildhoehe = h;
        bild->Bildtiefe = 32;
        PrvSetLongRect(&bild->Markierungsrect, l, t, r, b);
        bild->Markierungsregion = NewRgn();
        const Rect rr{0, 0, short(b - t), short(r - l)};
        if (ellipse) {
            OpenRgn();
            FrameOval(&rr);
            CloseRgn(bild->Markierungsregion);
        } else {
            RectRgn(bild->Markierungsregion, &rr);
        }
        bild->Markierungrechteckig = !ellipse;
        bild->Markierungvorhanden = 1;
        made_.push_back(bild);
        return bild;
    }

    Parameterrec saved_{};
    std::vector<Bildrec*> made_;
    pvtest::TempDir dir_;
};

TEST_F(Clipboard, CopyPutsTheSelectionAsPngThatImageMagickReads) {
    for (bool ellipse : {false, true}) {
        Bildrec* bild = Bild(60, 40, 10, 5, 50, 35, ellipse);
        Clipboardsetzen(bild, 40, 30, true, false, true);
        const std::vector<UInt8> png = Flavour(FourCC("PNGf"));
        ASSERT_FALSE(png.empty());
        const std::vector<UInt8> rect = Flavour(FourCC("RECT"));
        EXPECT_EQ(rect, (std::vector<UInt8>{0, 0, 0, 0, 0, 30, 0, 40}));
        EXPECT_EQ(G_origingParameterPtr->Clipboardxinsert, 10);
        EXPECT_EQ(G_origingParameterPtr->Clipboardyinsert, 5);
        const auto datei = dir_.Path() / "copy.png";
        std::ofstream(datei, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
        const pvtest::Rgbabild im = pvtest::ImageMagickRgba(datei, dir_.Path());
        ASSERT_EQ(im.breite, 40);
        ASSERT_EQ(im.hoehe, 30);
        int innen = 0, aussen = 0;
        for (SInt32 y = 0; y < 30; ++y)
            for (SInt32 x = 0; x < 40; ++x) {
                const UInt8* p = &im.rgba[(size_t(y) * 40 + size_t(x)) * 4];
                Point pt{short(y), short(x)};
                const bool drin = PtInRgn(pt, bild->Markierungsregion);
                if (!drin) {
                    EXPECT_EQ(p[3], 0) << x << "," << y;
                    ++aussen;
                    continue;
                }
                ++innen;
                const UInt32 c = Farbe(x + 10, y + 5);
                ASSERT_EQ(p[0], UInt8(c >> 16)) << x << "," << y;
                ASSERT_EQ(p[1], UInt8(c >> 8));
                ASSERT_EQ(p[2], UInt8(c));
                ASSERT_EQ(p[3], 255);
            }
        EXPECT_GT(innen, 0);
        EXPECT_EQ(aussen > 0, ellipse);
        // Copy keeps the selection.
        EXPECT_EQ(bild->Markierungvorhanden, 1);
    }
}

TEST_F(Clipboard, PasteAsNewImageGivesTheCopiedPixels) {
    Bildrec* bild = Bild(60, 40, 10, 5, 50, 35);
    Clipboardsetzen(bild, 40, 30, true, false, true);
    G_origingParameterPtr->Editstorerects = 0;  // the PNG alone
    Bildrec* neu = nullptr;
    ASSERT_TRUE(Clipboardholen(neu, true, 0, 0, 0, -1, nullptr));
    ASSERT_NE(neu, nullptr);
    EXPECT_EQ(neu->Bildbreite, 40);
    EXPECT_EQ(neu->Bildhoehe, 30);
    EXPECT_FALSE(neu->Dateivorhanden);
    pvtest::Bildpunktedurchgehen(neu, [&](SInt32 x, SInt32 y, const pvtest::Bildpunkt& p) {
        const UInt32 c = Farbe(x + 10, y + 5);
        ASSERT_EQ(p.rot, UInt8(c >> 16)) << x << "," << y;
        ASSERT_EQ(p.gruen, UInt8(c >> 8));
        ASSERT_EQ(p.blau, UInt8(c));
    });
}

TEST_F(Clipboard, PasteIntoAnImageFloatsAtThePlacement) {
    struct Fall {
        SInt32 bildbreite, auswahl, x, y, zentriert, code;
        SInt32 links, oben;
    };
    const Fall faelle[] = {
        {300, 100, 0, 0, 0, 4, 200, 50},     // right middle (image 300 x 200)
        {300, 100, 0, 0, 0, 0, 100, 50},     // centred
        {300, 100, 0, 0, 0, 1, 100, 0},      // top centre
        {300, 100, 0, 0, 0, 2, 100, 100},    // bottom centre
        {300, 100, 0, 0, 0, 3, 0, 50},       // left middle
        {300, 100, 250, 180, 0, -1, 200, 100},  // at a point, pulled inside
        {300, 100, 150, 100, 1, -1, 100, 50},   // centred on the point
        {80, 100, 30, 150, 0, -1, 0, 100},     // wider than the image
        {300, 100, 0, 0, 0, 9, 0, 0},          // other codes: top left
    };
    for (const Fall& f : faelle) {
        pv::ui::detail::ResetScrap();
        Bildrec* quelle = Bild(f.auswahl, f.auswahl, 0, 0, f.auswahl, f.auswahl);
        Clipboardsetzen(quelle, f.auswahl, f.auswahl, true, false, true);
        Bildrec* ziel = Bild(f.bildbreite, 200, 0, 0, 1, 1);
        Markierungloeschen(ziel, false, false);
        Bildrec* neu = nullptr;
        ASSERT_TRUE(Clipboardholen(neu, false, f.x, f.y, f.zentriert, f.code, ziel)) << f.code;
        EXPECT_EQ(neu, nullptr);
        ASSERT_NE(ziel->Markierungsgworld, nullptr);
        EXPECT_EQ(ziel->Markierungsrect.left, f.links) << f.code << " " << f.x;
        EXPECT_EQ(ziel->Markierungsrect.top, f.oben) << f.code << " " << f.x;
        EXPECT_EQ(PrvLongRectWidth(&ziel->Markierungsrect), f.auswahl);
        EXPECT_TRUE(ziel->Markierungrechteckig);
        EXPECT_EQ(ziel->Werkzeugcode, 3);
        EXPECT_EQ(ziel->Alphagworld, nullptr);  // an opaque copy adds no alpha channel
    }
}

TEST_F(Clipboard, PremultipliedPixelsBecomeStraight) {
    // 2 x 1: (128, 64, 32, 0) and an opaque (255, 10, 20, 30); rows of 12 bytes.
    const UInt8 pixel[12] = {128, 64, 32, 0, 255, 10, 20, 30, 0, 0, 0, 0};
    const UInt32 zeile = 12;
    const UInt8 rect[8] = {0, 0, 0, 0, 0, 1, 0, 2};
    ClearCurrentScrap();
    PutScrapFlavor(kScrapRefNone, FourCC("PixB"), 0, sizeof pixel, pixel);
    PutScrapFlavor(kScrapRefNone, FourCC("rowB"), 0, 4, &zeile);
    PutScrapFlavor(kScrapRefNone, FourCC("RECT"), 0, 8, rect);
    Bildrec* neu = nullptr;
    ASSERT_TRUE(Clipboardholen(neu, true, 0, 0, 0, -1, nullptr));
    ASSERT_NE(neu, nullptr);
    EXPECT_EQ(neu->Bildbreite, 2);
    EXPECT_EQ(neu->Formatcode, FourCC("PICT"));
    std::vector<pvtest::Bildpunkt> punkte;
    pvtest::Bildpunktedurchgehen(neu, [&](SInt32, SInt32, const pvtest::Bildpunkt& p) { punkte.push_back(p); });
    ASSERT_EQ(punkte.size(), 2u);
    EXPECT_EQ(punkte[0].rot, 127);
    EXPECT_EQ(punkte[0].gruen, 63);
    EXPECT_EQ(punkte[0].blau, 0);
    EXPECT_EQ(punkte[1].rot, 10);
    EXPECT_EQ(punkte[1].blau, 30);

    // Rows that do not fit the data are refused without reading past it.
    const UInt32 lang = 400;
    ClearCurrentScrap();
    PutScrapFlavor(kScrapRefNone, FourCC("PixB"), 0, sizeof pixel, pixel);
    PutScrapFlavor(kScrapRefNone, FourCC("rowB"), 0, 4, &lang);
    const UInt8 hoch[8] = {0, 0, 0, 0, 0, 2, 0, 2};
    PutScrapFlavor(kScrapRefNone, FourCC("RECT"), 0, 8, hoch);
    Bildrec* nichts = nullptr;
    EXPECT_FALSE(Clipboardholen(nichts, true, 0, 0, 0, -1, nullptr));
    EXPECT_EQ(nichts, nullptr);
}

TEST_F(Clipboard, NothingToPasteMakesNothing) {
    // An empty scrap, then one with text only: no image and no window.
    for (bool text : {false, true}) {
        ClearCurrentScrap();
        if (text) PutScrapFlavor(kScrapRefNone, kScrapFlavorTypeText, 0, 3, "abc");
        Bildrec* neu = nullptr;
        EXPECT_FALSE(Clipboardholen(neu, true, 0, 0, 0, -1, nullptr));
        EXPECT_EQ(neu, nullptr);
        EXPECT_EQ(G_anfbildptr->Naechstes, nullptr);
    }
    // A picture alone that is no picture makes nothing either.
    ClearCurrentScrap();
    PutScrapFlavor(kScrapRefNone, FourCC("PICT"), 0, 4, "pict");
    Bildrec* neu = nullptr;
    EXPECT_FALSE(Clipboardholen(neu, true, 0, 0, 0, -1, nullptr));
    EXPECT_EQ(neu, nullptr);
    EXPECT_EQ(G_anfbildptr->Naechstes, nullptr);
}

// A copy carries the selection as a picture beside the PNG, and that picture
// pastes back as the same pixels.
TEST_F(Clipboard, ACopyCarriesAPictureThatPastesBack) {
    Bildrec* bild = Bild(20, 20, 5, 5, 15, 15);
    Clipboardsetzen(bild, 10, 10, false, false, false);
    const std::vector<UInt8> pict = Flavour(FourCC("PICT"));
    ASSERT_FALSE(pict.empty());
    ASSERT_FALSE(Flavour(FourCC("PNGf")).empty());
    ClearCurrentScrap();
    PutScrapFlavor(kScrapRefNone, FourCC("PICT"), 0, Size(pict.size()), pict.data());
    Bildrec* neu = nullptr;
    ASSERT_TRUE(Clipboardholen(neu, true, 0, 0, 0, -1, nullptr));
    ASSERT_NE(neu, nullptr);
    EXPECT_EQ(neu->Bildbreite, 10);
    EXPECT_EQ(neu->Bildhoehe, 10);
}

TEST_F(Clipboard, CutDeletesTheSelectionAfterCopying) {
    Bildrec* bild = Bild(20, 20, 5, 5, 15, 15);
    Clipboardsetzen(bild, 10, 10, false, false, false);
    EXPECT_FALSE(Flavour(FourCC("PNGf")).empty());
    EXPECT_EQ(bild->Markierungvorhanden, 0);
    EXPECT_EQ(bild->Markierungsgworld, nullptr);
}

}  // namespace

namespace {

// With several image kinds on the clipboard: the default setting takes the
// first, the remembered choice is kept, otherwise the dialog asks (Cancel
// makes nothing, OK takes the preselected remembered kind).
TEST_F(Clipboard, SeveralKindsAreChosenByTheSettingsOrTheDialog) {
    const auto png = dir_.Path() / "five.png", tif = dir_.Path() / "three.tif";
    ASSERT_TRUE(pvtest::RunProcess({"/usr/bin/convert", "-size", "5x5", "xc:red", png.string()}).Ok());
    ASSERT_TRUE(pvtest::RunProcess({"/usr/bin/convert", "-size", "3x3", "xc:blue", "-compress", "none",
                                    tif.string()}).Ok());
    auto lesen = [](const std::filesystem::path& p) {
        std::ifstream f(p, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(f), {});
    };
    const std::vector<char> pngdaten = lesen(png), tifdaten = lesen(tif);
    auto einsetzen = [&]() -> SInt32 {
        ClearCurrentScrap();
        PutScrapFlavor(kScrapRefNone, FourCC("PNGf"), 0, Size(pngdaten.size()), pngdaten.data());
        PutScrapFlavor(kScrapRefNone, FourCC("TIFF"), 0, Size(tifdaten.size()), tifdaten.data());
        Bildrec* neu = nullptr;
        Clipboardholen(neu, true, 0, 0, 0, -1, nullptr);
        const SInt32 breite = neu ? neu->Bildbreite : 0;
        CloseAll();
        return breite;
    };
    Parameterrec& p = *G_origingParameterPtr;
    p.Clipboardusedefault = 1;
    EXPECT_EQ(einsetzen(), 5);
    p.Clipboardusedefault = 0;
    p.Openclipboardtypelastselection = 3;
    pv::ui::driver::AnswerNextModal(2);
    EXPECT_EQ(einsetzen(), 0);
    EXPECT_EQ(G_anfbildptr->Naechstes, nullptr);
    pv::ui::driver::AnswerNextModal(1);
    EXPECT_EQ(einsetzen(), 3);
    G_uselastclipboardsettings = true;  // no dialog: the last kind
    p.Openclipboardtypelastselection = 2;
    EXPECT_EQ(einsetzen(), 5);
}

}  // namespace

namespace {

// JPEG and BMP images of other programs are pasted through their readers.
TEST_F(Clipboard, JpegAndBmpOfOtherProgramsArePasted) {
    for (const OSType art : {FourCC("JPEG"), FourCC("BMPf")}) {
        const auto datei = dir_.Path() / (art == FourCC("JPEG") ? "x.jpg" : "x.bmp");
        ASSERT_TRUE(pvtest::RunProcess({"/usr/bin/convert", "-size", "7x4", "xc:rgb(0,0,255)", datei.string()}).Ok());
        std::ifstream f(datei, std::ios::binary);
        const std::vector<char> daten((std::istreambuf_iterator<char>(f)), {});
        ClearCurrentScrap();
        PutScrapFlavor(kScrapRefNone, art, 0, Size(daten.size()), daten.data());
        Bildrec* neu = nullptr;
        ASSERT_TRUE(Clipboardholen(neu, true, 0, 0, 0, -1, nullptr)) << art;
        ASSERT_NE(neu, nullptr);
        EXPECT_EQ(neu->Bildbreite, 7);
        EXPECT_EQ(neu->Bildhoehe, 4);
        CloseAll();
    }
}

// A copy of a shaped selection carries the shape as 'rgn ' and, when the
// settings ask, the pixels as TIFF (ImageMagick reads it, the outside
// transparent); pasting it back selects the shape with the lasso.
TEST_F(Clipboard, AShapedCopyCarriesItsRegionAndTiff) {
    G_origingParameterPtr->Editcopyimageaspictandtifftoclipboard = 1;
    Bildrec* bild = Bild(60, 40, 10, 5, 50, 35, true);
    Clipboardsetzen(bild, 40, 30, true, false, true);
    const std::vector<UInt8> rgn = Flavour(FourCC("rgn "));
    ASSERT_GT(rgn.size(), 10u);
    EXPECT_EQ(size_t(rgn[0] << 8 | rgn[1]), rgn.size());
    RgnHandle gelesen = NewRgn();
    ASSERT_TRUE(pv::qd::RegionFromData(rgn, gelesen));
    EXPECT_TRUE(EqualRgn(gelesen, bild->Markierungsregion));
    DisposeRgn(gelesen);

    const std::vector<UInt8> tiff = Flavour(FourCC("TIFF"));
    ASSERT_FALSE(tiff.empty());
    const auto datei = dir_.Path() / "copy.tif";
    std::ofstream(datei, std::ios::binary).write(reinterpret_cast<const char*>(tiff.data()), tiff.size());
    const pvtest::Rgbabild im = pvtest::ImageMagickRgba(datei, dir_.Path());
    ASSERT_EQ(im.breite, 40);
    ASSERT_EQ(im.hoehe, 30);
    int falsch = 0;
    for (SInt32 y = 0; y < 30; ++y)
        for (SInt32 x = 0; x < 40; ++x) {
            const UInt8* p = &im.rgba[(size_t(y) * 40 + size_t(x)) * 4];
            if (!PtInRgn(Point{short(y), short(x)}, bild->Markierungsregion)) {
                falsch += p[3] != 0;
                continue;
            }
            const UInt32 c = Farbe(x + 10, y + 5);
            falsch += p[0] != UInt8(c >> 16) || p[1] != UInt8(c >> 8) || p[2] != UInt8(c) || p[3] != 255;
        }
    EXPECT_EQ(falsch, 0);

    Bildrec* ziel = Bild(100, 80, 0, 0, 1, 1);
    Markierungloeschen(ziel, false, false);
    Bildrec* neu = nullptr;
    ASSERT_TRUE(Clipboardholen(neu, false, 0, 0, 0, 9, ziel));
    EXPECT_FALSE(ziel->Markierungrechteckig);
    EXPECT_EQ(ziel->Werkzeugcode, 2);
    EXPECT_TRUE(EqualRgn(ziel->Markierungsregion, bild->Markierungsregion));
}

// The JPEG flag records the picture as JPEG data (what scripts ask for);
// without it the picture holds the bits.
TEST_F(Clipboard, JpegFlagRecordsJpegData) {
    for (bool jpeg : {false, true}) {
        pv::ui::detail::ResetScrap();
        Bildrec* bild = Bild(60, 40, 10, 5, 50, 35);
        Clipboardsetzen(bild, 40, 30, true, jpeg, false);
        const std::vector<UInt8> pict = Flavour(FourCC("PICT"));
        ASSERT_GT(pict.size(), 12u);
        const UInt8 soi[] = {0xFF, 0xD8, 0xFF};
        const bool hatjpeg = std::search(pict.begin(), pict.end(), std::begin(soi), std::end(soi)) != pict.end();
        EXPECT_EQ(hatjpeg, jpeg);
    }
}

}  // namespace

namespace {

// A PDF alone on the clipboard goes through the PDF reader by way of a
// temporary file that is gone afterwards; a picture with an 8-byte size
// rectangle is drawn at the rectangle's size without asking which kind.
TEST_F(Clipboard, PdfGoesThroughATemporaryFileAndAPictureTakesItsSizeRectangle) {
    // One red page of 24 x 16 points.
    std::string daten = "%PDF-1.4\n";
    std::vector<std::size_t> stellen;
    auto objekt = [&](const std::string& inhalt) {
        stellen.push_back(daten.size());
        daten += std::to_string(stellen.size()) + " 0 obj\n" + inhalt + "\nendobj\n";
    };
    const std::string seite = "1 0 0 rg 0 0 24 16 re f";
    objekt("<< /Type /Catalog /Pages 2 0 R >>");
    objekt("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    objekt("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 24 16] /Contents 4 0 R >>");
    objekt("<< /Length " + std::to_string(seite.size()) + " >>\nstream\n" + seite + "\nendstream");
    const std::size_t xref = daten.size();
    daten += "xref\n0 5\n0000000000 65535 f \n";
    for (std::size_t o : stellen) {
        char zeile[32];
        std::snprintf(zeile, sizeof zeile, "%010zu 00000 n \n", o);
        daten += zeile;
    }
    daten += "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    const auto pdf = dir_.Path() / "red.pdf";
    std::ofstream(pdf, std::ios::binary) << daten;
    ASSERT_TRUE(pvtest::RunProcess({"/usr/bin/pdfinfo", pdf.string()}).Ok());  // poppler's own tool reads it
    // Read as the PDF settings say: 72 dpi, millions of colours.
    G_origingParameterPtr->Openpdfresolution = 72;
    G_origingParameterPtr->Openpdfdepth = 2;
    G_origingParameterPtr->Openpdfshowdialog = 0;
    ClearCurrentScrap();
    PutScrapFlavor(kScrapRefNone, FourCC("PDF "), 0, Size(daten.size()), daten.data());
    Bildrec* neu = nullptr;
    ASSERT_TRUE(Clipboardholen(neu, true, 0, 0, 0, -1, nullptr));
    ASSERT_NE(neu, nullptr);
    EXPECT_EQ(neu->Bildbreite, 24);
    EXPECT_EQ(neu->Bildhoehe, 16);
    EXPECT_FALSE(neu->Dateivorhanden);
    SInt32 rot = 0, alle = 0;
    pvtest::Bildpunktedurchgehen(neu, [&](SInt32, SInt32, const pvtest::Bildpunkt& p) {
        ++alle;
        rot += p.rot > 240 && p.gruen < 16 && p.blau < 16;
    });
    EXPECT_EQ(rot, alle) << neu->Bildbreite << "x" << neu->Bildhoehe  << " depth " << neu->Bildtiefe << " " << neu->Formatname.str();
    CloseAll();
    // The first free temporary name of the paste's is free again.
    FSSpec frei{};
    ASSERT_EQ(Gettemporaryspecwithname(frei, Str255("Clipboard"), Str255("pdf")), noErr);
    EXPECT_EQ(frei.name.str(), "Clipboard 1.pdf");

    // The picture of a 10 x 10 copy with a size rectangle of 20 x 16, beside
    // a PNG and a TIFF: no dialog (none is answered), drawn at 20 x 16.
    Bildrec* bild = Bild(20, 20, 5, 5, 15, 15);
    G_origingParameterPtr->Editcopyimageaspictandtifftoclipboard = 1;
    Clipboardsetzen(bild, 10, 10, true, false, true);
    ASSERT_FALSE(Flavour(FourCC("TIFF")).empty());
    ASSERT_FALSE(Flavour(FourCC("PNGf")).empty());
    const UInt8 rect[8] = {0, 0, 0, 0, 0, 16, 0, 20};
    PutScrapFlavor(kScrapRefNone, FourCC("RECT"), 0, 8, rect);
    neu = nullptr;
    ASSERT_TRUE(Clipboardholen(neu, true, 0, 0, 0, -1, nullptr));
    ASSERT_NE(neu, nullptr);
    EXPECT_EQ(neu->Bildbreite, 20);
    EXPECT_EQ(neu->Bildhoehe, 16);
}

}  // namespace
