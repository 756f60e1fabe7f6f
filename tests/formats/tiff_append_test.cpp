// Appending a page to a TIFF file: pages joined in both byte orders read back
// page by page in libtiff and ImageMagick; the appended directory's offsets
// are rebased (values, StripOffsets arrays) and its byte counts are not; an
// odd-length target gets a pad byte; and every failure (different byte
// orders, damaged files, a write that fails part way) leaves the target
// byte for byte as it was.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "../platform/graphics/image_test_support.h"
#include "../support/external_tools.h"
#include "../support/writer_fixture.h"
#include "bridges/PrvGWorld.h"
#include "formats/tiffjpeg/TiffWriterDetail.h"
#include "formats/tiffjpeg/TiffWriting.h"
#include "foundation/Alerts.h"
#include "foundation/Geometry.h"
#include "platform/files/WriteFailure.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

using Bytes = std::vector<UInt8>;
using pvtest::FileSandbox;

const char* const kTiffinfo = "/usr/bin/tiffinfo";

UInt32 U16(const Bytes& d, std::size_t p, bool intel) {
    return intel ? UInt32(d.at(p)) | UInt32(d.at(p + 1)) << 8 : UInt32(d.at(p)) << 8 | UInt32(d.at(p + 1));
}
UInt32 U32(const Bytes& d, std::size_t p, bool intel) {
    return intel ? U16(d, p, true) | U16(d, p + 2, true) << 16 : U16(d, p, false) << 16 | U16(d, p + 2, false);
}
void Setze32(Bytes& d, std::size_t p, UInt32 w, bool intel) {
    for (int k = 0; k < 4; ++k) d.at(p + k) = UInt8(intel ? w >> (8 * k) : w >> (24 - 8 * k));
}

// The offsets of the directories of the chain.
std::vector<UInt32> Verzeichnisse(const Bytes& d) {
    const bool intel = d.at(0) == 'I';
    std::vector<UInt32> liste;
    for (UInt32 p = U32(d, 4, intel); p != 0 && liste.size() < 100; p = U32(d, p + 2 + 12 * U16(d, p, intel), intel))
        liste.push_back(p);
    return liste;
}

// Entry `tag` of the directory at `ifd`: its value field's position.
std::size_t Feldposition(const Bytes& d, UInt32 ifd, UInt16 tag) {
    const bool intel = d.at(0) == 'I';
    const UInt32 n = U16(d, ifd, intel);
    for (UInt32 i = 0; i < n; ++i)
        if (U16(d, ifd + 2 + 12 * i, intel) == tag) return ifd + 2 + 12 * i + 8;
    ADD_FAILURE() << "no tag " << tag;
    return 0;
}

// The page count libtiff sees, with nothing on standard error.
int Tiffinfoseiten(const std::string& pfad) {
    std::string aus;
    // A damaged file shows as a non-zero exit or a missing page.
    if (!pvtool::Ausfuehren({kTiffinfo, "-D", pfad}, &aus)) return -1;
    int n = 0;
    for (std::size_t p = 0; (p = aus.find("TIFF Directory at offset", p)) != std::string::npos; ++p) ++n;
    return n;
}

struct Seite {
    SInt16 tiefe;
    SInt32 breite, hoehe;
    SInt32 methode;
};

class TiffAppend : public pvtest::WriterTest {
protected:
    void SetUp() override {
        WriterTest::SetUp();
        Parameterrec& p = *G_origingParameterPtr;
        p.Savetiffphotometric = -1;
        p.Savetiffcom = p.Savetiffexif = p.Savetiffiptc = p.Savetifficc = p.Savetiffembedxmp = p.Savetiffpathes = 0;
        p.Savetiff16bit = 0;
    }

