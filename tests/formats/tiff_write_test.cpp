// The TIFF writer: every kind of image in each compression and both byte
// orders passes libtiff's `tiffinfo -D` without a complaint and reads back
// in ImageMagick with the source's pixels; the directory fields, strip
// layout and pad bytes; 16-bit grey samples in the file's byte order (with
// differencing on whole samples); the metadata carried over (comment fields,
// EXIF and GPS values as exiftool reads them, XMP, ICC, Photoshop
// resources); frame sequences; and failed saves, which keep an old file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "browser/NoteAlertsSeam.h"
#include "../foundation/file_sandbox.h"
#include "../platform/graphics/image_test_support.h"
#include "support/image_records.h"
#include "support/process.h"
#include "support/writer_fixture.h"
#include "bridges/PrvGWorld.h"
#include "formats/tiffjpeg/TiffWriterDetail.h"
#include "formats/tiffjpeg/TiffWriting.h"
#include "foundation/Alerts.h"
#include "foundation/Geometry.h"
#include "foundation/WorkThreads.h"
#include "metadata/Exif.h"
#include "platform/files/WriteFailure.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

using Bytes = std::vector<UInt8>;
using pvtest::FileSandbox;

const char* const kTiffinfo = "/usr/bin/tiffinfo";
const char* const kExiftool = "/usr/bin/exiftool";

bool Werkzeugevorhanden() { return access(kTiffinfo, X_OK) == 0 && access("/usr/bin/convert", X_OK) == 0; }

// Runs a program; its standard output and standard error are returned.
bool Starten(const std::vector<std::string>& argumente, std::string& aus, std::string& fehler) {
    pvtest::ProcessOptions optionen;
    optionen.in = pvtest::Stream::Inherit();
    optionen.out = optionen.err = pvtest::Stream::Capture();
    pvtest::ProcessResult ergebnis = pvtest::RunProcess(argumente, optionen);
    aus = std::move(ergebnis.out);
    fehler = std::move(ergebnis.err);
    return ergebnis.Ok();
}

// libtiff's verdict: exit 0 and nothing on standard error.
void ExpectTiffinfoSauber(const std::string& pfad, int seiten = 1) {
    std::string aus, fehler;
    EXPECT_TRUE(Starten({kTiffinfo, "-D", pfad}, aus, fehler)) << fehler;
    EXPECT_EQ(fehler, "");
    std::size_t n = 0;
    // One "Image Width" per page (the EXIF and GPS directories have none).
    for (std::size_t p = 0; (p = aus.find("Image Width:", p)) != std::string::npos; ++p) ++n;
    EXPECT_EQ(n, std::size_t(seiten));
}

// ---- Reading our own files back

struct Feld {
    UInt16 typ = 0;
    UInt32 anzahl = 0;
    UInt32 wert = 0;   // SHORT count 1: the number; otherwise the 32-bit field
    std::size_t position = 0;  // of the value field
};
struct Tiff {
    bool intel = true;
    UInt32 ifd0 = 0;
    std::map<UInt16, Feld> felder;
    std::vector<UInt16> reihenfolge;
    UInt32 naechstes = 0;
};

UInt32 U16(const Bytes& d, std::size_t p, bool intel) {
    return intel ? UInt32(d.at(p)) | UInt32(d.at(p + 1)) << 8 : UInt32(d.at(p)) << 8 | UInt32(d.at(p + 1));
}
UInt32 U32(const Bytes& d, std::size_t p, bool intel) {
    return intel ? U16(d, p, true) | U16(d, p + 2, true) << 16 : U16(d, p, false) << 16 | U16(d, p + 2, false);
}

Tiff Lesen(const Bytes& d, UInt32 offset = 0) {
    Tiff t;
    t.intel = d.at(0) == 'I';
    t.ifd0 = offset ? offset : U32(d, 4, t.intel);
    const UInt32 n = U16(d, t.ifd0, t.intel);
    for (UInt32 i = 0; i < n; ++i) {
        const std::size_t p = t.ifd0 + 2 + 12 * i;
        Feld f;
        const UInt16 tag = UInt16(U16(d, p, t.intel));
        f.typ = UInt16(U16(d, p + 2, t.intel));
        f.anzahl = U32(d, p + 4, t.intel);
        f.position = p + 8;
        f.wert = f.typ == 3 && f.anzahl == 1 ? U16(d, p + 8, t.intel) : U32(d, p + 8, t.intel);
        t.felder[tag] = f;
        t.reihenfolge.push_back(tag);
    }
    t.naechstes = U32(d, t.ifd0 + 2 + 12 * n, t.intel);
    return t;
}

// The values of a LONG or SHORT array field.
std::vector<UInt32> Werte(const Bytes& d, const Tiff& t, UInt16 tag) {
    const Feld& f = t.felder.at(tag);
    const std::size_t groesse = f.typ == 3 ? 2 : 4;
    const std::size_t ort = f.anzahl * groesse > 4 ? f.wert : f.position;
    std::vector<UInt32> w;
    for (UInt32 i = 0; i < f.anzahl; ++i)
        w.push_back(groesse == 2 ? U16(d, ort + 2 * i, t.intel) : U32(d, ort + 4 * i, t.intel));
    return w;
}

