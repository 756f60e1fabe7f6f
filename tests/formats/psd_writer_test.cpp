// The Photoshop writer: every source depth written raw and with PackBits,
// read back by ImageMagick and by our reader with equal pixels (alpha
// included, at 16 bits from the alpha channel itself); the file's layout
// (colour mode by palette, the row count table, the resources written by
// the switches, pad bytes); and a failed write, which leaves no file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fileio/FileIO.h"
#include "formats/core/LaterCoreReaders.h"
#include "formats/psd/PsdWriter.h"
#include "foundation/NewImage.h"
#include "codecs/Iptc.h"
#include "platform/bytes/ByteReader.h"
#include "platform/files/WriteFailure.h"
#include "platform/memory/MacMemory.h"
#include "prefs/SettingsRecords.h"
#include "support/external_tools.h"
#include "support/gimp_batch.h"
#include "support/image_records.h"
#include "support/writer_fixture.h"
#include "records/Bildrec.h"
#include "processing/ColourMode.h"

namespace {

using Bytes = std::vector<UInt8>;

struct Variante {
    const char* name;
    SInt16 tiefe;
    bool alpha;
    bool cmyk = false;
    bool grau = false;  // an 8-bit image with the grey ramp palette
};

UInt32 Wert(const Variante& v, SInt32 x, SInt32 y) {
    switch (v.tiefe) {
        case 1: return UInt32((x + y) % 3 == 0);
        case 2: return UInt32((x + 2 * y) & 3);
        case 4: return UInt32((x * 3 + y) & 15);
        case 8: return UInt32((x * 7 + y * 13) & 255);
        case 16: return UInt32(((x * 3) & 31) << 10 | ((y * 5) & 31) << 5 | ((x + y) & 31));
        default:
            return UInt32((v.alpha ? (x * 255 / 20) : 0) << 24 | ((x * 11) & 255) << 16 | ((y * 9) & 255) << 8 |
                          ((x * y) & 255));
    }
}

class PsdWriter : public pvtest::WriterTest {
protected:
    Bildrec* Bild(const Variante& v, SInt32 breite = 21, SInt32 hoehe = 13) {
        Bildrec* b = Behalten(pvtest::Testbild(breite, hoehe, v.tiefe, [&v](SInt32 x, SInt32 y) { return Wert(v, x, y); },
                                               true, v.alpha));
        if (v.grau)
            for (int i = 0; i < 256; ++i) b->Bildpalette[i] = pvtest::Rgb8(i, i, i);
        if (v.alpha) {
            // An alpha channel whose black is opaque: a ramp across.
            pvtest::Pixelfuellen(b->Alphagworld, breite, hoehe,
                                 [](SInt32 x, SInt32) { return UInt32(255 - x * 255 / 20); });
        }
        if (v.cmyk) b->Farbmodus = kFarbmoduscmyk;
        return b;
    }
    Speichereinstellungen Einstellungen(bool rle, bool profil = true, bool iptc = true, bool xmp = true) {
        Speichereinstellungen e;
        Speicherwortsetzen(e, 0, rle ? 1 : 0);
        Speicherwortsetzen(e, 4, profil);
        Speicherwortsetzen(e, 8, iptc);
        Speicherwortsetzen(e, 12, xmp);
        return e;
    }
    // ImageMagick's decoding of image `nr` of the file (a transparent image
    // is written also as a layer, image 1). Its reader takes the colours of
    // a merged image with transparency as matted with white and removes the
    // white; this writer stores the colours themselves, as ImageMagick's own
    // writer does, so the judge reads them as they are.
    pvtest::Rgbabild ImageMagick(const std::string& datei, int nr = 0) {
        pvtest::Rgbabild b;
        const std::string roh = box_.Path("work/im.rgba"), mass = box_.Path("work/im.size");
        if (!pvtool::Ausfuehren({pvtool::kConvert, "-define", "psd:alpha-unblend=off",
                                 datei + "[" + std::to_string(nr) + "]", "-print", "%w %h", "-depth", "8",
                                 "rgba:" + roh},
                                mass))
            return b;
        std::ifstream in(mass);
        in >> b.breite >> b.hoehe;
        b.rgba = pvtool::Lesen(roh);
        return b;
    }
    bool Schreiben(Bildrec* b, const std::string& name, const Speichereinstellungen& e) {
        return _8bpseinpacken(b, b->Bildgworld, b->Bildbreite, b->Bildhoehe, Spec(name), 1, nullptr, e);
    }
};

// The image as 8-bit RGBA: through the palette, 5-5-5 widened, the alpha
// channel's opacity.
pvtest::Rgbabild Erwartet(Bildrec* b, const Variante& v) {
    pvtest::Rgbabild bild;
    bild.breite = b->Bildbreite;
    bild.hoehe = b->Bildhoehe;
    bild.rgba = pvtest::Erwartetrgba(b, v.tiefe, bild.breite, bild.hoehe,
                                     [&v](SInt32 x, SInt32 y) { return Wert(v, x, y); }, v.alpha);
    if (v.alpha && v.tiefe == 16)
        for (SInt32 i = 0; i < bild.breite * bild.hoehe; ++i) bild.rgba[4 * i + 3] = UInt8((i % bild.breite) * 255 / 20);
    return bild;
}

// The picture with the colour of fully transparent pixels left out (the
// reader composes the image's layer, where they have none).
pvtest::Rgbabild Ohnefarbe(pvtest::Rgbabild b) {
    for (std::size_t i = 0; i + 3 < b.rgba.size(); i += 4)
        if (b.rgba[i + 3] == 0) b.rgba[i] = b.rgba[i + 1] = b.rgba[i + 2] = 0;
    return b;
}

TEST_F(PsdWriter, EveryDepthReadsBackAlike) {
    const std::vector<Variante> varianten = {
        {"1 bit", 1, false},      {"2 bits", 2, false},       {"4 bits", 4, false},
        {"8 bits", 8, false},     {"8 bits grey", 8, false, false, true},
        {"16 bits", 16, false},   {"16 bits alpha", 16, true}, {"32 bits", 32, false},
        {"32 bits alpha", 32, true},
    };
    for (const Variante& v : varianten) {
        for (bool rle : {false, true}) {
            SCOPED_TRACE(std::string(v.name) + (rle ? " packbits" : " raw"));
            Bildrec* b = Bild(v);
            if (v.tiefe == 32 && v.alpha) {
                // The save routine hands the alpha channel over in byte 0.
                pvtest::Pixelfuellen(b->Alphagworld, 21, 13, [&](SInt32 x, SInt32 y) {
                    return UInt32(255 - (Wert(v, x, y) >> 24));
                });
            }
            const pvtest::Rgbabild erwartet = Erwartet(b, v);
            ASSERT_TRUE(Schreiben(b, "out.psd", Einstellungen(rle)));

            // Our reader.
            Bytes datei = pvtool::Lesen(Pfad("out.psd"));
            {
                pvtest::Dateiblock block(datei);
                Bildrec* r = nullptr;
                Initbildptr(r);
                Behalten(r);
                Initfuerneuesbild(r);
                bool abgebrochen = false;
                ASSERT_TRUE(_8bpsauspacken(r, block.block, block.laenge, Spec("out.psd"), FourCC("8BPS"), 1, nullptr,
                                           nullptr, abgebrochen, nullptr));
                pvtest::Rgbabild gelesen{r->Bildbreite, r->Bildhoehe, pvtest::Rgbapixel(r)};
                EXPECT_EQ(pvtest::Abweichung(Ohnefarbe(gelesen), Ohnefarbe(erwartet)), 0) << "our reader";
            }
            // ImageMagick (which reads no indexed Photoshop files).
            if (!pvtool::Vorhanden(pvtool::kConvert) || v.tiefe == 2 || v.tiefe == 4 ||
                (v.tiefe == 8 && !v.grau))
                continue;
            EXPECT_EQ(pvtest::Abweichung(ImageMagick(Pfad("out.psd")), erwartet), 0) << "ImageMagick";
            if (v.alpha) EXPECT_EQ(pvtest::Abweichung(ImageMagick(Pfad("out.psd"), 1), erwartet), 0) << "its layer";
        }
    }
}

TEST_F(PsdWriter, CmykIsWrittenAsInk) {
    const Variante v{"cmyk", 32, false, true};
    Bildrec* b = Bild(v);
    b->Bildveraendert = true;
    // Without any CMYK profile the image is written as it is shown.
    ASSERT_TRUE(Schreiben(b, "rgb.psd", Einstellungen(true)));
    EXPECT_EQ(pvtool::Lesen(Pfad("rgb.psd"))[25], 3) << "RGB mode";
    const char* generisch = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
    if (!std::filesystem::exists(generisch)) GTEST_SKIP() << "no generic CMYK profile installed";
    const std::string ordner = box_.Path("local/color/icc/ghostscript");
    std::filesystem::create_directories(ordner);
    std::filesystem::create_symlink(generisch, ordner + "/default_cmyk.icc");
    ASSERT_TRUE(Schreiben(b, "cmyk.psd", Einstellungen(true)));
    ASSERT_NE(b->Cmykgworld, nullptr);
    const Bytes datei = pvtool::Lesen(Pfad("cmyk.psd"));
    ASSERT_GE(datei.size(), 26u);
    EXPECT_EQ(datei[13], 4) << "four channels";
    EXPECT_EQ(datei[25], 4) << "CMYK mode";
    // Our reader gives the ink of the CMYK buffer back.
    pvtest::Dateiblock block(datei);
    Bildrec* r = nullptr;
    Initbildptr(r);
    Behalten(r);
    Initfuerneuesbild(r);
    bool abgebrochen = false;
    ASSERT_TRUE(_8bpsauspacken(r, block.block, block.laenge, Spec("cmyk.psd"), FourCC("8BPS"), 1, nullptr, nullptr,
                               abgebrochen, nullptr));
    Bytes ink, gelesen;
    pvtest::Bildpunktedurchgehen(r, [&](SInt32, SInt32, const pvtest::Bildpunkt& p) {
        gelesen.insert(gelesen.end(), {p.null, p.rot, p.gruen, p.blau});
    });
    Bildrec kopie{};
    kopie.Bildgworld = b->Cmykgworld;
    kopie.Bildtiefe = 32;
    kopie.Bildbreite = b->Bildbreite;
    kopie.Bildhoehe = b->Bildhoehe;
    pvtest::Bildpunktedurchgehen(&kopie, [&](SInt32, SInt32, const pvtest::Bildpunkt& p) {
        ink.insert(ink.end(), {p.null, p.rot, p.gruen, p.blau});
    });
    EXPECT_EQ(gelesen, ink);
    if (!pvtool::Vorhanden(pvtool::kConvert)) return;
    const std::string roh = box_.Path("work/cmyk.raw");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, Pfad("cmyk.psd"), "-depth", "8", "cmyk:" + roh}));
    EXPECT_EQ(pvtool::Lesen(roh), ink) << "ImageMagick";
}

