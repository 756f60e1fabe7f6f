// The readers of JPEG streams behind a header of their own (SNX, J6I, HPI,
// CAM, PSF, the sub-JPEG search) or with altered markers (SFW, PWP). Each
// container is built here around a cjpeg-made stream and must give djpeg's
// pixels of that stream (float DCT, as the reader decodes).
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "fileio/FileIO.h"
#include "codecs/CameraCodecs.h"
#include "foundation/Messages.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/NewImage.h"
#include "foundation/SmallUtilities.h"
#include "foundation/file_sandbox.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "reader_messages.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<UInt8>;
using pvtool::Ausfuehren;
using pvtool::Lesen;
using pvtool::Vorhanden;

const char* const kCjpeg = "/usr/bin/cjpeg";
const char* const kDjpeg = "/usr/bin/djpeg";

// The left operand is taken by value and grown, so the caller's vector stays as it was and
// containers can be written as chains of parts.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes Nullen(std::size_t n, UInt8 wert = 0) { return Bytes(n, wert); }
// Only the low 16 bits are kept: 0x0102 gives 01 02, and a larger value loses its upper part
// without notice.
Bytes Be16(unsigned v) { return {UInt8(v >> 8), UInt8(v)}; }
Bytes Be32(UInt32 v) { return {UInt8(v >> 24), UInt8(v >> 16), UInt8(v >> 8), UInt8(v)}; }
Bytes Le32(UInt32 v) { return {UInt8(v), UInt8(v >> 8), UInt8(v >> 16), UInt8(v >> 24)}; }

// Samples of a picture: red, green, blue per pixel, top row first.
struct Rgb {
    int breite = 0, hoehe = 0;
    Bytes werte;
};

// Reads the binary PPM that djpeg writes. After the two magic bytes come width, height and maximum
// value, then the samples. For "P6\n37 23\n255\n" the samples start at byte 13 and take 37 x 23 x
// 3 = 2,553 bytes. Header comments are not handled.
Rgb Ppmlesen(const Bytes& d) {
    Rgb b;
    std::size_t pos = 2;
    auto zahl = [&]() {
        while (pos < d.size() && std::isspace(d[pos])) ++pos;
        int v = 0;
        while (pos < d.size() && std::isdigit(d[pos])) v = v * 10 + (d[pos++] - '0');
        return v;
    };
    // Anything that is not a P6 file gives a 0 x 0 picture, which fails the size check against a
    // picture that was decoded.
    if (d.size() < 2 || d[0] != 'P' || d[1] != '6') return b;
    b.breite = zahl();
    b.hoehe = zahl();
    // The maximum value is read only to step over it; the samples are taken as one byte each.
    zahl();
    // Exactly one separator byte follows the maximum value. Skipping all white space here would
    // swallow samples that happen to have the value of a blank or line feed.
    ++pos;
    const std::size_t n = std::size_t(b.breite) * std::size_t(b.hoehe) * 3;
    // With too few bytes the size stays set but the samples stay empty, so a cut file shows up as
    // a difference in the samples.
    if (pos + n <= d.size()) b.werte.assign(d.begin() + std::ptrdiff_t(pos), d.begin() + std::ptrdiff_t(pos + n));
    return b;
}

// Copies the reader's decoded picture into the same packed layout that Ppmlesen gives, so that the
// two can be compared byte by byte.
Rgb Auslesen(Bildrec* r) {
    Rgb b;
    // Only 32-bit pixels are understood; a missing or other pixel map gives a 0 x 0 picture
    // instead of misread bytes.
    if (!r->Bildgworld || PrvGetPixelDepth(r->Bildgworld) != 32) return b;
    b.breite = r->Bildbreite;
    b.hoehe = r->Bildhoehe;
    // The lock is taken before the base address is asked for and lasts until the return, so the
    // address holds for the whole copy.
    pv::bridges::GWorldLock sperre(r->Bildgworld);
    const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(r->Bildgworld));
    const SInt32 zeile = PrvGetRowBytes(r->Bildgworld);
    // Rows are stepped by the map's own row bytes, which may be more than 4 x width. Of each
    // pixel's four bytes the first is skipped and bytes 1 to 3 are red, green and blue.
    for (int y = 0; y < b.hoehe; ++y)
        for (int x = 0; x < b.breite; ++x)
            for (int c = 1; c < 4; ++c) b.werte.push_back(basis[std::ptrdiff_t(zeile) * y + 4 * x + c]);
    return b;
}