// ---- Test images

enum class Art { Einbit, Grau, Palette, Rgb555, Rgb, Rgba, Cmyk };

struct Vorlage {
    Art art = Art::Rgb;
    SInt16 tiefe = 32;
    bool weisszuerst = false;  // 1 bit and grey: white at index 0
    SInt32 breite = 37, hoehe = 23;
};

UInt32 Wert(const Vorlage& v, SInt32 x, SInt32 y) {
    switch (v.tiefe) {
        case 16: return (UInt32(x * 3 + y) & 31) << 10 | (UInt32(x * 7) & 31) << 5 | (UInt32(y * 11 + 1) & 31);
        case 32:
            return UInt32((x * 50 + y * 20 + 7) & 255) << 24 | UInt32((x * 40 + y) & 255) << 16 |
                   UInt32((y * 60) & 255) << 8 | UInt32((x * y * 13 + 5) & 255);
        default: {
            const UInt32 n = UInt32(1) << v.tiefe;
            // Runs and changing neighbours, so that PackBits and LZW meet both.
            return x < v.breite / 3 ? UInt32(y % 3) % n : UInt32(x * 7 + y * 3) % n;
        }
    }
}

Bildrec* Bildmachen(const Vorlage& v) {
    Bildrec* b = pvtest::Testbild(v.breite, v.hoehe, v.tiefe, [&v](SInt32 x, SInt32 y) { return Wert(v, x, y); },
                                  v.weisszuerst, v.art == Art::Rgba);
    b->Farbmodus = v.art == Art::Cmyk ? 5 : 4;
    if (v.art == Art::Grau) Graustufenpalettesetzen(b->Bildpalette, v.tiefe, v.weisszuerst);
    return b;
}

// The image as 8-bit RGBA, top row first.
Bytes Erwartet(const Bildrec* b, const Vorlage& v) {
    return pvtest::Erwartetrgba(b, v.tiefe, v.breite, v.hoehe, [&v](SInt32 x, SInt32 y) { return Wert(v, x, y); },
                                v.art == Art::Rgba);
}

// The pixel buffer's bytes, rows without padding.
Bytes Pixelbytes(GWorldPtr gw) {
    pv::bridges::GWorldLock sperre(gw);
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(gw, &w, &h);
    const SInt32 zeilenbytes = (w * PrvGetPixelDepth(gw) + 7) / 8;
    const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
    Bytes b;
    for (SInt32 y = 0; y < h; ++y)
        b.insert(b.end(), basis + y * PrvGetRowBytes(gw), basis + y * PrvGetRowBytes(gw) + zeilenbytes);
    return b;
}

// ---- The fixture

class TiffWriter : public pvtest::WriterTest {
protected:
    pv::browser::detail::ScopedNoteLog notes_;  // the notes asked for
    void SetUp() override {
        WriterTest::SetUp();
        Parameterrec& p = *G_origingParameterPtr;
        p.Savetiffmethod = 1;
        p.Savetiffendianess = 0;
        p.Savetiffusestriping = 1;
        p.Savetiffphotometric = -1;
        p.Savetiffcom = 0;
        p.Savetiffexif = 0;
        p.Savetiffiptc = 0;
        p.Savetifficc = 0;
        p.Savetiffembedxmp = 0;
        p.Savetiffpathes = 0;
        p.Savetiff16bit = 0;
    }
    Bildrec* Bild(const Vorlage& v) { return Behalten(Bildmachen(v)); }
    static void Einstellen(SInt32 methode, bool gross, bool streifen) {
        G_origingParameterPtr->Savetiffmethod = SInt16(methode);
        G_origingParameterPtr->Savetiffendianess = gross ? 1 : 0;
        G_origingParameterPtr->Savetiffusestriping = streifen ? 1 : 0;
    }
    FSSpec Ziel(const std::string& name) const { return Spec(name); }
    // Saves the image; the file's bytes, or nothing when the writer failed.
    Bytes Sichern(Bildrec* b, const std::string& name, SInt32 modus = 1) {
        testing::internal::CaptureStderr();
        ergebnis_ = Tiffeinpacken(b, b->Bildgworld, b->Bildbreite, b->Bildhoehe, Ziel(name), b->Aufloesungx,
                                  b->Aufloesungy, modus, nullptr);
        meldungen_ = testing::internal::GetCapturedStderr();
        return ergebnis_ ? pvgraf::ReadBytes(Pfad(name)) : Bytes{};
    }

    bool ergebnis_ = false;
    std::string meldungen_;
};

