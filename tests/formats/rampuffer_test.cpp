// The in-memory buffer routines: fixed-width numbers in both byte orders,
// strings, and the text scanners with their line-end rules.
#include "formats/core/Rampuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/memory/MacMemory.h"

namespace {

// Takes ints so that values from 0x80 up can be listed without a narrowing error; char(x) keeps
// the low eight bits, so 0xFE arrives as the byte FE even where char is signed.
std::vector<char> Bytes(std::initializer_list<int> b) {
    std::vector<char> v;
    for (int x : b) v.push_back(char(x));
    return v;
}

// The copy has no terminating zero, so the scanners under test have to stop by the length they are
// given.
std::vector<char> Text(const std::string& s) { return std::vector<char>(s.begin(), s.end()); }

// Each read: the bytes, the value as a 64-bit number, and how far it moved.
TEST(Rampuffer, FixedWidthReads) {
    struct Fall {
        const char* name;
        std::vector<char> bytes;
        // A plain function pointer is enough because the lambdas below capture nothing. They hide
        // the different return types and the byte-order argument; long long holds both -2 and
        // 0xFFFFFFFE without wrapping.
        long long (*read)(const char*, SInt32&);
        long long expected;
        SInt32 advance;
    };
    // The same two bytes are read in both orders: 34 12 is 0x1234 with true and 0x3412 with false.
    // FF FE is 65534 unsigned and 65534 - 65536 = -2 signed, so a mix-up of sign or order shows in
    // the value.
    const Fall faelle[] = {
        {"tiff integer intel", Bytes({0x34, 0x12}),
         [](const char* b, SInt32& p) -> long long { return Ramtiffintegerlesen(b, p, true); }, 0x1234, 2},
        {"tiff integer motorola", Bytes({0x34, 0x12}),
         [](const char* b, SInt32& p) -> long long { return Ramtiffintegerlesen(b, p, false); }, 0x3412, 2},
        {"integer signed", Bytes({0xFF, 0xFE}),
         [](const char* b, SInt32& p) -> long long { return Ramintegerlesen(b, p); }, -2, 2},
        {"integer unsigned", Bytes({0xFF, 0xFE}),
         [](const char* b, SInt32& p) -> long long { return Ramunsigendintegerlesen(b, p); }, 65534, 2},
        {"intel integer", Bytes({0xFE, 0xFF}),
         [](const char* b, SInt32& p) -> long long { return Ramintelintegerlesen(b, p); }, -2, 2},
        {"tiff unsigned intel", Bytes({0xFE, 0xFF}),
         [](const char* b, SInt32& p) -> long long { return Ramtiffunsignedintegerlesen(b, p, true); }, 65534, 2},
        {"longint", Bytes({0x80, 0, 0, 1}), [](const char* b, SInt32& p) -> long long { return Ramlongintlesen(b, p); },
         -2147483647LL, 4},
        {"intel longint", Bytes({1, 0, 0, 0x80}),
         [](const char* b, SInt32& p) -> long long { return Ramintellongintlesen(b, p); }, -2147483647LL, 4},
        {"tiff longint intel", Bytes({1, 2, 3, 4}),
         [](const char* b, SInt32& p) -> long long { return Ramtifflongintlesen(b, p, true); }, 0x04030201, 4},
        {"unsigned longint", Bytes({0xFF, 0xFF, 0xFF, 0xFE}),
         [](const char* b, SInt32& p) -> long long { return Ramunsignedlongintlesen(b, p); }, 0xFFFFFFFELL, 4},
        {"intel unsigned longint", Bytes({0xFE, 0xFF, 0xFF, 0xFF}),
         [](const char* b, SInt32& p) -> long long { return Ramintelunsignedlongintlesen(b, p); }, 0xFFFFFFFELL, 4},
        {"byte", Bytes({0xC8}), [](const char* b, SInt32& p) -> long long { return Rambytelesen(b, p); }, 200, 1},
    };
    for (const Fall& f : faelle) {
        SInt32 pos = 0;
        EXPECT_EQ(f.read(f.bytes.data(), pos), f.expected) << f.name;
        EXPECT_EQ(pos, f.advance) << f.name;
    }

    // A nil block reads 0 and leaves the position for the reads that allow it.
    SInt32 pos = 7;
    // The position starts at 7 rather than 0, so the check after these four calls notices a reset
    // as well as an advance.
    EXPECT_EQ(Ramlongintlesen(nullptr, pos), 0);
    EXPECT_EQ(Ramintegerlesen(nullptr, pos), 0);
    EXPECT_EQ(Ramtifflongintlesen(nullptr, pos, true), 0);
    // Starts at a value other than 0, so the 0.0 below can come from nowhere but the call.
    double d = 5.0;
    Ramdoubleholen(nullptr, pos, d);
    EXPECT_EQ(d, 0.0);
    EXPECT_EQ(pos, 7);
}

TEST(Rampuffer, RealNumbers) {
    // 0x3F800000 has sign 0, exponent 127 and an empty mantissa, which is 1.0 as a four-byte real,
    // high byte first.
    const auto einsfloat = Bytes({0x3F, 0x80, 0x00, 0x00});
    SInt32 pos = 0;
    double wert = 0;
    Ramshortdoubleholen(einsfloat.data(), pos, wert);
    EXPECT_EQ(wert, 1.0);
    EXPECT_EQ(pos, 4);

    // The eight-byte 1.0, 0x3FF0000000000000, with its low byte first; read in the other order it
    // would be a tiny number.
    const auto einsintel = Bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F});
    pos = 0;
    Ramtiffdoubleholen(einsintel.data(), pos, wert, true);
    EXPECT_EQ(wert, 1.0);
    EXPECT_EQ(pos, 8);

    // The set top bit is the sign and the remaining exponent is 1024, one above the bias of 1023:
    // -2.0.
    const auto minuszwei = Bytes({0xC0, 0, 0, 0, 0, 0, 0, 0});
    pos = 0;
    Ramdoubleholen(minuszwei.data(), pos, wert);
    EXPECT_EQ(wert, -2.0);

    const auto halbintel = Bytes({0, 0, 0, 0x3F});
    pos = 0;
    Ramtiffshortdoubleholen(halbintel.data(), pos, wert, true);
    EXPECT_EQ(wert, 0.5);
}

