/*
 * Checks text measuring and drawing by rendering into offscreen worlds, then reading back widths,
 * pen positions and raw pixels. A World makes itself the current port for its scope, and the
 * toolbox calls that follow act on that port without naming it, so font, size, face and pen must
 * be set after the World exists and before measuring or drawing. Drawing moves the pen, which is
 * why tests place it again before a repeat. Results are compared with measured widths, an earlier
 * rendering, a stored PPM image or the output of ImageMagick.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/quickdraw/detail/Fonts.h"
#include "platform/quickdraw/detail/Pixels.h"
#include "platform/text/TextEncoding.h"
#include "support/process.h"
#include "support/test_paths.h"

namespace {

using pv::qd::detail::ReadPixel;
using pv::qd::detail::WritePixel;

// "Pixvane 123 Größe" in Mac Roman (ö 0x9A, ß 0xA7).
const Str255 kSample("Pixvane 123 Gr\x9A\xA7" "e");
// The same 17 characters as kSample, but 19 bytes long, since ö and ß take two bytes each in
// UTF-8. The byte calls take kSample and the UTF-8 calls take this one.
const char* kSampleUtf8 = "Pixvane 123 Größe";

// An offscreen world made current for the test's scope, erased to white.
class World {
public:
    // The previous port and device are saved before the switch, so worlds can nest and the
    // destructor can put back what was current.
    World(short depth, short width, short height) {
        GetGWorld(&savedPort_, &savedDevice_);
        // Rect lists top, left, bottom, right, so height comes before width: World(32, 208, 56)
        // gets {0, 0, 56, 208}.
        const Rect r{0, 0, height, width};
        EXPECT_EQ(NewGWorld(&gw_, depth, &r, nullptr, nullptr, 0), noErr);
        SetGWorld(gw_, nullptr);
        Fill(RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
    }
    // Restores the old port first, so that the current port is never one that has been disposed.
    // Nested worlds must end in reverse order, which block scope provides.
    ~World() {
        SetGWorld(savedPort_, savedDevice_);
        DisposeGWorld(gw_);
    }
    // The object owns gw_, so a copy would dispose the same world twice.
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Goes through the port's pixel map handle on each call. The reference is good only while this
    // World lives.
    const PixMap& Map() const { return **gw_->portPixMap; }
    GWorldPtr Port() const { return gw_; }
    int W() const { return pv::qd::detail::Width(Map()); }
    int H() const { return pv::qd::detail::Height(Map()); }
    // Gives the pixel in the map's own format, which depends on the depth. Compare it with PixelOf
    // of a colour, not with RGB components.
    UInt32 At(int x, int y) const { return ReadPixel(Map(), x, y); }
    UInt32 PixelOf(const RGBColor& c) const { return pv::qd::detail::ColorToPixel(Map(), c); }

    // Writes straight to the pixel map, so the port's clip, pen and colours play no part. Tests
    // can therefore wipe the whole picture while a narrow clip or another text mode is set.
    void Fill(const RGBColor& c) {
        const UInt32 v = PixelOf(c);
        for (int y = 0; y < H(); ++y)
            for (int x = 0; x < W(); ++x) WritePixel(Map(), x, y, v);
    }
    // Pixels come row by row from the top, so (x, y) is at index y * W() + x.
    std::vector<UInt32> Pixels() const {
        std::vector<UInt32> out;
        for (int y = 0; y < H(); ++y)
            for (int x = 0; x < W(); ++x) out.push_back(At(x, y));
        return out;
    }
    // Bounding box of the pixels that differ from `background` (empty when none).
    Rect Ink(UInt32 background) const {
        // The box starts inside out, so the first differing pixel sets all four edges. Bottom and
        // right are exclusive: a single pixel at x 5, y 7 gives top 7, left 5, bottom 8, right 6.
        Rect r{32767, 32767, -32768, -32768};
        for (int y = 0; y < H(); ++y)
            for (int x = 0; x < W(); ++x)
                if (At(x, y) != background) {
                    r.top = std::min<short>(r.top, short(y));
                    r.left = std::min<short>(r.left, short(x));
                    r.bottom = std::max<short>(r.bottom, short(y + 1));
                    r.right = std::max<short>(r.right, short(x + 1));
                }
        // With no ink the box is still inside out (32767 above -32768) and becomes Rect{}. Found
        // ink puts bottom at least one below top, so callers can take bottom 0 to mean a blank
        // picture.
        return r.top > r.bottom ? Rect{} : r;
    }

private:
    // Owned by this object and disposed in the destructor; the two saved values below are only put
    // back, never disposed.
    GWorldPtr gw_ = nullptr;
    CGrafPtr savedPort_ = nullptr;
    GDHandle savedDevice_ = nullptr;
};

// Puts the pen at (h, v) of the current port.
void PenAt(short h, short v) {
    // Reads the whole pen state first, so that writing it back changes the location and nothing
    // else.
    PenState st;
    GetPenState(&st);
    // Point takes the vertical coordinate first: PenAt(4, 18) stores Point{18, 4}.
    st.pnLoc = Point{v, h};
    SetPenState(&st);
}

// Acts on the current port. Leaving out the face sets it to normal, so a bold or underline from an
// earlier call does not linger.
void SetText(short font, short size, Style face = normal) {
    TextFont(font);
    TextSize(size);
    TextFace(face);
}

// ---- Binary PPM images of a 32-bit map's red, green and blue bytes.

std::string EncodePpm(const World& w) {
    // The text header is followed at once by three bytes per pixel with no padding between rows: a
    // 208 by 56 world gives 11648 pixels, or 34944 bytes after the header.
    std::string out = "P6\n" + std::to_string(w.W()) + " " + std::to_string(w.H()) + "\n255\n";
    for (int y = 0; y < w.H(); ++y)
        for (int x = 0; x < w.W(); ++x) {
            // Assumes red, green and blue in bits 16-23, 8-15 and 0-7. The top byte is dropped, so
            // the image cannot show a wrong alpha value.
            const UInt32 v = w.At(x, y);
            out.push_back(char((v >> 16) & 0xFF));
            out.push_back(char((v >> 8) & 0xFF));
            out.push_back(char(v & 0xFF));
        }
    return out;
}

// After DecodePpm returns true, rgb holds exactly width * height * 3 bytes. After false the fields
// may be partly filled and must not be used.
struct Ppm {
    int width = 0, height = 0;
    std::string rgb;
};

// Reads the plain header form that EncodePpm writes. A header with a '#' comment line before the
// numbers is refused, because the number extraction fails on it.
bool DecodePpm(const std::string& bytes, Ppm* out) {
    std::istringstream in(bytes);
    std::string magic;
    int maxval = 0;
    if (!(in >> magic >> out->width >> out->height >> maxval) || magic != "P6" || maxval != 255) return false;
    // The limits come before the size is computed, so the product stays at or below 4096 * 4096 *
    // 3 = 50331648.
    if (out->width <= 0 || out->height <= 0 || out->width > 4096 || out->height > 4096) return false;
    in.get();  // the single white space before the pixels
    const std::size_t need = std::size_t(out->width) * out->height * 3;
    // The stream buffer iterator takes bytes as they are, where >> would skip pixel bytes that
    // happen to equal a space or newline.
    out->rgb.assign(std::istreambuf_iterator<char>(in), {});
    // Too few and too many bytes both fail, so a cut-off file is not compared as if it were whole.
    return out->rgb.size() == need;
}

// A file that cannot be opened gives an empty string, which DecodePpm then refuses because it
// finds no magic word.
std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Replaces the file's contents. The stream closes on return, so the caller can read the file back
// at once, as the reference test does after an update.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary);
    f << bytes;
}

// Runs a program with an argument vector and returns its standard output.
std::string RunTool(const std::vector<std::string>& args) {
    // Standard output is captured for the caller. An unsuccessful run gives an empty string, which
    // the ImageMagick test treats as a reason to skip.
    pvtest::ProcessOptions options;
    options.in = pvtest::Stream::Inherit();
    options.out = pvtest::Stream::Capture();
    pvtest::ProcessResult result = pvtest::RunProcess(args, options);
    return result.Ok() ? std::move(result.out) : std::string();
}

// ---- Families

TEST(QDTextFonts, FamilyNamesAndIdsRoundTrip) {
    struct Row {
        short id;
        const char* name;
    };
    const Row rows[] = {
        {systemFont, "Chicago"}, {kFontIDNewYork, "New York"}, {kFontIDGeneva, "Geneva"},
        {kFontIDMonaco, "Monaco"}, {kFontIDTimes, "Times"}, {kFontIDHelvetica, "Helvetica"},
        {kFontIDCourier, "Courier"}, {kFontIDSymbol, "Symbol"}, {16, "Palatino"},
        {kFontIDVenice, "Venice"}, {kFontIDLondon, "London"},
    };
    for (const Row& r : rows) {
        Str255 name;
        GetFontName(r.id, name);
        EXPECT_EQ(name, r.name) << r.id;
        // Starts at -1 because 0 is a real answer, the system font's number; a call that wrote
        // nothing would otherwise look right for Chicago.
        short id = -1;
        GetFNum(Str255(r.name), &id);
        EXPECT_EQ(id, r.id) << r.name;
    }
    // Names are matched without regard to case; names the system lacks give 0.
    const std::pair<const char*, short> lookups[] = {
        {"geneva", kFontIDGeneva}, {"HELVETICA", kFontIDHelvetica}, {"new york", kFontIDNewYork},
        {"Osaka", 0}, {"", 0}, {"Geneva ", 0},
    };
    // The entry with a trailing space shows that names are not trimmed before matching.
    for (const auto& [name, want] : lookups) {
        short id = -1;
        GetFNum(Str255(name), &id);
        EXPECT_EQ(id, want) << name;
    }
    // Charcoal's number is not fixed here: it only has to differ from 0 and lead back to the same
    // name.
    short id = -1;
    GetFNum(Str255("Charcoal"), &id);
    EXPECT_NE(id, 0);
    Str255 name("x");
    GetFontName(id, name);
    EXPECT_EQ(name, "Charcoal");
    GetFontName(applFont, name);
    EXPECT_EQ(name, "Geneva");
    // The string still holds "Geneva" from the call before, so an empty result shows that an
    // unknown number clears it.
    GetFontName(9999, name);
    EXPECT_TRUE(name.empty());

    EXPECT_EQ(GetAppFont(), kFontIDGeneva);
    EXPECT_EQ(GetSysFont(), systemFont);
    EXPECT_EQ(GetDefFontSize(), 12);
}

// ---- Widths

TEST(QDTextWidths, StringWidthIsTheSumOfCharacterWidthsAndMovesThePen) {
    struct Case {
        short font, size;
        Style face;
    };
    const Case cases[] = {
        {kFontIDGeneva, 12, normal}, {kFontIDGeneva, 12, bold}, {kFontIDGeneva, 12, italic},
        {kFontIDTimes, 9, normal}, {kFontIDMonaco, 10, normal}, {systemFont, 12, normal},
        {kFontIDGeneva, 18, bold | italic}, {kFontIDGeneva, 12, condense}, {kFontIDMonaco, 12, condense},
        {kFontIDGeneva, 12, extend}, {kFontIDGeneva, 12, outline}, {kFontIDGeneva, 12, shadow},
        {kFontIDGeneva, 12, underline},
    };
    World w(32, 300, 40);
    for (const Case& c : cases) {
        SetText(c.font, c.size, c.face);
        int sum = 0;
        // Element 0 of a Str255 is its length byte, so the characters run from 1 to length(). For
        // the same reason the text calls below get data + 1.
        for (int i = 1; i <= kSample.length(); ++i) sum += CharWidth(char(kSample[i]));
        const short width = StringWidth(kSample);
        EXPECT_EQ(width, sum) << c.font << "/" << c.size << "/" << int(c.face);
        EXPECT_GT(width, 0);
        EXPECT_EQ(TextWidth(kSample.data + 1, 0, short(kSample.length())), width);
        // Offset 4 and count 3 pick "ane" out of "Pixvane", which shows that the second argument
        // is a starting offset and the third a byte count.
        EXPECT_EQ(TextWidth(kSample.data + 1, 4, 3), CharWidth('a') + CharWidth('n') + CharWidth('e'));

        PenAt(10, 20);
        DrawString(kSample);
        Point pen;
        GetPen(&pen);
        EXPECT_EQ(pen.h, 10 + width);
        EXPECT_EQ(pen.v, 20);
        // The pen is not placed again here: both calls must go on from where DrawString left it,
        // so the advances add up.
        DrawChar('W');
        DrawText(kSample.data + 1, 0, 3);
        GetPen(&pen);
        EXPECT_EQ(pen.h, 10 + width + CharWidth('W') + TextWidth("Pix", 0, 3));
    }
}

TEST(QDTextWidths, StylesAndSizesChangeWidthsAsExpected) {
    World w(32, 10, 10);
    // Sets font, size and face each time, so the cases do not depend on their order. The last
    // values stay set in the port.
    auto widthOf = [](short font, short size, Style face) {
        SetText(font, size, face);
        return StringWidth(kSample);
    };
    const short plain = widthOf(kFontIDGeneva, 12, normal);
    EXPECT_EQ(widthOf(kFontIDGeneva, 0, normal), plain);   // size 0 is 12 points
    EXPECT_EQ(widthOf(12345, 12, normal), plain);          // unknown families draw in the application font
    EXPECT_EQ(widthOf(applFont, 12, normal), plain);
    EXPECT_EQ(widthOf(kFontIDHelvetica, 12, normal), plain);
    EXPECT_EQ(widthOf(kFontIDGeneva, 12, underline), plain);
    EXPECT_GT(widthOf(kFontIDGeneva, 12, bold), plain);
    EXPECT_LT(widthOf(kFontIDGeneva, 12, condense), plain);
    // Extend and outline add one pixel per character, 17 for the sample, and shadow adds two, 34
    // in all.
    EXPECT_EQ(widthOf(kFontIDGeneva, 12, extend), plain + kSample.length());
    EXPECT_EQ(widthOf(kFontIDGeneva, 12, outline), plain + kSample.length());
    EXPECT_EQ(widthOf(kFontIDGeneva, 12, shadow), plain + 2 * kSample.length());
    EXPECT_EQ(widthOf(kFontIDMonaco, 12, condense), widthOf(kFontIDMonaco, 12, normal) - kSample.length());
    // Character widths are whole pixels, so 24 point need not be exactly twice 12 point. The bound
    // gives up one pixel per character for the rounding.
    EXPECT_GT(widthOf(kFontIDGeneva, 24, normal), 2 * plain - kSample.length());

    // Monaco is fixed-pitch.
    SetText(kFontIDMonaco, 10);
    for (char ch : std::string("iWm.1 ")) EXPECT_EQ(CharWidth(ch), CharWidth('x')) << ch;
    // Control codes have no width; the menu symbols do.
    SetText(systemFont, 12);
    EXPECT_EQ(CharWidth('\r'), 0);
    EXPECT_EQ(CharWidth('\0'), 0);
    EXPECT_GT(CharWidth('\x11'), 0);
    EXPECT_GT(CharWidth('\x12'), 0);

    // Bad text arguments measure nothing.
    EXPECT_EQ(TextWidth(nullptr, 0, 4), 0);
    EXPECT_EQ(TextWidth("abc", 0, 0), 0);
    EXPECT_EQ(TextWidth("abc", 0, -3), 0);
    EXPECT_EQ(TextWidth("abc", -1, 2), 0);
    EXPECT_EQ(StringWidth(nullptr), 0);
}

TEST(QDTextWidths, SpaceExtraWidensEachSpace) {
    World w(32, 10, 10);
    SetText(kFontIDGeneva, 12);
    const Str255 text("a b c d");  // three spaces
    const short plain = StringWidth(text);
    const short space = CharWidth(' ');
    struct Case {
        Fixed extra;
        int widthChange;
    };
    // Extra is 16.16 fixed point, so 2 << 16 is two pixels and 0x8000 is half a pixel. The
    // fractions are summed over the string and rounded once: three times 0.25 gives 0.75 and
    // widens the text by 1, where rounding at each space would give 0.
    const Case cases[] = {{2 << 16, 6}, {0x8000, 2 /* 1.5 rounds up */}, {0x4000, 1 /* 0.75 */}, {-(1 << 16), -3}};
    for (const Case& c : cases) {
        SpaceExtra(c.extra);
        EXPECT_EQ(StringWidth(text), plain + c.widthChange) << c.extra;
        EXPECT_EQ(CharWidth('a'), TextWidth("a", 0, 1));
        PenAt(0, 5);
        DrawString(text);
        Point pen;
        GetPen(&pen);
        // The pen must advance by the same rounded total that StringWidth reports, or text drawn
        // after it would drift from its measured place.
        EXPECT_EQ(pen.h, plain + c.widthChange);
    }
    SpaceExtra(3 << 16);
    EXPECT_EQ(CharWidth(' '), space + 3);
    SpaceExtra(0);
}

