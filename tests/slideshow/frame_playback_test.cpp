// Playing animations frame by frame as the idle work does: an animated GIF
// made by ImageMagick (local colour tables, disposal 2) shows the frames of
// its -coalesce; FLI and FLC files show ffmpeg's frames, also after a step
// back and around the loop; PICS files written here open as animations of
// their pictures; DL frames; delays in ticks; inserting frames (whole
// pictures, at most 4,097), transparency removal.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "../foundation/dialog_test_support.h"
#include "bridges/PrvGWorld.h"
#include "fileio/ResourceImages.h"
#include "formats/core/LaterCoreReaders.h"
#include "formats/core/MovieOutput.h"
#include "formats/raster1/FrameListBuild.h"
#include "formats/raster1/Raster1Readers.h"
#include "formats/raster2/Raster2Readers.h"
#include "foundation/Offscreen.h"
#include "foundation/ProgressDialog.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/ui/HeadlessDriver.h"
#include "records/Bildrec.h"
#include "slideshow/FilmFrames.h"
#include "slideshow/FramePlayback.h"
#include "support/external_tools.h"
#include "support/flic_files.h"
#include "support/image_records.h"
#include "support/process.h"
#include "support/rgb_raster.h"
#include "support/temp_dir.h"
#include "windows/CloseImage.h"
#include "windows/FilmFrameCommands.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<UInt8>;

// The reader's block: the file followed by zero bytes, as the open routine
// hands it over.
Ptr Block(const Bytes& datei) {
    Ptr p = NewPtrClear(Size(datei.size()) + 8192);
    std::memcpy(p, datei.data(), datei.size());
    return p;
}

struct Geoeffnet {
    Bildrec* bild = nullptr;
    ~Geoeffnet() {
        if (bild) Fensterinhaltloeschen(bild);
    }
};

// One idle step of a playing image at tick `jetzt`: the frame after the
// current one is due.
void Schritt(Bildrec* bild, UInt32 jetzt) {
    bild->Filmlaeuft = true;
    bild->Filmnaechsteszeit = SInt32(jetzt);
    pv::film::Filmschritt(bild, jetzt);
}

class FramePlayback : public ::testing::Test {
protected:
    fs::path Pfad(const std::string& name) const { return ordner_.Path() / name; }
    pvtest::TempDir ordner_;
};

