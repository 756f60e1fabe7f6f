// Video frames and stills: raw 4:2:2 and NV12 frames made by ffmpeg and
// judged by ffmpeg's own conversion, the field-order writer judged the same
// way, the size table, dialog and batch choice, QNT frames, VPB files written
// and read back with their texts and key, and ElectricImage files with their
// frames, palettes and run-length code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "formats/raster2/Electricimage.h"
#include "formats/raster2/Raster2Readers.h"
#include "formats/raster2/VideoStills.h"
#include "metadata/Comments.h"
#include "platform/ui/Dialogs.h"
#include "prefs/Parameterrec.h"
#include "reader_messages.h"
#include "records/Bildrec.h"
#include "records/FilmFrameRecords.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "support/settings_state.h"
#include "support/writer_fixture.h"
#include "windows/CloseImage.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<UInt8>;
const char* const kFfmpeg = "/usr/bin/ffmpeg";

struct Gelesen {
    Bildrec* bild = nullptr;
    bool ok = false;
    bool abgebrochen = false;
    ~Gelesen() { Fensterinhaltloeschen(bild); }
    std::vector<UInt8> Rgb() const {
        std::vector<UInt8> rgb;
        const std::vector<UInt8> rgba = pvtest::Rgbapixel(bild);
        for (std::size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
        return rgb;
    }
};

void Yuvlesen(Gelesen& g, const Bytes& d, const char* name, SInt32 modus = 1, Ladeoptionen* optionen = nullptr) {
    pvtest::Dateiblock block(d);
    Initbildptr(g.bild);
    g.ok = Yuvauspacken(g.bild, block.block, block.laenge, modus, Str255(name), nullptr, g.abgebrochen, optionen);
}

class VideoFrames : public pvtest::WriterTest {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    pvtest::Messages meldungen;
};

// 4:2:2 in both byte orders and NV12, from ffmpeg, within two levels of
// ffmpeg's own conversion to RGB.
TEST_F(VideoFrames, FfmpegFramesMatchFfmpeg) {
    if (!pvtool::Vorhanden(kFfmpeg) || !pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ffmpeg is not installed";
    const std::string quelle = Pfad("source.ppm");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "640x480", "gradient:#3060a0-#c0a040", "(", "-size",
                                    "480x640", "gradient:#00000000-#ff000060", "-rotate", "90", ")", "-composite",
                                    quelle}));
    struct Fall {
        const char* format;
        const char* name;
    };
    for (const Fall f : {Fall{"uyvy422", "frame.2vuy"}, Fall{"yuyv422", "frame.YUVS"}, Fall{"nv12", "frame.nv12"}}) {
        SCOPED_TRACE(f.format);
        const std::string roh = Pfad(f.name), rgb = Pfad("judge.rgb");
        ASSERT_TRUE(pvtool::Ausfuehren({kFfmpeg, "-y", "-loglevel", "error", "-i", quelle, "-pix_fmt", f.format, "-f",
                                        "rawvideo", roh}));
        ASSERT_TRUE(pvtool::Ausfuehren({kFfmpeg, "-y", "-loglevel", "error", "-f", "rawvideo", "-pix_fmt", f.format,
                                        "-s", "640x480", "-i", roh, "-sws_flags", "accurate_rnd+full_chroma_int",
                                        "-pix_fmt", "rgb24", "-f", "rawvideo", rgb}));
        Ladeoptionen optionen{};
        optionen.Yuvgroessefest = 1;
        optionen.Yuvbreite = 640;
        optionen.Yuvhoehe = 480;
        Gelesen g;
        Yuvlesen(g, pvtool::Lesen(roh), f.name, 1, std::string(f.format) == "nv12" ? &optionen : nullptr);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildbreite, 640);
        EXPECT_EQ(g.bild->Bildhoehe, 480);
        EXPECT_EQ(g.bild->Formatcode, FourCC(".YUV"));
        EXPECT_LE(pvtest::Abweichung(g.Rgb(), pvtool::Lesen(rgb)), 2);
    }
}

