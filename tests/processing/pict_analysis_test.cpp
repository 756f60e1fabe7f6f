// PICT analysis: pictures written by ImageMagick (palette, direct and alpha
// pixel maps) and pictures built here opcode by opcode (colours, bitmaps,
// resolutions, profile comments, version 1), and every truncation of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "processing/PictAnalysis.h"
#include "records/Globals.h"
#include "support/external_tools.h"

namespace fs = std::filesystem;

namespace {

// Builds picture data big-endian.
class Bild {
public:
    // Only the low 16 bits of the value are stored, high byte first. L relies on this when it
    // passes the upper half and then the lower one. The appending methods return the object
    // itself, so a picture can be written as one chain of calls.
    Bild& W(UInt32 v) {
        b_.push_back(UInt8(v >> 8)), b_.push_back(UInt8(v));
        return *this;
    }
    Bild& L(UInt32 v) { return W(v >> 16).W(v & 0xFFFF); }
    Bild& B(UInt8 v) {
        b_.push_back(v);
        return *this;
    }
    // The order is top, left, bottom, right, as in a QuickDraw Rect, so the height comes before
    // the width when a frame starts at 0, 0.
    Bild& R(SInt16 t, SInt16 l, SInt16 u, SInt16 r) { return W(UInt16(t)).W(UInt16(l)).W(UInt16(u)).W(UInt16(r)); }
    Bild& Bytes(std::size_t n, UInt8 v = 0) {
        b_.insert(b_.end(), n, v);
        return *this;
    }
    // A version-2 picture: frame, then the extended header with resolutions
    // (dots per inch) and source rectangle.
    static Bild V2(SInt16 hoehe, SInt16 breite, UInt32 dpi = 72, Rect quelle = {}) {
        Bild p;
        // After the unused size word and the frame come the version opcode 0x0011 with 0x02FF and
        // the header opcode 0x0C00, whose 0xFFFE marks the extended form. The resolutions are
        // 16.16 fixed-point numbers, so 72 dpi is stored as 0x00480000.
        p.W(0).R(0, 0, hoehe, breite).W(0x0011).W(0x02FF).W(0x0C00).W(0xFFFE).W(0).L(dpi << 16).L(dpi << 16);
        // A right edge of 0 stands for a rectangle that was not given; the frame then serves as
        // the source rectangle too.
        if (quelle.right == 0) quelle = Rect{0, 0, hoehe, breite};
        return p.R(quelle.top, quelle.left, quelle.bottom, quelle.right).L(0);
    }
    Bild& Farbe(UInt16 op, UInt16 r, UInt16 g, UInt16 b) { return W(op).W(r).W(g).W(b); }
    Bild& Rechteck(SInt16 t, SInt16 l, SInt16 u, SInt16 r) { return W(0x0031).R(t, l, u, r); }
    Bild& Kommentar(UInt16 art, const std::vector<UInt8>& daten) {
        W(0x00A1).W(art).W(UInt16(daten.size()));
        b_.insert(b_.end(), daten.begin(), daten.end());
        // Opcodes of a version-2 picture start at even offsets, so data of odd length gets a zero
        // byte behind it. The length word does not count that byte: 7 bytes of data are declared
        // as 7 and take up 8.
        if (daten.size() & 1) B(0);
        return *this;
    }
    // A 1-bit BitsRect of the bounds drawn into dst.
    Bild& Bitmap(SInt16 hoehe, SInt16 breite, Rect ziel) {
        // Rows are rounded up to whole 16-bit words. A width of 800 gives 100 bytes, and a width
        // of 40 gives 6 although 5 would hold the pixels. The rows of this opcode are stored
        // unpacked, so their total is simply the row bytes times the height.
        const UInt16 zeilenbytes = UInt16((breite + 15) / 16 * 2);
        W(0x0090).W(zeilenbytes).R(0, 0, hoehe, breite).R(0, 0, hoehe, breite);
        R(ziel.top, ziel.left, ziel.bottom, ziel.right).W(0);
        return Bytes(std::size_t(zeilenbytes) * std::size_t(hoehe), 0x55);
    }
    Bild& Ende() { return W(0x00FF); }
    // The reference is valid only as long as the picture object. Where a test calls this on a
    // temporary, that temporary lives until the analysis in the same expression has returned.
    const std::vector<UInt8>& Daten() const { return b_; }

private:
    std::vector<UInt8> b_;
};

// Takes the high byte of each 16-bit channel and packs them as 0xRRGGBB, so expected colours can
// be written as ordinary hexadecimal values.
UInt32 Wort(const RGBColor& c) { return UInt32(c.red >> 8) << 16 | UInt32(c.green >> 8) << 8 | (c.blue >> 8); }

// The colours keep the order in which the analysis reports them, so comparing the whole vector
// checks the order and the count as well.
std::vector<UInt32> Palette(const Pictergebnis& e) {
    std::vector<UInt32> p;
    for (SInt32 i = 0; i < e.farben; ++i) p.push_back(Wort(e.palette[i]));
    return p;
}

TEST(PictAnalysis, PicturesBuiltHere) {
    {
        SCOPED_TRACE("nothing drawn");
        // The frame and the header are valid, but without any drawing mode 0 reports nothing and a
        // depth of 0. The same picture is found in mode 4 further below.
        const Pictergebnis e = Pictdatenanalysieren(Bild::V2(50, 80).Ende().Daten(), 0, false);
        EXPECT_FALSE(e.gefunden);
        EXPECT_EQ(e.tiefe, 0);
    }
    {
        SCOPED_TRACE("red and blue on white");
        Bild p = Bild::V2(50, 80);
        // White leads and black ends the expected palette although neither is drawn, with red and
        // blue between them in drawing order. Four colours need at least 2 bits.
        p.Farbe(0x001A, 0xFFFF, 0, 0).Rechteck(0, 0, 10, 10).Farbe(0x001A, 0, 0, 0xFFFF).Rechteck(10, 10, 20, 20).Ende();
        const Pictergebnis e = Pictdatenanalysieren(p.Daten(), 0, false);
        EXPECT_TRUE(e.gefunden);
        EXPECT_GE(e.tiefe, 2);
        EXPECT_EQ(Palette(e), (std::vector<UInt32>{0xFFFFFF, 0xFF0000, 0x0000FF, 0x000000}));
        EXPECT_EQ(e.breite, 80);
        EXPECT_EQ(e.hoehe, 50);
        EXPECT_EQ(e.hres, 72);
    }
    // The rectangle alone would make the picture count as found, as in the cases around this one.
    // A resolution this low or this high makes the analysis refuse it all the same.
    for (const UInt32 dpi : {10u, 5000u}) {
        SCOPED_TRACE(testing::Message() << dpi << " dpi");
        Bild p = Bild::V2(50, 80, dpi);
        p.Rechteck(0, 0, 10, 10).Ende();
        const Pictergebnis e = Pictdatenanalysieren(p.Daten(), 0, false);
        EXPECT_FALSE(e.gefunden);
    }
    {
        SCOPED_TRACE("extended header at 144 dpi");
        // The frame is in points and the source rectangle in pixels: 160 points at 144 dpi are 160
        // * 144 / 72 = 320 pixels. The reported size has to be the one in pixels.
        Bild p = Bild::V2(100, 160, 144, Rect{0, 0, 200, 320});
        p.Rechteck(0, 0, 10, 10).Ende();
        const Pictergebnis e = Pictdatenanalysieren(p.Daten(), 0, false);
        EXPECT_TRUE(e.gefunden);
        EXPECT_EQ(e.hres, 144);
        EXPECT_EQ(e.vres, 144);
        EXPECT_EQ(e.breite, 320);
        EXPECT_EQ(e.hoehe, 200);
    }
    {
        SCOPED_TRACE("one bitmap drawn smaller, with and without scanning bitmaps");
        Bild p = Bild::V2(60, 80);
        // The bitmap has 800 x 600 pixels but is drawn into 80 x 60. With bitmaps scanned, its own
        // size and its depth of 1 are reported; without, the width falls back to the 80 of the
        // frame.
        p.Bitmap(600, 800, Rect{0, 0, 60, 80}).Ende();
        Pictergebnis e = Pictdatenanalysieren(p.Daten(), 0, true);
        EXPECT_TRUE(e.gefunden);
        EXPECT_EQ(e.tiefe, 1);
        EXPECT_EQ(e.breite, 800);
        EXPECT_EQ(e.hoehe, 600);
        e = Pictdatenanalysieren(p.Daten(), 0, false);
        EXPECT_EQ(e.breite, 80);
        // Two bitmaps: the picture's own rectangle counts.
        Bild q = Bild::V2(60, 80);
        q.Bitmap(600, 800, Rect{0, 0, 60, 80}).Bitmap(30, 40, Rect{0, 0, 30, 40}).Ende();
        e = Pictdatenanalysieren(q.Daten(), 0, true);
        EXPECT_EQ(e.breite, 80);
    }
    {
        // Opcode 0x8200: length, version, matrix (36 bytes), matte size and
        // rectangle, mode, then the image's source rectangle.
        SCOPED_TRACE("an image compressed by a codec");
        Bild p = Bild::V2(60, 80);
        // The sum has to equal the bytes that follow the length: version 2, matrix 36, matte size
        // 4, matte rectangle 8, mode 2, source rectangle 8 and two more long words 8, together 68.
        // A wrong sum would move the place where the next opcode is looked for. The matte
        // rectangle differs from the source rectangle, so mixing them up would show in the size.
        p.W(0x8200).L(2 + 36 + 4 + 8 + 2 + 8 + 8).W(0).Bytes(36, 0x11).L(0).R(1, 2, 3, 4).W(0x0040);
        p.R(0, 0, 600, 800).L(0).L(0).Ende();
        const Pictergebnis e = Pictdatenanalysieren(p.Daten(), 0, true);
        EXPECT_TRUE(e.gefunden);
        EXPECT_EQ(e.tiefe, 32);
        EXPECT_EQ(e.breite, 800);
        EXPECT_EQ(e.hoehe, 600);
    }
    {
        SCOPED_TRACE("a profile over several comments");
        std::vector<UInt8> teil1{0, 0, 0, 0, 'a', 'b', 'c'}, teil2{0, 0, 0, 1, 'd', 'e'}, anderes{0, 0, 0, 2, 'x'},
            neustart{0, 0, 0, 0, 'z'};
        Bild p = Bild::V2(50, 80);
        // The first four bytes of each comment are a selector: 0 begins the profile and 1
        // continues it. The comment with selector 2 adds nothing, and a second 0 neither restarts
        // the profile nor appends its z. The last comment still joins on, which gives abcde.
        p.Kommentar(224, teil1).Kommentar(224, anderes).Kommentar(224, neustart).Kommentar(224, teil2);
        p.Rechteck(0, 0, 5, 5).Ende();
        const Pictergebnis e = Pictdatenanalysieren(p.Daten(), 0, false);
        EXPECT_EQ(std::string(e.profil.begin(), e.profil.end()), "abcde");
    }
    {
        // Version 1 (byte opcodes, nothing aligned): Line (8 bytes), LineFrom
        // (4), ShortLine (6), ShortLineFrom (2) in the old red; the rectangle
        // in the old blue after them is still found.
        SCOPED_TRACE("the four line opcodes");
        Bild p;
        p.W(0).R(0, 0, 50, 80).B(0x11).B(0x01).B(0x0E).L(205);
        // The bytes behind each line opcode have to be skipped by exactly the right number. One
        // too many or too few would make the reader take the filler, or part of the next opcode,
        // as an instruction and miss the blue rectangle.
        p.B(0x20).Bytes(8, 1).B(0x21).Bytes(4, 2).B(0x22).Bytes(6, 3).B(0x23).Bytes(2, 4);
        p.B(0x0E).L(409).B(0x31).R(10, 10, 20, 20).B(0xFF);
        const Pictergebnis e = Pictdatenanalysieren(p.Daten(), 0, false);
        EXPECT_TRUE(e.gefunden);
        EXPECT_EQ(Palette(e), (std::vector<UInt32>{0xFFFFFF, 0xDD0806, 0x0000D4, 0x000000}));
    }
    {
        SCOPED_TRACE("a size one pixel off the rectangle");
        // The source rectangle is 81 x 51 while the frame is 80 x 50, both at 72 dpi. The pixel
        // size from the header must be reported as it stands and not rounded to the frame.
        Bild p = Bild::V2(50, 80, 72, Rect{0, 0, 51, 81});
        p.Rechteck(0, 0, 5, 5).Ende();
        const Pictergebnis e = Pictdatenanalysieren(p.Daten(), 0, false);
        EXPECT_EQ(e.breite, 81);
        EXPECT_EQ(e.hoehe, 51);
    }
    {
        SCOPED_TRACE("mode 4 takes the frame");
        const Pictergebnis e = Pictdatenanalysieren(Bild::V2(50, 80).Ende().Daten(), 4, false);
        EXPECT_TRUE(e.gefunden);
        EXPECT_EQ(e.tiefe, 32);
        EXPECT_EQ(e.breite, 80);
    }
    {
        SCOPED_TRACE("version 1 with an old red");
        Bild p;
        // The picture has no header opcode, so its size comes from the frame. White, the old red
        // and black make three colours, which no longer fit into 1 bit, hence a depth of 2.
        p.W(0).R(0, 0, 30, 40).B(0x11).B(0x01).B(0x0E).L(205).B(0x31).R(0, 0, 5, 5).B(0xFF);
        const Pictergebnis e = Pictdatenanalysieren(p.Daten(), 0, false);
        EXPECT_TRUE(e.gefunden);
        EXPECT_EQ(e.tiefe, 2);
        EXPECT_EQ(e.breite, 40);
        // This has to stop the block on failure, because entries 0 and 2 are read next.
        ASSERT_EQ(e.farben, 3);
        EXPECT_EQ(Wort(e.palette[0]), 0xFFFFFFu);
        EXPECT_EQ(Wort(e.palette[2]), 0x000000u);
    }
}

// Pictures written by ImageMagick: a palette image, a direct one and one
// with alpha, analysed whole and in every truncation (which never fails
// hard and never reports more than the whole picture).
TEST(PictAnalysis, PicturesByImageMagick) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
    // mkdtemp writes the final name over the Xs, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/pv-pict-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string ordner = tmpl;
    struct Fall {
        const char* was;
        std::vector<std::string> quelle;
        SInt32 breite, hoehe, mindesttiefe;
        bool alpha;
    };
    const Fall faelle[] = {
        {"palette", {"-size", "20x10", "xc:white", "-fill", "red", "-draw", "rectangle 2,2 8,6", "-type", "Palette"},
         20, 10, 2, false},
        {"direct", {"-size", "30x12", "gradient:red-blue"}, 30, 12, 32, false},
        {"alpha", {"-size", "30x12", "xc:none", "-fill", "red", "-draw", "rectangle 2,2 8,6"}, 30, 12, 32, true},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        std::vector<std::string> args{pvtool::kConvert};
        args.insert(args.end(), f.quelle.begin(), f.quelle.end());
        args.push_back("pict:" + ordner + "/b.pict");
        ASSERT_TRUE(pvtool::Ausfuehren(args));
        std::vector<UInt8> datei = pvtool::Lesen(ordner + "/b.pict");
        // Stops the test before the copy below, whose start would otherwise lie behind the end of
        // a file that is too short.
        ASSERT_GT(datei.size(), 512u);
        const std::vector<UInt8> daten(datei.begin() + 512, datei.end());  // after the file's preamble
        const Pictergebnis e = Pictdatenanalysieren(daten, 0, false);
        EXPECT_TRUE(e.gefunden);
        EXPECT_EQ(e.breite, f.breite);
        EXPECT_EQ(e.hoehe, f.hoehe);
        EXPECT_GE(e.tiefe, f.mindesttiefe);
        EXPECT_EQ(e.alpha, f.alpha);
        // Only a result of up to 8 bits is checked for its palette: white at index 0, black at the
        // last index and the red of the drawn rectangle somewhere in the list. The direct pictures
        // skip this block.
        if (e.tiefe <= 8) {
            ASSERT_GE(e.farben, 2);
            EXPECT_EQ(Wort(e.palette[0]), 0xFFFFFFu);
            EXPECT_EQ(Wort(e.palette[e.farben - 1]), 0x000000u);
            const std::vector<UInt32> farben = Palette(e);
            EXPECT_NE(std::find(farben.begin(), farben.end(), 0xFF0000u), farben.end()) << "red is among the colours";
        }
        // Every shorter length is tried, from empty data to one byte less than the whole. The span
        // ends exactly at n, so the analysis has to notice the end by itself wherever it falls
        // within an opcode.
        for (std::size_t n = 0; n < daten.size(); ++n) {
            const Pictergebnis t = Pictdatenanalysieren(std::span<const UInt8>(daten.data(), n), 0, false);
            ASSERT_LE(t.tiefe, 32);
        }
    }
    fs::remove_all(ordner);
}

