#include <gtest/gtest.h>

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "platform/text/TextEncoding.h"
#include "platform/text/TextUtils.h"

using namespace pv::text;

namespace {

std::string Upper(std::string s, bool stripDiacritics) {
    Str255 p(s);
    UpperString(p, !stripDiacritics);
    return p.str();
}

std::string Mapped(std::string s, void (*map)(Ptr, SInt16, ScriptCode)) {
    map(s.data(), static_cast<SInt16>(s.size()), smSystemScript);
    return s;
}

// The C library's Unicode case tables judge ours: where the other case of a
// Mac Roman character is itself Mac Roman, we must map to it; elsewhere the
// byte stays.
TEST(TextUtils, CaseMappingAgreesWithUnicode) {
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    if (!utf8) {
        GTEST_SKIP() << "no C.UTF-8 locale";
    }
    for (int b = 0; b < 256; ++b) {
        const auto ch = static_cast<wint_t>(MacRomanToUnicode(UInt8(b)));
        for (bool toUpper : {true, false}) {
            const wint_t other = toUpper ? towupper_l(ch, utf8) : towlower_l(ch, utf8);
            UInt8 expected = UInt8(b);
            if (!UnicodeToMacRoman(other, &expected)) expected = UInt8(b);
            const UInt8 ours = toUpper ? MacRomanToUpper(UInt8(b)) : MacRomanToLower(UInt8(b));
            EXPECT_EQ(ours, expected) << std::hex << b << (toUpper ? " upper" : " lower");
        }
    }
    freelocale(utf8);
}

TEST(TextUtils, CaseAndDiacriticConversions) {
    const struct {
        std::string in, upper, lower, stripped, upperStripped;
    } cases[] = {
        {"abc XYZ 123", "ABC XYZ 123", "abc xyz 123", "abc XYZ 123", "ABC XYZ 123"},
        {"caf\x8E", "CAF\x83", "caf\x8E", "cafe", "CAFE"},                          // café
        {"\x80\x9A\xA7", "\x80\x85\xA7", "\x8A\x9A\xA7", "Ao\xA7", "AO\xA7"},      // Äöß: ß has no capital
        {"\xBE\xCF\xBF\xD8", "\xAE\xCE\xAF\xD9", "\xBE\xCF\xBF\xD8", "\xBE\xCFoy", "\xAE\xCEOY"},  // æœøÿ
        {"\xF5", "I", "\xF5", "i", "I"},                                             // dotless i
        {"\xA5\xDB\xCA", "\xA5\xDB\xCA", "\xA5\xDB\xCA", "\xA5\xDB\xCA", "\xA5\xDB\xCA"},  // symbols stay
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Mapped(c.in, UppercaseText), c.upper) << c.in;
        EXPECT_EQ(Mapped(c.in, LowercaseText), c.lower) << c.in;
        EXPECT_EQ(Mapped(c.in, StripDiacritics), c.stripped) << c.in;
        EXPECT_EQ(Mapped(c.in, UppercaseStripDiacritics), c.upperStripped) << c.in;
        EXPECT_EQ(Upper(c.in, false), c.upper) << c.in;
        EXPECT_EQ(Upper(c.in, true), c.upperStripped) << c.in;
    }
    // A negative length or nil text changes nothing.
    std::string s = "abc";
    UppercaseText(s.data(), -1, smSystemScript);
    EXPECT_EQ(s, "abc");
    UppercaseText(nullptr, 3, smSystemScript);
}

