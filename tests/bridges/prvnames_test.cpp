// Text and Unicode name conversions.
#include <gtest/gtest.h>

#include "bridges/PrvNames.h"
#include "platform/files_test_util.h"
#include "platform/text/TextEncoding.h"

using namespace pvtest;

namespace {

HFSUniStr255 Uni(const std::u16string& s) {
    HFSUniStr255 u;
    u.length = static_cast<UInt16>(s.size());
    std::copy(s.begin(), s.end(), u.unicode);
    return u;
}

std::u16string FromUni(const HFSUniStr255& u) { return std::u16string(reinterpret_cast<const char16_t*>(u.unicode), u.length); }

CFStringRef Make(const char* utf8) { return CFStringCreateWithCString(kCFAllocatorDefault, utf8, kCFStringEncodingUTF8); }

std::string Text(CFStringRef s) {
    char buffer[1024];
    CFIndex n = 0;
    PrvCFStringToUTF8(s, buffer, sizeof buffer, &n);
    return std::string(buffer, static_cast<std::size_t>(n));
}

}  // namespace

TEST(PrvNamesTest, HFSNamesAreShortOrFail) {
    Str31 name("old");
    HFSUniStr255 fits = Uni(std::u16string(31, u'x'));
    EXPECT_EQ(PrvHFSUniStrToHFSName(&fits, name), noErr);
    EXPECT_EQ(name.length(), 31);
    HFSUniStr255 tooLong = Uni(std::u16string(32, u'x'));
    EXPECT_NE(PrvHFSUniStrToHFSName(&tooLong, name), noErr);
    EXPECT_TRUE(name.empty());
    // 30 characters, one of them two bytes long in UTF-8 but one in Mac Roman.
    HFSUniStr255 accented = Uni(u"\u00E9" + std::u16string(29, u'y'));
    EXPECT_EQ(PrvHFSUniStrToHFSName(&accented, name), noErr);
    EXPECT_EQ(UInt8(name[1]), 0x8E);
}

TEST(PrvNamesTest, UnicodeNamesToLengthPrefixedStrings) {
    struct Case {
        std::u16string name;
        std::string expected;
    } cases[] = {
        {u"Caf\u00E9.jpg", "Caf\x8E.jpg"},                      // Mac Roman
        {u"\u03B1\u03B2.tif", "\xCE\xB1\xCE\xB2.tif"},          // Greek: UTF-8 bytes
        {u"", ""},
    };
    for (const Case& c : cases) {
        HFSUniStr255 u = Uni(c.name);
        Str255 out("junk");
        PrvHFSUniStrToPString(&u, out);
        EXPECT_EQ(out.str(), c.expected);
    }
    // A UTF-16 buffer stops at its first zero unit.
    const UniChar units[] = {'a', 'b', 0, 'c', 'd'};
    Str255 out;
    PrvUnicharsToPString(out, units, 5);
    EXPECT_EQ(out.str(), "ab");
    EXPECT_EQ(PrvCreateCFStringFromUnichars(units + 2, 3), nullptr);
    EXPECT_EQ(PrvCreateCFStringFromUnichars(units, 0), nullptr);
    CFStringRef ab = PrvCreateCFStringFromUnichars(units, 5);
    EXPECT_EQ(CFStringGetLength(ab), 2);
    CFRelease(ab);
}

TEST(PrvNamesTest, AccentedNamesSurviveMacRomanRoundTrips) {
    const char* names[] = {"Caf\xC3\xA9 cr\xC3\xA8me.jpg", "\xC3\x91" "and\xC3\xBA.png", "\xC3\x84rger \xC3\xBC" "ber \xC3\x9F.tif",
                           "na\xC3\xAFve fa\xC3\xA7" "ade.psd"};
    for (const char* utf8 : names) {
        SCOPED_TRACE(utf8);
        HFSUniStr255 uni;
        PrvPStringToHFSUniStr(Str255(utf8), &uni, kCFStringEncodingUTF8);
        ASSERT_GT(uni.length, 0);
        Str255 macRoman;
        PrvHFSUniStrToPString(&uni, macRoman);
        EXPECT_EQ(pv::text::MacRomanToUtf8(macRoman.view()), utf8);
        EXPECT_LT(macRoman.length(), static_cast<int>(std::strlen(utf8)));  // one byte per accented letter
        HFSUniStr255 again;
        PrvPStringToHFSUniStr(macRoman, &again, kCFStringEncodingMacRoman);
        EXPECT_EQ(FromUni(again), FromUni(uni));
    }
    // Through FSSpecs, as the program sees files.
    TempHome home;
    for (const char* utf8 : names) {
        WriteBytes(home.path(utf8), "x");
        FSSpec spec;
        ASSERT_EQ(pv::files::PathToSpec(home.path(utf8), spec), noErr);
        EXPECT_EQ(pv::text::MacRomanToUtf8(spec.name.view()), utf8);
        std::string path;
        ASSERT_EQ(pv::files::SpecToPath(spec, path), noErr);
        EXPECT_EQ(path, home.path(utf8));
    }
}