// Gives each test a work folder, stream makers and fresh image records. The records are kept in a
// list and released in TearDown, and the global parameters, which the tests change, are put back
// there too.
class JpegContainers : public testing::Test {
protected:
    void SetUp() override {
        if (!Vorhanden(kCjpeg) || !Vorhanden(kDjpeg)) GTEST_SKIP() << "the libjpeg tools are not installed";
        // The whole record is copied before the first change, so a test may set further parameters
        // without undoing them itself.
        gespeichert_ = *G_origingParameterPtr;
        G_origingParameterPtr->Miscverboseconsole = 0;
        // Off as the common starting point; the sub-JPEG test switches it for each of its cases.
        G_origingParameterPtr->Openjpegjpegstream = 0;
        G_origingParameterPtr->Openexifoverwritejpeg = 0;
        ordner_ = box_.Path("work");
    }
    void TearDown() override {
        // The list also holds the images whose reader refused the data, since Neu enters them
        // before the reader is called.
        for (Bildrec* b : bilder_) Fensterinhaltloeschen(b);
        *G_origingParameterPtr = gespeichert_;
    }

    // A cjpeg-made stream of a w x h picture (its pattern picked by `art`).
    Bytes Jpeg(int w, int h, int art = 0) {
        std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
        // Every sample depends on x, y and channel, so swapped channels, a shift or a flip change
        // the pixels. With art 0 the green sample at x = 2, y = 1 is 14 + 11 + 50 + 2 = 77; sums
        // above 255 wrap.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c) ppm += char((x * (7 + art) + y * 11 + c * 50 + (x * y) % (23 + art)) & 0xFF);
        const fs::path quelle = ordner_ / "quelle.ppm", ziel = ordner_ / "strom.jpg";
        // The stream object is a temporary that ends with this statement, so the file is flushed
        // and closed before cjpeg reads it.
        std::ofstream(quelle, std::ios::binary) << ppm;
        // cjpeg gets no output name and writes to its standard output, which ends up in the second
        // argument's file. The next call overwrites both files, hence the bytes are returned and
        // not the path.
        EXPECT_TRUE(Ausfuehren({kCjpeg, "-quality", "90", quelle.string()}, ziel.string()));
        return Lesen(ziel);
    }
    // Gives the reference pixels. The float DCT must stay the same as the reader's, or rounding
    // would differ by more than Gleich allows.
    Rgb Djpeg(const Bytes& jpeg) {
        const fs::path p = ordner_ / "ref.jpg", aus = ordner_ / "ref.ppm";
        pvtool::Schreiben(p, jpeg);
        EXPECT_TRUE(Ausfuehren({kDjpeg, "-dct", "float", "-ppm", p.string()}, aus.string()));
        return Ppmlesen(Lesen(aus));
    }

    // Makes an image record ready for one reader call. It belongs to the fixture, so a test must
    // not release it.
    Bildrec* Neu() {
        Bildrec* b = nullptr;
        Initbildptr(b);
        Initfuerneuesbild(b);
        bilder_.push_back(b);
        return b;
    }
    // Writes the data to a real file and returns its specification, for the readers that take one
    // beside the memory block.
    FSSpec Spec(const std::string& name, const Bytes& daten) {
        const fs::path p = ordner_ / name;
        pvtool::Schreiben(p, daten);
        return pvtest::FileSandbox::Spec(p.string());
    }

    pvtest::FileSandbox box_;
    fs::path ordner_;
    Parameterrec gespeichert_{};
    std::vector<Bildrec*> bilder_;
};

// The sizes are compared first, so the sample comparison runs on pictures of equal shape. A failed
// ASSERT leaves only this function; the calling test goes on. A deviation of 1 is accepted for
// rounding between the two decoders.
void Gleich(Bildrec* b, const Rgb& ref) {
    const Rgb ist = Auslesen(b);
    ASSERT_EQ(ist.breite, ref.breite);
    ASSERT_EQ(ist.hoehe, ref.hoehe);
    EXPECT_LE(pvtest::Abweichung(ist.werte, ref.werte), 1);
}

TEST_F(JpegContainers, SnxNeedsItsHeaderAndExtension) {
    const Bytes jpeg = Jpeg(37, 23);
    // The header is 10 + 290 = 300 bytes long, so the stream begins well inside the searched
    // range.
    const Bytes datei = Text("SNX header") + Nullen(290) + jpeg;
    struct Fall {
        const char* name;
        Bytes daten;
        bool ok;
    };
    const Fall faelle[] = {
        {"a.snx", datei, true},
        {"a.jpg", datei, false},   // another extension
        {"b.snx", jpeg, false},    // a stream at 0 has no header
        {"c.snx", Nullen(3000) + jpeg, false},  // beyond the searched 2,048 bytes
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const FSSpec spec = Spec(f.name, f.daten);
        pvtest::Dateiblock block(f.daten);
        Bildrec* b = Neu();
        EXPECT_EQ(bool(Snxauspacken(b, block.block, block.laenge, spec, false, true, 1, Str255("SNX"), nullptr)), f.ok);
        // A refused file has no picture to compare.
        if (!f.ok) continue;
        Gleich(b, Djpeg(jpeg));
        EXPECT_EQ(b->Formatcode, FourCC("SNX "));
        EXPECT_EQ(b->Formatname.str(), "SNX");
    }
}

