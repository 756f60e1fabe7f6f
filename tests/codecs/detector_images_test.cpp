// The DM3, SMV and RSB readers on the files of scripts/make-decoder-fixtures
// (each against the picture the script says it holds), their refusals, the
// DM3 dump's limits, and the RSB writer read back by the reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <cstring>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "codecs/DetectorImages.h"
#include "codecs/PVImage.h"
#include "codecs/decoder_fixtures.h"
#include "support/temp_dir.h"

namespace {

namespace fx = pvtest::decoders;
using Bytes = std::vector<UInt8>;

// An image a reader made, disposed of with the holder.
struct Gelesen {
    // The readers fill this pointer in. It stays null after a refused read, and the destructor
    // runs in that case too.
    PVImage* bild = nullptr;
    ~Gelesen() { PVImageDispose(&bild); }
    // Needs an image: the buffer is dereferenced without a check, so tests first ASSERT that the
    // read returned 0.
    std::vector<UInt8> pixel() const { return fx::Pixels(PVImageGetGWorld(bild)->gworld); }
};

std::string Kommentar(const PVImage* bild) {
    const char* c = PVImageGetComment(bild);
    // An image without a comment gives an empty string, since building a std::string from null is
    // undefined.
    return c ? c : "";
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in and has to
// leave the test body itself.
#define REQUIRE_FIXTURES() \
    if (fx::Folder().empty()) GTEST_SKIP() << "scripts/make-decoder-fixtures did not run"

TEST(Dm3Reader, ReadsEverySampleKindInBothByteOrders) {
    REQUIRE_FIXTURES();
    for (const char* name : {"dm3-le16", "dm3-be16", "dm3-f32", "dm3-u16"}) {
        SCOPED_TRACE(name);
        const Bytes datei = fx::Read(std::string(name) + ".dm3");
        // The reader gets a copy it may write to; datei stays untouched for the comparison below.
        Bytes daten = datei;
        Gelesen g;
        const std::string pfad = fx::Path(std::string(name) + ".dm3");
        ASSERT_EQ(DM3ReadImage(pfad.c_str(), daten.data(), SInt32(daten.size()), g.bild, true, nullptr), 0);
        const fx::Picture soll = fx::Expected(std::string(name) + ".expected.pgm");
        EXPECT_EQ(PVImageGetWidth(g.bild), 256);
        EXPECT_EQ(PVImageGetHeight(g.bild), 200);
        EXPECT_EQ(g.pixel(), soll.pixels) << "the main image, not the thumbnail before it";
        EXPECT_STREQ(PVImageGetFormatName(g.bild), "DM3");
        EXPECT_EQ(daten, datei) << "the file's bytes stay as they are for the next reader";
        const std::string text = Kommentar(g.bild);
        // The lines show the form of the dump: name, colon, value, with strings in quotes and
        // several numbers joined by commas. 40000 would come out negative if read as signed
        // 16-bit, and C3 89 is a capital E with acute accent in UTF-8.
        for (const char* zeile : {"Exposure: 0.5\n", "Binning: 40000\n", "Offset: -12\n", "Gain: 1.25\n",
                                  "Name: \"\xC3\x89mission\"\n", "Calibration: 1.5,2.25\n", "After: -7\n"})
            EXPECT_NE(text.find(zeile), std::string::npos) << zeile;
        EXPECT_EQ(text.find("Data:"), std::string::npos) << "the samples are not dumped";
    }
}

TEST(Dm3Reader, RefusesOtherNamesAndBrokenHeadersAndMapsEqualSamplesToBlack) {
    REQUIRE_FIXTURES();
    const Bytes gut = fx::Read("dm3-le16.dm3");
    struct Fall {
        const char* name;
        const char* pfad;
        std::size_t laenge;
        std::size_t stelle;
        UInt8 wert;
    };
    // Position 0 means that no byte is changed. Byte 3 is the low end of the big-endian version
    // word and byte 11 that of the byte order word, the same layout that Dm3() writes below.
    const Fall faelle[] = {
        {"another extension", "x.dm4", gut.size(), 0, 0},
        {"no extension", "/tmp/dm3", gut.size(), 0, 0},
        {"102,399 bytes", "x.dm3", 102399, 0, 0},
        {"version 4", "x.dm3", gut.size(), 3, 4},
        {"byte order 2", "x.dm3", gut.size(), 11, 2},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Bytes d(gut.begin(), gut.begin() + std::ptrdiff_t(f.laenge));
        if (f.stelle) d[f.stelle] = f.wert;
        Gelesen g;
        EXPECT_EQ(DM3ReadImage(f.pfad, d.data(), SInt32(d.size()), g.bild, true, nullptr), -1);
        // A refusal must leave no half-built image behind.
        EXPECT_EQ(g.bild, nullptr);
    }
    // All samples equal: black.
    Bytes d = gut;
    // The length 11 is given because the pattern contains a zero byte, which would end a plain C
    // string. The literal is split before "Data" because D and a are hex digits and would be drawn
    // into the \x04 escape. The bytes are tag kind 21, the name length 4, the name and the four
    // percent signs.
    const std::string muster("\x15\x00\x04" "Data%%%%", 11);
    // The search takes the last match, since the thumbnail's samples come before those of the main
    // image.
    const auto it = std::find_end(d.begin(), d.end(), muster.begin(), muster.end());
    ASSERT_NE(it, d.end());
    // Behind the 11 pattern bytes stand a four-byte word count and three four-byte words (array,
    // element type, length), 16 bytes in all. The samples follow, 256 * 200 of two bytes each.
    std::fill(it + 11 + 16, it + 11 + 16 + 256 * 200 * 2, 0x11);
    Gelesen g;
    ASSERT_EQ(DM3ReadImage("x.dm3", d.data(), SInt32(d.size()), g.bild, true, nullptr), 0);
    // With lowest and highest sample equal there is no range to spread over the greys, and a scale
    // computed from it would divide by zero.
    EXPECT_EQ(g.pixel(), Bytes(256 * 200, 0));
}

// A header and root group followed by `tags`, then the 8 end bytes.
Bytes Dm3(const Bytes& tags, UInt32 anzahl) {
    // Version 3, a second word left at 0, and byte order 1, each as a big-endian word. Two flag
    // bytes and the number of tags in the root group follow, which makes 18 bytes.
    Bytes d = {0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, UInt8(anzahl >> 24), UInt8(anzahl >> 16),
               UInt8(anzahl >> 8), UInt8(anzahl)};
    d.insert(d.end(), tags.begin(), tags.end());
    // The first of these zeros stands where the next tag's kind would be and ends the list; seven
    // bytes remain behind it.
    d.insert(d.end(), 8, 0);
    return d;
}
Bytes Datentag(const std::string& name, const std::vector<UInt32>& worte, const Bytes& wert) {
    // Kind 21 is a tag with data. The name length has two bytes, but the high one is fixed at 0,
    // so names here can have at most 255 characters.
    Bytes t = {21, 0, UInt8(name.size())};
    t.insert(t.end(), name.begin(), name.end());
    t.insert(t.end(), {'%', '%', '%', '%', 0, 0, 0, UInt8(worte.size())});
    // The describing words are big-endian whatever the byte order of the file. The value is
    // appended as given, so the caller must lay it out in the order the header names.
    for (UInt32 w : worte) t.insert(t.end(), {UInt8(w >> 24), UInt8(w >> 16), UInt8(w >> 8), UInt8(w)});
    t.insert(t.end(), wert.begin(), wert.end());
    return t;
}

TEST(Dm3Reader, DumpStaysInStepAndEndsOnDeepNestingOrHugeArrays) {
    // A skipped array of doubles keeps the dump in step with the next tag.
    Bytes tags = Datentag("Skipped", {20, 7, 2}, Bytes(16, 0x40));
    // Type 3 is a 32-bit integer, and 5 0 0 0 is 5 in the little-endian order that Dm3() declares.
    // If the dump did not step over the 2 * 8 bytes of the array before it, it would look for this
    // tag among the 0x40 bytes.
    const Bytes nach = Datentag("Next", {3}, {5, 0, 0, 0});
    tags.insert(tags.end(), nach.begin(), nach.end());
    const Bytes gut = Dm3(tags, 2);
    char* text = DM3TagText(gut.data(), SInt32(gut.size()));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "Next: 5\n");
    // The text belongs to the caller and is released with free, not delete.
    std::free(text);

    // A structure whose field is a structure whose field is ...: the
    // nesting ends the dump at its limit instead of the stack.
    Bytes tief;
    for (int i = 0; i < 2000; ++i) {
        // The words say: structure, name length 0, one field, field name length 0, field type 15,
        // which is a structure again.
        const Bytes t = Datentag("S", {15, 0, 1, 0, 15}, {});
        tief.insert(tief.end(), t.begin(), t.end());
    }
    const Bytes verschachtelt = Dm3(tief, 1);
    EXPECT_EQ(DM3TagText(verschachtelt.data(), SInt32(verschachtelt.size())), nullptr);

    // An array claiming four billion elements: refused at once.
    const Bytes riesig = Dm3(Datentag("Huge", {20, 7, 0xFFFFFFFF}, Bytes(64, 0)), 1);
    // The tag carries 64 bytes of data. Eight bytes times 0xFFFFFFFF wraps to 0xFFFFFFF8 in 32
    // bits, so a size worked out in that width would be wrong.
    EXPECT_EQ(DM3TagText(riesig.data(), SInt32(riesig.size())), nullptr);
    // An end byte with more than 8 bytes behind it: no text.
    Bytes spaet = Dm3(nach, 1);
    // Dm3() leaves seven bytes behind the end byte; nine more make 16, over the limit of 8.
    spaet.insert(spaet.end(), 9, 0);
    EXPECT_EQ(DM3TagText(spaet.data(), SInt32(spaet.size())), nullptr);
}

TEST(SmvReader, ReadsBothByteOrdersAndEightBitSamples) {
    REQUIRE_FIXTURES();
    for (const char* name : {"smv-be", "smv-le", "smv-u8"}) {
        SCOPED_TRACE(name);
        const Bytes datei = fx::Read(std::string(name) + ".smv");
        // A copy again, so that the check after the read can show that swapping for the other byte
        // order did not touch the file's bytes.
        Bytes daten = datei;
        Gelesen g;
        const std::string pfad = fx::Path(std::string(name) + ".smv");
        ASSERT_EQ(SMVReadImage(pfad.c_str(), daten.data(), SInt32(daten.size()), g.bild, true), 0);
        const fx::Picture soll = fx::Expected(std::string(name) + ".expected.pgm");
        EXPECT_EQ(PVImageGetWidth(g.bild), soll.width) << "SIZE1, not DETECTOR_SIZE1 before it";
        EXPECT_EQ(PVImageGetHeight(g.bild), soll.height);
        EXPECT_EQ(g.pixel(), soll.pixels);
        EXPECT_EQ(daten, datei);
        const std::string text = Kommentar(g.bild);
        // rfind with position 0 tests the start of the text alone, so the comment has to begin
        // with the header's opening brace.
        EXPECT_EQ(text.rfind("{\rHEADER_BYTES=  512;\r", 0), 0u) << "line ends become CR";
        EXPECT_EQ(text.find('\n'), std::string::npos);
    }
}

TEST(SmvReader, RefusesShortFilesMissingKeysAndHeadersPastTheEnd) {
    REQUIRE_FIXTURES();
    const Bytes gut = fx::Read("smv-le.smv");
    // Overwrites the first match in place. The replacements have the same length as the text they
    // cover, so the header keeps its size and the samples stay where they were.
    auto ersetzt = [&](const std::string& alt, const std::string& neu) {
        Bytes d = gut;
        const auto it = std::search(d.begin(), d.end(), alt.begin(), alt.end());
        EXPECT_NE(it, d.end()) << alt;
        // EXPECT_NE does not stop the lambda, and ASSERT_NE can't be used where a value is
        // returned. Without this check a missing key would make the copy write past the end of d.
        if (it != d.end()) std::copy(neu.begin(), neu.end(), it);
        return d;
    };
    struct Fall {
        const char* name;
        const char* pfad;
        Bytes daten;
    };
    // 102,399 is one byte less than 100 * 1024. The number 999999 takes six characters, as many as
    // the two blanks, 512 and the semicolon it replaces.
    const Fall faelle[] = {
        {"102,399 bytes", "a.smv", Bytes(gut.begin(), gut.begin() + 102399)},
        {"another extension", "a.img", gut},
        {"header past the end", "a.smv", ersetzt("HEADER_BYTES=  512;", "HEADER_BYTES=999999")},
        {"no SIZE2", "a.smv", ersetzt("SIZE2=", "SIZEX=")},
        {"SIZE1 only inside a longer name", "a.smv", ersetzt("SIZE1 = 256", "SIZEQ = 256")},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Bytes d = f.daten;
        Gelesen g;
        EXPECT_EQ(SMVReadImage(f.pfad, d.data(), SInt32(d.size()), g.bild, true), -1);
    }
    char wert[16];
    // XSIZE1 comes first and ends in the wanted key, so the search has to go on past it, or the
    // result would be 9. The blanks on both sides of 1024 are dropped.
    const char kopf[] = "A=1;\nXSIZE1=9;\nSIZE1 = 1024 ;\n";
    ASSERT_TRUE(SmvHeaderValue(reinterpret_cast<const UInt8*>(kopf), sizeof kopf, 512, "SIZE1", wert, 16));
    EXPECT_STREQ(wert, "1024");
}

TEST(RsbReader, ReadsEveryPixelLayoutOfBothByteOrders) {
    REQUIRE_FIXTURES();
    for (const char* name : {"rsb-le8888", "rsb-be8888", "rsb-le565", "rsb-le888"}) {
        SCOPED_TRACE(name);
        const Bytes d = fx::Read(std::string(name) + ".rsb");
        Gelesen g;
        ASSERT_EQ(RSBReadImage((std::string(name) + ".rsb").c_str(), d.data(), SInt32(d.size()), g.bild), 0);
        const fx::Picture soll = fx::Expected(std::string(name) + ".expected.pam");
        EXPECT_EQ(PVImageGetWidth(g.bild), 120);
        EXPECT_EQ(g.pixel(), soll.pixels);
        // Of the four layouts, the two 8888 ones carry alpha; 565 and 888 have no bits for it, and
        // the image must say so.
        EXPECT_EQ(PVImageGetHasAlpha(g.bild), std::strstr(name, "8888") ? 1 : 0);
    }
    // Sizes: 100 and 4,096 are taken, 99 and 4,097 refused.
    const Bytes gut = fx::Read("rsb-le888.rsb");
    for (const auto& [breite, status] : {std::pair{99u, -1}, std::pair{100u, 0}, std::pair{4096u, 0},
                                         std::pair{4097u, -1}}) {
        Bytes d = gut;
        // The width lies in bytes 4 and 5, low byte first: 4096 becomes 00 10 and 4097 becomes 01
        // 10. The rest of the header stays as it was.
        d[4] = UInt8(breite), d[5] = UInt8(breite >> 8);
        Gelesen g;
        EXPECT_EQ(RSBReadImage("a.rsb", d.data(), SInt32(d.size()), g.bild), status) << breite;
    }
    Gelesen g;
    // The bytes are those of a good file, so the refusal comes from the extension.
    EXPECT_EQ(RSBReadImage("a.tga", gut.data(), SInt32(gut.size()), g.bild), -1);
}

// A 32-bit buffer with a pattern in all four bytes.
GWorldPtr Muster(SInt32 w, SInt32 h) {
    GWorldPtr gw = nullptr;
    PrvNewGWorld(&gw, w, h, 32, nullptr);
    // The base address is fetched between lock and unlock, as the pixels may be written only while
    // the buffer is locked.
    PrvLockGWorld(gw);
    for (SInt32 y = 0; y < h; ++y) {
        // Rows are stepped by the buffer's own row bytes, which may be more than 4 * w.
        UInt8* z = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw)) + std::ptrdiff_t(PrvGetRowBytes(gw)) * y;
        for (SInt32 x = 0; x < w; ++x) {
            UInt8* p = z + 4 * x;
            // Each byte follows its own formula, cut to 8 bits, so channels that are swapped or
            // rows that are shifted show up in the comparison. Byte 0 is alpha, then red, green
            // and blue.
            p[0] = UInt8(x * y), p[1] = UInt8(x * 5), p[2] = UInt8(y * 7), p[3] = UInt8(x + 3 * y);
        }
    }
    PrvUnlockGWorld(gw);
    // The caller owns the buffer and has to dispose of it.
    return gw;
}

