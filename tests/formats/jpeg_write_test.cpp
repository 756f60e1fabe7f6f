// The JPEG writers and lossless transformations, judged by the independent
// tools: djpeg decodes what we wrote, exiftool reads the segments back, and
// jpegtran makes the reference transformations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "codecs/PVImage.h"
#include "formats/tiffjpeg/JpegGlue.h"
#include "formats/tiffjpeg/JpegImageBuffer.h"
#include "platform/quickdraw/QuickDraw.h"
#include "../platform/files_test_util.h"
#include "../support/external_tools.h"
#include "../support/jpeg_segments.h"

extern "C" {
#include <jpeglib.h>
}

namespace {

// Absolute paths, so the search path plays no part. Each string serves both for the presence check
// and as the first argument of the tool's command line.
constexpr const char* kDjpeg = "/usr/bin/djpeg";
constexpr const char* kExiftool = "/usr/bin/exiftool";
constexpr const char* kJpegtran = "/usr/bin/jpegtran";

// All three tools are needed together: the fixture skips a test as soon as one is absent, even if
// that test would use only one of them.
bool ToolsPresent() { return pvtool::Vorhanden(kDjpeg) && pvtool::Vorhanden(kExiftool) && pvtool::Vorhanden(kJpegtran); }

// ---- Images

struct Picture {
    // channels is 1 for grey and 3 for colour. The rows in pixels follow each other without
    // padding, so sample c of (x, y) lies at (y * width + x) * channels + c.
    int width = 0, height = 0, channels = 0;
    std::vector<UInt8> pixels;
};

// Reads a binary PGM or PPM as written by djpeg.
bool ReadPnm(const std::string& path, Picture& pic) {
    const std::vector<UInt8> b = pvtest::ReadVector(path);
    std::size_t pos = 0;
    // Skips white space and '#' comments, then collects bytes up to the next white space and
    // leaves pos on that byte. At the end of the data it returns an empty string, so an empty file
    // fails the magic test below.
    auto token = [&]() {
        std::string t;
        while (pos < b.size()) {
            if (b[pos] == '#') {
                while (pos < b.size() && b[pos] != '\n') ++pos;
            } else if (std::isspace(b[pos])) {
                ++pos;
            } else {
                break;
            }
        }
        while (pos < b.size() && !std::isspace(b[pos])) t.push_back(char(b[pos++]));
        return t;
    };
    const std::string magic = token();
    // P5 is binary grey, P6 binary colour; the text variants of the format are refused.
    if (magic != "P5" && magic != "P6") return false;
    pic.channels = magic == "P5" ? 1 : 3;
    pic.width = std::stoi(token());
    pic.height = std::stoi(token());
    token();  // maximum value
    // Exactly one white-space byte parts the header from the samples, and token() stopped on it.
    // Skipping more would swallow first samples whose values happen to be 10 or 32.
    ++pos;
    // One byte per sample: a 37 x 23 colour picture needs 37 * 23 * 3 = 2553 bytes. The cast on
    // the first factor makes the whole product a size_t.
    const std::size_t n = std::size_t(pic.width) * pic.height * pic.channels;
    // A truncated raster is a failure; bytes after the raster are ignored.
    if (b.size() < pos + n) return false;
    pic.pixels.assign(b.begin() + long(pos), b.begin() + long(pos + n));
    return true;
}

// Decodes into a file beside the input, its name extended by ".pnm". With -pnm djpeg writes P5 for
// a grey JPEG and P6 for a colour one, so pic.channels also tells how the JPEG was stored. Options
// in extra must stand before the input name, hence the order of the inserts.
bool Djpeg(const std::string& jpeg, Picture& pic, const std::vector<std::string>& extra = {}) {
    const std::string out = jpeg + ".pnm";
    std::vector<std::string> args{kDjpeg, "-pnm"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(jpeg);
    if (!pvtool::Ausfuehren(args, out)) return false;
    return ReadPnm(out, pic);
}

// -n asks for raw numbers instead of descriptive text, and the threefold -s for the bare value
// without its name. Passing &out collects the tool's output in the string, whereas Djpeg passes a
// path and gets a file. A tag the file lacks gives an empty string.
std::string Exif(const std::string& file, const std::string& tag) {
    std::string out;
    pvtool::Ausfuehren({kExiftool, "-n", "-s", "-s", "-s", "-" + tag, file}, &out);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// Several tags in one run: name (without group) to value.
std::map<std::string, std::string> Tags(const std::string& file, const std::vector<std::string>& tags) {
    // Two -s instead of the three in Exif keep the tag name before the value, which is what the
    // parsing below splits on.
    std::vector<std::string> args{kExiftool, "-n", "-s", "-s"};
    for (const auto& t : tags) args.push_back("-" + t);
    args.push_back(file);
    std::string out;
    pvtool::Ausfuehren(args, &out);
    std::map<std::string, std::string> values;
    std::size_t pos = 0;
    while (pos < out.size()) {
        std::size_t end = out.find('\n', pos);
        // A last line without a newline still counts; pos then moves past the end and the loop
        // stops.
        if (end == std::string::npos) end = out.size();
        const std::string line = out.substr(pos, end - pos);
        // The split is at the first ": ", so a value may itself contain colons.
        const std::size_t colon = line.find(": ");
        if (colon != std::string::npos) {
            std::string name = line.substr(0, colon);
            while (!name.empty() && name.back() == ' ') name.pop_back();
            // emplace keeps the first value if a name comes twice. Names arrive without their
            // group: a request for "EXIF:Make" is looked up as "Make". Reading an absent name with
            // [] yields an empty string, which the grey cases rely on.
            values.emplace(name, line.substr(colon + 2));
        }
        pos = end + 1;
    }
    return values;
}

// -b delivers the value's raw bytes. Nothing is trimmed here, unlike in Exif, because a trailing
// 10 or 13 may belong to the data.
std::vector<UInt8> ExifBinary(const std::string& file, const std::string& tag) {
    std::string out;
    pvtool::Ausfuehren({kExiftool, "-b", "-" + tag, file}, &out);
    return std::vector<UInt8>(out.begin(), out.end());
}

// The source of the writer tests: a smooth 32-bit picture (alpha, red,
// green, blue).
struct Source {
    // rowBytes is the distance between row starts and is larger than the pixels need; address rows
    // through it, not through width. The palette stays empty for 16 and 32 bits, which WriteEx
    // turns into a null pointer.
    int width, height, depth, rowBytes;
    std::vector<UInt8> bytes;
    std::vector<RGBColor> palette;
};

// Red climbs from 20 to 220 across the width, green from 30 to 220 down the height, blue falls
// from 200 to 50 along the diagonal. The odd-row or odd-column 1 gives a maximum of 221, so
// nothing wraps in a byte. max(1, ...) avoids a division by zero for a single column or row.
UInt8 R(int x, int y, int w, int) { return UInt8(20 + x * 200 / std::max(1, w - 1) + (y & 1)); }
UInt8 G(int x, int y, int, int h) { return UInt8(30 + y * 190 / std::max(1, h - 1) + (x & 1)); }
UInt8 B(int x, int y, int w, int h) { return UInt8(200 - (x + y) * 150 / std::max(1, w + h - 2)); }

Source Smooth32(int w, int h) {
    // Twelve bytes of padding follow each row: 37 pixels take 148 bytes, the row 160. Filled with
    // 0xEE, the padding would show up as wrong colours if a writer stepped by the width instead of
    // rowBytes.
    Source s{w, h, 32, w * 4 + 12, {}, {}};
    s.bytes.assign(std::size_t(s.rowBytes) * h, 0xEE);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            UInt8* p = &s.bytes[std::size_t(y) * s.rowBytes + x * 4];
            // The first byte is no colour for the RGB and grey modes, but the CMYK test expects it
            // back as the first component, 255 - 127 = 128.
            p[0] = 0x7F;
            p[1] = R(x, y, w, h);
            p[2] = G(x, y, w, h);
            p[3] = B(x, y, w, h);
        }
    return s;
}

// 5-bit channels in big-endian 16-bit words.
Source Smooth16(int w, int h) {
    // Two bytes of padding per row: 37 pixels take 74 bytes, the row 76.
    Source s{w, h, 16, w * 2 + 2, {}, {}};
    s.bytes.assign(std::size_t(s.rowBytes) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Red sits in bits 10 to 14, green in 5 to 9, blue in 0 to 4, and the top bit stays
            // clear. At (0, 0) the colours 20, 30, 200 become 2, 3, 25, which packs to 0x0879 and
            // is stored as 08 79.
            const unsigned v = (unsigned(R(x, y, w, h) >> 3) << 10) | (unsigned(G(x, y, w, h) >> 3) << 5) |
                               unsigned(B(x, y, w, h) >> 3);
            s.bytes[std::size_t(y) * s.rowBytes + x * 2] = UInt8(v >> 8);
            s.bytes[std::size_t(y) * s.rowBytes + x * 2 + 1] = UInt8(v);
        }
    return s;
}

// Indexes of the given depth into a palette of 2^depth smooth colours,
// laid out in horizontal bands.
Source Indexed(int w, int h, int depth) {
    const int perByte = 8 / depth;
    // The pixel bytes are rounded up to whole bytes and three bytes of padding added: 37 pixels of
    // 2 bits take (37 + 3) / 4 = 10 bytes, the row 13.
    Source s{w, h, depth, (w + perByte - 1) / perByte + 3, {}, std::vector<RGBColor>(256)};
    const int entries = 1 << depth;
    for (int i = 0; i < 256; ++i) {
        // The palette has 256 entries at every depth; for the shallow depths the 2^depth colours
        // simply repeat.
        const int k = i % entries;
        // Multiplying by 257 copies an 8-bit value into both bytes of the 16-bit channel: 40
        // becomes 0x2828. Expected gets the 40 back by shifting right by 8.
        s.palette[i].red = UInt16((40 + k * 200 / std::max(1, entries - 1)) * 257);
        s.palette[i].green = UInt16((220 - k * 150 / std::max(1, entries - 1)) * 257);
        s.palette[i].blue = UInt16(128 * 257);
    }
    // The bytes must start at zero, since the pixels below are merged in with |=.
    s.bytes.assign(std::size_t(s.rowBytes) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The index depends on y alone, so neighbours in a row share a colour. With 4 entries
            // and 23 rows, row 22 gets 88 / 23 = 3, the last entry.
            const int index = (y * entries / h) % entries;
            // The leftmost pixel takes the highest bits. For depth 2 and x = 5 the pixel is the
            // second in its byte, so the shift is 8 - 2 * 2 = 4.
            const int shift = 8 - depth * (x % perByte + 1);
            s.bytes[std::size_t(y) * s.rowBytes + x / perByte] |= UInt8(index << shift);
        }
    return s;
}

// What the writer should have encoded at (x, y): red, green, blue.
void Expected(const Source& s, int x, int y, UInt8 rgb[3]) {
    const UInt8* row = &s.bytes[std::size_t(y) * s.rowBytes];
    if (s.depth == 32) {
        rgb[0] = row[x * 4 + 1];
        rgb[1] = row[x * 4 + 2];
        rgb[2] = row[x * 4 + 3];
    } else if (s.depth == 16) {
        const unsigned v = (unsigned(row[x * 2]) << 8) | row[x * 2 + 1];
        const unsigned c[3] = {(v >> 10) & 31, (v >> 5) & 31, v & 31};
        // Spreads 5 bits over the full byte range by repeating the top bits at the bottom: 31
        // gives 248 + 7 = 255, 2 gives 16, 0 stays 0. The source therefore counts as its 5-bit
        // colour, not as the finer one it was computed from.
        for (int i = 0; i < 3; ++i) rgb[i] = UInt8(c[i] * 8 + c[i] / 4);
    } else {
        const int perByte = 8 / s.depth;
        // Undoes the packing in Indexed: the same shift brings the pixel down, and the mask
        // removes the pixels to its left.
        const int index = (row[x / perByte] >> (8 - s.depth * (x % perByte + 1))) & ((1 << s.depth) - 1);
        rgb[0] = UInt8(s.palette[index].red >> 8);
        rgb[1] = UInt8(s.palette[index].green >> 8);
        rgb[2] = UInt8(s.palette[index].blue >> 8);
    }
}

struct Difference {
    // Both figures are in 8-bit steps and taken over single samples, so a colour pixel counts
    // three times.
    double mean = 0;
    int max = 0;
};

// Compares the decoded picture with the source (grey pictures against the
// palette entry's red, or the luminance of deeper sources).
Difference Compare(const Source& s, const Picture& pic) {
    // The loops run over the source's size but index with the picture's width, so the picture must
    // be at least as large as the source.
    Difference d;
    long sum = 0, n = 0;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            UInt8 rgb[3];
            Expected(s, x, y, rgb);
            const UInt8* p = &pic.pixels[(std::size_t(y) * pic.width + x) * pic.channels];
            for (int c = 0; c < pic.channels; ++c) {
                int want = rgb[c];
                // For palettes the two grey rules differ widely: entry 0 has red 40, green 220 and
                // blue 128, so the expectation is 40, while its luminance would be about 156.
                if (pic.channels == 1)
                    want = s.depth <= 8 ? rgb[0] : int(std::lround(rgb[0] * 0.299 + rgb[1] * 0.587 + rgb[2] * 0.114));
                const int diff = std::abs(int(p[c]) - want);
                d.max = std::max(d.max, diff);
                sum += diff;
                ++n;
            }
        }
    d.mean = n ? double(sum) / double(n) : 0;
    return d;
}

// The density is fixed at 300 by 150; two different numbers let a test notice swapped axes. All
// segment arguments are empty and the closing true asks for the JFIF marker, so tests that need it
// otherwise call the writer directly.
SInt32 WriteEx(const std::string& path, const Source& s, SInt32 colourMode, SInt32 coding, SInt32 chroma,
               SInt32 quality = 95) {
    // Working memory for one row, sized for the widest case of four bytes a pixel whatever the
    // source depth.
    std::vector<UInt8> row(std::size_t(s.width) * 4);
    return PrvWriteJpegFileEx(path.c_str(), s.bytes.data(), colourMode, s.depth, s.rowBytes, s.width, s.height,
                              quality, coding, row.data(), s.palette.empty() ? nullptr : s.palette.data(), 300, 150,
                              nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, false, nullptr, chroma,
                              true);
}

// ---- Marker segments of a file

using pvtest::Segment;
using pvtest::Noise;
using pvtest::Segments;

// Compares bytes, not strings, so n may cover zeros: "JFIF" with n = 5 includes the terminating
// zero. A payload shorter than n is simply no match.
bool StartsWith(const std::vector<UInt8>& v, const char* text, std::size_t n) {
    return v.size() >= n && std::memcmp(v.data(), text, n) == 0;
}

// An EXIF APP1 payload holding IFD0 with Make = "Maker".
std::vector<UInt8> ExifWithMake() {
    // Offsets within the block count from the 'I', 'I' bytes, six bytes into the array. The 26
    // thus points at array index 32, where "Maker" begins; its length of 6 includes the final
    // zero. Inserting anything before the text means changing that offset.
    const UInt8 block[] = {'E', 'x', 'i', 'f', 0, 0,  'I', 'I', 42, 0,  8,   0,   0,   0,   1,   0,
                           0x0F, 0x01, 2, 0, 6, 0, 0, 0, 26, 0, 0, 0, 0, 0, 0, 0, 'M', 'a', 'k', 'e', 'r', 0};
    return std::vector<UInt8>(std::begin(block), std::end(block));
}

std::string XmpPacket(std::size_t totalLength) {
    std::string head =
        "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\r\n<x:xmpmeta xmlns:x='adobe:ns:meta/'>"
        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
        "xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:format>image/jpeg</dc:format></rdf:Description>"
        "</rdf:RDF></x:xmpmeta>\r\n";
    const std::string tail = "<?xpacket end='w'?>";
    // Spaces before the trailer bring the packet to exactly totalLength. A length below the bare
    // packet's leaves it unpadded and so longer than asked, which is why the test that depends on
    // the length checks it.
    if (totalLength > head.size() + tail.size()) head.append(totalLength - head.size() - tail.size(), ' ');
    return head + tail;
}

class JpegWrite : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so the bodies may take the tools for
        // granted.
        if (!ToolsPresent()) GTEST_SKIP() << "djpeg, exiftool or jpegtran missing";
    }
    // googletest builds a new fixture object for each test, so every test starts with its own
    // folder object and file names need to differ only within a test.
    pvtest::TempHome home_;
    std::string Path(const std::string& name) const { return home_.path(name); }
};

