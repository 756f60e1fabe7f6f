// The readers of the formats around Windows bitmaps: clipboard files (with
// device-independent and device-dependent bitmaps), Z32 pictures, LCD5
// images and the PhotoLine wrapper.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/core/CoreReaders.h"
#include "foundation/Messages.h"
#include "foundation/ProgressDialog.h"
#include "records/Globals.h"
#include "records/Bildrec.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "windows/CloseImage.h"

#include "reader_messages.h"

namespace {

using Bytes = std::vector<UInt8>;

// The value is cut to its low bits in this helper and the ones below, so callers can pass any
// wider integer without a cast.
void Put8(Bytes& b, UInt32 v) { b.push_back(UInt8(v)); }
void Put16(Bytes& b, UInt32 v) {
    b.push_back(UInt8(v));
    b.push_back(UInt8(v >> 8));
}
// Low half first, so the result is little-endian throughout: 0x12345678 becomes 78 56 34 12.
void Put32(Bytes& b, UInt32 v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
// Used for the width and height in the Z32 header, which stand high byte first: 258 becomes 1, 2.
void Put16be(Bytes& b, UInt32 v) {
    b.push_back(UInt8(v >> 8));
    b.push_back(UInt8(v));
}
void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

using pvtest::Message;
using pvtest::Messages;

// Expected names are fetched by number from the program's own strings, so the tests compare with
// the text the program really uses instead of a copy of it.
std::string ProgramString(SInt16 n) {
    Str255 s;
    Stringholen(n, s);
    return s.str();
}

// A file in memory as the open routine hands it to a reader: its bytes,
// then 8,192 zero bytes. The record is freed at the end.
struct Loaded {
    // The readers get a writable pointer into this vector. It is resized once, in the constructor,
    // and must not grow afterwards or that pointer would dangle.
    Bytes buffer;
    // The size of the file alone. The readers are told this length, so the zero bytes behind it do
    // not count as file content.
    SInt32 length;
    Bildrec* bild = nullptr;
    explicit Loaded(const Bytes& file) : buffer(file), length(SInt32(file.size())) {
        buffer.resize(file.size() + 8192, 0);
        Initbildptr(bild);
    }
    // The contents go first, because they are reached through the record that the second call
    // disposes of. A Loaded must not be copied: both copies would hold the same record and release
    // it twice.
    ~Loaded() {
        Bildinhaltloeschen(bild);
        Disposebildptr(bild);
    }
    Ptr data() { return reinterpret_cast<Ptr>(buffer.data()); }
    // Taken from the buffer as it is now, not from the constructor's argument, so a test can check
    // that a reader put back every byte it changed.
    Bytes file() const { return Bytes(buffer.begin(), buffer.begin() + length); }
    // Steps by the buffer's own row length, which can be larger than the visible pixels need. Both
    // factors are widened before the multiplication so that the product is not formed in 32 bits.
    const UInt8* Row(GWorldPtr gw, SInt32 y) const {
        pv::bridges::GWorldLock lock(gw);  // the pointer stays valid: buffers never move
        return reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw)) + std::size_t(y) * std::size_t(PrvGetRowBytes(gw));
    }
    // The image's pixel bytes, row after row, without padding.
    Bytes Pixels() const {
        Bytes v;
        // Rounded up to whole bytes: 3 pixels of 8 bits give 3 bytes, and 4 pixels of 1 bit give
        // (4 + 7) / 8 = 1.
        const SInt32 bytes = (bild->Bildbreite * bild->Bildtiefe + 7) / 8;
        for (SInt32 y = 0; y < bild->Bildhoehe; ++y)
            v.insert(v.end(), Row(bild->Bildgworld, y), Row(bild->Bildgworld, y) + bytes);
        return v;
    }
    // Red, green, blue of the 32-bit pixels, row after row.
    Bytes Rgb() const {
        Bytes v;
        for (SInt32 y = 0; y < bild->Bildhoehe; ++y)
            for (SInt32 x = 0; x < bild->Bildbreite; ++x) {
                // Byte 0 of each 4-byte pixel is skipped; the colours are bytes 1 to 3. This holds
                // for 32-bit images only, so tests check Bildtiefe as well.
                const UInt8* p = Row(bild->Bildgworld, y) + 4 * x;
                v.insert(v.end(), {p[1], p[2], p[3]});
            }
        return v;
    }
};

// ---- Clipboard files

