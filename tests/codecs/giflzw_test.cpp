#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "codecs/GifLzw.h"

namespace {

// A small GIF LZW encoder used as the reference: codes least significant bit
// first, widths growing as the decoder's table grows, optionally without the
// leading clear code or the end code; the table stops growing at 4,096 codes
// and no clear code is sent then.
struct Encoded {
    std::vector<UInt8> bytes;
    bool tableFilled = false;  // codes were emitted after the table reached 4,096 entries
    bool lastCodeUsed = false; // code 4,095 was emitted
    std::vector<UInt8> lastString;  // the pixels of code 4,095
};

Encoded LzwEncode(const std::vector<UInt8>& pixels, int minCodeSize, bool leadingClear = true, bool endCode = true) {
    const int clear = 1 << minCodeSize, end = clear + 1;
    int width = minCodeSize + 1;
    int decoderNext = end + 1, encoderNext = end + 1;
    bool firstCode = true;
    UInt32 acc = 0;
    int bits = 0;
    Encoded out;
    auto put = [&](int code) {
        acc |= UInt32(code) << bits;
        bits += width;
        while (bits >= 8) {
            out.bytes.push_back(UInt8(acc));
            acc >>= 8;
            bits -= 8;
        }
    };
    auto emit = [&](int code) {
        if (code == 4095) out.lastCodeUsed = true;
        put(code);
        if (!firstCode && decoderNext < 4096) ++decoderNext;
        firstCode = false;
        if (decoderNext > (1 << width) - 1 && width < 12) ++width;
    };
    std::map<std::pair<int, int>, int> dict;
    std::vector<std::pair<int, int>> entries(4096);
    if (leadingClear) put(clear);
    int prefix = pixels.at(0);
    for (size_t i = 1; i < pixels.size(); ++i) {
        const int c = pixels[i];
        auto it = dict.find({prefix, c});
        if (it != dict.end()) {
            prefix = it->second;
            continue;
        }
        emit(prefix);
        if (encoderNext < 4096) {
            if (encoderNext == 4095) {
                // Spell out the string of the last code: prefix chain, then c.
                std::vector<UInt8> rev = {UInt8(c)};
                int k = prefix;
                for (; k > end; k = entries[k].first) rev.push_back(UInt8(entries[k].second));
                rev.push_back(UInt8(k));
                out.lastString.assign(rev.rbegin(), rev.rend());
            }
            entries[encoderNext] = {prefix, c};
            dict[{prefix, c}] = encoderNext++;
        } else
            out.tableFilled = true;
        prefix = c;
    }
    emit(prefix);
    if (endCode) put(end);
    if (bits > 0) out.bytes.push_back(UInt8(acc));
    return out;
}

// The caller's side: the width and mask tables and the working tables.
struct Decoder {
    SInt16 widths[13];
    UInt32 masks[13];
    std::vector<UInt16> prefix = std::vector<UInt16>(4096, 0xBEEF), suffix = prefix, stack = prefix;
    Decoder() {
        for (int w = 0; w <= 12; ++w) widths[w] = SInt16(w + 1), masks[w] = (1u << w) - 1;
    }
    SInt32 Run(bool packed, const std::vector<UInt8>& data, int minCodeSize, std::vector<UInt8>& out, SInt32 width,
               SInt32 rows, SInt32 step) {
        const SInt32 clear = 1 << minCodeSize, w = minCodeSize + 1;
        auto fn = packed ? GifLzwDecodePacked : GifLzwDecode8;
        return fn(data.data(), out.data(), w, (1 << w) - 1, clear + 2, SInt32(data.size()), clear, clear + 1,
                  minCodeSize, widths, masks, prefix.data(), suffix.data(), stack.data(), width, rows, step);
    }
};

std::vector<UInt8> Noise(size_t n, int colours, UInt32 seed) {
    std::vector<UInt8> v(n);
    for (auto& p : v) {
        seed = seed * 1103515245u + 12345u;
        p = UInt8((seed >> 16) % UInt32(colours));
    }
    return v;
}

// The expected 8-bit buffer: rows of `width` pixels at `step` bytes, the
// padding and everything past the decoded rows left at `fill`.
std::vector<UInt8> Layout8(const std::vector<UInt8>& px, SInt32 width, SInt32 rows, SInt32 step, UInt8 fill,
                           size_t size) {
    std::vector<UInt8> v(size, fill);
    for (SInt32 r = 0; r < rows; ++r)
        for (SInt32 x = 0; x < width && size_t(r) * width + x < px.size(); ++x) v[size_t(r * step + x)] = px[size_t(r) * width + x];
    return v;
}

TEST(GifLzwTest, Decode8MatchesTheReferenceEncoder) {
    struct Case {
        const char* name;
        std::vector<UInt8> pixels;
        int minCodeSize;
        bool leadingClear;
        SInt32 width, rows, step;
        bool expectFilledTable;
    };
    const std::vector<UInt8> runs(300, 7);  // long runs: code == next free code again and again
    // Noise fills the table; the string of its last code repeated then makes
    // the encoder send that code with the table full.
    std::vector<UInt8> full = Noise(160 * 100, 256, 3);
    const std::vector<UInt8> last = LzwEncode(full, 8).lastString;
    while (full.size() < 160 * 120) full.insert(full.end(), last.begin(), last.end());
    full.resize(160 * 120);
    const std::vector<Case> cases = {
        {"noise 2-bit codes", Noise(12 * 7, 4, 1), 2, true, 12, 7, 16, false},
        {"no leading clear", Noise(50, 16, 2), 4, false, 10, 5, 10, false},
        {"KwKwK runs", runs, 3, true, 30, 10, 32, false},
        {"12-bit table full, no clear", full, 8, true, 160, 120, 161, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Encoded e = LzwEncode(c.pixels, c.minCodeSize, c.leadingClear);
        EXPECT_EQ(e.tableFilled, c.expectFilledTable);
        if (c.expectFilledTable) {
            EXPECT_TRUE(e.lastCodeUsed);
        }
        const size_t size = size_t(c.rows) * c.step + 8;
        std::vector<UInt8> out(size, 0xAA);
        Decoder d;
        EXPECT_EQ(d.Run(false, e.bytes, c.minCodeSize, out, c.width, c.rows, c.step), 0);
        EXPECT_EQ(out, Layout8(c.pixels, c.width, c.rows, c.step, 0xAA, size));
    }
}

TEST(GifLzwTest, KwKwKCodeByHand) {
    // Code size 2: clear 4, end 5, width 3. Codes 4, 1, 6, 5: pixel 1, then
    // code 6 = the next free code = "1" + "1", then the end code. A row of
    // three pixels is complete; of four, the end code comes a pixel early.
    const std::vector<UInt8> data = {0x8C, 0x0B};
    std::vector<UInt8> out(4, 0xAA);
    Decoder d;
    EXPECT_EQ(d.Run(false, data, 2, out, 3, 1, 4), 0);
    EXPECT_EQ(out, (std::vector<UInt8>{1, 1, 1, 0xAA}));
    std::fill(out.begin(), out.end(), UInt8(0xAA));
    EXPECT_EQ(d.Run(false, data, 2, out, 4, 1, 4), 1) << "a pixel missing";
    EXPECT_EQ(out, (std::vector<UInt8>{1, 1, 1, 0xAA}));
}

TEST(GifLzwTest, PackedRowsOfOddWidth) {
    const std::vector<UInt8> px = {1, 2, 3, 4, 5, 6, 7, 8, 9};  // three rows of 3 pixels
    const Encoded e = LzwEncode(px, 4);
    std::vector<UInt8> out(3 * 4, 0xAA);  // row step 4: two pixel bytes and two untouched
    Decoder d;
    EXPECT_EQ(d.Run(true, e.bytes, 4, out, 3, 3, 4), 0);
    EXPECT_EQ(out, (std::vector<UInt8>{0x12, 0x30, 0xAA, 0xAA, 0x45, 0x60, 0xAA, 0xAA, 0x78, 0x90, 0xAA, 0xAA}));
}

TEST(GifLzwTest, EndingsAndResults) {
    const std::vector<UInt8> px = Noise(8 * 6, 16, 9);  // six rows of 8 pixels
    const Encoded full = LzwEncode(px, 4);
    const Encoded noEnd = LzwEncode(px, 4, true, false);
    const std::vector<UInt8> cut(full.bytes.begin(), full.bytes.begin() + SInt32(full.bytes.size()) / 2);
    struct Case {
        const char* name;
        const std::vector<UInt8>* data;
        SInt32 rows;    // rows asked for
        SInt32 result;
        SInt32 decodedBelow;  // pixels decoded: all (-1 = at least 1, fewer than all)
    };
    const std::vector<Case> cases = {
        {"end code", &full.bytes, 6, 0, 48},
        {"extra codes after the last row ignored", &full.bytes, 3, 0, 24},
        {"data runs out right after the last row", &noEnd.bytes, 6, 0, 48},
        {"data runs out before the last row", &noEnd.bytes, 8, 1, 48},
        {"cut stream", &cut, 6, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<UInt8> out(8 * 8, 0xAA);
        Decoder d;
        EXPECT_EQ(d.Run(false, *c.data, 4, out, 8, c.rows, 8), c.result);
        size_t k = 0;
        while (k < px.size() && out[k] == px[k]) ++k;
        if (c.decodedBelow >= 0) {
            EXPECT_EQ(k, size_t(c.decodedBelow));
        } else {
            EXPECT_GT(k, 0u);
            EXPECT_LT(k, px.size());
        }
        // Past the pixels decoded (and a code of zero padding bits), the rows stay as they were.
        for (size_t i = k + 1; i < out.size(); ++i) ASSERT_EQ(out[i], 0xAA) << i;
    }
}

TEST(GifLzwTest, CodeBeyondTheTable) {
    struct Case {
        const char* name;
        std::vector<UInt8> data;
        int minCodeSize;
        SInt32 result;
        std::vector<UInt8> out;
    };
    const std::vector<Case> cases = {
        // Width 3: clear 4, literal 1, then 7 > next free 6, with bits left over.
        {"early", {0xCC, 0x01}, 2, 1, {1, 0xAA, 0xAA, 0xAA}},
        // Width 4: clear 8, literals 1 and 1, then 15 > next free 11 in the last four bits.
        {"exactly at the end", {0x18, 0xF1}, 3, 0, {1, 1, 0xAA, 0xAA}},
        // A first code equal to the next free code has no previous string.
        {"next free code first", {0x06}, 2, 1, {0xAA, 0xAA, 0xAA, 0xAA}},
        {"no data", {}, 2, 1, {0xAA, 0xAA, 0xAA, 0xAA}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<UInt8> out(4, 0xAA);
        Decoder d;
        EXPECT_EQ(d.Run(false, c.data, c.minCodeSize, out, 4, 1, 4), c.result);
        EXPECT_EQ(out, c.out);
    }
}

}  // namespace
