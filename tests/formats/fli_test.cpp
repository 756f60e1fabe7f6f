// FLI and FLC animations: files made here with every kind of frame chunk
// decode frame by frame as ffmpeg's decoder decodes them (the first frame by
// the reader, the later ones by the decoders the player calls); the header
// rules; damaged chunks stay inside the frame.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formats/raster1/FliChunks.h"
#include "formats/raster1/Raster1Readers.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "raster_test_support.h"
#include "records/Bildrec.h"
#include "support/flic_files.h"
#include "support/process.h"
#include "support/rgb_raster.h"
#include "support/temp_dir.h"
#include "windows/CloseImage.h"

namespace {

using namespace pvtest::flic;
namespace fs = std::filesystem;

constexpr int kFlibreite = 64, kFlihoehe = 48;

// The record's pixels as 8-bit RGB (16-bit components widened).
pvtest::Raster Flirgb(const Bildrec* b) {
    pvtest::Raster r;
    r.breite = b->Bildbreite, r.hoehe = b->Bildhoehe;
    pvtest::Bildpunktedurchgehen(b, [&r](SInt32, SInt32, const pvtest::Bildpunkt& p) {
        r.rgb.insert(r.rgb.end(), {p.rot, p.gruen, p.blau});
    });
    return r;
}

// The reader on a file, as the open routine calls it.
struct Flioffen {
    Bildrec* bild = nullptr;
    Ptr puffer = nullptr;
    bool ok = false;
    SInt32 laenge = 0;
    explicit Flioffen(const Bytes& datei) : laenge(SInt32(datei.size())) {
        puffer = NewPtrClear(Size(datei.size()) + 8192);
        std::memcpy(puffer, datei.data(), datei.size());
        Initbildptr(bild);
        ok = F_fliauspacken(bild, puffer, laenge, Str255("film.flc"), 1, nullptr);
    }
    ~Flioffen() {
        if (puffer) DisposePtr(puffer);
        Fensterinhaltloeschen(bild);
    }
    // The frames after the first, decoded as the player does, each as RGB
    // (with `heil` every one must decode without damage).
    std::vector<pvtest::Raster> Weitere(int anzahl, bool heil = true) {
        std::vector<pvtest::Raster> frames;
        HLock(bild->Filmzusatzhandle);
        const UInt8* d = reinterpret_cast<const UInt8*>(*bild->Filmzusatzhandle);
        pv::fli::Flikopf kopf;
        EXPECT_TRUE(pv::fli::Kopflesen(d, laenge, kopf));
        SInt32 pos = kopf.erstesframe;
        EXPECT_TRUE(pv::fli::Framedekodieren(d, laenge, pos, bild->Bildgworld, bild->Bildpalette,
                                             bild->Bildfarbtabelle));
        for (int i = 0; i < anzahl; ++i) {
            const bool ok = pv::fli::Framedekodieren(d, laenge, pos, bild->Bildgworld, bild->Bildpalette,
                                                     bild->Bildfarbtabelle);
            if (heil) EXPECT_TRUE(ok) << "frame " << i + 1;
            frames.push_back(Flirgb(bild));
        }
        HUnlock(bild->Filmzusatzhandle);
        return frames;
    }
};

// Frames of 8-bit indexes with runs, gradients and changes of every size.
std::vector<Bytes> Flibilder() {
    std::vector<Bytes> f(4, Bytes(std::size_t(kFlibreite) * kFlihoehe));
    for (int y = 0; y < kFlihoehe; ++y)
        for (int x = 0; x < kFlibreite; ++x) {
            const std::size_t i = std::size_t(y) * kFlibreite + std::size_t(x);
            f[0][i] = UInt8(x < 20 ? y * 3 : (x * 3 + y * 5 + (x / 8) * (y / 8)) & 255);
            f[1][i] = y >= 10 && y < 30 && x >= 5 && x < 50 ? UInt8((x * y) & 255) : f[0][i];
            f[2][i] = y % 7 == 3 ? UInt8(x < 40 ? 77 : x * 2) : y == 40 && x > 9 ? 200 : f[1][i];
            f[3][i] = UInt8((x ^ y) * 5);
        }
    return f;
}

std::vector<Farbe> Flipalette(int verschiebung) {
    std::vector<Farbe> p(256);
    for (int i = 0; i < 256; ++i)
        p[std::size_t(i)] = {UInt8(i + verschiebung), UInt8(255 - i), UInt8((i * 7 + verschiebung) & 255)};
    return p;
}

class FliFiles : public ::testing::Test {
protected:
    void SetUp() override {
        if (!pvtool::Vorhanden("/usr/bin/ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    }
    // ffmpeg's frames of the file as RGB (one raster per frame).
    std::vector<pvtest::Raster> Ffmpeg(const Bytes& datei, const std::string& name, int breite, int hoehe) {
        const fs::path ein = ordner_.Path() / name, aus = ordner_.Path() / (name + ".rgb");
        pvtool::Schreiben(ein, datei);
        pvtest::ProcessOptions o;
        o.err = pvtest::Stream::Null();
        o.judgeInputs = {ein.string()};
        o.judgeOutputs = {aus.string()};
        EXPECT_TRUE(pvtest::RunProcess({"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-f", "flic", "-i", ein.string(),
                                        "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt", "rgb24", "-y",
                                        aus.string()},
                                       o)
                        .Ok());
        const Bytes roh = pvtool::Lesen(aus);
        const std::size_t groesse = std::size_t(breite) * std::size_t(hoehe) * 3;
        std::vector<pvtest::Raster> frames;
        for (std::size_t o2 = 0; groesse && o2 + groesse <= roh.size(); o2 += groesse) {
            pvtest::Raster r;
            r.breite = breite, r.hoehe = hoehe;
            r.rgb.assign(roh.begin() + std::ptrdiff_t(o2), roh.begin() + std::ptrdiff_t(o2 + groesse));
            frames.push_back(r);
        }
        return frames;
    }
    pvtest::TempDir ordner_;
};

TEST_F(FliFiles, EveryFrameDecodesAsFfmpegDecodesIt) {
    const std::vector<Bytes> f = Flibilder();
    const int w = kFlibreite, h = kFlihoehe;
    const Bytes schwarz;
    for (const bool fli : {false, true}) {
        SCOPED_TRACE(fli ? "FLI" : "FLC");
        const std::vector<std::vector<Bytes>> frames = {
            {Farbchunk(Flipalette(0), fli), Brun(f[0].data(), w, h)},
            {Lc(f[0].data(), f[1].data(), w, h)},
            {Ss2(f[1].data(), f[2].data(), w, h), Subchunk(18, Bytes(20, 0))},
            {Farbchunk(Flipalette(90), fli, 10, 30), Kopie(f[3].data(), w, h)},
            {Subchunk(13, schwarz)},
        };
        const Bytes datei = Datei(fli ? 0xAF11 : 0xAF12, w, h, 8, fli ? 5 : 40, frames);
        const std::vector<pvtest::Raster> richter = Ffmpeg(datei, fli ? "film.fli" : "film.flc", w, h);
        ASSERT_EQ(richter.size(), frames.size());
        Flioffen o(datei);
        ASSERT_TRUE(o.ok);
        EXPECT_EQ(o.bild->Bildtiefe, 8);
        EXPECT_EQ(o.bild->Formatcode, FourCC("FLI "));
        EXPECT_EQ(pvtest::Groesstabweichung(Flirgb(o.bild), richter[0]), 0);
        const std::vector<pvtest::Raster> weitere = o.Weitere(int(frames.size()) - 1);
        for (std::size_t i = 0; i < weitere.size(); ++i)
            EXPECT_EQ(pvtest::Groesstabweichung(weitere[i], richter[i + 1]), 0) << "frame " << i + 1;
    }
}

TEST_F(FliFiles, SixteenBitFramesDecodeByTheEncodingSetting) {
    const int w = 24, h = 10;
    std::vector<UInt16> pixel(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixel[std::size_t(y * w + x)] = UInt16(x < 6 ? 0xF800 : (x * 2731 + y * 977) & 0xFFFF);
    const Bytes datei = Datei(0xAF44, w, h, 16, 40, {{Brun16(pixel.data(), w, h)}});
    // 5-6-5 little-endian as ffmpeg reads 16-bit files; our green keeps
    // five of its six bits.
    pv::prefs::SettingsOverride ueber([](Parameterrec& p) { p.Openflhencoding = 1; });
    const std::vector<pvtest::Raster> richter = Ffmpeg(datei, "film16.flc", w, h);
    ASSERT_EQ(richter.size(), 1u);
    Flioffen o(datei);
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.bild->Bildtiefe, 16);
    EXPECT_LE(pvtest::Groesstabweichung(Flirgb(o.bild), richter[0]), 4);
    // 5-5-5 little-endian: 0x7C00 is pure red.
    pv::prefs::SettingsOverride rot([](Parameterrec& p) { p.Openflhencoding = 0; });
    std::vector<UInt16> rote(std::size_t(w) * h, 0x7C00);
    Flioffen r(Datei(0xAF44, w, h, 16, 40, {{Brun16(rote.data(), w, h)}}));
    ASSERT_TRUE(r.ok);
    const pvtest::Raster b = Flirgb(r.bild);
    EXPECT_EQ((Bytes{b.rgb[0], b.rgb[1], b.rgb[2]}), (Bytes{255, 0, 0}));
}

TEST(FliHeader, DelaysFramesOffsetsAndColours) {
    const Bytes brun = Brun(Bytes(64 * 8, 3).data(), 64, 8);
    struct Fall {
        unsigned magie;
        UInt32 tempo;
        SInt32 verzoegerung;
    };
    for (const Fall& f : {Fall{0xAF11, 5, 71}, Fall{0xAF12, 0, 125}, Fall{0xAF12, 40, 40}}) {
        std::vector<std::vector<Bytes>> frames(10, {brun});
        Flioffen o(Datei(f.magie, 64, 8, 8, f.tempo, frames));
        ASSERT_TRUE(o.ok);
        EXPECT_EQ(o.bild->Filmverzoegerung, f.verzoegerung);
        EXPECT_EQ(o.bild->Filmframeanzahl, 11);
        EXPECT_EQ(o.bild->Filmtyp, FourCC("FLI "));
        // The file now belongs to the image.
        EXPECT_EQ(o.puffer, nullptr);
        ASSERT_NE(o.bild->Filmzusatzhandle, nullptr);
        EXPECT_EQ(GetHandleSize(o.bild->Filmzusatzhandle), o.laenge);
    }
    // The first FLC frame where the offset at 80 says, behind a prefix chunk.
    {
        Flioffen o(Datei(0xAF12, 64, 8, 8, 40, {{Farbchunk(Flipalette(0), false), brun}}, 60));
        ASSERT_TRUE(o.ok);
        const pvtest::Raster r = Flirgb(o.bild);
        EXPECT_EQ((Bytes{r.rgb[0], r.rgb[1], r.rgb[2]}), (Bytes{3, 252, 21}));
    }
    // A colour count of 0 sets all 256 entries; 6-bit 63 is 255, 32 is 130.
    {
        std::vector<Farbe> p(256, Farbe{252, 128, 0});
        Flioffen o(Datei(0xAF11, 64, 8, 8, 5, {{Farbchunk(p, true), brun}}));
        ASSERT_TRUE(o.ok);
        for (int i : {0, 255}) {
            EXPECT_EQ(o.bild->Bildpalette[i].red >> 8, 255);
            EXPECT_EQ(o.bild->Bildpalette[i].green >> 8, 130);
        }
    }
    // Only a postage stamp: white.
    {
        Flioffen o(Datei(0xAF12, 64, 8, 8, 40, {{Subchunk(18, Bytes(100, 7))}}));
        ASSERT_TRUE(o.ok);
        const pvtest::Raster r = Flirgb(o.bild);
        EXPECT_EQ(r.rgb[0], 255);
        EXPECT_EQ(r.rgb[r.rgb.size() - 1], 255);
    }
    // Refused: sizes above 32767, no frame chunk first, depths but 8 and 16
    // with 0xAF44, another magic.
    EXPECT_FALSE(Flioffen(Datei(0xAF12, 40000, 8, 8, 40, {{brun}})).ok);
    EXPECT_FALSE(Flioffen(Datei(0xAF12, 64, 8, 8, 40, {})).ok);
    EXPECT_FALSE(Flioffen(Datei(0xAF12, 64, 8, 8, 40, {{}})).ok);
    EXPECT_FALSE(Flioffen(Datei(0xAF44, 64, 8, 24, 40, {{brun}})).ok);
    EXPECT_FALSE(Flioffen(Datei(0xAF13, 64, 8, 8, 40, {{brun}})).ok);
    EXPECT_FALSE(Flioffen(Bytes(100, 0)).ok);
}

TEST(FliHeader, DamagedChunksStayInsideTheFrame) {
    const int w = 10, h = 4;
    // A byte run of 127 in a 10-pixel row is cut at the row's end; the next
    // row still decodes.
    Bytes brun;
    for (int y = 0; y < h; ++y) brun.insert(brun.end(), {1, 127, UInt8(y + 1)});
    // Line deltas on lines past the frame and columns past the row.
    Bytes lc = {2, 0, 5, 0};
    for (int i = 0; i < 5; ++i) lc.insert(lc.end(), {2, 250, 3, 1, 2, 0x81, 9});
    // Word deltas that skip past the frame; a last-byte word.
    Bytes ss2 = {3, 0, 0x00, 0x80 + 0x11, 1, 0, 8, 0x80, 5, 6, 0xFE, 0xFF, 1, 0, 0, 0x7F, 1, 2};
    const std::vector<Bytes> kaputt = {
        Subchunk(15, brun), Subchunk(12, lc), Subchunk(7, ss2),
        Subchunk(15, Bytes{0, 0x85}),  // runs that promise more than the chunk holds
        Subchunk(16, Bytes(7, 1)),     // a copy of too few bytes
        Subchunk(4, Bytes{3, 0, 0, 0}),
        Subchunk(25, Bytes(9, 0x81)),  // 16-bit runs into an 8-bit frame
    };
    for (std::size_t k = 0; k < kaputt.size(); ++k) {
        Bytes datei = Datei(0xAF12, w, h, 8, 40, {{Subchunk(15, brun)}, {kaputt[k]}});
        Flioffen o(datei);
        ASSERT_TRUE(o.ok) << k;
        o.Weitere(1, false);
        // Sub-chunk sizes beyond the frame and the file: cut off.
        datei[128 + 16] = 0xFF, datei[128 + 17] = 0x7F;
        Flioffen g(datei);
        EXPECT_TRUE(g.ok) << k;
        Flioffen c(Bytes(datei.begin(), datei.end() - 5));
        EXPECT_TRUE(c.ok) << k;
    }
    Flioffen o(Datei(0xAF12, w, h, 8, 40, {{Subchunk(15, brun)}}));
    ASSERT_TRUE(o.ok);
    const pvtest::Raster r = Flirgb(o.bild);
    // Row y has colour y + 1 of the system palette in every pixel.
    for (int y = 0; y < h; ++y)
        EXPECT_EQ(Bytes(r.rgb.begin() + y * w * 3, r.rgb.begin() + y * w * 3 + 3),
                  Bytes(r.rgb.begin() + (y * w + w - 1) * 3, r.rgb.begin() + (y * w + w - 1) * 3 + 3))
            << y;
}

}  // namespace