TEST(TextUtils, RelStringHonoursItsFlags) {
    const struct {
        const char* a;
        const char* b;
        bool caseSens, diacSens;
        int expected;
    } cases[] = {
        {"abc", "abc", true, true, 0},
        {"abc", "ABC", false, false, 0},
        {"abc", "ABC", true, false, 1},       // upper case first
        {"caf\x8E", "CAFE", false, false, 0},  // café = CAFE ignoring both
        {"caf\x8E", "cafe", false, true, 1},   // the accented letter after the plain one
        {"caf\x8E", "caff", false, false, -1},
        {"abc", "abcd", false, false, -1},
        {"", "", true, true, 0},
        {"", "a", false, false, -1},
        {"Zebra", "apple", false, false, 1},   // case does not split the alphabet
        {"a1", "aa", false, false, -1},        // digits before letters
        {"a_", "a1", false, false, -1},        // punctuation before digits
        {"\xAE", "A", false, false, 1},        // Æ right after the A's
        {"\xAE", "B", false, false, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RelString(Str255(c.a), Str255(c.b), c.caseSens, c.diacSens), c.expected) << c.a << " / " << c.b;
        EXPECT_EQ(RelString(Str255(c.b), Str255(c.a), c.caseSens, c.diacSens), -c.expected) << c.b << " / " << c.a;
        EXPECT_EQ(EqualString(Str255(c.a), Str255(c.b), c.caseSens, c.diacSens), c.expected == 0);
    }
}

// Sorting a list with the localised order gives the documented sequence:
// symbols, digits, letters; case-insensitive first; plain before accented;
// upper case before lower case; ligatures as their letters.
TEST(TextUtils, CompareTextSortsInTheDocumentedOrder) {
    const std::vector<std::string> expected = {
        "",    " x",     "#1",     "1",   "2",         "a",   "A b",   "ab", "abe",
        "Ab\x8E", "ab\x8E", "ABz", "\xAE" "a", "AEb", "\xA7", "sSa", "zz",
    };
    std::vector<std::string> sorted = expected;
    std::reverse(sorted.begin(), sorted.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const std::string& x, const std::string& y) {
        return CompareText(x.data(), y.data(), SInt16(x.size()), SInt16(y.size()), nullptr) < 0;
    });
    EXPECT_EQ(sorted, expected);

    const struct {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"abc", "abc", 0},
        {"abc", "ABC", 1},           // equal but for case: upper case first
        {"Abc", "abd", -1},          // case only breaks ties
        {"\xA7", "ss", 1},           // ß counts as SS, then the ligature sorts last
        {"\xA7", "st", -1},
        {"\xCEuvre", "OEUVRE", 1},   // Œuvre after OEUVRE
        {"\xCEuvre", "OEUVRF", -1},
        {"e", "\x8E", -1},           // e before é
        {"\x8E", "\x8F", -1},        // acute before grave
        {"\x8E", "F", -1},
    };
    for (const auto& c : cases) {
        const auto la = SInt16(std::char_traits<char>::length(c.a));
        const auto lb = SInt16(std::char_traits<char>::length(c.b));
        EXPECT_EQ(CompareText(c.a, c.b, la, lb, nullptr), c.expected) << c.a << " / " << c.b;
        EXPECT_EQ(CompareText(c.b, c.a, lb, la, nullptr), -c.expected) << c.b << " / " << c.a;
        EXPECT_EQ(CompareString(Str255(c.a), Str255(c.b), nullptr), c.expected);
        EXPECT_EQ(IdenticalString(Str255(c.a), Str255(c.b), nullptr), c.expected == 0 ? 0 : 1);
    }
    // Nil texts and negative lengths count as empty.
    EXPECT_EQ(CompareText(nullptr, "a", 5, 1, nullptr), -1);
    EXPECT_EQ(CompareText("a", "b", -3, 0, nullptr), 0);
}

