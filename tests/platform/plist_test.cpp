/*
 * Checks that settings kept as XML property lists survive being written, read, changed, damaged
 * and interrupted, and that the number and data objects convert and copy as expected. A typical
 * test builds a PlistDict as the expected state, sends it through SerializePlist and a reader, and
 * compares the result with ==. Two readers are held against each other: the direct one for the
 * writer's own layout, and the XML parser. Tests of the preference store use the PlistFolder
 * fixture, which points the configuration folder at a private directory, so the user's own
 * settings stay untouched.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <regex>
#include <sstream>
#include <map>
#include <string>
#include <thread>

#include "platform/corefoundation/CFData.h"
#include "platform/corefoundation/CFNumber.h"
#include "platform/prefs/KeyIndex.h"
#include "platform/prefs/PropertyList.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace {

using pv::prefs::Base64Decode;
using pv::prefs::Base64Encode;
using pv::prefs::ParsePlist;
using pv::prefs::PlistDict;
using pv::prefs::PlistStatus;
using pv::prefs::PlistValue;
using pv::prefs::PreferenceFile;
using pv::prefs::SerializePlist;

// A private folder for one test, with XDG_CONFIG_HOME pointing into it.
class PlistFolder : public ::testing::Test {
protected:
    // The order counts: root_ must be known before XDG_CONFIG_HOME is built from it, and the old
    // values must be saved before the variable is changed. The config folder itself is not made
    // here; a test either creates it or lets the store do so.
    void SetUp() override {
        char tmpl[] = "/tmp/pv-plist-XXXXXX";
        // mkdtemp writes the chosen name over the X characters, so the template has to be a
        // writable array and not a pointer to a literal.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        // Symbolic links are resolved because the tests compare whole paths with those the store
        // reports. Where /tmp is itself a link, the two spellings could differ.
        root_ = std::filesystem::canonical(tmpl).string();
        // A variable that is not set gets no entry in saved_; TearDown takes the missing entry as
        // the sign to unset it again.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"})
            if (const char* v = std::getenv(name)) saved_[name] = v;
        setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
    }
    // GoogleTest runs this even after an ASSERT has ended the test body early, so a changed
    // variable does not leak into the next test of the same process.
    void TearDown() override {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"}) {
            const auto it = saved_.find(name);
            if (it != saved_.end()) setenv(name, it->second.c_str(), 1);
            else unsetenv(name);
        }
        // With an error code the removal reports failure without throwing, so a folder that cannot
        // be removed does not fail a test that passed.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    std::string root_;
    // Keyed by variable name. HOME is in here too because one test changes it.
    std::map<std::string, std::string> saved_;  // the variables the tests change, as they were
};

// A file that is missing or cannot be opened gives an empty string, not an error. Binary mode
// keeps the bytes as they are, which the byte for byte comparisons need.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces the whole file. The folder must exist already, as a failed open is not reported. The
// bytes are flushed when the stream is destroyed on return, so a reader opened afterwards sees
// them.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Puts a body inside the XML declaration and the plist element, so a test row spells out only the
// part that matters. The body is not escaped or checked, which lets rows pass broken markup.
std::string Wrap(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

// Takes int so that literals such as 0xff need no cast in the list; the cast keeps the low eight
// bits. The bytes live in a local vector, so PlistValue::Data has to take its own copy before the
// return.
PlistValue Bytes(std::initializer_list<int> b) {
    std::vector<std::uint8_t> v;
    for (int x : b) v.push_back(std::uint8_t(x));
    return PlistValue::Data(v.data(), v.size());
}

// One entry for each kind and for the values most likely to be lost in text form. "nested" is the
// one entry that holds containers; tests that need a text the direct reader takes erase it first.
PlistDict SampleDict() {
    PlistDict d;
    d["plain"] = PlistValue::String("hello world");
    d["empty string"] = PlistValue::String("");
    // Holds the characters with a meaning in XML, and "]]>", which may not stand unescaped in XML
    // text.
    d["markup"] = PlistValue::String("a & b < c > d \"q\" 'a' ]]>");
    // The literal is split before the e because a hexadecimal escape takes in as many hex digits
    // as follow, so \x9F and e together would be read as one number.
    d["accents"] = PlistValue::String("Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC \xEF\xA3\xBF");  // Größe € and U+F8FF
    // The four NULs need an explicit length, since a plain literal would end at the first. The
    // carriage returns are a trap as well: written raw, an XML parser would turn "\r\n" and a lone
    // "\r" into a line feed.
    d["controls"] = PlistValue::String(std::string("\0\0\0\0", 4) + "\x01\x1f\r\n\t\r\n end");
    d["code"] = PlistValue::String("8BIM");
    d["int zero"] = PlistValue::Integer(0);
    d["int neg"] = PlistValue::Integer(-123456);
    d["int min"] = PlistValue::Integer(std::numeric_limits<std::int64_t>::min());
    d["int max"] = PlistValue::Integer(std::numeric_limits<std::int64_t>::max());
    d["real three"] = PlistValue::Real(3.0);
    d["real tenth"] = PlistValue::Real(0.1);
    // The smallest positive double. It survives only if enough digits are written and the reader
    // does not round it to zero.
    d["real tiny"] = PlistValue::Real(4.9406564584124654e-324);
    // Compares equal to 0.0, so == alone cannot show that the sign was kept; the round trip test
    // asks signbit as well.
    d["real negzero"] = PlistValue::Real(-0.0);
    d["real inf"] = PlistValue::Real(std::numeric_limits<double>::infinity());
    d["real -inf"] = PlistValue::Real(-std::numeric_limits<double>::infinity());
    // NaN differs from itself under the == of double, yet the tests compare this entry with ==.
    // The comparison of PlistValue therefore has to count two NaN values as equal.
    d["real nan"] = PlistValue::Real(std::numeric_limits<double>::quiet_NaN());
    d["yes"] = PlistValue::Boolean(true);
    d["no"] = PlistValue::Boolean(false);
    d["data empty"] = PlistValue::Data(nullptr, 0);
    d["data 1"] = Bytes({0});
    d["data 2"] = Bytes({0xff, 0x00});
    d["data 3"] = Bytes({1, 2, 3});
    std::vector<std::uint8_t> big(1000);
    // The cast wraps at 256: i = 36 gives 255, and i = 37 gives 262, stored as 6. As 7 and 256
    // share no factor, the first 256 bytes hold each byte value once.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = std::uint8_t(i * 7 + 3);
    d["data big"] = PlistValue::Data(big.data(), big.size());
    d["when"] = PlistValue::Date("2024-02-29T12:00:00Z");
    PlistValue arr;
    arr.kind = PlistValue::Kind::Array;
    arr.items = {PlistValue::Integer(1), PlistValue::String("two"), PlistValue::Boolean(true)};
    PlistValue inner;
    inner.kind = PlistValue::Kind::Dict;
    // keys and items run in parallel, so "z" names 2.5 and "a" names the array. Both lists must
    // have the same length and order.
    inner.keys = {"z", "a"};
    inner.items = {PlistValue::Real(2.5), arr};
    d["nested"] = inner;
    // A key goes through escaping as well as a value, so it carries a control character and markup
    // too.
    d[std::string("key with \x01 control & <markup>")] = PlistValue::Integer(7);
    return d;
}

TEST(Plist, EveryKindSurvivesARoundTrip) {
    const PlistDict d = SampleDict();
    const std::string xml = SerializePlist(d);
    PlistDict back;
    ASSERT_EQ(ParsePlist(xml, back), PlistStatus::ok) << xml;
    // With equal sizes and every expected key found below, the result can hold no extra key
    // either.
    ASSERT_EQ(back.size(), d.size());
    for (const auto& [key, value] : d) {
        ASSERT_TRUE(back.count(key)) << key;
        EXPECT_TRUE(back.at(key) == value) << key;
    }
    EXPECT_TRUE(std::signbit(back.at("real negzero").real));
    // Raw control characters other than tab and line feed never reach the file.
    for (unsigned char c : xml) EXPECT_TRUE(c >= 0x20 || c == '\n' || c == '\t') << int(c);
}

// Texts of every short length with a character that needs escaping (or
// none) at every place: written, they read back as they were, by the
// direct reader and by the XML parser alike.
TEST(Plist, TextsOfEveryLengthWithAnEscapeAnywhereReadBack) {
    // There are 8 specials and, for lengths 0 to 20, 1 + 2 + ... + 21 = 231 places, which makes
    // 1848 entries in one file.
    PlistDict d;
    for (const std::string& special : {std::string(""), std::string("&"), std::string("\x01"), std::string("\r"),
                                      std::string("\xC3\xA9"), std::string(">"),
                                      std::string("\xED\x9F\xBF"), std::string("\xF4\x8F\xBF\xBF")})  // U+D7FF, U+10FFFF
        for (std::size_t length = 0; length <= 20; ++length)
            for (std::size_t at = 0; at <= length; ++at) {
                std::string text(length, 'x');
                // Runs from the front (at = 0) to the end (at = length), so the special character
                // meets each offset a reader working in blocks might treat differently.
                text.insert(at, special);
                // The running size keeps keys apart where the text repeats, as it does for the
                // empty special, whose text is the same at each place. The text is part of the key
                // too, so keys are tested with the same escapes.
                d["t " + std::to_string(d.size()) + " " + text] = PlistValue::String(text);
            }
    const std::string xml = SerializePlist(d);
    PlistDict direct, parsed;
    // Each reader is called by name here. ParsePlist would choose one itself, and a fault in the
    // other would stay hidden.
    ASSERT_TRUE(pv::prefs::detail::ParseWrittenFormForTesting(xml, direct));
    ASSERT_EQ(pv::prefs::detail::ParseWithXmlParserForTesting(xml, parsed), PlistStatus::ok);
    EXPECT_TRUE(direct == d);
    EXPECT_TRUE(parsed == d);
}

TEST(Plist, Base64MatchesTheStandardVectors) {
    // The rows cover the three possible remainders: one byte left over gives two characters and
    // "==", two bytes give three and "=", and three bytes give four with no padding.
    const struct { const char* plain; const char* coded; } rows[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& r : rows) {
        const std::string plain = r.plain;
        EXPECT_EQ(Base64Encode(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()), r.coded);
        std::vector<std::uint8_t> out;
        ASSERT_TRUE(Base64Decode(r.coded, out)) << r.coded;
        EXPECT_EQ(std::string(out.begin(), out.end()), plain);
    }
    std::vector<std::uint8_t> out;
    // White space between and around the groups is skipped, as data elements are commonly broken
    // over indented lines.
    EXPECT_TRUE(Base64Decode(" Zm9v\n\tYmFy \r\n", out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "foobar");
    EXPECT_TRUE(Base64Decode("Zm8", out));  // padding left out
    // In order: a lone character carries only 6 bits and makes no byte, a character outside the
    // alphabet, more data after the padding, one padding sign too many, and padding in the middle
    // of a group.
    for (const char* bad : {"Z", "Zm9v!", "Zg==Zg==", "Zg===", "Z=g="}) EXPECT_FALSE(Base64Decode(bad, out)) << bad;
}

// Reading is more lenient than writing. Space around a number is skipped, 0x1F is read as 31, an
// integer beyond 64 bits is clamped to the largest value, and 1e-999 underflows to 0. Of a key
// given twice the later value stays. The data "AAECAw==" is split over two lines and still gives
// the bytes 0, 1, 2, 3.
TEST(Plist, AcceptsWhatOtherWritersProduce) {
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//X//DTD PLIST 1.0//EN\" \"http://example.invalid/plist.dtd\">\n"
        "<!-- written by hand -->\n"
        "<plist version=\"1.0\"><dict>\n"
        "  <key>hex</key><integer> 0x1F </integer>\n"
        "  <key>plus</key><integer>+5</integer>\n"
        "  <key>huge</key><integer>99999999999999999999999</integer>\n"
        "  <key>inf</key><real>+infinity</real>\n"
        "  <key>exp</key><real>1.5e3</real>\n"
        "  <key>under</key><real>1e-999</real>\n"
        "  <key>blob</key><data>\n   AAEC\n   Aw==\n  </data>\n"
        "  <key>twice</key><string>first</string>\n"
        "  <key>twice</key><string>second</string>\n"
        "  <key>amp</key><string>a&amp;b&#65;&#x42;</string>\n"
        "  <key>empty</key><string/>\n"
        "  <key>t</key><true/>\n"
        "</dict></plist>\n";
    PlistDict d;
    ASSERT_EQ(ParsePlist(xml, d), PlistStatus::ok);
    EXPECT_EQ(d.at("hex").integer, 31);
    EXPECT_EQ(d.at("plus").integer, 5);
    EXPECT_EQ(d.at("huge").integer, std::numeric_limits<std::int64_t>::max());
    EXPECT_TRUE(std::isinf(d.at("inf").real));
    EXPECT_EQ(d.at("exp").real, 1500.0);
    EXPECT_EQ(d.at("under").real, 0.0);
    EXPECT_EQ(d.at("blob").data, (std::vector<std::uint8_t>{0, 1, 2, 3}));
    EXPECT_EQ(d.at("twice").text, "second");
    EXPECT_EQ(d.at("amp").text, "a&bAB");
    EXPECT_EQ(d.at("empty").text, "");
    EXPECT_TRUE(d.at("t").boolean);

    // A dictionary without the plist wrapper is read too.
    ASSERT_EQ(ParsePlist("<dict><key>a</key><integer>1</integer></dict>", d), PlistStatus::ok);
    EXPECT_EQ(d.at("a").integer, 1);
}

// Refusals come in two sorts: damaged for text that is not a valid property list, and tooLarge for
// text that goes over a limit on nesting or on the number of values.
TEST(Plist, RefusesDamagedAndHostileInput) {
    std::string deep;
    for (int i = 0; i < 40; ++i) deep += "<array>";
    for (int i = 0; i < 40; ++i) deep += "</array>";
    std::string many = "<dict><key>a</key><array>";
    // The <= adds one element more than kMaxPlistValues, so the array alone is past the limit.
    for (std::size_t i = 0; i <= pv::prefs::kMaxPlistValues; ++i) many += "<true/>";
    many += "</array></dict>";

    // The truncated row is cut at 70 characters: the header from Wrap takes 61, so 9 are left of
    // the body and the text ends inside the key tag, after "<ke". The binary row gives its length
    // because the text holds a NUL. The entity rows must fail without the entity being expanded
    // into a value.
    const struct { const char* name; std::string xml; PlistStatus expected; } rows[] = {
        {"empty", "", PlistStatus::damaged},
        {"not xml", "hello, world", PlistStatus::damaged},
        {"binary", std::string("bplist00\0\x01\x02", 11), PlistStatus::damaged},
        {"truncated", Wrap("<dict><key>a</key><string>abc").substr(0, 70), PlistStatus::damaged},
        {"unknown element", Wrap("<dict><key>a</key><blob>x</blob></dict>"), PlistStatus::damaged},
        {"key without value", Wrap("<dict><key>a</key></dict>"), PlistStatus::damaged},
        {"value without key", Wrap("<dict><string>a</string></dict>"), PlistStatus::damaged},
        {"two keys", Wrap("<dict><key>a</key><key>b</key><true/></dict>"), PlistStatus::damaged},
        {"two values", Wrap("<dict></dict><dict></dict>"), PlistStatus::damaged},
        {"empty plist", Wrap(""), PlistStatus::damaged},
        {"array at top", Wrap("<array><true/></array>"), PlistStatus::damaged},
        {"string at top", Wrap("<string>x</string>"), PlistStatus::damaged},
        {"text in dict", Wrap("<dict>stray<key>a</key><true/></dict>"), PlistStatus::damaged},
        {"element in string", Wrap("<dict><key>a</key><string><b/></string></dict>"), PlistStatus::damaged},
        {"key outside dict", Wrap("<array><key>a</key></array>"), PlistStatus::damaged},
        {"bad integer", Wrap("<dict><key>a</key><integer>12x</integer></dict>"), PlistStatus::damaged},
        {"empty integer", Wrap("<dict><key>a</key><integer></integer></dict>"), PlistStatus::damaged},
        {"bad real", Wrap("<dict><key>a</key><real>1.2.3</real></dict>"), PlistStatus::damaged},
        {"bad data", Wrap("<dict><key>a</key><data>@@@@</data></dict>"), PlistStatus::damaged},
        {"text in true", Wrap("<dict><key>a</key><true>yes</true></dict>"), PlistStatus::damaged},
        {"invalid utf-8", Wrap("<dict><key>a</key><string>\xC3\x28</string></dict>"), PlistStatus::damaged},
        {"nul byte", Wrap(std::string("<dict><key>a</key><string>") + '\0' + "</string></dict>"), PlistStatus::damaged},
        {"entity expansion",
         "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>"
         "<plist><dict><key>k</key><string>&b;&b;&b;</string></dict></plist>",
         PlistStatus::damaged},
        {"external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
         "<plist><dict><key>k</key><string>&x;</string></dict></plist>",
         PlistStatus::damaged},
        {"undefined entity", Wrap("<dict><key>k</key><string>&nope;</string></dict>"), PlistStatus::damaged},
        {"too deep", Wrap("<dict><key>a</key>" + deep + "</dict>"), PlistStatus::tooLarge},
        {"too many values", many, PlistStatus::tooLarge},
    };
    for (const auto& r : rows) {
        PlistDict d;
        // An entry from before the call shows that a failed parse empties the dictionary, so a
        // caller cannot take old values for the ones in the file.
        d["stale"] = PlistValue::Integer(1);
        EXPECT_EQ(ParsePlist(r.xml, d), r.expected) << r.name;
        EXPECT_TRUE(d.empty()) << r.name;
    }
}

// The writer's own form is read without the XML parser; the result must be
// what the XML parser makes of the same text, and anything outside that form
// must be left to the XML parser.
TEST(Plist, TheWrittenFormIsReadDirectlyAsTheXmlParserReadsIt) {
    using pv::prefs::detail::ParseWithXmlParserForTesting;
    using pv::prefs::detail::ParseWrittenFormForTesting;
    // The direct reader leaves containers to the XML parser, as the first row below shows, so the
    // nested entry has to go before this text counts as the written form.
    PlistDict flat = SampleDict();
    flat.erase("nested");
    const std::string xml = SerializePlist(flat);
    PlistDict direct, parsed;
    ASSERT_TRUE(ParseWrittenFormForTesting(xml, direct));
    ASSERT_EQ(ParseWithXmlParserForTesting(xml, parsed), PlistStatus::ok);
    EXPECT_TRUE(direct == flat);
    EXPECT_TRUE(direct == parsed);
    // direct still holds the entries read above, so this also shows that a successful read
    // replaces the old contents.
    ASSERT_TRUE(ParseWrittenFormForTesting(SerializePlist(PlistDict{}), direct));
    EXPECT_TRUE(direct.empty());

    // Texts in the writer's layout that the direct reader must not take.
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    const std::string tail = "</dict>\n</plist>\n";
    // Builds a file in the writer's exact layout around a single value, tabs and line ends
    // included, so a row differs from the written form only in the value it gives.
    auto one = [&](const std::string& value) { return head + "\t<key>k</key>\n\t" + value + "\n" + tail; };
    // Refusal by the direct reader does not mean the text is bad. "&#65;" or a comment is valid
    // XML and reads well in the parser, while "12x" is damaged for both. The loop below therefore
    // asks the parser for the expected status instead of naming it in the row.
    const struct { const char* name; std::string xml; } left[] = {
        {"container value", SerializePlist(SampleDict())},
        {"lines ending in CR LF", std::regex_replace(xml, std::regex("\n"), "\r\n")},
        {"document type", std::regex_replace(xml, std::regex("<plist "), "<!DOCTYPE plist SYSTEM \"x.dtd\">\n<plist ")},
        {"comment", head + "<!-- by hand -->\n" + tail},
        {"spaces for tabs", head + "  <key>k</key>\n  <integer>1</integer>\n" + tail},
        {"byte order mark", "\xEF\xBB\xBF" + xml},
        {"text after the end", xml + "\n"},
        {"no end", head + "\t<key>k</key>\n\t<string>abc"},
        {"numeric reference", one("<string>&#65;</string>")},
        {"named reference", one("<string>&quot;</string>")},
        {"undefined entity", one("<string>&nope;</string>")},
        {"raw greater-than", one("<string>a ]]> b</string>")},
        {"raw carriage return", one("<string>a\rb</string>")},
        {"raw control character", one("<string>a\x01" "b</string>")},
        {"nul byte", one(std::string("<string>a") + '\0' + "b</string>")},
        {"invalid UTF-8", one("<string>\xC3\x28</string>")},
        {"overlong UTF-8", one("<string>\xC0\xAF</string>")},
        {"surrogate", one("<string>\xED\xA0\x80</string>")},
        {"U+FFFE", one("<string>\xEF\xBF\xBE</string>")},
        {"cut sequence", one("<string>\xE2\x82</string>")},
        {"bad integer", one("<integer>12x</integer>")},
        {"bad data", one("<data>@@@@</data>")},
        {"empty element", one("<string/>")},
        {"attribute", one("<string a=\"1\">x</string>")},
        {"element in text", one("<string>a<b/>c</string>")},
        {"key without value", head + "\t<key>k</key>\n" + tail},
    };
    for (const auto& r : left) {
        EXPECT_FALSE(ParseWrittenFormForTesting(r.xml, direct)) << r.name;
        // A refusal may come after some entries were read, as with a container in the middle of
        // the file. None of them may stay behind.
        EXPECT_TRUE(direct.empty()) << r.name;
        // ParsePlist then gives what the XML parser gives.
        PlistDict viaParse;
        // parsed is filled here and compared two lines on, so this call has to come before the
        // comparison of the two dictionaries.
        const PlistStatus expected = ParseWithXmlParserForTesting(r.xml, parsed);
        EXPECT_EQ(ParsePlist(r.xml, viaParse), expected) << r.name;
        EXPECT_TRUE(viaParse == parsed) << r.name;
    }

    // Texts the direct reader takes, each read as the XML parser reads it.
    const struct { const char* name; std::string xml; } taken[] = {
        {"key given twice", head + "\t<key>k</key>\n\t<integer>1</integer>\n\t<key>k</key>\n\t<integer>2</integer>\n" + tail},
        {"keys out of order", head + "\t<key>b</key>\n\t<true/>\n\t<key>a</key>\n\t<false/>\n" + tail},
        {"hexadecimal integer", one("<integer>0x1F</integer>")},
        {"replacement character", one("<string>\xEF\xBF\xBD</string>")},
        {"four-byte character", one("<string>\xF0\x9F\x98\x80</string>")},
        {"references", one("<string>&lt;&amp;&gt;&#13;</string>")},
        {"data on one line", one("<data>AAEC</data>")},
        {"mapped control", one("<string>\xEE\x80\x81</string>")},
    };
    for (const auto& r : taken) {
        EXPECT_TRUE(ParseWrittenFormForTesting(r.xml, direct)) << r.name;
        EXPECT_EQ(ParseWithXmlParserForTesting(r.xml, parsed), PlistStatus::ok) << r.name;
        EXPECT_TRUE(direct == parsed) << r.name;
    }

    // Damaged copies of a written file: whatever the direct reader takes,
    // the XML parser reads the same way.
    std::mt19937 random(89);
    // Random bytes would mostly hit plain text. These are the ones that change the structure:
    // markup, references, white space, controls, and the lead and continuation bytes of UTF-8.
    const char kBytes[] = {'<', '>', '&', '/', ';', '#', '\t', '\n', '\r', '\0', '\x01', 'a', '0', '=', ' ',
                           '\x80', '\xBF', '\xC3', '\xE2', '\xED', '\xEF', '\xF0', '\xFF'};
    int accepted = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string damaged = xml;
        // One to three edits a round. Each removes at most 4 bytes, so at most 12 go in all. The
        // text is far longer than that, so the modulo below does not meet an empty string.
        for (int n = 1 + int(random() % 3); n > 0; --n) {
            const std::size_t at = random() % damaged.size();
            const char b = kBytes[random() % sizeof kBytes];
            switch (random() % 3) {
            case 0: damaged[at] = b; break;
            case 1: damaged.insert(damaged.begin() + std::ptrdiff_t(at), b); break;
            // erase stops at the end of the string by itself, so a place near the end needs no
            // extra check.
            default: damaged.erase(at, 1 + random() % 4); break;
            }
        }
        // Refusing a damaged text is fine at any time, as the XML parser then decides. Only an
        // accepted text can disagree with the parser, so only those are compared.
        if (!ParseWrittenFormForTesting(damaged, direct)) continue;
        ++accepted;
        ASSERT_EQ(ParseWithXmlParserForTesting(damaged, parsed), PlistStatus::ok) << damaged;
        ASSERT_TRUE(direct == parsed) << damaged;
    }
    EXPECT_GT(accepted, 100);  // the damage fell on texts often enough to test something
}

// An independent reader judges that the output is a standard XML property list.
TEST(Plist, PythonPlistlibReadsOurOutput) {
    if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "python3 not installed";
    const pvtest::TempDir folder("pv-plist-py");
    ASSERT_TRUE(folder.Made());
    const std::string dir = folder.String();
    PlistDict d;
    d["text"] = PlistValue::String("Gr\xC3\xB6\xC3\x9F" "e & <b>");
    d["int"] = PlistValue::Integer(-42);
    d["real"] = PlistValue::Real(0.1);
    d["yes"] = PlistValue::Boolean(true);
    std::vector<std::uint8_t> bytes(300);
    // The cast wraps after 255, so 300 bytes are 0 to 255 followed by 0 to 43. The script builds
    // the same bytes from range(256) and range(44).
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(i);
    d["data"] = PlistValue::Data(bytes.data(), bytes.size());
    WriteFile(dir + "/p.plist", SerializePlist(d));
    // The expected text is given as UTF-8 bytes in hex, which keeps the script plain ASCII
    // whatever the locale. repr prints the shortest digits that give the same double, so 0.1 shows
    // that no precision was lost.
    const std::string script =
        "import plistlib,sys;d=plistlib.load(open(sys.argv[1],'rb'));"
        "print(d['text']==bytes.fromhex('4772c3b6c39f652026203c623e').decode(), d['int'], repr(d['real']), d['yes'], "
        "d['data']==bytes(range(256))+bytes(range(44)))";
    pvtest::ProcessOptions options;
    options.out = pvtest::Stream::Capture();
    // With -c, Python puts "-c" in sys.argv[0], so the path of the file is sys.argv[1]. The
    // arguments go as a list, so the script is given here without shell quoting.
    const pvtest::ProcessResult python = pvtest::RunProcess({"/usr/bin/python3", "-c", script, dir + "/p.plist"}, options);
    ASSERT_TRUE(python.Ok());
    EXPECT_EQ(python.out, "True -42 0.1 True True\n");
}

TEST_F(PlistFolder, FolderFollowsTheEnvironment) {
    // Asking for the folder also creates it, which the next check relies on: nothing before this
    // call has made the config directory.
    EXPECT_EQ(pv::prefs::PreferencesFolder(), root_ + "/config/pixvane");
    EXPECT_TRUE(std::filesystem::is_directory(root_ + "/config/pixvane"));
    // Other spellings of the same folder lead to the same store.
    PreferenceFile* store = pv::prefs::PreferencesFor("com.example.same");
    setenv("XDG_CONFIG_HOME", (root_ + "/config///").c_str(), 1);
    EXPECT_EQ(pv::prefs::PreferencesFolder(), root_ + "/config/pixvane");
    std::filesystem::create_directory_symlink(root_ + "/config", root_ + "/link");
    setenv("XDG_CONFIG_HOME", (root_ + "/link").c_str(), 1);
    // The path now runs through a symbolic link, yet the same object must come back. Comparing the
    // names as text would not be enough to find it.
    EXPECT_EQ(pv::prefs::PreferencesFor("com.example.same"), store);

    setenv("XDG_CONFIG_HOME", "relative/path", 1);  // not absolute: ignored, as the base directory rules say
    // HOME has to move into the private folder before the next call, since that call falls back to
    // it and creates the folder there.
    setenv("HOME", root_.c_str(), 1);
    EXPECT_EQ(pv::prefs::PreferencesFolder(), root_ + "/.config/pixvane");

    // No folder can be made under a file: no store, and nothing crashes.
    WriteFile(root_ + "/file", "x");
    setenv("XDG_CONFIG_HOME", (root_ + "/file").c_str(), 1);
    EXPECT_EQ(pv::prefs::PreferencesFolder(), "");
    // This application already has a store from above. It must not be handed out while the current
    // folder cannot be used.
    EXPECT_EQ(pv::prefs::PreferencesFor("com.example.same"), nullptr);

    // An identifier becomes part of a file name, so an empty one, a leading dot, a slash, a space
    // or a semicolon is refused.
    for (const char* bad : {"", ".hidden", "../escape", "a/b", "with space", "semi;colon"})
        EXPECT_FALSE(pv::prefs::IsValidApplicationID(bad)) << bad;
    EXPECT_TRUE(pv::prefs::IsValidApplicationID("com.orbweaver.pixvane"));
    EXPECT_EQ(pv::prefs::PreferencesFor("../escape"), nullptr);
}

// One load or save of the settings reads the environment once: within a
// pass the store of the pass's first lookup serves, after it a changed
// folder is followed again.
TEST_F(PlistFolder, APassReadsTheEnvironmentOnceAndTheNextCallFollowsItAgain) {
    PreferenceFile* first = pv::prefs::PreferencesFor("com.example.pass");
    ASSERT_NE(first, nullptr);
    std::filesystem::create_directories(root_ + "/other");
    {
        // The pass lasts as long as this object. The block ends it before the checks outside,
        // which would otherwise still see the old folder.
        const pv::prefs::SettingsPass pass;
        EXPECT_EQ(pv::prefs::PreferencesFor("com.example.pass"), first);
        setenv("XDG_CONFIG_HOME", (root_ + "/other").c_str(), 1);
        // The variable has changed by now, but the pass has already made its first lookup, so the
        // answer stays the same. A load or save thus cannot be split over two folders.
        EXPECT_EQ(pv::prefs::PreferencesFor("com.example.pass"), first);
        EXPECT_EQ(first->path(), root_ + "/config/pixvane/com.example.pass.plist");
        // The folder itself, asked for within the pass, is the pass's folder.
        EXPECT_EQ(pv::prefs::PreferencesFolder(), root_ + "/config/pixvane");
    }
    // Outside a pass the folder follows the variables at once.
    EXPECT_EQ(pv::prefs::PreferencesFolder(), root_ + "/other/pixvane");
    PreferenceFile* after = pv::prefs::PreferencesFor("com.example.pass");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->path(), root_ + "/other/pixvane/com.example.pass.plist");
    // A pass that begins after the change reads it at its first lookup.
    setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
    const pv::prefs::SettingsPass pass;
    // Going back to the first folder gives the same object as at the start, so a store stays alive
    // while another folder is in use.
    EXPECT_EQ(pv::prefs::PreferencesFor("com.example.pass"), first);
}

// Set and Remove change only the store in memory; Synchronize takes the changes to the disk. The
// file and its folder are readable by their owner alone.
TEST_F(PlistFolder, StoreWritesOnlyWhenSynchronisedAndReadsBack) {
    const std::string path = root_ + "/config/pixvane/com.example.test.plist";
    PreferenceFile* store = pv::prefs::PreferencesFor("com.example.test");
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->path(), path);
    EXPECT_EQ(store->loadStatus(), PlistStatus::ok);  // no file yet: empty and fine

    store->Set("n", PlistValue::Integer(3));
    store->Set("s", PlistValue::String("x"));
    EXPECT_FALSE(std::filesystem::exists(path));  // nothing reaches the disk before synchronising
    ASSERT_TRUE(store->Synchronize());
    ASSERT_TRUE(std::filesystem::exists(path));
    struct stat sb;
    ASSERT_EQ(stat(path.c_str(), &sb), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions.
    EXPECT_EQ(sb.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((root_ + "/config/pixvane").c_str(), &sb), 0);
    EXPECT_EQ(sb.st_mode & 0777, 0700u);

    store->Remove("s");
    EXPECT_FALSE(store->Has("s"));
    ASSERT_TRUE(store->Synchronize());

    // Built from the path directly. PreferencesFor would return the store already in memory, and
    // the check would say nothing about the file.
    PreferenceFile fresh(path);
    EXPECT_TRUE(fresh.Has("n"));
    EXPECT_FALSE(fresh.Has("s"));
    EXPECT_EQ(fresh.Copy("n")->integer, 3);
    EXPECT_EQ(fresh.Copy("missing"), nullptr);

    // Storing what is already stored changes nothing, so nothing is written.
    std::filesystem::remove(path);
    store->Set("n", PlistValue::Integer(3));
    ASSERT_TRUE(store->Synchronize());
    EXPECT_FALSE(std::filesystem::exists(path));
    // Integer 3 and Real 3.0 are equal as numbers but of different kinds, and the file records the
    // kind.
    store->Set("n", PlistValue::Real(3.0));  // another kind is a change
    ASSERT_TRUE(store->Synchronize());
    EXPECT_TRUE(std::filesystem::exists(path));

    // No temporary file is left behind by a successful write.
    for (const auto& e : std::filesystem::directory_iterator(root_ + "/config/pixvane"))
        EXPECT_EQ(e.path().filename(), "com.example.test.plist");
}

TEST_F(PlistFolder, LookupsFollowEveryChangeOfAStoreReadFromItsFile) {
    std::filesystem::create_directories(root_ + "/config/pixvane");
    const std::string path = root_ + "/config/pixvane/lookups.plist";
    PlistDict expected;
    // The keys run from "key 0" to "key 299", so "key 300" below is the first that is missing.
    for (int n = 0; n < 300; ++n) expected["key " + std::to_string(n)] = PlistValue::Integer(n);
    WriteFile(path, SerializePlist(expected));

    PreferenceFile store(path);
    // Returns the integer, or -2 when the key is not found. A result of -1 would mean that Read
    // reported success without calling the function.
    const auto integerOf = [&store](std::string_view key) {
        std::int64_t value = -1;
        const bool found = store.Read(key, [&value](const pv::prefs::PlistView& v) { value = v.integer; });
        return found ? value : std::int64_t(-2);
    };
    EXPECT_EQ(integerOf("key 17"), 17);
    // A key given as part of a longer text is that key and no other.
    const std::string longer = "key 170 and more";
    // The view covers "key 17" but is followed in memory by "0 and more". A lookup that ran on
    // past the length of the view would find "key 170" instead.
    EXPECT_EQ(integerOf(std::string_view(longer).substr(0, 6)), 17);
    EXPECT_EQ(integerOf(std::string_view(longer).substr(0, 7)), 170);
    EXPECT_EQ(integerOf("key 300"), -2);

    // Removed, stored again, changed, added: every lookup sees the change.
    store.Remove("key 17");
    expected.erase("key 17");
    EXPECT_FALSE(store.Has("key 17"));
    EXPECT_EQ(store.Copy("key 17"), nullptr);
    // The key comes back as another kind, so an answer left over from the old entry would show.
    store.Set("key 17", PlistValue::String("back"));
    expected["key 17"] = PlistValue::String("back");
    ASSERT_NE(store.Copy("key 17"), nullptr);
    EXPECT_EQ(store.Copy("key 17")->text, "back");
    store.Remove("key 5");
    expected.erase("key 5");
    store.Remove("key 5");  // removing a missing key changes nothing
    store.Set("key 6", PlistValue::Integer(-6));
    expected["key 6"] = PlistValue::Integer(-6);
    store.Set("new", PlistValue::Integer(1));
    expected["new"] = PlistValue::Integer(1);
    EXPECT_FALSE(store.Has("key 5"));
    EXPECT_EQ(integerOf("key 6"), -6);
    EXPECT_EQ(integerOf("new"), 1);

    ASSERT_TRUE(store.Synchronize());
    // The order in which keys were set must leave no trace: the file has to match one written from
    // the expected dictionary in a single step.
    EXPECT_EQ(ReadFile(path), SerializePlist(expected));
    PreferenceFile fresh(path);
    EXPECT_FALSE(fresh.Has("key 5"));
    ASSERT_NE(fresh.Copy("key 6"), nullptr);
    EXPECT_EQ(fresh.Copy("key 6")->integer, -6);
}

// Every change a session makes to a store read from its file: texts and data
// written over their place or moved elsewhere, numbers, kinds changed, keys
// removed and given again, keys added before, between and after the others
// (more than a few at once, which puts the store in order again), and the
// places of replaced values given back. The store must answer every lookup
// as the expected dictionary does and write its file byte for byte as
// SerializePlist writes that dictionary, from a file in the written form and
// from one the XML parser reads.
TEST_F(PlistFolder, AStoreReadFromItsFileFollowsEveryChangeAndWritesTheSameFile) {
    std::filesystem::create_directories(root_ + "/config/pixvane");
    PlistDict written = SampleDict();
    written.erase("nested");
    // The first start is in the form the direct reader takes. The second contains a dictionary and
    // an array, which sends the whole file to the XML parser.
    const struct { const char* name; PlistDict start; } starts[] = {
        {"written form", written},
        {"with a container", SampleDict()},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.name);
        const std::string path = root_ + "/config/pixvane/changes.plist";
        PlistDict expected = start.start;
        for (int n = 0; n < 40; ++n) {
            // Neighbours whose bytes lie next to each other in the file.
            expected["t " + std::to_string(n)] = PlistValue::String(std::string(std::size_t(n % 7), char('a' + n % 26)));
            // The data is n bytes of value n, so "d 0" is empty. The temporary string lives to the
            // end of the statement, long enough for Data to copy from it.
            expected["d " + std::to_string(n)] = PlistValue::Data(std::string(std::size_t(n), char(n)).data(), std::size_t(n));
        }
        WriteFile(path, SerializePlist(expected));
        PreferenceFile store(path);

        // Created anew for each start, so both go through the same sequence of edits and differ
        // only in how the file was read.
        std::mt19937 random(7);
        // Builds n units, not n bytes: the accented letter takes two. The eighth choice is a NUL,
        // added apart because a C string cannot hold one.
        const auto text = [&random](std::size_t n) {
            std::string t;
            static const char* const kUnits[] = {"a", "b", "&", "<", "\x01", "\xC3\xA9", "z"};  // and NUL
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t u = random() % 8;
                t += u == 7 ? std::string(1, '\0') : std::string(kUnits[u]);
            }
            return t;
        };
        for (int round = 0; round < 12; ++round) {
            SCOPED_TRACE(round);
            for (int step = 0; step < 60; ++step) {
                // Only 80 keys are possible, so 60 steps a round hit the same ones again and
                // again: set, removed, and set anew as another kind.
                const std::string key = (random() % 2 ? "t " : "d ") + std::to_string(random() % 40);
                switch (random() % 8) {
                case 0:
                case 1: {
                    const std::string t = text(random() % 12);
                    store.SetText(key, t);
                    expected[key] = PlistValue::String(t);
                    break;
                }
                case 2:
                case 3: {
                    const std::string d = text(random() % 70);
                    store.SetData(key, d.data(), d.size());
                    expected[key] = PlistValue::Data(d.data(), d.size());
                    break;
                }
                case 4:
                    // The store first gets one random number and the dictionary another; the last
                    // line then sets the store to the number in the dictionary. The store thus
                    // takes two writes in a row, and the later one must win.
                    store.SetInteger(key, std::int64_t(random() % 5));
                    expected[key] = PlistValue::Integer(std::int64_t(random() % 5));
                    store.SetInteger(key, expected[key].integer);
                    break;
                case 5:
                    // The key may be gone already. Both sides then do nothing.
                    store.Remove(key);
                    expected.erase(key);
                    break;
                case 6: {
                    // A new key anywhere in the order (the first round adds
                    // dozens, the later ones a few).
                    const std::string fresh = std::string(1, char('A' + random() % 60)) + std::to_string(random() % 1000);
                    // Quarters are exact in binary, such as 0.75 in round 3, so the comparison
                    // does not depend on rounding.
                    store.SetReal(fresh, double(round) / 4);
                    expected[fresh] = PlistValue::Real(double(round) / 4);
                    break;
                }
                default:
                    store.SetBoolean(key, step % 2 == 0);
                    expected[key] = PlistValue::Boolean(step % 2 == 0);
                    break;
                }
            }
            if (round == 0)
                for (int n = 0; n < 80; ++n) {
                    // Counts down from 79, so the keys do not arrive in the order in which they
                    // are stored.
                    const std::string added = "added " + std::to_string(79 - n);
                    store.Set(added, PlistValue::Date("2026-12-19T00:00:00Z"));
                    expected[added] = PlistValue::Date("2026-12-19T00:00:00Z");
                }
            if (round == 1)
                for (int n = 0; n < 80; ++n) {
                    store.Remove("added " + std::to_string(n));
                    expected.erase("added " + std::to_string(n));
                }
            if (round >= 4 && round < 8) {
                // Large values that grow at every round: their old places
                // add up to more than the store holds otherwise.
                for (int n = 0; n < 10; ++n) {
                    // In round 4 the values have 44000 to 44009 bytes, in round 5 from 45000 on.
                    // Each is longer than the one it replaces and cannot go in its place, so some
                    // 440 KB are left behind each time.
                    const std::string big(std::size_t(40000 + round * 1000 + n), char('0' + n));
                    store.SetData("big " + std::to_string(n), big.data(), big.size());
                    expected["big " + std::to_string(n)] = PlistValue::Data(big.data(), big.size());
                }
            }
            for (const auto& [key, value] : expected) {
                const auto copy = store.Copy(key);
                ASSERT_NE(copy, nullptr) << key;
                EXPECT_TRUE(*copy == value) << key;
            }
            ASSERT_TRUE(store.Synchronize());
            // Checked after each round and not only at the end, as the next edits start from the
            // state a write leaves behind. This also catches a key that should be gone, which the
            // loop above does not look for.
            ASSERT_EQ(ReadFile(path), SerializePlist(expected));
        }
        PreferenceFile again(path);
        for (const auto& [key, value] : expected) {
            const auto copy = again.Copy(key);
            ASSERT_NE(copy, nullptr) << key;
            EXPECT_TRUE(*copy == value) << key;
        }
        // Added in round 0 and taken out in round 1; no later step can create a key of this name.
        EXPECT_FALSE(again.Has("added 3"));
        std::filesystem::remove(path);
    }
}

TEST_F(PlistFolder, DamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
    const std::string folder = root_ + "/config/pixvane";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/com.example.damaged.plist";
    const std::string garbage = Wrap("<dict><key>a</key><integer>1</integer><key>b</key>");  // cut short
    WriteFile(path, garbage);

    ::testing::internal::CaptureStderr();
    // The message about the damage goes to standard error while the file is loaded, so the capture
    // spans both the construction and the first lookup.
    PreferenceFile store(path);
    EXPECT_FALSE(store.Has("a"));
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(store.loadStatus(), PlistStatus::damaged);
    const std::string aside = store.damagedCopyPath();
    ASSERT_FALSE(aside.empty());
    // rfind with start 0 can match only at the beginning, so this tests that the copy's name
    // starts with the path.
    EXPECT_EQ(aside.rfind(path + ".damaged-", 0), 0u) << aside;
    EXPECT_EQ(ReadFile(aside), garbage);  // kept byte for byte
    // The damaged file is moved away and not merely copied. The path is then free for the write
    // below.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_NE(err.find("is damaged"), std::string::npos) << err;

    store.Set("a", PlistValue::Integer(2));
    ASSERT_TRUE(store.Synchronize());
    PlistDict d;
    EXPECT_EQ(ParsePlist(ReadFile(path), d), PlistStatus::ok);
    EXPECT_EQ(d.at("a").integer, 2);

    // A second damaged file in the same second does not replace the first copy.
    WriteFile(path, "junk");
    ::testing::internal::CaptureStderr();
    PreferenceFile again(path);
    EXPECT_EQ(again.loadStatus(), PlistStatus::damaged);
    ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(again.damagedCopyPath().empty());
    EXPECT_NE(again.damagedCopyPath(), aside);
    EXPECT_EQ(ReadFile(aside), garbage);
    // Both copies must still have their own contents, as either may be the only trace of a user's
    // settings.
    EXPECT_EQ(ReadFile(again.damagedCopyPath()), "junk");
}

TEST_F(PlistFolder, OversizedFileIsSetAsideUnread) {
    const std::string folder = root_ + "/config/pixvane";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/big.plist";
    {
        // A sparse file over the limit: nothing is read into memory.
        const int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        // One byte more than kMaxPlistFileSize, the smallest size over the limit. ftruncate only
        // sets the length, so the test does not fill the disk.
        ASSERT_EQ(ftruncate(fd, off_t(pv::prefs::kMaxPlistFileSize) + 1), 0);
        close(fd);
    }
    ::testing::internal::CaptureStderr();
    PreferenceFile store(path);
    EXPECT_EQ(store.loadStatus(), PlistStatus::tooLarge);
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(store.damagedCopyPath().empty());
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(PlistFolder, FileThatCannotBeReadIsNeverOverwritten) {
    const std::string folder = root_ + "/config/pixvane";
    std::filesystem::create_directories(folder + "/folder.plist");  // a folder where the file should be
    ::testing::internal::CaptureStderr();
    PreferenceFile store(folder + "/folder.plist");
    store.Set("a", PlistValue::Integer(1));
    // The change is kept in memory, but the write has to report failure: something stands at the
    // path that could not be read, and replacing it could destroy data.
    EXPECT_FALSE(store.Synchronize());
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/folder.plist"));

    // A preferences folder that cannot be created makes the write fail, not crash.
    WriteFile(root_ + "/blocker", "x");
    // The parent "blocker" is a plain file, so no directory can be made below it.
    PreferenceFile blocked(root_ + "/blocker/pixvane/x.plist");
    blocked.Set("a", PlistValue::Integer(1));
    EXPECT_FALSE(blocked.Synchronize());
}

TEST_F(PlistFolder, StaleTemporaryFilesAreCleanedButFreshOnesKept) {
    const std::string folder = root_ + "/config/pixvane";
    std::filesystem::create_directories(folder);
    // A temporary carries the name of its target with a dot in front and ".tmp-" and six
    // characters behind. The clean-up has to go by that name.
    const std::string stale = folder + "/.t.plist.tmp-AAAAAA";
    const std::string fresh = folder + "/.t.plist.tmp-BBBBBB";
    const std::string other = folder + "/.other.plist.tmp-CCCCCC";
    for (const auto& p : {stale, fresh, other}) WriteFile(p, "partial");
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
    std::filesystem::last_write_time(stale, old);
    // Made as old as the stale one, so only its name can be the reason that it stays.
    std::filesystem::last_write_time(other, old);
    PreferenceFile store(folder + "/t.plist");
    // The lookup makes sure the store has loaded, and so cleaned up, before the checks below.
    EXPECT_FALSE(store.Has("x"));
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(fresh));
    EXPECT_TRUE(std::filesystem::exists(other));  // another file's temporaries are not ours
}

// A writer killed at any moment leaves the old or the new file, never a mix.
TEST_F(PlistFolder, KillDuringWriteLeavesOldOrNewFile) {
    const std::string folder = root_ + "/config/pixvane";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/kill.plist";

    // The versions differ in almost all entries: key 5 holds "value 5" or "value 10", and the 1
    // MiB blob is filled with the version number. A file that mixed the two would equal neither.
    auto makeVersion = [](int version) {
        PlistDict d;
        d["version"] = PlistValue::Integer(version);
        for (int i = 0; i < 3000; ++i)
            d["key " + std::to_string(i)] = PlistValue::String("value " + std::to_string(i * version));
        std::vector<std::uint8_t> blob(1 << 20, std::uint8_t(version));
        d["blob"] = PlistValue::Data(blob.data(), blob.size());
        return d;
    };
    const PlistDict a = makeVersion(1);
    const PlistDict b = makeVersion(2);
    {
        // Puts version 1 in place before the first fork, so a child killed before it has written
        // anything still leaves a whole file.
        PreferenceFile first(path);
        for (const auto& [k, v] : a) first.Set(k, v);
        ASSERT_TRUE(first.Synchronize());
    }

    std::mt19937 rng(12345);
    for (int round = 0; round < 8; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child must not leave this block, or it would go on running the tests as a second
        // process. The loop has no end; only the signal from the parent stops it.
        if (child == 0) {
            // Slow writes make most kills land inside one.
            pv::prefs::detail::SetWriteThrottleForTesting(64 * 1024, 1000);
            PreferenceFile writer(path);
            for (int n = 0;; ++n) {
                // Switching between the versions matters: storing what is already stored writes
                // nothing, so a fixed version would leave the child idle after one write.
                const PlistDict& next = (n % 2 == 0) ? b : a;
                for (const auto& [k, v] : next) writer.Set(k, v);
                writer.Synchronize();
            }
        }
        // From 10 to 159 ms, so the kills fall at different points of the loop.
        std::this_thread::sleep_for(std::chrono::milliseconds(10 + rng() % 150));
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is gone, so no write can still be under way when the file is read
        // below. It also keeps the child from staying behind as a zombie.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Shows that the child was still running when it was killed and had not left the loop by
        // an exit.
        EXPECT_TRUE(WIFSIGNALED(status));

        PlistDict now;
        ASSERT_EQ(ParsePlist(ReadFile(path), now), PlistStatus::ok) << "round " << round;
        EXPECT_TRUE(now == a || now == b) << "round " << round;
    }
}

// The number and data objects the preference store hands out.
// The flat index of keys: every key of a table found at its own position
// (the first of a key given twice), whatever its length and however little
// it differs from the others; a key that is not there found nowhere.
TEST(KeyIndex, FindsEveryKeyAtItsPositionAndNoOther) {
    std::vector<std::string> keys;
    for (int length = 0; length <= 24; ++length)
        for (int n = 0; n < 80; ++n) {
            std::string k(std::size_t(length), 'k');
            // For length 3 and n = 52, position 52 % 3 = 1 gets 'A' + 2 and the last place gets
            // '0' + 1, which makes "kC1". Where the position is the last place the letter is
            // overwritten, so n = 2 and n = 5 both give "kk0". Such repeats are wanted, as are the
            // 80 empty keys of length 0.
            if (length > 0) k[std::size_t(n) % std::size_t(length)] = char('A' + n % 50);
            if (length > 1) k.back() = char('0' + n / 50);
            keys.push_back(k);
        }
    // Ten bytes with a NUL inside. Its first part, "nul", is looked up as a missing key below, so
    // a comparison that stopped at the NUL would be caught.
    keys.push_back(std::string("nul\0inside", 10));
    // The index is given positions and asks this function for the key at one. The keys at known
    // positions must therefore stay as they were for as long as the index is used.
    const auto keyAt = [&keys](std::uint32_t at) { return std::string_view(keys[at]); };
    pv::prefs::KeyIndex index;
    std::map<std::string, std::uint32_t> first;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // Grown as keys come (no room reserved).
        const std::uint32_t at = index.FindOrInsert(keys[i], std::uint32_t(i), keyAt);
        // emplace leaves an existing entry alone, so the map remembers the first position of each
        // key, which is what the index must return for a repeat.
        const auto [it, fresh] = first.emplace(keys[i], std::uint32_t(i));
        EXPECT_EQ(at, it->second) << keys[i];
    }
    // Asked again once the index is complete, since growing it must not lose or move the earlier
    // keys.
    for (const auto& [key, at] : first) EXPECT_EQ(index.Find(key, keyAt), at) << key;
    for (const std::string& missing : {std::string("kkkkkkkkkkkkkkkkkkkkkkkkk"), std::string("nul"), std::string("x"),
                                      std::string("kkkkkkkkZ9")})
        if (!first.count(missing)) EXPECT_EQ(index.Find(missing, keyAt), pv::prefs::KeyIndex::kNone) << missing;
    // An index that has had nothing inserted must answer as well, without calling for a key.
    EXPECT_EQ(pv::prefs::KeyIndex().Find("k", keyAt), pv::prefs::KeyIndex::kNone);
}

TEST(CFObjects, NumbersConvertWithClampingAndReportLoss) {
    // The value is a double in each row and is turned into the source type below. In the row "int
    // into float", 16777217 is 2^24 + 1, which a 32-bit float cannot hold; it becomes 16777216 and
    // is reported as not exact. Values out of range stop at the nearest limit, so 300 becomes 127
    // in 8 bits.
    const struct {
        const char* name;
        CFNumberType from;
        double value;  // made from this value in the `from` type
        CFNumberType to;
        double expected;
        bool exact;
    } rows[] = {
        {"int to double", kCFNumberSInt32Type, 3, kCFNumberDoubleType, 3.0, true},
        {"double to int cuts toward zero", kCFNumberDoubleType, -2.75, kCFNumberSInt32Type, -2, false},
        {"double to int exact", kCFNumberDoubleType, 42, kCFNumberSInt32Type, 42, true},
        {"double too large", kCFNumberDoubleType, 1e300, kCFNumberSInt32Type, 2147483647, false},
        {"double too small", kCFNumberDoubleType, -1e300, kCFNumberSInt16Type, -32768, false},
        {"int64 into int8", kCFNumberSInt64Type, 300, kCFNumberSInt8Type, 127, false},
        {"int into float", kCFNumberSInt32Type, 16777217, kCFNumberFloat32Type, 16777216, false},
        {"double into float", kCFNumberDoubleType, 0.5, kCFNumberFloatType, 0.5, true},
        {"double beyond float", kCFNumberDoubleType, 1e300, kCFNumberFloat32Type,
         std::numeric_limits<double>::infinity(), false},
        {"nan to int", kCFNumberDoubleType, std::numeric_limits<double>::quiet_NaN(), kCFNumberSInt32Type, 0, false},
    };
    for (const auto& r : rows) {
        CFNumberRef n = nullptr;
        // Only the integer rows hold values that fit the integer types.
        const std::int64_t i64 = r.from == kCFNumberDoubleType ? 0 : std::int64_t(r.value);
        const std::int32_t i32 = std::int32_t(i64);
        const double d = r.value;
        // The function takes an untyped pointer and reads it as the type named, so the variable
        // must have exactly that type.
        if (r.from == kCFNumberSInt64Type) n = CFNumberCreate(nullptr, r.from, &i64);
        else if (r.from == kCFNumberSInt32Type) n = CFNumberCreate(nullptr, r.from, &i32);
        else n = CFNumberCreate(nullptr, r.from, &d);
        ASSERT_NE(n, nullptr) << r.name;
        EXPECT_EQ(CFGetTypeID(n), CFNumberGetTypeID());
        double got = -1;
        bool exact = false;
        // The result is written through an untyped pointer too, so each case needs a variable of
        // the right width. Going on to double loses nothing, as it holds each of these types
        // exactly.
        switch (r.to) {
        case kCFNumberSInt8Type: { std::int8_t v = 0; exact = CFNumberGetValue(n, r.to, &v); got = v; break; }
        case kCFNumberSInt16Type: { std::int16_t v = 0; exact = CFNumberGetValue(n, r.to, &v); got = v; break; }
        case kCFNumberSInt32Type: { std::int32_t v = 0; exact = CFNumberGetValue(n, r.to, &v); got = v; break; }
        case kCFNumberFloat32Type:
        case kCFNumberFloatType: { float v = 0; exact = CFNumberGetValue(n, r.to, &v); got = v; break; }
        default: { double v = 0; exact = CFNumberGetValue(n, r.to, &v); got = v; break; }
        }
        EXPECT_EQ(got, r.expected) << r.name;
        EXPECT_EQ(exact, r.exact) << r.name;
        // Objects from a Create function belong to the caller, by the Core Foundation rule.
        CFRelease(n);
    }
    double d = 1;
    // A type number outside the known ones and a missing value both give null, not an object with
    // a made-up value.
    EXPECT_EQ(CFNumberCreate(nullptr, 99, &d), nullptr);
    EXPECT_EQ(CFNumberCreate(nullptr, kCFNumberDoubleType, nullptr), nullptr);
    EXPECT_FALSE(CFNumberGetValue(nullptr, kCFNumberDoubleType, &d));
    EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
    EXPECT_FALSE(CFBooleanGetValue(kCFBooleanFalse));
    CFRelease(CFRetain(kCFBooleanTrue));  // constants ignore counting
    EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue));
}

TEST(CFObjects, DataCopiesItsBytesAndClipsRanges) {
    const UInt8 bytes[5] = {1, 2, 3, 4, 5};
    CFDataRef data = CFDataCreate(nullptr, bytes, 5);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(CFGetTypeID(data), CFDataGetTypeID());
    EXPECT_EQ(CFDataGetLength(data), 5);
    // Another address with equal contents: the object has its own copy and does not depend on the
    // caller's array.
    EXPECT_NE(CFDataGetBytePtr(data), bytes);
    EXPECT_EQ(std::memcmp(CFDataGetBytePtr(data), bytes, 5), 0);

    // Dots mark bytes that must stay untouched. The range from -2 of length 4 covers -2 to 1, so
    // only bytes 0 and 1 exist, and they land at offset 2 of the buffer. The last row starts at 4
    // with the largest length, where adding the two would overflow.
    const struct { CFIndex location, length; const char* expected; } rows[] = {
        {0, 5, "\x01\x02\x03\x04\x05"}, {1, 2, "\x02\x03...."}, {3, 10, "\x04\x05...."},
        {-2, 4, "..\x01\x02.."}, {5, 3, "......"}, {4, std::numeric_limits<CFIndex>::max(), "\x05....."},
    };
    for (const auto& r : rows) {
        char buffer[7] = "......";
        CFDataGetBytes(data, CFRangeMake(r.location, r.length), reinterpret_cast<UInt8*>(buffer));
        // Compares as many characters as the row gives, so the first row, with five, leaves the
        // sixth unchecked.
        EXPECT_EQ(std::string(buffer, 6).substr(0, std::strlen(r.expected)), r.expected) << r.location;
    }
    CFRelease(data);

    // A null pointer is refused only when bytes are asked for. With length 0, as below, it makes a
    // valid empty object whose byte pointer is null.
    EXPECT_EQ(CFDataCreate(nullptr, nullptr, 3), nullptr);
    EXPECT_EQ(CFDataCreate(nullptr, bytes, -1), nullptr);
    CFDataRef empty = CFDataCreate(nullptr, nullptr, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(CFDataGetLength(empty), 0);
    EXPECT_EQ(CFDataGetBytePtr(empty), nullptr);
    CFRelease(empty);
}

}  // namespace
