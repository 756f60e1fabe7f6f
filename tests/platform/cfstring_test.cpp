/*
 * Exercises the CFString calls from creation to release: reference counts, decoding bytes into
 * UTF-16 units, getting text back out as C and Pascal strings, and comparing under option flags.
 * Most checks run from tables whose rows go through several calls, so that the creators, or the
 * two getters, must agree with one another. Owned holds the references the table tests create, and
 * Units copies a string's UTF-16 units out so that results are compared unit by unit.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/corefoundation/CFString.h"
#include "platform/text/PascalStrings.h"

namespace {

// Owns one reference for the length of a test.
struct Owned {
    // Takes over the reference a Create call returned, without retaining it again. Null is
    // accepted: rows that expect a refusal store null here, and the destructor hands it to
    // CFRelease, which ReferenceCounting also calls with null.
    explicit Owned(CFStringRef s) : ref(s) {}
    ~Owned() { CFRelease(ref); }
    // A copy would release the same single reference a second time, so copying is ruled out.
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    CFStringRef ref;
};

// Sizes the result by the string's length in UTF-16 units and lets CFStringGetCharacters fill it
// in place. The cast relies on UniChar and char16_t both being 16 bits wide. A character beyond 16
// bits takes two elements. The table test calls this for non-null strings only.
std::u16string Units(CFStringRef s) {
    std::u16string out(static_cast<std::size_t>(CFStringGetLength(s)), u'\0');
    CFStringGetCharacters(s, CFRangeMake(0, CFStringGetLength(s)), reinterpret_cast<UniChar*>(out.data()));
    return out;
}

TEST(CFString, ReferenceCounting) {
    CFStringRef s = CFStringCreateWithCString(kCFAllocatorDefault, "abc", kCFStringEncodingUTF8);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(CFGetTypeID(s), CFStringGetTypeID());
    EXPECT_EQ(CFGetRetainCount(s), 1);
    // This second reference stays held while the threads run, so their balanced pairs cannot bring
    // the count to zero.
    EXPECT_EQ(CFRetain(s), s);
    EXPECT_EQ(CFGetRetainCount(s), 2);
    // Several threads sharing the object keep the count exact.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([s] {
            // Four threads make 1000 balanced pairs each, so the count must come back to 2. A
            // counter that was not atomic could lose updates here and end at another value.
            for (int i = 0; i < 1000; ++i) {
                CFRetain(s);
                CFRelease(s);
            }
        });
    // The count is exact only once the threads are done, so the joins come before it is read.
    for (auto& t : threads) t.join();
    EXPECT_EQ(CFGetRetainCount(s), 2);
    CFRelease(s);
    EXPECT_EQ(CFGetRetainCount(s), 1);
    CFRelease(s);  // frees; the sanitizer build checks for leaks and double frees
    CFRelease(nullptr);
    EXPECT_EQ(CFGetRetainCount(nullptr), 0);

    // The same literal gives the same object each time. Two releases with no matching retain must
    // leave it usable, which the length of 8 afterwards shows.
    CFStringRef constant = CFSTR("key name");
    EXPECT_EQ(constant, CFSTR("key name"));
    CFRelease(constant);
    CFRelease(constant);
    EXPECT_EQ(CFStringGetLength(constant), 8);
}

TEST(CFString, CreationDecodesOrRefuses) {
    // The same bytes can be good in one encoding and refused in another: 0x8E is an e with acute
    // accent in Mac Roman, a stray continuation byte in UTF-8, and out of range in ASCII.
    const struct {
        std::string bytes;
        CFStringEncoding encoding;
        bool valid;
        std::u16string units;
    } cases[] = {
        {"caf\x8E", kCFStringEncodingMacRoman, true, u"caf\u00E9"},
        {"caf\xC3\xA9", kCFStringEncodingUTF8, true, u"caf\u00E9"},
        {"caf\xC3", kCFStringEncodingUTF8, false, u""},           // malformed UTF-8 is refused
        {"\x8E", kCFStringEncodingUTF8, false, u""},
        {"plain", kCFStringEncodingASCII, true, u"plain"},
        {"caf\x8E", kCFStringEncodingASCII, false, u""},
        {"x", 0x0001 /* Mac Japanese */, false, u""},              // encoding not offered
        {"", kCFStringEncodingUTF8, true, u""},
    };
    for (const auto& c : cases) {
        // All three creators get the same bytes and must agree. The C string form ends at the
        // first zero byte, so no row may contain one.
        Owned fromC(CFStringCreateWithCString(nullptr, c.bytes.c_str(), c.encoding));
        Owned fromP(CFStringCreateWithPascalString(nullptr, Str255(c.bytes), c.encoding));
        Owned fromBytes(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(c.bytes.data()),
                                                CFIndex(c.bytes.size()), c.encoding, false));
        // Null is the expected result for a refused row, so the units are compared only when there
        // is a string.
        for (CFStringRef s : {fromC.ref, fromP.ref, fromBytes.ref}) {
            EXPECT_EQ(s != nullptr, c.valid) << c.bytes;
            if (s) {
                EXPECT_EQ(Units(s), c.units) << c.bytes;
            }
        }
    }
    // A null source and a negative length give null rather than an empty string.
    EXPECT_EQ(CFStringCreateWithCString(nullptr, nullptr, kCFStringEncodingUTF8), nullptr);
    EXPECT_EQ(CFStringCreateWithBytes(nullptr, nullptr, 4, kCFStringEncodingUTF8, false), nullptr);
    EXPECT_EQ(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>("ab"), -1, kCFStringEncodingUTF8, false),
              nullptr);
}

