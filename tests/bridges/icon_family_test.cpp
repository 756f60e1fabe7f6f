// Icon families: families built here are read by libicns' icns2png with the
// right sizes and pixels; families made by png2icns are read here; the
// scaled elements keep the image's proportions; damaged data is refused and
// never read past.
#include "bridges/PrvIconFamily.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "browser/IconPreviews.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "support/external_tools.h"
#include "support/temp_dir.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

using Bytes = std::vector<UInt8>;

// A buffer of the depth filled by a function of (x, y): 32 bits as
// 0xAARRGGBB, 8 bits as the byte.
struct World {
    // Owned by the World: the destructor releases it, so a test passes gw on to the builders and
    // never disposes it itself.
    GWorldPtr gw = nullptr;
    World(SInt32 w, SInt32 h, SInt16 depth, const std::function<UInt32(SInt32, SInt32)>& f) {
        RGBColor grey[256];
        // Multiplying by 257 repeats the byte in both halves of the 16-bit channel: 0 stays 0, 1
        // becomes 0x0101 and 255 becomes 0xFFFF, so entry i is the grey of level i.
        for (int i = 0; i < 256; ++i) grey[i] = {UInt16(i * 257), UInt16(i * 257), UInt16(i * 257)};
        CTabHandle ctab = nullptr;
        if (depth == 8) PrvNewCTab(grey, &ctab, 8);
        EXPECT_EQ(PrvNewGWorld(&gw, w, h, depth, ctab), noErr);
        // Called for both depths: in a 32-bit world no table was made and ctab is still null here.
        PrvDisposeCTab(&ctab);
        PrvLockGWorld(gw);
        auto* base = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
        // The stride comes from the buffer and isn't computed from w, so any padding at the end of
        // a row is stepped over.
        const std::size_t rb = std::size_t(PrvGetRowBytes(gw));
        for (SInt32 y = 0; y < h; ++y)
            for (SInt32 x = 0; x < w; ++x) {
                const UInt32 v = f(x, y);
                if (depth == 8) {
                    base[std::size_t(y) * rb + std::size_t(x)] = UInt8(v);
                } else {
                    UInt8* p = base + std::size_t(y) * rb + std::size_t(x) * 4;
                    // Written byte by byte, so the order in memory is alpha, red, green, blue
                    // whatever the byte order of the machine: 0x00FF8040 becomes 00 FF 80 40.
                    p[0] = UInt8(v >> 24);
                    p[1] = UInt8(v >> 16);
                    p[2] = UInt8(v >> 8);
                    p[3] = UInt8(v);
                }
            }
    }
    ~World() { PrvDisposeGWorld(&gw); }
};

// Red grows with x, green with y and blue stays at 0x40, so a swapped channel or a mirrored
// picture shows up at once. n must be at least 2, or the division is by zero. For n = 32 the pixel
// (16, 0) has red 16 * 255 / 31 = 131, giving 0x830040. The alpha byte stays 0, so coverage can
// come from the mask alone.
UInt32 Colour(SInt32 x, SInt32 y, SInt32 n) {
    return UInt32(x * 255 / (n - 1)) << 16 | UInt32(y * 255 / (n - 1)) << 8 | 0x40;
}
// Opaque below the diagonal, half covered on it and clear above it: (0, 1) gives 255, (1, 1) gives
// 128 and (1, 0) gives 0. The pattern isn't symmetric, so exchanging x and y would be noticed.
UInt32 Mask(SInt32 x, SInt32 y) { return x < y ? 255u : (x == y ? 128u : 0u); }

// Copies the contents out, so the result outlives the handle and can be compared after
// DisposeHandle. The handle must not be null, because it is dereferenced at once; the tests assert
// that first.
Bytes HandleBytes(Handle h) {
    const auto* p = reinterpret_cast<const UInt8*>(*h);
    return Bytes(p, p + GetHandleSize(h));
}

// The elements' types in order.
std::vector<std::string> Types(const Bytes& family) {
    std::vector<std::string> v;
    // The walk starts behind the 8-byte family header. A stored element length counts the
    // element's own 8-byte header, so a mask of 1,024 bytes is stored as 1,032 and adding that
    // number leads to the next type.
    for (std::size_t i = 8; i + 8 <= family.size();) {
        v.emplace_back(reinterpret_cast<const char*>(&family[i]), 4);
        const std::size_t n = std::size_t(family[i + 4]) << 24 | std::size_t(family[i + 5]) << 16 |
                              std::size_t(family[i + 6]) << 8 | family[i + 7];
        // A length below 8 can't even cover the element's header, and 0 would leave i where it is
        // and loop for ever.
        if (n < 8) break;
        i += n;
    }
    return v;
}

// Returns no bytes when ImageMagick fails. The callers compare the size with side * side * 4 or
// with another buffer before they index into the result.
Bytes MagickRgba(const std::string& file) {
    std::string out;
    if (!pvtool::Programm({pvtool::kConvert, file, "-depth", "8", "rgba:-"}, out)) return {};
    return Bytes(out.begin(), out.end());
}

