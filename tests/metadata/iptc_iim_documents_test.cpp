// IIM documents: FreeHand documents with a JPEG or BMP preview in dataset
// 2:202, IIM objects whose object data hold one JPEG stream, uncompressed
// planes or JPEG planes, the record-2 texts beside them, the recognition by
// type and first bytes, and damaged object data. Pictures are made by
// ImageMagick, which also judges the decoded pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "metadata/IimDocuments.h"
#include "codecs/Iptc.h"
#include "support/image_records.h"
#include "support/temp_dir.h"
#include "support/writer_fixture.h"
#include "windows/CloseImage.h"

namespace {

using Bytes = std::vector<UInt8>;
using pv::iptc::Text;
using pvtest::FileSandbox;

// The first character lands in the highest byte, so "AGD6" becomes 0x41474436. The string needs at
// least four characters. The casts to UInt8 keep a character above 0x7F from spreading its sign
// bit over the other bytes.
OSType Typ(const char* s) {
    return OSType(UInt8(s[0])) << 24 | OSType(UInt8(s[1])) << 16 | OSType(UInt8(s[2])) << 8 | UInt8(s[3]);
}

// Builds one dataset: the marker 0x1C, record, dataset number, length, data. Ds(2, 5, "object")
// gives 1C 02 05 00 06 and the six letters.
Bytes Ds(UInt8 record, UInt8 dataset, const Bytes& wert) {
    Bytes b = {0x1C, record, dataset};
    // A plain length has two bytes with the top bit clear, so it ends at 0x7FFF. From 0x8000 on
    // the set top bit marks the extended form: 0x8000 bytes of data get 80 04 00 00 80 00.
    if (wert.size() < 0x8000) {
        b.push_back(UInt8(wert.size() >> 8));
        b.push_back(UInt8(wert.size()));
    } else {
        // An extended dataset with a four-octet length.
        b.insert(b.end(), {0x80, 0x04, UInt8(wert.size() >> 24), UInt8(wert.size() >> 16), UInt8(wert.size() >> 8),
                           UInt8(wert.size())});
    }
    b.insert(b.end(), wert.begin(), wert.end());
    return b;
}
Bytes Ds(UInt8 record, UInt8 dataset, const std::string& wert) {
    return Ds(record, dataset, Bytes(wert.begin(), wert.end()));
}
// High byte first, as IIM stores numbers: 64 becomes 00 40. Higher bits are dropped without
// notice.
Bytes U16(SInt32 v) { return {UInt8(v >> 8), UInt8(v)}; }
Bytes U32(SInt64 v) { return {UInt8(v >> 24), UInt8(v >> 16), UInt8(v >> 8), UInt8(v)}; }
// The left operand is a copy, so a long sum of datasets grows in one temporary and the named parts
// can be used again.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class IimDocuments : public pvtest::WriterTest {
protected:
    // Owns the image and releases it on leaving the scope, also when an ASSERT ends the test
    // early. A copy would release the same image twice, so it is passed by reference only.
    struct Ergebnis {
        bool ok = false;
        Bildrec* bild = nullptr;
        ~Ergebnis() {
            if (bild) Fensterinhaltloeschen(bild);
        }
        // Needs an image whose Iptcdaten holds a record; nothing is checked here.
        const Iptcrec& iptc() const { return *Iptcrecholen(bild->Iptcdaten); }
    };
    // Hands the reader the same bytes twice, as a memory block and as a file on disk. With probe
    // set, type and first bytes decide whether the data are accepted.
    void Lesen(Ergebnis& e, const Bytes& datei, bool probe = false, OSType typ = FourCC("ANPA"),
               const std::string& name = "doc.iim") {
        pvtest::Dateiblock block(datei);
        FileSandbox::Write(Pfad(name), std::string(datei.begin(), datei.end()));
        Initbildptr(e.bild);
        e.ok = Anpaauspacken(e.bild, block.block, block.laenge, probe, typ, Str255(name), true, 1, nullptr,
                             Spec(name));
    }
    bool Werkzeuge() { return pvtool::Vorhanden(pvtool::kConvert); }
    // The extension in name tells ImageMagick which format to write. The file stays in the
    // sandbox, where Vergleichen decodes it again under the same name. EXPECT is used because
    // ASSERT cannot stand in a function that returns a value.
    Bytes Bild(const std::vector<std::string>& argumente, const std::string& name) {
        std::vector<std::string> a = {pvtool::kConvert};
        a.insert(a.end(), argumente.begin(), argumente.end());
        a.push_back(Pfad(name));
        EXPECT_TRUE(pvtool::Ausfuehren(a));
        return pvtool::Lesen(Pfad(name));
    }
    // Our pixels against ImageMagick's decoding of the same picture.
    void Vergleichen(const Ergebnis& e, const std::string& bilddatei, int toleranz) {
        // A failing ASSERT leaves only this function; the calling test goes on with its next line.
        ASSERT_TRUE(e.ok);
        const pvtest::Rgbabild erwartet = pvtest::ImageMagickRgba(Pfad(bilddatei), box_.Path("work"));
        ASSERT_EQ(e.bild->Bildbreite, erwartet.breite);
        ASSERT_EQ(e.bild->Bildhoehe, erwartet.hoehe);
        const std::vector<UInt8> unsere = pvtest::Rgbapixel(e.bild);
        // Equal sizes are required before the loop, which uses one index for both buffers.
        ASSERT_EQ(unsere.size(), erwartet.rgba.size());
        int groesste = 0;
        // Every fourth byte is alpha and is left out. Only the largest difference counts: 128
        // against 131 gives 3 and fails a tolerance of 2.
        for (std::size_t i = 0; i < unsere.size(); ++i)
            if (i % 4 != 3) groesste = std::max(groesste, std::abs(int(unsere[i]) - int(erwartet.rgba[i])));
        EXPECT_LE(groesste, toleranz) << bilddatei;
    }
};