TEST(CFString, Utf16BytesAndCharacters) {
    // A big-endian byte order mark, then 0x0041 (A) and 0x20AC (the euro sign).
    const UInt8 withMark[] = {0xFE, 0xFF, 0x00, 0x41, 0x20, 0xAC};
    // The last argument asks for the mark to be read, so six bytes give two units.
    Owned external(CFStringCreateWithBytes(nullptr, withMark, 6, kCFStringEncodingUTF16, true));
    EXPECT_EQ(Units(external.ref), u"A\u20AC");
    Owned literal(CFStringCreateWithBytes(nullptr, withMark, 6, kCFStringEncodingUTF16BE, false));
    EXPECT_EQ(Units(literal.ref), u"\uFEFFA\u20AC");  // the mark is kept when not asked to read it
    // Starts after the mark: read little-endian, the bytes 00 41 become 0x4100 and 20 AC become
    // 0xAC20.
    Owned little(CFStringCreateWithBytes(nullptr, withMark + 2, 4, kCFStringEncodingUTF16LE, false));
    EXPECT_EQ(Units(little.ref), u"\u4100\uAC20");
    // Five bytes cannot be split into whole 16-bit units, so nothing is created.
    EXPECT_EQ(CFStringCreateWithBytes(nullptr, withMark, 5, kCFStringEncodingUTF16BE, false), nullptr);

    // 0xD83D 0xDE00 is a surrogate pair for one character, yet length and index count units, so
    // the string is 4 long and index 1 gives half of the pair.
    const UniChar units[] = {'a', 0xD83D, 0xDE00, 'b'};
    Owned s(CFStringCreateWithCharacters(nullptr, units, 4));
    EXPECT_EQ(CFStringGetLength(s.ref), 4);
    EXPECT_EQ(CFStringGetCharacterAtIndex(s.ref, 1), 0xD83D);
    EXPECT_EQ(CFStringGetCharacterAtIndex(s.ref, 9), 0);
    UniChar buffer[4] = {1, 1, 1, 1};
    // The range asks for units 2 to 5 of a string that ends at 3. Two units are copied and the
    // rest of the buffer keeps its 1s.
    CFStringGetCharacters(s.ref, CFRangeMake(2, 4), buffer);  // only the part inside the string
    EXPECT_EQ(buffer[0], 0xDE00);
    EXPECT_EQ(buffer[1], 'b');
    EXPECT_EQ(buffer[2], 1);
}

TEST(CFString, GettingBytesFailsRatherThanLosingCharacters) {
    // The literal is split before the e because a hex escape takes in as many hex digits as
    // follow, and e is one.
    Owned accented(CFStringCreateWithCString(nullptr, "Gr\xC3\xB6\xC3\x9F" "e", kCFStringEncodingUTF8));
    Owned greek(CFStringCreateWithCString(nullptr, "\xCE\xB1-1", kCFStringEncodingUTF8));
    // A file name's byte that is no UTF-8 (U+DC00 + byte) is shown as the
    // replacement character; a surrogate that stands for nothing fails.
    const UniChar escapedUnits[] = {'a', 0xDCFF}, loneUnits[] = {'a', 0xD83D};
    Owned escaped(CFStringCreateWithCharacters(nullptr, escapedUnits, 2));
    Owned lone(CFStringCreateWithCharacters(nullptr, loneUnits, 2));
    // The result and the text are checked apart. Text that is merely too long reports failure but
    // leaves the part that fitted; text with no form in the encoding reports failure and leaves an
    // empty string.
    const struct {
        CFStringRef s;
        CFStringEncoding encoding;
        CFIndex bufferSize;
        bool ok;
        std::string text;
    } cases[] = {
        {accented.ref, kCFStringEncodingMacRoman, 256, true, "Gr\x9A\xA7" "e"},
        {accented.ref, kCFStringEncodingUTF8, 256, true, "Gr\xC3\xB6\xC3\x9F" "e"},
        {accented.ref, kCFStringEncodingASCII, 256, false, ""},
        {greek.ref, kCFStringEncodingMacRoman, 256, false, ""},      // no Mac Roman form: empty
        {greek.ref, kCFStringEncodingUTF8, 256, true, "\xCE\xB1-1"},
        {accented.ref, kCFStringEncodingMacRoman, 4, false, "Gr\x9A"},   // cut to fit
        {accented.ref, kCFStringEncodingUTF8, 5, false, "Gr\xC3\xB6"},   // cut between characters
        {accented.ref, kCFStringEncodingUTF8, 4, false, "Gr"},
        {nullptr, kCFStringEncodingUTF8, 8, true, ""},
        {escaped.ref, kCFStringEncodingUTF8, 256, true, "a\xEF\xBF\xBD"},
        {lone.ref, kCFStringEncodingUTF8, 256, false, ""},
    };
    for (const auto& c : cases) {
        // Filled with Z so that a missing final zero shows up as extra characters in the
        // comparison.
        char cBuffer[300];
        std::memset(cBuffer, 'Z', sizeof cBuffer);
        // The size includes the final zero. In UTF-8 the accented text takes 7 bytes: size 5
        // leaves room for 4, G, r and the two-byte o-umlaut; size 4 leaves 3, and the umlaut is
        // dropped whole rather than halved.
        EXPECT_EQ(bool(CFStringGetCString(c.s, cBuffer, c.bufferSize, c.encoding)), c.ok) << c.text;
        EXPECT_EQ(std::string(cBuffer), c.text);

        // Starts with old text, so a call that failed without clearing the string would be
        // noticed.
        Str255 pBuffer("old");
        // The length byte takes the place of the C string's final zero.
        EXPECT_EQ(bool(CFStringGetPascalString(c.s, pBuffer, c.bufferSize, c.encoding)), c.ok) << c.text;
        EXPECT_EQ(pBuffer.str(), c.text);
    }
    // With size 0 there is no room even for the final zero, so the byte must stay untouched.
    char none[1] = {'Z'};
    EXPECT_FALSE(CFStringGetCString(accented.ref, none, 0, kCFStringEncodingUTF8));
    EXPECT_EQ(none[0], 'Z');

    // At most 255 characters go into a length-prefixed string.
    const std::string longText(300, 'x');
    // The stated size of 1000 would hold all 300 characters; the limit comes from the single
    // length byte.
    Owned longString(CFStringCreateWithCString(nullptr, longText.c_str(), kCFStringEncodingUTF8));
    Str255 p;
    EXPECT_FALSE(CFStringGetPascalString(longString.ref, p, 1000, kCFStringEncodingMacRoman));
    EXPECT_EQ(p.length(), 255);
}

