// File previews and icons drawn into a port: icon families at their
// element's size, the preview a resource fork offers, the drop shadow, and
// the theme's icons standing in for desktop and system icons.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "../processing/raw_pixels.h"
#include "bridges/PrvGWorld.h"
#include "browser/FilePreviews.h"
#include "browser/IconFiles.h"
#include "browser/IconPreviews.h"
#include "browser/StoredPreviews.h"
#include "foundation/Offscreen.h"
#include "foundation/file_sandbox.h"
#include "platform/files/AppleDouble.h"
#include "platform/memory/MacMemory.h"
#include "platform/quickdraw/Pictures.h"
#include "platform/resources/Resources.h"
#include "prefs/Parameterrec.h"
#include "processing/PictHandles.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "support/external_tools.h"

namespace {

using pvtest::FileSandbox;

// A white 64 x 64 port made current for the life of the object.
struct Leinwand {
    GWorldPtr gw = nullptr;
    Leinwand() {
        EXPECT_EQ(PrvNewGWorld(&gw, 64, 64, 32, nullptr), noErr);
        GWorldRetten();
        PrvLockGWorld(gw);
        PrvSetGWorld(gw);
        const Rect r{0, 0, 64, 64};
        EraseRect(&r);
    }
    ~Leinwand() {
        GWorldRestaurieren();
        PrvDisposeGWorld(&gw);
    }
    // The rectangle of the pixels that are not white (empty: none).
    Rect Gemalt() const {
        Rect r{64, 64, 0, 0};
        for (SInt32 y = 0; y < 64; ++y)
            for (SInt32 x = 0; x < 64; ++x)
                if ((pvtest::Rohwert(gw, x, y) & 0xFFFFFF) != 0xFFFFFF) {
                    r.left = std::min<SInt16>(r.left, SInt16(x));
                    r.top = std::min<SInt16>(r.top, SInt16(y));
                    r.right = std::max<SInt16>(r.right, SInt16(x + 1));
                    r.bottom = std::max<SInt16>(r.bottom, SInt16(y + 1));
                }
        return r;
    }
};

bool Innerhalb(const Rect& a, const Rect& b) {
    return a.left >= b.left && a.top >= b.top && a.right <= b.right && a.bottom <= b.bottom;
}

class FilePreviews : public ::testing::Test {
protected:
    void SetUp() override {
        prefs_ = *G_origingParameterPtr;
        G_origingParameterPtr->Browseruseshadow = 0;
        G_origingParameterPtr->Miscverboseconsole = 0;
        G_origingParameterPtr->Browseruseextendedlog = 0;
    }
    void TearDown() override { *G_origingParameterPtr = prefs_; }
    FileSandbox box_;
    Parameterrec prefs_{};
};

// png2icns stores a 256-pixel PNG as 'ic08' and a 128-pixel one as 'it32':
// the family is drawn at 256 x 256 with the larger PNG's pixels.
TEST_F(FilePreviews, FamiliesWithIc08AndIt32DrawAt256) {
    if (!pvtool::Vorhanden("/usr/bin/png2icns") || !pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP();
    const std::string p128 = box_.Path("work/a128.png"), p256 = box_.Path("work/a256.png");
    const std::string icns = box_.Path("work/family.icns");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "128x128", "gradient:red-blue", "PNG32:" + p128}));
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "256x256", "gradient:yellow-green", "PNG32:" + p256}));
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/png2icns", icns, p128, p256}));
    const std::vector<UInt8> daten = pvtool::Lesen(icns);
    EXPECT_EQ(Icnsseite(daten.data(), daten.size()), 256);
    bool fertig = false, alpha = false;
    GWorldPtr offscreen = nullptr;
    Icnsausgeben(daten.data(), daten.size(), Rect{0, 0, 10, 10}, fertig, offscreen, false, alpha);
    ASSERT_TRUE(fertig);
    EXPECT_TRUE(alpha);
    ASSERT_NE(offscreen, nullptr);
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(offscreen, &w, &h);
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 256);
    std::string rgb;
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, p256, "-depth", "8", "RGB:-"}, &rgb));
    ASSERT_EQ(rgb.size(), 256u * 256u * 3u);
    int schlimmste = 0;
    for (SInt32 y = 0; y < 256; y += 5)
        for (SInt32 x = 0; x < 256; x += 5) {
            const UInt32 px = pvtest::Rohwert(offscreen, x, y);
            const std::size_t i = (std::size_t(y) * 256 + std::size_t(x)) * 3;
            for (int c = 0; c < 3; ++c)
                schlimmste = std::max(schlimmste, std::abs(int((px >> (16 - 8 * c)) & 0xFF) - int(UInt8(rgb[i + std::size_t(c)]))));
        }
    EXPECT_LE(schlimmste, 1);
    PrvDisposeGWorld(&offscreen);

    // Into a port: inside the rectangle, and nothing for data that is no family.
    Leinwand l;
    Icnsausgeben(daten.data(), daten.size(), Rect{8, 8, 40, 40}, fertig, offscreen, true, alpha);
    EXPECT_TRUE(fertig);
    EXPECT_EQ(offscreen, nullptr);
    EXPECT_TRUE(Innerhalb(l.Gemalt(), Rect{8, 8, 40, 40}));
    const std::vector<UInt8> kaputt = {'i', 'c', 'n', 's', 0, 0, 1, 0};
    Icnsausgeben(kaputt.data(), kaputt.size(), Rect{8, 8, 40, 40}, fertig, offscreen, true, alpha);
    EXPECT_FALSE(fertig);
}