// Every write puts the value's low bytes in its order and reads back alike.
TEST(Rampuffer, WritesRoundTrip) {
    char b[64] = {};
    SInt32 pos = 0;
    // The value is wider than the two bytes written, so 11 22 is dropped and 33 44 stored.
    Ramintegerschreiben(b, pos, 0x11223344);
    Ramintelintegerschreiben(b, pos, 0x1234);
    Ramtiffintegerschreiben(b, pos, -2, true);
    Ramlongintschreiben(b, pos, -5);
    Ramintellongintschreiben(b, pos, 0x01020304);
    Ramunsignedintellongintschreiben(b, pos, 0xFFFFFFFFu);
    Ramtifflongintschreiben(b, pos, 0x0A0B0C0D, false);
    Ramcrlfschreiben(b, pos);
    // RGBColor components have 16 bits and their high byte is stored: 0x1200 becomes 0x12. The
    // Intel variant after it writes blue first, giving 56 34 12.
    Ramrgbrec8bitschreiben(b, pos, RGBColor{0x1200, 0x3400, 0x5600});
    Ramintelrgbrec8bitschreiben(b, pos, RGBColor{0x1200, 0x3400, 0x5600});
    Ramrgbschwarz8bitschreiben(b, pos);
    // The widths stand in the order of the calls and add up to 33, within the 64 bytes of b.
    EXPECT_EQ(pos, 2 + 2 + 2 + 4 + 4 + 4 + 4 + 2 + 3 + 3 + 3);
    const auto erwartet =
        Bytes({0x33, 0x44, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFB, 4,    3,    2,    1, 0xFF, 0xFF, 0xFF,
               0xFF, 0x0A, 0x0B, 0x0C, 0x0D, 13,   10,   0x12, 0x34, 0x56, 0x56, 0x34, 0x12, 0, 0,    0});
    EXPECT_EQ(std::vector<char>(b, b + pos), erwartet);

    // The reads must follow the order of the writes, since each starts where the one before
    // stopped; these four cover the first ten bytes.
    SInt32 lesen = 0;
    EXPECT_EQ(Ramintegerlesen(b, lesen), 0x3344);
    EXPECT_EQ(Ramintelintegerlesen(b, lesen), 0x1234);
    EXPECT_EQ(Ramtiffintegerlesen(b, lesen, true), -2);
    EXPECT_EQ(Ramlongintlesen(b, lesen), -5);
}

