// Camera-like JPEG files of a few makers (EXIF with GPS and a maker note,
// IPTC, XMP, an ICC profile and a comment, all set by exiftool) converted to
// half-size JPEG by the command-line batch: what exiftool sees of their
// metadata survives, apart from what the conversion changes (sizes, the
// writing software, the thumbnail) and, under "save exif keep maker", the
// maker note.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "records/Aktionen.h"
#include "prefs/Parameterrec.h"
#include "prefs/Prefs.h"
#include "prefs/prefs_test_support.h"
#include "shell/CommandLine.h"
#include "records/Globals.h"
#include "shell/Startup.h"
#include "support/command_line_convert.h"
#include "support/external_tools.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(PV_FIXTURES_DIR) / ".." / ".." / "examples";
const char* const kExiftool = "/usr/bin/exiftool";
const char* const kProfile = "/usr/share/color/icc/ghostscript/srgb.icc";

// A maker note as its camera writes it: a Canon note is a bare directory
// (here the camera's model id); a Nikon note has its own header and TIFF
// structure (here its firmware version and ISO).
std::vector<UInt8> MakerNote(const std::string& maker) {
    auto u16 = [](std::vector<UInt8>& b, UInt16 v) { b.insert(b.end(), {UInt8(v >> 8), UInt8(v)}); };
    auto u32 = [](std::vector<UInt8>& b, UInt32 v) {
        b.insert(b.end(), {UInt8(v >> 24), UInt8(v >> 16), UInt8(v >> 8), UInt8(v)});
    };
    std::vector<UInt8> b;
    if (maker == "Canon") {
        u16(b, 1);
        u16(b, 0x0010), u16(b, 4), u32(b, 1), u32(b, 0x80000281);
        u32(b, 0);
    } else {
        const std::string head("Nikon\0\x02\x10\0\0MM\0\x2a\0\0\0\x08", 18);
        b.assign(head.begin(), head.end());
        u16(b, 2);
        u16(b, 0x0001), u16(b, 7), u32(b, 4), b.insert(b.end(), {'0', '2', '1', '0'});
        u16(b, 0x0002), u16(b, 3), u32(b, 2), u16(b, 0), u16(b, 400);
        u32(b, 0);
    }
    return b;
}

// What the conversion changes, and what the writer adds itself.
bool Changes(const std::string& key) {
    static const char* const kChanged[] = {
        "System:", "File:", "Composite:", "ExifTool:", "JFIF:", "IFD1:", "ExifIFD:ExifImageWidth",
        "ExifIFD:ExifImageHeight", "IFD0:XResolution", "IFD0:YResolution", "IFD0:ResolutionUnit", "IFD0:Software",
        "IFD0:ModifyDate", "ExifIFD:ColorSpace", "XMP-x:XMPToolkit", "ExifIFD:ExifVersion",
        "ExifIFD:ComponentsConfiguration", "ExifIFD:FlashpixVersion", "IFD0:YCbCrPositioning",
        "InteropIFD:", "ExifIFD:OffsetSchema",
        // The IIM block is written anew, with the record version of its writer.
        "IPTC:ApplicationRecordVersion"};
    for (const char* c : kChanged)
        if (key.rfind(c, 0) == 0) return true;
    return false;
}

class BatchMetadata : public pv::prefs::testing::PrefsStoreTest {
protected:
    void SetUp() override {
        if (!pvtool::Vorhanden(kExiftool) || !pvtool::Vorhanden(pvtool::kConvert) || !fs::exists(kProfile))
            GTEST_SKIP() << "exiftool, ImageMagick or the sRGB profile is missing";
        PrefsStoreTest::SetUp();
        sources_ = fs::path(root_) / "sources";
        fs::create_directories(sources_);
    }
    void TearDown() override {
        Aktionenloeschen();
        PrefsStoreTest::TearDown();
    }

    int Convert(const std::vector<std::string>& sources, const fs::path& destination,
                const char* actions = "scale-50-save-as-jpeg.actions") {
        return pvtest::RunConverter(kExamples / actions, sources, destination).status;
    }

