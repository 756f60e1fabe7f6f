// GPS tracks: the GPX, comma-separated and NMEA readers, the track list,
// geotagging (judged by exiftool's own geotagging of the same tracks, made
// into NMEA and CSV by gpsbabel), the removal of positions and the KML
// export (judged by xmllint).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "../support/process.h"
#include "browser/BrowserEntries.h"
#include "browser/ExifDates.h"
#include "browser/Geotagging.h"
#include "browser/GpxImport.h"
#include "browser/KmlExport.h"
#include "foundation/Alerts.h"
#include "platform/ui/Dialogs.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "records/BrowserRecords.h"
#include "records/Globals.h"

namespace {

using pvtest::FileSandbox;

constexpr const char* kExiftool = "/usr/bin/exiftool";
constexpr const char* kConvert = "/usr/bin/convert";
constexpr const char* kGpsbabel = "/usr/bin/gpsbabel";
constexpr const char* kXmllint = "/usr/bin/xmllint";

bool Have(std::initializer_list<const char*> programs) {
    return std::all_of(programs.begin(), programs.end(), [](const char* p) { return access(p, X_OK) == 0; });
}

pvtest::ProcessResult Judge(const std::vector<std::string>& args) {
    pvtest::ProcessOptions o;
    o.out = pvtest::Stream::Capture();
    o.err = pvtest::Stream::Capture();
    return pvtest::RunProcess(args, o);
}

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

class TrackList : public ::testing::Test {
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
    const std::vector<Punkt> t = Track();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].zeit, Utc(2024, 5, 17, 10, 0, 0));
    EXPECT_DOUBLE_EQ(t[0].lat, 47.25);
    EXPECT_DOUBLE_EQ(t[0].lon, 8.5);
    EXPECT_DOUBLE_EQ(t[0].alt, 408.5);
    EXPECT_EQ(t[1].zeit, Utc(2024, 5, 17, 10, 0, 0));  // after the first: equal times keep the file order
    EXPECT_DOUBLE_EQ(t[1].lat, -33.9);
    EXPECT_DOUBLE_EQ(t[1].lon, -70.6);
    EXPECT_DOUBLE_EQ(t[1].alt, 42);
    // Past 2040: the times are 64 bits.
    EXPECT_EQ(t[2].zeit, Utc(2100, 1, 1, 0, 0, 0));
    EXPECT_GT(t[2].zeit, SInt64(UINT32_MAX));
    EXPECT_DOUBLE_EQ(t[2].alt, 0);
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
    const std::vector<Punkt> t = Track();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_NEAR(t[0].lat, 48.1173, 1e-9);
    EXPECT_NEAR(t[0].lon, -(11 + 31.0 / 60), 1e-9);
    EXPECT_DOUBLE_EQ(t[0].alt, 545.4);
    EXPECT_EQ(t[0].zeit, Utc(1994, 3, 23, 12, 35, 19));
    EXPECT_NEAR(t[1].lat, -1.5, 1e-12);
    EXPECT_NEAR(t[1].lon, 0.25, 1e-12);
    EXPECT_DOUBLE_EQ(t[1].alt, 12.5);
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
    const std::vector<Punkt> t = Track();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].zeit, Utc(2024, 5, 17, 10, 0, 0));
    EXPECT_DOUBLE_EQ(t[0].lat, -33.5);
    EXPECT_DOUBLE_EQ(t[0].lon, -70.25);
    EXPECT_DOUBLE_EQ(t[0].alt, -3);
    EXPECT_DOUBLE_EQ(t[1].lat, 47.5);
    EXPECT_DOUBLE_EQ(t[1].alt, 1234.5);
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

// ---- Files: geotagging, removal and KML beside real JPEG files

class GpsFiles : public ::testing::Test {
protected:
    FileSandbox box_;
    std::string dir_ = box_.Path("work/pics");
    Parameterrec saved_{};
    Browserrec browser_{};

