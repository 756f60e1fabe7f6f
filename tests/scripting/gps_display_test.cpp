// GPS positions read from EXIF records and shown on the web map: a stand-in
// xdg-open first on PATH records the argument vector it was started with.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "../support/external_tools.h"
#include "fake_desktop_programs.h"
#include "metadata/Exif.h"
#include "platform/ui/HeadlessDriver.h"
#include "records/Bildrec.h"
#include "records/ExifInfo.h"
#include "scripting/GpsDisplay.h"

namespace {

using pvtest::FileSandbox;

// An EXIF record with the GPS tags given (absent ones stay absent).
struct Gps {
    // An empty optional means that the tag is not written at all, which is different from an empty
    // text. Without reference letters the position is read as north and east.
    std::optional<std::string> latRef, lonRef, satellites;
    bool lat = true, lon = true;
    // 48 degrees, 51 minutes and 2460 / 100 = 24.6 seconds; hundredths let a whole numerator carry
    // the fraction.
    UInt32 latDeg = 48, latMin = 51, latSec100 = 2460;
    // Numerator and denominator are kept apart so that a test can also write a zero denominator.
    std::optional<std::pair<UInt32, UInt32>> direction, distance;
};

// Builds the record in memory without any image file. The caller owns the result and hands it to
// ExifDisposeInfo.
ExifInfo* Record(const Gps& g) {
    ExifInfo* exif = nullptr;
    ExifAllocInfo(exif);
    auto ascii = [&](UInt16 tag, const std::string& text) {
        // EXIF text counts its closing zero, hence size + 1: "S" is stored as 2 bytes.
        ExifSetTagBytes(exif, kExifIfdGps, tag, kExifTypeAscii, text.c_str(), SInt32(text.size() + 1));
    };
    // GPS tags 1 and 3 are the reference letters, 2 and 4 latitude and longitude, 8 the satellites
    // text, 17 the image direction and 26 the distance to the destination.
    if (g.latRef) ascii(1, *g.latRef);
    if (g.lat) ExifSetRational3(exif, kExifIfdGps, 2, g.latDeg, 1, g.latMin, 1, g.latSec100, 100);
    if (g.lonRef) ascii(3, *g.lonRef);
    // The longitude is fixed at 2 degrees, 21 minutes and 800 / 100 = 8 seconds, the same value as
    // kLon.
    if (g.lon) ExifSetRational3(exif, kExifIfdGps, 4, 2, 1, 21, 1, 800, 100);
    if (g.satellites) ascii(8, *g.satellites);
    if (g.direction) ExifSetRational(exif, kExifIfdGps, 17, g.direction->first, g.direction->second);
    if (g.distance) ExifSetRational(exif, kExifIfdGps, 26, g.distance->first, g.distance->second);
    return exif;
}

constexpr double kLat = 48.0 + 51.0 / 60.0 + 24.6 / 3600.0;  // 48.856833...
constexpr double kLon = 2.0 + 21.0 / 60.0 + 8.0 / 3600.0;

TEST(GpsPosition, ExifTagsGiveThePositionAndItsViewingParameters) {
    struct Case {
        const char* what;
        Gps gps;
        double lat, lon, heading, range, tilt;
    };
    // Headings end up from -180 up to but not including 180: 270 becomes 270 - 360 = -90, and
    // exactly 180 becomes -180. The range is the distance in kilometres times 1000, or 1000 if the
    // tag is absent; a zero denominator counts as a present distance of 0. The tilt travels in the
    // satellites text after "tilt:", and a text as short as "tilt:45" leaves it 0.
    const Case cases[] = {
        {"north and east, nothing else", {}, kLat, kLon, 0, 1000, 0},
        {"south and west", {.latRef = "S", .lonRef = "W"}, -kLat, -kLon, 0, 1000, 0},
        {"north given", {.latRef = "N", .lonRef = "E"}, kLat, kLon, 0, 1000, 0},
        {"heading 270 turns to -90", {.direction = std::pair{270u, 1u}}, kLat, kLon, -90, 1000, 0},
        {"heading 179.5 stays", {.direction = std::pair{1795u, 10u}}, kLat, kLon, 179.5, 1000, 0},
        {"heading exactly 180", {.direction = std::pair{180u, 1u}}, kLat, kLon, -180, 1000, 0},
        {"distance 2 km is a range of 2,000", {.distance = std::pair{2u, 1u}}, kLat, kLon, 0, 2000, 0},
        {"zero denominator reads as 0", {.distance = std::pair{5u, 0u}}, kLat, kLon, 0, 0, 0},
        {"tilt:45.5", {.satellites = "tilt:45.5"}, kLat, kLon, 0, 1000, 45.5},
        {"tilt:45 is too short", {.satellites = "tilt:45"}, kLat, kLon, 0, 1000, 0},
        {"a satellite count", {.satellites = "5 satellites"}, kLat, kLon, 0, 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExifInfo* exif = Record(c.gps);
        EXPECT_TRUE(Gpspositionavailable(exif));
        // No row expects -1, so an output that the call leaves unwritten can't pass as a result.
        double lat = -1, lon = -1, heading = -1, range = -1, tilt = -1;
        ASSERT_TRUE(Pvgetexifgps(exif, lat, lon, heading, range, tilt));
        EXPECT_NEAR(lat, c.lat, 1e-9);
        EXPECT_NEAR(lon, c.lon, 1e-9);
        EXPECT_DOUBLE_EQ(heading, c.heading);
        EXPECT_DOUBLE_EQ(range, c.range);
        EXPECT_DOUBLE_EQ(tilt, c.tilt);
        ExifDisposeInfo(exif);
    }
}

TEST(GpsPosition, PartialPositionsSetOnlyWhatTheyHave) {
    ExifInfo* exif = Record({.lon = false});
    EXPECT_FALSE(Gpspositionavailable(exif));
    double lat = -1, lon = -1, heading = -1, range = -1, tilt = -1;
    EXPECT_FALSE(Pvgetexifgps(exif, lat, lon, heading, range, tilt));
    // Latitude is written although the call returns false, so a caller has to go by the return
    // value and not by whether the outputs changed.
    EXPECT_NEAR(lat, kLat, 1e-9);
    EXPECT_EQ(lon, -1);
    EXPECT_EQ(heading, -1);
    EXPECT_EQ(range, -1);
    EXPECT_EQ(tilt, -1);
    ExifDisposeInfo(exif);

    exif = Record({.lat = false});
    // Only latitude needs resetting, as the first call left the others at -1.
    lat = -1;
    EXPECT_FALSE(Gpspositionavailable(exif));
    EXPECT_FALSE(Pvgetexifgps(exif, lat, lon, heading, range, tilt));
    EXPECT_EQ(lat, -1);
    ExifDisposeInfo(exif);
    EXPECT_FALSE(Gpspositionavailable(nullptr));
    EXPECT_FALSE(Pvgetexifgps(nullptr, lat, lon, heading, range, tilt));
}

// ---- Showing positions

class GpsShow : public ::testing::Test {
protected:
    FileSandbox box_;
    // Declared after box_ because its folder lies inside the sandbox. Members are destroyed in
    // reverse order, so PATH is restored before the sandbox goes.
    pvtest::FakeDesktopPrograms programs_{box_.Path("work/bin"), {"xdg-open"}};
    std::string stderr_;

    void SetUp() override { ::testing::internal::CaptureStderr(); }
    // Ends the capture that SetUp or the last Alerts call began; googletest allows only one
    // capture of stderr at a time.
    void TearDown() override { ::testing::internal::GetCapturedStderr(); }
    // The alerts shown so far (headless, each writes a line "[PV] Alert ...").
    int Alerts() {
        // Reading the capture also ends it, so the text is added to stderr_ and a new capture
        // starts. The count therefore covers the whole test and not just the time since the last
        // call.
        stderr_ += ::testing::internal::GetCapturedStderr();
        ::testing::internal::CaptureStderr();
        int n = 0;
        for (std::size_t at = stderr_.find("[PV] Alert"); at != std::string::npos; at = stderr_.find("[PV] Alert", at + 1))
            ++n;
        return n;
    }

    // The address xdg-open was given; "" when it did not run exactly once
    // with exactly one argument.
    std::string Opened() const {
        const std::vector<std::string> a = programs_.Args("xdg-open");
        if (programs_.Runs("xdg-open") != 1 || a.size() != 1) return "";
        return a[0];
    }
    // Latitude and longitude of the map address's query.
    static bool Coordinates(const std::string& url, double& lat, double& lon) {
        const std::string prefix = "https://maps.google.com/?q=";
        if (url.rfind(prefix, 0) != 0) return false;
        // Reading stops at the "+(" before the label; a result of 2 means that both numbers were
        // there.
        return std::sscanf(url.c_str() + prefix.size(), "%lf,%lf", &lat, &lon) == 2;
    }
};

TEST_F(GpsShow, AnImageWithGpsExifOpensTheWebMapWithItsPositionAndName) {
    if (!pvtool::AlleVorhanden({pvtool::kConvert, "/usr/bin/exiftool"})) GTEST_SKIP() << "ImageMagick or exiftool missing";
    // The accented letter, the spaces, the ampersand and the parentheses all need encoding in the
    // address.
    const std::string file = box_.Path("work/Dîner & co (1).jpg");
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "8x8", "xc:red", file}));
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/exiftool", "-q", "-overwrite_original", "-GPSLatitude=33.8688",
                                    "-GPSLatitudeRef=S", "-GPSLongitude=151.2093", "-GPSLongitudeRef=E", file}));
    double wantLat = 0, wantLon = 0;
    // The expected position is read back from the file with exiftool, so rounding in the stored
    // fractions doesn't count against the code under test.
    const std::string judged = pvtool::Zeilen({"/usr/bin/exiftool", "-n", "-s3", "-GPSLatitude", "-GPSLongitude", file});
    ASSERT_EQ(std::sscanf(judged.c_str(), "%lf %lf", &wantLat, &wantLon), 2) << judged;
    wantLat = -std::fabs(wantLat);  // exiftool prints the magnitude without the reference here

    Bildrec bild{};
    bild.Dateispec = FileSandbox::Spec(file);
    bild.Dateivorhanden = true;
    ExifReadFromFile(bild.Dateispec, bild.Exifdaten);
    ASSERT_NE(bild.Exifdaten, nullptr);
    Pvshowingoogleearth(&bild, 0, Str255(bild.Dateispec.name));
    const std::string url = Opened();
    double lat = 0, lon = 0;
    ASSERT_TRUE(Coordinates(url, lat, lon)) << url;
    EXPECT_NEAR(lat, wantLat, 1e-6);
    EXPECT_NEAR(lon, wantLon, 1e-6);
    EXPECT_NE(url.find(",151.209300+("), std::string::npos) << url;
    // The accented letter is the two UTF-8 bytes C3 AE, each encoded by itself, while the dot
    // stays as it is.
    EXPECT_EQ(url.substr(url.find("+(")), "+(D%C3%AEner%20%26%20co%20%281%29.jpg)") << "the file's own UTF-8 name";
    EXPECT_EQ(Alerts(), 0);
    ExifDisposeInfo(bild.Exifdaten);
}

