// TIFF containers (IXV, AFP), PDF pages in and out, movies in and out, HTML
// slice pages and the method choices of the DDS and CEL writers. The judges
// are independent tools: ImageMagick decodes the TIFFs the containers hold,
// pdfinfo and pdftoppm read the PDFs we write and render the pages we open,
// ffmpeg makes the movies we open and ffprobe counts the frames we write.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <lcms2.h>

#include <thread>

#include "bridges/PrvGWorld.h"
#include "camera_raw_files.h"
#include "codecs/Iptc.h"
#include "foundation/Aliases.h"
#include "metadata/IptcFields.h"
#include "bridges/PrvMovie.h"
#include "formats/core/FormatOptionDialogs.h"
#include "formats/core/MovieFrames.h"
#include "formats/core/MovieOutput.h"
#include "formats/core/QuickTimeHelpers.h"
#include "formats/rare/SmallFormatWriters.h"
#include "formats/tiffjpeg/CameraDownload.h"
#include "formats/tiffjpeg/ImportSorting.h"
#include "formats/tiffjpeg/PdfPages.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "fileio/PreviewsAndIcons.h"
#include "platform/files/Files.h"
#include "platform/graphics/ImageFiles.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Dialogs.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/Bildrec.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "support/open_file.h"
#include "support/writer_fixture.h"
#include "windows/CloseImage.h"
#include "windows/FilmFrameCommands.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<UInt8>;

// A little-endian RGB TIFF whose first directory is at offset 8, as IXV
// files hold them: pixel (x, y) is farbe(x, y) as 0xRRGGBB.
template <typename Farbe>
Bytes Tiffmitifdbei8(int breite, int hoehe, Farbe farbe) {
    Bytes t = {'I', 'I', 42, 0, 8, 0, 0, 0};
    auto u16 = [&](unsigned v) { t.push_back(UInt8(v)), t.push_back(UInt8(v >> 8)); };
    auto u32 = [&](UInt32 v) { u16(v & 0xFFFF), u16(v >> 16); };
    const unsigned n = 9;
    const UInt32 bps = 8 + 2 + n * 12 + 4, daten = bps + 6;
    u16(n);
    auto eintrag = [&](unsigned tag, unsigned typ, UInt32 anzahl, UInt32 wert) {
        u16(tag), u16(typ), u32(anzahl);
        if (typ == 3 && anzahl == 1) u16(wert), u16(0);
        else u32(wert);
    };
    eintrag(256, 3, 1, UInt32(breite));
    eintrag(257, 3, 1, UInt32(hoehe));
    eintrag(258, 3, 3, bps);
    eintrag(259, 3, 1, 1);
    eintrag(262, 3, 1, 2);
    eintrag(273, 4, 1, daten);
    eintrag(277, 3, 1, 3);
    eintrag(278, 3, 1, UInt32(hoehe));
    eintrag(279, 4, 1, UInt32(breite * hoehe * 3));
    u32(0);
    u16(8), u16(8), u16(8);
    for (int y = 0; y < hoehe; ++y)
        for (int x = 0; x < breite; ++x) {
            const UInt32 f = farbe(x, y);
            t.insert(t.end(), {UInt8(f >> 16), UInt8(f >> 8), UInt8(f)});
        }
    return t;
}

Bytes Auffuellen(Bytes b, std::size_t bis) {
    if (b.size() < bis) b.resize(bis, 0);
    return b;
}

UInt32 Filmfarbe(int i) {
    static const UInt32 farben[10] = {0xE02020, 0x20E020, 0x2020E0, 0xE0E020, 0x20E0E0,
                                      0xE020E0, 0x808080, 0xF0A040, 0x4080F0, 0x101010};
    return farben[i % 10];
}

// A flat-coloured frame as a binary PPM.
void Ppmschreiben(const std::string& pfad, int breite, int hoehe, UInt32 farbe) {
    const std::string kopf = "P6\n" + std::to_string(breite) + " " + std::to_string(hoehe) + "\n255\n";
    Bytes b(kopf.begin(), kopf.end());
    for (int i = 0; i < breite * hoehe; ++i) b.insert(b.end(), {UInt8(farbe >> 16), UInt8(farbe >> 8), UInt8(farbe)});
    pvtool::Schreiben(pfad, b);
}

class PhotoFormats : public pvtest::WriterTest {
protected:
    fs::path Arbeit() const { return box_.Path("work"); }

    // The reader's result on bytes held as the open routine holds them.
    template <typename Lesen>
    Bildrec* Lesenmit(const Bytes& datei, Lesen lesen, bool& ok) {
        pvtest::Dateiblock block(datei);
        Bildrec* b = nullptr;
        Initbildptr(b);
        Behalten(b);
        ok = lesen(b, block.block, block.laenge);
        return b;
    }

    // A GIF animation of `anzahl` flat frames (Filmfarbe 0, 1, ...) at
    // `rate` frames a second, made by ffmpeg with the frames' own colours
    // (no dithering), opened through the open routine; nil on failure.
    Bildrec* Gifanimation(const std::string& name, int anzahl, int breite, int hoehe, int rate) {
        for (int i = 0; i < anzahl; ++i) {
            char bild[64];
            std::snprintf(bild, sizeof bild, "%s%02d.ppm", name.c_str(), i);
            Ppmschreiben(Pfad(bild), breite, hoehe, Filmfarbe(i));
        }
        const std::string gif = Pfad(name + ".gif");
        if (!pvtool::Ausfuehren({"/usr/bin/ffmpeg", "-loglevel", "error", "-y", "-framerate", std::to_string(rate),
                                 "-i", Pfad(name + "%02d.ppm"), "-vf",
                                 "split[a][b];[a]palettegen=reserve_transparent=0[p];[b][p]paletteuse=dither=none",
                                 "-f", "gif", gif}))
            return nullptr;
        pvtest::Geoeffnet o = pvtest::Stilloeffnen(gif);
        if (o.bild) Behalten(o.bild);
        if (!o.ok || !o.bild || o.bild->Filmframeanzahl != anzahl) return nullptr;
        return o.bild;
    }

    pvtest::Rgbabild Bild(const Bildrec* b) const {
        pvtest::Rgbabild r;
        r.breite = b->Bildbreite;
        r.hoehe = b->Bildhoehe;
        r.rgba = pvtest::Rgbapixel(b);
        return r;
    }
};

// ---- IXV and AFP

TEST_F(PhotoFormats, IxvPagesAndAfpWrappersReadAsTheTiffsTheyHold) {
    const Bytes seiten[3] = {
        Tiffmitifdbei8(6, 4, [](int x, int y) { return UInt32(x * 40) << 16 | UInt32(y * 60); }),
        Tiffmitifdbei8(3, 5, [](int x, int y) { return 0x00FF00u + UInt32(x + y); }),
        Tiffmitifdbei8(7, 2, [](int x, int y) { return UInt32(x * 30) << 8 | UInt32(200 - y * 50) << 16; }),
    };
    // Each page on its own, as ImageMagick decodes it.
    std::vector<pvtest::Rgbabild> erwartet;
    for (int i = 0; i < 3; ++i) {
        const std::string name = Pfad("seite" + std::to_string(i) + ".tif");
        pvtool::Schreiben(name, seiten[i]);
        erwartet.push_back(pvtest::ImageMagickRgba(name, Arbeit()));
        ASSERT_GT(erwartet.back().breite, 0);
    }
    Bytes ixv;
    for (const Bytes& s : seiten) {
        const Bytes teil = Auffuellen(s, 600);
        ixv.insert(ixv.end(), teil.begin(), teil.end());
    }
    FSSpec datei = Spec("scan.ixv");
    for (SInt32 gewuenscht : {0, 2}) {
        SCOPED_TRACE(gewuenscht);
        Seitenanforderung seite;
        seite.aktiv = true;
        seite.seite = gewuenscht;
        bool ok = false;
        Bildrec* b = Lesenmit(ixv, [&](Bildrec* r, Ptr p, SInt32 n) {
            bool abgebrochen = false;
            return Afp_auspacken(r, p, n, datei, 1, nullptr, false, 0, 0, &seite, abgebrochen);
        }, ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(b->Seitenanzahl, 3);
        EXPECT_EQ(b->Seitenindex, gewuenscht);
        EXPECT_EQ(pvtest::Abweichung(Bild(b), erwartet[std::size_t(gewuenscht)], false), 0);
        EXPECT_FALSE(b->Formatname.empty());
    }
    // Headers closer than 512 bytes: the second is passed over; a header
    // within the last 512 bytes is not searched for.
    struct Fall {
        const char* was;
        Bytes daten;
        bool ok;
        SInt32 seiten;
    };
    Bytes nah = seiten[0];
    nah.insert(nah.end(), seiten[1].begin(), seiten[1].end());
    nah = Auffuellen(nah, nah.size() + 600);
    const Fall faelle[] = {
        {"close headers", nah, true, 0},
        {"header in the tail", Auffuellen(seiten[0], 400), false, 0},
        {"no header", Bytes(2000, 7), false, 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        bool ok = false;
        Bildrec* b = Lesenmit(f.daten, [&](Bildrec* r, Ptr p, SInt32 n) {
            bool abgebrochen = false;
            return Afp_auspacken(r, p, n, datei, 1, nullptr, false, 0, 0, nullptr, abgebrochen);
        }, ok);
        EXPECT_EQ(ok, f.ok);
        EXPECT_EQ(b->Seitenanzahl, f.seiten);
        if (ok) EXPECT_EQ(pvtest::Abweichung(Bild(b), erwartet[0], false), 0);
    }

    // AFP: a big-endian TIFF written by ImageMagick after a 24-byte header.
    const std::string mm = Pfad("mm.tif");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "9x5", "gradient:orange-navy", "-depth", "8",
                                    "-define", "tiff:endian=msb", "-compress", "none", "-type", "TrueColor", mm}));
    Bytes afp(24, 0x41);
    const Bytes tiff = pvtool::Lesen(mm);
    ASSERT_EQ(tiff[0], 'M');
    afp.insert(afp.end(), tiff.begin(), tiff.end());
    FSSpec afpdatei = Spec("print.afp");
    bool ok = false;
    Bildrec* b = Lesenmit(afp, [&](Bildrec* r, Ptr p, SInt32 n) {
        bool abgebrochen = false;
        return Afp_auspacken(r, p, n, afpdatei, 1, nullptr, false, 0, 0, nullptr, abgebrochen);
    }, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(b->Formatcode, FourCC("AFP "));
    EXPECT_EQ(pvtest::Abweichung(Bild(b), pvtest::ImageMagickRgba(mm, Arbeit()), false), 0);
    // Neither "II" nor "MM" at 24: not an AFP file.
    afp[24] = 'X';
    b = Lesenmit(afp, [&](Bildrec* r, Ptr p, SInt32 n) {
        bool abgebrochen = false;
        return Afp_auspacken(r, p, n, afpdatei, 1, nullptr, false, 0, 0, nullptr, abgebrochen);
    }, ok);
    EXPECT_FALSE(ok);
}