    // Writes a page of the kind; returns what ImageMagick should read.
    Bytes Seiteschreiben(const Seite& s, const std::string& name, bool gross) {
        Bildrec* b = nullptr;
        Initbildptr(b);
        Behalten(b);
        b->Bildbreite = s.breite;
        b->Bildhoehe = s.hoehe;
        b->Bildtiefe = s.tiefe;
        b->Farbmodus = 4;
        for (int i = 0; i < 256; ++i)
            b->Bildpalette[i] = RGBColor{UInt16(i * 257), UInt16(((i * 91) & 255) * 257), UInt16((255 - i) * 257)};
        if (s.tiefe == 8 || s.tiefe == 1) Graustufenpalettesetzen(b->Bildpalette, s.tiefe, false);
        EXPECT_EQ(PrvNewGWorld(&b->Bildgworld, s.breite, s.hoehe, s.tiefe, nullptr), 0);
        Bytes rgba;
        {
            pv::bridges::GWorldLock sperre(b->Bildgworld);
            auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(b->Bildgworld));
            for (SInt32 y = 0; y < s.hoehe; ++y)
                for (SInt32 x = 0; x < s.breite; ++x) {
                    UInt8* z = basis + y * PrvGetRowBytes(b->Bildgworld);
                    if (s.tiefe == 32) {
                        const UInt8 r = UInt8(x * 31 + y), g = UInt8(y * 17), bl = UInt8(x * y + 3);
                        z[4 * x] = 0;
                        z[4 * x + 1] = r;
                        z[4 * x + 2] = g;
                        z[4 * x + 3] = bl;
                        rgba.insert(rgba.end(), {r, g, bl, 255});
                    } else {
                        const int n = 1 << s.tiefe;
                        const int v = (x * 5 + y * 3) % n;
                        const int pro = 8 / s.tiefe;
                        z[x / pro] = UInt8(z[x / pro] | v << (8 - s.tiefe * (x % pro + 1)));
                        const RGBColor& c = b->Bildpalette[v];
                        rgba.insert(rgba.end(), {UInt8(c.red >> 8), UInt8(c.green >> 8), UInt8(c.blue >> 8), 255});
                    }
                }
        }
        Parameterrec& p = *G_origingParameterPtr;
        p.Savetiffmethod = SInt16(s.methode);
        p.Savetiffendianess = gross ? 1 : 0;
        p.Savetiffusestriping = 1;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(Tiffschreiben(b, b->Bildgworld, s.breite, s.hoehe, Spec(name), 72, 72, 1, nullptr, Str255()));
        testing::internal::GetCapturedStderr();
        return rgba;
    }
    // Interactive, so that messages reach standard error.
    bool Anfuegen(const std::string& quelle, const std::string& ziel, bool loeschen = false) {
        testing::internal::CaptureStderr();
        const bool ok = pv::tiff::detail::Tiffanfuegenmitergebnis(Spec(quelle), Spec(ziel), 0, loeschen);
        meldungen_ = testing::internal::GetCapturedStderr();
        return ok;
    }

    std::string meldungen_;
};

