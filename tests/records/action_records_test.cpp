// Action records: the stored layout of their fields, the parts of the byte
// area, the current list and the defaults of new records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "records/Aktionen.h"
#include "foundation/Aliases.h"
#include "foundation/file_sandbox.h"
#include "platform/memory/MacMemory.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"

namespace {

// Checks action records by comparing their complete stored image with a byte vector built by hand,
// so that a value landing in a wrong place shows as well as a wrong value. Records come from a
// plain declaration or from Aktionneu, pass through Aktionkodieren and Aktiondekodieren, and are
// compared through Bytes. The list head, the preferences and the profile alias are globals shared
// with the code under test, so the fixture puts them into a known state before each test and
// restores the preferences and the alias afterwards. Records made by Aktionneu stay outside the
// list until they are appended, and the tests free such loose ones themselves.
class ActionRecords : public testing::Test {
protected:
    void SetUp() override {
        Aktionenloeschen();
        // The whole preferences record is copied by value, so a test may overwrite any of its
        // fields and TearDown puts them back with a single assignment.
        savedPrefs_ = *G_origingParameterPtr;
        savedProfile_ = G_folderptr->Iccalias;
        // Without an alias, a new record of kind 44 has no profile to name in its file slot; the
        // test that needs one sets its own.
        G_folderptr->Iccalias = nullptr;
        // With eight zeros there is no last unskew to take over, so a new record of kind 64 shows
        // its built-in corners. A value left here would change the defaults expected further down.
        for (SInt32& v : G_origingParameterPtr->Editlastunskew) v = 0;
    }
    void TearDown() override {
        // Also empties the list when a failed ASSERT has left a test early, so the next one
        // doesn't start with its records.
        Aktionenloeschen();
        *G_origingParameterPtr = savedPrefs_;
        G_folderptr->Iccalias = savedProfile_;
    }
    Parameterrec savedPrefs_;
    // Holds the handle only and not a copy of its data; the alias stays owned by whoever set it.
    AliasHandle savedProfile_ = nullptr;
};

// Turns the encoder's result into a vector, so that it can be compared directly with expected
// images. These are 2300 bytes long, and a different length would fail the comparison too.
std::vector<UInt8> Bytes(const Aktionrec& a) {
    const Aktionbytes b = Aktionkodieren(a);
    return std::vector<UInt8>(b.begin(), b.end());
}

// Copies the value's memory as it lies, so expectations follow the machine's byte order: SInt16
// 0x0102 gives 02 01 on a little-endian machine and 01 02 on a big-endian one.
template <typename T>
std::vector<UInt8> Native(T value) {
    std::vector<UInt8> b(sizeof(T));
    std::memcpy(b.data(), &value, sizeof(T));
    return b;
}

// Six bytes in the order red, green, blue, each channel in machine order. Colour(1, 0x0203,
// 0xFFFF) is 01 00 03 02 FF FF on a little-endian machine.
std::vector<UInt8> Colour(UInt16 r, UInt16 g, UInt16 b) {
    std::vector<UInt8> out = Native(r);
    for (UInt16 v : {g, b}) {
        const std::vector<UInt8> n = Native(v);
        out.insert(out.end(), n.begin(), n.end());
    }
    return out;
}

// Every field of the record, set alone on an empty record, is stored at its
// offset in this machine's byte order and nowhere else, and reads back.
TEST_F(ActionRecords, EachFieldIsStoredAtItsOffset) {
    // One row: set changes a single part of an empty record, and bytes is what must then stand at
    // offset. All other stored bytes are expected to be zero.
    struct Case {
        const char* field;
        std::function<void(Aktionrec&)> set;
        std::size_t offset;
        std::vector<UInt8> bytes;
    };
    FSSpec spec;
    spec.vRefNum = -3;
    spec.parID = 0x01020304;
    spec.name = Str63("ab");
    // A stored file is 2 bytes of vRefNum, 4 of parID and then the name, so the length byte of the
    // name is byte 6 of the slot, at offset 254 of the record.
    std::vector<UInt8> specBytes = Native(SInt16(-3));
    for (UInt8 v : Native(SInt32(0x01020304))) specBytes.push_back(v);
    // The name is stored as a length byte followed by its characters, without a closing zero.
    for (UInt8 v : {UInt8(2), UInt8('a'), UInt8('b')}) specBytes.push_back(v);
    // The number of codes comes first as a 32-bit integer, then the codes themselves: two codes
    // take 4 + 2 * 4 = 12 bytes, offsets 504 to 515.
    std::vector<UInt8> infoBytes = Native(SInt32(2));
    for (SInt32 code : {7, -9})
        for (UInt8 v : Native(code)) infoBytes.push_back(v);
    const SInt32 info[] = {7, -9};
    // Text, file, code, single bytes and palette all share the byte area from offset 248, so
    // setting one overwrites others; that is why each row gets a fresh record. Reals are stored as
    // value * 65536: -1.5 gives -98304, and 0.01 gives 655.36, kept as 655. An unskew coordinate
    // lies at 224 + 8 * corner + 4 * coordinate, so corners 0 to 2 fall into Ganz[44] to Ganz[49],
    // while corner 3 starts at 248 and so runs into the byte area.
    const std::vector<Case> cases = {
        {"Version", [](Aktionrec& a) { a.Version = 0x0102; }, 0, Native(SInt16(0x0102))},
        {"Art", [](Aktionrec& a) { a.Art = 67; }, 2, Native(SInt16(67))},
        {"Zahl[0]", [](Aktionrec& a) { a.Zahl[0] = -2; }, 4, Native(SInt16(-2))},
        {"Zahl[5]", [](Aktionrec& a) { a.Zahl[5] = 0x1234; }, 14, Native(SInt16(0x1234))},
        {"Reell[0]", [](Aktionrec& a) { a.Reell[0] = Realalsfix(-1.5); }, 16, Native(SInt32(-98304))},
        {"Reell[1]", [](Aktionrec& a) { a.Reell[1] = Realalsfix(0.01); }, 20, Native(SInt32(655))},
        {"Wahl[0]", [](Aktionrec& a) { a.Wahl[0] = 3; }, 24, Native(SInt16(3))},
        {"Wahl[11]", [](Aktionrec& a) { a.Wahl[11] = -1; }, 46, Native(SInt16(-1))},
        {"Ganz[0]", [](Aktionrec& a) { a.Ganz[0] = 0x01020304; }, 48, Native(SInt32(0x01020304))},
        {"Ganz[18]", [](Aktionrec& a) { a.Ganz[18] = 77; }, 120, Native(SInt32(77))},
        {"Ganz[40]", [](Aktionrec& a) { a.Ganz[40] = -5; }, 208, Native(SInt32(-5))},
        {"Ganz[49]", [](Aktionrec& a) { a.Ganz[49] = 0x7FFFFFFF; }, 244, Native(SInt32(0x7FFFFFFF))},
        {"Bytebereich[0]", [](Aktionrec& a) { a.Bytebereich[0] = 0xA5; }, 248, {0xA5}},
        {"Bytebereich[2047]", [](Aktionrec& a) { a.Bytebereich[2047] = 0x5A; }, 2295, {0x5A}},
        {"Text", [](Aktionrec& a) { a.Textsetzen(Str255("Caf\x8E")); }, 248, {4, 'C', 'a', 'f', 0x8E}},
        {"Datei", [&](Aktionrec& a) { a.Dateisetzen(spec); }, 248, specBytes},
        {"Code", [](Aktionrec& a) { a.Codesetzen(FourCC("PXVN")); }, 248, {'P', 'X', 'V', 'N'}},
        {"Einzelbyte(4)", [](Aktionrec& a) { a.Einzelbytesetzen(4, 9); }, 252, {9}},
        {"Merkbyte", [](Aktionrec& a) { a.Merkbytesetzen(1); }, 258, {1}},
        {"Palettenfarbe(255)", [](Aktionrec& a) { a.Palettenfarbesetzen(255, RGBColor{1, 0x0203, 0xFFFF}); },
         248 + 6 * 255, Colour(1, 0x0203, 0xFFFF)},
        {"Infofelder", [&](Aktionrec& a) { a.Infofeldersetzen(info); }, 504, infoBytes},
        {"Bytewert", [](Aktionrec& a) { a.Bytewertsetzen(200); }, 2048, {200}},
        {"Farbe1", [](Aktionrec& a) { a.Farbe1setzen(RGBColor{0x1234, 0xFFFF, 1}); }, 2148, Colour(0x1234, 0xFFFF, 1)},
        {"Farbe2", [](Aktionrec& a) { a.Farbe2setzen(RGBColor{2, 3, 4}); }, 2154, Colour(2, 3, 4)},
        {"Farbe3", [](Aktionrec& a) { a.Farbe3setzen(RGBColor{5, 6, 7}); }, 2168, Colour(5, 6, 7)},
        {"Unskewecke(0, 0)", [](Aktionrec& a) { a.Unskeweckesetzen(0, 0, 11); }, 224, Native(SInt32(11))},
        {"Unskewecke(2, 1)", [](Aktionrec& a) { a.Unskeweckesetzen(2, 1, 12); }, 244, Native(SInt32(12))},
        {"Unskewecke(3, 0)", [](Aktionrec& a) { a.Unskeweckesetzen(3, 0, 13); }, 248, Native(SInt32(13))},
        {"Unskewecke(3, 1)", [](Aktionrec& a) { a.Unskeweckesetzen(3, 1, -14); }, 252, Native(SInt32(-14))},
        {"Naechste", [](Aktionrec& a) { a.Naechste = &a; }, 2296, {}},  // never stored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        Aktionrec a;
        c.set(a);
        // 248 bytes of numeric head, 2048 of byte area and 4 for the link, which is stored as
        // zero. For the Naechste row nothing is copied in, so the image must stay all zero.
        std::vector<UInt8> expected(2300, 0);
        std::copy(c.bytes.begin(), c.bytes.end(), expected.begin() + std::ptrdiff_t(c.offset));
        const std::vector<UInt8> stored = Bytes(a);
        EXPECT_EQ(stored, expected);
        // Read back, the bytes give the same record.
        Aktionrec back;
        // The link is set before decoding, so that finding it null afterwards proves that decoding
        // clears it and doesn't merely leave it alone.
        back.Naechste = &back;
        Aktiondekodieren(stored, false, back);
        EXPECT_EQ(back.Naechste, nullptr);
        EXPECT_EQ(Bytes(back), stored);
    }
}

// Uses one record for all parts, in an order where later writes miss what is still to be read.
// Palette entry 17, for instance, takes bytes 102 to 107 of the byte area, clear of the info
// fields from 256, entry 200 at 1200 and the three colours from 1900 on.
TEST_F(ActionRecords, TheNamedPartsReadBack) {
    Aktionrec a;
    a.Zahl[0] = -2;
    a.Reell[0] = Realalsfix(-1.5);
    EXPECT_DOUBLE_EQ(Fixalsreal(a.Reell[0]), -1.5);
    // Out-of-range reals are held at the ends of the range; not a number is 0.
    EXPECT_EQ(Realalsfix(1e12), 0x7FFFFFFF);
    EXPECT_EQ(Realalsfix(-1e12), SInt32(0x80000000u));
    EXPECT_EQ(Realalsfix(std::nan("")), 0);

    // The longest text goes in first and fills bytes 0 to 255. The 7 characters of the next one
    // end at byte 7, so bytes 8 and 255 are the first and the last that could keep an old x.
    a.Textsetzen(Str255(std::string(255, 'x')));
    a.Textsetzen(Str255("comment"));
    EXPECT_EQ(a.Text(), "comment");
    EXPECT_EQ(a.Bytebereich[8], 0);  // nothing of the longer text stays
    EXPECT_EQ(a.Bytebereich[255], 0);

    FSSpec spec;
    spec.vRefNum = -3;
    spec.parID = 123456;
    spec.name = Str63("logo.png");
    a.Dateisetzen(spec);
    const FSSpec back = a.Datei();
    EXPECT_EQ(back.vRefNum, -3);
    EXPECT_EQ(back.parID, 123456);
    EXPECT_EQ(back.name, "logo.png");
    // A damaged name length is cut at 63 bytes.
    a.Bytebereich[6] = 200;
    EXPECT_EQ(a.Datei().name.length(), 63);

    a.Codesetzen(FourCC("ABCD"));
    EXPECT_EQ(a.Code(), FourCC("ABCD"));
    a.Palettenfarbesetzen(17, RGBColor{1, 2, 3});
    EXPECT_EQ(a.Palettenfarbe(17).blue, 3);
    const SInt32 felder[] = {4, 5};
    a.Infofeldersetzen(felder);
    EXPECT_EQ(a.Infofeldanzahl(), 2);
    // Info fields count from 0 and the stored count is not one of them, so index 1 is the second
    // code.
    EXPECT_EQ(a.Infofeld(1), 5);
    a.Farbe2setzen(RGBColor{0x1234, 0xFFFF, 1});
    EXPECT_EQ(a.Farbe2().red, 0x1234);
    // Each colour reads back whole: red, green and blue, two bytes each.
    const RGBColor farben[] = {{0x1122, 0x3344, 0x5566}, {0x7788, 0x99AA, 0xBBCC}, {0xDDEE, 0x0102, 0x0304}};
    a.Farbe1setzen(farben[0]);
    a.Farbe2setzen(farben[1]);
    a.Farbe3setzen(farben[2]);
    a.Palettenfarbesetzen(200, farben[1]);
    for (const auto& [gelesen, erwartet] : {std::pair{a.Farbe1(), farben[0]}, std::pair{a.Farbe2(), farben[1]},
                                             std::pair{a.Farbe3(), farben[2]}, std::pair{a.Palettenfarbe(200), farben[1]}}) {
        EXPECT_EQ(gelesen.red, erwartet.red);
        EXPECT_EQ(gelesen.green, erwartet.green);
        EXPECT_EQ(gelesen.blue, erwartet.blue);
    }
    EXPECT_EQ(a.Palettenfarbe(17).red, 1);
    EXPECT_EQ(a.Palettenfarbe(17).green, 2);
    a.Unskeweckesetzen(3, 1, 99);
    EXPECT_EQ(a.Unskewecke(3, 1), 99);

    // Indexes outside a part read 0 and write nothing.
    const std::vector<UInt8> before = Bytes(a);
    a.Palettenfarbesetzen(256, RGBColor{9, 9, 9});
    a.Palettenfarbesetzen(-1, RGBColor{9, 9, 9});
    a.Einzelbytesetzen(5, 9);
    a.Unskeweckesetzen(4, 0, 9);
    a.Unskeweckesetzen(0, 2, 9);
    EXPECT_EQ(Bytes(a), before);
    EXPECT_EQ(a.Palettenfarbe(256).red, 0);
    EXPECT_EQ(a.Einzelbyte(-1), 0);
    EXPECT_EQ(a.Infofeld(64), 0);
    EXPECT_EQ(a.Unskewecke(-1, 0), 0);

    // Alias data: as long as the integer at 120 says, at most the byte area.
    for (SInt32 laenge : {0, -1, 2049}) {
        // Ganz[18] lies at 48 + 4 * 18 = 120. A length of 2049 is one more than the byte area
        // holds and gives an empty result instead of one cut to 2048.
        a.Ganz[18] = laenge;
        EXPECT_TRUE(a.Aliasdaten().empty()) << laenge;
    }
    a.Ganz[18] = 2048;
    EXPECT_EQ(a.Aliasdaten().size(), 2048u);
    // The result is a view into the record's own bytes and not a copy, so it is valid only while
    // the record lives and changes when the byte area is written.
    EXPECT_EQ(a.Aliasdaten().data(), a.Bytebereich.data());
}

// Stored bytes: short ones are lengthened with zeros, long ones cut, and a
// record of the other byte order has its numeric head (not its byte area)
// swapped.
TEST_F(ActionRecords, StoredBytesOfAnySizeAndEitherOrder) {
    std::vector<UInt8> stored(2300);
    // Neighbouring bytes differ by 7 (modulo 256), so a swap, a shift or a lost byte changes the
    // image.
    for (std::size_t i = 0; i < stored.size(); ++i) stored[i] = UInt8(i * 7 + 3);
    // The last four bytes belong to the link, which is encoded as zero whatever was read; other
    // values here would not come back.
    std::fill(stored.end() - 4, stored.end(), 0);
    Aktionrec a;
    Aktiondekodieren(stored, false, a);
    EXPECT_EQ(Bytes(a), stored);  // any bytes come back as they were

    std::vector<UInt8> lang = stored;
    lang.resize(2500, 0xEE);
    Aktiondekodieren(lang, false, a);
    EXPECT_EQ(Bytes(a), stored);

    // The cut falls inside Ganz[13], at offsets 100 to 103: its first byte is kept and the other
    // three become zero.
    Aktiondekodieren(std::span<const UInt8>(stored.data(), 101), false, a);
    std::vector<UInt8> kurz(stored.begin(), stored.begin() + 101);
    kurz.resize(2300, 0);
    EXPECT_EQ(Bytes(a), kurz);
    // Empty input is accepted and overwrites everything the record held before.
    Aktiondekodieren({}, false, a);
    EXPECT_EQ(Bytes(a), std::vector<UInt8>(2300, 0));

    // The other order: 16-bit words at 0 to 15 and 24 to 47, 32-bit words at
    // 16 to 23 and 48 to 247 turned round; bytes from 248 on as they are.
    Aktiondekodieren(stored, true, a);
    std::vector<UInt8> gedreht = stored;
    // Reverses each group of width bytes from from up to, but not including, to. The pattern
    // starts with 3, 10, which becomes 10, 3.
    const auto drehen = [&](std::size_t from, std::size_t to, std::size_t width) {
        for (std::size_t at = from; at < to; at += width)
            std::reverse(gedreht.begin() + std::ptrdiff_t(at), gedreht.begin() + std::ptrdiff_t(at + width));
    };
    // The ranges follow the fields: Version, Art and six Zahl words, two reals, twelve Wahl words,
    // then fifty Ganz integers.
    drehen(0, 16, 2);
    drehen(16, 24, 4);
    drehen(24, 48, 2);
    drehen(48, 248, 4);
    EXPECT_EQ(Bytes(a), gedreht);

    // The version is read from the first two bytes alone, so it can be asked for before a whole
    // record is at hand. A single byte is too short and gives 0.
    EXPECT_EQ(Aktiongespeicherteversion(stored), Aktiongespeicherteversion(std::span<const UInt8>(stored.data(), 2)));
    const std::vector<UInt8> eins = Native(SInt16(1));
    EXPECT_EQ(Aktiongespeicherteversion(eins), 1);
    EXPECT_EQ(Aktiongespeicherteversion(std::span<const UInt8>(eins.data(), 1)), 0);
}

TEST_F(ActionRecords, TheListKeepsItsOrder) {
    std::vector<Aktionrec*> made;
    // Kind 1 occurs twice on purpose: made[1] and made[3] hold the same contents and differ only
    // in their links, which the copy check below relies on.
    for (SInt16 art : {3, 1, 4, 1, 5}) {
        made.push_back(Aktionneu(art));
        Aktionanhaengen(made.back());
    }
    // Appending a linked record again must do nothing; hanging it behind the last one would close
    // the chain into a ring that the loop below never leaves.
    Aktionanhaengen(made[2]);  // already in the list: nothing changes
    Aktionanhaengen(nullptr);
    ASSERT_EQ(Aktionenanzahl(), 5);
    std::vector<SInt16> kinds;
    for (Aktionrec* r = G_anfaktionhdl; r; r = Aktionnaechste(r)) kinds.push_back(r->Art);
    EXPECT_EQ(kinds, (std::vector<SInt16>{3, 1, 4, 1, 5}));
    EXPECT_EQ(Aktionnaechste(made[4]), nullptr);
    EXPECT_EQ(Aktionnaechste(nullptr), nullptr);

    // A copy carries the link in memory only: stored, the copies are equal.
    Aktionrec kopie = *made[1];
    EXPECT_EQ(Aktionnaechste(&kopie), made[2]);
    EXPECT_EQ(Bytes(kopie), Bytes(*made[3]));

    // Unlinking and relinking inside the list.
    Aktionnaechstesetzen(made[1], made[3]);  // takes made[2] out
    Aktionfreigeben(made[2]);
    EXPECT_EQ(Aktionenanzahl(), 4);
    Aktionenloeschen();
    EXPECT_EQ(G_anfaktionhdl, nullptr);
    EXPECT_EQ(Aktionenanzahl(), 0);
}

// The defaults of a few kinds. Offsets not named are zero.
TEST_F(ActionRecords, NewRecordsHoldTheDefaultsOfTheirKind) {
    enum Width { I16, I32, FIX, BYTE };
    // A double holds 16-bit and 32-bit integers as well as fractions exactly, so one field type
    // serves all widths. With FIX the value is multiplied by 65536: 1.0 is stored as 65536.
    struct Field {
        SInt32 offset;
        Width width;
        double value;
    };
    struct Case {
        SInt16 art;
        std::vector<Field> fields;
        RGBColor farbe1, farbe3;
    };
    // Kinds 0 and 67 are the ends of the accepted range and hold nothing but version and kind. The
    // 655 of kind 40 at offset 16 is the first real, 0.01 in its stored form. Kind 64 has its
    // corners from 224 on: (10, 10), (190, 10), (190, 190), and a fourth at 248 that stays zero.
    const std::vector<Case> cases = {
        {0, {}, {0, 0, 0}, {0, 0, 0}},
        {1,
         {{14, I16, 0}, {16, FIX, 1.0}, {20, FIX, 1.0}, {116, I32, 1}, {208, I32, 1}, {212, I32, 1}},
         {0, 0, 0},
         {0, 0, 0}},
        {10, {{96, I32, 640}, {100, I32, 400}, {104, I32, 1}, {208, I32, 1}}, {0, 0, 0}, {0, 0, 0}},
        {18,
         {{208, I32, 1},
          {212, I32, 32},
          {216, I32, 16},
          {220, I32, 1024},
          {224, I32, 16},
          {228, I32, 1024},
          {244, I32, 500}},
         {0, 0, 0},
         {0, 0, 0}},
        {40, {{212, I32, 18}, {16, I32, 655}}, {0, 0, 0}, {32768, 32768, 32768}},
        {46, {{208, I32, 2048}, {212, I32, 2048}, {216, I32, 4}}, {65535, 65535, 65535}, {0, 0, 0}},
        {64,
         {{216, I32, 800},
          {220, I32, 600},
          {224, I32, 10},
          {228, I32, 10},
          {232, I32, 190},
          {236, I32, 10},
          {240, I32, 190},
          {244, I32, 190}},
         {0, 0, 0},
         {0, 0, 0}},
        {67, {}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.art);
        Aktionrec* a = Aktionneu(c.art);
        ASSERT_NE(a, nullptr);
        std::vector<UInt8> expected(2300, 0);
        // memcpy writes in machine order and has no trouble with offsets that are unaligned for
        // the type.
        auto put = [&](SInt32 at, const void* p, std::size_t n) { std::memcpy(&expected[std::size_t(at)], p, n); };
        const SInt16 version = 1;
        put(0, &version, 2);
        put(2, &c.art, 2);
        for (const Field& f : c.fields) {
            if (f.width == I16) {
                const SInt16 v = SInt16(f.value);
                put(f.offset, &v, 2);
            } else if (f.width == FIX) {
                const SInt32 v = SInt32(f.value * 65536);
                put(f.offset, &v, 4);
            } else if (f.width == I32) {
                const SInt32 v = SInt32(f.value);
                put(f.offset, &v, 4);
            }
        }
        const UInt16 f1[3] = {c.farbe1.red, c.farbe1.green, c.farbe1.blue};
        const UInt16 f3[3] = {c.farbe3.red, c.farbe3.green, c.farbe3.blue};
        put(2148, f1, 6);
        put(2168, f3, 6);
        // Comparing the full image also catches a default that the table doesn't name.
        EXPECT_EQ(Bytes(*a), expected);
        // A new record is not yet linked, so it can be freed here without touching the list.
        EXPECT_EQ(Aktionnaechste(a), nullptr);
        Aktionfreigeben(a);
    }
    // Texts and codes of the byte area.
    Aktionrec* a = Aktionneu(33);
    EXPECT_EQ(a->Text(), "background.jpg");
    Aktionfreigeben(a);
    a = Aktionneu(41);
    EXPECT_EQ(a->Code(), FourCC("PXVN"));
    Aktionfreigeben(a);
    a = Aktionneu(9);
    // Single byte i lies at byte i of the byte area; bytes 1 to 4 are set and byte 0 stays zero.
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(a->Einzelbyte(i), 1);
    EXPECT_EQ(a->Einzelbyte(0), 0);
    Aktionfreigeben(a);
    // Kinds outside 0 to 67 are refused.
    EXPECT_EQ(Aktionneu(-1), nullptr);
    EXPECT_EQ(Aktionneu(68), nullptr);
}

TEST_F(ActionRecords, UnskewCornersComeFromTheLastUnskewOneByOne) {
    // Corner 1 keeps its default (both zero), corner 2 is taken although one
    // coordinate is zero, corner 4 replaces the (0, 0) default.
    SInt32* last = G_origingParameterPtr->Editlastunskew;
    // Read as pairs: (0, 0), (0, 25), (300, 310), (5, 700). Only a pair with both values zero
    // counts as not set.
    const SInt32 stored[8] = {0, 0, 0, 25, 300, 310, 5, 700};
    std::memcpy(last, stored, sizeof stored);
    Aktionrec* a = Aktionneu(64);
    ASSERT_NE(a, nullptr);
    const SInt32 expected[8] = {10, 10, 0, 25, 300, 310, 5, 700};
    // i / 2 is the corner and i % 2 the coordinate: i = 7 reads corner 3, coordinate 1, which is
    // 700.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(a->Unskewecke(i / 2, i % 2), expected[i]) << i;
    // The fourth corner lies in the byte area.
    const std::vector<UInt8> bytes = Bytes(*a);
    EXPECT_EQ(std::vector<UInt8>(bytes.begin() + 248, bytes.begin() + 252), Native(SInt32(5)));
    Aktionfreigeben(a);
}

TEST_F(ActionRecords, PluginAndProfileDefaultsStayEmptyWhenNothingIsFound) {
    // No filter plug-ins are loaded on this system: the text is empty.
    Aktionrec* a = Aktionneu(26);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Text().length(), 0);
    Aktionfreigeben(a);
    // A profile alias that does not resolve leaves the file slot all zero.
    const UInt8 junk[] = {1, 2, 3, 4};
    AliasHandle alias = nullptr;
    // PtrToHand allocates a new handle with a copy of the bytes, so the test has to dispose of it.
    ASSERT_EQ(PtrToHand(junk, &alias, sizeof junk), noErr);
    G_folderptr->Iccalias = alias;
    a = Aktionneu(44);
    ASSERT_NE(a, nullptr);
    // The file slot is 2 + 4 + 64 = 70 bytes: volume, folder and a name of up to 63 characters
    // with its length byte.
    for (std::size_t at = 0; at < 70; ++at) EXPECT_EQ(a->Bytebereich[at], 0) << at;
    Aktionfreigeben(a);
    // The global is cleared before the handle is disposed of, so it never points at freed memory.
    G_folderptr->Iccalias = nullptr;
    DisposeHandle(alias);

    // A profile that resolves is named in the file slot.
    pvtest::FileSandbox box;
    box.Write(box.Path("work/display.icc"), "icc");
    AliasHandle profile = nullptr;
    ASSERT_EQ(Newaliasfuerfile(box.Spec(box.Path("work/display.icc")), profile), noErr);
    G_folderptr->Iccalias = profile;
    a = Aktionneu(44);
    ASSERT_NE(a, nullptr);
    const FSSpec spec = a->Datei();
    EXPECT_EQ(spec.name, "display.icc");
    // parID names the folder that contains the file, not the file itself.
    EXPECT_EQ(spec.parID, box.DirID(box.Path("work")));
    Aktionfreigeben(a);
    G_folderptr->Iccalias = nullptr;
    DisposeHandle(profile);
}

}  // namespace