// ---- MDC

TEST_F(PhotoFormats, MdcSamplesLandWhereTheLayoutPutsThem) {
    Bytes datei(1139712);
    for (std::size_t i = 0; i < datei.size(); ++i) datei[i] = UInt8((i * 7 + i / 251) & 255);
    auto Byte = [&](std::size_t o) { return datei[o]; };
    FSSpec spec = Spec("shot.MDC");
    bool ok = false;
    Bildrec* b = Lesenmit(datei, [&](Bildrec* r, Ptr p, SInt32 n) {
        return Mdcauspacken(r, p, n, Str255(spec.name), 1, nullptr);
    }, ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(b->Bildbreite, 1536);
    ASSERT_EQ(b->Bildhoehe, 988);
    const std::vector<UInt8> rgba = pvtest::Rgbapixel(b);
    auto Pixel = [&](SInt32 x, SInt32 y) { return rgba.data() + 4 * (std::size_t(y) * 1536 + std::size_t(x)); };
    // Row pairs 7 (e = 1, q = 768) and 493 (the last): rows 2i and 2i + 1
    // alike; pixels 2j and 2j + 1 share red and blue.
    struct Paar {
        SInt32 i;
        std::size_t g1, rb, g2;
    };
    for (const Paar& p : {Paar{7, 512 + 126976 + 768, 512 + 62976 + 126976 + 768, 512 + 755712 + 62976 + 768},
                          Paar{493, 512 + 755712 + 768 * 493, 512 + 757248 + 768 * 493, 512 + 759808 + 768 * 493}}) {
        SCOPED_TRACE(p.i);
        for (SInt32 j : {0, 1, 2, 3, 767}) {
            const std::size_t k = std::size_t(j) & ~std::size_t(1);
            const UInt8* a = Pixel(2 * j, 2 * p.i);
            const UInt8* c = Pixel(2 * j + 1, 2 * p.i);
            EXPECT_EQ(a[0], Byte(p.rb + k));
            EXPECT_EQ(a[1], Byte(p.g1 + std::size_t(j)));
            EXPECT_EQ(a[2], Byte(p.rb + k + 1));
            EXPECT_EQ(c[0], Byte(p.rb + k));
            EXPECT_EQ(c[1], Byte(p.g2 + std::size_t(j)));
            EXPECT_EQ(std::memcmp(Pixel(2 * j, 2 * p.i + 1), a, 8), 0);
        }
    }
    // Cut short: the rows it holds, and the message; without the first row
    // pair, no MDC at all; another extension, not this reader's.
    pvtest::Messages meldungen;
    datei.resize(1000000);
    b = Lesenmit(datei, [&](Bildrec* r, Ptr p, SInt32 n) {
        return Mdcauspacken(r, p, n, Str255(spec.name), 1, nullptr);
    }, ok);
    EXPECT_TRUE(ok);
    EXPECT_NE(meldungen.Text(), "");
    datei.resize(700000);
    Lesenmit(datei, [&](Bildrec* r, Ptr p, SInt32 n) { return Mdcauspacken(r, p, n, Str255(spec.name), 1, nullptr); }, ok);
    EXPECT_FALSE(ok);
    datei.resize(1139712);
    Lesenmit(datei, [&](Bildrec* r, Ptr p, SInt32 n) { return Mdcauspacken(r, p, n, Str255("shot.jpg"), 1, nullptr); }, ok);
    EXPECT_FALSE(ok);
}

// ---- PDF

std::map<std::string, std::string> Pdfinfo(const std::string& pfad) {
    std::string text;
    std::map<std::string, std::string> felder;
    if (!pvtool::Ausfuehren({"/usr/bin/pdfinfo", pfad}, &text)) return felder;
    std::istringstream in(text);
    for (std::string zeile; std::getline(in, zeile);) {
        const auto d = zeile.find(':');
        if (d == std::string::npos) continue;
        std::string wert = zeile.substr(d + 1);
        wert.erase(0, wert.find_first_not_of(' '));
        felder[zeile.substr(0, d)] = wert;
    }
    return felder;
}

// Flat blocks of colour, which survive rendering except at their edges.
UInt32 Bloecke(SInt32 x, SInt32 y) {
    static const UInt32 farben[4] = {0x00D02010u, 0x0020C040u, 0x003050E0u, 0x00F0F0F0u};
    return farben[(x / 10 + y / 10) % 4];
}

// Largest difference of the colour samples away from the edges of the
// blocks of `block` pixels: the renderers smooth an image's colour edges
// in their own ways. 1000 when the sizes differ.
int Innenabweichung(const pvtest::Rgbabild& a, const pvtest::Rgbabild& b, SInt32 block) {
    if (a.breite != b.breite || a.hoehe != b.hoehe || a.rgba.size() != b.rgba.size() || a.rgba.empty()) return 1000;
    auto rand = [block](SInt32 v) { return v % block == 0 || v % block == block - 1; };
    int groesste = 0;
    for (SInt32 y = 0; y < a.hoehe; ++y)
        for (SInt32 x = 0; x < a.breite; ++x) {
            if (rand(x) || rand(y)) continue;
            const std::size_t i = 4 * (std::size_t(y) * std::size_t(a.breite) + std::size_t(x));
            for (std::size_t k = 0; k < 3; ++k) groesste = std::max(groesste, std::abs(int(a.rgba[i + k]) - int(b.rgba[i + k])));
        }
    return groesste;
}

TEST_F(PhotoFormats, PdfWrittenPassesPdfinfoAndRendersBackAndPagesOpenAsPdftoppmRendersThem) {
    struct Fall {
        const char* name;
        SInt16 tiefe;
    };
    // The indexed image's palette: index i is grey i, so that the page is
    // written as grey levels.
    auto Wert = [](SInt16 tiefe) {
        return [tiefe](SInt32 x, SInt32 y) {
            const UInt32 f = Bloecke(x, y);
            return tiefe == 32 ? f : (f & 0xFF);
        };
    };
    for (const Fall& f : {Fall{"colour.pdf", 32}, Fall{"grey.pdf", 8}}) {
        SCOPED_TRACE(f.name);
        Bildrec* b = Behalten(pvtest::Testbild(40, 30, f.tiefe, Wert(f.tiefe)));
        if (f.tiefe == 8)
            for (int i = 0; i < 256; ++i) b->Bildpalette[i] = RGBColor{UInt16(i * 257), UInt16(i * 257), UInt16(i * 257)};
        b->Aufloesungx = b->Aufloesungy = 300;  // a single image is written at 1 point a pixel whatever its resolution
        Prozentdialogrec* prozent = nullptr;
        ASSERT_TRUE(Pdfeinpacken(b, b->Bildgworld, 40, 30, Spec(f.name), 1, true, prozent));
        auto info = Pdfinfo(Pfad(f.name));
        EXPECT_EQ(info["Pages"], "1");
        EXPECT_EQ(info["Page size"].rfind("40 x 30 pts", 0), 0u) << info["Page size"];
        // pdftoppm at 72 dpi gives the image back.
        const std::string stamm = Pfad(std::string(f.name) + "-72");
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/pdftoppm", "-r", "72", "-png", "-singlefile", Pfad(f.name), stamm}));
        const auto gerendert = pvtest::ImageMagickRgba(stamm + ".png", Arbeit());
        const pvtest::Rgbabild original = Bild(b);
        ASSERT_EQ(gerendert.breite, 40);
        ASSERT_EQ(gerendert.hoehe, 30);
        EXPECT_LE(Innenabweichung(original, gerendert, 10), 2);

        // Our reader at 144 dpi against pdftoppm at 144 dpi.
        G_origingParameterPtr->Openpdfresolution = 144;
        G_origingParameterPtr->Openpdfshowdialog = 0;
        G_origingParameterPtr->Opentiffmultipagekind = 1;
        const Bytes datei = pvtool::Lesen(Pfad(f.name));
        FSSpec spec = Spec(f.name);
        bool ok = false;
        Bildrec* g = Lesenmit(datei, [&](Bildrec* r, Ptr p, SInt32 n) {
            bool abgebrochen = false;
            return Pdfauspacken(r, p, n, spec, 1, nullptr, nullptr, abgebrochen);
        }, ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(g->Formatcode, FourCC("PDF "));
        EXPECT_EQ(g->Aufloesungx, 144);
        const std::string stamm144 = Pfad(std::string(f.name) + "-144");
        ASSERT_TRUE(
            pvtool::Ausfuehren({"/usr/bin/pdftoppm", "-r", "144", "-png", "-singlefile", Pfad(f.name), stamm144}));
        EXPECT_LE(Innenabweichung(Bild(g), pvtest::ImageMagickRgba(stamm144 + ".png", Arbeit()), 20), 4);
    }
    // Bytes that are no PDF are declined without a message.
    pvtest::Messages meldungen;
    bool ok = true;
    FSSpec spec = Spec("colour.pdf");
    Lesenmit(Bytes{'G', 'I', 'F', '8', '9', 'a'}, [&](Bildrec* r, Ptr p, SInt32 n) {
        bool abgebrochen = false;
        return Pdfauspacken(r, p, n, spec, 1, nullptr, nullptr, abgebrochen);
    }, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(meldungen.Text(), "");
}

// A one-page PDF of a blue media box of 200 x 100 points with a red crop
// box (50, 25) to (150, 75) drawn over it, the page turned by `drehung`.
Bytes Schnittboxpdf(int drehung, const std::string& medien = "0 0 200 100",
                    const std::string& schnitt = "50 25 150 75", const std::string& verschiebung = "0 0") {
    const std::string inhalt =
        "1 0 0 1 " + verschiebung + " cm 0 0 1 rg 0 0 200 100 re f 1 0 0 rg 50 25 100 50 re f";
    std::vector<std::string> objekte = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [" + medien + "] /CropBox [" + schnitt + "] /Rotate " +
            std::to_string(drehung) + " /Contents 4 0 R >>",
        "<< /Length " + std::to_string(inhalt.size()) + " >>\nstream\n" + inhalt + "\nendstream"};
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> stellen;
    for (std::size_t i = 0; i < objekte.size(); ++i) {
        stellen.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objekte[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 5\n0000000000 65535 f \n";
    for (std::size_t s : stellen) {
        char zeile[32];
        std::snprintf(zeile, sizeof zeile, "%010zu 00000 n \n", s);
        pdf += zeile;
    }
    pdf += "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return Bytes(pdf.begin(), pdf.end());
}

// The page's media box is drawn whole when the media box is chosen (the
// option's default), its crop box alone when the crop box is; the sizes as
// pdfinfo gives the boxes, the colours as the page paints them.
TEST_F(PhotoFormats, PdfPagesShowTheirMediaBoxOrTheirCropBoxAsChosen) {
    if (!pvtool::Vorhanden("/usr/bin/pdfinfo") || !pvtool::Vorhanden("/usr/bin/pdftoppm"))
        GTEST_SKIP() << "poppler-utils is missing";
    struct Fall {
        int drehung;
        SInt32 schnittbox, aufloesung, breite, hoehe;
        bool verschoben = false;  // the boxes and the drawing moved by (10, 20)
    };
    const Fall faelle[] = {{0, 0, 72, 200, 100},  {0, 1, 72, 100, 50},   {0, 0, 144, 400, 200},
                           {90, 0, 72, 100, 200}, {90, 1, 72, 50, 100}, {0, 1, 144, 200, 100},
                           {0, 0, 72, 200, 100, true}, {0, 1, 72, 100, 50, true}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE("rotation " + std::to_string(f.drehung) + ", crop box " + std::to_string(f.schnittbox) +
                     ", " + std::to_string(f.aufloesung) + " dpi" + (f.verschoben ? ", moved" : ""));
        const std::string name = "box" + std::to_string(f.drehung) + (f.verschoben ? "m" : "") + ".pdf";
        const Bytes datei = f.verschoben ? Schnittboxpdf(0, "10 20 210 120", "60 45 160 95", "10 20")
                                         : Schnittboxpdf(f.drehung);
        pvtool::Schreiben(Pfad(name), datei);
        G_origingParameterPtr->Openpdfresolution = f.aufloesung;
        G_origingParameterPtr->Openpdfshowdialog = 0;
        G_origingParameterPtr->Opentiffmultipagekind = 1;
        G_origingParameterPtr->Openpdfdepth = 2;
        G_origingParameterPtr->Openpdfusecropbox = f.schnittbox;
        FSSpec spec = Spec(name);
        bool ok = false;
        pvtest::Messages meldungen;
        Bildrec* g = Lesenmit(datei, [&](Bildrec* r, Ptr p, SInt32 n) {
            bool abgebrochen = false;
            return Pdfauspacken(r, p, n, spec, 1, nullptr, nullptr, abgebrochen);
        }, ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(meldungen.Text(), "");
        ASSERT_EQ(g->Bildbreite, f.breite);
        ASSERT_EQ(g->Bildhoehe, f.hoehe);
        const pvtest::Rgbabild bild = Bild(g);
        auto farbe = [&](SInt32 x, SInt32 y) {
            const UInt8* q = &bild.rgba[4 * (std::size_t(y) * std::size_t(bild.breite) + std::size_t(x))];
            return UInt32(q[0]) << 16 | UInt32(q[1]) << 8 | q[2];
        };
        // The middle is red either way; a corner is blue only on the media box.
        EXPECT_EQ(farbe(f.breite / 2, f.hoehe / 2), 0xFF0000u);
        EXPECT_EQ(farbe(2, 2), f.schnittbox ? 0xFF0000u : 0x0000FFu);
        EXPECT_EQ(farbe(f.breite - 3, f.hoehe - 3), f.schnittbox ? 0xFF0000u : 0x0000FFu);
    }
    // A media box of more pixels than an image may have: the crop box
    // stays, said on the console.
    G_origingParameterPtr->Openpdfusecropbox = 0;
    G_origingParameterPtr->Openpdfresolution = 72;
    const SInt64 vorher = pv::graphics::SetMaxImagePixels(10000);
    FSSpec spec = Spec("box0.pdf");
    bool ok = false;
    testing::internal::CaptureStderr();
    Bildrec* g = Lesenmit(Schnittboxpdf(0), [&](Bildrec* r, Ptr p, SInt32 n) {
        bool abgebrochen = false;
        return Pdfauspacken(r, p, n, spec, 1, nullptr, nullptr, abgebrochen);
    }, ok);
    const std::string konsole = testing::internal::GetCapturedStderr();
    pv::graphics::SetMaxImagePixels(vorher);
    ASSERT_TRUE(ok);
    EXPECT_EQ(g->Bildbreite, 100);
    EXPECT_EQ(g->Bildhoehe, 50);
    EXPECT_NE(konsole.find("the media box of page 1 is too large at 72 dpi; its crop box is shown"), std::string::npos)
        << konsole;

    // A media box over the memory a page may take is drawn at a halved
    // resolution, as a crop box is: 2,000 points at 300 dpi (277 MB) under
    // a bound of 64 MB at 75 dpi.
    G_origingParameterPtr->Openpdfresolution = 300;
    const Bytes gross = Schnittboxpdf(0, "0 0 2000 2000", "50 25 150 75");
    pvtool::Schreiben(Pfad("poster.pdf"), gross);
    FSSpec poster = Spec("poster.pdf");
    testing::internal::CaptureStderr();
    {
        const pv::memory::ScopedDataBound grenze(Size(64) << 20, pv::memory::MemoryLimit::renderBudget);
        g = Lesenmit(gross, [&](Bildrec* r, Ptr p, SInt32 n) {
            bool abgebrochen = false;
            return Pdfauspacken(r, p, n, poster, 1, nullptr, nullptr, abgebrochen);
        }, ok);
    }
    const std::string zeilen = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ok);
    EXPECT_EQ(g->Bildbreite, 2083);
    EXPECT_EQ(g->Bildhoehe, 2083);
    EXPECT_EQ(g->Aufloesungx, 75);
    EXPECT_NE(zeilen.find("too large at 300 dpi; rendered at 75 dpi"), std::string::npos) << zeilen;

    // Without a bound (the reader called by itself) a page of 35 MB keeps
    // its resolution.
    const Bytes breit = Schnittboxpdf(0, "0 0 3400 150", "50 25 150 75");
    pvtool::Schreiben(Pfad("wide.pdf"), breit);
    FSSpec weit = Spec("wide.pdf");
    ASSERT_EQ(pv::memory::ScopedDataBound::Current(), 0);
    g = Lesenmit(breit, [&](Bildrec* r, Ptr p, SInt32 n) {
        bool abgebrochen = false;
        return Pdfauspacken(r, p, n, weit, 1, nullptr, nullptr, abgebrochen);
    }, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(g->Bildbreite, 14166);
    EXPECT_EQ(g->Bildhoehe, 625);
    EXPECT_EQ(g->Aufloesungx, 300);
}

// The width and height in points of a box pdfinfo gives for page 1 ("Page
// 1 MediaBox: x0 y0 x1 y1"), turned by the page's rotation.
std::pair<double, double> PdfinfoBox(const std::string& pfad, const std::string& name) {
    std::string text;
    if (!pvtool::Ausfuehren({"/usr/bin/pdfinfo", "-box", pfad}, &text)) return {0, 0};
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int drehung = 0;
    std::istringstream in(text);
    for (std::string zeile; std::getline(in, zeile);) {
        if (zeile.rfind(name + ":", 0) == 0) std::sscanf(zeile.c_str() + name.size() + 1, "%lf %lf %lf %lf", &x0, &y0, &x1, &y1);
        if (zeile.rfind("Page rot:", 0) == 0) drehung = std::atoi(zeile.c_str() + 9);
    }
    const double b = x1 - x0, h = y1 - y0;
    return drehung % 180 ? std::pair{h, b} : std::pair{b, h};
}

// Browser thumbnails of a PDF show the box the PDF options choose, as the
// opened page does: the media box whole or the crop box alone, at the
// thumbnail's size whatever resolution pages open at.
TEST_F(PhotoFormats, PdfThumbnailsShowTheChosenBox) {
    if (!pvtool::Vorhanden("/usr/bin/pdfinfo") || !pvtool::Vorhanden("/usr/bin/pdftoppm"))
        GTEST_SKIP() << "poppler-utils is missing";
    struct Fall {
        int drehung;
        SInt32 schnittbox;
    };
    // A crop box of another shape than the media box: 100 x 25 points in a
    // page of 200 x 100.
    for (const Fall f : {Fall{0, 0}, Fall{0, 1}, Fall{90, 0}, Fall{90, 1}}) {
        SCOPED_TRACE("rotation " + std::to_string(f.drehung) + ", crop box " + std::to_string(f.schnittbox));
        const std::string name = "thumb" + std::to_string(f.drehung) + ".pdf";
        pvtool::Schreiben(Pfad(name), Schnittboxpdf(f.drehung, "0 0 200 100", "50 25 150 50"));
        const auto [pb, ph] = PdfinfoBox(Pfad(name), f.schnittbox ? "CropBox" : "MediaBox");
        ASSERT_GT(pb * ph, 0);
        G_origingParameterPtr->Openpdfresolution = 600;
        G_origingParameterPtr->Openpdfshowdialog = 1;
        G_origingParameterPtr->Opentiffmultipagekind = 1;
        G_origingParameterPtr->Openpdfdepth = 2;
        G_origingParameterPtr->Openpdfusecropbox = f.schnittbox;
        GWorldPtr vorschau = nullptr, alpha = nullptr;
        Rect rechteck{};
        pvtest::Messages meldungen;
        testing::internal::CaptureStderr();
        ASSERT_TRUE(Bildgworldholen(Spec(name), false, 4, vorschau, alpha, rechteck, false, false));
        const std::string konsole = testing::internal::GetCapturedStderr();
        EXPECT_EQ(meldungen.Text(), "");
        EXPECT_EQ(konsole.find("crop box is shown"), std::string::npos) << konsole;
        SInt32 b = 0, h = 0;
        PrvGetGWorldSize(vorschau, &b, &h);
        // The longer side fills the 128 pixels of the thumbnail.
        const double f128 = 128.0 / std::max(pb, ph);
        EXPECT_NEAR(b, pb * f128, 1.0);
        EXPECT_NEAR(h, ph * f128, 1.0);
        std::vector<UInt8> px;
        {
            pv::bridges::GWorldLock sperre(vorschau);
            auto farbe = [&](SInt32 x, SInt32 y) {
                const UInt8* q = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(vorschau)) + y * PrvGetRowBytes(vorschau) + x * 4;
                return UInt32(q[1]) << 16 | UInt32(q[2]) << 8 | q[3];
            };
            // The middle of the crop box is red; a corner is blue only on
            // the media box.
            const UInt32 mitte = f.schnittbox ? farbe(b / 2, h / 2)
                                              : farbe(f.drehung ? b * 3 / 8 : b / 2, f.drehung ? h / 2 : h * 5 / 8);
            EXPECT_EQ(mitte, 0xFF0000u);
            EXPECT_EQ(farbe(1, 1), f.schnittbox ? 0xFF0000u : 0x0000FFu);
            EXPECT_EQ(farbe(b - 2, h - 2), f.schnittbox ? 0xFF0000u : 0x0000FFu);
        }
        PrvDisposeGWorld(&vorschau);
        PrvDisposeGWorld(&alpha);

        // The reader asked for a preview of 128 x 128 draws the page at the
        // resolution that fills it, not at the 600 dpi pages open at: the
        // chosen box's longer side between 128 and 256 pixels.
        const Bytes datei = pvtool::Lesen(Pfad(name));
        FSSpec spec = Spec(name);
        bool ok = false;
        Bildrec* g = Lesenmit(datei, [&](Bildrec* r, Ptr p, SInt32 n) {
            bool abgebrochen = false;
            return Pdfauspacken(r, p, n, spec, 1, nullptr, nullptr, abgebrochen, true, 128, 128);
        }, ok);
        ASSERT_TRUE(ok);
        const double lang = std::max(pb, ph) * g->Aufloesungx / 72.0;
        EXPECT_GE(std::lround(lang), 128);
        EXPECT_LT(lang, 256);
        EXPECT_NEAR(g->Bildbreite, pb * g->Aufloesungx / 72.0, 1.0);
        EXPECT_NEAR(g->Bildhoehe, ph * g->Aufloesungx / 72.0, 1.0);
    }
}

TEST_F(PhotoFormats, PdfOptionsDialogStoresItsAnswersOnlyOnOk) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Openpdfresolution = 9000;
    p.Openpdfdepth = 2;
    p.Openpdfdither = 0;
    p.Openpdfusecropbox = 0;
    p.Openpdfshowdialog = 1;
    // Cancel after choices: nothing changes.
    Parameterrec auswahl = p;
    for (DialogItemIndex a : {8, 14, 2}) ::pv::ui::driver::AnswerNextModal(a);
    EXPECT_FALSE(Pdfoptionenfragen(auswahl));
    EXPECT_EQ(p.Openpdfdepth, 2);
    EXPECT_EQ(p.Openpdfusecropbox, 0);
    // 256 colours, crop box, dither, do not ask again, OK: stored, the
    // resolution clamped, and handed to the read under way.
    for (DialogItemIndex a : {8, 14, 12, 10, 1}) ::pv::ui::driver::AnswerNextModal(a);
    EXPECT_TRUE(Pdfoptionenfragen(auswahl));
    const Parameterrec* beide[] = {&p, &auswahl};
    for (const Parameterrec* r : beide) {
        EXPECT_EQ(r->Openpdfdepth, 1);
        EXPECT_EQ(r->Openpdfusecropbox, 1);
        EXPECT_EQ(r->Openpdfdither, 1);
        EXPECT_EQ(r->Openpdfshowdialog, 0);
        EXPECT_EQ(r->Openpdfresolution, 4000);
    }
}

TEST_F(PhotoFormats, CombiningAFolderMakesOnePdfAndKeepsOriginalsUnlessTheirCopyWasMade) {
    const fs::path ordner = Arbeit() / "Card";
    fs::create_directories(ordner);
    const fs::path heim = Arbeit() / "home";
    fs::create_directories(heim);
    const std::string altesheim = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", heim.c_str(), 1);
    for (const char* name : {"b.png", "a.jpg"})
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "20x10", "xc:teal", (ordner / name).string()}));
    pvtool::Schreiben(ordner / "notes.txt", Bytes{'x'});
    pvtool::Schreiben(ordner / "FINDER.DAT", Bytes{'x'});
    G_origingParameterPtr->Batchcombinepdfdeleteoriginal = 1;
    // A file of the same name already in the archive is not overwritten,
    // and its original stays.
    fs::create_directories(heim / "Pixvane Archive" / "Card");
    pvtool::Schreiben(heim / "Pixvane Archive" / "Card" / "b.png", Bytes{'o', 'l', 'd'});
    testing::internal::CaptureStdout();
    const bool ok = Combinepdf(Spec("Card"));
    testing::internal::GetCapturedStdout();
    setenv("HOME", altesheim.c_str(), 1);
    ASSERT_TRUE(ok);
    const fs::path pdf = heim / "Pixvane Archive" / "Card" / "Card.PDF";
    EXPECT_EQ(Pdfinfo(pdf.string())["Pages"], "2");
    EXPECT_FALSE(fs::exists(ordner / "a.jpg"));
    EXPECT_TRUE(fs::exists(heim / "Pixvane Archive" / "Card" / "a.jpg"));
    EXPECT_TRUE(fs::exists(ordner / "b.png"));
    EXPECT_EQ(pvtool::Lesen(heim / "Pixvane Archive" / "Card" / "b.png"), (Bytes{'o', 'l', 'd'}));
    EXPECT_TRUE(fs::exists(ordner / "notes.txt"));
    EXPECT_FALSE(fs::exists(ordner / "FINDER.DAT"));
}

