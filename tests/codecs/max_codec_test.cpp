// The MAX document codec: documents written here decode back (exact for
// bilevel pages, judged by ImageMagick's PSNR for JPEG tiles), damaged files
// give the codec's error texts, the bilevel code tables decode what netpbm's
// Group 4 encoder writes, previews, page editing and the PDF page table.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "codecs/MaxCodec.h"
#include "platform/graphics/CoreGraphics.h"
#include "support/external_tools.h"
#include "support/open_file.h"
#include "support/process.h"
#include "support/settings_state.h"
#include "support/temp_dir.h"
#include "windows/CloseImage.h"

namespace {

using Bytes = std::vector<UInt8>;

// A file that cannot be opened reads as an empty string, so a missing file shows up in the
// comparison that follows.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void WriteAll(const std::string& path, const std::string& bytes) {
    // The stream is a temporary, closed at the end of the statement, so the bytes are on disk
    // before the codec opens the path. An existing file is replaced.
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// The codec's always-on lines go to a scratch stream while a test runs.
struct Messages {
    // The member initialiser runs before the constructor body, so the stream exists when it is
    // handed to the codec.
    std::FILE* file = std::tmpfile();
    Messages() { max_set_message_stream(file); }
    ~Messages() {
        // The codec must let go of the stream before it is closed, or a later message would be
        // written to a dead FILE.
        max_set_message_stream(nullptr);
        std::fclose(file);
    }
    std::string Text() {
        // The flush and rewind are needed to turn from writing to reading. The whole stream is
        // read from its start, so a second call returns the earlier messages again.
        std::fflush(file);
        std::string s;
        std::rewind(file);
        for (int c; (c = std::fgetc(file)) != EOF;) s.push_back(char(c));
        return s;
    }
};

// One uncompressed source page. rowBytes is the distance between rows and may be larger than the
// width needs; an empty name means the page is written without a title.
struct Page {
    SInt32 width, height, depth, rowBytes;
    Bytes pixels;
    std::string name;
};

// A photo-like page: smooth gradients with a few soft shapes.
Page PhotoPage(SInt32 w, SInt32 h, SInt32 depth) {
    Page p{w, h, depth, depth == 8 ? w : depth == 24 ? 3 * w : 4 * w, {}, {}};
    // The size is computed in size_t, and rows follow each other without gaps at these depths.
    p.pixels.assign(std::size_t(p.rowBytes) * h, 0);
    for (SInt32 y = 0; y < h; ++y)
        for (SInt32 x = 0; x < w; ++x) {
            const double d = std::hypot(x - w * 0.4, y - h * 0.6) / (w + h);
            // Red rises from left to right and green from top to bottom, while blue falls off
            // around a point at 0.4 of the width and 0.6 of the height. Known corner colours let
            // tests check channel order. The max() keeps a page one pixel wide or high from
            // dividing by zero.
            const UInt8 r = UInt8(255 * x / std::max(1, w - 1)), g = UInt8(255 * y / std::max(1, h - 1)),
                        b = UInt8(std::clamp(255.0 * (1 - 2 * d), 0.0, 255.0));
            UInt8* o = p.pixels.data() + SInt64(y) * p.rowBytes;
            if (depth == 8) o[x] = UInt8((r + g + b) / 3);
            // The two colour layouts differ: 24-bit pixels are red, green, blue, and 32-bit pixels
            // are blue, green, red, 0. Comparisons with decoded pages must allow for this.
            if (depth == 24) o[3 * x] = r, o[3 * x + 1] = g, o[3 * x + 2] = b;
            if (depth == 32) o[4 * x] = b, o[4 * x + 1] = g, o[4 * x + 2] = r, o[4 * x + 3] = 0;
        }
    return p;
}

// A bilevel page of text-like strokes and blank bands; bits past the width
// in each row are set, to show they are not taken.
Page BilevelPage(SInt32 w, SInt32 h, unsigned seed) {
    // Three spare bytes per row make the stride differ from the packed width, so code that steps
    // by (w + 7) / 8 reads the wrong rows. A width of 205 gives 26 + 3 = 29 bytes.
    Page p{w, h, 1, (w + 7) / 8 + 3, {}, {}};
    p.pixels.assign(std::size_t(p.rowBytes) * h, 0);
    std::mt19937 rng(seed);
    for (SInt32 y = 0; y < h; ++y) {
        UInt8* row = p.pixels.data() + SInt64(y) * p.rowBytes;
        // Bands are 37 rows high and every third one is blank, for example rows 74 to 110. The
        // generator is seeded by the caller, so a given seed yields the same page on every run.
        if ((y / 37) % 3 != 2)
            for (SInt32 x = 0; x < w; ++x)
                if ((rng() % 7 == 0) || ((x / 11 + y / 5) % 9 == 0)) row[x / 8] |= UInt8(0x80 >> (x % 8));
        for (SInt32 x = w; x < ((w + 7) / 8) * 8; ++x) row[x / 8] |= UInt8(0x80 >> (x % 8));
    }
    return p;
}

// Compresses each page into its own max_page_info and then writes them as one document. The first
// error stops the loop and skips the write, and the caller gets that error; null means the file
// was written.
err_info* WriteDocument(const std::string& path, std::vector<Page>& pages) {
    std::vector<max_page_info> infos(pages.size());
    err_info* e = nullptr;
    for (std::size_t i = 0; i < pages.size() && !e; ++i) {
        max_page_info_init(&infos[i]);
        infos[i].width = pages[i].width;
        infos[i].height = pages[i].height;
        infos[i].depth = pages[i].depth;
        infos[i].src_row_bytes = pages[i].rowBytes;
        // Only the pointer is stored, so the strings in pages must stay unchanged until max_write
        // has returned.
        infos[i].name = pages[i].name.empty() ? nullptr : pages[i].name.c_str();
        e = max_compress_page(&infos[i], pages[i].pixels.data(), SInt32(pages[i].pixels.size()));
    }
    if (!e) e = max_write(path.c_str(), infos.data(), SInt32(infos.size()));
    // Every entry is released on success and on failure. After an early error the remaining
    // entries are merely value-initialised, and they go through the same call.
    for (auto& i : infos) max_page_info_free(&i);
    return e;
}

// The results of one max_decode_page call, with the pixels copied out so that they outlive the
// document. The distance between rows is bytes / size.y, which can be more than the width needs.
struct Decoded {
    cpoint size{}, row{};
    SInt32 bpp = 0, bytes = 0, dpi = 0;
    Bytes data;
};

// A caller that passes no error pointer sees a failure only as an empty result with size 0, so its
// size or byte count check is what reports it.
Decoded DecodePage(max_info* f, SInt32 index, err_info** error = nullptr) {
    Decoded d;
    max_buffer b{nullptr, 0};
    err_info* e = max_decode_page(f, index, &d.size, &d.row, &d.bpp, &b, &d.bytes, &d.dpi);
    if (error) *error = e;
    if (!e) d.data.assign(b.data, b.data + d.bytes);
    // The buffer belongs to the caller and is released on both paths; after a failure it may still
    // be null, which free accepts.
    std::free(b.data);
    return d;
}

// Folds the outcome of an open into one string, the code, a space and the text, or "ok", so a
// single comparison checks both.
std::string OpenError(const std::string& path) {
    max_info* f = nullptr;
    err_info* e = max_open(path.c_str(), &f);
    max_close(f);
    return e ? std::to_string(e->code) + " " + e->text : "ok";
}

double Psnr(const std::string& a, const std::string& b) {
    pvtest::ProcessOptions o;
    o.out = pvtest::Stream::Capture();
    o.err = pvtest::Stream::Capture();
    // compare prints the metric on its error stream, which is why r.err is parsed. If the tool
    // does not run or prints no number, atof gives 0 and the caller's lower limit fails. "null:"
    // discards the difference image.
    const pvtest::ProcessResult r = pvtest::RunProcess({"/usr/bin/compare", "-metric", "PSNR", a, b, "null:"}, o);
    return std::atof(r.err.c_str());
}

void WritePnm(const std::string& path, int type, SInt32 w, SInt32 h, const Bytes& data) {
    // Type 5 is binary grey and type 6 binary RGB, and 255 declares one byte per sample. The data
    // must already be packed without row padding.
    std::string s = "P" + std::to_string(type) + "\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    s.append(reinterpret_cast<const char*>(data.data()), data.size());
    WriteAll(path, s);
}

// Overwrites four bytes in place, lowest byte first. The string does not grow, so at + 3 must lie
// inside it.
void PutU32(std::string& s, std::size_t at, UInt32 v) {
    for (int i = 0; i < 4; ++i) s[at + i] = char(v >> (8 * i));
}
void PutU16(std::string& s, std::size_t at, UInt32 v) {
    s[at] = char(v);
    s[at + 1] = char(v >> 8);
}
UInt32 GetU32(const std::string& s, std::size_t at) {
    UInt32 v = 0;
    // The UInt8 cast matters where char is signed: without it a byte of 0x80 or more would set all
    // the higher bits.
    for (int i = 3; i >= 0; --i) v = (v << 8) | UInt8(s[at + i]);
    return v;
}

class MaxCodec : public testing::Test {
    // Being the first member it is built first and destroyed last, after the message stream is
    // detached and the directory object is gone.
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    pvtest::TempDir dir{"pv-max"};
    Messages messages;
    std::string Path(const std::string& name) { return (dir / name).string(); }
};

// Sends pages of all four depths through one file. Bilevel pages must match bit for bit; the JPEG
// pages only have to reach a PSNR limit.
TEST_F(MaxCodec, WrittenPagesDecodeBack) {
    // Tile sides: 1,000 x 1,400 is 504 x 472 (padding 8 and 16); small pages
    // are one tile; widths that end mid-tile and mid-byte.
    std::vector<Page> pages = {BilevelPage(1000, 1400, 1), BilevelPage(205, 97, 2), PhotoPage(1001, 650, 8),
                               PhotoPage(700, 501, 24), PhotoPage(333, 180, 32)};
    pages[0].name = "Scan 12";
    const std::string path = Path("doc.max");
    ASSERT_EQ(WriteDocument(path, pages), nullptr);
    max_info* f = nullptr;
    ASSERT_EQ(max_open(path.c_str(), &f), nullptr);
    ASSERT_EQ(max_page_count(f), 5);
    chunk_info* c = nullptr;
    ASSERT_EQ(find_page_chunk(f, 0, &c, nullptr, nullptr), nullptr);
    EXPECT_EQ(c->tile_width, 504);
    EXPECT_EQ(c->tile_height, 472);
    // Two tiles across cover 1,008 of the 1,000 pixels and three down cover 1,416 of the 1,400,
    // which makes six.
    EXPECT_EQ(c->tiles_across * c->tiles_down, 6);
    const char* name = nullptr;
    ASSERT_EQ(max_page_name(f, 0, &name), nullptr);
    EXPECT_STREQ(name, "Scan 12");
    // A page without a text chunk has no name.
    ASSERT_EQ(max_page_name(f, 1, &name), nullptr);
    EXPECT_EQ(name, nullptr);
    for (SInt32 i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const Page& p = pages[std::size_t(i)];
        const Decoded d = DecodePage(f, i);
        ASSERT_EQ(d.size.x, p.width);
        ASSERT_EQ(d.size.y, p.height);
        EXPECT_EQ(d.dpi, 300);
        // A 32-bit source comes back as 24, since its fourth byte carries no image data, although
        // each decoded colour pixel still takes four bytes.
        EXPECT_EQ(d.bpp, p.depth == 32 ? 24 : p.depth);
        // Decoded rows have their own stride, unrelated to p.rowBytes, so the two sides are
        // indexed separately below.
        const SInt32 rowBytes = d.bytes / d.size.y;
        if (p.depth == 1) {
            EXPECT_EQ(d.row.x % 32, 0);
            for (SInt32 y = 0; y < p.height; ++y)
                for (SInt32 x = 0; x < p.width; ++x) {
                    // Only bits inside the width are compared. The source has stray bits set after
                    // them that the decoded page need not repeat.
                    const bool want = p.pixels[std::size_t(y * p.rowBytes + x / 8)] & (0x80 >> (x % 8));
                    const bool got = d.data[std::size_t(y * rowBytes + x / 8)] & (0x80 >> (x % 8));
                    ASSERT_EQ(got, want) << x << "," << y;
                }
            continue;
        }
        // Decoded grey is ink (0 white); colour is 0x00RRGGBB words.
        Bytes original, decoded;
        for (SInt32 y = 0; y < p.height; ++y)
            for (SInt32 x = 0; x < p.width; ++x) {
                const UInt8* s = p.pixels.data() + SInt64(y) * p.rowBytes;
                const UInt8* o = d.data.data() + SInt64(y) * rowBytes;
                if (p.depth == 8) {
                    original.push_back(s[x]);
                    // Inverting turns ink back into grey, where 255 is white, so both files handed
                    // to compare mean the same thing.
                    decoded.push_back(UInt8(255 - o[x]));
                } else {
                    for (int k = 0; k < 3; ++k) {
                        // Both sides are brought to red, green, blue. The 24-bit source already
                        // has that order, while the 32-bit source and the decoded little-endian
                        // words hold blue first, so index 2 - k picks red for k = 0.
                        original.push_back(p.depth == 24 ? s[3 * x + k] : s[4 * x + 2 - k]);
                        decoded.push_back(o[4 * x + 2 - k]);
                    }
                }
            }
        const int type = p.depth == 8 ? 5 : 6;
        WritePnm(Path("a.pnm"), type, p.width, p.height, original);
        WritePnm(Path("b.pnm"), type, p.width, p.height, decoded);
        EXPECT_GE(Psnr(Path("a.pnm"), Path("b.pnm")), 30.0);
    }
    // Previews: 1/24 of the page, top-down with the flip.
    max_buffer preview{nullptr, 0};
    cpoint pv{};
    SInt32 depth = 0;
    // Page 3 is the 700 x 501 colour page. The divisions round down, so its preview is 29 x 20
    // pixels.
    ASSERT_EQ(max_page_preview(f, 3, nullptr, &pv, &depth, &preview), nullptr);
    EXPECT_EQ(pv.x, 700 / 24);
    EXPECT_EQ(pv.y, 501 / 24);
    EXPECT_EQ(depth, 24);
    // Bytes blue, green, red, 0; red is low at the left edge.
    EXPECT_LT(preview.data[2], 40);
    std::free(preview.data);
    max_close(f);
    // An exact match shows two things: writing the 8-bit page reports that it gets no preview, and
    // neither the other pages nor the decoding print anything.
    EXPECT_EQ(messages.Text(), "8bpp preview not supportedcannot add_preview for 8bpp\n");
}

// Opens documents the way the application does and checks the resulting image record, not the
// codec's own structures.
TEST_F(MaxCodec, ApplicationOpensPages) {
    std::vector<Page> pages = {BilevelPage(300, 200, 3)};
    ASSERT_EQ(WriteDocument(Path("one page.max"), pages), nullptr);
    pvtest::Geoeffnet o = pvtest::Stilloeffnen(Path("one page.max"));
    ASSERT_TRUE(o.ok) << o.meldungen;
    EXPECT_EQ(o.bild->Bildtiefe, 1);
    EXPECT_EQ(o.bild->Bildbreite, 300);
    EXPECT_EQ(o.bild->Formatname, Str255("PaperPort (.MAX)"));
    EXPECT_EQ(o.bild->Formatcode, FourCC("MAXD"));
    // A document with one page reports 0 here, while the two-page document below reports 2. Code
    // that reads this field must not take 0 for an empty file.
    EXPECT_EQ(o.bild->Seitenanzahl, 0);
    // Each opened image is released before o is assigned again, since the next assignment
    // overwrites the only pointer to it.
    Fensterinhaltloeschen(o.bild);

    std::vector<Page> colour = {PhotoPage(120, 90, 32), PhotoPage(64, 64, 8)};
    ASSERT_EQ(WriteDocument(Path("colour.MAX"), colour), nullptr);
    o = pvtest::Stilloeffnen(Path("colour.MAX"));
    ASSERT_TRUE(o.ok) << o.meldungen;
    EXPECT_EQ(o.bild->Bildtiefe, 32);
    EXPECT_EQ(o.bild->Seitenanzahl, 2);
    // Byte order of a 32-bit pixel: x, red, green, blue. Pixel (119, 0): red
    // full, green none.
    PrvLockGWorld(o.bild->Bildgworld);
    auto* row = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(o.bild->Bildgworld));
    // Column 119 is the last of 120, where PhotoPage gives red 255, and green is 0 in the top row.
    // The margins of 35 leave room for JPEG loss.
    EXPECT_GT(row[4 * 119 + 1], 220);
    EXPECT_LT(row[4 * 119 + 2], 35);
    PrvUnlockGWorld(o.bild->Bildgworld);
    Fensterinhaltloeschen(o.bild);
}