// Walks the written file's sections.
struct Aufbau {
    UInt16 kanaele = 0, tiefe = 0, modus = 0;
    UInt32 farbdaten = 0;
    std::vector<std::pair<SInt16, Bytes>> ressourcen;
    bool paddingok = true;
    UInt32 ebenen = 99;
    UInt16 kompression = 99;
    std::size_t bilddaten = 0;
};

Aufbau Lesen(const Bytes& d) {
    Aufbau a;
    pv::bytes::ByteReader r(d.data(), d.size());
    r.skip(12);
    a.kanaele = r.u16be();
    r.skip(8);
    a.tiefe = r.u16be();
    a.modus = r.u16be();
    a.farbdaten = r.u32be();
    r.skip(a.farbdaten);
    const UInt32 laenge = r.u32be();
    const std::size_t ende = r.position() + laenge;
    while (r.ok() && r.position() < ende) {
        r.skip(4);
        const SInt16 id = r.s16be();
        r.skip(2);
        const UInt32 n = r.u32be();
        const auto v = r.view(n);
        a.ressourcen.push_back({id, Bytes(v.begin(), v.end())});
        if (n % 2) a.paddingok = a.paddingok && r.u8() == 0;
    }
    a.ebenen = r.u32be();
    a.kompression = r.u16be();
    a.bilddaten = r.position();
    return a;
}

