// The readers of JPEG streams behind a header of their own: SNX, J6I, HPI,
// CAM, PSF, the sub-JPEG search, and SFW and PWP (whose marker repair
// belongs to the codec modules). Each container is built here around a
// cjpeg-made stream and must give djpeg's pixels of that stream (float DCT, as the reader decodes).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "foundation/NewImage.h"
#include "foundation/SmallUtilities.h"
#include "foundation/StandInCallLog.h"
#include "foundation/file_sandbox.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "reader_messages.h"
#include "support/external_tools.h"
#include "support/image_records.h"
#include "windows/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<UInt8>;
using pvtool::Ausfuehren;
using pvtool::Lesen;
using pvtool::Vorhanden;

const char* const kCjpeg = "/usr/bin/cjpeg";
const char* const kDjpeg = "/usr/bin/djpeg";

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes Nullen(std::size_t n, UInt8 wert = 0) { return Bytes(n, wert); }
Bytes Be16(unsigned v) { return {UInt8(v >> 8), UInt8(v)}; }
Bytes Be32(UInt32 v) { return {UInt8(v >> 24), UInt8(v >> 16), UInt8(v >> 8), UInt8(v)}; }
Bytes Le32(UInt32 v) { return {UInt8(v), UInt8(v >> 8), UInt8(v >> 16), UInt8(v >> 24)}; }

// Samples of a picture: red, green, blue per pixel, top row first.
struct Rgb {
    int breite = 0, hoehe = 0;
    Bytes werte;
};

Rgb Ppmlesen(const Bytes& d) {
    Rgb b;
    std::size_t pos = 2;
    auto zahl = [&]() {
        while (pos < d.size() && std::isspace(d[pos])) ++pos;
        int v = 0;
        while (pos < d.size() && std::isdigit(d[pos])) v = v * 10 + (d[pos++] - '0');
        return v;
    };
    if (d.size() < 2 || d[0] != 'P' || d[1] != '6') return b;
    b.breite = zahl();
    b.hoehe = zahl();
    zahl();
    ++pos;
    const std::size_t n = std::size_t(b.breite) * std::size_t(b.hoehe) * 3;
    if (pos + n <= d.size()) b.werte.assign(d.begin() + std::ptrdiff_t(pos), d.begin() + std::ptrdiff_t(pos + n));
    return b;
}

Rgb Auslesen(Bildrec* r) {
    Rgb b;
    if (!r->Bildgworld || PrvGetPixelDepth(r->Bildgworld) != 32) return b;
    b.breite = r->Bildbreite;
    b.hoehe = r->Bildhoehe;
    pv::bridges::GWorldLock sperre(r->Bildgworld);
    const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(r->Bildgworld));
    const SInt32 zeile = PrvGetRowBytes(r->Bildgworld);
    for (int y = 0; y < b.hoehe; ++y)
        for (int x = 0; x < b.breite; ++x)
            for (int c = 1; c < 4; ++c) b.werte.push_back(basis[std::ptrdiff_t(zeile) * y + 4 * x + c]);
    return b;
}

class JpegContainers : public testing::Test {
protected:
    void SetUp() override {
        if (!Vorhanden(kCjpeg) || !Vorhanden(kDjpeg)) GTEST_SKIP() << "the libjpeg tools are not installed";
        gespeichert_ = *G_origingParameterPtr;
        G_origingParameterPtr->Miscverboseconsole = 0;
        G_origingParameterPtr->Openjpegjpegstream = 0;
        G_origingParameterPtr->Openexifoverwritejpeg = 0;
        ordner_ = box_.Path("work");
    }
    void TearDown() override {
        for (Bildrec* b : bilder_) Fensterinhaltloeschen(b);
        *G_origingParameterPtr = gespeichert_;
    }

