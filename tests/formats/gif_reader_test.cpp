// The GIF reader: files written by ImageMagick and netpbm at every depth,
// interlaced and transparent, and animations with local palettes, offsets
// and disposal, read pixel by pixel against ImageMagick's decoding (the
// first image, and every frame as ImageMagick composes it); files cut short;
// and the reader's own rules on small files built by hand.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/LaterCoreReaders.h"
#include "foundation/Messages.h"
#include "gif_test_files.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "reader_messages.h"
#include "records/Globals.h"
#include "slideshow/FilmFrames.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"


namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<UInt8>;
using pvtool::Vorhanden;
using pvtool::Ausfuehren;
using pvtest::gif::Datei;
using pvtest::gif::Farbe;

using pvtool::kConvert;
const char* const kPpmtogif = "/usr/bin/ppmtogif";
constexpr SInt16 kMeldungbeschaedigt = 122;

// A picture: width, height and RGBA bytes, top row first.
struct Rgba {
    SInt32 breite = 0, hoehe = 0;
    Bytes px;
};

// ---- What our reader makes of a file

struct Gelesen {
    bool ok = false;
    Bildrec* bild = nullptr;
    std::string meldungen;
    Gelesen() = default;
    Gelesen(const Gelesen&) = delete;
    ~Gelesen() {
        if (bild) Fensterinhaltloeschen(bild);
    }
    const Filmframeeintrag& Frame(SInt32 i) const {
        return reinterpret_cast<const Filmframeeintrag*>(*bild->Filmframes)[i];
    }
};

// Reads the bytes as the open routine hands them over: a block of the file
// followed by 8,192 zero bytes.
void Oeffnen(Gelesen& g, const Bytes& datei, SInt32 modus = 1, bool vorschau = false, SInt32 maxbreite = 0,
             SInt32 maxhoehe = 0) {
    pvtest::Messages meldungen;
    pvtest::Dateiblock block(datei);
    ASSERT_NE(block.block, nullptr);
    Initbildptr(g.bild);
    ASSERT_NE(g.bild, nullptr);
    g.ok = Gifauspacken(g.bild, block.block, block.laenge, Str255("t.gif"), modus, nullptr, vorschau, maxbreite,
                        maxhoehe);
    g.meldungen = meldungen.Text();
}

// One palette index per pixel.
Bytes Indizes(GWorldPtr gw) {
    Bytes aus;
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(gw, &w, &h);
    const SInt32 tiefe = PrvGetPixelDepth(gw);
    pv::bridges::GWorldLock sperre(gw);
    const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
    const SInt32 zeile = PrvGetRowBytes(gw);
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) {
            const SInt32 bit = x * tiefe;
            aus.push_back(UInt8((basis[Size(y) * zeile + bit / 8] >> (8 - tiefe - bit % 8)) & ((1 << tiefe) - 1)));
        }
    return aus;
}

// Indexes as colours; `klar(index)` tells the pixels shown as transparent.
template <typename Klar>
Rgba Farben(GWorldPtr gw, const RGBColor* palette, Klar klar) {
    Rgba r;
    PrvGetGWorldSize(gw, &r.breite, &r.hoehe);
    for (UInt8 i : Indizes(gw)) {
        const RGBColor& c = palette[i];
        r.px.insert(r.px.end(), {UInt8(c.red >> 8), UInt8(c.green >> 8), UInt8(c.blue >> 8), UInt8(klar(i) ? 0 : 255)});
    }
    return r;
}

Rgba Bildfarben(const Bildrec* b) {
    return Farben(b->Bildgworld, b->Bildpalette,
                  [b](UInt8 i) { return b->Transparenzaktiv && i == UInt8(b->Transparenzindex); });
}

// Largest difference of a colour component where both are opaque; alpha
// must agree everywhere. 1000 for different sizes.
int Abweichung(const Rgba& a, const Rgba& b) {
    if (a.breite != b.breite || a.hoehe != b.hoehe || a.px.size() != b.px.size()) return 1000;
    int groesste = 0;
    for (std::size_t p = 0; p < a.px.size(); p += 4) {
        if ((a.px[p + 3] == 0) != (b.px[p + 3] == 0)) return 999;
        if (a.px[p + 3] == 0) continue;
        for (int k = 0; k < 3; ++k) groesste = std::max(groesste, std::abs(int(a.px[p + k]) - int(b.px[p + k])));
    }
    return groesste;
}

class GifReader : public testing::Test {
protected:
    void SetUp() override {
        saved = *G_origingParameterPtr;
        G_origingParameterPtr->Opengifenlargeframes = 0;
        G_origingParameterPtr->Opengifcheckforgifisagif = 0;
        G_origingParameterPtr->Miscverboseconsole = 0;
        // The ceiling as set (0: it follows the machine's memory).
        savedCeiling = pv::graphics::SetMaxImagePixels(0);
        pv::graphics::SetMaxImagePixels(savedCeiling);
        char muster[] = "/tmp/pv-gif-XXXXXX";
        ASSERT_NE(mkdtemp(muster), nullptr);
        ordner = muster;
    }
    void TearDown() override {
        *G_origingParameterPtr = saved;
        pv::graphics::SetMaxImagePixels(savedCeiling);
        if (!ordner.empty()) fs::remove_all(ordner);
    }

    void ImageMagickNoetig() {
        if (!Vorhanden(kConvert)) GTEST_SKIP() << kConvert << " is not installed";
    }

    // ImageMagick's frames of a file: the first image alone, or all frames
    // composed (-coalesce).
    std::vector<Rgba> ImageMagick(const fs::path& datei, bool alle) {
        const fs::path roh = ordner / "im.rgba", mass = ordner / "im.size";
        std::vector<std::string> argv{kConvert, alle ? datei.string() : datei.string() + "[0]"};
        if (alle) argv.push_back("-coalesce");
        argv.insert(argv.end(), {"-print", "%w %h\\n", "-depth", "8", "rgba:" + roh.string()});
        std::vector<Rgba> frames;
        if (!Ausfuehren(argv, mass.string())) return frames;
        Rgba r;
        std::ifstream(mass) >> r.breite >> r.hoehe;
        const Bytes alles = pvtool::Lesen(roh);
        const std::size_t n = std::size_t(r.breite) * r.hoehe * 4;
        for (std::size_t o = 0; n > 0 && o + n <= alles.size(); o += n) {
            r.px.assign(alles.begin() + long(o), alles.begin() + long(o + n));
            frames.push_back(r);
        }
        return frames;
    }

