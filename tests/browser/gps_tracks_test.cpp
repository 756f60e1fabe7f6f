// GPS tracks: the GPX, comma-separated and NMEA readers, the track list,
// positions between points, time-zone texts and the KML document. The
// files they change are tested with the browser's file commands
// (file_commands_test.cpp).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "browser/BrowserEntries.h"
#include "browser/ExifDates.h"
#include "browser/Geotagging.h"
#include "browser/GpxImport.h"
#include "browser/KmlExport.h"
#include "foundation/Alerts.h"
#include "foundation/SmallUtilities.h"
#include "platform/ui/Dialogs.h"
#include "prefs/Parameterrec.h"
#include "support/temp_dir.h"
#include "prefs/SettingsRecords.h"
#include "records/BrowserRecords.h"
#include "records/Globals.h"
#include "support/settings_state.h"

namespace {


// UTC seconds since 1904 of a calendar moment.
SInt64 Utc(SInt64 j, SInt64 mo, SInt64 t, SInt64 h, SInt64 mi, SInt64 s) {
    Datumzeit d;
    d.jahr = j;
    d.monat = mo;
    d.tag = t;
    d.stunde = h;
    d.minute = mi;
    d.sekunde = s;
    return Datumzusekunden(d);
}

struct Punkt {
    SInt64 zeit;
    double lat, lon, alt;
};

std::vector<Punkt> Track() {
    std::vector<Punkt> v;
    for (SInt32 i = 0; i < G_gpxcount; ++i)
        v.push_back({G_gpxptr[i].Zeit, G_gpxptr[i].Breite, G_gpxptr[i].Laenge, G_gpxptr[i].Hoehe});
    return v;
}

// The list holds these points, in this order.
void ExpectTrack(const std::vector<Punkt>& erwartet) {
    const std::vector<Punkt> t = Track();
    ASSERT_EQ(t.size(), erwartet.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t[i].zeit, erwartet[i].zeit);
        EXPECT_NEAR(t[i].lat, erwartet[i].lat, 1e-9);
        EXPECT_NEAR(t[i].lon, erwartet[i].lon, 1e-9);
        EXPECT_NEAR(t[i].alt, erwartet[i].alt, 1e-9);
    }
}

class TrackList : public ::testing::Test {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    void SetUp() override { pv::gpx::Trackleeren(); }
    void TearDown() override { pv::gpx::Trackleeren(); }
};

// GPX: one point per element with lat and lon attributes and a time of its
// own; attributes pair by name; zone suffixes become UTC; the bounds of the
// metadata and a way point without time make no point; the altitude comes
// from ele, else from an "Alt.=" note.
TEST_F(TrackList, GpxPointsPairByNameAndTimesBecomeUtc) {
    const std::string gpx =
        "<gpx><metadata><time>2024-05-17T09:00:00Z</time>"
        "<bounds minlat=\"47\" minlon=\"8\" maxlat=\"48\" maxlon=\"9\"/></metadata>\n"
        "<wpt lat=\"1.5\" lon=\"2.5\"><name>no time</name></wpt>\n"
        "<trkpt lon=\"8.5\" lat=\"47.25\"><ele>408.5</ele><time>2024-05-17T12:00:00+02:00</time></trkpt>\n"
        "<trkpt lat='-33.9' lon='-70.6'><desc>Alt.=42m</desc><time>2024-05-17T05:30:00.750-0430</time></trkpt>\n"
        "<trkpt lat=\"10\" lon=\"20\"><time>2100-01-01T00:00:00Z</time></trkpt>\n";
    EXPECT_EQ(pv::gpx::Gpxlesen(gpx), 3);
    // Equal times keep the file order; past 2040 the times are 64 bits.
    ExpectTrack({{Utc(2024, 5, 17, 10, 0, 0), 47.25, 8.5, 408.5},
                 {Utc(2024, 5, 17, 10, 0, 0), -33.9, -70.6, 42},
                 {Utc(2100, 1, 1, 0, 0, 0), 10, 20, 0}});
    EXPECT_GT(G_gpxptr[2].Zeit, SInt64(UINT32_MAX));
}

