// The scientific grid readers: MRC volumes written by mrcfile (every
// section a frame, judged by mrcfile's own reading), HGT tiles written by
// GDAL (judged by GDAL's reading of the heights), NASA IMG labels, and the
// image plate scanners' two layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/core/Pixmaputil.h"
#include "formats/raster1/Raster1Readers.h"
#include "bridges/PrvGWorld.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "reader_messages.h"
#include "records/Bildrec.h"
#include "records/FilmFrameRecords.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "windows/CloseImage.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<UInt8>;

const char* const kPython = "/usr/bin/python3";
const char* const kGdalTranslate = "/usr/bin/gdal_translate";

// Climbs two levels from the fixtures directory to reach scripts. The define must not end in a
// slash, because parent_path would then strip only that slash and the path would end one level too
// low.
std::string Skript() {
    return (fs::path(PV_FIXTURES_DIR).parent_path().parent_path() / "scripts" / "medical-samples.py").string();
}

// The 8-bit indexes of a grey buffer, top row first.
Bytes Indizes(GWorldPtr gw, SInt32 breite, SInt32 hoehe) {
    Bytes b;
    pv::bridges::GWorldLock sperre(gw);
    for (SInt32 y = 0; y < hoehe; ++y) {
        const UInt8* z = Zeilenanfang(gw, y);
        // Takes breite bytes from the start of each row and so leaves out any padding behind them.
        // The result is packed, breite * hoehe bytes, and can be compared directly with a file's
        // samples. The buffer must have one byte a pixel.
        b.insert(b.end(), z, z + breite);
    }
    return b;
}

// Owns one image record for the length of a scope and frees it after a refused read as well. A
// Bild must not be copied, since both copies would free the same record.
struct Bild {
    Bildrec* bild = nullptr;
    Bild() { Initbildptr(bild); }
    ~Bild() { Fensterinhaltloeschen(bild); }
};

class ScienceGrids : public ::testing::Test {
protected:
    pvtest::TempDir ordner;
    pvtest::Messages meldungen;
};

TEST_F(ScienceGrids, MrcVolumesMatchMrcfile) {
    if (!pvtool::Ausfuehren({kPython, "-c", "import mrcfile, numpy"})) GTEST_SKIP() << "mrcfile is not installed";
    for (int modus : {0, 1, 2, 6}) {
        SCOPED_TRACE(modus);
        const fs::path mrc = ordner / ("v" + std::to_string(modus) + ".mrc"), pgm = ordner / "expected.pgm";
        ASSERT_TRUE(pvtool::Ausfuehren({kPython, Skript(), "mrc", mrc.string(), std::to_string(modus), "37", "23", "3"}));
        ASSERT_TRUE(pvtool::Ausfuehren({kPython, Skript(), "mrc-expected", mrc.string(), pgm.string()}));
        const Bytes erwartet = pvtool::Lesen(pgm);
        // The reference is three PGM pictures one after the other, each with a 13-byte header and
        // 37 * 23 = 851 samples, 2592 bytes in all.
        const std::size_t kopf = std::string("P5\n37 23\n255\n").size(), schnitt = 37 * 23;
        ASSERT_EQ(erwartet.size(), 3 * (kopf + schnitt));
        const Bytes datei = pvtool::Lesen(mrc);
        pvtest::Dateiblock block(datei);
        Bild b;
        ASSERT_TRUE(Mrcauspacken(b.bild, block.block, block.laenge, Str255("v.mrc"), 1, nullptr));
        EXPECT_EQ(b.bild->Bildbreite, 37);
        EXPECT_EQ(b.bild->Bildhoehe, 23);
        EXPECT_EQ(b.bild->Formatcode, FourCC(".MRC"));
        EXPECT_NE(pvtest::Kommentar(b.bild).find("made for the reader tests"), std::string::npos);
        // Cuts out the samples of section z without its header: section 1 runs from 864 + 13 = 877
        // up to 1728.
        auto abschnitt = [&](int z) { return Bytes(erwartet.begin() + long(z * (kopf + schnitt) + kopf),
                                                   erwartet.begin() + long((z + 1) * (kopf + schnitt))); };
        EXPECT_EQ(Indizes(b.bild->Bildgworld, 37, 23), abschnitt(0));
        ASSERT_EQ(b.bild->Filmframeanzahl, 3);
        EXPECT_EQ(b.bild->Filmtyp, FourCC(".MRC"));
        const auto* frames = reinterpret_cast<const Filmframeeintrag*>(*b.bild->Filmframes);
        for (int z = 0; z < 3; ++z) {
            EXPECT_EQ(frames[z].Frameverzoegerung, 500);
            EXPECT_EQ(Indizes(frames[z].Framegworld, 37, 23), abschnitt(z)) << "section " << z;
        }
        // A file that holds half of its sections shows those.
        Bytes halb(datei.begin(), datei.end() - long(schnitt * (modus == 0 ? 1 : modus == 2 ? 4 : 2)));
        // halb lacks the last 851 samples, 3404 bytes in mode 2, so two of the three sections are
        // whole. The volume is still accepted but gets no frames. The upper-case extension in the
        // call below is taken like the lower-case one.
        pvtest::Dateiblock halbblock(halb);
        Bild h;
        ASSERT_TRUE(Mrcauspacken(h.bild, halbblock.block, halbblock.laenge, Str255("v.MRC"), 1, nullptr));
        EXPECT_EQ(h.bild->Filmframeanzahl, 0);
        // Another extension is not this reader's.
        Bild x;
        // The same bytes as in the accepted call; only the name differs, so the refusal comes from
        // the extension.
        EXPECT_FALSE(Mrcauspacken(x.bild, block.block, block.laenge, Str255("v.map"), 1, nullptr));
    }
}