// Reads the rendered buffer as RGBA (alpha from byte 0).
Bytes RenderRgba(const Bytes& family, SInt32* side) {
    GWorldPtr gw = nullptr;
    Bytes v;
    // On an error the result is empty and *side keeps the caller's value; callers that assert the
    // side afterwards start it at 0, so a failed render doesn't pass for a picture.
    if (PrvRenderIconFamily(family.data(), family.size(), &gw) != noErr) return v;
    // Width and height go into the same variable, which is enough because the elements are square.
    PrvGetGWorldSize(gw, side, side);
    {
        // The lock lives in its own block so that it ends before PrvDisposeGWorld releases the
        // buffer.
        pv::bridges::GWorldLock lock(gw);
        const auto* base = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
        const std::size_t rb = std::size_t(PrvGetRowBytes(gw));
        for (SInt32 y = 0; y < *side; ++y)
            for (SInt32 x = 0; x < *side; ++x) {
                const UInt8* p = base + std::size_t(y) * rb + std::size_t(x) * 4;
                // The buffer holds alpha first; moving byte 0 to the end gives the order of
                // ImageMagick's rgba: output, so both can be compared index by index.
                v.insert(v.end(), {p[1], p[2], p[3], p[0]});
            }
    }
    PrvDisposeGWorld(&gw);
    return v;
}

// Both tools come with icnsutils and are asked for together, so a test that runs just one of them
// is also skipped when the other is absent.
bool IcnsUtils() { return pvtool::Vorhanden("/usr/bin/icns2png") && pvtool::Vorhanden("/usr/bin/png2icns"); }

class IconFamily : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return dir_.String() + "/" + name; }
    // gtest constructs a new fixture for every test, so the folder object is made anew each time
    // and the short file names used inside belong to one test.
    pvtest::TempDir dir_{"pv-icns"};
};

// Five sides with a colour and a mask buffer each go into the builder, and a foreign tool takes
// the pixels out again. The expected values come from Colour and Mask, the functions that drew the
// buffers, so an error shared by our own writer and reader can't hide here.
TEST_F(IconFamily, BuiltFamiliesAreReadByIcns2png) {
    if (!IcnsUtils()) GTEST_SKIP() << "icnsutils is missing";
    // Keeps the buffers alive until the test ends. The vector holds pointers because growing it by
    // value would copy World objects, and the destructor of the old copy would dispose a buffer
    // that is still in use.
    std::vector<std::unique_ptr<World>> worlds;
    auto make = [&](SInt32 n, SInt16 depth) -> GWorldPtr {
        worlds.push_back(std::make_unique<World>(n, n, depth, [n, depth](SInt32 x, SInt32 y) {
            return depth == 8 ? Mask(x, y) : Colour(x, y, n);
        }));
        return worlds.back()->gw;
    };
    // C++ doesn't fix the order in which these arguments are evaluated, so the worlds may be made
    // in any order. That does no harm: each call returns the buffer it has just made.
    Handle family = PrvBuildIconFamily(make(32, 32), make(32, 8), make(48, 32), make(48, 8), make(128, 32),
                                       make(128, 8), make(256, 32), make(256, 8), make(512, 32), make(512, 8));
    ASSERT_NE(family, nullptr);
    const Bytes bytes = HandleBytes(family);
    DisposeHandle(family);
    // Ten buffers give eight elements: the sides 32, 48 and 128 keep colour and mask apart, while
    // ic08 and ic09 each hold colour and coverage of one side together.
    EXPECT_EQ(Types(bytes), (std::vector<std::string>{"il32", "l8mk", "ih32", "h8mk", "it32", "t8mk", "ic08", "ic09"}));
    const std::string file = Path("built.icns");
    pvtool::Schreiben(file, bytes);
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/icns2png", "-x", "-o", dir_.String(), file}));
    for (const SInt32 n : {32, 48, 128, 256, 512}) {
        SCOPED_TRACE(n);
        // icns2png builds its output names from the family's file name and the size, such as
        // built_48x48x32.png; renaming built.icns means changing this too.
        const std::string png = Path("built_" + std::to_string(n) + "x" + std::to_string(n) + "x32.png");
        ASSERT_TRUE(std::filesystem::exists(png));
        const Bytes rgba = MagickRgba(png);
        ASSERT_EQ(rgba.size(), std::size_t(n) * std::size_t(n) * 4);
        int worst = 0;
        for (SInt32 y = 0; y < n; ++y)
            for (SInt32 x = 0; x < n; ++x) {
                const UInt8* p = &rgba[(std::size_t(y) * std::size_t(n) + std::size_t(x)) * 4];
                const UInt32 c = Colour(x, y, n);
                const int a = int(Mask(x, y));
                // Coverage must come back exactly, unlike the colours, which may be off by one.
                EXPECT_EQ(p[3], a) << x << "," << y;
                if (a == 0) continue;  // no colour where nothing shows
                worst = std::max({worst, std::abs(p[0] - int(c >> 16 & 0xFF)), std::abs(p[1] - int(c >> 8 & 0xFF)),
                                  std::abs(p[2] - int(c & 0xFF))});
            }
        // The colour error is gathered and judged once for each side; a message for each pixel
        // could mean 262,144 of them at 512 x 512.
        EXPECT_LE(worst, 1);
    }
}