// Builds a resource fork in memory from (type, id, bytes).
std::vector<UInt8> Fork(const std::vector<std::tuple<OSType, SInt16, std::vector<UInt8>>>& resourcen) {
    const ResFileRefNum vorher = CurResFile();
    // An empty map, as a fresh fork holds.
    FileSandbox box;
    const std::string datei = box.Path("work/fork");
    FileSandbox::Write(datei, "");
    EXPECT_EQ(pv::res::CreateResourceFork(datei), noErr);
    const ResFileRefNum ref = pv::res::OpenResourceFork(datei, fsRdWrPerm);
    EXPECT_NE(ref, -1);
    UseResFile(ref);
    for (const auto& [typ, id, bytes] : resourcen) {
        Handle h = NewHandle(Size(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), reinterpret_cast<UInt8*>(*h));
        AddResource(h, typ, id, Str255());
    }
    CloseResFile(ref);
    UseResFile(vorher);
    std::vector<UInt8> fork;
    EXPECT_EQ(pv::files::ReadResourceFork(datei, fork), noErr);
    return fork;
}

std::vector<UInt8> Pnot(OSType typ, SInt16 id, const std::vector<std::pair<OSType, SInt16>>& desc) {
    std::vector<UInt8> v(6, 0);
    for (int s = 24; s >= 0; s -= 8) v.push_back(UInt8(typ >> s));
    v.push_back(UInt8(id >> 8));
    v.push_back(UInt8(id));
    v.push_back(0);
    v.push_back(UInt8(desc.size()));
    for (const auto& [t, i] : desc) {
        std::vector<UInt8> e(20, 0);
        const OSType art = FourCC("Desc");
        for (int k = 0; k < 4; ++k) {
            e[4 + k] = UInt8(art >> (24 - 8 * k));
            e[8 + k] = UInt8(t >> (24 - 8 * k));
        }
        e[12] = UInt8(i >> 8);
        e[13] = UInt8(i);
        v.insert(v.end(), e.begin(), e.end());
    }
    return v;
}