// ---- Writer modes

TEST_F(JpegWrite, ModesDecodeCloseToTheSource) {
    struct Case {
        const char* name;
        Source source;
        SInt32 colourMode, coding, chroma;
        // The limits on the mean and the largest error are wider where chroma is subsampled, since
        // averaged chroma cannot follow the source pixel by pixel.
        double meanLimit;
        int maxLimit;
        const char* subsampling;  // exiftool's YCbCrSubSampling, "" for grey
        int process;              // exiftool's EncodingProcess: 0 baseline, 2 progressive
    };
    // 37 x 23 is a multiple of neither 8 nor 16, so partial blocks occur at the right and bottom
    // in every mode. The rows also pin the chroma codes: 0 is 2x1, 1 is unsampled, 2 is 2x2 and 3
    // is 4x1.
    const Case cases[] = {
        {"rgb32_444", Smooth32(37, 23), kJpegFarbmodusrgb, kJpegBaseline, 1, 2.0, 16, "1 1", 0},
        {"rgb32_420_progressive", Smooth32(37, 23), kJpegFarbmodusrgb, kJpegProgressiv, 2, 3.0, 40, "2 2", 2},
        {"rgb32_422", Smooth32(37, 23), kJpegFarbmodusrgb, kJpegBaseline, 0, 3.0, 40, "2 1", 0},
        {"rgb32_411", Smooth32(37, 23), kJpegFarbmodusrgb, kJpegBaseline, 3, 3.5, 48, "4 1", 0},
        {"rgb16", Smooth16(37, 23), kJpegFarbmodusrgb, kJpegBaseline, 1, 2.0, 16, "1 1", 0},
        {"palette8", Indexed(37, 23, 8), kJpegFarbmodusrgb, kJpegBaseline, 1, 2.0, 24, "1 1", 0},
        {"palette4", Indexed(37, 23, 4), kJpegFarbmodusrgb, kJpegBaseline, 1, 2.0, 24, "1 1", 0},
        {"palette2", Indexed(37, 23, 2), kJpegFarbmodusrgb, kJpegBaseline, 1, 2.0, 24, "1 1", 0},
        {"palette1", Indexed(37, 23, 1), kJpegFarbmodusrgb, kJpegBaseline, 1, 2.0, 24, "1 1", 0},
        {"grey_from_palette", Indexed(37, 23, 8), kJpegFarbmodusgrau, kJpegProgressiv, 1, 1.5, 12, "", 2},
        {"grey_from_rgb32", Smooth32(37, 23), kJpegFarbmodusgrau, kJpegBaseline, 1, 1.5, 12, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(std::string(c.name) + ".jpg");
        // A failed ASSERT leaves the test, so the remaining cases do not run; without a file or a
        // picture the checks below would have nothing to judge. The EXPECTs let the loop go on.
        ASSERT_EQ(0, WriteEx(path, c.source, c.colourMode, c.coding, c.chroma));
        Picture pic;
        ASSERT_TRUE(Djpeg(path, pic));
        EXPECT_EQ(c.source.width, pic.width);
        EXPECT_EQ(c.source.height, pic.height);
        EXPECT_EQ(c.colourMode == kJpegFarbmodusgrau ? 1 : 3, pic.channels);
        const Difference d = Compare(c.source, pic);
        EXPECT_LE(d.mean, c.meanLimit);
        EXPECT_LE(d.max, c.maxLimit);
        auto t = Tags(path, {"YCbCrSubSampling", "EncodingProcess", "XResolution", "YResolution"});
        // A grey file has no subsampling to report, so the missing entry reads as the empty string
        // its case lists.
        EXPECT_EQ(c.subsampling, t["YCbCrSubSampling"]);
        EXPECT_EQ(std::to_string(c.process), t["EncodingProcess"]);
        EXPECT_EQ("300", t["XResolution"]);
        EXPECT_EQ("150", t["YResolution"]);
    }
}

// 32-bit rows go to the library as they stand, other depths as converted
// three-byte rows: the same colours give the same file either way, in every
// chroma mode and coding.
TEST_F(JpegWrite, ThirtyTwoBitRowsGiveTheFileOfTheSameColoursAsConvertedRows) {
    const Source s16 = Smooth16(61, 35);
    // Supplies the 32-bit layout, padding and first byte of each pixel; its colours are all
    // replaced in the loop below.
    Source s32 = Smooth32(61, 35);
    for (int y = 0; y < s32.height; ++y)
        for (int x = 0; x < s32.width; ++x) {
            UInt8 rgb[3];
            Expected(s16, x, y, rgb);
            // The 5-bit colours are written in their expanded 8-bit form, as Expected computes
            // them. The + 1 steps over the pixel's first byte.
            std::memcpy(&s32.bytes[std::size_t(y) * s32.rowBytes + x * 4 + 1], rgb, 3);
        }
    for (const SInt32 coding : {kJpegBaseline, kJpegProgressiv})
        for (SInt32 chroma = 0; chroma < 4; ++chroma) {
            const std::string tag = std::to_string(coding) + "-" + std::to_string(chroma);
            SCOPED_TRACE(tag);
            ASSERT_EQ(0, WriteEx(Path("from16-" + tag + ".jpg"), s16, kJpegFarbmodusrgb, coding, chroma, 88));
            ASSERT_EQ(0, WriteEx(Path("from32-" + tag + ".jpg"), s32, kJpegFarbmodusrgb, coding, chroma, 88));
            const std::vector<UInt8> a = pvtest::ReadVector(Path("from16-" + tag + ".jpg"));
            // Two empty results would also compare equal, so the size is checked first.
            EXPECT_GT(a.size(), 300u);
            EXPECT_TRUE(a == pvtest::ReadVector(Path("from32-" + tag + ".jpg")));
        }
}

TEST_F(JpegWrite, CmykIsStoredInvertedWithJfifAndAdobeMarkers) {
    const Source s = Smooth32(37, 23);
    const std::string path = Path("cmyk.jpg");
    ASSERT_EQ(0, WriteEx(path, s, kJpegFarbmoduscmyk, kJpegBaseline, 1));
    const std::vector<Segment> segs = Segments(pvtest::ReadVector(path));
    // Guards the access to segs[0] below.
    ASSERT_GE(segs.size(), 2u);
    EXPECT_EQ(0xE0, segs[0].marker);
    EXPECT_TRUE(StartsWith(segs[0].payload, "JFIF", 5));
    EXPECT_TRUE(std::any_of(segs.begin(), segs.end(),
                            [](const Segment& g) { return g.marker == 0xEE && StartsWith(g.payload, "Adobe", 5); }));

    // Decode the raw four components with the library: 255 - source byte.
    const std::vector<UInt8> file = pvtest::ReadVector(path);
    // The library is used here because djpeg's PNM output has no place for four components.
    jpeg_decompress_struct d;
    jpeg_error_mgr err;
    // The standard handler ends the process on a fatal error, so a file the library cannot decode
    // stops the whole test program instead of failing this one test.
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    // The library reads straight from this memory, so file has to live until the decoder is done.
    jpeg_mem_src(&d, file.data(), file.size());
    ASSERT_EQ(JPEG_HEADER_OK, jpeg_read_header(&d, TRUE));
    // Must be set between reading the header and starting the decompression. It yields four
    // components whether the file stores CMYK or YCCK, and libjpeg leaves the inversion in place.
    d.out_color_space = JCS_CMYK;
    jpeg_start_decompress(&d);
    ASSERT_EQ(4, d.output_components);
    std::vector<UInt8> row(std::size_t(d.output_width) * 4);
    int worst = 0;
    while (d.output_scanline < d.output_height) {
        JSAMPROW rows[1] = {row.data()};
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        const int y = int(d.output_scanline);
        jpeg_read_scanlines(&d, rows, 1);
        for (int x = 0; x < s.width; ++x)
            for (int c = 0; c < 4; ++c) {
                // All four source bytes count, the first one included: 0x7F should come back near
                // 128.
                const int want = 255 - s.bytes[std::size_t(y) * s.rowBytes + x * 4 + c];
                worst = std::max(worst, std::abs(int(row[std::size_t(x) * 4 + c]) - want));
            }
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    EXPECT_LE(worst, 24);
}

TEST_F(JpegWrite, JfifFlagClearLeavesOutApp0) {
    const Source s = Smooth32(16, 16);
    const std::string path = Path("nojfif.jpg");
    std::vector<UInt8> row(16 * 4);
    // Called directly because WriteEx always sets the last argument, the JFIF flag under test.
    ASSERT_EQ(0, PrvWriteJpegFileEx(path.c_str(), s.bytes.data(), kJpegFarbmodusrgb, 32, s.rowBytes, 16, 16, 90,
                                    kJpegBaseline, row.data(), nullptr, 72, 72, nullptr, 0, nullptr, 0, nullptr, 0,
                                    nullptr, 0, nullptr, 0, false, nullptr, 1, false));
    for (const Segment& g : Segments(pvtest::ReadVector(path))) EXPECT_NE(0xE0, g.marker);
}

// ---- Segments

TEST_F(JpegWrite, SegmentsAreWrittenInOrderAndReadBackByExiftool) {
    const Source s = Smooth32(37, 23);
    const std::vector<UInt8> exif = ExifWithMake();
    // 64001 is two full chunks of 32000 bytes and one byte more, so the last chunk is as small as
    // it can be.
    const std::vector<UInt8> icc = Noise(64001, 7);
    const std::string xmp = XmpPacket(600);
    const std::string comment = "A comment of ours";
    IptcInfoBlock* block = nullptr;
    ASSERT_EQ(0, NewIptcInfoBlock(block));
    std::strcpy(block->caption, "Harbour at dawn");
    std::strcpy(block->byline, "Somebody");
    std::strcpy(block->city, "Kiel");
    UInt8* app13 = nullptr;
    SInt32 app13Length = 0;
    // Hands back a buffer of its own with its length. It does not depend on the block, which is
    // freed right away, and has to stay alive until the file is written.
    PrvBuildPhotoshopApp13(block, app13, app13Length);
    std::free(block);
    ASSERT_NE(nullptr, app13);

    const std::string path = Path("segments.jpg");
    std::vector<UInt8> row(std::size_t(s.width) * 4);
    ASSERT_EQ(0, PrvWriteJpegFileEx(path.c_str(), s.bytes.data(), kJpegFarbmodusrgb, 32, s.rowBytes, s.width,
                                    s.height, 90, kJpegBaseline, row.data(), nullptr, 72, 72, comment.data(),
                                    SInt32(comment.size()), app13, app13Length, exif.data() , SInt32(exif.size()),
                                    icc.data(), SInt32(icc.size()), xmp.data(), SInt32(xmp.size()), false, nullptr,
                                    2, true));
    std::free(app13);

    const std::vector<Segment> segs = Segments(pvtest::ReadVector(path));
    std::vector<UInt8> order;
    std::vector<std::pair<int, int>> iccChunks;  // sequence, count
    std::vector<std::size_t> iccSizes;
    for (const Segment& g : segs) {
        // Passes over JFIF, quantization tables, frame header, Huffman tables and scan header, so
        // that order lists just the optional segments.
        if (g.marker == 0xE0 || g.marker == 0xDB || g.marker == 0xC0 || g.marker == 0xC4 || g.marker == 0xDA) continue;
        order.push_back(g.marker);
        if (g.marker == 0xE2) {
            ASSERT_TRUE(StartsWith(g.payload, "ICC_PROFILE\0", 12));
            // After the 12 identifying bytes come the chunk's number, counted from 1, and the
            // number of chunks. These 14 bytes are taken off to get the size of the profile data.
            iccChunks.emplace_back(g.payload[12], g.payload[13]);
            iccSizes.push_back(g.payload.size() - 14);
        }
        // EXIF and XMP share the marker 0xE1, so the identifier tells them apart. Its 29 bytes
        // include the closing zero.
        if (g.marker == 0xE1 && StartsWith(g.payload, "http://ns.adobe.com/xap/1.0/\0", 29)) {
            const std::vector<UInt8> packet(g.payload.begin() + 29, g.payload.end());
            EXPECT_EQ(xmp.size(), packet.size());
            // XmpPacket puts carriage returns into its text. None may reach the file, yet the size
            // has to stay the same, so they must be replaced and not dropped.
            EXPECT_EQ(packet.end(), std::find(packet.begin(), packet.end(), UInt8(13)));
        }
    }
    // EXIF and XMP, three profile chunks, the Photoshop block, the comment. As both metadata
    // segments are 0xE1, this list does not settle which of the two comes first.
    const std::vector<UInt8> wantOrder{0xE1, 0xE1, 0xE2, 0xE2, 0xE2, 0xED, 0xFE};
    EXPECT_EQ(wantOrder, order);
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}), iccChunks);
    EXPECT_EQ((std::vector<std::size_t>{32000, 32000, 1}), iccSizes);

    auto t = Tags(path, {"EXIF:Make", "XMP:Format", "IPTC:Caption-Abstract", "IPTC:By-line", "IPTC:City",
                         "File:Comment"});
    EXPECT_EQ("Maker", t["Make"]);
    EXPECT_EQ("image/jpeg", t["Format"]);
    // exiftool joins the chunks again, so equality covers their content and sequence as well as
    // the sizes checked above.
    EXPECT_EQ(icc, ExifBinary(path, "ICC_Profile"));
    EXPECT_EQ("Harbour at dawn", t["Caption-Abstract"]);
    EXPECT_EQ("Somebody", t["By-line"]);
    EXPECT_EQ("Kiel", t["City"]);
    EXPECT_EQ(comment, t["Comment"]);
    Picture pic;
    EXPECT_TRUE(Djpeg(path, pic));
}

