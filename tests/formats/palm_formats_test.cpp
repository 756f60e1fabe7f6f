// Palm databases and bitmaps: files netpbm makes (image-viewer databases
// and Palm OS bitmaps) open as netpbm decodes them; what our TinyViewer
// writer makes netpbm reads back exactly; every Palm writer's file reads
// back to the picture written; the codings against their worked examples;
// the container's limits, damaged offsets and failed writes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/raster2/PalmDatabase.h"
#include "formats/raster2/PalmWriters.h"
#include "formats/raster2/Raster2Readers.h"
#include "foundation/Geometry.h"
#include "foundation/Offscreen.h"
#include "foundation/TempFiles.h"
#include "platform/files/Files.h"
#include "platform/files/WriteFailure.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "support/reader_result.h"
#include "support/settings_state.h"
#include "support/temp_dir.h"
#include "support/writer_fixture.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<UInt8>;
using pvtest::Gelesen;

// The tools are named by absolute path, so the PATH of the test run plays no part; each test that
// needs them asks AlleVorhanden first and skips itself when one is absent.
const char* const kPamtopdbimg = "/usr/bin/pamtopdbimg";
const char* const kPdbimgtopam = "/usr/bin/pdbimgtopam";
const char* const kPnmtopalm = "/usr/bin/pnmtopalm";
const char* const kPalmtopnm = "/usr/bin/palmtopnm";

// Gelesen hands its reader a record, the bytes and their length; these two adapters fix the
// remaining arguments, so the same reading runs in each test that uses them.
bool Viewerlesen(Bildrec* b, Ptr p, SInt32 n) { return Fireviewerpdbauspacken(b, p, n, 1, nullptr); }
// The name is part of the input here: the reader takes data by the file name's ending, and
// "bild.stream" has an accepted one. The last check of the netpbm bitmap test gives the same kind
// of data the name "x.bin" and expects a refusal.
bool Bitmaplesen(Bildrec* b, Ptr p, SInt32 n) {
    return Palmnativeimageauspacken(b, p, n, Str255("bild.stream"), 1, nullptr);
}

// A source image whose pixel buffer carries the record's palette.
Bildrec* Palmquelle(SInt32 breite, SInt32 hoehe, SInt16 tiefe, const std::function<RGBColor(int)>& farbe,
                const std::function<UInt32(SInt32, SInt32)>& wert) {
    // The new record belongs to the caller; the tests pass it straight to Halten. farbe is asked
    // for a colour per palette index, wert for the pixel value at x, y.
    Bildrec* b = nullptr;
    Initbildptr(b);
    b->Bildbreite = breite;
    b->Bildhoehe = hoehe;
    b->Bildtiefe = tiefe;
    // All 256 entries are filled whatever the depth, so farbe must answer for indices the picture
    // never uses. They have to be set before the pixel buffer is made, since the palette is handed
    // over in that call.
    for (int i = 0; i < 256; ++i) b->Bildpalette[i] = farbe(i);
    // EXPECT and not ASSERT: gtest's ASSERT macros return without a value and do not compile in a
    // function that returns a pointer.
    EXPECT_EQ(Prvnewgworldandctab(&b->Bildgworld, breite, hoehe, tiefe, b->Bildpalette, &b->Bildfarbtabelle), 0);
    pvtest::Pixelfuellen(b->Bildgworld, breite, hoehe, wert);
    return b;
}
// An even grey ramp from white at index 0 to black at stufen - 1; higher indices stay black
// through the min. With 4 levels the indices 0 to 3 give 255, 170, 85 and 0. stufen must be at
// least 2, or the division is by zero.
RGBColor Palmgrau(int stufen, int i) {
    const int g = 255 - std::min(i, stufen - 1) * 255 / (stufen - 1);
    return pvtest::Rgb8(g, g, g);
}

// The source's picture in the top-left corner of a white w x h picture.
pvtest::Rgbabild Palmaufweiss(const Bildrec* q, SInt32 w, SInt32 h) {
    // w and h must be no smaller than the source, because the rows are copied without clipping.
    // With w and h equal to the source's size the result is simply the source's picture.
    pvtest::Rgbabild b;
    b.breite = w, b.hoehe = h;
    // 255 in each of the four channels makes the background opaque white, which is what the
    // formats' padding columns and rows are expected to show.
    b.rgba.assign(std::size_t(w) * std::size_t(h) * 4, 255);
    const Bytes quelle = pvtest::Rgbapixel(q);
    // Copied row by row because the two pictures may differ in width: the target advances by w
    // pixels a row, the source by its own width.
    for (SInt32 y = 0; y < q->Bildhoehe; ++y)
        std::memcpy(b.rgba.data() + (std::size_t(y) * std::size_t(w)) * 4, quelle.data() + std::size_t(y) * q->Bildbreite * 4,
                    std::size_t(q->Bildbreite) * 4);
    return b;
}

// A Palm database by hand: header, record list, records.
Bytes Palmdatenbank(const char (&typ)[5], const char (&ersteller)[5], const std::vector<Bytes>& saetze,
                const std::vector<UInt8>& attribute = {}) {
    // The result is the smallest well-formed file: a 78-byte header, 8 bytes for each record's
    // entry, then the records back to back in list order.
    Bytes aus;
    pv::palm::Kopfwerte k;
    k.name = "test";
    // The parameters are references to arrays of five, so only a four-character code with its
    // closing zero compiles.
    k.typ = FourCC(typ);
    k.ersteller = FourCC(ersteller);
    k.anzahl = UInt16(saetze.size());
    pv::palm::Kopfschreiben(aus, k);
    // The first record starts right after the list, with no filler. Two records of 40 bytes give
    // the offsets 78 + 16 = 94 and 134. These must match the order in which the loop below appends
    // the data.
    UInt32 offset = UInt32(78 + 8 * saetze.size());
    for (std::size_t i = 0; i < saetze.size(); ++i) {
        // Records beyond the end of the attribute list get 0x40, so most callers can leave the
        // list out; the screen shot test passes its own to mark where a picture begins.
        pv::palm::Satzeintrag(aus, offset, i < attribute.size() ? attribute[i] : 0x40, UInt32(i));
        offset += UInt32(saetze[i].size());
    }
    for (const Bytes& s : saetze) aus.insert(aus.end(), s.begin(), s.end());
    return aus;
}

