// The reader's conversion rules, values of the wrong kind, counts from a
// hand-edited store, and the atomic save.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <random>
#include <thread>
#include <variant>

#include "bridges/PrvPrefs.h"
#include "platform/memory/MacMemory.h"
#include "records/BrowserSettings.h"
#include "prefs/ParameterrecImage.h"
#include "prefs/SettingsRecords.h"
#include "prefs_test_support.h"

namespace {

using namespace pv::prefs;
using pv::prefs::testing::PrefsStoreTest;

struct Long {
    SInt32 v;
};
struct Real {
    double v;
};
struct Text {
    const char* v;
};
struct Data {
    std::vector<UInt8> v;
};
struct Missing {};
using Stored = std::variant<Long, Real, Text, Data, Missing>;

class PrefsConversion : public PrefsStoreTest {
protected:
    // Stores `value` under the row's key (data keys with the suffix).
    void Store(const KeyRow& row, const Stored& value) {
        std::string key = row.key;
        if (std::holds_alternative<Data>(value) && row.stored == Storedkind::Data) key += " i386";
        const Str255 k(key);
        if (auto* l = std::get_if<Long>(&value)) PrvPrefsSetLong(k, l->v, app_);
        if (auto* r = std::get_if<Real>(&value)) PrvPrefsSetDouble(k, r->v, app_);
        if (auto* t = std::get_if<Text>(&value)) PrvPrefsSetPString(k, Str255(t->v), app_);
        if (auto* d = std::get_if<Data>(&value)) PrvPrefsSetData(k, SInt32(d->v.size()), d->v.data(), app_);
    }
};

// One case: the field's value before reading, what the store holds, and the
// field's stored bytes afterwards (its bytes in the record's image).
struct Case {
    const char* name;
    const char* key;
    std::vector<UInt8> before;  // the field's image bytes before reading
    Stored stored;
    std::vector<UInt8> after;
};

std::vector<UInt8> LE32(SInt32 v) {
    const auto u = UInt32(v);
    return {UInt8(u), UInt8(u >> 8), UInt8(u >> 16), UInt8(u >> 24)};
}
std::vector<UInt8> Colour(UInt16 r, UInt16 g, UInt16 b) {
    return {UInt8(r), UInt8(r >> 8), UInt8(g), UInt8(g >> 8), UInt8(b), UInt8(b >> 8)};
}
std::vector<UInt8> Pt(SInt16 v, SInt16 h) { return {UInt8(v), UInt8(UInt16(v) >> 8), UInt8(h), UInt8(UInt16(h) >> 8)}; }
std::vector<UInt8> Code(const char* c) { return {UInt8(c[3]), UInt8(c[2]), UInt8(c[1]), UInt8(c[0])}; }
std::vector<UInt8> PText(const std::string& s) {
    std::vector<UInt8> v(256, 0);
    v[0] = UInt8(s.size());
    std::memcpy(v.data() + 1, s.data(), s.size());
    return v;
}

TEST_F(PrefsConversion, TheReadersConversionRules) {
    const std::vector<UInt8> grey = Colour(0x1111, 0x2222, 0x3333);
    const std::vector<UInt8> style = {1, 0, 2, 0, 3, 4, 5, 0, 6, 0, 7, 0};
    const Case cases[] = {
        {"int16 keeps the low 16 bits", "open display kind", {0, 0}, Long{70000}, {0x70, 0x11}},
        {"int16 sign", "open display kind", {0, 0}, Long{-1}, {0xFF, 0xFF}},
        {"character keeps the low 8 bits", "iptc separator", {0}, Long{300}, {44}},
        {"flag: any non-zero is 1", "layout frame", {0}, Long{5}, {1}},
        {"flag: 0 is 0", "layout frame", {1}, Long{0}, {0}},
        {"point: first in the low half", "browser pos", Pt(1, 2), Long{10 * 65536 + 20}, Pt(20, 10)},
        {"point: -1 gives -1 and -1", "browser pos", Pt(1, 2), Long{-1}, Pt(-1, -1)},
        {"point: missing keeps both", "browser pos", Pt(-7, 3), Missing{}, Pt(-7, 3)},
        {"fixed 1.5", "scale x", LE32(0), Real{1.5}, LE32(0x00018000)},
        {"fixed from a stored integer", "scale x", LE32(0), Long{3}, LE32(0x00030000)},
        {"colour with number sign", "display overlay grid color", grey, Text{"#ff8000"}, Colour(65535, 32896, 0)},
        {"colour upper case", "display overlay grid color", grey, Text{"#FF8000"}, Colour(65535, 32896, 0)},
        {"colour of six characters", "display overlay grid color", grey, Text{"ff8000"}, grey},
        {"colour: other characters pass", "display overlay grid color", grey, Text{"#fg8000x"},
         Colour(0x0F0F, 0x8080, 0)},
        {"code of four characters", "save pict resource creator", Code("RSED"), Text{"R*ch"}, Code("R*ch")},
        {"code of three characters", "save pict resource creator", Code("RSED"), Text{"abc"}, Code("RSED")},
        {"code of five characters", "save pict resource creator", Code("RSED"), Text{"abcde"}, Code("RSED")},
        {"text", "list separator", PText(";"), Text{"\t"}, PText("\t")},
        {"text missing keeps the default", "list separator", PText(";"), Missing{}, PText(";")},
        {"bytes: 8 of 12 keep the last 4", "layout text formatting", style, Data{{9, 9, 9, 9, 9, 9, 9, 9}},
         {9, 9, 9, 9, 9, 9, 9, 9, 6, 0, 7, 0}},
        {"int32 missing keeps the default", "misc verbose console", LE32(77), Missing{}, LE32(77)},
        {"int32 from a stored double", "misc verbose console", LE32(77), Real{12.75}, LE32(12)},
        // Values of another kind count as missing.
        {"text for an int32", "misc verbose console", LE32(77), Text{"12"}, LE32(77)},
        {"data for an int16", "open display kind", {5, 0}, Data{{1, 2}}, {5, 0}},
        {"number for a colour", "display overlay grid color", grey, Long{0xFF8000}, grey},
        {"number for a code", "save pict resource creator", Code("RSED"), Long{1}, Code("RSED")},
        {"number for a text", "list separator", PText(";"), Long{1}, PText(";")},
        {"text for a double", "list margin left", {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, Text{"2.5"},
         {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {"number for bytes", "layout text formatting", style, Long{1}, style},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseConfig(std::string("conv-") + c.name);
        const KeyRow& row = *FindKeyRow(c.key);
        ASSERT_EQ(c.before.size(), std::size_t(row.length));
        Parameterrec rec{};
        std::vector<UInt8> image = WriteParameterrecImage(rec);
        std::mt19937 rng(row.number);
        for (UInt8& b : image) b = UInt8(rng());  // every other byte known
        // Flags hold 0 or 1 (the reader brings every flag to 0 or 1).
        for (const KeyRow& r : KeyTable())
            if (r.kind == Fieldkind::Flag) image[std::size_t(r.offset)] &= 1;
        std::memcpy(image.data() + row.offset, c.before.data(), c.before.size());
        ASSERT_TRUE(ReadParameterrecImage(image, rec));
        Store(row, c.stored);

        Boolean valid = true;
        ReadRecord(rec, app_, Str255(" i386"), valid);
        EXPECT_FALSE(valid);  // no marker stored

        const std::vector<UInt8> after = WriteParameterrecImage(rec);
        EXPECT_EQ(std::vector<UInt8>(after.begin() + row.offset, after.begin() + row.offset + row.length), c.after);
        // Nothing outside the field changed.
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (i < std::size_t(row.offset) || i >= std::size_t(row.offset + row.length)) {
                ASSERT_EQ(after[i], image[i]) << "byte " << i;
            }
        }
    }
}

// Data larger than the field, texts longer than 255, and every key holding
// a value of the wrong kind: no field is written past its end.
TEST_F(PrefsConversion, WrongKindsEverywhereStayInsideTheirFields) {
    for (const KeyRow& row : KeyTable()) {
        const Str255 key(row.key);
        const Str255 dataKey(std::string(row.key) + " i386");
        switch (row.stored) {
            case Storedkind::Long:
            case Storedkind::Double: PrvPrefsSetPString(key, Str255("#ffffff"), app_); break;
            case Storedkind::String: PrvPrefsSetDouble(key, 1e300, app_); break;
            case Storedkind::Data: {
                PrvPrefsSetLong(dataKey, -1, app_);
                std::vector<UInt8> big(100000, 0xEE);
                PrvPrefsSetData(Str255(std::string(row.key) + " 9 i386"), SInt32(big.size()), big.data(), app_);
                break;
            }
        }
    }
    Parameterrec rec{};
    SetRecordDefaults(rec);
    const std::vector<UInt8> before = WriteParameterrecImage(rec);
    Boolean valid = true;
    ReadRecord(rec, app_, Str255(" i386"), valid);
    EXPECT_FALSE(valid);
    EXPECT_EQ(WriteParameterrecImage(rec), before);

    // Oversized data and text under the right keys: cut to the field.
    const KeyRow& styles = *FindKeyRow("layout text formatting");
    std::vector<UInt8> big(100000, 0xEE);
    PrvPrefsSetData(Str255("layout text formatting i386"), SInt32(big.size()), big.data(), app_);
    PrvPrefsSetPString(Str255("list separator"), Str255(std::string(300, 'x')), app_);
    ReadRecord(rec, app_, Str255(" i386"), valid);
    const std::vector<UInt8> after = WriteParameterrecImage(rec);
    const KeyRow& sep = *FindKeyRow("list separator");
    for (std::size_t i = 0; i < after.size(); ++i) {
        const bool inStyles = i >= std::size_t(styles.offset) && i < std::size_t(styles.offset + styles.length);
        const bool inSep = i >= std::size_t(sep.offset) && i < std::size_t(sep.offset + sep.length);
        if (inStyles) {
            EXPECT_EQ(after[i], 0xEE);
        } else if (!inSep) {
            ASSERT_EQ(after[i], before[i]) << i;
        }
    }
    EXPECT_EQ(rec.Listseparator.length(), 255);
}

// The marker only informs: with "universal prefs valid" 0 every other key
// is still read.
TEST_F(PrefsConversion, ValidityMarkerOnlyInforms) {
    PrvPrefsSetLong(Str255("universal prefs valid"), 0, app_);
    PrvPrefsSetLong(Str255("misc verbose console"), 1, app_);
    Parameterrec rec{};
    Boolean valid = true;
    ReadRecord(rec, app_, Str255(" i386"), valid);
    EXPECT_FALSE(valid);
    EXPECT_EQ(rec.Miscverboseconsole, 1);
    PrvPrefsSetLong(Str255("universal prefs valid"), 7, app_);
    ReadRecord(rec, app_, Str255(" i386"), valid);
    EXPECT_TRUE(valid);
}

void StoreAliasBytes(const char* key, CFStringRef app) {
    const UInt8 junk[] = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'a', 'l', 'i', 'a', 's'};
    PrvPrefsSetData(Str255(key), sizeof junk, junk, app);
}

// Counts read from a hand-edited store are bounded before they index
// anything; out-of-range counts drop their lists.
TEST_F(PrefsConversion, CountsFromTheStoreAreBounded) {
    struct Counts {
        SInt32 value;
        SInt32 reopen, favourites, folderPositions, recentItems;
    };
    // Recent items are counted as found below the limit (stored entries 0,
    // 1, 19, 20 and 63 lie below 64); an out-of-range favourites count drops
    // the stored favourites and the three default ones are installed.
    const Counts cases[] = {
        {2000, 0, 3, 0, 5},
        {-1, 0, 3, 0, 0},
        {100, 100, 3, 100, 5},
        {20, 20, 20, 20, 3},
    };
    for (const Counts& c : cases) {
        SCOPED_TRACE(c.value);
        UseConfig("counts" + std::to_string(c.value));
        CFStringRef app = app_;
        PrvPrefsSetLong(Str255("display remember recent files"), 1, app);
        PrvPrefsSetLong(Str255("open recent max an"), c.value, app);
        PrvPrefsSetLong(Str255("recent file list"), c.value, app);
        PrvPrefsSetLong(Str255("recent folder list"), c.value, app);
        const UInt32 v = UInt32(c.value);
        const UInt8 count[4] = {UInt8(v), UInt8(v >> 8), UInt8(v >> 16), UInt8(v >> 24)};
        PrvPrefsSetData(Str255("favorite count"), 4, count, app);
        PrvPrefsSetData(Str255("folder position count"), 4, count, app);
        std::vector<UInt8> positions(2100 * 14, 0x5A);
        PrvPrefsSetData(Str255("folder position data i386"), SInt32(positions.size()), positions.data(), app);
        for (int n : {0, 1, 19, 20, 63, 64, 99, 100, 101, 1999, 2000})
            for (const char* base : {"recent file alias", "recent folder alias", "favorite browser items",
                                     "recent items", "recent browser items"})
                StoreAliasBytes(NumberedAliasKey(base, n).str().c_str(), app);

        Start();
        EXPECT_EQ(G_recentrec.Recentfilelist, c.reopen);
        EXPECT_EQ(G_recentrec.Recentfolderlist, c.reopen);
        EXPECT_EQ(G_folderposanz, c.folderPositions);
        EXPECT_EQ(G_origingParameterPtr->Openrecentmaxan, std::clamp(c.value, 0, 64));
        EXPECT_EQ(G_folderptr->Recentitemsanz, c.recentItems);
        EXPECT_EQ(G_folderptr->Recentbrowseritemsanz, c.recentItems);
        EXPECT_EQ(G_folderptr->Favoritecount, c.favourites);
        // Saving writes what the bounded lists hold.
        EXPECT_TRUE(Prefssichern());
    }
}

// A kill at any moment of a save leaves the previous or the new settings.
TEST_F(PrefsConversion, AKilledSaveLeavesOldOrNewSettings) {
    UseConfig("kill");
    Start();
    // A big value makes each write long enough to be cut by the kill.
    G_badpixelhdl = NewHandleClear(kBadpixelSize);
    ASSERT_NE(G_badpixelhdl, nullptr);
    auto state = [](int n) {
        G_origingParameterPtr->Miscverboseconsole = n;
        G_origingParameterPtr->Listmarginleft = n * 1.5;
        G_prefstrptr->str[4].assign(n == 1 ? "first" : "second");
        (*G_badpixelhdl)[0] = char(n);
        (*G_badpixelhdl)[kBadpixelSize - 1] = char(n);
    };
    state(2);
    ASSERT_TRUE(Prefssichern());
    const PlistDict b = ReadStore("kill");
    const std::string bText = ReadFile(PlistPath("kill"));
    state(1);
    ASSERT_TRUE(Prefssichern());
    const PlistDict a = ReadStore("kill");
    const std::string aText = ReadFile(PlistPath("kill"));
    ASSERT_FALSE(a == b);

    std::mt19937 rng(99);
    for (int round = 0; round < 6; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            pv::prefs::detail::SetWriteThrottleForTesting(64 * 1024, 1000);
            for (int n = 0;; ++n) {
                state(n % 2 == 0 ? 2 : 1);
                Prefssichern();
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + rng() % 150));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The text of either store is the store; any other text is read
        // and compared as a store.
        const std::string text = ReadFile(PlistPath("kill"));
        if (text == aText || text == bText) continue;
        const PlistDict now = ReadStore("kill");
        EXPECT_TRUE(now == a || now == b) << "round " << round;
    }
}

}  // namespace
