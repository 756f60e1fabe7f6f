// The Photoshop reader: files made by ImageMagick at test time (RGB, grey,
// indexed, CMYK, 8 and 16 bits, PackBits and raw, with an alpha channel,
// with layers and a merged image, large documents of version 2), each
// compared with ImageMagick's decoding of the same file; transparent
// documents made by GIMP, judged by GIMP and ImageMagick; then documents
// built byte by byte for the reader's own rules (layer choice by open mode,
// separate layer pages, the limits on layers and channels, 32-bit samples,
// the layer count's sign, the messages) and damaged files, which never read
// outside the file and whose damage is said.
#include <gtest/gtest.h>

#include "formats/psd/PsdLayers.h"
#include "platform/ui/HeadlessDriver.h"
#include <zlib.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fileio/FileIO.h"
#include "formats/core/LaterCoreReaders.h"
#include "formats/psd/PsdLayers.h"
#include "formats/reader_messages.h"
#include "foundation/NewImage.h"
#include "foundation/file_sandbox.h"
#include "platform/bytes/ByteWriter.h"
#include "platform/ui/HeadlessDriver.h"
#include "prefs/Parameterrec.h"
#include "support/external_tools.h"
#include "support/gimp_batch.h"
#include "support/image_records.h"
#include "support/open_file.h"
#include "support/test_paths.h"
#include "support/rgb_raster.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "processing/ColourConversion.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<UInt8>;
using pvtool::Ausfuehren;
using pvtool::kConvert;
using pvtool::Vorhanden;

constexpr int kBreite = pvtest::kVorlagebreite, kHoehe = pvtest::kVorlagehoehe;

struct Ergebnis {
    bool ok = false;
    bool abgebrochen = false;
    Bildrec* bild = nullptr;
    std::string meldung;
    Ergebnis() = default;
    Ergebnis(const Ergebnis&) = delete;
    ~Ergebnis() {
        if (bild) Fensterinhaltloeschen(bild);
    }
};

// Reads the bytes as the open routine hands them over.
void Oeffnen(Ergebnis& e, const Bytes& datei, SInt32 modus = 1, Ladeoptionen* optionen = nullptr,
             Seitenanforderung* seite = nullptr) {
    pvtest::Dateiblock block(datei);
    ASSERT_NE(block.block, nullptr);
    Initbildptr(e.bild);
    ASSERT_NE(e.bild, nullptr);
    Initfuerneuesbild(e.bild);
    pvtest::Messages meldungen;
    FSSpec spec = pvtest::FileSandbox::Spec("/tmp/test.psd");
    e.ok = _8bpsauspacken(e.bild, block.block, block.laenge, spec, FourCC("8BPS"), modus, nullptr, seite,
                          e.abgebrochen, optionen);
    e.meldung = meldungen.Text();
}

class PsdReader : public testing::Test {
protected:
    void SetUp() override {
        saved = *G_origingParameterPtr;
        G_origingParameterPtr->Openpsdimport = 0;
        G_origingParameterPtr->Openpsdseparatelayers = 0;
        G_origingParameterPtr->Openpsdlayerswithbackground = 0;
        G_origingParameterPtr->Openpsdforall = 0;
        ordner = sandbox.Path("work");
    }
    void TearDown() override { *G_origingParameterPtr = saved; }
    pvtest::FileSandbox sandbox;
    fs::path ordner;
    Parameterrec saved;
};

// ---- Files of ImageMagick