TEST_F(TiffWriter, EveryKindCompressionAndByteOrderReadsBackInImageMagick) {
    if (!Werkzeugevorhanden()) GTEST_SKIP() << "tiffinfo or ImageMagick missing";
    struct Fall {
        const char* was;
        Vorlage v;
        UInt32 photometrisch, samples, bits;
    };
    const Fall faelle[] = {
        {"1 bit, white first", {Art::Einbit, 1, true}, 0, 1, 1},
        {"1 bit, black first", {Art::Einbit, 1, false}, 1, 1, 1},
        {"2-bit grey, black first", {Art::Grau, 2, false}, 1, 1, 2},
        {"4-bit palette", {Art::Palette, 4}, 3, 1, 4},
        {"8-bit grey, white first", {Art::Grau, 8, true}, 0, 1, 8},
        {"8-bit grey, black first", {Art::Grau, 8, false}, 1, 1, 8},
        {"8-bit palette", {Art::Palette, 8}, 3, 1, 8},
        {"16-bit 5-5-5 as RGB", {Art::Rgb555, 16}, 2, 3, 8},
        {"32-bit RGB", {Art::Rgb, 32}, 2, 3, 8},
        {"32-bit RGB with alpha", {Art::Rgba, 32}, 2, 4, 8},
    };
    struct Ablage {
        bool gross, streifen;
    };
    const Ablage ablagen[] = {{false, true}, {true, true}, {true, false}};
    const UInt32 kompressionen[] = {0, 1, 32773, 5, 5};
    for (const Fall& f : faelle) {
        Bildrec* b = Bild(f.v);
        const Bytes vorher = Pixelbytes(b->Bildgworld);
        const Bytes erwartet = Erwartet(b, f.v);
        for (SInt32 methode = 1; methode <= 4; ++methode)
            for (const Ablage& a : ablagen) {
                SCOPED_TRACE(std::string(f.was) + ", method " + std::to_string(methode) + (a.gross ? ", MM" : ", II") +
                             (a.streifen ? ", strips" : ", one strip"));
                Einstellen(methode, a.gross, a.streifen);
                const Bytes d = Sichern(b, "out.tif");
                ASSERT_TRUE(ergebnis_) << meldungen_;
                EXPECT_EQ(d.at(0), a.gross ? 'M' : 'I');
                const Tiff t = Lesen(d);
                EXPECT_EQ(t.felder.at(259).wert, kompressionen[methode]);
                EXPECT_EQ(t.felder.at(262).wert, f.photometrisch);
                EXPECT_EQ(t.felder.at(277).wert, f.samples);
                EXPECT_EQ(Werte(d, t, 258), std::vector<UInt32>(f.samples, f.bits));
                if (methode >= 3) {
                    EXPECT_EQ(t.felder.at(317).wert, methode == 4 && f.bits * f.samples >= 8 ? 2u : 1u);
                }
                EXPECT_EQ(t.felder.count(338), f.v.art == Art::Rgba ? 1u : 0u);
                EXPECT_TRUE(std::is_sorted(t.reihenfolge.begin(), t.reihenfolge.end()));
                EXPECT_EQ(t.felder.at(273).anzahl > 1, a.streifen);
                ExpectTiffinfoSauber(Pfad("out.tif"));
                EXPECT_EQ(pvgraf::ConvertToRGBA(Pfad("out.tif")), erwartet);
            }
        // The image in memory is as it was.
        EXPECT_EQ(Pixelbytes(b->Bildgworld), vorher);
    }
}

TEST_F(TiffWriter, CmykImagesAreWrittenSeparated) {
    if (!Werkzeugevorhanden()) GTEST_SKIP() << "tiffinfo or ImageMagick missing";
    // The image's CMYK copy (kept by the conversion while the image is
    // unchanged) holds C, M, Y, K bytes.
    Bildrec* b = Bild({Art::Cmyk, 32});
    ASSERT_EQ(PrvNewGWorld(&b->Cmykgworld, 37, 23, 32, nullptr), 0);
    {
        pv::bridges::GWorldLock sperre(b->Cmykgworld);
        auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(b->Cmykgworld));
        for (SInt32 y = 0; y < 23; ++y)
            for (SInt32 x = 0; x < 37 * 4; ++x) basis[y * PrvGetRowBytes(b->Cmykgworld) + x] = UInt8(x * 7 + y * 29);
    }
    for (SInt32 methode : {1, 2, 4})
        for (bool gross : {false, true}) {
            SCOPED_TRACE("method " + std::to_string(methode) + (gross ? ", MM" : ", II"));
            Einstellen(methode, gross, true);
            const Bytes d = Sichern(b, "cmyk.tif");
            ASSERT_TRUE(ergebnis_) << meldungen_;
            ASSERT_NE(b->Cmykgworld, nullptr);
            const Tiff t = Lesen(d);
            EXPECT_EQ(t.felder.at(262).wert, 5u);
            EXPECT_EQ(t.felder.at(277).wert, 4u);
            EXPECT_EQ(t.felder.count(338), 0u);
            ExpectTiffinfoSauber(Pfad("cmyk.tif"));
            Bytes cmyk;
            ASSERT_TRUE(pvgraf::RunTool({pvgraf::kConvert, Pfad("cmyk.tif"), "-depth", "8", "cmyk:-"}, cmyk));
            EXPECT_EQ(cmyk, Pixelbytes(b->Cmykgworld));
        }
}

