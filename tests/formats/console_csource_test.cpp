// The C source for handheld consoles: what it holds for indexed, direct
// and tiled pictures, that a C compiler accepts it, and that a failed
// write fails.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/core/FormatOptionDialogs.h"
#include "platform/files/WriteFailure.h"
#include "prefs/Parameterrec.h"
#include "prefs/SettingsRecords.h"
#include "iff_support.h"
#include "reader_messages.h"
#include "support/writer_fixture.h"

namespace {

const char* const kCc = "/usr/bin/cc";

class ConsoleSource : public pvtest::WriterTest {
protected:
    void SetUp() override {
        WriterTest::SetUp();
        if (G_prefstrptr) {
            altername_ = G_prefstrptr->str[kBytearraynameslot];
            G_prefstrptr->str[kBytearraynameslot] = Str255();
        }
        Parameterrec& p = *G_origingParameterPtr;
        p.Saveimagelabonly8bit = p.Savebytearraytile = p.Savebytearraywriteonlyusedcolors = 0;
        p.Savebytearraybyteorder = p.Savebytearraybgrorder = 0;
    }
    void TearDown() override {
        if (G_prefstrptr) G_prefstrptr->str[kBytearraynameslot] = altername_;
        WriterTest::TearDown();
    }
    // Writes the image under `name`; its text, empty when the write failed.
    std::string Schreiben(Bildrec* b, const std::string& name) {
        if (!Ndagbaeinpacken(b, b->Bildgworld, b->Bildbreite, b->Bildhoehe, Spec(name), 1, nullptr, Str255(name)))
            return {};
        std::ifstream in(Pfad(name));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The numbers of the array whose declaration contains `array`.
    static std::vector<UInt32> Woerter(const std::string& text, const std::string& array) {
        std::vector<UInt32> w;
        const std::size_t a = text.find(array);
        if (a == std::string::npos) return w;
        std::size_t p = text.find('\n', a) + 1;
        const std::size_t ende = text.find("};", p);
        while ((p = text.find("0x", p)) != std::string::npos && p < ende) {
            w.push_back(UInt32(std::stoul(text.substr(p + 2, 4), nullptr, 16)));
            p += 6;
        }
        return w;
    }
    Str255 altername_;
};

TEST_F(ConsoleSource, IndexedDirectAndTiledPicturesCompile) {
    Parameterrec& p = *G_origingParameterPtr;
    // 4 x 2 indexed without tiling: words hold pixels 0 and 2 in their low
    // bytes (byte order 0); the palette follows.
    Bildrec* vier = Behalten(pvtest::Testbild(4, 2, 8, [](SInt32 x, SInt32 y) { return UInt32(10 + x + 4 * y); }));
    const std::string a = Schreiben(vier, "my picture.h");
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a.rfind("//byte order: big endian\n//color zero is transparent\n\n//dimension data\n", 0), 0u);
    EXPECT_NE(a.find("#define my_picture_WIDTH\t4\n#define my_picture_HEIGHT\t2\n\n"), std::string::npos);
    const std::vector<UInt32> w = Woerter(a, "my_pictureData[]");
    ASSERT_EQ(w.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(w[std::size_t(i)] & 0xFF, UInt32(1 + 2 * i)) << i;
    EXPECT_EQ(w[0] >> 8, 2u);
    const std::vector<UInt32> palette = Woerter(a, "my_picturePalette[]");
    ASSERT_EQ(palette.size(), 256u);
    // Entry 1 is colour 10 of the image: (10, 114, 245) as xRRRRRGGGGGBBBBB.
    EXPECT_EQ(palette[1], (10u >> 3) << 10 | (114u >> 3) << 5 | (245u >> 3));

    // 32 bits: one colour per word, bit 15 from the alpha byte, no palette.
    Bildrec* farbe = Behalten(pvtest::Testbild(3, 2, 32, [](SInt32 x, SInt32) {
        return (x == 1 ? 0xFF000000u : 0u) | 0x00F80800u | UInt32(x * 8);
    }));
    const std::string d = Schreiben(farbe, "direct.h");
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(d.find("byte order"), std::string::npos);
    EXPECT_EQ(d.find("Palette"), std::string::npos);
    EXPECT_NE(d.find("// 15 bit color + alpha ABBBBBGGGGGRRRRR\n//dimension data\n"), std::string::npos);
    const std::vector<UInt32> dw = Woerter(d, "directData[]");
    ASSERT_EQ(dw.size(), 6u);
    EXPECT_EQ(dw[0], (1u << 5) | 31u);
    EXPECT_EQ(dw[1], 0x8000u | (1u << 10) | (1u << 5) | 31u);

    // Only the colours shown: the reserved entry and two colours, pixels 1
    // and 2; bgr order and tiles of 2 x 2.
    p.Savebytearraywriteonlyusedcolors = 1;
    p.Savebytearraybgrorder = 1;
    p.Savebytearraytile = 1;
    p.Savebytearrayxsize = p.Savebytearrayysize = 2;
    Bildrec* zwei = Behalten(pvtest::Testbild(4, 2, 8, [](SInt32 x, SInt32) { return x < 2 ? 40u : 90u; }));
    const std::string u = Schreiben(zwei, "used.h");
    EXPECT_NE(u.find("//only used colors written (3)\n//tiling grid: 2x2\n"), std::string::npos);
    EXPECT_EQ(Woerter(u, "usedData[]"), (std::vector<UInt32>{0x0101, 0x0101, 0x0202, 0x0202}));
    const std::vector<UInt32> up = Woerter(u, "usedPalette[]");
    ASSERT_EQ(up.size(), 3u);
    EXPECT_EQ(up[1], (215u >> 3) << 10 | ((40u * 37 % 256) >> 3) << 5 | (40u >> 3));

    // A tile that does not divide the picture: message 251, tiles of 2 x 1.
    p.Savebytearraywriteonlyusedcolors = 0;
    p.Savebytearrayxsize = 4;
    Bildrec* sechs = Behalten(pvtest::Testbild(6, 2, 4, [](SInt32 x, SInt32) { return UInt32(x); }));
    std::string t;
    {
        pvtest::Messages meldungen;
        t = Schreiben(sechs, "six.h");
        EXPECT_NE(meldungen.Text().find(pvtest::Message(251, "")), std::string::npos);
    }
    EXPECT_EQ(t.find("tiling grid"), std::string::npos);
    EXPECT_EQ(Woerter(t, "sixData[]").size(), 6u);

    // An odd width is padded to even in indexed mode.
    p.Savebytearraytile = 0;
    Bildrec* ungerade = Behalten(pvtest::Testbild(5, 1, 1, [](SInt32 x, SInt32) { return UInt32(x & 1); }));
    const std::string o = Schreiben(ungerade, "9odd.h");
    EXPECT_NE(o.find("#define _9odd_WIDTH\t6\n"), std::string::npos);
    EXPECT_EQ(Woerter(o, "_9oddData[]").size(), 3u);

    // Each compiles where u16 is the console's 16-bit type.
    if (!pvtool::Vorhanden(kCc)) GTEST_SKIP() << "no C compiler";
    for (const char* name : {"my picture.h", "direct.h", "used.h", "six.h", "9odd.h"}) {
        const std::string c = Pfad(std::string(name) + ".c");
        std::ofstream(c) << "typedef unsigned short u16;\n#include \"" << name << "\"\n";
        EXPECT_TRUE(pvtool::Ausfuehren({kCc, "-fsyntax-only", "-Wall", "-Werror", c})) << name;
    }
}

TEST_F(ConsoleSource, FailedWriteFails) {
    Bildrec* b = Behalten(pvtest::Testbild(64, 64, 8, [](SInt32 x, SInt32 y) { return UInt32(x ^ y); }));
    pv::files::InjectWriteFailureAfter(100);
    EXPECT_EQ(Schreiben(b, "full.h"), "");
    pv::files::ClearWriteFailureInjection();
    EXPECT_FALSE(std::filesystem::exists(Pfad("full.h")));
}

}  // namespace