// The archive folder and the PDF take the folder's whole name, also one
// with characters Mac Roman lacks (known by a stand-in name) or an accent.
TEST_F(PhotoFormats, CombiningAFolderNamesTheArchiveAfterItsWholeName) {
    const fs::path heim = Arbeit() / "home";
    fs::create_directories(heim);
    const std::string altesheim = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", heim.c_str(), 1);
    for (const std::string& name : {std::string("\xC3\x96lbilder \xE2\x98\x83"), std::string("Caf\xC3\xA9")}) {
        SCOPED_TRACE(name);
        const fs::path ordner = Arbeit() / name;
        fs::create_directories(ordner);
        for (const char* bild : {"b.png", "a.jpg"})
            ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "20x10", "xc:teal", (ordner / bild).string()}));
        G_origingParameterPtr->Batchcombinepdfdeleteoriginal = 0;
        FSSpec spec{};
        ASSERT_EQ(pv::files::PathToSpec(ordner.string(), spec), noErr);
        testing::internal::CaptureStdout();
        const bool ok = Combinepdf(spec);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(ok);
        const fs::path pdf = heim / "Pixvane Archive" / name / (name + ".PDF");
        EXPECT_EQ(Pdfinfo(pdf.string())["Pages"], "2");
    }
    setenv("HOME", altesheim.c_str(), 1);
}