TEST_F(IconFamily, OnlyTheElementsOfGivenBuffersAreBuilt) {
    World c32(32, 32, 32, [](SInt32, SInt32) { return 0xFF0000u; });
    World m32(32, 32, 8, [](SInt32, SInt32) { return 255u; });
    World c256(256, 256, 32, [](SInt32, SInt32) { return 0xFF0000u; });
    // A side of 40 belongs to none of the slots; it is handed over below in the place of the
    // 128-pixel colour buffer.
    World wrong(40, 40, 32, [](SInt32, SInt32) { return 0u; });
    Handle family = PrvBuildIconFamily(c32.gw, m32.gw, nullptr, nullptr, wrong.gw, nullptr, c256.gw, nullptr,
                                       nullptr, nullptr);
    ASSERT_NE(family, nullptr);
    // Only the 32-pixel pair is complete and of the right size. The 256-pixel colours come without
    // a mask and the 40-pixel buffer doesn't fit its slot, so neither leaves an element, and the
    // build still succeeds.
    EXPECT_EQ(Types(HandleBytes(family)), (std::vector<std::string>{"il32", "l8mk"}));
    DisposeHandle(family);
    family = PrvBuildIconFamily(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr);
    ASSERT_NE(family, nullptr);
    // With no buffers at all the result is still a handle: a bare header whose stored length, 8,
    // counts the header itself.
    EXPECT_EQ(HandleBytes(family), (Bytes{'i', 'c', 'n', 's', 0, 0, 0, 8}));
    DisposeHandle(family);
}

TEST_F(IconFamily, FitRectanglesNeverEnlarge) {
    struct Case {
        // The image's size and the element's side go in; x, y, fw and fh are the expected
        // rectangle within the element.
        double w, h, n, x, y, fw, fh;
    };
    // The scale is the smaller of n / w and n / h, but at most 1, and the rest is split evenly.
    // 400 x 200 in 32 is scaled by 0.08 to 32 x 16, and (32 - 16) / 2 puts it at y = 8. 20 x 20 in
    // 128 keeps its size and sits at 54. 1000 x 10 would shrink to a height of 0.32; a height of 1
    // is expected instead, which gives y = 15.5.
    for (const Case c : {Case{1000, 10, 32, 0, 15.5, 32, 1}, Case{20, 20, 128, 54, 54, 20, 20},
                         Case{400, 200, 32, 0, 8, 32, 16}, Case{100, 1000, 48, 21.6, 0, 4.8, 48}}) {
        const PrvIconFit f = PrvIconFitRect(c.w, c.h, c.n);
        // Values such as 21.6 and 4.8 have no exact binary form, so the comparison allows gtest's
        // few units in the last place.
        EXPECT_DOUBLE_EQ(f.x, c.x) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(f.y, c.y) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(f.width, c.fw) << c.w << "x" << c.h;
        EXPECT_DOUBLE_EQ(f.height, c.fh) << c.w << "x" << c.h;
    }
}

// A 400 x 200 image, left half red and right half blue: each element shows
// it centred at full width, white above and below; without a mask the mask
// is the image's rectangle in white on black.
TEST_F(IconFamily, MadeFamiliesScaleTheImageIntoEveryElement) {
    World image(400, 200, 32, [](SInt32 x, SInt32) { return x < 200 ? 0xFF0000u : 0x0000FFu; });
    // Neither a mask nor a frame is asked for, so the coverage must come from the image's
    // rectangle alone.
    Handle family = PrvMakeIconFamily(image.gw, nullptr, false, false, nullptr);
    ASSERT_NE(family, nullptr);
    const Bytes bytes = HandleBytes(family);
    DisposeHandle(family);
    EXPECT_EQ(Types(bytes), (std::vector<std::string>{"il32", "l8mk", "ih32", "h8mk", "it32", "t8mk", "ic08", "ic09"}));
    // The skip stands after the check of the types, so that part also runs on machines without
    // icnsutils.
    if (!IcnsUtils()) GTEST_SKIP() << "icnsutils is missing";
    const std::string file = Path("made.icns");
    pvtool::Schreiben(file, bytes);
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/icns2png", "-x", "-o", dir_.String(), file}));
    for (const SInt32 n : {32, 48, 128, 256, 512}) {
        SCOPED_TRACE(n);
        const Bytes rgba = MagickRgba(Path("made_" + std::to_string(n) + "x" + std::to_string(n) + "x32.png"));
        ASSERT_EQ(rgba.size(), std::size_t(n) * std::size_t(n) * 4);
        auto at = [&](SInt32 x, SInt32 y) { return &rgba[(std::size_t(y) * std::size_t(n) + std::size_t(x)) * 4]; };
        // An image twice as wide as high fills the width and half the height. For n = 32 it covers
        // rows 8 to 23: top is its first row, bottom the first row below it, so rows 7 and 24 must
        // be clear.
        const SInt32 top = n / 4, bottom = n * 3 / 4;  // the image's rows
        EXPECT_EQ(at(n / 2, top - 1)[3], 0);
        EXPECT_EQ(at(n / 2, bottom)[3], 0);
        // Both samples lie in the middle of their colour, far from the seam and the edges where
        // scaling blends pixels. The limits of 240 and 15 leave room for small rounding errors.
        const UInt8* left = at(n / 4, n / 2);
        const UInt8* right = at(n * 3 / 4, n / 2);
        EXPECT_EQ(left[3], 255);
        EXPECT_GT(left[0], 240);
        EXPECT_LT(left[2], 15);
        EXPECT_EQ(right[3], 255);
        EXPECT_LT(right[0], 15);
        EXPECT_GT(right[2], 240);
    }
}