TEST(Rampuffer, StringsAndBlocks) {
    // A count above 255 is cut to 255.
    std::vector<char> lang(400, 'x');
    SInt32 pos = 0;
    Str255 text;
    // The position moves by the 255 characters taken, not by the 300 asked for.
    Ramstrlesen(lang.data(), pos, 300, text);
    EXPECT_EQ(text.length(), 255);
    EXPECT_EQ(pos, 255);
    pos = 3;
    // text still holds 255 characters here, so a count of 0 has to empty it and not merely return.
    Ramstrlesen(lang.data(), pos, 0, text);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(pos, 3);

    // A zero-terminated field is consumed whole.
    const auto feld = Bytes({'A', 'B', 0, 'C', 'D', 'E', 'F', 'G'});
    pos = 0;
    bool terminiert = false;
    // The text ends at the zero after "AB", yet the position passes all eight bytes, so a
    // following field would be found.
    Ramcstrlesen(feld.data(), pos, 8, text, terminiert);
    EXPECT_EQ(text, "AB");
    EXPECT_TRUE(terminiert);
    EXPECT_EQ(pos, 8);
    const auto voll = Text("ABCD");
    pos = 0;
    // terminiert is still true from the call above; the false below shows that the reader sets it
    // in both cases.
    Ramcstrlesen(voll.data(), pos, 4, text, terminiert);
    EXPECT_EQ(text, "ABCD");
    EXPECT_FALSE(terminiert);

    // Whole Str255 records are 256 bytes.
    char block[600];
    // A filler other than zero keeps unwritten bytes from passing for a length of 0 or for
    // padding.
    std::memset(block, 0x55, sizeof block);
    pos = 0;
    Ramstr255schreiben(block, pos, Str255());
    EXPECT_EQ(pos, 256);
    Ramstr255schreiben(block, pos, Str255("hello"));
    EXPECT_EQ(pos, 512);
    // The second record is found at 256 because the empty string before it took a whole record
    // too.
    pos = 256;
    Ramstr255lesen(block, pos, text);
    EXPECT_EQ(text, "hello");
    EXPECT_EQ(pos, 512);

    pos = 0;
    Ramstrschreiben(block, pos, Str255("abc"));
    // The last argument adds a space after the number, which is why "-42" and "0" are apart in the
    // result but "0" and "-2147483648" are not.
    Ramlongintstrschreiben(block, pos, -42, true);
    Ramlongintstrschreiben(block, pos, 0, false);
    Ramlongintstrschreiben(block, pos, -2147483647 - 1, false);
    EXPECT_EQ(std::string(block, std::size_t(pos)), "abc-42 0-2147483648");

    const RGBColor palette[2] = {{0xFF00, 0x8000, 0x0100}, {0x1000, 0x2000, 0x3000}};
    pos = 0;
    Rampalettesichern(block, pos, palette, 2);
    EXPECT_EQ(pos, 6);
    EXPECT_EQ(std::vector<char>(block, block + 6), Bytes({0xFF, 0x80, 0x01, 0x10, 0x20, 0x30}));
    // A negative count writes nothing and leaves the position at 6.
    Rampalettesichern(block, pos, palette, -1);
    EXPECT_EQ(pos, 6);

    Handle h = NewHandle(3);
    std::memcpy(*h, "xyz", 3);
    pos = 1;
    // The handle's three bytes go to offsets 1 to 3; the nil handle in the next call adds nothing,
    // so the position is 4 after both.
    Ramhandleschreiben(block, pos, h);
    Ramhandleschreiben(block, pos, nullptr);
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(std::string(block + 1, 3), "xyz");
    DisposeHandle(h);
}

TEST(Rampuffer, NumbersInText) {
    struct Fall {
        std::string text;
        bool mitVorzeichenrun;  // Intholen, else Ramintegerausptrholen
        SInt32 wert;
        SInt32 pos;
    };
    // Text before the number is skipped and a minus directly before the digits counts: "abc-12x"
    // gives -12 and stops on the x at 6. Text without digits gives 0 with the position at the end,
    // and numbers too large become 2147483647.
    const Fall faelle[] = {
        {"abc-12x", true, -12, 6}, {"  42", true, 42, 4},
        {"abc", true, 0, 3},       {"99999999999", true, 2147483647, 11},
        {"x-12", false, -12, 4},   {"-7", false, -7, 2},
        {"abc", false, 0, 3},      {"12345678901234567890123", false, 2147483647, 20},  // at most 20 digits are taken
    };
    for (const Fall& f : faelle) {
        SInt32 pos = 0;
        const SInt32 w = f.mitVorzeichenrun ? Intholen(f.text.data(), pos, SInt32(f.text.size()))
                                            : Ramintegerausptrholen(f.text.data(), pos, SInt32(f.text.size()));
        EXPECT_EQ(w, f.wert) << f.text;
        EXPECT_EQ(pos, f.pos) << f.text;
    }
}