    // "group:tag" -> value, as exiftool reports the file (-a -G1, numbers).
    std::map<std::string, std::string> Tags(const fs::path& file) {
        std::string text;
        EXPECT_TRUE(pvtool::Ausfuehren({kExiftool, "-X", "-a", "-G1", "-n", file.string()}, &text));
        // Parsed from exiftool's RDF listing: <Group:Tag>value</Group:Tag>.
        std::map<std::string, std::string> tags;
        std::size_t at = 0;
        while ((at = text.find('<', at)) != std::string::npos) {
            const std::size_t close = text.find('>', at);
            if (close == std::string::npos) break;
            std::string name = text.substr(at + 1, close - at - 1);
            at = close + 1;
            if (name.empty() || name[0] == '/' || name[0] == '?' || name.find(':') == std::string::npos ||
                name.rfind("rdf:", 0) == 0 || name.rfind("et:", 0) == 0)
                continue;
            const std::size_t space = name.find(' ');
            if (space != std::string::npos) name.resize(space);
            const std::string end = "</" + name + ">";
            const std::size_t stop = text.find(end, at);
            if (stop == std::string::npos) continue;
            tags[name] = text.substr(at, stop - at);
            at = stop + end.size();
        }
        return tags;
    }

    void ConvertAndCompare(bool keepMaker);

    fs::path sources_;
};

void BatchMetadata::ConvertAndCompare(bool keepMaker) {
    struct Camera {
        const char* maker;
        const char* model;
    };
    const Camera cameras[] = {{"Canon", "Canon EOS 5D"}, {"NIKON CORPORATION", "NIKON D700"}};
    std::vector<std::string> sources;
    for (const Camera& c : cameras) {
        const fs::path file = sources_ / (std::string(c.maker).substr(0, 5) + ".jpg");
        ASSERT_TRUE(pvtool::Ausfuehren(
            {pvtool::kConvert, "-size", "64x48", "gradient:orange-navy", "-quality", "92", file.string()}));
        const fs::path note = sources_ / "note.bin";
        const std::vector<UInt8> bytes = MakerNote(std::string(c.maker).substr(0, 5));
        pvtool::Schreiben(note, bytes);
        ASSERT_TRUE(pvtool::Ausfuehren({kExiftool,
                                        "-q",
                                        "-overwrite_original",
                                        std::string("-Make=") + c.maker,
                                        std::string("-Model=") + c.model,
                                        "-DateTimeOriginal=2021:06:05 14:03:02",
                                        "-CreateDate=2021:06:05 14:03:02",
                                        "-ExposureTime=1/125",
                                        "-FNumber=5.6",
                                        "-ISO=200",
                                        "-FocalLength=50",
                                        "-Artist=Ann Example",
                                        "-Orientation#=1",
                                        "-GPSLatitude=48.5",
                                        "-GPSLatitudeRef=N",
                                        "-GPSLongitude=9.25",
                                        "-GPSLongitudeRef=E",
                                        "-IPTC:Keywords=harbour",
                                        "-IPTC:Keywords=dawn",
                                        "-IPTC:Caption-Abstract=Boats at dawn",
                                        "-IPTC:By-line=Ann Example",
                                        "-XMP-xmp:Rating=4",
                                        "-XMP-xmp:Label=Green",
                                        "-XMP-dc:Subject=harbour",
                                        "-XMP-dc:Subject=dawn",
                                        "-XMP-dc:Creator=Ann Example",
                                        std::string("-ICC_Profile<=") + kProfile,
                                        "-Comment=shot from the pier",
                                        "-MakerNotes<=" + note.string(),
                                        file.string()}));
        sources.push_back(file.string());
    }
    {
        // The setting as an earlier session stored it.
        Start();
        G_origingParameterPtr->Saveexifkeepmaker = keepMaker ? 1 : 0;
        ASSERT_TRUE(Prefssichern());
        pv::prefs::ReleaseSettings();
        const fs::path out = fs::path(root_) / (keepMaker ? "kept" : "dropped");
        ASSERT_EQ(Convert(sources, out), 0);
        for (const std::string& source : sources) {
            SCOPED_TRACE(source);
            const fs::path target = out / fs::path(source).filename();
            ASSERT_TRUE(fs::exists(target));
            const auto before = Tags(source);
            const auto after = Tags(target);
            int compared = 0;
            for (const auto& [key, value] : before) {
                if (Changes(key)) continue;
                const bool maker =
                    key.rfind("Canon", 0) == 0 || key.rfind("Nikon", 0) == 0 || key.rfind("ExifIFD:MakerNote", 0) == 0;
                if (maker && !keepMaker) {
                    EXPECT_EQ(after.count(key), 0u) << key << " kept against the setting";
                    continue;
                }
                ++compared;
                const auto found = after.find(key);
                if (found == after.end())
                    ADD_FAILURE() << key << " lost (was " << value.substr(0, 80) << ")";
                else
                    EXPECT_EQ(found->second, value) << key;
            }
            EXPECT_GT(compared, 30);
        }
    }
}

