// The last-resort reader over the importer bridge: a WebP or HEIF file made
// by the formats' own tools opens through it (called directly, and through
// the open routine with the importers' load code) with the pixels
// ImageMagick decodes; the files it refuses before asking an importer, the
// messages of files reached by the trial order while the importers are off,
// and a file nothing decodes, which comes back unread without a message of
// its own. Also the previews drawn through the importers.
#include "formats/imported/LastResortImport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "fileio/FileIO.h"
#include "formats/core/LaterCoreReaders.h"
#include "foundation/file_sandbox.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"
#include "shell/MenuBar.h"
#include "support/external_tools.h"
#include "support/test_paths.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "records/WindowRecords.h"

#include "reader_messages.h"

namespace {

using Bytes = std::vector<UInt8>;
using pvtest::FileSandbox;

// Red, green, blue of every pixel, row after row.
Bytes Rgb(GWorldPtr gw, SInt32 breite, SInt32 hoehe) {
    Bytes v;
    pv::bridges::GWorldLock lock(gw);
    const auto* base = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
    const std::size_t rowBytes = std::size_t(PrvGetRowBytes(gw));
    for (SInt32 y = 0; y < hoehe; ++y)
        for (SInt32 x = 0; x < breite; ++x) v.insert(v.end(), base + y * rowBytes + x * 4 + 1, base + y * rowBytes + x * 4 + 4);
    return v;
}

int LargestDifference(const Bytes& a, const Bytes& b) {
    if (a.size() != b.size()) return 1000;
    int d = 0;
    for (std::size_t i = 0; i < a.size(); ++i) d = std::max(d, std::abs(int(a[i]) - int(b[i])));
    return d;
}

class LastResortImport : public ::testing::Test {
protected:
    void SetUp() override {
        gespeichert_ = *G_origingParameterPtr;
        G_origingParameterPtr->Openusequicktimeimporter = 0;
        G_origingParameterPtr->Browserusequicktimeforpreview = 1;
        FileSandbox::Mkdir(box_.Path("work"));
        // A 40 x 30 picture of colour ramps.
        png_ = box_.Path("work/source.png");
        EXPECT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "40x30", "gradient:red-blue", "(", "-size",
                                        "40x30", "gradient:yellow-black", "-rotate", "90", "-resize", "40x30!", ")",
                                        "-compose", "multiply", "-composite", "PNG24:" + png_}));
    }
    void TearDown() override {
        if (bild_) {
            Bildinhaltloeschen(bild_);
            Disposebildptr(bild_);
        }
        *G_origingParameterPtr = gespeichert_;
    }
    std::string Webp(const std::string& name) {
        const std::string pfad = box_.Path("work/" + name);
        EXPECT_TRUE(pvtool::Ausfuehren({"/usr/bin/cwebp", "-quiet", "-lossless", "-exact", png_, "-o", pfad}));
        return pfad;
    }
    FSSpec Datei(const std::string& pfad, OSType typ = 0) {
        FSSpec spec = FileSandbox::Spec(pfad);
        if (typ) {
            FInfo info{};
            EXPECT_EQ(FSpGetFInfo(&spec, &info), noErr);
            info.fdType = typ;
            EXPECT_EQ(FSpSetFInfo(&spec, &info), noErr);
        }
        return spec;
    }
    // The reader on the file, with its bytes as the data when `mitdaten`.
    bool Lesen(const std::string& pfad, OSType typ, bool probe, bool mitdaten = true) {
        if (bild_) {
            Bildinhaltloeschen(bild_);
            Disposebildptr(bild_);
        }
        Initbildptr(bild_);
        FSSpec spec = Datei(pfad);
        Bytes daten = pvtool::Lesen(pfad);
        const SInt32 laenge = SInt32(daten.size());
        daten.resize(daten.size() + 8192, 0);
        return Mitquicktimeauspacken(bild_, mitdaten ? reinterpret_cast<Ptr>(daten.data()) : nullptr, laenge, spec,
                                     typ, probe, 1, nullptr);
    }
    static Bytes Magick(const std::string& datei, const std::vector<std::string>& mehr = {}) {
        std::vector<std::string> args{pvtool::kConvert, datei};
        args.insert(args.end(), mehr.begin(), mehr.end());
        args.insert(args.end(), {"-depth", "8", "rgb:-"});
        std::string out;
        if (!pvtool::Programm(args, out)) return {};
        return Bytes(out.begin(), out.end());
    }

    FileSandbox box_;
    Parameterrec gespeichert_{};
    Bildrec* bild_ = nullptr;
    std::string png_;
};