TEST_F(MaxCodec, DamagedFilesGiveTheirErrors) {
    std::vector<Page> pages = {BilevelPage(64, 48, 4), BilevelPage(64, 48, 5)};
    const std::string good = Path("good.max");
    ASSERT_EQ(WriteDocument(good, pages), nullptr);
    // An intact copy in memory. Each damage case starts from it, so the cases do not add up.
    const std::string bytes = ReadAll(good);

    WriteAll(Path("three.max"), "ViG");
    EXPECT_EQ(OpenError(Path("three.max")), "32 File position 0 out of range (0..3)");
    WriteAll(Path("empty.max"), "");
    EXPECT_EQ(OpenError(Path("empty.max")), "8 " + Path("empty.max") + ": Signature failure (ffffffff)");
    std::string zip = bytes;
    // The signature is read as a little-endian number, so the bytes 50 4B 03 04 appear as 4034b50,
    // printed without the leading zero. The explicit length 4 keeps the replacement the same size.
    zip.replace(0, 4, "PK\x03\x04", 4);
    WriteAll(Path("zip.max"), zip);
    EXPECT_EQ(OpenError(Path("zip.max")), "8 " + Path("zip.max") + ": Signature failure (4034b50)");
    // The three directory offsets are zero, a value that is negative as a signed 32-bit number,
    // and the first position after the last byte. All must be refused at open time with the offset
    // in hex.
    for (UInt32 bermuda : {0u, 0xFFFFFFF0u, UInt32(bytes.size())}) {
        std::string b = bytes;
        PutU32(b, 164, bermuda);
        WriteAll(Path("bermuda.max"), b);
        char hex[16];
        std::snprintf(hex, sizeof hex, "%x", bermuda);
        EXPECT_EQ(OpenError(Path("bermuda.max")), "22 " + Path("bermuda.max") + ": Bermuda chunk corrupt at " + hex);
    }
    EXPECT_EQ(OpenError(Path("missing.max")), "6 Cannot open file '" + Path("missing.max") + "'");
    // Other accepted signatures read in the current layout.
    for (const char* sig : {"ViGC", "ViGE", "ViBF", "ViGF"}) {
        std::string b = bytes;
        b.replace(0, 4, sig, 4);
        WriteAll(Path("sig.max"), b);
        EXPECT_EQ(OpenError(Path("sig.max")), "ok") << sig;
    }

    max_info* f = nullptr;
    ASSERT_EQ(max_open(good.c_str(), &f), nullptr);
    err_info* e = nullptr;
    DecodePage(f, 3, &e);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->text, "Page number 3 out of range (0..1)");
    // Every optional result absent: the page still decodes.
    max_buffer b{nullptr, 0};
    SInt32 dpi = 0;
    ASSERT_EQ(max_decode_page(f, 1, nullptr, nullptr, nullptr, &b, nullptr, &dpi), nullptr);
    EXPECT_EQ(dpi, 300);
    std::free(b.data);
    // The offset has to be copied now, because f and its page table are gone after max_close.
    const SInt32 imageAt = f->pages[0].image;
    max_close(f);

    // An image chunk with fewer than five parts is refused when decoded.
    std::string parts = bytes;
    // Offset 66 of the image chunk holds its 16-bit part count. Opening the file still succeeds
    // with 3 there; the check happens in max_decode_page.
    PutU16(parts, std::size_t(imageAt) + 66, 3);
    WriteAll(Path("parts.max"), parts);
    ASSERT_EQ(max_open(Path("parts.max").c_str(), &f), nullptr);
    DecodePage(f, 0, &e);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->code, kMaxHeaderInfo);
    EXPECT_STREQ(e->text, "Unable to read image header information ('image chunk without tile data')");
    max_close(f);

    // Tile counts that do not cover across x down are refused.
    std::string tiles = bytes;
    // The part table begins 68 bytes into the chunk with 8 bytes per entry, so this reads the
    // position of part 3. Part positions count from the end of the 32-byte chunk header, hence the
    // added 32.
    const UInt32 tileinfo = UInt32(imageAt) + 32 + GetU32(bytes, std::size_t(imageAt) + 68 + 3 * 8);
    // This page is 64 x 48 and fits one tile, so a count of 40 cannot agree with its geometry.
    PutU16(tiles, tileinfo + 8, 40);
    WriteAll(Path("tiles.max"), tiles);
    ASSERT_EQ(max_open(Path("tiles.max").c_str(), &f), nullptr);
    DecodePage(f, 0, &e);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->text, "Unable to read image header information ('tile geometry out of range')");
    max_close(f);
}