TEST_F(PsdWriter, LayoutOfTheFile) {
    // The grey ramp gives greyscale without colour data; one altered entry
    // makes the image indexed with its palette.
    Bildrec* grau = Bild({"grey", 8, false, false, true});
    ASSERT_TRUE(Schreiben(grau, "grau.psd", Einstellungen(false)));
    Aufbau a = Lesen(pvtool::Lesen(Pfad("grau.psd")));
    EXPECT_EQ(a.modus, 1);
    EXPECT_EQ(a.farbdaten, 0u);
    grau->Bildpalette[17].blue ^= 0x100;
    ASSERT_TRUE(Schreiben(grau, "index.psd", Einstellungen(false)));
    a = Lesen(pvtool::Lesen(Pfad("index.psd")));
    EXPECT_EQ(a.modus, 2);
    EXPECT_EQ(a.farbdaten, 768u);

    // A 1-bit image of width 10: two bytes a row; PackBits counts right
    // behind the compression word, one per row, big-endian.
    Bildrec* bits = Bild({"1", 1, false}, 10, 3);
    ASSERT_TRUE(Schreiben(bits, "bits.psd", Einstellungen(false)));
    Bytes d = pvtool::Lesen(Pfad("bits.psd"));
    a = Lesen(d);
    EXPECT_EQ(a.modus, 0);
    EXPECT_EQ(a.tiefe, 1);
    EXPECT_EQ(d.size() - a.bilddaten, 6u);
    ASSERT_TRUE(Schreiben(bits, "bits-rle.psd", Einstellungen(true)));
    d = pvtool::Lesen(Pfad("bits-rle.psd"));
    a = Lesen(d);
    EXPECT_EQ(a.kompression, 1);
    std::size_t summe = 0;
    for (int i = 0; i < 3; ++i) summe += std::size_t(d[a.bilddaten + 2 * i] << 8 | d[a.bilddaten + 2 * i + 1]);
    EXPECT_EQ(a.bilddaten + 6 + summe, d.size());

    // The resources by the switches: resolution always; URL and IPTC, XMP.
    Bildrec* b = Bild({"32", 32, false});
    b->Aufloesungx = 300;
    b->Aufloesungy = 150.5;
    ASSERT_TRUE(Initiptchdl(b->Iptcdaten));
    Iptcrec* rec = Iptcrecholen(b->Iptcdaten);
    const std::string caption = "abc";
    rec->Caption = NewPtr(Size(caption.size()));
    std::memcpy(rec->Caption, caption.data(), caption.size());
    rec->Url = NewPtr(5);
    std::memcpy(rec->Url, "http:", 5);
    b->Xmphdl = NewHandle(120);
    std::memset(*b->Xmphdl, 'x', 120);
    ASSERT_TRUE(Schreiben(b, "alle.psd", Einstellungen(false)));
    a = Lesen(pvtool::Lesen(Pfad("alle.psd")));
    std::vector<SInt16> ids;
    for (const auto& [id, daten] : a.ressourcen) ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<SInt16>{1005, 1035, 1028, 1060}));
    EXPECT_TRUE(a.paddingok);
    EXPECT_EQ(a.ressourcen[0].second, (Bytes{1, 44, 0, 0, 0, 1, 0, 1, 0, 150, 128, 0, 0, 1, 0, 1}));
    EXPECT_EQ(std::string(a.ressourcen[1].second.begin(), a.ressourcen[1].second.end()), "http:");
    EXPECT_EQ(a.ebenen, 0u);
    ASSERT_TRUE(Schreiben(b, "keine.psd", Einstellungen(false, false, false, false)));
    a = Lesen(pvtool::Lesen(Pfad("keine.psd")));
    ASSERT_EQ(a.ressourcen.size(), 1u);
    EXPECT_EQ(a.ressourcen[0].first, 1005);
}