TEST(RsbWriter, EveryKindReadsBackAndRefusalsAndErrorsAreReported) {
    pvtest::TempDir ordner;
    GWorldPtr quelle = Muster(130, 100);
    // fx::Pixels drops the row padding and puts alpha last, so the source compares directly with
    // what is read back.
    const Bytes original = fx::Pixels(quelle);
    // What survives each kind: the bits kept of red, green, blue, alpha.
    const int bits[4][4] = {{8, 8, 8, 0}, {8, 8, 8, 8}, {5, 6, 5, 0}, {4, 4, 4, 4}};
    for (SInt32 kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        const std::string pfad = (ordner / ("k" + std::to_string(kind) + ".rsb")).string();
        ASSERT_EQ(RSBWriteImage(pfad.c_str(), quelle, kind), 0);
        std::ifstream f(pfad, std::ios::binary);
        const Bytes datei{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
        Gelesen g;
        ASSERT_EQ(RSBReadImage(pfad.c_str(), datei.data(), SInt32(datei.size()), g.bild), 0);
        const Bytes gelesen = g.pixel();
        ASSERT_EQ(gelesen.size(), original.size());
        for (std::size_t i = 0; i < gelesen.size(); ++i) {
            // i % 4 picks the channel in the order red, green, blue, alpha, the same as the
            // columns of bits.
            const int b = bits[kind][i % 4];
            // The kept bits stay at the top and the lost ones come back as zeros: with 5 bits, 183
            // becomes 22 and then 176. A channel with no bits reads back as 0, so alpha is 0 for
            // kinds 0 and 2.
            const int soll = b ? (original[i] >> (8 - b)) << (8 - b) : 0;
            if (gelesen[i] != soll) {
                ADD_FAILURE() << "byte " << i << " is " << int(gelesen[i]) << ", not " << soll;
                // One message per kind is enough; a wrong layout could otherwise report up to 130
                // * 100 * 4 bytes.
                break;
            }
        }
    }
    // Kind 3 packs alpha, blue, green and red from the top.
    GWorldPtr eins = nullptr;
    PrvNewGWorld(&eins, 100, 100, 32, nullptr);
    PrvLockGWorld(eins);
    UInt8* p = reinterpret_cast<UInt8*>(PrvGetBaseAddr(eins));
    p[0] = 0xFF, p[1] = 0x10, p[2] = 0x20, p[3] = 0x30;
    PrvUnlockGWorld(eins);
    Bytes geschrieben;
    // RsbWrite hands its output to a callback, possibly in several pieces, so they are appended.
    // Returning true tells it to go on.
    ASSERT_EQ(RsbWrite(eins, 3, [&](const UInt8* b, std::size_t n) {
                  geschrieben.insert(geschrieben.end(), b, b + n);
                  return true;
              }),
              0);
    // 43 header bytes, two bytes for each of the 10,000 pixels and the 65-byte trailer.
    ASSERT_EQ(geschrieben.size(), 43u + 100 * 100 * 2 + 65);
    // The top four bits of FF, 30, 20 and 10 give 0xF321, written high byte first right behind the
    // header.
    EXPECT_EQ(geschrieben[43], 0xF3);
    EXPECT_EQ(geschrieben[44], 0x21);
    // The trailer: four zeros, 1, eight zeros, 2 after two more, 3 after
    // three more, forty-one zeros, then FF four times.
    Bytes nachspann(65, 0);
    nachspann[4] = 1;
    // Index 4 holds the 1, and ten zeros (5 to 14) lead to the 2 at 15. Three more lead to the 3
    // at 19, and forty-one (20 to 60) to the first FF at 61.
    nachspann[15] = 2;
    nachspann[19] = 3;
    for (std::size_t i = 61; i < 65; ++i) nachspann[i] = 0xFF;
    EXPECT_EQ(Bytes(geschrieben.end() - 65, geschrieben.end()), nachspann);

    // Refusals and failures.
    GWorldPtr schmal = Muster(99, 100), acht = nullptr;
    PrvNewGWorld(&acht, 100, 100, 8, nullptr);
    const std::string pfad = (ordner / "x.rsb").string();
    EXPECT_EQ(RSBWriteImage(pfad.c_str(), schmal, 1), kRsbBadSize);
    // An unknown kind reports the same status as a bad size; kinds run from 0 to 3.
    EXPECT_EQ(RSBWriteImage(pfad.c_str(), quelle, 9), kRsbBadSize);
    EXPECT_EQ(RSBWriteImage(pfad.c_str(), acht, 1), kRsbNotThirtyTwoBits);
    EXPECT_EQ(RSBWriteImage((ordner / "missing/x.rsb").string().c_str(), quelle, 1), kRsbCannotOpen);
    // On Linux /dev/full opens normally and then fails writes for lack of space. This keeps the
    // write error apart from the open error above; with buffered output it may show up no earlier
    // than the flush or close.
    EXPECT_EQ(RSBWriteImage("/dev/full", quelle, 1), kRsbWriteError);
    // A callback that returns false ends in the same status as a full disk.
    EXPECT_EQ(RsbWrite(quelle, 1, [](const UInt8*, std::size_t) { return false; }), kRsbWriteError);
    // Plain GWorld pointers have no holder here, unlike the images in Gelesen, so they are
    // released by hand.
    for (GWorldPtr* gw : {&quelle, &eins, &schmal, &acht}) PrvDisposeGWorld(gw);
}

}  // namespace