// A constant section has no range: it shows black, never a division by 0.
TEST_F(ScienceGrids, FlatMrcIsBlack) {
    Bytes d(1024 + 4 * 3 * 4, 0);
    auto le32 = [&](std::size_t o, UInt32 v) { for (int i = 0; i < 4; ++i) d[o + i] = UInt8(v >> (8 * i)); };
    // Little-endian header words: width 4, height 3, one section, and mode 2, whose samples are
    // 4-byte floats. They start behind the 1024 header bytes.
    le32(0, 4), le32(4, 3), le32(8, 1), le32(12, 2);
    const float f = 7.5f;
    for (std::size_t i = 1024; i < d.size(); i += 4) std::memcpy(&d[i], &f, 4);
    pvtest::Dateiblock block(d);
    Bild b;
    ASSERT_TRUE(Mrcauspacken(b.bild, block.block, block.laenge, Str255("flat.mrc"), 1, nullptr));
    for (UInt8 v : Indizes(b.bild->Bildgworld, 4, 3)) EXPECT_EQ(v, 0);
}

TEST_F(ScienceGrids, HgtTileFromGdal) {
    if (!pvtool::Vorhanden(kGdalTranslate) || !pvtool::Ausfuehren({kPython, "-c", "import numpy"}))
        GTEST_SKIP() << "GDAL is not installed";
    // An ASCII grid over the tile N45E006 with a missing value, turned into
    // SRTM HGT by GDAL and read back by GDAL as raw heights.
    const fs::path asc = ordner / "tile.asc", hgt = ordner / "N45E006.hgt", roh = ordner / "heights.raw";
    // Writes 1201 * 1201 heights, 1200 steps to a degree. The corner lies half a cell outside 6
    // and 45 degrees, so the centres of the outer cells fall on whole degrees. The value at row 5,
    // column 7 is marked as missing.
    const std::string programm =
        "import numpy as np, sys\n"
        "n=1201\n"
        "y,x=np.mgrid[0:n,0:n]\n"
        "h=(x*3-y*2+(x*y)%97).astype(np.int32)\n"
        "h[5,7]=-32768\n"
        "with open(sys.argv[1],'w') as f:\n"
        "  f.write('ncols %d\\nnrows %d\\nxllcorner %.10f\\nyllcorner %.10f\\ncellsize %.12f\\nNODATA_value -32768\\n'"
        " % (n,n,6-0.5/1200,45-0.5/1200,1/1200))\n"
        "  np.savetxt(f,h,fmt='%d')\n";
    ASSERT_TRUE(pvtool::Ausfuehren({kPython, "-c", programm, asc.string()}));
    ASSERT_TRUE(pvtool::Ausfuehren({kGdalTranslate, "-q", "-of", "SRTMHGT", asc.string(), hgt.string()}));
    // ENVI keeps its header in a file of its own, so this one is the bare samples: exactly 2 bytes
    // a height, which can be copied into SInt16 values as they are.
    ASSERT_TRUE(pvtool::Ausfuehren({kGdalTranslate, "-q", "-of", "ENVI", "-ot", "Int16", hgt.string(), roh.string()}));
    const Bytes hoehenbytes = pvtool::Lesen(roh);
    ASSERT_EQ(hoehenbytes.size(), 1201u * 1201u * 2u);
    std::vector<SInt16> hoehen(1201 * 1201);
    std::memcpy(hoehen.data(), hoehenbytes.data(), hoehenbytes.size());
    double tief = 1e9, hoch = -1e9;
    // The missing value must stay out of the range. With -32768 as the lowest height the real
    // ones, from -2400 up, would all land in the greys above 200.
    for (SInt16 v : hoehen)
        if (v != -32768) tief = std::min<double>(tief, v), hoch = std::max<double>(hoch, v);
    // Makes sure the gap survived both conversions; otherwise the case for missing heights below
    // would not be exercised.
    ASSERT_EQ(hoehen[5 * 1201 + 7], -32768);

    const Bytes datei = pvtool::Lesen(hgt);
    ASSERT_EQ(datei.size(), 2884802u);
    pvtest::Dateiblock block(datei);
    Bild b;
    bool abgebrochen = false;
    Str255 name("N45E006.hgt");
    ASSERT_TRUE(Hgtauspacken(b.bild, block.block, block.laenge, 0, name, nullptr, true, abgebrochen, nullptr));
    EXPECT_EQ(b.bild->Formatcode, FourCC(".HGT"));
    const Bytes grau = Indizes(b.bild->Bildgworld, 1201, 1201);
    for (std::size_t i = 0; i < grau.size(); ++i) {
        // A missing height counts as height 0 and is then scaled like the others. The lowest
        // height is -2400 (x 0, y 1200), so the gap turns out a middle grey near 100 and not
        // black.
        const double v = hoehen[i] == -32768 ? 0 : hoehen[i];
        const double e = std::clamp(std::round((v - tief) * 255 / (hoch - tief)), 0.0, 255.0);
        ASSERT_EQ(grau[i], UInt8(e)) << i;
    }
    EXPECT_EQ(*std::min_element(grau.begin(), grau.end()), 0);
    EXPECT_EQ(*std::max_element(grau.begin(), grau.end()), 255);
    // Other lengths, a flat tile (black, no division by 0).
    Bytes flach(2 * 3 * 3, 0x01);
    // 18 bytes are nine equal heights of 0x0101, a 3 by 3 square. The side follows from the
    // length, so a tile need not be 1201 wide.
    pvtest::Dateiblock flachblock(flach);
    Bild f;
    Str255 n2("flat.HGT");
    ASSERT_TRUE(Hgtauspacken(f.bild, flachblock.block, flachblock.laenge, 1, n2, nullptr, true, abgebrochen, nullptr));
    for (UInt8 v : Indizes(f.bild->Bildgworld, 3, 3)) EXPECT_EQ(v, 0);
    // 20 bytes are ten heights, which make no square, so there is no side length and the tile is
    // refused.
    Bytes schief(2 * 3 * 3 + 2, 0);
    pvtest::Dateiblock schiefblock(schief);
    Bild s;
    EXPECT_FALSE(Hgtauspacken(s.bild, schiefblock.block, schiefblock.laenge, 1, n2, nullptr, true, abgebrochen, nullptr));
}