// The writer's frame, taken apart by ffmpeg and put back in field order,
// shows the image unscaled in the middle of white; our reader agrees.
TEST_F(VideoFrames, WriterFieldOrderJudgedByFfmpeg) {
    if (!pvtool::Vorhanden(kFfmpeg)) GTEST_SKIP() << "ffmpeg is not installed";
    // Colours change from row to row (the field order shows) and not along a
    // row, where 4:2:2 shares the chroma of two pixels; inside the gamut,
    // where the code's truncation cannot push a colour over an edge.
    auto farbe = [](SInt32, SInt32 y) { return UInt32((40 + y * 2) << 16 | (215 - y * 2) << 8 | 0x80); };
    Bildrec* b = Behalten(pvtest::Testbild(100, 100, 32, farbe));
    ASSERT_TRUE(Yuveinpacken(b, b->Bildgworld, 100, 100, Spec("out.yuv"), 1, nullptr));
    const Bytes datei = pvtool::Lesen(Pfad("out.yuv"));
    ASSERT_EQ(datei.size(), 829440u);
    const std::string rgb = Pfad("judge.rgb");
    ASSERT_TRUE(pvtool::Ausfuehren({kFfmpeg, "-y", "-loglevel", "error", "-f", "rawvideo", "-pix_fmt", "uyvy422", "-s",
                                    "720x576", "-i", Pfad("out.yuv"), "-sws_flags", "accurate_rnd+full_chroma_int",
                                    "-pix_fmt", "rgb24", "-f", "rawvideo", rgb}));
    const Bytes judge = pvtool::Lesen(rgb);
    ASSERT_EQ(judge.size(), 720u * 576u * 3u);
    auto pixel = [&](int x, int y) {
        const int dateizeile = y % 2 == 0 ? y / 2 : 288 + y / 2;
        return judge.data() + (std::size_t(dateizeile) * 720 + std::size_t(x)) * 3;
    };
    int groesste = 0;
    // The chroma filter and ffmpeg's interpolation mix the columns near
    // each side with the white around.
    for (int y = 0; y < 100; ++y)
        for (int x = 6; x < 94; ++x) {
            const UInt32 c = farbe(x, y);
            const UInt8* p = pixel(310 + x, 238 + y);
            const int e[3] = {int(c >> 16 & 255), int(c >> 8 & 255), int(c & 255)};
            for (int k = 0; k < 3; ++k) {
                groesste = std::max(groesste, std::abs(p[k] - e[k]));
            }
        }
    EXPECT_LE(groesste, 3);
    for (int k = 0; k < 3; ++k) EXPECT_GE(pixel(5, 5)[k], 253);
    Gelesen g;
    Yuvlesen(g, datei, "out.YUV");
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Bildbreite, 720);
    EXPECT_EQ(g.bild->Bildhoehe, 576);
    // The reader puts the file's rows back in field order.
    Bytes feldweise;
    for (int y = 0; y < 576; ++y) feldweise.insert(feldweise.end(), pixel(0, y), pixel(0, y) + 720 * 3);
    // Inside the picture (at its sides ffmpeg interpolates the chroma with
    // the white around, we repeat it) and in the white around it.
    Bytes innen, unsere;
    const std::vector<UInt8> rgb2 = g.Rgb();
    for (int y = 0; y < 576; ++y)
        for (int x = 0; x < 720; ++x) {
            if ((x >= 306 && x < 316) || (x >= 404 && x < 414)) continue;
            const std::size_t i = (std::size_t(y) * 720 + std::size_t(x)) * 3;
            innen.insert(innen.end(), feldweise.begin() + long(i), feldweise.begin() + long(i + 3));
            unsere.insert(unsere.end(), rgb2.begin() + long(i), rgb2.begin() + long(i + 3));
        }
    EXPECT_LE(pvtest::Abweichung(unsere, innen), 2);
}

