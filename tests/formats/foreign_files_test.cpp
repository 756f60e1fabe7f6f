// Files that other programs write, opened as the command line opens them and
// judged by another decoder's picture of the same file: DICOM files of every
// pixel kind this reader leaves to DCMTK (and the one DCMTK cannot decode,
// refused with its reason), SIXEL from ImageMagick and netpbm, raw Group 3
// pages from pbmtog3, HP-GL in user units from fig2dev, and files that a weak
// recognition (a raw YUV frame, a T2B picture known by its length) must not
// turn into garbage.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/raster2/Raster2Readers.h"
#include "metadata/OutsideTools.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "records/Globals.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "support/open_file.h"
#include "support/writer_fixture.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<UInt8>;

// A netpbm picture (P1 to P6; two bytes a sample above 255) as 8-bit RGB
// samples.
struct Netpbm {
    SInt32 breite = 0, hoehe = 0;
    Bytes rgb;
};

Netpbm NetpbmLesen(const Bytes& d) {
    Netpbm b;
    std::size_t pos = 0;
    const auto zahl = [&]() {
        while (pos < d.size() && (std::isspace(d[pos]) || d[pos] == '#')) {
            if (d[pos] == '#')
                while (pos < d.size() && d[pos] != '\n') ++pos;
            else
                ++pos;
        }
        long v = 0;
        while (pos < d.size() && std::isdigit(d[pos])) v = v * 10 + (d[pos++] - '0');
        return v;
    };
    if (d.size() < 3 || d[0] != 'P') return b;
    const char art = char(d[1]);
    pos = 2;
    b.breite = SInt32(zahl());
    b.hoehe = SInt32(zahl());
    const bool bitmap = art == '1' || art == '4';
    const long maxwert = bitmap ? 1 : zahl();
    ++pos;
    const bool farbe = art == '3' || art == '6';
    for (SInt32 y = 0; y < b.hoehe; ++y) {
        for (SInt32 x = 0; x < b.breite; ++x)
            for (int k = 0; k < (farbe ? 3 : 1); ++k) {
                long v = 0;
                if (art == '4') {
                    const std::size_t zeile = (std::size_t(b.breite) + 7) / 8;
                    const std::size_t at = pos + std::size_t(y) * zeile + std::size_t(x / 8);
                    v = at < d.size() ? (d[at] >> (7 - x % 8)) & 1 : 0;
                } else if (art == '5' || art == '6') {
                    v = pos < d.size() ? d[pos++] : 0;
                    if (maxwert > 255) v = v << 8 | (pos < d.size() ? d[pos++] : 0);
                } else {
                    v = zahl();
                }
                // A bitmap's 1 is black.
                const UInt8 s = bitmap ? UInt8(v ? 0 : 255) : UInt8(maxwert > 0 ? (v * 255 + maxwert / 2) / maxwert : 0);
                if (farbe) b.rgb.push_back(s);
                else b.rgb.insert(b.rgb.end(), {s, s, s});
            }
    }
    return b;
}

// The largest difference of a sample between our picture (RGBA) and the
// judge's (RGB); 256 when the sizes differ.
int Groesstedifferenz(const Bildrec* bild, const Netpbm& judge) {
    if (!bild || bild->Bildbreite != judge.breite || bild->Bildhoehe != judge.hoehe) return 256;
    const Bytes ours = pvtest::Rgbapixel(bild);
    int groesste = 0;
    for (std::size_t i = 0; i < std::size_t(judge.breite) * std::size_t(judge.hoehe); ++i)
        for (int k = 0; k < 3; ++k)
            groesste = std::max(groesste, std::abs(int(ours[4 * i + k]) - int(judge.rgb[3 * i + k])));
    return groesste;
}

// ---- DICOM files assembled from their elements (explicit VR, little endian)