// A packet up to 63000 bytes goes into its segment as it is; a larger one
// is written in segments that fit: up to the limit of one segment as it is
// or without its padding, beyond it as a standard packet of at most 65502
// bytes and an extended part. The judge reads the property in every case.
TEST_F(JpegWrite, XmpAbove63000BytesIsWrittenInSegmentsThatFit) {
    const Source s = Smooth32(16, 16);
    std::vector<UInt8> row(16 * 4);
    // The first length is the last one taken as it is, the second lies just above it but still
    // fits one segment, and the third needs more than one.
    for (const std::size_t length : {std::size_t(63000), std::size_t(63001), std::size_t(90000)}) {
        SCOPED_TRACE(length);
        const std::string xmp = XmpPacket(length);
        ASSERT_EQ(length, xmp.size());
        const std::string path = Path("xmp" + std::to_string(length) + ".jpg");
        ASSERT_EQ(0, PrvWriteJpegFileEx(path.c_str(), s.bytes.data(), kJpegFarbmodusrgb, 32, s.rowBytes, 16, 16, 90,
                                        kJpegBaseline, row.data(), nullptr, 72, 72, nullptr, 0, nullptr, 0, nullptr,
                                        0, nullptr, 0, xmp.data(), SInt32(xmp.size()), false, nullptr, 1, true));
        const auto segs = Segments(pvtest::ReadVector(path));
        // Holds the packet size of the standard XMP segment. Extended parts carry another
        // identifier and are not counted; 0 means no standard segment was found.
        std::size_t standard = 0;
        for (const Segment& g : segs)
            if (g.marker == 0xE1 && StartsWith(g.payload, "http://ns.adobe.com/xap/1.0/\0", 29))
                standard = g.payload.size() - 29;
        EXPECT_GT(standard, 0u);
        // With the 29-byte identifier and the two length bytes this makes at most 65533, within
        // the 65535 that a segment's 16-bit length can express.
        EXPECT_LE(standard, 65502u);
        // Works in both directions: 63000 and 63001 must arrive at full length, while 90000 must
        // not.
        EXPECT_EQ(length <= 65502, standard == length);
        EXPECT_EQ("image/jpeg", Tags(path, {"XMP:Format"})["Format"]);
    }
}