// ImageMagick makes the GIF: a full first frame, a red frame at (4, 3) that
// is cleared to the background afterwards (disposal 2), and frames with
// colours of their own (local tables). Each step of the idle work shows the
// next frame as -coalesce composes it; the cleared area shows no red; the
// next frame is due after delay x 60 / 1000 ticks; without the loop flag
// playing stops on the last frame.
TEST_F(FramePlayback, AnimatedGifPlaysTheFramesOfImageMagicksCoalesce) {
    if (!pvtool::Vorhanden("/usr/bin/convert")) GTEST_SKIP() << "ImageMagick is not installed";
    const fs::path gif = Pfad("anim.gif"), roh = Pfad("im.rgba");
    pvtest::ProcessOptions o;
    o.err = pvtest::Stream::Null();
    ASSERT_TRUE(pvtest::RunProcess({"/usr/bin/convert", "-delay", "10", "-dispose", "None", "-size", "40x30",
                                    "xc:navy", "-fill", "yellow", "-draw", "rectangle 2,2 12,8", "-dispose",
                                    "Background", "(", "-size", "16x12", "xc:red", "-repage", "+4+3", ")",
                                    "-dispose", "None", "(", "-size", "10x10", "xc:lime", "-fill", "#804020", "-draw",
                                    "rectangle 2,2 6,6", "-repage", "+26+16", ")", "(", "-size", "8x6", "xc:#10c0f0",
                                    "-repage", "+30+2", ")", "-loop", "0", gif.string()},
                                   o)
                    .Ok());
    o.judgeInputs = {gif.string()};
    o.judgeOutputs = {roh.string()};
    ASSERT_TRUE(pvtest::RunProcess({"/usr/bin/convert", gif.string(), "-coalesce", "-depth", "8", "rgba:" + roh.string()},
                                   o)
                    .Ok());
    const Bytes alles = pvtool::Lesen(roh);
    const std::size_t n = 40 * 30 * 4;
    ASSERT_EQ(alles.size(), 4 * n);

    const Bytes datei = pvtool::Lesen(gif);
    Ptr block = Block(datei);
    Geoeffnet g;
    Initbildptr(g.bild);
    ASSERT_TRUE(Gifauspacken(g.bild, block, SInt32(datei.size()), Str255("anim.gif"), 1, nullptr, false, 0, 0));
    if (block) DisposePtr(block);
    Bildrec* bild = g.bild;
    ASSERT_EQ(bild->Filmframeanzahl, 4);
    bild->Filmschleife = false;
    Bildnranspringen(bild, 0, false, 0, 0);
    UInt32 jetzt = 1000;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        if (i > 0) Schritt(bild, jetzt);
        EXPECT_EQ(bild->Filmaktuellesframe, i);
        const pvtest::Raster bei = pvtest::Auslesen(bild);
        int abweichend = 0, geloescht = 0;
        for (std::size_t p = 0; p < 40 * 30; ++p) {
            const UInt8* im = &alles[std::size_t(i) * n + p * 4];
            const UInt8* wir = &bei.rgb[p * 3];
            if (im[3] == 0) {
                // Cleared by disposal 2: no red of frame 1 stays.
                ++geloescht;
                abweichend += wir[0] == 255 && wir[1] == 0 && wir[2] == 0;
            } else {
                abweichend += std::memcmp(im, wir, 3) != 0;
            }
        }
        EXPECT_EQ(abweichend, 0);
        EXPECT_EQ(geloescht, i >= 2 ? 16 * 12 : 0);
        if (i > 0) EXPECT_EQ(bild->Filmnaechsteszeit, SInt32(jetzt + 6)) << "100 ms are 6 ticks";
        jetzt += 100;
    }
    EXPECT_FALSE(bild->Filmlaeuft) << "a GIF without the loop flag stops on its last frame";
    // Stepping back composes from frame 0 again.
    Bildnranspringen(bild, 1, false, 0, 0);
    const pvtest::Raster eins = pvtest::Auslesen(bild);
    int abweichend = 0;
    for (std::size_t p = 0; p < 40 * 30; ++p) abweichend += std::memcmp(&alles[n + p * 4], &eins.rgb[p * 3], 3) != 0;
    EXPECT_EQ(abweichend, 0);
}

