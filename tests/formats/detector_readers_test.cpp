// The small formats read through the codec modules' decoders, as the open
// routine calls them: DM3, SMV and RSB files (one reader trying three
// decoders), PDS images (judged by gdal_translate), PCT, IMQ and PIC 411
// files, and the RSB writer of the save dispatch read back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "codecs/decoder_fixtures.h"
#include "formats/raster2/Raster2Readers.h"
#include "formats/tiffjpeg/DetectorReaders.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/NewImage.h"
#include "foundation/file_sandbox.h"
#include "platform/memory/MacMemory.h"
#include "prefs/SettingsSnapshot.h"
#include "records/Bildrec.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "windows/CloseImage.h"

namespace {

namespace fx = pvtest::decoders;
using Bytes = std::vector<UInt8>;

// A macro and not a function, because GTEST_SKIP returns from the function it stands in; it has to
// come before the first fixture is read.
#define REQUIRE_FIXTURES() \
    if (fx::Folder().empty()) GTEST_SKIP() << "scripts/make-decoder-fixtures did not run"

// A fresh image record, emptied with its window contents at the end.
struct Bild {
    // Starts null and is filled in by the constructor, so the tests can use it at once.
    Bildrec* b = nullptr;
    Bild() {
        Initbildptr(b);
        Initfuerneuesbild(b);
    }
    // Runs as well when an ASSERT leaves the test early, so a failed case still gives up its
    // window contents.
    ~Bild() { Fensterinhaltloeschen(b); }
};

// The length comes from the handle, so the text needs no terminating zero. A record without a
// comment gives an empty string, which lets callers search the result without a null check.
std::string Kommentar(const Bildrec* b) {
    if (!b->Kommentarhdl) return {};
    return std::string(*b->Kommentarhdl, std::size_t(GetHandleSize(b->Kommentarhdl)));
}

TEST(DetectorReaders, DetectorFilesOpenThroughTheirDecoderAndAreNamedByIt) {
    REQUIRE_FIXTURES();
    struct Fall {
        const char* datei;
        const char* name;
        // 0 stands for "the reader leaves the code alone"; the loop then compares with the code
        // the fresh record had.
        OSType code;
        SInt32 breite, tiefe;
        bool alpha;
    };
    const Fall faelle[] = {
        {"dm3-be16.dm3", "DM3", 0, 256, 8, false},
        {"smv-le.smv", "SMV", 0, 256, 8, false},
        {"rsb-le8888.rsb", "RSB", FourCC(".RSB"), 120, 32, true},
        {"rsb-le888.rsb", "RSB", FourCC(".RSB"), 120, 32, false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.datei);
        pvtest::Dateiblock block(fx::Read(f.datei));
        FSSpec spec = pvtest::FileSandbox::Spec(fx::Path(f.datei));
        // A new record for each file, so no name, palette or alpha plane carries over from the
        // file before.
        Bild bild;
        // Must be taken before decoding, since the RSB cases overwrite the code.
        const OSType vorher = bild.b->Formatcode;
        ASSERT_TRUE(Viapvlibauspacken(bild.b, block.block, block.laenge, 3, nullptr, spec, nullptr));
        EXPECT_EQ(bild.b->Formatname.str(), f.name);
        EXPECT_EQ(bild.b->Formatcode, f.code ? f.code : vorher) << "only RSB sets a code of its own";
        EXPECT_EQ(bild.b->Bildbreite, f.breite);
        EXPECT_EQ(bild.b->Bildtiefe, f.tiefe);
        EXPECT_EQ(bild.b->Alphagworld != nullptr, f.alpha);
        if (f.tiefe == 8) {
            // An 8-bit level becomes a 16-bit palette value by repeating its byte: 200 * 257 =
            // 51400 = 0xC8C8, and 255 gives the full 65535.
            EXPECT_EQ(bild.b->Bildpalette[200].red, 200 * 257);
            // Cuts the name at its first dot: "dm3-be16.dm3" gives "dm3-be16" and so
            // "dm3-be16.expected.pgm". Each 8-bit file in the table therefore needs a dot in its
            // name.
            const std::string stamm(f.datei, std::strchr(f.datei, '.'));
            EXPECT_EQ(fx::Pixels(bild.b->Bildgworld), fx::Expected(stamm + ".expected.pgm").pixels);
            EXPECT_FALSE(Kommentar(bild.b).empty()) << "the tags or the header as comment";
        }
    }
    // A file none of the three takes.
    pvtest::Dateiblock block(fx::Read("pct.pct"));
    FSSpec spec = pvtest::FileSandbox::Spec(fx::Path("pct.pct"));
    Bild bild;
    EXPECT_FALSE(Viapvlibauspacken(bild.b, block.block, block.laenge, 3, nullptr, spec, nullptr));
    // Refusing a file must also leave the record without a picture.
    EXPECT_EQ(bild.b->Bildgworld, nullptr);
}

TEST(DetectorReaders, PdsImageEqualsGdalAndKeepsItsLabel) {
    REQUIRE_FIXTURES();
    pvtest::Dateiblock block(fx::Read("pds.img"));
    Bild bild;
    ASSERT_TRUE(Pdsauspacken(bild.b, block.block, block.laenge, Str255("pds.img"), 1, nullptr));
    // The code is .IMQ although the name is PDS, so both are checked.
    EXPECT_EQ(bild.b->Formatcode, FourCC(".IMQ"));
    EXPECT_EQ(bild.b->Formatname.str(), "PDS");
    EXPECT_EQ(bild.b->Bildtiefe, 8);
    const std::string kommentar = Kommentar(bild.b);
    EXPECT_NE(kommentar.find("PDS_VERSION_ID = PDS3"), std::string::npos);
    EXPECT_NE(kommentar.find("END_OBJECT = IMAGE"), std::string::npos);
    const Bytes unsere = fx::Pixels(bild.b->Bildgworld);

    // The skip stands this late so that the checks of code, name, depth and label run even where
    // the tools are missing.
    if (!pvtool::AlleVorhanden({"/usr/bin/gdal_translate", pvtool::kConvert})) GTEST_SKIP() << "gdal or convert missing";
    pvtest::FileSandbox box;
    const std::string png = box.Path("work/pds.png"), grau = box.Path("work/pds.gray");
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/gdal_translate", "-q", "-of", "PNG", fx::Path("pds.img"), png}));
    // The "gray:" output is bare 8-bit samples with no header, so the file can be compared byte
    // for byte with the decoded pixels.
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, png, "-depth", "8", "gray:" + grau}));
    EXPECT_EQ(unsere, pvtool::Lesen(grau));
}

