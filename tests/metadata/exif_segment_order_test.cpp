// Where a JPEG keeps its EXIF among its other segments: exiftool reads the
// EXIF APP1 segment wherever it stands among the application segments (an
// XMP packet may come first), and a camera's APP12 "TimeDate=" stamp as the
// date the picture was taken. The file readers must find the same: the
// EXIF record, the orientation a rotation or an open honours, and the stamp
// as DateTimeOriginal, DateTimeDigitized and DateTime.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fileio/FileIO.h"
#include "formats/tiffjpeg/ExifOrientationRepair.h"
#include "metadata/Exif.h"
#include "codecs/Iptc.h"
#include "metadata/FileMetadataReaders.h"
#include "metadata/IptcFields.h"
#include "metadata/XmpBridge.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "records/Globals.h"
#include "support/external_tools.h"
#include "support/jpeg_segments.h"
#include "windows/CloseImage.h"

namespace {

namespace fs = std::filesystem;
const char* const kExiftool = "/usr/bin/exiftool";

class ExifSegmentOrder : public testing::Test {
protected:
    void SetUp() override {
        if (!pvtool::Vorhanden(kExiftool) || !pvtool::Vorhanden(pvtool::kConvert))
            GTEST_SKIP() << "exiftool or convert missing";
        saved_ = *G_origingParameterPtr;
        G_origingParameterPtr->Miscverboseconsole = 0;
        dir_ = fs::path(testing::TempDir()) / ("exif_order_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        plain_ = dir_ / "plain.jpg";
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "64x48", "gradient:red-blue", plain_.string()}));
    }
    void TearDown() override {
        if (!dir_.empty()) {
            *G_origingParameterPtr = saved_;
            std::error_code ec;
            fs::remove_all(dir_, ec);
        }
    }

    static FSSpec Spec(const fs::path& file) {
        FSSpec spec{};
        pv::files::PathToSpec(file.string(), spec);
        return spec;
    }
    static std::string Text(ExifInfo* info, UInt16 ifd, UInt16 tag) {
        char buffer[128] = {};
        if (!ExifGetTagString(info, ifd, tag, buffer)) return "<missing>";
        return buffer;
    }
    static std::string Tool(const fs::path& file, const std::string& tag) {
        std::string out;
        EXPECT_TRUE(pvtool::Ausfuehren({kExiftool, "-n", "-s3", "-" + tag, file.string()}, &out));
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        return out;
    }

    // The file rewritten with its segments in a new order: `order` lists
    // indexes into the segments before SOS; the rest follows unchanged.
    static void Reorder(const fs::path& file, const std::vector<std::size_t>& order) {
        const std::vector<UInt8> f = pvtool::Lesen(file);
        const std::vector<pvtest::Segment> segs = pvtest::Segments(f);
        std::vector<std::size_t> offsets;
        std::size_t pos = 2;
        for (const auto& s : segs) {
            offsets.push_back(pos);
            pos += 4 + s.payload.size();
        }
        ASSERT_EQ(order.size(), segs.size() - 1);  // SOS and what follows stay in place
        std::vector<UInt8> out(f.begin(), f.begin() + 2);
        for (std::size_t i : order)
            out.insert(out.end(), f.begin() + long(offsets[i]), f.begin() + long(offsets[i] + 4 + segs[i].payload.size()));
        out.insert(out.end(), f.begin() + long(offsets.back()), f.end());
        pvtool::Schreiben(file, out);
    }

    // The plain file with an APP12 segment of this text after its APP0.
    fs::path WithApp12(const std::string& name, const std::string& text) {
        std::vector<UInt8> f = pvtool::Lesen(plain_);
        const std::size_t app0 = 4 + ((std::size_t(f[4]) << 8) | f[5]);
        std::vector<UInt8> seg{0xFF, 0xEC, UInt8((text.size() + 2) >> 8), UInt8(text.size() + 2)};
        seg.insert(seg.end(), text.begin(), text.end());
        f.insert(f.begin() + long(app0), seg.begin(), seg.end());
        const fs::path file = dir_ / name;
        pvtool::Schreiben(file, f);
        return file;
    }

    Parameterrec saved_{};
    fs::path dir_, plain_;
};