void Element(Bytes& d, UInt16 gruppe, UInt16 nummer, const char* vr, Bytes wert) {
    if (wert.size() % 2) wert.push_back(std::strcmp(vr, "UI") == 0 || std::strcmp(vr, "OB") == 0 ? 0 : ' ');
    const auto u16 = [&d](UInt32 v) { d.insert(d.end(), {UInt8(v), UInt8(v >> 8)}); };
    const auto u32 = [&](UInt32 v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    u16(gruppe);
    u16(nummer);
    d.insert(d.end(), {UInt8(vr[0]), UInt8(vr[1])});
    const std::string lang = vr;
    if (lang == "OB" || lang == "OW") {
        u16(0);
        u32(UInt32(wert.size()));
    } else {
        u16(UInt32(wert.size()));
    }
    d.insert(d.end(), wert.begin(), wert.end());
}
Bytes T(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes U16(UInt32 v) { return {UInt8(v), UInt8(v >> 8)}; }

struct DicomBild {
    SInt32 zeilen = 24, spalten = 32, bits = 16, gespeichert = 12, proben = 1;
    std::string photometrie = "MONOCHROME2";
    std::string fenstermitte, fensterbreite;
    std::string syntax = "1.2.840.10008.1.2.1";
    Bytes pixel;
    bool gekapselt = false;  // `pixel` is one compressed fragment
};

Bytes DicomDatei(const DicomBild& b) {
    Bytes meta;
    Element(meta, 2, 1, "OB", {0, 1});
    Element(meta, 2, 2, "UI", T("1.2.840.10008.5.1.4.1.1.7"));
    Element(meta, 2, 3, "UI", T("1.2.3.4"));
    Element(meta, 2, 0x10, "UI", T(b.syntax));
    Bytes d(128, 0);
    d.insert(d.end(), {'D', 'I', 'C', 'M'});
    Element(d, 2, 0, "UL", {UInt8(meta.size()), UInt8(meta.size() >> 8), 0, 0});
    d.insert(d.end(), meta.begin(), meta.end());
    Element(d, 8, 0x16, "UI", T("1.2.840.10008.5.1.4.1.1.7"));
    Element(d, 8, 0x18, "UI", T("1.2.3.4"));
    Element(d, 0x28, 2, "US", U16(UInt32(b.proben)));
    Element(d, 0x28, 4, "CS", T(b.photometrie));
    if (b.proben > 1) Element(d, 0x28, 6, "US", U16(0));
    Element(d, 0x28, 0x10, "US", U16(UInt32(b.zeilen)));
    Element(d, 0x28, 0x11, "US", U16(UInt32(b.spalten)));
    Element(d, 0x28, 0x100, "US", U16(UInt32(b.bits)));
    Element(d, 0x28, 0x101, "US", U16(UInt32(b.gespeichert)));
    Element(d, 0x28, 0x102, "US", U16(UInt32(b.gespeichert - 1)));
    Element(d, 0x28, 0x103, "US", U16(0));
    if (!b.fenstermitte.empty()) {
        Element(d, 0x28, 0x1050, "DS", T(b.fenstermitte));
        Element(d, 0x28, 0x1051, "DS", T(b.fensterbreite));
    }
    if (!b.gekapselt) {
        Element(d, 0x7FE0, 0x10, b.bits > 8 ? "OW" : "OB", b.pixel);
        return d;
    }
    // Undefined length: an empty offset table, the fragment, the end.
    Bytes teil = b.pixel;
    if (teil.size() % 2) teil.push_back(0);
    const UInt32 n = UInt32(teil.size());
    d.insert(d.end(), {0xE0, 0x7F, 0x10, 0x00, 'O', 'B', 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
    d.insert(d.end(), {0xFE, 0xFF, 0x00, 0xE0, 0, 0, 0, 0});
    d.insert(d.end(), {0xFE, 0xFF, 0x00, 0xE0, UInt8(n), UInt8(n >> 8), UInt8(n >> 16), UInt8(n >> 24)});
    d.insert(d.end(), teil.begin(), teil.end());
    d.insert(d.end(), {0xFE, 0xFF, 0xDD, 0xE0, 0, 0, 0, 0});
    return d;
}

class ForeignFiles : public pvtest::WriterTest {
protected:
    pvtest::Geoeffnet Oeffnen(const std::string& pfad) {
        pvtest::Geoeffnet o = pvtest::Stilloeffnen(pfad);
        if (o.bild) Behalten(o.bild);
        return o;
    }
    Netpbm Judge(const std::vector<std::string>& befehl, const std::string& ausgabe) {
        EXPECT_TRUE(pvtool::Ausfuehren(befehl, ausgabe)) << befehl[0];
        return NetpbmLesen(pvtool::Lesen(ausgabe));
    }
};

// Every kind of DICOM pixel data that the reader's own decoding got wrong:
// each comes out as DCMTK decodes it, with the file's grey window, and the
// lossless ones as the same picture stored uncompressed comes out of the
// reader's own decoding. JPEG 2000, which DCMTK's converter cannot decode,
// is refused with the reason.
TEST_F(ForeignFiles, DicomPixelKindsThroughDcmtk) {
    if (!pvtool::AlleVorhanden({kDcmj2pnmPath, "/usr/bin/dcmconv", "/usr/bin/dcmcrle", "/usr/bin/dcmcjpeg"}))
        GTEST_SKIP() << "DCMTK is missing";
    DicomBild g16;
    g16.fenstermitte = "800";
    g16.fensterbreite = "1200";
    for (SInt32 y = 0; y < g16.zeilen; ++y)
        for (SInt32 x = 0; x < g16.spalten; ++x) {
            const Bytes s = U16(UInt32((x * 40 + y * 20) % 1600));
            g16.pixel.insert(g16.pixel.end(), s.begin(), s.end());
        }
    pvtool::Schreiben(Pfad("g16.dcm"), DicomDatei(g16));
    DicomBild g32 = g16;
    g32.bits = g32.gespeichert = 32;
    g32.fenstermitte.clear();
    g32.pixel.clear();
    for (SInt32 i = 0; i < g32.zeilen * g32.spalten; ++i) {
        const UInt32 v = UInt32((i % 32) * 40 + (i / 32) * 20) * 100000u;
        g32.pixel.insert(g32.pixel.end(), {UInt8(v), UInt8(v >> 8), UInt8(v >> 16), UInt8(v >> 24)});
    }
    pvtool::Schreiben(Pfad("g32.dcm"), DicomDatei(g32));
    DicomBild g1 = g32;
    g1.bits = g1.gespeichert = 1;
    g1.pixel.assign(std::size_t(g1.zeilen * g1.spalten / 8), 0);
    for (SInt32 i = 0; i < g1.zeilen * g1.spalten; ++i)
        if (((i % 32) / 4 + (i / 32) / 4) % 2) g1.pixel[std::size_t(i / 8)] |= UInt8(1 << (i % 8));
    pvtool::Schreiben(Pfad("g1.dcm"), DicomDatei(g1));
    DicomBild ybr = g32;
    ybr.bits = ybr.gespeichert = 8;
    ybr.proben = 3;
    ybr.photometrie = "YBR_FULL_422";
    ybr.pixel.clear();
    for (SInt32 y = 0; y < ybr.zeilen; ++y)
        for (SInt32 x = 0; x < ybr.spalten; x += 2)
            ybr.pixel.insert(ybr.pixel.end(), {UInt8(x * 8), UInt8(x * 8 + 8), UInt8(90 + y), 200});
    pvtool::Schreiben(Pfad("ybr.dcm"), DicomDatei(ybr));
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/dcmconv", "+tb", Pfad("g16.dcm"), Pfad("g16be.dcm")}));
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/dcmcrle", Pfad("g16.dcm"), Pfad("g16rle.dcm")}));
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/dcmcjpeg", "+ee", Pfad("g16.dcm"), Pfad("g16j12.dcm")}));

    // The reader's own picture of the uncompressed file, with its window.
    const pvtest::Geoeffnet eigen = Oeffnen(Pfad("g16.dcm"));
    ASSERT_TRUE(eigen.ok) << eigen.meldungen;
    const Bytes eigenpixel = pvtest::Rgbapixel(eigen.bild);
    struct Fall {
        const char* datei;
        std::vector<std::string> fenster;  // dcmj2pnm's window for the judge
        int toleranz;                      // against the judge
        bool wieeigen;                     // the same picture as the uncompressed file's
    };
    const Fall faelle[] = {
        {"g16be.dcm", {"+Wi", "1"}, 2, true},  {"g16rle.dcm", {"+Wi", "1"}, 2, true},
        {"g16j12.dcm", {"+Wi", "1"}, 2, false}, {"g32.dcm", {"+Wm"}, 2, false},
        {"g1.dcm", {"+Wm"}, 0, false},               {"ybr.dcm", {}, 0, false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.datei);
        const pvtest::Geoeffnet o = Oeffnen(Pfad(f.datei));
        ASSERT_TRUE(o.ok) << o.meldungen;
        EXPECT_EQ(o.bild->Formatcode, FourCC("DICM"));
        std::vector<std::string> befehl = {kDcmj2pnmPath};
        befehl.insert(befehl.end(), f.fenster.begin(), f.fenster.end());
        befehl.push_back(Pfad(f.datei));
        const Netpbm judge = Judge(befehl, Pfad(std::string(f.datei) + ".pnm"));
        EXPECT_LE(Groesstedifferenz(o.bild, judge), f.toleranz);
        if (f.wieeigen) {
            const Bytes ours = pvtest::Rgbapixel(o.bild);
            ASSERT_EQ(ours.size(), eigenpixel.size());
            int groesste = 0;
            for (std::size_t i = 0; i < ours.size(); ++i)
                groesste = std::max(groesste, std::abs(int(ours[i]) - int(eigenpixel[i])));
            EXPECT_LE(groesste, 2) << "the window of the uncompressed file";
        }
    }
    // Not flat: the window spreads the greys (a flat grey was the fault).
    const Bytes rle = pvtest::Rgbapixel(Oeffnen(Pfad("g16rle.dcm")).bild);
    EXPECT_EQ(*std::min_element(rle.begin(), rle.end()), 0);

    // JPEG 2000: refused with the reason, not a picture of garbage.
    if (pvtool::Vorhanden("/usr/bin/opj_compress")) {
        Bytes pgm = T("P5\n32 24\n255\n");
        for (int i = 0; i < 32 * 24; ++i) pgm.push_back(UInt8(i));
        pvtool::Schreiben(Pfad("g.pgm"), pgm);
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/opj_compress", "-i", Pfad("g.pgm"), "-o", Pfad("g.j2k"), "-n", "3"}));
        DicomBild j2k;
        j2k.bits = j2k.gespeichert = 8;
        j2k.syntax = "1.2.840.10008.1.2.4.90";
        j2k.pixel = pvtool::Lesen(Pfad("g.j2k"));
        j2k.gekapselt = true;
        pvtool::Schreiben(Pfad("j2k.dcm"), DicomDatei(j2k));
        ASSERT_FALSE(pvtool::Ausfuehren({kDcmj2pnmPath, Pfad("j2k.dcm"), Pfad("j2k.pnm")}))
            << "DCMTK's converter decodes JPEG 2000 now";
        const pvtest::Geoeffnet o = Oeffnen(Pfad("j2k.dcm"));
        EXPECT_FALSE(o.ok);
        EXPECT_NE(o.meldungen.find("JPEG 2000"), std::string::npos) << o.meldungen;
    }
}

// ImageMagick's SIXEL (raster attributes give the height, the last band is
// not all six rows) and netpbm's (the 8-bit introducer and terminator),
// each as the picture it was made from.
TEST_F(ForeignFiles, SixelFromImageMagickAndNetpbm) {
    if (!pvtool::AlleVorhanden({pvtool::kConvert, "/usr/bin/ppmtosixel"})) GTEST_SKIP() << "the judges are missing";
    // 13 rows: two full bands and one of a single row.
    Bytes ppm = T("P6 10 13 255\n");
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 10; ++x) {
            const int farbe = (x / 3 + y / 4) % 4;
            const UInt8 c[4][3] = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {255, 255, 255}};
            ppm.insert(ppm.end(), c[farbe], c[farbe] + 3);
        }
    pvtool::Schreiben(Pfad("quelle.ppm"), ppm);
    ASSERT_EQ(NetpbmLesen(ppm).hoehe, 13);
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, Pfad("quelle.ppm"), "sixel:" + Pfad("im.six")}));
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/ppmtosixel", Pfad("quelle.ppm")}, Pfad("pn.six")));
    for (const char* name : {"im.six", "pn.six"}) {
        SCOPED_TRACE(name);
        const pvtest::Geoeffnet o = Oeffnen(Pfad(name));
        ASSERT_TRUE(o.ok) << o.meldungen;
        // The judge is the picture both files were made from: four colours
        // that both writers keep exactly (ImageMagick 6.9's own sixel reader
        // shows its files black).
        const Netpbm judge = NetpbmLesen(ppm);
        EXPECT_EQ(o.bild->Bildhoehe, 13);
        EXPECT_EQ(Groesstedifferenz(o.bild, judge), 0);
    }
}