// Shared ground for the tests that write files or change settings. The base supplies the paths and
// file specs; this class adds source images for the outside tools and a folder for what they
// produce.
class PalmFormats : public pvtest::WriterTest {
protected:
    void SetUp() override {
        WriterTest::SetUp();
        // Switched off before each test, after the base's own set-up: the FireViewer test compares
        // colours with a deviation of 0, which a dithered picture would not meet.
        G_origingParameterPtr->Savefireviewerdither = 0;
    }
    Bildrec* Halten(Bildrec* b) { return Behalten(b); }
    // A PGM of the given grey levels (0 black) or a PBM.
    fs::path Netpbmbild(const std::string& name, int stufen, SInt32 breite, SInt32 hoehe) {
        const fs::path p = fs::path(Pfad(name));
        // Two levels give a raw bitmap, where a set bit is black, and other counts a raw greymap.
        // The bitmap header has no line for the highest value, so that line is added only for
        // greymaps.
        std::string kopf = stufen == 2 ? "P4\n" : "P5\n";
        kopf += std::to_string(breite) + " " + std::to_string(hoehe) + "\n";
        if (stufen != 2) kopf += std::to_string(stufen - 1) + "\n";
        Bytes b(kopf.begin(), kopf.end());
        for (SInt32 y = 0; y < hoehe; ++y) {
            if (stufen == 2) {
                // Each bitmap row is packed eight pixels to a byte, highest bit first, and begins
                // on a new byte. At 61 pixels a row takes 8 bytes and the last 3 bits stay 0, as
                // the inner loop stops at the width. The first byte of row 0 is 0xA5: pixels 0, 2,
                // 5 and 7 are set.
                for (SInt32 x = 0; x < breite; x += 8) {
                    UInt8 byte = 0;
                    for (int i = 0; i < 8 && x + i < breite; ++i)
                        if (((x + i) * 3 + y) % 5 < 2) byte |= UInt8(0x80 >> i);
                    b.push_back(byte);
                }
            } else {
                // The remainder keeps each sample at or below the highest value in the header,
                // stufen - 1. As that is at most 255 for the counts used here, one byte a sample
                // is enough. The factor on y shifts the rows against each other, so mixed-up rows
                // would show.
                for (SInt32 x = 0; x < breite; ++x) b.push_back(UInt8((x + y * 3) % stufen));
            }
        }
        pvtool::Schreiben(p, b);
        return p;
    }
    // The writers' option dialogs store their places as they close.
    pvtest::KeptSettings behalten_;
    // Takes the files the outside tools write, their decoded pictures and the relabelled copies,
    // apart from the files reached through Pfad.
    pvtest::TempDir ordner_;
};

// netpbm makes the database, then its own decoder and our reader each decode that same file. The
// decoder's picture is the yardstick, so the test does not depend on how the grey levels were
// mapped when the file was made.
TEST_F(PalmFormats, ViewerDatabasesOfNetpbmOpenAsNetpbmReadsThem) {
    if (!pvtool::AlleVorhanden({kPamtopdbimg, kPdbimgtopam})) GTEST_SKIP() << "netpbm is not installed";
    struct Fall {
        const char* name;
        int stufen;
        std::vector<std::string> optionen;
    };
    // Each of the three depths comes once plain and once coded. Sixteen levels need the option for
    // 4-bit pixels; the four-level sources go without it and are expected back at 2 bits.
    for (const Fall& f : {Fall{"mono", 2, {}}, Fall{"mono-packed", 2, {"-compressed"}}, Fall{"grey", 4, {}},
                          Fall{"grey-packed", 4, {"-compressed"}}, Fall{"grey16", 16, {"-4depth"}},
                          Fall{"grey16-packed", 16, {"-4depth", "-compressed"}}}) {
        SCOPED_TRACE(f.name);
        const fs::path quelle = Netpbmbild(std::string(f.name) + ".pnm", f.stufen, 160, 37);
        const fs::path pdb = ordner_.Path() / (std::string(f.name) + ".pdb");
        std::vector<std::string> a = {kPamtopdbimg};
        a.insert(a.end(), f.optionen.begin(), f.optionen.end());
        a.push_back(quelle.string());
        // The second argument names the file that receives the tool's standard output, which is
        // where these netpbm tools put their result.
        ASSERT_TRUE(pvtool::Ausfuehren(a, pdb.string()));
        const fs::path zurueck = ordner_.Path() / (std::string(f.name) + ".pam");
        ASSERT_TRUE(pvtool::Ausfuehren({kPdbimgtopam, pdb.string()}, zurueck.string()));
        Gelesen g(pvtool::Lesen(pdb), Viewerlesen);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildtiefe, f.stufen == 2 ? 1 : f.stufen == 4 ? 2 : 4);
        EXPECT_EQ(pvtest::Abweichung(g.Bild(), pvtest::ImageMagickRgba(zurueck, ordner_.Path())), 0);
    }
}

// ImageMagick writes viewer databases with version 0: kind 2 (its grey
// palettes of up to 16 levels) holds 4-bit grey as with the later versions,
// beside 2-bit (kind 0) and 1-bit pictures; 61 pixels wide, stored as 64.
TEST_F(PalmFormats, ViewerDatabasesOfImageMagickOpenAsNetpbmReadsThem) {
    if (!pvtool::AlleVorhanden({pvtool::kConvert, kPdbimgtopam})) GTEST_SKIP() << "ImageMagick or netpbm is missing";
    struct Fall {
        const char* name;
        int stufen;
        std::vector<std::string> optionen;
        SInt16 tiefe;
        UInt8 art;  // the kind byte ImageMagick writes
    };
    // The 256-level source is expected at 4 bits and kind 2 like the 16-level ones.
    const Fall faelle[] = {{"palette16", 16, {"-type", "Palette"}, 4, 2},
                           {"palette16-compress-none", 16, {"-type", "Palette", "-compress", "none"}, 4, 2},
                           {"palette256", 256, {"-type", "Palette", "-depth", "8"}, 4, 2},
                           {"grey4", 4, {"-colors", "4"}, 2, 0},
                           {"mono", 2, {}, 1, 0xFF}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const fs::path quelle = Netpbmbild(std::string(f.name) + ".pnm", f.stufen, 61, 47);
        const fs::path pdb = ordner_.Path() / (std::string(f.name) + ".pdb");
        std::vector<std::string> a = {pvtool::kConvert, quelle.string()};
        a.insert(a.end(), f.optionen.begin(), f.optionen.end());
        // The prefix chooses ImageMagick's format by name, whatever the file's extension suggests.
        // The tool writes the file itself, so no output file is passed to Ausfuehren.
        a.push_back("PDB:" + pdb.string());
        ASSERT_TRUE(pvtool::Ausfuehren(a));
        // The variant: version 0 with run-length coding (byte 1), this kind.
        const Bytes datei = pvtool::Lesen(pdb);
        // Bytes 78 to 81 are read next, so the file must reach past them.
        ASSERT_GT(datei.size(), 82u);
        // The first entry of the record list follows the 78-byte header and starts with the
        // record's offset, highest byte first.
        const std::size_t satz = std::size_t(datei[78]) << 24 | std::size_t(datei[79]) << 16 | datei[80] << 8 | datei[81];
        ASSERT_GT(datei.size(), satz + 34);
        // These two checks guard the test itself: should ImageMagick write another version or
        // kind, the case fails here instead of passing without having tried the variant it is
        // meant for.
        EXPECT_EQ(datei[satz + 32], 1);
        EXPECT_EQ(datei[satz + 33], f.art);
        const fs::path zurueck = ordner_.Path() / (std::string(f.name) + ".pam");
        ASSERT_TRUE(pvtool::Ausfuehren({kPdbimgtopam, pdb.string()}, zurueck.string()));
        Gelesen g(datei, Viewerlesen);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildtiefe, f.tiefe);
        EXPECT_EQ(g.bild->Bildbreite, 64);
        EXPECT_EQ(pvtest::Abweichung(g.Bild(), pvtest::ImageMagickRgba(zurueck, ordner_.Path())), 0);
    }
}