// 10-bit sizes are 10-bit whatever the extension; Y 235 with neutral
// chroma is white; unknown sizes ask (with Cancel flagged) or are refused
// where no one can be asked.
TEST_F(VideoFrames, SizesTenBitsAndTheSizeDialog) {
    Bytes zehn(874800, 0);
    // Cb 512, Y 940, Cr 512, Y 940 as 10-bit values: the 40-bit pattern
    // 10000000 00111010 11001000 00000011 10101100 repeats every 5 bytes.
    const UInt8 muster[5] = {0x80, 0x3A, 0xC8, 0x03, 0xAC};
    for (std::size_t i = 0; i < zehn.size(); ++i) zehn[i] = muster[i % 5];
    Gelesen w;
    Yuvlesen(w, zehn, "white.yuvs");
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.bild->Bildbreite, 720);
    EXPECT_EQ(w.bild->Bildhoehe, 486);
    for (UInt8 v : w.Rgb()) ASSERT_EQ(v, 255);

    G_origingParameterPtr->Openyuvwidth = 640;
    const Bytes nv12(460800, 128);
    {
        Gelesen g;
        Yuvlesen(g, nv12, "f.NV12", 0);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildbreite, 640);
        EXPECT_EQ(g.bild->Bildhoehe, 480);
    }
    {
        pv::ui::driver::AnswerNextModal(2);
        Gelesen g;
        Yuvlesen(g, nv12, "f.nv12", 0);
        EXPECT_FALSE(g.ok);
        EXPECT_TRUE(g.abgebrochen);
        EXPECT_EQ(g.bild->Bildgworld, nullptr);
    }
    {
        Gelesen g;
        Yuvlesen(g, nv12, "f.nv12", 4);
        EXPECT_FALSE(g.ok);
        EXPECT_FALSE(g.abgebrochen);
    }
    // In a batch with a person at the keyboard an unknown size asks too;
    // "keep the size" holds it for the following files, which then open
    // without the dialog.
    {
        Ladeoptionen optionen{};
        pv::ui::driver::AnswerNextModal(7);
        pv::ui::driver::AnswerNextModal(1);
        Gelesen g;
        Yuvlesen(g, nv12, "f.nv12", 1, &optionen);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildbreite, 640);
        EXPECT_EQ(optionen.Yuvgroessefest, 1);
        EXPECT_EQ(optionen.Yuvbreite, 640);
        EXPECT_EQ(optionen.Yuvhoehe, 480);
        Gelesen naechste;
        Yuvlesen(naechste, Bytes(460800, 100), "g.nv12", 1, &optionen);
        ASSERT_TRUE(naechste.ok);
        EXPECT_EQ(naechste.bild->Bildhoehe, 480);
    }
    // A frame too large for its file reads what is there.
    Gelesen kurz;
    Yuvlesen(kurz, Bytes(753664, 16), "short.2vuy");
    ASSERT_TRUE(kurz.ok);
    EXPECT_EQ(kurz.bild->Bildbreite, 800);
    Gelesen fremd;
    Yuvlesen(fremd, Bytes(614400, 0), "frame.raw");
    EXPECT_FALSE(fremd.ok);
}