TEST(Rampuffer, LineEnds) {
    struct Fall {
        std::vector<char> bytes;
        SInt32 crlfsuchen;         // position after Crlfsuchen from 0
        const char* strcrlfzeile;  // Ramstrcrlflesen from 0
        SInt32 strcrlfpos;
        const char* zeile;  // Ramzeilelesen from 0
        SInt32 zeilenpos;
    };
    // The three scanners differ in which pairs are one line end. CR LF is one for all of them; LF
    // LF is one for Crlfsuchen and Ramzeilelesen, and LF CR for Ramzeilelesen alone. Without a
    // line end they stop at the length.
    const Fall faelle[] = {
        {Bytes({'a', 'b', 13, 10, 'c', 'd'}), 4, "ab", 4, "ab", 4},
        {Bytes({'a', 'b', 10, 10, 'c', 'd'}), 4, "ab", 3, "ab", 4},
        {Bytes({'a', 'b', 13, 'c', 'd'}), 3, "ab", 3, "ab", 3},
        {Bytes({'a', 'b', 10, 13, 'c', 'd'}), 3, "ab", 3, "ab", 4},
        {Bytes({'a', 'b', 'c'}), 3, "abc", 3, "abc", 3},
    };
    for (const Fall& f : faelle) {
        const SInt32 n = SInt32(f.bytes.size());
        SInt32 pos = 0;
        EXPECT_EQ(Crlfsuchen(f.bytes.data(), pos, n), f.crlfsuchen);
        EXPECT_EQ(pos, f.crlfsuchen);
        Str255 zeile;
        pos = 0;
        Ramstrcrlflesen(f.bytes.data(), pos, zeile, n);
        EXPECT_EQ(zeile, f.strcrlfzeile);
        EXPECT_EQ(pos, f.strcrlfpos);
        pos = 0;
        Ramzeilelesen(f.bytes.data(), pos, zeile, n);
        EXPECT_EQ(zeile, f.zeile);
        EXPECT_EQ(pos, f.zeilenpos);
    }

    // A line longer than 255 characters is cut; the rest waits.
    std::vector<char> lang(300, 'y');
    Str255 zeile;
    SInt32 pos = 0;
    Ramzeilelesen(lang.data(), pos, zeile, 300);
    EXPECT_EQ(zeile.length(), 255);
    EXPECT_EQ(pos, 255);
}

TEST(Rampuffer, Searches) {
    const auto abcd = Text("abcd");
    SInt32 pos = 0;
    EXPECT_FALSE(Stringsuchen(abcd.data(), pos, 4, Str255("cd")));
    pos = 0;
    // On a hit the position rests on the first character of the match.
    EXPECT_TRUE(Stringsuchen(abcd.data(), pos, 4, Str255("bc")));
    EXPECT_EQ(pos, 1);

    // Ramstringsuchen: bounded by the end and the maximum.
    const auto text = Text("xxxxneedle..");
    pos = 0;
    EXPECT_TRUE(Ramstringsuchen(text.data(), pos, Str255("needle"), SInt32(text.size()), 100));
    EXPECT_EQ(pos, 4);
    pos = 0;
    // The maximum of 3 ends the search one step before the match at 4.
    EXPECT_FALSE(Ramstringsuchen(text.data(), pos, Str255("needle"), SInt32(text.size()), 3));
    EXPECT_EQ(pos, 3);
    pos = 0;
    EXPECT_FALSE(Ramstringsuchen(text.data(), pos, Str255("needle"), 9, 100));  // would end past the end
    EXPECT_EQ(pos, 9);
    pos = 5;
    // An empty search text is found at once, where the position stands.
    EXPECT_TRUE(Ramstringsuchen(text.data(), pos, Str255(), 9, 100));
    EXPECT_EQ(pos, 5);
}

}  // namespace
