/*
 * Checks the preference calls from outside: a value is set through one call, read back through
 * another and, in some tests, compared with the property list on disk. The fixture gives a test
 * its own folder, reached through XDG_CONFIG_HOME, and an application identifier that names the
 * domain. Pointing the variable at another folder makes the next call work on another store, which
 * is how a restart is imitated. Getter outputs are usually preset, so that a value left alone can
 * be told from one written. CFPreferencesAppSynchronize has to run before a test looks at a file
 * the calls have written.
 */
#include <gtest/gtest.h>

#include <optional>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "bridges/PrvPrefs.h"
#include "platform/corefoundation/CFPreferences.h"
#include "platform/prefs/PropertyList.h"
#include "platform/text/PascalStrings.h"
#include "support/temp_dir.h"

namespace {

using pv::prefs::PlistDict;
using pv::prefs::PlistValue;

// TEST_F makes a new object for each test, so folder and identifier are set up anew and a key such
// as "k" can be used in several tests without meeting a value stored by another.
class PrvPrefs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tempDir_.Made());
        root_ = tempDir_.String();
        UseConfig("a");
        // The fixture owns this one reference until TearDown releases it. The suite test relies on
        // that when it expects a retain count of 1 at its end.
        app_ = CFStringCreateWithCString(nullptr, "com.example.prvprefs", kCFStringEncodingASCII);
    }
    // The environment variable and the main bundle identifier belong to the process, not to this
    // object. Left as they are, they would carry this test's settings into the next test of the
    // same run.
    void TearDown() override {
        CFRelease(app_);
        pv::cf::SetMainBundleIdentifierForTesting("");
        // The settings folder of the run, not this test's folder that goes with it.
        if (configHome_) setenv("XDG_CONFIG_HOME", configHome_->c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
    }
    // The initializer runs while the object is constructed, before SetUp changes the variable;
    // taken any later it would save the test's own folder. The optional keeps "not set" apart from
    // "set", since TearDown has to unset the variable in the first case.
    std::optional<std::string> configHome_ = std::getenv("XDG_CONFIG_HOME") ? std::optional<std::string>(std::getenv("XDG_CONFIG_HOME")) : std::nullopt;
    // Points the preferences folder at a new place: a fresh store, as after
    // a restart of the application.
    void UseConfig(const std::string& name) { setenv("XDG_CONFIG_HOME", (root_ + "/" + name).c_str(), 1); }
    // Has to name the same place the store derives from XDG_CONFIG_HOME: after UseConfig("a") the
    // default identifier's file is root_/a/pixvane/com.example.prvprefs.plist.
    std::string PlistPath(const std::string& config, const std::string& id = "com.example.prvprefs") const {
        return root_ + "/" + config + "/pixvane/" + id + ".plist";
    }
    // Parses the file itself instead of asking the preference calls, so it sees what was written
    // out and not what is still held in memory.
    PlistDict ReadStore(const std::string& config) const {
        std::ifstream in(PlistPath(config), std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        PlistDict d;
        // EXPECT and not ASSERT: a failed ASSERT returns without a value, which a function with a
        // result cannot do.
        EXPECT_EQ(pv::prefs::ParsePlist(ss.str(), d), pv::prefs::PlistStatus::ok);
        return d;
    }

    pvtest::TempDir tempDir_{"pv-prvprefs"};
    std::string root_;
    CFStringRef app_ = nullptr;
};

TEST_F(PrvPrefs, TheSettingsStoreEdgeCases) {
    // An integer read as a double.
    PrvPrefsSetLong(Str255("count"), 3, app_);
    // -1 differs from the expected 3.0, so a getter that left its output alone would be noticed.
    double d = -1;
    PrvPrefsGetDouble(Str255("count"), d, app_);
    EXPECT_EQ(d, 3.0);

    // 40 bytes of data read with a maximum of 100: 40 copied, the rest untouched.
    UInt8 stored[40];
    // The values 1 to 40 never equal the fill byte 0xEE (238), so a copied byte cannot be mistaken
    // for an untouched one.
    for (int i = 0; i < 40; ++i) stored[i] = UInt8(i + 1);
    PrvPrefsSetData(Str255("blob i386"), 40, stored, app_);
    EXPECT_EQ(PrvPrefsGetDataSize(Str255("blob i386"), app_), 40);
    UInt8 buffer[100];
    std::memset(buffer, 0xEE, sizeof buffer);
    PrvPrefsGetData(Str255("blob i386"), 100, buffer, app_);
    EXPECT_EQ(std::memcmp(buffer, stored, 40), 0);
    for (int i = 40; i < 100; ++i) ASSERT_EQ(buffer[i], 0xEE) << i;
    // A smaller maximum copies only that much.
    std::memset(buffer, 0xEE, sizeof buffer);
    PrvPrefsGetData(Str255("blob i386"), 10, buffer, app_);
    EXPECT_EQ(std::memcmp(buffer, stored, 10), 0);
    // Position 10 is the first one past the maximum. One byte too many would put stored[10], which
    // is 11, here.
    EXPECT_EQ(buffer[10], 0xEE);

    // A nil buffer removes the key.
    EXPECT_EQ(PrvPrefsHasKey(Str255("blob i386"), app_), 1);
    // The length of 40 has no effect beside a nil buffer: the key goes away altogether, where a
    // zero length with a buffer would leave an empty value behind.
    PrvPrefsSetData(Str255("blob i386"), 40, nullptr, app_);
    EXPECT_EQ(PrvPrefsHasKey(Str255("blob i386"), app_), 0);
    EXPECT_EQ(PrvPrefsGetDataSize(Str255("blob i386"), app_), 0);
}

// Callers can put their default into the output variable before the call, because a key that is
// not found leaves it there. The Pascal string getter is the exception, so a default for it has to
// be applied after the call.
TEST_F(PrvPrefs, MissingKeysLeaveOutputsAsTheyWere) {
    const Str255 key("not stored");
    EXPECT_EQ(PrvPrefsHasKey(key, app_), 0);
    EXPECT_EQ(PrvPrefsGetDataSize(key, app_), 0);

    Str255 p("previous");
    PrvPrefsGetPString(key, p, app_);
    EXPECT_EQ(p.length(), 0);  // the one getter that empties its output first

    char c[256] = "previous";
    PrvPrefsGetCString(key, c, app_);
    EXPECT_STREQ(c, "previous");
    SInt32 l = 77;
    PrvPrefsGetLong(key, l, app_);
    EXPECT_EQ(l, 77);
    double d = 7.5;
    PrvPrefsGetDouble(key, d, app_);
    EXPECT_EQ(d, 7.5);
    UInt8 buf[4] = {1, 2, 3, 4};
    PrvPrefsGetData(key, 4, buf, app_);
    // The first and the last byte stand for the buffer: neither clearing it nor copying into it
    // may happen when there is no value.
    EXPECT_EQ(buf[0], 1);
    EXPECT_EQ(buf[3], 4);
}

TEST_F(PrvPrefs, NilIdentifierAndUnusableKeysStoreAndFindNothing) {
    PrvPrefsSetLong(Str255("k"), 5, nullptr);
    PrvPrefsSetPString(Str255("k"), Str255("x"), nullptr);
    PrvPrefsSetCString(Str255("k"), "x", nullptr);
    PrvPrefsSetDouble(Str255("k"), 1.5, nullptr);
    PrvPrefsSetData(Str255("k"), 1, "x", nullptr);
    // The five setters above had no domain to write to. Looking in app_ makes sure that nil does
    // not fall back to the application's own domain.
    EXPECT_EQ(PrvPrefsHasKey(Str255("k"), app_), 0);
    EXPECT_EQ(PrvPrefsHasKey(Str255("k"), nullptr), 0);
    Str255 p("previous");
    PrvPrefsGetPString(Str255("k"), p, nullptr);
    // The output is emptied even though there is no domain to search, so the emptying does not
    // depend on the lookup.
    EXPECT_EQ(p.length(), 0);

    // A key with a byte above 127 cannot be made into a key object.
    const Str255 accented("caf\x8E");
    PrvPrefsSetLong(accented, 9, app_);
    EXPECT_EQ(PrvPrefsHasKey(accented, app_), 0);
    SInt32 l = 1;
    PrvPrefsGetLong(accented, l, app_);
    EXPECT_EQ(l, 1);
    PrvPrefsSetLong(nullptr, 9, app_);  // no key at all: nothing happens
    PrvPrefsGetLong(nullptr, l, app_);
    EXPECT_EQ(l, 1);

    // A negative length stores nothing; a zero length stores empty data.
    PrvPrefsSetData(Str255("neg"), -1, "x", app_);
    // HasKey and not GetDataSize decides here: the size is 0 both for a key that does not exist
    // and for empty data, as the "zero" key shows.
    EXPECT_EQ(PrvPrefsHasKey(Str255("neg"), app_), 0);
    PrvPrefsSetData(Str255("zero"), 0, "x", app_);
    EXPECT_EQ(PrvPrefsHasKey(Str255("zero"), app_), 1);
    EXPECT_EQ(PrvPrefsGetDataSize(Str255("zero"), app_), 0);
}

// A real read as an integer loses its fraction toward zero (2.9 gives 2, -2.9 gives -2) and is
// held at the nearest limit when out of range (1e20 gives 2147483647). NaN gives 0. The stored
// value stays a real, so reading it as a double returns it in full.
TEST_F(PrvPrefs, NumbersConvertBetweenKinds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct { double stored; SInt32 asLong; } rows[] = {
        {2.9, 2}, {-2.9, -2}, {0.0, 0}, {2147483647.0, 2147483647}, {1e20, 2147483647},
        {-1e20, -2147483647 - 1}, {nan, 0}, {std::numeric_limits<double>::infinity(), 2147483647},
    };
    for (const auto& r : rows) {
        PrvPrefsSetDouble(Str255("d"), r.stored, app_);
        // 12345 is none of the expected results, so a row whose conversion wrote nothing would
        // fail.
        SInt32 l = 12345;
        PrvPrefsGetLong(Str255("d"), l, app_);
        EXPECT_EQ(l, r.asLong) << r.stored;
        double back = 0;
        PrvPrefsGetDouble(Str255("d"), back, app_);
        // NaN is unequal to itself, so EXPECT_EQ could not pass for that row.
        if (std::isnan(r.stored)) EXPECT_TRUE(std::isnan(back));
        else EXPECT_EQ(back, r.stored);
    }
    // The lowest value is written as -2147483647 - 1 because 2147483648 does not fit an int. The
    // literal would get a wider type, and a braced list in a range-for needs one type for its
    // elements.
    for (SInt32 v : {0, 1, -1, 2147483647, -2147483647 - 1}) {
        PrvPrefsSetLong(Str255("l"), v, app_);
        SInt32 l = 0;
        PrvPrefsGetLong(Str255("l"), l, app_);
        EXPECT_EQ(l, v);
        double d = 0;
        PrvPrefsGetDouble(Str255("l"), d, app_);
        // Exact comparison is right here: a double holds any 32-bit integer without rounding.
        EXPECT_EQ(d, double(v));
    }
}

// The kind of a value is not converted between text, number and data: the text "12" is no number
// 12, and the number 12 is no text. Getters then behave as for a key that was never stored.
TEST_F(PrvPrefs, ValuesOfAnotherKindCountAsMissing) {
    PrvPrefsSetPString(Str255("text"), Str255("12"), app_);
    SInt32 l = 5;
    PrvPrefsGetLong(Str255("text"), l, app_);
    EXPECT_EQ(l, 5);
    EXPECT_EQ(PrvPrefsGetDataSize(Str255("text"), app_), 0);
    UInt8 b = 9;
    PrvPrefsGetData(Str255("text"), 1, &b, app_);
    EXPECT_EQ(b, 9);

    PrvPrefsSetLong(Str255("number"), 12, app_);
    Str255 p("previous");
    PrvPrefsGetPString(Str255("number"), p, app_);
    EXPECT_EQ(p.length(), 0);
    char c[256] = "previous";
    PrvPrefsGetCString(Str255("number"), c, app_);
    EXPECT_STREQ(c, "previous");
}

TEST_F(PrvPrefs, TextsKeepEveryMacRomanByteAcrossARestart) {
    Str255 all;
    // Together these 255 bytes fill a Str255 to its greatest length. Zero does not fit in as well
    // and has its own key below.
    for (int b = 1; b <= 255; ++b) all.append(char(b));
    PrvPrefsSetPString(Str255("all bytes"), all, app_);
    // The length is given explicitly because text taken from a plain C pointer would end at the
    // first zero and come out empty.
    PrvPrefsSetPString(Str255("zeros"), Str255(std::string_view("\0\0\0\0", 4)), app_);
    PrvPrefsSetPString(Str255("empty"), Str255(""), app_);
    // The literal is split before "e": a hexadecimal escape takes as many hex digits as follow, so
    // \xA7e would be read as one number.
    PrvPrefsSetCString(Str255("c text"), "Gr\x9A\xA7" "e", app_);  // "Größe" in Mac Roman
    std::string longText(300, 'x');
    PrvPrefsSetCString(Str255("long c"), longText.c_str(), app_);
    // Writes the values out. Without it the copy below could lack the file or some of the keys.
    ASSERT_TRUE(CFPreferencesAppSynchronize(app_));

    // A fresh store over a copy of the file, as at the next start.
    std::filesystem::create_directories(root_ + "/b/pixvane");
    std::filesystem::copy_file(PlistPath("a"), PlistPath("b"));
    // From here on reads are answered from the copied file in folder b, so a value that lived only
    // in the memory of store a would not be found.
    UseConfig("b");

    Str255 p;
    PrvPrefsGetPString(Str255("all bytes"), p, app_);
    EXPECT_TRUE(p == all);
    PrvPrefsGetPString(Str255("zeros"), p, app_);
    EXPECT_EQ(p.length(), 4);
    EXPECT_EQ(p.view(), std::string_view("\0\0\0\0", 4));
    // p still holds the four zeros at this point. A known text makes it plain that the getter
    // stored the empty string, and HasKey then tells an empty value from a missing one.
    p = Str255("previous");
    PrvPrefsGetPString(Str255("empty"), p, app_);
    EXPECT_EQ(p.length(), 0);
    EXPECT_EQ(PrvPrefsHasKey(Str255("empty"), app_), 1);

    char c[256];
    PrvPrefsGetCString(Str255("c text"), c, app_);
    EXPECT_STREQ(c, "Gr\x9A\xA7" "e");
    PrvPrefsGetCString(Str255("long c"), c, app_);
    // 300 characters were set and 255 come back, which with the closing zero fills the buffer of
    // 256 exactly.
    EXPECT_EQ(std::strlen(c), 255u);
    // The C getter stops at a zero inside the text.
    std::memset(c, 'z', sizeof c);
    PrvPrefsGetCString(Str255("zeros"), c, app_);
    EXPECT_EQ(c[0], '\0');

    // On disk the text is UTF-8: "Größe".
    const PlistDict d = ReadStore("b");
    // The two accented bytes become two bytes each: 0x9A turns into C3 B6 and 0xA7 into C3 9F. The
    // five bytes of Mac Roman text are seven on disk.
    EXPECT_EQ(d.at("c text").text, "Gr\xC3\xB6\xC3\x9F" "e");
}

TEST_F(PrvPrefs, StoredKindsOnDiskAreTheDesignedOnes) {
    PrvPrefsSetLong(Str255("universal prefs valid"), 1, app_);
    PrvPrefsSetDouble(Str255("zoom"), 0.25, app_);
    PrvPrefsSetPString(Str255("color"), Str255("#FF8000"), app_);
    const UInt8 bytes[3] = {0, 1, 2};
    PrvPrefsSetData(Str255("folder position count i386"), 3, bytes, app_);
    ASSERT_TRUE(CFPreferencesAppSynchronize(app_));
    const PlistDict d = ReadStore("a");
    // The count makes sure the calls add no keys of their own to the file. ASSERT stops here,
    // since the at() calls below throw for a key that is not there.
    ASSERT_EQ(d.size(), 4u);
    EXPECT_TRUE(d.at("universal prefs valid") == PlistValue::Integer(1));
    EXPECT_TRUE(d.at("zoom") == PlistValue::Real(0.25));
    EXPECT_TRUE(d.at("color") == PlistValue::String("#FF8000"));
    EXPECT_TRUE(d.at("folder position count i386") == PlistValue::Data(bytes, 3));
}

TEST_F(PrvPrefs, BooleansFromAHandEditedFileReadAsNumbers) {
    std::filesystem::create_directories(root_ + "/a/pixvane");
    // The stream is a temporary, so it is closed and its text written by the end of this
    // statement. The file has to be complete before the first preference call reads it.
    std::ofstream(PlistPath("a")) << "<plist><dict><key>flag</key><true/><key>list</key><array/></dict></plist>";
    SInt32 l = 0;
    PrvPrefsGetLong(Str255("flag"), l, app_);
    EXPECT_EQ(l, 1);
    double d = 0;
    PrvPrefsGetDouble(Str255("flag"), d, app_);
    EXPECT_EQ(d, 1.0);
    // An array is kept and counts as a stored value, but no getter reads it.
    EXPECT_EQ(PrvPrefsHasKey(Str255("list"), app_), 1);
    l = 3;
    PrvPrefsGetLong(Str255("list"), l, app_);
    EXPECT_EQ(l, 3);
}

TEST_F(PrvPrefs, DomainConstantsAreKnownByTheirTextAsByThemselves) {
    // A domain named by a string of the constant's text is the constant's
    // domain: the current application's, or none for the other constants.
    pv::cf::SetMainBundleIdentifierForTesting("com.example.prvprefs");
    PrvPrefsSetLong(Str255("mine"), 7, app_);
    struct Fall {
        const char* text;
        bool current;
    };
    const Fall faelle[] = {
        {"kCFPreferencesCurrentApplication", true}, {"kCFPreferencesAnyApplication", false},
        {"kCFPreferencesAnyHost", false},           {"kCFPreferencesCurrentHost", false},
        {"kCFPreferencesAnyUser", false},           {"kCFPreferencesCurrentUser", false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.text);
        CFStringRef named = CFStringCreateWithCString(nullptr, f.text, kCFStringEncodingASCII);
        SInt32 l = 0;
        PrvPrefsGetLong(Str255("mine"), l, named);
        EXPECT_EQ(l, f.current ? 7 : 0);
        PrvPrefsSetLong(Str255("other"), 3, named);
        l = 0;
        PrvPrefsGetLong(Str255("other"), l, named);  // the other constants name no store
        // Reading back through the same name shows that the write was dropped and not kept under
        // the constant's text as an ordinary domain.
        EXPECT_EQ(l, f.current ? 3 : 0);
        CFRelease(named);
        l = 0;
        PrvPrefsGetLong(Str255("other"), l, app_);
        EXPECT_EQ(l, f.current ? 3 : 0);
        // The first row leaves 3 in app_'s domain. Without this reset the following rows, which
        // expect 0 there, would find the earlier value.
        PrvPrefsSetLong(Str255("other"), 0, app_);
    }
    SInt32 l = 0;
    PrvPrefsGetLong(Str255("mine"), l, kCFPreferencesCurrentApplication);
    EXPECT_EQ(l, 7);
}

TEST_F(PrvPrefs, EachIdentifierNamesItsOwnDomainWhateverCameBefore) {
    // Constant identifiers (CFSTR) and made ones taken in turns: each names
    // the domain of its own text.
    const CFStringRef one = CFSTR("com.example.prvprefs"), two = CFSTR("com.example.prvprefs.two");
    PrvPrefsSetLong(Str255("k"), 1, one);
    PrvPrefsSetLong(Str255("k"), 2, two);
    const struct {
        CFStringRef id;
        SInt32 expected;
    } turns[] = {{app_, 1}, {two, 2}, {one, 1}, {one, 1}, {two, 2}, {app_, 1}, {two, 2}};
    for (const auto& t : turns) {
        SInt32 l = 0;
        PrvPrefsGetLong(Str255("k"), l, t.id);
        EXPECT_EQ(l, t.expected);
    }
    // Made identifiers of different texts, each released before the next is
    // made (the next one often takes the same address).
    for (int i = 0; i < 6; ++i) {
        const char* text = i % 2 ? "com.example.prvprefs.two" : "com.example.prvprefs";
        CFStringRef made = CFStringCreateWithCString(nullptr, text, kCFStringEncodingASCII);
        SInt32 l = 0;
        PrvPrefsGetLong(Str255("k"), l, made);
        // Even turns expect 1 and odd turns 2. A lookup that recognised an identifier by its
        // address alone could answer with the value of the released one.
        EXPECT_EQ(l, i % 2 ? 2 : 1) << i;
        CFRelease(made);
    }
    // A constant with the current application's text follows the application.
    const CFStringRef current = CFSTR("kCFPreferencesCurrentApplication");
    // The same constant object is used in all three turns while the bundle identifier changes, so
    // its domain has to be worked out anew: 1, then 2, then 1 again.
    for (const auto& [bundle, expected] : {std::pair{"com.example.prvprefs", 1}, std::pair{"com.example.prvprefs.two", 2},
                                          std::pair{"com.example.prvprefs", 1}}) {
        pv::cf::SetMainBundleIdentifierForTesting(bundle);
        SInt32 l = 0;
        PrvPrefsGetLong(Str255("k"), l, current);
        EXPECT_EQ(l, expected) << bundle;
    }
}

TEST_F(PrvPrefs, SuitesAddedToTheCurrentApplicationAreSearched) {
    pv::cf::SetMainBundleIdentifierForTesting("com.example.prvprefs");
    CFStringRef suite = CFStringCreateWithCString(nullptr, "com.example.suite", kCFStringEncodingASCII);
    PrvPrefsSetLong(Str255("shared"), 42, suite);
    PrvPrefsSetLong(Str255("both"), 1, suite);
    PrvPrefsSetLong(Str255("both"), 2, app_);
    // The suite is a separate domain until it is added, so its value cannot be seen through app_
    // yet.
    EXPECT_EQ(PrvPrefsHasKey(Str255("shared"), app_), 0);

    PrvPrefsAddSuite(0, suite);        // the any-user form does not touch the current application
    PrvPrefsAddSuite(1, nullptr);      // ignored
    EXPECT_EQ(PrvPrefsHasKey(Str255("shared"), app_), 0);

    PrvPrefsAddSuite(1, suite);
    // Added twice on purpose: the single removal near the end must still take the suite out and
    // give back any references to it.
    PrvPrefsAddSuite(1, suite);
    SInt32 l = 0;
    PrvPrefsGetLong(Str255("shared"), l, app_);
    EXPECT_EQ(l, 42);
    PrvPrefsGetLong(Str255("both"), l, app_);
    EXPECT_EQ(l, 2);  // the application's own value comes first
    // Its own value of another kind hides the suite's number.
    PrvPrefsSetLong(Str255("hidden"), 5, suite);
    PrvPrefsSetPString(Str255("hidden"), Str255("five"), app_);
    l = -1;
    PrvPrefsGetLong(Str255("hidden"), l, app_);
    // The search stops at the first domain that has the key. The text "five" is found there, is no
    // number, and the suite's 5 is not tried.
    EXPECT_EQ(l, -1);

    // The application's values, named once for a whole record, answer and
    // store as the calls above do.
    {
        pv::cf::AppValues values(app_);
        SInt32 n = 0;
        EXPECT_TRUE(values.GetNumber("shared", kCFNumberSInt32Type, &n));
        EXPECT_EQ(n, 42);
        EXPECT_TRUE(values.GetNumber("both", kCFNumberSInt32Type, &n));
        EXPECT_EQ(n, 2);
        n = -1;
        EXPECT_FALSE(values.GetNumber("hidden", kCFNumberSInt32Type, &n));
        EXPECT_FALSE(values.GetNumber("missing", kCFNumberSInt32Type, &n));
        // Both failed reads leave n at -1, the same rule the PrvPrefs getters keep.
        EXPECT_EQ(n, -1);
        values.SetInteger("stored", 9);
        values.SetReal("real", 2.5);
        PrvPrefsGetLong(Str255("stored"), n, app_);
        EXPECT_EQ(n, 9);
        double d = 0;
        PrvPrefsGetDouble(Str255("real"), d, app_);
        EXPECT_EQ(d, 2.5);
        EXPECT_EQ(PrvPrefsHasKey(Str255("stored"), suite), 0) << "stored in the application's own domain";
        // Data read at most its first bytes, from the first domain that holds the key.
        const UInt8 bytes[5] = {1, 2, 3, 4, 5};
        PrvPrefsSetData(Str255("blob"), 5, bytes, suite);
        std::vector<UInt8> got;
        EXPECT_TRUE(pv::cf::GetAppData("blob", app_, 3, got));
        EXPECT_EQ(got, (std::vector<UInt8>{1, 2, 3}));
        // The limit is a maximum and not a demand: 99 returns the five bytes there are, while 3
        // above returned the first three.
        EXPECT_TRUE(pv::cf::GetAppData("blob", app_, 99, got));
        EXPECT_EQ(got.size(), 5u);
        PrvPrefsSetPString(Str255("blob"), Str255("text"), app_);
        EXPECT_FALSE(pv::cf::GetAppData("blob", app_, 99, got)) << "the application's text hides the suite's data";
        // Unlike the number getters, a failed read empties the vector, which still held the five
        // bytes from before.
        EXPECT_TRUE(got.empty());
        EXPECT_FALSE(pv::cf::GetAppData("missing", app_, 99, got));
    }

    // Adding the application's own identifier, as the settings code does at start, is harmless.
    PrvPrefsAddSuite(1, app_);
    PrvPrefsGetLong(Str255("both"), l, app_);
    EXPECT_EQ(l, 2);

    CFPreferencesRemoveSuitePreferencesFromApp(kCFPreferencesCurrentApplication, suite);
    EXPECT_EQ(PrvPrefsHasKey(Str255("shared"), app_), 0);
    // The count is back to the creator's own reference, so adding and removing suites kept none
    // behind.
    EXPECT_EQ(CFGetRetainCount(suite), 1);
    EXPECT_EQ(CFGetRetainCount(app_), 1);
    CFRelease(suite);
}

TEST_F(PrvPrefs, WithoutAPreferencesFolderNothingIsStoredAndNothingFails) {
    std::ofstream(root_ + "/file") << "x";
    setenv("XDG_CONFIG_HOME", (root_ + "/file").c_str(), 1);  // no folder can be made under a file
    PrvPrefsSetLong(Str255("k"), 1, app_);
    // The value is not held in memory either: a set that has no place for its file is dropped at
    // once.
    EXPECT_EQ(PrvPrefsHasKey(Str255("k"), app_), 0);
    SInt32 l = 4;
    PrvPrefsGetLong(Str255("k"), l, app_);
    EXPECT_EQ(l, 4);
    // The failure is reported here, by the result of the synchronise call; the setters return
    // nothing.
    EXPECT_FALSE(CFPreferencesAppSynchronize(app_));
}

TEST_F(PrvPrefs, AHandDamagedFileIsKeptAsideAndReadingStartsEmpty) {
    std::filesystem::create_directories(root_ + "/a/pixvane");
    // The text breaks off inside the second key, after a complete entry for "count". That entry is
    // not rescued: the lookup below finds nothing.
    const std::string damaged = "<plist><dict><key>count</key><integer>7</integer><key>oops";
    std::ofstream(PlistPath("a")) << damaged;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(PrvPrefsHasKey(Str255("count"), app_), 0);
    ::testing::internal::GetCapturedStderr();
    int kept = 0;
    for (const auto& e : std::filesystem::directory_iterator(root_ + "/a/pixvane")) {
        // What follows "damaged-" is not fixed, so the folder is searched for the beginning of the
        // name. rfind with position 0 matches at the start only.
        if (e.path().filename().string().rfind("com.example.prvprefs.plist.damaged-", 0) != 0) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        EXPECT_EQ(ss.str(), damaged);
        ++kept;
    }
    // Exactly one copy: the file must be set aside once, with its bytes unchanged, so that its
    // owner can still repair it by hand.
    EXPECT_EQ(kept, 1);
    // The next save writes a sound file.
    PrvPrefsSetLong(Str255("count"), 8, app_);
    ASSERT_TRUE(CFPreferencesAppSynchronize(app_));
    EXPECT_TRUE(ReadStore("a").at("count") == PlistValue::Integer(8));
}

}  // namespace