// A header record with the stream's offset, a date record, the end.
Bytes J6i(const Bytes& jpeg, UInt8 jahr) {
    // The first record is 64 bytes long: type, length, five letters and 57 zeros. The length byte
    // counts the whole record, so the next one starts at 64.
    Bytes kopf = Bytes{0x80, 64} + Text("DSCIM") + Nullen(64 - 7);
    // The big-endian stream offset lies at byte 56 of the first record. It is 128, the size the
    // header is padded to below.
    const Bytes o = Be32(128);
    std::copy(o.begin(), o.end(), kopf.begin() + 56);
    // Ten bytes, again counting type and length. The date digits are stored as hex pairs: 0x12
    // 0x31 stands for 31 December, and the year has two digits only.
    const Bytes datum = {0x81, 10, 0x09, 0x00, jahr, 0x12, 0x31, 0x23, 0x59, 0x58};
    Bytes d = kopf + datum + Bytes{0xFF, 0};
    d.resize(128, 0);
    return d + jpeg;
}

TEST_F(JpegContainers, J6iStretchesToSquarePixelsAndNotesTheDate) {
    const Bytes jpeg = Jpeg(40, 30);
    struct Fall {
        UInt8 jahr;
        const char* datum;
    };
    // The two years lie on either side of the century: 0x05 must be read as 2005 and 0x98 as 1998.
    for (const Fall& f : {Fall{0x05, "2005-12-31 23:59:58 GMT+9"}, Fall{0x98, "1998-12-31 23:59:58 GMT+9"}}) {
        SCOPED_TRACE(f.datum);
        pvtest::Dateiblock block(J6i(jpeg, f.jahr));
        Bildrec* b = Neu();
        Ptr p = block.block;
        ASSERT_TRUE(J6iauspacken(b, p, block.laenge, 1, nullptr));
        EXPECT_EQ(b->Bildbreite, 40);
        EXPECT_EQ(b->Bildhoehe, 36);  // 30 x 12 / 10
        EXPECT_EQ(b->Formatcode, FourCC("j6i "));
        ASSERT_NE(b->Kommentarhdl, nullptr);
        // The text is built from the handle's size, so it does not depend on a closing zero.
        const std::string kommentar(*b->Kommentarhdl, std::size_t(GetHandleSize(b->Kommentarhdl)));
        EXPECT_NE(kommentar.find(f.datum), std::string::npos) << kommentar;
    }
    {
        // A square picture is stretched in width.
        pvtest::Dateiblock block(J6i(Jpeg(20, 20), 5));
        Bildrec* b = Neu();
        Ptr p = block.block;
        ASSERT_TRUE(J6iauspacken(b, p, block.laenge, 1, nullptr));
        // 20 x 12 / 10 = 24, while the height is kept. The 40 x 30 picture above is stretched in
        // height instead.
        EXPECT_EQ(b->Bildbreite, 24);
        EXPECT_EQ(b->Bildhoehe, 20);
    }
    // A chain without its end record, and one whose offset is 0.
    Bytes ohneende = J6i(jpeg, 5);
    // Byte 74 = 64 + 10 is where the end record's FF stands. With another type there, the chain
    // runs on into a length of 0 and the zero padding.
    ohneende[64 + 10] = 0x82;
    Bytes ohneversatz = J6i(jpeg, 5);
    std::fill(ohneversatz.begin() + 56, ohneversatz.begin() + 60, 0);
    // The third case cuts the file at 70 bytes, in the middle of the date record that covers bytes
    // 64 to 73.
    for (const Bytes& d : {ohneende, ohneversatz, Bytes(ohneende.begin(), ohneende.begin() + 70)}) {
        pvtest::Dateiblock block(d);
        Ptr p = block.block;
        EXPECT_FALSE(J6iauspacken(Neu(), p, block.laenge, 1, nullptr));
    }
}