    // A cjpeg-made stream of a w x h picture (its pattern picked by `art`).
    Bytes Jpeg(int w, int h, int art = 0) {
        std::string ppm = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c) ppm += char((x * (7 + art) + y * 11 + c * 50 + (x * y) % (23 + art)) & 0xFF);
        const fs::path quelle = ordner_ / "quelle.ppm", ziel = ordner_ / "strom.jpg";
        std::ofstream(quelle, std::ios::binary) << ppm;
        EXPECT_TRUE(Ausfuehren({kCjpeg, "-quality", "90", quelle.string()}, ziel.string()));
        return Lesen(ziel);
    }
    Rgb Djpeg(const Bytes& jpeg) {
        const fs::path p = ordner_ / "ref.jpg", aus = ordner_ / "ref.ppm";
        pvtool::Schreiben(p, jpeg);
        EXPECT_TRUE(Ausfuehren({kDjpeg, "-dct", "float", "-ppm", p.string()}, aus.string()));
        return Ppmlesen(Lesen(aus));
    }

    Bildrec* Neu() {
        Bildrec* b = nullptr;
        Initbildptr(b);
        Initfuerneuesbild(b);
        bilder_.push_back(b);
        return b;
    }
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

void Gleich(Bildrec* b, const Rgb& ref) {
    const Rgb ist = Auslesen(b);
    ASSERT_EQ(ist.breite, ref.breite);
    ASSERT_EQ(ist.hoehe, ref.hoehe);
    EXPECT_LE(pvtest::Abweichung(ist.werte, ref.werte), 1);
}

TEST_F(JpegContainers, SnxNeedsItsHeaderAndExtension) {
    const Bytes jpeg = Jpeg(37, 23);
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
        if (!f.ok) continue;
        Gleich(b, Djpeg(jpeg));
        EXPECT_EQ(b->Formatcode, FourCC("SNX "));
        EXPECT_EQ(b->Formatname.str(), "SNX");
    }
}

// A header record with the stream's offset, a date record, the end.
Bytes J6i(const Bytes& jpeg, UInt8 jahr) {
    Bytes kopf = Bytes{0x80, 64} + Text("DSCIM") + Nullen(64 - 7);
    const Bytes o = Be32(128);
    std::copy(o.begin(), o.end(), kopf.begin() + 56);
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
        const std::string kommentar(*b->Kommentarhdl, std::size_t(GetHandleSize(b->Kommentarhdl)));
        EXPECT_NE(kommentar.find(f.datum), std::string::npos) << kommentar;
    }
    // A chain without its end record, and one whose offset is 0.
    Bytes ohneende = J6i(jpeg, 5);
    ohneende[64 + 10] = 0x82;
    Bytes ohneversatz = J6i(jpeg, 5);
    std::fill(ohneversatz.begin() + 56, ohneversatz.begin() + 60, 0);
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
    ASSERT_TRUE(Ausfuehren({pvtool::kConvert, "-size", "10x10", "xc:white", "-size", "10x10", "xc:black",
                            "+append", "-depth", "8", "-type", "Grayscale", maske.string()}));
    const Bytes png = Lesen(maske);
    auto hpi = [&](const Bytes& pngteil) {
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
        EXPECT_EQ(a[2], 0) << "black is opaque";
        EXPECT_EQ(a[15], 255);
    }
    {
        // A broken PNG part: the picture opens without alpha.
        Bytes kaputt = png;
        kaputt.resize(30);
        pvtest::Dateiblock block(hpi(kaputt));
        Bildrec* b = Neu();
        ASSERT_TRUE(Hpiauspacken(b, block.block, block.laenge, Str255("x.hpi"), 1, nullptr));
        EXPECT_EQ(b->Alphagworld, nullptr);
        Gleich(b, Djpeg(jpeg));
    }
    pvtest::Dateiblock block(hpi(png));
    EXPECT_FALSE(Hpiauspacken(Neu(), block.block, block.laenge, Str255("x.jpg"), 1, nullptr));
}

// A CAM file: the directory's entries (type, size) and their blocks.
Bytes Cam(const std::vector<std::pair<UInt16, Bytes>>& eintraege) {
    Bytes d = Be32(0x07204D4D) + Be16(unsigned(eintraege.size()));
    for (const auto& [typ, daten] : eintraege) d = d + Be16(typ) + Be32(UInt32(daten.size())) + Nullen(10);
    for (const auto& e : eintraege) d = d + e.second;
    return d;
}