TEST_F(TiffWriter, SixteenBitGreyInTheFilesByteOrder) {
    if (!Werkzeugevorhanden()) GTEST_SKIP() << "tiffinfo or ImageMagick missing";
    const SInt32 w = 29, h = 17;
    Bildrec* b = Bild({Art::Grau, 8, false, w, h});
    std::vector<UInt16> proben(std::size_t(w) * h);
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) proben[std::size_t(y) * w + x] = UInt16((x * 2311 + y * 977 + x * y * 13) & 0xFFFF);
    pv::tiff::detail::Tiffgraukopie kopie{proben.data(), 1, w, h};
    Bytes erwartet;
    for (UInt16 p : proben) erwartet.insert(erwartet.end(), {UInt8(p >> 8), UInt8(p)});
    G_origingParameterPtr->Savetiff16bit = 1;
    for (SInt32 methode = 1; methode <= 4; ++methode)
        for (bool gross : {false, true}) {
            SCOPED_TRACE("method " + std::to_string(methode) + (gross ? ", MM" : ", II"));
            Einstellen(methode, gross, true);
            ASSERT_TRUE(pv::tiff::detail::Tiffschreibenmitgraukopie(b, b->Bildgworld, w, h, Ziel("g16.tif"), 72, 72, 1,
                                                                    nullptr, Str255(), &kopie));
            const Bytes d = pvgraf::ReadBytes(Pfad("g16.tif"));
            const Tiff t = Lesen(d);
            EXPECT_EQ(t.felder.at(258).wert, 16u);
            EXPECT_EQ(t.felder.at(262).wert, 1u);
            if (methode == 1) {
                // Uncompressed: the first sample stands at the first strip's
                // offset in the file's byte order.
                EXPECT_EQ(U16(d, Werte(d, t, 273).at(0), t.intel), proben[0]);
            }
            ExpectTiffinfoSauber(Pfad("g16.tif"));
            Bytes grau;
            ASSERT_TRUE(pvgraf::RunTool(
                {pvgraf::kConvert, Pfad("g16.tif"), "-depth", "16", "-endian", "MSB", "gray:-"}, grau));
            EXPECT_EQ(grau, erwartet);
        }
    // A changed image, or a copy of another size, is written from the
    // 8-bit pixels.
    b->Bildveraendert = true;
    ASSERT_TRUE(pv::tiff::detail::Tiffschreibenmitgraukopie(b, b->Bildgworld, w, h, Ziel("g8.tif"), 72, 72, 1, nullptr,
                                                            Str255(), &kopie));
    EXPECT_EQ(Lesen(pvgraf::ReadBytes(Pfad("g8.tif"))).felder.at(258).wert, 8u);
    b->Bildveraendert = false;
    pv::tiff::detail::Tiffgraukopie andere{proben.data(), 1, w - 1, h};
    ASSERT_TRUE(pv::tiff::detail::Tiffschreibenmitgraukopie(b, b->Bildgworld, w, h, Ziel("g8.tif"), 72, 72, 1, nullptr,
                                                            Str255(), &andere));
    EXPECT_EQ(Lesen(pvgraf::ReadBytes(Pfad("g8.tif"))).felder.at(258).wert, 8u);
}

TEST_F(TiffWriter, DirectoryFieldsAndLayout) {
    // A 4-bit palette image: ColorMap of 48 values at offset 24, red, green,
    // blue runs of the palette's 16-bit components; no BitsPerSample array.
    Bildrec* p = Bild({Art::Palette, 4, false, 9, 5});
    Einstellen(1, false, false);
    Bytes d = Sichern(p, "pal.tif");
    ASSERT_TRUE(ergebnis_);
    Tiff t = Lesen(d);
    EXPECT_EQ(t.felder.at(320).anzahl, 48u);
    EXPECT_EQ(t.felder.at(320).wert, 24u);
    EXPECT_EQ(t.felder.at(258).wert, 4u);
    for (UInt32 i = 0; i < 16; ++i) {
        EXPECT_EQ(U16(d, 24 + 2 * i, true), p->Bildpalette[i].red);
        EXPECT_EQ(U16(d, 24 + 32 + 2 * i, true), p->Bildpalette[i].green);
        EXPECT_EQ(U16(d, 24 + 64 + 2 * i, true), p->Bildpalette[i].blue);
    }
    // One strip: no arrays; IFD0 follows the data area (the colour map) at
    // once; the resolutions at 8 and 16 as tenths.
    EXPECT_EQ(t.ifd0, 24u + 96u);
    EXPECT_EQ(t.felder.at(282).wert, 8u);
    EXPECT_EQ(t.felder.at(283).wert, 16u);
    EXPECT_EQ(U32(d, 8, true), 720u);
    EXPECT_EQ(U32(d, 12, true), 10u);
    EXPECT_EQ(t.felder.at(296).wert, 2u);
    EXPECT_EQ(t.felder.at(254).wert, 0u);
    EXPECT_EQ(t.naechstes, 0u);

    // RGB with alpha: BitsPerSample 8, 8, 8, 8 at offset 24, ExtraSamples 2,
    // PlanarConfiguration 1.
    Bildrec* a = Bild({Art::Rgba, 32, false, 5, 3});
    Einstellen(1, true, false);
    d = Sichern(a, "rgba.tif");
    t = Lesen(d);
    EXPECT_EQ(t.felder.at(258).wert, 24u);
    EXPECT_EQ(Werte(d, t, 258), (std::vector<UInt32>{8, 8, 8, 8}));
    EXPECT_EQ(t.felder.at(338).wert, 2u);
    EXPECT_EQ(t.felder.at(284).wert, 1u);

    // An odd strip length is followed by one pad byte that is not counted
    // but moves the next strip: 8-bit grey, 3 rows of 101 bytes, two strips
    // of 2 and 1 rows.
    Bildrec* g = Bild({Art::Grau, 8, false, 101, 3});
    Einstellen(1, true, true);
    d = Sichern(g, "odd.tif");
    t = Lesen(d);
    EXPECT_EQ(t.felder.at(278).wert, 2u);
    const auto offsets = Werte(d, t, 273);
    const auto counts = Werte(d, t, 279);
    ASSERT_EQ(offsets.size(), 2u);
    EXPECT_EQ(counts, (std::vector<UInt32>{202, 101}));
    EXPECT_EQ(offsets[1], offsets[0] + 202);
    EXPECT_EQ(d.size(), offsets[1] + 101 + 1);
    // Big-endian arrays right before IFD0.
    EXPECT_EQ(t.felder.at(273).wert + 16, t.ifd0);
    EXPECT_EQ(t.felder.at(279).wert, t.felder.at(273).wert + 8);
}