TEST_F(MaxCodec, InvalidTileDataLeavesTheTileWhite) {
    // A single hand-coded bilevel tile, 16 x 4: two-dimensional lines
    // (horizontal then V0, then V0, V0, V0 against it), a blank line, then an
    // unmatched mode code.
    //   10 001 1011 011 1 | 10 1 1 1 | 11 000001 | 10 0000000...
    const Bytes tile = {0x8D, 0xBD, 0xF0, 0x60, 0x00, 0x00, 0x00, 0x00};
    max_page_info mp;
    max_page_info_init(&mp);
    mp.width = 16;
    mp.height = 4;
    mp.depth = 1;
    // With single_tile set, the bytes handed to max_compress_page are stored as the tile's coded
    // data and are not compressed as pixels. That is how a test can plant a bit stream of its own.
    mp.single_tile = true;
    ASSERT_EQ(max_compress_page(&mp, tile.data(), SInt32(tile.size())), nullptr);
    ASSERT_EQ(max_write(Path("coded.max").c_str(), &mp, 1), nullptr);
    max_page_info_free(&mp);
    max_info* f = nullptr;
    ASSERT_EQ(max_open(Path("coded.max").c_str(), &f), nullptr);
    const Decoded d = DecodePage(f, 0);
    max_close(f);
    // Sixteen pixels take two bytes, but rows are padded to 32 bits, so four rows make 16 bytes
    // and row y begins at byte 4 * y.
    ASSERT_EQ(d.bytes, 16);
    // 0x1E is 00011110, ink in pixels 3 to 6. The coded white run of 4 shows as three white pixels
    // at the left edge, followed by the black run of 4. The second line repeats the first through
    // its V0 codes.
    EXPECT_EQ(Bytes(d.data.begin(), d.data.begin() + 2), (Bytes{0x1E, 0x00}));
    EXPECT_EQ(Bytes(d.data.begin() + 4, d.data.begin() + 6), (Bytes{0x1E, 0x00}));
    // Row 2 is the coded blank line and row 3 is the one with the bad code. Both stay 0, and the
    // rows decoded before the error are kept.
    EXPECT_EQ(Bytes(d.data.begin() + 8, d.data.end()), Bytes(8, 0));
    EXPECT_EQ(messages.Text(), "warning: Decompression - invalid data\n");
}

