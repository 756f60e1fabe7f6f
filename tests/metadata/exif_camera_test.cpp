// Camera-style JPEGs made at test time with exiftool from a plain JPEG: the
// parsed values must equal exiftool's, and a block built from the parsed
// record, spliced into a JPEG, must read back the same in exiftool and here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "metadata/Exif.h"
#include "platform/files/Files.h"
#include "support/external_tools.h"

namespace {

namespace fs = std::filesystem;
const char* const kExiftool = "/usr/bin/exiftool";

// One simulated camera: the name becomes both the file name and the trace label, and args are
// exiftool assignments passed on as they are.
struct Camera {
    const char* name;
    std::vector<std::string> args;
};

// The sets differ where parsing can go wrong: both byte orders, all four hemisphere letters, both
// altitude references, and exposure times below and above one second. "#=" makes exiftool take the
// raw number instead of its printed text. The block-building test uses the first set, so its Intel
// order is the starting point there.
const Camera kCameras[] = {
    {"intel_south_below",
     {"-ExifByteOrder=Little-endian", "-Orientation#=6", "-DateTimeOriginal=2021:03:04 05:06:07",
      "-CreateDate=2021:03:04 05:06:08", "-Make=Canon", "-Model=Canon EOS 5D", "-ExposureTime=1/250", "-FNumber=5.6",
      "-ISO=400", "-GPSLatitude=33.8688", "-GPSLatitudeRef=S", "-GPSLongitude=151.2093", "-GPSLongitudeRef=E",
      "-GPSAltitude=12.5", "-GPSAltitudeRef#=1"}},
    {"motorola_north_west",
     {"-ExifByteOrder=Big-endian", "-Orientation#=8", "-DateTimeOriginal=1999:12:31 23:59:58",
      "-CreateDate=2000:01:01 00:00:01", "-Make=NIKON CORPORATION", "-Model=NIKON D70", "-ExposureTime=2",
      "-FNumber=16", "-ISO=1600", "-GPSLatitude=48.137154", "-GPSLatitudeRef=N", "-GPSLongitude=122.4194",
      "-GPSLongitudeRef=W", "-GPSAltitude=2962", "-GPSAltitudeRef#=0"}},
    {"intel_plain",
     {"-ExifByteOrder=Little-endian", "-Orientation#=1", "-DateTimeOriginal=2010:06:15 12:00:00",
      "-CreateDate=2010:06:15 12:00:00", "-Make=Maker", "-Model=Pocket Model X", "-ExposureTime=1/8000",
      "-FNumber=1.4", "-ISO=50", "-GPSLatitude=0.5", "-GPSLatitudeRef=N", "-GPSLongitude=0.25",
      "-GPSLongitudeRef=E", "-GPSAltitude=0.5", "-GPSAltitudeRef#=0"}},
};

// Each test gets its own directory and a plain JPEG without EXIF, from which it derives its files.
class ExifCamera : public testing::Test {
protected:
    fs::path dir;
    fs::path plain;
    void SetUp() override {
        // Skipping here keeps the test body from running, but TearDown still runs. dir is empty at
        // that point, and TearDown checks for this before it removes anything.
        if (!pvtool::Vorhanden(kExiftool) || !pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "exiftool or convert missing";
        // The process number keeps test processes that run at the same time out of each other's
        // directories.
        dir = fs::path(testing::TempDir()) / ("exif_camera_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        plain = dir / "plain.jpg";
        // The size 37 by 23 comes back below as the expected TIFF width and as the thumbnail
        // dimensions given to the builder.
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "37x23", "gradient:red-blue", plain.string()}));
    }
    void TearDown() override {
        // With an error code, remove_all reports a failure there instead of throwing out of
        // TearDown.
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }

    // exiftool's values (-n) of the tags, in one run per file ("-" for a
    // missing tag).
    std::map<std::string, std::string> Tools(const fs::path& file, const std::vector<std::string>& tags) {
        // -n prints raw numbers, and -T puts all values on one line, separated by tabs in the
        // order requested, with "-" for a tag that is absent. The split below depends on that
        // order.
        std::vector<std::string> args = {kExiftool, "-n", "-T"};
        for (const auto& t : tags) args.push_back("-" + t);
        args.push_back(file.string());
        std::string out;
        pvtool::Ausfuehren(args, &out);
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        std::map<std::string, std::string> values;
        std::size_t start = 0;
        for (const auto& t : tags) {
            // With "6\tCanon" the first tag takes "6" and start moves to 2; the second finds no
            // tab, takes the rest and leaves start at the end. Any further tag then gets an empty
            // string, since substr accepts a start equal to the size.
            const std::size_t tab = out.find('\t', start);
            values[t] = out.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
            start = tab == std::string::npos ? out.size() : tab + 1;
        }
        return values;
    }
    std::string Tool(const fs::path& file, const std::string& tag) { return Tools(file, {tag})[tag]; }