TEST_F(TiffWriter, RowsPerStripWithStriping) {
    struct Fall {
        SInt32 hoehe;
        UInt32 zeilen, streifen;
    };
    // 100 bytes a row: 81 rows would fit 8 KB.
    const Fall faelle[] = {{1, 1, 1}, {2, 2, 1}, {3, 2, 2}, {1000, 81, 13}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.hoehe);
        Bildrec* b = Bild({Art::Grau, 8, false, 100, f.hoehe});
        Einstellen(3, false, true);
        const Bytes d = Sichern(b, "s.tif");
        ASSERT_TRUE(ergebnis_);
        const Tiff t = Lesen(d);
        EXPECT_EQ(t.felder.at(278).wert, f.zeilen);
        EXPECT_EQ(t.felder.at(273).anzahl, f.streifen);
        EXPECT_EQ(t.felder.at(279).anzahl, f.streifen);
    }
}

TEST_F(TiffWriter, PhotometricPreferenceInvertsOneBitRowsOnly) {
    if (!Werkzeugevorhanden()) GTEST_SKIP() << "tiffinfo or ImageMagick missing";
    // Palette entry 0 black, so the natural value is 1; the preference asks
    // for 0: the bits are inverted in the file, the image is not.
    Bildrec* b = Bild({Art::Einbit, 1, false, 13, 4});
    const Bytes vorher = Pixelbytes(b->Bildgworld);
    G_origingParameterPtr->Savetiffphotometric = 0;
    Einstellen(1, false, false);
    const Bytes d = Sichern(b, "inv.tif");
    ASSERT_TRUE(ergebnis_);
    const Tiff t = Lesen(d);
    EXPECT_EQ(t.felder.at(262).wert, 0u);
    const UInt32 start = Werte(d, t, 273).at(0);
    EXPECT_EQ(d.at(start), UInt8(~vorher.at(0)));
    EXPECT_EQ(Pixelbytes(b->Bildgworld), vorher);
    EXPECT_EQ(pvgraf::ConvertToRGBA(Pfad("inv.tif")), Erwartet(b, {Art::Einbit, 1, false, 13, 4}));
}

TEST_F(TiffWriter, CcittChoices) {
    // Deeper than 1 bit: note 5, then uncompressed.
    Bildrec* g = Bild({Art::Grau, 8, false, 7, 3});
    for (SInt32 methode : {5, 6}) {
        notes_.Clear();
        Einstellen(methode, false, false);
        const Bytes d = Sichern(g, "c.tif");
        ASSERT_TRUE(ergebnis_);
        EXPECT_EQ(Lesen(d).felder.at(259).wert, 1u);
        const auto notes = notes_.Notes();
        EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [](const pv::browser::detail::Notiz& n) {
            return n.nr == 5 && n.text == "c.tif";
        }));
    }
    // A 1-bit image: modified Huffman (compression 2) and Group 4 (4), which
    // libtiff decodes to our pixels, over an old file of the name.
    Bildrec* e = Bild({Art::Einbit, 1, true, 16, 4});
    for (const auto& [methode, kompression] : {std::pair{5, 2u}, std::pair{6, 4u}}) {
        FileSandbox::Write(Pfad("fax.tif"), "old contents");
        Einstellen(methode, false, false);
        const Bytes d = Sichern(e, "fax.tif", 0);
        ASSERT_TRUE(ergebnis_) << meldungen_;
        EXPECT_EQ(Lesen(d).felder.at(259).wert, kompression);
        EXPECT_EQ(pvgraf::ConvertToRGBA(Pfad("fax.tif")), Erwartet(e, {Art::Einbit, 1, true, 16, 4}));
    }
}

