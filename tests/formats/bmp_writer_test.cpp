// The BMP writer: images of every depth saved as BMP and decoded by
// ImageMagick and by our own reader with identical pixels; the run-length
// byte rules; the header fields; and failed or cancelled saves, which leave
// an existing file as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../foundation/dialog_test_support.h"
#include "../foundation/file_sandbox.h"
#include "../platform/graphics/image_test_support.h"
#include "support/image_records.h"
#include "support/writer_fixture.h"
#include "bridges/PrvGWorld.h"
#include "formats/core/CoreReaders.h"
#include "formats/core/CoreWriters.h"
#include "foundation/Alerts.h"
#include "foundation/ProgressDialog.h"
#include "platform/files/WriteFailure.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

using Bytes = std::vector<UInt8>;
using pvtest::FileSandbox;

UInt32 Le32(const Bytes& b, std::size_t o) {
    return UInt32(b.at(o)) | UInt32(b.at(o + 1)) << 8 | UInt32(b.at(o + 2)) << 16 | UInt32(b.at(o + 3)) << 24;
}
UInt32 Le16(const Bytes& b, std::size_t o) { return UInt32(b.at(o)) | UInt32(b.at(o + 1)) << 8; }

// One source image: depth, size, and where the pixels come from.
struct Vorlage {
    SInt16 tiefe = 8;
    SInt32 breite = 4, hoehe = 3;
    bool weissZuerst = false;  // 1 bit: palette white, black
    bool alpha = false;        // 32 bits: the image has an alpha buffer
    bool farbig = false;       // 1 bit: two colours that are not black and white
};

// The pixel value at (x, y) for the depth: an index that mixes runs with
// changing neighbours, a 5-5-5 value, or alpha, red, green, blue.
UInt32 Wert(const Vorlage& v, SInt32 x, SInt32 y) {
    const UInt32 n = v.tiefe <= 8 ? UInt32(1) << v.tiefe : 0;
    switch (v.tiefe) {
        case 16: return (UInt32(x * 3 + y) & 31) << 10 | (UInt32(x * 7) & 31) << 5 | (UInt32(y * 11 + 1) & 31);
        case 32:
            return UInt32((x * 50 + y * 20) & 255) << 24 | UInt32((x * 40 + y) & 255) << 16 |
                   UInt32((y * 60) & 255) << 8 | UInt32((x * y * 13 + 5) & 255);
        default: return x < v.breite / 2 ? UInt32(x / 5 + y) % n : UInt32(x * 7 + y * 3) % n;
    }
}

// The test image's record: pixels from Wert, a palette of distinct colours
// (or white, black / black, white at 1 bit), 72 pixels per inch.
Bildrec* Bildmachen(const Vorlage& v) {
    Bildrec* b = pvtest::Testbild(v.breite, v.hoehe, v.tiefe, [&v](SInt32 x, SInt32 y) { return Wert(v, x, y); },
                                  v.weissZuerst, v.alpha);
    if (b && v.farbig) {
        b->Bildpalette[0] = RGBColor{0xD200, 0x1E00, 0x3C00};
        b->Bildpalette[1] = RGBColor{0x1400, 0x5000, 0xE600};
    }
    return b;
}

// What the image looks like as 8-bit RGBA, top row first.
Bytes Erwartet(const Bildrec* b, const Vorlage& v) {
    return pvtest::Erwartetrgba(b, v.tiefe, v.breite, v.hoehe, [&v](SInt32 x, SInt32 y) { return Wert(v, x, y); },
                                v.alpha);
}

// Our reader's pixels of the file as 8-bit RGBA (alpha from the alpha
// buffer, whose black is opaque).
Bytes Unsergelesen(const Bytes& datei) {
    Bytes rgba;
    pvtest::Dateiblock block(datei);
    Bildrec* r = nullptr;
    Initbildptr(r);
    const bool ok = Bmpauspacken(r, block.block, block.laenge, Str255("back.bmp"), true, 1, nullptr);
    EXPECT_TRUE(ok);
    if (ok) rgba = pvtest::Rgbapixel(r);
    Fensterinhaltloeschen(r);
    return rgba;
}

class BmpWriter : public pvtest::WriterTest {
protected:
    void SetUp() override {
        WriterTest::SetUp();
        G_origingParameterPtr->Savebmpversion = 0;
        G_origingParameterPtr->Savebmpmethod = 0;
    }