TEST_F(FilePreviews, ResourceForksOfferTheirPreviewInOrder) {
    const OSType pict = FourCC("PICT"), icns = FourCC("icns"), text = FourCC("TEXT");
    struct Fall {
        std::vector<std::tuple<OSType, SInt16, std::vector<UInt8>>> resourcen;
        OSType typ;
        UInt8 erstesbyte;
        SInt16 textid;  // 0: no text preview
    };
    const Fall faelle[] = {
        {{{pict, 128, {1}}, {pict, 29876, {2}}}, pict, 2, 0},
        {{{pict, 128, {1}}}, pict, 1, 0},
        {{{icns, 5, {3}}, {icns, -16455, {4}}}, icns, 4, 0},
        {{{icns, 5, {3}}}, icns, 3, 0},
        {{{FourCC("pnot"), 0, Pnot(text, 130, {{text, 131}, {pict, 5}, {text, 132}})}, {text, 132, {'h', 'i'}}}, 0, 0,
         132},
        {{{FourCC("pnot"), 0, Pnot(text, 130, {})}, {text, 130, {'x'}}}, 0, 0, 130},
        {{{FourCC("pnot"), 0, Pnot(pict, 130, {{pict, 7}})}}, 0, 0, 0},
    };
    for (const Fall& f : faelle) {
        Resourcevorschau v;
        const bool etwas = Resourcevorschauwaehlen(Fork(f.resourcen), v);
        EXPECT_EQ(v.typ, f.typ);
        if (f.typ) {
            ASSERT_FALSE(v.daten.empty());
            EXPECT_EQ(v.daten[0], f.erstesbyte);
        }
        EXPECT_EQ(v.hattext, f.textid != 0);
        if (f.textid) EXPECT_EQ(v.textid, f.textid);
        EXPECT_EQ(etwas, f.typ != 0 || f.textid != 0);
    }
    Resourcevorschau v;
    const std::vector<UInt8> muell(100, 0xEE);
    EXPECT_FALSE(Resourcevorschauwaehlen(muell, v));
}

TEST_F(FilePreviews, TheShadowShrinksTheRectangleOnlyWhenOn) {
    Leinwand l;
    Rect r{10, 10, 50, 60};
    Drawshadow(r, true);
    EXPECT_EQ(r.right, 60);
    EXPECT_EQ(r.bottom, 50);
    EXPECT_EQ(l.Gemalt().right, 0);  // nothing drawn
    G_origingParameterPtr->Browseruseshadow = 1;
    G_origingParameterPtr->Browserusecustomcolor = 0;
    Drawshadow(r, true);
    EXPECT_EQ(r.right, 54);
    EXPECT_EQ(r.bottom, 44);
    const Rect gemalt = l.Gemalt();
    // The rounded corners reach one pixel above and left of the rectangle.
    EXPECT_TRUE(Innerhalb(gemalt, Rect{9, 9, 50, 60}));
    EXPECT_GE(gemalt.bottom, 49);  // the outermost line at bottom - 6 + 5
    // The darkest grey next to the picture, the lightest outside.
    EXPECT_EQ(pvtest::Rohwert(l.gw, 30, 44) & 0xFF, 100u);
    EXPECT_EQ(pvtest::Rohwert(l.gw, 30, 49) & 0xFF, 240u);
}

TEST_F(FilePreviews, CachedPicturesAreDrawnWithoutTheFile) {
    GWorldPtr schwarz = nullptr;
    ASSERT_EQ(PrvNewGWorld(&schwarz, 20, 20, 32, nullptr), noErr);
    for (SInt32 y = 0; y < 20; ++y)
        for (SInt32 x = 0; x < 20; ++x) pvtest::Rohwertsetzen(schwarz, x, y, 0);
    PrvLockGWorld(schwarz);
    Handle h = Picthandleerzeugenpixmap(schwarz, 0);
    PrvDisposeGWorld(&schwarz);
    ASSERT_NE(h, nullptr);
    Leinwand l;
    EXPECT_TRUE(Vorschauausgeben(Str255("gone.jpg"), 0, 999999, 0, 0, 0, Rect{4, 4, 44, 44}, false, h, false, false,
                                 nullptr, false, true));
    const Rect gemalt = l.Gemalt();
    EXPECT_TRUE(Innerhalb(gemalt, Rect{4, 4, 44, 44}))
        << gemalt.top << " " << gemalt.left << " " << gemalt.bottom << " " << gemalt.right;
    EXPECT_EQ(gemalt.right - gemalt.left, 20);  // never enlarged
    DisposeHandle(h);
}

