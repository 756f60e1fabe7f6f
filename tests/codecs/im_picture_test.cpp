// IM pictures: files laid out as the IM writer lays them out, placed on
// their canvas, run-length rows, and damaged files.
#include <gtest/gtest.h>

#include <vector>

#include "bridges/PrvGWorld.h"
#include "codecs/ImPicture.h"
#include "decoded_buffer.h"

namespace {

void Put16(std::vector<UInt8>& f, std::size_t at, int v) {
    f[at] = UInt8(v);
    f[at + 1] = UInt8(v >> 8);
}
void Put32(std::vector<UInt8>& f, std::size_t at, UInt32 v) {
    for (int i = 0; i < 4; ++i) f[at + std::size_t(i)] = UInt8(v >> (8 * i));
}

struct ImLayout {
    int width, height, x = 0, y = 0, canvasWidth, canvasHeight;
    std::vector<UInt8> pixels, controls;
};

// The writer's layout: directory at 8 (kinds 0x41 and 0x21), picture record at 2060.
std::vector<UInt8> ImFile(const ImLayout& l) {
    std::vector<UInt8> f(2118, 0);
    f[0] = 0xCC;
    f[1] = 0xDD;
    Put16(f, 2, 0x0100);
    Put16(f, 8, 0x41);
    Put16(f, 10, 1);
    Put32(f, 12, 2048);
    Put16(f, 16, 0x21);
    Put16(f, 18, 1);
    Put32(f, 20, 2060);
    Put16(f, 26, 1);
    Put16(f, 2048, 1);
    Put16(f, 2064, l.width);
    Put16(f, 2066, l.height);
    Put16(f, 2068, 15);
    Put16(f, 2076, l.x);
    Put16(f, 2078, l.y);
    Put16(f, 2094, l.canvasWidth);
    Put16(f, 2096, l.canvasHeight);
    Put32(f, 2110, UInt32((l.controls.size() + 255) / 256 * 256));
    Put32(f, 2114, UInt32(2118 + l.pixels.size()));
    f.insert(f.end(), l.pixels.begin(), l.pixels.end());
    f.insert(f.end(), l.controls.begin(), l.controls.end());
    return f;
}

struct ImResult : pvtest::DecodedBuffer {
    SInt16 status = 0;
    SInt32 width = 0, height = 0, depth = 0;
    explicit ImResult(const std::vector<UInt8>& f) {
        status = ImDecode(f.data(), SInt32(f.size()), &gw, &ct, width, height, depth);
    }
    // Alpha, red, green, blue of pixel (x, y).
    std::vector<int> At(int x, int y) const { return Bytes(x, y); }
};

// Pixel value k: red k, green k + 1, blue k + 2, alpha 200 + k.
std::vector<UInt8> Value(int k) { return {UInt8(k), UInt8(k + 1), UInt8(k + 2), UInt8(200 + k)}; }
std::vector<int> Stored(int k) { return {200 + k, k, k + 1, k + 2}; }

void Append(std::vector<UInt8>& to, const std::vector<UInt8>& more) { to.insert(to.end(), more.begin(), more.end()); }

TEST(ImPictureTest, RowsFillTheCanvasFromTheTop) {
    // 3 × 2: row 0 is a repeat of value 1 (count 3), row 1 a literal of 2, 3
    // and a repeat of 4 whose count 5 runs past the row and is cut.
    ImLayout l{3, 2, 0, 0, 3, 2, {}, {0x02, 0x81, 0x05}};
    Append(l.pixels, Value(1));
    Append(l.pixels, Value(2));
    Append(l.pixels, Value(3));
    Append(l.pixels, Value(4));
    ImResult r(ImFile(l));
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.width, 3);
    EXPECT_EQ(r.height, 2);
    EXPECT_EQ(r.depth, 32);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(r.At(x, 0), Stored(1));
    EXPECT_EQ(r.At(0, 1), Stored(2));
    EXPECT_EQ(r.At(1, 1), Stored(3));
    EXPECT_EQ(r.At(2, 1), Stored(4));
}

TEST(ImPictureTest, SmallerPictureIsPlacedOnItsCanvas) {
    // 2 × 1 at x 3, its bottom edge 1 row above the bottom of a 6 × 4 canvas.
    ImLayout l{2, 1, 3, 1, 6, 4, Value(7), {0x01}};
    ImResult r(ImFile(l));
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.width, 6);
    EXPECT_EQ(r.height, 4);
    EXPECT_EQ(r.At(3, 2), Stored(7));
    EXPECT_EQ(r.At(4, 2), Stored(7));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            if (!(y == 2 && x >= 3)) EXPECT_EQ(r.At(x, y), (std::vector<int>{0, 0, 0, 0})) << x << "," << y;
}

TEST(ImPictureTest, DamagedFilesAreRefusedOrStopInside) {
    const ImLayout good{4, 2, 0, 0, 4, 2, Value(1), {0x03, 0x03}};
    struct Case {
        const char* what;
        void (*damage)(std::vector<UInt8>&);
        SInt16 status;
    };
    const Case cases[] = {
        {"magic", [](std::vector<UInt8>& f) { f[1] = 0xDE; }, -1},
        {"first entry ends the directory", [](std::vector<UInt8>& f) { Put16(f, 8, 0); }, -1},
        {"no picture record", [](std::vector<UInt8>& f) { Put16(f, 16, 0x22); }, -1},
        {"no 15", [](std::vector<UInt8>& f) { Put16(f, 2068, 14); }, -1},
        {"record outside", [](std::vector<UInt8>& f) { Put32(f, 20, 0x7FFFFFF0); }, -1},
        {"controls outside", [](std::vector<UInt8>& f) { Put32(f, 2114, 0x7FFFFFF0); }, -1},
        {"left of the canvas", [](std::vector<UInt8>& f) { Put16(f, 2076, -1); }, -1},
        {"right of the canvas", [](std::vector<UInt8>& f) { Put16(f, 2076, 1); }, -1},
        {"above the canvas", [](std::vector<UInt8>& f) { Put16(f, 2078, 1); }, -1},
        {"below the canvas", [](std::vector<UInt8>& f) { Put16(f, 2078, -1); }, -1},
        {"negative size", [](std::vector<UInt8>& f) { Put16(f, 2066, -3); }, -1},
        {"controls end early", [](std::vector<UInt8>& f) { f.pop_back(); }, -39},
        {"pixel data ends early", [](std::vector<UInt8>& f) { Put32(f, 2114, UInt32(f.size() - 1)); }, -39},
    };
    for (const Case& k : cases) {
        std::vector<UInt8> f = ImFile(good);
        k.damage(f);
        ImResult r(f);
        EXPECT_EQ(r.status, k.status) << k.what;
        EXPECT_EQ(r.gw != nullptr, k.status == -39) << k.what;
    }
    // Every cut of a good file ends inside it (the sanitizer build watches).
    const std::vector<UInt8> f = ImFile(good);
    for (std::size_t n = 0; n < f.size(); n += (n < 2060 ? 97 : 1)) {
        std::vector<UInt8> cut(f.begin(), f.begin() + std::ptrdiff_t(n));
        ImResult r(cut);
    }
}

}  // namespace
