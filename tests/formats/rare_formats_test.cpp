// The motion-picture, texture and rare raster formats: DPX and Cineon, the
// 16-bit TIFF to DPX conversion, DDS, Radiance HDR, Softimage PIC, Sixel,
// RLA, 3dfx and ACE textures, and the grey instrument and MSX readers.
// Files made by ImageMagick open with its pixels (10-bit and 16-bit
// samples keeping their top 8 bits), files we write open in ImageMagick,
// and damaged files are refused or shown as far as they go, with a message.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "bridges/PrvGWorld.h"
#include "codecs/Radiance.h"
#include "formats/rare/Dpx.h"
#include "formats/rare/SmallFormatWriters.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "formats/tiffjpeg/TiffToDpx.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "processing/AlphaChannel.h"
#include "reader_messages.h"
#include "records/BatchRecords.h"
#include "records/Bildrec.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "support/reader_result.h"
#include "support/temp_dir.h"
#include "support/writer_fixture.h"
#include "windows/CloseImage.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<UInt8>;
using pvtool::kConvert;

using pvtest::Gelesen;

// The fields besides the name stay zero. The readers get their bytes from memory, so the name
// serves for the extension checks and for the text of the messages.
FSSpec Dateispec(const std::string& name) {
    FSSpec s{};
    s.name = Str63(name);
    return s;
}

// A test picture as a 16-bit PAM: smooth ramps and a hard edge.
void Pamschreiben(const fs::path& pfad, int breite, int hoehe, int kanaele) {
    const char* typ = kanaele == 1 ? "GRAYSCALE" : (kanaele == 3 ? "RGB" : "RGB_ALPHA");
    // The samples begin right after the newline that follows ENDHDR, so nothing may be added
    // behind it. MAXVAL 65535 makes each sample two bytes wide.
    const std::string kopf = "P7\nWIDTH " + std::to_string(breite) + "\nHEIGHT " + std::to_string(hoehe) + "\nDEPTH " +
                             std::to_string(kanaele) + "\nMAXVAL 65535\nTUPLTYPE " + typ + "\nENDHDR\n";
    Bytes b(kopf.begin(), kopf.end());
    for (int y = 0; y < hoehe; ++y)
        for (int x = 0; x < breite; ++x)
            for (int k = 0; k < kanaele; ++k) {
                // Red rises once over the width, green at twice and blue at three times that rate,
                // wrapping at 65536; each row adds 4099. For a width of 23, x = 22 and y = 0 give
                // red 65535 and green 131070 % 65536 = 65534. The width must be at least 2, or the
                // division is by zero.
                UInt32 v = (UInt32(x) * 65535 / UInt32(breite - 1) * (k + 1) + UInt32(y) * 4099) % 65536;
                // The alpha replaces the ramp: the left half is opaque, the right half rises from
                // 0 in the first row to 65535 in the last. std::max keeps a picture of one row
                // from dividing by zero.
                if (k == 3) v = x < breite / 2 ? 65535 : UInt32(y * 65535 / std::max(hoehe - 1, 1));
                // PAM stores 16-bit samples high byte first.
                b.push_back(UInt8(v >> 8));
                b.push_back(UInt8(v));
            }
    pvtool::Schreiben(pfad, b);
}

// ImageMagick's samples of a file as it holds them (no colour conversion),
// at 16 bits: per pixel red, green, blue (grey repeated) and alpha.
std::vector<std::array<UInt32, 4>> ImageMagickWerte(const fs::path& datei) {
    std::string text;
    std::vector<std::array<UInt32, 4>> werte;
    // The txt: output has one line of text per pixel. If the program fails the result is empty,
    // which the callers notice when they compare its size with the number of pixels.
    if (!pvtool::Ausfuehren({kConvert, datei.string(), "-depth", "16", "txt:-"}, &text)) return werte;
    std::istringstream in(text);
    std::string zeile;
    while (std::getline(in, zeile)) {
        // The txt: output opens with a comment line starting with '#', which is no pixel.
        if (zeile.empty() || zeile[0] == '#') continue;
        // The samples stand in the first pair of parentheses; what follows, such as the
        // hexadecimal form, is ignored. A line without the pair is passed over.
        const auto auf = zeile.find('('), zu = zeile.find(')');
        if (auf == std::string::npos || zu == std::string::npos) continue;
        std::vector<UInt32> z;
        std::istringstream teile(zeile.substr(auf + 1, zu - auf - 1));
        // Parsed as a real number further down, so a sample printed with decimals is cut to its
        // whole part instead of failing.
        std::string teil;
        while (std::getline(teile, teil, ',')) z.push_back(UInt32(std::stod(teil)));
        std::array<UInt32, 4> p{0, 0, 0, 65535};
        // One or two numbers are grey and perhaps alpha, so the first is repeated for red, green
        // and blue. With three or more they are copied in order, and the alpha keeps its 65535
        // when there is no fourth.
        if (z.size() <= 2) p = {z[0], z[0], z[0], z.size() == 2 ? z[1] : 65535};
        else for (std::size_t i = 0; i < std::min<std::size_t>(z.size(), 4); ++i) p[i] = z[i];
        werte.push_back(p);
    }
    return werte;
}

// A 16-bit sample as an n-bit code value, and that value's top 8 bits.
UInt8 Obenacht(UInt32 wert16, int bits) {
    // With 10 bits the largest code is 1023: the sample 32768 gives 511.5, rounded up to 512, and
    // 512 >> 2 = 128 is the byte expected on screen.
    const UInt32 maximum = (UInt32(1) << bits) - 1;
    const UInt32 code = UInt32(std::lround(double(wert16) * maximum / 65535.0));
    // Up to 8 bits the code already fits a byte and a shift by bits - 8 would be negative, so it
    // is returned as it is.
    return UInt8(bits > 8 ? code >> (bits - 8) : code);
}

// ---- DPX and Cineon

Boolean Dpxlesen(Bildrec* b, Ptr p, SInt32 n) {
    // Gives the reader the three-argument form that Gelesen calls. The name matters as well: the
    // damage test looks for messages made with "frame.dpx".
    FSSpec datei = Dateispec("frame.dpx");
    return Dpxauspacken(b, p, n, datei, 1, nullptr);
}