    // Writes `name` with ImageMagick, seeded, so that plasma pictures are the
    // same on every run. Files of the same name and arguments are made once
    // for all tests of the suite (ImageMagick's GIF writer is slow to start).
    fs::path Convert(const std::vector<std::string>& argumente, const std::string& name) {
        static std::map<std::vector<std::string>, fs::path> gemacht;
        std::vector<std::string> schluessel = argumente;
        schluessel.push_back(name);
        if (auto it = gemacht.find(schluessel); it != gemacht.end() && fs::exists(it->second)) {
            fs::copy_file(it->second, ordner / name, fs::copy_options::overwrite_existing);
            return ordner / name;
        }
        std::vector<std::string> argv{kConvert, "-seed", "4711"};
        argv.insert(argv.end(), argumente.begin(), argumente.end());
        argv.push_back((ordner / name).string());
        EXPECT_TRUE(Ausfuehren(argv)) << name;
        const fs::path vorrat = fs::temp_directory_path() / ("pv-gif-im-" + std::to_string(getpid()) + "-" +
                                                              std::to_string(gemacht.size()) + "-" + name);
        std::error_code fehler;
        if (fs::copy_file(ordner / name, vorrat, fs::copy_options::overwrite_existing, fehler))
            gemacht[schluessel] = vorrat;
        return ordner / name;
    }
    static void TearDownTestSuite() {
        for (const auto& e : fs::directory_iterator(fs::temp_directory_path()))
            if (e.path().filename().string().rfind("pv-gif-im-" + std::to_string(getpid()) + "-", 0) == 0)
                fs::remove(e.path());
    }

    Parameterrec saved;
    SInt64 savedCeiling = 0;
    fs::path ordner;
};

// ---- Files of other programs against ImageMagick

TEST_F(GifReader, FirstImageDecodesLikeImageMagick) {
    ImageMagickNoetig();
    struct Fall {
        const char* name;
        std::vector<std::string> argumente;
        SInt32 tiefe;
    };
    const std::vector<Fall> faelle = {
        // ImageMagick writes black, white: the table is swapped and the
        // pixels inverted.
        {"mono.gif", {"-size", "37x23", "pattern:checkerboard", "-monochrome"}, 1},
        {"vier.gif", {"-size", "37x23", "gradient:red-blue", "-colors", "4"}, 2},
        {"sechzehn.gif", {"-size", "37x23", "gradient:red-blue", "-colors", "16"}, 4},
        {"sechzehn-zeilensprung.gif", {"-size", "13x19", "plasma:fractal", "-colors", "12", "-interlace", "GIF"}, 4},
        {"plasma.gif", {"-size", "37x23", "plasma:fractal", "-colors", "200"}, 8},
        {"plasma-zeilensprung.gif", {"-size", "41x29", "plasma:fractal", "-colors", "230", "-interlace", "GIF"}, 8},
        {"transparent.gif",
         {"-size", "30x20", "gradient:yellow-navy", "-fill", "blue", "-draw", "rectangle 3,3 12,9", "-colors", "32",
          "-transparent", "blue"},
         8},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const fs::path datei = Convert(f.argumente, f.name);
        const auto im = ImageMagick(datei, false);
        ASSERT_EQ(im.size(), 1u);
        Gelesen g;
        Oeffnen(g, pvtool::Lesen(datei));
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildtiefe, f.tiefe);
        EXPECT_EQ(g.bild->Formatcode, FourCC("GIFf"));
        EXPECT_EQ(g.bild->Formatname.str().substr(0, 6), "GIF89a");
        EXPECT_EQ(Abweichung(Bildfarben(g.bild), im[0]), 0);
        EXPECT_EQ(g.meldungen, "");
    }
}

TEST_F(GifReader, NetpbmFileDecodesLikeImageMagick) {
    ImageMagickNoetig();
    if (!Vorhanden(kPpmtogif)) GTEST_SKIP() << kPpmtogif << " is not installed";
    const fs::path ppm = Convert({"-size", "21x17", "plasma:fractal", "-colors", "60"}, "quelle.ppm");
    const fs::path datei = ordner / "netpbm.gif";
    ASSERT_TRUE(Ausfuehren({kPpmtogif, ppm.string()}, datei.string()));
    Gelesen g;
    Oeffnen(g, pvtool::Lesen(datei));
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Formatname.str().substr(0, 6), "GIF87a");
    EXPECT_EQ(Abweichung(Bildfarben(g.bild), ImageMagick(datei, false).at(0)), 0);
}

// An animation with a global table, frames with local tables at offsets,
// disposal 2 and transparency; every frame as ImageMagick composes it. Where
// ImageMagick shows nothing (disposed or transparent), our frame holds the
// shared transparent index or the background index.
TEST_F(GifReader, AnimationComposesLikeImageMagick) {
    ImageMagickNoetig();
    const auto f0 = Convert({"-size", "40x30", "xc:navy", "-fill", "yellow", "-draw", "rectangle 5,5 20,15"}, "f0.png");
    const auto f1 = Convert({"-size", "16x12", "xc:red", "-fill", "lime", "-draw", "rectangle 2,2 8,8"}, "f1.png");
    const auto f2 = Convert({"-size", "20x10", "xc:none", "-fill", "magenta", "-draw", "rectangle 0,0 9,9"}, "f2.png");
    const auto f3 = Convert({"-size", "40x30", "xc:none", "-fill", "white", "-draw", "rectangle 30,2 37,27", "-fill",
                             "orange", "-draw", "rectangle 0,25 10,29"},
                            "f3.png");
    const fs::path datei =
        Convert({"-dispose", "none", "-delay", "10", f0.string(), "-dispose", "background", "-delay", "20", "-page",
                 "+10+8", f1.string(), "-dispose", "background", "-delay", "30", "-page", "+3+17", f2.string(),
                 "-dispose", "none", "-delay", "40", "-page", "+0+0", f3.string(), "-loop", "0"},
                "anim.gif");
    const auto im = ImageMagick(datei, true);
    ASSERT_EQ(im.size(), 4u);

    Gelesen g;
    Oeffnen(g, pvtool::Lesen(datei));
    ASSERT_TRUE(g.ok);
    ASSERT_EQ(g.bild->Filmframeanzahl, 4);
    EXPECT_EQ(g.bild->Filmtyp, FourCC("GIFf"));
    EXPECT_TRUE(g.bild->Filmschleife);
    EXPECT_EQ(g.bild->Filmschleifenanzahl, 0);
    EXPECT_EQ(g.bild->Filmaktuellesframe, 0);
    EXPECT_EQ(Abweichung(Bildfarben(g.bild), im[0]), 0) << "the image shows frame 0";

    SInt32 transparent = -1;
    for (SInt32 i = 0; i < 4; ++i)
        if (g.Frame(i).Frametransparenz) transparent = g.Frame(i).Frametransparenzindex;
    for (SInt32 i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Filmframeeintrag& f = g.Frame(i);
        EXPECT_EQ(f.Frameverzoegerung, 100 * (i + 1));
        EXPECT_EQ(f.Frameerzeugt, i == 0);
        EXPECT_EQ(f.Frametiefe, g.bild->Bildtiefe);
        EXPECT_EQ(f.Framerect.right, 40);
        EXPECT_EQ(f.Framerect.bottom, 30);
        const RGBColor* palette = f.Framepalette ? f.Framepalette : g.bild->Bildpalette;
        const Bytes indizes = Indizes(f.Framegworld);
        int falsch = 0;
        for (std::size_t p = 0; p < indizes.size(); ++p) {
            const UInt8* erwartet = &im[std::size_t(i)].px[4 * p];
            const UInt8 index = indizes[p];
            if (erwartet[3] == 0) {
                falsch += index != transparent && index != g.bild->Hintergrundindex;
            } else {
                const RGBColor& c = palette[index];
                falsch += index == transparent || (c.red >> 8) != erwartet[0] || (c.green >> 8) != erwartet[1] ||
                          (c.blue >> 8) != erwartet[2];
            }
        }
        EXPECT_EQ(falsch, 0);
    }
    // The rectangles as read are the restore areas of the frames.
    EXPECT_EQ(g.Frame(1).Framewiederherstellbereich.left, 10);
    EXPECT_EQ(g.Frame(1).Framewiederherstellbereich.top, 8);
    EXPECT_EQ(g.Frame(1).Framewiederherstellbereich.right, 26);
    EXPECT_EQ(g.Frame(1).Frameentsorgung, 2);
}

