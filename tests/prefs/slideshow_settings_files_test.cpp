// Slideshow settings files: the 232 bytes of the record written field by
// field (little-endian, colours as three 16-bit components) and read back;
// files that are not settings files are refused and change nothing; a
// shorter file replaces only the fields it holds. The preferences' own copy
// keeps every byte as stored.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "platform/files/Files.h"
#include "prefs/SlideshowSettingsFiles.h"
#include "records/SlideshowSettings.h"

namespace {

using Bytes = std::vector<UInt8>;
using pvtest::FileSandbox;

UInt32 Le32(const Bytes& b, std::size_t o) {
    return UInt32(b[o]) | UInt32(b[o + 1]) << 8 | UInt32(b[o + 2]) << 16 | UInt32(b[o + 3]) << 24;
}
UInt16 Le16(const Bytes& b, std::size_t o) { return UInt16(b[o] | b[o + 1] << 8); }
void Put32(Bytes& b, std::size_t o, UInt32 v) {
    for (int i = 0; i < 4; ++i) b[o + std::size_t(i)] = UInt8(v >> (8 * i));
}
Bytes Stored(const Slideshowsettingsrec& rec) {
    UInt8 bytes[kSlideshowsettingsSize];
    Slideshowsettingsbytes(rec, bytes);
    return Bytes(bytes, bytes + kSlideshowsettingsSize);
}

class SlideshowSettingsFiles : public ::testing::Test {
protected:
    void SetUp() override { saved_ = *G_slideshowsettingsptr; }
    void TearDown() override { *G_slideshowsettingsptr = saved_; }
    FSSpec Datei(const std::string& name, const Bytes& inhalt) {
        const std::string pfad = box_.Path("work/" + name);
        FileSandbox::Write(pfad, std::string(inhalt.begin(), inhalt.end()));
        return FileSandbox::Spec(pfad);
    }
    FileSandbox box_;
    Slideshowsettingsrec saved_;
};

// Every field written where the table puts it; loading gives the same
// record back, colours included.
TEST_F(SlideshowSettingsFiles, SaveAndLoadGiveTheSameBytes) {
    Slideshowsettingsrec& s = *G_slideshowsettingsptr;
    s = Slideshowsettingsrec{};
    s.Infozeile = 0;
    s.Skalierungsart = 3;
    s.Prozent = 275;
    s.Uebergangsart = 4;
    s.Schwarzpausendauer = 4999;
    s.Anzeigedauer = 123456;
    s.Reihenfolge = 2;
    s.Hintergrundfarbe = RGBColor{0x1234, 0xABCD, 0x00FF};
    s.Textfarbe = RGBColor{0xFFFE, 0x0001, 0x8000};
    s.Pfeiletauschen = 1;
    const std::string pfad = box_.Path("work/set.slid");
    const FSSpec datei = FileSandbox::Spec(pfad);
    ASSERT_EQ(Slideshowsave(datei), noErr);

    const std::string roh = FileSandbox::Read(pfad);
    ASSERT_EQ(roh.size(), 232u);
    const Bytes b(roh.begin(), roh.end());
    EXPECT_EQ(Le32(b, 0), 0u);
    EXPECT_EQ(Le32(b, 12), 3u);
    EXPECT_EQ(Le32(b, 16), 275u);
    EXPECT_EQ(Le32(b, 88), 4u);
    EXPECT_EQ(Le32(b, 96), 4999u);
    EXPECT_EQ(Le32(b, 140), 123456u);
    EXPECT_EQ(Le32(b, 148), 12u);
    EXPECT_EQ(Le32(b, 168), 2u);
    EXPECT_EQ(Le16(b, 172), 0x1234);
    EXPECT_EQ(Le16(b, 174), 0xABCD);
    EXPECT_EQ(Le16(b, 176), 0x00FF);
    EXPECT_EQ(Le16(b, 178), 0xFFFE);
    EXPECT_EQ(Le16(b, 182), 0x8000);
    EXPECT_EQ(Le32(b, 204), 2u);
    EXPECT_EQ(Le32(b, 228), 1u);
    FInfo info;
    ASSERT_EQ(FSpGetFInfo(&datei, &info), noErr);
    EXPECT_EQ(info.fdType, FourCC("slid"));
    EXPECT_EQ(info.fdCreator, FourCC("<<<<"));

    s = Slideshowsettingsrec{};
    ASSERT_EQ(SlideshowOpen(datei), noErr);
    EXPECT_EQ(Stored(s), b);
}

// Files that cannot be settings files: each is refused with paramErr and
// the settings stay exactly as they were.
TEST_F(SlideshowSettingsFiles, RefusesWhatIsNoSettingsFile) {
    const Bytes gut = Stored(Slideshowsettingsrec{});
    struct Fall {
        const char* was;
        std::size_t laenge;
        std::size_t offset;  // a field set to `wert` (laenge 232 only)
        UInt32 wert;
    };
    const Fall faelle[] = {
        {"empty", 0, 0, 0},
        {"one byte too many", 233, 0, 1},
        {"ends inside a field", 231, 0, 1},
        {"ends inside a colour", 175, 0, 1},
        {"a flag of 2", 232, 0, 2},
        {"transition kind 0", 232, 88, 0},
        {"transition kind 5", 232, 88, 5},
        {"pause of 6 seconds", 232, 96, 6000},
        {"a negative time per slide", 232, 140, 0xFFFFFFF6u},
        {"order 3", 232, 168, 3},
        {"scaling mode 7", 232, 12, 7},
        {"transition steps 2", 232, 108, 2},
        {"a huge font size", 232, 148, 0x10000},
    };
    Slideshowsettingsrec& s = *G_slideshowsettingsptr;
    s = Slideshowsettingsrec{};
    s.Anzeigedauer = 77;
    const Bytes vorher = Stored(s);
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        Bytes inhalt = gut;
        inhalt.resize(f.laenge, 0);
        if (f.laenge == 232) Put32(inhalt, f.offset, f.wert);
        EXPECT_EQ(SlideshowOpen(Datei("bad.slid", inhalt)), paramErr);
        EXPECT_EQ(Stored(s), vorher);
    }
    EXPECT_EQ(SlideshowOpen(FileSandbox::Spec(box_.Path("work/missing.slid"))), fnfErr);
    EXPECT_EQ(Stored(s), vorher);
}

