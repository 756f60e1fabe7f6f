// The interface's text output: the internal font list, centred text made to
// fit, aligned and rotated text, wrapped boxes with justification, and
// styled text in a colour, all drawn through a recording port.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bridges/PrvControls.h"
#include "bridges/PrvTextDrawing.h"
#include "foundation/InternalFonts.h"
#include "platform/corefoundation/CFString.h"
#include "platform/files/Files.h"
#include "platform/quickdraw/QuickDraw.h"
#include "records/Globals.h"
#include "support/recording_port.h"
#include "support/temp_dir.h"

namespace {

using pvtest::RecordingPort;

constexpr char kEllipsis = char(0xC9);

struct Box {
    SInt32 left = 32767, top = 32767, right = -1, bottom = -1;
    bool Empty() const { return right < 0; }
};

// The extent of the pixels that are not white in the port's world.
Box Ink(GWorldPtr world) {
    Box b;
    PixMapHandle pm = GetGWorldPixMap(world);
    const Rect r = (*pm)->bounds;
    const UInt8* base = reinterpret_cast<const UInt8*>((*pm)->baseAddr);
    for (SInt32 y = 0; y < r.bottom - r.top; ++y)
        for (SInt32 x = 0; x < r.right - r.left; ++x) {
            const UInt8* p = base + y * (*pm)->rowBytes + x * 4;
            if (p[1] > 0x80 && p[2] > 0x80 && p[3] > 0x80) continue;
            b.left = std::min(b.left, x);
            b.right = std::max(b.right, x);
            b.top = std::min(b.top, y);
            b.bottom = std::max(b.bottom, y);
        }
    return b;
}

TEST(InternalFontList, EntriesBoundsAndLanguage) {
    Initinternalfontlist();
    Str255 name("x");
    for (SInt32 outside : {-1, 4}) {
        EXPECT_EQ(Internalfontholen(outside), 0) << outside;
        Internalfontstrholen(outside, name);
        EXPECT_TRUE(name.empty()) << outside;
    }
    Internalfontstrholen(0, name);
    EXPECT_EQ(name, "Geneva");
    EXPECT_EQ(Internalfontholen(0), kFontIDGeneva);
    EXPECT_EQ(G_Language, 5) << "the shipped country code is US";

    struct Case {
        const char* font;
        const char* country;
        SInt16 language;
    };
    const Case cases[] = {{"Osaka", "FR", 1}, {"oSaKa", "US", 1}, {"BEIJING", "", 2}, {"taipei", "", 3},
                          {"Geneva", "US", 5}, {"Geneva", "FR", 4}, {"Geneva", "us", 0}, {"", "", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(InternalLanguageCode(Str255(c.font), Str255(c.country)), c.language) << c.font << "/" << c.country;
}

TEST(TextOutput, CentredTextFitsCondensesCutsOrShrinks) {
    RecordingPort port(600, 200);
    TextFont(kFontIDGeneva);
    TextSize(12);
    const Str255 kurz("Hello");
    Textzentriertausgeben(100, 300, 50, kurz, truncEnd, false);
    ASSERT_EQ(port.texts.size(), 1u);
    const short breite = StringWidth(kurz);
    EXPECT_EQ(port.texts[0].pen.h, 100 + (200 - breite) / 2);
    EXPECT_EQ(port.texts[0].face, normal);
    EXPECT_EQ(GetPortTextFace(port.World()), normal);

    // Too wide: condensed, then cut in the middle with an ellipsis.
    const Str255 lang("A very long name that never fits in the narrow column");
    port.texts.clear();
    Textzentriertausgeben(0, 80, 50, lang, truncMiddle, true);
    ASSERT_EQ(port.texts.size(), 1u);
    EXPECT_EQ(port.texts[0].face, italic | condense);
    EXPECT_NE(port.texts[0].text.find(kEllipsis), std::string::npos);
    EXPECT_EQ(port.texts[0].text.front(), 'A');
    EXPECT_EQ(port.texts[0].text.back(), 'n');
    EXPECT_LE(port.texts[0].end - port.texts[0].pen.h, 80);
    EXPECT_EQ(GetPortTextFace(port.World()), normal);

    // Shrinking: tried down to 8 points and drawn at 8 even when still too
    // wide; a string that fits at 10 is drawn at 10; the size is 12 again.
    port.texts.clear();
    Textzentriertausgeben(0, 40, 50, lang, kTextShrinkToFit, false);
    ASSERT_EQ(port.texts.size(), 1u);
    EXPECT_EQ(port.texts[0].size, 8);
    EXPECT_EQ(port.texts[0].text, lang.str());
    EXPECT_EQ(GetPortTextSize(port.World()), 12);
    const Str255 mittel("Medium text");
    TextFace(condense);
    TextSize(10);
    const short at10 = StringWidth(mittel);
    TextSize(11);
    const short at11 = StringWidth(mittel);
    TextSize(12);
    TextFace(normal);
    ASSERT_LT(at10, at11);
    port.texts.clear();
    Textzentriertausgeben(0, at10 + 1, 50, mittel, kTextShrinkToFit, false);
    ASSERT_EQ(port.texts.size(), 1u);
    EXPECT_EQ(port.texts[0].size, 10);
    EXPECT_EQ(GetPortTextSize(port.World()), 12);
}

// A centred name of a file (a storyboard cell's caption) shows the file's
// whole name: its stand-in name resolved, a name given as UTF-8 as it is;
// one too wide is condensed and cut by whole characters.
TEST(TextOutput, CentredFileNamesOfAnyScript) {
    pvtest::TempDir dir;
    const std::string name = "\xE5\x86\x99\xE7\x9C\x9F \xE5\xA4\x8F\xE4\xBC\x91\xE3\x81\xBF.jpg";
    const std::string path = dir.String() + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    FSSpec spec{};
    ASSERT_EQ(pv::files::PathToSpec(path, spec), noErr);
    ASSERT_NE(spec.name.str(), name);
    RecordingPort port(600, 200);
    TextFont(kFontIDGeneva);
    TextSize(12);
    for (const Str255& text : {Str255(spec.name), Str255(name)}) {
        port.texts.clear();
        Textzentriertausgeben(100, 400, 50, text, truncMiddle, false);
        ASSERT_EQ(port.texts.size(), 1u);
        EXPECT_EQ(port.texts[0].text, name);
        EXPECT_EQ(port.texts[0].face, normal);
        EXPECT_EQ(port.texts[0].pen.h, 100 + (300 - pv::qd::Utf8TextWidth(name)) / 2);
    }
    port.texts.clear();
    Textzentriertausgeben(0, 40, 50, Str255(spec.name), truncMiddle, false);
    ASSERT_EQ(port.texts.size(), 1u);
    const std::string& cut = port.texts[0].text;
    EXPECT_EQ(port.texts[0].face, condense);
    EXPECT_EQ(cut.substr(0, 3), name.substr(0, 3));
    EXPECT_NE(cut.find("\xE2\x80\xA6"), std::string::npos) << cut;
    EXPECT_EQ(cut.back(), 'g');
    EXPECT_LE(port.texts[0].end - port.texts[0].pen.h, 40);
    EXPECT_EQ(GetPortTextFace(port.World()), normal);
}

TEST(TextOutput, AlignedAndRotatedText) {
    RecordingPort port(400, 400);
    TextFont(kFontIDGeneva);
    const Str255 text("Upward");
    // Angle 0, right and top alignment: the right end at x, the baseline at
    // y + ascent + descent.
    Textformatiertausgeben(300, 100, 2, 2, 0.0, 18, text);
    ASSERT_EQ(port.texts.size(), 1u);
    FontInfo fi{};
    GetFontInfo(&fi);
    EXPECT_EQ(port.texts[0].end, 300);
    EXPECT_EQ(port.texts[0].pen.v, 100 + fi.ascent + fi.descent);

    // A quarter turn: the text reads upward from (x, y), so its ink is a
    // tall narrow band above the point and just left of it.
    Rect all{};
    GetPortBounds(port.World(), &all);
    EraseRect(&all);
    port.texts.clear();
    Textformatiertausgeben(200, 300, 0, 0, M_PI / 2, 18, text);
    const Box ink = Ink(port.World());
    ASSERT_FALSE(ink.Empty());
    const SInt32 w = StringWidth(text);
    EXPECT_GT(ink.bottom - ink.top, 2 * (ink.right - ink.left));
    EXPECT_NEAR(ink.bottom, 300, 4);
    EXPECT_NEAR(ink.top, 300 - w, 4);
    EXPECT_LE(ink.right, 200 + fi.descent + 2);
    EXPECT_GE(ink.left, 200 - fi.ascent - 2);

    // A half turn: upside down, reading leftward from (x, y), the glyphs
    // hanging below the baseline.
    EraseRect(&all);
    port.texts.clear();
    Textformatiertausgeben(200, 300, 0, 0, M_PI, 18, text);
    const Box turned = Ink(port.World());
    ASSERT_FALSE(turned.Empty());
    EXPECT_GT(turned.right - turned.left, 2 * (turned.bottom - turned.top));
    EXPECT_NEAR(turned.right, 200, 4);
    EXPECT_NEAR(turned.left, 200 - w, 4);
    EXPECT_GE(turned.top, 300 - fi.descent - 2);
    EXPECT_LE(turned.bottom, 300 + fi.ascent + 2);
}

TEST(TextOutput, ContextTextTurnsAboutItsPoint) {
    constexpr int kSize = 200;
    std::vector<UInt8> pixels(kSize * kSize * 4, 0xFF);
    CGColorSpaceRef rgb = CGColorSpaceCreateDeviceRGB();
    CGContextRef c = CGBitmapContextCreate(pixels.data(), kSize, kSize, 8, kSize * 4, rgb, kCGImageAlphaNoneSkipFirst);
    ASSERT_NE(c, nullptr);
    CGContextSetRGBFillColor(c, 0, 0, 0, 1);
    Cgdrawtext(100, 120, 90, Str255("Upward"), c, kSize, Str255("Geneva"), 24);
    CGContextRelease(c);
    CGColorSpaceRelease(rgb);
    Box ink;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            if (pixels[std::size_t((y * kSize + x) * 4 + 2)] > 0x80) continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    ASSERT_FALSE(ink.Empty());
    // A quarter turn counter-clockwise about (100, 120) top-down: the text
    // runs upward from there, its glyphs left of the line x = 100.
    EXPECT_GT(ink.bottom - ink.top, 2 * (ink.right - ink.left));
    EXPECT_NEAR(ink.bottom, 120, 3);
    EXPECT_LE(ink.right, 108);
    EXPECT_GE(ink.left, 70);
}

TEST(TextBox, JustifiedLinesStretchExceptTheLastAndThoseEndedByReturn) {
    RecordingPort port(400, 400);
    TextFont(kFontIDGeneva);
    TextSize(12);
    const std::string text =
        "The quick brown fox jumps over the lazy dog and keeps running far away.\r"
        "A new paragraph follows here with enough words to wrap twice in the box.";
    const Rect box{10, 20, 300, 170};
    SInt32 last = 0, height = 0;
    const SInt32 lines = PrvDrawTextBox(text.data(), SInt32(text.size()), box, kPrvTextBoxJustified, 0, &last, &height);
    ASSERT_EQ(SInt32(port.texts.size()), lines);
    ASSERT_GE(lines, 4);
    for (std::size_t i = 0; i < port.texts.size(); ++i) {
        const auto& t = port.texts[i];
        const bool paragraphEnd = i + 1 == port.texts.size() || text.find(t.text + "\r") != std::string::npos;
        EXPECT_EQ(t.pen.h, box.left) << t.text;
        if (paragraphEnd) {
            EXPECT_EQ(t.spaceExtra, 0) << "unstretched: " << t.text;
            EXPECT_LT(t.end, box.right - 2) << t.text;
        } else {
            EXPECT_GT(t.spaceExtra, 0) << t.text;
            EXPECT_NEAR(t.end, box.right, 1) << t.text;
        }
    }
    EXPECT_EQ(last, port.texts.back().pen.v);
    EXPECT_EQ(GetPortGrafProcs(port.World())->textProc != nullptr, true);
    EXPECT_EQ(port.World()->spExtra, 0);

    // A box too short for the text: all lines counted, only those inside drawn.
    port.texts.clear();
    const Rect kurz{0, 20, 30, 170};
    FontInfo fi{};
    GetFontInfo(&fi);
    const SInt32 alle = PrvDrawTextBox(text.data(), SInt32(text.size()), kurz, teFlushLeft, 20, &last, &height);
    EXPECT_EQ(alle, lines);
    EXPECT_EQ(height, 20);
    ASSERT_FALSE(port.texts.empty());
    EXPECT_EQ(port.texts[0].pen.v, 20 + fi.leading);
    EXPECT_LT(SInt32(port.texts.size()), alle);
    EXPECT_EQ(last, 20 + fi.leading + (alle - 1) * 20);

    // Right and centred alignment place the visible text.
    port.texts.clear();
    const std::string eins = "short";
    PrvDrawTextBox(eins.data(), SInt32(eins.size()), box, teFlushRight, 0, nullptr, nullptr);
    PrvDrawTextBox(eins.data(), SInt32(eins.size()), box, teCenter, 0, nullptr, nullptr);
    ASSERT_EQ(port.texts.size(), 2u);
    EXPECT_EQ(port.texts[0].end, box.right);
    EXPECT_NEAR((port.texts[1].pen.h + port.texts[1].end) / 2.0, (box.left + box.right) / 2.0, 1.0);
}

TEST(StyledText, AtMost101LinesInTheColourGiven) {
    RecordingPort port(500, 400);
    std::string words;
    for (int i = 0; i < 150; ++i) words += "word" + std::to_string(i) + " ";
    CFStringRef s = CFStringCreateWithCString(nullptr, words.c_str(), kCFStringEncodingUTF8);
    const Rect box{0, 0, 400, 60};
    const RGBColor orange{65535, 32768, 0};
    // Lines only a word wide: 150 words give 100 breaks and a 101st line
    // with all the rest.
    EXPECT_EQ(PrvDrawTextATSUI(port.World(), s, box, 0, 5, 20, 3, kFontIDGeneva, 12, 0, orange), noErr);
    EXPECT_EQ(port.texts.size(), 101u);
    EXPECT_EQ(port.texts.front().text, "word0 ");
    EXPECT_EQ(port.texts.front().pen.v, 20);
    EXPECT_EQ(port.texts.back().text.rfind("word100 ", 0), 0u);
    EXPECT_NE(port.texts.back().text.find("word149"), std::string::npos);
    // The ink is orange, not the pure red of a colour cut to full components.
    bool orangeSeen = false;
    PixMapHandle pm = GetGWorldPixMap(port.World());
    const UInt8* base = reinterpret_cast<const UInt8*>((*pm)->baseAddr);
    for (int y = 0; y < 40 && !orangeSeen; ++y)
        for (int x = 0; x < 100 && !orangeSeen; ++x) {
            const UInt8* p = base + y * (*pm)->rowBytes + x * 4;
            orangeSeen = p[1] == 0xFF && p[2] >= 0x70 && p[2] <= 0x90 && p[3] == 0;
        }
    EXPECT_TRUE(orangeSeen);
    RGBColor fore{};
    GetForeColor(&fore);
    EXPECT_EQ(fore.red, 0);
    CFRelease(s);

    port.texts.clear();
    CFStringRef leer = CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8);
    EXPECT_EQ(PrvDrawTextATSUI(port.World(), leer, box, 0, 5, 20, 3, kFontIDGeneva, 12, 0, orange), noErr);
    EXPECT_TRUE(port.texts.empty());
    CFRelease(leer);
    EXPECT_EQ(PrvDrawTextATSUI(port.World(), nullptr, box, 0, 5, 20, 3, kFontIDGeneva, 12, 0, orange), noErr);
    std::string shown;
    for (const auto& t : port.texts) {
        shown += t.text;
        EXPECT_EQ(t.pen.v, 20) << "line height 0";
    }
    EXPECT_EQ(shown, "CFStringRef is null!");
    PrvTextStyleRef style = nullptr;
    EXPECT_EQ(PrvDrawWrappedTextATSUI(nullptr, style, 0, 0, 10, 100), -50);
}

}  // namespace