// A 32-bit buffer as colours; `klar(value)` tells the pixels shown as
// transparent (value 0x00RRGGBB).
template <typename Klar>
Rgba Direktfarben(GWorldPtr gw, Klar klar) {
    Rgba r;
    PrvGetGWorldSize(gw, &r.breite, &r.hoehe);
    pv::bridges::GWorldLock sperre(gw);
    const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
    const SInt32 zeile = PrvGetRowBytes(gw);
    for (SInt32 y = 0; y < r.hoehe; ++y)
        for (SInt32 x = 0; x < r.breite; ++x) {
            const UInt8* p = basis + Size(y) * zeile + 4 * x;
            const UInt32 wert = (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3];
            r.px.insert(r.px.end(), {p[1], p[2], p[3], UInt8(klar(wert) ? 0 : 255)});
        }
    return r;
}

// The transparent colour of a direct-colour image as a pixel value; -1 none.
SInt64 Transparentwert(const Bildrec* b) {
    if (!b->Transparenzaktiv) return -1;
    const RGBColor& c = b->Transparenzfarbe;
    return SInt64((UInt32(c.red >> 8) << 16) | (UInt32(c.green >> 8) << 8) | UInt32(c.blue >> 8));
}

// The pixels of a buffer as bytes to compare: indexes, or 32-bit values.
Bytes Pixelwerte(GWorldPtr gw) {
    if (PrvGetPixelDepth(gw) <= 8) return Indizes(gw);
    return Direktfarben(gw, [](UInt32) { return false; }).px;
}

// Frame i of our composition as a picture: the frame's palette, its pixels
// of its transparent index clear. A frame without transparency of its own
// still shows the transparent parts of the frames before it: the nearest
// earlier frame with transparency gives the index (all frames share one
// when their palettes were joined). Direct-colour frames show their
// colours, the image's transparent colour clear.
Rgba Framefarben(const Gelesen& g, SInt32 i) {
    const Filmframeeintrag& f = g.Frame(i);
    if (PrvGetPixelDepth(f.Framegworld) == 32) {
        const SInt64 klar = Transparentwert(g.bild);
        return Direktfarben(f.Framegworld, [klar](UInt32 w) { return SInt64(w) == klar; });
    }
    const RGBColor* palette = f.Framepalette ? f.Framepalette : g.bild->Bildpalette;
    SInt32 j = i;
    while (j >= 0 && !g.Frame(j).Frametransparenz) --j;
    const SInt32 index = j >= 0 ? g.Frame(j).Frametransparenzindex : -1;
    return Farben(f.Framegworld, palette, [&](UInt8 k) { return SInt32(k) == index; });
}