// NMEA: RMC positions in degrees and minutes; void fixes make no point; the
// altitude comes from the GGA sentence of the same time, written before or
// after the RMC; other talkers than GP count too.
TEST_F(TrackList, NmeaSkipsVoidFixesAndTakesTheAltitudeOfTheSameFix) {
    const std::string nmea =
        "$GPGGA,123519,4807.038,N,01131.000,W,1,08,0.9,545.4,M,46.9,M,,*47\r\n"
        "$GPRMC,123519,A,4807.038,N,01131.000,W,022.4,084.4,230394,003.1,W*6A\r\n"
        "$GPRMC,123520,V,4807.040,N,01131.000,W,022.4,084.4,230394,003.1,W*6A\r\n"
        "$GNRMC,123521.50,A,0130.000,S,00015.000,E,0,0,230394,,*00\r\n"
        "$GNGGA,123521.50,0130.000,S,00015.000,E,1,08,0.9,12.5,M,46.9,M,,*47\r\n";
    EXPECT_EQ(pv::gpx::Nmealesen(nmea), 2);
    ExpectTrack({{Utc(1994, 3, 23, 12, 35, 19), 48.1173, -(11 + 31.0 / 60), 545.4},
                 {Utc(1994, 3, 23, 12, 35, 21), -1.5, 0.25, 12.5}});
}

// Comma-separated: the header line is skipped, hemisphere letters sign the
// degrees, padded fields are trimmed, lines without date, time or position
// make no point.
TEST_F(TrackList, CsvLinesWithHemispheres) {
    EXPECT_EQ(pv::gpx::Csvlesen("INDEX,TAG,DATE,TIME,LATITUDE N/S,LONGITUDE E/W,HEIGHT\n"), 0);
    const std::string csv = std::string("INDEX,TAG,DATE,TIME,LATITUDE N/S,LONGITUDE E/W,HEIGHT\r\n") +
                            "2,T,240517,100100,47.5N,8.25E,1234.5\r\n" + "\r\n" +
                            "1,T,240517,100000,33.5S" + std::string(3, '\0') + ",70.25W,-3\n" +
                            "3,T,240517,,1N,1E,1\n" + "4,T,240517,100200,,1E,1\n";
    EXPECT_EQ(pv::gpx::Csvlesen(csv), 2);
    ExpectTrack({{Utc(2024, 5, 17, 10, 0, 0), -33.5, -70.25, -3}, {Utc(2024, 5, 17, 10, 1, 0), 47.5, 8.25, 1234.5}});
}

// The list stays sorted and holds at most 99,999 points.
TEST_F(TrackList, InsertionKeepsTimeOrderUpToItsCapacity) {
    Gpxpunkteinfuegen(30, 3, 0, 0, Str255());
    Gpxpunkteinfuegen(10, 1, 0, 0, Str255());
    Gpxpunkteinfuegen(30, 4, 0, 0, Str255());
    Gpxpunkteinfuegen(20, 2, 0, 0, Str255());
    std::vector<double> reihe;
    for (const Punkt& p : Track()) reihe.push_back(p.lat);
    EXPECT_EQ(reihe, (std::vector<double>{1, 2, 3, 4}));
    for (SInt32 i = G_gpxcount; i < pv::gpx::kTrackkapazitaet + 5; ++i) Gpxpunkteinfuegen(100 + i, 0, 0, 0, Str255());
    EXPECT_EQ(G_gpxcount, pv::gpx::kTrackkapazitaet - 1);
    EXPECT_EQ(G_gpxarrlen, pv::gpx::kTrackkapazitaet);
}

// The position at a moment: on a point, halfway between two, equal times,
// and outside the track.
TEST_F(TrackList, PositionsBetweenPoints) {
    Gpxpunkteinfuegen(100, 10, 20, 0, Str255());
    Gpxpunkteinfuegen(100, 11, 21, 5, Str255());
    Gpxpunkteinfuegen(200, 12, 22, 100, Str255());
    Gpxpunkteinfuegen(300, 14, 26, 300, Str255());
    double lat = 0, lon = 0, alt = 0;
    ASSERT_TRUE(pv::gpx::Trackposition(100, lat, lon, alt));
    EXPECT_DOUBLE_EQ(lat, 10);  // the first of two equal times
    ASSERT_TRUE(pv::gpx::Trackposition(200, lat, lon, alt));
    EXPECT_DOUBLE_EQ(lat, 12);
    ASSERT_TRUE(pv::gpx::Trackposition(250, lat, lon, alt));
    EXPECT_DOUBLE_EQ(lat, 13);
    EXPECT_DOUBLE_EQ(lon, 24);
    EXPECT_DOUBLE_EQ(alt, 200);
    EXPECT_FALSE(pv::gpx::Trackposition(300, lat, lon, alt));
    EXPECT_FALSE(pv::gpx::Trackposition(99, lat, lon, alt));
}