class PsdReaderAgainstImageMagick : public PsdReader {
protected:
    void SetUp() override {
        PsdReader::SetUp();
        if (!Vorhanden(kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
        pvtest::Vorlagenschreiben(ordner);
    }
    std::string Pfad(const std::string& name) const { return (ordner / name).string(); }
    bool Machen(std::vector<std::string> befehl) {
        for (auto& w : befehl) {
            if (w == "convert") w = kConvert;
            else if (!w.empty() && w[0] == '@') w = Pfad(w.substr(1));
            else if (const auto at = w.find(":@"); at != std::string::npos) w = w.substr(0, at + 1) + Pfad(w.substr(at + 2));
        }
        return Ausfuehren(befehl);
    }
    // ImageMagick's merged image of the file as raw samples of the form
    // ("rgb", "rgba", "gray", "cmyk"), 16-bit samples cut to their high byte.
    Bytes Referenz(const std::string& datei, const std::string& form, int tiefe, int bildnr = 0) {
        const fs::path roh = ordner / "referenz.raw";
        std::vector<std::string> a = {kConvert, Pfad(datei) + "[" + std::to_string(bildnr) + "]"};
        if (form == "rgb" || form == "rgba") a.insert(a.end(), {"-colorspace", "sRGB"});
        a.insert(a.end(), {"-depth", std::to_string(tiefe)});
        if (tiefe == 16) a.insert(a.end(), {"-endian", "MSB"});
        a.push_back(form + ":" + roh.string());
        if (!Ausfuehren(a)) return {};
        const Bytes werte = pvtool::Lesen(roh);
        if (tiefe == 8) return werte;
        Bytes hoch;
        for (std::size_t i = 0; i < werte.size(); i += 2) hoch.push_back(werte[i]);
        return hoch;
    }
};

Bytes Pixel(const Bildrec* r, const std::string& form) {
    Bytes aus;
    pvtest::Bildpunktedurchgehen(r, [&](SInt32, SInt32, const pvtest::Bildpunkt& p) {
        if (form == "cmyk")
            aus.insert(aus.end(), {p.null, p.rot, p.gruen, p.blau});
        else if (form == "gray")
            aus.push_back(p.rot);
        else if (form == "rgb")
            aus.insert(aus.end(), {p.rot, p.gruen, p.blau});
        else
            aus.insert(aus.end(), {p.rot, p.gruen, p.blau, p.deckung});
    });
    return aus;
}

// RGBA samples with the colour of fully transparent pixels left out.
Bytes Ohnefarbe(Bytes b, const std::string& form) {
    if (form == "rgba")
        for (std::size_t i = 0; i + 3 < b.size(); i += 4)
            if (b[i + 3] == 0) b[i] = b[i + 1] = b[i + 2] = 0;
    return b;
}

TEST_F(PsdReaderAgainstImageMagick, EveryKindReadsLikeImageMagick) {
    struct Fall {
        const char* name;
        std::vector<std::string> befehl;  // makes @out.psd
        const char* form;
        int tiefe;       // of the file's samples
        int toleranz;    // largest difference to ImageMagick's samples
        SInt16 bildtiefe;
        std::vector<SInt32> modi = {1, 2};  // open modes
        int referenzbild = 0;               // ImageMagick's image to compare with
    };
    // ImageMagick writes every image also as a layer, so the batch open
    // (visible layers over the blank canvas) and the slideshow open (the
    // merged image) must both give ImageMagick's merged image. 16-bit files
    // are compared by the high byte of their samples, which the reader keeps.
    const std::vector<Fall> faelle = {
        {"rgb packbits", {"convert", "@farbe.ppm", "-depth", "8", "@out.psd"}, "rgb", 8, 0, 32},
        {"rgb raw", {"convert", "@farbe.ppm", "-depth", "8", "-compress", "none", "@out.psd"}, "rgb", 8, 0, 32},
        {"rgb 16", {"convert", "@farbe16.ppm", "-depth", "16", "@out.psd"}, "rgb", 16, 0, 32},
        {"rgb 16 raw", {"convert", "@farbe16.ppm", "-depth", "16", "-compress", "none", "@out.psd"}, "rgb", 16, 0, 32},
        // The merged image of a transparent document is matted with white
        // in Photoshop's files. ImageMagick's writer leaves the white out,
        // and its reader takes it off all the same, so that its own merged
        // image comes out too dark: its layer is the judge. The reader sees
        // that the merged image is the layer as it is and keeps it.
        {"rgba", {"convert", "@alpha.pam", "-depth", "8", "@out.psd"}, "rgba", 8, 0, 32, {1, 2}, 1},
        // Large documents (version 2).
        {"psb rgb", {"convert", "@farbe.ppm", "-depth", "8", "PSB:@out.psd"}, "rgb", 8, 0, 32},
        {"psb rgb raw", {"convert", "@farbe.ppm", "-depth", "8", "-compress", "none", "PSB:@out.psd"}, "rgb", 8, 0,
         32},
        {"psb rgb 16", {"convert", "@farbe16.ppm", "-depth", "16", "PSB:@out.psd"}, "rgb", 16, 0, 32},
        {"psb rgba", {"convert", "@alpha.pam", "-depth", "8", "PSB:@out.psd"}, "rgba", 8, 0, 32, {1, 2}, 1},
        {"psb grey", {"convert", "@farbe.ppm", "-colorspace", "Gray", "-depth", "8", "PSB:@out.psd"}, "gray", 8, 0,
         8},
        {"psb cmyk", {"convert", "@farbe.ppm", "-colorspace", "CMYK", "-depth", "8", "PSB:@out.psd"}, "cmyk", 8, 0,
         32},
        {"grey", {"convert", "@farbe.ppm", "-colorspace", "Gray", "-depth", "8", "@out.psd"}, "gray", 8, 0, 8},
        {"grey 16", {"convert", "@farbe16.ppm", "-colorspace", "Gray", "-depth", "16", "@out.psd"}, "gray", 16, 0, 8},
        {"cmyk", {"convert", "@farbe.ppm", "-colorspace", "CMYK", "-depth", "8", "@out.psd"}, "cmyk", 8, 0, 32},
        {"cmyk 16", {"convert", "@farbe16.ppm", "-colorspace", "CMYK", "-depth", "16", "@out.psd"}, "cmyk", 16, 0, 32},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(Machen(f.befehl));
        const Bytes datei = pvtool::Lesen(Pfad("out.psd"));
        ASSERT_GE(datei.size(), 26u);
        ASSERT_EQ(datei[23], f.tiefe) << "ImageMagick made another depth";
        ASSERT_EQ(datei[5], std::string(f.name).rfind("psb", 0) == 0 ? 2 : 1) << "version";
        const Bytes referenz = Referenz("out.psd", f.form, f.tiefe, f.referenzbild);
        const std::string form = f.form;
        const std::size_t proPixel = form == "gray" ? 1 : form == "rgb" ? 3 : 4;
        ASSERT_EQ(referenz.size(), std::size_t(kBreite * kHoehe) * proPixel) << "ImageMagick's decoding";
        for (SInt32 modus : f.modi) {
            Ergebnis e;
            Oeffnen(e, datei, modus);
            ASSERT_TRUE(e.ok) << e.meldung;
            EXPECT_EQ(e.bild->Bildbreite, kBreite);
            EXPECT_EQ(e.bild->Bildhoehe, kHoehe);
            EXPECT_EQ(e.bild->Bildtiefe, f.bildtiefe);
            EXPECT_EQ(e.bild->Formatcode, FourCC("8BPS"));
            EXPECT_EQ(e.bild->Cmykdaten != 0, std::string(f.form) == "cmyk");
            EXPECT_LE(pvtest::Abweichung(Ohnefarbe(Pixel(e.bild, f.form), form), Ohnefarbe(referenz, form)),
                      f.toleranz)
                << "open mode " << modus;
        }
    }
}

// CMYK pixels become RGB through the colour conversion the document gets:
// without any CMYK profile (the sandbox has none) the conversion without
// profiles, which is ImageMagick's.
TEST_F(PsdReaderAgainstImageMagick, CmykConvertsLikeImageMagick) {
    for (const char* tiefe : {"8", "16"}) {
        SCOPED_TRACE(tiefe);
        ASSERT_TRUE(Machen({"convert", std::string("@farbe") + (tiefe[0] == '8' ? "" : "16") + ".ppm", "-colorspace",
                            "CMYK", "-depth", tiefe, "@out.psd"}));
        Ergebnis e;
        Oeffnen(e, pvtool::Lesen(Pfad("out.psd")));
        ASSERT_TRUE(e.ok) << e.meldung;
        ASSERT_EQ(Convertcmyktorgb(e.bild, 1, false), noErr);
        EXPECT_LE(pvtest::Abweichung(Pixel(e.bild, "rgb"), Referenz("out.psd", "rgb", 8)), 2);
    }
}

// With a CMYK profile at hand, 16-bit CMYK is matched to the display from
// its full samples while it is read; it agrees with 8-bit CMYK converted
// from the same profile when the document is made.
TEST_F(PsdReaderAgainstImageMagick, Cmyk16IsMatchedWithTheProfile) {
    const char* generisch = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
    if (!fs::exists(generisch)) GTEST_SKIP() << "no generic CMYK profile installed";
    const std::string icc = sandbox.Path("local/color/icc/ghostscript");
    fs::create_directories(icc);
    fs::create_symlink(generisch, icc + "/default_cmyk.icc");
    ASSERT_TRUE(Machen({"convert", "@farbe.ppm", "-colorspace", "CMYK", "-depth", "16", "@c16.psd"}));
    ASSERT_TRUE(Machen({"convert", "@farbe.ppm", "-colorspace", "CMYK", "-depth", "8", "@c8.psd"}));
    Ergebnis sechzehn, acht;
    Oeffnen(sechzehn, pvtool::Lesen(Pfad("c16.psd")));
    Oeffnen(acht, pvtool::Lesen(Pfad("c8.psd")));
    ASSERT_TRUE(sechzehn.ok && acht.ok);
    EXPECT_EQ(sechzehn.bild->Cmykdaten, 0) << "already RGB";
    EXPECT_FALSE(sechzehn.bild->Farbprofilaktiv);
    ASSERT_EQ(Convertcmyktorgb(acht.bild, 1, false), noErr);
    EXPECT_LE(pvtest::Abweichung(Pixel(sechzehn.bild, "rgb"), Pixel(acht.bild, "rgb")), 3);
}

// A document of layers: ImageMagick writes the first image as the merged
// image and the others as layers; the merged image here is the layers
// flattened, so every way of opening gives it: the visible layers over the
// blank canvas (batch), the merged image (slideshow), each layer over the
// merged image (separate pages with the background).
TEST_F(PsdReaderAgainstImageMagick, LayersCompositeLikeTheMergedImage) {
    ASSERT_TRUE(Machen({"convert", "@farbe.ppm", "-depth", "8", "@grund.png"}));
    // A half-transparent square, and a square partly outside the canvas.
    ASSERT_TRUE(Machen({"convert", "-size", "12x9", "xc:rgba(250,20,30,0.5)", "-depth", "8", "@a.png"}));
    ASSERT_TRUE(Machen({"convert", "@farbe.ppm", "-crop", "15x12+3+2", "+repage", "@b.ppm"}));
    ASSERT_TRUE(Machen({"convert", "@grund.png", "(", "@a.png", "-repage", "+5+4", ")", "(", "@b.ppm", "-repage",
                        "+30+14", ")", "-background", "white", "-flatten", "-depth", "8", "@flach.png"}));
    ASSERT_TRUE(Machen({"convert", "@flach.png", "@grund.png", "(", "@a.png", "-repage", "+5+4", ")", "(", "@b.ppm",
                        "-repage", "+30+14", ")", "-depth", "8", "@out.psd"}));
    const Bytes datei = pvtool::Lesen(Pfad("out.psd"));
    const Bytes referenz = Referenz("out.psd", "rgb", 8);
    ASSERT_EQ(referenz.size(), std::size_t(kBreite * kHoehe * 3));
    {
        Ergebnis e;
        Oeffnen(e, datei, 1);
        ASSERT_TRUE(e.ok) << e.meldung;
        EXPECT_LE(pvtest::Abweichung(Pixel(e.bild, "rgb"), referenz), 1) << "the layers over the blank canvas";
    }
    {
        Ergebnis e;
        Oeffnen(e, datei, 2);
        ASSERT_TRUE(e.ok);
        EXPECT_EQ(pvtest::Abweichung(Pixel(e.bild, "rgb"), referenz), 0) << "the merged image";
    }
}

// ---- Documents built byte by byte

struct Ebene {
    SInt32 oben = 0, links = 0, unten = 0, rechts = 0;
    std::vector<std::pair<SInt16, Bytes>> kanaele;  // id and plane (raw: w x h bytes)
    SInt16 kanalkompression = 0;                     // of every channel (1: PackBits, the rows' counts first)
    UInt8 deckkraft = 255;
    UInt8 flags = 0;
    std::string name;
    const char* modus = "norm";
    // A section divider ('lsct'): its kind (-1: none; 3 the end marker
    // below a group's layers, 1 the group's record above them) and the
    // group's blend mode key.
    SInt32 abschnitt = -1;
    const char* gruppenmodus = "pass";
    UInt8 clipping = 0;
    // A mask (written when its rectangle is not empty): top, left, bottom,
    // right, its default colour and its plane (channel -2, raw).
    SInt32 maskenrect[4] = {0, 0, 0, 0};
    UInt8 maskenfarbe = 0;
    Bytes maske;
};

struct Psd {
    SInt16 kanaele = 3;
    SInt32 hoehe = 2, breite = 3;
    SInt16 tiefe = 8, farbmodus = 3;
    Bytes farbdaten;
    Bytes ressourcen;
    std::vector<Ebene> ebenen;
    SInt32 ebenenzahl = -1;  // written count; -1: the number of layers
    bool transparenz = false;  // the count written negative: the merged image's first extra channel is its alpha
    SInt16 kompression = 0;
    std::vector<Bytes> planes;  // merged image, raw planes
};

Bytes Bauen(const Psd& p) {
    pv::bytes::ByteWriter w;
    w.fourcc(FourCC("8BPS"));
    w.u16be(1);
    for (int i = 0; i < 6; ++i) w.u8(0);
    w.u16be(UInt16(p.kanaele));
    w.u32be(UInt32(p.hoehe));
    w.u32be(UInt32(p.breite));
    w.u16be(UInt16(p.tiefe));
    w.u16be(UInt16(p.farbmodus));
    w.u32be(UInt32(p.farbdaten.size()));
    w.bytes(p.farbdaten);
    w.u32be(UInt32(p.ressourcen.size()));
    w.bytes(p.ressourcen);
    if (p.ebenen.empty() && p.ebenenzahl < 0) {
        w.u32be(0);
    } else {
        pv::bytes::ByteWriter info;
        const SInt32 zahl = p.ebenenzahl < 0 ? SInt32(p.ebenen.size()) : p.ebenenzahl;
        info.s16be(SInt16(p.transparenz ? -zahl : zahl));
        for (const Ebene& e : p.ebenen) {
            info.u32be(UInt32(e.oben));
            info.u32be(UInt32(e.links));
            info.u32be(UInt32(e.unten));
            info.u32be(UInt32(e.rechts));
            const bool mitmaske = e.maskenrect[2] > e.maskenrect[0] && e.maskenrect[3] > e.maskenrect[1];
            info.u16be(UInt16(e.kanaele.size() + (mitmaske ? 1 : 0)));
            for (const auto& k : e.kanaele) {
                info.s16be(k.first);
                info.u32be(UInt32(k.second.size() + 2));
            }
            if (mitmaske) {
                info.s16be(-2);
                info.u32be(UInt32(e.maske.size() + 2));
            }
            info.fourcc(FourCC("8BIM"));
            for (int i = 0; i < 4; ++i) info.u8(UInt8(e.modus[i]));
            info.u8(e.deckkraft);
            info.u8(e.clipping);
            info.u8(e.flags);
            info.u8(0);
            Bytes extra;
            if (mitmaske) {
                pv::bytes::ByteWriter m;
                m.u32be(20);
                for (SInt32 v : e.maskenrect) m.u32be(UInt32(v));
                m.u8(e.maskenfarbe);
                m.u8(0);
                m.u16be(0);
                extra = m.take();
            } else {
                extra = {0, 0, 0, 0};
            }
            extra.insert(extra.end(), {0, 0, 0, 0, UInt8(e.name.size())});
            extra.insert(extra.end(), e.name.begin(), e.name.end());
            while (extra.size() % 4) extra.push_back(0);
            if (e.abschnitt >= 0) {
                const std::string block = std::string("8BIMlsct") + std::string("\0\0\0\x0C\0\0\0", 7) +
                                          char(e.abschnitt) + "8BIM" + std::string(e.gruppenmodus, 4);
                extra.insert(extra.end(), block.begin(), block.end());
            }
            info.u32be(UInt32(extra.size()));
            info.bytes(extra);
        }
        for (const Ebene& e : p.ebenen) {
            for (const auto& k : e.kanaele) {
                info.u16be(UInt16(e.kanalkompression));
                info.bytes(k.second);
            }
            if (e.maskenrect[2] > e.maskenrect[0] && e.maskenrect[3] > e.maskenrect[1]) {
                info.u16be(0);
                info.bytes(e.maske);
            }
        }
        w.u32be(UInt32(info.size() + 4));
        w.u32be(UInt32(info.size()));
        w.bytes(info.buffer());
    }
    w.u16be(UInt16(p.kompression));
    for (const Bytes& b : p.planes) w.bytes(b);
    return w.take();
}

// A 3 x 2 RGB image of one colour per plane value.
Psd Rgb(UInt8 r, UInt8 g, UInt8 b) {
    Psd p;
    p.planes = {Bytes(6, r), Bytes(6, g), Bytes(6, b)};
    return p;
}

Ebene Flaeche(SInt32 oben, SInt32 links, SInt32 unten, SInt32 rechts, std::vector<UInt8> werte, std::string name) {
    Ebene e;
    e.oben = oben, e.links = links, e.unten = unten, e.rechts = rechts;
    const std::size_t n = std::size_t((unten - oben) * (rechts - links));
    for (std::size_t c = 0; c < werte.size(); ++c) e.kanaele.push_back({SInt16(c), Bytes(n, werte[c])});
    e.name = name;
    return e;
}

Bytes Farbe(const Bildrec* b, SInt32 x, SInt32 y) {
    Bytes aus;
    pvtest::Bildpunktedurchgehen(b, [&](SInt32 px, SInt32 py, const pvtest::Bildpunkt& p) {
        if (px == x && py == y) aus = {p.null, p.rot, p.gruen, p.blau};
    });
    return aus;
}

TEST_F(PsdReader, OpenModeChoosesTheLayers) {
    // Merged image grey; layer 0 red over the whole canvas, layer 1 (hidden)
    // green, layer 2 blue over the top-left pixel.
    Psd p = Rgb(128, 128, 128);
    p.ebenen = {Flaeche(0, 0, 2, 3, {255, 0, 0}, "rot"), Flaeche(0, 0, 2, 3, {0, 255, 0}, "gruen"),
                Flaeche(0, 0, 1, 1, {0, 0, 255}, "")};
    p.ebenen[1].flags = 2;
    const Bytes datei = Bauen(p);
    struct Fall {
        SInt32 modus, import;
        Bytes links, rechts;  // top-left and top-right pixel
    };
    const std::vector<Fall> faelle = {
        {1, 0, {0, 0, 0, 255}, {0, 255, 0, 0}},          // batch: visible layers
        {1, 2, {0, 0, 0, 255}, {0, 255, 0, 0}},          // visible layers, never asking
        {2, 0, {0, 128, 128, 128}, {0, 128, 128, 128}},  // slideshow: the merged image
        {1, 1, {0, 128, 128, 128}, {0, 128, 128, 128}},  // the merged image
        {1, 3, {0, 128, 128, 128}, {0, 128, 128, 128}},  // what the importer gives: the merged image
        {4, 0, {0, 128, 128, 128}, {0, 128, 128, 128}},  // browser previews too
    };
    for (const Fall& f : faelle) {
        G_origingParameterPtr->Openpsdimport = f.import;
        Ergebnis e;
        Oeffnen(e, datei, f.modus);
        ASSERT_TRUE(e.ok);
        EXPECT_EQ(Farbe(e.bild, 0, 0), f.links) << f.modus << "/" << f.import;
        EXPECT_EQ(Farbe(e.bild, 2, 0), f.rechts) << f.modus << "/" << f.import;
    }
}

// Interactive opening asks with the layer list (answered here with OK,
// keeping the visible layers selected); the choice is remembered and, with
// "open psd for all", taken for the next file without asking.
TEST_F(PsdReader, LayerChoiceIsAskedAndRemembered) {
    Psd p = Rgb(128, 128, 128);
    p.ebenen = {Flaeche(0, 0, 2, 3, {255, 0, 0}, "rot"), Flaeche(0, 0, 1, 1, {0, 0, 255}, "")};
    p.ebenen[1].flags = 2;  // hidden
    {
        Ergebnis e;
        Oeffnen(e, Bauen(p), 0);
        ASSERT_TRUE(e.ok);
        EXPECT_EQ(Farbe(e.bild, 0, 0), (Bytes{0, 255, 0, 0}));
    }
    p.ebenen[1].flags = 0;
    G_origingParameterPtr->Openpsdforall = 1;
    Ergebnis e;
    Oeffnen(e, Bauen(p), 0);
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(Farbe(e.bild, 0, 0), (Bytes{0, 255, 0, 0})) << "the remembered choice, without the second layer";
}

// "Open psd for all" kept on from an earlier run, with no choice made in
// this one: the dialog asks (its OK keeps the visible layers) instead of
// taking an empty choice, which would give a blank canvas.
TEST_F(PsdReader, OpenForAllWithoutARememberedChoiceAsks) {
    pv::psd::Ebenenvergessen();
    Psd p = Rgb(128, 128, 128);
    p.ebenen = {Flaeche(0, 0, 2, 3, {255, 0, 0}, "rot")};
    G_origingParameterPtr->Openpsdforall = 1;
    int gefragt = 0;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef) { ++gefragt; });
    Ergebnis e;
    Oeffnen(e, Bauen(p), 0);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(gefragt, 1);
    EXPECT_EQ(Farbe(e.bild, 0, 0), (Bytes{0, 255, 0, 0})) << "the visible layer, not a blank canvas";
    EXPECT_TRUE(pv::psd::Ebenengemerkt());
    pv::psd::Ebenenvergessen();
}