TEST_F(GpsShow, EveryModeShowsTheWebMapAndLabelsFollowTheirRoutine) {
    struct Case {
        const char* what;
        bool fromExif;
        SInt16 mode;
        std::string label;
        std::string tail;  // of the address; "" when nothing is opened
    };
    // Mode 1 adds "&t=k", mode 2 adds "&t=p" and mode 0 adds nothing. An empty label becomes
    // "Image" when the position comes from a record but stays empty when coordinates are passed.
    const Case cases[] = {
        {"web map", true, 0, "IMG_0001.JPG", "?q=48.856833,2.352222+(IMG_0001.JPG)"},
        {"satellite pictures", true, 1, "a.jpg", "?q=48.856833,2.352222+(a.jpg)&t=k"},
        {"terrain", true, 2, "a.jpg", "?q=48.856833,2.352222+(a.jpg)&t=p"},
        {"empty label of a record", true, 0, "", "+(Image)"},
        {"empty label of coordinates", false, 0, "", "?q=48.856833,2.352222+()"},
        {"coordinates as satellite pictures", false, 1, "x", "+(x)&t=k"},
        {"coordinates on the terrain", false, 2, "x", "+(x)&t=p"},
        {"unknown mode", true, 3, "a", ""},
        {"unknown mode of coordinates", false, 7, "a", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(box_.Path("work/bin/xdg-open.runs"));
        std::filesystem::remove(box_.Path("work/bin/xdg-open.args"));
        if (c.fromExif) {
            ExifInfo* exif = Record({});
            Pvshowingoogleearth(exif, c.mode, c.label);
            ExifDisposeInfo(exif);
        } else {
            Pvshowkoordinates(kLat, kLon, c.mode, c.label);
        }
        if (c.tail.empty()) {
            EXPECT_EQ(programs_.Runs("xdg-open"), 0);
            continue;
        }
        const std::string url = Opened();
        // Must hold before the substr below: the sizes are unsigned, and a shorter address would
        // make the difference wrap round.
        ASSERT_GE(url.size(), c.tail.size()) << url;
        EXPECT_EQ(url.rfind("https://maps.google.com/", 0), 0u) << url;
        EXPECT_EQ(url.substr(url.size() - c.tail.size()), c.tail) << url;
    }
    // Unknown modes are passed over silently, without an alert.
    EXPECT_EQ(Alerts(), 0);
}

TEST_F(GpsShow, ALabelWithShellCharactersStaysOneArgument) {
    const std::string marker = box_.Path("work/touched");
    // If a shell ever saw this label, the semicolon or the $( ) would create the marker file.
    const std::string label = "a b; touch '" + marker + "' $(touch " + marker + ") `id` \"q\" | & > < \\ #";
    Pvshowkoordinates(-33.5, 151.25, 0, label);
    const std::vector<std::string> a = programs_.Args("xdg-open");
    ASSERT_EQ(a.size(), 1u) << "one argument, the address";
    EXPECT_EQ(a[0].rfind("https://maps.google.com/?q=-33.500000,151.250000+(a%20b%3B%20touch%20%27", 0), 0u) << a[0];
    EXPECT_EQ(a[0].find_first_of(" ;'$`\"|&<>\\#", 8), std::string::npos) << "every special character is encoded";
    EXPECT_FALSE(FileSandbox::Exists(marker)) << "nothing of the label ran";
}

TEST_F(GpsShow, ARecordWithoutAPositionOpensNothingAndSaysSo) {
    int expected = 0;
    for (ExifInfo* exif : {static_cast<ExifInfo*>(nullptr), Record({.lon = false}), Record({.lat = false})}) {
        Pvshowingoogleearth(exif, 1, "a.jpg");
        // Alerts counts from the start of the test, so exactly one more is expected per record: 1,
        // 2, 3.
        EXPECT_EQ(Alerts(), ++expected);
        ExifDisposeInfo(exif);
    }
    EXPECT_EQ(programs_.Runs("xdg-open"), 0);
}

}  // namespace