    // Returns the parsed record, which the caller must release, or null when the file gives no
    // EXIF.
    static ExifInfo* Read(const fs::path& file) {
        FSSpec spec{};
        pv::files::PathToSpec(file.string(), spec);  // fnfErr still fills it
        ExifInfo* info = nullptr;
        ExifReadFromFile(spec, info);
        return info;
    }

    // The tags Compare judges.
    static std::vector<std::string> Compared(std::vector<std::string> more = {}) {
        // The names double as keys of the map from Tools, so they must match the strings in
        // Compare letter for letter; with operator[] a mismatch would silently compare against an
        // empty string. The group prefixes pin down tags that exiftool can report from more than
        // one place.
        std::vector<std::string> tags = {"IFD0:Orientation", "Make", "Model", "DateTimeOriginal", "CreateDate",
                                         "ExposureTime", "FNumber", "EXIF:ISO", "GPS:GPSLatitudeRef",
                                         "GPS:GPSLongitudeRef", "GPS:GPSLatitude", "GPS:GPSLongitude",
                                         "GPS:GPSAltitude", "GPS:GPSAltitudeRef"};
        tags.insert(tags.end(), more.begin(), more.end());
        return tags;
    }

    // Our values against exiftool's for one file.
    void Compare(const fs::path& file, ExifInfo* info) { Compare(file, info, Tools(file, Compared())); }
    // The same with exiftool's values of the file read already (Compared()
    // and any more tags, in one run).
    void Compare(const fs::path& file, ExifInfo* info, std::map<std::string, std::string> tool) {
        // In this void function a failed ASSERT returns from Compare alone, and the calling test
        // goes on. A caller that uses info afterwards has to check it again.
        ASSERT_NE(info, nullptr);
        // Texts of up to 4 bytes ("N", "E") stand inline in the value field;
        // the record gives them as texts all the same.
        auto text = [&](UInt16 ifd, UInt16 tag) {
            char buffer[256] = {};
            EXPECT_EQ(ExifGetTagString(info, ifd, tag, buffer), 1) << tag;
            return std::string(buffer);
        };
        auto number = [&](UInt16 ifd, UInt16 tag) {
            UInt32 v = 0;
            EXPECT_EQ(ExifGetTagLong(info, ifd, tag, v), 1) << tag;
            return std::to_string(v);
        };
        auto rational = [&](UInt16 ifd, UInt16 tag) {
            UInt32 n = 0, d = 0;
            EXPECT_EQ(ExifGetRational(info, ifd, tag, n, d), 1) << tag;
            // A zero denominator gives -1, which none of the expected values equals, so the
            // comparison fails without a division by zero.
            return d ? double(n) / double(d) : -1.0;
        };
        // Degrees, minutes and seconds are three rationals. 33 degrees, 52 minutes and 7.68
        // seconds give 33 + 0.866667 + 0.002133 = 33.8688. The result has no sign; the hemisphere
        // is compared separately through the reference letters.
        auto degrees = [&](UInt16 tag) {
            UInt32 v[6];
            EXPECT_EQ(ExifGetRational3(info, 34853, tag, v[0], v[1], v[2], v[3], v[4], v[5]), 1) << tag;
            return double(v[0]) / v[1] + double(v[2]) / v[3] / 60 + double(v[4]) / v[5] / 3600;
        };
        // Hides the member function of the same name: it ignores the file and looks the tag up in
        // the values already read, so the comparisons start no further exiftool runs. Its
        // operator[] may insert, which is why the map is taken by value.
        auto Tool = [&](const fs::path&, const std::string& tag) { return tool[tag]; };
        auto toolNumber = [&](const std::string& tag) { return std::strtod(tool[tag].c_str(), nullptr); };

        EXPECT_EQ(number(0, 274), Tool(file, "IFD0:Orientation"));
        EXPECT_EQ(text(0, 271), Tool(file, "Make"));
        EXPECT_EQ(text(0, 272), Tool(file, "Model"));
        EXPECT_EQ(text(34665, 36867), Tool(file, "DateTimeOriginal"));
        EXPECT_EQ(text(34665, 36868), Tool(file, "CreateDate"));
        EXPECT_NEAR(rational(34665, 33434), toolNumber("ExposureTime"), 1e-9);
        EXPECT_NEAR(rational(34665, 33437), toolNumber("FNumber"), 1e-9);
        EXPECT_EQ(number(34665, 34855), Tool(file, "EXIF:ISO"));
        EXPECT_EQ(text(34853, 1), Tool(file, "GPS:GPSLatitudeRef"));
        EXPECT_EQ(text(34853, 3), Tool(file, "GPS:GPSLongitudeRef"));
        EXPECT_NEAR(degrees(2), toolNumber("GPS:GPSLatitude"), 1e-7);
        EXPECT_NEAR(degrees(4), toolNumber("GPS:GPSLongitude"), 1e-7);
        EXPECT_NEAR(rational(34853, 6), toolNumber("GPS:GPSAltitude"), 1e-9);
        // The start value 99 matches neither reference, so a missing tag fails the comparison even
        // though the result of the call is not checked.
        UInt32 ref = 99;
        ExifGetTagLong(info, 34853, 5, ref);
        EXPECT_EQ(std::to_string(ref & 0xFF), Tool(file, "GPS:GPSAltitudeRef"));
    }
};