TEST_F(JpegContainers, HpiTakesItsPngAsTheAlphaChannel) {
    if (!Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    const Bytes jpeg = Jpeg(20, 10);
    // The mask: white (opaque) on the left half, black on the right.
    const fs::path maske = ordner_ / "maske.png";
    // The two 10 x 10 tiles are joined side by side, which gives 20 x 10, the size of the JPEG
    // picture.
    ASSERT_TRUE(Ausfuehren({pvtool::kConvert, "-size", "10x10", "xc:white", "-size", "10x10", "xc:black",
                            "+append", "-depth", "8", "-type", "Grayscale", maske.string()}));
    const Bytes png = Lesen(maske);
    auto hpi = [&](const Bytes& pngteil) {
        // The header holds four little-endian numbers from byte 12 on: offset and length of the
        // JPEG, then offset and length of the PNG. The JPEG starts at 64 and the PNG directly
        // behind it.
        const UInt32 jv = 64, pv = jv + UInt32(jpeg.size());
        Bytes d = Bytes{0x89, 'H', 'P', 'I'} + Nullen(8) + Le32(jv) + Le32(UInt32(jpeg.size())) + Le32(pv) +
                  Le32(UInt32(pngteil.size()));
        d.resize(64, 0);
        return d + jpeg + pngteil;
    };
    {
        pvtest::Dateiblock block(hpi(png));
        Bildrec* b = Neu();
        ASSERT_TRUE(Hpiauspacken(b, block.block, block.laenge, Str255("x.hpi"), 1, nullptr));
        Gleich(b, Djpeg(jpeg));
        EXPECT_EQ(b->Formatcode, FourCC("HPI "));
        ASSERT_NE(b->Alphagworld, nullptr);
        pv::bridges::GWorldLock sperre(b->Alphagworld);
        const auto* a = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(b->Alphagworld));
        // The values are inverted against the mask: pixel 2 lies in the white half and becomes 0,
        // pixel 15 in the black half and becomes 255.
        EXPECT_EQ(a[2], 0) << "black is opaque";
        EXPECT_EQ(a[15], 255);
    }
    {
        // A broken PNG part: the picture opens without alpha.
        Bytes kaputt = png;
        // 30 bytes end inside the PNG's first chunk. The header states this shortened length, so
        // offsets and lengths still fit the file and only the PNG itself is broken.
        kaputt.resize(30);
        pvtest::Dateiblock block(hpi(kaputt));
        Bildrec* b = Neu();
        ASSERT_TRUE(Hpiauspacken(b, block.block, block.laenge, Str255("x.hpi"), 1, nullptr));
        EXPECT_EQ(b->Alphagworld, nullptr);
        Gleich(b, Djpeg(jpeg));
    }
    pvtest::Dateiblock block(hpi(png));
    // The content is valid, so the refusal rests on the name's extension.
    EXPECT_FALSE(Hpiauspacken(Neu(), block.block, block.laenge, Str255("x.jpg"), 1, nullptr));
}

// A CAM file: the directory's entries (type, size) and their blocks.
Bytes Cam(const std::vector<std::pair<UInt16, Bytes>>& eintraege) {
    // Six bytes of head are followed by 16 bytes per entry (type 2, size 4, rest 10), then by the
    // blocks in the same order. With three entries the first block starts at 6 + 3 x 16 = 54.
    Bytes d = Be32(0x07204D4D) + Be16(unsigned(eintraege.size()));
    for (const auto& [typ, daten] : eintraege) d = d + Be16(typ) + Be32(UInt32(daten.size())) + Nullen(10);
    for (const auto& e : eintraege) d = d + e.second;
    return d;
}

TEST_F(JpegContainers, CamFindsItsStreamInTheFirstFiveEntries) {
    const Bytes jpeg = Jpeg(33, 17);
    const Rgb ref = Djpeg(jpeg);
    {
        // The stream is the third block, at 54 + 5,616 + 77 = 5,747, so the reader has to add up
        // the sizes of the entries before it.
        pvtest::Dateiblock block(Cam({{2, Nullen(52 * 36 * 3)}, {9, Nullen(77)}, {4, jpeg}}));
        Bildrec* b = Neu();
        ASSERT_TRUE(Camauspacken(b, block.block, block.laenge, Str255("a.cam"), 1, nullptr));
        Gleich(b, ref);
        EXPECT_EQ(b->Formatcode, FourCC("CAMf"));
    }
    {
        // The older layout: the stream at offset 54.
        Bytes d = Be32(0x07204D4D) + Be16(0);
        // The entry count is 0, so the directory gives no hint and the stream can be found only at
        // its fixed place.
        d.resize(54, 0);
        pvtest::Dateiblock block(d + jpeg);
        Bildrec* b = Neu();
        ASSERT_TRUE(Camauspacken(b, block.block, block.laenge, Str255("a.cam"), 1, nullptr));
        Gleich(b, ref);
    }
    {
        // The sixth entry is not looked at.
        std::vector<std::pair<UInt16, Bytes>> sechs(5, {1, Nullen(8)});
        sechs.push_back({4, jpeg});
        pvtest::Dateiblock block(Cam(sechs));
        EXPECT_FALSE(Camauspacken(Neu(), block.block, block.laenge, Str255("a.cam"), 1, nullptr));
    }
    {
        // Camera-coded data whose scans do not fit the entry: message 55.
        pvtest::Messages meldungen;
        Bytes d = Cam({{3, jpeg}});
        // Byte 12 = 6 bytes of head + 6 bytes of type and size. It is the high byte of the first
        // of the three 16-bit scan lengths that an entry of type 3 carries.
        d[6 + 6] = 0xFF;  // a Y scan of 65,280 bytes and more
        pvtest::Dateiblock block(d);
        EXPECT_FALSE(Camauspacken(Neu(), block.block, block.laenge, Str255("a.cam"), 1, nullptr));
        EXPECT_NE(meldungen.Text().find(pvtest::Message(55, "a.cam")), std::string::npos) << meldungen.Text();
    }
}