// Texts whose characters make one collation element each are compared
// without building the element lists; every comparison must come out as
// the lists give it, at every level and for every character.
TEST(TextUtils, DirectComparisonAgreesWithTheElementLists) {
    std::vector<std::string> texts = {""};
    for (int c = 0; c < 256; ++c) texts.push_back(std::string(1, char(c)));
    // Short texts over letters of both cases, accents, digits, symbols and
    // the ligatures (which take the list path when they expand).
    const std::string alphabet = "aAeEzZ0 -\x87\x83\x8e\x80\x8a\xae\xbe\xa7\xce\xde\xf5";
    for (char x : alphabet)
        for (char y : alphabet) texts.push_back(std::string{x, y});
    // The same behind a common prefix (the comparison skips the bytes both
    // share; a ligature there expands alike in both), and behind prefixes
    // that differ in case or marks only.
    const std::string shorter = "aAe0 \x87\x8e\xae\xce\xf5";
    for (const char* prefix : {"Photo ", "photo ", "Ph\x99to ", "\xCEuvre "})
        for (char x : shorter)
            for (char y : shorter) texts.push_back(prefix + std::string{x, y});
    texts.push_back("TIFF (Tagged Image File Format)");
    texts.push_back("tiff (tagged image file format)");
    texts.push_back("TIFF (Tagged Image File Format) ");
    texts.push_back("PNG \x96 Portable Network Graphics");
    auto bytes = [](const std::string& t) { return reinterpret_cast<const UInt8*>(t.data()); };
    std::size_t compared = 0;
    for (const std::string& a : texts)
        for (const std::string& b : texts) {
            const Str255 pa(a), pb(b);
            const int na = int(a.size()), nb = int(b.size());
            ASSERT_EQ(CompareString(pa, pb, nullptr),
                      detail::CollateByElementListsForTesting(bytes(a), na, bytes(b), nb, true, true, true, true))
                << a << " / " << b;
            for (bool caseSensitive : {false, true})
                for (bool diacSensitive : {false, true})
                    ASSERT_EQ(RelString(pa, pb, caseSensitive, diacSensitive),
                              detail::CollateByElementListsForTesting(bytes(a), na, bytes(b), nb, false, diacSensitive,
                                                                      caseSensitive, false))
                        << a << " / " << b << " case " << caseSensitive << " marks " << diacSensitive;
            ++compared;
        }
    EXPECT_GT(compared, 400000u);
}

TEST(TextUtils, NumbersToAndFromText) {
    const struct {
        long value;
        const char* text;
    } numbers[] = {{0, "0"}, {7, "7"}, {-42, "-42"}, {2147483647L, "2147483647"}, {-2147483647L - 1, "-2147483648"}};
    for (const auto& n : numbers) {
        Str255 s;
        NumToString(n.value, s);
        EXPECT_EQ(s, n.text);
        long back = 12345;
        StringToNum(s, &back);
        EXPECT_EQ(back, n.value) << n.text;
    }
    const struct {
        const char* text;
        long value;
    } parsed[] = {
        {"", 0}, {"+12", 12}, {"-", 0}, {"007", 7},
        {"1a", 11},               // characters are not checked: 'a' counts as its low four bits
        {"4294967297", 1},        // wraps at 32 bits
    };
    for (const auto& p : parsed) {
        long value = -1;
        StringToNum(Str255(p.text), &value);
        EXPECT_EQ(value, p.value) << p.text;
    }
    Str255 longest;
    NumToString(LONG_MIN, longest);
    EXPECT_EQ(longest.str(), std::to_string(LONG_MIN));
}

TEST(TextUtils, CAndPascalStrings) {
    char c[300];
    CopyPascalStringToC(Str255("hello"), c);
    EXPECT_STREQ(c, "hello");
    CopyPascalStringToC(nullptr, c);
    EXPECT_STREQ(c, "");

    Str255 p;
    CopyCStringToPascal("abc", p);
    EXPECT_EQ(p, "abc");
    const std::string long300(300, 'x');
    CopyCStringToPascal(long300.c_str(), p);
    EXPECT_EQ(p.length(), 255);
    CopyCStringToPascal(nullptr, p);
    EXPECT_TRUE(p.empty());

    char inPlace[16] = "name";
    StringPtr asPascal = c2pstr(inPlace);
    EXPECT_EQ(asPascal[0], 4);
    EXPECT_EQ(std::string(inPlace + 1, 4), "name");
    EXPECT_STREQ(p2cstr(asPascal), "name");
}

}  // namespace