TEST_F(BatchMetadata, JpegToJpegKeepsWhatExiftoolSees) { ConvertAndCompare(false); }

// With "save exif keep maker" on, the maker note stays as well, though the
// JPEG options of the save settings (never shown to a batch) leave it off.
TEST_F(BatchMetadata, JpegToJpegKeepsTheMakerNoteUnderTheSetting) { ConvertAndCompare(true); }

// With "open xmp" off the image carries the file's XMP packet unread; a save
// that writes its IPTC into XMP builds on that packet, so properties that the
// IPTC record has no field for stay in JPEG, PNG and TIFF targets, and so do
// the rating and the IIM block's urgency.
TEST_F(BatchMetadata, XmpWithoutIptcFieldsSurvivesWithOpenXmpOff) {
    const fs::path source = sources_ / "pier.jpg";
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "32x24", "gradient:orange-navy", source.string()}));
    ASSERT_TRUE(pvtool::Ausfuehren({kExiftool, "-q", "-overwrite_original", "-Make=Maker", "-IPTC:Keywords=pier",
                                    "-IPTC:Caption-Abstract=The pier", "-IPTC:Urgency=3", "-XMP-xmp:Rating=4",
                                    "-XMP-xmp:CreatorTool=Camera 1.2", "-XMP-dc:Subject=pier", source.string()}));
    Start();
    G_origingParameterPtr->Openxmp = 0;
    G_origingParameterPtr->Saveaddiptc = 1;
    ASSERT_TRUE(Prefssichern());
    pv::prefs::ReleaseSettings();
    const struct {
        const char* actions;
        const char* target;
    } runs[] = {{"scale-50-save-as-jpeg.actions", "pier.jpg"},
                {"save-as-png.actions", "pier.png"},
                {"rotate-90-save-as-tiff.actions", "pier.tif"}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.actions);
        const fs::path out = fs::path(root_) / run.target;
        ASSERT_EQ(Convert({source.string()}, out, run.actions), 0);
        ASSERT_TRUE(fs::exists(out / run.target));
        const auto after = Tags(out / run.target);
        const auto tag = [&](const char* key) {
            const auto found = after.find(key);
            return found == after.end() ? std::string("<missing>") : found->second;
        };
        EXPECT_EQ(tag("XMP-xmp:Rating"), "4");
        EXPECT_EQ(tag("XMP-xmp:CreatorTool"), "Camera 1.2");
        EXPECT_NE(tag("XMP-dc:Subject").find("pier"), std::string::npos);
        EXPECT_EQ(tag("XMP-dc:Description"), "The pier");
        EXPECT_EQ(tag("XMP-photoshop:Urgency"), "3");
    }
}