// A raw tile (coding 68) is read at the tile's row length: where the tile
// is wider than the page (an 8-bit page 10 wide in a tile 16 wide, a 1-bit
// page 12 wide in a tile 64 wide) each page row is the start of its tile row.
TEST_F(MaxCodec, RawTilesStepByTheTilesRowLength) {
    struct Fall {
        SInt32 depth, width, tileWidth;
    };
    for (const Fall& f : {Fall{8, 10, 16}, Fall{1, 12, 64}}) {
        SCOPED_TRACE(f.depth);
        // For the 8-bit case a tile row is 16 bytes with 10 visible. For the 1-bit case it is 8
        // bytes with (12 + 7) / 8 = 2 visible.
        const SInt32 height = 3, tileRow = (f.depth * f.tileWidth + 7) / 8, visible = (f.depth * f.width + 7) / 8;
        Bytes raw(std::size_t(tileRow * height));
        // Neighbouring bytes differ by 7, so a row read from the wrong offset cannot match by
        // chance.
        for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = UInt8(i * 7 + 1);
        max_page_info mp;
        max_page_info_init(&mp);
        mp.width = f.width;
        mp.height = height;
        mp.depth = f.depth;
        mp.single_tile = true;
        ASSERT_EQ(max_compress_page(&mp, raw.data(), SInt32(raw.size())), nullptr);
        // The tile's coding (in the chunk's tile data) and the tile table's
        // width made a raw tile's.
        mp.chunk->parts[4].data[2] = 68;
        // The tile table gives a 1-bit tile's width in bytes, 64 / 8 = 8, but an 8-bit tile's
        // width in pixels, 16. It is stored low byte first.
        const SInt32 stored = f.depth == 1 ? f.tileWidth / 8 : f.tileWidth;
        mp.chunk->parts[3].data[4] = UInt8(stored);
        mp.chunk->parts[3].data[5] = UInt8(stored >> 8);
        // The chunk stays editable in memory between max_compress_page and max_write, so the
        // changes above have to come before this call and the free after it.
        ASSERT_EQ(max_write(Path("raw.max").c_str(), &mp, 1), nullptr);
        max_page_info_free(&mp);
        max_info* doc = nullptr;
        ASSERT_EQ(max_open(Path("raw.max").c_str(), &doc), nullptr);
        const Decoded d = DecodePage(doc, 0);
        max_close(doc);
        ASSERT_EQ(d.size.x, f.width);
        ASSERT_EQ(d.size.y, height);
        const SInt32 rowBytes = d.bytes / height;
        for (SInt32 y = 0; y < height; ++y)
            EXPECT_EQ(Bytes(d.data.begin() + y * rowBytes, d.data.begin() + y * rowBytes + visible),
                      Bytes(raw.begin() + y * tileRow, raw.begin() + y * tileRow + visible))
                << "row " << y;
    }
}