    Bildrec* Bild(const Vorlage& v) { return Behalten(Bildmachen(v)); }
    // Saves the image with version and method into work/<name>; the file's
    // bytes, or nothing when the writer failed.
    Bytes Sichern(Bildrec* b, const std::string& name, SInt32 version = 0, SInt32 methode = 0,
                  Prozentdialogrec* prozent = nullptr) {
        G_origingParameterPtr->Savebmpversion = version;
        G_origingParameterPtr->Savebmpmethod = methode;
        testing::internal::CaptureStderr();
        letztesergebnis_ = Bmpeinpacken(b, b->Bildgworld, b->Bildbreite, b->Bildhoehe, Ziel(name), true, 1, prozent);
        testing::internal::GetCapturedStderr();
        return letztesergebnis_ ? pvgraf::ReadBytes(Pfad(name)) : Bytes{};
    }
    FSSpec Ziel(const std::string& name) const { return Spec(name); }

    bool letztesergebnis_ = false;
};

TEST_F(BmpWriter, EveryDepthIsReadBackWithIdenticalPixels) {
    struct Fall {
        const char* was;
        Vorlage v;
        SInt32 version, methode;
        UInt32 bpp, kompression;
        // ImageMagick looks for the colour table of a bitmap array 14 bytes
        // too early (counting from "BA" instead of "BM"), so such files with
        // a colour table are judged by our reader alone.
        bool imagemagick = true;
    };
    const Fall faelle[] = {
        {"1 bit, black first", {1, 13, 5, false, false}, 0, 0, 1, 0},
        {"1 bit, white first", {1, 13, 5, true, false}, 0, 0, 1, 0},
        {"1 bit is never run-length encoded", {1, 21, 3, true, false}, 0, 1, 1, 0},
        {"1 bit of two colours keeps them", {1, 13, 5, false, false, true}, 0, 0, 1, 0},
        {"2 bits widened to 4", {2, 7, 4, false, false}, 0, 0, 4, 0},
        {"2 bits as RLE4", {2, 11, 3, false, false}, 0, 1, 4, 2},
        {"4 bits", {4, 9, 4, false, false}, 0, 0, 4, 0},
        {"4 bits as RLE4, odd width", {4, 301, 3, false, false}, 0, 1, 4, 2},
        {"8 bits", {8, 11, 5, false, false}, 0, 0, 8, 0},
        {"8 bits as RLE8", {8, 600, 4, false, false}, 0, 1, 8, 1},
        {"16 bits", {16, 5, 3, false, false}, 0, 0, 16, 0},
        {"32 bits without alpha", {32, 5, 3, false, false}, 0, 0, 24, 0},
        {"32 bits with alpha", {32, 6, 3, false, true}, 0, 0, 32, 0},
        {"OS/2 bitmap array", {32, 6, 3, false, false}, 1, 0, 24, 0},
        {"OS/2 bitmap array, RLE8", {8, 40, 2, false, false}, 1, 1, 8, 1, false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        Bildrec* b = Bild(f.v);
        const Bytes datei = Sichern(b, "out.bmp", f.version, f.methode);
        ASSERT_FALSE(datei.empty());
        const std::size_t vorn = f.version == 1 ? 14 : 0;
        EXPECT_EQ(Le16(datei, vorn + 28), f.bpp);
        EXPECT_EQ(Le32(datei, vorn + 30), f.kompression);
        // The file-size field states the file's real length.
        EXPECT_EQ(Le32(datei, vorn + 2), datei.size());
        // Type 'BMP ' and the program's creator are what a .bmp name implies:
        // no sidecar is needed beside the file.
        EXPECT_FALSE(FileSandbox::Exists(Pfad("._out.bmp")));

        const Bytes erwartet = Erwartet(b, f.v);
        if (f.imagemagick) {
            EXPECT_EQ(pvgraf::ConvertToRGBA(Pfad("out.bmp")), erwartet);
        }
        EXPECT_EQ(Unsergelesen(datei), erwartet);
    }
}

TEST_F(BmpWriter, HeaderFieldsAndColourTable) {
    // 2 bits: a 4-bit file whose table holds the four palette colours and
    // then black; 72 pixels per inch are 2835 per metre.
    Bildrec* b = Bild({2, 7, 4, false, false});
    Bytes datei = Sichern(b, "two.bmp");
    ASSERT_EQ(datei.size(), 118u + 4u * 4u);
    EXPECT_EQ(datei[0], 'B');
    EXPECT_EQ(datei[1], 'M');
    EXPECT_EQ(Le32(datei, 10), 118u);  // data offset
    EXPECT_EQ(Le32(datei, 14), 40u);
    EXPECT_EQ(Le32(datei, 18), 7u);
    EXPECT_EQ(Le32(datei, 22), 4u);  // positive: bottom-up
    EXPECT_EQ(Le32(datei, 34), 16u);  // 4 bytes a row (7 pixels, 4 bytes of data) x 4
    EXPECT_EQ(Le32(datei, 38), 2835u);
    EXPECT_EQ(Le32(datei, 42), 2835u);
    EXPECT_EQ(Le32(datei, 46), 16u);
    EXPECT_EQ(Le32(datei, 50), 16u);
    for (int i = 0; i < 16; ++i) {
        const RGBColor c = i < 4 ? b->Bildpalette[i] : RGBColor{};
        const Bytes eintrag(datei.begin() + 54 + 4 * i, datei.begin() + 58 + 4 * i);
        EXPECT_EQ(eintrag, (Bytes{UInt8(c.blue >> 8), UInt8(c.green >> 8), UInt8(c.red >> 8), 0})) << i;
    }

    // 1 bit with white first: the fixed table black, white, and the bits of
    // every row inverted (pixel (0, bottom row) has index 0: white, so bit 1).
    Bildrec* w = Bild({1, 8, 2, true, false});
    datei = Sichern(w, "one.bmp");
    ASSERT_EQ(datei.size(), 62u + 2u * 4u);
    EXPECT_EQ(Bytes(datei.begin() + 54, datei.begin() + 62), (Bytes{0, 0, 0, 0, 255, 255, 255, 0}));
    UInt8 bits = 0;
    for (SInt32 x = 0; x < 8; ++x) bits = UInt8(bits | ((1 - Wert({1, 8, 2, true, false}, x, 1)) << (7 - x)));
    EXPECT_EQ(datei[62], bits);
    EXPECT_EQ(datei[63], 0);  // padding stays zero

    // The OS/2 bitmap array in front: "BA", 40, 0, 72, 72; the data offset
    // counts those 14 bytes.
    Bildrec* a = Bild({8, 3, 1, false, false});
    datei = Sichern(a, "array.bmp", 1);
    ASSERT_GT(datei.size(), 14u + 1078u);
    EXPECT_EQ(Bytes(datei.begin(), datei.begin() + 16),
              (Bytes{'B', 'A', 40, 0, 0, 0, 0, 0, 0, 0, 72, 0, 72, 0, 'B', 'M'}));
    EXPECT_EQ(Le32(datei, 14 + 10), 14u + 1078u);
}

TEST_F(BmpWriter, RunLengthBytes) {
    struct Fall {
        const char* was;
        SInt16 tiefe;
        std::vector<std::vector<UInt8>> zeilen;  // source indexes, top row first
        Bytes kodiert;
    };
    const std::vector<UInt8> dreihundert(300, 7);
    const Fall faelle[] = {
        {"300 equal bytes: runs of 255 and 45, end of bitmap", 8, {dreihundert}, {255, 7, 45, 7, 0, 1}},
        {"an absolute block with its pad byte, then a run; end of line below the top row",
         8,
         {{5, 5, 5, 5, 5}, {1, 2, 3, 4, 4}},
         {0, 3, 1, 2, 3, 0, 2, 4, 0, 0, 5, 5, 0, 1}},
        {"one or two changing bytes are runs of one",
         8,
         {{9, 8, 7, 7}, {1, 2, 2, 6}},
         {1, 1, 2, 2, 1, 6, 0, 0, 1, 9, 1, 8, 2, 7, 0, 1}},
        {"4 bits count two pixels a byte", 4, {{1, 1, 1, 1, 2, 3, 4, 5, 6, 7}},
         {4, 0x11, 0, 6, 0x23, 0x45, 0x67, 0, 0, 1}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        const SInt32 breite = SInt32(f.zeilen[0].size());
        const SInt32 hoehe = SInt32(f.zeilen.size());
        Bildrec* b = nullptr;
        Initbildptr(b);
        b->Aufloesungx = b->Aufloesungy = 72;
        ASSERT_EQ(PrvNewGWorld(&b->Bildgworld, breite, hoehe, f.tiefe, nullptr), 0);
        {
            pv::bridges::GWorldLock sperre(b->Bildgworld);
            auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(b->Bildgworld));
            for (SInt32 y = 0; y < hoehe; ++y)
                for (SInt32 x = 0; x < SInt32(f.zeilen[y].size()); ++x) {
                    UInt8* z = basis + y * PrvGetRowBytes(b->Bildgworld);
                    if (f.tiefe == 8)
                        z[x] = f.zeilen[y][x];
                    else
                        z[x / 2] = UInt8(z[x / 2] | (f.zeilen[y][x] << (x % 2 == 0 ? 4 : 0)));
                }
        }
        b->Bildbreite = breite;
        b->Bildhoehe = hoehe;
        Bildrec* gehalten = b;
        const Bytes datei = Sichern(b, "rle.bmp", 0, 1);
        Fensterinhaltloeschen(gehalten);
        const std::size_t daten = f.tiefe == 8 ? 1078 : 118;
        ASSERT_GE(datei.size(), daten);
        EXPECT_EQ(Bytes(datei.begin() + std::ptrdiff_t(daten), datei.end()), f.kodiert);
    }
}

TEST_F(BmpWriter, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    FileSandbox::Write(Pfad("keep.bmp"), "old contents");
    Bildrec* b = Bild({32, 200, 100, false, false});
    pv::files::InjectWriteFailureAfter(5000);
    EXPECT_TRUE(Sichern(b, "keep.bmp").empty());
    EXPECT_FALSE(letztesergebnis_);
    pv::files::ClearWriteFailureInjection();
    EXPECT_EQ(FileSandbox::Read(Pfad("keep.bmp")), "old contents");
    EXPECT_EQ(FileSandbox::List(box_.Path("work")), std::vector<std::string>{"keep.bmp"});

    // A source the writer cannot take (a size beyond its pixels) writes nothing.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Bmpeinpacken(b, b->Bildgworld, 201, 100, Ziel("other.bmp"), true, 1, nullptr));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(FileSandbox::List(box_.Path("work")), std::vector<std::string>{"keep.bmp"});
}

class BmpWriterCancel : public pvtest::DialogEngineTest {
protected:
    FileSandbox box_;
};

TEST_F(BmpWriterCancel, StopInTheProgressDialogLeavesTheOldFile) {
    const std::string pfad = box_.Path("work/keep.bmp");
    FileSandbox::Write(pfad, "old contents");
    Bildrec* b = Bildmachen({8, 64, 200, false, false});
    // The progress dialog is open with its bar, and Stop is shown.
    Prozentdialogrec* prozent = Infodialogzeichnen(1, Str255("Saving"), Str255("keep.bmp"), kProzentmodusnormal);
    ASSERT_NE(prozent, nullptr);
    prozent->starttick -= kProzentverzoegerung + 1;
    Prozentbalkenzeichnen(prozent, true);
    ASSERT_TRUE(prozent->dialogoffen);
    bool abgebrochen = false;
    Prozentzahlsetzenmitabbrechen(prozent, 1, true, abgebrochen);
    pv::ui::driver::ClickDialogItem(prozent->dialog, kProzentitemstop);

    EXPECT_FALSE(Bmpeinpacken(b, b->Bildgworld, 64, 200, FileSandbox::Spec(pfad), true, 0, prozent));
    EXPECT_EQ(FileSandbox::Read(pfad), "old contents");
    EXPECT_EQ(FileSandbox::List(box_.Path("work")), std::vector<std::string>{"keep.bmp"});

    // Without the click the same save replaces the file.
    EXPECT_TRUE(Bmpeinpacken(b, b->Bildgworld, 64, 200, FileSandbox::Spec(pfad), true, 0, prozent));
    EXPECT_EQ(FileSandbox::Read(pfad).substr(0, 2), "BM");
    Infodialogloeschen(prozent);
    Fensterinhaltloeschen(b);
}

}  // namespace