// FLI and FLC files of every chunk kind play as ffmpeg decodes them: each
// idle step decodes the next frame only; a step back (to frame 2 from the
// last) decodes again from frame 0; after the last frame playing goes on
// at frame 1 (the loop start of FLI animations), also without the loop flag.
TEST_F(FramePlayback, FliAndFlcFilesPlayFrameByFrameLikeFfmpeg) {
    using namespace pvtest::flic;
    if (!pvtool::Vorhanden("/usr/bin/ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    const int w = 32, h = 20;
    std::vector<Bytes> f(4, Bytes(std::size_t(w) * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t i = std::size_t(y) * w + std::size_t(x);
            f[0][i] = UInt8((x * 5 + y * 3) & 255);
            f[1][i] = y > 4 && y < 12 && x > 3 && x < 25 ? UInt8(x * y) : f[0][i];
            f[2][i] = y % 5 == 1 ? UInt8(x * 2 + 9) : f[1][i];
            f[3][i] = UInt8((x ^ y) * 7);
        }
    std::vector<Farbe> palette(256), andere(256);
    for (int i = 0; i < 256; ++i) {
        palette[std::size_t(i)] = {UInt8(i), UInt8(255 - i), UInt8(i * 3)};
        andere[std::size_t(i)] = {UInt8(i * 5), UInt8(i), UInt8(200 - i)};
    }
    for (const bool fli : {true, false}) {
        SCOPED_TRACE(fli ? "FLI" : "FLC");
        const std::vector<std::vector<Bytes>> frames = {
            {Farbchunk(palette, fli), Brun(f[0].data(), w, h)},
            {Lc(f[0].data(), f[1].data(), w, h)},
            {Ss2(f[1].data(), f[2].data(), w, h)},
            {Farbchunk(andere, fli, 0, 128), Kopie(f[3].data(), w, h)},
            {Brun(f[0].data(), w, h)},
        };
        const Bytes datei = Datei(fli ? 0xAF11 : 0xAF12, w, h, 8, fli ? 7 : 100, frames);
        const fs::path pfad = Pfad(fli ? "film.fli" : "film.flc"), aus = Pfad("film.rgb");
        pvtool::Schreiben(pfad, datei);
        pvtest::ProcessOptions o;
        o.err = pvtest::Stream::Null();
        o.judgeInputs = {pfad.string()};
        o.judgeOutputs = {aus.string()};
        ASSERT_TRUE(pvtest::RunProcess({"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-f", "flic", "-i",
                                        pfad.string(), "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt",
                                        "rgb24", "-y", aus.string()},
                                       o)
                        .Ok());
        const Bytes roh = pvtool::Lesen(aus);
        const std::size_t groesse = std::size_t(w) * h * 3;
        ASSERT_EQ(roh.size(), groesse * frames.size());
        auto richter = [&](int i) {
            pvtest::Raster r;
            r.breite = w, r.hoehe = h;
            r.rgb.assign(roh.begin() + std::ptrdiff_t(groesse * std::size_t(i)),
                         roh.begin() + std::ptrdiff_t(groesse * std::size_t(i + 1)));
            return r;
        };
        Ptr block = Block(datei);
        Geoeffnet g;
        Initbildptr(g.bild);
        ASSERT_TRUE(F_fliauspacken(g.bild, block, SInt32(datei.size()), Str255("film"), 1, nullptr));
        if (block) DisposePtr(block);
        Bildrec* bild = g.bild;
        EXPECT_EQ(pvtest::Groesstabweichung(pvtest::Auslesen(bild), richter(0)), 0);
        const SInt32 delay = bild->Filmverzoegerung;
        UInt32 jetzt = 500;
        for (int i = 1; i < int(frames.size()); ++i) {
            Schritt(bild, jetzt);
            ASSERT_EQ(bild->Filmaktuellesframe, i);
            EXPECT_EQ(pvtest::Groesstabweichung(pvtest::Auslesen(bild), richter(i)), 0) << "frame " << i;
            EXPECT_EQ(bild->Filmnaechsteszeit, SInt32(jetzt + UInt32(delay * 60 / 1000)));
            jetzt += 50;
        }
        Bildnranspringen(bild, 2, false, 0, 0);
        EXPECT_EQ(pvtest::Groesstabweichung(pvtest::Auslesen(bild), richter(2)), 0) << "back to frame 2";
        // The slot after the file's frames (the ring frame), then frame 1.
        bild->Filmschleife = false;
        Bildnranspringen(bild, bild->Filmframeanzahl - 1, false, 0, 0);
        Schritt(bild, jetzt);
        EXPECT_EQ(bild->Filmaktuellesframe, 1);
        EXPECT_TRUE(bild->Filmlaeuft);
        EXPECT_EQ(pvtest::Groesstabweichung(pvtest::Auslesen(bild), richter(1)), 0) << "frame 1 after the loop";
    }
}

// A DL animation of 160 x 100 images (four on a screen): each frame shows
// the image its sequence names; into an image whose size changed nothing is
// drawn, but the frame still counts.
TEST(FramePlaybackDl, FramesShowTheImagesOfTheirSequence) {
    Bytes datei = {2, 1};
    datei.resize(datei.size() + 40, 'a');  // title and author
    datei.push_back(1);                     // one screen
    datei.insert(datei.end(), {3, 0, 0, 0}); // three entries
    for (int i = 0; i < 256; ++i) datei.insert(datei.end(), {UInt8(i % 64), UInt8((i / 4) % 64), 7});
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) datei.push_back(UInt8((y / 100) * 2 + x / 160 + 1 + (x % 160 == 5 ? 10 : 0)));
    datei.insert(datei.end(), {3, 0, 0, 0, 1, 0});  // images 3, 0, 1
    Ptr block = Block(datei);
    Geoeffnet g;
    Initbildptr(g.bild);
    ASSERT_TRUE(Dlauspacken(g.bild, block, SInt32(datei.size()), 1, nullptr));
    if (block) DisposePtr(block);
    Bildrec* b = g.bild;
    ASSERT_EQ(b->Filmframeanzahl, 3);
    ASSERT_EQ(b->Bildbreite, 160);
    auto pixel = [b](int x, int y) {
        pv::bridges::GWorldLock sperre(b->Bildgworld);
        return reinterpret_cast<const UInt8*>(PrvGetBaseAddr(b->Bildgworld))[y * PrvGetRowBytes(b->Bildgworld) + x];
    };
    for (const auto& [frame, bildnummer] : std::vector<std::pair<SInt32, int>>{{0, 3}, {2, 1}, {1, 0}, {-1, 1}}) {
        Bildnranspringen(b, frame, false, 0, 0);
        EXPECT_EQ(pixel(0, 0), bildnummer + 1) << frame;
        EXPECT_EQ(pixel(5, 99), bildnummer + 11) << frame;
    }
    // Cropped to 150 x 100.
    GWorldPtr schmal = nullptr;
    CTabHandle tabelle = nullptr;
    ASSERT_EQ(Prvnewgworldandctab(&schmal, 150, 100, 8, b->Bildpalette, &tabelle), 0);
    PrvDisposeCTab(&tabelle);
    {
        pv::bridges::GWorldLock sperre(schmal);
        std::memset(PrvGetBaseAddr(schmal), 77, std::size_t(PrvGetGWorldByteCount(schmal)));
    }
    PrvDisposeGWorld(&b->Bildgworld);
    b->Bildgworld = schmal;
    b->Bildbreite = 150;
    Bildnranspringen(b, 1, false, 0, 0);
    EXPECT_EQ(b->Filmaktuellesframe, 1);
    EXPECT_EQ(pixel(0, 0), 77) << "nothing is drawn into a buffer of another size";
}

// Delays in ticks, the loop start of each kind, the frame of -1 and of the
// frame count.
TEST(FramePlaybackRules, DelaysLoopStartsAndFrameNumbers) {
    for (const auto& [ms, ticks] : std::vector<std::pair<SInt32, SInt32>>{{10, 0}, {16, 0}, {17, 1}, {100, 6}, {1000, 60}})
        EXPECT_EQ(pv::film::Verzoegerungticks(ms), ticks) << ms;
    Bildrec b;
    b.Filmframeanzahl = 5;
    for (const auto& [art, start] : std::vector<std::pair<OSType, SInt32>>{
             {FourCC("FLI "), 1}, {FourCC("ILBM"), 2}, {FourCC("GIFf"), 0}, {FourCC("DLdl"), 0}})
    {
        b.Filmtyp = art;
        EXPECT_EQ(pv::film::Schleifenanfang(&b), start);
    }
    b.Filmtyp = FourCC("ILBM");
    b.Filmframeanzahl = 2;
    EXPECT_EQ(pv::film::Schleifenanfang(&b), 0);
}

// Playing in the window toggles; with a selection it is refused (message
// 34) and nothing plays.
TEST(FramePlaybackRules, PlayingTogglesAndIsRefusedWithASelection) {
    Geoeffnet g;
    g.bild = pvtest::Testbild(4, 3, 8, [](SInt32, SInt32) { return 1u; });
    Bildrec* b = g.bild;
    b->Filmtyp = FourCC("GIFf");
    b->Filmframeanzahl = 1;
    EXPECT_FALSE(Abspielen(b, false));
    EXPECT_TRUE(b->Filmlaeuft);
    EXPECT_FALSE(Abspielen(b, false));
    EXPECT_FALSE(b->Filmlaeuft);
    b->Markierungsregion = NewRgn();
    EXPECT_TRUE(Abspielen(b, false));
    EXPECT_FALSE(b->Filmlaeuft);
    DisposeRgn(b->Markierungsregion);
    b->Markierungsregion = nullptr;
}

// A GIF-like animation of 12 x 9 whose frames are whole pictures of one
// colour index each.
Bildrec* Animation(const std::vector<UInt32>& farben, SInt16 tiefe = 8) {
    Bildrec* b = pvtest::Testbild(12, 9, tiefe, [&](SInt32, SInt32) { return farben[0]; });
    if (!b || !pv::frames::CreateFrameList(b, FourCC("GIFf"), 1) || !pv::frames::AddFirstFrame(b, 80)) return b;
    for (std::size_t i = 1; i < farben.size(); ++i) {
        Bildrec* neu = pvtest::Testbild(12, 9, tiefe, [&](SInt32, SInt32) { return farben[i]; });
        Frameeinfuegen(neu, b);
        Fensterinhaltloeschen(neu);
    }
    return b;
}

UInt8 Erstespixel(GWorldPtr gw) {
    pv::bridges::GWorldLock sperre(gw);
    return *reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
}

// Inserting: after the current frame, which the new one becomes, with the
// delay of the frame before; a buffer of another size becomes a whole
// picture (the image's pixels under it); a full table refuses.
TEST(FrameEditing, InsertsWholePicturesWithinTheTable) {
    Geoeffnet g;
    g.bild = Animation({3, 5, 7});
    Bildrec* b = g.bild;
    ASSERT_EQ(b->Filmframeanzahl, 3);
    const auto* f = reinterpret_cast<const Filmframeeintrag*>(*b->Filmframes);
    EXPECT_EQ(Erstespixel(f[2].Framegworld), 7);
    EXPECT_EQ(f[2].Frameverzoegerung, 80);
    EXPECT_TRUE(f[2].Frameerzeugt);

    Bildnranspringen(b, 0, false, 0, 0);
    GWorldPtr klein = nullptr;
    RGBColor palette[256]{};
    CTabHandle tabelle = nullptr;
    ASSERT_EQ(Prvnewgworldandctab(&klein, 4, 2, 8, palette, &tabelle), 0);
    PrvDisposeCTab(&tabelle);
    {
        pv::bridges::GWorldLock sperre(klein);
        std::memset(PrvGetBaseAddr(klein), 9, std::size_t(PrvGetGWorldByteCount(klein)));
    }
    ASSERT_TRUE(Gworldeinfuegen(klein, b));
    EXPECT_EQ(b->Filmaktuellesframe, 1);
    ASSERT_EQ(b->Filmframeanzahl, 4);
    f = reinterpret_cast<const Filmframeeintrag*>(*b->Filmframes);
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(f[1].Framegworld, &w, &h);
    EXPECT_EQ(w, 12);
    EXPECT_EQ(h, 9);
    EXPECT_EQ(f[1].Framerect.right, 12);
    Bildnranspringen(b, 1, false, 0, 0);
    const pvtest::Raster r = pvtest::Auslesen(b);
    EXPECT_EQ(r.rgb[0], pvtest::Auslesen(b).rgb[0]);
    {
        pv::bridges::GWorldLock sperre(b->Bildgworld);
        const auto* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(b->Bildgworld));
        const SInt32 zeile = PrvGetRowBytes(b->Bildgworld);
        EXPECT_EQ(p[0], 9);
        EXPECT_EQ(p[5], 3) << "frame 0 under the small picture";
        EXPECT_EQ(p[2 * zeile], 3);
    }
    EXPECT_EQ(Erstespixel(f[2].Framegworld), 5) << "the later frames moved up";

    // The most frames an animation holds.
    b->Filmframeanzahl = pv::frames::kFrameSlots;
    SetHandleSize(b->Filmframes, Size(pv::frames::kFrameSlots) * Size(sizeof(Filmframeeintrag)));
    Bildrec* noch = pvtest::Testbild(12, 9, 8, [](SInt32, SInt32) { return 1u; });
    EXPECT_FALSE(Frameeinfuegen(noch, b));
    EXPECT_NE(noch->Bildgworld, nullptr) << "a refused picture stays with its image";
    Fensterinhaltloeschen(noch);
    b->Filmframeanzahl = 4;
}

// Transparency removal: transparent pixels take the first near-white colour
// of the frame's palette; a frame whose palette has none only loses its flag.
TEST(FrameEditing, TransparencyRemovalUsesTheFirstNearWhite) {
    Geoeffnet g;
    g.bild = Animation({3, 4});
    Bildrec* b = g.bild;
    auto* f = reinterpret_cast<Filmframeeintrag*>(*b->Filmframes);
    for (int i = 0; i < 2; ++i) {
        f[i].Frametransparenz = true;
        f[i].Frametransparenzindex = 3 + i;
    }
    f[0].Framepalette[200] = RGBColor{64000, 65535, 64500};
    f[0].Framepalette[210] = RGBColor{65535, 65535, 65535};
    for (auto& c : f[1].Framepalette ? std::span<RGBColor>(f[1].Framepalette, 256) : std::span<RGBColor>()) c = {0, 0, 0};
    Filmtransparenzentfernen(b);
    EXPECT_FALSE(f[0].Frametransparenz);
    EXPECT_FALSE(f[1].Frametransparenz);
    EXPECT_EQ(Erstespixel(f[0].Framegworld), 200);
    EXPECT_EQ(Erstespixel(f[1].Framegworld), 4);
    EXPECT_FALSE(Isonecolortablecustom(b));
    f[1].Frameeigenefarbtabelle = true;
    EXPECT_TRUE(Isonecolortablecustom(b));
}

// A PICS file written from an animation (of direct colours) opens as a PICS animation of its
// three pictures with its delay; each frame shows its picture; the file is
// the document's PICS file (saving keeps its pictures).
TEST_F(FramePlayback, PicsFileOpensAsAnAnimationOfItsPictures) {
    Geoeffnet quelle;
    quelle.bild = Animation({0x00102030u, 0x00C08040u, 0x0000FF00u}, 32);
    auto* f = reinterpret_cast<Filmframeeintrag*>(*quelle.bild->Filmframes);
    f[0].Frameverzoegerung = 250;
    FSSpec pics{};
    std::ofstream(Pfad("anim.pics")).close();
    ASSERT_EQ(pv::files::PathToSpec(Pfad("anim.pics").string(), pics), noErr);
    ASSERT_TRUE(Picssichern(quelle.bild, pics, 0, 128, 1, 0));
    std::vector<pvtest::Raster> soll;
    for (int i = 0; i < 3; ++i) {
        Bildnranspringen(quelle.bild, i, false, 0, 0);
        soll.push_back(pvtest::Auslesen(quelle.bild));
    }
    Geoeffnet g;
    Initbildptr(g.bild);
    bool abgebrochen = false;
    ASSERT_TRUE(Resourceoeffnen(g.bild, pics, FourCC("PICS"), 1, false, nullptr, abgebrochen));
    Bildrec* b = g.bild;
    EXPECT_EQ(b->Filmtyp, FourCC("PICS"));
    EXPECT_EQ(b->Filmframeanzahl, 3);
    EXPECT_EQ(b->Filmverzoegerung, 250);
    EXPECT_EQ(std::string(b->Picsdatei.name.view()), "anim.pics");
    EXPECT_LE(pvtest::Groesstabweichung(pvtest::Auslesen(b), soll[0]), 1) << "as read";
    for (int i : {1, 2, 0, -1}) {
        Bildnranspringen(b, i, false, 0, 0);
        const int n = i < 0 ? 2 : i;
        EXPECT_EQ(b->Filmaktuellesframe, n);
        EXPECT_LE(pvtest::Groesstabweichung(pvtest::Auslesen(b), soll[std::size_t(n)]), 1) << i;
    }
    // The file gone: nothing changes.
    fs::remove(Pfad("anim.pics"));
    fs::remove(Pfad("._anim.pics"));
    Bildnranspringen(b, 1, false, 0, 0);
    EXPECT_EQ(b->Filmaktuellesframe, 2);
}

// The 'time' resource of a PICS file, -1 when there is none.
SInt32 Picszeit(FSSpec datei) {
    const ResFileRefNum vorher = CurResFile();
    const ResFileRefNum fork = FSpOpenResFile(&datei, fsRdPerm);
    if (fork == -1) return -1;
    UseResFile(fork);
    SInt32 ms = -1;
    if (Handle h = Get1Resource(FourCC("time"), 128); h && GetHandleSize(h) == 4) {
        const auto* b = reinterpret_cast<const UInt8*>(*h);
        ms = SInt32(UInt32(b[0]) << 24 | UInt32(b[1]) << 16 | UInt32(b[2]) << 8 | b[3]);
    }
    CloseResFile(fork);
    UseResFile(vorher);
    return ms;
}

// The durations of a movie's video packets as ffprobe gives them.
std::vector<std::string> Paketdauern(const fs::path& film) {
    std::string text;
    std::vector<std::string> dauern;
    if (!pvtool::Ausfuehren({"/usr/bin/ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                             "packet=duration_time", "-of", "csv=p=0", film.string()},
                            &text))
        return dauern;
    std::size_t a = 0;
    while (a < text.size()) {
        std::size_t e = text.find('\n', a);
        if (e == std::string::npos) e = text.size();
        if (e > a) dauern.push_back(text.substr(a, e - a));
        a = e + 1;
    }
    return dauern;
}

// Movies and PICS files written from an FLC of 40 ms a frame keep that
// delay: every movie sample lasts what ffprobe gives as the FLC's frame
// duration, the PICS file's 'time' is 40, and the PICS document opened from
// it and saved again, as a movie or as PICS, keeps 40 too.
TEST_F(FramePlayback, MoviesAndPicsFilesKeepTheFramesDelays) {
    using namespace pvtest::flic;
    if (!pvtool::Vorhanden("/usr/bin/ffprobe")) GTEST_SKIP() << "ffprobe is not installed";
    const int w = 32, h = 20;
    std::vector<Bytes> f(3, Bytes(std::size_t(w) * h));
    for (std::size_t i = 0; i < f[0].size(); ++i)
        f[0][i] = UInt8(i * 7), f[1][i] = UInt8(i * 3 + 40), f[2][i] = UInt8(i / 5);
    std::vector<Farbe> palette(256);
    for (int i = 0; i < 256; ++i) palette[std::size_t(i)] = {UInt8(i), UInt8(255 - i), UInt8(i * 3)};
    const Bytes datei = Datei(0xAF12, w, h, 8, 40,
                              {{Farbchunk(palette, false), Brun(f[0].data(), w, h)},
                               {Brun(f[1].data(), w, h)},
                               {Brun(f[2].data(), w, h)}});
    pvtool::Schreiben(Pfad("film.flc"), datei);
    std::string text;
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                    "packet=duration_time", "-of", "csv=p=0", Pfad("film.flc").string()},
                                   &text));
    const std::string dauer = text.substr(0, text.find('\n'));
    ASSERT_EQ(dauer, "0.040000");

    Ptr block = Block(datei);
    Geoeffnet g;
    Initbildptr(g.bild);
    ASSERT_TRUE(F_fliauspacken(g.bild, block, SInt32(datei.size()), Str255("film"), 1, nullptr));
    DisposePtr(block);
    auto spec = [&](const char* name) {
        std::ofstream(Pfad(name)).close();
        FSSpec s{};
        EXPECT_EQ(pv::files::PathToSpec(Pfad(name).string(), s), noErr);
        return s;
    };
    ASSERT_TRUE(Moviesichern(g.bild, g.bild->Bildgworld, w, h, spec("flc.mov"), 1, nullptr));
    std::vector<std::string> dauern = Paketdauern(Pfad("flc.mov"));
    EXPECT_EQ(dauern, std::vector<std::string>(std::size_t(g.bild->Filmframeanzahl), dauer));
    const FSSpec pics = spec("flc.pics");
    ASSERT_TRUE(Picssichern(g.bild, pics, 0, 128, 1, nullptr));
    EXPECT_EQ(Picszeit(pics), 40);

    Geoeffnet p;
    Initbildptr(p.bild);
    bool abgebrochen = false;
    ASSERT_TRUE(Resourceoeffnen(p.bild, pics, FourCC("PICS"), 1, false, nullptr, abgebrochen));
    ASSERT_EQ(p.bild->Filmverzoegerung, 40);
    const FSSpec wieder = spec("again.pics");
    ASSERT_TRUE(Picssichern(p.bild, wieder, 0, 128, 1, nullptr));
    EXPECT_EQ(Picszeit(wieder), 40);
    ASSERT_TRUE(Moviesichern(p.bild, p.bild->Bildgworld, w, h, spec("pics.mov"), 1, nullptr));
    dauern = Paketdauern(Pfad("pics.mov"));
    EXPECT_EQ(dauern, std::vector<std::string>(std::size_t(p.bild->Filmframeanzahl), dauer));
}