// With a mask the mask is scaled like the image; a frame is drawn only
// without one.
TEST_F(IconFamily, MasksAndFrames) {
    World image(64, 64, 32, [](SInt32, SInt32) { return 0x00FF00u; });
    World mask(64, 64, 8, [](SInt32 x, SInt32) { return x < 32 ? 255u : 0u; });
    // Image and mask are both 64 pixels wide and are halved for the 32-pixel element, so the
    // mask's edge at x = 32 must land at x = 16.
    Handle masked = PrvMakeIconFamily(image.gw, mask.gw, true, false, nullptr);
    Handle h = PrvGetIconFamilyData(masked, FourCC("l8mk"));
    ASSERT_NE(h, nullptr);
    // One byte for each of 32 x 32 pixels. The size is asserted before the bytes are read.
    ASSERT_EQ(GetHandleSize(h), 1024);
    const auto* m = reinterpret_cast<const UInt8*>(*h);
    // Row 16 at column 8 lies in the covered left half, and column 24 in the clear right half.
    EXPECT_EQ(m[16 * 32 + 8], 255);
    EXPECT_EQ(m[16 * 32 + 24], 0);
    DisposeHandle(h);
    h = PrvGetIconFamilyData(masked, FourCC("il32"));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(reinterpret_cast<const UInt8*>(*h)[2], 255);  // green to the corner: no frame
    // The data fetched is a handle of its own, released apart from the family it came from.
    DisposeHandle(h);
    DisposeHandle(masked);

    Handle framed = PrvMakeIconFamily(image.gw, mask.gw, true, true, nullptr);  // mask ignored
    h = PrvGetIconFamilyData(framed, FourCC("l8mk"));
    ASSERT_NE(h, nullptr);
    // The same place was 0 with the mask in force; 255 shows that asking for a frame sets the mask
    // aside.
    EXPECT_EQ(reinterpret_cast<const UInt8*>(*h)[16 * 32 + 24], 255);
    DisposeHandle(h);
    h = PrvGetIconFamilyData(framed, FourCC("il32"));
    ASSERT_NE(h, nullptr);
    // The picture is plain green, so without a frame this byte would be 255, as in the masked
    // family above.
    EXPECT_LT(reinterpret_cast<const UInt8*>(*h)[2], 160);  // the corner darkened by the frame
    DisposeHandle(h);
    DisposeHandle(framed);
}

// Families made by png2icns (run-length coded 16-, 32-, 48- and 128-pixel
// elements with masks) open with the pixels icns2png reads from them.
TEST_F(IconFamily, FamiliesOfPng2icnsAreRead) {
    if (!IcnsUtils()) GTEST_SKIP() << "icnsutils is missing";
    std::vector<std::string> pngs;
    for (const int n : {16, 32, 48, 128}) {
        const std::string png = Path("src" + std::to_string(n) + ".png");
        // The clone is painted white, gets a black disc and is negated into a white disc on black,
        // which becomes the coverage. The circle is given by its centre and a point on its rim,
        // (0, n / 2), so its radius is n / 2: the corners are clear, the middle opaque and the rim
        // partly covered.
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", std::to_string(n) + "x" + std::to_string(n),
                                        "gradient:red-blue", "(", "+clone", "-fill", "white", "-colorize", "100",
                                        "-fill", "black", "-draw",
                                        "circle " + std::to_string(n / 2) + "," + std::to_string(n / 2) + " 0," +
                                            std::to_string(n / 2),
                                        "-negate", ")", "-alpha", "off", "-compose", "copy_opacity", "-composite",
                                        "PNG32:" + png}));
        pngs.push_back(png);
    }
    // With three sources the family ends at 48 pixels, with four at 128, so two different elements
    // get their turn as the largest one.
    for (std::size_t upto : {std::size_t(3), std::size_t(4)}) {
        const SInt32 side = upto == 3 ? 48 : 128;
        SCOPED_TRACE(side);
        const std::string file = Path("tool" + std::to_string(upto) + ".icns");
        std::vector<std::string> args{"/usr/bin/png2icns", file};
        args.insert(args.end(), pngs.begin(), pngs.begin() + std::ptrdiff_t(upto));
        ASSERT_TRUE(pvtool::Ausfuehren(args));
        const Bytes family = pvtool::Lesen(file);
        EXPECT_EQ(PrvIconFamilySide(family.data(), family.size()), side);
        SInt32 n = 0;
        const Bytes ours = RenderRgba(family, &n);
        ASSERT_EQ(n, side);
        // The list runs from small to large, so entry upto - 1 is the source of the element that
        // must be drawn: index 2 is the 48-pixel picture.
        const Bytes expected = MagickRgba(pngs[upto - 1]);
        ASSERT_EQ(ours.size(), expected.size());
        int worst = 0;
        for (std::size_t i = 0; i < ours.size(); i += 4) {
            EXPECT_EQ(ours[i + 3], expected[i + 3]) << i / 4;
            // Where nothing shows, the source's colour has no meaning and isn't compared; the
            // renderer is expected to leave white there.
            if (expected[i + 3] == 0) {
                EXPECT_EQ(ours[i], 255);  // transparent: white
                continue;
            }
            for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(ours[i + c]) - int(expected[i + c])));
        }
        EXPECT_LE(worst, 1);
    }
}