struct ClpFormat {
    // The Windows clipboard format number: 1 is text, 2 a device-dependent bitmap, 3 a metafile, 8
    // a device-independent bitmap, 9 a palette and 13 Unicode text.
    UInt16 id;
    Bytes data;
};

// Header, directory, then the formats' data in order.
Bytes Clp(const std::vector<ClpFormat>& formats) {
    Bytes f;
    Put16(f, 50000);
    Put16(f, UInt16(formats.size()));
    // A directory entry takes 2 + 4 + 4 + 79 = 89 bytes, so with two formats the first data starts
    // at 4 + 178 = 182.
    UInt32 offset = UInt32(4 + 89 * formats.size());
    for (const ClpFormat& c : formats) {
        Put16(f, c.id);
        Put32(f, UInt32(c.data.size()));
        Put32(f, offset);
        // The entry's name field, left empty. Its full length must be written, or the later
        // entries and all data offsets would be wrong.
        for (int i = 0; i < 79; ++i) Put8(f, 0);
        // The data blocks follow each other without gaps, in directory order, so the next offset
        // is this one plus this size.
        offset += UInt32(c.data.size());
    }
    for (const ClpFormat& c : formats) Append(f, c.data);
    return f;
}

// Builds the 14-byte header of a 16-bit Windows bitmap and puts the rows behind it. The rows are
// not checked against the sizes, which lets tests describe more pixels than they supply.
Bytes Ddb(UInt16 width, UInt16 height, UInt16 rowBytes, UInt8 planes, UInt8 bits, const Bytes& rows) {
    Bytes b;
    Put16(b, 0);
    Put16(b, width);
    Put16(b, height);
    Put16(b, rowBytes);
    Put8(b, planes);
    Put8(b, bits);
    Put32(b, 0);
    Append(b, rows);
    return b;
}

// The layout of a Windows logical palette: a version, the number of entries, then red, green, blue
// and a flag byte for each.
Bytes Palette(const std::vector<std::array<UInt8, 3>>& colours) {
    Bytes b;
    Put16(b, 0x300);
    Put16(b, UInt16(colours.size()));
    for (const auto& c : colours) b.insert(b.end(), {c[0], c[1], c[2], 0});
    return b;
}

// Runs the reader during construction. The base class is built first, so the buffer and the record
// are ready by then, and a test only has to look at the results.
struct ClpRead : Loaded {
    bool ok = false;
    bool cancelled = false;
    explicit ClpRead(const Bytes& file, Prozentdialogrec* progress = nullptr) : Loaded(file) {
        ok = Clpauspacken(bild, data(), length, Str255("clip.clp"), 1, progress, false, 0, 0, cancelled);
    }
};

TEST(ClpReader, EightBitBitmapWithPalette) {
    // 3 x 2, rows of 4 bytes (the last one padding).
    const Bytes rows = {0, 1, 2, 9, 2, 1, 0, 9};
    // Created before the reader runs, so that it can collect whatever the reader shows; an empty
    // text at the end means that no message appeared.
    Messages m;
    ClpRead r(Clp({{2, Ddb(3, 2, 4, 1, 8, rows)}, {9, Palette({{255, 0, 0}, {0, 255, 0}, {0, 0, 255}})}}));
    ASSERT_TRUE(r.ok);
    EXPECT_FALSE(r.cancelled);
    EXPECT_EQ(r.bild->Bildtiefe, 8);
    EXPECT_EQ(r.bild->Formatcode, FourCC("CLP "));
    EXPECT_EQ(r.bild->Formatname.str(), ProgramString(428));
    EXPECT_EQ(r.Pixels(), (Bytes{0, 1, 2, 2, 1, 0}));
    EXPECT_EQ(r.bild->Bildpalette[0].red, 0xFFFF);
    EXPECT_EQ(r.bild->Bildpalette[1].green, 0xFFFF);
    EXPECT_EQ(r.bild->Bildpalette[2].blue, 0xFFFF);
    // The three values are combined with OR, so the result is 0 only if each of them is 0.
    EXPECT_EQ(r.bild->Bildpalette[3].red | r.bild->Bildpalette[3].green | r.bild->Bildpalette[255].blue, 0)
        << "entries past the count are black";
    EXPECT_EQ(m.Text(), "");
}