    void SetUp() override {
        FileSandbox::Mkdir(dir_);
        saved_ = *G_origingParameterPtr;
        G_origingParameterPtr->Browserkeepfiledateaftermetadatachange = 1;
        pv::gpx::Trackleeren();
    }
    void TearDown() override {
        Browserlisteloeschen(browser_.Dateieintraege, browser_.Eintraganzahl);
        *G_origingParameterPtr = saved_;
        pv::gpx::Trackleeren();
        pv::alerts::AnswerAlertsWith(0);
    }
    std::string At(const std::string& name) const { return dir_ + "/" + name; }
    void Select(const std::vector<std::string>& names) {
        Browserlisteloeschen(browser_.Dateieintraege, browser_.Eintraganzahl);
        browser_.Ordnervol = FileSandbox::Spec(At("x")).vRefNum;
        browser_.Ordnerid = FileSandbox::DirID(dir_);
        Browsercatalog(browser_.Ordnervol, browser_.Ordnerid, &browser_, false);
        for (Browserdateirec* e = browser_.Dateieintraege; e; e = e->Naechster)
            e->Markiert = std::find(names.begin(), names.end(), e->Dateiname.str()) != names.end();
    }
    Browserdateirec* Entry(const std::string& name) {
        for (Browserdateirec* e = browser_.Dateieintraege; e; e = e->Naechster)
            if (e->Dateiname.str() == name) return e;
        return nullptr;
    }
    void Jpeg(const std::string& path, const std::vector<std::string>& tags) {
        ASSERT_TRUE(pvtest::RunProcess({kConvert, "-size", "16x16", "xc:gray", path}).Ok());
        std::vector<std::string> args = {kExiftool, "-q", "-overwrite_original"};
        args.insert(args.end(), tags.begin(), tags.end());
        args.push_back(path);
        ASSERT_TRUE(pvtest::RunProcess(args).Ok());
    }
    // Latitude and longitude as exiftool reads them (signed degrees); false
    // without a position.
    bool Position(const std::string& path, double& lat, double& lon) {
        const pvtest::ProcessResult r = Judge({kExiftool, "-n", "-s3", "-Composite:GPSLatitude", "-Composite:GPSLongitude", path});
        std::istringstream in(r.out);
        return bool(in >> lat >> lon);
    }
    void Load(const std::string& path) {
        FSSpec spec = FileSandbox::Spec(path);
        Opengpxfile(&spec, 1);
    }
};