// HP-GL that fig2dev writes: IP with the y axis turned round and SC in user
// units (inches). With "honour IP and SC" off it is drawn scaled all the
// same: the rectangle of the drawing keeps its 2 : 1 proportions.
TEST_F(ForeignFiles, HpglInUserUnitsIsDrawnScaled) {
    if (!pvtool::Vorhanden("/usr/bin/fig2dev")) GTEST_SKIP() << "fig2dev is missing";
    const std::string fig = "#FIG 3.2\nLandscape\nCenter\nInches\nLetter\n100.00\nSingle\n-2\n1200 2\n"
                            "2 2 0 1 0 1 50 -1 -1 0.000 0 0 -1 0 0 5\n"
                            "\t 1200 1200 3600 1200 3600 2400 1200 2400 1200 1200\n";
    pvtool::Schreiben(Pfad("box.fig"), T(fig));
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/fig2dev", "-L", "ibmgl", Pfad("box.fig"), Pfad("box.hpgl")}));
    for (SInt16 honour : {0, 1}) {
        SCOPED_TRACE(honour);
        G_origingParameterPtr->Openhpglrec.defaultSwitch = honour;
        const pvtest::Geoeffnet o = Oeffnen(Pfad("box.hpgl"));
        ASSERT_TRUE(o.ok) << o.meldungen;
        // The drawn (not white) pixels' box.
        const Bytes px = pvtest::Rgbapixel(o.bild);
        SInt32 links = o.bild->Bildbreite, rechts = -1, oben = o.bild->Bildhoehe, unten = -1;
        for (SInt32 y = 0; y < o.bild->Bildhoehe; ++y)
            for (SInt32 x = 0; x < o.bild->Bildbreite; ++x)
                if (const UInt8* p = &px[4 * (std::size_t(y) * o.bild->Bildbreite + x)]; p[0] + p[1] + p[2] < 600) {
                    links = std::min(links, x), rechts = std::max(rechts, x);
                    oben = std::min(oben, y), unten = std::max(unten, y);
                }
        ASSERT_GE(rechts, links);
        const double breite = rechts - links + 1, hoehe = unten - oben + 1;
        EXPECT_GT(breite, 50) << "collapsed";
        EXPECT_NEAR(breite / hoehe, 2.0, 0.15);
    }
}