// The track dialog opens over any number of points, draws its rows and
// closes; the time of day and date of a point past 2040 are its own.
TEST_F(TrackList, TrackDialogShowsThePoints) {
    Showgpxdata();
    for (SInt32 i = 0; i < 40; ++i) Gpxpunkteinfuegen(Utc(2100, 1, 1, 0, 0, i), 47 + i / 100.0, 8, i % 2 ? 0 : 400, Str255());
    Showgpxdata();
    Str255 uhrzeit, datum;
    pv::gpx::Gpxzeittexte(Utc(2100, 1, 2, 13, 14, 15), uhrzeit, datum);
    EXPECT_EQ(uhrzeit.str(), "13:14:15");
    // The same day of the month as in 2000, not a date wrapped at 2040.
    Str255 frueher;
    Prvdatestring(UInt32(Utc(2000, 1, 2, 13, 14, 15)), 0, frueher);
    EXPECT_EQ(datum.str(), frueher.str());
}

TEST(TimeZones, ItemTextsGiveOffsets) {
    struct Fall {
        const char* text;
        bool gelesen;
        SInt32 offset;
    };
    for (const Fall& f : {Fall{"UTC-5:30", true, -19800}, Fall{"UTC+10:30", true, 37800}, Fall{"UTC+3", true, 10800},
                          Fall{"UTC-12", true, -43200}, Fall{"UTC", false, 0}, Fall{"UTC+", false, 0}}) {
        SInt32 offset = -1, h = 0, m = 0;
        EXPECT_EQ(pv::gpx::Zeitzonenoffset(f.text, offset, h, m), f.gelesen) << f.text;
        EXPECT_EQ(offset, f.offset) << f.text;
    }
}

TEST(Kml, NamesEscapesAndCoordinates) {
    EXPECT_EQ(pv::kml::Kmlname("photo.jpeg"), "photo.kml");
    EXPECT_EQ(pv::kml::Kmlname("a.tar.gz"), "a.tar.kml");
    EXPECT_EQ(pv::kml::Kmlname("photo.kml.jpg"), "photo.kml.kml");
    EXPECT_EQ(pv::kml::Kmlname("photo"), "photo.kml");
    EXPECT_EQ(pv::kml::Kmlname("x.kml"), "x.kml.kml");
    EXPECT_EQ(pv::kml::Xmltext("Fish & <Chips>"), "Fish &amp; &lt;Chips>");
    // Control characters no XML document may hold go; tab and line ends stay.
    EXPECT_EQ(pv::kml::Xmltext("a\tb\x01" "c\x1f" "\nd\re"), "a\tbc\nd\re");
    EXPECT_EQ(pv::kml::Koordinatentext(-33.5, -70.25), "-70.2500000000,-33.5000000000,0.0000000000");
    const std::string d = pv::kml::Kmldokument("a&b.jpg", "a&b.jpg", 47.369897, 8.543517);
    std::istringstream zeilen(d);
    std::vector<std::string> z;
    for (std::string l; std::getline(zeilen, l, '\r');) z.push_back(l);
    ASSERT_EQ(z.size(), 13u);
    EXPECT_EQ(z[0].size(), 38u);
    EXPECT_EQ(z[1].size(), 44u);
    EXPECT_EQ(z[3], "    <name>a&amp;b.jpg</name>");
    EXPECT_EQ(z[8], "      <coordinates>8.5435170000,47.3698970000,0.0000000000</coordinates>");
    EXPECT_EQ(d.find('\n'), std::string::npos);
}

// A written document stands under its name alone, nothing hidden beside it,
// and the writing keeps no file open.
TEST(Kml, WritingLeavesTheDocumentAloneAndNoFileOpen) {
    pvtest::TempDir dir;
    ASSERT_TRUE(dir.Made());
    auto offen = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator{});
    };
    const auto vorher = offen();
    ASSERT_EQ(pv::kml::Kmlschreiben(dir.String(), "a.jpg", "<kml/>"), noErr);
    EXPECT_EQ(offen(), vorher);
    std::vector<std::string> namen;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) namen.push_back(e.path().filename().string());
    EXPECT_EQ(namen, std::vector<std::string>{"a.kml"});
    std::ifstream in(dir / "a.kml");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "<kml/>");
}

}  // namespace