TEST(DetectorReaders, ImqFilesFallToTheImqReaderAndPctKeepsItsResolution) {
    REQUIRE_FIXTURES();
    {
        pvtest::Dateiblock block(fx::Read("imq.imq"));
        Bild bild;
        EXPECT_FALSE(Pdsauspacken(bild.b, block.block, block.laenge, Str255("imq.imq"), 1, nullptr))
            << "a compressed IMQ file is no PDS image";
        // Uses the same record again, so the refusal just before must leave it fit for the next
        // reader.
        ASSERT_TRUE(Imqauspacken(bild.b, block.block, block.laenge, Str255("imq.imq"), 1, nullptr));
        EXPECT_EQ(bild.b->Formatname.str(), "IMQ");
        EXPECT_EQ(bild.b->Bildbreite, 800);
        EXPECT_EQ(fx::Pixels(bild.b->Bildgworld), fx::Expected("imq.expected.pgm").pixels);
        // The same bytes under the extension .img are refused: the reader goes by the file name as
        // well as the content. It gets its own record because the first one already holds a
        // picture.
        Bild anders;
        EXPECT_FALSE(Imqauspacken(anders.b, block.block, block.laenge, Str255("imq.img"), 1, nullptr));
    }
    pvtest::Dateiblock block(fx::Read("pct.pct"));
    FSSpec spec = pvtest::FileSandbox::Spec(fx::Path("pct.pct"));
    Bild bild;
    ASSERT_TRUE(Pctauspacken(bild.b, block.block, block.laenge, spec, 1, nullptr));
    EXPECT_EQ(bild.b->Formatname.str(), "PCT");
    EXPECT_EQ(bild.b->Bildbreite, 120);
    EXPECT_EQ(bild.b->Bildhoehe, 80);
    EXPECT_EQ(bild.b->Aufloesungx, 300);
    EXPECT_EQ(bild.b->Aufloesungy, 300);
}