TEST_F(IimDocuments, FreeHandPreviews) {
    if (!Werkzeuge()) GTEST_SKIP() << "ImageMagick missing";
    const Bytes jpeg = Bild({"-size", "40x30", "gradient:red-blue"}, "p.jpg");
    // TrueColor keeps ImageMagick from storing the few colours of this gradient as a palette.
    const Bytes bmp = Bild({"-size", "12x9", "gradient:green-yellow", "-type", "TrueColor"}, "p.bmp");
    const std::pair<Bytes, std::string> vorschauen[] = {{jpeg, "p.jpg"}, {bmp, "p.bmp"}};
    for (const auto& [vorschau, datei] : vorschauen) {
        SCOPED_TRACE(datei);
        Ergebnis e;
        // The 1:0 in front makes the data begin with 1C 01, the start that goes with AGD6. The
        // 2:80 text must stay behind 2:202, or the Byline check below would prove nothing.
        Lesen(e,
              Ds(1, 0, U16(4)) + Ds(2, 120, "first") + Ds(2, 120, "second") + Ds(2, 25, "k1") + Ds(2, 202, vorschau) +
                  Ds(2, 80, "after the preview"),
              true, FourCC("AGD6"), "doc.fh11");
        Vergleichen(e, datei, 2);
        EXPECT_EQ(e.bild->Formatcode, FourCC("    "));
        EXPECT_EQ(e.bild->Formatname, "FreeHand preview");
        EXPECT_EQ(e.bild->Iptcnotizanstehend, 1);
        EXPECT_EQ(Text(e.iptc().Caption), "second") << "a later text replaces an earlier one";
        EXPECT_EQ(e.iptc().Keywordanzahl, 1);
        EXPECT_EQ(e.iptc().Byline, nullptr) << "the walk ends with the picture";
    }
}

TEST_F(IimDocuments, ObjectDataWithOneJpegStream) {
    if (!Werkzeuge()) GTEST_SKIP() << "ImageMagick missing";
    const Bytes grau = Bild({"-size", "64x48", "gradient:white-black", "-colorspace", "Gray"}, "g.jpg");
    // The stream split into two subfiles, the second extended.
    const Bytes teil1(grau.begin(), grau.begin() + 100), teil2(grau.begin() + 100, grau.end());
    Ergebnis e;
    // The 9:10 value counts the whole stream, teil1 and teil2 together, not just the last subfile.
    // The first byte of 3:60 is the number of components, here one.
    Lesen(e, Ds(2, 5, "object") + Ds(3, 20, U16(64)) + Ds(3, 30, U16(48)) + Ds(3, 60, Bytes{1, 0}) +
                 Ds(7, 10, Bytes{1}) + Ds(8, 10, teil1) + Ds(8, 10, teil2) + Ds(9, 10, U32(grau.size())),
          true);
    Vergleichen(e, "g.jpg", 2);
    // One component gives an 8-bit image; the three components of the colour stream below give 32
    // bits.
    EXPECT_EQ(e.bild->Bildtiefe, 8);
    EXPECT_EQ(e.bild->Formatcode, FourCC("ANPA"));
    EXPECT_EQ(e.bild->Formatname, "IPTC-IIM");
    EXPECT_EQ(Text(e.iptc().Objectname), "object");

    const Bytes farbe = Bild({"-size", "20x10", "gradient:orange-navy"}, "c.jpg");
    Ergebnis f;
    Lesen(f, Ds(3, 20, U16(20)) + Ds(3, 30, U16(10)) + Ds(3, 60, Bytes{3, 2}) + Ds(8, 10, farbe) +
                 Ds(9, 10, U32(farbe.size())));
    Vergleichen(f, "c.jpg", 2);
    EXPECT_EQ(f.bild->Bildtiefe, 32);

    // A stream larger than the stated size is refused, never written past
    // the pixels.
    Ergebnis g;
    // The 9:10 size is right, so only the dimensions are at odds: the stream holds 64 x 48 = 3072
    // pixels, the stated size has room for 64.
    Lesen(g, Ds(3, 20, U16(8)) + Ds(3, 30, U16(8)) + Ds(3, 60, Bytes{1, 0}) + Ds(8, 10, grau) +
                 Ds(9, 10, U32(grau.size())));
    EXPECT_FALSE(g.ok);
}

