// The information texts of an image: dimension texts in every display unit,
// the colour depth, memory and compression texts, the field list of the
// captions, and the EXIF, GPS and IPTC fields of a file made with exiftool,
// compared with exiftool's own reading of it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "codecs/Iptc.h"
#include "foundation/Messages.h"
#include "metadata/Exif.h"
#include "metadata/FileMetadataReaders.h"
#include "metadata/XmpBridge.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/text/TextEncoding.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "support/external_tools.h"
#include "tools/ImageInformationTexts.h"

namespace fs = std::filesystem;

namespace {

// A record without a window, freed with its pixels and metadata.
class InfoTexts : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = *G_origingParameterPtr;
        Initbildptr(b_);
        ASSERT_NE(b_, nullptr);
        b_->Bildbreite = 1000;
        b_->Bildhoehe = 500;
        b_->Bildtiefe = 32;
        b_->Aufloesungx = b_->Aufloesungy = 300;
        b_->Filmtyp = 0x20202020;
        G_origingParameterPtr->Displayunit = 1;
    }
    void TearDown() override {
        PrvDisposeGWorld(&b_->Bildgworld);
        if (b_->Exifdaten) ExifDisposeInfo(b_->Exifdaten);
        if (b_->Iptcdaten) Exitiptchdl(b_->Iptcdaten);
        if (b_->Kommentarhdl) DisposeHandle(b_->Kommentarhdl);
        Disposebildptr(b_);
        *G_origingParameterPtr = saved_;
    }
    std::string Feld(SInt32 code, bool label = false, std::string* unicode = nullptr) {
        Str255 t;
        std::string u;
        EXPECT_EQ(Getpictureinformation(b_, code, t, u, label), noErr);
        if (unicode) *unicode = u;
        return t.str();
    }
    static std::string Dezimal(const char* text) {
        std::string s = text;
        for (char& c : s)
            if (c == '.') c = Nachkommatrennzeichen();
        return s;
    }
    Bildrec* b_ = nullptr;
    Parameterrec saved_{};
};