TEST_F(VideoFrames, QntFrames) {
    // Groups alternate between two sets of six bytes (240 groups a row).
    const UInt8 gruppen[2][6] = {{100, 90, 150, 200, 200, 110}, {60, 140, 120, 100, 180, 70}};
    Bytes d(829440, 0);
    for (std::size_t i = 0; i < d.size(); i += 6) std::memcpy(&d[i], gruppen[(i / 6) % 2], 6);
    pvtest::Dateiblock block(d);
    Gelesen g;
    Initbildptr(g.bild);
    g.ok = Qntauspacken(g.bild, block.block, block.laenge, Str255("a.qnt"), 1, nullptr, g.abgebrochen);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Bildbreite, 720);
    EXPECT_EQ(g.bild->Bildhoehe, 576);
    const std::vector<UInt8> rgb = g.Rgb();
    // Pixel k of a group: luma b0, b2, b4; blue difference b1, (b1 + b5) / 2,
    // b5; red difference b3 for all three.
    struct Pixel {
        int x, y, luma, u, v;
    };
    const Pixel pixel[] = {{0, 0, 100, 90, 200},  {1, 0, 150, 100, 200}, {2, 0, 200, 110, 200},
                           {3, 0, 60, 140, 100},  {4, 0, 120, 105, 100}, {5, 0, 180, 70, 100},
                           {719, 0, 180, 70, 100}, {0, 1, 100, 90, 200},  {2, 575, 200, 110, 200}};
    for (const Pixel& p : pixel) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        const std::size_t i = 3 * (std::size_t(p.y) * 720 + std::size_t(p.x));
        EXPECT_EQ(rgb[i], std::clamp((1000 * p.luma + 1371 * p.v - 175488) / 1000, 0, 255));
        EXPECT_EQ(rgb[i + 1], std::clamp((1000 * p.luma - 698 * p.v - 336 * p.u + 132352) / 1000, 0, 255));
        EXPECT_EQ(rgb[i + 2], std::clamp((1000 * p.luma + 1732 * p.u - 221696) / 1000, 0, 255));
    }
    Bytes lang(d);
    lang.push_back(0);
    pvtest::Dateiblock langblock(lang);
    Gelesen l;
    Initbildptr(l.bild);
    EXPECT_FALSE(Qntauspacken(l.bild, langblock.block, langblock.laenge, Str255("a.qnt"), 1, nullptr, l.abgebrochen));
}

Gelesen* Vpblesen(const Bytes& d, const char* name) {
    auto* g = new Gelesen;
    pvtest::Dateiblock block(d);
    Initbildptr(g->bild);
    g->ok = Vpbauspacken(g->bild, block.block, block.laenge, Str255(name), 1, nullptr, g->abgebrochen);
    return g;
}