TEST_F(TiffAppend, PagesJoinedInBothByteOrdersReadBackPerPage) {
    const bool werkzeuge = pvtool::Vorhanden(kTiffinfo) && pvtool::Vorhanden(pvtool::kConvert);
    const Seite seiten[] = {{8, 5, 4, 1}, {32, 7, 3, 4}, {4, 6, 5, 2}, {1, 19, 2, 3}};
    for (bool gross : {false, true}) {
        SCOPED_TRACE(gross ? "MM" : "II");
        std::vector<Bytes> erwartet;
        erwartet.push_back(Seiteschreiben(seiten[0], "multi.tif", gross));
        for (std::size_t i = 1; i < std::size(seiten); ++i) {
            erwartet.push_back(Seiteschreiben(seiten[i], "page.tif", gross));
            const Bytes quelle = pvgraf::ReadBytes(Pfad("page.tif"));
            const Bytes vorher = pvgraf::ReadBytes(Pfad("multi.tif"));
            const std::vector<UInt32> alt = Verzeichnisse(vorher);
            ASSERT_TRUE(Anfuegen("page.tif", "multi.tif", i % 2 == 0)) << meldungen_;
            EXPECT_EQ(FileSandbox::Exists(Pfad("page.tif")), i % 2 != 0);  // deleted only when asked
            const Bytes nachher = pvgraf::ReadBytes(Pfad("multi.tif"));
            // The old bytes stay; the new page is linked from the last of
            // the old directories; the source follows without its header.
            const std::size_t basis = vorher.size() + vorher.size() % 2;
            ASSERT_EQ(nachher.size(), basis + quelle.size() - 8);
            const std::vector<UInt32> neu = Verzeichnisse(nachher);
            ASSERT_EQ(neu.size(), i + 1);
            EXPECT_TRUE(std::equal(alt.begin(), alt.end(), neu.begin()));
            EXPECT_EQ(neu.back(), basis + U32(quelle, 4, !gross) - 8);
            // Rebased: the resolution's offset and each strip offset;
            // byte counts unchanged.
            const UInt32 qifd = U32(quelle, 4, !gross);
            EXPECT_EQ(U32(nachher, Feldposition(nachher, neu.back(), 282), !gross),
                      basis + U32(quelle, Feldposition(quelle, qifd, 282), !gross) - 8);
            const std::size_t qo = Feldposition(quelle, qifd, 273), no = Feldposition(nachher, neu.back(), 273);
            const UInt32 streifen = U32(quelle, qo - 4, !gross);
            for (UInt32 k = 0; k < streifen; ++k) {
                const UInt32 qwert = streifen == 1 ? U32(quelle, qo, !gross) : U32(quelle, U32(quelle, qo, !gross) + 4 * k, !gross);
                const UInt32 nwert =
                    streifen == 1 ? U32(nachher, no, !gross) : U32(nachher, U32(nachher, no, !gross) + 4 * k, !gross);
                EXPECT_EQ(nwert, basis + qwert - 8) << k;
            }
            const std::size_t qc = Feldposition(quelle, qifd, 279), nc = Feldposition(nachher, neu.back(), 279);
            EXPECT_EQ(U32(nachher, nc, !gross) == U32(quelle, qc, !gross), streifen == 1);
        }
        if (!werkzeuge) continue;
        EXPECT_EQ(Tiffinfoseiten(Pfad("multi.tif")), int(std::size(seiten)));
        for (std::size_t i = 0; i < std::size(seiten); ++i)
            EXPECT_EQ(pvgraf::ConvertToRGBA(Pfad("multi.tif") + "[" + std::to_string(i) + "]"), erwartet[i]) << i;
    }
}

// A page with an EXIF directory and GPS directory (exiftool writes them):
// their directories and values move with the page, so exiftool finds the
// appended page's date and position (they had pointed into the target's
// bytes).
TEST_F(TiffAppend, AnAppendedPageKeepsItsExifAndGpsDirectories) {
    const char* const exiftool = "/usr/bin/exiftool";
    if (!pvtool::Vorhanden(exiftool)) GTEST_SKIP() << "exiftool is not installed";
    for (bool gross : {false, true}) {
        SCOPED_TRACE(gross ? "MM" : "II");
        Seiteschreiben({32, 9, 7, 1}, "multi.tif", gross);
        const Bytes seite = Seiteschreiben({8, 5, 4, 1}, "page.tif", gross);
        ASSERT_TRUE(pvtool::Ausfuehren({exiftool, "-q", "-overwrite_original", "-DateTimeOriginal=2021:06:05 04:03:02",
                                        "-UserComment=eine Seite", "-GPSLatitude=48.5", "-GPSLatitudeRef=N",
                                        "-GPSLongitude=9.25", "-GPSLongitudeRef=E", Pfad("page.tif")}));
        ASSERT_TRUE(Anfuegen("page.tif", "multi.tif")) << meldungen_;
        std::string aus;
        ASSERT_TRUE(pvtool::Ausfuehren({exiftool, "-a", "-G1", "-s", "-n", "-IFD1:all", "-DateTimeOriginal",
                                        "-UserComment", "-GPSLatitude", "-GPSLongitude", "-validate", "-warning",
                                        Pfad("multi.tif")},
                                       &aus));
        EXPECT_NE(aus.find("DateTimeOriginal                : 2021:06:05 04:03:02"), std::string::npos) << aus;
        EXPECT_NE(aus.find("UserComment                     : eine Seite"), std::string::npos) << aus;
        EXPECT_NE(aus.find("GPSLatitude                     : 48.5"), std::string::npos) << aus;
        EXPECT_NE(aus.find("GPSLongitude                    : 9.25"), std::string::npos) << aus;
        // Two pages (tiffinfo lists the EXIF and GPS directories as well).
        std::string info;
        ASSERT_TRUE(pvtool::Ausfuehren({kTiffinfo, Pfad("multi.tif")}, &info));
        int seiten = 0;
        for (std::size_t p = 0; (p = info.find("=== TIFF directory", p)) != std::string::npos; ++p) ++seiten;
        EXPECT_EQ(seiten, 2) << info;
        if (pvtool::Vorhanden(pvtool::kConvert)) EXPECT_EQ(pvgraf::ConvertToRGBA(Pfad("multi.tif") + "[1]"), seite);
    }
}

