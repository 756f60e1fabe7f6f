// The WebP, HEIF/AVIF and JPEG XL readers over the importer bridge against
// files the formats' own tools make at test time: colour and alpha each as
// an independent decoder gives them (ImageMagick for WebP, the reference
// decoder for JPEG XL), the first frame of an animation as the tools
// extract it, and damaged files refused at once with a message.
#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "bridges/PrvImageIO.h"
#include "formats/imported/ImportedReaders.h"
#include "formats/tiffjpeg/MultiPageTiff.h"
#include "foundation/SmallUtilities.h"
#include "metadata/Exif.h"
#include "platform/files/Files.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"
#include "records/ExifInfo.h"
#include "records/Globals.h"
#include "support/external_tools.h"
#include "support/heif_writer.h"
#include "support/settings_state.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "tools/ImageInfoPalette.h"
#include "windows/CloseImage.h"

#include "imported_read.h"
#include "reader_messages.h"

namespace {

using Bytes = std::vector<UInt8>;
using pvtest::Message;
using pvtest::Messages;

using ImportFormat = pvtest::ImportedFormat;
using ImportRead = pvtest::ImportedRead;
using pvtest::ImportedCpuMilliseconds;

// RGBA of ImageMagick's decoding of a file, 8 bits.
Bytes ImportMagickRgba(const std::string& file) {
    std::string out;
    if (!pvtool::Programm({pvtool::kConvert, file, "-depth", "8", "rgba:-"}, out)) return {};
    return Bytes(out.begin(), out.end());
}

// The largest difference of opacity and of colour where the pixel is not
// fully transparent (no colour to compare there).
struct ImportDifference {
    int colour = 1000, alpha = 1000;
};
ImportDifference ImportCompare(const Bytes& a, const Bytes& b) {
    if (a.size() != b.size() || a.empty()) return {};
    ImportDifference d{0, 0};
    for (std::size_t i = 0; i < a.size(); i += 4) {
        d.alpha = std::max(d.alpha, std::abs(int(a[i + 3]) - int(b[i + 3])));
        if (a[i + 3] == 0 && b[i + 3] == 0) continue;
        for (std::size_t c = 0; c < 3; ++c) d.colour = std::max(d.colour, std::abs(int(a[i + c]) - int(b[i + c])));
    }
    return d;
}

// 40 x 30: colour ramps, an opaque band, a half-transparent corner, a
// quarter-transparent strip and a fully transparent one.
std::string ImportAlphaPng(const pvtest::TempDir& dir, const std::string& name = "source.png",
                         const char* colour = "red-blue") {
    const std::string png = dir.String() + "/" + name;
    EXPECT_TRUE(pvtool::Ausfuehren(
        {pvtool::kConvert, "-size", "40x30", std::string("gradient:") + colour, "(", "-size", "40x30",
         "gradient:black-lime", "-rotate", "90", "-resize", "40x30!", ")", "-compose", "plus", "-composite",
         "-alpha", "set", "-region", "10x8+0+0", "-channel", "A", "-evaluate", "set", "50%", "+region", "-region",
         "40x4+0+20", "-channel", "A", "-evaluate", "set", "25%", "+region", "-region", "40x3+0+27", "-channel", "A",
         "-evaluate", "set", "0", "+region", "PNG32:" + png}));
    return png;
}

// Every settings record comes back after each test: what the readers and
// dialogs store (the recent files, the dialogs' places) stays out of the
// suites that run later.
class ImportedWithAlpha : public ::testing::Test {
    pvtest::KeptSettings keptSettings_;
};

// Colour and alpha of still files, and the first frame of animations, as
// the independent decoder gives them; an opaque file has no channel.
TEST_F(ImportedWithAlpha, PixelsAndAlphaMatchAnIndependentDecoder) {
    pvtest::TempDir dir;
    const std::string png = ImportAlphaPng(dir);
    const std::string second = ImportAlphaPng(dir, "second.png", "yellow-navy");
    const std::string opaque = dir.String() + "/opaque.png";
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, png, "-alpha", "off", "PNG24:" + opaque}));
    struct Fall {
        const char* name;
        ImportFormat format;
        std::vector<std::string> make;  // {} for the tool's arguments, with IN and OUT
        // A program writing the file as PNG (IN OUT) for ImageMagick to
        // read (ImageMagick drops AVIF's alpha and reads no JPEG XL here);
        // "" ImageMagick alone; "SOURCE" the lossless file's source; "FRAME"
        // the first frame as the muxer extracts it.
        std::string judge;
        int colour, alpha;              // tolerances
        bool channel;                   // an alpha channel comes with it
    };
    const Fall faelle[] = {
        {"lossless.webp", ImportFormat::webp, {"/usr/bin/cwebp", "-quiet", "-lossless", "-exact", "IN", "-o", "OUT"}, "", 0,
         0, true},
        {"lossy.webp", ImportFormat::webp, {"/usr/bin/cwebp", "-quiet", "-q", "90", "-alpha_q", "100", "IN", "-o", "OUT"},
         "", 2, 0, true},
        {"opaque.webp", ImportFormat::webp, {"/usr/bin/cwebp", "-quiet", "-lossless", "OPAQUE", "-o", "OUT"}, "", 0, 0,
         false},
        {"animated.webp", ImportFormat::webp,
         {"/usr/bin/img2webp", "-lossless", "-d", "100", "IN", "SECOND", "-o", "OUT"}, "FRAME", 0, 0, true},
        {"lossless.jxl", ImportFormat::jxl, {"/usr/bin/cjxl", "IN", "OUT", "-d", "0", "--quiet"}, "/usr/bin/djxl", 0, 0,
         true},
        {"premultiplied.jxl", ImportFormat::jxl, {"/usr/bin/cjxl", "IN", "OUT", "-d", "0", "--premultiply=1", "--quiet"},
         "SOURCE", 2, 0, true},
        {"lossy.jxl", ImportFormat::jxl, {"/usr/bin/cjxl", "IN", "OUT", "-d", "1", "--quiet"}, "/usr/bin/djxl", 0, 1, true},
        {"lossless.avif", ImportFormat::heif, {"/usr/bin/heif-enc", "-A", "-L", "IN", "-o", "OUT"}, "/usr/bin/heif-convert", 1, 0, true},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        if (!pvtool::Vorhanden(f.make[0].c_str())) continue;
        const std::string out = dir.String() + "/" + f.name;
        std::vector<std::string> args;
        for (const std::string& a : f.make)
            args.push_back(a == "IN" ? png : a == "OUT" ? out : a == "SECOND" ? second : a == "OPAQUE" ? opaque : a);
        if (!pvtool::Ausfuehren(args)) {
            ADD_FAILURE() << "the tool could not make the file";
            continue;
        }
        std::string judged = out;
        if (f.judge == "FRAME") {
            // The frame as the format's own muxer extracts it: a still file.
            judged = out + ".frame.webp";
            ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/webpmux", "-get", "frame", "1", out, "-o", judged}));
        } else if (f.judge == "SOURCE") {
            judged = png;
        } else if (!f.judge.empty()) {
            judged = out + ".png";
            std::vector<std::string> judge{f.judge, out, judged};
            if (f.judge == "/usr/bin/djxl") judge.push_back("--quiet");
            ASSERT_TRUE(pvtool::Ausfuehren(judge));
        }
        Messages m;
        ImportRead r(pvtool::Lesen(out), f.format, f.name);
        ASSERT_TRUE(r.ok) << m.Text();
        EXPECT_EQ(r.bild->Bildbreite, 40);
        EXPECT_EQ(r.bild->Bildhoehe, 30);
        EXPECT_EQ(r.bild->Alphagworld != nullptr, f.channel);
        const ImportDifference d = ImportCompare(r.Rgba(), ImportMagickRgba(judged));
        EXPECT_LE(d.colour, f.colour);
        EXPECT_LE(d.alpha, f.alpha);
        EXPECT_TRUE(m.Text().empty()) << m.Text();
    }
}