TEST_F(JpegWrite, OlderWriterWritesEveryGivenSegmentButNoXmp) {
    const Source s = Indexed(20, 10, 8);
    const std::vector<UInt8> exif = ExifWithMake();
    // One byte above the 32000-byte chunk size seen with the newer writer, so reading it back
    // involves more than one such chunk.
    const std::vector<UInt8> icc = Noise(32001, 3);
    const std::string comment = "older";
    const std::string path = Path("older.jpg");
    std::vector<UInt8> row(20 * 4);
    // The parameter list ends with the profile and has no place for an XMP packet. The two flags
    // are both set and give a progressive file with a single component, which the tags below
    // confirm.
    ASSERT_EQ(0, PrvWriteJpegFile(path.c_str(), s.bytes.data(), 8, s.rowBytes, 20, 10, true, 90, true, row.data(),
                                  s.palette.data(), 96, 96, comment.data(), SInt32(comment.size()), nullptr, 0,
                                  exif.data(), SInt32(exif.size()), icc.data(), SInt32(icc.size())));
    auto t = Tags(path, {"EXIF:Make", "File:Comment", "EncodingProcess", "ColorComponents"});
    EXPECT_EQ("Maker", t["Make"]);
    EXPECT_EQ(icc, ExifBinary(path, "ICC_Profile"));
    EXPECT_EQ(comment, t["Comment"]);
    EXPECT_EQ("2", t["EncodingProcess"]);
    EXPECT_EQ("1", t["ColorComponents"]);
    Picture pic;
    ASSERT_TRUE(Djpeg(path, pic));
    // The picture is grey and the source has a palette, so Compare measures against the red of the
    // entries.
    EXPECT_LE(Compare(s, pic).mean, 1.5);
}