// Animations with frames at offsets (inside, partly and wholly outside the
// canvas), every disposal and transparent frames: each composed frame
// equals ImageMagick's -coalesce exactly, on the first image's canvas. A
// frame after one of disposal 2 has transparency here: without it the
// area is cleared to the file's background colour (as the format says),
// where ImageMagick clears it to transparent. Frames whose colour tables do
// not fit into one palette are composed in direct colour, each pixel in its
// own frame's colours.
TEST_F(GifReader, AnimationsComposeFrameByFrameLikeImageMagick) {
    ImageMagickNoetig();
    // Frame pictures: opaque ones, and ones with transparent parts. They are
    // made as GIF pictures, so that each is reduced to its colour table
    // once, not again in every animation that takes it.
    const auto grund = Convert({"-size", "40x30", "xc:navy", "-fill", "yellow", "-draw", "rectangle 5,5 20,15",
                                "-fill", "teal", "-draw", "rectangle 24,3 36,26"},
                               "grund.gif");
    const auto loch = Convert({"-size", "40x30", "xc:navy", "-fill", "none", "-draw", "rectangle 8,6 30,20",
                               "-fill", "yellow", "-draw", "rectangle 1,1 4,28"},
                              "loch.gif");
    const auto rot = Convert({"-size", "16x12", "xc:red", "-fill", "lime", "-draw", "rectangle 2,2 8,8"}, "rot.gif");
    const auto ring = Convert({"-size", "14x10", "xc:none", "-fill", "magenta", "-draw", "rectangle 0,0 13,2",
                               "-draw", "rectangle 0,7 13,9", "-draw", "rectangle 0,0 2,9"},
                              "ring.gif");
    const auto punkte = Convert({"-size", "12x12", "xc:none", "-fill", "white", "-draw", "rectangle 1,1 4,4", "-fill",
                                 "orange", "-draw", "rectangle 7,6 10,10"},
                                "punkte.gif");
    struct Bild {
        const char* entsorgung;  // ImageMagick's name of disposal 0 to 3
        fs::path datei;
        int x, y;
    };
    // Pictures of many colours: frames made of them bring tables of their
    // own whose colours do not fit into one palette together.
    const auto bunt = Convert({"-size", "40x30", "plasma:red-blue", "-colors", "200"}, "bunt.gif");
    const auto buntloch = Convert({"-size", "22x16", "plasma:yellow-green", "-colors", "200", "-fill", "blue",
                                   "-draw", "rectangle 4,3 11,9", "-transparent", "blue"},
                                  "buntloch.gif");
    const auto buntklein = Convert({"-size", "20x16", "plasma:white-navy", "-colors", "200"}, "buntklein.gif");
    struct Fall {
        const char* name;
        std::vector<Bild> bilder;
        std::vector<int> entsorgungen;  // as the file must carry them
        bool direkt = false;            // the tables do not fit into one palette
    };
    const std::vector<Fall> faelle = {
        {"offsets, disposal 0 and 1",
         {{"undefined", grund, 0, 0}, {"none", rot, 10, 8}, {"undefined", ring, 3, 17}, {"none", punkte, 30, 20}},
         {0, 1, 0, 1}},
        {"disposal 2 over transparent frames",
         {{"none", grund, 0, 0}, {"background", ring, 10, 8}, {"background", punkte, 3, 15}, {"none", ring, 20, 4}},
         {1, 2, 2, 1}},
        {"disposal 3, one after another",
         {{"none", grund, 0, 0},
          {"previous", rot, 5, 5},
          {"previous", ring, 12, 3},
          {"none", punkte, 20, 15},
          {"previous", rot, 0, 0},
          {"none", ring, 26, 20}},
         {1, 3, 3, 1, 3, 1}},
        {"disposal 3 of the first image with transparency",
         {{"previous", loch, 0, 0}, {"previous", punkte, 10, 8}, {"none", rot, 4, 4}, {"background", punkte, 25, 2},
          {"none", ring, 24, 18}},
         {3, 3, 1, 2, 1}},
        // ImageMagick stops composing at a frame wholly right of the canvas
        // that other frames follow: that one comes last.
        {"frames partly and wholly beyond the canvas",
         {{"none", grund, 0, 0}, {"previous", rot, 30, 24}, {"background", punkte, 35, 0}, {"none", ring, 10, 40},
          {"undefined", punkte, 3, 3}, {"none", rot, 50, 10}},
         {1, 3, 2, 1, 0, 1}},
        {"mixed disposals",
         {{"background", loch, 0, 0}, {"none", ring, 6, 6}, {"previous", rot, 20, 12}, {"background", punkte, 2, 2},
          {"previous", ring, 18, 16}, {"none", punkte, 28, 18}},
         {2, 1, 3, 2, 3, 1}},
        // Tables of their own (and the global one) beyond one palette:
        // composed in direct colour.
        {"own tables, offsets, disposal 0 and 1",
         {{"none", bunt, 0, 0}, {"none", buntklein, 10, 8}, {"undefined", buntloch, 3, 15}, {"none", rot, 30, 20}},
         {1, 1, 0, 1},
         true},
        {"own tables, disposal 2 over transparent frames",
         {{"none", grund, 0, 0}, {"background", buntloch, 10, 8}, {"background", punkte, 3, 15},
          {"none", buntloch, 20, 4}, {"none", buntklein, 30, 24}},
         {1, 2, 2, 1, 1},
         true},
        {"own tables, disposal 3",
         {{"none", bunt, 0, 0}, {"previous", buntklein, 5, 5}, {"previous", buntloch, 12, 3}, {"none", punkte, 20, 15},
          {"previous", buntloch, 0, 0}, {"none", ring, 26, 20}},
         {1, 3, 3, 1, 3, 1},
         true},
        {"own tables, first image transparent, mixed disposals",
         {{"previous", loch, 0, 0}, {"background", buntloch, 6, 6}, {"none", bunt, 0, 0}, {"previous", buntklein, 20, 12},
          {"background", punkte, 2, 2}, {"none", buntloch, 30, 20}},
         {3, 2, 1, 3, 2, 1},
         true},
    };
    int nummer = 0;
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.name);
        std::vector<std::string> argumente;
        for (const Bild& b : fall.bilder)
            argumente.insert(argumente.end(), {"-dispose", b.entsorgung, "-page",
                                               "40x30+" + std::to_string(b.x) + "+" + std::to_string(b.y),
                                               b.datei.string()});
        const fs::path datei = Convert(argumente, "folge" + std::to_string(nummer++) + ".gif");
        const auto im = ImageMagick(datei, true);
        ASSERT_EQ(im.size(), fall.bilder.size());

        Gelesen g;
        Oeffnen(g, pvtool::Lesen(datei));
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.meldungen, "");
        ASSERT_EQ(g.bild->Filmframeanzahl, SInt32(fall.bilder.size()));
        EXPECT_EQ(g.bild->Bildtiefe == 32, fall.direkt) << "the depth composed at";
        for (SInt32 i = 0; i < g.bild->Filmframeanzahl; ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(g.Frame(i).Frameentsorgung, fall.entsorgungen[std::size_t(i)]) << "the file as made";
            const Rgba unser = Framefarben(g, i);
            ASSERT_EQ(unser.breite, 40);
            ASSERT_EQ(unser.hoehe, 30);
            EXPECT_EQ(Abweichung(unser, im[std::size_t(i)]), 0);
        }
        // Composing again from any frame gives the same pictures.
        for (SInt32 i : {3, 1, 2}) {
            Gifbildrendern(g.bild, i);
            EXPECT_EQ(Pixelwerte(g.bild->Bildgworld), Pixelwerte(g.Frame(i).Framegworld)) << "again " << i;
        }
    }
}

// Where the first image's data start: behind the screen descriptor, the
// global table, the extensions, the image descriptor and the code size.
std::size_t Datenanfang(const Bytes& b) {
    std::size_t p = 13;
    if (b[10] & 0x80) p += 3u << ((b[10] & 7) + 1);
    while (p < b.size() && b[p] == '!') {
        p += 2;
        while (p < b.size() && b[p] != 0) p += 1u + b[p];
        ++p;
    }
    if (p + 10 > b.size()) return 0;
    const UInt8 gepackt = b[p + 9];
    p += 10;
    if (gepackt & 0x80) p += 3u << ((gepackt & 7) + 1);
    return p + 1;
}