// ---- Movies

int Farbabstand(const std::vector<UInt8>& rgba, UInt32 farbe) {
    int groesste = 0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        for (int k = 0; k < 3; ++k)
            groesste = std::max(groesste, std::abs(int(rgba[i + std::size_t(k)]) - int((farbe >> (16 - 8 * k)) & 0xFF)));
    return groesste;
}

TEST_F(PhotoFormats, MovieMadeByFfmpegOpensWithItsTenFramesAndDamagedMoviesEnd) {
    // Ten frames of known flat colours at 10 frames a second.
    for (int i = 0; i < 10; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "f%02d.ppm", i);
        Ppmschreiben(Pfad(name), 32, 24, Filmfarbe(i));
    }
    const std::string film = Pfad("ten.mov");
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/ffmpeg", "-loglevel", "error", "-y", "-framerate", "10", "-i",
                                    Pfad("f%02d.ppm"), "-c:v", "mjpeg", "-q:v", "2", film}));
    pvtest::Geoeffnet o = pvtest::Stilloeffnen(film);
    ASSERT_TRUE(o.ok && o.bild) << o.meldungen;
    Behalten(o.bild);
    EXPECT_EQ(o.bild->Formatcode, FourCC("MooV"));
    EXPECT_EQ(o.bild->Bildbreite, 32);
    EXPECT_EQ(o.bild->Bildhoehe, 24);
    ASSERT_EQ(Getmovieframes(o.bild->Bildfilm), 10);
    SInt32 dauer = 0, skala = 0;
    Filmdauerholen(o.bild, dauer, skala);
    EXPECT_EQ(skala, 600);
    EXPECT_EQ(dauer, 600);
    TimeValue t = 0;
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        Quicktimecopyframe(o.bild, t);
        EXPECT_LE(Farbabstand(pvtest::Rgbapixel(o.bild), Filmfarbe(i)), 12);
        t = Getnextframe(o.bild->Bildfilm, t);
    }
    EXPECT_EQ(t, 540);

    // Damaged movies: cut short, or with their middle overwritten. Each open
    // ends, and whatever opens holds no more frames than the file had.
    Bytes daten = pvtool::Lesen(film);
    const Bytes halb(daten.begin(), daten.begin() + long(daten.size() / 2));
    Bytes zerstoert = daten;
    for (std::size_t i = zerstoert.size() / 3; i < zerstoert.size() * 2 / 3; ++i) zerstoert[i] = UInt8(i * 7);
    for (const auto& [name, bytes] : {std::pair{"half.mov", halb}, std::pair{"scrambled.mov", zerstoert}}) {
        SCOPED_TRACE(name);
        pvtool::Schreiben(Pfad(name), bytes);
        Movie m = nullptr;
        SInt32 b = 0, h = 0;
        FSSpec spec = Spec(name);
        if (PrvOpenMovie(spec, m, b, h) == noErr) {
            EXPECT_LE(PrvMovieFrameCount(m), 10);
            GWorldPtr gw = nullptr;
            ASSERT_EQ(PrvNewGWorld(&gw, b, h, 32, nullptr), 0);
            for (SInt32 z : {0, 300, 599}) PrvMovieFrameToGWorld(m, z, gw);
            PrvDisposeGWorld(&gw);
            PrvDisposeMovie(m);
        }
        EXPECT_EQ(m, nullptr);
    }
    // Not a movie: left to the other readers.
    pvtool::Schreiben(Pfad("noise.mov"), Bytes(4000, 0x5A));
    EXPECT_FALSE(Istquicktimedatei(FourCC("MooV"), Str255("noise.mov"), Spec("noise.mov").vRefNum,
                                   Spec("noise.mov").parID));
}