TEST_F(ScienceGrids, NasaImgLabel) {
    std::string etikett = "LBLSIZE=64 FORMAT='BYTE' N1=5 N2=3 TYPE=IMAGE";
    // The label is filled with blanks up to the 64 bytes it declares in LBLSIZE, since the samples
    // start right behind that length.
    etikett.resize(64, ' ');
    Bytes d(etikett.begin(), etikett.end());
    for (int i = 0; i < 12; ++i) d.push_back(UInt8(i * 20));  // the last row is short
    pvtest::Dateiblock block(d);
    Bild b;
    bool abgebrochen = false;
    ASSERT_TRUE(Nasaimgauspacken(b.bild, block.block, block.laenge, 1, nullptr, abgebrochen));
    EXPECT_EQ(b.bild->Bildbreite, 5);
    EXPECT_EQ(b.bild->Bildhoehe, 3);
    EXPECT_EQ(b.bild->Formatname.str(), "NASA IMG");
    const Bytes grau = Indizes(b.bild->Bildgworld, 5, 3);
    // Twelve of the fifteen samples exist. They keep their values, 0 to 220 in steps of 20,
    // without a stretch to 255, and the three absent ones are 0.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(grau[std::size_t(i)], i < 12 ? i * 20 : 0) << i;
    const std::string kommentar = pvtest::Kommentar(b.bild);
    EXPECT_NE(kommentar.find("FORMAT = 'BYTE'"), std::string::npos) << kommentar;
    EXPECT_NE(kommentar.find("N1 = 5"), std::string::npos);
    Bytes ohne(d);
    // With the first letter changed the block no longer begins with LBLSIZE, and this alone makes
    // the reader refuse it.
    ohne[0] = 'X';
    pvtest::Dateiblock ohneblock(ohne);
    Bild o;
    EXPECT_FALSE(Nasaimgauspacken(o.bild, ohneblock.block, ohneblock.laenge, 1, nullptr, abgebrochen));
}