// Written and read back: the texts, the width padded with black, the
// colours within the 4:2:2 code's rounding, the key as the alpha channel.
TEST_F(VideoFrames, VpbRoundTrip) {
    auto farbe = [](SInt32 x, SInt32 y) { return UInt32((x < 50 ? 0xC03020 : 0x2060E0) + (y << 8)); };
    Bildrec* b = Behalten(pvtest::Testbild(100, 30, 32, farbe, false, true));
    pvtest::Pixelfuellen(b->Alphagworld, 100, 30, [](SInt32 x, SInt32) { return UInt32(x < 20 ? 0 : 255); });
    Keywordsetzen(b->Kommentarhdl, "TITLE", "Harbour");
    Keywordsetzen(b->Kommentarhdl, "OWNER", "Studio");
    Keywordsetzen(b->Kommentarhdl, "DESCRIPTION", "Evening light");
    Keywordsetzen(b->Kommentarhdl, "DATE", "01/02/24");
    Keywordsetzen(b->Kommentarhdl, "TIME", "13:14:15");
    ASSERT_TRUE(Vpbeinpacken(b, b->Bildgworld, 100, 30, Spec("still.vpb"), 1, nullptr));
    const Bytes datei = pvtool::Lesen(Pfad("still.vpb"));
    // Two images of S = 2 x 104 x 30 rounded up to 7,168 bytes after 2,048.
    ASSERT_EQ(datei.size(), 2048u + 2 * 7168u);
    std::unique_ptr<Gelesen> g(Vpblesen(datei, "still.VPB"));
    ASSERT_TRUE(g->ok);
    EXPECT_EQ(g->bild->Bildbreite, 104);
    EXPECT_EQ(g->bild->Bildhoehe, 30);
    const std::string kommentar = pvtest::Kommentar(g->bild);
    for (const char* zeile : {"TITLE: Harbour", "OWNER: Studio", "DESCRIPTION: Evening light", "TYPE: Cutout",
                              "CREATOR: Pixvane", "REVISION: 1.00", "DATE: 01/02/24", "TIME: 13:14:15"})
        EXPECT_NE(kommentar.find(zeile), std::string::npos) << zeile << " in " << kommentar;
    const std::vector<UInt8> rgba = pvtest::Rgbapixel(g->bild);
    int groesste = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 104; ++x) {
            const UInt8* p = rgba.data() + (std::size_t(y) * 104 + std::size_t(x)) * 4;
            const UInt32 c = x < 100 ? farbe(x, y) : 0;
            if (x == 49 || x == 50 || x == 99 || x == 100) continue;  // chroma shared across the edge
            for (int k = 0; k < 3; ++k) groesste = std::max(groesste, std::abs(int(p[k]) - int(c >> (16 - 8 * k) & 255)));
            const int deckung = x < 20 ? 255 : 0;
            ASSERT_LE(std::abs(int(p[3]) - deckung), 2) << x << "," << y;
        }
    EXPECT_LE(groesste, 3);
    // The same data under another name is not read.
    std::unique_ptr<Gelesen> anders(Vpblesen(datei, "still.yuv"));
    EXPECT_FALSE(anders->ok);
    // A grey image is a stencil with neutral chroma.
    Bildrec* grau = Behalten(pvtest::Testbild(640, 2, 8, [](SInt32 x, SInt32) { return UInt32(x & 255); }));
    Graustufenpalettesetzen(grau->Bildpalette, 8, false);
    ASSERT_TRUE(Vpbeinpacken(grau, grau->Bildgworld, 640, 2, Spec("grey.vpb"), 1, nullptr));
    const Bytes g2 = pvtool::Lesen(Pfad("grey.vpb"));
    for (std::size_t i = 2048; i < 2048 + 640 * 2 * 2; i += 4) {
        ASSERT_EQ(g2[i], 128);
        ASSERT_EQ(g2[i + 2], 128);
    }
    std::unique_ptr<Gelesen> s(Vpblesen(g2, "grey.vpb"));
    ASSERT_TRUE(s->ok);
    EXPECT_NE(pvtest::Kommentar(s->bild).find("TYPE: Stencil"), std::string::npos);
}

// Damaged headers are refused; descriptors that promise more than the file
// holds read what is there.
TEST_F(VideoFrames, VpbDamage) {
    Bytes d(2048, 0xFF);
    std::size_t p = 0;
    auto satz = [&](UInt8 typ, std::initializer_list<UInt8> daten) {
        d[p++] = typ, d[p++] = 1, d[p++] = UInt8(daten.size());
        for (UInt8 v : daten) d[p++] = v;
    };
    satz(153, {0xFF, 0xFB});  // revision -5
    satz(16, {0, 16, 0, 0, 0, 8, 0, 4, 0, 1, 0, 1, 0, 0, 4, 0, 0, 0, 0, 64});
    d.resize(2048 + 20, 0x80);  // far less than the descriptor promises
    std::unique_ptr<Gelesen> g(Vpblesen(d, "d.vpb"));
    ASSERT_TRUE(g->ok);
    EXPECT_NE(pvtest::Kommentar(g->bild).find("REVISION: 0.95"), std::string::npos) << pvtest::Kommentar(g->bild);
    d[7] = 19;  // a descriptor record of 19 bytes
    std::unique_ptr<Gelesen> f(Vpblesen(d, "d.vpb"));
    EXPECT_FALSE(f->ok);
}