TEST_F(LastResortImport, WebpAndHeifOpenWithImageMagicksPixels) {
    if (!pvtool::Vorhanden("/usr/bin/cwebp") || !pvtool::Vorhanden("/usr/bin/heif-enc"))
        GTEST_SKIP() << "cwebp or heif-enc is missing";
    pvtest::Messages m;
    const std::string webp = Webp("picture.webp");
    ASSERT_TRUE(Lesen(webp, 0, false)) << m.Text();
    EXPECT_EQ(bild_->Bildbreite, 40);
    EXPECT_EQ(bild_->Bildhoehe, 30);
    EXPECT_EQ(bild_->Bildtiefe, 32);
    EXPECT_EQ(bild_->Formatname.str(), "org.webmproject.webp");
    EXPECT_EQ(bild_->Aufloesungx, 72);
    EXPECT_LE(LargestDifference(Rgb(bild_->Bildgworld, 40, 30), Magick(webp)), 1);

    // Reached by the trial order: only with the importers allowed.
    G_origingParameterPtr->Openusequicktimeimporter = 1;
    ASSERT_TRUE(Lesen(webp, 0, true, false)) << m.Text();
    EXPECT_EQ(bild_->Bildbreite, 40);

    const std::string heic = box_.Path("work/picture.heic");
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/heif-enc", "-q", "95", png_, "-o", heic}));
    ASSERT_TRUE(Lesen(heic, 0, false)) << m.Text();
    EXPECT_EQ(bild_->Formatname.str(), "public.heic");
    // ImageMagick hands HEIF pixels on as YCbCr: it judges them in sRGB.
    EXPECT_LE(LargestDifference(Rgb(bild_->Bildgworld, 40, 30), Magick(heic, {"-colorspace", "sRGB"})), 3);
    EXPECT_TRUE(m.Text().empty()) << m.Text();
}

// A WebP file named as a QuickTime image opens through the open routine:
// the load code of QuickTime images goes to the importers.
TEST_F(LastResortImport, TheOpenRoutineSendsQuickTimeImagesHere) {
    if (!pvtool::Vorhanden("/usr/bin/cwebp")) GTEST_SKIP() << "cwebp is missing";
    constexpr SInt16 kPosition = 250;
    const SInt16 frueher = G_filtertransferarr[kPosition];
    G_filtertransferarr[kPosition] = 108;
    G_origingParameterPtr->Openformatselection = 1;
    G_origingParameterPtr->Displayrememberrecentfiles = 0;
    G_origingParameterPtr->Openchangefiletype = 0;
    const FSSpec datei = Datei(Webp("picture.qtif"));
    Bildrec* bild = nullptr;
    pvtest::Messages m;
    testing::internal::CaptureStdout();
    const bool ok = Bildladen(kPosition, bild, true, datei, false, 1, false, false, 0, 0, false, nullptr, nullptr);
    testing::internal::GetCapturedStdout();
    G_filtertransferarr[kPosition] = frueher;
    ASSERT_TRUE(ok) << m.Text();
    ASSERT_NE(bild, nullptr);
    EXPECT_EQ(bild->Bildbreite, 40);
    EXPECT_EQ(bild->Bildhoehe, 30);
    EXPECT_LE(LargestDifference(Rgb(bild->Bildgworld, 40, 30), Magick(png_)), 1);
    Fensterinhaltloeschen(bild);
}