// Files cut short: in the header nothing is read (no message); in the image
// data the picture holds the pixels decoded before the cut (a prefix of the
// whole picture in stream order, the rest the fill value) and the user is
// told; without only the trailer the file is complete.
TEST_F(GifReader, TruncatedFilesShowWhatWasRead) {
    ImageMagickNoetig();
    const std::vector<std::pair<std::string, std::vector<std::string>>> quellen = {
        {"plasma.gif", {"-size", "37x23", "plasma:fractal", "-colors", "200"}},
        {"sechzehn.gif", {"-size", "37x23", "plasma:fractal", "-colors", "16"}},
        {"mono.gif", {"-size", "37x23", "plasma:fractal", "-monochrome"}},
    };
    for (const auto& [name, argumente] : quellen) {
        SCOPED_TRACE(name);
        const Bytes ganz = pvtool::Lesen(Convert(argumente, name));
        Gelesen voll;
        Oeffnen(voll, ganz);
        ASSERT_TRUE(voll.ok);
        const Bytes alle = Indizes(voll.bild->Bildgworld);
        const UInt8 fuellwert = voll.bild->Bildtiefe == 8 ? UInt8(voll.bild->Hintergrundindex) : 0;
        // The 1-bit picture was inverted with its swapped table.
        const UInt8 fuellung = voll.bild->Bildtiefe == 1 ? UInt8(1 - fuellwert) : fuellwert;
        const std::size_t daten = Datenanfang(ganz);
        ASSERT_GT(daten, 13u);
        std::size_t vorher = 0;
        for (double anteil : {0.1, 0.5, 0.8}) {
            SCOPED_TRACE(anteil);
            const std::size_t ende = daten + std::size_t(double(ganz.size() - daten) * anteil);
            const Bytes teil(ganz.begin(), ganz.begin() + long(ende));
            Gelesen g;
            Oeffnen(g, teil);
            ASSERT_TRUE(g.ok);
            EXPECT_EQ(g.meldungen, pvtest::Message(kMeldungbeschaedigt, "t.gif"));
            const Bytes px = Indizes(g.bild->Bildgworld);
            ASSERT_EQ(px.size(), alle.size());
            std::size_t gleich = 0;
            while (gleich < px.size() && px[gleich] == alle[gleich]) ++gleich;
            EXPECT_LT(gleich, px.size());
            EXPECT_GE(gleich, vorher);
            for (std::size_t p = gleich; p < px.size(); ++p) ASSERT_EQ(px[p], fuellung) << p;
            vorher = gleich;
        }
        Gelesen ohneende;
        Oeffnen(ohneende, Bytes(ganz.begin(), ganz.end() - 1));
        ASSERT_TRUE(ohneende.ok);
        EXPECT_EQ(ohneende.meldungen, "");
        EXPECT_EQ(Indizes(ohneende.bild->Bildgworld), alle);
        for (std::size_t n : {std::size_t(6), std::size_t(12), std::size_t(20), daten - 2}) {
            Gelesen kopf;
            Oeffnen(kopf, Bytes(ganz.begin(), ganz.begin() + long(n)));
            EXPECT_FALSE(kopf.ok) << n;
            EXPECT_EQ(kopf.meldungen, "");
            EXPECT_EQ(kopf.bild->Bildgworld, nullptr);
        }
    }
}

// ---- The reader's rules, on files built by hand

const std::vector<Farbe> kVierfarben = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};

Bytes Muster(int breite, int hoehe, int farben) {
    Bytes p;
    for (int y = 0; y < hoehe; ++y)
        for (int x = 0; x < breite; ++x) p.push_back(UInt8((x + 3 * y) % farben));
    return p;
}

// zlib-compressed rows of one byte per pixel, for the variant.
Bytes Komprimiert(const Bytes& zeilen) {
    uLongf n = compressBound(uLong(zeilen.size()));
    Bytes aus(n);
    EXPECT_EQ(compress(aus.data(), &n, zeilen.data(), uLong(zeilen.size())), Z_OK);
    aus.resize(n);
    return aus;
}

TEST_F(GifReader, SignaturesDecideTheFormat) {
    const Bytes pixel = Muster(5, 4, 4);
    struct Fall {
        std::string signatur;
        bool ok;
    };
    for (const Fall& f : std::vector<Fall>{{"GIF87a", true}, {"GIF89a", true}, {"JIF99a", true}, {"GIF88a", false},
                                           {"gif89a", false}, {"JIF87a", false}}) {
        SCOPED_TRACE(f.signatur);
        Datei d(f.signatur, 5, 4, kVierfarben);
        if (f.signatur == "JIF99a")
            d.Rohbild(0, 0, 5, 4, 8, Komprimiert(pixel), std::vector<Farbe>(256));
        else
            d.Bild(0, 0, 5, 4, pixel, 2);
        Gelesen g;
        Oeffnen(g, d.Ende());
        EXPECT_EQ(g.ok, f.ok);
        EXPECT_EQ(g.meldungen, "");
        if (!f.ok) continue;
        EXPECT_EQ(g.bild->Formatname, Str255(f.signatur));
        EXPECT_EQ(g.bild->Formatcode, FourCC(f.signatur == "JIF99a" ? "JIFf" : "GIFf"));
        if (f.signatur != "JIF99a") {
            EXPECT_EQ(Indizes(g.bild->Bildgworld), pixel);
        }
    }
}

// A black, white global table is read as white, black with the pixels
// inverted, so the picture looks as in the file (its transparent and
// background indexes follow their colours); a frame with its own black,
// white table keeps both.
TEST_F(GifReader, BlackWhiteTableIsSwapped) {
    const Bytes pixel = Muster(9, 3, 2);
    {
        Datei d("GIF89a", 9, 3, {{0, 0, 0}, {255, 255, 255}}, 0);
        Gelesen g;
        Oeffnen(g, d.Steuerung(0, true, 0, 0).Bild(0, 0, 9, 3, pixel, 2).Ende());
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildtiefe, 1);
        EXPECT_EQ(g.bild->Bildpalette[0].red, 0xFFFF);
        EXPECT_EQ(g.bild->Bildpalette[1].red, 0);
        EXPECT_EQ(g.bild->Hintergrundindex, 1);
        EXPECT_EQ(g.bild->Transparenzindex, 1);
        // Black pixels (0 in the file) are index 1 now, and transparent.
        const Bytes indizes = Indizes(g.bild->Bildgworld);
        const Rgba farben = Bildfarben(g.bild);
        for (std::size_t k = 0; k < pixel.size(); ++k) {
            ASSERT_EQ(indizes[k], 1 - pixel[k]) << k;
            ASSERT_EQ(farben.px[4 * k + 3], pixel[k] ? 255 : 0) << k;
        }
    }
    Datei d("GIF89a", 9, 3, {{0, 0, 0}, {255, 255, 255}});
    d.Bild(0, 0, 9, 3, pixel, 2).Bild(0, 0, 9, 3, pixel, 2, {{0, 0, 0}, {255, 255, 255}});
    Gelesen g;
    Oeffnen(g, d.Ende());
    ASSERT_TRUE(g.ok);
    ASSERT_EQ(g.bild->Filmframeanzahl, 2);
    EXPECT_EQ(g.bild->Bildtiefe, 1);
    for (SInt32 i = 0; i < 2; ++i) {
        const Filmframeeintrag& f = g.Frame(i);
        const Rgba farben = Farben(f.Framegworld, f.Framepalette, [](UInt8) { return false; });
        for (std::size_t k = 0; k < pixel.size(); ++k)
            ASSERT_EQ(farben.px[4 * k], pixel[k] ? 255 : 0) << "frame " << i << " pixel " << k;
    }
}