TEST(PrvNamesTest, StringObjects) {
    CFStringRef greek = Make("\xCE\xB1-caf\xC3\xA9");
    Str255 p;
    // Mac Roman lacks alpha: the system encoding (Mac Roman too) fails, UTF-8 serves.
    EXPECT_TRUE(PrvCFStringToPString(greek, p, kCFStringEncodingMacRoman));
    EXPECT_EQ(p.str(), "\xCE\xB1-caf\xC3\xA9");
    CFStringRef cafe = Make("caf\xC3\xA9");
    EXPECT_TRUE(PrvCFStringToPString(cafe, p, kCFStringEncodingMacRoman));
    EXPECT_EQ(p.str(), "caf\x8E");

    char small[5];
    CFIndex n = -1;
    PrvCFStringToUTF8(cafe, small, sizeof small, &n);
    EXPECT_EQ(n, 3);  // "caf" and the zero: é does not fit whole
    EXPECT_EQ(std::string(small), "caf");

    UniChar units[3];
    CFIndex count = 3;
    PrvCFStringGetUnichars(greek, units, &count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(units[0], 0x03B1);
    count = 50;
    UniChar many[50];
    PrvCFStringGetUnichars(cafe, many, &count);
    EXPECT_EQ(count, 4);

    std::u16string long300(300, u'z');
    CFStringRef big = PrvCreateCFStringWithChars(reinterpret_cast<const UniChar*>(long300.data()), 300);
    HFSUniStr255 uni;
    PrvCFStringToHFSUniStr(big, &uni);
    EXPECT_EQ(uni.length, 255);
    // The cut never splits a character of two units: an emoji across the
    // 255th unit goes whole.
    const std::u16string emojiAtTheCut = std::u16string(254, u'z') + u"\U0001F4F7tail";
    CFStringRef split = PrvCreateCFStringWithChars(reinterpret_cast<const UniChar*>(emojiAtTheCut.data()),
                                                   CFIndex(emojiAtTheCut.size()));
    PrvCFStringToHFSUniStr(split, &uni);
    EXPECT_EQ(FromUni(uni), std::u16string(254, u'z'));
    CFRelease(split);

    CFStringRef fromBytes = PrvCreateCFStringWithBytes(reinterpret_cast<const UInt8*>("ab\x8E"), 3, kCFStringEncodingMacRoman);
    EXPECT_EQ(Text(fromBytes), "ab\xC3\xA9");
    CFStringRef fromP = PrvCreateCFStringWithPString(Str255("x\x8E"), kCFStringEncodingMacRoman);
    EXPECT_EQ(Text(fromP), "x\xC3\xA9");
    HFSUniStr255 name = Uni(u"n\u00E4me");
    CFStringRef fromName = PrvCreateCFStringFromHFSUniStr(&name);
    EXPECT_EQ(Text(fromName), "n\xC3\xA4me");
    // Invalid UTF-8 makes no string: an empty name.
    PrvPStringToHFSUniStr(Str255("\xFF\xFE"), &uni, kCFStringEncodingUTF8);
    EXPECT_EQ(uni.length, 0);
    for (CFStringRef s : {greek, cafe, big, fromBytes, fromP, fromName}) CFRelease(s);
}

TEST(PrvNamesTest, ReplaceExtension) {
    struct Case {
        const char* name;
        CFIndex oldLength;
        const char* extension;
        const char* expected;
    } cases[] = {
        {"photo.tif", 3, ".jpg", "photo.jpg"},
        {"photo.tif", 0, ".jpg", "photo.tif.jpg"},
        {"photo.jpeg", 4, ".png", "photo.png"},
        {"ab", 5, ".x", ".x"},  // more than the name: nothing of it is left
    };
    for (const Case& c : cases) {
        CFStringRef s = Make(c.name);
        CFStringRef ext = Make(c.extension);
        PrvReplaceExtension(&s, c.oldLength, ext);
        EXPECT_EQ(Text(s), c.expected);
        CFRelease(s);
        CFRelease(ext);
    }
}

TEST(PrvNamesTest, EncodingForLanguage) {
    struct Case {
        SInt16 language;
        TextEncoding encoding;
    } cases[] = {{1, 1}, {2, 25}, {3, 2}, {4, 0}, {0, 0}, {5, 0}};
    for (const Case& c : cases) EXPECT_EQ(PrvEncodingForLanguage(c.language), c.encoding) << c.language;
}

namespace {

// A name whose UTF-8 form is longer than a folder entry holds loses whole
// characters from the end of its stem and keeps its extension.
TEST(PrvNamesTest, NamesAreFittedToTheLongestDiskName) {
    const std::u16string e = u"\u00e9";           // 2 bytes of UTF-8
    const std::u16string smile = u"\U0001F600";   // 4 bytes, a surrogate pair
    const std::u16string accent = u"e\u0301";     // e and a combining acute: 1 + 2 bytes
    auto repeat = [](const std::u16string& s, int n) {
        std::u16string r;
        for (int i = 0; i < n; ++i) r += s;
        return r;
    };
    struct Case {
        const char* what;
        std::u16string name;
        std::u16string fitted;
    };
    const Case cases[] = {
        {"255 bytes fit", repeat(u"a", 251) + u".png", repeat(u"a", 251) + u".png"},
        {"264 bytes", repeat(u"a", 200) + repeat(e, 30) + u".png", repeat(u"a", 200) + repeat(e, 25) + u".png"},
        {"no extension", repeat(e, 128), repeat(e, 127)},
        {"two-byte characters", repeat(e, 127) + u"b.png", repeat(e, 125) + u".png"},
        {"surrogate pairs stay whole", repeat(smile, 63) + u".png", repeat(smile, 62) + u".png"},
        {"a combining mark stays with its letter", repeat(accent, 84) + u".png", repeat(accent, 83) + u".png"},
        {"a long extension is no extension", u"c." + repeat(e, 130), u"c." + repeat(e, 126)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LE(c.name.size(), 255u);
        HFSUniStr255 name = Uni(c.name);
        const bool shortened = PrvFitNameToDisk(&name);
        EXPECT_EQ(FromUni(name), c.fitted);
        EXPECT_EQ(shortened, c.fitted != c.name);
        EXPECT_LE(pv::text::Utf16ToUtf8(FromUni(name)).size(), 255u);
    }
}

}  // namespace