// The frames of an animated WebP are its pages, as a multi-page file's:
// each page asked for is that frame as the animation shows it (the frames
// are opaque and lossless, so ImageMagick's composed frames, the muxer's
// first frame and the sources agree exactly); the page setting picks the frame
// of an open without a request (the converter's), and every frame becomes
// a page of a TIFF made from the file.
TEST_F(ImportedWithAlpha, AnimatedWebpFramesAreItsPages) {
    if (!pvtool::Vorhanden("/usr/bin/img2webp")) GTEST_SKIP() << "img2webp is missing";
    pvtest::TempDir dir;
    constexpr int kFrames = 4;
    std::vector<std::string> make = {"/usr/bin/img2webp", "-lossless", "-d", "100"};
    std::vector<Bytes> frames;
    for (int i = 0; i < kFrames; ++i) {
        // A ground that changes and a block that moves: the muxer keeps only
        // what changed, so each frame is composed over the one before.
        const std::string png = dir.String() + "/f" + std::to_string(i) + ".png";
        const std::string ground = "rgb(" + std::to_string(40 + 50 * i) + ",90," + std::to_string(200 - 40 * i) + ")";
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "24x16", "xc:" + ground, "-fill", "yellow", "-draw",
                                        "rectangle " + std::to_string(4 * i) + ",2 " + std::to_string(4 * i + 5) + ",8",
                                        "-fill", ground, "-draw", "rectangle 0,12 23,15", "PNG24:" + png}));
        make.push_back(png);
        frames.push_back(ImportMagickRgba(png));
    }
    const std::string anim = dir.String() + "/anim.webp";
    make.insert(make.end(), {"-o", anim});
    ASSERT_TRUE(pvtool::Ausfuehren(make));
    const Bytes file = pvtool::Lesen(anim);
    EXPECT_EQ(PrvImageDataCount(file.data(), file.size()), kFrames);
    // ImageMagick's frames as the animation shows them.
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, anim, "-coalesce", dir.String() + "/shown-%d.png"}));

    // Each page on request, and a request past the last gives the last.
    for (int seite = 0; seite <= kFrames; ++seite) {
        SCOPED_TRACE(seite);
        const int frame = std::min(seite, kFrames - 1);
        const pv::prefs::SettingsOverride art([](Parameterrec& q) { q.Opentiffmultipagekind = 0; });
        Seitenzaehlerrec anfrage;
        anfrage.aktiv = true;
        anfrage.seite = seite;
        Messages m;
        ImportRead r(file, ImportFormat::webp, "anim.webp", &anfrage);
        ASSERT_TRUE(r.ok) << m.Text();
        EXPECT_EQ(r.bild->Seitenanzahl, kFrames);
        EXPECT_EQ(r.bild->Seitenindex, frame);
        EXPECT_EQ(r.Rgba(), frames[std::size_t(frame)]);
        EXPECT_EQ(r.Rgba(), ImportMagickRgba(dir.String() + "/shown-" + std::to_string(frame) + ".png"));
        const std::string muxed = anim + ".frame.webp";
        ASSERT_TRUE(pvtool::Ausfuehren(
            {"/usr/bin/webpmux", "-get", "frame", std::to_string(frame + 1), anim, "-o", muxed}));
        if (frame == 0) EXPECT_EQ(r.Rgba(), ImportMagickRgba(muxed));  // later frames hold only their changes
        EXPECT_TRUE(m.Text().empty()) << m.Text();
    }

    // Without a request the setting decides: the first, middle, last or a
    // chosen frame; kind 0 without a counter takes the first. A still file
    // has no pages.
    struct Wahl {
        SInt32 art, fest, frame, seiten;
    };
    for (const Wahl w : {Wahl{0, 0, 0, kFrames}, Wahl{1, 0, 0, 1}, Wahl{2, 0, 1, 1}, Wahl{3, 0, 3, 1},
                         Wahl{4, 3, 2, 1}, Wahl{4, 9, 3, 1}}) {
        SCOPED_TRACE(std::to_string(w.art) + "/" + std::to_string(w.fest));
        const pv::prefs::SettingsOverride art([&](Parameterrec& q) {
            q.Opentiffmultipagekind = w.art;
            q.Openmultipagepage = w.fest;
        });
        ImportRead r(file, ImportFormat::webp, "anim.webp");
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.Rgba(), frames[std::size_t(w.frame)]);
        EXPECT_EQ(r.bild->Seitenanzahl, w.seiten);
    }
    // Every frame a page of a TIFF, as the pages of other multi-page files.
    FSSpec quelle, ziel;
    ASSERT_EQ(pv::files::PathToSpec(anim, quelle), noErr);
    ASSERT_EQ(pv::files::PathToSpec(dir.String() + "/pages.tif", ziel), fnfErr);
    ASSERT_TRUE(Converttotiff(quelle, ziel, kFrames, 1));
    for (int i = 0; i < kFrames; ++i)
        EXPECT_EQ(ImportMagickRgba(dir.String() + "/pages.tif[" + std::to_string(i) + "]"), frames[std::size_t(i)])
            << i;
    EXPECT_TRUE(ImportMagickRgba(dir.String() + "/pages.tif[" + std::to_string(kFrames) + "]").empty());

    const std::string still = dir.String() + "/still.webp";
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/cwebp", "-quiet", "-lossless", make[4], "-o", still}));
    const Bytes stillfile = pvtool::Lesen(still);
    EXPECT_EQ(PrvImageDataCount(stillfile.data(), stillfile.size()), 1);
    ImportRead r(stillfile, ImportFormat::webp, "still.webp");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.bild->Seitenanzahl, 0);
}