TEST_F(FilePreviews, ThemeIconsStandForSystemAndDesktopIcons) {
    struct Fall {
        Rect ziel;
        Rect erlaubt;
    };
    // A rectangle smaller than 32 gets a shrunk icon, a larger one 32 x 32 centred.
    const Fall faelle[] = {{Rect{0, 0, 16, 16}, Rect{0, 0, 16, 16}}, {Rect{0, 0, 64, 64}, Rect{16, 16, 48, 48}}};
    for (const Fall& f : faelle) {
        Leinwand l;
        ASSERT_EQ(Browsericonausgeben(-3999, f.ziel, false), noErr);
        const Rect gemalt = l.Gemalt();
        EXPECT_GT(gemalt.right, gemalt.left);
        EXPECT_TRUE(Innerhalb(gemalt, f.erlaubt));
    }
    const std::string ordner = box_.Path("work");
    FileSandbox::Write(ordner + "/photo.PNG", "x");
    const FSSpec datei = FileSandbox::Spec(ordner + "/photo.PNG");
    Leinwand l;
    EXPECT_TRUE(Schreibtischiconausgeben(Str255("photo.PNG"), datei.vRefNum, datei.parID, Rect{0, 0, 64, 64}, nullptr));
    EXPECT_GT(l.Gemalt().right, 0);
    EXPECT_FALSE(Schreibtischiconausgeben(Str255("missing.png"), datei.vRefNum, datei.parID, Rect{0, 0, 64, 64}, nullptr));
}


// 'icns' files we write give, through icnsutils' icns2png, the pixels of the
// image in the element of its own size and every other element at its size.
TEST_F(FilePreviews, IcnsFilesWeWriteGiveTheirPixelsThroughIcns2png) {
    if (!pvtool::Vorhanden("/usr/bin/icns2png") || !pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "no icnsutils";
    G_origingParameterPtr->Saveaddicns = 1;
    G_origingParameterPtr->Savecreate256x256icons = 0;
    G_origingParameterPtr->Savecreate512x512icons = 0;
    G_origingParameterPtr->Saveiconwithblackborder = 0;
    Bildrec* bild = nullptr;
    Initbildptr(bild);
    bild->Bildbreite = bild->Bildhoehe = 128;
    bild->Bildtiefe = 32;
    bild->Aufloesungx = bild->Aufloesungy = 72;
    ASSERT_EQ(PrvNewGWorld(&bild->Bildgworld, 128, 128, 32, nullptr), noErr);
    auto farbe = [](SInt32 x, SInt32 y) { return UInt32(x * 2) << 16 | UInt32(y * 2) << 8 | UInt32((x ^ y) & 0xFF); };
    for (SInt32 y = 0; y < 128; ++y)
        for (SInt32 x = 0; x < 128; ++x) pvtest::Rohwertsetzen(bild->Bildgworld, x, y, farbe(x, y));
    const std::string pfad = box_.Path("work/it's a \"name\".icns");
    const bool ok = Foldericoneinpacken(bild, bild->Bildgworld, 128, 128, FileSandbox::Spec(pfad), 1, true);
    Fensterinhaltloeschen(bild);
    ASSERT_TRUE(ok);
    const std::string aus = box_.Path("out");
    std::filesystem::create_directories(aus);
    std::filesystem::copy_file(pfad, aus + "/written.icns");
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/icns2png", "-x", "-o", aus, aus + "/written.icns"}));
    for (const int n : {32, 48, 128}) {
        const std::string png = aus + "/written_" + std::to_string(n) + "x" + std::to_string(n) + "x32.png";
        ASSERT_TRUE(std::filesystem::exists(png)) << n;
        std::string rgba;
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, png, "-depth", "8", "RGBA:-"}, &rgba));
        ASSERT_EQ(rgba.size(), std::size_t(n) * std::size_t(n) * 4) << n;
        if (n != 128) continue;
        int schlimmste = 0;
        for (SInt32 y = 0; y < 128; ++y)
            for (SInt32 x = 0; x < 128; ++x) {
                const std::size_t i = (std::size_t(y) * 128 + std::size_t(x)) * 4;
                EXPECT_EQ(UInt8(rgba[i + 3]), 255) << x << "," << y;
                const UInt32 c = farbe(x, y);
                for (int k = 0; k < 3; ++k)
                    schlimmste = std::max(schlimmste, std::abs(int(UInt8(rgba[i + std::size_t(k)])) - int((c >> (16 - 8 * k)) & 0xFF)));
            }
        EXPECT_LE(schlimmste, 1);
    }
}