// A camcorder's MPEG-2 program stream under its own name (.MOD, .TOD) opens
// as the movie it is, its first frame as ffmpeg decodes it; a tracker
// module of the same extension is no movie.
TEST_F(PhotoFormats, CamcorderModFilesOpenAsMovies) {
    for (int i = 0; i < 4; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "c%02d.ppm", i);
        Ppmschreiben(Pfad(name), 64, 48, Filmfarbe(i));
    }
    for (const char* name : {"MOV001.MOD", "MOV002.TOD"}) {
        SCOPED_TRACE(name);
        const std::string film = Pfad(name);
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/ffmpeg", "-loglevel", "error", "-y", "-framerate", "25", "-i",
                                        Pfad("c%02d.ppm"), "-c:v", "mpeg2video", "-q:v", "2", "-f", "vob", film}));
        pvtest::Geoeffnet o = pvtest::Stilloeffnen(film);
        ASSERT_TRUE(o.ok && o.bild) << o.meldungen;
        Behalten(o.bild);
        EXPECT_EQ(o.bild->Formatcode, FourCC("MooV"));
        EXPECT_EQ(o.bild->Bildbreite, 64);
        EXPECT_EQ(o.bild->Bildhoehe, 48);
        Quicktimecopyframe(o.bild, 0);
        EXPECT_LE(Farbabstand(pvtest::Rgbapixel(o.bild), Filmfarbe(0)), 12);
    }
    pvtool::Schreiben(Pfad("song.mod"), Bytes(4000, 0x20));
    EXPECT_FALSE(Istquicktimedatei(0, Str255("song.mod"), Spec("song.mod").vRefNum, Spec("song.mod").parID));
}

// A movie whose file type differs from the one its extension calls for gets
// that type and the player's creator only while "open movie correct type" is
// on; off, its Finder information stays as it was.
TEST_F(PhotoFormats, MovieTypesAreCorrectedOnlyWhenTheSettingSaysSo) {
    if (!pvtool::Vorhanden("/usr/bin/ffmpeg")) GTEST_SKIP() << "ffmpeg is missing";
    const SInt32 vorher = G_origingParameterPtr->Openmoviecorrecttype;
    struct Fall {
        const char* name;
        OSType typ;
    };
    for (const Fall& f : {Fall{"clip.mpg", FourCC("MPEG")}, Fall{"clip.avi", FourCC("VfW ")},
                          Fall{"clip.mov", FourCC("MooV")}}) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                        "color=c=red:s=32x32:d=0.2", Pfad(f.name)}));
        for (const SInt32 an : {0, 1}) {
            SCOPED_TRACE(an);
            G_origingParameterPtr->Openmoviecorrecttype = an;
            FSSpec spec = Spec(f.name);
            FInfo info{};
            ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
            info.fdType = FourCC("TEXT");
            info.fdCreator = FourCC("ttxt");
            ASSERT_EQ(FSpSetFInfo(&spec, &info), noErr);
            EXPECT_TRUE(Istquicktimedatei(FourCC("TEXT"), Str255(f.name), spec.vRefNum, spec.parID));
            ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
            EXPECT_EQ(info.fdType, an ? f.typ : FourCC("TEXT"));
            EXPECT_EQ(info.fdCreator, an ? FourCC("TVOD") : FourCC("ttxt"));
        }
    }
    G_origingParameterPtr->Openmoviecorrecttype = vorher;
}

TEST_F(PhotoFormats, MovieOfTenFramesPlaysInFfprobeWithItsCountAndRate) {
    // A GIF animation of ten frames of a tenth of a second each.
    Bildrec* anim = Gifanimation("ten", 10, 40, 30, 10);
    ASSERT_NE(anim, nullptr);
    pvtest::Geoeffnet o{true, anim, {}};
    Bildnranspringen(o.bild, 6, false, 0, 0);
    const std::vector<UInt8> bild6 = pvtest::Rgbapixel(o.bild);
    const UInt32 farbe6 = UInt32(bild6[0]) << 16 | UInt32(bild6[1]) << 8 | bild6[2];
    Bildnranspringen(o.bild, 0, false, 0, 0);
    ASSERT_TRUE(Moviesichern(o.bild, o.bild->Bildgworld, 40, 30, Spec("out.mov"), 1, nullptr));
    std::string text;
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                    "-show_entries", "stream=nb_read_frames,avg_frame_rate,width,height,duration",
                                    "-of", "default=noprint_wrappers=1", Pfad("out.mov")},
                                   &text));
    EXPECT_NE(text.find("nb_read_frames=10"), std::string::npos) << text;
    EXPECT_NE(text.find("avg_frame_rate=10/1"), std::string::npos) << text;
    EXPECT_NE(text.find("width=40"), std::string::npos) << text;
    EXPECT_NE(text.find("duration=1.000000"), std::string::npos) << text;
    // Frame 6 as ffmpeg decodes it.
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/ffmpeg", "-loglevel", "error", "-y", "-i", Pfad("out.mov"), "-vf",
                                    "select=eq(n\\,6)", "-frames:v", "1", Pfad("frame6.png")}));
    EXPECT_LE(Farbabstand(pvtest::ImageMagickRgba(Pfad("frame6.png"), Arbeit()).rgba, farbe6), 12);

    // A single image: one sample of a tenth of a second.
    Bildrec* b = Behalten(pvtest::Testbild(16, 8, 32, [](SInt32, SInt32) { return 0x00336699u; }));
    ASSERT_TRUE(Moviesichern(b, b->Bildgworld, 16, 8, Spec("one.mov"), 1, nullptr));
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                    "-show_entries", "stream=nb_read_frames,duration", "-of",
                                    "default=noprint_wrappers=1", Pfad("one.mov")},
                                   &text));
    EXPECT_NE(text.find("nb_read_frames=1"), std::string::npos) << text;
    EXPECT_NE(text.find("duration=0.100000"), std::string::npos) << text;
}

// A document of three pages (a TIFF of three directories): every page
// becomes a frame, first to last, as ffmpeg decodes them.
TEST_F(PhotoFormats, MovieOfAMultiPageDocumentHoldsEveryPage) {
    std::vector<std::string> argumente{pvtool::kConvert};
    for (int i = 0; i < 3; ++i) {
        const std::string ppm = Pfad("seite" + std::to_string(i) + ".ppm");
        Ppmschreiben(ppm, 24, 16, Filmfarbe(i));
        argumente.push_back(ppm);
    }
    argumente.push_back(Pfad("drei.tif"));
    ASSERT_TRUE(pvtool::Ausfuehren(argumente));
    pvtest::Geoeffnet o = pvtest::Stilloeffnen(Pfad("drei.tif"));
    if (o.bild) Behalten(o.bild);
    ASSERT_TRUE(o.ok);
    ASSERT_EQ(o.bild->Seitenanzahl, 3);
    ASSERT_TRUE(Moviesichern(o.bild, o.bild->Bildgworld, 24, 16, Spec("drei.mov"), 1, nullptr));
    std::string text;
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                    "-show_entries", "stream=nb_read_frames", "-of",
                                    "default=noprint_wrappers=1", Pfad("drei.mov")},
                                   &text));
    EXPECT_NE(text.find("nb_read_frames=3"), std::string::npos) << text;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::string png = Pfad("bild" + std::to_string(i) + ".png");
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/ffmpeg", "-loglevel", "error", "-y", "-i", Pfad("drei.mov"), "-vf",
                                        "select=eq(n\\," + std::to_string(i) + ")", "-frames:v", "1", png}));
        EXPECT_LE(Farbabstand(pvtest::ImageMagickRgba(png, Arbeit()).rgba, Filmfarbe(i)), 12);
    }
}