// A HEIF file whose colours are associated with their alpha opens with
// them divided by it: near the source's own colours (the file's colour
// conversion loses a little, which the division magnifies where the alpha
// is low). The library's own converter writes the stored values as they are;
// ImageMagick drops the alpha, so the source is the judge.
TEST_F(ImportedWithAlpha, HeifColoursAssociatedWithTheirAlphaAreDividedByIt) {
    if (!pvtool::Vorhanden("/usr/bin/heif-enc")) GTEST_SKIP() << "heif-enc is missing";
    pvtest::TempDir dir;
    const std::string straight = dir.String() + "/straight.png", premultiplied = dir.String() + "/premultiplied.png";
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "40x30", "gradient:red-blue", "-alpha", "set",
                                    "-channel", "A", "-fx", "0.25+0.75*i/w", "+channel", "PNG32:" + straight}));
    ASSERT_TRUE(pvtool::Ausfuehren(
        {pvtool::kConvert, straight, "-channel", "RGB", "-fx", "u*u.a", "+channel", "PNG32:" + premultiplied}));
    const std::string heic = dir.String() + "/associated.heic";
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/heif-enc", "-L", "--premultiplied-alpha", premultiplied, "-o", heic}));
    Messages m;
    ImportRead r(pvtool::Lesen(heic), ImportFormat::heif, "associated.heic");
    ASSERT_TRUE(r.ok) << m.Text();
    const ImportDifference d = ImportCompare(r.Rgba(), ImportMagickRgba(straight));
    EXPECT_LE(d.alpha, 1);
    EXPECT_LE(d.colour, 20);  // undivided, the transparent end would be 150 off
}