// The embedded profile goes in as resource 1039, byte for byte, and only
// with its switch on; ImageMagick takes the same profile out of the file.
TEST_F(PsdWriter, TheEmbeddedProfileIsResource1039) {
    const char* srgb = "/usr/share/color/icc/ghostscript/srgb.icc";
    if (!std::filesystem::exists(srgb)) GTEST_SKIP() << "no sRGB profile installed";
    std::filesystem::copy_file(srgb, Pfad("srgb.icc"));
    const Bytes profil = pvtool::Lesen(Pfad("srgb.icc"));
    for (const Variante& v : {Variante{"32", 32, false}, Variante{"32a", 32, true}, Variante{"grey", 8, false, false, true}}) {
        Bildrec* b = Bild(v);
        b->Farbprofilaktiv = true;
        b->Farbprofilspec = Spec("srgb.icc");
        const std::string name = std::string("profil-") + v.name + ".psd";
        ASSERT_TRUE(Schreiben(b, name, Einstellungen(true)));
        Aufbau a = Lesen(pvtool::Lesen(Pfad(name)));
        std::vector<SInt16> ids;
        for (const auto& [id, daten] : a.ressourcen) ids.push_back(id);
        ASSERT_EQ(ids, (std::vector<SInt16>{1005, 1039})) << v.name;
        EXPECT_EQ(a.ressourcen[1].second, profil) << v.name;
        EXPECT_TRUE(a.paddingok);
        if (pvtool::Vorhanden(pvtool::kConvert)) {
            const std::string icc = Pfad(std::string("im-") + v.name + ".icc");
            ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, Pfad(name) + "[0]", icc}));
            EXPECT_EQ(pvtool::Lesen(icc), profil) << "ImageMagick, " << v.name;
        }
        ASSERT_TRUE(Schreiben(b, "ohne-" + name, Einstellungen(true, false)));
        a = Lesen(pvtool::Lesen(Pfad("ohne-" + name)));
        ASSERT_EQ(a.ressourcen.size(), 1u) << "the profile switch off";
    }
}