TEST_F(TiffAppend, OddLengthTargetGetsAPadByte) {
    Seiteschreiben({8, 3, 3, 1}, "odd.tif", false);
    Bytes ziel = pvgraf::ReadBytes(Pfad("odd.tif"));
    ziel.push_back(0xAB);  // a stray byte at the end makes the length odd
    pvtool::Schreiben(Pfad("odd.tif"), ziel);
    const Bytes erwartet = Seiteschreiben({32, 4, 2, 1}, "p.tif", false);
    const Bytes quelle = pvgraf::ReadBytes(Pfad("p.tif"));
    ASSERT_TRUE(Anfuegen("p.tif", "odd.tif")) << meldungen_;
    const Bytes d = pvgraf::ReadBytes(Pfad("odd.tif"));
    ASSERT_EQ(d.size(), ziel.size() + 1 + quelle.size() - 8);
    // The stray byte stays; the strip of the appended page starts behind the
    // pad byte, at its old offset rebased.
    EXPECT_EQ(d.at(ziel.size() - 1), 0xAB);
    const std::vector<UInt32> ifds = Verzeichnisse(d);
    ASSERT_EQ(ifds.size(), 2u);
    const UInt32 alt = U32(quelle, Feldposition(quelle, U32(quelle, 4, true), 273), true);
    EXPECT_EQ(U32(d, Feldposition(d, ifds[1], 273), true), ziel.size() + 1 + alt - 8);
    EXPECT_TRUE(std::equal(quelle.begin() + alt, quelle.end(), d.begin() + ziel.size() + 1 + alt - 8));
    if (pvtool::Vorhanden(kTiffinfo) && pvtool::Vorhanden(pvtool::kConvert)) {
        EXPECT_EQ(Tiffinfoseiten(Pfad("odd.tif")), 2);
        EXPECT_EQ(pvgraf::ConvertToRGBA(Pfad("odd.tif") + "[1]"), erwartet);
    }
}