TEST_F(TiffWriter, FormatTextNamesTheCompression) {
    Bildrec* b = Bild({Art::Grau, 8, false, 3, 3});
    const std::pair<SInt16, const char*> faelle[] = {{1, "TIFF uncompressed"}, {2, "TIFF PackBits"}, {3, "TIFF LZW"},
                                                     {4, "TIFF LZW"},          {5, "TIFF CCITT Group 3"},
                                                     {6, "TIFF CCITT Group 4"}, {9, "TIFF"}};
    for (const auto& [methode, text] : faelle) {
        G_origingParameterPtr->Savetiffmethod = methode;
        Tiffbemerkungsetzen(b);
        EXPECT_EQ(std::string(b->Formatname.view()), text);
    }
}

TEST_F(TiffWriter, CommentFieldsAndMetadata) {
    const bool exiftool = Werkzeugevorhanden() && access(kExiftool, X_OK) == 0;
    Bildrec* b = Bild({Art::Rgb, 32, false, 11, 7});
    G_origingParameterPtr->Savetiffcom = 1;
    G_origingParameterPtr->Savetiffexif = 1;
    G_origingParameterPtr->Savetiffembedxmp = 1;
    G_origingParameterPtr->Savetiffpathes = 1;

    // The comment holds keyed lines.
    const std::string kommentar = "SOFTWARE: Pixvane test\rOWNER: Abc\rCOPYRIGHT: Free for all\r";
    b->Kommentarhdl = NewHandle(Size(kommentar.size()));
    std::memcpy(*b->Kommentarhdl, kommentar.data(), kommentar.size());

    // EXIF record: IFD0 Make (out of line) and Model (inline), exposure
    // time, ISO, a SHORT array and a date in the EXIF directory, latitude in
    // the GPS directory; the maker note and the interoperability pointer are
    // dropped.
    ExifAllocInfo(b->Exifdaten);
    ASSERT_NE(b->Exifdaten, nullptr);
    ExifInfo* x = b->Exifdaten;
    x->byteOrder = 0;
    auto Daten = [](std::initializer_list<UInt8> bytes) {
        auto* p = static_cast<UInt8*>(std::malloc(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), p);
        return p;
    };
    auto Eintrag = [&](UInt16 ifd, UInt16 tag, UInt16 typ, UInt32 anzahl, UInt32 wert, UInt8* daten, UInt32 laenge) {
        ExifTagEntry& e = x->tags[x->tagCount++];
        e = ExifTagEntry{tag, typ, anzahl, wert, laenge, daten, ifd, 0};
    };
    const std::string make = "Maker Co";
    UInt8* makedaten = static_cast<UInt8*>(std::malloc(make.size() + 1));
    std::memcpy(makedaten, make.c_str(), make.size() + 1);
    Eintrag(kExifIfd0, 271, 2, UInt32(make.size() + 1), 0, makedaten, UInt32(make.size() + 1));
    UInt32 modell = 0;
    std::memcpy(&modell, "M7\0", 3);
    Eintrag(kExifIfd0, 272, 2, 3, modell, nullptr, 0);
    Eintrag(kExifIfdExif, 33434, 5, 1, 0, Daten({0, 0, 0, 1, 0, 0, 0, 250}), 8);
    Eintrag(kExifIfdExif, 34855, 3, 1, 400, nullptr, 0);
    const std::string datum = "2021:03:04 05:06:07";
    UInt8* datumdaten = static_cast<UInt8*>(std::malloc(datum.size() + 1));
    std::memcpy(datumdaten, datum.c_str(), datum.size() + 1);
    Eintrag(kExifIfdExif, 36867, 2, 20, 0, datumdaten, 20);
    Eintrag(kExifIfdExif, 37396, 3, 4, 0, Daten({0, 10, 0, 20, 1, 44, 0, 40}), 8);
    Eintrag(kExifIfdExif, 37500, 7, 6, 0, Daten({1, 2, 3, 4, 5, 6}), 6);
    Eintrag(kExifIfdExif, 40965, 4, 1, 1234, nullptr, 0);
    UInt32 nord = 0;
    std::memcpy(&nord, "N\0", 2);
    Eintrag(kExifIfdGps, 1, 2, 2, nord, nullptr, 0);
    Eintrag(kExifIfdGps, 2, 5, 3, 0, Daten({0, 0, 0, 48, 0, 0, 0, 1, 0, 0, 0, 30, 0, 0, 0, 1, 0, 0, 0, 15, 0, 0, 0, 2}),
            24);

    const std::string xmp = "<x:xmpmeta>\r<a/>\r</x:xmpmeta>";
    b->Xmphdl = NewHandle(Size(xmp.size()));
    std::memcpy(*b->Xmphdl, xmp.data(), xmp.size());

    // One Photoshop resource with an odd name and odd data length.
    b->Pfadanzahl = 1;
    b->Pfade[0].name = NewHandle(3);
    std::memcpy(*b->Pfade[0].name, "\x02" "P1", 3);
    b->Pfade[0].daten = NewHandle(3);
    std::memcpy(*b->Pfade[0].daten, "abc", 3);
    b->Pfade[0].groesse = 3;
    b->Pfade[0].id = 2000;

    for (bool gross : {false, true}) {
        SCOPED_TRACE(gross ? "MM" : "II");
        Einstellen(3, gross, true);
        const Bytes d = Sichern(b, "meta.tif");
        ASSERT_TRUE(ergebnis_) << meldungen_;
        const Tiff t = Lesen(d);
        // Software from the comment wins over nothing; Make from EXIF fills
        // the empty field; the owner "Abc" fits the value field.
        EXPECT_EQ(t.felder.at(315).anzahl, 4u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&d.at(t.felder.at(315).position)), 3), "Abc");
        EXPECT_EQ(t.felder.at(271).anzahl, 9u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&d.at(t.felder.at(271).wert))), "Maker Co");
        // XMP with line feeds for carriage returns.
        const Feld& xf = t.felder.at(700);
        std::string xmpzurueck(reinterpret_cast<const char*>(&d.at(xf.wert)), xf.anzahl);
        EXPECT_EQ(xmpzurueck, "<x:xmpmeta>\n<a/>\n</x:xmpmeta>");
        // The Photoshop block, its count the bytes.
        const Feld& pf = t.felder.at(34377);
        EXPECT_EQ(pf.typ, 1u);
        const Bytes block(d.begin() + pf.wert, d.begin() + pf.wert + pf.anzahl);
        EXPECT_EQ(block, (Bytes{'8', 'B', 'I', 'M', 0x07, 0xD0, 2, 'P', '1', 0, 0, 0, 0, 3, 'a', 'b', 'c', 0}));
        // Every value lies on an even offset; the EXIF directory drops two tags.
        for (const auto& [tag, f] : t.felder)
            if (f.anzahl * (f.typ == 3 ? 2u : f.typ == 5 ? 8u : f.typ == 4 ? 4u : 1u) > 4u) {
                EXPECT_EQ(f.wert % 2, 0u) << tag;
            }
        const Tiff exifdir = Lesen(d, t.felder.at(34665).wert);
        EXPECT_EQ(exifdir.felder.size(), 4u);
        EXPECT_EQ(exifdir.felder.count(37500), 0u);
        EXPECT_EQ(exifdir.felder.at(34855).wert, 400u);
        EXPECT_EQ(t.felder.at(34853).wert, t.ifd0 + 2 + 12 * UInt32(t.felder.size()) + 4);
        ExpectTiffinfoSauber(Pfad("meta.tif"));
        if (!exiftool) continue;
        std::string aus, fehler;
        ASSERT_TRUE(Starten({kExiftool, "-n", "-s", "-s", "-ExposureTime", "-ISO", "-DateTimeOriginal", "-SubjectArea",
                             "-GPSLatitudeRef", "-GPSLatitude", "-Make", "-Model", "-Software", "-Artist", "-Copyright",
                             Pfad("meta.tif")},
                            aus, fehler))
            << fehler;
        EXPECT_NE(aus.find("ExposureTime: 0.004\n"), std::string::npos) << aus;
        EXPECT_NE(aus.find("ISO: 400\n"), std::string::npos) << aus;
        EXPECT_NE(aus.find("DateTimeOriginal: 2021:03:04 05:06:07\n"), std::string::npos) << aus;
        EXPECT_NE(aus.find("SubjectArea: 10 20 300 40\n"), std::string::npos) << aus;
        EXPECT_NE(aus.find("GPSLatitudeRef: N\n"), std::string::npos) << aus;
        EXPECT_NE(aus.find("GPSLatitude: 48.5020833"), std::string::npos) << aus;
        EXPECT_NE(aus.find("Make: Maker Co\n"), std::string::npos) << aus;
        EXPECT_NE(aus.find("Model: M7\n"), std::string::npos) << aus;
        EXPECT_NE(aus.find("Software: Pixvane test\n"), std::string::npos) << aus;
        EXPECT_NE(aus.find("Artist: Abc\n"), std::string::npos) << aus;
        EXPECT_NE(aus.find("Copyright: Free for all\n"), std::string::npos) << aus;
        EXPECT_EQ(pvgraf::ConvertToRGBA(Pfad("meta.tif")), Erwartet(b, {Art::Rgb, 32, false, 11, 7}));
    }

    // A comment without any of the keys becomes the description as a whole.
    Bildrec* c = Bild({Art::Grau, 8, false, 3, 2});
    const std::string text = "Just a note";
    c->Kommentarhdl = NewHandle(Size(text.size()));
    std::memcpy(*c->Kommentarhdl, text.data(), text.size());
    const Bytes d = Sichern(c, "note.tif");
    const Tiff t = Lesen(d);
    ASSERT_EQ(t.felder.count(270), 1u);
    EXPECT_EQ(t.felder.at(270).anzahl, text.size() + 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&d.at(t.felder.at(270).wert))), text);
}