TEST_F(PalmFormats, TinyViewerFilesAreReadBackByNetpbmExactly) {
    if (!pvtool::AlleVorhanden({kPdbimgtopam, pvtool::kConvert})) GTEST_SKIP() << "netpbm is not installed";
    // 37 and 30 pixels are chosen because neither fills a whole storage unit, so the padding at
    // the right edge is part of what is checked.
    Bildrec* mono = Halten(Palmquelle(37, 21, 1, [](int i) { return Palmgrau(2, i); },
                                  [](SInt32 x, SInt32 y) { return UInt32((x * 3 + y) % 5 < 2); }));
    // An 8-bit record that uses only four grey levels; the width expected below shows that it is
    // stored in groups of four pixels.
    Bildrec* grau = Halten(Palmquelle(30, 9, 8, [](int i) { return Palmgrau(4, i); },
                                  [](SInt32 x, SInt32 y) { return UInt32((x + 2 * y) % 4); }));
    // Both values of the compression setting run for both sources, giving four files whose names
    // carry depth and setting.
    for (SInt32 stufe : {0, 1}) {
        G_origingParameterPtr->Savetinyviewercompression = stufe;
        for (Bildrec* q : {mono, grau}) {
            const std::string name = "tiny" + std::to_string(q->Bildtiefe) + "-" + std::to_string(stufe) + ".pdb";
            SCOPED_TRACE(name);
            ASSERT_TRUE(Tinyviewerpdbeinpacken(q, q->Bildgworld, q->Bildbreite, q->Bildhoehe, Spec(name),
                                               Str255(name), 1, nullptr));
            // Stored widths are rounded up: 1-bit rows to 16 pixels, so 37 becomes 48, and grey
            // rows to 4 pixels, so 30 becomes 32. The columns added must come back white, hence
            // the picture on a white ground.
            const SInt32 w = (q->Bildbreite + 15) / 16 * 16;
            const pvtest::Rgbabild erwartet = Palmaufweiss(q, q->Bildtiefe == 1 ? w : (q->Bildbreite + 3) / 4 * 4, q->Bildhoehe);
            const fs::path pam = ordner_.Path() / (name + ".pam");
            // netpbm reads the picture of viewer databases made for FireViewer
            // (creator 'View'): it judges a copy relabelled so.
            Bytes fuernetpbm = pvtool::Lesen(Pfad(name));
            // The creator code lies at bytes 64 to 67, right after the type at 60. Exactly four
            // bytes are copied, as the literal's closing zero would overwrite the byte behind the
            // field.
            std::memcpy(fuernetpbm.data() + 64, "View", 4);
            const fs::path kopie = ordner_.Path() / (name + ".view.pdb");
            pvtool::Schreiben(kopie, fuernetpbm);
            ASSERT_TRUE(pvtool::Ausfuehren({kPdbimgtopam, kopie.string()}, pam.string()));
            EXPECT_EQ(pvtest::Abweichung(pvtest::ImageMagickRgba(pam, ordner_.Path()), erwartet), 0);
            // Our reader gets the file as written, not the relabelled copy, and so has to accept
            // TinyViewer's own creator.
            Gelesen g(pvtool::Lesen(Pfad(name)), Viewerlesen);
            ASSERT_TRUE(g.ok);
            EXPECT_EQ(pvtest::Abweichung(g.Bild(), erwartet), 0);
            // The format code tells the two viewers apart: files of the FireViewer writer are
            // expected to give "PDB " from the same reader.
            EXPECT_EQ(g.bild->Formatcode, FourCC("KSic"));
        }
    }
}