// Files the fuzzer found, refused at once. A HEIF file whose grid states a
// canvas of 19813 by 27974 pixels over one 64-pixel tile, unlike its own
// size of 8 by 6 (libheif allocated and cleared it, 40 s and 1.6 GB, before
// finding its alpha grid's data incomplete) is damaged, also with the alpha
// grid mended. An AVIF whose primary item has no data (libheif's decoder
// lost its data on it) is damaged.
TEST_F(ImportedWithAlpha, HeifLayoutsTheLibraryMishandlesAreRefusedFirst) {
    struct Fall {
        const char* file;
        bool mendAlphaGrid;
        OSErr imported;
        SInt32 width;  // the size told
    };
    for (const Fall& f : {Fall{"heic-alpha-grid-canvas-past-the-limits.heic", false, kPrvImageUndecodable, 0},
                          Fall{"heic-alpha-grid-canvas-past-the-limits.heic", true, kPrvImageUndecodable, 0},
                          Fall{"avif-empty-primary-data.avif", false, kPrvImageUndecodable, 0}}) {
        SCOPED_TRACE(f.file);
        Bytes file = pvtool::Lesen(std::string(PV_FIXTURES_DIR) + "/crashes/heifprobe/" + f.file);
        ASSERT_GT(file.size(), 120u);
        // The alpha grid's data, the second half of the item data box at
        // 87: version 0, no flags, one tile, 8 by 6 pixels.
        if (f.mendAlphaGrid) std::fill(file.begin() + 87 + 8 + 8, file.begin() + 87 + 8 + 12, 0);
        const double start = ImportedCpuMilliseconds();
        GWorldPtr gw = nullptr;
        SInt16 depth = 0;
        SInt32 w = -1, h = -1;
        bool alpha = false;
        EXPECT_EQ(PrvImportImageDataWithAlpha(file.data(), file.size(), &gw, &depth, &w, &h, &alpha), f.imported);
        EXPECT_EQ(gw, nullptr);
        EXPECT_EQ(PrvGetImageDataSize(file.data(), file.size(), &w, &h), kPrvImageUndecodable);
        EXPECT_EQ(w, f.width);
        EXPECT_LT(ImportedCpuMilliseconds() - start, 1000);
    }
}