// VICAR labels as GDAL writes them (16- and 32-bit integers, floats, little
// endian, the size in NS and NL as well) and as ImageMagick writes them (N1
// and N2 left 0): the samples stretched from their smallest to their largest
// value, as numpy works it out from GDAL's own array.
TEST_F(ScienceGrids, NasaImgOfGdalAndImageMagick) {
    if (!pvtool::Ausfuehren({kPython, "-c", "from osgeo import gdal; import numpy"})) GTEST_SKIP() << "GDAL is not installed";
    // Byte samples are expected as they are and the other kinds stretched, rounded by adding 0.5
    // and taking the floor. Setting ds to None closes the data set, which writes the file out
    // before the test reads it. The fixed seed keeps the samples the same from run to run.
    const std::string programm =
        "import sys, numpy as np\n"
        "from osgeo import gdal\n"
        "gdal.UseExceptions()\n"
        "kind = {'half': (gdal.GDT_Int16, np.int16), 'full': (gdal.GDT_Int32, np.int32),"
        " 'real': (gdal.GDT_Float32, np.float32), 'byte': (gdal.GDT_Byte, np.uint8)}[sys.argv[1]]\n"
        "rng = np.random.default_rng(3)\n"
        "a = (rng.normal(40, 30, (23, 37)) * (200 if sys.argv[1] == 'full' else 1)).astype(kind[1])\n"
        "ds = gdal.GetDriverByName('VICAR').Create(sys.argv[2], 37, 23, 1, kind[0])\n"
        "ds.GetRasterBand(1).WriteArray(a); ds = None\n"
        "f = a.astype(np.float64); lo, hi = f.min(), f.max()\n"
        "e = a.astype(np.uint8) if sys.argv[1] == 'byte' else np.clip(np.floor((f - lo) * 255 / (hi - lo) + 0.5), 0, 255).astype(np.uint8)\n"
        "open(sys.argv[3], 'wb').write(e.tobytes())\n";
    for (const char* art : {"byte", "half", "full", "real"}) {
        SCOPED_TRACE(art);
        const fs::path img = ordner / (std::string(art) + ".img"), erwartet = ordner / (std::string(art) + ".grey");
        ASSERT_TRUE(pvtool::Ausfuehren({kPython, "-c", programm, art, img.string(), erwartet.string()}));
        pvtest::Dateiblock block(pvtool::Lesen(img));
        Bild b;
        bool abgebrochen = false;
        ASSERT_TRUE(Nasaimgauspacken(b.bild, block.block, block.laenge, 1, nullptr, abgebrochen));
        EXPECT_EQ(b.bild->Bildbreite, 37);
        EXPECT_EQ(b.bild->Bildhoehe, 23);
        EXPECT_EQ(Indizes(b.bild->Bildgworld, 37, 23), pvtool::Lesen(erwartet));
    }
    // ImageMagick's label: N1=0 N2=0, the size in NS and NL only.
    if (pvtool::Vorhanden(pvtool::kConvert)) {
        const fs::path quelle = ordner / "im.pgm", img = ordner / "im.img";
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "19x7", "gradient:white-black", "-depth", "8",
                                        "pgm:" + quelle.string()}));
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, quelle.string(), "VICAR:" + img.string()}));
        pvtest::Dateiblock block(pvtool::Lesen(img));
        Bild b;
        bool abgebrochen = false;
        ASSERT_TRUE(Nasaimgauspacken(b.bild, block.block, block.laenge, 1, nullptr, abgebrochen));
        const Bytes pgm = pvtool::Lesen(quelle);
        // The last 19 * 7 = 133 bytes of the PGM are its samples, so its header need not be
        // parsed.
        EXPECT_EQ(Indizes(b.bild->Bildgworld, 19, 7), Bytes(pgm.end() - 19 * 7, pgm.end()));
    }
}

