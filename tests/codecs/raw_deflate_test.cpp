#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "codecs/RawDeflate.h"

namespace {

using Bytes = std::vector<UInt8>;
using pv::deflate::RawDeflater;

struct Inflated {
    Bytes bytes;
    int status = Z_OK;
    uInt left = 0;  // input bytes after the stream's end
};

// zlib's inflate of the raw stream, its window primed with `window`.
Inflated InflateRaw(const Bytes& stream, const Bytes& window = {}) {
    Inflated r;
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
    if (!window.empty()) EXPECT_EQ(inflateSetDictionary(&z, window.data(), uInt(window.size())), Z_OK);
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = uInt(stream.size());
    UInt8 area[65536];
    do {
        z.next_out = area;
        z.avail_out = sizeof area;
        r.status = inflate(&z, Z_NO_FLUSH);
        r.bytes.insert(r.bytes.end(), area, area + (sizeof area - z.avail_out));
    } while (r.status == Z_OK && (z.avail_in > 0 || z.avail_out == 0));
    r.left = z.avail_in;
    inflateEnd(&z);
    return r;
}

// zlib's level 6 of the same bytes with the same window: the size to match.
std::size_t ZlibSize(const Bytes& data, const Bytes& window) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    if (!window.empty()) EXPECT_EQ(deflateSetDictionary(&z, window.data(), uInt(window.size())), Z_OK);
    Bytes out(deflateBound(&z, uLong(data.size())) + 64);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = uInt(data.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    const std::size_t n = z.total_out;
    deflateEnd(&z);
    return n;
}

// The stream of `data` after the window `window`, in one final part.
Bytes Deflate(RawDeflater& d, const Bytes& window, const Bytes& data, bool search = true) {
    Bytes all(window);
    all.insert(all.end(), data.begin(), data.end());
    Bytes out;
    EXPECT_TRUE(d.Begin(all.data(), window.size(), all.size(), &out));
    d.Code(all.size(), search, true);
    return out;
}

UInt32 Next(UInt32& s) {
    s = s * 1103515245u + 12345u;
    return s >> 8;
}

Bytes Noise(std::size_t n, UInt32 seed) {
    Bytes b(n);
    for (UInt8& v : b) v = UInt8(Next(seed));
    return b;
}

// PNG rows without filters (a zero byte, then red, green, blue) of a shaded
// picture with grain, as a photograph enlarged from a smaller one.
Bytes PhotoRows(int w, int h) {
    Bytes b;
    UInt32 s = 99;
    for (int y = 0; y < h; ++y) {
        b.push_back(0);
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k) {
                const double v = 128 + 90 * std::sin(x / (31.0 + 5 * k)) * std::cos(y / (23.0 + 3 * k));
                b.push_back(UInt8(std::clamp(v + double(Next(s) & 7), 0.0, 255.0)));
            }
    }
    return b;
}

Bytes Resized(Bytes b, std::size_t n) {
    b.resize(n);
    return b;
}