// The ends of the ranges are settings too: each file is taken and the field
// holds the value.
TEST_F(SlideshowSettingsFiles, TakesFieldsAtTheEndsOfTheirRanges) {
    const Bytes gut = Stored(Slideshowsettingsrec{});
    const struct {
        const char* was;
        std::size_t offset;
        UInt32 wert;
    } faelle[] = {
        {"scaling mode 0", 12, 0},        {"scaling mode 6", 12, 6},        {"percent 0", 16, 0},
        {"percent 10000", 16, 10000},     {"sort kind 3", 36, 3},           {"depth 0", 52, 0},
        {"depth 10000", 52, 10000},       {"transition kind 1", 88, 1},     {"transition kind 4", 88, 4},
        {"pause of 1 ms", 96, 1},         {"pause of 5 s", 96, 5000},       {"group name 1", 104, 1},
        {"group name 20", 104, 20},       {"transition steps 3", 108, 3},   {"transition steps 500", 108, 500},
        {"logo opacity 10", 112, 10},     {"logo opacity 100", 112, 100},   {"logo corner 3", 120, 3},
        {"time per slide 0", 140, 0},     {"longest time", 140, 0x7FFFFFFF}, {"font 32767", 144, 32767},
        {"order 2", 168, 2},              {"label 9", 192, 9},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.was);
        Bytes inhalt = gut;
        Put32(inhalt, f.offset, f.wert);
        Slideshowsettingsrec& s = *G_slideshowsettingsptr;
        s = Slideshowsettingsrec{};
        ASSERT_EQ(SlideshowOpen(Datei("ends.slid", inhalt)), noErr);
        EXPECT_EQ(Le32(Stored(s), f.offset), f.wert);
    }
}

// A file of the first 92 bytes replaces the 23 fields up to the transition
// kind and nothing after them.
TEST_F(SlideshowSettingsFiles, AShorterFileReplacesOnlyItsFields) {
    Slideshowsettingsrec neu;
    neu.Infozeile = 0;
    neu.Uebergangsart = 3;
    neu.Schwarzpause = 1;
    const Bytes bytes = Stored(neu);
    Slideshowsettingsrec& s = *G_slideshowsettingsptr;
    s = Slideshowsettingsrec{};
    ASSERT_EQ(SlideshowOpen(Datei("short.slid", Bytes(bytes.begin(), bytes.begin() + 92))), noErr);
    EXPECT_EQ(s.Infozeile, 0);
    EXPECT_EQ(s.Uebergangsart, 3);
    EXPECT_EQ(s.Schwarzpause, 0) << "offset 92 lies past the file";
}

// The preferences' copy is not a file the user brings: any 232 bytes come
// back exactly, also values no page would set.
TEST_F(SlideshowSettingsFiles, StoredPreferenceBytesStayAsTheyAre) {
    std::mt19937 zufall(56);
    Bytes roh(kSlideshowsettingsSize);
    for (UInt8& b : roh) b = UInt8(zufall());
    Slideshowsettingsrec rec;
    Slideshowsettingsausbytes(rec, roh.data(), roh.size());
    EXPECT_EQ(Stored(rec), roh);
    EXPECT_EQ(Slideshowsettingswert(rec, 140), SInt32(Le32(roh, 140)));
    EXPECT_EQ(rec.Hintergrundfarbe.green, Le16(roh, 174));
}

}  // namespace