TEST_F(IimDocuments, UncompressedAndJpegPlanes) {
    // Three planes of 4 x 2 pixels, each one subfile.
    const Bytes rot = {10, 20, 30, 40, 50, 60, 70, 80}, gruen = {1, 2, 3, 4, 5, 6, 7, 8},
                blau = {200, 201, 202, 203, 204, 205, 206, 207};
    Ergebnis e;
    // With {3, 1} in 3:60 the components come one after the other as red, green and blue, each
    // closed by its own 9:10 with its size, 4 x 2 = 8 bytes.
    Lesen(e, Ds(3, 20, U16(4)) + Ds(3, 30, U16(2)) + Ds(3, 60, Bytes{3, 1}) + Ds(8, 10, rot) + Ds(9, 10, U32(8)) +
                 Ds(8, 10, gruen) + Ds(9, 10, U32(8)) + Ds(8, 10, blau) + Ds(9, 10, U32(8)));
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(e.bild->Bildtiefe, 32);
    const std::vector<UInt8> px = pvtest::Rgbapixel(e.bild);
    ASSERT_EQ(px.size(), 32u);
    // The planes must end up interleaved: pixel 2 starts at px[8] and reads 30, 3, 202.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(px[i * 4 + 0], rot[i]);
        EXPECT_EQ(px[i * 4 + 1], gruen[i]);
        EXPECT_EQ(px[i * 4 + 2], blau[i]);
    }

    // A confirmation that does not match discards that component's bytes.
    Ergebnis f;
    // The first 9:10 states nine bytes for the eight of rot.
    Lesen(f, Ds(3, 20, U16(4)) + Ds(3, 30, U16(2)) + Ds(3, 60, Bytes{3, 1}) + Ds(8, 10, rot) + Ds(9, 10, U32(9)) +
                 Ds(8, 10, gruen) + Ds(9, 10, U32(8)));
    EXPECT_FALSE(f.ok);

    // The skip stands here so that the uncompressed planes above are tested without ImageMagick
    // too.
    if (!Werkzeuge()) GTEST_SKIP() << "ImageMagick missing";
    // JPEG planes: each component one grey JPEG stream.
    std::vector<Bytes> ebenen;
    // The size is read before the new plane is added, so the files are named e0.jpg, e1.jpg and
    // e2.jpg.
    for (const char* farbe : {"gray(30)", "gray(140)", "gray(250)"})
        ebenen.push_back(Bild({"-size", "16x8", std::string("xc:") + farbe, "-colorspace", "Gray"},
                              std::string("e") + std::to_string(ebenen.size()) + ".jpg"));
    Bytes datei = Ds(3, 20, U16(16)) + Ds(3, 30, U16(8)) + Ds(3, 60, Bytes{3, 1});
    for (const Bytes& ebene : ebenen) datei = datei + Ds(8, 10, ebene) + Ds(9, 10, U32(ebene.size()));
    Ergebnis g;
    Lesen(g, datei);
    ASSERT_TRUE(g.ok);
    const std::vector<UInt8> gp = pvtest::Rgbapixel(g.bild);
    // Each plane has one flat grey, so the first pixel speaks for the whole, and three distinct
    // greys would show swapped planes. The margin of 2 allows for JPEG rounding.
    EXPECT_NEAR(gp[0], 30, 2);
    EXPECT_NEAR(gp[1], 140, 2);
    EXPECT_NEAR(gp[2], 250, 2);
}