// Inputs a deflate encoder gets wrong first: no bytes, one byte, the shortest
// PNG row, bytes of the fixed code's 9-bit literals, runs far beyond the
// longest match, incompressible noise (stored blocks), exactly one window,
// matches that only the window holds, the three-byte matches of RGB rows,
// blocks by the dozen, and literals so skewed (in Lucas's numbers) that
// Huffman's code would need 18 bits where deflate allows 15. Each inflates back to its bytes, its stream ends
// at its last byte, and it is no larger than zlib's level 6 (1 % and a few
// bytes of block headers).
TEST(RawDeflate, AwkwardInputsInflateBackAndEndAtTheirLastByte) {
    struct Fall {
        const char* name;
        std::function<Bytes()> window, data;
        std::size_t atMost = 0;  // bytes, where the stream must be small
        bool search = true;      // else by Huffman codes alone
    };
    const auto none = [] { return Bytes{}; };
    const Fall faelle[] = {
        {"empty", none, none, 2},
        {"one byte", none, [] { return Bytes{0x41}; }},
        {"1 x 1 pixel row", none, [] { return Bytes{0, 0xFF, 0x80, 0}; }},
        {"high bytes (fixed codes of 9 bits)", none,
         [] {
             Bytes b;
             for (int i = 0; i < 60; ++i) b.push_back(UInt8(144 + (i * 37) % 112));
             return b;
         }},
        {"all zero rows", none, [] { return Bytes(1 << 20, 0); }, 2000},
        {"runs beyond 258 between changes", none,
         [] {
             Bytes b;
             for (int i = 0; i < 200; ++i) b.insert(b.end(), std::size_t(259 + 97 * i), UInt8(i * 7));
             return b;
         }},
        {"a single long row", none, [] { return PhotoRows(20000, 1); }},
        {"incompressible noise", none, [] { return Noise(300000, 5); }},
        {"incompressible noise by codes alone", none, [] { return Noise(300000, 5); }, 0, false},
        {"photo rows by codes alone", none, [] { return PhotoRows(600, 100); }, 0, false},
        {"empty by codes alone", none, none, 2, false},
        {"exactly 32 KiB", none, [] { return Resized(PhotoRows(10923, 1), 32768); }},
        {"exactly 32 KiB after a window of 32 KiB", [] { return Noise(32768, 8); },
         [] { return Resized(PhotoRows(10923, 1), 32768); }},
        {"matches only the window holds", [] { return Noise(32768, 7); },
         [] {
             const Bytes w = Noise(32768, 7);
             return Bytes(w.begin() + 4096, w.end());
         },
         400},
        {"photo rows", none, [] { return PhotoRows(600, 400); }},
        {"pixels repeated three bytes apart", none,
         [] {
             Bytes b;
             UInt32 s = 3;
             for (int i = 0; i < 100000; ++i) {
                 const UInt32 r = Next(s);
                 const int n = 1 + int(r % 5);
                 for (int k = 0; k < n; ++k) b.insert(b.end(), {UInt8(r >> 3), UInt8(r >> 11), UInt8(r >> 19)});
             }
             return b;
         }},
        {"skewed literals by codes alone", none,
         [] {
             Bytes b;
             // 1, 3, 4, 7, 11, ...: each more than the sum before the last,
             // so Huffman's tree is a chain 18 deep.
             UInt32 fa = 1, fb = 3;
             for (int k = 0; k < 18; ++k) {
                 b.insert(b.end(), fa, UInt8(k * 13));
                 const UInt32 c = fa + fb;
                 fa = fb;
                 fb = c;
             }
             UInt32 s = 17;
             for (std::size_t i = b.size() - 1; i > 0; --i) std::swap(b[i], b[Next(s) % (i + 1)]);
             return b;
         },
         0, false},
    };
    RawDeflater d;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        const Bytes window = f.window(), data = f.data();
        const Bytes stream = Deflate(d, window, data, f.search);
        const Inflated r = InflateRaw(stream, window);
        EXPECT_EQ(r.status, Z_STREAM_END);
        EXPECT_EQ(r.left, 0u);
        EXPECT_TRUE(r.bytes == data) << r.bytes.size() << " bytes of " << data.size();
        if (!f.search && window.empty())
            EXPECT_EQ((RawDeflater::CodesAloneBits(data.data(), data.size()) + 7) / 8, stream.size());
        const std::size_t zlib = ZlibSize(data, window);
        EXPECT_LE(double(stream.size()), 1.01 * double(zlib) + 8) << "zlib's " << zlib;
        if (f.atMost) EXPECT_LE(stream.size(), f.atMost);
    }
}

// Segments coded on their own, each ended by a sync flush but the last and
// each window primed with the 32 KiB before it, join into one stream, also
// where a seam falls inside a long match and where a segment's rest is coded
// by Huffman codes alone; an encoder used before makes the same bytes as a
// fresh one.
TEST(RawDeflate, SegmentsJoinIntoOneStreamAcrossALongMatch) {
    Bytes data = PhotoRows(1000, 300);  // 900,300 bytes
    // A run of equal rows across the first seam (at 300,000): matches of 258
    // bytes that go on over it.
    const std::size_t row = 3001;
    for (std::size_t y = 90; y < 110; ++y) std::copy_n(data.begin() + long(89 * row), row, data.begin() + long(y * row));
    const std::size_t seams[] = {0, 300000, 300001 + 32768, 700000, data.size()};
    auto code = [&](RawDeflater& d) {
        Bytes joined;
        for (int i = 0; i + 1 < int(std::size(seams)); ++i) {
            const std::size_t from = seams[i], to = seams[i + 1], window = std::min<std::size_t>(from, 32768);
            const bool last = to == data.size();
            const std::size_t before = joined.size();
            EXPECT_TRUE(d.Begin(data.data() + (from - window), window, window + (to - from), &joined));
            if (i == 2) {
                // The sample with the search, the rest by codes alone.
                d.Code(window + 65536, true, false);
                d.Code(window + (to - from), false, last);
            } else {
                d.Code(window + (to - from), true, last);
            }
            if (!last) {
                d.SyncFlush();
                EXPECT_EQ(d.Bits(), 8 * (joined.size() - before));
                EXPECT_TRUE(std::equal(joined.end() - 4, joined.end(), Bytes{0, 0, 0xFF, 0xFF}.begin()));
            }
        }
        return joined;
    };
    RawDeflater fresh, used;
    Deflate(used, {}, Noise(100000, 1));
    const Bytes joined = code(fresh);
    EXPECT_TRUE(code(used) == joined);
    const Inflated r = InflateRaw(joined);
    EXPECT_EQ(r.status, Z_STREAM_END);
    EXPECT_EQ(r.left, 0u);
    EXPECT_TRUE(r.bytes == data) << r.bytes.size() << " bytes of " << data.size();
    EXPECT_LE(double(joined.size()), 1.01 * double(ZlibSize(data, {})));
}

TEST(RawDeflate, RefusesWhatItCannotCode) {
    RawDeflater d;
    Bytes out;
    const UInt8 byte = 0;
    EXPECT_FALSE(d.Begin(&byte, 0, RawDeflater::kMaxInput + 1, &out));
    EXPECT_FALSE(d.Begin(&byte, 2, 1, &out));
    EXPECT_FALSE(d.Begin(&byte, 0, 1, nullptr));
    EXPECT_TRUE(out.empty());
}

}  // namespace