TEST(ClpReader, FourBitPlanarBitmapWithTheFixedColours) {
    // 8 pixels in one row; pixel x takes bit 7 - x of each of the four
    // planes: plane 0 is worth 1, plane 3 worth 8.
    const Bytes planes = {0b10101010, 0b11001100, 0b11110000, 0b00001111};
    // One row of one byte in each of four planes, so the four bytes are the four planes of the
    // same 8 pixels.
    ClpRead r(Clp({{2, Ddb(8, 1, 1, 4, 1, planes)}}));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.bild->Bildtiefe, 4);
    // Values: x0 = 1+2+4 = 7, x1 = 2+4 = 6, x2 = 1+4 = 5, x3 = 4, x4 = 1+2+8 = 11,
    // x5 = 2+8 = 10, x6 = 1+8 = 9, x7 = 8.
    EXPECT_EQ(r.Pixels(), (Bytes{0x76, 0x54, 0xBA, 0x98}));
    // Palette channels have 16 bits and the shift leaves the upper 8. In the fixed colours index 7
    // is darker than index 8: 128 against 192.
    EXPECT_EQ(r.bild->Bildpalette[7].red >> 8, 128);
    EXPECT_EQ(r.bild->Bildpalette[7].blue >> 8, 128);
    EXPECT_EQ(r.bild->Bildpalette[8].green >> 8, 192);
    EXPECT_EQ(r.bild->Bildpalette[12].red, 0xFFFF);
    EXPECT_EQ(r.bild->Bildpalette[12].blue, 0);
}

TEST(ClpReader, TwentyFourBitBitmapBecomesThirtyTwoBit) {
    // Blue, green, red per pixel; the second row lies partly past the end of
    // the file and reads as black.
    const Bytes rows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Two rows of 6 bytes need 12 bytes and only 10 are there. The last pixel still gets its blue
    // value 10, while its green and red read as 0.
    ClpRead r(Clp({{2, Ddb(2, 2, 6, 1, 24, rows)}}));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.bild->Bildtiefe, 32);
    EXPECT_EQ(r.Rgb(), (Bytes{3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 10}));
}

TEST(ClpReader, OneRowBitmapWithProgress) {
    Str255 empty;
    Prozentdialogrec* progress = Infodialogzeichnen(0, empty, empty, kProzentmodusnormal);
    ASSERT_NE(progress, nullptr);
    ClpRead r(Clp({{2, Ddb(4, 1, 2, 1, 1, {0xA0, 0})}}), progress);
    ASSERT_TRUE(r.ok);
    // The bar has to reach 100 even though there is just one row to count.
    EXPECT_EQ(progress->letzterprozent, 100);
    EXPECT_EQ(progress->text1.str(), ProgramString(427));
    // Freed only after its fields were compared. The reader has already returned, so nothing uses
    // the dialog any more.
    Infodialogloeschen(progress);
    // Without a palette a monochrome bitmap is black on white.
    EXPECT_EQ(r.Pixels(), (Bytes{0xA0}));
    EXPECT_EQ(r.bild->Bildpalette[0].red, 0);
    EXPECT_EQ(r.bild->Bildpalette[1].red, 0xFFFF);
}

TEST(ClpReader, DeviceDependentBitmapIsPreferredOverTheDib) {
    Bytes dib(44, 0);
    // The first field of the bitmap header is its own size, 40, which makes this block look like a
    // device-independent bitmap.
    dib[0] = 40;
    // The DIB stands first in the directory, so taking the other bitmap cannot be a matter of
    // order.
    ClpRead r(Clp({{8, dib}, {2, Ddb(1, 1, 2, 1, 16, {0x12, 0x34})}}));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.bild->Bildtiefe, 16);
    EXPECT_EQ(r.Pixels(), (Bytes{0x12, 0x34})) << "16-bit pixels keep their file order";
}

TEST(ClpReader, DirectoryOffsetsAndLengths) {
    // A later entry of the same id replaces an earlier one, even one that
    // points past the end and so makes the format absent; a length past the
    // end is cut.
    Bytes f = Clp({{2, Ddb(1, 1, 1, 1, 8, {5})}, {2, Ddb(1, 1, 1, 1, 8, {6})}});
    ClpRead r(f);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.Pixels(), (Bytes{6}));

    Bytes outside = f;
    // The second entry starts at 4 + 89 = 93 and its offset field lies 6 bytes in, behind the id
    // and the length. Changing the lowest and highest byte turns 197 into 0x7F0000FF, far past the
    // end but still positive as a signed number.
    outside[4 + 89 + 6] = 0xFF;  // the second entry's offset
    outside[4 + 89 + 9] = 0x7F;
    Messages m;
    ClpRead r2(outside);
    // The valid first entry is not used as a fallback, and the refusal is silent.
    EXPECT_FALSE(r2.ok);
    EXPECT_FALSE(r2.cancelled);
    EXPECT_EQ(m.Text(), "");

    Bytes longer = f;
    // The length field lies 2 bytes into the entry. The offset stays valid, so the reader can
    // still take the bytes that exist.
    longer[4 + 89 + 2] = 0xFF;  // the second entry's length
    longer[4 + 89 + 5] = 0x7F;
    ClpRead r3(longer);
    ASSERT_TRUE(r3.ok);
    EXPECT_EQ(r3.Pixels(), (Bytes{6}));
}