// Cut and altered files of each format (a still and an animated WebP,
// HEIF, AVIF, JPEG XL) end within a second, under the sanitizers too, and
// are either read or refused with a message and no buffer: the file cut at
// many lengths, and every other one of its first 96 bytes (the headers, the
// sizes they state) set to 0 or to 255.
TEST_F(ImportedWithAlpha, DamagedFilesEndAtOnceWithAMessage) {
    pvtest::TempDir dir;
    const std::string png = ImportAlphaPng(dir);
    const std::string second = ImportAlphaPng(dir, "second.png", "yellow-navy");
    struct Quelle {
        const char* name;
        ImportFormat format;
        std::vector<std::string> make;
    };
    const Quelle quellen[] = {
        {"still.webp", ImportFormat::webp, {"/usr/bin/cwebp", "-quiet", "-q", "80", "IN", "-o", "OUT"}},
        {"animated.webp", ImportFormat::webp, {"/usr/bin/img2webp", "-lossy", "-d", "80", "IN", "SECOND", "-o", "OUT"}},
        {"pic.heic", ImportFormat::heif, {"/usr/bin/heif-enc", "-q", "50", "IN", "-o", "OUT"}},
        {"pic.avif", ImportFormat::heif, {"/usr/bin/heif-enc", "-A", "-q", "50", "IN", "-o", "OUT"}},
        {"pic.jxl", ImportFormat::jxl, {"/usr/bin/cjxl", "IN", "OUT", "-d", "2", "--quiet"}},
    };
    for (const Quelle& q : quellen) {
        SCOPED_TRACE(q.name);
        if (!pvtool::Vorhanden(q.make[0].c_str())) continue;
        const std::string out = dir.String() + "/" + q.name;
        std::vector<std::string> args;
        for (const std::string& a : q.make) args.push_back(a == "IN" ? png : a == "OUT" ? out : a == "SECOND" ? second : a);
        ASSERT_TRUE(pvtool::Ausfuehren(args));
        const Bytes whole = pvtool::Lesen(out);
        ASSERT_GT(whole.size(), 96u);
        std::vector<std::pair<std::string, Bytes>> variants;
        std::vector<std::size_t> cuts{12, 16, 20, 24, 28, 32, 40, 48, 64, 80, 96};
        for (std::size_t n = 1; n < 8; ++n) cuts.push_back(whole.size() * n / 8);
        for (const std::size_t keep : cuts)
            variants.emplace_back("cut to " + std::to_string(keep), Bytes(whole.begin(), whole.begin() + long(keep)));
        for (std::size_t at = 12; at < 96; at += 2) {
            Bytes b = whole;
            b[at] = at % 4 == 0 ? 0x00 : 0xFF;
            variants.emplace_back("byte " + std::to_string(at) + " " + std::to_string(b[at]), std::move(b));
        }
        for (const auto& [what, file] : variants) {
            const double start = ImportedCpuMilliseconds();
            Messages m;
            ImportRead r(file, q.format, "damaged");
            if (!r.ok) {
                EXPECT_EQ(r.bild->Bildgworld, nullptr) << what;
                EXPECT_FALSE(m.Text().empty()) << what;
            }
            const double took = ImportedCpuMilliseconds() - start;
            EXPECT_LT(took, 1000) << what;
        }
    }
}