TEST_F(TiffAppend, FailuresLeaveTheTargetUnchanged) {
    Seiteschreiben({8, 6, 5, 3}, "ii.tif", false);
    Seiteschreiben({8, 6, 5, 3}, "ii2.tif", false);
    Seiteschreiben({32, 4, 4, 2}, "mm.tif", true);
    const Bytes ii = pvgraf::ReadBytes(Pfad("ii.tif"));
    const Bytes mm = pvgraf::ReadBytes(Pfad("mm.tif"));
    const Bytes ii2 = pvgraf::ReadBytes(Pfad("ii2.tif"));

    // Different byte orders: message 174, nothing changes, nothing deleted.
    EXPECT_FALSE(Anfuegen("mm.tif", "ii.tif", true));
    EXPECT_NE(meldungen_.find("different byte orders"), std::string::npos) << meldungen_;
    EXPECT_EQ(pvgraf::ReadBytes(Pfad("ii.tif")), ii);
    EXPECT_EQ(pvgraf::ReadBytes(Pfad("mm.tif")), mm);

    // Damaged files.
    struct Fall {
        const char* was;
        std::string ziel;  // file name of the target
        Bytes quelle;      // bytes of the source
    };
    Bytes schleife = ii;  // the target's directory points to itself
    {
        const UInt32 ifd = U32(schleife, 4, true);
        Setze32(schleife, ifd + 2 + 12 * U16(schleife, ifd, true), ifd, true);
    }
    pvtool::Schreiben(Pfad("loop.tif"), schleife);
    Bytes weit = ii2;  // the source's directory past its end
    Setze32(weit, 4, UInt32(weit.size() + 100), true);
    Bytes kurz(ii2.begin(), ii2.begin() + 6);  // not even a header
    Bytes array = ii2;  // a directory value far outside the source
    Setze32(array, Feldposition(array, U32(array, 4, true), 273), 0x7FFFFFF0, true);
    Bytes text = {'h', 'e', 'l', 'l', 'o', ' ', 't', 'i', 'f', 'f'};
    const Fall faelle[] = {
        {"target directory loops", "loop.tif", ii2},
        {"source directory beyond the end", "ii.tif", weit},
        {"source shorter than a header", "ii.tif", kurz},
        {"strip offset outside the source", "ii.tif", array},
        {"source is not TIFF", "ii.tif", text},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        pvtool::Schreiben(Pfad("src.tif"), f.quelle);
        const Bytes vorher = pvgraf::ReadBytes(Pfad(f.ziel));
        EXPECT_FALSE(Anfuegen("src.tif", f.ziel, true));
        EXPECT_EQ(pvgraf::ReadBytes(Pfad(f.ziel)), vorher);
        EXPECT_TRUE(FileSandbox::Exists(Pfad("src.tif")));
    }
    // A target that is not TIFF.
    pvtool::Schreiben(Pfad("plain.txt"), text);
    EXPECT_FALSE(Anfuegen("ii2.tif", "plain.txt"));
    EXPECT_EQ(pvgraf::ReadBytes(Pfad("plain.txt")), text);
    // A missing source.
    EXPECT_FALSE(Anfuegen("nothing.tif", "ii.tif"));
    EXPECT_EQ(pvgraf::ReadBytes(Pfad("ii.tif")), ii);
}

TEST_F(TiffAppend, WriteFailureKeepsTargetByteIdentical) {
    Seiteschreiben({32, 30, 20, 1}, "t.tif", true);
    Seiteschreiben({32, 30, 20, 3}, "s.tif", true);
    const Bytes ziel = pvgraf::ReadBytes(Pfad("t.tif"));
    const Bytes quelle = pvgraf::ReadBytes(Pfad("s.tif"));
    for (SInt64 nach : {SInt64(0), SInt64(1), SInt64(8), SInt64(ziel.size() - 1), SInt64(ziel.size() + 100),
                        SInt64(ziel.size() + quelle.size() - 9)}) {
        SCOPED_TRACE(nach);
        pv::files::InjectWriteFailureAfter(nach);
        EXPECT_FALSE(Anfuegen("s.tif", "t.tif", true));
        pv::files::ClearWriteFailureInjection();
        EXPECT_EQ(pvgraf::ReadBytes(Pfad("t.tif")), ziel);
        EXPECT_EQ(pvgraf::ReadBytes(Pfad("s.tif")), quelle);
    }
    // Without a failure the same append succeeds.
    EXPECT_TRUE(Anfuegen("s.tif", "t.tif", true));
    EXPECT_FALSE(FileSandbox::Exists(Pfad("s.tif")));
    EXPECT_EQ(Verzeichnisse(pvgraf::ReadBytes(Pfad("t.tif"))).size(), 2u);
}

}  // namespace