// Layer groups as GIMP writes them (gimp-groups.scm): the layers of a
// hidden group stay hidden, also inside a visible group nested in it. Where
// the visible layers are composited (batch opening) the picture is GIMP's
// own merged image, as the slideshow opening shows it.
TEST_F(PsdReader, LayersOfAHiddenGroupStayHidden) {
    std::ifstream in(std::string(PV_FIXTURES_DIR) + "/images/gimp-groups.psd", std::ios::binary);
    const Bytes datei((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(datei.empty());
    Ergebnis gesamt, ebenen;
    Oeffnen(gesamt, datei, 2);
    Oeffnen(ebenen, datei, 1);
    ASSERT_TRUE(gesamt.ok);
    ASSERT_TRUE(ebenen.ok);
    EXPECT_EQ(Farbe(gesamt.bild, 0, 0), (Bytes{0, 0, 255, 0}));
    EXPECT_EQ(Farbe(gesamt.bild, 5, 3), (Bytes{0, 0, 0, 255}));
    for (SInt32 y = 0; y < 4; ++y)
        for (SInt32 x = 0; x < 6; ++x)
            EXPECT_EQ(Farbe(ebenen.bild, x, y), Farbe(gesamt.bild, x, y)) << x << "," << y;

    // Layers as pages: one page a layer (the groups' records are none),
    // then the merged image; each layer over the blank canvas.
    G_origingParameterPtr->Openpsdseparatelayers = 1;
    G_origingParameterPtr->Openpsdlayerswithbackground = 0;
    Ladeoptionen optionen{};
    optionen.Ebenenalsseiten = 1;
    Seitenanforderung seite{};
    std::vector<Bytes> links, rechts;
    for (int i = 0; i < 4; ++i) {
        Ergebnis e;
        Oeffnen(e, datei, 1, &optionen, &seite);
        ASSERT_TRUE(e.ok);
        EXPECT_EQ(e.bild->Seitenanzahl, 4);
        links.push_back(Farbe(e.bild, 0, 0));
        rechts.push_back(Farbe(e.bild, 5, 0));
    }
    const Bytes blau{0, 0, 0, 255}, gruen{0, 0, 255, 0}, rot{0, 255, 0, 0}, weiss{0, 255, 255, 255};
    EXPECT_EQ(links, (std::vector<Bytes>{blau, gruen, rot, gruen}));
    EXPECT_EQ(rechts, (std::vector<Bytes>{blau, weiss, rot, blau}));

    // The layer dialog lists the layers only (bg, green, red) and the
    // merged image, one a row, the visible ones selected: a click on the
    // third row opens the red layer alone.
    G_origingParameterPtr->Openpsdseparatelayers = 0;
    G_origingParameterPtr->Openpsdforall = 0;
    Point zeile3{};
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        DialogItemType typ = 0;
        Handle h = nullptr;
        Rect r{};
        GetDialogItem(d, 2, &typ, &h, &r);
        GrafPtr port = nullptr;
        GetPort(&port);
        SetPortDialogPort(d);
        zeile3 = Point{SInt16(r.top + 2 * 16 + 8), SInt16(r.left + 20)};
        LocalToGlobal(&zeile3);
        SetPort(port);
    });
    {
        // OK keeps the visible layers selected: the picture is the merged one.
        Ergebnis e;
        Oeffnen(e, datei, 0);  // also where the dialog stands
        ASSERT_TRUE(e.ok);
        EXPECT_EQ(Farbe(e.bild, 0, 0), gruen);
        EXPECT_EQ(Farbe(e.bild, 5, 3), blau);
    }
    pv::ui::driver::Click(zeile3);
    Ergebnis e;
    Oeffnen(e, datei, 0);
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(Farbe(e.bild, 0, 0), rot);
    EXPECT_EQ(Farbe(e.bild, 5, 3), rot);
    pv::psd::Ebenenvergessen();
}