// IPTC texts longer than the lengths the IIM recommends (a category of more
// than three letters, a 33-character transmission reference, a long
// headline), set by exiftool, keep their whole value through a conversion.
// A description the user gave only in XMP wins over the camera's EXIF
// ImageDescription: the EXIF text fills the empty IPTC caption at the open,
// but the XMP description merged afterwards replaces it, and the target's
// XMP and IPTC carry the user's text. Checked by exiftool.
TEST_F(BatchMetadata, IptcTextsStayWholeAndTheXmpDescriptionWinsOverExif) {
    const std::string reference = "TR-2026-03-01-HARBOUR-EVENING-033";
    ASSERT_EQ(reference.size(), 33u);
    const std::string headline(300, 'h');
    const std::string caption = "Boats " + std::string(2500, 'c');
    const fs::path iptc = sources_ / "iptc.jpg";
    const fs::path xmp = sources_ / "xmp.jpg";
    for (const fs::path& f : {iptc, xmp})
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "32x24", "gradient:orange-navy", f.string()}));
    // -m: exiftool itself would cut the values to the recommended lengths.
    ASSERT_TRUE(pvtool::Ausfuehren({kExiftool, "-q", "-m", "-overwrite_original", "-IPTC:Category=Category",
                                    "-IPTC:OriginalTransmissionReference=" + reference, "-IPTC:Headline=" + headline,
                                    "-IPTC:Caption-Abstract=" + caption, iptc.string()}));
    ASSERT_TRUE(pvtool::Ausfuehren({kExiftool, "-q", "-overwrite_original", "-EXIF:ImageDescription=CAMERA DESCRIPTION",
                                    "-XMP-dc:Description=Described by the user", xmp.string()}));
    {
        // What exiftool made, as it should be.
        const auto made = Tags(iptc);
        ASSERT_EQ(made.count("IPTC:Category"), 1u);
        ASSERT_EQ(made.at("IPTC:Category"), "Category");
        ASSERT_EQ(made.at("IPTC:OriginalTransmissionReference"), reference);
        ASSERT_EQ(Tags(xmp).count("IPTC:Caption-Abstract"), 0u);
    }
    Start();
    G_origingParameterPtr->Saveaddiptc = 1;
    ASSERT_TRUE(Prefssichern());
    pv::prefs::ReleaseSettings();
    const fs::path out = fs::path(root_) / "out";
    ASSERT_EQ(Convert({iptc.string(), xmp.string()}, out), 0);

    const auto a = Tags(out / "iptc.jpg");
    const auto tag = [](const std::map<std::string, std::string>& m, const char* key) {
        const auto found = m.find(key);
        return found == m.end() ? std::string("<missing>") : found->second;
    };
    EXPECT_EQ(tag(a, "IPTC:Category"), "Category");
    EXPECT_EQ(tag(a, "IPTC:OriginalTransmissionReference"), reference);
    EXPECT_EQ(tag(a, "IPTC:Headline"), headline);
    EXPECT_EQ(tag(a, "IPTC:Caption-Abstract"), caption);

    const auto b = Tags(out / "xmp.jpg");
    EXPECT_EQ(tag(b, "XMP-dc:Description"), "Described by the user");
    EXPECT_EQ(tag(b, "IPTC:Caption-Abstract"), "Described by the user");
    // The camera's text stays where the camera put it.
    EXPECT_EQ(tag(b, "IFD0:ImageDescription"), "CAMERA DESCRIPTION");
}