TEST(DetectorReaders, Pic411OpensThroughTheJpegReader) {
    // Only cjpeg is needed here, as the test builds its file itself and reads no fixture.
    if (!pvtool::Vorhanden("/usr/bin/cjpeg")) GTEST_SKIP() << "cjpeg is not installed";
    pvtest::FileSandbox box;
    const std::string ppm = box.Path("work/q.ppm"), jpg = box.Path("work/q.jpg");
    pvtest::FileSandbox::Write(ppm, "P6\n40 24\n255\n" + std::string(40 * 24 * 3, '\x70'));
    // cjpeg writes to standard output when given no output file; the second argument catches that
    // in q.jpg.
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/cjpeg", ppm}, jpg));
    Bytes datei(48, 0);
    // A 48-byte header in the manner of a BMP: "BM" in front, and at byte 10 the offset of the
    // data, 48, which is where the JPEG stream is appended below. The offset must change if the
    // header's length does.
    datei[0] = 'B', datei[1] = 'M', datei[10] = 48;
    std::copy_n("JPEG", 4, datei.begin() + 30);
    const Bytes jpeg = pvtool::Lesen(jpg);
    datei.insert(datei.end(), jpeg.begin(), jpeg.end());
    pvtest::Dateiblock block(datei);
    FSSpec spec = pvtest::FileSandbox::Spec(box.Path("work/q.411"));
    Bild bild;
    ASSERT_TRUE(Pic_411_auspacken(bild.b, block.block, block.laenge, spec, 1, nullptr));
    EXPECT_EQ(bild.b->Formatcode, FourCC(".411"));
    EXPECT_EQ(bild.b->Formatname.str(), "PIC/411");
    EXPECT_EQ(bild.b->Bildbreite, 40);
    EXPECT_EQ(bild.b->Bildhoehe, 24);
    // Only one byte of the "JPEG" mark differs from the file accepted above, so the refusal can
    // come from nothing else.
    datei[30] = 'X';
    pvtest::Dateiblock anders(datei);
    Bild kein;
    EXPECT_FALSE(Pic_411_auspacken(kein.b, anders.block, anders.laenge, spec, 1, nullptr));
}

TEST(DetectorReaders, RsbWriterFilesReadBackAndRefusedSizesLeaveNoFile) {
    pvtest::FileSandbox box;
    GWorldPtr quelle = nullptr;
    ASSERT_EQ(PrvNewGWorld(&quelle, 140, 100, 32, nullptr), 0);
    pvtest::Pixelfuellen(quelle, 140, 100, [](SInt32 x, SInt32 y) {
        // Alpha, red, green and blue from the top byte down, each with its own pattern so that
        // swapped channels show. At x = 100, y = 50 they are 5000 % 256 = 136, 300 % 256 = 44, 100
        // and 150. Blue needs no modulo, as it reaches at most 139 + 99 = 238.
        return UInt32(x * y % 256) << 24 | UInt32(x * 3 % 256) << 16 | UInt32(y * 2 % 256) << 8 | UInt32(x + y);
    });
    // Copied before the writer runs, so a change it made to the source would show in the
    // comparison too.
    const Bytes original = fx::Pixels(quelle);
    // Named so that it lives until the end of the test; a temporary would be gone before the
    // writer is called.
    pv::prefs::SettingsOverride art([](Parameterrec& p) { p.Saversbkind = 1; });
    const std::string pfad = box.Path("work/out.rsb");
    FSSpec ziel = pvtest::FileSandbox::Spec(pfad);
    ASSERT_TRUE(Rsbsichern(quelle, 140, 100, ziel, 1, nullptr));
    pvtest::Dateiblock block(pvtool::Lesen(pfad));
    Bild bild;
    ASSERT_TRUE(Viapvlibauspacken(bild.b, block.block, block.laenge, 3, nullptr, ziel, nullptr));
    EXPECT_EQ(bild.b->Formatcode, FourCC(".RSB"));
    EXPECT_EQ(fx::Pixels(bild.b->Bildgworld), original) << "red, green, blue and alpha come back";
    EXPECT_NE(bild.b->Alphagworld, nullptr);

    // 99 pixels wide: refused with a message, and nothing is written.
    const std::string schmal = box.Path("work/narrow.rsb");
    // The source is still 140 pixels wide, so it is the width passed in that gets the call
    // refused.
    EXPECT_FALSE(Rsbsichern(quelle, 99, 100, pvtest::FileSandbox::Spec(schmal), 0, nullptr));
    EXPECT_FALSE(pvtest::FileSandbox::Exists(schmal));
    PrvDisposeGWorld(&quelle);
}

}  // namespace