// ---- Metrics

TEST(QDTextMetrics, FontInfoIsSaneAndHoldsTheInk) {
    // Must stay in ascending order, because each ascent is required to be greater than the one
    // before it. lastAscent starts again at 0 for each font.
    const short sizes[] = {9, 12, 18, 24, 48};
    const short fonts[] = {systemFont, kFontIDGeneva, kFontIDTimes, kFontIDMonaco};
    World w(32, 200, 120);
    for (short font : fonts) {
        short lastAscent = 0;
        for (short size : sizes) {
            SetText(font, size);
            FontInfo fi;
            GetFontInfo(&fi);
            EXPECT_GT(fi.ascent, lastAscent) << font << "/" << size;
            EXPECT_GT(fi.descent, 0);
            EXPECT_GE(fi.leading, 0);
            // The line height must lie between the size and about one and a half times the size: 9
            // to 15 pixels at 9 point, 48 to 74 at 48 point.
            EXPECT_GE(fi.ascent + fi.descent, size);
            EXPECT_LE(fi.ascent + fi.descent, size * 3 / 2 + 2);
            EXPECT_GE(fi.widMax, CharWidth('W'));
            EXPECT_GE(fi.widMax, CharWidth('m'));
            lastAscent = fi.ascent;

            // Capitals with accents and descenders stay inside ascent and descent.
            w.Fill(RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
            // Midway down the 120-pixel map, which leaves room above and below. Ink cut off at the
            // map's edge could not show that it went past the ascent or descent.
            const int baseline = 60;
            PenAt(5, baseline);
            DrawString(Str255("\x83Hgjy|"));  // É
            const Rect ink = w.Ink(w.PixelOf(RGBColor{0xFFFF, 0xFFFF, 0xFFFF}));
            // Ink's top is the first inked row and its bottom is one past the last, so the lowest
            // row allowed is baseline + descent - 1.
            EXPECT_GE(ink.top, baseline - fi.ascent) << font << "/" << size;
            EXPECT_LE(ink.bottom, baseline + fi.descent) << font << "/" << size;
        }
    }
    SetText(kFontIDGeneva, 12, bold);
    FontInfo plain, fat;
    // Measured while the face is still bold; the port is switched to normal only afterwards for
    // the second reading.
    GetFontInfo(&fat);
    TextFace(normal);
    GetFontInfo(&plain);
    EXPECT_GE(fat.widMax, plain.widMax);
    GetFontInfo(nullptr);  // harmless
}

// ---- Drawing

// Draws the sample in Geneva 12 and bold 18 in black on white into a 32-bit world.
void DrawReferenceScene(World& w) {
    // Sets the fonts and pen but neither colour nor text mode, so a foreground colour chosen by
    // the caller applies. Leaves bold 18 set in the port.
    SetText(kFontIDGeneva, 12);
    PenAt(4, 18);
    DrawString(kSample);
    SetText(kFontIDGeneva, 18, bold);
    PenAt(4, 46);
    DrawString(kSample);
}

TEST(QDTextDrawing, MatchesTheReferenceImage) {
    World w(32, 208, 56);
    DrawReferenceScene(w);
    // Checked on the raw pixels because the PPM form compared below carries no alpha.
    for (UInt32 v : w.Pixels()) ASSERT_EQ(v >> 24, 0u) << "drawing leaves the alpha byte 0";

    const std::string reference = std::string(PV_FIXTURES_DIR) + "/quickdraw/text_geneva.ppm";
    const std::string actual = EncodePpm(w);
    // The variable's presence is enough, whatever its value. The reference is written before it is
    // read, so an updating run compares the drawing with itself. A deliberate change to the scene
    // or to the world's size needs such a run.
    if (std::getenv("PV_UPDATE_REFERENCES")) WriteFile(reference, actual);
    Ppm want;
    ASSERT_TRUE(DecodePpm(ReadFile(reference), &want)) << reference;
    // Equal dimensions make both rgb strings the same length, which keeps the index in the loop
    // below within want.rgb.
    ASSERT_EQ(want.width, w.W());
    ASSERT_EQ(want.height, w.H());
    Ppm got;
    ASSERT_TRUE(DecodePpm(actual, &got));
    int differing = 0;
    // Counts bytes, not pixels, so one wrong pixel can add up to three. A single failure then
    // reports the total and where the drawing was saved, instead of one message per byte.
    for (std::size_t i = 0; i < got.rgb.size(); ++i) differing += got.rgb[i] != want.rgb[i];
    if (differing) {
        const std::string out = std::string(PV_BINARY_DIR) + "/qd_text_actual.ppm";
        WriteFile(out, actual);
        ADD_FAILURE() << differing << " bytes differ from " << reference << "; the drawing is in " << out;
    }
}

TEST(QDTextDrawing, RendersTheSameEveryTimeAndOnEveryThread) {
    std::vector<UInt32> first;
    {
        World w(32, 208, 56);
        DrawReferenceScene(w);
        // Taken before other sizes and faces are drawn, and compared again at the end to show that
        // the work in between left this scene's rendering unchanged.
        first = w.Pixels();
    }
    // Fresh sizes, so that the threads render the glyphs at the same time.
    auto scene = [](std::vector<UInt32>* out) {
        // Each thread builds its own World, so no pixels are shared. This relies on the current
        // port being kept per thread.
        World w(32, 240, 70);
        SetText(kFontIDTimes, 23, italic);
        PenAt(2, 30);
        DrawString(kSample);
        SetText(kFontIDMonaco, 27, bold);
        PenAt(2, 62);
        DrawString(kSample);
        *out = w.Pixels();
    };
    // Sized before the threads start, so the element addresses they receive stay valid. Each
    // thread writes only its own element and needs no lock.
    std::vector<std::vector<UInt32>> results(6);
    std::vector<std::thread> threads;
    for (auto& r : results) threads.emplace_back(scene, &r);
    // All threads must have ended before any result is read.
    for (auto& t : threads) t.join();
    for (const auto& r : results) EXPECT_EQ(r, results[0]);
    std::vector<UInt32> again;
    // Runs once more on the main thread, when these sizes have already been drawn, so a later
    // rendering must equal the first ones.
    scene(&again);
    EXPECT_EQ(again, results[0]);

    World w(32, 208, 56);
    DrawReferenceScene(w);
    EXPECT_EQ(w.Pixels(), first);
}

TEST(QDTextDrawing, InkAgreesWithAnIndependentRenderer) {
    // ImageMagick draws the same DejaVu face at the same size; hinting may
    // move an edge by a pixel or two.
    struct Case {
        short size;
        Style face;
        const char* file;
    };
    const Case cases[] = {{18, normal, "DejaVuSans.ttf"}, {18, bold, "DejaVuSans-Bold.ttf"}, {30, normal, "DejaVuSans.ttf"}};
    for (const Case& c : cases) {
        // A density of 72 makes one point one pixel, matching QuickDraw sizes. Trimming leaves
        // just the inked box, so the printed width and height can be set against Ink.
        const std::string info = RunTool({"/usr/bin/convert", "-font", std::string("/usr/share/fonts/truetype/dejavu/") + c.file,
                                          "-pointsize", std::to_string(c.size), "-density", "72",
                                          std::string("label:") + kSampleUtf8, "-trim", "-format", "%w %h", "info:"});
        int theirW = 0, theirH = 0;
        // Two numbers are needed to go on. The skip leaves the whole test, so the remaining cases
        // are not tried either.
        if (std::sscanf(info.c_str(), "%d %d", &theirW, &theirH) != 2) GTEST_SKIP() << "ImageMagick could not draw the text";
        World w(32, 400, 80);
        SetText(kFontIDGeneva, c.size, c.face);
        PenAt(10, 50);
        DrawString(kSample);
        const Rect ink = w.Ink(w.PixelOf(RGBColor{0xFFFF, 0xFFFF, 0xFFFF}));
        EXPECT_NEAR(ink.right - ink.left, theirW, 2) << c.file << " " << c.size;
        EXPECT_NEAR(ink.bottom - ink.top, theirH, 2) << c.file << " " << c.size;
    }
}

TEST(QDTextDrawing, IndexedMapsGetOnlyTextAndBackgroundPixels) {
    struct Case {
        short depth;
        RGBColor fg;
    };
    const Case cases[] = {
        {8, RGBColor{0, 0, 0}}, {8, RGBColor{0xDD6B, 0x08C2, 0x06A2}}, {1, RGBColor{0, 0, 0}}, {4, RGBColor{0, 0, 0}},
    };
    for (const Case& c : cases) {
        World w(c.depth, 220, 60);
        RGBForeColor(&c.fg);
        DrawReferenceScene(w);
        // The colour is turned into the pixel value this depth uses for it. If text and background
        // shared one value, the counts below would mean nothing, hence the ASSERT.
        const UInt32 fg = w.PixelOf(c.fg), bg = w.PixelOf(RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
        ASSERT_NE(fg, bg);
        int inked = 0;
        for (UInt32 v : w.Pixels()) {
            ASSERT_TRUE(v == fg || v == bg) << "depth " << c.depth << " pixel " << v;
            inked += v == fg;
        }
        // Of 13200 pixels, between 201 and 4399 must be text, which rules out a nearly blank map
        // and one mostly filled.
        EXPECT_GT(inked, 200) << c.depth;
        EXPECT_LT(inked, 220 * 60 / 3) << c.depth;
    }
}

TEST(QDTextDrawing, TextModes) {
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF}, black{0, 0, 0}, yellow{0xFFFF, 0xFFFF, 0};
    World w(32, 200, 40);
    SetText(kFontIDGeneva, 12);
    FontInfo fi;
    GetFontInfo(&fi);
    const short width = StringWidth(kSample);
    const std::vector<UInt32> blank = w.Pixels();

    // srcXor inverts what is covered; drawing again restores the picture.
    TextMode(srcXor);
    PenAt(3, 20);
    DrawString(kSample);
    const std::vector<UInt32> xored = w.Pixels();
    EXPECT_NE(xored, blank);
    // Only the two extremes may appear: a partly covered edge pixel drawn as grey would fail here.
    for (UInt32 v : xored) EXPECT_TRUE(v == w.PixelOf(white) || v == w.PixelOf(black));
    // The first drawing moved the pen, and only the same position makes the second inversion
    // cancel the first.
    PenAt(3, 20);
    DrawString(kSample);
    EXPECT_EQ(w.Pixels(), blank);

    // srcCopy paints the character cells in the background colour.
    w.Fill(black);
    RGBBackColor(&yellow);
    TextMode(srcCopy);
    PenAt(3, 20);
    DrawString(kSample);
    EXPECT_EQ(w.At(3, 20 - fi.ascent), w.PixelOf(yellow));
    EXPECT_EQ(w.At(3 + width - 1, 20 + fi.descent - 1), w.PixelOf(yellow));
    EXPECT_EQ(w.At(3, 20 - fi.ascent - 1), w.PixelOf(black));
    EXPECT_EQ(w.At(3 + width, 20 + fi.descent), w.PixelOf(black));
    const Rect cell{short(20 - fi.ascent), 3, short(20 + fi.descent), short(3 + width)};
    // The black letters inside the cells match the surroundings, but the yellow around them
    // reaches the cell edges, so the box of non-black pixels is the full painted area.
    const Rect painted = w.Ink(w.PixelOf(black));
    EXPECT_TRUE(EqualRect(&cell, &painted));

    // srcBic paints the text in the background colour.
    w.Fill(black);
    RGBBackColor(&white);
    TextMode(srcBic);
    PenAt(3, 20);
    DrawString(kSample);
    const Rect bicInk = w.Ink(w.PixelOf(black));
    // Letters need not fill their cells, so the box is not expected to equal the width; more than
    // half of it means that more than the first few letters were drawn.
    EXPECT_GT(bicInk.right - bicInk.left, width / 2);
    bool sawWhite = false;
    for (UInt32 v : w.Pixels()) sawWhite = sawWhite || v == w.PixelOf(white);
    EXPECT_TRUE(sawWhite);

    // grayishTextOr draws no pixel darker than the grey half way to the background.
    w.Fill(white);
    TextMode(grayishTextOr);
    PenAt(3, 20);
    DrawString(kSample);
    // Starts at white, so a blank picture fails the upper limit below. Black text half way to
    // white is 127, or 0x7F, the lower limit; the green byte stands for all three channels of a
    // grey.
    unsigned darkest = 255;
    for (UInt32 v : w.Pixels()) darkest = std::min(darkest, unsigned((v >> 8) & 0xFF));
    EXPECT_GE(darkest, 0x7Fu);
    EXPECT_LT(darkest, 0xC0u);
    TextMode(srcOr);
}

TEST(QDTextDrawing, UnderlineRunsOnePixelBelowTheBaseline) {
    World w(32, 200, 40);
    SetText(kFontIDGeneva, 12, underline);
    PenAt(5, 20);
    DrawString(Str255("ab cd"));
    const short width = StringWidth(Str255("ab cd"));
    const UInt32 black = w.PixelOf(RGBColor{0, 0, 0}), white = w.PixelOf(RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
    // The line must be unbroken from the starting pen to the advanced pen, under the space and the
    // gaps between letters too. The two checks after the loop look at the pixel just outside each
    // end.
    for (int x = 5; x < 5 + width; ++x) EXPECT_EQ(w.At(x, 21), black) << x;
    EXPECT_EQ(w.At(4, 21), white);
    EXPECT_EQ(w.At(5 + width, 21), white);
}

TEST(QDTextDrawing, ClippingAndHiddenPen) {
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    World w(32, 200, 40);
    const UInt32 bg = w.PixelOf(white);
    SetText(kFontIDGeneva, 18, bold);

    // Only the clip rectangle's inside changes.
    const Rect clip{0, 0, 40, 60};
    ClipRect(&clip);
    PenAt(5, 25);
    DrawString(kSample);
    const Rect ink = w.Ink(bg);
    EXPECT_LE(ink.right, 60);
    // Ink close to the limit shows that the text was cut by the clip and did not simply end early.
    EXPECT_GT(ink.right, 50);
    EXPECT_GT(ink.bottom, ink.top);

    // A clip region with a hole keeps the hole clean.
    w.Fill(white);
    RgnHandle outer = NewRgn(), hole = NewRgn();
    SetRectRgn(outer, 0, 0, 200, 40);
    SetRectRgn(hole, 30, 0, 50, 40);
    // The result goes back into outer, leaving columns 0-29 and 50-199 open.
    DiffRgn(outer, hole, outer);
    SetClip(outer);
    PenAt(5, 25);
    DrawString(kSample);
    for (int y = 0; y < 40; ++y)
        for (int x = 30; x < 50; ++x) ASSERT_EQ(w.At(x, y), bg) << x << "," << y;
    EXPECT_GT(w.Ink(bg).right, 100);
    // SetClip copies the region into the port, so both handles can go while that clip is still in
    // force.
    DisposeRgn(outer);
    DisposeRgn(hole);
    // Opens the clip to nearly the whole coordinate plane; otherwise the hole would still cut the
    // drawings that follow.
    const Rect all{-32767, -32767, 32767, 32767};
    ClipRect(&all);

    // Text partly outside the map is cut to it.
    w.Fill(white);
    // Starts left of the map with the baseline near its top; the second string starts near the
    // right side with its baseline below the bottom row, 39. Together they cross all four edges.
    PenAt(-40, 8);
    DrawString(kSample);
    PenAt(150, 45);
    DrawString(kSample);
    EXPECT_NE(w.Ink(bg).bottom, 0);

    // A hidden pen draws nothing but still moves.
    w.Fill(white);
    // HidePen and ShowPen count levels, so they must be paired or the port would stay hidden.
    HidePen();
    PenAt(5, 25);
    DrawString(kSample);
    Point pen;
    GetPen(&pen);
    EXPECT_EQ(pen.h, 5 + StringWidth(kSample));
    ShowPen();
    EXPECT_EQ(w.Ink(bg).bottom, 0);

    // A port without pixels measures and moves the pen but draws nothing.
    GrafPtr bare = CreateNewPort();
    CGrafPtr saved;
    GDHandle savedDevice;
    // Saved because SetPort replaces the current port, and the world's port has to be current
    // again before the bare one is disposed.
    GetGWorld(&saved, &savedDevice);
    SetPort(bare);
    // Font, size and face belong to each port, so the 18 point bold set in the world does not
    // carry over.
    SetText(kFontIDGeneva, 12);
    PenAt(0, 0);
    DrawString(kSample);
    GetPen(&pen);
    EXPECT_EQ(pen.h, StringWidth(kSample));
    SetGWorld(saved, savedDevice);
    DisposePort(bare);
}

TEST(QDTextDrawing, ExtremeSizesAndPositionsStaySafe) {
    World w(16, 120, 60);
    const short sizes[] = {1, 2, 300, 32767, -5};
    for (short size : sizes) {
        SetText(kFontIDGeneva, size, bold | italic | outline | shadow | underline);
        PenAt(10, 50);
        DrawString(kSample);
        const int width = StringWidth(kSample);
        PenAt(32000, 32000);
        DrawString(kSample);
        Point pen;
        GetPen(&pen);
        // Widths differ greatly between these sizes: a width of 500 leaves the pen at 32500, while
        // 1000 would pass the end and stops at 32767.
        EXPECT_EQ(pen.h, std::min(32767, 32000 + width)) << size;  // the pen stops at the end of the plane
        PenAt(-32768, -32768);
        DrawString(kSample);
    }
    // Every byte value draws without harm.
    Str255 all;
    // Fills the string to its limit of 255 with the values 1 to 255; zero is the one byte value
    // left out.
    for (int i = 0; i < 255; ++i) all.append(char(i + 1));
    SetText(kFontIDTimes, 9);
    PenAt(0, 20);
    DrawString(all);
    DrawText(all.data + 1, 0, 255);
    // Checked after all these sizes have been drawn, so the cache has to stay within its limit
    // however many are asked for.
    EXPECT_LE(pv::qd::detail::CachedStrikeCount(), 64u);
}

// UTF-8 text draws Mac Roman characters exactly as the byte calls do, and
// characters Mac Roman lacks as glyphs of their own (a box where the fonts
// have none), never as the '?' a Mac Roman form would show.
TEST(QDTextUtf8, DrawsEveryCharacterAndAgreesWithTheByteCalls) {
    World w(32, 300, 40);
    for (const short font : {short(systemFont), short(kFontIDGeneva)}) {
        SetText(font, 12);
        // Mac Roman text: same width, same pixels.
        w.Fill(RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
        PenAt(10, 25);
        DrawString(kSample);
        // Kept as the model: the UTF-8 call must give the same picture from the same pen position.
        const std::vector<UInt32> asBytes = w.Pixels();
        w.Fill(RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
        PenAt(10, 25);
        pv::qd::DrawUtf8Text(kSampleUtf8);
        EXPECT_EQ(w.Pixels(), asBytes) << font;
        EXPECT_EQ(pv::qd::Utf8TextWidth(kSampleUtf8), StringWidth(kSample));
        Point pen;
        GetPen(&pen);
        EXPECT_EQ(pen.h, 10 + StringWidth(kSample));

        // "写真.jpg": the name's own characters come before an unchanged ".jpg".
        const std::string name = "\xE5\x86\x99\xE7\x9C\x9F.jpg";
        const short nameWidth = pv::qd::Utf8TextWidth(name);
        const short cjk = pv::qd::Utf8TextWidth("\xE5\x86\x99\xE7\x9C\x9F");
        EXPECT_GT(cjk, 0);
        // The widths simply add up, so the extension starts exactly at the first part's width. The
        // pixel comparison below depends on that.
        EXPECT_EQ(nameWidth, cjk + TextWidth(".jpg", 0, 4));
        w.Fill(RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
        PenAt(10, 25);
        pv::qd::DrawUtf8Text(name);
        const std::vector<UInt32> shown = w.Pixels();
        w.Fill(RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
        PenAt(10, 25);
        DrawText("??.jpg", 0, 6);
        EXPECT_NE(w.Pixels(), shown) << "the name shows as question marks";
        // The extension's pixels are those DrawText gives at the same place.
        w.Fill(RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
        // Draws the extension alone where it falls in the full name, so the two pictures can be
        // compared column by column.
        PenAt(short(10 + cjk), 25);
        DrawText(".jpg", 0, 4);
        const std::vector<UInt32> ext = w.Pixels();
        int inkInNameCells = 0;
        for (int y = 0; y < w.H(); ++y)
            for (int x = 0; x < w.W(); ++x) {
                const std::size_t i = std::size_t(y) * std::size_t(w.W()) + std::size_t(x);
                // From the extension's start on, the pictures must be identical. To the left of
                // it, a difference counts as ink of the name's own characters.
                if (x >= 10 + cjk) EXPECT_EQ(shown[i], ext[i]) << x << "," << y;
                else if (shown[i] != ext[i]) ++inkInNameCells;
            }
        EXPECT_GT(inkInNameCells, 10) << "the characters without a Mac Roman form draw nothing";
        // With the wide face of scripts/setup, each character has its own
        // glyph; a missing glyph would draw the same box for both.
        if (std::filesystem::exists("/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf")) {
            std::vector<UInt32> glyphs[2];
            const char* chars[2] = {"\xE5\x86\x99", "\xE7\x9C\x9F"};
            // Both characters are drawn from the same pen position, so the pictures can differ
            // only through the glyphs.
            for (int k = 0; k < 2; ++k) {
                w.Fill(RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
                PenAt(10, 25);
                pv::qd::DrawUtf8Text(chars[k]);
                glyphs[k] = w.Pixels();
            }
            EXPECT_NE(glyphs[0], glyphs[1]) << "the two characters draw the same missing-glyph box";
        }
    }
    // Malformed bytes and control characters neither crash nor move the pen oddly.
    EXPECT_GT(pv::qd::Utf8TextWidth("a\xFF\xC3"), 0);
    EXPECT_EQ(pv::qd::Utf8TextWidth(std::string("\x01\x02", 2)), 0);
    EXPECT_EQ(pv::qd::Utf8TextWidth(""), 0);
}

// A name in any script is shortened between whole characters, to the width
// given, keeping its start (end truncation) or both ends (middle), as
// TruncString does with a Mac Roman text of the same characters.
TEST(QDTextUtf8, TruncationCutsBetweenWholeCharacters) {
    World w(32, 300, 40);
    SetText(kFontIDGeneva, 9);
    // Mixes one-, two- and three-byte characters and holds an ellipsis of its own. The literal is
    // split after \x9F and \xBC because the e and b that follow are hex digits and would be read
    // into the escape.
    const std::string name = "Stra\xC3\x9F" "e nach \xE6\x9D\xB1\xE4\xBA\xAC \xE2\x80\xA6 \xC3\xBC" "ber dreiundsechzig Bytes.jpg";
    const std::string ellipsis = "\xE2\x80\xA6";
    std::string same = name;
    // The limit is inclusive: a name exactly as wide as the space given is left untouched.
    EXPECT_EQ(pv::qd::TruncUtf8Text(pv::qd::Utf8TextWidth(name), same, truncMiddle), notTruncated);
    EXPECT_EQ(same, name);
    // A cut inside a character leaves bytes that do not survive the trip through UTF-16. The
    // search for EF BF BD also catches a replacement character already in the text, which would
    // survive it.
    const auto whole = [](const std::string& s) {
        std::u16string u = pv::text::Utf8ToUtf16(s);
        return pv::text::Utf16ToUtf8(u) == s && s.find("\xEF\xBF\xBD") == std::string::npos;
    };
    for (const short width : {short(30), short(60), short(100), short(150)}) {
        SCOPED_TRACE(width);
        std::string middle = name, end = name;
        EXPECT_EQ(pv::qd::TruncUtf8Text(width, middle, truncMiddle), truncated);
        EXPECT_EQ(pv::qd::TruncUtf8Text(width, end, truncEnd), truncated);
        for (const std::string* t : {&middle, &end}) {
            EXPECT_LE(pv::qd::Utf8TextWidth(*t), width);
            EXPECT_TRUE(whole(*t)) << *t;
            EXPECT_NE(t->find(ellipsis), std::string::npos);
        }
        // The middle form keeps the extension; the end form the start.
        if (width >= 60) EXPECT_EQ(middle.substr(middle.size() - 4), ".jpg");
        EXPECT_EQ(end.substr(end.size() - ellipsis.size()), ellipsis);
        // Without its closing ellipsis, the end form must be an exact prefix of the name.
        EXPECT_EQ(name.compare(0, end.size() - ellipsis.size(), end, 0, end.size() - ellipsis.size()), 0);
        // Nothing more fits: one character more is too wide.
        const std::size_t cut = end.size() - ellipsis.size();
        // Steps over the next character's first byte; the loop then passes its continuation bytes,
        // which have the form 10xxxxxx. For ß, C3 9F, it moves past 9F and stops at the e.
        std::size_t next = cut + 1;
        while (next < name.size() && (static_cast<unsigned char>(name[next]) & 0xC0) == 0x80) ++next;
        EXPECT_GT(pv::qd::Utf8TextWidth(name.substr(0, next) + ellipsis), width);
    }
    std::string tiny = name;
    // One pixel cannot hold even the ellipsis, so the call reports an error and empties the string
    // instead of leaving it too wide.
    EXPECT_EQ(pv::qd::TruncUtf8Text(1, tiny, truncEnd), truncErr);
    EXPECT_TRUE(tiny.empty());
    // Mac Roman characters only: the same text as TruncString gives.
    Str255 roman(pv::text::Utf8ToMacRoman(kSampleUtf8));
    std::string utf8 = kSampleUtf8;
    TruncString(50, roman, truncMiddle);
    pv::qd::TruncUtf8Text(50, utf8, truncMiddle);
    // The Mac Roman result is converted to UTF-8 for the comparison, as the two forms encode ö, ß
    // and the ellipsis with different bytes.
    EXPECT_EQ(utf8, pv::text::MacRomanToUtf8(roman.view()));
}

}  // namespace