TEST_F(PalmFormats, PalmBitmapsOfNetpbmOpenAsNetpbmReadsThem) {
    if (!pvtool::AlleVorhanden({kPnmtopalm, kPalmtopnm, pvtool::kConvert})) GTEST_SKIP() << "netpbm is not installed";
    // At 45 pixels no row ends on a round boundary: 1-bit rows need 6 bytes with 3 bits unused,
    // 4-bit rows 22.5 bytes. A reader that got the row length wrong would skew the picture.
    const fs::path mono = Netpbmbild("m.pbm", 2, 45, 11);
    const fs::path grau = Netpbmbild("g.pgm", 16, 45, 11);
    const fs::path grau4 = Netpbmbild("g4.pgm", 4, 45, 11);
    const fs::path farbe = ordner_.Path() / "f.ppm";
    {
        // Few colours, so that they fit a colour table.
        std::string kopf = "P6\n45 11\n255\n";
        Bytes b(kopf.begin(), kopf.end());
        // Red takes 3 values, green 2 and blue 4, so there are at most 24 different colours.
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 45; ++x) b.insert(b.end(), {UInt8(x % 3 * 100), UInt8(y % 2 * 200), UInt8((x + y) % 4 * 60)});
        pvtool::Schreiben(farbe, b);
    }
    struct Fall {
        const char* name;
        fs::path quelle;
        std::vector<std::string> optionen;
    };
    // The first five cases cover the depths and both kinds of colour, the last three the codings.
    // The coded cases reuse sources that also appear plain, so a failure in one of them alone
    // points at its decoder.
    for (const Fall& f : {Fall{"mono", mono, {}}, Fall{"grey4", grau, {"-depth", "4"}},
                          Fall{"grey2", grau4, {"-depth", "2"}}, Fall{"table", farbe, {"-colormap"}},
                          Fall{"direct", farbe, {"-depth", "16"}},
                          Fall{"scanline", grau, {"-depth", "4", "-scanline_compression"}},
                          Fall{"rle", farbe, {"-colormap", "-rle_compression"}},
                          Fall{"packbits", farbe, {"-colormap", "-packbits_compression"}}}) {
        SCOPED_TRACE(f.name);
        const fs::path palm = ordner_.Path() / (std::string(f.name) + ".stream");
        std::vector<std::string> a = {kPnmtopalm};
        a.insert(a.end(), f.optionen.begin(), f.optionen.end());
        a.push_back(f.quelle.string());
        // A refusal by the tool is recorded as a failure, but the loop goes on, so the remaining
        // cases still run. An ASSERT would end the whole test at this point.
        if (!pvtool::Ausfuehren(a, palm.string())) {
            ADD_FAILURE() << "pnmtopalm refused the case";
            continue;
        }
        const fs::path zurueck = ordner_.Path() / (std::string(f.name) + ".pnm");
        ASSERT_TRUE(pvtool::Ausfuehren({kPalmtopnm, palm.string()}, zurueck.string()));
        Gelesen g(pvtool::Lesen(palm), Bitmaplesen);
        ASSERT_TRUE(g.ok);
        // One step of a 5-bit level is about 8 in 8-bit terms (255 / 31), which is the deviation
        // allowed for the direct colour case. The other cases must match exactly.
        const pvtest::Rgbabild netpbm = pvtest::ImageMagickRgba(zurueck, ordner_.Path());
        // 16-bit pixels keep 5 bits of green in the pixel buffers.
        EXPECT_LE(pvtest::Abweichung(g.Bild(), netpbm), std::string(f.name) == "direct" ? 8 : 0);
    }
    // Only files named as Palm bitmaps are taken: ".stream", or ".palm" as
    // other programs name them (Pillow's file read as palmtopnm reads it).
    if (pvtool::Vorhanden("/usr/bin/python3")) {
        const fs::path pil = ordner_.Path() / "pillow.palm", ppm = ordner_.Path() / "pillow.pnm";
        if (pvtool::Ausfuehren({"/usr/bin/python3", "-c",
                                "import sys\nfrom PIL import Image\nImage.open(sys.argv[1]).convert('1').save(sys.argv[2], 'PALM')",
                                grau.string(), pil.string()})) {
            ASSERT_TRUE(pvtool::Ausfuehren({kPalmtopnm, pil.string()}, ppm.string()));
            const std::string name = pil.filename().string();
            // Bitmaplesen cannot serve here, since it always passes a name ending in ".stream";
            // this reading has to go through the file's real name.
            Gelesen g(pvtool::Lesen(pil), [&name](Bildrec* b, Ptr p, SInt32 n) {
                return Palmnativeimageauspacken(b, p, n, Str255(name), 1, nullptr);
            });
            ASSERT_TRUE(g.ok);
            EXPECT_EQ(pvtest::Abweichung(g.Bild(), pvtest::ImageMagickRgba(ppm, ordner_.Path())), 0);
        }
    }
    // Uses the file the first case of the loop left behind. Its bytes opened there under an
    // accepted name, so the name alone is the reason for the refusal.
    Gelesen anders(pvtool::Lesen(ordner_.Path() / "mono.stream"),
                   [](Bildrec* b, Ptr p, SInt32 n) { return Palmnativeimageauspacken(b, p, n, Str255("x.bin"), 1, nullptr); });
    EXPECT_FALSE(anders.ok);
}

TEST_F(PalmFormats, FireViewerFilesReadBackAtEveryDepth) {
    Bildrec* mono = Halten(Palmquelle(100, 50, 1, [](int i) { return Palmgrau(2, i); },
                                  [](SInt32 x, SInt32 y) { return UInt32((x * 7 + y) % 3 == 0); }));
    // 170 and 161 pixels are wider than the 160 pixels the format fills up to and end within a
    // byte at 2 and 4 bits, so they test the rounding of wide rows.
    Bildrec* grau2 = Halten(Palmquelle(170, 20, 8, [](int i) { return Palmgrau(4, i); },
                                   [](SInt32 x, SInt32 y) { return UInt32(x / 3 + y) % 4; }));
    Bildrec* grau4 = Halten(Palmquelle(161, 30, 8, [](int i) { return Palmgrau(16, i); },
                                   [](SInt32 x, SInt32 y) { return UInt32(x + y) % 16; }));
    Bildrec* index = Halten(Palmquelle(51, 40, 8, [](int i) { return pvtest::Rgb8((i * 40) & 255, (i * 90) & 255, i * 7); },
                                   [](SInt32 x, SInt32 y) { return UInt32(x / 5 + y / 4) % 6; }));
    // 160 x 160 at 16 bits: rows of 320 bytes, 100 rows a record, two records.
    Bildrec* direkt = Halten(Palmquelle(160, 160, 16, [](int) { return RGBColor{}; },
                                    [](SInt32 x, SInt32 y) { return UInt32((x * 37 + y * 11) & 0x7FFF); }));
    // farben is the value for the colour setting and also goes into the file name; breite and
    // saetze are the stored width and the number of records expected.
    struct Fall {
        Bildrec* quelle;
        SInt32 farben, breite;
        SInt32 saetze;
    };
    for (SInt32 methode : {0, 1}) {
        // Narrower pictures are filled up to 160 pixels. Wider ones end on a two-byte boundary:
        // 170 pixels at 2 bits need 43 bytes, stored as 44, which is 176 pixels; 161 at 4 bits
        // need 81, stored as 82, which is 164.
        for (const Fall& f : {Fall{mono, 0, 160, 1}, Fall{grau2, 1, 176, 1}, Fall{grau4, 2, 164, 1},
                              Fall{index, 3, 160, 1}, Fall{direkt, 4, 160, 2}}) {
            G_origingParameterPtr->Savefireviewermethod = methode;
            G_origingParameterPtr->Savefireviewercolors = f.farben;
            const std::string name = "fv" + std::to_string(f.farben) + "-" + std::to_string(methode) + ".pdb";
            SCOPED_TRACE(name);
            ASSERT_TRUE(Fireviewerpdbeinpacken(f.quelle, f.quelle->Bildgworld, f.quelle->Bildbreite,
                                               f.quelle->Bildhoehe, Spec(name), Str255(name), 1, nullptr));
            const Bytes datei = pvtool::Lesen(Pfad(name));
            ASSERT_GE(datei.size(), 78u);
            // The record count is at bytes 76 and 77, high byte first. It is the same for both
            // methods, so coding the rows must not change how they are shared out among the
            // records.
            EXPECT_EQ((datei[76] << 8) | datei[77], f.saetze);
            Gelesen g(datei, Viewerlesen);
            ASSERT_TRUE(g.ok);
            EXPECT_EQ(g.bild->Formatcode, FourCC("PDB "));
            // Height is filled up to 160 rows as well, with white below the picture, while a
            // taller one would keep its own height.
            const SInt32 hoehe = std::max<SInt32>(f.quelle->Bildhoehe, 160);
            const pvtest::Rgbabild erwartet = Palmaufweiss(f.quelle, f.breite, hoehe);
            EXPECT_EQ(pvtest::Abweichung(g.Bild(), erwartet), 0);
            if (f.farben == 2 && pvtool::AlleVorhanden({kPdbimgtopam, pvtool::kConvert})) {
                // 16-level grey is a kind netpbm reads: it judges, stored and coded.
                const fs::path pam = ordner_.Path() / (name + ".pam");
                ASSERT_TRUE(pvtool::Ausfuehren({kPdbimgtopam, Pfad(name)}, pam.string()));
                EXPECT_EQ(pvtest::Abweichung(pvtest::ImageMagickRgba(pam, ordner_.Path()), erwartet), 0);
            }
            // The colours in between need no check of their own, as the comparison above already
            // covers each pixel. Palette components are 16 bits wide, hence the shift to compare
            // with 255.
            if (f.farben == 3) {
                // Entry 0 white, 255 black, the picture's colours in between.
                EXPECT_EQ(g.bild->Bildpalette[0].red >> 8, 255);
                EXPECT_EQ(g.bild->Bildpalette[255].red, 0);
            }
        }
    }
}