// png2icns stores the 256- and 512-pixel elements as JPEG 2000: they are
// read with the pixels icns2png extracts from them.
TEST_F(IconFamily, JpegTwoThousandElementsOfPng2icnsAreRead) {
    if (!IcnsUtils()) GTEST_SKIP() << "icnsutils is missing";
    std::vector<std::string> pngs;
    for (const int n : {128, 256, 512}) {
        const std::string png = Path("big" + std::to_string(n) + ".png");
        // The region limits the alpha change to the top left 20 x 20 pixels, so every size has a
        // clear corner and is opaque elsewhere.
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", std::to_string(n) + "x" + std::to_string(n),
                                        "gradient:yellow-navy", "-alpha", "set", "-region", "20x20+0+0", "-channel",
                                        "A", "-evaluate", "set", "0", "+region", "PNG32:" + png}));
        pngs.push_back(png);
    }
    const std::string file = Path("big.icns");
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/png2icns", file, pngs[0], pngs[1], pngs[2]}));
    const Bytes family = pvtool::Lesen(file);
    EXPECT_EQ(Types(family), (std::vector<std::string>{"it32", "t8mk", "ic08", "ic09"}));
    EXPECT_EQ(PrvIconFamilySide(family.data(), family.size()), 512);
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/icns2png", "-x", "-o", dir_.String(), file}));
    // The reference is what icns2png extracts and not the source PNG: JPEG 2000 coding may change
    // pixels, and this way both readers start from the same coded data.
    const Bytes expected = MagickRgba(Path("big_512x512x32.png"));
    SInt32 n = 0;
    const Bytes ours = RenderRgba(family, &n);
    ASSERT_EQ(n, 512);
    ASSERT_EQ(ours.size(), expected.size());
    int worst = 0;
    for (std::size_t i = 0; i < ours.size(); i += 4) {
        // Coverage may differ by one here, because in ic09 it passes through the image decoder
        // together with the colours.
        worst = std::max(worst, std::abs(int(ours[i + 3]) - int(expected[i + 3])));
        if (expected[i + 3] == 0) continue;
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(ours[i + c]) - int(expected[i + c])));
    }
    EXPECT_LE(worst, 1);
    EXPECT_EQ(ours[3], 0);  // the transparent corner
}

// Joins elements into a family, with all lengths big-endian. Each type must have four characters,
// hence the space in "TOC ". 4,096 bytes of pixels give an element length of 4,104 and a family
// length of 4,112. An empty list gives the bare 8-byte header.
Bytes Family(const std::vector<std::pair<std::string, Bytes>>& elements) {
    Bytes f{'i', 'c', 'n', 's', 0, 0, 0, 0};
    for (const auto& [type, data] : elements) {
        f.insert(f.end(), type.begin(), type.end());
        const std::size_t n = data.size() + 8;
        f.insert(f.end(), {UInt8(n >> 24), UInt8(n >> 16), UInt8(n >> 8), UInt8(n)});
        f.insert(f.end(), data.begin(), data.end());
    }
    const std::size_t n = f.size();
    // The total is known only once all elements are in, so the four bytes reserved at the start
    // are filled in last.
    f[4] = UInt8(n >> 24);
    f[5] = UInt8(n >> 16);
    f[6] = UInt8(n >> 8);
    f[7] = UInt8(n);
    return f;
}

// An uncompressed element in one colour, four bytes a pixel: 4,096 bytes for n = 32. The small
// elements pass 0 for a, since their coverage comes from a separate mask.
Bytes Raw(SInt32 n, UInt8 a, UInt8 r, UInt8 g, UInt8 b) {
    Bytes v;
    for (SInt32 i = 0; i < n * n; ++i) v.insert(v.end(), {a, r, g, b});
    return v;
}

// The element drawn is the largest readable one; a family whose stored
// length is larger than the data is refused, a smaller one is read as far
// as it says.
TEST_F(IconFamily, TheLargestReadableElementIsDrawn) {
    // Each side has a colour of its own, so the pixel drawn tells which element was chosen.
    const Bytes il32 = Raw(32, 0, 255, 0, 0), ih32 = Raw(48, 0, 0, 255, 0), it32 = Raw(128, 0, 0, 0, 255);
    const Bytes ic08 = Raw(256, 255, 10, 20, 30);
    // Fifteen bytes with no picture behind them: the element can't be decoded and must drop out of
    // the choice, even though ic09 would be the largest.
    Bytes jp2{0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A, 1, 2, 3};
    struct Case {
        const char* name;
        Bytes family;
        SInt32 side;
    };
    const Case cases[] = {
        {"ic08 and it32", Family({{"it32", it32}, {"ic08", ic08}}), 256},
        {"small only", Family({{"il32", il32}, {"l8mk", Bytes(1024, 255)}}), 32},
        {"ih32 largest", Family({{"il32", il32}, {"ih32", ih32}}), 48},
        {"damaged JPEG 2000 passed over", Family({{"ic09", jp2}, {"it32", it32}}), 128},
        {"nothing readable", Family({{"ic09", jp2}, {"TOC ", Bytes(8, 0)}}), 0},
        {"empty family", Family({}), 0},
    };
    // A side of 0 is the answer when the family holds nothing that can be drawn.
    for (const Case& c : cases) EXPECT_EQ(PrvIconFamilySide(c.family.data(), c.family.size()), c.side) << c.name;

    // The colours and the mask of the element drawn.
    SInt32 n = 0;
    // The clear mask belongs to the 32-pixel element. If it were applied to the 48-pixel one drawn
    // here, the alpha checked below would be 0.
    Bytes rgba = RenderRgba(Family({{"il32", il32}, {"l8mk", Bytes(1024, 0)}, {"ih32", ih32}}), &n);
    ASSERT_EQ(n, 48);
    EXPECT_EQ(Bytes(rgba.begin(), rgba.begin() + 4), (Bytes{0, 255, 0, 255}));  // ih32 has no mask: opaque
    rgba = RenderRgba(Family({{"il32", il32}, {"l8mk", Bytes(1024, 0)}}), &n);
    EXPECT_EQ(Bytes(rgba.begin(), rgba.begin() + 4), (Bytes{255, 255, 255, 0}));  // transparent: white

    // Stored lengths.
    Bytes f = Family({{"il32", il32}});
    // The header promises 4,112 bytes and only 4,111 are passed.
    EXPECT_EQ(PrvIconFamilySide(f.data(), f.size() - 1), 0);
    Bytes longer = f;
    // The bytes behind the stored length don't belong to the family and must not disturb the
    // reading.
    longer.insert(longer.end(), 100, 0xEE);
    EXPECT_EQ(PrvIconFamilySide(longer.data(), longer.size()), 32);
    Bytes shorter = Family({{"il32", il32}, {"ih32", ih32}});
    // 8 bytes of family header, 8 of element header and 4,096 of pixels make 4,112. With that as
    // the stored length the family ends before ih32, so 32 is expected and not 48, though the
    // larger element is still in the buffer.
    const std::size_t firstEnd = 8 + 8 + il32.size();
    shorter[4] = UInt8(firstEnd >> 24);
    shorter[5] = UInt8(firstEnd >> 16);
    shorter[6] = UInt8(firstEnd >> 8);
    shorter[7] = UInt8(firstEnd);
    EXPECT_EQ(PrvIconFamilySide(shorter.data(), shorter.size()), 32);
}