TEST(ClpReader, OtherFilesAreNotTaken) {
    const Bytes good = Clp({{2, Ddb(1, 1, 1, 1, 8, {5})}});
    Bytes wrongId = good;
    // The low byte of the file id: 50000 is stored as 50 C3, so this makes it 50001.
    wrongId[0] = 0x51;
    Bytes noEntries = good;
    noEntries[2] = 0;
    Bytes tooMany = good;
    // A directory of 100 entries would need 4 + 8900 bytes, but this file has only 108.
    tooMany[2] = 100;
    // Well-formed, but it holds nothing that could become a picture.
    const Bytes onlyText = Clp({{1, {'h', 'i', 0}}, {13, {'x', 0}}});
    for (const Bytes& f : {wrongId, noEntries, tooMany, onlyText, Bytes{0x50, 0xC3}, Bytes{}}) {
        Messages m;
        ClpRead r(f);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.cancelled);
        EXPECT_EQ(m.Text(), "");
        EXPECT_EQ(r.bild->Bildgworld, nullptr);
    }
}

TEST(ClpReader, UnreadableFormatsShowMessage109Once) {
    Bytes notBmp(20, 7);
    const std::vector<Bytes> files = {
        Clp({{3, Bytes(30, 1)}}),             // a metafile, and no metafile reader takes it
        Clp({{8, notBmp}}),                   // a bitmap the BMP reader refuses
        Clp({{2, Ddb(0, 1, 1, 1, 8, {1})}}),  // a device-dependent bitmap of width 0
        Clp({{2, Bytes{0, 0, 1}}}),           // a bitmap header cut short
    };
    for (const Bytes& f : files) {
        Messages m;
        ClpRead r(f);
        EXPECT_FALSE(r.ok);
        // This is what separates the case from a foreign file: there cancelled stays false and no
        // message appears, here the file was recognised and the user has been told.
        EXPECT_TRUE(r.cancelled);
        // Comparing the whole collected text also proves that the message came only once.
        EXPECT_EQ(m.Text(), Message(109, "clip.clp"));
    }
}

TEST(ClpReader, EveryCutOfAFileIsSafe) {
    // The bitmap's rows are complete: 2 bytes x 4 planes x 3 rows = 24. With all three formats
    // present, the cuts fall into the header, the directory and each kind of data.
    const Bytes f = Clp({{8, Bytes(50, 40)}, {2, Ddb(5, 3, 2, 4, 1, Bytes(24, 0x5A))}, {9, Palette({{1, 2, 3}})}});
    // The upper bound is included, so the last round reads the uncut file.
    for (std::size_t n = 0; n <= f.size(); ++n) {
        Messages m;
        ClpRead r(Bytes(f.begin(), f.begin() + std::ptrdiff_t(n)));
        // Success and an existing pixel buffer must go together: no failed read may leave an image
        // behind, and no successful one may lack it.
        EXPECT_EQ(r.ok, r.bild->Bildgworld != nullptr) << n;
    }
}

// ---- Files made by ImageMagick: the bitmap inside a clipboard file and a
// PhotoLine wrapper must read as the picture it was made from.

int RunTool(const std::vector<std::string>& args) { return pvtest::RunProcess(args).ExitCode(); }