// The plate readers: a sample's eight high bits, with white first.
TEST_F(ScienceGrids, FujiPlates) {
    struct Fall {
        int bits;
        UInt16 probe;
        UInt8 grau;
    };
    // The grey is the top eight bits of a sample of the given depth: 0x0234 with 10 bits gives
    // 0x234 >> 2 = 0x8D, 0x0ABC with 12 bits gives 0xAB. The 8-bit row holds its value in the high
    // byte, the only one written for it.
    const Fall faelle[] = {{16, 0x1234, 0x12}, {10, 0x0234, 0x8D}, {12, 0x0ABC, 0xAB}, {8, 0x9900, 0x99}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.bits);
        const std::string kopf = "BAS_IMAGE_FILE\r\nx\r\ny\r\n100\r\n100\r\n" + std::to_string(f.bits) +
                                 "\r\n3\r\n2\r\nS4000\r\nz\r\n";
        // The header is plate.a.inf and its samples are in plate.IMG, so the reader has to drop
        // more than the last extension to find them.
        const fs::path kopfdatei = ordner / "plate.a.inf";
        pvtool::Schreiben(kopfdatei, Bytes(kopf.begin(), kopf.end()));
        Bytes proben;
        for (int i = 0; i < 6; ++i) {
            proben.push_back(UInt8(f.probe >> 8));
            if (f.bits > 8) proben.push_back(UInt8(f.probe));
        }
        pvtool::Schreiben(ordner / "plate.IMG", proben);
        FSSpec spec{};
        ASSERT_EQ(pv::files::PathToSpec(kopfdatei.string(), spec), noErr);
        const Bytes datei = pvtool::Lesen(kopfdatei);
        pvtest::Dateiblock block(datei);
        Bild b;
        bool abgebrochen = false;
        ASSERT_TRUE(Fujiimgauspacken(b.bild, block.block, block.laenge, spec, 1, nullptr, abgebrochen));
        EXPECT_EQ(b.bild->Formatcode, FourCC("TEXT"));
        const Bytes grau = Indizes(b.bild->Bildgworld, 3, 2);
        // The index is the sample's byte itself, and the reversal lies in the colours: index 0x12
        // is 18 and shows as 255 - 18 = 237.
        for (UInt8 v : grau) EXPECT_EQ(v, f.grau);
        // A larger sample is darker.
        EXPECT_EQ(pvtest::Rgbapixel(b.bild)[0], UInt8(255 - f.grau));
        const std::string kommentar = pvtest::Kommentar(b.bild);
        EXPECT_NE(kommentar.find("RESOLUTION: 100*100\xC2\xB5m"), std::string::npos) << kommentar;
        EXPECT_NE(kommentar.find("SENSITIVITY: S4000"), std::string::npos);
    }
    // The samples in a lower-case "img" file, as copies from other systems
    // name it, are found too.
    {
        // The lines end in LF alone here, where the plates above use CR LF; both must be read.
        const std::string kopf = "BAS_IMAGE_FILE\nx\ny\n100\n100\n8\n3\n2\nS\nz\n";
        const fs::path kopfdatei = ordner / "lower.inf";
        pvtool::Schreiben(kopfdatei, Bytes(kopf.begin(), kopf.end()));
        pvtool::Schreiben(ordner / "lower.img", Bytes(6, 0x40));
        FSSpec spec{};
        ASSERT_EQ(pv::files::PathToSpec(kopfdatei.string(), spec), noErr);
        pvtest::Dateiblock block(pvtool::Lesen(kopfdatei));
        Bild b;
        bool abgebrochen = false;
        ASSERT_TRUE(Fujiimgauspacken(b.bild, block.block, block.laenge, spec, 1, nullptr, abgebrochen));
        for (UInt8 v : Indizes(b.bild->Bildgworld, 3, 2)) EXPECT_EQ(v, 0x40);
    }
    // Seven bits are refused; so is a header whose samples are missing.
    const std::string sieben = "BAS_IMAGE_FILE\nx\ny\n1\n1\n7\n3\n2\nS\nz\n";
    // No sample file is written beside seven.inf, so this one call has both grounds for a refusal.
    const fs::path d7 = ordner / "seven.inf";
    pvtool::Schreiben(d7, Bytes(sieben.begin(), sieben.end()));
    FSSpec spec7{};
    ASSERT_EQ(pv::files::PathToSpec(d7.string(), spec7), noErr);
    pvtest::Dateiblock block7(pvtool::Lesen(d7));
    Bild b7;
    bool abgebrochen = false;
    EXPECT_FALSE(Fujiimgauspacken(b7.bild, block7.block, block7.laenge, spec7, 1, nullptr, abgebrochen));

    // The samples with the header in the resource fork.
    const fs::path plate = ordner / "plate.bas";
    Bytes roh = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    pvtool::Schreiben(plate, roh);
    FSSpec spec{};
    ASSERT_EQ(pv::files::PathToSpec(plate.string(), spec), noErr);
    FSpCreateResFile(&spec, FourCC("PXVN"), FourCC("FujA"), 0);
    const ResFileRefNum gabel = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_GE(gabel, 0);
    Handle h = NewHandleClear(4096);
    // Writes a field as a Pascal string, its length byte first. The text must have at most 255
    // characters and end inside the 4096 bytes, as nothing here checks it.
    auto feld = [&](std::size_t o, const std::string& t) {
        (*h)[o] = char(t.size());
        std::memcpy(*h + o + 1, t.data(), t.size());
    };
    // Numbers are stored as text. 1280 holds the 16 bits, 1536 the width 3 and 1792 the height 1,
    // which match the three 16-bit samples in the data.
    feld(768, "50"), feld(1024, "50"), feld(1280, "16"), feld(1536, "3"), feld(1792, "1"), feld(2048, "S1000");
    feld(2560, "2024-01-02"), feld(3328, "BAS-5000"), feld(3584, "phantom");
    // AddResource hands the block over to the resource file, and CloseResFile writes it out and
    // frees it, so h must not be used or disposed of afterwards. The fork has to be closed before
    // the reader opens the file.
    AddResource(h, FourCC("fff1"), 128, Str255());
    CloseResFile(gabel);
    pvtest::Dateiblock block(roh);
    Bild b;
    ASSERT_TRUE(Fujiauspacken(b.bild, block.block, block.laenge, spec, 1, nullptr, abgebrochen));
    EXPECT_EQ(b.bild->Formatcode, FourCC("FujA"));
    EXPECT_EQ(Indizes(b.bild->Bildgworld, 3, 1), (Bytes{0x12, 0x56, 0x9A}));
    const std::string kommentar = pvtest::Kommentar(b.bild);
    EXPECT_NE(kommentar.find("READER: BAS-5000"), std::string::npos) << kommentar;
    EXPECT_NE(kommentar.find("COMMENT: phantom"), std::string::npos);
    // Not for the browser's previews; not without the resource.
    Bild v;
    EXPECT_FALSE(Fujiauspacken(v.bild, block.block, block.laenge, spec, 4, nullptr, abgebrochen));
    Bild r;
    // spec7 names a file without this resource, while the block is the one accepted above, so the
    // missing resource makes the difference.
    EXPECT_FALSE(Fujiauspacken(r.bild, block.block, block.laenge, spec7, 1, nullptr, abgebrochen));
}

}  // namespace