// A plain TEST without the fixture: the coders work on bytes in memory and need neither files nor
// settings.
TEST(PalmCodings, WorkedExamples) {
    auto fv = [](std::string_view s) {
        return pv::palm::Fireviewerkodieren(reinterpret_cast<const UInt8*>(s.data()), s.size());
    };
    // A count byte below 0x80 announces that many plus one literal bytes; from 0x80 on, the low
    // seven bits plus one say how often the next byte repeats. So 0x82 'B' stands for three Bs.
    EXPECT_EQ(fv("ABBBC"), (Bytes{0, 'A', 0x82, 'B', 0, 'C'}));
    // A run longer than one count byte can hold is split: 0xFF covers 128 bytes and 0xC7 the other
    // 72, together 200.
    const Bytes gleich(200, 9);
    EXPECT_EQ(pv::palm::Fireviewerkodieren(gleich.data(), gleich.size()), (Bytes{0xFF, 9, 0xC7, 9}));
    // TinyViewer codes runs of 3 or more; literals stop before a repeat.
    EXPECT_EQ(pv::palm::Tinyviewerkodieren(reinterpret_cast<const UInt8*>("AAABCC"), 6),
              (Bytes{0x82, 'A', 1, 'B', 'C', 0, 'C'}));
    // Here a repeat is written as the unit twice, then a byte with the number of further repeats.
    // Four fives are 5, 5, 2.
    auto pg = [](std::vector<UInt8> u) { return pv::palm::Pgpfkachelpacken(u.data(), u.size(), 1); };
    // Puts the length of the packed data in front as two bytes, high byte first. The size is taken
    // before the insertion, so it does not include the length field: {5, 5, 2, 7} becomes 0, 4, 5,
    // 5, 2, 7.
    auto mitlaenge = [](Bytes b) {
        b.insert(b.begin(), {UInt8(b.size() >> 8), UInt8(b.size())});
        return b;
    };
    EXPECT_EQ(pg({5, 5, 5, 5, 7}), mitlaenge({5, 5, 2, 7}));
    EXPECT_EQ(pg({5, 5}), mitlaenge({5, 5, 0}));
    EXPECT_EQ(pg({5, 5, 5}), mitlaenge({5, 5, 1}));
    // The count has to be there even when it is 0; without it the 7 would be taken for the number
    // of further repeats.
    EXPECT_EQ(pg({5, 5, 7}), mitlaenge({5, 5, 0, 7}));
    // One group reaches at most 2 + 255 = 257 units. The three left over start a new group of
    // their own: 5, 5, 1.
    EXPECT_EQ(pg(std::vector<UInt8>(260, 5)), mitlaenge({5, 5, 255, 5, 5, 1}));
    // Two-byte units compare whole.
    const Bytes zwei = {1, 2, 1, 2, 1, 3};
    // The pairs (1, 2), (1, 2) and (1, 3) are the units. The first two match and are followed by a
    // one-byte count of 0; the third stays literal although its first byte is the same.
    EXPECT_EQ(pv::palm::Pgpfkachelpacken(zwei.data(), zwei.size(), 2), mitlaenge({1, 2, 1, 2, 0, 1, 3}));
}

TEST_F(PalmFormats, TealPaintRoundTripsThroughTheModuleAndTheRecordParse) {
    Bildrec* mono = Halten(Palmquelle(160, 160, 1, [](int i) { return Palmgrau(2, i); },
                                  [](SInt32 x, SInt32 y) { return UInt32((x / 4 + y / 3) % 3 == 0); }));
    // One source fills the 160 x 160 page and the other is smaller and in colour, so the placing
    // on the page is checked as well as the colours.
    Bildrec* farbe = Halten(Palmquelle(80, 40, 8, [](int i) { return i % 2 ? pvtest::Rgb8(255, 0, 0) : pvtest::Rgb8(0, 0, 255); },
                                   [](SInt32 x, SInt32) { return UInt32(x % 2); }));
    for (SInt32 methode : {0, 1}) {
        G_origingParameterPtr->Savetealpaintmethod = methode;
        for (Bildrec* q : {mono, farbe}) {
            const std::string name = "tp" + std::to_string(q->Bildtiefe) + "-" + std::to_string(methode) + ".pdb";
            SCOPED_TRACE(name);
            ASSERT_TRUE(Tealpaintpdbeinpacken(q->Bildgworld, q->Bildbreite, q->Bildhoehe, Spec(name), Str255(name), 1,
                                              nullptr));
            const Bytes datei = pvtool::Lesen(Pfad(name));
            const FSSpec datei_spec = Spec(name);
            // An empty file spec leaves this reading nothing but the bytes in memory. The second
            // reading below gets the real file's spec, and both must arrive at the same picture.
            Gelesen eigen(datei, [](Bildrec* b, Ptr p, SInt32 n) {
                return Tealpaintpdbauspacken(b, p, n, 1, nullptr, FSSpec{}, nullptr);
            });
            ASSERT_TRUE(eigen.ok);
            EXPECT_EQ(eigen.bild->Bildbreite, 160);
            EXPECT_EQ(eigen.bild->Bildtiefe, q->Bildtiefe == 1 ? 1 : 8);
            if (q == mono) EXPECT_EQ(pvtest::Abweichung(eigen.Bild(), Palmaufweiss(q, 160, 160)), 0);
            if (q == farbe) {
                // The smaller picture keeps its size, centred on white; red and
                // blue become the palette's nearest, whose darkest level is 0x11.
                pvtest::Rgbabild erwartet;
                erwartet.breite = erwartet.hoehe = 160;
                erwartet.rgba.assign(160 * 160 * 4, 255);
                // Centring 80 x 40 on 160 x 160 leaves (160 - 40) / 2 = 60 rows above and (160 -
                // 80) / 2 = 40 columns at the left. As 40 is even, odd and even columns on the
                // page are also odd and even in the source.
                for (SInt32 y = 60; y < 100; ++y)
                    for (SInt32 x = 40; x < 120; ++x) {
                        UInt8* p = erwartet.rgba.data() + (std::size_t(y) * 160 + std::size_t(x)) * 4;
                        // Source columns alternate blue (even) and red (odd).
                        p[0] = x % 2 ? 255 : 0x11, p[1] = 0x11, p[2] = x % 2 ? 0x11 : 255;
                    }
                EXPECT_EQ(pvtest::Abweichung(eigen.Bild(), erwartet), 0);
            }
            Gelesen modul(datei, [&](Bildrec* b, Ptr p, SInt32 n) {
                return Tealpaintpdbauspacken(b, p, n, 1, nullptr, datei_spec, nullptr);
            });
            ASSERT_TRUE(modul.ok);
            EXPECT_EQ(modul.bild->Formatcode, FourCC("TlPt"));
            EXPECT_EQ(pvtest::Abweichung(modul.Bild(), eigen.Bild(), false), 0);
        }
    }
}