class MadeBmp : public testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so these tests do not fail on
        // machines without the tool.
        if (access("/usr/bin/convert", X_OK) != 0) GTEST_SKIP() << "ImageMagick is not installed";
        ASSERT_TRUE(dir_.Made());
    }
    // A 24-bit (or, with `palette`, 8-bit) BMP of the picture `rgb` (w x h).
    Bytes MakeBmp(int w, int h, const Bytes& rgb, bool palette) {
        const std::string ppm = (dir_ / "in.ppm").string(), bmp = (dir_ / "out.bmp").string();
        {
            // The inner block closes the stream, so the picture is completely on disk before the
            // tool opens it.
            std::ofstream out(ppm, std::ios::binary);
            out << "P6\n" << w << " " << h << "\n255\n";
            out.write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
        }
        std::vector<std::string> args = {"/usr/bin/convert", ppm};
        if (palette)
            args.insert(args.end(), {"-type", "Palette"});
        else
            args.insert(args.end(), {"-type", "TrueColor"});
        // The prefix selects the BMP variant with the 40-byte header, whatever the file name would
        // suggest.
        args.push_back("BMP3:" + bmp);
        // EXPECT is needed here because ASSERT can only be used in functions returning void. After
        // a failure the caller gets whatever the output file holds, possibly nothing.
        EXPECT_EQ(RunTool(args), 0);
        std::ifstream in(bmp, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    pvtest::TempDir dir_{"pv-bmprel"};
};

// Two rows of three pixels. All six colours differ, so swapped channels, rows or pixels would
// show.
const Bytes kPicture = {255, 0,  0,  0,   255, 0,  0, 0, 255,  //
                        10,  20, 30, 200, 100, 50, 0, 0, 0};

// Red, green, blue of an image of any depth, through its palette when indexed.
Bytes Colours(const Loaded& r) {
    if (r.bild->Bildtiefe == 32) return r.Rgb();
    Bytes v;
    for (SInt32 y = 0; y < r.bild->Bildhoehe; ++y)
        for (SInt32 x = 0; x < r.bild->Bildbreite; ++x) {
            const SInt32 d = r.bild->Bildtiefe, bit = x * d;
            // Works for depths 1, 2, 4 and 8, with the leftmost pixel in the highest bits. At 4
            // bits, pixel 1 starts at bit 4, so the shift is 8 - 4 - 4 = 0 and the mask 15 leaves
            // the low half of the byte.
            const UInt8 index = UInt8((r.Row(r.bild->Bildgworld, y)[bit / 8] >> (8 - d - bit % 8)) & ((1 << d) - 1));
            const RGBColor& c = r.bild->Bildpalette[index];
            v.insert(v.end(), {UInt8(c.red >> 8), UInt8(c.green >> 8), UInt8(c.blue >> 8)});
        }
    return v;
}

TEST_F(MadeBmp, DibInAClipboardFileReadsThroughTheBmpReader) {
    for (bool palette : {false, true}) {
        const Bytes bmp = MakeBmp(3, 2, kPicture, palette);
        // Stops the test before 14 is added to the start of a file that may be empty.
        ASSERT_GT(bmp.size(), 54u);
        // The clipboard holds the bitmap without its 14-byte file header.
        const Bytes file = Clp({{8, Bytes(bmp.begin() + 14, bmp.end())}});
        Messages m;
        ClpRead r(file);
        ASSERT_TRUE(r.ok) << palette;
        EXPECT_EQ(r.bild->Formatcode, FourCC("CLP "));
        EXPECT_EQ(r.bild->Formatname.str(), ProgramString(428));
        EXPECT_EQ(Colours(r), kPicture) << palette;
        EXPECT_EQ(r.file(), file) << "the bytes in front of the bitmap are put back";
        EXPECT_EQ(m.Text(), "");
    }
}

TEST_F(MadeBmp, PhotoLineWrapperAroundABmp) {
    // 6 x 4 pixels: the wrapper must be longer than 256 bytes.
    Bytes picture;
    // With i up to 23 the values stay between 0 and 255, so nothing wraps and all 24 colours
    // differ.
    for (int i = 0; i < 24; ++i) picture.insert(picture.end(), {UInt8(10 * i), UInt8(255 - 10 * i), UInt8(i)});
    const Bytes bmp = MakeBmp(6, 4, picture, false);
    // The BMP starts 128 bytes in. Its 54 + 4 x 20 = 134 bytes bring the whole to 262, just above
    // the limit.
    Bytes file(128, 0);
    std::memcpy(file.data(), "FSPA", 4);
    Append(file, bmp);
    Loaded r(file);
    ASSERT_TRUE(Photolineauspacken(r.bild, r.data(), r.length, Str255("a.pld"), true, 1, nullptr));
    EXPECT_EQ(r.bild->Formatname.str(), ProgramString(1250));
    // The code stays that of the embedded format; only the name tells of the wrapper.
    EXPECT_EQ(r.bild->Formatcode, FourCC("BMP "));
    EXPECT_EQ(Colours(r), picture);
}

TEST(PhotoLineReader, RefusesOtherFilesAndLeavesTheBufferAsItWas) {
    // Both signatures are in place, so the length alone is the reason to refuse this file.
    Bytes exactly256(256, 0);
    std::memcpy(exactly256.data(), "FSPA", 4);
    exactly256[128] = 'B';
    exactly256[129] = 'M';
    Bytes brokenBmp = exactly256;
    // Long enough now and still correctly marked, but what follows "BM" is no usable bitmap
    // header, so the refusal has to come from the BMP part.
    brokenBmp.resize(300, 0x33);
    Bytes noMagic = brokenBmp;
    noMagic[0] = 'X';
    for (const Bytes& f : {exactly256, brokenBmp, noMagic, Bytes{}}) {
        Messages m;
        Loaded r(f);
        EXPECT_FALSE(Photolineauspacken(r.bild, r.data(), r.length, Str255("a.pld"), true, 1, nullptr));
        // The next reader will get the same buffer during recognition, so a refusal must not leave
        // changes in it.
        EXPECT_EQ(r.file(), f);
        EXPECT_EQ(r.bild->Bildgworld, nullptr);
    }
}

// ---- Z32 pictures

Bytes Z32(UInt16 w, UInt16 h, UInt8 depth, UInt8 mode, const Bytes& rows) {
    // 20 characters. With 8 bytes of fields and 768 bytes of palette, the pixel rows start at 796.
    const std::string magic = "Zeig's mir Colorbild";
    Bytes f(magic.begin(), magic.end());
    Put16be(f, w);
    Put16be(f, h);
    f.insert(f.end(), {depth, 0, mode, 0});
    // Each entry can be told from its index, and its three channels follow different rules, so a
    // wrong order would be noticed.
    for (int i = 0; i < 256; ++i) f.insert(f.end(), {UInt8(i), UInt8(255 - i), 7});
    Append(f, rows);
    return f;
}

TEST(Z32Reader, RawEightBitRowsOfSixteenPixels) {
    // Rows are stored 16 pixels wide although the image has only 3, so the second row begins at
    // byte 16.
    Bytes rows(32, 0);
    rows[0] = 1, rows[1] = 2, rows[2] = 3;
    rows[16] = 4, rows[17] = 5, rows[18] = 6;
    Loaded r(Z32(3, 2, 8, 1, rows));
    ASSERT_TRUE(Z32auspacken(r.bild, r.data(), r.length, 1, nullptr));
    EXPECT_EQ(r.bild->Bildtiefe, 8);
    EXPECT_EQ(r.bild->Formatcode, FourCC("Zeig"));
    EXPECT_EQ(r.bild->Formatname.str(), ProgramString(756));
    EXPECT_EQ(r.Pixels(), (Bytes{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(r.bild->Bildpalette[3].red >> 8, 3);
    EXPECT_EQ(r.bild->Bildpalette[3].green >> 8, 252);
    // The byte 7 fills both halves of the 16-bit channel: 7 x 257 = 0x0707.
    EXPECT_EQ(r.bild->Bildpalette[3].blue, 7 * 257);
}

TEST(Z32Reader, TwentyFourBitTripletsAndRowsPastTheEnd) {
    // Rows of 16 pixels x 3 bytes; the second row is cut and stays blank,
    // and the file is reported as damaged.
    Bytes rows(48 + 20, 0);
    for (int i = 0; i < 6; ++i) rows[std::size_t(i)] = UInt8(10 + i);
    // For 24-bit files both modes must give the same result.
    for (UInt8 mode : {UInt8(5), UInt8(1)}) {
        Messages m;
        Loaded r(Z32(2, 2, 24, mode, rows));
        ASSERT_TRUE(Z32auspacken(r.bild, r.data(), r.length, 1, nullptr, Str255("cut.z32")));
        EXPECT_EQ(m.Text(), Message(122, "cut.z32")) << int(mode);
        EXPECT_EQ(r.bild->Bildtiefe, 32);
        EXPECT_EQ(r.Rgb(), (Bytes{10, 11, 12, 13, 14, 15, 0, 0, 0, 0, 0, 0})) << int(mode);
    }
}

TEST(Z32Reader, OtherFilesAreNotTaken) {
    Bytes badMagic = Z32(1, 1, 8, 1, Bytes(16, 0));
    badMagic[0] = 'z';
    Bytes shortFile = Z32(1, 1, 8, 1, {});
    // One byte less than the 796 that the header and palette take.
    shortFile.resize(795);
    for (const Bytes& f : {badMagic, shortFile, Z32(0, 1, 8, 1, Bytes(16, 0)), Z32(1, 1, 7, 1, Bytes(16, 0))}) {
        Messages m;
        Loaded r(f);
        EXPECT_FALSE(Z32auspacken(r.bild, r.data(), r.length, 1, nullptr));
        EXPECT_EQ(r.bild->Bildgworld, nullptr);
        EXPECT_EQ(m.Text(), "");
    }
    // Unknown modes give a blank picture of the right size.
    Loaded r(Z32(2, 1, 8, 3, Bytes(16, 9)));
    ASSERT_TRUE(Z32auspacken(r.bild, r.data(), r.length, 1, nullptr));
    // The file's rows are filled with 9, so the zeros show that they were not copied.
    EXPECT_EQ(r.Pixels(), (Bytes{0, 0}));
}

// ---- LCD5 images

Bytes Lcd5(SInt32 w, SInt32 h, SInt32 kind, const char* tag, const Bytes& data) {
    Bytes f;
    Put32(f, UInt32(w));
    Put32(f, UInt32(h));
    Put32(f, UInt32(kind));
    // Copies exactly four bytes, zeros included, so a tag may be "\0\0\0\0" but must never be
    // shorter.
    f.insert(f.end(), tag, tag + 4);
    Append(f, data);
    return f;
}

TEST(Lcd5Reader, RgB565Pixels) {
    Bytes px;
    // Pure red, green and blue, then a grey. A 5-bit channel is stretched to the full range: 31
    // becomes 255 and 16 becomes 132.
    for (UInt32 v : {0xF800u, 0x07E0u, 0x001Fu, 0x8410u}) Put16(px, v);
    struct Case {
        SInt32 kind;
        const char* tag;
        const char* name;
        OSType code;
    };
    // The first case is recognised by its tag while its kind is 0; in the other two the tag says
    // nothing and the kind decides.
    for (const Case& c : {Case{0, "565L", "lcd5", FourCC("lcd5")}, Case{640, "xxxx", "iPod RGB565", FourCC("iPod")},
                          Case{4097, "\0\0\0\0", "iPod RGB565", FourCC("iPod")}}) {
        Loaded r(Lcd5(2, 2, c.kind, c.tag, px));
        ASSERT_TRUE(Lcd5auspacken(r.bild, r.data(), r.length, Str255("a.lcd5"), 1, nullptr)) << c.name;
        EXPECT_EQ(r.bild->Formatname.str(), c.name);
        EXPECT_EQ(r.bild->Formatcode, c.code);
        EXPECT_EQ(r.bild->Bildtiefe, 32);
        // Green keeps the top 5 of its 6 bits; 0x8410 is 16, 32 >> 1, 16.
        EXPECT_EQ(r.Rgb(), (Bytes{255, 0, 0, 0, 255, 0, 0, 0, 255, 132, 132, 132}));
    }
}

TEST(Lcd5Reader, PaletteImageWithAlphaRowsBottomUp) {
    // The palette: 256 entries of 4 bytes, of which only the first three are filled.
    Bytes data(1024, 0);
    for (int i = 0; i < 3; ++i) {
        data[std::size_t(4 * i)] = UInt8(10 * i + 1);
        data[std::size_t(4 * i + 1)] = UInt8(10 * i + 2);
        data[std::size_t(4 * i + 2)] = UInt8(10 * i + 3);
        data[std::size_t(4 * i + 3)] = UInt8(i == 0 ? 255 : 0);
    }
    data.insert(data.end(), {2, 2, 0, 1});  // bottom row first
    Loaded r(Lcd5(2, 2, 2057, "\0\0\0\0", data));
    ASSERT_TRUE(Lcd5auspacken(r.bild, r.data(), r.length, Str255("a.lcd5"), 1, nullptr));
    EXPECT_EQ(r.bild->Formatname.str(), "iPod Palette Image");
    EXPECT_EQ(r.Rgb(), (Bytes{1, 2, 3, 11, 12, 13, 21, 22, 23, 21, 22, 23}));
    ASSERT_NE(r.bild->Alphagworld, nullptr) << "kept even though the values are few";
    // The alpha buffer is inverted against the file: entry 0 has alpha 255 and reads 0, entry 1
    // has alpha 0 and reads 255.
    EXPECT_EQ(r.Row(r.bild->Alphagworld, 0)[0], 0);
    EXPECT_EQ(r.Row(r.bild->Alphagworld, 0)[1], 255);
}

TEST(Lcd5Reader, AlphaMaskAndTheLayoutOrder) {
    // Each mask byte becomes a grey with three equal channels.
    Loaded r(Lcd5(2, 1, 2048, "\0\0\0\0", {40, 80}));
    ASSERT_TRUE(Lcd5auspacken(r.bild, r.data(), r.length, Str255("a.lcd5"), 1, nullptr));
    EXPECT_EQ(r.bild->Formatname.str(), "iPod Alpha Mask");
    EXPECT_EQ(r.Rgb(), (Bytes{40, 40, 40, 80, 80, 80}));

    // Tag "565L" on a file too short for 5-6-5 pixels: the kind decides.
    Loaded mask(Lcd5(2, 1, 2048, "565L", {40, 80}));
    // Four bytes would be needed for two 5-6-5 pixels and only two are there.
    ASSERT_TRUE(Lcd5auspacken(mask.bild, mask.data(), mask.length, Str255("a.lcd5"), 1, nullptr));
    EXPECT_EQ(mask.bild->Formatname.str(), "iPod Alpha Mask");
    // Each file breaks one rule. The palette image needs 1024 + 4 bytes and has 1027; 0x10000 x
    // 0x10000 is 2^32, which would wrap to 0 in 32 bits and pass a plain length check; 15 bytes
    // are one short of the header.
    for (const Bytes& f :
         {Lcd5(2, 1, 7, "565L", {40, 80}), Lcd5(2, 2, 2057, "abcd", Bytes(1027, 0)), Lcd5(0, 1, 2048, "none", {1}),
          Lcd5(-1, 1, 640, "565L", Bytes(8, 0)), Lcd5(0x10000, 0x10000, 2048, "none", {1}), Bytes(15, 0)}) {
        Messages m;
        Loaded no(f);
        EXPECT_FALSE(Lcd5auspacken(no.bild, no.data(), no.length, Str255("a.lcd5"), 1, nullptr));
        EXPECT_EQ(no.bild->Bildgworld, nullptr);
        EXPECT_EQ(m.Text(), "");
    }
}

}  // namespace

namespace {

// Recognition by content tries the readers in turn: each must refuse the
// others' files, and files of unrelated formats, without a message.
TEST(CoreReaderRecognition, ForeignFilesAreRefusedSilently) {
    const std::string gif = "GIF89a\x02\x00\x01\x00\x80\x00\x00";
    Bytes bmp = {'B', 'M'};
    bmp.resize(70, 0);
    // A believable BMP start: the pixel data begin at 54, right behind the 14-byte file header and
    // the 40-byte bitmap header.
    bmp[10] = 54;
    bmp[14] = 40;
    const std::string psp = "Paint Shop Pro Image File\n\x1a";
    Bytes riff = {0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 26};
    riff.resize(40, 0);
    const std::vector<Bytes> files = {
        Bytes(gif.begin(), gif.end()), bmp, Bytes(psp.begin(), psp.end()), riff,
        Clp({{2, Ddb(1, 1, 1, 1, 8, {5})}}), Bytes(300, 0), Bytes(2000, 0xFF),
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        const Bytes& f = files[i];
        Messages m;
        bool cancelled = false;
        int accepted = 0;
        {
            // Every reader gets a fresh copy and a fresh record, so a change made by one cannot
            // influence the next.
            Loaded r(f);
            // The returned bool counts as 0 or 1, so one total covers all the readers.
            accepted += Z32auspacken(r.bild, r.data(), r.length, 1, nullptr);
        }
        {
            Loaded r(f);
            accepted += Lcd5auspacken(r.bild, r.data(), r.length, Str255("x"), 1, nullptr);
        }
        {
            Loaded r(f);
            accepted += Photolineauspacken(r.bild, r.data(), r.length, Str255("x"), true, 1, nullptr);
        }
        {
            Loaded r(f);
            accepted += Riffauspacken(r.bild, r.data(), r.length, Str255("x.gif"), FourCC("GIFf"), 1, nullptr);
        }
        {
            Loaded r(f);
            accepted += Pspauspacken(r.bild, r.data(), r.length, Str255("x"), 1, nullptr, cancelled);
        }
        // Entry 4 is the clipboard file itself, which this reader would rightly accept.
        if (i != 4) {
            Loaded r(f);
            accepted += Clpauspacken(r.bild, r.data(), r.length, Str255("x"), 1, nullptr, false, 0, 0, cancelled);
        }
        EXPECT_EQ(accepted, 0) << i;
        EXPECT_FALSE(cancelled) << i;
        EXPECT_EQ(m.Text(), "") << i;
    }
}

}  // namespace