TEST_F(JpegWrite, FailuresLeaveNoFileBehind) {
    const Source s = Smooth32(16, 16);
    std::vector<UInt8> row(16 * 4);
    // More than one segment can hold: its 16-bit length ends at 65535 and includes its own two
    // bytes.
    const std::vector<UInt8> hugeExif(70000, 'x');
    struct Case {
        const char* name;
        std::string path;
        SInt32 coding;
        const std::vector<UInt8>* exif;
        // A coding or segment the writer cannot store gives -108; a target that cannot be opened
        // gives 1.
        SInt32 want;
    };
    const Case cases[] = {
        {"lossless", Path("lossless.jpg"), kJpegVerlustlos, nullptr, -108},
        {"segment too long", Path("toolong.jpg"), kJpegBaseline, &hugeExif, -108},
        {"folder missing", Path("missing/x.jpg"), kJpegBaseline, nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.want, PrvWriteJpegFileEx(c.path.c_str(), s.bytes.data(), kJpegFarbmodusrgb, 32, s.rowBytes, 16,
                                             16, 90, c.coding, row.data(), nullptr, 72, 72, nullptr, 0, nullptr, 0,
                                             c.exif ? c.exif->data() : nullptr,
                                             c.exif ? SInt32(c.exif->size()) : 0, nullptr, 0, nullptr, 0, false,
                                             nullptr, 1, true));
        EXPECT_FALSE(pvtest::Exists(c.path));
    }
}