TEST_F(TiffWriter, IccProfileIsEmbedded) {
    const std::string quelle = "/usr/share/color/icc/ghostscript/srgb.icc";
    if (access(quelle.c_str(), R_OK) != 0) GTEST_SKIP() << "no profile file to embed";
    const Bytes profil = pvgraf::ReadBytes(quelle);
    FileSandbox::Write(Pfad("p.icc"), std::string(profil.begin(), profil.end()));
    Bildrec* b = Bild({Art::Rgb, 32, false, 6, 5});
    b->Farbprofilaktiv = true;
    b->Farbprofilspec = Ziel("p.icc");
    G_origingParameterPtr->Savetifficc = 1;
    for (bool gross : {false, true}) {
        Einstellen(2, gross, false);
        const Bytes d = Sichern(b, "icc.tif");
        ASSERT_TRUE(ergebnis_);
        const Tiff t = Lesen(d);
        const Feld& f = t.felder.at(34675);
        EXPECT_EQ(f.typ, 7u);
        ASSERT_EQ(f.anzahl, profil.size());
        EXPECT_EQ(Bytes(d.begin() + f.wert, d.begin() + f.wert + f.anzahl), profil);
        if (Werkzeugevorhanden()) ExpectTiffinfoSauber(Pfad("icc.tif"));
    }
    // A Lab image embeds none.
    b->Labdaten = 1;
    const Bytes d = Sichern(b, "lab.tif");
    EXPECT_EQ(Lesen(d).felder.count(34675), 0u);
}