// An EPS file shows the TIFF preview of its DOS header; a header whose
// preview lies outside the file, or none, draws nothing.
TEST_F(FilePreviews, EpsFilesShowTheirTiffPreview) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP();
    std::string tiff;
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "40x20", "xc:blue", "-compress", "none", "TIFF:-"}, &tiff));
    const std::string ps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 40 20\nshowpage\n";
    auto le = [](UInt32 v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto eps = [&](UInt32 tiffanfang, UInt32 tifflaenge) {
        return std::string("\xC5\xD0\xD3\xC6", 4) + le(30) + le(UInt32(ps.size())) + le(0) + le(0) + le(tiffanfang) +
               le(tifflaenge) + "\xFF\xFF" + ps + tiff;
    };
    const UInt32 anfang = UInt32(30 + ps.size());
    struct Fall {
        const char* name;
        std::string daten;
        bool gezeichnet;
    };
    const Fall faelle[] = {
        {"dos.eps", eps(anfang, UInt32(tiff.size())), true},
        {"past-end.EPS", eps(anfang, UInt32(tiff.size()) + 1), false},
        {"plain.eps", ps, false},
    };
    for (const Fall& f : faelle) {
        const std::string pfad = box_.Path("work/" + std::string(f.name));
        FileSandbox::Write(pfad, f.daten);
        Leinwand l;
        Handle bild = nullptr;
        const Rect r{2, 2, 62, 62};
        const bool ergebnis = Vorschauausgeben(Str255(f.name), FileSandbox::Spec(pfad).vRefNum, FileSandbox::Spec(pfad).parID,
                                               FourCC("    "), SInt32(f.daten.size()), 0, r, false, bild, false, false,
                                               nullptr, false, true);
        EXPECT_EQ(ergebnis, f.gezeichnet) << f.name;
        if (!f.gezeichnet) continue;
        // 40 x 20 fitted into 58 x 58 inside a 1-pixel frame, centred.
        const Rect gemalt = l.Gemalt();
        EXPECT_TRUE(Innerhalb(gemalt, r)) << f.name;
        EXPECT_EQ(pvtest::Rohwert(l.gw, 32, 32) & 0xFFFFFF, 0x0000FFu) << f.name;
    }
}


// Movies made by ffmpeg: flat frames of these colours, 48 x 32 pixels.
UInt32 Filmfarbe(int i) {
    static const UInt32 farben[] = {0x3070C0, 0xC04020, 0x20A040, 0xE0C030, 0x8030A0, 0x30B0B0, 0x604020, 0xA0A0A0};
    return farben[i % 8];
}