// Refusals before any importer is asked, the messages of the trial order
// with the importers off, and a file that nothing decodes.
TEST_F(LastResortImport, RefusalsAndMessages) {
    if (!pvtool::Vorhanden("/usr/bin/cwebp")) GTEST_SKIP() << "cwebp is missing";
    const std::string webp = Webp("picture.webp");
    pvtest::Messages m;
    struct Fall {
        const char* name;
        std::string bytes;  // empty: the WebP file
        OSType typ;
        bool probe;
        int meldung;  // 0: none
    };
    const std::string unbekannt = "Nothing decodes these bytes as an image, whatever their name says.";
    const Fall faelle[] = {
        {"photo.jpf", "", 0, false, 0},
        {"photo.JPF", "", 0, false, 0},
        {"scan.zvi", "", 0, false, 0},
        {"stack.oib", "", 0, false, 0},
        {"data.webp", std::string("\xFF\xD8\xFF\xE0") + unbekannt, 0, false, 0},
        {"movie.qti", unbekannt, FourCC("qtif"), true, 75},
        {"photo.fpx", unbekannt, 0, true, 90},
        {"photo.bin", unbekannt, FourCC("FPix"), true, 90},
        {"other.bin", unbekannt, 0, true, 0},
        {"other.bin", unbekannt, 0, false, 0},
        {"empty.bin", "x", 0, false, 0},
    };
    for (const Fall& f : faelle) {
        G_messagestr.clear();
        const std::string pfad = box_.Path(std::string("work/") + f.name);
        if (f.bytes.empty())
            FileSandbox::Write(pfad, std::string(reinterpret_cast<const char*>(pvtool::Lesen(webp).data()),
                                                 pvtool::Lesen(webp).size()));
        else
            FileSandbox::Write(pfad, f.bytes);
        if (f.typ) Datei(pfad, f.typ);
        EXPECT_FALSE(Lesen(pfad, f.typ, f.probe)) << f.name;
        EXPECT_EQ(bild_->Bildgworld, nullptr) << f.name;
        if (f.meldung)
            EXPECT_EQ(m.Text(), pvtest::Message(SInt16(f.meldung), f.name)) << f.name;
        else
            EXPECT_TRUE(m.Text().empty()) << f.name << ": " << m.Text();
    }
    // The bytes refused under those names are read under another.
    FileSandbox::Write(box_.Path("work/ok.img"), std::string(reinterpret_cast<const char*>(pvtool::Lesen(webp).data()),
                                                              pvtool::Lesen(webp).size()));
    EXPECT_TRUE(Lesen(box_.Path("work/ok.img"), 0, false));
    EXPECT_FALSE(Quicktime6da());
}

// A HEIF overlay whose canvas its own fields make enormous is refused before
// the decoding library takes that memory (a fuzzing finding).
TEST_F(LastResortImport, HeifOverlaysAreRefused) {
    const std::string pfad = std::string(pvtest::FixturesDir()) + "/crashes/imported/heif-overlay-canvas.heic";
    pvtest::Messages m;
    EXPECT_FALSE(Lesen(pfad, 0, false));
    EXPECT_EQ(bild_->Bildgworld, nullptr);
}

// Previews through the importers: fitted and centred in the target, only
// while the setting allows it.
TEST_F(LastResortImport, PreviewsAreFittedAndCentred) {
    if (!pvtool::Vorhanden("/usr/bin/cwebp")) GTEST_SKIP() << "cwebp is missing";
    const FSSpec datei = Datei(Webp("picture.webp"));
    GWorldPtr ziel = nullptr;
    ASSERT_EQ(PrvNewGWorld(&ziel, 100, 100, 32, nullptr), 0);
    CGrafPtr alt = nullptr;
    GDHandle altgeraet = nullptr;
    GetGWorld(&alt, &altgeraet);
    SetGWorld(ziel, nullptr);
    {
        pv::bridges::GWorldLock lock(ziel);
        std::memset(PrvGetBaseAddr(ziel), 0, std::size_t(PrvGetRowBytes(ziel)) * 100);
    }
    const Rect platz{10, 10, 90, 90};  // 80 x 80: the 40 x 30 picture fits unscaled
    EXPECT_TRUE(Displaypreviewmitquicktime(datei, platz));
    G_origingParameterPtr->Browserusequicktimeforpreview = 0;
    EXPECT_FALSE(Displaypreviewmitquicktime(datei, platz));
    SetGWorld(alt, altgeraet);

    // The picture's rows 35 to 64 and columns 30 to 69 hold it; the rest is
    // untouched.
    const Bytes alles = Rgb(ziel, 100, 100);
    const Bytes quelle = Magick(png_);
    Bytes mitte;
    for (int y = 35; y < 65; ++y)
        mitte.insert(mitte.end(), alles.begin() + (y * 100 + 30) * 3, alles.begin() + (y * 100 + 70) * 3);
    EXPECT_LE(LargestDifference(mitte, quelle), 1);
    EXPECT_EQ(alles[(34 * 100 + 50) * 3], 0);
    EXPECT_EQ(alles[(50 * 100 + 29) * 3], 0);
    PrvDisposeGWorld(&ziel);
}

}  // namespace