// A device that takes no bytes: the write fails whether the file is
// smaller than the writer's buffer (the failure comes with the last flush)
// or many times larger.
TEST_F(JpegWrite, AFullDeviceIsAFailedWrite) {
    if (!pvtest::Exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // The two sizes cover both moments of failure: an error that surfaces only when the buffered
    // bytes are finally flushed, and one in the middle of writing.
    for (int seite : {16, 700}) {
        SCOPED_TRACE(std::to_string(seite) + " x " + std::to_string(seite));
        const Source s = Smooth32(seite, seite);
        // Noise hardly compresses, so the 700 x 700 picture makes a file far larger than a smooth
        // one would. The copy keeps the size and row layout of s.
        std::vector<UInt8> rauschen(s.bytes);
        unsigned z = 7;
        // The fixed start value repeats the same noise in every run. The unsigned product wraps by
        // definition, and the byte comes from bits 16 to 23, as the low bits of such a generator
        // repeat quickly.
        for (UInt8& b : rauschen) b = UInt8((z = z * 1103515245u + 12345u) >> 16);
        std::vector<UInt8> row(std::size_t(seite) * 4);
        // Keeps messages written during the failure out of the test log. The capture has to be
        // ended before the next pass starts another, since googletest allows one at a time.
        testing::internal::CaptureStderr();
        const SInt32 status = PrvWriteJpegFileEx("/dev/full", rauschen.data(), kJpegFarbmodusrgb, 32, s.rowBytes,
                                                 seite, seite, 95, kJpegBaseline, row.data(), nullptr, 72, 72,
                                                 nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, false,
                                                 nullptr, 1, true);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, -108);
    }
}