// Raw Group 3 pages of normal resolution keep their rows, as g3topbm gives
// them (they were shown twice as high).
TEST_F(ForeignFiles, RawFaxPagesAsG3topbmReadsThem) {
    if (!pvtool::AlleVorhanden({"/usr/bin/pbmtog3", "/usr/bin/g3topbm"})) GTEST_SKIP() << "netpbm is missing";
    Bytes pbm = T("P1 1728 30\n");
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 1728; ++x) pbm.push_back(((x / 40 + y / 5) % 2) ? '1' : '0');
    pvtool::Schreiben(Pfad("seite.pbm"), pbm);
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/pbmtog3", Pfad("seite.pbm")}, Pfad("seite.g3")));
    const Netpbm judge = Judge({"/usr/bin/g3topbm", Pfad("seite.g3")}, Pfad("zurueck.pbm"));
    const pvtest::Geoeffnet o = Oeffnen(Pfad("seite.g3"));
    ASSERT_TRUE(o.ok) << o.meldungen;
    EXPECT_EQ(o.bild->Bildhoehe, 30);
    EXPECT_EQ(Groesstedifferenz(o.bild, judge), 0);
}

// A weak recognition that would make garbage refuses instead: a raw YUV file
// of no known frame size (was a 1280 x 2 picture), and a MATLAB file of the
// length of a T2B picture (taken for one by its length).
TEST_F(ForeignFiles, WeakRecognitionRefusesGarbage) {
    pvtool::Schreiben(Pfad("frame.yuv"), Bytes(5120, 0x80));
    pvtest::Geoeffnet o = Oeffnen(Pfad("frame.yuv"));
    EXPECT_FALSE(o.ok);
    EXPECT_NE(o.meldungen.find("frame size"), std::string::npos) << o.meldungen;

    Bytes mat = T("MATLAB 5.0 MAT-file, Platform: GLNXA64, Created on: Thu Dec 17 17:00:00 2026");
    mat.resize(116, ' ');
    mat.resize(3456, 0);
    pvtool::Schreiben(Pfad("data.mat"), mat);
    o = Oeffnen(Pfad("data.mat"));
    if (o.ok) EXPECT_NE(o.bild->Formatcode, FourCC(".T2B"));
    // The T2B picture itself still opens by its length, and by its name.
    Bytes t2b(3456, 0x1B);
    pvtool::Schreiben(Pfad("icon.bin"), t2b);
    o = Oeffnen(Pfad("icon.bin"));
    ASSERT_TRUE(o.ok) << o.meldungen;
    EXPECT_EQ(o.bild->Formatcode, FourCC(".T2B"));
    pvtool::Schreiben(Pfad("text.t2b"), mat);
    o = Oeffnen(Pfad("text.t2b"));
    ASSERT_TRUE(o.ok) << o.meldungen;
    EXPECT_EQ(o.bild->Formatcode, FourCC(".T2B"));
}

}  // namespace

namespace {

// A converter that is not there is named, not taken for an unknown format.
TEST_F(ForeignFiles, AMissingConverterIsNamed) {
    const Str255 vorher = G_prefstrptr->str[55];
    G_prefstrptr->str[55] = Str255(box_.Path("work") + "/");  // a folder without fig2dev
    pvtool::Schreiben(Pfad("drawing.fig"), T("#FIG 3.2\n"));
    const pvtest::Geoeffnet o = Oeffnen(Pfad("drawing.fig"));
    G_prefstrptr->str[55] = vorher;
    EXPECT_FALSE(o.ok);
    EXPECT_NE(o.meldungen.find("fig2dev is not installed"), std::string::npos) << o.meldungen;
    EXPECT_EQ(o.meldungen.find("not in a format"), std::string::npos) << o.meldungen;
}

}  // namespace