TEST_F(PalmFormats, MonkeyLogosAndCardsKeepPictureAndText) {
    Bildrec* q = Halten(Palmquelle(72, 28, 1, [](int i) { return Palmgrau(2, i); },
                               [](SInt32 x, SInt32 y) { return UInt32((x + y) % 3 == 0); }));
    // Longer than either kind of file can keep, so that the cut is visible: 32 characters remain
    // in a logo and 130 in a card.
    const std::string lang(140, 'k');
    q->Kommentarhdl = NewHandle(Size(lang.size()));
    // The handle holds the characters alone, without a closing zero; its size is the text's
    // length, which is also how the text is read back below.
    std::memcpy(*q->Kommentarhdl, lang.data(), lang.size());
    for (bool logo : {true, false}) {
        const std::string name = logo ? "logo.pdb" : "card.pdb";
        ASSERT_TRUE(Monkeylogocardeinpacken(q, q->Bildgworld, 72, 28, Spec(name), Str255(name), logo, 1, nullptr));
        const Bytes datei = pvtool::Lesen(Pfad(name));
        // The sizes differ by 224 bytes: a card has 14 more rows of 9 bytes, which is 126, and 98
        // more characters of text.
        EXPECT_EQ(datei.size(), logo ? 246u : 470u);
        Gelesen g(datei, [](Bildrec* b, Ptr p, SInt32 n) { return Monkeylogocardpdbauspacken(b, p, n, 1, nullptr); });
        ASSERT_TRUE(g.ok);
        // A logo holds only 14 of the source's 28 rows, so the full comparison further down is
        // left to the card.
        EXPECT_EQ(g.bild->Bildhoehe, logo ? 14 : 28);
        ASSERT_NE(g.bild->Kommentarhdl, nullptr);
        EXPECT_EQ(std::string(*g.bild->Kommentarhdl, GetHandleSize(g.bild->Kommentarhdl)), lang.substr(0, logo ? 32 : 130));
        if (!logo) EXPECT_EQ(pvtest::Abweichung(g.Bild(), Palmaufweiss(q, 72, 28)), 0);
    }
}

TEST(PalmReaders, ScreenShotsGrayPaintAndDrawItRecords) {
    // A bare screen of 6,400 bytes is 160 x 160 at 2 bits.
    Bytes bar(6400);
    // The values wrap around at 256 and only have to vary; this screen is judged by its size.
    for (std::size_t i = 0; i < bar.size(); ++i) bar[i] = UInt8(i * 7);
    Gelesen nackt(Palmdatenbank("DATA", "Sshk", {bar}), [](Bildrec* b, Ptr p, SInt32 n) {
        return Screenshothackpdbauspacken(b, p, n, 1, nullptr, nullptr);
    });
    ASSERT_TRUE(nackt.ok);
    EXPECT_EQ(nackt.bild->Bildtiefe, 2);
    EXPECT_EQ(nackt.bild->Bildbreite, 160);
    // A headed picture over three records, then a bare screen: two pictures.
    Bytes kopf = {0xFE, 0xFE, 0xDE, 0xDE, 0, 16, 0, 3, 8, 3};
    // Resizing keeps the ten header bytes just written and sets the rest to 0x33.
    kopf.resize(10 + 48 + 1024, 0x33);
    const Bytes teil(10, 1);
    Seitenanforderung seite{};
    // Four records must count as two pictures: the first three belong together and the last stands
    // alone. The page request is passed in so that the pages are counted.
    Gelesen zwei(Palmdatenbank("DATA", "Sshk", {kopf, teil, teil, bar}, {1, 0, 0, 0}), [&](Bildrec* b, Ptr p, SInt32 n) {
        return Screenshothackpdbauspacken(b, p, n, 1, nullptr, &seite);
    });
    ASSERT_TRUE(zwei.ok);
    EXPECT_EQ(zwei.bild->Seitenanzahl, 2);
    // Width and depth show which of the two was opened: the headed picture is 16 pixels wide at 8
    // bits, while the bare screen would give 160 at 2 bits.
    EXPECT_EQ(zwei.bild->Bildbreite, 16);
    EXPECT_EQ(zwei.bild->Bildtiefe, 8);

    // GrayPaint: width byte 80 is 160 pixels; column byte 0 comes first.
    Bytes gp(32 + 80 * 4, 0);
    gp[0] = 80, gp[1] = 4;
    gp[32] = 0xF0, gp[33] = 0x0F;
    Gelesen grau(Palmdatenbank("Data", "GrP?", {gp}), [](Bildrec* b, Ptr p, SInt32 n) {
        return Graypaintpdbauspacken(b, p, n, 1, nullptr, nullptr);
    });
    ASSERT_TRUE(grau.ok);
    EXPECT_EQ(grau.bild->Bildbreite, 160);
    std::vector<int> erste;
    // Collects the leftmost pixel of each row. The high half of a byte is the left pixel, so 0xF0
    // gives 15 in the first row; the others give 0.
    pvtest::Bildpunktedurchgehen(grau.bild, [&](SInt32 x, SInt32, const pvtest::Bildpunkt& p) {
        if (x == 0) erste.push_back(p.index);
    });
    EXPECT_EQ(erste, (std::vector<int>{15, 0, 0, 0}));

    // DrawIt: a coded record (pairs of count and value); a short stored one
    // leaves 0 past the end of the file.
    Gelesen gepackt(Palmdatenbank("Data", "DRaw", {{0xFE, 0xFD, 3, 7, 0, 9, 2, 8}}), [](Bildrec* b, Ptr p, SInt32 n) {
        return Drawitpdbauspacken(b, p, n, FSSpec{}, 1, nullptr, nullptr);
    });
    ASSERT_TRUE(gepackt.ok);
    std::vector<int> reihe;
    pvtest::Bildpunktedurchgehen(gepackt.bild, [&](SInt32 x, SInt32 y, const pvtest::Bildpunkt& p) {
        if (y == 0 && x < 6) reihe.push_back(p.index);
    });
    // After the two marker bytes the pairs read 3 x 7, 0 x 9 and 2 x 8. A count of 0 yields no
    // pixel, so the 9 must not appear, and the sixth pixel has no data left and stays 0.
    EXPECT_EQ(reihe, (std::vector<int>{7, 7, 7, 8, 8, 0}));
}