// A group's opacity (gimp-group-opacity.scm: a red layer in a group at
// 50 % over blue, legacy blending) is taken into its layers: the batch
// opening gives GIMP's merged image, each byte within 1.
TEST_F(PsdReader, AGroupsOpacityIsItsLayers) {
    std::ifstream in(std::string(PV_FIXTURES_DIR) + "/images/gimp-group-opacity.psd", std::ios::binary);
    const Bytes datei((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(datei.empty());
    Ergebnis gesamt, ebenen;
    Oeffnen(gesamt, datei, 2);
    Oeffnen(ebenen, datei, 1);
    ASSERT_TRUE(gesamt.ok);
    ASSERT_TRUE(ebenen.ok);
    EXPECT_EQ(Farbe(gesamt.bild, 1, 1), (Bytes{0, 128, 0, 128}));
    for (SInt32 y = 0; y < 2; ++y)
        for (SInt32 x = 0; x < 4; ++x) {
            const Bytes a = Farbe(ebenen.bild, x, y), b = Farbe(gesamt.bild, x, y);
            for (std::size_t c = 1; c < 4; ++c) EXPECT_LE(std::abs(int(a[c]) - int(b[c])), 1) << x << "," << y << " " << c;
        }
}

// Groups blend by their own mode (gimp-group-modes.scm: a Multiply group,
// a Screen group at 50 % with a layer at 60 %, a pass-through group
// whose top layer multiplies, each of two overlapping layers). Wherever the
// visible layers are composited (batch opening, the layer choice answered
// with OK, "open psd import" 2 in a slideshow) the picture is GIMP's merged
// image as ImageMagick reads it, each byte within 2.
TEST_F(PsdReaderAgainstImageMagick, GroupsBlendByTheirOwnMode) {
    const std::string fixture = std::string(PV_FIXTURES_DIR) + "/images/gimp-group-modes.psd";
    std::ifstream in(fixture, std::ios::binary);
    const Bytes datei((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(datei.empty());
    fs::copy_file(fixture, ordner / "gruppen.psd");
    const Bytes referenz = Referenz("gruppen.psd", "rgb", 8);
    ASSERT_EQ(referenz.size(), std::size_t(8 * 2 * 3));
    // The file's group records carry their modes in the section divider:
    // GIMP gives the pass-through group's record the key 'norm'.
    std::vector<pv::psd::Psdebenerec> gelesen;
    {
        const std::size_t farben = 26 + 4;
        const std::size_t ressourcen = farben + 4 + ((datei[farben - 4] << 24) | (datei[farben - 3] << 16) |
                                                     (datei[farben - 2] << 8) | datei[farben - 1]);
        const std::size_t laenge = (datei[ressourcen - 4] << 24) | (datei[ressourcen - 3] << 16) |
                                   (datei[ressourcen - 2] << 8) | datei[ressourcen - 1];
        const std::size_t info = ressourcen + laenge + 8;
        std::size_t kanaldaten = 0;
        ASSERT_EQ(pv::psd::Ebenenlesen(std::span<const UInt8>(datei).subspan(info), gelesen, kanaldaten), 13u);
    }
    std::vector<OSType> modi;
    for (const auto& e : gelesen)
        if (e.abschnitt == 1) modi.push_back(pv::psd::Gruppenblendmodus(e));
    EXPECT_EQ(modi, (std::vector<OSType>{FourCC("mul "), FourCC("scrn"), FourCC("pass")}));
    EXPECT_EQ(gelesen[12].blendmodus, FourCC("norm"));

    auto pruefen = [&](const Ergebnis& e, const char* wie) {
        ASSERT_TRUE(e.ok) << wie << ": " << e.meldung;
        const Bytes pixel = Pixel(e.bild, "rgb");
        ASSERT_EQ(pixel.size(), referenz.size());
        for (std::size_t i = 0; i < pixel.size(); ++i)
            EXPECT_LE(std::abs(int(pixel[i]) - int(referenz[i])), 2)
                << wie << ": column " << (i / 3) % 8 << " component " << i % 3 << " is " << int(pixel[i])
                << ", the merged image's " << int(referenz[i]);
    };
    {
        Ergebnis e;
        Oeffnen(e, datei, 1);
        pruefen(e, "batch");
    }
    {
        Ergebnis e;
        Oeffnen(e, datei, 0);  // the layer choice answers OK: the visible layers
        pruefen(e, "layer choice");
    }
    pv::psd::Ebenenvergessen();
    {
        G_origingParameterPtr->Openpsdimport = 2;
        Ergebnis e;
        Oeffnen(e, datei, 2);
        pruefen(e, "open psd import 2");
    }
}

// Groups and blend modes in documents built byte by byte, each pixel worked
// out by hand from the separable blend formulas (8-bit, as Photoshop blends
// RGB): a group of its own mode is composited alone and blended in at its
// opacity, a pass-through group's layers blend with what lies below and its
// opacity takes part of the result back.
TEST_F(PsdReader, GroupsCompositeAloneOrPassThrough) {
    const std::vector<UInt8> grund{200, 100, 50}, farbe{100, 200, 250};
    auto gruppe = [](SInt32 art, const char* modus, UInt8 deckkraft) {
        Ebene g = Flaeche(0, 0, 0, 0, {0, 0, 0}, art == 3 ? "</Layer group>" : "Gruppe");  // empty channels
        g.abschnitt = art;
        g.gruppenmodus = modus;
        g.deckkraft = deckkraft;
        g.modus = "norm";  // as GIMP writes it: the divider holds the mode
        return g;
    };
    auto ebene = [](std::vector<UInt8> werte, const char* modus) {
        Ebene e = Flaeche(0, 0, 2, 3, werte, "e");
        e.modus = modus;
        return e;
    };
    struct Fall {
        const char* was;
        std::vector<Ebene> ebenen;
        Bytes erwartet;  // every pixel
    };
    const std::vector<Fall> faelle = {
        {"a Multiply layer", {ebene(grund, "norm"), ebene(farbe, "mul ")}, {0, 78, 78, 49}},
        {"a Multiply layer in a pass-through group at 50 %: half the product over the backdrop",
         {ebene(grund, "norm"), gruppe(3, "pass", 128), ebene(farbe, "mul "), gruppe(1, "pass", 128)},
         {0, 139, 89, 49}},
        {"the same in a Normal group: alone it is its own colour, half of it over the backdrop",
         {ebene(grund, "norm"), gruppe(3, "norm", 128), ebene(farbe, "mul "), gruppe(1, "norm", 128)},
         {0, 150, 150, 150}},
        {"a Normal group at 50 % of two opaque layers: the upper one hides the lower",
         {ebene(grund, "norm"), gruppe(3, "norm", 128), ebene({0, 0, 0}, "norm"), ebene(farbe, "norm"),
          gruppe(1, "norm", 128)},
         {0, 150, 150, 150}},
        {"a Screen group",
         {ebene(grund, "norm"), gruppe(3, "scrn", 255), ebene(farbe, "norm"), gruppe(1, "scrn", 255)},
         {0, 222, 222, 251}},
        {"a Multiply group nested in a Screen group",
         {ebene(grund, "norm"), gruppe(3, "scrn", 255), gruppe(3, "mul ", 255), ebene(farbe, "norm"),
          gruppe(1, "mul ", 255), gruppe(1, "scrn", 255)},
         {0, 222, 222, 251}},
    };
    for (const Fall& f : faelle) {
        Psd p = Rgb(9, 9, 9);
        p.ebenen = f.ebenen;
        Ergebnis e;
        Oeffnen(e, Bauen(p), 1);
        ASSERT_TRUE(e.ok) << f.was;
        for (SInt32 y = 0; y < 2; ++y)
            for (SInt32 x = 0; x < 3; ++x) {
                const Bytes b = Farbe(e.bild, x, y);
                for (std::size_t c = 1; c < 4; ++c)
                    EXPECT_LE(std::abs(int(b[c]) - int(f.erwartet[c])), 1)
                        << f.was << ": pixel " << x << "," << y << " component " << c << " is " << int(b[c]);
            }
    }

    // The same Multiply group in grey and in CMYK documents. CMYK samples
    // are stored as 255 minus the ink and blend as such (Multiply adds
    // ink); the pixels hold the inks.
    for (const SInt16 farbmodus : {SInt16(1), SInt16(4)}) {
        SCOPED_TRACE(farbmodus);
        const std::size_t n = farbmodus == 1 ? 1 : 4;
        std::vector<UInt8> unten{200, 100, 50, 255}, oben{100, 200, 250, 255};
        unten.resize(n), oben.resize(n);
        Psd p;
        p.farbmodus = farbmodus;
        p.kanaele = SInt16(n);
        p.planes.assign(n, Bytes(6, 9));
        Ebene ende = gruppe(3, "mul ", 255), kopf = gruppe(1, "mul ", 255);
        ende.kanaele.resize(n), kopf.kanaele.resize(n);
        p.ebenen = {ebene(unten, "norm"), ende, ebene(oben, "norm"), kopf};
        Ergebnis e;
        Oeffnen(e, Bauen(p), 1);
        ASSERT_TRUE(e.ok);
        const Bytes b = Farbe(e.bild, 1, 1);
        if (farbmodus == 1) {
            EXPECT_LE(std::abs(int(b[1]) - 78), 1) << int(b[1]);
        } else {
            const Bytes tinte{255 - 78, 255 - 78, 255 - 49, 0};
            for (std::size_t c = 0; c < 4; ++c) EXPECT_LE(std::abs(int(b[c]) - int(tinte[c])), 1) << c << ": " << int(b[c]);
        }
    }
}

// A passing-through group's opacity takes the canvas back towards what lay
// below the group, each value rounded to the nearest: over black, a white
// layer in a group at 254 is 255 * 254 / 255 = 254 (not the layer's 255), and
// at 127 the values 1, 255 and 128 give 0.498 (0), 127.0 and 63.8 (64).
TEST_F(PsdReader, PassThroughOpacityRoundsToTheNearest) {
    auto gruppe = [](SInt32 art, UInt8 deckkraft) {
        Ebene g = Flaeche(0, 0, 0, 0, {0, 0, 0}, art == 3 ? "</Layer group>" : "Gruppe");
        g.abschnitt = art;
        g.gruppenmodus = "pass";
        g.deckkraft = deckkraft;
        return g;
    };
    struct Fall {
        UInt8 deckkraft;
        std::vector<UInt8> schicht;
        Bytes erwartet;
    };
    const std::vector<Fall> faelle = {
        {254, {255, 255, 255}, {0, 254, 254, 254}},
        {127, {1, 255, 128}, {0, 0, 127, 64}},
        {255, {1, 255, 128}, {0, 1, 255, 128}},
    };
    for (const Fall& f : faelle) {
        Psd p = Rgb(9, 9, 9);
        p.ebenen = {Flaeche(0, 0, 2, 3, {0, 0, 0}, "a"), gruppe(3, f.deckkraft), Flaeche(0, 0, 2, 3, f.schicht, "b"),
                    gruppe(1, f.deckkraft)};
        Ergebnis e;
        Oeffnen(e, Bauen(p), 1);
        ASSERT_TRUE(e.ok);
        for (SInt32 y = 0; y < 2; ++y)
            for (SInt32 x = 0; x < 3; ++x)
                EXPECT_EQ(Farbe(e.bild, x, y), f.erwartet) << "opacity " << int(f.deckkraft) << " at " << x << "," << y;
    }
}

// The same over a document with transparency: the opacities go back
// towards those below the group and the colours mix as far as each side
// covers. Over a layer of (100, 100, 100) at 128, a group at 128 holding an
// opaque (200, 100, 50) over columns 0 and 1 leaves an opacity of
// (128 * 127 + 255 * 128) / 255 = 192 and colours (100 * 128 * 127 + 200 * 255
// * 128) / 255 / 192 = 167, 100 and 67; column 2 keeps its layer, and
// column 3, where nothing is drawn, stays the blank canvas's transparent
// white.
TEST_F(PsdReader, PassThroughOpacityOverTransparency) {
    auto gruppe = [](SInt32 art) {
        Ebene g = Flaeche(0, 0, 0, 0, {0, 0, 0}, art == 3 ? "</Layer group>" : "Gruppe");
        g.abschnitt = art;
        g.gruppenmodus = "pass";
        g.deckkraft = 128;
        return g;
    };
    Psd p;
    p.breite = 4, p.kanaele = 4, p.transparenz = true;
    p.planes.assign(4, Bytes(8, 9));
    Ebene unten = Flaeche(0, 0, 2, 3, {100, 100, 100}, "a"), oben = Flaeche(0, 0, 2, 2, {200, 100, 50}, "b");
    unten.kanaele.push_back({SInt16(-1), Bytes(6, 128)});
    oben.kanaele.push_back({SInt16(-1), Bytes(4, 255)});
    p.ebenen = {unten, gruppe(3), oben, gruppe(1)};
    Ergebnis e;
    Oeffnen(e, Bauen(p), 1);
    ASSERT_TRUE(e.ok) << e.meldung;
    const Bytes gemischt{167, 100, 67, 192}, frei{100, 100, 100, 128}, leer{255, 255, 255, 0};
    Bytes erwartet;
    for (int y = 0; y < 2; ++y)
        for (const Bytes* b : {&gemischt, &gemischt, &frei, &leer}) erwartet.insert(erwartet.end(), b->begin(), b->end());
    EXPECT_EQ(Pixel(e.bild, "rgba"), erwartet);
}

// Overlay and hard mix at both sides of their thresholds, worked out by
// hand. Overlay multiplies (2 b s) under a backdrop below 128 and screens
// (255 - 2 (255 - b) (255 - s)) from 128 on; hard mix is white where the two
// values add up to 255 or more, black below. (Ghostscript's Overlay blend of
// the same colours gives the overlay row too.)
TEST_F(PsdReader, OverlayAndHardMixAtTheirThresholds) {
    struct Fall {
        const char* modus;
        std::vector<UInt8> grund, schicht;
        Bytes erwartet;
    };
    const std::vector<Fall> faelle = {
        {"over", {200, 100, 128}, {100, 200, 64}, {188, 157, 65}},  // 255 - 67.4, 156.9, 255 - 190.3
        {"hMix", {127, 128, 100}, {127, 127, 200}, {0, 255, 255}},
    };
    for (const Fall& f : faelle) {
        Psd p = Rgb(9, 9, 9);
        Ebene oben = Flaeche(0, 0, 2, 3, f.schicht, "b");
        oben.modus = f.modus;
        p.ebenen = {Flaeche(0, 0, 2, 3, f.grund, "a"), oben};
        Ergebnis e;
        Oeffnen(e, Bauen(p), 1);
        ASSERT_TRUE(e.ok);
        const Bytes b = Farbe(e.bild, 2, 0);
        EXPECT_EQ(Bytes(b.begin() + 1, b.end()), f.erwartet)
            << f.modus << " gives " << int(b[1]) << " " << int(b[2]) << " " << int(b[3]);
    }
}

// A layer of six channels (colour, transparency and two spot channels, which
// are not drawn) is drawn as any other.
TEST_F(PsdReader, ALayerOfSixChannelsIsDrawn) {
    Psd p = Rgb(9, 9, 9);
    Ebene e = Flaeche(0, 0, 2, 3, {10, 20, 30}, "a");
    e.kanaele.push_back({SInt16(-1), Bytes(6, 255)});
    e.kanaele.push_back({SInt16(4), Bytes(6, 77)});
    e.kanaele.push_back({SInt16(5), Bytes(6, 99)});
    p.ebenen = {e};
    Ergebnis r;
    Oeffnen(r, Bauen(p), 1);
    ASSERT_TRUE(r.ok) << r.meldung;
    EXPECT_EQ(Pixel(r.bild, "rgb"), (Bytes{10, 20, 30, 10, 20, 30, 10, 20, 30, 10, 20, 30, 10, 20, 30, 10, 20, 30}));
}

// Soft light, worked out by hand: a backdrop value b (0 to 1) under a light
// layer value s goes towards sqrt(b), or for a dark backdrop (b at most 1/4)
// towards ((16 b - 12) b + 4) b; under a dark one it becomes
// b - (1 - 2 s) b (1 - b). White under white stays white. (Ghostscript's
// SoftLight blend of the same colours gives these values too.)
TEST_F(PsdReader, SoftLightByTheBackdropsBrightness) {
    struct Fall {
        std::vector<UInt8> grund, schicht;
        Bytes erwartet;
    };
    const std::vector<Fall> faelle = {
        {{63, 255, 32}, {255, 255, 255}, {127, 255, 88}},  // 126.75, 255, 87.87
        {{200, 100, 0}, {64, 200, 128}, {179, 134, 0}},    // 178.52, 133.94, 0
    };
    for (const Fall& f : faelle) {
        Psd p = Rgb(9, 9, 9);
        Ebene oben = Flaeche(0, 0, 2, 3, f.schicht, "b");
        oben.modus = "sLit";
        p.ebenen = {Flaeche(0, 0, 2, 3, f.grund, "a"), oben};
        Ergebnis e;
        Oeffnen(e, Bauen(p), 1);
        ASSERT_TRUE(e.ok);
        const Bytes b = Farbe(e.bild, 1, 1);
        EXPECT_EQ(Bytes(b.begin() + 1, b.end()), f.erwartet)
            << int(f.grund[0]) << " gives " << int(b[1]) << " " << int(b[2]) << " " << int(b[3]);
    }
}

// Layers blend by their own mode (gimp-layer-modes.scm: over blocks of
// eight backdrop colours, one opaque layer of eight colours each in Screen,
// Screen at 60 %, subtract, divide, vivid, pin and linear light, hard mix,
// darker and lighter colour, dissolve). The composite is GIMP's merged
// image, each byte within 2; the Screen blocks are also ImageMagick's own
// flattening of the layers. (A Screen layer is a real screen: the colours
// lighten each other everywhere, not only where the layer's value is 0.)
TEST_F(PsdReaderAgainstImageMagick, LayersBlendByTheirOwnMode) {
    const std::string fixture = std::string(PV_FIXTURES_DIR) + "/images/gimp-layer-modes.psd";
    std::ifstream in(fixture, std::ios::binary);
    const Bytes datei((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(datei.empty());
    fs::copy_file(fixture, ordner / "modi.psd");
    const Bytes referenz = Referenz("modi.psd", "rgb", 8);
    ASSERT_EQ(referenz.size(), std::size_t(88 * 3));
    ASSERT_TRUE(Machen({"convert", "@modi.psd", "-flatten", "-depth", "8", "rgb:@flach.raw"}));
    const Bytes flach = pvtool::Lesen(ordner / "flach.raw");
    ASSERT_EQ(flach.size(), referenz.size());
    const char* const modi[] = {"scrn", "scrn 60 %", "fsub", "fdiv", "vLit", "pLit",
                                "lLit", "hMix", "dkCl", "lgCl", "diss"};
    Ergebnis e;
    Oeffnen(e, datei, 1);
    ASSERT_TRUE(e.ok) << e.meldung;
    const Bytes pixel = Pixel(e.bild, "rgb");
    ASSERT_EQ(pixel.size(), referenz.size());
    for (std::size_t i = 0; i < pixel.size(); ++i) {
        const std::size_t block = i / 24;
        EXPECT_LE(std::abs(int(pixel[i]) - int(referenz[i])), 2)
            << modi[block] << ": column " << (i / 3) % 8 << " component " << i % 3 << " is " << int(pixel[i])
            << ", the merged image's " << int(referenz[i]);
        if (block < 2)
            EXPECT_LE(std::abs(int(pixel[i]) - int(flach[i])), 2)
                << modi[block] << ": column " << (i / 3) % 8 << " component " << i % 3 << " is " << int(pixel[i])
                << ", ImageMagick's " << int(flach[i]);
    }
}

// Hue, saturation, colour and luminosity take the colours as wholes. Judged
// by Ghostscript, which blends a page of the same colours by the same-named
// modes of its own transparency model: over eight backdrop colours, one row
// per mode.
TEST_F(PsdReaderAgainstImageMagick, WholeColourModesAsGhostscriptBlends) {
    const char* const gs = "/usr/bin/gs";
    if (!Vorhanden(gs)) GTEST_SKIP() << "Ghostscript is not installed";
    const std::vector<std::array<UInt8, 3>> grund = {{200, 120, 40}, {30, 90, 220}, {240, 240, 240}, {60, 60, 60},
                                                     {128, 128, 128}, {10, 200, 100}, {250, 30, 130}, {90, 40, 170}};
    const std::vector<std::array<UInt8, 3>> farbe = {{100, 200, 250}, {250, 150, 20}, {20, 20, 20}, {220, 220, 220},
                                                     {180, 60, 90},  {128, 128, 128}, {40, 220, 200}, {200, 100, 10}};
    const char* const modi[] = {"hue ", "sat ", "colr", "lum "};
    const char* const namen[] = {"Hue", "Saturation", "Color", "Luminosity"};
    const SInt32 breite = 8, hoehe = 4;

    // The document: the backdrop over the whole canvas, a layer per row.
    Psd p;
    p.breite = breite, p.hoehe = hoehe;
    p.planes.assign(3, Bytes(std::size_t(breite * hoehe), 9));
    Ebene hinten = Flaeche(0, 0, hoehe, breite, {0, 0, 0}, "grund");
    for (std::size_t c = 0; c < 3; ++c)
        for (SInt32 y = 0; y < hoehe; ++y)
            for (SInt32 x = 0; x < breite; ++x) hinten.kanaele[c].second[std::size_t(y * breite + x)] = grund[std::size_t(x)][c];
    p.ebenen.push_back(hinten);
    for (SInt32 r = 0; r < hoehe; ++r) {
        Ebene e = Flaeche(r, 0, r + 1, breite, {0, 0, 0}, namen[r]);
        for (std::size_t c = 0; c < 3; ++c)
            for (SInt32 x = 0; x < breite; ++x) e.kanaele[c].second[std::size_t(x)] = farbe[std::size_t(x)][c];
        e.modus = modi[r];
        p.ebenen.push_back(e);
    }

    // The page: one point per pixel, rows from the top.
    std::string inhalt, zustaende = "/GN << /BM /Normal >>";
    char zahl[160];
    for (SInt32 r = 0; r < hoehe; ++r) {
        zustaende += std::string(" /G") + std::to_string(r) + " << /BM /" + namen[r] + " >>";
        for (SInt32 x = 0; x < breite; ++x) {
            const auto& b = grund[std::size_t(x)];
            const auto& s = farbe[std::size_t(x)];
            std::snprintf(zahl, sizeof zahl, "/GN gs %.6f %.6f %.6f rg %d %d 1 1 re f\n", b[0] / 255.0, b[1] / 255.0,
                          b[2] / 255.0, int(x), int(hoehe - 1 - r));
            inhalt += zahl;
            std::snprintf(zahl, sizeof zahl, "/G%d gs %.6f %.6f %.6f rg %d %d 1 1 re f\n", int(r), s[0] / 255.0,
                          s[1] / 255.0, s[2] / 255.0, int(x), int(hoehe - 1 - r));
            inhalt += zahl;
        }
    }
    const std::vector<std::string> objekte = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(breite) + " " + std::to_string(hoehe) +
            "] /Resources << /ExtGState << " + zustaende +
            " >> >> /Contents 4 0 R /Group << /S /Transparency /CS /DeviceRGB >> >>",
        "<< /Length " + std::to_string(inhalt.size()) + " >>\nstream\n" + inhalt + "\nendstream"};
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> orte;
    for (std::size_t i = 0; i < objekte.size(); ++i) {
        orte.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objekte[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objekte.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t o : orte) {
        std::snprintf(zahl, sizeof zahl, "%010zu 00000 n \n", o);
        pdf += zahl;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objekte.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    pvtool::Schreiben(ordner / "modi.pdf", Bytes(pdf.begin(), pdf.end()));
    ASSERT_TRUE(Ausfuehren({gs, "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=ppmraw", "-r72",
                            "-sOutputFile=" + Pfad("modi.ppm"), Pfad("modi.pdf")}));
    ASSERT_TRUE(Machen({"convert", "@modi.ppm", "-depth", "8", "rgb:@modi.raw"}));
    const Bytes seite = pvtool::Lesen(ordner / "modi.raw");
    ASSERT_EQ(seite.size(), std::size_t(breite * hoehe * 3));

    Ergebnis e;
    Oeffnen(e, Bauen(p), 1);
    ASSERT_TRUE(e.ok) << e.meldung;
    const Bytes pixel = Pixel(e.bild, "rgb");
    ASSERT_EQ(pixel.size(), seite.size());
    for (std::size_t i = 0; i < pixel.size(); ++i)
        EXPECT_LE(std::abs(int(pixel[i]) - int(seite[i])), 2)
            << modi[i / 24] << ": column " << (i / 3) % 8 << " component " << i % 3 << " is " << int(pixel[i])
            << ", Ghostscript's " << int(seite[i]);
}

// The whole-colour modes in grey and CMYK documents, worked out by hand:
// grey keeps the backdrop for hue, saturation and colour and takes the
// layer's value for luminosity; CMYK mixes the light of its C, M, Y samples
// (stored as 255 minus the ink) and keeps the backdrop's black, the layer's
// for luminosity. The pixels hold the inks.
TEST_F(PsdReader, WholeColourModesInGreyAndCmyk) {
    struct Fall {
        SInt16 farbmodus;
        const char* modus;
        Bytes erwartet;  // grey: the level; CMYK: the inks
        UInt8 untenschwarz = 255;  // the backdrop's black sample (255: no ink)
        UInt8 obenschwarz = 128;   // the layer's
    };
    const std::vector<Fall> faelle = {
        {1, "hue ", {200}}, {1, "sat ", {200}}, {1, "colr", {200}}, {1, "lum ", {100}},
        {1, "dkCl", {100}}, {1, "lgCl", {200}},
        // light (200, 100, 50) of luminosity 124.5 under (100, 200, 250) of
        // 175.5; both have the saturation 150, so hue gives colour's result
        // (every value a whole number: the inks come out exactly)
        {4, "colr", {206, 106, 56, 0}}, {4, "lum ", {4, 104, 154, 127}}, {4, "hue ", {206, 106, 56, 0}},
        // darker / lighter colour count the black ink too: the backdrop's
        // inks (55, 155, 205, 200) are 615 in all, the layer's
        // (155, 55, 5, 127) 342, so the backdrop is the darker one
        {4, "dkCl", {55, 155, 205, 200}, 55}, {4, "lgCl", {155, 55, 5, 127}, 55},
        // as much ink on either side (415): the backdrop stays
        {4, "dkCl", {55, 155, 205, 0}, 255, 55}, {4, "lgCl", {55, 155, 205, 0}, 255, 55},
    };
    for (const Fall& f : faelle) {
        const std::size_t n = f.farbmodus == 1 ? 1 : 4;
        std::vector<UInt8> unten{200, 100, 50, f.untenschwarz}, oben{100, 200, 250, f.obenschwarz};
        unten.resize(n), oben.resize(n);
        Psd p;
        p.farbmodus = f.farbmodus;
        p.kanaele = SInt16(n);
        p.planes.assign(n, Bytes(6, 9));
        Ebene a = Flaeche(0, 0, 2, 3, unten, "a"), b = Flaeche(0, 0, 2, 3, oben, "b");
        b.modus = f.modus;
        p.ebenen = {a, b};
        Ergebnis e;
        Oeffnen(e, Bauen(p), 1);
        ASSERT_TRUE(e.ok) << f.modus;
        const Bytes px = Farbe(e.bild, 1, 1);
        if (n == 1) {
            EXPECT_LE(std::abs(int(px[1]) - int(f.erwartet[0])), 1) << f.modus << " grey: " << int(px[1]);
        } else {
            EXPECT_EQ(px, f.erwartet) << f.modus << " CMYK inks " << int(px[0]) << " " << int(px[1]) << " "
                                      << int(px[2]) << " " << int(px[3]);
        }
    }
}

// Masks of groups (gimp-group-masks.scm: a pass-through group whose
// Multiply layer its mask shows, hides and shows in part, and a Screen
// group whose mask varies by column) limit their groups: the composite is
// GIMP's merged image, each byte within 2.
TEST_F(PsdReaderAgainstImageMagick, GroupMasksLimitTheirGroups) {
    const std::string fixture = std::string(PV_FIXTURES_DIR) + "/images/gimp-group-masks.psd";
    std::ifstream in(fixture, std::ios::binary);
    const Bytes datei((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(datei.empty());
    fs::copy_file(fixture, ordner / "masken.psd");
    const Bytes referenz = Referenz("masken.psd", "rgb", 8);
    ASSERT_EQ(referenz.size(), std::size_t(8 * 2 * 3));
    for (const SInt32 modus : {1, 0}) {
        Ergebnis e;
        Oeffnen(e, datei, modus);
        ASSERT_TRUE(e.ok) << e.meldung;
        const Bytes pixel = Pixel(e.bild, "rgb");
        ASSERT_EQ(pixel.size(), referenz.size());
        for (std::size_t i = 0; i < pixel.size(); ++i)
            EXPECT_LE(std::abs(int(pixel[i]) - int(referenz[i])), 2)
                << "open mode " << modus << ": column " << (i / 3) % 8 << " component " << i % 3 << " is "
                << int(pixel[i]) << ", the merged image's " << int(referenz[i]);
    }
}

// Group masks and clipping groups in documents built byte by byte, each
// pixel worked out by hand. A layer whose clipping byte is set shows only
// where its base (the layer below it without the byte) covers; the base's
// opacity and mode apply to the clipping group as a whole, and a hidden
// base hides the layers clipped to it. A group's mask limits the group, the
// default colour outside its rectangle.
TEST_F(PsdReader, GroupMasksAndClippingGroups) {
    const std::vector<UInt8> grund{200, 100, 50}, farbe{100, 200, 250};
    auto ebene = [](SInt32 rechts, std::vector<UInt8> werte, const char* modus, UInt8 clipping = 0,
                    UInt8 deckkraft = 255) {
        Ebene e = Flaeche(0, 0, 2, rechts, werte, "e");
        e.modus = modus;
        e.clipping = clipping;
        e.deckkraft = deckkraft;
        return e;
    };
    auto versteckt = [](Ebene e) {
        e.flags = 2;
        return e;
    };
    // A group whose mask covers columns 0 and 1 (255, then 128), its default
    // colour 0 beside them.
    auto gruppe = [](SInt32 art, const char* modus) {
        Ebene g = Flaeche(0, 0, 0, 0, {0, 0, 0}, art == 3 ? "</Layer group>" : "Gruppe");
        g.abschnitt = art;
        g.gruppenmodus = modus;
        if (art == 1) {
            g.maskenrect[2] = 2, g.maskenrect[3] = 2;
            g.maske = {255, 128, 255, 128};
        }
        return g;
    };
    struct Fall {
        const char* was;
        std::vector<Ebene> ebenen;
        std::vector<Bytes> erwartet;  // columns 0, 1, 2
    };
    const Bytes g{200, 100, 50};
    const std::vector<Fall> faelle = {
        {"a layer clipped to a base of columns 0 and 1",
         {ebene(3, grund, "norm"), ebene(2, {10, 20, 30}, "norm"), ebene(3, farbe, "norm", 1)},
         {{100, 200, 250}, {100, 200, 250}, g}},
        {"the base at 50 %: the clipping group fades as a whole",
         {ebene(3, grund, "norm"), ebene(2, {10, 20, 30}, "norm", 0, 128), ebene(3, farbe, "norm", 1)},
         {{150, 150, 150}, {150, 150, 150}, g}},
        {"a hidden base hides what is clipped to it",
         {ebene(3, grund, "norm"), versteckt(ebene(2, {10, 20, 30}, "norm")), ebene(3, farbe, "norm", 1)},
         {g, g, g}},
        {"a clipped Multiply layer blends with its base",
         {ebene(3, grund, "norm"), ebene(2, {10, 20, 30}, "norm"), ebene(3, farbe, "mul ", 1)},
         {{4, 16, 29}, {4, 16, 29}, g}},
        {"two layers clipped to one base, the upper at 50 %",
         {ebene(3, grund, "norm"), ebene(2, {10, 20, 30}, "norm"), ebene(3, farbe, "norm", 1),
          ebene(3, {0, 0, 0}, "norm", 1, 128)},
         {{50, 100, 125}, {50, 100, 125}, g}},
        {"a Multiply base: the clipping group multiplies",
         {ebene(3, grund, "norm"), ebene(2, {10, 20, 30}, "mul "), ebene(3, farbe, "norm", 1)},
         {{78, 78, 49}, {78, 78, 49}, g}},
        {"a masked pass-through group of a Multiply layer",
         {ebene(3, grund, "norm"), gruppe(3, "pass"), ebene(3, farbe, "mul "), gruppe(1, "pass")},
         {{78, 78, 49}, {139, 89, 49}, g}},
        {"a masked Normal group",
         {ebene(3, grund, "norm"), gruppe(3, "norm"), ebene(3, farbe, "norm"), gruppe(1, "norm")},
         {{100, 200, 250}, {150, 150, 150}, g}},
    };
    for (const Fall& f : faelle) {
        Psd p = Rgb(9, 9, 9);
        p.ebenen = f.ebenen;
        Ergebnis e;
        Oeffnen(e, Bauen(p), 1);
        ASSERT_TRUE(e.ok) << f.was;
        for (SInt32 x = 0; x < 3; ++x) {
            const Bytes b = Farbe(e.bild, x, 1);
            for (std::size_t c = 0; c < 3; ++c)
                EXPECT_LE(std::abs(int(b[c + 1]) - int(f.erwartet[std::size_t(x)][c])), 1)
                    << f.was << ": column " << x << " component " << c << " is " << int(b[c + 1]);
        }
    }
}

// Dissolve at 40 %: each pixel is the layer's colour or the backdrop's,
// never a mix, and about 40 % of them show the layer; the same file opens
// to the same pattern.
TEST_F(PsdReader, DissolveShowsPixelsWhole) {
    const SInt32 seite = 32;
    Psd p;
    p.breite = seite, p.hoehe = seite;
    p.planes.assign(3, Bytes(std::size_t(seite * seite), 9));
    Ebene unten = Flaeche(0, 0, seite, seite, {200, 100, 50}, "a");
    Ebene oben = Flaeche(0, 0, seite, seite, {100, 200, 250}, "b");
    oben.modus = "diss";
    oben.deckkraft = 102;
    p.ebenen = {unten, oben};
    const Bytes datei = Bauen(p);
    Bytes muster[2];
    for (Bytes& m : muster) {
        Ergebnis e;
        Oeffnen(e, datei, 1);
        ASSERT_TRUE(e.ok);
        m = Pixel(e.bild, "rgb");
    }
    EXPECT_EQ(muster[0], muster[1]);
    ASSERT_EQ(muster[0].size(), std::size_t(seite * seite * 3));
    int gezeigt = 0;
    for (std::size_t i = 0; i < muster[0].size(); i += 3) {
        const Bytes px(muster[0].begin() + std::ptrdiff_t(i), muster[0].begin() + std::ptrdiff_t(i) + 3);
        if (px == Bytes{100, 200, 250}) ++gezeigt;
        else EXPECT_EQ(px, (Bytes{200, 100, 50})) << "pixel " << i / 3;
    }
    EXPECT_NEAR(gezeigt, seite * seite * 4 / 10, seite * seite / 20);
}

TEST_F(PsdReader, SeparateLayersArePages) {
    Psd p = Rgb(9, 9, 9);
    p.ebenen = {Flaeche(0, 0, 2, 3, {10, 0, 0}, "a"), Flaeche(0, 0, 1, 1, {20, 0, 0}, "b"),
                Flaeche(0, 0, 1, 1, {30, 0, 0}, "c")};
    const Bytes datei = Bauen(p);
    G_origingParameterPtr->Openpsdseparatelayers = 1;
    Ladeoptionen optionen{};
    optionen.Ebenenalsseiten = 1;
    for (bool hintergrund : {false, true}) {
        G_origingParameterPtr->Openpsdlayerswithbackground = hintergrund;
        Seitenanforderung seite{};
        std::vector<int> links, rechts;
        for (int i = 0; i < 4; ++i) {
            Ergebnis e;
            Oeffnen(e, datei, 1, &optionen, &seite);
            ASSERT_TRUE(e.ok);
            EXPECT_EQ(e.bild->Seitenanzahl, 4);
            links.push_back(Farbe(e.bild, 0, 0)[1]);
            rechts.push_back(Farbe(e.bild, 2, 1)[1]);
        }
        EXPECT_EQ(links, (std::vector<int>{10, 20, 30, 9}));
        // Beside a small layer: the blank canvas, or the merged image.
        EXPECT_EQ(rechts, hintergrund ? (std::vector<int>{10, 9, 9, 9}) : (std::vector<int>{10, 255, 255, 9}));
    }
}

TEST_F(PsdReader, LayerLimitsAndClipping) {
    // 201 layers: none is read, the merged image is used.
    Psd viele = Rgb(50, 60, 70);
    for (int i = 0; i < 201; ++i) viele.ebenen.push_back(Flaeche(0, 0, 1, 1, {1, 2, 3}, "x"));
    {
        Ergebnis e;
        Oeffnen(e, Bauen(viele));
        ASSERT_TRUE(e.ok);
        EXPECT_EQ(Farbe(e.bild, 0, 0), (Bytes{0, 50, 60, 70}));
    }
    // A layer of 21 channels ends the reading there; where the channel data
    // start is then unknown, so the merged image is used alone.
    Psd p = Rgb(50, 60, 70);
    p.ebenen = {Flaeche(0, 0, 1, 1, {1, 2, 3}, "gut"), Flaeche(0, 0, 2, 3, {4, 5, 6}, "zu viele")};
    while (p.ebenen[1].kanaele.size() < 21) p.ebenen[1].kanaele.push_back({SInt16(5), Bytes(6, 0)});
    {
        Ergebnis e;
        Oeffnen(e, Bauen(p));
        ASSERT_TRUE(e.ok);
        EXPECT_EQ(Farbe(e.bild, 0, 0), (Bytes{0, 50, 60, 70}));
    }
    // A layer partly outside the canvas is clipped.
    Psd teil = Rgb(50, 60, 70);
    teil.ebenen = {Flaeche(-1, 1, 1, 5, {1, 2, 3}, "halb")};
    Ergebnis e;
    Oeffnen(e, Bauen(teil));
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(Farbe(e.bild, 0, 0), (Bytes{0, 255, 255, 255}));
    EXPECT_EQ(Farbe(e.bild, 1, 0), (Bytes{0, 1, 2, 3}));
    EXPECT_EQ(Farbe(e.bild, 2, 0), (Bytes{0, 1, 2, 3}));
    EXPECT_EQ(Farbe(e.bild, 1, 1), (Bytes{0, 255, 255, 255}));
}

// A PackBits channel of w x h pixels in runs of 128: the value of the run
// at column x of row y is wert(x / 128, y).
template <typename Wert>
Bytes Packbitskanal(SInt32 w, SInt32 h, Wert wert) {
    Bytes zeilen, zaehler;
    for (SInt32 y = 0; y < h; ++y) {
        UInt32 n = 0;
        for (SInt32 x = 0; x < w; x += 128, n += 2) {
            const SInt32 lauf = std::min(128, w - x);
            zeilen.push_back(UInt8(257 - lauf));
            zeilen.push_back(wert(x / 128, y));
        }
        zaehler.push_back(UInt8(n >> 8));
        zaehler.push_back(UInt8(n));
    }
    zaehler.insert(zaehler.end(), zeilen.begin(), zeilen.end());
    return zaehler;
}

// Peak memory (kB) and milliseconds of reading `datei` in a child process,
// and whether it was read; the memory counted from the start of the read.
struct Verbrauch {
    long ok = -1, kilobytes = -1, millisekunden = -1;
};
long Statuswert(const char* feld) {
    std::ifstream in("/proc/self/status");
    for (std::string zeile; std::getline(in, zeile);)
        if (zeile.rfind(feld, 0) == 0) return std::atol(zeile.c_str() + std::strlen(feld));
    return -1;
}
Verbrauch Messen(const Bytes& datei) {
    int rohr[2];
    if (pipe(rohr) != 0) return {};
    const pid_t kind = fork();
    if (kind == 0) {
        close(rohr[0]);
        Verbrauch v;
        {
            pvtest::Dateiblock block(datei);
            Bildrec* bild = nullptr;
            Initbildptr(bild);
            Initfuerneuesbild(bild);
            std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
            const long vorher = Statuswert("VmRSS:");
            const auto anfang = std::chrono::steady_clock::now();
            bool abgebrochen = false;
            v.ok = _8bpsauspacken(bild, block.block, block.laenge, pvtest::FileSandbox::Spec("/tmp/test.psd"),
                                  FourCC("8BPS"), 1, nullptr, nullptr, abgebrochen, nullptr);
            v.millisekunden = long(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now() - anfang)
                                       .count());
            v.kilobytes = Statuswert("VmHWM:") - vorher;
        }
        [[maybe_unused]] const ssize_t n = write(rohr[1], &v, sizeof v);
        _exit(0);
    }
    close(rohr[1]);
    Verbrauch v;
    if (kind > 0) {
        if (read(rohr[0], &v, sizeof v) != ssize_t(sizeof v)) v = {};
        waitpid(kind, nullptr, 0);
    }
    close(rohr[0]);
    return v;
}

// A canvas of 100 x 100 pixels under two layers of 11,000 x 11,000 (their
// channels PackBits runs, so that the file stays small): only the part of a
// layer on the canvas is decoded and kept, so that opening costs about what
// the canvas costs however large and however many the layers are. The
// layers (the second over the lower half) composite to the merged image
// ImageMagick reads.
TEST_F(PsdReaderAgainstImageMagick, LayersFarLargerThanTheCanvasCostWhatTheCanvasCosts) {
    constexpr SInt32 kRiese = 11000, kSeite = 100;
    struct Lage {
        SInt32 oben, links;
        UInt8 saat;
    };
    const Lage lagen[] = {{-5050, -5050, 0}, {50, -5050, 77}};
    auto wert = [](const Lage& l, SInt32 lauf, SInt32 y, int kanal) {
        return UInt8(lauf * 9 + y * 3 + l.saat + kanal * 40);
    };
    Psd p;
    p.hoehe = p.breite = kSeite;
    for (const Lage& l : lagen) {
        Ebene e;
        e.oben = l.oben, e.links = l.links, e.unten = l.oben + kRiese, e.rechts = l.links + kRiese;
        e.kanalkompression = 1;
        for (int k = 0; k < 3; ++k)
            e.kanaele.push_back({SInt16(k), Packbitskanal(kRiese, kRiese, [&](SInt32 lauf, SInt32 y) {
                                     return wert(l, lauf, y, k);
                                 })});
        e.kanaele.push_back({SInt16(-1), Packbitskanal(kRiese, kRiese, [](SInt32, SInt32) { return UInt8(255); })});
        e.name = "riesig";
        p.ebenen.push_back(e);
    }
    // The merged image: the upper layer where it lies, else the lower one.
    for (int k = 0; k < 3; ++k) {
        Bytes plane;
        for (SInt32 y = 0; y < kSeite; ++y)
            for (SInt32 x = 0; x < kSeite; ++x) {
                const Lage& l = y >= lagen[1].oben ? lagen[1] : lagen[0];
                plane.push_back(wert(l, (x - l.links) / 128, y - l.oben, k));
            }
        p.planes.push_back(plane);
    }
    const Bytes datei = Bauen(p);
    ASSERT_LT(datei.size(), std::size_t(20) << 20);
    pvtool::Schreiben(ordner / "riesig.psd", datei);
    const Bytes referenz = Referenz("riesig.psd", "rgb", 8);
    ASSERT_EQ(referenz.size(), std::size_t(kSeite * kSeite * 3));

    const Verbrauch v = Messen(datei);
    ASSERT_EQ(v.ok, 1);
    // The layers' pixels whole would be some 600 MB; the canvas is 40 kB.
    EXPECT_LT(v.kilobytes, 64 * 1024) << "peak memory of the read";
    EXPECT_LT(v.millisekunden, 5000) << "time of the read";

    Ergebnis e;
    Oeffnen(e, datei, 1);
    ASSERT_TRUE(e.ok) << e.meldung;
    EXPECT_EQ(pvtest::Abweichung(Pixel(e.bild, "rgb"), referenz), 0);
}

// A layer hanging over the canvas on every side reads alike with its
// channels raw, PackBits, deflated and deflated with row differences: the
// pixels on the canvas are the layer's at their place.
TEST_F(PsdReader, ClippedLayersReadAlikeInEveryChannelCompression) {
    constexpr SInt32 w = 7, h = 6;  // rows -2 .. 3, columns -1 .. 5 over a 3 x 2 canvas
    auto wert = [](SInt32 x, SInt32 y, int k) { return UInt8(x * 30 + y * 7 + k * 50 + 1); };
    for (SInt16 kompression : {0, 1, 2, 3}) {
        SCOPED_TRACE(kompression);
        Psd p = Rgb(9, 9, 9);
        Ebene e;
        e.oben = -2, e.links = -1, e.unten = e.oben + h, e.rechts = e.links + w;
        e.kanalkompression = kompression;
        for (int k = 0; k < 3; ++k) {
            Bytes roh;
            for (SInt32 y = 0; y < h; ++y)
                for (SInt32 x = 0; x < w; ++x) roh.push_back(wert(x, y, k));
            Bytes kanal;
            if (kompression == 0) {
                kanal = roh;
            } else if (kompression == 1) {
                // Each row a literal run of its w bytes.
                for (SInt32 y = 0; y < h; ++y) kanal.insert(kanal.end(), {0, UInt8(w + 1)});
                for (SInt32 y = 0; y < h; ++y) {
                    kanal.push_back(UInt8(w - 1));
                    kanal.insert(kanal.end(), roh.begin() + y * w, roh.begin() + (y + 1) * w);
                }
            } else {
                if (kompression == 3)
                    for (SInt32 y = 0; y < h; ++y)
                        for (SInt32 x = w - 1; x >= 1; --x)
                            roh[std::size_t(y * w + x)] = UInt8(roh[std::size_t(y * w + x)] - roh[std::size_t(y * w + x - 1)]);
                uLongf n = compressBound(uLong(roh.size()));
                kanal.resize(n);
                ASSERT_EQ(compress(kanal.data(), &n, roh.data(), uLong(roh.size())), Z_OK);
                kanal.resize(n);
            }
            e.kanaele.push_back({SInt16(k), kanal});
        }
        e.name = "darueber";
        p.ebenen = {e};
        Ergebnis r;
        Oeffnen(r, Bauen(p));
        ASSERT_TRUE(r.ok);
        for (SInt32 y = 0; y < 2; ++y)
            for (SInt32 x = 0; x < 3; ++x)
                EXPECT_EQ(Farbe(r.bild, x, y), (Bytes{0, wert(x + 1, y + 2, 0), wert(x + 1, y + 2, 1), wert(x + 1, y + 2, 2)}))
                    << x << "," << y;
    }
}

TEST_F(PsdReader, CmykCanvasHasNoInk) {
    Psd p;
    p.kanaele = 4;
    p.farbmodus = 4;
    p.planes = {Bytes(6, 0), Bytes(6, 0), Bytes(6, 0), Bytes(6, 0)};  // full ink everywhere
    p.ebenen = {Flaeche(0, 0, 1, 1, {255 - 10, 255 - 20, 255 - 30, 255 - 40}, "")};
    Ergebnis e;
    Oeffnen(e, Bauen(p));
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(Farbe(e.bild, 0, 0), (Bytes{10, 20, 30, 40}));
    EXPECT_EQ(Farbe(e.bild, 2, 1), (Bytes{0, 0, 0, 0})) << "the blank canvas is paper, not ink";
}

TEST_F(PsdReader, ModesAndTheirMessages) {
    // Bitmap rows of width 10 take two bytes, 1 is black.
    Psd bitmap;
    bitmap.kanaele = 1, bitmap.farbmodus = 0, bitmap.tiefe = 1, bitmap.breite = 10;
    bitmap.planes = {Bytes{0x80, 0x40, 0x01, 0xC0}};
    {
        Ergebnis e;
        Oeffnen(e, Bauen(bitmap));
        ASSERT_TRUE(e.ok);
        EXPECT_EQ(e.bild->Bildtiefe, 1);
        const Bytes grau = Pixel(e.bild, "gray");
        EXPECT_EQ(grau[0], 0);
        EXPECT_EQ(grau[1], 255);
        EXPECT_EQ(grau[9], 0);
        EXPECT_EQ(grau[10], 255);
        EXPECT_EQ(grau[17], 0);
        EXPECT_EQ(grau[18], 0);
        EXPECT_EQ(grau[19], 0);
    }
    // Indexed: the palette from 768 bytes of colour mode data.
    Psd index;
    index.kanaele = 1, index.farbmodus = 2;
    index.farbdaten.assign(768, 0);
    index.farbdaten[7] = 200, index.farbdaten[256 + 7] = 100, index.farbdaten[512 + 7] = 50;
    index.planes = {Bytes(6, 7)};
    {
        Ergebnis e;
        Oeffnen(e, Bauen(index));
        ASSERT_TRUE(e.ok);
        EXPECT_EQ(Pixel(e.bild, "rgb"), (Bytes{200, 100, 50, 200, 100, 50, 200, 100, 50, 200, 100, 50, 200, 100, 50,
                                                200, 100, 50}));
    }
    // Greyscale with an extra channel opens as plain grey.
    Psd grau;
    grau.kanaele = 2, grau.farbmodus = 1;
    grau.planes = {Bytes{1, 2, 3, 4, 5, 6}, Bytes(6, 0)};
    {
        Ergebnis e;
        Oeffnen(e, Bauen(grau));
        ASSERT_TRUE(e.ok);
        EXPECT_EQ(Pixel(e.bild, "gray"), (Bytes{1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(e.bild->Alphagworld, nullptr);
    }

    struct Fall {
        const char* name;
        Psd psd;
        SInt16 meldung;    // 0: refused without a message
        bool abgebrochen;  // final: no other reader is tried (it would take the thumbnail)
    };
    Psd unbekannt = Rgb(1, 2, 3);  // a colour mode no document has (Lab documents are read)
    unbekannt.farbmodus = 5;
    Psd cmyk32;
    cmyk32.kanaele = 4, cmyk32.farbmodus = 4, cmyk32.tiefe = 32;
    cmyk32.planes.assign(4, Bytes(24, 0));
    Psd zwei = bitmap;
    zwei.kanaele = 2;
    Psd zip = Rgb(1, 2, 3);
    zip.kompression = 2;
    Psd kurz = Rgb(1, 2, 3);
    kurz.kanaele = 2;
    const std::vector<Fall> faelle = {
        {"unknown colour mode", unbekannt, 36, true},
        {"32-bit cmyk", cmyk32, 36, true},
        {"rgb of two channels", kurz, 36, true},
        {"bitmap of two channels", zwei, 120, true},
        {"zip", zip, 95, true},
    };
    for (const Fall& f : faelle) {
        Ergebnis e;
        Oeffnen(e, Bauen(f.psd));
        EXPECT_FALSE(e.ok) << f.name;
        EXPECT_EQ(e.abgebrochen, f.abgebrochen) << f.name;
        EXPECT_NE(e.meldung.find(pvtest::Message(f.meldung, "test.psd").substr(0, 20)), std::string::npos)
            << f.name << ": " << e.meldung;
        EXPECT_EQ(e.bild->Bildgworld, nullptr);
    }
    // The merged image outside the file.
    Bytes ohne = Bauen(Rgb(1, 2, 3));
    ohne.resize(ohne.size() - 20);
    Ergebnis e;
    Oeffnen(e, ohne);
    EXPECT_FALSE(e.ok);
    EXPECT_TRUE(e.abgebrochen);
    EXPECT_NE(e.meldung.find("ends before"), std::string::npos) << e.meldung;
}

TEST_F(PsdReader, NotPhotoshopIsRefusedSilently) {
    Bytes gut = Bauen(Rgb(1, 2, 3));
    Bytes version3 = gut, signatur = gut, ressourcen = gut;
    version3[5] = 3;
    signatur[0] = 'X';
    ressourcen[29] = 0x7F;  // the resources would end beyond the file
    for (const Bytes& b : {version3, signatur, ressourcen, Bytes{'8', 'B', 'P', 'S'}}) {
        Ergebnis e;
        Oeffnen(e, b);
        EXPECT_FALSE(e.ok);
        EXPECT_EQ(e.meldung, "");
        EXPECT_FALSE(e.abgebrochen);
    }
}

TEST_F(PsdReader, PackBitsRowsAndDamagedFilesStayInside) {
    // PackBits rows: a run and literals per row; one row's count claims far
    // more than the file holds.
    Psd p = Rgb(0, 0, 0);
    p.kompression = 1;
    p.planes.clear();
    Bytes daten;
    pv::bytes::ByteWriter zaehler;
    for (int r = 0; r < 6; ++r) {
        const Bytes zeile = {UInt8(254), UInt8(10 * r)};  // three times 10 r
        zaehler.u16be(UInt16(zeile.size()));
        daten.insert(daten.end(), zeile.begin(), zeile.end());
    }
    p.planes = {zaehler.take(), daten};
    const Bytes gut = Bauen(p);
    {
        Ergebnis e;
        Oeffnen(e, gut);
        ASSERT_TRUE(e.ok);
        EXPECT_EQ(Pixel(e.bild, "rgb"), (Bytes{0, 20, 40, 0, 20, 40, 0, 20, 40, 10, 30, 50, 10, 30, 50, 10, 30, 50}));
    }
    // Every cut and a set of overwritten bytes: read or refused, never read
    // outside (the sanitizer build and the fuzz target watch this too).
    for (std::size_t n = 0; n < gut.size(); ++n) {
        Ergebnis e;
        Oeffnen(e, Bytes(gut.begin(), gut.begin() + std::ptrdiff_t(n)));
    }
    for (std::size_t i = 12; i < gut.size(); ++i)
        for (UInt8 wert : {UInt8(0), UInt8(0x7F), UInt8(0xFF)}) {
            Bytes b = gut;
            b[i] = wert;
            Ergebnis e;
            Oeffnen(e, b);
        }
    Psd mitebenen = Rgb(1, 2, 3);
    mitebenen.ebenen = {Flaeche(0, 0, 2, 3, {1, 2, 3}, "name"), Flaeche(-5, -5, 9, 9, {4, 5, 6, 7}, "")};
    mitebenen.ebenen[1].kanaele[3].first = -1;
    const Bytes ebenen = Bauen(mitebenen);
    for (std::size_t i = 30; i < ebenen.size(); ++i) {
        Bytes b = ebenen;
        b[i] ^= 0xFF;
        Ergebnis e;
        Oeffnen(e, b);
    }
}

// ---- Depths, transparency and damage of real files

// A document of 32-bit samples (floating point, 0 to 1) reads as round(value
// x 255), limited, like ImageMagick's reading, which goes through 16-bit
// samples on its way to 8 bits and so may differ by 1.
TEST_F(PsdReaderAgainstImageMagick, FloatingPointSamplesReadLikeImageMagick) {
    const std::vector<float> werte = {0.0f, 0.25f, 0.5f, 1.0f, 1.5f, -0.25f, 0.7f, 0.0039f, 0.999f};
    auto ebene = [&](int k) {
        Bytes b;
        for (float w : werte) {
            const float v = w * float(k + 1) / 3.0f;
            UInt32 bits;
            std::memcpy(&bits, &v, 4);
            b.insert(b.end(), {UInt8(bits >> 24), UInt8(bits >> 16), UInt8(bits >> 8), UInt8(bits)});
        }
        return b;
    };
    // Each row a literal run of its 12 bytes.
    auto packbits = [](const std::vector<Bytes>& planes) {
        Bytes zaehler, zeilen;
        for (const Bytes& p : planes)
            for (std::size_t y = 0; y < 3; ++y) {
                zaehler.insert(zaehler.end(), {0, 13});
                zeilen.push_back(11);
                zeilen.insert(zeilen.end(), p.begin() + std::ptrdiff_t(y * 12), p.begin() + std::ptrdiff_t(y * 12 + 12));
            }
        zaehler.insert(zaehler.end(), zeilen.begin(), zeilen.end());
        return std::vector<Bytes>{zaehler};
    };
    struct Fall {
        const char* name;
        SInt16 farbmodus, kanaele, kompression;
        const char* form;
        SInt16 bildtiefe;
    };
    const std::vector<Fall> faelle = {
        {"rgb", 3, 3, 0, "rgb", 32},
        {"rgb packbits", 3, 3, 1, "rgb", 32},
        {"rgb with alpha", 3, 4, 0, "rgba", 32},
        {"grey", 1, 1, 0, "gray", 8},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Psd p;
        p.breite = 3, p.hoehe = 3, p.tiefe = 32;
        p.farbmodus = f.farbmodus, p.kanaele = f.kanaele, p.kompression = f.kompression;
        for (int k = 0; k < f.kanaele; ++k) p.planes.push_back(ebene(k));
        if (f.kanaele == 4) {
            // Opaque and clear pixels (partly transparent ones are taken off
            // their white, which magnifies the rounding), and the layer
            // count negative, with a layer of the same floating-point pixels.
            p.planes[3] = ebene(3);
            for (std::size_t i = 0; i < p.planes[3].size(); i += 4) {
                const bool klar = i == 8 || i == 16;
                p.planes[3][i] = klar ? 0 : 0x3F, p.planes[3][i + 1] = klar ? 0 : 0x80;
                p.planes[3][i + 2] = p.planes[3][i + 3] = 0;
            }
            Ebene e;
            e.unten = 3, e.rechts = 3;
            for (int k = 0; k < 4; ++k) e.kanaele.push_back({SInt16(k == 3 ? -1 : k), p.planes[std::size_t(k)]});
            p.ebenen = {e};
            p.transparenz = true;
        }
        if (f.kompression == 1) p.planes = packbits(p.planes);
        const Bytes datei = Bauen(p);
        pvtool::Schreiben(ordner / "float.psd", datei);
        const Bytes referenz = Referenz("float.psd", f.form, 8);
        ASSERT_FALSE(referenz.empty()) << "ImageMagick's decoding";
        Ergebnis e;
        Oeffnen(e, datei);
        ASSERT_TRUE(e.ok) << e.meldung;
        EXPECT_EQ(e.meldung, "");
        EXPECT_EQ(e.bild->Bildtiefe, f.bildtiefe);
        EXPECT_LE(pvtest::Abweichung(Ohnefarbe(Pixel(e.bild, f.form), f.form), Ohnefarbe(referenz, f.form)), 1);
    }
}

// Opened as the command line opens files: a large document is its picture,
// never the small thumbnail its resources carry, and a document the reader
// refuses is refused in words, not replaced by its thumbnail.
TEST_F(PsdReaderAgainstImageMagick, TheThumbnailIsNeverThePicture) {
    ASSERT_TRUE(Machen({"convert", "-size", "16x10", "xc:rgb(10,200,30)", "@vorschau.jpg"}));
    const Bytes jpeg = pvtool::Lesen(Pfad("vorschau.jpg"));
    ASSERT_FALSE(jpeg.empty());
    // Resource 1036: the thumbnail's header (format 1: JFIF), then the JPEG.
    pv::bytes::ByteWriter vorschau;
    vorschau.fourcc(FourCC("8BIM"));
    vorschau.u16be(1036);
    vorschau.u16be(0);  // empty name
    vorschau.u32be(UInt32(28 + jpeg.size()));
    for (UInt32 v : {1u, 16u, 10u, 48u, 480u, UInt32(jpeg.size())}) vorschau.u32be(v);
    vorschau.u16be(24);
    vorschau.u16be(1);
    vorschau.bytes(jpeg);
    if (jpeg.size() % 2) vorschau.u8(0);
    const Bytes ressource = vorschau.take();
    // Puts the resource first into the document's resources.
    auto laenge = [](const Bytes& d, std::size_t at) {
        return (std::size_t(d[at]) << 24) | (std::size_t(d[at + 1]) << 16) | (std::size_t(d[at + 2]) << 8) | d[at + 3];
    };
    auto mitvorschau = [&](Bytes d) {
        const std::size_t farben = 26 + 4 + laenge(d, 26);
        const std::size_t neu = laenge(d, farben) + ressource.size();
        d[farben] = UInt8(neu >> 24), d[farben + 1] = UInt8(neu >> 16);
        d[farben + 2] = UInt8(neu >> 8), d[farben + 3] = UInt8(neu);
        d.insert(d.begin() + std::ptrdiff_t(farben + 4), ressource.begin(), ressource.end());
        return d;
    };
    ASSERT_TRUE(Machen({"convert", "@farbe.ppm", "-depth", "8", "PSB:@gross.psd"}));
    const Bytes gross = pvtool::Lesen(Pfad("gross.psd"));
    ASSERT_EQ(gross[5], 2);
    pvtool::Schreiben(ordner / "gross.psb", mitvorschau(gross));
    {
        pvtest::Geoeffnet o = pvtest::Stilloeffnen(Pfad("gross.psb"));
        ASSERT_TRUE(o.ok) << o.meldungen;
        EXPECT_EQ(o.bild->Bildbreite, kBreite);
        EXPECT_EQ(o.bild->Bildhoehe, kHoehe);
        EXPECT_EQ(pvtest::Abweichung(Pixel(o.bild, "rgb"), Referenz("gross.psb", "rgb", 8)), 0);
        Fensterinhaltloeschen(o.bild);
    }
    // A colour mode no document has (Lab documents are read).
    Psd unbekannt = Rgb(1, 2, 3);
    unbekannt.farbmodus = 5;
    Psd cmyk32;
    cmyk32.kanaele = 4, cmyk32.farbmodus = 4, cmyk32.tiefe = 32;
    cmyk32.planes.assign(4, Bytes(24, 0));
    for (const Psd& p : {unbekannt, cmyk32}) {
        pvtool::Schreiben(ordner / "abgelehnt.psd", mitvorschau(Bauen(p)));
        pvtest::Geoeffnet o = pvtest::Stilloeffnen(Pfad("abgelehnt.psd"));
        EXPECT_FALSE(o.ok) << "opened as a picture of " << (o.bild ? o.bild->Bildbreite : 0);
        EXPECT_NE(o.meldungen.find(pvtest::Message(36, "abgelehnt.psd").substr(0, 20)), std::string::npos)
            << o.meldungen;
        if (o.bild) Fensterinhaltloeschen(o.bild);
    }
}

// The merged image of a document with transparency, as GIMP writes it
// (composited over white, like Photoshop's files): RGB and grey with alpha,
// made by GIMP from PNG files and judged by GIMP's own reading of them
// (which takes their layer, the exact picture) and by ImageMagick's reading
// of the merged image (which takes the white off RGB as this reader does,
// but leaves it on grey). The layers read exactly like GIMP's; the merged
// image within 1 of ImageMagick's RGB and, where the white's removal rounds
// little (opacity 128 and more), within 2 of the picture.
TEST_F(PsdReaderAgainstImageMagick, TransparentMergedImagesLoseTheirWhite) {
    if (!Vorhanden(pvtest::kGimp)) GTEST_SKIP() << "gimp missing";
    ASSERT_TRUE(Machen({"convert", "@alpha.pam", "-depth", "8", "PNG32:@rgba.png"}));
    ASSERT_TRUE(Machen({"convert", "@alpha.pam", "-colorspace", "Gray", "-depth", "8", "PNG:@grau.png"}));
    const std::vector<std::string> namen = {"rgba", "grau"};
    std::vector<std::string> befehl = pvtest::Gimpbefehl(ordner, {"file-psd", "file-png"});
    pvtest::ProcessOptions optionen;
    optionen.out = pvtest::Stream::Capture();
    optionen.err = pvtest::Stream::Null();
    for (const std::string& n : namen) {
        const std::string png = Pfad(n + ".png"), psd = Pfad(n + ".psd"), zurueck = Pfad(n + "-gimp.png");
        befehl.insert(befehl.end(),
                      {"-b", "(let* ((image (car (gimp-file-load RUN-NONINTERACTIVE \"" + png + "\" \"" + png +
                                 "\"))) (drawable (car (gimp-image-get-active-layer image)))) "
                                 "(file-psd-save RUN-NONINTERACTIVE image drawable \"" + psd + "\" \"" + psd +
                                 "\" 1 0))",
                       "-b", pvtest::Gimpalspng(psd, zurueck)});
        optionen.judgeInputs.push_back(png);
        optionen.judgeOutputs.push_back(psd);
        optionen.judgeOutputs.push_back(zurueck);
    }
    befehl.insert(befehl.end(), {"-b", "(gimp-quit 0)"});
    optionen.judgeScratch.push_back(ordner.string());
    const std::string meldungen = pvtest::RunProcess(befehl, optionen).out;
    for (const std::string& n : namen) {
        SCOPED_TRACE(n);
        const Bytes datei = pvtool::Lesen(Pfad(n + ".psd"));
        ASSERT_GT(datei.size(), 26u) << meldungen;
        ASSERT_EQ(datei[13], n == "grau" ? 2 : 4) << "channels";
        pvtool::Schreiben(ordner / "gimp.psd", datei);
        const Bytes gimp = Referenz(n + "-gimp.png", "rgba", 8);
        const Bytes magick = Referenz("gimp.psd", "rgba", 8);
        ASSERT_EQ(gimp.size(), std::size_t(kBreite * kHoehe * 4));
        ASSERT_EQ(magick.size(), gimp.size());
        // The merged image as stored is lighter than the picture.
        Bytes ohne = magick;
        ASSERT_TRUE(Machen({"convert", "-define", "psd:alpha-unblend=false", "@gimp.psd[0]", "-depth", "8",
                            "rgba:@roh.rgba"}));
        ohne = pvtool::Lesen(Pfad("roh.rgba"));
        EXPECT_GT(pvtest::Abweichung(Ohnefarbe(ohne, "rgba"), Ohnefarbe(gimp, "rgba")), 20);
        for (SInt32 modus : {1, 2}) {
            SCOPED_TRACE(modus == 1 ? "the layers" : "the merged image");
            Ergebnis e;
            Oeffnen(e, datei, modus);
            ASSERT_TRUE(e.ok) << e.meldung;
            EXPECT_EQ(e.meldung, "");
            ASSERT_NE(e.bild->Alphagworld, nullptr);
            const Bytes wir = Ohnefarbe(Pixel(e.bild, "rgba"), "rgba");
            if (modus == 1) {
                EXPECT_EQ(pvtest::Abweichung(wir, Ohnefarbe(gimp, "rgba")), 0);
                continue;
            }
            // ImageMagick takes the white off RGB merged images only.
            if (n == "rgba") EXPECT_LE(pvtest::Abweichung(wir, Ohnefarbe(magick, "rgba")), 1);
            Bytes deckend = wir, bild = Ohnefarbe(gimp, "rgba");
            for (std::size_t i = 0; i < bild.size(); i += 4)
                if (bild[i + 3] < 128) std::fill(deckend.begin() + std::ptrdiff_t(i), deckend.begin() + std::ptrdiff_t(i + 4), 0),
                                       std::fill(bild.begin() + std::ptrdiff_t(i), bild.begin() + std::ptrdiff_t(i + 4), 0);
            EXPECT_LE(pvtest::Abweichung(deckend, bild), 2);
        }
    }
}

// The layer count's sign decides what the merged image's extra channel is:
// negative, its transparency (grey and RGB alike); positive or none, a
// channel of its own beside an opaque picture. ImageMagick reads all of
// them so.
TEST_F(PsdReaderAgainstImageMagick, TheLayerCountsSignDecidesTransparency) {
    struct Fall {
        const char* name;
        SInt16 farbmodus, kanaele;
        int ebenen;        // layers written (each one opaque pixel)
        bool transparenz;  // count negative
        const char* form;  // compared with ImageMagick's
    };
    const std::vector<Fall> faelle = {
        {"grey, negative count", 1, 2, 1, true, "rgba"},
        {"grey, positive count", 1, 2, 1, false, "gray"},
        {"rgb, negative count", 3, 4, 1, true, "rgba"},
        {"rgb, positive count", 3, 4, 1, false, "rgb"},
        {"rgb, no layers", 3, 4, 0, false, "rgb"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Psd p;
        p.farbmodus = f.farbmodus, p.kanaele = f.kanaele, p.transparenz = f.transparenz;
        const int farben = f.farbmodus == 1 ? 1 : 3;
        for (int k = 0; k < farben; ++k) p.planes.push_back(Bytes{UInt8(200 - 40 * k), 255, 255, 90, 255, 255});
        // Opaque and clear pixels (the white under partly transparent ones
        // is another test's).
        p.planes.push_back(Bytes{255, 0, 0, 255, 0, 0});
        for (int i = 0; i < f.ebenen; ++i) {
            p.ebenen.push_back(Flaeche(0, 0, 1, 1, farben == 1 ? std::vector<UInt8>{200} : std::vector<UInt8>{200, 160, 120}, "a"));
            p.ebenen.back().kanaele.push_back({SInt16(-1), Bytes{255}});
        }
        const Bytes datei = Bauen(p);
        pvtool::Schreiben(ordner / "zahl.psd", datei);
        const Bytes referenz = Referenz("zahl.psd", f.form, 8);
        Ergebnis e;
        Oeffnen(e, datei, 2);
        ASSERT_TRUE(e.ok) << e.meldung;
        EXPECT_EQ(e.bild->Alphagworld != nullptr, f.transparenz);
        const std::string form = f.form;
        EXPECT_LE(pvtest::Abweichung(Ohnefarbe(Pixel(e.bild, form), form), Ohnefarbe(referenz, form)), 1);
    }
}

// A document without layers whose merged image has transparency says so
// with an empty tagged block behind the global mask ("Mtrn" at 8 bits,
// "Mt16" and "Mt32" at 16 and 32): its first extra channel is the opacity,
// in grey and RGB, 32-bit floating point among them, and the colours are
// those stored. ImageMagick gives these files an alpha channel too; its
// grey colours and its RGB opacity are the stored ones (its grey opacity
// comes out inverted and its RGB colours are taken off a white they were
// never put on, so those two are compared with the planes only).
TEST_F(PsdReaderAgainstImageMagick, MergedTransparencyWithoutLayers) {
    constexpr SInt32 w = 16, h = 8;
    auto muster = [](int k, SInt32 x, SInt32 y) { return UInt8(k == 0 ? x * 16 : k == 1 ? y * 30 : 128); };
    auto deckung = [](SInt32 y) { return UInt8(y * 32 + 16); };
    struct Fall {
        const char* name;
        SInt16 farbmodus, tiefe;
        OSType block;
    };
    const Fall faelle[] = {
        {"grey 8", 1, 8, FourCC("Mtrn")},
        {"grey 16", 1, 16, FourCC("Mt16")},
        {"rgb 8", 3, 8, FourCC("Mtrn")},
        {"rgb 32", 3, 32, FourCC("Mt32")},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const int farben = f.farbmodus == 1 ? 1 : 3;
        pv::bytes::ByteWriter b;
        b.fourcc(FourCC("8BPS"));
        b.u16be(1);
        for (int i = 0; i < 6; ++i) b.u8(0);
        b.u16be(UInt16(farben + 1));
        b.u32be(UInt32(h));
        b.u32be(UInt32(w));
        b.u16be(UInt16(f.tiefe));
        b.u16be(UInt16(f.farbmodus));
        b.u32be(0);
        b.u32be(0);
        b.u32be(20);  // layer and mask section: no layer info, no global mask, the block
        b.u32be(0);
        b.u32be(0);
        b.fourcc(FourCC("8BIM"));
        b.fourcc(f.block);
        b.u32be(0);
        b.u16be(0);  // raw merged image
        for (int k = 0; k <= farben; ++k)
            for (SInt32 y = 0; y < h; ++y)
                for (SInt32 x = 0; x < w; ++x) {
                    const UInt8 v = k == farben ? deckung(y) : muster(k, x, y);
                    if (f.tiefe == 8) {
                        b.u8(v);
                    } else if (f.tiefe == 16) {
                        b.u16be(UInt16(v * 257));
                    } else {
                        const float g = float(v) / 255.0f;
                        UInt32 bits;
                        std::memcpy(&bits, &g, 4);
                        b.u32be(bits);
                    }
                }
        const Bytes datei = b.take();
        pvtool::Schreiben(ordner / "merged.psd", datei);
        const Bytes referenz = Referenz("merged.psd", "rgba", 8);
        ASSERT_EQ(referenz.size(), std::size_t(w * h * 4)) << "ImageMagick's decoding";
        Ergebnis e;
        Oeffnen(e, datei);
        ASSERT_TRUE(e.ok) << e.meldung;
        EXPECT_EQ(e.meldung, "");
        ASSERT_NE(e.bild->Alphagworld, nullptr);
        const Bytes unser = Pixel(e.bild, "rgba");
        ASSERT_EQ(unser.size(), referenz.size());
        int abweichung = 0;
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) {
                const std::size_t i = std::size_t(y * w + x) * 4;
                abweichung = std::max(abweichung, std::abs(int(unser[i + 3]) - int(deckung(y))));
                if (farben == 3) abweichung = std::max(abweichung, std::abs(int(referenz[i + 3]) - int(deckung(y))));
                for (int c = 0; c < 3; ++c) {
                    const int erwartet = farben == 1 ? muster(0, x, y) : muster(c, x, y);
                    abweichung = std::max(abweichung, std::abs(int(unser[i + std::size_t(c)]) - erwartet));
                    if (farben == 1)
                        abweichung = std::max(abweichung, std::abs(int(referenz[i + std::size_t(c)]) - erwartet));
                }
            }
        EXPECT_LE(abweichung, 1);
    }
}

// Damage that is said. A merged image cut anywhere: refused, or kept with
// the message that only part of it could be read; never read as if whole.
// A resource block whose length runs past the resources, or whose signature
// is not "8BIM": the picture is whole (the section's own length places what
// follows), and the damage is said. ImageMagick reads the same pictures.
TEST_F(PsdReaderAgainstImageMagick, DamageIsSaid) {
    ASSERT_TRUE(Machen({"convert", "@farbe.ppm", "-depth", "8", "-density", "150", "@gut.psd"}));
    ASSERT_TRUE(Machen({"convert", "@farbe.ppm", "-depth", "8", "-compress", "none", "@roh.psd"}));
    for (const char* name : {"gut.psd", "roh.psd"}) {
        SCOPED_TRACE(name);
        const Bytes gut = pvtool::Lesen(Pfad(name));
        // The merged image starts behind the layer and mask section.
        std::size_t at = 26;
        for (int abschnitt = 0; abschnitt < 3; ++abschnitt)
            at += 4 + ((std::size_t(gut[at]) << 24) | (std::size_t(gut[at + 1]) << 16) | (std::size_t(gut[at + 2]) << 8) | gut[at + 3]);
        ASSERT_LT(at + 2, gut.size());
        for (std::size_t n = at + 2; n < gut.size(); n += std::max<std::size_t>(1, (gut.size() - at) / 97)) {
            Ergebnis e;
            Oeffnen(e, Bytes(gut.begin(), gut.begin() + std::ptrdiff_t(n)));
            EXPECT_TRUE(!e.ok || e.meldung.find(pvtest::Message(122, "test.psd").substr(0, 20)) != std::string::npos)
                << "cut at " << n << ": " << e.meldung;
            EXPECT_NE(e.meldung, "") << "cut at " << n;
        }
    }
    const Bytes gut = pvtool::Lesen(Pfad("gut.psd"));
    const Bytes referenz = Referenz("gut.psd", "rgb", 8);
    const std::size_t ressourcen = 26 + 4 + 4;  // no colour mode data
    ASSERT_EQ(Bytes(gut.begin() + 26, gut.begin() + 30), (Bytes{0, 0, 0, 0}));
    ASSERT_EQ(Bytes(gut.begin() + ressourcen, gut.begin() + ressourcen + 4), (Bytes{'8', 'B', 'I', 'M'}));
    Ergebnis heil;
    Oeffnen(heil, gut);
    ASSERT_TRUE(heil.ok);
    EXPECT_EQ(heil.meldung, "");
    EXPECT_NEAR(heil.bild->Aufloesungx, 150, 0.01);
    struct Fall {
        const char* name;
        std::size_t at;
        UInt8 maske;
    };
    const std::vector<Fall> faelle = {
        {"signature", ressourcen + 1, 0x20},
        {"length past the section", ressourcen + 8, 0x40},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Bytes b = gut;
        b[f.at] ^= f.maske;
        Ergebnis e;
        Oeffnen(e, b);
        ASSERT_TRUE(e.ok);
        EXPECT_NE(e.meldung.find("damaged image resource"), std::string::npos) << e.meldung;
        EXPECT_EQ(pvtest::Abweichung(Pixel(e.bild, "rgb"), referenz), 0);
    }
}

}  // namespace