TEST_F(TiffWriter, AnimationFramesBecomePagesOnlyInteractively) {
    if (!Werkzeugevorhanden()) GTEST_SKIP() << "tiffinfo or ImageMagick missing";
    Bildrec* b = Bild({Art::Palette, 8, false, 9, 6});
    b->Filmtyp = FourCC("GIFf");
    b->Filmframeanzahl = 3;
    G_origingParameterPtr->Savetiffexif = 1;
    Einstellen(3, true, true);
    Sichern(b, "anim.tif", 0);
    ASSERT_TRUE(ergebnis_) << meldungen_;
    ExpectTiffinfoSauber(Pfad("anim.tif"), 3);
    const Bytes erwartet = Erwartet(b, {Art::Palette, 8, false, 9, 6});
    for (int seite = 0; seite < 3; ++seite)
        EXPECT_EQ(pvgraf::ConvertToRGBA(Pfad("anim.tif") + "[" + std::to_string(seite) + "]"), erwartet) << seite;
    // The metadata preferences are back; no temporary page is left.
    EXPECT_EQ(G_origingParameterPtr->Savetiffexif, 1);
    std::size_t dateien = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(box_.Path("work"))) ++dateien;
    EXPECT_EQ(dateien, 1u);
    // In a batch only the frame shown is written.
    Sichern(b, "batch.tif", 1);
    ASSERT_TRUE(ergebnis_);
    ExpectTiffinfoSauber(Pfad("batch.tif"), 1);
}

TEST_F(TiffWriter, FailedWriteKeepsTheOldFile) {
    Bildrec* b = Bild({Art::Rgb, 32, false, 40, 30});
    FileSandbox::Write(Pfad("keep.tif"), "previous");
    for (SInt32 methode : {1, 2, 3}) {
        Einstellen(methode, false, true);
        for (SInt64 nach : {0, 10, 300, 2000}) {
            SCOPED_TRACE("method " + std::to_string(methode) + ", fails after " + std::to_string(nach));
            pv::files::InjectWriteFailureAfter(nach);
            Sichern(b, "keep.tif");
            pv::files::ClearWriteFailureInjection();
            EXPECT_FALSE(ergebnis_);
            EXPECT_EQ(FileSandbox::Read(Pfad("keep.tif")), "previous");
        }
    }
}

// The same for pages large enough for the rows to be written a block at a
// time and, with several threads, for LZW strips (or pieces of the single
// strip) encoded on threads and written in order: a write that fails at the
// start, in the middle or just before the end keeps the old file.
TEST_F(TiffWriter, FailedWriteOfALargePageKeepsTheOldFile) {
    Bildrec* b = Bild({Art::Rgb, 32, false, 700, 600});
    FileSandbox::Write(Pfad("keep.tif"), "previous");
    for (int threads : {1, 4}) {
        pv::threads::Arbeitsthreadssetzen(threads);
        for (SInt32 methode : {1, 2, 3, 4}) {
            for (bool streifen : {false, true}) {
                Einstellen(methode, false, streifen);
                const SInt64 groesse = SInt64(Sichern(b, "whole.tif").size());
                ASSERT_GT(groesse, 20000);
                for (SInt64 nach : {SInt64(0), SInt64(5000), groesse / 2, groesse - 10}) {
                    SCOPED_TRACE("method " + std::to_string(methode) + (streifen ? ", strips" : ", one strip") +
                                 ", " + std::to_string(threads) + " threads, fails after " + std::to_string(nach));
                    pv::files::InjectWriteFailureAfter(nach);
                    Sichern(b, "keep.tif");
                    pv::files::ClearWriteFailureInjection();
                    EXPECT_FALSE(ergebnis_);
                    EXPECT_EQ(FileSandbox::Read(Pfad("keep.tif")), "previous");
                }
            }
        }
    }
    pv::threads::Arbeitsthreadssetzen(0);
}

}  // namespace
