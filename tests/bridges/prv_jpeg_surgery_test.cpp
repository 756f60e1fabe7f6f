/*
 * Runs PrvStripJPEGMetadata and PrvSetJPEGFileDPI on a JPEG whose header segments are known, and
 * checks the bytes, the segment order and the decoded picture afterwards. One tagged file is built
 * for the suite with ImageMagick, exiftool and hand-made segments; SetUp writes a fresh copy for
 * each test and decodes it once as the reference picture. The segment helpers look at the raw
 * structure, while exiftool and djpeg give an independent reading of the same output. Without the
 * outside tools the tests are skipped instead of failing.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "bridges/PrvJpegSurgery.h"
#include "support/external_tools.h"
#include "support/jpeg_segments.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const char* const kExiftool = "/usr/bin/exiftool";
const char* const kDjpeg = "/usr/bin/djpeg";

// Builds a complete marker segment: 0xFF, the marker, a big-endian length, then the head text
// followed by filler bytes. The text comes first so that Kind can recognise a segment by its
// start.
std::vector<UInt8> Segment(UInt8 marker, const std::string& head, std::size_t filler) {
    std::vector<UInt8> payload(head.begin(), head.end());
    const auto noise = pvtest::Noise(filler, marker);
    payload.insert(payload.end(), noise.begin(), noise.end());
    // The length counts its own two bytes but not the marker, hence the + 2. A payload of 607
    // bytes gives 609, stored as 0x02 0x61, and the segment takes 611 bytes in the file. The field
    // has 16 bits, so a payload must not exceed 65533 bytes.
    std::vector<UInt8> s{0xFF, marker, UInt8((payload.size() + 2) >> 8), UInt8(payload.size() + 2)};
    s.insert(s.end(), payload.begin(), payload.end());
    return s;
}

// The kind of a segment as the tests name it.
std::string Kind(const pvtest::Segment& s) {
    auto starts = [&](const std::string& t) {
        // The size test has to come first: std::equal reads t.size() bytes from the payload and
        // would run past the end of a shorter one.
        return s.payload.size() >= t.size() && std::equal(t.begin(), t.end(), s.payload.begin());
    };
    // 0xE0 and 0xE1 are shared by several formats, so their payload start decides the name; the
    // other markers are named by the marker alone. A foreign 0xE1 segment such as "Other"
    // therefore becomes "APP1", not "Exif" or "XMP".
    switch (s.marker) {
    case 0xE0: return starts("JFIF") ? "JFIF" : "APP0";
    case 0xE1: return starts("Exif") ? "Exif" : starts("http://ns.adobe.com/xap/1.0/") ? "XMP" : "APP1";
    case 0xE2: return "ICC";
    case 0xED: return "IPTC";
    case 0xEE: return "Adobe";
    case 0xE5: return "APP5";
    case 0xFE: return "COM";
    // The empty name stands for a marker the tests have no name for, such as a quantisation table.
    // Kinds and SetUpTestSuite both take it as the end of the metadata run.
    default: return "";
    }
}

// The kinds of the segments before the first other marker, in order.
std::vector<std::string> Kinds(const std::vector<UInt8>& f) {
    std::vector<std::string> out;
    for (const auto& s : pvtest::Segments(f)) {
        const std::string k = Kind(s);
        if (k.empty()) break;
        out.push_back(k);
    }
    return out;
}

// Fixture that shares one tagged JPEG between the tests but gives each its own directory, so a
// test may overwrite full_ without affecting the next.
class JpegSurgery : public ::testing::Test {
protected:
    // The tagged file is made once for the suite (exiftool takes a while to
    // start); each test gets its own copy.
    static void SetUpTestSuite() {
        // A missing tool or a failed command returns early and leaves tagged_ null, which SetUp
        // turns into a skip.
        for (const char* tool : {pvtool::kConvert, kExiftool, kDjpeg})
            if (!pvtool::Vorhanden(tool)) return;
        pvtest::TempDir dir("pv-jpegsurgery-base");
        // A JPEG with JFIF, EXIF, IPTC (three keywords), XMP and a comment by
        // exiftool, then an ICC, an Adobe (transform 1, YCbCr), an APP5 and a
        // foreign APP1 segment put in after the comment.
        const auto base = dir / "base.jpg";
        if (!pvtool::Ausfuehren({pvtool::kConvert, "-size", "40x30", "gradient:red-blue", "-quality", "90",
                                 base.string()}) ||
            !pvtool::Ausfuehren({kExiftool, "-q", "-Artist=Me", "-XMP-dc:Title=T", "-IPTC:Keywords=one",
                                 "-IPTC:Keywords=two", "-IPTC:Keywords=three", "-IPTC:City=Here",
                                 "-IPTC:Sub-location=Sub", "-IPTC:Caption-Abstract=Cap", "-Comment=Hello", "-o",
                                 (dir / "tagged.jpg").string(), base.string()}))
            return;
        std::vector<UInt8> f = pvtool::Lesen(dir / "tagged.jpg");
        // Walks to the end of the named segments. It starts at 2, behind the start-of-image
        // marker, and adds 4 bytes of marker and length to each payload, so `at` ends on the first
        // marker without a name.
        std::size_t at = 2;
        for (const auto& s : pvtest::Segments(f)) {
            if (Kind(s).empty()) break;
            at += 4 + s.payload.size();
        }
        std::vector<UInt8> extra;
        // The explicit lengths 14 and 12 are needed because the texts contain zero bytes; a
        // std::string made from the bare literal would stop at the first one.
        for (const auto& s : {Segment(0xE2, std::string("ICC_PROFILE\0\x01\x01", 14), 40),
                              Segment(0xEE, std::string("Adobe\0\x64\0\0\0\0\x01", 12), 0),
                              Segment(0xE5, "Five", 9), Segment(0xE1, "Other", 5)})
            extra.insert(extra.end(), s.begin(), s.end());
        f.insert(f.begin() + long(at), extra.begin(), extra.end());
        tagged_ = new std::vector<UInt8>(std::move(f));
    }
    static void TearDownTestSuite() {
        // Deleting null does nothing, so this also fits a suite whose setup returned early.
        delete tagged_;
        tagged_ = nullptr;
    }

    void SetUp() override {
        if (!tagged_) GTEST_SKIP() << "ImageMagick, exiftool or djpeg is missing";
        ASSERT_TRUE(dir_.Made());
        full_ = dir_ / "full.jpg";
        pvtool::Schreiben(full_, *tagged_);
        // The expected lists in the tests rely on this order. If a tool wrote its segments
        // differently, the test would stop here and not fail later with a misleading difference.
        ASSERT_EQ(Kinds(*tagged_), (std::vector<std::string>{"JFIF", "Exif", "IPTC", "XMP", "COM", "ICC", "Adobe",
                                                             "APP5", "APP1"}));
        pixels_ = Decode(full_);
        ASSERT_FALSE(pixels_.empty());
    }

    // Returns the values of the given tags, one per line in the order asked. With -f exiftool
    // prints "-" for an absent tag, so a removed field still takes up a line and the expected
    // texts stay aligned.
    std::string Exif(const fs::path& p, const std::vector<std::string>& tags) {
        std::vector<std::string> argv{kExiftool, "-s3", "-f"};
        argv.insert(argv.end(), tags.begin(), tags.end());
        argv.push_back(p.string());
        std::string out;
        EXPECT_TRUE(pvtool::Programm(argv, out));
        return out;
    }
    // The picture as djpeg decodes it (empty when it cannot).
    std::vector<UInt8> Decode(const fs::path& p) {
        const auto out = dir_ / "decoded.ppm";
        // Without the old file, the bytes read below can only come from this call and not from an
        // earlier decode.
        fs::remove(out);
        if (!pvtool::Ausfuehren({kDjpeg, "-outfile", out.string(), p.string()})) return {};
        return pvtool::Lesen(out);
    }

    // Owned by the suite: allocated at the very end of SetUpTestSuite, freed in TearDownTestSuite.
    // Null means there is no usable tagged file.
    static inline std::vector<UInt8>* tagged_ = nullptr;
    pvtest::TempDir dir_{"pv-jpegsurgery"};
    fs::path full_;
    std::vector<UInt8> pixels_;
};

TEST_F(JpegSurgery, EachFlagRemovesItsSegmentsOnly) {
    using pv::bridges::detail::JpegStripFlags;
    struct Case {
        const char* name;
        JpegStripFlags flags;
        std::vector<std::string> kept;
    };
    // Each row names the flags that are set and the segments that must survive, in file order. The
    // last row fills the flags by position, so it depends on the struct having ten members.
    const Case cases[] = {
        {"nothing", {}, {"JFIF", "Exif", "IPTC", "XMP", "COM", "ICC", "Adobe", "APP5", "APP1"}},
        {"exif", {.exif = true}, {"JFIF", "IPTC", "XMP", "COM", "ICC", "Adobe", "APP5", "APP1"}},
        {"exif and xmp", {.exif = true, .xmp = true}, {"JFIF", "IPTC", "COM", "ICC", "Adobe", "APP5", "APP1"}},
        {"iptc", {.iptc = true}, {"JFIF", "Exif", "XMP", "COM", "ICC", "Adobe", "APP5", "APP1"}},
        {"icc", {.icc = true}, {"JFIF", "Exif", "IPTC", "XMP", "COM", "Adobe", "APP5", "APP1"}},
        {"comments", {.comments = true}, {"JFIF", "Exif", "IPTC", "XMP", "ICC", "Adobe", "APP5", "APP1"}},
        {"adobe", {.adobe = true}, {"JFIF", "Exif", "IPTC", "XMP", "COM", "ICC", "APP5", "APP1"}},
        {"jfif", {.jfif = true}, {"Exif", "IPTC", "XMP", "COM", "ICC", "Adobe", "APP5", "APP1"}},
        {"others", {.others = true}, {"JFIF", "Exif", "IPTC", "XMP", "COM", "ICC", "Adobe"}},
        {"the metadata removal's choice",
         {.exif = true, .iptc = true, .icc = true, .comments = true, .xmp = true},
         {"JFIF", "Adobe", "APP5", "APP1"}},
        {"everything",
         {true, true, true, true, true, true, true, true, true, true},
         {}},
    };
    // The output files are appended to this command and read by a single exiftool run after the
    // loop, which saves a start per case. -T prints one tab-separated row per file, so the rows of
    // `expected` must be added in the same order as the files.
    std::vector<std::string> argv{kExiftool, "-T", "-f", "-Artist", "-XMP:Title", "-IPTC:City", "-Comment"};
    std::string expected;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const auto& f = c.flags;
        const auto out = dir_ / ("out" + std::to_string(i) + ".jpg");
        // The flags are passed by position: exif, iptc, icc, comments, trailing, trimIptc, xmp,
        // adobe, jfif, others. The calls with bare booleans further down follow this order.
        ASSERT_EQ(PrvStripJPEGMetadata(full_.c_str(), out.c_str(), f.exif, f.iptc, f.icc, f.comments, f.trailing,
                                       f.trimIptc, f.xmp, f.adobe, f.jfif, f.others),
                  0);
        const auto written = pvtool::Lesen(out);
        EXPECT_EQ(Kinds(written), c.kept);
        // The picture is untouched (also when it went through the lossless
        // transform), and the outside tools read what is left.
        EXPECT_EQ(Decode(out), pixels_);
        argv.push_back(out.string());
        // Builds the row for this file. With exif and xmp set it is "-", "-", "Here", "Hello": the
        // artist and title are gone, the city and comment remain.
        expected += std::string(f.exif ? "-" : "Me") + "\t" + (f.xmp ? "-" : "T") + "\t" + (f.iptc ? "-" : "Here") +
                    "\t" + (f.comments ? "-" : "Hello") + "\n";
    }
    std::string tags;
    ASSERT_TRUE(pvtool::Programm(argv, tags));
    EXPECT_EQ(tags, expected);
    // The source is as it was.
    EXPECT_EQ(Kinds(pvtool::Lesen(full_)).size(), 9u);
}

// Segments after the first table are not looked at: a comment there stays.
TEST_F(JpegSurgery, SegmentsAfterTheFirstTableStay) {
    std::vector<UInt8> f = pvtool::Lesen(full_);
    std::size_t at = 2;
    for (const auto& s : pvtest::Segments(f)) {
        // The table's own size is added before the break, so the late comment goes in directly
        // behind the first table and not in front of it.
        at += 4 + s.payload.size();
        if (s.marker == 0xDB) break;
    }
    const auto late = Segment(0xFE, "late", 0);
    f.insert(f.begin() + long(at), late.begin(), late.end());
    pvtool::Schreiben(full_, f);
    const auto out = dir_ / "out.jpg";
    ASSERT_EQ(PrvStripJPEGMetadata(full_.c_str(), out.c_str(), false, false, false, true, false, false, false, false,
                                   false, false),
              0);
    int comments = 0;
    for (const auto& s : pvtest::Segments(pvtool::Lesen(out))) comments += s.marker == 0xFE;
    EXPECT_EQ(comments, 1);
    // The early comment took 4 bytes of marker and length plus the 5 letters of its text; nothing
    // else may change in size.
    EXPECT_EQ(pvtool::Lesen(out).size(), f.size() - 4 - 5);  // "Hello" went
}

TEST_F(JpegSurgery, TrailingBytesAreCutAfterTheLastEndOfImage) {
    const std::vector<UInt8> clean = pvtool::Lesen(full_);
    ASSERT_GE(clean.size(), 513u);
    const auto out = dir_ / "out.jpg";
    auto strip = [&](const fs::path& in) {
        return PrvStripJPEGMetadata(in.c_str(), out.c_str(), false, false, false, false, true, false, false, false,
                                    false, false);
    };
    // A file that already ends with its end-of-image marker must come out byte for byte the same.
    ASSERT_EQ(strip(full_), 0);
    EXPECT_EQ(pvtool::Lesen(out), clean);

    std::vector<UInt8> f = clean;
    const auto stray = pvtest::Noise(100, 5);
    f.insert(f.end(), stray.begin(), stray.end());
    // Plants an 0xFF at index 70 of the 100 stray bytes, followed by something other than 0xD9, so
    // a lone 0xFF in the tail must not be taken for an end marker.
    f[f.size() - 30] = 0xFF, f[f.size() - 29] = 0x00;  // no end-of-image pair among them
    const auto tail = dir_ / "tail.jpg";
    pvtool::Schreiben(tail, f);
    ASSERT_EQ(strip(tail), 0);
    EXPECT_EQ(pvtool::Lesen(out), clean);
    EXPECT_EQ(Decode(out), pixels_);

    // An end-of-image pair inside a segment (a thumbnail's) of a file cut
    // off before its own end is not taken for the image's end.
    std::vector<UInt8> cut(clean.begin(), clean.end() - 2);
    const auto thumbEnd = Segment(0xE5, std::string("Thumb\xFF\xD9", 7), 600);
    // The segment goes right behind the start-of-image marker. Its 0xFF 0xD9 is then the only such
    // pair placed on purpose in a file that has lost its last two bytes, and cutting there would
    // throw away the whole picture.
    cut.insert(cut.begin() + 2, thumbEnd.begin(), thumbEnd.end());
    const auto cutPath = dir_ / "cut.jpg";
    pvtool::Schreiben(cutPath, cut);
    ASSERT_EQ(strip(cutPath), 0);
    EXPECT_EQ(pvtool::Lesen(out), cut);
}

TEST_F(JpegSurgery, TrimmedIptcKeepsTheListedFieldsWithEveryRepeatedOne) {
    const auto out = dir_ / "out.jpg";
    ASSERT_EQ(PrvStripJPEGMetadata(full_.c_str(), out.c_str(), false, false, false, false, false, true, false, false,
                                   false, false),
              0);
    // All three keywords stay (a record may repeat them); city and caption
    // stay; the sub-location (2:92) and the record version (2:0) are not
    // among the kept fields.
    EXPECT_EQ(Exif(out, {"-IPTC:Keywords", "-IPTC:City", "-IPTC:Caption-Abstract", "-IPTC:Sub-location",
                         "-IPTC:ApplicationRecordVersion"}),
              "one, two, three\nHere\nCap\n-\n-\n");
    // The other repeatable fields: supplemental categories, by-lines and
    // their titles, writers.
    const auto more = dir_ / "more.jpg";
    ASSERT_TRUE(pvtool::Ausfuehren({kExiftool, "-q", "-IPTC:SupplementalCategories=S1",
                                    "-IPTC:SupplementalCategories=S2", "-IPTC:By-line=Ann", "-IPTC:By-line=Bob",
                                    "-IPTC:By-lineTitle=T1", "-IPTC:By-lineTitle=T2", "-IPTC:Writer-Editor=W1",
                                    "-IPTC:Writer-Editor=W2", "-o", more.string(), full_.string()}));
    const auto moreOut = dir_ / "more-out.jpg";
    ASSERT_EQ(PrvStripJPEGMetadata(more.c_str(), moreOut.c_str(), false, false, false, false, false, true, false,
                                   false, false, false),
              0);
    EXPECT_EQ(Exif(moreOut, {"-IPTC:SupplementalCategories", "-IPTC:By-line", "-IPTC:By-lineTitle",
                             "-IPTC:Writer-Editor", "-IPTC:Keywords"}),
              "S1, S2\nAnn, Bob\nT1, T2\nW1, W2\none, two, three\n");
    EXPECT_EQ(Decode(out), pixels_);
    const auto kinds = Kinds(pvtool::Lesen(out));
    EXPECT_EQ(kinds.size(), 9u);
    for (const auto& s : pvtest::Segments(pvtool::Lesen(out)))
        if (s.marker == 0xED) {
            // The 0xED payload holds Photoshop image resources, which are padded to an even
            // length. Dropping fields can make the IPTC data odd, so the padding has to be worked
            // out again.
            EXPECT_EQ(s.payload.size() % 2, 0u);
        }
}

TEST_F(JpegSurgery, FailuresLeaveEveryFileAsItWas) {
    const std::vector<UInt8> original = pvtool::Lesen(full_);
    const auto out = dir_ / "out.jpg";
    auto strip = [&](const fs::path& in, const fs::path& to) {
        return PrvStripJPEGMetadata(in.c_str(), to.c_str(), true, true, true, true, true, true, true, true, true,
                                    true);
    };
    // Not readable, not writable.
    EXPECT_EQ(strip(dir_ / "missing.jpg", out), -1);
    // A directory exists but cannot be read as a file, and must give the same status as a missing
    // one.
    EXPECT_EQ(strip(dir_.Path(), out), -1);
    EXPECT_EQ(strip(full_, dir_ / "no-folder" / "out.jpg"), -2);
    EXPECT_FALSE(fs::exists(out));

    struct Damage {
        const char* name;
        std::size_t offset;
        std::vector<UInt8> bytes;
        SInt32 status;
    };
    // The offsets rely on the 18-byte JFIF segment behind the 2-byte start marker: 20 is the next
    // segment's 0xFF and 22 its length field. A length counts its own two bytes, so 0 and 1 are
    // impossible and have their own status, whereas 0xFFF0 is well formed but reaches past the end
    // of the file.
    const Damage damages[] = {
        {"no marker at the start", 0, {0x00}, -3},
        {"no marker after a segment", 2 + 18, {0x12}, -3},
        {"segment length 0", 2 + 18 + 2, {0x00, 0x00}, -4},
        {"segment length 1", 2 + 18 + 2, {0x00, 0x01}, -4},
        {"segment beyond the data", 2 + 18 + 2, {0xFF, 0xF0}, -3},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        std::vector<UInt8> f = original;
        std::copy(d.bytes.begin(), d.bytes.end(), f.begin() + long(d.offset));
        const auto bad = dir_ / "bad.jpg";
        pvtool::Schreiben(bad, f);
        // Gives the output known contents first, so the check shows that a refused input neither
        // empties nor replaces an existing file.
        pvtool::Schreiben(out, {1, 2, 3});
        EXPECT_EQ(strip(bad, out), d.status);
        EXPECT_EQ(pvtool::Lesen(out), (std::vector<UInt8>{1, 2, 3}));
        // In place: the file keeps its bytes.
        EXPECT_EQ(strip(bad, bad), d.status);
        EXPECT_EQ(pvtool::Lesen(bad), f);
    }
    // In place and successful: the file is replaced by the stripped one.
    const auto copy = dir_ / "copy.jpg";
    pvtool::Schreiben(copy, original);
    EXPECT_EQ(strip(copy, copy), 0);
    EXPECT_TRUE(Kinds(pvtool::Lesen(copy)).empty());
    EXPECT_EQ(Decode(copy), pixels_);
    // Through a symbolic link the file it names is replaced; the link stays.
    const auto link = dir_ / "link.jpg";
    pvtool::Schreiben(copy, original);
    fs::create_symlink(copy, link);
    EXPECT_EQ(strip(link, link), 0);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(Kinds(pvtool::Lesen(copy)).empty());
    EXPECT_EQ(PrvSetJPEGFileDPI(link.c_str(), 96), 0);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Kinds(pvtool::Lesen(copy)), (std::vector<std::string>{"JFIF"}));
    int leftovers = 0;
    // Entries whose names start with a dot count as leftovers of the replacing. The iterator does
    // not report "." and "..", so an undisturbed directory gives 0.
    for (const auto& e : fs::directory_iterator(dir_.Path())) leftovers += e.path().filename().string()[0] == '.';
    EXPECT_EQ(leftovers, 0);
}

// ---- The JFIF resolution

TEST_F(JpegSurgery, ResolutionIsSetInTheJfifHeader) {
    const auto file = dir_ / "dpi.jpg";
    pvtool::Schreiben(file, pvtool::Lesen(full_));
    ASSERT_EQ(PrvSetJPEGFileDPI(file.c_str(), 300), 0);
    EXPECT_EQ(Exif(file, {"-JFIF:ResolutionUnit", "-JFIF:XResolution", "-JFIF:YResolution"}), "inches\n300\n300\n");
    // The densities are overwritten inside the existing header, so the file must not grow.
    EXPECT_EQ(pvtool::Lesen(file).size(), pvtool::Lesen(full_).size());
    EXPECT_EQ(Decode(file), pixels_);

    // The same value again: the file is not written (it keeps its inode).
    struct stat before {}, after {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    ASSERT_EQ(PrvSetJPEGFileDPI(file.c_str(), 300), 0);
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);

    ASSERT_EQ(PrvSetJPEGFileDPI(file.c_str(), 72), 0);
    EXPECT_EQ(Exif(file, {"-JFIF:XResolution", "-JFIF:YResolution"}), "72\n72\n");

    EXPECT_EQ(PrvSetJPEGFileDPI((dir_ / "missing.jpg").c_str(), 72), -1);
    // Broken marker structures before the header leave the file as it was.
    const std::vector<UInt8> good = pvtool::Lesen(file);
    // Offsets 0 and 1 break the start-of-image marker and 2 the first segment's 0xFF. Offset 5 is
    // the low byte of the JFIF length: 8 instead of 16 leaves 6 payload bytes, while the densities
    // lie at payload bytes 8 to 11.
    for (const std::size_t offset : {std::size_t(0), std::size_t(1), std::size_t(2), std::size_t(5)}) {
        SCOPED_TRACE(offset);
        std::vector<UInt8> f = good;
        f[offset] = offset == 5 ? 8 : 0x00;  // offset 5: a JFIF segment too short for its densities
        pvtool::Schreiben(file, f);
        EXPECT_EQ(PrvSetJPEGFileDPI(file.c_str(), 150), -3);
        EXPECT_EQ(pvtool::Lesen(file), f);
    }
    pvtool::Schreiben(file, good);
    // The intact file is put back first, so the status can only come from the value. A density
    // field has 16 bits, which rules out 70000, and 0 is refused as well.
    EXPECT_EQ(PrvSetJPEGFileDPI(file.c_str(), 0), -50);
    EXPECT_EQ(PrvSetJPEGFileDPI(file.c_str(), 70000), -50);
}

TEST_F(JpegSurgery, AFileWithoutJfifGetsOneAfterItsStart) {
    const auto file = dir_ / "nojfif.jpg";
    ASSERT_EQ(PrvStripJPEGMetadata(full_.c_str(), file.c_str(), false, false, false, false, false, false, false,
                                   false, true, false),
              0);
    const std::vector<UInt8> before = pvtool::Lesen(file);
    ASSERT_EQ(Kinds(before).front(), "Exif");
    ASSERT_EQ(PrvSetJPEGFileDPI(file.c_str(), 200), 0);
    const std::vector<UInt8> after = pvtool::Lesen(file);
    // The new segment is 2 marker bytes plus a length of 16. Both densities are big-endian, so 200
    // appears as 0, 200, and everything after the old start marker must follow unchanged from
    // offset 20.
    ASSERT_EQ(after.size(), before.size() + 18);
    EXPECT_EQ(std::vector<UInt8>(after.begin(), after.begin() + 20),
              (std::vector<UInt8>{0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 2, 1, 0, 200, 0, 200, 0,
                                  0}));
    EXPECT_TRUE(std::equal(before.begin() + 2, before.end(), after.begin() + 20));
    // The version bytes 1 and 2 read as 1.02, and the artist shows that the Exif segment still
    // works behind the new header.
    EXPECT_EQ(Exif(file, {"-JFIF:JFIFVersion", "-JFIF:XResolution", "-Artist"}), "1.02\n200\nMe\n");
    EXPECT_EQ(Decode(file), pixels_);

    // A long UTF-8 name (244 bytes) is written and edited like any other.
    std::string name;
    // 120 two-byte characters and ".jpg" make 244 bytes. Common file systems allow 255 per name,
    // so a temporary name made by adding more than 11 bytes to this one would fail.
    for (int i = 0; i < 120; ++i) name += "\xC3\xBC";
    const auto longName = dir_ / (name + ".jpg");
    ASSERT_EQ(PrvStripJPEGMetadata(file.c_str(), longName.c_str(), true, true, true, true, true, true, true, true,
                                   true, false),
              0);
    ASSERT_EQ(PrvSetJPEGFileDPI(longName.c_str(), 300), 0);
    // The strip removed the old JFIF header but kept the other segments, so the one listed first
    // here was added by the resolution call.
    EXPECT_EQ(Kinds(pvtool::Lesen(longName)), (std::vector<std::string>{"JFIF", "APP5", "APP1"}));
    EXPECT_EQ(Decode(longName), pixels_);
}

}  // namespace