// Photos taken at 12:00 to 12:08 by a camera set to UTC+2 get the positions
// that exiftool's own geotagging computes from the same track, read as GPX,
// as NMEA made by gpsbabel, and as comma-separated lines made by gpsbabel.
TEST_F(GpsFiles, GeotaggingMatchesExiftool) {
    if (!Have({kExiftool, kConvert, kGpsbabel})) GTEST_SKIP() << "judges missing";
    std::string gpx =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"t\" "
        "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>\n";
    const double lats[] = {47.3769, 47.3781, 47.3795, 47.3811, 47.3828, 47.3840};
    const double lons[] = {8.5417, 8.5433, 8.5452, 8.5470, -8.5489, -8.5511};
    const char* zeiten[] = {"10:00:00", "10:01:00", "10:02:30", "10:04:00", "10:06:00", "10:08:00"};
    for (int i = 0; i < 6; ++i) {
        char zeile[256];
        std::snprintf(zeile, sizeof zeile,
                      "<trkpt lat=\"%.7f\" lon=\"%.7f\"><ele>%d</ele><fix>3d</fix><time>2024-05-17T%sZ</time></trkpt>\n",
                      lats[i], lons[i], 400 + i * 3, zeiten[i]);
        gpx += zeile;
    }
    gpx += "</trkseg></trk></gpx>\n";
    const std::string tracks = box_.Path("work/tracks");
    FileSandbox::Mkdir(tracks);
    FileSandbox::Write(tracks + "/walk.gpx", gpx);
    const std::string style = tracks + "/logger.style";
    FileSandbox::Write(style,
                       "FIELD_DELIMITER COMMA\nRECORD_DELIMITER NEWLINE\nBADCHARS COMMA\n"
                       "PROLOGUE INDEX,TAG,DATE,TIME,LATITUDE N/S,LONGITUDE E/W,HEIGHT\n"
                       "OFIELD INDEX,\"1\",\"%d\"\nOFIELD CONSTANT,\"T\",\"%s\"\nOFIELD GMT_TIME,\"\",\"%y%m%d\"\n"
                       "OFIELD GMT_TIME,\"\",\"%H%M%S\"\nOFIELD LAT_DIRDECIMAL,\"\",\"%.8f%c\"\n"
                       "OFIELD LON_DIRDECIMAL,\"\",\"%.8f%c\"\nOFIELD ALT_METERS,\"\",\"%.1f\"\n");
    ASSERT_TRUE(Judge({kGpsbabel, "-t", "-i", "gpx", "-f", tracks + "/walk.gpx", "-o", "nmea", "-F", tracks + "/walk.log"}).Ok());
    ASSERT_TRUE(Judge({kGpsbabel, "-t", "-i", "gpx", "-f", tracks + "/walk.gpx", "-o", "xcsv,style=" + style, "-F",
                       tracks + "/walk.csv"})
                    .Ok());
    // Camera times (UTC+2); the last one lies past the track.
    const std::vector<std::string> aufnahmen = {"12:00:00", "12:00:30", "12:02:10", "12:05:01", "12:07:59", "12:09:00"};
    const std::string judged = box_.Path("work/judged");
    FileSandbox::Mkdir(judged);
    for (const char* spur : {"walk.gpx", "walk.log", "walk.csv"}) {
        SCOPED_TRACE(spur);
        std::vector<std::string> namen;
        for (std::size_t i = 0; i < aufnahmen.size(); ++i) {
            const std::string name = std::string(spur).substr(5) + "-" + std::to_string(i) + ".jpg";
            Jpeg(At(name), {"-DateTimeOriginal=2024:05:17 " + aufnahmen[i]});
            namen.push_back(name);
            // exiftool's answer: from the same file, except the CSV lines it
            // cannot read, which carry the GPX's values.
            std::filesystem::copy_file(At(name), judged + "/" + name, std::filesystem::copy_options::overwrite_existing);
            const std::string quelle = std::string(spur) == "walk.log" ? "walk.log" : "walk.gpx";
            Judge({kExiftool, "-q", "-overwrite_original", "-api", "GeoMaxExtSecs=0", "-geotag", tracks + "/" + quelle,
                   "-geotime<${DateTimeOriginal}+02:00", judged + "/" + name});
        }
        Load(tracks + "/" + spur);
        ASSERT_EQ(G_gpxcount, 6);
        G_origingParameterPtr->Defaulttimezone = 18;  // "UTC+2"
        Select(namen);
        Applygpx(&browser_);
        EXPECT_EQ(G_origingParameterPtr->Timezoneoffset, 7200);
        for (std::size_t i = 0; i < namen.size(); ++i) {
            SCOPED_TRACE(namen[i]);
            double lat = 0, lon = 0, elat = 0, elon = 0;
            const bool ours = Position(At(namen[i]), lat, lon);
            const bool theirs = Position(judged + "/" + namen[i], elat, elon);
            ASSERT_EQ(ours, i + 1 < namen.size());
            EXPECT_EQ(ours, theirs);
            EXPECT_EQ(Entry(namen[i])->Hatgps, ours ? 1 : 0);
            if (!ours || !theirs) continue;
            EXPECT_NEAR(lat, elat, 1e-6);
            EXPECT_NEAR(lon, elon, 1e-6);
        }
    }
}

// A kept old position leaves the entry unmarked; Cancel in the time-zone
// dialog changes nothing.
TEST_F(GpsFiles, DeclinedReplacementAndCancel) {
    if (!Have({kExiftool, kConvert})) GTEST_SKIP() << "judges missing";
    Jpeg(At("old.jpg"), {"-DateTimeOriginal=2024:05:17 10:00:30", "-GPSLatitude=1", "-GPSLatitudeRef=N",
                         "-GPSLongitude=2", "-GPSLongitudeRef=E"});
    Gpxpunkteinfuegen(Utc(2024, 5, 17, 10, 0, 0), 47, 8, 0, Str255());
    Gpxpunkteinfuegen(Utc(2024, 5, 17, 10, 1, 0), 48, 9, 0, Str255());
    G_origingParameterPtr->Defaulttimezone = 16;  // "UTC"
    Select({"old.jpg"});
    pv::ui::driver::AnswerNextModal(2);  // the time-zone dialog: Cancel
    Applygpx(&browser_);
    double lat = 0, lon = 0;
    ASSERT_TRUE(Position(At("old.jpg"), lat, lon));
    EXPECT_DOUBLE_EQ(lat, 1);
    pv::alerts::AnswerAlertsWith(1);  // keep the old position
    Applygpx(&browser_);
    ASSERT_TRUE(Position(At("old.jpg"), lat, lon));
    EXPECT_DOUBLE_EQ(lat, 1);
    EXPECT_EQ(Entry("old.jpg")->Hatgps, 0);
    pv::alerts::AnswerAlertsWith(2);  // replace
    Applygpx(&browser_);
    ASSERT_TRUE(Position(At("old.jpg"), lat, lon));
    EXPECT_NEAR(lat, 47.5, 1e-6);
    EXPECT_EQ(Entry("old.jpg")->Hatgps, 1);
}