TEST_F(InfoTexts, DimensionsInEveryUnit) {
    struct Case {
        SInt32 unit;
        const char* dims;  // code 2, "." standing for the system's separator
    };
    const Case cases[] = {
        {1, "1000x500"}, {2, "84.7x42.3"}, {3, "8.47x4.23"}, {4, "3.33x1.67"}, {5, "240.0x120.0"}, {6, "20.0x10.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        G_origingParameterPtr->Displayunit = c.unit;
        EXPECT_EQ(Feld(2), Dezimal(c.dims));
        Str255 einheit, text;
        PVGetIndString(einheit, 134, SInt16(c.unit));
        ASSERT_FALSE(einheit.empty());
        Bildmasstextholen(b_, 1000, 500, text);
        EXPECT_EQ(text.str(), Dezimal(c.dims) + " " + einheit.str());
    }
    // An unknown unit writes nothing and leaves the point texts alone.
    G_origingParameterPtr->Displayunit = 9;
    EXPECT_EQ(Feld(2), "");
    Str255 x("keep"), y("keep");
    Koordinatenumrechnen(10, 20, x, y, b_);
    EXPECT_EQ(x.str(), "keep");
    G_origingParameterPtr->Displayunit = 4;
    Koordinatenumrechnen(150, 600, x, y, b_);
    EXPECT_EQ(x.str(), Dezimal("0.50"));
    EXPECT_EQ(y.str(), Dezimal("2.00"));
    // A reduced decode reports the file's size.
    G_origingParameterPtr->Displayunit = 1;
    b_->Unreduziertebreite = 4000;
    b_->Unreduziertehoehe = 2000;
    EXPECT_EQ(Feld(2), "4000x2000");
}

TEST_F(InfoTexts, FileFactsMemoryAndCompression) {
    ASSERT_EQ(PrvNewGWorld(&b_->Bildgworld, 10, 100, 32, nullptr), 0);
    const Size m = PrvGetGWorldByteCount(b_->Bildgworld);
    ASSERT_GT(m, 0);
    // No file: size, compression and opening time are empty.
    EXPECT_EQ(Feld(8), "");
    EXPECT_EQ(Feld(11), "");
    EXPECT_EQ(Feld(12), "");
    EXPECT_EQ(Feld(5), "");  // no frames
    b_->Bilddateigroesse = SInt32(m / 4);
    G_origingParameterPtr->Showcompressioninpercent = 0;
    EXPECT_EQ(Feld(11), "1:4");
    G_origingParameterPtr->Showcompressioninpercent = 1;
    EXPECT_EQ(Feld(11), "25.00%");
    G_origingParameterPtr->Showcompressioninpercent = 0;
    b_->Bilddateigroesse = SInt32(m * 3);
    EXPECT_EQ(Feld(11), "3:1");
    b_->Dekodierzeit = 1500;
    EXPECT_EQ(Feld(12), Dezimal("1.5s"));
    // Depth texts by depth, grey palettes and alpha.
    Str255 t;
    Farbstrholen(b_, t);
    Str255 want;
    PVGetIndString(want, 3001, 6);
    EXPECT_EQ(t.str(), want.str());
    b_->Farbmodus = 5;
    Farbstrholen(b_, t);
    PVGetIndString(want, 3001, 11);
    EXPECT_EQ(t.str(), want.str());
    b_->Bildtiefe = 8;
    for (int i = 0; i < 256; ++i) b_->Bildpalette[i] = RGBColor{UInt16(i * 257), UInt16(i * 257), UInt16(i * 257)};
    Farbstrholen(b_, t);
    PVGetIndString(want, 3001, 9);
    EXPECT_EQ(t.str(), want.str());
    b_->Bildpalette[3].red = 0;
    Farbstrholen(b_, t);
    PVGetIndString(want, 3001, 4);
    EXPECT_EQ(t.str(), want.str());
}

// A file known by a stand-in name (its name has characters Mac Roman lacks,
// or is longer than a file record holds) shows its whole name in the file
// name fields and in the preview's file name line; a name the file record
// holds stays as it is there.
TEST_F(InfoTexts, FileNamesAreShownWhole) {
    const fs::path dir = fs::path(testing::TempDir()) / ("info_names_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string kyrillisch = "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 "
                                   "\xE6\x9D\xB1\xE4\xBA\xAC.png";
    const std::string lang = std::string(70, 'a') + " \xC3\xA9t\xC3\xA9.tiff";
    struct Fall {
        std::string name;
        bool standin;
    };
    for (const Fall& f : {Fall{kyrillisch, true}, Fall{lang, true}, Fall{"Gr\xC3\xBC\xC3\x9F" "e.png", false}}) {
        SCOPED_TRACE(f.name);
        const fs::path file = dir / f.name;
        { std::FILE* d = std::fopen(file.c_str(), "wb"); ASSERT_NE(d, nullptr); std::fclose(d); }
        FSSpec spec{};
        ASSERT_EQ(pv::files::PathToSpec(file.string(), spec), noErr);
        b_->Dateispec = spec;
        b_->Unicodenamevorhanden = 0;
        std::string u;
        const std::string text = Feld(0, false, &u);
        Str255 label, wert;
        Bildinfofeldholen(b_, -1, label, wert);
        if (f.standin) {
            EXPECT_EQ(u, f.name);
            Feld(1, false, &u);
            EXPECT_EQ(u, f.name.substr(0, f.name.rfind('.')));
            EXPECT_EQ(wert.str(), f.name);
        } else {
            EXPECT_EQ(u, "");
            EXPECT_EQ(pv::text::MacRomanToUtf8(text), f.name);
            EXPECT_EQ(wert.str(), text);
        }
        // The caption lines carry the whole name too.
        const SInt32 liste[] = {1, 0};
        Handle zeilen = nullptr;
        Settexthdlfromsettings(b_, zeilen, liste);
        ASSERT_NE(zeilen, nullptr);
        EXPECT_EQ(std::string(*zeilen, std::size_t(GetHandleSize(zeilen))), f.name + "\r");
        DisposeHandle(zeilen);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

TEST_F(InfoTexts, CommentAndCaptionLines) {
    const std::string kommentar = "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln";
    PtrToHand(kommentar.data(), &b_->Kommentarhdl, Size(kommentar.size()));
    std::string u;
    EXPECT_EQ(Feld(13, false, &u), pv::text::Utf8ToMacRoman(kommentar));
    EXPECT_EQ(u, kommentar);
    // The caption lines: one per field with text, CR-ended, UTF-8.
    Handle h = nullptr;
    const SInt32 leer[] = {2, 8, 11};  // no file: both empty
    Settexthdlfromsettings(b_, h, leer);
    EXPECT_EQ(h, nullptr);
    const SInt32 liste[] = {3, 8, 13, 2};
    Settexthdlfromsettings(b_, h, liste);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(std::string(*h, std::size_t(GetHandleSize(h))), kommentar + "\r1000x500\r");
    DisposeHandle(h);
}

// A small JPEG carrying EXIF (with GPS) and IPTC data written by exiftool:
// the texts show what exiftool reads back.
TEST_F(InfoTexts, MetadataFieldsMatchExiftool) {
    const char* const exiftool = "/usr/bin/exiftool";
    if (!pvtool::Vorhanden(exiftool) || !pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "tools missing";
    const fs::path dir = fs::path(testing::TempDir()) / ("info_texts_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "Stra\xC3\x9F" "enbild mit langem Namen.jpg";
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "8x8", "xc:gray", file.string()}));
    ASSERT_TRUE(pvtool::Ausfuehren(
        {exiftool, "-q", "-overwrite_original", "-charset", "iptc=UTF8", "-IPTC:CodedCharacterSet=UTF8", "-Make=Pixmaker", "-Model=PX 100",
         "-ISO=400", "-GPSLatitude=48.8582", "-GPSLatitudeRef=N", "-GPSLongitude=2.2951", "-GPSLongitudeRef=W",
         "-IPTC:ObjectName=Tower", "-IPTC:By-line=Ren\xC3\xA9", "-IPTC:Keywords=iron", "-IPTC:Keywords=night",
         "-IPTC:City=Paris", "-IPTC:DateCreated=2024:05:17", "-IPTC:Headline=At dusk", "-IPTC:Urgency=5",
         file.string()}));
    std::string out;
    ASSERT_TRUE(pvtool::Ausfuehren({exiftool, "-T", "-n", "-Make", "-Model", "-ISO", "-GPSLatitude", "-GPSLongitude",
                                    "-IPTC:ObjectName", "-IPTC:By-line", "-IPTC:Keywords", "-IPTC:City",
                                    "-IPTC:DateCreated", "-IPTC:Headline", file.string()},
                                   &out));
    const std::vector<std::string> tool = pvtool::Tabfelder(out);
    ASSERT_EQ(tool.size(), 11u) << out;

    FSSpec spec{};
    ASSERT_EQ(pv::files::PathToSpec(file.string(), spec), noErr);
    ExifReadFromFile(spec, b_->Exifdaten);
    ASSERT_NE(b_->Exifdaten, nullptr);
    Handle xmp = nullptr, kommentar = nullptr;
    void* xmpobjekt = nullptr;
    OSType format = 0;
    ReadFileMetadata(spec, b_->Iptcdaten, xmp, xmpobjekt, kommentar, format);
    if (xmp) DisposeHandle(xmp);
    if (kommentar) DisposeHandle(kommentar);
    if (xmpobjekt) XMPDispose(xmpobjekt);
    ASSERT_NE(b_->Iptcdaten, nullptr);

    // EXIF items 1, 2 and 6 of the item list (make, model, ISO) as values and
    // with their labels.
    EXPECT_EQ(Feld(200), tool[0]);
    EXPECT_EQ(Feld(201), tool[1]);
    EXPECT_EQ(Feld(205), tool[2]);
    Str255 punkt;
    PVGetIndString(punkt, 183, 1);
    EXPECT_EQ(Feld(200, true).find(tool[0]) != std::string::npos, true) << Feld(200, true);
    // The GPS item: three decimals, N/S and E/W from exiftool's signed degrees.
    const double lat = std::stod(tool[3]), lon = std::stod(tool[4]);
    char erwartet[64];
    std::snprintf(erwartet, sizeof erwartet, " %.3f%c %.3f%c", std::fabs(lat), lat >= 0 ? 'N' : 'S', std::fabs(lon),
                  lon >= 0 ? 'E' : 'W');
    EXPECT_EQ(Feld(209), erwartet);
    PVGetIndString(punkt, 183, 10);
    EXPECT_EQ(Feld(209, true), punkt.str().substr(5) + erwartet);

    // IPTC: object name, by-line (UTF-8 beside the Mac Roman text), keywords,
    // city, the date with en dashes, headline and urgency.
    std::string u;
    EXPECT_EQ(Feld(100), tool[5]);
    EXPECT_EQ(Feld(101, false, &u), pv::text::Utf8ToMacRoman(tool[6]));
    EXPECT_EQ(u, tool[6]);
    std::string keywords = tool[7];
    for (std::size_t p; (p = keywords.find(", ")) != std::string::npos;) keywords.replace(p, 2, " + ");
    EXPECT_EQ(Feld(106), keywords);
    EXPECT_EQ(Feld(110), tool[8]);
    std::string datum = tool[9];
    std::replace(datum.begin(), datum.end(), ':', '\xD0');
    EXPECT_EQ(Feld(109, false, &u), datum);
    EXPECT_EQ(u, "2024\xE2\x80\x93" "05\xE2\x80\x93" "17");
    EXPECT_EQ(Feld(115), tool[10]);
    Str255 dringlichkeit;
    PVGetIndString(dringlichkeit, 147, 5);
    EXPECT_EQ(Feld(118), dringlichkeit.str());
    EXPECT_EQ(Feld(199), "");

    // The file name, with and without its extension, as the long name.
    b_->Dateispec = spec;
    b_->Dateivorhanden = true;
    const std::u16string lang = pv::text::Utf8ToUtf16(file.filename().string());
    b_->Unicodename.length = UInt16(lang.size());
    std::copy(lang.begin(), lang.end(), b_->Unicodename.unicode);
    b_->Unicodenamevorhanden = 1;
    Feld(0, false, &u);
    EXPECT_EQ(u, file.filename().string());
    Feld(1, false, &u);
    EXPECT_EQ(u, file.stem().string());
    EXPECT_FALSE(Feld(10).empty());  // the modification date

    std::error_code ec;
    fs::remove_all(dir, ec);
}

// Reading files: the GPS position with and without a complete position.
TEST_F(InfoTexts, GpsPositionNeedsLatitudeAndLongitude) {
    double lat = 0, lon = 0;
    EXPECT_FALSE(pv::tools::Exifgpsposition(nullptr, lat, lon));
    ExifInfo* info = nullptr;
    ExifAllocInfo(info);
    ASSERT_NE(info, nullptr);
    b_->Exifdaten = info;
    EXPECT_FALSE(pv::tools::Exifgpsposition(info, lat, lon));
    EXPECT_EQ(Feld(209), "");
}

}  // namespace