// HEIC files libheif writes with each transform of an EXIF orientation (a
// 40 by 30 picture in a grid item, whose stated size libheif gives as the
// picture is viewed when the transform turns it a quarter) open with the
// pixels libheif's own converter gives. The quarter-turned file without its
// 'irot' (the picture then comes at the grid's size, not at the size the
// file states) is refused, and so is a grid that states a canvas of another
// size, though one of its sides be the picture's: damaged, not too large.
TEST_F(ImportedWithAlpha, HeifPicturesOpenTurnedByTheirTransforms) {
    if (!pvtool::Vorhanden("/usr/bin/heif-convert")) GTEST_SKIP() << "heif-convert is missing";
    pvtest::TempDir dir;
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        const std::string heic = dir.String() + "/o" + std::to_string(orientation) + ".heic";
        const std::string png = dir.String() + "/o" + std::to_string(orientation) + ".png";
        ASSERT_TRUE(pvtest::WriteOrientedHeic(heic, 40, 30, orientation)) << "libheif cannot write HEIC";
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/heif-convert", heic, png}));
        Messages m;
        ImportRead r(pvtool::Lesen(heic), ImportFormat::heif, "turned.heic");
        ASSERT_TRUE(r.ok) << m.Text();
        EXPECT_EQ(r.bild->Bildbreite, orientation >= 5 ? 30 : 40);
        EXPECT_EQ(r.bild->Bildhoehe, orientation >= 5 ? 40 : 30);
        const ImportDifference d = ImportCompare(r.Rgba(), ImportMagickRgba(png));
        EXPECT_LE(d.colour, 1);
        if (orientation == 1) {
            // The grid's data in the item data box: version 0, no flags, one
            // tile, 40 by 30.
            const Bytes grid{0, 0, 0, 0, 0, 40, 0, 30};
            for (const UInt8 width : {40, 30}) {
                SCOPED_TRACE("a grid of " + std::to_string(width) + " by 65000");
                Bytes file = pvtool::Lesen(heic);
                const auto at = std::search(file.begin(), file.end(), grid.begin(), grid.end());
                ASSERT_NE(at, file.end());
                at[5] = width;
                at[6] = 0xFD, at[7] = 0xE8;
                GWorldPtr gw = nullptr;
                SInt16 depth = 0;
                SInt32 w = -1, h = -1;
                bool alpha = false;
                EXPECT_EQ(PrvImportImageDataWithAlpha(file.data(), file.size(), &gw, &depth, &w, &h, &alpha),
                          kPrvImageUndecodable);
                EXPECT_EQ(gw, nullptr);
                EXPECT_EQ(PrvGetImageDataSize(file.data(), file.size(), &w, &h), kPrvImageUndecodable);
            }
        }
        if (orientation != 6) continue;
        Bytes file = pvtool::Lesen(heic);
        const auto irot = std::search(file.begin(), file.end(), std::begin("irot"), std::end("irot") - 1);
        ASSERT_NE(irot, file.end());
        *irot = 'x';  // a property no reader knows
        Messages refused;
        ImportRead without(file, ImportFormat::heif, "unturned.heic");
        EXPECT_FALSE(without.ok);
        EXPECT_EQ(without.bild->Bildgworld, nullptr);
    }
}

// A TIFF-structured EXIF block in either byte order: IFD0 with a
// description of `description` bytes, the maker "Maker" and the orientation 6.
std::string TiffExif(std::size_t description, bool little = false) {
    std::string b = little ? std::string("II\x2a\0", 4) : std::string("MM\0\x2a", 4);
    auto u16 = [&b, little](unsigned v) {
        const char hi = char(v >> 8), lo = char(v & 255);
        b += little ? lo : hi;
        b += little ? hi : lo;
    };
    auto u32 = [&u16, little](UInt32 v) {
        u16(little ? v & 0xFFFF : v >> 16);
        u16(little ? v >> 16 : v & 0xFFFF);
    };
    const UInt32 data = 8 + 2 + 3 * 12 + 4;
    u32(8);
    u16(3);
    u16(0x010E), u16(2), u32(UInt32(description + 1)), u32(data);
    u16(0x010F), u16(2), u32(6), u32(UInt32(data + description + 1));
    u16(0x0112), u16(3), u32(1), u16(6), u16(0);
    u32(0);
    b += std::string(description, 'd') + '\0' + std::string("Maker\0", 6);
    return b;
}