TEST(DpxReader, ImageMagickFramesOpenWithTheTopBitsOfTheirCodeValues) {
    if (!pvtool::Vorhanden(kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    pvtest::TempDir ordner;
    struct Fall {
        const char* name;
        int kanaele, bits;
        std::size_t bitstelle;  // where the file keeps its bit size
    };
    // The offsets say where the depth byte stands: 803 in a DPX header, 198 in a Cineon one. The
    // list crosses one, three and four samples per pixel with the depths so that the different
    // packings all come up.
    const Fall faelle[] = {{"rgb10.dpx", 3, 10, 803}, {"rgb8.dpx", 3, 8, 803},   {"rgb12.dpx", 3, 12, 803},
                           {"rgb16.dpx", 3, 16, 803}, {"grey10.dpx", 1, 10, 803}, {"grey8.dpx", 1, 8, 803},
                           {"grey16.dpx", 1, 16, 803}, {"rgb10.cin", 3, 10, 198},
                           // RGBA (descriptor 51): the alpha becomes the image's alpha channel.
                           // (ImageMagick packs 12-bit RGBA samples without filling their 16-bit
                           // words, though the file says packing 1 and is as long as filled words.)
                           {"rgba8.dpx", 4, 8, 803},   {"rgba10.dpx", 4, 10, 803}, {"rgba16.dpx", 4, 16, 803}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // Widths that are not multiples of 3 or 4 give padded lines.
        const fs::path pam = ordner / "quelle.pam", datei = ordner / f.name;
        Pamschreiben(pam, 23, 7, f.kanaele);
        ASSERT_TRUE(pvtool::Ausfuehren({kConvert, pam.string(), "-depth", std::to_string(f.bits), datei.string()}));
        const Bytes bytes = pvtool::Lesen(datei);
        ASSERT_GT(bytes.size(), f.bitstelle);
        // Confirms that ImageMagick wrote the depth asked for; otherwise the case would quietly
        // test another packing under this name.
        ASSERT_EQ(bytes[f.bitstelle], f.bits);
        const auto werte = ImageMagickWerte(datei);
        ASSERT_EQ(werte.size(), 23u * 7u);
        // GoogleTest allows one stderr capture at a time, so each start needs its end before the
        // next round. The assertions come after the end, because a failing ASSERT leaves the test
        // at once and would leave the capture open.
        testing::internal::CaptureStderr();
        Gelesen g(bytes, Dpxlesen);
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Bildtiefe, 32);
        EXPECT_EQ(g.bild->Formatcode, FourCC("DPXx"));
        const auto bild = g.Bild();
        ASSERT_EQ(bild.breite, 23);
        ASSERT_EQ(bild.hoehe, 7);
        if (f.kanaele == 4) EXPECT_EQ(bytes[800], 51);
        EXPECT_EQ(g.bild->Alphagworld != nullptr, f.kanaele == 4);
        // Differences are counted and checked once per file, so a wrong unpacking gives one
        // failure instead of hundreds.
        int abweichungen = 0;
        for (std::size_t i = 0; i < werte.size(); ++i)
            for (int k = 0; k < (f.kanaele == 4 ? 4 : 3); ++k) {
                const UInt32 wert = werte[i][std::size_t(k)];
                const UInt8 unser = bild.rgba[4 * i + std::size_t(k)];
                // ImageMagick widens the 10-bit samples of four components by
                // a shift, those of three by scaling.
                const bool geschoben = f.kanaele == 4 && f.bits == 10 && unser == UInt8(wert >> 8);
                // Either way of widening is accepted. The code 524 shifted left by 6 is 33536,
                // whose high byte is 131; undoing it by scaling gives 523 and the byte 130,
                // although the reader's 131 is right.
                if (unser != Obenacht(wert, f.bits) && !geschoben) ++abweichungen;
            }
        EXPECT_EQ(abweichungen, 0);
    }
}

// Builds a header of 8192 bytes that is zero apart from the fields set here. Callers add pixel
// data by resizing the vector, and without that the file ends where its pixels should begin.
Bytes Dpxkopf(SInt32 breite, SInt32 hoehe, UInt8 deskriptor, UInt8 bits, UInt16 packung) {
    Bytes b(8192, 0);
    // Writes the high byte first, the order that the "SDPX" mark announces; with the bytes turned
    // round, the mark would have to change too.
    auto be32 = [&](std::size_t o, UInt32 w) {
        for (int i = 0; i < 4; ++i) b[o + std::size_t(i)] = UInt8(w >> (24 - 8 * i));
    };
    std::memcpy(b.data(), "SDPX", 4);
    // The offset of the pixels equals the size of the vector, so what a caller appends is the
    // first row.
    be32(4, 8192);
    be32(772, UInt32(breite));
    be32(776, UInt32(hoehe));
    b[800] = deskriptor;
    b[803] = bits;
    b[804] = UInt8(packung >> 8);
    b[805] = UInt8(packung);
    return b;
}

TEST(DpxReader, HeaderFieldsBecomeCommentLinesAndTimeTexts) {
    pvtest::FileSandbox box;
    Bytes b = Dpxkopf(3, 1, 50, 10, 1);
    // The text at offset 160 comes back as the OWNER line and the one at 820 as DESC. The rest of
    // both fields stays zero, which ends the text.
    std::memcpy(b.data() + 160, "Grading suite", 13);
    std::memcpy(b.data() + 780 + 40, "Reel 7", 6);
    // Time code and user bits are packed decimals, one digit in each half byte: 10 00 00 01 reads
    // as 10:00:00:01, and 12 34 56 78 as 12:34:56:78.
    const UInt8 zeit[] = {0x10, 0x00, 0x00, 0x01, 0x12, 0x34, 0x56, 0x78};
    std::memcpy(b.data() + 1920, zeit, sizeof zeit);
    // Three 10-bit RGB pixels at one 32-bit word each need these 12 bytes.
    b.resize(8192 + 12, 0xFF);
    testing::internal::CaptureStderr();
    Gelesen g(b, Dpxlesen);
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(g.ok);
    const std::string kommentar = pvtest::Kommentar(g.bild);
    for (const char* zeile : {"OWNER: Grading suite", "DESC: Reel 7", "SMPTE time code: 10:00:00:01",
                              "SMPTE user bits: 12:34:56:78"})
        EXPECT_NE(kommentar.find(zeile), std::string::npos) << zeile;
    // An empty field sets no line.
    EXPECT_EQ(kommentar.find("TITLE:"), std::string::npos);
    EXPECT_EQ(g.bild->Smptezeitcode.str(), "10:00:00:01");
    EXPECT_EQ(g.bild->Smpteuserbits.str(), "12:34:56:78");

    // The same fields without decoding (the time code as digits); Cineon
    // gives nothing, a short file what it holds.
    struct Fall {
        const char* name;
        Bytes daten;
        bool dpx;
        // Null where no time code can be had, which goes with dpx = false.
        const char* digits;
    };
    Bytes cineon(2048, 0);
    const UInt8 cinmagic[] = {0x80, 0x2A, 0x5F, 0xD7};
    std::memcpy(cineon.data(), cinmagic, 4);
    // The cut at 1000 keeps the owner text at 160 but loses the time code at 1920, so the short
    // file is still accepted and its digits are zeros.
    Bytes kurz(b.begin(), b.begin() + 1000);
    const Fall faelle[] = {{"frame.dpx", b, true, "10000001"}, {"frame.cin", cineon, false, nullptr},
                           {"short.dpx", kurz, true, "00000000"}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const std::string pfad = box.Path(std::string("work/") + f.name);
        pvtest::FileSandbox::Mkdir(box.Path("work"));
        pvtool::Schreiben(pfad, f.daten);
        // Starts as nil so that a file without metadata leaves it nil, which is then checked. If a
        // handle comes back it belongs to this test, which disposes of it.
        Handle text = nullptr;
        Str255 zc, ub;
        Dpxgetmetadata(pvtest::FileSandbox::Spec(pfad), text, zc, ub);
        Str255 ziffern;
        // The result says whether the file is a DPX, not whether a time code is set: the short
        // file returns true with "00000000".
        EXPECT_EQ(Dogetfiletimecode(pvtest::FileSandbox::Spec(pfad), ziffern), f.dpx);
        EXPECT_EQ(ziffern.str(), f.digits ? f.digits : "");
        EXPECT_EQ(text != nullptr, f.dpx);
        if (text) {
            // The length comes from the handle, as the text in it is not relied on to end with a
            // zero.
            const std::string t(*text, std::size_t(GetHandleSize(text)));
            EXPECT_NE(t.find("OWNER: Grading suite"), std::string::npos);
            DisposeHandle(text);
        }
        EXPECT_EQ(zc.str(), f.dpx ? (f.digits[0] == '1' ? "10:00:00:01" : "00:00:00:00") : "");
    }
}

TEST(DpxReader, DamagedFramesAreRefusedOrShownAsFarAsTheyGo) {
    struct Fall {
        const char* name;
        Bytes daten;
        bool ok;
        // 0 means that no message may appear at all; these files are turned down silently because
        // they could belong to another reader or hold nothing to show.
        SInt16 meldung;
    };
    Bytes kurz = Dpxkopf(4, 4, 50, 10, 1);
    kurz.resize(8192 + 4 * 5, 0xFF);  // one row and a pixel
    Bytes luminanz12 = Dpxkopf(4, 4, 6, 12, 1);
    // 64 bytes are more than the 16 samples need at two bytes each, so the refusal comes from the
    // 12-bit luminance and not from missing data.
    luminanz12.resize(8192 + 64);
    const Fall faelle[] = {
        {"ends inside the pixels", kurz, true, 107},
        {"no width", Dpxkopf(0, 4, 50, 10, 1), false, 0},
        {"4-bit samples", Dpxkopf(4, 4, 50, 4, 1), false, 0},
        {"12-bit luminance", luminanz12, false, 224},
        // Colour-difference samples (here as ImageMagick writes a YCbCr
        // picture: descriptor 102, CbYCr) are refused, not shown as RGB.
        {"CbYCr 4:4:4", Dpxkopf(4, 4, 102, 10, 1), false, 224},
        {"CbYCrY 4:2:2", Dpxkopf(4, 4, 100, 10, 1), false, 224},
        {"another magic", Bytes{'S', 'D', 'P', 'Y', 0, 0}, false, 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // Created before the read and anew for each case, so that it holds the messages of this
        // file alone.
        pvtest::Messages meldungen;
        testing::internal::CaptureStderr();
        Gelesen g(f.daten, Dpxlesen);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(g.ok, f.ok);
        if (f.meldung) {
            // Compares the first 12 characters, which leaves the remainder of the wording free.
            EXPECT_NE(meldungen.Text().find(pvtest::Message(f.meldung, "frame.dpx").substr(0, 12)), std::string::npos)
                << meldungen.Text();
        } else {
            EXPECT_EQ(meldungen.Text(), "");
        }
        if (f.ok) {
            const auto bild = g.Bild();
            // The pixel bytes are all 0xFF, so a row that was read is white. Index 4 * 8 below is
            // pixel 8, the start of the third row in a picture 4 wide.
            EXPECT_EQ(bild.rgba[0], 255);   // the first row was read
            EXPECT_EQ(bild.rgba[4 * 8], 0);  // the third row stays black
        }
    }
}

// ---- 16-bit TIFF to 10-bit DPX

TEST(TiffToDpx, SixteenBitTiffsBecomeTenBitFramesThatImageMagickReads) {
    if (!pvtool::Vorhanden(kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    pvtest::FileSandbox box;
    pvtest::FileSandbox::Mkdir(box.Path("work/in"));
    pvtest::FileSandbox::Mkdir(box.Path("work/out"));
    const fs::path pam = box.Path("work/quelle.pam");
    Pamschreiben(pam, 13, 9, 3);
    struct Fall {
        const char* name;
        std::vector<std::string> optionen;
        // The frame counter before the conversion, turned into the time code at 25 frames a second
        // from 01:00:00:00 on: 25 frames are one second, 1500 are 60 seconds.
        SInt32 zaehler;
        const char* zeitcode;
    };
    const Fall faelle[] = {
        {"scan0001.tif", {"-endian", "MSB"}, 0, "01:00:00:00"},
        {"scan0002.tif", {"-endian", "LSB", "-define", "tiff:rows-per-strip=4"}, 25, "01:00:01:00"},
        {"scan0003.tiff", {"-endian", "LSB", "-define", "tiff:rows-per-strip=1"}, 1500, "01:01:00:00"},
    };
    // One record serves all the conversions, as it would for a batch; the loop sets the counter
    // each time because a conversion raises it.
    Mfrec mf{};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const std::string tif = box.Path(std::string("work/in/") + f.name);
        std::vector<std::string> a = {kConvert, pam.string(), "-depth", "16", "-compress", "None"};
        // The options vary byte order and strip size. They go before the output name, since
        // ImageMagick applies settings to what follows them.
        a.insert(a.end(), f.optionen.begin(), f.optionen.end());
        a.push_back(tif);
        ASSERT_TRUE(pvtool::Ausfuehren(a));
        mf.Dpxbildzaehler = f.zaehler;
        // From the target the folder is used, not the name "x": the frame is called like its
        // source, with .dpx as extension.
        ASSERT_TRUE(Tiff16todpx10(&mf, pvtest::FileSandbox::Spec(tif), pvtest::FileSandbox::Spec(box.Path("work/out/x"))));
        EXPECT_EQ(mf.Dpxbildzaehler, f.zaehler + 1);
        // The first eight characters are the name without extension for both .tif and .tiff.
        const std::string name = std::string(f.name).substr(0, 8) + ".dpx";
        const fs::path dpx = box.Path("work/out/" + name);
        ASSERT_TRUE(fs::exists(dpx));
        // ImageMagick holds the 10-bit values of the frame; each is the top
        // 10 bits of the TIFF's sample.
        const auto quelle = ImageMagickWerte(tif), frame = ImageMagickWerte(dpx);
        ASSERT_EQ(quelle.size(), 13u * 9u);
        ASSERT_EQ(frame.size(), quelle.size());
        int abweichungen = 0;
        // The converter cuts the low six bits off: 40000 >> 6 = 625. ImageMagick shows the code
        // 625 as about 40038, and 40038 * 1023 / 65535 rounds to 625 again, so the comparison is
        // exact.
        for (std::size_t i = 0; i < quelle.size(); ++i)
            for (int k = 0; k < 3; ++k)
                if (std::lround(frame[i][std::size_t(k)] * 1023.0 / 65535.0) != long(quelle[i][std::size_t(k)] >> 6))
                    ++abweichungen;
        EXPECT_EQ(abweichungen, 0);
        // Our reader gives the same picture as ImageMagick, and the time code.
        testing::internal::CaptureStderr();
        // The frame is read back by the program's own reader and compared with ImageMagick's
        // values cut to 8 bits, so writer and reader cannot agree on a shared mistake unnoticed.
        Gelesen g(pvtool::Lesen(dpx), Dpxlesen);
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(g.ok);
        const auto bild = g.Bild();
        int anders = 0;
        for (std::size_t i = 0; i < frame.size(); ++i)
            for (int k = 0; k < 3; ++k)
                if (bild.rgba[4 * i + std::size_t(k)] != Obenacht(frame[i][std::size_t(k)], 10)) ++anders;
        EXPECT_EQ(anders, 0);
        EXPECT_EQ(g.bild->Smptezeitcode.str(), f.zeitcode);
        // The renaming by time code reads it too, without decoding.
        Str255 ziffern;
        EXPECT_TRUE(Dogetfiletimecode(pvtest::FileSandbox::Spec(dpx.string()), ziffern));
        // Dogetfiletimecode gives digits without colons: 01:00:01:00 must come out as 01000100.
        std::string ohne = f.zeitcode;
        ohne.erase(std::remove(ohne.begin(), ohne.end(), ':'), ohne.end());
        EXPECT_EQ(ziffern.str(), ohne);
        std::string zeit;
        // A second opinion on the time code field from ImageMagick, which knows nothing of the
        // counter.
        pvtool::Ausfuehren({"/usr/bin/identify", "-format", "%[dpx:television.time.code]", dpx.string()}, &zeit);
        EXPECT_EQ(zeit, f.zeitcode);
    }
    // A name Mac Roman cannot hold gives a frame of the same name.
    {
        const std::string tif = box.Path("work/in/Кадр №1 ☃.tif");
        ASSERT_TRUE(pvtool::Ausfuehren({kConvert, pam.string(), "-depth", "16", "-compress", "None", tif}));
        ASSERT_TRUE(Tiff16todpx10(&mf, pvtest::FileSandbox::Spec(tif), pvtest::FileSandbox::Spec(box.Path("work/out/x"))));
        EXPECT_TRUE(fs::exists(box.Path("work/out/Кадр №1 ☃.dpx")));
        EXPECT_EQ(ImageMagickWerte(box.Path("work/out/Кадр №1 ☃.dpx")).size(), 13u * 9u);
    }
    // A file that is not a 16-bit TIFF gives nothing.
    const std::string png = box.Path("work/in/flat.png");
    // A PNG is no TIFF at all: the conversion returns false, and the check at the end makes sure
    // that no empty frame is left behind.
    ASSERT_TRUE(pvtool::Ausfuehren({kConvert, "-size", "4x4", "xc:red", png}));
    EXPECT_FALSE(Tiff16todpx10(&mf, pvtest::FileSandbox::Spec(png), pvtest::FileSandbox::Spec(box.Path("work/out/x"))));
    EXPECT_FALSE(fs::exists(box.Path("work/out/flat.dpx")));
}

// ---- DDS

class DdsFiles : public pvtest::WriterTest {};

// The name must end in an extension the reader takes, and it is the one the message about cut
// blocks is compared with.
Boolean Ddslesen(Bildrec* b, Ptr p, SInt32 n) { return Ddsauspacken(b, p, n, Dateispec("texture.dds"), 1, nullptr); }

// A smooth picture (DXT blocks fit it closely) with a hard edge.
UInt32 Ddspixel(SInt32 x, SInt32 y) {
    // The channels are packed without masks, so each must stay below 256: the largest picture, 16
    // by 12, reaches red 180, green 220 and alpha 150. The alpha edge at x = 5 lies inside the
    // second block of four columns, where a block has to hold both sides of it.
    const UInt32 a = x < 5 ? 255 : UInt32(40 + 10 * y), r = UInt32(x * 12), g = UInt32(y * 20), b = 128;
    return a << 24 | r << 16 | g << 8 | b;
}

TEST_F(DdsFiles, WrittenSurfacesDecodeInImageMagickWithinDxtTolerance) {
    if (!pvtool::Vorhanden(kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    struct Fall {
        // The writer's choice of compression: 0 and 1 both give DXT1, 2 gives DXT3 and 3 gives
        // DXT5.
        SInt32 methode;
        const char* fourcc;
        SInt32 breite, hoehe;
        bool alpha;
    };
    const Fall faelle[] = {{0, "DXT1", 16, 12, false}, {1, "DXT1", 10, 7, false}, {2, "DXT3", 16, 12, true},
                           {3, "DXT5", 10, 7, true},   {3, "DXT5", 8, 8, false}};
    for (const Fall& f : faelle) {
        const std::string name = std::string(f.fourcc) + "-" + std::to_string(f.breite) + ".dds";
        SCOPED_TRACE(name);
        // The writer takes its method from this global record and not from an argument, so it has
        // to be set before the call.
        G_origingParameterPtr->Saveddsmethod = f.methode;
        Bildrec* b = Behalten(pvtest::Testbild(f.breite, f.hoehe, 32, Ddspixel, false, f.alpha));
        if (f.alpha) Alphakanalausbyte0(b->Bildgworld, b->Alphagworld, b->Alphafarbtabelle, b->Alphapalette, 1, false);
        ASSERT_TRUE(Ddseinpacken(b, b->Bildgworld, f.breite, f.hoehe, Spec(name), 1, nullptr));
        const Bytes datei = pvtool::Lesen(Pfad(name));
        ASSERT_GE(datei.size(), 128u);
        // The four-character code stands at offset 84 of the 128-byte header.
        EXPECT_EQ(std::string(datei.begin() + 84, datei.begin() + 88), f.fourcc);
        // Partial blocks count as whole ones: 10 by 7 pixels need 3 * 2 = 6 blocks, which makes
        // 128 + 6 * 8 = 176 bytes in DXT1 and 224 in DXT5.
        const std::size_t bloecke = std::size_t((f.breite + 3) / 4) * std::size_t((f.hoehe + 3) / 4);
        // The size must match exactly, so the test also shows that no smaller mipmap levels follow
        // the picture.
        EXPECT_EQ(datei.size(), 128 + bloecke * (f.methode <= 1 ? 8 : 16));
        const auto im = pvtest::ImageMagickRgba(Pfad(name), box_.Path("work"));
        const auto erwartet = pvtest::Erwartetrgba(b, 32, f.breite, f.hoehe, Ddspixel, f.alpha);
        ASSERT_EQ(im.breite, f.breite);
        ASSERT_EQ(im.hoehe, f.hoehe);
        // Colours within the 5-6-5 endpoints' reach (the range fit, the fast
        // one, misses a block's worst pixel by a few levels more than the
        // slow cluster fit); DXT3 keeps alpha to 4 bits, DXT5 interpolates
        // it; DXT1 is opaque.
        EXPECT_LE(pvtest::Abweichung(im.rgba, erwartet, 4, 3), 28);
        if (f.methode >= 2) EXPECT_LE(pvtest::Abweichung(im.rgba, erwartet, 4), 28);
        // Our reader decodes the same blocks as ImageMagick.
        Gelesen g(datei, Ddslesen);
        ASSERT_TRUE(g.ok);
        // Two decoders may round the colours between the block's endpoints differently, hence the
        // tolerance of 2.
        EXPECT_LE(pvtest::Abweichung(g.Bild(), im, f.alpha), 2);
        EXPECT_EQ(g.bild->Alphagworld != nullptr, f.alpha);
        // The format name must end in a space and the code, five characters together.
        EXPECT_EQ(g.bild->Formatname.str().substr(g.bild->Formatname.length() - 5), std::string(" ") + f.fourcc);
    }
    // Fewer than 32 bits: the message, and no file.
    pvtest::Messages meldungen;
    Bildrec* acht = Behalten(pvtest::Testbild(4, 4, 8, [](SInt32 x, SInt32) { return UInt32(x); }));
    EXPECT_FALSE(Ddseinpacken(acht, acht->Bildgworld, 4, 4, Spec("acht.dds"), 1, nullptr));
    EXPECT_NE(meldungen.Text().find(pvtest::Message(223, "acht.dds")), std::string::npos);
    EXPECT_FALSE(fs::exists(Pfad("acht.dds")));
}

TEST_F(DdsFiles, ImageMagickSurfacesOpenWithItsPixels) {
    if (!pvtool::Vorhanden(kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    const fs::path pam = box_.Path("work/quelle.pam");
    Pamschreiben(pam, 12, 8, 4);
    struct Fall {
        const char* kompression;
        const char* name;
        bool ok;
    };
    // The name is what the reader is told, not the name on disk. The two DXT5 cases hold the same
    // kind of data and differ in the extension alone: .tex is taken, .png refused.
    const Fall faelle[] = {{"dxt1", "a.dds", true}, {"dxt5", "b.tex", true}, {"none", "c.dds", true},
                           {"dxt5", "d.png", false}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const std::string datei = Pfad(std::string("im-") + f.kompression + ".dds");
        // With mipmaps set to 0 the file holds a single surface.
        ASSERT_TRUE(pvtool::Ausfuehren({kConvert, pam.string(), "-define", std::string("dds:compression=") + f.kompression,
                                        "-define", "dds:mipmaps=0", datei}));
        const auto im = pvtest::ImageMagickRgba(datei, box_.Path("work"));
        Gelesen g(pvtool::Lesen(datei), [&](Bildrec* b, Ptr p, SInt32 n) {
            return Ddsauspacken(b, p, n, Dateispec(f.name), 1, nullptr);
        });
        ASSERT_EQ(g.ok, f.ok);
        if (f.ok) EXPECT_LE(pvtest::Abweichung(g.Bild(), im), 2);
    }
    // Blocks cut short: refused, and said so.
    Bytes kurz = pvtool::Lesen(Pfad("im-dxt1.dds"));
    // Takes off one DXT1 block of 8 bytes. The file was written by the first case of the loop
    // above, so that case has to stay in the list.
    kurz.resize(kurz.size() - 8);
    pvtest::Messages meldungen;
    Gelesen g(kurz, Ddslesen);
    EXPECT_FALSE(g.ok);
    EXPECT_NE(meldungen.Text().find(pvtest::Message(122, "texture.dds")), std::string::npos);
}

// ---- Radiance HDR

// The picture shown is ImageMagick's linear value through the gamma-1.8 tone
// curve (RGBE keeps 8 bits of mantissa under a shared exponent: we take the
// middle of its unit, ImageMagick the floor).
TEST(HdrReader, ImageMagickFilesOpenThroughTheToneCurve) {
    if (!pvtool::Vorhanden(kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    pvtest::TempDir ordner;
    const fs::path pam = ordner / "quelle.pam";
    Pamschreiben(pam, 40, 6, 3);
    struct Fall {
        const char* name;
        std::vector<std::string> optionen;
        bool ok;
    };
    // ImageMagick writes run-length lines for widths of 8 and more, flat
    // pixels otherwise.
    const Fall faelle[] = {{"picture.hdr", {}, true}, {"PICTURE.HDR", {"-crop", "6x6+0+0"}, true},
                           {"picture.rgbe", {}, false}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // On disk the name ends in .hdr for every case, so that ImageMagick picks the right
        // writer; the reader gets f.name and refuses .rgbe by its extension.
        const fs::path datei = ordner / (std::string("im-") + f.name + ".hdr");
        std::vector<std::string> a = {kConvert, pam.string()};
        a.insert(a.end(), f.optionen.begin(), f.optionen.end());
        a.push_back(datei.string());
        ASSERT_TRUE(pvtool::Ausfuehren(a));
        const auto werte = ImageMagickWerte(datei);
        Gelesen g(pvtool::Lesen(datei), [&](Bildrec* b, Ptr p, SInt32 n) {
            return Hdrauspacken(b, p, n, Dateispec(f.name), 1, nullptr);
        });
        ASSERT_EQ(g.ok, f.ok);
        if (!f.ok) continue;
        EXPECT_EQ(g.bild->Formatcode, FourCC(".HDR"));
        const auto bild = g.Bild();
        // Also catches an empty answer from ImageMagick, before the loop uses one list to index
        // the other.
        ASSERT_EQ(bild.rgba.size(), werte.size() * 4);
        int groesste = 0;
        for (std::size_t i = 0; i < werte.size(); ++i) {
            // Half a unit of the mantissa, whose scale the pixel's largest
            // channel sets through the shared exponent.
            const double hoechster = std::max({werte[i][0], werte[i][1], werte[i][2]}) / 65535.0;
            // For a largest channel of 0.6 the exponent is -1 and half a unit is 0.5 * 2^-8 =
            // 1/512. A black pixel is left out because ilogb(0) has no usable exponent.
            const double halb = hoechster > 0 ? std::ldexp(0.5, std::ilogb(hoechster) - 7) : 0.0;
            for (int k = 0; k < 3; ++k) {
                const double v = werte[i][std::size_t(k)] / 65535.0;
                // A grey 0.25 has a half unit of 1/1024, and 256 * 0.25098^(1/1.8) gives 118. Full
                // white would come to 256 or more, so it is capped at 255. A zero channel stays 0
                // and gets no half unit.
                const int soll = v > 0 ? int(std::min(255.0, 256.0 * std::pow(v + halb, 1.0 / 1.8))) : 0;
                groesste = std::max(groesste, std::abs(int(bild.rgba[4 * i + std::size_t(k)]) - soll));
            }
        }
        EXPECT_LE(groesste, 2);
    }
}

TEST(HdrReader, DamagedFilesAreReported) {
    // The size line announces two rows of three pixels, six in all, while four are added below.
    const std::string kopf = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 3\n";
    Bytes kurz(kopf.begin(), kopf.end());
    // A pixel is three mantissas and a shared exponent with a bias of 128: 0x80 with 0x81 is 128 /
    // 256 * 2 = 1.0. At a width of 3 the pixels are stored flat, without runs.
    for (int i = 0; i < 4; ++i) kurz.insert(kurz.end(), {0x80, 0x40, 0x20, 0x81});  // 1.0, 0.5, 0.25
    Bytes fremd = kurz;
    // Offset 11 is just behind "#?RADIANCE" and its newline. The new text is as long as the one it
    // covers, so the lines after it stay in place.
    std::memcpy(fremd.data() + 11, "FORMAT=16-bit", 13);  // another format: read like RGBE data
    struct Fall {
        const char* name;
        Bytes daten;
        bool ok;
        bool meldung;
    };
    const Fall faelle[] = {{"short", kurz, true, true}, {"unknown format", fremd, true, true}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        pvtest::Messages meldungen;
        Gelesen g(f.daten, [](Bildrec* b, Ptr p, SInt32 n) {
            return Hdrauspacken(b, p, n, Dateispec("scene.hdr"), 1, nullptr);
        });
        EXPECT_EQ(g.ok, f.ok);
        EXPECT_EQ(!meldungen.Text().empty(), f.meldung);
        if (f.ok) {
            const auto bild = g.Bild();
            // 1.0, 0.5 and 0.25 through the tone curve.
            EXPECT_EQ(std::vector<UInt8>(bild.rgba.begin(), bild.rgba.begin() + 4),
                      (std::vector<UInt8>{255, RadianceToneMap(64, 0x81), RadianceToneMap(32, 0x81), 255}));
            // A fixed number for the curve itself: the comparison above uses the same function as
            // its expectation and would follow any change to it.
            EXPECT_EQ(RadianceToneMap(64, 0x81), 175);
            EXPECT_EQ(bild.rgba[4 * 5], 0);  // the last pixel is missing
        }
    }
}

// ---- Softimage PIC

class SoftimageFiles : public pvtest::WriterTest {};

// The reader reports a cancelled run through a reference, which these tests do not look at; the
// wrapper supplies the variable and fits the call to Gelesen.
Boolean Softimagelesen(Bildrec* b, Ptr p, SInt32 n) {
    bool abgebrochen = false;
    return Softimageauspacken(b, p, n, 1, nullptr, abgebrochen);
}

TEST_F(SoftimageFiles, WrittenImagesReadBackIdentically) {
    struct Fall {
        const char* name;
        SInt16 tiefe;
        bool alpha;
        std::function<UInt32(SInt32, SInt32)> wert;
    };
    // Runs of every length class: literal blocks, short and long repeats.
    const Fall faelle[] = {
        {"argb", 32, true, [](SInt32 x, SInt32 y) { return x < 140 ? 0x80FF2000u : UInt32(x * 7919 + y) | 0x10000000u; }},
        {"rgb", 32, false, [](SInt32 x, SInt32 y) { return x % 3 == 0 ? UInt32(x * y) : 0x00123456u; }},
        {"indexed", 8, false, [](SInt32 x, SInt32 y) { return UInt32(x / 5 + y) & 255; }},
        {"thousands", 16, false, [](SInt32 x, SInt32 y) { return UInt32(x * 31 + y) & 0x7FFF; }},
        {"bilevel", 1, false, [](SInt32 x, SInt32 y) { return UInt32((x / 7 + y) & 1); }},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // 300 pixels a row go beyond what a count in one byte can say, so flat rows need the long
        // form of a repeat.
        Bildrec* b = Behalten(pvtest::Testbild(300, 5, f.tiefe, f.wert, false, f.alpha));
        if (f.alpha) Alphakanalausbyte0(b->Bildgworld, b->Alphagworld, b->Alphafarbtabelle, b->Alphapalette, 1, false);
        const std::string name = std::string(f.name) + ".pic";
        ASSERT_TRUE(Softimageeinpacken(b, b->Bildgworld, 300, 5, Spec(name), 1, nullptr));
        const Bytes datei = pvtool::Lesen(Pfad(name));
        // Past 108 bytes the header with its first channel packet is complete. Byte 107 names the
        // channels of that packet, 0xE0 for red, green and blue; byte 104 is 1 when another packet
        // follows, here the alpha.
        ASSERT_GE(datei.size(), 108u);
        EXPECT_EQ(datei[107], 0xE0);
        EXPECT_EQ(datei[104], f.alpha ? 1 : 0);
        Gelesen g(datei, Softimagelesen);
        ASSERT_TRUE(g.ok);
        EXPECT_EQ(g.bild->Formatcode, FourCC("SOFT"));
        EXPECT_EQ(g.bild->Alphagworld != nullptr, f.alpha);
        // The run-length coding loses nothing, so the pixels must be equal at every source depth,
        // down to the one-bit picture.
        EXPECT_EQ(pvtest::Abweichung(g.Bild().rgba, pvtest::Rgbapixel(b)), 0);
    }
}

TEST_F(SoftimageFiles, RunsAndHeaderAreCodedAsTheFormatWants) {
    // A single colour over the whole row makes the coded data predictable to the byte. The 0x00 on
    // top of the pixel is not written.
    Bildrec* b = Behalten(pvtest::Testbild(300, 1, 32, [](SInt32, SInt32) { return 0x00102030u; }));
    ASSERT_TRUE(Softimageeinpacken(b, b->Bildgworld, 300, 1, Spec("flat.pic"), 1, nullptr));
    const Bytes datei = pvtool::Lesen(Pfad("flat.pic"));
    ASSERT_EQ(datei.size(), 108u + 6u);
    // 128 marks a long repeat with its count in the next two bytes, 1 * 256 + 44 = 300, followed
    // by the colour once.
    EXPECT_EQ(Bytes(datei.begin() + 108, datei.end()), (Bytes{128, 1, 44, 0x10, 0x20, 0x30}));
    const std::string kommentar(datei.begin() + 8, datei.begin() + 88);
    // The comment field is 80 bytes long: 34 characters of text and 46 zeros. The "PICT" mark
    // follows directly at 88.
    EXPECT_EQ(kommentar, std::string("Created with Pixvane on MacOS (TM)") + std::string(46, '\0'));
    EXPECT_EQ(std::string(datei.begin() + 88, datei.begin() + 92), "PICT");

    // A file that ends inside its rows: the rows read, and the message.
    Bildrec* c = Behalten(pvtest::Testbild(20, 6, 32, [](SInt32 x, SInt32 y) { return UInt32(x * 13 + y * 101); }));
    ASSERT_TRUE(Softimageeinpacken(c, c->Bildgworld, 20, 6, Spec("rows.pic"), 1, nullptr));
    Bytes kurz = pvtool::Lesen(Pfad("rows.pic"));
    // The 30 bytes come off the end, so the first rows remain whole.
    kurz.resize(kurz.size() - 30);
    pvtest::Messages meldungen;
    Gelesen g(kurz, Softimagelesen);
    EXPECT_TRUE(g.ok);
    EXPECT_FALSE(meldungen.Text().empty());
    const auto gelesen = g.Bild().rgba, geschrieben = pvtest::Rgbapixel(c);
    // 80 bytes are the 20 pixels of the first row, four bytes each.
    EXPECT_EQ(std::vector<UInt8>(gelesen.begin(), gelesen.begin() + 80),
              std::vector<UInt8>(geschrieben.begin(), geschrieben.begin() + 80));
    // Another magic is not taken.
    Bytes fremd = kurz;
    // Changes one byte of the mark and keeps the remaining data, so the refusal depends on the
    // mark alone.
    fremd[0] = 0;
    Gelesen h(fremd, Softimagelesen);
    EXPECT_FALSE(h.ok);
}

// ---- Sixel

Boolean Sixellesen(Bildrec* b, Ptr p, SInt32 n) {
    // Supplies the variable for a cancelled run, whose value is not used here, so that the call
    // fits Gelesen.
    bool abgebrochen = false;
    return Sixelauspacken(b, p, n, 1, nullptr, abgebrochen);
}

TEST(SixelReader, ImageMagickFilesOpenWithTheirPictures) {
    if (!pvtool::Vorhanden(kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    pvtest::TempDir ordner;
    struct Fall {
        const char* name;
        std::vector<std::string> bild;
        // An upper limit, as ImageMagick may need fewer colours than were allowed.
        int tiefe;
    };
    // Pictures of few enough colours that ImageMagick's sixel writer keeps
    // them; each colour is stored in per cent, so within 3 of its value.
    const Fall faelle[] = {
        {"two colours", {"-size", "9x8", "pattern:checkerboard", "-colors", "2"}, 4},
        {"few colours", {"-seed", "3", "-size", "17x13", "plasma:fractal", "+dither", "-colors", "12"}, 4},
        {"many colours", {"-size", "30x20", "gradient:red-blue", "+dither", "-colors", "200"}, 8},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const fs::path png = ordner / "bild.png", datei = ordner / "bild.six";
        std::vector<std::string> a = {kConvert};
        a.insert(a.end(), f.bild.begin(), f.bild.end());
        // The picture is first kept as PNG, and the Sixel file is made from that PNG. The reader
        // is thus compared with exactly what was encoded, not with a second rendering of the
        // pattern.
        a.push_back(png.string());
        ASSERT_TRUE(pvtool::Ausfuehren(a));
        ASSERT_TRUE(pvtool::Ausfuehren({kConvert, png.string(), datei.string()}));
        Gelesen g(pvtool::Lesen(datei), Sixellesen);
        ASSERT_TRUE(g.ok);
        EXPECT_LE(g.bild->Bildtiefe, f.tiefe);
        EXPECT_EQ(g.bild->Formatcode, FourCC("SIXE"));
        auto quelle = pvtest::ImageMagickRgba(png, ordner.Path());
        auto bild = g.Bild();
        // The raster attributes give the height (not the last band's six
        // rows).
        ASSERT_EQ(bild.breite, quelle.breite);
        ASSERT_EQ(bild.hoehe, quelle.hoehe);
        EXPECT_LE(pvtest::Abweichung(bild, quelle, false), 3);
    }
}

TEST(SixelReader, BandsRepeatsAndColourDefinitions) {
    struct Fall {
        const char* name;
        std::string daten;
        bool ok;
        SInt32 breite, hoehe, tiefe;
        std::vector<std::pair<int, std::array<UInt8, 3>>> pixel;  // index into the picture, colour
    };
    const std::string esc = "\x1bP";
    // A data character minus 63 gives six bits, the lowest being the top pixel: '~' fills the
    // whole column, '@' sets the top pixel alone. '!' repeats the next character, '-' starts a
    // band six rows lower, so "#1~-@" is 7 rows high.
    const Fall faelle[] = {
        {"three full sixels", esc + "q#1~~~-\x1b\\", true, 3, 6, 1, {{0, {255, 255, 255}}, {17, {255, 255, 255}}}},
        {"RGB definition", esc + "0;0;0q#5;2;100;0;0#5!4~-\x1b\\", true, 4, 6, 4, {{3, {255, 0, 0}}}},
        {"HLS hue 0 is blue", esc + "q#2;1;0;50;100#2~-\x1b\\", true, 1, 6, 2, {{0, {0, 0, 255}}}},
        {"HLS hue 120 is red", esc + "q#2;1;120;50;100#2~-\x1b\\", true, 1, 6, 2, {{0, {255, 0, 0}}}},
        // Without raster attributes the picture ends at the lowest row set.
        {"a last band without new line", esc + "q#1~-@\x1b\\", true, 1, 7, 1,
         {{6, {255, 255, 255}}, {5, {255, 255, 255}}}},
        {"raster attributes give the size", esc + "q\"1;1;3;4#1~-\x1b\\", true, 3, 4, 1,
         {{0, {255, 255, 255}}, {2, {0, 0, 0}}, {11, {0, 0, 0}}}},
        {"the 8-bit introducer and terminator", "\x90q#1~~\x9c", true, 2, 6, 1, {{1, {255, 255, 255}}}},
        {"repeat of 0 draws nothing", esc + "q#1!0~~-\x1b\\", true, 1, 6, 1, {{0, {255, 255, 255}}}},
        {"no terminator: shown, and damaged", esc + "q#1~~~-", true, 3, 6, 1, {{2, {255, 255, 255}}}},
        {"nothing before the end", esc + "q#1", false, 0, 0, 0, {}},
        {"no q", esc + "p#1~~~-\x1b\\", false, 0, 0, 0, {}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        pvtest::Messages meldungen;
        Gelesen g(Bytes(f.daten.begin(), f.daten.end()), Sixellesen);
        ASSERT_EQ(g.ok, f.ok);
        // Data that just ends is damaged; a wrong introducer is another format.
        EXPECT_EQ(meldungen.Text().empty(), f.daten.find("\x1b\\") != std::string::npos ||
                                                f.daten.find('\x9c') != std::string::npos || f.daten[2] != 'q')
            << meldungen.Text();
        // A refused file has no picture to measure.
        if (!f.ok) continue;
        EXPECT_EQ(g.bild->Bildbreite, f.breite);
        EXPECT_EQ(g.bild->Bildhoehe, f.hoehe);
        EXPECT_EQ(g.bild->Bildtiefe, f.tiefe);
        const auto bild = g.Bild();
        // The index counts pixels row by row, so in the picture of 3 by 4 the 2 is the right end
        // of the first row and 11 the last pixel.
        for (const auto& [i, farbe] : f.pixel)
            EXPECT_EQ((std::array<UInt8, 3>{bild.rgba[4 * std::size_t(i)], bild.rgba[4 * std::size_t(i) + 1],
                                            bild.rgba[4 * std::size_t(i) + 2]}),
                      farbe)
                << i;
    }
}

// ---- RLA

// An RLA file of the picture `wert` (red, green, blue, alpha bytes), rows
// run-length coded with literal and repeat runs, the bottom row first.
Bytes Rladatei(SInt32 breite, SInt32 hoehe, int matte, const char* art,
               const std::function<std::array<UInt8, 4>(SInt32, SInt32)>& wert) {
    // The fixed header takes 740 bytes and the table of row offsets starts right behind it. Fields
    // not set here stay zero, among them the description.
    Bytes b(740, 0);
    auto be16 = [&](std::size_t o, UInt32 w) {
        b[o] = UInt8(w >> 8);
        b[o + 1] = UInt8(w);
    };
    // The window holds its edges and not its size, both edges included: 33 columns are stored as 0
    // and 32, and a reader has to add 1.
    be16(0, 0), be16(2, UInt32(breite - 1)), be16(4, 0), be16(6, UInt32(hoehe - 1));
    be16(8, 0), be16(10, UInt32(breite - 1)), be16(12, 0), be16(14, UInt32(hoehe - 1));
    be16(20, 3);
    be16(22, UInt32(matte));
    be16(26, 0xFFFE);
    std::memcpy(b.data() + 144, "test scene", 10);
    std::memcpy(b.data() + 400, "Pixvane tests", 13);
    // Copied without the ending zero, which the zeroed field already supplies.
    std::memcpy(b.data() + 580, art, std::strlen(art));
    be16(658, 8);
    be16(662, 8);
    // The table must have its place before the first row is appended, because the offsets noted
    // below are taken from the size of the vector.
    b.resize(740 + 4 * std::size_t(hoehe));
    for (SInt32 j = 0; j < hoehe; ++j) {
        // The file starts with the bottom row, so for j = 0 this is the last row of the picture.
        const SInt32 y = hoehe - 1 - j;
        // Taken before the row's data is added, and counted from the start of the file.
        const UInt32 stelle = UInt32(b.size());
        for (int k = 0; k < 4; ++k) b[740 + 4 * std::size_t(j) + std::size_t(k)] = UInt8(stelle >> (24 - 8 * k));
        // The channels are coded one after the other, each over the full row, with the matte last.
        for (int k = 0; k < 3 + matte; ++k) {
            Bytes lauf;
            SInt32 x = 0;
            while (x < breite) {
                SInt32 n = 1;
                while (x + n < breite && n < 128 && wert(x + n, y)[std::size_t(k)] == wert(x, y)[std::size_t(k)]) ++n;
                // A repeat is stored as the count less 1 and then the value; n stops at 128, so
                // the count byte is 127 at most.
                if (n > 1) {
                    lauf.push_back(UInt8(n - 1));
                    lauf.push_back(wert(x, y)[std::size_t(k)]);
                } else {
                    // A literal run has a negative count: three bytes are announced by 256 - 3 =
                    // 0xFD. It takes up to three pixels without looking whether a repeat begins
                    // among them, which makes more runs but the same picture.
                    n = std::min<SInt32>(breite - x, 3);
                    lauf.push_back(UInt8(256 - n));
                    for (SInt32 i = 0; i < n; ++i) lauf.push_back(wert(x + i, y)[std::size_t(k)]);
                }
                x += n;
            }
            // The coded length goes in front of the channel, high byte first. It is known only
            // once the runs are complete, hence the separate buffer.
            b.push_back(UInt8(lauf.size() >> 8));
            b.push_back(UInt8(lauf.size()));
            b.insert(b.end(), lauf.begin(), lauf.end());
        }
    }
    return b;
}

TEST(RlaReader, FilesOpenWithTheirPixelsAndTextFields) {
    if (!pvtool::Vorhanden(kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    pvtest::TempDir ordner;
    // Flat stretches at the left and a ramp after them give both kinds of runs, and the formulas
    // differ by channel, so swapped channels or rows would be noticed.
    auto wert = [](SInt32 x, SInt32 y) {
        return std::array<UInt8, 4>{UInt8(x < 9 ? 200 : x * 9), UInt8(y * 30), UInt8(x * y), UInt8(x < 20 ? 255 : 90)};
    };
    struct Fall {
        const char* name;
        int matte;
        const char* art;
        bool ok;
    };
    // The extension may be in capitals, but the colour text has to be "rgb" in small letters, and
    // .rpf is refused with otherwise good data.
    const Fall faelle[] = {{"scene.rla", 0, "rgb", true},
                           {"MATTE.RLA", 1, "rgb", true},
                           {"upper.rla", 0, "RGB", false},
                           {"scene.rpf", 0, "rgb", false}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const Bytes datei = Rladatei(33, 7, f.matte, f.art, wert);
        FSSpec spec = Dateispec(f.name);
        Gelesen g(datei, [&](Bildrec* b, Ptr p, SInt32 n) { return Rlaauspacken(b, p, n, spec, 1, nullptr); });
        ASSERT_EQ(g.ok, f.ok);
        if (!f.ok) continue;
        // ImageMagick takes the same size, both edges of the window included
        // (it refuses the pixels of these files, so they are compared with
        // the picture they were made from).
        const fs::path pfad = ordner / "bild.rla";
        pvtool::Schreiben(pfad, datei);
        std::string groesse;
        // With -ping the size is taken from the header without decoding the pixels.
        pvtool::Ausfuehren({"/usr/bin/identify", "-ping", "-format", "%wx%h", pfad.string()}, &groesse);
        EXPECT_EQ(groesse, "33x7");
        pvtest::Rgbabild erwartet;
        erwartet.breite = 33;
        erwartet.hoehe = 7;
        for (SInt32 y = 0; y < 7; ++y)
            for (SInt32 x = 0; x < 33; ++x) {
                const auto p = wert(x, y);
                // Without a matte the reader's picture counts as opaque, so 255 is expected
                // whatever wert says.
                erwartet.rgba.insert(erwartet.rgba.end(), {p[0], p[1], p[2], UInt8(f.matte ? p[3] : 255)});
            }
        EXPECT_EQ(pvtest::Abweichung(g.Bild(), erwartet, true), 0);
        EXPECT_EQ(g.bild->Alphagworld != nullptr, f.matte > 0);
        const std::string kommentar = pvtest::Kommentar(g.bild);
        EXPECT_NE(kommentar.find("TITLE: test scene"), std::string::npos);
        EXPECT_NE(kommentar.find("SOFTWARE: Pixvane tests"), std::string::npos);
        EXPECT_EQ(kommentar.find("DESCRIPTION"), std::string::npos);
    }
    // Rows beyond the file stay black, with the message.
    Bytes kurz = Rladatei(33, 7, 0, "rgb", wert);
    // The rows are stored from the bottom up, so the missing bytes at the end belong to the top of
    // the picture.
    kurz.resize(kurz.size() - 40);
    pvtest::Messages meldungen;
    FSSpec spec = Dateispec("short.rla");
    Gelesen g(kurz, [&](Bildrec* b, Ptr p, SInt32 n) { return Rlaauspacken(b, p, n, spec, 1, nullptr); });
    EXPECT_TRUE(g.ok);
    EXPECT_NE(meldungen.Text().find(pvtest::Message(122, "short.rla")), std::string::npos);
}

// ---- 3dfx and ACE textures

Bytes Df3datei(const std::string& format, const std::string& seitenverhaeltnis, std::size_t datenbytes, UInt8 muster) {
    std::string kopf = "3df v1.0\n# made by hand\n" + format + "\nlod range: 256 1\naspect ratio: " + seitenverhaeltnis + "\n";
    Bytes b(kopf.begin(), kopf.end());
    // Each byte is 7 more than the last: 0x35 is followed by 0x3C and 0x11 by 0x18, the first
    // pixels checked below.
    for (std::size_t i = 0; i < datenbytes; ++i) b.push_back(UInt8(muster + i * 7));
    return b;
}

TEST(TextureReaders, ThreeDfxTexturesTakeTheirSizeFromTheData) {
    struct Fall {
        const char* name;
        Bytes daten;
        bool ok;
        SInt32 breite, hoehe;
    };
    // At two bytes a pixel 32768 bytes are 16384 pixels, a square of 128; 16384 bytes are 8192
    // pixels, at 2:1 128 by 64. The 256 in the header's lod range does not set the size.
    const Fall faelle[] = {
        {"argb4444 1:1", Df3datei("argb4444", "1 1", 32768, 0x35), true, 128, 128},
        {"label before rgb565, 2:1", Df3datei("format: rgb565", "2 1", 16384, 0x11), true, 128, 64},
        {"no channel bits", Df3datei("xyz", "1 1", 64, 0), false, 0, 0},
        {"another magic", Bytes{'3', 'd', 'g', '\n'}, false, 0, 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Gelesen g(f.daten, [](Bildrec* b, Ptr p, SInt32 n) { return Df3auspacken(b, p, n, Dateispec("t.3df"), 1, nullptr); });
        ASSERT_EQ(g.ok, f.ok);
        if (!f.ok) continue;
        EXPECT_EQ(g.bild->Bildbreite, f.breite);
        EXPECT_EQ(g.bild->Bildhoehe, f.hoehe);
    }
    // argb4444: the first byte 0x35 is alpha 3 and red 5, each widened by 16.
    Gelesen g(faelle[0].daten, [](Bildrec* b, Ptr p, SInt32 n) { return Df3auspacken(b, p, n, Dateispec("t.3df"), 1, nullptr); });
    const auto bild = g.Bild();
    EXPECT_EQ(bild.rgba[0], 0x50);
    // The second byte, 0x3C, gives green 3. Widened by 16 it has nothing in the low half.
    EXPECT_EQ(bild.rgba[1] % 16, 0);
    // rgb565 pixel 0x1118: red 2, green 8, blue 24, widened by 8, 4, 8.
    Gelesen h(faelle[1].daten, [](Bildrec* b, Ptr p, SInt32 n) { return Df3auspacken(b, p, n, Dateispec("t.3df"), 1, nullptr); });
    const auto rgb = h.Bild();
    EXPECT_EQ((std::vector<UInt8>{rgb.rgba[0], rgb.rgba[1], rgb.rgba[2]}), (std::vector<UInt8>{0x10, 0x20, 0xC0}));
    EXPECT_EQ(h.bild->Alphagworld, nullptr);
}

// A planar ACE texture (format 17, channel code 5: an alpha plane).
Bytes Acedatei(SInt32 breite, SInt32 hoehe, bool komprimiert) {
    Bytes b(256, 0);
    std::memcpy(b.data(), "SIMISA@@@@@@@@@@", 16);
    auto le32 = [&](std::size_t o, UInt32 w) {
        for (int i = 0; i < 4; ++i) b[o + std::size_t(i)] = UInt8(w >> (8 * i));
    };
    le32(24, UInt32(breite));
    le32(28, UInt32(hoehe));
    le32(32, 17);
    le32(36, 5);
    // Row offsets count from byte 16, behind the mark: the first row at byte 256 is stored as 240.
    // At a width of 5 the next one is 4 * 5 = 20 further, because a row holds four planes of one
    // byte per pixel.
    le32(248, 256 - 16);
    le32(252, 256 - 16 + 4 * UInt32(breite));
    for (SInt32 y = 0; y < hoehe; ++y) {
        // Within a row the planes follow each other as red, green, blue and then alpha.
        for (int k = 0; k < 3; ++k)
            for (SInt32 x = 0; x < breite; ++x) b.push_back(UInt8(k == 0 ? x * 20 : (k == 1 ? y * 40 : 99)));
        for (SInt32 x = 0; x < breite; ++x) b.push_back(UInt8(x < 2 ? 255 : 60));
    }
    if (!komprimiert) return b;
    // compress needs the room for the worst case and replaces laenge by the bytes really used,
    // which is why z is cut afterwards.
    uLongf laenge = compressBound(uLong(b.size() - 16));
    Bytes z(16 + laenge);
    std::memcpy(z.data(), "SIMISA@@", 8);
    le32(0, 0);
    // The inflated length leaves out the 16 bytes of the mark: 256 + 60 - 16 = 300 for a texture
    // of 5 by 3. It is stored at byte 8, low byte first, and the packed data begins at 16.
    const UInt32 roh = UInt32(b.size() - 16);
    for (int i = 0; i < 4; ++i) z[8 + std::size_t(i)] = UInt8(roh >> (8 * i));
    compress(z.data() + 16, &laenge, b.data() + 16, uLong(b.size() - 16));
    z.resize(16 + laenge);
    return z;
}

TEST(TextureReaders, AceTexturesInflateInMemory) {
    pvtest::TempDir ordner;
    const Bytes roh = Acedatei(5, 3, false), gepackt = Acedatei(5, 3, true);
    Bytes riesig = gepackt;
    // Byte 11 is the top byte of that length, so 300 turns into roughly 2 GB. The reader has to
    // turn it down before reserving memory.
    riesig[11] = 0x7F;  // an inflated size far above the ceiling
    struct Fall {
        const char* name;
        Bytes daten;
        bool ok;
    };
    const Fall faelle[] = {{"plain.ace", roh, true}, {"packed.ace", gepackt, true}, {"huge.ace", riesig, false},
                           {"plain.tex", roh, false}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Gelesen g(f.daten, [&](Bildrec* b, Ptr p, SInt32 n) { return Aceauspacken(b, p, n, Dateispec(f.name), 1, nullptr); });
        ASSERT_EQ(g.ok, f.ok);
        if (!f.ok) continue;
        const auto bild = g.Bild();
        ASSERT_EQ(bild.breite, 5);
        ASSERT_EQ(bild.hoehe, 3);
        // Pixel 8 is 1 * 5 + 3. Its red is 3 * 20, its green 1 * 40, its blue fixed, and its alpha
        // 60 because x is past the opaque first two columns.
        EXPECT_EQ((std::vector<UInt8>(bild.rgba.begin() + 4 * 8, bild.rgba.begin() + 4 * 9)),
                  (std::vector<UInt8>{60, 40, 99, 60}));  // pixel (3, 1)
        EXPECT_NE(g.bild->Alphagworld, nullptr);
        EXPECT_EQ(g.bild->Formatname.str(), "ACE");
    }
    // Nothing is written beside the file.
    EXPECT_TRUE(fs::is_empty(ordner.Path()));
}

// ---- Instrument readers and MSX screens

Bytes Msxdatei(std::size_t laenge, UInt8 fuellung) {
    // 54279 is 7 bytes of header and 256 * 212 = 54272 bytes of screen. The reader goes by such
    // exact lengths, so one byte more is refused.
    Bytes b(laenge, fuellung);
    b[0] = 0xFE;
    return b;
}

TEST(InstrumentReaders, EachFormatOpensItsFiles) {
    struct Fall {
        const char* name;
        // A function and not the bytes themselves, so the large files are built one at a time as
        // their case runs.
        std::function<Bytes()> datei;
        std::function<bool(Bildrec*, Ptr, SInt32)> lesen;
        bool ok;
        SInt32 breite, hoehe, tiefe;
        std::array<UInt8, 3> erster;  // the first pixel
    };
    // The MSX reader is given a name instead of a file record, because the extension tells it the
    // screen mode; the inner lambda keeps that name.
    auto msx = [](const char* name) {
        return [name](Bildrec* b, Ptr p, SInt32 n) {
            bool x = false;
            return Msxauspacken(b, p, n, Str255(name), 1, nullptr, x);
        };
    };
    // Fits readers with the plain five arguments to the common form. The reader is captured by
    // value, since the returned lambda outlives this call.
    auto ohne = [](auto f) { return [f](Bildrec* b, Ptr p, SInt32 n) { return f(b, p, n, 1, nullptr); }; };
    // The same for readers that also report a cancelled run; the flag lives for one call and is
    // dropped.
    auto mitabbruch = [](auto f) {
        return [f](Bildrec* b, Ptr p, SInt32 n) {
            bool x = false;
            return f(b, p, n, 1, nullptr, x);
        };
    };
    // rest is what follows or precedes the 100 * 200 pixels. 256 extra bytes are taken, 300 are
    // not, so the length is part of recognising the file.
    auto meteosat = [](std::size_t rest) {
        return [rest]() {
            Bytes b(100 * 200 + rest, 77);
            b[0] = 1, b[1] = 5, b[2] = 0, b[3] = 200, b[4] = b[5] = b[6] = 0, b[7] = 100, b[8] = b[9] = b[10] = 0;
            return b;
        };
    };
    auto oncor = []() {
        Bytes b(512 + 2 * 128 * 130, 0);
        // The size is stored high byte first, 128 and then 130.
        b[1] = 0, b[2] = 0, b[3] = 128, b[4] = 0, b[5] = 130;
        // The samples run from 256 up, so black as the first pixel shows that the reader subtracts
        // the lowest sample instead of keeping the high or low byte.
        for (std::size_t i = 0; i < 128 * 130; ++i) b[512 + 2 * i] = 1, b[513 + 2 * i] = UInt8(i);  // 256 … 511
        return b;
    };
    // The deviation goes into the stored length while the file keeps its size, so with 1 the
    // header claims one byte more than there is.
    auto vgs8 = [](int abweichung) {
        return [abweichung]() {
            // The parts in order: header to 26, three directory entries of 12 bytes to 62, the
            // size record to 78, 4 * 3 samples of two bytes to 102, then the text record.
            Bytes b(26 + 24 + 16 + 2 * 4 * 3 + 800, 0);
            std::memcpy(b.data(), "VGS8", 4);
            const UInt32 n = UInt32(b.size()) + UInt32(abweichung);
            for (int i = 0; i < 4; ++i) b[8 + std::size_t(i)] = UInt8(n >> (8 * i));
            b[24] = 3;
            // An entry has its tag at the start and the position of its data 8 bytes on, both low
            // byte first.
            auto eintrag = [&](std::size_t o, UInt16 tag, UInt32 stelle) {
                b[o] = UInt8(tag), b[o + 1] = UInt8(tag >> 8);
                for (int i = 0; i < 4; ++i) b[o + 8 + std::size_t(i)] = UInt8(stelle >> (8 * i));
            };
            eintrag(26, 2, 62);
            eintrag(38, 1, 78);
            eintrag(50, 8192, 102);
            b[62 + 8] = 4, b[62 + 12] = 3;          // 4 x 3
            // The sample FF 0F is 0x0FFF, the top of a 12-bit range, and must come out as 255.
            b[78] = 0xFF, b[79] = 0x0F;             // 4095: white
            std::memcpy(b.data() + 102 + 17, "ABCDEFGHIJ", 10);
            b[102 + 777] = 0xF4, b[102 + 778] = 0xFF;  // X shift -12
            return b;
        };
    };
    // In screen 8 a byte is three bits green, three red and two blue: 0x1C is pure red, 0x03 pure
    // blue. The names with several dots show that the last extension decides: "old.scc.sc8" opens
    // as screen 8.
    const Fall faelle[] = {
        {"MSX screen 8", [] { return Msxdatei(54279, 0x1C); }, msx("PIC.SC8"), true, 256, 212, 8, {255, 0, 0}},
        {"MSX screen 12", [] { return Msxdatei(54287, 0xF8); }, msx("pic.scc"), true, 256, 212, 16, {255, 255, 255}},
        {"MSX without a dot", [] { return Msxdatei(54279, 0x03); }, msx("PIC"), true, 256, 212, 8, {0, 0, 255}},
        {"MSX screen 12, dots before the extension", [] { return Msxdatei(54287, 0xF8); }, msx("trip.v2.S12"), true, 256, 212, 16, {255, 255, 255}},
        {"MSX screen 8, an earlier dot before scc", [] { return Msxdatei(54279, 0x1C); }, msx("old.scc.sc8"), true, 256, 212, 8, {255, 0, 0}},
        {"MSX of another length", [] { return Msxdatei(54280, 0); }, msx("PIC.SC8"), false, 0, 0, 0, {}},
        {"Meteosat + 256", meteosat(256), ohne(Metosat5auspacken), true, 100, 200, 8, {77, 77, 77}},
        {"Meteosat + 300", meteosat(300), ohne(Metosat5auspacken), false, 0, 0, 0, {}},
        {"Oncor 16-bit", oncor, ohne(Oncorauspacken), true, 128, 130, 8, {0, 0, 0}},
        {"VGS8", vgs8(0), mitabbruch(Vgs8auspacken), true, 4, 3, 8, {255, 255, 255}},
        {"VGS8 of another length", vgs8(1), mitabbruch(Vgs8auspacken), false, 0, 0, 0, {}},
        {"NIF starting with 2 at the first size", [] { Bytes b(239581, 9); b[0] = '2'; return b; },
         ohne(Nifauspacken), false, 0, 0, 0, {}},
        {"NIF", [] { Bytes b(239581, 9); b[0] = '<'; return b; }, ohne(Nifauspacken), true, 484, 466, 8, {9, 9, 9}},
        {"ST-4 of the fixed size", [] { Bytes b(31872, 50); b[31680] = 3; b[31681] = 'a'; return b; },
         mitabbruch(Stxauspacken), true, 192, 165, 8, {50, 50, 50}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        pvtest::Messages meldungen;
        Gelesen g(f.datei(), f.lesen);
        ASSERT_EQ(g.ok, f.ok);
        // Only the VGS8 file shorter than its stored length says so.
        EXPECT_EQ(meldungen.Text().empty(), std::string(f.name) != "VGS8 of another length");
        if (!f.ok) continue;
        EXPECT_EQ(g.bild->Bildbreite, f.breite);
        EXPECT_EQ(g.bild->Bildhoehe, f.hoehe);
        EXPECT_EQ(g.bild->Bildtiefe, f.tiefe);
        const auto bild = g.Bild();
        // The size alone would not show a wrong start of the pixel data; the first pixel does.
        EXPECT_EQ((std::array<UInt8, 3>{bild.rgba[0], bild.rgba[1], bild.rgba[2]}), f.erster);
        // This file alone carries text values: the operator's name, and a shift stored as FFF4
        // that must be read as a signed number.
        if (std::string(f.name) == "VGS8") {
            const std::string kommentar = pvtest::Kommentar(g.bild);
            EXPECT_NE(kommentar.find("Operator: ABCDEFGHIJ"), std::string::npos);
            EXPECT_NE(kommentar.find("X shift: -12"), std::string::npos);
        }
    }
}

TEST(InstrumentReaders, AmberSamplesAreScaledToTheirRange) {
    // The two x are placeholders for the offset of the samples, which is known once the header
    // text is complete.
    std::string kopf = "xxHEADERV=1\tROWS=2\tCOLS=3 ";
    Bytes b(kopf.begin(), kopf.end());
    // Must be taken before the samples are appended. The header is 26 bytes long, stored low byte
    // first as 26 and 0.
    const UInt16 anfang = UInt16(b.size());
    b[0] = UInt8(anfang), b[1] = UInt8(anfang >> 8);
    for (float f : {0.0f, 0.5f, 1.0f, 0.6375f, 0.25f, 0.1f}) {
        UInt32 bits;
        // Copies the bit pattern of the real number, which then goes out low byte first.
        std::memcpy(&bits, &f, 4);
        for (int i = 0; i < 4; ++i) b.push_back(UInt8(bits >> (8 * i)));
    }
    Gelesen g(b, [](Bildrec* r, Ptr p, SInt32 n) {
        bool x = false;
        return Amberauspacken(r, p, n, 1, nullptr, x);
    });
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.bild->Bildbreite, 3);
    EXPECT_EQ(g.bild->Bildhoehe, 2);
    const auto bild = g.Bild();
    // The scale is 400 levels per unit: 0.5 * 400 = 200 and 0.6375 * 400 = 255. The 1.0 is beyond
    // it and is held at 255.
    EXPECT_EQ(bild.rgba[4 * 1], 200);  // 0.5
    EXPECT_EQ(bild.rgba[4 * 2], 255);
    EXPECT_EQ(bild.rgba[4 * 3], 255);  // 0.6375 saturates
    EXPECT_EQ(bild.rgba[0], 0);
    // One byte less leaves the last sample incomplete, and the reader then refuses the file
    // instead of showing five samples.
    b.pop_back();
    pvtest::Messages meldungen;
    Gelesen h(b, [](Bildrec* r, Ptr p, SInt32 n) {
        bool x = false;
        return Amberauspacken(r, p, n, 1, nullptr, x);
    });
    EXPECT_FALSE(h.ok);
    EXPECT_FALSE(meldungen.Text().empty());
}

// ---- KiSS cells

class KissCells : public pvtest::WriterTest {
protected:
    // The new object is handed over through g on a refusal as well, so the caller has to delete it
    // either way. The cell must lie on disk, since the reader looks for palettes in its folder.
    bool Lesen(const std::string& name, Gelesen*& g) {
        FSSpec spec = Spec(name);
        g = new Gelesen(pvtool::Lesen(Pfad(name)), [&](Bildrec* b, Ptr p, SInt32 n) {
            return Celauspacken(b, p, n, spec, 1, nullptr);
        });
        return g->ok;
    }
};

TEST_F(KissCells, WrittenCellsAndPalettesReadBack) {
    G_origingParameterPtr->Savecelmethod = 2;  // the second choice: with the palette file
    struct Fall {
        const char* name;
        SInt16 tiefe;
        SInt32 breite;
        // The depth of the cell, not of the source: one-bit pictures are written as 4-bit cells
        // and 16-bit ones as 32-bit cells.
        int zellbits;
        // Two pixels share a byte in 4-bit cells and odd widths are rounded up: 5 pixels take 3
        // bytes, 11 take 6.
        std::size_t zeilenbytes;
        std::function<UInt32(SInt32, SInt32)> wert;
    };
    const Fall faelle[] = {
        {"indexed.cel", 8, 9, 8, 9, [](SInt32 x, SInt32 y) { return UInt32(x * 20 + y + 1) & 255; }},
        {"nibbles.cel", 4, 5, 4, 3, [](SInt32 x, SInt32 y) { return UInt32(x + y + 1) & 15; }},
        {"bilevel.cel", 1, 11, 4, 6, [](SInt32 x, SInt32 y) { return UInt32((x + y) & 1); }},
        {"colour.cel", 32, 6, 32, 24, [](SInt32 x, SInt32 y) { return UInt32(0xFF000000u | x * 0x102030u | y); }},
        // 16-bit pixels (x-5-5-5) become 32-bit cells, each component's top
        // bits repeated below it.
        {"sixteen.cel", 16, 5, 32, 20, [](SInt32 x, SInt32 y) { return UInt32((31 - x) << 10 | (x * 7 + y) << 5 | 21); }},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // One cell a folder: the reader takes the folder's palette file.
        const std::string ordner = std::string(f.name) + "-dir";
        pvtest::FileSandbox::Mkdir(Pfad(ordner));
        const std::string name = ordner + "/" + f.name;
        Bildrec* b = Behalten(pvtest::Testbild(f.breite, 4, f.tiefe, f.wert));
        ASSERT_TRUE(Cel_einpacken(b, b->Bildgworld, f.breite, 4, Spec(name), 1, nullptr));
        const Bytes datei = pvtool::Lesen(Pfad(name));
        // A header of 32 bytes and four rows without further padding.
        ASSERT_EQ(datei.size(), 32 + 4 * f.zeilenbytes);
        EXPECT_EQ(datei[5], f.zellbits);
        // Removes the four characters of ".cel"; the writer puts its palette file beside the cell
        // with the extension in capitals.
        const std::string kcf = Pfad(ordner + "/" + std::string(f.name).substr(0, std::strlen(f.name) - 4) + ".KCF");
        EXPECT_EQ(fs::exists(kcf), f.tiefe <= 8);
        if (f.tiefe <= 8) {
            const Bytes palette = pvtool::Lesen(kcf);
            ASSERT_GE(palette.size(), 32u);
            // The number of colours is a 16-bit value with the low byte first: 256 is stored as 00
            // 01. A one-bit picture has 2 even though its cell has room for 16.
            EXPECT_EQ(std::size_t(palette[8] | palette[9] << 8), std::size_t(1) << f.tiefe);
        }
        Gelesen* g = nullptr;
        ASSERT_TRUE(Lesen(name, g));
        std::unique_ptr<Gelesen> halter(g);
        EXPECT_EQ(g->bild->Bildtiefe, f.zellbits);
        EXPECT_EQ(g->bild->Formatcode, FourCC("CEL "));
        EXPECT_EQ(pvtest::Abweichung(g->Bild().rgba, pvtest::Rgbapixel(b)), 0);
        // Cells with a palette open with transparency switched on, those in full colour do not.
        EXPECT_EQ(g->bild->Transparenzaktiv, f.tiefe <= 8);
    }
}

TEST_F(KissCells, HandMadeCellsAndTheirPalettes) {
    // Width and height are stored low byte first. The 7 and 9 are the cell's offset within its
    // scene, which is checked for every cell that opens.
    auto zelle = [](int bits, SInt32 breite, SInt32 hoehe, const Bytes& pixel) {
        Bytes b(32, 0);
        std::memcpy(b.data(), "KiSS", 4);
        b[4] = bits == 32 ? 0x21 : 0x20;
        b[5] = UInt8(bits);
        b[8] = UInt8(breite), b[9] = UInt8(breite >> 8), b[10] = UInt8(hoehe), b[11] = UInt8(hoehe >> 8);
        b[12] = 7, b[14] = 9;
        b.insert(b.end(), pixel.begin(), pixel.end());
        return b;
    };
    // Two colours, black and one whose red is the argument, so the red of a pixel with value 1
    // tells which palette file was used.
    auto kcf = [](UInt8 rot) {
        Bytes b(32, 0);
        std::memcpy(b.data(), "KiSS", 4);
        b[4] = 0x10, b[5] = 24, b[8] = 2, b[10] = 1;
        b.insert(b.end(), {0, 0, 0, rot, 1, 2});
        return b;
    };
    pvtest::FileSandbox::Mkdir(Pfad("hand"));
    // The pixel is stored as blue, green, red, alpha, so 10, 20, 30, 40 must be seen as red 30,
    // green 20, blue 10.
    pvtool::Schreiben(Pfad("hand/farbe.cel"), zelle(32, 1, 1, {10, 20, 30, 40}));
    pvtool::Schreiben(Pfad("hand/index.CEL"), zelle(8, 2, 1, {0, 1}));
    pvtool::Schreiben(Pfad("hand/a.kcf"), kcf(100));
    pvtool::Schreiben(Pfad("hand/b.KCF"), kcf(200));
    // 2048 is the first width refused; the cell of 2047 below is still accepted.
    pvtool::Schreiben(Pfad("hand/wide.cel"), zelle(8, 2048, 1, Bytes(2048, 1)));
    pvtool::Schreiben(Pfad("hand/almost.cel"), zelle(8, 2047, 1, Bytes(2047, 1)));
    pvtool::Schreiben(Pfad("hand/other.txt"), zelle(8, 2, 1, {0, 1}));
    // 4 by 3 pixels need 12 bytes and there are 4: the first row is read, the others stay at index
    // 0, the palette's black.
    pvtool::Schreiben(Pfad("hand/short.cel"), zelle(8, 4, 3, {1, 1, 1, 1}));
    struct Fall {
        const char* name;
        bool ok;
        std::array<UInt8, 4> zweiter;  // the last pixel: red, green, blue, alpha
    };
    const Fall faelle[] = {{"hand/farbe.cel", true, {30, 20, 10, 40}},
                           {"hand/index.CEL", true, {200, 1, 2, 255}},  // the last palette file in name order
                           {"hand/wide.cel", false, {}},
                           {"hand/almost.cel", true, {200, 1, 2, 255}},
                           {"hand/other.txt", false, {}},
                           {"hand/short.cel", true, {0, 0, 0, 255}}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        pvtest::Messages meldungen;
        Gelesen* g = nullptr;
        const bool ok = Lesen(f.name, g);
        // Only the short cell says that rows are missing.
        EXPECT_EQ(meldungen.Text().empty(), std::string(f.name) != "hand/short.cel");
        // Takes over the object before the assertion, which would leave the function at once if it
        // failed.
        std::unique_ptr<Gelesen> halter(g);
        ASSERT_EQ(ok, f.ok);
        if (!ok) continue;
        const auto bild = g->Bild();
        // Looks at the last pixel because its index is 1 in the complete cells, while index 0 is
        // black in both palettes.
        const std::size_t letzter = bild.rgba.size() - 4;
        EXPECT_EQ((std::array<UInt8, 4>{bild.rgba[letzter], bild.rgba[letzter + 1], bild.rgba[letzter + 2],
                                        bild.rgba[letzter + 3]}),
                  f.zweiter);
        EXPECT_TRUE(g->bild->Zellversatzgesetzt);
        EXPECT_EQ(g->bild->Zellversatzx, 7);
        EXPECT_EQ(g->bild->Zellversatzy, 9);
    }
}

// ---- DJ1000

TEST(Dj1000Reader, FilesAreKnownByTheirSizeAndExtension) {
    struct Fall {
        const char* name;
        std::size_t laenge;
        // With probe set both name and size must fit. Without it the extension does not matter, so
        // the .raw file of the right length opens.
        bool probe;
        bool ok;
    };
    // The two lengths taken are 243 and 244 rows of 512 bytes; one byte below the first or above
    // the second is refused.
    const Fall faelle[] = {{"IMG0001.DAT", 124416, true, true},   {"img0001.dat", 124928, true, true},
                           {"img0001.dat", 124415, true, false},  {"img0001.dat", 124929, true, false},
                           {"img0001.raw", 124416, true, false},  {"img0001.raw", 124416, false, true}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(f.name) + " " + std::to_string(f.laenge));
        Bytes daten(f.laenge);
        // A ramp along the 512 bytes of a row and another down the rows. The values run from 60 to
        // at most 60 + 127 + 49 = 236, so they fit a byte and none is black.
        for (std::size_t i = 0; i < f.laenge; ++i) daten[i] = UInt8(60 + (i % 512) / 4 + (i / 512) % 50);
        Gelesen g(daten, [&](Bildrec* b, Ptr p, SInt32 n) {
            return Dj1000auspacken(b, p, n, Str255(f.name), f.probe, 1, nullptr);
        });
        ASSERT_EQ(g.ok, f.ok);
        if (!f.ok) continue;
        EXPECT_EQ(g.bild->Bildbreite, 500);
        EXPECT_EQ(g.bild->Bildhoehe, 241);
        EXPECT_EQ(g.bild->Formatcode, FourCC("DJ10"));
        // The picture has no black band: every column carries colour.
        const auto bild = g.Bild();
        // Samples the middle row, 120 of 241, at both edges and inside, where a column left
        // unfilled would be black.
        for (SInt32 x : {0, 1, 250, 499}) {
            const std::size_t i = 4 * (120 * 500 + std::size_t(x));
            EXPECT_GT(int(bild.rgba[i]) + bild.rgba[i + 1] + bild.rgba[i + 2], 0) << x;
        }
    }
}

}  // namespace