TEST_F(GifReader, TableBitsGiveDepthAndName) {
    Str255 mit, bits;
    Stringholen(110, mit);
    Stringholen(111, bits);
    Str255 drei;
    Stringholen(109, drei);
    struct Fall {
        int bits;
        SInt32 tiefe;
        std::string name;
    };
    const std::vector<Fall> faelle = {
        {1, 1, "GIF89a"},
        {2, 2, "GIF89a"},
        {3, 4, "GIF89a " + drei.str()},
        {4, 4, "GIF89a"},
        {5, 8, "GIF89a " + mit.str() + " 5 " + bits.str()},
        {7, 8, "GIF89a " + mit.str() + " 7 " + bits.str()},
        {8, 8, "GIF89a"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.bits);
        const int farben = 1 << f.bits;
        std::vector<Farbe> tabelle;
        for (int i = 0; i < farben; ++i) tabelle.push_back({UInt8(i), UInt8(255 - i), UInt8(i * 7)});
        const Bytes pixel = Muster(7, 5, farben);
        Datei d("GIF89a", 7, 5, tabelle);
        d.Bild(0, 0, 7, 5, pixel, std::max(2, f.bits));
        Gelesen g;
        Oeffnen(g, d.Ende());
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildtiefe, f.tiefe);
        EXPECT_EQ(g.bild->Formatname.str(), f.name);
        Bytes erwartet = pixel;
        if (f.bits == 1) {  // neither black nor white: no swap
            EXPECT_EQ(g.bild->Bildpalette[1].green, 254 * 257);
        }
        EXPECT_EQ(Indizes(g.bild->Bildgworld), erwartet);
        EXPECT_EQ(g.bild->Bildpalette[farben - 1].red, (farben - 1) * 257);
    }
}

TEST_F(GifReader, DelaysLoopAndFrameFlags) {
    const Bytes pixel = Muster(4, 4, 4);
    struct Fall {
        int ersteverzoegerung;
        SInt32 erwartet;
    };
    for (const Fall& f : std::vector<Fall>{{10, 100}, {0x7FFF, 327670}, {0x8000, 300000}, {0xFFFF, 300000}}) {
        SCOPED_TRACE(f.ersteverzoegerung);
        Datei d("GIF89a", 4, 4, kVierfarben);
        d.Schleife(0)
            .Steuerung(1, true, 3, f.ersteverzoegerung, true)
            .Bild(0, 0, 4, 4, pixel, 2)
            .Steuerung(2, false, 0, 0xFFFF)  // -1: half a second
            .Bild(0, 0, 4, 4, pixel, 2)
            .Bild(0, 0, 4, 4, pixel, 2)  // no graphic control: the first image's delay
            .Steuerung(0, false, 0, 7)
            .Bild(0, 0, 2, 2, {0, 1, 2, 3}, 2);
        Gelesen g;
        Oeffnen(g, d.Ende());
        ASSERT_TRUE(g.ok);
        EXPECT_TRUE(g.bild->Filmschleife);
        EXPECT_EQ(g.bild->Filmschleifenanzahl, 0);
        EXPECT_TRUE(g.bild->Transparenzaktiv);
        EXPECT_EQ(g.bild->Transparenzindex, 3);
        ASSERT_EQ(g.bild->Filmframeanzahl, 4);
        EXPECT_EQ(g.Frame(0).Frameverzoegerung, f.erwartet);
        EXPECT_TRUE(g.Frame(0).Framebenutzereingabe);
        EXPECT_EQ(g.Frame(0).Frameentsorgung, 1);
        EXPECT_TRUE(g.Frame(0).Frametransparenz);
        EXPECT_EQ(g.Frame(1).Frameverzoegerung, 500);
        EXPECT_EQ(g.Frame(1).Frameentsorgung, 2);
        EXPECT_FALSE(g.Frame(1).Framebenutzereingabe);
        EXPECT_EQ(g.Frame(2).Frameverzoegerung, f.erwartet);
        EXPECT_EQ(g.Frame(3).Frameverzoegerung, 70);
    }
    Datei d("GIF89a", 4, 4, kVierfarben);
    d.Schleife(5).Bild(0, 0, 4, 4, pixel, 2);
    Gelesen g;
    Oeffnen(g, d.Ende());
    ASSERT_TRUE(g.ok);
    EXPECT_TRUE(g.bild->Filmschleife);
    EXPECT_EQ(g.bild->Filmschleifenanzahl, 5);
    EXPECT_EQ(g.bild->Filmframes, nullptr);
    EXPECT_EQ(g.bild->Filmframeanzahl, 0);
}

TEST_F(GifReader, VerboseConsoleLines) {
    G_origingParameterPtr->Miscverboseconsole = 1;
    Datei d("GIF89a", 4, 4, kVierfarben);
    d.Steuerung(2, true, 3, 10).Bild(1, 2, 4, 4, Muster(4, 4, 4), 2, {}, true);
    testing::internal::CaptureStderr();
    Gelesen g;
    Oeffnen(g, d.Ende());
    const std::string aus = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(g.ok);
    EXPECT_NE(aus.find("[PV] GIF Extension found: 249\n"), std::string::npos) << aus;
    EXPECT_NE(aus.find("[PV] GIF Extension Blocksize: 4 Packed Fields: 9 Delay: 10 Transparent Index: 3\n"),
              std::string::npos)
        << aus;
    EXPECT_NE(aus.find("[PV] 1 2 4 4 64 True False 1\n"), std::string::npos) << aus;
}

// A frame at left 300 of an image 200 wide stays there: it shows nothing
// unless "open gif enlarge frames" is on; then the image grows to hold it
// (filled with the transparent index).
TEST_F(GifReader, FrameOutsideTheImage) {
    for (bool vergroessern : {false, true}) {
        SCOPED_TRACE(vergroessern);
        G_origingParameterPtr->Opengifenlargeframes = vergroessern;
        Datei d("GIF89a", 200, 2, kVierfarben);
        d.Steuerung(0, true, 3, 0).Bild(0, 0, 200, 2, Bytes(400, 0), 2).Bild(300, 0, 20, 2, Bytes(40, 1), 2);
        Gelesen g;
        Oeffnen(g, d.Ende());
        ASSERT_TRUE(g.ok);
        ASSERT_EQ(g.bild->Filmframeanzahl, 2);
        const SInt32 breite = vergroessern ? 320 : 200;
        EXPECT_EQ(g.bild->Bildbreite, breite);
        const Bytes bild = Indizes(g.bild->Bildgworld);
        const Bytes frame1 = Indizes(g.Frame(1).Framegworld);
        ASSERT_EQ(frame1.size(), std::size_t(2 * breite));
        for (SInt32 x = 0; x < breite; ++x) {
            const UInt8 vorher = x < 200 ? 0 : 3;
            const UInt8 nachher = x >= 300 ? 1 : vorher;
            ASSERT_EQ(bild[std::size_t(x)], vorher) << x;
            ASSERT_EQ(frame1[std::size_t(breite + x)], nachher) << x;
        }
        EXPECT_EQ(g.Frame(1).Framewiederherstellbereich.left, 300);
    }
}