// IIM texts of a block that announces no character set: those in Windows
// Latin-1, as older programs wrote them (here exiftool with its Latin
// character set), come out as UTF-8 under the UTF-8 marker the writer sets,
// and reach the XMP too; texts that are UTF-8 already stay as they are.
// Judged by exiftool, which reads the target's marker.
TEST_F(BatchMetadata, LatinOneIimTextsBecomeUtf8UnderTheMarker) {
    const fs::path latin = sources_ / "latin.jpg", utf8 = sources_ / "utf8.jpg";
    for (const fs::path& f : {latin, utf8})
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "32x24", "gradient:orange-navy", f.string()}));
    ASSERT_TRUE(pvtool::Ausfuehren({kExiftool, "-q", "-overwrite_original", "-charset", "iptc=Latin",
                                    "-IPTC:Keywords=K\xC3\xB6ln", "-IPTC:Keywords=Z\xC3\xBCrich",
                                    "-IPTC:City=K\xC3\xB6ln", "-IPTC:ObjectName=Stra\xC3\x9F" "e \xE2\x82\xAC",
                                    latin.string()}));
    ASSERT_TRUE(pvtool::Ausfuehren({kExiftool, "-q", "-overwrite_original", "-charset", "iptc=UTF8",
                                    "-IPTC:Keywords=K\xC3\xB6ln", utf8.string()}));
    {
        // The sources as meant: Latin-1 bytes, UTF-8 bytes, neither marked.
        const std::vector<UInt8> bytes = pvtool::Lesen(latin);
        const std::string raw(bytes.begin(), bytes.end());
        ASSERT_NE(raw.find("K\xF6ln"), std::string::npos);
        ASSERT_EQ(raw.find("K\xC3\xB6ln"), std::string::npos);
        ASSERT_EQ(Tags(latin).count("IPTC:CodedCharacterSet"), 0u);
        ASSERT_EQ(Tags(utf8).count("IPTC:CodedCharacterSet"), 0u);
    }
    Start();
    G_origingParameterPtr->Saveaddiptc = 1;
    ASSERT_TRUE(Prefssichern());
    pv::prefs::ReleaseSettings();
    const fs::path out = fs::path(root_) / "out";
    ASSERT_EQ(Convert({latin.string(), utf8.string()}, out), 0);
    for (const char* name : {"latin.jpg", "utf8.jpg"}) {
        SCOPED_TRACE(name);
        // One tag as exiftool prints it (lists joined by "|").
        const auto tag = [&](const char* key) {
            std::string text;
            EXPECT_TRUE(pvtool::Ausfuehren({kExiftool, "-s3", "-sep", "|", std::string("-") + key,
                                            (out / name).string()}, &text));
            while (!text.empty() && text.back() == '\n') text.pop_back();
            return text;
        };
        EXPECT_EQ(tag("IPTC:CodedCharacterSet"), "UTF8");
        EXPECT_EQ(tag("Warning"), "");
        const bool lat = std::string(name) == "latin.jpg";
        EXPECT_EQ(tag("IPTC:Keywords"), lat ? "K\xC3\xB6ln|Z\xC3\xBCrich" : "K\xC3\xB6ln");
        EXPECT_EQ(tag("XMP-dc:Subject"), lat ? "K\xC3\xB6ln|Z\xC3\xBCrich" : "K\xC3\xB6ln");
        if (lat) {
            EXPECT_EQ(tag("IPTC:City"), "K\xC3\xB6ln");
            EXPECT_EQ(tag("IPTC:ObjectName"), "Stra\xC3\x9F" "e \xE2\x82\xAC");
            EXPECT_EQ(tag("XMP-photoshop:City"), "K\xC3\xB6ln");
        }
    }
}

}  // namespace

// The EXIF pixel dimensions, in the EXIF directory and in XMP, follow the
// picture as written: halved for the JPEG, turned for the TIFF, as exiftool
// reads them beside the picture's own size.
TEST_F(BatchMetadata, ExifPixelDimensionsFollowTheWrittenPicture) {
    const fs::path file = sources_ / "dims.jpg";
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "64x48", "gradient:red-blue", file.string()}));
    ASSERT_TRUE(pvtool::Ausfuehren({kExiftool, "-q", "-overwrite_original", "-Make=Testcam", "-FNumber=2.8",
                                    "-ExifImageWidth=64", "-ExifImageHeight=48", file.string()}));
    Start();
    ASSERT_TRUE(Prefssichern());
    pv::prefs::ReleaseSettings();
    struct Fall {
        const char* actions;
        const char* target;
        const char* size;
        std::string width, height;
    };
    const Fall faelle[] = {{"scale-50-save-as-jpeg.actions", "dims.jpg", "File", "32", "24"},
                           {"rotate-90-save-as-tiff.actions", "dims.tif", "IFD0", "48", "64"}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.actions);
        const fs::path out = fs::path(root_) / fs::path(f.actions).stem();
        ASSERT_EQ(Convert({file.string()}, out, f.actions), 0);
        const auto tags = Tags(out / f.target);
        EXPECT_EQ(tags.at(std::string(f.size) + ":ImageWidth"), f.width);
        EXPECT_EQ(tags.at(std::string(f.size) + ":ImageHeight"), f.height);
        for (const char* gruppe : {"ExifIFD", "XMP-exif"}) {
            SCOPED_TRACE(gruppe);
            EXPECT_EQ(tags.count(std::string(gruppe) + ":ExifImageWidth") ? tags.at(std::string(gruppe) + ":ExifImageWidth") : "", f.width);
            EXPECT_EQ(tags.count(std::string(gruppe) + ":ExifImageHeight") ? tags.at(std::string(gruppe) + ":ExifImageHeight") : "", f.height);
        }
    }
}