// A GIF-like frame with a transparent colour is written to a movie with
// white in its place (its palette has no near-white), and the document keeps
// its transparency.
TEST_F(FramePlayback, MovieFramesShowTransparencyAsWhite) {
    if (!pvtool::Vorhanden("/usr/bin/ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    Geoeffnet g;
    g.bild = Animation({3, 5, 7});
    auto* f = reinterpret_cast<Filmframeeintrag*>(*g.bild->Filmframes);
    f[1].Frametransparenz = true;
    f[1].Frametransparenzindex = 5;
    std::ofstream(Pfad("t.mov")).close();
    FSSpec film{};
    ASSERT_EQ(pv::files::PathToSpec(Pfad("t.mov").string(), film), noErr);
    ASSERT_TRUE(Moviesichern(g.bild, g.bild->Bildgworld, 12, 9, film, 1, nullptr));
    EXPECT_TRUE(reinterpret_cast<const Filmframeeintrag*>(*g.bild->Filmframes)[1].Frametransparenz);
    for (int n : {0, 1}) {
        const fs::path roh = Pfad("frame.rgb");
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/ffmpeg", "-loglevel", "error", "-y", "-i", Pfad("t.mov").string(),
                                        "-vf", "select=eq(n\\," + std::to_string(n) + ")", "-frames:v", "1", "-f",
                                        "rawvideo", "-pix_fmt", "rgb24", roh.string()}));
        const Bytes b = pvtool::Lesen(roh);
        ASSERT_GE(b.size(), 3u * 12 * 9);
        const std::size_t mitte = (4 * 12 + 6) * 3;
        // Frame 0 is index 3 of the test palette (3, 111, 252); frame 1 white.
        const int soll[2][3] = {{3, 111, 252}, {255, 255, 255}};
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(int(b[mitte + std::size_t(k)]), soll[n][k], 12) << n << " " << k;
    }
}