// A JPEG with the block as its APP1 segment, right after SOI.
std::vector<UInt8> Splice(const std::vector<UInt8>& jpeg, const UInt8* block, SInt32 length) {
    // The first two bytes are the SOI marker, so the JPEG must have at least two bytes.
    std::vector<UInt8> out(jpeg.begin(), jpeg.begin() + 2);
    out.push_back(0xFF);
    out.push_back(0xE1);
    // The segment length is big-endian and counts its own two bytes but not the marker. A block of
    // 300 bytes gives 302, written as 01 2E. Sixteen bits allow 65533 bytes of payload, and the
    // builder's bound of 64000 stays below that.
    out.push_back(UInt8((length + 2) >> 8));
    out.push_back(UInt8(length + 2));
    out.insert(out.end(), block, block + length);
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

TEST_F(ExifCamera, ParsedValuesEqualExiftool) {
    for (const Camera& c : kCameras) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / (std::string(c.name) + ".jpg");
        // Starting from a fresh copy of the plain file keeps one camera's tags out of the next
        // one's file.
        fs::copy_file(plain, file, fs::copy_options::overwrite_existing);
        // -overwrite_original keeps exiftool from leaving a backup beside the file.
        std::vector<std::string> args = {kExiftool, "-q", "-overwrite_original"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(file.string());
        ASSERT_TRUE(pvtool::Ausfuehren(args));
        ExifInfo* info = Read(file);
        const auto tool = Tools(file, Compared({"ExifByteOrder"}));
        Compare(file, info, tool);
        // Needed because a null record ends Compare but not this loop.
        if (info) {
            EXPECT_EQ(info->byteOrder, tool.at("ExifByteOrder") == "II" ? 1 : 0);
        }
        ExifDisposeInfo(info);
    }
}

TEST_F(ExifCamera, BuiltBlocksReadBackInExiftool) {
    const Camera& c = kCameras[0];
    const fs::path source = dir / "source.jpg";
    fs::copy_file(plain, source, fs::copy_options::overwrite_existing);
    std::vector<std::string> args = {kExiftool, "-q", "-overwrite_original"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back(source.string());
    ASSERT_TRUE(pvtool::Ausfuehren(args));
    // These bytes serve twice: as the JPEG that carries the block and as the embedded thumbnail.
    const std::vector<UInt8> jpeg = pvtool::Lesen(plain);
    ASSERT_GT(jpeg.size(), 2u);
    // Read once before the loop, since the source stays the same for all four builds.
    const auto sourceTool = Tools(source, Compared());

    for (SInt32 intel : {0, 1})
        for (SInt32 ifdsFirst : {0, 1}) {
            SCOPED_TRACE(std::to_string(intel) + "/" + std::to_string(ifdsFirst));
            ExifInfo* info = Read(source);
            ASSERT_NE(info, nullptr);
            // Chooses the order of the block to be built, whatever order the source had. The
            // source is Intel, so the passes with 0 also prove that the values are converted.
            info->byteOrder = intel;
            SInt32 length = 0;
            UInt8* block = ExifBuildBlock(info, length, jpeg.data(), SInt32(jpeg.size()), 37, 23, 1, 1, ifdsFirst);
            ASSERT_NE(block, nullptr);
            const fs::path file = dir / ("built_" + std::to_string(intel) + std::to_string(ifdsFirst) + ".jpg");
            pvtool::Schreiben(file, Splice(jpeg, block, length));
            std::free(block);

            auto tool = Tools(file, Compared({"ExifByteOrder", "Warning", "IFD1:ImageWidth", "IFD1:ImageHeight"}));
            EXPECT_EQ(tool["ExifByteOrder"], intel ? "II" : "MM");
            // "-" stands for a missing tag, so this demands that exiftool had nothing to warn
            // about.
            EXPECT_EQ(tool["Warning"], "-");
            EXPECT_EQ(tool["IFD1:ImageWidth"], "37");
            EXPECT_EQ(tool["IFD1:ImageHeight"], "23");
            const fs::path thumb = dir / "thumb.jpg";
            ASSERT_TRUE(pvtool::Ausfuehren({kExiftool, "-b", "-ThumbnailImage", file.string()}, thumb.string()));
            // Equality of the whole extracted file shows that both the thumbnail's offset and its
            // length are right; an error in either would shift or cut the bytes.
            EXPECT_EQ(pvtool::Lesen(thumb), jpeg);

            ExifInfo* back = Read(file);
            Compare(file, back, tool);
            // The check against the built file shows that both readers agree on it. This one also
            // catches a value that the build itself changed, which both would read alike.
            Compare(source, back, sourceTool);
            ExifDisposeInfo(back);
            ExifDisposeInfo(info);
        }
}

TEST_F(ExifCamera, TiffFilesAndFilesWithoutExif) {
    // A TIFF file is parsed from its header on.
    const fs::path tiff = dir / "image.tif";
    // convert picks the output format from the file extension.
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, plain.string(), tiff.string()}));
    ASSERT_TRUE(pvtool::Ausfuehren({kExiftool, "-q", "-overwrite_original", "-Make=Maker", "-Model=Tiff Model",
                                    "-DateTimeOriginal=2011:02:03 04:05:06", tiff.string()}));
    ExifInfo* info = Read(tiff);
    ASSERT_NE(info, nullptr);
    UInt32 width = 0;
    EXPECT_EQ(ExifGetTagLong(info, 0, 256, width), 1);
    EXPECT_EQ(width, 37u);
    char text[64];
    EXPECT_EQ(ExifGetTagString(info, 0, 272, text), 1);
    EXPECT_STREQ(text, "Tiff Model");
    EXPECT_EQ(ExifGetTagString(info, 34665, 36867, text), 1);
    EXPECT_STREQ(text, "2011:02:03 04:05:06");
    ExifDisposeInfo(info);

    // No EXIF: nil, and a record held before is released.
    ExifAllocInfo(info);
    FSSpec spec{};
    // The plain file exists, so noErr is required here, unlike in Read.
    ASSERT_EQ(pv::files::PathToSpec(plain.string(), spec), noErr);
    // info comes in holding an allocated record and must come out as null, not as the old pointer.
    ExifReadFromFile(spec, info);
    EXPECT_EQ(info, nullptr);
    const fs::path text_file = dir / "note.txt";
    pvtool::Schreiben(text_file, std::vector<UInt8>(100, 'x'));
    EXPECT_EQ(Read(text_file), nullptr);
    // Read ignores the result of PathToSpec, so the missing file gets as far as ExifReadFromFile,
    // which must leave the record null.
    EXPECT_EQ(Read(dir / "missing.jpg"), nullptr);
}

}  // namespace

