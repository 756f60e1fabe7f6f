// Action records: field access, the current list and the defaults of new
// records.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "batch/AktionLinks.h"
#include "batch/Aktionen.h"
#include "foundation/Aliases.h"
#include "foundation/file_sandbox.h"
#include "platform/memory/MacMemory.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"

namespace {

// Every test starts with an empty list, no profile alias and all last-unskew corners at zero,
// because Aktionneu reads that shared state when it fills in defaults. TearDown puts the shared
// state back, so a test may change it freely.
class ActionRecords : public testing::Test {
protected:
    void SetUp() override {
        Aktionenloeschen();
        savedPrefs_ = *G_origingParameterPtr;
        // This saves the handle and not a copy of the alias, so a test may point Iccalias
        // elsewhere but must not change or dispose of the alias it found there.
        savedProfile_ = G_folderptr->Iccalias;
        G_folderptr->Iccalias = nullptr;
        for (SInt32& v : G_origingParameterPtr->Editlastunskew) v = 0;
        // Counted after the list is emptied, so records left by earlier code do not raise the
        // starting number.
        links_ = pv::batch::detail::LinkCount();
    }
    void TearDown() override {
        // The list must go first: its records hold links, and the count below would still include
        // them.
        Aktionenloeschen();
        EXPECT_EQ(pv::batch::detail::LinkCount(), links_);  // the list leaves no links behind
        *G_origingParameterPtr = savedPrefs_;
        G_folderptr->Iccalias = savedProfile_;
    }
    Parameterrec savedPrefs_;
    AliasHandle savedProfile_ = nullptr;
    std::size_t links_ = 0;
};

// Copies the record out of its handle, so the result stays as it was through later writes and
// DisposeHandle. The handle must not be nil.
std::vector<UInt8> Bytes(Aktionrec a) {
    return std::vector<UInt8>(reinterpret_cast<UInt8*>(*a), reinterpret_cast<UInt8*>(*a) + GetHandleSize(a));
}

// Values are written through the setters and then read straight from the bytes. A getter and
// setter that agreed on a wrong offset would pass a round trip but fail here.
TEST_F(ActionRecords, FieldsSitAtTheirOffsetsInThisMachinesOrder) {
    Aktionrec a = Aktionneu(5);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(GetHandleSize(a), 2300);
    Aktioni16setzen(a, 4, -2);
    Aktioni32setzen(a, 244, 0x01020304);
    Aktionfixsetzen(a, 16, -1.5);
    Aktionfixsetzen(a, 20, 0.01);
    Aktionbytesetzen(a, 2048, 200);
    Aktionfarbesetzen(a, kAktionfarbe2, RGBColor{0x1234, 0xFFFF, 1});
    const std::vector<UInt8> b = Bytes(a);
    SInt16 i16;
    std::memcpy(&i16, &b[4], 2);
    EXPECT_EQ(i16, -2);
    SInt32 i32;
    std::memcpy(&i32, &b[244], 4);
    EXPECT_EQ(i32, 0x01020304);
    std::memcpy(&i32, &b[16], 4);
    EXPECT_EQ(i32, -98304);  // -1.5 as 16.16
    std::memcpy(&i32, &b[20], 4);
    EXPECT_EQ(i32, 655);  // 0.01 rounded to the nearest step
    EXPECT_EQ(b[2048], 200);
    UInt16 c[3];
    // A colour is three 16-bit words in a row, red first, so this one fills bytes 2154 to 2159.
    std::memcpy(c, &b[2154], 6);
    EXPECT_EQ(c[0], 0x1234);
    EXPECT_EQ(c[1], 0xFFFF);
    EXPECT_EQ(c[2], 1);
    // Read back through the accessors.
    EXPECT_EQ(Aktioni16(a, 4), -2);
    EXPECT_EQ(Aktioni32(a, 244), 0x01020304);
    EXPECT_DOUBLE_EQ(Aktionfix(a, 16), -1.5);
    EXPECT_EQ(Aktionbyte(a, 2048), 200);
    EXPECT_EQ(Aktionfarbe(a, kAktionfarbe2).red, 0x1234);
    EXPECT_EQ(Aktionart(a), 5);
    // Out-of-range reals are held at the ends of the range.
    Aktionfixsetzen(a, 16, 1e12);
    // The largest 16.16 value lies one step under 32768 and the smallest is exactly -32768.
    // Without the limit, 1e12 times 65536 would not fit in 32 bits.
    EXPECT_EQ(Aktioni32(a, 16), 0x7FFFFFFF);
    Aktionfixsetzen(a, 16, -1e12);
    EXPECT_EQ(Aktioni32(a, 16), SInt32(0x80000000u));
    // This record never joined the list, so Aktionenloeschen in TearDown would not reach it.
    DisposeHandle(a);
}

TEST_F(ActionRecords, AccessOutsideTheRecordReadsZeroAndWritesNothing) {
    Aktionrec a = Aktionneu(5);
    ASSERT_NE(a, nullptr);
    // With no zero byte left in the record, a zero read below can only come from the range check.
    std::memset(*a, 0x5A, 2300);
    const std::vector<UInt8> before = Bytes(a);
    struct Case {
        SInt32 offset;
        int width;  // 1, 2, 4 or 6 (a colour)
    };
    // Several cases start inside the record and end one byte past it: width 4 at 2297 would touch
    // 2297 to 2300, while the last valid byte is 2299. A check of the offset alone would let them
    // through.
    const Case cases[] = {{-1, 1}, {2300, 1}, {2299, 2}, {-2, 2}, {2297, 4}, {2300, 4}, {2295, 6}, {-6, 6}};
    for (const Case& c : cases) {
        switch (c.width) {
            case 1:
                EXPECT_EQ(Aktionbyte(a, c.offset), 0) << c.offset;
                Aktionbytesetzen(a, c.offset, 1);
                break;
            case 2:
                EXPECT_EQ(Aktioni16(a, c.offset), 0) << c.offset;
                Aktioni16setzen(a, c.offset, 1);
                break;
            case 4:
                EXPECT_EQ(Aktioni32(a, c.offset), 0) << c.offset;
                Aktioni32setzen(a, c.offset, 1);
                break;
            default:
                EXPECT_EQ(Aktionfarbe(a, c.offset).red, 0) << c.offset;
                Aktionfarbesetzen(a, c.offset, RGBColor{1, 1, 1});
                break;
        }
    }
    // Comparing the whole record also catches partial writes, such as the three bytes at 2297 to
    // 2299 that would still have fitted.
    EXPECT_EQ(Bytes(a), before);
    // The last bytes inside still work.
    EXPECT_EQ(Aktionbyte(a, 2299), 0x5A);
    // 2298 + 2 is exactly 2300, so a limit that is one too strict fails here.
    EXPECT_EQ(Aktioni16(a, 2298), 0x5A5A);
    DisposeHandle(a);

    // A nil or short handle.
    EXPECT_EQ(Aktionart(nullptr), 0);
    EXPECT_EQ(Aktiontextholen(nullptr).length(), 0);
    Aktiontextsetzen(nullptr, Str255("x"));
    EXPECT_EQ(Aktionnaechste(nullptr), nullptr);
    // At 300 bytes the record contains the text's length byte at 248 but not the whole 256-byte
    // slot. The text must be refused entirely rather than cut, so byte 248 stays zero.
    Handle kurz = NewHandleClear(300);
    Aktiontextsetzen(kurz, Str255("not written"));  // its text slot would end at 504
    EXPECT_EQ(Aktionbyte(kurz, 248), 0);
    Aktionnaechstesetzen(kurz, kurz);  // no link slot: nothing happens
    EXPECT_EQ(Aktionnaechste(kurz), nullptr);
    DisposeHandle(kurz);
}

TEST_F(ActionRecords, TextsFileSpecificationsAndCodes) {
    Aktionrec a = Aktionneu(17);
    ASSERT_NE(a, nullptr);
    // The long text fills the slot to its end at 503. The short one then takes only 248 to 255, so
    // byte 256 shows whether the rest was cleared.
    Aktiontextsetzen(a, Str255(std::string(255, 'x')));
    Aktiontextsetzen(a, Str255("comment"));
    EXPECT_EQ(Aktiontextholen(a), "comment");
    EXPECT_EQ(Aktionbyte(a, 248), 7);
    EXPECT_EQ(Aktionbyte(a, 248 + 8), 0);  // nothing of the longer text stays
    EXPECT_EQ(Aktionbyte(a, 503), 0);

    // The file specification shares its bytes with the text: volume at 248, folder at 250, name
    // length at 254, characters from 255. Each form is therefore checked before the next one
    // overwrites it.
    FSSpec spec;
    spec.vRefNum = -3;
    spec.parID = 123456;
    spec.name = Str63("logo.png");
    Aktionspecsetzen(a, spec);
    const FSSpec back = Aktionspecholen(a);
    EXPECT_EQ(back.vRefNum, -3);
    EXPECT_EQ(back.parID, 123456);
    EXPECT_EQ(back.name, "logo.png");
    EXPECT_EQ(Aktionbyte(a, 254), 8);  // the name's length after volume and folder
    EXPECT_EQ(Aktionbyte(a, 255), 'l');
    // A damaged name length is cut at 63 bytes.
    Aktionbytesetzen(a, 254, 200);
    EXPECT_EQ(Aktionspecholen(a).name.length(), 63);

    // The characters are stored in reading order, unlike the integer fields. A plain 32-bit store
    // on a little-endian machine would put 'D' at 248.
    Aktioncodesetzen(a, FourCC("ABCD"));
    EXPECT_EQ(Aktionbyte(a, 248), 'A');
    EXPECT_EQ(Aktionbyte(a, 251), 'D');
    EXPECT_EQ(Aktioncodeholen(a), FourCC("ABCD"));
    DisposeHandle(a);
}

// Kind 1 appears twice, so the list has to tell records apart by handle and not by kind.
TEST_F(ActionRecords, TheListKeepsItsOrderAndCopiesCarryNoLink) {
    std::vector<Aktionrec> made;
    for (SInt16 art : {3, 1, 4, 1, 5}) {
        made.push_back(Aktionneu(art));
        Aktionanhaengen(made.back());
    }
    // This record sits in the middle. Linking it again behind the last one would turn the list
    // into a ring, and the walk below would not end.
    Aktionanhaengen(made[2]);  // already in the list: nothing changes
    Aktionanhaengen(nullptr);
    ASSERT_EQ(Aktionenanzahl(), 5);
    std::vector<SInt16> kinds;
    for (Aktionrec r = G_anfaktionhdl; r; r = Aktionnaechste(r)) kinds.push_back(Aktionart(r));
    EXPECT_EQ(kinds, (std::vector<SInt16>{3, 1, 4, 1, 5}));
    EXPECT_EQ(Aktionnaechste(made[4]), nullptr);

    // A byte copy of a linked record names no next record, and linking the
    // copy leaves the original's link alone.
    Handle kopie = made[1];
    ASSERT_EQ(HandToHand(&kopie), noErr);
    // The copied bytes still hold the original's link value, yet the copy has no next record: the
    // value counts only for the record it was made for.
    EXPECT_NE(Aktioni32(kopie, kAktionverweis), 0);
    EXPECT_EQ(Aktionnaechste(kopie), nullptr);
    Aktionnaechstesetzen(kopie, made[4]);
    EXPECT_EQ(Aktionnaechste(kopie), made[4]);
    EXPECT_EQ(Aktionnaechste(made[1]), made[2]);
    // The copy has a link but is not in the list, so clearing the list would miss it. It is freed
    // here so that the link count in TearDown comes out even.
    Aktionfreigeben(kopie);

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
    // The value is a double so that one table can hold whole and real defaults. FIX entries are
    // scaled by 65536; I32 entries are the stored bits themselves, such as 655 at offset 16 for
    // kind 40.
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
        Aktionrec a = Aktionneu(c.art);
        ASSERT_NE(a, nullptr);
        // Starting from zeros makes the table complete: a nonzero byte that it does not name fails
        // the comparison, including bytes in the link field.
        std::vector<UInt8> expected(2300, 0);
        // Copies in the machine's own byte order, as the record stores its numbers. It checks no
        // bounds, so offset plus size must stay within 2300.
        auto put = [&](SInt32 at, const void* p, std::size_t n) { std::memcpy(&expected[std::size_t(at)], p, n); };
        const SInt16 version = 1;
        put(0, &version, 2);
        put(2, &c.art, 2);
        for (const Field& f : c.fields) {
            if (f.width == I16) {
                const SInt16 v = SInt16(f.value);
                put(f.offset, &v, 2);
            } else if (f.width == FIX) {
                // The cast cuts toward zero where Aktionfixsetzen rounds. For the 1.0 used in the
                // table both give exactly 65536; a new fractional default could differ by one
                // step.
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
        EXPECT_EQ(Bytes(a), expected);
        EXPECT_EQ(Aktionnaechste(a), nullptr);
        DisposeHandle(a);
    }
    // Texts and codes of the byte area.
    Aktionrec a = Aktionneu(33);
    EXPECT_EQ(Aktiontextholen(a), "background.jpg");
    DisposeHandle(a);
    a = Aktionneu(41);
    EXPECT_EQ(Aktioncodeholen(a), FourCC("PXVN"));
    DisposeHandle(a);
    a = Aktionneu(9);
    for (SInt32 at = 249; at <= 252; ++at) EXPECT_EQ(Aktionbyte(a, at), 1);
    EXPECT_EQ(Aktionbyte(a, 248), 0);
    DisposeHandle(a);
    // Kinds outside 0 to 67 are refused.
    EXPECT_EQ(Aktionneu(-1), nullptr);
    // Kind 67 in the table above is the last valid one, so 68 tests the limit itself.
    EXPECT_EQ(Aktionneu(68), nullptr);
}

// A stored corner is skipped only when both its coordinates are zero. The pair (0, 25) therefore
// replaces the default (190, 10), while the pair (0, 0) leaves (10, 10) in place.
TEST_F(ActionRecords, UnskewCornersComeFromTheLastUnskewOneByOne) {
    // Corner 1 keeps its default (both zero), corner 2 is taken although one
    // coordinate is zero, corner 4 replaces the (0, 0) default.
    SInt32* last = G_origingParameterPtr->Editlastunskew;
    const SInt32 stored[8] = {0, 0, 0, 25, 300, 310, 5, 700};
    std::memcpy(last, stored, sizeof stored);
    Aktionrec a = Aktionneu(64);
    ASSERT_NE(a, nullptr);
    const SInt32 expected[8] = {10, 10, 0, 25, 300, 310, 5, 700};
    // The eight values run from offset 224 to 252, so the fourth corner lies at 248 and 252, in
    // the bytes that other kinds use for text.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Aktioni32(a, 224 + 4 * i), expected[i]) << i;
    DisposeHandle(a);
}

TEST_F(ActionRecords, PluginAndProfileDefaultsStayEmptyWhenNothingIsFound) {
    // No filter plug-ins are loaded on this system: the text is empty.
    Aktionrec a = Aktionneu(26);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Aktiontextholen(a).length(), 0);
    DisposeHandle(a);
    // A profile alias that does not resolve leaves the file slot all zero.
    const UInt8 junk[] = {1, 2, 3, 4};
    AliasHandle alias = nullptr;
    ASSERT_EQ(PtrToHand(junk, &alias, sizeof junk), noErr);
    G_folderptr->Iccalias = alias;
    a = Aktionneu(44);
    ASSERT_NE(a, nullptr);
    // The 70 bytes are a whole file specification: 2 for the volume, 4 for the folder and 64 for
    // the name.
    for (SInt32 at = 248; at < 248 + 70; ++at) EXPECT_EQ(Aktionbyte(a, at), 0) << at;
    DisposeHandle(a);
    // The global is cleared before the alias is disposed of, so it never refers to a freed handle.
    G_folderptr->Iccalias = nullptr;
    DisposeHandle(alias);

    // A profile that resolves is named in the file slot.
    pvtest::FileSandbox box;
    // The file has to exist before the alias is made, since this case needs an alias that
    // resolves.
    box.Write(box.Path("work/display.icc"), "icc");
    AliasHandle profile = nullptr;
    ASSERT_EQ(Newaliasfuerfile(box.Spec(box.Path("work/display.icc")), profile), noErr);
    G_folderptr->Iccalias = profile;
    a = Aktionneu(44);
    ASSERT_NE(a, nullptr);
    const FSSpec spec = Aktionspecholen(a);
    EXPECT_EQ(spec.name, "display.icc");
    // The name alone would also match a file of the same name in another folder, so the folder's
    // ID is compared too.
    EXPECT_EQ(spec.parID, box.DirID(box.Path("work")));
    DisposeHandle(a);
    G_folderptr->Iccalias = nullptr;
    DisposeHandle(profile);
}

}  // namespace