// A single image with an alpha buffer: its alpha rows become the track's
// matte ('matt' holding a 'kmat' of 8-bit grey) and the movie still plays.
TEST_F(PhotoFormats, SingleImageMovieCarriesItsAlphaAsTheTrackMatte) {
    Bildrec* b = Behalten(pvtest::Testbild(
        17, 9, 32, [](SInt32, SInt32) { return 0x00336699u; }, false, true));
    std::vector<UInt8> alpha;
    {
        pv::bridges::GWorldLock sperre(b->Alphagworld);
        for (SInt32 y = 0; y < 9; ++y)
            for (SInt32 x = 0; x < 17; ++x) {
                const UInt8 v = UInt8(x * 15 + y);
                reinterpret_cast<UInt8*>(PrvGetBaseAddr(b->Alphagworld))[y * PrvGetRowBytes(b->Alphagworld) + x] = v;
                alpha.push_back(v);
            }
    }
    ASSERT_TRUE(Moviesichern(b, b->Bildgworld, 17, 9, Spec("matte.mov"), 1, nullptr));
    const std::vector<UInt8> datei = pvtool::Lesen(Pfad("matte.mov"));
    auto be32 = [&](std::size_t i) {
        return UInt32(datei[i]) << 24 | UInt32(datei[i + 1]) << 16 | UInt32(datei[i + 2]) << 8 | datei[i + 3];
    };
    // Walks moov > trak > matt > kmat by the atoms' sizes.
    auto kind = [&](std::size_t von, std::size_t bis, const char* typ) -> std::size_t {
        for (std::size_t i = von; i + 8 <= bis && be32(i) >= 8; i += be32(i))
            if (std::memcmp(&datei[i + 4], typ, 4) == 0) return i;
        return 0;
    };
    const std::size_t moov = kind(0, datei.size(), "moov");
    ASSERT_NE(moov, 0u);
    EXPECT_EQ(moov + be32(moov), datei.size());
    const std::size_t trak = kind(moov + 8, moov + be32(moov), "trak");
    ASSERT_NE(trak, 0u);
    const std::size_t matt = kind(trak + 8, trak + be32(trak), "matt");
    ASSERT_NE(matt, 0u);
    const std::size_t kmat = kind(matt + 8, matt + be32(matt), "kmat");
    ASSERT_NE(kmat, 0u);
    const std::size_t beschreibung = kmat + 12;
    EXPECT_EQ(be32(beschreibung), 86u);
    EXPECT_EQ(std::string(datei.begin() + std::ptrdiff_t(beschreibung + 4), datei.begin() + std::ptrdiff_t(beschreibung + 8)),
              "raw ");
    EXPECT_EQ(datei[beschreibung + 82] << 8 | datei[beschreibung + 83], 40);  // 8-bit grey
    EXPECT_EQ(be32(kmat), 12u + 86u + alpha.size());
    EXPECT_EQ(std::vector<UInt8>(datei.begin() + std::ptrdiff_t(beschreibung + 86),
                                 datei.begin() + std::ptrdiff_t(beschreibung + 86 + alpha.size())),
              alpha);
    std::string text;
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                    "-show_entries", "stream=nb_read_frames,width", "-of",
                                    "default=noprint_wrappers=1", Pfad("matte.mov")},
                                   &text));
    EXPECT_NE(text.find("nb_read_frames=1"), std::string::npos) << text;
    EXPECT_NE(text.find("width=17"), std::string::npos) << text;
}

TEST_F(PhotoFormats, PicsFilesHoldAPictureAFrameAndTheirDelay) {
    Bildrec* anim = Gifanimation("three", 3, 12, 9, 4);
    ASSERT_NE(anim, nullptr);
    pvtest::Geoeffnet o{true, anim, {}};
    FSSpec pics = Spec("anim.pics");
    ASSERT_TRUE(Picssichern(o.bild, pics, 0, 128, 1, 0));
    // Appended after the last picture: the delay stays.
    Bildrec* eins = Behalten(pvtest::Testbild(12, 9, 32, [](SInt32, SInt32) { return 0x00FF8800u; }));
    ASSERT_TRUE(Picssichern(eins, pics, 1, 32000, 1, 0));
    // A single picture saved on its own gets the usual delay of 100 ms.
    FSSpec allein = Spec("single.pics");
    ASSERT_TRUE(Picssichern(eins, allein, 0, 128, 1, nullptr));
    {
        const ResFileRefNum vorher = CurResFile();
        const ResFileRefNum fork = FSpOpenResFile(&allein, fsRdPerm);
        ASSERT_NE(fork, -1);
        UseResFile(fork);
        Handle zeit = Get1Resource(FourCC("time"), 128);
        ASSERT_NE(zeit, nullptr);
        ASSERT_EQ(GetHandleSize(zeit), 4);
        const auto* z = reinterpret_cast<const UInt8*>(*zeit);
        EXPECT_EQ(UInt32(z[0]) << 24 | UInt32(z[1]) << 16 | UInt32(z[2]) << 8 | z[3], 100u);
        CloseResFile(fork);
        UseResFile(vorher);
    }
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&pics, &info), noErr);
    EXPECT_EQ(info.fdType, FourCC("PICS"));
    const ResFileRefNum vorher = CurResFile();
    const ResFileRefNum fork = FSpOpenResFile(&pics, fsRdPerm);
    ASSERT_NE(fork, -1);
    UseResFile(fork);
    EXPECT_EQ(Count1Resources(FourCC("PICT")), 4);
    for (SInt16 id = 128; id <= 131; ++id) {
        Handle h = Get1Resource(FourCC("PICT"), id);
        ASSERT_NE(h, nullptr) << id;
        // A version 2 picture of the frame's size: its frame rectangle.
        ASSERT_GE(GetHandleSize(h), 10);
        const auto* p = reinterpret_cast<const UInt8*>(*h);
        EXPECT_EQ((p[8] << 8 | p[9]), 12) << id;
        EXPECT_EQ((p[6] << 8 | p[7]), 9) << id;
    }
    Handle zeit = Get1Resource(FourCC("time"), 128);
    ASSERT_NE(zeit, nullptr);
    ASSERT_EQ(GetHandleSize(zeit), 4);
    const auto* z = reinterpret_cast<const UInt8*>(*zeit);
    EXPECT_EQ(UInt32(z[0]) << 24 | UInt32(z[1]) << 16 | UInt32(z[2]) << 8 | z[3], 250u);
    ResID id = 0;
    ResType typ = 0;
    Str255 name;
    GetResInfo(zeit, &id, &typ, name);
    EXPECT_EQ(name.str(), "Delay between PICTs");
    CloseResFile(fork);
    UseResFile(vorher);
}

// A document that came from a PICS file, saved again after its frame 1 was
// edited: the other frames' pictures are copied byte for byte, frame 1 is
// the image; a source that is gone fails and writes no half file.
TEST_F(PhotoFormats, PicsDocumentSavedAgainKeepsItsOtherPicturesByteForByte) {
    Bildrec* anim = Gifanimation("three", 3, 12, 9, 4);
    ASSERT_NE(anim, nullptr);
    pvtest::Geoeffnet o{true, anim, {}};
    FSSpec quelle = Spec("source.pics");
    ASSERT_TRUE(Picssichern(o.bild, quelle, 0, 128, 1, 0));
    auto bilder = [](FSSpec datei) {
        std::vector<std::vector<UInt8>> inhalt;
        const ResFileRefNum vorher = CurResFile();
        const ResFileRefNum fork = FSpOpenResFile(&datei, fsRdPerm);
        if (fork == -1) return inhalt;
        UseResFile(fork);
        for (SInt16 id = 128; Handle h = Get1Resource(FourCC("PICT"), id); ++id)
            inhalt.emplace_back(reinterpret_cast<const UInt8*>(*h), reinterpret_cast<const UInt8*>(*h) + GetHandleSize(h));
        CloseResFile(fork);
        UseResFile(vorher);
        return inhalt;
    };
    const auto alt = bilder(quelle);
    ASSERT_EQ(alt.size(), 3u);

    Bildrec* doc = Behalten(pvtest::Testbild(12, 9, 32, [](SInt32, SInt32) { return 0x0000FF00u; }));
    doc->Filmtyp = FourCC("PICS");
    doc->Filmaktuellesframe = 1;
    doc->Picsdatei = quelle;
    FSSpec ziel = Spec("again.pics");
    ASSERT_TRUE(Picssichern(doc, ziel, 0, 128, 1, 0));
    const auto neu = bilder(ziel);
    ASSERT_EQ(neu.size(), 3u);
    EXPECT_EQ(neu[0], alt[0]);
    EXPECT_EQ(neu[2], alt[2]);
    EXPECT_NE(neu[1], alt[1]);

    fs::remove(Pfad("source.pics"));
    fs::remove(Pfad("._source.pics"));
    FSSpec weg = Spec("gone.pics");
    EXPECT_FALSE(Picssichern(doc, weg, 0, 128, 1, 0));
    EXPECT_FALSE(fs::exists(Pfad("gone.pics")));
}

// ---- HTML slice pages

Handle Texthandle(const std::string& t) {
    Handle h = NewHandle(Size(t.size()));
    if (h && !t.empty()) std::memcpy(*h, t.data(), t.size());
    return h;
}