// ElectricImage: frames with their own palettes, run-length packets across
// rows, a palette count far beyond 256, and the writer's round trip.
TEST_F(VideoFrames, ElectricImage) {
    auto kopf = [](Bytes& d, SInt32 breite, SInt32 hoehe, UInt8 tiefe, UInt8 indiziert, UInt8 kompression, UInt8 alpha,
                   UInt32 datengroesse, UInt16 eintraege) {
        auto u16 = [&](UInt32 v) { d.push_back(UInt8(v >> 8)), d.push_back(UInt8(v)); };
        for (int i = 0; i < 4; ++i) d.push_back(0);
        for (int i = 0; i < 2; ++i) {
            u16(0), u16(0), u16(UInt32(hoehe)), u16(UInt32(breite));
            if (i == 0) d.push_back(tiefe), d.push_back(indiziert);
        }
        d.push_back(kompression), d.push_back(alpha);
        u16(datengroesse >> 16), u16(datengroesse & 0xFFFF), u16(eintraege), u16(0);
    };
    Bytes d = {0, 5, 0, 0, 0, 3};
    // Frame 1: indexed flag 2, skipped.
    kopf(d, 2, 1, 8, 2, 0, 0, 2, 0);
    d.insert(d.end(), {9, 9});
    // Frame 2: 3 x 2 at 8 bits, run-length across the row end: 0x02 a (3 x a),
    // 0x82 b c d.
    kopf(d, 3, 2, 8, 1, 1, 0, 6, 4);
    d.insert(d.end(), {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120});
    d.insert(d.end(), {0x02, 1, 0x82, 2, 3, 0});
    // Frame 3: 65,535 palette entries (only 256 used), raw.
    kopf(d, 3, 2, 8, 1, 0, 0, 6, 65535);
    for (int i = 0; i < 65535; ++i) d.insert(d.end(), {UInt8(i), UInt8(i), UInt8(i)});
    d.insert(d.end(), {3, 2, 1, 0, 1, 2});
    pvtest::Dateiblock block(d);
    Gelesen g;
    Initbildptr(g.bild);
    g.ok = Electricimageauspacken(g.bild, block.block, block.laenge, true, 0, 1, nullptr);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Formatcode, FourCC("EIDI"));
    EXPECT_EQ(g.bild->Bildbreite, 3);
    EXPECT_EQ(g.bild->Bildtiefe, 8);
    const std::vector<UInt8> rgb = g.Rgb();
    const UInt8 erwartet[6] = {1, 1, 1, 2, 3, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(rgb[std::size_t(i) * 3], erwartet[i] < 4 ? 10 + 30 * erwartet[i] : 0) << i;
    ASSERT_EQ(g.bild->Filmframeanzahl, 2);
    EXPECT_EQ(g.bild->Filmtyp, FourCC("EIDI"));
    const auto* frames = reinterpret_cast<const Filmframeeintrag*>(*g.bild->Filmframes);
    EXPECT_EQ(frames[1].Frameverzoegerung, 30);
    // The third frame's palette is the grey ramp of the first 256 entries.
    EXPECT_EQ(frames[1].Framepalette[3].red >> 8, 3);

    // Written with runs and read back.
    G_origingParameterPtr->Saveelectricimagekind = 1;
    auto farbe = [](SInt32 x, SInt32 y) { return UInt32(x < 50 ? 0x102030 : (x * 0x010203 + y)); };
    Bildrec* b = Behalten(pvtest::Testbild(100, 4, 32, farbe));
    ASSERT_TRUE(Electricimageeinpacken(b, b->Bildgworld, 100, 4, false, Spec("out.eidi"), 1, nullptr));
    const Bytes datei = pvtool::Lesen(Pfad("out.eidi"));
    pvtest::Dateiblock zurueck(datei);
    Gelesen r;
    Initbildptr(r.bild);
    r.ok = Electricimageauspacken(r.bild, zurueck.block, zurueck.laenge, false, 0, 1, nullptr);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.bild->Bildtiefe, 32);
    EXPECT_EQ(pvtest::Rgbapixel(r.bild), pvtest::Erwartetrgba(b, 32, 100, 4, farbe, false));
    // Not this format: another version, no frames.
    Bytes fremd = {0, 4, 0, 0, 0, 1};
    pvtest::Dateiblock fremdblock(fremd);
    Gelesen f;
    Initbildptr(f.bild);
    EXPECT_FALSE(Electricimageauspacken(f.bild, fremdblock.block, fremdblock.laenge, true, 0, 1, nullptr));
}

}  // namespace
