// TIFF file surgery: IPTC, XMP and ICC data put into files that ImageMagick
// made (both byte orders, a multi-page file) read back in exiftool and
// libtiff with the pixels unchanged; a tag that has room is overwritten in
// place; the IPTC copy among the Photoshop resources goes; a damaged file is
// repaired from an intact one into a file libtiff reads with the damaged
// file's pixels; the JPEG streams of an old-style JPEG TIFF and of joined
// JFIF files come out as JPEG files djpeg decodes; and every failure leaves
// the files byte for byte as they were.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/external_tools.h"
#include "../support/writer_fixture.h"
#include "formats/core/IfdWalker.h"
#include "formats/tiffjpeg/TiffSurgery.h"
#include "codecs/Iptc.h"
#include "platform/files/WriteFailure.h"
#include "platform/memory/MacMemory.h"

namespace {

using Bytes = std::vector<UInt8>;
using pvtest::FileSandbox;
namespace ifd = pv::formats::ifd;

const char* const kConvert = "/usr/bin/convert";
const char* const kCompare = "/usr/bin/compare";
const char* const kTiffinfo = "/usr/bin/tiffinfo";
const char* const kExiftool = "/usr/bin/exiftool";
const char* const kCjpeg = "/usr/bin/cjpeg";
const char* const kDjpeg = "/usr/bin/djpeg";

bool Werkzeugeda() {
    for (const char* w : {kConvert, kCompare, kTiffinfo, kExiftool, kCjpeg, kDjpeg})
        if (!pvtool::Vorhanden(w)) return false;
    return true;
}

// The entries of IFD0 by tag: type, count and value field.
struct Feld {
    UInt16 typ = 0;
    UInt32 anzahl = 0, wert = 0;
    bool da = false;
};
Feld Eintrag(const Bytes& d, UInt16 tag) {
    pv::bytes::ByteReader r(d.data(), d.size(), d.at(0) == 'I');
    r.skip(4);
    ifd::Directory dir;
    Feld f;
    if (!ifd::ReadDirectory(r, r.u32(), dir)) return f;
    ifd::ForEachEntry(r, dir, [&](const ifd::Entry& e) {
        if (e.tag == tag) f = Feld{e.type, e.count, e.field, true};
        return true;
    });
    return f;
}
std::vector<UInt16> Tags(const Bytes& d) {
    pv::bytes::ByteReader r(d.data(), d.size(), d.at(0) == 'I');
    r.skip(4);
    ifd::Directory dir;
    std::vector<UInt16> tags;
    if (!ifd::ReadDirectory(r, r.u32(), dir)) return tags;
    ifd::ForEachEntry(r, dir, [&](const ifd::Entry& e) {
        tags.push_back(e.tag);
        return true;
    });
    return tags;
}

// libtiff reads every directory and strip without a complaint.
bool Libtiffliest(const std::string& pfad, int& seiten) {
    std::string aus;
    if (!pvtool::Ausfuehren({kTiffinfo, "-D", pfad}, &aus)) return false;
    seiten = 0;
    for (std::size_t p = 0; (p = aus.find("TIFF Directory at offset", p)) != std::string::npos; ++p) ++seiten;
    return seiten > 0;
}

bool Gleichepixel(const std::string& a, const std::string& b) {
    return pvtool::Ausfuehren({kCompare, "-metric", "AE", a, b, "null:"});
}

// The fields' values as exiftool reads them ("-" for a field not there), in
// one run.
std::vector<std::string> Exif(const std::string& pfad, const std::vector<std::string>& felder) {
    std::vector<std::string> a = {kExiftool, "-f", "-s3"};
    for (const std::string& f : felder) a.push_back("-" + f);
    a.push_back(pfad);
    std::string aus;
    pvtool::Ausfuehren(a, &aus);
    std::vector<std::string> werte;
    for (std::size_t p = 0; p < aus.size();) {
        const std::size_t e = aus.find('\n', p);
        werte.push_back(aus.substr(p, e == std::string::npos ? std::string::npos : e - p));
        p = e == std::string::npos ? aus.size() : e + 1;
    }
    return werte;
}
std::string Exif(const std::string& pfad, const std::string& feld) {
    const std::vector<std::string> w = Exif(pfad, std::vector<std::string>{feld});
    return w.empty() || w[0] == "-" ? std::string() : w[0];
}

Bytes Iim(const std::string& text) {
    Bytes b = {0x1C, 0x02, 0x00, 0x00, 0x02, 0x00, 0x04, 0x1C, 0x02, 120, UInt8(text.size() >> 8), UInt8(text.size())};
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

Handle Alshandle(const std::string& s) {
    Handle h = nullptr;
    PtrToHand(s.data(), &h, Size(s.size()));
    return h;
}

class TiffSurgery : public pvtest::WriterTest {
protected:
    void SetUp() override {
        WriterTest::SetUp();
        if (!Werkzeugeda()) GTEST_SKIP() << "ImageMagick, libtiff tools, exiftool or libjpeg tools missing";
    }
    void Bild(const std::string& name, const std::vector<std::string>& optionen) {
        std::vector<std::string> a = {kConvert, "-size", "48x32", "gradient:red-blue", "-fill", "yellow", "-draw",
                                      "circle 20,16 26,16"};
        a.insert(a.end(), optionen.begin(), optionen.end());
        a.push_back(Pfad(name));
        ASSERT_TRUE(pvtool::Ausfuehren(a)) << name;
    }
    Bytes Lesen(const std::string& name) { return pvtool::Lesen(Pfad(name)); }
};

TEST_F(TiffSurgery, IptcAndXmpGoIntoTheFileWithThePixelsUnchanged) {
    const std::string lang = "Hafenbild über dem Kai " + std::string(120, 'x') + ".tif";
    struct Fall {
        std::string name;
        std::vector<std::string> optionen;
        int seiten;
    };
    const Fall faelle[] = {
        {"ii.tif", {"-compress", "lzw", "-set", "comment", "old caption"}, 1},
        {"mm.tif", {"-endian", "MSB", "-compress", "zip"}, 1},
        {lang, {"-compress", "none"}, 1},
        {"pages.tif", {"(", "+clone", "-negate", ")", "-compress", "lzw", "-set", "comment", "old"}, 2},
    };
    Handle iptc = nullptr;
    Initiptchdl(iptc);
    pv::iptc::Textsetzen(Iptcrecholen(iptc)->Caption, "Harbour at dawn");
    Handle xmp = Alshandle(
        "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
        "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
        "xmlns:xmp='http://ns.adobe.com/xap/1.0/'><xmp:Label>Blue</xmp:Label></rdf:Description></rdf:RDF>"
        "</x:xmpmeta><?xpacket end='w'?>");
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Bild(f.name, f.optionen);
        ASSERT_TRUE(pvtool::Ausfuehren({kConvert, Pfad(f.name), Pfad("vorher.miff")}));
        EXPECT_EQ(Iptcintiffeinfuegen(Spec(f.name), iptc, xmp, false), noErr);
        int seiten = 0;
        EXPECT_TRUE(Libtiffliest(Pfad(f.name), seiten));
        EXPECT_EQ(seiten, f.seiten);
        EXPECT_EQ(Exif(Pfad(f.name), {"IPTC:Caption-Abstract", "XMP:Label", "IFD0:ImageDescription"}),
                  (std::vector<std::string>{"Harbour at dawn", "Blue", "-"}));
        for (int i = 0; i < f.seiten; ++i) {
            const std::string seite = "[" + std::to_string(i) + "]";
            EXPECT_TRUE(Gleichepixel(Pfad("vorher.miff") + seite, Pfad(f.name) + seite)) << i;
        }
        // Tags stay in ascending order.
        const std::vector<UInt16> tags = Tags(Lesen(f.name));
        EXPECT_TRUE(std::is_sorted(tags.begin(), tags.end()));
        // No temporary file is left beside it.
        std::string rest;
        for (const auto& e : std::filesystem::directory_iterator(Pfad("")))
            if (e.path().filename() != f.name && e.path().filename() != "vorher.miff") rest += e.path().filename();
        EXPECT_EQ(rest, "");
        std::filesystem::remove(Pfad("vorher.miff"));
        std::filesystem::remove(Pfad(f.name));
    }
    Iptchdlfreigeben(iptc);
    DisposeHandle(xmp);
}

TEST_F(TiffSurgery, ATagWithRoomIsOverwrittenInPlaceAndANewOneJoinsInOrder) {
    Bild("t.tif", {"-compress", "none"});
    const Bytes sechs = Iim(std::string(5988, 'a'));
    const Bytes fuenf = Iim(std::string(4988, 'b'));
    ASSERT_EQ(sechs.size(), 6000u);
    ASSERT_EQ(fuenf.size(), 5000u);
    ASSERT_EQ(Tiffeintrageinfuegen(Spec("t.tif"), sechs.data(), 6000, 33723, 1, 0), noErr);
    const Bytes erst = Lesen("t.tif");
    const Feld alt = Eintrag(erst, 33723);
    ASSERT_TRUE(alt.da);
    EXPECT_EQ(alt.anzahl, 6000u);
    ASSERT_EQ(Tiffeintrageinfuegen(Spec("t.tif"), fuenf.data(), 5000, 33723, 1, 0), noErr);
    const Bytes dann = Lesen("t.tif");
    EXPECT_EQ(dann.size(), erst.size());
    const Feld neu = Eintrag(dann, 33723);
    EXPECT_EQ(neu.anzahl, 5000u);
    EXPECT_EQ(neu.wert, alt.wert);
    EXPECT_EQ(Exif(Pfad("t.tif"), "IPTC:Caption-Abstract"), std::string(4988, 'b'));
    const std::vector<UInt16> tags = Tags(dann);
    EXPECT_TRUE(std::is_sorted(tags.begin(), tags.end()));

    // Four bytes or fewer stand in the entry itself.
    const UInt8 kurz[3] = {'a', 'b', 0};
    ASSERT_EQ(Tiffeintrageinfuegen(Spec("t.tif"), kurz, 3, 305, 2, 0), noErr);
    EXPECT_EQ(Exif(Pfad("t.tif"), "IFD0:Software"), "ab");

    // Removing: the entry goes, the length stays; an absent tag changes nothing.
    const Bytes vorher = Lesen("t.tif");
    ASSERT_EQ(Tiffeintragentfernen(Spec("t.tif"), 305, 0), noErr);
    EXPECT_EQ(Lesen("t.tif").size(), vorher.size());
    EXPECT_FALSE(Eintrag(Lesen("t.tif"), 305).da);
    const Bytes ohne = Lesen("t.tif");
    ASSERT_EQ(Tiffeintragentfernen(Spec("t.tif"), 305, 0), noErr);
    EXPECT_EQ(Lesen("t.tif"), ohne);
    int seiten = 0;
    EXPECT_TRUE(Libtiffliest(Pfad("t.tif"), seiten));
}

TEST_F(TiffSurgery, IptcRecordAmongPhotoshopResourcesIsRemoved) {
    Bild("t.tif", {"-compress", "none"});
    // Resources: 1028 (IPTC, odd size, padded) then 1036 (kept).
    auto ressource = [](UInt16 id, const Bytes& daten) {
        Bytes r = {'8', 'B', 'I', 'M', UInt8(id >> 8), UInt8(id), 0, 0, 0, 0, UInt8(daten.size() >> 8),
                   UInt8(daten.size())};
        r.insert(r.end(), daten.begin(), daten.end());
        if (daten.size() & 1) r.push_back(0);
        return r;
    };
    const Bytes iptcalt = Iim("old record!");
    const Bytes bleibt = ressource(1036, Bytes(40, 7));
    Bytes block = ressource(1028, iptcalt);
    block.insert(block.end(), bleibt.begin(), bleibt.end());
    Bytes d = Lesen("t.tif");
    ASSERT_EQ(pv::tiff::surgery::Eintrageinfuegen(d, block, 34377, 7, false), noErr);
    const Bytes neu = Iim("Harbour");
    ASSERT_EQ(pv::tiff::surgery::Eintrageinfuegen(d, neu, 33723, 1, false), noErr);
    const Feld ps = Eintrag(d, 34377);
    ASSERT_TRUE(ps.da);
    EXPECT_EQ(ps.anzahl, bleibt.size());
    EXPECT_TRUE(std::equal(bleibt.begin(), bleibt.end(), d.begin() + ps.wert));
    pvtool::Schreiben(Pfad("t.tif"), d);
    EXPECT_EQ(Exif(Pfad("t.tif"), "IPTC:Caption-Abstract"), "Harbour");
}

TEST_F(TiffSurgery, ProfileIsAppendedAndReadByLibtiff) {
    const std::string profilpfad = "/usr/share/color/icc/ghostscript/srgb.icc";
    if (!std::filesystem::exists(profilpfad)) GTEST_SKIP() << "no sRGB profile";
    const Bytes profil = pvtool::Lesen(profilpfad);
    Bild("p.tif", {"-compress", "lzw"});
    ASSERT_TRUE(pvtool::Ausfuehren({kConvert, Pfad("p.tif"), Pfad("vorher.miff")}));
    const auto groesse = std::filesystem::file_size(Pfad("p.tif"));
    ASSERT_EQ(Insertprofilintotif(Spec("p.tif"), profil.data(), SInt32(profil.size()), 0, FourCC("TIFF"),
                                  FourCC("PXVN")),
              noErr);
    EXPECT_GE(std::filesystem::file_size(Pfad("p.tif")), groesse + profil.size());
    const Bytes d = Lesen("p.tif");
    const Feld f = Eintrag(d, 34675);
    ASSERT_TRUE(f.da);
    EXPECT_EQ(f.typ, 7);
    ASSERT_EQ(f.anzahl, profil.size());
    EXPECT_TRUE(std::equal(profil.begin(), profil.end(), d.begin() + f.wert));
    std::string aus;
    ASSERT_TRUE(pvtool::Ausfuehren({kTiffinfo, Pfad("p.tif")}, &aus));
    EXPECT_NE(aus.find("ICC Profile: <present>, " + std::to_string(profil.size()) + " bytes"), std::string::npos)
        << aus;
    EXPECT_TRUE(Gleichepixel(Pfad("vorher.miff"), Pfad("p.tif")));
}

TEST_F(TiffSurgery, FailuresLeaveTheFileAsItWas) {
    Bild("t.tif", {"-compress", "lzw"});
    const Bytes tiff = Lesen("t.tif");
    const Bytes daten = Iim("Harbour");
    pv::alerts::AnswerAlertsWith(0);

    // Files the surgery refuses.
    Bytes kaputt = tiff;  // IFD0 past the end
    kaputt[4] = kaputt[5] = kaputt[6] = kaputt[7] = 0x7F;
    const std::size_t ifd0 = std::size_t(tiff[4]) | std::size_t(tiff[5]) << 8 | std::size_t(tiff[6]) << 16;
    ASSERT_LT(ifd0 + 20, tiff.size());
    Bytes abgeschnitten(tiff.begin(), tiff.begin() + std::ptrdiff_t(ifd0 + 20));  // directory cut off
    Bytes bigtiff = tiff;
    bigtiff[2] = 43;
    const Bytes text = {'h', 'e', 'l', 'l', 'o', ' ', 't', 'i', 'f', 'f', ' ', 'f', 'i', 'l', 'e'};
    for (const Bytes* b : std::vector<const Bytes*>{&kaputt, &abgeschnitten, &bigtiff, &text}) {
        pvtool::Schreiben(Pfad("x.tif"), *b);
        testing::internal::CaptureStderr();
        EXPECT_EQ(Tiffeintrageinfuegen(Spec("x.tif"), daten.data(), SInt32(daten.size()), 33723, 1, 0),
                  kTiffsurgerykeintiff);
        EXPECT_EQ(Tiffeintragentfernen(Spec("x.tif"), 256, 0), kTiffsurgerykeintiff);
        const std::string meldung = testing::internal::GetCapturedStderr();
        EXPECT_NE(meldung.find("x.tif is not a TIFF file whose tags can be changed"), std::string::npos) << meldung;
        EXPECT_EQ(Lesen("x.tif"), *b);
    }
    // A missing file.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Tiffeintragentfernen(Spec("none.tif"), 256, 0), fnfErr);
    testing::internal::GetCapturedStderr();

    // A write that fails part way: the file and its folder stay as they were.
    for (SInt64 nach : {SInt64(0), SInt64(100), SInt64(tiff.size() - 1), SInt64(tiff.size() + 10)}) {
        SCOPED_TRACE(nach);
        pv::files::InjectWriteFailureAfter(nach);
        testing::internal::CaptureStderr();
        EXPECT_NE(Tiffeintrageinfuegen(Spec("t.tif"), daten.data(), SInt32(daten.size()), 33723, 1, 0), noErr);
        testing::internal::GetCapturedStderr();
        pv::files::ClearWriteFailureInjection();
        EXPECT_EQ(Lesen("t.tif"), tiff);
        std::size_t dateien = 0;
        for (const auto& e : std::filesystem::directory_iterator(Pfad(""))) dateien += e.is_regular_file() ? 1 : 0;
        EXPECT_EQ(dateien, 2u);  // t.tif and x.tif
    }
    // Permissions and identity stay with the file after a change.
    chmod(Pfad("t.tif").c_str(), 0640);
    struct stat vor {};
    stat(Pfad("t.tif").c_str(), &vor);
    EXPECT_EQ(Tiffeintrageinfuegen(Spec("t.tif"), daten.data(), SInt32(daten.size()), 33723, 1, 0), noErr);
    struct stat nach {};
    stat(Pfad("t.tif").c_str(), &nach);
    EXPECT_EQ(nach.st_mode & 0777, 0640u);
}

TEST_F(TiffSurgery, RepairTakesTheDamagedPixelsAndTheIntactDirectory) {
    // Two uncompressed files of one layout; the directory sits behind the
    // pixels, in the second half.
    Bild("a.tif", {"-compress", "none", "-depth", "8", "-type", "TrueColor"});
    ASSERT_TRUE(pvtool::Ausfuehren({kConvert, "-size", "48x32", "plasma:", "-seed", "3", "-compress", "none", "-depth",
                                    "8", "-type", "TrueColor", Pfad("b.tif")}));
    Bytes a = Lesen("a.tif");
    const Bytes b = Lesen("b.tif");
    ASSERT_EQ(a.size(), b.size());
    ASSERT_TRUE(pvtool::Ausfuehren({kConvert, Pfad("a.tif"), Pfad("a.miff")}));
    // Damage: the header and the directory of a are gone.
    const UInt32 ifd = UInt32(a[4]) | UInt32(a[5]) << 8 | UInt32(a[6]) << 16 | UInt32(a[7]) << 24;
    ASSERT_GT(ifd, a.size() / 2);
    std::fill(a.begin(), a.begin() + 8, UInt8(0));
    std::fill(a.begin() + ifd, a.end(), UInt8(0xEE));
    FileSandbox::Mkdir(Pfad("out"));
    pvtool::Schreiben(Pfad("a.tif"), a);
    FSSpec ordner = Spec("out/x");
    ordner.name = Str63();
    ASSERT_EQ(Repairtiff(Spec("a.tif"), ordner, Spec("b.tif")), noErr);
    int seiten = 0;
    EXPECT_TRUE(Libtiffliest(Pfad("out/a.tif"), seiten));
    EXPECT_TRUE(Gleichepixel(Pfad("a.miff"), Pfad("out/a.tif")));
    EXPECT_EQ(Lesen("a.tif"), a);  // the damaged file is only read

    // Refusals: nothing is written.
    struct Fall {
        Bytes intakt;
        Bytes beschaedigt;
        OSErr status;
    };
    Bytes vorn = b;  // the directory in the first half
    vorn[4] = 8;
    vorn[5] = vorn[6] = vorn[7] = 0;
    const Fall faelle[] = {
        {Bytes(b.size(), 'x'), a, -1},
        {vorn, a, -2},
        {b, Bytes(a.begin(), a.end() - 1), -3},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.status);
        pvtool::Schreiben(Pfad("i.tif"), f.intakt);
        pvtool::Schreiben(Pfad("d.tif"), f.beschaedigt);
        EXPECT_EQ(Repairtiff(Spec("d.tif"), ordner, Spec("i.tif")), f.status);
        EXPECT_FALSE(std::filesystem::exists(Pfad("out/d.tif")));
    }
}