TEST_F(PhotoFormats, SlicePageIsWellFormedWithEscapedLinksAndCellsAsImageMagickSeesThem) {
    // A slice in the middle splits the image into three rows and columns.
    Bildrec* b = Behalten(pvtest::Testbild(30, 30, 32, [](SInt32 x, SInt32 y) {
        return (x >= 10 && x < 20 && y >= 10 && y < 20) ? UInt32(x * 8) << 16 | UInt32(y * 8) : 0x00FFFFFFu;
    }));
    Sliceeintrag s{};
    s.rechteck = Rect{10, 10, 20, 20};
    s.text1 = Texthandle("../escape");
    s.text2 = Texthandle("http://example.org/?a=1&b=\"<x>\"");
    b->Slices = NewHandle(Size(sizeof s));
    std::memcpy(*b->Slices, &s, sizeof s);
    b->Sliceanzahl = 1;
    G_origingParameterPtr->Saveonlysliceimages = 0;
    G_origingParameterPtr->Savesliceusefilenameaspath = 0;
    G_origingParameterPtr->Savesliceformat = 1;
    const Str255 alt[3] = {G_prefstrptr->str[kSliceordnerslot], G_prefstrptr->str[kSlicepraefixslot],
                           G_prefstrptr->str[kSlicehintergrundslot]};
    G_prefstrptr->str[kSliceordnerslot] = Str255("");
    G_prefstrptr->str[kSlicepraefixslot] = Str255("cell ");
    G_prefstrptr->str[kSlicehintergrundslot] = Str255("#FFFFFF\"><script>");
    const bool ok = Sliceeinpacken(b, b->Bildgworld, 30, 30, Spec("page.html"), 1, nullptr);
    G_prefstrptr->str[kSliceordnerslot] = alt[0];
    G_prefstrptr->str[kSlicepraefixslot] = alt[1];
    G_prefstrptr->str[kSlicehintergrundslot] = alt[2];
    DisposeHandle(s.text1);
    DisposeHandle(s.text2);
    ASSERT_TRUE(ok);
    const Bytes bytes = pvtool::Lesen(Pfad("page.html"));
    std::string seite(bytes.begin(), bytes.end());
    // Lines end with carriage returns; the texts from outside are escaped.
    EXPECT_EQ(seite.find('\n'), std::string::npos);
    EXPECT_NE(seite.find("<A HREF=\"http://example.org/?a=1&amp;b=&quot;&lt;x&gt;&quot;\">"), std::string::npos);
    EXPECT_NE(seite.find("BGCOLOR=\"#FFFFFF&quot;&gt;&lt;script&gt;\""), std::string::npos);
    EXPECT_EQ(seite.find("<script>"), std::string::npos);
    // Well-formed: every element opened is closed, in order.
    std::vector<std::string> offen;
    const std::regex marke(R"(<(/?)([A-Za-z]+)[^>]*>)");
    for (auto it = std::sregex_iterator(seite.begin(), seite.end(), marke); it != std::sregex_iterator(); ++it) {
        std::string name = (*it)[2];
        for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
        if (name == "IMG") continue;
        if ((*it)[1] == "/") {
            ASSERT_FALSE(offen.empty()) << name;
            EXPECT_EQ(offen.back(), name);
            offen.pop_back();
        } else {
            offen.push_back(name);
        }
    }
    EXPECT_TRUE(offen.empty());
    // Three body rows: full-width cells above and below (span 3), three cells
    // in the slice's band; single-colour cells are BGCOLOR cells, the slice's
    // cell an image whose name is percent-encoded.
    EXPECT_EQ(std::count(seite.begin(), seite.end(), '\r'), std::ptrdiff_t(7 + 3 + 1 + 3 * 3 + 5 + 3));
    EXPECT_NE(seite.find("COLSPAN=\"3\""), std::string::npos);
    EXPECT_NE(seite.find("<IMG SRC=\"cell%206.png\" WIDTH=\"10\" HEIGHT=\"10\">"), std::string::npos);
    EXPECT_NE(seite.find("BGCOLOR=\"#FFFFFF\" COLSPAN=\"3\""), std::string::npos);
    const auto zelle = pvtest::ImageMagickRgba(Pfad("cell 6.png"), Arbeit());
    ASSERT_EQ(zelle.breite, 10);
    Bildrec* mitte = Behalten(pvtest::Testbild(10, 10, 32, [](SInt32 x, SInt32 y) {
        return UInt32((x + 10) * 8) << 16 | UInt32((y + 10) * 8);
    }));
    EXPECT_EQ(pvtest::Abweichung(zelle, Bild(mitte), false), 0);
    EXPECT_TRUE(fs::exists(Pfad("space.gif")));
    EXPECT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, Pfad("space.gif"), "info:"}));
    // Separate files: the slice's own name keeps no folder in it.
    G_origingParameterPtr->Saveonlysliceimages = 1;
    s.text1 = Texthandle("../escape");
    s.text2 = nullptr;
    std::memcpy(*b->Slices, &s, sizeof s);
    EXPECT_TRUE(Sliceeinpacken(b, b->Bildgworld, 30, 30, Spec("ignored.html"), 1, nullptr));
    DisposeHandle(s.text1);
    DisposeHandle(b->Slices);
    b->Slices = nullptr;
    b->Sliceanzahl = 0;
    EXPECT_TRUE(fs::exists(Pfad(".._escape.png")));
    EXPECT_FALSE(fs::exists(Arbeit().parent_path() / "escape.png"));
}

// ---- Sorting imported files

TEST_F(PhotoFormats, ImportedFilesAreSortedWithTheirSideFilesAndReplaceNothing) {
    const fs::path ein = Arbeit() / "card";
    fs::create_directories(ein / "JPG");
    auto Anlegen = [&](const std::string& name, const std::string& inhalt) {
        pvtool::Schreiben(ein / name, Bytes(inhalt.begin(), inhalt.end()));
    };
    Anlegen("photo.jpg", "new");
    Anlegen("photo.xmp", "side");
    Anlegen("README", "x");
    Anlegen("dup.jpg", "mine");
    pvtool::Schreiben(ein / "JPG" / "dup.jpg", Bytes{'o', 'l', 'd'});
    FSSpec f = Spec("card/photo.jpg");
    Sortfileintosubfolderuponextension(f);
    EXPECT_TRUE(fs::exists(ein / "JPG" / "photo.jpg"));
    EXPECT_TRUE(fs::exists(ein / "JPG" / "photo.xmp"));
    EXPECT_EQ(Str255(f.name).str(), "photo.jpg");
    std::string pfad;
    ASSERT_EQ(::pv::files::SpecToPath(f, pfad), noErr);
    EXPECT_EQ(fs::path(pfad), ein / "JPG" / "photo.jpg");
    // A name Mac Roman cannot hold (known by a stand-in name) takes its
    // side file along too.
    const std::string lang = "\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE \xE2\x98\x83";
    Anlegen(lang + ".jpg", "new");
    Anlegen(lang + ".xmp", "side");
    FSSpec fremd{};
    ASSERT_EQ(::pv::files::PathToSpec((ein / (lang + ".jpg")).string(), fremd), noErr);
    Sortfileintosubfolderuponextension(fremd);
    EXPECT_TRUE(fs::exists(ein / "JPG" / (lang + ".jpg")));
    EXPECT_TRUE(fs::exists(ein / "JPG" / (lang + ".xmp")));
    FSSpec ohne = Spec("card/README");
    Sortfileintosubfolderuponextension(ohne);
    EXPECT_TRUE(fs::exists(ein / "README"));
    FSSpec doppelt = Spec("card/dup.jpg");
    Sortfileintosubfolderuponextension(doppelt);
    EXPECT_TRUE(fs::exists(ein / "dup.jpg"));
    EXPECT_EQ(pvtool::Lesen(ein / "JPG" / "dup.jpg"), (Bytes{'o', 'l', 'd'}));

    // By date, 5 March 2009: nested folders with leading zeros, or one
    // folder; a blank wins over a zero.
    struct Fall {
        bool v2;
        SInt32 blank, null;
        fs::path erwartet;
    };
    const Fall faelle[] = {{false, 0, 1, fs::path("2009") / "03" / "05"},
                           {true, 0, 1, fs::path("03_05")},
                           {true, 1, 1, fs::path(" 3_ 5")}};
    int n = 0;
    for (const Fall& fall : faelle) {
        const std::string name = "shot" + std::to_string(n++) + ".jpg";
        Anlegen(name, "x");
        std::tm t{};
        t.tm_year = 109, t.tm_mon = 2, t.tm_mday = 5, t.tm_hour = 12;
        const auto zeit = std::chrono::system_clock::from_time_t(std::mktime(&t));
        fs::last_write_time(ein / name, fs::file_time_type::clock::now() +
                                            (zeit - std::chrono::system_clock::now()));
        G_origingParameterPtr->Browsersortinsubfolderleadingspaces = fall.blank;
        G_origingParameterPtr->Browsersortleadingzeros = fall.null;
        G_origingParameterPtr->Browseraddmonthname = 0;
        FSSpec d = Spec("card/" + name);
        if (fall.v2) Sortfileintosubfolderupondatev2(d);
        else Sortfileintosubfolderupondate(d);
        EXPECT_TRUE(fs::exists(ein / fall.erwartet / name)) << fall.erwartet;
    }
}

// ---- Downloaded camera files

TEST_F(PhotoFormats, DownloadedFilesGetFreeNamesAndNeverReplaceAFile) {
    struct Name {
        const char* camera;
        SInt32 versatz;
        const char* datei;
    };
    for (const Name& n : {Name{"IMG_0042.JPG", 100, "IMG_142.JPG"}, Name{"IMG_0042.JPG", 0, "IMG_0042.JPG"},
                          Name{"", 0, "untitled"}, Name{"a-name-of-forty-characters-long-0001.JPG", 5, "untitled"},
                          Name{"clip.MOV", 1, "clip.MOV"}})
        EXPECT_EQ(::pv::download::Kameraname(n.camera, n.versatz), n.datei) << n.camera;
    EXPECT_EQ(::pv::download::Kameradateityp("a.MOV"), FourCC("MooV"));
    EXPECT_EQ(::pv::download::Kameradateityp("a.jpg"), FourCC("JPEG"));
    EXPECT_EQ(::pv::download::Kameradateityp("a.NEF"), FourCC("????"));
    pvtool::Schreiben(Pfad("DSC1.JPG"), Bytes{'o', 'l', 'd'});
    G_filearr.clear();
    const std::string bytes = "downloaded";
    for (const char* erwartet : {"DSC1_2.JPG", "DSC1_3.JPG"}) {
        FSSpec d = Spec("DSC1.JPG");
        OSErr status = 1;
        PasFileWegschreiben(d, bytes.data(), SInt32(bytes.size()), status);
        EXPECT_EQ(status, noErr);
        EXPECT_EQ(Str255(d.name).str(), erwartet);
        EXPECT_EQ(pvtool::Lesen(Pfad(erwartet)), Bytes(bytes.begin(), bytes.end()));
    }
    EXPECT_EQ(pvtool::Lesen(Pfad("DSC1.JPG")), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(G_filearr.size(), 2u);
    G_filearr.clear();

    // Turned upright by the EXIF orientation: 6 (a quarter turn) is rotated,
    // 7 (turned and mirrored) mirrored across the anti-diagonal, so that it
    // shows as ImageMagick shows the original with its orientation applied;
    // 3 (half a turn) is not.
    G_origingParameterPtr->Digitalcamerarotateafterdownload = 1;
    // A user file named like the download with its last character "#" is
    // neither exchanged nor deleted by the rotation.
    pvtool::Schreiben(Pfad("IMG_6.JP#"), Bytes{'m', 'i', 'n', 'e'});
    for (const auto& [orientierung, breite] : {std::pair{6, 8}, std::pair{7, 8}, std::pair{3, 16}}) {
        SCOPED_TRACE(orientierung);
        const std::string quelle = Pfad("cam" + std::to_string(orientierung) + ".jpg");
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "16x8", "gradient:red-blue", "-fill", "white",
                                        "-draw", "rectangle 0,0 3,1", "-sampling-factor", "1x1", "-quality", "95",
                                        quelle}));
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/exiftool", "-q", "-overwrite_original",
                                        "-Orientation#=" + std::to_string(orientierung), quelle}));
        const std::string aufrecht = Pfad("upright" + std::to_string(orientierung) + ".png");
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, quelle, "-auto-orient", aufrecht}));
        const Bytes jpeg = pvtool::Lesen(quelle);
        FSSpec d = Spec("IMG_" + std::to_string(orientierung) + ".JPG");
        OSErr status = 1;
        PasFileWegschreiben(d, jpeg.data(), SInt32(jpeg.size()), status);
        ASSERT_EQ(status, noErr);
        const pvtest::Rgbabild gespeichert =
            pvtest::ImageMagickRgba(Pfad("IMG_" + std::to_string(orientierung) + ".JPG"), Arbeit());
        EXPECT_EQ(gespeichert.breite, breite);
        if (orientierung != 3) {
            EXPECT_LE(pvtest::Abweichung(gespeichert, pvtest::ImageMagickRgba(aufrecht, Arbeit()), false), 4);
        }
    }
    EXPECT_EQ(pvtool::Lesen(Pfad("IMG_6.JP#")), (Bytes{'m', 'i', 'n', 'e'}));
    G_filearr.clear();
}

