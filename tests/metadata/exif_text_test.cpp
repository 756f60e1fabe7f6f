// The EXIF display lines: value texts of single entries, headings between
// directories, the line table's limit and the Nikon listing; and the lines of
// a camera-style JPEG made at test time with exiftool against exiftool's
// own reading of the same file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include <utility>

#include "metadata/Exif.h"
#include "platform/files/Files.h"
#include "support/external_tools.h"

namespace {

namespace fs = std::filesystem;

// Fills EXIF tables by hand, lets ExifTagsToText turn them into display lines and compares names,
// values and headings with fixed texts. Lines and ValueOf rebuild the lines before reading them,
// so a test can change the table and ask again. AppendBytes stores raw bytes for types without an
// append function of their own. The last part writes a JPEG in both byte orders and checks the
// lines against exiftool's answers for the same file.
struct Record {
    ExifInfo* info = nullptr;
    // The flag says how multi-byte data of the entries is read. With the default 0 the high byte
    // comes first, and the byte lists in the tests below are written that way.
    explicit Record(SInt32 intel = 0) {
        ExifAllocInfo(info);
        info->byteOrder = intel;
    }
    ~Record() { ExifDisposeInfo(info); }
};

struct Line {
    std::string name, value;
    // Comparing both fields lets a whole listing be checked with one EXPECT_EQ on vectors.
    bool operator==(const Line&) const = default;
};

std::vector<Line> Lines(ExifInfo* info) {
    // The line count is valid only for the table as it was at the last call of ExifTagsToText, so
    // the lines are made anew first.
    ExifTagsToText(info);
    std::vector<Line> out;
    for (SInt32 i = 0; i < ExifTextLineCount(info); ++i) {
        Str255 name, value;
        ExifGetTextLine(info, i, name, value);
        out.push_back({name.str(), value.str()});
    }
    return out;
}

// The value of the first line of the tag (of any directory).
std::string ValueOf(ExifInfo* info, UInt16 tag) {
    ExifTagsToText(info);
    // Tag 0 is the mark of a heading as well as the GPS version's own number. A line with tag 0
    // therefore counts only if it belongs to a directory other than 0.
    for (SInt32 i = 0; i < ExifTextLineCount(info); ++i)
        if (info->textLines[i].tag == tag && (tag != 0 || info->textLines[i].ifd != 0)) return info->textLines[i].value;
    // An empty string is a proper value for some entries, such as a directory pointer, so a
    // missing line needs a text of its own.
    return "(none)";
}

// The value passed here is a placeholder; the bytes go in afterwards, either into the value field
// or into a copy. The count is the number of elements of the type, not of bytes: twelve shorts are
// 24 bytes with a count of 12.
void AppendBytes(ExifInfo* info, UInt16 ifd, UInt16 tag, UInt16 type, std::vector<UInt8> bytes, UInt32 count) {
    ExifAppendTag(info, ifd, tag, type, 0, count);
    if (bytes.size() <= 4) {
        // Starting from zero pads the unused bytes, so {3} is stored as 3, 0, 0, 0 in memory
        // order. The limit of 4 matches ExifSetTagDataAt, which ignores data that short.
        UInt32 v = 0;
        std::memcpy(&v, bytes.data(), bytes.size());
        info->tags[info->tagCount - 1].value = v;
    } else {
        ExifSetTagDataAt(info->tagCount - 1, bytes.data(), SInt32(bytes.size()), 0, info);
        // ExifSetTagDataAt sets the count from the byte length, so it has to be put back. Two
        // signed longs would otherwise be listed as eight elements.
        info->tags[info->tagCount - 1].count = count;
    }
}

TEST(ExifText, ValueTextsOfSingleEntries) {
    // The degree sign is the single byte 0xA1 of Mac Roman. It is a string of its own because a
    // hex escape runs on through following hex digits, so "\xA130" would not mean the sign and
    // then 30.
    const std::string deg = "\xA1";
    struct Case {
        const char* what;
        UInt16 ifd, tag;
        // A function rather than a plain value, since some texts depend on a second entry, such as
        // the resolution unit.
        std::function<void(ExifInfo*)> make;
        std::string value;
    };
    // APEX values are powers of two: a shutter speed of 7 gives 1/2^7 = 1/128 second, -1 gives 2
    // seconds, and an aperture of 4 gives 2^(4/2) = F4.0. Exposure times below a second are turned
    // over and rounded, so 3/400 becomes 1/133. Minutes with a fraction pass it on to the seconds:
    // 3050/100 is 30 minutes and 30 seconds.
    const std::vector<Case> cases = {
        {"exposure 10/1250", 34665, 33434, [](ExifInfo* i) { ExifSetRational(i, 34665, 33434, 10, 1250); }, "1/125 sec"},
        {"exposure 30/10", 34665, 33434, [](ExifInfo* i) { ExifSetRational(i, 34665, 33434, 30, 10); }, "3.0 sec"},
        {"exposure 1/1", 34665, 33434, [](ExifInfo* i) { ExifSetRational(i, 34665, 33434, 1, 1); }, "1 sec"},
        {"exposure 3/400", 34665, 33434, [](ExifInfo* i) { ExifSetRational(i, 34665, 33434, 3, 400); }, "1/133 sec"},
        // 266.67 rounds up, as exiftool prints it.
        {"exposure 3/800", 34665, 33434, [](ExifInfo* i) { ExifSetRational(i, 34665, 33434, 3, 800); }, "1/267 sec"},
        {"shutter speed 7", 34665, 37377, [](ExifInfo* i) { ExifAppendSRationalTag(i, 34665, 37377, 7, 1); },
         "7.0 APEX = 1/128 sec"},
        {"shutter speed -1", 34665, 37377, [](ExifInfo* i) { ExifAppendSRationalTag(i, 34665, 37377, -1, 1); },
         "-1.0 APEX = 2 sec"},
        {"aperture 4", 34665, 37378, [](ExifInfo* i) { ExifSetRational(i, 34665, 37378, 4, 1); }, "4.0 APEX = F4.0"},
        {"x resolution without unit", 0, 282, [](ExifInfo* i) { ExifSetRational(i, 0, 282, 300, 1); }, "300.0 dots per unit"},
        {"x resolution 0/0", 0, 282, [](ExifInfo* i) { ExifSetRational(i, 0, 282, 0, 0); }, "72.0 dots per unit"},
        {"y resolution in centimetres", 0, 283,
         [](ExifInfo* i) {
             ExifSetRational(i, 0, 283, 118, 1);
             // The unit is an entry of its own in the same directory. The value 3 selects
             // centimetres, and without the entry the text says "dots per unit".
             ExifAppendShortTag(i, 0, 296, 3);
         },
         "118.0 dpcm"},
        {"resolution unit", 0, 296, [](ExifInfo* i) { ExifAppendShortTag(i, 0, 296, 2); }, "Inch"},
        {"latitude whole minutes", 34853, 2, [](ExifInfo* i) { ExifSetRational3(i, 34853, 2, 47, 1, 30, 1, 0, 1); },
         "47" + deg + "30'0.00\""},
        {"latitude decimal minutes", 34853, 2,
         [](ExifInfo* i) { ExifSetRational3(i, 34853, 2, 47, 1, 3050, 100, 0, 1); }, "47" + deg + "30'30.00\""},
        {"altitude", 34853, 6, [](ExifInfo* i) { ExifSetRational(i, 34853, 6, 1255, 10); }, "125.5m"},
        {"altitude below sea level", 34853, 5, [](ExifInfo* i) { AppendBytes(i, 34853, 5, kExifTypeByte, {1}, 1); },
         "Below sea level"},
        {"GPS time", 34853, 7, [](ExifInfo* i) { ExifSetRational3(i, 34853, 7, 13, 1, 5, 1, 9, 1); }, "13: 5: 9"},
        {"GPS version", 34853, 0, [](ExifInfo* i) { AppendBytes(i, 34853, 0, kExifTypeByte, {2, 2, 0, 0}, 4); },
         "2,2,0,0"},
        {"latitude reference", 34853, 1, [](ExifInfo* i) { AppendBytes(i, 34853, 1, kExifTypeAscii, {'N', 0}, 2); },
         "N"},
        {"twelve shorts", 0, 258,
         [](ExifInfo* i) {
             std::vector<UInt8> b;
             // Each short is two bytes, high byte first, to match the record's default order. Ten
             // elements are listed, so the last two of the twelve appear as dots.
             for (int k = 0; k < 12; ++k) b.insert(b.end(), {0, UInt8(k)});
             AppendBytes(i, 0, 258, kExifTypeShort, b, 12);
         },
         "{0,1,2,3,4,5,6,7,8,9...}"},
        {"two inline shorts", 0, 530, [](ExifInfo* i) { ExifAppendTag(i, 0, 530, kExifTypeShort, 0x00020001, 2); },
         "{2,1}"},
        {"flash", 34665, 37385, [](ExifInfo* i) { ExifAppendShortTag(i, 34665, 37385, 0x19); }, "Auto, fired"},
        {"flash unknown", 34665, 37385, [](ExifInfo* i) { ExifAppendShortTag(i, 34665, 37385, 0x77); }, "Unknown"},
        {"light source other", 34665, 37384, [](ExifInfo* i) { ExifAppendShortTag(i, 34665, 37384, 255); },
         "Other light source"},
        {"metering pattern", 34665, 37383, [](ExifInfo* i) { ExifAppendShortTag(i, 34665, 37383, 5); }, "Pattern"},
        {"exposure program", 34665, 34850, [](ExifInfo* i) { ExifAppendShortTag(i, 34665, 34850, 3); },
         "Aperture priority"},
        {"focal length", 34665, 37386, [](ExifInfo* i) { ExifSetRational(i, 34665, 37386, 507, 10); }, "50.7 mm"},
        {"35 mm focal length", 34665, 41989, [](ExifInfo* i) { ExifAppendShortTag(i, 34665, 41989, 75); }, "75 mm"},
        {"subject distance infinite", 34665, 37382,
         [](ExifInfo* i) { ExifSetRational(i, 34665, 37382, 0xFFFFFFFF, 1); }, "Infinity"},
        {"subject distance", 34665, 37382, [](ExifInfo* i) { ExifSetRational(i, 34665, 37382, 25, 10); }, "2.5 m"},
        {"subject distance unknown", 34665, 37382, [](ExifInfo* i) { ExifSetRational(i, 34665, 37382, 0, 1); },
         "Unknown"},
        {"digital zoom unused", 34665, 41988, [](ExifInfo* i) { ExifSetRational(i, 34665, 41988, 0, 1); },
         "Digital zoom not used"},
        {"focal plane resolution", 34665, 41486,
         [](ExifInfo* i) {
             ExifSetRational(i, 34665, 41486, 4000, 10);
             // The focal plane has its own unit tag, 41488, and 2 means inches here. The text
             // shows the decimal value and the reduced fraction: 4000/10 gives 400.0 and 400/1.
             ExifAppendShortTag(i, 34665, 41488, 2);
         },
         "400.0 (400/1) dpi"},
        {"components", 34665, 37121,
         [](ExifInfo* i) { AppendBytes(i, 34665, 37121, kExifTypeUndefined, {1, 2, 3, 0}, 4); }, "YCbCr"},
        {"file source", 34665, 41728, [](ExifInfo* i) { AppendBytes(i, 34665, 41728, kExifTypeUndefined, {3}, 1); },
         "Digital still camera"},
        {"file source: a scanner", 34665, 41728,
         [](ExifInfo* i) { AppendBytes(i, 34665, 41728, kExifTypeUndefined, {2}, 1); }, "Unknown"},
        {"version", 34665, 36864,
         [](ExifInfo* i) { AppendBytes(i, 34665, 36864, kExifTypeUndefined, {'0', '2', '3', '0'}, 4); }, "0230"},
        {"user comment", 34665, 37510,
         [](ExifInfo* i) { AppendBytes(i, 34665, 37510, kExifTypeUndefined, std::vector<UInt8>(40, 'x'), 40); },
         "40 bytes"},
        {"colour space", 34665, 40961, [](ExifInfo* i) { ExifAppendShortTag(i, 34665, 40961, 1); }, "sRGB"},
        {"text", 0, 271, [](ExifInfo* i) { ExifAppendStringTag(i, 0, 271, "Maker Inc."); }, "Maker Inc."},
        {"short text kept as a copy", 0, 305, [](ExifInfo* i) { ExifAppendStringTag(i, 0, 305, "ab"); }, "ab"},
        {"long slong list", 0, 50000,
         [](ExifInfo* i) { AppendBytes(i, 0, 50000, kExifTypeSLong, {0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 3}, 2); },
         "{-2,3}"},
        {"pointer", 0, 34665, [](ExifInfo* i) { ExifAppendTag(i, 0, 34665, kExifTypeLong, 26, 1); }, ""},
        {"rational without a copy", 0, 50001, [](ExifInfo* i) { ExifAppendTag(i, 0, 50001, kExifTypeRational, 0, 1); },
         "nan"},
    };
    for (const Case& c : cases) {
        // A new record for each case keeps one case's unit entry from changing the text of the
        // next.
        Record r;
        c.make(r.info);
        EXPECT_EQ(ValueOf(r.info, c.tag), c.value) << c.what;
    }
}

TEST(ExifText, NamesAndHeadings) {
    // The flag is set here, unlike in the other tests. The texts stay inline or are stored as
    // characters, so no byte list needs turning round.
    Record r(1);
    ExifAppendStringTag(r.info, 0, 271, "Maker");
    ExifAppendTag(r.info, 0, 34665, kExifTypeLong, 100, 1);
    ExifSetRational(r.info, 34665, 33434, 1, 60);
    ExifAppendTag(r.info, 34665, 40965, kExifTypeLong, 200, 1);
    // Three characters and the zero are exactly four bytes, so this text is read from the value
    // field and not from a copy.
    AppendBytes(r.info, 40965, 1, kExifTypeAscii, {'R', '9', '8', 0}, 4);
    ExifAppendShortTag(r.info, 34665, 0xBEEF, 7);
    ExifAppendTag(r.info, 0, 34853, kExifTypeLong, 300, 1);
    AppendBytes(r.info, 34853, 1, kExifTypeAscii, {'S', 0}, 2);
    ExifAppendShortTag(r.info, 1, 259, 6);
    // A pointer entry's own line serves as the heading of the directory right behind it, so "Exif
    // IFD" is followed directly by the exposure time. Going back to a directory, or entering one
    // without a pointer, inserts a dashed heading. An unknown tag shows its number in decimal:
    // 0xBEEF is 48879.
    const std::vector<Line> want = {
        {"Camera make", "Maker"},
        {"Exif IFD", ""},
        {"Exposure time", "1/60 sec"},
        {"Interoperability IFD", ""},
        {"Interoperability index", "R98"},
        {"--- Exif (continued) ---", ""},
        {"Tag (48879)", "7"},
        {"--- Main image ---", ""},
        {"GPS IFD", ""},
        {"Latitude reference", "S"},
        {"--- Thumbnail image ---", ""},
        {"Compression", "JPEG compression"},
    };
    EXPECT_EQ(Lines(r.info), want);
    // Heading lines carry no tag; the entry lines carry theirs.
    Str255 text;
    ExifGetTextForTag(r.info, 33434, text);
    EXPECT_EQ(text.str(), "Exposure time: 1/60 sec");
    EXPECT_EQ(r.info->textLines[5].tag, 0);
    EXPECT_EQ(r.info->textLines[6].tag, 0xBEEF);
    EXPECT_EQ(r.info->textLines[6].ifd, 34665);
}

TEST(ExifText, LineTableLimitAndRebuilding) {
    Record r;
    // Entries 0 to 149 go to IFD 0 and the other 50 to IFD 1. The table of lines is full before
    // the directory changes, so no heading takes part in the first count.
    for (int k = 0; k < 200; ++k) ExifAppendShortTag(r.info, k < 150 ? 0 : 1, UInt16(1000 + k), SInt16(k));
    const auto lines = Lines(r.info);
    ASSERT_EQ(lines.size(), 128u);
    // The lines stop at 128 without an error. Counting from 0, the last one is entry 127 with the
    // tag 1000 + 127.
    EXPECT_EQ(lines.back(), (Line{"Tag (1127)", "127"}));
    // Rebuilding starts from scratch.
    ExifRemoveIFD(0, r.info);
    const auto again = Lines(r.info);
    // Fifty entries give fifty lines, so the first entry of a table gets no heading even when it
    // belongs to IFD 1.
    ASSERT_EQ(again.size(), 50u);
    EXPECT_EQ(again.front(), (Line{"Tag (1150)", "150"}));
    // Headings count against the table: a heading before each directory change.
    Record h;
    // The directory changes at every step after the first, which would make 1 + 99 * 2 = 199
    // lines. The limit has to hold for headings as well as for entries.
    for (int k = 0; k < 100; ++k) ExifAppendShortTag(h.info, UInt16(k % 2), 259, 1);
    const auto mixed = Lines(h.info);
    EXPECT_EQ(mixed.size(), 128u);
    EXPECT_EQ(ExifTextLineCount(nullptr), 0);
    ExifTagsToText(nullptr);  // nothing happens
}

// A maker note in the Nikon form: "Nikon", 0, 2, two bytes, then a TIFF header
// and a directory whose offsets count from that header.
std::vector<UInt8> NikonNote() {
    // Ten bytes come before the embedded TIFF header. Offsets inside the note count from that
    // header, so offset 86 is byte 96 of the whole note.
    std::vector<UInt8> n = {'N', 'i', 'k', 'o', 'n', 0, 2, 0x10, 0, 0};
    // The directory starts at 8 and takes 2 + 6 * 12 + 4 = 78 bytes, which puts the first outside
    // data at 86. The eight bytes of the quality text bring the lens numbers to 94. Adding an
    // entry moves both offsets by 12.
    const std::vector<UInt8> tiff = {
        'M', 'M', 0, 42, 0, 0, 0, 8,
        0, 6,                                              // six entries
        0, 1, 0, 7, 0, 0, 0, 4, '0', '2', '1', '0',        // version, UNDEFINED x 4
        0, 2, 0, 3, 0, 0, 0, 2, 0, 0, 0x01, 0x90,          // ISO used, SHORT x 2: 0, 400
        0, 4, 0, 2, 0, 0, 0, 8, 0, 0, 0, 86,               // quality, ASCII x 8 at 86
        0, 0x83, 0, 1, 0, 0, 0, 1, 6, 0, 0, 0,             // lens type, BYTE x 1: 6
        0, 0x84, 0, 5, 0, 0, 0, 2, 0, 0, 0, 94,            // lens, RATIONAL x 2 at 94
        0x12, 0x34, 0, 4, 0, 0, 0, 1, 0, 0, 0, 9,          // unknown tag, LONG
        0, 0, 0, 0,                                        // next directory
        'F', 'I', 'N', 'E', ' ', ' ', ' ', 0,              // 86
        0, 0, 0, 18, 0, 0, 0, 1, 0, 0, 0, 55, 0, 0, 0, 1,  // 94
    };
    n.insert(n.end(), tiff.begin(), tiff.end());
    // The ten bytes in front and the 110 of the header, directory and data make 120, the length
    // the listing test expects. A longer directory would be cut here unless this number grows with
    // it.
    n.resize(120, 0);
    return n;
}

TEST(ExifText, NikonMakerNoteListing) {
    Record r;
    // The make comes first so that the note does not stand at index 0, where it would not be
    // listed.
    ExifAppendStringTag(r.info, 0, 271, "NIKON CORPORATION");
    const auto note = NikonNote();
    AppendBytes(r.info, 34665, 37500, kExifTypeUndefined, note, UInt32(note.size()));
    const auto lines = Lines(r.info);
    // The note's entries follow their own heading, each in the form its type gives: four undefined
    // bytes show the first two codes and the number of values, 0x0190 reads as 400, the quality
    // text keeps its blanks but loses the zero, and 0x1234 has no name and shows as 4660.
    const std::vector<Line> want = {
        {"Camera make", "NIKON CORPORATION"},
        {"Maker note", "120 bytes"},
        {"--- Nikon undocumented tags ---", ""},
        {"Nikon Makernote Version", "48, 50... (4 values)"},
        {"ISO Speed Used", "{0,400}"},
        {"Quality", "FINE   "},
        {"Lens Type", "Nikon D series Lens"},
        {"Lens Min/Max Focal Length, Max Aperture", "{18.0,55.0}"},
        {"Unknown (4660)", "9"},
    };
    EXPECT_EQ(lines, want);
    // The lens type names the two lens series; other kinds show their number.
    for (const auto& [kind, text] : std::vector<std::pair<UInt8, std::string>>{{14, "Nikon G series Lens"}, {2, "2"}}) {
        auto other = note;
        // The index passes the ten bytes in front, the eight-byte header with the two-byte count,
        // three entries of 12 bytes, and the eight bytes of tag, type and count in the fourth.
        // That is byte 64, the lens type's value.
        other[10 + 10 + 3 * 12 + 8] = kind;
        Record o;
        ExifAppendStringTag(o.info, 0, 271, "NIKON CORPORATION");
        AppendBytes(o.info, 34665, 37500, kExifTypeUndefined, other, UInt32(other.size()));
        const auto got = Lines(o.info);
        // The lens type is the seventh line: make, maker note, heading, version, ISO speed and
        // quality come before it. Stopping here keeps a shorter listing from being read past its
        // end.
        ASSERT_GT(got.size(), 6u);
        EXPECT_EQ(got[6], (Line{"Lens Type", text}));
    }

    // A damaged embedded directory (offset past the note) lists the heading only.
    auto bad = note;
    // Byte 17 is the low byte of the header's directory offset. It changes from 8 to 200, while
    // only 110 bytes follow from the header on.
    bad[10 + 7] = 200;
    Record d;
    ExifAppendStringTag(d.info, 0, 271, "NIKON CORPORATION");
    AppendBytes(d.info, 34665, 37500, kExifTypeUndefined, bad, UInt32(bad.size()));
    EXPECT_EQ(Lines(d.info).size(), 3u);
    // A maker note at index 0, or one parsed into the table, is not listed.
    Record first;
    AppendBytes(first.info, 34665, 37500, kExifTypeUndefined, note, UInt32(note.size()));
    EXPECT_EQ(Lines(first.info).size(), 1u);
    Record parsed;
    ExifAppendStringTag(parsed.info, 0, 271, "Canon");
    AppendBytes(parsed.info, 34665, 37500, kExifTypeUndefined, note, UInt32(note.size()));
    // One entry in directory 37500 is enough to count as a parsed note. The raw note then loses
    // its own line as well, and a heading with the parsed entries takes its place.
    ExifAppendShortTag(parsed.info, 37500, 1, 3);
    EXPECT_EQ(Lines(parsed.info), (std::vector<Line>{{"Camera make", "Canon"},
                                                      {"--- Maker note ---", ""},
                                                      {"Camera settings", "3"}}));
}

// ---- A camera-style file against exiftool

class ExifTextCamera : public testing::Test {
protected:
    const char* const exiftool = "/usr/bin/exiftool";
    // Stays empty when SetUp skips. TearDown still runs then, and it tests for this before
    // deleting anything.
    fs::path dir;
    void SetUp() override {
        if (!pvtool::Vorhanden(exiftool) || !pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "exiftool or convert missing";
        // The process number keeps test programs running at the same time out of each other's
        // files.
        dir = fs::path(testing::TempDir()) / ("exif_text_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        // With an error code remove_all reports a failure there instead of throwing out of the
        // teardown.
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
    // exiftool's texts of the tags (one run), with extra options first.
    std::vector<std::string> Tool(const fs::path& file, std::vector<std::string> options,
                                  const std::vector<std::string>& tags) {
        // With -T exiftool writes the values on one line, separated by tabs and in the order the
        // tags were asked for, so they can be matched by position.
        std::vector<std::string> args = {exiftool, "-T"};
        args.insert(args.end(), options.begin(), options.end());
        for (const auto& t : tags) args.push_back("-" + t);
        args.push_back(file.string());
        std::string out;
        EXPECT_TRUE(pvtool::Ausfuehren(args, &out));
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        std::vector<std::string> values;
        std::size_t start = 0;
        // The loop runs over the tags and not over the tabs, so the result has one element for
        // each tag even if the output is short. Once the text is used up, start equals its length
        // and substr gives an empty string.
        for (std::size_t k = 0; k < tags.size(); ++k) {
            const std::size_t tab = out.find('\t', start);
            values.push_back(out.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            start = tab == std::string::npos ? out.size() : tab + 1;
        }
        return values;
    }
};

TEST_F(ExifTextCamera, LinesAgreeWithExiftool) {
    // The same tags are written in both byte orders, so a reader that mixes up the order fails in
    // one of the two rounds.
    for (const char* order : {"Little-endian", "Big-endian"}) {
        SCOPED_TRACE(order);
        const fs::path file = dir / (std::string(order) + ".jpg");
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "16x8", "xc:gray", file.string()}));
        // A # after a tag name makes exiftool take the raw number: Flash 16 is stored as 16 and
        // not looked up as a text. ApertureValue and ShutterSpeedValue are given as f-number and
        // time, and exiftool stores them as APEX values.
        ASSERT_TRUE(pvtool::Ausfuehren(
            {exiftool, "-q", "-overwrite_original", std::string("-ExifByteOrder=") + order, "-Make=Camera Maker",
             "-Model=Model 5", "-ExposureTime=1/125", "-FNumber=5.6", "-ApertureValue=5.6", "-ShutterSpeedValue=1/125",
             "-FocalLength=50", "-FocalLengthIn35mmFormat=75", "-DateTimeOriginal=2021:03:04 05:06:07",
             "-CreateDate=2021:03:04 05:06:08", "-ISO=400", "-EXIF:Flash#=16", "-MeteringMode#=5",
             "-GPSLatitude=48.858222", "-GPSLatitudeRef=N", "-GPSLongitude=2.2945", "-GPSLongitudeRef=E",
             "-GPSAltitude=35.5", "-GPSAltitudeRef#=0", "-GPSTimeStamp=10:20:30", file.string()}));
        FSSpec spec{};
        pv::files::PathToSpec(file.string(), spec);
        ExifInfo* info = nullptr;
        ExifReadFromFile(spec, info);
        ASSERT_NE(info, nullptr);
        ExifTagsToText(info);
        auto value = [&](UInt16 tag) {
            Str255 s;
            ExifGetTextValueForTag(info, tag, s);
            return s.str();
        };

        // Texts as exiftool prints them, then numbers ("#": without conversion).
        const auto all = Tool(file, {"-c", "%d %d %.2f"},
                              {"ExposureTime", "DateTimeOriginal", "CreateDate", "Make", "Model", "GPSLatitude",
                               "GPSLongitude", "GPSTimeStamp", "GPSAltitudeRef", "ApertureValue#",
                               "ShutterSpeedValue#", "FocalLength#", "FocalLengthIn35mmFormat#", "FNumber#", "ISO#",
                               "GPSAltitude#", "Flash#"});
        // The first nine answers are texts, the other eight numbers, in the order of the list
        // above. A tag added to either group shifts the positions used below, and a new text also
        // moves the 9.
        const std::vector<std::string> text(all.begin(), all.begin() + 9), numbers(all.begin() + 9, all.end());
        // exiftool prints the bare fraction, so the unit of the display line is added to its
        // answer.
        EXPECT_EQ(value(33434), text[0] + " sec");
        EXPECT_EQ(value(36867), text[1]);
        EXPECT_EQ(value(36868), text[2]);
        EXPECT_EQ(value(271), text[3]);
        EXPECT_EQ(value(272), text[4]);
        auto dms = [](const std::string& v) {  // "48 51 29.60" -> 48°51'29.60"
            int d = 0, m = 0;
            double s = 0;
            // The format given with -c leaves three numbers separated by blanks, which are put
            // together again in the form of the display lines.
            std::sscanf(v.c_str(), "%d %d %lf", &d, &m, &s);
            char out[64];
            std::snprintf(out, sizeof out, "%d\xA1%d'%.2f\"", d, m, s);
            return std::string(out);
        };
        // Latitude and longitude from the GPS directory (its lines carry the
        // GPS tag numbers, which other directories share).
        std::map<UInt16, std::string> gps;
        for (SInt32 i = 0; i < ExifTextLineCount(info); ++i)
            if (info->textLines[i].ifd == 34853) gps[UInt16(info->textLines[i].tag)] = info->textLines[i].value;
        // A directory without this line gives an empty string from the map, so a missing entry
        // shows as a mismatch.
        EXPECT_EQ(gps[2], dms(text[5]));
        EXPECT_EQ(gps[4], dms(text[6]));
        EXPECT_EQ(gps[7], text[7]);
        // The two programs write this text with different capitals, so each is compared with its
        // own wording instead of with the other.
        EXPECT_EQ(text[8], "Above Sea Level");
        EXPECT_EQ(gps[5], "Above sea level");
        EXPECT_EQ(gps[6], numbers[6] + "m");

        // "a APEX = Fx": the f-number matches exiftool's reading of the APEX value.
        double apex = 0, f = 0;
        // Both numbers must be read before they are compared. On a text of another form the test
        // stops here and prints it.
        ASSERT_EQ(std::sscanf(value(37378).c_str(), "%lf APEX = F%lf", &apex, &f), 2) << value(37378);
        // The display line has one decimal, so it can be off by up to half a tenth.
        EXPECT_NEAR(f, std::strtod(numbers[0].c_str(), nullptr), 0.05);
        double speed = 0, denominator = 0;
        ASSERT_EQ(std::sscanf(value(37377).c_str(), "%lf APEX = 1/%lf sec", &speed, &denominator), 2) << value(37377);
        // The line shows the time as 1/x, while exiftool gives it in seconds. Turning the
        // denominator over makes them comparable: 1/125 is 0.008.
        EXPECT_NEAR(1 / denominator, std::strtod(numbers[1].c_str(), nullptr), 0.0001);
        char focal[32];
        // exiftool's number may come without decimals, as "50", while the display line has one:
        // "50.0 mm".
        std::snprintf(focal, sizeof focal, "%.1f mm", std::strtod(numbers[2].c_str(), nullptr));
        EXPECT_EQ(value(37386), focal);
        EXPECT_EQ(value(41989), numbers[3] + " mm");
        EXPECT_EQ(value(33437), numbers[4]);
        EXPECT_EQ(value(34855), numbers[5]);
        EXPECT_EQ(numbers[7], "16");
        // Bit 0 of the flash value says whether it fired. In 16 it is clear and bit 4 is set,
        // which is flash switched off.
        EXPECT_EQ(value(37385), "Off, did not fire");
        EXPECT_EQ(value(37383), "Pattern");
        // After a mismatch the whole listing is printed, since a single wrong value says little
        // about the lines around it. Lines makes the table anew, so this comes after the checks.
        if (HasFailure())
            for (const Line& l : Lines(info)) std::printf("%s | %s\n", l.name.c_str(), l.value.c_str());
        ExifDisposeInfo(info);
    }
}

}  // namespace