TEST_F(IimDocuments, RecognitionByTypeAndFirstBytes) {
    // A complete picture of one pixel. Since this part is the same in all three inputs, the
    // results differ only through the dataset in front and the type.
    const Bytes planen = Ds(3, 20, U16(1)) + Ds(3, 30, U16(1)) + Ds(3, 60, Bytes{3, 1}) + Ds(8, 10, Bytes{1}) +
                         Ds(9, 10, U32(1)) + Ds(8, 10, Bytes{2}) + Ds(9, 10, U32(1)) + Ds(8, 10, Bytes{3}) +
                         Ds(9, 10, U32(1));
    const Bytes fh11 = Ds(1, 0, U16(4)) + planen;  // begins 1C 01
    const Bytes fh10 = Ds(0, 0, U16(4)) + planen;  // begins 1C 00
    const Bytes andere = Ds(2, 0, U16(4)) + planen;
    struct Fall {
        const Bytes* daten;
        const char* typ;
        bool ok;
        const char* neuertyp;  // the Finder type afterwards, nullptr: unchanged
    };
    // A FreeHand start under the type JPEG is accepted and the file gets the matching FreeHand
    // type. A file already typed AGD5 must begin with 1C 00; 1C 01 is refused.
    const Fall faelle[] = {
        {&fh11, "JPEG", true, "AGD6"}, {&fh10, "JPEG", true, "AGD5"}, {&andere, "JPEG", false, nullptr},
        {&fh10, "AGD5", true, nullptr}, {&fh11, "AGD5", false, nullptr}, {&fh11, "AGD6", true, nullptr},
        {&andere, "ANPA", true, nullptr}, {&andere, "TIFF", false, nullptr},
    };
    int n = 0;
    for (const Fall& f : faelle) {
        // Each case has its own file, so a Finder type set in one cannot show up in the next.
        const std::string name = "f" + std::to_string(n++) + ".jpg";
        Ergebnis e;
        Lesen(e, *f.daten, true, Typ(f.typ), name);
        EXPECT_EQ(e.ok, f.ok) << name << " " << f.typ;
        FInfo info{};
        const FSSpec spec = Spec(name);
        ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
        if (f.neuertyp) {
            EXPECT_EQ(info.fdType, Typ(f.neuertyp)) << name;
            // The last character picks the creator: AGD6 goes with FH11, AGD5 with FH10.
            EXPECT_EQ(info.fdCreator, Typ(f.neuertyp[3] == '6' ? "FH11" : "FH10")) << name;
        } else {
            // Lesen passes the type only as an argument and does not set it on the file, so even
            // the AGD5 and AGD6 cases must find neither type here.
            EXPECT_NE(info.fdType, FourCC("AGD5")) << name;
            EXPECT_NE(info.fdType, FourCC("AGD6")) << name;
        }
    }
    // Without the check every file is parsed.
    Ergebnis e;
    // The same bytes and type were refused in the last case of the table.
    Lesen(e, andere, false, FourCC("TIFF"));
    EXPECT_TRUE(e.ok);
}

TEST_F(IimDocuments, PreviewDrawnIntoARectangle) {
    if (!Werkzeuge()) GTEST_SKIP() << "ImageMagick missing";
    const Bytes jpeg = Bild({"-size", "40x20", "xc:red"}, "r.jpg");
    const Bytes doc = Ds(1, 0, U16(4)) + Ds(2, 202, jpeg);
    FileSandbox::Write(Pfad("doc.fh11"), std::string(doc.begin(), doc.end()));
    GWorldPtr ziel = nullptr;
    ASSERT_EQ(PrvNewGWorld(&ziel, 100, 100, 32, nullptr), 0);
    CGrafPtr vorher = nullptr;
    GDHandle geraet = nullptr;
    // The preview is drawn into the current port, so the old port is saved here and put back
    // before the result is judged.
    GetGWorld(&vorher, &geraet);
    SetGWorld(ziel, nullptr);
    const Rect rahmen{0, 0, 100, 100};
    const bool ok = Displayfreehand1011preview(Spec("doc.fh11"), FourCC("AGD6"), SInt32(doc.size()), rahmen);
    SetGWorld(vorher, geraet);
    EXPECT_TRUE(ok);
    {
        // The lock covers the reading of the pixels and ends with this block, before the GWorld is
        // disposed of.
        pv::bridges::GWorldLock sperre(ziel);
        // 40 x 20 shrunk into 100 x 100 keeps its proportions: a band in the
        // middle, red, with white above it.
        const UInt8* mitte = pvtest::Zeile(ziel, 50) + 50 * 4;
        // The bytes of a pixel lie as alpha, red, green, blue. White would also pass the red test;
        // the low green tells the band from the background.
        EXPECT_GT(mitte[1], 200);
        EXPECT_LT(mitte[2], 60);
    }
    PrvDisposeGWorld(&ziel);
    FileSandbox::Write(Pfad("none.fh11"), "not iim");
    // 7 is the length of "not iim", which does not begin with the marker 0x1C.
    EXPECT_FALSE(Displayfreehand1011preview(Spec("none.fh11"), FourCC("AGD6"), 7, rahmen));
}

}  // namespace