// Damaged run-length data, elements longer than the family and cut
// families are refused (or read from another element) without reading past
// the data.
TEST_F(IconFamily, DamagedFamiliesAreRefused) {
    // A code byte of 0x80 or more repeats the next byte (code - 0x80 + 3) times, so 0xFF means
    // 130. Eight such runs give 1,040 bytes, 16 more than the 1,024 a channel of 32 x 32 pixels
    // can take.
    const Bytes rle32 = [] {
        Bytes v;
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 8; ++k) v.insert(v.end(), {0xFF, UInt8(c * 100)});  // 8 x 130 bytes per channel
        return v;
    }();
    const Bytes overrun = Family({{"il32", rle32}});
    EXPECT_EQ(PrvIconFamilySide(overrun.data(), overrun.size()), 0);
    // 7 runs of 130 and one of 114: 1,024 bytes a channel.
    const Bytes good = Family({{"il32", [] {
                                    Bytes v;
                                    for (int c = 0; c < 3; ++c) {
                                        for (int k = 0; k < 7; ++k) v.insert(v.end(), {0xFF, UInt8(c * 100)});
                                        // The code for the last run is 0x80 + 114 - 3 = 0xEF; 7 *
                                        // 130 + 114 is exactly 1,024.
                                        v.insert(v.end(), {UInt8(0x80 + 114 - 3), UInt8(c * 100)});
                                    }
                                    return v;
                                }()}});
    SInt32 n = 0;
    const Bytes rgba = RenderRgba(good, &n);
    ASSERT_EQ(n, 32);
    // The channels are stored one after the other with the values 0, 100 and 200, and without a
    // mask the pixel is opaque.
    EXPECT_EQ(Bytes(rgba.begin(), rgba.begin() + 4), (Bytes{0, 100, 200, 255}));
    // Every cut of the good family: refused, never read past (the sanitizer
    // build checks that too).
    for (std::size_t keep = 0; keep < good.size(); ++keep) {
        Bytes cut(good.begin(), good.begin() + std::ptrdiff_t(keep));
        EXPECT_EQ(PrvIconFamilySide(cut.data(), cut.size()), 0) << keep;
    }
    // An element longer than the family ends the list.
    Bytes over = good;
    // Byte 15 is the lowest byte of the element's length. It changes from 56 to 255, so the
    // element would reach to byte 263 of a 64-byte family.
    over[8 + 7] = 0xFF;
    EXPECT_EQ(PrvIconFamilySide(over.data(), over.size()), 0);
}

TEST_F(IconFamily, IcnsFilesOpenAsImagesWithAlpha) {
    const Bytes family = Family({{"il32", Raw(32, 0, 255, 0, 0)}, {"l8mk", [] {
                                     Bytes m(1024, 255);
                                     std::fill(m.begin(), m.begin() + 32, 0);  // the top row transparent
                                     return m;
                                 }()}});
    // The clear top row makes the coverage worth keeping, so an alpha buffer is expected with the
    // flag set and without it.
    for (const bool keepAlways : {false, true}) {
        Bildrec* bild = nullptr;
        Initbildptr(bild);
        // The unpacker takes a writable pointer, so each pass gets a fresh copy and the second
        // doesn't depend on what the first left behind.
        Bytes data = family;
        EXPECT_TRUE(Icnsauspacken(bild, reinterpret_cast<Ptr>(data.data()), SInt32(data.size()), keepAlways, 1));
        EXPECT_EQ(bild->Bildbreite, 32);
        EXPECT_EQ(bild->Bildhoehe, 32);
        EXPECT_EQ(bild->Bildtiefe, 32);
        EXPECT_EQ(bild->Formatcode, FourCC("icns"));
        EXPECT_EQ(std::string(bild->Formatname.str()), "icns");
        EXPECT_NE(bild->Alphagworld, nullptr);
        // The contents go first, while the record that points to them still exists; the record
        // follows.
        Bildinhaltloeschen(bild);
        Disposebildptr(bild);
    }
    // Not a family, or one longer than the data: false.
    Bytes other = family;
    other[0] = 'x';
    // One byte less than the stored length says.
    Bytes cut(family.begin(), family.end() - 1);
    for (Bytes* d : {&other, &cut}) {
        Bildrec* bild = nullptr;
        Initbildptr(bild);
        EXPECT_FALSE(Icnsauspacken(bild, reinterpret_cast<Ptr>(d->data()), SInt32(d->size()), true, 1));
        // After a refusal the record must hold no picture, and it is cleaned up in the same way as
        // after a success.
        EXPECT_EQ(bild->Bildgworld, nullptr);
        Bildinhaltloeschen(bild);
        Disposebildptr(bild);
    }
}

}  // namespace