TEST_F(GifReader, BrowserPreviewSkipsFrames) {
    Datei d("GIF89a", 4, 4, kVierfarben);
    d.Bild(0, 0, 4, 4, Muster(4, 4, 4), 2).Bild(0, 0, 4, 4, Muster(4, 4, 3), 2);
    const Bytes datei = d.Ende();
    struct Fall {
        SInt32 modus;
        bool vorschau;
        SInt32 breite, hoehe;
        SInt32 frames;
    };
    for (const Fall& f : std::vector<Fall>{
             {4, true, 128, 128, 0}, {4, true, 512, 512, 0}, {4, true, 513, 128, 2}, {4, false, 128, 128, 2},
             {1, true, 128, 128, 2}}) {
        SCOPED_TRACE(testing::Message() << f.modus << " " << f.vorschau << " " << f.breite);
        Gelesen g;
        Oeffnen(g, datei, f.modus, f.vorschau, f.breite, f.hoehe);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Filmframeanzahl, f.frames);
        EXPECT_EQ(g.bild->Filmframes != nullptr, f.frames > 0);
    }
}

TEST_F(GifReader, CommentsArriveWithoutLineFeeds) {
    Datei d("GIF89a", 4, 4, kVierfarben);
    d.Kommentar({"first\nline ", "runs on\r\n"})
        .Kommentar({"second"})
        .Bild(0, 0, 4, 4, Muster(4, 4, 4), 2)
        .Kommentar({"\nlater"});
    Gelesen g;
    Oeffnen(g, d.Ende());
    ASSERT_TRUE(g.ok);
    ASSERT_NE(g.bild->Kommentarhdl, nullptr);
    const std::string kommentar(*g.bild->Kommentarhdl, std::size_t(GetHandleSize(g.bild->Kommentarhdl)));
    EXPECT_EQ(kommentar, "firstline runs on\rsecondlater");
    EXPECT_EQ(g.bild->Filmframes, nullptr) << "a trailing extension is no frame";
}

// The variant: zlib-compressed rows of the depth given by the first data
// byte; layers (all delays 0) become one 32-bit picture when asked.
TEST_F(GifReader, CompressedVariant) {
    std::vector<Farbe> tabelle;
    for (int i = 0; i < 256; ++i) tabelle.push_back({UInt8(i), UInt8(i / 2), UInt8(255 - i)});
    const Bytes unten = Muster(6, 4, 200);
    Bytes oben(24, 0);
    oben[7] = 9;
    oben[8] = 10;
    {
        Gelesen g;
        Oeffnen(g, Datei("JIF99a", 6, 4, tabelle).Rohbild(0, 0, 6, 4, 8, Komprimiert(unten)).Ende());
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildtiefe, 8);
        EXPECT_EQ(Indizes(g.bild->Bildgworld), unten);
        EXPECT_EQ(g.meldungen, "");
    }
    {
        // Rows of another depth than the table's are not inflated.
        Gelesen g;
        Oeffnen(g, Datei("JIF99a", 6, 4, tabelle).Rohbild(0, 0, 6, 4, 4, Komprimiert(unten)).Ende());
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(Indizes(g.bild->Bildgworld), Bytes(24, 0));
        EXPECT_EQ(g.meldungen, pvtest::Message(kMeldungbeschaedigt, "t.gif"));
    }
    for (bool ebenen : {false, true}) {
        SCOPED_TRACE(ebenen);
        G_origingParameterPtr->Opengifcheckforgifisagif = ebenen;
        Datei d("JIF99a", 6, 4, tabelle);
        d.Rohbild(0, 0, 6, 4, 8, Komprimiert(unten)).Steuerung(0, true, 0, 0).Rohbild(0, 0, 6, 4, 8,
                                                                                          Komprimiert(oben));
        Gelesen g;
        Oeffnen(g, d.Ende());
        ASSERT_TRUE(g.ok);
        if (!ebenen) {
            EXPECT_EQ(g.bild->Filmframeanzahl, 2);
            EXPECT_EQ(g.bild->Bildtiefe, 8);
            continue;
        }
        EXPECT_EQ(g.bild->Filmframeanzahl, 0);
        EXPECT_EQ(g.bild->Filmframes, nullptr);
        EXPECT_EQ(g.bild->Filmtyp, FourCC("    "));
        EXPECT_EQ(g.bild->Bildtiefe, 32);
        Str255 zusatz;
        Stringholen(534, zusatz);
        EXPECT_EQ(g.bild->Formatname.str(), "JIF99a" + zusatz.str());
        pv::bridges::GWorldLock sperre(g.bild->Bildgworld);
        const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(g.bild->Bildgworld));
        const SInt32 zeile = PrvGetRowBytes(g.bild->Bildgworld);
        for (SInt32 p = 0; p < 24; ++p) {
            const UInt8 index = oben[std::size_t(p)] ? oben[std::size_t(p)] : unten[std::size_t(p)];
            const UInt8* px = basis + (p / 6) * zeile + (p % 6) * 4;
            ASSERT_EQ(px[1], index) << p;
            ASSERT_EQ(px[2], index / 2) << p;
            ASSERT_EQ(px[3], 255 - index) << p;
        }
    }
}

// Frames whose palettes differ are moved to one palette when the colours
// fit: the composed frames then show the right colours where earlier frames
// show through.
TEST_F(GifReader, LocalPalettesShareOnePalette) {
    Datei d("GIF89a", 4, 2, {{10, 10, 10}, {20, 20, 20}});
    d.Bild(0, 0, 4, 2, {0, 1, 0, 1, 1, 0, 1, 0}, 2)
        .Steuerung(0, true, 1, 5)
        .Bild(1, 0, 2, 2, {0, 1, 1, 0}, 2, {{200, 0, 0}, {0, 0, 0}})
        .Bild(0, 1, 2, 1, {1, 0}, 2, {{20, 20, 20}, {0, 0, 250}, {1, 2, 3}, {4, 5, 6}});
    Gelesen g;
    Oeffnen(g, d.Ende());
    ASSERT_TRUE(g.ok);
    ASSERT_EQ(g.bild->Filmframeanzahl, 3);
    const char* erwartet[3] = {"ababbaba", "arabbara", "arabgbra"};  // a dark, b grey, r red, g blue
    for (SInt32 i = 0; i < 3; ++i) {
        const Filmframeeintrag& f = g.Frame(i);
        EXPECT_FALSE(f.Frameeigenefarbtabelle);
        const Rgba c = Farben(f.Framegworld, g.bild->Bildpalette, [](UInt8) { return false; });
        std::string s;
        for (std::size_t p = 0; p < c.px.size(); p += 4)
            s += c.px[p] == 10 ? 'a' : c.px[p] == 20 ? 'b' : c.px[p] == 200 ? 'r' : c.px[p + 2] == 250 ? 'g' : '?';
        EXPECT_EQ(s, erwartet[i]) << i;
    }
}

