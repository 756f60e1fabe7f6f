// Rows of every depth turned into 32-bit pixels, whole buffers converted,
// and palette files read (through the bounded reader, short files refused
// with a message) and written (exact bytes, type, Finder text, flags).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "foundation/Alerts.h"
#include "foundation/FileHelpers.h"
#include "foundation/Offscreen.h"
#include "foundation/file_sandbox.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "processing/PaletteFiles.h"
#include "raw_pixels.h"

namespace {

using Argb = std::array<UInt8, 4>;

// Gives every index its own colour: red is i, green is 255 - i, blue is i * 7 modulo 256.
// Multiplying by 257 repeats the byte in both halves of the 16-bit channel, so 255 becomes 65,535
// and the high byte alone gives the value back. Entry 10 is 10, 245, 70 in bytes.
std::array<RGBColor, 256> Palette() {
    std::array<RGBColor, 256> p{};
    for (int i = 0; i < 256; ++i)
        p[std::size_t(i)] = RGBColor{static_cast<unsigned short>(i * 257), static_cast<unsigned short>((255 - i) * 257),
                                     static_cast<unsigned short>(((i * 7) & 255) * 257)};
    return p;
}
// The same entry as the four bytes of a 32-bit pixel: a zero byte, then red, green and blue. The
// formulas repeat those of Palette() and have to change together with them, or the expected pixels
// no longer match the palette passed in.
Argb Eintrag(int i) { return {0, UInt8(i), UInt8(255 - i), UInt8((i * 7) & 255)}; }

TEST(RowConversion, EveryDepth) {
    const auto palette = Palette();
    struct Fall {
        const char* was;
        SInt32 tiefe;
        std::vector<UInt8> quelle;
        SInt32 pixel;
        bool transparent;
        SInt32 index;
        std::vector<Argb> soll;
    };
    // The source bytes can be read off by hand. 0x1B is 00 01 10 11, so 2-bit pixels give entries
    // 0 to 3 in order. 0x4210 holds 16 in each 5-bit channel, which widens to 16 * 8 + 16 / 4 =
    // 132.
    const Fall faelle[] = {
        {"1 bit, most significant first", 1, {0x80}, 8, false, 0,
         {Eintrag(1), Eintrag(0), Eintrag(0), Eintrag(0), Eintrag(0), Eintrag(0), Eintrag(0), Eintrag(0)}},
        {"1 bit, pixel count ends the row", 1, {0xFF}, 3, false, 0, {Eintrag(1), Eintrag(1), Eintrag(1)}},
        {"2 bits", 2, {0x1B}, 4, false, 0, {Eintrag(0), Eintrag(1), Eintrag(2), Eintrag(3)}},
        {"4 bits, high nibble first", 4, {0xA5, 0x0F}, 4, false, 0, {Eintrag(10), Eintrag(5), Eintrag(0), Eintrag(15)}},
        {"8 bits", 8, {200, 3}, 2, false, 0, {Eintrag(200), Eintrag(3)}},
        {"8 bits, transparent index turns white", 8, {7, 8, 7}, 3, true, 7,
         {{0, 255, 255, 255}, Eintrag(8), {0, 255, 255, 255}}},
        {"16 bits, full and middle channels", 16, {0x7F, 0xFF, 0x42, 0x10}, 2, false, 0,
         {{0, 255, 255, 255}, {0, 132, 132, 132}}},
        {"16 bits, top bit ignored", 16, {0x80, 0x1F}, 1, false, 0, {{0, 0, 0, 255}}},
        {"32 bits copied", 32, {1, 2, 3, 4, 5, 6, 7, 8}, 2, false, 0, {{1, 2, 3, 4}, {5, 6, 7, 8}}},
    };
    for (const Fall& f : faelle) {
        // Eight spare bytes of 0xEE follow the expected pixels, and the first of them is checked
        // after the call. In the case with three pixels from 0xFF, the source byte still has five
        // set bits, so ignoring the pixel count would overwrite it.
        std::vector<UInt8> ziel(4 * f.soll.size() + 8, 0xEE);
        Bitmapnach32bit(f.tiefe, palette.data(), f.quelle.data(), ziel.data(), SInt32(f.quelle.size()), f.transparent,
                        f.index, f.pixel);
        for (std::size_t i = 0; i < f.soll.size(); ++i)
            for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(ziel[4 * i + k], f.soll[i][k]) << f.was << " pixel " << i;
        EXPECT_EQ(ziel[4 * f.soll.size()], 0xEE) << f.was << ": nothing beyond the pixels";
    }
    // An entry of the transparent colour at another index keeps its colour.
    auto gleich = palette;
    // Entries 5 and 7 now hold the same colour, while only index 7 is passed as transparent. Pixel
    // 5 must keep that colour and pixel 7 must turn white, so the comparison has to be made on the
    // index.
    gleich[5] = gleich[7];
    std::vector<UInt8> ziel(8);
    const UInt8 quelle[2] = {5, 7};
    Bitmapnach32bit(8, gleich.data(), quelle, ziel.data(), 2, true, 7, 2);
    EXPECT_EQ(Argb({ziel[0], ziel[1], ziel[2], ziel[3]}), Eintrag(7));
    EXPECT_EQ(Argb({ziel[4], ziel[5], ziel[6], ziel[7]}), (Argb{0, 255, 255, 255}));
}

TEST(RowConversion, WholeBufferAndOutOfMemory) {
    const auto palette = Palette();
    // A width of 13 leaves the last byte of a row partly used at 1 bit and at 4 bits, so the
    // conversion must stop inside a byte and begin the next row at its own start.
    for (const int tiefe : {1, 4, 8, 16}) {
        SCOPED_TRACE(tiefe);
        GWorldPtr gw = nullptr;
        CTabHandle tab = nullptr;
        ASSERT_EQ(Prvnewgworldandctab(&gw, 13, 5, SInt16(tiefe), palette.data(), &tab), 0);
        // The raw values run from 0 to 12 * 3 + 4 = 40 and are cut to what the depth can hold. At
        // 4 bits 40 becomes 8; at 16 bits it stays 40, which is green 1 and blue 8.
        for (SInt32 y = 0; y < 5; ++y)
            for (SInt32 x = 0; x < 13; ++x) pvtest::Rohwertsetzen(gw, x, y, UInt32(x * 3 + y) % (tiefe == 16 ? 32768u : 1u << tiefe));
        GWorldPtr alt = gw;
        SInt32 t = tiefe;
        // The conversion has to fail while the injection is active and must leave both the buffer
        // pointer and the depth as they were. The injection is cleared before the checks, so the
        // second attempt can allocate again.
        pv::memory::InjectAllocationFailureAfter(0);
        const OSErr fehler = Pvconvertgworldto32bit(gw, t, palette.data(), false, 0);
        pv::memory::ClearFailureInjection();
        EXPECT_NE(fehler, noErr);
        EXPECT_EQ(gw, alt);
        EXPECT_EQ(t, tiefe);
        // This converts the very buffer that the failed attempt was given. The pixel comparison
        // below therefore also shows that the failure did not damage its contents.
        ASSERT_EQ(Pvconvertgworldto32bit(gw, t, palette.data(), false, 0), noErr);
        EXPECT_EQ(t, 32);
        EXPECT_EQ(PrvGetPixelDepth(gw), 32);
        for (SInt32 y = 0; y < 5; ++y)
            for (SInt32 x = 0; x < 13; ++x) {
                const UInt32 v = UInt32(x * 3 + y) % (tiefe == 16 ? 32768u : 1u << tiefe);
                UInt32 soll;
                if (tiefe == 16) {
                    // Widens 5 bits to 8 by repeating the top bits at the bottom, so that the ends
                    // of the range are reached: 0 stays 0, 1 becomes 8 and 31 becomes 248 + 7 =
                    // 255.
                    auto w = [](UInt32 c) { return (c << 3) | (c >> 2); };
                    soll = w(v >> 10 & 31) << 16 | w(v >> 5 & 31) << 8 | w(v & 31);
                } else {
                    const Argb e = Eintrag(int(v));
                    soll = UInt32(e[1]) << 16 | UInt32(e[2]) << 8 | e[3];
                }
                ASSERT_EQ(pvtest::Rohwert(gw, x, y), soll) << x << "," << y;
            }
        PrvDisposeGWorld(&gw);
        PrvDisposeCTab(&tab);
    }
}

TEST(PaletteFiles, ColoursFromBytes) {
    struct Fall {
        std::size_t laenge;
        SInt32 anzahl;
    };
    // The expected count is the length divided by 3, rounded down and limited to 256. Thus 772
    // bytes give 256 colours with 4 bytes left over, 50 give 16 with 2 left over, and 2 bytes give
    // none, which counts as a failure.
    for (const Fall f : {Fall{772, 256}, Fall{768, 256}, Fall{4000, 256}, Fall{48, 16}, Fall{50, 16}, Fall{3, 1},
                         Fall{2, 0}, Fall{0, 0}}) {
        std::vector<UInt8> b(f.laenge);
        for (std::size_t i = 0; i < b.size(); ++i) b[i] = UInt8(i * 11);
        std::array<RGBColor, 256> p;
        // The palette and the count start with values that no case expects, so an entry or a count
        // left untouched is noticed. Entries from n onwards must come back black, also when the
        // data is refused.
        p.fill(RGBColor{1, 2, 3});
        SInt32 n = -1;
        EXPECT_EQ(Palettendatenlesen(b, p.data(), n), f.anzahl > 0) << f.laenge;
        EXPECT_EQ(n, f.anzahl) << f.laenge;
        // The bytes are only indexed for i < n, so the short inputs are not read past their end.
        // For the remaining entries the expected colour is the zero-initialised one.
        for (SInt32 i = 0; i < 256; ++i) {
            const RGBColor soll = i < n ? RGBColor{static_cast<unsigned short>(b[3 * i] * 257),
                                                   static_cast<unsigned short>(b[3 * i + 1] * 257),
                                                   static_cast<unsigned short>(b[3 * i + 2] * 257)}
                                        : RGBColor{};
            ASSERT_TRUE(p[std::size_t(i)].red == soll.red && p[std::size_t(i)].green == soll.green &&
                        p[std::size_t(i)].blue == soll.blue)
                << f.laenge << " entry " << i;
        }
    }
}

// Messages reported while `f` runs.
template <class F>
std::string Meldungen(F f) {
    // The messages are collected in a temporary file that serves as the echo stream while f runs.
    // The stream is set back to null before the file is closed, since a later message would
    // otherwise be written to a closed file.
    std::FILE* echo = std::tmpfile();
    pv::alerts::SetEchoStream(echo);
    f();
    pv::alerts::SetEchoStream(nullptr);
    std::rewind(echo);
    std::string text;
    // The character is kept as an int because EOF must stay distinct from every byte value,
    // including the bytes of non-ASCII file names.
    for (int c; (c = std::fgetc(echo)) != EOF;) text += char(c);
    std::fclose(echo);
    return text;
}

TEST(PaletteFiles, WrittenFileReadsBackAndShortFilesAreRefused) {
    pvtest::FileSandbox box;
    const auto palette = Palette();
    for (const SInt32 anzahl : {256, 16}) {
        SCOPED_TRACE(anzahl);
        // The name contains a space and letters outside ASCII, so the path also has to survive the
        // conversion to a file specification and back.
        const std::string pfad = box.Path("work/Farben " + std::to_string(anzahl) + " ünïcode.act");
        const FSSpec spec = pvtest::FileSandbox::Spec(pfad);
        ASSERT_TRUE(Palettesichern(spec, palette.data(), anzahl));
        const std::string bytes = pvtest::FileSandbox::Read(pfad);
        // The data is exactly three bytes for each colour, 768 or 48, with no count or padding
        // behind it.
        ASSERT_EQ(bytes.size(), std::size_t(3 * anzahl));
        for (SInt32 i = 0; i < anzahl; ++i) {
            const Argb e = Eintrag(i);
            ASSERT_EQ(UInt8(bytes[std::size_t(3 * i)]), e[1]);
            ASSERT_EQ(UInt8(bytes[std::size_t(3 * i + 1)]), e[2]);
            ASSERT_EQ(UInt8(bytes[std::size_t(3 * i + 2)]), e[3]);
        }
        FInfo info{};
        ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
        EXPECT_EQ(info.fdType, FourCC("8BCT"));
        EXPECT_EQ(info.fdCreator, FourCC("8BIM"));
        EXPECT_TRUE(Customiconflaggesetzt(spec));
        // Opening a resource file makes it the current one, so the previous one is remembered here
        // and selected again after the close.
        const ResFileRefNum vorher = CurResFile();
        const ResFileRefNum fork = FSpOpenResFile(&spec, fsRdPerm);
        ASSERT_NE(fork, kResFileNotOpened);
        // Get1Resource searches the current resource file alone, so a string found here comes from
        // the fork just opened. The handle belongs to that file and must not be used after
        // CloseResFile.
        Handle text = Get1Resource(FourCC("STR "), -16397);
        EXPECT_NE(text, nullptr);
        CloseResFile(fork);
        UseResFile(vorher);

        std::array<RGBColor, 256> gelesen;
        SInt32 n = 0;
        ASSERT_TRUE(Palettedateilesen(spec, gelesen.data(), n, 0));
        EXPECT_EQ(n, anzahl);
        // Green differs in every entry, so comparing it is enough to show that the order survived.
        // The other channels were already compared in the file's bytes.
        for (SInt32 i = 0; i < anzahl; ++i) ASSERT_EQ(gelesen[std::size_t(i)].green, palette[std::size_t(i)].green);
    }
    // Files without a complete colour, and a missing file, are refused with a
    // message naming them; the palette is black.
    for (const std::string& inhalt : {std::string(), std::string("ab")}) {
        const std::string pfad = box.Path("work/kurz" + std::to_string(inhalt.size()) + ".act");
        pvtest::FileSandbox::Write(pfad, inhalt);
        std::array<RGBColor, 256> p;
        p.fill(RGBColor{9, 9, 9});
        SInt32 n = -1;
        const std::string text = Meldungen([&] {
            EXPECT_FALSE(Palettedateilesen(pvtest::FileSandbox::Spec(pfad), p.data(), n, 0));
        });
        EXPECT_NE(text.find("kurz"), std::string::npos) << text;
        EXPECT_EQ(n, 0);
        for (const RGBColor& c : p) ASSERT_EQ(c.red | c.green | c.blue, 0);
    }
    SInt32 n = -1;
    std::array<RGBColor, 256> p;
    const std::string text = Meldungen([&] {
        // No file of this name is written in the sandbox. Here just the refusal and the message
        // are checked, not the palette or the count.
        EXPECT_FALSE(Palettedateilesen(pvtest::FileSandbox::Spec(box.Path("work/fehlt.act")), p.data(), n, 0));
    });
    EXPECT_NE(text.find("fehlt"), std::string::npos) << text;
}

}  // namespace