// ---- Lossless transformations against jpegtran

// A source JPEG with 2x2 chroma, a comment and EXIF, made by our writer.
std::string MakeSource(const std::string& path, int w, int h, SInt32 chroma) {
    // chroma decides the size of the smallest unit a lossless transformation can move: 1 gives 8x8
    // pixels, 0 gives 16x8 and 2 gives 16x16. The expected sizes in the tests below follow from
    // it.
    const Source s = Smooth32(w, h);
    const std::vector<UInt8> exif = ExifWithMake();
    const std::string comment = "transform me";
    std::vector<UInt8> row(std::size_t(w) * 4);
    PrvWriteJpegFileEx(path.c_str(), s.bytes.data(), kJpegFarbmodusrgb, 32, s.rowBytes, w, h, 85, kJpegBaseline,
                       row.data(), nullptr, 72, 72, comment.data(), SInt32(comment.size()), nullptr, 0, exif.data(),
                       SInt32(exif.size()), nullptr, 0, nullptr, 0, false, nullptr, chroma, true);
    return path;
}

// The same picture (byte-identical files or identical decodes).
void ExpectSameJpeg(const std::string& ours, const std::string& reference) {
    const auto a = pvtest::ReadVector(ours), b = pvtest::ReadVector(reference);
    // Equal bytes settle the matter without running djpeg. Otherwise files that differ, say, in
    // their markers still pass if they decode to the same pixels.
    if (a == b) return;
    Picture pa, pb;
    // A failed ASSERT leaves only this helper; the calling test carries on with its next check.
    ASSERT_TRUE(Djpeg(ours, pa));
    ASSERT_TRUE(Djpeg(reference, pb));
    EXPECT_EQ(pb.width, pa.width);
    EXPECT_EQ(pb.height, pa.height);
    EXPECT_TRUE(pa.pixels == pb.pixels);
}

TEST_F(JpegWrite, RotationsAndFlipsMatchJpegtran) {
    struct Case {
        int w, h;
        SInt32 chroma;
        // 90, 180 and 270 rotate, -1 flips horizontally, -2 vertically, and 0 copies the picture
        // unchanged.
        SInt32 code;
        std::vector<std::string> jpegtran;
        int outW, outH;
    };
    // A partial block can stay at the right or bottom but not move to the left or top. Turning 100
    // x 75 by 90 degrees brings the bottom edge to the left, so 75 shrinks to 72, while the
    // partial right edge ends at the bottom and 100 survives. At 180 degrees both edges move: with
    // 16x16 units 37 x 23 becomes 32 x 16.
    const Case cases[] = {
        {100, 75, 1, 90, {"-rotate", "90", "-trim"}, 72, 100},     // 8x8 blocks: trimmed
        {96, 72, 1, 90, {"-rotate", "90"}, 72, 96},                // whole blocks: untouched
        {96, 72, 2, 90, {"-rotate", "90", "-trim"}, 64, 96},       // 16x16 iMCU: 72 is not whole
        {96, 72, 2, 270, {"-rotate", "270", "-trim"}, 72, 96},   // only a partial right edge would go
        {37, 23, 2, 180, {"-rotate", "180", "-trim"}, 32, 16},
        {37, 23, 0, -1, {"-flip", "horizontal", "-trim"}, 32, 23},
        {37, 23, 0, -2, {"-flip", "vertical", "-trim"}, 37, 16},
        {37, 23, 1, 0, {}, 37, 23},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " chroma " << c.chroma << " code " << c.code);
        const std::string src = MakeSource(Path("src" + std::to_string(n) + ".jpg"), c.w, c.h, c.chroma);
        const std::string ours = Path("ours" + std::to_string(n) + ".jpg");
        const std::string ref = Path("ref" + std::to_string(n) + ".jpg");
        ++n;
        if (c.code == 0) {
            std::vector<UInt8> in = pvtest::ReadVector(src), out(in.size() + 102400);
            // Goes in as the capacity of out and comes back as the number of bytes written, to
            // which out is then cut.
            SInt32 length = SInt32(out.size());
            ASSERT_EQ(0, PrvJpegLosslessTransform(in.data(), SInt32(in.size()), out.data(), length, 0));
            out.resize(std::size_t(length));
            pvtest::WriteBytes(ours, out);
        } else {
            ASSERT_EQ(0, PrvJpegRotateFile(src.c_str(), ours.c_str(), c.code));
        }
        // Without -copy all the reference would lose the comment and EXIF and could not match byte
        // for byte.
        std::vector<std::string> args{kJpegtran, "-copy", "all"};
        args.insert(args.end(), c.jpegtran.begin(), c.jpegtran.end());
        args.push_back(src);
        ASSERT_TRUE(pvtool::Ausfuehren(args, ref));
        ExpectSameJpeg(ours, ref);
        auto t = Tags(ours, {"File:ImageWidth", "File:ImageHeight", "File:Comment", "EXIF:Make"});
        // These sizes and texts are fixed in the table, so they hold our result to account
        // independently of what jpegtran did.
        EXPECT_EQ(std::to_string(c.outW), t["ImageWidth"]);
        EXPECT_EQ(std::to_string(c.outH), t["ImageHeight"]);
        EXPECT_EQ("transform me", t["Comment"]);
        EXPECT_EQ("Maker", t["Make"]);
    }
}

