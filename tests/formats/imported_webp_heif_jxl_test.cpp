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
#include "platform/files/Files.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"
#include "support/external_tools.h"
#include "support/settings_state.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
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

}  // namespace