TEST_F(MaxCodec, OldLayoutAndShortFiles) {
    // An old-layout document: header of 128 bytes (page directory at once),
    // one 16 x 2 bilevel page whose lines are all two-dimensional, without
    // mode bits: horizontal (4 white, 4 black) then V0; V0, V0, V0.
    std::string a(288, '\0');
    // The file is 128 + 64 + 96 = 288 bytes: the header, a page chunk at 128 and an image chunk at
    // 192. Each chunk stores its own size 2 bytes in, so a changed size has to agree with the next
    // chunk's offset.
    a.replace(0, 4, "ViGA");
    PutU32(a, 36, 1);
    PutU32(a, 50, 2);
    PutU32(a, 88, 128);
    PutU32(a, 128 + 2, 64);
    PutU16(a, 128 + 6, 0x8000);
    PutU16(a, 128 + 8, 1);
    PutU16(a, 128 + 52, 7);
    // The page chunk points at the image chunk by file offset. 192 is c0 in hex, and the 7 written
    // just before is the chunk id; both return in the message checked below.
    PutU32(a, 128 + 54, 192);
    PutU32(a, 192 + 2, 96);
    PutU16(a, 192 + 6, 0x1000);
    PutU16(a, 192 + 8, 1);
    PutU32(a, 192 + 32, 8);
    // Width 16, height 2 and a resolution of 200, which the decoded page must report in place of
    // the 300 seen in newly written files.
    PutU16(a, 192 + 38, 16);
    PutU16(a, 192 + 40, 2);
    PutU16(a, 192 + 42, 200);
    PutU16(a, 192 + 46, 1);
    // The two bytes read 001 1011 011 1 for the first line and 1 1 1 for the second, followed by
    // two unused zero bits.
    a[192 + 66] = char(0x36);
    a[192 + 67] = char(0xFC);
    WriteAll(Path("old.max"), a);
    max_info* f = nullptr;
    ASSERT_EQ(max_open(Path("old.max").c_str(), &f), nullptr);
    ASSERT_EQ(max_page_count(f), 1);
    const Decoded d = DecodePage(f, 0);
    max_close(f);
    ASSERT_EQ(d.bytes, 8);
    EXPECT_EQ(d.dpi, 200);
    EXPECT_EQ(d.data, (Bytes{0x1E, 0, 0, 0, 0x1E, 0, 0, 0}));
    EXPECT_EQ(messages.Text(), "  page 0, chunkid 7, image c0\n");

    // A header announcing one chunk more than the file holds: the walk stops
    // at the end of the file. A title byte of 0x8A ends the name.
    std::vector<Page> pages = {BilevelPage(40, 30, 9)};
    pages[0].name = "Scan 12";
    ASSERT_EQ(WriteDocument(Path("short.max"), pages), nullptr);
    ASSERT_EQ(max_open(Path("short.max").c_str(), &f), nullptr);
    // Both values are read while f is open, since the file is patched after it is closed.
    const SInt32 chunks = f->chunk_count, title = f->pages[0].text;
    max_close(f);
    std::string b = ReadAll(Path("short.max"));
    PutU32(b, 108, UInt32(chunks + 1));
    // The name text starts after the 32-byte chunk header, so this overwrites the fourth character
    // of "Scan 12" and leaves "Sca".
    b[std::size_t(title) + 32 + 3] = char(0x8A);
    WriteAll(Path("short.max"), b);
    ASSERT_EQ(max_open(Path("short.max").c_str(), &f), nullptr);
    ASSERT_EQ(read_chunk_list(f), nullptr);
    // The walk replaces the announced count with the number of chunks really found, one fewer than
    // the header claims.
    EXPECT_EQ(f->chunk_count, chunks);
    const char* name = nullptr;
    ASSERT_EQ(max_page_name(f, 0, &name), nullptr);
    EXPECT_STREQ(name, "Sca");
    max_close(f);
}

TEST_F(MaxCodec, TruncatedJpegTileKeepsItsRows) {
    std::vector<Page> pages = {PhotoPage(200, 120, 8)};
    ASSERT_EQ(WriteDocument(Path("jpeg.max"), pages), nullptr);
    std::string bytes = ReadAll(Path("jpeg.max"));
    max_info* f = nullptr;
    ASSERT_EQ(max_open(Path("jpeg.max").c_str(), &f), nullptr);
    chunk_info* c = nullptr;
    ASSERT_EQ(find_page_chunk(f, 0, &c, nullptr, nullptr), nullptr);
    // Steps from the chunk over its 32-byte header to part 4, then over 4 bytes that precede the
    // JPEG stream. The size on the next line leaves out the same 4 bytes.
    const std::size_t data = std::size_t(c->start) + 32 + std::size_t(c->parts[4].pos) + 4;
    const std::size_t size = std::size_t(c->tiles[0].size) - 4;
    max_close(f);
    // The second half of the scan data becomes an end-of-image marker followed
    // by zeros... cut instead: zeros make the decoder ask for more data.
    bytes.replace(data + size / 2, size - size / 2, std::string(size - size / 2, '\xFF'));
    // The second half of the stream was overwritten in place, so the file keeps its length and
    // every offset in it remains valid.
    WriteAll(Path("jpeg.max"), bytes);
    ASSERT_EQ(max_open(Path("jpeg.max").c_str(), &f), nullptr);
    const Decoded d = DecodePage(f, 0);
    max_close(f);
    ASSERT_EQ(d.size.x, 200);
    // Zero would be white, the state of a tile with nothing decoded. The top left pixel of this
    // page is dark, grey 27, so its ink value is near 228.
    EXPECT_NE(d.data[0], 0);  // the first rows decoded
    EXPECT_NE(messages.Text().find("error = 1\n"), std::string::npos);
}

TEST_F(MaxCodec, Previews) {
    // The top two bits choose the kind and the rest count bytes of four 2-bit pixels. 0x41 is one
    // full byte, giving four times 255. 0x82 announces two literal bytes: 0x1B holds 0, 1, 2, 3
    // and 0xE4 the reverse, each scaled by 85.
    const Bytes bilevel = {0x41, 0x82, 0x1B, 0xE4};
    UInt8* out = nullptr;
    SInt32 written = 0;
    ASSERT_EQ(rle_decode("t", bilevel.data(), 4, {12, 1}, 1, &written, false, &out), nullptr);
    EXPECT_EQ(Bytes(out, out + 12), (Bytes{255, 255, 255, 255, 0, 85, 170, 255, 255, 170, 85, 0}));
    EXPECT_EQ(written, 12);
    // rle_decode allocates a new buffer on each successful call, so out is freed before it is used
    // again.
    std::free(out);
    const Bytes grey = {0x3A, 0x0F};
    ASSERT_EQ(rle_decode("t", grey.data(), 2, {7, 1}, 8, &written, false, &out), nullptr);
    EXPECT_EQ(Bytes(out, out + 7), (Bytes{85, 85, 85, 85, 85, 85, 0}));
    std::free(out);
    // Two rows of four: the flip gives the last stored row first.
    const Bytes rows = {0x41, 0x01};
    ASSERT_EQ(rle_decode("t", rows.data(), 2, {4, 2}, 1, &written, true, &out), nullptr);
    EXPECT_EQ(Bytes(out, out + 8), (Bytes{0, 0, 0, 0, 255, 255, 255, 255}));
    std::free(out);
    // A depth of 4 is refused with an error code, whereas 1 and 8 were accepted above.
    EXPECT_EQ(rle_decode("t", rows.data(), 2, {4, 2}, 4, &written, true, &out)->code, kMaxUnknownDepth);

    const Bytes zeros(70, 0);
    UInt8 coded[8];
    // The count has six bits, so a single code covers at most 63 bytes. Seventy zeros split into
    // 63 + 7, coded as 0x3F and 0x07.
    ASSERT_EQ(max_rle_encode(zeros.data(), 70, coded), 2);
    EXPECT_EQ(coded[0], 0x3F);
    EXPECT_EQ(coded[1], 0x07);
}