TEST_F(PsdWriter, FailedWriteLeavesNothing) {
    Bildrec* b = Bild({"32", 32, false}, 300, 200);
    pv::files::InjectWriteFailureAfter(1000);
    EXPECT_FALSE(Schreiben(b, "kaputt.psd", Einstellungen(true)));
    pv::files::ClearWriteFailureInjection();
    EXPECT_FALSE(std::filesystem::exists(Pfad("kaputt.psd")));
    for (const auto& e : std::filesystem::directory_iterator(box_.Path("work")))
        EXPECT_EQ(e.path().filename().string().find(".pv-save"), std::string::npos) << e.path();
}

// GIMP, a second outside judge: the files this writer makes, opened by GIMP
// in batch mode and their visible layers merged, give the same pixels as the
// image (transparent pixels compared by their alpha alone). One GIMP run
// reads them all.
TEST_F(PsdWriter, GimpReadsWhatWeWrite) {
    if (!pvtool::Vorhanden(pvtest::kGimp)) GTEST_SKIP() << "gimp missing";
    const std::vector<Variante> varianten = {
        {"grey", 8, false, false, true}, {"16", 16, false}, {"32", 32, false}, {"32a", 32, true}};
    // The PSD reader judged here and the PNG writer.
    std::vector<std::string> befehl = pvtest::Gimpbefehl(box_.Path("work"), {"file-psd", "file-png"});
    std::vector<std::pair<std::string, pvtest::Rgbabild>> faelle;
    for (const Variante& v : varianten) {
        for (bool rle : {false, true}) {
            Bildrec* b = Bild(v);
            if (v.tiefe == 32 && v.alpha)
                pvtest::Pixelfuellen(b->Alphagworld, 21, 13,
                                     [&](SInt32 x, SInt32 y) { return UInt32(255 - (Wert(v, x, y) >> 24)); });
            const std::string name = std::string(v.name) + (rle ? "-rle" : "-raw");
            ASSERT_TRUE(Schreiben(b, name + ".psd", Einstellungen(rle))) << name;
            faelle.emplace_back(name, Erwartet(b, v));
            const std::string ein = Pfad(name + ".psd"), aus = Pfad(name + ".png");
            befehl.push_back("-b");
            befehl.push_back(pvtest::Gimpalspng(ein, aus));
        }
    }
    befehl.push_back("-b");
    befehl.push_back("(gimp-quit 0)");
    // GIMP's answer depends only on the files it reads: cached like the
    // other judges' (tests/support/judge_cache.h).
    pvtest::ProcessOptions optionen;
    optionen.out = pvtest::Stream::Capture();
    optionen.err = pvtest::Stream::Null();
    for (const auto& fall : faelle) {
        optionen.judgeInputs.push_back(Pfad(fall.first + ".psd"));
        optionen.judgeOutputs.push_back(Pfad(fall.first + ".png"));
    }
    optionen.judgeScratch.push_back(box_.Path("work"));
    const std::string meldungen = pvtest::RunProcess(befehl, optionen).out;
    for (const auto& [name, erwartet] : faelle) {
        SCOPED_TRACE(name);
        pvtest::Rgbabild gimp;
        const std::string roh = Pfad(name + ".rgba"), mass = Pfad(name + ".size");
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, Pfad(name + ".png"), "-alpha", "on", "-print", "%w %h",
                                        "-depth", "8", "rgba:" + roh},
                                       mass))
            << meldungen;
        std::ifstream in(mass);
        in >> gimp.breite >> gimp.hoehe;
        gimp.rgba = pvtool::Lesen(roh);
        EXPECT_EQ(pvtest::Abweichung(Ohnefarbe(gimp), Ohnefarbe(erwartet)), 0);
    }
}

}  // namespace