// exiftool writes EXIF before XMP; the segments are then swapped so that the
// XMP packet comes first, which exiftool reads as before.
TEST_F(ExifSegmentOrder, ExifAfterAnXmpPacketIsFound) {
    const fs::path file = dir_ / "xmp_first.jpg";
    fs::copy_file(plain_, file);
    ASSERT_TRUE(pvtool::Ausfuehren({kExiftool, "-q", "-overwrite_original", "-Orientation#=6", "-Make=Canon",
                                    "-Model=Canon EOS 5D", "-DateTimeOriginal=2021:03:04 05:06:07",
                                    "-Artist=Ann Example", "-XMP-dc:Subject=pier", "-XMP-xmp:Rating=3",
                                    file.string()}));
    {
        const auto segs = pvtest::Segments(pvtool::Lesen(file));
        ASSERT_GE(segs.size(), 4u);
        ASSERT_EQ(segs[0].marker, 0xE0);
        ASSERT_EQ(segs[1].marker, 0xE1);
        ASSERT_EQ(segs[2].marker, 0xE1);
        ASSERT_EQ(std::string(segs[1].payload.begin(), segs[1].payload.begin() + 4), "Exif");
        std::vector<std::size_t> order{0, 2, 1};
        for (std::size_t i = 3; i + 1 < segs.size(); ++i) order.push_back(i);
        Reorder(file, order);
        const auto swapped = pvtest::Segments(pvtool::Lesen(file));
        ASSERT_EQ(std::string(swapped[1].payload.begin(), swapped[1].payload.begin() + 4), "http");
        ASSERT_EQ(std::string(swapped[2].payload.begin(), swapped[2].payload.begin() + 4), "Exif");
    }
    // The judge reads the swapped file as it was.
    ASSERT_EQ(Tool(file, "Orientation"), "6");
    ASSERT_EQ(Tool(file, "Make"), "Canon");

    ExifInfo* info = nullptr;
    ExifReadFromFile(Spec(file), info);
    ASSERT_NE(info, nullptr);
    UInt32 orientation = 0;
    EXPECT_TRUE(ExifGetTagLong(info, kExifIfd0, 274, orientation));
    EXPECT_EQ(orientation, 6u);
    EXPECT_EQ(Text(info, kExifIfd0, 271), Tool(file, "Make"));
    EXPECT_EQ(Text(info, kExifIfd0, 272), Tool(file, "Model"));
    EXPECT_EQ(Text(info, kExifIfdExif, 36867), Tool(file, "DateTimeOriginal"));
    ExifDisposeInfo(info);

    SInt32 gelesen = 0;
    Jpegexiforientationholen(Spec(file), gelesen);
    EXPECT_EQ(gelesen, 6);

    // The metadata reader: the XMP packet and the IPTC fields made from the
    // EXIF (the artist as the by-line).
    Handle iptc = nullptr, xmp = nullptr, comment = nullptr;
    void* object = nullptr;
    OSType format = 0;
    ReadFileMetadata(Spec(file), iptc, xmp, object, comment, format);
    EXPECT_NE(xmp, nullptr);
    char byline[64] = {};
    EXPECT_TRUE(iptc && PasGetIPTCVal(iptc, 4, byline, sizeof byline)) << "no by-line from the EXIF artist";
    EXPECT_STREQ(byline, "Ann Example");
    if (iptc) Exitiptchdl(iptc);
    if (xmp) DisposeHandle(xmp);
    if (comment) DisposeHandle(comment);
    XMPDispose(object);

    // Opened, the picture stands upright: 64 x 48 turned to 48 x 64.
    G_origingParameterPtr->Openrotateuponexif = 1;
    Bildrec* bild = nullptr;
    ASSERT_TRUE(Bildladen(1, bild, true, Spec(file), false, 1, false, false, 0, 0, false, nullptr, nullptr));
    ASSERT_NE(bild, nullptr);
    EXPECT_EQ(bild->Bildbreite, 48);
    EXPECT_EQ(bild->Bildhoehe, 64);
    Fensterinhaltloeschen(bild);
}

// A camera's APP12 text: the first positive "TimeDate=" stamp gives the
// three dates in IFD0, as exiftool reads the stamp; a negative or zero
// stamp is passed over; EXIF data of the file wins over a stamp after it.
TEST_F(ExifSegmentOrder, TheApp12TimeStampGivesTheDates) {
    const struct {
        const char* name;
        std::string text;
        const char* expected;  // nullptr: no record
    } cases[] = {
        {"stamp", "[picture info]\r\nTimeDate=1000000000\r\nShutter=1\r\n", "2001:09:09 01:46:40"},
        {"negative_first", "[picture info]\r\nTimeDate=-5\r\nTimeDate=946684800\r\n", "2000:01:01 00:00:00"},
        {"zero", "[picture info]\r\nTimeDate=0\r\n", nullptr},
        {"no_stamp", "[picture info]\r\nShutter=1\r\n", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = WithApp12(std::string(c.name) + ".jpg", c.text);
        ExifInfo* info = nullptr;
        ExifReadFromFile(Spec(file), info);
        if (!c.expected) {
            EXPECT_EQ(info, nullptr);
            ExifDisposeInfo(info);
            continue;
        }
        ASSERT_NE(info, nullptr);
        if (std::string(c.name) == "stamp") EXPECT_EQ(Tool(file, "DateTimeOriginal"), c.expected);
        for (UInt16 tag : {UInt16(36867), UInt16(36868), UInt16(306)}) EXPECT_EQ(Text(info, kExifIfd0, tag), c.expected) << tag;
        ExifDisposeInfo(info);
    }
    // EXIF first, then the stamp: the EXIF data stand.
    const fs::path both = dir_ / "exif_and_stamp.jpg";
    fs::copy_file(WithApp12("later.jpg", "[picture info]\r\nTimeDate=1000000000\r\n"), both);
    ASSERT_TRUE(pvtool::Ausfuehren({kExiftool, "-q", "-overwrite_original", "-Make=Maker",
                                    "-DateTimeOriginal=2019:01:02 03:04:05", both.string()}));
    ExifInfo* info = nullptr;
    ExifReadFromFile(Spec(both), info);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(Text(info, kExifIfd0, 271), "Maker");
    EXPECT_EQ(Text(info, kExifIfdExif, 36867), "2019:01:02 03:04:05");
    ExifDisposeInfo(info);
}

}  // namespace