// Hostile files end in false or in a picture, never in a read outside the
// data; sizes beyond the ceiling are refused with a message.
// Minimum code sizes above 8 (tables starting at 10 to 12 bits) decode like
// the usual ones, at every palette depth; ImageMagick reads them the same.
TEST_F(GifReader, LargeMinimumCodeSizesDecode) {
    std::vector<Farbe> palette256;
    for (int i = 0; i < 256; ++i) palette256.push_back({UInt8(i), UInt8(255 - i), UInt8(i * 7)});
    struct Fall {
        int codegroesse;
        std::vector<Farbe> farben;
        int anzahl;  // colours the pixels use
        SInt32 tiefe;
    };
    const Fall faelle[] = {
        {9, kVierfarben, 4, 2}, {10, kVierfarben, 4, 2}, {11, kVierfarben, 4, 2},
        {9, palette256, 256, 8}, {11, palette256, 256, 8}, {10, {kVierfarben.begin(), kVierfarben.end()}, 3, 2},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE("code size " + std::to_string(f.codegroesse) + ", " + std::to_string(f.anzahl) + " colours");
        // Enough pixels to fill the 4,096-entry table several times.
        const Bytes pixel = Muster(97, 61, f.anzahl);
        const Bytes datei = Datei("GIF89a", 97, 61, f.farben).Bild(0, 0, 97, 61, pixel, f.codegroesse).Ende();
        Gelesen g;
        Oeffnen(g, datei);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.meldungen, "");
        EXPECT_EQ(g.bild->Bildtiefe, f.tiefe);
        EXPECT_EQ(Indizes(g.bild->Bildgworld), pixel);
        if (Vorhanden(kConvert)) {
            const fs::path pfad = ordner / "gross.gif";
            std::ofstream(pfad, std::ios::binary).write(reinterpret_cast<const char*>(datei.data()), long(datei.size()));
            EXPECT_EQ(Abweichung(Bildfarben(g.bild), ImageMagick(pfad, false).at(0)), 0);
        }
    }
}

TEST_F(GifReader, HostileFiles) {
    const Bytes pixel = Muster(4, 4, 4);
    {
        pv::graphics::SetMaxImagePixels(100);
        Gelesen g;
        Oeffnen(g, Datei("GIF89a", 4, 4, kVierfarben).Bild(0, 0, 20, 20, Bytes(400, 1), 2).Ende());
        EXPECT_FALSE(g.ok);
        EXPECT_NE(g.meldungen, "");
        EXPECT_EQ(g.bild->Bildgworld, nullptr);
        pv::graphics::SetMaxImagePixels(savedCeiling);
    }
    {
        Gelesen g;
        Oeffnen(g, Datei("GIF89a", 4, 4, kVierfarben).Bild(0, 0, 0, 4, {}, 2).Ende());
        EXPECT_FALSE(g.ok);
        EXPECT_EQ(g.bild->Bildgworld, nullptr);
    }
    {
        // More frames than the list holds: 4,095 images are read.
        Datei d("GIF89a", 1, 1, kVierfarben);
        for (int i = 0; i < 4100; ++i) d.Bild(0, 0, 1, 1, {UInt8(i % 4)}, 2);
        Gelesen g;
        Oeffnen(g, d.Ende());
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Filmframeanzahl, 4095);
        EXPECT_EQ(Indizes(g.Frame(4094).Framegworld), Bytes{UInt8(4094 % 4)});
    }
    // Damaged blocks: cut extensions, sub-block lengths past the end, a
    // local table past the end, a code size out of range.
    const Bytes gut = Datei("GIF89a", 4, 4, kVierfarben).Bild(0, 0, 4, 4, pixel, 2).Ende();
    std::vector<Bytes> faelle;
    {
        Bytes b(gut.begin(), gut.begin() + 25);
        b.insert(b.end(), {0x21, 0xF9, 4, 1});
        faelle.push_back(b);
    }
    {
        Bytes b(gut.begin(), gut.begin() + 25);
        b.insert(b.end(), {0x21, 0xFE, 200, 'x'});
        faelle.push_back(b);
    }
    {
        Bytes b = gut;
        b[b.size() - 3] = 0xFF;  // the last sub-block reaches past the end
        faelle.push_back(b);
    }
    {
        Bytes b(gut.begin(), gut.begin() + 25);
        b.insert(b.end(), {',', 0, 0, 0, 0, 4, 0, 4, 0, 0x87, 1, 2, 3});
        faelle.push_back(b);
    }
    {
        Bytes b = gut;
        b[35] = 12;  // code size
        faelle.push_back(b);
    }
    for (std::size_t i = 0; i < faelle.size(); ++i) {
        Gelesen g;
        Oeffnen(g, faelle[i]);
        if (g.ok) {
            EXPECT_NE(g.bild->Bildgworld, nullptr) << i;
        }
    }
}

// The reader leaves its input as it was, so that a reader tried after it
// sees the file unchanged: the data sub-blocks of an image (here many of
// them) are joined apart from the input.
TEST_F(GifReader, InputIsLeftAsItWas) {
    const Bytes pixel = Muster(100, 80, 4);
    Datei d("GIF89a", 100, 80, kVierfarben);
    d.Bild(0, 0, 100, 80, pixel, 2);
    d.Bild(0, 0, 100, 80, pixel, 2);
    const Bytes datei = d.Ende();
    pvtest::Dateiblock block(datei);
    ASSERT_NE(block.block, nullptr);
    Gelesen g;
    Initbildptr(g.bild);
    ASSERT_NE(g.bild, nullptr);
    EXPECT_TRUE(Gifauspacken(g.bild, block.block, block.laenge, Str255("t.gif"), 1, nullptr, false, 0, 0));
    EXPECT_EQ(Indizes(g.bild->Bildgworld), pixel);
    EXPECT_EQ(0, std::memcmp(block.block, datei.data(), datei.size()));
}

}  // namespace