TEST_F(TiffSurgery, JpegStreamsComeOutAsFilesDjpegDecodes) {
    // Two JFIF files made by cjpeg.
    for (const char* n : {"1", "2"}) {
        ASSERT_TRUE(pvtool::Ausfuehren({kConvert, "-size", std::string(n) == "1" ? "40x24" : "16x16",
                                        "gradient:green-white", Pfad(std::string("p") + n + ".ppm")}));
        ASSERT_TRUE(pvtool::Ausfuehren({kCjpeg, "-quality", "90", Pfad(std::string("p") + n + ".ppm")},
                                       Pfad(std::string("j") + n + ".jpg")));
    }
    const Bytes j1 = Lesen("j1.jpg"), j2 = Lesen("j2.jpg");

    // An old-style JPEG TIFF: the whole JFIF stream behind the header, the
    // directory after it (JPEGInterchangeFormat and its length).
    Bytes t = {'I', 'I', 42, 0, 0, 0, 0, 0};
    t.insert(t.end(), j1.begin(), j1.end());
    if (t.size() & 1) t.push_back(0);
    const UInt32 ifd = UInt32(t.size());
    t[4] = UInt8(ifd);
    t[5] = UInt8(ifd >> 8);
    t[6] = UInt8(ifd >> 16);
    t[7] = UInt8(ifd >> 24);
    auto eintrag = [&](UInt16 tag, UInt16 typ, UInt32 anzahl, UInt32 wert) {
        for (UInt32 v : {UInt32(tag), UInt32(typ)}) t.insert(t.end(), {UInt8(v), UInt8(v >> 8)});
        for (UInt32 v : {anzahl, wert}) t.insert(t.end(), {UInt8(v), UInt8(v >> 8), UInt8(v >> 16), UInt8(v >> 24)});
    };
    t.insert(t.end(), {7, 0});
    eintrag(256, 3, 1, 40);
    eintrag(257, 3, 1, 24);
    eintrag(259, 3, 1, 6);
    eintrag(262, 3, 1, 6);
    eintrag(277, 3, 1, 3);
    eintrag(513, 4, 1, 8);
    eintrag(514, 4, 1, UInt32(j1.size()));
    t.insert(t.end(), {0, 0, 0, 0});
    pvtool::Schreiben(Pfad("old.tif"), t);

    FileSandbox::Mkdir(Pfad("out"));
    FSSpec ziel = Spec("out/x");
    ziel.name = Str63();
    ASSERT_EQ(Splitjpegstream(Spec("old.tif"), ziel), noErr);
    EXPECT_EQ(pvtool::Lesen(Pfad("out/old_1.JPG")), j1);  // cut at its end of image
    EXPECT_FALSE(std::filesystem::exists(Pfad("out/old_2.JPG")));
    std::string a, b;
    ASSERT_TRUE(pvtool::Ausfuehren({kDjpeg, "-pnm", Pfad("out/old_1.JPG")}, &a));
    ASSERT_TRUE(pvtool::Ausfuehren({kDjpeg, "-pnm", Pfad("j1.jpg")}, &b));
    EXPECT_EQ(a, b);

    // Two joined JFIF files with junk around them give two files; the target
    // name gives the base.
    Bytes zwei(300, 'j');
    zwei.insert(zwei.end(), j1.begin(), j1.end());
    zwei.insert(zwei.end(), j2.begin(), j2.end());
    zwei.insert(zwei.end(), 50, 'z');
    pvtool::Schreiben(Pfad("zwei.bin"), zwei);
    ASSERT_EQ(Splitjpegstream(Spec("zwei.bin"), Spec("out/Harbour.jpg")), noErr);
    EXPECT_EQ(pvtool::Lesen(Pfad("out/Harbour_1.JPG")), j1);
    EXPECT_EQ(pvtool::Lesen(Pfad("out/Harbour_2.JPG")), j2);
    EXPECT_FALSE(std::filesystem::exists(Pfad("out/Harbour_3.JPG")));
    // Each stream makes a new file: a file that has the name already stays
    // as it was, and the stream after it still gets its own number.
    pvtool::Schreiben(Pfad("out/Harbour_1.JPG"), Bytes{'m', 'i', 'n', 'e'});
    std::filesystem::remove(Pfad("out/Harbour_2.JPG"));
    std::vector<std::string> behalten;
    ASSERT_EQ(Splitjpegstream(Spec("zwei.bin"), Spec("out/Harbour.jpg"), &behalten), noErr);
    EXPECT_EQ(behalten, std::vector<std::string>{"Harbour_1.JPG"}) << "the caller is told of the file kept";
    EXPECT_EQ(pvtool::Lesen(Pfad("out/Harbour_1.JPG")), (Bytes{'m', 'i', 'n', 'e'}));
    EXPECT_EQ(pvtool::Lesen(Pfad("out/Harbour_2.JPG")), j2);
    // A target name in another script (known by a stand-in name) names the
    // files with its own characters.
    {
        const std::string kyrillisch = "\xD0\x93\xD0\xB0\xD0\xB2\xD0\xB0\xD0\xBD\xD1\x8C";
        FSSpec fremd{};
        const OSErr e = pv::files::PathToSpec(Pfad("out/" + kyrillisch + ".jpg"), fremd);
        ASSERT_TRUE(e == noErr || e == fnfErr);
        ASSERT_EQ(Splitjpegstream(Spec("zwei.bin"), fremd), noErr);
        EXPECT_EQ(pvtool::Lesen(Pfad("out/" + kyrillisch + "_1.JPG")), j1);
        EXPECT_EQ(pvtool::Lesen(Pfad("out/" + kyrillisch + "_2.JPG")), j2);
    }

    // A second "JFIF" less than 200 bytes after a start does not start a
    // stream; a "JFIF" in the last three bytes is no match; no stream: -1.
    const auto nah = pv::tiff::surgery::Jpegstroeme(Bytes{0xFF, 0xD8, 'J', 'F', 'I', 'F', 0xFF, 0xD8, 'J', 'F', 'I', 'F'});
    EXPECT_EQ(nah.size(), 1u);
    EXPECT_TRUE(pv::tiff::surgery::Jpegstroeme(Bytes{0xFF, 0xD8, 'J', 'F', 'I'}).empty());
    pvtool::Schreiben(Pfad("leer.bin"), Bytes(500, 0xFF));
    EXPECT_EQ(Splitjpegstream(Spec("leer.bin"), ziel), -1);
}

}  // namespace