namespace {

// Custom icons: the desktop's thumbnail cache under a private
// XDG_CACHE_HOME, judged by GLib's own lookup (gio), and the icon resource
// of items that carry resources already.
class CustomIcon : public ::testing::Test {
protected:
    void SetUp() override {
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        // hadCache_ tells a variable that was set to nothing from one that wasn't set, so TearDown
        // can restore either state.
        if (const char* old = std::getenv("XDG_CACHE_HOME")) oldCache_ = old;
        hadCache_ = std::getenv("XDG_CACHE_HOME") != nullptr;
        cache_ = dir_.String() + "/cache";
        // Set before any icon is made, so the thumbnails land in the test's folder and not in the
        // user's own cache.
        setenv("XDG_CACHE_HOME", cache_.c_str(), 1);
        World image(300, 200, 32, [](SInt32 x, SInt32) { return x < 150 ? 0xFF0000u : 0x0000FFu; });
        // The image is needed only while the family is made and goes away at the end of SetUp;
        // family_ stays for the test and is released in TearDown.
        family_ = PrvMakeIconFamily(image.gw, nullptr, false, false, nullptr);
        ASSERT_NE(family_, nullptr);
    }
    void TearDown() override {
        if (hadCache_)
            setenv("XDG_CACHE_HOME", oldCache_.c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
        // gtest runs TearDown even when SetUp stopped at its assertion, so the family may be null
        // here.
        if (family_) DisposeHandle(family_);
    }
    std::string Path(const std::string& name) const { return dir_.String() + "/" + name; }
    // The result of the conversion isn't looked at: a test also passes a path that doesn't exist
    // and expects the error from PrvSetCustomIcon.
    FSSpec Spec(const std::string& path) const {
        FSSpec spec;
        pv::files::PathToSpec(path, spec);
        return spec;
    }
    // What GLib reports for the item: "thumbnail::path" and the address.
    std::string Gio(const std::string& path, const std::string& attribute) const {
        std::string out;
        // gio runs as a process of its own and gets the private cache folder through env, so it
        // looks where the thumbnails were written.
        pvtool::Programm({"/usr/bin/env", "XDG_CACHE_HOME=" + cache_, "/usr/bin/gio", "info", "-a", attribute, path},
                         out);
        const std::size_t key = out.find(attribute + ": ");
        if (key != std::string::npos) {
            // Skips the attribute's name and the two characters ": "; the value runs to the end of
            // the line. When gio doesn't list the attribute the result is empty.
            const std::size_t begin = key + attribute.size() + 2;
            return out.substr(begin, out.find('\n', begin) - begin);
        }
        return {};
    }
    std::string Uri(const std::string& path) const {
        std::string out;
        pvtool::Programm({"/usr/bin/gio", "info", path}, out);
        const std::size_t key = out.find("uri: ");
        if (key == std::string::npos) return {};
        // 5 is the length of "uri: ".
        return out.substr(key + 5, out.find('\n', key) - key - 5);
    }

    pvtest::TempDir dir_{"pv-icon"};
    std::string cache_, oldCache_;
    bool hadCache_ = false;
    Handle family_ = nullptr;
};

TEST_F(CustomIcon, FilesGetThumbnailsTheDesktopFinds) {
    // The name mixes a non-ASCII letter, spaces and signs that have a meaning in addresses. The
    // thumbnail is found by the file's URI, so escaping them differently from GLib would make the
    // lookup miss.
    const std::string file = Path("photo of ä long name with spaces & signs #1;[x].jpg");
    pvtool::Schreiben(file, Bytes{1, 2, 3});
    ASSERT_EQ(PrvSetCustomIcon(Spec(file), family_), noErr);
    // No sidecar: the file had no resources.
    EXPECT_FALSE(std::filesystem::exists(Path("._photo of ä long name with spaces & signs #1;[x].jpg")));
    const std::string uri = Uri(file);
    ASSERT_FALSE(uri.empty());
    // One thumbnail of each size, the same name in each folder.
    std::map<std::string, std::string> thumbnails;
    for (const auto& e : std::filesystem::recursive_directory_iterator(cache_ + "/thumbnails")) {
        if (!e.is_regular_file()) continue;
        // The folder names the size, so the map leads from "normal", "large" and "x-large" to the
        // files.
        thumbnails[e.path().parent_path().filename().string()] = e.path().string();
        // Exactly read and write for the owner and nothing for anyone else.
        EXPECT_EQ(std::filesystem::status(e.path()).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    ASSERT_EQ(thumbnails.size(), 3u);
    const std::string large = thumbnails["large"], normal = thumbnails["normal"], xlarge = thumbnails["x-large"];
    EXPECT_EQ(std::filesystem::path(large).filename(), std::filesystem::path(normal).filename());
    EXPECT_EQ(std::filesystem::path(large).filename(), std::filesystem::path(xlarge).filename());
    if (pvtool::Vorhanden("/usr/bin/gio")) {
        const std::string found = Gio(file, "thumbnail::path");
        // GLib may report whichever size it finds first, so any of the three is accepted.
        EXPECT_TRUE(found == large || found == normal || found == xlarge) << found;
        EXPECT_EQ(Gio(file, "thumbnail::is-valid"), "TRUE");
    }
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    std::string text;
    ASSERT_TRUE(pvtool::Programm({"/usr/bin/identify", "-format", "%w %h %[Thumb::URI] %[Thumb::MTime]", large}, text));
    // The desktop treats a thumbnail as outdated unless the address and the modification time
    // stored in it match the file, so both are compared with gio's and stat's answers.
    EXPECT_EQ(text, "256 256 " + uri + " " + std::to_string(st.st_mtime));
    ASSERT_TRUE(pvtool::Programm({"/usr/bin/identify", "-format", "%w %h", normal}, text));
    EXPECT_EQ(text, "128 128");
    ASSERT_TRUE(pvtool::Programm({"/usr/bin/identify", "-format", "%w %h", xlarge}, text));
    EXPECT_EQ(text, "512 512");
    // The image shows in it: red left, blue right, transparent above.
    const Bytes rgba = MagickRgba(large);
    ASSERT_EQ(rgba.size(), 256u * 256u * 4u);
    auto at = [&](int x, int y) { return &rgba[(std::size_t(y) * 256 + std::size_t(x)) * 4]; };
    EXPECT_EQ(at(128, 10)[3], 0);
    EXPECT_GT(at(60, 128)[0], 240);
    EXPECT_EQ(at(60, 128)[3], 255);
    EXPECT_GT(at(200, 128)[2], 240);
}

TEST_F(CustomIcon, ItemsWithResourcesKeepTheFamilyAsTheirIconResource) {
    const std::string file = Path("with resources.tif");
    pvtool::Schreiben(file, Bytes{1, 2, 3});
    const FSSpec spec = Spec(file);
    FSpCreateResFile(&spec, FourCC("PXVN"), FourCC("TIFF"), 0);
    ResFileRefNum ref = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_NE(ref, -1);
    Handle text = NewHandle(4);
    std::memcpy(*text, "note", 4);
    // From here the handle belongs to the resource file, so it isn't disposed here; closing the
    // file writes it out.
    AddResource(text, FourCC("TEXT"), 128, Str255());
    CloseResFile(ref);
    // The icon is set twice: the second call must replace the first one's resource, which the
    // count of 1 below confirms.
    for (int pass = 0; pass < 2; ++pass) ASSERT_EQ(PrvSetCustomIcon(spec, family_), noErr);
    ref = FSpOpenResFile(&spec, fsRdPerm);
    ASSERT_NE(ref, -1);
    // Count1Resources and Get1Resource look only in the current resource file, so this one is made
    // current first.
    UseResFile(ref);
    EXPECT_EQ(Count1Resources(FourCC("icns")), 1);
    Handle icon = Get1Resource(FourCC("icns"), -16455);
    ASSERT_NE(icon, nullptr);
    // The icon's handle belongs to the open file, so it is compared before CloseResFile and not
    // disposed.
    EXPECT_EQ(HandleBytes(icon), HandleBytes(family_));
    // The resource the file had before must survive the rewriting.
    EXPECT_NE(Get1Resource(FourCC("TEXT"), 128), nullptr);
    CloseResFile(ref);
    FInfo info;
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    EXPECT_TRUE(info.fdFlags & kHasCustomIcon);
}

TEST_F(CustomIcon, FoldersGetThumbnailsAndNoIconFile) {
    const std::string folder = Path("Holiday");
    std::filesystem::create_directory(folder);
    ASSERT_EQ(PrvSetCustomIcon(Spec(folder), family_), noErr);
    // Unlike a file with resources, a folder gets nothing written into it; the icon lives in the
    // thumbnail cache alone.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    EXPECT_FALSE(std::filesystem::is_empty(cache_ + "/thumbnails/large"));
}

TEST_F(CustomIcon, MissingItemsAndBadFamiliesAreRefused) {
    EXPECT_EQ(PrvSetCustomIcon(Spec(Path("missing.jpg")), family_), fnfErr);
    const std::string file = Path("file.jpg");
    pvtool::Schreiben(file, Bytes{1});
    Handle junk = NewHandle(8);
    // Eight bytes, long enough for a header, but starting with "icon" where a family starts with
    // "icns".
    std::memcpy(*junk, "iconXXXX", 8);
    EXPECT_EQ(PrvSetCustomIcon(Spec(file), junk), paramErr);
    EXPECT_EQ(PrvSetCustomIcon(Spec(file), nullptr), paramErr);
    DisposeHandle(junk);
    // Checked after all three refusals: none of them may have begun to write to the cache.
    EXPECT_FALSE(std::filesystem::exists(cache_ + "/thumbnails"));
}

}  // namespace

namespace {

TEST(FinderAliasEvent, OnlyTheUpdateIsAnswered) {
    pvtest::TempDir dir("pv-alias");
    const std::string file = dir.String() + "/item.txt";
    pvtool::Schreiben(file, Bytes{1});
    FSSpec spec;
    ASSERT_EQ(pv::files::PathToSpec(file, spec), noErr);
    AliasHandle alias = nullptr;
    ASSERT_EQ(Newaliasfuerfile(spec, alias), noErr);
    EXPECT_EQ(PrvSendFinderAliasEvent(alias, FourCC("fupd")), noErr);
    EXPECT_EQ(PrvSendFinderAliasEvent(alias, FourCC("fopn")), -600);
    // A missing alias is an error even with the event that is otherwise accepted.
    EXPECT_EQ(PrvSendFinderAliasEvent(nullptr, FourCC("fupd")), paramErr);
    DisposeHandle(reinterpret_cast<Handle>(alias));
}

}  // namespace