// The handle entry: outputs, the profile as a new block, the constant outputs.
TEST(PictAnalysis, HandleEntry) {
    Bild p = Bild::V2(50, 80);
    // The comment carries the selector 0 and then the bytes 1, 2, 3. The selector is not part of
    // the profile, so the reported length is 3 and the last byte is 3.
    p.Kommentar(224, {0, 0, 0, 0, 1, 2, 3}).Rechteck(0, 0, 5, 5).Ende();
    Handle h = NewHandle(Size(p.Daten().size()));
    ASSERT_NE(h, nullptr);
    std::copy(p.Daten().begin(), p.Daten().end(), reinterpret_cast<UInt8*>(*h));
    // Several outputs start with values that differ from the expected ones: 7 for codec and q,
    // true for the two flags. An output that the call leaves alone therefore fails its check.
    SInt32 b = 0, hh = 0, t = 0, codec = 7, q = 7, laenge = 0;
    double hr = 0, vr = 0;
    bool komp = true, alpha = true;
    Ptr profil = nullptr;
    RGBColor palette[256];
    EXPECT_TRUE(Pictanalysieren(nullptr, h, b, hh, t, palette, hr, vr, codec, q, komp, alpha, profil, laenge, 0));
    EXPECT_EQ(b, 80);
    EXPECT_EQ(hh, 50);
    // No colour opcode precedes the rectangle, so it is drawn in the default black. Black and
    // white fit into a single bit.
    EXPECT_EQ(t, 1);
    EXPECT_EQ(codec, 0);
    EXPECT_EQ(q, 0);
    EXPECT_FALSE(komp);
    EXPECT_FALSE(alpha);
    ASSERT_NE(profil, nullptr);
    EXPECT_EQ(laenge, 3);
    EXPECT_EQ(profil[2], 3);
    // The profile is a block of its own that the caller has to release, separately from the
    // picture handle.
    DisposePtr(profil);
    DisposeHandle(h);
}

}  // namespace