TEST(PalmContainer, LimitsAndDamagedOffsets) {
    const Bytes satz(40, 1);
    Bytes db = Palmdatenbank("DATA", "Sshk", {satz});
    auto lesen = [](const Bytes& d) {
        Gelesen g(d, [](Bildrec* b, Ptr p, SInt32 n) { return Screenshothackpdbauspacken(b, p, n, 1, nullptr, nullptr); });
        return g.ok;
    };
    // The unchanged database has to open first. Each copy below differs from it in one respect, so
    // a refusal can be put down to that change.
    EXPECT_TRUE(lesen(db));
    // Codes compare exactly; counts of 0, negative or above 1,023 are refused.
    Bytes klein = db;
    std::memcpy(klein.data() + 64, "sshk", 4);
    EXPECT_FALSE(lesen(klein));
    // 0xFFFF is the negative case, -1 as a signed 16-bit number, and 1,024 is the first count
    // above the limit.
    for (UInt16 n : {0, 0xFFFF, 1024}) {
        Bytes d = db;
        d[76] = UInt8(n >> 8), d[77] = UInt8(n);
        EXPECT_FALSE(lesen(d)) << n;
    }
    // A record list running past the data, and an offset past the end.
    Bytes kurz(db.begin(), db.begin() + 80);
    // 80 bytes end two bytes into the only list entry, which would run from 78 to 85.
    EXPECT_FALSE(lesen(kurz));
    Bytes weit = db;
    // Raises the offset from 86 to 0x7F000056. This is still positive as a signed number, so it
    // must be caught by comparing it with the size of the data.
    weit[78] = 0x7F;
    EXPECT_FALSE(lesen(weit));
    // A resource database may hold up to 4,096 entries.
    pv::palm::Datenbank r;
    // Resource entries take 10 bytes each, against 8 for records. The file consists of header and
    // list only, and 0x10, 0x00 is the count 4,096.
    Bytes res(78 + 10 * 4096, 0);
    std::memcpy(res.data() + 60, "IMVSIMVS", 8);
    res[76] = 0x10, res[77] = 0;
    EXPECT_TRUE(pv::palm::Datenbanklesen(res, FourCC("IMVS"), FourCC("IMVS"), true, r));
    // The same bytes taken as a record database are refused, since the count is far above 1,023.
    EXPECT_FALSE(pv::palm::Datenbanklesen(res, FourCC("IMVS"), FourCC("IMVS"), false, r));
    // A 32-character name fills the field without a terminating zero.
    Bytes feld;
    // 40 characters go in, and the 8 that do not fit are dropped; the field must not grow, as the
    // header's later fields have fixed places.
    pv::palm::Namenfeld(feld, std::string(40, 'n'));
    EXPECT_EQ(feld, Bytes(32, 'n'));
}

TEST_F(PalmFormats, PhotoDatabasesCarryTheJpegInBlocks) {
    ASSERT_NE(G_saveprefsptr, nullptr);
    Bildrec* q = Halten(Palmquelle(300, 200, 16, [](int) { return RGBColor{}; },
                               [](SInt32 x, SInt32 y) { return UInt32((x * 97 + y * 31) & 0x7FFF); }));
    // This value of the setting makes Palmeinpacken write a photo database, which it reports
    // through the code it hands back.
    G_origingParameterPtr->Savepalmmethod = 5;
    G_origingParameterPtr->Savepalmusepalmcreator = 1;
    OSType code = 0;
    SInt16 name = 0;
    ASSERT_TRUE(Palmeinpacken(q, q->Bildgworld, 300, 200, Spec("foto.pdb"), Str255("foto.pdb"), 1, nullptr, code, name));
    EXPECT_EQ(code, FourCC("Foto"));
    const Bytes datei = pvtool::Lesen(Pfad("foto.pdb"));
    ASSERT_GT(datei.size(), 100u);
    // The database carries the name of the picture inside it: the file's own name with its ending
    // changed to ".jpg".
    EXPECT_EQ(std::string(datei.begin(), datei.begin() + 8), std::string("foto.jpg"));
    const std::size_t n = (datei[76] << 8) | datei[77];
    ASSERT_GE(n, 1u);
    const std::size_t erster = (std::size_t(datei[78]) << 24) | (datei[79] << 16) | (datei[80] << 8) | datei[81];
    // Unlike the files built by Palmdatenbank, this writer leaves two bytes between the list and
    // the first record. With a single block the data begins at 78 + 8 + 2 = 88.
    EXPECT_EQ(erster, 78 + 8 * n + 2);
    FInfo info{};
    const FSSpec spec = Spec("foto.pdb");
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    EXPECT_EQ(info.fdCreator, FourCC("Gld1"));
    // Read back: the JPEG's picture, and no file left in the temporary folder.
    SInt16 volume = 0;
    SInt32 ordner = 0;
    std::string temp;
    ASSERT_EQ(Gettemporaryfolder(volume, ordner), noErr);
    ASSERT_EQ(pv::files::DirIDToPath(ordner, temp), noErr);
    // Counts the entries of the temporary folder. The count is taken before and after each
    // reading, so a file the reader left there would show up as a difference.
    auto zaehlen = [&] { return std::distance(fs::directory_iterator(temp), fs::directory_iterator{}); };
    const auto vorher = zaehlen();
    Gelesen g(datei, [](Bildrec* b, Ptr p, SInt32 len) { return Jpegpdbauspacken(b, p, len, 1, nullptr); });
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Bildbreite, 300);
    EXPECT_EQ(g.bild->Formatcode, FourCC("Foto"));
    EXPECT_EQ(zaehlen(), vorher);
    // A block whose count runs past the data is cut, not read beyond it.
    Bytes kaputt = datei;
    // The block's count begins four bytes into the record; setting its highest byte makes it far
    // larger than the file.
    kaputt[erster + 4] = 0x7F;
    // Whether the cut picture still opens is left open on purpose of the check: only the temporary
    // folder has to be as it was, also after damaged input.
    Gelesen k(kaputt, [](Bildrec* b, Ptr p, SInt32 len) { return Jpegpdbauspacken(b, p, len, 1, nullptr); });
    EXPECT_EQ(zaehlen(), vorher);
    // Another value of the setting writes nothing.
    G_origingParameterPtr->Savepalmmethod = 6;
    EXPECT_FALSE(Palmeinpacken(q, q->Bildgworld, 300, 200, Spec("nichts.pdb"), Str255("nichts.pdb"), 1, nullptr, code,
                               name));
    EXPECT_FALSE(fs::exists(Pfad("nichts.pdb")));
}