TEST_F(MaxCodec, SmallHelpers) {
    char text[16];
    // All three results are five characters wide, four for the number and one for the unit or a
    // blank, so they line up in columns.
    EXPECT_STREQ(max_size_text(text, 5000), "   5K");
    EXPECT_STREQ(max_size_text(text, 5000000), "   5M");
    EXPECT_STREQ(max_size_text(text, 100), " 100 ");
    // The pointer starts as a non-null dummy, so the check below proves that a request for zero
    // bytes stores null and does not just leave the variable alone.
    void* block = reinterpret_cast<void*>(1);
    EXPECT_EQ(max_alloc("zero", 0, &block), nullptr);
    EXPECT_EQ(block, nullptr);
    // A negative size is reported as out of memory and is not converted into a huge unsigned
    // request.
    EXPECT_EQ(max_alloc("neg", -5, &block)->code, kMaxOutOfMemory);
    EXPECT_STREQ(max_err_save(max_err("x", kMaxOutOfMemory, -5))->text, "Out of memory (-5 bytes)");
    EXPECT_STREQ(max_chunk_kind_name(6), "t6   :");
    // Chunk sizes the writer gives: a 10-page directory is 192 bytes; titles
    // of 30 and 31 characters take 64 and 96 bytes.
    std::vector<Page> pages;
    for (int i = 0; i < 10; ++i) pages.push_back(BilevelPage(30, 30, unsigned(i)));
    pages[0].name = std::string(30, 'a');
    pages[1].name = std::string(31, 'b');
    ASSERT_EQ(WriteDocument(Path("ten.max"), pages), nullptr);
    max_info* f = nullptr;
    ASSERT_EQ(max_open(Path("ten.max").c_str(), &f), nullptr);
    // The chunk list is read explicitly before chunk_find looks chunks up by file offset.
    ASSERT_EQ(read_chunk_list(f), nullptr);
    chunk_info* c = nullptr;
    ASSERT_EQ(chunk_find(f, f->bermuda, &c, nullptr), nullptr);
    EXPECT_EQ(c->size, 192);
    ASSERT_EQ(chunk_find(f, f->pages[0].text, &c, nullptr), nullptr);
    EXPECT_EQ(c->size, 64);
    ASSERT_EQ(chunk_find(f, f->pages[1].text, &c, nullptr), nullptr);
    EXPECT_EQ(c->size, 96);
    // A newly written document has nothing after its last chunk, so the computed end and the file
    // size agree.
    EXPECT_EQ(max_end_offset(f), f->file_size);
    max_close(f);
}

// ---- Bilevel code tables against netpbm's Group 4 encoder

struct BitReader {
    // Holds a reference, so the string must outlive the reader.
    const std::string& s;
    std::size_t pos = 0;
    // Returns the next n bits, highest bit first, without moving pos. Bits past the end read as 0,
    // so a lookup near the end of the data still gets a full-width index.
    UInt32 Peek(int n) const {
        UInt32 v = 0;
        for (int i = 0; i < n; ++i) {
            const std::size_t b = pos + std::size_t(i);
            v = (v << 1) | ((b / 8 < s.size()) ? ((UInt8(s[b / 8]) >> (7 - b % 8)) & 1) : 0);
        }
        return v;
    }
};

// A T.6 decode that finds every code through the codec's lookup tables.
std::vector<std::vector<int>> DecodeGroup4(const std::string& data, int width, int height) {
    BitReader r{data};
    std::vector<std::vector<int>> lines;
    // The imaginary row above the first one is white, with its changes at the right edge. Two
    // entries make both b1 and b2 available.
    std::vector<int> ref = {width, width};
    for (int y = 0; y < height; ++y) {
        std::vector<int> cur;
        // Starting at -1 and not 0 lets a change at pixel 0 count as lying to the right of a0.
        int a0 = -1, colour = 0;
        while (a0 < width) {
            // Finds b1, the first change right of a0 towards the opposite colour. Even entries
            // turn white to black and odd ones back, so the parity of i has to equal the current
            // colour.
            std::size_t i = 0;
            while (i < ref.size() && (ref[i] <= a0 || int(i % 2) != colour)) ++i;
            const int b1 = i < ref.size() ? ref[i] : width, b2 = i + 1 < ref.size() ? ref[i + 1] : width;
            // A table entry packs the value in its high 16 bits and the code length in its low 16.
            // Length 0 means no code matches; returning the rows so far then fails the caller's
            // row count check.
            const UInt32 m = max_mode_entry(r.Peek(7));
            if ((m & 0xffff) == 0) return lines;
            r.pos += m & 0xffff;
            const int mode = int(m >> 16);
            if (mode == 8) {
                // Pass mode moves on under b2 without recording a change, and the colour stays as
                // it was.
                a0 = b2;
            } else if (mode == 7) {
                // Runs are counted from pixel 0 at the start of a row, where a0 is still -1.
                int at = std::max(a0, 0);
                for (int k = 0; k < 2; ++k) {
                    UInt32 run = 0;
                    do {
                        // The first argument is true for black. In a white stretch k = 0 asks for
                        // a white run and k = 1 for a black one; in a black stretch it is the
                        // other way round.
                        const UInt32 e = max_run_entry(colour != k % 2 ? true : false, r.Peek(13));
                        if ((e & 0xffff) == 0) return lines;
                        r.pos += e & 0xffff;
                        // Values of 64 and more are make-up codes and need another code after
                        // them. A run of 100 arrives as 64 and then 36, and the loop ends at the
                        // first value below 64.
                        run = e >> 16;
                        at += int(run);
                    } while (run >= 64);
                    cur.push_back(at);
                }
                a0 = at;
            } else {
                // Modes 0 to 6 place the change 3 pixels left to 3 pixels right of b1, so mode 3
                // is exactly at b1.
                a0 = b1 + mode - 3;
                cur.push_back(a0);
                colour ^= 1;
            }
        }
        while (!cur.empty() && cur.back() >= width) cur.pop_back();
        lines.push_back(cur);
        ref = cur;
        // Two entries at the edge end the reference row, so b1 and b2 can be found for either
        // colour.
        ref.push_back(width);
        ref.push_back(width);
    }
    return lines;
}