// Stop in the progress dialog of a PICS save: false without an alert, and
// the file made for it is gone.
class PicsStop : public pvtest::DialogEngineTest {
protected:
    pvtest::TempDir ordner_;
};

TEST_F(PicsStop, StopInTheProgressDialogEndsTheSave) {
    Geoeffnet g;
    g.bild = Animation({3, 5, 7, 9});
    Bildnranspringen(g.bild, 2, false, 0, 0);
    const fs::path pfad = ordner_.Path() / "stop.pics";
    std::ofstream(pfad).close();
    FSSpec pics{};
    ASSERT_EQ(pv::files::PathToSpec(pfad.string(), pics), noErr);
    Prozentdialogrec* prozent = Infodialogzeichnen(1, Str255("Saving"), Str255("stop.pics"), kProzentmodusnormal);
    ASSERT_NE(prozent, nullptr);
    prozent->starttick -= kProzentverzoegerung + 1;
    Prozentbalkenzeichnen(prozent, true);
    ASSERT_TRUE(prozent->dialogoffen);
    bool abgebrochen = false;
    Prozentzahlsetzenmitabbrechen(prozent, 1, true, abgebrochen);
    pv::ui::driver::ClickDialogItem(prozent->dialog, kProzentitemstop);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Picssichern(g.bild, pics, 0, 128, 1, prozent));
    const std::string meldungen = testing::internal::GetCapturedStderr();
    EXPECT_EQ(meldungen.find("Alert"), std::string::npos) << meldungen;
    EXPECT_FALSE(fs::exists(pfad));
    EXPECT_EQ(g.bild->Filmaktuellesframe, 2);
    EXPECT_FALSE(g.bild->Filmbeschaeftigt);
    // Without the click the same save writes the file.
    EXPECT_TRUE(Picssichern(g.bild, pics, 0, 128, 1, prozent));
    EXPECT_EQ(Picszeit(pics), 80);
    Infodialogloeschen(prozent);
}

}  // namespace