// The image block of an early CAM camera made with the library: a 480 x 240
// stream whose Y component is sampled 3 x 2, written as three scans of one
// component each with the standard tables; the block is its two
// quantisation tables and the three scans' data. The stream itself comes
// back in `jpeg`.
Bytes Kamerablock(Bytes& jpeg, SInt32 (&laengen)[3]) {
    jpeg_compress_struct c;
    jpeg_error_mgr fehler;
    // The error manager has to be set before jpeg_create_compress, which may already report
    // through it. The standard one ends the process on an error.
    c.err = jpeg_std_error(&fehler);
    jpeg_create_compress(&c);
    unsigned char* aus = nullptr;
    unsigned long auslaenge = 0;
    // The library allocates this buffer and enlarges it as needed. jpeg_destroy_compress does not
    // free it; the caller does, once the bytes are copied.
    jpeg_mem_dest(&c, &aus, &auslaenge);
    c.image_width = 480;
    c.image_height = 240;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // Needs in_color_space to be set and overwrites the other settings, so quality, sampling and
    // scans follow it. It leaves Huffman optimisation off, which keeps the standard tables; the
    // block has no room for tables of its own.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 85, TRUE);
    // With 3 x 2 against 1 x 1 the colour components are 160 x 120. A unit covers 24 x 16 pixels,
    // and 480 x 240 is exactly 20 x 15 of them, so no edge has to be padded.
    c.comp_info[0].h_samp_factor = 3;
    c.comp_info[0].v_samp_factor = 2;
    for (int k = 1; k < 3; ++k) c.comp_info[k].h_samp_factor = c.comp_info[k].v_samp_factor = 1;
    // Each scan names one component and carries all coefficients, 0 to 63, in full precision.
    // Without this list the library would write one scan with the components interleaved.
    static const jpeg_scan_info scans[3] = {{1, {0}, 0, 63, 0, 0}, {1, {1}, 0, 63, 0, 0}, {1, {2}, 0, 63, 0, 0}};
    c.scan_info = scans;
    c.num_scans = 3;
    jpeg_start_compress(&c, TRUE);
    std::vector<UInt8> zeile(480 * 3);
    while (c.next_scanline < c.image_height) {
        const int y = int(c.next_scanline);
        for (int x = 0; x < 480; ++x) {
            // Red rises to 239 along x and green to 239 along y, which lets the CAM test work out
            // expected values by hand after the stretch.
            zeile[std::size_t(3 * x)] = UInt8(x / 2);
            zeile[std::size_t(3 * x + 1)] = UInt8(y);
            zeile[std::size_t(3 * x + 2)] = UInt8((x * y) % 251);
        }
        JSAMPROW z = zeile.data();
        jpeg_write_scanlines(&c, &z, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    jpeg.assign(aus, aus + auslaenge);
    std::free(aus);

    Bytes tabellen[2], scans3[3];
    int scan = 0;
    // The walk starts behind the two-byte start marker. Each segment is FF, a code and a
    // big-endian length that counts itself but not the marker, so the next one is at p + 2 +
    // length.
    std::size_t p = 2;
    while (p + 4 <= jpeg.size() && scan < 3) {
        const UInt8 code = jpeg[p + 1];
        const std::size_t laenge = std::size_t(jpeg[p + 2]) << 8 | jpeg[p + 3];
        // One segment may hold several tables, each an id byte and 64 values. The values are
        // copied in stream order without the id, table 0 and table 1 apart.
        if (code == 0xDB)
            for (std::size_t t = p + 4; t + 65 <= p + 2 + laenge; t += 65)
                tabellen[jpeg[t] & 1].assign(jpeg.begin() + std::ptrdiff_t(t + 1), jpeg.begin() + std::ptrdiff_t(t + 65));
        // Moves on before the scan check, because the coded data follows the scan header and is
        // not covered by its length.
        p += 2 + laenge;
        if (code != 0xDA) continue;
        std::size_t e = p;
        // A scan ends at FF with a real marker code. FF 00 is a data byte and FF D0 to D7 are
        // restart markers; both belong to the scan.
        while (e + 1 < jpeg.size() && !(jpeg[e] == 0xFF && jpeg[e + 1] != 0 && (jpeg[e + 1] < 0xD0 || jpeg[e + 1] > 0xD7)))
            ++e;
        scans3[scan].assign(jpeg.begin() + std::ptrdiff_t(p), jpeg.begin() + std::ptrdiff_t(e));
        laengen[scan] = SInt32(scans3[scan].size());
        ++scan;
        // Continues at the marker that ended the scan, so Huffman tables written between two scans
        // are stepped over like any other segment.
        p = e;
    }
    EXPECT_EQ(scan, 3);
    return tabellen[0] + tabellen[1] + scans3[0] + scans3[1] + scans3[2];
}

TEST_F(JpegContainers, CamRebuildsCameraCodedData) {
    Bytes jpeg;
    SInt32 l[3] = {0, 0, 0};
    const Bytes block = Kamerablock(jpeg, l);
    // 128 = two quantisation tables of 64 bytes.
    ASSERT_EQ(block.size(), 128u + l[0] + l[1] + l[2]);
    // The stream rebuilt from the block gives the library's pixels.
    Bytes strom(641 + block.size() - 128);
    SInt32 laenge = 0;
    // The buffer has just 641 bytes more than the scan data, and the length reported back must
    // fill it exactly.
    CamBuildJPEG(block.data(), strom.data(), 0, &laenge, l[0], l[1], l[2]);
    ASSERT_EQ(std::size_t(laenge), strom.size());
    const Rgb ref = Djpeg(jpeg);
    // No tolerance here: both streams carry the same coefficients and tables and go through the
    // same decoder with the same options.
    EXPECT_EQ(Djpeg(strom).werte, ref.werte);

    // In a CAM file (entry type 3 with the three lengths): shown at
    // 480 x 360.
    Bytes d = Be32(0x07204D4D) + Be16(1) + Be16(3) + Be32(UInt32(block.size())) + Be16(unsigned(l[0])) +
              Be16(unsigned(l[1])) + Be16(unsigned(l[2])) + Nullen(4) + block;
    // The head and the single entry take 22 bytes, so the block begins there. The lengths are
    // stored in 16 bits each, so a scan of 65,536 bytes or more could not be described.
    pvtest::Dateiblock datei(d);
    Bildrec* b = Neu();
    ASSERT_TRUE(Camauspacken(b, datei.block, datei.laenge, Str255("qv.cam"), 1, nullptr));
    EXPECT_EQ(b->Bildbreite, 480);
    EXPECT_EQ(b->Bildhoehe, 360);
    EXPECT_EQ(b->Aufloesungx, 72);
    Str255 name;
    Stringholen(559, name);
    EXPECT_EQ(b->Formatname.str(), name.str());
    // Red runs with x and green with y: the stretch keeps red, green grows
    // by 1.5 rows per row.
    const Rgb ist = Auslesen(b);
    // Row 180 starts at 180 x 1,440 bytes (480 x 3 per row). At x = 200 red should be 100; green
    // should be 180 / 1.5 = 120. The margin of 4 covers JPEG loss and interpolation.
    for (std::size_t x : {60u, 200u, 400u}) {
        EXPECT_NEAR(ist.werte[180 * 1440 + 3 * x], x / 2, 4) << x;
        EXPECT_NEAR(ist.werte[180 * 1440 + 3 * x + 1], 120, 4) << x;
    }
}

TEST_F(JpegContainers, PsfChoosesItsStreamByThePageCounter) {
    const Bytes erstes = Jpeg(16, 16, 0), zweites = Jpeg(24, 8, 3);
    ASSERT_EQ(erstes[3], 0xE0) << "cjpeg writes a JFIF header";
    // The first stream starts at byte 64 and is followed by 1,100 zeros, as is the second.
    Bytes d = Text("FSPA") + Nullen(60) + erstes;
    d.resize(d.size() + 1100, 0);
    d = d + zweites + Nullen(1100);
    // One counter serves both rounds and is not touched by the test: the reader itself must move
    // it on, so that the second call on the same data gives the second stream.
    Seitenzaehlerrec seite;
    for (const Bytes* erwartet : {&erstes, &zweites}) {
        pvtest::Dateiblock block(d);
        Bildrec* b = Neu();
        FSSpec spec = Spec("a.psf", d);
        ASSERT_TRUE(Psfauspacken(b, block.block, block.laenge, spec, 1, nullptr, &seite));
        Gleich(b, Djpeg(*erwartet));
        EXPECT_EQ(b->Seitenanzahl, 2);
        // PSF shares its format code with PWP; only the format name tells the two apart.
        EXPECT_EQ(b->Formatcode, FourCC(".PWP"));
        EXPECT_EQ(b->Formatname.str(), "PSF");
    }
    pvtest::Dateiblock block(Text("FSPB") + Nullen(60) + erstes);
    FSSpec spec = Spec("b.psf", Bytes{});
    EXPECT_FALSE(Psfauspacken(Neu(), block.block, block.laenge, spec, 1, nullptr, nullptr));
}

TEST_F(JpegContainers, SubJpegFindsAStreamBehindAHeader) {
    const Bytes jpeg = Jpeg(200, 150, 5);
    ASSERT_GT(jpeg.size(), 12000u) << "the stream must lie 10,240 bytes before the end";
    // The stream starts at 14 + 286 = 300.
    const Bytes datei = Text("some container") + Nullen(286) + jpeg;
    struct Fall {
        const char* name;
        Bytes daten;
        bool strompraeferenz;
        bool ok;
    };
    // The refusals with the setting on differ in their ground: Thumbs.DB and photo.ico hold the
    // same bytes as the accepted files and fail by name, while the last case fails by its leading
    // RIFF despite the .jpg name.
    const Fall faelle[] = {
        {"photo.jpg", datei, false, true},
        {"photo.bin", datei, false, false},   // only .jpg without the setting
        {"photo.bin", datei, true, true},
        {"Thumbs.DB", datei, true, false},
        {"photo.ico", datei, true, false},
        {"photo.jpg", Text("RIFF") + datei, true, false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        G_origingParameterPtr->Openjpegjpegstream = f.strompraeferenz ? 1 : 0;
        const FSSpec spec = Spec(f.name, f.daten);
        pvtest::Dateiblock block(f.daten);
        Bildrec* b = Neu();
        // Starts as true so that a change can be seen: the reader must clear it when it opens the
        // picture and leave it alone when it refuses.
        bool merker = true;
        Ptr p = block.block;
        EXPECT_EQ(bool(Subjpegauspacken(b, p, block.laenge, spec, 1, nullptr, merker)), f.ok);
        EXPECT_EQ(merker, !f.ok);
        if (f.ok) Gleich(b, Djpeg(jpeg));
    }
}

// A standard stream as a Seattle FilmWorks camera service writes it: a
// header, altered marker codes, no Huffman tables, and an unknown segment
// (D4) that the repair turns into a comment.
Bytes Sfw(const Bytes& jpeg) {
    // The 16-byte signature is followed by FF C8 in place of the usual start marker FF D8.
    Bytes d = Text("SFW94A") + Nullen(10, 0x41) + Bytes{0xFF, 0xC8};
    std::size_t p = 2;
    while (p + 4 <= jpeg.size()) {
        const UInt8 code = jpeg[p + 1];
        const std::size_t laenge = std::size_t(jpeg[p + 2]) << 8 | jpeg[p + 3];
        Bytes segment(jpeg.begin() + std::ptrdiff_t(p), jpeg.begin() + std::ptrdiff_t(p + 2 + laenge));
        p += 2 + laenge;
        // Dropping the tables loses nothing: cjpeg was run without optimisation and used the
        // standard ones, which the reader can supply.
        if (code == 0xC4) continue;
        if (code == 0xE0) {
            segment[1] = 0xD0;
            // Seven bytes from offset 4 replace the five of "JFIF" with its zero and the two
            // version bytes; the segment's length does not change.
            std::copy_n("SFW94A\0", 7, segment.begin() + 4);
            d = d + segment + Bytes{0xFF, 0xD4, 0x00, 0x04, 0x12, 0x34};
            continue;
        }
        // Quantisation tables DB become CB, the frame header C0 becomes A0 and the scan header DA
        // becomes CA. Other codes stay.
        segment[1] = code == 0xDB ? 0xCB : code == 0xC0 ? 0xA0 : code == 0xDA ? 0xCA : code;
        d = d + segment;
        if (code == 0xDA) {
            // The scan runs to the end marker.
            d.insert(d.end(), jpeg.begin() + std::ptrdiff_t(p), jpeg.end() - 2);
            break;
        }
    }
    // Takes the place of the end marker FF D9, which was left out when the scan was copied.
    return d + Bytes{0xFF, 0xC9};
}

// Mirrors the picture top to bottom; columns keep their order, so it is not a half turn. With 19
// rows, nine pairs are swapped and row 9 stays in place.
Rgb Gestuerzt(Rgb b) {
    const std::size_t zeile = std::size_t(b.breite) * 3;
    for (int y = 0; y < b.hoehe / 2; ++y)
        std::swap_ranges(b.werte.begin() + std::ptrdiff_t(zeile * std::size_t(y)),
                         b.werte.begin() + std::ptrdiff_t(zeile * std::size_t(y + 1)),
                         b.werte.begin() + std::ptrdiff_t(zeile * std::size_t(b.hoehe - 1 - y)));
    return b;
}

TEST_F(JpegContainers, SfwOpensTheRightWayUp) {
    const Bytes jpeg = Jpeg(31, 19);
    const Bytes sfw = Sfw(jpeg);
    pvtest::Dateiblock block(sfw);
    Bildrec* b = Neu();
    ASSERT_TRUE(Sfwauspacken(b, block.block, block.laenge, Str255("a.sfw"), 0, 1, nullptr));
    // The stream was built without flipping, and the reader turns SFW pictures over, so the
    // reference has to be flipped too.
    Gleich(b, Gestuerzt(Djpeg(jpeg)));
    EXPECT_EQ(b->Formatcode, FourCC("SFWI"));
    EXPECT_TRUE(std::equal(sfw.begin(), sfw.end(), reinterpret_cast<const UInt8*>(block.block))) << "the file's bytes are left as they are";
    // Recognised by the type too; refused with neither.
    EXPECT_TRUE(Sfwauspacken(Neu(), block.block, block.laenge, Str255("a.dat"), FourCC("SFWI"), 1, nullptr));
    EXPECT_FALSE(Sfwauspacken(Neu(), block.block, block.laenge, Str255("a.jpg"), 0, 1, nullptr));

    // Data that is no SFW stream: message 64.
    pvtest::Messages meldungen;
    // A plain JPEG under an .sfw name passes the recognition by name and fails only for want of
    // the signature.
    pvtest::Dateiblock fremd(jpeg);
    EXPECT_FALSE(Sfwauspacken(Neu(), fremd.block, fremd.laenge, Str255("b.sfw"), 0, 1, nullptr));
    EXPECT_NE(meldungen.Text().find(pvtest::Message(64, "b.sfw")), std::string::npos) << meldungen.Text();
}

TEST_F(JpegContainers, PwpChoosesItsSfwImageByThePageCounter) {
    const Bytes erstes = Jpeg(16, 8, 1), zweites = Jpeg(12, 20, 4);
    // Each image: its 24-bit length 12 bytes before its signature.
    auto bild = [](const Bytes& sfw) {
        // The length is little-endian; its three bytes and nine zeros make up the 12 bytes.
        const UInt32 n = UInt32(sfw.size());
        return Bytes{UInt8(n), UInt8(n >> 8), UInt8(n >> 16)} + Nullen(9) + sfw;
    };
    // The first length is at byte 28 and its signature at 40. The 33 bytes between the images mean
    // the second does not follow directly on the first.
    const Bytes pwp = Text("PWP file") + Nullen(20) + bild(Sfw(erstes)) + Nullen(33) + bild(Sfw(zweites));
    Seitenzaehlerrec seite;
    for (const Bytes* erwartet : {&erstes, &zweites}) {
        pvtest::Dateiblock block(pwp);
        Bildrec* b = Neu();
        ASSERT_TRUE(Pwpauspacken(b, block.block, block.laenge, Str255("album.pwp"), 0, 1, nullptr, &seite));
        Gleich(b, Gestuerzt(Djpeg(*erwartet)));
        EXPECT_EQ(b->Seitenanzahl, 2);
        EXPECT_EQ(b->Formatcode, FourCC(".PWP"));
        EXPECT_EQ(b->Formatname.str(), "PWP");
    }
    pvtest::Dateiblock block(pwp);
    EXPECT_FALSE(Pwpauspacken(Neu(), block.block, block.laenge, Str255("album.sfw"), 0, 1, nullptr, nullptr));
}

// Through the open routine: each container is found by its extension or
// its content among the readers tried in turn.
TEST_F(JpegContainers, OpenRoutineFindsTheContainers) {
    const Bytes jpeg = Jpeg(21, 13);
    Bytes cam = Be32(0x07204D4D) + Be16(1) + Be16(4) + Be32(UInt32(jpeg.size())) + Nullen(10) + jpeg;
    Bytes psf = Text("FSPA") + Nullen(60) + jpeg + Nullen(1100);
    // Offset and length of the PNG are 0: an object without a mask.
    Bytes hpi = Bytes{0x89, 'H', 'P', 'I'} + Nullen(8) + Le32(64) + Le32(UInt32(jpeg.size())) + Le32(0) + Le32(0);
    hpi.resize(64, 0);
    hpi = hpi + jpeg;
    struct Fall {
        const char* name;
        Bytes daten;
        OSType code;
    };
    const Fall faelle[] = {
        {"scan.snx", Text("SNX header") + Nullen(100) + jpeg, FourCC("SNX ")},
        {"shot.j6i", J6i(jpeg, 5), FourCC("j6i ")},
        {"qv.cam", cam, FourCC("CAMf")},
        {"pages.psf", psf, FourCC(".PWP")},
        {"object.hpi", hpi, FourCC("HPI ")},
        {"film.sfw", Sfw(jpeg), FourCC("SFWI")},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const FSSpec spec = Spec(f.name, f.daten);
        Bildrec* bild = nullptr;
        // Both captures are ended before the first ASSERT. Leaving the test with one still open
        // would break the next capture, since only one per stream may exist.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const bool ok = Bildladen(1, bild, true, spec, false, 1, false, false, 0, 0, false, nullptr, nullptr);
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(ok);
        ASSERT_NE(bild, nullptr);
        // Bildladen made this record, not Neu, so it is entered by hand for TearDown, after the
        // check for null.
        bilder_.push_back(bild);
        EXPECT_EQ(bild->Formatcode, f.code);
        // The width of 21 holds for the j6i case too, because a picture wider than 6 : 5 is
        // stretched in height; the height is not compared here.
        EXPECT_EQ(bild->Bildbreite, 21);
    }
}

}  // namespace