class MoviePreviews : public FilePreviews {
protected:
    void SetUp() override {
        FilePreviews::SetUp();
        if (!pvtool::Vorhanden("/usr/bin/ffmpeg") || !pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "no ffmpeg";
        G_origingParameterPtr->Browserusecustomcolor = 0;
        G_origingParameterPtr->Browserpreviewlimit = 100;
        G_origingParameterPtr->Browsernosizelimitformoviepreview = 0;
        G_origingParameterPtr->Browserquicktimemultiframepreview = 0;
        G_origingParameterPtr->Browsermovieframeoffset = 0;
    }
    // A movie of `anzahl` frames at 8 frames a second (Motion JPEG in a
    // QuickTime file, its index first); empty on failure.
    std::string Film(const std::string& name, int anzahl) {
        for (int i = 0; i < anzahl; ++i) {
            const UInt32 c = Filmfarbe(i);
            std::string ppm = "P6\n48 32\n255\n";
            for (int k = 0; k < 48 * 32; ++k) ppm += {char(c >> 16), char(c >> 8), char(c)};
            FileSandbox::Write(box_.Path("work/" + name + std::to_string(i) + ".ppm"), ppm);
        }
        const std::string film = box_.Path("work/" + name);
        if (!pvtool::Ausfuehren({"/usr/bin/ffmpeg", "-loglevel", "error", "-y", "-framerate", "8", "-i",
                                 box_.Path("work/" + name + "%d.ppm"), "-c:v", "mjpeg", "-q:v", "2", "-movflags",
                                 "faststart", film}))
            return {};
        return film;
    }
    // Draws the file's preview into a white 64 x 64 port: the result, what
    // was drawn and the port's pixels (0xRRGGBB).
    struct Gezeichnet {
        bool ergebnis = false;
        Rect gemalt{};
        std::vector<UInt32> pixel;
        UInt32 At(SInt32 x, SInt32 y) const { return pixel[std::size_t(y) * 64 + std::size_t(x)]; }
    };
    Gezeichnet Zeichnen(const std::string& pfad) {
        const FSSpec spec = FileSandbox::Spec(pfad);
        Leinwand l;
        Handle bild = nullptr;
        Gezeichnet g;
        g.ergebnis = Vorschauausgeben(Str255(spec.name), spec.vRefNum, spec.parID, FourCC("MooV"),
                                      SInt32(std::filesystem::file_size(pfad)), 0, Rect{0, 0, 64, 64}, false, bild,
                                      false, false, nullptr, false, true);
        g.gemalt = l.Gemalt();
        for (SInt32 y = 0; y < 64; ++y)
            for (SInt32 x = 0; x < 64; ++x) g.pixel.push_back(pvtest::Rohwert(l.gw, x, y) & 0xFFFFFF);
        return g;
    }
    // True when the 32 x 32 movie icon (and nothing else) was drawn.
    static bool Filmicon(const Gezeichnet& g) {
        return g.ergebnis && g.gemalt.right > g.gemalt.left && Innerhalb(g.gemalt, Rect{16, 16, 48, 48});
    }
};

int Abstand(UInt32 a, UInt32 b) {
    int d = 0;
    for (int s = 0; s <= 16; s += 8) d = std::max(d, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
    return d;
}

// The poster of a movie is its first frame, fitted and centred into the
// rectangle: its mean colour is that of the first frame ffmpeg extracts, as
// ImageMagick measures it.
TEST_F(MoviePreviews, AMovieShowsItsFirstFrame) {
    const std::string film = Film("three.mov", 3);
    ASSERT_FALSE(film.empty());
    const std::string erstes = box_.Path("work/first.png");
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/ffmpeg", "-loglevel", "error", "-y", "-i", film, "-frames:v", "1", erstes}));
    std::string mittel;
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, erstes, "-format",
                                    "%[fx:int(255*mean.r+0.5)] %[fx:int(255*mean.g+0.5)] %[fx:int(255*mean.b+0.5)]",
                                    "info:"},
                                   &mittel));
    unsigned r = 0, g = 0, b = 0;
    ASSERT_EQ(std::sscanf(mittel.c_str(), "%u %u %u", &r, &g, &b), 3) << mittel;
    const UInt32 erwartet = r << 16 | g << 8 | b;
    EXPECT_LE(Abstand(erwartet, Filmfarbe(0)), 6);

    const Gezeichnet z = Zeichnen(film);
    ASSERT_TRUE(z.ergebnis);
    EXPECT_EQ(z.gemalt.left, 8);
    EXPECT_EQ(z.gemalt.top, 16);
    EXPECT_EQ(z.gemalt.right, 56);
    EXPECT_EQ(z.gemalt.bottom, 48);
    UInt64 summe[3] = {0, 0, 0};
    for (SInt32 y = 16; y < 48; ++y)
        for (SInt32 x = 8; x < 56; ++x)
            for (int k = 0; k < 3; ++k) summe[k] += (z.At(x, y) >> (16 - 8 * k)) & 0xFF;
    const UInt32 gemessen = UInt32((summe[0] + 768) / 1536) << 16 | UInt32((summe[1] + 768) / 1536) << 8 |
                            UInt32((summe[2] + 768) / 1536);
    EXPECT_LE(Abstand(gemessen, erwartet), 3) << std::hex << gemessen << " " << erwartet;
}