TEST(CFString, CompareWithOptions) {
    const struct {
        const char* a;
        const char* b;
        CFStringCompareFlags flags;
        CFComparisonResult expected;
    } cases[] = {
        {"abc", "abc", 0, kCFCompareEqualTo},
        {"abc", "ABC", 0, kCFCompareGreaterThan},
        {"abc", "ABC", kCFCompareCaseInsensitive, kCFCompareEqualTo},
        {"file9", "file10", 0, kCFCompareGreaterThan},
        {"file9", "file10", kCFCompareNumerically, kCFCompareLessThan},
        {"file10", "file9", kCFCompareNumerically, kCFCompareGreaterThan},
        {"file010", "file10", kCFCompareNumerically, kCFCompareEqualTo},
        {"a2b3", "a2b12", kCFCompareNumerically, kCFCompareLessThan},
        {"x18446744073709551616", "x9", kCFCompareNumerically, kCFCompareGreaterThan},  // beyond 64 bits
        {"caf\xC3\xA9", "cafe", 0, kCFCompareGreaterThan},
        {"caf\xC3\xA9", "cafe", kCFCompareDiacriticInsensitive, kCFCompareEqualTo},
        {"cafe\xCC\x81", "cafe", kCFCompareDiacriticInsensitive, kCFCompareEqualTo},   // decomposed accent
        {"CAF\xC3\x89", "caf\xC3\xA9", kCFCompareCaseInsensitive, kCFCompareEqualTo},
        {"CAF\xC3\x89", "cafe", kCFCompareCaseInsensitive | kCFCompareDiacriticInsensitive, kCFCompareEqualTo},
        {"\xCE\x91\xCE\x92", "\xCE\xB1\xCE\xB2", kCFCompareCaseInsensitive, kCFCompareEqualTo},   // Greek
        {"\xD0\x96", "\xD0\xB6", kCFCompareCaseInsensitive, kCFCompareEqualTo},               // Cyrillic
        {"ab", "abc", kCFCompareCaseInsensitive, kCFCompareLessThan},
        {"", "", kCFCompareNumerically, kCFCompareEqualTo},
    };
    for (const auto& c : cases) {
        Owned a(CFStringCreateWithCString(nullptr, c.a, kCFStringEncodingUTF8));
        Owned b(CFStringCreateWithCString(nullptr, c.b, kCFStringEncodingUTF8));
        EXPECT_EQ(CFStringCompare(a.ref, b.ref, c.flags), c.expected) << c.a << " / " << c.b;
        // Swapping the operands must give the opposite answer. Negation expresses that because the
        // results are -1, 0 and 1.
        EXPECT_EQ(CFStringCompare(b.ref, a.ref, c.flags), -c.expected) << c.b << " / " << c.a;
    }
    // A null string compares like an empty one: equal to an empty string and before any text.
    EXPECT_EQ(CFStringCompare(nullptr, CFSTR(""), 0), kCFCompareEqualTo);
    EXPECT_EQ(CFStringCompare(nullptr, CFSTR("a"), 0), kCFCompareLessThan);
}

}  // namespace