// The downloaded JPEG carries the user's IPTC record (also as XMP) and the
// download profile, as exiftool reads them; a camera raw file gets the
// record in its XMP side file and keeps its own bytes; a profile that is
// gone costs no file.
TEST_F(PhotoFormats, DownloadedFilesCarryTheIptcXmpAndProfileExiftoolReads) {
    struct Zurueck {
        AliasHandle alt = G_folderptr->Iccalias;
        ~Zurueck() {
            Iptchdlfreigeben(G_iptchdl);
            if (G_folderptr->Iccalias && G_folderptr->Iccalias != alt) DisposeHandle(G_folderptr->Iccalias);
            G_folderptr->Iccalias = alt;
            G_filearr.clear();
        }
    } zurueck;
    PasSetIPTCVal(G_iptchdl, 0, "Harbour at dawn", 15, true, 1);
    ASSERT_NE(G_iptchdl, nullptr);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsUInt32Number n = 0;
    cmsSaveProfileToMem(srgb, nullptr, &n);
    Bytes profil(n);
    cmsSaveProfileToMem(srgb, profil.data(), &n);
    cmsCloseProfile(srgb);
    pvtool::Schreiben(Pfad("download.icc"), profil);
    ASSERT_EQ(Newaliasfuerfile(Spec("download.icc"), G_folderptr->Iccalias), noErr);
    G_origingParameterPtr->Digitalcameraaddicc = 1;
    G_origingParameterPtr->Digitalcamerarotateafterdownload = 0;

    const std::string quelle = Pfad("cam.jpg");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "24x16", "gradient:red-blue", quelle}));
    const Bytes jpeg = pvtool::Lesen(quelle);
    FSSpec d = Spec("DSC_0007.JPG");
    OSErr status = 1;
    PasFileWegschreiben(d, jpeg.data(), SInt32(jpeg.size()), status);
    ASSERT_EQ(status, noErr);
    std::string text;
    ASSERT_TRUE(pvtool::Programm({"/usr/bin/exiftool", "-s3", "-IPTC:Caption-Abstract", "-XMP-dc:Description",
                                  "-ICC_Profile:ProfileDescription", Pfad("DSC_0007.JPG")},
                                 text));
    EXPECT_EQ(text, "Harbour at dawn\nHarbour at dawn\nsRGB built-in\n");
    EXPECT_EQ(pvtest::ImageMagickRgba(Pfad("DSC_0007.JPG"), Arbeit()).breite, 24);

    // A raw file: the record goes into its XMP side file, its bytes stay.
    const Bytes roh = pvtest::raw::MakeDng({});
    FSSpec r = Spec("DSC_0008.NEF");
    PasFileWegschreiben(r, roh.data(), SInt32(roh.size()), status);
    ASSERT_EQ(status, noErr);
    EXPECT_EQ(pvtool::Lesen(Pfad("DSC_0008.NEF")), roh);
    ASSERT_TRUE(pvtool::Programm({"/usr/bin/exiftool", "-s3", "-XMP-dc:Description", Pfad("DSC_0008.xmp")}, text));
    EXPECT_EQ(text, "Harbour at dawn\n");

    // The profile is gone: the file is still written, listed and whole.
    fs::remove(Pfad("download.icc"));
    FSSpec ohne = Spec("DSC_0009.JPG");
    PasFileWegschreiben(ohne, jpeg.data(), SInt32(jpeg.size()), status);
    ASSERT_EQ(status, noErr);
    EXPECT_EQ(pvtest::ImageMagickRgba(Pfad("DSC_0009.JPG"), Arbeit()).breite, 24);
    EXPECT_EQ(G_filearr.size(), 3u);
    G_origingParameterPtr->Digitalcameraaddicc = 0;
}

// The raw decoder's TIFF has the size dcraw -i -v reports for the file.
TEST_F(PhotoFormats, RawFileBecomesTheTiffDcrawDescribes) {
    if (!pvtool::Vorhanden("/usr/bin/dcraw")) GTEST_SKIP() << "dcraw is not installed";
    pvtest::raw::DngOptions o;
    o.width = 40, o.height = 30;
    pvtool::Schreiben(Pfad("raw shot ü.dng"), pvtest::raw::MakeDng(o));
    std::string info;
    ASSERT_TRUE(pvtool::Programm({"/usr/bin/dcraw", "-i", "-v", Pfad("raw shot ü.dng")}, info));
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info, m, std::regex("Output size: +([0-9]+) x ([0-9]+)")));
    FSSpec tiff{};
    ASSERT_TRUE(Dcrawgettiff(Spec("raw shot ü.dng"), tiff));
    std::string pfad;
    ASSERT_EQ(::pv::files::SpecToPath(tiff, pfad), noErr);
    std::string groesse;
    EXPECT_TRUE(pvtool::Programm({"/usr/bin/identify", "-format", "%w x %h %z", pfad}, groesse));
    EXPECT_EQ(groesse, m[1].str() + " x " + m[2].str() + " 16");
    fs::remove(pfad);
    FSSpec nichts{};
    pvtool::Schreiben(Pfad("not raw.dng"), Bytes(64, 'x'));
    EXPECT_FALSE(Dcrawgettiff(Spec("not raw.dng"), nichts));
}

// After the download the files are sorted and handed, each as one argument,
// to the chosen script application; the list is emptied.
TEST_F(PhotoFormats, DownloadPostProcessingSortsAndHandsTheFilesToTheScript) {
    const fs::path skript = Arbeit() / "after download.sh";
    const fs::path liste = Arbeit() / "handed.txt";
    {
        std::ofstream s(skript);
        s << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (liste.string() + ".part") << "'\nmv '"
          << (liste.string() + ".part") << "' '" << liste.string() << "'\n";
    }
    fs::permissions(skript, fs::perms::owner_all);
    AliasHandle alt = G_folderptr->Downloadscript;
    ASSERT_EQ(Newaliasfuerfile(Spec("after download.sh"), G_folderptr->Downloadscript), noErr);
    for (const char* name : {"a $(x).JPG", "b;rm.MOV"}) pvtool::Schreiben(Pfad(name), Bytes{'1'});
    G_filearr = {Spec("a $(x).JPG"), Spec("b;rm.MOV")};
    G_origingParameterPtr->Digitalcameraphotodownloadkind = 3;
    G_origingParameterPtr->Digitalcameraapplyrename = 0;
    G_origingParameterPtr->Digitalcamerausescript = 1;
    Processwithscript();
    EXPECT_TRUE(G_filearr.empty());
    EXPECT_TRUE(fs::exists(Arbeit() / "JPG" / "a $(x).JPG"));
    EXPECT_TRUE(fs::exists(Arbeit() / "MOV" / "b;rm.MOV"));
    for (int i = 0; i < 200 && !fs::exists(liste); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    const Bytes handed = pvtool::Lesen(liste);
    EXPECT_EQ(std::string(handed.begin(), handed.end()),
              (Arbeit() / "JPG" / "a $(x).JPG").string() + "\n" + (Arbeit() / "MOV" / "b;rm.MOV").string() + "\n");
    DisposeHandle(G_folderptr->Downloadscript);
    G_folderptr->Downloadscript = alt;
    G_origingParameterPtr->Digitalcameraphotodownloadkind = 0;
    G_origingParameterPtr->Digitalcamerausescript = 0;
}

// ---- The method choices of the DDS and CEL writers

TEST_F(PhotoFormats, DdsAndCelMethodsDoWhatTheirDialogsSay) {
    // DDS: the first choice is an opaque DXT1 surface, the second keeps one
    // bit of alpha.
    Bildrec* b = Behalten(pvtest::Testbild(8, 8, 32, [](SInt32 x, SInt32) {
        return x < 4 ? 0x00FF0000u : 0xFF00FF00u;  // byte 0 holds the alpha
    }, false, true));
    for (SInt32 methode : {0, 1}) {
        SCOPED_TRACE(methode);
        G_origingParameterPtr->Saveddsmethod = methode;
        const std::string name = "m" + std::to_string(methode) + ".dds";
        ASSERT_TRUE(Ddseinpacken(b, b->Bildgworld, 8, 8, Spec(name), 1, nullptr));
        const auto im = pvtest::ImageMagickRgba(Pfad(name), Arbeit());
        ASSERT_EQ(im.breite, 8);
        const UInt8 links = im.rgba[3];
        EXPECT_EQ(links, methode == 0 ? 255 : 0);
        EXPECT_EQ(im.rgba[4 * 7 + 3], 255);
    }
    // CEL: the first choice writes the cell alone, the second its palette too.
    Bildrec* c = Behalten(pvtest::Testbild(4, 4, 8, [](SInt32 x, SInt32 y) { return UInt32(x + y); }));
    for (SInt32 methode : {1, 2}) {
        SCOPED_TRACE(methode);
        G_origingParameterPtr->Savecelmethod = methode;
        const std::string name = "cell" + std::to_string(methode) + ".cel";
        ASSERT_TRUE(Cel_einpacken(c, c->Bildgworld, 4, 4, Spec(name), 1, nullptr));
        EXPECT_EQ(fs::exists(Pfad("cell" + std::to_string(methode) + ".KCF")), methode == 2);
    }
}

}  // namespace