// KML beside the images with a position: valid XML with escaped names and
// captions, replaced by a second run; a failed rename is reported and
// leaves no hidden file.
TEST_F(GpsFiles, KmlDocumentsBesideGeotaggedImages) {
    if (!Have({kExiftool, kConvert, kXmllint})) GTEST_SKIP() << "judges missing";
    Jpeg(At("Fish & Chips.jpg"), {"-GPSLatitude=33.5", "-GPSLatitudeRef=S", "-GPSLongitude=70.25",
                                  "-GPSLongitudeRef=W", "-IPTC:Caption-Abstract=Harbour & <pier>"});
    Jpeg(At("plain.jpeg"), {"-GPSLatitude=47.369897", "-GPSLatitudeRef=N", "-GPSLongitude=8.543517",
                            "-GPSLongitudeRef=E"});
    Jpeg(At("none.jpg"), {"-Artist=x"});
    Select({"Fish & Chips.jpg", "plain.jpeg", "none.jpg"});
    Createkml(&browser_);
    Createkml(&browser_);
    std::vector<std::string> namen;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) namen.push_back(e.path().filename());
    std::sort(namen.begin(), namen.end());
    EXPECT_EQ(namen, (std::vector<std::string>{"Fish & Chips.jpg", "Fish & Chips.kml", "none.jpg", "plain.jpeg",
                                               "plain.kml"}));
    for (const char* kml : {"Fish & Chips.kml", "plain.kml"}) {
        const pvtest::ProcessResult r = Judge({kXmllint, "--noout", At(kml)});
        EXPECT_TRUE(r.Ok()) << kml << ": " << r.err;
    }
    const std::string fish = FileSandbox::Read(At("Fish & Chips.kml"));
    EXPECT_NE(fish.find("<name>Fish &amp; Chips.jpg</name>"), std::string::npos);
    EXPECT_NE(fish.find("<description>Harbour &amp; &lt;pier></description>"), std::string::npos);
    EXPECT_NE(fish.find("<coordinates>-70.2500000000,-33.5000000000,0.0000000000</coordinates>"), std::string::npos);
    const std::string plain = FileSandbox::Read(At("plain.kml"));
    EXPECT_NE(plain.find("<description>plain.jpeg</description>"), std::string::npos);
    // A folder in the document's place: the rename fails and is reported.
    std::filesystem::remove(At("plain.kml"));
    FileSandbox::Mkdir(At("plain.kml"));
    FileSandbox::Write(At("plain.kml/inside"), "x");
    Select({"plain.jpeg"});
    const UInt64 vorher = pv::alerts::ReportCount();
    Createkml(&browser_);
    EXPECT_EQ(pv::alerts::ReportCount(), vorher + 1);
    for (const auto& e : std::filesystem::directory_iterator(dir_))
        EXPECT_NE(e.path().filename().string().rfind(".pv-kml", 0), 0u) << e.path();
}

// Removing positions after alert 2026: Cancel keeps them, Remove takes them
// from the files that have one.
TEST_F(GpsFiles, RemovingPositions) {
    if (!Have({kExiftool, kConvert})) GTEST_SKIP() << "judges missing";
    Jpeg(At("a.jpg"), {"-GPSLatitude=10", "-GPSLatitudeRef=N", "-GPSLongitude=20", "-GPSLongitudeRef=E"});
    Jpeg(At("b.jpg"), {"-Artist=x"});
    Select({"a.jpg", "b.jpg"});
    Entry("a.jpg")->Hatgps = 1;
    double lat = 0, lon = 0;
    pv::alerts::AnswerAlertsWith(1);
    Deletegps(&browser_);
    EXPECT_TRUE(Position(At("a.jpg"), lat, lon));
    pv::alerts::AnswerAlertsWith(2);
    Deletegps(&browser_);
    EXPECT_FALSE(Position(At("a.jpg"), lat, lon));
    EXPECT_EQ(Entry("a.jpg")->Hatgps, 0);
    EXPECT_EQ(Judge({kExiftool, "-s3", "-Artist", At("b.jpg")}).out, "x\n");
}

}  // namespace