TEST_F(JpegContainers, CamFindsItsStreamInTheFirstFiveEntries) {
    const Bytes jpeg = Jpeg(33, 17);
    const Rgb ref = Djpeg(jpeg);
    {
        pvtest::Dateiblock block(Cam({{2, Nullen(52 * 36 * 3)}, {9, Nullen(77)}, {4, jpeg}}));
        Bildrec* b = Neu();
        ASSERT_TRUE(Camauspacken(b, block.block, block.laenge, Str255("a.cam"), 1, nullptr));
        Gleich(b, ref);
        EXPECT_EQ(b->Formatcode, FourCC("CAMf"));
    }
    {
        // The older layout: the stream at offset 54.
        Bytes d = Be32(0x07204D4D) + Be16(0);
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
        // Camera-coded data needs the codec modules' rebuild: message 55.
        pvtest::Messages meldungen;
        pvtest::Dateiblock block(Cam({{3, jpeg}}));
        EXPECT_FALSE(Camauspacken(Neu(), block.block, block.laenge, Str255("a.cam"), 1, nullptr));
        EXPECT_NE(meldungen.Text().find(pvtest::Message(55, "a.cam")), std::string::npos) << meldungen.Text();
    }
}

TEST_F(JpegContainers, PsfChoosesItsStreamByThePageCounter) {
    const Bytes erstes = Jpeg(16, 16, 0), zweites = Jpeg(24, 8, 3);
    ASSERT_EQ(erstes[3], 0xE0) << "cjpeg writes a JFIF header";
    Bytes d = Text("FSPA") + Nullen(60) + erstes;
    d.resize(d.size() + 1100, 0);
    d = d + zweites + Nullen(1100);
    Seitenzaehlerrec seite;
    for (const Bytes* erwartet : {&erstes, &zweites}) {
        pvtest::Dateiblock block(d);
        Bildrec* b = Neu();
        FSSpec spec = Spec("a.psf", d);
        ASSERT_TRUE(Psfauspacken(b, block.block, block.laenge, spec, 1, nullptr, &seite));
        Gleich(b, Djpeg(*erwartet));
        EXPECT_EQ(b->Seitenanzahl, 2);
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
    const Bytes datei = Text("some container") + Nullen(286) + jpeg;
    struct Fall {
        const char* name;
        Bytes daten;
        bool strompraeferenz;
        bool ok;
    };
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
        bool merker = true;
        Ptr p = block.block;
        EXPECT_EQ(bool(Subjpegauspacken(b, p, block.laenge, spec, 1, nullptr, merker)), f.ok);
        EXPECT_EQ(merker, !f.ok);
        if (f.ok) Gleich(b, Djpeg(jpeg));
    }
}

// Seattle FilmWorks streams need the codec modules' marker repair, which is
// not there yet: both readers refuse with message 64 instead of decoding
// garbage.
TEST_F(JpegContainers, SfwAndPwpWaitForTheMarkerRepair) {
    pv::standins::ScopedCallLog log;
    pvtest::Messages meldungen;
    const Bytes sfw = Text("SFW94A") + Nullen(200, 0x55);
    pvtest::Dateiblock block(sfw);
    EXPECT_FALSE(Sfwauspacken(Neu(), block.block, block.laenge, Str255("a.sfw"), 0, 1, nullptr));
    EXPECT_NE(meldungen.Text().find(pvtest::Message(64, "a.sfw")), std::string::npos) << meldungen.Text();
    EXPECT_FALSE(Sfwauspacken(Neu(), block.block, block.laenge, Str255("a.jpg"), 0, 1, nullptr));

    // A PWP file: the 24-bit length 12 bytes before each signature.
    Bytes pwp = Nullen(40);
    const Bytes laenge = {UInt8(sfw.size()), 0, 0};
    std::copy(laenge.begin(), laenge.end(), pwp.begin() + 28);
    pwp = pwp + sfw;
    pvtest::Dateiblock pblock(pwp);
    EXPECT_FALSE(Pwpauspacken(Neu(), pblock.block, pblock.laenge, Str255("a.pwp"), 0, 1, nullptr, nullptr));
    EXPECT_GE(std::count_if(log.Calls().begin(), log.Calls().end(),
                            [](const pv::standins::Call& c) { return c.routine == "SfwFixMarkers"; }),
              2);
}

}  // namespace