TEST_F(MaxCodec, CodeTablesDecodeGroup4FromNetpbm) {
    if (!pvtool::Vorhanden("/usr/bin/pnmtotiff")) GTEST_SKIP() << "netpbm missing";
    // Rows of random runs from 0 to 2,600 pixels: every terminating code, the
    // make-up codes of both colours and the extended ones.
    const int w = 2700, h = 160;
    std::mt19937 rng(59);
    std::vector<std::vector<int>> expected;
    std::string pbm = "P4\n" + std::to_string(w) + " " + std::to_string(h) + "\n";
    for (int y = 0; y < h; ++y) {
        std::vector<int> changes;
        std::string row(std::size_t((w + 7) / 8), '\0');
        int x = 0, colour = 0;
        while (x < w) {
            const int kind = int(rng() % 4);
            const int run = kind == 0 ? int(rng() % 64) : kind == 1 ? int(rng() % 1800) : kind == 2 ? int(rng() % 8)
                                                                                                    : int(rng() % 2600);
            // Every fifth row may draw runs of length 0, which lets such a row begin with black;
            // elsewhere a run has at least one pixel. The end is clipped to the row.
            const int end = std::min(w, x + std::max(run, y % 5 == 0 ? 0 : 1));
            if (colour)
                for (int i = x; i < end; ++i) row[std::size_t(i / 8)] = char(UInt8(row[std::size_t(i / 8)]) | (0x80 >> (i % 8)));
            // An empty run flips the colour only at the start of a row. Later empty runs are
            // ignored, since flipping there would join two runs of one colour.
            if (end > x || changes.empty()) {
                if (end < w) changes.push_back(end);
                colour ^= 1;
            }
            x = end;
        }
        // Changes as positions where the colour flips.
        std::vector<int> flips;
        int last = 0;
        // The flips are taken from the packed bits and not from the drawn runs. The row is assumed
        // to begin after white, so one that starts black has its first flip at 0.
        for (int i = 0; i < w; ++i) {
            const int bit = (UInt8(row[std::size_t(i / 8)]) >> (7 - i % 8)) & 1;
            if (bit != last) flips.push_back(i), last = bit;
        }
        expected.push_back(flips);
        pbm += row;
    }
    WriteAll(Path("runs.pbm"), pbm);
    // A strip height far above the 160 rows puts the whole image in one strip, so the offset and
    // count tags each hold a single value.
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/pnmtotiff", "-g4", "-rowsperstrip", "100000", Path("runs.pbm")},
                                   Path("runs.tif")));
    const std::string tif = ReadAll(Path("runs.tif"));
    ASSERT_GT(tif.size(), 8u);
    // A TIFF file begins with II for little-endian or MM for big-endian, and both helpers below
    // follow that choice.
    const bool little = tif[0] == 'I';
    auto u16 = [&](std::size_t at) {
        return little ? UInt32(UInt8(tif[at]) | UInt8(tif[at + 1]) << 8) : UInt32(UInt8(tif[at]) << 8 | UInt8(tif[at + 1]));
    };
    auto u32 = [&](std::size_t at) { return little ? (u16(at) | u16(at + 2) << 16) : (u16(at) << 16 | u16(at + 2)); };
    const std::size_t ifd = u32(4);
    UInt32 offset = 0, count = 0;
    for (UInt32 i = 0, n = u16(ifd); i < n; ++i) {
        const std::size_t e = ifd + 2 + 12 * i;
        // Directory entries are 12 bytes long after a 2-byte count. Type 3 is a 16-bit value
        // sitting in the first two bytes of the value field, which matters in big-endian files.
        // Tags 273 and 279 are the strip's offset and byte count.
        const UInt32 v = u16(e + 2) == 3 ? u16(e + 8) : u32(e + 8);
        if (u16(e) == 273) offset = v;
        if (u16(e) == 279) count = v;
    }
    ASSERT_LE(std::size_t(offset) + count, tif.size());
    const auto lines = DecodeGroup4(tif.substr(offset, count), w, h);
    ASSERT_EQ(lines.size(), expected.size());
    for (int y = 0; y < h; ++y) ASSERT_EQ(lines[std::size_t(y)], expected[std::size_t(y)]) << "row " << y;
}

// ---- Page editing

std::vector<std::string> Names(const std::string& path) {
    max_info* f = nullptr;
    std::vector<std::string> names;
    // A failed open returns one marker string, so the comparison in the test shows the cause and
    // not just a shorter list.
    if (max_open(path.c_str(), &f)) return {"(open failed)"};
    for (SInt32 i = 0; i < max_page_count(f); ++i) {
        const char* n = nullptr;
        names.push_back(max_page_name(f, i, &n) ? "(error)" : n ? n : "(none)");
    }
    max_close(f);
    return names;
}