// The frame offset picks the frame at duration x n / frames; eight frames or
// more with the multi-frame choice show frames at 1/6 to 4/6 of the movie
// in a 2 x 2 grid in reading order; a movie over the size limit shows the
// movie icon unless the limit is off.
TEST_F(MoviePreviews, OffsetMosaicAndSizeLimitFollowTheSettings) {
    const std::string drei = Film("three.mov", 3), acht = Film("eight.mov", 8);
    ASSERT_FALSE(drei.empty());
    ASSERT_FALSE(acht.empty());

    G_origingParameterPtr->Browsermovieframeoffset = 2;
    Gezeichnet z = Zeichnen(drei);
    ASSERT_TRUE(z.ergebnis);
    EXPECT_LE(Abstand(z.At(32, 32), Filmfarbe(2)), 6);
    G_origingParameterPtr->Browsermovieframeoffset = 3;  // not below the frame count: the poster
    z = Zeichnen(drei);
    EXPECT_LE(Abstand(z.At(32, 32), Filmfarbe(0)), 6);
    G_origingParameterPtr->Browsermovieframeoffset = 0;

    // 8 frames at 8 a second: 600 units; 100, 200, 300 and 400 show frames 1, 2, 4 and 5.
    G_origingParameterPtr->Browserquicktimemultiframepreview = 1;
    z = Zeichnen(acht);
    ASSERT_TRUE(z.ergebnis);
    // The doubled 96 x 64 frame fitted into 64 x 64 is 64 x 43 at top 10 (or 11).
    const int erwartet[4] = {1, 2, 4, 5};
    const SInt32 mitte[4][2] = {{16, 21}, {48, 21}, {16, 42}, {48, 42}};
    for (int k = 0; k < 4; ++k)
        EXPECT_LE(Abstand(z.At(mitte[k][0], mitte[k][1]), Filmfarbe(erwartet[k])), 6) << k;
    EXPECT_EQ(z.gemalt.left, 0);
    EXPECT_EQ(z.gemalt.right, 64);
    G_origingParameterPtr->Browserquicktimemultiframepreview = 0;
    z = Zeichnen(acht);  // a single frame again
    EXPECT_LE(Abstand(z.At(32, 32), Filmfarbe(0)), 6);

    G_origingParameterPtr->Browserpreviewlimit = 0;
    EXPECT_TRUE(Filmicon(Zeichnen(drei)));
    G_origingParameterPtr->Browsernosizelimitformoviepreview = 1;
    z = Zeichnen(drei);
    EXPECT_LE(Abstand(z.At(32, 32), Filmfarbe(0)), 6);
}

// A movie whose frames are cut off or overwritten shows the movie icon;
// one whose index is damaged is no movie to the libraries and draws
// nothing (no icon fallback asked for); nothing crashes.
TEST_F(MoviePreviews, DamagedMoviesShowTheMovieIcon) {
    const std::string film = Film("good.mov", 3);
    ASSERT_FALSE(film.empty());
    const std::vector<UInt8> gut = pvtool::Lesen(film);
    // With the index first, the frames are the file's last part.
    const std::string bytes(gut.begin(), gut.end());
    const std::size_t mdat = bytes.find("mdat");
    ASSERT_NE(mdat, std::string::npos);
    struct Fall {
        const char* name;
        std::string daten;
        bool film;  // still taken for a movie: the icon; else nothing drawn
    };
    std::string genullt = bytes;
    std::fill(genullt.begin() + std::ptrdiff_t(mdat) + 4, genullt.end(), '\0');
    std::string verrauscht = bytes;
    for (std::size_t i = mdat + 4; i < verrauscht.size(); ++i) verrauscht[i] = char((i * 2654435761u) >> 13);
    std::string index = bytes;
    for (std::size_t i = 40; i < mdat && i < 400; i += 7) index[i] = char(0xFF);
    const Fall faelle[] = {
        {"cut.mov", bytes.substr(0, mdat + 64), true},
        {"zeros.mov", genullt, true},
        {"noise.mov", verrauscht, true},
        {"index.mov", index, false},
        {"empty.mov", "", false},
    };
    for (const Fall& f : faelle) {
        const std::string pfad = box_.Path("work/" + std::string(f.name));
        FileSandbox::Write(pfad, f.daten);
        const Gezeichnet z = Zeichnen(pfad);
        if (f.film) {
            EXPECT_TRUE(Filmicon(z)) << f.name;
        } else {
            EXPECT_FALSE(z.ergebnis) << f.name;
            EXPECT_EQ(z.gemalt.right, 0) << f.name;
        }
    }
}

}  // namespace
