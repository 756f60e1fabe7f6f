/*
 * Builds small binary inputs byte by byte (paintings, JPEG streams behind a bitmap header, a
 * Spectrum screen, Photoshop resource blocks) and checks what the reader helpers return for sound
 * and for damaged data. The byte writers append to a vector and the builders for each format are
 * made from them, so expected offsets and sizes follow from the input itself. The JPEG cases need
 * external programs: a fixture makes a picture, cjpeg compresses it, and the stream is wrapped,
 * extracted and compared. Pointers and handles that the extraction hands out are released by the
 * test code.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvMemory.h"
#include "bridges/PrvReaderHelpers.h"
#include "codecs/Iptc.h"
#include "metadata/IptcFields.h"
#include "platform/memory/MacMemory.h"
#include "support/external_tools.h"
#include "support/jpeg_segments.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace {

// Least significant byte first, as ArtRage chunk headers need it: 0xFF003081 is appended as 81 30
// 00 FF.
void Le32(std::vector<UInt8>& v, UInt32 x) {
    for (int k = 0; k < 4; ++k) v.push_back(UInt8(x >> (8 * k)));
}
void Be16(std::vector<UInt8>& v, UInt16 x) {
    v.push_back(UInt8(x >> 8));
    v.push_back(UInt8(x));
}
// High half first through Be16, so a size of 16 becomes 00 00 00 10.
void Be32(std::vector<UInt8>& v, UInt32 x) {
    Be16(v, UInt16(x >> 16));
    Be16(v, UInt16(x));
}
void Text(std::vector<UInt8>& v, const std::string& s) { v.insert(v.end(), s.begin(), s.end()); }

// ---- ArtRage

// A painting with the given program name and chunks (tag, data size); the
// data offsets of the chunks go to `offsets`.
std::vector<UInt8> ArtRage(const std::string& program, const std::vector<std::pair<UInt32, UInt32>>& chunks,
                           std::vector<SInt32>* offsets = nullptr) {
    std::vector<UInt8> f;
    Text(f, "Ambient Design Project file. ");
    f.push_back(1), f.push_back(0);  // bytes 29 and 30
    Text(f, program);
    f.push_back(0);
    // Filler between the name's zero and the chunk list. With "ArtRage 2" the name takes bytes 31
    // to 39, the zero byte 40 and the filler 41 to 45, so the list starts at 46; a name of another
    // length moves it.
    f.insert(f.end(), 5, 0xAA);
    for (const auto& [tag, size] : chunks) {
        Le32(f, tag);
        Le32(f, size);
        Le32(f, 0);
        // Taken after the 12 header bytes and before the data, so the offset is that of the first
        // data byte, which is what the finder returns.
        if (offsets) offsets->push_back(SInt32(f.size()));
        f.insert(f.end(), size, 0x55);
    }
    return f;
}

TEST(PrvFindArtRagePreview, ChunkListsAndHeaders) {
    std::vector<SInt32> at;
    struct Case {
        const char* name;
        std::vector<UInt8> file;
        std::size_t expectedChunk;  // index into `at` of the file, or none
    };
    // Refills `at` on each call, so the expected indices refer to the file built last.
    auto chunksOf = [&](const std::string& program, const std::vector<std::pair<UInt32, UInt32>>& chunks) {
        at.clear();
        return ArtRage(program, chunks, &at);
    };
    // Larger than any chunk index used below, so it cannot be mistaken for a real one.
    constexpr std::size_t kNone = 99;

    {
        // The 3B00 chunk wins although a 3081 chunk follows it: in version 2 the tag decides
        // first, and position only between chunks of the same tag.
        const auto f = chunksOf("ArtRage 2", {{0xFF003081, 10}, {0xFF000001, 3}, {0xFF003B00, 7}, {0xFF003081, 4}});
        EXPECT_EQ(PrvFindArtRagePreview(f.data(), SInt32(f.size()), nullptr), at[2]);
        EXPECT_EQ(at[0], 46 + 12);  // the list starts at offset 46 for version 2
    }
    // The last member is the index of the chunk whose data offset is expected. The chunk of size 0
    // makes the whole search fail, even though a usable 3081 chunk comes before it.
    const std::vector<std::tuple<const char*, std::string, std::vector<std::pair<UInt32, UInt32>>, std::size_t>>
        cases{
            {"version 2, last 3081", "ArtRage 2", {{0xFF003081, 10}, {0xFF003081, 5}, {0xFF00300B, 2}}, 1},
            {"version 1, last 300B", "ArtRage", {{0xFF00300B, 8}, {0xFF003081, 2}, {0xFF00300B, 9}}, 2},
            {"Paintbox", "Paintbox", {{0xFF00300B, 8}}, 0},
            {"version 1 ignores 3B00", "ArtRage", {{0xFF003B00, 8}}, kNone},
            {"no preview", "ArtRage 2", {{0xFF000001, 8}}, kNone},
            {"a chunk of size 0", "ArtRage 2", {{0xFF003081, 8}, {0xFF000001, 0}}, kNone},
            {"unknown program", "ArtWork", {{0xFF00300B, 8}}, kNone},
        };
    for (const auto& [name, program, chunks, expected] : cases) {
        SCOPED_TRACE(name);
        const auto f = chunksOf(program, chunks);
        // Starts at a value the finder does not return here, so the check shows that 0 is stored
        // when there is no preview.
        SInt32 offset = -1;
        const SInt32 result = PrvFindArtRagePreview(f.data(), SInt32(f.size()), &offset);
        EXPECT_EQ(result, expected == kNone ? 0 : at[expected]);
        EXPECT_EQ(offset, result);
    }
    // A chunk running past the data, a cut header, a few bytes after the
    // last chunk, nothing at all.
    auto f = ArtRage("ArtRage 2", {{0xFF003081, 10}});
    const std::size_t whole = f.size();
    EXPECT_EQ(PrvFindArtRagePreview(f.data(), SInt32(whole - 1), nullptr), 0);
    f.insert(f.end(), 5, 0);
    // The 5 trailing bytes are too few for a 12-byte header and do not spoil the result. The 10
    // data bytes end at `whole`, hence the preview starts at whole - 10.
    EXPECT_EQ(PrvFindArtRagePreview(f.data(), SInt32(f.size()), nullptr), SInt32(whole - 10));
    // 30 bytes end before the program name, which begins at byte 31.
    EXPECT_EQ(PrvFindArtRagePreview(f.data(), 30, nullptr), 0);
    EXPECT_EQ(PrvFindArtRagePreview(nullptr, 100, nullptr), 0);
    // A size above 2 GiB is no size.
    auto huge = ArtRage("ArtRage 2", {{0xFF003081, 1}});
    huge[huge.size() - 1 - 8] = 0x80;
    EXPECT_EQ(PrvFindArtRagePreview(huge.data(), SInt32(huge.size()), nullptr), 0);
}

// ---- PIC 411

class PicJpeg : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the tests can rely on the
        // tools and on in.ppm.
        for (const char* tool : {"/usr/bin/cjpeg", "/usr/bin/djpeg", pvtool::kConvert})
            if (!pvtool::Vorhanden(tool)) GTEST_SKIP() << tool << " is not installed";
        ASSERT_TRUE(dir_.Made());
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "24x16", "gradient:yellow-navy",
                                        (dir_ / "in.ppm").string()}));
    }
    // cjpeg's JPEG at quality 64 (its tables are the standard ones scaled
    // by 72 per cent, as the PIC 411 tables are).
    std::vector<UInt8> Cjpeg(const std::vector<std::string>& options) {
        std::vector<std::string> argv{"/usr/bin/cjpeg", "-quality", "64"};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.insert(argv.end(), {"-outfile", (dir_ / "q64.jpg").string(), (dir_ / "in.ppm").string()});
        EXPECT_TRUE(pvtool::Ausfuehren(argv));
        return pvtool::Lesen(dir_ / "q64.jpg");
    }
    // A PIC 411 file around the stream (its quantisation tables taken out).
    static std::vector<UInt8> Pic(const std::vector<UInt8>& jpeg) {
        // The start-of-image marker has no length field, so its two bytes are copied before the
        // walk over the segments begins.
        std::vector<UInt8> stream{jpeg.begin(), jpeg.begin() + 2};
        std::size_t pos = 2;
        for (const auto& s : pvtest::Segments(jpeg)) {
            // A segment takes 2 marker bytes, 2 length bytes and its payload.
            const std::size_t next = pos + 4 + s.payload.size();
            if (s.marker != 0xDB) stream.insert(stream.end(), jpeg.begin() + long(pos), jpeg.begin() + long(next));
            pos = next;
            // Entropy-coded data follows the scan header and has no segment structure; from here
            // on everything is copied as it is.
            if (s.marker == 0xDA) break;
        }
        stream.insert(stream.end(), jpeg.begin() + long(pos), jpeg.end());
        std::vector<UInt8> f{'B', 'M'};
        f.resize(64, 0);
        // Low byte of the little-endian offset at bytes 10 to 13, which says where the stream
        // starts: right behind the 64-byte header.
        f[10] = 64;
        std::memcpy(f.data() + 30, "JPEG", 4);
        f.insert(f.end(), stream.begin(), stream.end());
        return f;
    }
    // Writes the bytes to a file, extracts from it and returns a copy of the result, so callers
    // have nothing to release. The result is empty when no data was handed out.
    std::vector<UInt8> Extract(const std::vector<UInt8>& pic, SInt32 expectedStatus = 0) {
        const auto path = dir_ / "picture.pic";
        pvtool::Schreiben(path, pic);
        FSSpec spec;
        pv::files::PathToSpec(path.string(), spec);
        Ptr data = nullptr;
        SInt32 length = -1;
        EXPECT_EQ(PrvExtractPicJPEG(spec, &data, &length), expectedStatus);
        std::vector<UInt8> out;
        if (data) out.assign(reinterpret_cast<UInt8*>(data), reinterpret_cast<UInt8*>(data) + length);
        PrvDisposePtr(&data);
        return out;
    }
    pvtest::TempDir dir_{"pv-pic411"};
};

TEST_F(PicJpeg, TablesGoInBeforeTheBaselineFrame) {
    const std::vector<UInt8> original = Cjpeg({"-baseline"});
    const std::vector<UInt8> extracted = Extract(Pic(original));
    // cjpeg writes its two tables right before its frame, as the extraction
    // puts them: the bytes are the same.
    EXPECT_EQ(extracted, original);
    const auto out = dir_ / "extracted.jpg";
    pvtool::Schreiben(out, extracted);
    EXPECT_TRUE(pvtool::Ausfuehren({"/usr/bin/djpeg", "-outfile", (dir_ / "x.ppm").string(), out.string()}));

    // A complete stream gets two more tables; a progressive one (no
    // baseline frame) none.
    std::vector<UInt8> withTables = Pic(original);
    // Keeps the header alone, then appends the stream with its tables still in it.
    withTables.resize(64);
    withTables.insert(withTables.end(), original.begin(), original.end());
    // One table segment is 69 bytes: 2 for the marker, 2 for the length, 1 for precision and
    // number, 64 for the values.
    EXPECT_EQ(Extract(withTables).size(), original.size() + 2 * 69);
    const std::vector<UInt8> progressive = Cjpeg({"-progressive"});
    const std::vector<UInt8> fromProgressive = Extract(Pic(progressive));
    int tables = 0;
    for (const auto& s : pvtest::Segments(fromProgressive)) tables += s.marker == 0xDB;
    EXPECT_EQ(tables, 0);
    // Without inserted tables the output is exactly the stream behind the 64-byte header.
    EXPECT_EQ(fromProgressive.size(), Pic(progressive).size() - 64);
}

TEST_F(PicJpeg, OtherFilesAndDamagedStreams) {
    std::vector<UInt8> pic = Pic(Cjpeg({"-baseline"}));
    std::vector<UInt8> notPic = pic;
    // Breaks the "JPEG" tag at bytes 30 to 33.
    notPic[31] = 'X';
    EXPECT_TRUE(Extract(notPic, -1).empty());
    EXPECT_TRUE(Extract(std::vector<UInt8>(pic.begin(), pic.begin() + 47), -1).empty());
    std::vector<UInt8> farOffset = pic;
    // High byte of the stream offset, which becomes 0x7F000040, far beyond the data.
    farOffset[13] = 0x7F;
    EXPECT_TRUE(Extract(farOffset, -1).empty());
    std::vector<UInt8> offsetAtTheEnd = pic;
    // The offset of 64 now equals the file size, so there is no stream at all.
    offsetAtTheEnd.resize(64);
    EXPECT_TRUE(Extract(offsetAtTheEnd, -1).empty());
    std::vector<UInt8> noMarker = pic;
    // The stream no longer opens with 0xFF 0xD8.
    noMarker[64] = 0x00;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Extract(noMarker, -1).empty());
    testing::internal::GetCapturedStderr();
    FSSpec missing;
    pv::files::PathToSpec((dir_ / "missing.pic").string(), missing);
    // Both outputs start with values that are neither null nor 0, to show that a failed call
    // resets them. The status -43 is the Mac OS code for a file that was not found.
    Ptr data = reinterpret_cast<Ptr>(1);
    SInt32 length = 5;
    EXPECT_EQ(PrvExtractPicJPEG(missing, &data, &length), -43);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(length, 0);

    // A marker below 0xFFC0 ends the copy after what came before it; a cut
    // segment ends it too.
    std::vector<UInt8> bad = pic;
    // Overwrites the 0xFF of the first segment after the image start, so the two marker bytes read
    // 0x12E0. The call still succeeds and returns what was copied before.
    bad[64 + 2] = 0x12;
    testing::internal::CaptureStderr();
    EXPECT_EQ(Extract(bad), (std::vector<UInt8>{0xFF, 0xD8}));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("has bad JPEG marker 0x12"), std::string::npos);
    // Ten bytes are left of an 18-byte JFIF segment. Its marker has already been written when the
    // cut is noticed, so the output ends in FF E0 without a length or payload.
    std::vector<UInt8> cut(pic.begin(), pic.begin() + 64 + 2 + 10);
    EXPECT_EQ(Extract(cut), (std::vector<UInt8>{0xFF, 0xD8, 0xFF, 0xE0}));
}

// A stream with two baseline frames (a fuzzer's find) gets the tables before
// each, and the copy ends at a marker below 0xFFC0 after the second.
TEST(PrvExtractPicJPEGData, EveryBaselineFrameGetsTheTables) {
    const auto f = pvtool::Lesen(std::string(PV_FIXTURES_DIR) + "/crashes/readerhelpers/two-baseline-frames.pic");
    ASSERT_EQ(f.size(), 209u);
    Ptr data = nullptr;
    SInt32 length = 0;
    testing::internal::CaptureStderr();
    ASSERT_EQ(PrvExtractPicJPEGData(f.data(), SInt32(f.size()), "two.pic", &data, &length), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("two.pic has bad JPEG marker"), std::string::npos);
    const std::vector<UInt8> out(reinterpret_cast<UInt8*>(data), reinterpret_cast<UInt8*>(data) + length);
    PrvDisposePtr(&data);
    int frames = 0, tables = 0;
    // Looks at raw bytes instead of walking segments, since the damaged stream need not have a
    // sound structure. The bound keeps the reads up to i + 3 inside the buffer.
    for (std::size_t i = 0; i + 4 < out.size(); ++i) {
        if (out[i] != 0xFF) continue;
        if (out[i + 1] == 0xC0) ++frames;
        // 67 is the length field of a table segment: itself (2), one byte for precision and
        // number, 64 values. Two tables before each of two frames make 4.
        if (out[i + 1] == 0xDB && out[i + 2] == 0 && out[i + 3] == 67) ++tables;
    }
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(tables, 4);
}

// ---- ZX Spectrum

TEST(PrvDecodeSpectrumScreen, LinesCellsAndColours) {
    // 6144 bytes of bitmap come first, then one attribute byte for each 8 by 8 cell, 32 to a row.
    // An attribute holds ink in bits 0 to 2, paper in bits 3 to 5, bright in bit 6 and flash in
    // bit 7: 0x31 is paper 6 (yellow) and ink 1 (blue).
    std::vector<UInt8> screen(kPrvSpectrumScreenBytes, 0);
    // Cell (0, 0): bright white ink on black paper; cell (1, 0): blue ink on
    // yellow paper; cell (0, 8) (lines 64 to 71): red ink on cyan paper, flash.
    screen[6144] = 0x47;
    screen[6145] = 0x31;
    screen[6144 + 8 * 32] = 0x2A | 0x80;
    screen[0] = 0x80;            // line 0, pixel 0
    screen[256 + 1] = 0x01;      // line 1, pixel 15
    screen[32] = 0xFF;           // line 8, pixels 0 to 7
    screen[2048] = 0x40;         // line 64, pixel 1
    screen[2048 + 0x700] = 0x01; // line 71, pixel 7
    // The 16 spare bytes and the fill of 0x77 reveal writes past the picture. They also show that
    // the first byte of each pixel is left as it was.
    std::vector<UInt8> pixels(256 * 4 * 192 + 16, 0x77);
    const SInt32 rowBytes = 256 * 4;
    PrvDecodeSpectrumScreen(screen.data(), reinterpret_cast<Ptr>(pixels.data()), rowBytes);
    auto px = [&](int x, int y) {
        const UInt8* p = &pixels[std::size_t(y * rowBytes + 4 * x)];
        return std::array<UInt8, 4>{p[0], p[1], p[2], p[3]};
    };
    using P = std::array<UInt8, 4>;
    // Bright colours use 255 where normal ones use 210.
    EXPECT_EQ(px(0, 0), (P{0x77, 255, 255, 255}));
    EXPECT_EQ(px(1, 0), (P{0x77, 0, 0, 0}));
    EXPECT_EQ(px(15, 1), (P{0x77, 16, 16, 210}));   // blue ink
    EXPECT_EQ(px(14, 1), (P{0x77, 210, 210, 16}));  // yellow paper
    EXPECT_EQ(px(3, 8), (P{0x77, 0, 0, 0}));        // line 8: ink of cell (0, 1), attribute 0: black
    EXPECT_EQ(px(1, 64), (P{0x77, 210, 16, 16}));   // red ink, flash ignored
    EXPECT_EQ(px(0, 64), (P{0x77, 16, 210, 210}));  // cyan paper
    EXPECT_EQ(px(7, 71), (P{0x77, 210, 16, 16}));
    EXPECT_EQ(px(255, 191), (P{0x77, 0, 0, 0}));
    EXPECT_EQ(pixels[256 * 4 * 192], 0x77);  // nothing beyond the picture
}

// ---- Photoshop resource blocks

std::vector<UInt8> Resource(UInt16 id, const std::string& name, const std::vector<UInt8>& data) {
    std::vector<UInt8> r;
    Text(r, "8BIM");
    Be16(r, id);
    r.push_back(UInt8(name.size()));
    Text(r, name);
    // The length byte and the name together are padded to an even count: "odd" takes 4 bytes and
    // needs none, an empty name takes 1 and gets one.
    if ((name.size() + 1) & 1) r.push_back(0);
    Be32(r, UInt32(data.size()));
    r.insert(r.end(), data.begin(), data.end());
    // The padding byte is not counted in the size field, so a reader has to skip it separately to
    // reach the next resource.
    if (data.size() & 1) r.push_back(0);
    return r;
}

// An IPTC dataset: the tag marker 0x1C, record 2, the dataset number, a big-endian length and the
// value.
std::vector<UInt8> Dataset(UInt8 field, const std::string& value) {
    std::vector<UInt8> d{0x1C, 2, field};
    Be16(d, UInt16(value.size()));
    Text(d, value);
    return d;
}

// A foreign resource comes first, so the search must step over it correctly, and a second IPTC
// resource with another city comes last, so "Leeds" proves that the first one is taken.
TEST(PrvFindIPTCIn8BIM, TheFirstIptcResourceIsParsed) {
    std::vector<UInt8> iim = Dataset(90, "Leeds");
    const auto headline = Dataset(105, "Floods");
    iim.insert(iim.end(), headline.begin(), headline.end());
    std::vector<UInt8> block = Resource(0x03ED, "odd", std::vector<UInt8>(16, 1));
    const auto second = Resource(0x0404, "", iim);
    block.insert(block.end(), second.begin(), second.end());
    const auto third = Resource(0x0404, "", Dataset(90, "York"));
    block.insert(block.end(), third.begin(), third.end());

    Handle iptc = nullptr;
    PrvFindIPTCIn8BIM(block.data(), SInt32(block.size()), &iptc);
    ASSERT_NE(iptc, nullptr);
    char text[256];
    // The index is not the dataset number: 10 fetches dataset 90 and 2 fetches dataset 105.
    ASSERT_TRUE(PasGetIPTCVal(iptc, 10, text, sizeof text));
    EXPECT_STREQ(text, "Leeds");
    ASSERT_TRUE(PasGetIPTCVal(iptc, 2, text, sizeof text));
    EXPECT_STREQ(text, "Floods");
    Exitiptchdl(iptc);

    // Another type, a size beyond the block, a cut block: nothing is made.
    struct Case {
        const char* name;
        std::size_t offset;
        UInt8 value;
        std::size_t length;
    };
    // Each case spoils the first resource, which is 30 bytes long, and the intact IPTC resources
    // behind it are then not reached. Its size field starts at byte 10, after the type (4), the id
    // (2) and the name (4). The cut case writes back the '8' already there; only its length of 20
    // matters.
    const Case cases[] = {
        {"not 8BIM", 0, 'X', block.size()},
        {"size beyond the block", 4 + 2 + 4, 0x7F, block.size()},
        {"cut inside the first resource", 0, '8', 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<UInt8> damaged = block;
        damaged[c.offset] = c.value;
        Handle none = nullptr;
        PrvFindIPTCIn8BIM(damaged.data(), SInt32(c.length), &none);
        EXPECT_EQ(none, nullptr);
    }
}

// ---- Small helpers

TEST(PrvReaderHelpers, SwapShortsScaleDialogAndCodecModules) {
    std::array<UInt8, 6> v{1, 2, 3, 4, 5, 6};
    PrvSwapShorts(v.data(), 0);
    EXPECT_EQ(v, (std::array<UInt8, 6>{1, 2, 3, 4, 5, 6}));
    // The count is in 16-bit units, so 2 swaps four bytes and leaves the last two alone.
    PrvSwapShorts(v.data(), 2);
    EXPECT_EQ(v, (std::array<UInt8, 6>{2, 1, 4, 3, 5, 6}));

    // Neither value of the flag may change these limits; both calls return 0.
    double low = 10, high = 900;
    std::array<SInt16, 4> samples{1, 2, 3, 4};
    EXPECT_EQ(PrvGetScaleValuesForRaw(samples.data(), 2, 2, 0, &low, &high, 8, true, nullptr), 0);
    EXPECT_EQ(PrvGetScaleValuesForRaw(samples.data(), 2, 2, 0, &low, &high, 8, false, nullptr), 0);
    EXPECT_EQ(low, 10);
    EXPECT_EQ(high, 900);

    EXPECT_EQ(PrvReadPOIFileSystem(), 0);
    EXPECT_EQ(PrvCountTealPaintImages("/nonexistent/file.pdb"), 0);
    // The sizes and the pointer are preset so that the checks show they are cleared when the file
    // cannot be read.
    SInt32 w = 5, h = 5;
    Ptr pixels = reinterpret_cast<Ptr>(1);
    PrvReadTealPaintImage("/nonexistent/file.pdb", 0, &w, &h, &pixels);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(pixels, nullptr);
}

}  // namespace