TEST_F(MaxCodec, SplitMergeAndRename) {
    // The widths 100, 90 and 80 identify the pages, so the test can tell after each edit which
    // image ended up where.
    std::vector<Page> three = {BilevelPage(100, 60, 1), BilevelPage(90, 70, 2), BilevelPage(80, 50, 3)};
    three[0].name = "Alpha", three[1].name = "Beta", three[2].name = "Gamma";
    std::vector<Page> two = {PhotoPage(60, 40, 8), BilevelPage(40, 30, 4)};
    two[0].name = "One", two[1].name = "Two";
    // The spaces, brackets, semicolon and dollar sign check that a path is taken literally during
    // the edits.
    const std::string a = Path("a.max"), b = Path("b (2); $x.max"), split = Path("split.max");
    ASSERT_EQ(WriteDocument(a, three), nullptr);
    ASSERT_EQ(WriteDocument(b, two), nullptr);

    // Split page 1 off with the remove flag.
    max_info* f = nullptr;
    ASSERT_EQ(max_open(a.c_str(), &f), nullptr);
    max_info* n = nullptr;
    // The new document comes back open next to the changed source, so both have to be closed.
    // Names then reads the files again to show that the edit reached the disk.
    ASSERT_EQ(max_unstack(f, 1, true, split.c_str(), "Beta", &n), nullptr);
    EXPECT_EQ(max_page_count(f), 2);
    EXPECT_EQ(max_page_count(n), 1);
    const Decoded moved = DecodePage(n, 0);
    EXPECT_EQ(moved.size.x, 90);
    max_close(n);
    max_close(f);
    EXPECT_EQ(Names(a), (std::vector<std::string>{"Alpha", "Gamma"}));
    EXPECT_EQ(Names(split), (std::vector<std::string>{"Beta"}));

    // Merge the two-page document in front.
    max_info* dest = nullptr;
    max_info* src = nullptr;
    ASSERT_EQ(max_open(a.c_str(), &dest), nullptr);
    ASSERT_EQ(max_open(b.c_str(), &src), nullptr);
    // Position 0 inserts the source pages before the first page of dest. The source is only read
    // and stays open until its own max_close.
    ASSERT_EQ(max_merge(dest, src, 0), nullptr);
    EXPECT_EQ(max_page_count(dest), 4);
    max_close(src);
    max_close(dest);
    EXPECT_EQ(Names(a), (std::vector<std::string>{"One", "Two", "Alpha", "Gamma"}));

    // Rename to a longer name: a new title chunk, the old one unused, and the
    // page record pointing at the new one.
    ASSERT_EQ(max_open(a.c_str(), &f), nullptr);
    const SInt32 oldTitle = f->pages[2].text;
    ASSERT_EQ(max_rename_page(f, 2, "Alpha, the first page of the stack"), nullptr);
    EXPECT_NE(f->pages[2].text, oldTitle);
    // Decoding through the handle that is still open shows that the page's image can be found
    // after the title was moved.
    const Decoded alpha = DecodePage(f, 2);
    EXPECT_EQ(alpha.size.x, 100);
    max_close(f);
    EXPECT_EQ(Names(a), (std::vector<std::string>{"One", "Two", "Alpha, the first page of the stack", "Gamma"}));
    ASSERT_EQ(max_open(a.c_str(), &f), nullptr);
    ASSERT_EQ(read_chunk_list(f), nullptr);
    chunk_info* c = nullptr;
    ASSERT_EQ(chunk_find(f, oldTitle, &c, nullptr), nullptr);
    // The old title chunk remains in the file and is only marked unused, so offsets of other
    // chunks need not change on its account.
    EXPECT_EQ(c->used, 0);
    // Compares the open document with the disk: the title offset is stored 140 bytes into the
    // page's record.
    EXPECT_EQ(f->pages[2].text, GetU32(ReadAll(a), std::size_t(f->pages[2].roswell) + 140));
    // Replace a page's image; the page keeps its place and name.
    const Page grey = PhotoPage(50, 30, 8);
    // The arguments after the index are width, height, depth and bytes per row. An 8-bit row of 50
    // pixels takes 50 bytes.
    ASSERT_EQ(max_replace_page(f, 3, 50, 30, 8, 50, grey.pixels.data(), SInt32(grey.pixels.size())), nullptr);
    max_close(f);
    EXPECT_EQ(Names(a), (std::vector<std::string>{"One", "Two", "Alpha, the first page of the stack", "Gamma"}));
    ASSERT_EQ(max_open(a.c_str(), &f), nullptr);
    EXPECT_EQ(DecodePage(f, 3).size.x, 50);
    // Four pages give valid indexes 0 to 3, so 9 is refused. A missing name has its own error code
    // even though the index is valid.
    EXPECT_EQ(max_rename_page(f, 9, "x")->code, kMaxPageRange);
    EXPECT_EQ(max_rename_page(f, 0, nullptr)->code, kMaxNullName);
    max_close(f);
}

TEST_F(MaxCodec, FailedEditLeavesDocumentsAsTheyWere) {
    std::vector<Page> one = {BilevelPage(40, 40, 1)};
    std::vector<Page> other = {BilevelPage(30, 30, 2), BilevelPage(30, 30, 3)};
    ASSERT_EQ(WriteDocument(Path("dest.max"), one), nullptr);
    ASSERT_EQ(WriteDocument(Path("src.max"), other), nullptr);
    // The source's second page record names an image chunk that is not there.
    std::string src = ReadAll(Path("src.max"));
    max_info* f = nullptr;
    ASSERT_EQ(max_open(Path("src.max").c_str(), &f), nullptr);
    const SInt32 record = f->pages[1].roswell;
    max_close(f);
    // The image offset sits 66 bytes into the page record. 0x7777 is 30583, the position named in
    // the error. The source's first page stays intact, so the merge fails on a later page and must
    // still leave nothing behind.
    PutU32(src, std::size_t(record) + 66, 0x7777);
    WriteAll(Path("src.max"), src);
    const std::string before = ReadAll(Path("dest.max"));
    max_info* dest = nullptr;
    max_info* from = nullptr;
    ASSERT_EQ(max_open(Path("dest.max").c_str(), &dest), nullptr);
    ASSERT_EQ(max_open(Path("src.max").c_str(), &from), nullptr);
    err_info* e = max_merge(dest, from, 1);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->text, "Chunk at pos 30583 not found");
    EXPECT_EQ(max_page_count(dest), 1);
    max_close(from);
    max_close(dest);
    // The document is compared byte for byte, which also catches a change that would not affect
    // the page count.
    EXPECT_EQ(ReadAll(Path("dest.max")), before);
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) (void)entry, ++files;
    EXPECT_EQ(files, 2u);  // no copy left behind
}

// ---- PDF page table

bool AppendBytes(void* info, const void* bytes, std::size_t count) {
    // The writer passes back the info pointer given at creation, here the string collecting the
    // file. Returning true reports that all the bytes were taken.
    static_cast<std::string*>(info)->append(static_cast<const char*>(bytes), count);
    return true;
}

TEST_F(MaxCodec, PdfPageTable) {
    std::string pdf;
    const CGRect box = CGRectMake(0, 0, 200, 300);
    CGContextRef ctx = CGPDFContextCreateWithWriter(AppendBytes, &pdf, &box);
    ASSERT_NE(ctx, nullptr);
    for (int i = 0; i < 12; ++i) {
        CGContextBeginPage(ctx, &box);
        CGContextEndPage(ctx);
    }
    // Closing finishes the PDF, so pdf is complete only after this call and must not be saved
    // earlier. The release then drops the context itself.
    CGPDFContextClose(ctx);
    CGContextRelease(ctx);
    const std::string path = Path("a report (draft); v2.pdf");
    WriteAll(path, pdf);
    max_info* f = nullptr;
    ASSERT_EQ(max_new(&f), nullptr);
    // setup_pdf takes the path from f->name, so it has to be set first. The copy is allocated with
    // malloc, includes the terminator, and is left to the document.
    f->name = static_cast<char*>(std::malloc(path.size() + 1));
    std::memcpy(f->name, path.c_str(), path.size() + 1);
    ASSERT_EQ(setup_pdf(f), nullptr);
    ASSERT_EQ(f->page_count, 12);
    // Page names count from 1 while the table counts from 0, and twelve pages bring in two-digit
    // numbers.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(std::string(f->pages[i].name), "Page " + std::to_string(i + 1));
    max_close(f);

    WriteAll(Path("not.pdf"), "hello");
    ASSERT_EQ(max_new(&f), nullptr);
    const std::string bad = Path("not.pdf");
    f->name = static_cast<char*>(std::malloc(bad.size() + 1));
    std::memcpy(f->name, bad.c_str(), bad.size() + 1);
    err_info* e = setup_pdf(f);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->code, kMaxHeaderInfo);
    // After a failure the page table must be empty, and the document is still closed in the usual
    // way.
    EXPECT_EQ(f->page_count, 0);
    max_close(f);
}

}  // namespace