namespace {

// A camera file's record edited the way the writers edit it, rebuilt and put
// into a JPEG: exiftool's validation finds nothing to warn about, and reads
// the values set.
TEST_F(ExifCamera, RebuiltBlockPassesExiftoolValidation) {
    // The source is Motorola and is given no orientation, so the edits below both replace existing
    // tags, such as the make and the date, and add new ones.
    const fs::path source = dir / "validate_source.jpg";
    fs::copy_file(plain, source, fs::copy_options::overwrite_existing);
    ASSERT_TRUE(pvtool::Ausfuehren({kExiftool, "-q", "-overwrite_original", "-ExifByteOrder=Big-endian", "-Make=Canon",
                                    "-Model=Canon EOS 5D", "-ExifImageWidth=37", "-ExifImageHeight=23",
                                    "-DateTimeOriginal=2021:03:04 05:06:07", "-ExposureTime=1/250", "-FNumber=5.6",
                                    "-GPSLatitude=33.8688", "-GPSLatitudeRef=S", "-GPSLongitude=151.2093",
                                    "-GPSLongitudeRef=E", source.string()}));
    const std::vector<UInt8> jpeg = pvtool::Lesen(plain);
    struct Pass {
        SInt32 intel, ifdsFirst;
        bool thumbnail;
    };
    // Two passes are enough to cover each byte order, each arrangement, and a block with and
    // without a thumbnail.
    for (const Pass& pass : {Pass{0, 1, false}, Pass{1, 0, true}}) {
        {
            const SInt32 intel = pass.intel, ifdsFirst = pass.ifdsFirst;
            const bool thumbnail = pass.thumbnail;
            SCOPED_TRACE(std::to_string(intel) + "/" + std::to_string(ifdsFirst));
            ExifInfo* info = Read(source);
            ASSERT_NE(info, nullptr);
            info->byteOrder = intel;
            ExifSetIFD0String(info, 271, "Sony", 4, 1);  // a short text, held in the value field
            // The length 9 counts the eight characters and the closing NUL.
            ExifSetIFD0String(info, 315, "Jane Doe", 9, 1);
            ExifSetIFD0String(info, 305, "Pix", 4, 1);
            // Inserted at its sorted place and not at the end, because TIFF wants the entries of a
            // directory in ascending tag order and the validation below looks at the directory's
            // form.
            ExifInsertTagSorted(info, 0, 274, kExifTypeShort, 6, 1);
            ExifSetRational(info, 0, 282, 300, 1);
            ExifSetRational(info, 0, 283, 300, 1);
            // An EXIF date has 19 characters, 20 with its NUL.
            ExifSetTagBytes(info, 34665, 36867, kExifTypeAscii, "2022:01:02 03:04:05", 20);
            SInt32 length = 0;
            // Without a thumbnail the pointer is null while its length and dimensions are still
            // passed. The pointer alone must decide, or an IFD1 would appear and the strict "OK"
            // below would fail.
            UInt8* block = ExifBuildBlock(info, length, thumbnail ? jpeg.data() : nullptr, SInt32(jpeg.size()), 37, 23,
                                          1, 1, ifdsFirst);
            ASSERT_NE(block, nullptr);
            const fs::path file = dir / "validate.jpg";
            pvtool::Schreiben(file, Splice(jpeg, block, length));
            std::free(block);
            ExifDisposeInfo(info);

            std::string out;
            // -a lists repeated tags too, so a second or third warning is not hidden behind the
            // first.
            ASSERT_TRUE(pvtool::Ausfuehren({kExiftool, "-validate", "-warning", "-a", file.string()}, &out));
            if (!thumbnail) {
                EXPECT_EQ(out, "Validate                        : OK\n");
            } else {
                // The thumbnail directory names its size and no resolution:
                // exiftool notes that as minor, and nothing else.
                std::istringstream lines(out);
                for (std::string line; std::getline(lines, line);) {
                    if (line.rfind("Validate", 0) == 0) continue;
                    EXPECT_NE(line.find("[minor]"), std::string::npos) << line;
                    EXPECT_NE(line.find("IFD1"), std::string::npos) << line;
                }
            }
            auto tool = Tools(file, {"Make", "Model", "Artist", "Software", "Orientation", "XResolution",
                                     "DateTimeOriginal", "ExposureTime", "GPSLatitude"});
            EXPECT_EQ(tool["Make"], "Sony");
            // The model, the exposure time and the latitude were not edited; they show that the
            // changes around them left the rest of the record intact.
            EXPECT_EQ(tool["Model"], "Canon EOS 5D");
            EXPECT_EQ(tool["Artist"], "Jane Doe");
            EXPECT_EQ(tool["Software"], "Pix");
            EXPECT_EQ(tool["Orientation"], "6");
            EXPECT_EQ(tool["XResolution"], "300");
            EXPECT_EQ(tool["DateTimeOriginal"], "2022:01:02 03:04:05");
            EXPECT_EQ(tool["ExposureTime"], "0.004");
            // Without a group prefix exiftool gives its composite latitude, which applies the
            // reference letter, so south is negative here, while Compare asks for the unsigned GPS
            // value.
            EXPECT_NEAR(std::strtod(tool["GPSLatitude"].c_str(), nullptr), -33.8688, 1e-6);
        }
    }
}

}  // namespace