TEST_F(PalmFormats, PgpfPhotosHoldThumbnailAndTiles) {
    G_origingParameterPtr->Openpgpfresize = 0;
    Bildrec* index = Halten(Palmquelle(100, 70, 8, [](int i) { return pvtest::Rgb8((i * 40) & 255, (i * 90) & 255, i * 7); },
                                   [](SInt32 x, SInt32 y) { return UInt32(x / 7 + y / 5) % 9; }));
    Bildrec* direkt = Halten(Palmquelle(100, 70, 16, [](int) { return RGBColor{}; },
                                    [](SInt32 x, SInt32 y) { return UInt32((x * 37 + y * 11) & 0x7FFF); }));
    const std::string text = "Beschreibung";
    // Only the indexed source gets a text, so the two sources also show that the text's resource
    // is written when there is one and left out otherwise.
    index->Kommentarhdl = NewHandle(Size(text.size()));
    std::memcpy(*index->Kommentarhdl, text.data(), text.size());
    for (SInt32 methode : {0, 1}) {
        G_origingParameterPtr->Savesonycliemethod = methode;
        for (Bildrec* q : {index, direkt}) {
            const std::string name = "p" + std::to_string(q->Bildtiefe) + "-" + std::to_string(methode) + ".pgpf";
            SCOPED_TRACE(name);
            ASSERT_TRUE(Pgpfeinpacken(q, q->Bildgworld, 100, 70, Spec(name), Str255(name), 1, nullptr));
            const Bytes datei = pvtool::Lesen(Pfad(name));
            pv::palm::Datenbank db;
            ASSERT_TRUE(pv::palm::Datenbanklesen(datei, FourCC("IMVS"), FourCC("IMVS"), true, db));
            std::vector<std::string> folge;
            // Turns each entry into its four-character type followed by its number, such as
            // "iTIL1100", so that a wrong order is easy to read in the failure message.
            for (const auto& e : db.eintraege) {
                const char t[4] = {char(e.typ >> 24), char(e.typ >> 16), char(e.typ >> 8), char(e.typ)};
                folge.push_back(std::string(t, 4) + std::to_string(e.resid));
            }
            // The order counts as well as the content. Group 1000 has a single tile; group 1100
            // has the four tiles of the picture itself and, for an indexed source, the colour
            // table ahead of them.
            std::vector<std::string> erwartet = {"iINF1000", "iFRI1000", "iTIL1000", "iINF1100"};
            if (q == index) erwartet.push_back("iPLT1100");
            erwartet.insert(erwartet.end(), {"iFRI1100", "iTIL1100", "iTIL1101", "iTIL1102", "iTIL1103", "iDAT1000"});
            if (q == index) erwartet.push_back("tSTR1000");
            EXPECT_EQ(folge, erwartet);
            Gelesen g(datei, [](Bildrec* b, Ptr p, SInt32 n) { return Pgpfauspacken(b, p, n, 1, nullptr, nullptr); });
            ASSERT_TRUE(g.ok);
            EXPECT_EQ(g.bild->Bildtiefe, q->Bildtiefe);
            // The format keeps the picture's own size, so nothing is padded and the expected
            // picture is the source unchanged, for both methods and both depths.
            EXPECT_EQ(pvtest::Abweichung(g.Bild(), Palmaufweiss(q, 100, 70)), 0);
            if (q == index) {
                ASSERT_NE(g.bild->Kommentarhdl, nullptr);
                EXPECT_EQ(std::string(*g.bild->Kommentarhdl, GetHandleSize(g.bild->Kommentarhdl)), text);
            }
        }
    }
}

TEST_F(PalmFormats, EveryWriterFailsWhenAWriteFails) {
    ASSERT_NE(G_saveprefsptr, nullptr);
    Bildrec* q = Halten(Palmquelle(90, 60, 8, [](int i) { return Palmgrau(16, i); },
                               [](SInt32 x, SInt32 y) { return UInt32(x + y) % 16; }));
    G_origingParameterPtr->Savefireviewercolors = 3;
    // Goes through the values of the setting that choose a writer, each with a file name of its
    // own, so a file left by one cannot be mistaken for another's.
    for (SInt32 methode = 0; methode <= 5; ++methode) {
        SCOPED_TRACE(methode);
        G_origingParameterPtr->Savepalmmethod = methode;
        const std::string name = "voll" + std::to_string(methode) + ".pdb";
        pv::files::InjectWriteFailureAfter(100);
        OSType code = 0;
        SInt16 nr = 0;
        // EXPECT lets the test run on after a failure, so the injection is cleared in any case;
        // left in place, it would reach later writes too.
        EXPECT_FALSE(Palmeinpacken(q, q->Bildgworld, 90, 60, Spec(name), Str255(name), 1, nullptr, code, nr));
        pv::files::ClearWriteFailureInjection();
        // Returning false is not enough: the half-written file has to be gone as well.
        EXPECT_FALSE(fs::exists(Pfad(name)));
    }
    // The PGPF writer is called directly and not through Palmeinpacken, so the loop above does not
    // reach it.
    pv::files::InjectWriteFailureAfter(100);
    EXPECT_FALSE(Pgpfeinpacken(q, q->Bildgworld, 90, 60, Spec("voll.pgpf"), Str255("voll.pgpf"), 1, nullptr));
    pv::files::ClearWriteFailureInjection();
    EXPECT_FALSE(fs::exists(Pfad("voll.pgpf")));
}

}  // namespace