// The file's EXIF goes with the picture as a JPEG's does: the record the
// info palette lists, the block kept to be written again "as read", and the
// orientation the open applies. The libraries turn HEIF and JPEG XL
// pictures upright themselves, so theirs say 1; a WebP picture stands as
// stored and keeps the camera's 6 (the open turns it where "open rotate upon
// exif" asks, as a JPEG). A block past one APP1 segment is listed but not
// kept as read; a file without EXIF has neither.
TEST_F(ImportedWithAlpha, ExifOfTheFileGoesWithThePicture) {
    for (const char* tool : {"/usr/bin/exiftool", "/usr/bin/cwebp", "/usr/bin/cjxl"})
        if (!pvtool::Vorhanden(tool)) GTEST_SKIP() << tool << " is missing";
    pvtest::TempDir dir;
    const std::string cam = dir.String() + "/cam.jpg";
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "40x30", "gradient:red-blue", cam}));
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/exiftool", "-q", "-overwrite_original", "-Make=Maker",
                                    "-DateTimeOriginal=2021:06:05 14:03:02", "-Orientation#=6", cam}));
    std::string exif;
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/exiftool", "-b", "-EXIF", cam}, &exif));
    auto path = [&dir](const char* name) { return dir.String() + "/" + name; };
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/cwebp", "-quiet", "-metadata", "exif", cam, "-o", path("e.webp")}));
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/cwebp", "-quiet", cam, "-o", path("none.webp")}));
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/cjxl", "--quiet", "--lossless_jpeg=1", cam, path("e.jxl")}));
    ASSERT_TRUE(pvtest::WriteOrientedHeic(path("e.heic"), 40, 30, 6, exif)) << "libheif cannot write HEIC";
    ASSERT_TRUE(pvtest::WriteOrientedHeic(path("big.heic"), 40, 30, 6, TiffExif(70000)));
    ASSERT_TRUE(pvtest::WriteOrientedHeic(path("none.heic"), 40, 30, 6));
    // A WebP EXIF chunk that begins with "Exif\0\0", as a JPEG's segment
    // does, before a little-endian block.
    const std::string prefixed = std::string("Exif\0\0", 6) + TiffExif(10, true);
    pvtool::Schreiben(path("prefixed.exif"), Bytes(prefixed.begin(), prefixed.end()));
    ASSERT_TRUE(pvtool::Ausfuehren(
        {"/usr/bin/webpmux", "-set", "exif", path("prefixed.exif"), path("none.webp"), "-o", path("mux.webp")}));
    const std::string asRead = std::string("Exif\0\0", 6) + exif;
    // JPEG XL containers around cjxl's bare codestream with an 'Exif' box
    // (its four-byte offset 0, then the block): a little-endian block, and
    // one that only begins like a big-endian header.
    const std::string bare = path("bare.jxl");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "40x30", "gradient:red-blue", path("p.png")}));
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/cjxl", "--quiet", path("p.png"), bare}));
    const Bytes codestream = pvtool::Lesen(bare);
    ASSERT_GT(codestream.size(), 2u);
    ASSERT_EQ(codestream[0], 0xFF);
    auto container = [&](const char* name, const std::string& block) {
        Bytes c{0, 0, 0, 12, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A,
                0, 0, 0, 20, 'f', 't', 'y', 'p', 'j', 'x', 'l', ' ', 0, 0, 0, 0, 'j', 'x', 'l', ' '};
        auto box = [&c](const char* type, const Bytes& content) {
            const UInt32 n = UInt32(content.size() + 8);
            c.insert(c.end(), {UInt8(n >> 24), UInt8(n >> 16), UInt8(n >> 8), UInt8(n)});
            c.insert(c.end(), type, type + 4);
            c.insert(c.end(), content.begin(), content.end());
        };
        Bytes exifBox{0, 0, 0, 0};
        exifBox.insert(exifBox.end(), block.begin(), block.end());
        box("Exif", exifBox);
        box("jxlc", codestream);
        pvtool::Schreiben(path(name), c);
    };
    const std::string little = std::string("Exif\0\0", 6) + TiffExif(10, true);
    container("le.jxl", little.substr(6));
    std::string junk = TiffExif(10);
    junk[1] = 'X';  // "MX": no byte order
    container("junk.jxl", junk);

    struct Fall {
        const char* file;
        ImportFormat format;
        int orientation;  // of the record and of the block kept; 0: no EXIF
        int turned;       // the image's orientation to apply, "open rotate upon exif" on
        bool keptAsRead;
        const std::string* segment;  // the block kept, byte for byte (its length where the orientation changed)
    };
    const Fall faelle[] = {
        {"e.webp", ImportFormat::webp, 6, 6, true, &asRead},
        {"mux.webp", ImportFormat::webp, 6, 6, true, &prefixed},
        {"e.heic", ImportFormat::heif, 1, 1, true, &asRead},
        {"e.jxl", ImportFormat::jxl, 1, 1, true, &asRead},
        {"le.jxl", ImportFormat::jxl, 1, 1, true, &little},
        {"junk.jxl", ImportFormat::jxl, 0, 0, false, nullptr},
        {"big.heic", ImportFormat::heif, 1, 1, false, nullptr},
        {"none.webp", ImportFormat::webp, 0, 0, false, nullptr},
        {"none.heic", ImportFormat::heif, 0, 0, false, nullptr},
    };
    for (const bool drehen : {true, false}) {
        G_origingParameterPtr->Openrotateuponexif = drehen ? 1 : 0;
        for (const Fall& f : faelle) {
            SCOPED_TRACE(std::string(f.file) + (drehen ? ", turning" : ", not turning"));
            Messages m;
            ImportRead r(pvtool::Lesen(path(f.file)), f.format, f.file);
            ASSERT_TRUE(r.ok) << m.Text();
            if (f.orientation == 0) {
                EXPECT_EQ(r.bild->Exifdaten, nullptr);
                EXPECT_EQ(r.bild->Exifsegment, nullptr);
                EXPECT_LE(r.bild->Exiforientierung, 1);
                continue;
            }
            ASSERT_NE(r.bild->Exifdaten, nullptr);
            char make[32] = {};
            EXPECT_TRUE(ExifGetTagString(r.bild->Exifdaten, kExifIfd0, 271, make));
            EXPECT_STREQ(make, "Maker");
            UInt32 orientation = 0;
            EXPECT_TRUE(ExifGetTagLong(r.bild->Exifdaten, kExifIfd0, 274, orientation));
            EXPECT_EQ(int(orientation), f.orientation);
            EXPECT_EQ(r.bild->Exiforientierung, drehen ? f.turned : 1);
            // What the palette's EXIF tab shows.
            if (Handle text = Getexiftexthdl(r.bild->Exifdaten, false, false)) {
                EXPECT_NE(std::string(*text, std::size_t(GetHandleSize(text))).find("Maker"), std::string::npos);
                DisposeHandle(text);
            } else {
                ADD_FAILURE() << "no EXIF text";
            }
            if (!f.keptAsRead) {
                EXPECT_EQ(r.bild->Exifsegment, nullptr);
                EXPECT_EQ(r.bild->Exifsegmentlaenge, 0);
                continue;
            }
            ASSERT_NE(r.bild->Exifsegment, nullptr);
            ASSERT_GT(r.bild->Exifsegmentlaenge, 14);
            const std::string segment(r.bild->Exifsegment, std::size_t(r.bild->Exifsegmentlaenge));
            EXPECT_EQ(segment.size(), f.segment->size());
            if (f.orientation == 6) EXPECT_EQ(segment, *f.segment);
            EXPECT_EQ(segment.substr(0, 6), std::string("Exif\0\0", 6));
            ExifInfo* kept = nullptr;
            ExifParseIFD(reinterpret_cast<const UInt8*>(r.bild->Exifsegment) + 6, r.bild->Exifsegmentlaenge - 6,
                         kExifIfd0, 0, 0, kept);
            orientation = 0;
            EXPECT_TRUE(ExifGetTagLong(kept, kExifIfd0, 274, orientation));
            EXPECT_EQ(int(orientation), f.orientation);
            ExifDisposeInfo(kept);
        }
    }
}

}  // namespace