TEST_F(JpegWrite, CropMatchesJpegtranAlsoAtUnalignedOffsets) {
    struct Case {
        int x, y, w, h;
        int outW, outH;
        int refW, refH;  // the request jpegtran gets (it refuses one past the edge)
    };
    // 2x2 chroma makes units of 16 x 16, and a crop can start only on their corners. For 21, 5 the
    // start moves to 16, 0 and 20 x 10 grows to 25 x 15. For 90, 60 it moves to 80, 48, leaving
    // 100 - 80 = 20 by 75 - 48 = 27; jpegtran is asked for the 10 x 15 that remain beyond 90, 60.
    const Case cases[] = {
        {16, 16, 40, 30, 40, 30, 40, 30},  // aligned
        {21, 5, 20, 10, 25, 15, 20, 10},   // moved back to 16, 0: the crop grows by 5 both ways
        {90, 60, 50, 50, 20, 27, 10, 15},  // cut at the image's edge
    };
    const std::string src = MakeSource(Path("cropsrc.jpg"), 100, 75, 2);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "+" << c.x << "+" << c.y);
        const std::string ours = Path("crop" + std::to_string(n) + ".jpg");
        const std::string ref = Path("cropref" + std::to_string(n) + ".jpg");
        ++n;
        // The function takes the size before the position, the reverse of the table's columns.
        ASSERT_EQ(0, PrvJpegCropFile(src.c_str(), ours.c_str(), c.w, c.h, c.x, c.y));
        const std::string spec = std::to_string(c.refW) + "x" + std::to_string(c.refH) + "+" + std::to_string(c.x) + "+" +
                                  std::to_string(c.y);
        ASSERT_TRUE(pvtool::Ausfuehren({kJpegtran, "-copy", "all", "-crop", spec, src}, ref));
        ExpectSameJpeg(ours, ref);
        auto t = Tags(ours, {"File:ImageWidth", "File:ImageHeight"});
        EXPECT_EQ(std::to_string(c.outW), t["ImageWidth"]);
        EXPECT_EQ(std::to_string(c.outH), t["ImageHeight"]);
    }
}

TEST_F(JpegWrite, TransformStatuses) {
    const std::string src = MakeSource(Path("st.jpg"), 37, 23, 1);
    const std::string out = Path("st_out.jpg");
    const std::string missing = Path("none.jpg");
    const std::string badOut = Path("nofolder/out.jpg");
    // PrvJpegRotateFile answers -43 both for a missing source and for a target that cannot be
    // created. PrvJpegRotateOrFlipFile below tells the two apart with -1 and -8.
    EXPECT_EQ(-43, PrvJpegRotateFile(missing.c_str(), out.c_str(), 90));
    EXPECT_EQ(-43, PrvJpegRotateFile(src.c_str(), badOut.c_str(), 90));
    EXPECT_EQ(-43, PrvJpegCropFile(missing.c_str(), out.c_str(), 8, 8, 0, 0));
    EXPECT_EQ(-1, PrvJpegRotateOrFlipFile(missing.c_str(), out.c_str(), 90, false, false));
    EXPECT_EQ(-8, PrvJpegRotateOrFlipFile(src.c_str(), badOut.c_str(), 90, false, false));
    // Exactly one operation has to be asked for: both flips at once are refused like no operation
    // at all.
    EXPECT_EQ(-50, PrvJpegRotateOrFlipFile(src.c_str(), out.c_str(), 0, true, true));
    EXPECT_EQ(-50, PrvJpegRotateOrFlipFile(src.c_str(), out.c_str(), 0, false, false));
    // Has to stand before the next call, the first in this test that creates the file.
    EXPECT_FALSE(pvtest::Exists(out));
    EXPECT_EQ(0, PrvJpegRotateOrFlipFile(src.c_str(), out.c_str(), 0, false, true));
    // The vertical flip moves the bottom edge to the top, so with 8x8 units the 23 rows are
    // trimmed to 16.
    EXPECT_EQ("16", Exif(out, "ImageHeight"));

    // Not JPEG data, and an output buffer that is too small.
    const std::string junk = Path("junk.jpg");
    pvtest::WriteBytes(junk, std::string("not a jpeg at all"));
    EXPECT_EQ(-1, PrvJpegRotateFile(junk.c_str(), out.c_str(), 90));
    std::vector<UInt8> in = pvtest::ReadVector(src), small(100);
    SInt32 length = SInt32(small.size());
    EXPECT_EQ(-1, PrvJpegLosslessTransform(in.data(), SInt32(in.size()), small.data(), length, 90));
    // On failure the length is set to 0, so a caller does not take the old capacity for a size.
    EXPECT_EQ(0, length);
    length = 0;
    // Input of zero length is an error as well, not an empty success.
    EXPECT_EQ(-1, PrvJpegLosslessTransform(in.data(), 0, small.data(), length, 90));
}

}  // namespace
